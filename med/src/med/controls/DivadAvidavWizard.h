// The editor's wizards: the program's wizard window with a skinned button row (Help, Cancel, then
// Back and Next side by side, and Finish) and errors of its pages shown in the editor's box.
#pragma once

#include "common/dialog/wx/Wizard.h"

namespace med {

class CDivadAvidavWizard : public common::dialog::wx::CWizard {
public:
    void onUpdateNextUI(wxUpdateUIEvent& event) override;
    void addBackNext(wxBoxSizer* buttonRow) override;
    void buildButtonRow(wxBoxSizer* mainColumn) override;
    void createButtons() override;

    wxString describeCurrentError() override;
    void showHookError(const wxString& text) override;

    void onCharHook(wxKeyEvent& event);
};

}  // namespace med
