// The preview module: its texts, skin pictures, errors and the small objects through which the
// preview reaches the disc engine.
#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/filename.h>
#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

#include "moviedisc/handler/MovieDiscHandler.h"
#include "quillmere/MovieDisc.h"
#include "vesk/Exception.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/Object.h"

namespace moviedisc::wx::preview {

class IwxPreviewError {
public:
    virtual ~IwxPreviewError() = default;
    virtual int32_t getCode() const = 0;
};

class CwxPreviewError : public vesk::CError, public IwxPreviewError {
public:
    CwxPreviewError(int32_t code, const wxString& text);
    // Code 7 with the engine error's texts behind the own text; releases the engine error.
    CwxPreviewError(const wxString& text, moviedisc::IError* engineError);

    int32_t getCode() const override { return m_code; }
    // The type text that belongs to a code.
    static wxString typeOf(int32_t code);

private:
    int32_t m_code;
};

// The preview's skin: pictures of its skin folder (or of an override folder) and named colours.
// Pictures are wx objects: GUI thread only.
class CSkinManager : public vesk::CObject {
public:
    CSkinManager();
    ~CSkinManager() override;

    // Code 2 "invalid path: %s" for an invalid name.
    void setSkinFolder(const wxFileName& folder);
    void setOverrideFolder(const wxFileName& folder);
    wxFileName getSkinFolder() const { return m_folder; }
    // Owned by the skin manager. Code 3 "invalid filename: %s" when the skin folder lacks the file.
    wxBitmap* getBitmap(const wxString& fileName);
    // Black for an unknown name.
    wxColour getColour(const wxString& name);
    // Drops the loaded pictures (a new skin folder).
    void clearCache();

private:
    std::map<wxString, wxBitmap*> m_bitmaps;
    std::map<wxString, wxColour> m_colours;
    std::mutex m_colourLock;
    wxFileName m_folder;
    wxFileName m_override;
};

// The preview's side of the engine binding.
class CMoviediscHandler : public vesk::CObject {
public:
    handler::EngineRef<moviedisc::IContext> createContext();
    handler::EngineRef<moviedisc::IMessage> createMessage(int32_t kind);
    handler::EngineRef<moviedisc::IAnimationExtractor> getAnimationExtractor(const moviedisc::VideoRequest* request,
                                                                           moviedisc::IBufferListener* listener,
                                                                           moviedisc::IContext* context, int32_t a,
                                                                           int32_t b);
    handler::EngineRef<moviedisc::IAudioExtractor> getAudioExtractor(const moviedisc::AudioRequest* request, int32_t a,
                                                                   int32_t b);
    handler::EngineRef<moviedisc::IError> getLastError();

private:
    static handler::CMovieDiscHandler& engine();
};

// The engine reports its read-ahead from its own threads; the playback thread reads it.
class CBufferedExtractorListener : public vesk::CObject, public moviedisc::IBufferListener {
public:
    void clearFlag() override { m_engineFlag = false; }
    void report(int32_t, int32_t fill, int32_t capacity) override {
        m_fill = fill;
        m_capacity = capacity;
    }
    void setFlag() override { m_engineFlag = true; }

    // 20 of 20 while disabled.
    void getState(int32_t& fill, int32_t& capacity) const;
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

private:
    std::atomic<int32_t> m_fill{0};
    std::atomic<int32_t> m_capacity{0};
    std::atomic<bool> m_engineFlag{true};
    std::atomic<bool> m_enabled{true};
};

// The preview module context: default texts and the engine handler for the whole run.
class CApp : public vesk::CObject {
public:
    CApp();

    // "untranslated!" for an unknown key.
    wxString translate(const wxString& key);
    void addTexts(const std::map<wxString, wxString>& texts);
    vesk::P<CMoviediscHandler> getHandler() const { return m_handler; }
    void setFocusWindow(int window);

private:
    std::mutex m_lock;
    std::map<wxString, wxString> m_texts;
    vesk::P<CMoviediscHandler> m_handler;
};

void createSkinManager(vesk::P<CSkinManager>& out);
void createApp(vesk::P<CApp>& out);

}  // namespace moviedisc::wx::preview

VESK_DECLARE_GLOBAL(moviedisc::wx::preview::CSkinManager)
VESK_DECLARE_GLOBAL(moviedisc::wx::preview::CApp)
