/*
 * Loads pictures by relative name from one folder and keeps each loaded bitmap, so a repeated
 * request does not read the file again. The flag lookup turns a language's codes into a list of
 * candidate names and sends them through the same cached lookup. Callers get plain pointers while
 * the cache keeps ownership, and the folder has to be set before the first lookup.
 */
#include "common/dialog/wx/SkinManager.h"

#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/log.h>

namespace common::dialog::wx {

CSkinManager::~CSkinManager() = default;

void CSkinManager::setFolder(const wxFileName& folder) { m_folder = folder; }

wxBitmap* CSkinManager::getBitmap(const wxString& relativeName) {
    auto cached = m_cache.find(relativeName);
    if (cached != m_cache.end()) return cached->second.get();
    const wxString path = m_folder.GetFullPath() + wxFileName::GetPathSeparator() + relativeName;
    if (!wxFileExists(path)) return nullptr;
    // Silences the wx log while loading, so a damaged picture gives a null result without a
    // message.
    wxLogNull quiet;
    wxImage image;
    if (!image.LoadFile(path, wxBITMAP_TYPE_ANY)) return nullptr;
    auto bitmap = std::make_unique<wxBitmap>(image);
    // Taken before the move, which leaves the unique_ptr empty.
    wxBitmap* result = bitmap.get();
    m_cache[relativeName] = std::move(bitmap);
    return result;
}

// The codes become parts of file names, so separators and dots must fail: "../x" is refused at its
// first character.
bool CSkinManager::isSafeCode(const char16_t* code) {
    if (!code || !*code) return false;
    for (const char16_t* c = code; *c; ++c) {
        const bool letterOrDigit = (*c >= u'a' && *c <= u'z') || (*c >= u'A' && *c <= u'Z') || (*c >= u'0' && *c <= u'9');
        if (!letterOrDigit) return false;
    }
    return true;
}

wxBitmap* CSkinManager::getFlagBitmap(const tvl_lang::CLanguageID& language) {
    const wxString unknown = "flags/unknown.png";
    const char16_t* code2 = language.hasLanguageCode2() ? language.languageCode2 : nullptr;
    const char16_t* code3 = language.hasLanguageCode3() ? language.getLanguageCode3() : nullptr;
    const char16_t* country = language.hasCountryCode() ? language.countryCode : nullptr;
    for (const char16_t* code : {code2, code3, country})
        if (code && !isSafeCode(code)) return getBitmap(unknown);
    // The codes are plain ASCII by now.
    auto text = [](const char16_t* code) {
        wxString result;
        for (const char16_t* c = code; *c; ++c) result += char(*c);
        return result;
    };
    // With "pt", "por" and "BR" the order is flags/pt-BR.png, flags/BR.png, flags/pt.png,
    // flags/por.png, then the unknown flag. The three-letter code is joined to the country only
    // when there is no two-letter one.
    std::vector<wxString> names;
    if (country && code2)
        names.push_back("flags/" + text(code2) + "-" + text(country) + ".png");
    else if (country && code3)
        names.push_back("flags/" + text(code3) + "-" + text(country) + ".png");
    if (country) names.push_back("flags/" + text(country) + ".png");
    if (code2) names.push_back("flags/" + text(code2) + ".png");
    if (code3) names.push_back("flags/" + text(code3) + ".png");
    names.push_back(unknown);
    for (const wxString& name : names)
        if (wxBitmap* bitmap = getBitmap(name)) return bitmap;
    return nullptr;
}

void createDialogSkinManager(vesk::P<CSkinManager>& out) { out = vesk::adopt(new CSkinManager()); }

}  // namespace common::dialog::wx

VESK_DEFINE_GLOBAL(common::dialog::wx::CSkinManager, common::dialog::wx::createDialogSkinManager)
