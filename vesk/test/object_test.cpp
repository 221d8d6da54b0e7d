/*
 * Exercises the reference-counted object model: how raw pointers enter owners, how counts move
 * through copies, moves and resets, and how casts find interfaces. Small fixture classes report
 * their destruction through a Counters struct or override getCastInfo to steer a cast. Expected
 * counts follow from the order of statements, so adding or moving an owner in a test shifts the
 * numbers that follow.
 */
#include <gtest/gtest.h>

#include <functional>
#include <type_traits>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/Object.h"
#include "vesk/String.h"

using namespace vesk;

namespace {

class IFoo : public virtual IBase {
public:
    virtual int foo() = 0;
};
class IBar : public virtual IBase {
public:
    virtual int bar() = 0;
};
class IUnrelated : public virtual IBase {
public:
    virtual void nothing() = 0;
};

struct Counters {
    int destroyed = 0;
};

class CFoo : public CObject, public IFoo {
public:
    explicit CFoo(Counters* c = nullptr) : m_counters(c) {}
    CFoo(const CFoo& other) : CObject(other), IFoo(other), m_counters(other.m_counters) {}
    ~CFoo() override {
        if (m_counters) ++m_counters->destroyed;
    }
    int foo() override { return 1; }
    int count() const { return getRefCount(); }

private:
    Counters* m_counters;
};

class CFooBar : public CFoo, public IBar {
public:
    using CFoo::CFoo;
    int bar() override { return 2; }
};

// Refuses every cast, whatever its class implements.
class CRefusing : public CObject, public IFoo {
public:
    int foo() override { return 3; }
    bool getCastInfo(const std::type_info&, IBase**, CCastCandidate**) override { return false; }
};

// Answers through a delegate or a list of further candidates.
class CForwarding : public CObject {
public:
    CForwarding(IBase* delegate, IBase* candidate) : m_delegate(delegate), m_candidate(candidate) {}
    bool getCastInfo(const std::type_info&, IBase** delegate, CCastCandidate** candidates) override {
        if (m_delegate) *delegate = m_delegate;
        if (m_candidate) *candidates = new CCastCandidate{m_candidate, nullptr};
        return true;
    }

private:
    // Both are plain pointers that hold no reference, so the test must keep the target alive for
    // as long as this object is asked for casts.
    IBase* m_delegate;
    IBase* m_candidate;
};

// Takes and drops a reference to itself while it is being destroyed.
class CResurrecting : public CObject {
public:
    explicit CResurrecting(Counters* c) : m_counters(c) {}
    ~CResurrecting() override {
        // The count has already run out here: share() raises it and reset() brings it down again,
        // the same step that normally deletes the object.
        P<CResurrecting> again = P<CResurrecting>::share(this);
        again.reset();
        ++m_counters->destroyed;
    }

private:
    Counters* m_counters;
};

// No constructor turns a raw pointer into an owner: whether it took the caller's reference or added
// one could not be seen at the call, and a fixture that handed in an object it did not own freed it
// twice. adopt() and share() say which.
static_assert(!std::is_constructible_v<P<CFoo>, CFoo*>);
static_assert(!std::is_constructible_v<P<IFoo>, CFoo*>);
static_assert(!std::is_convertible_v<CFoo*, P<CFoo>>);
static_assert(!std::is_constructible_v<PC<CFoo>, const CFoo*>);
static_assert(!std::is_constructible_v<PC<CFoo>, CFoo*>);
static_assert(!std::is_convertible_v<const CFoo*, PC<CFoo>>);

template <class Holder>
struct SRawEntry {
    const char* form;
    bool addsAReference;
    std::function<void(Holder&, CFoo*)> take;
};

// Hands each entry a new object that still holds its first reference, then lets go of that reference
// where the entry added its own: the object must die once, when the holder goes.
template <class Holder>
void checkRawEntries(const std::vector<SRawEntry<Holder>>& entries) {
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.form);
        Counters c;
        auto* raw = new CFoo(&c);
        {
            Holder held;
            entry.take(held, raw);
            // Traced for share: the new object has 1, the holder makes it 2, release() returns it
            // to 1, and the end of the block takes it to 0. For adopt the count stays 1 until that
            // end, so a release() here would free the object under its holder.
            ASSERT_EQ(raw->count(), entry.addsAReference ? 2 : 1);
            if (entry.addsAReference) raw->release();
            EXPECT_EQ(raw->count(), 1);
        }
        EXPECT_EQ(c.destroyed, 1);
    }
}

}  // namespace

TEST(ObjectModel, EachWayInFromARawPointerSaysWhetherItAddsAReference) {
    checkRawEntries<P<CFoo>>({
        {"adopt", false, [](P<CFoo>& held, CFoo* raw) { held = adopt(raw); }},
        {"adopt as an interface", false,
         [](P<CFoo>& held, CFoo* raw) {
             // asInterface takes over the first reference (1), share() adds one (2), and
             // asInterface gives its own up when the lambda returns, leaving 1. The net effect is
             // that of an adoption, hence false above.
             P<IFoo> asInterface = adopt<IFoo>(raw);
             held = P<CFoo>::share(raw);
             EXPECT_EQ(raw->count(), 2);
         }},
        {"member adopt", false, [](P<CFoo>& held, CFoo* raw) { held.adopt(raw); }},
        {"share", true, [](P<CFoo>& held, CFoo* raw) { held = P<CFoo>::share(raw); }},
        {"assignment", true, [](P<CFoo>& held, CFoo* raw) { held = raw; }},
    });
    // The last entry goes through a temporary owner that takes the first reference, so held ends
    // up with the only one and nothing is left for the caller to release.
    checkRawEntries<PC<CFoo>>({
        {"const share", true, [](PC<CFoo>& held, CFoo* raw) { held = PC<CFoo>::share(raw); }},
        {"const assignment", true, [](PC<CFoo>& held, CFoo* raw) { held = static_cast<const CFoo*>(raw); }},
        {"const from an adopted owner", false, [](PC<CFoo>& held, CFoo* raw) { held = adopt(raw); }},
    });
}

TEST(ObjectModel, CountsAndOwnership) {
    Counters c;
    {
        P<CFoo> a = create<CFoo>(&c);
        EXPECT_EQ(a->count(), 1);
        P<CFoo> b = a;
        EXPECT_EQ(a->count(), 2);
        P<IFoo> asInterface = b;  // converting copy
        EXPECT_EQ(a->count(), 3);
        asInterface = asInterface;  // self-assignment keeps the count
        EXPECT_EQ(a->count(), 3);
        P<IFoo> moved = std::move(asInterface);
        EXPECT_FALSE(asInterface);
        EXPECT_EQ(a->count(), 3);
        moved.reset();
        EXPECT_EQ(a->count(), 2);
        P<CFoo> raw;
        raw = a.get();  // raw assignment adds a reference
        EXPECT_EQ(a->count(), 3);
        // Before this line a, b and raw hold 3; raw gives up its reference and takes over b's,
        // which leaves a and raw with 2.
        raw = std::move(b);  // move assignment releases the old target first
        EXPECT_EQ(a->count(), 2);
        EXPECT_EQ(c.destroyed, 0);
    }
    EXPECT_EQ(c.destroyed, 1);
}

TEST(ObjectModel, CopyConstructedObjectStartsWithOneReference) {
    P<CFoo> a = create<CFoo>();
    P<CFoo> extra = a;
    // Had the count been copied along with the object, the copy would start at 2, the number of
    // owners of the original, though nobody refers to the copy yet.
    CFoo copy(*a);
    EXPECT_EQ(a->count(), 2);
    EXPECT_EQ(copy.count(), 1);
}

TEST(ObjectModel, ReferenceTakenInDestructorDoesNotDeleteTwice) {
    Counters c;
    { P<CResurrecting> r = create<CResurrecting>(&c); }
    EXPECT_EQ(c.destroyed, 1);
}

TEST(ObjectModel, CastsFindInterfacesOrRefuse) {
    P<CFooBar> fb = create<CFooBar>();
    IBase* base = static_cast<IFoo*>(fb.get());
    EXPECT_EQ(dynamicCast<IBar>(base)->bar(), 2);
    EXPECT_EQ(castTo<IFoo>(base)->foo(), 1);
    EXPECT_EQ(dynamicCast<IUnrelated>(base), nullptr);
    EXPECT_THROW(castTo<IUnrelated>(base), CCastError);
    // Null is not treated as a failed cast: castTo throws for an object without the interface but
    // passes null through, so callers must still check for it.
    EXPECT_EQ(dynamicCast<IFoo>(static_cast<IBase*>(nullptr)), nullptr);
    EXPECT_EQ(castTo<IFoo>(static_cast<IBase*>(nullptr)), nullptr);
    EXPECT_EQ(fb->count(), 1);  // casts add no reference

    P<CRefusing> refusing = create<CRefusing>();
    EXPECT_EQ(dynamicCast<IFoo>(static_cast<IBase*>(refusing.get())), nullptr);
    EXPECT_THROW(castTo<IFoo>(static_cast<IBase*>(refusing.get())), CCastError);
}

TEST(ObjectModel, CastsFollowDelegatesAndCandidates) {
    P<CFooBar> target = create<CFooBar>();
    IBase* targetBase = static_cast<IFoo*>(target.get());
    P<CForwarding> viaDelegate = create<CForwarding>(targetBase, nullptr);
    EXPECT_EQ(dynamicCast<IBar>(static_cast<IBase*>(viaDelegate.get()), true), static_cast<IBar*>(target.get()));
    // CForwarding has no IBar of its own and this one offers no candidates, so without the flag
    // nothing is left to find.
    EXPECT_EQ(dynamicCast<IBar>(static_cast<IBase*>(viaDelegate.get()), false), nullptr);

    P<CForwarding> viaList = create<CForwarding>(nullptr, targetBase);
    EXPECT_EQ(dynamicCast<IFoo>(static_cast<IBase*>(viaList.get())), static_cast<IFoo*>(target.get()));
}

TEST(ObjectModel, FrailEntriesCountOnlyWhenAsked) {
    P<CFoo> a = create<CFoo>();
    {
        PFrail<CFoo> observing(a.get(), false);
        EXPECT_EQ(a->count(), 1);
        PFrail<CFoo> counted(a.get(), true);
        EXPECT_EQ(a->count(), 2);
        // A copy keeps the mode of its source, so copying a counted entry adds a reference, while
        // resetting an observing one releases none.
        PFrail<CFoo> copy = counted;
        EXPECT_EQ(a->count(), 3);
        copy.reset();
        EXPECT_EQ(a->count(), 2);
        observing.reset();
        EXPECT_EQ(a->count(), 2);
        EXPECT_EQ(observing.get(), nullptr);
    }
    EXPECT_EQ(a->count(), 1);
}

TEST(ObjectModel, ToStringNamesTheClass) {
    P<CFoo> a = create<CFoo>();
    std::string text = a->toString().toStdString();
    EXPECT_NE(text.find("CFoo"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 7), " object");
}

TEST(ObjectModel, AtomicCounters) {
    int32_t v = 5;
    atomicIncrement(&v);
    EXPECT_EQ(v, 6);
    // The result is the value before the addition: 6 comes back while v becomes 10.
    EXPECT_EQ(atomicAdd(&v, 4), 6);
    EXPECT_EQ(v, 10);
    atomicSubtract(&v, 9);
    // v is 1 after the subtraction. Going to 0 gives false and going on to -1 gives true, so the
    // result tells that the counter fell below zero, not that it reached zero.
    EXPECT_FALSE(atomicDecrement(&v));
    EXPECT_TRUE(atomicDecrement(&v));
    EXPECT_EQ(v, -1);
}
