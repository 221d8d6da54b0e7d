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
#include "vesk/JsonValueStore.h"
#include "vesk/MemoryStream.h"
#include "vesk/XmlValueStore.h"

#include "test_support.h"

using namespace vesk;
using vesk::test::inEachLocale;
using vesk::test::names;
using vesk::test::SettingsFileTest;

namespace {

class JsonStoreTest : public SettingsFileTest {
protected:
    JsonStoreTest() : SettingsFileTest("/tmp/vesk_jsonstore_XXXXXX", "settings.json") {}

    P<CJsonValueStore> open(int mode = kValueStoreReadWrite) { return create<CJsonValueStore>(*m_uri, mode); }
};

void expectDenied(const std::function<void()>& call, const char* message) {
    try {
        call();
        ADD_FAILURE() << "no error, expected " << message;
    } catch (const CFileAccessDeniedError& e) {
        EXPECT_EQ(e.getText().toStdString(), message);
    }
}

}  // namespace

TEST_F(JsonStoreTest, FileIsSortedUtf8WithoutMarkAndReadsBackEqual) {
    inEachLocale([&] {
        P<CJsonValueStore> store = open();
        store->setString(String(u"name"), String(u"K\u00e4se \"x\""));
        store->setInt(String(u"count"), 3);
        store->setBool(String(u"on"), true);
        store->setDouble(String(u"ratio"), 0.25);
        store->getSubStore(String(u"recent"), kValueStoreReadWrite)->setInt64(String(u"big"), 5000000000LL);
        store->flush();
        EXPECT_EQ(readFile(), "{\n\t\"count\": 3,\n\t\"name\": \"K\xC3\xA4se \\\"x\\\"\",\n\t\"on\": true,\n\t\"ratio\": "
                              "0.25,\n\t\"recent\": {\n\t\t\"big\": 5000000000\n\t}\n}");

        P<CJsonValueStore> back = open(kValueStoreRead);
        EXPECT_EQ(back->getString(String(u"name"), String()).toStdString(), "K\xC3\xA4se \"x\"");
        EXPECT_EQ(back->getInt(String(u"count"), 0), 3);
        EXPECT_TRUE(back->getBool(String(u"on"), false));
        EXPECT_DOUBLE_EQ(back->getDouble(String(u"ratio"), 0), 0.25);
        EXPECT_EQ(back->getSubStore(String(u"recent"), kValueStoreRead)->getInt64(String(u"big"), 0), 5000000000LL);
        EXPECT_EQ(back->print().toStdString(), readFile());
    });
}

TEST_F(JsonStoreTest, AccessModesAreChecked) {
    writeFile("{\"a\": 1, \"s\": \"text\", \"sub\": {}}");
    P<CJsonValueStore> reader = open(kValueStoreRead);
    const char16_t* a = u"a";
    for (auto call : std::vector<std::function<void()>>{
             [&] { reader->setString(String(a), String(u"x")); }, [&] { reader->setInt(String(a), 1); },
             [&] { reader->setInt64(String(a), 1); }, [&] { reader->setBool(String(a), true); },
             [&] { reader->setDouble(String(a), 1); }, [&] { reader->removeValue(String(a)); },
             [&] { reader->removeSubStore(String(u"sub")); }, [&] { reader->flush(); },
             [&] { reader->getSubStore(String(u"new"), kValueStoreReadWrite); }})
        expectDenied(call, "No write access");
    EXPECT_FALSE(reader->getSubStore(String(u"new"), kValueStoreRead));

    P<CJsonValueStore> writer = open(kValueStoreWrite);
    EXPECT_FALSE(writer->hasValue(String(u"a")));  // mode 2 does not read the file
    EXPECT_EQ(writer->getString(String(u"s"), String(u"d")).toStdString(), "d");
    for (auto call : std::vector<std::function<void()>>{
             [&] { writer->getInt(String(a), 0); }, [&] { writer->getInt64(String(a), 0); },
             [&] { writer->getBool(String(a), false); }, [&] { writer->getDouble(String(a), 0); }})
        expectDenied(call, "No read access");
    writer->setInt(String(u"only"), 1);
    writer->flush();
    EXPECT_EQ(readFile(), "{\n\t\"only\": 1\n}");
    expectDenied([&] { open(kValueStoreRead)->getSubStore(String(u"only"), kValueStoreWrite); }, "No write access");
    writeFile("{\"sub\": {}}");
    expectDenied([&] { open(kValueStoreRead)->getSubStore(String(u"sub"), kValueStoreWrite); }, "No read access");
    EXPECT_EQ(open(kValueStoreRead)->getString(String(u"s"), String(u"d")).toStdString(), "d");
}

TEST_F(JsonStoreTest, NumbersReadAsTheCallerExpects) {
    writeFile("{\"fits\": 2147483646, \"max\": 2147483647, \"min\": -2147483648, \"big\": 5000000000, "
              "\"negbig\": -5000000000, \"ratio\": 1, \"frac\": 2.5, \"text\": \"true\", \"word\": \"yes\"}");
    P<CJsonValueStore> store = open(kValueStoreRead);
    struct IntCase {
        const char16_t* name;
        int expected;
    };
    for (const IntCase& c : {IntCase{u"fits", 2147483646}, IntCase{u"max", 2147483647}, IntCase{u"min", INT32_MIN},
                             IntCase{u"big", -7}, IntCase{u"negbig", -7}, IntCase{u"frac", -7},
                             IntCase{u"absent", -7}})
        EXPECT_EQ(store->getInt(String(c.name), -7), c.expected) << String(c.name).toStdString();
    EXPECT_DOUBLE_EQ(store->getDouble(String(u"ratio"), 9), 1.0);
    EXPECT_EQ(store->getInt64(String(u"ratio"), 9), 1);
    EXPECT_EQ(store->getInt64(String(u"frac"), 9), 9);
    EXPECT_TRUE(store->getBool(String(u"text"), false));
    EXPECT_FALSE(store->getBool(String(u"word"), true));
    EXPECT_TRUE(store->getBool(String(u"ratio"), true));

    inEachLocale([&] {
        P<CJsonValueStore> writer = open();
        writer->setDouble(String(u"d"), 0.1234567);
        writer->setInt(String(u"i"), 7);
        writer->flush();
        EXPECT_NE(readFile().find("\"d\": 0.1234567,"), std::string::npos) << readFile();
        EXPECT_NE(readFile().find("\"i\": 7,"), std::string::npos);
        P<CJsonValueStore> back = open(kValueStoreRead);
        EXPECT_DOUBLE_EQ(back->getDouble(String(u"d"), 0), 0.1234567);
        EXPECT_EQ(back->getInt64(String(u"i"), 0), 7);
    });
}

TEST_F(JsonStoreTest, SubStoresShareTheTreeAndNamesAreSorted) {
    P<CJsonValueStore> store = open();
    store->setString(String(u"b"), String(u"v"));
    P<IValueStore> a = store->getSubStore(String(u"a"), kValueStoreReadWrite);
    a->setInt(String(u"x"), 1);
    a->flush();
    EXPECT_EQ(names(store->getValueNames()), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(names(store->getSubStoreNames()), (std::vector<std::string>{"a"}));
    EXPECT_TRUE(store->hasValue(String(u"a")));
    EXPECT_TRUE(store->hasSubStore(String(u"a")));
    EXPECT_FALSE(store->hasSubStore(String(u"b")));

    P<IValueStore> replaced = store->getSubStore(String(u"b"), kValueStoreReadWrite);
    ASSERT_TRUE(replaced);
    EXPECT_TRUE(store->hasSubStore(String(u"b")));
    store->setString(String(u"a"), String(u"flat"));
    EXPECT_FALSE(store->hasSubStore(String(u"a")));
    store->removeSubStore(String(u"b"));
    EXPECT_EQ(names(store->getValueNames()), (std::vector<std::string>{"a"}));
}

TEST_F(JsonStoreTest, MissingCorruptAndOddFiles) {
    P<CJsonValueStore> fresh = open();
    EXPECT_FALSE(fresh->hasValue(String(u"x")));
    struct stat st {};
    EXPECT_NE(::stat(m_file.c_str(), &st), 0);

    writeFile("[1, 2]");
    P<CJsonValueStore> array = open();
    EXPECT_EQ(names(array->getValueNames()).size(), 0u);
    array->flush();
    EXPECT_EQ(readFile(), "{\n\n}");

    writeFile("{\"a\": ");
    EXPECT_ANY_THROW(open());
    writeFile("{\"a\" 1}");
    EXPECT_THROW(open(), CParseError);

    std::string deep(100000, '[');
    writeFile("{\"a\": " + deep);
    EXPECT_THROW(open(), CJsonParserError);

    writeFile("{\"v\": 1}");
    P<CJsonValueStore> store = open();
    writeFile("{broken");
    EXPECT_ANY_THROW(store->reload());
    EXPECT_EQ(store->getInt(String(u"v"), 0), 1);
}

TEST_F(JsonStoreTest, LoadStoreAndAssign) {
    P<CJsonValueStore> store = open();
    P<CMemoryIOStream> in = create<CMemoryIOStream>();
    const std::string text = "{\"n\": 5, \"s\": \"t\", \"d\": 1.5, \"b\": false, \"m\": {\"k\": \"v\"}, \"arr\": [1]}";
    in->write(text.data(), int32_t(text.size()));
    in->seek(0);
    store->load(P<IInStream>(in));
    EXPECT_EQ(store->getInt(String(u"n"), 0), 5);
    store->flush();  // no file any more
    struct stat st {};
    EXPECT_NE(::stat(m_file.c_str(), &st), 0);

    P<CMemoryIOStream> out = create<CMemoryIOStream>();
    store->store(P<IOutStream>(out));
    EXPECT_EQ(out->getSize(), int64_t(store->print().toStdString().size()));

    P<IURI> xmlUri = uriFromPath(String::fromStdString(m_dir + "/copy.xml"));
    P<CXmlValueStore> target = create<CXmlValueStore>(*xmlUri, kValueStoreReadWrite);
    store->assignTo(target.get());
    EXPECT_EQ(target->printFile(),
              "\xEF\xBB\xBF<valuestore b=\"false\" d=\"1.5\" n=\"5\" s=\"t\">\n\t<m k=\"v\" />\n</valuestore>\n");

    EXPECT_THROW(store->storeBinary(String(u"x"), "a", 1), CException);
    EXPECT_THROW(store->loadBinary(String(u"x"), nullptr, nullptr), CMethodNotImplementedError);
}
