// Needs a display (xvfb-run): subtitle and credits pages are graphic documents with rich texts.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "FuzzBodies.h"

namespace {

// Ended by an exit handler registered after the world made the global services, so it goes first.
med::test::ProjectWorld* g_world = nullptr;
std::string g_home;

// A wx assertion is a finding: it would stop the program at a message box.
void failOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
    std::fprintf(stderr, "wx assertion %s:%d %s: %s %s\n", file.utf8_string().c_str(), line, func.utf8_string().c_str(),
                 cond.utf8_string().c_str(), msg.utf8_string().c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // A home of its own, so the application context's folders land there.
    std::error_code noTemp;
    g_home = (std::filesystem::temp_directory_path(noTemp) / "med_settingsreader_fuzz.XXXXXX").string();
    if (noTemp || !mkdtemp(g_home.data())) return 1;
    const char* home = g_home.c_str();
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const std::string folder = std::string(home) + "/" + variable;
        std::filesystem::create_directories(folder);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        setenv(variable, folder.c_str(), 1);
    }
    static int wxArgc = 1;
    static char* wxArgv[2] = {(*argv)[0], nullptr};
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(wxArgc, wxArgv)) return 1;
    wxTheApp->OnInit();
    wxLog::EnableLogging(false);
    wxSetAssertHandler(failOnAssert);
    g_world = new med::test::ProjectWorld("med_settingsreader_fuzz_world");
    std::atexit([] {
        delete g_world;
        g_world = nullptr;
        std::error_code ec;
        std::filesystem::remove_all(g_home, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    med::fuzz::loadOne(*g_world, data, size);
    // The time lines' frames go at the next idle time, which a fuzzer never has: without it every input's
    // frame stays, and a long run ends out of memory.
    wxTheApp->ProcessIdle();
    return 0;
}
