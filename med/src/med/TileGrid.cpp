/*
 * Lays out numbered items as equal cells, left to right and then down, in a window that scrolls by
 * whole rows of cells. The column count is derived from the client width at each use, so painting,
 * hit testing and the arrow keys agree on it; the row count is set again when the size, the
 * spacing or the item count changes. Pictures and texts are asked for while painting, and the only
 * item state kept here is the selected index, -1 for none. Choices by mouse or key go out as list
 * control events, while a selection set by code sends none.
 */
#include "med/TileGrid.h"

#include <wx/dcbuffer.h>
#include <wx/listctrl.h>
#include <wx/settings.h>

#include <algorithm>

namespace med {

CTileGrid::CTileGrid(wxWindow* parent, wxWindowID id, const wxSize& spacing)
    : wxVScrolledWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxVSCROLL | wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE),
      m_spacing(std::max(1, spacing.x), std::max(1, spacing.y)) {
    // wxAutoBufferedPaintDC needs this style, set before the first paint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CTileGrid::onPaint, this);
    Bind(wxEVT_SIZE, &CTileGrid::onSize, this);
    Bind(wxEVT_LEFT_DOWN, &CTileGrid::onLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK, &CTileGrid::onLeftDClick, this);
    Bind(wxEVT_KEY_DOWN, &CTileGrid::onKey, this);
    updateRows();
}

void CTileGrid::setImageList(wxImageList* images) {
    m_images = images;
    Refresh();
}

void CTileGrid::setItemCount(long count) {
    m_count = std::max(0L, count);
    if (m_selection >= m_count) m_selection = -1;
    updateRows();
}

void CTileGrid::setTileSpacing(const wxSize& spacing) {
    m_spacing = wxSize(std::max(1, spacing.x), std::max(1, spacing.y));
    updateRows();
}

// At least 1, even in a window narrower than a cell, because other methods divide by it.
int CTileGrid::getColumnCount() const { return std::max(1, GetClientSize().x / m_spacing.x); }

void CTileGrid::updateRows() {
    const int columns = getColumnCount();
    // Rounds up, so a partly filled last row counts: 10 items in 4 columns give (10 + 3) / 4 = 3
    // rows, and 0 items give 0.
    SetRowCount(size_t((m_count + columns - 1) / columns));
    RefreshAll();
    Refresh();
}

void CTileGrid::refreshTiles() { Refresh(); }

void CTileGrid::setSelection(long row) {
    m_selection = row >= 0 && row < m_count ? row : -1;
    Refresh();
}

wxRect CTileGrid::getTileRect(long row) const {
    if (row < 0 || row >= m_count) return wxRect();
    const int columns = getColumnCount();
    const long line = row / columns;
    // Relative to the first visible row, so a tile scrolled off the top gets a negative y.
    const int y = int((line - long(GetVisibleRowsBegin())) * m_spacing.y);
    return wxRect(int(row % columns) * m_spacing.x, y, m_spacing.x, m_spacing.y);
}

long CTileGrid::hitTest(const wxPoint& point) const {
    if (point.x < 0 || point.y < 0) return -1;
    const int columns = getColumnCount();
    const int column = point.x / m_spacing.x;
    // The strip right of the last full column belongs to no tile: at width 350 and spacing 100
    // there are 3 columns, and x = 320 gives column 3.
    if (column >= columns) return -1;
    const long line = long(GetVisibleRowsBegin()) + point.y / m_spacing.y;
    const long row = line * columns + column;
    return row < m_count ? row : -1;
}

void CTileGrid::onPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    const int columns = getColumnCount();
    const long first = long(GetVisibleRowsBegin()) * columns;
    const long last = std::min(m_count, long(GetVisibleRowsEnd()) * columns);
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    for (long row = first; row < last; ++row) {
        const wxRect cell = getTileRect(row);
        int imageHeight = 0;
        const int image = OnGetItemImage(row);
        if (m_images && image >= 0 && image < m_images->GetImageCount()) {
            int w = 0, h = 0;
            m_images->GetSize(image, w, h);
            imageHeight = h;
            m_images->Draw(image, dc, cell.x + (cell.width - w) / 2, cell.y + 2, wxIMAGELIST_DRAW_TRANSPARENT);
        }
        const wxString text = OnGetItemText(row);
        if (!text.empty()) {
            const wxSize extent = dc.GetTextExtent(text);
            dc.DrawText(text, cell.x + (cell.width - extent.x) / 2, cell.y + 2 + imageHeight + 1);
        }
        if (row == m_selection) {
            // The border shows the selection; the tile's picture stays as it is.
            dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT), 2));
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawRectangle(wxRect(cell).Deflate(1));
        }
    }
    paintOver(dc);
}

void CTileGrid::onSize(wxSizeEvent& event) {
    updateRows();
    event.Skip();
}

void CTileGrid::sendListEvent(wxEventType type, long row) {
    wxListEvent event(type, GetId());
    event.SetEventObject(this);
    event.m_itemIndex = row;
    ProcessWindowEvent(event);
}

void CTileGrid::onLeftDown(wxMouseEvent& event) {
    SetFocus();
    const long row = hitTest(event.GetPosition());
    // A click beside the tiles clears the selection without an event, and a click on the selected
    // tile sends nothing.
    if (row != m_selection) {
        setSelection(row);
        if (row >= 0) sendListEvent(wxEVT_LIST_ITEM_SELECTED, row);
    }
    event.Skip();
}

void CTileGrid::onLeftDClick(wxMouseEvent& event) {
    const long row = hitTest(event.GetPosition());
    if (row >= 0) {
        setSelection(row);
        sendListEvent(wxEVT_LIST_ITEM_ACTIVATED, row);
    }
}

void CTileGrid::onKey(wxKeyEvent& event) {
    const int columns = getColumnCount();
    long next = m_selection;
    switch (event.GetKeyCode()) {
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            if (m_selection >= 0) sendListEvent(wxEVT_LIST_ITEM_ACTIVATED, m_selection);
            return;
        case WXK_LEFT: next = m_selection - 1; break;
        case WXK_RIGHT: next = m_selection + 1; break;
        case WXK_UP: next = m_selection - columns; break;
        // With nothing selected, -1 + columns would land at the end of the first row, so Down
        // starts at tile 0.
        case WXK_DOWN: next = m_selection < 0 ? 0 : m_selection + columns; break;
        default: event.Skip(); return;
    }
    // A move past either end is dropped, not clamped: with 10 items in 4 columns, Down from 6
    // gives 10 and nothing changes.
    if (next < 0 || next >= m_count || next == m_selection) return;
    setSelection(next);
    ScrollToRow(size_t(next / columns));
    sendListEvent(wxEVT_LIST_ITEM_SELECTED, next);
}

}  // namespace med
