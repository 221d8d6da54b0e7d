/*
 * Checks the variant classes through their public calls: printing, cloning, typed reads with a
 * fallback, key order in maps and the release of held values. Scalars go through one table of
 * values and texts, while arrays and maps are built inside each test. The C locale is the one
 * process-wide setting changed here, and its test puts it back. Lifetimes are observed through a
 * small variant whose destructor sets a flag.
 */
#include <gtest/gtest.h>

#include "vesk/Exception.h"
#include "vesk/Variant.h"

using namespace vesk;

namespace {
// A variant whose destruction is observable.
class Watched : public CVariantNull {
public:
    // The flag is borrowed and written in the destructor, so it must outlive the variant. In the
    // release test both flags are declared before the map and are therefore destroyed after it.
    explicit Watched(bool* gone) : m_gone(gone) {}
    ~Watched() override { *m_gone = true; }

private:
    bool* m_gone;
};
}  // namespace

TEST(Variant, ScalarPrints) {
    struct Case {
        P<IVariant> value;
        const char* text;
    };
    // Strings print raw, with quotes and newline untouched. Doubles keep six significant digits:
    // 1234567.0 rounds to 1.23457e+06. The Int64 row lies outside the 32-bit range, so a narrowed
    // value would show in its text.
    const Case cases[] = {
        {create<CVariantString>(String("a \"q\"\n")), "a \"q\"\n"},
        {create<CVariantString>(u"wide"), "wide"},
        {create<CVariantBoolean>(true), "true"},
        {create<CVariantBoolean>(false), "false"},
        {create<CVariantDouble>(0.5), "0.5"},
        {create<CVariantDouble>(1e20), "1e+20"},
        {create<CVariantDouble>(1234567.0), "1.23457e+06"},
        {create<CVariantInt32>(-7), "-7"},
        {create<CVariantInt64>(-9000000000LL), "-9000000000"},
        {create<CVariantNull>(), "null"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value->print().toStdString(), c.text);
        EXPECT_EQ(c.value->clone()->print().toStdString(), c.text);
        // A clone() that returned the same object would pass the text check above, so the
        // addresses are compared too.
        EXPECT_NE(c.value->clone().get(), c.value.get());
    }
}

TEST(Variant, DoublePrintIgnoresTheLocale) {
    const char* old = setlocale(LC_ALL, nullptr);
    // The text behind the returned pointer may be overwritten by the next setlocale, so it is
    // copied before the locale changes.
    std::string saved = old ? old : "C";
    // A failed setlocale leaves the locale as it was, so skipping here needs no restore.
    if (!setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 not installed";
    // German writes a decimal comma, so printing by locale would give "2,5". EXPECT rather than
    // ASSERT lets a failure still reach the restore below.
    EXPECT_EQ(create<CVariantDouble>(2.5)->print().toStdString(), "2.5");
    setlocale(LC_ALL, saved.c_str());
}

TEST(Variant, ArrayAccessAndPrint) {
    P<CVariantArray> array = create<CVariantArray>();
    EXPECT_EQ(array->print().toStdString(), "");
    array->add(create<CVariantInt64>(1).get());
    array->add(create<CVariantString>(String("a")).get());
    array->add(create<CVariantBoolean>(true).get());
    EXPECT_EQ(array->print().toStdString(), "1, a, true");
    EXPECT_EQ(array->getCount(), 3);
    EXPECT_EQ(array->getInt64(0, -1), 1);
    // Item 1 is the string "a", so the integer reader gives the caller's default instead of
    // converting or raising.
    EXPECT_EQ(array->getInt64(1, -1), -1);
    EXPECT_EQ(array->getString(1, "d"), String("a"));
    EXPECT_EQ(array->getString(0, "d"), String("d"));
    EXPECT_NE(dynamicCast<CVariantBoolean>(array->get(2)), nullptr);
    // The two casts differ on a wrong type: dynamicCast answers null, castTo raises CCastError.
    EXPECT_THROW(castTo<CVariantMap>(array->get(2)), CCastError);
    // Outside the items every reader raises; a null item is an item.
    for (int32_t outside : {-1, 3, 1000}) {
        EXPECT_THROW(array->get(outside), CInvalidArgError) << outside;
        EXPECT_THROW(array->getInt64(outside, 0), CInvalidArgError) << outside;
        EXPECT_THROW(array->getString(outside, "d"), CInvalidArgError) << outside;
    }
    // Index 3 was outside a moment ago. After this add it names the null item: get gives null and
    // getString its default, with no error.
    array->add(nullptr);
    EXPECT_EQ(array->getCount(), 4);
    EXPECT_EQ(array->get(3), nullptr);
    EXPECT_EQ(array->getString(3, "d"), String("d"));
}

TEST(Variant, MapKeysSortByCodePoint) {
    P<CVariantMap> map = create<CVariantMap>();
    EXPECT_EQ(map->print().toStdString(), "");
    map->putInt64("b", 1);
    map->putInt64("a", 2);
    map->putInt64("B", 3);
    P<IArray> keys = map->getKeys();
    ASSERT_EQ(keys->getCount(), 3);
    // Upper case sorts first because "B" is 0x42 and "a" is 0x61; an order without case would give
    // a, b, B.
    EXPECT_EQ(String(dynamicCast<IString>(keys->get(0))), String("B"));
    EXPECT_EQ(String(dynamicCast<IString>(keys->get(1))), String("a"));
    EXPECT_EQ(String(dynamicCast<IString>(keys->get(2))), String("b"));
    EXPECT_EQ(map->print().toStdString(), "Key: B\nValue: 3\nKey: a\nValue: 2\nKey: b\nValue: 1\n");
}

TEST(Variant, MapKeepsOneEntryAKeyWhateverTheOrderOfPuts) {
    // Keys put in order, against it, again and last again: each key once, in code-point order.
    const char* puts[] = {"a", "c", "e", "d", "e", "b", "e", "a", "f", "f", "\xc3\xa9", "z"};
    P<CVariantMap> map = create<CVariantMap>();
    int64_t n = 0;
    // The value is the position of the put, so the last one for a key can be recognised: "e" is
    // put at 2, 4 and 6 and must read 6.
    for (const char* key : puts) map->putInt64(String::fromStdString(key), n++);
    P<IArray> keys = map->getKeys();
    const char* expected[] = {"a", "b", "c", "d", "e", "f", "z", "\xc3\xa9"};
    ASSERT_EQ(keys->getCount(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(String(dynamicCast<IString>(keys->get(i))).toStdString(), expected[i]) << "key " << i;
    EXPECT_EQ(map->getInt64(String("e"), -1), 6);
    EXPECT_EQ(map->getInt64(String("a"), -1), 7);
    EXPECT_EQ(map->getInt64(String("f"), -1), 9);
}

TEST(Variant, MapTypedGettersDoNotConvert) {
    CVariantMap map;
    map.putInt64("i", 5);
    map.put("i32", create<CVariantInt32>(5).get());
    map.putDouble("d", 1.5);
    map.putBool("b", true);
    map.putString("s", "text");
    EXPECT_EQ(map.getInt64("i", -1), 5);
    // The stored 5 would fit in 64 bits, but the item is an Int32 variant, so the Int64 getter
    // gives its default.
    EXPECT_EQ(map.getInt64("i32", -1), -1);
    EXPECT_EQ(map.getDouble("i", -1), -1);
    EXPECT_EQ(map.getDouble("d", -1), 1.5);
    EXPECT_EQ(map.getString("i", "def"), String("def"));
    EXPECT_EQ(map.getString("s", "def"), String("text"));
    EXPECT_TRUE(map.getBool("b", false));
    EXPECT_FALSE(map.getBool("s", false));
    EXPECT_EQ(map.getMap("s", nullptr), nullptr);
    EXPECT_EQ(map.get("absent"), nullptr);
    EXPECT_FALSE(map.hasKey("absent"));
    map.remove("absent");
    EXPECT_EQ(map.getCount(), 5);
}

TEST(Variant, PutAndRemoveReleaseValues) {
    bool firstGone = false, secondGone = false;
    CVariantMap map;
    // The temporary pointer ends with this statement, leaving the map as the only holder.
    // Replacing the entry below must therefore destroy the value.
    map.put("k", adopt<IVariant>(new Watched(&firstGone)).get());
    P<IVariant> second(adopt(new Watched(&secondGone)));
    map.put("k", second.get());
    EXPECT_TRUE(firstGone);
    EXPECT_EQ(map.getCount(), 1);
    EXPECT_EQ(map.get("k"), second);
    map.put("k", second.get());  // the same value again stays alive
    Watched* raw = static_cast<Watched*>(dynamicCast<CVariantNull>(second));
    // From here the map alone keeps the value alive. A reference lost in the repeated put would
    // set the flag at this reset.
    second.reset();
    EXPECT_FALSE(secondGone);
    EXPECT_EQ(map.get("k").get(), static_cast<IVariant*>(raw));
    map.remove("k");
    EXPECT_TRUE(secondGone);
    EXPECT_FALSE(map.hasKey("k"));
}

TEST(Variant, CloneOfMapOfArraysIsDeep) {
    P<CVariantMap> source = create<CVariantMap>();
    P<CVariantArray> inner = create<CVariantArray>();
    inner->add(create<CVariantInt64>(1).get());
    source->put("list", inner.get());
    // The temporary returned by clone() lives to the end of this statement, so share takes its own
    // reference before that one is dropped.
    P<CVariantMap> copy = P<CVariantMap>::share(dynamicCast<CVariantMap>(source->clone()));
    ASSERT_TRUE(copy);
    auto* copiedInner = dynamicCast<CVariantArray>(copy->get("list"));
    ASSERT_NE(copiedInner, nullptr);
    EXPECT_NE(copiedInner, inner.get());
    // Growing the copied list must leave the source list at one item; a shared inner array would
    // show two in both.
    copiedInner->add(create<CVariantInt64>(2).get());
    EXPECT_EQ(inner->getCount(), 1);
    EXPECT_EQ(copiedInner->getCount(), 2);
    EXPECT_NE(copiedInner->get(0).get(), inner->get(0).get());
}
