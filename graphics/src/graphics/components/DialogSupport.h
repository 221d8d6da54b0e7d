// What the editor's element dialogs share: the help button rule, F1 and DPI sizing.
#pragma once

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>

namespace graphics::components {

// Whether the editor's application object has a help provider.
bool hasHelp();
void showHelpTopic(const wxString& topic);
// F1 (no modifier) presses the button of that id.
void addHelpAccelerator(wxTopLevelWindow* window, int helpId);
// Skins the window when a skin is set.
void skinDialog(wxWindow* window);
// The Help … OK Abort row at the foot of a dialog's sizer; the three buttons are handed back.
void addHelpOkAbortRow(wxWindow* dialog, wxSizer* sizer, wxButton*& help, wxButton*& ok, wxButton*& abort);

}  // namespace graphics::components
