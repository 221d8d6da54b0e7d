// The core check box (a wxCheckBox) and the core drop list (a wxComboBox, or a wxChoice for a plain list).
#pragma once

#include "vesk/gui/CheckBox.h"
#include "vesk/gui/win32/CoreWindow.h"

class wxItemContainer;

namespace vesk::gui::win32 {

class CCoreCheckBox : public CCoreWindow, public virtual ICoreCheckBox {
public:
    CCoreCheckBox(ICheckBox* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd);

    // Touches the control only when the state differs from the last one set or read.
    void setChecked(bool checked) override;
    bool isChecked() override;
    CSize getWindowSizeForContentSize(const CSize& size) override;
    CSizeHint computePreferredSize(int32_t kind) override;

protected:
    bool handleMessage(wxEvent& event) override;

private:
    P<ICheckBox> m_owner;
    bool m_checked = false;
};

class CCoreDropList : public CCoreWindow, public virtual ICoreDropList {
public:
    CCoreDropList(IDropList* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd);

    void itemInserted(int32_t index, IDropListItem* item) override;
    void itemRemoved(IDropListItem* item, int32_t index) override;
    void allItemsRemoved() override;
    int32_t indexOfItem(IDropListItem* item) override;
    void setSelectedIndex(int32_t index) override;
    int32_t itemChanged(IDropListItem* item) override;
    void addTextChangeListenerObserved(IDropListTextChangeListener* listener) override { m_listeners.addFrail(listener); }
    void addTextChangeListener(IDropListTextChangeListener* listener) override { m_listeners.add(listener); }
    bool removeTextChangeListener(IDropListTextChangeListener* listener) override { return m_listeners.remove(listener); }

    CSize getWindowSizeForContentSize(const CSize& size) override;
    CSizeHint computePreferredSize(int32_t kind) override;
    // The rectangle layout gave the list; the window is taller by 20 lines for its drop-down part.
    void setRect(const CRect& rect) override;
    void setSize(const CSize& size) override;
    CRect getRect() override { return m_layoutRect; }
    CSize getSize() override { return CSize{m_layoutRect.width, m_layoutRect.height}; }

protected:
    bool handleMessage(wxEvent& event) override;

private:
    wxItemContainer* items();
    int32_t lineHeight();
    // The control's selection, -1 for none.
    int32_t currentSelection();
    void reportSelection();
    bool insertText(int32_t index, const String& text);

    CRect m_layoutRect{0, 0, 0, 0};
    TFrailArray<IDropListTextChangeListener> m_listeners;
    IDropList* m_owner;
    // Our own changes of the control's text are no user edits.
    int m_changing = 0;
};

class CCoreCheckBoxFactory : public CObject, public virtual ICoreCheckBoxFactory {
public:
    explicit CCoreCheckBoxFactory(IWin32WindowSystem* system) : m_system(system) {}
    P<ICoreCheckBox> create(IWindow* window, IValueList* options, bool flag) override;

private:
    IWin32WindowSystem* m_system;
};

class CCoreDropListFactory : public CObject, public virtual ICoreDropListFactory {
public:
    explicit CCoreDropListFactory(IWin32WindowSystem* system) : m_system(system) {}
    P<ICoreDropList> create(IWindow* window, IValueList* options, bool flag) override;

private:
    IWin32WindowSystem* m_system;
};

}  // namespace vesk::gui::win32
