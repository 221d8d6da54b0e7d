// The main editor window: its layout, menus and buttons, the project it edits and that project's life
// cycle (open, save, autosave, start and close), and the slideshow editor built on it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/string.h>
#include <wx/thread.h>
#include <wx/timer.h>

#include "med/media/AudioRecorder.h"
#include "med/wizards/CreditsWizard.h"
#include "med/effects/MusicEffects.h"
#include "med/editor/RecordingList.h"
#include "med/controls/ProgramMessage.h"
#include "med/editor/SidePanel.h"
#include "med/effects/ThemeList.h"
#include "med/services/DivadAvidavApp.h"
#include "med/wizards/NewProjectWizardSlideshow.h"
#include "med/timeline/SettingsReader.h"
#include "med/project/SlideDuration.h"
#include "med/editor/SlideshowDivadAvidavPreviewPanel.h"
#include "med/timeline/SlideshowTrackListBox.h"
#include "med/timeline/TrackListBoxVideoClipItem.h"
#include "med/controls/StatusFrame.h"
#include "med/project/TracklistWriter.h"
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "common/dialog/wx/AboutDialog.h"
#include "common/dialog/wx/LanguageDialog.h"
#include "graphics/GraphicContainer.h"
#include "graphics/components/EventForwarder.h"
#include "graphics/components/ModalFrame.h"
#include "med/services/GuiThread.h"
#include "med/project/ProjectParts.h"
#include "med/editor/VideoEditorPanelEditor.h"
#include "med/controls/MoviediscStatusFrame.h"
#include "med/controls/TimelineItems.h"
#include "med/wizards/NewProjectWizardResult.h"
#include "vesk/win32/MainThreadRunner.h"

class wxChoice;
class wxNotebook;
class wxStaticText;
class wxToolBar;
class wxStatusBar;

namespace common::components::wx {
class CTitleWindow;
}

namespace med {

namespace theme {
class CTheme;
}

// The file chosen in the open or save dialog; empty when cancelled.
using FileDialogHook = std::function<wxString(wxWindow* parent, const wxString& title, const wxString& wildcard,
                                              const wxString& defaultName, bool save)>;
void setFileDialogHook(FileDialogHook hook);

// Writes the bytes beside the file, flushes them to disk and renames them over it, so the old or the new
// file is whole at any moment. False with the system's reason when any step failed; the old file stays.
bool writeFileAtomically(const wxFileName& file, const std::string& bytes, wxString& reason);
// The marker the program leaves in a recordings folder it made.
extern const char* const kRecordingsMarker;

class IEncodeWizard;
struct SProductionInputs;
// Why the project may not be saved as target: it is a picture, clip or song of the show. Empty when it may.
wxString savingOverAnInput(const wxString& target, const SProductionInputs& inputs);
class CMoviediscStatusFrame;
class CTrackListBoxCreditsItem;
class CKenBurnsParams;
class CMoviediscEncodeStatusDialog;

class CMoviePlayerCallbackEvent;

class CSlideshowDivadAvidavFrame : public graphics::components::CModalFrame,
                                   public moviedisc::wx::preview::IWXMoviePlayerListener,
                                   public IVideoEditorPanelEditorListenerBridge,
                                   public ICreditsWizardImagePreviewListener,
                                   public ISidePanelHost {
public:
    // Identifiers of the window's commands, timers and events.
    enum : int {
        kQuitId = 5006,
        kStatusTimerId = 6200,
        kAutosaveTimerId = 6201,
        kNewTextId = 6205, kNewImageId = 6206, kNewShapeId = 6207,
        kFrameBackId = 6208, kFrameForwardId = 6209, kFrames15BackId = 6210, kFrames15ForwardId = 6211,
        kPreviousCutId = 6212, kNextCutId = 6213, kRotateLeftId = 6214, kRotateRightId = 6215,
        kPanelNotebookId = CSidePanel::kPanelNotebookId, kThemeListId = CSidePanel::kThemeListId,
        kMusicEffectListId = CSidePanel::kMusicEffectListId, kRecordingListId = CSidePanel::kRecordingListId,
        kDeleteRecordingId = CSidePanel::kDeleteRecordingId, kChooseTransitionButtonId = 6221, kKenBurnsId = 6222,
        kCategoryChoiceId = CSidePanel::kCategoryChoiceId, kSaveThemeId = 6224, kPicturePropertiesId = 6225,
        kDeleteThemeMenuId = CSidePanel::kDeleteThemeMenuId, kDeleteThemeFirstId = CSidePanel::kDeleteThemeFirstId,
        kNoGraphicsAdapterId = 6239, kHelpContentsId = 6240,
        kNewProjectId = 6248, kLoadProjectId = 6249, kSaveProjectId = 6250, kSaveProjectAsId = 6251,
        kProduceId = 6254, kProduceFileId = 6255, kProducePortalId = 6256, kProduceDiscId = 6257,
        kProduceDeviceId = 6258,
        kInternetFirstId = 6354, kInternetLastId = 6454, kTransitionMenuFirstId = 6455, kTransitionMenuLastId = 6554,
        kChooseTransitionMenuId = 6555, kLanguageId = 6556, kProblemReportId = 6557, kAboutId = 6558,
        kCommonSettingsId = 6562, kDownloadThemesId = CSidePanel::kDownloadThemesId, kFailedPicturesId = kPicturesDroppedId, kCanvasCommandId = 6570,
        kShowCanvasPositionId = 6571, kZoomInId = 6572, kZoomOutId = 6573, kOpenStartFileId = 6576,
        kPlaybackReportId = 6577,
    };
    static constexpr const char* kProductName = "Tervalon Frameloom 2017";
    // The name the banners show.
    static constexpr const char* kBannerName = "Frameloom";

    explicit CSlideshowDivadAvidavFrame(wxWindow* parent);
    ~CSlideshowDivadAvidavFrame() override;

    // ---- own operations
    virtual void rebuildMenuBar();
    virtual void loadProject(const wxString& text, bool showProgress, const vesk::P<CTextEffect>& textEffect,
                             const wxFileName& file) = 0;
    virtual wxString buildProjectXml(bool showProgress, const vesk::P<CTextEffect>& textEffect) = 0;
    virtual wxString getProjectTypeName() = 0;
    virtual wxString getProjectExtension() = 0;
    virtual std::map<wxString, wxString> getProduceMenuTexts() = 0;
    virtual bool hasPreview() { return m_preview != nullptr; }
    virtual void resetProject();
    virtual void clearProject();
    virtual void showCanvasAt(double seconds, bool reload);
    virtual void getCapabilities(bool& video, bool& pictures, bool& audio) = 0;
    virtual bool handleArrowKey(int keyCode) = 0;
    void showSaveViewAsThemeButton() override {}
    virtual vesk::P<ITracklistWriter> createPreviewWriter() = 0;
    virtual CNewProjectWizard* createNewProjectWizard(const wxArrayString& patterns, const wxString& wildcard,
                                                      const vesk::P<CNewProjectWizardResult>& result) = 0;
    virtual double getPictureDuration() = 0;
    virtual double getTransitionDuration() = 0;
    virtual bool getSettingsFlag() = 0;
    virtual void setEmptyTrackListHint() = 0;
    virtual wxString getNoPicturesPrompt() = 0;
    // The file dialog, then the chosen media from the time on (below 0: at the end of the time line).
    virtual void addFilesAt(double time);
    // One picture (or clip, where the window takes them) at the start time; false when it cannot be added.
    virtual bool addPictureFileAt(const wxString& path, const wxArrayString& pictureExtensions,
                                  const wxArrayString& videoExtensions, double pictureDuration, double start,
                                  CMoviediscStatusFrame* progress);
    virtual void reapplyDurations() = 0;
    virtual void updateCaption() = 0;
    virtual void newProject() { resetProject(); }

    // ---- the project's life cycle
    void openProjectFile(const wxFileName& file, bool showProgress, bool isAutosave);
    wxString getProjectFileWildcard();
    wxArrayString getProjectFilePatterns();
    // False when the file was not written (the user was told why); the project then stays modified.
    bool saveProject(const wxFileName& file, bool toCurrentFile);
    void saveCurrentProject();
    void showSaveProjectDialog();
    void showLoadProjectDialog();
    // False (with the user told) when the folder cannot be filled.
    bool storeProjectRecordings(const wxFileName& file, bool toCurrentFile);
    bool storeAutosaveRecordings(const wxFileName& file);
    void doAutosave();
    // What the last autosave's outcome means for the status bar.
    void noteAutosaveOutcome(bool ok, const wxString& reason);
    // The autosave now, whatever the flags say, when the project holds anything unsaved.
    void writeAutosaveNow();
    void startAutosaveTimer();
    void stopAutosaveTimer();
    bool startProject(bool atStart, bool wizardFlag, const wxString& openPath, bool forced);
    bool confirmClose();
    // Before another project takes the window's place: true when nothing unsaved would be lost or the user
    // lets it go.
    bool mayDiscardChanges();
    // After the library's OK: the pending thumbnails are finished under a status window first; false
    // when its Abort was pressed (the window is usable again).
    bool waitForThumbnails();
    // Called when the main loop has ended. The library's OK leaves the loop without a close event: the close,
    // with its wait for the thumbnails, happens here. True when the user aborted that wait: the window is
    // shown again and the loop is to run once more.
    bool closeAfterMainLoop();
    void restoreWindowGeometry();
    // Raises the splitter's sash when the time line below it is lower than one line of its rows.
    void keepTimelineHeight();
    // How high the splitter's upper pane must be for the canvas's tiles and buttons to fit (0: none yet).
    int canvasHeightNeeded();
    // Lowers the sash to canvasHeightNeeded when it lies above.
    void keepCanvasHeight();
    void closeForShutdown();
    void onDroppedFiles(const wxArrayString& names);

    // ---- adding media (AddMedia.cpp)
    void addFiles(const vesk::P<vesk::IArray>& files, const wxArrayString& pictureExtensions,
                  const wxArrayString& videoExtensions, const wxArrayString& audioExtensions, double pictureDuration,
                  double time);
    // Every address that is no "file" address becomes the address of a copy in the pictures folder.
    void makeLocalCopies(const vesk::P<vesk::IArray>& files);
    // Dropped media (project files left out) from the time under the pointer, or at the end.
    void addDroppedFiles(const wxArrayString& names);
    static bool hasFileWithExtension(const vesk::P<vesk::IArray>& files, const wxArrayString& extensions);

    // ---- producing (ProduceCommands.cpp)
    using EncodeWizardFactory = std::function<IEncodeWizard*(wxWindow* parent, int kind, double duration)>;
    static void setEncodeWizardFactory(EncodeWizardFactory factory);
    // The finished-production dialog's choice (0 when closed without one).
    using FinishedDialogRunner = std::function<int(wxWindow* parent, const wxString& uploadedUrl)>;
    static void setFinishedDialogRunner(FinishedDialogRunner runner);
    // Sees the disc production dialog before it runs (tests answer its close state).
    using DiscDialogHook = std::function<void(CMoviediscEncodeStatusDialog& dialog)>;
    static void setDiscDialogHook(DiscDialogHook hook);
    virtual IEncodeWizard* createEncodeWizard(int kind);
    // The files the show is made of (the saved project and the time line's media); duration gets the show's.
    SProductionInputs showInputs(double* duration = nullptr);
    // Logs the command's text and produces; an error ends in the offer of a problem report.
    void runProduceCommand(int kind, const wxString& logText);
    void produce(int kind);
    void writeProductionDescription(bool preview, wxString& videoText, wxString& audioText);
    wxString writePreviewDescription(bool preview);
    // The time line's items into the writer.
    void writeTimeline(ITracklistWriter* writer);
    // The first credits item at the beginning (0) or the end (1); null when there is none.
    vesk::P<CTrackListBoxCreditsItem> findCreditsItem(int position);

    // ---- what the track list's selection allows (FrameCommands.cpp)
    static bool canStepFrames(const std::vector<CDynamicRowListBox::ItemP>& selection);
    static bool canEditSelection(const std::vector<CDynamicRowListBox::ItemP>& selection);
    static bool canDeleteSelection(const std::vector<CDynamicRowListBox::ItemP>& selection);
    // The command of one of the window's own keys (the File menu's Ctrl keys, undo and redo), 0 for others.
    static int windowKeyCommand(const wxKeyEvent& event);
    // Space plays or stops, Delete removes the selected items, the arrows go to handleArrowKey, the rest
    // to the track list first.
    void onCharHook(wxKeyEvent& event);
    // Keys typed in another window (a dialog the window owns) or in one of the window's text fields are
    // that window's own: the window's keys leave them alone.
    bool takesWindowKeys(const wxKeyEvent& event) const;
    // The Delete button's and key's one way: the selected items go, the project is marked, the music
    // follows and the step can be undone.
    void deleteTimelineSelection();
    // Cut, Copy, Paste and Delete (the Edit menu's and their keys) are the time line's while nothing is chosen
    // on the canvas and the time line's selection allows them; otherwise they stay the canvas's.
    bool timelineTakesEditCommand(int id);
    // One of those on the time line: Paste, Cut and Delete are one step each; Copy changes nothing.
    void runTimelineEditCommand(int id);
    // The music row as it stood before pictures came or went, for followMusicLength.
    virtual CTrackListBox::SMusicState musicStateBeforeEdit();
    // After pictures came or went: with automatic length the durations follow the music again; else songs
    // still laid out as the layout made them are laid out again (what an earlier cut took comes back), and
    // songs the user moved or trimmed stay, cut at the new end or grown back to it.
    virtual void followMusicLength(const CTrackListBox::SMusicState&) {}
    // After the show's end moved (longer or shorter slides, credits): songs the layout placed are laid out
    // again to the new end, and songs a shorter end cut grow back to a later one, as far as they last.
    virtual void followShowEnd(const CTrackListBox::SMusicState& before);

    // ---- the undo history of the time line (TimelineUndo.cpp)
    // The project as it is now becomes the state undo goes back to (after a load, a new project).
    void resetTimelineUndo();
    // An edit happened: the project text after it is recorded once the edit's handler is over.
    void scheduleTimelineUndoStep();
    // Records the project text now when it differs from the last one recorded.
    void recordTimelineUndoStep();
    // An edit begins: the step of the one before, when still waiting, is recorded now.
    void recordPendingTimelineUndoStep() {
        if (m_undoStepPending) recordTimelineUndoStep();
    }
    // A drop or a resize on the time line ended: once its layout is done, the project is marked changed
    // and the step recorded, unless the items ended where they were.
    void noteTimelineMouseEdit();
    // A drop or a resize on the time line begins: the music row as it stands, for followShowEnd after it.
    void noteMusicBeforeMouseEdit() { m_musicBeforeMouseEdit = musicStateBeforeEdit(); }
    // Escape: a drag or a resize on the time line running ends with nothing changed; false when none ran.
    bool cancelTimelineGesture();
    bool canUndoTimeline();
    bool canRedoTimeline();
    // False when there was nothing to undo or redo.
    bool undoTimeline();
    bool redoTimeline();
    // Reads the recorded state back (the project stays named as it is) and marks the project changed.
    void restoreTimelineState(int index);
    // The undos (negative) or redos asked for while a state was read back, one after the other.
    void runQueuedUndoSteps();
    // The save held back while files were added or a state was read back.
    void runHeldSave();
    // The project's text for the undo history, written at once on the GUI thread: no events are handled
    // meanwhile, so nothing changes the time line while it is read.
    virtual wxString writeUndoState() { return buildProjectXml(false, m_textEffect); }

    // ---- editing routines
    void turnPicture(double angle);
    void stepFrames(int frames);
    void addRecording(const vesk::P<CMusicItem>& recording);
    bool stopRecording();
    void updateStatusBar();
    void updateStatusTimes();
    // "Position" in the status bar: the canvas's time, or the playing preview's.
    void showStatusPosition(double seconds);
    void fitViewToTimeline(bool trim);
    // Every edit: both modified flags and the caption.
    void markModified() override;

    // ---- state the other parts and the tests read
    bool isModified() const { return m_modified; }
    bool isModifiedSinceAutosave() const { return m_modifiedSinceAutosave; }
    // The status bar's first field: a failing autosave, else the previews still being made.
    void showStatusNote();
    const wxString& getAutosaveFailure() const { return m_autosaveFailure; }
    const wxFileName& getProjectFile() const { return m_projectFile; }
    // The project's file, or after a recovery the one the autosaved work came from.
    const wxFileName& shownProjectFile() const {
        return m_projectFile.GetFullPath().empty() ? m_recoveredProjectFile : m_projectFile;
    }
    CSlideshowTrackListBox* getTrackList() const { return m_trackList; }
    // Seconds the time line shows across its width (the zoom steps).
    void setVisibleSpan(double seconds);
    // The seconds the time line shows at a zoom step.
    double zoomSpan(int index) const;
    double getVisibleSpan() const { return m_visibleSpan; }
    CVideoEditorPanelEditor* getCanvas() const { return m_canvas; }
    CSlideshowDivadAvidavPreviewPanel* getPreview() const { return m_preview; }
    wxTimer* getAutosaveTimer() const { return m_autosaveTimer; }
    wxMenuItem* getProduceMenuItem() const { return m_produceMenuItem; }
    const vesk::P<CMusicManager>& getMusicManager() const { return m_musicManager; }
    const std::vector<double>& getZoomSteps() const { return m_zoomSteps; }
    int getZoomIndex() const { return m_zoomIndex; }
    void setAudioRecorder(CAudioRecorder* recorder, const wxFileName& target);
    CAudioRecorder* getAudioRecorder() const { return m_audioRecorder; }
    wxWindow* getRecordButton() const { return m_recordButton; }

    bool ProcessEvent(wxEvent& event) override;

    // ---- the canvas and its commands (CanvasCommands.cpp)
    void paintCanvasOverlay(graphics::components::IView* view, const graphics::CPaintContext& context) override;
    // The television's safe zones over the picture's rectangle (device pixels).
    static void paintSafeZones(wxDC& dc, const graphics::CRectD& outer);
    bool applyCanvasOperation(graphics::components::COperation* operation, bool undo, bool redo) override;
    // A theme's own stack passes its theme to the elements it adds.
    bool applyCanvasOperation(graphics::components::COperation* operation, bool undo, bool redo,
                              const vesk::P<theme::CTheme>& theme);
    void onCanvasElementsReplaced(graphics::components::COperation* operation, bool undo, bool redo) override;
    vesk::P<graphics::components::COperation> createNewElementOperation(graphics::CGraphicElement* element,
                                                                        bool& handled) override;
    void extendCanvasContextMenu(wxMenu* menu) override;
    void onCanvasSelectionChanged() override;
    // "New text" (6205), "New image" (6206), "New shape" (6207).
    void addCanvasElement(int commandId);
    // The selected item's own editor; true when the request was dealt with.
    virtual bool editSelectedItem();
    void onChangeDisplayDuration();
    void onZoomStep(int commandId);
    void searchCut(bool forward);
    void onCutSearchFinished();
    // A subtitle item chosen on the time line selects its first element on the canvas.
    void onItemSelected(const CDynamicRowListBox::ItemP& item);
    const wxString& getCanvasHint() const { return m_canvasHint; }

    // ---- the preview player (PreviewPlayback.cpp)
    // From the playback thread: only queues the report (event 6577) to the window.
    void onPosition(moviedisc::wx::preview::CwxPreviewPanel* panel, double position, double duration) override;
    void onPlayRequest(moviedisc::wx::preview::CwxPreviewPanel* panel) override { startPreviewPlayback(panel); }
    // Writes the preview descriptions and plays them from the time cursor; false (window enabled) when
    // there is nothing to play or it failed.
    bool startPreviewPlayback(moviedisc::wx::preview::CwxPreviewPanel* panel);
    void onPlaybackReport(const CMoviePlayerCallbackEvent& report);
    void onPlayPause();
    // Space: plays from the position, pauses a playing preview, goes on with a paused one.
    void togglePlayback();
    // A time picked on the time line (a click or a drag on the ruler or on empty space): the position goes
    // there and the canvas shows it; a playing preview stops.
    void showPickedTime(double seconds);
    // A slide or text chosen on the time line: the canvas shows it unless the position already lies in it.
    void showChosenItem(const CDynamicRowListBox::ItemP& item);
    // Stops the preview when it is not stopped.
    void stopPreview() override;

    // The About and language dialogs as the Help and Settings menus show them.
    common::dialog::wx::CAboutDialog* createAboutDialog();
    common::dialog::wx::CLanguageDialog* createLanguageDialog();
    // The dialogs' banner: the named picture, or the title composed over the tile when the skin has the
    // vector title.
    wxBitmap composeDialogBanner(const wxString& picture, const wxSize& banner);
    // The main window's banner: the vector title with the product's name.
    const wxBitmap& getTitleBitmap() const { return m_titleBitmap; }

    // The file the load thread reads into a worker-free text.
    // The file's text; empty for a file that cannot be read, and reason, when given, says why when its
    // bytes are not of their encoding.
    static wxString readProjectText(const wxFileName& file, wxString* reason = nullptr);

    // ---- the side panel (SidePanel.cpp; the window's side in FramePanelCommands.cpp)
    CSidePanel& getSidePanel() { return *m_sidePanel; }
    void onPanelPageChanged(int newPage, int oldPage) { m_sidePanel->onPanelPageChanged(newPage, oldPage); }
    void onCategoryChanged() { m_sidePanel->onCategoryChanged(); }
    void onThemeActivated(CThemeList* list) { m_sidePanel->onThemeActivated(list); }
    bool applyTheme(const vesk::P<theme::CTheme>& chosen, const wxString& tag) {
        return m_sidePanel->applyTheme(chosen, tag);
    }
    void onThemeListRightClick(CThemeList* list, const wxPoint& at) { m_sidePanel->onThemeListRightClick(list, at); }
    void onDeleteThemeMenu() { m_sidePanel->onDeleteThemeMenu(); }
    void onDeleteThemeButton(int id) { m_sidePanel->onDeleteThemeButton(id); }
    void onDownloadMoreThemes() { m_sidePanel->onDownloadMoreThemes(); }
    void onSaveViewAsTheme() { m_sidePanel->onSaveViewAsTheme(); }
    void onMusicEffectActivated() { m_sidePanel->onMusicEffectActivated(); }
    void onRecordingActivated() { m_sidePanel->onRecordingActivated(); }
    void onRecordingSelected(bool selected) { m_sidePanel->onRecordingSelected(selected); }
    void onDeleteRecording() { m_sidePanel->onDeleteRecording(); }
    void refreshThemeLists(int category) { m_sidePanel->refreshThemeLists(category); }
    void refreshRecordingLists() { m_sidePanel->refreshRecordingLists(); }
    const std::vector<CThemeList*>& getThemeLists() const { return m_sidePanel->getThemeLists(); }
    const std::vector<wxWindow*>& getDeleteThemeButtons() const { return m_sidePanel->getDeleteThemeButtons(); }
    const std::vector<CMusicEffectList*>& getMusicEffectLists() const { return m_sidePanel->getMusicEffectLists(); }
    const std::vector<CRecordingList*>& getRecordingLists() const { return m_sidePanel->getRecordingLists(); }
    wxNotebook* getPanelNotebook() const { return m_sidePanel->getPanelNotebook(); }
    wxChoice* getCategoryChoice() const { return m_sidePanel->getCategoryChoice(); }
    wxStaticText* getCategoryLabel() const { return m_sidePanel->getCategoryLabel(); }
    wxWindow* getDeleteRecordingButton() const { return m_sidePanel->getDeleteRecordingButton(); }
    int getThemeCategory() const { return m_sidePanel->getThemeCategory(); }
    int getMusicEffectCategory() const { return m_sidePanel->getMusicEffectCategory(); }
    void onRecordButton();
    void onRecorderTick();
    // What the side panel asks of the window.
    wxWindow* sidePanelOwner() override { return this; }
    CTrackListBox* sidePanelTimeline() override { return m_trackList; }
    CVideoEditorPanelEditor* sidePanelCanvas() override { return m_canvas; }
    wxString runThemeDownload() override;
    // ---- commands that open an editing dialog (SlideshowFrameDialogCommands.cpp)
    // The picture dialog for the item; true when confirmed (the time line is then laid out again).
    bool editPictureProperties(CTrackListBoxPictureItem* item);
    // The transition dialog for the item: what it answers (also on Cancel) becomes the item's transition.
    vesk::P<CPluginItem> chooseSingleTransition(CTrackListBoxVideoTransitionItem* item);
    // A blank slide from the blank-item dialog at the position, or after the selection.
    virtual bool addBlankItemAt(double position);
    virtual bool addBlankItemsAtSelection();
    // The caption effect dialog; the captions are made again when its facts changed.
    bool editCaptionEffect();
    // Asks for what the finished project still needs; false when the user gave it up.
    virtual bool editTitle() { return true; }
    void onLibraryOk();

    // ---- credits (CreditsCommands.cpp)
    // The credits wizard for new credits; true when credits were added.
    virtual bool editCredits();
    // The wizard in edit mode on the credits item (or its twin on the credits row); false when the item
    // carries no credits.
    bool editCreditsItem(CDynamicRowListBoxRowItem* item);
    double getMovieLength() override;
    CCreditsWizard* getCreditsWizard() const { return m_creditsWizard; }
    // Sees the credits wizard before it runs (tests drive it).
    using CreditsWizardHook = std::function<void(CCreditsWizard& wizard)>;
    static void setCreditsWizardHook(CreditsWizardHook hook);
    // Keys the window gets go to the track list; the wheel only while the pointer is over it.
    void onKeyDown(wxKeyEvent& event);
    void onMouseWheel(wxMouseEvent& event);

protected:
    // The autosave timer rests while a project is loaded or saved, and runs again afterwards.
    class AutosavePause {
    public:
        explicit AutosavePause(CSlideshowDivadAvidavFrame& frame);
        ~AutosavePause();

    private:
        CSlideshowDivadAvidavFrame& m_frame;
        bool m_wasRunning;
    };

    class CLoadStateThread : public wxThread {
    public:
        CLoadStateThread(const vesk::P<CStateResultSignal>& result, const vesk::P<ISettingsReader>& reader);
        ~CLoadStateThread() override;

    protected:
        ExitCode Entry() override;

    private:
        vesk::P<ISettingsReader> m_reader;
        vesk::P<CStateResultSignal> m_result;
    };
    class CSaveStateThread : public wxThread {
    public:
        CSaveStateThread(const vesk::P<CStateResultSignal>& result, CStatusFrame* progress,
                         const vesk::P<ITracklistWriter>& projectWriter, const vesk::P<ITracklistWriter>& previewWriter,
                         CTrackListBox* trackList, const vesk::P<CMusicManager>& music);
        ~CSaveStateThread() override;

    protected:
        ExitCode Entry() override;

    private:
        vesk::P<CStateResultSignal> m_result;
        CStatusFrame* m_progress;
        vesk::P<ITracklistWriter> m_projectWriter, m_previewWriter;
        CTrackListBox* m_trackList;
        vesk::P<CMusicManager> m_music;
    };

    // Keeps the interface alive until the signal is set.
    static void waitFor(CStateResultSignal& result);
    void buildMenuBar();
    void appendInternetMenuItem(wxMenu* menu, int libraryId, const wxString& text, const wxString& picture);
    void buildFooterButtons();
    void composeTitleBanner();
    // The tile across size, the vector title's frame (frameHeight high) at left and the product's name
    // drawn into it; throws when the skin has no vector title.
    wxBitmap composeProductTitle(const wxBitmap& tile, const wxSize& size, int left, int frameHeight);
    void createPreview();
    void relayoutItems();
    void buildSidePanel();
    void addRecordingPage();
    void onClose(wxCloseEvent& event);
    void onExit(wxCommandEvent& event);
    void onSize(wxSizeEvent& event);
    void reportFailedPictures();
    void onNoGraphicsAdapter();
    void onAbout();
    // Sends the logs when the support can be reached; closes the program when the library asks to.
    void onSendProblemReport();
    void onLanguage();
    // After an edit: marked modified, redrawn, the subtitles cut when the time line became shorter and the
    // music following its end (followShowEnd).
    void finishEdit(const CTrackListBox::SMusicState& before);
    wxWindow* findNamed(const char* name) const;
    wxStatusBar* statusBar() const;

    CVideoEditorPanelEditor* m_canvas = nullptr;
    CSlideshowTrackListBox* m_trackList = nullptr;
    // Which subtitle item each element of a canvas operation belonged to, written at the operation's
    // first run for its undo and redo; dropped with the canvas's undo history.
    std::map<graphics::components::COperation*,
             std::vector<std::pair<vesk::P<graphics::CGraphicElement>, CDynamicRowListBox::ItemP>>>
        m_operationItems;
    double m_visibleSpan = 0;
    wxMenuItem* m_produceMenuItem = nullptr;
    bool m_modified = false;
    bool m_modifiedSinceAutosave = false;
    wxString m_autosaveFailure;  // shown while autosaves fail; empty once one works
    bool m_busy = false;
    // Where the preview last reported to be (-1: nowhere): the position goes there when it stops.
    double m_playbackTime = -1;
    wxFileName m_projectFile;
    wxFileName m_recoveredProjectFile;
    bool m_cancelled = false;
    wxString m_canvasHint;
    int32_t m_zoomIndex = 4;
    std::vector<double> m_zoomSteps;
    wxToolBar* m_toolBar = nullptr;
    CSlideshowDivadAvidavPreviewPanel* m_preview = nullptr;
    vesk::P<CMusicManager> m_musicManager;
    vesk::P<CDivadAvidavApp> m_app;
    vesk::P<CTextEffect> m_textEffect;
    wxTimer* m_autosaveTimer = nullptr;
    wxString m_startFile;
    bool m_filesDropped = false;
    // Files are being added, or an undo state is being read back; a save (or "Save as") asked for meanwhile
    // runs once that is done, so it never writes half a time line.
    bool m_addingFiles = false;
    // Where the window's frame stood last while shown, as the display has it: wx's own place of the window
    // can lose the window manager's frame once another window went, and would come back lower each start.
    std::optional<wxPoint> m_framePosition;
    bool m_saveAfterAdding = false;
    bool m_saveAsAfterAdding = false;
    bool m_statusTimerStarting = false;
    wxTimer* m_statusTimer = nullptr;
    common::components::wx::CTitleWindow* m_titleWindow = nullptr;
    wxWindow* m_playPauseButton = nullptr;
    wxWindow* m_recordButton = nullptr;
    CAudioRecorder* m_audioRecorder = nullptr;
    wxFileName m_recordingFile;
    bool m_recording = false;
    wxBitmap m_titleBitmap, m_titleTile;
    // A load or save is under way: a timer tick meanwhile must not write the half-built project.
    bool m_projectBusy = false;
    std::unique_ptr<CSidePanel> m_sidePanel;
    bool m_recordBlink = false;
    // Relays the recorder's ticks to the window.
    class CRecorderListener;
    std::shared_ptr<CRecorderListener> m_recorderListener;
    // Open only while editCredits runs it.
    CCreditsWizard* m_creditsWizard = nullptr;
    graphics::components::CEventForwarder m_eventForwarder;
    // The project text of every recorded state; the current one is at m_undoIndex.
    std::vector<wxString> m_undoStates;
    int m_undoIndex = -1;
    bool m_undoStepPending = false;
    std::optional<CTrackListBox::SMusicState> m_musicBeforeMouseEdit;
    bool m_undoRestoring = false;
    int m_queuedUndoSteps = 0;
    // Set by loadProject when the reader refused the text (the time line is then empty).
    bool m_loadFailed = false;
    // The parts of the file last opened that this version does not know (their names): a save over that
    // file would lose them, so it is refused.
    std::vector<wxString> m_unknownParts;
    wxFileName m_unknownPartsFile;
    // True, with the user told why, when saving to the file would lose parts of it this version does not know.
    bool refusesToLoseUnknownParts(const wxFileName& target);
};

// The selection rules and the track list's answers; bound once the track list exists.
void bindFrameCommands(CSlideshowDivadAvidavFrame& frame);
// The canvas's buttons, keys, zoom and cut search; bound once the canvas exists.
void bindCanvasCommands(CSlideshowDivadAvidavFrame& frame);
// The credits button, and the keys and the wheel the track list takes from the window.
void bindCreditsCommands(CSlideshowDivadAvidavFrame& frame);
// The produce commands: the menu's and the buttons' Produce, the finished dialog.
void bindProduceCommands(CSlideshowDivadAvidavFrame& frame);

// The internet library's close request ends the run as Quit does, on the GUI thread.
class CSlideshowDivadAvidavFrameTvlInetListenerBridge : public vesk::CObject,
                                                       public virtual tvl_manager2::CTvlInetManager::IListener {
public:
    explicit CSlideshowDivadAvidavFrameTvlInetListenerBridge(CSlideshowDivadAvidavFrame* frame) : m_frame(frame) {}
    void closeApplication() override;

private:
    CSlideshowDivadAvidavFrame* m_frame;
};

// The message naming pictures that are there but cannot be read, one path a line.
wxString unreadablePicturesText(const std::vector<wxString>& paths);

class CSlideshowEditorFrame;
// The dialog commands' buttons, menus and the track list's context menu.
void bindDialogCommands(CSlideshowEditorFrame& frame);

class CSlideshowEditorFrame : public CSlideshowDivadAvidavFrame {
public:
    explicit CSlideshowEditorFrame(wxWindow* parent);
    ~CSlideshowEditorFrame() override;

    void loadProject(const wxString& text, bool showProgress, const vesk::P<CTextEffect>& textEffect,
                     const wxFileName& file) override;
    wxString buildProjectXml(bool showProgress, const vesk::P<CTextEffect>& textEffect) override;
    wxString writeUndoState() override;
    wxString getProjectTypeName() override;
    wxString getProjectExtension() override { return ".flmprj"; }
    std::map<wxString, wxString> getProduceMenuTexts() override;
    void resetProject() override;
    void showCanvasAt(double seconds, bool reload) override;
    void getCapabilities(bool& video, bool& pictures, bool& audio) override {
        video = false, pictures = true, audio = true;
    }
    bool handleArrowKey(int keyCode) override;
    void showSaveViewAsThemeButton() override;
    vesk::P<ITracklistWriter> createPreviewWriter() override;
    CNewProjectWizard* createNewProjectWizard(const wxArrayString& patterns, const wxString& wildcard,
                                              const vesk::P<CNewProjectWizardResult>& result) override;
    double getPictureDuration() override;
    double getTransitionDuration() override;
    bool getSettingsFlag() override { return m_slideDuration->globalFadeInOut(); }
    void setEmptyTrackListHint() override;
    wxString getNoPicturesPrompt() override;
    void addFilesAt(double time) override;
    bool addPictureFileAt(const wxString& path, const wxArrayString& pictureExtensions,
                          const wxArrayString& videoExtensions, double pictureDuration, double start,
                          CMoviediscStatusFrame* progress) override;
    void reapplyDurations() override;
    void updateCaption() override;
    void newProject() override;
    void getAddThemeRefusal(wxString& title, wxString& message) override;
    void getAddMusicEffectRefusal(wxString& title, wxString& message) override;
    void getAddRecordingRefusal(wxString& title, wxString& message) override;
    bool editCredits() override;
    wxBitmap* getMoviePicture(double seconds) override;

    const vesk::P<CSlideDuration>& getSlideDuration() const { return m_slideDuration; }
    CSlideshowVideoEditorPanelEditor* getCanvas() const { return m_slideshowCanvas; }
    // The music dialog; with automatic length the durations follow the music. False when cancelled.
    bool onMusicButton();
    CTrackListBox::SMusicState musicStateBeforeEdit() override;
    void followMusicLength(const CTrackListBox::SMusicState& before) override;
    void followShowEnd(const CTrackListBox::SMusicState& before) override;
    // The duration dialog (for the transitions when asked): the time line laid out again on OK.
    bool adjustDurations(bool transitions);
    // The transition of the menu entry for the transition at the time cursor; false when either is missing.
    bool chooseTransitionAtCursor(int menuId);

    // Dialog commands on the picture or transition at the canvas time (SlideshowFrameDialogCommands.cpp).
    bool addBlankItemAt(double position) override;
    bool addBlankItemsAtSelection() override;
    bool editTitle() override;
    bool editKenBurnsAtCanvas();
    bool editPictureAtCanvas();
    bool chooseTransitionAtPosition();
    bool editCommonSettings();
    CTrackListBoxPictureItem* pictureAtCanvas();
    // The slideshow's default movement for a picture that has none, with its start and end computed.
    vesk::P<CKenBurnsParams> defaultKenBurnsFor(const CTrackListBoxPictureItem& picture) const;

    // Makes the new-project wizard in place of the slideshow wizard (tests, and until the wizard exists).
    using WizardFactory = std::function<CNewProjectWizard*(const vesk::P<CNewProjectWizardResult>&)>;
    static void setWizardFactory(WizardFactory factory);

private:
    vesk::P<CSlideDuration> m_slideDuration;
    CSlideshowVideoEditorPanelEditor* m_slideshowCanvas = nullptr;
};

}  // namespace med
