// The core push button, a wxButton that tells its listeners of clicks, and the core image button, a
// control we paint: the system's push button, then its image and text through our drawing layer.
#pragma once

#include "vesk/gui/Button.h"
#include "vesk/gui/win32/CoreWindow.h"

namespace vesk::gui::win32 {

class CCoreButton : public CCoreWindow, public virtual ICoreButton {
public:
    CCoreButton(IButton* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd);

    void addButtonListener(IButtonListener* listener) override { m_listeners.add(listener); }
    void addButtonListenerObserved(IButtonListener* listener) override { m_listeners.addFrail(listener); }
    bool removeButtonListener(IButtonListener* listener) override { return m_listeners.remove(listener); }

    // Ampersands show as themselves: wx would take a single one for a mnemonic.
    void setText(const String& text) override;
    String getText() override;
    CSize getWindowSizeForContentSize(const CSize& size) override;
    CSizeHint computePreferredSize(int32_t kind) override;

    // Listeners newest first, then the click callbacks in order.
    void fireClick();

protected:
    bool handleMessage(wxEvent& event) override;
    // The text as the control holds it.
    String rawText();

private:
    IButton* m_owner;
    TFrailArray<IButtonListener> m_listeners;
};

class CDIBDraw;

class CCoreImageButton : public CCoreButton, public virtual ICoreImageButton {
public:
    CCoreImageButton(IImageButton* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd);

    void setImage(IImage* image) override { m_image = P<IImage>::share(image); }
    CSize getWindowSizeForContentSize(const CSize& size) override;
    CSizeHint computePreferredSize(int32_t kind) override;
    void setMouseInside(bool inside) override;

    // States of a picture of the button.
    enum : int32_t { kDisabled = 1, kPressed = 2, kHot = 4, kDefault = 8 };
    // The whole button of the size in the state onto a surface: the system's push button (or the
    // generic one without a visual style), then text and image. Needs no window on the screen.
    P<CDIBDraw> render(const CSize& size, int32_t state);
    // Where the content goes inside a button rectangle.
    CRect contentRect(const CRect& rect);
    // What a visual style that cannot be opened leaves: the generic drawing.
    void setVisualStyle(bool on) { m_themed = on; }
    bool isHot() const { return m_hot; }

protected:
    bool handleMessage(wxEvent& event) override;

private:
    void paint();
    int32_t currentState();
    uint32_t parentBackground();

    P<IImage> m_image;
    bool m_themed = true;
    bool m_hot = false;
    bool m_pressed = false;
};

class CCoreImageButtonFactory : public CObject, public virtual ICoreImageButtonFactory {
public:
    explicit CCoreImageButtonFactory(IWin32WindowSystem* system) : m_system(system) {}
    P<ICoreImageButton> create(IWindow* window, IValueList* options, bool flag) override;

private:
    IWin32WindowSystem* m_system;
};

class CCoreButtonFactory : public CObject, public virtual ICoreButtonFactory {
public:
    explicit CCoreButtonFactory(IWin32WindowSystem* system) : m_system(system) {}
    P<ICoreButton> create(IWindow* window, IValueList* options, bool flag) override;

private:
    IWin32WindowSystem* m_system;
};

}  // namespace vesk::gui::win32
