// A splitter whose sash is a flat coloured bar with an optional grip bitmap, in a second colour and
// bitmap while the pointer is over it.
#pragma once

#include <wx/splitter.h>

#include <memory>

namespace common::components::wx {

class CSplitterWindow : public wxSplitterWindow {
public:
    CSplitterWindow();
    CSplitterWindow(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = wxSP_3D,
                    const wxString& name = "splitter");
    ~CSplitterWindow() override;

    virtual void setSashColour(bool hot, const wxColour& colour);
    // Null clears the grip; without ownership a copy is kept.
    virtual void setSashBitmap(bool hot, wxBitmap* bitmap, bool takeOwnership);

    bool SplitVertically(wxWindow* window1, wxWindow* window2, int sashPosition = 0) override;
    bool SplitHorizontally(wxWindow* window1, wxWindow* window2, int sashPosition = 0) override;
    void DrawSash(wxDC& dc) override;

    bool isHot() const { return m_isHot; }
    // The grip drawn for the current state and thickness, or null.
    const wxBitmap* getGrip(bool horizontal, int thickness);

protected:
    void OnEnterSash() override;
    void OnLeaveSash() override;

private:
    void init();
    bool hotSensitive() const { return m_hotColour.IsOk() || m_hotGrip; }

    wxColour m_colour = *wxBLACK;
    wxColour m_hotColour;
    std::unique_ptr<wxBitmap> m_grip, m_hotGrip, m_scaledGrip, m_scaledHotGrip;

    wxDECLARE_DYNAMIC_CLASS(CSplitterWindow);
};

}  // namespace common::components::wx
