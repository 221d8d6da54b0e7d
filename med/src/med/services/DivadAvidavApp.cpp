/*
 * Sets up the state the program shares: installed, temporary and user folders, settings, language,
 * plug-ins, skins and image loaders. construct works through a fixed order, because later steps
 * read members that earlier ones fill, and a missing required folder ends it with an exception.
 * Afterwards getUniqueTempPath makes folders below the temporary one and remembers them until
 * removeUniqueTempFolders deletes them. A change of language reopens the help file by the same
 * method as the start does.
 */
#include "med/services/DivadAvidavApp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include <wx/dir.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "common/dialog/wx/SkinManager.h"
#include "graphics/SkinManager.h"
#include "med/services/Helpers.h"
#include "moviedisc/wx/preview/PreviewApp.h"
#include "vesk/Base64.h"
#include "vesk/gui/GifDecoder.h"
#include "vesk/gui/ImageManager.h"
#include "vesk/gui/JpegLoader.h"
#include "vesk/gui/PngLoader.h"
#include "vesk/MemoryBlock.h"
#include "vesk/MemoryStream.h"
#include "vesk/StreamManager.h"
#include "vesk/System.h"
#include "vesk/ValueStore.h"
#include "vesk/win32/FileSystem.h"
#include "vesk/win32/PrivateFolder.h"
#include "tvl_lang_manager/LanguageManager.h"
#include "wxutil/Utils.h"

namespace med {

namespace {

const char* const kProductFolder = "Tervalon Frameloom 2017";

// Works on a copy of the base, which stays as it was; with no parts the result is simply that
// copy.
wxFileName folderOf(const wxFileName& base, std::initializer_list<const char*> parts) {
    wxFileName folder(base);
    for (const char* part : parts) folder.AppendDir(part);
    return folder;
}

// DirName takes the last component as a folder even without a trailing slash; a plain wxFileName
// would take it for a file name.
wxFileName folderAt(const std::string& path) { return wxFileName::DirName(wxString::FromUTF8(path.c_str())); }

// The result of Mkdir is not passed on, so a folder that cannot be made raises no exception here.
void makeFolder(const wxFileName& folder) {
    if (!folder.DirExists()) wxFileName::Mkdir(folder.GetPath(), 0777, wxPATH_MKDIR_FULL);
}

// A relative XDG_DATA_HOME is ignored like an unset or empty one, as the XDG base directory rules
// ask; the fallback is .local/share in the home folder.
std::string xdgDataHome() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/') return data;
    return vesk::win32::getHomeFolder() + "/.local/share";
}

// The system tick in milliseconds, as the seed of the random numbers.
uint32_t tickMilliseconds() {
    using namespace std::chrono;
    // The cast keeps the low 32 bits, which wrap after about 49.7 days of uptime; that does no
    // harm to a seed.
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

vesk::P<IServiceContext> serviceContext() { return vesk::getGlobal<CDivadAvidavApp>(); }

// For callers that can do without the application: whatever the lookup throws becomes null, where
// serviceContext lets it through.
vesk::P<IServiceContext> findServiceContext() {
    try {
        return serviceContext();
    } catch (...) {
        return nullptr;
    }
}

// Only direction 0 is measured and limited; the other way always gets true. The announced total
// counts as well as the bytes so far: with a limit of 1000, a total of 5000 gives false before
// anything has arrived. A total of 0 or less leaves m_progress alone, which avoids the division.
bool CHttpListener::onProgress(int direction, int64_t total, int64_t transferred, double) {
    if (direction != 0) return true;
    if (total > 0) m_progress = double(transferred) / double(total);
    return transferred <= m_maxBytes && total <= m_maxBytes;
}

void CDivadAvidavApp::construct(const wxFileName& programFolder) {
    m_memoryManager = vesk::create<vesk::CMemoryManager>(30);
    m_displaySystem = 0;
    m_aspectMode = 1;
    m_tvNorm = 1;
    m_captionTextEffect = vesk::create<CTextEffect>();
    // The graphic skin's "normal" style in black, as the subtitle editor starts its texts.
    m_defaultSubtitleFont = vesk::getGlobal<graphics::CSkinManager>()->getBasicStyle();
    m_bitmapPreviewCache = vesk::create<CBitmapPreviewCache>();
    m_autoReplaceMissingPictures = true;

    // GetPath leaves out a file name, so only the folder part of the argument counts.
    m_programDir = wxFileName::DirName(programFolder.GetPath());
    m_localCopiesMade = false;
    m_skinDir = folderOf(m_programDir, {"skins", "default"});
    requireDir(m_skinDir);
    m_baseSkinDir = folderOf(m_programDir, {"skins", "common", "baseskin"});
    m_animationsDir = folderOf(m_programDir, {"animations"});
    requireDir(m_animationsDir);

    // Must come before m_recordingDir is built from m_tempDir below.
    makeTempDir();

    m_profileDir = folderOf(m_programDir, {"profile"});
    requireDir(m_profileDir);
    m_filterDir = folderOf(m_programDir, {"filter"});
    requireDir(m_filterDir);
    m_langDir = folderOf(m_programDir, {"lang"});
    requireDir(m_langDir);
    m_themesDir = folderOf(m_programDir, {"themes"});
    requireDir(m_themesDir);
    m_dvdThemesDir = folderOf(m_themesDir, {"dvd"});
    m_musicEffectsDir = folderOf(m_programDir, {"musiceffects"});
    m_recordingDir = folderOf(m_tempDir, {"Recording"});

    makeUserFolders();

    m_settings.lastEncodedFileSaveDir = wxFileName::DirName(wxFileName::GetHomeDir());
    m_settings.lastLoadProjectPath = wxFileName::DirName(wxFileName::GetHomeDir());
    m_settings.lastLoadMusicPath = folderAt(vesk::win32::getXdgUserDir("MUSIC"));
    m_settings.lastAddFilePath = folderAt(vesk::win32::getXdgUserDir("PICTURES"));

    auto& languages = vesk::getGlobal<tvl_lang::CLanguageManager>();
    tvl_lang::CLanguageID system = languages->getSystemLanguage();
    // Lower case to match the help files' names, such as the "en-us" that openHelpFile falls back
    // to.
    m_settings.language = toWx(system.toString()).Lower();
    tvl_lang::CLanguageID chosen(fromWx(m_settings.language).toWChar().wc_str(), tvl_lang::CLanguageID::kTag);
    languages->setLanguage(chosen);
    // Needs both m_langDir and the language set above.
    openHelpFile();

    m_decoderCodecMask = kDecoderCodecMask;
    m_encoderCodecMask = kEncoderCodecMask;
    m_discHandler = vesk::create<CMovieDiscHandler>(m_decoderCodecMask, m_encoderCodecMask);

    // Linux has no drive letters: the root of the file tree.
    m_rootAddress = "file:///";
    m_anvilHandler = vesk::create<CAnvilDummyHandler>();
    m_poorAudioDecoder = false;
    // getUniqueTempPath draws its names from this generator, so it cannot be called before this
    // point.
    m_random = vesk::create<vesk::CMersenneTwisterRandomNumberGenerator>(tickMilliseconds());

    // Both folders were checked above, so the plug-in manager is not made when either is missing.
    m_pluginManager = vesk::create<CPluginManager>(m_animationsDir, m_filterDir);

    m_settings.globalPictureDuration = 30.0;
    m_settings.globalFadeInOutDuration = 1.0;
    m_settings.displaySafeZone = false;
    m_settings.trackListBoxLineWrap = true;
    m_settings.applicationFileDialog = true;

    m_miscDir = folderOf(m_programDir, {"misc"});
    m_graphicSkinDir = folderOf(m_programDir, {"skins", "graphics"});
    requireDir(m_graphicSkinDir);
    vesk::getGlobal<graphics::CSkinManager>()->setArtFolder(m_graphicSkinDir);
    m_previewSkinDir = folderOf(m_programDir, {"skins", "wxpreview"});
    requireDir(m_previewSkinDir);
    vesk::getGlobal<moviedisc::wx::preview::CSkinManager>()->setSkinFolder(m_previewSkinDir);
    m_commonSkinDir = folderOf(m_programDir, {"skins", "common"});
    vesk::getGlobal<common::dialog::wx::CSkinManager>()->setFolder(m_commonSkinDir);

    wxFileName bdj = folderOf(m_programDir, {"bdj"});
    m_bdjArchive = wxFileName(bdj.GetPath(), "00000.jar");
    m_bdjCertificate = wxFileName(bdj.GetPath(), "app.discroot.crt");
    m_menuThemesDir = folderOf(m_themesDir, {"menu"});
    m_simpleMenuTheme = wxFileName(m_menuThemesDir.GetPath(), "simplemenu.authedtheme");

    // MNG/PNG/JNG, JPEG, GIF: the image manager asks its loaders in this order.
    auto& images = vesk::getGlobal<vesk::gui::IImageManager>();
    images->addLoader(vesk::create<vesk::gui::format::mng::CMNGLoader>());
    images->addLoader(vesk::create<vesk::gui::format::jpg::CJPGLoader>());
    images->addLoader(vesk::create<vesk::gui::format::gif::CGIFImageLoader>());

    m_mainWindowHandle = 0;
    m_logManager = nullptr;
    m_customColours.assign(16, wxColour("white"));
}

// The guard for folders the program cannot run without; the exception leaves construct at the
// first one missing.
void CDivadAvidavApp::requireDir(const wxFileName& folder) {
    if (folder.DirExists()) return;
    throw CError(CError::kFileNotReadable, wxString::Format("directory \"%s\" does not exist", folder.GetFullPath()));
}

std::string CDivadAvidavApp::privateTempPath() { return vesk::win32::getPrivateTempFolder() + "/tvl_tmp"; }

void CDivadAvidavApp::makeTempDir() {
    // In the user's private cache folder, never in the shared /tmp where others could plant links; crash logs
    // and recordings must survive a logout.
    const std::string path = privateTempPath();
    m_tempDir = folderAt(path);
    // EEXIST is the normal case from the second start on. After any other error requireDir throws
    // unless the folder is there after all.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) requireDir(m_tempDir);
    struct stat info {};
    // lstat does not follow links, so a link under this name fails the S_ISDIR test even when it
    // leads to a folder. Should lstat fail and requireDir still pass, the zeroed info fails that
    // test too.
    if (::lstat(path.c_str(), &info) != 0) requireDir(m_tempDir);
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        throw CError(CError::kFileNotReadable,
                     wxString::Format("directory \"%s\" is not a private folder", m_tempDir.GetFullPath()));
    // A folder left with wider rights, say 0755, is narrowed to 0700; mkdir's mode has no effect
    // on one that already exists.
    if ((info.st_mode & 0777) != 0700) ::chmod(path.c_str(), 0700);
    requireDir(m_tempDir);
}

// Returns a new, empty folder that only this user can enter, named by a random number in
// hexadecimal: 255 gives "ff". A name already taken leads to another draw. The path is recorded
// for removeUniqueTempFolders, so callers need not delete the folder themselves.
wxFileName CDivadAvidavApp::getUniqueTempPath() {
    for (;;) {
        wxFileName folder = folderOf(m_tempDir, {});
        folder.AppendDir(wxString::Format("%x", unsigned(m_random->nextUInt32())));
        std::string path = folder.GetPath().utf8_string();
        // mkdir makes the folder or fails on any existing name, a link included: never someone else's.
        if (::mkdir(path.c_str(), 0700) == 0) {
            m_uniqueTempFolders.push_back(path);
            return folder;
        }
        // Any other error, such as a full disk or a missing parent, would fail for every name, so
        // it throws instead of looping for ever.
        if (errno != EEXIST)
            throw CError(CError::kCouldNotCreateDirectory,
                         wxString::Format("getUniqueTempPath \"%s\"", folder.GetFullPath()));
    }
}

void CDivadAvidavApp::removeUniqueTempFolders() {
    for (const std::string& path : m_uniqueTempFolders) {
        // Only a real folder still in its place: never what a link planted there leads to.
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
        std::error_code failed;
        // The error_code form does not throw, so one folder that cannot be deleted is logged and
        // the rest still get their turn.
        std::filesystem::remove_all(path, failed);
        if (failed)
            logError(wxString::Format("the temporary folder \"%s\" could not be removed: %s", wxString::FromUTF8(path),
                                      wxString::FromUTF8(failed.message())));
    }
    // Failed folders are forgotten as well; a second call does not try them again.
    m_uniqueTempFolders.clear();
}

void CDivadAvidavApp::makeUserFolders() {
    // The video, music and picture folders are only named here, not created; the folders below
    // m_userDataDir are made at once.
    m_userVideosDir = folderOf(folderAt(vesk::win32::getXdgUserDir("VIDEOS")), {kProductFolder});
    m_userMusicDir = folderOf(folderAt(vesk::win32::getXdgUserDir("MUSIC")), {kProductFolder});
    m_userPicturesDir = folderOf(folderAt(vesk::win32::getXdgUserDir("PICTURES")), {kProductFolder});
    m_userDataDir = folderOf(folderAt(xdgDataHome()), {kProductFolder});
    // With every missing parent: a fresh account may have no data folder yet.
    makeFolder(m_userDataDir);
    m_userThemesDir = folderOf(m_userDataDir, {"themes"});
    makeFolder(m_userThemesDir);
    m_downloadedThemesDir = folderOf(m_userDataDir, {"downloaded"});
    makeFolder(m_downloadedThemesDir);
    m_autosaveDir = folderOf(m_userDataDir, {"autosave"});
    makeFolder(m_autosaveDir);
}

// Looks for the language's own file, "DivadAvidav-de-de.chm" for "de-de", then for the English
// one. m_help is cleared first, so a path that gives no URI leaves no help from the previous
// language behind. m_helpFilePath is set even when neither file exists.
void CDivadAvidavApp::openHelpFile() {
    m_help = nullptr;
    wxFileName file(m_langDir.GetPath(), "DivadAvidav-" + m_settings.language + ".chm");
    if (!file.FileExists()) file = wxFileName(m_langDir.GetPath(), "DivadAvidav-en-us.chm");
    vesk::P<vesk::IURI> uri = vesk::uriFromPath(fromWx(file.GetFullPath()));
    if (uri) m_help = vesk::getGlobal<vesk::IHelpManager>()->getHelp(*uri);
    m_helpFilePath = file;
}

// The alternative help, when set, takes every request; with neither help present the call does
// nothing.
void CDivadAvidavApp::showHelp(const wxString& topic) {
    if (m_alternativeHelp) {
        m_alternativeHelp->showHelp(topic);
        return;
    }
    if (m_help) m_help->showTopic(fromWx(topic));
}

// The text goes into the help file's name as it stands. Where file names are case-sensitive,
// "de-DE" would miss a file named with "de-de" and bring up the English help.
void CDivadAvidavApp::setLanguage(const wxString& language) {
    m_settings.language = language;
    tvl_lang::CLanguageID id(fromWx(language).toWChar().wc_str(), tvl_lang::CLanguageID::kTag);
    vesk::getGlobal<tvl_lang::CLanguageManager>()->setLanguage(id);
    openHelpFile();
}

const char* CDivadAvidavApp::settingsKey() {
    return "registry:HKEY_CURRENT_USER/Software/Tervalon/Tervalon Frameloom 2017";
}

// The preview stays in high resolution unless the store holds an explicit 0: a missing store, a
// missing value and a read that throws all give true. The answer is also kept in m_settings.
bool CDivadAvidavApp::readHighResPreview() {
    try {
        vesk::P<vesk::IValueStore> store = vesk::getGlobal<vesk::IValueStoreManager>()->createValueStore(
            vesk::CURI(vesk::String(settingsKey())), vesk::kValueStoreRead);
        m_settings.highResPreview = !store || store->getInt(vesk::String("med.highResPreview"), 1) != 0;
    } catch (const std::exception&) {
        m_settings.highResPreview = true;
    }
    return m_settings.highResPreview;
}

void CDivadAvidavApp::loadEncodingProfiles() {
    wxArrayString files;
    {
        // Silences wx's messages about the folder scan only; the scope ends before the load, whose
        // messages still appear.
        wxLogNull quiet;
        wxDir::GetAllFiles(m_profileDir.GetFullPath(), &files, wxString(), wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    }
    // Only the first file found is loaded, and wxDir promises no sorted order, so the folder
    // should hold just one. With none, m_mediaFormats keeps its value.
    if (!files.empty()) m_mediaFormats = profile::CMediaFormats::load(files[0]);
}

}  // namespace med
