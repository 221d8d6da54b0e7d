// Clipboard data against another program: xclip reads what we offer and offers what we read.
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <wx/clipbrd.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "vesk/Array.h"
#include "vesk/Exception.h"
#include "vesk/win32/DataObject.h"
#include "private_display.h"
#include "test_support.h"
#include "wx_test_support.h"

extern char** environ;

using namespace vesk;
using namespace vesk::win32;

namespace {

// The clipboard is the display's: another test on a shared display could take it between a copy and a read.
class PrivateDisplayEnvironment : public ::testing::Environment {
public:
    void SetUp() override { test::usePrivateDisplay(m_display); }

private:
    test::CPrivateDisplay m_display;
};

// Registered first: its SetUp runs before wx opens the display.
::testing::Environment* const kDisplay = ::testing::AddGlobalTestEnvironment(new PrivateDisplayEnvironment);
::testing::Environment* const kWx = ::testing::AddGlobalTestEnvironment(new test::WxEnvironment("dataobject_test"));

// Foundation data as a drag source or copy makes it.
class CData : public CObject, public virtual IMultiFormatData {
public:
    explicit CData(const char* contentType) : m_contentType(contentType) {}
    void put(const char* format, const P<IBase>& object) { m_entries.emplace_back(String(format), object); }
    String getContentType() override { return m_contentType; }
    bool hasFormat(const String& format) override { return getData(format) != nullptr; }
    P<IConstEnum> getFormats() override {
        P<CConstArray> names = create<CConstArray>();
        for (const auto& e : m_entries) names->add(e.first.get());
        return names->getConstEnum();
    }
    P<IBase> getData(const String& format) override {
        for (const auto& e : m_entries)
            if (e.first == format) return e.second;
        return nullptr;
    }

private:
    String m_contentType;
    std::vector<std::pair<String, P<IBase>>> m_entries;
};

P<IBase> text(const std::string& s) { return String::fromStdString(s).ptr(); }

P<CData> uriData(const std::string& uri) {
    P<CData> data = create<CData>("uri");
    data->put("string", text(uri));
    return data;
}

void pump() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

// Runs xclip with its standard input, serving the clipboard from this process meanwhile; its output.
std::string xclip(const std::vector<std::string>& args, const std::string& input = std::string()) {
    int out[2], in[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(in, O_CLOEXEC) != 0) return "<pipe failed>";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv{const_cast<char*>("xclip")};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    int spawned = posix_spawnp(&pid, "xclip", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    if (spawned != 0) return "<no xclip>";
    if (!input.empty()) (void)!::write(in[1], input.data(), input.size());
    ::close(in[1]);
    std::string result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        pump();
        struct pollfd fd{out[0], POLLIN, 0};
        if (::poll(&fd, 1, 10) > 0) {
            char buffer[4096];
            ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n <= 0) break;
            result.append(buffer, size_t(n));
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            break;
        }
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return result;
}

// xclip owning the clipboard with one target, until the returned owner is destroyed.
class CXclipOwner {
public:
    CXclipOwner(const std::string& target, const std::string& bytes) {
        int in[2];
        if (::pipe2(in, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const char* argv[] = {"xclip", "-quiet", "-selection", "clipboard", "-t", target.c_str(), "-i", nullptr};
        if (posix_spawnp(&m_pid, "xclip", &actions, nullptr, const_cast<char**>(argv), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        (void)!::write(in[1], bytes.data(), bytes.size());
        ::close(in[1]);
        // Ready once the clipboard hands out these bytes (GTK caches the last owner's targets).
        for (int i = 0; i < 500 && m_pid > 0; ++i) {
            pump();
            std::string seen;
            if (CClipboardOffer().getData(target, 1 << 20, seen) && seen == bytes) return;
            ::usleep(10000);
        }
    }
    ~CXclipOwner() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool running() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
};

std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < s.size()) {
        size_t end = s.find('\n', start);
        if (end == std::string::npos) end = s.size();
        out.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::vector<std::string> formatsOf(IMultiFormatData& data) {
    std::vector<std::string> names;
    P<IConstEnum> e = data.getFormats();
    while (e->hasMore()) names.push_back(String(castTo<IString>(const_cast<IBase*>(e->nextConst().get()))).toStdString());
    return names;
}

class Clipboard : public ::testing::Test {
protected:
    void SetUp() override {
        // ctest runs tests side by side on one display: the clipboard is taken one test at a time. The
        // lock is the test program itself, which every such test shares and which leaves no file behind.
        m_lock = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
        if (m_lock >= 0) ::flock(m_lock, LOCK_EX);
        std::string probe = xclip({"-version"});
        if (probe == "<no xclip>") GTEST_SKIP() << "xclip is not installed";
    }
    void TearDown() override {
        if (wxTheClipboard->Open()) {
            wxTheClipboard->Clear();
            wxTheClipboard->Close();
        }
        pump();
        if (m_lock >= 0) ::close(m_lock);
    }
    void offer(const P<IMultiFormatData>& data) {
        ASSERT_TRUE(wxTheClipboard->Open());
        ASSERT_TRUE(wxTheClipboard->SetData(new CMultiFormatDataToDataObject(data)));
        wxTheClipboard->Close();
        pump();
    }
    // Our targets as xclip lists them, without those every selection owner answers.
    static std::vector<std::string> offeredTargets() {
        std::vector<std::string> targets;
        for (const std::string& t : lines(xclip({"-selection", "clipboard", "-o", "-t", "TARGETS"})))
            if (t != "TIMESTAMP" && t != "TARGETS" && t != "MULTIPLE" && t != "SAVE_TARGETS" && !t.empty())
                targets.push_back(t);
        return targets;
    }

    int m_lock = -1;
};

TEST_F(Clipboard, AFileURIGoesOutAsUriListMozUrlAndObjectPointer) {
    P<IURI> file = uriFromPath(String("/tmp/pictures/a b.jpg"));
    offer(uriData(file->toString().toStdString()));
    EXPECT_EQ(offeredTargets(), (std::vector<std::string>{"text/uri-list", "text/x-moz-url",
                                                          "vesk.objectPtr:contentType=uri&format=string"}));
    EXPECT_EQ(xclip({"-selection", "clipboard", "-o", "-t", "text/uri-list"}), "file:///tmp/pictures/a%20b.jpg\r\n");
    const std::string moz = xclip({"-selection", "clipboard", "-o", "-t", "text/x-moz-url"});
    std::string expected;
    for (char c : file->toString().toStdString()) expected += std::string{c, '\0'};
    EXPECT_EQ(moz, expected + std::string(2, '\0'));

    offer(uriData("http://example.org/x y"));
    EXPECT_EQ(offeredTargets(), (std::vector<std::string>{"text/x-moz-url",
                                                          "vesk.objectPtr:contentType=uri&format=string"}));
}

TEST_F(Clipboard, UriListsOfOtherProgramsReadAsMultipleURIs) {
    {
        CXclipOwner owner("text/uri-list", "# a comment\r\nfile:///tmp/one.jpg\r\nno uri at all\r\n");
        ASSERT_TRUE(owner.running());
        CClipboardOffer offer;
        P<CDataObjectToMultiFormatData> data = create<CDataObjectToMultiFormatData>(offer);
        EXPECT_EQ(data->getContentType().toStdString(), "multipleURIs");
        EXPECT_EQ(formatsOf(*data), (std::vector<std::string>{"stringEnum", "string"}));
        EXPECT_EQ(String(castTo<IString>(data->getData(String("string")).get())).toStdString(), "file:///tmp/one.jpg");
    }
    {
        CXclipOwner owner("text/uri-list", "file:///tmp/one.jpg\r\nfile:///tmp/two%20b.jpg\r\n");
        CClipboardOffer offer;
        P<CDataObjectToMultiFormatData> data = create<CDataObjectToMultiFormatData>(offer);
        EXPECT_EQ(formatsOf(*data), (std::vector<std::string>{"stringEnum"}));
        P<IBase> held = data->getData(String("stringEnum"));
        IConstEnum* uris = castTo<IConstEnum>(held.get());
        EXPECT_EQ(uris->getCount(), 2);
    }
}

TEST_F(Clipboard, ObjectPointersCountOnlyWithinThisProcessWhileTheirDataLives) {
    // A forged block with our process id and a token no data object holds.
    std::string block;
    const uint32_t pid = uint32_t(::getpid());
    for (int i = 0; i < 4; ++i) block.push_back(char((pid >> (8 * i)) & 0xff));
    block += std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    {
        CXclipOwner owner("vesk.objectPtr:contentType=uri&format=string", block);
        ASSERT_TRUE(owner.running());
        CClipboardOffer offer;
        P<CDataObjectToMultiFormatData> data = create<CDataObjectToMultiFormatData>(offer);
        EXPECT_TRUE(formatsOf(*data).empty());
    }
    // Our own data round-trips with its names unescaped and the very object.
    P<CData> mine = create<CData>("a b");
    P<IBase> object = text("payload");
    mine->put("x&y", object);
    offer(mine);
    CClipboardOffer offer;
    P<CDataObjectToMultiFormatData> data = create<CDataObjectToMultiFormatData>(offer);
    EXPECT_EQ(data->getContentType().toStdString(), "a b");
    EXPECT_EQ(formatsOf(*data), (std::vector<std::string>{"x&y"}));
    EXPECT_EQ(data->getData(String("x&y")).get(), object.get());
    EXPECT_EQ(objectPtrTarget(String("a b"), String("x&y")), "vesk.objectPtr:contentType=a%20b&format=x%26y");
    // Once the clipboard lets the data object go, its token names nothing.
    CMultiFormatDataToDataObject* kept = new CMultiFormatDataToDataObject(mine);
    std::string bytes;
    ASSERT_TRUE(kept->render(objectPtrTarget(String("a b"), String("x&y")), bytes));
    delete kept;
    struct COffer : IDataOffer {
        std::string bytes;
        std::vector<std::string> getTargets() override { return {objectPtrTarget(String("a b"), String("x&y"))}; }
        bool getData(const std::string&, size_t, std::string& out) override {
            out = bytes;
            return true;
        }
    } stale;
    stale.bytes = bytes;
    EXPECT_TRUE(formatsOf(*create<CDataObjectToMultiFormatData>(stale)).empty());
}

TEST(DataObject, FormatsOfMultipleURIsAndCasts) {
    P<CConstArray> two = create<CConstArray>();
    for (const char* u : {"file:///tmp/a", "file:///tmp/b"}) two->add(String(u).ptr().get());
    P<CData> data = create<CData>("multipleURIs");
    data->put("stringEnum", two->getConstEnum());
    CMultiFormatDataToDataObject object(data);
    EXPECT_EQ(object.getTargets(),
              (std::vector<std::string>{"text/uri-list", "vesk.objectPtr:contentType=multipleURIs&format=stringEnum"}));
    std::string list;
    ASSERT_TRUE(object.render("text/uri-list", list));
    EXPECT_EQ(list, "file:///tmp/a\r\nfile:///tmp/b\r\n");
    EXPECT_FALSE(object.render("text/x-moz-url", list));

    P<CData> broken = create<CData>("uri");
    broken->put("string", two);
    EXPECT_THROW(CMultiFormatDataToDataObject{broken}, CCastError);
}

}  // namespace

namespace {
// A drop within the program reads the wx data object itself, through the same reader.
TEST(DataObject, AnInProcessDropReadsBackTheSameData) {
    P<CData> mine = create<CData>("uri");
    mine->put("string", text("file:///tmp/a%20b.jpg"));
    CMultiFormatDataToDataObject object(mine);
    CWxDataObjectOffer offer(object);
    EXPECT_EQ(offer.getTargets(), object.getTargets());
    P<CDataObjectToMultiFormatData> back = create<CDataObjectToMultiFormatData>(offer);
    // The uri-list is read first, so its file list sets the content type.
    EXPECT_EQ(back->getContentType().toStdString(), "multipleURIs");
    EXPECT_EQ(formatsOf(*back), (std::vector<std::string>{"stringEnum", "string"}));
    EXPECT_EQ(String(castTo<IString>(back->getData(String("string")).get())).toStdString(), "file:///tmp/a%20b.jpg");
}
}  // namespace
