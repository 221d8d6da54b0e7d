// Table views and check table views: what their core windows offer and what they need of their owners.
#pragma once

#include "vesk/FrailArray.h"
#include "vesk/Icon.h"
#include "vesk/gui/Window.h"

namespace vesk::gui {

class ITableView;
class ITableRow;

// A length of the generic side, resolved to pixels for a window.
class ITableLength : public virtual IBase {
public:
    virtual int32_t getPixels(IWindow* window) = 0;
};

class ITableWidthLimits : public virtual IBase {
public:
    // Null: no such limit.
    virtual P<ITableLength> getMinimum() = 0;
    virtual P<ITableLength> getMaximum() = 0;
};

class ITableColumn : public virtual IBase {
public:
    static constexpr int32_t kFitContents = 1;
    virtual String getTitle() = 0;
    virtual int32_t getWidthMode() = 0;
    virtual P<ITableWidthLimits> getWidthLimits() = 0;
    // The data index of the column; 0 carries the row icon.
    virtual int32_t getSubItemIndex() = 0;
};

class ITableRow : public virtual IBase {
public:
    // State codes: bit 0 selected, bit 1 focused, bit 2 checked; changed -1 means all bits.
    static constexpr int32_t kSelected = 1;
    static constexpr int32_t kFocused = 2;
    static constexpr int32_t kChecked = 4;
    virtual String getText(int32_t column) = 0;
    virtual P<IIcon> getIcon() = 0;
    virtual void setState(int32_t state, int32_t changed) = 0;
    virtual int32_t getState(int32_t mask) = 0;
    // Keeps what the core view attaches.
    virtual void setCoreData(IBase* data) = 0;
    virtual P<IBase> getCoreData() = 0;
};

class ITableViewRowClickListener : public virtual IBase {
public:
    // A row was double-clicked.
    virtual void onRowClicked(ITableView* view, ITableRow* row) = 0;
};

class ICoreTableView : public virtual ICoreWindow {
public:
    virtual P<IBase> passOn() = 0;
    virtual void setImagesShown(bool shown) = 0;
    virtual void ensureRowVisible(int32_t index) = 0;
    virtual void columnInserted(int32_t index, ITableColumn* column) = 0;
    virtual void columnRemoved(ITableColumn* column, int32_t index) = 0;
    virtual void allColumnsRemoved() = 0;
    virtual void columnMoved(int32_t to, ITableColumn* column, int32_t from) = 0;
    virtual int32_t indexOfColumn(ITableColumn* column) = 0;
    virtual void rowInserted(int32_t index, ITableRow* row) = 0;
    virtual void rowRemoved(ITableRow* row, int32_t index) = 0;
    virtual void allRowsRemoved() = 0;
    virtual void moveSelectedRowsUp() = 0;
    virtual void moveSelectedRowsDown() = 0;
    virtual void rowMoved(int32_t to, ITableRow* row, int32_t from) = 0;
    virtual int32_t indexOfRow(ITableRow* row) = 0;
    virtual void rowChanged(ITableRow* row) = 0;
    virtual int32_t rowStateChanged(ITableRow* row) = 0;
    virtual void rowRedraw(ITableRow* row) = 0;
    virtual void columnChanged(ITableColumn* column) = 0;
    virtual int32_t columnWidthChanged(ITableColumn* column) = 0;
    virtual void addRowClickListener(ITableViewRowClickListener* listener) = 0;
    virtual void addRowClickListenerObserved(ITableViewRowClickListener* listener) = 0;
    virtual bool removeRowClickListener(ITableViewRowClickListener* listener) = 0;
};

class ICoreCheckTableView : public virtual ICoreTableView {
public:
    virtual void setCheckIcons(IIcon* unchecked, IIcon* checked) = 0;
};

class ITableView : public virtual IWindow {
public:
    virtual P<IBase> passOn() = 0;
    virtual bool isShowingImages() = 0;
    virtual int32_t getColumnCount() = 0;
    virtual P<ITableColumn> getColumn(int32_t index) = 0;
    // -1 when the column is not one of this view's.
    virtual int32_t getColumnIndex(ITableColumn* column) = 0;
    virtual int32_t getRowCount() = 0;
    virtual P<ITableRow> getRow(int32_t index) = 0;
    virtual int32_t getRowIndex(ITableRow* row) = 0;
    virtual P<IFrailEnum> getRowClickListeners() = 0;
};

class ICheckTableView : public virtual ITableView {
public:
    virtual P<IIcon> getUncheckedIcon() = 0;
    virtual P<IIcon> getCheckedIcon() = 0;
};

class ICoreTableViewFactory : public virtual IBase {
public:
    virtual P<ICoreTableView> create(IWindow* window, IValueList* options, bool flag) = 0;
};

class ICoreCheckTableViewFactory : public virtual IBase {
public:
    virtual P<ICoreCheckTableView> create(IWindow* window, IValueList* options, bool flag) = 0;
};

}  // namespace vesk::gui
