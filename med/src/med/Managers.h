// The editor's managers as far as the application context makes and hands them over; the issues that
// own them add their work.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/filename.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "med/BitmapPreviewCache.h"
#include "med/KMFVideoManager.h"
#include "med/MovieDiscHandler.h"
#include "med/MusicEffects.h"
#include "med/PluginItem.h"
#include "med/ProjectParts.h"
#include "med/SkinManager.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/Object.h"

namespace med {

// The caption text effect of pictures: what the caption shows, where, in which colour and font.
class CTextEffect : public vesk::CObject {
public:
    CTextEffect() { reset(); }
    void reset();

    bool getShow() const { return m_show; }
    void setShow(bool on) { m_show = on, m_changed = true; }
    bool getDate() const { return m_date; }
    void setDate(bool on) { m_date = on, m_changed = true; }
    bool getFileName() const { return m_fileName; }
    void setFileName(bool on) { m_fileName = on, m_changed = true; }
    bool getDimensions() const { return m_dimensions; }
    void setDimensions(bool on) { m_dimensions = on, m_changed = true; }
    // 0 top left to 8 bottom right ("tp_topLeft" … "tp_bottomRight").
    int getPosition() const { return m_position; }
    void setPosition(int position) { m_position = position, m_changed = true; }
    wxColour getColour() const { return m_colour; }
    void setColour(const wxColour& colour) { m_colour = colour, m_changed = true; }
    wxFont getFont() const { return m_font; }
    void setFont(const wxFont& font) { m_font = font, m_changed = true; }
    bool isChanged() const { return m_changed; }
    void setChanged(bool changed) { m_changed = changed; }

private:
    bool m_show = false, m_date = false, m_fileName = false, m_dimensions = false;
    int m_position = 8;
    wxColour m_colour;
    wxFont m_font;
    bool m_changed = false;
};


// The user's narration recordings.
class CRecordingManager : public vesk::CObject {
public:
    // Appended unless a recording of the same file is listed already.
    void addRecording(const vesk::P<CMusicItem>& recording);
    int getCount() const { return int(m_recordings.size()); }
    vesk::P<CMusicItem> getRecording(int index) const { return m_recordings.at(size_t(index)); }
    void clearList() { m_recordings.clear(); }

private:
    std::vector<vesk::P<CMusicItem>> m_recordings;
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


class IAnvilHandler : public virtual vesk::IBase {};
class CAnvilDummyHandler : public vesk::CObject, public virtual IAnvilHandler {};

// Receives help topics in place of the help file.
class IAlternativeHelpHandler {
public:
    virtual ~IAlternativeHelpHandler() = default;
    virtual void showHelp(const wxString& topic) = 0;
};

}  // namespace med

