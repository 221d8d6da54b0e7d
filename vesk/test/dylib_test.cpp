/*
 * Loads shared objects through the global loader and checks that usable ones give symbols and the
 * others null, then compares the trace output byte for byte. The trace tests change two things
 * that belong to the whole process, an environment variable and the stderr descriptor, so each
 * change is held by an object whose destructor puts the old state back. A test sets the switch,
 * starts the capture, calls the trace routine and then reads the text, which also ends the
 * capture. Because that state is shared, these tests must not run side by side in threads of one
 * process.
 */
#include <filesystem>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "vesk/DynamicLibrary.h"
#include "vesk/win32/DynamicLibrary.h"
#include "vesk/win32/Trace.h"

using namespace vesk;

namespace {
// The file the C library's maths functions were loaded from.
std::string libmPath() {
    Dl_info info{};
    // The typed pointer picks one overload, as <cmath> may declare cos for other floating types
    // too.
    double (*cosine)(double) = &::cos;
    if (!::dladdr(reinterpret_cast<void*>(cosine), &info) || !info.dli_fname) return {};
    return info.dli_fname;
}

// Everything written to stderr while it lives.
class CStderrCapture {
public:
    CStderrCapture() {
        std::string name = (std::filesystem::temp_directory_path() / "vesk-trace-XXXXXX").string();
        // The file is unlinked right after it is made; it lives on through the descriptor and
        // leaves nothing behind.
        m_fd = ::mkstemp(name.data());
        ::unlink(name.c_str());
        // Text buffered earlier must reach the real stderr before the descriptor is redirected.
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_fd, STDERR_FILENO);
    }
    ~CStderrCapture() { restore(); }
    // Ends the capture before reading, so buffered output is in the file. A second call reads the
    // same text again from the start.
    std::string text() {
        restore();
        std::string out;
        char buffer[4096];
        ::lseek(m_fd, 0, SEEK_SET);
        for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
        return out;
    }

private:
    void restore() {
        // Negative means already restored, which makes the destructor harmless after text().
        if (m_saved < 0) return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    int m_fd = -1;
    int m_saved = -1;
};

class CTraceSwitch {
public:
    explicit CTraceSwitch(const char* value) {
        // Copied into a string, because the pointer from getenv may not survive the setenv below.
        if (const char* old = std::getenv("FRAMELOOM_TRACE")) m_old = old;
        if (value)
            ::setenv("FRAMELOOM_TRACE", value, 1);
        else
            ::unsetenv("FRAMELOOM_TRACE");
    }
    ~CTraceSwitch() {
        if (m_old)
            ::setenv("FRAMELOOM_TRACE", m_old->c_str(), 1);
        else
            ::unsetenv("FRAMELOOM_TRACE");
    }

private:
    // Empty optional means the variable was not set, which differs from set to an empty string;
    // the destructor then unsets it.
    std::optional<std::string> m_old;
};
}  // namespace

TEST(DynamicLibraries, ALibraryByAbsolutePathLoadsAndItsFunctionIsFound) {
    const std::string path = libmPath();
    ASSERT_EQ(path.front(), '/') << path;
    P<IDynamicLibrary> library = getGlobal<IDynamicLibraryLoader>()->loadLibrary(String::fromStdString(path));
    ASSERT_TRUE(library);
    EXPECT_TRUE(library->isLoaded());
    auto* native = dynamicCast<win32::IWin32DynamicLibrary>(library.get());
    ASSERT_NE(native, nullptr);
    EXPECT_NE(native->getModuleHandle(), nullptr);
    auto cosine = reinterpret_cast<double (*)(double)>(library->getSymbol(String(u"cos")));
    ASSERT_NE(cosine, nullptr);
    EXPECT_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(library->getSymbol(String(u"no_such_export_here")), nullptr);
    EXPECT_EQ(library->getSymbol(String()), nullptr);
}

TEST(DynamicLibraries, MissingLibrariesGiveNull) {
    P<IDynamicLibraryLoader>& loader = getGlobal<IDynamicLibraryLoader>();
    const char* missing[] = {"/no/such/folder/libnothing.so", "vesk_no_such_module", "vesk_no_such_module.dll", ""};
    for (const char* name : missing) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(loader->loadLibrary(String::fromStdString(name)));
    }
    EXPECT_FALSE(loader->loadLibrary(String()));
    // A file that is no library is refused the same way.
    std::string name = (std::filesystem::temp_directory_path() / "vesk-notalib-XXXXXX").string();
    const int fd = ::mkstemp(name.data());
    ASSERT_GE(fd, 0);
    (void)!::write(fd, "text", 4);
    ::close(fd);
    EXPECT_FALSE(loader->loadLibrary(String::fromStdString(name)));
    ::unlink(name.c_str());
}

TEST(DynamicLibraries, ModuleNamesBecomeSharedObjectNames) {
    struct Case {
        const char* name;
        const char* file;
    };
    // A .dll ending is dropped in either case, lib goes in front of the file name and .so behind
    // it unless already there. Only the last path part counts, so the folder so.d changes nothing,
    // and .so must be a whole suffix part: libm.so.6 has it, pack.sound does not.
    const Case cases[] = {
        {"uuid", "libuuid.so"},
        {"uuid.dll", "libuuid.so"},
        {"UUID.DLL", "libUUID.so"},
        {"libuuid", "libuuid.so"},
        {"libm.so.6", "libm.so.6"},
        {"/opt/plugins/decoder.dll", "/opt/plugins/libdecoder.so"},
        {"/usr/lib/libx.so", "/usr/lib/libx.so"},
        {"/opt/so.d/filter", "/opt/so.d/libfilter.so"},
        {"pack.sound", "libpack.sound.so"},
    };
    for (const Case& c : cases) EXPECT_EQ(win32::CDynamicLibraryLoader::toModuleFileName(c.name), c.file) << c.name;
    // The module name finds the library through the linker's search.
    P<IDynamicLibrary> library = getGlobal<IDynamicLibraryLoader>()->loadLibrary(String(u"uuid.dll"));
    ASSERT_TRUE(library);
    EXPECT_NE(library->getSymbol(String(u"uuid_generate")), nullptr);
}

TEST(DebugTrace, WritesItsLinesOnlyWhileTheSwitchIsOn) {
    struct Case {
        const char16_t* comment;
        const char* expected;
    };
    // Null and empty comments both leave out the c= part. The last literal is split because the e
    // would otherwise be read as another digit of the hex escape.
    const Case cases[] = {{u"", "tvl_trace: src/a.cpp (12)\n"},
                          {nullptr, "tvl_trace: src/a.cpp (12)\n"},
                          {u"opened", "tvl_trace: src/a.cpp (12) c=opened\n"},
                          {u"gr\u00FC\u00DFe", "tvl_trace: src/a.cpp (12) c=gr\xC3\xBC\xC3\x9F" "e\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        CTraceSwitch on("1");
        CStderrCapture capture;
        tvl_trace(12, u"src/a.cpp", c.comment);
        EXPECT_EQ(capture.text(), c.expected);
    }
    for (const char* off : {static_cast<const char*>(nullptr), ""}) {
        CTraceSwitch trace(off);
        EXPECT_FALSE(win32::isTraceEnabled());
        CStderrCapture capture;
        tvl_trace(12, u"src/a.cpp", u"hidden");
        win32::debugOutput(u"hidden too");
        EXPECT_EQ(capture.text(), "");
    }
}

TEST(DebugTrace, ALongLineIsCutAndStillEndsTheLine) {
    CTraceSwitch on("1");
    const std::u16string comment(3000, u'x');
    CStderrCapture capture;
    tvl_trace(-7, u"f.cpp", comment.c_str());
    const std::string text = capture.text();
    // The prefix takes 24 characters and the newline one, so 999 of the 3000 x remain.
    EXPECT_EQ(text.size(), 1024u);
    EXPECT_EQ(text.rfind("tvl_trace: f.cpp (-7) c=xxx", 0), 0u);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find('\n'), text.size() - 1);
}

TEST(DebugTrace, SmallRoutines) {
    CTraceSwitch on("yes");
    CStderrCapture capture;
    win32::debugOutput(u"as it is");
    EXPECT_EQ(capture.text(), "as it is");
    EXPECT_EQ(win32::codePageCharToWide('A'), uint32_t('A'));
    EXPECT_EQ(win32::codePageCharToWide('\0'), 0u);
    // 0xC3 only begins a two-byte UTF-8 sequence and is no character alone, so it gives 0.
    EXPECT_EQ(win32::codePageCharToWide('\xC3'), 0u);
    win32::shortPause();
}
