// The editor's error kinds and the extra parameter sets that become filter parameters.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "med/services/ExtraParams.h"
#include "med_test_support.h"
#include "moviedisc/infilexml/Node.h"
#include "wxutil/EditorError.h"

namespace {

using med::CError;

// Kinds 9, 10, 16 and 17 lie between named ones but have no name, so gaps must answer "unknown"
// just as negative numbers and 20 do. getCode still returns the number it was given, so an unnamed
// kind is not lost.
TEST(Error, KindNamesFollowTheTable) {
    const struct {
        int32_t kind;
        const char* name;
    } cases[] = {{0, "FileNotFoundError"}, {1, "DivadAvidav_KMFError"}, {2, "InternalError"}, {3, "MissingPlugin"},
                 {4, "MissingResource"}, {5, "AnimationMissing"}, {6, "AnimationError"}, {7, "XMLError"},
                 {8, "FileNotReadable"}, {9, "unknown"}, {10, "unknown"}, {11, "FreeImageError"},
                 {12, "ProjectXmlError"}, {16, "unknown"}, {17, "unknown"}, {18, "AnvilError"},
                 {19, "CouldNotCreateDirectory"}, {20, "unknown"}, {-1, "unknown"}, {-7, "unknown"}};
    for (const auto& c : cases) {
        CError error(c.kind, "x");
        EXPECT_EQ(error.getCode(), c.kind);
        EXPECT_STREQ(error.getWhat(), c.name) << c.kind;
    }
}

TEST(Error, TextsAreUtf8OrNull) {
    // An empty text comes back as a null pointer, not as "", so whoever reads getString or getXML
    // has to test for null before using it as a C string.
    CError empty(2, wxString());
    EXPECT_EQ(empty.getString(), nullptr);
    EXPECT_EQ(empty.getXML(), nullptr);
    CError text(0, wxString::FromUTF8("file:///Bilder/Bär.jpg"));
    // The expected text is spelled as the UTF-8 bytes C3 A4, independent of the source file's
    // encoding. The r ends the hex escape because it is no hex digit; a letter from a to f there
    // would be read as part of it.
    EXPECT_STREQ(text.getString(), "file:///Bilder/B\xC3\xA4r.jpg");
    EXPECT_EQ(text.getXML(), nullptr);
}

// A default error has code -1 and no text, so it can be told from kind 0, which is a real kind.
TEST(Error, DefaultIsUnknownAndCopiesKeepEverything) {
    CError unset;
    EXPECT_EQ(unset.getCode(), -1);
    EXPECT_STREQ(unset.getWhat(), "unknown");
    EXPECT_EQ(unset.getString(), nullptr);
    CError held;
    // The temporary is gone after this statement. The checks below read the text through a further
    // copy, so they hold only if assignment and copying keep the text alive rather than a pointer
    // into the temporary.
    held = CError(12, "bad duration");
    CError copy(held);
    EXPECT_EQ(copy.getCode(), 12);
    EXPECT_STREQ(copy.getString(), "bad duration");
    EXPECT_STREQ(copy.getWhat(), "ProjectXmlError");
    // Through the interface, as the error report reads it, and ended with destroy.
    med::IError* owned = new CError(19, "no folder");
    EXPECT_STREQ(owned->getWhat(), "CouldNotCreateDirectory");
    owned->destroy();
}

TEST(Error, ThrownByValueCaughtByReference) {
    try {
        throw CError(4, "skin bitmap");
    } catch (CError& e) {
        EXPECT_EQ(e.getCode(), 4);
        // Leaving from the handler is what passes the test; control gets to FAIL only if the try
        // block ends without an exception.
        return;
    }
    FAIL();
}

// One value of each class, in a fixed order. The printed filter is compared with a data file and
// AddAllSharesTheValuesInOrder lists the names in this order, so a changed value needs a new data
// file and a changed name or order needs both updated.
vesk::P<med::CExtraParamsImpl> fiveValues() {
    auto params = vesk::create<med::CExtraParamsImpl>();
    params->add(vesk::create<med::CExtraParamsBooleanValue>("noAlpha", true));
    params->add(vesk::create<med::CExtraParamsFloatValue>("zoom", 1.25));
    params->add(vesk::create<med::CExtraParamsIntegerValue>("frames", -12));
    // The umlauts, the ampersand and the angle brackets make the printed XML depend on correct
    // encoding and escaping; the space in the next value's path does the same for the URI.
    params->add(vesk::create<med::CExtraParamsStringValue>("title", wxString::FromUTF8("Grüße & <Ende>")));
    params->add(vesk::create<med::CExtraParamsURIValue>("image", wxFileName("/home/u/Bilder/a b.png")));
    return params;
}

// Reads in binary so that the comparison is byte for byte, line ends included. A file that cannot
// be opened yields an empty string, which shows up as a failed comparison and not as an error of
// its own.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ExtraParams, FiveClassesPrintAsOneFilter) {
    auto filter = vesk::create<moviedisc::infilexml::CFilter>(2.5, vesk::String("kenburns"));
    // The set is a temporary and is released after this statement, while the filter is printed
    // later, so the filter's parameters must not need the set to stay alive.
    fiveValues()->addToFilter(filter.get());
    ASSERT_EQ(filter->getParameters().size(), 5u);
    std::string printed = moviedisc::infilexml::toXmlText(filter.get(), "filter").toStdString();
    EXPECT_EQ(printed, readFile(MED_TEST_DATA "/extra_params_filter.xml"));
}

TEST(ExtraParams, FindTakesTheFirstExactName) {
    auto params = vesk::create<med::CExtraParamsImpl>();
    params->add(vesk::create<med::CExtraParamsStringValue>("text", "first"));
    params->add(vesk::create<med::CExtraParamsStringValue>("text", "second"));
    // find hands back the common value type, so the text is reached through a cast; the cast gives
    // null for another class, which the next line rules out before the pointer is used.
    auto found = vesk::dynamicCast<med::CExtraParamsStringValue>(params->find("text"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->getText(), "first");
    // Case and length both count: neither "Text" nor the shorter "tex" matches "text", and a miss
    // is an empty pointer.
    EXPECT_FALSE(params->find("Text"));
    EXPECT_FALSE(params->find("tex"));
    // Found values are shared, so a change shows in the set.
    found->setText("changed");
    EXPECT_EQ(vesk::dynamicCast<med::CExtraParamsStringValue>(params->find("text"))->getText(), "changed");
}

TEST(ExtraParams, AddAllSharesTheValuesInOrder) {
    auto params = fiveValues();
    auto combined = vesk::create<med::CExtraParamsImpl>();
    combined->add(vesk::create<med::CExtraParamsIntegerValue>("first", 1));
    combined->addAll(*params);
    // Comparing addresses rather than contents tells shared values from equal copies.
    EXPECT_EQ(combined->find("zoom").get(), params->find("zoom").get());
    auto filter = vesk::create<moviedisc::infilexml::CFilter>();
    combined->addToFilter(filter.get());
    // This has to stop the test on failure, since the loop below indexes six parameters without a
    // check of its own.
    ASSERT_EQ(filter->getParameters().size(), 6u);
    const char* names[] = {"first", "noAlpha", "zoom", "frames", "title", "image"};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(filter->getParameters()[i]->getName().toStdString(), names[i]);
    // An empty set adds nothing.
    auto none = vesk::create<moviedisc::infilexml::CFilter>();
    vesk::create<med::CExtraParamsImpl>()->addToFilter(none.get());
    EXPECT_TRUE(none->getParameters().empty());
}

}  // namespace

MED_TEST_MAIN("med_error_test")
