// Asks for the position, 1 to the number of movable items, that the selected item moves to. A wrong
// entry is explained and the dialog stays open.
#pragma once

#include <wx/dialog.h>

class wxTextCtrl;

namespace med {

class CMoveCommonItemDialog : public wxDialog {
public:
    CMoveCommonItemDialog(wxWindow* parent, int maximum);

    // The accepted position; 0 while none was accepted.
    int getPosition() const { return m_position; }

    wxTextCtrl* getIndexEdit() const { return m_index; }
    void onOk(wxCommandEvent& event);

private:
    void onHelp(wxCommandEvent& event);

    int m_maximum;
    int m_position = 0;
    wxTextCtrl* m_index = nullptr;
};

}  // namespace med
