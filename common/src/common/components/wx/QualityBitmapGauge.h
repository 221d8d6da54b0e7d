// A gauge drawn from skin bitmaps whose bar takes a colour between two colours by how full it is.
// GTK lets no program paint its native gauge, so this is a plain control drawn here.
#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>

#include <memory>

#include "common/skin/SkinProvider.h"
#include "graphics/Geometry.h"

namespace common::components::wx {

class CQualityBitmapGauge : public wxControl, public common::skin::ISkinnableControl {
public:
    CQualityBitmapGauge();
    CQualityBitmapGauge(wxWindow* parent, const wxColour& low, const wxColour& high, long style = 0);
    ~CQualityBitmapGauge() override;

    bool Create(wxWindow* parent, wxWindowID id, int range, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0, const wxValidator& validator = wxDefaultValidator,
                const wxString& name = "gauge");

    bool hasOwnSkin() override { return true; }

    void setBackgroundBitmap(wxBitmap* bitmap, bool takeOwnership, const graphics::CScaleMargins& margins);
    void setBarBitmap(wxBitmap* bitmap, bool takeOwnership, const graphics::CScaleMargins& margins);
    void setOverlayBitmap(wxBitmap* bitmap, bool takeOwnership, const graphics::CScaleMargins& margins);
    void setColours(const wxColour& low, const wxColour& high);

    virtual void SetRange(int range);
    virtual void SetValue(int value);
    int GetRange() const { return m_range; }
    int GetValue() const { return m_value; }

    // Value over range; 0 for a range of 0 or less.
    double fraction() const;
    // The bar's colour at the current fraction, channel by channel, truncated.
    wxColour barColour() const;
    // The whole look into dc; false when a colour or the background or bar bitmap is missing.
    bool paintSkinned(wxDC& dc, const wxSize& size);

protected:
    wxSize DoGetBestSize() const override { return wxSize(100, 20); }

private:
    void onPaint(wxPaintEvent& event);
    void onErase(wxEraseEvent& event);
    bool skinnable() const;

    wxColour m_low = *wxRED;
    wxColour m_high = *wxGREEN;
    int m_range = 100;
    int m_value = 0;
    std::unique_ptr<wxBitmap> m_background, m_bar, m_tintedBar, m_overlay;
    graphics::CScaleMargins m_backgroundMargins, m_barMargins, m_overlayMargins;

    wxDECLARE_DYNAMIC_CLASS(CQualityBitmapGauge);
};

// One channel v tinted towards t with r as the reference (255 for white).
int tintChannel(int v, int r, int t);
// A copy of the bitmap tinted to colour, with the reference colour.
wxBitmap tintBitmap(const wxBitmap& bitmap, const wxColour& reference, const wxColour& colour);

}  // namespace common::components::wx
