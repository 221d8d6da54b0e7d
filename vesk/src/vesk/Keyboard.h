// The process-wide keyboard manager: the foundation's own key codes, their names, and which keys are
// down. A printable key is its character (lower-case letters, digits, and 8, 9, 27, 32 for Backspace,
// Tab, Escape, Space); every other key has a negative code.
#pragma once

#include <cstdint>

#include "vesk/GlobalObjFactory.h"
#include "vesk/Object.h"
#include "vesk/String.h"

namespace vesk {

// Foundation key codes of the keys without a character of their own.
namespace keys {
constexpr int32_t kBackspace = 8;
constexpr int32_t kTab = 9;
constexpr int32_t kEscape = 27;
constexpr int32_t kSpace = 32;
constexpr int32_t kEnter = -1;
constexpr int32_t kControl = -2;
constexpr int32_t kShift = -3;
constexpr int32_t kAlt = -4;
constexpr int32_t kPause = -5;
constexpr int32_t kPageDown = -6;
constexpr int32_t kPageUp = -7;
constexpr int32_t kEnd = -8;
constexpr int32_t kHome = -9;
constexpr int32_t kLeftArrow = -10;
constexpr int32_t kRightArrow = -11;
constexpr int32_t kUpArrow = -12;
constexpr int32_t kDownArrow = -13;
constexpr int32_t kInsert = -14;
constexpr int32_t kDelete = -15;
constexpr int32_t kApplications = -16;
constexpr int32_t kSleep = -17;
constexpr int32_t kAdd = -18;
constexpr int32_t kSubtract = -19;
constexpr int32_t kNumpadAdd = -20;
constexpr int32_t kNumpadSubtract = -21;
// F1 is -31, Fn is -30 - n, up to F24 (-54).
constexpr int32_t function(int n) { return -30 - n; }
}  // namespace keys

class IKeyboardManager : public virtual IBase {
public:
    // Whether the key is down as far as the input handled so far says; false for a code the manager
    // does not know.
    virtual bool isKeyDown(int32_t keyCode) = 0;
    virtual bool isKeyStateAvailable() = 0;
    // Whether the key is down at this moment.
    virtual bool isKeyDownAsync(int32_t keyCode) = 0;
    // 0 gives "", a named key its name, another positive code its character, another negative code the
    // null String.
    virtual String getKeyName(int32_t keyCode) = 0;
    // Names compare ignoring case; else a one-character name gives that character unchanged; else 0.
    virtual int32_t getKeyCode(const String& name) = 0;
};

// Creator of the global service.
void createKeyboardManager(P<IKeyboardManager>& out);

}  // namespace vesk

VESK_DECLARE_GLOBAL(vesk::IKeyboardManager)
