/*
 * Provides what the whole preview shares: skin pictures and colours, display texts, error objects
 * and thin calls into the disc engine. CSkinManager and CApp are registered as global objects with
 * the factory functions defined below, and other code reaches them through vesk::getGlobal. Skin
 * failures are thrown as CwxPreviewError, whose numeric code also selects its type text. Texts and
 * colours are each guarded by a mutex, while the picture cache has none and relies on use from a
 * single thread.
 */
#include "moviedisc/wx/preview/PreviewApp.h"

#include <wx/image.h>

#include "vesk/System.h"
#include "vesk/URI.h"

VESK_DEFINE_GLOBAL(moviedisc::wx::preview::CSkinManager, moviedisc::wx::preview::createSkinManager)
VESK_DEFINE_GLOBAL(moviedisc::wx::preview::CApp, moviedisc::wx::preview::createApp)

namespace moviedisc::wx::preview {

namespace {

vesk::String toVesk(const wxString& text) { return vesk::String::fromStdString(std::string(text.utf8_str())); }

// A null text from the engine becomes an empty string.
wxString fromEngine(const char* text) { return text ? wxString::FromUTF8(text) : wxString(); }

}  // namespace

wxString CwxPreviewError::typeOf(int32_t code) {
    switch (code) {
        case 0: return "undefinedError";
        case 1: return "moviediscerror";
        case 2: return "invalidSkinManagerPath";
        case 3: return "invalidSkinFile";
        case 5: return "XMLError";
        case 6: return "CouldNotCreateExtractor";
        case 7: return "MoviediscError";
        // Codes without a text end up here, 4 among them: "undefined code 4". The texts of 1 and 7
        // differ only in upper and lower case, so compare them case-sensitively.
        default: return wxString::Format("undefined code %d", int(code));
    }
}

CwxPreviewError::CwxPreviewError(int32_t code, const wxString& text)
    : vesk::CError(toVesk(text), toVesk(typeOf(code))), m_code(code) {}

namespace {

// Puts the engine's three texts on labelled lines behind the own text. The labels stay even when
// the error or one of its texts is null, so the message always has the same four parts.
wxString engineMessage(const wxString& text, moviedisc::IError* error) {
    wxString message = "Message: " + text;
    message += "\nString: " + (error ? fromEngine(error->getString()) : wxString());
    message += "\nWhat: " + (error ? fromEngine(error->getWhat()) : wxString());
    message += "\nXml: " + (error ? fromEngine(error->getXML()) : wxString());
    // Released last, after its texts have been copied into the message; the caller must not use
    // the error afterwards.
    if (error) error->release();
    return message;
}

}  // namespace

CwxPreviewError::CwxPreviewError(const wxString& text, moviedisc::IError* engineError)
    : CwxPreviewError(7, engineMessage(text, engineError)) {}

CSkinManager::CSkinManager() {
    m_colours["audio_analyzer_top"] = wxColour(26, 182, 255, 255);
    m_colours["audio_analyzer_bottom"] = wxColour(0, 51, 179, 255);
    m_colours["audio_analyzer_peak"] = wxColour(26, 182, 255, 255);
}

CSkinManager::~CSkinManager() { clearCache(); }

void CSkinManager::clearCache() {
    // Pointers handed out by getBitmap are dead after this, so controls that draw with them must
    // be gone or get new pictures first.
    for (auto& entry : m_bitmaps) delete entry.second;
    m_bitmaps.clear();
}

void CSkinManager::setSkinFolder(const wxFileName& folder) {
    // Thrown before anything changes, so the previous folder and its pictures stay in use.
    if (!folder.IsOk()) throw CwxPreviewError(2, wxString::Format("invalid path: %s", folder.GetFullPath()));
    m_folder = folder;
    // The cache is keyed by file name alone and would go on returning the old folder's pictures.
    clearCache();
}

void CSkinManager::setOverrideFolder(const wxFileName& folder) {
    // An invalid name is accepted here and switches the override off, because getBitmap tests
    // IsOk() first.
    m_override = folder;
    clearCache();
}

wxBitmap* CSkinManager::getBitmap(const wxString& fileName) {
    auto cached = m_bitmaps.find(fileName);
    if (cached != m_bitmaps.end()) return cached->second;
    // GetPath() yields only the directory part, so the skin folder has to be stored as a
    // directory; a last component parsed as a file name would be lost.
    wxFileName path(m_folder.GetPath(), fileName);
    // Checked before the override: a file that exists only in the override folder is refused, so
    // that folder can replace pictures but not add any.
    if (!path.FileExists()) throw CwxPreviewError(3, wxString::Format("invalid filename: %s", path.GetFullPath()));
    if (m_override.IsOk() && m_override.DirExists()) {
        wxFileName other(m_override.GetPath(), fileName);
        if (other.FileExists()) path = other;
    }
    wxImage image;
    // A picture that fails to load is not cached, so the next request tries the file again.
    if (!image.LoadFile(path.GetFullPath(), wxBITMAP_TYPE_ANY) || !image.IsOk())
        throw CwxPreviewError(3, wxString::Format("invalid filename: %s", path.GetFullPath()));
    auto* bitmap = new wxBitmap(image);
    m_bitmaps[fileName] = bitmap;
    return bitmap;
}

wxColour CSkinManager::getColour(const wxString& name) {
    std::lock_guard<std::mutex> lock(m_colourLock);
    auto found = m_colours.find(name);
    // Returned by value, so the caller holds no reference into the map once the lock is released.
    return found == m_colours.end() ? wxColour(0, 0, 0) : found->second;
}

void createSkinManager(vesk::P<CSkinManager>& out) {
    out = vesk::adopt(new CSkinManager());
    // The program folder's preview skin until the application names another.
    vesk::P<vesk::IURI> exe = vesk::getGlobal<vesk::ISystem>()->getExecutableURI();
    const vesk::String exePath = vesk::pathFromURI(exe.get(), true);
    wxFileName folder(wxString::FromUTF8(exePath.toStdString().c_str()));
    // Drops the program's file name and keeps its directory: /opt/app/preview becomes /opt/app/,
    // then /opt/app/skins/wxpreview/.
    folder.SetFullName(wxString());
    folder.AppendDir("skins");
    folder.AppendDir("wxpreview");
    // Only the form of the name is checked; a folder that does not exist shows up at the first
    // getBitmap as code 3.
    out->setSkinFolder(folder);
}

handler::CMovieDiscHandler& CMoviediscHandler::engine() {
    return *vesk::getGlobal<handler::CMovieDiscHandler>();
}

handler::EngineRef<moviedisc::IContext> CMoviediscHandler::createContext() { return engine().createContext(0); }

handler::EngineRef<moviedisc::IMessage> CMoviediscHandler::createMessage(int32_t kind) {
    return engine().createMessage(kind);
}

handler::EngineRef<moviedisc::IAnimationExtractor> CMoviediscHandler::getAnimationExtractor(
    const moviedisc::VideoRequest* request, moviedisc::IBufferListener* listener, moviedisc::IContext* context,
    int32_t a, int32_t b) {
    // The order differs between the two calls: the listener comes second here but last in the
    // engine handler.
    return engine().getAnimationExtractor(request, context, a, b, listener);
}

handler::EngineRef<moviedisc::IAudioExtractor> CMoviediscHandler::getAudioExtractor(
    const moviedisc::AudioRequest* request, int32_t a, int32_t b) {
    // Audio extractors are requested without a context, unlike animation extractors.
    return engine().getAudioExtractor(request, nullptr, a, b);
}

handler::EngineRef<moviedisc::IError> CMoviediscHandler::getLastError() { return engine().getLastError(); }

void CBufferedExtractorListener::getState(int32_t& fill, int32_t& capacity) const {
    if (!m_enabled) {
        // Equal numbers look like a full buffer, so a disabled listener never reports a shortage.
        fill = capacity = 20;
        return;
    }
    fill = m_fill;
    capacity = m_capacity;
}

CApp::CApp() : m_handler(adopt(new CMoviediscHandler())) {
    m_texts["moviedisc.wx.preview.skip"] = "Skip to %time%";
    // The placeholder is %volume% and the last % stays as text: with 50 put in, it reads "Volume:
    // 50%". translate() returns placeholders unreplaced.
    m_texts["moviedisc.wx.preview.volume"] = "Volume: %volume%%";
    m_texts["moviedisc.wx.preview.buffering"] = "Buffering...";
    m_texts["moviedisc.wx.preview.menu.InfileEncodeProcessLabel"] = "Creating preview for: %ID%";
}

wxString CApp::translate(const wxString& key) {
    std::lock_guard<std::mutex> lock(m_lock);
    auto found = m_texts.find(key);
    // Copied while the lock is held, so a later addTexts cannot change a text already returned.
    return found == m_texts.end() ? wxString("untranslated!") : found->second;
}

void CApp::addTexts(const std::map<wxString, wxString>& texts) {
    std::lock_guard<std::mutex> lock(m_lock);
    // Existing keys are overwritten and the others keep their text, so a partial translation still
    // leaves the defaults.
    for (const auto& entry : texts) m_texts[entry.first] = entry.second;
}

void CApp::setFocusWindow(int window) {
    // Widened to pointer size first, since int is narrower than a pointer on 64-bit systems.
    vesk::getGlobal<handler::CMovieDiscHandler>()->setFocusWindow(reinterpret_cast<void*>(intptr_t(window)));
}

void createApp(vesk::P<CApp>& out) { out = vesk::adopt(new CApp()); }

}  // namespace moviedisc::wx::preview
