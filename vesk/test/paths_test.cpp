/*
 * Checks the translation between file system paths and URIs, and the helpers for file names,
 * folder containment and environment variables. Many cases run as tables: a path or URI goes in,
 * the text or bytes that come out are compared, and often the result is turned back to prove that
 * nothing was lost. The fixture gives each of its tests a temporary folder. The environment tests
 * change variables of the whole process, so HOME is saved and restored.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "vesk/Exception.h"
#include "vesk/Pathes.h"
#include "vesk/win32/Pathes.h"

using namespace vesk;
namespace {

std::string bytesOf(const String& s) {
    // The bytes carry no terminator, so the length has to be passed along. Comparing them instead
    // of UTF-8 text keeps a name such as caf\xe9 ending in the single byte it has on disk.
    const String cp = s.toCodePageUnterminated();
    return std::string(static_cast<const char*>(cp->getBuffer()), size_t(cp->getByteLength()));
}
String pathString(const std::string& bytes) { return String::copyFromCodePage(bytes.data(), int(bytes.size())); }

class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "vesk-paths-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    P<IURI> fileURI(const std::string& path) { return pathes.pathToURI(pathString(path)); }

    win32::CPathes pathes;
    std::string dir;
};

}  // namespace

TEST_F(PathsTest, AbsolutePathsRoundTripThroughFileURIs) {
    struct Case {
        std::string path, uriText;
    };
    // '#' and '?' would start a fragment or query and '%' an escape, so a path must have them
    // encoded. The byte \xe9 becomes the one escape %E9, as bytes are encoded and not characters.
    const Case cases[] = {
        {"/tmp/a b.txt", "file:///tmp/a%20b.txt"},
        {"/tmp/100%.txt", "file:///tmp/100%25.txt"},
        {"/tmp/x#y?z", "file:///tmp/x%23y%3Fz"},
        {"/tmp/caf\xe9.jpg", "file:///tmp/caf%E9.jpg"},  // Latin-1 byte, not UTF-8
        {"/tmp/\xc3\xbc.txt", ""},
        {"/", "file:///"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        P<IURI> uri = fileURI(c.path);
        ASSERT_TRUE(uri->hasScheme());
        EXPECT_TRUE(uri->isScheme(String(u"file")));
        // An empty text leaves the spelling open and checks only the round trips.
        if (!c.uriText.empty()) {
            EXPECT_EQ(uri->toString().toStdString(), c.uriText);
        }
        EXPECT_EQ(bytesOf(pathes.pathOfURI(uri.get(), false)), c.path);
        // The text form parses back to the same path.
        CURI reparsed(uri->toString());
        EXPECT_EQ(bytesOf(pathes.pathOfURI(&reparsed, false)), c.path);
    }
}

TEST_F(PathsTest, DotSegmentsOfFileURIsAreResolved) {
    // The "." drops out, the first ".." takes back b and the second a, which leaves /tmp/c.txt.
    CURI uri(String(u"file:///tmp/a/./b/../../c.txt"));
    EXPECT_EQ(bytesOf(pathes.pathOfURI(&uri, false)), "/tmp/c.txt");
    EXPECT_EQ(bytesOf(pathes.pathOfURI(fileURI("/tmp/x/../y").get(), false)), "/tmp/y");
    CURI above(String(u"file:///../etc/passwd"));
    EXPECT_EQ(bytesOf(pathes.pathOfURI(&above, false)), "/etc/passwd");
}

TEST_F(PathsTest, RelativePathsStayRelative) {
    // Unlike absolute paths, these keep their dot segments. "a:b" must not come back with a as its
    // scheme, and the lone "%" must survive as text, not as a broken escape.
    const std::string paths[] = {"a b/c.txt", "../up/x", "a:b", "caf\xe9/x", "100%", "./here"};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        P<IURI> uri = fileURI(path);
        EXPECT_FALSE(uri->hasScheme());
        EXPECT_EQ(bytesOf(pathes.pathOfURI(uri.get(), false)), path);
        CURI reparsed(uri->toString());
        EXPECT_FALSE(reparsed.hasScheme());
        EXPECT_EQ(bytesOf(pathes.pathOfURI(&reparsed, false)), path);
    }
}

TEST_F(PathsTest, EmptyAndForeignURIs) {
    EXPECT_TRUE(pathes.pathToURI(String(u""))->isEmpty());
    EXPECT_TRUE(pathes.pathToURI(String())->isEmpty());
    CURI empty;
    EXPECT_TRUE(pathes.pathOfURI(&empty, true).isEmpty());
    EXPECT_TRUE(pathes.pathOfURI(nullptr, true).isEmpty());
    CURI registry(String(u"registry:HKCU/Software/x"));
    // The flag decides what a URI of another scheme gives: its own text when true, an empty but
    // not null string when false.
    EXPECT_EQ(pathes.pathOfURI(&registry, true).toStdString(), "registry:HKCU/Software/x");
    String none = pathes.pathOfURI(&registry, false);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_FALSE(none.isNull());
    // No shares on Linux: a file URI of another host names no local path.
    CURI share(String(u"file://server/share/a.txt"));
    EXPECT_THROW(pathes.pathOfURI(&share, false), CURIError);
    CURI local(String(u"file://localhost/tmp/a.txt"));
    EXPECT_EQ(bytesOf(pathes.pathOfURI(&local, false)), "/tmp/a.txt");
}

TEST_F(PathsTest, FileExistsOnlyForThingsThatAreNoFolders) {
    const std::string file = dir + "/f \xe9.txt";
    std::ofstream(file) << "x";
    CURI foreign(String(u"http://example.com/x"));
    CURI share(String(u"file://server/share/a.txt"));
    // The escape decodes to a zero byte, which would end a C string after /tmp/a, so a name
    // holding one must count as missing.
    CURI zero(String(u"file:///tmp/a%00b"));
    struct Case {
        const IURI* uri;
        bool exists;
    };
    // These owners have to stay in scope, because the table below holds only raw pointers.
    P<IURI> f = fileURI(file), d = fileURI(dir), dSlash = fileURI(dir + "/"), missing = fileURI(dir + "/none");
    const Case cases[] = {{f.get(), true},     {d.get(), false},     {dSlash.get(), false}, {missing.get(), false},
                          {&foreign, false},   {&share, false},      {&zero, false},        {nullptr, false}};
    for (const Case& c : cases) EXPECT_EQ(pathes.fileExists(c.uri), c.exists);
}

TEST_F(PathsTest, CheckFileNameListsEveryForbiddenCharacter) {
    for (char c : std::string("\"*/:<>?\\|")) {
        String found;
        EXPECT_FALSE(pathes.checkFileName(String::fromStdString(std::string("a") + c + "b"), found)) << c;
        EXPECT_EQ(found.toStdString(), std::string(1, c));
    }
    String found;
    EXPECT_FALSE(pathes.checkFileName(String(u"why??.txt"), found));
    EXPECT_EQ(found.toStdString(), "?, ?");
    // The list is extended, never cleared.
    EXPECT_FALSE(pathes.checkFileName(String(u"a|b"), found));
    EXPECT_EQ(found.toStdString(), "?, ?, |");
    String none;
    EXPECT_TRUE(pathes.checkFileName(String(u"Holiday 2024 (1) - caf\u00e9.jpg"), none));
    EXPECT_TRUE(none.isEmpty());
    // The length is passed explicitly, since the zero in the middle would otherwise end the text
    // after one character.
    const char16_t withZero[] = {u'a', 0, u'b'};
    EXPECT_FALSE(pathes.checkFileName(String::copyFromWChar(withZero, 3), none));
}

TEST_F(PathsTest, IsWithin) {
    CURI folder(String(u"file:///home/ann/Pictures/"));
    CURI folderNoSlash(String(u"file:///home/ann/Pictures"));
    struct Case {
        const char16_t* uri;
        const IURI* location;
        bool within;
    };
    CURI web(String(u"http://Example.com/a/"));
    // The location's trailing slash makes it a folder: Pictures2 fails to match it, and without
    // the slash a file below Pictures does not match either. Dot segments are resolved first, so
    // Pictures/../secret counts as /home/ann/secret. Case matters in file paths but not in the
    // scheme or in these http addresses.
    const Case cases[] = {
        {u"file:///home/ann/Pictures/2024/a.jpg", &folder, true},
        {u"file:///home/ann/Pictures/", &folder, true},
        {u"file:///home/ann/Pictures/a.jpg?x=1", &folder, true},
        {u"file:///home/ann/pictures/a.jpg", &folder, false},  // names differ by case here
        {u"file:///home/ann/Pictures2/a.jpg", &folder, false},
        {u"file:///home/ann/Pictures/../secret", &folder, false},
        {u"FILE:///home/ann/Pictures/a.jpg", &folder, true},
        {u"Pictures/a.jpg", &folder, false},
        {u"file:///home/ann/Pictures", &folderNoSlash, true},
        {u"file:///home/ann/Pictures/a.jpg", &folderNoSlash, false},
        {u"http://example.com/A/b", &web, true},
        {u"http://other.com/a/b", &web, false},
        {u"http://example.com/a/../../b", &web, false},
    };
    for (const Case& c : cases) {
        CURI uri{String(c.uri)};
        EXPECT_EQ(pathes.isWithin(&uri, c.location), c.within) << uri.toString().toStdString();
    }
    CURI relative(String(u"Pictures/"));
    CURI inside(String(u"Pictures/a.jpg"));
    EXPECT_FALSE(pathes.isWithin(&inside, &relative));
}

TEST_F(PathsTest, ExpandEnvironmentStrings) {
    ::setenv("VESK_PATHS_A", "/data/one", 1);
    ::setenv("VESK_PATHS_B", "%VESK_PATHS_A%", 1);
    ::unsetenv("VESK_PATHS_NONE");
    struct Case {
        const char* in;
        const char* out;
    };
    // In the fourth case the first name is unknown, so its text stays and its closing percent sign
    // is read again as the opening one of VESK_PATHS_A. That gives %VESK_PATHS_NONE followed by
    // /data/one. Shell syntax is plain text here.
    const Case cases[] = {
        {"%VESK_PATHS_A%/x.txt", "/data/one/x.txt"},
        {"a%VESK_PATHS_A%b%VESK_PATHS_A%", "a/data/oneb/data/one"},
        {"%VESK_PATHS_NONE%/x", "%VESK_PATHS_NONE%/x"},
        {"%VESK_PATHS_NONE%VESK_PATHS_A%", "%VESK_PATHS_NONE/data/one"},
        {"100%", "100%"},
        {"%%", "%%"},
        {"%VESK_PATHS_B%", "%VESK_PATHS_A%"},  // values are not expanded again
        {"$(rm -rf /) `x` $HOME", "$(rm -rf /) `x` $HOME"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pathes.expandEnvironmentStrings(String::fromStdString(c.in)).toStdString(), c.out) << c.in;
    ::setenv("VESK_PATHS_BIG", std::string(33000, 'x').c_str(), 1);
    // An overlong value raises an error instead of being cut short.
    EXPECT_THROW(pathes.expandEnvironmentStrings(String(u"%VESK_PATHS_BIG%")), CError);
    ::unsetenv("VESK_PATHS_BIG");
}

TEST_F(PathsTest, UnexpandEnvironmentStrings) {
    const char* oldHome = std::getenv("HOME");
    // Copied at once, because the pointer from getenv may no longer be valid after setenv changes
    // the variable.
    const std::string savedHome = oldHome ? oldHome : "";
    ::setenv("HOME", "/home/ann", 1);
    ::setenv("XDG_CONFIG_HOME", "/home/ann/.config", 1);
    struct Case {
        const char* in;
        const char* out;
    };
    // /home/ann/.config has 17 characters against 9 for /home/ann, so its variable is chosen
    // though both match. /home/anna is left alone because a value must end at a folder boundary.
    const Case cases[] = {
        {"/home/ann/Pictures/a.jpg", "%HOME%/Pictures/a.jpg"},
        {"/home/ann", "%HOME%"},
        {"/home/ann/.config/frameloom", "%XDG_CONFIG_HOME%/frameloom"},  // the longest wins
        {"/home/anna/x", "/home/anna/x"},
        {"/etc/fstab", "/etc/fstab"},
    };
    for (const Case& c : cases) {
        String out = pathes.unexpandEnvironmentStrings(String::fromStdString(c.in));
        EXPECT_EQ(out.toStdString(), c.out);
        EXPECT_EQ(pathes.expandEnvironmentStrings(out).toStdString(), c.in);
    }
    // A trailing separator in the value still matches whole folder names.
    ::setenv("HOME", "/home/ann/", 1);
    EXPECT_EQ(pathes.unexpandEnvironmentStrings(String(u"/home/ann/x")).toStdString(), "%HOME%/x");
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", savedHome.c_str(), 1);
}

TEST(Paths, GlobalServiceAndFreeFunctions) {
    P<IPathes> global = getGlobal<IPathes>();
    ASSERT_NE(global.get(), nullptr);
    // Two lookups must give the same object, so the service is shared rather than made per call.
    EXPECT_EQ(global.get(), getGlobal<IPathes>().get());
    EXPECT_EQ(global->getPathSeparator().toStdString(), "/");
    P<IURI> uri = vesk::pathToURI(String(u"/tmp/x y"));
    EXPECT_EQ(uri->toString().toStdString(), "file:///tmp/x%20y");
    EXPECT_EQ(vesk::pathOfURI(uri.get(), false).toStdString(), "/tmp/x y");
}
