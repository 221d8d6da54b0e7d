#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/gui/Layout.h"

using vesk::CRect;
using vesk::P;
using vesk::String;
using vesk::gui::CLayoutGroup;
using vesk::gui::CPoint;
using vesk::gui::CSize;
using vesk::gui::CSizeConstraint;
using vesk::gui::ILayout;
using vesk::gui::ILayoutClient;
using vesk::gui::ILayoutGroup;
using vesk::gui::ILayoutItem;

namespace {

using Log = std::vector<std::string>;

// A group that writes what it is told, under its name, and answers processLayout from a script.
class CProbe : public CLayoutGroup {
public:
    CProbe(const char* name, Log* log) : m_log(log) { setName(String::fromStdString(name)); }
    std::deque<bool> passes;

    void invalidateLayout() override { note("invalidate"); CLayoutGroup::invalidateLayout(); }
    bool processLayout(int32_t pass) override {
        note("process" + std::to_string(pass));
        if (passes.empty()) return false;
        bool more = passes.front();
        passes.pop_front();
        return more;
    }
    void completeLayout() override { note("complete"); }
    void setLayoutRect(const CPoint& p) override {
        note("rect " + std::to_string(p.x) + "," + std::to_string(p.y));
        CLayoutGroup::setLayoutRect(p);
    }
    void toFront() override { note("front"); }
    void groupRemoved(ILayoutGroup* g) override { note("removed"); CLayoutGroup::groupRemoved(g); }

private:
    void note(const std::string& what) { m_log->push_back(getName().toStdString() + " " + what); }
    Log* m_log;
};

// A layout object that records its calls with their arguments and answers with fixed values.
class CRecordingLayout : public vesk::CObject, public virtual ILayout {
public:
    explicit CRecordingLayout(Log* log) : m_log(log) {}
    ILayoutClient* client = nullptr;

    void setClient(ILayoutClient* c) override {
        client = c;
        m_log->push_back(c ? "client" : "client null");
    }
    void invalidate() override { m_log->push_back("invalidate"); }
    bool processLayout(int32_t pass) override {
        m_log->push_back("process" + std::to_string(pass));
        return true;
    }
    void completeLayout() override { m_log->push_back("complete"); }
    void setLayoutPosition(const CPoint& p) override { m_log->push_back("position " + pt(p)); }
    void setSizeConstraint(const CSizeConstraint& c) override { m_log->push_back("constraint " + sc(c)); }
    vesk::gui::CSizeHint getSizeHint(int32_t kind) override {
        m_log->push_back("hint" + std::to_string(kind));
        return {7, 8, false, true};
    }
    bool hasPendingLayout() override { return true; }
    void constrainSize(CSizeConstraint& c) override {
        m_log->push_back("constrain " + sc(c));
        c.width = 50;
        c.height = 60;
    }
    void doLayout(const CPoint& p, const CSizeConstraint& c) override {
        m_log->push_back("layout " + pt(p) + " " + sc(c));
    }

    static std::string pt(const CPoint& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    static std::string sc(const CSizeConstraint& c) {
        return std::to_string(c.width) + "x" + std::to_string(c.height) + (c.widthFlag ? "T" : "F") +
               (c.heightFlag ? "T" : "F");
    }

private:
    Log* m_log;
};

// Content sits 5 pixels in and the frame takes 10 pixels of width, as a window with a border would.
class CFramedGroup : public CLayoutGroup {
public:
    using CLayoutGroup::CLayoutGroup;
    using CLayoutGroup::adjustSizeConstraint;
    CSizeConstraint adjustSizeConstraint(const CSizeConstraint& c) const override {
        CSizeConstraint out = c;
        out.width += 10;
        return out;
    }
    CPoint getContentOrigin(const CPoint& p) const override { return {p.x + 5, p.y + 5}; }
};

std::vector<std::string> namesOf(ILayoutGroup* group) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < group->getItemCount(); ++i) out.push_back(group->getItem(i)->getName().toStdString());
    return out;
}

P<CLayoutGroup> named(const char* name) {
    auto g = vesk::create<CLayoutGroup>();
    g->setName(String::fromStdString(name));
    return g;
}

TEST(LayoutGroup, NewGroupHasEmptyGeometry) {
    auto g = vesk::create<CLayoutGroup>();
    EXPECT_TRUE(g->getName().isEmpty());
    EXPECT_EQ(g->getRect(), (CRect{0, 0, 0, 0}));
    EXPECT_EQ(g->getSizeConstraint(), (CSizeConstraint{0, 0, true, true}));
    EXPECT_EQ(g->getItemCount(), 0);
    EXPECT_EQ(g->getGroup(), nullptr);
    EXPECT_EQ(g->getLayout(), nullptr);
    EXPECT_FALSE(g->hasPendingLayout());
    g->setRect({3, 4, 5, 6});
    EXPECT_EQ(g->getPosition(), (CPoint{3, 4}));
    EXPECT_EQ(g->getSize(), (CSize{5, 6}));
}

TEST(LayoutGroup, AddItemInsertsBeforeTheGivenItemOrAppends) {
    struct Case {
        const char* name;
        int beforeIndex;  // into {A, B}; -1 null, 2 an item of no list
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {"before B", 1, {"A", "C", "B"}},
        {"before A", 0, {"C", "A", "B"}},
        {"null", -1, {"A", "B", "C"}},
        {"stranger", 2, {"A", "B", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = vesk::create<CLayoutGroup>();
        auto a = named("A"), b = named("B"), cc = named("C"), stranger = named("S");
        g->addItem(a.get(), nullptr);
        g->addItem(b.get(), nullptr);
        ILayoutItem* before[] = {a.get(), b.get(), stranger.get()};
        g->addItem(cc.get(), c.beforeIndex < 0 ? nullptr : before[c.beforeIndex]);
        EXPECT_EQ(namesOf(g.get()), c.order);
        for (auto* item : {a.get(), b.get(), cc.get()}) EXPECT_EQ(item->getGroup().get(), g.get());
        EXPECT_EQ(stranger->getGroup(), nullptr);
    }
}

TEST(LayoutGroup, ListGrowsPastItsStepAndHoldsItsItems) {
    auto g = vesk::create<CLayoutGroup>();
    std::vector<P<CLayoutGroup>> items;
    for (int i = 0; i < 25; ++i) {
        items.push_back(named(std::to_string(i).c_str()));
        g->addItem(items.back().get(), nullptr);
    }
    EXPECT_EQ(g->getItemCount(), 25);
    EXPECT_EQ(g->getItem(24)->getName().toStdString(), "24");
    for (int32_t outside : {-1, 25, 1000}) EXPECT_EQ(g->getItem(outside), nullptr) << outside;
    EXPECT_EQ(items[0]->getRefCount(), 2);
    g->removeAllItems();
    EXPECT_EQ(items[0]->getRefCount(), 1);
}

TEST(LayoutGroup, AnItemStaysInItsFormerGroupWhenAddedToAnother) {
    auto first = vesk::create<CLayoutGroup>(), second = vesk::create<CLayoutGroup>();
    auto x = named("x");
    first->addItem(x.get(), nullptr);
    second->addItem(x.get(), nullptr);
    EXPECT_EQ(first->getItemCount(), 1);
    EXPECT_EQ(x->getGroup().get(), second.get());
    // The former group's removal leaves the item with its new group.
    EXPECT_TRUE(first->removeItem(x.get()));
    EXPECT_EQ(x->getGroup().get(), second.get());
}

TEST(LayoutGroup, RemovingItems) {
    Log log;
    auto g = vesk::create<CLayoutGroup>(), other = vesk::create<CLayoutGroup>();
    auto a = vesk::create<CProbe>("a", &log), b = vesk::create<CProbe>("b", &log);
    auto foreign = vesk::create<CProbe>("f", &log);
    g->addItem(a.get(), nullptr);
    g->addItem(b.get(), nullptr);
    other->addItem(foreign.get(), nullptr);

    // Not in the list: false, the item hears of it but keeps its own group.
    EXPECT_FALSE(g->removeItem(foreign.get()));
    EXPECT_EQ(log, (Log{"f removed"}));
    EXPECT_EQ(foreign->getGroup().get(), other.get());

    EXPECT_TRUE(g->removeItem(a.get()));
    EXPECT_EQ(a->getGroup(), nullptr);
    EXPECT_EQ(namesOf(g.get()), (std::vector<std::string>{"b"}));
    EXPECT_FALSE(g->removeItem(nullptr));

    // removeFromGroup goes through the holding group.
    b->removeFromGroup();
    EXPECT_EQ(g->getItemCount(), 0);
    EXPECT_EQ(b->getGroup(), nullptr);
    b->removeFromGroup();
}

TEST(LayoutGroup, RemoveAllTellsItemsFromTheLastAndLetsThemGo) {
    Log log;
    auto g = vesk::create<CLayoutGroup>();
    auto a = vesk::create<CProbe>("a", &log), b = vesk::create<CProbe>("b", &log), c = vesk::create<CProbe>("c", &log);
    for (auto* p : {a.get(), b.get(), c.get()}) g->addItem(p, nullptr);
    g->removeAllItems();
    EXPECT_EQ(log, (Log{"c removed", "b removed", "a removed"}));
    EXPECT_EQ(g->getItemCount(), 0);
    EXPECT_EQ(a->getRefCount(), 1);
    EXPECT_EQ(a->getGroup(), nullptr);
}

TEST(LayoutGroup, DisposeAndDestructionReleaseTheItems) {
    Log log;
    auto a = vesk::create<CProbe>("a", &log);
    {
        auto g = vesk::create<CLayoutGroup>();
        g->addItem(a.get(), nullptr);
        g->dispose();
        EXPECT_TRUE(g->isDisposed());
        EXPECT_EQ(g->getItemCount(), 0);
        g->dispose();
        EXPECT_EQ(log, (Log{"a removed"}));
    }
    log.clear();
    {
        auto g = vesk::create<CLayoutGroup>();
        g->addItem(a.get(), nullptr);
    }
    EXPECT_EQ(log, (Log{"a removed"}));
    EXPECT_EQ(a->getGroup(), nullptr);
    EXPECT_EQ(a->getRefCount(), 1);
}

TEST(LayoutGroup, FindItemByName) {
    // root [a, inner [x, deep [y, x]], b]
    auto root = named("root"), a = named("a"), inner = named("inner"), x = named("x"), deep = named("deep"),
         y = named("y"), b = named("b"), otherX = named("x");
    root->addItem(a.get(), nullptr);
    root->addItem(inner.get(), nullptr);
    root->addItem(b.get(), nullptr);
    inner->addItem(x.get(), nullptr);
    inner->addItem(deep.get(), nullptr);
    deep->addItem(y.get(), nullptr);
    deep->addItem(otherX.get(), nullptr);

    struct Case {
        const char* name;
        bool recursive;
        ILayoutItem* expected;
    };
    const Case cases[] = {
        {"a", false, a.get()},     {"b", true, b.get()},     {"x", false, nullptr},
        {"x", true, x.get()},      {"y", true, y.get()},     {"y", false, nullptr},
        {"none", true, nullptr},   {"inner", false, inner.get()}, {"root", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.recursive ? " recursive" : ""));
        EXPECT_EQ(root->findItem(String::fromStdString(c.name), c.recursive).get(), c.expected);
        const CLayoutGroup& constRoot = *root;
        EXPECT_EQ(constRoot.findItem(String::fromStdString(c.name), c.recursive).get(), c.expected);
    }
    // A direct item wins over an earlier nested one.
    auto directY = named("y");
    root->addItem(directY.get(), nullptr);
    EXPECT_EQ(root->findItem(u"y", true).get(), directY.get());
}

TEST(LayoutGroup, FixedPlacementKeepsPositionsAndSetsTheConstraint) {
    Log log;
    auto g = vesk::create<CLayoutGroup>();
    g->setRect({10, 20, 300, 200});
    auto a = vesk::create<CProbe>("a", &log), b = vesk::create<CProbe>("b", &log);
    a->setPosition({1, 2});
    b->setPosition({30, 40});
    a->passes = {true, true};
    g->addItem(a.get(), nullptr);
    g->addItem(b.get(), nullptr);

    g->doLayout();
    // Every item is asked in each pass, passes repeat while any answers true.
    EXPECT_EQ(log, (Log{"a invalidate", "b invalidate", "a process0", "b process0", "a process0", "b process0",
                        "a process0", "b process0", "a rect 1,2", "b rect 30,40"}));
    EXPECT_EQ(a->getPosition(), (CPoint{1, 2}));
    EXPECT_EQ(b->getPosition(), (CPoint{30, 40}));
    EXPECT_EQ(g->getSizeConstraint(), (CSizeConstraint{300, 200, true, true}));
    EXPECT_EQ(g->getRect(), (CRect{10, 20, 300, 200}));

    g->invalidateLayout();
    EXPECT_EQ(g->getSizeConstraint(), (CSizeConstraint{300, 200, false, false}));

    log.clear();
    g->completeLayout();
    g->toFront();
    EXPECT_EQ(log, (Log{"a complete", "b complete", "a front", "b front"}));
}

TEST(LayoutGroup, NestedGroupsTakeTheirConstraintAsSizeAndKeepTheirPlace) {
    auto outer = vesk::create<CLayoutGroup>();
    outer->setRect({0, 0, 640, 480});
    P<ILayoutGroup> inner = outer->createGroup(nullptr, nullptr, nullptr);
    inner->setPosition({100, 50});
    inner->setSizeConstraint({200, 120, true, true});
    auto leaf = named("leaf");
    leaf->setRect({7, 8, 9, 10});
    leaf->setSizeConstraint({9, 10, true, true});
    inner->addItem(leaf.get(), nullptr);

    outer->doLayout();
    EXPECT_EQ(outer->getRect(), (CRect{0, 0, 640, 480}));
    EXPECT_EQ(inner->getRect(), (CRect{100, 50, 200, 120}));
    EXPECT_EQ(leaf->getRect(), (CRect{7, 8, 9, 10}));
    // Invalidation reached the nested constraints, doLayout re-set only the outer one.
    EXPECT_EQ(outer->getSizeConstraint(), (CSizeConstraint{640, 480, true, true}));
    EXPECT_EQ(inner->getSizeConstraint(), (CSizeConstraint{200, 120, false, false}));
    EXPECT_EQ(leaf->getSizeConstraint(), (CSizeConstraint{9, 10, false, false}));

    // setLayoutRect sizes a group from its constraint.
    inner->setSizeConstraint({33, 44, true, true});
    inner->setLayoutRect({1, 1});
    EXPECT_EQ(inner->getRect(), (CRect{1, 1, 33, 44}));
}

TEST(LayoutGroup, SizeHintsAndConstrainSizeWithoutLayout) {
    auto g = vesk::create<CLayoutGroup>();
    for (int kind : {0, 1, 2}) EXPECT_EQ(g->getSizeHint(kind), (CSizeConstraint{0, 0, true, true})) << kind;
    CSize s{123, 45};
    g->constrainSize(s);
    EXPECT_EQ(s, (CSize{123, 45}));
}

TEST(LayoutGroup, CreateAndDissolveGroups) {
    auto root = vesk::create<CLayoutGroup>();
    auto a = named("a"), x = named("X"), y = named("Y");
    root->addItem(a.get(), nullptr);
    P<ILayoutGroup> g = root->createGroup(nullptr, nullptr, a.get());
    g->setName(u"G");
    EXPECT_EQ(namesOf(root.get()), (std::vector<std::string>{"G", "a"}));
    EXPECT_EQ(g->getGroup().get(), static_cast<ILayoutGroup*>(root.get()));
    g->addItem(x.get(), nullptr);
    g->addItem(y.get(), nullptr);

    auto stranger = vesk::create<CLayoutGroup>();
    EXPECT_FALSE(root->dissolveGroup(stranger.get(), nullptr));
    EXPECT_FALSE(root->dissolveGroup(nullptr, nullptr));

    EXPECT_TRUE(root->dissolveGroup(g.get(), nullptr));
    EXPECT_EQ(namesOf(root.get()), (std::vector<std::string>{"a", "X", "Y"}));
    EXPECT_EQ(x->getGroup().get(), static_cast<ILayoutGroup*>(root.get()));
    EXPECT_EQ(g->getGroup(), nullptr);
    // The dissolved group keeps its own list.
    EXPECT_EQ(g->getItemCount(), 2);
    // Letting the dissolved group go leaves the items with their new group.
    g.reset();
    EXPECT_EQ(x->getGroup().get(), static_cast<ILayoutGroup*>(root.get()));

    // Into another target.
    P<ILayoutGroup> h = root->createGroup(nullptr, nullptr, nullptr);
    auto z = named("Z");
    h->addItem(z.get(), nullptr);
    auto target = vesk::create<CLayoutGroup>();
    EXPECT_TRUE(root->dissolveGroup(h.get(), target.get()));
    EXPECT_EQ(namesOf(target.get()), (std::vector<std::string>{"Z"}));
    EXPECT_EQ(namesOf(root.get()), (std::vector<std::string>{"a", "X", "Y"}));
}

TEST(LayoutGroup, DissolvingIntoTheGroupItselfEnds) {
    auto root = vesk::create<CLayoutGroup>();
    P<ILayoutGroup> g = root->createGroup(nullptr, nullptr, nullptr);
    auto x = named("X");
    g->addItem(x.get(), nullptr);
    EXPECT_TRUE(root->dissolveGroup(g.get(), g.get()));
    EXPECT_EQ(g->getItemCount(), 2);
    EXPECT_EQ(root->getItemCount(), 0);
}

TEST(LayoutGroup, ItemsThatWouldMakeACycleAreRefused) {
    auto root = vesk::create<CLayoutGroup>();
    P<ILayoutGroup> inner = root->createGroup(nullptr, nullptr, nullptr);
    P<ILayoutGroup> deep = inner->createGroup(nullptr, nullptr, nullptr);
    EXPECT_THROW(root->addItem(root.get(), nullptr), vesk::CInvalidArgError);
    EXPECT_THROW(deep->addItem(root.get(), nullptr), vesk::CInvalidArgError);
    EXPECT_THROW(root->addItem(nullptr, nullptr), vesk::CInvalidArgError);
    EXPECT_EQ(deep->getItemCount(), 0);
    EXPECT_EQ(root->getItemCount(), 1);
}

TEST(LayoutGroup, RequestsGoToTheAttachedLayoutThroughTheTranslations) {
    Log log;
    auto layout = vesk::create<CRecordingLayout>(&log);
    auto g = vesk::create<CFramedGroup>(nullptr, layout.get(), nullptr);
    ASSERT_EQ(log, (Log{"client"}));
    ASSERT_NE(layout->client, nullptr);
    auto a = named("a");
    g->addItem(a.get(), nullptr);
    EXPECT_EQ(layout->client->getItemCount(), 1);
    EXPECT_EQ(layout->client->getItem(0), static_cast<ILayoutItem*>(a.get()));

    g->setRect({10, 20, 100, 50});
    log.clear();
    g->invalidateLayout();
    EXPECT_TRUE(g->processLayout(3));
    g->completeLayout();
    g->setSizeConstraint({80, 40, true, false});
    g->setLayoutRect({1, 2});
    EXPECT_EQ(g->getSizeHint(2), (CSizeConstraint{17, 8, false, true}));
    EXPECT_TRUE(g->hasPendingLayout());
    CSize s{30, 30};
    g->constrainSize(s);
    EXPECT_EQ(s, (CSize{60, 60}));
    g->doLayout();
    EXPECT_EQ(log, (Log{"invalidate", "process3", "complete", "constraint 90x40TF", "position 6,7", "hint2",
                        "constrain 40x30TT", "layout 6,7 90x40TT"}));
    // The group's own constraint stays untranslated; the layout rect took its size.
    EXPECT_EQ(g->getSizeConstraint(), (CSizeConstraint{80, 40, true, false}));
    EXPECT_EQ(g->getRect(), (CRect{1, 2, 80, 40}));
}

TEST(LayoutGroup, ReplacingTheLayoutDetachesTheOldOne) {
    Log first, second;
    auto one = vesk::create<CRecordingLayout>(&first), two = vesk::create<CRecordingLayout>(&second);
    auto g = vesk::create<CLayoutGroup>();
    g->setLayout(one.get());
    EXPECT_EQ(one->getRefCount(), 2);
    g->setLayout(two.get());
    EXPECT_EQ(first, (Log{"client", "client null"}));
    EXPECT_EQ(one->getRefCount(), 1);
    EXPECT_EQ(g->getLayout().get(), static_cast<ILayout*>(two.get()));
    g->setLayout(nullptr);
    EXPECT_EQ(second, (Log{"client", "client null"}));
    g->setLayout(two.get());
    g.reset();
    EXPECT_EQ(second.back(), "client null");
    EXPECT_EQ(two->getRefCount(), 1);
}

TEST(LayoutGroup, LayoutDataIsHeldCounted) {
    auto data = vesk::create<CLayoutGroup>();
    {
        auto g = vesk::create<CLayoutGroup>(nullptr, nullptr, data.get());
        EXPECT_EQ(g->getLayoutData().get(), static_cast<vesk::IBase*>(data.get()));
        EXPECT_EQ(data->getRefCount(), 2);
        g->setLayoutData(nullptr);
        EXPECT_EQ(data->getRefCount(), 1);
        g->setLayoutData(data.get());
    }
    EXPECT_EQ(data->getRefCount(), 1);
}

}  // namespace
