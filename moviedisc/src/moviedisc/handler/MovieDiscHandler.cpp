/*
 * Wraps the engine library's C exports in a C++ class that owns the loaded library. The
 * constructor finds and loads the library, and methods then look up their export by name, cast it
 * to its function type and call it. Engine objects come back as raw pointers holding one
 * reference, which is adopted into a counted pointer at once. A missing library or required export
 * raises vesk::CError. Apart from createContext, a null or a result code from the engine goes to
 * the caller unchanged, who must check it.
 */
#include "moviedisc/handler/MovieDiscHandler.h"

#include <string>

#include "vesk/StringFormat.h"
#include "vesk/System.h"
#include "vesk/URI.h"

VESK_DEFINE_GLOBAL(moviedisc::handler::CMovieDiscHandler, moviedisc::handler::createMovieDiscHandler)

namespace moviedisc::handler {

namespace {

// The deleter of the shared pointer in CMovieDiscError. A shared_ptr built from a null pointer
// with a deleter still calls that deleter, hence the check.
void releaseEngineError(moviedisc::IError* error) {
    if (error) error->release();
}

// The text must not be null, since std::string cannot be built from a null pointer; callers test
// first.
vesk::String copied(const char* text) { return vesk::String::fromStdString(std::string(text)); }

vesk::String textOr(const char* text, const vesk::String& fallback) {
    return text ? copied(text) : fallback;
}

// Never a bare name: the loader's search path must not choose which engine runs.
vesk::String libraryPath(const vesk::String& module) {
    // A module with a slash anywhere is used unchanged, whether the path is absolute or relative.
    if (module.toStdString().find('/') != std::string::npos) return module;
    // For example "quillmere" becomes "libquillmere.so", which is then resolved against the URI of
    // the running program and so lands beside it.
    vesk::CURI file(vesk::String(u"lib") + module + vesk::String(u".so"));
    vesk::P<vesk::IURI> uri = vesk::create<vesk::CURI>(vesk::getGlobal<vesk::ISystem>()->getExecutableURI().get(),
                                                       static_cast<const vesk::IURI*>(&file));
    return vesk::pathFromURI(uri.get(), false);
}

}  // namespace

// The base class is built before m_error, so the engine's text is read from the raw pointer first
// and the shared pointer takes over the reference afterwards.
CMovieDiscError::CMovieDiscError(moviedisc::IError* error, const vesk::String& text)
    : vesk::CError(textOr(error ? error->getString() : nullptr, text)), m_error(error, releaseEngineError) {}

// Asks the engine's object again on every call and falls back to the text kept in the base class,
// with a null text turned into an empty one.
vesk::String CMovieDiscError::getString() const {
    const char* engineText = m_error ? m_error->getString() : nullptr;
    if (engineText) return copied(engineText);
    return getText().isNull() ? vesk::String(u"") : getText();
}

// The returned pointer comes from the engine's error object, so do not keep it beyond the last
// copy of this error.
const char* CMovieDiscError::getWhat() const { return m_error ? m_error->getWhat() : nullptr; }

const char* CMovieDiscError::getXML() const { return m_error ? m_error->getXML() : nullptr; }

// Loading can fail in two ways, with no library object or with one that is not loaded, and both
// raise the same error. The message names the resolved path, or the module when no path could be
// made.
CMovieDiscHandler::CMovieDiscHandler(const vesk::String& module) {
    const vesk::String path = libraryPath(module);
    if (!path.isNull() && !path.isEmpty()) m_library = vesk::getGlobal<vesk::IDynamicLibraryLoader>()->loadLibrary(path);
    if (!m_library || !m_library->isLoaded())
        throw vesk::CError((vesk::CStringFormat(vesk::String(u"Could not load %s")) % (path.isNull() ? module : path))
                               .toString());
}

// Engine objects run code from this library. If dropping it here unloads it, they can no longer be
// called or even released, so let go of them, and of errors that hold one, before the handler.
CMovieDiscHandler::~CMovieDiscHandler() { m_library.reset(); }

// A missing export shows up only when its method is called, not at load time. The caller's cast is
// unchecked, so the name and the function type given to entry must belong together.
void* CMovieDiscHandler::require(const char* name) {
    void* symbol = m_library->getSymbol(vesk::String(name));
    if (!symbol)
        throw vesk::CError(
            (vesk::CStringFormat(vesk::String(u"Could not find function in dll: Functionname: %s")) % vesk::String(name))
                .toString());
    return symbol;
}

CMovieDiscError CMovieDiscHandler::makeError(const vesk::String& text) {
    // detach gives up the reference without releasing it, and the new error takes it over. Call
    // this right after the failure, before another engine call can change the last error.
    return CMovieDiscError(getLastError().detach(), text);
}

EngineRef<moviedisc::IContext> CMovieDiscHandler::createContext(int32_t flags) {
    // adopt takes over the reference the engine returns without adding one; an extra count here
    // would leak the context.
    EngineRef<moviedisc::IContext> context =
        vesk::adopt(entry<MovieDisc_createContext_t>("MovieDisc_createContext")(0, flags));
    if (!context) throw makeError(vesk::String(u"MovieDisc_createContext failed"));
    return context;
}

EngineRef<moviedisc::IMessage> CMovieDiscHandler::createMessage(int32_t kind) noexcept {
    try {
        return vesk::adopt(entry<MovieDisc_createMessage_t>("MovieDisc_createMessage")(kind));
    } catch (...) {
        // A missing export ends here as well, so null does not tell whether the function was
        // absent or the engine refused.
        return nullptr;
    }
}

// Passes the engine's result code on as it is. Only a missing export raises, so a failed encode
// must be recognised from the returned value or through getLastError.
int32_t CMovieDiscHandler::encode(const char* job, const char* rootUri, const char* tempFolder,
                                  const char* filterFolder, const char* animationsFolder, const char* themesFolder,
                                  const char* downloadedThemesFolder, uint64_t freeSpace,
                                  moviedisc::EncodeCallback callback, void* listener, moviedisc::IContext* context) {
    return entry<MovieDisc_encode_t>("MovieDisc_encode")(job, rootUri, tempFolder, filterFolder, animationsFolder,
                                                          themesFolder, downloadedThemesFolder, freeSpace, callback,
                                                          listener, context);
}

uint64_t CMovieDiscHandler::getAllowedEncoderCodecs() {
    // Uses getSymbol directly because this export is optional and require would raise. Without it
    // the result has all 64 bits set, so a test for any codec bit succeeds.
    void* symbol = m_library->getSymbol(vesk::String(u"MovieDisc_GetAllowedEncoderCodecs"));
    return symbol ? reinterpret_cast<MovieDisc_GetAllowedEncoderCodecs_t>(symbol)() : ~uint64_t(0);
}

// The engine takes the context before the request, the reverse of this method's order. Null is
// returned without raising, unlike in createContext.
EngineRef<moviedisc::IAnimationExtractor> CMovieDiscHandler::getAnimationExtractor(const moviedisc::VideoRequest* request,
                                                                             moviedisc::IContext* context, int32_t a,
                                                                             int32_t b,
                                                                             moviedisc::IBufferListener* listener) {
    return vesk::adopt(entry<MovieDisc_getAnimationExtractor_t>("MovieDisc_getAnimationExtractor")(0, context, request,
                                                                                                   a, b, listener));
}

EngineRef<moviedisc::IAudioExtractor> CMovieDiscHandler::getAudioExtractor(const moviedisc::AudioRequest* request,
                                                                           moviedisc::IContext* context, int32_t a,
                                                                           int32_t b) {
    return vesk::adopt(entry<MovieDisc_getAudioExtractor_t>("MovieDisc_getAudioExtractor")(0, context, request, a, b));
}

namespace {
EngineRef<moviedisc::IDataExtractor> prepared(moviedisc::IDataExtractor* raw) {
    // Adopted before prepare is called, so the reference is released even if prepare throws.
    EngineRef<moviedisc::IDataExtractor> extractor = vesk::adopt(raw);
    if (extractor) extractor->prepare();
    return extractor;
}
}  // namespace

EngineRef<moviedisc::IDataExtractor> CMovieDiscHandler::getAnimationDataExtractor(const moviedisc::DataBlock* block,
                                                                                 const moviedisc::VideoRecord* record) {
    return prepared(
        entry<MovieDisc_getAnimationDataExtractor_t>("MovieDisc_getAnimationDataExtractor")(block, record));
}

EngineRef<moviedisc::IDataExtractor> CMovieDiscHandler::getAudioDataExtractor(const moviedisc::DataBlock* block,
                                                                             const moviedisc::AudioRecord* record) {
    return prepared(entry<MovieDisc_getAudioDataExtractor_t>("MovieDisc_getAudioDataExtractor")(block, record));
}

int32_t CMovieDiscHandler::getCurrentGraphicsAdapter() {
    return entry<MovieDisc_getCurrentGraphicsAdapter_t>("MovieDisc_getCurrentGraphicsAdapter")();
}

// Adopts the returned reference, so the caller owns the error object. A null is acceptable to
// makeError, which then uses its own text.
EngineRef<moviedisc::IError> CMovieDiscHandler::getLastError() {
    return vesk::adopt(entry<MovieDisc_getLastError_t>("MovieDisc_getLastError")());
}

void CMovieDiscHandler::setGraphicsAdapter(int32_t adapter) {
    entry<MovieDisc_setGraphicsAdapter_t>("MovieDisc_setGraphicsAdapter")(adapter);
}

int64_t CMovieDiscHandler::getTempSpaceBytesNeeded(bool miniDvd, double duration, uint64_t capacity) {
    // The engine gets the address of this method's own copy of the duration, which is valid only
    // during the call.
    return entry<MovieDisc_getTempSpaceBytesNeeded_t>("MovieDisc_getTempSpaceBytesNeeded")(miniDvd, &duration, 1,
                                                                                            capacity);
}

void CMovieDiscHandler::setFocusWindow(void* window) {
    // Stored before the engine is called, so getFocusWindow returns the new window even if the
    // export is missing and the next line raises.
    m_focusWindow = window;
    entry<MovieDisc_setFocusWindow_t>("MovieDisc_setFocusWindow")(window);
}

// Uses the default module. If loading raises, out keeps its former value, because the assignment
// is never reached.
void createMovieDiscHandler(vesk::P<CMovieDiscHandler>& out) { out = vesk::adopt(new CMovieDiscHandler()); }

}  // namespace moviedisc::handler
