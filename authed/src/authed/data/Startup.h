// What the disc projects need of the program's start and end.
#pragma once

#include <wx/filename.h>

namespace authed::data {

// Registers the menu page element kinds (once per process) and gives the renderer's path manager the
// program's folders.
void startWithProgram(const wxFileName& filter, const wxFileName& animations, const wxFileName& themes,
                      const wxFileName& downloadedThemes);
// Stops and joins the movie preview workers.
void endWithProgram();

}  // namespace authed::data
