// The wx start of the graphics fuzz targets: they need a display (xvfb-run), since pictures become
// wx bitmaps, and a wx assertion counts as a finding.
#pragma once

#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>

namespace graphics::fuzz {

// A wx assertion would stop the program at a message box.
inline void failOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                         const wxString& msg) {
    std::fprintf(stderr, "wx assertion %s:%d %s: %s %s\n", file.utf8_string().c_str(), line,
                 func.utf8_string().c_str(), cond.utf8_string().c_str(), msg.utf8_string().c_str());
    std::abort();
}

inline int startWx(char** argv) {
    // wx would refuse libFuzzer's options: it sees only the program name.
    static int wxArgc = 1;
    static char* wxArgv[2] = {argv[0], nullptr};
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(wxArgc, wxArgv)) return 1;
    wxTheApp->OnInit();
    wxLog::EnableLogging(false);
    wxSetAssertHandler(failOnAssert);
    return 0;
}

}  // namespace graphics::fuzz
