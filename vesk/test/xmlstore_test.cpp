/*
 * Checks CXmlValueStore, which keeps values as attributes and sub-stores as child elements of one
 * XML file. A case usually writes through one store, then compares the bytes of the file or opens
 * a second store on it and reads the values back. Changes are in the file as soon as a setter
 * returns; no case calls a save. Sub-stores are handles onto elements of the store they came from,
 * so removing the element or reloading that store ends them.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/XmlValueStore.h"

#include "test_support.h"

using namespace vesk;
using vesk::test::inEachLocale;
using vesk::test::names;
using vesk::test::SettingsFileTest;

namespace {

class XmlStoreTest : public SettingsFileTest {
protected:
    XmlStoreTest() : SettingsFileTest("/tmp/vesk_xmlstore_XXXXXX", "settings.xml") {}

    // Each call builds a new store on the same file, so what a second store returns has come
    // through the file and not from the memory of the first.
    P<CXmlValueStore> open(int mode = kValueStoreReadWrite) { return create<CXmlValueStore>(*m_uri, mode); }
};

// A store writes this mark at the start of the file. It is not needed for reading: some cases
// below write files without it, and they open as well.
const std::string kBom = "\xEF\xBB\xBF";

}  // namespace

TEST_F(XmlStoreTest, ExampleStoreSavesByteForByte) {
    P<CXmlValueStore> store = open();
    store->setInt(String(u"volume"), 80);
    store->getSubStore(String(u"recent"), kValueStoreReadWrite)->setInt(String(u"count"), 2);
    // A new file gets the mark but no XML declaration. The sub-store shows that asking for a
    // missing one in read-write mode creates its element.
    const std::string expected = kBom + "<valuestore volume=\"80\">\n\t<recent count=\"2\" />\n</valuestore>\n";
    EXPECT_EQ(readFile(), expected);

    P<CXmlValueStore> back = open(kValueStoreRead);
    EXPECT_EQ(back->getInt(String(u"volume"), 0), 80);
    EXPECT_EQ(back->getSubStore(String(u"recent"), kValueStoreRead)->getInt(String(u"count"), 0), 2);
    EXPECT_EQ(back->printFile(), expected);
}

TEST_F(XmlStoreTest, NamesAreEscapedReversibly) {
    struct Case {
        const char16_t* name;
        const char* written;  // null: only the round trip is checked
    };
    // A character that a name cannot hold becomes its code between double underscores, and a name
    // that cannot start as it is gets "__L__" in front. "2nd pass" turns into
    // "__L__2nd__32__pass", where 32 is the decimal code of the space; the other codes are
    // hexadecimal after an x. Names that already look escaped, such as "__32__", must be altered
    // too, or they would read back as a space. U+00D7 is escaped because XML does not allow it in
    // names, unlike the letters around it.
    const Case cases[] = {
        {u"2nd pass", "__L__2nd__32__pass"},
        {u"-x", "__L__-x"},
        {u"plain", "plain"},
        {u"{6B29FC40-CA47-1067-B31D-00DD010662DA}", "__x7B__6B29FC40-CA47-1067-B31D-00DD010662DA__x7D__"},
        {u"a&b", "a__x26__b"},
        {u"a:b", "a__x3A__b"},
        {u".hidden", "__x2E__hidden"},
        {u"", "__L__"},
        {u"a__L__b", nullptr},
        {u"__32__", nullptr},
        {u"x__x41__", nullptr},
        {u"_ _", nullptr},
        {u"___", nullptr},
        {u"\"<>'=/", nullptr},
        {u"\u00e4\u00d7\u4e2d", "\u00e4__xD7__\u4e2d"},
        {u"tab\tnew\nline", nullptr},
    };
    {
        P<CXmlValueStore> store = open();
        for (const Case& c : cases) {
            store->setString(String(c.name), String(c.name));
            // The same name is used for a value and for a sub-store. One is an attribute and the
            // other an element, so they do not clash.
            store->getSubStore(String(c.name), kValueStoreReadWrite);
            if (c.written) {
                EXPECT_EQ(CXmlValueStore::escapeName(String(c.name)).toStdString(), c.written);
            }
        }
    }
    P<CXmlValueStore> back = open(kValueStoreRead);
    std::vector<std::string> expected;
    for (const Case& c : cases) expected.push_back(String(c.name).toStdString());
    // The lists are compared in order as well, so names come back in the order they were first
    // written.
    EXPECT_EQ(names(back->getValueNames()), expected);
    EXPECT_EQ(names(back->getSubStoreNames()), expected);
    for (const Case& c : cases) {
        EXPECT_EQ(back->getString(String(c.name), String(u"?")).toStdString(), String(c.name).toStdString());
        EXPECT_TRUE(back->hasSubStore(String(c.name)));
    }
    // Files of older versions may hold "__L__" anywhere.
    EXPECT_EQ(CXmlValueStore::unescapeName(String(u"a__L__b")).toStdString(), "ab");
}

TEST_F(XmlStoreTest, ValuesCannotInjectMarkup) {
    const char16_t* values[] = {u"a & b", u"&#x41;", u"</valuestore><x y=\"1\">", u"'\"", u"line\nbreak\ttab\r"};
    {
        P<CXmlValueStore> store = open();
        int i = 0;
        for (const char16_t* v : values) store->setString(String::fromInt(i++).plusWide(u"v"), String(v));
    }
    P<CXmlValueStore> back = open(kValueStoreRead);
    int i = 0;
    for (const char16_t* v : values)
        EXPECT_EQ(back->getString(String::fromInt(i++).plusWide(u"v"), String()).toStdString(), String(v).toStdString());
    // The value with "</valuestore><x" would bring in an element if it were written raw, and an
    // element in the store would be listed here as a sub-store.
    EXPECT_EQ(names(back->getSubStoreNames()).size(), 0u);
}

TEST_F(XmlStoreTest, TypedValuesAndTheirTextForms) {
    inEachLocale([&] {
        P<CXmlValueStore> store = open();
        store->setInt(String(u"i"), -42);
        store->setInt64(String(u"l"), 5000000000LL);
        store->setBool(String(u"b"), true);
        store->setDouble(String(u"d"), 0.123456789);
        store->setDouble(String(u"big"), 1.5e300);
        const unsigned char bytes[] = {0, 1, 2, 250, 255};
        store->storeBinary(String(u"bin"), bytes, 5);
        const std::string file = readFile();
        // Doubles keep six significant digits, so 0.123456789 is stored as 0.123457, and binary
        // data is stored as Base64: 00 01 02 gives "AAEC" and FA FF gives "+v8=". The fixed order
        // also holds when the body runs again on the existing file, because setting a present
        // value replaces it in place.
        EXPECT_NE(file.find("i=\"-42\" l=\"5000000000\" b=\"true\" d=\"0.123457\" big=\"1.5e+300\" bin=\"AAEC+v8=\""),
                  std::string::npos)
            << file;

        P<CXmlValueStore> back = open(kValueStoreRead);
        EXPECT_EQ(back->getInt(String(u"i"), 0), -42);
        EXPECT_EQ(back->getInt64(String(u"l"), 0), 5000000000LL);
        EXPECT_TRUE(back->getBool(String(u"b"), false));
        EXPECT_DOUBLE_EQ(back->getDouble(String(u"d"), 0), 0.123457);
        // The default goes through the same text form as a stored value, so a caller gets 0.123457
        // whether the value is present or not.
        EXPECT_DOUBLE_EQ(back->getDouble(String(u"absent"), 0.123456789), 0.123457);
        P<IMemoryBlock> block = back->loadBinary(String(u"bin"), nullptr, nullptr);
        ASSERT_TRUE(block);
        ASSERT_EQ(block->getSize(), 5);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(block->getData()), 5),
                  std::string(reinterpret_cast<const char*>(bytes), 5));
        EXPECT_FALSE(back->loadBinary(String(u"none"), nullptr, nullptr));
    });
}

TEST_F(XmlStoreTest, TextThatIsNoNumber) {
    writeFile(kBom + "<valuestore empty=\"\" word=\"abc\" upper=\"TRUE\" one=\"1\" />\n");
    P<CXmlValueStore> store = open(kValueStoreRead);
    // Empty text counts as 0, and the default is for absent values only. Text that is no number
    // raises an error and does not fall back to the default.
    EXPECT_EQ(store->getInt(String(u"empty"), 9), 0);
    EXPECT_EQ(store->getInt(String(u"absent"), 9), 9);
    // Starts as true so that the check proves the call cleared it.
    bool found = true;
    store->getInt(String(u"absent"), 9, &found);
    EXPECT_FALSE(found);
    try {
        store->getInt(String(u"word"), 9);
        FAIL() << "no error";
    } catch (const CParseError& e) {
        EXPECT_EQ(e.getText().toStdString(), "Error parsing integer.");
    }
    EXPECT_THROW(store->getDouble(String(u"word"), 1), CParseError);
    // Only an absent value gives the default. "TRUE" and "1" are present but are not the exact
    // word true, so they read as false, unlike with getPropertyBool of CXmlNode.
    EXPECT_FALSE(store->getBool(String(u"upper"), true));
    EXPECT_FALSE(store->getBool(String(u"one"), true));
}

TEST_F(XmlStoreTest, SubStoresAndFileCreation) {
    {
        // Reading without a file is no error: values give their defaults, a missing sub-store is
        // null, and no file is created.
        P<CXmlValueStore> store = open(kValueStoreRead);
        EXPECT_EQ(store->getString(String(u"x"), String(u"d")).toStdString(), "d");
        EXPECT_FALSE(store->getSubStore(String(u"s"), kValueStoreRead));
        EXPECT_FALSE(fileExists());
    }
    P<CXmlValueStore> store = open();
    P<IValueStore> a = store->getSubStore(String(u"a"), kValueStoreReadWrite);
    EXPECT_TRUE(fileExists());
    P<IValueStore> deep = a->getSubStore(String(u"b"), kValueStoreReadWrite);
    deep->setString(String(u"k"), String(u"v"));
    EXPECT_EQ(readFile(), kBom + "<valuestore>\n\t<a>\n\t\t<b k=\"v\" />\n\t</a>\n</valuestore>\n");
    EXPECT_EQ(deep->getAccessMode(), kValueStoreReadWrite);

    store->removeSubStore(String(u"a"));
    EXPECT_EQ(readFile(), kBom + "<valuestore />\n");
    // A sub-store over a removed element stops working instead of touching freed nodes.
    EXPECT_THROW(deep->setString(String(u"k"), String(u"w")), CInvalidObjectStateError);
    EXPECT_THROW(a->getString(String(u"k"), String()), CInvalidObjectStateError);

    store->setString(String(u"keep"), String(u"1"));
    store->removeValue(String(u"keep"));
    // Removing a name that was not there is allowed and does not throw.
    store->removeValue(String(u"never"));
    EXPECT_FALSE(store->hasValue(String(u"keep")));

    P<IValueStore> later = store->getSubStore(String(u"later"), kValueStoreReadWrite);
    // A reload builds a new tree, so the handle taken before it is dead even though the file still
    // holds an element of that name. It has to be fetched again through getSubStore.
    store->reload();
    EXPECT_THROW(later->hasValue(String(u"x")), CInvalidObjectStateError);
    EXPECT_TRUE(store->hasSubStore(String(u"later")));
}

TEST_F(XmlStoreTest, AnotherRootAndOtherNodesAreKept) {
    writeFile("<?xml version=\"1.0\" ?>\n<!-- mine -->\n<settings a=\"1\" />\n");
    P<CXmlValueStore> store = open();
    store->setString(String(u"b"), String(u"2"));
    // The root may have any name, and the declaration and the comment before it survive the
    // rewrite. Only the attribute and the byte order mark are added.
    EXPECT_EQ(readFile(), kBom + "<?xml version=\"1.0\" ?>\n<!-- mine -->\n<settings a=\"1\" b=\"2\" />\n");
}

TEST_F(XmlStoreTest, CorruptFilesRaiseAndKeepTheFile) {
    const std::string broken = kBom + "<valuestore>\n<a>\n</valuestore>";
    writeFile(broken);
    try {
        open();
        FAIL() << "no error";
    } catch (const CParseError& e) {
        EXPECT_EQ(e.getText().toStdString(), "XML Parse Error in file 'settings.xml', line 3.");
    }
    EXPECT_EQ(readFile(), broken);

    // A file of nothing but white space opens as an empty store, not as a parse error.
    writeFile("   \n");
    EXPECT_NO_THROW(open());

    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    writeFile(deep);
    EXPECT_THROW(open(), CParseError);

    // A reload that fails keeps what the store held.
    writeFile(kBom + "<valuestore v=\"1\" />");
    P<CXmlValueStore> store = open();
    writeFile("<valuestore");
    EXPECT_THROW(store->reload(), CParseError);
    EXPECT_EQ(store->getString(String(u"v"), String()).toStdString(), "1");
}

TEST_F(XmlStoreTest, UnsupportedOperations) {
    P<CXmlValueStore> store = open();
    EXPECT_THROW(store->load(nullptr), CMethodNotImplementedError);
    EXPECT_THROW(store->store(nullptr), CMethodNotImplementedError);
    EXPECT_THROW(store->assignTo(nullptr), CMethodNotImplementedError);
    // The cast selects the form that takes an IMemoryBlock, which is not supported. The form with
    // a pointer and a length works, as TypedValuesAndTheirTextForms shows.
    EXPECT_THROW(store->storeBinary(String(u"x"), static_cast<const IMemoryBlock*>(nullptr)),
                 CMethodNotImplementedError);
}
