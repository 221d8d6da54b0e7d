#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "vesk/Array.h"
#include "vesk/Enum.h"
#include "vesk/Exception.h"
#include "vesk/HashTable.h"
#include "vesk/String.h"

using namespace vesk;

namespace {

// A named element that counts how many of its kind are alive.
class CItem : public CObject {
public:
    explicit CItem(std::string name) : m_name(std::move(name)) { ++alive; }
    ~CItem() override { --alive; }
    String toString() const override { return String::fromStdString(m_name); }
    const std::string& name() const { return m_name; }
    static int alive;

private:
    std::string m_name;
};
int CItem::alive = 0;

// An ordered number, for sorting.
class CNumber : public CObject, public virtual IComparable {
public:
    explicit CNumber(int v) : value(v) {}
    int compareTo(IBase* other) const override { return value - castTo<CNumber>(other)->value; }
    int value;
};

// Yields its items; reports the given count (-1: unknown) whatever it really holds.
class CListEnum : public CObject, public virtual IEnum {
public:
    CListEnum(std::vector<P<IBase>> items, int32_t reported) : m_items(std::move(items)), m_reported(reported) {}
    bool hasMore() override { return m_index < m_items.size(); }
    int32_t getCount() override { return m_reported; }
    PC<IBase> nextConst() override { return PC<IBase>(next()); }
    P<IBase> next() override {
        if (!hasMore()) throw CEndOfEnumError(this);
        return m_items[m_index++];
    }
    void reset() override { m_index = 0; }

private:
    std::vector<P<IBase>> m_items;
    size_t m_index = 0;
    int32_t m_reported;
};

int refs(IBase* object) { return dynamic_cast<CReferencable*>(object)->getRefCount(); }

std::string nameOf(const IBase* object) {
    if (!object) return "-";
    if (auto* item = dynamic_cast<const CItem*>(object)) return item->name();
    if (auto* text = dynamic_cast<const IString*>(object)) return String(const_cast<IString*>(text)).toStdString();
    return object->toString().toStdString();
}

std::string namesOf(IArray* array) {
    std::string out;
    for (int32_t i = 0; i < array->getCount(); ++i) {
        if (i) out += ",";
        out += nameOf(array->get(i));
    }
    return out;
}

std::string drain(IConstEnum* e) {
    std::string out;
    while (e->hasMore()) {
        if (!out.empty()) out += ",";
        out += nameOf(e->nextConst().get());
    }
    return out;
}

class Containers : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* n : {"A", "B", "C", "D", "X", "Y", "Z"}) items[n] = create<CItem>(n);
    }
    void TearDown() override {
        items.clear();
        EXPECT_EQ(CItem::alive, 0) << "an element reference was lost or leaked";
    }
    IBase* it(const char* name) { return items.at(name).get(); }
    P<IArray> arrayOf(std::initializer_list<const char*> names) {
        P<IArray> array = createArray(10);
        for (const char* n : names) array->add(n ? it(n) : nullptr);
        return array;
    }

    std::map<std::string, P<CItem>> items;
};

}  // namespace

TEST(SimpleArray, GrowthKeepsTheStepForSmallArraysAndBecomesGeometricForLargeOnes) {
    struct Case {
        int32_t growBy;
        std::vector<int32_t> capacities;  // after 1, 2, 3, ... appends
    };
    const Case cases[] = {
        {10, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 20}},
        {0, {10}},
        {-5, {10}},
        {1, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        TSimpleArray<int> array(c.growBy);
        EXPECT_EQ(array.getCapacity(), 0);
        EXPECT_EQ(array.getItems(), nullptr);
        for (size_t i = 0; i < c.capacities.size(); ++i) {
            array.append(int(i));
            EXPECT_EQ(array.getCapacity(), c.capacities[i]) << "growBy " << c.growBy << " after " << i + 1;
        }
    }

    // A large array is not reallocated once per step.
    TSimpleArray<int> big(1);
    int reallocations = 0;
    int32_t last = 0;
    for (int i = 0; i < 200000; ++i) {
        big.append(i);
        if (big.getCapacity() != last) ++reallocations, last = big.getCapacity();
    }
    EXPECT_LT(reallocations, 300 + 40);
    for (int i = 0; i < 200000; ++i) ASSERT_EQ(big[i], i);
}

TEST_F(Containers, SetCapacityDropsTheLastElementsAndTheirReferences) {
    TSimpleArray<P<IBase>> array;
    for (const char* n : {"A", "B", "C", "D", "X"}) array.append(P<IBase>::share(it(n)));
    EXPECT_EQ(refs(it("X")), 2);
    array.setCapacity(2);
    EXPECT_EQ(array.getCount(), 2);
    EXPECT_EQ(refs(it("A")), 2);
    for (const char* n : {"C", "D", "X"}) EXPECT_EQ(refs(it(n)), 1) << n;
    EXPECT_THROW(array.setCapacity(TSimpleArray<int>::kMaxSlots + 1), std::bad_alloc);
    EXPECT_EQ(array.getCount(), 2);
}

TEST_F(Containers, CleaningArrayDropsReferencesOfVacatedSlotsAtOnce) {
    TCleaningSimpleArray<P<IBase>> array;
    for (const char* n : {"A", "B", "C"}) array.append(P<IBase>::share(it(n)));
    array.removeAt(0);
    EXPECT_EQ(refs(it("A")), 1);
    EXPECT_EQ(refs(it("C")), 2) << "the old last slot must not keep a second reference";
    EXPECT_FALSE(array.remove(it("X")));
    EXPECT_TRUE(array.remove(it("B")));
    EXPECT_EQ(refs(it("B")), 1);
    array.setCount(3);
    EXPECT_EQ(array[1].get(), nullptr);
    EXPECT_EQ(array[2].get(), nullptr);
    array.setCount(0);
    EXPECT_EQ(refs(it("C")), 1);
    array.append(P<IBase>::share(it("D")));
    int32_t capacity = array.getCapacity();
    array.clear();
    EXPECT_EQ(refs(it("D")), 1);
    EXPECT_EQ(array.getCapacity(), capacity);
}

TEST_F(Containers, ArrayEditing) {
    struct Case {
        const char* label;
        std::initializer_list<const char*> start;
        std::function<void(IArray*)> edit;
        const char* expected;
    };
    const Case cases[] = {
        {"insert -1 appends", {"A", "B"}, [&](IArray* a) { a->insert(-1, it("X")); }, "A,B,X"},
        {"insert in front", {"A", "B"}, [&](IArray* a) { a->insert(0, it("X")); }, "X,A,B"},
        {"insertAll at 1",
         {"A", "B", "C"},
         [&](IArray* a) {
             a->insertAll(1, arrayOf({"X", "Y"}).get());
         },
         "A,X,Y,B,C"},
        {"insertAll at -1",
         {"A", "B", "C"},
         [&](IArray* a) {
             a->insertAll(-1, arrayOf({"X", "Y"}).get());
         },
         "A,B,C,X,Y"},
        {"insertAll of itself", {"A", "B"}, [&](IArray* a) { a->insertAll(1, a); }, "A,A,B,B"},
        {"insertAll from enumerator of unknown length",
         {"A", "B"},
         [&](IArray* a) {
             P<IEnum> e(adopt(new CListEnum({P<IBase>::share(it("X")), P<IBase>::share(it("Y"))}, -1)));
             a->insertAll(1, e.get());
         },
         "A,X,Y,B"},
        {"addAll from an enumerator",
         {"A"},
         [&](IArray* a) {
             a->addAll(arrayOf({"X", "Y"})->getEnum().get());
         },
         "A,X,Y"},
        {"insertBefore", {"A", "B"}, [&](IArray* a) { a->insertBefore(it("B"), it("X")); }, "A,X,B"},
        {"insertBefore absent appends", {"A", "B"}, [&](IArray* a) { a->insertBefore(it("Z"), it("X")); }, "A,B,X"},
        {"insertAllBefore",
         {"A", "B"},
         [&](IArray* a) {
             a->insertAllBefore(it("A"), arrayOf({"X", "Y"}).get());
         },
         "X,Y,A,B"},
        {"move forward", {"A", "B", "C", "D"}, [](IArray* a) { a->move(2, 0); }, "B,A,C,D"},
        {"move back", {"A", "B", "C", "D"}, [](IArray* a) { a->move(0, 3); }, "D,A,B,C"},
        {"move to the end", {"A", "B", "C", "D"}, [](IArray* a) { a->move(4, 1); }, "A,C,D,B"},
        {"moveOrInsert present to -1", {"A", "B", "C"}, [&](IArray* a) { a->moveOrInsert(-1, it("A")); }, "B,C,A"},
        {"moveOrInsert absent", {"A", "B", "C"}, [&](IArray* a) { a->moveOrInsert(0, it("Z")); }, "Z,A,B,C"},
        {"removeAll takes first occurrences",
         {"A", "B", "A"},
         [&](IArray* a) { a->removeAll(arrayOf({"A"}).get()); },
         "B,A"},
        {"removeAll by enumerator",
         {"A", "B", "C"},
         [&](IArray* a) {
             a->removeAll(arrayOf({"C", "A"})->getEnum().get());
         },
         "B"},
        {"removeAll of itself", {"A", "B", "A"}, [&](IArray* a) { a->removeAll(a); }, ""},
        {"remove absent changes nothing", {"A", "B"}, [&](IArray* a) { EXPECT_FALSE(a->remove(it("Z"))); }, "A,B"},
        {"removeAt", {"A", "B", "C"}, [](IArray* a) { a->removeAt(1); }, "A,C"},
        {"set and null elements",
         {"A", nullptr},
         [&](IArray* a) {
             a->set(0, nullptr);
             a->set(1, it("B"));
         },
         "-,B"},
        {"setCount grows with nulls", {"A"}, [](IArray* a) { a->setCount(3); }, "A,-,-"},
        {"setCount shrinks", {"A", "B", "C"}, [](IArray* a) { a->setCount(1); }, "A"},
        {"clear", {"A", "B"}, [](IArray* a) { a->clear(); }, ""},
    };
    for (const Case& c : cases) {
        P<IArray> array = arrayOf(c.start);
        c.edit(array.get());
        EXPECT_EQ(namesOf(array.get()), c.expected) << c.label;
    }
}

TEST_F(Containers, ArrayLookupAndCapacity) {
    P<IArray> empty = createArray(0);
    EXPECT_EQ(empty->indexOf(it("A")), -1);
    EXPECT_TRUE(empty->isEmpty());

    P<IArray> array = arrayOf({"A", "B", "A"});
    EXPECT_EQ(array->indexOf(it("A")), 0);
    EXPECT_EQ(array->indexOf(1, it("A")), 2);
    EXPECT_EQ(array->indexOf(3, it("A")), -1);
    EXPECT_EQ(array->indexOf(99, it("A")), -1);
    EXPECT_TRUE(array->contains(it("B")));
    EXPECT_FALSE(array->contains(it("Z")));
    EXPECT_EQ(array->getSize(), 3);
    EXPECT_EQ(refs(array->get(1)), 2) << "get borrows";

    struct Case {
        int32_t growBy;
        std::vector<int32_t> capacities;
    };
    for (const Case& c : {Case{0, {10}}, Case{-5, {10}}, Case{1, {1, 2, 3}}, Case{10, {10}}}) {
        P<IArray> a = createArray(c.growBy);
        EXPECT_EQ(castTo<CArray>(a.get())->getCapacity(), 0);
        for (int32_t capacity : c.capacities) {
            a->add(it("A"));
            EXPECT_EQ(castTo<CArray>(a.get())->getCapacity(), capacity) << "growBy " << c.growBy;
        }
    }
    array->trimToSize();
    EXPECT_EQ(castTo<CArray>(array.get())->getCapacity(), 3);
    array->add(it("D"));
    EXPECT_EQ(castTo<CArray>(array.get())->getCapacity(), 13);
}

TEST_F(Containers, BadIndexesRaiseInsteadOfTouchingMemory) {
    P<IArray> array = arrayOf({"A", "B"});
    const std::function<void()> calls[] = {
        [&] { array->get(2); },          [&] { array->get(-1); },           [&] { array->set(2, it("X")); },
        [&] { array->removeAt(2); },     [&] { array->insert(3, it("X")); }, [&] { array->move(0, 2); },
        [&] { array->move(3, 0); },      [&] { array->setCount(-1); },      [&] { array->insertAll(5, array.get()); },
    };
    for (const auto& call : calls) EXPECT_THROW(call(), CInvalidArgError);
    EXPECT_EQ(namesOf(array.get()), "A,B");
}

TEST_F(Containers, EnumeratorThatDeliversLessThanItReportedLeavesNullSlots) {
    P<IArray> array = arrayOf({"A", "B"});
    P<IEnum> shortEnum(adopt(new CListEnum({P<IBase>::share(it("X"))}, 3)));
    EXPECT_THROW(array->insertAll(1, shortEnum.get()), CEndOfEnumError);
    EXPECT_EQ(namesOf(array.get()), "A,X,-,-,B");
}

TEST(ArraySort, ByComparableWithNullsFirstOrLast) {
    auto strings = [](std::initializer_list<const char16_t*> texts) {
        P<IArray> a = createArray(10);
        for (const char16_t* t : texts) a->add(t ? String(t).ptr().get() : nullptr);
        return a;
    };
    P<IArray> up = strings({u"C", nullptr, u"A", u"B"});
    up->sort(true);
    EXPECT_EQ(namesOf(up.get()), "-,A,B,C");
    P<IArray> down = strings({u"C", nullptr, u"A", u"B"});
    down->sort(false);
    EXPECT_EQ(namesOf(down.get()), "C,B,A,-");

    // Larger inputs against the standard sort, duplicates included.
    std::mt19937 random(7);
    for (int n : {0, 1, 2, 3, 17, 256}) {
        std::vector<int> values(static_cast<size_t>(n));
        for (int& v : values) v = int(random() % 50);
        P<IArray> a = createArray(10);
        for (int v : values) a->add(adopt<IBase>(new CNumber(v)).get());
        a->sort(true);
        std::sort(values.begin(), values.end());
        for (int i = 0; i < n; ++i) ASSERT_EQ(castTo<CNumber>(a->get(i))->value, values[size_t(i)]) << n;
    }
}

TEST(ArraySort, WithTheCallersFunctionAndContext) {
    P<IArray> a = createArray(10);
    for (int v : {3, 1, 2}) a->add(adopt<IBase>(new CNumber(v)).get());
    int calls = 0;
    a->sort(
        [](const P<IBase>* x, const P<IBase>* y, void* context) {
            ++*static_cast<int*>(context);
            return castTo<CNumber>(y->get())->value - castTo<CNumber>(x->get())->value;
        },
        &calls);
    EXPECT_GT(calls, 0);
    EXPECT_EQ(castTo<CNumber>(a->get(0))->value, 3);
    EXPECT_EQ(castTo<CNumber>(a->get(2))->value, 1);
}

TEST_F(Containers, SortOfElementsThatCannotBeComparedRaisesAndLosesNothing) {
    P<IArray> a = createArray(10);
    a->add(it("A"));
    a->add(String(u"B").ptr().get());
    a->add(String(u"C").ptr().get());
    EXPECT_THROW(a->sort(true), CCastError);
    EXPECT_EQ(a->getCount(), 3);
    EXPECT_EQ(a->indexOf(it("A")) >= 0, true);
    EXPECT_EQ(refs(it("A")), 2);
}

TEST_F(Containers, ArrayEnumeratorsFollowTheLiveArray) {
    P<IArray> array = arrayOf({"A", "B"});
    P<IEnum> forward = array->getEnum();
    EXPECT_EQ(forward->getCount(), 2);
    EXPECT_EQ(drain(forward.get()), "A,B");
    EXPECT_THROW(forward->next(), CEndOfEnumError);
    EXPECT_THROW(forward->nextConst(), CEndOfEnumError);
    array->add(it("C"));
    EXPECT_TRUE(forward->hasMore());
    EXPECT_EQ(nameOf(forward->next().get()), "C");
    forward->reset();
    EXPECT_EQ(drain(forward.get()), "A,B,C");

    EXPECT_EQ(drain(array->getReverseEnum().get()), "C,B,A");
    EXPECT_EQ(drain(array->getReverseConstEnum().get()), "C,B,A");
    EXPECT_EQ(drain(array->getConstEnum().get()), "A,B,C");
    EXPECT_FALSE(createArray(10)->getReverseEnum()->hasMore());

    // A reverse walk over an array that shrank below its index ends instead of reading past the count.
    P<IEnum> reverse = array->getReverseEnum();
    array->setCount(1);
    EXPECT_FALSE(reverse->hasMore());
    EXPECT_THROW(reverse->next(), CEndOfEnumError);
    reverse->reset();
    EXPECT_EQ(drain(reverse.get()), "A");

    // The enumerator keeps the storage and its elements after the array goes.
    P<IEnum> survivor = arrayOf({"X"})->getEnum();
    EXPECT_EQ(refs(it("X")), 2);
    EXPECT_EQ(nameOf(survivor->next().get()), "X");
}

TEST_F(Containers, EmptyEnumerator) {
    CEmptyEnum empty;
    EXPECT_FALSE(empty.hasMore());
    EXPECT_EQ(empty.getCount(), 0);
    EXPECT_THROW(empty.next(), CEndOfEnumError);
    EXPECT_THROW(empty.nextConst(), CEndOfEnumError);
}

TEST_F(Containers, MultiEnumeratorCountsChainsAndLocks) {
    auto listEnum = [&](std::initializer_list<const char*> names, int32_t reported) {
        std::vector<P<IBase>> v;
        for (const char* n : names) v.push_back(P<IBase>::share(it(n)));
        return adopt<IEnum>(new CListEnum(v, reported));
    };
    struct Case {
        std::vector<int32_t> counts;
        int32_t total;
    };
    for (const Case& c : {Case{{2, -1}, -1}, Case{{2, 3}, 5}, Case{{-1, 2}, -1}, Case{{}, 0}}) {
        CMultiEnum multi;
        for (int32_t n : c.counts) multi.add(listEnum({}, n));
        EXPECT_EQ(multi.getCount(), c.total);
    }

    P<CMultiEnum> multi = create<CMultiEnum>();
    multi->add(listEnum({"A", "B"}, 2));
    multi->add(listEnum({}, 0));
    multi->add(listEnum({"C"}, -1));
    EXPECT_TRUE(multi->hasMore());
    try {
        multi->add(listEnum({"D"}, 1));
        FAIL() << "add after hasMore must raise";
    } catch (const CInvalidObjectStateError& e) {
        EXPECT_NE(e.getText().toStdString().find("No more sub enums can be added to a multi enum after one of its "
                                                 "IEnum methods has been called."),
                  std::string::npos);
    }
    EXPECT_EQ(drain(multi.get()), "A,B,C");
    EXPECT_THROW(multi->next(), CEndOfEnumError);
    multi->reset();
    EXPECT_FALSE(multi->hasMore()) << "reset does not reset the sub-enumerators";

    CConstMultiEnum constMulti;
    constMulti.add(arrayOf({"X"})->getConstEnum());
    constMulti.add(arrayOf({"Y"})->getConstEnum());
    EXPECT_EQ(constMulti.getCount(), 2);
    EXPECT_THROW(constMulti.add(arrayOf({"Z"})->getConstEnum()), CInvalidObjectStateError);
    EXPECT_EQ(drain(&constMulti), "X,Y");
    EXPECT_THROW(constMulti.nextConst(), CEndOfEnumError);
}

TEST_F(Containers, ConstArray) {
    P<IConstArray> a = createConstArray();
    a->add(it("B"));
    a->insertAll(0, arrayOf({"X", "Y"}).get());
    a->insert(-1, it("A"));
    a->move(0, 3);
    std::string seen = drain(a->getConstEnum().get());
    EXPECT_EQ(seen, "A,X,Y,B");
    EXPECT_TRUE(a->remove(it("X")));
    EXPECT_EQ(a->indexOf(it("B")), 2);
    P<IConstEnum> e = a->getConstEnum();
    EXPECT_EQ(drain(e.get()), "A,Y,B");
    EXPECT_THROW(e->nextConst(), CEndOfEnumError);
    a->clear();
    EXPECT_TRUE(a->isEmpty());
}

TEST(HashTable, BucketGrowth) {
    TSimpleHashTable<int, int> table;
    EXPECT_EQ(table.find(5), nullptr);
    EXPECT_EQ(table.getBucketCount(), 0);
    // Bucket count after 1, 2, ... insertions.
    const std::vector<std::pair<int, int32_t>> expected = {{1, 10}, {7, 10}, {8, 20}, {15, 20}, {16, 40}, {31, 40},
                                                           {32, 80}};
    int inserted = 0;
    for (const auto& [count, buckets] : expected) {
        while (inserted < count) table.set(inserted * 7919, inserted), ++inserted;
        EXPECT_EQ(table.getBucketCount(), buckets) << count << " entries";
        EXPECT_EQ(table.getCount(), count);
    }
    for (int i = 0; i < inserted; ++i) {
        int value = -1;
        ASSERT_TRUE(table.get(i * 7919, value));
        EXPECT_EQ(value, i);
    }
    table.clear();
    EXPECT_EQ(table.getBucketCount(), 0);
    EXPECT_EQ(table.getCount(), 0);
    table.set(1, 1);
    EXPECT_EQ(table.getBucketCount(), 10);
}

TEST(HashTable, StringKeys) {
    TSimpleHashTable<String, int> table;
    table.set(String(u"Key"), 1);
    table.set(String(u"key"), 2);
    table.set(String("Key"), 3);  // a code-page text equal to the wide one
    EXPECT_EQ(table.getCount(), 2) << "keys differing only in case are different keys";
    int value = 0;
    EXPECT_TRUE(table.get(String(u"Key"), value));
    EXPECT_EQ(value, 3);
    EXPECT_FALSE(table.remove(String(u"KEY")));
    EXPECT_TRUE(table.remove(String(u"key")));
    EXPECT_FALSE(table.remove(String(u"key")));
    EXPECT_EQ(table.getCount(), 1);
    uint32_t hash = 0;
    EXPECT_NE(table.find(String(u"Key"), &hash), nullptr);
    EXPECT_EQ(hash, uint32_t(String(u"Key").hashCode()));
}

TEST(HashTable, IterationVisitsEveryEntryOnceAndValuesAreReleased) {
    TSimpleHashTable<int, String> table;
    std::vector<bool> seen(1000, false);
    for (int i = 0; i < 1000; ++i) table.set(i, String::fromStdString(std::to_string(i)));
    int visited = 0;
    for (auto& node : table) {
        ASSERT_FALSE(seen[size_t(node.key)]);
        seen[size_t(node.key)] = true;
        EXPECT_EQ(node.value.toStdString(), std::to_string(node.key));
        ++visited;
    }
    EXPECT_EQ(visited, 1000);
    P<CItem> item = create<CItem>("V");
    {
        TSimpleHashTable<String, P<IBase>> objects;
        objects.set(String(u"a"), P<IBase>::share(item.get()));
        objects.set(String(u"b"), P<IBase>::share(item.get()));
        EXPECT_EQ(item->getRefCount(), 3);
        objects.remove(String(u"a"));
        EXPECT_EQ(item->getRefCount(), 2);
    }
    EXPECT_EQ(item->getRefCount(), 1);
}
