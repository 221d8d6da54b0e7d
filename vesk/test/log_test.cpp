// The log hub's routing and levels; the text file sink's lines and file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/LogManager.h"
#include "vesk/TextFileLog.h"
#include "vesk/URI.h"

using namespace vesk;

namespace {

// Records "name:level:component:text" for every entry it receives into a shared journal.
class CRecorder : public CObject, public virtual ILog {
public:
    CRecorder(std::vector<std::string>* journal, std::string name) : m_journal(journal), m_name(std::move(name)) {}
    void setLineFormat(const String&, const String& format) override { m_journal->push_back(m_name + ":format:" + format.toStdString()); }
    void setLevel(int32_t) override {}
    int32_t getLevel() override { return 0; }
    // The shorthands below all end here. The journal shows only whether a time was given: they
    // pass -1, which adds no suffix, and any other time adds ":t".
    void log(int32_t level, const String& component, const String& text, int64_t time) override {
        m_journal->push_back(m_name + ":" + std::to_string(level) + ":" + component.toStdString() + ":" +
                             text.toStdString() + (time == -1 ? "" : ":t"));
    }
    void debug(const String& c, const String& t) override { log(0, c, t, -1); }
    void info(const String& c, const String& t) override { log(1, c, t, -1); }
    void warning(const String& c, const String& t) override { log(2, c, t, -1); }
    void error(const String& c, const String& t) override { log(3, c, t, -1); }
    void error(const String& c, const CException& e) override { log(3, c, e.getText(), -1); }

private:
    // Not owned: it points at the fixture's vector, which all recorders of a test share, so
    // entries of different sinks stand in the order of delivery.
    std::vector<std::string>* m_journal;
    std::string m_name;
};

struct LogManagerFixture : ::testing::Test {
    P<CLogManager> manager = create<CLogManager>();
    std::vector<std::string> journal;
    P<ILog> sink(const char* name) { return adopt<ILog>(new CRecorder(&journal, name)); }
    std::vector<std::string> take() { return std::exchange(journal, {}); }
};

}  // namespace

// The recorder ignores setLevel and reports level 0, so the filtering seen here is the manager's
// own. A new manager drops level 0 and passes 1, 2 and 3.
TEST_F(LogManagerFixture, MinimumLevelFiltersBeforeAnySink) {
    P<ILog> all = sink("D");
    manager->addLog(String(u""), all.get());
    manager->debug(String(u"med"), String(u"hidden"));
    manager->info(String(u"med"), String(u"i"));
    manager->warning(String(u"med"), String(u"w"));
    manager->error(String(u"med"), String(u"e"));
    EXPECT_EQ(take(), (std::vector<std::string>{"D:1:med:i", "D:2:med:w", "D:3:med:e"}));
    manager->setLevel(0);
    manager->debug(String(u"med"), String(u"shown"));
    EXPECT_EQ(take(), (std::vector<std::string>{"D:0:med:shown"}));
}

// Traced for "med": adding A gives [A], adding B gives [A, B], and adding C gives [A, C, B], since
// a later sink goes in right behind the first. D stands under the empty name, which also gets
// entries for names without sinks of their own and is served last.
TEST_F(LogManagerFixture, FirstSinkStaysFirstOthersNewestFirstThenBroadcast) {
    P<ILog> a = sink("A"), b = sink("B"), c = sink("C"), d = sink("D");
    manager->addLog(String(u"med"), a.get());
    manager->addLog(String(u"med"), b.get());
    manager->addLog(String(u"med"), c.get());
    manager->addLog(String(u""), d.get());
    manager->info(String(u"med"), String(u"x"));
    EXPECT_EQ(take(), (std::vector<std::string>{"A:1:med:x", "C:1:med:x", "B:1:med:x", "D:1:med:x"}));
    manager->info(String(u"other"), String(u"y"));
    // Names are compared with their case: "Med" misses the sinks of "med" and reaches D alone.
    manager->info(String(u"Med"), String(u"z"));
    EXPECT_EQ(take(), (std::vector<std::string>{"D:1:other:y", "D:1:Med:z"}));
    manager->setLineFormat(String(u"med"), String(u"%LOG%"));
    EXPECT_EQ(take(), (std::vector<std::string>{"A:format:%LOG%", "C:format:%LOG%", "B:format:%LOG%", "D:format:%LOG%"}));
}

TEST_F(LogManagerFixture, RemovingSinksAndNames) {
    P<ILog> a = sink("A"), b = sink("B"), c = sink("C");
    manager->addLog(String(u"med"), a.get());
    manager->addLog(String(u"med"), b.get());
    manager->addLog(String(u"med"), c.get());
    // Takes the head out of [A, C, B]; C moves up and the order of the rest is kept.
    manager->removeLog(String(u"med"), a.get());
    manager->info(String(u"med"), String(u"1"));
    EXPECT_EQ(take(), (std::vector<std::string>{"C:1:med:1", "B:1:med:1"}));
    manager->removeLog(String(u"med"), c.get());
    manager->removeLog(String(u"med"), b.get());
    manager->removeLog(String(u"med"), b.get());  // not listed any more: nothing happens
    manager->removeLog(String(u"none"), a.get());
    manager->info(String(u"med"), String(u"2"));
    EXPECT_TRUE(take().empty());
    // The name was removed with its last sink; a new registration starts a new list.
    manager->addLog(String(u"med"), b.get());
    manager->addLog(String(u"med"), a.get());
    manager->info(String(u"med"), String(u"3"));
    EXPECT_EQ(take(), (std::vector<std::string>{"B:1:med:3", "A:1:med:3"}));
}

TEST_F(LogManagerFixture, SinkRegisteredTwiceHearsTwiceAndErrorsLogTheirText) {
    P<ILog> a = sink("A");
    manager->addLog(String(u"med"), a.get());
    manager->addLog(String(u""), a.get());
    manager->error(String(u"med"), CError(String(u"broken")));
    EXPECT_EQ(take(), (std::vector<std::string>{"A:3:med:broken", "A:3:med:broken"}));
    // The time 5 differs from -1, so the suffix in the journal shows that the manager passes a
    // caller's time on instead of replacing it by -1.
    manager->log(2, String(u"med"), String(u"at"), 5);
    EXPECT_EQ(take(), (std::vector<std::string>{"A:2:med:at:t", "A:2:med:at:t"}));
}

// ---- the text file sink

namespace {

// Gives each test a fresh directory of its own. The subfolder "logs" is only named here, not
// created: some tests leave that to the sink, others prepare it first to try an existing folder or
// a link.
struct TextLogFixture : ::testing::Test {
    TextLogFixture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vesk_log_XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        folder = root + "/logs";
        file = folder + "/med.log";
    }
    ~TextLogFixture() override { std::filesystem::remove_all(root); }
    P<IURI> uri() const { return uriFromPath(String::fromStdString(file)); }
    // Opens the file anew at each call, so it can be used while a log still has it open and shows
    // what has reached the file by then.
    std::string contents() const {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Milliseconds since 1900 of today's local time h:m:s.
    static int64_t at(int h, int m, int s) {
        std::time_t now = std::time(nullptr);
        std::tm local {};
        ::localtime_r(&now, &local);
        local.tm_hour = h;
        local.tm_min = m;
        local.tm_sec = s;
        // Lets mktime find out whether daylight saving applies at the new time; the flag copied
        // from now could be wrong for it and shift the hour.
        local.tm_isdst = -1;
        // mktime counts from 1970. The seconds between are 70 years with 17 leap days: 25567 *
        // 86400 = 2208988800. The extra 250 ms must not show in a line, as times are written in
        // whole seconds.
        return (int64_t(std::mktime(&local)) + 2208988800LL) * 1000 + 250;
    }
    std::string root, folder, file;
};

}  // namespace

TEST_F(TextLogFixture, LinesFollowTheDefaultFormatAndLevels) {
    P<CTextFileLog> log = create<CTextFileLog>(*uri(), String(), true);
    log->log(1, String(u"med"), String(u"started"), at(14, 5, 9));
    log->log(0, String(u"med"), String(u"hidden"), at(14, 5, 10));
    log->setLevel(0);
    log->log(0, String(u"med"), String(u"shown"), at(9, 0, 1));
    // A level without a name still passes the filter and is written as UNKNOWN; an empty component
    // leaves just the colon.
    log->log(7, String(), String(u"odd"), at(23, 59, 59));
    log->log(3, String(u"kmf"), String(u"\u00e9"), at(0, 0, 0));
    EXPECT_EQ(contents(),
              "14:05:09 [INFO] med: started\n"
              "09:00:01 [DEBUG] med: shown\n"
              "23:59:59 [UNKNOWN] : odd\n"
              "00:00:00 [ERROR] kmf: \xC3\xA9\n");
}

// Traced for the third row: "%COMPONENT%|%LOG%" becomes "a%LOG%b|%LOG%" and then "axb|x". The
// other order would give "a%LOG%b|x".
TEST_F(TextLogFixture, LineFormatsAndSubstitutionOrder) {
    P<CTextFileLog> log = create<CTextFileLog>(*uri(), String(), true);
    const std::vector<std::tuple<const char16_t*, const char16_t*, std::string>> cases = {
        {u"fixed text", u"med", "fixed text\n"},
        {u"%LOG%-%LOG%", u"med", "x-x\n"},
        {u"%COMPONENT%|%LOG%", u"a%LOG%b", "axb|x\n"},  // the component is substituted first
        {u"[%LOGLEVEL%]", u"med", "[WARNING]\n"},
    };
    std::string expected;
    for (const auto& [format, component, line] : cases) {
        log->setLineFormat(String(u"ignored"), String(format));
        log->log(2, String(component), String(u"x"), -1);
        expected += line;
    }
    EXPECT_EQ(contents(), expected);
}

TEST_F(TextLogFixture, OpeningEmptiesTheFileAndTheManagerRoutesToIt) {
    std::filesystem::create_directory(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    { std::ofstream(file) << "old run\n"; }
    P<CTextFileLog> log = create<CTextFileLog>(*uri(), String(), false);
    EXPECT_EQ(contents(), "");
    P<CLogManager> manager = create<CLogManager>();
    manager->addLog(String(u"med"), log.get());
    manager->info(String(u"med"), String(u"hello"));
    log = nullptr;
    manager = nullptr;
    std::string text = contents();
    // The clock decides the first eight characters, so they are only measured. This check has to
    // be fatal: substr(8) throws on a shorter text.
    ASSERT_EQ(text.size(), std::string("00:00:00 [INFO] med: hello\n").size());
    EXPECT_EQ(text.substr(8), " [INFO] med: hello\n");
}

// The program's log syncs only errors to the disk: every line must still be in the file at once, so that a
// crash that ends the process loses none.
TEST_F(TextLogFixture, EveryLineIsInTheFileBeforeTheLogCloses) {
    P<CTextFileLog> log = create<CTextFileLog>(*uri(), String(), false);
    std::string expected;
    for (int level : {kLogInfo, kLogWarning, kLogError, kLogInfo}) {
        log->setLineFormat(String(), String(u"%LOGLEVEL% %LOG%"));
        log->log(level, String(u"med"), String(u"line"), -1);
        expected += CTextFileLog::levelName(level).toStdString() + " line\n";
        EXPECT_EQ(contents(), expected);
    }
}

// With the mask 022 default modes would come out as 0755 and 0644, so 0700 and 0600 can only come
// from the sink. The folder does not exist yet and is created by it as well.
TEST_F(TextLogFixture, FileAndFolderArePrivate) {
    ::umask(022);
    P<CTextFileLog> log = create<CTextFileLog>(*uri(), String(), true);
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The mode given when a file is opened applies only to a file created by that call, so an existing
// one needs its mode changed. The chmod sets 0666 exactly, whatever the umask.
TEST_F(TextLogFixture, ExistingWideOpenFileIsMadePrivate) {
    std::filesystem::create_directory(folder);
    { std::ofstream(file) << "x"; }
    ::chmod(file.c_str(), 0666);
    P<CTextFileLog> log = create<CTextFileLog>(*uri(), String(), true);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(TextLogFixture, PlantedLinksAreRefused) {
    // A link in place of the log file.
    std::filesystem::create_directory(folder);
    std::string victim = root + "/victim";
    { std::ofstream(victim) << "precious"; }
    std::filesystem::create_symlink(victim, file);
    // Opening a log empties its file; followed through the link, that would wipe the victim.
    EXPECT_THROW(create<CTextFileLog>(*uri(), String(), true), CFileError);
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
    // A link in place of the folder.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(root + "/elsewhere");
    std::filesystem::create_directory_symlink(root + "/elsewhere", folder);
    EXPECT_THROW(create<CTextFileLog>(*uri(), String(), true), CFileError);
    // The refused constructor must leave nothing behind in the folder the link points to.
    EXPECT_FALSE(std::filesystem::exists(root + "/elsewhere/med.log"));
}
