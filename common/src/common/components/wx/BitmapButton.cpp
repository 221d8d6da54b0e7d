/*
 * Draws push and toggle buttons from per-state records and turns mouse and key input into command
 * events. The state setters write a record through m_stateManager and then call changed(), which
 * drops the measured sizes and asks for a repaint. onPaint has drawState render the record picked
 * by the virtual getCurrentState() into a back buffer and copies that to the window; when drawing
 * raises an exception, drawPlain fills in. Input handlers change m_pressed, m_hover and m_checked,
 * from which the next paint's state follows. A default-constructed control needs Create() before
 * use.
 */
#include "common/components/wx/BitmapButton.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>
#include <wx/tooltip.h>

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "common/components/wx/Accessible.h"
#include "graphics/ImagePainter.h"
#include "vesk/Exception.h"
#include "vesk/LogManager.h"
#include "wxutil/DCHelper.h"
#include "wxutil/Utils.h"

namespace common::components::wx {

wxIMPLEMENT_DYNAMIC_CLASS(CBitmapButton, wxControl);
wxIMPLEMENT_DYNAMIC_CLASS(CBitmapToggleButton, wxControl);

template <class T>
TBitmapControlBase<T>::TBitmapControlBase() {
    initBitmapControl();
}

template <class T>
TBitmapControlBase<T>::TBitmapControlBase(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                                          const wxSize& size, long style, const wxValidator& validator,
                                          const wxString& name) {
    // The state manager must exist before Create(), which stores the label through it.
    initBitmapControl();
    Create(parent, id, label, pos, size, style, validator, name);
}

template <class T>
bool TBitmapControlBase<T>::Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                                   const wxSize& size, long style, const wxValidator& validator,
                                   const wxString& name) {
    // wxWANTS_CHARS has Enter delivered to onKey instead of being taken by a dialog for its
    // default button.
    if (!wxControl::Create(parent, id, pos, size, style | wxBORDER_NONE | wxWANTS_CHARS, validator, name))
        return false;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxControl::SetLabel(label);
    if (!label.empty()) setStateLabel(0, label);
    Bind(wxEVT_PAINT, &TBitmapControlBase::onPaint, this);
    Bind(wxEVT_LEFT_DOWN, &TBitmapControlBase::onMouse, this);
    Bind(wxEVT_LEFT_UP, &TBitmapControlBase::onMouse, this);
    // The second press of a quick pair arrives as a double click and not as LEFT_DOWN; without
    // this binding it would press nothing.
    Bind(wxEVT_LEFT_DCLICK, &TBitmapControlBase::onMouse, this);
    Bind(wxEVT_MOTION, &TBitmapControlBase::onMouse, this);
    Bind(wxEVT_ENTER_WINDOW, &TBitmapControlBase::onMouse, this);
    Bind(wxEVT_LEAVE_WINDOW, &TBitmapControlBase::onMouse, this);
    // Capture can be taken away without a button release, and wxWidgets requires a capturing
    // window to handle that. With m_pressed dropped, a later release fires nothing.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
        m_pressed = false;
        Refresh();
    });
    Bind(wxEVT_KEY_DOWN, &TBitmapControlBase::onKey, this);
    // Both subclasses look at the focus in getCurrentState(), so gaining or losing it needs a
    // repaint.
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        Refresh();
        e.Skip();
    });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        Refresh();
        e.Skip();
    });
    SetInitialSize(size);
    return true;
}

template <class T>
TBitmapControlBase<T>::~TBitmapControlBase() {
    // wxWidgets keeps a stack of windows holding the mouse; one destroyed while still on it would
    // leave a dangling entry.
    if (HasCapture()) ReleaseMouse();
}

template <class T>
void TBitmapControlBase<T>::initBitmapControl() {
    sizeToBitmap = true;
    requireBitmap = true;
    textBesideIcon = false;
    useDevicePixels = true;
    m_toolTipSync = true;
    m_badgeCount = 0;
    m_stateManager = vesk::create<CBitmapControlStateManager>(this);
    m_bestSize = wxSize(0, 0);
    m_bufferSize = wxSize(wxutil::scaleByDPI(300), wxutil::scaleByDPI(200));
    m_buffer = std::make_unique<wxBitmap>(m_bufferSize.x, m_bufferSize.y);
}

template <class T>
void TBitmapControlBase<T>::resetStateManager() {
    m_stateManager = vesk::create<CBitmapControlStateManager>(this);
    m_bestSize = wxSize(0, 0);
    InvalidateBestSize();
}

// The last step of the state setters. The best size is cached twice, in m_bestSize and by
// wxWidgets behind InvalidateBestSize(), and both must go. Clearing m_drawFailed gives drawState
// another try, since the new value may be the one it lacked. The accessible name is read back from
// the label and tooltip, so setters update those in wxControl before coming here.
template <class T>
void TBitmapControlBase<T>::changed(int state) {
    m_stateManager->invalidateState(state);
    m_bestSize = wxSize(0, 0);
    m_drawFailed = false;
    InvalidateBestSize();
    Refresh();
    syncAccessibleName();
}

template <class T>
void TBitmapControlBase<T>::syncAccessibleName() {
    // A drawn control tells assistive tools nothing by itself: its label, else its tooltip, names it.
    wxString name = wxStripMenuCodes(GetLabel(), wxStrip_Mnemonics);
    // Asterisks mark bold runs for drawLabel and are not part of the text: "*Save* as" is named
    // "Save as".
    name.Replace("*", "");
    if (name.empty() && GetToolTip()) name = GetToolTip()->GetTip();
    setAccessibleName(this, name);
}

template <class T>
wxString TBitmapControlBase<T>::accessibleName() const {
    return accessibleNameOf(this);
}

template <class T>
void TBitmapControlBase<T>::setStateLabel(int state, const wxString& label) {
    auto s = m_stateManager->getState(state, true);
    if (!s) return;
    s->setText(label);
    // State 0 doubles as the control's own label, the fallback for states without text. The call
    // is qualified because the overridden SetLabel() leads back here and would recurse without
    // end.
    if (state == 0) wxControl::SetLabel(label);
    changed(state);
}

template <class T>
void TBitmapControlBase<T>::setStateFont(int state, const wxFont& font) {
    auto s = m_stateManager->getState(state, true);
    if (!s) return;
    s->setFont(font);
    if (state == 0) wxControl::SetFont(font);
    changed(state);
}

template <class T>
void TBitmapControlBase<T>::setStateForegroundColour(int state, const wxColour& colour) {
    auto s = m_stateManager->getState(state, true);
    if (!s) return;
    s->setTextColour(colour);
    if (state == 0) wxControl::SetForegroundColour(colour);
    changed(state);
}

template <class T>
void TBitmapControlBase<T>::setStateTextMargins(int state, const wxPoint& before, const wxPoint& after) {
    auto s = m_stateManager->getState(state, true);
    if (!s) return;
    s->setTextMargins(before, after);
    changed(state);
}

template <class T>
void TBitmapControlBase<T>::setStateToolTip(int state, const wxString& text) {
    auto s = m_stateManager->getState(state, true);
    if (!s) return;
    s->setToolTip(text);
    if (state == 0 && m_toolTipSync) {
        // With the flag down, a call that comes back into DoSetToolTipText goes to wxControl and
        // is not stored a second time.
        m_toolTipSync = false;
        wxControl::DoSetToolTipText(text);
        m_toolTipSync = true;
    }
    changed(state);
}

template <class T>
void TBitmapControlBase<T>::setStateBitmap(int state, wxBitmap* bitmap, bool takeOwnership,
                                           const wxPoint& marginsLeftTop, const wxPoint& marginsRightBottom) {
    auto s = m_stateManager->getState(state, true);
    if (!s) {
        // Ownership passes with the call even when there is no such state, so a caller that gave
        // the bitmap away must not touch it afterwards.
        if (takeOwnership) delete bitmap;
        return;
    }
    s->setBitmap(bitmap, takeOwnership, marginsLeftTop, marginsRightBottom);
    // SetInitialSize() also records the size as the control's minimum, and DoGetBestSize() goes
    // below that only when a maximum is set.
    if (state == 0 && sizeToBitmap && bitmap && bitmap->IsOk())
        SetInitialSize(wxSize(wxutil::scaleByDPI(bitmap->GetWidth()), wxutil::scaleByDPI(bitmap->GetHeight())));
    changed(state);
}

template <class T>
void TBitmapControlBase<T>::setStateIcon(int state, const wxBitmap& icon, int alignment) {
    setStateIcon(state, new wxBitmap(icon), true, alignment);
}

template <class T>
void TBitmapControlBase<T>::setStateIcon(int state, wxBitmap* icon, bool takeOwnership, int alignment) {
    auto s = m_stateManager->getState(state, true);
    if (!s) {
        if (takeOwnership) delete icon;
        return;
    }
    s->setIcon(icon, takeOwnership, alignment);
    changed(state);
}

template <class T>
void TBitmapControlBase<T>::setStateIconOffset(int state, const wxPoint& offset) {
    if (auto s = m_stateManager->getState(state, true)) {
        s->setIconOffset(offset);
        changed(state);
    }
}

template <class T>
void TBitmapControlBase<T>::setStateIconAlignment(int state, int alignment) {
    if (auto s = m_stateManager->getState(state, true)) {
        s->setIconAlignment(alignment);
        changed(state);
    }
}

template <class T>
void TBitmapControlBase<T>::setStateBackground(int state, const wxColour& colour, const wxColour& colour2, int mode) {
    auto s = m_stateManager->getState(state, true);
    if (!s) return;
    s->setBackgroundColour(colour);
    s->setBackgroundColour2(colour2);
    s->setBackgroundMode(mode);
    if (state == 0) wxControl::SetBackgroundColour(colour);
    changed(state);
}

template <class T>
void TBitmapControlBase<T>::setStateBadge(int state, wxBitmap* badge, bool takeOwnership, const wxColour& textColour,
                                          const wxFont& font, const wxPoint& offset, int alignment) {
    auto s = m_stateManager->getState(state, true);
    if (!s) {
        if (takeOwnership) delete badge;
        return;
    }
    s->setBadge(badge, takeOwnership, textColour, font, offset, alignment);
    changed(state);
}

template <class T>
void TBitmapControlBase<T>::setBadgeCount(int count) {
    m_badgeCount = count;
    // The badge's size follows its number's text.
    for (int i = 0; i < m_stateManager->storedCount(); ++i)
        if (auto s = m_stateManager->getState(i, false); s && s->getBadge()) m_scaledBitmaps.erase(s->getBadge()->GetRefData());
    // measureState() does not look at the badge, so a new count changes no size and a repaint is
    // enough. A count of 0 or less hides the badge.
    Refresh();
}

template <class T>
bool TBitmapControlBase<T>::SetForegroundColour(const wxColour& colour) {
    setStateForegroundColour(0, colour);
    return true;
}

template <class T>
bool TBitmapControlBase<T>::SetBackgroundColour(const wxColour& colour) {
    auto s = m_stateManager->getState(0, true);
    // setStateBackground() overwrites all three background values, so the second colour and the
    // mode are read first and passed back; a plain colour change thus keeps an existing gradient.
    // A negative mode becomes 0.
    setStateBackground(0, colour, s ? s->getBackgroundColour2() : wxNullColour,
                       s && s->getBackgroundMode() > 0 ? s->getBackgroundMode() : 0);
    return true;
}

template <class T>
bool TBitmapControlBase<T>::SetFont(const wxFont& font) {
    setStateFont(0, font);
    return true;
}

template <class T>
void TBitmapControlBase<T>::SetLabel(const wxString& label) {
    setStateLabel(0, label);
}

template <class T>
void TBitmapControlBase<T>::DoSetToolTipText(const wxString& tip) {
    if (m_toolTipSync)
        setStateToolTip(0, tip);
    else
        wxControl::DoSetToolTipText(tip);
}

template <class T>
bool TBitmapControlBase<T>::Enable(bool enable) {
    if (!wxControl::Enable(enable)) return false;
    // A button disabled while held has to give the mouse back, or it would stay captured by a
    // control that no longer reacts.
    if (!enable && HasCapture()) ReleaseMouse();
    m_pressed = m_pressed && enable;
    Refresh();
    return true;
}

template <class T>
void TBitmapControlBase<T>::SetValue(bool checked) {
    if (!kToggle || m_checked == checked) return;
    m_checked = checked;
    Refresh();
}

template <class T>
bool TBitmapControlBase<T>::isMouseInside() const {
    // Followed from the pointer's events: asking the X server on every paint costs a round trip.
    return m_hover;
}

template <class T>
wxPoint TBitmapControlBase<T>::scalePoint(const wxPoint& p) const {
    return useDevicePixels ? p : wxPoint(wxutil::scaleByDPI(p.x), wxutil::scaleByDPI(p.y));
}

// Returns either the argument itself or the cached copy, so the reference lives no longer than the
// bitmap passed in or its cache entry. An entry whose width is not the wanted one is scaled afresh
// from the bitmap.
template <class T>
const wxBitmap& TBitmapControlBase<T>::scaleBitmap(const wxBitmap& bitmap) {
    if (useDevicePixels || !bitmap.IsOk()) return bitmap;
    const int w = wxutil::scaleByDPI(bitmap.GetWidth()), h = wxutil::scaleByDPI(bitmap.GetHeight());
    if (w == bitmap.GetWidth() && h == bitmap.GetHeight()) return bitmap;
    SScaled& entry = m_scaledBitmaps[bitmap.GetRefData()];
    if (!entry.scaled || entry.scaled->GetWidth() != w) {
        entry.source = bitmap;
        entry.scaled = std::make_unique<wxBitmap>(bitmap.ConvertToImage().Rescale(w, h, wxIMAGE_QUALITY_HIGH));
    }
    return *entry.scaled;
}

// Adds up text, offsets and icon for one state, then takes the larger of that and the pictures.
// The result is kept in the state's own record, if it has one, where (0, 0) means not measured
// yet.
template <class T>
wxSize TBitmapControlBase<T>::measureState(int index, int extraWidth, int extraHeight) {
    m_stateManager->getState(0, false);
    vesk::P<CBitmapControlState> stored = m_stateManager->getState(index, false);
    if (stored && stored->getCachedSize() != wxSize(0, 0)) return stored->getCachedSize();
    vesk::P<CBitmapControlState> state = m_stateManager->getEffectiveState(index);
    if (!state) return wxSize(0, 0);
    const wxString text = state->getText().empty() ? wxControl::GetLabel() : state->getText();
    // Negative text offsets are unset, except beside an icon where they pull the text towards it.
    wxPoint offsets(0, 0);
    if (!text.empty()) offsets = scalePoint(state->getTextMarginBefore(!textBesideIcon)) +
                                 scalePoint(state->getTextMarginAfter(!textBesideIcon));
    wxSize icon(0, 0);
    if (wxBitmap* i = state->getIcon(); i && i->IsOk()) {
        icon = scaleBitmap(*i).GetSize();
        const wxPoint at = scalePoint(state->getIconOffset(true));
        const int alignment = state->getIconAlignment();
        // An icon that is not centred also claims its offset, and with textBesideIcon its whole
        // extent joins the text's offsets: a 16 pixel icon at offset 4 adds 20 to the text's
        // width.
        if (!(alignment & wxALIGN_CENTER_HORIZONTAL)) {
            icon.x += at.x;
            if (textBesideIcon) offsets.x += icon.x;
        }
        if (!(alignment & wxALIGN_CENTER_VERTICAL)) {
            icon.y += at.y;
            if (textBesideIcon) offsets.y += icon.y;
        }
    }
    wxSize size(0, 0);
    if (!text.empty()) {
        wxString shown = wxStripMenuCodes(text, wxStrip_Mnemonics);
        shown.Replace("*", "");
        wxClientDC dc(this);
        dc.SetFont(state->getFont().IsOk() ? state->getFont() : GetFont());
        const wxSize extent = dc.GetMultiLineTextExtent(shown);
        // Three character widths of padding stand in when offsets and extraWidth give nothing:
        // text 50 wide with characters of 7 becomes 71, while offsets of 12 make it 62.
        const int horizontal = offsets.x + extraWidth;
        size.x = extent.x + (horizontal > 0 ? horizontal : 3 * dc.GetCharWidth());
        // A tenth of the text's height plus 8.8 pixels is added, rounded down: 20 pixels of text
        // give (220 + 88) / 10 = 30.
        size.y = (extent.y * 11 + 88) / 10 + offsets.y;
    }
    wxSize bitmap(0, 0);
    if (wxBitmap* b = state->getBitmap(); b && b->IsOk()) bitmap = scaleBitmap(*b).GetSize();
    // A toggle keeps its label's width; a push button grows to its pictures.
    if (!kToggle) size.x = std::max({size.x, bitmap.x, icon.x});
    size.y = std::max({size.y, bitmap.y, icon.y, extraHeight});
    if (stored) stored->setCachedSize(size.x, size.y);
    return size;
}

template <class T>
wxSize TBitmapControlBase<T>::DoGetBestSize() const {
    if (m_bestSize != wxSize(0, 0)) return m_bestSize;
    auto* self = const_cast<TBitmapControlBase*>(this);
    wxSize best(0, 0);
    const int count = self->getStateCount();
    // The largest width and height over the states win, so the button keeps its size while it is
    // hovered or pressed.
    for (int i = 0; i < count; ++i) best.IncTo(self->measureState(i, 0, 0));
    if (!(GetWindowStyle() & wxBU_EXACTFIT)) best.IncTo(wxButton::GetDefaultSize());
    const wxSize minimum = GetMinSize(), maximum = GetMaxSize();
    best.IncTo(minimum);
    // An unset maximum is -1, which these tests pass over. Applied last, a maximum wins over the
    // minimum and the default button size.
    if (maximum.x > 0) best.x = std::min(best.x, maximum.x);
    if (maximum.y > 0) best.y = std::min(best.y, maximum.y);
    m_bestSize = best;
    return best;
}

namespace {

// Offsets count inwards from the edge the alignment names, left and top when no bit is set, and
// are ignored on a centred axis. GetRight() is the last pixel inside, hence the + 1: in an area
// 100 wide from 0, a 16 wide icon aligned right at offset 4 starts at 99 + 1 - 4 - 16 = 80.
wxRect alignIn(const wxRect& area, const wxSize& size, int alignment, const wxPoint& offset) {
    wxPoint at(area.x + offset.x, area.y + offset.y);
    if (alignment & wxALIGN_RIGHT)
        at.x = area.GetRight() + 1 - offset.x - size.x;
    else if (alignment & wxALIGN_CENTER_HORIZONTAL)
        at.x = area.x + (area.width - size.x) / 2;
    if (alignment & wxALIGN_BOTTOM)
        at.y = area.GetBottom() + 1 - offset.y - size.y;
    else if (alignment & wxALIGN_CENTER_VERTICAL)
        at.y = area.y + (area.height - size.y) / 2;
    return wxRect(at, size);
}

}  // namespace

template <class T>
void TBitmapControlBase<T>::drawState(wxDC& dc, const wxSize& size) {
    m_stateManager->getState(0, false);
    const int index = getCurrentState();
    // A state equal to the count has no entry either.
    if (m_stateManager->storedCount() <= index) throw vesk::CError(vesk::String("No state data available"));
    vesk::P<CBitmapControlState> state = m_stateManager->getEffectiveState(index);
    if (!state) throw vesk::CError(vesk::String("No state data available"));
    if (requireBitmap && !(state->getBitmap() && state->getBitmap()->IsOk()))
        throw vesk::CError(vesk::String("No state bitmap available"));

    const wxString tip = state->getToolTip();
    // The tooltip follows the state shown and is replaced only when the text differs, as this runs
    // on each repaint. The flag keeps another state's text from being stored into state 0.
    if ((GetToolTip() ? GetToolTip()->GetTip() : wxString()) != tip) {
        m_toolTipSync = false;
        wxControl::DoSetToolTipText(tip);
        m_toolTipSync = true;
    }

    const wxRect all(wxPoint(0, 0), size);
    const wxColour c1 = state->getBackgroundColour().IsOk() ? state->getBackgroundColour()
                                                             : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const wxColour c2 = state->getBackgroundColour2();
    const int mode = state->getBackgroundMode();
    // Modes 1 to 4 index the table, so mode 3 runs from c1 to c2 towards the right; mode 5 spreads
    // from the centre. Any other mode, or a missing second colour, gives a flat fill of c1.
    if (mode >= 1 && mode <= 4 && c2.IsOk()) {
        static const wxDirection towards[] = {wxUP, wxDOWN, wxRIGHT, wxLEFT};
        dc.GradientFillLinear(all, c1, c2, towards[mode - 1]);
    } else if (mode == 5 && c2.IsOk()) {
        dc.GradientFillConcentric(all, c1, c2);
    } else {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(c1));
        dc.DrawRectangle(all);
    }

    if (wxBitmap* bitmap = state->getBitmap(); bitmap && bitmap->IsOk()) {
        const wxPoint lt = scalePoint(state->getBitmapMarginsLeftTop());
        const wxPoint rb = scalePoint(state->getBitmapMarginsRightBottom());
        const wxBitmap& face = scaleBitmap(*bitmap);
        if (const wxBitmap* sliced = nineSliced(face, size, lt, rb)) {
            dc.DrawBitmap(*sliced, 0, 0, true);
        } else {
            graphics::CImagePainterDC painter(&dc, 0);
            painter.paint(graphics::CRectD(0, 0, size.x, size.y), face,
                          graphics::CScaleMargins::fromInts(lt.x, lt.y, rb.x, rb.y), 1.0);
        }
    }

    const wxRect textArea = labelAreaOf(*state, size);
    wxRect badgeArea = all;
    if (wxBitmap* icon = state->getIcon(); icon && icon->IsOk()) {
        const wxBitmap& shownIcon = scaleBitmap(*icon);
        const wxRect iconRect = alignIn(all, shownIcon.GetSize(), state->getIconAlignment(),
                                        scalePoint(state->getIconOffset(true)));
        dc.DrawBitmap(shownIcon, iconRect.GetTopLeft(), true);
        badgeArea = iconRect;
    }

    wxString label = state->getText().empty() ? wxControl::GetLabel() : state->getText();
    label.Replace("&", "");
    const wxFont font = state->getFont().IsOk() ? state->getFont() : GetFont();
    wxColour colour = state->getTextColour();
    // UseForegroundColour() is true only when a colour was set on the control, so a theme's
    // default text colour is passed over for black.
    if (!colour.IsOk()) colour = UseForegroundColour() ? GetForegroundColour() : *wxBLACK;
    if (!label.empty()) drawLabel(dc, label, textArea, font, colour, state->getIconAlignment());

    if (m_badgeCount > 0) {
        if (wxBitmap* badge = state->getBadge(); badge && badge->IsOk()) {
            const wxFont badgeFont = state->getBadgeFont().IsOk() ? state->getBadgeFont() : GetFont();
            const wxString number = wxString::Format("%d", m_badgeCount);
            dc.SetFont(badgeFont);
            const wxSize extent = dc.GetTextExtent(number);
            // The badge is a square with 4 pixels to spare around the longer side of the number:
            // 14 by 13 pixels of text give 18, and the number starts 2 pixels in from the left and
            // top.
            const int side = std::max(extent.x, extent.y) + 4;
            SScaled& entry = m_scaledBitmaps[badge->GetRefData()];
            if (!entry.scaled || entry.scaled->GetWidth() != side) {
                entry.source = *badge;
                entry.scaled = std::make_unique<wxBitmap>(
                    badge->ConvertToImage().Rescale(side, side, wxIMAGE_QUALITY_HIGH));
            }
            wxPoint at = state->getBadgePosition(badgeArea, side, side);
            // Past the control's edge nothing is drawn: a badge reaching out is moved in to show whole.
            at.x = std::clamp(at.x, 0, std::max(0, size.x - side));
            // On a control 30 high a badge of side 18 stops at y = 12. The inner max keeps the
            // upper limit from going below 0 when the badge is bigger than the control, as
            // std::clamp needs its limits in order.
            at.y = std::clamp(at.y, 0, std::max(0, size.y - side));
            dc.DrawBitmap(*entry.scaled, at, true);
            const wxColour badgeColour = state->getBadgeTextColour().IsOk() ? state->getBadgeTextColour() : colour;
            dc.SetTextForeground(badgeColour);
            dc.DrawText(number, at.x + (side - extent.x) / 2, at.y + (side - extent.y) / 2);
        }
    }
}

template <class T>
wxRect TBitmapControlBase<T>::labelAreaOf(const CBitmapControlState& state, const wxSize& size) {
    const wxRect all(wxPoint(0, 0), size);
    wxRect textArea = all;
    const wxPoint before = scalePoint(state.getTextMarginBefore(!textBesideIcon));
    const wxPoint after = scalePoint(state.getTextMarginAfter(!textBesideIcon));
    textArea.x += before.x;
    textArea.y += before.y;
    textArea.width -= before.x + after.x;
    textArea.height -= before.y + after.y;
    if (wxBitmap* icon = state.getIcon(); icon && icon->IsOk() && textBesideIcon) {
        const wxBitmap& shownIcon = scaleBitmap(*icon);
        const int alignment = state.getIconAlignment();
        const wxPoint offset = scalePoint(state.getIconOffset(true));
        // The icon's extent plus its offset is cut from the edge it sits on. In a control 100
        // wide, a left icon of 16 at offset 4 leaves the text 80 pixels from x = 20; a right one
        // leaves 80 from x = 0. Both axes are cut, so without wxALIGN_CENTER_VERTICAL or
        // wxALIGN_BOTTOM the text also moves down below the icon.
        const int w = shownIcon.GetWidth() + offset.x, h = shownIcon.GetHeight() + offset.y;
        if (alignment & wxALIGN_RIGHT)
            textArea.width -= w;
        else if (!(alignment & wxALIGN_CENTER_HORIZONTAL))
            textArea.x += w, textArea.width -= w;
        if (alignment & wxALIGN_BOTTOM)
            textArea.height -= h;
        else if (!(alignment & wxALIGN_CENTER_VERTICAL))
            textArea.y += h, textArea.height -= h;
    }
    textArea.width = std::max(0, textArea.width);
    textArea.height = std::max(0, textArea.height);
    return textArea;
}

template <class T>
wxRect TBitmapControlBase<T>::getIconArea() {
    m_stateManager->getState(0, false);
    vesk::P<CBitmapControlState> state = m_stateManager->getEffectiveState(getCurrentState());
    wxBitmap* icon = state ? state->getIcon() : nullptr;
    if (!icon || !icon->IsOk()) return wxRect();
    // These are the arguments drawState() uses for the icon, so the two must change together for
    // the reported area to match the painted one.
    return alignIn(wxRect(GetClientSize()), scaleBitmap(*icon).GetSize(), state->getIconAlignment(),
                   scalePoint(state->getIconOffset(true)));
}

template <class T>
wxRect TBitmapControlBase<T>::getLabelArea() {
    m_stateManager->getState(0, false);
    vesk::P<CBitmapControlState> state = m_stateManager->getEffectiveState(getCurrentState());
    return state ? labelAreaOf(*state, GetClientSize()) : wxRect(GetClientSize());
}

template <class T>
const wxBitmap* TBitmapControlBase<T>::nineSliced(const wxBitmap& face, const wxSize& size, const wxPoint& lt,
                                                  const wxPoint& rb) {
    // Only the common case, a face no bigger than the control with margins inside it; the painter does
    // the rest. Rescaling the slices on every paint was most of a button's drawing time.
    const int fw = face.GetWidth(), fh = face.GetHeight();
    if (size.x < fw || size.y < fh || lt.x < 0 || lt.y < 0 || rb.x < 0 || rb.y < 0 || lt.x + rb.x >= fw ||
        lt.y + rb.y >= fh || (lt == wxPoint() && rb == wxPoint()))
        return nullptr;
    // One picture is kept per face, and a new size or new margins replace it. The pointer returned
    // stays good until then, as std::map does not move its elements.
    SSliced& entry = m_sliced[face.GetRefData()];
    if (entry.painted.IsOk() && entry.size == size && entry.lt == lt && entry.rb == rb) return &entry.painted;
    wxImage source = face.ConvertToImage();
    if (!source.HasAlpha()) source.InitAlpha();
    wxImage out(size.x, size.y);
    out.InitAlpha();
    std::fill(out.GetAlpha(), out.GetAlpha() + size.x * size.y, 0);
    // Cut lines in the face and in the result. A face 20 wide with margins of 6 on a control 50
    // wide gives sx 0, 6, 14, 20 and dx 0, 6, 44, 50: the corners keep their size while the middle
    // 8 pixels stretch to 38.
    const int sx[] = {0, lt.x, fw - rb.x, fw}, dx[] = {0, lt.x, size.x - rb.x, size.x};
    const int sy[] = {0, lt.y, fh - rb.y, fh}, dy[] = {0, lt.y, size.y - rb.y, size.y};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const wxRect from(sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]);
            const wxSize to(dx[col + 1] - dx[col], dy[row + 1] - dy[row]);
            if (from.width <= 0 || from.height <= 0 || to.x <= 0 || to.y <= 0) continue;
            wxImage piece = source.GetSubImage(from);
            if (piece.GetSize() != to) piece.Rescale(to.x, to.y, wxIMAGE_QUALITY_NORMAL);
            // Copy, not blend: the slices fill an empty image.
            for (int y = 0; y < to.y; ++y)
                for (int x = 0; x < to.x; ++x) {
                    const int px = dx[col] + x, py = dy[row] + y;
                    out.SetRGB(px, py, piece.GetRed(x, y), piece.GetGreen(x, y), piece.GetBlue(x, y));
                    out.SetAlpha(px, py, piece.HasAlpha() ? piece.GetAlpha(x, y) : 255);
                }
        }
    entry.source = face;
    entry.size = size;
    entry.lt = lt;
    entry.rb = rb;
    entry.painted = wxBitmap(out);
    return &entry.painted;
}

template <class T>
void TBitmapControlBase<T>::drawLabel(wxDC& dc, const wxString& label, const wxRect& area, const wxFont& font,
                                      const wxColour& colour, int alignment) {
    dc.SetFont(font);
    dc.SetTextForeground(colour);
    const bool starred = label.Find('*') != wxNOT_FOUND;
    const wxFont bold = starred ? font.Bold() : font;
    // Most labels fit on one line: measuring once spares the word-by-word wrap.
    const bool fits = label.Find('\n') == wxNOT_FOUND && dc.GetTextExtent(label).x <= area.width;
    const wxString wrapped = fits ? label : vesk::getGlobal<wxutil::CDCHelper>()->wrapText(label, area.width, font);
    // The '\0' turns off wxSplit's escape character, so a backslash in a label stays as it is.
    const wxArrayString lines = fits ? wxArrayString(1, &label) : wxSplit(wrapped, '\n', '\0');
    const int lineHeight = dc.GetCharHeight();
    // The block of lines is centred: two lines of 16 in an area 40 high start 4 below its top.
    // With more lines than room, y starts above the area and the text sticks out at both ends.
    int y = (area.height - int(lines.size()) * lineHeight) / 2 + area.y;
    for (const wxString& line : lines) {
        // Runs between two asterisks are bold; an unpaired asterisk is dropped.
        std::vector<std::pair<wxString, bool>> runs{{wxString(), false}};
        // Pairs are counted per line. "a*b*c*d" has 3 asterisks, so the first two switch bold on
        // and off and the third is skipped, giving "a", bold "b" and "cd".
        const int stars = line.Freq('*');
        int seen = 0;
        for (wxUniChar c : line) {
            if (c == '*') {
                ++seen;
                if (seen > stars - stars % 2) continue;
                runs.emplace_back(wxString(), seen % 2 == 1);
                continue;
            }
            runs.back().first += c;
        }
        // Centring needs the whole line's width before its first run is drawn, so the runs are
        // measured in a pass of their own, each in the font it is drawn with.
        std::vector<int> widths;
        int width = 0;
        for (const auto& [text, isBold] : runs) {
            if (starred) dc.SetFont(isBold ? bold : font);
            widths.push_back(text.empty() ? 0 : dc.GetTextExtent(text).x);
            width += widths.back();
        }
        int x = area.x;
        // The alignment is the icon's, passed in by drawState(): its horizontal centre bit centres
        // the text too, and anything else starts it at the left of the area.
        if (alignment & wxALIGN_CENTER_HORIZONTAL) x = area.x + (area.width - width) / 2;
        for (size_t r = 0; r < runs.size(); ++r) {
            if (runs[r].first.empty()) continue;
            if (starred) dc.SetFont(runs[r].second ? bold : font);
            dc.DrawText(runs[r].first, x, y);
            x += widths[r];
        }
        y += lineHeight;
    }
    dc.SetFont(font);
}

// The fallback look reads the window's own colours, font and label and none of the state records,
// so a lacking state cannot stop it. Its fill covers whatever drawState() had painted before it
// failed.
template <class T>
void TBitmapControlBase<T>::drawPlain(wxDC& dc, const wxSize& size) {
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GetBackgroundColour().IsOk() ? GetBackgroundColour()
                                                     : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.DrawRectangle(wxRect(size));
    dc.SetFont(GetFont());
    dc.SetTextForeground(IsEnabled() ? GetForegroundColour() : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    dc.DrawLabel(GetLabel(), wxRect(size), wxALIGN_CENTER);
}

template <class T>
void TBitmapControlBase<T>::onPaint(wxPaintEvent&) {
    wxPaintDC window(this);
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0) return;
    // The buffer grows in either direction and never shrinks: 300 by 200 meeting a window of 400
    // by 100 becomes 400 by 200. As it may be larger than the window, only the client size is
    // drawn and copied.
    if (size.x > m_bufferSize.x || size.y > m_bufferSize.y) {
        m_bufferSize.IncTo(size);
        m_buffer = std::make_unique<wxBitmap>(m_bufferSize.x, m_bufferSize.y);
    }
    wxMemoryDC dc(*m_buffer);
    // Once set, m_drawFailed skips drawState() on later paints until changed() clears it.
    if (!m_drawFailed) {
        try {
            drawState(dc, size);
        } catch (const std::exception& e) {
            m_drawFailed = true;
            // Once per control: a skin lacking a state would otherwise log on every repaint.
            if (!m_failureLogged)
                vesk::getGlobal<vesk::ILogManager>()->error(
                    "skin", vesk::String::fromStdString(std::string("drawing ") +
                                                        wxString(GetClassInfo()->GetClassName()).utf8_string() + " \"" +
                                                        GetName().utf8_string() + "\" failed: " + e.what()));
            m_failureLogged = true;
        }
    }
    if (m_drawFailed) drawPlain(dc, size);
    window.Blit(0, 0, size.x, size.y, &dc, 0, 0);
}

template <class T>
void TBitmapControlBase<T>::onMouse(wxMouseEvent& event) {
    const wxEventType type = event.GetEventType();
    const bool inside = wxRect(GetClientSize()).Contains(event.GetPosition());
    if (type == wxEVT_ENTER_WINDOW || type == wxEVT_MOTION)
        m_hover = inside;
    else if (type == wxEVT_LEAVE_WINDOW)
        m_hover = false;
    if ((type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK) && IsEnabled()) {
        // The capture brings the release here even when it happens outside the window. It is taken
        // once, since wxWidgets stacks captures and each needs its own release.
        if (!HasCapture()) CaptureMouse();
        m_pressed = true;
        m_hover = inside;
        SetFocus();
    } else if (type == wxEVT_LEFT_UP) {
        // The decision is taken before m_pressed is cleared. activate() comes last, with the mouse
        // released, because the program's handler may open a dialog that needs the mouse itself.
        const bool fire = m_pressed && inside && IsEnabled();
        m_pressed = false;
        if (HasCapture()) ReleaseMouse();
        Refresh();
        if (fire) activate();
        return;
    } else if (type == wxEVT_MOTION && HasCapture()) {
        // While captured, the pressed look follows the pointer: dragging off lifts the button and
        // coming back presses it again, with a repaint only on crossing the edge.
        if (m_pressed == inside) {
            event.Skip();
            return;
        }
        m_pressed = inside;
    } else if (type == wxEVT_MOTION) {
        event.Skip();
        return;
    }
    Refresh();
    event.Skip();
}

template <class T>
void TBitmapControlBase<T>::onKey(wxKeyEvent& event) {
    switch (event.GetKeyCode()) {
        case WXK_SPACE:
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            // These keys are consumed even when the control is disabled; without Skip() they go no
            // further.
            if (IsEnabled()) activate();
            return;
        default:
            event.Skip();
    }
}

template <class T>
void TBitmapControlBase<T>::activate() {
    if constexpr (kToggle) {
        // The value flips before the event goes out, so a handler that calls GetValue() sees the
        // same new value as the event carries.
        m_checked = !m_checked;
        wxCommandEvent event(wxEVT_TOGGLEBUTTON, GetId());
        event.SetEventObject(this);
        event.SetInt(m_checked ? 1 : 0);
        Refresh();
        ProcessWindowEvent(event);
    } else {
        wxCommandEvent event(wxEVT_BUTTON, GetId());
        event.SetEventObject(this);
        ProcessWindowEvent(event);
    }
}

// The member templates are defined in this source file and the header declares these two instances
// extern, so these lines supply their code to the rest of the program. They have to follow the
// definitions, and another T would need its own line.
template class TBitmapControlBase<wxButton>;
template class TBitmapControlBase<wxToggleButton>;

// Holding the capture counts as hovering, so that argument stays true while a held button's
// pointer is dragged off it.
int CBitmapButton::getCurrentState() {
    return bitmapButtonState(isPressed(), IsEnabled(), HasCapture() || isMouseInside(), FindFocus() == this);
}

int CBitmapToggleButton::getCurrentState() {
    return bitmapToggleButtonState(GetValue(), isPressed(), IsEnabled(), HasCapture() || isMouseInside(),
                                   FindFocus() == this);
}

}  // namespace common::components::wx
