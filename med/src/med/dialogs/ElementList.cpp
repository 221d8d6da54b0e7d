/*
 * Shows the wizard's pictures as tiles, from three sequences kept in step by row: the items, the
 * image list and the ready flags. A row starts with a placeholder image; when the grid asks for
 * it, OnGetItemImage requests a missing thumbnail or draws the tile and replaces the placeholder.
 * The number is drawn into the tile, so code that renumbers a row also clears its flag. Deferred
 * adds, insertItemAt and setItems change only the items, and rebuild must follow to bring the
 * other two back in step.
 */
#include "med/dialogs/ElementList.h"

#include <algorithm>
#include <cmath>

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>

#include "wxutil/EditorError.h"
#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"
#include "med/media/NewProjectWizardItemResolver.h"

namespace med {

namespace {

vesk::P<CSkinManager> skin() { return vesk::getGlobal<CSkinManager>(); }

// Yields an invalid font when the skin has none to give, so callers test IsOk and otherwise keep
// the font they have.
wxFont skinFont(int index) {
    try {
        if (const auto skins = skin()) return skins->getFont(index);
    } catch (const std::exception&) {
    }
    return wxNullFont;
}

wxColour skinColour(int index, const wxColour& fallback) {
    try {
        if (const auto skins = skin()) return skins->getColour(index);
    } catch (const std::exception&) {
    }
    return fallback;
}

}  // namespace

// The badge grows to at least the text plus 6 by 2 pixels, and the text is centred on it. Without
// a badge picture the text alone is drawn in the same corner. Of the corner flags only wxTOP is
// tested: it picks top or bottom, while x is always at the right edge.
void drawCornerLabel(wxDC& dc, const wxRect& area, const wxString& text, const wxColour& colour, int corner) {
    const wxSize extent = dc.GetTextExtent(text);
    wxBitmap badge;
    try {
        if (const auto skins = skin()) badge = skins->getBitmap("timeline_counter_bg.png")->getBitmap();
    } catch (const CError&) {
    }
    const int width = std::max(badge.IsOk() ? badge.GetWidth() : 0, extent.x + 6);
    const int height = std::max(badge.IsOk() ? badge.GetHeight() : 0, extent.y + 2);
    // GetRight is the last column inside the rectangle, hence the + 1: in an area 129 wide from 0,
    // a badge 20 wide starts at 128 + 1 - 20 = 109.
    const int x = area.GetRight() + 1 - width;
    const int y = (corner & wxTOP) ? area.y : area.GetBottom() + 1 - height;
    if (badge.IsOk()) {
        const wxImage scaled = badge.ConvertToImage().Scale(width, height, wxIMAGE_QUALITY_HIGH);
        dc.DrawBitmap(wxBitmap(scaled, 32), x, y, true);
    }
    dc.SetTextForeground(colour);
    dc.DrawText(text, x + (width - extent.x) / 2, y + (height - extent.y) / 2);
}

CElementList::CElementList(wxWindow* parent, wxWindowID id, wxEvtHandler* eventTarget)
    : CTileGrid(parent, id, wxSize(1, 1)), m_eventTarget(eventTarget) {
    SetBackgroundColour(wxNullColour);
    SetMinSize(wxSize(scaleForDpi(225), -1));
    if (const wxFont font = skinFont(8); font.IsOk()) SetFont(font);
    m_tileSize = scaleSizeForDpi(wxSize(129, 86));
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    dc.SetFont(GetFont());
    setTileSpacing(wxSize(scaleForDpi(129) + scaleForDpi(15),
                          dc.GetTextExtent("X").GetHeight() + scaleForDpi(86) + scaleForDpi(10)));
    m_placeholderBitmap.reset(makePlaceholder("placeholder_image.png"));
    m_loadingBitmap.reset(makePlaceholder("load_image.png"));
    m_imageList = std::make_unique<wxImageList>(m_tileSize.x, m_tileSize.y, true);
    setImageList(m_imageList.get());
    // The page deletes, moves and drags several pictures at once.
    setMultipleSelection(true);
    Bind(wxEVT_LEFT_DOWN, &CElementList::forward, this);
    Bind(wxEVT_KEY_DOWN, &CElementList::forward, this);
}

// The image list is a member and is destroyed before the base class, which therefore has to let go
// of its pointer first.
CElementList::~CElementList() { setImageList(nullptr); }

wxBitmap* CElementList::makePlaceholder(const wxString& name) const {
    wxImage image(m_tileSize);
    image.InitAlpha();
    std::fill_n(image.GetAlpha(), size_t(m_tileSize.x) * size_t(m_tileSize.y), (unsigned char)0);
    try {
        const wxImage picture = skin()->loadBitmap(name, false, false, wxSize(-1, -1))->getBitmap().ConvertToImage();
        wxImage canvas(picture.GetSize());
        canvas.InitAlpha();
        std::fill_n(canvas.GetAlpha(), size_t(picture.GetWidth()) * size_t(picture.GetHeight()), (unsigned char)0);
        canvas.Paste(picture, 0, 0, wxIMAGE_ALPHA_BLEND_COMPOSE);
        // The images of a wxImageList share one size, so the picture is stretched to the tile
        // without keeping its proportions.
        image = canvas.Scale(m_tileSize.x, m_tileSize.y, wxIMAGE_QUALITY_HIGH);
    } catch (const CError&) {
        // Without the skin picture the placeholder is empty.
    }
    return new wxBitmap(image, 32);
}

wxBitmap CElementList::placeholderFor(const CNewProjectWizardItem& item) const {
    return item.isPlaceholder() ? *m_placeholderBitmap : *m_loadingBitmap;
}

// The target gets its own copy later from the event loop, since wxQueueEvent takes ownership of
// what it is given. Skip lets the list go on handling the original.
void CElementList::forward(wxEvent& event) {
    if (m_eventTarget) wxQueueEvent(m_eventTarget, event.Clone());
    event.Skip();
}

wxString CElementList::OnGetItemText(long row) const {
    const auto item = getItem(int(row));
    return item ? item->getFile().GetName() : wxString();
}

vesk::P<CNewProjectWizardItem> CElementList::getItem(int row) const {
    return row >= 0 && size_t(row) < m_items.size() ? m_items[size_t(row)] : nullptr;
}

int CElementList::indexOf(const CNewProjectWizardItem* item) const {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item) return int(i);
    return -1;
}

void CElementList::addItem(const vesk::P<CNewProjectWizardItem>& item, bool deferred) {
    if (!item) return;
    m_items.push_back(item);
    if (deferred) return;
    m_imageList->Add(placeholderFor(*item));
    item->setNumber(int(m_items.size()));
    m_tileReady.push_back(false);
    setItemCount(long(m_items.size()));
}

// Image and flag go with the item, so the later rows still match. Removing index 1 of four turns
// numbers 3 and 4 into 2 and 3; their tiles carry the old numbers and are marked for drawing
// again.
void CElementList::removeItemAt(int index) {
    if (index < 0 || size_t(index) >= m_items.size()) return;
    m_items.erase(m_items.begin() + index);
    if (index < m_imageList->GetImageCount()) m_imageList->Remove(index);
    if (size_t(index) < m_tileReady.size()) m_tileReady.erase(m_tileReady.begin() + index);
    for (size_t i = size_t(index); i < m_items.size(); ++i) {
        m_items[i]->setNumber(int(i) + 1);
        if (i < m_tileReady.size()) m_tileReady[i] = false;
    }
    setItemCount(long(m_items.size()));
}

void CElementList::insertItemAt(int index, const vesk::P<CNewProjectWizardItem>& item) {
    if (!item) return;
    const size_t at = size_t(std::clamp(index, 0, int(m_items.size())));
    m_items.insert(m_items.begin() + long(at), item);
}

// Only the items change places, not their images, so both rows are marked for drawing again. Does
// nothing when the item is not in the list or the row is out of range.
void CElementList::swapWith(int row, CNewProjectWizardItem* item) {
    const auto found = std::find_if(m_items.begin(), m_items.end(), [&](const auto& i) { return i.get() == item; });
    if (found == m_items.end() || row < 0 || size_t(row) >= m_items.size()) return;
    Freeze();
    const size_t other = size_t(found - m_items.begin());
    std::swap(m_items[size_t(row)], m_items[other]);
    for (size_t i : {size_t(row), other}) {
        m_items[i]->setNumber(int(i) + 1);
        if (i < m_tileReady.size()) m_tileReady[i] = false;
    }
    Thaw();
    refreshTiles();
}

void CElementList::rebuild() {
    Freeze();
    const size_t scrolled = GetVisibleRowsBegin();
    // The grid must drop the old image list before the assignment below destroys it.
    setImageList(nullptr);
    m_imageList = std::make_unique<wxImageList>(m_tileSize.x, m_tileSize.y, true);
    m_tileReady.assign(m_items.size(), false);
    for (size_t i = 0; i < m_items.size(); ++i) {
        m_imageList->Add(placeholderFor(*m_items[i]));
        m_items[i]->setNumber(int(i) + 1);
    }
    setImageList(m_imageList.get());
    setItemCount(long(m_items.size()));
    // The view returns to where it was once the new rows are laid out.
    CallAfter([this, scrolled] { ScrollToRow(scrolled); });
    Thaw();
}

void CElementList::invalidateRow(int row) {
    if (row < 0 || size_t(row) >= m_tileReady.size()) return;
    m_tileReady[size_t(row)] = false;
    refreshTiles();
}

void CElementList::invalidateItem(CNewProjectWizardItem* item) {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item) invalidateRow(int(i));
}

// Fills the longer side first and falls back to the other if the result overflows. For a 129 by 86
// tile, 4000 by 3000 first gives 129 by 96, too tall, and so 114 by 86; 3000 by 4000 gives 64 by
// 86. The result is at least 1 by 1, since the integer division can reach 0 for a very narrow
// picture.
wxSize CElementList::fitIntoTile(const wxSize& picture, const wxSize& tile) {
    const long w = std::max(1, picture.x), h = std::max(1, picture.y);
    long width, height;
    if (w >= h) {
        width = tile.x, height = tile.x * h / w;
        if (height > tile.y) height = tile.y, width = tile.y * w / h;
    } else {
        height = tile.y, width = tile.y * w / h;
        if (width > tile.x) width = tile.x, height = tile.x * h / w;
    }
    return wxSize(int(std::max(1L, width)), int(std::max(1L, height)));
}

wxImage CElementList::orient(const wxImage& image, int code) {
    switch (code) {
        case 1: return image.Rotate90(true);
        case 2: return image.Mirror(false);
        case 3: return image.Rotate90(false);
        default: return image;
    }
}

// The item must have a thumbnail. It is turned before it is fitted, because a quarter turn swaps
// width and height.
wxBitmap CElementList::renderTile(const CNewProjectWizardItem& item) const {
    const wxImage picture = orient(item.getThumbnail()->ConvertToImage(), item.getQuarterTurns());
    const wxSize fitted = fitIntoTile(picture.GetSize(), m_tileSize);
    const wxImage scaled = picture.Scale(fitted.x, fitted.y, wxIMAGE_QUALITY_HIGH);
    wxBitmap tile(m_tileSize, 24);
    wxMemoryDC dc(tile);
    dc.SetPen(wxPen(GetBackgroundColour()));
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    // Paints the whole tile, since its 24-bit bitmap has no alpha and the fitted picture may leave
    // strips uncovered.
    dc.DrawRectangle(wxRect(m_tileSize));
    dc.DrawBitmap(wxBitmap(scaled), (m_tileSize.x - fitted.x) / 2, (m_tileSize.y - fitted.y) / 2, true);
    if (const wxFont font = skinFont(12); font.IsOk()) dc.SetFont(font);
    const wxRect area(m_tileSize);
    if (item.getNumber() > 0)
        drawCornerLabel(dc, area, wxString::Format("%i", item.getNumber()), skinColour(48, *wxWHITE), wxRIGHT | wxBOTTOM);
    if (!item.getCaption().empty())
        drawCornerLabel(dc, area, localizeWx("med.ElementList.Textmarker", "T"), skinColour(49, *wxWHITE), wxRIGHT | wxTOP);
    dc.SelectObject(wxNullBitmap);
    return tile;
}

// Draws a tile at most once until its flag is cleared. While the thumbnail is missing the row
// keeps the image it has and the flag stays false, so the request is repeated on later calls.
int CElementList::OnGetItemImage(long row) const {
    const auto item = getItem(int(row));
    if (!item) return -1;
    if (isTileReady(int(row))) return int(row);
    if (!item->getThumbnail()) {
        if (m_resolver) m_resolver->request(item.get());
        return int(row);
    }
    if (row < m_imageList->GetImageCount()) m_imageList->Replace(int(row), renderTile(*item));
    if (size_t(row) < m_tileReady.size()) m_tileReady[size_t(row)] = true;
    return int(row);
}

namespace {

// Relative luminance, as contrast rules weigh the channels.
double luminanceOf(const wxColour& c) {
    // Turns an sRGB channel into linear light: 128 gives about 0.216, not 0.5.
    auto channel = [](int v) {
        const double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.Red()) + 0.7152 * channel(c.Green()) + 0.0722 * channel(c.Blue());
}

// Ranges from 1 for equal luminance to 21 for black on white (1.05 / 0.05); the order of the
// arguments does not matter.
double contrastOf(const wxColour& a, const wxColour& b) {
    const double la = luminanceOf(a), lb = luminanceOf(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

void CElementList::paintOver(wxDC& dc) {
    if (!m_items.empty()) return;
    if (const wxFont font = skinFont(4); font.IsOk()) dc.SetFont(font);
    // The item text's dark colour is made for a light list; on a dark one the hint takes the light colour
    // of the list's tiles, or it could not be read.
    const wxColour dark = skinColour(47, *wxBLACK), light = skinColour(48, *wxWHITE), ground = GetBackgroundColour();
    // With white and black as the two colours on a grey of 64, white reaches about 10.4 and black
    // about 2.0, so white is taken. On a tie or without a valid background the dark colour is
    // used.
    dc.SetTextForeground(ground.IsOk() && contrastOf(light, ground) > contrastOf(dark, ground) ? light : dark);
    const wxString hint = localizeWx("med.CSlideshowEditorFrame.addpicturehint", "Please add pictures");
    const wxSize extent = dc.GetTextExtent(hint);
    const wxSize client = GetClientSize();
    dc.DrawText(hint, (client.x - extent.x) / 2, (client.y - extent.y) / 2);
}

}  // namespace med
