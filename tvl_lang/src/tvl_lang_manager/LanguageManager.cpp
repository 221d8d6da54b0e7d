/*
 * Switches the program's texts to a chosen language and lists the language files at hand. For a
 * switch, the manager goes through its registered packs; each builds a file name from its own name
 * and the language, reads that file through CResourceFile and hands the texts to the global
 * localizer, after which the listeners are told. Listing takes a separate path: the first request
 * for a count or a file scans the pack's folder and keeps the header data of each readable file. A
 * pack or listener added after a switch takes part only from the next one.
 */
#include "tvl_lang_manager/LanguageManager.h"

#include <exception>
#include <string>

#include "tvl_lang_manager/ResourceFile.h"
#include "vesk/Exception.h"
#include "vesk/FileSystem.h"
#include "vesk/LogManager.h"
#include "vesk/Pathes.h"
#include "vesk/StringLocalizer.h"
#include "vesk/System.h"
#include "vesk/win32/Trace.h"

VESK_DEFINE_GLOBAL(tvl_lang::CLanguageManager, tvl_lang::createLanguageManager)

namespace vesk {

void logError(const String& component, const String& text) { getGlobal<ILogManager>()->error(component, text); }

void logException(const String& component, const CException& exception) {
    getGlobal<ILogManager>()->error(component, exception);
}

}  // namespace vesk

namespace tvl_lang {

namespace {

const vesk::String kComponent("tvl_lang::manager");

vesk::String text(const std::string& utf8) { return vesk::String::fromStdString(utf8); }

void logInfo(const std::string& line) { vesk::getGlobal<vesk::ILogManager>()->info(kComponent, text(line)); }

void logLoadError(const vesk::IURI* uri) {
    std::string path = vesk::pathOfURI(uri, true).toStdString();
    vesk::logException(kComponent, vesk::CError(text("error while loading '" + path + "'")));
}

// Null becomes an empty string, so callers need no test of their own. The length counts UTF-16
// units and leaves out the terminator.
vesk::String orEmpty(const char16_t* value) {
    if (!value) return vesk::String::makeEmpty();
    return vesk::String::copyFromWChar(value, int32_t(std::char_traits<char16_t>::length(value)));
}

}  // namespace

void createLanguageManager(vesk::P<CLanguageManager>& out) { out = vesk::create<CLanguageManager>(); }

// ---- CLanguageFile

CLanguageFile::CLanguageFile(const vesk::IURI* fileUri) : uri(fileUri->clone()) {
    CResourceFile file;
    vesk::String path = vesk::pathOfURI(fileUri, false).toWChar();
    // Only the header is read, so listing a folder does not pay for the string tables. The getters
    // below return pointers into this local object, which ends with the constructor, so their
    // texts are turned into strings here.
    file.readHeader(path.wc_str());
    author = orEmpty(file.getAuthor());
    applicationId1 = orEmpty(file.getApplicationId1());
    applicationId2 = orEmpty(file.getApplicationId2());
    language = CLanguageID(file.getTagText(), CLanguageID::kTag);
    languageName = orEmpty(language.getLanguageName());
    countryName = orEmpty(language.getCountryName());
    localLanguageName = orEmpty(file.getLanguageName());
    localCountryName = orEmpty(file.getCountryName());
    comment = orEmpty(file.getComment());
}

// ---- CLanguagePack

CLanguagePack::CLanguagePack(const vesk::IURI* folder, const vesk::String& name)
    : m_folder(folder ? folder->clone() : vesk::P<vesk::IURI>()), m_name(name) {}

vesk::P<vesk::IURI> CLanguagePack::getFileURI(const CLanguageID& language) {
    std::string name = m_name.toStdString() + "-" + language.toString().toStdString() + ".tvllang";
    // Any run of hyphens shrinks to one. Each pass searches from the front again, so "---" becomes
    // "--" and then "-"; "ui" with "de-DE" simply gives "ui-de-DE.tvllang".
    for (size_t at; (at = name.find("--")) != std::string::npos;) name.replace(at, 2, "-");
    vesk::P<vesk::IURI> reference = vesk::create<vesk::CURI>(text(name));
    return vesk::create<vesk::CURI>(m_folder.get(), reference.get());
}

bool CLanguagePack::load(const CLanguageID& language) {
    vesk::P<vesk::IURI> uri = getFileURI(language);
    // Tested before the read, so that a pack without this language returns quietly instead of
    // reaching the catch block and its log entry.
    if (!vesk::getGlobal<vesk::ISystem>()->fileExists(uri.get())) return false;
    try {
        CResourceFile file;
        vesk::String path = vesk::pathOfURI(uri.get(), false).toWChar();
        // The whole file is read before the first setText, so a file that fails here has changed
        // no text.
        file.read(path.wc_str());
        bool reference = language == languageEnUS();
        vesk::P<vesk::IStringLocalizer>& localizer = vesk::getGlobal<vesk::IStringLocalizer>();
        CStringTable& table = file.getStringTable();
        table.start();
        while (table.next()) {
            const CStringTableEntry& entry = table.current();
            localizer->setText(entry.key.toString(), (reference ? entry.referenceText : entry.text).toString());
        }
        return true;
    } catch (...) {
        logLoadError(uri.get());
        return false;
    }
}

void CLanguagePack::scanFiles() {
    // Only "<pack>-…": the files of a pack whose name begins with this one's stay out.
    vesk::String pattern = text(m_name.toStdString() + "-*.tvllang");
    vesk::P<vesk::IFileObjectCursor> cursor =
        vesk::getGlobal<vesk::IFileSystemManager>()->createCursor(*m_folder, pattern);
    if (!cursor) return;
    while (cursor->moveNext()) {
        if (cursor->isFolder()) continue;
        vesk::P<vesk::IURI> uri = cursor->getURI();
        try {
            m_files.push_back(vesk::create<CLanguageFile>(uri.get()));
        } catch (...) {
            // An unreadable file costs only its own entry: the scan goes on, and indexes count
            // readable files alone.
            logLoadError(uri.get());
        }
    }
}

int32_t CLanguagePack::getFileCount() {
    // An empty list stands for "not scanned yet". Once a file has been found, this method does not
    // look at the folder again; while none has been found, each call repeats the scan.
    if (m_files.empty()) scanFiles();
    return int32_t(m_files.size());
}

vesk::P<CLanguageFile> CLanguagePack::getFile(int32_t index) {
    if (m_files.empty()) scanFiles();
    return m_files.at(size_t(index));
}

// ---- CLanguageManager

void CLanguageManager::addPack(const vesk::IURI* folder, const vesk::String& name) {
    vesk::String key = name.toLower();
    if (m_packs.count(key)) return;
    m_packs[key] = vesk::create<CLanguagePack>(folder, name);
}

void CLanguageManager::addListener(ILanguageManagerListener* listener) {
    vesk::P<ILanguageManagerListener> counted;
    counted = listener;
    m_listeners.push_back(counted);
}

CLanguageID CLanguageManager::getSystemLanguage() {
    const std::string hyphens(26, '-');
    CLanguageID result = languageEnUS();
    try {
        logInfo(hyphens);
        logInfo("Getting system language ID");
        logInfo(hyphens);
        CLanguageID system = CLanguageID::getSystemLanguageID();
        // An invalid identifier raises nothing, so it is tested here; like both catch blocks, it
        // leads to the en-US fallback.
        if (system.isValid()) {
            logInfo("System Language ID: " + system.toString().toStdString());
            return system;
        }
        logInfo("could not detect systemm language");
    } catch (const std::exception& error) {
        vesk::logException(kComponent, vesk::CError(text(error.what())));
    } catch (...) {
        vesk::logError(kComponent, text("An unknown an error occurred while detecting the system language"));
    }
    return result;
}

bool CLanguageManager::setLanguage(const CLanguageID& language) {
    logInfo("Setting Language: " + language.toString().toStdString());
    // The order matters to listeners: when they are called, getCurrentLanguage already answers the
    // new language and the packs have been loaded. A pack without a usable file does not stop the
    // others, and the result does not depend on it.
    m_current = language;
    for (auto& [name, pack] : m_packs) pack->load(language);
    if (vesk::win32::isTraceEnabled()) tvl_trace(__LINE__, u"LanguageManager.cpp", u"languages loaded");
    for (auto& listener : m_listeners) listener->setCurrentlanguageID(language);
    return true;
}

CLanguagePack* CLanguageManager::findPack(const vesk::String& packName) {
    auto found = m_packs.find(packName.toLower());
    return found == m_packs.end() ? nullptr : found->second.get();
}

int32_t CLanguageManager::getPackFileCount(const vesk::String& packName) {
    CLanguagePack* pack = findPack(packName);
    return pack ? pack->getFileCount() : 0;
}

vesk::P<CLanguageFile> CLanguageManager::getPackFile(const vesk::String& packName, int32_t index) {
    CLanguagePack* pack = findPack(packName);
    // getFileCount runs the first scan if needed, and the bounds test keeps getFile from throwing:
    // with three files, index 2 is answered and index 3 gives null.
    if (!pack || index < 0 || index >= pack->getFileCount()) return nullptr;
    return pack->getFile(index);
}

}  // namespace tvl_lang
