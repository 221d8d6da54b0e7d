// The text operations: comparison, search, tokens, counting, trimming, editing, replacing and case mapping.
#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <functional>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/String.h"
#include "string_test_support.h"

using namespace vesk;
using namespace vesk::test;

namespace {





bool latin1able(const char16_t* s) {
    for (; *s; ++s)
        if (*s > 0xFF) return false;
    return true;
}

// A Latin-1 narrow copy of the text, for the narrow argument forms.
std::string narrow(const char16_t* s) { return bytes(String(s).toLatin1()); }

// Keeps the order of allEncodings() and drops Latin-1 alone, when the text has a unit above 0xFF.
// Stored as Latin-1, such a character would become a question mark, and the expected values in the
// tables would no longer hold.
std::vector<Enc> encodingsFor(const char16_t* text) {
    std::vector<Enc> out;
    for (Enc e : allEncodings())
        if (e != Enc::Latin1 || latin1able(text)) out.push_back(e);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Comparison

TEST(StringOpsCompare, CoreComparisonInEveryEncodingAndArgumentForm) {
    // start is a character index into s and has no effect on x. count limits both sides, with -1
    // for no limit. cs and ic are the exact results with and without regard to case, so compare()
    // must return -1, 0 or 1, not just a value of the right sign.
    struct Case {
        const char16_t* s;
        const char16_t* x;
        int start, count, cs, ic;
    };
    // With count 1, "ab" and "ax" are both cut to "a" and are equal; with count 0 nothing is left
    // to differ. In the last row a comparison by units would see 0xD83D before 0xFFFF and give -1,
    // while the code points 0x1F600 and 0xFFFF give 1.
    const Case cases[] = {
        {u"ab", u"abc", 0, -1, -1, -1},
        {u"ab", u"a", 0, -1, 1, 1},
        {u"ab", u"ab", 0, -1, 0, 0},
        {u"ab", u"ax", 0, 1, 0, 0},
        {u"ab", u"xy", 0, 0, 0, 0},
        {u"abc", u"bc", 1, -1, 0, 0},
        {u"aB", u"Ab", 0, -1, 1, 0},
        {u"", u"", 0, -1, 0, 0},
        {u"", u"a", 0, -1, -1, -1},
        {u"a", u"", 0, -1, 1, 1},
        {u"\u00e9", u"z", 0, -1, 1, 1},
        {u"\u00c9T\u00c9", u"\u00e9t\u00e9", 0, -1, -1, 0},
        {u"\U0001F600", u"\uFFFF", 0, -1, 1, 1},  // code points, not UTF-16 units
    };
    for (const Case& c : cases) {
        for (Enc e : encodingsFor(c.s)) {
            // c is a reference into the array, so the pointer difference is the row number.
            // Looping by value would break this.
            SCOPED_TRACE(std::string(encName(e)) + " case " + std::to_string(&c - cases));
            String s = make(e, c.s);
            EXPECT_EQ(s->compare(c.x, c.start, c.count), c.cs);
            // The start as a position must give the same result as the start as a character index.
            // getPosition() turns one into the other for the encoding of s.
            EXPECT_EQ(s->compare(c.x, s->getPosition(c.start), c.count), c.cs);
            EXPECT_EQ(s->compareIgnoreCase(c.x, c.start, c.count), c.ic);
            // The argument goes through its own list of encodings, since x may fit Latin-1 where s
            // does not, and the other way round.
            for (Enc xe : encodingsFor(c.x)) {
                EXPECT_EQ(s->compare(make(xe, c.x).get(), c.start, c.count), c.cs);
                EXPECT_EQ(s->compareIgnoreCase(make(xe, c.x).get(), c.start, c.count), c.ic);
            }
            if (latin1able(c.x)) {
                const std::string n = narrow(c.x);
                EXPECT_EQ(s->compare(n.c_str(), c.start, c.count), c.cs);
                EXPECT_EQ(s->compareIgnoreCase(n.c_str(), c.start, c.count), c.ic);
            }
            // Equality has to agree with the comparison, so the expected value comes from the same
            // columns: equal exactly where cs or ic is 0.
            EXPECT_EQ(s->equals(c.x, c.start, c.count), c.cs == 0);
            EXPECT_EQ(s->equalsIgnoreCase(make(Enc::UTF8, c.x).get(), c.start, c.count), c.ic == 0);
        }
    }
}

TEST(StringOpsCompare, EqualsStartsWithAndEndsWith) {
    for (Enc e : allEncodings()) {
        SCOPED_TRACE(encName(e));
        String s = make(e, u"abc");
        EXPECT_FALSE(s->equals(make(e, u"bcd").get(), 1));  // longer than what is left
        EXPECT_TRUE(s->equals("bc", 1));
        EXPECT_FALSE(s->equals("abcd", 0));
        // The count of 2 cuts the argument as well, so the X is not looked at.
        EXPECT_TRUE(s->equals(u"abX", 0, 2));
        EXPECT_TRUE(s->equalsIgnoreCase("BC", 1));
        // Start 3 is the end of the text: the empty prefix matches there too, although no
        // character is left. This differs from searching, where the empty text is not found.
        for (int start = 0; start <= 3; ++start) EXPECT_TRUE(s->startsWith(u"", start));
        EXPECT_TRUE(s->startsWith("b", 1));
        EXPECT_FALSE(s->startsWith("b", 0));
        EXPECT_TRUE(s->startsWithIgnoreCase(u"AB", 0));
        // The prefix is in UTF-32 whatever the text is in, so a comparison of raw bytes could not
        // pass for the other encodings.
        EXPECT_TRUE(s->startsWith(make(Enc::UTF32, u"abc").get(), 0));
        EXPECT_FALSE(s->startsWith(u"abcd", 0));
        EXPECT_TRUE(s->endsWith(u"bc"));
        EXPECT_TRUE(s->endsWith(""));
        EXPECT_FALSE(s->endsWith(u"abcd"));
        EXPECT_FALSE(s->endsWith("ab"));
        EXPECT_TRUE(s->endsWithIgnoreCase(make(Enc::UTF16, u"BC").get()));
    }
}

TEST(StringOpsCompare, NarrowTextIsLatin1ExceptInCollation) {
    // The locale belongs to the whole process and decides the order collate() gives, so it is set
    // before the first call to it. Just the collation category changes; character classification
    // stays as it was.
    setlocale(LC_COLLATE, "C");
    String s(u"caf\u00e9");
    EXPECT_EQ(s->indexOf("\xE9", 0).index, 3);
    EXPECT_TRUE(s->equals("caf\xE9", 0));
    // Read as Latin-1, the two bytes C3 A9 are the two characters U+00C3 and U+00A9. The argument
    // then has five characters against the four of s.
    EXPECT_FALSE(s->equals("caf\xC3\xA9", 0));
    EXPECT_EQ(u16(s->append("\xE9")), u"caf\u00e9\u00e9");
    EXPECT_EQ(u16(String(u"x") + "\xE9"), u"x\u00e9");
    // Collation reads narrow text in the code page (UTF-8 here).
    EXPECT_EQ(s->collate("caf\xC3\xA9"), 0);
    EXPECT_NE(s->collate("caf\xE9"), 0);
}

TEST(StringOpsCompare, Collation) {
    setlocale(LC_COLLATE, "C");
    String s(u"abc");
    // For unequal texts just the sign is checked, or merely that the result is not zero, because
    // collation functions promise no particular magnitude.
    EXPECT_LT(s->collate(u"abd"), 0);
    EXPECT_GT(s->collate(make(Enc::UTF32, u"ab").get()), 0);
    EXPECT_EQ(s->collate(make(Enc::Latin1, u"abc").get()), 0);
    EXPECT_NE(s->collate(u"ABC"), 0);
    EXPECT_EQ(s->collateIgnoreCase(u"ABC"), 0);
    EXPECT_EQ(s->collateIgnoreCase("ABC"), 0);
    // Both sides lie outside ASCII, so folding A to Z alone would not make them equal.
    EXPECT_EQ(String(u"\u00c9")->collateIgnoreCase(String(u"\u00e9").get()), 0);
}

TEST(StringOpsCompare, WideTextComparisonWithoutStrings) {
    // c is the expected result of compareNoCaseC and table that of compareNoCaseTable. The two
    // columns differ in the row with U+00C9 and U+00E9, where one function folds and the other
    // does not.
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int c, table;
    };
    const Case cases[] = {
        {u"Abc", u"aBC", 0, 0},
        {u"ab", u"abc", -1, -1},
        {u"abc", u"ab", 1, 1},
        {u"", u"", 0, 0},
        {u"", u"a", -1, -1},
        // Whole units: U+00E9 orders after the ASCII letters in both.
        {u"\u00e9", u"a", 1, 1},
        {u"\u00e9", u"z", 1, 1},
        // The C library folds ASCII only; the table folds U+00C9 to U+00E9.
        {u"\u00c9", u"\u00e9", -1, 0},
        // Keys that differ above the low byte are different keys.
        {u"\u0141", u"A", 1, 1},
        {u"a", u"\u0161", -1, -1},
        {u"\u0100", u"\u0000", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(&c - cases));
        EXPECT_EQ(compareNoCaseC(c.a, c.b), c.c);
        EXPECT_EQ(compareNoCaseTable(c.a, c.b), c.table);
    }
}

TEST(StringOpsCompare, StringValueOperatorsMapsAndHashes) {
    // The constructor reads the narrow bytes C3 A9 as one character, U+00E9. The narrow arguments
    // of equals() and indexOf() would read them as two Latin-1 characters, so the same literal
    // means different text in the two places.
    EXPECT_TRUE(String(u"k\u00e9y") == String("k\xC3\xA9y"));
    EXPECT_TRUE(String(u"a") != String(u"b"));
    std::map<String, int, StringLess> ordered;
    ordered[String(u"b")] = 2;
    ordered[String("a")] = 1;
    // This key has the same characters as the UTF-16 key "b", so it replaces the value 2 by 3 and
    // adds no entry. The map keeps two keys, which needs an order that looks at characters and not
    // at stored bytes.
    ordered[make(Enc::UTF32, u"b")] = 3;
    ASSERT_EQ(ordered.size(), 2u);
    EXPECT_EQ(ordered.begin()->second, 1);
    EXPECT_EQ(ordered[String(u"b")], 3);
    std::unordered_map<String, int, StringHash> hashed;
    hashed[String(u"key")] = 7;
    // A lookup succeeds when both the hash and the equality ignore the encoding. If the hash ran
    // over the stored bytes, equal keys would normally land in different buckets and not be found.
    EXPECT_EQ(hashed.count(String("key")), 1u);
    EXPECT_EQ(hashed.count(make(Enc::Latin1, u"key")), 1u);
}

// ---------------------------------------------------------------------------------------------
// Searching

// Three times 17 characters (26 bytes of UTF-8), then "Ziel".
const char16_t* const kLong = u"Stra\u00dfe caf\u00e9 \u65e5\u672c \U0001F600 Stra\u00dfe caf\u00e9 \u65e5\u672c \U0001F600 "
                              u"Stra\u00dfe caf\u00e9 \u65e5\u672c \U0001F600 Ziel";

TEST(StringOpsSearch, IndexOfTextAndCharacter) {
    // start is the character index where the search begins. cs and ic are the indexes found with
    // and without regard to case, counted from the beginning of the text and not from start; -1
    // stands for not found.
    struct Case {
        const char16_t* s;
        const char16_t* x;
        int start, cs, ic;
    };
    const Case cases[] = {
        {u"hello world", u"o", 0, 4, 4},
        {u"hello world", u"o", 5, 7, 7},
        {u"hello world", u"world", 0, 6, 6},
        {u"hello world", u"WORLD", 0, -1, 6},
        {u"hello world", u"xyz", 0, -1, -1},
        {u"aaa", u"aa", 1, 1, 1},
        {u"abc", u"abcd", 0, -1, -1},
        {u"abc", u"c", 3, -1, -1},
        {u"a\U0001F600b\U0001F600", u"\U0001F600b", 0, 1, 1},
        {u"\u00c0b\u00e0B", u"\u00e0b", 0, -1, 0},
        {u"\u00c0b\u00e0b", u"\u00e0b", 1, 2, 2},
        // The empty text is never found.
        {u"abc", u"", 0, -1, -1},
        {u"", u"", 0, -1, -1},
        // Text longer than a few blocks of bytes, with characters of every length before the match.
        {kLong, u"Ziel", 0, 51, 51},
        {kLong, u"ZIEL", 0, -1, 51},
        {kLong, u"Ziel", 52, -1, -1},
        {kLong, u"\u65e5\u672c \U0001F600", 20, 29, 29},
        {kLong, u"CAF\u00c9", 12, -1, 24},
        // Case folding beyond ASCII: the Kelvin sign folds to k, capitals with accents and of the
        // second plane to their small letters; the first character decides where a match may begin.
        {u"ab\u212Ac kc", u"KC", 0, -1, 2},
        {u"ab\u212Ac kc", u"k", 3, 5, 5},
        {u"x\u00c9t\u00e9T", u"\u00e9t", 0, -1, 1},
        {u"x\u00c9t\u00e9t", u"\u00e9t", 0, 3, 1},
        {u"ab\U00010400c\U00010428C", u"\U00010428c", 0, -1, 2},
        {u"\u0395\u03bb\u03bb\u03ac\u03b4\u03b1 \u0395\u039b\u039b\u0386\u0394\u0391", u"\u03b5\u03bb\u03bb\u03ac", 1, -1, 7},
    };
    for (const Case& c : cases) {
        for (Enc e : encodingsFor(c.s)) {
            SCOPED_TRACE(std::string(encName(e)) + " case " + std::to_string(&c - cases));
            String s = make(e, c.s);
            const Pos cs = s->indexOf(c.x, c.start);
            EXPECT_EQ(cs.index, c.cs);
            if (c.cs >= 0) {
                // The whole position is compared, not just the index. A search that counts
                // characters correctly but ends at a wrong place in the storage fails here.
                EXPECT_EQ(cs, s->getPosition(c.cs));
            } else {
                EXPECT_EQ(cs, IString::kEnd);
            }
            EXPECT_EQ(s->indexOfIgnoreCase(c.x, s->getPosition(c.start)).index, c.ic);
            EXPECT_EQ(s->indexOf(make(Enc::UTF32, c.x).get(), c.start).index, c.cs);
            if (latin1able(c.x)) {
                EXPECT_EQ(s->indexOfIgnoreCase(narrow(c.x).c_str(), c.start).index, c.ic);
            }
        }
    }
    String s(u"hello world");
    EXPECT_EQ(s->indexOf(u'o', 5).index, 7);
    EXPECT_EQ(s->indexOf(u'O', 0), IString::kEnd);
    // A position holds the character index and the byte offset. Five characters of two bytes each
    // give 10, and the two numbers have to fit together.
    EXPECT_EQ(s->indexOfIgnoreCase(u'O', Pos{5, 10}).index, 7);
    // Index 20 lies beyond the 11 characters. The search reports nothing found, and a start at
    // kEnd gives the same answer.
    EXPECT_EQ(s->indexOf(u'o', Pos{20, -1}), IString::kEnd);
    EXPECT_EQ(s->indexOf(u"o", IString::kEnd), IString::kEnd);
    String utf8 = make(Enc::UTF8, u"\u00e9\U0001F600x");
    // U+00E9 takes two bytes of UTF-8 and U+1F600 takes four, so x is character 2 at byte 6.
    EXPECT_EQ(utf8->indexOf(u'x', 0), (Pos{2, 6}));
    // A byte no character begins with is skipped, also far before the match.
    std::string bad(70, 'a');
    bad += "\xFFZiel";
    String skipping(create<CUTF8String>(reinterpret_cast<const uint8_t*>(bad.data()), int(bad.size()), -1, CString::kCopy));
    // The text has 70 + 1 + 4 = 75 bytes, but the byte FF counts as no character, which leaves 74.
    EXPECT_EQ(skipping->length(), 74);
    // This compares byte offsets too, so the search and getPosition() must agree on where
    // character 70 lies next to the skipped byte.
    EXPECT_EQ(skipping->indexOf(u"Ziel", 0), skipping->getPosition(70));
    EXPECT_EQ(skipping->indexOf(u"Ziel", 0).index, 70);
    // A lone half of a pair is skipped as well when the case is ignored.
    const char16_t lone[] = {u'a', 0xD800, u'b', u'B', 0};
    String halves(lone);
    EXPECT_EQ(halves->length(), 3);
    // Without the lone half the characters are a, b, B. The two letters are neighbours for the
    // search although a unit stands between a and b, and the match begins at index 1.
    EXPECT_EQ(halves->indexOfIgnoreCase(u"bb", 0).index, 1);
}

// The needle in any encoding, the haystack's own among them, finds what the decoded texts give.
TEST(StringOpsSearch, IndexOfWithTheTextInEveryEncoding) {
    struct Case {
        const char16_t* s;
        const char16_t* x;
        int start, found;
    };
    const Case cases[] = {
        {u"hello world", u"o", 5, 7},
        {u"hello world", u"world", 0, 6},
        {u"hello world", u"WORLD", 0, -1},
        {u"abc", u"abcd", 0, -1},
        {u"abc", u"", 0, -1},
        {u"caf\u00e9 caf\u00e9s", u"\u00e9s", 0, 8},
        {u"caf\u00e9 cafes", u"es", 1, 8},
        {u"a\U0001F600b\U0001F600", u"\U0001F600b", 0, 1},
        {u"\u65e5\u672c\u8a9e x \u672c\u8a9e", u"\u672c\u8a9e", 2, 6},
        {u"\u00e9\U0001F600xyz", u"yz", 0, 3},
        {kLong, u"Ziel", 0, 51},
        {kLong, u"Ziel", 52, -1},
    };
    for (const Case& c : cases) {
        for (Enc e : encodingsFor(c.s)) {
            const String s = make(e, c.s);
            // The expected position is worked out in the encoding of s, since the same character
            // index has a different byte offset in each of them.
            const Pos expected = c.found < 0 ? IString::kEnd : s->getPosition(c.found);
            for (Enc xe : encodingsFor(c.x)) {
                // In the trace the encoding of the searched text comes first and that of the
                // needle second.
                SCOPED_TRACE(std::string(encName(e)) + " in " + encName(xe) + " case " + std::to_string(&c - cases));
                const String x = make(xe, c.x);
                EXPECT_EQ(s->indexOf(x.get(), c.start), expected);
                // Starting from an index and from the matching position must end at the same
                // place, including the byte offset.
                EXPECT_EQ(s->indexOf(x.get(), s->getPosition(c.start)), expected);
            }
            if (latin1able(c.x)) {
                EXPECT_EQ(s->indexOf(narrow(c.x).c_str(), c.start), expected) << encName(e);
            }
        }
    }
    // Units the decoder skips, in the text or in what is looked for, are no characters of either.
    const auto utf8 = [](const char* bytes) {
        // The bytes go in as they are, so broken sequences reach the decoder. strlen sets the
        // size, which means a zero byte would end the text early.
        return String(create<CUTF8String>(reinterpret_cast<const uint8_t*>(bytes), int(std::strlen(bytes)), -1,
                                          CString::kCopy));
    };
    const char16_t loneHigh[] = {u'x', u'a', 0xD800, u'b', 0};
    const char16_t loneNeedle[] = {u'a', 0xDC00, u'b', 0};
    // found is the character index in s after skipped units are left out of the count, or -1 for
    // no match.
    struct Odd {
        const char* label;
        String s, x;
        int found;
    };
    // The literals are split after \xFF and \xC3 because b is a hexadecimal digit and would become
    // part of the escape. An escaped code-page byte counts as a character, so x, FF, b matches at
    // 1. The same byte in the UTF-8 needle is skipped, which leaves "b", found at 2.
    const Odd odd[] = {
        {"a stray byte in the text", utf8("xa\xFF" "b"), utf8("ab"), 1},
        {"a stray byte in the text, wide text looked for", utf8("xa\xFF" "b"), String(u"ab"), 1},
        {"a stray byte in the needle", utf8("xab"), utf8("a\xFF" "b"), 1},
        {"a cut sequence in the needle", utf8("x\xC3\xA9" "b"), utf8("\xC3" "b"), 2},
        {"a code-page byte escape in both", String::copyFromCodePage("x\xFF" "b", -1),
         String::copyFromCodePage("\xFF" "b", -1), 1},
        {"a code-page byte escape against the same byte in UTF-8", String::copyFromCodePage("x\xFF" "b", -1),
         utf8("\xFF" "b"), 2},
        {"a lone half of a pair in the text", String(loneHigh), String(u"ab"), 1},
        {"a lone half of a pair in the needle", String(u"xab"), String(loneNeedle), 1},
    };
    for (const Odd& o : odd) {
        // What the decoder reads: the characters of both, searched one by one.
        const std::u32string hay = chars(o.s), needle = chars(o.x);
        // The standard find() reports an empty needle at 0, while indexOf() does not find one. The
        // empty needle is therefore sorted out first.
        const size_t at = needle.empty() ? std::u32string::npos : hay.find(needle);
        // This checks the table itself against a plain search over the decoded characters, before
        // the same value is used to judge indexOf().
        EXPECT_EQ(at == std::u32string::npos ? -1 : int(at), o.found) << o.label;
        const Pos expected = o.found < 0 ? IString::kEnd : o.s->getPosition(o.found);
        EXPECT_EQ(o.s->indexOf(o.x.get(), 0), expected) << o.label;
        // The needle is converted first, which takes the search through a different encoding of
        // the same characters. The result must not change.
        EXPECT_EQ(o.s->indexOf(o.x.toUTF32().get(), 0), expected) << o.label;
    }
}

TEST(StringOpsSearch, LastIndexOfText) {
    // from is the last index at which a match may begin, with -1 for the end of the text. The
    // match itself may reach past it: "bc" in "abcabc" is found at 4 with from 4, but with from 3
    // the search falls back to 1.
    struct Case {
        const char16_t* s;
        const char16_t* x;
        int from, cs, ic;
    };
    const Case cases[] = {
        {u"aaaa", u"aa", -1, 2, 2},
        {u"abcabc", u"bc", 3, 1, 1},
        {u"abcabc", u"bc", 4, 4, 4},
        {u"abcabc", u"bc", -1, 4, 4},
        {u"abcabc", u"BC", -1, -1, 4},
        {u"abcabc", u"bc", 0, -1, -1},
        {u"abc", u"abcd", -1, -1, -1},
        {u"abc", u"", -1, -1, -1},
    };
    for (const Case& c : cases) {
        // The texts here are plain ASCII, so each encoding can hold them and no filter is needed.
        // The same goes for the narrow copy of the needle.
        for (Enc e : allEncodings()) {
            SCOPED_TRACE(std::string(encName(e)) + " case " + std::to_string(&c - cases));
            String s = make(e, c.s);
            EXPECT_EQ(s->lastIndexOf(c.x, c.from).index, c.cs);
            EXPECT_EQ(s->lastIndexOf(narrow(c.x).c_str(), s->getPosition(c.from)).index, c.cs);
            EXPECT_EQ(s->lastIndexOfIgnoreCase(make(Enc::UTF16, c.x).get(), c.from).index, c.ic);
        }
    }
}

TEST(StringOpsSearch, LastIndexOfCharacterIncludesTheCharacterAtFrom) {
    struct Case {
        uint32_t c;
        int from, expected;
    };
    // A from beyond the end, such as 9 in a text of six characters, acts like the end and finds
    // the c at 5. With from 0 the first character is still looked at: a is found, b is not.
    const Case cases[] = {{'c', 2, 2}, {'c', 4, 2}, {'a', -1, 3}, {'c', 5, 5},
                          {'x', -1, -1}, {'a', 0, 0}, {'b', 0, -1}, {'c', 9, 5}};
    for (Enc e : allEncodings()) {
        String s = make(e, u"abcabc");
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(encName(e)) + " case " + std::to_string(&c - cases));
            const Pos p = s->lastIndexOf(c.c, c.from);
            EXPECT_EQ(p.index, c.expected);
            if (c.expected >= 0) {
                EXPECT_EQ(p, s->getPosition(c.expected));
            }
            // The text is all lower case, so the upper-case letter can be found by folding alone.
            // The values are ASCII, which keeps them within the range std::toupper accepts.
            EXPECT_EQ(s->lastIndexOfIgnoreCase(uint32_t(std::toupper(int(c.c))), c.from).index, c.expected);
        }
    }
}

TEST(StringOpsSearch, AnyOfSeveralTexts) {
    for (Enc e : allEncodings()) {
        SCOPED_TRACE(encName(e));
        String s = make(e, u"abcd");
        // With a count of -1 the list runs to the null pointer, and the call writes the number it
        // counted back into the list, here 3. The list therefore cannot be a constant.
        const char16_t* tie[] = {u"cd", u"bc", u"b", nullptr};
        IString::WideList list{tie, -1};
        int which = 99;
        // The place in the text decides first and the order in the list second. "cd" is the first
        // entry but matches at 2, while "bc" and "b" both match at 1.
        EXPECT_EQ(s->indexOfAny(list, 0, &which), s->getPosition(1));
        EXPECT_EQ(which, 1);  // the earlier of the two entries found at the same place
        EXPECT_EQ(list.count, 3);

        // The count is given as 2, so this array needs no null pointer at its end.
        const char* none[] = {"x", "y"};
        IString::NarrowList noneList{none, 2};
        EXPECT_EQ(s->indexOfAny(noneList, 0, &which), IString::kEnd);
        EXPECT_EQ(which, -1);

        String upper = make(e, u"BC");
        // The array holds plain pointers from get(), so upper has to stay alive as long as the
        // list is used.
        IString* strings[] = {upper.get(), nullptr};
        IString::StringList stringList{strings, -1};
        EXPECT_EQ(s->indexOfAny(stringList, 0, &which), IString::kEnd);
        EXPECT_EQ(s->indexOfAnyIgnoreCase(stringList, 0, &which).index, 1);
        EXPECT_EQ(which, 0);

        String again = make(e, u"abcab");
        const char16_t* last[] = {u"bc", u"b"};
        IString::WideList lastList{last, 2};
        // Backwards the latest place wins: "b" matches at 4, "bc" no later than 1. With from 3
        // both match at 1, and the earlier entry is reported again.
        EXPECT_EQ(again->lastIndexOfAny(lastList, -1, &which).index, 4);
        EXPECT_EQ(which, 1);
        EXPECT_EQ(again->lastIndexOfAny(lastList, 3, &which).index, 1);
        EXPECT_EQ(which, 0);
        const char* lastTie[] = {"AB", "a"};
        IString::NarrowList lastTieList{lastTie, 2};
        EXPECT_EQ(again->lastIndexOfAnyIgnoreCase(lastTieList, -1, &which).index, 3);
        EXPECT_EQ(which, 0);
        // An empty entry never matches.
        const char16_t* withEmpty[] = {u"", u"d"};
        IString::WideList emptyList{withEmpty, 2};
        EXPECT_EQ(s->indexOfAny(emptyList, 0, &which).index, 3);
        EXPECT_EQ(which, 1);
    }
}

TEST(StringOpsSearch, AnyCharacterOfASet) {
    // The character of the second plane takes Latin-1 out of the loop.
    for (Enc e : encodingsFor(u"ab\U0001F600y")) {
        SCOPED_TRACE(encName(e));
        String s = make(e, u"ab\U0001F600y");
        // The set has three characters but four UTF-16 units. The index in which counts
        // characters, the count written back counts units, so the two must not be used together to
        // step through the set.
        IString::WideSet wide{u"x\U0001F600y", -1};
        int which = 99;
        EXPECT_EQ(s->indexOfAnyChar(wide, 0, &which), s->getPosition(2));
        EXPECT_EQ(which, 1);  // counted in characters: the pair is one
        EXPECT_EQ(wide.count, 4);  // counted in units
        // The zero at the end closes the set when the count is -1 and is not itself a member, so
        // the count comes back as 2.
        const uint32_t codes[] = {0x79, 0x1F600, 0};
        IString::CodeSet codeSet{codes, -1};
        EXPECT_EQ(s->lastIndexOfAnyChar(codeSet, -1, &which).index, 3);
        EXPECT_EQ(which, 0);
        EXPECT_EQ(codeSet.count, 2);
        EXPECT_EQ(s->lastIndexOfAnyChar(codeSet, 2, &which).index, 2);
        EXPECT_EQ(which, 1);
        IString::NarrowSet narrowSet{"BQ", -1};
        EXPECT_EQ(s->indexOfAnyChar(narrowSet, 0, &which), IString::kEnd);
        EXPECT_EQ(which, -1);
        EXPECT_EQ(narrowSet.count, 2);
        EXPECT_EQ(s->indexOfAnyCharIgnoreCase(narrowSet, 0, &which).index, 1);
        EXPECT_EQ(which, 0);
        // From index 0 backwards there is just the a, and the b at 1 lies behind the start. The
        // result is not found, and which is set back to -1.
        EXPECT_EQ(s->lastIndexOfAnyCharIgnoreCase(narrowSet, 0, &which), IString::kEnd);
        EXPECT_EQ(which, -1);
        IString::NarrowSet empty{"", -1};
        EXPECT_EQ(s->indexOfAnyChar(empty, 0, &which), IString::kEnd);
    }
}

// ---------------------------------------------------------------------------------------------
// Tokens

std::vector<std::u16string> tokens(const String& s, const std::function<P<IString>(Pos&)>& next) {
    std::vector<std::u16string> out;
    Pos p = IString::kStart;
    // The limit turns a tokenizer that makes no progress into a failed test instead of an endless
    // loop. It has to stay above the number of tokens any caller expects.
    for (int guard = 0; guard < 100; ++guard) {
        P<IString> t = next(p);
        if (!t) {
            // A null token is the one sign of the end, and the position must be at kEnd by then.
            // An empty token is not null and counts as a result.
            EXPECT_EQ(p, IString::kEnd);
            return out;
        }
        // Each token has to be a slice, not a string of another class with the same characters.
        EXPECT_NE(dynamic_cast<CStringSlice*>(t.get()), nullptr);
        out.push_back(u16(t));
    }
    ADD_FAILURE() << "tokenizing did not end";
    return out;
}

using Tokens = std::vector<std::u16string>;

TEST(StringOpsTokens, SplittingAtSeparators) {
    for (Enc e : allEncodings()) {
        SCOPED_TRACE(encName(e));
        String s = make(e, u"a,b,");
        // A text with n separators gives n + 1 tokens: the comma at the end of "a,b," is followed
        // by an empty third token.
        EXPECT_EQ(tokens(s, [&](Pos& p) { return s->nextToken(p, u','); }), (Tokens{u"a", u"b", u""}));
        EXPECT_EQ(tokens(s, [&](Pos& p) { return s->nextToken(p, ","); }), (Tokens{u"a", u"b", u""}));
        String empty = make(e, u"");
        // By the same count the empty text, with no separator, gives one empty token and not none.
        EXPECT_EQ(tokens(empty, [&](Pos& p) { return empty->nextToken(p, u","); }), (Tokens{u""}));
        String spaced = make(e, u"x, y");
        String sep = make(Enc::UTF32, u", ");
        EXPECT_EQ(tokens(spaced, [&](Pos& p) { return spaced->nextToken(p, sep.get()); }), (Tokens{u"x", u"y"}));
        String mixed = make(e, u"1x2X3");
        EXPECT_EQ(tokens(mixed, [&](Pos& p) { return mixed->nextTokenIgnoreCase(p, u"X"); }),
                  (Tokens{u"1", u"2", u"3"}));
        EXPECT_EQ(tokens(mixed, [&](Pos& p) { return mixed->nextTokenIgnoreCase(p, u'x'); }),
                  (Tokens{u"1", u"2", u"3"}));
        // An empty separator is never found: the rest is one token.
        EXPECT_EQ(tokens(mixed, [&](Pos& p) { return mixed->nextToken(p, u""); }), (Tokens{u"1x2X3"}));
    }
}

TEST(StringOpsTokens, SplittingAtAnyOfSeveralSeparators) {
    String s(u"a;b,c");
    const char* seps[] = {";", ",", nullptr};
    IString::NarrowList list{seps, -1};
    std::vector<int> whiches;
    Tokens got = tokens(s, [&](Pos& p) {
        // The value is set to 99 before each call, so a call that leaves it unwritten shows up in
        // the list.
        int which = 99;
        P<IString> t = s->nextTokenAny(p, list, &which);
        whiches.push_back(which);
        return t;
    });
    EXPECT_EQ(got, (Tokens{u"a", u"b", u"c"}));
    // which names the separator that ended the token. For "a;b,c" the first two tokens end at
    // entries 0 and 1, the third at the end of the text, and the last -1 comes from the call that
    // returns null.
    EXPECT_EQ(whiches, (std::vector<int>{0, 1, -1, -1}));
    EXPECT_EQ(list.count, 2);

    IString::WideSet set{u";,", -1};
    whiches.clear();
    got = tokens(s, [&](Pos& p) {
        int which = 99;
        P<IString> t = s->nextTokenAnyChar(p, set, &which);
        whiches.push_back(which);
        return t;
    });
    EXPECT_EQ(got, (Tokens{u"a", u"b", u"c"}));
    EXPECT_EQ(whiches, (std::vector<int>{0, 1, -1, -1}));

    String upper(u"aXbyc");
    // The U literal has elements of char32_t, which are as wide as uint32_t. Its own zero closes
    // the set, as the count of -1 requires.
    IString::CodeSet codes{reinterpret_cast<const uint32_t*>(U"xY"), -1};
    EXPECT_EQ(tokens(upper, [&](Pos& p) { return upper->nextTokenAnyCharIgnoreCase(p, codes); }),
              (Tokens{u"a", u"b", u"c"}));
    const char16_t* words[] = {u"X", u"Y"};
    IString::WideList wordList{words, 2};
    EXPECT_EQ(tokens(upper, [&](Pos& p) { return upper->nextTokenAnyIgnoreCase(p, wordList); }),
              (Tokens{u"a", u"b", u"c"}));
}

// ---------------------------------------------------------------------------------------------
// Counting

TEST(StringOpsCount, OccurrencesDoNotOverlap) {
    for (Enc e : allEncodings()) {
        SCOPED_TRACE(encName(e));
        // The search goes on behind each match, so "aaaa" holds "aa" at 0 and 2. Counting overlaps
        // would give 3.
        EXPECT_EQ(make(e, u"aaaa")->count(u"aa"), 2);
        String banana = make(e, u"banana");
        EXPECT_EQ(banana->count(""), 0);  // the empty text is never found
        EXPECT_EQ(banana->count(u'a'), 3);
        EXPECT_EQ(banana->countIgnoreCase(u"AN"), 2);
        EXPECT_EQ(banana->countIgnoreCase(make(e, u"NA").get()), 2);
        EXPECT_EQ(banana->countIgnoreCase(u'A'), 3);
        const char16_t* list[] = {u"an", u"b", nullptr};
        IString::WideList l{list, -1};
        // "an" matches at 1 and 3 and "b" at 0, together 3. The a at the end belongs to no match.
        EXPECT_EQ(banana->countAny(l), 3);
        EXPECT_EQ(l.count, 2);
        const char* withEmpty[] = {"", "A"};
        IString::NarrowList le{withEmpty, 2};
        // The empty entry adds nothing, and the upper-case A does not occur in the text. Ignoring
        // case, the same list counts the three letters a.
        EXPECT_EQ(banana->countAny(le), 0);
        EXPECT_EQ(banana->countAnyIgnoreCase(le), 3);
        IString::NarrowSet set{"ab", -1};
        EXPECT_EQ(banana->countAnyChar(set), 4);
        IString::WideSet upper{u"AB", -1};
        EXPECT_EQ(banana->countAnyChar(upper), 0);
        EXPECT_EQ(banana->countAnyCharIgnoreCase(upper), 4);
    }
}

// ---------------------------------------------------------------------------------------------
// Trimming

TEST(StringOpsTrim, TrimsAreSlicesOrTheEmptyLatin1String) {
    for (Enc e : allEncodings()) {
        SCOPED_TRACE(encName(e));
        // The text made of blanks and the text that was empty from the start must give the same
        // kind of result, so callers need not tell them apart.
        for (const char16_t* nothingLeft : {u"   ", u""}) {
            P<IString> t = make(e, nothingLeft)->trim(u' ');
            EXPECT_TRUE(t->isEmpty());
            // Empty and null are different states: a trim that removes everything still gives a
            // string.
            EXPECT_FALSE(t->isNull());
            EXPECT_EQ(t->getEncodingId(), kEncodingLatin1);
        }
        String abc = make(e, u"abc");
        P<IString> same = abc->trim(u' ');
        // Even where nothing is cut off the result is a new slice, so comparing pointers does not
        // tell whether anything was trimmed. replaceAll() differs: it returns the same object when
        // it finds nothing.
        EXPECT_NE(same.get(), abc.get());
        EXPECT_NE(dynamic_cast<CStringSlice*>(same.get()), nullptr);
        EXPECT_EQ(u16(same), u"abc");

        String padded = make(e, u"  a b  ");
        EXPECT_EQ(u16(padded.trim(u' ')), u"a b");
        EXPECT_EQ(u16(padded->trimStart(u' ')), u"a b  ");
        EXPECT_EQ(u16(padded->trimEnd(u' ')), u"  a b");
        // Both cases of the letter are removed in one run, from "XxaX" two at the front and one at
        // the back, whichever case the argument has.
        EXPECT_EQ(u16(make(e, u"XxaX")->trimIgnoreCase(u'x')), u"a");
        EXPECT_EQ(u16(make(e, u"XxaX")->trimStartIgnoreCase(u'X')), u"aX");
        EXPECT_EQ(u16(make(e, u"XxaX")->trimEndIgnoreCase(u'x')), u"Xxa");
        EXPECT_EQ(make(e, u"xxx")->trimEnd(u'x')->getEncodingId(), kEncodingLatin1);

        String tabs = make(e, u"\t a b \t");
        IString::WideSet ws{u" \t", -1};
        // The order in the set plays no part: the text begins with a tab and then a blank, the set
        // lists the blank first, and both go.
        EXPECT_EQ(u16(tabs->trimAny(ws)), u"a b");
        EXPECT_EQ(u16(tabs->trimAnyStart(ws)), u"a b \t");
        IString::NarrowSet ns{" \t", -1};
        EXPECT_EQ(u16(tabs->trimAnyEnd(ns)), u"\t a b");
        const uint32_t xs[] = {'X', 0};
        IString::CodeSet cs{xs, -1};
        EXPECT_EQ(u16(make(e, u"xXaxX")->trimAnyIgnoreCase(cs)), u"a");
        EXPECT_EQ(u16(make(e, u"xXaxX")->trimAnyStartIgnoreCase(cs)), u"axX");
        EXPECT_EQ(u16(make(e, u"xXaxX")->trimAnyEndIgnoreCase(cs)), u"xXa");
        // The set was first used with a count of -1, and the count found up to the zero is stored
        // in it. The later trims already work with 1.
        EXPECT_EQ(cs.count, 1);
    }
}

// ---------------------------------------------------------------------------------------------
// Editing

TEST(StringOpsEdit, AppendPrependAndReplaceRange) {
    for (Enc e : allEncodings()) {
        SCOPED_TRACE(encName(e));
        String abc = make(e, u"abc");
        P<IString> appended = abc->append(u"");
        // Appending nothing still gives a new object with the same text and encoding, so the
        // caller cannot take the same pointer as a sign of no change.
        EXPECT_NE(appended.get(), abc.get());
        EXPECT_EQ(u16(appended), u"abc");
        EXPECT_EQ(appended->getEncodingId(), abc->getEncodingId());
        EXPECT_TRUE(appended->isTerminated());
        EXPECT_EQ(u16(abc->append("d\xE9")), u"abcd\u00e9");
        EXPECT_EQ(u16(abc->prepend(make(Enc::UTF32, u"<").get())), u"<abc");
        // One character is taken out at index 1 and two are put in, so the lengths need not match.
        // A count of -1 takes out everything up to the end.
        EXPECT_EQ(u16(abc->replaceRange(1, 1, u"XY")), u"aXYc");
        EXPECT_EQ(u16(abc->replaceRange(1, -1, "XY")), u"aXY");
        // A count of 0 takes nothing out, which makes this an insertion before index 1. Start 3,
        // the length of the text, is allowed as well and inserts at the end.
        EXPECT_EQ(u16(abc->replaceRange(abc->getPosition(1), 0, u"XY")), u"aXYbc");
        EXPECT_EQ(u16(abc->replaceRange(3, 0, u"!")), u"abc!");
        EXPECT_EQ(abc->replaceRange(0, 2, u"")->length(), 1);
        // The slice keeps its owner's bytes out of the result.
        String bc = abc.substring(1, -1);
        EXPECT_EQ(u16(bc->append(u"!")), u"bc!");
    }
}

TEST(StringOpsEdit, CharactersTheEncodingCannotStore) {
    const uint32_t surrogate[] = {0xD800, 0};
    // The value is given in UTF-32 because that encoding stores a lone half of a pair as a
    // character. In UTF-16 text the decoder would skip it.
    String lone(surrogate);
    // Code page: the edit is made on a UTF-8 copy, also with non-ASCII text before it.
    String cp = String(u"\u00e9-").toCodePage();
    P<IString> widened = cp->append(lone.get());
    EXPECT_EQ(widened->getEncodingId(), kEncodingUTF8);
    // The whole text is compared, so the U+00E9 before the edit must survive the change of
    // encoding and not just the appended value.
    EXPECT_EQ(chars(String(widened)), U"\u00e9-\xD800");
    EXPECT_EQ(widened->length(), 3);
    // UTF-16 cannot hold a lone surrogate either.
    P<IString> from16 = make(Enc::UTF16, u"ab")->replaceRange(1, 0, lone.get());
    EXPECT_EQ(from16->getEncodingId(), kEncodingUTF8);
    EXPECT_EQ(chars(String(from16)), U"a\xD800" "b");
    // Latin-1 stores a question mark.
    EXPECT_EQ(bytes(String(make(Enc::Latin1, u"a")->append(u"\u20ac"))), "a?");
    // Above U+10FFFF only UTF-32 stores the value; elsewhere it is dropped, and nothing loops.
    const uint32_t huge[] = {0x110000, 0};
    String tooBig(huge);
    // The characters and the length are checked apart: a dropped value must not be counted either,
    // or the length would be 3 for a text of two characters.
    EXPECT_EQ(u16(make(Enc::UTF8, u"ab")->append(tooBig.get())), u"ab");
    EXPECT_EQ(make(Enc::UTF8, u"ab")->append(tooBig.get())->length(), 2);
    EXPECT_EQ(make(Enc::UTF16, u"ab")->append(tooBig.get())->length(), 2);
    EXPECT_EQ(make(Enc::UTF32, u"ab")->append(tooBig.get())->length(), 3);
}

TEST(StringOpsEdit, StringOperators) {
    String s(u"mid");
    EXPECT_EQ(u16("<" + s), u"<mid");
    EXPECT_EQ(u16(u"[" + s), u"[mid");
    EXPECT_EQ(u16(s + ">"), u"mid>");
    EXPECT_EQ(u16(s + String(u"\U0001F600")), u"mid\U0001F600");
    EXPECT_EQ(u16(s.plusWide(u"!")), u"mid!");
    String t = s;
    // The += operators give t a new value and leave s as it was, although t started as a copy of
    // s. The last check would fail if the two shared text that is changed in place.
    t += String(u"1");
    t += "2";
    t.appendWide(u"3");
    EXPECT_EQ(u16(t), u"mid123");
    EXPECT_EQ(u16(s), u"mid");
}

// ---------------------------------------------------------------------------------------------
// Replacing

TEST(StringOpsReplace, NothingFoundGivesTheSameObject) {
    for (Enc e : allEncodings()) {
        SCOPED_TRACE(encName(e));
        String s = make(e, u"banana");
        // The pointers are compared, so a copy with the same characters is not enough. Callers can
        // use this to see whether anything was replaced.
        EXPECT_EQ(s->replaceAll(u"x", u"y").get(), s.get());
        EXPECT_EQ(s->replaceAll(u"", u"y").get(), s.get());
        EXPECT_EQ(s->replaceAll(u'x', u'y').get(), s.get());
        IString::NarrowSet none{"xyz", -1};
        EXPECT_EQ(s->replaceAnyChar(none, u'-').get(), s.get());
        EXPECT_EQ(s.replaceStrings(String(u"q"), String(u"r")).get(), s.get());
    }
}

TEST(StringOpsReplace, EveryNonOverlappingOccurrence) {
    for (Enc e : allEncodings()) {
        SCOPED_TRACE(encName(e));
        String text = make(e, u"%FILE% and %FILE%");
        String filled = text.replaceWide(u"%FILE%", u"a.txt");
        EXPECT_EQ(u16(filled), u"a.txt and a.txt");
        // Two matches of 6 characters become 5 each around the 5 characters of " and ", so 17
        // turns into 15. The length is checked because it has to be brought up to date with the
        // text.
        EXPECT_EQ(filled.length(), 15);
        EXPECT_EQ(filled->getEncodingId(), text->getEncodingId());
        EXPECT_EQ(u16(text.replaceNarrow("%FILE%", "\xE9")), u"\u00e9 and \u00e9");
        EXPECT_EQ(u16(text.replaceStrings(make(Enc::UTF32, u"%FILE%"), String(u""))), u" and ");
        // The match at 0 uses up two letters, and the third alone is no match, hence "ba".
        EXPECT_EQ(u16(make(e, u"aaa")->replaceAll(u"aa", u"b")), u"ba");
        EXPECT_EQ(u16(make(e, u"abAB")->replaceAllIgnoreCase("aB", "x")), u"xx");

        String banana = make(e, u"banana");
        EXPECT_EQ(u16(banana->replaceAll(u'a', u'o')), u"bonono");
        EXPECT_EQ(u16(banana->replaceAllIgnoreCase(u'A', u'o')), u"bonono");
        const char16_t* list[] = {u"an", u"b", nullptr};
        IString::WideList l{list, -1};
        // The matches are b at 0 and an at 1 and 3. Each becomes one X and the a at the end stays,
        // which gives "XXXa".
        EXPECT_EQ(u16(banana->replaceAny(l, u"X")), u"XXXa");
        EXPECT_EQ(l.count, 2);
        const char* upper[] = {"AN"};
        IString::NarrowList ul{upper, 1};
        EXPECT_EQ(u16(banana->replaceAnyIgnoreCase(ul, "-")), u"b--a");
        String dash(u"-");
        IString::NarrowSet set{"an", -1};
        // Each character of the set is replaced on its own, so the five letters after the b give
        // five dashes and not one per run.
        EXPECT_EQ(u16(banana->replaceAnyChar(set, dash.get())), u"b-----");
        EXPECT_EQ(u16(banana->replaceAnyChar(set, u'*')), u"b*****");
        IString::CodeSet cs{reinterpret_cast<const uint32_t*>(U"B"), -1};
        EXPECT_EQ(u16(banana->replaceAnyCharIgnoreCase(cs, dash.get())), u"-anana");
        EXPECT_EQ(u16(banana->replaceAnyCharIgnoreCase(cs, u'c')), u"canana");
    }
}

TEST(StringOpsReplace, ReplacementTheEncodingCannotStore) {
    EXPECT_EQ(bytes(String(make(Enc::Latin1, u"a-b")->replaceAll(u'-', 0x20ACu))), "a?b");
    // These encodings cannot store a lone half of a pair, so the result moves to UTF-8 as it does
    // for append(). Latin-1 does not move and writes a question mark instead.
    for (Enc e : {Enc::CodePage, Enc::UTF16, Enc::Wide}) {
        SCOPED_TRACE(encName(e));
        P<IString> r = make(e, u"\u00e9-b")->replaceAll(u'-', 0xD800u);
        EXPECT_EQ(r->getEncodingId(), kEncodingUTF8);
        EXPECT_EQ(chars(String(r)), U"\u00e9\xD800" "b");
    }
    P<IString> dropped = make(Enc::UTF8, u"a-b")->replaceAll(u'-', 0x110000u);
    // The hyphen is removed although its replacement cannot be stored, so the match leaves nothing
    // behind and the length falls from 3 to 2.
    EXPECT_EQ(u16(dropped), u"ab");
    EXPECT_EQ(dropped->length(), 2);
    EXPECT_EQ(make(Enc::UTF32, u"a-b")->replaceAll(u'-', 0x110000u)->length(), 3);
}

// ---------------------------------------------------------------------------------------------
// Case mapping

TEST(StringOpsCase, MappingThroughTheCaseTable) {
    for (Enc e : allEncodings()) {
        SCOPED_TRACE(encName(e));
        String lower = make(e, u"abc \u00e9");
        // With nothing to change the same object comes back. U+00E9 is a small letter already, so
        // it must not cause a copy.
        EXPECT_EQ(lower->toLowerCase().get(), lower.get());
        String empty = make(e, u"");
        EXPECT_EQ(empty->toUpperCase().get(), empty.get());
        String mixed = make(e, u"\u00c0\u00c9x");
        P<IString> l = mixed->toLowerCase();
        EXPECT_EQ(u16(l), u"\u00e0\u00e9x");
        EXPECT_EQ(l->getEncodingId(), mixed->getEncodingId());
        EXPECT_EQ(l->length(), 3);
        EXPECT_EQ(u16(mixed.toLower()), u"\u00e0\u00e9x");
        // The mapping gives one character for one. U+00DF, whose usual capital form is the two
        // letters SS, stays as it is and the text keeps its length.
        EXPECT_EQ(u16(make(e, u"stra\u00dfe")->toUpperCase()), u"STRA\u00dfE");
    }
    for (Enc e : encodingsFor(u"\u01c5\u03c2\u0130")) {
        SCOPED_TRACE(encName(e));
        String s = make(e, u"\u01c5\u03c2\u0130");
        // U+01C5 is a title-case letter and changes in both directions, to U+01C6 and to U+01C4.
        // The final sigma U+03C2 is a small letter already, and U+0130 becomes a plain i, without
        // a combining dot after it.
        EXPECT_EQ(u16(s->toLowerCase()), u"\u01c6\u03c2i");
        // U+03C2 becomes the ordinary capital sigma U+03A3, so lower-casing the result would not
        // bring the final form back. U+0130 is a capital already and stays.
        EXPECT_EQ(u16(s->toUpperCase()), u"\u01c4\u03a3\u0130");
    }
    // U+00FF upper-cases to U+0178, which Latin-1 writes as "?".
    EXPECT_EQ(bytes(String(make(Enc::Latin1, u"\u00ff")->toUpperCase())), "?");
    EXPECT_EQ(u16(make(Enc::UTF8, u"\u00ff")->toUpperCase()), u"\u0178");
    P<IString> cp = make(Enc::CodePage, u"\u00ff")->toUpperCase();
    // The code page is UTF-8 here and can hold U+0178, so the result has no reason to change its
    // encoding.
    EXPECT_EQ(cp->getEncodingId(), kEncodingCodePage);
    EXPECT_EQ(u16(cp), u"\u0178");
}
}  // namespace
