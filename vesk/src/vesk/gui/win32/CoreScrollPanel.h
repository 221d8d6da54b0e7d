// The core scroll panel (a wxWindow with its own scroll bars) and its content and top panes (plain
// wxWindows). The owner keeps the position and moves the panes; the core measures and steps.
#pragma once

#include "vesk/gui/ScrollPanel.h"
#include "vesk/gui/win32/CoreWindow.h"

namespace vesk::gui::win32 {

// Holds only numbers derived from the owner and the panel's size; apart from the bar flags and the
// wheel switch, updateScrollBars() can rebuild them all.
class CCoreScrollPanel : public CCoreWindow, public virtual ICoreScrollPanel {
public:
    CCoreScrollPanel(IScrollPanel* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd);

    void setScrollBars(int32_t flags) override;
    // Moves the thumbs without telling the owner, so the owner can call it from its own scrolling
    // without starting another round.
    void setScrollPosition(const CPoint& position) override;
    // Renews this one step only; pages, limits and bars stay as they were.
    void updateHorizontalLineStep() override;
    void updateVerticalLineStep() override;
    // Read at each wheel event, so a change needs no update of the bars.
    void setWheelScrolling(bool on) override { m_wheelScrolling = on; }
    CSize getViewportSize() override;
    // The viewport a panel of the given size would have; the panel itself is not resized.
    CSize getViewportSizeFor(const CSize& size) override;
    void updateScrollBars() override;

    CSizeHint computePreferredSize(int32_t kind) override;
    CSize getWindowSizeForContentSize(const CSize& size) override;

    // wx's scroll codes as the line, page and thumb moves of one bar.
    enum : int32_t { kLineBack = 0, kLineForward = 1, kPageBack = 2, kPageForward = 3, kThumb = 5, kOther = 8 };
    // A move of the panel's own bar: the position clamped to the range reaches the owner.
    void scrollBy(bool horizontal, int32_t code, int32_t thumbPosition);

    int32_t getVerticalPageStep() const { return m_vPage; }
    int32_t getHorizontalPageStep() const { return m_hPage; }
    int32_t getVerticalLineStep() const { return m_vLine; }
    int32_t getHorizontalLineStep() const { return m_hLine; }

protected:
    bool onMouseWheel(int32_t delta, const CPoint& point) override;
    bool handleMessage(wxEvent& event) override;

private:
    // Reads the bar flags, since only a permitted bar takes room away.
    CSize viewportFor(const CSize& panel, const CSize& content, const CSize& top);
    static CSize currentSizeOf(IWindow* pane);
    static CSizeHint hintOf(IWindow* pane, int32_t kind);

    // A plain pointer that holds no reference: the owner must outlive this object, and
    // handleMessage shares it for the length of a scroll.
    IScrollPanel* m_owner;
    // Steps in pixels, taken from the last measured viewport and therefore out of date after a
    // resize until they are renewed.
    int32_t m_hLine = 0, m_vLine = 0, m_hPage = 0, m_vPage = 0;
    int32_t m_scrollBars = 0;
    bool m_wheelScrolling = false;
    // Highest scroll positions, never below 0; the lowest is 0 on both axes.
    int32_t m_hMax = 0, m_vMax = 0;
};

// Adds no behaviour to CCoreWindow; a separate type lets the content pane carry its own core
// interface.
class CCoreScrollContentPanel : public CCoreWindow, public virtual ICoreScrollContentPanel {
public:
    CCoreScrollContentPanel(IWindow* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd)
        : CCoreWindow(owner, windowSystem, hwnd, true) {}
};

class CCoreScrollTopPanel : public CCoreWindow, public virtual ICoreScrollTopPanel {
public:
    CCoreScrollTopPanel(IWindow* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd)
        : CCoreWindow(owner, windowSystem, hwnd, true) {}
};

class CCoreScrollPanelFactory : public CObject, public virtual ICoreScrollPanelFactory {
public:
    explicit CCoreScrollPanelFactory(IWin32WindowSystem* system) : m_system(system) {}
    P<ICoreScrollPanel> create(IWindow* window, IValueList* options, bool flag) override;

private:
    // Not owned: the window system must live as long as the factory can still create panels.
    IWin32WindowSystem* m_system;
};

class CCoreScrollContentPanelFactory : public CObject, public virtual ICoreScrollContentPanelFactory {
public:
    explicit CCoreScrollContentPanelFactory(IWin32WindowSystem* system) : m_system(system) {}
    P<ICoreScrollContentPanel> create(IWindow* window, IValueList* options, bool flag) override;

private:
    IWin32WindowSystem* m_system;
};

class CCoreScrollTopPanelFactory : public CObject, public virtual ICoreScrollTopPanelFactory {
public:
    explicit CCoreScrollTopPanelFactory(IWin32WindowSystem* system) : m_system(system) {}
    P<ICoreScrollTopPanel> create(IWindow* window, IValueList* options, bool flag) override;

private:
    IWin32WindowSystem* m_system;
};

}  // namespace vesk::gui::win32
