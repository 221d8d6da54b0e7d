/*
 * Pins down how CValueList stores boxed values under names and reads them back. Typed setters
 * choose the box, and typed getters either convert its content or fall back to the caller's
 * default. The constructor flag decides whether names are case-sensitive, and clone and assign
 * carry that choice along with shared references to the boxes. Enumerators must stay usable after
 * the list is cleared or released by its owner.
 */
#include <gtest/gtest.h>

#include <set>

#include "vesk/Array.h"
#include "vesk/Exception.h"
#include "vesk/ValueList.h"

using namespace vesk;

namespace {
// Collects the names in enumeration order. The loop has no step expression because nextConst
// itself advances; the const_cast only serves the cast to IString.
std::vector<String> names(IValueList* list) {
    std::vector<String> out;
    for (P<IConstEnum> e = list->getNames(); e->hasMore();)
        out.emplace_back(dynamicCast<IString>(const_cast<IBase*>(e->nextConst().get())));
    return out;
}
}  // namespace

TEST(ValueList, NumericGettersConvertBetweenKinds) {
    CValueList list(true);
    list.setInt("i", 7);
    // This is 2^32 + 1, so cutting it to its low 32 bits leaves 1.
    list.setInt64("big", 4294967297LL);
    list.setDouble("d", 2.9);
    list.setFloat("f", -2.5f);
    list.setBool("b", true);
    list.setDouble("neg", -2.9);
    list.setDouble("huge", 1e300);

    EXPECT_DOUBLE_EQ(list.getDouble("i", -1), 7.0);
    EXPECT_EQ(list.getInt64("i", -1), 7);
    EXPECT_FLOAT_EQ(list.getFloat("i", -1), 7.0f);
    EXPECT_EQ(list.getInt("big", -1), 1);  // low 32 bits
    EXPECT_EQ(list.getInt64("big", -1), 4294967297LL);
    EXPECT_DOUBLE_EQ(list.getDouble("big", -1), 4294967297.0);
    EXPECT_EQ(list.getInt("d", -1), 2);
    // Conversion truncates toward zero: -2.9 gives -2, where rounding down would give -3.
    EXPECT_EQ(list.getInt("neg", 0), -2);
    EXPECT_EQ(list.getInt64("f", 0), -2);
    EXPECT_DOUBLE_EQ(list.getDouble("f", 0), -2.5);
    EXPECT_EQ(list.getInt("huge", 0), INT32_MAX);  // saturates instead of overflowing
    EXPECT_TRUE(list.getBool("b", false));
    // Bool and number stay apart in both directions: the stored 7 does not read as true, and the
    // stored true reads as the default 42.
    EXPECT_FALSE(list.getBool("i", false));  // no conversion to bool
    EXPECT_EQ(list.getInt("b", 42), 42);
    EXPECT_EQ(list.getInt("absent", 42), 42);
    EXPECT_EQ(list.getValue("absent"), nullptr);
}

TEST(ValueList, SettersStoreBoxedValues) {
    CValueList list(true);
    // The result tells whether the name is new: true on adding, false on replacing.
    EXPECT_TRUE(list.setInt("a", 1));
    EXPECT_FALSE(list.setInt("a", 2));
    EXPECT_NE(dynamicCast<IInt>(list.getValue("a")), nullptr);
    list.setInt64("b", 1);
    EXPECT_NE(dynamicCast<IInt64>(list.getValue("b")), nullptr);
    list.setFloat("c", 1);
    EXPECT_NE(dynamicCast<IFloat>(list.getValue("c")), nullptr);
    list.setDouble("d", 1);
    EXPECT_NE(dynamicCast<IDouble>(list.getValue("d")), nullptr);
    list.setBool("e", true);
    EXPECT_NE(dynamicCast<IBool>(list.getValue("e")), nullptr);

    String text(u"hello");
    list.setString("s", text);
    EXPECT_EQ(list.getValue("s").get(), static_cast<IBase*>(text.get()));  // shared, not copied
    EXPECT_EQ(list.getString("s", "x"), String("hello"));
    // The name exists but holds a number, which is not turned into text; the default is returned
    // instead.
    EXPECT_EQ(list.getString("a", "def"), String("def"));
    // A null string still makes an entry. hasValue finds it, yet getString returns the default, so
    // the two answers must not be taken as equivalent.
    list.setString("null", String());
    EXPECT_EQ(list.getString("null", "def"), String("def"));
    EXPECT_TRUE(list.hasValue("null"));

    EXPECT_TRUE(list.remove("a"));
    EXPECT_FALSE(list.remove("a"));
    EXPECT_FALSE(list.hasValue("a"));
    list.clear();
    EXPECT_EQ(list.getCount(), 0);
}

TEST(ValueList, CaseFoldedNamesKeepTheirFirstSpelling) {
    CValueList folded(false);
    EXPECT_TRUE(folded.setInt("Size", 1));
    EXPECT_TRUE(folded.hasValue("SIZE"));
    EXPECT_FALSE(folded.setInt("size", 2));
    // The second setInt replaced the value but not the key, so the list still shows "Size"
    // although "size" was written last.
    ASSERT_EQ(names(&folded), std::vector<String>{String("Size")});
    EXPECT_EQ(folded.getInt("sIzE", 0), 2);
    EXPECT_TRUE(folded.remove("SIZE"));

    CValueList exact(true);
    exact.setInt("Size", 1);
    exact.setInt("SIZE", 2);
    // With case-sensitive names the two spellings are separate entries.
    EXPECT_EQ(exact.getCount(), 2);
    EXPECT_FALSE(exact.hasValue("size"));
}

TEST(ValueList, NameEnumeratorPastItsEndAndAfterTheList) {
    P<IConstEnum> e;
    {
        // The only other owner of the list ends with this block, while e lives on outside it.
        P<CValueList> list = create<CValueList>(true);
        for (int i = 0; i < 30; ++i) list->setInt(String::fromInt(i), i);
        e = list->getNames();
    }
    // The enumerator keeps the list alive.
    std::set<int> seen;
    while (e->hasMore()) seen.insert(String::toInt(String(dynamicCast<IString>(const_cast<IBase*>(e->nextConst().get())))));
    // A set makes the check independent of enumeration order, which the list does not have to
    // promise here.
    EXPECT_EQ(seen.size(), 30u);
    // The count is -1 even though 30 names were delivered, so callers must loop on hasMore.
    EXPECT_EQ(e->getCount(), -1);
    EXPECT_THROW(e->nextConst(), CEndOfEnumError);
    // Running past the end is not final: reset makes the names available again.
    e->reset();
    EXPECT_TRUE(e->hasMore());

    CValueList empty(true);
    P<IConstEnum> none = empty.getNames();
    EXPECT_FALSE(none->hasMore());
    EXPECT_THROW(none->nextConst(), CEndOfEnumError);
}

TEST(ValueList, ChangingTheListWhileEnumeratingIsSafe) {
    CValueList list(true);
    for (int i = 0; i < 5; ++i) list.setInt(String::fromInt(i), i);
    P<IConstEnum> e = list.getNames();
    // Clearing comes after getNames, and the enumerator must still deliver the five entries
    // present at that call.
    list.clear();
    int count = 0;
    while (e->hasMore()) { e->nextConst(); ++count; }
    EXPECT_EQ(count, 5);
}

TEST(ValueList, CloneAndAssignShareValueObjects) {
    P<CValueList> source = create<CValueList>(false);
    source->setBool("flag", false);
    source->setInt("n", 3);
    P<IValueList> copy = source->clone();
    EXPECT_FALSE(copy->isCaseSensitive());
    EXPECT_TRUE(copy->hasValue("FLAG"));
    // Changing the box through the source shows up in the copy: cloning duplicates the entries,
    // not the value objects.
    dynamicCast<IBool>(source->getValue("flag"))->set(true);
    EXPECT_TRUE(copy->getBool("flag", false));

    CValueList target(true);
    target.setInt("old", 1);
    // Assigning drops the old entries and also takes over the case mode, which is why "N" finds
    // "n" in a list created as case-sensitive.
    target.assign(source.get());
    EXPECT_FALSE(target.hasValue("old"));
    EXPECT_FALSE(target.isCaseSensitive());
    EXPECT_EQ(target.getInt("N", 0), 3);
    target.assign(&target);  // assigning to itself keeps the content
    EXPECT_EQ(target.getInt("n", 0), 3);
}

TEST(ValueList, ValueListArrays) {
    CValueList list(true);
    // An absent name yields an empty array rather than null, so the result can be used without a
    // check.
    EXPECT_EQ(list.getValueListArray("absent")->getCount(), 0);

    P<IArray> input = createArray();
    P<CValueList> child = create<CValueList>(true);
    child->setInt("x", 1);
    input->add(child.get());
    input->add(create<CInt>(5).get());  // not a list: stored as null
    EXPECT_TRUE(list.setValueListArray("arr", input));
    P<IArray> out = list.getValueListArray("arr");
    // The rejected element keeps its slot as null, so the indexes of input and output still match.
    ASSERT_EQ(out->getCount(), 2);
    EXPECT_EQ(dynamicCast<IValueList>(out->get(0))->getInt("x", 0), 1);
    EXPECT_EQ(out->get(1), nullptr);

    P<IArray> bad = createArray();
    bad->add(create<CInt>(1).get());
    // setValue skips the filtering done by setValueListArray, so the wrong element type reaches
    // the getter, which raises instead of answering null.
    list.setValue("bad", bad.get());
    EXPECT_THROW(list.getValueListArray("bad"), CCastError);

    list.setObject("sub", child.get());
    EXPECT_EQ(list.getValueList("sub", nullptr).get(), static_cast<IValueList*>(child.get()));
    // For single objects a value of the wrong type gives the default, unlike the array getter
    // above.
    EXPECT_EQ(list.getValueList("arr", nullptr), nullptr);
    EXPECT_EQ(list.getURI("sub", nullptr), nullptr);
}
