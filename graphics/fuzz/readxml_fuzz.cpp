// Needs a display (xvfb-run): pictures become wx bitmaps.
#include <wx/app.h>
#include <wx/init.h>

#include "FuzzBodies.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // wx would refuse libFuzzer's options: it sees only the program name.
    static int wxArgc = 1;
    static char* wxArgv[2] = {(*argv)[0], nullptr};
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(wxArgc, wxArgv)) return 1;
    wxTheApp->OnInit();
    wxLog::EnableLogging(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    graphics::fuzz::readOne(data, size);
    return 0;
}
