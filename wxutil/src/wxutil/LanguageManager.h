// The wx language bridge: wx's own texts come from the program's language packs, by the key "id:"
// followed by the wx text, and wx's locale follows the language manager.
#pragma once

#include <map>

#include <wx/intl.h>
#include <wx/string.h>
#include <wx/thread.h>

#include "tvl_lang_manager/LanguageManager.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/Object.h"
#include "vesk/String.h"

namespace wxutil {

// A wx locale whose text lookup asks the bridge.
class CLocale : public wxLocale, public vesk::CObject {
public:
    CLocale() = default;
    // The domain is not used.
    const wxString& GetString(const wxString& origString, const wxString& domain = wxEmptyString) const;

private:
    mutable wxString m_answer;
};

class CLanguageManager : public vesk::CObject, public virtual tvl_lang::ILanguageManagerListener {
public:
    CLanguageManager() = default;
    ~CLanguageManager() override;

    // The translation of a wx text. Returned by value: callers on any thread keep it across a switch.
    wxString translate(const vesk::String& text);
    // Re-creates wx's locale for the language and its catalogue of wx texts.
    void setCurrentlanguageID(const tvl_lang::CLanguageID& language) override;
    tvl_lang::CLanguageID getCurrentLanguage() const { return m_current; }

    // "de-DE" and "de-de" give de_DE; without a "-" the text stays as it is.
    static wxString wxLanguageName(const tvl_lang::CLanguageID& language);
    // The wx language number the bridge registers its locale's language under.
    static constexpr int kLanguageNumber = 9999999;

private:
    void installCatalogue(const wxString& canonicalName);

    vesk::P<CLocale> m_locale;
    std::map<vesk::String, wxString, vesk::StringLess> m_cache;
    wxCriticalSection m_lock;
    tvl_lang::CLanguageID m_current;
};

void createLanguageManager(vesk::P<CLanguageManager>& out);
// The locale creator of the bridge.
vesk::P<CLocale> createLocale();

}  // namespace wxutil

VESK_DECLARE_GLOBAL(wxutil::CLanguageManager)

// The once-per-process registration of the bridge with the language manager; runs at first use.
class IniWXLanguageManager {
public:
    static bool _init();
};

namespace {
// Every unit that uses the bridge registers it while the program starts: the language set at start
// must already reach wx, or the texts of the dialog layouts stay untranslated.
[[maybe_unused]] const bool g_wxLanguageBridgeRegistered = IniWXLanguageManager::_init();
}  // namespace

namespace wxutil {

// The translation of a narrow wx text ("Yes") as a wide text that stays valid for the rest of the run.
const wchar_t* translateWxText(const char* text);

}  // namespace wxutil
