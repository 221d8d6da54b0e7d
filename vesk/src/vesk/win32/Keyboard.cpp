#include "vesk/win32/Keyboard.h"

namespace vesk::win32 {

CKeyboardManager::CKeyboardManager() : m_mutex(createMutex()) {}

bool CKeyboardManager::isKeyDown(int32_t keyCode) {
    CMutexLock lock(m_mutex);
    return m_down.count(keyCode) != 0;
}

void CKeyboardManager::setKeyDown(int32_t keyCode, bool down) {
    if (keyCode == 0) return;
    CMutexLock lock(m_mutex);
    if (down)
        m_down.insert(keyCode);
    else
        m_down.erase(keyCode);
}

void CKeyboardManager::releaseAllKeys() {
    CMutexLock lock(m_mutex);
    m_down.clear();
}

}  // namespace vesk::win32

namespace vesk {
void createKeyboardManager(P<IKeyboardManager>& out) { out = create<win32::CKeyboardManager>(); }
}  // namespace vesk

VESK_DEFINE_GLOBAL(vesk::IKeyboardManager, vesk::createKeyboardManager)
