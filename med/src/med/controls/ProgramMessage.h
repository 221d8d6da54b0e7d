// The program's message box and the path test that the editor's parts share.
#pragma once

#include <functional>
#include <vector>

#include <wx/filename.h>
#include <wx/string.h>

class wxWindow;

namespace med {

// The program's message box; tests put their own answers in its place.
using MessageBoxHook = std::function<int(wxWindow* parent, const wxString& message, const wxString& caption,
                                         long style)>;
void setMessageBoxHook(MessageBoxHook hook);
int showProgramMessage(wxWindow* parent, const wxString& message, const wxString& caption, long style);

// True when the folder lies inside (or is) the base folder, compared by path components.
bool isPathInside(const wxFileName& folder, const wxFileName& base);

// The one message about the files that could not be opened, when there are any.
void showOpenFailures(wxWindow* parent, const std::vector<wxString>& failed);

}  // namespace med
