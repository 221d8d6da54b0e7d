// The base of the editor's wizard pages whose content is a panel of the layout file: it loads the panel
// at its designed size, fills its header and puts the page into the wizard's page area.
#pragma once

#include "common/dialog/wx/Wizard.h"

namespace med {

class CXrcHelpWizardPage : public common::dialog::wx::CWizardPageBase {
public:
    CXrcHelpWizardPage(common::dialog::wx::CWizard* wizard, const wxString& panelName, const wxString& helpId);

    wxWizardPage* GetPrev() const override { return m_prev; }
    wxWizardPage* GetNext() const override { return m_next; }
    void setPrev(wxWizardPage* page) override { m_prev = page; }
    void setNext(wxWizardPage* page) override { m_next = page; }

    wxString getXrcName() const { return m_panelName; }
    wxString getHelpId() const { return m_helpId; }

    // Raises CError (missing resource) naming the panel, or its "HeaderPanel", when the layout file
    // lacks it.
    wxWindow* createContent(const wxString& title, const wxString& description, const wxBitmap& bitmap);
    // Grows the content panel to what its controls need once the page has resized or added them: its
    // size was fixed when the layout was loaded.
    void refitContent(wxWindow* panel);

protected:
    // The named control of the loaded panel; raises CError (missing resource) naming it when the layout
    // has none of that name and kind.
    template <class T>
    T* findControl(wxWindow* panel, const char* name) {
        T* control = dynamic_cast<T*>(wxWindow::FindWindowByName(name, panel));
        if (!control) missingControl(name);
        return control;
    }
    [[noreturn]] void missingControl(const wxString& name) const;

    common::dialog::wx::CWizard* m_wizard;

private:
    wxString m_panelName;
    wxString m_helpId;
    wxWizardPage* m_next = nullptr;
    wxWizardPage* m_prev = nullptr;
};

}  // namespace med
