// The platform keyboard manager. Its tables translate between the foundation's key codes, the design's
// virtual-key codes (kept so that stored shortcuts and callers keep their meaning) and the toolkit's
// wx key codes. Key state comes from the toolkit's key events, which report presses and releases here;
// the physical state is asked of wx on the GUI thread.
#pragma once

#include <set>

#include "vesk/HashTable.h"
#include "vesk/Keyboard.h"
#include "vesk/Mutex.h"

namespace vesk::win32 {

class IWin32KeyboardManager : public virtual IKeyboardManager {
public:
    // 0 for a virtual key without a foundation key.
    virtual int32_t getKeyCodeFromVirtualKey(int32_t virtualKey) = 0;
    // 0 for a code without a virtual key.
    virtual int32_t getVirtualKeyFromKeyCode(int32_t keyCode) = 0;
    // The same for the wx key codes (WXK_*, and characters, letters upper-case) of key events; keys on
    // the number pad that stand for a main key map to that key.
    virtual int32_t getKeyCodeFromWxKey(int32_t wxKey) = 0;
    virtual int32_t getWxKeyFromKeyCode(int32_t keyCode) = 0;
    // Called by the toolkit's key handling with the foundation key code (0 is no key and is ignored).
    virtual void setKeyDown(int32_t keyCode, bool down) = 0;
    // Focus left the application: no key can be known as down any more.
    virtual void releaseAllKeys() = 0;
};

class CKeyboardManager : public CObject, public virtual IWin32KeyboardManager {
public:
    CKeyboardManager();

    bool isKeyDown(int32_t keyCode) override;
    bool isKeyStateAvailable() override { return true; }
    bool isKeyDownAsync(int32_t keyCode) override;
    String getKeyName(int32_t keyCode) override;
    int32_t getKeyCode(const String& name) override;

    int32_t getKeyCodeFromVirtualKey(int32_t virtualKey) override;
    int32_t getVirtualKeyFromKeyCode(int32_t keyCode) override;
    int32_t getKeyCodeFromWxKey(int32_t wxKey) override;
    int32_t getWxKeyFromKeyCode(int32_t keyCode) override;
    void setKeyDown(int32_t keyCode, bool down) override;
    void releaseAllKeys() override;

private:
    void enter(int32_t keyCode, int32_t virtualKey, const String& name);
    void enterWx(int32_t keyCode, int32_t wxKey, bool primary);

    TSimpleHashTable<int, int> m_virtualToCode;
    TSimpleHashTable<int, int> m_codeToVirtual;
    TSimpleHashTable<String, int> m_nameToCode;
    TSimpleHashTable<int, String> m_codeToName;
    TSimpleHashTable<int, int> m_wxToCode;
    TSimpleHashTable<int, int> m_codeToWx;

    P<IMutex> m_mutex;
    std::set<int32_t> m_down;
};

}  // namespace vesk::win32
