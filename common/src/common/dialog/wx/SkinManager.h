// Bitmaps loaded once from a folder the application sets, and the flag pictures of languages.
#pragma once

#include <map>
#include <memory>

#include <wx/bitmap.h>
#include <wx/filename.h>
#include <wx/string.h>

#include "tvl_lang_manager/LanguageID.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/Object.h"

namespace common::dialog::wx {

class CSkinManager : public vesk::CObject {
public:
    CSkinManager() = default;
    ~CSkinManager() override;

    void setFolder(const wxFileName& folder);
    const wxFileName& getFolder() const { return m_folder; }
    // Null when the file is missing or unreadable; a miss is looked for again next time.
    wxBitmap* getBitmap(const wxString& relativeName);
    // The first flag found from the most to the least specific name, down to "flags/unknown.png".
    wxBitmap* getFlagBitmap(const tvl_lang::CLanguageID& language);
    // Only letters and digits: codes come from language packs, which users may download.
    static bool isSafeCode(const char16_t* code);

private:
    wxFileName m_folder;
    std::map<wxString, std::unique_ptr<wxBitmap>> m_cache;
};

void createDialogSkinManager(vesk::P<CSkinManager>& out);

}  // namespace common::dialog::wx

VESK_DECLARE_GLOBAL(common::dialog::wx::CSkinManager)
