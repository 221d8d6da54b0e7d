/*
 * Tests a value store that models registry keys and keeps each hive in an XML file. The fixture
 * points the configuration folders at a fresh temporary folder, and the tests then open stores by
 * URI through the global manager, write through them and look at the result through a second store
 * or in the raw bytes of the hive file. That works without an explicit save because every
 * successful write is expected to be on disk when the call returns. Later tests damage the file,
 * its permissions or its folder and check that a refused operation leaves the old contents in
 * place.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/ValueStore.h"
#include "vesk/XmlValueStore.h"
#include "vesk/win32/RegistryValueStore.h"
#include "vesk/win32/RegistryValueStoreFactory.h"

using namespace vesk;
using vesk::win32::CRegistryValueStore;

namespace {

// Slashes separate the keys in a URI, whereas the paths given to getSubStore and hasSubStore below
// use backslashes.
const char* const kProgramKey = "registry:HKEY_CURRENT_USER/Software/Tervalon/Tervalon Frameloom 2017";

// Every test gets its own configuration folders; the hives are looked up from the environment at
// every open, so nothing leaks between tests.
class RegistryStoreTest : public ::testing::Test {
protected:
    // The system list names a folder that is not created, none, ahead of sys, so a machine hive is
    // found only if the search goes on past the first entry.
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "vesk-registry-test-XXXXXX").string();
        // mkdtemp writes the real name over the XXXXXX inside pattern, so the path is valid only
        // after this call.
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        m_root = pattern;
        ::setenv("XDG_CONFIG_HOME", (m_root + "/config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (m_root + "/none:" + m_root + "/sys").c_str(), 1);
    }
    // Access is given back to the owner before the tree is removed. Both calls report through ec
    // instead of throwing, so trouble while cleaning up does not turn into a test failure.
    void TearDown() override {
        std::error_code ec;
        std::filesystem::permissions(m_root, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(m_root, ec);
    }

    std::string userFolder() const { return m_root + "/config/Tervalon"; }
    std::string userHive() const { return userFolder() + "/HKEY_CURRENT_USER.xml"; }
    std::string machineHive() const { return m_root + "/sys/Tervalon/HKEY_LOCAL_MACHINE.xml"; }

    static P<IValueStore> open(const std::string& uri, int mode = kValueStoreReadWrite) {
        return getGlobal<IValueStoreManager>()->createValueStore(CURI(String::fromStdString(uri)), mode);
    }

    // Binary mode keeps the byte order mark and line ends as they are on disk. A file that cannot
    // be opened gives an empty string, the same as an empty file, so tests that care about
    // existence ask std::filesystem.
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Makes the parent folders first, since ofstream does not. The stream is a temporary that is
    // closed at the end of its statement, so the bytes are in the file before the caller goes on.
    static void writeFile(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

    // Drains the enumeration and keeps its order, so comparing the result with a list also checks
    // the order of the names. An exhausted enumeration gives an empty vector.
    static std::vector<std::string> names(P<IEnum> e) {
        std::vector<std::string> out;
        while (e->hasMore()) out.push_back(String(dynamicCast<IString>(e->next().get())).toStdString());
        return out;
    }

    std::string m_root;
};

// Returns the permission bits including setuid, setgid and sticky, or -1 when nothing is there,
// which equals no real mode. lstat looks at a link itself and not at its target.
int modeOf(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Switches the process to a German locale (decimal comma) for one test.
class GermanLocale {
public:
    // A null second argument only asks for the current locale. The answer is copied at once
    // because the next setlocale call may overwrite the returned buffer. If the German locale is
    // not installed, the call returns null and leaves the locale as it was.
    GermanLocale() {
        const char* current = std::setlocale(LC_ALL, nullptr);
        m_saved = current ? current : "C";
        m_active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    // Runs on every way out of the scope, also when the test is skipped or an assertion returns
    // early, so the locale does not carry over into later tests.
    ~GermanLocale() { std::setlocale(LC_ALL, m_saved.c_str()); }
    bool active() const { return m_active; }

private:
    std::string m_saved;
    bool m_active = false;
};

// One value of each kind, written through the store and checked after a reload.
struct TypedCase {
    const char* name;
    std::function<void(IValueStore&, const String&)> set;
    std::function<void(IValueStore&, const String&)> check;
};

// Builds the same list in the same order on each call. The reload test depends on this: it writes
// from one list, checks against another and takes the expected order of names from a third. The
// inner lambdas capture their value by copy because they outlive the helper call that made them.
std::vector<TypedCase> typedCases() {
    auto text = [](const char* name, std::u16string value) {
        return TypedCase{name, [value](IValueStore& s, const String& n) { s.setString(n, String(value.c_str(), CopyText())); },
                         [value](IValueStore& s, const String& n) {
                             bool found = false;
                             // The default differs from every text in the list, so a getter that
                             // wrongly fell back to it would be noticed even without the found
                             // flag.
                             EXPECT_EQ(s.getString(n, String(u"default"), &found), String(value.c_str(), CopyText()));
                             EXPECT_TRUE(found);
                         }};
    };
    auto integer = [](const char* name, int value) {
        return TypedCase{name, [value](IValueStore& s, const String& n) { s.setInt(n, value); },
                         [value](IValueStore& s, const String& n) {
                             bool found = false;
                             EXPECT_EQ(s.getInt(n, 77, &found), value);
                             EXPECT_TRUE(found);
                             EXPECT_EQ(s.getInt64(n, 77), 77);  // a DWORD is no QWORD
                         }};
    };
    auto integer64 = [](const char* name, long long value) {
        return TypedCase{name, [value](IValueStore& s, const String& n) { s.setInt64(n, value); },
                         [value](IValueStore& s, const String& n) {
                             bool found = false;
                             EXPECT_EQ(s.getInt64(n, 77, &found), value);
                             EXPECT_TRUE(found);
                             // The reverse of the check above: a value written with 64 bits is not
                             // narrowed, and the int getter gives its default.
                             EXPECT_EQ(s.getInt(n, 77), 77);
                         }};
    };
    auto boolean = [](const char* name, bool value) {
        return TypedCase{name, [value](IValueStore& s, const String& n) { s.setBool(n, value); },
                         [value](IValueStore& s, const String& n) {
                             bool found = false;
                             // The default is the opposite of the stored value, so falling back to
                             // it cannot look like success.
                             EXPECT_EQ(s.getBool(n, !value, &found), value);
                             EXPECT_TRUE(found);
                             // A bool is kept as an integer 1 or 0, which is why the int getter
                             // finds it.
                             EXPECT_EQ(s.getInt(n, 77), value ? 1 : 0);
                         }};
    };
    auto real = [](const char* name, double value) {
        return TypedCase{name, [value](IValueStore& s, const String& n) { s.setDouble(n, value); },
                         [value](IValueStore& s, const String& n) {
                             bool found = false;
                             const double got = s.getDouble(n, 77.0, &found);
                             EXPECT_TRUE(found);
                             // NaN is not equal to itself, so the exact comparison in the other
                             // branch would fail even after a perfect reload.
                             if (std::isnan(value))
                                 EXPECT_TRUE(std::isnan(got));
                             else
                                 EXPECT_EQ(got, value);  // bit-exact, not rounded through text
                         }};
    };
    auto binary = [](const char* name, std::vector<uint8_t> bytes) {
        return TypedCase{name, [bytes](IValueStore& s, const String& n) { s.storeBinary(n, bytes.data(), int32_t(bytes.size())); },
                         [bytes](IValueStore& s, const String& n) {
                             P<IMemoryBlock> block = s.loadBinary(n, nullptr, nullptr);
                             // A failed ASSERT returns from this lambda only, so the null block is
                             // not used and the remaining cases still run. For the empty value
                             // this also shows that a stored value of no bytes differs from a
                             // missing one.
                             ASSERT_TRUE(block);
                             EXPECT_EQ(std::vector<uint8_t>(block->getData(), block->getData() + block->getSize()), bytes);
                         }};
    };
    std::vector<uint8_t> all(256);
    // Covers every byte value once. The counter is a size_t because a uint8_t would wrap from 255
    // to 0 and never reach 256.
    for (size_t i = 0; i < all.size(); ++i) all[i] = uint8_t(i);
    // The names are tested as much as the values: an empty name, one with a space and ones
    // starting with a digit or a dash are no legal XML attribute names, and __x20__ is legal but
    // looks like an escape. All must come back unchanged. The text ending in dword:5 must likewise
    // stay text, although it contains the marker of another type.
    return {
        text("Plain", u"Frameloom"),
        text("Empty Text", u""),
        text("1st", u"\u00dcmlaut \u2603 \U0001D11E"),
        text("-dash", u"line\nbreak\ttab\r end  "),
        text("__x20__", u"<&>\"' dword:5"),
        text("", u"the default value"),
        integer("Zero", 0),
        integer("Minus", -1),
        integer("Min", INT_MIN),
        integer("Max", INT_MAX),
        integer("Big", 1234567),
        integer64("Min64", LLONG_MIN),
        integer64("Max64", LLONG_MAX),
        boolean("Yes", true),
        boolean("No", false),
        real("Tenth", 0.1),
        real("Huge", -1.2345678901234567e300),
        real("Tiny", std::numeric_limits<double>::denorm_min()),
        real("NaN", std::numeric_limits<double>::quiet_NaN()),
        binary("Bytes", all),
        binary("None", {}),
    };
}

}  // namespace

TEST_F(RegistryStoreTest, ProgramKeyOpensThroughTheGlobalManagerAndIsPrivateOnDisk) {
    P<IValueStore> store = open(kProgramKey);
    ASSERT_TRUE(store);
    EXPECT_TRUE(dynamicCast<CRegistryValueStore>(store));
    EXPECT_EQ(store->getAccessMode(), kValueStoreReadWrite);
    // The store is still open when the file is examined below, so this one call has to create the
    // folder and the hive and save the value.
    store->setString(String(u"Language"), String(u"de"));

    EXPECT_EQ(modeOf(userFolder()), 0700);
    EXPECT_EQ(modeOf(userHive()), 0600);
    const std::string file = readFile(userHive());
    EXPECT_EQ(file.substr(0, 3), "\xEF\xBB\xBF");
    // In the file a space in a key name becomes __32__, its decimal character code, and the sz:
    // prefix carries the type of the value.
    EXPECT_NE(file.find("<Tervalon__32__Frameloom__32__2017 Language=\"sz:de\""), std::string::npos) << file;

    // The hive file is an XML value-store file: keys are sub-stores there too.
    P<IValueStore> asXml = create<CXmlValueStore>(*uriFromPath(String::fromStdString(userHive())), 1);
    // Read as plain XML, the hive has one nested sub-store for each part of the key path, and the
    // escaped name is turned back into the one with spaces.
    P<IValueStore> key = asXml->getSubStore(String(u"Software"), 1)->getSubStore(String(u"Tervalon"), 1);
    ASSERT_TRUE(key);
    EXPECT_EQ(names(key->getSubStoreNames()), std::vector<std::string>{"Tervalon Frameloom 2017"});
}

TEST_F(RegistryStoreTest, UriFormsAndUnknownBaseKeys) {
    open(kProgramKey)->setInt(String(u"Runs"), 3);
    struct Case {
        std::string uri;
        bool opens;
    };
    // A trailing or doubled slash and a different case in the scheme or the lower keys still lead
    // to a key. Paths without any hive file open as well, because this loop asks for reading only.
    const Case cases[] = {
        {"registry:HKEY_CURRENT_USER", true},
        {"registry:HKEY_CURRENT_USER/", true},
        {"registry:HKEY_CURRENT_USER/Software//Tervalon/", true},
        {"REGISTRY:HKEY_CURRENT_USER/software/TERVALON/tervalon frameloom 2017", true},
        {"registry:HKEY_LOCAL_MACHINE/SYSTEM/CurrentControlSet", true},
        {"registry:HKEY_CLASSES_ROOT", true},
        {"registry:HKEY_USERS", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        P<IValueStore> store = open(c.uri, kValueStoreRead);
        ASSERT_TRUE(store);
        EXPECT_TRUE(dynamicCast<CRegistryValueStore>(store));
    }
    // Reads back the 3 written above with other spellings of both path and value name, which shows
    // that they lead to the same key and not to an empty one.
    EXPECT_EQ(open("registry:HKEY_CURRENT_USER/software/TERVALON/tervalon frameloom 2017", 1)
                  ->getInt(String(u"RUNS"), 0),
              3);
    EXPECT_EQ(names(open("registry:HKEY_CURRENT_USER", 1)->getSubStoreNames()), std::vector<std::string>{"Software"});

    // Unlike the keys below it, the base key must match in case, so the lower-case form is refused
    // just like the short form and the empty one.
    for (const char* uri : {"registry:HKCU/Software", "registry:hkey_current_user/Software", "registry:"}) {
        SCOPED_TRACE(uri);
        try {
            open(uri);
            ADD_FAILURE() << "no error";
        } catch (const CFileError&) {
            // An unknown base key has to be reported as something other than a CFileError. This
            // handler stands ahead of the CError one so that a file error is not accepted there.
            ADD_FAILURE() << "a file error";
        } catch (const CError& e) {
            // rfind with position 0 can match only at the start, so this tests for the prefix. The
            // full text, including the rejected name, is compared once below.
            EXPECT_EQ(e.getText().toStdString().rfind("Unknown registry base key: ", 0), 0u) << e.what();
        }
    }
    try {
        open("registry:HKCU/Software");
    } catch (const CError& e) {
        EXPECT_EQ(e.getText().toStdString(), "Unknown registry base key: HKCU");
    }
    // Other schemes pass on to the file factories.
    EXPECT_FALSE(create<win32::CRegistryValueStoreFactory>()->createValueStore(CURI(String(u"file:///tmp/x.xml")), 3));
    // Opening a machine key above must not leave a machine hive in the user's folder.
    EXPECT_FALSE(std::filesystem::exists(userFolder() + "/HKEY_LOCAL_MACHINE.xml"));
}

TEST_F(RegistryStoreTest, EveryTypeSurvivesAReloadAlsoUnderAGermanLocale) {
    // The second pass repeats everything with a decimal comma and a dot between thousands, which
    // would show in any number written or parsed with the rules of the locale.
    for (bool german : {false, true}) {
        SCOPED_TRACE(german ? "de_DE" : "C");
        GermanLocale locale;
        if (german && !locale.active()) GTEST_SKIP() << "de_DE.UTF-8 is not installed (setup.sh installs it)";
        if (!german) std::setlocale(LC_ALL, "C");
        // Both passes share one hive file, so each takes its own sub-key; otherwise the second
        // could read values left by the first.
        const std::string uri = std::string(kProgramKey) + (german ? "/German" : "/Plain");
        {
            P<IValueStore> store = open(uri);
            for (const TypedCase& c : typedCases()) c.set(*store, String(c.name));
            // Raw values of other types and sizes keep their type and bytes.
            auto* reg = dynamicCast<CRegistryValueStore>(store);
            // The length is passed because the data contains zero bytes. In two-byte units these
            // are a, 0, b, 0, 0: two terminated strings and the final terminator.
            reg->setValue(String(u"Multi"), win32::REG_MULTI_SZ, "a\0\0\0b\0\0\0\0\0", 10);
            // Three bytes make one and a half UTF-16 units. The first two, 0x61 and 0x62, are read
            // low byte first as 0x6261, the single character expected after the reload.
            reg->setValue(String(u"Odd"), win32::REG_SZ, "abc", 3);
            // One byte short of a real DWORD. It cannot be saved as a dword: number, so the file
            // holds hex(4): with its three bytes, and getInt later gives the default.
            reg->setValue(String(u"Short"), win32::REG_DWORD, "\1\2\3", 3);
            reg->setValue(String(u"Nothing"), win32::REG_NONE, nullptr, 0);
        }
        // Released: the next open reads the file again.
        const std::string file = readFile(userHive());
        EXPECT_NE(file.find("Big=\"dword:1234567\""), std::string::npos);
        // A qword is written without a sign: LLONG_MIN has only its top bit set, which reads as
        // 9223372036854775808.
        EXPECT_NE(file.find("Min64=\"qword:9223372036854775808\""), std::string::npos);
        // The number in parentheses is the type, here 7 for REG_MULTI_SZ, followed by the raw
        // bytes in hex. Types and sizes without a form of their own are saved this way, so nothing
        // is lost.
        EXPECT_NE(file.find("Multi=\"hex(7):61000000620000000000\""), std::string::npos);
        EXPECT_NE(file.find("Short=\"hex(4):010203\""), std::string::npos);
        EXPECT_NE(file.find("Nothing=\"hex(0):\""), std::string::npos);

        P<IValueStore> again = open(uri, kValueStoreRead);
        for (const TypedCase& c : typedCases()) {
            SCOPED_TRACE(c.name);
            c.check(*again, String(c.name));
        }
        std::vector<std::string> expected;
        for (const TypedCase& c : typedCases()) expected.push_back(c.name);
        for (const char* n : {"Multi", "Odd", "Short", "Nothing"}) expected.push_back(n);
        // Values are listed in the order in which they were written, also after the reload, and
        // not sorted as sub-keys are.
        EXPECT_EQ(names(again->getValueNames()), expected);
        // "abc" is 1.5 characters: the whole one stays, and nothing is cut off text without terminator.
        EXPECT_EQ(again->getString(String(u"Odd"), String(u"d")), String(u"\u6261"));
        EXPECT_EQ(again->getInt(String(u"Short"), 9), 9);
        // The flag starts as true, so finding it false below proves that the getter has written to
        // it.
        bool found = true;
        EXPECT_EQ(again->getString(String(u"Multi"), String(u"d"), &found), String(u"d"));
        EXPECT_FALSE(found);
    }
}

TEST_F(RegistryStoreTest, GettersGiveTheDefaultForAnotherTypeOrSize) {
    P<IValueStore> store = open(kProgramKey);
    auto* reg = dynamicCast<CRegistryValueStore>(store);
    // Long enough to fill an int, an int64 or a double, so only the type of the value can make
    // those getters refuse it.
    store->setString(String(u"Text"), String(u"a long text, longer than eight bytes"));
    store->setString(String(u"Short"), String(u"ab"));
    store->setInt(String(u"Seven"), 7);
    // Exactly the size of an int but stored as binary, so getInt must go by the type as well as by
    // the size.
    store->storeBinary(String(u"Four"), "\1\2\3\4", 4);
    // Half a UTF-16 unit holds no whole character, so the string getter gives the default instead
    // of an empty text.
    reg->setValue(String(u"OneByte"), win32::REG_SZ, "x", 1);

    struct Case {
        const char16_t* name;
        std::function<bool(bool*)> read;  // true when the default came back
    };
    const Case cases[] = {
        {u"Text", [&](bool* f) { return store->getInt(String(u"Text"), -5, f) == -5; }},
        {u"Text", [&](bool* f) { return store->getInt64(String(u"Text"), -5, f) == -5; }},
        {u"Text", [&](bool* f) { return store->getDouble(String(u"Text"), -5, f) == -5; }},
        {u"Short", [&](bool* f) { return store->getBool(String(u"Short"), true, f); }},
        {u"Seven", [&](bool* f) { return store->getString(String(u"Seven"), String(u"d"), f) == String(u"d"); }},
        {u"Four", [&](bool* f) { return store->getDouble(String(u"Four"), 2.5, f) == 2.5; }},
        {u"Four", [&](bool* f) { return store->getInt(String(u"Four"), 2, f) == 2; }},
        {u"OneByte", [&](bool* f) { return store->getString(String(u"OneByte"), String(u"d"), f) == String(u"d"); }},
        {u"Missing", [&](bool* f) { return store->getInt(String(u"Missing"), 4, f) == 4; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.name).toStdString());
        bool found = true;
        EXPECT_TRUE(c.read(&found));
        EXPECT_FALSE(found);
        // The found pointer is optional; the result must be the same without it.
        EXPECT_TRUE(c.read(nullptr));
    }
    EXPECT_TRUE(store->getBool(String(u"Seven"), false));  // any non-zero DWORD
    P<IMemoryBlock> fallback = create<CMemoryBlock>(2);
    // Compares pointers: the caller gets back the very block passed as the default, not a copy of
    // it.
    EXPECT_EQ(store->loadBinary(String(u"Text"), fallback, nullptr).get(), fallback.get());
    EXPECT_TRUE(store->hasValue(String(u"TEXT")));
    EXPECT_FALSE(store->hasValue(String(u"Missing")));
    EXPECT_THROW(store->load(nullptr), CMethodNotImplementedError);
    EXPECT_THROW(store->store(nullptr), CMethodNotImplementedError);
}

TEST_F(RegistryStoreTest, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
    P<IValueStore> store = open(kProgramKey);
    store->setInt(String(u"Volume"), 1);
    // Replaces the value written as Volume and does not add a second one. The list below still
    // shows the first spelling, while the value is now 2.
    store->setInt(String(u"VOLUME"), 2);
    store->setString(String(u"\u00c4rger"), String(u"x"));
    EXPECT_EQ(store->getInt(String(u"volume"), 0), 2);
    EXPECT_EQ(store->getString(String(u"\u00e4RGER"), String(u"d")), String(u"x"));
    // The bytes C3 84 are the UTF-8 form of the capital A umlaut. The letter r is no hex digit, so
    // the second escape ends before it.
    EXPECT_EQ(names(store->getValueNames()), (std::vector<std::string>{"Volume", "\xC3\x84rger"}));
    // Asking with write access creates the key even though the returned store is dropped at once.
    // The next line must then find this key and not add another in capitals.
    store->getSubStore(String(u"Recent"), kValueStoreWrite);
    P<IValueStore> sub = store->getSubStore(String(u"RECENT"), kValueStoreWrite);
    sub->setInt(String(u"Count"), 2);
    EXPECT_EQ(names(store->getSubStoreNames()), std::vector<std::string>{"Recent"});
    EXPECT_EQ(open(std::string(kProgramKey) + "/recent", 1)->getInt(String(u"count"), 0), 2);
    store->removeValue(String(u"vOLUME"));
    EXPECT_FALSE(store->hasValue(String(u"Volume")));
}

TEST_F(RegistryStoreTest, SubKeysListInOrderAndDeleteWithTheirTree) {
    P<IValueStore> store = open(kProgramKey);
    // The keys are created out of order on purpose, so that the sorted list below cannot come from
    // the order of creation.
    for (const char16_t* name : {u"0002", u"b", u"0000", u"A", u"0001"})
        store->getSubStore(String(name), kValueStoreWrite)->setInt(String(u"n"), 1);
    // A path with backslashes creates the missing steps in one call: A exists already, Deep and
    // Deeper are new.
    P<IValueStore> deep = store->getSubStore(String(u"A\\Deep\\Deeper"), kValueStoreWrite);
    ASSERT_TRUE(deep);
    deep->setString(String(u"leaf"), String(u"x"));
    EXPECT_EQ(names(store->getSubStoreNames()), (std::vector<std::string>{"0000", "0001", "0002", "A", "b"}));
    EXPECT_TRUE(store->hasSubStore(String(u"a\\deep")));
    EXPECT_FALSE(store->hasSubStore(String(u"Missing")));
    EXPECT_FALSE(store->getSubStore(String(u"Missing"), kValueStoreRead));
    EXPECT_FALSE(store->hasSubStore(String(u"Missing")));  // a read does not create it

    // Takes the whole tree below A with it and, like the lookups, ignores case. The store held in
    // deep keeps pointing to a key that is now gone.
    store->removeSubStore(String(u"a"));
    EXPECT_EQ(names(store->getSubStoreNames()), (std::vector<std::string>{"0000", "0001", "0002", "b"}));
    EXPECT_FALSE(open(std::string(kProgramKey) + "/A/Deep/Deeper", 1)->hasValue(String(u"leaf")));
    EXPECT_EQ(readFile(userHive()).find("Deeper"), std::string::npos);
    // A store on the deleted key fails instead of writing into nowhere.
    EXPECT_THROW(deep->setString(String(u"leaf"), String(u"y")), CError);
    // Reading through such a store throws instead of giving the default, unlike a store opened on
    // a key that never existed. hasValue does not throw and answers false.
    EXPECT_THROW(deep->getString(String(u"leaf"), String(u"d")), CError);
    EXPECT_FALSE(deep->hasValue(String(u"leaf")));

    // Removing something that is not there is an error and not a silent success, for keys as well
    // as for values.
    EXPECT_THROW(store->removeSubStore(String(u"A")), CFileNotFoundError);
    EXPECT_THROW(store->removeValue(String(u"Missing")), CFileNotFoundError);
}

TEST_F(RegistryStoreTest, KeysNestOnlyAsDeepAsTheHiveFileCanBeReadBack) {
    // Joins the given number of keys named k with backslashes; 3 gives k\k\k.
    auto path = [](int levels) {
        std::u16string p;
        for (int i = 0; i < levels; ++i) p += i ? u"\\k" : u"k";
        return String(p.c_str(), CopyText());
    };
    P<IValueStore> root = open("registry:HKEY_CURRENT_USER");
    root->getSubStore(path(250), kValueStoreWrite)->setInt(String(u"depth"), 250);
    // The refusal has to come while the key is being made. If it came only on the next load, the
    // hive would already hold a file that cannot be read. The test fixes 250 levels as accepted
    // and 300 as refused and leaves the exact limit open.
    EXPECT_THROW(root->getSubStore(path(300), kValueStoreWrite), CError);
    // Lets go of the store so that the next open reads the nested keys back from the file.
    root = nullptr;
    P<IValueStore> leaf = open("registry:HKEY_CURRENT_USER", 1)->getSubStore(path(250), 1);
    ASSERT_TRUE(leaf);
    EXPECT_EQ(leaf->getInt(String(u"depth"), 0), 250);
}

TEST_F(RegistryStoreTest, MissingKeyReadsEmptyAndRefusesWrites) {
    // Opening a missing key for reading gives a store without a key and not a null pointer, so
    // callers can read defaults from it without a special case.
    P<IValueStore> missing = open(std::string(kProgramKey) + "/Nowhere", kValueStoreRead);
    ASSERT_TRUE(missing);
    EXPECT_FALSE(dynamicCast<CRegistryValueStore>(missing)->hasKey());
    EXPECT_EQ(missing->getInt(String(u"x"), 5), 5);
    EXPECT_TRUE(names(missing->getValueNames()).empty());
    EXPECT_TRUE(names(missing->getSubStoreNames()).empty());
    // Below a missing key even a request with write access gives null and creates nothing. On an
    // existing key opened for reading the same request throws, as checked at the end of this test.
    EXPECT_FALSE(missing->getSubStore(String(u"y"), kValueStoreWrite));
    EXPECT_THROW(missing->removeValue(String(u"x")), CFileNotFoundError);
    EXPECT_THROW(missing->removeSubStore(String(u"x")), CFileNotFoundError);
    try {
        missing->setInt(String(u"x"), 1);
        ADD_FAILURE() << "no error";
    } catch (const CFileError&) {
        ADD_FAILURE() << "a file error";
    } catch (const CError&) {
    }
    // Nothing was created by reading.
    EXPECT_FALSE(std::filesystem::exists(userHive()));
    // A key made later is seen by a new store only.
    open(std::string(kProgramKey) + "/Nowhere")->setInt(String(u"x"), 1);
    // The older store settled on having no key when it was opened, so it still gives the default 5
    // while a fresh one reads 1.
    EXPECT_EQ(missing->getInt(String(u"x"), 5), 5);
    EXPECT_EQ(open(std::string(kProgramKey) + "/Nowhere", kValueStoreRead)->getInt(String(u"x"), 5), 1);

    // A key opened for reading only refuses writes too.
    P<IValueStore> readOnly = open(std::string(kProgramKey) + "/Nowhere", kValueStoreRead);
    EXPECT_THROW(readOnly->setInt(String(u"x"), 2), CError);
    EXPECT_THROW(readOnly->removeValue(String(u"x")), CError);
    EXPECT_THROW(readOnly->getSubStore(String(u"New"), kValueStoreWrite), CError);
    // The refused request above must not have left a new key behind.
    EXPECT_FALSE(readOnly->hasSubStore(String(u"New")));
}

// Three stores are open at once: two on the same key, one of them for reading only, and one two
// levels higher. A write through any of them must be visible in the others without reopening, so
// they cannot work on private copies of the hive.
TEST_F(RegistryStoreTest, StoresOnOneHiveSeeEachOthersWrites) {
    P<IValueStore> a = open(kProgramKey);
    P<IValueStore> b = open(std::string(kProgramKey) + "/", kValueStoreRead);
    P<IValueStore> top = open("registry:HKEY_CURRENT_USER/Software", kValueStoreReadWrite);
    a->setInt(String(u"Shared"), 41);
    EXPECT_EQ(b->getInt(String(u"Shared"), 0), 41);
    top->getSubStore(String(u"Tervalon\\Tervalon Frameloom 2017"), kValueStoreWrite)->setInt(String(u"Shared"), 42);
    EXPECT_EQ(a->getInt(String(u"Shared"), 0), 42);
    EXPECT_EQ(b->getInt(String(u"Shared"), 0), 42);
}

TEST_F(RegistryStoreTest, WritesOfAnotherProcessAreSeenAndNoneIsLost) {
    P<IValueStore> mine = open(kProgramKey);
    mine->setInt(String(u"Before"), 1);
    constexpr int kEach = 40;
    // Both processes now write to one hive file at the same time. The parent's store is already
    // open and has read the file, so each save has to take in what the other process added since;
    // writing back its own older picture would lose values.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child must not return into the test runner, or the remaining tests would run twice.
        // It therefore turns any exception into an exit code and leaves through _exit, which also
        // skips the exit handlers inherited from the parent.
        int code = 0;
        try {
            P<IValueStore> theirs = open(kProgramKey);
            for (int i = 0; i < kEach; ++i) theirs->setInt(String::fromStdString("child" + std::to_string(i)), i);
        } catch (...) {
            code = 1;
        }
        ::_exit(code);
    }
    for (int i = 0; i < kEach; ++i) mine->setInt(String::fromStdString("parent" + std::to_string(i)), i);
    int status = 0;
    // Waits before checking, so that all writes of the child are on disk by then. An early check
    // would fail at random.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The open store notices the file changed under it.
    for (int i = 0; i < kEach; ++i) {
        EXPECT_EQ(mine->getInt(String::fromStdString("child" + std::to_string(i)), -1), i);
        EXPECT_EQ(mine->getInt(String::fromStdString("parent" + std::to_string(i)), -1), i);
    }
    // 40 values from each process plus Before make 81. A larger count would mean a name stored
    // twice, a smaller one a lost write.
    EXPECT_EQ(names(mine->getValueNames()).size(), size_t(2 * kEach + 1));
}

TEST_F(RegistryStoreTest, MachineHiveIsReadOnly) {
    // The hive is written by hand because the store refuses to create one here. It shows two more
    // escapes for names: __x7B__ and __x7D__ stand for the braces in hex, and __L__ precedes a
    // name that starts with a digit, so __L__0000 is read as 0000.
    writeFile(machineHive(),
              "\xEF\xBB\xBF<valuestore>\n\t<SYSTEM>\n\t\t<CurrentControlSet>\n\t\t\t<Control>\n\t\t\t\t<Class>\n"
              "\t\t\t\t\t<__x7B__4D36E972-E325-11CE-BFC1-08002BE10318__x7D__>\n"
              "\t\t\t\t\t\t<__L__0000 DriverDesc=\"sz:Ethernet\" Characteristics=\"dword:132\" />\n"
              "\t\t\t\t\t</__x7B__4D36E972-E325-11CE-BFC1-08002BE10318__x7D__>\n"
              "\t\t\t\t</Class>\n\t\t\t</Control>\n\t\t</CurrentControlSet>\n\t</SYSTEM>\n</valuestore>\n");
    const std::string uri =
        "registry:HKEY_LOCAL_MACHINE/SYSTEM/CurrentControlSet/Control/Class/{4D36E972-E325-11CE-BFC1-08002BE10318}";
    P<IValueStore> adapters = open(uri, kValueStoreRead);
    ASSERT_TRUE(adapters);
    EXPECT_EQ(names(adapters->getSubStoreNames()), std::vector<std::string>{"0000"});
    P<IValueStore> first = adapters->getSubStore(String(u"0000"), kValueStoreRead);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getString(String(u"DriverDesc"), String(u"")), String(u"Ethernet"));
    EXPECT_EQ(first->getInt(String(u"Characteristics"), 0), 132);

    const std::string before = readFile(machineHive());
    // Passes only if f throws a CError with some text that is not a CFileError. Access to this
    // hive is denied by rule, before any file operation has the chance to fail.
    auto expectRefused = [](const std::function<void()>& f) {
        try {
            f();
            ADD_FAILURE() << "no error";
        } catch (const CFileError&) {
            ADD_FAILURE() << "a file error";
        } catch (const CError& e) {
            EXPECT_NE(std::string(e.what()), "");
        }
    };
    // With write access the open itself is refused, both for a key that exists and, on the next
    // line, for one that does not. The calls after that go through stores opened for reading.
    expectRefused([&] { open(uri, kValueStoreReadWrite); });
    expectRefused([&] { open("registry:HKEY_LOCAL_MACHINE/Software/New", kValueStoreWrite); });
    expectRefused([&] { first->setInt(String(u"Characteristics"), 1); });
    expectRefused([&] { first->removeValue(String(u"DriverDesc")); });
    expectRefused([&] { adapters->removeSubStore(String(u"0000")); });
    expectRefused([&] { adapters->getSubStore(String(u"0001"), kValueStoreWrite); });
    EXPECT_EQ(readFile(machineHive()), before);
    // A refused write must not be redirected into a machine hive in the user's folder either.
    EXPECT_FALSE(std::filesystem::exists(userFolder() + "/HKEY_LOCAL_MACHINE.xml"));
}

TEST_F(RegistryStoreTest, CorruptHiveRaisesAndFixedHiveOpensAgain) {
    struct Case {
        const char* bytes;
        const char* message;
    };
    const Case cases[] = {
        {"<valuestore a=", "XML Parse Error in file 'HKEY_CURRENT_USER.xml', line ?."},
        {"<valuestore>\n<Software Volume=\"80\" />\n</valuestore>", "XML Parse Error in file 'HKEY_CURRENT_USER.xml', line 2."},
        {"<valuestore>\n\n<a b=\"dword:-1\" />\n</valuestore>", "XML Parse Error in file 'HKEY_CURRENT_USER.xml', line 3."},
        {"<valuestore a=\"binary:abc\" />", "XML Parse Error in file 'HKEY_CURRENT_USER.xml', line 1."},
        {"<valuestore a=\"hex(x):00\" />", "XML Parse Error in file 'HKEY_CURRENT_USER.xml', line 1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        writeFile(userHive(), c.bytes);
        try {
            open(kProgramKey, kValueStoreRead);
            ADD_FAILURE() << "no error";
        } catch (const CParseError& e) {
            EXPECT_EQ(e.getText().toStdString(), c.message);
        }
        // A failed read must not repair, empty or replace the file, since it may be all that is
        // left of the user's settings.
        EXPECT_EQ(readFile(userHive()), c.bytes);
    }
    writeFile(userHive(), "\xEF\xBB\xBF<valuestore>\n\t<Software Volume=\"dword:80\" />\n</valuestore>\n");
    // The same process has just failed on this path several times. The open succeeds now, so an
    // earlier failure is not remembered once the file has changed.
    EXPECT_EQ(open("registry:HKEY_CURRENT_USER/software", 1)->getInt(String(u"volume"), 0), 80);
    // An empty file is an empty hive.
    writeFile(userHive(), "");
    EXPECT_FALSE(open("registry:HKEY_CURRENT_USER/software", 1)->hasValue(String(u"volume")));
}

TEST_F(RegistryStoreTest, ABrokenUserHiveIsSetAsideOnceAndWritesWorkAgain) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        // True where root would get past the obstacle, so that nothing is broken for it; the loop
        // then passes over the case.
        bool rootBypasses;
        bool settingsFolder = false;  // the settings folder itself is what is broken
    };
    // The length keeps the three zero bytes, where the literal would otherwise end: 20 characters
    // before them, 3 zeros and 3 after make 26.
    const std::string nul("<valuestore a=\"sz:x\"\0\0\0 />", 26);
    const Case cases[] = {
        {"truncated", [](const std::string& p) { writeFile(p, "\xEF\xBB\xBF<valuestore>\n\t<Software a=\"dword:1"); }, false},
        {"garbage", [](const std::string& p) { writeFile(p, "\x89PNG\r\n\x1a\n garbage \xff\xfe"); }, false},
        {"NUL bytes", [&](const std::string& p) { writeFile(p, nul); }, false},
        {"a folder", [](const std::string& p) { std::filesystem::create_directories(p + "/inside"); }, false},
        {"mode 0000",
         [](const std::string& p) {
             writeFile(p, "\xEF\xBB\xBF<valuestore />");
             ::chmod(p.c_str(), 0);
         },
         true},
        {"the settings folder a file",
         [](const std::string& p) {
             std::filesystem::create_directories(std::filesystem::path(p).parent_path().parent_path());
             writeFile(std::filesystem::path(p).parent_path(), "not a folder");
         },
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.rootBypasses && ::geteuid() == 0) continue;
        // Clears what the previous case left, including the new hive and a copy set aside next to
        // it, so each case starts without a settings folder.
        std::filesystem::remove_all(userFolder());
        c.make(userHive());
        const std::string broken = c.settingsFolder ? userFolder() : userHive();
        const bool wasFolder = std::filesystem::is_directory(broken);
        const std::string bytes = wasFolder ? std::string() : readFile(broken);
        // Any exception will do, because the kind depends on what is broken: a parse error for
        // damaged text, something else for a folder in place of the file.
        EXPECT_ANY_THROW(open(kProgramKey)->setInt(String(u"Kept"), 1));

        const std::string aside = win32::setBrokenUserHiveAside();
        // The new name is the old path with .broken- and a further part that is left open here.
        // The prefix also shows which of the two was moved, the hive or the whole settings folder.
        ASSERT_EQ(aside.rfind(broken + ".broken-", 0), 0u) << aside;
        EXPECT_EQ(std::filesystem::is_directory(aside), wasFolder);
        ::chmod(aside.c_str(), wasFolder ? 0700 : 0600);
        if (!wasFolder) { EXPECT_EQ(readFile(aside), bytes); }

        // The broken entry is out of the way, so an ordinary write can build the folder and the
        // hive anew.
        open(kProgramKey)->setInt(String(u"Kept"), 7);
        EXPECT_EQ(open(kProgramKey, kValueStoreRead)->getInt(String(u"Kept"), 0), 7);
        EXPECT_EQ(win32::setBrokenUserHiveAside(), "");  // once only: the new file is sound
        EXPECT_TRUE(std::filesystem::exists(aside));
    }
    // A missing file, a sound one and a planted link are left where they are.
    std::filesystem::remove_all(userFolder());
    EXPECT_EQ(win32::setBrokenUserHiveAside(), "");
    open(kProgramKey)->setInt(String(u"Kept"), 1);
    const std::string sound = readFile(userHive());
    EXPECT_EQ(win32::setBrokenUserHiveAside(), "");
    EXPECT_EQ(readFile(userHive()), sound);
    std::filesystem::remove(userHive());
    // The link leads to a file that would count as broken. The empty result shows that the link
    // itself is what decides, and neither it nor its target is moved.
    writeFile(m_root + "/elsewhere.xml", "<broken");
    std::filesystem::create_symlink(m_root + "/elsewhere.xml", userHive());
    EXPECT_EQ(win32::setBrokenUserHiveAside(), "");
    EXPECT_TRUE(std::filesystem::is_symlink(userHive()));
}

// Tries a link at both levels, first in place of the hive file and then in place of the settings
// folder. Reading is refused as well as writing, so contents from elsewhere never pass for
// settings.
TEST_F(RegistryStoreTest, PlantedLinksAreNotFollowed) {
    const std::string target = m_root + "/elsewhere.xml";
    writeFile(target, "\xEF\xBB\xBF<valuestore secret=\"sz:x\" />");
    std::filesystem::create_directories(userFolder());
    std::filesystem::create_symlink(target, userHive());
    EXPECT_THROW(open(kProgramKey, kValueStoreRead), CFileError);
    EXPECT_THROW(open(kProgramKey), CFileError);
    EXPECT_EQ(readFile(target), "\xEF\xBB\xBF<valuestore secret=\"sz:x\" />");

    std::filesystem::remove_all(userFolder());
    std::filesystem::create_directories(m_root + "/real");
    std::filesystem::create_symlink(m_root + "/real", userFolder());
    EXPECT_THROW(open(kProgramKey), CFileError);
    // The folder behind the link must stay empty, so the refusal has to come before a hive or any
    // helper file is created in it.
    EXPECT_TRUE(std::filesystem::is_empty(m_root + "/real"));
}

TEST_F(RegistryStoreTest, AFailedSaveKeepsTheOldFileAndTheOldValue) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
    P<IValueStore> store = open(kProgramKey);
    store->setInt(String(u"Kept"), 1);
    const std::string before = readFile(userHive());
    // Only the folder loses its write permission while the hive file keeps its own, so it is the
    // folder that makes the save fail.
    ASSERT_EQ(::chmod(userFolder().c_str(), 0500), 0);
    EXPECT_THROW(store->setInt(String(u"Kept"), 2), CFileError);
    ::chmod(userFolder().c_str(), 0700);
    EXPECT_EQ(readFile(userHive()), before);
    // The store must take the new value back when the save fails; otherwise it would report 2
    // while the file still says 1.
    EXPECT_EQ(store->getInt(String(u"Kept"), 0), 1);
}

TEST_F(RegistryStoreTest, AReadOnlyHiveOrFolderIsRefusedAndKeepsItsPermissions) {
    struct Case {
        const char* name;
        int hive, folder;
    };
    // These cases also run as root, whom permission bits do not stop, so the refusal has to come
    // from looking at the bits and not just from a failing system call.
    for (const Case& c : {Case{"read-only hive", 0444, 0700}, Case{"read-only folder", 0600, 0555},
                          Case{"read-only hive open to others", 0444, 0755}}) {
        SCOPED_TRACE(c.name);
        open(kProgramKey)->setInt(String(u"Kept"), 1);
        const std::string before = readFile(userHive());
        ASSERT_EQ(::chmod(userHive().c_str(), mode_t(c.hive)), 0);
        ASSERT_EQ(::chmod(userFolder().c_str(), mode_t(c.folder)), 0);
        // Opening for reading and writing still works on a protected hive, and values can be read;
        // the error comes with the first write.
        P<IValueStore> store = open(kProgramKey);
        ASSERT_TRUE(store);
        EXPECT_EQ(store->getInt(String(u"Kept"), 0), 1);
        EXPECT_THROW(store->setInt(String(u"Kept"), 2), CFileError);
        EXPECT_EQ(modeOf(userHive()), c.hive);
        // Only the owner's bits are compared, so access for others may be narrowed: a folder of
        // 0755 may become 0700, but 0555 must not regain the owner's write bit.
        EXPECT_EQ(modeOf(userFolder()) & 0700, c.folder & 0700);
        EXPECT_EQ(readFile(userHive()), before);
        ::chmod(userFolder().c_str(), 0700);
        ::chmod(userHive().c_str(), 0600);
    }
}

TEST_F(RegistryStoreTest, AssignToCopiesValuesAndSubKeys) {
    P<IValueStore> store = open(kProgramKey);
    store->setString(String(u"Name"), String(u"Frameloom"));
    store->setInt(String(u"Runs"), 3);
    store->setInt64(String(u"Big"), 1LL << 40);
    // The leading zero byte would end a C string at once, so this also checks that the copy goes
    // by the length.
    store->storeBinary(String(u"Blob"), "\0\1\2", 3);
    store->getSubStore(String(u"Recent\\Files"), kValueStoreWrite)->setString(String(u"0"), String(u"a.flm"));

    P<IValueStore> target = create<CXmlValueStore>(*uriFromPath(String::fromStdString(m_root + "/copy.xml")), 3);
    // Copies each value with its type: the numbers and the binary block are read below with their
    // own getters, which give the default for another type. 1LL << 40 does not fit into 32 bits,
    // so a copy through int would be noticed.
    store->assignTo(target.get());
    EXPECT_EQ(target->getString(String(u"Name"), String(u"")), String(u"Frameloom"));
    EXPECT_EQ(target->getInt(String(u"Runs"), 0), 3);
    EXPECT_EQ(target->getInt64(String(u"Big"), 0), 1LL << 40);
    P<IMemoryBlock> blob = target->loadBinary(String(u"Blob"), nullptr, nullptr);
    ASSERT_TRUE(blob);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(blob->getData()), size_t(blob->getSize())),
              std::string("\0\1\2", 3));
    // Goes down one level at a time with a null check at each, to show that both nested keys were
    // made in the target.
    P<IValueStore> files = target->getSubStore(String(u"Recent"), 1);
    ASSERT_TRUE(files);
    files = files->getSubStore(String(u"Files"), 1);
    ASSERT_TRUE(files);
    EXPECT_EQ(files->getString(String(u"0"), String(u"")), String(u"a.flm"));

    // And into another registry key.
    P<IValueStore> backup = open("registry:HKEY_CURRENT_USER/Software/Tervalon/Backup");
    // Source and target are separate keys of the same hive here, so the hive is written while it
    // is being copied from. The result is read through a new store and not through backup.
    store->assignTo(backup.get());
    EXPECT_EQ(open("registry:HKEY_CURRENT_USER/Software/Tervalon/Backup/Recent/Files", 1)
                  ->getString(String(u"0"), String(u"")),
              String(u"a.flm"));
}
