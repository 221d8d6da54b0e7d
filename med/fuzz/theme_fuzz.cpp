// Needs a display (xvfb-run): theme documents hold rich texts.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

#include "../../vesk/fuzz/ScratchFolder.h"
#include "ThemeFuzzBody.h"

namespace {

// One scratch path, set before the first input and handed to every run.
std::string g_package;

// The abort turns a failed wx assertion into a crash that libFuzzer reports with its input; the
// text goes out first because abort does not return.
void failOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
    std::fprintf(stderr, "wx assertion %s:%d %s: %s %s\n", file.utf8_string().c_str(), line, func.utf8_string().c_str(),
                 cond.utf8_string().c_str(), msg.utf8_string().c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    g_package = (vesk::fuzz::scratchFolder("med_theme_fuzz") / "package.medtheme").string();
    wxApp::SetInstance(new wxApp());
    // wx gets the program name alone, so it never sees the fuzzer's own flags.
    int wxArgc = 1;
    char* wxArgv[] = {(*argv)[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) return 1;
    wxInitAllImageHandlers();
    wxSetAssertHandler(failOnAssert);
    (void)argc;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    med::fuzz::readThemeOne(g_package, data, size);
    return 0;
}
