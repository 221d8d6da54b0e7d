// The theme page in the browser dialog: its form fields, the listener that notices a chosen theme, and
// the download of the chosen theme into the downloaded-themes folder.
#pragma once

#include <map>
#include <vector>

#include <wx/string.h>

#include "webbrowser/WebBrowser.h"

class wxDialog;
class wxWindow;

namespace med {

class CDivadAvidavApp;

// Ends the dialog with 5100 and refuses the navigation when the page asks for a ".theme" address.
class CSkinSelectionDlgWebbrowserListener : public vesk::CObject, public virtual webbrowser::IWebBrowserListener {
public:
    explicit CSkinSelectionDlgWebbrowserListener(wxDialog* dialog) : m_dialog(dialog) {}

    const vesk::P<vesk::IURI>& getChosenTheme() const { return m_chosen; }

    bool onNavigateError(const vesk::IURI*, int32_t, const vesk::String&) override { return true; }
    void onTitleChange(const vesk::String&) override {}
    bool onBeforeNavigate(const vesk::IURI* address) override;
    bool onNewWindow(const vesk::IURI*) override { return true; }
    void onDocumentComplete(const vesk::IURI*) override {}
    void onProgressChange(int64_t, int64_t) override {}
    void onStatusTextChange(const vesk::String&) override {}

private:
    wxDialog* m_dialog;
    vesk::P<vesk::IURI> m_chosen;
};

// The fields posted with the theme page. Raises the cast error when the product parameters are no object.
webbrowser::CFormData themePageFormFields(const wxString& productParameters, const std::vector<wxString>& installed,
                                          const std::map<wxString, wxString>& texts, const wxString& locale);

// The theme names (file names without ".medtheme") of a theme folder, in name order.
std::vector<wxString> themeNamesIn(const wxString& folder);

// Shows the theme page and downloads the chosen theme; its path without ".medtheme", or empty.
wxString downloadTheme(CDivadAvidavApp& app, wxWindow* parent);
// The theme page in the browser dialog after a connection test; the chosen theme's address, or null.
vesk::P<vesk::IURI> chooseThemeInBrowser(CDivadAvidavApp& app, wxWindow* parent);
// Downloads the theme at the address into the downloaded-themes folder (parent and its windows disabled
// meanwhile) and reloads that folder; the path without ".medtheme", or empty after a logged error.
wxString installThemeFrom(CDivadAvidavApp& app, wxWindow* parent, const vesk::P<vesk::IURI>& address);

}  // namespace med
