// A header strip with a title, a subtitle and skin bitmaps.
#pragma once

#include <wx/bitmap.h>
#include <wx/window.h>

#include <memory>
#include <vector>

namespace common::components::wx {

class CTitleWindow : public wxWindow {
public:
    CTitleWindow(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "titlewindow");
    ~CTitleWindow() override;

    // The bitmap is copied (keepSize) or DPI-scaled.
    void setBackgroundBitmap(const wxBitmap& bitmap, bool flag, bool keepSize);
    void setLeftBitmap(const wxBitmap& bitmap, bool keepSize);

    wxWindow* owner = nullptr;
    wxString title, subtitle;
    wxFont titleFont, subtitleFont;
    wxColour titleColour, subtitleColour;
    // Not owned.
    const wxBitmap* backgroundBitmap = nullptr;
    const wxBitmap* leftBitmap = nullptr;
    const wxBitmap* rightBitmap = nullptr;
    const wxBitmap* tileBitmap = nullptr;
    const wxBitmap* iconBitmap = nullptr;
    wxPoint textPosition{8, 8};

    // The strip as last painted; null when there is nothing to paint but the plain window.
    const wxBitmap* getCachedStrip() const { return m_strip.get(); }
    void rebuildStrip();

private:
    const wxBitmap* scaled(const wxBitmap& bitmap, bool keepSize);
    void onPaint(wxPaintEvent& event);
    void onSize(wxSizeEvent& event);

    std::vector<std::unique_ptr<wxBitmap>> m_owned;
    std::unique_ptr<wxBitmap> m_strip;
    bool m_dirty = false;
    bool m_backgroundFlag = false;
};

}  // namespace common::components::wx
