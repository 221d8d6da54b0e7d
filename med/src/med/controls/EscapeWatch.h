// Escape as the X server delivers it, ahead of GDK: while a window of the program holds the pointer, GDK
// hands the program no key event, so a drag could not be called off from the keyboard.
#pragma once

#include <functional>

namespace med {

class CEscapeWatch {
public:
    // onEscape says whether it took the key; a key it takes goes nowhere else.
    explicit CEscapeWatch(std::function<bool()> onEscape) : m_onEscape(std::move(onEscape)) {}
    ~CEscapeWatch() { stop(); }
    CEscapeWatch(const CEscapeWatch&) = delete;
    CEscapeWatch& operator=(const CEscapeWatch&) = delete;

    void start();
    void stop();
    // Whether a key press with this keycode is Escape.
    static bool isEscape(unsigned keycode);
    // The key press's keycode of a raw X event, 0 for any other event.
    static unsigned pressedKeycode(void* xevent);
    bool take() { return m_onEscape && m_onEscape(); }

private:
    std::function<bool()> m_onEscape;
    bool m_watching = false;
};

}  // namespace med
