// The owner-drawn window of the timeline: rows of timed items on a zoomable time axis, scrolled by
// its own bar with an animation thread, optionally wrapped into lines that scroll vertically, with
// hit testing, selection, dragging and resizing of items.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

#include <wx/bitmap.h>
#include <wx/graphics.h>
#include <wx/timer.h>
#include <wx/window.h>

#include "graphics/Geometry.h"
#include "med/controls/TimelineItems.h"

class wxMenu;
class wxScrollBar;

namespace graphics {
class CCustomWxScrollBarBase;
}

namespace med {

class CDynamicRowListBox;
class CEscapeWatch;

class IDynamicRowListBoxDragListener {
public:
    virtual ~IDynamicRowListBoxDragListener() = default;
    virtual void onDragStart(CDynamicRowListBox* listBox, int row, int index) = 0;
    virtual void onDragMove(CDynamicRowListBox* listBox, int row, int index) = 0;
    virtual void onDragEnd(CDynamicRowListBox* listBox, int row, int index, int x) = 0;
};

class IDynamicRowListBoxResizeListener {
public:
    virtual ~IDynamicRowListBoxResizeListener() = default;
    virtual void onResizeStart(CDynamicRowListBox* listBox, int row, int index) = 0;
    // Both come in as -1; a value <= 0 means no limit.
    virtual void getResizeLimits(CDynamicRowListBox* listBox, int row, int index, double& minDuration,
                                 double& maxDuration) = 0;
    virtual void onResizeEnd(CDynamicRowListBox* listBox, int row, int index, int x) = 0;
};

class IDynamicRowItemChangeListener {
public:
    virtual ~IDynamicRowItemChangeListener() = default;
    virtual void onItemSelected(CDynamicRowListBox* listBox, CDynamicRowListBoxRowItem* item) = 0;
    virtual void onItemRemoved(CDynamicRowListBox* listBox, CDynamicRowListBoxRowItem* item) = 0;
};

class IDynamicRowListBoxSelectTimeListener {
public:
    virtual ~IDynamicRowListBoxSelectTimeListener() = default;
    // reason 1: a left or double click on empty space; 2: a right click.
    virtual void onSelectTime(CDynamicRowListBox* listBox, double time, int reason) = 0;
};

class CDynamicRowListBox : public wxWindow {
public:
    using SDrawContext = SRowDrawContext;
    using ItemP = vesk::P<CDynamicRowListBoxRowItem>;

    // A grip on an item found by a hit test; offset is the item's top-left minus the pointer.
    struct SItemHit {
        ItemP item;
        int indexInRow = -1;
        int rowIndex = -1;
        wxPoint offset;
    };

    // Moves the drawn scroll position toward the target off the GUI thread; the window only sets targets.
    class CSmoothScrolling {
    public:
        explicit CSmoothScrolling(CDynamicRowListBox* listBox);
        // Joins the thread: no repaint is asked for after it returns.
        ~CSmoothScrolling();
        void start();
        void stop();

        // One step of the animation from current toward target; reached is set when nothing moved.
        static double nextPosition(double current, double target, bool fine, bool& reached);

        std::atomic<int32_t> target{0};
        std::atomic<double> current{0};
        std::atomic<bool> fine{false};

    private:
        void run(std::stop_token stop);

        CDynamicRowListBox* m_listBox;
        std::atomic<bool> m_refreshQueued{false};
        std::jthread m_thread;
    };

    CDynamicRowListBox(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "DynamicRowListBox");
    ~CDynamicRowListBox() override;

    virtual void updateLayout();
    virtual void deleteSelection();
    virtual void handleSize();
    virtual bool isInDoubleClick() { return m_inDoubleClick; }
    virtual void freeze();
    virtual void thaw();
    virtual bool isFrozen() { return m_freezeCount > 0; }
    virtual void setZoom(double pixelsPerSecond);
    virtual void selectAll();
    virtual double getEndTime();
    virtual void getLineRange(double from, double to, double& lineFrom, double& lineTo);
    virtual void removeItemAt(int row, int index);
    virtual void removeItem(CDynamicRowListBoxRowItem* item);
    // Ends a drag or a resize that runs as if it never began (the items where they were, no listener told);
    // the held button starts nothing more until it is let go. False when no item is held.
    bool cancelGesture();
    virtual void beginDrag();
    virtual void dragMove();
    virtual void endDrag(bool cancel);
    virtual void beginResize();
    virtual void updateResize();
    virtual void endResize(bool cancel);
    virtual void paintContent(wxDC& dc);
    virtual void paintOverlay(wxDC& dc);
    virtual wxRect getRowsRect();
    virtual void fillContextMenu(CDynamicRowListBoxRowItem* item, wxMenu& menu, bool& show);
    virtual void onMouseMove(wxMouseEvent& event);
    virtual void onLeftDown(wxMouseEvent& event);
    virtual void onLeftDoubleClick(wxMouseEvent& event);

    void addRow(const vesk::P<IDynamicRowListBoxRow>& row);
    int getRowCount() const { return int(m_rows.size()); }
    vesk::P<IDynamicRowListBoxRow> getRow(int index) const { return m_rows[size_t(index)]; }
    std::vector<ItemP> getSelection() const { return m_selection; }
    void setSelection(const std::vector<ItemP>& items);
    void addToSelection(const ItemP& item, bool notify);
    // Not a new reference; null while frozen or where no item is.
    CDynamicRowListBoxRowItem* itemAtPoint(int x, int y, int& offsetX, int& offsetY, int& index);
    int rowAtY(int y);
    int lineAtY(int y, int& lineTop);
    double timeAtPoint(int x, int y);
    graphics::CMatrixD viewMatrix(double withScroll);
    double visibleDuration();
    int getEndX();
    int rowsHeightAbove(int n);
    int lineHeight() { return rowsHeightAbove(int(m_rows.size())); }
    int countLines();
    void computeLines(int first, int last);
    int scrollPosition();
    void scrollToTime(double t);
    std::vector<graphics::CPointD> timePositions(double t);
    void setWrapMode(bool wrapped);
    bool isWrapped() const { return m_wrapped; }
    void onMouseWheel(wxMouseEvent& event);

    void setDragListener(IDynamicRowListBoxDragListener* listener) { m_dragListener = listener; }
    void setSelectTimeListener(IDynamicRowListBoxSelectTimeListener* listener) { m_selectTimeListener = listener; }
    void setResizeListener(IDynamicRowListBoxResizeListener* listener) { m_resizeListener = listener; }
    void setItemChangeListener(IDynamicRowItemChangeListener* listener) { m_itemChangeListener = listener; }

    double getZoom() const { return m_zoom; }
    graphics::CCustomWxScrollBarBase* getScrollBar() const { return m_scrollBar; }
    CSmoothScrolling& getSmoothScrolling() { return *m_smoothScrolling; }
    const std::vector<std::pair<double, double>>& getLines() const { return m_lines; }
    const wxBitmap* getSnapshot() const { return m_snapshot.get(); }
    bool isDragging() const { return m_dragging; }
    bool isResizing() const { return m_resizing; }
    std::vector<ItemP> getDraggedItems() const { return m_dragItems; }
    size_t getDragImageCount() const { return m_ghostBitmaps.size(); }
    CDynamicRowListBoxRowItem* getContextItem() const { return m_contextItem.get(); }
    // The item under the pointer, whose name the time line shows beside it.
    CDynamicRowListBoxRowItem* getHoveredItem() const { return m_hover.item.get(); }
    // The item the context menu works on (a right click sets it).
    void setContextItem(const ItemP& item) { m_contextItem = item; }
    // Who deletes the selection when the context menu's Delete is chosen on one of its items: the window
    // marks its project and lays the time line out again; without one the list deletes it alone.
    void setSelectionDeleter(std::function<void()> deleter) { m_selectionDeleter = std::move(deleter); }

protected:
    void paintRows(wxDC& dc);
    void paintDragImages(wxDC& dc);
    // -1/1 left/right (unwrapped), -2/2 top/bottom (wrapped), 0 none.
    int edgeZone();
    void stopScrollingHere();
    // A scroll position of the wrapped view moved to the start of the nearest line it may begin at.
    int lineScrollPosition(int position);
    void rebuildLinesIfStale();
    // The hit of the pointer, with the row and line it lies on.
    SItemHit hitAt(int x, int y);
    void repaint() { Refresh(false); }

    std::vector<vesk::P<IDynamicRowListBoxRow>> m_rows;
    wxPoint m_mousePosition;
    bool m_mouseInside = false;
    int m_freezeCount = 0;
    std::vector<ItemP> m_selection;
    int m_selectionRow = -1;
    SItemHit m_drag;
    std::vector<ItemP> m_dragItems;
    bool m_dragging = false;
    SItemHit m_hover;
    SItemHit m_resize;
    bool m_resizing = false;
    bool m_resizeLeftEdge = false;
    bool m_resizeArmed = false;
    SItemHit m_pressed;
    // Escape ended the gesture while the button is still held.
    bool m_gestureCancelled = false;
    struct SSpan {
        ItemP item;
        double from = 0, to = 0;
    };
    // Every row's items and times when the resize began.
    std::vector<std::vector<SSpan>> m_spansBeforeResize;
    // Escape from a press on an item to its release: the key events the window gets stop meanwhile.
    std::unique_ptr<CEscapeWatch> m_escapeWatch;
    wxPoint m_mouseDownPosition;
    ItemP m_contextItem;
    wxPoint m_contextPosition;
    double m_zoom = 1.0;
    int m_autoScrollZone = 15;
    IDynamicRowListBoxDragListener* m_dragListener = nullptr;
    IDynamicRowListBoxSelectTimeListener* m_selectTimeListener = nullptr;
    IDynamicRowListBoxResizeListener* m_resizeListener = nullptr;
    IDynamicRowItemChangeListener* m_itemChangeListener = nullptr;
    std::function<void()> m_selectionDeleter;
    int m_lineCount = -1;
    bool m_wrapped = false;
    std::vector<std::pair<double, double>> m_lines;
    graphics::CCustomWxScrollBarBase* m_scrollBar = nullptr;
    std::vector<wxBitmap> m_ghostBitmaps;
    wxTimer m_autoScrollTimer;
    bool m_inDoubleClick = false;
    // A press on empty space, held: the picked time follows the pointer until the release.
    bool m_scrubbing = false;
    std::unique_ptr<wxBitmap> m_snapshot;
    std::unique_ptr<wxBitmap> m_shade;
    wxGraphicsBitmap m_shadeGraphics;
    wxGraphicsRenderer* m_shadeRenderer = nullptr;
    std::recursive_mutex m_lock;
    // Last member: its thread goes first when the window dies.
    std::unique_ptr<CSmoothScrolling> m_smoothScrolling;

private:
    void createScrollBar();
    int barThickness();
    void onPaint(wxPaintEvent& event);
    void onSize(wxSizeEvent& event);
    void onScroll(wxScrollEvent& event);
    void onEnter(wxMouseEvent& event);
    void onLeave(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onRightDown(wxMouseEvent& event);
    void onCharHook(wxKeyEvent& event);
    void onKeyDown(wxKeyEvent& event);
    void onDeleteCommand(wxCommandEvent& event);
    void onTimer(wxTimerEvent& event);
    void scrollTo(int target);
    // A drag or a resize from the press, once the pointer (held down) is at pointer.
    void startGesture(const wxPoint& pointer);
    // The item under the pointer, its cursor, and whether the press there grips an edge.
    void hoverAt(const wxPoint& pointer);
    void restoreSpansBeforeResize();
    SRowDrawContext resizeContext(const SItemHit& hit);

    wxDECLARE_EVENT_TABLE();
};

}  // namespace med
