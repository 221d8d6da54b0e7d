/*
 * Connects a radio button and a notebook to their owners, keeping changes made by code apart from
 * those made by the user. Both classes raise m_changing around their own native changes, and their
 * event handlers stay silent while it is above zero. The select field listens to GTK's click
 * signal directly and uses a hidden partner button to become unchecked. The tab view keeps empty
 * notebook pages for the tabs only, places the owner's single content window over the page area,
 * and uses m_noSelection for a state the notebook itself does not show.
 */
#include "vesk/gui/win32/CoreTabView.h"

#include <gtk/gtk.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>

#include <algorithm>

#include "vesk/gui/win32/NativeControl.h"
#include "vesk/gui/win32/WxText.h"
#include "vesk/win32/MessageWindow.h"

namespace vesk::gui::win32 {

// ---- radio select field

CCoreSelectField::CCoreSelectField(ISelectField* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd)
    : CCoreWindow(owner, windowSystem, hwnd, true), m_owner(P<ISelectField>::share(owner)) {
    // Runs before the signal is connected and before the partner exists, so the owner's initial
    // state causes no click report.
    if (m_owner->isSelected()) setSelected(true);
    // GTK tells of every click here, also of one on a checked button, which toggles nothing and so
    // reaches wx as no event.
    m_widget = hwnd->GetHandle();
    g_signal_connect(m_widget, "clicked", G_CALLBACK(&CCoreSelectField::onClicked), this);
    // GTK never unchecks the only button of a group: an unseen partner takes the check instead.
    if (GTK_IS_RADIO_BUTTON(m_widget)) {
        m_partner = gtk_radio_button_new(nullptr);
        // The partner is never put into a container, so its floating reference is claimed here and
        // given back in releasePartner.
        g_object_ref_sink(m_partner);
        gtk_radio_button_join_group(GTK_RADIO_BUTTON(m_partner), GTK_RADIO_BUTTON(m_widget));
        ++m_changing;
        // An unchecked field needs the partner to hold the group's check. The counter makes
        // onClicked ignore any click GTK reports because of this.
        if (!m_checked) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(m_partner), TRUE);
        --m_changing;
    }
}

CCoreSelectField::~CCoreSelectField() {
    // Without this GTK could call onClicked with a pointer to a dead object. After onDestroy both
    // m_widget and m_partner are null, so nothing is released twice.
    if (m_widget) g_signal_handlers_disconnect_by_data(m_widget, this);
    releasePartner();
}

void CCoreSelectField::releasePartner() {
    if (!m_partner) return;
    // Leaves the group before it is destroyed, so the real button's group holds no trace of it.
    // The pointer is cleared at the end, which makes a second call harmless.
    gtk_radio_button_join_group(GTK_RADIO_BUTTON(m_partner), nullptr);
    gtk_widget_destroy(m_partner);
    g_object_unref(m_partner);
    m_partner = nullptr;
}

void CCoreSelectField::onClicked(GtkWidget*, CCoreSelectField* self) {
    if (self->m_changing > 0 || !self->getHWND()) return;
    try {
        // Both the owner and this object are held, since the owner's reaction to the selection may
        // release either one.
        P<ISelectField> keep = self->m_owner;
        P<IBase> alive = P<IBase>::share(static_cast<ICoreSelectField*>(self));
        if (!self->m_checked) self->setSelected(true);
        // The owner hears of each user click, even one on a field that was already checked.
        keep->setSelected(self->isSelected());
    } catch (...) {
        // An exception must not travel through GTK's C frames, so it ends here as a report.
        vesk::win32::reportCallbackError("select field click", std::current_exception());
    }
}

bool CCoreSelectField::onDestroy() {
    // Done before the base class handles the destruction, while the widget can still be reached.
    if (m_widget) g_signal_handlers_disconnect_by_data(m_widget, this);
    m_widget = nullptr;
    releasePartner();
    return CCoreWindow::onDestroy();
}

void CCoreSelectField::setSelected(bool selected) {
    if (selected == m_checked) return;
    if (auto* radio = dynamic_cast<wxRadioButton*>(getHWND())) {
        ++m_changing;
        // Unchecking works by checking the partner, as the group then drops the check of the real
        // button.
        if (!selected && m_partner) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(m_partner), TRUE);
        else radio->SetValue(selected);
        --m_changing;
    }
    // Stored even without a native button, so the state can still be read then.
    m_checked = selected;
}

bool CCoreSelectField::isSelected() {
    // The control has the last word while it exists; afterwards the last known state is returned.
    if (auto* radio = dynamic_cast<wxRadioButton*>(getHWND())) m_checked = radio->GetValue();
    return m_checked;
}

CSize CCoreSelectField::getWindowSizeForContentSize(const CSize& size) {
    // Text of 50x12 with small icons of 16x16 gives 70x16: the indicator sits beside the text, so
    // widths add and the larger height wins.
    return CSize{size.width + systemMetric(wxSYS_SMALLICON_X, 16) + 4, std::max(size.height, systemMetric(wxSYS_SMALLICON_Y, 16))};
}

CSizeHint CCoreSelectField::computePreferredSize(int32_t kind) {
    if (kind == 2) return CSizeHint{-1, -1, true, true};
    const CSize size = getWindowSizeForContentSize(getTextExtent(getText(), nullptr, 0, 0));
    return CSizeHint{size.width, size.height, true, true};
}

P<ICoreSelectField> CCoreSelectFieldFactory::create(IWindow* window, IValueList*, bool) {
    return createControlCore<CCoreSelectField, ISelectField>(window, m_system, [](wxWindow* parent, int32_t id) -> wxWindow* {
        // wxRB_SINGLE keeps the button out of a group with its neighbours, so fields created one
        // after another do not uncheck each other.
        return new wxRadioButton(parent, id, wxEmptyString, wxPoint(0, 0), wxSize(0, 0), wxRB_SINGLE);
    });
}

// ---- tab view

CCoreTabView::CCoreTabView(ITabView* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd)
    : CCoreWindow(owner, windowSystem, hwnd, true), m_owner(owner) {
    const int32_t count = owner->getTabCount();
    for (int32_t i = 0; i < count; ++i) {
        P<ITab> tab = owner->getTab(i);
        insertTab(i, tab.get());
    }
}

void CCoreTabView::insertTab(int32_t index, ITab* tab) {
    auto* book = dynamic_cast<wxNotebook*>(getHWND());
    if (!book) return;
    const int32_t pages = int32_t(book->GetPageCount());
    // An index outside the pages appends the tab instead of failing.
    if (index < 0 || index > pages) index = pages;
    ++m_changing;
    book->InsertPage(size_t(index), new wxWindow(book, wxID_ANY), toWx(tab ? tab->getTitle() : String(u"")), false);
    // The notebook selects its first page by itself. If the owner has no selection, this flag
    // makes currentSelection answer -1 all the same.
    if (m_owner->getSelectedIndex() == -1) m_noSelection = true;
    --m_changing;
    ++m_tabCount;
}

void CCoreTabView::removeTab(int32_t index) {
    auto* book = dynamic_cast<wxNotebook*>(getHWND());
    if (!book || index < 0 || index >= int32_t(book->GetPageCount())) return;
    ++m_changing;
    book->DeletePage(size_t(index));
    --m_changing;
    --m_tabCount;
}

void CCoreTabView::removeAllTabs() {
    auto* book = dynamic_cast<wxNotebook*>(getHWND());
    ++m_changing;
    // Counts by m_tabCount, not by pages, so the count reaches 0 even when the notebook is already
    // gone.
    while (m_tabCount > 0) {
        if (book && book->GetPageCount() > 0) book->DeletePage(0);
        --m_tabCount;
    }
    --m_changing;
}

void CCoreTabView::setSelection(int32_t index) {
    auto* book = dynamic_cast<wxNotebook*>(getHWND());
    if (!book) return;
    if (index < 0 || index >= int32_t(book->GetPageCount())) {
        // The notebook goes on showing its current page; only the answer of currentSelection
        // changes to -1.
        m_noSelection = true;
        return;
    }
    ++m_changing;
    book->ChangeSelection(size_t(index));
    --m_changing;
    m_noSelection = false;
}

void CCoreTabView::updateTab(ITab* tab) {
    auto* book = dynamic_cast<wxNotebook*>(getHWND());
    const int32_t index = m_owner->getTabIndex(tab);
    if (!book || !tab || index < 0 || index >= int32_t(book->GetPageCount())) return;
    book->SetPageText(size_t(index), toWx(tab->getTitle()));
}

int32_t CCoreTabView::currentSelection() {
    auto* book = dynamic_cast<wxNotebook*>(getHWND());
    if (!book || m_noSelection) return -1;
    const int selection = book->GetSelection();
    return selection == wxNOT_FOUND ? -1 : selection;
}

void CCoreTabView::onSelectionChanged() {
    const int32_t index = currentSelection();
    // No selection is reported as a null tab with index -1.
    if (index < 0) {
        m_owner->selectionChanged(nullptr, -1);
        return;
    }
    P<ITab> tab = m_owner->getTab(index);
    m_owner->selectionChanged(tab.get(), index);
}

bool CCoreTabView::handleMessage(wxEvent& event) {
    if (event.GetEventType() == wxEVT_NOTEBOOK_PAGE_CHANGED && getHWND() && event.GetEventObject() == getHWND() &&
        m_changing == 0) {
        // Cleared before the selection is read; otherwise currentSelection would still answer -1
        // for the page the user has just picked.
        m_noSelection = false;
        P<IBase> keep = P<IBase>::share(static_cast<IBase*>(m_owner));
        onSelectionChanged();
    }
    return CCoreWindow::handleMessage(event);
}

CRect CCoreTabView::pageAreaFor(const CSize& size) {
    auto* book = dynamic_cast<wxNotebook*>(getHWND());
    if (!book) return CRect{0, 0, size.width, size.height};
    // What the notebook adds around a page: its tabs above, its frame on the other sides.
    const wxSize extra = book->CalcSizeFromPage(wxSize(0, 0));
    // The side frame is assumed equal left, right and below, and the rest of the extra height is
    // the tab strip. An extra of 6x36 on 200x150 gives the area 3, 33 with size 194x114, leaving 3
    // below.
    const int32_t side = extra.x / 2;
    const int32_t top = std::max(0, extra.y - side);
    return CRect{side, top, std::max(0, size.width - extra.x), std::max(0, size.height - extra.y)};
}

void CCoreTabView::setRect(const CRect& rect) {
    CCoreWindow::setRect(rect);
    P<IWindow> content = m_owner->getContentWindow();
    // The area is computed from the size alone, so the content is placed relative to the tab view
    // and not to its parent.
    if (content) content->setRect(pageAreaFor(CSize{rect.width, rect.height}));
}

CSize CCoreTabView::getWindowSizeForClientSize(const CSize& size) {
    auto* book = dynamic_cast<wxNotebook*>(getHWND());
    if (!book) return size;
    const wxSize full = book->CalcSizeFromPage(wxSize(size.width, size.height));
    return CSize{full.x, full.y};
}

CSize CCoreTabView::getClientSizeForWindowSize(const CSize& size) {
    // The reverse of getWindowSizeForClientSize, with each side kept at 0 or more when the window
    // is smaller than the frame and tabs.
    const CRect area = pageAreaFor(size);
    return CSize{area.width, area.height};
}

P<ICoreTabView> CCoreTabViewFactory::create(IWindow* window, IValueList*, bool) {
    return createControlCore<CCoreTabView, ITabView>(window, m_system, [](wxWindow* parent, int32_t id) -> wxWindow* {
        // Starts without pages or size; the constructor of CCoreTabView adds the owner's tabs.
        return new wxNotebook(parent, id, wxPoint(0, 0), wxSize(0, 0));
    });
}

}  // namespace vesk::gui::win32
