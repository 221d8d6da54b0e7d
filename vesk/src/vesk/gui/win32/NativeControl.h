// Helpers of the native controls: their parent window, their creation and their listener lists.
#pragma once

#include <wx/settings.h>
#include <cstdio>
#include <wx/window.h>

#include "vesk/FrailArray.h"
#include "vesk/gui/win32/CoreWindow.h"

namespace vesk::gui::win32 {

// The parent's native window and the next child identifier for a control of the window. Raises
// CCastError when the parent's core window is not one of ours.
wxWindow* nativeParentOf(IWindow* window, int32_t* childId);

// Makes the wx control through make(parent, id), hidden when the owner is, and the core window of kind
// Core over it; the control goes again when the core window cannot be made.
template <class Core, class Owner, class Make>
P<Core> createControlCore(IWindow* window, IWin32WindowSystem* system, Make&& make) {
    auto* owner = castTo<Owner>(static_cast<IBase*>(window));
    int32_t id = 0;
    wxWindow* parent = nativeParentOf(window, &id);
    wxWindow* hwnd = make(parent, id);
    if (!window->isVisible()) hwnd->Hide();
    try {
        return vesk::create<Core>(owner, system, hwnd);
    } catch (...) {
        hwnd->Destroy();
        throw;
    }
}

// A system metric in pixels; GTK answers -1 for some, which then count as the fallback.
inline int32_t systemMetric(wxSystemMetric metric, int32_t fallback) {
    const int value = wxSystemSettings::GetMetric(metric);
    return value < 0 ? fallback : value;
}

// A problem a control meets inside a wx callback, where nothing may be raised.
inline void logControlProblem(const char* component, const char* what) {
    std::fprintf(stderr, "%s: %s\n", component, what);
}

}  // namespace vesk::gui::win32
