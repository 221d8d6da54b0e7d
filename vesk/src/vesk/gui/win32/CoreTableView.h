// The core table view: a virtual wxListCtrl in report mode that asks its rows for texts and icons at
// paint time, keeps selection and focus in step with the rows and fits columns to their contents; and
// the core check table view, the same with a check box before every row.
#pragma once

#include <string>
#include <vector>

#include "vesk/gui/TableView.h"
#include "vesk/gui/win32/CoreWindow.h"
#include "vesk/win32/IconFactory.h"

typedef struct _PangoLayout PangoLayout;
class wxImageList;
class wxPoint;
class wxListCtrl;
class wxMouseEvent;
class wxListEvent;

namespace vesk::gui::win32 {

class CCoreTableView : public CCoreWindow, public virtual ICoreTableView {
public:
    // The record the view attaches to each row.
    class IRowData : public virtual IBase {
    public:
        virtual void setIndex(int32_t index) = 0;
        virtual int32_t getIndex() = 0;
        virtual void setImageIndex(int32_t index) = 0;
        virtual int32_t getImageIndex() = 0;
    };
    class CRowData : public CObject, public virtual IRowData {
    public:
        CRowData(int32_t index, int32_t imageIndex) : m_index(index), m_imageIndex(imageIndex) {}
        void setIndex(int32_t index) override { m_index = index; }
        int32_t getIndex() override { return m_index; }
        void setImageIndex(int32_t index) override { m_imageIndex = index; }
        int32_t getImageIndex() override { return m_imageIndex; }

    private:
        int32_t m_index;
        int32_t m_imageIndex;
    };

    CCoreTableView(ITableView* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd);
    ~CCoreTableView() override;

    // ICoreTableView
    P<IBase> passOn() override { return m_owner->passOn(); }
    void setImagesShown(bool shown) override;
    void ensureRowVisible(int32_t index) override;
    void columnInserted(int32_t index, ITableColumn* column) override;
    void columnRemoved(ITableColumn* column, int32_t index) override;
    void allColumnsRemoved() override;
    void columnMoved(int32_t to, ITableColumn* column, int32_t from) override;
    int32_t indexOfColumn(ITableColumn* column) override { return m_owner->getColumnIndex(column); }
    void rowInserted(int32_t index, ITableRow* row) override;
    void rowRemoved(ITableRow* row, int32_t index) override;
    void allRowsRemoved() override;
    void moveSelectedRowsUp() override;
    void moveSelectedRowsDown() override;
    void rowMoved(int32_t to, ITableRow* row, int32_t from) override;
    int32_t indexOfRow(ITableRow* row) override;
    void rowChanged(ITableRow* row) override;
    int32_t rowStateChanged(ITableRow* row) override;
    void rowRedraw(ITableRow* row) override;
    void columnChanged(ITableColumn* column) override;
    int32_t columnWidthChanged(ITableColumn* column) override;
    void addRowClickListener(ITableViewRowClickListener* listener) override { m_rowClickListeners.add(listener); }
    void addRowClickListenerObserved(ITableViewRowClickListener* listener) override { m_rowClickListeners.addFrail(listener); }
    bool removeRowClickListener(ITableViewRowClickListener* listener) override { return m_rowClickListeners.remove(listener); }

    // ICoreWindow
    void placeAt(const CPoint& position) override;
    CSizeHint computePreferredSize(int32_t kind) override;
    void setBackgroundColor(CColor colour) override;
    void resetBackgroundColor() override;
    CSize getWindowSizeForContentSize(const CSize& size) override;

    // What the list asks at paint time; never raises.
    String cellText(long item, long column);
    int32_t cellImage(long item, long column);
    virtual bool isRowChecked(long) { return false; }

    virtual int32_t computeColumnWidth(int32_t index);
    int32_t measureCell(const String& text, bool withIcon);
    int32_t measureHeader(const String& text);
    // A text's width in the list's font.
    int32_t textWidth(const String& text);
    int32_t getImageCount() const { return int32_t(m_icons.size()); }
    int32_t getRowCount() const { return m_rowCount; }
    wxListCtrl* list();

protected:
    bool handleMessage(wxEvent& event) override;
    // Mouse input of the list's inner window.
    virtual void onListMouse(wxMouseEvent& event);
    void applyRowStates(int32_t from, int32_t to, int32_t state, int32_t changed);
    virtual void showRowState(int32_t index, ITableRow* row);
    void refitAutomaticColumns();
    // The row under a point of the list's inner window, -1 for none.
    int32_t rowAt(const wxPoint& point);

    ITableView* m_owner;

private:
    struct CColumnWidths {
        bool valid = false;
        std::vector<int32_t> cells;
        int32_t widest = 0;
        bool widestValid = false;
        // Cells not measured yet.
        int32_t pending = 0;
        bool titleValid = false;
        std::string title;
        int32_t titleWidth = 0;
    };

    void insertItem(int32_t index);
    void measureRow(int32_t index);
    void attachRowData(int32_t index, ITableRow* row);
    int32_t imageIndexOf(IIcon* icon);
    void exchangeItems(int32_t a, int32_t b);
    void setColumnWidth(int32_t index, int32_t width);
    void onListEvent(wxListEvent& event);
    // Cell widths per row and column, so that a change measures only the rows it touches.
    CColumnWidths& widthsOf(int32_t column);
    int32_t cellWidth(int32_t row, int32_t column);
    void invalidateWidths();
    void logPaintProblem(const char* what);

    bool m_suppressStateEcho = false;
    int32_t m_notifyingRow = -1;
    int32_t m_columnCount = 0;
    int32_t m_rowCount = 0;
    bool m_imagesShown = false;
    wxImageList* m_images = nullptr;
    std::vector<P<vesk::win32::IWin32Icon>> m_icons;
    int32_t m_rowBeingRemoved = -1;
    CColor m_defaultBackground;
    TFrailArray<ITableViewRowClickListener> m_rowClickListeners;
    std::vector<int32_t> m_subItems;
    std::vector<CColumnWidths> m_widths;
    wxWindow* m_inner = nullptr;
    bool m_loggedPaintProblem = false;
    PangoLayout* m_layout = nullptr;
};

class CCoreCheckTableView : public CCoreTableView, public virtual ICoreCheckTableView {
public:
    CCoreCheckTableView(ICheckTableView* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd);
    ~CCoreCheckTableView() override;

    // GTK's list draws its own check boxes: the two pictures are kept as the list's state images.
    void setCheckIcons(IIcon* unchecked, IIcon* checked) override;
    bool isRowChecked(long item) override;
    int32_t computeColumnWidth(int32_t index) override;
    bool hasStateImages() const { return m_stateImages != nullptr; }

protected:
    void onListMouse(wxMouseEvent& event) override;
    void showRowState(int32_t index, ITableRow* row) override;

private:
    wxImageList* m_stateImages = nullptr;
};

class CCoreTableViewFactory : public CObject, public virtual ICoreTableViewFactory {
public:
    explicit CCoreTableViewFactory(IWin32WindowSystem* system) : m_system(system) {}
    P<ICoreTableView> create(IWindow* window, IValueList* options, bool flag) override;

private:
    IWin32WindowSystem* m_system;
};

class CCoreCheckTableViewFactory : public CObject, public virtual ICoreCheckTableViewFactory {
public:
    explicit CCoreCheckTableViewFactory(IWin32WindowSystem* system) : m_system(system) {}
    P<ICoreCheckTableView> create(IWindow* window, IValueList* options, bool flag) override;

private:
    IWin32WindowSystem* m_system;
};

}  // namespace vesk::gui::win32
