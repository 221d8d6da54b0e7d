// The core radio select field (a wxRadioButton that the owner checks) and the core tab view (a wxNotebook
// with empty pages, whose owner's content window lies over the page area).
#pragma once

#include "vesk/gui/TabView.h"
#include "vesk/gui/win32/CoreWindow.h"

typedef struct _GtkWidget GtkWidget;

namespace vesk::gui::win32 {

class CCoreSelectField : public CCoreWindow, public virtual ICoreSelectField {
public:
    CCoreSelectField(ISelectField* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd);
    ~CCoreSelectField() override;

    void setSelected(bool selected) override;
    bool isSelected() override;
    CSize getWindowSizeForContentSize(const CSize& size) override;
    CSizeHint computePreferredSize(int32_t kind) override;

protected:
    bool onDestroy() override;

private:
    static void onClicked(GtkWidget* widget, CCoreSelectField* self);

    P<ISelectField> m_owner;
    bool m_checked = false;
    void releasePartner();

    GtkWidget* m_widget = nullptr;
    GtkWidget* m_partner = nullptr;
    int m_changing = 0;
};

class CCoreTabView : public CCoreWindow, public virtual ICoreTabView {
public:
    CCoreTabView(ITabView* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd);

    void insertTab(int32_t index, ITab* tab) override;
    // An index the control lacks changes nothing, the count included.
    void removeTab(int32_t index) override;
    void removeAllTabs() override;
    void setSelection(int32_t index) override;
    void updateTab(ITab* tab) override;

    void setRect(const CRect& rect) override;
    CSize getWindowSizeForClientSize(const CSize& size) override;
    CSize getClientSizeForWindowSize(const CSize& size) override;

    int32_t getTabCount() const { return m_tabCount; }
    // The control's current tab; -1 while the owner chose none, though GTK always shows one.
    int32_t currentSelection();
    // The page area in the view's client coordinates for a view of the size.
    CRect pageAreaFor(const CSize& size);

protected:
    bool handleMessage(wxEvent& event) override;
    virtual void onSelectionChanged();

private:
    ITabView* m_owner;
    int32_t m_tabCount = 0;
    bool m_noSelection = false;
    int m_changing = 0;
};

class CCoreSelectFieldFactory : public CObject, public virtual ICoreSelectFieldFactory {
public:
    explicit CCoreSelectFieldFactory(IWin32WindowSystem* system) : m_system(system) {}
    P<ICoreSelectField> create(IWindow* window, IValueList* options, bool flag) override;

private:
    IWin32WindowSystem* m_system;
};

class CCoreTabViewFactory : public CObject, public virtual ICoreTabViewFactory {
public:
    explicit CCoreTabViewFactory(IWin32WindowSystem* system) : m_system(system) {}
    P<ICoreTabView> create(IWindow* window, IValueList* options, bool flag) override;

private:
    IWin32WindowSystem* m_system;
};

}  // namespace vesk::gui::win32
