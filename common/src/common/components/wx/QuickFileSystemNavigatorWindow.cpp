/*
 * Keeps one measured item per path level, draws them as two-tone buttons and turns clicks into
 * listener calls or a sub-folder menu. setItems rebuilds the item list and may put a folder icon
 * in front. The items get their rectangles in layout, which runs inside paintTo, so mouse hits
 * find nothing until the bar has been painted. onMouseMove records the hovered item and whether
 * the pointer is on its arrow, and onLeftDown acts on that record, not on its own point. Menu
 * entries live in m_menuEntries while the menu is up, and a command id is an offset into that
 * array.
 */
#include "common/components/wx/QuickFileSystemNavigatorWindow.h"

#include <algorithm>
#include <memory>

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include "common/skin/SkinTraverser.h"
#include "vesk/Exception.h"
#include "vesk/gui/win32/WxFileNames.h"
#include "vesk/win32/IconFactory.h"
#include "wxutil/Utils.h"

namespace common::components::wx {

namespace {

constexpr int kFirstMenuId = 13431;
// Caps both the menu and the id range bound in the constructor: entries get the ids 13431 to
// 14430, so a larger cap widens the block of ids this window claims.
constexpr int kMaxMenuEntries = 1000;

// Darkens for factors from 0 to 1 and truncates: 240 at 0.9 gives 216. A factor above 1 could
// leave the range of a byte. The result is opaque whatever alpha came in.
wxColour scaled(const wxColour& c, double f) {
    return wxColour(static_cast<unsigned char>(c.Red() * f), static_cast<unsigned char>(c.Green() * f),
                    static_cast<unsigned char>(c.Blue() * f), 255);
}

// The lowest byte is red: 0x0000FF gives pure red, 0xFF0000 pure blue.
wxColour fromSkin(uint32_t bgr) { return wxColour(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// The bar only shows names (each item keeps its URI), so a kept byte shows as U+FFFD.
wxString shownName(const vesk::String& text) {
    return text.isNull() ? wxString() : vesk::gui::win32::shownFileName(wxString::FromUTF8(text.toStdString()));
}

// Gives the caller its own clone of the first root that is a URI, skipping other objects, or null
// when there is none.
vesk::P<vesk::IURI> firstRoot(vesk::IFileSystem* fileSystem) {
    vesk::P<vesk::IConstEnum> roots = fileSystem->getRootURIs();
    while (roots && roots->hasMore()) {
        vesk::PC<vesk::IBase> next = roots->nextConst();
        if (const auto* uri = vesk::dynamicCast<vesk::IURI>(next.get())) return uri->clone();
    }
    return nullptr;
}

// Two-tone button: the border and the upper colour over the whole rectangle, the lower half below.
void drawTwoTone(wxDC& dc, const wxRect& r, const wxColour& border, const wxColour& upper, const wxColour& lower) {
    dc.SetPen(wxPen(border, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(upper, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(r);
    dc.SetPen(wxPen(lower, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(lower, wxBRUSHSTYLE_SOLID));
    // Starts one pixel in from the left and stops one short of the right and bottom, so the border
    // drawn above stays visible. With a height of 24 the lower half covers rows 12 to 22 and row
    // 23 keeps the border; an odd height gives the extra row to the lower half.
    dc.DrawRectangle(r.x + 1, r.y + r.height / 2, r.width - 2, r.height - r.height / 2 - 1);
}

// Lays a black bitmap over the button whose alpha fades from the top and left edges inwards, which
// makes the button look sunken. It must be drawn after the button and its text, since it darkens
// what is already there.
void drawPressedShadow(wxDC& dc, const wxRect& r) {
    // Smaller rectangles have no room for the three-pixel fade inside their border; past this
    // check w is at least 3 and h at least 5.
    if (r.width < 5 || r.height < 5) return;
    const int w = r.width - 2, h = r.height;
    wxImage image(w, h, true);
    image.InitAlpha();
    unsigned char* alpha = image.GetAlpha();
    // InitAlpha leaves an image without a mask fully opaque, so the alpha is cleared before the
    // two edges are written.
    std::fill(alpha, alpha + size_t(w) * size_t(h), 0);
    const unsigned char levels[3] = {134, 68, 2};
    for (int row = 0; row < 3 && row < h; ++row)
        for (int x = 0; x < w; ++x) alpha[size_t(row) * w + x] = levels[row];
    // The last row stays transparent: the bitmap is as high as the rectangle but is drawn one
    // pixel down, so that row falls just below it.
    for (int y = 0; y + 1 < h; ++y)
        for (int x = 0; x < 3 && x < w; ++x) {
            unsigned char& a = alpha[size_t(y) * w + x];
            // The larger value wins where the edges meet. At row 0, column 2 the top edge's 134
            // stays instead of the left edge's 2.
            a = std::max(a, levels[x]);
        }
    dc.DrawBitmap(wxBitmap(image), r.x + 1, r.y + 1, true);
}

}  // namespace

CQuickFileSystemNavigatorItem::CQuickFileSystemNavigatorItem(const vesk::String& name, vesk::IFileSystem* fileSystem,
                                                             vesk::IIconFactory* iconFactory, const vesk::IURI* uri)
    : m_name(name),
      m_fileSystem(vesk::P<vesk::IFileSystem>::share(fileSystem)),
      m_iconFactory(vesk::P<vesk::IIconFactory>::share(iconFactory)),
      m_uri(uri ? vesk::adopt<vesk::IURI>(new vesk::CURI(uri)) : vesk::P<vesk::IURI>()) {}

CQuickFileSystemNavigatorWindow::CMeasuredItem::CMeasuredItem(IQuickFileSystemNavigatorItem* item)
    : m_item(vesk::P<IQuickFileSystemNavigatorItem>::share(item)) {}

// Depends on the font selected in the DC, so layout must run with the same font that draw later
// uses. paintTo sets it before both.
wxSize CQuickFileSystemNavigatorWindow::CMeasuredItem::measure(wxDC& dc) {
    return dc.GetTextExtent(shownName(m_item->getName()));
}

void CQuickFileSystemNavigatorWindow::CMeasuredItem::draw(wxDC& dc, int x, int y) {
    dc.DrawText(shownName(m_item->getName()), x, y);
}

CQuickFileSystemNavigatorWindow::CPopupMenuRefData::CPopupMenuRefData(vesk::IFileSystem* fs, vesk::IIconFactory* f,
                                                                      const vesk::IURI* u)
    : fileSystem(vesk::P<vesk::IFileSystem>::share(fs)),
      iconFactory(vesk::P<vesk::IIconFactory>::share(f)),
      uri(u ? vesk::adopt<vesk::IURI>(new vesk::CURI(u)) : vesk::P<vesk::IURI>()) {}

// Builds the scheme in two stages: the base colours from the skin or the defaults, then the
// pressed shades from whichever base was chosen. A new base colour for buttons needs its pressed
// shade added at the end, or the pressed state will not follow it.
NavigatorColours makeNavigatorColours(vesk::gui::IBaseSkinProvider* skinProvider) {
    NavigatorColours c;
    bool skinned = false;
    if (skinProvider) {
        try {
            // Everything that reads the skin comes before the first assignment to c, so a provider
            // that throws leaves no half-skinned scheme behind.
            const wxColour fg = fromSkin(skinProvider->getColour(0));
            const wxColour bg = fromSkin(skinProvider->getColour(2));
            const wxColour dim = scaled(fg, 0.6);
            c.text = fg;
            c.hoverText = bg;
            c.gradientTop = bg;
            c.gradientBottom = scaled(bg, 0.9);
            c.background = bg;
            c.border = fg;
            // With a skin, hot and cold buttons share one colour for border and both halves, so
            // label and arrow look alike wherever the pointer is. Only the default scheme tells
            // them apart.
            c.hotBorder = c.coldBorder = c.hotUpper = c.coldUpper = c.hotLower = c.coldLower = dim;
            skinned = true;
        } catch (const std::exception&) {
            // A skin without these colours keeps the default scheme.
        }
    }
    if (!skinned) {
        c.text = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
        c.hoverText = c.text;
        c.gradientTop = wxColour("#FFFFFF");
        c.gradientBottom = wxColour("#D2E0F0");
        c.background = wxColour("#FFFFFF");
        c.border = wxColour("#828790");
        c.hotBorder = wxColour("#3C7FB1");
        c.coldBorder = wxColour("#8E8F8F");
        c.hotUpper = wxColour("#E4F4FD");
        c.coldUpper = wxColour("#F0F0F0");
        c.hotLower = wxColour("#ABDCF7");
        c.coldLower = wxColour("#D0D0D0");
    }
    c.hotUpperPressed = scaled(c.hotUpper, 0.9);
    c.coldUpperPressed = scaled(c.coldUpper, 0.9);
    c.hotLowerPressed = scaled(c.hotLower, 0.9);
    c.coldLowerPressed = scaled(c.coldLower, 0.9);
    return c;
}

// Both glyphs come from the same triangle, 4 by 7 pixels pointing right or 7 by 4 pointing down.
// For the right arrow, column 0 fills rows 0 to 6, column 1 rows 1 to 5, and column 3 only row 3,
// the tip.
wxBitmap makeArrowGlyph(bool down, const wxColour& colour) {
    const int w = down ? 7 : 4, h = down ? 4 : 7;
    wxImage image(w, h, false);
    image.InitAlpha();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A right triangle: column k covers rows k..6-k; the down one is its transpose.
            const int along = down ? y : x, across = down ? x : y;
            const bool on = across >= along && across <= 6 - along;
            // The colour is written for transparent pixels too, because the image was created
            // without clearing its data.
            image.SetRGB(x, y, colour.Red(), colour.Green(), colour.Blue());
            image.SetAlpha(x, y, on ? 255 : 0);
        }
    return wxBitmap(image);
}

wxBitmap loadIconBitmap(vesk::IIconFactory* factory, const vesk::IURI& iconURI, int side) {
    vesk::P<vesk::IIcon> icon = factory->loadIcon(iconURI, side, side);
    auto* native = vesk::castTo<vesk::win32::IWin32Icon>(icon.get());
    wxIcon wx = vesk::win32::toWxIcon(native->getHandle());
    // An unusable icon is reported by an invalid bitmap, not an exception, so callers check IsOk.
    // Loading itself may still throw through to them.
    if (!wx.IsOk()) return wxBitmap();
    wxBitmap bitmap;
    bitmap.CopyFromIcon(wx);
    // The size passed to loadIcon is not relied on: an icon of another size is scaled here, so a
    // valid result is exactly side by side pixels.
    if (bitmap.GetWidth() != side || bitmap.GetHeight() != side) {
        wxImage image = bitmap.ConvertToImage();
        bitmap = wxBitmap(image.Scale(side, side, wxIMAGE_QUALITY_BICUBIC));
    }
    return bitmap;
}

CQuickFileSystemNavigatorWindow::CQuickFileSystemNavigatorWindow(wxWindow* parent, wxWindowID id,
                                                                 vesk::gui::IBaseSkinProvider* skinProvider,
                                                                 const wxPoint& pos, const wxSize& size, long style,
                                                                 const wxString& name)
    : m_menuEntries(vesk::createArray(10)),
      m_items(vesk::createArray(10)),
      m_skinProvider(vesk::P<vesk::gui::IBaseSkinProvider>::share(skinProvider)) {
    // Painted whole through a buffer, so the bar does not flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The base class was default-constructed, so the native window comes into being only here,
    // after the background style has been set.
    Create(parent, id, pos, size, style, name);
    {
        wxBitmap scratch(100, 100);
        wxMemoryDC dc(scratch);
        dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
        const wxSize text = dc.GetTextExtent("Qq");
        // Leaves the width free and makes room for one text line plus the margin above and below,
        // the same margin layout and paintTo use around the items. A text height of 16 gives a
        // minimum of 26.
        SetMinSize(wxSize(-1, text.GetHeight() + 2 * m_margin));
    }
    m_colours = makeNavigatorColours(m_skinProvider.get());
    m_rightArrowGlyph = makeArrowGlyph(false, *wxBLACK);
    m_greyRightArrowGlyph = makeArrowGlyph(false, wxColour("#7E7E7E"));
    m_downArrowGlyph = makeArrowGlyph(true, *wxBLACK);

    Bind(wxEVT_PAINT, &CQuickFileSystemNavigatorWindow::onPaint, this);
    // The border and the gradient span the whole client area, so a new size invalidates all of it
    // and not just the uncovered strip.
    Bind(wxEVT_SIZE, [this](wxSizeEvent&) { Refresh(); });
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) {
        m_pressed = false;
        Refresh();
    });
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) { onLeftDown(e.GetPosition()); });
    Bind(wxEVT_MOTION, [this](wxMouseEvent& e) { onMouseMove(e.GetPosition()); });
    Bind(wxEVT_ENTER_WINDOW, [](wxMouseEvent&) {});
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent&) {
        // Opening the menu can take the pointer off the bar. The hovered arrow must stay drawn as
        // pressed until showFolderMenu resets the state itself.
        if (m_menuOpen) return;
        m_hoverIndex = -1;
        m_pressed = false;
        Refresh();
    });
    // The range is inclusive and reaches one id past the last possible entry; onFolderMenuCommand
    // rejects any id without an entry.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent& e) { onFolderMenuCommand(e.GetId()); }, kFirstMenuId,
        kFirstMenuId + kMaxMenuEntries);
}

CQuickFileSystemNavigatorWindow::~CQuickFileSystemNavigatorWindow() = default;

// Listeners are plain pointers the window does not own, so each must be removed before it is
// destroyed. One added twice is called twice and needs removing twice.
void CQuickFileSystemNavigatorWindow::addListener(IQuickFileSystemNavigatorPanelListener* listener) {
    m_listeners.push_back(listener);
}

void CQuickFileSystemNavigatorWindow::removeListener(IQuickFileSystemNavigatorPanelListener* listener) {
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it != m_listeners.end()) m_listeners.erase(it);
}

// Any index outside the list gives null, which lets callers pass the hover index -1 unchecked. The
// pointer is borrowed from m_items and must not be kept across setItems.
CQuickFileSystemNavigatorWindow::IMeasuredItem* CQuickFileSystemNavigatorWindow::getItem(int index) const {
    if (index < 0 || index >= m_items->getCount()) return nullptr;
    return vesk::dynamicCast<IMeasuredItem>(m_items->get(index));
}

// On an empty bar this asks for index -1 and so gives null. The icon goes in front of the levels,
// so the last item is still the deepest level.
vesk::P<CQuickFileSystemNavigatorWindow::IMeasuredItem> CQuickFileSystemNavigatorWindow::getLastItem() {
    return vesk::P<IMeasuredItem>::share(getItem(m_items->getCount() - 1));
}

// Replaces the whole bar; a null array empties it, and elements that are not navigator items are
// skipped. Because each level gets a new wrapper without a rectangle, the next paint measures
// everything again.
void CQuickFileSystemNavigatorWindow::setItems(vesk::IArray* items) {
    m_items->clear();
    for (int32_t i = 0; items && i < items->getCount(); ++i)
        if (auto* item = vesk::dynamicCast<IQuickFileSystemNavigatorItem>(items->get(i))) {
            vesk::P<IMeasuredItem> measured(vesk::adopt(new CMeasuredItem(item)));
            m_items->add(measured.get());
        }
    // A hover index beyond the new list would point at an item that is gone, so it is dropped; one
    // that still fits is kept.
    if (m_hoverIndex >= m_items->getCount()) m_hoverIndex = -1;

    wxBitmap folderIcon;
    if (IMeasuredItem* last = getItem(m_items->getCount() - 1)) {
        vesk::P<IQuickFileSystemNavigatorItem> item = last->getNavigatorItem();
        vesk::P<vesk::IURI> uri = item ? item->getURI() : nullptr;
        vesk::P<vesk::IFileSystem> fileSystem = item ? item->getFileSystem() : nullptr;
        vesk::P<vesk::IIconFactory> factory = item ? item->getIconFactory() : nullptr;
        // The icon is optional: without a non-empty URI, a file system and an icon factory on the
        // deepest level, the bar simply starts with the first name.
        if (uri && !uri->isEmpty() && fileSystem && factory) {
            try {
                vesk::P<vesk::IFileObject> object = fileSystem->getFileObject(*uri);
                vesk::P<vesk::IURI> iconURI = object ? object->getIconURI(true) : nullptr;
                if (iconURI) {
                    const int side = wxutil::scaleByDPI(16);
                    wxBitmap icon = loadIconBitmap(factory.get(), *iconURI, side);
                    if (icon.IsOk()) {
                        folderIcon.Create(side, side);
                        // The icon is flattened onto a filled square because CIconItem draws its
                        // bitmap without transparency. The memory DC ends with this block, which
                        // releases folderIcon before it is copied into the item.
                        wxMemoryDC dc(folderIcon);
                        const wxColour fill = m_skinProvider ? m_colours.background
                                                             : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
                        dc.SetPen(wxPen(fill));
                        dc.SetBrush(wxBrush(fill));
                        dc.DrawRectangle(0, 0, side, side);
                        dc.DrawBitmap(icon, 0, 0, true);
                    }
                }
            } catch (const std::exception&) {
                // The bar goes without a folder icon.
                folderIcon = wxBitmap();
            }
        }
    }
    if (folderIcon.IsOk()) {
        vesk::P<IMeasuredItem> iconItem(vesk::adopt(new CIconItem(folderIcon)));
        // Shifts the levels by one: with an icon shown, the top level is item 1, not 0. Code that
        // maps an item index to a path level has to allow for this.
        m_items->insert(0, iconItem.get());
    }
    Refresh();
}

// Places the items from left to right. An item that already has a rectangle keeps it and only
// moves the offset on, so text is measured once per setItems and not on each paint.
void CQuickFileSystemNavigatorWindow::layout(wxDC& dc) {
    const int originX = m_margin, originY = m_margin;
    int offset = 0;
    for (int32_t i = 0; i < m_items->getCount(); ++i) {
        IMeasuredItem* item = getItem(i);
        if (!item) continue;
        if (!item->isLaidOut()) {
            const wxSize size = item->measure(dc);
            item->setSize(size);
            // The 17 extra pixels are a gap of 5 and the 12 of the arrow. A first item with text
            // 40 wide gets x 5 and width 57, its arrow starts at 50, and both end at pixel 61; the
            // next item starts at 67.
            item->setRect(wxRect(originX + offset, originY, size.GetWidth() + 17, size.GetHeight()));
            item->setArrowRect(wxRect(originX + offset + size.GetWidth() + 5, originY, 12, size.GetHeight()));
        }
        offset += item->getRect().GetWidth() + 5;
    }
}

// Draws only from the state passed in for hover and press, not from the members, but does store
// item rectangles through layout. Those rectangles are what onMouseMove tests against.
void CQuickFileSystemNavigatorWindow::paintTo(wxDC& dc, const wxSize& client, const PaintState& state) {
    dc.SetFont(*wxNORMAL_FONT);
    layout(dc);
    const NavigatorColours& c = m_colours;
    dc.SetPen(wxPen(c.border, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(c.background, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(0, 0, client.GetWidth(), client.GetHeight());
    dc.SetPen(*wxTRANSPARENT_PEN);
    // The inset of 2 leaves the one-pixel border and a one-pixel ring of plain background around
    // the gradient.
    dc.GradientFillLinear(wxRect(2, 2, client.GetWidth() - 4, client.GetHeight() - 4), c.gradientTop,
                          c.gradientBottom, wxDOWN);

    for (int32_t i = 0; i < m_items->getCount(); ++i) {
        IMeasuredItem* item = getItem(i);
        if (!item) continue;
        const wxRect r = item->getRect();
        // The painted button is larger than the hit rectangle. For the item at x 5 with width 57,
        // the frame covers pixels 0 to 49 and the arrow 49 to 62, sharing column 49 as a border;
        // the next item's frame begins at 62, so neighbours share a column too.
        const wxRect frame(r.x - m_margin, r.y - m_margin, r.width + m_margin - 12, r.height + 2 * m_margin);
        const wxRect arrow(frame.x + frame.width - 1, frame.y, m_margin / 2 + 12, frame.height);
        const bool hovered = i == state.hoverIndex;
        const bool pressed = hovered && state.pressed;
        if (hovered) {
            const wxColour& coldUpper = state.pressed ? c.coldUpperPressed : c.coldUpper;
            const wxColour& coldLower = state.pressed ? c.coldLowerPressed : c.coldLower;
            const wxColour& hotUpper = state.pressed ? c.hotUpperPressed : c.hotUpper;
            const wxColour& hotLower = state.pressed ? c.hotLowerPressed : c.hotLower;
            // Over the arrow, the label part turns cold while the arrow stays hot, showing that a
            // click opens the menu. Over the label both parts are hot.
            if (state.hoverOnArrow)
                drawTwoTone(dc, frame, c.coldBorder, coldUpper, coldLower);
            else
                drawTwoTone(dc, frame, c.hotBorder, hotUpper, hotLower);
            drawTwoTone(dc, arrow, c.hotBorder, hotUpper, hotLower);
        }
        const wxBitmap& glyph = pressed                ? m_downArrowGlyph
                                : item->hasMenuArrow() ? m_rightArrowGlyph
                                                       : m_greyRightArrowGlyph;
        // A pressed item shows the down arrow, moved one pixel to the right. The grey arrow is for
        // items without a menu, such as the folder icon.
        const int glyphX = (arrow.width - glyph.GetWidth()) / 2 + arrow.x + (pressed ? 1 : 0);
        const int glyphY = (client.GetHeight() - glyph.GetHeight()) / 2;
        dc.DrawBitmap(glyph, glyphX, glyphY, true);
        dc.SetTextForeground(hovered ? c.hoverText : c.text);
        item->draw(dc, r.x, frame.y + (frame.height - item->getSize().GetHeight()) / 2);
        if (pressed) {
            drawPressedShadow(dc, frame);
            drawPressedShadow(dc, arrow);
        }
    }
}

void CQuickFileSystemNavigatorWindow::onPaint(wxPaintEvent&) {
    wxBufferedPaintDC dc(this);
    paintTo(dc, GetClientSize(), getPaintState());
}

// Finds the item under the pointer and repaints only when the item or the arrow part changes.
// Items without a menu are passed over, so the folder icon, like the gaps between items, counts as
// the empty bar and a click there asks to edit the path.
void CQuickFileSystemNavigatorWindow::onMouseMove(const wxPoint& p) {
    for (int32_t i = 0; i < m_items->getCount(); ++i) {
        IMeasuredItem* item = getItem(i);
        if (!item || !item->getRect().Contains(p) || !item->hasMenuArrow()) continue;
        const bool onArrow = item->getArrowRect().Contains(p);
        if (onArrow != m_hoverOnArrow || i != m_hoverIndex) Refresh();
        m_hoverOnArrow = onArrow;
        m_hoverIndex = i;
        return;
    }
    if (m_hoverIndex != -1) {
        m_hoverOnArrow = false;
        m_hoverIndex = -1;
        Refresh();
    }
}

void CQuickFileSystemNavigatorWindow::onLeftDown(const wxPoint& p) {
    m_pressed = true;
    Refresh();
    // Iterating over a copy lets a listener add or remove listeners from its callback without
    // invalidating the loop.
    const std::vector<IQuickFileSystemNavigatorPanelListener*> listeners = m_listeners;
    IMeasuredItem* hovered = getItem(m_hoverIndex);
    if (!hovered) {
        for (auto* l : listeners) l->onEditPath();
        return;
    }
    vesk::P<IQuickFileSystemNavigatorItem> item = hovered->getNavigatorItem();
    if (m_hoverOnArrow) {
        {
            // The pressed arrow shows before the menu opens.
            wxClientDC client(this);
            // The buffer copies itself to the client DC when destroyed, so it must be declared
            // after that DC and both must end before the menu opens. A Refresh alone would only
            // paint later, from the event loop.
            wxBufferedDC dc(&client, GetClientSize());
            paintTo(dc, GetClientSize(), getPaintState());
        }
        // Disables the program's top-level windows for as long as the menu runs; they are enabled
        // again when this goes out of scope on return.
        wxWindowDisabler disabler;
        showFolderMenu(p, item.get());
        return;
    }
    // These references are taken before the first callback, since a listener may answer navigateTo
    // with setItems, which drops the items of the bar.
    vesk::P<vesk::IFileSystem> fileSystem = item ? item->getFileSystem() : nullptr;
    vesk::P<vesk::IIconFactory> factory = item ? item->getIconFactory() : nullptr;
    vesk::P<vesk::IURI> uri = item ? item->getURI() : nullptr;
    for (auto* l : listeners) l->navigateTo(fileSystem.get(), factory.get(), uri.get());
}

// Returns a menu the caller owns, or null when the item, its URI or its file system is missing. A
// folder without sub-folders gives an empty menu. Entries and menu items are added in step, so the
// entry at index n belongs to id 13431 + n.
wxMenu* CQuickFileSystemNavigatorWindow::buildFolderMenu(IQuickFileSystemNavigatorItem* item) {
    if (!item) return nullptr;
    vesk::P<vesk::IURI> uri = item->getURI();
    vesk::P<vesk::IFileSystem> fileSystem = item->getFileSystem();
    if (!uri || !fileSystem) return nullptr;
    vesk::P<vesk::IIconFactory> factory = item->getIconFactory();
    m_menuEntries->clear();
    auto menu = std::make_unique<wxMenu>();
    vesk::P<vesk::IFileObjectCursor> cursor;
    if (uri->isEmpty()) {
        // An empty URI cannot be browsed directly here, so the first root stands in. Without a
        // root the cursor stays null and the menu stays empty.
        if (vesk::P<vesk::IURI> root = firstRoot(fileSystem.get())) cursor = fileSystem->createBrowseCursor(*root);
    } else {
        cursor = fileSystem->createBrowseCursor(*uri);
    }
    const int side = wxutil::scaleByDPI(16);
    while (cursor && cursor->moveNext()) {
        if (cursor->isFile()) continue;
        vesk::P<vesk::IURI> entryURI = cursor->getURI();
        vesk::P<CPopupMenuRefData> entry(
            vesk::adopt(new CPopupMenuRefData(fileSystem.get(), factory.get(), entryURI.get())));
        m_menuEntries->add(entry.get());
        // The count is checked after adding: entry 1001 is taken out again and the loop ends,
        // which keeps array and menu equally long at 1000.
        if (m_menuEntries->getCount() > kMaxMenuEntries) {
            m_menuEntries->removeAt(m_menuEntries->getCount() - 1);
            break;
        }
        auto* menuItem = new wxMenuItem(menu.get(), kFirstMenuId - 1 + m_menuEntries->getCount(),
                                        shownName(cursor->getName()), wxEmptyString, wxITEM_NORMAL);
        // The icon keeps its alpha: GTK menus show the bitmap as it is.
        vesk::P<vesk::IURI> iconURI = cursor->getIconURI(false);
        if (iconURI && factory) {
            wxBitmap bitmap = loadIconBitmap(factory.get(), *iconURI, side);
            if (bitmap.IsOk()) menuItem->SetBitmap(bitmap);
        }
        // The menu takes ownership of the item here.
        menu->Append(menuItem);
    }
    if (m_skinProvider) {
        common::skin::CBaseSkinTraverser skinner(nullptr, m_skinProvider.get());
        // Runs after the loop so that the skin reaches all the entries.
        skinner.skinMenu(this, menu.get());
    }
    return menu.release();
}

void CQuickFileSystemNavigatorWindow::showFolderMenu(const wxPoint& p, IQuickFileSystemNavigatorItem* item) {
    std::unique_ptr<wxMenu> menu;
    try {
        menu.reset(buildFolderMenu(item));
        if (menu) {
            m_menuOpen = true;
            // Blocks until the menu closes. The chosen command has to be handled during this call,
            // because the entries are cleared below and onFolderMenuCommand then finds nothing.
            PopupMenu(menu.get(), p);
        }
    } catch (...) {
        // A menu that cannot be built or shown just does not show.
    }
    // Reached after success and failure alike, since the handler above swallows everything.
    // Otherwise a failed menu would leave the bar pressed and deaf to the leave event.
    m_menuOpen = false;
    m_menuEntries->clear();
    m_hoverIndex = -1;
    m_pressed = false;
    Refresh();
}

// Turns the id back into an entry: 13433 is index 2, the third sub-folder. Ids without an entry
// are ignored.
void CQuickFileSystemNavigatorWindow::onFolderMenuCommand(int id) {
    const int index = id - kFirstMenuId;
    if (index < 0 || index >= m_menuEntries->getCount()) return;
    auto* entry = vesk::dynamicCast<CPopupMenuRefData>(m_menuEntries->get(index));
    if (!entry) return;
    // Holds the entry through the callbacks, which may lead to m_menuEntries being cleared or
    // refilled.
    vesk::P<CPopupMenuRefData> keep = vesk::P<CPopupMenuRefData>::share(entry);
    vesk::P<vesk::IURI> uri = entry->uri;
    if (!uri || uri->isEmpty()) {
        uri = entry->fileSystem ? firstRoot(entry->fileSystem.get()) : nullptr;
        // Listeners always get a URI object from the menu, an empty one if the file system has no
        // root.
        if (!uri) uri = vesk::adopt<vesk::IURI>(new vesk::CURI());
    }
    const std::vector<IQuickFileSystemNavigatorPanelListener*> listeners = m_listeners;
    for (auto* l : listeners) l->navigateTo(keep->fileSystem.get(), keep->iconFactory.get(), uri.get());
}

}  // namespace common::components::wx
