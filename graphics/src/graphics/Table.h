// The "table" element: rows and columns of rich-text cells that lay themselves out when painted.
#pragma once

#include <wx/richtext/richtextbuffer.h>

#include <memory>
#include <vector>

#include "graphics/GraphicElement.h"

namespace graphics {

// Named here only as a reference parameter of layout(), so a forward declaration is enough.
class CEffectDC;

wxString VerticalAlignToXml(int align);
int VerticalAlignFromXml(const wxString& text);

class CGraphicTable : public CGraphicElement {
public:
    // Common base of rows, columns and cells. The back pointer to the table is raw and does not
    // keep the table alive, so an object held longer than its table must not use it.
    class CTableObject : public vesk::CObject {
    public:
        explicit CTableObject(CGraphicTable* table) : m_table(table) {}
        // Does nothing at this level. The parameter is the base type, so a caller can pass a
        // source of another kind than the target.
        virtual void assignFrom(const CTableObject& source) {}
        CPointD getPosition() const { return m_position; }

    protected:
        friend class CGraphicTable;
        CPointD m_position;
        CGraphicTable* m_table;
    };

    class CRow : public CTableObject {
    public:
        using CTableObject::CTableObject;
        void assignFrom(const CTableObject& source) override;
        // Creates a new row bound to the same table with the default field values: m_height starts
        // at 10 again and the index at -1.
        vesk::P<CRow> clone() const { return vesk::create<CRow>(m_table); }
        double getHeight() const { return m_height; }
        void setHeight(double height);
        double getLaidOutHeight() const { return m_laidOutHeight; }
        int getIndex() const { return m_index; }
        // The stored index in decimal; a row that has not been numbered yet gives "-1".
        wxString getCaption() const { return wxString::Format("%d", m_index); }
        wxString getContentId() const { return m_contentId; }
        void setContentId(const wxString& id) { m_contentId = id; }

    private:
        friend class CGraphicTable;
        double m_height = 10.0;
        // Starts at -1, so a row that was never laid out can be told from one of height 0. A
        // column's laid-out width starts at 0 instead.
        double m_laidOutHeight = -1.0;
        wxString m_contentId;
        int m_index = -1;
    };

    class CCol : public CTableObject {
    public:
        using CTableObject::CTableObject;
        void assignFrom(const CTableObject& source) override;
        vesk::P<CCol> clone() const { return vesk::create<CCol>(m_table); }
        double getWidth() const { return m_width; }
        void setWidth(double width);
        double getLaidOutWidth() const { return m_laidOutWidth; }
        // Reports the column's own flag only. Hiding by the theme is kept apart, so code that
        // needs a column which is really shown has to test both.
        bool isVisible() const { return m_visible; }
        void setVisible(bool visible);
        bool isHiddenByTheme() const { return m_hiddenByTheme; }
        // Only stores the flag and does not touch the table's layout mark.
        void setHiddenByTheme(bool on) { m_hiddenByTheme = on; }
        wxString getName() const { return m_name; }
        void setName(const wxString& name) { m_name = name; }
        wxString getContentId() const { return m_contentId; }
        void setContentId(const wxString& id) { m_contentId = id; }
        int getIndex() const { return m_index; }
        wxString getCaption() const;

    private:
        friend class CGraphicTable;
        double m_width = 0.0;
        bool m_visible = true;
        bool m_hiddenByTheme = false;
        wxString m_contentId;
        wxString m_name;
        int m_index = -1;
        double m_laidOutWidth = 0.0;
    };

    class CCell : public CTableObject {
    public:
        using CTableObject::CTableObject;
        void assignFrom(const CTableObject& source) override;
        vesk::P<CCell> clone() const { return vesk::create<CCell>(m_table); }
        // The cell keeps ownership. The pointer is null for an empty cell and dangles once
        // clearRichText() has run.
        wxRichTextBuffer* getRichText() const { return m_text.get(); }
        // Keeps a copy.
        void setRichText(const wxRichTextBuffer* buffer);
        void clearRichText() { m_text.reset(); }
        // Tests for a buffer, not for characters: a cell whose buffer holds no text still counts
        // as filled.
        bool isEmpty() const { return !m_text; }
        double getMargin() const { return m_margin; }
        void setMargin(double margin);
        int getVerticalAlign() const { return m_verticalAlign; }
        void setVerticalAlign(int align);
        wxString getContentId() const { return m_contentId; }
        void setContentId(const wxString& id) { m_contentId = id; }
        bool isSelected() const { return m_selected; }
        void setSelected(bool on) { m_selected = on; }
        int getRowIndex() const { return m_row; }
        int getColumnIndex() const { return m_column; }
        // Built from the position and the inner size; the rectangle in m_layoutRect is a separate
        // value with its own getter.
        CRectD getRect() const { return CRectD(m_position.x, m_position.y, m_innerSize.x, m_innerSize.y); }
        CRectD getLayoutRect() const { return m_layoutRect; }
        CPointD getTextSize() const { return m_textSize; }

    private:
        friend class CGraphicTable;
        std::unique_ptr<wxRichTextBuffer> m_text;
        double m_margin = 0.0;
        int m_verticalAlign = 0;
        wxString m_contentId;
        bool m_selected = false;
        // Row and column stay -1 until the table, a friend of this class, numbers the cell.
        int m_row = -1;
        int m_column = -1;
        CPointD m_innerSize;
        CRectD m_layoutRect;
        CPointD m_textSize;
    };

    CGraphicTable();

    int getRowCount() const { return int(m_rows.size()); }
    int getColumnCount() const { return int(m_columns.size()); }
    // at() throws std::out_of_range on a bad index. A negative one turns into a huge size_t and
    // throws too, so -1 never reads outside the vector.
    vesk::P<CRow> getRow(int index) const { return m_rows.at(size_t(index)); }
    vesk::P<CCol> getColumn(int index) const { return m_columns.at(size_t(index)); }
    // The column comes first and the row second; both are ints, so swapped arguments compile
    // without a warning.
    vesk::P<CCell> getCell(int column, int row) const;
    vesk::P<CRow> addRow(double height);
    bool insertRows(int index, int count);
    bool insertColumns(int index, int count, double width);
    bool removeRows(int first, int count);
    bool removeColumns(int first, int count);
    bool swapRows(int a, int b);
    bool swapColumns(int a, int b);
    bool resize(int columns, int rows);
    void copyFrom(const CGraphicTable& other);
    // Sets the mark and nothing else. Code that edits a cell's buffer directly, as the text
    // replacer does, has to call this itself, since the table cannot see such an edit.
    void setLayoutDirty(bool on) { m_layoutDirty = on; }
    bool isLayoutDirty() const { return m_layoutDirty; }
    void invalidateLayout(bool on);
    CPointD getContentSize() const { return m_contentSize; }

    // Local coordinates: document units with the table's top-left at (0, 0); valid after a paint.
    vesk::P<CCell> cellAt(double x, double y) const;
    // Takes the same local coordinates as cellAt, so a point in window pixels has to be converted
    // first.
    vesk::P<CCol> columnAt(double x) const;
    vesk::P<CRow> rowAt(double y) const;

    CPointD getSize() const override;
    // Without visible columns a new width has no scale: the widths stay.
    void setSize(double width, double height) override;
    void paint(const CPaintContext& context) override;
    // Only the rows count: a table with rows whose cells are all empty is not empty.
    bool isEmpty() const override { return m_rows.empty(); }
    wxString getHint() const override;
    vesk::P<CGraphicElement> clone() const override;
    void assignFrom(const CGraphicElement& other) override;
    int getType() const override { return GT_TABLE; }
    void clear() override;
    void writeXml(wxXmlNode* node, IResourceOutputStore* store) override;
    // Surplus cells are dropped and short rows padded with default cells.
    void readXml(wxXmlNode* node, IResourceInputStore* store) override;

private:
    void renumber();
    double visibleWidth() const;
    void layout(CEffectDC& dc, double ux, double uy, double sx, double sy);

    std::vector<vesk::P<CRow>> m_rows;
    std::vector<vesk::P<CCol>> m_columns;
    // The grid stands beside m_rows and m_columns, so inserting, removing or swapping has to
    // change the grid and the matching list together, or cells end up under the wrong row or
    // column.
    std::vector<std::vector<vesk::P<CCell>>> m_cells;
    bool m_layoutDirty = false;
    CPointD m_contentSize;
};

}  // namespace graphics
