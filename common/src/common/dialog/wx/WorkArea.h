// Keeps top-level windows, with the window manager's frame, within the work area of their display.
#pragma once

#include <functional>

class wxTopLevelWindow;

namespace common::dialog::wx {

// Caps the window's minimum and client sizes so that, with its frame, it fits the work area; pages or
// panels larger than that share the room left. With keepPlace the window's place is moved as little
// as needed to bring the whole frame into the area.
void fitOnWorkArea(wxTopLevelWindow* window, bool keepPlace);

// Fits the window again each time it is shown, once the manager has told its frame (before the first
// show the frame is only guessed from another window's) and whenever the frame it tells later differs;
// then calls done with whether its size changed.
void fitAgainWhenShown(wxTopLevelWindow* window, bool keepPlace, std::function<void(bool resized)> done = {});

}  // namespace common::dialog::wx
