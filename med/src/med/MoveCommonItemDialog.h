// Asks for the slide number that the selected slides move to.
#pragma once

#include <wx/dialog.h>

class wxSpinCtrl;

namespace med {

class CMoveCommonItemDialog : public wxDialog {
public:
    // count: the numbered slides; the number chosen lies in 1..count.
    CMoveCommonItemDialog(wxWindow* parent, int count);
    int getPosition() const;

private:
    void onOk(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);
    void onHelp(wxCommandEvent& event);

    wxSpinCtrl* m_index = nullptr;
};

}  // namespace med
