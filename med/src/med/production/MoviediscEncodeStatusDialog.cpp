/*
 * Runs the making of a DVD or Blu-ray folder on a worker thread while the dialog shows its
 * progress. run prepares the temporary folder and the free-space figure, and startProduction
 * starts the worker and pumps GUI events until the worker signals its end. The creator's reports
 * reach a bridge on the worker, which posts them as events; ProcessEvent sorts these by id and
 * updates the bar, the preview and the stage animation on the GUI thread. The bridge also writes a
 * few dialog fields directly when the final phase starts, which the picture handling has to allow
 * for. An abort, an error and a finished folder each end differently in run.
 */
#include "med/production/MoviediscEncodeStatusDialog.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/filefn.h>
#include <wx/gauge.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include "brm/filesystem/bluray/DiscCreator.h"
#include "brm/filesystem/dvd/DiscCreator.h"
#include "graphics/Animation.h"
#include "graphics/components/AnimationControl.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/services/MessageBox.h"
#include "med/services/SkinManager.h"
#include "med/production/EncodeStatusDialog.h"
#include "med/production/KeepAwake.h"
#include "vesk/System.h"
#include "vesk/Thread.h"
#include "vesk/win32/MainThreadRunner.h"
#include "vesk/win32/Trace.h"
#include "wxutil/Utils.h"

namespace med {

namespace {

// A lookup that throws counts as a missing global, so code that can do without the skin or the
// application tests for null instead of catching.
template <class T>
vesk::P<T> globalOrNull() {
    try {
        return vesk::getGlobal<T>();
    } catch (...) {
        return nullptr;
    }
}

wxString text(const char* key, const char* english) { return localizeWx(key, english); }

// GetPath leaves out the file name part, so the wxFileName must have been made as a folder:
// "/out/disc/" gives "/out/disc/", while "/out/disc" would give "/out/". The closing slash is put
// back because GetPath drops it.
vesk::P<vesk::IURI> folderUri(const wxFileName& folder) {
    wxString path = folder.GetPath();
    if (!path.EndsWith("/")) path += "/";
    return vesk::getGlobal<vesk::ISystem>()->uriFromPath(fromWx(path));
}

vesk::P<vesk::IURI> fileUri(const wxFileName& file) {
    return vesk::getGlobal<vesk::ISystem>()->uriFromPath(fromWx(file.GetFullPath()));
}

// What the dialog shows in one stage of the production. The trace name goes to the debug output,
// repeat says whether the animation loops, and a null key stands for an empty message.
struct SStage {
    int code;
    const char* trace;
    const char* animation;
    bool repeat;
    const char* key;
    const char* english;
};

// Preparing and muxing share their message, so going from one to the other changes the animation
// but not the words.
const SStage kStages[] = {
    {CMoviediscEncodeStatusDialog::kPreparing, "at_preparing", "preparing.anm", true,
     "med.CMoviediscEncodeStatusDialog.preparing", "preparing"},
    {CMoviediscEncodeStatusDialog::kBurnSuccessful, "at_burnsuccessful", "burndone.anm", false,
     "med.CMoviediscEncodeStatusDialog.foldersuccess", "The disc folder is ready"},
    {CMoviediscEncodeStatusDialog::kBurnFailed, "at_burnfailed", "burnfailed.anm", false,
     "med.CMoviediscEncodeStatusDialog.folderfailed", "The disc folder could not be made"},
    {CMoviediscEncodeStatusDialog::kMuxing, "at_muxxing", "mux.anm", true, "med.CMoviediscEncodeStatusDialog.preparing",
     "preparing"},
};
const SStage kInactiveStage = {CMoviediscEncodeStatusDialog::kInactive, "inactive", "inactive.anm", true, nullptr,
                               nullptr};

// A code without a row falls back to the inactive stage, and switchStage then records kInactive
// rather than the code it was given.
const SStage& stageOf(int code) {
    for (const SStage& stage : kStages)
        if (stage.code == code) return stage;
    return kInactiveStage;
}

// Upper bounds for a preview block: 16384 rows of 65536 bytes, which is 16384 pixels of four
// bytes.
constexpr int32_t kMaxRows = 16384;
constexpr int32_t kMaxRowBytes = 16384 * 4;

}  // namespace

// Copies the pixels, since the event is handled later on the GUI thread, when the creator may have
// reused its buffer.
CMoviediscEncodeStatusDialog::CMoviediscImageEvent::CMoviediscImageEvent(const uint8_t* pixels, int32_t stride,
                                                                         int32_t rows)
    : wxCommandEvent(wxEVT_NULL, kDiscPictureEvent) {
    // The row length comes from the creator: a block it cannot describe is not read.
    const int64_t rowBytes = stride < 0 ? -int64_t(stride) : int64_t(stride);
    if (!pixels || rows <= 0 || rows > kMaxRows || rowBytes <= 0 || rowBytes > kMaxRowBytes) return;
    m_rowLength = int32_t(rowBytes);
    m_rows = rows;
    m_block.resize(size_t(rowBytes) * size_t(rows));
    // Row y is read at pixels + stride * y, so a negative stride walks backwards through memory.
    // With a stride of -1280 row 2 comes from pixels - 2560, and the copy still holds the rows in
    // order with a length of 1280.
    for (int32_t y = 0; y < rows; ++y)
        std::memcpy(m_block.data() + size_t(rowBytes) * size_t(y), pixels + ptrdiff_t(stride) * y, size_t(rowBytes));
}

// ---- the bridge (worker thread)

void CMoviediscEncodeStatusDialog::CDiscCreatorListenerBridge::showIfHidden() {
    // The worker posts a request instead of showing the window itself. ProcessEvent tests again
    // before showing, so several queued requests do no harm.
    if (!m_dialog->IsShown()) m_dialog->AddPendingEvent(wxCommandEvent(wxEVT_NULL, kDiscStatusEvent));
}

void CMoviediscEncodeStatusDialog::CDiscCreatorListenerBridge::onFinalPhaseStart() {
    // Set before the tick below: onPicture looks at this flag again after writing its own tick,
    // and that second look works only if the flag is raised first.
    m_dialog->m_finalPhase = true;
    // Backdated, so that the next report switches to the muxing stage.
    m_dialog->m_pictureTick = graphics::animation::getTickCount() - 14000;
    // onProgress looks at the age of the tick only while this is set, so it is raised even if no
    // picture ever came.
    m_dialog->m_pictureShown = true;
    m_dialog->m_showRemainingTime = false;
    m_dialog->m_finalReports = 0;
}

// Maps the final phase onto the last five percent of the bar, for example 0.5 to 0.975, and passes
// on every fifth report. Reports that come before onFinalPhaseStart do no more than bring up the
// dialog.
void CMoviediscEncodeStatusDialog::CDiscCreatorListenerBridge::onFinalPhaseProgress(const vesk::String&, int32_t,
                                                                                    int32_t, double fraction) {
    showIfHidden();
    if (!m_dialog->m_finalPhase) return;
    if (++m_dialog->m_finalReports < 5) return;
    // The remaining time is a fixed 1.0: being above zero, it lets onProgress clear the time label
    // while the remaining time is switched off.
    m_dialog->AddPendingEvent(CMovieDiscProgressEvent(0.95 + 0.05 * fraction, 1.0));
    m_dialog->m_finalReports = 0;
}

void CMoviediscEncodeStatusDialog::CDiscCreatorListenerBridge::onPreviewImage(const vesk::String& name, int32_t,
                                                                              int32_t, int32_t height,
                                                                              const uint8_t* pixels, int32_t stride) {
    // Previews are limited to pictures whose name begins with "movie".
    if (!name.toStdString().starts_with("movie")) return;
    m_dialog->AddPendingEvent(CMoviediscImageEvent(pixels, stride, height));
}

void CMoviediscEncodeStatusDialog::CDiscCreatorListenerBridge::onStatusChanged(const vesk::String&, int32_t, int32_t) {
    showIfHidden();
}

void CMoviediscEncodeStatusDialog::CDiscCreatorListenerBridge::onEncodeProgress(double fraction, double remaining) {
    // For a DVD the encoding fills the bar up to 95 percent, so 0.5 becomes 0.475 and the rest is
    // left to the final phase. A Blu-ray's encoding uses the whole bar.
    m_dialog->AddPendingEvent(CMovieDiscProgressEvent(m_dialog->m_bluray ? fraction : fraction * 0.95, remaining));
}

// ---- the job (worker thread)

CMoviediscEncodeStatusDialog::CEncodeThread::CEncodeThread(
    const vesk::P<brm::filesystem::IDiscCreator>& creator, const vesk::P<vesk::IURI>& destination,
    const vesk::P<vesk::IURI>& tempFolder, std::vector<vesk::P<vesk::IURI>>* folders,
    std::vector<vesk::P<vesk::IURI>>* files, brm::discmenuxml::CContent* content, uint64_t freeSpace,
    const vesk::P<brm::filesystem::IDiscCreatorListener>& listener, const vesk::P<vesk::ISignal>& signal)
    : m_creator(creator), m_destination(destination), m_tempFolder(tempFolder), m_folders(folders), m_files(files),
      m_content(content), m_freeSpace(freeSpace), m_listener(listener), m_signal(signal) {}

// The worker's body. An exception must not leave the thread, so whatever is thrown is turned into
// a plain error that startProduction returns to the GUI thread.
void CMoviediscEncodeStatusDialog::CEncodeThread::call() {
    try {
        vesk::P<CDivadAvidavApp> app = globalOrNull<CDivadAvidavApp>();
        // These locals own the URIs for the length of create, which receives bare pointers.
        // Without an application they stay null and are passed on as such.
        vesk::P<vesk::IURI> downloaded, themes, animations, filter;
        if (app) {
            downloaded = folderUri(app->getDownloadedThemesDir());
            themes = folderUri(app->getThemesDir());
            animations = folderUri(app->getAnimationsDir());
            filter = folderUri(app->getFilterDir());
        }
        m_creator->create(m_destination.get(), m_tempFolder.get(), m_folders, m_files, filter.get(), animations.get(),
                          themes.get(), downloaded.get(), m_content, m_freeSpace, m_listener.get());
    } catch (...) {
        m_error.emplace(describeDiscCreatorError());
    }
    // Reached after success and after a caught error alike, since startProduction waits for this
    // signal. It comes after the error is stored, so the waiting side finds the result complete.
    m_signal->set();
}

// ---- the dialog (GUI thread)

CMoviediscEncodeStatusDialog::CMoviediscEncodeStatusDialog(wxWindow* parent) : m_timer(this, kDiscMinuteTimer) {
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "med.MoviediscEncodeStatusDialog"))
        throw CError(CError::kMissingResource, "med.MoviediscEncodeStatusDialog");
    try {
        vesk::getGlobal<vesk::win32::CMainThreadRunner>();
    } catch (...) {
    }
    m_abortButton = XRCCTRL(*this, "AbortButton", wxButton);
    m_progressBar = XRCCTRL(*this, "ProgressBar", wxGauge);
    m_progressLabel = XRCCTRL(*this, "ProgressLabel", wxStaticText);
    m_messageLabel = XRCCTRL(*this, "MessageLabel", wxStaticText);
    m_timeLabel = XRCCTRL(*this, "TimeRemainingLabel", wxStaticText);
    wxWindow* panel = FindWindow("AnimationPanel1");
    // All controls are checked together here, because the later methods use them without a test of
    // their own.
    if (!m_abortButton || !m_progressBar || !m_progressLabel || !m_messageLabel || !m_timeLabel || !panel)
        throw CError(CError::kMissingResource, "med.MoviediscEncodeStatusDialog");
    if (wxSizer* sizer = m_abortButton->GetContainingSizer()) {
        // Taking the button out and adding it again moves it to the end of its sizer, aligned to
        // the right.
        sizer->Detach(m_abortButton);
        sizer->Add(m_abortButton, 0, wxALL | wxALIGN_RIGHT, 5);
    }
    m_animation = new graphics::components::CAnimationControl(panel);
    if (!panel->GetSizer()) panel->SetSizer(new wxBoxSizer(wxVERTICAL));
    panel->GetSizer()->Add(m_animation, 1, wxEXPAND);
    if (auto look = globalOrNull<CSkinManager>()) look->skinWindow(this);
    m_abortButton->Bind(wxEVT_BUTTON, &CMoviediscEncodeStatusDialog::onAbortButton, this);
    Bind(wxEVT_TIMER, &CMoviediscEncodeStatusDialog::onMinuteTimer, this, kDiscMinuteTimer);
    Bind(wxEVT_CLOSE_WINDOW, &CMoviediscEncodeStatusDialog::onClose, this);
    SetSize(scaleSizeForDpi(wxSize(550, 217)));
    if (parent) centerOnWindow(parent, this);
    Layout();
    switchStage(kInactive);
    wxutil::setWindowIconFromModule(this);
}

CMoviediscEncodeStatusDialog::~CMoviediscEncodeStatusDialog() { m_timer.Stop(); }

// Events from the worker share the type wxEVT_NULL and are told apart by id alone. The casts rely
// on this, so an id must be posted only with the event class it is cast to here. Other events take
// wxDialog's normal way.
bool CMoviediscEncodeStatusDialog::ProcessEvent(wxEvent& event) {
    if (event.GetEventType() == wxEVT_NULL) {
        switch (event.GetId()) {
            case kDiscPictureEvent:
                onPicture(static_cast<CMoviediscImageEvent&>(event));
                return true;
            case kDiscStatusEvent:
                if (!IsShown()) Show();
                return true;
            case kDiscProgressEvent: {
                auto& progress = static_cast<CMovieDiscProgressEvent&>(event);
                onProgress(progress.getProgress(), progress.getRemaining());
                return true;
            }
            default:
                break;
        }
    }
    return wxDialog::ProcessEvent(event);
}

// run starts this timer once for 60 seconds, so no remaining time is shown during the first
// minute, when there is little to estimate it from.
void CMoviediscEncodeStatusDialog::onMinuteTimer(wxTimerEvent&) { m_showRemainingTime = true; }

// A close that may be refused is refused, so the user leaves through the button, which asks first.
// A forced close goes on to the default handling.
void CMoviediscEncodeStatusDialog::onClose(wxCloseEvent& event) {
    if (event.CanVeto()) {
        event.Veto();
        return;
    }
    event.Skip();
}

// One button with two roles: it asks for an abort while the production runs and closes the dialog
// after showCloseState. EndModal is valid only inside a modal loop, hence the test.
void CMoviediscEncodeStatusDialog::onAbortButton(wxCommandEvent&) {
    if (m_closeMode) {
        if (IsModal()) EndModal(wxID_OK);
        return;
    }
    const wxString caption = text("med.CMoviediscEncodeStatusDialog.abort.caption", "Abort process");
    const wxString message =
        text("med.CMoviediscEncodeStatusDialog.abort.message", "Do you really want to abort the process?");
    const int answer =
        m_question ? m_question(caption, message) : showMessageBox(message, caption, wxYES_NO | wxICON_QUESTION, this);
    if (answer != wxID_YES) return;
    // Nothing is stopped at this point: the flag is set, and run looks at it once startProduction
    // has returned. Disabling the button keeps the question from being asked twice; showCloseState
    // enables it again.
    m_aborted = true;
    m_abortButton->Disable();
}

// Shows a stage's animation and message. A stage whose animation is already playing is not
// restarted, so repeated calls do not make it jump back to its first frame.
void CMoviediscEncodeStatusDialog::switchStage(int code) {
    const SStage& stage = stageOf(code);
    const bool same = m_stageAnimation == stage.animation;
    if (!same) {
        const std::u16string line = u"-> START animation: " + std::u16string(stage.trace, stage.trace + std::strlen(stage.trace)) + u"\n";
        vesk::win32::debugOutput(line.c_str());
        // Stays null without a skin or when loading fails. The stage is still recorded as shown
        // below, so the loading is not tried again on the next call for the same stage.
        vesk::P<graphics::animation::CAnimation> animation;
        if (auto look = globalOrNull<CSkinManager>()) {
            try {
                animation = look->getAnimation(stage.animation, 100);
            } catch (const std::exception&) {
            }
        }
        m_animation->stop();
        m_animation->setAnimation(animation);
        m_animation->setRepeat(stage.repeat);
        m_animation->play();
        m_stageAnimation = stage.animation;
    }
    // The success message is written even if its animation is already the current one; for other
    // stages an unchanged animation leaves the label alone.
    if (!same || code == kBurnSuccessful) {
        m_messageLabel->SetLabel(stage.key ? text(stage.key, stage.english) : wxString());
        m_messageLabel->GetParent()->Layout();
    }
    m_stage = stage.code;
}

// Updates the bar, the percentage and the remaining time from one report. Labels are set and laid
// out anew only when their text changes, which avoids needless relayouts with frequent reports.
void CMoviediscEncodeStatusDialog::onProgress(double progress, double remaining) {
    const int range = m_progressBar->GetRange();
    int value = int(range * progress);
    // Anything below one step, negative values included, shows as an empty bar; the upper end is
    // capped at the range.
    if (value < 1) value = 0;
    m_progressBar->SetValue(std::min(value, range));
    // The cast cuts off the fraction, so 0.475 shows as 47%.
    const wxString percent = wxString::Format("%d%%", int(progress * 100));
    if (m_progressLabel->GetLabel() != percent) {
        m_progressLabel->SetLabel(percent);
        m_progressLabel->GetParent()->Layout();
    }
    if (m_showRemainingTime && remaining >= 0) {
        // The remaining time is in seconds and rounded down to minutes: 59 gives less than a
        // minute, 60 to 119 one minute, and 150 two minutes. A negative value leaves the label as
        // it is.
        const int minutes = int(remaining) / 60;
        wxString shown;
        if (minutes == 0)
            shown = text("med.CMoviediscEncodeStatusDialog.remainingtime.lessthanminute", "less than a minute");
        else if (minutes == 1)
            shown = text("med.CMoviediscEncodeStatusDialog.remainingtime.oneminute", "one minute remaining");
        else {
            shown = text("med.CMoviediscEncodeStatusDialog.remainingtime", "%MINUTES% minutes remaining");
            shown.Replace("%MINUTES%", wxString::Format("%d", minutes));
        }
        if (m_timeLabel->GetLabel() != shown) {
            m_timeLabel->SetLabel(shown);
            m_timeLabel->GetParent()->Layout();
        }
    } else if (remaining > 0) {
        m_timeLabel->SetLabel(wxString());
    }
    // No new picture for 13 seconds is taken as the end of the encoding, and the muxing animation
    // replaces the last preview. The tick backdated by 14000 passes this test at once. Clearing
    // the flag makes the switch happen once until another picture arrives.
    if (m_pictureShown && graphics::animation::getTickCount() - m_pictureTick > 12999) {
        m_pictureShown = false;
        switchStage(kMuxing);
    }
}

void CMoviediscEncodeStatusDialog::onPicture(const CMoviediscImageEvent& event) {
    // Queued before the final phase began but handled after: the muxing stage is not held back.
    if (m_finalPhase) return;
    const uint32_t now = graphics::animation::getTickCount();
    m_pictureTick = now;
    m_pictureShown = true;
    // The final phase may have begun on the worker between the look above and these writes: its
    // backdating must win, or the muxing stage waits thirteen seconds behind a bar past 95 percent.
    if (m_finalPhase) m_pictureTick = now - 14000;
    // The width follows from the row length at four bytes a pixel, so a row of 1280 bytes gives
    // 320 pixels.
    const int width = event.getRowLength() / 4, height = event.getRows();
    if (width <= 0 || height <= 0) return;
    wxImage frame;
    if (auto look = globalOrNull<CSkinManager>()) {
        try {
            if (auto entry = look->getBitmap("monitor.png")) frame = entry->getBitmap().ConvertToImage();
        } catch (const std::exception&) {
        }
    }
    // Without the skin's monitor picture a black image of 512 by 416 takes its place, with the
    // same 350 by 250 screen area at 81, 106.
    if (!frame.IsOk()) frame = wxImage(81 + 350 + 81, 106 + 250 + 60, true);
    wxImage picture(width, height, false);
    const uint8_t* row = event.getBlock().data();
    unsigned char* rgb = picture.GetData();
    for (int y = 0; y < height; ++y, row += event.getRowLength())
        for (int x = 0; x < width; ++x, rgb += 3) {
            // The source holds blue, green, red and a fourth byte that is skipped; wxImage wants
            // red, green, blue.
            rgb[0] = row[x * 4 + 2];
            rgb[1] = row[x * 4 + 1];
            rgb[2] = row[x * 4 + 0];
        }
    // The picture is stretched to the screen area whatever its own proportions. At 349 by 249 both
    // centring offsets below come to (350 - 349 - 1) / 2 = 0, so it is pasted at 81, 106.
    picture.Rescale(349, 249, wxIMAGE_QUALITY_BILINEAR);
    // The frame is made opaque as a whole, so its transparency cannot affect the pasted picture.
    if (frame.HasAlpha()) frame.ClearAlpha();
    frame.Paste(picture, 81 + (350 - picture.GetWidth() - 1) / 2, 106 + (250 - picture.GetHeight() - 1) / 2);
    m_shownPicture = frame;
    // The animation control takes animations, so the still picture is wrapped as one with a single
    // frame.
    auto animation = vesk::create<graphics::animation::CAnimation>(1000);
    animation->addFrame(new wxBitmap(frame), true);
    m_animation->stop();
    m_animation->setAnimation(animation);
    m_animation->setRepeat(true);
    m_animation->play();
    // No stage animation is playing now. With the name cleared, the next switchStage starts its
    // animation even if it is the one that played before this picture.
    m_stageAnimation.clear();
}

// Makes the disc and returns the worker's error, or nothing when create returned normally. It must
// run on the GUI thread, because it handles that thread's events while it waits. An abort is not
// reported here; run checks the flag.
std::optional<vesk::CError> CMoviediscEncodeStatusDialog::startProduction(const wxFileName& destination,
                                                                          const wxFileName& tempFolder,
                                                                          brm::discmenuxml::CContent* content,
                                                                          uint64_t freeSpace, bool bluray) {
    // Left over from an earlier run, these would end the new one as aborted or suppress its
    // previews, so they are reset before the worker starts.
    m_aborted = false;
    m_finalPhase = false;
    m_bluray = bluray;
    auto bridge = vesk::create<CDiscCreatorListenerBridge>(this);
    vesk::P<brm::filesystem::IDiscCreator> creator;
    // A maker that was set replaces the built-in creators for both disc kinds.
    if (m_creatorMaker) {
        creator = m_creatorMaker(bluray);
    } else if (bluray) {
        auto app = vesk::getGlobal<CDivadAvidavApp>();
        creator = brm::filesystem::bluray::createDiscCreator(true, fileUri(app->getBdjArchive()).get(),
                                                             fileUri(app->getBdjCertificate()).get());
    } else {
        creator = brm::filesystem::dvd::createDiscCreator();
    }
    // The job gets the addresses of these two lists, so they have to live until create has
    // returned. The wait for the signal below ensures that.
    std::vector<vesk::P<vesk::IURI>> folders, files;
    vesk::P<vesk::ISignal> signal = vesk::createSignal();
    auto job = vesk::create<CEncodeThread>(creator, folderUri(destination), folderUri(tempFolder), &folders, &files,
                                           content, freeSpace, bridge, signal);
    vesk::P<vesk::IThread> thread = vesk::createThread(vesk::P<vesk::ICallback>(job));
    // Short waits alternate with event handling, so that the dialog repaints, queued reports are
    // shown and the abort button answers while the worker is busy.
    while (!signal->isSet()) {
        signal->wait(100);
        dispatchPendingGuiEvents();
    }
    thread->join(0);
    // Reports posted before the end still count.
    dispatchPendingGuiEvents();
    return job->getError();
}

bool CMoviediscEncodeStatusDialog::burnToDrive(int, double, brm::discmenuxml::CContent*, const wxString&, bool) {
    return false;
}

// Turns the progress dialog into one that waits for the user: the button becomes Close, the bar is
// filled whatever the outcome, and the call returns when the dialog is dismissed.
void CMoviediscEncodeStatusDialog::showCloseState() {
    m_closeMode = true;
    m_showRemainingTime = false;
    m_timer.Stop();
    m_timeLabel->SetLabel(wxString());
    m_abortButton->Enable();
    m_abortButton->SetLabel(text("med.CMoviediscEncodeStatusDialog.closebutton", "&Close"));
    m_progressLabel->SetLabel(wxString());
    m_progressBar->SetValue(m_progressBar->GetRange());
    Layout();
    // Queued before ShowModal, which blocks, so the hook runs inside the modal loop.
    if (m_closeHook) CallAfter([this] { m_closeHook(); });
    ShowModal();
}

// Makes the disc folder and returns true only if the production ended without abort or error and
// the folder exists. Except after an error, it returns when the user has closed the dialog.
bool CMoviediscEncodeStatusDialog::run(const wxFileName& destination, brm::discmenuxml::CContent* content,
                                       bool bluray) {
    CKeepAwake awake;
    auto app = vesk::getGlobal<CDivadAvidavApp>();
    const wxFileName temp = app->getUniqueTempPath();
    m_lastTemp = temp;
    // The work folder goes on every way out: a Blu-ray run leaves gigabytes there.
    struct SRemove {
        wxString path;
        ~SRemove() {
            // The error code overload keeps a failed removal from throwing out of the destructor.
            std::error_code ignored;
            std::filesystem::remove_all(std::filesystem::path(fileNameBytes(path)), ignored);
        }
    } removeTemp{temp.GetPath()};

    uint64_t freeSpace = 0;
    bool known = false;
    // A function that was set takes the place of the system's query. Either way a failed reading
    // is noted in known, and the creator then gets kUnknownFreeSpace instead of a figure.
    if (m_freeSpace) {
        known = m_freeSpace(destination.GetPath(), freeSpace);
    } else {
        wxDiskspaceSize_t total, free;
        // Unreadable is an answer here, not an error for the user.
        wxLogNull quiet;
        if (wxGetDiskSpace(destination.GetPath(), &total, &free)) {
            known = true;
            freeSpace = uint64_t(free.GetValue());
        }
    }
    if (!known) freeSpace = kUnknownFreeSpace;

    m_showRemainingTime = false;
    m_timer.StartOnce(60000);
    switchStage(kPreparing);
    bool result = false;
    try {
        std::optional<vesk::CError> error = startProduction(destination, temp, content, freeSpace, bluray);
        // Tested before the error, because a creator stopped by the user may well end with one,
        // and that should read as an abort rather than a failure.
        if (m_aborted) {
            switchStage(kBurnFailed);
            // Written after switchStage, which has just put the stage's own message there.
            m_messageLabel->SetLabel(text("med.CMoviediscEncodeStatusDialog.processaborted", "process aborted"));
        } else if (error) {
            // Thrown so that an error from the worker and one thrown by startProduction itself are
            // handled by the same catch below.
            throw vesk::CError(*error);
        } else {
            // A creator that ends without an error must also have left the folder behind;
            // otherwise the run counts as failed.
            result = wxFileName::DirExists(destination.GetPath());
            switchStage(result ? kBurnSuccessful : kBurnFailed);
        }
    } catch (const vesk::CException& error) {
        const wxString message = messageForDiscProductionError(error, destination.GetPath());
        // No words for the user means the error is not handled here, and it goes on to the caller
        // unchanged.
        if (message.empty()) throw;
        awake.release();
        m_timer.Stop();
        switchStage(kBurnFailed);
        m_shownError = message;
        if (m_errorPresenter)
            m_errorPresenter(message);
        else
            showMessageBox(message, text("med.error.error", "Error"), wxOK | wxICON_ERROR, this);
        // The message has already told the user, so the close state is skipped and the caller gets
        // the result directly.
        return false;
    }
    awake.release();
    showCloseState();
    return result;
}

}  // namespace med
