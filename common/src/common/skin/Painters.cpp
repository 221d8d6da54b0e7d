/*
 * Draws wx controls from a skin's images and colours. Free functions measure, pick images and draw
 * from plain look and state structs; the painter classes load the look from the provider, read the
 * state from the live window in paint, and hand both to those functions. Events enter through
 * handleMessage, which mostly refreshes the window on a change and leaves the rest to the base
 * painter, while native widgets are kept out of painting. Several painters cache rendered bitmaps
 * by size. The notebook painter also pushes an event handler onto its up-down child, tied to it by
 * a table shared by all notebooks.
 */
#include "common/skin/Painters.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/gauge.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/tglbtn.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cstring>

#include "common/skin/PainterLayout.h"
#include "common/skin/SkinMessageOverride.h"
#include "common/skin/SkinTraverser.h"
#include "graphics/ImagePainter.h"
#include "vesk/LogManager.h"
#include "vesk/win32/SystemInformation.h"
#include "wxutil/DCHelper.h"
#include "wxutil/Utils.h"

namespace common::skin {

namespace {

int screenDpi() {
    const int dpi = vesk::getGlobal<vesk::ISystemInformation>()->getDpi();
    // A DPI of zero or less would collapse the paddings worked out from it, so 96, which means
    // unscaled here, stands in.
    return dpi > 0 ? dpi : 96;
}

void fillRect(wxDC& dc, const wxColour& colour, const wxRect& rect) {
    // The pen takes the fill colour because DrawRectangle outlines with the pen; another pen would
    // leave a border. Pen and brush stay changed afterwards, so callers that draw lines next must
    // set their own pen.
    dc.SetPen(wxPen(colour, 1));
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(rect);
}

wxImage transparentImage(int width, int height) {
    // wxImage needs a real size, so an empty control still gets one pixel. The colour and alpha
    // bytes are then cleared by hand, because InitAlpha starts a plain image as opaque.
    wxImage image(std::max(width, 1), std::max(height, 1));
    image.InitAlpha();
    std::memset(image.GetData(), 0, size_t(image.GetWidth()) * image.GetHeight() * 3);
    std::memset(image.GetAlpha(), 0, size_t(image.GetWidth()) * image.GetHeight());
    return image;
}

// Draws into an image with alpha; the image is complete when the returned context is gone.
class ImageCanvas {
public:
    explicit ImageCanvas(wxImage& image) : m_gc(wxGraphicsContext::Create(image)), m_painter(m_gc.get()) {}
    graphics::CImagePainterContext& painter() { return m_painter; }
    wxGraphicsContext* gc() { return m_gc.get(); }
    void nine(const SkinBitmap& image, const wxRect& rect) {
        if (image.ok() && rect.width > 0 && rect.height > 0)
            m_painter.paint(graphics::CRectD(rect.x, rect.y, rect.width, rect.height), image.bitmap, image.margins, 1.0);
    }

private:
    // Declared before m_painter on purpose: members are built in this order and destroyed in
    // reverse, so the context exists before the painter takes its pointer and outlives it.
    std::unique_ptr<wxGraphicsContext> m_gc;
    graphics::CImagePainterContext m_painter;
};

wxBitmap fadedOrSame(const wxBitmap& bitmap, bool enabled) {
    if (enabled) return bitmap;
    // createFadedBitmap hands over a bitmap this function must free. When it gives null, the
    // control is shown unfaded and does not vanish.
    std::unique_ptr<wxBitmap> faded(createFadedBitmap(&bitmap, 0.5));
    return faded ? *faded : bitmap;
}

wxBitmap renderAt(const vesk::IURI* uri, int width, int height) {
    // A missing address gives an invalid bitmap, which drawWithAlpha skips, so callers need no
    // check of their own. Sizes below one pixel are raised to one before loading.
    if (!uri) return wxBitmap();
    std::unique_ptr<wxBitmap> made(loadImageAtSize(*uri, std::max(width, 1), std::max(height, 1)));
    return made ? *made : wxBitmap();
}

vesk::P<vesk::IURI> imageUri(vesk::gui::IBaseSkinProvider& provider, int id) { return provider.getImage(id).uri; }

}  // namespace

SkinBitmap loadSkinBitmap(vesk::gui::IBaseSkinProvider& provider, int imageId) {
    auto [bitmap, margins] = loadSkinImage(provider, imageId);
    // The pointer from loadSkinImage is owned here and freed on return; the result keeps a
    // wxBitmap copy. A null pointer leaves out.bitmap as it was made, while the margins are still
    // taken over.
    std::unique_ptr<wxBitmap> owned(bitmap);
    SkinBitmap out;
    if (owned) out.bitmap = *owned;
    out.margins = margins;
    return out;
}

void drawNineSlice(wxDC& dc, const SkinBitmap& image, const wxRect& rect) {
    if (!image.ok() || rect.width <= 0 || rect.height <= 0) return;
    graphics::CImagePainterDC painter(&dc, 0);
    painter.paint(graphics::CRectD(rect.x, rect.y, rect.width, rect.height), image.bitmap, image.margins, 1.0);
}

wxBitmap rotateQuarterTurns(const wxBitmap& bitmap, int quarterTurns) {
    // Brings any count into 0 to 3, negative ones too: -1 gives -1, then 3, then 3. In the result
    // 1 is a clockwise quarter, 3 an anticlockwise one, and 0 returns the bitmap untouched without
    // converting it.
    quarterTurns = ((quarterTurns % 4) + 4) % 4;
    if (quarterTurns == 0 || !bitmap.IsOk()) return bitmap;
    wxImage image = bitmap.ConvertToImage();
    if (quarterTurns == 2)
        image = image.Rotate180();
    else
        image = image.Rotate90(quarterTurns == 1);
    return wxBitmap(image, 32);
}

void drawWithAlpha(wxDC& dc, const wxBitmap& bitmap, int x, int y) {
    if (bitmap.IsOk()) dc.DrawBitmap(bitmap, x, y, true);
}

// ---- buttons and choices

ButtonLook makeButtonLook(vesk::gui::IBaseSkinProvider& provider, bool drawShadow, int text, int disabledText,
                          int shadow, int normal, int hover, int pressed, int disabled, int dpi) {
    ButtonLook look;
    look.drawShadow = drawShadow;
    look.text = toWxColour(provider.getColour(text));
    look.disabledText = toWxColour(provider.getColour(disabledText));
    look.shadow = toWxColour(provider.getColour(shadow));
    look.normal = loadSkinBitmap(provider, normal);
    look.hover = loadSkinBitmap(provider, hover);
    look.pressed = loadSkinBitmap(provider, pressed);
    look.disabled = loadSkinBitmap(provider, disabled);
    // Integer scaling from 96 DPI: at 144 the side padding becomes 6 and the top and bottom
    // padding 3.
    look.padLeft = look.padRight = (4 * dpi) / 96;
    look.padTop = look.padBottom = (2 * dpi) / 96;
    return look;
}

void buttonAlignment(long style, Align& horizontal, Align& vertical) {
    const bool left = style & wxBU_LEFT, right = style & wxBU_RIGHT, top = style & wxBU_TOP,
               bottom = style & wxBU_BOTTOM;
    // Both flags set, or neither, means centred; only a single flag pulls the text to its side.
    // The vertical rule below is the same.
    horizontal = left == right ? AlignCentre : right ? AlignEnd : AlignStart;
    vertical = top == bottom ? AlignCentre : bottom ? AlignEnd : AlignStart;
}

const SkinBitmap& buttonImageFor(const ButtonLook& look, const ButtonState& state) {
    // Pressed is tested first and so wins even over disabled, and hover counts only for an enabled
    // button that is not pressed.
    if (state.pressed) return look.pressed;
    if (!state.enabled) return look.disabled;
    return state.hover ? look.hover : look.normal;
}

wxPoint buttonTextPosition(const wxSize& size, const wxSize& text, const ButtonLook& look, const ButtonState& state) {
    wxPoint at;
    // Centring ignores the padding; only the two end alignments use it. In a width of 100 with a
    // text of 40 and a padding of 4, centred text starts at 30, end-aligned text at 56 and
    // start-aligned text at 4.
    at.x = state.horizontal == AlignCentre ? (size.x - text.x) / 2
           : state.horizontal == AlignEnd  ? size.x - text.x - look.padRight
                                           : look.padLeft;
    at.y = state.vertical == AlignCentre ? (size.y - text.y) / 2
           : state.vertical == AlignEnd  ? size.y - text.y - look.padBottom
                                         : look.padTop;
    return at;
}

void drawButton(wxDC& dc, const ButtonLook& look, const ButtonState& state, const wxSize& size) {
    // The plain background goes down first, so that transparent corners or edges of the skin image
    // show the window's colour and not old pixels.
    fillRect(dc, state.background, wxRect(0, 0, size.x, size.y));
    drawNineSlice(dc, buttonImageFor(look, state), wxRect(0, 0, size.x, size.y));
    wxString text = state.text;
    if (look.alwaysEllipsize || state.ellipsize) {
        wxutil::CDCHelper helper;
        // Shortened to the width between the paddings with the font now set on the dc, so the
        // caller must set the font before drawing.
        text = helper.ellipsizeText(text, size.x - look.padLeft - look.padRight, dc.GetFont());
    }
    // Measured after the shortening, since the position has to fit the text really drawn.
    const wxSize extent = dc.GetTextExtent(text);
    const wxPoint at = buttonTextPosition(size, extent, look, state);
    // The shadow is drawn first, one pixel right and down, so the real text lies over it.
    if (look.drawShadow) {
        dc.SetTextForeground(look.shadow);
        dc.DrawText(text, at.x + 1, at.y + 1);
    }
    dc.SetTextForeground(state.enabled ? look.text : look.disabledText);
    dc.DrawText(text, at);
}

void drawChoice(wxDC& dc, ButtonLook look, const wxBitmap& arrow, int dpi, ButtonState state, const wxSize& size) {
    const ChoiceLayout layout = layoutChoice(size, dpi);
    // look is a copy, so widening its right padding touches only this call. The text then stops
    // before the arrow: a height of 30 at 96 DPI gives an arrow of 10 and a padding of 14, and in
    // a width of 100 the arrow covers 86 to 95.
    look.padRight = layout.rightPadding;
    look.alwaysEllipsize = true;
    drawButton(dc, look, state, size);
    // A control less than three pixels high has an arrow side of 0, and an image cannot be scaled
    // to that, so only the button part is drawn.
    if (!arrow.IsOk() || layout.arrow.width <= 0) return;
    const wxBitmap scaled(arrow.ConvertToImage().Scale(layout.arrow.width, layout.arrow.height, wxIMAGE_QUALITY_NORMAL), 32);
    drawWithAlpha(dc, scaled, layout.arrow.x, layout.arrow.y);
}

// ---- check boxes, radio buttons, labels, lines

int radioCheckGlyphSide(const wxSize& size) {
    const int s5 = wxutil::scaleByDPI(5);
    // The smallest of three limits, and at least 1 so that a tiny control still yields a size that
    // can be rendered. If scaleByDPI leaves its values as they are, a 100 by 18 control gets a
    // glyph of 13 and a 100 by 40 one gets 20.
    return std::max(1, std::min({size.y - s5, size.x - s5, wxutil::scaleByDPI(20)}));
}

void drawRadioCheck(wxDC& dc, const RadioCheckGlyphs& glyphs, const RadioCheckState& state, const wxSize& size) {
    fillRect(dc, state.background, wxRect(0, 0, size.x, size.y));
    // The loaded glyph's own height is preferred to the computed side, so the glyph is centred as
    // it really is. The computed side is used only when there is no usable normal glyph.
    const int side = glyphs.normal.IsOk() ? glyphs.normal.GetHeight() : radioCheckGlyphSide(size);
    const int y = (size.y - side) / 2;
    if (state.enabled) {
        // When enabled, the check mark is a separate image laid over the box, so hover and checked
        // combine. The disabled state has one complete image for each case instead, and hover is
        // ignored there.
        drawWithAlpha(dc, state.hover ? glyphs.hover : glyphs.normal, 0, y);
        if (state.checked) drawWithAlpha(dc, glyphs.checked, 0, y);
    } else {
        drawWithAlpha(dc, state.checked ? glyphs.checkedDisabled : glyphs.disabled, 0, y);
    }
    const wxSize text = dc.GetTextExtent(state.text);
    dc.SetTextForeground(state.enabled ? state.foreground : state.disabledForeground);
    // The text starts after the glyph plus a small gap. Without a glyph the computed side keeps
    // its place, so the text does not jump to the left edge.
    const int glyphWidth = glyphs.normal.IsOk() ? glyphs.normal.GetWidth() : side;
    dc.DrawText(state.text, glyphWidth + wxutil::scaleByDPI(4), (size.y - text.y) / 2);
}

void drawLabel(wxDC& dc, const wxString& text, const wxColour& colour, const wxSize& size) {
    const wxSize extent = dc.GetTextExtent(text);
    dc.SetTextForeground(colour);
    dc.DrawText(text, 4, (size.y - extent.y) / 2);
}

void drawStaticLine(wxDC& dc, const wxColour& top, const wxColour& bottom, const wxSize& size) {
    fillRect(dc, top, wxRect(0, 0, size.x, size.y / 2));
    // The lower half takes what the integer division left over: a height of 3 gives 1 row on top
    // and 2 below, with no row unpainted.
    fillRect(dc, bottom, wxRect(0, size.y / 2, size.x, size.y - size.y / 2));
}

// ---- notebooks

NotebookColours makeNotebookColours(vesk::gui::IBaseSkinProvider& provider) {
    auto c = [&](int id) { return toWxColour(provider.getColour(id)); };
    // The braces fill NotebookColours by position, so this order must follow the order of its
    // fields; swapping two entries would still compile and mix up the colours.
    return {c(TabsheetHeaderBackground), c(TabsheetHeaderBackgroundActive), c(TabsheetBackground),
            c(TabsheetBorder), c(TabsheetText), c(TabsheetTextActive)};
}

void drawNotebook(wxDC& dc, const NotebookColours& colours, const NotebookState& state, const wxSize& size) {
    const wxPen border(colours.border, 1);
    const wxRect P = state.page;
    // The last tab decides the layout, because the page border has to meet its right end. Without
    // tabs, or with an empty last rectangle, the control becomes a plain bordered box.
    if (!state.tabs.empty() && !state.tabs.back().rect.IsEmpty()) {
        const wxRect& L = state.tabs.back().rect;
        fillRect(dc, colours.headerBackground, wxRect(0, 0, size.x, size.y));
        int c;
        if (state.tabsOnTop) {
            // d is the gap between the tab row and the page. The body is extended over it so that
            // it touches the tabs: with the rectangles of layoutNotebookTabs the gap is 2 and the
            // body starts just under the tab row.
            const int d = P.GetTop() - (L.GetBottom() + 1);
            fillRect(dc, colours.background, wxRect(P.x - 2, P.y - d, P.width + 4, P.height + d));
            dc.SetPen(border);
            dc.DrawLine(P.x - 2, P.y - d, P.x - 2, P.y + P.height);
            dc.DrawLine(P.x + P.width + 2, P.y - d, P.x + P.width + 2, P.y + P.height);
            dc.DrawLine(P.x - 2, P.y + P.height, P.x + P.width + 2, P.y + P.height);
            c = P.y - d;
        } else {
            const int d = L.y - (P.y + P.height);
            fillRect(dc, colours.background, wxRect(P.x - 2, P.y, P.width + 4, P.height - d));
            dc.SetPen(border);
            dc.DrawLine(P.x - 2, P.y - 1, P.x + P.width + 2, P.y - 1);
            dc.DrawLine(P.x - 2, P.y - 1, P.x - 2, P.y + P.height - d + 1);
            dc.DrawLine(P.x + P.width + 2, P.y - 1, P.x + P.width + 2, P.y + P.height - d + 1);
            // c is the row of the border beside the tabs. With a gap of 2 it equals the tab's top
            // minus 2, the same row on which the inactive tabs draw their piece of the border
            // below.
            c = P.y + P.height - d + 2;
        }
        // The page border beside the tab row, right of the last tab.
        dc.SetPen(border);
        // Only the stretch past the last tab is drawn here. Each inactive tab adds its own piece
        // in the loop, and the active one leaves it out, so the page looks open towards that tab.
        dc.DrawLine(L.x + L.width - 2, c, P.x + P.width + 2, c);
    } else {
        dc.SetPen(border);
        dc.SetBrush(wxBrush(colours.background));
        dc.DrawRectangle(0, 0, size.x, size.y);
    }
    for (size_t i = 0; i < state.tabs.size(); ++i) {
        const NotebookTab& tab = state.tabs[i];
        const wxRect& R = tab.rect;
        if (R.IsEmpty()) continue;
        const int right = R.x + R.width, bottom = R.y + R.height;
        // The focused tab looks the same as the selected one, so two tabs can look active at once.
        // A selection of -1 matches no index.
        const bool active = int(i) == state.selection || int(i) == state.focus;
        if (active) {
            dc.SetTextForeground(colours.textActive);
            if (state.tabsOnTop) {
                fillRect(dc, colours.headerBackgroundActive, R);
                dc.SetPen(border);
                dc.DrawLine(R.x, R.y, right, R.y);
                dc.DrawLine(R.x, R.y, R.x, bottom);
                dc.DrawLine(right - 1, R.y, right - 1, bottom);
            } else {
                // Bottom tabs reach two rows up into the border's row and two rows down, which
                // joins the active tab to the page. Its outline below leaves out the top edge for
                // the same reason.
                fillRect(dc, colours.headerBackgroundActive, wxRect(R.x, R.y - 2, R.width, R.height + 4));
                dc.SetPen(border);
                dc.DrawLine(R.x, bottom + 1, right, bottom + 1);
                dc.DrawLine(R.x, R.y - 2, R.x, bottom + 1);
                dc.DrawLine(right - 1, R.y - 2, right - 1, bottom + 1);
            }
        } else {
            dc.SetTextForeground(colours.text);
            fillRect(dc, colours.headerBackground, R);
            dc.SetPen(border);
            const int y = state.tabsOnTop ? bottom : R.y - 2;
            dc.DrawLine(R.x, y, right, y);
        }
        const wxSize text = dc.GetTextExtent(tab.text);
        dc.DrawText(tab.text, R.x + (R.width - text.x) / 2, R.y + (R.height - text.y) / 2);
    }
}

NotebookState layoutNotebookTabs(wxDC& dc, const std::vector<wxString>& texts, const wxSize& size, bool tabsOnTop,
                                 int selection) {
    NotebookState state;
    state.tabsOnTop = tabsOnTop;
    state.selection = selection;
    // The height comes from a sample with a tall letter and a descender, so every tab is equally
    // high whatever its text. The dc must already carry the font that the text will be drawn with.
    const int height = dc.GetTextExtent("Xg").y + 8;
    int x = 2;
    for (const wxString& text : texts) {
        // Eight pixels on each side of the text; a text of 40 makes a tab of 56, and the next tab
        // starts right at its end.
        const int width = dc.GetTextExtent(text).x + 16;
        state.tabs.push_back({text, wxRect(x, tabsOnTop ? 0 : size.y - height, width, height)});
        x += width;
    }
    // The page keeps 2 pixels to the tabs and to the control's edges. For 200 by 100 with tabs 23
    // high, the page runs from y 25 to 97 under top tabs, and from 2 to 74 above bottom tabs.
    state.page = tabsOnTop ? wxRect(2, height + 2, size.x - 4, size.y - height - 4)
                           : wxRect(2, 2, size.x - 4, size.y - height - 4);
    return state;
}

// ---- up-down controls

int upDownPartAt(const wxPoint& point, const wxSize& size, bool horizontal) {
    const int coordinate = horizontal ? point.x : point.y, extent = horizontal ? size.x : size.y;
    // Parts count from 1, which leaves 0 free to mean that no part is hot or pressed.
    return coordinate < extent / 2.0 ? 1 : 2;
}

int upDownStateOf(const UpDownState& state, int part) {
    // The result indexes the background and glyph arrays: 0 normal, 1 hot, 2 pressed, 3 disabled.
    // The tests run from strongest to weakest, so a disabled control ignores the mouse and a
    // pressed half does not fall back to hot.
    if (!state.enabled) return 3;
    if (state.pressedPart == part) return 2;
    if (state.hotPart == part) return 1;
    return 0;
}

void drawUpDown(wxDC& dc, const UpDownLook& look, const UpDownState& state, int margin, const wxSize& size) {
    const UpDownLayout layout = layoutUpDown(size, margin, state.horizontal);
    for (int k = 0; k < 2; ++k) {
        const int image = upDownStateOf(state, k + 1);
        drawNineSlice(dc, look.background[image], layout.halves[k]);
        // The stored glyph is unturned and serves both halves; the layout says how far to turn it
        // for each. The background is drawn before it, or it would cover the glyph.
        drawWithAlpha(dc, rotateQuarterTurns(look.glyphs[image], layout.quarterTurns[k]), layout.glyphAt[k].x,
                      layout.glyphAt[k].y);
    }
}

// ---- progress bars and track bars

wxBitmap scaleOverlayTile(const ProgressLook& look, int height) {
    if (!look.overlayTile.IsOk() || look.overlayTile.GetHeight() <= 0 || height <= 0) return wxBitmap();
    // Only the height is scaled. The tile keeps its width, so the pattern repeats at the same
    // pitch on bars of any height.
    return wxBitmap(look.overlayTile.ConvertToImage().Scale(look.overlayTile.GetWidth(), height), 32);
}

wxBitmap composeProgressBar(const ProgressLook& look, int minimum, int maximum, int position, const wxSize& size,
                            const wxBitmap* scaledTile) {
    wxImage composite = transparentImage(size.x, size.y);
    {
        ImageCanvas canvas(composite);
        canvas.nine(look.background, wxRect(0, 0, size.x, size.y));
    }
    const int dw = progressDoneWidth(size.x, minimum, maximum, position);
    // With nothing done the result is the bare background, and the images below are never asked
    // for a zero width.
    if (dw <= 0) return wxBitmap(composite, 32);
    // A nine-slice narrower than its two margins would have its ends squeezed, so a short bar is
    // painted wider and cut later. With margins of 6 and 6 and a done width of 5, it is painted 12
    // wide and its first 5 columns are kept.
    const int bw = progressLayoutWidth(dw, int(look.done.margins.left), int(look.done.margins.right));
    wxImage bar = transparentImage(bw, size.y);
    {
        ImageCanvas canvas(bar);
        canvas.nine(look.done, wxRect(0, 0, bw, size.y));
    }
    // The bar's own alpha is saved once its canvas has closed and before the overlay is tiled on,
    // because the tiling would also make pixels outside the bar's shape visible.
    std::vector<unsigned char> alpha(bar.GetAlpha(), bar.GetAlpha() + size_t(bw) * size.y);
    if (look.overlayTile.IsOk() && look.overlayTile.GetHeight() > 0) {
        // The caller's ready tile is used only if its height fits this bar; otherwise one is
        // scaled on the spot. A null or stale tile therefore costs time but does not change the
        // picture.
        const wxBitmap tile = scaledTile && scaledTile->IsOk() && scaledTile->GetHeight() == size.y
                                  ? *scaledTile
                                  : scaleOverlayTile(look, size.y);
        ImageCanvas canvas(bar);
        canvas.painter().tile(graphics::CRectD(0, 0, bw, size.y), tile);
    }
    // The overlay shows only where the done bar is opaque.
    std::copy(alpha.begin(), alpha.end(), bar.GetAlpha());
    // Cut from the left, so the left end stays whole and the right end appears as the bar grows.
    if (dw < bw) bar = bar.GetSubImage(wxRect(0, 0, dw, size.y));
    {
        ImageCanvas canvas(composite);
        if (canvas.gc()) canvas.gc()->DrawBitmap(wxBitmap(bar, 32), 0, 0, bar.GetWidth(), bar.GetHeight());
    }
    return wxBitmap(composite, 32);
}

void drawProgressBar(wxDC& dc, const ProgressLook& look, int minimum, int maximum, int position, bool enabled,
                     const wxColour& background, const wxSize& size) {
    fillRect(dc, background, wxRect(0, 0, size.x, size.y));
    // Composes the whole bar anew at each call. CSkinnedProgressBarPainter::paint goes round this
    // function to keep its composite between paints.
    drawWithAlpha(dc, fadedOrSame(composeProgressBar(look, minimum, maximum, position, size), enabled), 0, 0);
}

wxBitmap composeTrackBar(const TrackBarLook& look, int thumbCentre, const wxSize& size) {
    wxImage image = transparentImage(size.x, size.y);
    const TrackBarLayout layout = layoutTrackBar(size, thumbCentre);
    {
        ImageCanvas canvas(image);
        // Later pieces cover earlier ones: first the whole track, then the part left of the thumb,
        // then the thumb on top of both. Changing the order would hide the thumb.
        canvas.nine(look.track, layout.track);
        if (!layout.trackLeft.IsEmpty()) canvas.nine(look.trackLeft, layout.trackLeft);
        canvas.nine(look.thumb, layout.thumb);
    }
    return wxBitmap(image, 32);
}

void drawTrackBar(wxDC& dc, const TrackBarLook& look, int thumbCentre, bool enabled, const wxColour& background,
                  const wxSize& size) {
    fillRect(dc, background, wxRect(0, 0, size.x, size.y));
    drawWithAlpha(dc, fadedOrSame(composeTrackBar(look, thumbCentre, size), enabled), 0, 0);
}

int trackBarThumbCentre(const wxSize& size, int minimum, int maximum, int value) {
    const int b = std::min(size.x, size.y);
    // An empty or reversed range puts the thumb at the start and keeps the division below from a
    // zero divisor.
    if (maximum <= minimum) return b / 2;
    const double fraction = std::clamp(double(value - minimum) / double(maximum - minimum), 0.0, 1.0);
    // The centre travels from half a thumb after the left edge to half a thumb before the right
    // one, so the thumb stays inside. For 200 by 20 and a range of 0 to 100, a value of 50 gives
    // 10 + 90 = 100, and 100 gives 190.
    return b / 2 + int((size.x - b) * fraction);
}

// ---- list headers, scroll bars, menus

void drawHeaderItem(wxDC& dc, const HeaderColours& colours, const wxString& text, bool enabled, const wxRect& rect) {
    fillRect(dc, colours.background, rect);
    dc.SetPen(wxPen(colours.gripper, 1));
    dc.DrawLine(rect.x + rect.width - 1, rect.y, rect.x + rect.width - 1, rect.y + rect.height);
    dc.SetTextForeground(enabled ? colours.text : colours.disabledText);
    const int height = dc.GetTextExtent(text.empty() ? wxString("X") : text).y;
    // The clip ends one pixel before the right edge, so a long title cannot run over the gripper
    // line or into the next column. The max keeps a column of width 0 from giving a negative
    // width.
    dc.SetClippingRegion(rect.x, rect.y, std::max(0, rect.width - 1), rect.height);
    dc.DrawText(text, rect.x + 4, rect.y + (rect.height - height) / 2);
    dc.DestroyClippingRegion();
}

int scrollArrowTurns(int part, bool vertical) {
    // The source glyph is used unturned for the upper arrow. Three clockwise quarters make it the
    // left arrow, two the lower one and one the right one.
    if (part == ScrollStartArrow) return vertical ? 0 : 3;
    return vertical ? 2 : 1;
}

void drawScrollPart(wxDC& dc, const ScrollBarLook& look, int part, unsigned state, bool vertical, const wxRect& rect) {
    if (rect.width <= 0 || rect.height <= 0) return;
    switch (part) {
        case ScrollStartArrow:
        case ScrollEndArrow: {
            fillRect(dc, look.buttonBackground, rect);
            wxRect inner = rect;
            inner.Deflate(look.buttonMargin);
            // Pressed is tested before disabled. The chosen pointer may be null, in which case
            // renderAt gives an invalid bitmap and only the button's background shows.
            const vesk::IURI* uri = (state & ScrollPressed)    ? look.arrowPressed.get()
                                    : (state & ScrollDisabled) ? look.arrowDisabled.get()
                                                               : look.arrowNormal.get();
            // Rendered unturned at the inner size, so a turned glyph of a non-square button swaps it.
            const bool swap = scrollArrowTurns(part, vertical) % 2 == 1;
            // For an inner area 10 wide and 20 high, a side arrow is rendered 20 by 10 and fits it
            // exactly once turned. Rendered 10 by 20, it would come out of the turn too wide.
            const wxBitmap glyph = rotateQuarterTurns(
                renderAt(uri, swap ? inner.height : inner.width, swap ? inner.width : inner.height),
                scrollArrowTurns(part, vertical));
            if (glyph.IsOk())
                drawWithAlpha(dc, glyph, rect.x + (rect.width - glyph.GetWidth()) / 2,
                              rect.y + (rect.height - glyph.GetHeight()) / 2);
            break;
        }
        case ScrollTrackBefore:
        case ScrollTrackAfter: fillRect(dc, look.background, rect); break;
        case ScrollThumb:
            drawNineSlice(dc, (state & ScrollHot) ? look.thumbHot : (state & ScrollDisabled) ? look.thumbDisabled : look.thumbNormal,
                          rect);
            break;
        // Any other part value is painted as the corner between the bars.
        default: fillRect(dc, look.corner, rect);
    }
}

int scrollTarget(int request, int thumbPosition, int old, int minimum, int maximum, int page) {
    int p = old;
    switch (request) {
        case LineUp: p = old - 1; break;
        case LineDown: p = old + 1; break;
        case PageUp: p = old - page; break;
        case PageDown: p = old + page; break;
        case ThumbTrack: p = thumbPosition; break;
        case Top: p = minimum; break;
        case Bottom: p = maximum; break;
        default: break;
    }
    // An unknown request keeps the old position, yet still passes through both limits. The last
    // valid position leaves a full page in view: for 0 to 99 and a page of 10, Bottom gives 99 and
    // is cut to 90, while LineUp at 0 gives -1 and returns to 0.
    p = std::max(p, minimum);
    return std::min(p, maximum - page + 1);
}

int stretchedLastColumnWidth(int recordedWidth, int headerWidth, int lastLeft) {
    // The last column fills the header but does not go below its recorded width. With the column
    // starting at 180 and a recorded width of 60, a header of 300 gives 120 and a header of 200
    // gives 60.
    return std::max(recordedWidth, headerWidth - lastLeft);
}

MenuColours makeMenuColours(vesk::gui::IBaseSkinProvider& provider) {
    auto c = [&](int id) { return toWxColour(provider.getColour(id)); };
    return {c(MenuBackground), c(MenuForeground), c(MenuForgroundSelected), c(MenuDisabled), c(MenuHover),
            c(MenuSeperator)};
}

namespace {

// A bitmap one pixel wide counts as no bitmap. drawMenuItem makes the same test as >= 2; the two
// must agree, or the measured width would not fit what is drawn.
bool hasMenuBitmap(const MenuItemState& item) { return item.bitmap.IsOk() && item.bitmap.GetWidth() > 1; }

}  // namespace

wxSize measureMenuItem(wxDC& dc, const MenuItemState& item) {
    const wxString text = removeAmpersands(item.text);
    // The parts add up to the drawn layout: with a bitmap of 16 and a text of 40 the width is 40 +
    // 20 + 8 = 68. The text is then drawn from 24 to 64, which leaves 4 on the right.
    int extra = hasMenuBitmap(item) ? item.bitmap.GetWidth() + 4 : 0;
    // A tab separates the label from its accelerator, and the extra 8 pixels keep the two apart
    // when the accelerator is set against the right edge.
    if (text.Contains("\t")) extra += 8;
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(text, &w, &h);
    const int bitmapHeight = hasMenuBitmap(item) ? item.bitmap.GetHeight() + 8 : 0;
    return wxSize(w + extra + 8, std::max(h + 8, bitmapHeight));
}

void drawMenuItem(wxDC& dc, const MenuColours& colours, const MenuItemState& item, const wxRect& rect) {
    const wxString text = removeAmpersands(item.text);
    const wxString label = text.BeforeFirst('\t');
    const wxString accelerator = text.Contains("\t") ? text.AfterFirst('\t') : wxString();
    // No text before the tab makes the item a separator, so an item with only an accelerator is
    // drawn as a line too.
    if (label.empty()) {
        fillRect(dc, colours.background, rect);
        dc.SetPen(wxPen(colours.separator, 1));
        dc.DrawLine(rect.x, rect.y + rect.height / 2, rect.x + rect.width, rect.y + rect.height / 2);
        return;
    }
    wxColour foreground = colours.foreground, background = colours.background;
    // Disabled wins over selected: such an item gets neither the selected text colour nor the
    // hover background.
    if (item.disabled) {
        foreground = colours.disabled;
    } else if (item.selected) {
        foreground = colours.selected;
        background = colours.hover;
    }
    fillRect(dc, background, rect);
    const bool bitmap = item.bitmap.IsOk() && item.bitmap.GetWidth() >= 2;
    if (bitmap) dc.DrawBitmap(item.bitmap, rect.x + 4, rect.y + (rect.height - item.bitmap.GetHeight()) / 2, false);
    const wxSize extent = dc.GetTextExtent(label);
    // Beside a bitmap the label starts 4 pixels after it; without one it is centred over the whole
    // width, and the accelerator does not shift it.
    const int x = bitmap ? rect.x + item.bitmap.GetWidth() + 8 : rect.x + (rect.width - extent.x) / 2;
    const int y = rect.y + (rect.height - extent.y) / 2;
    dc.SetTextForeground(foreground);
    dc.DrawText(label, x, y);
    if (!accelerator.empty())
        dc.DrawText(accelerator, rect.x + rect.width - dc.GetTextExtent(accelerator).x - 4, y);
}

// ---- the painters

bool paintsItself(const wxWindow* window) { return window && window->m_wxwindow != nullptr; }

namespace {

// Native widgets keep GTK's paint (the style sheet draws them); only wx-drawn windows are painted here.
long nativeAwareBase(CSkinnedPainterBase& painter, wxWindow* window, wxEvent& event, bool& handled) {
    const wxEventType type = event.GetEventType();
    // Returns without touching handled, so the caller's value stands for a paint event that
    // belongs to GTK.
    if ((type == wxEVT_PAINT || type == wxEVT_ERASE_BACKGROUND) && !paintsItself(window)) return 0;
    // The qualified name calls the base version directly. A plain virtual call would land in the
    // derived handleMessage, which calls this function again without end.
    return painter.CSkinnedPainterBase::handleMessage(window, event, handled);
}

bool windowPressed(const wxWindow* window) {
    // All three must hold: the window has the capture, the left button is down and the pointer is
    // still over it. Dragging off a held button thus shows it released, and dragging back shows it
    // pressed again.
    return wxWindow::GetCapture() == window && wxGetMouseState().LeftIsDown() && isMouseOver(window);
}

}  // namespace

CSkinnedButtonPainter::CSkinnedButtonPainter(vesk::gui::IBaseSkinProvider* provider, bool drawShadow, int text,
                                             int disabledText, int shadow, int normal, int hover, int pressed,
                                             int disabled)
    : CSkinnedPainterBase(provider), m_dpi(screenDpi()) {
    m_look = makeButtonLook(*provider, drawShadow, text, disabledText, shadow, normal, hover, pressed, disabled, m_dpi);
}

ButtonState CSkinnedButtonPainter::stateOf(wxWindow* window) {
    ButtonState state;
    state.text = getControlText(window);
    state.enabled = window->IsEnabled();
    state.hover = isMouseOver(window);
    state.pressed = windowPressed(window);
    // A toggle button that is switched on looks pressed even with no mouse near it.
    if (auto* toggle = wxDynamicCast(window, wxToggleButton)) state.pressed = state.pressed || toggle->GetValue();
    buttonAlignment(window->GetWindowStyleFlag(), state.horizontal, state.vertical);
    state.background = getWindowColour(window, FormBackground);
    return state;
}

void CSkinnedButtonPainter::paint(wxWindow* window, const wxSize& size, wxDC& dc) {
    dc.SetFont(getFont());
    drawButton(dc, m_look, stateOf(window), size);
}

long CSkinnedButtonPainter::handleMessage(wxWindow* window, wxEvent& event, bool& handled) {
    const wxEventType type = event.GetEventType();
    // The pressed look is read from the mouse while painting and not from the event, so a button
    // change needs a repaint to show. Passing false skips erasing, as drawButton fills the whole
    // area itself.
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_UP) window->Refresh(false);
    return nativeAwareBase(*this, window, event, handled);
}

CSkinnedChoicePainter::CSkinnedChoicePainter(vesk::gui::IBaseSkinProvider* provider, bool drawShadow, int text,
                                             int disabledText, int shadow)
    : CSkinnedButtonPainter(provider, drawShadow, text, disabledText, shadow, Choice_Normal, Choice_Hover,
                            Choice_Pressed, Choice_Disabled),
      m_arrow(loadSkinBitmap(*provider, Choice_Arrow).bitmap) {
    m_look.alwaysEllipsize = true;
}

void CSkinnedChoicePainter::paint(wxWindow* window, const wxSize& size, wxDC& dc) {
    ButtonState state = stateOf(window);
    // The control's text is replaced by the chosen entry; with nothing chosen that is an empty
    // string, and only the box and arrow are drawn.
    if (auto* choice = wxDynamicCast(window, wxChoice)) state.text = removeAmpersands(choice->GetStringSelection());
    dc.SetFont(getFont());
    drawChoice(dc, m_look, m_arrow, m_dpi, state, size);
}

long CSkinnedChoicePainter::handleMessage(wxWindow* window, wxEvent& event, bool& handled) {
    // A new choice changes the shown text, perhaps with no mouse event on the control, so it asks
    // for a repaint of its own.
    if (event.GetEventType() == wxEVT_CHOICE) window->Refresh(false);
    return CSkinnedButtonPainter::handleMessage(window, event, handled);
}

CSkinnedRadioCheckButtonPainter::CSkinnedRadioCheckButtonPainter(vesk::gui::IBaseSkinProvider* provider, bool isCheckBox)
    : CSkinnedPainterBase(provider), m_isCheckBox(isCheckBox) {}

const RadioCheckGlyphs& CSkinnedRadioCheckButtonPainter::glyphsFor(int side) {
    // One size is kept at a time: controls of different sizes that share this painter render again
    // at each change. A normal glyph that failed to load is tried again at the next paint.
    if (m_side == side && m_glyphs.normal.IsOk()) return m_glyphs;
    const int first = m_isCheckBox ? CheckBox_Normal : RadioButton_Normal;
    wxBitmap* slots[] = {&m_glyphs.normal, &m_glyphs.hover, &m_glyphs.checked, &m_glyphs.disabled,
                         &m_glyphs.checkedDisabled};
    // The loop relies on five consecutive image ids in the order of slots: normal, hover, checked,
    // disabled, checked and disabled. The check box and the radio button ids must both keep it.
    for (int i = 0; i < 5; ++i) *slots[i] = renderAt(imageUri(*m_provider, first + i).get(), side, side);
    m_side = side;
    return m_glyphs;
}

void CSkinnedRadioCheckButtonPainter::paint(wxWindow* window, const wxSize& size, wxDC& dc) {
    RadioCheckState state;
    state.text = getControlText(window);
    state.enabled = window->IsEnabled();
    state.hover = isMouseOver(window);
    // At most one of these two casts finds its class; for any other window the checked state stays
    // at its default.
    if (auto* check = wxDynamicCast(window, wxCheckBox)) state.checked = check->GetValue();
    if (auto* radio = wxDynamicCast(window, wxRadioButton)) state.checked = radio->GetValue();
    state.foreground = getSkinColour(FormForeground);
    state.disabledForeground = getSkinColour(FormForegroundDisabled);
    state.background = getWindowColour(window, FormBackground);
    dc.SetFont(getFont());
    drawRadioCheck(dc, glyphsFor(radioCheckGlyphSide(size)), state, size);
}

long CSkinnedRadioCheckButtonPainter::handleMessage(wxWindow* window, wxEvent& event, bool& handled) {
    return nativeAwareBase(*this, window, event, handled);
}

void CSkinnedLabelPainter::paint(wxWindow* window, const wxSize& size, wxDC& dc) {
    dc.SetFont(getFont());
    drawLabel(dc, getControlText(window), getSkinColour(window->IsEnabled() ? ButtonFont : ButtonFontDisabled), size);
}

void CSkinnedStaticLinePainter::paint(wxWindow*, const wxSize& size, wxDC& dc) {
    drawStaticLine(dc, getSkinColour(StaticLineTop), getSkinColour(StaticLineBottom), size);
}

long CSkinnedStaticLinePainter::handleMessage(wxWindow* window, wxEvent& event, bool& handled) {
    return nativeAwareBase(*this, window, event, handled);
}

long CSkinnedPanelPainter::handleMessage(wxWindow* window, wxEvent& event, bool& handled) {
    if (event.GetEventType() == wxEVT_PAINT && paintsItself(window)) {
        // A paint event must be answered with a wxPaintDC even if nothing is drawn, because that
        // marks the area as painted; without it the event may come again and again. Setting
        // handled then ends the event here.
        wxPaintDC dc(window);
        handled = true;
        return 0;
    }
    return nativeAwareBase(*this, window, event, handled);
}

CSkinnedNotebookPainter::CSkinnedNotebookPainter(vesk::gui::IBaseSkinProvider* provider)
    : CSkinnedPainterBase(provider), m_colours(makeNotebookColours(*provider)),
      m_upDownOverride(std::make_shared<CBaseSkinMessageOverride>()) {}

std::map<wxWindow*, std::shared_ptr<CProcMapping>>& upDownWindowTable() {
    // Made at the first call and shared by all notebook painters and handlers. An entry is added
    // when a notebook skins its up-down child and erased when that child is destroyed.
    static std::map<wxWindow*, std::shared_ptr<CProcMapping>> table;
    return table;
}

wxWindow* findUpDownChild(const std::vector<wxWindow*>& windows) {
    for (wxWindow* window : windows)
        if (window && wxDynamicCast(window, wxSpinButton)) return window;
    return nullptr;
}

long upDownWindowProc(wxWindow* window, wxEvent& event, bool& handled) {
    auto found = upDownWindowTable().find(window);
    if (found == upDownWindowTable().end()) {
        // A window with no entry has its event marked as handled, which stops it. An entry must
        // therefore exist for as long as the handler is on the window.
        handled = true;
        return 0;
    }
    // A copy of the shared pointer keeps the mapping alive through the call, even if handling the
    // event erases the table entry.
    std::shared_ptr<CProcMapping> mapping = found->second;
    handled = false;
    return mapping->override->onUpDownControlMessage(window, event, mapping->provider.get(), handled);
}

namespace {

// Pushed onto a skinned up-down child: its events reach the up-down painter first.
class CUpDownEventHandler : public wxEvtHandler {
public:
    explicit CUpDownEventHandler(wxWindow* window) : m_window(window) {}
    bool ProcessEvent(wxEvent& event) override {
        // Destroy events travel up from child windows, so the event's object is compared to act
        // only on the end of this window itself.
        if (event.GetEventType() == wxEVT_DESTROY && event.GetEventObject() == m_window) {
            // The order matters: the event runs through the chain while this handler is still
            // linked, then the handler is unlinked, the entry erased and the object deleted. After
            // the delete only the local result may be used.
            const bool result = wxEvtHandler::ProcessEvent(event);
            m_window->RemoveEventHandler(this);
            upDownWindowTable().erase(m_window);
            delete this;
            return result;
        }
        // Events that come up from other windows pass straight on, so the up-down painter sees
        // only those of its own control.
        if (event.GetEventObject() == m_window) {
            bool handled = false;
            try {
                upDownWindowProc(m_window, event, handled);
            } catch (const std::exception& e) {
                // The control keeps wx's own handling of this event.
                handled = false;
                vesk::getGlobal<vesk::ILogManager>()->error(
                    "skin", vesk::String::fromStdString(std::string("skinning an up-down control: ") + e.what()));
            }
            if (handled) return true;
        }
        return wxEvtHandler::ProcessEvent(event);
    }

private:
    wxWindow* m_window;
};

}  // namespace

void CSkinnedNotebookPainter::paint(wxWindow* window, const wxSize& size, wxDC& dc) {
    dc.SetFont(getFont());
    std::vector<wxString> texts;
    int selection = -1;
    bool onTop = true;
    // Any other window leaves the list of texts empty, and drawNotebook then draws just a bordered
    // box.
    if (auto* book = wxDynamicCast(window, wxNotebook)) {
        for (size_t i = 0; i < book->GetPageCount(); ++i) texts.push_back(removeAmpersands(book->GetPageText(i)));
        selection = book->GetSelection();
        onTop = !(book->GetWindowStyleFlag() & wxBK_BOTTOM);
    }
    drawNotebook(dc, m_colours, layoutNotebookTabs(dc, texts, size, onTop, selection), size);
}

long CSkinnedNotebookPainter::handleMessage(wxWindow* window, wxEvent& event, bool& handled) {
    if (event.GetEventType() == wxEVT_SIZE) {
        const wxWindowList& children = window->GetChildren();
        wxWindow* upDown = findUpDownChild(std::vector<wxWindow*>(children.begin(), children.end()));
        // Size events come often, so the table is asked first: without the check each one would
        // push another handler onto the same control.
        if (upDown && !upDownWindowTable().count(upDown)) {
            auto mapping = std::make_shared<CProcMapping>();
            mapping->kind = PainterUpDownControl;
            mapping->override = m_upDownOverride;
            mapping->provider = m_provider;
            mapping->handler = nullptr;
            // The entry goes in before the handler is pushed, because the handler looks its window
            // up at every event and an event without an entry is swallowed. The Update below
            // paints at once and needs the entry already.
            upDownWindowTable()[upDown] = mapping;
            upDown->PushEventHandler(new CUpDownEventHandler(upDown));
            upDown->Refresh(false);
            upDown->Update();
        }
    }
    return nativeAwareBase(*this, window, event, handled);
}

CSkinnedUpDownControlPainter::CSkinnedUpDownControlPainter(vesk::gui::IBaseSkinProvider* provider)
    : CSkinnedPainterBase(provider) {
    for (int i = 0; i < 4; ++i) {
        // Both sets of four consecutive ids follow the state order of upDownStateOf. Backgrounds
        // stretch and are loaded here once, while glyphs are kept as addresses, to be rendered at
        // each size in lookFor.
        m_background[i] = loadSkinBitmap(*provider, UpDownButton_Background_Normal + i);
        m_glyphUris[i] = imageUri(*provider, UpDownButton_Normal + i);
    }
}

const UpDownLook& CSkinnedUpDownControlPainter::lookFor(const wxSize& size, bool horizontal) {
    // The key is the size as if the halves were stacked, so a 40 by 20 horizontal control and a 20
    // by 40 vertical one share an entry. The glyphs are stored unturned, and drawUpDown turns
    // them.
    const int W = horizontal ? size.y : size.x, H = horizontal ? size.x : size.y;
    auto found = m_looks.find({W, H});
    if (found != m_looks.end()) return found->second;
    const int m = wxutil::scaleByDPI(m_provider->getSize(UpDownButtonMargin));
    UpDownLook look;
    for (int i = 0; i < 4; ++i) {
        look.background[i] = m_background[i];
        // The same size that layoutUpDown works out before its swap: for a key of 20 by 40 and a
        // margin of 3 that is 14 by 14. paint must scale the margin in the same way, or the glyphs
        // would sit off their place.
        look.glyphs[i] = renderAt(m_glyphUris[i].get(), std::max(W - 2 * m, 1), std::max(H / 2 - 2 * m, 1));
    }
    return m_looks.emplace(std::make_pair(W, H), look).first->second;
}

void CSkinnedUpDownControlPainter::paint(wxWindow* window, const wxSize& size, wxDC& dc) {
    UpDownState state;
    state.horizontal = window->HasFlag(wxSP_HORIZONTAL);
    state.enabled = window->IsEnabled();
    state.hotPart = m_hotPart;
    state.pressedPart = m_pressedPart;
    drawUpDown(dc, lookFor(size, state.horizontal), state,
               wxutil::scaleByDPI(m_provider->getSize(UpDownButtonMargin)), size);
}

long CSkinnedUpDownControlPainter::handleMessage(wxWindow* window, wxEvent& event, bool& handled) {
    const wxEventType type = event.GetEventType();
    if (auto* mouse = dynamic_cast<wxMouseEvent*>(&event)) {
        const int part = upDownPartAt(mouse->GetPosition(), window->GetSize(), window->HasFlag(wxSP_HORIZONTAL));
        // target picks the field an event changes, hot or pressed, and stays null for the other
        // mouse events. Releasing or leaving writes 0, which matches neither half.
        int* target = nullptr;
        int value = part;
        if (type == wxEVT_MOTION || type == wxEVT_ENTER_WINDOW) target = &m_hotPart;
        if (type == wxEVT_LEFT_DOWN) target = &m_pressedPart;
        if (type == wxEVT_LEFT_UP) target = &m_pressedPart, value = 0;
        if (type == wxEVT_LEAVE_WINDOW) target = &m_hotPart, value = 0;
        // Moving within one half changes nothing and so causes no repaint; only crossing to the
        // other half, entering, leaving or a button change does.
        if (target && *target != value) {
            *target = value;
            window->Refresh(false);
        }
    }
    return nativeAwareBase(*this, window, event, handled);
}

CSkinnedProgressBarPainter::CSkinnedProgressBarPainter(vesk::gui::IBaseSkinProvider* provider)
    : CSkinnedPainterBase(provider) {
    m_look.background = loadSkinBitmap(*provider, ProgressBar_Background);
    m_look.done = loadSkinBitmap(*provider, ProgressBar_Done);
    m_look.overlayTile = loadSkinBitmap(*provider, ProgressBar_ProgressOverlayRepeat).bitmap;
}

void CSkinnedProgressBarPainter::paint(wxWindow* window, const wxSize& size, wxDC& dc) {
    int low = 0, high = 100, position = 0;
    if (auto* gauge = wxDynamicCast(window, wxGauge)) high = gauge->GetRange(), position = gauge->GetValue();
    // Recomposed only when the size, range or position changed.
    if (!m_composite.IsOk() || m_composite.GetSize() != size || low != m_low || high != m_high || position != m_position) {
        // The scaled tile serves every width and position of one height.
        if (m_look.overlayTile.IsOk() && (!m_scaledOverlayTile.IsOk() || m_scaledOverlayTile.GetHeight() != size.y)) {
            m_scaledOverlayTile = scaleOverlayTile(m_look, size.y);
            ++m_overlayScalings;
        }
        // Passing the kept tile saves scaling it at each step of the progress; composeProgressBar
        // still checks that its height fits.
        m_composite = composeProgressBar(m_look, low, high, position, size, &m_scaledOverlayTile);
        m_low = low, m_high = high, m_position = position;
        ++m_compositions;
    }
    // The window's colour and the enabled state are left out of the cached composite and applied
    // at each paint, so a change of either shows without composing again.
    fillRect(dc, getWindowColour(window, FormBackground), wxRect(0, 0, size.x, size.y));
    drawWithAlpha(dc, fadedOrSame(m_composite, window->IsEnabled()), 0, 0);
}

CSkinnedTrackBarPainter::CSkinnedTrackBarPainter(vesk::gui::IBaseSkinProvider* provider) : CSkinnedPainterBase(provider) {
    m_look.track = loadSkinBitmap(*provider, TrackBarTrackComplete);
    m_look.trackLeft = loadSkinBitmap(*provider, TrackBarTrackLeft);
    m_look.thumb = loadSkinBitmap(*provider, TrackBarThumb);
}

void CSkinnedTrackBarPainter::paint(wxWindow* window, const wxSize& size, wxDC& dc) {
    // The start position, as trackBarThumbCentre gives for its lowest value, is used for a window
    // that is not a slider.
    int centre = std::min(size.x, size.y) / 2;
    if (auto* slider = wxDynamicCast(window, wxSlider))
        centre = trackBarThumbCentre(size, slider->GetMin(), slider->GetMax(), slider->GetValue());
    drawTrackBar(dc, m_look, centre, window->IsEnabled(), getWindowColour(window, FormBackground), size);
}

long CSkinnedTrackBarPainter::handleMessage(wxWindow* window, wxEvent& event, bool& handled) {
    // The thumb is drawn from the slider's value, so each change of value has to bring a repaint.
    if (event.GetEventType() == wxEVT_SLIDER || event.GetEventType() == wxEVT_SCROLL_CHANGED) window->Refresh(false);
    return nativeAwareBase(*this, window, event, handled);
}

CSkinnedMenuPainter::CSkinnedMenuPainter(vesk::gui::IBaseSkinProvider* provider)
    : CSkinnedPainterBase(provider), m_colours(makeMenuColours(*provider)) {}

// Menus have a font of their own in the skin. measure and draw both set it first, since a width
// measured in another font would not fit the text drawn.
wxFont CSkinnedMenuPainter::getFont() { return makeSkinFont(*m_provider, MenuDefault); }

wxSize CSkinnedMenuPainter::measure(wxDC& dc, const MenuItemState& item) {
    dc.SetFont(getFont());
    return measureMenuItem(dc, item);
}

void CSkinnedMenuPainter::draw(wxDC& dc, const MenuItemState& item, const wxRect& rect) {
    dc.SetFont(getFont());
    drawMenuItem(dc, m_colours, item, rect);
}

// wx's header window has no class of its own; wx names it.
bool isListViewHeader(const wxWindow* window) {
    return window && wxDynamicCast(window->GetParent(), wxListCtrl) && window->GetName() == "wxlistctrlcolumntitles";
}

// m_self is a token for queued calls: they hold it weakly, and it expires with the painter.
// m_recordedWidths is shared in the same manner with the destroy handlers bound to the lists,
// which may outlive the painter.
CSkinnedListViewPainter::CSkinnedListViewPainter(vesk::gui::IBaseSkinProvider* provider, int mode)
    : CSkinnedPainterBase(provider), m_mode(mode),
      m_recordedWidths(std::make_shared<std::map<const wxWindow*, int>>()),
      m_self(std::make_shared<CSkinnedListViewPainter*>(this)) {
    m_colours = {getSkinColour(ListViewHeaderBackground), getSkinColour(ListViewHeaderGripper),
                 getSkinColour(FormForeground), getSkinColour(FormForegroundDisabled)};
    m_look.thumbNormal = loadSkinBitmap(*provider, ScrollbarThumb);
    m_look.thumbHot = loadSkinBitmap(*provider, ScrollbarThumbHover);
    m_look.thumbDisabled = loadSkinBitmap(*provider, ScrollbarThumbDisabled);
    m_look.buttonBackground = getSkinColour(ScrollbarButtonBackground);
    m_look.background = getSkinColour(ScrollbarBackground);
    m_look.corner = getSkinColour(FormBackground);
    m_look.arrowNormal = imageUri(*provider, ScrollbarButton_Normal);
    m_look.arrowPressed = imageUri(*provider, ScrollbarButton_Pressed);
    m_look.arrowDisabled = imageUri(*provider, ScrollbarButton_Disabled);
}

CSkinnedListViewPainter::~CSkinnedListViewPainter() = default;

long CSkinnedListViewPainter::handleMessage(wxWindow* window, wxEvent& event, bool& handled) {
    // Only the header window is painted through the base class. For the list itself this method
    // watches sizes and returns 0 with handled as it was, so wx goes on with the event.
    if (isListViewHeader(window)) return CSkinnedPainterBase::handleMessage(window, event, handled);
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_SIZE || type == wxEVT_MOVE || (m_mode == 0 && type == wxEVT_LIST_COL_END_DRAG)) {
        // After wx has laid the window out for its new size, place or column width.
        wxWeakRef<wxWindow> weak(window);
        window->CallAfter([self = std::weak_ptr<CSkinnedListViewPainter*>(m_self), weak] {
            auto painter = self.lock();
            // Painter or window may be gone by the time the queued call runs; in either case there
            // is nothing left to do.
            if (!painter || !weak) return;
            // The column is stretched before the bars are synced, because a new column width can
            // change the range of the horizontal bar.
            if ((*painter)->m_mode == 0) (*painter)->stretchLastColumn(weak.get());
            (*painter)->syncScrollBars(weak.get());
        });
    }
    return 0;
}

void CSkinnedListViewPainter::paint(wxWindow* window, const wxSize& size, wxDC& dc) {
    auto* list = wxDynamicCast(window->GetParent(), wxListCtrl);
    // Past the last column: the header's background without a gripper.
    fillRect(dc, m_colours.background, wxRect(0, 0, size.x, size.y));
    if (!list) return;
    dc.SetFont(getFont());
    // The header scrolls with the items.
    int x = -list->CalcUnscrolledPosition(wxPoint(0, 0)).x;
    for (int i = 0; i < list->GetColumnCount(); ++i) {
        const int width = list->GetColumnWidth(i);
        wxListItem column;
        // GetColumn fills only the fields named in the mask, so without this the title would come
        // back empty.
        column.SetMask(wxLIST_MASK_TEXT);
        list->GetColumn(i, column);
        drawHeaderItem(dc, m_colours, column.GetText(), list->IsEnabled(), wxRect(x, 0, width, size.y));
        x += width;
    }
}

void CSkinnedListViewPainter::stretchLastColumn(wxWindow* listView) {
    auto* list = wxDynamicCast(listView, wxListCtrl);
    if (!list || !list->InReportView()) return;
    const int n = list->GetColumnCount();
    if (n < 1) return;
    int lastLeft = 0;
    for (int i = 0; i + 1 < n; ++i) lastLeft += list->GetColumnWidth(i);
    const int width = list->GetColumnWidth(n - 1);
    auto recorded = m_recordedWidths->find(list);
    // The width at the first call is kept as the column's minimum. Taking the current width each
    // time would take a stretched width for the minimum, and the column could grow but not shrink
    // again with the list.
    if (recorded == m_recordedWidths->end()) {
        recorded = m_recordedWidths->emplace(list, width).first;
        // A later list at the same address is not taken for this one.
        list->Bind(wxEVT_DESTROY, [widths = std::weak_ptr<std::map<const wxWindow*, int>>(m_recordedWidths),
                                   list](wxWindowDestroyEvent& event) {
            // The event's object is checked because destroy events of the list's children arrive
            // here too. The lock fails once the painter is gone, and then there is no map left to
            // clear.
            if (auto map = widths.lock(); map && event.GetEventObject() == list) map->erase(list);
            event.Skip();
        });
    }
    const int wanted = stretchedLastColumnWidth(recorded->second, list->GetClientSize().x, lastLeft);
    // Setting the width only when it differs avoids a needless new layout of the list after each
    // size or move event.
    if (wanted != width) list->SetColumnWidth(n - 1, wanted);
}

// With a page of 0 the range is made 0 as well, which leaves wx nothing to scroll and lets the bar
// go; otherwise the range passes through unchanged.
int syncedScrollRange(int page, int range) { return page == 0 ? 0 : range; }

void CSkinnedListViewPainter::syncScrollBars(wxWindow* window) {
    // Native widgets keep GTK's own bars.
    if (!paintsItself(window)) return;
    for (const auto& [orient, style] : {std::pair{wxVERTICAL, wxVSCROLL}, std::pair{wxHORIZONTAL, wxHSCROLL}}) {
        // A bar the window was not made with is left alone; the others are set again with their
        // own position and page, so only the range can change.
        if (!window->HasFlag(style)) continue;
        const int page = window->GetScrollThumb(orient);
        window->SetScrollbar(orient, window->GetScrollPos(orient), page,
                             syncedScrollRange(page, window->GetScrollRange(orient)), true);
    }
}

void CSkinnedListViewPainter::drawScrollPart(wxDC& dc, int part, unsigned state, bool vertical, const wxRect& rect) {
    if (rect.width <= 0 || rect.height <= 0) return;
    // The namespace is spelled out because the member of the same name hides the free function.
    // Arrows take the path below instead, which keeps its rendered glyphs between paints.
    if (part != ScrollStartArrow && part != ScrollEndArrow) return common::skin::drawScrollPart(dc, m_look, part, state, vertical, rect);
    fillRect(dc, m_look.buttonBackground, rect);
    drawArrow(rect, state, dc, scrollArrowTurns(part, vertical));
}

void CSkinnedListViewPainter::drawArrow(const wxRect& rect, unsigned state, wxDC& dc, int quarterTurns) {
    wxRect inner = rect;
    inner.Deflate(wxutil::scaleByDPI(m_provider->getSize(ScrollbarButtonMargin)));
    const wxSize size(std::max(inner.width, 1), std::max(inner.height, 1));
    // The three state glyphs are rendered together, for the first arrow and then only when the
    // inner size changes. The count at 0 marks an empty cache, so no special size is needed for
    // that.
    if (m_arrowRenderings == 0 || m_arrowSize != size) {
        const vesk::IURI* uris[] = {m_look.arrowNormal.get(), m_look.arrowPressed.get(), m_look.arrowDisabled.get()};
        for (int i = 0; i < 3; ++i) m_arrowGlyphs[i] = renderAt(uris[i], size.x, size.y);
        m_arrowSize = size;
        ++m_arrowRenderings;
    }
    // The index follows the uris order above: 0 normal, 1 pressed, 2 disabled. As in the free
    // drawScrollPart, pressed wins over disabled.
    const wxBitmap& glyph = (state & ScrollPressed) ? m_arrowGlyphs[1] : (state & ScrollDisabled) ? m_arrowGlyphs[2] : m_arrowGlyphs[0];
    if (!glyph.IsOk()) return;
    const wxBitmap shown = quarterTurns % 4 == 0 ? glyph : rotateQuarterTurns(glyph, quarterTurns);
    // Centred by the turned bitmap's own size, since a quarter turn swaps width and height.
    drawWithAlpha(dc, shown, rect.x + (rect.width - shown.GetWidth()) / 2, rect.y + (rect.height - shown.GetHeight()) / 2);
}

}  // namespace common::skin
