// The wizard's theme page: every installed theme in a list with "No Theme" first, and a link that
// downloads more themes.
#pragma once

#include <vector>

#include "med/effects/Theme.h"
#include "med/effects/ThemeList.h"
#include "med/wizards/NewProjectWizard.h"
#include "med/controls/XrcHelpWizardPage.h"

class wxHyperlinkCtrl;

namespace med {

class CNewProjectWizard::CSelectThemePage : public CXrcHelpWizardPage {
public:
    static constexpr int kThemeListId = 6274;
    static constexpr int kDownloadLinkId = 6275;

    CSelectThemePage(common::dialog::wx::CWizard* wizard, const vesk::P<CNewProjectWizardResult>& result);
    ~CSelectThemePage() override;

    bool canLeave(bool forward) override;

    CThemeList* getThemeList() const { return m_themeLists.empty() ? nullptr : m_themeLists.front(); }
    wxHyperlinkCtrl* getDownloadLink() const { return m_downloadLink; }
    const vesk::P<theme::CTheme>& getSelectedTheme() const { return m_pSelectedTheme; }
    bool isNoThemeChosen() const { return m_bNoThemeChosen; }

    void onSelectionChanged(CThemeList* list);
    void onDownloadMoreThemes();

protected:
    // The application's theme download; the installed theme's name, or empty.
    virtual wxString downloadTheme();
    // The address of the theme the user picked on the theme page, or null.
    virtual vesk::P<vesk::IURI> chooseTheme();

private:
    std::vector<CThemeList*> m_themeLists;
    vesk::P<theme::CTheme> m_pSelectedTheme;
    bool m_bNoThemeChosen = false;
    vesk::P<CNewProjectWizardResult> m_pResult;
    wxHyperlinkCtrl* m_downloadLink = nullptr;
};

}  // namespace med
