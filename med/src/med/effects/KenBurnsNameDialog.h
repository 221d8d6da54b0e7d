// The small dialog in which the user names a new Ken Burns template; OK needs a name.
#pragma once

#include <wx/dialog.h>
#include <wx/textctrl.h>

namespace med {

class CKenBurnsNameDialog : public wxDialog {
public:
    explicit CKenBurnsNameDialog(wxWindow* parent);

    // Shows the dialog modally with the name; on OK the name becomes the field's text.
    bool editName(wxString& name);

    wxTextCtrl* getNameEdit() const { return m_name; }
    // Decides what OK does: refuses an empty name with the program's message box.
    void onOk(wxCommandEvent& event);

private:
    void onCancel(wxCommandEvent& event);
    void onHelp(wxCommandEvent& event);

    wxTextCtrl* m_name = nullptr;
};


}  // namespace med
