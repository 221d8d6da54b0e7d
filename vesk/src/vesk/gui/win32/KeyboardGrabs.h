// Whether another client (the window manager, for a move or size with the keys) holds a window's
// keyboard in a grab, as the window's X focus events tell.
#pragma once

class wxWindow;

namespace vesk::gui::win32 {

// Starts watching every window's focus events; once per process, a no-op off X11.
void followKeyboardGrabs();
// Whether the keyboard of the top-level window around window is grabbed by another client.
bool isKeyboardGrabbedAway(wxWindow* window);

}  // namespace vesk::gui::win32
