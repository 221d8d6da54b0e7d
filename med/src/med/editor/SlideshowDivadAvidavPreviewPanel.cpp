/*
 * Puts skinned playback controls over a movie preview and keeps them in step with the playback.
 * initialise creates the controls and hands them to the overlay, onSize lays them out for the
 * current size, and their events come back through ProcessEvent, which calls the same play, pause,
 * stop, seek and setVolume that other code can call. These let the base class act first; all but
 * seek then update the controls under the overlay's lock. Until initialise has run, the control
 * pointers are null and the overrides do the base's work alone.
 */
#include "med/editor/SlideshowDivadAvidavPreviewPanel.h"

#include <algorithm>

#include <wx/settings.h>

#include "med/services/Helpers.h"

namespace med {

using namespace moviedisc::wx::preview;

namespace {

vesk::P<CSkinManager> skin() { return vesk::getGlobal<CSkinManager>(); }

// The controls keep their pictures as raw pointers they own; each gets its own copy.
wxBitmap* ownedCopy(const vesk::P<CSkinManagerBitmap>& bitmap) { return new wxBitmap(bitmap->getBitmap()); }

}  // namespace

CSlideshowDivadAvidavPreviewPanel::CSlideshowDivadAvidavPreviewPanel(wxWindow* parent, wxWindowID id, int options)
    : CwxOverlayPreviewPanel(parent, id), m_options(options) {
    m_separatorLines.reserve(10);
    setAdaptiveFrameDrop(true);
    setControlsAlwaysVisible(true);
}

// Members of this class are destroyed before the base destructor runs, so a stop left to the base
// would come too late for the controls.
CSlideshowDivadAvidavPreviewPanel::~CSlideshowDivadAvidavPreviewPanel() {
    // The playback thread calls notifyPosition; it ends before the controls go.
    stopThread();
}

// In onSize x is a fraction across the panel and y a pixel row. The positions given in initialise
// are provisional until the first onSize.
void CSlideshowDivadAvidavPreviewPanel::place(IControl* control, double x, double y) {
    const double position[2] = {x, y};
    control->setPosition(position);
}

void CSlideshowDivadAvidavPreviewPanel::initialise(bool flag) {
    {
        // Held while the controls are made and added, because notifyPosition takes the same lock
        // from the playback thread.
        std::lock_guard<std::recursive_mutex> lock(overlaySection());
        const vesk::P<CControlOverlay> overlay = getOverlay();
        const vesk::P<CSkinManager> skins = skin();

        // The bitmap is kept as a member because onSize takes the bar's height from it.
        // hasControls tests m_background as the sign that the controls exist.
        m_backgroundBitmap = skins->getBitmap("player_bottompanel_background.png");
        m_background = vesk::adopt(new CStaticImageControl(ownedCopy(m_backgroundBitmap), true));
        place(m_background.get(), 0, 0.99);
        // A control whose option bit is off is still created and added, just hidden, so the other
        // methods need not ask for each control whether it exists.
        m_background->setVisible(has(kBar));
        overlay->add(m_background);

        m_timeControl = vesk::adopt(new CTimeControl(skins->getFont(9), *wxWHITE, true));
        place(m_timeControl.get(), 0.7, 0.99);
        m_timeControl->setVisible(has(kTime));
        overlay->add(m_timeControl);

        // Both buttons are built alike: a normal and a hover picture, and a code by which
        // ProcessEvent tells them apart. The panel is their event handler.
        const auto button = [&](const char* normal, const char* hover, int code) {
            vesk::P<CButtonControl> control(vesk::adopt(
                new CButtonControl(code, ownedCopy(skins->loadBitmap(normal, false, false, wxSize(-1, -1))),
                                   ownedCopy(skins->loadBitmap(hover, false, false, wxSize(-1, -1))), nullptr, true)));
            place(control.get(), 0.5, 0.5);
            control->setEventHandler(this);
            return control;
        };
        m_playButton = button("player_play.png", "player_play_hover.png", kPlayCode);
        m_playButton->setVisible(has(kPlayAtStart));
        overlay->add(m_playButton);
        m_stopButton = button("player_stop.png", "player_stop_hover.png", kStopCode);
        m_stopButton->setVisible(false);
        overlay->add(m_stopButton);

        m_volumeControl = vesk::adopt<CTwoImageVolumeControl>(
            new CTwoImageVolumeControl(kVolumeCode, skins->getBitmap("player_volume.png")->getBitmap(),
                                       skins->getBitmap("player_volume_hover.png")->getBitmap(), 15, 32));
        place(m_volumeControl.get(), 0.5, 0.8);
        m_volumeControl->setEventHandler(this);
        m_volumeControl->setVisible(has(kVolume));
        // The control counts from 0 to 100, the panel's volume from 0 to 1: setVolume multiplies
        // by 100 and ProcessEvent divides by it.
        m_volumeControl->setValue(70);
        m_volumeControl->setMaximum(100);
        overlay->add(m_volumeControl);

        // The first load asks for the picture's own size; the second keeps that width and scales
        // the height alone for the display.
        const wxSize natural = skins->loadBitmap("player_v-line.png", false, false, wxSize(-1, -1))->getBitmap().GetSize();
        m_lineBitmap = skins->loadBitmap("player_v-line.png", false, false,
                                         wxSize(natural.x, scaleForDpi(natural.y)));
        // The order matters: onSize puts the line at index 0 at 0.4 and the other at 0.6.
        for (double x : {0.4, 0.6}) {
            vesk::P<CStaticImageControl> line(vesk::adopt(new CStaticImageControl(ownedCopy(m_lineBitmap), true)));
            place(line.get(), x, 4.0);
            line->setVisible(has(kBar));
            overlay->add(line);
            m_separatorLines.push_back(line);
        }
    }
    (void)flag;  // the kit's overlay panel has no initialise step of its own
}

void CSlideshowDivadAvidavPreviewPanel::play() {
    CwxOverlayPreviewPanel::play();
    // If the base did not start playing, the buttons stay as they are, so play can be pressed
    // again.
    if (!hasControls() || !isPlaying()) return;
    std::lock_guard<std::recursive_mutex> lock(overlaySection());
    m_playButton->setVisible(false);
    m_stopButton->setVisible(has(kStopWhilePlaying));
    m_volumeControl->setValue(getVolume() * 100);
}

void CSlideshowDivadAvidavPreviewPanel::pause() {
    CwxOverlayPreviewPanel::pause();
    if (!hasControls()) return;
    std::lock_guard<std::recursive_mutex> lock(overlaySection());
    // Once playback has begun, kPlayAfterPause and not kPlayAtStart decides about the play button.
    // With options 8 + 32 = 40 it shows at first, the stop button shows while playing, and after a
    // pause neither does.
    m_playButton->setVisible(has(kPlayAfterPause));
    m_stopButton->setVisible(false);
}

void CSlideshowDivadAvidavPreviewPanel::stop() {
    CwxOverlayPreviewPanel::stop();
    if (!hasControls()) return;
    std::lock_guard<std::recursive_mutex> lock(overlaySection());
    m_playButton->setVisible(has(kPlayAfterPause));
    m_stopButton->setVisible(false);
}

void CSlideshowDivadAvidavPreviewPanel::seek(double seconds) { CwxOverlayPreviewPanel::seek(seconds); }

void CSlideshowDivadAvidavPreviewPanel::setVolume(double volume) {
    CwxOverlayPreviewPanel::setVolume(volume);
    if (!hasControls()) return;
    std::lock_guard<std::recursive_mutex> lock(overlaySection());
    m_volumeControl->setValue(volume * 100);
}

void CSlideshowDivadAvidavPreviewPanel::notifyPosition() {
    CwxOverlayPreviewPanel::notifyPosition();
    if (!m_timeControl) return;
    std::lock_guard<std::recursive_mutex> lock(overlaySection());
    const bool stopped = isStopped();
    // A stopped player shows zero and not the last position reached. m_shownDuration is atomic, so
    // its getter can read it without this lock.
    m_timeControl->setTime(stopped ? 0.0 : double(m_position));
    m_shownDuration = stopped ? 0.0 : double(m_duration);
}

void CSlideshowDivadAvidavPreviewPanel::onSize(wxSizeEvent& event) {
    CwxOverlayPreviewPanel::onSize(event);
    if (!hasControls()) return;
    std::lock_guard<std::recursive_mutex> lock(overlaySection());
    const int border = getBorder();
    // A panel smaller than its borders would give a zero or negative size; 1 is the least that is
    // passed on.
    const int width = std::max(1, event.GetSize().GetWidth() - 2 * border);
    const int height = std::max(1, event.GetSize().GetHeight() - 2 * border);
    const int bar = m_backgroundBitmap->getBitmap().GetHeight();
    m_background->setSize(wxSize(width, bar));
    // Centres a control within the bar at the bottom. With height 300, bar 40 and a control 20
    // high this gives 300 - 40 + 10 = 270.
    const auto y = [&](IControl* control) { return double(height - bar + (bar - control->getSize().GetHeight()) / 2); };
    place(m_timeControl.get(), 0.15, y(m_timeControl.get()));
    place(m_playButton.get(), 0.5, y(m_playButton.get()));
    place(m_stopButton.get(), 0.5, y(m_stopButton.get()));
    place(m_volumeControl.get(), 0.9, y(m_volumeControl.get()) + 2);
    const int line = m_lineBitmap->getBitmap().GetHeight();
    for (size_t i = 0; i < m_separatorLines.size(); ++i) {
        place(m_separatorLines[i].get(), i == 0 ? 0.4 : 0.6, double(height - line));
        m_separatorLines[i]->setSize(wxSize(-1, line));
    }
}

bool CSlideshowDivadAvidavPreviewPanel::ProcessEvent(wxEvent& event) {
    if (event.GetId() == CwxControlEvent::kId)
        if (auto* control = dynamic_cast<CwxControlEvent*>(&event)) {
            // Returning true ends the handling of an event; a code not listed here goes on to the
            // base class.
            switch (control->getControlId()) {
                case kPlayCode: play(); return true;
                case kPauseCode: pause(); return true;
                case kSeekCode: seek(control->getValue()); return true;
                case kStopCode: stop(); return true;
                case kVolumeCode: setVolume(control->getValue() / 100); return true;
                default: break;
            }
        }
    return CwxOverlayPreviewPanel::ProcessEvent(event);
}

}  // namespace med

#include "med/services/DivadAvidavApp.h"

namespace med {

// The panel is returned without controls; they come with initialise.
CSlideshowDivadAvidavPreviewPanel* CDivadAvidavApp::createPreviewPanel(wxWindow* parent, int id, int options) {
    return new CSlideshowDivadAvidavPreviewPanel(parent, id, options);
}

}  // namespace med
