/*
 * Checks the JSON parser and printer against tables of exact texts, then against each other by
 * round trips. Parsed trees are mostly judged by their compact print, so a change in the printer
 * can fail parser cases too. Where the print would hide a difference, such as number kinds or lone
 * surrogates, the tests look into the tree instead. The large tables and the double round trip run
 * inside inEachLocale, because C library number conversions follow the locale's decimal separator.
 * Several tests keep one parser or printer through many calls to show that nothing carries over
 * from one to the next.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/Json.h"
#include "vesk/MemoryStream.h"

#include "test_support.h"

using namespace vesk;
using vesk::test::inEachLocale;

namespace {

// Ok is a tree and Null a null result without an error. The other three name the exception type:
// Parse for CParseError, Json for CJsonParserError, EndOfStream for CEndOfStreamError.
enum class Kind { Ok, Null, Parse, Json, EndOfStream };

struct ParseCase {
    const char* what;
    std::u16string input;
    Kind kind;
    // Not compared for Null and EndOfStream, whose cases leave it empty.
    std::string expected;  // compact print for Ok, error text for the errors
};

std::string compact(IVariant* v) { return CJsonPrinter::printToString(v, false).toStdString(); }

// Each case as UTF-16 text and as UTF-8 text (read in place, byte by byte): both give the same.
void runParseCase(const ParseCase& c) {
    // The length is passed explicitly because one input has a zero unit in the middle; a
    // terminated copy would end there.
    const String wide = String::copyFromWChar(c.input.data(), int(c.input.size()));
    for (const String& text : {wide, wide.toUTF8Unterminated()}) {
    SCOPED_TRACE(std::string(c.what) + (text->getEncodingId() == kEncodingUTF8 ? " (UTF-8)" : " (UTF-16)"));
    try {
        P<IVariant> result = parseJson(text);
        if (c.kind == Kind::Null) {
            EXPECT_EQ(result, nullptr);
            return;
        }
        // Reaching this line with an error kind means the parser accepted what it should have
        // refused, so the message shows what it made of the text.
        ASSERT_EQ(c.kind, Kind::Ok) << "parsed to " << (result ? compact(result.get()) : "null");
        ASSERT_TRUE(result);
        EXPECT_EQ(compact(result.get()), c.expected);
    } catch (const CJsonParserError& e) {
        // C++ takes the first handler that fits, so CJsonParserError stands ahead of CParseError:
        // if the first could be caught as the second, the reverse order would report the wrong
        // kind.
        EXPECT_EQ(c.kind, Kind::Json) << e.getText().toStdString();
        EXPECT_EQ(e.getText().toStdString(), c.expected);
        EXPECT_EQ(e.getType().toStdString(), "JSONParser Error");
    } catch (const CParseError& e) {
        EXPECT_EQ(c.kind, Kind::Parse) << e.getText().toStdString();
        EXPECT_EQ(e.getText().toStdString(), c.expected);
    } catch (const CEndOfStreamError& e) {
        // For this type the kind alone is checked, not the text.
        EXPECT_EQ(c.kind, Kind::EndOfStream) << e.getText().toStdString();
    }
    }
}

// nested(2) is "[[]]": depth opening brackets, then as many closing ones.
std::u16string nested(int depth) { return std::u16string(size_t(depth), u'[') + std::u16string(size_t(depth), u']'); }

}  // namespace

// The parser skips text before the first bracket and ignores what follows the matching one. It
// also takes forms that strict JSON refuses, such as a lone minus, "2.", "1e-+2" and NULL in any
// case, while true and false must be lower case. These leniences are expected behaviour here, so
// tightening the parser fails cases on purpose.
TEST(Json, ParserLeniencesAndErrors) {
    // Positions in error texts count two per UTF-16 unit read, the offending one included. In
    // {"a":1,} the closing brace is the eighth unit, hence 16; a surrogate pair counts as two
    // units, so the ü after the emoji string is at 14. UTF-8 input must report the same numbers
    // although its byte offsets differ. Nesting is accepted to depth 512 and refused at 513, and
    // the run of 100000 brackets must end in that same error instead of exhausting the stack.
    const std::vector<ParseCase> cases = {
        {"empty text", u"", Kind::Null, ""},
        {"no bracket", u"abc", Kind::Parse, "unexpected end of stream"},
        {"leading text skipped", u"x = {}", Kind::Ok, "{}"},
        {"trailing text ignored", u"[1] followed by words", Kind::Ok, "[1]"},
        {"text after a zero unit", std::u16string(u"[1]\0[2", 6), Kind::Ok, "[1]"},
        {"white space everywhere", u" [ 1 ,\t2\r\n, 3 ] ", Kind::Ok, "[1,2,3]"},
        {"array of a space", u"[ ]", Kind::Ok, "[]"},
        {"trailing comma in array", u"[1,]", Kind::Json, "unknown object for parse value"},
        {"trailing comma in object", u"{\"a\":1,}", Kind::Parse,
         "Expected char '\"' not found at postion 16 - found '}'"},
        {"leading zero", u"[0123]", Kind::Parse, "Expected char ']' not found at postion 6 - found '1'"},
        {"lone minus", u"[-]", Kind::Ok, "[0]"},
        {"integers", u"[0, -0, 10, -42, 9223372036854775807]", Kind::Ok, "[0,0,10,-42,9223372036854775807]"},
        {"fractions and exponents stay doubles", u"[1e1, 1e2, 1e-1, 2.5, 3.000001, 1.0, 2.]", Kind::Ok,
         "[10.0,100.0,0.1,2.5,3.000001,1.0,2.0]"},
        {"exponent signs", u"[1.5e+3, 1E-2, 1e-+2]", Kind::Ok, "[1500.0,0.01,0.01]"},
        {"integer beyond 64 bits", u"[123456789012345678901234]", Kind::Ok, "[1.2345678901234569e+23]"},
        {"exponent underflow", u"[1e-999]", Kind::Ok, "[0.0]"},
        {"exponent overflow", u"[1e999]", Kind::Json, "number out of range"},
        {"unicode escapes and a surrogate pair", u"[\"\\u00e4\\uD83D\\uDE00\"]", Kind::Ok,
         "[\"\xC3\xA4\xF0\x9F\x98\x80\"]"},
        {"simple escapes", u"[\"\\\"\\/\\\\\\b\\f\\n\\r\\t\"]", Kind::Ok, "[\"\\\"/\\\\\\b\\f\\n\\r\\t\"]"},
        {"raw control character", u"[\"a\u0001b\"]", Kind::Ok, "[\"a\\u0001b\"]"},
        {"empty string", u"[\"\"]", Kind::Ok, "[\"\"]"},
        {"unknown escape", u"[\"\\x\"]", Kind::Json, "unknown char in excaped string: x"},
        {"bad unicode escape", u"[\"\\u12\"]", Kind::Json, "could not parse unicode escaped string"},
        {"short unicode escape", u"[\"\\u12", Kind::Json, "stream size to small for reading unicode char"},
        {"string ends after backslash", u"[\"abc\\", Kind::Json, "unexspected end of stream"},
        {"string not terminated", u"[\"abc", Kind::Parse, "unexpected end of stream"},
        {"null in any case", u"[null, NULL, nUlL]", Kind::Ok, "[null,null,null]"},
        {"bad null", u"[nul]", Kind::Json, "Expected char 'l' not found at postion 10 - found ']'"},
        {"booleans", u"[true,false]", Kind::Ok, "[true,false]"},
        {"capital boolean", u"[True]", Kind::Json, "could not parse boolean value"},
        {"bad false", u"[falsy]", Kind::Json, "could not parse boolean value"},
        {"boolean cut short", u"[tru", Kind::EndOfStream, ""},
        {"duplicate key keeps the last", u"{\"a\":1,\"a\":2}", Kind::Ok, "{\"a\":2}"},
        {"keys come out sorted", u"{\"b\":1,\"a\":{\"B\":[]}}", Kind::Ok, "{\"a\":{\"B\":[]},\"b\":1}"},
        {"missing colon", u"{\"a\" 1}", Kind::Parse, "Expected char ':' not found at postion 12 - found '1'"},
        {"unquoted key", u"{a:1}", Kind::Parse, "Expected char '\"' not found at postion 4 - found 'a'"},
        {"unknown value", u"[1, @]", Kind::Json, "unknown object for parse value"},
        {"ends inside array", u"[1", Kind::Parse, "end of stream found while advancing ignored chars"},
        {"ends after brace", u"{", Kind::Parse, "end of stream found while advancing ignored chars"},
        {"deepest allowed nesting", nested(512), Kind::Ok,
         std::string(512, '[') + std::string(512, ']')},
        {"too deep", nested(513), Kind::Json, "maximum nesting depth exceeded"},
        {"far too deep", std::u16string(100000, u'['), Kind::Json, "maximum nesting depth exceeded"},
        {"text beyond ASCII and a pair", u"{\"Größe\":[\"äöü\", \"\U0001F600 x\", \"é\\n\U0001F600\"]}", Kind::Ok,
         "{\"Gr\xC3\xB6\xC3\x9F" "e\":[\"\xC3\xA4\xC3\xB6\xC3\xBC\",\"\xF0\x9F\x98\x80 x\",\"\xC3\xA9\\n\xF0\x9F\x98\x80\"]}"},
        {"keys met again in other objects", u"{\"a\":{\"a\":1,\"b\":2},\"b\":[{\"b\":3,\"a\":4}]}", Kind::Ok,
         "{\"a\":{\"a\":1,\"b\":2},\"b\":[{\"a\":4,\"b\":3}]}"},
        {"an escaped key", u"{\"k\\u00e9y\":1,\"k\u00e9y\":2}", Kind::Ok, "{\"k\xC3\xA9y\":2}"},
        {"a lone surrogate", u"[\"a\\uD800b\", \"\\uDC00\", \"\\uD83D\\n\"]", Kind::Ok,
         "[\"ab\",\"\",\"\\n\"]"},
        {"found beyond ASCII", u"{\"ä\" ö1}", Kind::Parse, "Expected char ':' not found at postion 12 - found '\xC3\xB6'"},
        {"found past a pair", u"[\"\U0001F600\" ü]", Kind::Parse, "Expected char ']' not found at postion 14 - found '\xC3\xBC'"},
        {"unknown escape beyond ASCII", u"[\"\U0001F600\\ä\"]", Kind::Json, "unknown char in excaped string: \xC3\xA4"},
        {"boolean cut short by a pair", u"[tr\U0001F600", Kind::Json, "could not parse boolean value"},
        {"boolean cut short by a letter", u"[trä", Kind::EndOfStream, ""},
    };
    inEachLocale([&] {
        for (const ParseCase& c : cases) runParseCase(c);
    });
}

// The compact print drops a lone surrogate, so the parser table cannot tell whether the parser
// kept it. This test reads the strings from the tree itself.
TEST(Json, ALoneSurrogateIsKeptFromEitherText) {
    const std::u16string input = u"[\"a\\uD800b\", \"\\uDC00\"]";
    const String wide = String::copyFromWChar(input.data(), int(input.size()));
    for (const String& text : {wide, wide.toUTF8Unterminated()}) {
        const P<IVariant> tree = parseJson(text);
        auto* array = dynamicCast<CVariantArray>(tree.get());
        ASSERT_NE(array, nullptr);
        // The literal is split because a hex escape takes in as many hex digits as follow: written
        // together, the b would become part of the number.
        EXPECT_EQ(std::u16string(array->getString(0, String()).toWChar().wc_str()), std::u16string(u"a\xD800" u"b"));
        EXPECT_EQ(std::u16string(array->getString(1, String()).toWChar().wc_str()), std::u16string(u"\xDC00"));
    }
}

TEST(Json, NumberKinds) {
    P<IVariant> v = parseJson("[7, 7.0, 7e0, -1.25]");
    auto* array = dynamicCast<CVariantArray>(v);
    ASSERT_NE(array, nullptr);
    EXPECT_NE(dynamicCast<CVariantInt64>(array->get(0)), nullptr);
    EXPECT_NE(dynamicCast<CVariantDouble>(array->get(1)), nullptr);
    EXPECT_NE(dynamicCast<CVariantDouble>(array->get(2)), nullptr);
    auto* d = dynamicCast<CVariantDouble>(array->get(3));
    ASSERT_NE(d, nullptr);
    // Exact comparison works because -1.25 has an exact binary form.
    EXPECT_EQ(d->getValue(), -1.25);
}

TEST(Json, PrintCompactAndPretty) {
    struct Case {
        const char* what;
        // Builds a new tree per call, as the table is walked again for each run of the
        // inEachLocale body.
        std::function<P<IVariant>()> make;
        std::string compact;
        std::string pretty;
    };
    auto mapOfArray = [] {
        P<CVariantMap> map = create<CVariantMap>();
        P<CVariantArray> array = create<CVariantArray>();
        array->add(create<CVariantInt64>(1).get());
        array->add(create<CVariantInt64>(2).get());
        map->put("a", array.get());
        return P<IVariant>(map);
    };
    // A null item is added as it is, which lets a case check how a missing element prints.
    auto arrayOf = [](std::vector<P<IVariant>> items) {
        P<CVariantArray> array = create<CVariantArray>();
        for (auto& item : items) array->add(item.get());
        return P<IVariant>(array);
    };
    const std::vector<Case> cases = {
        {"map of array", mapOfArray, "{\"a\":[1,2]}", "{\n\t\"a\": [\n\t\t1,\n\t\t2\n\t]\n}"},
        {"empty map", [] { return P<IVariant>(create<CVariantMap>()); }, "{}", "{\n\n}"},
        {"empty array", [] { return P<IVariant>(create<CVariantArray>()); }, "[]", "[\n\n]"},
        {"escapes", [] { return P<IVariant>(create<CVariantString>(String(u"q\"\\\t/\u00e4\u0002"))); },
         "\"q\\\"\\\\\\t/\xC3\xA4\\u0002\"", "\"q\\\"\\\\\\t/\xC3\xA4\\u0002\""},
        {"doubles keep their kind and digits",
         [&] {
             // Doubles print with the digits needed to read back the same value: 0.1 stays short,
             // while 0.1 + 0.2 takes seventeen digits. A whole value keeps ".0" or an exponent, so
             // parsing it gives a double again and not an integer.
             return arrayOf({create<CVariantDouble>(0.1), create<CVariantDouble>(1.0),
                             create<CVariantDouble>(1234567.0), create<CVariantDouble>(1e20),
                             create<CVariantDouble>(0.1 + 0.2), create<CVariantDouble>(-2.5e-7)});
         },
         "[0.1,1.0,1234567.0,1e+20,0.30000000000000004,-2.5e-07]",
         "[\n\t0.1,\n\t1.0,\n\t1234567.0,\n\t1e+20,\n\t0.30000000000000004,\n\t-2.5e-07\n]"},
        {"other scalars",
         [&] {
             // -9000000000 does not fit 32 bits. A CVariantNull and a null pointer inside an array
             // both print as null.
             return arrayOf({create<CVariantInt32>(-5), create<CVariantInt64>(-9000000000LL),
                             create<CVariantBoolean>(false), create<CVariantNull>(), nullptr});
         },
         "[-5,-9000000000,false,null,null]", "[\n\t-5,\n\t-9000000000,\n\tfalse,\n\tnull,\n\tnull\n]"},
        {"not finite", [&] { return arrayOf({create<CVariantDouble>(HUGE_VAL)}); }, "[null]", "[\n\tnull\n]"},
        {"top-level scalar", [] { return P<IVariant>(create<CVariantInt64>(3)); }, "3", "3"},
    };
    inEachLocale([&] {
        // One pretty printer runs through the whole table, so a case that left indentation behind
        // would spoil the next one.
        CJsonPrinter pretty(true);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            P<IVariant> tree = c.make();
            EXPECT_EQ(CJsonPrinter::printToString(tree.get(), false).toStdString(), c.compact);
            EXPECT_EQ(pretty.print(tree.get()).toStdString(), c.pretty);  // the indent starts empty again
        }
    });
    // At the top level a null pointer gives a null String, not the text "null" that a null array
    // element gives.
    EXPECT_TRUE(CJsonPrinter::printToString(nullptr, false).isNull());
    // escape returns the bare contents, without surrounding quotes.
    EXPECT_EQ(CJsonPrinter::escape(String(u"a\"b\n")).toStdString(), "a\\\"b\\n");
}

// The printer has to give the same output however a String stores its text, so the cases build
// Strings in different ways: UTF-8, wide and Latin-1 copies, literals and converted text.
TEST(Json, PrintsTextsOfEveryFormAsKeysAndValues) {
    struct Case {
        const char* what;
        String text;
        std::string printed;  // escaped, without quotes
        // Set to false where escape and the printer treat the text differently, as with the
        // invalid byte.
        bool escapeAlike = true;  // escape gives the same text
    };
    // 0xD83D, 0xDE00 is the pair for U+1F600: 0x10000 + (0x3D << 10) + 0x200. The final 0 is
    // needed because the copy is made with length -1.
    const char16_t astral[] = {u'x', 0xD83D, 0xDE00, 0};
    const std::vector<Case> cases = {
        {"UTF-8 copy, ASCII", String::fromStdString("plain"), "plain"},
        {"UTF-8 copy, escapes", String::fromStdString("a\"b\\c\n\x01"), "a\\\"b\\\\c\\n\\u0001"},
        {"UTF-8 copy, beyond ASCII", String::fromStdString("M\xC3\xB6we \xF0\x9F\x98\x80\t"),
         "M\xC3\xB6we \xF0\x9F\x98\x80\\t"},
        // The printer drops a byte that is no character; escape makes it U+FFFD.
        {"UTF-8 copy, invalid bytes", String::copyFromUTF8(reinterpret_cast<const unsigned char*>("a\xFF\"b"), 4),
         "a\\\"b", false},
        {"UTF-8 copy, empty", String::fromStdString(""), ""},
        {"wide copy", String::copyFromWChar(astral, -1), "x\xF0\x9F\x98\x80"},
        {"wide literal", String(u"q\"\u00e4"), "q\\\"\xC3\xA4"},
        {"code-page literal", String("tab\tend"), "tab\\tend"},
        {"Latin-1 copy", String::copyFromLatin1("caf\xE9", -1), "caf\xC3\xA9"},
        {"UTF-8 converted", String(u"\u00fcber").toUTF8(), "\xC3\xBC" "ber"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        P<CVariantMap> map = create<CVariantMap>();
        // The text is used as key and as value, so one print checks both: "plain" must give
        // {"plain":"plain"}.
        map->putString(c.text, c.text);
        EXPECT_EQ(compact(map.get()), "{\"" + c.printed + "\":\"" + c.printed + "\"}");
        if (c.escapeAlike) { EXPECT_EQ(CJsonPrinter::escape(c.text).toStdString(), c.printed); }
    }
}

TEST(Json, PrinterUsedAgainPrintsEachTreesOwnKeys) {
    // Keys freed after one print make room for new ones at the same addresses.
    P<CJsonPrinter> printer = create<CJsonPrinter>(false);
    for (int round = 0; round < 300; ++round) {
        P<CVariantMap> map = create<CVariantMap>();
        const std::string key = "key" + std::to_string(round);
        map->putInt64(String::fromStdString(key), round);
        // round % 7 brings back the keys other0 to other6, so equal texts return in new String
        // objects beside a key that is new in each round.
        map->putInt64(String::fromStdString("other" + std::to_string(round % 7)), 1);
        const std::string printed = printer->print(map.get()).toStdString();
        // The quotes and the colon are part of the search, so key1 cannot be found inside key12.
        ASSERT_NE(printed.find("\"" + key + "\":" + std::to_string(round)), std::string::npos) << printed;
    }
    // One key object shared by many maps prints the same in each.
    const String shared = String::fromStdString("shared\"key");
    P<CVariantArray> list = create<CVariantArray>();
    for (int i = 0; i < 3; ++i) {
        P<CVariantMap> map = create<CVariantMap>();
        map->putInt64(shared, i);
        list->add(map.get());
    }
    EXPECT_EQ(compact(list.get()), "[{\"shared\\\"key\":0},{\"shared\\\"key\":1},{\"shared\\\"key\":2}]");
}

TEST(Json, DoublesRoundTripExactly) {
    // Edge values: negative zero, the smallest subnormal, the largest finite double, and 1.0 /
    // 3.0, whose binary form needs many digits to come back unchanged.
    const double values[] = {0.1, 1.0, -0.0, 5e-324, 1.7976931348623157e308, 123456.789, 1.0 / 3.0, 1e22, 2.0e-5};
    inEachLocale([&] {
        for (double value : values) {
            SCOPED_TRACE(value);
            P<CVariantArray> array = create<CVariantArray>();
            array->add(create<CVariantDouble>(value).get());
            // Pretty printing puts line breaks and tabs around the number, so the parser has to
            // skip them as well.
            String text = CJsonPrinter::printToString(array.get(), true);
            P<IVariant> back = parseJson(text);
            auto* parsed = dynamicCast<CVariantArray>(back);
            ASSERT_NE(parsed, nullptr);
            auto* d = dynamicCast<CVariantDouble>(parsed->get(0));
            // The cast fails if the printer lost the mark of a double: -0.0 written as "-0" would
            // come back as an integer.
            ASSERT_NE(d, nullptr) << text.toStdString();
            double got = d->getValue();
            // Bytes are compared because -0.0 == 0.0 is true, and a lost sign would pass an
            // ordinary comparison.
            EXPECT_EQ(std::memcmp(&got, &value, sizeof got), 0) << text.toStdString();
        }
    });
}

TEST(Json, TreeRoundTripsThroughBothForms) {
    const char* source = "{\"list\":[1,2.5,\"x\\ny\",true,null,{}],\"name\":\"\xC3\xA4\",\"n\":-3}";
    P<IVariant> tree = parseJson(String::fromStdString(source));
    ASSERT_TRUE(tree);
    for (bool pretty : {false, true}) {
        P<IVariant> again = parseJson(CJsonPrinter::printToString(tree.get(), pretty));
        ASSERT_TRUE(again);
        // The prints are compared with each other and not with source, which lists "name" before
        // "n" while printed keys come out sorted.
        EXPECT_EQ(compact(again.get()), compact(tree.get()));
    }
}

TEST(Json, ParsesStreamsAndReusesTheParser) {
    P<CJsonParser> parser = create<CJsonParser>();
    std::u16string text = u"junk {\"k\": [1]}";
    P<CMemoryIOStream> stream = create<CMemoryIOStream>();
    // write counts bytes, so the 15 units of the text are passed as 30. No terminator is written:
    // the parser finds the end by the closing brace.
    stream->write(text.data(), int32_t(text.size() * 2));
    // Writing leaves the position behind the text, so the stream goes back to 0 before it is
    // parsed.
    stream->seek(0);
    P<IVariant> first = parser->parseStream(stream);
    ASSERT_TRUE(first);
    EXPECT_EQ(compact(first.get()), "{\"k\":[1]}");
    // The input ends inside an open array, so the parser is left by an exception part way through.
    // The next parse on the same object must start afresh, without the old text or nesting.
    EXPECT_THROW(parser->parse("[1,"), CParseError);
    P<IVariant> second = parser->parse("[2]");
    ASSERT_TRUE(second);
    EXPECT_EQ(compact(second.get()), "[2]");
}
