/*
 * Shows a scrolling grid of tiles, each with a picture and text that are asked for by index when
 * needed, and reports selection, activation and drags as list events. Here a row is a tile's
 * index, while the rows of wxVScrolledWindow are lines of tiles; the column count, derived from
 * the client width, converts between them. m_selected holds the selected tiles and m_selection the
 * current one, -1 for none. The setters stay silent: only the mouse and key handlers send events,
 * after the state has changed.
 */
#include "med/controls/TileGrid.h"

#include <wx/arrstr.h>
#include <wx/dcbuffer.h>
#include <wx/listctrl.h>
#include <wx/settings.h>

#include <algorithm>
#include <cstdlib>

namespace med {

namespace {
constexpr int kInitialSide = 100;
}  // namespace

CTileGrid::CTileGrid(wxWindow* parent, wxWindowID id, const wxSize& spacing)
    // Made at least one tile large: at wx's default 20 x 20 its scroll bar, shown before the first layout,
    // would get less than GTK needs for its arrows.
    : wxVScrolledWindow(parent, id, wxDefaultPosition,
                        wxSize(std::max(spacing.x, kInitialSide), std::max(spacing.y, kInitialSide)),
                        wxVSCROLL | wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE),
      m_spacing(std::max(1, spacing.x), std::max(1, spacing.y)) {
    // wxAutoBufferedPaintDC requires this style; onPaint then clears the whole background itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CTileGrid::onPaint, this);
    Bind(wxEVT_SIZE, &CTileGrid::onSize, this);
    Bind(wxEVT_LEFT_DOWN, &CTileGrid::onLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK, &CTileGrid::onLeftDClick, this);
    Bind(wxEVT_MOTION, &CTileGrid::onMotion, this);
    Bind(wxEVT_LEFT_UP, &CTileGrid::onLeftUp, this);
    Bind(wxEVT_KEY_DOWN, &CTileGrid::onKey, this);
    updateRows();
}

void CTileGrid::setImageList(wxImageList* images) {
    // Only the pointer is kept and nothing here deletes it, so the list must stay valid for as
    // long as the grid paints with it.
    m_images = images;
    Refresh();
}

void CTileGrid::setItemCount(long count) {
    m_count = std::max(0L, count);
    // Tiles beyond the new count leave the selection: with 2, 6 and 8 selected, a count of 5 keeps
    // 2, and a current tile of 6 moves to 2.
    m_selected.erase(m_selected.lower_bound(m_count), m_selected.end());
    if (m_selection >= m_count) m_selection = m_selected.empty() ? -1 : *m_selected.begin();
    updateRows();
}

void CTileGrid::setTileSpacing(const wxSize& spacing) {
    m_spacing = wxSize(std::max(1, spacing.x), std::max(1, spacing.y));
    updateRows();
}

// A client width of 350 with tiles 100 wide gives 3 columns. A window narrower than one tile still
// gets 1, which keeps the divisions by the column count valid.
int CTileGrid::getColumnCount() const { return std::max(1, GetClientSize().x / m_spacing.x); }

void CTileGrid::updateRows() {
    const int columns = getColumnCount();
    // Rounded up so that a part-filled last line counts: 7 tiles in 3 columns make (7 + 2) / 3 = 3
    // lines.
    SetRowCount(size_t((m_count + columns - 1) / columns));
    RefreshAll();
    Refresh();
}

void CTileGrid::refreshTiles() { Refresh(); }

void CTileGrid::setSelection(long row) {
    m_selection = row >= 0 && row < m_count ? row : -1;
    m_selected.clear();
    if (m_selection >= 0) m_selected.insert(m_selection);
    Refresh();
}

bool CTileGrid::isSelected(long row) const { return m_selected.count(row) > 0; }

void CTileGrid::select(long row, bool on) {
    if (row < 0 || row >= m_count) return;
    if (!m_multiple) {
        if (on)
            setSelection(row);
        else if (row == m_selection)
            setSelection(-1);
        return;
    }
    if (on) {
        m_selected.insert(row);
        m_selection = row;
    } else {
        m_selected.erase(row);
        if (m_selection == row) m_selection = m_selected.empty() ? -1 : *m_selected.begin();
    }
    Refresh();
}

std::vector<long> CTileGrid::getSelectedRows() const { return std::vector<long>(m_selected.begin(), m_selected.end()); }

wxRect CTileGrid::getTileRect(long row) const {
    if (row < 0 || row >= m_count) return wxRect();
    const int columns = getColumnCount();
    const long line = row / columns;
    const int y = int((line - long(GetVisibleRowsBegin())) * m_spacing.y);
    return wxRect(int(row % columns) * m_spacing.x, y, m_spacing.x, m_spacing.y);
}

long CTileGrid::hitTest(const wxPoint& point) const {
    if (point.x < 0 || point.y < 0) return -1;
    const int columns = getColumnCount();
    const int column = point.x / m_spacing.x;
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
        // Two pixels stay free above the picture and one below: a picture 64 high puts the text 67
        // below the tile's top, and no picture puts it at 3.
        int y = cell.y + 2 + imageHeight + 1;
        for (const wxString& line : getTileTextLines(dc, row)) {
            const wxSize extent = dc.GetTextExtent(line);
            dc.DrawText(line, cell.x + (cell.width - extent.x) / 2, y);
            y += extent.y;
        }
        if (isSelected(row)) {
            // The border shows the selection; the tile's picture stays as it is.
            dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT), 2));
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawRectangle(wxRect(cell).Deflate(1));
        }
    }
    paintOver(dc);
}

std::vector<wxString> CTileGrid::wrapWords(wxDC& dc, const wxString& text, int width, int lines) {
    std::vector<wxString> out;
    wxString line;
    // The escape character '\0' switches off wxSplit's backslash handling, so backslashes in the
    // text stay.
    for (const wxString& word : wxSplit(text, ' ', '\0')) {
        if (word.empty()) continue;
        const wxString longer = line.empty() ? word : line + " " + word;
        // An empty line takes its word however wide it is, and the last allowed line takes all the
        // rest unbroken. With 2 lines and room for "one two", "one two three four five" becomes
        // "one two" and "three four five".
        if (line.empty() || dc.GetTextExtent(longer).x <= width || int(out.size()) + 1 >= lines) {
            line = longer;
        } else {
            out.push_back(line);
            line = word;
        }
    }
    if (!line.empty()) out.push_back(line);
    return out;
}

std::vector<wxString> CTileGrid::getTileTextLines(wxDC& dc, long row) const {
    const wxString text = OnGetItemText(row);
    if (text.empty()) return {};
    if (m_textLines == 1) return {text};
    dc.SetFont(GetFont());
    return wrapWords(dc, text, m_spacing.x - 4, m_textLines);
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
    // (-1, -1) means that no press on a tile is pending; onMotion and onLeftUp test x for it.
    m_pressedAt = row >= 0 ? event.GetPosition() : wxPoint(-1, -1);
    if (m_multiple && row >= 0 && event.ControlDown()) {
        const bool on = !isSelected(row);
        select(row, on);
        sendListEvent(on ? wxEVT_LIST_ITEM_SELECTED : wxEVT_LIST_ITEM_DESELECTED, row);
        event.Skip();
        return;
    }
    if (m_multiple && row >= 0 && event.ShiftDown() && m_selection >= 0) {
        // The range runs from the current tile, which then moves to the clicked one: from 2, Shift
        // on 5 selects 2 to 5, and Shift on 3 next selects 3 to 5.
        const long from = std::min(row, m_selection), to = std::max(row, m_selection);
        m_selected.clear();
        for (long r = from; r <= to; ++r) m_selected.insert(r);
        m_selection = row;
        Refresh();
        sendListEvent(wxEVT_LIST_ITEM_SELECTED, row);
        event.Skip();
        return;
    }
    // A press on one of several selected tiles keeps them: it may start dragging them all.
    if (m_multiple && row >= 0 && isSelected(row) && m_selected.size() > 1) {
        event.Skip();
        return;
    }
    if (row != m_selection || m_selected.size() > 1) {
        // Kept because setSelection overwrites it and the deselect event has to name the tile that
        // lost the selection.
        const long previous = m_selection;
        setSelection(row);
        // Clicking beside the tiles clears the selection; the owner must hear of it.
        if (row >= 0)
            sendListEvent(wxEVT_LIST_ITEM_SELECTED, row);
        else
            sendListEvent(wxEVT_LIST_ITEM_DESELECTED, previous);
    }
    event.Skip();
}

void CTileGrid::onLeftUp(wxMouseEvent& event) {
    event.Skip();
    // The press point decides, not the release. A drag has already cleared it in onMotion, so the
    // group stays selected after dragging.
    const long row = m_pressedAt.x >= 0 ? hitTest(m_pressedAt) : -1;
    m_pressedAt = wxPoint(-1, -1);
    // A plain click on one of several selected tiles that began no drag selects it alone.
    if (!m_multiple || row < 0 || !isSelected(row) || m_selected.size() < 2 || event.ControlDown() ||
        event.ShiftDown())
        return;
    setSelection(row);
    sendListEvent(wxEVT_LIST_ITEM_SELECTED, row);
}

void CTileGrid::onMotion(wxMouseEvent& event) {
    event.Skip();
    if (m_pressedAt.x < 0 || !event.LeftIsDown()) return;
    const wxPoint moved = event.GetPosition() - m_pressedAt;
    // A desktop that names no threshold gets a few pixels.
    int dx = wxSystemSettings::GetMetric(wxSYS_DRAG_X, this), dy = wxSystemSettings::GetMetric(wxSYS_DRAG_Y, this);
    if (dx <= 1) dx = 4;
    if (dy <= 1) dy = 4;
    // Reaching the threshold on one axis is enough.
    if (std::abs(moved.x) < dx && std::abs(moved.y) < dy) return;
    const long row = hitTest(m_pressedAt);
    // Cleared before the event goes out, so one press starts at most one drag.
    m_pressedAt = wxPoint(-1, -1);
    if (row >= 0) sendListEvent(wxEVT_LIST_BEGIN_DRAG, row);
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
        case WXK_DOWN: next = m_selection < 0 ? 0 : m_selection + columns; break;
        default: event.Skip(); return;
    }
    // Steps off either end are dropped rather than wrapped: with 7 tiles in 3 columns, Down from
    // tile 5 aims at 8 and nothing happens. With no current tile, Right and Down go to tile 0.
    if (next < 0 || next >= m_count || next == m_selection) return;
    setSelection(next);
    ScrollToRow(size_t(next / columns));
    sendListEvent(wxEVT_LIST_ITEM_SELECTED, next);
}

}  // namespace med
