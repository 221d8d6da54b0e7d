/*
 * Holds the bitmaps, texts, colours and margins a bitmap-drawn control uses in each visual state,
 * and works out the complete look of one state. The manager keeps one slot per state;
 * getEffectiveState starts from the slot's own state and merges its ancestors in with mergeWith,
 * nearest first, so a value set closer to the state wins. Cloned and merged states only borrow
 * their bitmaps, so the states that own them must outlive the result. The free functions at the
 * end turn button flags into state numbers and toggle states into their parents.
 */
#include "common/components/wx/BitmapControlState.h"

#include <wx/settings.h>

namespace common::components::wx {

// reset() finds the ownership flags already false through their in-class initialisers, so it
// deletes nothing here.
CBitmapControlState::CBitmapControlState() { reset(); }

CBitmapControlState::~CBitmapControlState() {
    if (m_ownsBitmap) delete m_bitmap;
    if (m_ownsIcon) delete m_icon;
    if (m_ownsBadge) delete m_badge;
}

void CBitmapControlState::reset() {
    // The deletes come first, while the flags still tell which pointers belong to this state;
    // borrowed bitmaps are merely dropped.
    if (m_ownsBitmap) delete m_bitmap;
    if (m_ownsIcon) delete m_icon;
    if (m_ownsBadge) delete m_badge;
    m_bitmap = nullptr;
    m_ownsBitmap = false;
    m_text.clear();
    m_font = wxNullFont;
    m_textColour = wxNullColour;
    m_textMarginBefore = m_textMarginAfter = wxPoint(-1, -1);
    m_toolTip.clear();
    m_icon = nullptr;
    m_ownsIcon = false;
    m_iconOffset = wxPoint(-1, -1);
    m_iconAlignment = 0;
    m_cachedSize = wxSize(0, 0);
    // This default is a valid colour, so it cannot mark the background as unset. The mode of -1
    // does that, and mergeWith tests the mode.
    m_backgroundColour = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    m_backgroundColour2 = wxNullColour;
    m_backgroundMode = -1;
    m_badge = nullptr;
    m_ownsBadge = false;
    m_badgeOffset = wxPoint(0, 0);
    m_badgeAlignment = 0x600;
    m_badgeTextColour = *wxWHITE;
    m_badgeFont = *wxNORMAL_FONT;
}

vesk::P<CBitmapControlState> CBitmapControlState::clone(const CBitmapControlState& s) {
    auto c = vesk::create<CBitmapControlState>();
    c->m_bitmap = s.m_bitmap;
    c->m_marginsLeftTop = s.m_marginsLeftTop;
    c->m_marginsRightBottom = s.m_marginsRightBottom;
    c->m_text = s.m_text;
    c->m_font = s.m_font;
    c->m_textColour = s.m_textColour;
    c->m_textMarginBefore = s.m_textMarginBefore;
    c->m_textMarginAfter = s.m_textMarginAfter;
    c->m_toolTip = s.m_toolTip;
    c->m_icon = s.m_icon;
    c->m_iconOffset = s.m_iconOffset;
    // Only the alignment bits from 0x100 to 0x800 are carried over.
    c->m_iconAlignment = s.m_iconAlignment & 0xF00;
    c->m_backgroundColour = s.m_backgroundColour;
    c->m_backgroundColour2 = s.m_backgroundColour2;
    c->m_backgroundMode = s.m_backgroundMode;
    c->m_badge = s.m_badge;
    c->m_badgeOffset = s.m_badgeOffset;
    c->m_badgeAlignment = s.m_badgeAlignment;
    c->m_badgeTextColour = s.m_badgeTextColour;
    c->m_badgeFont = s.m_badgeFont;
    return c;
}

// Offsets count inward from the edge the alignment names. With area (10, 20, 100, 30), a 16 by 16
// badge, offset (2, 3) and alignment 0x600, x is 100 - 2 - 16 = 82 and y is 30 - 3 - 16 = 11,
// giving (92, 31).
wxPoint CBitmapControlState::getBadgePosition(const wxRect& area, int badgeWidth, int badgeHeight) const {
    const int x = (m_badgeAlignment & wxALIGN_RIGHT) ? area.width - m_badgeOffset.x - badgeWidth : m_badgeOffset.x;
    const int y = (m_badgeAlignment & wxALIGN_BOTTOM) ? area.height - m_badgeOffset.y - badgeHeight : m_badgeOffset.y;
    return wxPoint(area.x + x, area.y + y);
}

void CBitmapControlState::setBitmap(wxBitmap* bitmap, bool takeOwnership, const wxPoint& lt, const wxPoint& rb) {
    // Setting the same pointer again must not delete it; only its ownership and the margins change
    // then.
    if (m_ownsBitmap && m_bitmap != bitmap) delete m_bitmap;
    m_bitmap = bitmap;
    m_ownsBitmap = bitmap && takeOwnership;
    m_marginsLeftTop = lt;
    m_marginsRightBottom = rb;
}

void CBitmapControlState::setIcon(wxBitmap* icon, bool takeOwnership, int alignment) {
    if (m_ownsIcon && m_icon != icon) delete m_icon;
    m_icon = icon;
    m_ownsIcon = icon && takeOwnership;
    // Without an icon the alignment goes back to 0, which mergeWith reads as unset.
    m_iconAlignment = icon ? alignment : 0;
}

void CBitmapControlState::setBadge(wxBitmap* badge, bool takeOwnership, const wxColour& textColour,
                                   const wxFont& font, const wxPoint& offset, int alignment) {
    if (m_ownsBadge && m_badge != badge) delete m_badge;
    m_badge = badge;
    m_ownsBadge = badge && takeOwnership;
    m_badgeTextColour = textColour;
    m_badgeFont = font;
    m_badgeOffset = offset;
    m_badgeAlignment = alignment;
}

// Works on a clone, so neither source changes. A field is filled only where the clone still
// carries its unset mark: a null pointer, empty text, an invalid font or colour, a negative
// coordinate, alignment 0 or a mode below 0. With onlyWithContent, font, text colour and margins
// are filled only if the result has text, and icon placement only if it has an icon.
vesk::P<CBitmapControlState> CBitmapControlState::mergeWith(const CBitmapControlState* f, bool onlyWithContent) const {
    vesk::P<CBitmapControlState> r = clone(*this);
    if (!f) return r;
    if (!r->m_bitmap) r->setBitmap(f->m_bitmap, false, f->m_marginsLeftTop, f->m_marginsRightBottom);
    if (r->m_text.empty()) r->m_text = f->m_text;
    if (!onlyWithContent || !r->m_text.empty()) {
        if (!r->m_font.IsOk()) r->m_font = f->m_font;
        if (!r->m_textColour.IsOk()) r->m_textColour = f->m_textColour;
        // Each coordinate falls back by itself: (-1, 4) merged with (3, 7) becomes (3, 4).
        for (auto [mine, theirs] : {std::pair{&r->m_textMarginBefore, &f->m_textMarginBefore},
                                    std::pair{&r->m_textMarginAfter, &f->m_textMarginAfter}}) {
            if (mine->x < 0) mine->x = theirs->x;
            if (mine->y < 0) mine->y = theirs->y;
        }
    }
    if (r->m_toolTip.empty()) r->m_toolTip = f->m_toolTip;
    if (!r->m_icon && f->m_icon) r->setIcon(f->m_icon, false, r->m_iconAlignment);
    if (!onlyWithContent || r->m_icon) {
        if (r->m_iconOffset.x < 0) r->m_iconOffset.x = f->m_iconOffset.x;
        if (r->m_iconOffset.y < 0) r->m_iconOffset.y = f->m_iconOffset.y;
        if (r->m_iconAlignment == 0) r->m_iconAlignment = f->m_iconAlignment & 0xF00;
    }
    // Both colours and the mode move as one set, so a background is never mixed from two states.
    if (r->m_backgroundMode < 0 && f->m_backgroundMode >= 0) {
        r->m_backgroundColour = f->m_backgroundColour;
        r->m_backgroundColour2 = f->m_backgroundColour2;
        r->m_backgroundMode = f->m_backgroundMode;
    }
    if (!r->m_badge && (!onlyWithContent || f->m_badge))
        r->setBadge(f->m_badge, false, f->m_badgeTextColour, f->m_badgeFont, f->m_badgeOffset, f->m_badgeAlignment);
    return r;
}

CBitmapControlStateManager::CBitmapControlStateManager(IBitmapControlBase* owner) : m_owner(owner) {
    m_states.reserve(10);
}

CBitmapControlStateManager::~CBitmapControlStateManager() = default;

vesk::P<CBitmapControlState> CBitmapControlStateManager::createState() { return vesk::create<CBitmapControlState>(); }

vesk::P<CBitmapControlState> CBitmapControlStateManager::getState(int index, bool create) {
    // The owner is asked once, at the first call, and the answer is kept. The slots are then made
    // as nulls and filled only on request.
    if (m_stateCount < 0) m_stateCount = m_owner ? m_owner->getStateCount() : 0;
    if (index < 0 || index >= m_stateCount) return {};
    if (int(m_states.size()) < m_stateCount) m_states.resize(m_stateCount);
    if (!m_states[index] && create) m_states[index] = createState();
    return m_states[index];
}

vesk::P<CBitmapControlState> CBitmapControlStateManager::getEffectiveState(int index) {
    if (index < 0 || index >= m_stateCount) return {};
    vesk::P<CBitmapControlState> state = getState(index, false);
    // A state nothing was set for is replaced by a default one, which is not stored in the slot.
    if (!state) state = createState();
    if (!m_owner) return state;
    // With the toggle button's parents, state 7 takes from 5 and then from 0, whose parent -1 ends
    // the loop; a parent chain must therefore end in a negative number. An empty slot on the way
    // changes no value. A stored state without a parent is returned itself, not as a copy.
    for (int p = m_owner->getParentState(index); p >= 0 && p < int(m_states.size()); p = m_owner->getParentState(p))
        state = state->mergeWith(m_states[p].get(), false);
    return state;
}

void CBitmapControlStateManager::invalidateState(int index) {
    if (index < 0 || index >= int(m_states.size())) return;
    // Direct children take values from a base state, so their measured sizes are dropped along
    // with its own.
    if (m_owner && m_owner->isBaseState(index)) {
        for (int i = 0; i < int(m_states.size()); ++i)
            if ((i == index || m_owner->getParentState(i) == index) && m_states[i]) m_states[i]->setCachedSize(0, 0);
    } else if (m_states[index]) {
        m_states[index]->setCachedSize(0, 0);
    }
}

int bitmapButtonState(bool pressed, bool enabled, bool hover, bool focus) {
    // The order of the tests is the precedence: a pressed button gives 3 even when it is also
    // hovered or disabled.
    if (pressed) return 3;
    if (!enabled) return 4;
    if (hover) return 1;
    if (focus) return 2;
    return 0;
}

int bitmapToggleButtonState(bool checked, bool pressed, bool enabled, bool hover, bool focus) {
    // Checked and hovered gives 1 + 5 = 6.
    return bitmapButtonState(pressed, enabled, hover, focus) + (checked ? 5 : 0);
}

int bitmapToggleButtonParent(int state) {
    // The checked variants 6 to 8 derive from the checked state 5, but checked and disabled (9)
    // derives from the unchecked disabled state 4. States 1 to 5 derive from 0, and numbers
    // outside 0 to 9 have no parent.
    switch (state) {
        case 0: return -1;
        case 6: case 7: case 8: return 5;
        case 9: return 4;
        default: return state > 0 && state < 10 ? 0 : -1;
    }
}

}  // namespace common::components::wx
