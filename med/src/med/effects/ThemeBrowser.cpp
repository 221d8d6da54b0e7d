// The theme page: what it is given, how it says that a theme was chosen, and where the theme goes.
#include <wx/file.h>
#include <wx/uri.h>

#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "vesk/Json.h"
#include "vesk/Localize.h"
#include "vesk/Variant.h"

namespace med {

// Runs before chooseThemeInBrowser, which shows nothing without a page address and needs the
// product text to be a JSON object. Texts and language are taken when this runs, so a later change
// of language needs another call.
void setupThemeBrowser() {
    auto& app = vesk::getGlobal<CDivadAvidavApp>();
    app->setThemeBrowserPage(vesk::create<vesk::CURI>(fromWx(app->getThemeServerURL("/themes/"))));
    std::map<wxString, wxString> texts;
    const char* const rows[][2] = {{"morvath.pleaseSelectTheme", "Please select your theme"},
                                   {"morvath.sort.caption", "Sort by"},
                                   {"morvath.sort.name", "Name"},
                                   {"morvath.sort.latest", "Latest"},
                                   {"morvath.sort.downloads", "Downloads"},
                                   {"morvath.alreadydownloaded", "Already installed"},
                                   {"morvath.download", "Download"}};
    for (const auto& row : rows)
        texts[row[0]] = toWx(vesk::localize(vesk::String(row[0]), vesk::String::fromStdString(row[1])));
    app->setThemePageTexts(texts);
    auto product = vesk::create<vesk::CVariantMap>();
    product->putString(vesk::String("name"), vesk::String("Tervalon Frameloom 2017"));
    product->putString(vesk::String("version"), vesk::String("1.0.0"));
    product->putString(vesk::String("productcode"), vesk::String("1166"));
    product->putString(vesk::String("edition"), vesk::String(""));
    product->putString(vesk::String("language"), fromWx(app->getSettings().language));
    // Stored as JSON text because themePageFormFields parses it again and adds the installed theme
    // names to the object.
    app->setThemeProductParameters(toWx(vesk::CJsonPrinter::printToString(product.get(), false)));
}

// Only the path counts: "/themes/Blue.Theme?id=1" has the last segment "Blue.Theme" and the ending
// ".Theme", which matches once lowered.
bool isThemeNavigation(const wxString& address) {
    wxURI uri(address);
    wxString path = uri.GetPath();
    if (path.empty() || path.EndsWith("/")) return false;
    wxString segment = path.AfterLast('/');
    // Searches from the end, so "a.theme.zip" yields ".zip" and stays an ordinary page address.
    int dot = segment.Find('.', true);
    if (dot == wxNOT_FOUND) return false;
    return segment.Mid(size_t(dot)).Lower() == ".theme";
}

wxString placeDownloadedTheme(const wxFileName& downloaded, const wxFileName& folder, const wxString& fileName,
                              const wxString& displayName) {
    // The ending has 9 characters, so a name needs at least 10; "Blue.MedTheme" passes because the
    // case is ignored.
    const wxString ending = ".medtheme";
    // A plain name inside the folder: no separators, no climbing, no hidden or foreign files.
    if (fileName.empty() || fileName.find_first_of("/\\") != wxString::npos || fileName.StartsWith(".") ||
        fileName.length() <= ending.length() || !fileName.Lower().EndsWith(ending))
        return wxString();
    wxFileName target(folder.GetPath(), fileName);
    // Replaces a package of the same name. When the move fails, no side file is written and the
    // result is empty.
    if (!wxRenameFile(downloaded.GetFullPath(), target.GetFullPath(), true)) return wxString();
    // Cut by length, so the case of the ending does not matter: "/t/Blue.medtheme" gives
    // "/t/Blue".
    wxString base = target.GetFullPath().Left(target.GetFullPath().length() - ending.length());
    if (!displayName.empty()) {
        wxFile names;
        wxScopedCharBuffer bytes = displayName.utf8_str();
        // The display name is an extra: when its file cannot be created, the package stays and its
        // path is still returned.
        if (names.Create(base + ".displayname", true, wxS_IRUSR | wxS_IWUSR | wxS_IRGRP | wxS_IROTH))
            names.Write(bytes.data(), bytes.length());
    }
    return base;
}

}  // namespace med
