// Escape as the X server delivers it, ahead of GDK: while a window of the program holds the pointer, GDK
// hands the program no key event, so a drag could not be called off from the keyboard.
#pragma once

#include <functional>

class wxWindow;

namespace med {

class CEscapeWatch {
public:
    // onEscape says whether it took the key; a key it takes goes nowhere else.
    explicit CEscapeWatch(std::function<bool()> onEscape) : m_onEscape(std::move(onEscape)) {}
    ~CEscapeWatch() { stop(); }
    CEscapeWatch(const CEscapeWatch&) = delete;
    CEscapeWatch& operator=(const CEscapeWatch&) = delete;

    // Watches the keys typed into window's top-level window (a dialog over it keeps its own Escape).
    void start(wxWindow* window);
    void stop();
    // Whether a key press with this keycode is Escape.
    static bool isEscape(unsigned keycode);
    // The keycode of a raw X event that is a key press and the X window it went to; 0 for any other event.
    static unsigned pressedKeycode(void* xevent, unsigned long& window);
    // Whether the key that went to window (the top-level window's own or its focus window inside) was taken.
    bool take(unsigned long window);

private:
    std::function<bool()> m_onEscape;
    unsigned long m_window = 0;
    bool m_watching = false;
};

}  // namespace med
