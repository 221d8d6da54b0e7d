// Small editor controls of the dialogs: a check list measured in the skin's font and a bitmap that
// acts as a button.
#pragma once

#include <wx/checklst.h>
#include <wx/generic/statbmpg.h>

#include "vesk/Object.h"

namespace med {

class CCheckListBox : public wxCheckListBox {
public:
    CCheckListBox();
    // The skin font comes before the items: GTK measures the rows from the font.
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, const wxArrayString& choices = wxArrayString(), long style = 0,
                const wxValidator& validator = wxDefaultValidator, const wxString& name = wxListBoxNameStr);
    // Font 0 of the skin provider, face and size; nothing without a provider. True when it set one.
    bool applySkinFont();

protected:
    int DoInsertItems(const wxArrayStringsAdapter& items, unsigned int pos, void** clientData,
                      wxClientDataType type) override;

private:
    bool m_fontApplied = false;
    wxDECLARE_DYNAMIC_CLASS(CCheckListBox);
};

// Generic: the native GTK bitmap has no window of its own and gets no mouse events.
class CClickableStaticBitmap : public wxGenericStaticBitmap {
public:
    CClickableStaticBitmap();
    CClickableStaticBitmap(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
                           const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                           long style = 0, const wxString& name = wxStaticBitmapNameStr);

    void onLeftDown(wxMouseEvent& event);

private:
    wxDECLARE_DYNAMIC_CLASS(CClickableStaticBitmap);
    wxDECLARE_EVENT_TABLE();
};

}  // namespace med
