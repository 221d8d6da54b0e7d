/*
 * Supplies wx's own labels from the localizer, under keys made of "id:" and the original text.
 * Single lookups from CLocale::GetString and translateWxText go through
 * CLanguageManager::translate and its cache. For the texts wx looks up itself,
 * setCurrentlanguageID starts a fresh locale and installs an in-memory catalogue built from the
 * language's packs. IniWXLanguageManager::_init registers the global manager as a listener of the
 * language manager.
 */
#include "wxutil/LanguageManager.h"

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <wx/app.h>
#include <wx/log.h>
#include <wx/translation.h>

#include "tvl_lang_manager/ResourceFile.h"
#include "vesk/Localize.h"
#include "vesk/Pathes.h"
#include "vesk/win32/Trace.h"

VESK_DEFINE_GLOBAL(wxutil::CLanguageManager, wxutil::createLanguageManager)

namespace wxutil {

namespace {

void trace(const std::u16string& text) {
    if (vesk::win32::isTraceEnabled()) vesk::win32::debugOutput((text + u"\n").c_str());
}

std::u16string utf16(const vesk::String& text) {
    vesk::String wide = text.toWChar();
    return wide.isNull() ? std::u16string() : std::u16string(wide.wc_str());
}

wxString toWx(const vesk::String& text) {
    return text.isNull() ? wxString() : wxString::FromUTF8(text.toStdString().c_str());
}

vesk::String fromWx(const wxString& text) { return vesk::String::fromStdString(text.utf8_string()); }

// An in-memory message catalogue (the gettext .mo layout) of wx texts and their translations.
std::string buildCatalogue(std::vector<std::pair<std::string, std::string>> messages) {
    // The entry with the empty original is the catalogue's header, from which a reader learns that
    // the texts are UTF-8.
    messages.emplace_back("", "Content-Type: text/plain; charset=UTF-8\n");
    // The format wants the originals in ascending order; the empty header original comes first.
    std::sort(messages.begin(), messages.end());
    const uint32_t count = uint32_t(messages.size());
    // Offsets count from the start of the table: 28 header bytes, then 8 bytes per message in each
    // index. With 2 messages the indexes start at 28 and 44 and the texts at 60.
    const uint32_t originals = 28, translations = originals + 8 * count, strings = translations + 8 * count;
    std::string table(strings, '\0'), data;
    auto put = [&table](uint32_t at, uint32_t value) { std::memcpy(&table[at], &value, 4); };
    // The gettext magic number, in native byte order, tells a reader the order of the other
    // numbers. Header words not set here stay zero from the fill.
    put(0, 0x950412de);
    put(8, count);
    put(12, originals);
    put(16, translations);
    for (uint32_t pass = 0; pass < 2; ++pass) {
        for (uint32_t i = 0; i < count; ++i) {
            const std::string& text = pass == 0 ? messages[i].first : messages[i].second;
            uint32_t at = (pass == 0 ? originals : translations) + 8 * i;
            put(at, uint32_t(text.size()));
            // Lengths leave out the closing NUL, offsets count it. With the header and "OK" as
            // messages, the originals lie at 60 and 61, and the header's translation at 64.
            put(at + 4, strings + uint32_t(data.size()));
            data += text;
            data.push_back('\0');
        }
    }
    return table + data;
}

// Hands wx the catalogue of the current language for every domain it asks for.
class CCatalogueLoader : public wxTranslationsLoader {
public:
    CCatalogueLoader(std::string catalogue, wxString language)
        : m_catalogue(std::move(catalogue)), m_language(std::move(language)) {}

    wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString& language) override {
        if (language != m_language) return nullptr;
        // The buffer borrows the bytes of m_catalogue, so the member has to stay unchanged while
        // wx reads them.
        return wxMsgCatalog::CreateFromData(wxScopedCharBuffer::CreateNonOwned(m_catalogue.data(), m_catalogue.size()),
                                            domain);
    }
    wxArrayString GetAvailableTranslations(const wxString&) const override {
        wxArrayString languages;
        languages.Add(m_language);
        return languages;
    }

private:
    std::string m_catalogue;
    wxString m_language;
};

// Every wx text the current language's packs name ("id:" keys), with the localizer's answer.
std::vector<std::pair<std::string, std::string>> wxTextsOf(const tvl_lang::CLanguageID& language) {
    std::vector<std::pair<std::string, std::string>> messages;
    vesk::P<tvl_lang::CLanguageManager>& manager = vesk::getGlobal<tvl_lang::CLanguageManager>();
    const vesk::String pack("wxwidgets");
    for (int32_t i = 0; i < manager->getPackFileCount(pack); ++i) {
        vesk::P<tvl_lang::CLanguageFile> file = manager->getPackFile(pack, i);
        if (!file || file->language != language) continue;
        try {
            tvl_lang::CResourceFile content;
            vesk::String path = vesk::pathOfURI(file->uri.get(), false).toWChar();
            content.read(path.wc_str());
            tvl_lang::CStringTable& table = content.getStringTable();
            table.start();
            while (table.next()) {
                vesk::String key = table.current().key.toString();
                std::string keyText = key.isNull() ? std::string() : key.toStdString();
                // A bare "id:" is skipped as well: its original would be empty and collide with
                // the catalogue's header entry.
                if (keyText.rfind("id:", 0) != 0 || keyText.size() == 3) continue;
                vesk::String original = vesk::String::fromStdString(keyText.substr(3));
                // The translation comes from the localizer, not from this table, so catalogue and
                // translate agree. "id:Cancel" gives the original "Cancel", which is also the
                // fallback. Entries gathered before a later failure are kept.
                messages.emplace_back(keyText.substr(3), vesk::localize(key, original).toStdString());
            }
        } catch (...) {
            // A damaged pack was logged when it was loaded; wx keeps its own texts.
        }
    }
    return messages;
}

}  // namespace

void createLanguageManager(vesk::P<CLanguageManager>& out) { out = vesk::create<CLanguageManager>(); }

vesk::P<CLocale> createLocale() { return vesk::create<CLocale>(); }

// Returns a reference, so the answer is parked in m_answer, and the next call on this locale
// overwrites it. The domain is ignored.
const wxString& CLocale::GetString(const wxString& origString, const wxString&) const {
    m_answer = vesk::getGlobal<CLanguageManager>()->translate(fromWx(origString));
    return m_answer;
}

CLanguageManager::~CLanguageManager() = default;

wxString CLanguageManager::translate(const vesk::String& text) {
    vesk::String key = vesk::String::fromStdString("id:" + (text.isNull() ? std::string() : text.toStdString()));
    // Held over lookup, localizing and insertion, so a language switch clears the cache either
    // before or after the whole step. A text without a translation is cached as itself.
    wxCriticalSectionLocker locker(m_lock);
    auto found = m_cache.find(key);
    if (found != m_cache.end()) return found->second;
    wxString answer = toWx(vesk::localize(key, text));
    m_cache.emplace(key, answer);
    return answer;
}

wxString CLanguageManager::wxLanguageName(const tvl_lang::CLanguageID& language) {
    wxString name = toWx(language.toString());
    name.Replace("-", "_");
    int at = name.Find('_');
    // Only the part after the first underscore is raised: "pt-br" becomes "pt_br", then "pt_" +
    // "BR". A plain "de" stays as it is.
    if (at != wxNOT_FOUND) name = name.Left(size_t(at) + 1) + name.Mid(size_t(at) + 1).Upper();
    return name;
}

void CLanguageManager::setCurrentlanguageID(const tvl_lang::CLanguageID& language) {
    trace(u"wxutil::CLanguageManager::setCurrentlanguageID to " + utf16(language.toString()));
    {
        wxCriticalSectionLocker locker(m_lock);
        m_cache.clear();
    }
    // Has to be set before installCatalogue, which picks the packs by m_current.
    m_current = language;
    // Without a wx application wx shows no text, and its locale cannot start.
    if (!wxTheApp) {
        trace(u"wxutil::CLanguageManager::setCurrentlanguageID done");
        return;
    }
    wxString name = wxLanguageName(language);
    const wxLanguageInfo* found = name.empty() ? nullptr : wxLocale::FindLanguageInfo(name);
    // An empty or unknown name falls back to wxLANGUAGE_DEFAULT, for which wx looks up the
    // system's language.
    int number = found ? found->Language : wxLANGUAGE_DEFAULT;

    // Lets go of the previous locale first: a wxLocale puts the earlier one back when destroyed,
    // which must not happen after the new one has started.
    m_locale = nullptr;
    m_locale = createLocale();
    wxString canonical = name;
    if (const wxLanguageInfo* info = wxLocale::GetLanguageInfo(number)) {
        wxLanguageInfo copy = *info;
        copy.Language = kLanguageNumber;
        // Keeps windows from being mirrored, even for a language written from right to left.
        copy.LayoutDirection = wxLayout_LeftToRight;
        // wx answers a number with the first entry registered under it, so the entry of an earlier
        // switch is overwritten rather than shadowing every later language.
        if (const wxLanguageInfo* earlier = wxLocale::GetLanguageInfo(kLanguageNumber)) {
            *const_cast<wxLanguageInfo*>(earlier) = copy;
        } else {
            wxLocale::AddLanguage(copy);
        }
        canonical = copy.CanonicalName;
    }
    bool logging = wxLog::EnableLogging(false);
    // The language's locale must not change how numbers are written: files and peers read them.
    const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, because the string setlocale returns may be overwritten by the next call, which Init
    // can make.
    const std::string numbers = numeric ? numeric : "C";
    m_locale->Init(kLanguageNumber, wxLOCALE_LOAD_DEFAULT | 2);
    std::setlocale(LC_NUMERIC, numbers.c_str());
    installCatalogue(canonical.empty() ? name : canonical);
    wxLog::EnableLogging(logging);
    trace(u"wxutil::CLanguageManager::setCurrentlanguageID done");
}

void CLanguageManager::installCatalogue(const wxString& canonicalName) {
    if (canonicalName.empty()) return;
    auto* translations = new wxTranslations();
    translations->SetLanguage(canonicalName);
    // The loader accepts only the name given to SetLanguage, so both get canonicalName.
    // wxTranslations takes ownership of the loader.
    translations->SetLoader(new CCatalogueLoader(buildCatalogue(wxTextsOf(m_current)), canonicalName));
    // Loads at once through the loader, so language and loader must be set before.
    translations->AddStdCatalog();
    // wx takes ownership here and deletes the translations set before.
    wxTranslations::Set(translations);
}

}  // namespace wxutil

bool IniWXLanguageManager::_init() {
    static std::atomic<bool> done{false};
    static std::mutex once;
    wxutil::trace(u"IniWXLanguageManager::_init");
    // Taken before the check, so a second caller waits until the registration is complete. True
    // goes only to the call that registered; if addListener throws, done stays false and a later
    // call tries again.
    std::lock_guard<std::mutex> lock(once);
    if (done) return false;
    wxutil::trace(u"IniWXLanguageManager::_init initialize");
    vesk::P<wxutil::CLanguageManager> bridge = vesk::getGlobal<wxutil::CLanguageManager>();
    vesk::getGlobal<tvl_lang::CLanguageManager>()->addListener(bridge.get());
    done = true;
    return true;
}

namespace wxutil {

const wchar_t* translateWxText(const char* text) {
    // Interned: callers keep the pointer, and a language switch must not free an answer in use.
    static std::mutex lock;
    static std::set<std::wstring> answers;
    // Runs before the lock is taken, so this mutex and the manager's lock are never held together
    // here. A null text is looked up as an empty one.
    const wxString translated = vesk::getGlobal<CLanguageManager>()->translate(vesk::String::fromStdString(text ? text : ""));
    std::lock_guard<std::mutex> guard(lock);
    // Set nodes do not move and nothing is erased, so the pointer stays valid; equal answers share
    // one entry.
    return answers.insert(translated.ToStdWstring()).first->c_str();
}

}  // namespace wxutil
