// The editor's managers as far as the application context makes and hands them over; the issues that
// own them add their work.
#pragma once

#include <cstdint>

#include <wx/bitmap.h>
#include <wx/filename.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "med/PluginItem.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/Object.h"

namespace med {

class CTextEffect : public vesk::CObject {};
class CBitmapPreviewCache : public vesk::CObject {};
class CRecordingManager : public vesk::CObject {};
class CKMFVideoManager : public vesk::CObject {};

class CMovieDiscHandler : public vesk::CObject {
public:
    CMovieDiscHandler(uint64_t decoderMask, uint64_t encoderMask)
        : m_decoderMask(decoderMask), m_encoderMask(encoderMask) {}
    uint64_t getDecoderMask() const { return m_decoderMask; }
    uint64_t getEncoderMask() const { return m_encoderMask; }

private:
    uint64_t m_decoderMask;
    uint64_t m_encoderMask;
};

class CMusicEffectManager : public vesk::CObject {
public:
    explicit CMusicEffectManager(const wxString& folder) : m_folder(folder) {}
    const wxString& getFolder() const { return m_folder; }

private:
    wxString m_folder;
};

class CThemeManager : public vesk::CObject {
public:
    CThemeManager(const wxFileName& folder, bool downloaded) : m_folder(folder), m_downloaded(downloaded) {}
    const wxFileName& getFolder() const { return m_folder; }
    bool isDownloaded() const { return m_downloaded; }
    void load() { m_loaded = true; }
    bool isLoaded() const { return m_loaded; }

private:
    wxFileName m_folder;
    bool m_downloaded;
    bool m_loaded = false;
};

// The editor's skin manager and its scaled bitmaps; the skin issue gives them their looks.
class CSkinManager : public vesk::CObject {};
void createSkinManager(vesk::P<CSkinManager>& out);

class CSkinManagerBitmap : public vesk::CObject {
public:
    CSkinManagerBitmap(const wxBitmap& bitmap, const wxSize& unscaledSize, bool flag)
        : m_bitmap(bitmap), m_unscaledSize(unscaledSize), m_flag(flag) {}
    const wxBitmap& getBitmap() const { return m_bitmap; }
    const wxSize& getUnscaledSize() const { return m_unscaledSize; }
    bool getFlag() const { return m_flag; }

private:
    wxBitmap m_bitmap;
    wxSize m_unscaledSize;
    bool m_flag;
};
vesk::P<CSkinManagerBitmap> makeSkinManagerBitmap(const wxBitmap& bitmap, const wxSize& unscaledSize, bool flag);

class IAnvilHandler : public virtual vesk::IBase {};
class CAnvilDummyHandler : public vesk::CObject, public virtual IAnvilHandler {};

// Receives help topics in place of the help file.
class IAlternativeHelpHandler {
public:
    virtual ~IAlternativeHelpHandler() = default;
    virtual void showHelp(const wxString& topic) = 0;
};

}  // namespace med

VESK_DECLARE_GLOBAL(med::CSkinManager)
