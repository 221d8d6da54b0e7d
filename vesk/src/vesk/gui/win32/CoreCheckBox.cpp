/*
 * Connects the toolkit's check boxes and drop lists to wx controls: changes on the owner are
 * pushed into the control, and wx events are passed back to the owner. The check box keeps a
 * cached state that setChecked compares against and isChecked refreshes from the control. The drop
 * list works through wxItemContainer, so one code path serves both wxChoice and wxComboBox, and it
 * raises m_changing around its own edits so that events arriving meanwhile are not reported as
 * user input. The factories create a zero-sized control and hand it to createControlCore with the
 * matching core type.
 */
#include "vesk/gui/win32/CoreCheckBox.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>

#include <algorithm>

#include "vesk/gui/win32/NativeControl.h"
#include "vesk/gui/win32/WxText.h"

namespace vesk::gui::win32 {

namespace {
int32_t smallIconX() { return systemMetric(wxSYS_SMALLICON_X, 16); }
int32_t smallIconY() { return systemMetric(wxSYS_SMALLICON_Y, 16); }
int32_t edgeX() { return systemMetric(wxSYS_EDGE_X, 2); }
int32_t edgeY() { return systemMetric(wxSYS_EDGE_Y, 2); }
}  // namespace

// ---- check box

CCoreCheckBox::CCoreCheckBox(ICheckBox* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd)
    : CCoreWindow(owner, windowSystem, hwnd, true), m_owner(P<ICheckBox>::share(owner)) {
    // m_checked starts as false, so only a checked owner has anything to push into the new
    // control.
    if (m_owner->isChecked()) {
        if (auto* box = dynamic_cast<wxCheckBox*>(getHWND())) box->SetValue(true);
        m_checked = true;
    }
}

void CCoreCheckBox::setChecked(bool checked) {
    // This also ends a round trip: after a click isChecked has already stored the new state, so an
    // owner that passes the same value back here changes nothing.
    if (checked == m_checked) return;
    if (auto* box = dynamic_cast<wxCheckBox*>(getHWND())) box->SetValue(checked);
    m_checked = checked;
}

bool CCoreCheckBox::isChecked() {
    // Reading refreshes the cache, which keeps the comparison in setChecked in line with what the
    // user sees. Without a control the last stored state is returned.
    if (auto* box = dynamic_cast<wxCheckBox*>(getHWND())) m_checked = box->GetValue();
    return m_checked;
}

CSize CCoreCheckBox::getWindowSizeForContentSize(const CSize& size) {
    // With metrics of 16 by 16, a text of 50 by 13 needs 70 by 16: the box and a gap of 4 add to
    // the width, while the height is the larger of text and box.
    return CSize{size.width + smallIconX() + 4, std::max(size.height, smallIconY())};
}

CSizeHint CCoreCheckBox::computePreferredSize(int32_t kind) {
    // Kind 2 is answered with -1 for both sides and no text is measured; every other kind gets the
    // measured size.
    if (kind == 2) return CSizeHint{-1, -1, true, true};
    const CSize size = getWindowSizeForContentSize(getTextExtent(getText(), nullptr, 0, 0));
    return CSizeHint{size.width, size.height, true, true};
}

bool CCoreCheckBox::handleMessage(wxEvent& event) {
    if (event.GetEventType() == wxEVT_CHECKBOX && getHWND() && event.GetEventObject() == getHWND()) {
        // The local reference keeps the owner alive until its setChecked returns, even if m_owner
        // is released meanwhile.
        P<ICheckBox> keep = m_owner;
        keep->setChecked(isChecked());
    }
    return CCoreWindow::handleMessage(event);
}

P<ICoreCheckBox> CCoreCheckBoxFactory::create(IWindow* window, IValueList*, bool) {
    return createControlCore<CCoreCheckBox, ICheckBox>(window, m_system, [](wxWindow* parent, int32_t id) -> wxWindow* {
        return new wxCheckBox(parent, id, wxEmptyString, wxPoint(0, 0), wxSize(0, 0));
    });
}

// ---- drop list

CCoreDropList::CCoreDropList(IDropList* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd)
    : CCoreWindow(owner, windowSystem, hwnd, true), m_owner(owner) {
    const int32_t count = owner->getListItemCount();
    for (int32_t i = 0; i < count; ++i) {
        P<IDropListItem> item = owner->getListItem(i);
        // A null item still takes a row, with empty text, so that the control's indices keep
        // matching the owner's.
        insertText(i, item ? item->getText() : String(u""));
    }
    // The selection has to follow the items, because an index the control does not hold yet would
    // end as no selection. This call also reports the result back to the owner during
    // construction.
    setSelectedIndex(owner->getSelectedIndex());
    copyListenerEntries(owner->getTextChangeListeners(), m_listeners);
}

wxItemContainer* CCoreDropList::items() { return dynamic_cast<wxItemContainer*>(getHWND()); }

int32_t CCoreDropList::lineHeight() { return getTextExtent(u"", nullptr, 0, 0).height; }

int32_t CCoreDropList::currentSelection() {
    wxItemContainer* list = items();
    if (!list) return -1;
    const int selection = list->GetSelection();
    return selection == wxNOT_FOUND ? -1 : selection;
}

// Reports what the control really holds, not the index that was asked for.
void CCoreDropList::reportSelection() { m_owner->selectionChanged(currentSelection()); }

bool CCoreDropList::insertText(int32_t index, const String& text) {
    wxItemContainer* list = items();
    if (!list) return false;
    const int32_t count = int32_t(list->GetCount());
    // The native list appended for -1 and refused any other index it lacks; wx would assert.
    if (index == -1) index = count;
    // An index equal to the count is valid and appends. With 3 items, 0 to 3 are accepted, -1 has
    // become 3, and 4 is logged and refused.
    if (index < 0 || index > count) {
        logControlProblem("vesk.gui.win32.CCoreDropList", "item index out of range");
        return false;
    }
    // A counter and not a flag, so that a nested change cannot end the outer one's protection
    // early.
    ++m_changing;
    list->Insert(toWx(text), unsigned(index));
    --m_changing;
    return true;
}

void CCoreDropList::itemInserted(int32_t index, IDropListItem* item) { insertText(index, item ? item->getText() : String(u"")); }

void CCoreDropList::itemRemoved(IDropListItem*, int32_t index) {
    wxItemContainer* list = items();
    // An index the control lacks is ignored, since wx asserts on deleting a missing row.
    if (!list || index < 0 || index >= int32_t(list->GetCount())) return;
    ++m_changing;
    list->Delete(unsigned(index));
    --m_changing;
}

void CCoreDropList::allItemsRemoved() {
    if (wxItemContainer* list = items()) {
        ++m_changing;
        list->Clear();
        --m_changing;
    }
}

int32_t CCoreDropList::indexOfItem(IDropListItem* item) { return m_owner->getListItemIndex(item); }

void CCoreDropList::setSelectedIndex(int32_t index) {
    if (wxItemContainer* list = items()) {
        ++m_changing;
        // An index the control lacks leaves it without a selection, as the native list did.
        list->SetSelection(index >= 0 && index < int32_t(list->GetCount()) ? index : wxNOT_FOUND);
        --m_changing;
    }
    // wx sends no event for a selection set by code, so the owner is told here. Asking for index 5
    // in a list of 3 reports -1, and so does a missing control.
    reportSelection();
}

int32_t CCoreDropList::itemChanged(IDropListItem* item) {
    const int32_t index = indexOfItem(item);
    wxItemContainer* list = items();
    if (index < 0 || !list || index >= int32_t(list->GetCount())) return -1;
    // Read before the text is replaced, so that the row is selected again only if it was the
    // selected one.
    const int32_t selected = currentSelection();
    ++m_changing;
    list->SetString(unsigned(index), toWx(item->getText()));
    if (selected == index) list->SetSelection(index);
    --m_changing;
    return index;
}

CSize CCoreDropList::getWindowSizeForContentSize(const CSize& size) {
    // With scroll bar metrics of 16 and edges of 2, a content of 60 by 13 becomes 88 by 23: 60 +
    // 16 + 4 + 8 wide, and 16 + 4 + 3 high.
    const int32_t height = std::max(size.height, systemMetric(wxSYS_VSCROLL_ARROW_Y, 16));
    return CSize{size.width + systemMetric(wxSYS_VSCROLL_X, 16) + 2 * edgeX() + 8, height + 2 * edgeY() + 3};
}

CSizeHint CCoreDropList::computePreferredSize(int32_t kind) {
    if (kind == 2) return CSizeHint{-1, -1, true, true};
    // The widest item decides the width; an empty list is left with just the extras for arrow and
    // edges. The height comes from one line and does not depend on the items.
    int32_t width = 0;
    if (wxItemContainer* list = items())
        for (unsigned i = 0; i < list->GetCount(); ++i)
            width = std::max(width, getTextExtent(fromWx(list->GetString(i)), nullptr, 0, 0).width);
    const CSize size = getWindowSizeForContentSize(CSize{width, lineHeight()});
    return CSizeHint{size.width, size.height, true, true};
}

void CCoreDropList::setRect(const CRect& rect) {
    // getRect and getSize answer from this record, so layout never sees the added lines. With a
    // line height of 15, a height of 25 gives a window of 325 but still reads back as 25.
    m_layoutRect = rect;
    CCoreWindow::setRect(CRect{rect.x, rect.y, rect.width, rect.height + 20 * lineHeight()});
}

void CCoreDropList::setSize(const CSize& size) {
    m_layoutRect.width = size.width;
    m_layoutRect.height = size.height;
    CCoreWindow::setSize(CSize{size.width, size.height + 20 * lineHeight()});
}

bool CCoreDropList::handleMessage(wxEvent& event) {
    // While m_changing is above zero the event skips the owner and the listeners, but still
    // reaches the base class below.
    if (getHWND() && event.GetEventObject() == getHWND() && m_changing == 0) {
        const wxEventType type = event.GetEventType();
        // wxComboBox sends the first type and wxChoice the second.
        if (type == wxEVT_COMBOBOX || type == wxEVT_CHOICE) {
            reportSelection();
        } else if (type == wxEVT_TEXT && dynamic_cast<wxComboBox*>(getHWND())) {
            // m_owner is a plain pointer, so a reference is held in case a listener releases the
            // owner during the round.
            P<IBase> keep = P<IBase>::share(static_cast<IBase*>(m_owner));
            m_listeners.notifyNewestFirst([&](IDropListTextChangeListener* listener) { listener->onTextChanged(m_owner); });
        }
    }
    return CCoreWindow::handleMessage(event);
}

P<ICoreDropList> CCoreDropListFactory::create(IWindow* window, IValueList*, bool) {
    auto* list = castTo<IDropList>(static_cast<IBase*>(window));
    const int32_t kind = list->getListKind();
    return createControlCore<CCoreDropList, IDropList>(window, m_system, [kind](wxWindow* parent, int32_t id) -> wxWindow* {
        // Kind 1 gives a wxChoice, which has no text field to edit. Other kinds give a wxComboBox,
        // with wxCB_DROPDOWN for kind 0 and no style for the rest.
        if (kind == 1) return new wxChoice(parent, id, wxPoint(0, 0), wxSize(0, 0));
        return new wxComboBox(parent, id, wxEmptyString, wxPoint(0, 0), wxSize(0, 0), 0, nullptr,
                              kind == 0 ? wxCB_DROPDOWN : 0);
    });
}

}  // namespace vesk::gui::win32
