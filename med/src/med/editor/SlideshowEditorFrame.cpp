// The slideshow editor window and the editing routines its commands share.
#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>
#include <wx/xrc/xmlres.h>

#include "common/components/wx/BitmapButton.h"
#include "graphics/PhotoLoading.h"
#include "graphics/components/Editor.h"
#include "med/project/KenBurnsParams.h"
#include "med/timeline/RenderingHelpers.h"
#include "med/controls/EditorButtons.h"
#include "med/controls/KeysKept.h"
#include "med/editor/FileAddThread.h"
#include "med/controls/ProgramMessage.h"
#include "med/timeline/TracklistSlideshowXmlWriter.h"
#include "med/services/Helpers.h"
#include "med/editor/SlideshowDivadAvidavFrame.h"
#include "med/timeline/SubtitlePosition.h"
#include "med/timeline/TimelineCasts.h"
#include "med/timeline/XmlWriter.h"
#include "med/project/ProjectXml.h"
#include "med/timeline/SettingsReader.h"
#include "vesk/Pathes.h"

namespace med {

namespace {
// A clip's frame rate until the clip item gives its media information.
constexpr double kDefaultFrameRate = 25.0;
}  // namespace

namespace {

// A quarter turn, computed once.
const double kHalfPi = std::acos(0.0);
// Relies on kHalfPi standing above it: constants of one source file are initialised in the order
// of their definition.
const double kPi = 2 * kHalfPi;

// One factory shared by all editor windows. It is made at the first call, so it can be set before
// any window exists. While it is empty, createNewProjectWizard builds the normal wizard.
CSlideshowEditorFrame::WizardFactory& wizardFactory() {
    static CSlideshowEditorFrame::WizardFactory factory;
    return factory;
}

// While an undo state is read back the window stays enabled: a disabled GTK window drops the keys typed
// meanwhile, and a Ctrl+Z typed during the reading was lost. The pointer is held off as a disabled window
// would hold it; of the keys and commands only undo, redo and save pass, and the window queues them
// behind the state being read.
class CUndoInputHold : public wxEventFilter {
public:
    // The filter sees the events of the whole application for as long as this object lives, which
    // is why FilterEvent has to sort out those of its own window.
    explicit CUndoInputHold(wxTopLevelWindow& top) : m_top(top) { wxEvtHandler::AddFilter(this); }
    ~CUndoInputHold() override { wxEvtHandler::RemoveFilter(this); }
    // A copy would never have been added as a filter, yet its destructor would try to remove it.
    CUndoInputHold(const CUndoInputHold&) = delete;
    CUndoInputHold& operator=(const CUndoInputHold&) = delete;

    // Event_Skip lets an event go on to its normal handlers, Event_Processed swallows it. Menu
    // commands are judged by their id, keys by the command they stand for, and pointer events by
    // their type.
    int FilterEvent(wxEvent& event) override {
        const wxEventType type = event.GetEventType();
        // The menu bar's commands name a menu, not the window.
        if (type == wxEVT_MENU) return keptCommand(event.GetId()) ? Event_Skip : Event_Processed;
        auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
        // Events of other top-level windows pass, so a message box shown during the reading can
        // still be answered.
        if (!window || wxGetTopLevelParent(window) != &m_top) return Event_Skip;
        // One key press arrives as several of these events, and each is judged alike; otherwise a
        // swallowed key could still act through a later one. A key that stands for none of the
        // kept commands is dropped.
        if (type == wxEVT_CHAR_HOOK || type == wxEVT_KEY_DOWN || type == wxEVT_KEY_UP || type == wxEVT_CHAR)
            return keptCommand(CSlideshowDivadAvidavFrame::windowKeyCommand(static_cast<wxKeyEvent&>(event)))
                       ? Event_Skip
                       : Event_Processed;
        if (type == wxEVT_CONTEXT_MENU || type == wxEVT_MOUSEWHEEL) return Event_Processed;
        // Mouse movement passes; presses, releases and double clicks do not. Double clicks are
        // tested separately because wxWidgets reports them with an event type of their own.
        if (auto* mouse = dynamic_cast<wxMouseEvent*>(&event))
            if (mouse->ButtonDown() || mouse->ButtonUp() || mouse->ButtonDClick()) return Event_Processed;
        return Event_Skip;
    }

private:
    static bool keptCommand(int id) {
        return id == graphics::components::CEditor::kUndo || id == graphics::components::CEditor::kRedo ||
               id == CSlideshowDivadAvidavFrame::kSaveProjectId || id == CSlideshowDivadAvidavFrame::kSaveProjectAsId;
    }

    wxTopLevelWindow& m_top;
};

}  // namespace

// ---- project reset and editing routines of the general window

void CSlideshowDivadAvidavFrame::relayoutItems() { reapplyDurations(); }

// Empties the project without asking the user anything; resetProject adds the question. The time
// line, canvas and preview are tested for null, so it also works in a window that does not have
// them yet.
void CSlideshowDivadAvidavFrame::clearProject() {
    m_projectFile.Clear();
    if (m_trackList) m_trackList->getResolver()->clear();
    if (m_preview) m_preview->stop();
    try {
        (void)m_app->getMovieDiscHandler()->queryDisplayInfo();
    } catch (...) {
        // Asked only so the engine reads the current display system again.
    }
    if (m_canvas) m_canvas->showFrame(nullptr);
    refreshThemeLists(getThemeCategory());
    if (m_trackList) {
        m_trackList->clearAll();
        m_trackList->deleteSelection();
    }
    showCanvasAt(0, true);
    if (m_trackList && m_trackList->hasContent()) m_canvasHint.clear();
    m_musicManager->clear();
    // The takes on disk go together with the list that names them, and the lists shown in the
    // window are refreshed after both.
    wxFileName recordings(m_app->getTempDir().GetPath(), "Recording");
    if (recordings.DirExists()) wxFileName::Rmdir(recordings.GetFullPath(), wxPATH_RMDIR_RECURSIVE);
    m_app->getRecordingManager()->clearList();
    refreshRecordingLists();
    m_textEffect->reset();
    updateStatusBar();
    // Cleared after the emptying above, so that nothing done on the way leaves the new project
    // marked as changed. updateCaption reads m_modified for its asterisk and has to follow.
    m_modified = m_modifiedSinceAutosave = false;
    updateCaption();
    setEmptyTrackListHint();
    resetTimelineUndo();
}

void CSlideshowDivadAvidavFrame::resetProject() {
    clearProject();
    const int answer = showProgramMessage(
        this, getNoPicturesPrompt(), localizeWx("med.CSlideshowDivadAvidavFrame.newproject.message.title", "Add files"),
        wxYES_NO | wxICON_QUESTION);
    if (answer == wxID_YES) {
        // The click of the add button is posted and not called, so it is handled from the event
        // loop after this method has returned.
        wxCommandEvent click(wxEVT_COMMAND_BUTTON_CLICKED, XRCID("MovieAddButton"));
        wxPostEvent(this, click);
    }
}

// Turns the shown picture by an angle in radians, added to the rotation it has. Nothing happens
// unless the canvas shows exactly one item and that item is a picture.
void CSlideshowDivadAvidavFrame::turnPicture(double angle) {
    if (!m_canvas) return;
    const auto& items = m_canvas->getItems();
    if (items.size() != 1) return;
    auto* picture = vesk::dynamicCast<CTrackListBoxPictureItem>(items.front());
    if (!picture) return;
    // The sum is brought into the range above -pi up to and including pi. A picture at pi turned
    // by another quarter has 4.712, which becomes 4.712 - 6.283 = -1.571.
    double a = picture->getRotation() + angle;
    while (a > kPi) a -= 2 * kPi;
    while (a <= -kPi) a += 2 * kPi;
    // Repeated additions leave small rounding errors, so an angle within 0.1 radian of 0, a
    // quarter or a half turn takes that exact value: 0.00001 becomes 0.
    if (std::fabs(a) < 0.1) a = 0;
    if (std::fabs(a - kHalfPi) < 0.1) a = kHalfPi;
    if (std::fabs(a - kPi) < 0.1) a = kPi;
    picture->setRotation(a);
    m_canvas->setPosition(m_canvas->getPosition());
    showCanvasAt(m_canvas->getPosition(), true);
    if (m_trackList) {
        // The thumbnails made so far show the old rotation, so they are dropped before a new one
        // is requested.
        picture->clearThumbnails();
        picture->requestThumbnail();
        m_trackList->Refresh();
    }
    // A turn is an edit like any other: unmarked, Quit would let it go without asking and Ctrl+Z would
    // pass it by.
    markModified();
}

// Moves the canvas by a number of frames, backwards when it is negative. It acts only if the first
// item of the picture row at the current position is a video clip.
void CSlideshowDivadAvidavFrame::stepFrames(int frames) {
    if (!m_canvas || !m_trackList) return;
    const double t = m_canvas->getPosition();
    const auto items = m_trackList->getPictureRowItemsAt(t);
    auto* clip = items.empty() ? nullptr : vesk::dynamicCast<CTrackListBoxVideoClipItem>(items.front());
    if (!clip) return;
    const double rate = clip->getFrameRate();
    // A rate that is zero, negative, infinite or not a number would give a useless step, so the
    // default of 25 takes its place, which makes 0.04 seconds a frame. One frame back from 0.02
    // gives -0.02 and is held at 0.
    const double frameDuration = 1.0 / (std::isfinite(rate) && rate > 0 ? rate : kDefaultFrameRate);
    double next = t + frames * frameDuration;
    if (next < 0) next = 0;
    showCanvasAt(next, true);
    // The marker takes the position read back from the canvas, so that both stand at the same
    // place.
    m_trackList->setMarker(1, m_canvas->getPosition());
}

// Adds a finished take to the recording list and, if the time line has content, also places it at
// the canvas position. Null is allowed: stopRecording passes it on when no recording came out of
// the recorder.
void CSlideshowDivadAvidavFrame::addRecording(const vesk::P<CMusicItem>& recording) {
    if (!recording) return;
    m_app->getRecordingManager()->addRecording(recording);
    refreshRecordingLists();
    if (!m_trackList || !m_trackList->hasContent()) return;
    wxBeginBusyCursor(wxHOURGLASS_CURSOR);
    double d = recording->getDuration();
    // A recording without a known length gets 10 seconds on the time line.
    if (d <= 0) d = 10;
    const double at = m_canvas ? m_canvas->getPosition() : 0.0;
    auto item = m_trackList->addRecording(recording, at, d);
    const double total = m_trackList->getEndTime();
    // A take that would run past the end is moved back to finish with the show. At 55 with length
    // 10 and an end of 60 it becomes 50 to 60; with length 80 it is cut to 0 to 60.
    if (at + d > total) {
        item->setFrom(std::max(0.0, total - d));
        item->setTo(total);
    }
    markModified();
    if (m_canvas) m_canvas->Refresh();
    Refresh();
    wxEndBusyCursor();
}

// Ends a running recording and returns true, or returns false if none was running. The record
// button is enabled in either case.
bool CSlideshowDivadAvidavFrame::stopRecording() {
    if (m_recordButton) m_recordButton->Enable();
    if (!m_audioRecorder) return false;
    m_audioRecorder->stop();
    // No blinking look is left behind, however the recording ended.
    if (auto* record = dynamic_cast<common::components::wx::CBitmapToggleButton*>(m_recordButton)) record->SetValue(false);
    if (m_recordButton)
        m_recordButton->SetToolTip(
            localizeWx("med.CSlideshowDivadAvidavFrame.ButtonTooltips.StartRecording", "Start recording"));
    // The recorder is asked to deliver the take at the chosen path. Its own file is looked up only
    // when no recording comes back.
    vesk::P<CMusicItem> recording = m_audioRecorder->finishRecording(fromWx(m_recordingFile.GetFullPath()));
    const vesk::P<vesk::IURI> kept = recording ? nullptr : m_audioRecorder->getRecordingFile();
    if (kept) {
        // The take is not lost: it stays where it is and the user learns where.
        m_audioRecorder->forgetRecordingFile();
        wxString text = localizeWx("med.CSlideshowDivadAvidavFrame.recordingkept",
                                   "The recording could not be moved to %TARGET%. It was kept at %FILE%.");
        text.Replace("%TARGET%", m_recordingFile.GetFullPath());
        text.Replace("%FILE%", toWx(vesk::pathOfURI(kept.get(), false)));
        showProgramMessage(this, text, localizeWx("med.error.error", "Error"), wxOK | wxICON_ERROR);
    }
    addRecording(recording);
    // The recorder is needed until the file question above is settled. Setting the pointer to null
    // makes a second call return false.
    delete m_audioRecorder;
    m_audioRecorder = nullptr;
    return true;
}

// ---- the slideshow window

void CSlideshowEditorFrame::setWizardFactory(WizardFactory factory) { wizardFactory() = std::move(factory); }

// Completes the window that the base constructor has laid out: it fills the named panels with the
// time line and canvas, then binds the commands. Each named part is tested first. Where the panel
// for the time line or the canvas is absent, the window itself becomes the parent.
CSlideshowEditorFrame::CSlideshowEditorFrame(wxWindow* parent) : CSlideshowDivadAvidavFrame(parent) {
    for (const char* name : {"SplitvideoButton", "CutAreasButton"})
        if (wxWindow* button = findNamed(name)) button->Hide();
    // Has to exist before the time line, which receives it, and before any layout, since the
    // picture and transition lengths are computed from it.
    m_slideDuration = vesk::create<CSlideDuration>();
    const wxSize size = GetSize();
    SetSize(size.x - 1, size.y);

    wxWindow* tracks = findNamed("TracklistPanel");
    m_trackList = new CSlideshowTrackListBox(tracks ? tracks : this, nullptr, m_slideDuration, m_musicManager);
    if (tracks) {
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        tracks->SetSizer(sizer);
        sizer->Add(m_trackList, 1, wxEXPAND);
        tracks->Layout();
    }
    setEmptyTrackListHint();
    if (wxWindow* encode = findNamed("DivadAvidavFooterPanel_EncodeButton")) {
        if (auto* button = wxDynamicCast(encode, CDivadAvidavButton)) button->setButtonStyle(2);
        encode->SetLabel(localizeWx("med.CSlideshowEditorFrame.encodebutton", "&Produce slideshow"));
    }
    // The layout leaves these two unlabelled; a blank button says nothing.
    if (wxWindow* help = findNamed("DivadAvidavFooterPanel_HelpButton")) help->SetLabel(localizeWx("id:Help", "Help"));
    if (wxWindow* duration = findNamed("ChangePictureDurationButton"))
        duration->SetLabel(localizeWx("med.CSelectMusicDialog.Duration", "Duration"));
    if (wxWindow* footer = FindWindow("med.DivadAvidavFooterPanel")) {
        // A skin without this colour raises out_of_range; the footer then keeps the colour it has.
        try {
            footer->SetBackgroundColour(vesk::getGlobal<CSkinManager>()->getColour(18));
        } catch (const std::out_of_range&) {
        }
        footer->Layout();
    }

    wxWindow* video = findNamed("VideoPanel");
    // Both pointers name the same canvas: m_slideshowCanvas for what only the slideshow canvas
    // offers, m_canvas for the routines shared with the base class.
    m_slideshowCanvas = new CSlideshowVideoEditorPanelEditor(video ? video : this, this);
    m_canvas = m_slideshowCanvas;
    if (video) {
        if (!video->GetSizer()) video->SetSizer(new wxBoxSizer(wxVERTICAL));
        video->GetSizer()->Add(m_canvas, 1, wxEXPAND, 0);
    }
    m_canvas->showDocument(nullptr);
    m_canvas->setPositionListener([this](double) { onCutSearchFinished(); });
    m_canvas->showFrame(nullptr);
    addRecordingPage();
    m_toolBar->Realize();

    m_zoomSteps.clear();
    // Fifteen evenly spaced steps starting at 2. Index 4, chosen below, is 2 + 4 * 58 / 15 =
    // 17.47; the last, index 14, is 56.13, so 60 itself is not reached.
    for (int i = 0; i < 15; ++i) m_zoomSteps.push_back(2.0 + i * (60.0 - 2.0) / 15);
    m_zoomIndex = 4;
    setVisibleSpan(m_zoomSteps[4]);
    Layout();
    keepCanvasHeight();

    Bind(wxEVT_MAXIMIZE, [this](wxMaximizeEvent&) { Layout(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_app->showHelp("med_CSlideshowEditorFrame"); },
         XRCID("DivadAvidavFooterPanel_HelpButton"));
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_app->showHelp("med_CSlideshowEditorFrame"); },
         XRCID("DivadAvidavLibFooterPanel_HelpButton"));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        if (mayDiscardChanges()) newProject();
    }, kNewProjectId);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
        const auto& items = m_canvas->getItems();
        // The size is tested first because front() on an empty list is undefined. Rotating needs
        // exactly one item on the canvas, and that must not be a transition.
        event.Enable(items.size() == 1 && !vesk::dynamicCast<CTrackListBoxVideoTransitionItem>(items.front()));
    }, kRotateLeftId, kRotateRightId);
    bindFrameCommands(*this);
    bindCanvasCommands(*this);
    bindDialogCommands(*this);
    bindCreditsCommands(*this);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onMusicButton(); }, XRCID("MovieMusicButton"));
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { adjustDurations(false); }, XRCID("ChangePictureDurationButton"));
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { adjustDurations(true); }, XRCID("PropertiesButton"));
    // One handler serves the whole range of ids; the id tells which transition was chosen.
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) { chooseTransitionAtCursor(event.GetId()); },
         kTransitionMenuFirstId, kTransitionMenuLastId);
}

CSlideshowEditorFrame::~CSlideshowEditorFrame() { m_slideDuration = nullptr; }

wxString CSlideshowEditorFrame::getProjectTypeName() {
    return localizeWx("med.CSlideshowEditorFrame.projectfile", "Frameloom project");
}

std::map<wxString, wxString> CSlideshowEditorFrame::getProduceMenuTexts() {
    return {{"med.menu.produce", localizeWx("med.menu.produce.slideshow", "Create slideshow")}};
}

void CSlideshowEditorFrame::resetProject() {
    // Both switches are off before the base class empties the project and draws the canvas again,
    // because showCanvasAt and the layout read these settings.
    m_slideDuration->setAutoLength(false);
    m_slideDuration->setApplyToAll(false);
    CSlideshowDivadAvidavFrame::resetProject();
}

void CSlideshowEditorFrame::newProject() {
    m_slideDuration->reset();
    startProject(false, false, wxString(), true);
}

// Left turns by a positive quarter, right by a negative one. True means that the key is used up,
// even if turnPicture found no picture to turn.
bool CSlideshowEditorFrame::handleArrowKey(int keyCode) {
    if (keyCode == WXK_LEFT) {
        turnPicture(kHalfPi);
        return true;
    }
    if (keyCode == WXK_RIGHT) {
        turnPicture(-kHalfPi);
        return true;
    }
    return false;
}

void CSlideshowEditorFrame::showSaveViewAsThemeButton() { m_slideshowCanvas->setSaveViewAsThemeVisible(true); }

// Made anew for each call of buildProjectXml, so that it carries the slide settings of that
// moment.
vesk::P<ITracklistWriter> CSlideshowEditorFrame::createPreviewWriter() {
    return vesk::create<CTracklistSlideshowXmlWriter>(!m_slideDuration->automaticColour(),
                                                      m_slideDuration->backgroundColour(),
                                                      m_slideDuration->staticBackground(),
                                                      m_slideDuration->globalFadeInOut());
}

CNewProjectWizard* CSlideshowEditorFrame::createNewProjectWizard(const wxArrayString& patterns,
                                                                 const wxString& wildcard,
                                                                 const vesk::P<CNewProjectWizardResult>& result) {
    // A factory that has been set replaces the normal wizard entirely. It receives the result
    // object but neither the file patterns nor the wildcard.
    if (wizardFactory()) return wizardFactory()(result);
    return new CNewProjectWizardSlideshow(this, patterns, wildcard, result);
}

// The length is computed at each call from the number of pictures, the transitions between them
// and the total length of the music, so it changes as soon as one of these does. Five pictures are
// passed with four transitions.
double CSlideshowEditorFrame::getPictureDuration() {
    const int pictures = m_trackList ? m_trackList->countPictures() : 0;
    return m_slideDuration->computeDurations(pictures, pictures - 1, m_musicManager->getTotalDuration()).picture;
}

double CSlideshowEditorFrame::getTransitionDuration() {
    const int pictures = m_trackList ? m_trackList->countPictures() : 0;
    // Uses the same inputs as getPictureDuration, so that the two lengths belong to one
    // computation and fit together when the row is laid out.
    return m_slideDuration->computeDurations(pictures, pictures - 1, m_musicManager->getTotalDuration()).transition;
}

void CSlideshowEditorFrame::setEmptyTrackListHint() {
    if (m_trackList)
        m_trackList->setHintText(localizeWx("med.CSlideshowEditorFrame.addpicturehint", "Please add pictures"));
}

wxString CSlideshowEditorFrame::getNoPicturesPrompt() {
    return localizeWx("med.CSlideshowEditorFrame.newproject.message.message",
                      "Currently there are no pictures in the tracklist. Would you like to add a file now?");
}

void CSlideshowEditorFrame::addFilesAt(double time) {
    CSlideshowDivadAvidavFrame::addFilesAt(time);
    // New files change the number of pictures, and with it the lengths of those already there, so
    // the whole row is laid out again.
    relayoutItems();
}

// relayoutItems leads here. The lengths are computed afresh, so a change of settings, music or
// picture count has to be stored before this is called.
void CSlideshowEditorFrame::reapplyDurations() {
    if (!m_trackList) return;
    m_trackList->relayout(m_slideDuration->selectedTransition(), getPictureDuration(), getTransitionDuration(), false,
                          false, false);
    updateStatusBar();
}

void CSlideshowEditorFrame::updateCaption() {
    const wxString type = getProjectTypeName();
    // A project counts as named only while its file exists on disk; otherwise the caption shows
    // the program and project type alone.
    const bool named = !m_projectFile.GetFullPath().empty() && m_projectFile.FileExists();
    wxString caption = named ? wxString::Format("%s - %s (%s)", kProductName, type,
                                                shownFileName(m_projectFile.GetFullPath()))
                             : wxString::Format("%s - %s", kProductName, type);
    if (m_modified) caption += "*";
    SetTitle(caption);
}

// Works out start and end rectangles for a picture that has no movement of its own yet, using the
// kind chosen in the slide settings. The result is returned, not stored; showCanvasAt gives it to
// the picture.
vesk::P<CKenBurnsParams> CSlideshowEditorFrame::defaultKenBurnsFor(const CTrackListBoxPictureItem& picture) const {
    auto params = vesk::create<CKenBurnsParams>(m_slideDuration->kenBurnsKind());
    const int width = scaleForDpi(256, true);
    // The box has the shape of the film: at a width of 256 and a ratio of 16 to 9 it is 144 high.
    const int height = int(width / m_app->getAspectRatioValue());
    // The rectangles are those of the picture as placed in the box; its thumbnail stands in when the file has no size.
    wxSize size = freeimage::getImageSize(picture.getFileName());
    if (size.x <= 0 || size.y <= 0) size = picture.getThumbnailSize();
    const wxSize placed = fitSize(wxSize(width, height), size);
    KenBurnsTriple start, end;
    computeKenBurnsRectangles(width, height, placed.x, placed.y, params->getType(), start, end);
    params->setStart(start.x, start.y, start.z);
    params->setEnd(end.x, end.y, end.z);
    return params;
}

// Brings the canvas to a position in three steps: the slide settings are handed over, pictures are
// given their movement, and then the base class shows the items. The tools come last because they
// depend on what is shown.
void CSlideshowEditorFrame::showCanvasAt(double seconds, bool reload) {
    if (!m_trackList || !m_slideshowCanvas) return;
    m_slideshowCanvas->setBackgroundEnabled(m_slideDuration->backgroundOn());
    m_slideshowCanvas->setCastShadows(m_slideDuration->castShadows());
    m_slideshowCanvas->setColours(m_slideDuration->automaticColour(), m_slideDuration->backgroundColour(),
                                  m_slideDuration->staticBackground());
    for (const auto& item : m_trackList->getPictureRowItemsAt(seconds)) {
        auto* picture = vesk::dynamicCast<CTrackListBoxPictureItem>(item);
        // Only pictures without movement settings get the default, so those the user has edited
        // stay as they are.
        if (picture && !picture->getKenBurnsParams()) picture->setKenBurnsParams(defaultKenBurnsFor(*picture));
    }
    CSlideshowDivadAvidavFrame::showCanvasAt(seconds, reload);
    // Read after the base call, which can change the items. The picture tools are shown for
    // exactly one picture and hidden when there are more items, none, or one of another kind.
    const auto& shown = m_slideshowCanvas->getItems();
    const bool onePicture = shown.size() == 1 && vesk::dynamicCast<CTrackListBoxPictureItem>(shown.front());
    m_slideshowCanvas->setEditVisible(onePicture);
    m_slideshowCanvas->setSpareToolVisible(onePicture);
    m_slideshowCanvas->setRotateButtonsVisible(onePicture);
}

// Replaces the whole project by the one in the text, both for opening a file and for reading back
// an undo state; m_undoRestoring tells them apart. The reader works in a thread while this method
// waits. Then settings, layout, subtitle times and the music list are restored, in that order. A
// failure is shown to the user and does not raise an exception.
void CSlideshowEditorFrame::loadProject(const wxString& text, bool showProgress, const vesk::P<CTextEffect>& textEffect,
                                        const wxFileName& file) {
    // Lasts until the method returns, so no autosave can write a project that is half read.
    AutosavePause pause(*this);
    m_trackList->clearAll();
    m_musicManager->clear();
    // An undo reads the same project again: the recordings made meanwhile stay.
    wxFileName recordings(m_app->getTempDir().GetPath(), "Recording");
    if (!m_undoRestoring && recordings.DirExists()) wxFileName::Rmdir(recordings.GetFullPath(), wxPATH_RMDIR_RECURSIVE);
    m_app->getRecordingManager()->clearList();
    m_canvas->showFrame(nullptr);
    m_canvas->showDocument(nullptr);

    vesk::P<CSettingsReader> reader =
        createSettingsReader(m_slideDuration, m_musicManager, m_trackList, showProgress, textEffect, file);
    reader->setXmlText(text);
    // An undo reads its state back here: the next key must still reach the time line.
    CKeysKept keys(*this);
    // Held by a pointer because it is needed in one case only, and it lasts to the end of the
    // method on each way out. In the other case the window is disabled and has to be enabled again
    // on both ways out.
    std::unique_ptr<CUndoInputHold> held;
    if (m_undoRestoring && !showProgress) held = std::make_unique<CUndoInputHold>(*this);
    else Disable();
    // Has its counterpart in a thaw on the failure path and another on the successful one; a new
    // early return would need one too.
    m_trackList->freeze();
    CMoviediscStatusFrame* progress = nullptr;
    if (showProgress) {
        progress = new CMoviediscStatusFrame(this, "fileopenanimation.anm");
        progress->Show();
        progress->SetTitle(localizeWx("med.CSlideshowEditorFrame.progresstitle", "Loading project"));
        progress->setSecondStatusText(wxString());
    }
    auto result = vesk::create<CStateResultSignal>();
    reader->setStatusWindow(progress);
    auto* thread = new CLoadStateThread(result, reader);
    // A thread that did not start will neither delete itself nor signal its result. It is deleted
    // here and the result marked as done with an error; without that, waitFor would wait for ever.
    // The failure then takes the same path as an error of the reader.
    if (thread->Create() != wxTHREAD_NO_ERROR || thread->Run() != wxTHREAD_NO_ERROR) {
        delete thread;
        result->setError(CError(CError::kForeignError, "unknown exception while saving projectxml"));
        result->setResultText(localizeWx("med.CSlideshowDivadAvidavFrame.projectfileerror", "could not read the project xml"));
        result->setDone();
    }
    waitFor(*result);
    // The reader lives longer than the status window, so its pointer is cleared before the window
    // is destroyed.
    reader->setStatusWindow(nullptr);
    if (progress) progress->Destroy();

    // Every failure of the reader leaves an empty, usable editor and says so.
    if (result->hasError() || !result->getResultText().empty()) {
        m_trackList->getResolver()->clear();
        const wxString unreadable =
            localizeWx("med.CSlideshowDivadAvidavFrame.projectfileerror", "could not read the project xml");
        wxString message = result->getResultText();
        // The file name and the reasons are added to the general message only; a text that differs
        // from it is shown as it is.
        if (message.empty()) message = unreadable;
        // The user needs to know which file and why.
        if (message == unreadable) {
            if (file.IsOk() && !file.GetFullPath().empty()) message += "\n\n" + file.GetFullPath();
            if (!reader->getFailureReason().empty()) message += "\n" + reader->getFailureReason();
            if (!result->getReason().empty()) message += "\n" + result->getReason();
        }
        showProgramMessage(this, message, localizeWx("med.error.error", "Error"), wxOK | wxICON_ERROR);
        m_loadFailed = true;
        // The reader may have filled part of the project before it failed, so everything is
        // emptied once more.
        m_trackList->clearAll();
        m_musicManager->clear();
        m_app->getRecordingManager()->clearList();
        showCanvasAt(0, true);
        m_trackList->thaw();
        Enable();
        keys.giveBack();
        // After a failed undo the history is kept, so the other states can still be reached.
        if (!m_undoRestoring) resetTimelineUndo();
        return;
    }
    if (reader->getPicturesReplaced()) {
        // Which ones, so that the user can look for them.
        wxString text;
        // The text about missing pictures also serves when pictures were replaced but neither list
        // names one; the box would be empty otherwise.
        if (!reader->getMissingPictures().empty() || reader->getUnreadablePictures().empty()) {
            text = localizeWx("med.openfiles.filesmissing.message",
                              "Some images were not found. The missing images were replaced by dummies.");
            if (!reader->getMissingPictures().empty()) text += "\n";
            for (const wxString& missing : reader->getMissingPictures()) text += "\n" + missing;
        }
        if (!reader->getUnreadablePictures().empty()) {
            if (!text.empty()) text += "\n\n";
            text += unreadablePicturesText(reader->getUnreadablePictures());
        }
        showProgramMessage(this, text, localizeWx("med.openfiles.filesmissing.caption", "Missing images"),
                           wxOK | wxICON_INFORMATION);
    }
    if (!reader->getMissingSongs().empty() || !reader->getUnreadableSongs().empty()) {
        wxString text;
        if (!reader->getMissingSongs().empty()) {
            text = localizeWx("med.openfiles.songsmissing.message",
                              "Some music files were not found. They stay in the project, so that they can be put "
                              "back in place:");
            text += "\n";
            for (const wxString& missing : reader->getMissingSongs()) text += "\n" + missing;
        }
        if (!reader->getUnreadableSongs().empty()) {
            if (!text.empty()) text += "\n\n";
            text += localizeWx("med.openfiles.songsunreadable.message",
                               "Some music files could not be read: they hold no sound the program can play, or you "
                               "may not read them. They stay in the project, silent:");
            text += "\n";
            for (const wxString& unreadable : reader->getUnreadableSongs()) text += "\n" + unreadable;
        }
        showProgramMessage(this, text, localizeWx("med.openfiles.songsmissing.caption", "Missing music"),
                           wxOK | wxICON_INFORMATION);
    }
    showOpenFailures(this, reader->getUnusableClips());
    // The time line is released and the window enabled before the keys are given back, since a
    // disabled window cannot take the keyboard focus.
    m_trackList->thaw();
    Enable();
    keys.giveBack();
    try {
        if (wxTheApp) wxTheApp->ProcessPendingEvents();
    } catch (...) {
        vesk::getGlobal<CDivadAvidavApp>()->log("Error #1");
    }
    try {
        (void)m_app->getMovieDiscHandler()->queryDisplayInfo();
    } catch (...) {
        vesk::getGlobal<CDivadAvidavApp>()->log("Error #4");
    }
    // Has to come before relayoutItems, which computes its lengths from these slide settings and
    // the music.
    applyProjectSettings(*reader, *m_slideDuration, *m_musicManager);
    // The saved subtitle times belong to the saved layout. The reader leaves credits at 0 and transitions the
    // program lacks to the layout, which would move and stretch subtitles that follow the items under them;
    // picture captions still follow their picture.
    std::vector<std::tuple<vesk::P<CDynamicRowListBoxRowItem>, double, double>> saved;
    const auto& subtitles = m_trackList->getSubtitleRow();
    for (int i = 0; i < subtitles->getItemCount(); ++i)
        if (auto item = subtitles->getItem(i); !isCaptionSubtitle(item.get()))
            saved.emplace_back(item, item->getFrom(), item->getTo());
    relayoutItems();
    // A show that came out shorter (pictures that follow a music now missing) keeps the anchors' times.
    const double end = m_trackList->getEndTime();
    for (const auto& [item, from, to] : saved) {
        // The small tolerance absorbs rounding. With an end of 60, a subtitle saved up to
        // 60.0000001 gets its times back, while one saved up to 62 keeps the times the layout gave
        // it.
        if (to > end + 1e-6) continue;
        item->setFrom(from);
        item->setTo(to);
    }
    if (!saved.empty()) subtitles->relayout();
    // The row holds every repetition of the music list; the list and its count come back from it.
    long repetitions = 1;
    // A setting that is absent, not a number or below 1 counts as one pass through the list.
    if (!reader->getSetting(kMusicRepetitionsKey).ToLong(&repetitions) || repetitions < 1) repetitions = 1;
    CTrackListBox::SMusicList kept{{}, reader->getListSetting(kMusicListVolumesKey),
                                   reader->getListSetting(kMusicListDurationsKey)};
    for (const wxString& uri : reader->getListSetting(kMusicListFilesKey)) {
        try {
            kept.files.push_back(projectxml::fileOfUriText(uri).GetFullPath());
        } catch (const vesk::CException&) {
            // An entry that cannot be turned into a path is kept as its text. Leaving it out would
            // shift the later files against their volumes and durations, which are matched by
            // position.
            kept.files.push_back(uri);
        }
    }
    // A list of three songs played twice stands as six songs in the row; folding gives back the
    // three and the count 2.
    m_slideDuration->setMusicRepetitionCount(m_trackList->foldMusicList(*m_musicManager, kept, int(repetitions)));
    showCanvasAt(0, true);
    if (m_trackList->hasContent()) m_canvasHint.clear();
    getSidePanel().showChosenThemes();
    updateStatusBar();
    // Cleared after the layout and the music list, so that restoring a project does not count as
    // an edit.
    m_modified = false;
    updateCaption();
    // The steps below belong to a file being opened. An undo must not start a new history while it
    // is moving within the old one.
    if (m_undoRestoring) return;
    resetTimelineUndo();
    // What the file holds and the program would not write back; an older version's parts are read and
    // written in today's form.
    m_unknownParts.clear();
    m_unknownPartsFile = file;
    if (reader->getVersion() == CXmlWriter::kCurrentVersion && m_undoIndex == 0) {
        // The first undo state is this project as the program itself writes it. Part names found
        // in the file but not in that text are those a save would drop.
        const std::string written = m_undoStates[0].utf8_string();
        wxXmlDocument document;
        // If the text cannot be parsed, the list of unknown parts stays empty and nothing is
        // logged.
        if (projectxml::loadXmlDocument(written.data(), written.size(), CSettingsReader::kMaxNesting, document))
            m_unknownParts = projectxml::partsMissingFrom(reader->getPartNames(), projectxml::partNames(document.GetRoot()));
    }
    if (!m_unknownParts.empty()) {
        wxString names;
        for (const wxString& part : m_unknownParts) names += " " + part;
        m_app->log("parts this version does not know: " + file.GetFullPath() + ":" + names);
    }
}

// Returns the project as XML text. The settings are written here; the items and music are left to
// a thread, which gets the project writer and the preview writer together. Unlike loadProject, it
// reports a failure by throwing, so the caller has to handle it.
wxString CSlideshowEditorFrame::buildProjectXml(bool showProgress, const vesk::P<CTextEffect>& textEffect) {
    AutosavePause pause(*this);
    auto writer = vesk::create<CXmlWriter>(true, CXmlWriter::kCurrentVersion);
    writeProjectSettings(*writer, *m_slideDuration, *m_musicManager, *textEffect, getPictureDuration(),
                         getTransitionDuration());
    vesk::P<ITracklistWriter> preview = createPreviewWriter();
    auto result = vesk::create<CStateResultSignal>();
    // Created even when it is not shown, because the thread is given it in either case.
    auto* status = new CMoviediscStatusFrame(this, "fileopenanimation.anm");
    status->SetTitle(localizeWx("med.CSlideshowEditorFrame.savestate", "Saving project"));
    status->setSecondStatusText(wxString());
    status->setProgress(-1, -1);
    if (showProgress) status->Show();
    auto* thread = new CSaveStateThread(result, status, vesk::P<ITracklistWriter>(writer), preview, m_trackList,
                                        m_musicManager);
    // As in loadProject, a thread that did not start is deleted here and the result completed by
    // hand, so that the wait below ends.
    if (thread->Create() != wxTHREAD_NO_ERROR || thread->Run() != wxTHREAD_NO_ERROR) {
        delete thread;
        result->setError(CError(CError::kForeignError, "unknown exception while saving projectxml"));
        result->setDone();
    }
    waitFor(*result);
    // Destroyed before the error is thrown, or a failed save would leave the window behind.
    status->Destroy();
    // The thread's error is kept in the result and thrown here, in the caller's thread, where it
    // can be caught.
    if (result->hasError()) throw CError(result->getError());
    updateCaption();
    if (m_trackList->hasContent()) m_trackList->setHintText(wxString());
    return result->getResultText();
}

}  // namespace med
