// Foundation windows inside a window that wx made: the generic wrapped window and its core window,
// which refers to the foreign wxWindow without taking over its events and never destroys it.
#pragma once

#include "vesk/gui/win32/CoreWindow.h"

class wxWindowDestroyEvent;

namespace vesk::gui::win32 {

class CCoreWrappedWindow : public CCoreWindow {
public:
    // Forgets the foreign window when wx destroys it first.
    CCoreWrappedWindow(IWindow* owner, wxWindow* hwnd);
    ~CCoreWrappedWindow() override;

    void toFront() override;

private:
    void onForeignDestroy(wxWindowDestroyEvent& event);

    wxWindow* m_foreign;
};

class CWrappedWindow : public CWindow {
public:
    // Makes the core window at once and takes over the foreign window's place, size, visibility and
    // enabled state.
    CWrappedWindow(wxWindow* hwnd, IValueList* values = nullptr, IWindowSystem* system = nullptr);
    ~CWrappedWindow() override;

    wxWindow* getForeignWindow() const { return m_hwnd; }

protected:
    void makeCoreWindow() override;

private:
    wxWindow* m_hwnd;
};

P<CWrappedWindow> makeWrappedWindow(wxWindow* hwnd);

}  // namespace vesk::gui::win32
