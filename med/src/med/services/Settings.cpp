// The user's settings: read once at start from the user's registry key, written once at a normal end.
#include <cmath>
#include <string>

#include <wx/filename.h>
#include <wx/tokenzr.h>

#include "med/services/DivadAvidavApp.h"
#include "med/services/VideoPortal.h"
#include "med/services/Helpers.h"
#include "tvl_lang_manager/LanguageManager.h"
#include "vesk/Enum.h"
#include "vesk/ValueStore.h"
#include "vesk/win32/FileSystem.h"
#include "vesk/win32/RegistryValueStore.h"

namespace med {

namespace {

// Builds the URI of a registry key. Backslashes become slashes to suit the URI: hive
// "HKEY_CURRENT_USER" and path "Software\X" give "registry:HKEY_CURRENT_USER/Software/X". The mode
// decides between reading only and reading with writing.
vesk::P<vesk::IValueStore> openKey(const char* hive, const wxString& keyPath, int mode) {
    wxString path = keyPath;
    path.Replace("\\", "/");
    vesk::CURI uri(fromWx("registry:" + wxString(hive) + "/" + path));
    return vesk::getGlobal<vesk::IValueStoreManager>()->createValueStore(uri, mode);
}

// Reads only what is there; a missing or unreadable value leaves the member alone.
class CReader {
public:
    // Keeps only a reference, so the store must outlive the reader.
    explicit CReader(vesk::IValueStore& store) : m_store(store) {}

    // The found flag tells a stored 0 from a missing value, for which getInt would hand back the
    // same default. The result lets callers act only on values that are really there.
    bool number(const char* name, int& out) {
        try {
            bool found = false;
            int value = m_store.getInt(vesk::String(name), 0, &found);
            if (found) out = value;
            return found;
        } catch (const std::exception&) {
            return false;
        }
    }
    // A stored empty text counts as found and overwrites the member; callers for which empty means
    // missing test that themselves.
    bool text(const char* name, wxString& out) {
        try {
            bool found = false;
            vesk::String value = m_store.getString(vesk::String(name), vesk::String(""), &found);
            if (found) out = toWx(value);
            return found;
        } catch (const std::exception&) {
            return false;
        }
    }
    void flag(const char* name, bool& out) {
        int value = 0;
        if (number(name, value)) out = value != 0;
    }
    // For durations kept in whole seconds. saveSettings truncates them, so 4.7 is written as 4 and
    // comes back as 4.0.
    void whole(const char* name, double& out) {
        int value = 0;
        if (number(name, value)) out = value;
    }
    // Reverses the factor of 100 in saveSettings: 3.5 is stored as 350 and read back as 3.5.
    void hundredths(const char* name, double& out) {
        int value = 0;
        if (number(name, value)) out = value / 100.0;
    }
    void integer(const char* name, int32_t& out) {
        int value = 0;
        if (number(name, value)) out = value;
    }

private:
    vesk::IValueStore& m_store;
};

wxFileName standardFolder(const char* xdgKey) {
    std::string path = vesk::win32::getXdgUserDir(xdgKey);
    if (path.empty()) return wxFileName();
    return wxFileName::DirName(fileNameText(path));
}

// Takes the stored folder if it still exists, otherwise the user's standard folder for the given
// key. The old value of the member is dropped in either case, and the member stays unset when
// neither folder is available.
void readFolder(CReader& reader, const char* name, wxFileName& member, const char* xdgKey) {
    member.Clear();
    wxString text;
    if (reader.text(name, text)) {
        member = wxFileName::DirName(text);
        if (!member.IsOk() || text.empty() || !wxDirExists(member.GetFullPath())) member.Clear();
    }
    if (!member.IsOk()) member = standardFolder(xdgKey);
}

// Tells a first start from a later one: a key that opens but holds no value counts as no settings.
bool storeHasValues(vesk::IValueStore& store) {
    vesk::P<vesk::IEnum> names = store.getValueNames();
    return names && names->hasMore();
}

// A text value of the key; empty when the key, the value or the whole file cannot be read.
wxString storedText(const char* hive, const wxString& keyPath, const char* name) {
    wxString value;
    try {
        vesk::P<vesk::IValueStore> store = openKey(hive, keyPath, vesk::kValueStoreRead);
        if (store) CReader(*store).text(name, value);
    } catch (const std::exception&) {
        // Nothing stored: empty.
    }
    return value;
}

// Cuts toward zero: 2.9 becomes 2. The value must fit into 32 bits.
int32_t truncated(double value) { return int32_t(std::trunc(value)); }

}  // namespace

// Sets a few defaults, puts an unreadable file aside, then overlays whatever the key holds. The
// order matters: the file has to be moved before the key is opened, and the defaults must be in
// place before the early returns.
void CDivadAvidavApp::loadSettings(const wxString& keyPath) {
    Settings& s = m_settings;
    s.globalPictureDuration = 30.0;
    s.globalFadeInOutDuration = 1.0;
    s.displaySafeZone = false;
    s.trackListBoxLineWrap = true;
    s.applicationFileDialog = true;

    // A broken file would make every later write fail, run after run: it is kept aside and the
    // settings start anew.
    m_brokenSettingsFile = wxString::FromUTF8(vesk::win32::setBrokenUserHiveAside());
    if (!m_brokenSettingsFile.empty())
        logError("the settings file could not be read; it was kept as " + m_brokenSettingsFile);

    vesk::P<vesk::IValueStore> store;
    try {
        store = openKey("HKEY_CURRENT_USER", keyPath, vesk::kValueStoreRead);
    } catch (const std::exception&) {
        return;
    }
    // On a first start everything below is skipped: folders, language and custom colours keep what
    // they had before the call.
    if (!store || !storeHasValues(*store)) return;
    CReader r(*store);

    r.whole("med.globalpictureduration", s.globalPictureDuration);
    r.whole("med.globalelementduration", s.globalElementDuration);
    r.whole("med.globalfadeinoutduration", s.globalFadeInOutDuration);
    r.flag("med.displaysafezone", s.displaySafeZone);
    r.flag("med.tracklistboxlinewrap", s.trackListBoxLineWrap);
    r.flag("med.applicationfiledialog", s.applicationFileDialog);
    r.flag("med.autoreplacemissingpictures", m_autoReplaceMissingPictures);
    r.flag("med.lastfadeinout", s.lastFadeInOut);
    r.flag("med.lastkenburns", s.lastKenBurns);
    wxString plugins;
    // The list is replaced only when a value is stored; a stored empty text leaves it empty.
    if (r.text("med.lastrandomplugins", plugins)) {
        s.lastRandomPlugins.Clear();
        wxStringTokenizer names(plugins, ";");
        while (names.HasMoreTokens()) s.lastRandomPlugins.Add(names.GetNextToken());
    }
    r.hundredths("med.singlepictureduration", s.singlePictureDuration);
    r.hundredths("med.singletransitionduration", s.singleTransitionDuration);
    r.integer("med.lastsashposition", s.lastSashPosition);
    r.text("med.recordingaudioindevice", s.recordingAudioInDevice);
    // From here on defaults are set only if settings exist. A first start has already returned and
    // keeps the members' earlier values.
    m_hardwareSupport = true;
    s.highResPreview = true;
    r.flag("med.highResPreview", s.highResPreview);
    s.alwaysStartEmptyProject = false;
    r.flag("med.alwaysStartEmptyProject", s.alwaysStartEmptyProject);
    int aspect = 0;
    // Only 1 selects mode 1; any other stored number, such as 0 or 7, becomes 2. Without a stored
    // value the mode is left alone.
    if (r.number("med.aspectratio", aspect)) m_aspectMode = aspect == 1 ? 1 : 2;
    int quality = 0;
    // Clamped to the slider's range: -5 becomes 0 and 130 becomes 100.
    if (r.number("med.lastqualitysliderposition", quality))
        s.lastQualitySliderPosition = quality < 0 ? 0 : quality > 100 ? 100 : quality;

    readFolder(r, "med.lastencodedfilesavedir", s.lastEncodedFileSaveDir, "VIDEOS");
    // Unlike the folders around it, this path is neither checked for existence nor replaced by a
    // standard folder; without a stored value it is empty.
    m_lastGraphicImagesDir = wxFileName();
    wxString editorImages;
    if (r.text("med.lastdefaulteditorimagepath", editorImages)) m_lastGraphicImagesDir = wxFileName(editorImages);
    readFolder(r, "med.lastloadprojectpath", s.lastLoadProjectPath, "DOCUMENTS");
    readFolder(r, "med.lastloadmusicpath", s.lastLoadMusicPath, "MUSIC");
    readFolder(r, "med.lastaddfilepath", s.lastAddFilePath, "PICTURES");

    wxString language;
    // The user's choice comes first, then the machine-wide default; if both are missing, the
    // language is not changed. startLanguage repeats this order, so change the two together.
    if (r.text("med.language", language) && !language.empty())
        setLanguage(language);
    else
        loadDefaultLanguage(keyPath);

    r.text("med.lastdisctitle", s.lastDiscTitle);
    r.flag("med.lastaddmenustate", s.lastAddMenuState);
    int x = 0, y = 0;
    // Size and position are taken only as complete pairs. If y is missing, the x already read is
    // discarded, which is also why x and y can be reused for the second pair.
    if (r.number("med.lastwindowsize.x", x) && r.number("med.lastwindowsize.y", y)) s.lastWindowSize = wxSize(x, y);
    if (r.number("med.lastwindowposition.x", x) && r.number("med.lastwindowposition.y", y))
        s.lastWindowPosition = wxPoint(x, y);
    r.flag("med.windowmaximized", s.windowMaximized);
    r.integer("med.lastdriveindex", s.lastDriveIndex);
    r.text("med.lastselectedprofile", s.lastSelectedProfile);
    r.text("med.lastselectedformat", s.lastSelectedFormat);
    r.integer("med.autosaveinterval", s.autosaveInterval);
    r.hundredths("med.lastaverageuploadspeed", s.lastAverageUploadSpeed);
    r.flag("med.hasThemeUpdateMedtheme", s.hasThemeUpdateMedtheme);
    r.text("med.LastCheckTimestampMedtheme", s.lastCheckTimestampMedtheme);

    // These four texts are only read; saveSettings does not write them back.
    r.text("med.problemReportAddress", problemReportAddress);
    r.text("med.problemReportCAFile", problemReportCAFile);
    r.text("med.themeServerAddress", s.themeServerAddress);
    r.text("med.themeServerCAFile", s.themeServerCAFile);
    readVideoPortalSetup(*store);

    // Always ends with 16 entries, white for a missing or empty one, so that the position in the
    // list matches the number in the value's name.
    m_customColours.clear();
    for (int i = 0; i < 16; ++i) {
        wxString colour;
        bool found = r.text(wxString::Format("med.customcolor%d", i).utf8_str(), colour);
        wxColour parsed("white");
        if (found && !colour.empty()) parsed = wxColour(colour);
        m_customColours.push_back(parsed);
    }
}

// Empty unless loadSettings put a file aside, so it is meaningful only after that call. The file
// name is inserted after translation, so each translated text needs the %FILE% mark.
wxString CDivadAvidavApp::brokenSettingsNotice() const {
    if (m_brokenSettingsFile.empty()) return wxString();
    wxString text = localizeWx("med.StartWXApp.SettingsBroken",
                               "Your settings could not be read, so the program starts with its default settings. "
                               "The unreadable file was kept as '%FILE%'.");
    text.Replace("%FILE%", m_brokenSettingsFile);
    return text;
}

// Reads the machine-wide default; when it is missing or empty, the current language stays.
void CDivadAvidavApp::loadDefaultLanguage(const wxString& keyPath) {
    if (const wxString language = storedText("HKEY_LOCAL_MACHINE", keyPath, "defaultLangID"); !language.empty())
        setLanguage(language);
}

// Works out the language from the registry alone, without using or changing the loaded settings.
wxString CDivadAvidavApp::startLanguage(const wxString& keyPath) {
    // As loadSettings chooses: a first start (no settings) keeps the system's language.
    wxString language;
    try {
        vesk::P<vesk::IValueStore> store = openKey("HKEY_CURRENT_USER", keyPath, vesk::kValueStoreRead);
        // The call to text() also fills language. Only an existing set of settings without a
        // language asks for the machine-wide default; an empty or missing key goes straight to the
        // system language below.
        if (store && storeHasValues(*store) && (!CReader(*store).text("med.language", language) || language.empty()))
            language = storedText("HKEY_LOCAL_MACHINE", keyPath, "defaultLangID");
    } catch (const std::exception&) {
        // Unreadable settings: the start sets them aside and begins with the defaults.
    }
    // Reached with an empty text on a first start, after a read error, or when neither key names a
    // language.
    if (language.empty())
        language = toWx(vesk::getGlobal<tvl_lang::CLanguageManager>()->getSystemLanguage().toString()).Lower();
    return language;
}

// Returns true only after everything has been written and flushed. Failures are logged, not
// thrown; one partway skips the remaining values and the flush. Names and scaling must match
// loadSettings, or a value is lost or changed at the next start.
bool CDivadAvidavApp::saveSettings(const wxString& keyPath) {
    const Settings& s = m_settings;
    try {
        vesk::P<vesk::IValueStore> store = openKey("HKEY_CURRENT_USER", keyPath, vesk::kValueStoreReadWrite);
        if (!store) throw CError(CError::kInternal, "the settings key could not be opened");
        auto number = [&](const char* name, int32_t value) { store->setInt(vesk::String(name), value); };
        auto text = [&](const char* name, const wxString& value) { store->setString(vesk::String(name), fromWx(value)); };
        // Whole seconds, read back with whole(); fractions are lost.
        number("med.globalpictureduration", truncated(s.globalPictureDuration));
        number("med.globalelementduration", truncated(s.globalElementDuration));
        number("med.globalfadeinoutduration", truncated(s.globalFadeInOutDuration));
        number("med.displaysafezone", s.displaySafeZone);
        number("med.tracklistboxlinewrap", s.trackListBoxLineWrap);
        number("med.applicationfiledialog", s.applicationFileDialog);
        number("med.autoreplacemissingpictures", m_autoReplaceMissingPictures);
        text("med.lastencodedfilesavedir", s.lastEncodedFileSaveDir.GetFullPath());
        text("med.language", s.language);
        // Normalised as in loadSettings, so only 1 or 2 is stored.
        number("med.aspectratio", m_aspectMode == 1 ? 1 : 2);
        number("med.lastqualitysliderposition", s.lastQualitySliderPosition);
        number("med.lastwindowsize.x", s.lastWindowSize.x);
        number("med.lastwindowsize.y", s.lastWindowSize.y);
        number("med.lastwindowposition.x", s.lastWindowPosition.x);
        number("med.lastwindowposition.y", s.lastWindowPosition.y);
        number("med.windowmaximized", s.windowMaximized);
        number("med.lastdriveindex", s.lastDriveIndex);
        text("med.lastselectedprofile", s.lastSelectedProfile);
        text("med.lastselectedformat", s.lastSelectedFormat);
        number("med.autosaveinterval", s.autosaveInterval);
        text("med.lastloadprojectpath", s.lastLoadProjectPath.GetFullPath());
        text("med.lastloadmusicpath", s.lastLoadMusicPath.GetFullPath());
        text("med.lastaddfilepath", s.lastAddFilePath.GetFullPath());
        text("med.lastdisctitle", s.lastDiscTitle);
        number("med.lastaddmenustate", s.lastAddMenuState);
        number("med.highResPreview", s.highResPreview);
        number("med.alwaysStartEmptyProject", s.alwaysStartEmptyProject);
        number("med.lastfadeinout", s.lastFadeInOut);
        number("med.lastkenburns", s.lastKenBurns);
        number("med.lastsashposition", s.lastSashPosition);
        text("med.recordingaudioindevice", s.recordingAudioInDevice);
        // Scaled by 100 to keep two decimals in an integer, as hundredths() expects: 1.25 is
        // stored as 125.
        number("med.lastaverageuploadspeed", truncated(s.lastAverageUploadSpeed * 100.0));
        text("med.LastCheckTimestampMedtheme", s.lastCheckTimestampMedtheme);
        number("med.hasThemeUpdateMedtheme", s.hasThemeUpdateMedtheme);
        number("med.singlepictureduration", truncated(s.singlePictureDuration * 100.0));
        number("med.singletransitionduration", truncated(s.singleTransitionDuration * 100.0));
        text("med.lastrandomplugins", joinWithSemicolons(s.lastRandomPlugins));
        // Writes all 16 values even when the list is shorter, as it can be after a first start,
        // and fills up with white. The text is a colour name or CSS syntax, both of which wxColour
        // can parse again.
        for (int i = 0; i < 16; ++i) {
            wxColour colour = size_t(i) < m_customColours.size() ? m_customColours[size_t(i)] : wxColour("white");
            text(wxString::Format("med.customcolor%d", i).utf8_str(), colour.GetAsString(wxC2S_NAME | wxC2S_CSS_SYNTAX));
        }
        // Flushed inside the try block, so an exception here is logged and gives false instead of
        // true.
        store->flush();
        return true;
    } catch (const std::exception& e) {
        logError(wxString::Format("The settings could not be written: %s", wxString::FromUTF8(e.what())));
    } catch (const IError& e) {
        // getString() may return null, which must not reach FromUTF8.
        logError(wxString::Format("The settings could not be written: %s",
                                  wxString::FromUTF8(e.getString() ? e.getString() : "")));
    }
    return false;
}

}  // namespace med
