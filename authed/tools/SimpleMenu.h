// The program's own simple disc menu theme, written through the graphic model's writers:
// "simplemenu.authedtheme" and the skin package "simplemenu.grskn" beside it.
#pragma once

#include <wx/filename.h>

namespace authed::tools {

// Writes both files into the folder; with embedPackage the package also goes inside the theme zip.
// Raises vesk::CError when a file cannot be written.
void writeSimpleMenuTheme(const wxFileName& folder, bool embedPackage = false);

}  // namespace authed::tools
