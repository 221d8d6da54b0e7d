// The editor's own skinned buttons and panel: bitmap buttons that keep the skin manager's entries
// alive while a state shows them, the labelled big-icon buttons, the blinking record button, the
// push button drawn from the "moviebutton" faces and a panel with a plain or gradient background.
#pragma once

#include <wx/control.h>
#include <wx/panel.h>

#include <cstdint>
#include <map>
#include <memory>

#include "common/components/wx/BitmapButton.h"
#include "common/skin/SkinProvider.h"
#include "med/services/SkinManager.h"

namespace med {

using SkinEntry = vesk::P<CSkinManagerBitmap>;

class CDivadAvidavBitmapButton : public common::components::wx::CBitmapButton {
public:
    // wxDECLARE_DYNAMIC_CLASS needs a default constructor, because wxWidgets creates objects by
    // class name with no arguments. An object made this way has no window until Create runs.
    CDivadAvidavBitmapButton() = default;
    CDivadAvidavBitmapButton(wxWindow* parent, wxWindowID id, const wxString& label = wxEmptyString,
                             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                             const wxValidator& validator = wxDefaultValidator, const wxString& name = wxButtonNameStr)
        : CBitmapButton(parent, id, label, pos, size, style, validator, name) {}

    // A null entry clears the state's bitmap.
    virtual void setStateSkinBitmap(int state, const SkinEntry& entry, const wxPoint& margins1 = wxPoint(),
                                    const wxPoint& margins2 = wxPoint());
    // Takes a position as well as an alignment, while the plain setStateIcon overloads below take
    // only an alignment.
    virtual void setStateSkinIcon(int state, const SkinEntry& entry, const wxPoint& position, int alignment);
    virtual void setStateSkinBadge(int state, const SkinEntry& entry, const wxColour& textColour, const wxFont& font,
                                   const wxPoint& offset, int alignment);

    // The plain setters are overridden so that calls made through a CBitmapButton pointer also
    // arrive here. This class therefore sees a state's picture change even when the new one is no
    // skin entry, which matters because m_bitmaps may still hold an entry under that state number.
    void setStateBitmap(int state, wxBitmap* bitmap, bool takeOwnership, const wxPoint& margins1 = wxPoint(),
                        const wxPoint& margins2 = wxPoint()) override;
    // Both setStateIcon overloads must stay declared together: in C++, declaring only one here
    // would hide the other from callers that hold this class.
    void setStateIcon(int state, const wxBitmap& icon, int alignment) override;
    void setStateIcon(int state, wxBitmap* icon, bool takeOwnership, int alignment) override;
    // Default arguments follow the static type of the caller's pointer or reference, so these
    // apply only to calls made through this class or one derived from it. Keep them in step with
    // those of the base.
    void setStateBadge(int state, wxBitmap* badge, bool takeOwnership, const wxColour& textColour = *wxWHITE,
                       const wxFont& font = wxNullFont, const wxPoint& offset = wxPoint(),
                       int alignment = 0x600) override;

    // Returns the live map, not a copy, so the reference must not outlive the button. Look a state
    // up with find, as a state without an entry may have no key at all.
    const std::map<int, SkinEntry>& keptBitmaps() const { return m_bitmaps; }
    const std::map<int, SkinEntry>& keptIcons() const { return m_icons; }
    const std::map<int, SkinEntry>& keptBadges() const { return m_badges; }

private:
    // Keyed by state number, so a state has at most one entry of each kind, and its bitmap, icon
    // and badge are held independently of each other.
    std::map<int, SkinEntry> m_bitmaps, m_icons, m_badges;
    wxDECLARE_DYNAMIC_CLASS(CDivadAvidavBitmapButton);
};

// Follows the same scheme as CDivadAvidavBitmapButton but without badges. The two share no
// skin-aware base, so a change to how entries are kept has to be made in both.
class CDivadAvidavBitmapToggleButton : public common::components::wx::CBitmapToggleButton {
public:
    CDivadAvidavBitmapToggleButton() = default;
    CDivadAvidavBitmapToggleButton(wxWindow* parent, wxWindowID id, const wxString& label = wxEmptyString,
                                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                                   long style = 0, const wxValidator& validator = wxDefaultValidator,
                                   const wxString& name = wxButtonNameStr)
        : CBitmapToggleButton(parent, id, label, pos, size, style, validator, name) {}

    virtual void setStateSkinBitmap(int state, const SkinEntry& entry, const wxPoint& margins1 = wxPoint(),
                                    const wxPoint& margins2 = wxPoint());
    virtual void setStateSkinIcon(int state, const SkinEntry& entry, const wxPoint& position, int alignment);

    void setStateBitmap(int state, wxBitmap* bitmap, bool takeOwnership, const wxPoint& margins1 = wxPoint(),
                        const wxPoint& margins2 = wxPoint()) override;
    void setStateIcon(int state, const wxBitmap& icon, int alignment) override;
    void setStateIcon(int state, wxBitmap* icon, bool takeOwnership, int alignment) override;

    const std::map<int, SkinEntry>& keptBitmaps() const { return m_bitmaps; }
    const std::map<int, SkinEntry>& keptIcons() const { return m_icons; }

private:
    std::map<int, SkinEntry> m_bitmaps, m_icons;
    wxDECLARE_DYNAMIC_CLASS(CDivadAvidavBitmapToggleButton);
};

// Adds only its set-up to the base class: state bitmaps, icons and badges are still set through
// the inherited methods, and their entries are kept in the inherited maps.
class CLabeledBitmapButton : public CDivadAvidavBitmapButton {
public:
    CLabeledBitmapButton();
    CLabeledBitmapButton(wxWindow* parent, wxWindowID id, const wxString& label = wxEmptyString,
                         const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                         const wxValidator& validator = wxDefaultValidator, const wxString& name = wxButtonNameStr);

private:
    void setUpLabeled();
    wxDECLARE_DYNAMIC_CLASS(CLabeledBitmapButton);
};

class CLabeledBitmapToggleButton : public CDivadAvidavBitmapToggleButton {
public:
    CLabeledBitmapToggleButton();
    CLabeledBitmapToggleButton(wxWindow* parent, wxWindowID id, const wxString& label = wxEmptyString,
                               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                               long style = 0, const wxValidator& validator = wxDefaultValidator,
                               const wxString& name = wxButtonNameStr);

private:
    // Separate from the method of the same name in CLabeledBitmapButton. Nothing ties the two
    // together, so a change meant for both kinds of button must be made twice.
    void setUpLabeled();
    wxDECLARE_DYNAMIC_CLASS(CLabeledBitmapToggleButton);
};

// Replaces the base's state scheme with its own. The four state overrides describe one numbering
// between them, so adding or moving a state means changing them together.
class CBlinkingBitmapButton : public CDivadAvidavBitmapButton {
public:
    CBlinkingBitmapButton();
    CBlinkingBitmapButton(wxWindow* parent, wxWindowID id, const wxString& label = wxEmptyString,
                          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                          const wxValidator& validator = wxDefaultValidator, const wxString& name = wxButtonNameStr);

    int getStateCount() override { return 10; }
    int getCurrentState() override;
    int getParentState(int state) override;
    // State 0 is the sole base state: isBaseState(0) is true, while isBaseState(5) is false.
    bool isBaseState(int state) override { return state == 0; }

    void setBlinking(int32_t value);
    void toggleBlink();
    int32_t getBlinking() const { return m_blink; }

private:
    // An int32_t rather than a bool, and getBlinking hands it out unconverted, so callers should
    // not assume it equals true or false. It starts at 0.
    int32_t m_blink = 0;
    wxDECLARE_DYNAMIC_CLASS(CBlinkingBitmapButton);
};

// Program-drawn: GTK lets no program paint a native button.
class CDivadAvidavButton : public wxControl, public common::skin::ISkinnableControl {
public:
    CDivadAvidavButton();
    // Takes neither label, position nor size. To give those at creation, use the default
    // constructor followed by Create.
    CDivadAvidavButton(wxWindow* parent, wxWindowID id);
    ~CDivadAvidavButton() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& label = wxEmptyString,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                const wxValidator& validator = wxDefaultValidator, const wxString& name = wxButtonNameStr);

    bool hasOwnSkin() override { return true; }

    // Not virtual, so the derived classes can call it from their constructors without depending on
    // an override. A button that never calls it keeps style 1.
    void setButtonStyle(int32_t style);
    int32_t getButtonStyle() const { return m_style; }
    // The parameters come in the order of the indices reported by currentFace: normal 0, hover 1,
    // pressed 2, disabled 3.
    void setFaces(const SkinEntry& normal, const SkinEntry& hover, const SkinEntry& pressed, const SkinEntry& disabled);
    void setTextColour(const wxColour& colour);
    void setWrapLabel(bool wrap);
    void SetLabel(const wxString& label) override;
    // Overridden because the enabled state has a face of its own, index 3, so switching it changes
    // what has to be drawn.
    bool Enable(bool enable = true) override;

    bool isPressed() const { return m_pressed; }
    // The face the next paint uses: 0 normal, 1 hover, 2 pressed, 3 disabled.
    int currentFace() const;
    // The index must be 0 to 3, as it goes unchecked into a four-element array.
    // face(currentFace()) gives the entry for the present state.
    const SkinEntry& face(int index) const { return m_faces[index]; }
    wxColour labelColour() const;
    wxFont labelFont() const;
    int faceLoads() const { return m_faceLoads; }
    // Draws the button as its paint does, into dc of the given size.
    void draw(wxDC& dc, const wxSize& size);

protected:
    // wxWidgets caches the best size, so a change to anything this result depends on takes effect
    // only after InvalidateBestSize.
    wxSize DoGetBestSize() const override;

private:
    void init();
    void loadFaces(bool blue);
    void onPaint(wxPaintEvent& event);
    void onMouse(wxMouseEvent& event);
    void onKey(wxKeyEvent& event);
    void click();

    // Owned by the button and freed with it. It is null at first, so code must test it before use.
    std::unique_ptr<wxBitmap> m_buffer;
    SkinEntry m_faces[4];
    // A default wxColour is not valid, so IsOk on this member tells whether a colour was ever set.
    wxColour m_textColour;
    int32_t m_style = 1;
    bool m_wrapLabel = false;
    // Pressed and hover are independent flags and can both be true, so currentFace has to reduce
    // them, along with the enabled state, to one index.
    bool m_pressed = false;
    bool m_hover = false;
    int m_faceLoads = 0;
    wxDECLARE_DYNAMIC_CLASS(CDivadAvidavButton);
};

// Both constructors set the style in their bodies, after the base constructor has finished, so
// 0x12 replaces the initial 1. A further constructor would have to repeat the call.
class CDivadAvidavButtonHighlighted : public CDivadAvidavButton {
public:
    CDivadAvidavButtonHighlighted() { setButtonStyle(0x12); }
    CDivadAvidavButtonHighlighted(wxWindow* parent, wxWindowID id) : CDivadAvidavButton(parent, id) { setButtonStyle(0x12); }

private:
    wxDECLARE_DYNAMIC_CLASS(CDivadAvidavButtonHighlighted);
};

// Has the same style as CDivadAvidavButtonHighlighted. What sets it apart is its class, which
// wxDynamicCast and creation by name can tell from the other.
class CDivadAvidavButtonOk : public CDivadAvidavButton {
public:
    CDivadAvidavButtonOk() { setButtonStyle(0x12); }
    CDivadAvidavButtonOk(wxWindow* parent, wxWindowID id) : CDivadAvidavButton(parent, id) { setButtonStyle(0x12); }

private:
    wxDECLARE_DYNAMIC_CLASS(CDivadAvidavButtonOk);
};

// Differs from the plain button only in its style, 0x11, set in each constructor.
class CDivadAvidavButtonSmall : public CDivadAvidavButton {
public:
    CDivadAvidavButtonSmall() { setButtonStyle(0x11); }
    CDivadAvidavButtonSmall(wxWindow* parent, wxWindowID id) : CDivadAvidavButton(parent, id) { setButtonStyle(0x11); }

private:
    wxDECLARE_DYNAMIC_CLASS(CDivadAvidavButtonSmall);
};

class CDivadAvidavPanel : public wxPanel, public common::skin::ISkinnableControl {
public:
    // There is no constructor taking a parent, so the window comes into being through the Create
    // inherited from wxPanel.
    CDivadAvidavPanel();

    bool hasOwnSkin() override { return false; }
    bool SetBackgroundColour(const wxColour& colour) override;
    virtual bool setBackgroundGradient(const wxColour& colour1, const wxColour& colour2, int32_t direction);
    int32_t getGradientDirection() const { return m_direction; }
    // Gets the target and size from the caller, so the background can also be drawn into a memory
    // bitmap.
    void draw(wxDC& dc, const wxSize& size);

private:
    void onPaint(wxPaintEvent& event);

    // Both colours are invalid until set, so drawing code has to allow for a panel that was never
    // given any.
    wxColour m_colour1, m_colour2;
    int32_t m_direction = 0;
    wxDECLARE_DYNAMIC_CLASS(CDivadAvidavPanel);
};

}  // namespace med
