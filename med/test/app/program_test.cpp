// The program's entry pieces in-process: the "-open" argument, the error families' log lines and
// messages, the crash log after a run, the missing audio device, an error escaping an event handler,
// and the crash report of a faulting program.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <gtk/gtk.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/timer.h>

#include "../../../vesk/test/gtk_box_answerer.h"
#include "brm/filesystem/DiscCreator.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/ErrorLogfileHandler.h"
#include "med/services/Helpers.h"
#include "med/app/Program.h"
#include "med/production/EncodeStatusDialog.h"
#include "med_test_support.h"
#include "vesk/Exception.h"
#include "vesk/media/Audio.h"

// Drives the program's start, error and shutdown paths inside the test process and checks what
// reaches the log, the message boxes and the crash log. Test doubles surround the code: a
// recording log, an answerer for message boxes, an audio system without devices and a write
// function that can fail like a full disk. ProgramTest gives the global application a fresh log
// for each of its tests, so the entries belong to that test alone. The last test starts a separate
// probe program instead, because that process has to die by a signal.
extern char** environ;

namespace fs = std::filesystem;
namespace H = med::ErrorLogfileHandler;

namespace {

// Filled in through main; the program folder, the settings file and the crash reports of the tests
// lie below it.
fs::path g_root;

// While set, writes to a file named med.log fail as on a full disk.
std::atomic<bool> g_diskFull{false};

}  // namespace

// Being defined in the executable, this is found before libc's write when the dynamic linker binds
// the name, so shared libraries that call write land here too. While g_diskFull is unset it only
// passes the call on.
extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
    using Write = ssize_t (*)(int, const void*, size_t);
    // RTLD_NEXT skips this definition and finds the next one; calling write by name here would
    // recurse without end. The static keeps the lookup to one time.
    static const Write real = reinterpret_cast<Write>(::dlsym(RTLD_NEXT, "write"));
    if (g_diskFull) {
        char target[4096];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        // The link in /proc names the file behind the descriptor. readlink adds no terminating
        // zero, so the length comes from n, and a failure (-1) gives an empty path that matches
        // nothing.
        const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
        const std::string path(target, n > 0 ? size_t(n) : 0);
        // The slash is part of the eight compared characters, so med.1.log and med.log.previous
        // are still written normally. So is the test's own output.
        if (path.size() >= 8 && path.compare(path.size() - 8, 8, "/med.log") == 0) {
            errno = ENOSPC;
            return -1;
        }
    }
    return real(fd, buffer, count);
}

namespace {

// A file that cannot be opened reads as an empty string, so a comparison with expected text also
// fails when the file is missing.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

using CBoxAnswerer = vesk::test::CGtkBoxAnswerer;

using med::test::CRecordingLog;

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture keeps its own reference, so a test can read the entries while the
        // application logs into the same object.
        m_log = vesk::create<CRecordingLog>();
        vesk::getGlobal<med::CDivadAvidavApp>()->setLogManager(m_log);
    }
    // The application outlives the test, so the log is detached here; otherwise later code would
    // go on writing into this test's log.
    void TearDown() override { vesk::getGlobal<med::CDivadAvidavApp>()->setLogManager(nullptr); }
    vesk::P<CRecordingLog> m_log;
};

TEST(OpenArgument, FirstOpenInAnyCaseTakesTheNextArgumentAndFilesAloneOpenTheFirst) {
    struct Case {
        std::vector<wxString> args;
        wxString file;
    };
    // "-open" wins wherever it stands and takes the next argument even if that is "-open" again;
    // with nothing after it the result is empty. Without "-open", the first file counts only if no
    // other switch is present: "a.flmprj -produce x.mp4" opens nothing.
    const Case cases[] = {
        {{"frameloom", "-open", "a.flmprj"}, "a.flmprj"},
        {{"frameloom", "-OPEN", "a.flmprj"}, "a.flmprj"},
        {{"frameloom", "-open"}, ""},
        {{"frameloom", "-open", "a.flmprj", "-open", "b.flmprj"}, "a.flmprj"},
        {{"frameloom", "x", "-open", "-open"}, "-open"},
        {{"frameloom", "a.flmprj"}, "a.flmprj"},
        {{"frameloom", "a.flmprj", "b.flmprj"}, "a.flmprj"},
        {{"frameloom", "a.flmprj", "-produce", "x.mp4"}, ""},
        {{"frameloom", "-x", "a.flmprj"}, ""},
        {{"frameloom", ""}, ""},
        {{"-open", "frameloom"}, "frameloom"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        wxString joined;
        for (const auto& a : c.args) joined += a + " ";
        // Names the failing row by its arguments, since the check itself shows only the two file
        // names.
        SCOPED_TRACE(joined.utf8_string());
        EXPECT_EQ(med::findFileToOpen(c.args), c.file);
    }
}

// Lives on the test's stack, so release and addRef do nothing: the reference count must not delete
// it. The text and XML pointers are kept, not copied, and have to outlive the object; the tests
// pass literals. The fixed additional code 7 is what the logger test looks for among its entries.
class CDiscError : public moviedisc::IError {
public:
    CDiscError(int32_t code, const char* text, const char* xml) : m_code(code), m_text(text), m_xml(xml) {}
    virtual ~CDiscError() = default;
    void release() override {}
    void addRef() override {}
    int32_t getCode() override { return m_code; }
    const char* getString() override { return m_text; }
    const char* getWhat() override { return "what"; }
    int32_t getAdditionalCode() override { return 7; }
    const char* getXML() override { return m_xml; }

private:
    int32_t m_code;
    const char* m_text;
    const char* m_xml;
};

// An exception may return null from what(); the logger has to cope without reading through it.
class CNullWhat : public std::exception {
public:
    const char* what() const noexcept override { return nullptr; }
};

TEST_F(ProgramTest, MessagesOfTheErrorFamilies) {
    // Code 0 carries a file URL. The message shows it as a plain path: the scheme is gone and %20
    // has become a space.
    med::CError missing(0, "file:///home/user/a%20b.jpg");
    EXPECT_EQ(H::messageForMedError(&missing).toStdString(),
              "Could not access the file \"/home/user/a b.jpg\". Maybe it has been deleted or is used by another "
              "program.");
    // Code 5 has no text for the user. EscapedErrorsDecideTheCrashLog relies on this to get an
    // error that deletes the crash log.
    med::CError animation(5, "x");
    EXPECT_TRUE(H::messageForMedError(&animation).toStdString().empty());
    med::CError folder(19, "x");
    EXPECT_NE(H::messageForMedError(&folder).toStdString().find("Could not create a new directory"), std::string::npos);
    CDiscError tooMany(28, "", "");
    EXPECT_EQ(H::messageForMovieDiscIError(&tooMany).toStdString(),
              "Too many videos have been added. The playlist is restricted to 30 videos.");
    // Code 16 puts the error's own string on a second line, while code 28 above is a fixed
    // sentence and ignores it.
    CDiscError invalid(16, "C:bad", "");
    EXPECT_EQ(H::messageForMovieDiscIError(&invalid).toStdString(), "Invalid path detected:\nC:bad");
    EXPECT_TRUE(H::messageForMedError(nullptr).toStdString().empty());
    EXPECT_TRUE(H::messageForMovieDiscError(nullptr).toStdString().empty());

    const std::string d3d = "x Errormessage:D3DERR_NOTAVAILABLE y";
    EXPECT_NE(H::messageFromText(vesk::String::fromStdString(d3d)).toStdString().find("graphics adapter"),
              std::string::npos);
    // The same marker in lower case is not recognised: the search respects case.
    EXPECT_TRUE(H::messageFromText(vesk::String("errormessage:d3derr_notavailable")).toStdString().empty());
    // The XML sits inside other text, with words before and after it, and has to be cut out before
    // the code and the file URL can be read.
    const std::string xml = "XML: <error><moviedisc:errorcode code=\"35\"/>FileNotFoundError=\"file:///tmp/gone.png\""
                            "</error> tail";
    EXPECT_EQ(H::messageFromText(vesk::String::fromStdString(xml)).toStdString(),
              "Could not access the file \"/tmp/gone.png\". Maybe it has been deleted or is used by another program.");
    // Cut off before the closing tag, the same text gives no message, even though the code and the
    // file name are still in it.
    std::string open = xml.substr(0, xml.find("</error>"));
    EXPECT_TRUE(H::messageFromText(vesk::String::fromStdString(open)).toStdString().empty());
    // The text of a standard exception goes through the same kind of search, so the graphics
    // marker is found there too.
    std::runtime_error d3dError(d3d);
    EXPECT_FALSE(H::messageForStdException(&d3dError).toStdString().empty());
}

TEST_F(ProgramTest, AFailedWxAssertionIsLoggedAndTheRunGoesOn) {
    // wxWidgets hands out the current assert handler only when another is set, so it is swapped
    // for null and put back at once. The saved handler is then restored before the checks, so that
    // a failing ASSERT cannot leave the logging handler in place for later tests.
    wxAssertHandler_t before = wxSetAssertHandler(nullptr);
    wxSetAssertHandler(before);
    med::logWxAssertions();
    wxFAIL_MSG("the bitmap is not valid");
    wxSetAssertHandler(before);
    ASSERT_EQ(m_log->entries.size(), 1u);
    const std::string entry = m_log->entries[0].utf8_string();
    // rfind with position 0 can match only at the very start, so this is a test for a prefix.
    EXPECT_EQ(entry.rfind("error med wx assertion \"", 0), 0u) << entry;
    EXPECT_NE(entry.find("program_test.cpp:"), std::string::npos) << entry;
    EXPECT_NE(entry.find(": the bitmap is not valid"), std::string::npos) << entry;
}

TEST_F(ProgramTest, LoggersWriteTheErrorLineThenTheFields) {
    H::logStdException(CNullWhat());
    // With a null what() there is just the heading and no field line after it.
    ASSERT_EQ(m_log->entries.size(), 1u);
    EXPECT_EQ(m_log->entries[0], "error med std::exception");
    m_log->entries.clear();
    med::CMovieDiscError plain(2, "text");
    H::logMovieDiscError(plain);
    EXPECT_EQ(m_log->entries.size(), 9u);
    m_log->entries.clear();
    CDiscError inner(28, "s", "<x/>");
    med::CMovieDiscError withInner(2, "text", &inner);
    H::logMovieDiscError(withInner);
    // The nine entries of the outer error come first, as for the plain one above, then eleven for
    // the included error. Its heading is therefore entry 9, and entry 17 is the 7 from
    // getAdditionalCode.
    ASSERT_EQ(m_log->entries.size(), 20u);
    EXPECT_EQ(m_log->entries[9], "error med CMovieDiscError included moviedisc::IError");
    EXPECT_EQ(m_log->entries[17], "info med 7");
    m_log->entries.clear();
    H::logVeskError(vesk::CError(vesk::String("broken"), vesk::String("kind")));
    // The heading is entry 0 and the error's text the last of five; the disc builder test below
    // relies on the same place for the text.
    ASSERT_EQ(m_log->entries.size(), 5u);
    EXPECT_EQ(m_log->entries[0], "error med vesk::CError");
    EXPECT_EQ(m_log->entries[4], "info med broken");
}

// The disc builders' errors as the handlers meet them: thrown by value from below the editor.
TEST_F(ProgramTest, DiscBuilderErrorsReachTheHandlersWithTheirTexts) {
    struct SCase {
        // Throws anew on each call, because every case is raised twice, once for each handler. An
        // empty "more" means that no further last line is expected.
        std::function<void()> raise;
        std::string heading, text, more;
    };
    const SCase cases[] = {
        {[] { throw brm::filesystem::CError(vesk::String("The disc is full"), vesk::String("DiscFull")); },
         "error med brm::filesystem::CError", "The disc is full", ""},
        {[] { throw brm::filesystem::CEncodeError(vesk::String("clip7")); }, "error med brm::filesystem::CEncodeError",
         "encoding of infile \"clip7\" failed", "clip7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heading);
        m_log->entries.clear();
        wxString shown;
        try {
            c.raise();
        } catch (...) {
            // Takes no argument and works on the exception being handled, so it has to be called
            // inside the catch block.
            shown = med::describeCurrentEncodeError();
        }
        EXPECT_NE(shown.utf8_string().find(c.text), std::string::npos) << shown;
        // A fatal check, because entry 4 is read next and a shorter list would be read past its
        // end.
        ASSERT_GE(m_log->entries.size(), 5u);
        EXPECT_EQ(m_log->entries[0], c.heading);
        EXPECT_EQ(m_log->entries[4], "info med " + c.text);
        if (!c.more.empty()) { EXPECT_EQ(m_log->entries.back(), "info med " + c.more); }
        // The last-chance handler logs the same and is not taken for an unknown error.
        m_log->entries.clear();
        // Declared outside the try so that the result is still there after the catch block ends.
        med::EscapedError escaped;
        try {
            c.raise();
        } catch (...) {
            escaped = med::describeCurrentException();
        }
        EXPECT_FALSE(escaped.unknown);
        ASSERT_GE(m_log->entries.size(), 5u);
        EXPECT_EQ(m_log->entries[0], c.heading);
        EXPECT_EQ(m_log->entries[4], "info med " + c.text);
    }
}

TEST_F(ProgramTest, EscapedErrorsDecideTheCrashLog) {
    fs::path crash = g_root / "med_crashlog.log";
    wxFileName crashLog(crash.string());
    // Throws its argument by value with its own type, so escape(42) raises an int that belongs to
    // no error family. The description is taken while that exception is still being handled.
    auto escape = [](auto thrown) {
        try {
            throw thrown;
        } catch (...) {
            return med::describeCurrentException();
        }
    };
    // A normal end and an error without a user text delete the log.
    std::ofstream(crash) << "report";
    // A default EscapedError stands for a run that ended without an escaping error.
    med::settleCrashLog(crashLog, med::EscapedError(), false);
    EXPECT_FALSE(fs::exists(crash));
    std::ofstream(crash) << "report";
    med::settleCrashLog(crashLog, escape(med::CError(5, "no text")), false);
    EXPECT_FALSE(fs::exists(crash));
    // A user text or an error of no family marks it: it is there at the next start.
    med::EscapedError known = escape(med::CError(19, "folder"));
    EXPECT_TRUE(known.present);
    med::settleCrashLog(crashLog, known, false);
    // The file was deleted just before, so the mark, one line end, is its whole content.
    EXPECT_EQ(readFile(crash), "\r\n");
    med::EscapedError unknown = escape(42);
    EXPECT_TRUE(unknown.unknown);
    EXPECT_EQ(m_log->entries.back(), "error med unknown exception");
    med::settleCrashLog(crashLog, unknown, false);
    // A second mark is appended and does not replace the first: two line ends now.
    EXPECT_EQ(readFile(crash), "\r\n\r\n");
    // The log is created readable and writable for its owner alone.
    EXPECT_EQ(fs::status(crash).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // Later tests judge by whether a crash log exists, so none may be left behind.
    fs::remove(crash);
}

// Reports no devices at all: each list and each default device is null. This is what sends
// StartWxApp into its early end.
class CNoAudioSystem : public vesk::CObject, public virtual vesk::media::ISystem {
public:
    void reinitialize() override {}
    vesk::P<vesk::IArray> getAudioInDevices() override { return nullptr; }
    vesk::P<vesk::IArray> getAudioOutDevices() override { return nullptr; }
    vesk::P<vesk::media::IAudioInDevice> getDefaultAudioInDevice() override { return nullptr; }
    vesk::P<vesk::media::IAudioOutDevice> getDefaultAudioOutDevice(bool) override { return nullptr; }
};

// An application over a program folder of empty data folders and an empty layout.
vesk::P<med::CDivadAvidavApp> bareApp() {
    fs::path program = g_root / "program";
    for (const char* folder : {"skins/default", "animations", "profile", "filter", "lang", "themes", "skins/graphics",
                               "skins/wxpreview"})
        fs::create_directories(program / folder);
    // A well-formed resource file without any objects, so that the layout can be loaded although
    // it describes no window.
    std::ofstream(program / "skins/default/med.xrc")
        << "<?xml version=\"1.0\"?><resource xmlns=\"http://www.wxwidgets.org/wxxrc\" version=\"2.5.3.0\"/>";
    // DirName reads the whole path as a folder; the plain wxFileName constructor would take
    // "program" for a file name.
    return vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(program.string()));
}

TEST_F(ProgramTest, WithoutAnAudioDeviceTheRunEndsWithMinusOneAndWritesNoSettings) {
    med::test::ScopedGlobal<vesk::media::ISystem> noAudio(vesk::create<CNoAudioSystem>());
    auto app = bareApp();
    fs::path hive = g_root / "home/.config/Tervalon/HKEY_CURRENT_USER.xml";
    // Removed first, so that its absence afterwards shows that this run wrote no settings.
    fs::remove(hive);
    // Has to exist before StartWxApp, which shows its box during the call and returns only when
    // that is done.
    CBoxAnswerer boxes;
    EXPECT_EQ(med::StartWxApp(*app, ""), -1);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "No audio device was found. Shutting down program.");
    EXPECT_FALSE(fs::exists(hive));
    // The run's log was opened, in the temporary folder.
    EXPECT_TRUE(app->getTempFile("med.log").FileExists());
    // TearDown detaches the log of the global application only; the log that this run opened is
    // detached here.
    app->setLogManager(nullptr);
}

TEST_F(ProgramTest, AFullDiskKeepsThePreviousLogAndTheRunGoesOnWithoutOne) {
    med::test::ScopedGlobal<vesk::media::ISystem> noAudio(vesk::create<CNoAudioSystem>());
    auto app = bareApp();
    const fs::path log = app->getTempFile("med.log").GetFullPath().utf8_string();
    fs::create_directories(log.parent_path());
    // Leftovers of an earlier test would spoil the checks at the end that no log was moved to
    // another name.
    fs::remove(log.string() + ".previous");
    fs::remove(app->getTempFile("med.1.log").GetFullPath().utf8_string());
    std::ofstream(log) << "the last run\n";
    CBoxAnswerer boxes;
    // Set for this one call only: while it is true, every write to a med.log in this process
    // fails.
    g_diskFull = true;
    const int result = med::StartWxApp(*app, "");
    g_diskFull = false;
    // The run went on to the audio check.
    EXPECT_EQ(result, -1);
    // The order shows the course of the run: first the log failure, naming the path, then the
    // missing audio device that ends it.
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_NE(boxes.texts[0].find("could not be written"), std::string::npos) << boxes.texts[0];
    EXPECT_NE(boxes.texts[0].find(log.string()), std::string::npos) << boxes.texts[0];
    EXPECT_EQ(boxes.texts[1], "No audio device was found. Shutting down program.");
    // The old log must be neither emptied nor renamed before it is known that the new one can be
    // written.
    EXPECT_EQ(readFile(log), "the last run\n");
    EXPECT_FALSE(fs::exists(log.string() + ".previous"));
    EXPECT_FALSE(app->getTempFile("med.1.log").FileExists());
}

TEST_F(ProgramTest, AnErrorEscapingAnEventHandlerIsShownAndTheRunGoesOn) {
    wxFileName crashLog = vesk::getGlobal<med::CDivadAvidavApp>()->getCrashLogFile();
    // With no file at the start, the one found below was created by the handler.
    fs::remove(crashLog.GetFullPath().utf8_string());
    CBoxAnswerer boxes;
    bool goesOn = false;
    try {
        throw med::CError(19, "folder");
    } catch (...) {
        // Must run inside the catch block, since it looks at the exception being handled.
        // Returning true keeps the event loop running.
        goesOn = med::handleExceptionInMainLoop();
    }
    EXPECT_TRUE(goesOn);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find("Could not create a new directory"), std::string::npos);
    // Code 19 has a user text, so the crash log is marked and will be there at the next start.
    EXPECT_TRUE(crashLog.FileExists());
    EXPECT_EQ(m_log->entries.front(), "error med med::IError");
    fs::remove(crashLog.GetFullPath().utf8_string());
}

TEST_F(ProgramTest, DecliningTheErrorReportKeepsTheCrashLogAndSendsNothing) {
    auto& app = vesk::getGlobal<med::CDivadAvidavApp>();
    wxFileName crashLog = app->getCrashLogFile();
    std::ofstream(crashLog.GetFullPath().utf8_string()) << "report";
    // Starts from false, so that the true seen below comes from the answer No.
    app->setErrorReportDeclined(false);
    {
        // The block limits the answerer to this one question.
        CBoxAnswerer no(GTK_RESPONSE_NO);
        app->offerErrorReport();
        ASSERT_EQ(no.texts.size(), 1u);
        EXPECT_EQ(no.texts[0], "An error occurred. Do you want to send an error report to Tervalon?");
    }
    EXPECT_TRUE(app->getErrorReportDeclined());
    EXPECT_TRUE(crashLog.FileExists());
    EXPECT_EQ(m_log->entries.front(), "info med Hardware Support enabled = true");
    // The normal end of this run removes it.
    med::settleCrashLog(crashLog, med::EscapedError(), false);
    EXPECT_FALSE(crashLog.FileExists());
}

// The library callbacks below are lambdas without captures, so what they see is recorded in
// globals.
std::vector<std::string> g_attached;
int g_sends = 0;

TEST_F(ProgramTest, AcceptingTheErrorReportSendsTheLogsInOrder) {
    auto& app = vesk::getGlobal<med::CDivadAvidavApp>();
    tvl_manager2::SLibrary lib;
    lib.setProductFile = [](const char16_t*) -> int32_t { return 0; };
    lib.reportAdd = [](const char16_t* path) {
        std::string text;
        // Narrows each UTF-16 unit to one char, which is enough for the ASCII paths used here.
        for (; *path; ++path) text += char(*path);
        // Keeps only the file name, because the folder differs from run to run.
        g_attached.push_back(fs::path(text).filename().string());
    };
    // The comma expression counts the call and then returns 0.
    lib.reportSend = [](uint32_t) -> int32_t { return ++g_sends, 0; };
    app->setInternetManager(vesk::create<tvl_manager2::CTvlInetManager>(
        0, vesk::String("p"), vesk::String("1166"), vesk::String("1.0.0"), false, vesk::String(""), vesk::String("k"),
        vesk::String("en"), vesk::String("/x"), vesk::String("/y"), false, lib));
    for (const char* name : {"med.log", "med.1.log", "med_crashlog.log"})
        std::ofstream(app->getTempFile(name).GetFullPath().utf8_string()) << name;
    // This log is missing on purpose: a file that does not exist must not show up among the
    // attachments.
    fs::remove(app->getTempFile("moviedisc.log").GetFullPath().utf8_string());
    {
        CBoxAnswerer yes(GTK_RESPONSE_YES);
        app->offerErrorReport();
    }
    // The offer after a crash attaches the crash log last; the report from the menu, checked
    // below, puts it first.
    EXPECT_EQ(g_attached, (std::vector<std::string>{"med.log", "med.1.log", "med_crashlog.log"}));
    EXPECT_EQ(g_sends, 1);
    // The report from the menu starts from an empty list and leads with the crash log.
    g_attached.clear();
    app->sendProblemReport();
    EXPECT_EQ(g_attached, (std::vector<std::string>{"med_crashlog.log", "med.log", "med.1.log"}));
    // Takes the manager with the test callbacks out of the global application again, so later
    // tests cannot report through it.
    app->setInternetManager(nullptr);
}

struct Fault {
    const char* how;
    int signal;
    // The module that holds the faulting instruction. For abort that is libc, because the signal
    // is raised there and not in the probe.
    const char* module;
    std::vector<std::string> lines;
    // Faults in the probe's own code, built with frame pointers: the first frame is where RBP points.
    bool framed = true;
};

TEST(CrashReport, AFaultingProgramWritesTheReportAndDiesByItsSignal) {
    // Each row names a way to fail, the signal that must end the probe and texts the report must
    // contain. A null read is reported as "read/write" at 0x00000000, while a write to address 16
    // is known to be a write and shows 0x00000010. The abort row is not framed, since RBP need not
    // point to a frame inside libc.
    const Fault faults[] = {
        {"null-read", SIGSEGV, "med_crash_probe", {"Attempted to read/write at 0x00000000\n"}},
        {"write-16", SIGSEGV, "med_crash_probe", {"Attempted to write at 0x00000010\n"}},
        {"divide", SIGFPE, "med_crash_probe", {"The thread tried to divide an integer value by an integer divisor of zero.",
                            "\n\nAdditional Information:\n0x"}},
        {"abort", SIGABRT, "libc.so.6",
         {"The program ended itself through abort (SIGABRT): it found a state it cannot go on from.\n\n"
          "The exception is noncontinuable.\n\nContext:\n\n"},
         false},
        {"floats", SIGSEGV, "med_crash_probe",
         {"Floating Point State:\nControl:      0x", "Registers:\n  0: 3.141593e+00\n  1: 1.000000e+00\n  2: "}},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.how);
        fs::path report = g_root / (std::string("crash-") + f.how + ".log");
        // A report from before; its text must be gone afterwards, which is checked below.
        std::ofstream(report) << "an older report that is replaced";
        std::string reportText = report.string();
        // The probe gets the report path first and the kind of fault second. argv wants writable
        // char pointers, hence the named string reportText and the casts.
        char* argv[] = {const_cast<char*>(MED_CRASH_PROBE), reportText.data(), const_cast<char*>(f.how), nullptr};
        // The same text goes to the standard error stream.
        const fs::path errors = g_root / (std::string("crash-") + f.how + ".stderr");
        posix_spawn_file_actions_t streams;
        posix_spawn_file_actions_init(&streams);
        // Redirects the standard error stream in the child only; the test's own stream stays as it
        // is.
        posix_spawn_file_actions_addopen(&streams, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, MED_CRASH_PROBE, &streams, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&streams);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // After writing its report the probe must still die by the signal. A handler that ended
        // with a normal exit would hide the crash from the parent process.
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), f.signal);
        std::string text = readFile(report);
        EXPECT_EQ(text.rfind("Tervalon Frameloom 2017 1.0.0\n\n\nFatal Exception at 0x", 0), 0u) << text;
        EXPECT_NE(text.find(std::string("(") + f.module + ", base address: 0x"), std::string::npos) << text;
        EXPECT_NE(text.find("Module Addresses:\n"), std::string::npos);
        EXPECT_NE(text.find("Stack Dump:\n"), std::string::npos);
        EXPECT_EQ(text.find("older report"), std::string::npos);
        for (const std::string& line : f.lines) EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
        // Every section, in its order, each place filled with what the signal context holds.
        size_t at = 0;
        // Each search starts where the last section was found, so a section out of order counts as
        // missing. When one is missing the position stays, and the later sections are still
        // checked. The position is the start of a section and not its end, so neighbours may share
        // a line break.
        for (const char* section :
             {"\n\nContext:\n\nDebug Registers:\nDr0: 0x00000000\nDr1: 0x00000000\nDr2: 0x00000000\nDr3: 0x00000000\n"
              "Dr6: 0x00000000\nDr7: 0x00000000\n\nFloating Point State:\n",
              "\nSegment registers:\nGS: 0x", "\nFS: 0x", "\nES: 0x", "\nDS: 0x", "\n\nInteger registers:\nRAX: 0x",
              "\n\nControl registers:\nRBP:    0x", "\nSegCS:  0x", "\nSegSS:  0x", "\nEFlags: 0x",
              "\n\nExtended registers:\n", "\n\nModule Addresses:\n", "\nStack Dump:\n"}) {
            const size_t found = text.find(section, at);
            EXPECT_NE(found, std::string::npos) << section << "\n" << text;
            if (found != std::string::npos) at = found;
        }
        if (f.signal != SIGABRT) { EXPECT_NE(text.find("The exception is noncontinuable.\n\n"), std::string::npos); }
        EXPECT_EQ(text.find("The exception is continuable."), std::string::npos);
        // 512 bytes: 32 lines of four groups of four bytes.
        const size_t extended = text.find("Extended registers:\n");
        if (extended != std::string::npos) {
            // 20 is the length of the heading with its line end, so reading starts at the first
            // row.
            std::istringstream lines(text.substr(extended + 20));
            std::string line;
            for (int i = 0; i < 32 && std::getline(lines, line); ++i)
                EXPECT_TRUE(std::regex_match(line, std::regex("([0-9a-f]{8} ){3}[0-9a-f]{8}"))) << i << ": " << line;
            // After the 32 rows an empty line closes the block.
            std::getline(lines, line);
            EXPECT_EQ(line, "");
        }
        // The stack dump: each frame's address, then its bytes in rows from the frame pointer up, at
        // most 32 frames; the first frame is the faulting instruction's.
        std::smatch rip, rbp;
        // The match results point into text, so text must stay unchanged while rip and rbp are in
        // use.
        ASSERT_TRUE(std::regex_search(text, rip, std::regex("\nRIP:    0x([0-9a-f]+)\n"))) << text;
        ASSERT_TRUE(std::regex_search(text, rbp, std::regex("\nRBP:    0x([0-9a-f]+)\n"))) << text;
        const size_t dump = text.find("\nStack Dump:\n");
        ASSERT_NE(dump, std::string::npos);
        // 13 is the length of the searched heading with both line breaks.
        std::istringstream rows(text.substr(dump + 13));
        std::string row;
        // A frame pointer that points nowhere gives an empty dump.
        if (std::getline(rows, row))
            EXPECT_EQ(row, "Current Address: " + rip[1].str());
        else
            EXPECT_FALSE(f.framed) << text;
        if (f.framed) {
            ASSERT_TRUE(std::getline(rows, row));
            // The first row of bytes begins at the very address RBP held.
            EXPECT_EQ(row.rfind(rbp[1].str() + ": ", 0), 0u) << row << "\n" << text;
        }
        // The first frame's heading has been read already, so counting begins at one.
        int frames = 1;
        while (std::getline(rows, row)) {
            if (row.rfind("Current Address: ", 0) == 0) {
                ++frames;
                EXPECT_TRUE(std::regex_match(row, std::regex("Current Address: [0-9a-f]{8,16}"))) << row;
            } else if (!row.empty()) {
                // A row holds up to 16 bytes; the last row of a frame may be shorter.
                EXPECT_TRUE(std::regex_match(row, std::regex("[0-9a-f]{8,16}: ([0-9a-f]{2} ){1,16}"))) << row;
            }
        }
        EXPECT_LE(frames, 32);
        // A second frame shows that the walk got from the faulting function to its caller.
        if (f.framed) { EXPECT_GE(frames, 2) << "the walk ended in the probe's own frames\n" << text; }
        EXPECT_EQ(readFile(errors), text);
        struct stat info {};
        ASSERT_EQ(::stat(report.c_str(), &info), 0);
        // The mask removes the file type bits. The older report came from a plain ofstream with
        // whatever mode the umask left, so the probe has to see to 0600 for an existing file as
        // well.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
}

}  // namespace

int main(int argc, char** argv) { return med::test::runInPrivateHome(argc, argv, "med_program_test", g_root); }
