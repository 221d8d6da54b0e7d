#include "med/app/Program.h"
#include "med/app/PrivateDisplay.h"
#include "med/services/StartupHooks.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include <gtk/gtk.h>

#include <wx/button.h>
#include <wx/cmdline.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stdpaths.h>
#include <wx/panel.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "common/dialog/wx/SplashFrame.h"
#include "crashhandler/CrashHandler.h"
#include "kmf2/video/DeviceInfo.h"
#include "mge/GraphBuilder.h"
#include "mge/Slave.h"
#include "vesk/gui/win32/WxFileNames.h"
#include "vesk/System.h"
#include "vesk/win32/FileObject.h"
#include "vesk/win32/HardwareInfo.h"
#include "vesk/win32/PrivateFolder.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/ErrorLogfileHandler.h"
#include "med/services/Helpers.h"
#include "med/services/MessageBox.h"
#include "med/services/SkinDownloadUpdateChecker.h"
#include "med/services/SkinManager.h"
#include "med/editor/SlideshowDivadAvidavFrame.h"
#include "med/timeline/SettingsReader.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/Mutex.h"
#include "vesk/media/Audio.h"
#include "vesk/gui/ImageManager.h"
#include "vesk/gui/SvgLoader.h"
#include "vesk/win32/Trace.h"
#include "vesk/win32/WxImageHandlers.h"
#include "wxutil/AppTraits.h"

namespace med {

namespace {

const char* const kProductName = "Tervalon Frameloom 2017";
const char* const kMutexName = "{F76F1479-56F8-4668-8C0C-4D5EFEDD37C1}";

void trace(const char* text) {
    std::u16string wide(text, text + std::strlen(text));
    vesk::win32::debugOutput(wide.c_str());
}

}  // namespace

// ---- wx application

bool CWxApp::OnInit() {
    wxAppConsole::OnInit();
    return true;
}

bool CWxApp::OnExceptionInMainLoop() { return handleExceptionInMainLoop(); }

bool handleExceptionInMainLoop() {
    EscapedError error = describeCurrentException();
    // Marked as at the end of a run; an error without a text leaves the log as it is while the run goes on.
    if (error.present || error.unknown) settleCrashLog(vesk::getGlobal<CDivadAvidavApp>()->getCrashLogFile(), error, true);
    return true;
}

// ---- single instance

bool checkSingleInstance() {
    static vesk::P<vesk::IMutex> mutex;
    static bool owned = false;
    if (!mutex) mutex = vesk::createGlobalMutex(vesk::String(kMutexName));
    // A dead owner's flock ends with its process, so an abandoned mutex is simply free again.
    if (!owned) owned = mutex->tryLock(0);
    return !owned;
}

wxString findFileToOpen(const std::vector<wxString>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i].Lower() != "-open") continue;
        return i + 1 < args.size() ? args[i + 1] : wxString();
    }
    // A file manager names the files alone (the desktop entry's %F): the first one opens as with -open.
    // Any option among them leaves the command line to the options.
    if (args.size() < 2) return wxString();
    for (size_t i = 1; i < args.size(); ++i)
        if (args[i].empty() || args[i].StartsWith("-")) return wxString();
    return args[1];
}

vesk::P<wxutil::ILogManager> createLogManager(const wxString& logFile, const wxString& version, const wxString& name) {
    return vesk::P<wxutil::ILogManager>(vesk::create<wxutil::CLogManager>(logFile, version, name));
}

// ---- errors that escape

EscapedError describeCurrentException() {
    namespace H = ErrorLogfileHandler;
    EscapedError out;
    auto take = [&out](const vesk::String& text) {
        out.text = toWx(text);
        out.present = !out.text.empty();
    };
    try {
        throw;
    } catch (const CMovieDiscError& e) {
        take(H::messageForMovieDiscError(&e));
        H::logMovieDiscError(e);
    } catch (moviedisc::IError& e) {
        take(H::messageForMovieDiscIError(&e));
        H::logMovieDiscIError(e);
    } catch (const IError& e) {
        take(H::messageForMedError(&e));
        H::logMedError(e);
    } catch (const mge::IError& e) {
        take(H::messageForMgeError(&e));
        H::logMgeError(e);
    } catch (const brm::filesystem::CEncodeError& e) {
        take(vesk::String(""));
        H::logBrmEncodeError(e);
    } catch (const brm::filesystem::CError& e) {
        take(vesk::String(""));
        H::logBrmError(e);
    } catch (const vesk::CException& e) {
        take(H::messageForVeskError(&e));
        H::logVeskError(e);
    } catch (const std::exception& e) {
        take(H::messageForStdException(&e));
        H::logStdException(e);
    } catch (...) {
        out.unknown = true;
        try {
            vesk::getGlobal<CDivadAvidavApp>()->logError("unknown exception");
        } catch (...) {
            // No application object, no log.
        }
    }
    return out;
}

void settleCrashLog(const wxFileName& crashLog, const EscapedError& error, bool showBox) {
    std::string path = crashLog.GetFullPath().utf8_string();
    if (error.present || error.unknown) {
        int fd = path.empty() ? -1 : ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            (void)!::write(fd, "\r\n", 2);
            ::close(fd);
        }
        if (error.present && showBox)
            showMessageBox(error.text,
                           localizeWx("med.TryRestartProgram", "Please restart the program and try again."),
                           wxOK | wxICON_ERROR, nullptr);
        return;
    }
    if (!path.empty()) ::unlink(path.c_str());
}

// ---- start-up and shut-down

namespace {

// Under a window manager wx realizes a new top-level window with a 1- or 2-pixel allocation and shows it only
// once the frame extents are known; that first show lays the whole tree out in 2x1 before the real size comes,
// and every notebook and scroll bar in it asks for a negative size. Given the size it is to have, the first
// layout has the room it will keep; the window's size and place are untouched.
void allocateBeforeFirstShow(wxTopLevelWindow* window) {
    GtkWidget* widget = window->GetHandle();
    if (!widget || !GTK_IS_WINDOW(widget) || gtk_widget_get_realized(widget)) return;
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
    if (width <= 2 || height <= 2) return;
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    allocation.width = width;
    allocation.height = height;
    gtk_widget_set_allocation(widget, &allocation);
}

// What the graphics adapters can do, into the log line by line.
void surveyGraphicsAdapters(CDivadAvidavApp& app) {
    vesk::P<kmf2::video::IDeviceInfo> devices = vesk::getGlobal<kmf2::video::IDeviceInfo>();
    if (!devices) return;
    devices->survey();
    if (!devices->isDeviceFound()) return;
    wxStringTokenizer lines(toWx(devices->getGraphicInfo()), "\n");
    while (lines.HasMoreTokens()) {
        const wxString line = lines.GetNextToken();
        if (!line.IsEmpty()) app.log(line);
    }
}

}  // namespace

bool openRunLog(CDivadAvidavApp& app, const wxFileName& logFile, wxString& reason) {
    const wxString path = logFile.GetFullPath();
    const wxString kept = path + ".previous";
    const bool hadLog = logFile.FileExists() && wxRenameFile(path, kept, true);
    try {
        app.setLogManager(createLogManager(path, "1.0.0.7 (1166)", "med.log"));
    } catch (const vesk::CException& e) {
        const int error = errno;
        app.setLogManager(nullptr);
        reason = toWx(e.getText());
        if (reason.empty()) reason = systemErrorText(error);
        // The previous run's log stays what the user has.
        ::unlink(path.utf8_string().c_str());
        if (hadLog) wxRenameFile(kept, path, true);
        return false;
    }
    if (hadLog) wxRenameFile(kept, backupFileName(logFile).GetFullPath(), true);
    return true;
}

// The main window's least size: 1050 pixels at 96 DPI, scaled to the first display's DPI, but never wider
// than that display; the height 720 likewise scaled (the layout below it grows with the DPI) and never
// higher than the display's work area, so the whole window can stay on screen.
wxSize minimumFrameSize() {
    int width = 1050, height = 720;
    vesk::P<vesk::IArray> displays = vesk::getGlobal<vesk::ISystem>()->getDisplayInformation();
    auto* display = displays && displays->getCount() > 0 ? vesk::dynamicCast<vesk::IDisplayInformation>(displays->get(0)) : nullptr;
    if (vesk::P<vesk::IDisplaySetting> setting = display ? display->getCurrentSetting() : nullptr) {
        if (const int dpi = setting->getLogPixels(); dpi > 0) {
            width = 1050 * dpi / 96;
            height = 720 * dpi / 96;
        }
        int32_t w = 0, h = 0;
        setting->getSize(w, h);
        if (w > 0 && w < width) width = w;
    }
    if (wxDisplay::GetCount() > 0) {
        const wxRect area = wxDisplay(0u).GetClientArea();
        if (area.height > 0 && area.height < height) height = area.height;
    }
    return wxSize(width, std::max(height, 1));
}

int StartWxApp(CDivadAvidavApp& app, const wxString& fileToOpen) {
    vesk::getGlobal<vesk::gui::IImageManager>()->addLoader(vesk::create<vesk::gui::format::svg::CSvgLoader>());
    try {
        trace("initializing logmanager\n");
        const wxFileName logFile = app.getTempFile("med.log");
        if (wxString reason; !openRunLog(app, logFile, reason)) {
            wxString text = localizeWx("med.StartWXApp.LogNotWritten",
                                       "The log file '%FILE%' could not be written (%MSG%). The program goes on without a log.");
            text.Replace("%FILE%", logFile.GetFullPath());
            text.Replace("%MSG%", reason);
            showMessageBox(text, localizeWx("med.StartWXApp.LogNotWritten.title", "Log file"), wxOK | wxICON_WARNING,
                           nullptr);
        }

        trace("pApp->onInit()\n");
        if (!app.onInit()) return 0;
        runStartupHooks(app);

        trace("loading settings from registry\n");
        app.loadSettings(CDivadAvidavApp::kSettingsKeyPath);
        app.selectRecordingDevice();

        if (!vesk::getGlobal<vesk::media::ISystem>()->getDefaultAudioOutDevice(true)) {
            showMessageBox(localizeWx("StartWXApp.NoaudioDevice.message",
                                      "No audio device was found. Shutting down program."),
                           localizeWx("StartWXApp.NoaudioDevice.title", "No audio device found"), wxOK | wxCENTRE,
                           nullptr);
            return -1;
        }

        trace("create frame\n");
        auto* frame = new CSlideshowEditorFrame(nullptr);
        wxWeakRef<CSlideshowEditorFrame> alive(frame);
        frame->SetMinSize(minimumFrameSize());

        trace("create splash\n");
        // Held on screen for at least two seconds while start-up goes on; gone once the window shows.
        std::unique_ptr<common::dialog::wx::CSplashFrame, void (*)(common::dialog::wx::CSplashFrame*)> splash(
            nullptr, [](common::dialog::wx::CSplashFrame* f) { f->Destroy(); });
        {
            vesk::P<CSkinManagerBitmap> picture = vesk::getGlobal<CSkinManager>()->loadBitmap("splash.png");
            splash.reset(new common::dialog::wx::CSplashFrame(picture->getBitmap(), nullptr));
            splash->run(false, 0);
        }
        if (!frame->hasPreview()) {
            app.log("Cancel startup - Frame is not ready!");
            frame->Destroy();
            return 0;
        }
        trace("loading encodingprofiles\n");
        app.loadEncodingProfiles();
        trace("starting the video manager\n");
        app.getVideoManager()->startCleanupThread();

        trace("initializing tvlinetmanager\n");
        app.initInternetManager(0);
        vesk::P<tvl_manager2::CTvlInetManager::IListener> bridge(
            vesk::create<CSlideshowDivadAvidavFrameTvlInetListenerBridge>(frame));
        app.getInternetManager()->setListener(bridge);
        frame->rebuildMenuBar();
        trace("show the mainframe\n");
        allocateBeforeFirstShow(frame);
        frame->Show();
        frame->restoreWindowGeometry();
        splash.reset();
        {
            // Until the project starts, only the main window takes input.
            wxWindowDisabler others(frame);
            surveyGraphicsAdapters(app);
            if (const wxString notice = app.brokenSettingsNotice(); !notice.empty())
                showMessageBox(notice, localizeWx("med.StartWXApp.SettingsBroken.title", "Settings"),
                               wxOK | wxICON_WARNING, frame);
            if (app.getCrashLogFile().FileExists()) {
                app.offerErrorReport();
                // A declined report stays offered on the new-project wizard's service page.
                app.setPendingProblemReport(app.getErrorReportDeclined());
            }
            setupThemeBrowser();
        }
        // Once the product parameters exist, so that the check has something to send.
        CSkinDownloadUpdateChecker updateCheck;
        startSkinDownloadUpdateCheck(updateCheck);

        if (frame->startProject(true, false, fileToOpen, false)) {
            wxTheApp->OnRun();
            // An abort of the wait that the close after the library's OK makes gives the window back.
            while (alive && alive->closeAfterMainLoop()) wxTheApp->OnRun();
        }
        // Quit leaves the loop without closing the window; its end stores the geometry.
        if (alive) alive->Destroy();
        wxTheApp->ProcessIdle();
        runShutdownHooks();
        app.getVideoManager()->stopCleanupThread();

        vesk::P<tvl_manager2::CTvlInetManager> internet = app.getInternetManager();
        internet->setListener(nullptr);

        if (const wxFileName later = app.getLaterAutosaveFile(); app.isAutosaveKept()) {
            // The kept autosave stays for the next start; the one made beside it ends as any other does, with
            // its recordings.
            for (const wxString& path : {later.GetFullPath(), recordingsFolderOf(later).GetPath()}) {
                vesk::String reason;
                if (wxFileName::Exists(path) && !vesk::win32::trashPath(fileNameBytes(path), reason))
                    app.logError("the autosave could not be moved to the trash: " + toWx(reason));
            }
        }
        if (wxFileName autosave = app.getAutosaveFile(); autosave.FileExists() && !app.isAutosaveKept()) {
            // Into the trash; removed for good only when the trash refuses it, else the next start offers it again.
            vesk::String reason;
            if (!vesk::win32::trashPath(fileNameBytes(autosave.GetPath()), reason)) {
                app.logError("the autosave folder could not be moved to the trash: " + toWx(reason));
                wxFileName::Rmdir(autosave.GetPath(), wxPATH_RMDIR_RECURSIVE);
            }
        }
        app.removeUniqueTempFolders();
        app.saveSettings(CDivadAvidavApp::kSettingsKeyPath);
        internet->shutdown(0);
        return 0;
    } catch (...) {
        trace("throw in StartWxApp\n");
        throw;
    }
}

void logWxAssertions() {
    wxSetAssertHandler([](const wxString& file, int line, const wxString& function, const wxString& condition,
                          const wxString& message) {
        wxString text = wxString::Format("wx assertion \"%s\" failed in %s (%s:%d)", condition, function, file, line);
        if (!message.empty()) text += ": " + message;
        try {
            vesk::getGlobal<CDivadAvidavApp>()->logError(text);
        } catch (...) {
            // Without the application object there is no log to write to.
        }
    });
}

namespace {

// Before the application exists (its folders may be what is refused), in the language the start would have
// spoken: the packs and the settings are only read.
void speakTheStartLanguage() {
    try {
        // The program's own path, which needs no application object: a refusal of the command line comes first.
        std::error_code error;
        const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error) return;
        wxFileName languages(wxString::FromUTF8(program.string()));
        languages.SetFullName(wxString());
        languages.AppendDir("lang");
        if (!languages.DirExists()) return;
        CDivadAvidavApp::loadTranslations(languages,
                                          CDivadAvidavApp::startLanguage(CDivadAvidavApp::kSettingsKeyPath));
    } catch (...) {
        // Packs that cannot be read leave the English texts.
    }
}

wxString folderFaultText(const vesk::win32::CPrivateFolderError& fault) {
    wxString text;
    switch (fault.getReason()) {
        case vesk::win32::CPrivateFolderError::kNotAFolder:
            text = localizeWx("med.cannotstart.notafolder", "\"%FOLDER%\" is not a folder.");
            break;
        case vesk::win32::CPrivateFolderError::kForeignOwner:
            text = localizeWx("med.cannotstart.foreign", "The folder \"%FOLDER%\" belongs to another user.");
            break;
        default:
            text = localizeWx("med.cannotstart.failed", "The folder \"%FOLDER%\" cannot be used: %REASON%");
            text.Replace("%REASON%", systemErrorText(fault.getErrorNumber()));
            break;
    }
    text.Replace("%FOLDER%", vesk::gui::win32::fileNameText(fault.getFolder().c_str()));
    return text;
}

}  // namespace

int runApplication(int argc, char** argv) {
    std::vector<wxString> args;
    // Arguments name files: bytes that are not UTF-8 are kept as a file name's are.
    for (int i = 0; i < argc; ++i) args.push_back(vesk::gui::win32::fileNameText(argv[i]));
    // The help needs no display and no running program: the profile keys come from the program folder.
    if (wantsCommandLineHelp(args)) {
        std::error_code error;
        const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
        const wxString formats = wxString::FromUTF8((program.parent_path() / "profile" / "mediaformats.xml").string());
        vesk::P<profile::IMediaFormats> known;
        try {
            if (!error && wxFileName::FileExists(formats)) known = profile::CMediaFormats::load(formats);
        } catch (...) {
            // A broken formats file leaves the keys out; the options still print.
        }
        std::fputs(commandLineHelp(known.get()).utf8_str().data(), stdout);
        return 0;
    }
    // Producing from the command line opens no editor, so it runs beside one. Its refusals speak the user's
    // language.
    const bool producing = std::any_of(args.begin(), args.end(), [](const wxString& a) { return a.Lower() == "-produce"; });
    if (producing) speakTheStartLanguage();
    const SProduceRequest produce = parseProduceRequest(args);
    if (produce.present && !produce.error.empty()) {
        std::fprintf(stderr, "frameloom: %s\n%s\n", produce.error.utf8_str().data(), produceUsage().utf8_str().data());
        return kProduceBadRequest;
    }
    const wxString fileToOpen = findFileToOpen(args);

    // Why the program cannot run at all (its runtime or temporary folder unusable), told once wx can show it.
    wxString refusal;
    std::optional<vesk::win32::CPrivateFolderError> folderFault;
    try {
        if (!produce.present && checkSingleInstance()) {
            if (fileToOpen.empty()) return 0;
            std::fprintf(stderr, "frameloom: an instance is already running; %s was not opened\n",
                         fileToOpen.utf8_string().c_str());
            return 1;
        }
        // Its log, crash log and every production live there; the application cannot be made without it.
        vesk::win32::makePrivateFolder(CDivadAvidavApp::privateTempPath());
    } catch (const vesk::CException& e) {
        refusal = toWx(e.getText());
        if (const auto* fault = dynamic_cast<const vesk::win32::CPrivateFolderError*>(&e)) folderFault.emplace(*fault);
        std::fprintf(stderr, "frameloom: %s\n", refusal.utf8_string().c_str());
        // A production from the command line has said so on its terminal: a box would hold its script.
        if (produce.present) return kProduceFailed;
    }

    // Producing a description opens no window at all: the toolkit then needs neither the accessibility bus
    // (which also starts a session bus that outlives the run where none is) nor its probe of the display's
    // GL, a tenth of a second of the start. What the user set stays.
    if (produce.present && produce.project.empty()) {
        ::setenv("NO_AT_BRIDGE", "1", 0);
        ::setenv("GDK_GL", "disable", 0);
    }
    // The encoder slave loads and connects while this program's own start runs; it needs no display.
    std::optional<mge::slv::CSlaveHeadStart> encoderSlave;
    if (produce.present && produce.error.empty())
        encoderSlave.emplace(mge::moviedisc_kmf2::encoderSlaveProgram(), CDivadAvidavApp::kEncoderCodecMask);
    // Without any display the production still runs (from a script, over ssh): on one of its own.
    CPrivateDisplay privateDisplay;
    if (produce.present && CPrivateDisplay::isNeeded()) {
        std::string why;
        if (!privateDisplay.start(CDivadAvidavApp::privateTempPath(), why)) {
            std::fprintf(stderr, "frameloom: there is no display, and none of the program's own could be started: %s\n",
                         why.c_str());
            return kProduceFailed;
        }
    }
    wxAppConsole::SetInstance(new CWxApp());
    wxTheApp->SetAppName(kProductName);
    wxTheApp->SetVendorName("Tervalon");
    vesk::win32::addMissingImageHandlers();
    int wxArgc = 1;
    if (!wxEntryStart(wxArgc, argv)) {
        std::fprintf(stderr, "frameloom: cannot open the display\n");
        return 1;
    }
    vesk::gui::win32::useCodePageFileNames();
    if (!refusal.empty()) {
        speakTheStartLanguage();
        // A restart alone does not help: the folder must be mended first.
        const wxString text =
            localizeWx("med.cannotstart.message", "The program cannot start: it cannot use one of its own folders.") +
            "\n\n" + (folderFault ? folderFaultText(*folderFault) : refusal) + "\n\n" +
            localizeWx("med.cannotstart.hint",
                       "Make sure that the folder belongs to you and that you may write in it, or remove it. Then "
                       "start the program again.");
        showMessageBox(text, localizeWx("med.cannotstart.caption", "The program cannot start"), wxOK | wxICON_ERROR,
                       nullptr);
        wxEntryCleanup();
        return 1;
    }
    wxTheApp->OnInit();
#ifdef NDEBUG
    logWxAssertions();
#endif

    wxutil::setExecutableVersion({kProductName, "1.0.0", "1.0.0.7"});
    trace("initializing global app object\n");
    int exitCode = 0;
    EscapedError error;
    wxFileName crashLog;
    try {
        vesk::P<CDivadAvidavApp> app = vesk::getGlobal<CDivadAvidavApp>();
        crashLog = app->getCrashLogFile();
        crashhandler::install(crashLog.GetFullPath().utf8_string(), kProductName, "1.0.0");
        trace("starting application\n");
        exitCode = produce.present ? runCommandLineProduction(*app, produce) : StartWxApp(*app, fileToOpen);
    } catch (...) {
        // Without the application object no language pack is loaded: the box speaks the start's language.
        if (crashLog.GetFullPath().empty()) speakTheStartLanguage();
        error = describeCurrentException();
    }
    // Without the application object (a program folder missing) there is no crash log, but the box shows.
    settleCrashLog(crashLog, error, true);
    wxEntryCleanup();
    return exitCode;
}


}  // namespace med
