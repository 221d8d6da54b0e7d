/*
 * Implements a table element made of rows, columns and a rectangular grid of rich-text cells, from
 * editing and XML to layout and painting. Structural edits keep m_rows, m_columns and m_cells in
 * step and then call renumber(), so that each part knows its place. Changes that affect the
 * geometry set m_layoutDirty. paint() calls layout() when that flag is set, and layout() stores
 * the positions and sizes that painting and the hit tests read. XML holds the cells as one flat
 * list in row order, so rows and columns must be known before the cells can be placed.
 */
#include "graphics/Table.h"

#include <wx/settings.h>

#include "graphics/EffectDC.h"
#include "graphics/Placeholder.h"
#include "graphics/SkinManager.h"
#include "graphics/WXError.h"
#include "graphics/WxText.h"
#include "graphics/XData.h"
#include "graphics/Xml.h"

namespace graphics {

namespace {

// The caller owns the result, which is null when there is no default factory. A null source is
// passed on to the factory; insertRows() uses that to get an empty buffer. The copy is invalidated
// so that its text is laid out afresh.
wxRichTextBuffer* copyBuffer(const wxRichTextBuffer* source) {
    const auto factory = getDefaultRichTextBufferFactory();
    wxRichTextBuffer* copy = factory ? factory->createBuffer(source) : nullptr;
    if (copy) copy->Invalidate(wxRICHTEXT_ALL);
    return copy;
}

}  // namespace

// Values outside 0 to 2 give "unknown", a word VerticalAlignFromXml() does not accept.
wxString VerticalAlignToXml(int align) {
    switch (align) {
    case 0: return "top";
    case 1: return "center";
    case 2: return "bottom";
    default: return "unknown";
    }
}

// Searches through VerticalAlignToXml(), so both directions share one list of words. Case is
// ignored: "Bottom" fails for 0 and 1 and returns 2. Text that matches none, the empty text
// included, throws.
int VerticalAlignFromXml(const wxString& text) {
    for (int a = 0; a < 3; ++a)
        if (text.IsSameAs(VerticalAlignToXml(a), false)) return a;
    throw wxutil::CWXError("VerticalAlignFromXml. Unknown Align String");
}

// ---- parts

void CGraphicTable::CRow::assignFrom(const CTableObject& source) {
    // A part of another type is ignored without an error. m_table is not copied, so the row stays
    // with its own table; the copied m_index is the source's, which is why copyFrom() renumbers at
    // the end.
    const auto* row = dynamic_cast<const CRow*>(&source);
    if (!row) return;
    m_height = row->m_height;
    m_contentId = row->m_contentId;
    m_index = row->m_index;
    m_laidOutHeight = row->m_laidOutHeight;
    m_position = row->m_position;
    if (m_table) m_table->setLayoutDirty(true);
}

// Changing the height through here marks the table for a new layout. Table code that writes
// m_height directly has to see to the flag itself.
void CGraphicTable::CRow::setHeight(double height) {
    m_height = height;
    if (m_table) m_table->setLayoutDirty(true);
}

void CGraphicTable::CCol::assignFrom(const CTableObject& source) {
    const auto* col = dynamic_cast<const CCol*>(&source);
    if (!col) return;
    m_width = col->m_width;
    m_visible = col->m_visible;
    m_hiddenByTheme = col->m_hiddenByTheme;
    m_contentId = col->m_contentId;
    m_name = col->m_name;
    m_index = col->m_index;
    m_position = col->m_position;
    // The laid-out values come along with the width, but they hold only until the next layout(),
    // which the flag below requests.
    m_laidOutWidth = col->m_laidOutWidth;
    if (m_table) m_table->setLayoutDirty(true);
}

void CGraphicTable::CCol::setWidth(double width) {
    m_width = width;
    if (m_table) m_table->setLayoutDirty(true);
}

void CGraphicTable::CCol::setVisible(bool visible) {
    m_visible = visible;
    if (m_table) m_table->setLayoutDirty(true);
}

// The content id comes first, then the zero-based index with the name, then the index alone. With
// no content id, index 2 and name "Price", the default pattern gives "2 (Price)".
wxString CGraphicTable::CCol::getCaption() const {
    if (m_contentId.empty()) {
        if (m_name.empty()) return wxString::Format("%d", m_index);
        wxString text = localizeWx("graphics.CCol.ColumnX", "%INDEX% (%NAME%)");
        // The index is filled in before the name, so a name that itself contains %INDEX% is shown
        // as typed.
        text.Replace("%INDEX%", wxString::Format("%d", m_index));
        text.Replace("%NAME%", m_name);
        return text;
    }
    return m_contentId;
}

void CGraphicTable::CCell::assignFrom(const CTableObject& source) {
    const auto* cell = dynamic_cast<const CCell*>(&source);
    if (!cell) return;
    m_margin = cell->m_margin;
    m_contentId = cell->m_contentId;
    m_verticalAlign = cell->m_verticalAlign;
    // The text is copied in depth, so the two cells can be edited apart. The copy is made before
    // reset() drops the old buffer, which also keeps assigning a cell to itself working.
    m_text.reset(cell->m_text ? copyBuffer(cell->m_text.get()) : nullptr);
    if (m_table) m_table->setLayoutDirty(true);
}

// Stores a copy, so the caller keeps its own buffer. Null removes the text and leaves the cell
// empty.
void CGraphicTable::CCell::setRichText(const wxRichTextBuffer* buffer) {
    m_text.reset(buffer ? copyBuffer(buffer) : nullptr);
    if (m_table) m_table->setLayoutDirty(true);
}

void CGraphicTable::CCell::setMargin(double margin) {
    m_margin = margin;
    if (m_table) m_table->setLayoutDirty(true);
}

// No new layout is needed: paint() reads the alignment directly and shifts the finished text by
// it.
void CGraphicTable::CCell::setVerticalAlign(int align) { m_verticalAlign = align; }

// ---- structure

CGraphicTable::CGraphicTable() { addStyleFlags(0x30); }

// Rewrites the stored indexes from the actual places in the vectors. It has to run after parts are
// inserted, removed, swapped or copied, or captions and cell coordinates would refer to old
// places.
void CGraphicTable::renumber() {
    for (size_t r = 0; r < m_rows.size(); ++r) m_rows[r]->m_index = int(r);
    for (size_t c = 0; c < m_columns.size(); ++c) m_columns[c]->m_index = int(c);
    for (size_t r = 0; r < m_cells.size(); ++r)
        for (size_t c = 0; c < m_cells[r].size(); ++c) {
            m_cells[r][c]->m_row = int(r);
            m_cells[r][c]->m_column = int(c);
        }
}

// The arguments are column first, while the grid is stored row first. Any index out of range gives
// null.
vesk::P<CGraphicTable::CCell> CGraphicTable::getCell(int column, int row) const {
    if (row < 0 || row >= getRowCount() || column < 0 || column >= getColumnCount()) return nullptr;
    return m_cells[size_t(row)][size_t(column)];
}

// Appends at the end and gives the new row one empty cell per existing column, which keeps the
// grid rectangular.
vesk::P<CGraphicTable::CRow> CGraphicTable::addRow(double height) {
    auto row = vesk::create<CRow>(this);
    row->m_height = height;
    m_rows.push_back(row);
    std::vector<vesk::P<CCell>> cells;
    for (size_t c = 0; c < m_columns.size(); ++c) cells.push_back(vesk::create<CCell>(this));
    m_cells.push_back(std::move(cells));
    m_layoutDirty = true;
    renumber();
    return row;
}

bool CGraphicTable::insertRows(int index, int count) {
    // An index past either end is moved to the nearest end, so a large index appends.
    index = std::clamp(index, 0, getRowCount());
    for (int n = 0; n < count; ++n) {
        // The model is the row now at the insertion place, or the last row when appending. With
        // heights 5 and 8, inserting one row at 1 gives 5, 8, 8. From the second pass on, the
        // model is the row just inserted. templCells points into m_cells, so the grid must not
        // change before the end of the pass.
        vesk::P<CRow> templ;
        std::vector<vesk::P<CCell>>* templCells = nullptr;
        if (index < getRowCount()) {
            templ = m_rows[size_t(index)];
            templCells = &m_cells[size_t(index)];
        } else if (!m_rows.empty()) {
            templ = m_rows.back();
            templCells = &m_cells.back();
        }
        auto row = vesk::create<CRow>(this);
        if (templ) {
            row->setHeight(templ->m_height);
            row->m_laidOutHeight = row->m_height;
        }
        std::vector<vesk::P<CCell>> cells;
        for (size_t c = 0; c < m_columns.size(); ++c) {
            auto cell = vesk::create<CCell>(this);
            if (templCells && (*templCells)[c]->m_text) {
                const wxRichTextBuffer& source = *(*templCells)[c]->m_text;
                // The model cell's words are not taken over: an empty buffer gets the style found
                // at its position 0 as default style, so typing in the new cell starts with the
                // same look. Cells without text in the model row stay without text.
                std::unique_ptr<wxRichTextBuffer> empty(copyBuffer(nullptr));
                if (empty) {
                    wxRichTextAttr style;
                    const_cast<wxRichTextBuffer&>(source).GetStyle(0, style);
                    empty->SetDefaultStyle(style);
                    cell->m_text.reset(copyBuffer(empty.get()));
                }
                m_layoutDirty = true;
            }
            cells.push_back(cell);
        }
        m_rows.insert(m_rows.begin() + index, row);
        m_cells.insert(m_cells.begin() + index, std::move(cells));
    }
    renumber();
    return true;
}

bool CGraphicTable::insertColumns(int index, int count, double width) {
    index = std::clamp(index, 0, getColumnCount());
    // Written as a negated comparison so that NaN is caught along with zero and negative widths;
    // all of them become 20.
    if (!(width > 0.0001)) width = 20;
    for (int n = 0; n < count; ++n) {
        auto col = vesk::create<CCol>(this);
        col->m_width = width;
        m_columns.insert(m_columns.begin() + index, col);
        // Every row gets a cell at the same place as the new column, so that a row's length stays
        // equal to the column count.
        for (auto& cells : m_cells) cells.insert(cells.begin() + index, vesk::create<CCell>(this));
    }
    m_layoutDirty = true;
    renumber();
    return true;
}

bool CGraphicTable::removeRows(int first, int count) {
    // Runs from the last index down, since erasing a row shifts those after it. For first 1 and
    // count 2 it erases 2, then 1. Indexes outside the table are skipped, so a range may reach
    // past the end.
    for (int i = first + count - 1; i >= first; --i) {
        if (i < 0 || i >= getRowCount()) continue;
        m_rows.erase(m_rows.begin() + i);
        m_cells.erase(m_cells.begin() + i);
    }
    m_layoutDirty = true;
    renumber();
    return true;
}

bool CGraphicTable::removeColumns(int first, int count) {
    for (int i = first + count - 1; i >= first; --i) {
        if (i < 0 || i >= getColumnCount()) continue;
        m_columns.erase(m_columns.begin() + i);
        // The cells go together with their column; otherwise the later columns would show their
        // neighbours' cells.
        for (auto& cells : m_cells) cells.erase(cells.begin() + i);
    }
    m_layoutDirty = true;
    renumber();
    return true;
}

bool CGraphicTable::swapRows(int a, int b) {
    // An index out of range changes nothing and still returns true.
    if (a < 0 || b < 0 || a >= getRowCount() || b >= getRowCount()) return true;
    std::swap(m_rows[size_t(a)], m_rows[size_t(b)]);
    std::swap(m_cells[size_t(a)], m_cells[size_t(b)]);
    m_layoutDirty = true;
    renumber();
    return true;
}

bool CGraphicTable::swapColumns(int a, int b) {
    if (a < 0 || b < 0 || a >= getColumnCount() || b >= getColumnCount()) return true;
    std::swap(m_columns[size_t(a)], m_columns[size_t(b)]);
    // A column has no cell list of its own, so its cells are swapped row by row.
    for (auto& cells : m_cells) std::swap(cells[size_t(a)], cells[size_t(b)]);
    m_layoutDirty = true;
    renumber();
    return true;
}

// Discards the whole content, even when the table grows, and builds new parts with their default
// values. Zero or negative counts give an empty table.
bool CGraphicTable::resize(int columns, int rows) {
    m_rows.clear();
    m_columns.clear();
    m_cells.clear();
    for (int c = 0; c < columns; ++c) m_columns.push_back(vesk::create<CCol>(this));
    for (int r = 0; r < rows; ++r) {
        m_rows.push_back(vesk::create<CRow>(this));
        std::vector<vesk::P<CCell>> cells;
        for (int c = 0; c < columns; ++c) cells.push_back(vesk::create<CCell>(this));
        m_cells.push_back(std::move(cells));
    }
    renumber();
    return true;
}

void CGraphicTable::copyFrom(const CGraphicTable& other) {
    // Copying onto itself must stop here, because resize() would wipe the source before it is
    // read.
    if (&other == this) return;
    resize(other.getColumnCount(), other.getRowCount());
    for (size_t c = 0; c < m_columns.size(); ++c) m_columns[c]->assignFrom(*other.m_columns[c]);
    for (size_t r = 0; r < m_rows.size(); ++r) {
        m_rows[r]->assignFrom(*other.m_rows[r]);
        for (size_t c = 0; c < m_columns.size(); ++c) m_cells[r][c]->assignFrom(*other.m_cells[r][c]);
    }
    // The assigned rows and columns carry the source's indexes, so they are set again from their
    // places here.
    renumber();
}

// Switching the flag on also invalidates each cell's text; switching it off leaves the texts
// alone.
void CGraphicTable::invalidateLayout(bool on) {
    m_layoutDirty = on;
    for (auto& cells : m_cells)
        for (auto& cell : cells)
            if (cell->m_text && on) cell->m_text->Invalidate(wxRICHTEXT_ALL);
}

// The columns stay, so rows added later by addRow() still get a cell for each of them.
void CGraphicTable::clear() {
    m_rows.clear();
    m_cells.clear();
    m_layoutDirty = true;
}

// ---- element operations

double CGraphicTable::visibleWidth() const {
    // Sums the set widths, not the laid-out ones, so the result is right even before the first
    // layout().
    double sum = 0;
    for (const auto& c : m_columns)
        if (c->m_visible) sum += c->m_width;
    return sum;
}

// The width follows from the visible columns, while the height is the one held by the base class.
// The height measured by layout() goes to m_contentSize instead.
CPointD CGraphicTable::getSize() const { return {visibleWidth(), CGraphicElement::getSize().y}; }

// A new width is spread over the columns in proportion. With columns of 20 and 30, a width of 100
// gives a factor of 2 and columns of 40 and 60. A width within 0.0001 of the present sum leaves
// the columns as they are.
void CGraphicTable::setSize(double width, double height) {
    const double sum = visibleWidth();
    if (std::fabs(width - sum) < 0.0001) {
        CGraphicElement::setSize(width, height);
        return;
    }
    CGraphicElement::setSize(0, height);
    // With no visible width there is nothing to scale by, and the division below would fail; a NaN
    // sum also ends here.
    if (!(std::fabs(sum) > 0.0001)) return;
    const double k = width / sum;
    // Hidden columns are scaled too, so they keep their proportion when shown again.
    for (auto& c : m_columns) c->m_width *= k;
    invalidateLayout(true);
}

wxString CGraphicTable::getHint() const {
    if (!getHintText().empty()) return getHintText();
    return localizeWx("graphics.CGraphicElement.ClickToEditTable", "Double click to edit table");
}

vesk::P<CGraphicElement> CGraphicTable::clone() const {
    auto copy = vesk::create<CGraphicTable>();
    copy->assignFrom(*this);
    return copy;
}

void CGraphicTable::assignFrom(const CGraphicElement& other) {
    CGraphicElement::assignFrom(other);
    // From an element that is not a table, just the base class part is taken over.
    if (const auto* table = dynamic_cast<const CGraphicTable*>(&other)) copyFrom(*table);
}

// ---- XML

void CGraphicTable::writeXml(wxXmlNode* node, IResourceOutputStore* store) {
    CGraphicElement::writeXml(node, store);
    if (!m_rows.empty()) {
        wxXmlNode* rows = xml::appendElement(node, "rows");
        for (const auto& r : m_rows) {
            wxXmlNode* n = xml::appendElement(rows, "row");
            xml::writeDouble(n, "height", r->m_height);
            xml::writeString(n, "content-id", r->m_contentId);
        }
    }
    if (!m_columns.empty()) {
        wxXmlNode* cols = xml::appendElement(node, "cols");
        for (const auto& c : m_columns) {
            wxXmlNode* n = xml::appendElement(cols, "col");
            xml::writeDouble(n, "width", c->m_width);
            xml::writeString(n, "visible", c->m_visible ? "true" : "false");
            xml::writeString(n, "content-id", c->m_contentId);
            xml::writeString(n, "name", c->m_name);
            if (c->m_hiddenByTheme) xml::writeBool(n, "hidden-by-theme", true);
        }
    }
    if (!m_rows.empty() && !m_columns.empty()) {
        wxXmlNode* cells = xml::appendElement(node, "cells");
        // Cells carry no row or column number, so their order is what places them on reading.
        // Cells of hidden columns are written as well; leaving them out would shift all later
        // ones.
        for (const auto& row : m_cells)
            for (const auto& cell : row) {
                wxXmlNode* n = xml::appendElement(cells, "cell");
                // Without a store the text is left out, but the cell element is still written to
                // hold its place.
                if (cell->m_text && store) store->storeRichText(n, "attachment-richtextbuffer", *cell->m_text);
                xml::writeDouble(n, "margin", cell->m_margin);
                xml::writeString(n, "content-id", cell->m_contentId);
                xml::writeString(n, "vertical-align", VerticalAlignToXml(cell->m_verticalAlign));
            }
    }
}

void CGraphicTable::readXml(wxXmlNode* node, IResourceInputStore* store) {
    CGraphicElement::readXml(node, store);
    const wxXmlNode* rows = xml::findChild(node, "rows");
    const wxXmlNode* cols = xml::findChild(node, "cols");
    wxXmlNode* cells = xml::findChild(node, "cells");
    resize(0, 0);
    // Skips text and comment nodes between the elements. A null parent means no elements, which
    // covers the sections writeXml() leaves out for an empty table.
    const auto elements = [](const wxXmlNode* parent, auto&& each) {
        for (wxXmlNode* n = parent ? parent->GetChildren() : nullptr; n; n = n->GetNext())
            if (n->GetType() == wxXML_ELEMENT_NODE) each(n);
    };
    elements(rows, [&](wxXmlNode* n) {
        auto row = vesk::create<CRow>(this);
        xml::readDouble(n, "height", &row->m_height);
        xml::readString(n, "content-id", &row->m_contentId);
        m_rows.push_back(row);
        // Each row starts with an empty cell list, which the cell section below fills.
        m_cells.emplace_back();
    });
    elements(cols, [&](wxXmlNode* n) {
        auto col = vesk::create<CCol>(this);
        xml::readDouble(n, "width", &col->m_width);
        wxString visible;
        if (xml::readString(n, "visible", &visible)) col->m_visible = visible.IsSameAs("true", false);
        xml::readString(n, "content-id", &col->m_contentId);
        xml::readString(n, "name", &col->m_name);
        xml::readBool(n, "hidden-by-theme", &col->m_hiddenByTheme);
        m_columns.push_back(col);
    });
    // Index of the row being filled; it moves on once that row has a cell for each column. With 2
    // rows and 3 columns, cells 1 to 3 go to row 0 and 4 to 6 to row 1, and a seventh is dropped.
    size_t current = 0;
    elements(cells, [&](wxXmlNode* n) {
        while (current < m_cells.size() && m_cells[current].size() >= m_columns.size()) ++current;
        auto cell = vesk::create<CCell>(this);
        if (store) cell->m_text.reset(store->loadRichText(n, "attachment-richtextbuffer"));
        xml::readDouble(n, "margin", &cell->m_margin);
        xml::readString(n, "content-id", &cell->m_contentId);
        wxString align;
        xml::readString(n, "vertical-align", &align);
        cell->m_verticalAlign = VerticalAlignFromXml(align);
        // Cells beyond the last row have no place.
        if (current < m_cells.size()) m_cells[current].push_back(cell);
    });
    // Pads short rows with empty cells. Layout, hit tests and painting index a row by column
    // without checking its length.
    for (auto& row : m_cells)
        while (row.size() < m_columns.size()) row.push_back(vesk::create<CCell>(this));
    m_layoutDirty = true;
    renumber();
}

// ---- layout, hit tests and painting

vesk::P<CGraphicTable::CCell> CGraphicTable::cellAt(double x, double y) const {
    for (const auto& row : m_cells)
        for (size_t c = 0; c < m_columns.size(); ++c) {
            // layout() does not place the cells of hidden columns, so their old positions must not
            // count as hits.
            if (!m_columns[c]->m_visible) continue;
            if (row[c]->getRect().containsXY(x, y)) return row[c];
        }
    return nullptr;
}

// m_position.x is the column's right edge. With widths 20 and 30 the edges lie at 20 and 50, so x
// = 35 hits the second column. Both edges are excluded: x = 20 gives null.
vesk::P<CGraphicTable::CCol> CGraphicTable::columnAt(double x) const {
    for (const auto& c : m_columns) {
        if (!c->m_visible) continue;
        const double right = c->m_position.x;
        if (right - c->m_laidOutWidth < x && x < right) return c;
    }
    return nullptr;
}

// Works like columnAt(), with m_position.y as the row's bottom edge.
vesk::P<CGraphicTable::CRow> CGraphicTable::rowAt(double y) const {
    for (const auto& r : m_rows) {
        const double bottom = r->m_position.y;
        if (bottom - r->m_laidOutHeight < y && y < bottom) return r;
    }
    return nullptr;
}

// Runs in two passes: the first finds the column edges and row heights, the second places the
// cells and lays out their text at the final size. ux and uy convert table units to text units; sx
// and sy are the remaining scale to the device.
void CGraphicTable::layout(CEffectDC& dc, double ux, double uy, double sx, double sy) {
    double x = 0;
    for (auto& c : m_columns) {
        if (!c->m_visible) continue;
        c->m_laidOutWidth = c->m_width;
        x += c->m_width;
        c->m_position = CPointD(x, 0);
    }
    m_contentSize.x = x;
    double y = 0;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        double h = m_rows[r]->m_height;
        for (size_t c = 0; c < m_columns.size(); ++c) {
            const auto& cell = m_cells[r][c];
            if (!m_columns[c]->m_visible || !cell->m_text) continue;
            const double margin = cell->m_margin;
            // Inner size in text units, cut to whole numbers. A column of 50 with margin 1 at
            // 96/25.4 units gives 48 * 3.78, so 181.
            const wxRect rect(0, 0, truncToInt((m_columns[c]->m_laidOutWidth - 2 * margin) * ux),
                              truncToInt((h - 2 * margin) * uy));
            wxRichTextDrawingContext drawing(cell->m_text.get());
            cell->m_text->Invalidate(wxRICHTEXT_ALL);
            // The width is fixed and the height free, so the text wraps in the column and the
            // cached height afterwards is what it needs.
            cell->m_text->Layout(dc, drawing, rect, rect, wxRICHTEXT_FIXED_WIDTH | wxRICHTEXT_VARIABLE_HEIGHT);
            const double th = cell->m_text->GetCachedSize().y;
            if (h < th / uy) h = th / uy + 2 * margin;
        }
        // The result goes to m_laidOutHeight and m_height stays as set, so a row can shrink back
        // when its text gets shorter. No row is laid out lower than 4.
        m_rows[r]->m_laidOutHeight = std::max(h, 4.0);
        y += m_rows[r]->m_laidOutHeight;
        // Stores the bottom right corner of the row, which rowAt() and the grid lines in paint()
        // rely on.
        m_rows[r]->m_position = CPointD(m_contentSize.x, y);
    }
    m_contentSize.y = y;
    y = 0;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        x = 0;
        for (size_t c = 0; c < m_columns.size(); ++c) {
            if (!m_columns[c]->m_visible) continue;
            const auto& cell = m_cells[r][c];
            const double margin = cell->m_margin;
            cell->m_position = CPointD(x + margin, y + margin);
            cell->m_innerSize =
                CPointD(m_columns[c]->m_laidOutWidth - 2 * margin, m_rows[r]->m_laidOutHeight - 2 * margin);
            if (cell->m_text) {
                // The final text layout runs under sx and sy, the same factors paint() applies to
                // the graphics context.
                dc.SetUserScale(sx, sy);
                const wxRect rect(0, 0, truncToInt(cell->m_innerSize.x * ux), truncToInt(cell->m_innerSize.y * uy));
                cell->m_layoutRect = CRectD::fromWxRect(rect);
                wxRichTextDrawingContext drawing(cell->m_text.get());
                cell->m_text->Invalidate(wxRICHTEXT_ALL);
                cell->m_text->Layout(dc, drawing, rect, rect, wxRICHTEXT_FIXED_WIDTH | wxRICHTEXT_VARIABLE_HEIGHT);
                cell->m_textSize = CPointD::fromWxSize(cell->m_text->GetCachedSize());
            }
            // Moves on to the column's right edge from the first pass, which is the next visible
            // column's left edge.
            x = m_columns[c]->m_position.x;
        }
        y = m_rows[r]->m_position.y;
    }
    m_layoutDirty = false;
    dc.SetUserScale(1, 1);
}

void CGraphicTable::paint(const CPaintContext& context) {
    if (!context.dc) return;
    wxDC& target = *context.dc;
    // Pixel box around the element as transformed, rounded outwards; it serves as the
    // placeholder's area and the clip.
    const CRectD D = CRectD::fromWxRect(
        CMatrixD::transformRect(context.matrix, CRectD::fromCenter(getCenter(), getBoundingSize())).toOuterPixels());
    auto manager = vesk::getGlobal<CSkinManager>();
    const bool editor = context.paintMode == 1 || context.paintMode == 2;
    // A table without rows shows a frame and a placeholder in paint modes 1 and 2, and nothing in
    // the others.
    if (m_rows.empty()) {
        if (!editor) return;
        target.SetPen(wxPen(manager->getFrameColour(1), 1, wxPENSTYLE_SOLID));
        target.SetBrush(*wxTRANSPARENT_BRUSH);
        target.DrawRectangle(D.toWxRect());
        drawPlaceholder(target, localizeWx("graphics.GraphicTable.ClickToEdit", "Double click to edit!"), D,
                        isStyleBit04Set(), manager->getBitmap("22x22_ClickTable.png", true));
        return;
    }
    {
        // The inner block destroys the scope before the outline at the end is drawn directly on
        // the target.
        CEffectScope scope(context.dc);
        CEffectDC* dc = scope.get();
        wxGraphicsContext* gc = dc ? dc->GetGraphicsContext() : nullptr;
        if (gc) {
            dc->setFontCaching(true);
            if (!isColoured()) dc->setGreyMode(true);
            gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
            if (!context.flag) gc->SetInterpolationQuality(wxINTERPOLATION_FAST);
            const wxGraphicsMatrix t0 = gc->GetTransform();
            double ux = 1, uy = 1;
            if (context.unitMode == 0) {
                // Dots per millimetre: 96 PPI gives about 3.78. Text is laid out in these units,
                // and the matrix's remaining scale goes into sx and sy, so a matrix scale of 7.56
                // leaves 2.
                ux = dc->GetPPI().x / 25.4;
                uy = dc->GetPPI().y / 25.4;
            } else if (context.unitMode == 1) {
                ux = uy = context.scale;
            }
            double sx = context.matrix.getScaleX() / ux, sy = context.matrix.getScaleY() / uy;
            if (getFlag(0)) sy = -sy;
            if (getFlag(1)) sx = -sx;
            // Rejects NaN, infinity, zero and extreme factors. A context scale of 0, for example,
            // skips layout and cells, while the transform is still restored and the context
            // flushed.
            const auto usable = [](double v) { return std::isfinite(v) && std::fabs(v) > 1e-6 && std::fabs(v) < 1e6; };
            if (usable(ux) && usable(uy) && usable(sx) && usable(sy)) {
                if (m_layoutDirty) layout(*dc, ux, uy, sx, sy);
                const CPointD size = getSize();
                const CRectD local(0, 0, size.x, size.y);
                CPaintToDC painter(dc, context.matrix, *this, CRectD::fromCenter(getCenter(), size), local);
                dc->DestroyClippingRegion();
                gc->ResetClip();
                // Mode 5 draws unclipped, and it also shows cells that start outside the element's
                // size.
                if (context.paintMode != 5) gc->Clip(D.x, D.y, D.width + 1, D.height + 1);
                dc->SetFont(wxFont(10, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Arial"));
                for (size_t r = 0; r < m_rows.size(); ++r)
                    for (size_t c = 0; c < m_columns.size(); ++c) {
                        if (!m_columns[c]->m_visible) continue;
                        const auto& cell = m_cells[r][c];
                        const CRectD C = cell->getRect();
                        if (!local.contains(C.getPosition()) && context.paintMode != 5) continue;
                        const CRectD Cd =
                            CRectD::fromWxRect(CMatrixD::transformRect(painter.getMatrix(), C).toOuterPixels());
                        const double W = cell->m_layoutRect.width, H = cell->m_layoutRect.height;
                        // Each cell starts again from the saved transform; otherwise the shifts
                        // and scales would add up from cell to cell.
                        gc->SetTransform(t0);
                        gc->Translate(Cd.getCenter().x, Cd.getCenter().y);
                        gc->Scale(sx, sy);
                        // Moves the text within its rectangle: with H 100 and a text height of 40,
                        // centring shifts by 30 and bottom alignment by 60.
                        if (cell->m_verticalAlign == 1) gc->Translate(0, (H - cell->m_textSize.y) / 2);
                        else if (cell->m_verticalAlign == 2) gc->Translate(0, H - cell->m_textSize.y);
                        if (std::fabs(getRotation()) >= 0.0001) gc->Rotate(getRotation() * kDegToRad);
                        // The origin was the cell's centre so far, so that the rotation turns
                        // around it. This step moves it to the top left corner, where the text's
                        // layout begins.
                        gc->Translate(-W / 2, -H / 2);
                        const wxRect layoutRect = cell->m_layoutRect.toWxRect();
                        // The highlight is filled before the text is drawn, so the text stays
                        // visible on top.
                        if (cell->m_selected) {
                            const wxColour hi = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
                            dc->SetPen(wxPen(hi, 1, wxPENSTYLE_SOLID));
                            dc->SetBrush(wxBrush(hi, wxBRUSHSTYLE_SOLID));
                            dc->DrawRectangle(layoutRect);
                        }
                        if (cell->m_text) {
                            wxRichTextDrawingContext drawing(cell->m_text.get());
                            cell->m_text->Draw(*dc, drawing, cell->m_text->GetOwnRange(), wxRichTextSelection(),
                                               layoutRect, 0, 0);
                        }
                    }
                // Back to plain coordinates before the grid lines, which painter maps through its
                // own matrix.
                gc->SetTransform(t0);
                dc->SetUserScale(1, 1);
                // Mode 5 adds dotted lines at the left and top and at each visible column's right
                // and each row's bottom edge.
                if (context.paintMode == 5) {
                    painter.setPen(wxPen(wxColour(128, 128, 128), 1, wxPENSTYLE_DOT));
                    painter.setBrush(*wxTRANSPARENT_BRUSH);
                    painter.drawLine(0, 0, m_contentSize.x, 0);
                    painter.drawLine(0, 0, 0, m_contentSize.y);
                    for (const auto& row : m_rows) painter.drawLine(0, row->m_position.y, m_contentSize.x, row->m_position.y);
                    for (const auto& col : m_columns)
                        if (col->m_visible) painter.drawLine(col->m_position.x, 0, col->m_position.x, m_contentSize.y);
                }
                gc->ResetClip();
            }
            gc->SetTransform(t0);
            gc->Flush();
        }
    }
    // The outline follows the rotated frame itself, not the upright box used for clipping, so it
    // stays on the edges of a turned table.
    if (editor && isStyleBit04Set()) {
        CPolygonD outline;
        outline.fromFrame(CMatrixD::transformFrame(context.matrix, getRotatedFrame()));
        target.SetPen(wxPen(manager->getFrameColour(1), 1, wxPENSTYLE_SOLID));
        target.SetBrush(*wxTRANSPARENT_BRUSH);
        target.DrawLines(outline.getCount(), outline.wxPoints);
    }
}

}  // namespace graphics
