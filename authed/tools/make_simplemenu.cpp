// Writes the program's simple menu theme and its skin package into the given folder.
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>
#include <string>

#include "SimpleMenu.h"
#include "vesk/Exception.h"

// Starts wx by hand, without an event loop, because the theme is drawn with it, calls the writer
// once and turns the outcome into the exit code: 2 for wrong arguments, 1 when wx cannot start or
// the writer throws a vesk::CException, otherwise 0.
int main(int argc, char** argv) {
    const bool embed = argc == 3 && std::string(argv[2]) == "--embed";
    if (argc != 2 && !embed) {
        std::fprintf(stderr, "usage: %s <folder> [--embed]\n", argv[0]);
        return 2;
    }
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "the theme is drawn with wx and needs a display\n");
        return 1;
    }
    wxInitAllImageHandlers();
    int result = 0;
    try {
        authed::tools::writeSimpleMenuTheme(wxFileName::DirName(wxString::FromUTF8(argv[1])), embed);
    } catch (const vesk::CException& e) {
        std::fprintf(stderr, "%s\n", e.what());
        result = 1;
    }
    wxEntryCleanup();
    return result;
}
