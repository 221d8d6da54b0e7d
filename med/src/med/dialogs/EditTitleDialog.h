// Asks for one line of text: the slideshow's title or the name of a custom theme. Refuses an empty
// text and one holding "#".
#pragma once

#include <wx/dialog.h>

class wxTextCtrl;

namespace med {

class CEditTitleDialog : public wxDialog {
public:
    CEditTitleDialog(wxWindow* parent, const wxString& title, const wxString& description);

    // Shows the dialog modally; on OK the text holds the entry.
    bool runModal(wxString& text);

    wxTextCtrl* getTitleEdit() const { return m_edit; }
    void onOk(wxCommandEvent& event);

private:
    wxTextCtrl* m_edit = nullptr;
};

}  // namespace med
