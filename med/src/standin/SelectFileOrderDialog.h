// The dialog in which the user puts the chosen files in order, as far as adding media uses it: the list
// shown in the given order; OK keeps the shown order. The editor dialogs' own dialog replaces it.
#pragma once

#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/sizer.h>

namespace med::standin {

class CSelectFileOrderDialog : public wxDialog {
public:
    explicit CSelectFileOrderDialog(wxWindow* parent)
        : wxDialog(parent, wxID_ANY, "Order", wxDefaultPosition, wxDefaultSize,
                   wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        m_list = new wxListBox(this, wxID_ANY);
        sizer->Add(m_list, 1, wxEXPAND | wxALL, 5);
        sizer->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);
        SetSizer(sizer);
    }

    // Sized to 5/6 of the parent's width and 3/4 of its height and centred on it.
    bool showOrder(wxArrayString& files) {
        if (wxWindow* parent = GetParent()) {
            const wxSize size = parent->GetSize();
            SetSize(size.x * 5 / 6, size.y * 3 / 4);
            CentreOnParent();
        }
        m_list->Set(files);
        if (ShowModal() != wxID_OK) return false;
        wxArrayString shown;
        for (unsigned i = 0; i < m_list->GetCount(); ++i) shown.Add(m_list->GetString(i));
        files = shown;
        return true;
    }

    wxListBox* getList() const { return m_list; }

private:
    wxListBox* m_list;
};

}  // namespace med::standin
