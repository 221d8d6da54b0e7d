// A window system with no platform behind it: the base's registry and workers, every platform
// operation answering nothing.
#pragma once

#include "vesk/gui/WindowSystem.h"

namespace vesk::test {

class CBareWindowSystem : public gui::CWindowSystemBase {
public:
    P<gui::IMouseCursor> getMouseCursor(int32_t) override { return nullptr; }
    P<gui::IFont> getDefaultFont() override { return nullptr; }
    P<gui::IDragDropOperation> createDragDropOperation(IBase*, int32_t, int32_t) override { return nullptr; }
    gui::CSize getScreenSize() override { return {}; }
    gui::CPoint getCursorPosition() override { return {}; }
    CRect getWorkArea() override { return {}; }
    void resetMessageWindow(bool) override {}
    P<gui::IImageDraw> createImageDraw(const gui::CSize&) override { return nullptr; }
};

}  // namespace vesk::test
