// The application context's start and end: what it holds of the layers above (the managers of videos,
// recordings, music effects and themes, the graphic editor's help) is made and released here, where all of
// them are seen; then, after the log is open, translations, collections and the dialog layouts.
#include <wx/stdpaths.h>
#include <wx/xrc/xmlres.h>

#include <mutex>

#include "common/components/wx/XmlHandlers.h"
#include "graphics/AnimationImage.h"
#include "graphics/SkinButton.h"
#include "authed/data/Elements.h"
#include "moviedisc/wx/preview/PreviewApp.h"
#include "med/services/DivadAvidavApp.h"
#include "graphics/components/ModalFrame.h"
#include "med/effects/MusicEffects.h"
#include "med/effects/ThemeManager.h"
#include "med/media/KMFVideoManager.h"
#include "med/media/RecordingManager.h"
#include "med/production/FileProduction.h"
#include "med/production/FinishedEncodingDialog.h"
#include "mge/GraphBuilder.h"
#include "med/controls/EditorXmlHandlers.h"
#include "med/services/Helpers.h"
#include "med/controls/TextCtrlDouble.h"
#include "med/services/MessageBox.h"
#include "tvl_lang_manager/LanguageManager.h"
#include "wxutil/LanguageManager.h"

VESK_DEFINE_GLOBAL(med::CDivadAvidavApp, med::createDivadAvidavApp)

namespace med {

void createDivadAvidavApp(vesk::P<CDivadAvidavApp>& out) { out = vesk::create<CDivadAvidavApp>(); }

CDivadAvidavApp::CDivadAvidavApp() {
    wxFileName executable(wxStandardPaths::Get().GetExecutablePath());
    executable.SetFullName(wxString());
    construct(executable);
    makeManagers();
}

CDivadAvidavApp::CDivadAvidavApp(const wxFileName& programFolder) {
    construct(programFolder);
    makeManagers();
}

CDivadAvidavApp::~CDivadAvidavApp() {
    m_videoManager = nullptr;
    m_logManager = nullptr;
}

void CDivadAvidavApp::makeManagers() {
    // The graphic editor's dialogs show the program's help.
    vesk::getGlobal<graphics::components::CApp>()->setHelpProvider(vesk::create<CGraphicsHelpProvider>());
    m_musicEffectManager = vesk::create<CMusicEffectManager>(m_musicEffectsDir.GetFullPath());
    m_recordingManager = vesk::create<CRecordingManager>();
    m_programThemeManager = vesk::create<CThemeManager>(m_themesDir, false);
    m_userThemeManager = vesk::create<CThemeManager>(m_userThemesDir, false);
    setDownloadedThemesDir(m_downloadedThemesDir);
    m_videoManager = vesk::create<CKMFVideoManager>();
}

void CDivadAvidavApp::setDownloadedThemesDir(const wxFileName& folder) {
    m_downloadedThemesDir = folder;
    if (!folder.IsOk() || folder.GetPath().empty()) {
        m_downloadedThemeManager = nullptr;
        return;
    }
    m_downloadedThemeManager = vesk::create<CThemeManager>(folder, true);
    m_downloadedThemeManager->load();
}

void CDivadAvidavApp::loadTranslations() { loadTranslations(m_langDir, m_settings.language); }

void CDivadAvidavApp::loadTranslations(const wxFileName& langDir, const wxString& language) {
    vesk::P<vesk::IURI> folder = vesk::uriFromPath(fromWx(langDir.GetFullPath()));
    auto& languages = vesk::getGlobal<tvl_lang::CLanguageManager>();
    for (const char* pack : {"DivadAvidav", "RevavAravir", "RozuvOzazavizaz", "graphics", "vesk", "wxwidgets", "common"})
        languages->addPack(folder.get(), vesk::String(pack));
    tvl_lang::CLanguageID id(fromWx(language).toWChar().wc_str(), tvl_lang::CLanguageID::kTag);
    languages->setLanguage(id);
}

bool CDivadAvidavApp::loadXrc() {
    wxXmlResource* resources = wxXmlResource::Get();
    resources->InitAllHandlers();
    common::components::wx::addBitmapControlXmlHandler();
    addEditorControlsXmlHandler();
    registerTextCtrlDouble();
    wxFileName layout(m_skinDir.GetPath(), "med.xrc");
    if (!layout.FileExists() || !resources->Load(layout.GetFullPath())) {
        showMessageBox("Error loading XRC file", wxMessageBoxCaptionStr, wxOK | wxCENTRE, nullptr);
        return false;
    }
    return true;
}

bool CDivadAvidavApp::onInit(bool windows) {
    // Documents name animations and skin buttons by kind; the kinds come from their factories.
    static std::once_flag factories;
    std::call_once(factories, [] {
        graphics::registerElementFactory(vesk::create<graphics::animation::CGraphicElementAnimationFactory>());
        graphics::registerElementFactory(vesk::create<authed::data::CGraphicElementFactory>());
        graphics::registerElementFactory(vesk::create<graphics::skin::CGraphicElementSkinFactory>());
    });
    loadTranslations();
    // Encode folders of productions that were killed; a running one holds its own. They stand beside the
    // temporary folder (its path is resolved as a file's) or in it.
    int removed = 0;
    for (const wxString& folder : {wxFileName(m_tempDir.GetPath()).GetPath(), m_tempDir.GetPath()})
        removed += mge::moviedisc_kmf2::removeAbandonedEncodeFolders(folder.utf8_string());
    if (removed > 0) logInfo(wxString::Format("removed %d encode folders of ended productions", removed));
    // And the files they were writing beside their targets.
    if (const int siblings = removeAbandonedEncodingSiblings(m_tempDir.GetPath()); siblings > 0)
        logInfo(wxString::Format("removed %d unfinished movies of ended productions", siblings));
    if (!windows) return true;
    m_programThemeManager = vesk::create<CThemeManager>(m_themesDir, false);
    m_programThemeManager->load();
    if (m_userThemeManager) m_userThemeManager->load();
    m_musicEffectManager = vesk::create<CMusicEffectManager>(m_musicEffectsDir.GetFullPath());
    // The preview's texts in the language of the start; a later switch keeps them.
    std::map<wxString, wxString> previewTexts;
    const char* const texts[][2] = {{"moviedisc.wx.preview.skip", "Skip to %time%"},
                                    {"moviedisc.wx.preview.volume", "Volume: %volume%%"},
                                    {"moviedisc.wx.preview.buffering", "Buffering..."},
                                    {"moviedisc.wx.preview.menu.InfileEncodeProcessLabel", "Creating preview for: %ID%"}};
    for (const auto& text : texts) previewTexts[text[0]] = localizeWx(text[0], text[1]);
    vesk::getGlobal<moviedisc::wx::preview::CApp>()->addTexts(previewTexts);
    m_musicEffectManager->load();
    return loadXrc();
}

}  // namespace med
