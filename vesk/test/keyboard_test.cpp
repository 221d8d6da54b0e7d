#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/defs.h>
#include <wx/init.h>

#include <string>

#include "vesk/Keyboard.h"
#include "vesk/win32/Keyboard.h"

using vesk::P;
using vesk::String;
using vesk::win32::CKeyboardManager;

namespace {

struct NamedCase {
    int32_t keyCode;
    int32_t virtualKey;
    int32_t wxKey;  // 0: no wx key
    const char* name;
};

const NamedCase kNamed[] = {
    {8, 8, WXK_BACK, "Backspace"},
    {9, 9, WXK_TAB, "Tab"},
    {27, 27, WXK_ESCAPE, "Escape"},
    {32, 32, WXK_SPACE, "Space"},
    {-1, 13, WXK_RETURN, "Enter"},
    {-2, 17, WXK_CONTROL, "Control"},
    {-3, 16, WXK_SHIFT, "Shift"},
    {-4, 18, WXK_ALT, "Alt"},
    {-5, 19, WXK_PAUSE, "Pause"},
    {-6, 34, WXK_PAGEDOWN, "PageDown"},
    {-7, 33, WXK_PAGEUP, "PageUp"},
    {-8, 35, WXK_END, "End"},
    {-9, 36, WXK_HOME, "Home"},
    {-10, 37, WXK_LEFT, "LeftArrow"},
    {-11, 39, WXK_RIGHT, "RightArrow"},
    {-12, 38, WXK_UP, "UpArrow"},
    {-13, 40, WXK_DOWN, "DownArrow"},
    {-14, 45, WXK_INSERT, "Insert"},
    {-15, 46, WXK_DELETE, "Delete"},
    {-18, 187, '+', "Add"},
    {-19, 189, '-', "Subtract"},
    {-20, 107, WXK_NUMPAD_ADD, "NumpadAdd"},
    {-21, 109, WXK_NUMPAD_SUBTRACT, "NumpadSubtract"},
    {-16, 93, WXK_WINDOWS_MENU, "Applications"},
    {-17, 95, 0, "Sleep"},
    {-60, 166, WXK_BROWSER_BACK, "BrowserBack"},
    {-61, 167, WXK_BROWSER_FORWARD, "BrowserForward"},
    {-62, 168, WXK_BROWSER_REFRESH, "BrowserRefresh"},
    {-63, 169, WXK_BROWSER_STOP, "BrowserStop"},
    {-64, 170, WXK_BROWSER_SEARCH, "BrowserSearch"},
    {-65, 171, WXK_BROWSER_FAVORITES, "Favorites"},
    {-66, 172, WXK_BROWSER_HOME, "BrowserHome"},
    {-67, 173, WXK_VOLUME_MUTE, "VolumeMute"},
    {-68, 174, WXK_VOLUME_DOWN, "VolumeDown"},
    {-69, 175, WXK_VOLUME_UP, "VolumeUp"},
    {-70, 176, WXK_MEDIA_NEXT_TRACK, "MediaNext"},
    {-71, 177, WXK_MEDIA_PREV_TRACK, "MediaPrev"},
    {-72, 178, WXK_MEDIA_STOP, "MediaStop"},
    {-73, 179, WXK_MEDIA_PLAY_PAUSE, "MediaPlayPause"},
    {-74, 180, WXK_LAUNCH_MAIL, "Mail"},
    {-75, 181, 0, "MediaSelect"},
    {-76, 182, WXK_LAUNCH_APP1, "LaunchApp1"},
    {-77, 183, WXK_LAUNCH_APP2, "LaunchApp2"},
};

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

class KeyboardManager : public ::testing::Test {
protected:
    P<CKeyboardManager> keyboard = vesk::create<CKeyboardManager>();
};

TEST_F(KeyboardManager, NamedKeysRoundTripThroughEveryTable) {
    for (const NamedCase& c : kNamed) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keyboard->getKeyName(c.keyCode).toStdString(), c.name);
        EXPECT_EQ(keyboard->getKeyCode(String::fromStdString(c.name)), c.keyCode);
        EXPECT_EQ(keyboard->getKeyCode(String::fromStdString(upper(c.name))), c.keyCode);
        EXPECT_EQ(keyboard->getVirtualKeyFromKeyCode(c.keyCode), c.virtualKey);
        EXPECT_EQ(keyboard->getKeyCodeFromVirtualKey(c.virtualKey), c.keyCode);
        EXPECT_EQ(keyboard->getWxKeyFromKeyCode(c.keyCode), c.wxKey);
        if (c.wxKey != 0) {
            EXPECT_EQ(keyboard->getKeyCodeFromWxKey(c.wxKey), c.keyCode);
        }
    }
}

TEST_F(KeyboardManager, FunctionKeys) {
    for (int n = 1; n <= 24; ++n) {
        SCOPED_TRACE(n);
        const int32_t code = -30 - n;
        EXPECT_EQ(vesk::keys::function(n), code);
        const std::string name = "F" + std::to_string(n);
        EXPECT_EQ(keyboard->getKeyName(code).toStdString(), name);
        EXPECT_EQ(keyboard->getKeyCode(String::fromStdString(name)), code);
        EXPECT_EQ(keyboard->getKeyCode(String::fromStdString("f" + std::to_string(n))), code);
        EXPECT_EQ(keyboard->getVirtualKeyFromKeyCode(code), 111 + n);
        EXPECT_EQ(keyboard->getKeyCodeFromVirtualKey(111 + n), code);
        EXPECT_EQ(keyboard->getWxKeyFromKeyCode(code), WXK_F1 + n - 1);
        EXPECT_EQ(keyboard->getKeyCodeFromWxKey(WXK_F1 + n - 1), code);
    }
    EXPECT_EQ(keyboard->getKeyName(-40).toStdString(), "F10");
    EXPECT_EQ(keyboard->getKeyCode(u"f10"), -40);
    EXPECT_EQ(keyboard->getKeyCode(u"F25"), 0);
}

TEST_F(KeyboardManager, DigitsAndLettersAreTheirCharacters) {
    for (int d = '0'; d <= '9'; ++d) {
        EXPECT_EQ(keyboard->getVirtualKeyFromKeyCode(d), d);
        EXPECT_EQ(keyboard->getKeyCodeFromVirtualKey(d), d);
        EXPECT_EQ(keyboard->getKeyCodeFromWxKey(d), d);
        EXPECT_EQ(keyboard->getWxKeyFromKeyCode(d), d);
    }
    for (int c = 'a'; c <= 'z'; ++c) {
        const int upperCase = c - 'a' + 'A';
        EXPECT_EQ(keyboard->getVirtualKeyFromKeyCode(c), upperCase);
        EXPECT_EQ(keyboard->getKeyCodeFromVirtualKey(upperCase), c);
        // wx names letter keys upper-case; a character code in lower case means the same key.
        EXPECT_EQ(keyboard->getKeyCodeFromWxKey(upperCase), c);
        EXPECT_EQ(keyboard->getKeyCodeFromWxKey(c), c);
        EXPECT_EQ(keyboard->getWxKeyFromKeyCode(c), upperCase);
        // No names: the character itself.
        EXPECT_EQ(keyboard->getKeyName(c), String::copyFromLatin1(reinterpret_cast<const char*>(&c), 1));
    }
}

TEST_F(KeyboardManager, NamesAndCodesAtTheEdges) {
    struct NameCase {
        int32_t code;
        const char16_t* name;  // null: the null String
    };
    for (const NameCase& c : {NameCase{'x', u"x"}, NameCase{'7', u"7"}, NameCase{',', u","},
                              NameCase{0x20AC, u"\u20AC"}, NameCase{'Q', u"Q"}, NameCase{-100, nullptr},
                              NameCase{-29, nullptr}, NameCase{0xD800, nullptr}, NameCase{0x110000, nullptr}}) {
        SCOPED_TRACE(c.code);
        String name = keyboard->getKeyName(c.code);
        if (c.name) {
            EXPECT_EQ(name, String(c.name));
        } else {
            EXPECT_TRUE(name.isNull());
        }
    }
    String none = keyboard->getKeyName(0);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_FALSE(none.isNull());

    struct CodeCase {
        const char16_t* name;
        int32_t code;
    };
    for (const CodeCase& c : {CodeCase{u"PAGEUP", -7}, CodeCase{u"pageup", -7}, CodeCase{u"q", 'q'},
                              CodeCase{u"Q", 81}, CodeCase{u"+", '+'}, CodeCase{u"", 0}, CodeCase{u"PgUp", 0},
                              CodeCase{u"Page Up", 0}}) {
        SCOPED_TRACE(String(c.name).toStdString());
        EXPECT_EQ(keyboard->getKeyCode(String(c.name)), c.code);
    }
    EXPECT_EQ(keyboard->getKeyCode(String()), 0);
    EXPECT_EQ(keyboard->getVirtualKeyFromKeyCode(81), 0);
}

TEST_F(KeyboardManager, CodesOutsideTheTablesGiveZero) {
    struct Case {
        const char* what;
        int32_t value;
    };
    for (const Case& c : {Case{"left Windows key", 0x5B}, Case{"numpad 0", 96}, Case{"nothing", 0},
                          Case{"F25", 136}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(keyboard->getKeyCodeFromVirtualKey(c.value), 0);
    }
    for (const Case& c : {Case{"Q", 81}, Case{"comma", ','}, Case{"unknown", -100}, Case{"zero", 0}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(keyboard->getVirtualKeyFromKeyCode(c.value), 0);
        EXPECT_EQ(keyboard->getWxKeyFromKeyCode(c.value), 0);
    }
    for (const Case& c : {Case{"windows left", WXK_WINDOWS_LEFT}, Case{"numpad 0", WXK_NUMPAD0},
                          Case{"comma", ','}, Case{"F25", WXK_F24 + 1}, Case{"none", WXK_NONE}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(keyboard->getKeyCodeFromWxKey(c.value), 0);
    }
}

TEST_F(KeyboardManager, NumberPadAndShiftedKeysMapToTheirMainKey) {
    struct Case {
        int32_t wxKey;
        int32_t code;
    };
    for (const Case& c : {Case{WXK_NUMPAD_ENTER, -1}, Case{WXK_NUMPAD_LEFT, -10}, Case{WXK_NUMPAD_PAGEUP, -7},
                          Case{WXK_NUMPAD_DELETE, -15}, Case{WXK_NUMPAD_TAB, 9}, Case{'=', -18}, Case{'_', -19},
                          Case{WXK_ADD, -20}, Case{WXK_SUBTRACT, -21}}) {
        SCOPED_TRACE(c.wxKey);
        EXPECT_EQ(keyboard->getKeyCodeFromWxKey(c.wxKey), c.code);
        // Back to the main key, never the number pad's.
        EXPECT_NE(keyboard->getWxKeyFromKeyCode(c.code), c.wxKey);
        EXPECT_EQ(keyboard->getKeyCodeFromWxKey(keyboard->getWxKeyFromKeyCode(c.code)), c.code);
    }
}

TEST_F(KeyboardManager, ReportedKeysAreDownUntilReleased) {
    EXPECT_TRUE(keyboard->isKeyStateAvailable());
    EXPECT_FALSE(keyboard->isKeyDown(vesk::keys::kShift));
    keyboard->setKeyDown(vesk::keys::kShift, true);
    keyboard->setKeyDown('k', true);
    keyboard->setKeyDown(0, true);
    EXPECT_TRUE(keyboard->isKeyDown(vesk::keys::kShift));
    EXPECT_TRUE(keyboard->isKeyDown('k'));
    EXPECT_FALSE(keyboard->isKeyDown(0));
    keyboard->setKeyDown('k', false);
    EXPECT_FALSE(keyboard->isKeyDown('k'));
    // A code the manager does not know is never down.
    keyboard->setKeyDown('Q', true);
    EXPECT_FALSE(keyboard->isKeyDown('Q'));
    EXPECT_FALSE(keyboard->isKeyDownAsync('Q'));
    // Without a GUI application the reported state is all there is.
    EXPECT_TRUE(keyboard->isKeyDownAsync(vesk::keys::kShift));
    keyboard->releaseAllKeys();
    EXPECT_FALSE(keyboard->isKeyDown(vesk::keys::kShift));
}

TEST_F(KeyboardManager, AsyncStateIsThePhysicalOneInAGuiApplication) {
    int argc = 1;
    char name[] = "vesk_keyboard_test";
    char* argv[] = {name, nullptr};
    wxApp::SetInstance(new wxApp());
    ASSERT_TRUE(wxEntryStart(argc, argv)) << "needs a display: run under xvfb-run";
    // Nothing presses keys on the test display: reported presses do not count as physical ones.
    keyboard->setKeyDown(vesk::keys::kControl, true);
    keyboard->setKeyDown('a', true);
    EXPECT_FALSE(keyboard->isKeyDownAsync(vesk::keys::kControl));
    EXPECT_FALSE(keyboard->isKeyDownAsync('a'));
    EXPECT_FALSE(keyboard->isKeyDownAsync(-40));
    EXPECT_TRUE(keyboard->isKeyDown(vesk::keys::kControl));
    wxEntryCleanup();
}

TEST(KeyboardGlobal, TheGlobalServiceIsThePlatformManager) {
    P<vesk::IKeyboardManager> keyboard = vesk::getGlobal<vesk::IKeyboardManager>();
    ASSERT_NE(keyboard, nullptr);
    auto* platform = vesk::castTo<vesk::win32::IWin32KeyboardManager>(keyboard);
    EXPECT_EQ(platform->getKeyCodeFromVirtualKey(13), -1);
    EXPECT_EQ(platform->getVirtualKeyFromKeyCode(-1), 13);
    EXPECT_EQ(platform->getVirtualKeyFromKeyCode('a'), 65);
    EXPECT_EQ(platform->getKeyCodeFromVirtualKey(65), 'a');
}

}  // namespace
