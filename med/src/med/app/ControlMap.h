// Where the program's controls are on screen, for scripts that drive the program through its windows:
// with FRAMELOOM_CONTROL_MAP naming a file, SIGUSR1 makes the program write there (whole, by rename) what
// its shown windows hold: every control with its class, name, id, label and screen rectangle, the canvas's
// own tiles and buttons with their commands, the time line's items as a click finds them, and the menu
// bar's entries with those of an open menu. A script so clicks what the program lays out, wherever that is.
#pragma once

#include <string>

namespace med {

// The map of the shown windows now, as JSON.
std::string controlMapJson();

// Installs the signal's answer when the environment asks for it; false when it does not.
bool offerControlMap();

}  // namespace med
