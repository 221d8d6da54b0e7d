// The editor wizards' base, their XRC page with a help topic and the page header, as far as the
// produce wizard uses them. The project wizards' and editor dialogs' own classes replace these.
#pragma once

#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "common/dialog/wx/Wizard.h"

namespace med::standin {

class CDivadAvidavWizard : public common::dialog::wx::CWizard {
public:
    bool isNextDisabled() const { return m_nextDisabled; }
};

class CXrcHelpWizardPage : public common::dialog::wx::CWizardPageBase {
public:
    CXrcHelpWizardPage(CDivadAvidavWizard* wizard, const wxString& xrcName, const wxString& helpTopic)
        : CWizardPageBase(wizard, wxNullBitmap, xrcName), m_owner(wizard), m_xrcName(xrcName), m_helpTopic(helpTopic) {}
    const wxString& getXrcName() const { return m_xrcName; }
    const wxString& getHelpTopicId() const { return m_helpTopic; }
    // Next follows the wizard's switch, which the update of its button would otherwise override.
    bool isNextEnabled() override { return !m_owner->isNextDisabled(); }

private:
    CDivadAvidavWizard* m_owner;
    wxString m_xrcName, m_helpTopic;
};

// The page header of the layout: "HeaderTitle", "HeaderDescription" and "HeaderBitmap" in "HeaderPanel".
class CWizardHeaderPanel {
public:
    explicit CWizardHeaderPanel(wxWindow* panel) : m_panel(panel) {}
    void setTitle(const wxString& text) { set("HeaderTitle", text); }
    void setDescription(const wxString& text) { set("HeaderDescription", text); }
    void setBitmap(const wxBitmap& bitmap) {
        if (auto* picture = m_panel ? dynamic_cast<wxStaticBitmap*>(m_panel->FindWindow("HeaderBitmap")) : nullptr)
            if (bitmap.IsOk()) picture->SetBitmap(bitmap);
    }

private:
    void set(const char* name, const wxString& text) {
        if (auto* label = m_panel ? dynamic_cast<wxStaticText*>(m_panel->FindWindow(name)) : nullptr)
            label->SetLabel(text);
    }
    wxWindow* m_panel;
};

}  // namespace med::standin
