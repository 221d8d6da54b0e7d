/*
 * Keeps a tree of rectangles, in which a group is itself an item, and runs layout over it. With a
 * layout object the group passes the work on, translating sizes and origins through
 * adjustSizeConstraint and getContentOrigin; without one it calls its items in list order. The
 * list holds counted references to the items, while an item points back at its group uncounted, so
 * adding and removing have to keep both sides in step. In a full run the constraint must be set
 * before placement, because placement takes its size from it.
 */
#include "vesk/gui/Layout.h"

#include <utility>
#include <vector>

#include "vesk/Exception.h"

namespace vesk::gui {

// Storing the group does not put the new object in that group's list; createGroup follows up with
// addItem for that. The layout goes through setLayout so that it learns its client at once.
CLayoutGroup::CLayoutGroup(ILayoutGroup* group, ILayout* layout, IBase* layoutData)
    : m_group(group), m_layoutData(P<IBase>::share(layoutData)) {
    if (layout) setLayout(layout);
}

CLayoutGroup::~CLayoutGroup() {
    if (!m_disposed) CLayoutGroup::dispose();
    m_layoutData.reset();
    // The layout may be held elsewhere and outlive the group, so it is told to forget its client.
    // Moving it out first means that a call back from setClient finds a group without a layout.
    if (m_layout) {
        P<ILayout> old = std::move(m_layout);
        old->setClient(nullptr);
    }
    m_name = String();
}

ILayoutGroup* CLayoutGroup::self() { return castTo<ILayoutGroup>(static_cast<IBase*>(this)); }

CSizeConstraint CLayoutGroup::adjustSizeConstraint(const CSizeConstraint& constraint) const { return constraint; }

// Goes through the one-argument overload, so a subclass that overrides that one changes the result
// here too.
void CLayoutGroup::adjustSizeConstraint(const CSizeConstraint& in, CSizeConstraint& out) const {
    out = adjustSizeConstraint(in);
}

CPoint CLayoutGroup::getContentOrigin(const CPoint& position) const { return position; }

void CLayoutGroup::dispose() {
    if (m_disposed) return;
    removeAllItems();
    m_disposed = true;
}

void CLayoutGroup::setName(const String& name) { m_name = name; }
String CLayoutGroup::getName() const { return m_name; }
void CLayoutGroup::setPosition(const CPoint& position) { m_position = position; }
CPoint CLayoutGroup::getPosition() const { return m_position; }
void CLayoutGroup::setSize(const CSize& size) { m_size = size; }
CSize CLayoutGroup::getSize() const { return m_size; }

void CLayoutGroup::setRect(const CRect& rect) {
    m_position = {rect.x, rect.y};
    m_size = {rect.width, rect.height};
}

CRect CLayoutGroup::getRect() const { return CRect{m_position.x, m_position.y, m_size.width, m_size.height}; }

void CLayoutGroup::invalidateLayout() {
    if (m_layout) {
        // The counted local keeps the layout alive for the length of the call, even if the call
        // makes the group drop it. The loops below and the other layout methods hold items and
        // layouts the same way.
        P<ILayout> layout = m_layout;
        layout->invalidate();
    } else {
        for (int32_t i = 0; i < m_items.getCount(); ++i) {
            P<ILayoutItem> item = m_items[i];
            item->invalidateLayout();
        }
    }
    // Only the flags are cleared; width and height stay as they were until the next
    // setSizeConstraint.
    m_constraint.widthFlag = false;
    m_constraint.heightFlag = false;
}

bool CLayoutGroup::processLayout(int32_t pass) {
    if (m_layout) {
        P<ILayout> layout = m_layout;
        return layout->processLayout(pass);
    }
    bool more = false;
    for (int32_t i = 0; i < m_items.getCount(); ++i) {
        P<ILayoutItem> item = m_items[i];
        // There is no early exit: an item that comes after one wanting more still gets its turn in
        // this pass.
        if (item->processLayout(pass)) more = true;
    }
    return more;
}

void CLayoutGroup::completeLayout() {
    if (m_layout) {
        P<ILayout> layout = m_layout;
        layout->completeLayout();
        return;
    }
    for (int32_t i = 0; i < m_items.getCount(); ++i) {
        P<ILayoutItem> item = m_items[i];
        item->completeLayout();
    }
}

void CLayoutGroup::setLayoutRect(const CPoint& position) {
    m_position = position;
    // The size comes from the last constraint, not from the caller. After a constraint of 200 by
    // 100, a call with (10, 20) gives the rectangle 10, 20, 200, 100.
    m_size = {m_constraint.width, m_constraint.height};
    if (m_layout) {
        P<ILayout> layout = m_layout;
        layout->setLayoutPosition(getContentOrigin(position));
        return;
    }
    for (int32_t i = 0; i < m_items.getCount(); ++i) {
        P<ILayoutItem> item = m_items[i];
        item->setLayoutRect(item->getPosition());
    }
}

void CLayoutGroup::setSizeConstraint(const CSizeConstraint& constraint) {
    if (m_layout) {
        P<ILayout> layout = m_layout;
        layout->setSizeConstraint(adjustSizeConstraint(constraint));
    }
    // Kept as it came in, whereas the layout received the adjusted value, because setLayoutRect
    // later turns it into the group's own outer size.
    m_constraint = constraint;
}

CSizeConstraint CLayoutGroup::getSizeConstraint() const { return m_constraint; }

CSizeHint CLayoutGroup::getSizeHint(int32_t kind) {
    CSizeHint hint;
    if (m_layout) {
        P<ILayout> layout = m_layout;
        hint = layout->getSizeHint(kind);
    }
    return adjustSizeConstraint(hint);
}

bool CLayoutGroup::hasPendingLayout() {
    if (!m_layout) return false;
    P<ILayout> layout = m_layout;
    return layout->hasPendingLayout();
}

void CLayoutGroup::constrainSize(CSize& size) {
    // An override of adjustSizeConstraint runs twice here, on the wanted size and again on the
    // layout's answer. The flags are dropped at the end; in this class, without a layout, the size
    // comes back unchanged.
    CSizeConstraint c = adjustSizeConstraint(CSizeConstraint{size.width, size.height, true, true});
    if (m_layout) {
        P<ILayout> layout = m_layout;
        layout->constrainSize(c);
    }
    c = adjustSizeConstraint(c);
    size = {c.width, c.height};
}

void CLayoutGroup::doLayout() {
    if (m_layout) {
        P<ILayout> layout = m_layout;
        layout->doLayout(getContentOrigin(m_position),
                         adjustSizeConstraint(CSizeConstraint{m_size.width, m_size.height, true, true}));
        return;
    }
    // The order matters: invalidateLayout clears the constraint flags, and setSizeConstraint then
    // stores the current size with both flags set. With a size of 300 by 200, setLayoutRect reads
    // 300 by 200 back, so the group keeps its size and place.
    invalidateLayout();
    setSizeConstraint(CSizeConstraint{m_size.width, m_size.height, true, true});
    // Runs until no item returns true, so an item has to stop asking at some point; an empty group
    // ends it at once.
    while (processLayout(0)) {
    }
    setLayoutRect(m_position);
}

void CLayoutGroup::toFront() {
    for (int32_t i = 0; i < m_items.getCount(); ++i) {
        P<ILayoutItem> item = m_items[i];
        item->toFront();
    }
}

void CLayoutGroup::setLayoutData(IBase* data) { m_layoutData = data; }
P<IBase> CLayoutGroup::getLayoutData() { return m_layoutData; }
PC<IBase> CLayoutGroup::getLayoutData() const { return PC<IBase>(m_layoutData); }
P<ILayoutGroup> CLayoutGroup::getGroup() { return P<ILayoutGroup>::share(m_group); }
PC<ILayoutGroup> CLayoutGroup::getGroup() const { return PC<ILayoutGroup>(P<ILayoutGroup>::share(m_group)); }

void CLayoutGroup::removeFromGroup() {
    if (!m_group) return;
    // The group is held for the call, since removeItem calls back into groupRemoved, which clears
    // m_group.
    P<ILayoutGroup> group = P<ILayoutGroup>::share(m_group);
    group->removeItem(this);
}

void CLayoutGroup::setGroup(ILayoutGroup* group) { m_group = group; }

void CLayoutGroup::groupRemoved(ILayoutGroup* group) {
    // An item that moved from group A to group B already points at B, so a late call from A must
    // not wipe that out.
    if (m_group == group) m_group = nullptr;
}

void CLayoutGroup::setLayout(ILayout* layout) {
    P<ILayout> old = std::move(m_layout);
    // The old layout loses its client before the new one gets it. A null layout leaves the group
    // placing its items itself.
    if (old) old->setClient(nullptr);
    old.reset();
    m_layout = layout;
    if (m_layout) m_layout->setClient(castTo<ILayoutClient>(static_cast<IBase*>(this)));
}

P<ILayout> CLayoutGroup::getLayout() { return m_layout; }
PC<ILayout> CLayoutGroup::getLayout() const { return PC<ILayout>(m_layout); }

P<ILayoutGroup> CLayoutGroup::createGroup(ILayout* layout, IBase* layoutData, ILayoutItem* before) {
    P<CLayoutGroup> group = create<CLayoutGroup>(self(), layout, layoutData);
    addItem(group.get(), before);
    return group;
}

bool CLayoutGroup::dissolveGroup(ILayoutGroup* group, ILayoutGroup* target) {
    if (!group) return false;
    // removeItem may drop the last reference to the group, whose items are still needed below.
    P<ILayoutGroup> keep = P<ILayoutGroup>::share(group);
    if (!removeItem(group)) return false;
    ILayoutGroup* to = target ? target : self();
    // Counted copies first: moving into the group itself must not walk its growing list.
    std::vector<P<ILayoutItem>> items;
    for (int32_t i = 0; i < group->getItemCount(); ++i) items.push_back(P<ILayoutItem>::share(group->getItem(i)));
    // addItem makes the target the holder of each item, so when the dissolved group lets go of its
    // list later, groupRemoved finds another holder and changes nothing.
    for (const P<ILayoutItem>& item : items) to->addItem(item.get(), nullptr);
    return true;
}

// Walks the whole tree below item; an item that is no group cannot close a cycle. If A holds B and
// B holds C, then C.addItem(A) goes from A to B to C, meets this and answers true.
bool CLayoutGroup::wouldCycle(ILayoutItem* item) const {
    auto* group = dynamicCast<ILayoutGroup>(static_cast<IBase*>(item));
    if (!group) return false;
    if (group == static_cast<const ILayoutGroup*>(this)) return true;
    for (int32_t i = 0; i < group->getItemCount(); ++i) {
        ILayoutItem* inner = group->getItem(i);
        if (inner && wouldCycle(inner)) return true;
    }
    return false;
}

void CLayoutGroup::addItem(ILayoutItem* item, ILayoutItem* before) {
    if (!item) throw CInvalidArgError(String(u"item"), String(u"CLayoutGroup::addItem"), this);
    // A group inside itself would be walked for ever by every layout pass.
    if (wouldCycle(item)) throw CInvalidArgError(String(u"item holds the group"), String(u"CLayoutGroup::addItem"), this);
    P<ILayoutItem> held = P<ILayoutItem>::share(item);
    // -1 stands for both no before and a before that is not in the list, and either way the item
    // is appended. In the list A, B, C, a before of B gives 1, so X lands between A and B.
    int32_t index = before ? m_items.array().indexOf(before) : -1;
    if (index >= 0)
        m_items.insertAt(index, held);
    else
        m_items.array().append(held);
    item->setGroup(self());
}

bool CLayoutGroup::removeItem(ILayoutItem* item) {
    if (!item) return false;
    // Keeps the item alive past the removal from the list, which may hold its last reference.
    P<ILayoutItem> held = P<ILayoutItem>::share(item);
    item->groupRemoved(self());
    return m_items.remove(item);
}

void CLayoutGroup::removeAllItems() {
    ILayoutGroup* me = self();
    // The items are told from a copy, last to first, so one that changes the list in groupRemoved
    // does not disturb the walk. The copies also keep them alive until after clear.
    std::vector<P<ILayoutItem>> items;
    items.reserve(size_t(m_items.getCount()));
    for (int32_t i = 0; i < m_items.getCount(); ++i) items.push_back(m_items[i]);
    for (auto it = items.rbegin(); it != items.rend(); ++it) (*it)->groupRemoved(me);
    m_items.clear();
}

int32_t CLayoutGroup::getItemCount() const { return m_items.getCount(); }
// Null outside the list rather than a read past it.
ILayoutItem* CLayoutGroup::getItem(int32_t index) {
    return index >= 0 && index < m_items.getCount() ? m_items[index].get() : nullptr;
}

const ILayoutItem* CLayoutGroup::getItem(int32_t index) const {
    return index >= 0 && index < m_items.getCount() ? m_items[index].get() : nullptr;
}

// Direct items come before nested ones, and among equals the first in list order wins. Each nested
// group is searched to its full depth before the next, so a deep match in the first beats a
// shallow one in the second. The result is uncounted and relies on its group to keep it alive;
// findItem wraps it in a counted pointer.
ILayoutItem* CLayoutGroup::findIn(const String& name, bool recursive) const {
    const int32_t n = m_items.getCount();
    for (int32_t i = 0; i < n; ++i)
        if (m_items[i]->getName() == name) return m_items[i].get();
    if (!recursive) return nullptr;
    for (int32_t i = 0; i < n; ++i) {
        auto* group = dynamicCast<ILayoutGroup>(static_cast<IBase*>(m_items[i].get()));
        if (!group) continue;
        P<ILayoutItem> found = group->findItem(name, true);
        if (found) return found.get();
    }
    return nullptr;
}

P<ILayoutItem> CLayoutGroup::findItem(const String& name, bool recursive) {
    return P<ILayoutItem>::share(findIn(name, recursive));
}

PC<ILayoutItem> CLayoutGroup::findItem(const String& name, bool recursive) const {
    return PC<ILayoutItem>(P<ILayoutItem>::share(findIn(name, recursive)));
}

}  // namespace vesk::gui
