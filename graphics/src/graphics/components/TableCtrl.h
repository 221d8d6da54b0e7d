// The grid in which a graphic table is edited cell by cell, with its own undo history, and the
// operations that change its table.
#pragma once

#include <wx/richtext/richtextbuffer.h>

#include <memory>
#include <vector>

#include "graphics/Table.h"
#include "graphics/components/Operation.h"
#include "graphics/components/View.h"

namespace graphics::components {

class CTableCtrl;

// Base of the operations that work on a list of cells. The caller names the cells with addCell
// first, and the classes derived from it below supply execute.
class COperationGraphicTableObject : public COperation {
public:
    using COperation::COperation;
    void addCell(const vesk::P<CGraphicTable::CCell>& cell) { m_cells.push_back(cell); }
    int getCellCount() const { return int(m_cells.size()); }
    // Takes 0 to getCellCount() - 1; at() throws std::out_of_range beyond that, and a negative
    // index becomes a huge size_t and throws as well.
    vesk::P<CGraphicTable::CCell> getCell(int i) const { return m_cells.at(size_t(i)); }
    // Puts back exactly the cells the last execute changed.
    void undo() override;

protected:
    // A copy of every cell, taken before it changes.
    void backUp();
    std::vector<vesk::P<CGraphicTable::CCell>> m_cells;
    std::vector<vesk::P<CGraphicTable::CCell>> m_backups;
};

// Style and flags are copied in at construction and have no setter here, so one operation stands
// for one style; only the list of cells can still grow.
class COperationGraphicTableCellSetStyle : public COperationGraphicTableObject {
public:
    COperationGraphicTableCellSetStyle(const wxString& name, const wxRichTextAttr& style, int flags)
        : COperationGraphicTableObject(name), m_style(style), m_flags(flags) {}
    bool execute() override;

private:
    wxRichTextAttr m_style;
    int m_flags;
};

class COperationGraphicTableCellClear : public COperationGraphicTableObject {
public:
    using COperationGraphicTableObject::COperationGraphicTableObject;
    bool execute() override;
};

class COperationGraphicTableCellSetRichTextBuffer : public COperationGraphicTableObject {
public:
    using COperationGraphicTableObject::COperationGraphicTableObject;
    void setBuffer(const wxRichTextBuffer* buffer);
    bool execute() override;

private:
    // Owned by the operation and freed with it; the unique_ptr also rules out copying an operation
    // of this class.
    std::unique_ptr<wxRichTextBuffer> m_buffer;
};

// One class for the structural changes of the grid: a setter records an action number with two
// integers for execute to read. One object holds one change, as a second setter call overwrites
// the first.
class COperationTableCtrl : public COperation {
public:
    COperationTableCtrl(CTableCtrl* control, const wxString& name) : COperation(name), m_control(control) {}
    // The two integers are the first index and a count: setDeleteColumns(2, 3) records action 0
    // with 2 and 3, that is columns 2, 3 and 4.
    void setDeleteColumns(int first, int count) { set(0, first, count); }
    void setInsertColumns(int first, int count) { set(1, first, count); }
    // The width is a double and has its own member; the unused second integer is set to 0.
    void setResizeColumn(int column, double width) {
        set(2, column, 0);
        m_width = width;
    }
    void setDeleteRows(int first, int count) { set(3, first, count); }
    void setInsertRows(int first, int count) { set(4, first, count); }
    // For the two exchanges both integers are indexes, not a start and a count.
    void setExchangeRows(int a, int b) { set(5, a, b); }
    void setExchangeColumns(int a, int b) { set(7, a, b); }
    bool execute() override;
    void undo() override;

private:
    void set(int action, int a, int b) {
        m_action = action;
        m_a = a;
        m_b = b;
    }
    // A plain pointer that owns nothing: the operation can reach the control only while the
    // control exists.
    CTableCtrl* m_control;
    // No setter uses -1, so it marks an operation that has not been given an action yet.
    int m_action = -1;
    int m_a = 0, m_b = 0;
    double m_width = 0;
    vesk::P<CGraphicTable> m_snapshot;
};

// The view that shows and edits the table. It builds on the painting, zooming and event handling
// of CView and replaces the hooks marked override below. CView binds its handlers as member
// functions, and virtual ones are called in their overridden form, so those overrides receive the
// events without being bound again.
class CTableCtrl : public CView {
public:
    CTableCtrl(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& position = wxDefaultPosition,
               const wxSize& size = wxDefaultSize);
    ~CTableCtrl() override;

    // The control edits its own copy.
    void setTable(const vesk::P<CGraphicTable>& table);
    // Hands out the table being edited, not the one given to setTable, so what a caller changes in
    // it changes the grid's own data.
    vesk::P<CGraphicTable> getTable() const { return m_table; }
    // This and the three getters after it dereference m_table without a test, so a table has to be
    // set first.
    int getColumnCount() const { return m_table->getColumnCount(); }
    int getRowCount() const { return m_table->getRowCount(); }
    vesk::P<CGraphicTable::CCol> getColumn(int i) const { return m_table->getColumn(i); }
    vesk::P<CGraphicTable::CRow> getRow(int i) const { return m_table->getRow(i); }
    // Null outside the table.
    vesk::P<CGraphicTable::CCell> getCell(int column, int row) const;

    // The current cell is stored as a point of doubles, x for the column and y for the row; the
    // casts turn it back into indexes.
    int getCurrentColumn() const { return int(m_currentCell.x); }
    int getCurrentRow() const { return int(m_currentCell.y); }
    CPointD getCurrentCellPosition() const { return m_currentCell; }
    vesk::P<CGraphicTable::CCell> getCurrentCell() const;
    void setCurrentCell(int column, int row) { setCurrentCellPosition(CPointD(column, row)); }
    void setCurrentCellPosition(const CPointD& position);
    bool isCellSelected(int column, int row) const;
    void selectAll(bool on);
    void selectRow(int row, bool on);
    void selectColumn(int column, bool on);
    void setColumnVisible(int column, bool on);
    void setColumnHiddenByTheme(int column, bool on);
    void setLayoutDirty(bool on);
    void setBackdrop(const vesk::P<CGraphicContainer>& container, const vesk::P<CGraphicElement>& element);
    void setBackdropColourSource(const vesk::P<vesk::IBase>& source) { m_backdropColourSource = source; }

    bool deleteColumns(int first, int count);
    bool insertColumns(int first, int count);
    bool resizeColumn(int column, double width);
    bool deleteRows(int first, int count);
    bool insertRows(int first, int count);
    bool exchangeRows(int a, int b);
    bool exchangeColumns(int a, int b);
    // Opens the text dialog over the cell; true when the user confirmed.
    bool editCell(const vesk::P<CGraphicTable::CCell>& cell, wxKeyEvent* key);
    bool executeOperation(const vesk::P<COperation>& operation);
    void undo();
    void redo();
    vesk::P<COperation> getUndoOperation() const { return m_history->getUndoOperation(); }
    vesk::P<COperation> getRedoOperation() const { return m_history->getRedoOperation(); }
    vesk::P<COperationHistory> getHistory() const { return m_history; }

    bool doDeleteColumns(int first, int count);
    bool doInsertColumns(int first, int count);
    bool doResizeColumn(int column, double width);
    bool doDeleteRows(int first, int count);
    bool doInsertRows(int first, int count);
    bool doExchangeRows(int a, int b);
    bool doExchangeColumns(int a, int b);
    void relayout();

    void moveUp();
    void moveDown();
    void moveLeft();
    void moveRight();
    void moveNext();
    void movePrevious();
    // Index of the visible column whose right border lies within 4 pixels of the device x; -1 for none.
    int hitColumnBorder(int x);
    // The screen rectangle handed to the in-place editor for a cell.
    wxRect cellScreenRect(const vesk::P<CGraphicTable::CCell>& cell);
    // The device rectangle of a cell.
    wxRect cellDeviceRect(const vesk::P<CGraphicTable::CCell>& cell);
    CRectD getSelectionRect() const { return m_selectionRect; }
    int getDragMode() const { return m_dragMode; }

    CRectD getDrawingRect(bool withBorder) override;
    void onKeyDown(wxKeyEvent& event) override;
    // Not marked as an override, and CView::init binds no character event, so this handler needs a
    // binding of its own.
    void onChar(wxKeyEvent& event);
    void onMotion(wxMouseEvent& event) override;
    void onButtonDown(wxMouseEvent& event) override;
    void onButtonUp(wxMouseEvent& event) override;
    void endColumnResize();

protected:
    // The in-place editor: true when the user confirmed; the buffer then holds the text.
    virtual bool runCellEditor(wxRichTextBuffer& buffer, const wxRect& rect, wxKeyEvent* key);

    void paintCanvas(wxDC& dc, int width, int height) override;
    void paintContent(CPaintContext& context) override;
    void paintRulers(CPaintContext& context) override;
    void onElementDClick(wxMouseEvent& event, CGraphicElement* hit) override;
    void preparePaintContext(CPaintContext& context) override;
    void updateTransform() override;
    void setPaintedBounds(const CRectD& rect) override;
    virtual void paintCursor(CPaintContext& context);
    // A hook that paints nothing unless a derived class overrides it.
    virtual void paintCellLabels(CPaintContext& context) {}

private:
    bool addOperation(const vesk::P<COperation>& operation);
    CPointD tablePoint(const wxPoint& device);
    void scrollToCell(int column, int row);
    void selectBlock(const CRectD& block, bool on);

    vesk::P<CGraphicTable> m_table;
    CPointD m_currentCell{0, 0};
    // Pixels per millimetre at 96 dots per inch, about 3.78 until changed: a column 50 mm wide
    // takes about 189 pixels.
    double m_pixelsPerMillimetreX = 96 / 25.4, m_pixelsPerMillimetreY = 96 / 25.4;
    double m_columnHeaderHeight = 20.0, m_rowHeaderWidth = 40.0;
    std::unique_ptr<wxBitmap> m_background;
    int m_dragMode = 0;
    int m_resizeColumn = 0;
    int m_resizeX = 0;
    CRectD m_selectionRect;
    vesk::P<CGraphicContainer> m_backdrop;
    vesk::P<CGraphicElement> m_backdropElement;
    vesk::P<vesk::IBase> m_backdropColourSource;
    vesk::P<COperationHistory> m_history;
    CRectD m_backgroundArea;
    bool m_buttonDown = false;
};

}  // namespace graphics::components
