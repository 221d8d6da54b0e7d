// The file list's folder fetcher: the calls it makes for every course of a walk, over a scripted
// file system and over real folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/components/wx/FilesFoldersCtrlListener.h"
#include "common/components/wx/FilesFoldersListCtrlEvents.h"
#include "common/components/wx/FilesFoldersListCtrlThread.h"
#include "script_file_system.h"
#include "vesk/Exception.h"
#include "vesk/win32/FileObject.h"
#include "vesk/win32/FileSystem.h"

using namespace common::components::wx;
using vesk::P;
using vesk::String;
namespace fs = std::filesystem;

namespace {

// Writes down every call as a short line; cancels its fetcher after a given number of items.
class CRecorder : public IFilesFoldersListCtrlThreadListener {
public:
    // The item is stored before the count is compared, so the item that triggers the cancel is
    // itself kept: with cancelAfter 100 the 100th call stores item 100 and then cancels.
    void onFileFetched(const P<CFilesFoldersListCtrlThreadItem>& item) override {
        items.push_back(item);
        // Zero means no cancelling, which also makes it fine to leave fetcher empty. With any
        // other value fetcher must be set before the items arrive, because it is used here without
        // a check.
        if (cancelAfter && items.size() == cancelAfter) fetcher->cancel();
    }
    void onFetchEnded() override {
        // The order of these three steps matters: the promise wakes the test thread, so the last
        // call must be written down and the reference dropped before it is set. A second call
        // would throw, since a promise takes one value, so a recorder serves a single fetch.
        calls.push_back("ended");
        if (dropOnEnd) fetcher.reset();
        ended.set_value();
    }
    // The count so far goes into the text, so "finished:3" also shows that three items had come
    // before this call.
    void onFetchFinished() override { calls.push_back("finished:" + std::to_string(items.size())); }
    void onFetchError(const vesk::CException& error) override {
        // Type and text are copied into a string at once, so the test can look at them after the
        // exception is gone.
        calls.push_back("error:" + error.getType().toStdString() + ":" + error.getText().toStdString());
        // Drops the recorder's reference in the middle of the error call. When it is the last one,
        // the fetcher has to survive without outside help until it has reported the end.
        if (dropOnError) fetcher.reset();
    }

    std::vector<P<CFilesFoldersListCtrlThreadItem>> items;
    // Neither list has a lock. The test reads them once the promise is set or the worker is
    // joined, when no further call is to come.
    std::vector<std::string> calls;
    size_t cancelAfter = 0;
    bool dropOnEnd = false;
    bool dropOnError = false;
    // Set by the tests in which a callback cancels the fetcher or lets it go; the others hold the
    // fetcher in a local variable and leave this empty.
    P<CFilesFoldersListCtrlThread> fetcher;
    std::promise<void> ended;
};

// Lets the walk run to its own end, then joins the worker.
void waitForEnd(CRecorder& rec, const P<CFilesFoldersListCtrlThread>& fetcher) {
    // Waiting comes first because cancelAndWait() alone could cut the walk short. The future can
    // be fetched from a promise once, so this function works once for a recorder.
    rec.ended.get_future().wait();
    // Joined before the caller returns, because the recorder is on the caller's stack and the
    // worker holds a plain pointer to it.
    fetcher->cancelAndWait();
}


TEST(FilesFoldersListCtrlThread, CallsForEveryCourseOfAWalk) {
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        Fail fail;
        size_t failAt;
        size_t cancelAfter;
        bool noCursor;
        size_t items;
        std::vector<std::string> calls;
    };
    // An exception from outside the foundation classes is expected as type "Error" with one fixed
    // text, not with the text it was thrown with.
    const std::string unknown = std::string("error:Error:") + CFilesFoldersListCtrlThread::kUnknownError;
    // The lists show which calls go together: a full walk gives finished and ended, a cancelled
    // one or one without a cursor gives ended alone. A foundation error still reports the items it
    // got, as finished:10, before the error, while another exception skips finished.
    const std::vector<Case> cases = {
        {"empty folder", {}, Fail::none, 0, 0, false, 0, {"finished:0", "ended"}},
        {"76 entries", files(76), Fail::none, 0, 0, false, 76, {"finished:76", "ended"}},
        {"77 entries", files(77), Fail::none, 0, 0, false, 77, {"finished:77", "ended"}},
        {"cancel after 100", files(150), Fail::none, 0, 100, false, 100, {"ended"}},
        {"no cursor", files(3), Fail::none, 0, 0, true, 0, {"ended"}},
        {"foundation error after 10", files(20), Fail::foundation, 10, 0, false, 10,
         {"finished:10", "error:IOError:disk went away", "ended"}},
        {"other exception after 10", files(20), Fail::other, 10, 0, false, 10, {unknown, "ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        P<CScriptFileSystem> fsys(adopt(new CScriptFileSystem()));
        fsys->entries = c.entries;
        fsys->fail = c.fail;
        fsys->failAt = c.failAt;
        fsys->noCursor = c.noCursor;
        std::promise<void> open;
        // Holds the walk back until the gate opens below. Without it the worker could reach item
        // 100 and call cancel() through rec.fetcher before the assignment has been made.
        fsys->gate = open.get_future().share();
        // A new recorder for every case, since its promise and its lists cannot be used twice.
        CRecorder rec;
        rec.cancelAfter = c.cancelAfter;
        vesk::CURI folder("file:///d/");
        rec.fetcher = adopt(new CFilesFoldersListCtrlThread(&rec, fsys, &folder));
        open.set_value();
        // A reference of the test's own, so the join does not depend on what the recorder does
        // with its field.
        P<CFilesFoldersListCtrlThread> own = rec.fetcher;
        waitForEnd(rec, own);
        // For the cancelled case this is 100 of 150: the item that cancelled is counted and
        // nothing is delivered after it.
        EXPECT_EQ(rec.items.size(), c.items);
        EXPECT_EQ(rec.calls, c.calls);
    }
}

TEST(FilesFoldersListCtrlThread, FoldersThatCannotHoldFilesStayOutAndFoldersHaveNoSizeOrTime) {
    P<CScriptFileSystem> fsys(adopt(new CScriptFileSystem()));
    // The two flags are folder and able to hold files. Computer is a folder that is not a
    // container and has to be left out, so three entries give two items.
    fsys->entries = {{"Computer", true, false}, {"sub", true, true}, {"a.jpg"}};
    CRecorder rec;
    vesk::CURI folder("file:///d/");
    // No gate is needed here, as no callback uses the recorder's fetcher field.
    P<CFilesFoldersListCtrlThread> fetcher(adopt(new CFilesFoldersListCtrlThread(&rec, fsys, &folder)));
    waitForEnd(rec, fetcher);
    // An assertion that stops the test, because the two lookups below would otherwise read past
    // the end.
    ASSERT_EQ(rec.items.size(), 2u);
    const auto& sub = *rec.items[0];
    EXPECT_EQ(sub.name.toStdString(), "sub");
    EXPECT_TRUE(sub.isFolder);
    EXPECT_EQ(sub.size, -1);
    EXPECT_EQ(sub.modificationTime, 0);
    EXPECT_EQ(sub.typeName.toStdString(), "Folder");
    EXPECT_EQ(sub.openIconURI->toUTF8String().toStdString(), "theme:folder-open");
    EXPECT_EQ(sub.closedIconURI->toUTF8String().toStdString(), "theme:folder");
    // The file is entries[2] but items[1], since the first entry was left out.
    const auto& file = *rec.items[1];
    EXPECT_FALSE(file.isFolder);
    EXPECT_EQ(file.size, 1002);
    EXPECT_EQ(file.modificationTime, 7002);
    EXPECT_EQ(file.uri->toUTF8String().toStdString(), "file:///d/a.jpg");
}

TEST(FilesFoldersListCtrlThread, CancelledBeforeStartAndNoFileSystemOnlyEnd) {
    {
        P<CScriptFileSystem> fsys(adopt(new CScriptFileSystem()));
        fsys->entries = files(5);
        std::promise<void> open;
        fsys->gate = open.get_future().share();
        CRecorder rec;
        vesk::CURI folder("file:///d/");
        P<CFilesFoldersListCtrlThread> fetcher(adopt(new CFilesFoldersListCtrlThread(&rec, fsys, &folder)));
        // Cancelled while the gate is still shut, so the request is in place before the first
        // entry can be read. The five entries must not show up, and neither must a finished call.
        fetcher->cancel();
        open.set_value();
        fetcher->cancelAndWait();
        EXPECT_TRUE(rec.items.empty());
        EXPECT_EQ(rec.calls, std::vector<std::string>{"ended"});
    }
    {
        CRecorder rec;
        vesk::CURI folder("file:///d/");
        // Without a file system the fetch ends quietly, with no error call. The cancel may come
        // before or after the worker notices, and the expected result is the same, so the test
        // does not hang on timing.
        P<CFilesFoldersListCtrlThread> fetcher(adopt(new CFilesFoldersListCtrlThread(&rec, nullptr, &folder)));
        fetcher->cancelAndWait();
        EXPECT_EQ(rec.calls, std::vector<std::string>{"ended"});
        // A second stop finds nothing to join.
        EXPECT_NO_THROW(fetcher->cancelAndWait());
    }
}

// A fetch that ends by itself drops the last reference inside the worker; nothing joins it.
TEST(FilesFoldersListCtrlThread, LastReferenceDroppedOnTheWorker) {
    P<CScriptFileSystem> fsys(adopt(new CScriptFileSystem()));
    fsys->entries = files(3);
    std::promise<void> open;
    // The reference must be in rec.fetcher before the end callback resets that field. Otherwise
    // the reset would hit an empty pointer and the later assignment would keep the fetcher alive.
    fsys->gate = open.get_future().share();
    CRecorder rec;
    rec.dropOnEnd = true;
    vesk::CURI folder("file:///d/");
    rec.fetcher = adopt(new CFilesFoldersListCtrlThread(&rec, fsys, &folder));
    open.set_value();
    // No reference is left to join through, so the promise is the one sign that the callbacks are
    // over.
    rec.ended.get_future().wait();
    EXPECT_EQ(rec.items.size(), 3u);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"finished:3", "ended"}));
}

// The list lets its fetcher go when the error comes; the worker still ends the fetch through the listener.
TEST(FilesFoldersListCtrlThread, LastReferenceDroppedOnError) {
    for (Fail fail : {Fail::foundation, Fail::other}) {
        P<CScriptFileSystem> fsys(adopt(new CScriptFileSystem()));
        fsys->entries = files(4);
        fsys->fail = fail;
        // Two of the four entries come through before the failure, so the error arrives in the
        // middle of a walk.
        fsys->failAt = 2;
        std::promise<void> open;
        fsys->gate = open.get_future().share();
        CRecorder rec;
        rec.dropOnError = true;
        vesk::CURI folder("file:///d/");
        rec.fetcher = adopt(new CFilesFoldersListCtrlThread(&rec, fsys, &folder));
        open.set_value();
        rec.ended.get_future().wait();
        EXPECT_FALSE(rec.fetcher);
        // Guards back(), which must not be called on an empty vector.
        ASSERT_FALSE(rec.calls.empty());
        EXPECT_EQ(rec.calls.back(), "ended");
        // A foundation error gives finished, error and ended, three calls; any other exception
        // gives error and ended, two calls.
        EXPECT_EQ(rec.calls.size(), fail == Fail::foundation ? 3u : 2u);
    }
}

TEST(FilesFoldersListCtrlThread, ListsARealFolder) {
    std::string pattern = (std::filesystem::temp_directory_path() / "ffthread.XXXXXX").string();
    // mkdtemp() replaces the six X characters in the string itself, so the name is copied to dir
    // only afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string dir = pattern;
    fs::create_directory(dir + "/sub");
    // Awkward names on purpose: two that differ in case alone, one with a byte that is not valid
    // UTF-8, one with a line break, and a file of zero bytes. With the sub folder they make five
    // entries.
    const std::vector<std::pair<std::string, size_t>> made = {
        {"a.jpg", 1024}, {"A.jpg", 3}, {"caf\xE9.png", 10}, {"two\nlines.txt", 0}};
    for (const auto& [name, size] : made) std::ofstream(dir + "/" + name) << std::string(size, 'x');

    P<vesk::IFileSystem> fsys(vesk::adopt(new vesk::win32::CFileSystem()));
    CRecorder rec;
    P<vesk::IURI> folder = vesk::uriFromPath(String::fromStdString(dir));
    P<CFilesFoldersListCtrlThread> fetcher(adopt(new CFilesFoldersListCtrlThread(&rec, fsys, folder.get())));
    waitForEnd(rec, fetcher);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"finished:5", "ended"}));

    std::set<std::string> paths;
    for (const auto& item : rec.items) {
        std::string path;
        ASSERT_TRUE(vesk::win32::localPathOf(*item->uri, path));
        // The URI of a folder may end in a slash, which the expected paths do not have. The length
        // check keeps a bare "/" whole.
        if (path.size() > 1 && path.back() == '/') path.pop_back();
        paths.insert(path);
        struct stat st {};
        ASSERT_EQ(::lstat(path.c_str(), &st), 0) << path;
        if (item->isFolder) {
            EXPECT_EQ(path, dir + "/sub");
            EXPECT_EQ(item->size, -1);
            EXPECT_EQ(item->modificationTime, 0);
        } else {
            EXPECT_EQ(item->size, st.st_size) << path;
            EXPECT_GT(item->modificationTime, 0);
        }
    }
    std::set<std::string> expected = {dir + "/sub"};
    for (const auto& m : made) expected.insert(dir + "/" + m.first);
    // Compared as sets because a directory has no fixed order. Five items giving five different
    // paths also rules out a duplicate.
    EXPECT_EQ(paths, expected);
    fs::remove_all(dir);
}

TEST(FilesFoldersCtrlListenerBase, SelectionStateKeepsAPrivateCopy) {
    vesk::CURI uri("file:///d/a.jpg");
    P<IFilesFoldersCtrlListenerBase::CItemUriSelectionState> s(
        adopt(new IFilesFoldersCtrlListenerBase::CItemUriSelectionState(&uri, 2)));
    // Changes the same object the state was built from. If the state had kept the pointer, it
    // would now show b.jpg.
    uri = vesk::CURI("file:///d/b.jpg");
    EXPECT_EQ(s->uri->toUTF8String().toStdString(), "file:///d/a.jpg");
    EXPECT_EQ(s->state, kCheckPartly);
}

// Posting clones the event: the clone shares the same items, in order, and releases them when it goes.
TEST(FilesFoldersListCtrlAddEvent, CloneSharesTheItemsInOrder) {
    EXPECT_NE(EVT_FILES_FOLDERS_LIST_CTRL_ADD, EVT_FILES_FOLDERS_LIST_CTRL_ERROR);
    EXPECT_NE(EVT_FILES_FOLDERS_LIST_CTRL_ERROR, wxEVT_NULL);
    FetchedItems items;
    for (const char* name : {"b", "a", "c"}) {
        items.push_back(CFilesFoldersListCtrlThreadItem::create());
        items.back()->name = name;
    }
    {
        CFilesFoldersListCtrlAddEvent event(true, 7);
        event.setItems(items);
        // Clone() is what wxWidgets calls to queue an event, so flags, generation and items must
        // all survive it.
        std::unique_ptr<wxEvent> clone(event.Clone());
        auto* add = dynamic_cast<CFilesFoldersListCtrlAddEvent*>(clone.get());
        ASSERT_NE(add, nullptr);
        EXPECT_EQ(add->GetEventType(), EVT_FILES_FOLDERS_LIST_CTRL_ADD);
        EXPECT_EQ(add->GetId(), -1);
        EXPECT_TRUE(add->isFinished());
        EXPECT_EQ(add->getGeneration(), 7u);
        // Returned by value, so this copy holds a reference to each item too and counts in the sum
        // below.
        const FetchedItems got = add->getItems();
        ASSERT_EQ(got.size(), 3u);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(got[i].get(), items[i].get());
        EXPECT_EQ(items[0]->getRefCount(), 4);  // ours, the event's, the clone's, got's
        EXPECT_FALSE(CFilesFoldersListCtrlAddEvent().isFinished());
    }
    // Event, clone and copy are gone with the block. A higher count here would mean that one of
    // them kept its reference.
    EXPECT_EQ(items[0]->getRefCount(), 1);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
