// What the application context holds besides its folders and settings: the caption text effect and the
// help hand-over. The managers of the layers above are only named here; each is declared where it lives.
#pragma once

#include "med/services/AnvilHandler.h"

#include <cstdint>
#include <vector>

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/filename.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "med/services/BitmapPreviewCache.h"
#include "med/services/PluginItem.h"
#include "med/services/SkinManager.h"
#include "med/services/MovieDiscHandler.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/Object.h"

namespace med {

class CKMFVideoManager;
class CRecordingManager;
class CMusicEffectManager;
class CThemeManager;

// The caption text effect of pictures: what the caption shows, where, in which colour and font.
class CTextEffect : public vesk::CObject {
public:
    CTextEffect();
    // Flags, colour and font back to their defaults; position and text stay.
    void reset();

    bool isShown() const { return m_show; }
    void setShown(bool on) { m_show = on; }
    bool isDate() const { return m_date; }
    void setDate(bool on) { m_date = on; }
    bool isFileName() const { return m_fileName; }
    void setFileName(bool on) { m_fileName = on; }
    bool isDimensions() const { return m_dimensions; }
    void setDimensions(bool on) { m_dimensions = on; }
    bool isChanged() const { return m_changed; }
    void setChanged(bool changed) { m_changed = changed; }
    // 0 top left to 8 bottom right ("tp_topLeft" … "tp_bottomRight").
    int getPosition() const { return m_position; }
    void setPosition(int position) { m_position = position; }
    wxColour getColour() const { return m_colour; }
    void setColour(const wxColour& colour) { m_colour = colour; }
    wxFont getFont() const { return m_font; }
    void setFont(const wxFont& font) { m_font = font; }
    // The caption template: "%NAME%" placeholders joined by ";".
    wxString getText() const { return m_text; }
    void setText(const wxString& text) { m_text = text; }

    // Exactly one of the nine names, else 8.
    static int positionFromName(const wxString& name);
    // "tp_bottomRight" for any value outside 0..7.
    static wxString positionToName(int position);
    static wxFont defaultFont();

private:
    bool m_show = false, m_date = false, m_fileName = false, m_dimensions = false;
    bool m_changed = false;
    int32_t m_position = 8;
    wxColour m_colour;
    wxFont m_font;
    wxString m_text;
};





// Receives help topics in place of the help file.
class IAlternativeHelpHandler {
public:
    virtual ~IAlternativeHelpHandler() = default;
    virtual void showHelp(const wxString& topic) = 0;
};

}  // namespace med

