// The core push button: a wxButton that tells its listeners of clicks.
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

class CCoreButtonFactory : public CObject, public virtual ICoreButtonFactory {
public:
    explicit CCoreButtonFactory(IWin32WindowSystem* system) : m_system(system) {}
    P<ICoreButton> create(IWindow* window, IValueList* options, bool flag) override;

private:
    IWin32WindowSystem* m_system;
};

}  // namespace vesk::gui::win32
