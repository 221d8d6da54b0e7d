// The editor's folders, each using only those before it: services/ (this context, settings, errors,
// helpers), controls/, project/, media/, timeline/, effects/, dialogs/, wizards/, production/, editor/
// (the main window) and app/ (the start and end); docs/architecture.md has the table.
// This header is the application context every part asks for its folders, settings and managers.
//
// The application context: the program's and the user's folders, the settings defaults, the managers,
// the interface language, the help file, the log and the theme downloads.
#pragma once

#include <cstdint>
#include <future>
#include <map>
#include <utility>
#include <vector>

#include <wx/arrstr.h>
#include <wx/colourdata.h>
#include <wx/colour.h>
#include <wx/filename.h>
#include <wx/gdicmn.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/string.h>

#include "curlpp/Http.h"
#include "wxutil/EditorError.h"
#include "med/services/Managers.h"
#include "med/services/MediaFormats.h"
#include "med/services/ServiceContext.h"
#include "tvl_manager2/TvlInetManager.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/Object.h"
#include "vesk/Random.h"
#include "vesk/MemoryManager.h"
#include "vesk/URI.h"
#include "vesk/media/Audio.h"
#include "vesk/win32/Help.h"
#include "wxutil/LogManager.h"

class wxWindow;

namespace med {

class CKenBurnsEffectListLoader;
class CSlideshowDivadAvidavPreviewPanel;

// Follows a theme download; the GUI thread reads it only after the task ended.
class CHttpListener : public vesk::CObject, public virtual curlpp::http::IHTTPListener {
public:
    // A theme larger than this is no theme: the transfer stops.
    static constexpr int64_t kMaxThemeBytes = int64_t(1) << 30;
    explicit CHttpListener(int64_t maxBytes = kMaxThemeBytes) : m_maxBytes(maxBytes) {}
    bool onTransferStart() override { return true; }
    void onTransferDone() override { m_notified = true; }
    bool onProgress(int direction, int64_t total, int64_t transferred, double bytesPerSecond) override;

    bool wasNotified() const { return m_notified; }
    double getProgress() const { return m_progress; }

private:
    bool m_notified = false;
    double m_progress = 0.0;
    int64_t m_maxBytes;
};

class CDivadAvidavApp : public vesk::CObject, public virtual IServiceContext {
public:
    struct Settings {
        wxString lastDiscTitle;
        bool lastAddMenuState = true;
        double globalPictureDuration = 1.0;
        double globalElementDuration = 15.0;
        double globalFadeInOutDuration = 1.0;
        bool displaySafeZone = false;
        wxFileName lastEncodedFileSaveDir;
        int32_t lastQualitySliderPosition = 50;
        double settingsDialogNumber = 3.0;
        wxSize lastWindowSize{-1, -1};
        wxPoint lastWindowPosition{-1, -1};
        int32_t lastSashPosition = -1;
        bool windowMaximized = false;
        wxString lastSelectedProfile;
        wxString lastSelectedFormat;
        wxFileName lastLoadProjectPath;
        wxFileName lastLoadMusicPath;
        wxFileName lastAddFilePath;
        int32_t autosaveInterval = 5;
        int32_t lastDriveIndex = 0;
        wxString language;
        bool settingsLoaded = true;
        bool lastFadeInOut = true;
        bool lastKenBurns = false;
        wxArrayString lastRandomPlugins;
        double singlePictureDuration = 3.0;
        double singleTransitionDuration = 2.5;
        double lastAverageUploadSpeed = 0.0;
        bool trackListBoxLineWrap = false;
        bool applicationFileDialog = true;
        wxString recordingAudioInDevice;
        wxString lastCheckTimestampMedtheme;
        bool hasThemeUpdateMedtheme = false;
        bool highResPreview = false;
        bool alwaysStartEmptyProject = false;
        // Portal name to (user name, password); passwords live in the protected store, never in a file.
        std::map<wxString, std::pair<wxString, wxString>> portalData;
        // The theme download server ("https://host[:port]"), and a CA file to trust in place of the system's.
        wxString themeServerAddress;
        wxString themeServerCAFile;
    };

    // The program folder is the executable's.
    CDivadAvidavApp();
    // For a program tree elsewhere (the tests build one).
    explicit CDivadAvidavApp(const wxFileName& programFolder);
    ~CDivadAvidavApp() override;

    // Kind 8 "directory \"<path>\" does not exist" unless the folder exists.
    static void requireDir(const wxFileName& folder);
    // The program's own folder in the user's private temporary folder (which this may raise for).
    static std::string privateTempPath();
    // The codecs the disc engine may decode and encode with.
    static constexpr uint64_t kDecoderCodecMask = 0x7E3E8, kEncoderCodecMask = 0x4E368;
    void openHelpFile();

    // ---- folders
    const wxFileName& getSkinDir() const override { return m_skinDir; }
    const wxFileName& getProgramDir() const { return m_programDir; }
    const wxFileName& getAnimationsDir() const { return m_animationsDir; }
    const wxFileName& getFilterDir() const { return m_filterDir; }
    const wxFileName& getLangDir() const { return m_langDir; }
    const wxFileName& getTempDir() const { return m_tempDir; }
    const wxFileName& getThemesDir() const { return m_themesDir; }
    const wxFileName& getDownloadedThemesDir() const { return m_downloadedThemesDir; }
    const wxFileName& getUserThemesDir() const { return m_userThemesDir; }
    const wxFileName& getAutosaveDir() const { return m_autosaveDir; }
    const wxFileName& getMiscDir() const { return m_miscDir; }
    const wxFileName& getProfileDir() const { return m_profileDir; }
    const wxFileName& getDvdThemesDir() const { return m_dvdThemesDir; }
    const wxFileName& getUserDataDir() const { return m_userDataDir; }
    const wxFileName& getBdjArchive() const { return m_bdjArchive; }
    const wxFileName& getBdjCertificate() const { return m_bdjCertificate; }
    const wxFileName& getMenuThemesDir() const { return m_menuThemesDir; }
    const wxFileName& getSimpleMenuTheme() const { return m_simpleMenuTheme; }
    const wxFileName& getUserVideosDir() const { return m_userVideosDir; }
    const wxFileName& getUserMusicDir() const { return m_userMusicDir; }
    const wxFileName& getUserPicturesDir() const { return m_userPicturesDir; }
    const wxFileName& getMusicEffectsDir() const { return m_musicEffectsDir; }
    const wxFileName& getRecordingDir() const { return m_recordingDir; }
    const wxFileName& getBaseSkinDir() const override { return m_baseSkinDir; }
    const wxFileName& getGraphicSkinDir() const { return m_graphicSkinDir; }
    const wxFileName& getPreviewSkinDir() const { return m_previewSkinDir; }
    const wxFileName& getCommonSkinDir() const { return m_commonSkinDir; }
    const wxFileName& getHelpFilePath() const { return m_helpFilePath; }

    // ---- state
    Settings& getSettings() { return m_settings; }
    const std::vector<wxColour>& getCustomColours() const { return m_customColours; }
    const wxString& getRootAddress() const { return m_rootAddress; }
    const vesk::P<CThemeManager>& getProgramThemeManager() const { return m_programThemeManager; }
    const vesk::P<CThemeManager>& getUserThemeManager() const { return m_userThemeManager; }
    const vesk::P<CThemeManager>& getDownloadedThemeManager() const { return m_downloadedThemeManager; }
    const vesk::P<CMovieDiscHandler>& getMovieDiscHandler() const { return m_discHandler; }
    // Set once a music file was examined with a poor audio decoder; production warns about it.
    void setPoorAudioDecoder(bool on) { m_poorAudioDecoder = on; }
    bool hasPoorAudioDecoder() const { return m_poorAudioDecoder; }
    const vesk::P<CKMFVideoManager>& getVideoManager() const { return m_videoManager; }
    const vesk::P<IAnvilHandler>& getAnvilHandler() const { return m_anvilHandler; }
    void setAnvilHandler(const vesk::P<IAnvilHandler>& handler) { m_anvilHandler = handler; }
    const vesk::P<vesk::CMersenneTwisterRandomNumberGenerator>& getRandomGenerator() const override {
        return m_random;
    }
    const vesk::P<CBitmapPreviewCache>& getBitmapPreviewCache() const { return m_bitmapPreviewCache; }
    int32_t getAspectMode() const override { return m_aspectMode; }
    // The project's aspect ratio as a number: 4/3 for aspect mode 2, else 16/9.
    double getAspectRatioValue() const { return m_aspectMode == 2 ? 4.0 / 3.0 : 16.0 / 9.0; }
    int32_t getTvNorm() const override { return m_tvNorm; }
    // 1 PAL, 2 NTSC.
    int32_t getVideoNorm() const { return m_tvNorm; }
    void setVideoNorm(int32_t norm) { m_tvNorm = norm; }
    const vesk::P<CPluginManager>& getPluginManager() const { return m_pluginManager; }
    // The disc format of the display query: always 0 (DVD).
    int32_t getDiscFormat() const { return 0; }
    // The music selection dialog's "EnableMusicCheckBox" as it was last closed.
    bool getMusicEnabled() const { return m_musicEnabled; }
    // A music item was decoded by a decoder of poor quality.
    bool getPoorAudioDecoder() const { return m_poorAudioDecoder; }
    void setMusicEnabled(bool on) { m_musicEnabled = on; }
    const vesk::P<CRecordingManager>& getRecordingManager() const { return m_recordingManager; }
    const vesk::P<CMusicEffectManager>& getMusicEffectManager() const { return m_musicEffectManager; }
    const vesk::P<CTextEffect>& getTextEffect() const { return m_captionTextEffect; }
    bool getProjectHasMissingPictures() const { return m_projectMissesPictures; }
    void setProjectHasMissingPictures(bool missing) { m_projectMissesPictures = missing; }
    // The user's answer when saving or producing with missing pictures: leave them out.
    bool getMissingPicturesIgnored() const { return m_ignoreMissingPictures; }
    void setMissingPicturesIgnored(bool ignore) { m_ignoreMissingPictures = ignore; }
    // The text attributes new subtitles start from.
    wxRichTextAttr getDefaultSubtitleFont() const { return m_defaultSubtitleFont; }
    void setDefaultSubtitleFont(const wxRichTextAttr& attributes) { m_defaultSubtitleFont = attributes; }

    void setDownloadedThemesDir(const wxFileName& folder);
    void setLocalCopiesMade(bool made) override { m_localCopiesMade = made; }
    bool getLocalCopiesMade() const { return m_localCopiesMade; }
    void setAlternativeHelpHandler(IAlternativeHelpHandler* handler) { m_alternativeHelp = handler; }
    void showHelp(const wxString& topic);
    // A language tag such as "de-de"; opens that language's help file.
    void setLanguage(const wxString& language);
    // "med.highResPreview" of the user's program key: on when absent or unreadable.
    bool readHighResPreview();

    // ---- log (nothing happens before the log manager is handed over)
    void setLogManager(const vesk::P<wxutil::ILogManager>& logManager) { m_logManager = logManager; }
    void log(const wxString& text, bool split = false) override;
    void logError(const wxString& text) override;
    void logInfo(const wxString& text);

    // ---- theme server
    // True when the server answers its test page with 200; otherwise shows the "No connection" box.
    bool testThemeServerConnection();
    wxString getThemeServerURL(const wxString& page) const;

    // The registry key of the user's settings.
    static const char* settingsKey();

    // ---- the user's settings under a key path of the registry ("Software\\Tervalon\\...")
    static constexpr const char* kSettingsKeyPath = "Software\\Tervalon\\Tervalon Frameloom 2017";
    void loadSettings(const wxString& keyPath);
    // False when the values could not be written; the failure is logged as an error.
    bool saveSettings(const wxString& keyPath);
    void loadDefaultLanguage(const wxString& keyPath);
    // The language a start under keyPath speaks once its settings are read: the user's choice; for settings
    // without one the machine's default; else (a first start too) the system's. Reads only: for what must be
    // said before the settings load.
    static wxString startLanguage(const wxString& keyPath);
    // An autosave that could not be restored stays for the next start: the end does not trash it.
    void setAutosaveKept(bool kept) { m_autosaveKept = kept; }
    bool isAutosaveKept() const { return m_autosaveKept; }
    // Where the last loadSettings put an unreadable settings file aside; empty when it read a sound one.
    const wxString& getBrokenSettingsFile() const { return m_brokenSettingsFile; }
    // The one notice about that file for the user; empty when there is nothing to tell.
    wxString brokenSettingsNotice() const;
    bool getHardwareSupport() const { return m_hardwareSupport; }
    void setHardwareSupport(bool on) { m_hardwareSupport = on; }
    bool getErrorReportDeclined() const { return m_errorReportDeclined; }
    void setErrorReportDeclined(bool declined) { m_errorReportDeclined = declined; }
    bool getAutoReplaceMissingPictures() const { return m_autoReplaceMissingPictures; }
    void setAutoReplaceMissingPictures(bool on) { m_autoReplaceMissingPictures = on; }
    void setAspectMode(int32_t mode) { m_aspectMode = mode; }
    const wxFileName& getLastEditorImagePath() const { return m_lastGraphicImagesDir; }
    const wxColour& getCustomColour(int index) const { return m_customColours.at(size_t(index)); }
    void setCustomColour(int index, const wxColour& colour) { m_customColours.at(size_t(index)) = colour; }
    // All 16 from a colour dialog's data.
    void setCustomColours(const wxColourData& data) {
        for (size_t i = 0; i < m_customColours.size() && i < 16; ++i) m_customColours[i] = data.GetCustomColour(int(i));
    }
    uint32_t getMainWindowHandle() const { return m_mainWindowHandle; }
    void setMainWindowHandle(uint32_t handle) { m_mainWindowHandle = handle; }
    bool getServicePageShown() const { return m_servicePageShown; }
    void setServicePageShown(bool shown) { m_servicePageShown = shown; }

    // ---- stored values, each kept as given until the settings are written
    bool getWindowMaximized() const { return m_settings.windowMaximized; }
    void setWindowMaximized(bool on) { m_settings.windowMaximized = on; }
    void setGlobalPictureDuration(double seconds) { m_settings.globalPictureDuration = seconds; }
    void setGlobalElementDuration(double seconds) { m_settings.globalElementDuration = seconds; }
    void setGlobalFadeInOutDuration(double seconds) { m_settings.globalFadeInOutDuration = seconds; }
    void setDisplaySafeZone(bool on) { m_settings.displaySafeZone = on; }
    void setTrackListBoxLineWrap(bool on) { m_settings.trackListBoxLineWrap = on; }
    void setApplicationFileDialog(bool on) { m_settings.applicationFileDialog = on; }
    void setLastFadeInOut(bool on) { m_settings.lastFadeInOut = on; }
    void setLastKenBurns(bool on) { m_settings.lastKenBurns = on; }
    void setHighResPreview(bool on) { m_settings.highResPreview = on; }
    void setLastAddMenuState(bool on) { m_settings.lastAddMenuState = on; }
    void setHasThemeUpdate(bool on) { m_settings.hasThemeUpdateMedtheme = on; }
    void setSinglePictureDuration(double seconds) { m_settings.singlePictureDuration = seconds; }
    void setSingleTransitionDuration(double seconds) { m_settings.singleTransitionDuration = seconds; }
    void setLastAverageUploadSpeed(double speed) { m_settings.lastAverageUploadSpeed = speed; }
    void setLastSashPosition(int32_t position) { m_settings.lastSashPosition = position; }
    void setLastQualitySliderPosition(int32_t position) { m_settings.lastQualitySliderPosition = position; }
    void setAutosaveInterval(int32_t minutes) { m_settings.autosaveInterval = minutes; }
    void setLastDriveIndex(int32_t index) { m_settings.lastDriveIndex = index; }
    void setLastWindowSize(const wxSize& size) { m_settings.lastWindowSize = size; }
    void setLastWindowPosition(const wxPoint& position) { m_settings.lastWindowPosition = position; }
    void setLastDiscTitle(const wxString& title) { m_settings.lastDiscTitle = title; }
    void setLastSelectedProfile(const wxString& profile) { m_settings.lastSelectedProfile = profile; }
    void setLastSelectedFormat(const wxString& format) { m_settings.lastSelectedFormat = format; }
    void setLastThemeCheckTimestamp(const wxString& stamp) { m_settings.lastCheckTimestampMedtheme = stamp; }
    void setLastEncodedFileSaveDir(const wxFileName& folder) { m_settings.lastEncodedFileSaveDir = folder; }
    void setLastRandomPlugins(const wxArrayString& plugins) { m_settings.lastRandomPlugins = plugins; }

    // ---- well-known files of the temporary and user folders
    wxFileName getTempFile(const wxString& name) const { return wxFileName(m_tempDir.GetPath(), name); }
    wxFileName getCrashLogFile() const { return getTempFile("med_crashlog.log"); }
    wxFileName getAutosaveFile() const { return wxFileName(m_autosaveDir.GetPath(), "autosave.tmp"); }
    // While an autosave is kept for the next start, the running work is autosaved beside it, never over it.
    wxFileName getLaterAutosaveFile() const { return wxFileName(m_autosaveDir.GetPath(), "autosave.next.tmp"); }
    wxFileName getAutosaveTarget() const { return m_autosaveKept ? getLaterAutosaveFile() : getAutosaveFile(); }
    // A fresh private folder (0700) in the temporary folder, made here; kind 19 when it cannot be made.
    wxFileName getUniqueTempPath();
    // Removes the folders getUniqueTempPath made in this run that are still there: the end's housekeeping.
    void removeUniqueTempFolders();

    // ---- internet/update library (null until start-up makes it) and the problem report
    void initInternetManager(uint32_t mainWindow);
    // The first file of the profile folder becomes the format catalogue; an empty folder keeps it.
    void loadEncodingProfiles();
    vesk::P<profile::IMediaFormats> getMediaFormats() const { return m_mediaFormats; }
    void setMediaFormats(const vesk::P<profile::IMediaFormats>& formats) { m_mediaFormats = formats; }
    const vesk::P<tvl_manager2::CTvlInetManager>& getInternetManager() const { return m_internetManager; }
    void setInternetManager(const vesk::P<tvl_manager2::CTvlInetManager>& manager) { m_internetManager = manager; }
    void sendProblemReport();
    // The question at start when an earlier run left its crash log.
    void offerErrorReport();
    // The problem report's endpoint and its CA file, read from the settings when they are there.
    wxString problemReportAddress, problemReportCAFile;

    // ---- the theme page (filled by setupThemeBrowser)
    void setThemePageTexts(const std::map<wxString, wxString>& texts) { m_themePageTexts = texts; }
    const std::map<wxString, wxString>& getThemePageTexts() const { return m_themePageTexts; }
    void setThemeBrowserPage(const vesk::P<vesk::IURI>& page) { m_themeBrowserPage = page; }
    const vesk::P<vesk::IURI>& getThemeBrowserPage() const { return m_themeBrowserPage; }
    void setThemeProductParameters(const wxString& json) { m_themeProductParameters = json; }
    const wxString& getThemeProductParameters() const { return m_themeProductParameters; }

    // ---- file dialogs: "addFile", "openMusic" and "loadProject" start in the folder kept for them and
    // keep the one the user ended in; other kinds neither use nor change one. The list and the flag are
    // not used. Fills result with the chosen addresses (empty when cancelled) and answers it.
    vesk::P<vesk::IArray> showFileDialog(vesk::P<vesk::IArray>& result, wxWindow* parent, const wxString& message,
                                         const wxString& wildcard, const wxArrayString& texts, bool multiple,
                                         int flag, const wxString& kind);
    bool showSaveFileDialog(wxWindow* parent, const wxString& message, const wxString& defaultName,
                            const wxString& startFolder, const wxString& wildcard, wxFileName& result);

    // ---- the new-project wizard's settings and notices
    bool getAlwaysStartEmptyProject() const { return m_settings.alwaysStartEmptyProject; }
    void setAlwaysStartEmptyProject(bool on) { m_settings.alwaysStartEmptyProject = on; }
    bool hasPendingProblemReport() const { return m_pendingProblemReport; }
    void setPendingProblemReport(bool pending) { m_pendingProblemReport = pending; }
    bool hasPendingThemeUpdate() const { return m_settings.hasThemeUpdateMedtheme; }
    void setPendingThemeUpdate(bool pending) { m_settings.hasThemeUpdateMedtheme = pending; }

    // ---- start-up: translations, collections and the dialog layouts; false when "med.xrc" did not load.
    // Without windows (a production of a render description) the themes, the music effects and the
    // layouts are left out: nothing of that run reads them.
    bool onInit(bool windows = true);
    void loadTranslations();
    // The language packs of langDir, in language (a tag such as "de-de").
    static void loadTranslations(const wxFileName& langDir, const wxString& language);
    bool loadXrc();

private:
    void construct(const wxFileName& programFolder);
    // What the context holds of the layers above, made by the start-up that sees them.
    void makeManagers();
    void makeTempDir();
    void makeUserFolders();

    wxFileName m_skinDir, m_programDir, m_animationsDir, m_filterDir, m_langDir, m_tempDir, m_themesDir,
        m_downloadedThemesDir, m_userThemesDir, m_autosaveDir, m_unusedDir, m_miscDir, m_profileDir, m_dvdThemesDir,
        m_userDataDir, m_bdjArchive, m_bdjCertificate, m_menuThemesDir, m_simpleMenuTheme, m_userVideosDir,
        m_userMusicDir, m_userPicturesDir, m_lastGraphicImagesDir, m_musicEffectsDir, m_recordingDir, m_baseSkinDir;
    wxFileName m_graphicSkinDir, m_previewSkinDir, m_commonSkinDir;
    std::vector<std::string> m_uniqueTempFolders;  // made by getUniqueTempPath in this run

    vesk::P<vesk::CMemoryManager> m_memoryManager;
    vesk::P<CTextEffect> m_captionTextEffect;
    vesk::P<vesk::IHelp> m_help;
    wxFileName m_helpFilePath;
    uint32_t m_mainWindowHandle = 0;
    bool m_servicePageShown = false;
    bool m_autoReplaceMissingPictures = true;
    bool m_projectMissesPictures = false;
    bool m_ignoreMissingPictures = false;
    bool m_missingPicturesNoticeShown = false;
    bool m_externalDriveWarningShown = false;
    wxString m_rootAddress;
    bool m_poorAudioDecoder = false, m_musicEnabled = false, m_startPageFlag1 = false, m_startPageFlag2 = false;
    vesk::P<CBitmapPreviewCache> m_bitmapPreviewCache;
    std::vector<wxColour> m_customColours;
    vesk::P<vesk::CMersenneTwisterRandomNumberGenerator> m_random;
    vesk::P<CMovieDiscHandler> m_discHandler;
    uint64_t m_encoderCodecMask = 0;
    uint64_t m_decoderCodecMask = 0;
    vesk::P<CPluginManager> m_pluginManager;
    vesk::P<CMusicEffectManager> m_musicEffectManager;
    vesk::P<CRecordingManager> m_recordingManager;
    vesk::P<CThemeManager> m_programThemeManager;
    vesk::P<CThemeManager> m_userThemeManager;
    vesk::P<CThemeManager> m_downloadedThemeManager;
    vesk::P<CKMFVideoManager> m_videoManager;
    vesk::P<profile::IMediaFormats> m_mediaFormats;
    vesk::P<IAnvilHandler> m_anvilHandler;
    int32_t m_displaySystem = 0;
    int32_t m_aspectMode = 1;
    int32_t m_tvNorm = 1;
    bool m_localCopiesMade = false;
    vesk::P<wxutil::ILogManager> m_logManager;
    IAlternativeHelpHandler* m_alternativeHelp = nullptr;
    Settings m_settings;
    bool m_hardwareSupport = true;
    bool m_autosaveKept = false;
    wxString m_brokenSettingsFile;
    bool m_errorReportDeclined = false;
    vesk::P<tvl_manager2::CTvlInetManager> m_internetManager;
    std::map<wxString, wxString> m_themePageTexts;
    vesk::P<vesk::IURI> m_themeBrowserPage;
    wxString m_themeProductParameters;
    wxRichTextAttr m_defaultSubtitleFont;
    bool m_pendingProblemReport = false;

public:
    // The built-in Ken Burns templates, "kenburns_effects.xml" of the skin folder, read on first use.
    vesk::P<CKenBurnsEffectListLoader> getKenBurnsTemplates();

private:
    vesk::P<vesk::CObject> m_kenBurnsTemplates;

public:
    // A new movie preview, a child of the parent, showing the overlay controls the option bits choose.
    CSlideshowDivadAvidavPreviewPanel* createPreviewPanel(wxWindow* parent, int id, int options);

    // The input device the user last recorded with, and its text as the device list showed it.
    vesk::P<vesk::media::IAudioInDevice> getRecordingDevice() const { return m_recordingDevice; }
    const wxString& getRecordingDeviceName() const { return m_recordingDeviceName; }
    // The input device whose display text ("name [host]") is the stored one; none found keeps the device.
    void selectRecordingDevice();
    void setRecordingDevice(const vesk::P<vesk::media::IAudioInDevice>& device, const wxString& name) {
        m_recordingDevice = device;
        m_recordingDeviceName = name;
    }

private:
    vesk::P<vesk::media::IAudioInDevice> m_recordingDevice;
    wxString m_recordingDeviceName;
};

void createDivadAvidavApp(vesk::P<CDivadAvidavApp>& out);

// The download task: GETs the address into the target file and answers (file name, display name). Any
// status but 200 raises and removes the target; the file name is the base name of the "Content-Disposition"
// file name and must end in ".medtheme".
std::pair<vesk::String, vesk::String> downloadThemeTask(const vesk::P<vesk::IURI>& target,
                                                        const vesk::P<vesk::IURI>& address,
                                                        const vesk::P<CHttpListener>& listener);
// The task on a worker; get() raises what the task raised.
std::future<std::pair<vesk::String, vesk::String>> startThemeDownload(const vesk::P<vesk::IURI>& target,
                                                                      const vesk::P<vesk::IURI>& address,
                                                                      const vesk::P<CHttpListener>& listener);

// The file name parameter of a "Content-Disposition" value reduced to a safe base name; raises CError
// when there is none or it is no theme file.
wxString themeFileNameOf(const std::string& contentDisposition);
// The UTF-8 text of a Base64 value; empty when it does not decode.
wxString decodeNativeName(const std::string& base64);

wxString joinWithSemicolons(const wxArrayString& entries);

// The theme page's address (the theme server's "/themes/"), its texts and the product's parameters.
void setupThemeBrowser();
// True when the address's last path segment ends in ".theme" (any case): the theme page chose a theme.
bool isThemeNavigation(const wxString& address);
// Moves a downloaded theme into the folder under the server's file name, which must be a plain base name
// ending in ".medtheme", and writes the display name beside it (".medtheme" replaced by ".displayname")
// when there is one. The theme's path without ".medtheme"; empty, and nothing written, when refused.
wxString placeDownloadedTheme(const wxFileName& downloaded, const wxFileName& folder, const wxString& fileName,
                              const wxString& displayName);

}  // namespace med

VESK_DECLARE_GLOBAL(med::CDivadAvidavApp)
