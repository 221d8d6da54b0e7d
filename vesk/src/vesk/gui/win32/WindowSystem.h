// The toolkit's window system over wx: the factories of the native widget kinds, a message window with a
// timer that ticks the workers registered with it and runs the pointer-over pass, the default font
// scaled for the screen, cached brushes, the stock cursors, the menu records and a small pool of
// double buffers.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/brush.h>
#include <wx/cursor.h>

#include "vesk/System.h"
#include "vesk/gui/WindowSystem.h"
#include "vesk/gui/win32/DCDraw.h"
#include "vesk/win32/WindowTimer.h"

class wxWindow;
class wxDC;

namespace vesk::gui::win32 {

class IWin32CoreWindow;

class IWin32Brush : public virtual IBase {
public:
    virtual const wxBrush& getHBRUSH() const = 0;
};

class IWin32MouseCursor : public virtual IMouseCursor {
public:
    virtual const wxCursor& getHCURSOR() const = 0;
};

class CMouseCursor : public CObject, public virtual IWin32MouseCursor {
public:
    CMouseCursor(const wxCursor& cursor, bool ownsHandle) : m_cursor(cursor), m_owns(ownsHandle) {}
    const wxCursor& getHCURSOR() const override { return m_cursor; }
    bool ownsHandle() const { return m_owns; }

private:
    wxCursor m_cursor;
    bool m_owns;
};

class IWin32WindowSystem : public virtual IWindowSystem {
public:
    // The pointer-over pass tells registered core windows whether the pointer is over them.
    virtual void registerCoreWindow(IWin32CoreWindow* window) = 0;
    virtual void unregisterCoreWindow(IWin32CoreWindow* window) = 0;
    // Colour 0x00BBGGRR; one brush per colour while somebody holds it.
    virtual P<IWin32Brush> getBrush(uint32_t colour) = 0;
    virtual int32_t registerMenu(IBase* menu, const void* key) = 0;
    virtual bool unregisterMenu(IBase* menu) = 0;
    // A pooled buffer at least as large as the target's clip, attached to the target.
    virtual P<CDoubleBuffer> getDoubleBuffer(wxWindow* window, IDraw* target) = 0;
    virtual void releaseDoubleBuffer(CDoubleBuffer* buffer) = 0;
    virtual P<IBase> findMenu(const void* key) = 0;
    // The platform's mouse tracking and themes: what wx does not offer answers as a missing entry
    // point would (false, null, E_FAIL).
    virtual bool trackMouseEvent(wxWindow* window, uint32_t flags, uint32_t hoverTime) = 0;
    virtual bool trackMouseLeave(wxWindow* window) = 0;
    virtual void setLayeredWindowAttributes(wxWindow* window, uint32_t colourKey, uint8_t alpha, uint32_t flags) = 0;
    virtual P<IBase> openThemeData(wxWindow* window, const String& classList) = 0;
    virtual int32_t drawThemeBackground(IBase* theme, wxDC* dc, int32_t part, int32_t state, const CRect& rect,
                                        const CRect* clip) = 0;
    virtual bool isThemeBackgroundPartiallyTransparent(IBase* theme, int32_t part, int32_t state) = 0;
    virtual int32_t getThemeBackgroundContentRect(IBase* theme, wxDC* dc, int32_t part, int32_t state,
                                                  const CRect& bounds, CRect& content) = 0;
    virtual int32_t getThemeBackgroundExtent(IBase* theme, wxDC* dc, int32_t part, int32_t state,
                                             const CRect& content, CRect& extent) = 0;
    virtual int32_t drawThemeText(IBase* theme, wxDC* dc, int32_t part, int32_t state, const String& text,
                                  int32_t count, uint32_t flags, uint32_t flags2, const CRect& rect) = 0;
    virtual int32_t closeThemeData(IBase* theme) = 0;
};

constexpr int32_t kE_FAIL = int32_t(0x80004005);

class CWindowSystem : public CWindowSystemBase,
                      public virtual vesk::win32::CMessageWindow::IMessageListener,
                      public virtual vesk::win32::CWindowTimer::ITimerListener,
                      public virtual IWin32WindowSystem {
public:
    class CBrush;

    CWindowSystem();
    ~CWindowSystem() override;

    // One factory per native widget kind, in the order of the factory table.
    void registerCoreWindowFactories();

    // IWindowSystem
    P<IMouseCursor> getMouseCursor(int32_t kind) override;
    P<IFont> getDefaultFont() override { return m_defaultFont; }
    P<IDragDropOperation> createDragDropOperation(IBase* data, int32_t button, int32_t effects) override;
    CSize getScreenSize() override;
    CPoint getCursorPosition() override;
    CRect getWorkArea() override;
    void resetMessageWindow(bool recreate) override;
    P<IImageDraw> createImageDraw(const CSize& size) override;

    // Workers
    void work() override;
    void intervalChanged(IWorker* worker) override;
    // The timer follows every change of the tick interval.
    void updateInterval() override;
    void onTimer(vesk::win32::CWindowTimer* timer) override { work(); }
    void onMessage(uint32_t, vesk::win32::WPARAM, vesk::win32::LPARAM) override {}

    // IWin32WindowSystem
    void registerCoreWindow(IWin32CoreWindow* window) override;
    void unregisterCoreWindow(IWin32CoreWindow* window) override;
    P<IWin32Brush> getBrush(uint32_t colour) override;
    int32_t registerMenu(IBase* menu, const void* key) override;
    bool unregisterMenu(IBase* menu) override;
    P<CDoubleBuffer> getDoubleBuffer(wxWindow* window, IDraw* target) override;
    void releaseDoubleBuffer(CDoubleBuffer* buffer) override;
    P<IBase> findMenu(const void* key) override;
    bool trackMouseEvent(wxWindow*, uint32_t, uint32_t) override { return false; }
    bool trackMouseLeave(wxWindow* window) override { return trackMouseEvent(window, 2, 0xFFFFFFFFu); }
    void setLayeredWindowAttributes(wxWindow* window, uint32_t colourKey, uint8_t alpha, uint32_t flags) override;
    P<IBase> openThemeData(wxWindow*, const String&) override { return nullptr; }
    int32_t drawThemeBackground(IBase*, wxDC*, int32_t, int32_t, const CRect&, const CRect*) override {
        return kE_FAIL;
    }
    bool isThemeBackgroundPartiallyTransparent(IBase*, int32_t, int32_t) override { return false; }
    int32_t getThemeBackgroundContentRect(IBase*, wxDC*, int32_t, int32_t, const CRect&, CRect&) override {
        return kE_FAIL;
    }
    int32_t getThemeBackgroundExtent(IBase*, wxDC*, int32_t, int32_t, const CRect&, CRect&) override { return kE_FAIL; }
    int32_t drawThemeText(IBase*, wxDC*, int32_t, int32_t, const String&, int32_t, uint32_t, uint32_t,
                          const CRect&) override {
        return kE_FAIL;
    }
    int32_t closeThemeData(IBase*) override { return kE_FAIL; }

    // The sizes of the pooled buffers, oldest first.
    std::vector<CSize> getPooledBufferSizes() const;
    int32_t getTimerInterval() const { return m_timer ? m_timer->getInterval() : 0; }
    int32_t getRegisteredCoreWindowCount() const { return int32_t(m_coreWindows.size()); }
    // The default font's size for a stock size at a DPI (the stock font is a 96-DPI font).
    static int32_t scaledFontSize(int32_t size, int64_t dpi) { return int32_t(int64_t(size) * dpi / 96); }

private:
    struct MenuRecord {
        IBase* menu;
        const void* key;
    };

    void makeMessageWindow();
    void dropMessageWindow();
    void mouseOverPass();

    P<vesk::win32::CMessageWindow> m_messageWindow;
    P<vesk::win32::CWindowTimer> m_timer;
    std::vector<IWin32CoreWindow*> m_coreWindows;
    std::vector<CBrush*> m_brushes;
    std::vector<MenuRecord> m_menus;
    P<IArray> m_cursors;
    std::vector<P<CDoubleBuffer>> m_pool;
    P<IFont> m_defaultFont;
    P<ISystem> m_system;
};

// The application's creator of the process-wide window system.
void createWindowSystem(P<IWindowSystem>& out);

// A factory row of the toolkit: its type name and the maker of the factory object.
struct CCoreWindowFactoryRow {
    const String& (*typeName)();
    P<IBase> (*makeFactory)(IWin32WindowSystem* system);
};
// The rows in registration order; widget layers add theirs where the table puts them.
const std::vector<CCoreWindowFactoryRow>& coreWindowFactoryRows();

}  // namespace vesk::gui::win32
