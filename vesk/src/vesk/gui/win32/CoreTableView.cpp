/*
 * Shows an owner's table model in a virtual wxListCtrl and carries user selection, focus and
 * clicks back to the rows. The control stores no cells: while painting it calls back into the
 * core, which reads the owner's row, so the core's row count, sub item list and width cache must
 * stay in step with the owner's rows and columns. The owner reports model changes through the row
 * and column methods, which update the control, renumber the row records and refit the columns
 * that follow their contents. Selection runs both ways, so flags mark which side started a change
 * and stop it from echoing. The check table view adds state icons and toggles a row's tick when
 * the mouse is released on it.
 */
#include "vesk/gui/win32/CoreTableView.h"

#include <gtk/gtk.h>
#include <wx/fontutil.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>

#include <algorithm>

#include "vesk/Exception.h"
#include "vesk/gui/win32/NativeControl.h"
#include "vesk/gui/win32/WxText.h"
#include "vesk/win32/MessageWindow.h"

namespace vesk::gui::win32 {

namespace {
int32_t smallIconX() { return systemMetric(wxSYS_SMALLICON_X, 16); }
int32_t smallIconY() { return systemMetric(wxSYS_SMALLICON_Y, 16); }

// Packs red into the lowest byte, then green, then blue: red 255, green 128, blue 0 gives
// 0x0080FF.
uint32_t toColorRef(const wxColour& c) { return uint32_t(c.Red()) | (uint32_t(c.Green()) << 8) | (uint32_t(c.Blue()) << 16); }
wxColour toWxColour(CColor c) { return wxColour(c.red(), c.green(), c.blue()); }

// The list asks its cells of us at paint time.
class CVirtualList : public wxListCtrl {
public:
    CVirtualList(wxWindow* parent, int id, bool checkBoxes)
        : wxListCtrl(parent, id, wxPoint(0, 0), wxSize(0, 0), wxLC_REPORT | wxLC_VIRTUAL) {
        if (checkBoxes) EnableCheckBoxes(true);
    }
    // Not owned. The core's constructor sets it and its destructor clears it; while it is null the
    // callbacks below answer with empty text, no image and no tick, so a paint before or after the
    // core's life is harmless.
    CCoreTableView* core = nullptr;

    // The column given here is a position in the control; the core translates it to the row's sub
    // item.
    wxString OnGetItemText(long item, long column) const override { return core ? toWx(core->cellText(item, column)) : wxString(); }
    int OnGetItemImage(long item) const override { return core ? core->cellImage(item, 0) : -1; }
    int OnGetItemColumnImage(long item, long column) const override { return core ? core->cellImage(item, column) : -1; }
    bool OnGetItemIsChecked(long item) const override { return core && core->isRowChecked(item); }
    // The inner window that takes the rows' mouse input, when we can tell it.
    wxWindow* innerWindow() {
        // The addresses are compared as plain pointers, without needing the inner window's own
        // class. With no match the result is null, and the core then binds no mouse handlers.
        for (wxWindow* child : GetChildren())
            if (static_cast<void*>(child) == static_cast<void*>(m_mainWin)) return child;
        return nullptr;
    }
};

int32_t selectionCodeOf(long state) {
    return ((state & wxLIST_STATE_SELECTED) ? ITableRow::kSelected : 0) | ((state & wxLIST_STATE_FOCUSED) ? ITableRow::kFocused : 0);
}
}  // namespace

// ---- table view

CCoreTableView::CCoreTableView(ITableView* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd)
    : CCoreWindow(owner, windowSystem, hwnd, true), m_owner(owner) {
    // A window of another class leaves view null: no cell callbacks and no mouse handlers are
    // connected then.
    auto* view = dynamic_cast<CVirtualList*>(hwnd);
    m_defaultBackground = CColor(toColorRef(hwnd->GetBackgroundColour()));
    // SetImageList does not take ownership, so the core keeps this list and deletes it itself.
    m_images = new wxImageList(smallIconX(), smallIconY(), true, 0);
    if (view) {
        view->core = this;
        m_inner = view->innerWindow();
        if (m_inner) m_inner->Bind(wxEVT_LEFT_DCLICK, &CCoreTableView::onListMouse, this);
        if (m_inner) m_inner->Bind(wxEVT_LEFT_UP, &CCoreTableView::onListMouse, this);
    }
    // Columns come before rows, because attaching a row refits columns and needs their sub items
    // and width entries.
    const int32_t columns = owner->getColumnCount();
    for (int32_t i = 0; i < columns; ++i) {
        P<ITableColumn> column = owner->getColumn(i);
        columnInserted(i, column.get());
    }
    const int32_t rows = owner->getRowCount();
    for (int32_t i = 0; i < rows; ++i) {
        insertItem(i);
        // The count must grow before attachRowData, which may measure the new row: the width cache
        // is sized by m_rowCount. From the second row on, a fitted column has just one new cell to
        // measure per row.
        ++m_rowCount;
        P<ITableRow> row = owner->getRow(i);
        attachRowData(i, row.get());
    }
    // The control learns the count only after all rows are attached, so it asks for no cell of a
    // half-built table.
    if (list()) list()->SetItemCount(m_rowCount);
    // Drops the widths gathered above, as the first sub item's cells need icon room when images
    // are shown.
    setImagesShown(owner->isShowingImages());
    copyListenerEntries(owner->getRowClickListeners(), m_rowClickListeners);
}

// The window may outlive the core, so everything that points back here is cut first: the cell
// callbacks, the mouse handlers and the image list. Only then are the images deleted, as the
// control would otherwise hold a dangling pointer.
CCoreTableView::~CCoreTableView() {
    if (auto* view = dynamic_cast<CVirtualList*>(getHWND())) {
        view->core = nullptr;
        if (m_inner) {
            m_inner->Unbind(wxEVT_LEFT_DCLICK, &CCoreTableView::onListMouse, this);
            m_inner->Unbind(wxEVT_LEFT_UP, &CCoreTableView::onListMouse, this);
        }
        view->SetImageList(nullptr, wxIMAGE_LIST_SMALL);
    }
    delete m_images;
    // The layout is created on the first measurement, so it is null if no text was ever measured.
    if (m_layout) g_object_unref(m_layout);
}

wxListCtrl* CCoreTableView::list() { return dynamic_cast<wxListCtrl*>(getHWND()); }

// Logs the first problem only. Paint callbacks run for each visible cell at each repaint, so a
// lasting fault would otherwise flood the log.
void CCoreTableView::logPaintProblem(const char* what) {
    if (m_loggedPaintProblem) return;
    m_loggedPaintProblem = true;
    logControlProblem("vesk.gui.win32.CCoreTableView", what);
}

// Runs inside the control's painting, so no exception may leave it: a failure is logged and the
// cell stays empty. Positions outside the current rows and columns and null texts also give empty
// text.
String CCoreTableView::cellText(long item, long column) {
    try {
        if (item < 0 || item >= m_rowCount || column < 0 || column >= int32_t(m_subItems.size())) return u"";
        P<ITableRow> row = m_owner->getRow(int32_t(item));
        if (!row) return u"";
        const String text = row->getText(m_subItems[size_t(column)]);
        return text.isNull() ? String(u"") : text;
    } catch (...) {
        logPaintProblem("a row's text could not be read");
        return u"";
    }
}

// Returns an index into m_images, or -1 for no image. Only a column showing sub item 0 has images,
// wherever that column stands; the index comes from the record that attachRowData put on the row.
int32_t CCoreTableView::cellImage(long item, long column) {
    try {
        if (item < 0 || item >= m_rowCount || column < 0 || column >= int32_t(m_subItems.size()) || m_subItems[size_t(column)] != 0)
            return -1;
        P<ITableRow> row = m_owner->getRow(int32_t(item));
        P<IBase> data = row ? row->getCoreData() : nullptr;
        if (!data) return -1;
        auto* record = dynamicCast<IRowData>(data.get());
        // Not our record: an empty cell, where the system's list would have raised.
        if (!record) {
            logPaintProblem("a row's core data is no row record");
            return -1;
        }
        return record->getImageIndex();
    } catch (...) {
        logPaintProblem("a row's image could not be read");
        return -1;
    }
}

void CCoreTableView::setColumnWidth(int32_t index, int32_t width) {
    wxListCtrl* view = list();
    if (!view || index < 0 || index >= view->GetColumnCount()) return;
    // Keeps the low 16 bits, so 65540 becomes 4. Negative values turn positive too, and so can't
    // reach the control as wxWidgets' special autosize codes.
    width &= 0xFFFF;
    // Setting a width lays the whole header out again; an unchanged one is left alone.
    if (view->GetColumnWidth(index) != width) view->SetColumnWidth(index, width);
}

// Switches the icons on or off. Cell widths include icon room, so the whole cache is dropped, but
// just the first column that shows sub item 0 is resized at once.
void CCoreTableView::setImagesShown(bool shown) {
    m_imagesShown = shown;
    if (wxListCtrl* view = list()) view->SetImageList(shown ? m_images : nullptr, wxIMAGE_LIST_SMALL);
    invalidateWidths();
    const int32_t count = m_owner->getColumnCount();
    for (int32_t i = 0; i < count; ++i) {
        P<ITableColumn> column = m_owner->getColumn(i);
        if (column && column->getSubItemIndex() == 0) {
            setColumnWidth(i, computeColumnWidth(i));
            return;
        }
    }
}

void CCoreTableView::ensureRowVisible(int32_t index) {
    if (wxListCtrl* view = list(); view && index >= 0 && index < m_rowCount) view->EnsureVisible(index);
}

// Keeps three sequences parallel: the control's columns, m_subItems and m_widths, all addressed by
// the same position. A position out of range appends. The width isn't set here; it comes with a
// later refit or placeAt.
void CCoreTableView::columnInserted(int32_t index, ITableColumn* column) {
    wxListCtrl* view = list();
    if (!view || !column) return;
    if (index < 0 || index > view->GetColumnCount()) index = view->GetColumnCount();
    view->InsertColumn(index, toWx(column->getTitle()), wxLIST_FORMAT_LEFT);
    m_subItems.insert(m_subItems.begin() + index, column->getSubItemIndex());
    m_widths.insert(m_widths.begin() + index, CColumnWidths{});
    ++m_columnCount;
}

void CCoreTableView::columnRemoved(ITableColumn*, int32_t index) {
    wxListCtrl* view = list();
    if (!view || index < 0 || index >= view->GetColumnCount()) return;
    view->DeleteColumn(index);
    m_subItems.erase(m_subItems.begin() + index);
    m_widths.erase(m_widths.begin() + index);
    --m_columnCount;
}

void CCoreTableView::allColumnsRemoved() {
    // The loop follows m_columnCount rather than the control, so the core's own lists are emptied
    // even when there is no list window.
    while (m_columnCount > 0) {
        if (wxListCtrl* view = list(); view && view->GetColumnCount() > 0) view->DeleteColumn(0);
        if (!m_subItems.empty()) m_subItems.erase(m_subItems.begin());
        if (!m_widths.empty()) m_widths.erase(m_widths.begin());
        --m_columnCount;
    }
}

// A move is a removal and an insertion, so to is the position after the column was taken out. The
// cached widths are dropped on the way.
void CCoreTableView::columnMoved(int32_t to, ITableColumn* column, int32_t from) {
    columnRemoved(column, from);
    columnInserted(to, column);
}

// Makes room for a row in the width cache. The value -1 marks a cell not yet measured, and pending
// counts those cells: {40, 60} with a row inserted at 1 becomes {40, -1, 60} with pending raised
// by one. Columns without a valid cache are skipped, since widthsOf builds theirs from the row
// count. The caller raises m_rowCount.
void CCoreTableView::insertItem(int32_t index) {
    // A virtual list holds no items of its own: the count is all it needs; the measured widths follow.
    for (size_t c = 0; c < m_widths.size(); ++c) {
        CColumnWidths& widths = m_widths[c];
        if (!widths.valid) continue;
        widths.cells.insert(widths.cells.begin() + std::min<size_t>(size_t(index), widths.cells.size()), -1);
        ++widths.pending;
    }
}

// Gives equal icon handles one shared image. m_icons and m_images grow together, so a position in
// the first is the image index in the second; removing an entry from either alone would break the
// indexes held in the row records. A null icon gives -1.
int32_t CCoreTableView::imageIndexOf(IIcon* icon) {
    if (!icon) return -1;
    auto* native = castTo<vesk::win32::IWin32Icon>(static_cast<IBase*>(icon));
    const vesk::win32::IconHandle handle = native->getHandle();
    for (int32_t i = int32_t(m_icons.size()) - 1; i >= 0; --i)
        if (m_icons[size_t(i)]->getHandle() == handle) return i;
    m_images->Add(vesk::win32::toWxIcon(handle));
    m_icons.push_back(P<vesk::win32::IWin32Icon>::share(native));
    return int32_t(m_icons.size()) - 1;
}

// Puts a fresh record with position and image index on the row, then renumbers the rows after it.
// Rows that carry no record yet, as during construction, are skipped. The owner must already hold
// the row at index.
void CCoreTableView::attachRowData(int32_t index, ITableRow* row) {
    if (!row) return;
    P<IIcon> icon = row->getIcon();
    auto data = create<CRowData>(index, imageIndexOf(icon.get()));
    row->setCoreData(data.get());
    const int32_t count = m_owner->getRowCount();
    for (int32_t j = index + 1; j < count; ++j) {
        P<ITableRow> later = m_owner->getRow(j);
        P<IBase> core = later ? later->getCoreData() : nullptr;
        if (auto* record = dynamicCast<IRowData>(core.get())) record->setIndex(j);
    }
    refitAutomaticColumns();
}

// Expects the owner to hold the row already, since measuring reads it back through getRow. An
// index out of range means the end. Cache, count and control are updated in that order, so a cell
// request arriving from the control finds the new count.
void CCoreTableView::rowInserted(int32_t index, ITableRow* row) {
    if (index < 0 || index > m_rowCount) index = m_rowCount;
    insertItem(index);
    ++m_rowCount;
    if (wxListCtrl* view = list()) view->SetItemCount(m_rowCount);
    measureRow(index);
    attachRowData(index, row);
}

void CCoreTableView::measureRow(int32_t index) {
    for (size_t c = 0; c < m_widths.size(); ++c)
        if (m_widths[c].valid && size_t(index) < m_widths[c].cells.size()) {
            // Resetting to -1 makes cellWidth measure again. The cell must already be counted in
            // pending, because cellWidth takes one off; insertItem and rowChanged both see to
            // that.
            m_widths[c].cells[size_t(index)] = -1;
            cellWidth(index, int32_t(c));
        }
}

// Takes the row out of count, control and cache, then renumbers the followers. The loop counts
// positions as they were before the removal, with the row still in the owner's list: removing row
// 1 of four gives rows 2 and 3 the indexes 1 and 2.
void CCoreTableView::rowRemoved(ITableRow*, int32_t index) {
    if (index < 0 || index >= m_rowCount) return;
    // The control may report a state change for this row while it shrinks; onListEvent ignores
    // events for this index until it is reset.
    m_rowBeingRemoved = index;
    --m_rowCount;
    if (wxListCtrl* view = list()) {
        view->SetItemCount(m_rowCount);
        view->Refresh();
    }
    for (CColumnWidths& widths : m_widths)
        if (widths.valid && size_t(index) < widths.cells.size()) {
            // Losing the widest cell calls for a new scan: with {40, 90, 60}, removing 90 must
            // bring the column down to 60, while removing 40 leaves 90 standing.
            if (widths.cells[size_t(index)] >= widths.widest) widths.widestValid = false;
            if (widths.cells[size_t(index)] < 0) --widths.pending;
            widths.cells.erase(widths.cells.begin() + index);
        }
    m_rowBeingRemoved = -1;
    const int32_t count = m_owner->getRowCount();
    for (int32_t j = index + 1; j < count; ++j) {
        P<ITableRow> later = m_owner->getRow(j);
        P<IBase> core = later ? later->getCoreData() : nullptr;
        castTo<IRowData>(core.get())->setIndex(j - 1);
    }
    refitAutomaticColumns();
}

void CCoreTableView::allRowsRemoved() {
    if (wxListCtrl* view = list()) {
        view->SetItemCount(0);
        view->Refresh();
    }
    m_rowCount = 0;
    // Titles are forgotten along with the cells, so the refit below measures them again.
    for (CColumnWidths& widths : m_widths) widths = CColumnWidths{};
    refitAutomaticColumns();
}

void CCoreTableView::exchangeItems(int32_t a, int32_t b) {
    wxListCtrl* view = list();
    if (!view || a < 0 || b < 0 || a >= m_rowCount || b >= m_rowCount) return;
    // A virtual list holds states only; they change places and the rows hear of it as of the user's.
    const long mask = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
    // Both states are read before either is written; otherwise the second write would just copy
    // back what the first had set. An index out of range changes nothing, which the callers below
    // rely on at the last row.
    const long stateA = view->GetItemState(a, mask), stateB = view->GetItemState(b, mask);
    view->SetItemState(a, stateB, mask);
    view->SetItemState(b, stateA, mask);
    view->RefreshItem(a);
    view->RefreshItem(b);
}

void CCoreTableView::moveSelectedRowsUp() {
    wxListCtrl* view = list();
    if (!view) return;
    // Ascending order keeps a selected block together: with rows 2 and 3 selected, 2 goes to 1 and
    // then 3 goes to 2. A block that already starts at row 0 stays put, since exchanging two
    // selected rows changes nothing.
    for (int32_t i = 1; i < m_rowCount; ++i)
        if (view->GetItemState(i, wxLIST_STATE_SELECTED)) exchangeItems(i, i - 1);
}

void CCoreTableView::moveSelectedRowsDown() {
    wxListCtrl* view = list();
    if (!view) return;
    // Descending order, for the same reason: rows 0 and 1 become 1 and 2. Going upwards would meet
    // the same selection again after each step and carry it to the bottom. The last row has no
    // successor, so exchangeItems refuses it.
    for (int32_t n = m_rowCount - 1; n >= 0; --n)
        if (view->GetItemState(n, wxLIST_STATE_SELECTED)) exchangeItems(n, n + 1);
}

void CCoreTableView::rowMoved(int32_t to, ITableRow* row, int32_t from) {
    rowRemoved(row, from);
    rowInserted(to, row);
}

// Reads the position from the row's record, which is why inserting and removing must renumber.
// Only a row without a record is looked up through the owner; a null row gives -1.
int32_t CCoreTableView::indexOfRow(ITableRow* row) {
    if (!row) return -1;
    P<IBase> data = row->getCoreData();
    if (auto* record = dynamicCast<IRowData>(data.get())) return record->getIndex();
    return m_owner->getRowIndex(row);
}

void CCoreTableView::rowChanged(ITableRow* row) {
    const int32_t index = indexOfRow(row);
    if (index < 0 || index >= m_rowCount) return;
    if (wxListCtrl* view = list()) view->RefreshItem(index);
    for (CColumnWidths& widths : m_widths)
        if (widths.valid && size_t(index) < widths.cells.size()) {
            // The old width is compared before it is overwritten. If it was the widest, the
            // maximum has to be found anew, as the new text may be shorter.
            if (widths.cells[size_t(index)] >= widths.widest) widths.widestValid = false;
            // A cell already at -1 is counted in pending and must not be counted twice.
            if (widths.cells[size_t(index)] >= 0) ++widths.pending;
            widths.cells[size_t(index)] = -1;
        }
    measureRow(index);
    refitAutomaticColumns();
}

// Returns -1 for an unknown row, otherwise 0.
int32_t CCoreTableView::rowStateChanged(ITableRow* row) {
    const int32_t index = indexOfRow(row);
    if (index < 0) return -1;
    // The change came from the control through applyRowStates, so it already shows it. The mark is
    // used up here: a further change to the same row, made by a handler for instance, does reach
    // the control.
    if (index == m_notifyingRow) {
        m_notifyingRow = -1;
        return 0;
    }
    showRowState(index, row);
    return 0;
}

void CCoreTableView::rowRedraw(ITableRow* row) {
    const int32_t index = indexOfRow(row);
    if (wxListCtrl* view = list(); view && index >= 0 && index < m_rowCount) view->RefreshItem(index);
}

void CCoreTableView::columnChanged(ITableColumn* column) {
    const int32_t index = indexOfColumn(column);
    wxListCtrl* view = list();
    if (index < 0 || !view || index >= view->GetColumnCount()) return;
    wxListItem item;
    item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT);
    item.SetText(toWx(column->getTitle()));
    item.SetAlign(wxLIST_FORMAT_LEFT);
    view->SetColumn(index, item);
    m_subItems[size_t(index)] = column->getSubItemIndex();
    // The sub item, title or limits may all have changed, so nothing cached for this column can be
    // kept.
    m_widths[size_t(index)] = CColumnWidths{};
    setColumnWidth(index, computeColumnWidth(index));
}

int32_t CCoreTableView::columnWidthChanged(ITableColumn* column) {
    const int32_t index = indexOfColumn(column);
    if (index < 0) return -1;
    setColumnWidth(index, computeColumnWidth(index));
    return 0;
}

void CCoreTableView::showRowState(int32_t index, ITableRow* row) {
    wxListCtrl* view = list();
    if (!view || !row || index < 0 || index >= m_rowCount) return;
    const int32_t code = row->getState(-1);
    long state = 0;
    if (code & ITableRow::kSelected) state |= wxLIST_STATE_SELECTED;
    if (code & ITableRow::kFocused) state |= wxLIST_STATE_FOCUSED;
    // SetItemState raises the same events as a user's selection; with the flag set, onListEvent
    // drops them instead of writing the state back to the row.
    m_suppressStateEcho = true;
    try {
        view->SetItemState(index, state, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    } catch (...) {
        // Left set, the flag would make the core ignore all later selections by the user.
        m_suppressStateEcho = false;
        throw;
    }
    m_suppressStateEcho = false;
}

void CCoreTableView::applyRowStates(int32_t from, int32_t to, int32_t state, int32_t changed) {
    for (int32_t i = from; i <= to; ++i) {
        // Marks the row whose state comes from the control, so that rowStateChanged does not send
        // it back.
        m_notifyingRow = i;
        P<ITableRow> row = m_owner->getRow(i);
        if (row) row->setState(state, changed);
    }
    // A row that never called back would leave its mark behind and swallow a later, unrelated
    // change.
    m_notifyingRow = -1;
}

void CCoreTableView::onListEvent(wxListEvent& event) {
    wxListCtrl* view = list();
    if (!view || m_suppressStateEcho) return;
    const long item = event.GetIndex();
    // m_rowBeingRemoved is -1 when no removal runs, so without the test for item >= 0 the events
    // without a row would be dropped here too.
    if (item >= 0 && item == m_rowBeingRemoved) return;
    const wxEventType type = event.GetEventType();
    const int32_t changed = type == wxEVT_LIST_ITEM_FOCUSED ? ITableRow::kFocused : ITableRow::kSelected;
    // Holds the owner while its rows are notified, as their handlers may release the view.
    P<IBase> keep = P<IBase>::share(static_cast<IBase*>(m_owner));
    // An event without a row can concern many rows, so the state of each one is read from the
    // control and passed on.
    if (item < 0) {
        for (int32_t i = 0; i < m_rowCount; ++i)
            applyRowStates(i, i, selectionCodeOf(view->GetItemState(i, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED)), changed);
    } else if (item < m_rowCount) {
        applyRowStates(int32_t(item), int32_t(item), selectionCodeOf(view->GetItemState(item, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED)),
                       changed);
    }
}

bool CCoreTableView::handleMessage(wxEvent& event) {
    if (getHWND() && event.GetEventObject() == getHWND()) {
        const wxEventType type = event.GetEventType();
        // The event still goes on to the base class afterwards; only the background erase below
        // ends here.
        if (type == wxEVT_LIST_ITEM_SELECTED || type == wxEVT_LIST_ITEM_DESELECTED || type == wxEVT_LIST_ITEM_FOCUSED)
            onListEvent(static_cast<wxListEvent&>(event));
        // The list paints its own background.
        if (type == wxEVT_ERASE_BACKGROUND) return false;
    }
    return CCoreWindow::handleMessage(event);
}

// Gives -1 for empty space and for hits beside an item, so clicks below the last row do nothing.
int32_t CCoreTableView::rowAt(const wxPoint& point) {
    wxListCtrl* view = list();
    if (!view) return -1;
    int flags = 0;
    const long item = view->HitTest(point, flags);
    return item >= 0 && item < m_rowCount && (flags & wxLIST_HITTEST_ONITEM) ? int32_t(item) : -1;
}

void CCoreTableView::onListMouse(wxMouseEvent& event) {
    // Skipping lets the list handle the click itself, including selection and focus. It comes
    // first so that no early return or exception can prevent it.
    event.Skip();
    try {
        if (event.GetEventType() != wxEVT_LEFT_DCLICK) return;
        const int32_t index = rowAt(event.GetPosition());
        if (index < 0) return;
        P<ITableRow> row = m_owner->getRow(index);
        P<IBase> keep = P<IBase>::share(static_cast<IBase*>(m_owner));
        // Row and owner are both held by the pointers above while the listeners run.
        m_rowClickListeners.notifyNewestFirst([&](ITableViewRowClickListener* listener) { listener->onRowClicked(m_owner, row.get()); });
    } catch (...) {
        // Exceptions are reported here rather than let loose into the toolkit's event loop.
        vesk::win32::reportCallbackError("table view click", std::current_exception());
    }
}

// ---- widths

int32_t CCoreTableView::textWidth(const String& text) {
    wxListCtrl* view = list();
    if (!view) return 0;
    // One layout in the list's font for every cell: making one per text costs more than the shaping.
    if (!m_layout) {
        m_layout = gtk_widget_create_pango_layout(view->GetHandle(), nullptr);
        if (const wxNativeFontInfo* font = view->GetFont().GetNativeFontInfo())
            pango_layout_set_font_description(m_layout, font->description);
    }
    const std::string utf8 = text.toStdString();
    // Pango takes the length in bytes, so the UTF-8 size is passed, not the number of characters.
    pango_layout_set_text(m_layout, utf8.data(), int(utf8.size()));
    int width = 0, height = 0;
    pango_layout_get_pixel_size(m_layout, &width, &height);
    return width;
}

// Adds 16 pixels to the text, and for a cell with an icon the system icon width and 2 more: a text
// of 60 takes 76, or 110 where the icon metric is 32.
int32_t CCoreTableView::measureCell(const String& text, bool withIcon) {
    const int32_t width = textWidth(text) + 16;
    return withIcon ? width + systemMetric(wxSYS_ICON_X, 32) + 2 : width;
}

int32_t CCoreTableView::measureHeader(const String& text) { return measureCell(text, false); }

void CCoreTableView::invalidateWidths() {
    for (CColumnWidths& widths : m_widths) widths = CColumnWidths{};
}

// Builds the cache on first use after an invalidation, with every cell at -1 and pending equal to
// the row count. The column must be within m_widths; callers check that.
CCoreTableView::CColumnWidths& CCoreTableView::widthsOf(int32_t column) {
    CColumnWidths& widths = m_widths[size_t(column)];
    if (!widths.valid) {
        widths.cells.assign(size_t(std::max(m_rowCount, 0)), -1);
        widths.pending = m_rowCount;
        widths.valid = true;
        widths.widestValid = false;
    }
    return widths;
}

// Measures a cell once and then answers from the cache. Empty text counts as 0, without the
// padding, which also keeps it apart from the unmeasured -1.
int32_t CCoreTableView::cellWidth(int32_t row, int32_t column) {
    CColumnWidths& widths = widthsOf(column);
    int32_t& cell = widths.cells[size_t(row)];
    if (cell < 0) {
        P<ITableRow> item = m_owner->getRow(row);
        const String text = item ? item->getText(column) : String(u"");
        const bool withIcon = m_subItems[size_t(column)] == 0 && m_imagesShown;
        cell = text.isNull() || text.isEmpty() ? 0 : measureCell(text, withIcon);
        // A known maximum can be raised on the spot by a new cell. An invalid one is left to the
        // full scan in computeColumnWidth.
        if (widths.widestValid) widths.widest = std::max(widths.widest, cell);
        --widths.pending;
    }
    return cell;
}

// With a minimum of 50 and a maximum of 200, a widest cell of 40 gives 50, 120 gives 120 and 250
// gives 200. The title is applied last and isn't held by the maximum: a header of 220 makes the
// column 220. Columns that don't fit their contents take the larger of minimum and title.
int32_t CCoreTableView::computeColumnWidth(int32_t index) {
    P<ITableColumn> column = m_owner->getColumn(index);
    if (!column || index < 0 || index >= int32_t(m_widths.size())) return 0;
    // A maximum of -1 means no upper limit.
    int32_t width = 0, maximum = -1;
    P<ITableWidthLimits> limits = column->getWidthLimits();
    if (limits) {
        P<ITableLength> least = limits->getMinimum(), most = limits->getMaximum();
        if (least) width = least->getPixels(m_owner);
        if (most) maximum = most->getPixels(m_owner);
    }
    if (column->getWidthMode() == ITableColumn::kFitContents) {
        // The widest cell decides as a scan of every row would: a cell that reaches the maximum gives it.
        CColumnWidths& widths = widthsOf(index);
        const int32_t rows = std::min<int32_t>(m_rowCount, int32_t(widths.cells.size()));
        // Pending lets the usual call, where all cells are known, skip the scan for unmeasured
        // ones.
        if (widths.pending > 0)
            for (int32_t r = 0; r < rows; ++r)
                if (widths.cells[size_t(r)] < 0) cellWidth(r, index);
        if (!widths.widestValid) {
            widths.widest = 0;
            for (int32_t r = 0; r < rows; ++r) widths.widest = std::max(widths.widest, widths.cells[size_t(r)]);
            widths.widestValid = true;
        }
        const int32_t widest = widths.widest;
        if (widest > width) width = maximum != -1 && widest >= maximum ? maximum : widest;
    }
    const String title = column->getTitle();
    if (!title.isNull() && !title.isEmpty()) {
        // The title is measured again only when it changes.
        CColumnWidths& widths = m_widths[size_t(index)];
        const std::string text = title.toStdString();
        if (!widths.titleValid || widths.title != text) {
            widths.title = text;
            widths.titleWidth = measureHeader(title);
            widths.titleValid = true;
        }
        width = std::max(width, widths.titleWidth);
    }
    return width;
}

void CCoreTableView::refitAutomaticColumns() {
    // The owner's columns and the cache can differ in number while a column is being added or
    // removed; the smaller count keeps both lookups in range.
    const int32_t count = std::min<int32_t>(m_owner->getColumnCount(), int32_t(m_widths.size()));
    for (int32_t i = 0; i < count; ++i) {
        P<ITableColumn> column = m_owner->getColumn(i);
        if (column && column->getWidthMode() == ITableColumn::kFitContents) setColumnWidth(i, computeColumnWidth(i));
    }
}

// ---- window

void CCoreTableView::placeAt(const CPoint& position) {
    CCoreWindow::placeAt(position);
    const int32_t count = std::min<int32_t>(m_owner->getColumnCount(), int32_t(m_widths.size()));
    // The limits are converted to pixels against the owner, so all columns are computed again
    // after a placement, not just the fitted ones.
    for (int32_t i = 0; i < count; ++i) setColumnWidth(i, computeColumnWidth(i));
}

// Kind 2 gives -1 for both sizes, kind 1 makes room for all rows and other kinds for one.
CSizeHint CCoreTableView::computePreferredSize(int32_t kind) {
    if (kind == 2) return CSizeHint{-1, -1, true, true};
    const int32_t rows = kind == 1 ? m_owner->getRowCount() : 1;
    const int32_t line = getTextExtent(u"", nullptr, 0, 0).height + 4;
    // One line is added beyond the rows: 10 rows of 20 pixels give 200 + 20 + 4 = 224. The product
    // is formed in 64 bits, as a huge row count would overflow 32, and the result is capped at
    // 32767.
    const int32_t height = int32_t(std::min<int64_t>(int64_t(rows) * line + line + 4, 32767));
    int32_t width = 0;
    const int32_t count = std::min<int32_t>(m_owner->getColumnCount(), int32_t(m_widths.size()));
    for (int32_t i = 0; i < count; ++i) width += computeColumnWidth(i);
    const CSize size = getWindowSizeForContentSize(CSize{width, height});
    return CSizeHint{size.width, size.height, true, true};
}

void CCoreTableView::setBackgroundColor(CColor colour) {
    CCoreWindow::setBackgroundColor(colour);
    if (wxListCtrl* view = list()) {
        view->SetBackgroundColour(toWxColour(colour));
        view->Refresh();
    }
}

void CCoreTableView::resetBackgroundColor() {
    CCoreWindow::resetBackgroundColor();
    if (wxListCtrl* view = list()) {
        // Restores the colour the window had when the core was constructed.
        view->SetBackgroundColour(toWxColour(m_defaultBackground));
        view->Refresh();
    }
}

// Reserves room for both scroll bars, whether or not they are showing.
CSize CCoreTableView::getWindowSizeForContentSize(const CSize& size) {
    return getWindowSizeForClientSize(
        CSize{size.width + systemMetric(wxSYS_VSCROLL_X, 16), size.height + systemMetric(wxSYS_HSCROLL_Y, 16) + 4});
}

// ---- check table view

CCoreCheckTableView::CCoreCheckTableView(ICheckTableView* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd)
    : CCoreTableView(owner, windowSystem, hwnd) {
    P<IIcon> unchecked = owner->getUncheckedIcon(), checked = owner->getCheckedIcon();
    // The icons are set only as a pair, since unchecked and checked stand at fixed positions in
    // the state list.
    if (unchecked && checked) setCheckIcons(unchecked.get(), checked.get());
}

CCoreCheckTableView::~CCoreCheckTableView() {
    // Detached before deletion, as the control does not own the list; the base destructor runs
    // after this.
    if (wxListCtrl* view = list()) view->SetImageList(nullptr, wxIMAGE_LIST_STATE);
    delete m_stateImages;
}

void CCoreCheckTableView::setCheckIcons(IIcon* unchecked, IIcon* checked) {
    // The control must let go of the old list before it is deleted, and it gets the new one only
    // once both icons are in.
    if (wxListCtrl* view = list()) view->SetImageList(nullptr, wxIMAGE_LIST_STATE);
    delete m_stateImages;
    m_stateImages = new wxImageList(smallIconX(), smallIconY(), true, 0);
    auto* first = castTo<vesk::win32::IWin32Icon>(static_cast<IBase*>(unchecked));
    // The order matters: unchecked is image 0 and checked is image 1.
    m_stateImages->Add(vesk::win32::toWxIcon(first->getHandle()));
    auto* second = castTo<vesk::win32::IWin32Icon>(static_cast<IBase*>(checked));
    m_stateImages->Add(vesk::win32::toWxIcon(second->getHandle()));
    if (wxListCtrl* view = list()) view->SetImageList(m_stateImages, wxIMAGE_LIST_STATE);
}

// Asked while painting, so a failure counts as unchecked rather than throwing into the control.
bool CCoreCheckTableView::isRowChecked(long item) {
    try {
        if (item < 0 || item >= getRowCount()) return false;
        P<ITableRow> row = m_owner->getRow(int32_t(item));
        return row && row->getState(ITableRow::kChecked) != 0;
    } catch (...) {
        return false;
    }
}

int32_t CCoreCheckTableView::computeColumnWidth(int32_t index) {
    const int32_t width = CCoreTableView::computeColumnWidth(index);
    // The first column is widened by the caption height metric on top of its limits and title: 100
    // becomes 120 where the metric is 20.
    return index == 0 ? width + systemMetric(wxSYS_CAPTION_Y, 20) : width;
}

void CCoreCheckTableView::onListMouse(wxMouseEvent& event) {
    if (event.GetEventType() == wxEVT_LEFT_UP) {
        try {
            // A release anywhere on the row toggles it, not only on its box.
            const int32_t index = rowAt(event.GetPosition());
            if (index >= 0) {
                P<ITableRow> row = m_owner->getRow(index);
                if (row) {
                    const bool wasChecked = row->getState(ITableRow::kChecked) != 0;
                    row->setState(wasChecked ? 0 : ITableRow::kChecked, -1);
                    // The tick is read from the row at paint time, so the control has to be told
                    // to paint the row again.
                    if (wxListCtrl* view = list()) view->RefreshItem(index);
                }
            }
        } catch (...) {
            vesk::win32::reportCallbackError("check table view click", std::current_exception());
        }
    }
    // The base handler must still run for each event: it skips the event on to the list and
    // reports double clicks.
    CCoreTableView::onListMouse(event);
}

void CCoreCheckTableView::showRowState(int32_t index, ITableRow* row) {
    CCoreTableView::showRowState(index, row);
    // A tick is not part of the control's own item state, so setting that state need not repaint a
    // row whose tick alone changed.
    if (wxListCtrl* view = list(); view && index >= 0 && index < getRowCount()) view->RefreshItem(index);
}

// ---- factories

P<ICoreTableView> CCoreTableViewFactory::create(IWindow* window, IValueList*, bool) {
    return createControlCore<CCoreTableView, ITableView>(window, m_system, [](wxWindow* parent, int32_t id) -> wxWindow* {
        // The window has to be a CVirtualList, because the core looks for that class when it
        // connects the cell callbacks.
        return new CVirtualList(parent, id, false);
    });
}

P<ICoreCheckTableView> CCoreCheckTableViewFactory::create(IWindow* window, IValueList*, bool) {
    return createControlCore<CCoreCheckTableView, ICheckTableView>(window, m_system, [](wxWindow* parent, int32_t id) -> wxWindow* {
        return new CVirtualList(parent, id, true);
    });
}

}  // namespace vesk::gui::win32
