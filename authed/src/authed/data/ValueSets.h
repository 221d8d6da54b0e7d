// The text forms of the disc project's small value sets, as its XML carries them.
#pragma once

#include <wx/string.h>

namespace authed::data {

// 0 "16:9", 1 "4:3"; other values raise "Unkown Screen Type".
wxString aspectRatioToText(int value);
// Exact comparison; an unknown text gives 0.
int parseAspectRatio(const wxString& text);
// Height over width: 0.5625 for 16:9, 0.75 for 4:3, 1 otherwise.
double heightFactor(int aspect);

// 0 "none", 1 "mainmenu", 2 "submenu", 3 "chapter", else "unknown".
wxString usageToText(int value);
int parseUsage(const wxString& text);

// 0 "scale-width", 1 "scale-height", 2 "scale-fitting", else "unknown".
wxString scaleModeToText(int value);
int parseScaleMode(const wxString& text);

// 0 "movie-file", 1 "slideshow", 2 "edited-movie", 3 "theme", 5 "custom"; others raise "Unknown Movie type".
wxString movieTypeName(int code);
// Codes 0 to 3, case ignored; anything else ("custom" too) raises "Unknown Movie type".
int parseMovieType(const wxString& name);

// Action types 0 "undefined", 1 "change-page", 2 "play", 3 "play-all"; change-page kinds 0 "goto-mainpage",
// 1 "go-back", 2 "goto-page". Texts compare without case; unknown values raise.
wxString actionTypeToText(int code);
int parseActionType(const wxString& text);
wxString changePageToText(int code);
int parseChangePage(const wxString& text);

}  // namespace authed::data
