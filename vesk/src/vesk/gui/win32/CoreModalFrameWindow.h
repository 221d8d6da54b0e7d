// The core window of a modal frame: a frame that runs nested loops of the system's pump step until it is
// ended with a result. The first level disables the owner; the end gives it back, raised and focused.
#pragma once

#include <cstdint>

#include "vesk/gui/win32/CoreFrameWindow.h"

namespace vesk::gui::win32 {

class CCoreModalFrameWindow : public CCoreFrameWindow, public virtual ICoreModalFrameWindow {
public:
    CCoreModalFrameWindow(IModalFrameWindow* modal, IWin32WindowSystem* windowSystem, wxWindow* hwnd,
                          bool destroyWindowWithObject);
    ~CCoreModalFrameWindow() override;

    // ICoreModalFrameWindow
    void setDefaultResult(int32_t result) override { m_defaultResult = result; }
    int32_t runModalLoop() override;
    void endModal(int32_t result) override;

    void setVisible(bool visible) override;
    bool requestClose() override;

    int32_t getLoopDepth() const { return m_loopDepth; }

protected:
    bool onDestroy() override;

private:
    void giveOwnerBack(bool raise);

    IModalFrameWindow* m_modalWindow;
    P<IWindow> m_ownerWindow;
    int32_t m_loopDepth = 0;
    bool m_loopDone = false;
    bool m_ownerDisabled = false;
    int32_t m_resultCode = 0;
    int32_t m_defaultResult = 0;
};

class CCoreModalFrameWindowFactory : public CObject, public virtual ICoreModalFrameWindowFactory {
public:
    explicit CCoreModalFrameWindowFactory(IWin32WindowSystem* system) : m_system(system) {}
    P<ICoreModalFrameWindow> create(IWindow* window, IValueList* options, bool flag) override;

private:
    IWin32WindowSystem* m_system;
};

}  // namespace vesk::gui::win32
