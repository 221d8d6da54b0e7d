// The looks of the program-drawn buttons, one per visual state: a state sets what differs from its
// parent state and takes everything else from the parent chain.
#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/gdicmn.h>

#include <vector>

#include "vesk/Object.h"

namespace common::components::wx {

// The look of one visual state. Copying is deleted because two copies that own the same bitmap
// would both delete it; clone() gives a copy that borrows instead.
class CBitmapControlState : public vesk::CObject {
public:
    CBitmapControlState();
    ~CBitmapControlState() override;
    CBitmapControlState(const CBitmapControlState&) = delete;
    CBitmapControlState& operator=(const CBitmapControlState&) = delete;

    // Owns none of the source's bitmaps; the measured size starts unmeasured.
    static vesk::P<CBitmapControlState> clone(const CBitmapControlState& source);
    // Every member back to its default, the bitmap margins excepted.
    void reset();
    // A null fallback yields a plain clone. The result borrows bitmaps from both states, so it
    // must not be used once an owning state has deleted or replaced them.
    virtual vesk::P<CBitmapControlState> mergeWith(const CBitmapControlState* fallback, bool onlyWithContent) const;

    // The pointer is lent: the caller must not delete it, nor keep it past the next setBitmap or
    // reset when the state owns the bitmap.
    wxBitmap* getBitmap() const { return m_bitmap; }
    wxPoint getBitmapMarginsLeftTop() const { return m_marginsLeftTop; }
    wxPoint getBitmapMarginsRightBottom() const { return m_marginsRightBottom; }
    wxString getText() const { return m_text; }
    wxFont getFont() const { return m_font; }
    wxColour getTextColour() const { return m_textColour; }
    wxString getToolTip() const { return m_toolTip; }
    wxBitmap* getIcon() const { return m_icon; }
    int getIconAlignment() const { return m_iconAlignment; }
    wxSize getCachedSize() const { return m_cachedSize; }
    wxColour getBackgroundColour() const { return m_backgroundColour; }
    wxColour getBackgroundColour2() const { return m_backgroundColour2; }
    int getBackgroundMode() const { return m_backgroundMode; }
    wxBitmap* getBadge() const { return m_badge; }
    wxColour getBadgeTextColour() const { return m_badgeTextColour; }
    wxFont getBadgeFont() const { return m_badgeFont; }
    // With true, an unset coordinate of -1 comes out as 0 and can be added in a layout; with false
    // the unset mark stays visible.
    wxPoint getTextMarginBefore(bool clampNegative) const { return clamp(m_textMarginBefore, clampNegative); }
    wxPoint getTextMarginAfter(bool clampNegative) const { return clamp(m_textMarginAfter, clampNegative); }
    wxPoint getIconOffset(bool clampNegative) const { return clamp(m_iconOffset, clampNegative); }
    // The result is in the coordinate system of area, not relative to its corner.
    wxPoint getBadgePosition(const wxRect& area, int badgeWidth, int badgeHeight) const;

    void setText(const wxString& text) { m_text = text; }
    void setFont(const wxFont& font) { m_font = font; }
    void setTextColour(const wxColour& colour) { m_textColour = colour; }
    void setToolTip(const wxString& text) { m_toolTip = text; }
    void setBackgroundColour(const wxColour& colour) { m_backgroundColour = colour; }
    void setBackgroundColour2(const wxColour& colour) { m_backgroundColour2 = colour; }
    void setBackgroundMode(int mode) { m_backgroundMode = mode; }
    void setCachedSize(int width, int height) { m_cachedSize = wxSize(width, height); }
    void setIconOffset(const wxPoint& offset) { m_iconOffset = offset; }
    // Bits outside 0xF00 are dropped. A result of 0 counts as unset, so a merge may replace it.
    void setIconAlignment(int flags) { m_iconAlignment = flags & 0xF00; }
    void setTextMargins(const wxPoint& before, const wxPoint& after) {
        m_textMarginBefore = before;
        m_textMarginAfter = after;
    }
    // A bitmap owned until now is deleted at once when another replaces it. The margins are stored
    // even with a null bitmap.
    void setBitmap(wxBitmap* bitmap, bool takeOwnership, const wxPoint& marginsLeftTop,
                   const wxPoint& marginsRightBottom);
    // The alignment is kept only along with an icon; null resets it to 0.
    void setIcon(wxBitmap* icon, bool takeOwnership, int alignment);
    // An owned badge is deleted when replaced and with the state.
    void setBadge(wxBitmap* badge, bool takeOwnership, const wxColour& textColour, const wxFont& font,
                  const wxPoint& offset, int alignment);

private:
    static wxPoint clamp(const wxPoint& p, bool clampNegative) {
        return clampNegative ? wxPoint(p.x < 0 ? 0 : p.x, p.y < 0 ? 0 : p.y) : p;
    }

    wxBitmap* m_bitmap = nullptr;
    bool m_ownsBitmap = false;
    wxPoint m_marginsLeftTop{0, 0};
    wxPoint m_marginsRightBottom{0, 0};
    wxString m_text;
    wxFont m_font;
    wxColour m_textColour;
    // A negative coordinate is unset, while 0 is a real margin that no parent state overrides.
    wxPoint m_textMarginBefore{-1, -1};
    wxPoint m_textMarginAfter{-1, -1};
    wxString m_toolTip;
    wxBitmap* m_icon = nullptr;
    bool m_ownsIcon = false;
    wxPoint m_iconOffset{-1, -1};
    int m_iconAlignment = 0;
    // (0, 0) means the size has to be measured again; invalidateState puts it back to that.
    wxSize m_cachedSize{0, 0};
    wxColour m_backgroundColour;
    wxColour m_backgroundColour2;
    // Below 0, neither background colour counts as chosen and a merge may replace all three
    // values.
    int m_backgroundMode = -1;
    wxBitmap* m_badge = nullptr;
    bool m_ownsBadge = false;
    wxPoint m_badgeOffset{0, 0};
    // This is wxALIGN_RIGHT and wxALIGN_BOTTOM together, so by default the badge sits in the lower
    // right corner.
    int m_badgeAlignment = 0x600;
    wxColour m_badgeTextColour;
    wxFont m_badgeFont;
};

// What the manager has to know about a control: how many states it has and how they derive from
// one another.
class IBitmapControlBase {
public:
    virtual ~IBitmapControlBase() = default;
    // The manager keeps the first answer, so the count must not change afterwards.
    virtual int getStateCount() = 0;
    virtual int getCurrentState() = 0;
    // -1 for a root state.
    virtual int getParentState(int state) = 0;
    // Invalidating a base state also reaches the states that name it as their parent.
    virtual bool isBaseState(int state) = 0;
};

// Keeps the states of one control by number and merges them on demand; merged results are not
// stored.
class CBitmapControlStateManager : public vesk::CObject {
public:
    // The owner is not owned and must outlive the manager's use of it. With a null owner the state
    // count is 0.
    explicit CBitmapControlStateManager(IBitmapControlBase* owner);
    ~CBitmapControlStateManager() override;

    // Null at or past the owner's state count.
    vesk::P<CBitmapControlState> getState(int index, bool create);
    // The state merged with its parent chain.
    vesk::P<CBitmapControlState> getEffectiveState(int index);
    void invalidateState(int index);
    virtual vesk::P<CBitmapControlState> createState();
    int storedCount() const { return int(m_states.size()); }

private:
    // Indexed by state number; null where nothing has been set.
    std::vector<vesk::P<CBitmapControlState>> m_states;
    // -1 until the owner has been asked.
    int m_stateCount = -1;
    IBitmapControlBase* m_owner;
};

// The state of a push button: pressed 3, disabled 4, hover 1, focus 2, else 0.
int bitmapButtonState(bool pressed, bool enabled, bool hover, bool focus);
// The same for a toggle button, the checked ones 5 to 9.
int bitmapToggleButtonState(bool checked, bool pressed, bool enabled, bool hover, bool focus);
int bitmapToggleButtonParent(int state);

}  // namespace common::components::wx
