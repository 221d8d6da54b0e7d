// Top-level frame windows; the frame layer gives the interface its operations. Generic code needs it
// already to tell where screen coordinates begin.
#pragma once

#include "vesk/gui/Window.h"

namespace vesk::gui {

class IFrameWindow : public virtual IWindow {};

}  // namespace vesk::gui
