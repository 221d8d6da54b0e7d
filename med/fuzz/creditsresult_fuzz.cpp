// Needs a display (xvfb-run): credits pages are graphic documents with rich texts.
#include <cstdio>
#include <cstdlib>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "CreditsFuzzBody.h"

namespace {

// A wx assertion is a finding: it would stop the program at a message box.
void failOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
    std::fprintf(stderr, "wx assertion %s:%d %s: %s %s\n", file.utf8_string().c_str(), line, func.utf8_string().c_str(),
                 cond.utf8_string().c_str(), msg.utf8_string().c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static int wxArgc = 1;
    static char* wxArgv[2] = {(*argv)[0], nullptr};
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(wxArgc, wxArgv)) return 1;
    wxTheApp->OnInit();
    wxLog::EnableLogging(false);
    wxSetAssertHandler(failOnAssert);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    med::fuzz::readCreditsOne(data, size);
    return 0;
}
