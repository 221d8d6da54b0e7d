/*
 * Runs the slideshow editor's main window: it puts the window together from layout resources and
 * code, routes its events and keeps canvas, time line and status bar in step. Construction follows
 * a fixed order, because the side panel, the plugins and the preview need m_app, and the lookups
 * by name need the loaded panels. ProcessEvent sees the window's events first and offers them to
 * the credits wizard, the time line and the canvas's editor before wxFrame gets them. showCanvasAt
 * brings the canvas, its subtitles and the time marker to one time, and markModified records a
 * change. The remaining code sizes the panes, composes the banners and opens the About and
 * language dialogs.
 */
#include "med/editor/SlideshowDivadAvidavFrame.h"
#include "med/controls/MoviePlayerCallbackEvent.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/dnd.h>
#include <wx/iconbndl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/datetime.h>
#include <wx/tglbtn.h>
#include <wx/toolbar.h>
#include <wx/xrc/xmlres.h>

#include "common/dialog/wx/WorkArea.h"
#include "common/components/wx/BitmapButton.h"
#include "common/components/wx/TitleWindow.h"
#include "common/skin/SkinnedMessageDialog.h"
#include "med/services/Helpers.h"
#include "med/services/PendingError.h"
#include "med/services/SkinManager.h"
#include "med/controls/EditorButtons.h"
#include "med/controls/SkinnedButtons.h"
#include "graphics/components/GraphicControls.h"
#include "graphics/components/View.h"
#include "tvl_manager2/TvlInetManager.h"

namespace med {

namespace {

// Files dropped on the window reach the window's drop handling.
class CFrameDropTarget : public wxFileDropTarget {
public:
    explicit CFrameDropTarget(CSlideshowDivadAvidavFrame* frame) : m_frame(frame) {}
    // Accepts the drop whatever the window then does with the files; the result tells the source
    // of the drag nothing about them.
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override {
        m_frame->onDroppedFiles(names);
        return true;
    }

private:
    CSlideshowDivadAvidavFrame* m_frame;
};

// One row per bitmap button: the name it has in the layout, the key and fallback text of its
// tooltip, its size before DPI scaling, and the start of its picture names. setStatePictures adds
// the ending, so "36x32_buttonbar_add" becomes "36x32_buttonbar_add_hover.png" for state 1.
struct ButtonSetup {
    const char* name;
    const char* tooltipKey;
    const char* tooltip;
    int width, height;
    SMargins border;
    const char* picture;
};

const ButtonSetup kButtons[] = {
    {"MovieAddButton", "id:Add", "Add", 36, 32, {6, 8, 2, 8}, "36x32_buttonbar_add"},
    {"EmptyItemButton", "id:Add blank item", "Add blank item", 32, 32, {2, 8, 2, 8}, "32x32_buttonbar_newsite"},
    {"EditMovieButton", "id:Edit", "Edit", 32, 32, {2, 8, 2, 8}, "32x32_buttonbar_edit"},
    {"CutAreasButton", "id:Cut areas", "Cut areas", 32, 32, {2, 8, 2, 8}, "imagebutton_editor_cut"},
    {"SplitvideoButton", "id:Split video", "Split video", 32, 32, {2, 8, 2, 8}, "imagebutton_editor_split"},
    {"MovieDeleteButton", "id:Delete", "Delete", 36, 32, {2, 8, 6, 8}, "36x32_buttonbar_delete"},
    {"EffectButton", "id:Picture information", "Picture information", 36, 32, {6, 8, 2, 8}, "36x32_buttonbar_info"},
    {"CreditsButton", "id:Credits", "Credits", 32, 32, {2, 8, 2, 8}, "32x32_buttonbar_credit"},
    {"PropertiesButton", "id:Transition", "Transition", 32, 32, {2, 8, 2, 8}, "32x32_buttonbar_transition"},
    {"MovieMusicButton", "id:Music", "Music", 36, 32, {2, 8, 6, 8}, "36x32_buttonbar_music"},
};

vesk::P<CSkinManager> skin() { return vesk::getGlobal<CSkinManager>(); }

// A skin colour; the built-in palette knows every index the window asks for.
wxColour colour(int index) {
    try {
        return skin()->getColour(index);
    } catch (const std::out_of_range&) {
        // The null colour is not IsOk, which setStatePictures takes as "load the picture without a
        // background". Handed to SetBackgroundColour it brings back the system's default colour.
        return wxNullColour;
    }
}

template <class Button>
void setStatePictures(Button* button, const wxString& base, const wxSize& size, const SMargins& border,
                      const std::vector<std::pair<int, wxString>>& states) {
    const wxColour background = colour(40);
    for (const auto& [state, suffix] : states) {
        auto bitmap = skin()->loadBitmap(base + suffix, false, false, size, border,
                                         background.IsOk() ? &background : nullptr);
        button->setStateBitmap(state, new wxBitmap(bitmap->getBitmap()), true);
    }
}

template <class Button>
void setColours(Button* button) {
    button->setStateBackground(0, colour(40), colour(41), 2);
}

}  // namespace

const char* const kRecordingsMarker = ".frameloom-recordings";

// ---- construction

CSlideshowDivadAvidavFrame::CSlideshowDivadAvidavFrame(wxWindow* parent) {
    m_textEffect = vesk::getGlobal<CDivadAvidavApp>()->getTextEffect();
    // Made here so the load and save threads can reach the GUI thread through it.
    (void)vesk::getGlobal<vesk::win32::CMainThreadRunner>();

    // Creates the window for this object. Nothing before this line may add children or ask for
    // sizes, since no window exists until then.
    wxXmlResource::Get()->LoadFrame(this, parent, "med.DivadAvidavFrameStandalone");
    skin()->skinWindow(this);
    if (wxIconBundle* icons = CSkinManager::createApplicationIcons()) {
        SetIcons(*icons);
        // SetIcons copies the bundle, so the one handed over here is deleted by this code.
        delete icons;
    }
    auto* mainSizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(mainSizer);

    m_titleWindow = new common::components::wx::CTitleWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
    // Runs while m_app is still null, which is why the error path in composeTitleBanner tests it.
    composeTitleBanner();
    mainSizer->Add(m_titleWindow, 0, wxEXPAND, 0);

    m_toolBar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0x204);
    m_toolBar->SetBackgroundColour(colour(14));
    m_toolBar->SetToolBitmapSize(wxSize(16, 16));
    mainSizer->Add(m_toolBar, 0, wxEXPAND);

    m_projectFile.Clear();
    auto* panel = wxXmlResource::Get()->LoadPanel(this, "med.NewDivadAvidavPanel");
    if (!panel) throw CError(CError::kMissingResource, "med.NewDivadAvidavPanel");
    skin()->skinWindow(panel);
    mainSizer->Add(panel, 1, wxEXPAND, 0);

    // The buttons are looked up by name, so the panel above must be loaded by now. A button that
    // is not found is left out without an error.
    buildFooterButtons();

    auto* footer = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0x280000);
    auto* footerSizer = new wxBoxSizer(wxVERTICAL);
    footer->SetSizer(footerSizer);
    auto* footerPanel = wxXmlResource::Get()->LoadPanel(footer, "med.DivadAvidavFooterPanel");
    if (!footerPanel) throw CError(CError::kMissingResource, "med.DivadAvidavFooterPanel");
    mainSizer->Add(footer, 0, wxEXPAND);
    footerSizer->Add(footerPanel, 0, wxEXPAND | wxALL, 5);
    skin()->skinWindow(footer);

    if (wxWindow* effect = findNamed("EffectButton")) effect->Show();
    m_audioRecorder = nullptr;

    if (auto* status = statusBar()) {
        // The four fields are used by number further down: 0 for the autosave failure or preview
        // note, 1 for the item count, 2 for the position and 3 for the duration.
        const int widths[] = {scaleForDpi(350), scaleForDpi(170), scaleForDpi(170), scaleForDpi(170)};
        status->SetFieldsCount(4, widths);
    }
    m_cancelled = true;
    if (wxWindow* tracks = findNamed("TracklistPanel")) tracks->SetMinSize(wxSize(-1, scaleForDpi(200)));
    // Has to be set before the side panel takes it and before the plugins, the recordings folder
    // and the preview are reached through it below.
    m_app = vesk::getGlobal<CDivadAvidavApp>();
    m_sidePanel = std::make_unique<CSidePanel>(*this, m_app);

    m_autosaveTimer = new wxTimer(this, kAutosaveTimerId);
    m_statusTimerStarting = true;
    m_statusTimer = new wxTimer(this, kStatusTimerId);
    // One shot after ten seconds. Its handler then starts the same timer again at 500
    // milliseconds, so the status note is first shown after ten seconds and refreshed twice a
    // second from there.
    m_statusTimer->StartOnce(10000);

    m_musicManager = vesk::create<CMusicManager>();
    if (!m_app->getPluginManager()->load())
        throw CError(CError::kMissingPlugin, "CPluginManager could not load some of the needed plugins");

    SetDropTarget(new CFrameDropTarget(this));
    SetFocus();
    m_canvasHint.clear();

    createPreview();

    SetTitle(kProductName);
    m_modified = m_modifiedSinceAutosave = false;

    SetBackgroundColour(colour(13));
    if (wxWindow* buttons = findNamed("EditorButtonPanel")) buttons->SetBackgroundColour(colour(18));
    if (auto* splitter = wxDynamicCast(findNamed("MainSplitter"), wxSplitterWindow)) {
        splitter->SetMinimumPaneSize(scaleForDpi(150));
        // When the window grows, the upper pane takes 60 percent of the gain: of 100 extra pixels,
        // 60 go to the canvas side and 40 to the time line side.
        splitter->SetSashGravity(0.6);
        splitter->SetBackgroundColour(colour(18));
    }
    // No recording of an earlier run is left.
    wxFileName recordings(m_app->getTempDir().GetPath(), "Recording");
    if (recordings.DirExists()) wxFileName::Rmdir(recordings.GetFullPath(), wxPATH_RMDIR_RECURSIVE);

    buildSidePanel();
    SetSize(fitOnDisplay(this, scaleSizeForDpi(GetSize())));
    Layout();
    Centre(wxBOTH);

    // ---- event routing
    Bind(wxEVT_CLOSE_WINDOW, &CSlideshowDivadAvidavFrame::onClose, this);
    Bind(wxEVT_SIZE, &CSlideshowDivadAvidavFrame::onSize, this);
    Bind(wxEVT_MENU, &CSlideshowDivadAvidavFrame::onExit, this, kQuitId);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { doAutosave(); }, kAutosaveTimerId);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (m_statusTimerStarting) {
            m_statusTimerStarting = false;
            m_statusTimer->Start(500);
        }
        showStatusNote();
    }, kStatusTimerId);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        if (mayDiscardChanges()) newProject();
    }, kNewProjectId);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { showLoadProjectDialog(); }, kLoadProjectId);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { saveCurrentProject(); }, kSaveProjectId);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { showSaveProjectDialog(); }, kSaveProjectAsId);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { onAbout(); }, kAboutId);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { onLanguage(); }, kLanguageId);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { m_app->showHelp("introduction"); }, kHelpContentsId);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { onSendProblemReport(); }, kProblemReportId);
    // The menu entries carry the library's own number shifted by kInternetFirstId, see
    // appendInternetMenuItem; taking it off again gives the number processMenuItem expects.
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
        if (auto internet = m_app->getInternetManager())
            internet->processMenuItem(event.GetId() - kInternetFirstId);
    }, kInternetFirstId, kInternetLastId);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // After the slide at the position; on an empty time line the files go at the end.
        if (m_trackList)
            addFilesAt(m_trackList->hasContent() && m_trackList->getMarker(1) >= 0
                           ? m_trackList->getInsertPosition(m_trackList->getMarker(1))
                           : -1);
    }, XRCID("MovieAddButton"));
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { deleteTimelineSelection(); }, XRCID("MovieDeleteButton"));
    // The four step buttons need consecutive identifiers in the order of this array: kFrameBackId
    // steps -1, the next one 1, then -15, and kFrames15ForwardId 15. Another order in the
    // enumeration would swap the steps, and a longer range would read past the array.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { stepFrames(std::array{-1, 1, -15, 15}[size_t(event.GetId() - kFrameBackId)]); },
         kFrameBackId, kFrames15ForwardId);
    // acos(0) is half of pi, a quarter turn; the right button uses the same angle with a minus
    // sign.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { turnPicture(std::acos(0.0)); }, kRotateLeftId);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { turnPicture(-std::acos(0.0)); }, kRotateRightId);
    Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent& event) {
        // Skipped so that the toggle event also reaches the handlers after this one, which would
        // otherwise not see the button's new state.
        event.Skip();
        onPlayPause();
    }, XRCID("PlayPauseButton"));
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(m_trackList && m_trackList->hasContent()); },
         XRCID("DivadAvidavFooterPanel_EncodeButton"));
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(m_trackList && m_trackList->hasContent()); },
         kProduceId);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(m_trackList && m_trackList->hasContent()); },
         kNewTextId, kNewShapeId);
    // Uses the panel's update event as a recurring check: wx sends it in idle time, so the canvas
    // becomes read-only when the time line runs empty and editable once it has content, without
    // the code that changes the content having to say so.
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
        if (m_canvas) m_canvas->getEditor()->setReadOnly(!(m_trackList && m_trackList->hasContent()));
        event.Skip();
    }, XRCID("VideoPanel"));
    bindProduceCommands(*this);
}

// The order counts. After the player goes the recorder, and then the Recording folder. The
// maximized state, the position and the sash are read while the child windows still exist, because
// wxFrame destroys those after this body has run.
CSlideshowDivadAvidavFrame::~CSlideshowDivadAvidavFrame() {
    // The player's thread calls this window back; it ends with the player, before the window goes.
    delete m_preview;
    m_preview = nullptr;
    if (m_autosaveTimer) m_autosaveTimer->Stop();
    delete m_audioRecorder;
    m_audioRecorder = nullptr;
    if (m_app) {
        wxFileName recordings(m_app->getTempDir().GetPath(), "Recording");
        if (recordings.DirExists()) wxFileName::Rmdir(recordings.GetFullPath(), wxPATH_RMDIR_RECURSIVE);
        m_app->getRecordingManager()->clearList();
        auto& settings = m_app->getSettings();
        settings.windowMaximized = IsMaximized();
        // Maximized or minimized, the window's rectangle is not the one the user chose, so the
        // last normal position and size stay in the settings. The maximized state is stored on its
        // own and applied on top of them at the next start.
        if (!IsMaximized() && !IsIconized()) {
            settings.lastWindowPosition = GetPosition();
            settings.lastWindowSize = GetSize();
        }
        if (auto* splitter = wxDynamicCast(findNamed("MainSplitter"), wxSplitterWindow))
            settings.lastSashPosition = splitter->GetSashPosition();
    }
    delete m_statusTimer;
    delete m_autosaveTimer;
    m_statusTimer = m_autosaveTimer = nullptr;
    // The canvas outlives this part of the window by a little: it must call nothing here.
    if (m_canvas) m_canvas->detachTarget();
    m_operationItems.clear();
}

// XRCID turns the layout name into the window identifier that the resource loader gave the
// control. Null when no such control is in the window, so callers have to test the result.
wxWindow* CSlideshowDivadAvidavFrame::findNamed(const char* name) const {
    return FindWindow(XRCID(name));
}

wxStatusBar* CSlideshowDivadAvidavFrame::statusBar() const {
    return wxDynamicCast(FindWindow(XRCID("StatusBar")), wxStatusBar);
}

// Draws three layers: the tile repeated over the whole width, the frame centred in height, then
// the product name inside the frame's text field. The frame is asked for five times as wide as it
// is high, and the field's numbers below rest on that shape.
wxBitmap CSlideshowDivadAvidavFrame::composeProductTitle(const wxBitmap& tile, const wxSize& size, int left,
                                                         int frameHeight) {
    // The vector title is the frame and its sun; the name is the program's text, so that it shows in
    // any renderer and fits the frame at every scale.
    auto vector = skin()->loadBitmap("title_vector.svg", false, false, wxSize(frameHeight * 5, frameHeight));
    const wxBitmap& frame = vector->getBitmap();
    // Opaque: the tile covers it all.
    wxBitmap title{wxImage(size.x, size.y)};
    wxMemoryDC dc(title);
    // The test of the tile's width stands in the loop condition because a tile of width 0 would
    // never move x forward.
    for (int x = 0; x < size.x && tile.GetWidth() > 0; x += tile.GetWidth()) dc.DrawBitmap(tile, x, 0);
    const int top = (size.y - frame.GetHeight()) / 2;
    dc.DrawBitmap(frame, left, top, true);
    // The text field of the frame: right of the sun, inside the border.
    const wxRect field(left + frame.GetHeight() * 21 / 20, top, frame.GetWidth() - frame.GetHeight() * 5 / 4,
                       frame.GetHeight());
    wxFont font = skin()->getFont(1);
    if (!font.IsOk()) font = wxFont(wxFontInfo().Family(wxFONTFAMILY_SWISS));
    font.SetWeight(wxFONTWEIGHT_BOLD);
    // Begins at 11/20 of the field's height and goes down a pixel at a time until the name fits.
    // For a frame of 200 by 40 at left 4, the field starts at x 4 + 42 = 46 and is 200 - 50 = 150
    // wide, and the first try is 22 pixels. The last try is 5 pixels, which is used even if the
    // name is still too wide.
    for (int pixels = field.height * 11 / 20; pixels > 4; --pixels) {
        font.SetPixelSize(wxSize(0, pixels));
        dc.SetFont(font);
        if (dc.GetTextExtent(kBannerName).x <= field.width) break;
    }
    const wxSize text = dc.GetTextExtent(kBannerName);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(wxColour(0xF0, 0xF0, 0xF0));
    dc.DrawText(kBannerName, field.x, field.y + (field.height - text.y) / 2);
    // Releases the bitmap from the DC: one that is still selected there must not be drawn through
    // another DC, and the caller does just that.
    dc.SelectObject(wxNullBitmap);
    return title;
}

// Has two levels of fallback. If the title cannot be composed, the fixed picture takes its place;
// if the tile or the fixed picture fails as well, the error is logged and the window goes on
// without a new banner.
void CSlideshowDivadAvidavFrame::composeTitleBanner() {
    const int height48 = scaleForDpi(48);
    try {
        auto tile = skin()->loadBitmap("title.png", false, false, wxSize(-1, height48), skin()->getMetric(2));
        m_titleTile = tile->getBitmap();
        wxBitmap title;
        try {
            const int frameHeight = scaleForDpi(48 - 8);
            title = composeProductTitle(m_titleTile, wxSize(frameHeight * 5 + scaleForDpi(8), m_titleTile.GetHeight()),
                                        scaleForDpi(4), frameHeight);
        } catch (const CError&) {
            auto fixed = skin()->getBitmap("title_fixed.png");
            // The fixed picture is scaled to the banner's height with its own proportions. A
            // picture of 200 by 40 has a ratio of 5, so at a height of 48 it is loaded as 239 by
            // 47. The max guards against a division by zero.
            const double ratio = double(fixed->getBitmap().GetWidth()) / std::max(1, fixed->getBitmap().GetHeight());
            title = skin()->loadBitmap("title_fixed.png", false, false,
                                       wxSize(int(height48 * ratio) - 1, height48 - 1), skin()->getMetric(2))
                        ->getBitmap();
        }
        m_titleBitmap = title;
        m_titleWindow->setLeftBitmap(m_titleBitmap, true);
        m_titleWindow->setBackgroundBitmap(m_titleTile, true, true);
        m_titleWindow->SetMinSize(wxSize(-1, m_titleTile.GetHeight()));
    } catch (const CError& e) {
        m_app ? m_app->logError(wxString::FromUTF8(e.getString() ? e.getString() : "")) : void();
    }
}

// Makes the player, or tells the user why there is none. After either refusal the function returns
// before a player exists, so code that uses m_preview has to test it first, as the music and
// duration commands do. A failing initialise, by contrast, is logged and the panel is kept.
void CSlideshowDivadAvidavFrame::createPreview() {
    wxWindow* videoPanel = findNamed("VideoPanel");
    try {
        (void)m_app->getMovieDiscHandler()->queryDisplayInfo();
    } catch (...) {
        // The display information only matters to the preview's aspect; the default stands.
    }
    m_app->getMovieDiscHandler()->setFocusWindow(this);
    auto refuse = [this] {
        m_app->log("Error: Missing graphics hardware acceleration!");
        showProgramMessage(this,
                           localizeWx("med.CSlideshowDivadAvidavFrame.invalidGraphicsCard.message",
                                      "Your graphics card needs at least Pixel- and Vertex-Shader 2.0 support in "
                                      "order to function properly. Please update your graphics drivers or upgrade "
                                      "your graphics card to a newer version."),
                           localizeWx("med.CSlideshowDivadAvidavFrame.invalidGraphicsCard.title",
                                      "Graphics card not valid"),
                           0x204);
    };
    if (!m_app->getHardwareSupport()) {
        refuse();
        return;
    }
    m_app->log("try to select hardware graphics adapter");
    // The adapter has to be chosen before the check, which asks about the chosen one.
    m_app->getMovieDiscHandler()->setGraphicsAdapter(0);
    if (!m_app->getMovieDiscHandler()->checkGraphicsAdapter()) {
        refuse();
        return;
    }
    if (const wxString info = m_app->getMovieDiscHandler()->getGraphicsInfo(); !info.empty()) m_app->log(info, true);
    m_preview = m_app->createPreviewPanel(videoPanel ? videoPanel : this, wxID_ANY, 0x46);
    m_preview->setListener(this);
    try {
        m_preview->initialise(true);
    } catch (const CError& e) {
        m_app->logError(wxString::FromUTF8(e.getString() ? e.getString() : ""));
    }
    m_preview->setAdaptiveFrameDrop(false);
    // The display's own aspect ratio is preferred. If it cannot be asked, the application's aspect
    // mode decides: mode 2 gives 4:3, every other mode 16:9.
    try {
        m_preview->setAspectRatio(m_app->getMovieDiscHandler()->queryDisplayInfo()->getAspectRatio());
    } catch (...) {
        m_preview->setAspectRatio(m_app->getAspectMode() == 2 ? 4.0 / 3.0 : 16.0 / 9.0);
    }
    m_preview->setControlsAlwaysVisible(false);
    // Added to the sizer while hidden: a sizer gives a hidden window no room, so the rest of the
    // video panel has the whole area until the player is shown.
    m_preview->Hide();
    m_preview->setBorder(0);
    if (videoPanel) {
        if (!videoPanel->GetSizer()) videoPanel->SetSizer(new wxBoxSizer(wxVERTICAL));
        videoPanel->GetSizer()->Add(m_preview, 1, wxEXPAND, 0);
        videoPanel->Layout();
    }
}

void CSlideshowDivadAvidavFrame::buildFooterButtons() {
    for (const auto& setup : kButtons) {
        auto* button = wxDynamicCast(findNamed(setup.name), common::components::wx::CBitmapButton);
        if (!button) continue;
        const wxSize size = scaleSizeForDpi(wxSize(setup.width, setup.height));
        button->SetLabel(wxString());
        button->SetToolTip(localizeWx(setup.tooltipKey, setup.tooltip));
        // The same minimum and maximum keep the sizers from stretching the button away from the
        // size its pictures are loaded for.
        button->SetMinSize(size);
        button->SetMaxSize(size);
        setStatePictures(button, setup.picture, size, setup.border,
                         {{0, "_normal.png"}, {1, "_hover.png"}, {3, "_pressed.png"}, {4, "_disabled.png"}});
        setColours(button);
    }
    m_playPauseButton = findNamed("PlayPauseButton");
    if (auto* play = wxDynamicCast(m_playPauseButton, CDivadAvidavBitmapToggleButton)) {
        createPlayStopToggleButton(play);
        setColours(play);
        // The bar has room: the button is as wide as the longer of its two texts ("Abspielen" in German).
        wxClientDC dc(play);
        dc.SetFont(play->GetFont());
        // Begins with the present minimum, so the button can grow but not shrink. At 100 percent
        // scale a text 60 pixels wide asks for 60 + 16 = 76.
        int width = play->GetMinSize().x;
        for (const wxString& text : {localizeWx("med.CPlayStopToggleButton.Play", "Play"),
                                     localizeWx("med.CPlayStopToggleButton.Stop", "Stop")})
            width = std::max(width, dc.GetTextExtent(text).x + scaleForDpi(16));
        play->SetMinSize(wxSize(width, play->GetMinSize().y));
    }
    m_recordButton = findNamed("RecordButton");
    if (auto* record = wxDynamicCast(m_recordButton, common::components::wx::CBitmapToggleButton)) {
        record->Freeze();
        record->SetMinSize(scaleSizeForDpi(wxSize(35, 35)));
        record->SetLabel(wxString());
        record->SetToolTip(localizeWx("med.CSlideshowDivadAvidavFrame.ButtonTooltips.StartRecording", "Start recording"));
        setColours(record);
        record->SetMinSize(skin()->getBitmap("35x35_button_record_normal.png")->getBitmap().GetSize());
        // The blinking pictures use the state numbers of the plain ones plus 5: normal 0 and 5,
        // hover 1 and 6, pressed 3 and 8, disabled 4 and 9.
        setStatePictures(record, "35x35_button_record_", wxSize(0, 0), SMargins(),
                         {{0, "normal.png"}, {1, "hover.png"}, {3, "pressed.png"}, {4, "disabled.png"},
                          {5, "blink_normal.png"}, {6, "blink_hover.png"}, {8, "blink_pressed.png"},
                          {9, "blink_disabled.png"}});
        record->Thaw();
    }
}

// ---- menus

void CSlideshowDivadAvidavFrame::appendInternetMenuItem(wxMenu* menu, int libraryId, const wxString& text,
                                                        const wxString& picture) {
    // In the library's menu lists the number 0 marks a separator, so it has no text, picture or
    // command.
    if (libraryId == 0) {
        menu->AppendSeparator();
        return;
    }
    auto* item = new wxMenuItem(menu, kInternetFirstId + libraryId, text, wxString());
    wxImage image;
    // The picture is optional: no path, no such file or a file that cannot be read leaves the
    // entry as text. Asking for the file first also spares wx's own error message about a missing
    // one.
    if (!picture.empty() && wxFileName::FileExists(picture) && image.LoadFile(picture, wxBITMAP_TYPE_ANY)) {
        const int side = scaleForDpi(16);
        item->SetBitmap(wxBitmap(image.Scale(side, side, wxIMAGE_QUALITY_HIGH)));
    }
    menu->Append(item);
}

// Builds the complete bar anew at each call, so it can run again when its texts or entries have
// changed. The edit, insert, element and view menus are filled by the canvas's editor; built
// before the canvas exists, they stay empty until the next rebuild.
void CSlideshowDivadAvidavFrame::buildMenuBar() {
    auto picture = [](const char* name) {
        // A picture the skin lacks must not cost the user the command: the null bitmap makes the
        // entry appear with its text alone.
        try {
            const int side = scaleForDpi(16);
            return skin()->loadBitmap(name, false, false, wxSize(side, side))->getBitmap();
        } catch (const CError&) {
            return wxBitmap();
        }
    };
    auto entry = [&](wxMenu* menu, int id, const wxString& text, const char* bitmap) {
        auto* item = new wxMenuItem(menu, id, text);
        if (wxBitmap b = picture(bitmap); b.IsOk()) item->SetBitmap(b);
        return menu->Append(item);
    };
    const auto produce = getProduceMenuTexts();
    auto* file = new wxMenu;
    entry(file, kNewProjectId, localizeWx("med.menu.new", "New") + "\tCtrl+N", "16x16_create_slideshow.png");
    file->AppendSeparator();
    entry(file, kLoadProjectId, localizeWx("med.menu.loadproject", "Load project") + "\tCtrl+O", "16x16_Open.png");
    entry(file, kSaveProjectId, localizeWx("med.menu.saveproject", "Save project") + "\tCtrl+S", "16x16_Save.png");
    entry(file, kSaveProjectAsId, localizeWx("med.menu.saveprojectas", "Save project as...") + "\tCtrl+Shift+S", "16x16_Save As.png");
    file->AppendSeparator();
    auto found = produce.find("med.menu.produce");
    // The item belongs to its menu and is deleted together with the old bar, so a rebuild has to
    // set this pointer again before anyone uses it.
    m_produceMenuItem = entry(file, kProduceId, found == produce.end() ? wxString() : found->second, "16x16_Save.png");
    file->AppendSeparator();
    entry(file, kQuitId, localizeWx("med.menu.quit", "Quit") + "\tCtrl+Q", "16x16_close.png");

    auto* settings = new wxMenu;
    entry(settings, kCommonSettingsId, localizeWx("med.menu.commonsettings", "Common"), "16x16_divadavidav_settings.png");
    auto* view = new wxMenu;
    auto* edit = new wxMenu;
    auto* insert = new wxMenu;
    auto* element = new wxMenu;
    // The canvas's editor fills its own menus; their commands reach it through ProcessEvent.
    if (m_canvas && m_canvas->getEditor()) {
        m_canvas->getEditor()->appendViewMenuItems(view);
        m_canvas->getEditor()->appendEditMenuItems(edit);
        m_canvas->getEditor()->appendInsertMenuItems(insert);
        m_canvas->getEditor()->appendArrangeMenuItems(element);
        // Ctrl+Q quits here; Flip vertical keeps only its menu entry.
        if (wxMenuItem* flip = element->FindItem(graphics::components::CEditor::kMirrorX))
            flip->SetItemLabel(flip->GetItemLabel().BeforeFirst('\t'));
    }

    auto* bar = new wxMenuBar;
    bar->Append(file, localizeWx("med.menu.file", "&File"));
    bar->Append(edit, localizeWx("med.menu.edit", "&Edit"));
    bar->Append(insert, localizeWx("med.menu.insert", "&Insert"));
    bar->Append(element, localizeWx("med.menu.element", "&Element"));
    bar->Append(view, localizeWx("med.menu.view", "&View"));
    bar->Append(settings, localizeWx("med.menu.settings", "&Settings"));
    settings->AppendSeparator();
    entry(settings, kLanguageId, localizeWx("med.menu.SelectLanguage", "Language"), "16x16_language_id_tool.png");

    struct LibraryEntry {
        int id;
        wxString text, picture;
    };
    // Reads one of the library's lists: 0 goes to the end of the settings menu, 1 becomes a menu
    // of its own, 2 goes into the help menu. Without an internet manager the list is empty, and
    // the callers then add neither separators nor an empty menu.
    auto libraryMenu = [this](int menu) {
        std::vector<LibraryEntry> entries;
        auto internet = m_app->getInternetManager();
        if (!internet) return entries;
        const int count = internet->getMenuItemCount(menu);
        for (int i = 0; i < count; ++i)
            entries.push_back({internet->getMenuItemId(menu, i), toWx(internet->getMenuItemText(menu, i)),
                               toWx(internet->getMenuItemImagePng(menu, i))});
        return entries;
    };
    if (auto entries = libraryMenu(0); !entries.empty()) {
        settings->AppendSeparator();
        for (const auto& e : entries) appendInternetMenuItem(settings, e.id, e.text, e.picture);
    }
    if (auto entries = libraryMenu(1); !entries.empty()) {
        auto* internetMenu = new wxMenu;
        for (const auto& e : entries) appendInternetMenuItem(internetMenu, e.id, e.text, e.picture);
        bar->Append(internetMenu, localizeWx("med.menu.Internet", "&My Frameloom"));
    }
    auto* help = new wxMenu;
    entry(help, kHelpContentsId, localizeWx("med.menu.HelpMenu", "Contents"), "16x16_help.png");
    help->AppendSeparator();
    if (auto entries = libraryMenu(2); !entries.empty()) {
        for (const auto& e : entries) appendInternetMenuItem(help, e.id, e.text, e.picture);
        help->AppendSeparator();
    }
    entry(help, kAboutId, localizeWx("med.menu.About", "About.."), "16x16_about.png");
    bar->Append(help, localizeWx("med.menu.Help", "&?"));

    wxMenuBar* old = GetMenuBar();
    // SetMenuBar lets go of the previous bar without deleting it, so it is deleted by hand, and
    // after the exchange, when the window no longer uses it. At the first call old is null, which
    // delete accepts.
    SetMenuBar(bar);
    delete old;
    skin()->skinMenuBar(this);
}

void CSlideshowDivadAvidavFrame::rebuildMenuBar() {
    buildMenuBar();
    const wxSize size = GetSize();
    // A real change of size makes wx send a size event, and onSize then lays the window out under
    // the new bar.
    SetSize(size.x - 1, size.y - 1);
}

// ---- events

bool CSlideshowDivadAvidavFrame::ProcessEvent(wxEvent& event) {
    // Events pass several stations here, and the first that takes one ends its way: the window's
    // own posted commands, the credits wizard, the time line's undo and edit commands, the
    // canvas's editor, and last wxFrame with the handlers bound in the constructor. Update events
    // skip the switch, since they ask for a command's state and must not set it off.
    if (event.GetEventType() != wxEVT_UPDATE_UI) {
        switch (event.GetId()) {
            case kOpenStartFileId:
                if (event.GetEventType() == wxEVT_COMMAND_MENU_SELECTED || event.GetEventType() == wxEVT_NULL ||
                    event.IsCommandEvent()) {
                    openProjectFile(wxFileName(m_startFile), true, false);
                    return true;
                }
                break;
            case kFailedPicturesId:
                if (event.IsCommandEvent()) {
                    // A window on its way out shows no box: its list goes with it.
                    if (!IsBeingDeleted() && !wxTheApp->IsScheduledForDestruction(this)) reportFailedPictures();
                    return true;
                }
                break;
            case kShowCanvasPositionId:
                // This case and the next act and then break instead of returning, so their events
                // still travel on through the stations below.
                if (event.IsCommandEvent() && m_canvas) showCanvasAt(m_canvas->getPosition(), false);
                break;
            case kNoGraphicsAdapterId:
                if (event.IsCommandEvent()) onNoGraphicsAdapter();
                break;
            case kPlaybackReportId:
                // The identifier alone does not prove the type. An event that is no player report
                // gives null here and goes on like any other.
                if (auto* report = CMoviePlayerCallbackEvent::from(event)) {
                    onPlaybackReport(*report);
                    return true;
                }
                break;
            default: break;
        }
    }
    // The open credits wizard gets the window's menu, key and update events first.
    if (m_creditsWizard && m_eventForwarder.forward(event, m_creditsWizard)) return true;
    // Undo and redo are the time line's once it keeps a history (a project was started or opened): the
    // canvas's own history ends at every change of time.
    if (m_undoIndex >= 0 &&
        (event.GetId() == graphics::components::CEditor::kUndo || event.GetId() == graphics::components::CEditor::kRedo)) {
        const bool undo = event.GetId() == graphics::components::CEditor::kUndo;
        if (event.GetEventType() == wxEVT_UPDATE_UI) {
            // Answered under the same condition as the command itself. Otherwise the canvas's
            // editor would enable the entry by its own history while the command works on the time
            // line's.
            static_cast<wxUpdateUIEvent&>(event).Enable(undo ? canUndoTimeline() : canRedoTimeline());
            return true;
        }
        if (event.GetEventType() == wxEVT_MENU) {
            undo ? undoTimeline() : redoTimeline();
            return true;
        }
    }
    // The state and the command are decided by the same question, so an entry shown as enabled
    // here also runs here. What the time line does not take falls through to the canvas.
    if ((event.GetEventType() == wxEVT_UPDATE_UI || event.GetEventType() == wxEVT_MENU) &&
        timelineTakesEditCommand(event.GetId())) {
        if (event.GetEventType() == wxEVT_UPDATE_UI)
            static_cast<wxUpdateUIEvent&>(event).Enable(true);
        else
            runTimelineEditCommand(event.GetId());
        return true;
    }
    // A command the canvas's editor takes does not reach the handlers bound in the constructor. An
    // identifier used by both the editor and the window would therefore end at the editor.
    if (m_canvas && m_canvas->getEditor() && m_eventForwarder.forward(event, m_canvas->getEditor())) return true;
    return wxFrame::ProcessEvent(event);
}

// The seconds a zoom step shows across the time line. If the last step is 300 seconds and the show
// lasts 400, that step gives 400 * 1.05 = 420; a show of 200 seconds leaves it at 300. The index
// is not checked and must lie within m_zoomSteps.
double CSlideshowDivadAvidavFrame::zoomSpan(int index) const {
    const double step = m_zoomSteps[size_t(index)];
    // The furthest step out shows the whole show, however long it is.
    if (index + 1 == int(m_zoomSteps.size()) && m_trackList) return std::max(step, m_trackList->getEndTime() * 1.05);
    return step;
}

void CSlideshowDivadAvidavFrame::setVisibleSpan(double seconds) {
    // Written as a negated comparison so that not-a-number is refused together with zero and
    // negative spans.
    if (!(seconds > 0)) return;
    // Kept even without a time line, so the value is there for one made later.
    m_visibleSpan = seconds;
    if (!m_trackList) return;
    // The zoom is in pixels per second: 1000 pixels for a span of 20 seconds give 50. Before the
    // first layout the width can be 0, and the max keeps the zoom above zero.
    const int width = std::max(1, m_trackList->GetClientSize().GetWidth());
    m_trackList->setZoom(width / seconds);
}

wxString unreadablePicturesText(const std::vector<wxString>& paths) {
    wxString text = localizeWx("med.openfiles.filesunreadable.message",
                               "Some images could not be read: they are no pictures, or you may not read them. "
                               "They were replaced by dummies.") +
                    "\n";
    for (const wxString& path : paths) text += "\n" + path;
    return text;
}

// Names two groups in two boxes: first the pictures that stayed in the show as dummies, then those
// that were taken out of the list. A group without names gets no box.
void CSlideshowDivadAvidavFrame::reportFailedPictures() {
    if (!m_trackList) return;
    // The pictures have left the list: the count says so before the box names them.
    updateStatusBar();
    const auto kept = m_trackList->getResolver()->takeFailedFileNames(true);
    if (!kept.empty())
        showProgramMessage(this, unreadablePicturesText(std::vector<wxString>(kept.begin(), kept.end())),
                           localizeWx("med.openfiles.filesmissing.caption", "Missing images"),
                           wxOK | wxICON_INFORMATION);
    const auto names = m_trackList->getResolver()->takeFailedFileNames();
    if (names.empty()) return;
    wxString joined;
    for (size_t i = 0; i < names.size(); ++i) joined += (i ? "\n" : "") + names[i];
    wxString text = localizeWx("med.CSlideshowDivadAvidavFrame.erroropeningfiles",
                               "The following images could not be opened and were deleted in the list.\n\n%FILENAMES%");
    // The names go in after the translation, so a translated text has to keep the placeholder
    // %FILENAMES% as it is, or the box appears without them.
    text.Replace("%FILENAMES%", joined);
    showProgramMessage(this, text,
                       localizeWx("med.CSlideshowDivadAvidavFrame.erroropeningfiles.title", "Error during filecheck"),
                       0x804);
}

void CSlideshowDivadAvidavFrame::onNoGraphicsAdapter() {
    // The run ends: the work goes to the autosave first, so the next start offers it.
    writeAutosaveNow();
    Hide();
    const wxString text =
        localizeWx("med.CSlideshowDivadAvidavFrame.nographicsadapter.message",
                   "Your graphics adapter is not compatible with this program. You need at least a graphics "
                   "adapter with pixelshader 2.0 support.") +
        "\n" +
        localizeWx("med.CSlideshowDivadAvidavFrame.nographicsadapter.hint",
                   "Please consult your manual on how to upgrade your graphics driver to the latest version.");
    // The main loop is about to end, so the text is left with the application object instead of
    // being shown in a box here. An application without that interface ends without the message.
    if (auto* app = dynamic_cast<IPendingErrorText*>(wxTheApp)) app->setPendingErrorText(text);
    if (wxTheApp) wxTheApp->ExitMainLoop();
}

// The minimum height has to be in the sizer before Layout runs, or the new size would be shared
// out by the old rule. The event is not skipped, so wx does no layout of its own and the call at
// the end is needed.
void CSlideshowDivadAvidavFrame::onSize(wxSizeEvent&) {
    if (wxWindow* panel = FindWindow("med.NewDivadAvidavPanel"); panel && panel->GetSizer())
        if (wxWindow* bottom = findNamed("BottomAreaPanel")) panel->GetSizer()->SetItemMinSize(bottom, -1, 300);
    Layout();
}

// Applies the stored geometry in an order that matters: the size, then the position, whose limits
// depend on that size, then the maximized state, then the sash, which needs the final height.
void CSlideshowDivadAvidavFrame::restoreWindowGeometry() {
    const auto& settings = m_app->getSettings();
    const wxSize size = settings.lastWindowSize;
    const wxPoint saved = settings.lastWindowPosition;
    // A size saved on a larger screen (or at a lower DPI) still fits this one. A place saved with a size this
    // display had to shrink, or made up below, is kept on the work area; a place and size saved on this
    // display come back as the user left them.
    bool adapted = false;
    if (size.x > 0 && size.y > 0) {
        const wxSize fitted = fitOnDisplay(this, size);
        adapted = fitted != size;
        SetSize(fitted);
    }
    wxPoint position = saved;
    // A stored x or y of zero or less counts as no stored position. The place the window has now
    // is used instead, with x moved to 10 and y to 0 where they are not positive.
    if (saved.x <= 0 || saved.y <= 0) {
        adapted = true;
        const wxRect screen = wxDisplay(0u).GetGeometry();
        m_app->log(wxString::Format("Sreecn resolution: Top:%d Bottom:%d Left:%d Right:%d", screen.GetTop(),
                                    screen.GetBottom() + 1, screen.GetLeft(), screen.GetRight() + 1));
        position = GetPosition();
        m_app->log(wxString::Format("Window position: X:%d Y:%d", position.x, position.y));
        if (position.x <= 0) position.x = 10;
        if (position.y <= 0) position.y = 0;
    }
    // The whole window on the work area (x 10 would push a screen-wide one off its edge).
    if (adapted && wxDisplay::GetCount() > 0) {
        const int index = wxDisplay::GetFromWindow(this);
        const wxRect area = wxDisplay(index == wxNOT_FOUND ? 0u : unsigned(index)).GetClientArea();
        // Keeps the right edge inside first and the left edge second, so the left one wins. On an
        // area 1920 wide starting at 0, a window of 1500 at x 800 moves to 420; one of 2000 would
        // come to -80 and is put at 0. The next line does the same for the height.
        position.x = std::max(area.x, std::min(position.x, area.GetRight() + 1 - GetSize().x));
        position.y = std::max(area.y, std::min(position.y, area.GetBottom() + 1 - GetSize().y));
    }
    // wx leaves out a move to where it believes the window is; the window manager may have placed the
    // window just shown elsewhere before telling wx.
    if (position == GetPosition()) Move(position + wxPoint(1, 0));
    Move(position);
    if (settings.windowMaximized) Maximize();
    int sash = settings.lastSashPosition;
    // Without a stored sash the panes share the window's height equally.
    if (sash <= 0) sash = GetSize().y / 2;
    if (auto* splitter = wxDynamicCast(findNamed("MainSplitter"), wxSplitterWindow))
        splitter->SetSashPosition(sash, true);
    // Comes last because it may have to push the sash just set further down.
    keepCanvasHeight();
}

// Moves the sash down when the canvas's controls need more room and leaves it alone otherwise. The
// layout runs first, because canvasHeightNeeded measures real window sizes; after a move it runs
// again for the new panes.
void CSlideshowDivadAvidavFrame::keepCanvasHeight() {
    auto* splitter = wxDynamicCast(findNamed("MainSplitter"), wxSplitterWindow);
    if (!splitter || !splitter->IsSplit()) return;
    Layout();
    // A sash saved at a lower DPI (or dragged up) would cut the canvas's tiles.
    const int needed = canvasHeightNeeded();
    if (needed <= splitter->GetSashPosition()) return;
    splitter->SetSashPosition(needed, true);
    Layout();
}

// Finds the lowest lower edge among the visible controls placed from the top and turns it into a
// height for the upper pane. With that edge at 210.3, a pane 400 high and a drawing area 380 high,
// the answer at 100 percent scale is 211 + 4 + 20 = 235. Zero means there is nothing to measure,
// and both callers then set no demand for the canvas.
int CSlideshowDivadAvidavFrame::canvasHeightNeeded() {
    graphics::components::CView* view = m_canvas ? m_canvas->getView() : nullptr;
    wxWindow* top = findNamed("TopAreaPanel");
    if (!view || !top) return 0;
    const graphics::CRectD area = view->getDrawingRect(true);
    double bottom = 0;
    for (const auto& layer : view->getLayers()) {
        if (!layer.visible || !layer.screenControls) continue;
        for (int i = 0; i < layer.screenControls->getCount(); ++i) {
            const auto control = layer.screenControls->getScreenControl(i);
            // Controls placed from the bottom or the middle move with the canvas's height.
            if (!control || !control->isVisible() || (control->getAnchors() & (0x8 | 0x20))) continue;
            const double end = view->getScreenControlPosition(control.get()).y + control->getSize().y - area.y;
            bottom = std::max(bottom, end);
        }
    }
    if (bottom <= 0) return 0;
    // The tiles' margin below them, and what the pane holds around the canvas's drawing area.
    return int(std::ceil(bottom)) + scaleForDpi(4) + std::max(0, top->GetClientSize().y - int(area.height));
}

// The counterpart of keepCanvasHeight: it moves the sash up when the lower pane cannot show one
// whole line of rows. Where both need room the canvas goes first, so the two do not push the sash
// back and forth.
void CSlideshowDivadAvidavFrame::keepTimelineHeight() {
    auto* splitter = wxDynamicCast(findNamed("MainSplitter"), wxSplitterWindow);
    wxWindow* bottom = findNamed("BottomAreaPanel");
    if (!splitter || !bottom || !m_trackList || !splitter->IsSplit()) return;
    Layout();
    // One whole line of rows, its scroll bar and what sits above the list in the pane (the button bar).
    const int rows = m_trackList->lineHeight() + wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, m_trackList);
    // The pane's height minus the list's is what the button bar takes. With 120 for the rows, a
    // pane of 130 and a list of 90, the need is 120 + 130 - 90 = 160, so 30 are missing. A sash at
    // 400 then goes to 370, or to 380 if the canvas needs that much.
    const int needed = rows + bottom->GetClientSize().y - m_trackList->GetSize().y;
    const int shown = bottom->GetSize().y;
    if (rows <= 0 || shown >= needed) return;
    // The canvas keeps the room its tiles need; the time line scrolls what is left below.
    const int lowest = std::max(splitter->GetMinimumPaneSize(), canvasHeightNeeded());
    const int sash = std::max(lowest, splitter->GetSashPosition() - (needed - shown));
    // The lower limit can lie below the present sash; moving there would make the time line
    // smaller still, so nothing is done.
    if (sash >= splitter->GetSashPosition()) return;
    splitter->SetSashPosition(sash, true);
    Layout();
}

// A removed item counts as unsaved work even when the modified flag is off. If confirmClose says
// no, the window stays open and the main loop runs on.
void CSlideshowDivadAvidavFrame::closeForShutdown() {
    const bool unsaved = m_modified || (m_trackList && m_trackList->wasItemRemoved());
    if (unsaved && !confirmClose()) return;
    Hide();
    if (wxTheApp) wxTheApp->ExitMainLoop();
}

// Takes ownership: the recorder is deleted by the next call or by the destructor. A null recorder
// just drops the present one. The recorder already held must not be passed in again, since it is
// deleted before the new pointer is stored.
void CSlideshowDivadAvidavFrame::setAudioRecorder(CAudioRecorder* recorder, const wxFileName& target) {
    delete m_audioRecorder;
    m_audioRecorder = recorder;
    m_recordingFile = target;
}

// ---- the status bar

void CSlideshowDivadAvidavFrame::updateStatusBar() {
    // Pictures and video clips are counted, transitions and credits are not. At zero the field is
    // cleared instead of showing a count of 0.
    auto* status = statusBar();
    if (!status || !m_trackList) return;
    const int count = m_trackList->countPictures() + m_trackList->countVideoClips();
    wxString text;
    if (count > 0) {
        text = localizeWx("med.CSlideshowDivadAvidavFrame.statuscount", "Itemcount: %COUNT%");
        text.Replace("%COUNT%", wxString::Format("%d", count));
    }
    status->SetStatusText(text, 1);
    updateStatusTimes();
}

void CSlideshowDivadAvidavFrame::showStatusNote() {
    auto* status = statusBar();
    if (!status) return;
    const int left = m_trackList ? m_trackList->getResolver()->getPendingCount() : 0;
    // A failing autosave goes first: the user must not go on believing the work is kept.
    wxString text = m_autosaveFailure;
    if (text.empty() && left > 0) {
        text = localizeWx("med.CSlideshowDivadAvidavFrame.creatingpreviewstatus", "Creating previews: %COUNT% items left");
        text.Replace("%COUNT%", wxString::Format("%d", left));
    }
    // The timer comes by twice a second, mostly with the same text; writing it again each time
    // would repaint the bar for nothing.
    if (status->GetStatusText(0) != text) status->SetStatusText(text, 0);
}

namespace {
// Cuts to whole seconds and does not round: 75.9 seconds show as 01:15. As the format has no
// hours, the minutes run past 59, so 3700 seconds show as 61:40.
wxString statusTime(double seconds) {
    return wxTimeSpan::Milliseconds(wxLongLong(int64_t(seconds * 1000))).Format("%M:%S");
}
}  // namespace

void CSlideshowDivadAvidavFrame::showStatusPosition(double seconds) {
    auto* status = statusBar();
    if (!status) return;
    wxString position = localizeWx("med.CSlideshowDivadAvidavFrame.statusposition", "Position: %VIDEOPOSITION%");
    position.Replace("%VIDEOPOSITION%", statusTime(seconds));
    status->SetStatusText(position, 2);
}

void CSlideshowDivadAvidavFrame::updateStatusTimes() {
    auto* status = statusBar();
    if (!status || !m_trackList || !m_canvas) return;
    showStatusPosition(m_canvas->getPosition());
    wxString duration = localizeWx("med.CSlideshowDivadAvidavFrame.statusduration", "Duration: %VIDEODURATION%");
    duration.Replace("%VIDEODURATION%", statusTime(m_trackList->getEndTime()));
    status->SetStatusText(duration, 3);
}

// Brings the view back in line after the show's length changed. With the cursor at 50 seconds and
// a show cut to 40, the canvas goes to the new end. Subtitles and music past the end are cut if
// the caller asks for it.
void CSlideshowDivadAvidavFrame::fitViewToTimeline(bool trim) {
    if (!m_trackList || !m_canvas) return;
    const double duration = m_trackList->getEndTime();
    if (m_trackList->hasContent() && duration != 0) {
        const double t = std::min(m_canvas->getPosition(), duration);
        showCanvasAt(t, true);
        if (trim) {
            m_trackList->trimSubtitles(duration);
            m_trackList->trimMusic(duration);
            m_trackList->updateLayout();
        }
        return;
    }
    // With no content left there is no time to show: subtitles and music go whatever trim says,
    // the canvas is cleared, and both markers become -1, which the add button reads as "no
    // position".
    m_trackList->trimSubtitles(0);
    m_trackList->trimMusic(0);
    m_trackList->updateLayout();
    m_canvas->showFrame(nullptr);
    m_canvas->preparePage(nullptr);
    m_trackList->setMarker(0, -1);
    m_trackList->setMarker(1, -1);
    setEmptyTrackListHint();
}

// To be called once the change is made. It sets the flag that closeForShutdown asks about,
// schedules an undo step for the time line and repaints the canvas, so an edit that skips this
// call could be lost on closing.
void CSlideshowDivadAvidavFrame::markModified() {
    m_modified = m_modifiedSinceAutosave = true;
    scheduleTimelineUndoStep();
    updateCaption();
    if (m_canvas) m_canvas->Refresh();
}

// ---- showing the project at a time

void CSlideshowDivadAvidavFrame::showCanvasAt(double seconds, bool) {
    // Everything shown is looked up for the same time t: the picture row, the credits, the
    // transition's icon as background and the subtitles. Nothing happens until both the time line
    // and the canvas exist.
    if (!m_trackList || !m_canvas) return;
    // The canvas forgets its undo history below.
    m_operationItems.clear();
    const double duration = m_trackList->getEndTime();
    double t = seconds < 0 ? 0 : seconds;
    // Stays a hundredth of a second before the end, because at the end itself the last item is
    // already over. In a show of 40 seconds, a call with 40 or 100 shows 39.99.
    if (t > duration - 0.01) t = duration - 0.01;
    auto items = m_trackList->getPictureRowItemsAt(t);
    const auto credits = m_trackList->getCreditsItemsAt(t);
    const wxBitmap* icon = nullptr;
    if (auto transition = m_trackList->getTransitionAt(t)) {
        const auto& effect = transition->getPlugin();
        if (effect && effect->getIcon() && effect->getIcon()->IsOk()) icon = effect->getIcon();
    }
    if (icon) {
        const wxImage indicator = icon->ConvertToImage();
        m_canvas->setBackgroundImage(&indicator);
    } else {
        m_canvas->setBackgroundImage(nullptr);
    }
    // The credits go behind the picture items in the list, so the canvas gets both kinds in one
    // setItems call and in a steady order.
    items.insert(items.end(), credits.begin(), credits.end());
    m_canvas->setItems(items);
    m_canvas->setPosition(std::min(t, duration));
    const auto subtitles = m_trackList->getSubtitlesAt(t);
    if (!subtitles.empty()) {
        // The canvas takes one document, so the elements of all subtitles at this time are
        // gathered in a new one with the thumbnail's rectangle as content box. Without subtitles
        // null is passed, which removes those of the previous position.
        auto overlay = vesk::create<graphics::CGraphicDocument>();
        overlay->setContentBox(m_canvas->getThumbnailRect());
        for (const auto& item : subtitles)
            if (auto* subtitle = dynamic_cast<CTrackListBoxSubtitleItem*>(item.get()); subtitle && subtitle->getDocument())
                for (int i = 0; i < subtitle->getDocument()->getCount(); ++i)
                    overlay->addElement(subtitle->getDocument()->getElement(i));
        m_canvas->showDocument(overlay);
    } else {
        m_canvas->showDocument(nullptr);
    }
    // The marker follows the clamped time, not the one asked for. The status line is updated last
    // because it reads the position the canvas was given above.
    m_trackList->setMarker(1, t);
    updateStatusTimes();
}

// ---- the About and language dialogs

wxBitmap CSlideshowDivadAvidavFrame::composeDialogBanner(const wxString& picture, const wxSize& banner) {
    // Loaded first so that it can be returned when the composed banner fails. An error from this
    // line itself is not caught here and reaches the caller.
    wxBitmap result = skin()->getBitmap(picture)->getBitmap();
    try {
        const wxSize size = scaleSizeForDpi(banner);
        auto tile = skin()->loadBitmap("title.png", false, false, size, skin()->getMetric(2))->getBitmap();
        wxImage composed = composeProductTitle(tile, size, scaleForDpi(16), scaleForDpi(44 - 8)).ConvertToImage();
        // The loop then sets each pixel to 255, so the banner is opaque whatever the conversion
        // from the drawn bitmap left behind.
        composed.InitAlpha();
        for (int y = 0; y < composed.GetHeight(); ++y)
            for (int x = 0; x < composed.GetWidth(); ++x) composed.SetAlpha(x, y, 255);
        result = wxBitmap(composed);
    } catch (const CError&) {
        // Without the vector title the plain picture stands.
    }
    return result;
}

// The built-in version stands unless the internet manager names a display version; an empty answer
// counts as none. The dialog takes its width from the banner, and it is skinned and laid out
// before it is centred. The caller runs it and has to destroy it.
common::dialog::wx::CAboutDialog* CSlideshowDivadAvidavFrame::createAboutDialog() {
    const wxBitmap picture = composeDialogBanner("aboutdialog.png", wxSize(520, 44));
    wxString version = "1.0.0.7 (1166)";
    if (auto internet = m_app->getInternetManager())
        if (wxString display = toWx(internet->getProductDisplayVersion(fromWx(version))); !display.empty())
            version = display;
    auto* dialog = new common::dialog::wx::CAboutDialog(
        this, &picture,
        localizeWx("med.CSlideshowDivadAvidavFrame.about.legal", "Copyright Frameloom. All rights reserved."),
        kProductName, version);
    dialog->SetSize(picture.GetWidth(), 630);
    dialog->addFfmpegNotice(kProductName);
    dialog->addText(localizeWx("med.CSlideshowDivadAvidavFrame.about.sounds",
                               "Sound effects: freesound.org and its contributors."));
    skin()->skinWindow(dialog);
    dialog->Layout();
    dialog->CentreOnParent();
    return dialog;
}

// As with the About dialog, the caller destroys what it gets. The client size is set before the
// fitting, which may shrink the dialog to the work area and is repeated when it is shown.
common::dialog::wx::CLanguageDialog* CSlideshowDivadAvidavFrame::createLanguageDialog() {
    const wxBitmap picture = composeDialogBanner("SelectLanguageTitle.png", wxSize(850, 44));
    // The banner is already at the screen's size.
    auto* dialog = new common::dialog::wx::CLanguageDialog(this, &picture, false);
    skin()->skinWindow(dialog);
    // Sized for the banner, which is at the screen's resolution, and kept on the work area with its frame.
    dialog->SetClientSize(scaleSizeForDpi(wxSize(850, 600)));
    common::dialog::wx::fitOnWorkArea(dialog, true);
    common::dialog::wx::fitAgainWhenShown(dialog, true);
    return dialog;
}

void CSlideshowDivadAvidavFrame::onAbout() {
    auto* dialog = createAboutDialog();
    dialog->runModal();
    // Destroy instead of delete: wx frees a top-level window after its pending events are done, so
    // none of them reaches a deleted dialog.
    dialog->Destroy();
}

void CSlideshowDivadAvidavFrame::onLanguage() {
    auto* dialog = createLanguageDialog();
    tvl_lang::CLanguageID language;
    vesk::P<common::dialog::wx::ILanguageDialogInternet> internet = m_app->getInternetManager();
    // An empty choice is the language already in use.
    if (dialog->run(internet, "divadavidav", language) && !language.toString().isEmpty())
        m_app->setLanguage(toWx(language.toString()));
    dialog->Destroy();
}

}  // namespace med
