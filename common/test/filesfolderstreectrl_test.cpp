// The folder tree under a real display: its layout over fake and real file systems, favourites, sorting,
// finding nodes, icons, check marks, selection announcements, menus, volume notices and the location
// functions.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <chrono>
#include <thread>
#include <vector>

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/textdlg.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "skin_test_support.h"
#include "common/components/wx/FilesFoldersTreeCtrl.h"
#include "private_display.h"
#include "pump_support.h"
#include "test_support.h"
#include "tree_test_support.h"
#include "vesk/XmlValueStore.h"
#include "vesk/win32/ShellNamespace.h"
#include "wxutil_test_support.h"

using namespace common::components::wx;
using namespace treetest;
namespace fs = std::filesystem;

namespace {

const std::string& testHome() {
    static const vesk::test::TestHome home("/tmp/fftree_home.XXXXXX", /*configHome=*/true);
    return home.path();
}
// Runs testHome() during static initialisation, so the home folder is in place before main()
// starts and not first made by whichever test asks for it.
const std::string& kHomeAtStart = testHome();

// A fresh folder below the test home for each test.
struct TreeFixture : ::testing::Test {
    void SetUp() override {
        // Named after the running test, so tests that build folders of the same name do not see
        // each other's files.
        root = testHome() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(root);
        frame = new wxFrame(nullptr, wxID_ANY, "tree", wxDefaultPosition, wxSize(400, 600));
        // The frame is the parent window and owns the tree: destroying the frame destroys the
        // tree, which is why there is no delete for it.
        tree = new CFilesFoldersTreeCtrl(frame, wxID_ANY, nullptr, wxDefaultPosition, wxSize(400, 600));
        tree->addListener(&listener);
        factory = adopt(new CTestIconFactory());
    }
    void TearDown() override {
        // Taken off first, since the tree goes only when the frame does, and nothing should be
        // reported to the recorder during that.
        tree->removeListener(&listener);
        frame->Destroy();
        // Destroy() on a top-level window only marks it for deletion; the event loop does the
        // rest. The pump lets that happen before the folders are removed and the fixture goes.
        vesk::test::pumpUntilQuiet(true);
        fs::remove_all(root);
    }
    P<CRootedFileSystem> rooted(const std::vector<std::string>& roots) { return adopt(new CRootedFileSystem(roots)); }
    // Names in the order shown, one level deep. Nothing is expanded here, so a node that has not
    // been loaded yet gives an empty list.
    std::vector<std::string> childNames(const wxTreeItemId& node) {
        std::vector<std::string> names;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = tree->GetFirstChild(node, cookie); c.IsOk(); c = tree->GetNextChild(node, cookie))
            names.push_back(tree->GetItemText(c).utf8_string());
        return names;
    }
    wxTreeItemId child(const wxTreeItemId& node, const std::string& name) {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = tree->GetFirstChild(node, cookie); c.IsOk(); c = tree->GetNextChild(node, cookie))
            if (tree->GetItemText(c).utf8_string() == name) return c;
        // An invalid id stands for not found, and callers test it with IsOk(). With equal names
        // the first one wins.
        return wxTreeItemId();
    }
    void show() {
        frame->Show();
        frame->Raise();
        vesk::test::pumpEvents([&] { return frame->IsShownOnScreen(); }, 5000, true);
        // The condition is never true, so this handles events for the whole 100 ms and gives the
        // window time to settle.
        vesk::test::pumpEvents([] { return false; }, 100, true);
    }
    // Where a node is drawn, once the tree has laid out its changes.
    wxPoint pointOf(const wxTreeItemId& node) {
        vesk::test::pumpEvents([] { return false; }, 20, true);
        tree->Update();
        wxRect rect;
        // The third argument asks for the label alone, without button and icon. The call fails for
        // a node that is not visible, for example one below a closed parent.
        EXPECT_TRUE(tree->GetBoundingRect(node, rect, true));
        // Two pixels into the label at half its height: a label at (40, 20) that is 18 high gives
        // (42, 29).
        return rect.GetPosition() + wxPoint(2, rect.GetHeight() / 2);
    }
    // findItem() loads the levels on its way, so a folder deep down is found although no test
    // expanded its parents. Asking for a node can therefore change what the tree holds.
    wxTreeItemId nodeOf(const std::string& path) { return tree->findItem(folderURI(path).get()); }
    // Until the selection's announcement has come.
    bool settle() {
        // Counts everything recorded so far, so an earlier announcement satisfies it at once.
        // Clear listener.events first when a new one is to be awaited. The busy cursor must be
        // gone too, and after five seconds the answer is false.
        return vesk::test::pumpEvents([&] { return listener.count("path:") > 0 && !wxIsBusy(); }, 5000, false);
    }

    std::string root;
    wxFrame* frame = nullptr;
    CFilesFoldersTreeCtrl* tree = nullptr;
    CRecordingTreeListener listener;
    P<CTestIconFactory> factory;
};

using FilesFoldersTreeCtrl = TreeFixture;

TEST_F(FilesFoldersTreeCtrl, TopLevelNodesForOneOrMoreFileSystems) {
    makeTree(root, {"a/", "b/", "c/"});
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> fileSystems;  // roots of each
        bool showRoots;
        bool real;
        std::vector<std::string> top;
        bool bold;
    };
    // One file system with roots off puts its volumes straight at the top. With two, each gets a
    // bold node of its own even though the flag is off, and with the flag on a single one gets it
    // too.
    const std::vector<Case> cases = {
        {"one fake, roots off", {{"a", "b"}}, false, false, {"a", "b"}, false},
        {"two fakes", {{"a"}, {"b", "c"}}, false, false, {"One", "Two"}, true},
        {"one fake, roots on", {{"c"}}, true, false, {"One"}, true},
        {"the real one", {}, false, true, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same tree serves every case, so the previous file systems go before the flag is
        // changed and new ones are added.
        tree->removeAllFileSystems();
        tree->setShowFileSystemRoots(c.showRoots);
        const char* names[] = {"One", "Two"};
        for (size_t i = 0; i < c.fileSystems.size(); ++i) {
            std::vector<std::string> roots;
            for (const auto& r : c.fileSystems[i]) roots.push_back(root + "/" + r);
            // The reference returned by rooted() goes at the end of this statement, so from here
            // on the tree has to keep the file system alive itself.
            tree->addFileSystem(names[i], rooted(roots).get(), factory.get(), false);
        }
        P<vesk::IFileSystem> real(vesk::adopt(new vesk::win32::CFileSystem()));
        if (c.real) tree->addFileSystem("Computer", real.get(), factory.get(), false);
        const wxTreeItemId hidden = tree->GetRootItem();
        std::vector<std::string> top = childNames(hidden);
        if (c.real) {
            // The desktop alone, under the hidden root.
            P<vesk::IFileObject> desktop = real->getFileObject(*vesk::win32::getDesktopURI());
            EXPECT_EQ(top, std::vector<std::string>{desktop->getName().toStdString()});
            // With a single file system and no node for it, the hidden root stands in as its root
            // item.
            EXPECT_EQ(tree->getRootItems(), std::vector<wxTreeItemId>{hidden});
        } else {
            EXPECT_EQ(top, c.top);
        }
        wxTreeItemIdValue cookie;
        for (wxTreeItemId n = tree->GetFirstChild(hidden, cookie); n.IsOk(); n = tree->GetNextChild(hidden, cookie))
            EXPECT_EQ(tree->IsBold(n), c.bold);
        if (c.bold) {
            EXPECT_EQ(tree->getRootItems().size(), c.fileSystems.size());
            // Each file system's node holds its volumes.
            EXPECT_EQ(childNames(tree->getRootItems().back()).size(), c.fileSystems.back().size());
        }
    }
    tree->removeAllFileSystems();
    // Emptying the tree tells the listeners as well: file system and icon factory are both
    // reported as null.
    EXPECT_EQ(listener.last("fs:"), "fs:null,null");
}

TEST_F(FilesFoldersTreeCtrl, FavouritesAreTheFirstNodeAndEntryZero) {
    makeTree(root, {"pics/", "music/"});
    P<CRootedFileSystem> fsys = rooted({root});
    tree->addFileSystem("Computer", fsys.get(), factory.get(), false);
    P<vesk::IValueStore> store(
        vesk::adopt(new vesk::CXmlValueStore(*fileURI(root + "/fav.xml"), vesk::kValueStoreReadWrite)));
    // Favourites are set after Computer has been added, yet they take index 0 and push Computer to
    // 1. An index kept from before this call would point at the wrong entry.
    tree->setFavorites("Favorites", store.get());
    ASSERT_EQ(tree->getFileSystemCount(), 2);
    EXPECT_EQ(tree->getFavoritesIndex(), 0);
    EXPECT_EQ(tree->getFileSystemName(0).toStdString(), "Favorites");
    // Both sides are compared as the same interface type, because the address of a base part can
    // differ from that of the whole object.
    EXPECT_EQ(tree->getFileSystem(0), static_cast<vesk::IFileSystem*>(tree->getFavorites()));
    // Favourites use the global icon factory, not the one handed over with a file system.
    EXPECT_EQ(tree->getIconFactory(0), vesk::getGlobal<vesk::IIconFactory>().get());
    EXPECT_EQ(tree->getFileSystem(1), static_cast<vesk::IFileSystem*>(fsys.get()));
    EXPECT_EQ(childNames(tree->GetRootItem()), (std::vector<std::string>{"Favorites", "Computer"}));
    EXPECT_EQ(tree->getRootItems().front(), child(tree->GetRootItem(), "Favorites"));
}

TEST_F(FilesFoldersTreeCtrl, ExpansionLoadsOneLevelSortedAndDropsEmptyButtons) {
    makeTree(root, {"Disc 10/", "Disc 9/", "Disc 9/inner/", "alpha/", "file.txt"});
    tree->addFileSystem("Computer", rooted({root}).get(), factory.get(), false);
    const wxTreeItemId volume = tree->GetFirstChild(tree->GetRootItem(), *new wxTreeItemIdValue);
    ASSERT_TRUE(volume.IsOk());
    // The rebuild expanded the first volume: folders only, in natural name order.
    EXPECT_EQ(childNames(volume), (std::vector<std::string>{"alpha", "Disc 9", "Disc 10"}));
    const wxTreeItemId empty = child(volume, "alpha");
    // A folder gets its button before anyone has looked inside, so this says nothing about real
    // content. Expanding it finds no sub folder and takes the button away.
    EXPECT_TRUE(tree->ItemHasChildren(empty));
    tree->Expand(empty);
    EXPECT_FALSE(tree->ItemHasChildren(empty));
    const wxTreeItemId nine = child(volume, "Disc 9");
    tree->Expand(nine);
    EXPECT_TRUE(tree->ItemHasChildren(nine));
    EXPECT_EQ(childNames(nine), std::vector<std::string>{"inner"});
    // The busy cursor used while loading must be taken back, also when nothing was found.
    EXPECT_FALSE(wxIsBusy());
}

TEST_F(FilesFoldersTreeCtrl, ShellChildrenKeepTheShellsOrder) {
    P<vesk::IFileSystem> real(vesk::adopt(new vesk::win32::CFileSystem()));
    tree->addFileSystem("Computer", real.get(), factory.get(), false);
    wxTreeItemIdValue cookie;
    const wxTreeItemId desktop = tree->GetFirstChild(tree->GetRootItem(), cookie);
    std::vector<std::string> expected;
    // The expected list is read through the same kind of cursor the file system offers, with
    // folders that can hold files kept and no sorting. Sorting by name, as for ordinary folders,
    // would break the match.
    P<vesk::IFileObjectCursor> cursor = real->createBrowseCursor(*vesk::win32::getDesktopURI());
    while (cursor->moveNext())
        if (cursor->isFolder() && cursor->isContainer()) expected.push_back(cursor->getName().toStdString());
    // Two empty lists would compare as equal and prove nothing.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(childNames(desktop), expected);
}

TEST_F(FilesFoldersTreeCtrl, FindItemGoesThroughTheDesktopAndNeverAnswersAFavourite) {
    makeTree(root, {"deep/er/"});
    P<vesk::IFileSystem> real(vesk::adopt(new vesk::win32::CFileSystem()));
    tree->addFileSystem("Computer", real.get(), factory.get(), false);
    P<vesk::IValueStore> store(
        vesk::adopt(new vesk::CXmlValueStore(*fileURI(root + "/fav.xml"), vesk::kValueStoreReadWrite)));
    tree->setFavorites("Favorites", store.get());
    // The folder is a favourite too.
    P<vesk::IFileObject> object = real->getFileObject(*folderURI(root + "/deep/er"));
    ASSERT_TRUE(tree->getFavorites()->addFavorite(object.get(), "er", nullptr, nullptr));
    // The tree is put together again from the same store, so the entry "er" checked below is the
    // one addFavorite() saved.
    tree->removeAllFileSystems();
    tree->addFileSystem("Computer", real.get(), factory.get(), false);
    tree->setFavorites("Favorites", store.get());
    ASSERT_EQ(childNames(tree->getRootItems()[0]), std::vector<std::string>{"er"});

    const wxTreeItemId hit = nodeOf(root + "/deep/er");
    ASSERT_TRUE(hit.IsOk());
    auto* data = tree->getData(hit);
    // Index 0 is the favourites and 1 is Computer. Both hold the folder, and the search must pass
    // over the favourite although it comes first.
    EXPECT_EQ(data->getFileSystemIndex(), 1);
    EXPECT_EQ(text(data->getURI().get()), text(folderURI(root + "/deep/er").get()));
    // Its top ancestor is the desktop below the file system's node.
    wxTreeItemId top = hit;
    while (tree->GetItemParent(tree->GetItemParent(top)) != tree->GetRootItem()) top = tree->GetItemParent(top);
    // The climb stops at the node whose grandparent is the hidden root, one level below the file
    // system's own node.
    EXPECT_EQ(text(tree->getData(top)->getURI().get()), text(vesk::win32::getDesktopURI().get()));
    // A path that does not exist gives an invalid id, not the nearest parent.
    EXPECT_FALSE(nodeOf(root + "/missing").IsOk());
}

TEST_F(FilesFoldersTreeCtrl, AFailingIconIsLoggedOnceAndAFailingFallbackEveryTime) {
    makeTree(root, {"a/", "b/", "c/"});
    CLogCapture log("common_wx_filedialog");
    P<CRootedFileSystem> fsys = rooted({root});
    fsys->iconURIText = "bad:drive";
    tree->setShowFileSystemRoots(true);
    tree->addFileSystem("One", fsys.get(), factory.get(), false);
    tree->addFileSystem("Two", rooted({root}).get(), factory.get(), false);
    // Both file-system nodes ask for the same icon: one failure, one fallback, cached.
    EXPECT_EQ(log.entries().size(), 1u);
    // Two nodes and one load: the second node was served from the cached fallback and did not ask
    // the factory again.
    EXPECT_EQ(std::count(factory->loads.begin(), factory->loads.end(), "bad:drive"), 1);

    // The fallback fails too: nothing is cached, so every node tries again.
    auto* fresh = new CFilesFoldersTreeCtrl(frame, wxID_ANY, nullptr);
    P<CTestIconFactory> other(adopt(new CTestIconFactory()));
    // Stock icons fail as well in this factory, so there is no picture left to cache.
    other->failStock = true;
    fresh->setShowFileSystemRoots(true);
    fresh->addFileSystem("One", fsys.get(), other.get(), false);
    fresh->addFileSystem("Two", fsys.get(), other.get(), false);
    delete fresh;
    // Nothing cached: the second rebuild tries both nodes again.
    EXPECT_GE(std::count(other->loads.begin(), other->loads.end(), "bad:drive"), 3);
    log.detach();
}

TEST_F(FilesFoldersTreeCtrl, RemovingAFileSystem) {
    P<CRootedFileSystem> fsys = rooted({root});
    tree->addFileSystem("One", fsys.get(), factory.get(), false);
    // Lists the same folder but is a different object. File systems are matched by identity, so
    // removing it changes nothing and raises no error.
    P<CRootedFileSystem> stranger = rooted({root});
    tree->removeFileSystem(stranger.get(), factory.get());
    EXPECT_EQ(tree->getFileSystemCount(), 1);
    EXPECT_EQ(childNames(tree->GetRootItem()).size(), 1u);
    P<CTestIconFactory> other(adopt(new CTestIconFactory()));
    try {
        tree->removeFileSystem(fsys.get(), other.get());
        // Reached only when the call above did not throw.
        FAIL() << "no error";
    } catch (const vesk::CError& e) {
        EXPECT_EQ(e.getText().toStdString(), "icon factory is invalid for this filesystem");
    }
    // The failed removal must leave everything as it was: the entry is still there and the tree
    // still listens to the file system.
    EXPECT_EQ(tree->getFileSystemCount(), 1);
    EXPECT_EQ(fsys->listeners.size(), 1u);
    tree->removeFileSystem(fsys.get(), factory.get());
    EXPECT_EQ(tree->getFileSystemCount(), 0);
    // The tree took its volume listener off, so a later notice from this file system cannot reach
    // it.
    EXPECT_TRUE(fsys->listeners.empty());
}

TEST_F(FilesFoldersTreeCtrl, AFolderThatCannotBeListedLosesItsButton) {
    makeTree(root, {"locked/", "open/"});
    CLogCapture log("common_wx_filedialog");
    P<CRootedFileSystem> fsys = rooted({root});
    // The failing folder is recognised by the text of its folder URI, so the entry has to be
    // written through the same helpers.
    fsys->failingFolders.insert(text(folderURI(root + "/locked").get()));
    tree->addFileSystem("One", fsys.get(), factory.get(), false);
    // The node itself exists, because listing its parent works. The failure comes when the folder
    // is opened.
    const wxTreeItemId locked = nodeOf(root + "/locked");
    ASSERT_TRUE(locked.IsOk());
    tree->Expand(locked);
    // Treated like an empty folder: the button goes, the error goes to the log and no exception
    // leaves Expand().
    EXPECT_FALSE(tree->ItemHasChildren(locked));
    EXPECT_FALSE(wxIsBusy());
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0], "Permission denied");
    log.detach();
}

TEST_F(FilesFoldersTreeCtrl, SelectedPathOfShellAndFileNodes) {
    P<vesk::IFileSystem> real(vesk::adopt(new vesk::win32::CFileSystem()));
    tree->addFileSystem("Computer", real.get(), factory.get(), false);
    wxTreeItemIdValue cookie;
    const wxTreeItemId desktop = tree->GetFirstChild(tree->GetRootItem(), cookie);
    // Computer is a shell item without a disk path.
    wxTreeItemId computer;
    wxTreeItemIdValue c2;
    for (wxTreeItemId n = tree->GetFirstChild(desktop, c2); n.IsOk(); n = tree->GetNextChild(desktop, c2))
        if (tree->getData(n)->getURI()->isScheme("shellid")) {
            computer = n;
            break;
        }
    ASSERT_TRUE(computer.IsOk());
    tree->SelectItem(computer);
    // False asks for locations on disk only, and this node has none, so the answer is null. True
    // gives the node's own shell URI instead.
    EXPECT_EQ(tree->getSelectedURI(false), nullptr);
    EXPECT_EQ(text(tree->getSelectedURI(true).get()), text(tree->getData(computer)->getURI().get()));
    // The desktop stands for its folder on disk.
    tree->SelectItem(desktop);
    P<vesk::IURI> resolved = vesk::win32::resolveShellURI(*vesk::win32::getDesktopURI());
    EXPECT_EQ(text(tree->getSelectedURI(false).get()), text(resolved.get()));
    // For a shell item that does have a folder on disk both forms agree: the resolved file URI
    // comes back, not the shell one.
    EXPECT_EQ(text(tree->getSelectedURI(true).get()), text(resolved.get()));
}

// ---- Check marks ----

struct CheckMarks : TreeFixture {
    void SetUp() override {
        TreeFixture::SetUp();
        // A and B each mix files and folders, since ticked files are kept with their folder while
        // ticked sub folders have nodes of their own.
        makeTree(root, {"A/", "A/a1.jpg", "A/a2.jpg", "A/A1/", "A/A2/", "A/A1/deep/", "B/", "B/b1.jpg", "B/B1/"});
        fsys = rooted({root});
        // Turned on before the file system is added, so the nodes have their boxes from the start.
        tree->setCheckBoxes(true);
        tree->addFileSystem("One", fsys.get(), factory.get(), false);
    }
    void click(const wxTreeItemId& node) {
        // The event goes straight to the tree's handlers, so these tests need neither a visible
        // window nor a mouse position, and the handler has run when click() returns.
        wxTreeEvent event(wxEVT_TREE_STATE_IMAGE_CLICK, tree, node);
        tree->ProcessWindowEvent(event);
    }
    // The answers are 0 for unticked, 1 for ticked and 2 for partly ticked. It works for folders,
    // as files have no node in the tree.
    int state(const std::string& path) { return tree->getData(nodeOf(root + "/" + path))->getCheckState(); }
    std::vector<std::string> checked() {
        std::vector<std::string> out;
        P<vesk::IArray> uris = tree->getCheckedURIs();
        for (int32_t i = 0; i < uris->getCount(); ++i) {
            std::string t = text(vesk::dynamicCast<vesk::IURI>(uris->get(i)));
            out.push_back(t.substr(text(folderURI(root).get()).size()));
        }
        return out;
    }
    P<CRootedFileSystem> fsys;
};

TEST_F(CheckMarks, TickingAFolderTicksEverythingBelowAndGivesTheFolderAlone) {
    click(nodeOf(root + "/A"));
    EXPECT_EQ(state("A"), 1);
    // Loaded after the tick.
    EXPECT_EQ(state("A/A1"), 1);
    EXPECT_EQ(state("A/A1/deep"), 1);
    // The picture number is the check state plus one: ticked is state 1 and picture 2, partly
    // ticked is state 2 and picture 3.
    EXPECT_EQ(tree->GetItemState(nodeOf(root + "/A")), 2);
    // A fully ticked folder stands for its content, so its files and sub folders are not listed
    // beside it.
    EXPECT_EQ(checked(), std::vector<std::string>{"A/"});
    // The volume is only partly ticked, because B next to A is not.
    EXPECT_EQ(state(""), 2);
    // The click showed the folder: file system, then the folder, then its states.
    EXPECT_EQ(listener.events[0], "fs:set,set");
    EXPECT_EQ(listener.events[1], "folder:" + text(folderURI(root + "/A").get()));

    // A1 was ticked through its parent, so this click takes the tick away, also from the folder
    // below it.
    click(nodeOf(root + "/A/A1"));
    EXPECT_EQ(state("A/A1"), 0);
    EXPECT_EQ(state("A/A1/deep"), 0);
    EXPECT_EQ(state("A"), 2);
    EXPECT_EQ(tree->GetItemState(nodeOf(root + "/A")), 3);
    // A can no longer stand for everything, so what is left of it is listed one by one: sub
    // folders first, then files.
    EXPECT_EQ(checked(), (std::vector<std::string>{"A/A2/", "A/a1.jpg", "A/a2.jpg"}));

    // A partly ticked box unticks all.
    click(nodeOf(root + "/A"));
    EXPECT_EQ(state("A"), 0);
    EXPECT_EQ(state("A/A2"), 0);
    EXPECT_TRUE(checked().empty());
}

TEST_F(CheckMarks, TickingEveryEntryInTheListMakesTheFolderTicked) {
    tree->SelectItem(nodeOf(root + "/B"));
    const std::vector<std::string> entries = {"B/b1.jpg", "B/B1/"};
    // This is the call the file list makes when a box changes there, with the new state first. One
    // of B's two entries is ticked now, so B is partly ticked.
    tree->onItemCheckChanged(1, fileURI(root + "/B/b1.jpg").get());
    EXPECT_EQ(state("B"), 2);
    tree->onItemCheckChanged(1, folderURI(root + "/B/B1").get());
    EXPECT_EQ(state("B/B1"), 1);
    // The second entry completes the folder. B turns from partly to fully ticked without having
    // been clicked and is then reported alone.
    EXPECT_EQ(state("B"), 1);
    EXPECT_EQ(checked(), std::vector<std::string>{"B/"});
    // The way back: one entry less makes B partly ticked again, and the remaining file is named on
    // its own.
    tree->onItemCheckChanged(0, folderURI(root + "/B/B1").get());
    EXPECT_EQ(state("B/B1"), 0);
    EXPECT_EQ(state("B"), 2);
    EXPECT_EQ(checked(), std::vector<std::string>{"B/b1.jpg"});
}

// The file system lists in its own order (hash order on ext4); ticks come and go in any order.
TEST_F(CheckMarks, TickedFilesComeInNameOrder) {
    click(nodeOf(root + "/A"));
    // A1 is left unticked so that A stays partly ticked. Otherwise ticking a1.jpg again below
    // would complete A, and the result would be the folder alone, with no order to check.
    click(nodeOf(root + "/A/A1"));
    tree->SelectItem(nodeOf(root + "/A"));
    tree->onItemCheckChanged(0, fileURI(root + "/A/a1.jpg").get());
    // Taken out and put back, a1.jpg is now the latest tick, yet it must still come before a2.jpg.
    tree->onItemCheckChanged(1, fileURI(root + "/A/a1.jpg").get());
    EXPECT_EQ(checked(), (std::vector<std::string>{"A/A2/", "A/a1.jpg", "A/a2.jpg"}));
}

TEST_F(CheckMarks, AFileMadeInATickedFolderShowsTickedWhenItIsSelectedAgain) {
    click(nodeOf(root + "/B"));
    // Made after the click, so it cannot be among the entries that were ticked then. It must take
    // its state from the folder.
    makeTree(root, {"B/new.jpg"});
    // Emptied so that settle() waits for the announcement of the next selection and not for one
    // already recorded.
    listener.events.clear();
    tree->SelectItem(nodeOf(root + "/B"));
    ASSERT_TRUE(settle());
    const std::string states = listener.last("states:");
    // The states event lists entries as a URI followed by "=" and the check state, so "=1" means
    // ticked.
    EXPECT_NE(states.find(text(fileURI(root + "/B/new.jpg").get()) + "=1"), std::string::npos) << states;
}

TEST_F(CheckMarks, PresetTicksAndCaseSensitiveEntries) {
    P<vesk::IArray> uris = vesk::createArray(10);
    uris->add(folderURI(root + "/A/A2").get());
    // A preset folder that does not exist is dropped: it neither fails nor appears among the
    // checked URIs.
    uris->add(folderURI(root + "/nowhere").get());
    tree->setCheckedURIs(uris.get());
    EXPECT_EQ(state("A/A2"), 1);
    EXPECT_EQ(state("A"), 2);
    EXPECT_EQ(checked(), std::vector<std::string>{"A/A2/"});

    CFilesFoldersTreeCtrl::CItemData data(0, nullptr);
    EXPECT_FALSE(data.isPopulated());
    EXPECT_TRUE(data.isSortByName());
    EXPECT_EQ(data.getOrder(), -1);
    EXPECT_EQ(data.getCheckState(), 0);
    vesk::CURI lower("file:///x/a.jpg"), upper("file:///x/A.jpg"), again("file:///x/a.jpg");
    data.addSelectedChild(&lower);
    // A different object with the same text as the first. Entries are compared by value, so it is
    // not added twice, while the name in capitals counts as another file: three calls, two
    // entries.
    data.addSelectedChild(&again);
    data.addSelectedChild(&upper);
    EXPECT_EQ(data.getSelectedChildCount(), 2);
    vesk::CURI absent("file:///x/b.jpg");
    // Removing something that is not there leaves the list alone.
    data.removeSelectedChild(&absent);
    EXPECT_EQ(data.getSelectedChildCount(), 2);
    data.removeSelectedChild(&upper);
    EXPECT_EQ(data.getSelectedChildCount(), 1);
    EXPECT_EQ(text(data.getSelectedChild(0)), "file:///x/a.jpg");
}

TEST_F(CheckMarks, ARenamedTickedSubFolderStaysTicked) {
    click(nodeOf(root + "/A/A1"));
    ASSERT_EQ(state("A/A1"), 1);
    // The folder is renamed on disk before the tree is told, the same order in which a real rename
    // reaches it.
    fs::rename(root + "/A/A1", root + "/A/A9");
    tree->onItemRenamed(folderURI(root + "/A/A1").get(), folderURI(root + "/A/A9").get());
    // The rename is handled later through the event queue, so the test waits for the new name to
    // show before it asks for the state.
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return child(nodeOf(root + "/A"), "A9").IsOk(); }, 3000, false));
    EXPECT_EQ(state("A/A9"), 1);
    // The tick is reported under the new URI. The old one must not linger in the list.
    EXPECT_EQ(checked(), std::vector<std::string>{"A/A9/"});
}

// ---- Selection, menus and notices ----

TEST_F(FilesFoldersTreeCtrl, HoldingTheDownArrowAnnouncesOnlyTheLastFolder) {
    std::vector<std::string> names;
    // Eleven names from f10 to f20, all of the same length, so any way of sorting by name gives
    // the same order.
    for (int i = 0; i < 11; ++i) names.push_back("f" + std::to_string(10 + i) + "/");
    makeTree(root, names);
    tree->addFileSystem("One", rooted({root}).get(), factory.get(), false);
    // Simulated mouse and key input goes to what is on the screen, so the window has to be up.
    show();
    // Without a window manager the keyboard follows the pointer: click the first folder.
    wxRect rect;
    ASSERT_TRUE(tree->GetBoundingRect(nodeOf(root + "/f10"), rect, true));
    wxUIActionSimulator sim;
    sim.MouseMove(tree->ClientToScreen(rect.GetPosition() + wxPoint(4, rect.GetHeight() / 2)));
    // The pointer move is handled before the click, so the click lands on the first folder.
    vesk::test::pumpEvents([] { return false; }, 100, true);
    sim.MouseClick();
    ASSERT_TRUE(settle());
    ASSERT_EQ(tree->GetItemText(tree->GetSelection()), "f10");
    tree->SetFocus();
    vesk::test::pumpEvents([&] { return tree->HasFocus(); }, 1000, true);
    // The announcement of the click has come and is thrown away, so the counts below belong to the
    // key presses alone.
    listener.events.clear();
    // Ten steps down from f10 end at f20.
    for (int i = 0; i < 10; ++i) sim.Char(WXK_DOWN);
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return listener.count("path:") > 0 && !wxIsBusy(); }, 8000, false));
    EXPECT_EQ(tree->GetItemText(tree->GetSelection()), "f20");
    // Ten empty ones and a real one: a change of selection first withdraws the folder, and its URI
    // follows once the selection rests. For the nine folders passed on the way nothing is loaded
    // in the list.
    EXPECT_EQ(listener.count("folder:"), 11u);
    size_t empty = 0;
    for (const auto& e : listener.events) empty += e == "folder:" ? 1 : 0;
    EXPECT_EQ(empty, 10u);
    // The path is announced once too, so holding a key does not make the path bar follow every
    // step.
    EXPECT_EQ(listener.count("path:"), 1u);
    EXPECT_EQ(listener.last("folder:"), "folder:" + text(folderURI(root + "/f20").get()));
    EXPECT_EQ(listener.last("path:"), "path:" + fs::path(root).filename().string() + "|f20");
}

TEST_F(FilesFoldersTreeCtrl, SelectingAFileSystemNodeSelectsItsFirstVolume) {
    makeTree(root, {"v1/", "v2/"});
    tree->addFileSystem("One", rooted({root + "/v1"}).get(), factory.get(), false);
    // The roots are given with v2 first, so the first volume here is neither the first by name nor
    // the one of the other file system.
    tree->addFileSystem("Two", rooted({root + "/v2", root + "/v1"}).get(), factory.get(), false);
    tree->SelectItem(tree->getRootItems()[1]);
    ASSERT_TRUE(settle());
    EXPECT_EQ(tree->GetItemText(tree->GetSelection()), "v2");
    // The path starts with the name of the file system, as it has a node of its own here.
    EXPECT_EQ(listener.last("path:"), "path:Two|v2");
    EXPECT_EQ(listener.last("folder:"), "folder:" + text(folderURI(root + "/v2").get()));
}

TEST_F(FilesFoldersTreeCtrl, TheFavouritesMenu) {
    makeTree(root, {"pics/", "music/"});
    P<CRootedFileSystem> fsys = rooted({root});
    tree->addFileSystem("Computer", fsys.get(), factory.get(), false);
    show();
    // Without favourites no menu.
    EXPECT_EQ(tree->contextMenuAt(pointOf(nodeOf(root + "/pics"))), nullptr);

    P<vesk::IValueStore> store(
        vesk::adopt(new vesk::CXmlValueStore(*fileURI(root + "/fav.xml"), vesk::kValueStoreReadWrite)));
    tree->setFavorites("Favorites", store.get());
    // Setting the favourites rebuilds the tree, so the volume is opened again to make pics visible
    // for pointOf().
    tree->Expand(nodeOf(root));
    // A point near the lower right corner, below the nodes and right of them: no node, no menu.
    EXPECT_EQ(tree->contextMenuAt(wxPoint(390, 590)), nullptr);

    // The menu belongs to the caller, so each one is kept in a unique_ptr.
    std::unique_ptr<wxMenu> add(tree->contextMenuAt(pointOf(nodeOf(root + "/pics"))));
    ASSERT_TRUE(add);
    ASSERT_EQ(add->GetMenuItemCount(), 1u);
    // The id matters beyond the menu: the command events sent further down use the same 7010.
    EXPECT_EQ(add->FindItemByPosition(0)->GetId(), 7010);
    EXPECT_EQ(add->FindItemByPosition(0)->GetItemLabelText(), "Add to favorites");

    // An empty name adds nothing; a named one appears and is stored.
    auto answerWith = [&](const wxString& answer) {
        // The command opens a modal dialog and does not return until it is closed. The timer keeps
        // running inside the dialog's own loop, so its handler can fill in the answer and close
        // it.
        wxTimer closer;
        closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* dialog = dynamic_cast<wxTextEntryDialog*>(w); dialog && dialog->IsModal()) {
                    // The dialog must suggest the folder's own name before the answer replaces it.
                    EXPECT_EQ(dialog->GetValue(), "pics");
                    dialog->SetValue(answer);
                    dialog->EndModal(wxID_OK);
                }
        });
        closer.Start(50);
        wxCommandEvent command(wxEVT_MENU, 7010);
        tree->ProcessWindowEvent(command);
        closer.Stop();
    };
    // The command works on the selected node, so the folder is selected before it is sent.
    tree->SelectItem(nodeOf(root + "/pics"));
    const size_t before = childNames(tree->getRootItems()[0]).size();
    answerWith("");
    EXPECT_EQ(childNames(tree->getRootItems()[0]).size(), before);
    tree->SelectItem(nodeOf(root + "/pics"));
    answerWith("My pictures");
    std::vector<std::string> favourites = childNames(tree->getRootItems()[0]);
    EXPECT_NE(std::find(favourites.begin(), favourites.end(), "My pictures"), favourites.end());
    bool stored = false;
    P<vesk::IEnum> subs = store->getSubStoreNames();
    // Each favourite is a sub store under an id, with the shown name as one of its values, so the
    // search goes through the sub stores and not by key.
    while (subs->hasMore()) {
        String id(vesk::dynamicCast<vesk::IString>(subs->next().get()));
        P<vesk::IValueStore> sub = store->getSubStore(id, vesk::kValueStoreRead);
        if (sub && sub->getString("name", "").toStdString() == "My pictures") stored = true;
    }
    EXPECT_TRUE(stored);

    const wxTreeItemId favourite = child(tree->getRootItems()[0], "My pictures");
    std::unique_ptr<wxMenu> remove(tree->contextMenuAt(pointOf(favourite)));
    ASSERT_TRUE(remove);
    ASSERT_EQ(remove->GetMenuItemCount(), 1u);
    EXPECT_EQ(remove->FindItemByPosition(0)->GetId(), 7011);
    // The folder itself is a favourite now, but not a favourites node: no item.
    std::unique_ptr<wxMenu> none(tree->contextMenuAt(pointOf(nodeOf(root + "/pics"))));
    ASSERT_TRUE(none);
    // An empty menu, not null: listeners were asked and agreed, but neither adding nor removing
    // applies to this node.
    EXPECT_EQ(none->GetMenuItemCount(), 0u);
    // A listener that says no suppresses the menu; every listener is still asked.
    CRecordingTreeListener second;
    tree->addListener(&second);
    // The first listener refuses. The second one is asked once all the same, which shows that the
    // round does not stop at the first no.
    listener.menuAnswer = false;
    EXPECT_EQ(tree->contextMenuAt(pointOf(favourite)), nullptr);
    EXPECT_EQ(second.menuQuestions, 1);
    // It lives on this test's stack, so it has to be off the tree before the test returns.
    tree->removeListener(&second);

    tree->SelectItem(favourite);
    // Works on the selected node as well, hence the selection just before.
    tree->removeSelectedFavorite();
    favourites = childNames(tree->getRootItems()[0]);
    EXPECT_EQ(std::find(favourites.begin(), favourites.end(), "My pictures"), favourites.end());
}

TEST_F(FilesFoldersTreeCtrl, ADoubleClickOpensButNeverCloses) {
    makeTree(root, {"a/inner/", "b/inner/"});
    tree->addFileSystem("One", rooted({root}).get(), factory.get(), false);
    show();
    auto doubleClick = [&](const wxTreeItemId& node) {
        // A double click made by hand: the tree finds the node from the coordinates, so they must
        // lie on its label.
        wxMouseEvent event(wxEVT_LEFT_DCLICK);
        const wxPoint p = pointOf(node);
        event.m_x = p.x;
        event.m_y = p.y;
        event.SetEventObject(tree);
        tree->ProcessWindowEvent(event);
    };
    const wxTreeItemId a = nodeOf(root + "/a");
    EXPECT_FALSE(tree->IsExpanded(a));
    doubleClick(a);
    EXPECT_TRUE(tree->IsExpanded(a));
    EXPECT_EQ(tree->GetSelection(), a);
    // The second double click is the point of the test, because a tree that toggles would close
    // the folder here.
    doubleClick(a);
    EXPECT_TRUE(tree->IsExpanded(a));
}

TEST_F(FilesFoldersTreeCtrl, VolumeNoticesRebuildAndKeepTheSelection) {
    makeTree(root, {"disk/", "disk/photos/", "stick/", "stick/dcim/"});
    P<CRootedFileSystem> fsys = rooted({root + "/disk"});
    tree->addFileSystem("One", fsys.get(), factory.get(), false);
    tree->SelectItem(nodeOf(root + "/disk/photos"));
    ASSERT_TRUE(settle());
    const wxTreeItemId old = tree->GetSelection();

    // A drive arrives: rebuilt from the watcher's thread notice, the folder still selected.
    fsys->m_roots.push_back(root + "/stick");
    // The notice comes from a thread that is not the GUI thread, so the tree may only post an
    // event from it. The join shows that sending does not wait for the GUI, and keeps the list of
    // roots to one thread at a time.
    std::thread([&] { fsys->sendVolumeNotice(true); }).join();
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return childNames(tree->GetRootItem()).size() == 2; }, 5000, false));
    // Compared by URI, because the rebuild made new nodes and an item id from before no longer
    // counts.
    EXPECT_EQ(text(tree->getData(tree->GetSelection())->getURI().get()), text(folderURI(root + "/disk/photos").get()));
    (void)old;

    // The drive with the selected folder goes: not selected again, and the listeners hear two nulls.
    tree->SelectItem(nodeOf(root + "/stick/dcim"));
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return !wxIsBusy(); }, 5000, false));
    // Folder and root are both gone before the notice is sent, so the rebuild cannot find the old
    // selection anywhere.
    fs::remove_all(root + "/stick");
    fsys->m_roots.pop_back();
    // Cleared so that the "fs:" event awaited below must come from this removal.
    listener.events.clear();
    std::thread([&] { fsys->sendVolumeNotice(false); }).join();
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return listener.count("fs:") > 0; }, 5000, false));
    EXPECT_EQ(listener.events.back(), "fs:null,null");
    EXPECT_EQ(childNames(tree->GetRootItem()), std::vector<std::string>{"disk"});
    auto* selected = tree->getData(tree->GetSelection());
    // The tree may have picked another node or none at all. What counts is that the lost folder is
    // not the selection.
    EXPECT_TRUE(!selected || text(selected->getURI().get()) != text(folderURI(root + "/stick/dcim").get()));
}

// Trees come and go while a watcher thread keeps sending notices: no notice reaches a dead tree.
TEST_F(FilesFoldersTreeCtrl, TreesDestroyedWhileNoticesArriveAreClean) {
    P<CRootedFileSystem> fsys = rooted({root});
    fsys->holdMicroseconds = 700;
    std::atomic<bool> stop{false};
    std::thread watcher([&] {
        for (int n = 0; !stop && n < 3000; ++n) {
            // Odd and even rounds take turns between a volume that arrives and one that goes. The
            // limit of 3000 lets the thread end by itself.
            fsys->sendVolumeNotice((n & 1) != 0);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    for (int i = 0; i < 30; ++i) {
        auto* shortLived = new CFilesFoldersTreeCtrl(frame, wxID_ANY, nullptr);
        shortLived->addFileSystem("One", fsys.get(), factory.get(), false);
        // The notices queued so far rebuild it, then it goes while more are on their way.
        wxTheApp->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // The destructor must take the tree off the file system while the other thread may be in
        // the middle of a notice.
        delete shortLived;
    }
    stop = true;
    // Joined before the listener list is read below, since the thread goes through that list.
    watcher.join();
    // Events still queued are handled now, so one left over for a deleted tree would show up in
    // this test and not in a later one.
    vesk::test::pumpEvents([] { return false; }, 20, true);
    EXPECT_TRUE(fsys->listeners.empty());
}

TEST_F(FilesFoldersTreeCtrl, NoticesOfTheListAndThePathBar) {
    makeTree(root, {"a/", "a/old/", "a/old/inner/"});
    P<CRootedFileSystem> fsys = rooted({root});
    tree->addFileSystem("One", fsys.get(), factory.get(), false);
    // Opened first, so that the new folder is added to a level that is already loaded.
    tree->Expand(nodeOf(root + "/a"));

    makeTree(root, {"a/made/"});
    tree->onFolderCreated(folderURI(root + "/a/made").get());
    // The new node goes to the end. Sorted by name it would stand before "old", so the order shows
    // that the level was not read again.
    EXPECT_EQ(childNames(nodeOf(root + "/a")), (std::vector<std::string>{"old", "made"}));

    fs::rename(root + "/a/old", root + "/a/new");
    tree->onItemRenamed(folderURI(root + "/a/old").get(), folderURI(root + "/a/new").get());
    // Only posted: the node takes its name when the event is handled.
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return child(nodeOf(root + "/a"), "new").IsOk(); }, 3000, false));
    // The children come from the new path, so the node's URI has changed along with its label.
    EXPECT_EQ(childNames(child(nodeOf(root + "/a"), "new")), std::vector<std::string>{"inner"});

    // Without a file system and an icon factory the URI alone has to lead to the node.
    tree->navigateTo(nullptr, nullptr, folderURI(root + "/a/new/inner").get());
    EXPECT_EQ(tree->GetItemText(tree->GetSelection()), "inner");
    tree->onFolderOpened(folderURI(root + "/a").get());
    EXPECT_EQ(tree->GetItemText(tree->GetSelection()), "a");
}

// Real mounts, as root in a mount namespace of its own: the test runs itself again under unshare.
TEST_F(FilesFoldersTreeCtrl, LoopMountsRebuildTheTreeAndKeepTheSelection) {
    // The path of the running test program, which is started a second time below.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    // The variable is set for the inner run alone, so the outer run takes this branch and the
    // inner one skips it and does the mounting. Without it the program would start itself over and
    // over.
    if (!std::getenv("FFTREE_IN_NAMESPACE")) {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root for a private mount namespace";
        if (std::system("command -v unshare >/dev/null && command -v mkfs.ext2 >/dev/null && "
                        "test -e /dev/loop-control") != 0)
            GTEST_SKIP() << "needs unshare, mkfs.ext2 and loop devices";
        // A chroot or a container may refuse new namespaces even to root.
        if (std::system("unshare --mount --propagation private true >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "unshare refuses a private mount namespace here";
        // The filter keeps the inner run to this one test, and its output goes to a file so that
        // the outer run can show it when something fails.
        const std::string command = "FFTREE_IN_NAMESPACE=1 unshare --mount --propagation private '" + self +
                                    "' --gtest_filter=FilesFoldersTreeCtrl.LoopMountsRebuildTheTreeAndKeepTheSelection"
                                    " >" + root + "/inner.log 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream logFile(root + "/inner.log");
        const std::string output((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
        // A refused loop mount fails the inner run but says nothing about the tree, so those words
        // in its output turn the result into a skip.
        if (status != 0 && output.find("mount failed") != std::string::npos) GTEST_SKIP() << output;
        EXPECT_EQ(status, 0) << output;
        return;
    }
    makeTree(root, {"keep/", "mnt/"});
    const std::string image = root + "/disk.img", point = root + "/mnt";
    // The image is an ordinary file, and -F makes mkfs.ext2 accept that it is not a block device.
    ASSERT_EQ(std::system(("truncate -s 2M '" + image + "' && mkfs.ext2 -q -F '" + image + "'").c_str()), 0);
    P<vesk::IFileSystem> real(vesk::adopt(new vesk::win32::CFileSystem()));
    tree->addFileSystem("Computer", real.get(), factory.get(), false);
    int added = 0, removed = 0;
    tree->Bind(wxEventTypeTag<wxCommandEvent>(EVT_FILES_FOLDERS_TREE_CTRL_VOLUME_ADDED), [&](wxCommandEvent& e) {
        ++added;
        // Skip() passes the event on. Without it this handler would swallow the event and the tree
        // would not be rebuilt.
        e.Skip();
    });
    tree->Bind(wxEventTypeTag<wxCommandEvent>(EVT_FILES_FOLDERS_TREE_CTRL_VOLUME_REMOVED), [&](wxCommandEvent& e) {
        ++removed;
        e.Skip();
    });
    // A folder outside the mount point, so the selection has to survive the arrival of the volume.
    ASSERT_TRUE(tree->selectURI(folderURI(root + "/keep").get()));
    ASSERT_TRUE(settle());

    if (std::system(("mount -o loop '" + image + "' '" + point + "'").c_str()) != 0) {
        // The outer run looks for exactly these words, so they must stay the same in both places.
        printf("mount failed\n");
        FAIL() << "mount failed";
    }
    const bool seen = vesk::test::pumpEvents([&] { return added > 0 && !wxIsBusy(); }, 10000, false);
    // Made after the mount, so the folder is inside the image and disappears with it when it is
    // unmounted.
    makeTree(point, {"inside/"});
    EXPECT_TRUE(seen);
    EXPECT_EQ(text(tree->getData(tree->GetSelection())->getURI().get()), text(folderURI(root + "/keep").get()));

    ASSERT_TRUE(tree->selectURI(folderURI(point + "/inside").get()));
    listener.events.clear();
    ASSERT_TRUE(settle());
    // Cleared a second time once the selection has settled, so that the "fs:" event awaited after
    // umount is not one from this selection.
    listener.events.clear();
    ASSERT_EQ(std::system(("umount '" + point + "'").c_str()), 0);
    EXPECT_TRUE(vesk::test::pumpEvents([&] { return removed > 0 && listener.count("fs:") > 0; }, 10000, false));
    EXPECT_EQ(listener.last("fs:"), "fs:null,null");
    auto* selected = tree->getData(tree->GetSelection());
    EXPECT_TRUE(!selected || text(selected->getURI().get()) != text(folderURI(point + "/inside").get()));
}

// ---- Location functions ----

TEST(FilesFoldersTreeLocations, ResolveAndFolderURIs) {
    std::string pattern = (std::filesystem::temp_directory_path() / "fftree_loc.XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string dir = pattern;
    makeTree(dir, {"there/", "file.txt"});
    struct Case {
        std::string typed;
        std::string expected;  // empty: none
    };
    // A typed path and the URI of the same place lead to the same result, and a folder comes back
    // without a slash at its end. A place that does not exist gives null.
    const std::vector<Case> cases = {
        {dir + "/there", text(fileURI(dir + "/there").get())},
        {dir + "/file.txt", text(fileURI(dir + "/file.txt").get())},
        {text(fileURI(dir + "/there").get()), text(fileURI(dir + "/there").get())},
        {dir + "/missing", ""},
        {"wpd://device/none", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        P<vesk::IURI> got = resolveLocation(String::fromStdString(c.typed));
        // Null is turned into an empty string, so both outcomes can stand in one column of the
        // table.
        EXPECT_EQ(got ? text(got.get()) : std::string(), c.expected);
    }
    // The slash belongs to the path, so it goes in front of a query or fragment: /x/y?q=1#f
    // becomes /x/y/?q=1#f. A URI that already ends in one is left as it is.
    const std::vector<std::pair<std::string, std::string>> folders = {
        {"file:///a/b", "file:///a/b/"},
        {"file:///a/b/", "file:///a/b/"},
        {"wpd://dev:7/x/y?q=1#f", "wpd://dev:7/x/y/?q=1#f"},
    };
    for (const auto& [in, out] : folders) {
        vesk::CURI uri(String::fromStdString(in));
        EXPECT_EQ(text(toFolderURI(uri).get()), out);
    }
    fs::remove_all(dir);
}

}  // namespace

// The pointer, the keyboard focus and screenshots need a display of their own: tests run in parallel.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Made before the tests start wxWidgets, which connects to whatever display is set at that
    // moment.
    vesk::test::CPrivateDisplay display;
    common::test::usePrivateDisplay(display);
    ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("filesfolderstreectrl_test"));
    ::testing::AddGlobalTestEnvironment(new wxutil::test::WxHandlers());
    const int result = RUN_ALL_TESTS();
    // Writes out everything still buffered before the process is ended by the next call.
    std::fflush(nullptr);
    // The result has to go in here: falling off the end of main() would return 0 and report failed
    // tests as passed.
    vesk::test::exitRemovingTestHomes(result);
}
