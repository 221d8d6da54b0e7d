#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/Localize.h"
#include "vesk/NumericComparer.h"
#include "vesk/String.h"
#include "vesk/StringLocalizer.h"
#include "vesk/Tokenizer.h"
#include "vesk/URI.h"
#include "string_test_support.h"

using namespace vesk;
using namespace vesk::test;

namespace {

using Token = std::optional<std::string>;  // nullopt: the null String
constexpr std::nullopt_t null = std::nullopt;

Token tokenOf(const String& s) {
    if (s.isNull()) return null;
    return s.toStdString();
}

String str(const char* utf8) { return String::fromStdString(utf8); }

}  // namespace

TEST(Tokenizer, SplitsAtTheSeparator) {
    struct Case {
        const char* text;
        char16_t separator;
        std::vector<Token> tokens;
    };
    const Case cases[] = {
        {"a/b/c", u'/', {"a", "b", "c"}},
        {"/a", u'/', {null, "a"}},
        {"a//b", u'/', {"a", null, "b"}},
        {"a,,b", u',', {"a", null, "b"}},
        {"a,", u',', {"a"}},
        {",", u',', {null}},
        {"", u'/', {}},
        {"abc", u'/', {"abc"}},
        {"x=1&y=\xC3\xA9&", u'&', {"x=1", "y=\xC3\xA9"}},
        {"\xE2\x82\xAC|\xF0\x9F\x98\x80", u'|', {"\xE2\x82\xAC", "\xF0\x9F\x98\x80"}},
    };
    for (const Case& c : cases) {
        CStringTokenizerEnum tokenizer(str(c.text), c.separator);
        EXPECT_EQ(tokenizer.countTokens(), int32_t(c.tokens.size())) << c.text;
        std::vector<Token> read;
        while (tokenizer.hasMoreTokens()) read.push_back(tokenOf(tokenizer.nextToken()));
        EXPECT_EQ(read, c.tokens) << c.text;
        // Past the end it keeps answering the null String.
        EXPECT_TRUE(tokenizer.nextToken().isNull()) << c.text;
        EXPECT_FALSE(tokenizer.hasMoreTokens()) << c.text;
    }
}

TEST(Tokenizer, CountsTheWholeTextWhereverItStands) {
    String source = str("a/b/c");
    CStringTokenizerEnum tokenizer(source, u'/');
    tokenizer.nextToken();
    tokenizer.nextToken();
    EXPECT_EQ(tokenizer.countTokens(), 3);
    EXPECT_EQ(tokenOf(tokenizer.nextToken()), Token("c"));
    EXPECT_EQ(tokenizer.countTokens(), 3);
}

TEST(LineTokenizer, SplitsLinesAndDropsCarriageReturns) {
    struct Case {
        const char* text;
        std::vector<Token> lines;
    };
    const Case cases[] = {
        {"x\r\n\r\ny", {"x", null, "y"}},
        {"a\r\nb\n", {"a", "b"}},
        {"\n", {null}},
        {"\n\nz", {null, null, "z"}},
        {"", {}},
        {"one line", {"one line"}},
        {"a\rb\r", {"ab"}},
        {"\r\r\n", {null}},
    };
    for (const Case& c : cases) {
        P<CStringLineTokenizerEnum> lines = create<CStringLineTokenizerEnum>(str(c.text));
        std::vector<Token> read;
        while (lines->hasMoreLines()) read.push_back(tokenOf(lines->nextLine()));
        EXPECT_EQ(read, c.lines) << c.text;
        EXPECT_TRUE(lines->nextLine().isNull());
    }
}

TEST(NumericComparer, NaturalOrder) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
        bool ignoreCase;
    };
    const Case cases[] = {
        {"img12", "img9", 1, true},
        {"file2", "file10", -1, true},
        {"Img9", "img9", 0, true},
        {"a1b", "a1", 1, true},
        {"a", "1", 1, true},
        {"a007", "a7", 0, true},
        {"abc", "abc1", -1, true},
        {"10x", "x", -1, true},
        {"", "a", -1, true},
        {"", "", 0, true},
        {"\xC3\x84pfel2", "\xC3\xA4pfel10", -1, true},
        {"B", "a", 1, true},
        {"B", "a", -1, false},
        {"Img9", "img9", -1, false},
        {"x1y2", "x1y10", -1, false},
        // Digit runs of any length never overflow: 32-bit arithmetic would wrap these.
        {"v4294967296", "v1", 1, true},
        {"v2147483648", "v1", 1, true},
        {"x99999999999999999999", "x100000000000000000000", -1, true},
        {"x00000000000000000000000000001", "x2", -1, true},
    };
    for (const Case& c : cases) {
        CNumericBasedStringComparer comparer(c.ignoreCase);
        const int ab = comparer.compare(str(c.a), str(c.b));
        const int ba = comparer.compare(str(c.b), str(c.a));
        EXPECT_EQ((ab > 0) - (ab < 0), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ((ba > 0) - (ba < 0), -c.sign) << c.b << " vs " << c.a;
    }
}

TEST(NumericComparer, ComparesCharactersWhateverTheEncoding) {
    const unsigned char utf8Bytes[] = {'1', 0xFF, '9'};  // the stray byte is no character
    struct Case {
        const char* label;
        String a, b;
        int sign;
        bool ignoreCase;
    };
    const Case cases[] = {
        {"wide and UTF-8", String(u"file10"), str("file10"), 0, false},
        {"Latin-1 and UTF-8", String::copyFromLatin1("caf\xE9" "2", -1), str("caf\xC3\xA9" "10"), -1, false},
        {"Latin-1 and wide, ignoring case", String::copyFromLatin1("\xC9t\xC9 9", -1), String(u"\u00e9t\u00e9 9"), 0,
         true},
        {"UTF-32 and code page", String::copyFromUTF32(reinterpret_cast<const uint32_t*>(U"x\u20ac3"), -1),
         String::copyFromCodePage("x\xE2\x82\xAC" "03", -1), 0, false},
        {"a skipped byte joins the digits", String::copyFromUTF8(utf8Bytes, 3), str("13"), 1, false},
        {"an escaped code-page byte splits them", String::copyFromCodePage("1\xFF" "9", 3), str("13"), -1, false},
    };
    for (const Case& c : cases) {
        CNumericBasedStringComparer comparer(c.ignoreCase);
        const int ab = comparer.compare(c.a, c.b);
        const int ba = comparer.compare(c.b, c.a);
        EXPECT_EQ((ab > 0) - (ab < 0), c.sign) << c.label;
        EXPECT_EQ((ba > 0) - (ba < 0), -c.sign) << c.label;
    }
}

namespace {

// Names in every encoding, slices and units the decoder skips or escapes, with a label each.
struct Names {
    std::vector<String> strings;
    std::vector<std::string> labels;
};

Names namesInEveryEncoding() {
    std::vector<std::u16string> texts = {u"IMG_0012.jpg", u"img_12.JPG", u"IMG_12 (2).jpg", u"Clip 9", u"clip 10",
                                         u"\u00c4pfel 3", u"\u00e4pfel 03", u"\u00e4pfel 3b", u"Stra\u00dfe 7",
                                         u"\u65e5\u672c 2", u"\U0001F600 1", u"\U0001F600 01x", u"x\u212A1",
                                         u"xk1", u"", u"10", u"9", u"a-1", u"a_1", u"a[1", u"A@1", u"z"};
    // Every ASCII character beside a letter and a digit, so that folding ASCII in place is checked whole.
    for (char16_t c = 1; c < 0x80; ++c) texts.push_back(std::u16string(u"q") + c + u"5");
    std::vector<String> strings;
    std::vector<std::string> labels;
    for (const std::u16string& t : texts) {
        for (Enc e : allEncodings()) {
            bool latin1 = true;
            for (char16_t c : t) latin1 = latin1 && c <= 0xFF;
            if (e == Enc::Latin1 && !latin1) continue;
            strings.push_back(make(e, t.c_str()));
            labels.push_back(String(t.c_str()).toStdString() + "/" + encName(e));
        }
        // A slice of a longer text.
        const String longer = String((u"<" + t + u">").c_str(), copyText).toUTF8();
        strings.push_back(longer.substring(1, longer.length() - 1));
        labels.push_back(String(t.c_str()).toStdString() + "/slice");
    }
    // Units the decoder skips or reads as escapes.
    const unsigned char stray[] = {'1', 0xFF, '9'};
    const char16_t lone[] = {u'1', 0xD800, u'9', 0};
    const char16_t pair[] = {u'a', 0xD83D, 0xDE00, u'2', 0};
    strings.push_back(String::copyFromUTF8(stray, 3));
    labels.push_back("1<FF>9/UTF8");
    strings.push_back(String::copyFromCodePage("1\xFF" "9", 3));
    labels.push_back("1<FF>9/CodePage");
    strings.push_back(String(lone, copyText));
    labels.push_back("1<D800>9/Wide");
    strings.push_back(String(pair, copyText));
    labels.push_back("a<pair>2/Wide");
    return {strings, labels};
}

}  // namespace

// Names are read in place where their units are characters; the order is the one of their decoded
// characters (a UTF-32 copy, which is always decoded), whatever the two encodings.
TEST(NumericComparer, ReadingInPlaceGivesTheOrderOfTheDecodedCharacters) {
    const auto [strings, labels] = namesInEveryEncoding();
    // Ignoring case, two ASCII characters between the same runs order as the case table lowers them.
    CNumericBasedStringComparer blind(true);
    for (uint32_t a = 1; a < 0x80; ++a) {
        for (uint32_t b = 1; b < 0x80; ++b) {
            if ((a >= '0' && a <= '9') || (b >= '0' && b <= '9')) continue;
            const int la = int(g_caseTable.toLower(a)), lb = int(g_caseTable.toLower(b));
            const int got = blind.compare(String::fromStdString(std::string("q") + char(a) + "5"),
                                          String::fromStdString(std::string("q") + char(b) + "5"));
            ASSERT_EQ((got > 0) - (got < 0), (la > lb) - (la < lb)) << a << " vs " << b;
        }
    }
    for (bool ignoreCase : {false, true}) {
        CNumericBasedStringComparer comparer(ignoreCase);
        for (size_t i = 0; i < strings.size(); ++i) {
            for (size_t j = 0; j < strings.size(); ++j) {
                const int got = comparer.compare(strings[i], strings[j]);
                const int decoded = comparer.compare(strings[i].toUTF32(), strings[j].toUTF32());
                ASSERT_EQ((got > 0) - (got < 0), (decoded > 0) - (decoded < 0))
                    << labels[i] << " vs " << labels[j] << (ignoreCase ? " ignoring case" : "");
            }
        }
    }
}

// Names with a long common start are read from their first difference; the values (not only their
// signs) are those of reading the decoded characters run by run from the start.
TEST(NumericComparer, ReadingFromTheFirstDifferenceGivesTheSameValues) {
    const char* const texts[] = {
        "holiday-2023-08-14 (1).jpg", "holiday-2023-08-14 (12).jpg", "holiday-2023-08-14", "holiday-2023-08-14x",
        "holiday-2023-08-14 x 7", "holiday-2023-08-1", "holiday-2023-08-140", "holiday-2023-08-0014",
        "holiday-", "holiday-a", "holiday-7", "holiday-7 b 9", "holiday-", "HOLIDAY-2023", "holiday",
        "IMG_12345678.jpg", "IMG_12345679.jpg", "IMG_1234567.jpg", "IMG_123456780", "IMG_12345678",
        "IMG_12345678 (2)", "IMG_12345678a", "IMG_", "IMG_0", "IMG_00", "img_12345678.JPG",
        "abcdefgh", "abcdefghi", "abcdefgh1", "abcdefgh1x", "abcdefgh1x2", "abcdefg", "abcdefgh\xC3\xA9",
        "abcdefgh\xC3\xA9" "1", "abcdefgh1\xC3\xA9", "abcdefgh12\xC3\xA9" "3", "abcdefgh12" "3", "12345678",
        "123456789", "12345678a", "0000000012345678", "", "a", "1",
    };
    for (bool ignoreCase : {false, true}) {
        CNumericBasedStringComparer comparer(ignoreCase);
        for (const char* a : texts) {
            for (const char* b : texts) {
                const int got = comparer.compare(str(a), str(b));
                const int decoded = comparer.compare(str(a).toUTF32(), str(b).toUTF32());
                ASSERT_EQ(got, decoded) << a << " vs " << b << (ignoreCase ? " ignoring case" : "");
            }
        }
    }
}

TEST(NumericComparer, SortsFileNames) {
    std::vector<String> names;
    for (const char* n : {"file10.txt", "File2.txt", "file1.txt", "file02b.txt", "a", "file2a.txt", "10", "9"})
        names.push_back(str(n));
    IStringComparer* comparer = CNumericBasedStringComparer::getInstance();
    ASSERT_EQ(comparer, CNumericBasedStringComparer::getInstance());
    std::stable_sort(names.begin(), names.end(),
                     [&](const String& a, const String& b) { return comparer->compare(a, b) < 0; });
    std::vector<std::string> sorted;
    for (const String& s : names) sorted.push_back(s.toStdString());
    EXPECT_EQ(sorted, (std::vector<std::string>{"9", "10", "a", "file1.txt", "File2.txt", "file2a.txt",
                                                "file02b.txt", "file10.txt"}));
}

// Sorting by keys gives the comparer's order: every pair of keys orders as compare() orders the names,
// and order() lists them as a stable sort by compare() does, either way round.
TEST(NumericComparer, SortKeysOrderAsTheComparer) {
    auto [strings, labels] = namesInEveryEncoding();
    const std::string longRun(300, '7');
    const std::u32string wide = U"x\u00e9\u3fff\u4000\U0001F600\U0010FFFF 2";
    for (const std::string& text :
         {std::string("v4294967296"), std::string("x99999999999999999999"), "x" + longRun, "x000" + longRun,
          "x" + longRun + "8", "x" + std::string(254, '1'), "x" + std::string(255, '1'), "x" + std::string(256, '1'),
          std::string("x00000000000000000000000000001"), std::string("a0"), std::string("a00"), std::string("a"),
          std::string("a 0"), std::string("a1b"), std::string("a007"), std::string("a7"), std::string("10x"),
          std::string("abc1"), std::string("abc")}) {
        strings.push_back(str(text.c_str()));
        labels.push_back(text.substr(0, 12) + "/" + std::to_string(text.size()));
    }
    for (size_t cut = 1; cut <= wide.size(); ++cut) {
        strings.push_back(String::copyFromUTF32(reinterpret_cast<const uint32_t*>(wide.c_str()), int32_t(cut)));
        labels.push_back("wide/" + std::to_string(cut));
    }
    for (bool ignoreCase : {false, true}) {
        CNumericBasedStringComparer comparer(ignoreCase);
        std::vector<std::string> keys;
        for (const String& s : strings) keys.push_back(comparer.sortKey(s));
        for (size_t i = 0; i < strings.size(); ++i) {
            for (size_t j = 0; j < strings.size(); ++j) {
                const int got = keys[i].compare(keys[j]);
                const int want = comparer.compare(strings[i], strings[j]);
                ASSERT_EQ((got > 0) - (got < 0), (want > 0) - (want < 0))
                    << labels[i] << " vs " << labels[j] << (ignoreCase ? " ignoring case" : "");
            }
        }
        for (bool descending : {false, true}) {
            std::vector<size_t> expected(strings.size());
            for (size_t i = 0; i < expected.size(); ++i) expected[i] = i;
            std::stable_sort(expected.begin(), expected.end(), [&](size_t a, size_t b) {
                return descending ? comparer.compare(strings[b], strings[a]) < 0
                                  : comparer.compare(strings[a], strings[b]) < 0;
            });
            EXPECT_EQ(comparer.order(strings, descending), expected)
                << (ignoreCase ? "ignoring case" : "with case") << (descending ? ", descending" : "");
        }
    }
}

namespace {

struct Entry {
    const char* key;
    const char* text;
};

P<CStringLocalizer> makeLocalizer(const std::vector<Entry>& entries) {
    P<CStringLocalizer> localizer = create<CStringLocalizer>();
    for (const Entry& e : entries) localizer->setText(str(e.key), e.text ? str(e.text) : String());
    return localizer;
}

}  // namespace

TEST(StringLocalizer, LooksUpTextThenFallbackThenDefault) {
    struct Case {
        const char* label;
        std::vector<Entry> own;
        std::vector<Entry> fallback;  // empty: no fallback
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"own text", {{"app.title", "Titel"}}, {}, "app.title", "Titel"},
        {"empty text is a text", {{"app.title", ""}}, {{"app.title", "Fallback"}}, "app.title", ""},
        {"fallback knows it", {{"other", "x"}}, {{"app.title", "Fallback"}}, "app.title", "Fallback"},
        {"nobody knows it", {}, {{"other", "x"}}, "app.title", "Default"},
        {"no fallback", {}, {}, "app.title", "Default"},
        {"keys are case-sensitive", {{"app.Title", "Titel"}}, {}, "app.title", "Default"},
        {"a null text counts as missing", {{"app.title", nullptr}}, {{"app.title", "Fallback"}}, "app.title",
         "Fallback"},
        {"placeholders stay", {{"app.file", "Datei '%FILE%' fehlt"}}, {}, "app.file", "Datei '%FILE%' fehlt"},
    };
    for (const Case& c : cases) {
        P<CStringLocalizer> localizer = makeLocalizer(c.own);
        if (!c.fallback.empty()) localizer->setFallback(makeLocalizer(c.fallback).get());
        const String answer = localizer->localize(str(c.key), str("Default"));
        EXPECT_FALSE(answer.isNull()) << c.label;
        EXPECT_EQ(answer.toStdString(), c.expected) << c.label;
    }
}

TEST(StringLocalizer, ReplacesClearsAndDropsTheFallback) {
    P<CStringLocalizer> localizer = makeLocalizer({{"k", "one"}});
    P<CStringLocalizer> fallback = makeLocalizer({{"f", "from fallback"}});
    localizer->setFallback(fallback.get());
    localizer->setText(str("k"), str("two"));
    EXPECT_EQ(localizer->localize(str("k"), str("d")).toStdString(), "two");
    EXPECT_EQ(localizer->localize(str("f"), str("d")).toStdString(), "from fallback");
    localizer->clear();
    EXPECT_EQ(localizer->localize(str("k"), str("d")).toStdString(), "d");
    localizer->setFallback(nullptr);
    EXPECT_EQ(localizer->localize(str("f"), str("d")).toStdString(), "d");
}

TEST(StringLocalizer, PlaceholdersAreTheCallersToReplace) {
    struct Case {
        const char* text;
        const char* file;
        const char* expected;
    };
    const Case cases[] = {
        {"Die Datei '%FILE%' fehlt.", "/tmp/a.txt", "Die Datei '/tmp/a.txt' fehlt."},
        {"%FILE% / %FILE%", "x", "x / x"},
        {"%file% bleibt", "x", "%file% bleibt"},
        {"%FILE%%FILE%", "%FILE%", "%FILE%%FILE%"},
    };
    for (const Case& c : cases) {
        P<CStringLocalizer> localizer = makeLocalizer({{"msg", c.text}});
        const String text = localizer->localize(str("msg"), str("unused"));
        EXPECT_EQ(text.replaceStrings(String(u"%FILE%"), str(c.file)).toStdString(), c.expected) << c.text;
    }
}

TEST(StringLocalizer, GlobalLocalizerServesLocalize) {
    P<IStringLocalizer> global = getGlobal<IStringLocalizer>();
    ASSERT_TRUE(global);
    EXPECT_EQ(global.get(), getGlobal<IStringLocalizer>().get());
    EXPECT_EQ(localize(str("test.missing"), str("English")).toStdString(), "English");

    global->setText(str("vesk.CFileNotFoundError.Desc"), str("Die Datei '%FILE%' wurde nicht gefunden."));
    CURI uri(str("file:///tmp/a%20b.txt"));
    CFileNotFoundError error(&uri);
    EXPECT_EQ(error.getText().toStdString(), "Die Datei '/tmp/a b.txt' wurde nicht gefunden.");
    global->clear();
    EXPECT_EQ(localize(str("vesk.CFileNotFoundError.Desc"), str("English")).toStdString(), "English");
}

TEST(StringLocalizer, SerialisesConcurrentCallers) {
    P<CStringLocalizer> localizer = create<CStringLocalizer>();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([localizer, t] {
            const String key = String::fromInt(t);
            for (int i = 0; i < 2000; ++i) {
                localizer->setText(key, String::fromInt(i));
                const String read = localizer->localize(key, String(u"none"));
                if (read.isNull()) ADD_FAILURE() << "null answer";
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(localizer->localize(String::fromInt(t), String(u"")).toStdString(), "1999");
}

TEST(StringLocalizer, AKeyIsFoundWhateverEncodingItIsAskedIn) {
    // Each key in every form: UTF-8, wide, UTF-32, an unterminated slice of a longer wide text, and
    // Latin-1 where the key fits it.
    const char* keys[] = {"app.title", "dlg.Größe", "photo.📷.caption", ""};
    auto forms = [](const char* utf8) {
        const String key = str(utf8);
        std::vector<String> out{key, key.toWChar(), key.toUTF32(), (str("[") + key + str("]")).toWChar().substring(1, key.length() + 1)};
        const String latin1 = key.toLatin1();
        if (latin1.toStdString() == utf8) out.push_back(latin1);
        return out;
    };
    for (const char* key : keys) {
        const std::vector<String> keyForms = forms(key);
        for (size_t set = 0; set < keyForms.size(); ++set) {
            P<CStringLocalizer> localizer = create<CStringLocalizer>();
            localizer->setText(keyForms[set], str("found"));
            localizer->setText(str("app.titles"), str("neighbour"));
            for (size_t ask = 0; ask < keyForms.size(); ++ask)
                EXPECT_EQ(localizer->localize(keyForms[ask], str("missing")).toStdString(), "found")
                    << "'" << key << "' set in form " << set << ", asked in form " << ask;
            // Set again in another form: replaced, not added beside.
            localizer->setText(keyForms[(set + 1) % keyForms.size()], str("again"));
            EXPECT_EQ(localizer->localize(keyForms[set], str("missing")).toStdString(), "again") << key;
        }
    }
}

TEST(StringLocalizer, LocalizeIntoWritesTheSameTextAsLocalize) {
    P<IStringLocalizer> global = getGlobal<IStringLocalizer>();
    ASSERT_TRUE(global);
    global->setText(str("med.test.greeting"), str("Hallo"));
    global->setText(str("med.test.empty"), str(""));
    struct Case {
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"med.test.greeting", "Hallo"},
        {"med.test.empty", ""},
        {"med.test.missing", "English"},
    };
    String out = str("stale");
    for (const Case& c : cases) {
        localizeInto(out, str(c.key), str("English"));
        EXPECT_FALSE(out.isNull()) << c.key;
        EXPECT_EQ(out.toStdString(), c.expected) << c.key;
        EXPECT_EQ(out.toStdString(), localize(str(c.key), str("English")).toStdString()) << c.key;
    }
    global->clear();
    localizeInto(out, str("med.test.greeting"), str("English"));
    EXPECT_EQ(out.toStdString(), "English");
}
