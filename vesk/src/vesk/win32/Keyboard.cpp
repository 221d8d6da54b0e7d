/*
 * Six lookup tables, filled once by the constructor and not written afterwards, carry the
 * translations between key codes, virtual keys, names and wx keys, so lookups take no lock. The
 * set of pressed keys is the state that changes; the mutex guards it. Key handling writes that set
 * through setKeyDown and releaseAllKeys, and isKeyDown reads it. isKeyDownAsync asks wx for the
 * physical state where wx can answer and falls back on the same set where it cannot.
 */
#include "vesk/win32/Keyboard.h"

#include <wx/app.h>
#include <wx/defs.h>
#include <wx/thread.h>
#include <wx/utils.h>

namespace vesk::win32 {

namespace {

// A key with a name of its own. Its row fills four tables at once, so a key code or virtual key
// may stand in only one row: PageDown, for example, links -6, 34 and its name in both directions.
struct NamedKey {
    int32_t keyCode;
    int32_t virtualKey;
    const char16_t* name;
};

// In the order they are entered.
const NamedKey kNamedKeys[] = {
    {8, 8, u"Backspace"},       {9, 9, u"Tab"},
    {27, 27, u"Escape"},        {32, 32, u"Space"},
    {-1, 13, u"Enter"},         {-2, 17, u"Control"},
    {-3, 16, u"Shift"},         {-4, 18, u"Alt"},
    {-5, 19, u"Pause"},         {-6, 34, u"PageDown"},
    {-7, 33, u"PageUp"},        {-8, 35, u"End"},
    {-9, 36, u"Home"},          {-10, 37, u"LeftArrow"},
    {-11, 39, u"RightArrow"},   {-12, 38, u"UpArrow"},
    {-13, 40, u"DownArrow"},    {-14, 45, u"Insert"},
    {-15, 46, u"Delete"},       {-18, 187, u"Add"},
    {-19, 189, u"Subtract"},    {-20, 107, u"NumpadAdd"},
    {-21, 109, u"NumpadSubtract"}, {-16, 93, u"Applications"},
    {-17, 95, u"Sleep"},        {-60, 166, u"BrowserBack"},
    {-61, 167, u"BrowserForward"}, {-62, 168, u"BrowserRefresh"},
    {-63, 169, u"BrowserStop"}, {-64, 170, u"BrowserSearch"},
    {-65, 171, u"Favorites"},   {-66, 172, u"BrowserHome"},
    {-67, 173, u"VolumeMute"},  {-68, 174, u"VolumeDown"},
    {-69, 175, u"VolumeUp"},    {-70, 176, u"MediaNext"},
    {-71, 177, u"MediaPrev"},   {-72, 178, u"MediaStop"},
    {-73, 179, u"MediaPlayPause"}, {-74, 180, u"Mail"},
    {-75, 181, u"MediaSelect"}, {-76, 182, u"LaunchApp1"},
    {-77, 183, u"LaunchApp2"},
};

// One wx key for a key code. Several rows may share a key code, but just one of them may be
// primary, since the way back can hold a single wx key.
struct WxKey {
    int32_t keyCode;
    int32_t wxKey;
    // The one the key code maps back to.
    bool primary;
};

// The wx keys of the named keys. Sleep and MediaSelect have none. The "+" and "-" keys of the main
// block arrive as their characters, shifted or not.
const WxKey kWxKeys[] = {
    {8, WXK_BACK, true},
    {9, WXK_TAB, true},
    {9, WXK_NUMPAD_TAB, false},
    {27, WXK_ESCAPE, true},
    {32, WXK_SPACE, true},
    {32, WXK_NUMPAD_SPACE, false},
    {-1, WXK_RETURN, true},
    {-1, WXK_NUMPAD_ENTER, false},
    {-2, WXK_CONTROL, true},
    {-3, WXK_SHIFT, true},
    {-4, WXK_ALT, true},
    {-5, WXK_PAUSE, true},
    {-6, WXK_PAGEDOWN, true},
    {-6, WXK_NUMPAD_PAGEDOWN, false},
    {-7, WXK_PAGEUP, true},
    {-7, WXK_NUMPAD_PAGEUP, false},
    {-8, WXK_END, true},
    {-8, WXK_NUMPAD_END, false},
    {-9, WXK_HOME, true},
    {-9, WXK_NUMPAD_HOME, false},
    {-10, WXK_LEFT, true},
    {-10, WXK_NUMPAD_LEFT, false},
    {-11, WXK_RIGHT, true},
    {-11, WXK_NUMPAD_RIGHT, false},
    {-12, WXK_UP, true},
    {-12, WXK_NUMPAD_UP, false},
    {-13, WXK_DOWN, true},
    {-13, WXK_NUMPAD_DOWN, false},
    {-14, WXK_INSERT, true},
    {-14, WXK_NUMPAD_INSERT, false},
    {-15, WXK_DELETE, true},
    {-15, WXK_NUMPAD_DELETE, false},
    {-18, '+', true},
    {-18, '=', false},
    {-19, '-', true},
    {-19, '_', false},
    {-20, WXK_NUMPAD_ADD, true},
    {-20, WXK_ADD, false},
    {-21, WXK_NUMPAD_SUBTRACT, true},
    {-21, WXK_SUBTRACT, false},
    {-16, WXK_WINDOWS_MENU, true},
    {-60, WXK_BROWSER_BACK, true},
    {-61, WXK_BROWSER_FORWARD, true},
    {-62, WXK_BROWSER_REFRESH, true},
    {-63, WXK_BROWSER_STOP, true},
    {-64, WXK_BROWSER_SEARCH, true},
    {-65, WXK_BROWSER_FAVORITES, true},
    {-66, WXK_BROWSER_HOME, true},
    {-67, WXK_VOLUME_MUTE, true},
    {-68, WXK_VOLUME_DOWN, true},
    {-69, WXK_VOLUME_UP, true},
    {-70, WXK_MEDIA_NEXT_TRACK, true},
    {-71, WXK_MEDIA_PREV_TRACK, true},
    {-72, WXK_MEDIA_STOP, true},
    {-73, WXK_MEDIA_PLAY_PAUSE, true},
    {-74, WXK_LAUNCH_MAIL, true},
    {-76, WXK_LAUNCH_APP1, true},
    {-77, WXK_LAUNCH_APP2, true},
};

bool isModifier(int32_t wxKey) { return wxKey == WXK_CONTROL || wxKey == WXK_SHIFT || wxKey == WXK_ALT; }

// wx answers the physical state only on the GUI thread of a GUI application, and away from X11 only
// for the modifiers.
bool canAskWx(int32_t wxKey) {
    // A false answer here is no error: isKeyDownAsync then uses the reported key state.
    if (!wxTheApp || !wxTheApp->IsGUI() || !wxIsMainThread()) return false;
    if (isModifier(wxKey)) return true;
    return wxGetDisplayInfo().type == wxDisplayX11;
}

}  // namespace

CKeyboardManager::CKeyboardManager() : m_mutex(createMutex()) {
    for (const NamedKey& k : kNamedKeys) enter(k.keyCode, k.virtualKey, String(k.name));
    // F1 to F24 take the virtual keys 112 to 135: n = 1 gives 111 + 1 = 112.
    for (int n = 1; n <= 24; ++n) enter(keys::function(n), 111 + n, String(u"F") + String::fromInt(n));
    // Digits and letters are entered without names. getKeyName and getKeyCode handle them as plain
    // characters, so the key "5" is 53 as key code, as virtual key and as character.
    for (int d = '0'; d <= '9'; ++d) {
        m_virtualToCode.set(d, d);
        m_codeToVirtual.set(d, d);
    }
    // A letter's key code is its lower-case character and its virtual key the upper-case one: 'a'
    // pairs 97 with 97 - 97 + 65 = 65.
    for (int c = 'a'; c <= 'z'; ++c) {
        m_virtualToCode.set(c - 'a' + 'A', c);
        m_codeToVirtual.set(c, c - 'a' + 'A');
    }

    for (const WxKey& k : kWxKeys) enterWx(k.keyCode, k.wxKey, k.primary);
    // Counts on wx numbering its function keys in one unbroken run from WXK_F1.
    for (int n = 1; n <= 24; ++n) enterWx(keys::function(n), WXK_F1 + n - 1, true);
    for (int d = '0'; d <= '9'; ++d) enterWx(d, d, true);
    // Both cases of a letter lead to the lower-case key code, but only the upper-case one is the
    // way back: 65 and 97 both give 97, while 97 gives 65.
    for (int c = 'a'; c <= 'z'; ++c) {
        enterWx(c, c - 'a' + 'A', true);
        enterWx(c, c, false);
    }
}

// The name is a lower-case key in one table, so that getKeyCode can ignore case, and keeps its
// spelling in the other for getKeyName.
void CKeyboardManager::enter(int32_t keyCode, int32_t virtualKey, const String& name) {
    m_virtualToCode.set(virtualKey, keyCode);
    m_codeToVirtual.set(keyCode, virtualKey);
    m_nameToCode.set(name.toLower(), keyCode);
    m_codeToName.set(keyCode, name);
}

// Both WXK_RETURN and WXK_NUMPAD_ENTER are entered for -1, but only the primary WXK_RETURN is what
// -1 translates back to.
void CKeyboardManager::enterWx(int32_t keyCode, int32_t wxKey, bool primary) {
    m_wxToCode.set(wxKey, keyCode);
    if (primary) m_codeToWx.set(keyCode, wxKey);
}

bool CKeyboardManager::isKeyDown(int32_t keyCode) {
    // A code without a virtual key counts as not down, even if setKeyDown has recorded it;
    // setKeyDown makes no such check.
    if (!m_codeToVirtual.contains(keyCode)) return false;
    CMutexLock lock(m_mutex);
    return m_down.count(keyCode) != 0;
}

// Sleep and MediaSelect have no wx key, so their answer comes from the reported state on every
// thread.
bool CKeyboardManager::isKeyDownAsync(int32_t keyCode) {
    if (!m_codeToVirtual.contains(keyCode)) return false;
    int32_t wxKey = getWxKeyFromKeyCode(keyCode);
    if (wxKey != 0 && canAskWx(wxKey)) {
        // Letters are asked by their upper-case key, as wx names them.
        return wxGetKeyState(wxKeyCode(wxKey));
    }
    // Taken only for the fallback, so the mutex is not held while wx is asked.
    CMutexLock lock(m_mutex);
    return m_down.count(keyCode) != 0;
}

String CKeyboardManager::getKeyName(int32_t keyCode) {
    if (keyCode == 0) return String::makeEmpty();
    String name;
    // Names go before characters: 32 answers "Space", not a blank.
    if (m_codeToName.get(keyCode, name)) return name;
    // Code points only: a surrogate or a number past Unicode is no character.
    if (keyCode > 0 && keyCode <= 0x10FFFF && (keyCode < 0xD800 || keyCode > 0xDFFF)) {
        const uint32_t c[1] = {uint32_t(keyCode)};
        return String::copyFromUTF32(c, 1);
    }
    // Reached by negative codes without a name, surrogates and numbers above 0x10FFFF.
    return String();
}

// Named keys are found in any case: "pagedown" and "PageDown" both give -6. Other text counts only
// if its length is 1, and then its character is the code: "a" gives 97. Null, empty and unknown
// longer names give 0.
int32_t CKeyboardManager::getKeyCode(const String& name) {
    if (name.isNull() || name.isEmpty()) return 0;
    int32_t code = 0;
    if (m_nameToCode.get(name.toLower(), code)) return code;
    if (name.length() == 1) return int32_t(name->charAt(0));
    return 0;
}

int32_t CKeyboardManager::getKeyCodeFromVirtualKey(int32_t virtualKey) {
    int32_t code = 0;
    return m_virtualToCode.get(virtualKey, code) ? code : 0;
}

int32_t CKeyboardManager::getVirtualKeyFromKeyCode(int32_t keyCode) {
    int32_t vk = 0;
    return m_codeToVirtual.get(keyCode, vk) ? vk : 0;
}

int32_t CKeyboardManager::getKeyCodeFromWxKey(int32_t wxKey) {
    int32_t code = 0;
    return m_wxToCode.get(wxKey, code) ? code : 0;
}

int32_t CKeyboardManager::getWxKeyFromKeyCode(int32_t keyCode) {
    int32_t wxKey = 0;
    return m_codeToWx.get(keyCode, wxKey) ? wxKey : 0;
}

void CKeyboardManager::setKeyDown(int32_t keyCode, bool down) {
    // The translations answer 0 for an unknown key, so callers may pass their result on without
    // testing it.
    if (keyCode == 0) return;
    CMutexLock lock(m_mutex);
    // A set holds a key once however often its press is reported, so one release clears it after
    // auto-repeat. Releasing a key that is not down changes nothing.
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
