/*
 * Supplies skinned controls: bitmap buttons that keep their skin pictures alive, labelled and
 * blinking variants of them, a self-drawn push button, and a panel with a plain or gradient
 * background. Pictures, colours and fonts come from the global skin manager through small helpers
 * that fall back to empty or default values, so a control can still paint without a skin. The
 * bitmap buttons hand raw bitmap pointers to their base class and hold the matching entry per
 * state in maps, which must change together with the base. The push button turns mouse and key
 * events into a pressed, a hover and a capture state, picks one of four faces from them when
 * painting, and sends a wxEVT_BUTTON when a press is completed.
 */
#include "med/controls/EditorButtons.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>
#include <exception>

#include "graphics/ImagePainter.h"
#include "med/services/Helpers.h"
#include "vesk/LogManager.h"
#include "wxutil/DCHelper.h"

namespace med {

// The macro registers each class with wxWidgets' run-time type information and creates objects
// through the default constructor, so every class named here needs one. The second argument has to
// be the real base class, because wxDynamicCast and IsKindOf follow that chain.
wxIMPLEMENT_DYNAMIC_CLASS(CDivadAvidavBitmapButton, common::components::wx::CBitmapButton);
wxIMPLEMENT_DYNAMIC_CLASS(CDivadAvidavBitmapToggleButton, common::components::wx::CBitmapToggleButton);
wxIMPLEMENT_DYNAMIC_CLASS(CLabeledBitmapButton, CDivadAvidavBitmapButton);
wxIMPLEMENT_DYNAMIC_CLASS(CLabeledBitmapToggleButton, CDivadAvidavBitmapToggleButton);
wxIMPLEMENT_DYNAMIC_CLASS(CBlinkingBitmapButton, CDivadAvidavBitmapButton);
wxIMPLEMENT_DYNAMIC_CLASS(CDivadAvidavButton, wxControl);
wxIMPLEMENT_DYNAMIC_CLASS(CDivadAvidavButtonHighlighted, CDivadAvidavButton);
wxIMPLEMENT_DYNAMIC_CLASS(CDivadAvidavButtonOk, CDivadAvidavButton);
wxIMPLEMENT_DYNAMIC_CLASS(CDivadAvidavButtonSmall, CDivadAvidavButton);
wxIMPLEMENT_DYNAMIC_CLASS(CDivadAvidavPanel, wxPanel);

namespace {

// The entry's bitmap, shown but not owned by the look record: the kept entry holds it.
wxBitmap* shown(const SkinEntry& entry) {
    // The cast is needed because the state setters take a non-const pointer; callers pass false
    // for ownership with it, so the base does not delete a bitmap that belongs to the entry. A
    // null entry and an entry with an invalid bitmap both give nullptr.
    return entry && entry->getBitmap().IsOk() ? const_cast<wxBitmap*>(&entry->getBitmap()) : nullptr;
}

// Returns an invalid colour when there is no skin manager or the index cannot be read, so callers
// that draw with the result must test IsOk() first, as CDivadAvidavButton::draw does before it
// falls back to black.
wxColour paletteColour(int index) {
    auto skin = vesk::getGlobal<CSkinManager>();
    if (!skin) return wxNullColour;
    try {
        return skin->getColour(index);
    } catch (const std::exception&) {
        return wxNullColour;
    }
}

// Unlike paletteColour, this falls back to a usable value, so labelFont() and the text measuring
// built on it need no check of their own.
wxFont paletteFont(int index) {
    auto skin = vesk::getGlobal<CSkinManager>();
    if (!skin) return *wxNORMAL_FONT;
    try {
        return skin->getFont(index);
    } catch (const std::exception&) {
        return *wxNORMAL_FONT;
    }
}

// A missing skin picture leaves the state empty: the control then paints plain.
SkinEntry skinBitmap(const wxString& name) {
    // Without a skin manager the result is empty and nothing is logged; only a load that throws
    // leaves a message.
    auto skin = vesk::getGlobal<CSkinManager>();
    if (!skin) return {};
    try {
        return skin->loadBitmap(name);
    } catch (const std::exception& e) {
        vesk::getGlobal<vesk::ILogManager>()->error(
            "skin", vesk::String::fromStdString("no skin picture " + name.utf8_string() + ": " + e.what()));
        return {};
    }
}

// A template because the plain and the toggle button come from different bases and share no type
// that has these setters. The pairs in faces are state and picture name, those in colours are
// state and palette index. State 2 gets no picture from either caller, and the toggle button
// leaves out state 7 as well.
template <class Button>
void setUpLabeledStates(Button& button, const std::initializer_list<std::pair<int, const char*>>& faces,
                        const std::initializer_list<std::pair<int, int>>& colours) {
    button.sizeToBitmap = false;
    button.textBesideIcon = true;
    for (const auto& [state, index] : colours) button.setStateForegroundColour(state, paletteColour(index));
    button.setStateTextMargins(0, scalePointForDpi(wxPoint(10, -10)), scalePointForDpi(wxPoint(10, 5)));
    const wxPoint margin = scalePointForDpi(wxPoint(1, 1));
    for (const auto& [state, name] : faces) button.setStateSkinBitmap(state, skinBitmap(name), margin, margin);
    button.setStateIconAlignment(0, wxALIGN_CENTER_HORIZONTAL);
}

}  // namespace

// ---- bitmap buttons keeping their skin entries

void CDivadAvidavBitmapButton::setStateSkinBitmap(int state, const SkinEntry& entry, const wxPoint& margins1,
                                                  const wxPoint& margins2) {
    // An empty entry clears the state in the base too, with zero margins, so no margins of an
    // earlier picture stay behind.
    if (entry)
        CBitmapButton::setStateBitmap(state, shown(entry), false, margins1, margins2);
    else
        CBitmapButton::setStateBitmap(state, nullptr, false, wxPoint(), wxPoint());
    // The map changes only after the base has received the new pointer. Assigning or erasing first
    // could free the old bitmap while the base still points to it.
    if (entry)
        m_bitmaps[state] = entry;
    else
        m_bitmaps.erase(state);
}

// Works like setStateSkinBitmap: the base gets a borrowed pointer first, then the map takes the
// new entry or drops the old one. The position is applied as the icon offset of the same state,
// even when the entry is empty.
void CDivadAvidavBitmapButton::setStateSkinIcon(int state, const SkinEntry& entry, const wxPoint& position,
                                                int alignment) {
    CBitmapButton::setStateIcon(state, shown(entry), false, alignment);
    setStateIconOffset(state, position);
    if (entry)
        m_icons[state] = entry;
    else
        m_icons.erase(state);
}

// Badges have their own map, so one state can hold a background, an icon and a badge from three
// different skin entries, and replacing one does not release the others.
void CDivadAvidavBitmapButton::setStateSkinBadge(int state, const SkinEntry& entry, const wxColour& textColour,
                                                 const wxFont& font, const wxPoint& offset, int alignment) {
    CBitmapButton::setStateBadge(state, shown(entry), false, textColour, font, offset, alignment);
    if (entry)
        m_badges[state] = entry;
    else
        m_badges.erase(state);
}

// Replaces a skin picture with an ordinary bitmap. The kept entry is erased after the base call,
// since until then the base may still point into it; ownership of the new bitmap follows
// takeOwnership, not the map.
void CDivadAvidavBitmapButton::setStateBitmap(int state, wxBitmap* bitmap, bool takeOwnership,
                                              const wxPoint& margins1, const wxPoint& margins2) {
    CBitmapButton::setStateBitmap(state, bitmap, takeOwnership, margins1, margins2);
    m_bitmaps.erase(state);
}

// Both icon overloads have to drop the kept entry. If one did not, the map would go on holding a
// skin picture that the button no longer shows.
void CDivadAvidavBitmapButton::setStateIcon(int state, const wxBitmap& icon, int alignment) {
    CBitmapButton::setStateIcon(state, icon, alignment);
    m_icons.erase(state);
}

void CDivadAvidavBitmapButton::setStateIcon(int state, wxBitmap* icon, bool takeOwnership, int alignment) {
    CBitmapButton::setStateIcon(state, icon, takeOwnership, alignment);
    m_icons.erase(state);
}

// Same order as the other setters: the base lets go of the skin badge before its entry is erased.
void CDivadAvidavBitmapButton::setStateBadge(int state, wxBitmap* badge, bool takeOwnership,
                                             const wxColour& textColour, const wxFont& font, const wxPoint& offset,
                                             int alignment) {
    CBitmapButton::setStateBadge(state, badge, takeOwnership, textColour, font, offset, alignment);
    m_badges.erase(state);
}

// The toggle button repeats the logic of CDivadAvidavBitmapButton on its own base and its own
// maps, so a change to the order or to the handling of empty entries has to be made in both
// classes.
void CDivadAvidavBitmapToggleButton::setStateSkinBitmap(int state, const SkinEntry& entry, const wxPoint& margins1,
                                                        const wxPoint& margins2) {
    if (entry)
        CBitmapToggleButton::setStateBitmap(state, shown(entry), false, margins1, margins2);
    else
        CBitmapToggleButton::setStateBitmap(state, nullptr, false, wxPoint(), wxPoint());
    if (entry)
        m_bitmaps[state] = entry;
    else
        m_bitmaps.erase(state);
}

void CDivadAvidavBitmapToggleButton::setStateSkinIcon(int state, const SkinEntry& entry, const wxPoint& position,
                                                      int alignment) {
    CBitmapToggleButton::setStateIcon(state, shown(entry), false, alignment);
    setStateIconOffset(state, position);
    if (entry)
        m_icons[state] = entry;
    else
        m_icons.erase(state);
}

// Base first, then erase, for the same lifetime reason as in the plain button.
void CDivadAvidavBitmapToggleButton::setStateBitmap(int state, wxBitmap* bitmap, bool takeOwnership,
                                                    const wxPoint& margins1, const wxPoint& margins2) {
    CBitmapToggleButton::setStateBitmap(state, bitmap, takeOwnership, margins1, margins2);
    m_bitmaps.erase(state);
}

void CDivadAvidavBitmapToggleButton::setStateIcon(int state, const wxBitmap& icon, int alignment) {
    CBitmapToggleButton::setStateIcon(state, icon, alignment);
    m_icons.erase(state);
}

void CDivadAvidavBitmapToggleButton::setStateIcon(int state, wxBitmap* icon, bool takeOwnership, int alignment) {
    CBitmapToggleButton::setStateIcon(state, icon, takeOwnership, alignment);
    m_icons.erase(state);
}

// ---- labelled buttons

CLabeledBitmapButton::CLabeledBitmapButton() { setUpLabeled(); }

CLabeledBitmapButton::CLabeledBitmapButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                                           const wxSize& size, long style, const wxValidator& validator,
                                           const wxString& name)
    : CDivadAvidavBitmapButton(parent, id, label, pos, size, style, validator, name) {
    setUpLabeled();
}

// Called from the constructors of this class, after the base part is complete, because it uses the
// base's state setters. Palette index 42 colours the label in state 0 and index 43 in state 4, the
// state with the disabled picture.
void CLabeledBitmapButton::setUpLabeled() {
    setUpLabeledStates(*this,
                       {{0, "64x64_button_bg_normal.png"},
                        {1, "64x64_button_bg_hover.png"},
                        {3, "64x64_button_bg_pressed.png"},
                        {4, "64x64_button_bg_disabled.png"}},
                       {{0, 42}, {4, 43}});
}

CLabeledBitmapToggleButton::CLabeledBitmapToggleButton() { setUpLabeled(); }

CLabeledBitmapToggleButton::CLabeledBitmapToggleButton(wxWindow* parent, wxWindowID id, const wxString& label,
                                                       const wxPoint& pos, const wxSize& size, long style,
                                                       const wxValidator& validator, const wxString& name)
    : CDivadAvidavBitmapToggleButton(parent, id, label, pos, size, style, validator, name) {
    setUpLabeled();
}

// The checked states are the unchecked ones plus 5: 0, 1, 3 and 4 become 5, 6, 8 and 9. The
// colours follow the same shift, so 5 shares index 42 with 0, and 9 shares index 43 with 4.
void CLabeledBitmapToggleButton::setUpLabeled() {
    setUpLabeledStates(*this,
                       {{0, "64x64_button_bg_normal.png"},
                        {1, "64x64_button_bg_hover.png"},
                        {3, "64x64_button_bg_pressed.png"},
                        {4, "64x64_button_bg_disabled.png"},
                        {5, "64x64_button_bg_checked.png"},
                        {6, "64x64_button_bg_checked_hover.png"},
                        {8, "64x64_button_bg_checked_pressed.png"},
                        {9, "64x64_button_bg_checked_disabled.png"}},
                       {{0, 42}, {5, 42}, {4, 43}, {9, 43}});
}

// ---- blinking button

CBlinkingBitmapButton::CBlinkingBitmapButton() { resetStateManager(); }

CBlinkingBitmapButton::CBlinkingBitmapButton(wxWindow* parent, wxWindowID id, const wxString& label,
                                             const wxPoint& pos, const wxSize& size, long style,
                                             const wxValidator& validator, const wxString& name)
    : CDivadAvidavBitmapButton(parent, id, label, pos, size, style, validator, name) {
    // The bases' manager counted five states; this object has ten.
    resetStateManager();
    // Set after the reset so that the label lands in the ten-state manager. State 0 is where every
    // parent chain of getParentState ends.
    if (!label.empty()) setStateLabel(0, label);
}

// Blinking shifts the base state into the upper half: base state 3 is reported as 8 while m_blink
// is non-zero. The base must therefore stay within 0 to 4, or the two halves would overlap.
int CBlinkingBitmapButton::getCurrentState() {
    return CDivadAvidavBitmapButton::getCurrentState() + (m_blink ? 5 : 0);
}

// States 1 to 5 have 0 as parent, and 6 to 9 have their counterpart without blinking: 8 goes to 3,
// then 0, then -1, which ends the chain. State 0 and anything outside 1 to 9 have no parent.
int CBlinkingBitmapButton::getParentState(int state) {
    if (state <= 0 || state >= 10) return -1;
    return state <= 5 ? 0 : state - 5;
}

// Any non-zero value counts as blinking for getCurrentState(). No timer is started here; the
// caller changes the value for each phase.
void CBlinkingBitmapButton::setBlinking(int32_t value) {
    m_blink = value;
    Refresh();
}

void CBlinkingBitmapButton::toggleBlink() {
    m_blink = uint8_t(m_blink) ? 0 : 1;
    Refresh();
}

// ---- push button drawn from the movie button faces

CDivadAvidavButton::CDivadAvidavButton() { init(); }

// init() has to come first: Create() chooses the label font from m_style, and a paint needs the
// buffer and the faces.
CDivadAvidavButton::CDivadAvidavButton(wxWindow* parent, wxWindowID id) {
    init();
    Create(parent, id);
}

CDivadAvidavButton::~CDivadAvidavButton() {
    // wxWidgets keeps a stack of capturing windows, so a button destroyed in the middle of a press
    // must take itself off it.
    if (HasCapture()) ReleaseMouse();
}

// Prepares what does not need a window yet, so it can run in the default constructor before
// Create(). The buffer size is only a start; onPaint enlarges it when the button is bigger.
void CDivadAvidavButton::init() {
    m_buffer = std::make_unique<wxBitmap>(scaleForDpi(300), scaleForDpi(200));
    m_style = 1;
    loadFaces(false);
}

// The second step of construction. If the base creation fails, it returns before any handler is
// bound. wxWANTS_CHARS asks for keys such as Enter, which a dialog would otherwise use for itself
// and which onKey needs.
bool CDivadAvidavButton::Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                                const wxSize& size, long style, const wxValidator& validator, const wxString& name) {
    if (!wxControl::Create(parent, id, pos, size, style | wxBORDER_NONE | wxWANTS_CHARS, validator, name)) return false;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxControl::SetFont(labelFont());
    // The base version is called on purpose: this class's SetLabel would also lay out the parent,
    // which is too early while the button is still being built.
    wxControl::SetLabel(label);
    Bind(wxEVT_PAINT, &CDivadAvidavButton::onPaint, this);
    for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MOTION, wxEVT_ENTER_WINDOW,
                      wxEVT_LEAVE_WINDOW})
        Bind(type, &CDivadAvidavButton::onMouse, this);
    // wxWidgets requires a window that captures the mouse to handle this event. The capture is
    // already gone here, so only the pressed state is dropped, with no ReleaseMouse() and no
    // click.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
        m_pressed = false;
        Refresh();
    });
    Bind(wxEVT_KEY_DOWN, &CDivadAvidavButton::onKey, this);
    Bind(wxEVT_KEY_UP, [this](wxKeyEvent& e) {
        // The space bar fires on release, and only if the press is still on. Enable(false) clears
        // m_pressed, so a button disabled while the key is down does not fire.
        if (e.GetKeyCode() == WXK_SPACE && m_pressed) {
            // Cleared and refreshed before click(), so the button is not left pressed while the
            // event handler runs, for instance behind a modal dialog.
            m_pressed = false;
            Refresh();
            click();
        } else {
            e.Skip();
        }
    });
    for (auto type : {wxEVT_SET_FOCUS, wxEVT_KILL_FOCUS})
        Bind(type, [this](wxFocusEvent& e) {
            Refresh();
            e.Skip();
        });
    // Comes last because a default size is replaced by the best size, which is measured from the
    // label and font set above.
    SetInitialSize(size);
    return true;
}

// Fills the faces in the order that currentFace() returns: 0 normal, 1 hover, 2 pressed, 3
// disabled. With blue set, the first name becomes "moviebutton_blue_normal.png". A picture that
// cannot be loaded leaves its slot empty, and draw() then shows only the background and the label.
void CDivadAvidavButton::loadFaces(bool blue) {
    const wxString prefix = blue ? "moviebutton_blue_" : "moviebutton_";
    const char* names[] = {"normal.png", "hover.png", "pressed.png", "disabled.png"};
    for (int i = 0; i < 4; ++i) m_faces[i] = skinBitmap(prefix + names[i]);
    ++m_faceLoads;
}

// The style is a set of bits: 0x01 loads the standard faces, 0x02 the blue ones, and 0x01 wins if
// both are set. With neither, the present faces stay. Bit 0x10 only changes the font, yet going
// from 0x01 to 0x11 loads the faces again, since any difference passes the first test.
void CDivadAvidavButton::setButtonStyle(int32_t style) {
    if (style == m_style) return;
    if (style & 0x01)
        loadFaces(false);
    else if (style & 0x02)
        loadFaces(true);
    m_style = style;
    // Before Create() there is no window to measure or lay out; the stored style is enough, as
    // Create() reads the font from it.
    if (GetHandle()) {
        wxControl::SetFont(labelFont());
        InvalidateBestSize();
        if (GetParent()) GetParent()->Layout();
        Refresh();
    }
}

void CDivadAvidavButton::setFaces(const SkinEntry& normal, const SkinEntry& hover, const SkinEntry& pressed,
                                  const SkinEntry& disabled) {
    m_faces[0] = normal;
    m_faces[1] = hover;
    m_faces[2] = pressed;
    m_faces[3] = disabled;
    // Clears the low four bits, so the style no longer names a built-in face set: 0x11 becomes
    // 0x10. A later setButtonStyle(0x11) then differs from m_style and loads the standard faces
    // again instead of returning early. The font bit survives.
    m_style &= ~0x0f;
    Refresh();
}

void CDivadAvidavButton::setTextColour(const wxColour& colour) {
    m_textColour = colour;
    Refresh();
}

void CDivadAvidavButton::setWrapLabel(bool wrap) {
    m_wrapLabel = wrap;
    // The cached best size must go before the parent's layout, or the sizer would place the button
    // by the size of the label as it was wrapped before.
    InvalidateBestSize();
    if (GetParent()) GetParent()->Layout();
    Refresh();
}

void CDivadAvidavButton::SetLabel(const wxString& label) {
    wxControl::SetFont(labelFont());
    wxControl::SetLabel(label);
    InvalidateBestSize();
    if (GetParent()) GetParent()->Layout();
    Refresh();
}

// The base returns false when the enabled state does not change, and then nothing is touched. On
// disabling, capture and press are dropped together, so a later button release cannot fire a
// click.
bool CDivadAvidavButton::Enable(bool enable) {
    if (!wxControl::Enable(enable)) return false;
    if (!enable && HasCapture()) ReleaseMouse();
    m_pressed = m_pressed && enable;
    Refresh();
    return true;
}

// The order of the tests decides between overlapping states. When the pointer is dragged off a
// held button, m_pressed and m_hover are both false but the capture remains, so the hover face
// shows until the release.
int CDivadAvidavButton::currentFace() const {
    if (m_pressed) return 2;
    if (!IsEnabled()) return 3;
    if (HasCapture() || m_hover) return 1;
    return 0;
}

wxFont CDivadAvidavButton::labelFont() const { return paletteFont(m_style & 0x10 ? 7 : 6); }

// The disabled colour goes before a colour given by setTextColour, so a custom colour shows only
// while the button is enabled. The result may be invalid if the palette has no such entry.
wxColour CDivadAvidavButton::labelColour() const {
    if (!IsEnabled()) return paletteColour(33);
    if (m_textColour.IsOk()) return m_textColour;
    return paletteColour(m_style & 0x02 ? 30 : 32);
}

void CDivadAvidavButton::draw(wxDC& dc, const wxSize& size) {
    const wxColour back = GetBackgroundColour();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(back));
    // The background is filled first because the buffer is reused: without it, transparent parts
    // of a face, or a missing face, would show what was painted before.
    dc.DrawRectangle(wxRect(size));
    if (const SkinEntry& entry = m_faces[currentFace()]; entry && entry->getBitmap().IsOk()) {
        graphics::CImagePainterDC painter(&dc, 0);
        painter.paint(graphics::CRectD(0, 0, size.x, size.y), entry->getBitmap(),
                      graphics::CScaleMargins::fromInts(8, 8, 8, 8), 1.0);
    }
    const wxFont font = labelFont();
    dc.SetFont(font);
    wxString text = GetLabel();
    if (m_wrapLabel) text = vesk::getGlobal<wxutil::CDCHelper>()->wrapText(text, size.x - scaleForDpi(10), font);
    // Removing the ampersand moves the marked letter to the ampersand's own index: "S&ave" gives
    // 1, and in "Save" index 1 is the "a". Without one, Find gives -1, which DrawLabel takes as no
    // underline. It is looked up after wrapping so that the index fits the wrapped text. Only the
    // wrapped branch underlines the letter.
    const int mnemonic = text.Find('&');
    text.Replace("&", "");
    const wxColour colour = labelColour();
    dc.SetTextForeground(colour.IsOk() ? colour : *wxBLACK);
    if (m_wrapLabel) {
        dc.DrawLabel(text, wxRect(size), wxALIGN_CENTER, mnemonic);
    } else {
        const wxSize extent = dc.GetTextExtent(text);
        dc.DrawText(text, (size.x - extent.x) / 2, (size.y - extent.y) / 2);
    }
}

void CDivadAvidavButton::onPaint(wxPaintEvent&) {
    // Created even when the size turns out empty, since wxWidgets expects a wxPaintDC in each
    // paint handler to mark the area as painted.
    wxPaintDC window(this);
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0) return;
    // The buffer only grows, each side on its own: with a buffer of 300 by 200, a button of 400 by
    // 40 leads to 400 by 200. Only the button's own part is copied to the window.
    if (size.x > m_buffer->GetWidth() || size.y > m_buffer->GetHeight())
        m_buffer = std::make_unique<wxBitmap>(std::max(size.x, m_buffer->GetWidth()),
                                              std::max(size.y, m_buffer->GetHeight()));
    wxMemoryDC dc(*m_buffer);
    // An exception must not leave the event handler. It is logged, and whatever was drawn until
    // then is still copied.
    try {
        draw(dc, size);
    } catch (const std::exception& e) {
        vesk::getGlobal<vesk::ILogManager>()->error("skin", vesk::String::fromStdString(e.what()));
    }
    window.Blit(0, 0, size.x, size.y, &dc, 0, 0);
}

// Starts from the default button size, narrows it by the limits that apply, and finally raises it
// to the measured text. That last step wins, so the result can exceed the maximum size or the
// sizer's room when the text needs it.
wxSize CDivadAvidavButton::DoGetBestSize() const {
    wxSize best = wxButton::GetDefaultSize();
    int width = -1;
    if (m_wrapLabel) {
        const wxSize minimum = GetMinSize(), maximum = GetMaxSize();
        if (maximum.x > 0) best.x = std::min(best.x, maximum.x);
        if (maximum.y > 0) best.y = std::min(best.y, maximum.y);
        // Applied after the maximum, so the minimum wins if the two contradict each other.
        best.IncTo(minimum);
        width = best.x;
    }
    // An expanding sizer item gives the width the label may wrap to.
    if (wxSizer* sizer = GetContainingSizer()) {
        if (wxSizerItem* item = sizer->GetItem(const_cast<CDivadAvidavButton*>(this)); item && (item->GetFlag() & wxEXPAND)) {
            const wxSize room = sizer->GetSize();
            const int flag = item->GetFlag(), border = item->GetBorder();
            // A sizer that has not been laid out yet has no width and is ignored. Otherwise the
            // borders are taken off: 200 wide with a border of 5 on the left and right leaves 190
            // for the label.
            if (room.x > 0) {
                width = room.x - (flag & wxLEFT ? border : 0) - (flag & wxRIGHT ? border : 0);
                best.x = std::min(best.x, width);
            }
            if (room.y > 0) best.y = std::min(best.y, room.y - (flag & wxTOP ? border : 0) - (flag & wxBOTTOM ? border : 0));
        }
    }
    wxString text = GetLabel();
    const wxFont font = labelFont();
    if (m_wrapLabel && width > 0)
        text = vesk::getGlobal<wxutil::CDCHelper>()->wrapText(text, width - scaleForDpi(10), font);
    text.Replace("&", "");
    wxClientDC dc(const_cast<CDivadAvidavButton*>(this));
    dc.SetFont(font);
    const wxSize extent = dc.GetMultiLineTextExtent(text);
    // Adds three character widths to the width, and a tenth plus 8.8 pixels to the height in
    // integer arithmetic: a text 16 high gives (176 + 88) / 10 = 26.
    const wxSize measured(extent.x + 3 * dc.GetCharWidth(), (extent.y * 11 + 88) / 10);
    best.IncTo(measured);
    return best;
}

void CDivadAvidavButton::onMouse(wxMouseEvent& event) {
    const wxEventType type = event.GetEventType();
    const bool inside = wxRect(GetClientSize()).Contains(event.GetPosition());
    // Followed from events: asking the X server for the pointer on every paint costs a round trip.
    if (type == wxEVT_ENTER_WINDOW || type == wxEVT_MOTION)
        m_hover = inside;
    else if (type == wxEVT_LEAVE_WINDOW)
        m_hover = false;
    // The second press of a fast pair arrives as a double click instead of a left-down, so both
    // start a press; otherwise every other quick click would be lost. The capture makes sure the
    // release is seen outside the button too.
    if ((type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK) && IsEnabled()) {
        if (!HasCapture()) CaptureMouse();
        m_pressed = true;
        SetFocus();
    } else if (type == wxEVT_LEFT_UP) {
        // Decided before m_pressed is cleared. The capture is then released ahead of click(), so
        // the handler does not run while this button still holds the mouse.
        const bool fire = m_pressed && inside && IsEnabled();
        m_pressed = false;
        if (HasCapture()) ReleaseMouse();
        Refresh();
        if (fire) click();
        return;
    } else if (type == wxEVT_MOTION && HasCapture()) {
        // While the button is held, the press follows the pointer: it goes off outside and comes
        // back on return, so a release outside cancels the click.
        m_pressed = inside;
    }
    Refresh();
    event.Skip();
}

// Space only marks the button as pressed here and fires in the key-up handler bound in Create(),
// while Enter fires at once. Other keys, and all keys on a disabled button, are passed on.
void CDivadAvidavButton::onKey(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_SPACE && IsEnabled()) {
        m_pressed = true;
        Refresh();
    } else if ((event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) && IsEnabled()) {
        click();
    } else {
        event.Skip();
    }
}

// The event is processed before this returns, so the handlers have run by the time the caller
// continues.
void CDivadAvidavButton::click() {
    wxCommandEvent event(wxEVT_BUTTON, GetId());
    event.SetEventObject(this);
    ProcessWindowEvent(event);
}

// ---- panel

CDivadAvidavPanel::CDivadAvidavPanel() {
    // Tells wxWidgets not to erase the background itself; onPaint covers the whole client area.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CDivadAvidavPanel::onPaint, this);
}

// Also ends a gradient: with m_colour2 invalid, draw() fills with one colour. The result is the
// base's answer to whether the colour changed, but the panel is repainted either way.
bool CDivadAvidavPanel::SetBackgroundColour(const wxColour& colour) {
    m_colour1 = colour;
    m_colour2 = wxNullColour;
    m_direction = 0;
    const bool changed = wxPanel::SetBackgroundColour(colour);
    Refresh();
    return changed;
}

bool CDivadAvidavPanel::setBackgroundGradient(const wxColour& colour1, const wxColour& colour2, int32_t direction) {
    m_colour1 = colour1;
    m_colour2 = colour2;
    m_direction = direction;
    // The base version is called explicitly because the override above would clear the second
    // colour and the direction just stored. If only colour2 or the direction differs, this returns
    // false although the gradient is new.
    const bool changed = wxPanel::SetBackgroundColour(colour1);
    Refresh();
    return changed;
}

// The first colour falls back to the window's background and then to the system's button face. A
// gradient needs a valid second colour and a non-zero direction; 240 selects the concentric fill,
// and other values are passed on as a wxDirection.
void CDivadAvidavPanel::draw(wxDC& dc, const wxSize& size) {
    wxColour c1 = m_colour1;
    if (!c1.IsOk()) c1 = GetBackgroundColour();
    if (!c1.IsOk()) c1 = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const int direction = m_colour2.IsOk() ? m_direction : 0;
    const wxRect all(size);
    if (direction == 240) {
        dc.GradientFillConcentric(all, c1, m_colour2);
    } else if (direction != 0) {
        dc.GradientFillLinear(all, c1, m_colour2, wxDirection(direction));
    } else {
        // No outline: cairo would blend a 1-pixel pen into the last row and column.
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(c1));
        dc.DrawRectangle(all);
    }
}

void CDivadAvidavPanel::onPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    draw(dc, GetClientSize());
}

}  // namespace med
