// The platform keyboard manager. There is no system-wide key state to ask here, so the toolkit's key
// events report presses and releases to it, and it answers from what it was told.
#pragma once

#include <set>

#include "vesk/Keyboard.h"
#include "vesk/Mutex.h"

namespace vesk::win32 {

class CKeyboardManager : public CObject, public virtual IKeyboardManager {
public:
    CKeyboardManager();

    bool isKeyDown(int32_t keyCode) override;

    // Called by the toolkit's key handling with the foundation key code (0 is no key and is ignored).
    void setKeyDown(int32_t keyCode, bool down);
    // Focus left the application: no key can be known as down any more.
    void releaseAllKeys();

private:
    P<IMutex> m_mutex;
    std::set<int32_t> m_down;
};

}  // namespace vesk::win32
