// Disabling a window takes the keys from the control that had them (GTK drops the focus of a control made
// insensitive) and enabling it gives them to none: a key pressed after an autosave, an undo or a preview's
// start would go nowhere. This remembers the control and gives the keys back to it.
#pragma once

#include <wx/toplevel.h>
#include <wx/weakref.h>
#include <wx/window.h>

namespace med {

class CKeysKept {
public:
    explicit CKeysKept(wxTopLevelWindow& top) : m_top(top), m_focused(wxWindow::FindFocus()) {}

    // Once the window is enabled again; a control that went meanwhile, or one of another window, is left.
    void giveBack() {
        wxWindow* focused = m_focused.get();
        if (focused && wxGetTopLevelParent(focused) == &m_top && m_top.IsEnabled() && m_top.IsActive() &&
            wxWindow::FindFocus() != focused)
            focused->SetFocus();
    }

private:
    wxTopLevelWindow& m_top;
    wxWeakRef<wxWindow> m_focused;
};

}  // namespace med
