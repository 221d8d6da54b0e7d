// Helpers shared by the vesk tests: temporary folders and homes, file contents, locales.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <vector>

#include "vesk/Enum.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/String.h"
#include "vesk/Swap.h"
#include "vesk/URI.h"

namespace vesk::test {

inline P<IURI> uriOf(const std::string& path) { return uriFromPath(String::fromStdString(path)); }

// A fixture of vesk/test/data. The folder comes from the build where it can: a compiler cache may turn
// __FILE__ into a relative path.
#ifndef VESK_TEST_DIR
#define VESK_TEST_DIR std::filesystem::path(__FILE__).parent_path().string()
#endif
inline std::string dataFile(const std::string& name) {
    return (std::filesystem::path(VESK_TEST_DIR) / "data" / name).string();
}

inline std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The texts of an enumerator of IString.
inline std::vector<std::string> names(const P<IEnum>& e) {
    std::vector<std::string> out;
    while (e->hasMore()) out.push_back(String(dynamicCast<IString>(e->next().get())).toStdString());
    return out;
}

// Runs body once in the "C" locale and once in de_DE (decimal comma), restoring the locale after.
inline void inEachLocale(const std::function<void()>& body) {
    std::string saved = setlocale(LC_ALL, nullptr);
    for (const char* name : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(name);
        if (!setlocale(LC_ALL, name)) {
            ADD_FAILURE() << "locale " << name << " is not installed";
            continue;
        }
        body();
    }
    setlocale(LC_ALL, saved.c_str());
}

// A mkdtemp pattern written under "/tmp/" moved into the run's temporary folder ($TMPDIR, else /tmp), where a
// test run looks for what its tests left.
inline std::string inTempFolder(const std::string& pattern) {
    const std::string tmp = "/tmp/";
    if (pattern.rfind(tmp, 0) != 0) return pattern;
    return (std::filesystem::temp_directory_path() / pattern.substr(tmp.size())).string();
}

// A fresh folder for each test, made from a mkdtemp pattern and removed after the test.
class TempFolderTest : public ::testing::Test {
protected:
    explicit TempFolderTest(std::string pattern) : m_pattern(inTempFolder(pattern)) {}

    void SetUp() override {
        std::string pattern = m_pattern;
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + m_dir + "'").c_str()); }

    std::string path(const std::string& name) const { return m_dir + "/" + name; }
    static std::string readFile(const std::string& p) { return readAll(p); }

    std::string m_dir;

private:
    std::string m_pattern;
};

// One settings file in the test's fresh folder; the store under test is opened on m_uri.
class SettingsFileTest : public TempFolderTest {
protected:
    SettingsFileTest(std::string pattern, std::string fileName)
        : TempFolderTest(std::move(pattern)), m_fileName(std::move(fileName)) {}

    void SetUp() override {
        TempFolderTest::SetUp();
        if (HasFatalFailure()) return;
        m_file = path(m_fileName);
        m_uri = uriOf(m_file);
    }

    std::string readFile() const { return readAll(m_file); }
    void writeFile(const std::string& bytes) const { test::writeFile(m_file, bytes); }
    bool fileExists() const {
        struct stat st {};
        return ::stat(m_file.c_str(), &st) == 0;
    }

    std::string m_file;
    P<IURI> m_uri;

private:
    std::string m_fileName;
};

// The whole of a /proc file, or nothing once its process has gone: a file stream's read throws then.
inline std::string procFileText(const std::string& path) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    ::close(fd);
    return text;
}

// The processes this program started and theirs (WebKit's web and network processes, a window manager),
// read from /proc.
inline std::vector<pid_t> descendantProcesses() {
    std::vector<pid_t> found{::getpid()};
    for (bool grew = true; grew;) {
        grew = false;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            std::getline(stat, line);
            const size_t close = line.rfind(')');
            if (close == std::string::npos) continue;
            std::istringstream rest(line.substr(close + 1));
            char state = 0;
            pid_t parent = 0;
            rest >> state >> parent;
            const pid_t pid = static_cast<pid_t>(std::stol(name));
            if (state == 'Z') continue;
            if (std::find(found.begin(), found.end(), parent) != found.end() &&
                std::find(found.begin(), found.end(), pid) == found.end()) {
                found.push_back(pid);
                grew = true;
            }
        }
    }
    found.erase(found.begin());
    return found;
}

// Ends what the program started, so that nothing writes into its home after the home is removed: WebKit's
// processes make their data folders again while they shut down.
inline void endChildProcesses() {
    std::vector<pid_t> children = descendantProcesses();
    if (children.empty()) return;
    for (pid_t pid : children) ::kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < deadline) {
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        if (descendantProcesses().empty()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (pid_t pid : descendantProcesses()) ::kill(pid, SIGKILL);
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

// Stops the memory swapper's worker, which writes its swap files into the home's cache while a removal
// runs. For the end of main, where the program's globals still stand.
inline void stopMemorySwapper() {
    if (P<IDynamicMemoryObjectSwapper> swapper = getGlobal<IDynamicMemoryObjectSwapper>()) swapper->stop();
}

// A home of a program whose tests are done, removed once nothing is left to write into it again; with
// children, the processes the program started (WebKit's) are ended first too.
inline void removeProgramHome(const std::filesystem::path& home, bool children = false) {
    if (children) endChildProcesses();
    stopMemorySwapper();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
}

// A home folder of the program's own (HOME and the XDG data home, and with configHome the XDG config
// home), removed when the program ends. Made once from a function-local static at namespace-scope
// initialisation, since libraries such as GLib read these variables only once.
class TestHome {
public:
    TestHome(const char* pattern, bool configHome) {
        std::string dir = inTempFolder(pattern);
        m_path = ::mkdtemp(dir.data());
        ::setenv("HOME", m_path.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (m_path + "/.local/share").c_str(), 1);
        if (configHome) ::setenv("XDG_CONFIG_HOME", (m_path + "/.config").c_str(), 1);
        made().push_back(m_path);
    }
    ~TestHome() {
        endChildProcesses();
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    // Every home of the program, for an end that runs no destructor.
    static std::vector<std::string>& made() {
        static std::vector<std::string>& homes = *new std::vector<std::string>;
        return homes;
    }
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// The program's one home of its own (a TestHome made at the first call), for a program that needs no other:
// bound at namespace scope, it is set before anything reads HOME.
inline const std::string& programTestHome(const char* pattern, bool configHome = true) {
    static const TestHome home(pattern, configHome);
    return home.path();
}

// Ends the program at once, as test programs whose GTK workers may still run must (_exit, no destructors),
// without leaving their homes behind.
[[noreturn]] inline void exitRemovingTestHomes(int result) {
    std::fflush(nullptr);
    endChildProcesses();
    stopMemorySwapper();
    for (const std::string& home : TestHome::made()) {
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }
    ::_exit(result);
}

}  // namespace vesk::test
