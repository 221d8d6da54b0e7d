/*
 * Shows a table in a scrollable view with row and column headers and lets the user select, resize
 * and edit its cells. Changes to structure and text are wrapped in operation objects and handed to
 * a shared history; a structural operation's execute calls back into the control's do... methods,
 * while undo copies saved contents back. Layout happens as part of painting, so code that changes
 * rows or columns calls relayout before it relies on cell rectangles again. Table positions are in
 * millimetres and pointer positions in pixels, with updateTransform building the mapping between
 * them from the current view area.
 */
#include "graphics/components/TableCtrl.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>

#include "graphics/EffectDC.h"
#include "graphics/SkinManager.h"
#include "graphics/WxText.h"
#include "graphics/components/EditTextDialog.h"

namespace graphics::components {

using CCell = CGraphicTable::CCell;

// ---- cell operations

void COperationGraphicTableObject::backUp() {
    // Cleared first, so a second execute replaces the copies and does not add to them. Copy i
    // belongs to cell i, the pairing undo relies on.
    m_backups.clear();
    for (const auto& cell : m_cells) {
        vesk::P<CCell> copy = cell->clone();
        copy->assignFrom(*cell);
        m_backups.push_back(copy);
    }
}

// Writes the saved contents into the same cell objects, so pointers to those cells held elsewhere
// stay good. Before any execute there are no copies and the loop does nothing.
void COperationGraphicTableObject::undo() {
    for (size_t i = 0; i < m_backups.size() && i < m_cells.size(); ++i) m_cells[i]->assignFrom(*m_backups[i]);
}

bool COperationGraphicTableCellSetStyle::execute() {
    backUp();
    // Cells without a text buffer are passed over; the others take the style over their whole
    // range.
    for (const auto& cell : m_cells)
        if (wxRichTextBuffer* text = cell->getRichText()) text->SetStyle(text->GetOwnRange(), m_style, m_flags);
    return true;
}

bool COperationGraphicTableCellClear::execute() {
    backUp();
    for (const auto& cell : m_cells) cell->clearRichText();
    return true;
}

// The operation needs a buffer of its own: editCell's working buffer ends with that call, while
// the operation may stay in the history. Without a buffer or a skin manager it holds null.
void COperationGraphicTableCellSetRichTextBuffer::setBuffer(const wxRichTextBuffer* buffer) {
    vesk::P<CSkinManager>& skins = vesk::getGlobal<CSkinManager>();
    m_buffer.reset(buffer && skins ? skins->createBuffer(buffer) : nullptr);
}

bool COperationGraphicTableCellSetRichTextBuffer::execute() {
    backUp();
    for (const auto& cell : m_cells) cell->setRichText(m_buffer.get());
    return true;
}

// ---- structural operations

bool COperationTableCtrl::execute() {
    // The whole table is saved before the change, so undo needs no inverse for each action. The
    // switch must stay in step with the action numbers that the set... methods store; 6 has no
    // case and ends in the default, false.
    m_snapshot = vesk::create<CGraphicTable>();
    m_snapshot->assignFrom(*m_control->getTable());
    switch (m_action) {
    case 0: return m_control->doDeleteColumns(m_a, m_b);
    // The comma drops the do... method's result and reports success; only the two deletions pass
    // on what the table answered.
    case 1: return m_control->doInsertColumns(m_a, m_b), true;
    case 2: return m_control->doResizeColumn(m_a, m_width), true;
    case 3: return m_control->doDeleteRows(m_a, m_b);
    case 4: return m_control->doInsertRows(m_a, m_b), true;
    case 5: return m_control->doExchangeRows(m_a, m_b), true;
    case 7: return m_control->doExchangeColumns(m_a, m_b), true;
    default: return false;
    }
}

// Assigns into the existing table and does not swap the pointer, because the document holds the
// same object as the control.
void COperationTableCtrl::undo() {
    if (m_snapshot) m_control->getTable()->assignFrom(*m_snapshot);
}

// ---- the control

CTableCtrl::CTableCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : CView(parent, id, position, size,
            vesk::getGlobal<CSkinManager>() ? vesk::getGlobal<CSkinManager>()->getSkinProvider() : nullptr) {
    m_table = vesk::create<CGraphicTable>();
    m_history = createOperationHistory();
    {
        // The braces end the device context as soon as the resolution is read. At 96 pixels per
        // inch the scale is 96 / 25.4, about 3.78 pixels per millimetre; a resolution of 0 leaves
        // the member's initial value.
        wxClientDC dc(this);
        const wxSize ppi = dc.GetPPI();
        if (ppi.x > 0) m_pixelsPerMillimetreX = ppi.x / 25.4;
        if (ppi.y > 0) m_pixelsPerMillimetreY = ppi.y / 25.4;
    }
    setRulersVisible(true);
    setScrollBarMode(3);
    Bind(wxEVT_CHAR, &CTableCtrl::onChar, this);
    // wxWidgets expects a window that captures the mouse to handle losing it. The drag then ends
    // as it does on release, with the last pointer position seen.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { endColumnResize(); });
}

CTableCtrl::~CTableCtrl() {
    // wxWidgets does not allow a window to be destroyed while it still holds the mouse.
    if (HasCapture()) ReleaseMouse();
}

// Works on a copy, so edits do not reach the caller's table until it fetches the result; null
// gives an empty table. The document has to be set before relayout, which paints only when there
// is one.
void CTableCtrl::setTable(const vesk::P<CGraphicTable>& table) {
    auto own = vesk::create<CGraphicTable>();
    if (table) own->assignFrom(*table);
    own->setRotation(0);
    m_table = own;
    auto document = vesk::create<CGraphicDocument>();
    document->addElement(m_table);
    setDocument(document);
    const CRectD box = m_table->getBoundingRect();
    const CRectD area = getDrawingRect(true);
    // The view starts at the table's top left corner, unscaled: 756 pixels at 3.78 pixels per
    // millimetre show 200 mm.
    setViewArea(CRectD(box.x, box.y, area.width / m_pixelsPerMillimetreX, area.height / m_pixelsPerMillimetreY));
    setPaintedBounds(CRectD());
    relayout();
    Refresh(false);
}

// Gives null for any index outside the table, so callers may pass -1 or a stale index without
// checking first.
vesk::P<CCell> CTableCtrl::getCell(int column, int row) const {
    if (column < 0 || row < 0 || column >= m_table->getColumnCount() || row >= m_table->getRowCount()) return nullptr;
    return m_table->getCell(column, row);
}

vesk::P<CCell> CTableCtrl::getCurrentCell() const {
    if (m_table->getRowCount() == 0 || m_table->getColumnCount() == 0) return nullptr;
    return getCell(getCurrentColumn(), getCurrentRow());
}

// Only the upper end is clamped: column 5 in a table of 3 becomes 2. In an empty table the result
// is -1, for which getCell gives null and no scrolling happens.
void CTableCtrl::setCurrentCellPosition(const CPointD& position) {
    m_currentCell = position;
    if (m_currentCell.x >= m_table->getColumnCount()) m_currentCell.x = m_table->getColumnCount() - 1;
    if (m_currentCell.y >= m_table->getRowCount()) m_currentCell.y = m_table->getRowCount() - 1;
    scrollToCell(getCurrentColumn(), getCurrentRow());
    Refresh(false);
}

bool CTableCtrl::isCellSelected(int column, int row) const {
    const auto cell = getCell(column, row);
    return cell && cell->isSelected();
}

// Selection is set on the cells directly and makes no entry in the history.
void CTableCtrl::selectAll(bool on) {
    for (int r = 0; r < m_table->getRowCount(); ++r)
        for (int c = 0; c < m_table->getColumnCount(); ++c) m_table->getCell(c, r)->setSelected(on);
    Refresh(false);
}

void CTableCtrl::selectRow(int row, bool on) {
    for (int c = 0; c < m_table->getColumnCount(); ++c)
        if (auto cell = getCell(c, row)) cell->setSelected(on);
    Refresh(false);
}

void CTableCtrl::selectColumn(int column, bool on) {
    for (int r = 0; r < m_table->getRowCount(); ++r)
        if (auto cell = getCell(column, r)) cell->setSelected(on);
    Refresh(false);
}

// The position is read before and written back after the change, so the table's corner stays put
// whatever the change of columns does to it. The do... methods that alter columns or their widths
// do the same.
void CTableCtrl::setColumnVisible(int column, bool on) {
    const CPointD position = m_table->getPosition();
    m_table->getColumn(column)->setVisible(on);
    m_table->setPosition(position.x, position.y);
}

void CTableCtrl::setColumnHiddenByTheme(int column, bool on) { m_table->getColumn(column)->setHiddenByTheme(on); }

void CTableCtrl::setLayoutDirty(bool on) {
    m_table->setLayoutDirty(on);
    m_table->invalidateLayout(on);
    Refresh(false);
}

// Dropping the cached bitmap makes the next paintCanvas draw the background again with the new
// container.
void CTableCtrl::setBackdrop(const vesk::P<CGraphicContainer>& container, const vesk::P<CGraphicElement>& element) {
    m_backdrop = container;
    m_backdropElement = element;
    m_background.reset();
}

// The one way into the history for structure and text. When the history refuses the operation,
// layout and display are left alone.
bool CTableCtrl::addOperation(const vesk::P<COperation>& operation) {
    if (!m_history->add(operation.get())) return false;
    setLayoutDirty(true);
    Refresh(false);
    Refresh(false);
    return true;
}

bool CTableCtrl::executeOperation(const vesk::P<COperation>& operation) { return addOperation(operation); }

namespace {
template <class Setter>
vesk::P<COperation> structural(CTableCtrl* control, const char* key, const char* text, Setter set) {
    // The setter runs here, before the operation reaches the history, because execute switches on
    // the action it stores. It also means the callers' lambdas may capture their arguments by
    // reference.
    auto op = vesk::create<COperationTableCtrl>(control, localizeWx(key, text));
    set(*op);
    return op;
}
}  // namespace

bool CTableCtrl::deleteColumns(int first, int count) {
    return addOperation(structural(this, "graphics.CTableCtrl.DeleteCols", "Delete columns",
                                   [&](COperationTableCtrl& op) { op.setDeleteColumns(first, count); }));
}
bool CTableCtrl::insertColumns(int first, int count) {
    return addOperation(structural(this, "graphics.CTableCtrl.InsertCols", "Insert columns",
                                   [&](COperationTableCtrl& op) { op.setInsertColumns(first, count); }));
}
bool CTableCtrl::resizeColumn(int column, double width) {
    return addOperation(structural(this, "graphics.CTableCtrl.ResizeCol", "Resize column",
                                   [&](COperationTableCtrl& op) { op.setResizeColumn(column, width); }));
}
bool CTableCtrl::deleteRows(int first, int count) {
    return addOperation(structural(this, "graphics.CTableCtrl.DeleteRows", "Delete rows",
                                   [&](COperationTableCtrl& op) { op.setDeleteRows(first, count); }));
}
bool CTableCtrl::insertRows(int first, int count) {
    return addOperation(structural(this, "graphics.CTableCtrl.InsertRows", "Insert rows",
                                   [&](COperationTableCtrl& op) { op.setInsertRows(first, count); }));
}
bool CTableCtrl::exchangeRows(int a, int b) {
    return addOperation(structural(this, "graphics.CTableCtrl.ExchangeRows", "Exchange rows",
                                   [&](COperationTableCtrl& op) { op.setExchangeRows(a, b); }));
}
bool CTableCtrl::exchangeColumns(int a, int b) {
    return addOperation(structural(this, "graphics.CTableCtrl.ExchangeCols", "Exchange cols",
                                   [&](COperationTableCtrl& op) { op.setExchangeColumns(a, b); }));
}

// Run by COperationTableCtrl::execute; calling it directly would bypass the snapshot and could not
// be undone.
bool CTableCtrl::doDeleteColumns(int first, int count) {
    const CPointD position = m_table->getPosition();
    const bool ok = m_table->removeColumns(first, count);
    m_table->setPosition(position.x, position.y);
    // Clamped before relayout, whose painting draws the mark of the current cell. With 5 columns
    // and the current one at 4, removing two leaves 3 columns and moves it to 2.
    if (m_currentCell.x >= m_table->getColumnCount()) m_currentCell.x = m_table->getColumnCount() - 1;
    Refresh(false);
    relayout();
    // Comes after relayout because it scrolls to the cell by its rectangle, which the layout has
    // just renewed.
    setCurrentCellPosition(m_currentCell);
    return ok;
}

bool CTableCtrl::doDeleteRows(int first, int count) {
    const bool ok = m_table->removeRows(first, count);
    if (m_currentCell.y >= m_table->getRowCount()) m_currentCell.y = m_table->getRowCount() - 1;
    Refresh(false);
    relayout();
    setCurrentCellPosition(m_currentCell);
    return ok;
}

bool CTableCtrl::doInsertColumns(int first, int count) {
    const CPointD position = m_table->getPosition();
    // New columns take the width of the first one, or 30 mm when the table has none to copy from.
    const double width = m_table->getColumnCount() > 0 ? m_table->getColumn(0)->getWidth() : 30.0;
    m_table->insertColumns(first, count, width);
    m_table->setPosition(position.x, position.y);
    Refresh(false);
    relayout();
    return true;
}

bool CTableCtrl::doInsertRows(int first, int count) {
    m_table->insertRows(first, count);
    Refresh(false);
    relayout();
    return true;
}

bool CTableCtrl::doExchangeColumns(int a, int b) {
    m_table->swapColumns(a, b);
    Refresh(false);
    relayout();
    return true;
}

bool CTableCtrl::doExchangeRows(int a, int b) {
    m_table->swapRows(a, b);
    Refresh(false);
    relayout();
    return true;
}

bool CTableCtrl::doResizeColumn(int column, double width) {
    const CPointD position = m_table->getPosition();
    m_table->getColumn(column)->setWidth(width);
    m_table->setPosition(position.x, position.y);
    relayout();
    return true;
}

// Paints once into a bitmap that is thrown away, because painting is what lays the table out. Only
// then do the scroll bars get sizes that match the changed table. Without a client area or a
// document the painting is skipped.
void CTableCtrl::relayout() {
    const wxSize size = GetClientSize();
    if (size.x > 0 && size.y > 0 && getDocument()) {
        wxBitmap bitmap(size.x, size.y, 24);
        wxMemoryDC dc(bitmap);
        updateTransform();
        paint(dc);
        dc.SelectObject(wxNullBitmap);
    }
    updateScrollBars();
}

void CTableCtrl::undo() {
    if (!m_history->canUndo()) return;
    m_history->undo();
    // The restored table may have fewer rows or columns, so the same position is set again to have
    // it clamped.
    setCurrentCellPosition(m_currentCell);
    relayout();
    setPaintedBounds(CRectD());
    Refresh(false);
}

void CTableCtrl::redo() {
    if (!m_history->canRedo()) return;
    m_history->redo();
    setCurrentCellPosition(m_currentCell);
    relayout();
    setPaintedBounds(CRectD());
    Refresh(false);
}

// ---- moving the current cell

void CTableCtrl::moveUp() {
    if (getCurrentRow() > 0) setCurrentCell(getCurrentColumn(), getCurrentRow() - 1);
}

void CTableCtrl::moveDown() {
    if (getCurrentRow() < m_table->getRowCount() - 1) setCurrentCell(getCurrentColumn(), getCurrentRow() + 1);
}

// Hidden columns are stepped over; with no visible column on that side the current cell stays.
void CTableCtrl::moveLeft() {
    for (int c = getCurrentColumn() - 1; c >= 0; --c)
        if (m_table->getColumn(c)->isVisible()) return setCurrentCell(c, getCurrentRow());
}

void CTableCtrl::moveRight() {
    for (int c = getCurrentColumn() + 1; c < m_table->getColumnCount(); ++c)
        if (m_table->getColumn(c)->isVisible()) return setCurrentCell(c, getCurrentRow());
}

// Goes on to the first visible column of the next row, and stays put after the last one. With
// three columns and the middle one hidden, it goes from column 0 to 2, then to column 0 of the row
// below.
void CTableCtrl::moveNext() {
    const int columns = m_table->getColumnCount();
    for (int c = getCurrentColumn() + 1; c < columns; ++c)
        if (m_table->getColumn(c)->isVisible()) return setCurrentCell(c, getCurrentRow());
    for (int r = getCurrentRow() + 1; r < m_table->getRowCount(); ++r)
        for (int c = 0; c < columns; ++c)
            if (m_table->getColumn(c)->isVisible()) return setCurrentCell(c, r);
}

void CTableCtrl::movePrevious() {
    const int columns = m_table->getColumnCount();
    for (int c = getCurrentColumn() - 1; c >= 0; --c)
        if (m_table->getColumn(c)->isVisible()) return setCurrentCell(c, getCurrentRow());
    for (int r = getCurrentRow() - 1; r >= 0; --r)
        for (int c = columns - 1; c >= 0; --c)
            if (m_table->getColumn(c)->isVisible()) return setCurrentCell(c, r);
}

// ---- keys

void CTableCtrl::onKeyDown(wxKeyEvent& event) {
    switch (event.GetKeyCode()) {
    case WXK_TAB:
        if (event.ShiftDown())
            movePrevious();
        else
            moveNext();
        return;
    case WXK_RETURN:
        if (auto cell = getCurrentCell())
            if (editCell(cell, nullptr)) moveNext();
        return;
    case WXK_LEFT: moveLeft(); return;
    case WXK_UP: moveUp(); return;
    case WXK_RIGHT: moveRight(); return;
    case WXK_DOWN: moveDown(); return;
    // Skipping is needed for typing: wxWidgets sends the character event that onChar handles only
    // if the key-down event was not consumed.
    default: event.Skip();
    }
}

void CTableCtrl::onChar(wxKeyEvent& event) {
    const int c = event.GetKeyCode();
    // Only ASCII letters, digits and backspace (8) open the editor. The event is passed along so
    // the editor can act on the key that opened it.
    const bool typed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == 8;
    if (!typed) {
        event.Skip();
        return;
    }
    if (auto cell = getCurrentCell()) editCell(cell, &event);
}

// ---- editing a cell

bool CTableCtrl::runCellEditor(wxRichTextBuffer& buffer, const wxRect& rect, wxKeyEvent* key) {
    auto* dialog = new CEditTextDialog(nullptr, this, wxDEFAULT_FRAME_STYLE, false, true, nullptr,
                                       CEditTextDialog::kSelectionOnly);
    const bool ok = dialog->edit(buffer, rect, key);
    // Destroy, not delete: wxWidgets puts off deleting a top-level window until its pending events
    // are handled.
    dialog->Destroy();
    return ok;
}

// The cell's rectangle is relative to the table, so the table's position is added before
// transforming. Rounding outwards covers pixels touched only in part, and the -1 is there because
// wxRect takes both corners as inclusive: edges at 10.4 and 20.2 give pixels 10 to 20, a width of
// 11.
wxRect CTableCtrl::cellDeviceRect(const vesk::P<CCell>& cell) {
    updateTransform();
    const CRectD r = cell->getRect();
    const CPointD at = m_table->getPosition();
    const CMatrixD& m = getTransform();
    const CPointD a = CMatrixD::transformPoint(m, CPointD(r.x + at.x, r.y + at.y));
    const CPointD b = CMatrixD::transformPoint(m, CPointD(r.x + at.x + r.width, r.y + at.y + r.height));
    return wxRect(wxPoint(int(std::floor(a.x)), int(std::floor(a.y))), wxPoint(int(std::ceil(b.x)) - 1, int(std::ceil(b.y)) - 1));
}

wxRect CTableCtrl::cellScreenRect(const vesk::P<CCell>& cell) {
    wxRect r = cellDeviceRect(cell);
    r.SetPosition(ClientToScreen(r.GetPosition()));
    // Keeps the editor usable for narrow cells and bounded for wide ones: 80 pixels become 500,
    // and 900 become 600.
    r.width = std::clamp(r.width, 500, 600);
    return r;
}

// The editor changes a working buffer, so cancelling leaves the cell untouched. A confirmed text
// goes in through an operation and can be undone. The result tells onKeyDown whether to move on.
bool CTableCtrl::editCell(const vesk::P<CCell>& cell, wxKeyEvent* key) {
    if (!cell) return false;
    vesk::P<CSkinManager>& skins = vesk::getGlobal<CSkinManager>();
    std::unique_ptr<wxRichTextBuffer> working(skins ? skins->createBuffer(cell->getRichText()) : nullptr);
    if (!working) working = std::make_unique<wxRichTextBuffer>();
    const bool ok = runCellEditor(*working, cellScreenRect(cell), key);
    if (ok) {
        auto op = vesk::create<COperationGraphicTableCellSetRichTextBuffer>(
            localizeWx("graphics.CTableCtrl.ChangeText", "Change text"));
        op->addCell(cell);
        op->setBuffer(working.get());
        addOperation(op);
    }
    // Gives the keyboard back to the table after the dialog, whether or not the text was
    // confirmed.
    SetFocus();
    return ok;
}

// ---- pointer

CPointD CTableCtrl::tablePoint(const wxPoint& device) {
    // Rebuilt first, since scrolling changes the view area the transform comes from. The result is
    // in millimetres from the table's corner, as cellAt, rowAt and columnAt take it.
    updateTransform();
    const CPointD d = screenToDocument(CPointD(device.x, device.y));
    const CPointD at = m_table->getPosition();
    return CPointD(d.x - at.x, d.y - at.y);
}

// Adds up widths in millimetres but compares in pixels, so the reach does not depend on the scale:
// a border at pixel 200 answers from 197 to 203. If two borders are in reach, the left one wins;
// -1 means none.
int CTableCtrl::hitColumnBorder(int x) {
    updateTransform();
    const CMatrixD& m = getTransform();
    const CPointD at = m_table->getPosition();
    double right = at.x;
    for (int c = 0; c < m_table->getColumnCount(); ++c) {
        const auto column = m_table->getColumn(c);
        if (!column->isVisible()) continue;
        right += column->getLaidOutWidth();
        if (std::abs(CMatrixD::transformPoint(m, CPointD(right, at.y)).x - x) < 4) return c;
    }
    return -1;
}

// The block counts cells: x and y are the first column and row, width and height how many. An
// empty block touches nothing, and cells that no longer exist are skipped.
void CTableCtrl::selectBlock(const CRectD& block, bool on) {
    for (int r = int(block.y); r < int(block.y + block.height); ++r)
        for (int c = int(block.x); c < int(block.x + block.width); ++c)
            if (auto cell = getCell(c, r)) cell->setSelected(on);
}

void CTableCtrl::onButtonDown(wxMouseEvent& event) {
    m_buttonDown = true;
    SetFocus();
    if (!getDocument()) return;
    const wxPoint p = event.GetPosition();
    const bool inColumnHeader = p.y < m_columnHeaderHeight, inRowHeader = p.x < m_rowHeaderWidth;
    const bool ctrl = event.ControlDown();
    if (inColumnHeader && inRowHeader) {
        const auto current = getCurrentCell();
        selectAll(!current || !current->isSelected());
        return;
    }
    // Without Ctrl the earlier selection goes first. The header branches below therefore select on
    // a plain click, and can switch a selected row or column off only with Ctrl held.
    if (!ctrl) selectAll(false);
    const CPointD t = tablePoint(p);
    if (!inColumnHeader && !inRowHeader) {
        if (auto cell = m_table->cellAt(t.x, t.y)) {
            if (ctrl) {
                cell->setSelected(true);
                Refresh(false);
            } else {
                setCurrentCell(cell->getColumnIndex(), cell->getRowIndex());
            }
        }
        // Forgets the last dragged block, so the next drag in onMotion does not deselect cells
        // that belong to it.
        m_selectionRect = CRectD();
    } else if (inRowHeader) {
        if (auto row = m_table->rowAt(t.y))
            if (auto first = getCell(0, row->getIndex())) selectRow(row->getIndex(), !first->isSelected());
    } else {
        const int border = hitColumnBorder(p.x);
        if (border >= 0) {
            // With the mouse captured, the drag goes on receiving motion and the release outside
            // the window too.
            CaptureMouse();
            m_resizeColumn = border;
            // 0 means no position yet: paintCursor draws the resize line only for values above 0.
            m_resizeX = 0;
            m_dragMode = 1;
            Refresh(false);
            return;
        }
        if (auto column = m_table->columnAt(t.x))
            if (auto cell = getCell(column->getIndex(), 0)) selectColumn(column->getIndex(), !cell->isSelected());
    }
}

void CTableCtrl::onMotion(wxMouseEvent& event) {
    CView::onMotion(event);
    const wxPoint p = event.GetPosition();
    vesk::P<CSkinManager>& skins = vesk::getGlobal<CSkinManager>();
    auto cursor = [&](int id) {
        if (wxCursor* c = skins ? skins->getCursor(id) : nullptr) SetCursor(*c);
    };
    if (m_dragMode == 1) {
        m_resizeX = ScreenToClient(wxGetMousePosition()).x;
        // The event's own position is preferred when it came from this window; for another source
        // its coordinates would be relative to that window, so the screen position is used.
        if (event.GetEventObject() == this) m_resizeX = p.x;
        cursor(21);
        Refresh(false);
        return;
    }
    if (p.y < m_columnHeaderHeight) return cursor(hitColumnBorder(p.x) >= 0 ? 21 : 6);
    if (p.x < m_rowHeaderWidth) return cursor(6);
    cursor(0);
    if (!event.LeftIsDown() || !m_buttonDown || getCurrentColumn() < 0 || getCurrentRow() < 0) return;
    const CPointD t = tablePoint(p);
    const auto cell = m_table->cellAt(t.x, t.y);
    if (!cell || cell == getCurrentCell()) return;
    // The old block is cleared before the new one is set, so the selection shrinks when the
    // pointer comes back.
    selectBlock(m_selectionRect, false);
    const int c0 = std::min(getCurrentColumn(), cell->getColumnIndex()), c1 = std::max(getCurrentColumn(), cell->getColumnIndex());
    const int r0 = std::min(getCurrentRow(), cell->getRowIndex()), r1 = std::max(getCurrentRow(), cell->getRowIndex());
    // Spans the current cell and the one under the pointer, in either direction. From column 1,
    // row 1 to column 3, row 0 the block is (1, 0, 3, 2), six cells.
    m_selectionRect = CRectD(c0, r0, c1 - c0 + 1, r1 - r0 + 1);
    selectBlock(m_selectionRect, true);
    Refresh(false);
}

void CTableCtrl::onButtonUp(wxMouseEvent& event) {
    // Cleared before the call to onMotion below, which then only brings the pointer's shape up to
    // date and does not extend a selection.
    m_buttonDown = false;
    if (m_dragMode != 0) {
        m_resizeX = event.GetPosition().x;
        endColumnResize();
        onMotion(event);
    }
    CView::onButtonUp(event);
}

void CTableCtrl::endColumnResize() {
    // Tested because this also runs after the capture was lost, when there is nothing to release.
    if (HasCapture()) ReleaseMouse();
    if (m_dragMode == 1 && m_resizeColumn >= 0 && m_resizeColumn < m_table->getColumnCount()) {
        const CPointD d = screenToDocument(CPointD(m_resizeX, 0));
        // The column's left edge: the visible columns before it.
        double left = m_table->getPosition().x;
        for (int c = 0; c < m_resizeColumn; ++c)
            if (m_table->getColumn(c)->isVisible()) left += m_table->getColumn(c)->getLaidOutWidth();
        // Goes through the history like any other resize. The new width is cut to whole
        // millimetres: a left edge at 10 and a pointer at 42.7 give 32. A pointer at or left of
        // that edge changes nothing.
        if (d.x > left) resizeColumn(m_resizeColumn, std::trunc(d.x - left));
    }
    m_dragMode = 0;
    m_resizeX = 0;
    Refresh(false);
}

void CTableCtrl::onElementDClick(wxMouseEvent& event, CGraphicElement* hit) {
    if (hit != m_table.get()) return;
    const CPointD t = tablePoint(event.GetPosition());
    if (auto cell = m_table->cellAt(t.x, t.y)) editCell(cell, nullptr);
}

void CTableCtrl::scrollToCell(int column, int row) {
    const auto cell = getCell(column, row);
    if (!cell) return;
    const CRectD r = cell->getRect();
    const CPointD at = m_table->getPosition();
    scrollIntoView(CRectD(r.x + at.x + 1, r.y + at.y + 1, r.width, r.height));
}

// ---- geometry and painting

CRectD CTableCtrl::getDrawingRect(bool) {
    const wxSize s = GetClientSize();
    // Leaves out the headers and a gap of 2 pixels: 800 pixels of width with a row header of 40
    // give a left edge of 42 and a width of 758. The parameter has no effect.
    return CRectD(m_rowHeaderWidth + 2, m_columnHeaderHeight + 2, s.x - m_rowHeaderWidth - 2,
                  s.y - m_columnHeaderHeight - 2);
}

// A point is first moved by the view's origin, then scaled, then pushed past the headers, the
// reverse of the order of the calls. With the origin at 10, 4 pixels per millimetre and a drawing
// edge at 42, x = 30 lands on (30 - 10) * 4 + 42 = 122.
void CTableCtrl::updateTransform() {
    const CRectD r = getDrawingRect(true);
    const CRectD a = getViewArea(false);
    CMatrixStack& t = transformStack();
    t.reset();
    t.push(CMatrixD::translation(r.x, r.y));
    t.push(CMatrixD::scaling(m_pixelsPerMillimetreX, m_pixelsPerMillimetreY));
    t.push(CMatrixD::translation(-a.x, -a.y));
}

// Ignores its argument, which is why callers pass an empty rectangle; the bounds come from the
// table, with the height summed from its rows.
void CTableCtrl::setPaintedBounds(const CRectD&) {
    CRectD box = m_table->getBoundingRect();
    double height = 0;
    for (int r = 0; r < m_table->getRowCount(); ++r) height += m_table->getRow(r)->getHeight();
    box.height = height;
    CView::setPaintedBounds(box);
}

void CTableCtrl::preparePaintContext(CPaintContext& context) {
    CView::preparePaintContext(context);
    // Set after the base class has prepared the context, so that this value is the one that stays.
    context.paintMode = 5;
}

// The background is kept as a bitmap and redrawn only when the visible area moves by more than
// 0.001 or the size changes. A mere refresh, as during a drag, reuses it.
void CTableCtrl::paintCanvas(wxDC& dc, int width, int height) {
    const CRectD area = getVisibleDocumentRect();
    if (std::abs(area.x - m_backgroundArea.x) > 0.001 || std::abs(area.y - m_backgroundArea.y) > 0.001 ||
        std::abs(area.width - m_backgroundArea.width) > 0.001 || std::abs(area.height - m_backgroundArea.height) > 0.001) {
        m_background.reset();
        m_backgroundArea = area;
    }
    if (!m_background || m_background->GetWidth() != width || m_background->GetHeight() != height) {
        m_background = std::make_unique<wxBitmap>(std::max(1, width), std::max(1, height), 24);
        wxMemoryDC memory(*m_background);
        memory.SetPen(*wxTRANSPARENT_PEN);
        for (int y = 0, row = 0; y < height; y += 8, ++row)
            for (int x = 0, col = 0; x < width; x += 8, ++col) {
                // Squares of 8 pixels alternate by the parity of row plus column: grey at (0, 0),
                // white at (0, 1).
                memory.SetBrush(wxBrush((row + col) % 2 == 0 ? wxColour(210, 210, 210) : wxColour(255, 255, 255)));
                memory.DrawRectangle(x, y, 8, 8);
            }
        // A bitmap can be selected into only one device context at a time, so it is freed here
        // before the backdrop is painted into it.
        memory.SelectObject(wxNullBitmap);
        if (m_backdrop) {
            // Hidden for the time of this painting, so the backdrop appears without that element.
            if (m_backdropElement) m_backdropElement->setVisible(false);
            {
                TEffectDC<wxMemoryDC, wxBitmap&> effect(*m_background);
                CPaintContext context(&effect, nullptr);
                updateTransform();
                context.matrix = getTransform();
                context.unitMode = 0;
                m_backdrop->paint(context);
            }
            if (m_backdropElement) m_backdropElement->setVisible(true);
        }
    }
    dc.DrawBitmap(*m_background, 0, 0, false);
}

void CTableCtrl::paintContent(CPaintContext& context) {
    CView::paintContent(context);
    // Painted last, so the marks lie above the cells.
    paintCursor(context);
}

void CTableCtrl::paintCursor(CPaintContext& context) {
    wxDC& dc = *context.dc;
    // Cairo has no XOR: the marks are white inside black, seen on any background.
    auto twoTone = [&](const std::function<void()>& draw, int width) {
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        // The black pen is 2 wider than the white one drawn over it, which leaves a black edge of
        // one pixel on either side.
        dc.SetPen(wxPen(*wxBLACK, width + 2));
        draw();
        dc.SetPen(wxPen(*wxWHITE, width));
        draw();
    };
    if (const auto cell = getCurrentCell()) {
        const wxRect r = cellDeviceRect(cell);
        twoTone([&] { dc.DrawRectangle(r); }, 2);
    }
    if (m_dragMode == 1 && m_resizeX > 0) {
        const CRectD area = getDrawingRect(true);
        twoTone([&] { dc.DrawLine(m_resizeX, int(area.y), m_resizeX, int(area.y + area.height)); }, 1);
    }
}

void CTableCtrl::paintRulers(CPaintContext& context) {
    wxDC& dc = *context.dc;
    wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    wxColour text = *wxBLACK;
    vesk::P<CSkinManager>& skins = vesk::getGlobal<CSkinManager>();
    if (skins && skins->hasSkinProvider()) {
        face = skins->getSkinColour(2);
        shadow = skins->getSkinColour(0);
        text = shadow;
    }
    dc.SetFont(wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Arial"));
    dc.SetTextForeground(text);
    const wxSize client = GetClientSize();
    const CRectD area = getDrawingRect(true);
    const CMatrixD& m = getTransform();
    const CPointD at = m_table->getPosition();
    dc.SetPen(wxPen(face));
    dc.SetBrush(wxBrush(face));
    dc.DrawRectangle(1, 1, int(m_rowHeaderWidth), client.y - 2);
    dc.SetPen(wxPen(shadow));
    double y = at.y;
    // Clipping keeps the caption of a row that is partly scrolled away out of the column header.
    dc.SetClippingRegion(1, int(area.y), int(m_rowHeaderWidth) + 1, int(area.height));
    for (int r = 0; r < m_table->getRowCount(); ++r) {
        const auto row = m_table->getRow(r);
        const double top = CMatrixD::transformPoint(m, CPointD(at.x, y)).y;
        // A row that has no laid-out height yet counts with its set height, so its caption still
        // gets room.
        y += row->getLaidOutHeight() > 0 ? row->getLaidOutHeight() : row->getHeight();
        const double bottom = CMatrixD::transformPoint(m, CPointD(at.x, y)).y;
        dc.DrawLabel(row->getCaption(), wxRect(1, int(top), int(m_rowHeaderWidth), int(bottom - top)), wxALIGN_CENTRE);
        dc.DrawLine(1, int(bottom), int(m_rowHeaderWidth), int(bottom));
    }
    dc.DestroyClippingRegion();
    dc.SetPen(wxPen(face));
    dc.DrawRectangle(1, 1, client.x - 2, int(m_columnHeaderHeight));
    dc.SetPen(wxPen(shadow));
    dc.SetClippingRegion(int(area.x) - 2, 1, int(area.width), int(m_columnHeaderHeight) + 1);
    double x = at.x;
    const int left = int(CMatrixD::transformPoint(m, CPointD(x, at.y)).x);
    dc.DrawLine(left, 1, left, int(m_columnHeaderHeight));
    for (int c = 0; c < m_table->getColumnCount(); ++c) {
        const auto column = m_table->getColumn(c);
        // Hidden columns add no width, which keeps the captions over their cells and the lines
        // where hitColumnBorder looks for them.
        if (!column->isVisible()) continue;
        const double l = CMatrixD::transformPoint(m, CPointD(x, at.y)).x;
        x += column->getLaidOutWidth();
        const double r = CMatrixD::transformPoint(m, CPointD(x, at.y)).x;
        dc.DrawLabel(column->getCaption(), wxRect(int(l), 1, int(r - l), int(m_columnHeaderHeight)), wxALIGN_CENTRE);
        dc.DrawLine(int(r), 1, int(r), int(m_columnHeaderHeight));
    }
    dc.DestroyClippingRegion();
    // Drawn after the clipping is lifted, since these two lines run along the edges of both
    // headers across the window.
    dc.DrawLine(int(m_rowHeaderWidth) + 1, int(m_columnHeaderHeight), client.x - 1, int(m_columnHeaderHeight));
    dc.DrawLine(int(m_rowHeaderWidth), int(m_columnHeaderHeight), int(m_rowHeaderWidth), client.y - 1);
}

}  // namespace graphics::components
