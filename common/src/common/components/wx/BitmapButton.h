// Program-drawn push and toggle buttons whose whole look comes from per-state records. GTK lets no
// program paint a native button, so they are plain controls drawn here that send wxEVT_BUTTON and
// wxEVT_TOGGLEBUTTON as the native ones do.
#pragma once

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/control.h>
#include <wx/tglbtn.h>

#include <map>
#include <memory>
#include <type_traits>

#include "common/components/wx/BitmapControlState.h"
#include "common/skin/SkinProvider.h"

namespace common::components::wx {

// T is wxButton or wxToggleButton: the native control the drawn one stands for.
template <class T>
class TBitmapControlBase : public wxControl, public IBitmapControlBase, public common::skin::ISkinnableControl {
public:
    static constexpr bool kToggle = std::is_same_v<T, wxToggleButton>;

    TBitmapControlBase();
    TBitmapControlBase(wxWindow* parent, wxWindowID id, const wxString& label = wxEmptyString,
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                       const wxValidator& validator = wxDefaultValidator, const wxString& name = wxButtonNameStr);
    ~TBitmapControlBase() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& label = wxEmptyString,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                const wxValidator& validator = wxDefaultValidator, const wxString& name = wxButtonNameStr);

    bool hasOwnSkin() override { return true; }
    int getStateCount() override { return 1; }
    int getCurrentState() override { return 0; }
    int getParentState(int state) override { return state == 0 ? -1 : 0; }
    bool isBaseState(int state) override { return state == 0; }

    CBitmapControlStateManager* getStateManager() const { return m_stateManager.get(); }

    // The per-state setters; each forgets the measured sizes it changes and repaints.
    void setStateLabel(int state, const wxString& label);
    void setStateFont(int state, const wxFont& font);
    void setStateForegroundColour(int state, const wxColour& colour);
    void setStateTextMargins(int state, const wxPoint& before, const wxPoint& after);
    void setStateToolTip(int state, const wxString& text);
    virtual void setStateBitmap(int state, wxBitmap* bitmap, bool takeOwnership,
                                const wxPoint& marginsLeftTop = wxPoint(), const wxPoint& marginsRightBottom = wxPoint());
    virtual void setStateIcon(int state, const wxBitmap& icon, int alignment);
    virtual void setStateIcon(int state, wxBitmap* icon, bool takeOwnership, int alignment);
    void setStateIconOffset(int state, const wxPoint& offset);
    void setStateIconAlignment(int state, int alignment);
    void setStateBackground(int state, const wxColour& colour, const wxColour& colour2 = wxNullColour, int mode = 0);
    virtual void setStateBadge(int state, wxBitmap* badge, bool takeOwnership, const wxColour& textColour = *wxWHITE,
                       const wxFont& font = wxNullFont, const wxPoint& offset = wxPoint(), int alignment = 0x600);
    void setBadgeCount(int count);
    int getBadgeCount() const { return m_badgeCount; }

    bool SetForegroundColour(const wxColour& colour) override;
    bool SetBackgroundColour(const wxColour& colour) override;
    bool SetFont(const wxFont& font) override;
    void SetLabel(const wxString& label) override;
    bool Enable(bool enable = true) override;

    // The toggle button's value; always false for a push button.
    bool GetValue() const { return m_checked; }
    void SetValue(bool checked);
    bool isPressed() const { return m_pressed; }

    // Draws the current state into dc (size the control's). Raises "No state data available" when
    // fewer states are stored than the current state's index.
    void drawState(wxDC& dc, const wxSize& size);
    // The state's size; extraWidth replaces the default label padding, extraHeight is a minimum.
    wxSize measureState(int state, int extraWidth = 0, int extraHeight = 0);
    const wxBitmap* getBackBuffer() const { return m_buffer.get(); }
    // Where the current state's label is drawn, in client pixels.
    wxRect getLabelArea();
    // Where the current state's icon is drawn; empty without one.
    wxRect getIconArea();
    // The name assistive tools read: the label without mnemonics, else the tooltip.
    wxString accessibleName() const;

    bool sizeToBitmap = true;
    bool requireBitmap = true;
    bool textBesideIcon = false;
    bool useDevicePixels = true;

protected:
    wxSize DoGetBestSize() const override;
    void DoSetToolTipText(const wxString& tip) override;
    bool isMouseInside() const;
    // A fresh manager asking the finished object for its states; the old records go.
    void resetStateManager();
    wxPoint scalePoint(const wxPoint& p) const;
    const wxBitmap& scaleBitmap(const wxBitmap& bitmap);

private:
    void initBitmapControl();
    void changed(int state);
    void syncAccessibleName();
    void onPaint(wxPaintEvent& event);
    void onMouse(wxMouseEvent& event);
    void onKey(wxKeyEvent& event);
    void activate();
    void drawPlain(wxDC& dc, const wxSize& size);
    wxRect labelAreaOf(const CBitmapControlState& state, const wxSize& size);
    // The face sliced to the control's size, kept until the size or margins change; null when the
    // image painter must draw it.
    const wxBitmap* nineSliced(const wxBitmap& face, const wxSize& size, const wxPoint& lt, const wxPoint& rb);
    void drawLabel(wxDC& dc, const wxString& label, const wxRect& area, const wxFont& font, const wxColour& colour,
                   int alignment);

    vesk::P<CBitmapControlStateManager> m_stateManager;
    wxSize m_bufferSize;
    std::unique_ptr<wxBitmap> m_buffer;
    mutable wxSize m_bestSize{0, 0};
    bool m_toolTipSync = true;
    int m_badgeCount = 0;
    bool m_checked = false;
    bool m_pressed = false;
    bool m_hover = false;
    bool m_drawFailed = false;
    bool m_failureLogged = false;
    // Each entry keeps its source alive, so no freed bitmap's data can come back under the same key.
    struct SScaled {
        wxBitmap source;
        std::unique_ptr<wxBitmap> scaled;
    };
    std::map<const void*, SScaled> m_scaledBitmaps;
    struct SSliced {
        wxBitmap source;  // held for the key's sake, as above
        wxSize size;
        wxPoint lt, rb;
        wxBitmap painted;
    };
    std::map<const void*, SSliced> m_sliced;
};

class CBitmapButton : public TBitmapControlBase<wxButton> {
public:
    CBitmapButton() = default;
    // Created here, not in the base: the state count must be this class's from the first measure.
    CBitmapButton(wxWindow* parent, wxWindowID id, const wxString& label = wxEmptyString, const wxPoint& pos = wxDefaultPosition,
          const wxSize& size = wxDefaultSize, long style = 0, const wxValidator& validator = wxDefaultValidator,
          const wxString& name = wxButtonNameStr) {
        Create(parent, id, label, pos, size, style, validator, name);
    }
    int getStateCount() override { return 5; }
    int getCurrentState() override;
    int getParentState(int state) override { return state == 0 ? -1 : (state > 0 && state < 5 ? 0 : -1); }
    bool isBaseState(int state) override { return state == 0; }

private:
    wxDECLARE_DYNAMIC_CLASS(CBitmapButton);
};

class CBitmapToggleButton : public TBitmapControlBase<wxToggleButton> {
public:
    CBitmapToggleButton() = default;
    // Created here, not in the base: the state count must be this class's from the first measure.
    CBitmapToggleButton(wxWindow* parent, wxWindowID id, const wxString& label = wxEmptyString, const wxPoint& pos = wxDefaultPosition,
          const wxSize& size = wxDefaultSize, long style = 0, const wxValidator& validator = wxDefaultValidator,
          const wxString& name = wxButtonNameStr) {
        Create(parent, id, label, pos, size, style, validator, name);
    }
    int getStateCount() override { return 10; }
    int getCurrentState() override;
    int getParentState(int state) override { return bitmapToggleButtonParent(state); }
    bool isBaseState(int state) override { return state == 0 || state == 5; }

private:
    wxDECLARE_DYNAMIC_CLASS(CBitmapToggleButton);
};

extern template class TBitmapControlBase<wxButton>;
extern template class TBitmapControlBase<wxToggleButton>;

}  // namespace common::components::wx
