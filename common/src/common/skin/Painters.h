// The skin's drawing of each control kind as plain functions of (DC, state, size), and the painters
// that read a window's state and call them. Windows wx paints itself are drawn through them; native
// GTK widgets take the same look from the skin's style sheet.
#pragma once

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/window.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "common/skin/SkinnedPainterBase.h"
#include "graphics/Geometry.h"

namespace common::skin {

// A skin image with the margins it is nine-sliced by.
struct SkinBitmap {
    wxBitmap bitmap;
    graphics::CScaleMargins margins;
    bool ok() const { return bitmap.IsOk(); }
};
SkinBitmap loadSkinBitmap(vesk::gui::IBaseSkinProvider& provider, int imageId);
void drawNineSlice(wxDC& dc, const SkinBitmap& image, const wxRect& rect);
// Turned clockwise by quarter turns; the skin's arrow glyphs point up.
wxBitmap rotateQuarterTurns(const wxBitmap& bitmap, int quarterTurns);
// wx can only draw an image's alpha onto a DC through a bitmap that keeps it.
void drawWithAlpha(wxDC& dc, const wxBitmap& bitmap, int x, int y);

// ---- buttons and choices

struct ButtonLook {
    SkinBitmap normal, hover, pressed, disabled;
    wxColour text, disabledText, shadow;
    bool drawShadow = false;
    bool alwaysEllipsize = false;
    int padLeft = 4, padRight = 4, padTop = 2, padBottom = 2;
};
ButtonLook makeButtonLook(vesk::gui::IBaseSkinProvider& provider, bool drawShadow, int text, int disabledText,
                          int shadow, int normal, int hover, int pressed, int disabled, int dpi);

enum Align { AlignStart = -1, AlignCentre = 0, AlignEnd = 1 };

struct ButtonState {
    wxString text;
    bool enabled = true, hover = false, pressed = false;
    // Shorten a text that does not fit between the paddings (always for a choice).
    bool ellipsize = false;
    Align horizontal = AlignCentre, vertical = AlignCentre;
    wxColour background;
};
// The alignment wx's button style bits ask for.
void buttonAlignment(long style, Align& horizontal, Align& vertical);
const SkinBitmap& buttonImageFor(const ButtonLook& look, const ButtonState& state);
wxPoint buttonTextPosition(const wxSize& size, const wxSize& text, const ButtonLook& look, const ButtonState& state);
// dc holds the font to draw with.
void drawButton(wxDC& dc, const ButtonLook& look, const ButtonState& state, const wxSize& size);
// The button with the arrow at the right, and the text kept clear of it.
void drawChoice(wxDC& dc, ButtonLook look, const wxBitmap& arrow, int dpi, ButtonState state, const wxSize& size);

// ---- check boxes, radio buttons, labels, lines

struct RadioCheckGlyphs {
    wxBitmap normal, hover, checked, disabled, checkedDisabled;
};
struct RadioCheckState {
    wxString text;
    bool enabled = true, hover = false, checked = false;
    wxColour foreground, disabledForeground, background;
};
// min(h - s5, w - s5, s20), never below 1.
int radioCheckGlyphSide(const wxSize& size);
void drawRadioCheck(wxDC& dc, const RadioCheckGlyphs& glyphs, const RadioCheckState& state, const wxSize& size);
void drawLabel(wxDC& dc, const wxString& text, const wxColour& colour, const wxSize& size);
void drawStaticLine(wxDC& dc, const wxColour& top, const wxColour& bottom, const wxSize& size);

// ---- notebooks, up-down controls, progress bars, track bars

struct NotebookColours {
    wxColour headerBackground, headerBackgroundActive, background, border, text, textActive;
};
struct NotebookTab {
    wxString text;
    wxRect rect;
};
struct NotebookState {
    std::vector<NotebookTab> tabs;
    wxRect page;  // the display area
    int selection = -1, focus = -1;
    bool tabsOnTop = true;
};
NotebookColours makeNotebookColours(vesk::gui::IBaseSkinProvider& provider);
void drawNotebook(wxDC& dc, const NotebookColours& colours, const NotebookState& state, const wxSize& size);
// Tabs side by side from the left, each its text's width plus padding, the page below (or above).
NotebookState layoutNotebookTabs(wxDC& dc, const std::vector<wxString>& texts, const wxSize& size, bool tabsOnTop,
                                 int selection);

struct UpDownLook {
    SkinBitmap background[4];  // normal, hover, pressed, disabled
    wxBitmap glyphs[4];        // rendered at the glyph size of the layout
};
struct UpDownState {
    bool enabled = true, horizontal = false;
    int hotPart = 0, pressedPart = 0;  // 0 none, 1 the first half, 2 the second
};
// 1 or 2: the half under the point.
int upDownPartAt(const wxPoint& point, const wxSize& size, bool horizontal);
// The state image of a half (0 normal, 1 hover, 2 pressed, 3 disabled).
int upDownStateOf(const UpDownState& state, int part);
void drawUpDown(wxDC& dc, const UpDownLook& look, const UpDownState& state, int margin, const wxSize& size);

struct ProgressLook {
    SkinBitmap background, done;
    wxBitmap overlayTile;
};
// The bar with its done part and the overlay shown only where the done part is opaque; 32-bit. The overlay
// tile is scaled to the bar's height unless scaledTile already has that height.
wxBitmap composeProgressBar(const ProgressLook& look, int minimum, int maximum, int position, const wxSize& size,
                            const wxBitmap* scaledTile = nullptr);
// The overlay tile at the bar's height.
wxBitmap scaleOverlayTile(const ProgressLook& look, int height);
void drawProgressBar(wxDC& dc, const ProgressLook& look, int minimum, int maximum, int position, bool enabled,
                     const wxColour& background, const wxSize& size);

struct TrackBarLook {
    SkinBitmap track, trackLeft, thumb;
};
wxBitmap composeTrackBar(const TrackBarLook& look, int thumbCentre, const wxSize& size);
void drawTrackBar(wxDC& dc, const TrackBarLook& look, int thumbCentre, bool enabled, const wxColour& background,
                  const wxSize& size);
// Where a slider's thumb centre sits for its value: the track runs from b / 2 to w - b / 2.
int trackBarThumbCentre(const wxSize& size, int minimum, int maximum, int value);

// ---- list headers, scroll bars, menus

struct HeaderColours {
    wxColour background, gripper, text, disabledText;
};
void drawHeaderItem(wxDC& dc, const HeaderColours& colours, const wxString& text, bool enabled, const wxRect& rect);

enum ScrollPart { ScrollStartArrow = 0, ScrollEndArrow = 1, ScrollTrackBefore = 2, ScrollTrackAfter = 3, ScrollThumb = 5 };
enum ScrollPartState { ScrollPressed = 1, ScrollDisabled = 4, ScrollHot = 64 };
struct ScrollBarLook {
    SkinBitmap thumbNormal, thumbHot, thumbDisabled;
    wxColour buttonBackground, background, corner;
    // The up-arrow images, rendered to the inner size of a button.
    vesk::P<vesk::IURI> arrowNormal, arrowPressed, arrowDisabled;
    int buttonMargin = 2;
};
// Quarter turns of an arrow: the start of a vertical bar points up, of a horizontal one left.
int scrollArrowTurns(int part, bool vertical);
void drawScrollPart(wxDC& dc, const ScrollBarLook& look, int part, unsigned state, bool vertical, const wxRect& rect);

// The scroll position a request (SB_ code and thumb position) leads to.
enum ScrollRequest { LineUp = 0, LineDown = 1, PageUp = 2, PageDown = 3, ThumbTrack = 5, Top = 6, Bottom = 7 };
int scrollTarget(int request, int thumbPosition, int old, int minimum, int maximum, int page);
// The last column reaches the header's right edge, never narrower than first recorded.
int stretchedLastColumnWidth(int recordedWidth, int headerWidth, int lastLeft);
// The range a bar is set back to: a bar without a page has nothing to scroll.
int syncedScrollRange(int page, int range);

struct MenuColours {
    wxColour background, foreground, selected, disabled, hover, separator;
};
struct MenuItemState {
    wxString text;  // label, a tab, the accelerator
    wxBitmap bitmap;
    bool disabled = false, selected = false;
};
MenuColours makeMenuColours(vesk::gui::IBaseSkinProvider& provider);
// dc holds the menu's font.
wxSize measureMenuItem(wxDC& dc, const MenuItemState& item);
void drawMenuItem(wxDC& dc, const MenuColours& colours, const MenuItemState& item, const wxRect& rect);

// ---- the painters

// Native GTK widgets draw themselves from the style sheet; a window wx paints itself (a generic
// control) is drawn by the painter.
bool paintsItself(const wxWindow* window);

class CSkinnedButtonPainter : public CSkinnedPainterBase {
public:
    CSkinnedButtonPainter(vesk::gui::IBaseSkinProvider* provider, bool drawShadow, int text, int disabledText,
                          int shadow, int normal, int hover, int pressed, int disabled);
    void paint(wxWindow* window, const wxSize& size, wxDC& dc) override;
    long handleMessage(wxWindow* window, wxEvent& event, bool& handled) override;
    const ButtonLook& getLook() const { return m_look; }

protected:
    ButtonState stateOf(wxWindow* window);
    ButtonLook m_look;
    int m_dpi;
};

class CSkinnedChoicePainter : public CSkinnedButtonPainter {
public:
    CSkinnedChoicePainter(vesk::gui::IBaseSkinProvider* provider, bool drawShadow, int text, int disabledText, int shadow);
    void paint(wxWindow* window, const wxSize& size, wxDC& dc) override;
    // A new selection repaints the choice.
    long handleMessage(wxWindow* window, wxEvent& event, bool& handled) override;

private:
    wxBitmap m_arrow;
};

class CSkinnedRadioCheckButtonPainter : public CSkinnedPainterBase {
public:
    CSkinnedRadioCheckButtonPainter(vesk::gui::IBaseSkinProvider* provider, bool isCheckBox);
    void paint(wxWindow* window, const wxSize& size, wxDC& dc) override;
    long handleMessage(wxWindow* window, wxEvent& event, bool& handled) override;
    // The glyph set for a side, rendered once per side.
    const RadioCheckGlyphs& glyphsFor(int side);

private:
    bool m_isCheckBox;
    int m_side = 0;
    RadioCheckGlyphs m_glyphs;
};

class CSkinnedLabelPainter : public CSkinnedPainterBase {
public:
    using CSkinnedPainterBase::CSkinnedPainterBase;
    void paint(wxWindow* window, const wxSize& size, wxDC& dc) override;
};

class CSkinnedStaticLinePainter : public CSkinnedPainterBase {
public:
    using CSkinnedPainterBase::CSkinnedPainterBase;
    void paint(wxWindow* window, const wxSize& size, wxDC& dc) override;
    long handleMessage(wxWindow* window, wxEvent& event, bool& handled) override;
};

// Swallows the background erase and paints nothing: the panel's children cover it.
class CSkinnedPanelPainter : public CSkinnedPainterBase {
public:
    using CSkinnedPainterBase::CSkinnedPainterBase;
    void paint(wxWindow*, const wxSize&, wxDC&) override {}
    long handleMessage(wxWindow* window, wxEvent& event, bool& handled) override;
};

struct CProcMapping;
class CBaseSkinMessageOverride;

// The up-down children the notebook painter skins, apart from the traverser's windows; a window leaves
// at its wxEVT_DESTROY.
std::map<wxWindow*, std::shared_ptr<CProcMapping>>& upDownWindowTable();
// The first up-down (spin button) control among the windows, or null.
wxWindow* findUpDownChild(const std::vector<wxWindow*>& windows);
// Hands an event of a skinned up-down child to its override; a window missing from the table answers 0
// and its event goes nowhere (handled).
long upDownWindowProc(wxWindow* window, wxEvent& event, bool& handled);

class CSkinnedNotebookPainter : public CSkinnedPainterBase {
public:
    explicit CSkinnedNotebookPainter(vesk::gui::IBaseSkinProvider* provider);
    void paint(wxWindow* window, const wxSize& size, wxDC& dc) override;
    // On a size change the notebook's up-down child is skinned, once.
    long handleMessage(wxWindow* window, wxEvent& event, bool& handled) override;

private:
    NotebookColours m_colours;
    std::shared_ptr<CBaseSkinMessageOverride> m_upDownOverride;
};

class CSkinnedUpDownControlPainter : public CSkinnedPainterBase {
public:
    explicit CSkinnedUpDownControlPainter(vesk::gui::IBaseSkinProvider* provider);
    void paint(wxWindow* window, const wxSize& size, wxDC& dc) override;
    long handleMessage(wxWindow* window, wxEvent& event, bool& handled) override;
    const UpDownLook& lookFor(const wxSize& size, bool horizontal);
    int getHotPart() const { return m_hotPart; }
    int getPressedPart() const { return m_pressedPart; }

private:
    int m_hotPart = 0, m_pressedPart = 0;
    SkinBitmap m_background[4];
    vesk::P<vesk::IURI> m_glyphUris[4];
    // The glyphs per control size (swapped for a horizontal control).
    std::map<std::pair<int, int>, UpDownLook> m_looks;
};

class CSkinnedProgressBarPainter : public CSkinnedPainterBase {
public:
    explicit CSkinnedProgressBarPainter(vesk::gui::IBaseSkinProvider* provider);
    void paint(wxWindow* window, const wxSize& size, wxDC& dc) override;
    int compositions() const { return m_compositions; }
    // How often the overlay tile was scaled: once per bar height.
    int overlayScalings() const { return m_overlayScalings; }

private:
    ProgressLook m_look;
    wxBitmap m_scaledOverlayTile;
    int m_overlayScalings = 0;
    wxBitmap m_composite;
    int m_low = 0, m_high = 0, m_position = 0;
    int m_compositions = 0;
};

class CSkinnedTrackBarPainter : public CSkinnedPainterBase {
public:
    explicit CSkinnedTrackBarPainter(vesk::gui::IBaseSkinProvider* provider);
    void paint(wxWindow* window, const wxSize& size, wxDC& dc) override;
    long handleMessage(wxWindow* window, wxEvent& event, bool& handled) override;

private:
    TrackBarLook m_look;
};

// Text fields are coloured, not drawn: the style sheet and the traverser give them the edit colours.
class CSkinnedEditPainter : public CSkinnedPainterBase {
public:
    using CSkinnedPainterBase::CSkinnedPainterBase;
    void paint(wxWindow*, const wxSize&, wxDC&) override {}
    long handleMessage(wxWindow*, wxEvent&, bool&) override { return 0; }
};

// wx's list view, tree and list box keep their own items in the traverser's colours. The skin draws the
// list view's column header (wx paints it itself), keeps its last column reaching the header's right
// edge, and draws scroll-bar parts. One painter per mode: 0 list view, 1 tree, 2 list box.
class CSkinnedListViewPainter : public CSkinnedPainterBase {
public:
    CSkinnedListViewPainter(vesk::gui::IBaseSkinProvider* provider, int mode);
    ~CSkinnedListViewPainter() override;
    long handleMessage(wxWindow* window, wxEvent& event, bool& handled) override;
    // The header window of a list view.
    void paint(wxWindow* window, const wxSize& size, wxDC& dc) override;
    int getMode() const { return m_mode; }

    void stretchLastColumn(wxWindow* listView);
    // Each bar of a wx-drawn window with that bar's style set back to its position, thumb and range.
    void syncScrollBars(wxWindow* window);
    void drawScrollPart(wxDC& dc, int part, unsigned state, bool vertical, const wxRect& rect);
    // The skin's up-arrow glyph for the state, turned clockwise and centred in rect.
    void drawArrow(const wxRect& rect, unsigned state, wxDC& dc, int quarterTurns);

    // The last column's width when each list was first stretched.
    const std::map<const wxWindow*, int>& recordedColumnWidths() const { return *m_recordedWidths; }
    // How often the arrow glyphs were rendered: once per button size.
    int arrowRenderings() const { return m_arrowRenderings; }

private:
    int m_mode;
    HeaderColours m_colours;
    ScrollBarLook m_look;
    wxBitmap m_arrowGlyphs[3];  // normal, pressed, disabled
    wxSize m_arrowSize;
    int m_arrowRenderings = 0;
    // Shared with the destroy handlers of the lists, which may outlive the painter.
    std::shared_ptr<std::map<const wxWindow*, int>> m_recordedWidths;
    // Calls posted to a window run only while the painter lives.
    std::shared_ptr<CSkinnedListViewPainter*> m_self;
};

// GTK draws menus; the painter measures and draws an item for program-drawn menus and tests.
class CSkinnedMenuPainter : public CSkinnedPainterBase {
public:
    explicit CSkinnedMenuPainter(vesk::gui::IBaseSkinProvider* provider);
    void paint(wxWindow*, const wxSize&, wxDC&) override {}
    long handleMessage(wxWindow*, wxEvent&, bool&) override { return 0; }
    wxFont getFont() override;
    wxSize measure(wxDC& dc, const MenuItemState& item);
    void draw(wxDC& dc, const MenuItemState& item, const wxRect& rect);

private:
    MenuColours m_colours;
};

}  // namespace common::skin
