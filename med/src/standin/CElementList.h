// The wizard's picture list until the timeline's own lands: a virtual list of wizard items that keeps
// each entry's number equal to its position + 1, with only the operations the pictures page calls.
#pragma once

#include <vector>

#include <wx/listctrl.h>

#include "med/NewProjectWizardItem.h"
#include "med/NewProjectWizardItemResolver.h"

namespace med::standin {

// Holds the entries in a vector and lets the control ask for each row's text when it draws, so the
// control itself knows only a row count. After a change, both the entries' numbers and that count
// have to follow. remove() brings both up to date at once, while a bulk append(), insert() and
// setItems() leave this to a later rebuild() call. Lookups go by position or by object identity
// and answer nullptr or -1 when nothing matches.
class CElementList : public wxListView {
public:
    CElementList(wxWindow* parent, wxWindowID id, wxWindow* owner)
        : wxListView(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_LIST | wxLC_VIRTUAL), m_owner(owner) {}

    int getCount() const { return int(m_items.size()); }
    void append(const vesk::P<CNewProjectWizardItem>& item, bool bulk) {
        m_items.push_back(item);
        // Counted after the push, so the third entry gets number 3. The item must not be null.
        item->setNumber(getCount());
        // A bulk caller skips the count update per item and calls rebuild() once at the end.
        if (!bulk) SetItemCount(long(m_items.size()));
    }
    void insert(int position, const vesk::P<CNewProjectWizardItem>& item) {
        // Any position outside the list means the end: with 4 entries, both -1 and 9 become 4.
        if (position < 0 || position > getCount()) position = getCount();
        m_items.insert(m_items.begin() + position, item);
    }
    void remove(int position) {
        if (position < 0 || position >= getCount()) return;
        m_items.erase(m_items.begin() + position);
        // The entries behind the gap slide down: removing position 1 of 4 turns the numbers 3 and
        // 4 into 2 and 3.
        renumber();
        SetItemCount(long(m_items.size()));
    }
    vesk::P<CNewProjectWizardItem> itemAt(int position) const {
        return position >= 0 && position < getCount() ? m_items[size_t(position)] : nullptr;
    }
    int positionOf(const CNewProjectWizardItem* item) const {
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i].get() == item) return int(i);
        return -1;
    }
    // Swaps the item with the entry at the target position.
    void move(int target, const vesk::P<CNewProjectWizardItem>& item) {
        const int from = positionOf(item.get());
        if (from < 0 || target < 0 || target >= getCount()) return;
        // Moving A to position 2 in A B C gives C B A. B keeps number 2, so only the two swapped
        // rows need a new number and a redraw.
        std::swap(m_items[size_t(from)], m_items[size_t(target)]);
        m_items[size_t(from)]->setNumber(from + 1);
        m_items[size_t(target)]->setNumber(target + 1);
        RefreshItem(from);
        RefreshItem(target);
    }
    void setItems(const std::vector<vesk::P<CNewProjectWizardItem>>& items) { m_items = items; }
    const std::vector<vesk::P<CNewProjectWizardItem>>& getItems() const { return m_items; }
    void setResolver(const vesk::P<CNewProjectWizardItemResolver>& resolver) { m_resolver = resolver; }
    void setCurrentItem(const vesk::P<CNewProjectWizardItem>& item) { m_current = item; }
    void rebuild() {
        renumber();
        SetItemCount(long(m_items.size()));
        Refresh();
    }
    void refreshRow(int position) {
        if (position >= 0 && position < getCount()) RefreshItem(position);
    }
    void refreshItem(const CNewProjectWizardItem* item) { refreshRow(positionOf(item)); }
    void restoreScrollPosition(int position) {
        if (position >= 0 && position < getCount()) EnsureVisible(position);
    }

protected:
    wxString OnGetItemText(long row, long) const override {
        const auto item = itemAt(int(row));
        if (!item) return wxString();
        // Entry 3 reads "3 beach.jpg", or "3 -" for a placeholder.
        return wxString::Format("%d ", item->getNumber()) + (item->isPlaceholder() ? wxString("-") : item->getFile().GetFullName());
    }

private:
    void renumber() {
        for (size_t i = 0; i < m_items.size(); ++i) m_items[i]->setNumber(int(i) + 1);
    }

    wxWindow* m_owner;
    std::vector<vesk::P<CNewProjectWizardItem>> m_items;
    vesk::P<CNewProjectWizardItemResolver> m_resolver;
    vesk::P<CNewProjectWizardItem> m_current;
};

}  // namespace med::standin
