// File types from the system's content types: per extension, per URI, and the full list with its groups.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "vesk/win32/FileObject.h"
#include "vesk/win32/FileTypes.h"
#include "vesk/win32/IconFactory.h"

using namespace vesk;
using namespace vesk::win32;

namespace {

// The system's type names are compared in English; this runs before the content types are first read.
const bool g_english = [] {
    // LC_ALL overrides the other locale variables, but message lookup may prefer LANGUAGE, so that
    // one has to go as well.
    setenv("LC_ALL", "C.UTF-8", 1);
    unsetenv("LANGUAGE");
    // The value itself is of no interest; it gives the constant something to hold, so that the
    // lambda runs during static initialisation.
    return true;
}();

// Shows a null string as a visible word, so that null and empty differ in comparisons and in
// failure messages.
std::string text(const String& s) { return s.isNull() ? std::string("<null>") : s.toStdString(); }
std::string text(const P<IURI>& uri) { return uri ? uri->toString().toStdString() : std::string("<null>"); }

IWin32FileType* win32Type(const P<IFileType>& type) { return dynamicCast<IWin32FileType>(type.get()); }

// The theme icon name in a "winresicon" URI.
std::string iconName(const P<IURI>& uri) {
    // The path has the form "name,0" and is cut at the comma. Without a comma find gives npos and
    // substr returns the whole path.
    std::string path = uri->getPath().toStdString();
    return path.substr(0, path.find(','));
}

TEST(FileTypes, ExtensionsGiveTheSystemsDescriptionIconAndCategory) {
    P<IFileTypesManager> manager = getGlobal<IFileTypesManager>();
    struct Case {
        const char* extension;
        const char* description;
        int32_t perceived;
    } cases[] = {
        {".txt", "plain text document", kPerceivedText},
        {".jpg", "JPEG image", kPerceivedImage},
        {".mp4", "MPEG-4 video", kPerceivedVideo},
        {".zip", "Zip archive", kPerceivedCompressed},
    };
    for (const Case& c : cases) {
        P<IFileType> type = manager->getFileTypeForExtension(String(c.extension));
        ASSERT_TRUE(type) << c.extension;
        EXPECT_EQ(text(type->getDescription()), c.description);
        EXPECT_EQ(win32Type(type)->getPerceivedType(), c.perceived) << c.extension;
        EXPECT_FALSE(win32Type(type)->isGroup());
        // A type stands for the one extension that was asked for, even where the system's content
        // type has several, as JPEG images do.
        EXPECT_EQ(test::names(type->getExtensions()), std::vector<std::string>{c.extension});
        P<IURI> icon = type->getIconURI();
        ASSERT_TRUE(icon) << c.extension;
        EXPECT_TRUE(icon->isScheme(u"winresicon")) << text(icon);
        EXPECT_TRUE(icon->getPath().toStdString().ends_with(",0")) << text(icon);
        // The name has to exist in the icon theme; a well-formed URI with an unknown name would
        // show nothing.
        EXPECT_TRUE(themeHasIcon(String::fromStdString(iconName(icon)))) << text(icon);
        EXPECT_FALSE(type->getApplicationName().isNull());
        // Asked again, in any letter case, the same type comes back.
        EXPECT_EQ(manager->getFileTypeForExtension(String(String(c.extension)->toUpperCase())).get(), type.get());
    }
}

TEST(FileTypes, UnknownExtensionsGiveNullEveryTime) {
    P<IFileTypesManager> manager = create<CFileTypesManager>();
    // Made-up extensions only: an installed program registers its own (".flmprj") with the system.
    for (const char* extension : {".qqzzunknown", ".qqzzprj", ".", ""}) {
        EXPECT_FALSE(manager->getFileTypeForExtension(String(extension))) << extension;
        // The second question covers the remembered answer: an unknown extension must still give
        // null when it comes from the cache.
        EXPECT_FALSE(manager->getFileTypeForExtension(String(extension))) << extension;
    }
    // Asking by URI must not invent a type either, whether the name has an unknown extension or
    // none.
    EXPECT_FALSE(manager->getFileTypeForURI(*test::uriOf("/tmp/project.qqzzprj")));
    EXPECT_FALSE(manager->getFileTypeForURI(*test::uriOf("/tmp/no-extension")));
}

TEST(FileTypes, OnlyTheExactProgramExtensionGetsTheProgramIcon) {
    P<IFileTypesManager> manager = create<CFileTypesManager>();
    std::string program = getGlobal<IIconFactory>()->getStockIconURI(2)->getPath().toStdString();
    // The order matters: the upper-case form has to be the first question to this manager, because
    // the type made now is what later questions in any case receive.
    P<IFileType> upper = manager->getFileTypeForExtension(u".EXE");
    ASSERT_TRUE(upper);
    EXPECT_NE(upper->getIconURI()->getPath().toStdString(), program) << "compared exactly, not lower-cased";
    // The cache keys on the lower-case extension: ".exe" now finds the type made for ".EXE".
    EXPECT_EQ(manager->getFileTypeForExtension(u".exe").get(), upper.get());

    // A second manager is needed because the first already holds the type made for ".EXE" and
    // would return it for ".exe".
    P<IFileTypesManager> fresh = create<CFileTypesManager>();
    P<IFileType> lower = fresh->getFileTypeForExtension(u".exe");
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->getIconURI()->getPath().toStdString(), program);
    EXPECT_EQ(win32Type(lower)->getPerceivedType(), kPerceivedSystem);
}

TEST(FileTypes, FoldersAndProgramsAreDescribedPerPath) {
    P<IFileTypesManager> manager = create<CFileTypesManager>();
    // The test does not create this folder; the trailing slash alone makes the URI a folder's.
    P<IFileType> folder = manager->getFileTypeForURI(*test::uriOf("/tmp/some folder/"));
    ASSERT_TRUE(folder);
    EXPECT_EQ(text(folder->getDescription()), "folder");
    P<IURI> icon = folder->getIconURI();
    ASSERT_TRUE(icon);
    EXPECT_TRUE(icon->isScheme(u"winsysicon")) << text(icon);
    // A "winsysicon" URI carries a number, an index into the system images, which is turned back
    // into the icon's name here.
    EXPECT_EQ(text(systemImageName(String::toInt(icon->getSchemeSpecificPart()))), "folder");
    EXPECT_EQ(manager->getFileTypeForURI(*test::uriOf("/tmp/Some Folder/")).get(), folder.get())
        << "paths are cached in lower case";

    P<IFileType> first = manager->getFileTypeForURI(*test::uriOf("/opt/a/setup.exe"));
    P<IFileType> second = manager->getFileTypeForURI(*test::uriOf("/opt/b/setup.exe"));
    ASSERT_TRUE(first && second);
    // Programs may each have an icon of their own, so their types are kept per path, and the same
    // path finds the same type again.
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(manager->getFileTypeForURI(*test::uriOf("/opt/a/setup.exe")).get(), first.get());
    EXPECT_EQ(test::names(first->getExtensions()), std::vector<std::string>{".exe"});

    P<IFileType> byName = manager->getFileTypeForURI(*test::uriOf("/tmp/Notes.TXT"));
    // Other files share the type of their extension, found without regard to letter case.
    EXPECT_EQ(byName.get(), manager->getFileTypeForExtension(u".txt").get());
}

TEST(FileTypes, FileObjectsShowTheirTypesIconAndFoldersTheStockFolders) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vesk_filetypes_XXXXXX").string();
    // mkdtemp replaces the X's within the string itself, so pattern holds the real path
    // afterwards. It gives null on failure.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    std::string dir = pattern;
    // The stream is a temporary, so the file is written and closed by the end of the statement.
    std::ofstream(dir + "/notes.txt") << "x";
    std::ofstream(dir + "/plan.qqzzprj") << "x";
    P<IIconFactory> icons = getGlobal<IIconFactory>();
    P<IURI> txt = CFileSystemFileObject(*test::uriOf(dir + "/notes.txt")).getIconURI(false);
    P<IURI> project = CFileSystemFileObject(*test::uriOf(dir + "/plan.qqzzprj")).getIconURI(false);
    CFileSystemFileObject folder(*test::uriOf(dir));
    // Both icons are fetched while the folder still exists; the next line deletes it, and the
    // comparisons then use the saved texts.
    std::string closed = text(folder.getIconURI(false)), open = text(folder.getIconURI(true));
    std::filesystem::remove_all(dir);

    EXPECT_EQ(text(txt), text(getGlobal<IFileTypesManager>()->getFileTypeForExtension(u".txt")->getIconURI()));
    EXPECT_FALSE(project) << "a file of no known type has no icon";
    // The stock icons with index 3 and 4 are the closed and the open folder, matching the false
    // and true given to getIconURI.
    EXPECT_EQ(closed, text(icons->getStockIconURI(3)));
    EXPECT_EQ(open, text(icons->getStockIconURI(4)));
}

// Counts the types offered and stops after a given number.
class CountingVisitor : public CObject, public virtual IFileTypeVisitor {
public:
    // With 3 the third visit answers false and ends the walk. The default of -1 never equals a
    // count, so that visitor takes everything.
    explicit CountingVisitor(int stopAt = -1) : m_stopAt(stopAt) {}
    bool visitFileType(const P<IFileType>& type, void* context) override {
        // The caller's context pointer has to arrive unchanged. The tests pass the visitor itself,
        // which makes this check possible.
        EXPECT_EQ(context, this);
        // Holding a reference keeps the types alive, so comparing their addresses later cannot be
        // misled by memory that was used again.
        seen.push_back(type);
        return int(seen.size()) != m_stopAt;
    }
    std::vector<P<IFileType>> seen;

private:
    int m_stopAt;
};

TEST(FileTypes, EnumerationListsExtensionsThenTheCategoryGroups) {
    P<IFileTypesManager> manager = create<CFileTypesManager>();
    P<CountingVisitor> stopped = create<CountingVisitor>(3);
    // A walk ended by the visitor answers false, a complete one true.
    EXPECT_FALSE(manager->enumerateFileTypes(stopped.get(), stopped.get()));
    ASSERT_EQ(stopped->seen.size(), 3u);

    P<CountingVisitor> all = create<CountingVisitor>();
    EXPECT_TRUE(manager->enumerateFileTypes(all.get(), all.get()));
    ASSERT_GT(all->seen.size(), 100u);
    // The types of the stopped walk are still held, so a different address proves that new ones
    // were made.
    EXPECT_NE(all->seen[0].get(), stopped->seen[0].get()) << "a stopped walk is started again";

    std::vector<std::string> groups;
    bool inGroups = false;
    for (const P<IFileType>& type : all->seen) {
        bool group = win32Type(type)->isGroup();
        // Once a group has been seen, each further type must be a group too: a plain type then
        // makes both sides of the condition false.
        EXPECT_TRUE(group || !inGroups) << "groups come last";
        inGroups = inGroups || group;
        if (!group) continue;
        groups.push_back(text(type->getDescription()));
        std::vector<std::string> extensions = test::names(type->getExtensions());
        EXPECT_FALSE(extensions.empty());
        // The group's icon is that of its first member with a system image index of 1 or more.
        int32_t perceived = win32Type(type)->getPerceivedType();
        for (const P<IFileType>& member : all->seen) {
            // Looks only at plain types of the group's own category, in list order, to find the
            // member whose icon the group should carry.
            if (win32Type(member)->isGroup() || win32Type(member)->getPerceivedType() != perceived) continue;
            P<IURI> icon = member->getIconURI();
            if (icon && String::toInt(icon->getSchemeSpecificPart()) >= 1) {
                EXPECT_EQ(text(type->getIconURI()), text(icon)) << groups.back();
                // Only the first fitting member decides the icon, so the search ends here.
                break;
            }
        }
        if (perceived == kPerceivedImage) {
            EXPECT_NE(std::find(extensions.begin(), extensions.end(), ".jpg"), extensions.end());
        }
        if (perceived == kPerceivedText) {
            EXPECT_NE(std::find(extensions.begin(), extensions.end(), ".txt"), extensions.end());
        }
    }
    // The order of the groups is fixed and does not depend on which extension happened to come
    // first.
    EXPECT_EQ(groups, (std::vector<std::string>{"Image Files", "Audio Files", "Video Files", "Text Files",
                                                 "Compressed Files", "System Files"}));

    // Once complete, the same list is offered again without a new walk.
    P<CountingVisitor> again = create<CountingVisitor>();
    EXPECT_TRUE(manager->enumerateFileTypes(again.get(), again.get()));
    ASSERT_EQ(again->seen.size(), all->seen.size());
    EXPECT_EQ(again->seen.front().get(), all->seen.front().get());
    EXPECT_EQ(again->seen.back().get(), all->seen.back().get());
    // Without a visitor the call still answers true, so it can serve just to have the list
    // complete.
    EXPECT_TRUE(manager->enumerateFileTypes(nullptr, nullptr));
}

TEST(FileTypes, CategoriesWithoutMembersAddNoGroup) {
    // The system's content types are read before the list's folders are swapped for the small database.
    std::string png = text(getGlobal<IFileTypesManager>()->getFileTypeForExtension(u".png")->getDescription());
    std::string pattern = (std::filesystem::temp_directory_path() / "vesk_filetypes_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    std::string dir = pattern;
    std::filesystem::create_directories(dir + "/mime");
    // Each line reads weight:type:pattern. "*.TEXT" is to be listed in lower case, "*.zzq" has a
    // type the system cannot describe, and "*.p?g" has a wildcard inside the extension and so must
    // add no entry.
    std::ofstream(dir + "/mime/globs2") << "# a small database\n50:image/png:*.png\n50:text/plain:*.txt\n"
                                           "40:text/plain:*.TEXT\n50:application/x-nothing-known:*.zzq\n"
                                           "50:image/png:*.p?g\n";
    // The values are copied into strings at once, because a pointer from getenv may no longer be
    // valid after setenv changes that variable.
    std::string oldDirs = std::getenv("XDG_DATA_DIRS") ? std::getenv("XDG_DATA_DIRS") : "";
    std::string oldHome = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    setenv("XDG_DATA_DIRS", dir.c_str(), 1);
    // Names a folder that does not exist, so the user's own database adds nothing to the list.
    setenv("XDG_DATA_HOME", (dir + "/none").c_str(), 1);

    P<IFileTypesManager> manager = create<CFileTypesManager>();
    P<CountingVisitor> all = create<CountingVisitor>();
    bool complete = manager->enumerateFileTypes(all.get(), all.get());

    // Put back before the first check and with no ASSERT in between, so a failing comparison
    // cannot leave later tests with the small database.
    if (oldDirs.empty()) unsetenv("XDG_DATA_DIRS"); else setenv("XDG_DATA_DIRS", oldDirs.c_str(), 1);
    if (oldHome.empty()) unsetenv("XDG_DATA_HOME"); else setenv("XDG_DATA_HOME", oldHome.c_str(), 1);
    std::filesystem::remove_all(dir);

    EXPECT_TRUE(complete);
    std::vector<std::string> seen;
    for (const P<IFileType>& type : all->seen) {
        std::vector<std::string> extensions = test::names(type->getExtensions());
        std::string joined;
        for (const std::string& e : extensions) joined += e;
        // A type the database does not describe gets whatever name the system makes up.
        bool described = win32Type(type)->getPerceivedType() != kPerceivedUnknown;
        seen.push_back((described ? text(type->getDescription()) : "?") + "=" + joined);
    }
    // Four extensions in alphabetical order come first, then the two categories that have members.
    // The text group joins ".text" and ".txt", while audio, video, compressed and system files are
    // left out.
    EXPECT_EQ(seen, (std::vector<std::string>{png + "=.png", "plain text document=.text", "plain text document=.txt",
                                              "?=.zzq", "Image Files=.png", "Text Files=.text.txt"}));
}

}  // namespace
