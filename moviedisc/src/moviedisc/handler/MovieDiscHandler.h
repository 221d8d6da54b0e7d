// The render side's door to the disc engine library.
#pragma once

#include <cstdint>
#include <memory>

#include "quillmere/MovieDisc.h"
#include "vesk/DynamicLibrary.h"
#include "vesk/Exception.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/Object.h"
#include "vesk/String.h"

namespace moviedisc::handler {

// An engine failure; every copy shares the engine's error object, released with the last copy.
class CMovieDiscError : public vesk::CError {
public:
    // Takes over the caller's reference of error, which may be null.
    CMovieDiscError(moviedisc::IError* error, const vesk::String& text);

    // The engine's text, else the own text; never null.
    vesk::String getString() const;
    // The engine's texts; null without an engine error.
    const char* getWhat() const;
    const char* getXML() const;
    int32_t getCode() const { return 0; }
    moviedisc::IError* getEngineError() const { return m_error.get(); }

private:
    std::shared_ptr<moviedisc::IError> m_error;
};

// Engine objects are counted with release() and addRef() like the foundation's own.
template <class T>
using EngineRef = vesk::P<T>;

class CMovieDiscHandler : public vesk::CObject {
public:
    // The library "lib<module>.so" of the program folder; a path with a slash is taken as it is.
    // Raises vesk::CError "Could not load %s" when it cannot be loaded.
    explicit CMovieDiscHandler(const vesk::String& module = vesk::String(u"quillmere"));
    ~CMovieDiscHandler() override;

    // Raises CMovieDiscError when the engine gives no context.
    EngineRef<moviedisc::IContext> createContext(int32_t flags);
    // Null when the engine gives none; never raises.
    EngineRef<moviedisc::IMessage> createMessage(int32_t kind) noexcept;
    int32_t encode(const char* job, const char* rootUri, const char* tempFolder, const char* filterFolder,
                   const char* animationsFolder, const char* themesFolder, const char* downloadedThemesFolder,
                   uint64_t freeSpace, moviedisc::EncodeCallback callback, void* listener,
                   moviedisc::IContext* context);
    // Every bit when the library does not export the mask.
    uint64_t getAllowedEncoderCodecs();
    EngineRef<moviedisc::IAnimationExtractor> getAnimationExtractor(const moviedisc::VideoRequest* request,
                                                              moviedisc::IContext* context, int32_t a, int32_t b,
                                                              moviedisc::IBufferListener* listener);
    EngineRef<moviedisc::IAudioExtractor> getAudioExtractor(const moviedisc::AudioRequest* request,
                                                          moviedisc::IContext* context, int32_t a, int32_t b);
    // Prepared once before they are returned; null when the engine gives none.
    EngineRef<moviedisc::IDataExtractor> getAnimationDataExtractor(const moviedisc::DataBlock* block,
                                                                  const moviedisc::VideoRecord* record);
    EngineRef<moviedisc::IDataExtractor> getAudioDataExtractor(const moviedisc::DataBlock* block,
                                                              const moviedisc::AudioRecord* record);
    int32_t getCurrentGraphicsAdapter();
    EngineRef<moviedisc::IError> getLastError();
    void setGraphicsAdapter(int32_t adapter);
    int64_t getTempSpaceBytesNeeded(bool miniDvd, double duration, uint64_t capacity);
    void setFocusWindow(void* window);
    void* getFocusWindow() const { return m_focusWindow; }

    // A CMovieDiscError carrying the engine's last error and text.
    CMovieDiscError makeError(const vesk::String& text);

private:
    // The export, looked up on every call; raises "Could not find function in dll: Functionname: %s".
    void* require(const char* name);
    template <class F>
    F entry(const char* name) { return reinterpret_cast<F>(require(name)); }

    vesk::P<vesk::IDynamicLibrary> m_library;
    void* m_focusWindow = nullptr;
};

void createMovieDiscHandler(vesk::P<CMovieDiscHandler>& out);

}  // namespace moviedisc::handler

VESK_DECLARE_GLOBAL(moviedisc::handler::CMovieDiscHandler)
