// The favourites file system: first start with the XDG folders, the store layout, sorting and delegation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "vesk/Exception.h"
#include "vesk/Favourites.h"
#include "vesk/Icon.h"
#include "vesk/XmlValueStore.h"
#include "vesk/win32/FileObject.h"
#include "vesk/win32/FileSystem.h"

#include "test_support.h"

using namespace vesk;
using vesk::test::TestHome;
using vesk::test::uriOf;
namespace fs = std::filesystem;

namespace {

const std::string& testHome() {
    static const TestHome home("/tmp/vesk_fav_test.XXXXXX", /*configHome=*/true);
    return home.path();
}
const std::string& kHomeAtStart = testHome();

std::vector<std::string> namesOf(CFavoritesFileSystem& favorites) {
    std::vector<std::string> names;
    P<IFileObjectCursor> cursor = favorites.createCursor(*create<CURI>(String("favorites:/")), String::makeEmpty());
    while (cursor->moveNext()) names.push_back(cursor->getName().toStdString());
    return names;
}

struct Favourites : ::testing::Test {
    void SetUp() override {
        name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        places = testHome() + "/" + name;
        fs::create_directories(places);
        store = create<CXmlValueStore>(*uriOf(places + "/favourites.xml"), kValueStoreReadWrite);
        delegates = createArray(10);
        delegates->add(adopt<IFileSystem>(new win32::CFileSystem()).get());
    }
    void TearDown() override { fs::remove_all(places); }
    P<CFavoritesFileSystem> open() { return create<CFavoritesFileSystem>(delegates, store); }
    P<IFileObject> folder(const std::string& leaf) {
        fs::create_directories(places + "/" + leaf);
        return P<IFileObject>(getGlobal<IFileSystemManager>()->getFileObject(*uriOf(places + "/" + leaf + "/")));
    }

    std::string name, places;
    P<IValueStore> store;
    P<IArray> delegates;
};

TEST_F(Favourites, FirstStartListsTheXdgFoldersThatExistSortedByName) {
    fs::create_directories(testHome() + "/.config");
    std::ofstream(testHome() + "/.config/user-dirs.dirs")
        << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_MUSIC_DIR=\"$HOME/Musik\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
           "XDG_VIDEOS_DIR=\"$HOME/Videos\"\n";
    for (const char* dir : {"Bilder", "Musik", "Dokumente"}) fs::create_directories(testHome() + "/" + dir);

    P<CFavoritesFileSystem> favorites = open();
    EXPECT_EQ(namesOf(*favorites), (std::vector<std::string>{"Bilder", "Dokumente", "Musik"}));
    EXPECT_FALSE(store->getBool("firststart", true));
    EXPECT_TRUE(favorites->supportsURI(*uriOf(testHome() + "/Musik/")));
    P<IFileObject> music = favorites->getFileObject(*uriOf(testHome() + "/Musik/"));
    ASSERT_TRUE(music);
    EXPECT_TRUE(music->isFolder());
    EXPECT_TRUE(music->isExpandable());

    // Each favourite is a sub-store named by a GUID in registry form.
    P<IEnum> ids = store->getSubStoreNames();
    int count = 0;
    while (ids->hasMore()) {
        String id(dynamicCast<IString>(ids->next().get()));
        EXPECT_EQ(id.length(), 38);
        P<IValueStore> sub = store->getSubStore(id, kValueStoreRead);
        EXPECT_FALSE(sub->getString("uri", String()).isEmpty());
        EXPECT_FALSE(sub->getBool("file", true));
        ++count;
    }
    EXPECT_EQ(count, 3);

    // Later starts read the store and add nothing, even when more folders exist now.
    fs::create_directories(testHome() + "/Videos");
    EXPECT_EQ(namesOf(*open()), (std::vector<std::string>{"Bilder", "Dokumente", "Musik"}));
    for (const char* dir : {"Bilder", "Musik", "Dokumente", "Videos", ".config"}) fs::remove_all(testHome() + "/" + dir);
}

TEST_F(Favourites, NamesSortCaseSensitivelyAndDuplicatesAreRefused) {
    store->setBool("firststart", false);
    P<CFavoritesFileSystem> favorites = open();
    EXPECT_TRUE(namesOf(*favorites).empty());
    for (const char* n : {"beta", "Alpha", "alpha", "Zeta"}) ASSERT_TRUE(favorites->addFavorite(folder(n).get(), String(), nullptr, nullptr));
    EXPECT_EQ(namesOf(*favorites), (std::vector<std::string>{"Alpha", "Zeta", "alpha", "beta"}));
    EXPECT_EQ(favorites->addFavorite(folder("beta").get(), String("again"), nullptr, nullptr), nullptr);
    EXPECT_EQ(favorites->addFavorite(nullptr, String(), nullptr, nullptr), nullptr);

    P<IFileObject> renamed = favorites->addFavorite(folder("plain").get(), String("Shown"), nullptr, nullptr);
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->getName(), String("Shown"));

    favorites->removeFavorite(*uriOf(places + "/Zeta/"));
    EXPECT_EQ(namesOf(*open()), (std::vector<std::string>{"Alpha", "Shown", "alpha", "beta"}));
}

TEST_F(Favourites, DelegatesServeEverythingButTheFavourites) {
    store->setBool("firststart", false);
    P<CFavoritesFileSystem> favorites = open();
    P<IURI> web = create<CURI>(String("http://example.com/"));
    EXPECT_EQ(favorites->getFreeSpace(*web), -1);
    EXPECT_EQ(favorites->getFileObject(*web), nullptr);
    EXPECT_FALSE(favorites->deleteFile(*web, false));
    EXPECT_GE(favorites->getFreeSpace(*uriOf(places + "/")), 0);
    EXPECT_TRUE(favorites->createFolder(*uriOf(places + "/made/"), true));
    EXPECT_TRUE(fs::is_directory(places + "/made"));
    EXPECT_TRUE(favorites->supportsVolumeID(String("osfs:/")));
    EXPECT_FALSE(favorites->isVirtualURI(*web));
    EXPECT_THROW(favorites->copyFile(*uriOf(places + "/a"), *uriOf(places + "/b"), true, nullptr),
                 CMethodNotImplementedError);
    // A folder of a delegate is listed by the delegate.
    std::ofstream(places + "/made/x.txt") << "x";
    P<IFileObjectCursor> cursor = favorites->createCursor(*uriOf(places + "/made/"), String::makeEmpty());
    ASSERT_TRUE(cursor->moveNext());
    EXPECT_EQ(cursor->getName(), String("x.txt"));
}

// A file system that gives every file the same fresh icon.
class CIconFileSystem : public win32::CFileSystem {
public:
    class CIconObject : public win32::CFileSystemFileObject {
    public:
        using CFileSystemFileObject::CFileSystemFileObject;
        P<IURI> getIconURI(bool) override { return create<CURI>(String("iconfile:///today.png")); }
    };
    P<IFileObject> getFileObject(const IURI& uri) override { return adopt<IFileObject>(new CIconObject(uri)); }
};

TEST_F(Favourites, StoredSystemIconsAreAskedAgainAndBrokenEntriesLeftOut) {
    std::ofstream(places + "/photo.jpg") << "x";
    store->setBool("firststart", false);
    struct Entry {
        const char* id;
        std::string uri;
        const char* icon;
    } entries[] = {
        {"{00000000-0000-0000-0000-000000000001}", uriOf(places + "/photo.jpg")->toString().toStdString(), "winsysicon:12"},
        {"{00000000-0000-0000-0000-000000000002}", "ftp://nobody/serves/this", "iconfile:///kept.png"},
    };
    for (const Entry& e : entries) {
        P<IValueStore> sub = store->getSubStore(String::fromStdString(e.id), kValueStoreWrite);
        sub->setString("uri", String::fromStdString(e.uri));
        sub->setString("iconuri-closed", String(e.icon));
        sub->setString("name", String("photo"));
        sub->setBool("file", true);
    }
    delegates = createArray(10);
    delegates->add(adopt<IFileSystem>(new CIconFileSystem()).get());
    P<CFavoritesFileSystem> favorites = open();
    ASSERT_EQ(favorites->getFavorites()->getCount(), 1);
    P<IFileObject> photo = favorites->getFileObject(*uriOf(places + "/photo.jpg"));
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->getIconURI(false)->toString(), String("iconfile:///today.png"));
    EXPECT_EQ(photo->getIconURI(true), nullptr);
    // The entry no delegate serves stays in the store.
    EXPECT_TRUE(store->hasSubStore(String(entries[1].id)));
}

}  // namespace

TEST_F(Favourites, OwnIconIsTheStockFavouritesIcon) {
    P<CFavoritesFileSystem> favorites = open();
    P<IURI> icon = favorites->getIconURI();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->toString(), getGlobal<IIconFactory>()->getStockIconURI(7)->toString());
}

// The folder tree hands the favourites the array that holds them: a favourite's folder is still listed by
// the real file system, never by the favourites again (which would recurse without end).
TEST_F(Favourites, AFavouritesFileSystemAmongItsOwnDelegatesIsPassedOver) {
    P<CFavoritesFileSystem> favorites = open();
    delegates->insert(0, favorites.get());
    P<IFileObject> photos = folder("Photos");
    fs::create_directories(places + "/Photos/2024");
    ASSERT_TRUE(favorites->addFavorite(photos.get(), String("Photos"), nullptr, nullptr));
    P<IURI> uri = uriOf(places + "/Photos/");
    EXPECT_NE(dynamicCast<CFavoritesFileSystem>(favorites->getFileSystemFor(*uri).get()), favorites.get());
    P<IFileObjectCursor> cursor = favorites->createBrowseCursor(*uri);
    ASSERT_TRUE(cursor);
    std::vector<std::string> names;
    while (cursor->moveNext()) names.push_back(cursor->getName().toStdString());
    EXPECT_EQ(names, std::vector<std::string>{"2024"});
    delegates->removeAt(0);
}
