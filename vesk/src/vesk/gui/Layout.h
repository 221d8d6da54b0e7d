// Layout items and groups: the geometry every generic window shares, the items it holds and the
// exchangeable layout object that may place them. Without a layout object every item stays where its
// own position says.
#pragma once

#include <cstdint>

#include "vesk/Array.h"
#include "vesk/Object.h"
#include "vesk/Rectangle.h"
#include "vesk/String.h"

namespace vesk::gui {

struct CPoint {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const CPoint& a, const CPoint& b) { return a.x == b.x && a.y == b.y; }
    friend bool operator!=(const CPoint& a, const CPoint& b) { return !(a == b); }
};

struct CSize {
    int32_t width = 0;
    int32_t height = 0;
    friend bool operator==(const CSize& a, const CSize& b) { return a.width == b.width && a.height == b.height; }
    friend bool operator!=(const CSize& a, const CSize& b) { return !(a == b); }
};

// The flags only travel: a layout object gives them their meaning.
struct CSizeConstraint {
    int32_t width = 0;
    int32_t height = 0;
    bool widthFlag = true;
    bool heightFlag = true;
    friend bool operator==(const CSizeConstraint& a, const CSizeConstraint& b) {
        return a.width == b.width && a.height == b.height && a.widthFlag == b.widthFlag &&
               a.heightFlag == b.heightFlag;
    }
    friend bool operator!=(const CSizeConstraint& a, const CSizeConstraint& b) { return !(a == b); }
};

using CSizeHint = CSizeConstraint;

class ILayoutGroup;

class ILayoutItem : public virtual IBase {
public:
    virtual void setName(const String& name) = 0;
    virtual String getName() const = 0;
    virtual void setPosition(const CPoint& position) = 0;
    virtual CPoint getPosition() const = 0;
    virtual void setSize(const CSize& size) = 0;
    virtual CSize getSize() const = 0;
    virtual void setRect(const CRect& rect) = 0;
    virtual CRect getRect() const = 0;
    virtual void invalidateLayout() = 0;
    virtual bool processLayout(int32_t pass) = 0;
    virtual void completeLayout() = 0;
    // The final placement decided by a layout.
    virtual void setLayoutRect(const CPoint& position) = 0;
    virtual void setSizeConstraint(const CSizeConstraint& constraint) = 0;
    virtual CSizeConstraint getSizeConstraint() const = 0;
    // kind 0, 1 or 2.
    virtual CSizeHint getSizeHint(int32_t kind) = 0;
    virtual bool hasPendingLayout() = 0;
    virtual void constrainSize(CSize& size) = 0;
    virtual void doLayout() = 0;
    virtual void toFront() = 0;
    virtual void setLayoutData(IBase* data) = 0;
    virtual P<IBase> getLayoutData() = 0;
    virtual PC<IBase> getLayoutData() const = 0;
    // The group that holds the item, or null.
    virtual P<ILayoutGroup> getGroup() = 0;
    virtual PC<ILayoutGroup> getGroup() const = 0;
    virtual void removeFromGroup() = 0;
    // Called by the group that takes the item in; the item does not hold the group.
    virtual void setGroup(ILayoutGroup* group) = 0;
    // Called by a group that lets the item go; forgets the group only when it is the holding one.
    virtual void groupRemoved(ILayoutGroup* group) = 0;
};

// What a layout object sees of its group.
class ILayoutClient : public virtual IBase {
public:
    virtual int32_t getItemCount() const = 0;
    virtual ILayoutItem* getItem(int32_t index) = 0;
    virtual const ILayoutItem* getItem(int32_t index) const = 0;
};

// An exchangeable placement strategy. None ships with the foundation; the group only forwards to it.
class ILayout : public virtual IBase {
public:
    virtual void setClient(ILayoutClient* client) = 0;
    virtual void invalidate() = 0;
    virtual bool processLayout(int32_t pass) = 0;
    virtual void completeLayout() = 0;
    virtual void setLayoutPosition(const CPoint& position) = 0;
    virtual void setSizeConstraint(const CSizeConstraint& constraint) = 0;
    virtual CSizeHint getSizeHint(int32_t kind) = 0;
    virtual bool hasPendingLayout() = 0;
    virtual void constrainSize(CSizeConstraint& constraint) = 0;
    virtual void doLayout(const CPoint& position, const CSizeConstraint& constraint) = 0;
};

class ILayoutGroup : public virtual ILayoutItem {
public:
    virtual void setLayout(ILayout* layout) = 0;
    virtual P<ILayout> getLayout() = 0;
    virtual PC<ILayout> getLayout() const = 0;
    virtual P<ILayoutGroup> createGroup(ILayout* layout, IBase* layoutData, ILayoutItem* before) = 0;
    // Moves the items of group to target (this group when null) and removes group; false when group
    // is not an item of this group.
    virtual bool dissolveGroup(ILayoutGroup* group, ILayoutGroup* target) = 0;
    // Inserts in front of before when that is an item, else appends.
    virtual void addItem(ILayoutItem* item, ILayoutItem* before) = 0;
    virtual bool removeItem(ILayoutItem* item) = 0;
    virtual void removeAllItems() = 0;
    virtual int32_t getItemCount() const = 0;
    virtual ILayoutItem* getItem(int32_t index) = 0;
    virtual const ILayoutItem* getItem(int32_t index) const = 0;
    virtual P<ILayoutItem> findItem(const String& name, bool recursive) = 0;
    virtual PC<ILayoutItem> findItem(const String& name, bool recursive) const = 0;
};

class CLayoutGroup : public CObject, public virtual ILayoutGroup, public virtual ILayoutClient {
public:
    static constexpr int32_t kGrowthStep = 10;

    explicit CLayoutGroup(ILayoutGroup* group = nullptr, ILayout* layout = nullptr, IBase* layoutData = nullptr);
    ~CLayoutGroup() override;
    CLayoutGroup(const CLayoutGroup&) = delete;
    CLayoutGroup& operator=(const CLayoutGroup&) = delete;

    // Subclasses translate between outer and content coordinates; here both are the identity.
    virtual CSizeConstraint adjustSizeConstraint(const CSizeConstraint& constraint) const;
    virtual void adjustSizeConstraint(const CSizeConstraint& in, CSizeConstraint& out) const;
    virtual CPoint getContentOrigin(const CPoint& position) const;
    // Final: lets every item go; later calls do nothing.
    virtual void dispose();

    // ILayoutItem
    void setName(const String& name) override;
    String getName() const override;
    void setPosition(const CPoint& position) override;
    CPoint getPosition() const override;
    void setSize(const CSize& size) override;
    CSize getSize() const override;
    void setRect(const CRect& rect) override;
    CRect getRect() const override;
    void invalidateLayout() override;
    bool processLayout(int32_t pass) override;
    void completeLayout() override;
    void setLayoutRect(const CPoint& position) override;
    void setSizeConstraint(const CSizeConstraint& constraint) override;
    CSizeConstraint getSizeConstraint() const override;
    CSizeHint getSizeHint(int32_t kind) override;
    bool hasPendingLayout() override;
    void constrainSize(CSize& size) override;
    void doLayout() override;
    void toFront() override;
    void setLayoutData(IBase* data) override;
    P<IBase> getLayoutData() override;
    PC<IBase> getLayoutData() const override;
    P<ILayoutGroup> getGroup() override;
    PC<ILayoutGroup> getGroup() const override;
    void removeFromGroup() override;
    void setGroup(ILayoutGroup* group) override;
    void groupRemoved(ILayoutGroup* group) override;

    // ILayoutGroup
    void setLayout(ILayout* layout) override;
    P<ILayout> getLayout() override;
    PC<ILayout> getLayout() const override;
    P<ILayoutGroup> createGroup(ILayout* layout, IBase* layoutData, ILayoutItem* before) override;
    bool dissolveGroup(ILayoutGroup* group, ILayoutGroup* target) override;
    void addItem(ILayoutItem* item, ILayoutItem* before) override;
    bool removeItem(ILayoutItem* item) override;
    void removeAllItems() override;
    int32_t getItemCount() const override;
    ILayoutItem* getItem(int32_t index) override;
    const ILayoutItem* getItem(int32_t index) const override;
    P<ILayoutItem> findItem(const String& name, bool recursive) override;
    PC<ILayoutItem> findItem(const String& name, bool recursive) const override;

    bool isDisposed() const { return m_disposed; }

private:
    ILayoutGroup* self();
    ILayoutItem* findIn(const String& name, bool recursive) const;
    // Whether item is this group or holds it somewhere below: adding it would make a cycle.
    bool wouldCycle(ILayoutItem* item) const;

    String m_name;
    CPoint m_position;
    CSize m_size;
    CSizeConstraint m_constraint;
    ILayoutGroup* m_group;
    P<ILayout> m_layout;
    P<IBase> m_layoutData;
    TCleaningSimpleArray<P<ILayoutItem>> m_items{kGrowthStep};
    bool m_disposed = false;
};

}  // namespace vesk::gui
