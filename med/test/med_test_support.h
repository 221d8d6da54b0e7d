// The wx application the med tests run in, and a fake screen DPI.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <filesystem>
#include <vector>

#include <wx/image.h>

#include "../../vesk/test/test_support.h"
#include "../../vesk/test/wx_test_support.h"
#include "vesk/win32/SystemInformation.h"
#include "wxutil/LogManager.h"

namespace med::test {

// Answers one DPI for every monitor; the rest is never asked by the helpers.
class CFakeSystemInformation : public vesk::CObject, public virtual vesk::ISystemInformation {
public:
    explicit CFakeSystemInformation(int32_t dpi) : m_dpi(dpi) {}
    int32_t getMonitorCount() override { return 1; }
    void getMonitorRect(int32_t, int32_t& l, int32_t& t, int32_t& w, int32_t& h) override { l = t = 0, w = 1280, h = 1024; }
    void getWorkArea(int32_t& l, int32_t& t, int32_t& w, int32_t& h) override { l = t = 0, w = 1280, h = 1024; }
    int32_t getMonitorBitsPerPixel(int32_t) override { return 24; }
    int32_t getMonitorDpi(int32_t) override { return m_dpi; }
    int32_t getDpi() override { return m_dpi; }
    vesk::P<vesk::IArray> getProcesses() override { return nullptr; }
    vesk::P<vesk::IArray> getRootProcesses() override { return nullptr; }
    bool checkScreenResolution(int32_t, int32_t, const vesk::String&, bool, wxWindow*) override { return true; }

private:
    int32_t m_dpi;
};

// Puts another object in place of a global service for the scope.
template <class T>
class ScopedGlobal {
public:
    explicit ScopedGlobal(const vesk::P<T>& replacement) : m_saved(vesk::getGlobal<T>()) {
        vesk::getGlobal<T>() = replacement;
    }
    ~ScopedGlobal() { vesk::getGlobal<T>() = m_saved; }

private:
    vesk::P<T> m_saved;
};

class ScopedDpi : public ScopedGlobal<vesk::ISystemInformation> {
public:
    explicit ScopedDpi(int32_t dpi) : ScopedGlobal(vesk::create<CFakeSystemInformation>(dpi)) {}
};

// Keeps every log entry as "<kind> <component> <text>".
class CRecordingLog : public vesk::CObject, public virtual wxutil::ILogManager {
public:
    void logInfo(const wxString& c, const wxString& t) override { entries.push_back("info " + c + " " + t); }
    void logError(const wxString& c, const wxString& t) override { entries.push_back("error " + c + " " + t); }
    void logMessage(const wxString& c, const wxString& t) override { entries.push_back("message " + c + " " + t); }
    void logFile(const wxString&, const wxFileName&) override {}
    wxString getLogFilePath() override { return wxString(); }
    std::vector<wxString> entries;
};

// Runs the test program's tests in a fresh home with its own data, config, cache and runtime folders,
// made under root and removed afterwards.
inline int runInPrivateHome(int argc, char** argv, const char* name, std::filesystem::path& root) {
    namespace fs = std::filesystem;
    ::testing::InitGoogleTest(&argc, argv);
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + ".XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        // Without this line the run ends with no output at all, before the first test.
        std::fprintf(stderr, "%s: cannot make its private folder %s: %s\n", name, pattern.c_str(), std::strerror(errno));
        return 2;
    }
    root = pattern;
    fs::create_directories(root / "home");
    fs::create_directories(root / "run");
    fs::permissions(root / "run", fs::perms::owner_all);
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "home/.local/share").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "home/.config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (root / "home/.cache").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    ::unsetenv("XDG_CONFIG_DIRS");
    // The Java tools the disc tests start keep their temporary files there too, none in /tmp.
    fs::create_directories(root / "java");
    ::setenv("JAVA_TOOL_OPTIONS", ("-XX:-UsePerfData -Djava.io.tmpdir=" + (root / "java").string()).c_str(), 1);
    ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment(name));
    int result = RUN_ALL_TESTS();
    vesk::test::removeProgramHome(root);
    return result;
}

}  // namespace med::test

// The program's tests in a home of their own: the application's data and temporary folders are made there.
#define MED_TEST_MAIN(name)                                              \
    int main(int argc, char** argv) {                                    \
        wxInitAllImageHandlers();                                        \
        std::filesystem::path root;                                      \
        return med::test::runInPrivateHome(argc, argv, name, root);      \
    }
