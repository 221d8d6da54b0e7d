/*
 * Takes a theme from a click on a web page to a package in the downloaded-themes folder.
 * downloadTheme chains the two halves: chooseThemeInBrowser posts the form fields and runs the
 * dialog, and installThemeFrom fetches the address it returns. The listener links page and dialog:
 * it keeps the refused address and ends the dialog with 5100, the one result after which the
 * address is read. Exceptions while the page is shown or the theme is fetched are logged and
 * become a null address or an empty path.
 */
#include "med/effects/ThemeDownload.h"

#include <wx/dialog.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>

#include "common/dialog/wx/Webbrowser.h"
#include "med/services/DivadAvidavApp.h"
#include "med/effects/ThemeManager.h"
#include "med/services/Helpers.h"
#include "tvl_lang_manager/LanguageManager.h"
#include "vesk/Json.h"
#include "vesk/System.h"
#include "vesk/Variant.h"
#include "vesk/win32/MessageWindow.h"

namespace med {

bool CSkinSelectionDlgWebbrowserListener::onBeforeNavigate(const vesk::IURI* address) {
    // True lets the browser go on, which also covers a null address.
    if (!address || !isThemeNavigation(toWx(address->toString()))) return true;
    // Kept before the dialog ends, because chooseThemeInBrowser reads it as soon as showUrl
    // returns 5100.
    m_chosen = vesk::create<vesk::CURI>(address);
    if (m_dialog && m_dialog->IsModal()) m_dialog->EndModal(5100);
    return false;
}

webbrowser::CFormData themePageFormFields(const wxString& productParameters, const std::vector<wxString>& installed,
                                          const std::map<wxString, wxString>& texts, const wxString& locale) {
    vesk::P<vesk::IVariant> parsed = vesk::parseJson(fromWx(productParameters));
    // Points into the parsed value, so parsed has to live until the product is printed below.
    auto* product = vesk::castTo<vesk::CVariantMap>(parsed.get());
    auto names = vesk::create<vesk::CVariantArray>();
    for (const wxString& name : installed) names->add(vesk::create<vesk::CVariantString>(fromWx(name)).get());
    product->put(vesk::String("installed_guids"), names.get());
    auto translations = vesk::create<vesk::CVariantMap>();
    for (const auto& [key, text] : texts) translations->putString(fromWx(key), fromWx(text));
    auto filter = vesk::create<vesk::CVariantMap>();
    filter->putString(vesk::String("extension"), vesk::String("medtheme"));
    webbrowser::CFormData fields;
    fields[vesk::String("data")] = vesk::CJsonPrinter::printToString(product, false);
    fields[vesk::String("translations")] = vesk::CJsonPrinter::printToString(translations.get(), false);
    fields[vesk::String("filter")] = vesk::CJsonPrinter::printToString(filter.get(), false);
    fields[vesk::String("locale")] = fromWx(locale);
    return fields;
}

// Looks at the folder itself only, while CThemeManager::load also descends into subfolders.
// "Blue.v2.medtheme" becomes "Blue.v2"; a missing folder gives an empty list.
std::vector<wxString> themeNamesIn(const wxString& folder) {
    std::vector<wxString> names;
    wxDir dir(folder);
    if (!folder.empty() && wxDirExists(folder) && dir.IsOpened()) {
        wxString file;
        for (bool more = dir.GetFirst(&file, "*.medtheme", wxDIR_FILES); more; more = dir.GetNext(&file))
            names.push_back(wxFileName(file).GetName());
    }
    std::sort(names.begin(), names.end());
    return names;
}

vesk::P<vesk::IURI> chooseThemeInBrowser(CDivadAvidavApp& app, wxWindow* parent) {
    if (!app.testThemeServerConnection()) return nullptr;
    std::vector<wxString> installed;
    // Program names come first, then the downloaded ones, each group sorted by itself. Themes of
    // the user manager are not reported to the page.
    for (const vesk::P<CThemeManager>& manager : {app.getProgramThemeManager(), app.getDownloadedThemeManager()})
        if (manager)
            for (const wxString& name : themeNamesIn(manager->getFolder().GetFullPath())) installed.push_back(name);
    wxString locale;
    if (auto& languages = vesk::getGlobal<tvl_lang::CLanguageManager>())
        locale = toWx(languages->getCurrentLanguage().toString());
    // Built before the dialog exists, so a cast error from bad product parameters leaves no window
    // to destroy.
    webbrowser::CFormData fields =
        themePageFormFields(app.getThemeProductParameters(), installed, app.getThemePageTexts(), locale);
    auto* dialog = new common::dialog::wx::CwxWebbrowser(
        parent, localizeWx(vesk::String("ced.themedownload.title"), vesk::String("Select theme for download")));
    auto listener = vesk::create<CSkinSelectionDlgWebbrowserListener>(dialog);
    vesk::P<vesk::IURI> chosen;
    // Nothing may leave this block by exception, or the Destroy call after it would be skipped.
    try {
        const vesk::P<vesk::IURI>& page = app.getThemeBrowserPage();
        // Any other result, such as a dialog closed without a choice, leaves the address null, and
        // installThemeFrom then does nothing.
        if (page && dialog->showUrl(*page, &fields, listener.get()) == 5100) chosen = listener->getChosenTheme();
    } catch (const std::exception& error) {
        app.logError(wxString::FromUTF8(error.what()));
        chosen = nullptr;
    } catch (...) {
        app.logError("the theme page failed");
        chosen = nullptr;
    }
    dialog->Destroy();
    return chosen;
}

wxString installThemeFrom(CDivadAvidavApp& app, wxWindow* parent, const vesk::P<vesk::IURI>& address) {
    if (!address) return wxString();
    wxString result;
    try {
        vesk::P<vesk::IURI> target =
            vesk::getGlobal<vesk::ISystem>()->createTempFile(vesk::String("themedownload"), vesk::String(".medtheme"));
        const wxFileName downloaded(uriTextToPath(toWx(target->toString())));
        wxString fileName, displayName;
        {
            // Lives only in this block, so the windows are enabled again before the package is
            // placed, and also when the download throws.
            wxWindowDisabler others(parent);
            // A failed download removes its file itself.
            auto task = startThemeDownload(target, address, vesk::create<CHttpListener>());
            // Waits in steps of 10 ms and handles pending platform events in between, so the
            // program keeps responding while this thread waits for the download.
            while (task.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
                while (vesk::win32::dispatchPendingPlatformEvent()) {
                }
            // Rethrows an exception of the download here, so the handlers below log it and nothing
            // is placed.
            std::pair<vesk::String, vesk::String> answer = task.get();
            fileName = toWx(answer.first);
            displayName = toWx(answer.second);
        }
        // The result is empty when the server's file name is refused or the move fails; the folder
        // is reloaded either way.
        result = placeDownloadedTheme(downloaded, app.getDownloadedThemesDir(), fileName, displayName);
        if (app.getDownloadedThemeManager()) app.getDownloadedThemeManager()->load();
    } catch (const std::exception& error) {
        app.logError(wxString::FromUTF8(error.what()));
        result.clear();
    } catch (...) {
        app.logError("the theme download failed");
        result.clear();
    }
    return result;
}

wxString downloadTheme(CDivadAvidavApp& app, wxWindow* parent) {
    // A null address from the first step passes straight through as an empty path.
    return installThemeFrom(app, parent, chooseThemeInBrowser(app, parent));
}

}  // namespace med
