#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "vesk/Array.h"
#include "vesk/Enum.h"
#include "vesk/Exception.h"
#include "vesk/String.h"
#include "vesk/URI.h"
#include "vesk/URIFromWide.h"

using namespace vesk;

namespace {

using Part = std::optional<std::string>;  // nullopt: the null String
constexpr std::nullopt_t null = std::nullopt;

Part partOf(const String& s) {
    if (s.isNull()) return null;
    return s.toStdString();
}

String str(const char* utf8) { return String::fromStdString(utf8); }

P<IURI> uri(const char* text) { return create<CURI>(str(text)); }

// The bytes of a String in the system code page.
std::string bytesOf(const String& s) {
    const String cp = s.toCodePage();
    return std::string(static_cast<const char*>(cp->getBuffer()), size_t(cp->getByteLength()));
}

std::vector<Part> elements(IConstEnum* e) {
    std::vector<Part> out;
    while (e->hasMore()) {
        PC<IBase> item = e->nextConst();
        const IString* s = dynamicCast<IString>(item.get());
        out.push_back(s ? partOf(String(const_cast<IString*>(s))) : Part("<not a string>"));
    }
    return out;
}

}  // namespace

TEST(URI, ParsesIntoRawAndDecodedParts) {
    struct Case {
        const char* text;
        Part scheme, rawAuthority, userInfo, host, portText;
        int port;
        Part rawPath, path, directory, fileName, name, extension, query, fragment;
        bool relative, hierarchical;
    };
    const Case cases[] = {
        {"ftp://user@host:8080/a/b.txt?x=1#top", "ftp", "user@host:8080", "user", "host", "8080", 8080,
         "/a/b.txt", "/a/b.txt", "/a/", "b.txt", "b.txt", ".txt", "x=1", "top", false, true},
        {"mailto:someone?s=1", "mailto", null, null, null, null, -1, "someone?s=1", "someone?s=1", null,
         "someone?s=1", "someone?s=1", null, null, null, false, false},
        {"a/b/c", null, null, null, null, null, -1, "a/b/c", "a/b/c", "a/b/", "c", "c", null, null, null, true,
         true},
        {"ftp://host:/x", "ftp", "host:", null, null, null, -1, "/x", "/x", "/", "x", "x", null, null, null,
         false, true},
        {"ftp://u@host:abc/x", "ftp", "u@host:abc", null, null, null, -1, "/x", "/x", "/", "x", "x", null, null,
         null, false, true},
        {"ftp://[::1]:80/", "ftp", "[::1]:80", null, "[::1]", "80", 80, "/", "/", "/", null, null, null, null,
         null, false, true},
        {"ftp://[::1]/", "ftp", "[::1]", null, "[::1]", null, -1, "/", "/", "/", null, null, null, null, null,
         false, true},
        {"http://a:b@h/d/e/", "http", "a:b@h", "a:b", "h", null, -1, "/d/e/", "/d/e/", "/d/", null, "e", null,
         null, null, false, true},
        {"file:///a/./b/../c.txt", "file", "", null, "", null, -1, "/a/./b/../c.txt", "/a/c.txt", "/a/./b/../",
         "c.txt", "c.txt", ".txt", null, null, false, true},
        {"x%41y", null, null, null, null, null, -1, "x%41y", "xAy", null, "x%41y", "x%41y", null, null, null,
         true, true},
        {"%C3%A9", null, null, null, null, null, -1, "\xC3\xA9", "\xC3\xA9", null, "\xC3\xA9", "\xC3\xA9", null,
         null, null, true, true},
        {"%E9", null, null, null, null, null, -1, "%E9", "\xC3\xA9", null, "%E9", "%E9", null, null, null, true,
         true},
        {"%ZZ", null, null, null, null, null, -1, "%ZZ", "%ZZ", null, "%ZZ", "%ZZ", null, null, null, true, true},
        {"%C3%28%2", null, null, null, null, null, -1, "%C3%28%2", "\xC3\x83(%2", null, "%C3%28%2", "%C3%28%2", null,
         null, null, true, true},
        {"http://h/a%2Fb.tar.gz", "http", "h", null, "h", null, -1, "/a%2Fb.tar.gz", "/a/b.tar.gz", "/",
         "a%2Fb.tar.gz", "a%2Fb.tar.gz", ".gz", null, null, false, true},
        {"http://h?x#y", "http", "h", null, "h", null, -1, null, null, null, null, null, null, "x", "y", false,
         true},
        {"?q=%26", null, null, null, null, null, -1, null, null, null, null, null, null, "q=&", null, true, true},
        {"#f%20g", null, null, null, null, null, -1, null, null, null, null, null, null, null, "f g", true, true},
        {"c:/x", "c", null, null, null, null, -1, "/x", "/x", "/", "x", "x", null, null, null, false, true},
        {"//host", null, "host", null, "host", null, -1, null, null, null, null, null, null, null, null, true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        P<IURI> u = uri(c.text);
        EXPECT_EQ(partOf(u->getScheme()), c.scheme);
        EXPECT_EQ(partOf(u->getRawAuthority()), c.rawAuthority);
        EXPECT_EQ(partOf(u->getUserInfo()), c.userInfo);
        EXPECT_EQ(partOf(u->getHost()), c.host);
        EXPECT_EQ(partOf(u->getPortText()), c.portText);
        EXPECT_EQ(u->getPort(), c.port);
        EXPECT_EQ(partOf(u->getRawPath()), c.rawPath);
        EXPECT_EQ(partOf(u->getPath()), c.path);
        EXPECT_EQ(partOf(u->getRawDirectory()), c.directory);
        EXPECT_EQ(partOf(u->getRawFileName()), c.fileName);
        EXPECT_EQ(partOf(u->getRawName()), c.name);
        EXPECT_EQ(partOf(u->getExtension()), c.extension);
        EXPECT_EQ(partOf(u->getQuery()), c.query);
        EXPECT_EQ(partOf(u->getFragment()), c.fragment);
        EXPECT_EQ(u->isRelative(), c.relative);
        EXPECT_EQ(u->isHierarchical(), c.hierarchical);
        EXPECT_EQ(u->hasPath(), bool(c.path));
        EXPECT_EQ(u->hasHost(), bool(c.host));
        EXPECT_EQ(u->hasPort(), bool(c.portText));
        // The text survives a parse, except that escaped non-ASCII characters become characters.
        P<IURI> again = uri(u->toString().toStdString().c_str());
        EXPECT_EQ(again->toString().toStdString(), u->toString().toStdString());
        EXPECT_EQ(partOf(again->getPath()), c.path);
    }
}

TEST(URI, DecodesEveryPart) {
    P<IURI> u = uri("http://us%20er@h:1/p%20a/f%20n.t%20x?q%20=1&b=%C3%A4#f%20r");
    struct Case {
        const char* part;
        String raw, decoded;
        const char* expectedRaw;
        const char* expectedDecoded;
    };
    const Case cases[] = {
        {"scheme-specific part", u->getRawSchemeSpecificPart(), u->getSchemeSpecificPart(),
         "//us%20er@h:1/p%20a/f%20n.t%20x?q%20=1&b=\xC3\xA4#f%20r", "//us er@h:1/p a/f n.t x?q =1&b=\xC3\xA4#f r"},
        {"authority", u->getRawAuthority(), u->getAuthority(), "us%20er@h:1", "us er@h:1"},
        {"user info", u->getRawUserInfo(), u->getUserInfo(), "us%20er", "us er"},
        {"path", u->getRawPath(), u->getPath(), "/p%20a/f%20n.t%20x", "/p a/f n.t x"},
        {"directory", u->getRawDirectory(), u->getDirectory(), "/p%20a/", "/p a/"},
        {"file name", u->getRawFileName(), u->getFileName(), "f%20n.t%20x", "f n.t x"},
        {"name", u->getRawName(), u->getName(), "f%20n.t%20x", "f n.t x"},
        {"extension", u->getRawExtension(), u->getExtension(), ".t%20x", ".t x"},
        {"query", u->getRawQuery(), u->getQuery(), "q%20=1&b=\xC3\xA4", "q =1&b=\xC3\xA4"},
        {"fragment", u->getRawFragment(), u->getFragment(), "f%20r", "f r"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.raw.toStdString(), c.expectedRaw) << c.part;
        EXPECT_EQ(c.decoded.toStdString(), c.expectedDecoded) << c.part;
    }
    EXPECT_EQ(u->getHost().toStdString(), "h");
    EXPECT_EQ(u->getPort(), 1);
    EXPECT_EQ(u->getQueryParameter(str("Q ")).toStdString(), "1");
    EXPECT_EQ(u->getQueryParameter(str("b")).toStdString(), "\xC3\xA4");
}

TEST(URI, TextComesBackUnchanged) {
    for (const char* text : {"ftp://user@host:8080/a/b.txt?x=1#top", "file:///a/./b/../c.txt", "mailto:someone?s=1",
                             "x%41y", "%ZZ", "ftp://u@host:abc/x", "", "?a#b"})
        EXPECT_EQ(uri(text)->toString().toStdString(), text);
    EXPECT_EQ(uri("%C3%A9")->toString().toStdString(), "\xC3\xA9");
}

TEST(URI, EmptinessAndPathTests) {
    EXPECT_TRUE(uri("")->isEmpty());
    EXPECT_TRUE(create<CURI>()->isEmpty());
    EXPECT_FALSE(uri("#x")->isEmpty());
    EXPECT_FALSE(uri("a")->isEmpty());

    struct Case {
        const char* text;
        bool directory, rootPath, inRoot;
    };
    const Case cases[] = {{"file:///", true, true, true},   {"file:///a", false, false, true},
                          {"file:///a/", true, false, true}, {"file:///a/b", false, false, false},
                          {"a", false, false, false},       {"file:///a/b/..", true, false, false}};
    for (const Case& c : cases) {
        P<IURI> u = uri(c.text);
        EXPECT_EQ(u->isDirectory(), c.directory) << c.text;
        EXPECT_EQ(u->isRootPath(), c.rootPath) << c.text;
        EXPECT_EQ(u->isInRootDirectory(), c.inRoot) << c.text;
    }
}

TEST(URI, SchemeAndExtensionIgnoreCase) {
    struct Case {
        const char* text;
        const char* probe;
        bool scheme, extension;
    };
    const Case cases[] = {
        {"file:///c", "FILE", true, false},     {"/a/b.jpg", ".JPG", false, true},
        {"/a/b.jpg", "jpg", false, false},      {"/a/b", "", false, true},
        {"/a/b.", ".", false, true},            {"File:///a.Png", ".png", false, true},
        {"registry:x", "registry", true, false}, {"/a/b.jpg", "", false, false},
    };
    for (const Case& c : cases) {
        P<IURI> u = uri(c.text);
        EXPECT_EQ(u->isScheme(str(c.probe)), c.scheme) << c.text << " " << c.probe;
        EXPECT_EQ(u->isExtension(str(c.probe)), c.extension) << c.text << " " << c.probe;
    }
    EXPECT_FALSE(uri("/a")->isScheme(String(u"")));
}

TEST(URI, RemovesDotSegmentsFromTheDecodedPath) {
    struct Case {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"/a/b/../c", "/a/c"}, {"/a/b/..", "/a/"},      {"a/../../b", "../b"},   {"./a/./b/.", "a/b/"},
        {"../a", "../a"},      {"/../a", "/../a"},      {"a/b/../../c", "c"},    {"../../a/..", "../../"},
        {"/a/..b/c", "/a/..b/c"}, {"/a/b.../..", "/a/"}, {"/a/%2E%2E/b", "/b"},   {"/a//../b", "/a/b"},
    };
    for (const Case& c : cases) EXPECT_EQ(uri(c.path)->getPath().toStdString(), c.expected) << c.path;
}

TEST(URI, BuildsFromDecodedPartsAndEscapesEach) {
    struct Case {
        const char* label;
        Part scheme, path, host, port, userInfo, query, fragment;
        const char* text;
    };
    const Case cases[] = {
        {"space in path gets a slash before it", "file", "a b", "h", null, null, null, null, "file://h/a%20b"},
        {"query keeps its reserved characters", "http", "/", "h", null, null, "a&b=c?", null, "http://h/?a&b=c?"},
        {"path escapes what it cannot carry", "file", "/x#y?z%[]", "", null, null, null, null,
         "file:///x%23y%3Fz%25%5B%5D"},
        {"path keeps its reserved characters", null, "/a;b=c@d:e,f+g$&", null, null, null, null, null,
         "/a;b=c@d:e,f+g$&"},
        {"user info", "ftp", "/", "host", "21", "us er:p@ss", null, null, "ftp://us%20er:p%40ss@host:21/"},
        {"fragment", "http", "/", "h", null, null, null, "a b#c/?", "http://h/#a%20b%23c/?"},
        {"non-ASCII stays", "file", "/\xC3\xA9t\xC3\xA9", "", null, null, null, null, "file:///\xC3\xA9t\xC3\xA9"},
        {"controls and quotes", "x", "/\t\"<>\\^`{|}\x7F", null, null, null, null, null,
         "x:/%09%22%3C%3E%5C%5E%60%7B%7C%7D%7F"},
        {"dot segments go from the raw path", "file", "/a/./b/../c", "", null, null, null, null, "file:///a/c"},
        {"host is never escaped", "http", null, "h st", "8080", null, null, null, "http://h st:8080"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto arg = [](const Part& p) { return p ? str(p->c_str()) : String(); };
        CURI built(arg(c.scheme), arg(c.path), arg(c.host), arg(c.port), arg(c.userInfo), arg(c.query),
                   arg(c.fragment));
        EXPECT_EQ(built.toString().toStdString(), c.text);
        EXPECT_EQ(partOf(built.getUserInfo()), c.userInfo);
        EXPECT_EQ(partOf(built.getQuery()), c.query);
        EXPECT_EQ(partOf(built.getFragment()), c.fragment);
        EXPECT_EQ(partOf(built.getHost()), c.host);
        EXPECT_EQ(built.isRelative(), !c.scheme);
        // Parsing the text gives the same decoded parts back.
        P<IURI> parsed = uri(c.text);
        EXPECT_EQ(partOf(parsed->getUserInfo()), c.userInfo);
        EXPECT_EQ(partOf(parsed->getQuery()), c.query);
        EXPECT_EQ(partOf(parsed->getFragment()), c.fragment);
        EXPECT_EQ(partOf(parsed->getPath()), partOf(built.getPath()));
    }
    EXPECT_THROW(CURI(str("http"), str("/"), str("h"), str("8o"), String(), String(), String()), CParseError);
    EXPECT_THROW(CURI(str("http"), str("/"), str("h"), str(""), String(), String(), String()), CParseError);
}

TEST(URI, ASCIIAndUTF8Texts) {
    P<IURI> u = uri("file:///caf\xC3\xA9/%41?q=\xE2\x82\xAC");
    EXPECT_EQ(u->toASCIIString().toStdString(), "file:///caf%C3%A9/%41?q=%E2%82%AC");
    const String utf8 = u->toUTF8String();
    EXPECT_TRUE(utf8->hasEncoding(kEncodingUTF8));
    EXPECT_EQ(utf8.toStdString(), "file:///caf\xC3\xA9/%41?q=\xE2\x82\xAC");
}

TEST(URI, ResolvesReferencesAgainstABase) {
    struct Case {
        const char* reference;
        const char* expected;
    };
    const Case cases[] = {
        {"g", "ftp://a/b/c/g"},
        {"../g", "ftp://a/b/g"},
        {"?y", "ftp://a/b/c/?y"},
        {"#s", "ftp://a/b/c/d;p?q#s"},
        {"//g", "ftp://g"},
        {"", "ftp://a/b/c/d;p?q"},
        {"/g", "ftp://a/g"},
        {"./g/", "ftp://a/b/c/g/"},
        {"g?y#s", "ftp://a/b/c/g?y#s"},
        {"..", "ftp://a/b/"},
        {"../..", "ftp://a/"},
        {"g;x=1/../y", "ftp://a/b/c/y"},
        {"../../../g", "ftp://a/../g"},
        {"http:g", "http:g"},
    };
    P<IURI> base = uri("ftp://a/b/c/d;p?q");
    for (const Case& c : cases) {
        P<IURI> reference = uri(c.reference);
        CURI resolved(base.get(), reference.get());
        EXPECT_EQ(resolved.toString().toStdString(), c.expected) << c.reference;
        EXPECT_FALSE(resolved.isRelative()) << c.reference;
        P<IURI> inPlace = reference->clone();
        inPlace->resolve(base.get());
        EXPECT_EQ(inPlace->toString().toStdString(), c.expected) << c.reference;
    }
    // A base without a path stands for its root.
    P<IURI> bare = uri("http://host");
    CURI g(bare.get(), uri("g").get());
    EXPECT_EQ(g.toString().toStdString(), "http://host/g");
    EXPECT_EQ(g.getHost().toStdString(), "host");
}

TEST(URI, RelativizesAgainstADirectory) {
    struct Case {
        const char* target;
        const char* base;
        const char* expected;
    };
    const Case cases[] = {
        {"file:///a/d/e.txt", "file:///a/b/", "../d/e.txt"},
        {"file:///a/b/c.txt", "file:///a/b/", "c.txt"},
        {"file:///a/b/c/", "file:///a/", "b/c/"},
        {"file:///x/y", "file:///", "x/y"},
        {"file:///a/b?q#f", "file:///a/", "b?q#f"},
        {"file:///a/x/y/z", "file:///a/b/c/", "../../x/y/z"},
        // Left alone: no common segment, another scheme, another host.
        {"file:///x/y", "file:///a/", "file:///x/y"},
        {"http://a/x", "ftp://a/", "http://a/x"},
        {"http://h1/a/b", "http://h2/a/", "http://h1/a/b"},
        {"a/b", "file:///a/", "a/b"},
    };
    for (const Case& c : cases) {
        P<IURI> target = uri(c.target);
        P<IURI> base = uri(c.base);
        target->relativize(base.get());
        EXPECT_EQ(target->toString().toStdString(), c.expected) << c.target;
        if (target->isRelative() && std::string(c.target) != c.expected) {
            EXPECT_FALSE(target->hasHost()) << c.target;
            CURI back(base.get(), target.get());
            EXPECT_EQ(back.toString().toStdString(), c.target) << c.target;
        }
    }
}

TEST(URI, QueryParameters) {
    struct Case {
        const char* text;
        const char* name;
        Part value;
    };
    const Case cases[] = {
        {"http://h/?x=1&y=2", "X", "1"},   {"http://h/?x=1&y=2", "y", "2"}, {"http://h/?ax=1", "x", null},
        {"http://h/?x=%2541", "x", "A"},   {"http://h/?x", "x", null},      {"http://h/", "x", null},
        {"http://h/?a=&x=", "a", ""},      {"http://h/?x=a=b&x=2", "x", "a=b"},
    };
    for (const Case& c : cases) EXPECT_EQ(partOf(uri(c.text)->getQueryParameter(str(c.name))), c.value) << c.text;

    P<IConstEnum> names = uri("http://h/?a=1&&b&c=3")->getQueryParameterNames();
    EXPECT_EQ(elements(names.get()), (std::vector<Part>{"a", null, "b", "c"}));
    EXPECT_TRUE(elements(uri("http://h/")->getQueryParameterNames().get()).empty());
}

TEST(URI, ParentDirectoryAndSegments) {
    struct Case {
        const char* text;
        Part parent, directoryURI;
    };
    const Case cases[] = {
        {"file:///a/b/c.txt", "file:///a/b/", "file:///a/b/"},
        {"file:///a/b/", "file:///a/", "file:///a/b/"},
        {"http://u@h:81/a?q#f", "http://u@h:81/?q#f", "http://u@h:81/?q#f"},
        {"x.txt", null, null},
    };
    for (const Case& c : cases) {
        P<IURI> u = uri(c.text);
        P<IURI> parent = u->getParentURI();
        P<IURI> directory = u->getDirectoryURI();
        EXPECT_EQ(parent ? Part(parent->toString().toStdString()) : null, c.parent) << c.text;
        EXPECT_EQ(directory ? Part(directory->toString().toStdString()) : null, c.directoryURI) << c.text;
    }

    P<IArray> segments = getPathSegments(uri("/a//b%20c/").get());
    EXPECT_EQ(elements(segments->getConstEnum().get()), (std::vector<Part>{"a", null, "b%20c"}));
    EXPECT_EQ(getPathSegments(uri("http://h").get())->getCount(), 0);
}

TEST(URI, CopiesAreIndependent) {
    P<IURI> original = uri("ftp://user@host:8080/a/b.txt?x=1#top");
    P<IURI> copy = original->clone();
    EXPECT_NE(copy.get(), original.get());
    P<IURI> relative = uri("../c");
    CURI assigned;
    assigned = *relative;
    assigned.resolve(original.get());
    EXPECT_EQ(assigned.toString().toStdString(), "ftp://user@host:8080/c");
    EXPECT_EQ(relative->toString().toStdString(), "../c");
    EXPECT_EQ(copy->toString().toStdString(), original->toString().toStdString());
    EXPECT_EQ(copy->getPort(), 8080);
}

TEST(FileURI, PathsGoBothWays) {
    struct Case {
        const char* path;
        const char* text;
    };
    const Case cases[] = {
        {"/tmp/a b#1?.txt", "file:///tmp/a%20b%231%3F.txt"},
        {"/tmp/\xC3\xA9t\xC3\xA9/100%", "file:///tmp/\xC3\xA9t\xC3\xA9/100%25"},
        {"/tmp/%C3%A9", "file:///tmp/%25C3%25A9"},
        {"/", "file:///"},
        {"/a;b=c/", "file:///a;b=c/"},
    };
    for (const Case& c : cases) {
        P<IURI> u = uriFromPath(str(c.path));
        EXPECT_EQ(u->toString().toStdString(), c.text) << c.path;
        EXPECT_EQ(pathFromURI(u.get(), false).toStdString(), c.path) << c.path;
        EXPECT_EQ(pathFromURI(uri(c.text).get(), false).toStdString(), c.path) << c.path;
    }
    const std::string folder = std::filesystem::current_path().native();
    EXPECT_EQ(pathFromURI(uriFromPath(str("x/y")).get(), false).toStdString(), folder + "/x/y");
    EXPECT_TRUE(uriFromPath(String(u""))->isEmpty());
}

// ".." above the root is the root to the kernel, and so to every path made from a file URI, whatever the
// spelling; the URI itself keeps it as RFC 2396 does.
TEST(FileURI, DotSegmentsAboveTheRootEndAtTheRoot) {
    struct Case {
        const char* text;
        const char* path;
    };
    const Case cases[] = {
        {"file:///..", "/"},          {"file:///../..", "/"},         {"file://localhost/..", "/"},
        {"file:///%2E%2E", "/"},      {"file:///./..", "/"},          {"file:////..", "/"},
        {"file:///../etc/x", "/etc/x"}, {"file:///a/../../b/", "/b/"}, {"file:///%2e%2e/%2E./c", "/c"},
    };
    for (const Case& c : cases) EXPECT_EQ(pathFromURI(uri(c.text).get(), false).toStdString(), c.path) << c.text;
    EXPECT_EQ(uri("file:///../a")->getPath().toStdString(), "/../a");
}

// Dot segments are removed in one pass: 400,000 of them take milliseconds (the old way took minutes).
// The bound is a hang guard far above the linear time, not a speed measurement.
TEST(FileURI, LongRunsOfDotSegmentsAreRemovedInOnePass) {
    std::string text = "file:///";
    for (int i = 0; i < 400000; ++i) text += "a/../";
    text += "b";
    const auto start = std::chrono::steady_clock::now();
    P<IURI> u = uri(text.c_str());
    EXPECT_EQ(u->getPath().toStdString(), "/b");
    EXPECT_EQ(pathFromURI(u.get(), false).toStdString(), "/b");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 10.0);
}

// Every part that a getter shows, as text, for comparing two URIs whole.
std::vector<std::string> allParts(const IURI& u) {
    const String parts[] = {u.getScheme(),       u.getRawSchemeSpecificPart(), u.getSchemeSpecificPart(),
                            u.getRawAuthority(), u.getAuthority(),             u.getRawUserInfo(),
                            u.getUserInfo(),     u.getHost(),                  u.getPortText(),
                            u.getRawPath(),      u.getPath(),                  u.getRawFileName(),
                            u.getFileName(),     u.getRawName(),               u.getName(),
                            u.getRawExtension(), u.getExtension(),             u.getRawDirectory(),
                            u.getDirectory(),    u.getRawQuery(),              u.getQuery(),
                            u.getRawFragment(),  u.getFragment(),              u.toString(),
                            u.toASCIIString()};
    std::vector<std::string> out;
    for (const String& part : parts) out.push_back(part.isNull() ? "<null>" : "'" + bytesOf(part) + "'");
    out.push_back("port " + std::to_string(u.getPort()));
    for (bool flag : {u.isEmpty(), u.isRelative(), u.isHierarchical(), u.isDirectory(), u.isRootPath(),
                      u.isInRootDirectory(), u.hasAuthority(), u.hasPath()})
        out.push_back(flag ? "true" : "false");
    return out;
}

// The URI of a path is set up part by part; each part must be what parsing its text gives.
TEST(FileURI, APathsURIHasThePartsOfItsParsedText) {
    struct Case {
        const char* path;  // code-page bytes
        const char* text;
    };
    const Case cases[] = {
        {"/", "file:///"},
        {"/tmp/", "file:///tmp/"},
        {"/tmp/folder/", "file:///tmp/folder/"},
        {"/tmp/a b/c d.jpg", "file:///tmp/a%20b/c%20d.jpg"},
        {"/tmp/100%/x#1?y.png", "file:///tmp/100%25/x%231%3Fy.png"},
        {"/tmp/%C3%A9/%2E%2E/%41", "file:///tmp/%25C3%25A9/%252E%252E/%2541"},
        {"/home/u/Bilder/M\xC3\xBCll \xC3\xA4\xC3\xB6\xC3\xBC.JPG", "file:///home/u/Bilder/M\xC3\xBCll%20\xC3\xA4\xC3\xB6\xC3\xBC.JPG"},
        {"/tmp/\xF0\x9F\x98\x80/\xC3\x9F.jpg", "file:///tmp/\xF0\x9F\x98\x80/\xC3\x9F.jpg"},
        {"/tmp/caf\xE9 \xFF.txt", "file:///tmp/caf%E9%20%FF.txt"},
        {"/tmp/cut\xF0\x9F\x98", "file:///tmp/cut%F0%9F%98"},
        {"/tmp/\xED\xB2\x80.jpg", "file:///tmp/%ED%B2%80.jpg"},
        {"/tmp/\xC3\xC3\xA4", "file:///tmp/%C3\xC3\xA4"},
        {"/tmp/\xC0\xAF\x80/", "file:///tmp/%C0%AF%80/"},
        {"/tmp/a/./b/../c", "file:///tmp/a/./b/../c"},
        {"/tmp/a/b/..", "file:///tmp/a/b/.."},
        {"/tmp/.hidden/.bashrc", "file:///tmp/.hidden/.bashrc"},
        {"/tmp/x.tar.gz", "file:///tmp/x.tar.gz"},
        {"/tmp/noext", "file:///tmp/noext"},
        {"/tmp/ends.", "file:///tmp/ends."},
        {"//double//slash/", "file:////double//slash/"},
        {"/a;b=c@d:e,f&g+h$i/", "file:///a;b=c@d:e,f&g+h$i/"},
        {"/q\"<>[\\]^`{|}\x01\x7F\t.x", "file:///q%22%3C%3E%5B%5C%5D%5E%60%7B%7C%7D%01%7F%09.x"},
        {"/keep-._~!'()*", "file:///keep-._~!'()*"},
    };
    for (const Case& c : cases) {
        const String path = String::copyFromCodePage(c.path, int(std::strlen(c.path)));
        P<IURI> built = uriFromPath(path);
        EXPECT_EQ(bytesOf(built->toString()), c.text) << c.path;
        EXPECT_EQ(allParts(*built), allParts(*uri(c.text))) << c.path;
        EXPECT_EQ(allParts(*fileURIOfPathBytes(c.path)), allParts(*built)) << c.path;
        EXPECT_EQ(bytesOf(pathFromURI(built.get(), false)), bytesOf(pathFromURI(uri(c.text).get(), false))) << c.path;
    }
    // A relative path is taken from the current folder.
    const std::string folder = std::filesystem::current_path().native();
    P<IURI> relative = fileURIOfPathBytes("x y/z");
    EXPECT_EQ(allParts(*relative), allParts(*uriFromPath(str("x y/z"))));
    EXPECT_EQ(allParts(*relative), allParts(*uriFromPath(str((folder + "/x y/z").c_str()))));
    EXPECT_TRUE(fileURIOfPathBytes("")->isEmpty());
    EXPECT_EQ(allParts(*fileURIOfPathBytes("")), allParts(CURI()));
}

TEST(FileURI, NamesThatAreNotUTF8KeepTheirBytes) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vesk_uri_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string name = std::string(pattern) + "/caf\xE9 \xFF.txt";
    const int fd = ::open(name.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);

    const String path = String::copyFromCodePage(name.data(), int(name.size()));
    P<IURI> u = uriFromPath(path);
    EXPECT_NE(u->toString().toStdString().find("caf%E9%20%FF.txt"), std::string::npos) << u->toString().toStdString();
    for (P<IURI> round : {u, uri(u->toString().toStdString().c_str())}) {
        const std::string back = bytesOf(pathFromURI(round.get(), false));
        EXPECT_EQ(back, name);
        EXPECT_EQ(::access(back.c_str(), F_OK), 0);
    }
    std::filesystem::remove_all(pattern);
}

TEST(FileURI, RefusesWhatNamesNoLocalFile) {
    struct Case {
        const char* text;
        Part withFallback;  // nullopt: raises without the fallback as well as with it answering the text
        Part without;
    };
    const Case cases[] = {
        {"file://localhost/x", "/x", "/x"},
        {"file:///a/../b", "/b", "/b"},
        {"http://h/x", "http://h/x", null},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(partOf(pathFromURI(uri(c.text).get(), true)), c.withFallback) << c.text;
        EXPECT_EQ(partOf(pathFromURI(uri(c.text).get(), false)), c.without) << c.text;
    }
    EXPECT_EQ(pathFromURI(nullptr, false).toStdString(), "");
    for (const char* text : {"file:///etc/passwd%00.png", "file:///a%00", "file://server/share/x", "file:rel/x"}) {
        P<IURI> u = uri(text);
        EXPECT_THROW(pathFromURI(u.get(), false), CURIError) << text;
        EXPECT_EQ(pathFromURI(u.get(), true).toStdString(), text);
    }
    // The file errors show such a URI by its text instead of raising while they are made.
    CURI zero(str("file:///a%00b"));
    CFileNotFoundError error(&zero);
    EXPECT_NE(error.getText().toStdString().find("file:///a%00b"), std::string::npos);
}

TEST(URI, MakesOneFromWideText) {
    struct Case {
        const char16_t* text;
        const char* scheme;  // null: none
        const char* path;
        const char* asText;  // decoded
    };
    const Case cases[] = {
        {u"file:///home/u/Th%C3%A8me.medtheme", "file", "/home/u/Th\xc3\xa8me.medtheme",
         "file:///home/u/Th\xc3\xa8me.medtheme"},
        {u"https://themes.example/list?x=1#top", "https", "/list", "https://themes.example/list?x=1#top"},
        {u"pictures/a b.jpg", nullptr, "pictures/a b.jpg", "pictures/a b.jpg"},
    };
    for (const Case& c : cases) {
        std::u16string buffer(c.text);
        P<CURI> made = makeURIFromWide(buffer.data());
        ASSERT_TRUE(made);
        // The text is copied: the caller's buffer may go.
        std::fill(buffer.begin(), buffer.end(), u'x');
        EXPECT_EQ(made->hasScheme(), c.scheme != nullptr) << c.asText;
        if (c.scheme) { EXPECT_EQ(made->getScheme().toStdString(), c.scheme) << c.asText; }
        EXPECT_EQ(made->getPath().toStdString(), c.path) << c.asText;
        EXPECT_EQ(made->toString().toStdString(), c.asText);
    }
    P<CURI> none = makeURIFromWide(nullptr);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEmpty());
    P<CURI> empty = makeURIFromWide(u"");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
}
