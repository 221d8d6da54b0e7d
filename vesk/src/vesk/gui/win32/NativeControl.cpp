/*
 * Finds the wx window in which a control is to be made, going through its parent's core window,
 * which also hands out the control's identifier.
 */
#include "vesk/gui/win32/NativeControl.h"

#include "vesk/Exception.h"

namespace vesk::gui::win32 {

wxWindow* nativeParentOf(IWindow* window, int32_t* childId) {
    P<IWindow> parent = window ? window->getParent() : nullptr;
    if (!parent) throw CInvalidArgError(u"a window without parent", u"nativeParentOf");
    P<ICoreWindow> parentCore = parent->getCoreWindow();
    auto* native = castTo<IWin32CoreWindow>(parentCore.get());
    // Both checks come before the identifier is allocated, so a failed call uses none up.
    if (!native || !native->getHWND()) throw CInvalidArgError(u"a parent without native window", u"nativeParentOf");
    *childId = native->allocateChildId();
    return native->getHWND();
}

}  // namespace vesk::gui::win32
