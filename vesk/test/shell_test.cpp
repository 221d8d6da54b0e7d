// The shell namespace: "shellid" URIs, item lists, and the walk from the desktop down.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/win32/FileSystem.h"
#include "vesk/win32/ShellNamespace.h"
#include "test_support.h"

using namespace vesk;
using namespace vesk::win32;
using vesk::test::TestHome;
using vesk::test::uriOf;
using vesk::test::writeFile;
namespace fs = std::filesystem;

namespace {

// Checks the text form of item lists and then the folders and files reached through it. The
// ShellURI tests work on lists alone: listOf builds them from raw bytes, makeShellURI writes them
// as hex and parseShellURI reads them back. The ShellWalk tests put a small tree in a temporary
// home and go through CFileSystem, where a cursor is advanced with moveNext and then stands for
// its current item. All tests share the one home directory, which is made on the first call of
// testHome.
const std::string& testHome() {
    static const TestHome home("/tmp/vesk_shell_test.XXXXXX", /*configHome=*/true);
    return home.path();
}
// Initialising this reference calls testHome before main, so the home is set up before the first
// test runs.
const std::string& kHomeAtStart = testHome();

P<IURI> uri(const char* text) { return create<CURI>(String(text)); }

std::string text(const P<IURI>& u) { return u->toString().toStdString(); }

// Each item is a two-byte little-endian count, which includes itself, followed by the data:
// "\x1f\x50" becomes 04 00 1f 50. appendItem gets only a pointer, so the count has to be right.
CItemIDList listOf(const std::vector<std::string>& items) {
    CItemIDList list = CItemIDList::makeDesktop();
    for (const std::string& data : items) {
        std::vector<uint8_t> block(data.size() + 2);
        block[0] = uint8_t((data.size() + 2) & 0xff);
        block[1] = uint8_t((data.size() + 2) >> 8);
        std::copy(data.begin(), data.end(), block.begin() + 2);
        list.appendItem(block.data());
    }
    return list;
}

TEST(ShellURI, EncodesDecodesAndRefuses) {
    // The desktop is the empty path, so the flag that adds a trailing slash changes nothing here.
    EXPECT_EQ(text(makeShellURI(CItemIDList::makeDesktop(), false)), "shellid:/");
    EXPECT_EQ(text(makeShellURI(CItemIDList::makeDesktop(), true)), "shellid:/");
    const CItemIDList one = listOf({"\x1f\x50"});
    EXPECT_EQ(text(makeShellURI(one, false)), "shellid:/1f50");
    EXPECT_EQ(text(makeShellURI(one, true)), "shellid:/1f50/");
    // The trailing slash and the letter case of scheme and digits make no difference to the parsed
    // list.
    for (const char* form : {"shellid:/1f50", "shellid:/1f50/", "SHELLID:/1F50"}) {
        SCOPED_TRACE(form);
        CItemIDList back = parseShellURI(*uri(form));
        const uint8_t* item = back.getFirstItem();
        ASSERT_NE(item, nullptr);
        // Two count bytes plus two data bytes; the URI holds only the data, so parsing has to
        // rebuild the count.
        EXPECT_EQ(item[0] | (item[1] << 8), 4);
        EXPECT_EQ(item[2], 0x1f);
        EXPECT_EQ(item[3], 0x50);
        EXPECT_EQ(back.getNextItem(item), nullptr);
    }
    EXPECT_TRUE(parseShellURI(*uri("shellid:/")).isDesktop());

    try {
        // try and catch are used instead of EXPECT_THROW because the message and the URI carried
        // by the exception are checked too.
        parseShellURI(*uri("shellid:1f50"));
        ADD_FAILURE() << "no leading slash was accepted";
    } catch (const CURIFormatError& e) {
        EXPECT_EQ(e.getText().toStdString(), "The URI ('shellid:1f50') has an invalid format.");
        ASSERT_NE(e.getURI(), nullptr);
    }
    try {
        // A character that is not hex is a parse error, whereas valid hex that makes a bad item is
        // a format error, as in the loop below.
        parseShellURI(*uri("shellid:/g"));
        ADD_FAILURE() << "g was read as hex";
    } catch (const CParseError& e) {
        EXPECT_EQ(e.getText().toStdString(), "Error parsing hex data.");
        EXPECT_EQ(e.getType().toStdString(), "Parse error");
    }
    EXPECT_THROW(parseShellURI(*uri("file:///tmp/")), CURITypeNotSupportedError);

    // Every item is one name that stays inside the folder that lists it.
    const std::string tooLong = "shellid:/05" + std::string(65533 * 2, '6');
    // After the byte 05 these hold no name, ".", "..", "a/b" and "a" with a zero byte; then comes
    // an empty segment between two slashes. The last has 1 + 65533 data bytes, which with the
    // count makes 65536, one more than two bytes can hold. With 65532 the total is 65535 and still
    // fits.
    for (const std::string& bad : {std::string("shellid:/05"), std::string("shellid:/052e"),
                                   std::string("shellid:/052e2e"), std::string("shellid:/05612f62"),
                                   std::string("shellid:/056100"), std::string("shellid:/0561//0562"), tooLong}) {
        // The longest URI has over 131,000 characters, so the trace shows only its start.
        SCOPED_TRACE(bad.substr(0, 40));
        EXPECT_THROW(parseShellURI(*uri(bad.c_str())), CURIFormatError);
    }
    // The longest item that fits its count.
    EXPECT_NO_THROW(parseShellURI(*uri(("shellid:/05" + std::string(65532 * 2, '6')).c_str())));
}

TEST(ShellURI, ItemListOperations) {
    CItemIDList parent, last;
    // A null list and the desktop differ: the desktop is a real list without items, so splitting
    // it gives a null parent and itself as last.
    CItemIDList::makeDesktop().split(parent, last);
    EXPECT_TRUE(parent.isNull());
    EXPECT_TRUE(last.isDesktop());
    // Splitting a null list must also overwrite last, which still holds the desktop from the call
    // before.
    CItemIDList().split(parent, last);
    EXPECT_TRUE(parent.isNull());
    EXPECT_TRUE(last.isNull());

    // The literals are in two pieces because a hex escape takes every hex digit that follows:
    // "\x05a" would be the single byte 5a.
    CItemIDList two = listOf({"\x05" "a", "\x05" "bc"});
    two.split(parent, last);
    EXPECT_EQ(text(makeShellURI(parent, false)), "shellid:/0561");
    EXPECT_EQ(text(makeShellURI(last, false)), "shellid:/056263");
    CItemIDList joined = parent;
    joined.appendList(last);
    // appendList undoes split byte for byte.
    EXPECT_EQ(joined.bytes(), two.bytes());
    EXPECT_TRUE(joined.removeLastItem());
    EXPECT_TRUE(joined.removeLastItem());
    EXPECT_TRUE(joined.isDesktop());
    // With no item left, removal answers false.
    EXPECT_FALSE(joined.removeLastItem());
    // Only a pointer is passed, so the constructor must find the end of the list from the data
    // itself.
    EXPECT_EQ(CItemIDList(two.bytes().data()).bytes(), two.bytes());
}

class ShellWalk : public ::testing::Test {
protected:
    // Runs before each test on the same home; create_directories accepts folders that already
    // exist.
    void SetUp() override {
        fs::create_directories(testHome() + "/Pictures/holiday");
        fs::create_directories(testHome() + "/Desktop");
        writeFile(testHome() + "/Pictures/a b.jpg", "jpeg");
        writeFile(testHome() + "/Desktop/note.txt", "note");
        m_fs = create<CFileSystem>();
    }

    // Every item of a cursor: its name and main URI.
    static std::vector<std::pair<std::string, std::string>> walk(const P<IFileObjectCursor>& cursor) {
        std::vector<std::pair<std::string, std::string>> items;
        while (cursor->moveNext()) items.emplace_back(cursor->getName().toStdString(), text(cursor->getURI()));
        return items;
    }

    P<CFileSystem> m_fs;
};

TEST_F(ShellWalk, DesktopListsComputerNetworkHomeFoldersAndItsFiles) {
    P<IFileObjectCursor> desktop = m_fs->createBrowseCursor(*getDesktopURI());
    std::vector<std::string> uris;
    std::vector<P<IURI>> shellURIs;
    while (desktop->moveNext()) {
        uris.push_back(text(desktop->getURI()));
        // The cursor is itself the file object of its current item. getURI gives a file URI where
        // the item has one, while getShellURI keeps the item list.
        shellURIs.push_back(castTo<CShellFileObject>(desktop)->getShellURI());
    }
    // Guards the fixed indexes below. Computer, Network and Home come first in that order; the
    // rest is looked up without regard to order.
    ASSERT_GE(uris.size(), 5u);
    EXPECT_EQ(uris[0], "shellid:/01636f6d7075746572/");
    EXPECT_EQ(uris[1], "shellid:/026e6574776f726b/");
    EXPECT_EQ(uris[2], text(uriOf(testHome() + "/")));
    auto has = [&](const std::string& u) { return std::find(uris.begin(), uris.end(), u) != uris.end(); };
    EXPECT_TRUE(has(text(uriOf(testHome() + "/Pictures/"))));
    EXPECT_TRUE(has(text(uriOf(testHome() + "/Desktop/note.txt"))));
    // SetUp makes no Videos folder, so the desktop must not list one.
    EXPECT_FALSE(has(text(uriOf(testHome() + "/Videos/"))));

    // Reopening any item's shell URI gives the same item.
    for (const P<IURI>& shell : shellURIs) {
        SCOPED_TRACE(text(shell));
        P<IFileObject> again = m_fs->getFileObject(*shell);
        EXPECT_EQ(text(castTo<CShellFileObject>(again)->getShellURI()), text(shell));
        // The trailing slash of a shell URI marks a folder, and reopening has to agree with it.
        EXPECT_EQ(again->isFolder(), text(shell).back() == '/');
    }
    P<IFileObject> root = m_fs->getFileObject(*getDesktopURI());
    EXPECT_EQ(text(root->getURI()), "shellid:/");
    EXPECT_THROW(root->setAttributes(0), CReadOnlyError);
}

TEST_F(ShellWalk, HomeItemsAnswerFileURIsAndReopen) {
    P<IFileObjectCursor> desktop = m_fs->createBrowseCursor(*getDesktopURI());
    P<IFileObjectCursor> home;
    // Home is recognised by its URI, and openFolder returns a separate cursor for the folder the
    // outer cursor stands on.
    while (desktop->moveNext())
        if (text(desktop->getURI()) == text(uriOf(testHome() + "/"))) home = desktop->openFolder();
    ASSERT_NE(home, nullptr);
    P<IFileObjectCursor> pictures;
    while (home->moveNext())
        if (home->getName() == String("Pictures")) pictures = home->openFolder();
    ASSERT_NE(pictures, nullptr);
    std::map<std::string, std::string> found;
    while (pictures->moveNext()) {
        found[pictures->getName().toStdString()] = text(pictures->getURI());
        P<IURI> shell = castTo<CShellFileObject>(pictures)->getShellURI();
        P<IFileObject> again = m_fs->getFileObject(*shell);
        EXPECT_EQ(text(again->getURI()), text(pictures->getURI()));
        EXPECT_EQ(again->getName(), pictures->getName());
        EXPECT_EQ(again->getSize(), pictures->getSize());
    }
    // A missing name would make the map insert an empty string, so the comparison fails without
    // throwing.
    EXPECT_EQ(found["a b.jpg"], text(uriOf(testHome() + "/Pictures/a b.jpg")));
    EXPECT_EQ(found["holiday"], text(uriOf(testHome() + "/Pictures/holiday/")));
    // A path parsed into an item list opens as the same file.
    const std::string file = testHome() + "/Pictures/a b.jpg";
    P<IURI> parsed = makeShellURI(CShellFolder::parseDisplayName(String::fromStdString(file)), false);
    EXPECT_EQ(text(m_fs->getFileObject(*parsed)->getURI()), text(uriOf(file)));
    // Only a full path can be placed below the desktop; a relative one is refused.
    EXPECT_THROW(CShellFolder::parseDisplayName(String("relative/a b.jpg")), CError);
    // The path of a shell folder runs from the desktop, and its files open through the file system.
    P<IURI> holiday = m_fs->getFileObject(*uriOf(testHome() + "/Pictures/"))->getURI();
    EXPECT_EQ(text(holiday), text(uriOf(testHome() + "/Pictures/")));
}

TEST_F(ShellWalk, NetworkHasNoFileAndIsReadOnly) {
    P<IURI> network = uri("shellid:/026e6574776f726b/");
    P<IFileObject> object = m_fs->getFileObject(*network);
    EXPECT_EQ(text(object->getURI()), "shellid:/026e6574776f726b/");
    // Network has no counterpart on disk, so its main URI stays the shell URI, the file URI is
    // null, and size and times are -1.
    EXPECT_EQ(castTo<CShellFileObject>(object)->getFileURI(), nullptr);
    EXPECT_EQ(object->getSize(), -1);
    EXPECT_EQ(object->getAccessTime(), -1);
    EXPECT_EQ(object->getModificationTime(), -1);
    EXPECT_EQ(object->getCreationTime(), -1);
    try {
        object->setAttributes(IFileObject::kReadOnly);
        ADD_FAILURE() << "Network took attributes";
    } catch (const CReadOnlyError& e) {
        EXPECT_EQ(e.getText().toStdString(),
                  "The object (shellid:/026e6574776f726b/) is read-only and cannot be changed.");
    }
    // createBrowseCursor opens shell folders, as with Computer below; createCursor refuses this
    // URI by its type.
    EXPECT_THROW(m_fs->createCursor(*network, String::makeEmpty()), CURITypeNotSupportedError);
    // Computer lists the root of the file system.
    P<IFileObjectCursor> computer = m_fs->createBrowseCursor(*uri("shellid:/01636f6d7075746572/"));
    std::vector<std::string> uris;
    while (computer->moveNext()) uris.push_back(text(computer->getURI()));
    ASSERT_FALSE(uris.empty());
    // Only the first entry is checked, since what follows depends on the machine.
    EXPECT_EQ(uris[0], "file:///");
}

TEST_F(ShellWalk, ItemsThatTheFolderDoesNotListAreRefused) {
    // "a b.jpg" under Home is not there; a forged volume is no mount; a file lists nothing.
    const std::string home = "shellid:/03686f6d65";
    // The first two are well-formed items, so only the lookup in the folder can refuse them. The
    // third is "Pictures/" with the slash inside the name, which breaks the rule that a name stays
    // within its folder.
    for (const std::string& forged : {home + "/05612062", std::string("shellid:/01636f6d7075746572/06257461"),
                                      home + "/0550696374757265732f"}) {
        SCOPED_TRACE(forged);
        EXPECT_ANY_THROW(m_fs->getFileObject(*uri(forged.c_str())));
    }
    // The last item spells "Picture", while SetUp makes "Pictures": the steps come from the list
    // alone, without a check that the item exists.
    P<IConstEnum> steps = m_fs->getPathURIs(*uri((home + "/0550696374757265").c_str()));
    std::vector<std::string> texts;
    while (steps->hasMore()) texts.push_back(castTo<IURI>(const_cast<IBase*>(steps->nextConst().get()))->toString().toStdString());
    // The steps run from the desktop down. Those above the last end in a slash as folders, and the
    // last has none, like the URI passed in.
    EXPECT_EQ(texts, (std::vector<std::string>{"shellid:/", home + "/", home + "/0550696374757265"}));
}

}  // namespace
