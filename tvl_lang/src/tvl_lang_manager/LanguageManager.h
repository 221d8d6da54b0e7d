// The language area (tvl_lang): language packs built from lang/, loaded into the foundation's
// localizer by the language manager; a text is looked up by its dotted key.
//
// Language packs fill the foundation's text localizer with the chosen language's texts; listeners
// hear of each change.
#pragma once

#include <map>
#include <vector>

#include "tvl_lang_manager/LanguageID.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/Object.h"
#include "vesk/String.h"
#include "vesk/URI.h"

namespace vesk {
class CException;
// An ERROR entry of the text under the component, through the global log manager.
void logError(const String& component, const String& text);
// The exception's message as an ERROR entry under the component.
void logException(const String& component, const CException& exception);
}  // namespace vesk

namespace tvl_lang {

class ILanguageManagerListener : public virtual vesk::IBase {
public:
    virtual void setCurrentlanguageID(const CLanguageID& language) = 0;
};

// The header of one language file.
class CLanguageFile : public vesk::CObject {
public:
    // Reads the file's header; errors pass to the caller.
    explicit CLanguageFile(const vesk::IURI* uri);

    vesk::P<vesk::IURI> uri;
    vesk::String author;
    vesk::String applicationId1;
    vesk::String applicationId2;
    CLanguageID language;
    vesk::String languageName;
    vesk::String countryName;
    vesk::String localLanguageName;
    vesk::String localCountryName;
    vesk::String comment;
};

class CLanguagePack : public vesk::CObject {
public:
    CLanguagePack(const vesk::IURI* folder, const vesk::String& name);

    // "<pack>-<tag>.tvllang" in the pack folder.
    vesk::P<vesk::IURI> getFileURI(const CLanguageID& language);
    // Hands the file's texts to the localizer (the reference texts for en-US). A missing file is
    // silent; a damaged one is logged. False for either.
    bool load(const CLanguageID& language);
    int32_t getFileCount();
    vesk::P<CLanguageFile> getFile(int32_t index);
    void scanFiles();

    const vesk::String& getName() const { return m_name; }

private:
    vesk::P<vesk::IURI> m_folder;
    vesk::String m_name;
    std::vector<vesk::P<CLanguageFile>> m_files;
};

class CLanguageManager : public vesk::CObject {
public:
    CLanguageManager() = default;

    // A pack whose name equals a registered one ignoring case is left out.
    void addPack(const vesk::IURI* folder, const vesk::String& name);
    void addListener(ILanguageManagerListener* listener);
    CLanguageID getCurrentLanguage() const { return m_current; }
    // The system's language, else en-US; never raises.
    CLanguageID getSystemLanguage();
    bool setLanguage(const CLanguageID& language);
    int32_t getPackFileCount(const vesk::String& packName);
    vesk::P<CLanguageFile> getPackFile(const vesk::String& packName, int32_t index);

private:
    CLanguagePack* findPack(const vesk::String& packName);

    std::map<vesk::String, vesk::P<CLanguagePack>, vesk::StringLess> m_packs;
    CLanguageID m_current;
    std::vector<vesk::P<ILanguageManagerListener>> m_listeners;
};

void createLanguageManager(vesk::P<CLanguageManager>& out);

}  // namespace tvl_lang

VESK_DECLARE_GLOBAL(tvl_lang::CLanguageManager)
