/*
 * Lets the user pick a theme, or none, and hands the pick to the shared wizard result when the
 * page is left forwards. List events go to onSelectionChanged, which keeps the pick in a theme
 * pointer and a flag, because a null pointer alone can't tell "No Theme" from nothing selected;
 * canLeave reads both. The download link takes its own path: choose a theme, install it, then
 * refill the lists with the new name highlighted.
 */
#include "med/wizards/SelectThemePage.h"

#include <wx/hyperlink.h>
#include <wx/sizer.h>

#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/services/MessageBox.h"
#include "med/services/SkinManager.h"
#include "med/effects/ThemeDownload.h"
#include "med/controls/WizardPageSkin.h"

namespace med {

using Page = CNewProjectWizard::CSelectThemePage;

Page::CSelectThemePage(common::dialog::wx::CWizard* wizard, const vesk::P<CNewProjectWizardResult>& result)
    : CXrcHelpWizardPage(wizard, "med.NewSimpleProjectWizard.SelectTheme", "med_CNewProjectWizard_CSelectThemePage") {
    wxWindow* content = createContent(localizeWx("med.CNewProject.SelectTheme.firsttitle", "Select theme"),
                                      localizeWx("med.CNewProject.SelectTheme.seconddtitle",
                                                 "Please select a theme for your slideshow."),
                                      wizardSkinBitmap("48x48_top_themes.png"));
    m_bNoThemeChosen = false;
    m_pResult = result;
    auto* panel = findControl<wxPanel>(content, "ThemeListPanel");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->AddStretchSpacer();
    auto* list = new CThemeList(panel, kThemeListId);
    list->setNoThemeRow(true);
    // Every kind of theme, each shown whole (its logos too).
    list->setThemes(0, 0);
    if (vesk::P<CSkinManager> skin = vesk::getGlobal<CSkinManager>()) try {
            list->SetForegroundColour(skin->getColour(19));
            list->SetBackgroundColour(skin->getColour(20));
        } catch (...) {
            // A palette without the entries keeps the list's own colours.
        }
    list->Bind(wxEVT_LIST_ITEM_SELECTED, [this, list](wxListEvent&) { onSelectionChanged(list); });
    // Losing the selection has to be heard too, otherwise the last theme would still count as
    // picked with no row selected.
    list->Bind(wxEVT_LIST_ITEM_DESELECTED, [this, list](wxListEvent&) { onSelectionChanged(list); });
    m_themeLists.push_back(list);
    // Setting the selection sends no event.
    list->setSelection(0);
    // Called by hand so that the fields match the preselected "No Theme" row and the page can be
    // left at once.
    onSelectionChanged(list);
    sizer->Add(list, 1, wxEXPAND);
    // Without a folder for downloaded themes no link is made, and getDownloadLink() stays null.
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    if (app && app->getDownloadedThemesDir().IsOk() && !app->getDownloadedThemesDir().GetPath().empty()) {
        m_downloadLink = new wxHyperlinkCtrl(panel, kDownloadLinkId,
                                             localizeWx("CMovieDiscPreviewDlg.MoreThemes", "Download More Themes..."),
                                             wxString(), wxDefaultPosition, wxDefaultSize, wxHL_DEFAULT_STYLE);
        m_downloadLink->Bind(wxEVT_HYPERLINK, [this](wxHyperlinkEvent&) { onDownloadMoreThemes(); });
        sizer->Add(m_downloadLink, 0, wxLEFT | wxTOP | wxBOTTOM, 10);
    }
    sizer->AddStretchSpacer();
    panel->SetSizer(sizer);
    skinWizardWindow(panel);
    for (auto* themes : m_themeLists) skinWizardWindow(themes);
    m_pSelectedTheme = nullptr;
}

Page::~CSelectThemePage() {
    m_pSelectedTheme = nullptr;
    m_pResult = nullptr;
    m_themeLists.clear();
}

// Three outcomes: no row clears both fields, the "No Theme" row sets only the flag, and a theme
// row sets only the pointer.
void Page::onSelectionChanged(CThemeList* list) {
    const long row = list->getSelection();
    if (row < 0) {
        m_pSelectedTheme = nullptr;
    } else if (row == 0 && list->hasNoThemeRow()) {
        m_bNoThemeChosen = true;
        m_pSelectedTheme = nullptr;
        return;
    } else {
        // The "No Theme" row shifts the themes down by one: row 3 is theme 2 with it and theme 3
        // without it.
        m_pSelectedTheme = list->getTheme(int(row) - (list->hasNoThemeRow() ? 1 : 0));
    }
    m_bNoThemeChosen = false;
}

vesk::P<vesk::IURI> Page::chooseTheme() {
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    return app ? chooseThemeInBrowser(*app, this) : nullptr;
}

// An empty string covers both a missing application object and a user who chose nothing. Choosing
// goes through the virtual chooseTheme, so a subclass can replace that step alone.
wxString Page::downloadTheme() {
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    if (!app) return wxString();
    const vesk::P<vesk::IURI> chosen = chooseTheme();
    return chosen ? installThemeFrom(*app, this, chosen) : wxString();
}

void Page::onDownloadMoreThemes() {
    const wxString installed = downloadTheme();
    // GetFullName keeps whatever follows a dot, so a theme called "My.Theme" becomes "my.theme"
    // and isn't cut to "my".
    if (installed.empty()) return;
    // The download answers the theme's path without its extension; the lists know themes by name.
    const wxString name = wxFileName(installed).GetFullName().Lower();
    for (auto* list : m_themeLists) {
        // The name is added before the refill, so that setThemes runs with it already known.
        list->addHighlightedName(name);
        list->setThemes(0, 0);
    }
}

// Going back is always allowed and stores nothing. Going forward needs a pick: either "No Theme",
// which clears the stored theme, or a theme, which replaces it.
bool Page::canLeave(bool forward) {
    if (!forward) return true;
    if (m_bNoThemeChosen) {
        // An earlier pass may have stored a theme; "No Theme" must not keep it.
        if (m_pResult) m_pResult->setTheme(nullptr);
        return true;
    }
    if (!m_pSelectedTheme) {
        showMessageBox(localizeWx("med.CNewProject.SelectTheme.noSelect.message", "Please select one of the themes."),
                       localizeWx("med.CNewProject.SelectTheme.noSelect.title", "Theme not selected."),
                       wxOK | wxICON_INFORMATION, nullptr);
        return false;
    }
    if (m_pResult) m_pResult->setTheme(m_pSelectedTheme);
    return true;
}

}  // namespace med
