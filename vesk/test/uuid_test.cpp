/*
 * Exercises the text forms of identifiers and raw bytes: generated UUIDs, percent encoding, hex in
 * both directions, GUIDs in braces and a source of unique numbers. The hex tests decode into a
 * memory block from a given offset and then inspect its bytes, mostly through a helper that copies
 * them into a std::string. The GUID and number tests fetch their objects with getGlobal instead of
 * building them. Failing input is checked along with what it leaves behind.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "vesk/Exception.h"
#include "vesk/MemoryBlock.h"
#include "vesk/UUID.h"
#include "vesk/win32/GUIDFactory.h"

using vesk::String;

namespace {
// The size is passed explicitly, so a zero byte in the block does not end the string early.
std::string bytesOf(const vesk::IMemoryBlock& block) {
    return std::string(reinterpret_cast<const char*>(block.getData()), size_t(block.getSize()));
}
}  // namespace

TEST(UUIDText, GeneratesDistinctLowerCaseUUIDs) {
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        vesk::UUIDText id = vesk::UUIDText::generate();
        std::string text = id.toString().toStdString();
        ASSERT_EQ(text.size(), 36u);
        // The text fills indexes 0 to 35, so index 36 must hold the terminating zero.
        EXPECT_EQ(id.text[36], 0);
        for (size_t k = 0; k < text.size(); ++k) {
            // Groups of 8, 4, 4, 4 and 12 digits put the hyphens here: 8, then 8+1+4=13, 18 and
            // 23.
            if (k == 8 || k == 13 || k == 18 || k == 23)
                EXPECT_EQ(text[k], '-') << text;
            else
                EXPECT_NE(std::string("0123456789abcdef").find(text[k]), std::string::npos) << text;
        }
        EXPECT_TRUE(seen.insert(text).second) << text;
    }
}

TEST(UrlEncode, KeepsUnreservedCharactersAndEscapesTheRest) {
    struct Case {
        String in;
        const char* out;
    };
    // Escaping works on UTF-8 bytes, not characters: U+00E4 gives two escapes and U+20AC three. A
    // space becomes %20, never a plus sign, and a small value such as 1 is padded to two digits.
    const Case cases[] = {
        {String("a b&c=d~e"), "a%20b%26c%3Dd~e"},
        {String(u"\u00e4"), "%C3%A4"},
        {String("AZaz09-._~"), "AZaz09-._~"},
        {String("+/%?#\x01"), "%2B%2F%25%3F%23%01"},
        {String(u"\u20ac x"), "%E2%82%AC%20x"},
        {String(""), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(vesk::urlEncode(c.in).toStdString(), c.out);
}

TEST(HexText, WritesLowerCaseAndReadsEitherCase) {
    const uint8_t bytes[] = {0x00, 0xAB, 0x7F};
    EXPECT_EQ(vesk::toHexString(bytes, 3).toStdString(), "00ab7f");
    EXPECT_TRUE(vesk::toHexString(bytes, 0).isEmpty());

    auto block = vesk::create<vesk::CMemoryBlock>();
    // Decoding starts at offset 2 of an empty block, so the block must grow to 2 + 3 = 5 bytes.
    vesk::parseHexInto(String("00AB7f"), block.get(), 2);
    ASSERT_EQ(block->getSize(), 5);
    // The length 3 is needed because the literal starts with a zero byte and would otherwise make
    // an empty string.
    EXPECT_EQ(bytesOf(*block).substr(2), std::string("\x00\xab\x7f", 3));

    // A last odd character is ignored.
    auto odd = vesk::create<vesk::CMemoryBlock>();
    vesk::parseHexInto(String("abc"), odd.get(), 0);
    EXPECT_EQ(bytesOf(*odd), "\xab");

    // Round trip over every byte value.
    uint8_t all[256];
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int i = 0; i < 256; ++i) all[i] = uint8_t(i);
    auto round = vesk::create<vesk::CMemoryBlock>();
    vesk::parseHexInto(vesk::toHexString(all, 256), round.get(), 0);
    EXPECT_EQ(bytesOf(*round), std::string(reinterpret_cast<const char*>(all), 256));
}

TEST(HexText, BadDigitRaisesAndKeepsWhatWasWritten) {
    auto block = vesk::create<vesk::CMemoryBlock>();
    try {
        vesk::parseHexInto(String("0g"), block.get(), 0);
        FAIL() << "no error";
    } catch (const vesk::CParseError& e) {
        EXPECT_EQ(e.getText().toStdString(), "Error parsing hex data.");
        EXPECT_EQ(e.getType().toStdString(), "Parse error");
    }
    // The block has already grown by the one byte of the bad pair when the error is raised.
    EXPECT_EQ(block->getSize(), 1);

    auto partial = vesk::create<vesk::CMemoryBlock>();
    EXPECT_THROW(vesk::parseHexInto(String("12zz34"), partial.get(), 0), vesk::CParseError);
    // The second of three pairs fails, yet the block has room for all three and keeps the first
    // decoded byte.
    ASSERT_EQ(partial->getSize(), 3);
    EXPECT_EQ(partial->getData()[0], 0x12);

    // A negative offset is an argument error, distinct from the parse error for bad digits.
    EXPECT_THROW(vesk::parseHexInto(String("12"), block.get(), -1), vesk::CInvalidArgError);
}

TEST(GUIDFactory, RegistryFormRoundTrips) {
    vesk::P<vesk::IGUIDFactory>& factory = vesk::getGlobal<vesk::IGUIDFactory>();
    ASSERT_TRUE(factory);
    vesk::P<vesk::IGUID> a = factory->createGUID(), b = factory->createGUID();
    std::string text = a->toString().toStdString();
    // 36 characters plus the two braces.
    ASSERT_EQ(text.size(), 38u);
    EXPECT_EQ(text.front(), '{');
    EXPECT_EQ(text.back(), '}');
    EXPECT_EQ(text.find_first_of("abcdef"), std::string::npos) << text;
    EXPECT_FALSE(a->equals(b.get()));

    const char* braced = "{6B29FC40-CA47-1067-B31D-00DD010662DA}";
    // Braces and letter case do not matter when reading; writing always yields the braced
    // upper-case form, whichever form was read.
    vesk::P<vesk::IGUID> x = factory->createGUIDFromString(String(braced));
    vesk::P<vesk::IGUID> y = factory->createGUIDFromString(String("6b29fc40-ca47-1067-b31d-00dd010662da"));
    EXPECT_TRUE(x->equals(y.get()));
    EXPECT_EQ(y->toString().toStdString(), braced);
    // Null simply compares unequal, while an object of another type raises.
    EXPECT_FALSE(x->equals(nullptr));
    EXPECT_THROW(x->equals(vesk::String("x").get()), vesk::CCastError);
}

TEST(GUIDFactory, TextThatIsNoGUIDIsRefused) {
    vesk::P<vesk::IGUIDFactory>& factory = vesk::getGlobal<vesk::IGUIDFactory>();
    vesk::P<vesk::IGUID> any = factory->createGUID();
    // Near misses among these: one digit short, one character too many, an x in place of a hyphen,
    // and a G among the digits.
    for (const char* bad : {"", "{}", "not a guid", "6B29FC40-CA47-1067-B31D-00DD010662D", "6B29FC40-CA47-1067-B31D-00DD010662DAX",
                            "6B29FC40xCA47-1067-B31D-00DD010662DA", "{6B29FC40-CA47-1067-B31D-00DD0106G2DA}"}) {
        SCOPED_TRACE(bad);
        // The same text is refused in two ways: parse answers false, the factory raises.
        EXPECT_FALSE(any->parse(String(bad)));
        try {
            factory->createGUIDFromString(String(bad));
            ADD_FAILURE() << "no error";
        } catch (const vesk::CException& e) {
            EXPECT_EQ(e.getText().toStdString(), "Error create GUID");
            EXPECT_EQ(e.getType().toStdString(), "OS Error");
        }
    }
}

TEST(UniqueNumberGenerator, AnswersDifferentNumbers) {
    vesk::P<vesk::IUniqueNumberGenerator>& generator = vesk::getGlobal<vesk::IUniqueNumberGenerator>();
    ASSERT_TRUE(generator);
    std::set<uint64_t> seen;
    // insert reports false for a number already in the set, so a single repeat in 1000 calls
    // fails.
    for (int i = 0; i < 1000; ++i) EXPECT_TRUE(seen.insert(generator->getUniqueNumber()).second);
}
