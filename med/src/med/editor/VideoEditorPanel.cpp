/*
 * Draws the picture of the selected items at a position and runs the search for scene cuts.
 * Drawing goes from refresh through renderItemsPicture to showFrame, which puts the bitmap on a
 * layer of the view, and preparePage then fits the view to the thumbnail rectangle. A search runs
 * beside this on its own thread: it leaves its latest frame in m_pendingFrame under m_frameLock,
 * and a timer on the window's side picks it up and draws it. The time found comes back as an event
 * through ProcessEvent and becomes the new position. m_running and m_abort are the signals both
 * sides share.
 */
#include "med/editor/VideoEditorPanel.h"

#include <algorithm>

#include <wx/sizer.h>

#include "graphics/ImageElement.h"
#include "graphics/components/GraphicControls.h"
#include "med/services/DivadAvidavApp.h"
#include "wxutil/EditorError.h"
#include "med/services/Helpers.h"
#include "med/timeline/RenderingHelpers.h"
#include "med/services/MovieDiscHandler.h"
#include "med/timeline/TrackListBoxItems.h"
#include "med/timeline/TrackListBoxPictureItem.h"
#include "med/timeline/TrackListBoxVideoClipItem.h"

namespace med {

// The first picture or clip in list order decides the result, and items of other kinds are passed
// over. A clip that yields nothing ends the walk with null; later items are not tried in its
// place.
wxBitmap* renderItemsPicture(const std::vector<CDynamicRowListBox::ItemP>& items, double time, const wxImage*,
                             bool backgroundEnabled, bool automaticColour, bool castShadows,
                             const wxColour& backgroundColour, int staticBackground) {
    for (const auto& item : items) {
        if (auto* picture = dynamic_cast<CTrackListBoxPictureItem*>(item.get())) {
            const double length = picture->getTo() - picture->getFrom();
            // A picture lying from 10 to 14 is a quarter through its movement at 11. Times outside
            // it are held at its first or last state, and a length of zero counts as the start
            // instead of being divided by.
            const double progress = length > 0 ? std::clamp((time - picture->getFrom()) / length, 0.0, 1.0) : 0.0;
            return renderPictureFrame(picture, progress, backgroundEnabled, automaticColour, castShadows,
                                      backgroundColour, staticBackground != 0);
        }
        if (auto* clip = dynamic_cast<CTrackListBoxVideoClipItem*>(item.get())) {
            vesk::P<IKMFVideo> video = clip->getVideoSource();
            if (!video || clip->isUnreadable()) return nullptr;
            try {
                // The time is one of the time line, so the clip's start and cuts turn it into a
                // time of the source. The frame is copied into a new bitmap, since the caller
                // deletes what it gets.
                const wxImage* frame = video->getBitmap(clipToSourceTime(time, clip->getStart(), clip->getCuts()));
                return frame && frame->IsOk() ? new wxBitmap(*frame) : nullptr;
            } catch (const CError&) {
                // A clip that gives no picture shows none.
                return nullptr;
            }
        }
    }
    return nullptr;
}

CVideoEditorPanel::CVideoEditorPanel(wxWindow* parent, wxWindowID id) : CVideoEditorPanel(parent, id, true) {}

CVideoEditorPanel::CVideoEditorPanel(wxWindow* parent, wxWindowID id, bool makeView)
    : wxPanel(parent, id), m_running(vesk::createSignal()), m_abort(vesk::createSignal()),
      m_frameTimer(this, kFrameTimerId) {
    // With makeView false m_view stays null, and the derived class has to call setView before
    // anything is drawn: the drawing methods use the view without a test.
    if (makeView) {
        m_view = new graphics::components::CView(this, wxID_ANY, wxDefaultPosition, wxDefaultSize);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_view, 1, wxEXPAND);
        SetSizer(sizer);
    }
    Bind(wxEVT_TIMER, &CVideoEditorPanel::onFrameTimer, this, kFrameTimerId);
}

CVideoEditorPanel::~CVideoEditorPanel() {
    // The abort is raised before the wait, or the loop would last as long as the search does. The
    // loop ends once m_running is reset, so the thread has to reset it on every way out.
    m_abort->set();
    // The search posts to this panel; it must have ended first.
    while (m_running->isSet()) wxMilliSleep(10);
    m_frameTimer.Stop();
    dropPendingFrame();
    m_screenControls = nullptr;
}

void CVideoEditorPanel::dropPendingFrame() {
    wxCriticalSectionLocker lock(m_frameLock);
    m_pendingFrame.reset();
}

void CVideoEditorPanel::setPosition(double seconds) {
    // The timer stops before the frame is dropped and the picture drawn; a later tick would put a
    // frame of the search over it.
    m_frameTimer.Stop();
    dropPendingFrame();
    m_position = std::max(0.0, seconds);
    refresh();
}

void CVideoEditorPanel::setColours(bool automatic, const wxColour& colour, int staticBackground) {
    m_automaticColour = automatic;
    m_backgroundColour = colour;
    m_staticBackground = staticBackground;
}

void CVideoEditorPanel::setBackgroundImage(const wxImage* image) {
    m_background.reset(image && image->IsOk() ? new wxImage(*image) : nullptr);
}

graphics::CRectD CVideoEditorPanel::getThumbnailRect() const {
    double ratio = projectAspectRatio();
    try {
        if (vesk::P<CDivadAvidavApp> app = vesk::getGlobal<CDivadAvidavApp>())
            if (app->getMovieDiscHandler())
                if (auto info = app->getMovieDiscHandler()->queryDisplayInfo()) ratio = info->getAspectRatio();
    } catch (...) {
        // Without the engine the project's own aspect serves.
    }
    // The height is cut to whole units: a ratio of 1.5 gives 106.67 and so 106. A ratio of zero or
    // less falls back to 16:9.
    return graphics::CRectD(0, 0, 160, double(int(160.0 / (ratio > 0 ? ratio : 16.0 / 9))));
}

void CVideoEditorPanel::preparePage(const vesk::P<graphics::CGraphicContainer>& document) {
    vesk::P<graphics::CGraphicContainer> page = document ? document : vesk::create<graphics::CGraphicDocument>();
    const graphics::CRectD rect = getThumbnailRect();
    page->setContentBox(rect);
    m_view->setViewArea(rect);
    m_view->Refresh(false);
}

void CVideoEditorPanel::showDocument(const vesk::P<graphics::CGraphicContainer>& document) {
    // The page is made here and not left to preparePage, so that the page that gets its content
    // box is also the one the view shows.
    vesk::P<graphics::CGraphicContainer> page = document ? document : vesk::create<graphics::CGraphicDocument>();
    preparePage(page);
    m_view->setDocument(page);
    m_view->Refresh(false);
}

void CVideoEditorPanel::showFrame(const wxBitmap* bitmap) {
    // The layers go even when there is no valid bitmap, which leaves the controls without a
    // picture.
    m_view->removeAllLayers();
    // Made with the first frame and then kept, so the buttons hold their state from frame to
    // frame. onControlsCreated is virtual: called from the constructor, it would not reach a
    // derived class.
    if (!m_screenControls) {
        m_screenControls = vesk::create<graphics::components::CGraphicScreenControls>();
        onControlsCreated(m_screenControls.get());
    }
    m_view->addEditDocumentLayer(99, m_screenControls, false);
    if (!bitmap || !bitmap->IsOk()) return;
    const graphics::CRectD rect = getThumbnailRect();
    auto document = vesk::create<graphics::CGraphicDocument>();
    document->setContentBox(rect);
    auto image = vesk::create<graphics::CGraphicImage>(*bitmap, rect);
    document->addElement(image);
    m_view->addDocumentLayer(-1, document, nullptr, false);
    m_view->Refresh(false);
}

void CVideoEditorPanel::refresh() {
    if (m_items.empty()) {
        preparePage(nullptr);
        return;
    }
    std::unique_ptr<wxBitmap> bitmap(renderItemsPicture(m_items, m_position, m_background.get(), m_backgroundEnabled,
                                                        m_automaticColour, m_castShadows, m_backgroundColour,
                                                        m_staticBackground));
    // Without a bitmap the picture drawn before stays on the view.
    if (!bitmap) return;
    showFrame(bitmap.get());
    preparePage(nullptr);
}

void CVideoEditorPanel::startCutSearch(bool forward) {
    if (m_items.empty() || m_running->isSet()) return;
    auto* clip = dynamic_cast<CTrackListBoxVideoClipItem*>(m_items.back().get());
    if (!clip) return;
    wxString caption = localizeWx("med.CVideoEditorPanel.cutabort", "%ESC% to abort");
    caption.Replace("%ESC%", "Esc");
    m_view->setCaptionText(caption);
    m_view->setCaptionVisible(true);
    // An abort of the previous search leaves the signal set, and the new thread would find it so.
    // It must be cleared before the thread runs.
    m_abort->reset();
    m_frameTimer.Start(200, wxTIMER_CONTINUOUS);
    SCutSearchClip search{clip->getFileName(), clip->getStart(), clip->getTo() - clip->getFrom(), clip->getCuts()};
    auto* thread = new CCutFinderThread(m_running, m_abort, this, this, search, m_position, forward);
    // A thread that did not start cannot clean up after itself, so its object, the timer and the
    // caption are dealt with here. Resetting m_running lets the next search begin.
    if (thread->Run() != wxTHREAD_NO_ERROR) {
        delete thread;
        m_running->reset();
        m_frameTimer.Stop();
        m_view->setCaptionVisible(false);
    }
}

void CVideoEditorPanel::abortCutSearch() {
    m_frameTimer.Stop();
    dropPendingFrame();
    if (m_running->isSet()) m_abort->set();
}

void CVideoEditorPanel::onProgress(CVideoCutDetector*, double, const std::vector<unsigned char>& rgb, int width,
                                   int height) {
    // The frame is filled before the lock is taken, which then covers just the exchange of a
    // pointer. A newer frame replaces one not drawn yet: of three reported between two ticks, the
    // last is shown.
    auto frame = std::make_unique<SPendingFrame>();
    frame->rgb = rgb;
    frame->width = width;
    frame->height = height;
    wxCriticalSectionLocker lock(m_frameLock);
    m_pendingFrame = std::move(frame);
}

void CVideoEditorPanel::onFrameTimer(wxTimerEvent&) {
    std::unique_ptr<SPendingFrame> frame;
    {
        // The frame is taken out under the lock and drawn after it, so drawing does not hold up
        // the search.
        wxCriticalSectionLocker lock(m_frameLock);
        frame = std::move(m_pendingFrame);
    }
    if (!frame || frame->width <= 0 || frame->height <= 0) return;
    wxImage image(frame->width, frame->height, false);
    // wxImage holds three bytes a pixel, so a frame of 320 by 240 has to bring 230400 bytes.
    std::copy(frame->rgb.begin(), frame->rgb.end(), image.GetData());
    const wxBitmap bitmap(image);
    showFrame(&bitmap);
    preparePage(nullptr);
}

void CVideoEditorPanel::onCutFound(double time) {
    m_view->setCaptionVisible(false);
    // This also stops the timer and drops the last progress frame. The listener is told
    // afterwards, when the panel already stands at the new time.
    setPosition(time);
    if (m_positionListener) m_positionListener(time);
}

bool CVideoEditorPanel::ProcessEvent(wxEvent& event) {
    if (event.GetId() == CFoundCutEvent::kId) {
        // The id alone does not prove the type, as another event may carry the same number; such
        // an event goes on to wxPanel.
        if (auto* found = dynamic_cast<CFoundCutEvent*>(&event)) {
            onCutFound(found->getTime());
            return true;
        }
    }
    return wxPanel::ProcessEvent(event);
}

}  // namespace med
