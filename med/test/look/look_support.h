// What the look test's walks share: the program they run in and the check of a window as a user sees it.
#pragma once

#include <filesystem>
#include <string>

#include <wx/gdicmn.h>

class wxWindow;

namespace med::test::look {

// Starts the program's application once for every suite of the run.
void startProgram();
// Photographs the window into the screenshots folder and checks what it shows; each fault fails the test.
void checkWindow(wxWindow* top, const std::string& name);
bool isGerman();
int dpi();
// The run's private home, where a walk may leave pictures and projects.
const std::filesystem::path& root();

// A button's label drawn against the button's edge reads as cut: the fault, or empty when the text keeps
// its margin on every side it can.
std::string marginFault(const wxRect& text, const wxRect& button, int dpi);

}  // namespace med::test::look
