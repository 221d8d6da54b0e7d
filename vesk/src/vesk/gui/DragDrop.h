// A drag of data out of a window; the drag-and-drop layer gives it its operations.
#pragma once

#include "vesk/Object.h"

namespace vesk::gui {

class IDragDropOperation : public virtual IBase {};

}  // namespace vesk::gui

namespace vesk::gui {

// What a window's drop target asks while data is dragged over it; the drag-and-drop layer gives it its
// operations.
class IDropTargetListener : public virtual IBase {};

}  // namespace vesk::gui
