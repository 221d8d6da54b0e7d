// Timeline items and rows: spans of time on the editor's rows, the project's data model, with the
// hit testing and painting the row list box relies on.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/thread.h>

#include "graphics/Geometry.h"
#include "vesk/Object.h"

class TiXmlElement;

namespace med {

class CDynamicRowListBox;
class CDynamicRowListBoxRowItem;

// What the row list box hands to rows and items when it paints and hit-tests them; the list box
// names it CDynamicRowListBox::SDrawContext.
struct SRowDrawContext {
    // Timeline coordinates (x in seconds, y in pixels from the row's top) to window pixels; for an
    // item, x = 0 is its start.
    graphics::CMatrixD matrix = graphics::CMatrixD::identity();
    wxRect clipRect;
    wxPoint mousePosition;
    // A span shorter than 0.0001 s restricts nothing.
    double visibleFrom = 0;
    double visibleTo = 0;
    CDynamicRowListBoxRowItem* resizingItem = nullptr;
    CDynamicRowListBoxRowItem* hoveredItem = nullptr;
    std::vector<CDynamicRowListBoxRowItem*> selectedItems;

    bool isSpanEmpty() const;
    // The context of an item: the matrix moved to the item's start.
    SRowDrawContext forItem(const CDynamicRowListBoxRowItem& item) const;
};

// Draws an item's strip at rect (window pixels). A strip up to a few window widths is made once by render
// (width, height) and kept in cache; a wider one (a long item at a high zoom) only where it is seen, made
// anew for each paint: a drawing surface takes at most 32767 pixels a side.
void drawItemStrip(wxDC& dc, const wxRect& rect, const wxRect& clip, std::unique_ptr<wxBitmap>& cache,
                   bool useMask, const std::function<wxBitmap*(int width, int height)>& render);

class IDynamicRowListBoxRow : public virtual vesk::IBase {
public:
    virtual int getItemCount() = 0;
    virtual vesk::P<CDynamicRowListBoxRowItem> getItem(int index) = 0;
    virtual void removeItemAt(int index) = 0;
    virtual CDynamicRowListBox* getListBox() = 0;
    virtual void setListBox(CDynamicRowListBox* listBox) = 0;
    virtual int getHeight() = 0;
    virtual double getEndTime() = 0;
    // The extent that a candidate line really covers without cutting items.
    virtual void getLineRange(double lineFrom, double lineTo, double& from, double& to) = 0;
    virtual void draw(wxDC& dc, const SRowDrawContext& context) = 0;
    // The winner's offset from the pointer to its top-left corner and its index; null when none is hit.
    virtual vesk::P<CDynamicRowListBoxRowItem> hitTest(const SRowDrawContext& context, int x, int y, int& offsetX,
                                                       int& offsetY, int& index) = 0;
    virtual void detachItems() = 0;
};

class CDynamicRowListBoxRowItem : public vesk::CObject {
public:
    CDynamicRowListBoxRowItem(IDynamicRowListBoxRow* row, double from, double to)
        : m_from(from), m_to(to), m_row(row) {}

    virtual bool hitTest(int x, int y, const SRowDrawContext& context);
    // -1 the left edge, 1 the right edge, 0 none.
    virtual int hitTestResizeEdge(int x, int y, int edgeWidth, const SRowDrawContext& context);
    virtual double getDuration() { return m_to - m_from; }
    // An equal value (a zero of the other sign too) changes nothing the rows derive from spans.
    virtual void setFrom(double from) {
        const bool changed = !(from == m_from);
        m_from = from;
        if (changed) spanChanged();
    }
    virtual void setTo(double to) {
        const bool changed = !(to == m_to);
        m_to = to;
        if (changed) spanChanged();
    }
    virtual void draw(wxDC& dc, const SRowDrawContext& context);
    virtual void drawSelection(wxDC& dc, const SRowDrawContext& context);
    virtual bool canAssign(CDynamicRowListBoxRowItem* other);
    virtual void assign(CDynamicRowListBoxRowItem* other);
    // Just before the item leaves its row.
    virtual void onRemoved() {}
    virtual void writeXml(TiXmlElement& element);

    double getFrom() const { return m_from; }
    double getTo() const { return m_to; }
    int32_t getLayer() const { return m_layer; }
    void setLayer(int32_t layer) { m_layer = layer; }
    IDynamicRowListBoxRow* getRow() const { return m_row; }
    wxString getLabel() const { return m_label; }
    void setLabel(const wxString& label) { m_label = label; }
    bool isSelectable() const { return m_selectable; }
    void setSelectable(bool selectable) { m_selectable = selectable; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) {
        const bool changed = visible != m_visible;
        m_visible = visible;
        if (changed) spanChanged();
    }
    bool isResizable() const { return m_resizable; }
    void setResizable(bool resizable) { m_resizable = resizable; }
    bool isDraggable() const { return m_draggable; }
    void setDraggable(bool draggable) { m_draggable = draggable; }
    int32_t getResizeEdges() const { return m_resizeEdges; }
    void setResizeEdges(int32_t edges) { m_resizeEdges = edges; }
    void markDetached();
    bool isDetached();
    // Moves on whenever any item's span or visibility changes: what rows derive from their items' spans
    // stays good while it stands still.
    static uint64_t spanGeneration() { return s_spanGeneration.load(std::memory_order_acquire); }

protected:
    // The item rectangle in window pixels, and truncated to integers.
    graphics::CRectD pixelRect(const SRowDrawContext& context);
    wxRect integerRect(const SRowDrawContext& context);
    int rowHeight() const;

private:
    double m_from;
    double m_to;
    int32_t m_layer = 0;
    bool m_selectable = true;
    bool m_visible = true;
    bool m_resizable = false;
    bool m_draggable = true;
    int32_t m_resizeEdges = 3;
    wxCriticalSection m_lock;
    bool m_detached = false;
    wxString m_label;
    IDynamicRowListBoxRow* m_row;

    static void spanChanged() { s_spanGeneration.fetch_add(1, std::memory_order_acq_rel); }
    static inline std::atomic<uint64_t> s_spanGeneration{0};
};

class CDynamicRowListBoxRowImpl : public vesk::CObject, public virtual IDynamicRowListBoxRow {
public:
    CDynamicRowListBoxRowImpl() = default;

    int getItemCount() override { return int(m_items.size()); }
    vesk::P<CDynamicRowListBoxRowItem> getItem(int index) override { return m_items[size_t(index)]; }
    void removeItemAt(int index) override;
    CDynamicRowListBox* getListBox() override { return m_listBox; }
    void setListBox(CDynamicRowListBox* listBox) override { m_listBox = listBox; }
    int getHeight() override { return m_height; }
    double getEndTime() override;
    void getLineRange(double lineFrom, double lineTo, double& from, double& to) override;
    void draw(wxDC& dc, const SRowDrawContext& context) override;
    vesk::P<CDynamicRowListBoxRowItem> hitTest(const SRowDrawContext& context, int x, int y, int& offsetX,
                                               int& offsetY, int& index) override;
    void detachItems() override;

    // Appends; the caller sorts.
    virtual void addItem(const vesk::P<CDynamicRowListBoxRowItem>& item);
    // The first entry of the item; onRemoved is not called.
    virtual void removeItem(CDynamicRowListBoxRowItem* item);
    virtual void replaceItem(CDynamicRowListBoxRowItem* old, const vesk::P<CDynamicRowListBoxRowItem>& item);
    virtual void clearItems();

    void setHeight(int height) { m_height = height; }
    void sortItems();
    // 0 also for an item that is not in the row.
    int indexOfItem(CDynamicRowListBoxRowItem* item) const;
    void moveItemToFront(CDynamicRowListBoxRowItem* item);
    void moveItemToBack(CDynamicRowListBoxRowItem* item);

private:
    // Drops what was derived from the spans when any item's span changed since; false then.
    bool spansCurrent();
    void itemsChanged();
    void buildLineIndex();

    std::vector<vesk::P<CDynamicRowListBoxRowItem>> m_items;
    int m_height = 50;
    CDynamicRowListBox* m_listBox = nullptr;
    // Laying out a long time line asks the end and every line's range: each was a walk over all items.
    uint64_t m_spanGeneration = 0;
    bool m_endValid = false;
    double m_end = 0;
    // When the items lie in order of their starts, each ending no earlier than it starts: the starts,
    // and the latest end of the items up to each, so a line looks only at the items that can touch it.
    bool m_lineIndexValid = false;
    bool m_lineIndexOrdered = false;
    std::vector<double> m_lineStarts;
    std::vector<double> m_lineLatestEnds;
};

class CDynamicRowListBoxRowSpacer : public vesk::CObject, public virtual IDynamicRowListBoxRow {
public:
    explicit CDynamicRowListBoxRowSpacer(int height) : m_height(height) {}

    int getItemCount() override { return 0; }
    vesk::P<CDynamicRowListBoxRowItem> getItem(int) override { return nullptr; }
    void removeItemAt(int) override {}
    CDynamicRowListBox* getListBox() override { return nullptr; }
    void setListBox(CDynamicRowListBox*) override {}
    int getHeight() override { return m_height; }
    double getEndTime() override { return 0; }
    void getLineRange(double lineFrom, double lineTo, double& from, double& to) override {
        from = lineFrom;
        to = lineTo;
    }
    void draw(wxDC&, const SRowDrawContext&) override {}
    vesk::P<CDynamicRowListBoxRowItem> hitTest(const SRowDrawContext&, int, int, int&, int&, int&) override {
        return nullptr;
    }
    void detachItems() override {}

private:
    int m_height;
};

// The fill of a blank slide: one colour or a gradient.
class CEmptyItemData : public vesk::CObject {
public:
    CEmptyItemData();
    wxColour getColour() const { return m_colour; }
    void setColour(const wxColour& colour) { m_colour = colour; }
    int getType() const { return m_type; }
    void setType(int type) { m_type = type; }
    // 1 for exactly "bt_gradient", else 0.
    static int typeFromString(const wxString& text);
    static wxString typeToString(int type);

private:
    wxColour m_colour;
    int32_t m_type = 0;
};

}  // namespace med
