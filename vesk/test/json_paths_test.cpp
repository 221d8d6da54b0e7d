// A text is parsed from its characters in place, a stream through the peekable stream: both paths
// must accept the same documents and raise the same errors.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/Json.h"
#include "vesk/StreamAdapters.h"

using namespace vesk;

namespace {

// The compact print of the result, or the error's kind and text.
std::string outcome(const std::function<P<IVariant>()>& parse) {
    try {
        P<IVariant> result = parse();
        return result ? CJsonPrinter::printToString(result.get(), false).toStdString() : "null";
    } catch (const CException& e) {
        return std::string("error ") + typeid(e).name() + ": " + e.getText().toStdString();
    }
}

}  // namespace

TEST(JsonPaths, TextAndStreamGiveTheSameResultsAndErrors) {
    const std::vector<std::u16string> inputs = {
        u"x = {\"a\": [1, 2.5, -3e2, true, false, null, \"\\u00e4\\n\"]}",
        u"[\"\\uD83D\\uDE00\", \"\", {}] trailing",
        u"abc",
        u"{\"a\":1,}",
        u"[0123]",
        u"[nul]",
        u"[tru",
        u"[fals",
        u"[falsy]",
        u"[\"\\u12",
        u"[\"abc\\",
        u"[\"abc",
        u"[1",
        u"{\"a\" 1}",
        u"[1e999]",
        std::u16string(u"[1]\0[2", 6),
        std::u16string(600, u'['),
    };
    P<CJsonParser> parser = create<CJsonParser>();
    for (const std::u16string& input : inputs) {
        String text = String::copyFromWChar(input.data(), int(input.size()));
        std::string fromText = outcome([&] { return parser->parse(text); });
        std::string fromStream = outcome([&] {
            String wide = text.toWChar();
            return parser->parseStream(create<CStringInStream>(wide.wc_str()));
        });
        EXPECT_EQ(fromText, fromStream) << String(text).toStdString();
    }
}

TEST(JsonPaths, UTF8TextReadsAsItsUTF16FormDoes) {
    // Encoded surrogates (ED A0..BF) decode, but the UTF-16 form drops them: each path must drop them.
    const std::vector<std::string> inputs = {
        "[\"\xc3\xa4\xf0\x9f\x98\x80\", 1]",
        "[\"\xed\xa0\xac\", 1]",
        "{\"a\xed\xa0\xac" "b\":1}",
        "{\xed\xa0\xac\"a\":1}",
        "{\"a\":1,\xed\xbf\xbf\"b\":2}",
        "[\xed\xa0\xac 1]",
        "[\"\xed\x9f\xbf\"]",
    };
    P<CJsonParser> parser = create<CJsonParser>();
    for (const std::string& input : inputs) {
        const String utf8 = String::fromStdString(input);
        const String wide = utf8.toWChar();
        EXPECT_EQ(outcome([&] { return parser->parse(utf8); }), outcome([&] { return parser->parse(wide); })) << input;
    }
}
