// The file list under a real display: rows of a fetched folder, their order, and batches of a
// stopped fetch that never show.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <string>
#include <unistd.h>
#include <vector>

#include <sys/stat.h>
#include <utime.h>

#include <gtk/gtk.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/uiaction.h>

#include "skin_test_support.h"
#include "graphics/WxText.h"
#include "tree_test_support.h"
#include "vesk/Time.h"

#include "common/components/wx/FilesFoldersListCtrl.h"
#include "private_display.h"
#include "pump_support.h"
#include "script_file_system.h"
#include "vesk/win32/FileSystem.h"
#include "wxutil_test_support.h"

using namespace common::components::wx;
namespace fs = std::filesystem;

namespace {

// Reads the labels of column 0 from top to bottom, so one comparison checks both the names and
// their order. These are the shown texts: after a refused rename, or for a name with bytes that
// are not UTF-8, they differ from the name in the row's record. An empty list gives an empty
// vector.
std::vector<std::string> rowNames(CFilesFoldersListCtrl& list) {
    std::vector<std::string> names;
    for (long row = 0; row < list.GetItemCount(); ++row) names.push_back(list.GetItemText(row).utf8_string());
    return names;
}

// Answers every message box without showing it, and writes down its message.
class CBoxHook : public wxModalDialogHook {
public:
    // Registration lasts exactly as long as the object. wx keeps a pointer to a registered hook,
    // so without the matching Unregister in the destructor the next modal dialog would call into a
    // dead object.
    CBoxHook() { Register(); }
    ~CBoxHook() override { Unregister(); }
    // wx calls this before a dialog runs modally. Returning wxID_NONE lets the dialog show as
    // usual; another value becomes the result of ShowModal and the dialog stays hidden. Without
    // that, a message box would block the test in its own event loop, waiting for a person.
    int Enter(wxDialog* dialog) override {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        if (!box) return wxID_NONE;
        messages.push_back(box->GetMessage().utf8_string());
        captions.push_back(box->GetTitle().utf8_string());
        // Questions with Yes and No get the answer the test has set; a box with just an OK button
        // gets wxID_OK.
        return (box->GetMessageDialogStyle() & wxYES_NO) ? answer : wxID_OK;
    }
    void Exit(wxDialog*) override {}
    std::vector<std::string> messages, captions;
    // The default is No, so a question the list asks counts as refused unless a test sets wxID_YES
    // beforehand.
    int answer = wxID_NO;
};

// Until the fetch has ended and its last batch is in.
bool settle(CFilesFoldersListCtrl& list, size_t rows) {
    // Both conditions count: the busy cursor is on while a fetch runs, and the expected number of
    // rows shows that the batches have been taken in. The wait is bounded at five seconds, so a
    // wrong number of rows comes back as false instead of hanging the test.
    return vesk::test::pumpEvents([&] { return !wxIsBusy() && list.GetItemCount() == static_cast<int>(rows); },
                                  5000, false);
}

TEST(FilesFoldersListCtrl, ShowsARealFolderSortedFoldersFirst) {
    // mkdtemp writes the unique suffix over the six X in place, so it needs a writable buffer;
    // pattern then holds the real directory name. A fresh directory keeps tests that run in
    // parallel apart.
    std::string pattern = (std::filesystem::temp_directory_path() / "fflist.XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string dir = pattern;
    // Names chosen so that a plain byte comparison would fail: it puts "p10" before "p9", because
    // '1' sorts before '9', and "Q1" before both, because capitals come first. "zsub" is last by
    // name and still has to lead the list as a folder.
    for (const char* name : {"p10.jpg", "Q1.jpg", "p9.jpg"}) std::ofstream(dir + "/" + name) << "x";
    fs::create_directory(dir + "/zsub");

    wxFrame frame(nullptr, wxID_ANY, "list");
    // The list is a child window, so the frame's destructor deletes it; it must not be deleted
    // here or put on the stack.
    auto* list = new CFilesFoldersListCtrl(&frame, wxID_ANY, nullptr);
    P<vesk::IFileSystem> fsys(vesk::adopt(new vesk::win32::CFileSystem()));
    list->setFileSystem(fsys.get(), nullptr);
    P<vesk::IURI> folder = vesk::uriFromPath(String::fromStdString(dir));
    list->showFolder(folder.get());
    ASSERT_TRUE(settle(*list, 4));
    // Natural order, ignoring case.
    EXPECT_EQ(rowNames(*list), (std::vector<std::string>{"zsub", "p9.jpg", "p10.jpg", "Q1.jpg"}));
    ASSERT_NE(list->getRowData(0), nullptr);
    EXPECT_TRUE(list->getRowData(0)->isFolder());
    // A folder has no size and reports -1. Sorting by size relies on this value, since it puts
    // folders ahead of files of 0 bytes and more.
    EXPECT_EQ(list->getRowData(0)->getSize(), -1);

    // An empty folder URI clears the list; a null file system too.
    list->showFolder(nullptr);
    // No events are pumped before this check, so the rows must be gone by the time showFolder
    // returns.
    EXPECT_EQ(list->GetItemCount(), 0);
    list->showFolder(folder.get());
    ASSERT_TRUE(settle(*list, 4));
    list->setFileSystem(nullptr, nullptr);
    EXPECT_EQ(list->GetItemCount(), 0);
    // Here the expected result is that nothing happens: for 50 ms of event handling no late batch
    // may bring rows back after the file system was taken away.
    EXPECT_FALSE(vesk::test::pumpEvents([&] { return list->GetItemCount() > 0; }, 50, false));
    fs::remove_all(dir);
}

// A batch of the first folder is already queued when the second is asked for: it must not show.
TEST(FilesFoldersListCtrl, BatchesOfAStoppedFetchAreDropped) {
    wxFrame frame(nullptr, wxID_ANY, "list");
    auto* list = new CFilesFoldersListCtrl(&frame, wxID_ANY, nullptr);
    P<CScriptFileSystem> fsys(adopt(new CScriptFileSystem()));
    // With batches of 76, two hundred entries mean that the first batch is complete well before
    // the listing ends, so the fetch is stopped in the middle and not after its end.
    fsys->entries = files(200, "old");
    std::promise<void> queued;
    fsys->onMove = [&](int index) {
        // Position 80 lies beyond the 76 entries of the first batch, so that batch has been handed
        // over when the promise is fulfilled. The exact comparison matters: a second set_value on
        // the same promise would throw.
        if (index == 80) queued.set_value();
    };
    list->setFileSystem(fsys.get(), nullptr);
    vesk::CURI first("file:///first/");
    list->showFolder(&first);
    // This blocks the GUI thread without handling events. The first batch therefore stays in the
    // event queue until the second showFolder has been called, which is the order this test is
    // about.
    queued.get_future().wait();

    fsys->onMove = nullptr;
    fsys->entries = files(3, "new");
    vesk::CURI second("file:///second/");
    list->showFolder(&second);
    ASSERT_TRUE(settle(*list, 3));
    // The row count has already reached 3, but an old batch could still come in behind the new
    // one, so the list is watched a little longer for a change.
    EXPECT_FALSE(vesk::test::pumpEvents([&] { return list->GetItemCount() != 3; }, 50, false));
    EXPECT_EQ(rowNames(*list), (std::vector<std::string>{"new0", "new1", "new2"}));
}

// What reaches the GUI thread for each course of a fetch: batches of 76, a last batch, or the error.
TEST(FilesFoldersListCtrl, BatchesAndErrorsThatReachTheList) {
    // One course of a fetch: how many entries the folder has, how and at which position reading
    // fails, and the events expected in the order of their arrival. An event reads "add:count",
    // with ":finished" on the last batch, or "error".
    struct Case {
        int entries;
        Fail fail;
        size_t failAt;
        std::vector<std::string> events;
    };
    // A batch leaves as soon as it holds 76 entries, so exactly 76 are followed by an empty last
    // batch, and 160 split into 76, 76 and 8. Of the two failures at position 10, Fail::other
    // loses the ten entries read so far, while Fail::foundation still delivers them as a finished
    // batch ahead of the error.
    const std::vector<Case> cases = {
        {0, Fail::none, 0, {"add:0:finished"}},
        {76, Fail::none, 0, {"add:76", "add:0:finished"}},
        {77, Fail::none, 0, {"add:76", "add:1:finished"}},
        {160, Fail::none, 0, {"add:76", "add:76", "add:8:finished"}},
        {20, Fail::other, 10, {"error"}},
        {20, Fail::foundation, 10, {"add:10:finished", "error"}},
    };
    CBoxHook boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        wxFrame frame(nullptr, wxID_ANY, "list");
        auto* list = new CFilesFoldersListCtrl(&frame, wxID_ANY, nullptr);
        std::vector<std::string> events;
        // The handler only listens in. Skip passes the event on to the list's own handling;
        // without it no rows would be added and no error box would come up, and the checks after
        // the fetch would fail.
        list->Bind(wxEventTypeTag<wxEvent>(EVT_FILES_FOLDERS_LIST_CTRL_ADD), [&](wxEvent& raw) {
            auto& add = static_cast<CFilesFoldersListCtrlAddEvent&>(raw);
            events.push_back("add:" + std::to_string(add.getItems().size()) + (add.isFinished() ? ":finished" : ""));
            raw.Skip();
        });
        list->Bind(wxEventTypeTag<wxEvent>(EVT_FILES_FOLDERS_LIST_CTRL_ERROR), [&](wxEvent& raw) {
            events.push_back("error");
            raw.Skip();
        });
        P<CScriptFileSystem> fsys(adopt(new CScriptFileSystem()));
        fsys->entries = files(c.entries);
        fsys->fail = c.fail;
        fsys->failAt = c.failAt;
        list->setFileSystem(fsys.get(), nullptr);
        vesk::CURI folder("file:///d/");
        list->showFolder(&folder);
        // The number of rows differs from case to case and stays 0 after some errors, so the end
        // of the busy state is the sign to wait for here.
        ASSERT_TRUE(vesk::test::pumpEvents([&] { return !wxIsBusy(); }, 5000, false));
        EXPECT_EQ(events, c.events);
        // An error shows the access-error box once, after the rows fetched before it.
        const bool failed = std::find(c.events.begin(), c.events.end(), "error") != c.events.end();
        // The hook outlives the single case, so messages are cleared after each one and the count
        // here belongs to this case alone. Captions are kept, which is why the check looks at the
        // last one.
        EXPECT_EQ(boxes.messages.size(), failed ? 1u : 0u);
        if (failed) {
            EXPECT_EQ(boxes.captions.back(), "Error accessing content");
        }
        boxes.messages.clear();
        const bool finished = !c.events.empty() && c.events.front().find("add") == 0;
        // Rows are expected only if a batch came first. With 20 entries failing at 10 after a
        // delivered batch that is min(20, 10) = 10; if the error is the sole event it is 0. A
        // failAt of 0 means no failure, so the full number of entries is used: 160 gives 160.
        EXPECT_EQ(list->GetItemCount(), finished ? std::min(c.entries, static_cast<int>(c.failAt ? c.failAt : c.entries)) : 0);
    }
}


// ---- The list at work: columns, sorting, keys, ticks, new folders and renames ----

class CListRecorder : public IFilesFoldersListCtrlListener {
public:
    // Notices in the order of their arrival, each as its kind, a colon and the details. Tests
    // compare whole entries, count them by prefix or look at the last one, and clear the vector
    // before the action they examine.
    std::vector<std::string> events;
    void onFolderOpened(vesk::IURI* uri) override { events.push_back("opened:" + treetest::text(uri)); }
    void onItemCheckChanged(int state, vesk::IURI* uri) override {
        events.push_back("check:" + std::to_string(state) + ":" + treetest::text(uri));
    }
    void onFolderCreated(vesk::IURI* uri) override { events.push_back("created:" + treetest::text(uri)); }
    void onItemRenamed(vesk::IURI* a, vesk::IURI* b) override {
        events.push_back("renamed:" + treetest::text(a) + ">" + treetest::text(b));
    }
    void onFileOpened(vesk::IURI* uri) override { events.push_back("file:" + treetest::text(uri)); }
    bool canShowContextMenu(int, int, vesk::IArray*) override { return true; }
    size_t count(const std::string& prefix) const {
        return std::count_if(events.begin(), events.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
    }
};

// Folders pass whatever they are called. For files the text ".jpg" may stand anywhere in the name,
// and its case counts.
class CNameFilter : public IFilesFoldersFilter {
public:
    bool accept(vesk::IFileObject* object) override {
        return object->isFolder() || object->getName().toStdString().find(".jpg") != std::string::npos;
    }
};

// Gives each test a directory, a frame with a list, a real file system, a listener that records
// and a hook that answers message boxes. Tests fill the directory, call show and then check rows,
// records or notices. Those that use the pointer or the keyboard must call showFrame or focusList
// first, since simulated input goes through the display.
class FilesFoldersListCtrlUI : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "fflistui.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        frame = new wxFrame(nullptr, wxID_ANY, "list", wxPoint(0, 0), wxSize(800, 500));
        list = new CFilesFoldersListCtrl(frame, wxID_ANY, nullptr);
        factory = adopt(new treetest::CTestIconFactory());
        fsys = adopt<vesk::IFileSystem>(new vesk::win32::CFileSystem());
        list->setFileSystem(fsys.get(), factory.get());
        list->addListener(&recorder);
    }
    // The order matters: the listener leaves while the list still exists, since Destroy on a frame
    // merely schedules its deletion. The short pumping lets that deletion happen before the folder
    // on disk is removed and before the fixture's members go away.
    void TearDown() override {
        list->removeListener(&recorder);
        frame->Destroy();
        vesk::test::pumpEvents([] { return false; }, 20, true);
        fs::remove_all(root);
    }
    void makeFile(const std::string& name, size_t size, time_t mtime = 0) {
        // The stream is a temporary and is closed at the end of this statement. The time is set
        // after that, because a later write would replace it with the current one. An mtime of 0
        // leaves the file with the time of its creation.
        std::ofstream(root + "/" + name) << std::string(size, 'x');
        if (mtime) {
            struct utimbuf times {mtime, mtime};
            ::utime((root + "/" + name).c_str(), &times);
        }
    }
    P<vesk::IURI> folder(const std::string& sub = "") { return treetest::folderURI(sub.empty() ? root : root + "/" + sub); }
    void show(const std::string& sub = "") {
        P<vesk::IURI> uri = folder(sub);
        list->showFolder(uri.get());
        settle();
    }
    // First waits until no fetch is running and a folder is current, then pumps another 30 ms for
    // events still queued. It reports nothing, so a timeout shows up in the checks that follow. If
    // the list has no current folder, the whole five seconds pass.
    void settle() {
        vesk::test::pumpEvents([&] { return !wxIsBusy() && list->getCurrentFolder(); }, 5000, false);
        vesk::test::pumpEvents([] { return false; }, 30, false);
    }
    // Simulated clicks and keys act on what is on the screen, so the frame has to be mapped and in
    // front. The further 150 ms leave time for the layout, on which the click coordinates depend.
    void showFrame() {
        frame->Show();
        frame->Raise();
        vesk::test::pumpEvents([&] { return frame->IsShownOnScreen(); }, 5000, true);
        vesk::test::pumpEvents([] { return false; }, 150, true);
    }
    // Searches by the shown label and returns the first match, or -1 if there is none. A label
    // that was typed but refused counts as shown, so after a failed rename look rows up by their
    // records.
    long rowOf(const std::string& name) {
        for (long row = 0; row < list->GetItemCount(); ++row)
            if (list->GetItemText(row).utf8_string() == name) return row;
        return -1;
    }
    // Returns the text as shown in the cell. Columns are counted from 0: name, date, type, size.
    // The mask must be set before GetItem, because only the parts named there are filled in.
    std::string cell(const std::string& name, int column) {
        wxListItem item;
        item.SetId(rowOf(name));
        item.SetColumn(column);
        item.SetMask(wxLIST_MASK_TEXT);
        list->GetItem(item);
        return item.GetText().utf8_string();
    }
    // Clicks a point of the list's client area, the keyboard following the pointer.
    void clickAt(const wxPoint& client, bool twice = false) {
        wxUIActionSimulator sim;
        // The pointer needs screen coordinates. Events are pumped between the move and the click,
        // so that the list has seen the pointer arrive before the button goes down.
        sim.MouseMove(list->ClientToScreen(client));
        vesk::test::pumpEvents([] { return false; }, 60, true);
        if (twice)
            sim.MouseDblClick();
        else
            sim.MouseClick();
        vesk::test::pumpEvents([] { return false; }, 80, true);
    }
    // The middle of the row's height at a chosen x. Tests use x = 10 to hit the tick box and x =
    // 150 to hit the row to the right of it. The row must be in view for the point to be
    // clickable.
    wxPoint rowPoint(long row, int x) {
        wxRect rect;
        EXPECT_TRUE(list->GetItemRect(row, rect));
        return wxPoint(x, rect.GetTop() + rect.GetHeight() / 2);
    }
    // Each click lands on another spot of the column, so that two are never one double click.
    void clickHeader(int column) {
        int x = 0;
        // The left edge of a header is the sum of the widths before it, so clicks still hit after
        // a column is resized. For column 3 that is the widths of columns 0, 1 and 2, plus an
        // offset of 20 or 60.
        for (int c = 0; c < column; ++c) x += list->GetColumnWidth(c);
        m_headerOffset = m_headerOffset == 20 ? 60 : 20;
        clickAt(wxPoint(x + m_headerOffset, 8));
        settle();
    }
    void type(const std::string& text) {
        wxUIActionSimulator sim;
        sim.Text(text.c_str());
        vesk::test::pumpEvents([] { return false; }, 80, true);
    }
    // The key goes to whichever window has the keyboard focus, so call focusList or SetFocus
    // first. The closing settle covers keys that start a new listing, such as F5 and Backspace.
    void key(int code, int modifiers = wxMOD_NONE) {
        wxUIActionSimulator sim;
        sim.Char(code, modifiers);
        vesk::test::pumpEvents([] { return false; }, 120, true);
        settle();
    }
    // A key in the label editor: first our handler, then what the editor does with Enter and Escape.
    void editorKey(int code) {
        wxTextCtrl* editor = list->getEditControl();
        // A failed ASSERT returns from this helper alone; the calling test goes on.
        ASSERT_NE(editor, nullptr);
        wxKeyEvent down(wxEVT_KEY_DOWN);
        down.m_keyCode = code;
        down.SetEventObject(editor);
        // The event is handed straight to the editor and does not pass through the display. A
        // result of true means that a handler has dealt with the key, and the editor's own
        // reaction must not follow. Otherwise EndEditLabel stands in for it: false accepts the
        // text on Enter, true cancels on Escape.
        const bool consumed = editor->ProcessWindowEvent(down);
        if (!consumed && code == WXK_RETURN) list->EndEditLabel(false);
        if (!consumed && code == WXK_ESCAPE) list->EndEditLabel(true);
        vesk::test::pumpEvents([&] { return !list->isEditingLabel(); }, 3000, true);
        settle();
    }
    void focusList() {
        showFrame();
        // The click at x = 150 brings the keyboard focus but also selects row 0. A test that needs
        // another selection has to undo this one first.
        if (list->GetItemCount() > 0) clickAt(rowPoint(0, 150));
        list->SetFocus();
        vesk::test::pumpEvents([] { return false; }, 50, true);
    }

    std::string root;
    // Holds the offset of the last header click. Starting at 60 makes the first click land at 20,
    // the next at 60, and so on.
    int m_headerOffset = 60;
    wxFrame* frame = nullptr;
    CFilesFoldersListCtrl* list = nullptr;
    P<treetest::CTestIconFactory> factory;
    P<vesk::IFileSystem> fsys;
    CListRecorder recorder;
    CBoxHook boxes;
};

TEST(FilesFoldersListCtrlSizes, ByteSizesAsPeopleReadThem) {
    struct Case {
        int64_t bytes;
        bool giga;
        const char* text;
    };
    // A unit is left only when its limit is exceeded: 1024 stays in bytes and 1025 becomes 1 KB;
    // 1048576 is still 1024 KB. Gigabytes are used only when asked for, so 5 * 2^30 bytes read as
    // 5120 MB or as 5 GB, and exactly 2^30 bytes stay at 1024 MB even then. Negative numbers are
    // written as bytes.
    const Case cases[] = {{0, false, "0 Bytes"},          {1024, false, "1024 Bytes"},
                          {1025, false, "1 KB"},          {1048576, false, "1024 KB"},
                          {1048577, false, "1 MB"},       {5LL << 30, false, "5120 MB"},
                          {5LL << 30, true, "5 GB"},      {1073741824, true, "1024 MB"},
                          {-5, false, "-5 Bytes"}};
    for (const Case& c : cases) EXPECT_EQ(graphics::formatByteSize(c.bytes, c.giga).toStdString(), c.text) << c.bytes;
}

TEST_F(FilesFoldersListCtrlUI, ColumnsShowSizeDateAndNothingForFolders) {
    makeFile("a1024.bin", 1024, 1700000000);
    makeFile("b1025.bin", 1025, 1700000000);
    makeFile("c.bin", 1048577, 1700000000);
    fs::create_directory(root + "/sub");
    show();
    ASSERT_EQ(list->GetItemCount(), 4);
    EXPECT_EQ(cell("a1024.bin", 3), "1024 Bytes");
    EXPECT_EQ(cell("b1025.bin", 3), "1 KB");
    EXPECT_EQ(cell("c.bin", 3), "1 MB");
    // The record of a folder has the size -1, which must not reach the cell as a number.
    EXPECT_EQ(cell("sub", 3), "");
    EXPECT_EQ(cell("sub", 1), "");
    // The user's short date and the time without seconds, in local time.
    const std::string date = cell("a1024.bin", 1);
    EXPECT_FALSE(date.empty());
    std::tm local{};
    const time_t t = 1700000000;
    ::localtime_r(&t, &local);
    // Which date and hour notation is used depends on the locale, so only the minutes are
    // compared, as two digits of local time. Together with the single colon counted below this
    // shows a time of hours and minutes; seconds would bring a second colon.
    char minutes[8];
    std::snprintf(minutes, sizeof minutes, "%02d", local.tm_min);
    EXPECT_NE(date.find(minutes), std::string::npos) << date;
    EXPECT_EQ(std::count(date.begin(), date.end(), ':'), 1) << date;
    wxListItem column;
    column.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT);
    ASSERT_TRUE(list->GetColumn(3, column));
    EXPECT_EQ(column.GetText(), "Size");
    EXPECT_EQ(column.GetAlign(), wxLIST_FORMAT_RIGHT);
}

TEST_F(FilesFoldersListCtrlUI, FilesShowAFileIconAndTheirType) {
    makeFile("tune.mp3", 10);
    makeFile("data.qqqz", 10);
    makeFile("NOEXT", 10);
    fs::create_directory(root + "/sub");
    show();
    ASSERT_EQ(list->GetItemCount(), 4);
    auto image = [&](const std::string& name) {
        wxListItem item;
        item.SetId(rowOf(name));
        item.SetMask(wxLIST_MASK_IMAGE);
        list->GetItem(item);
        return item.GetImage();
    };
    const int folderImage = image("sub");
    for (const char* name : {"tune.mp3", "data.qqqz", "NOEXT"}) {
        SCOPED_TRACE(name);
        EXPECT_GE(image(name), 0);
        // The icon must be a file's own and not the folder icon as a stopgap, also for an unknown
        // extension and for none at all.
        EXPECT_NE(image(name), folderImage);
        EXPECT_FALSE(cell(name, 2).empty());
    }
    // The system knows MP3; a type it does not know is named after the extension.
    EXPECT_NE(cell("tune.mp3", 2), "MP3 file");
    // The fallback puts the extension in capitals: "qqqz" becomes "QQQZ file". A name without a
    // dot leaves nothing to name the type after, so it is simply "File".
    EXPECT_EQ(cell("data.qqqz", 2), "QQQZ file");
    EXPECT_EQ(cell("NOEXT", 2), "File");
    EXPECT_EQ(cell("sub", 2), "");
}

TEST_F(FilesFoldersListCtrlUI, HeaderClicksSortFoldersFirstDatesAndSizes) {
    // Name, date and size give three different orders of the same files: p9, p10, q by name; p9,
    // q, p10 by date; p10, q, p9 by size. A sort by the wrong column therefore cannot pass
    // unnoticed.
    makeFile("p10.jpg", 10, 1700000300);
    makeFile("p9.jpg", 30, 1700000100);
    makeFile("q.jpg", 20, 1700000200);
    fs::create_directory(root + "/zsub");
    show();
    EXPECT_EQ(rowNames(*list), (std::vector<std::string>{"zsub", "p9.jpg", "p10.jpg", "q.jpg"}));
    showFrame();
    clickHeader(0);  // Name again: descending, the folder stays first
    EXPECT_EQ(rowNames(*list), (std::vector<std::string>{"zsub", "q.jpg", "p10.jpg", "p9.jpg"}));
    clickHeader(1);
    // The first click on another column sorts ascending, the second on the same column turns the
    // order round.
    clickHeader(1);  // Date twice: descending
    EXPECT_EQ(list->getSortColumn(), 1);
    EXPECT_FALSE(list->isSortAscending());
    // Folders lead only when sorting by name. Here "zsub" comes last although it was created just
    // now and is newer than the three files: a folder shows no date and sorts below those that
    // have one.
    EXPECT_EQ(rowNames(*list), (std::vector<std::string>{"p10.jpg", "q.jpg", "p9.jpg", "zsub"}));
    clickHeader(3);  // Size: ascending, the folder's -1 first
    EXPECT_TRUE(list->isSortAscending());
    EXPECT_EQ(rowNames(*list), (std::vector<std::string>{"zsub", "p10.jpg", "q.jpg", "p9.jpg"}));
}

TEST_F(FilesFoldersListCtrlUI, FiltersDropFilesButNeverFolders) {
    makeFile("a.jpg", 1);
    makeFile("b.txt", 1);
    fs::create_directory(root + "/sub");
    CNameFilter filter;
    list->addFilter(&filter);
    show();
    EXPECT_EQ(rowNames(*list), (std::vector<std::string>{"sub", "a.jpg"}));
    // The filter is a local of this test and is gone before TearDown destroys the list, so it has
    // to be taken out here. The new listing then brings "b.txt" as the third row.
    list->removeFilter(&filter);
    list->reload();
    settle();
    EXPECT_EQ(list->GetItemCount(), 3);
}

TEST_F(FilesFoldersListCtrlUI, KeysOpenGoUpAndRefresh) {
    makeFile("a.jpg", 1);
    makeFile("b.jpg", 1);
    fs::create_directory(root + "/sub");
    show();
    focusList();
    recorder.events.clear();
    list->SetItemState(rowOf("a.jpg"), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    list->SetItemState(rowOf("b.jpg"), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // focusList clicked row 0, which is the folder, and left it selected. It has to be deselected,
    // or Enter would act on it too. Selecting rows sends notices of its own, hence the second
    // clearing of the events.
    list->SetItemState(rowOf("sub"), 0, wxLIST_STATE_SELECTED);
    recorder.events.clear();
    key(WXK_RETURN);
    // Enter opens every selected file, from top to bottom, so "a.jpg" is reported first.
    EXPECT_EQ(recorder.count("file:"), 2u);
    EXPECT_EQ(recorder.events.front(), "file:" + treetest::text(treetest::fileURI(root + "/a.jpg").get()));

    // Ctrl+A selects every row; F2 edits the first selected one alone.
    key('A', wxMOD_CONTROL);
    EXPECT_EQ(list->GetSelectedItemCount(), 3);
    key(WXK_F2);
    EXPECT_TRUE(list->isEditingLabel());
    EXPECT_EQ(list->GetSelectedItemCount(), 1);
    ASSERT_NE(list->getEditControl(), nullptr);
    list->EndEditLabel(true);
    vesk::test::pumpEvents([&] { return !list->isEditingLabel(); }, 3000, true);
    // Closing the editor does not by itself put the focus where the next key is needed, so the
    // list is given it explicitly before F5.
    list->SetFocus();
    vesk::test::pumpEvents([] { return false; }, 50, true);

    // F5 lists the folder again, new entries too.
    makeFile("c.jpg", 1);
    // "c.jpg" was created after the listing, so the count can rise from 3 to 4 only if the folder
    // is read again. The check after it makes sure that the list has stayed in the same folder.
    key(WXK_F5);
    EXPECT_EQ(list->GetItemCount(), 4);
    EXPECT_EQ(treetest::text(list->getCurrentFolder().get()), treetest::text(folder().get()));

    // A double click opens a folder; Backspace goes back up.
    recorder.events.clear();
    clickAt(rowPoint(rowOf("sub"), 150), true);
    settle();
    EXPECT_EQ(treetest::text(list->getCurrentFolder().get()), treetest::text(folder("sub").get()));
    // The first click selected the row (a notice with state 0), the second opened it.
    EXPECT_EQ(recorder.events.back(), "opened:" + treetest::text(folder("sub").get()));
    EXPECT_EQ(recorder.count("opened:"), 1u);
    list->SetFocus();
    key(WXK_BACK);
    EXPECT_EQ(treetest::text(list->getCurrentFolder().get()), treetest::text(folder().get()));

    // At the top there is nowhere to go.
    vesk::CURI top("file:///");
    list->showFolder(&top);
    settle();
    recorder.events.clear();
    list->SetFocus();
    key(WXK_BACK);
    EXPECT_EQ(treetest::text(list->getCurrentFolder().get()), "file:///");
    // A refused step up must be silent as well: no notice that a folder was opened, even though
    // the current one is unchanged.
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(FilesFoldersListCtrlUI, SelectURIOfAFileShowsItsFolderWithItSelected) {
    fs::create_directory(root + "/other");
    // Two files whose names differ only in case. Exactly one may be selected, so the lookup has to
    // compare URIs exactly, which asks for a file system that tells the two apart.
    std::ofstream(root + "/other/pick.jpg") << "x";
    std::ofstream(root + "/other/Pick.jpg") << "x";
    makeFile("here.jpg", 1);
    show();
    P<vesk::IURI> file = treetest::fileURI(root + "/other/pick.jpg");
    // No events are pumped between this call and the checks. When it returns, the other folder
    // must already be listed and the row selected, although a plain showFolder delivers its rows
    // later.
    EXPECT_TRUE(list->selectURI(file.get()));
    EXPECT_EQ(treetest::text(list->getCurrentFolder().get()), treetest::text(folder("other").get()));
    P<vesk::IArray> chosen = list->getSelectedURIs();
    ASSERT_EQ(chosen->getCount(), 1);
    EXPECT_EQ(treetest::text(vesk::dynamicCast<vesk::IURI>(chosen->get(0))), treetest::text(file.get()));
    P<vesk::IURI> missing = treetest::fileURI(root + "/other/none.jpg");
    EXPECT_FALSE(list->selectURI(missing.get()));
}

TEST_F(FilesFoldersListCtrlUI, TicksFollowClicksAndOutliveListings) {
    list->setCheckBoxes(true);
    makeFile("a.jpg", 1);
    makeFile("A.jpg", 1);
    makeFile("b.jpg", 1);
    fs::create_directory(root + "/sub");
    show();
    showFrame();
    const long a = rowOf("a.jpg");
    // x = 10 lies on the tick box. Such a click changes the tick and must leave the selection
    // empty, unlike a click further right in the row.
    clickAt(rowPoint(a, 10));
    auto state = [&](const std::string& name) { return list->getRowData(rowOf(name))->getCheckState(); };
    EXPECT_EQ(state("a.jpg"), 1);
    EXPECT_EQ(state("A.jpg"), 0);
    EXPECT_EQ(list->GetSelectedItemCount(), 0);
    wxListItem image;
    image.SetId(rowOf("a.jpg"));
    image.SetMask(wxLIST_MASK_IMAGE);
    list->GetItem(image);
    // The record keeps the index of the unticked picture, and the ticked one follows directly
    // after it in the image list. The row shows base plus state, so a tick moves it to base + 1.
    EXPECT_EQ(image.GetImage(), list->getRowData(rowOf("a.jpg"))->getImageIndex() + 1);
    // Two files with one icon share their entries; a folder with the same icon URI has its own.
    EXPECT_EQ(list->getRowData(rowOf("a.jpg"))->getImageIndex(), list->getRowData(rowOf("b.jpg"))->getImageIndex());
    EXPECT_NE(list->getRowData(rowOf("sub"))->getImageIndex(), list->getRowData(rowOf("a.jpg"))->getImageIndex());

    // Listed again, the tick stays; "A.jpg" is another file.
    list->reload();
    settle();
    // A new listing builds new records, so the tick has to be remembered outside of them, by an
    // exact URI: "A.jpg" must not inherit it.
    EXPECT_EQ(state("a.jpg"), 1);
    EXPECT_EQ(state("A.jpg"), 0);
    // With tick boxes on, the chosen URIs are the ticked ones. No row is selected here, and the
    // result still holds one entry.
    P<vesk::IArray> ticked = list->getSelectedURIs();
    ASSERT_EQ(ticked->getCount(), 1);
    EXPECT_EQ(treetest::text(vesk::dynamicCast<vesk::IURI>(ticked->get(0))),
              treetest::text(treetest::fileURI(root + "/a.jpg").get()));
    clickAt(rowPoint(rowOf("a.jpg"), 10));
    EXPECT_EQ(state("a.jpg"), 0);

    // The tree's partly ticked state becomes unticked on a click, and is left out of the chosen.
    P<vesk::IArray> states = vesk::createArray(10);
    P<IFilesFoldersCtrlListenerBase::CItemUriSelectionState> partly(
        adopt(new IFilesFoldersCtrlListenerBase::CItemUriSelectionState(treetest::fileURI(root + "/b.jpg").get(), 2)));
    states->add(partly.get());
    // Called directly, as a notice from the folder tree would arrive. State 2 means partly ticked;
    // neither this state nor an unticked one puts a file among the chosen.
    list->onSelectionStatesChanged(states.get());
    EXPECT_EQ(state("b.jpg"), 2);
    EXPECT_EQ(list->getSelectedURIs()->getCount(), 0);
    clickAt(rowPoint(rowOf("b.jpg"), 10));
    // A click leads from 2 to 0 and not to 1, so a partly ticked entry needs two clicks to become
    // fully ticked.
    EXPECT_EQ(state("b.jpg"), 0);
}

TEST_F(FilesFoldersListCtrlUI, NewFolderProposesTheNextNumberAndMakesIt) {
    fs::create_directory(root + "/New folder");
    fs::create_directory(root + "/New folder (1)");
    show();
    showFrame();
    list->newFolder(wxString());
    ASSERT_NE(list->getEditControl(), nullptr);
    // The plain name and "(1)" exist, so the first free number is 2. The proposal is already in
    // the editor when newFolder returns.
    EXPECT_EQ(list->getEditControl()->GetValue(), "New folder (2)");
    editorKey(WXK_RETURN);
    // The directory on disk and the row in the list need not appear at the same moment, so the
    // wait asks for both before the checks.
    vesk::test::pumpEvents([&] { return fs::is_directory(root + "/New folder (2)") && list->GetItemCount() == 3; },
                           3000, true);
    EXPECT_TRUE(fs::is_directory(root + "/New folder (2)"));
    EXPECT_EQ(recorder.count("created:"), 1u);
    EXPECT_FALSE(list->isEditingLabel());
    EXPECT_TRUE(boxes.messages.empty());

    // Escape removes the row and makes nothing.
    list->newFolder(wxString());
    ASSERT_NE(list->getEditControl(), nullptr);
    editorKey(WXK_ESCAPE);
    // The row for the new folder exists while its name is being edited. Cancelling has to take it
    // out again, which brings the count back to 3.
    vesk::test::pumpEvents([&] { return list->GetItemCount() == 3 && !list->isEditingLabel(); }, 3000, true);
    EXPECT_FALSE(fs::exists(root + "/New folder (3)"));
    EXPECT_EQ(list->GetItemCount(), 3);
}

TEST_F(FilesFoldersListCtrlUI, NewFolderNamesThatExistOrLeaveAreRefused) {
    // The listed folder stands in a private one, so "../x" would land where no other program writes.
    fs::create_directories(root + "/in/taken");
    show("in");
    showFrame();
    struct Case {
        std::string name;
        std::string message;
    };
    // Only a name that is already taken gets its own message. Names that would lead out of the
    // folder, or that leave nothing after the blanks are dropped, share the general one.
    const Case cases[] = {
        {"taken", "Could not create folder. A folder with this name already exist."},
        {"../x", "The folder could not be created."},
        {"..", "The folder could not be created."},
        {"   ", "The folder could not be created."},
    };
    // Blanks at the start are dropped: an all-blank name proposes the default again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.messages.clear();
        list->newFolder(wxString());
        ASSERT_NE(list->getEditControl(), nullptr);
        list->getEditControl()->SetValue(wxString::FromUTF8(c.name));
        list->EndEditLabel(false);
        // The edit starts again with what was typed.
        ASSERT_TRUE(vesk::test::pumpEvents([&] { return !boxes.messages.empty() && list->getEditControl(); }, 3000, true));
        EXPECT_EQ(boxes.messages, std::vector<std::string>{c.message});
        // The refused text is kept for correction. Three blanks are the exception: nothing is left
        // of them, so the default is proposed, here without a number because the folder holds only
        // "taken".
        EXPECT_EQ(list->getEditControl()->GetValue().utf8_string(), c.name == "   " ? "New folder" : c.name);
        // The repeated edit must be cancelled, or the next case would start its new folder while
        // this one is still open.
        list->EndEditLabel(true);
        vesk::test::pumpEvents([&] { return !list->isEditingLabel() && !wxIsBusy(); }, 3000, true);
    }
    EXPECT_FALSE(fs::exists(root + "/x"));
    // An empty editor with Enter cancels.
    list->newFolder(wxString());
    ASSERT_NE(list->getEditControl(), nullptr);
    list->getEditControl()->SetValue("");
    boxes.messages.clear();
    editorKey(WXK_RETURN);
    vesk::test::pumpEvents([&] { return !list->isEditingLabel(); }, 3000, true);
    EXPECT_TRUE(boxes.messages.empty()) << boxes.messages.front();
    EXPECT_EQ(recorder.count("created:"), 0u);
}

TEST_F(FilesFoldersListCtrlUI, NoFolderCanBeMadeInTheComputerNode) {
    list->setFileSystem(fsys.get(), factory.get());
    vesk::CURI computer("shellid:/computer/");
    list->showFolder(&computer);
    settle();
    // What this place lists depends on the system, so the count is taken beforehand and compared
    // instead of a fixed number.
    const int rows = list->GetItemCount();
    boxes.messages.clear();
    list->newFolder(wxString());
    // The refusal comes from within newFolder itself: no events are pumped in between, no row is
    // added and no edit is started.
    EXPECT_EQ(boxes.messages, std::vector<std::string>{"No folder can be created here."});
    EXPECT_EQ(list->GetItemCount(), rows);
    EXPECT_FALSE(list->isEditingLabel());
}

TEST_F(FilesFoldersListCtrlUI, RenamesKeepExtensionsUnlessConfirmedAndNeverReplace) {
    makeFile("photo.jpg", 3);
    makeFile("other.jpg", 4);
    show();
    showFrame();
    // A failed rename leaves the typed label: rows are found by their records.
    auto byName = [&](const std::string& name) {
        for (long r = 0; r < list->GetItemCount(); ++r)
            if (list->getRowData(r) && list->getRowData(r)->getName().toStdString() == name) return r;
        // The L is needed: the lambda has no declared return type, so both return statements must
        // have the same type, and the row index is a long.
        return -1L;
    };
    auto rename = [&](const std::string& from, const std::string& to) {
        // The rename starts from the selection, so what earlier steps left selected is cleared
        // first and exactly one row remains.
        for (long r = 0; r < list->GetItemCount(); ++r) list->SetItemState(r, 0, wxLIST_STATE_SELECTED);
        list->SetItemState(byName(from), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        list->renameSelected();
        ASSERT_NE(list->getEditControl(), nullptr);
        list->getEditControl()->SetValue(wxString::FromUTF8(to));
        list->EndEditLabel(false);
        // An accepted or cancelled name ends the edit. A refused one opens the editor again a
        // little later; callers that expect a refusal must then wait for that editor and cancel it
        // before the next rename.
        vesk::test::pumpEvents([&] { return !list->isEditingLabel(); }, 3000, true);
        vesk::test::pumpEvents([] { return false; }, 50, true);
    };
    // Another extension asks first; No keeps the name.
    boxes.answer = wxID_NO;
    rename("photo.jpg", "photo.png");
    EXPECT_EQ(boxes.captions, std::vector<std::string>{"Change file extension?"});
    EXPECT_TRUE(fs::exists(root + "/photo.jpg"));
    EXPECT_FALSE(fs::exists(root + "/photo.png"));
    settle();

    // A name taken just before the move: the file there stays whole, the edit starts again.
    boxes.messages.clear();
    boxes.captions.clear();
    // The hook runs right before the file is moved, after the list has looked at the target name.
    // The file that appears at that moment can be spared only if the move itself refuses to
    // replace an existing one.
    CFilesFoldersListCtrl::beforeMoveHook() = [&](const vesk::IURI&) { std::ofstream(root + "/late.jpg") << "late!"; };
    rename("photo.jpg", "late.jpg");
    // The hook is static and would outlive this test. Its lambda refers to the fixture, so a later
    // rename would call into an object that no longer exists.
    CFilesFoldersListCtrl::beforeMoveHook() = nullptr;
    EXPECT_EQ(boxes.messages, std::vector<std::string>{"Could not rename file. A file with this name already exist."});
    EXPECT_TRUE(fs::exists(root + "/photo.jpg"));
    std::ifstream late(root + "/late.jpg");
    // Comparing the contents, and not just the existence, tells whether the file was overwritten
    // by the three bytes of "photo.jpg".
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(late), {}), "late!");
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return list->getEditControl() != nullptr; }, 3000, true));
    list->EndEditLabel(true);
    vesk::test::pumpEvents([&] { return !list->isEditingLabel(); }, 3000, true);

    // "../x" would move it elsewhere.
    boxes.messages.clear();
    // The extension stays the same, so no question about it comes first, and the single message
    // must be the refusal of the path.
    rename("photo.jpg", "../x.jpg");
    EXPECT_EQ(boxes.messages, std::vector<std::string>{"The file could not be renamed."});
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return list->getEditControl() != nullptr; }, 3000, true));
    list->EndEditLabel(true);
    vesk::test::pumpEvents([&] { return !list->isEditingLabel(); }, 3000, true);
    EXPECT_TRUE(fs::exists(root + "/photo.jpg"));

    // A plain rename moves the file and tells the listeners.
    boxes.messages.clear();
    recorder.events.clear();
    rename("photo.jpg", "holiday.jpg");
    EXPECT_TRUE(boxes.messages.empty());
    EXPECT_TRUE(fs::exists(root + "/holiday.jpg"));
    EXPECT_FALSE(fs::exists(root + "/photo.jpg"));
    ASSERT_NE(rowOf("holiday.jpg"), -1);
    // The label alone proves little, since a refused name stays visible too. The record must carry
    // the new URI, because later actions on the row work with it.
    EXPECT_EQ(treetest::text(list->getRowData(rowOf("holiday.jpg"))->getURI().get()),
              treetest::text(treetest::fileURI(root + "/holiday.jpg").get()));
    EXPECT_EQ(recorder.count("renamed:"), 1u);
    // Next to the renamed notice a rename also sends one check notice with state 1, although tick
    // boxes are off here.
    EXPECT_EQ(recorder.count("check:1:"), 1u);
}

TEST_F(FilesFoldersListCtrlUI, OddBytesInNamesListSortAndRenameBackAndForth) {
    // The byte 0xE9 followed by a dot is not valid UTF-8, and a line break is unusual but allowed
    // in a file name. Both must survive listing and renaming.
    const std::string latin = std::string("caf") + char(0xE9) + ".jpg";
    const std::string newline = "two\nlines.jpg";
    makeFile(latin, 1);
    makeFile(newline, 2);
    show();
    ASSERT_EQ(list->GetItemCount(), 2);
    showFrame();
    // Sorted by their bytes: "caf..." before "two...".
    // The URI of a path's exact bytes.
    auto byteURI = [&](const std::string& path) {
        std::string text = "file://";
        for (unsigned char c : path) {
            if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') {
                text.push_back(static_cast<char>(c));
            } else {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%%%02X", c);
                text += hex;
            }
        }
        return adopt<vesk::IURI>(new vesk::CURI(String::fromStdString(text)));
    };
    for (const std::string& name : {latin, newline}) {
        SCOPED_TRACE(name);
        // The label shows a replacement character instead of the byte, so the row is found by the
        // URI, which still has the exact bytes.
        const std::string uriText = treetest::text(byteURI(root + "/" + name).get());
        long row = -1;
        for (long r = 0; r < list->GetItemCount(); ++r)
            if (list->getRowData(r) && treetest::text(list->getRowData(r)->getURI().get()) == uriText) row = r;
        ASSERT_NE(row, -1);
        EXPECT_EQ(row, name == latin ? 0 : 1);
        // A byte that is not UTF-8 shows as a replacement character.
        if (name == latin) {
            EXPECT_EQ(list->GetItemText(row), wxString::FromUTF8("caf\xEF\xBF\xBD.jpg"));
        }
        for (long r = 0; r < list->GetItemCount(); ++r) list->SetItemState(r, r == row ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
        // A rename that leaves the shown name as it was keeps the file's own name.
        list->renameSelected();
        ASSERT_NE(list->getEditControl(), nullptr);
        // Accepting the untouched text must not write the shown name to disk, as that would turn
        // the byte 0xE9 into the three bytes of U+FFFD.
        list->EndEditLabel(false);
        vesk::test::pumpEvents([&] { return !list->isEditingLabel(); }, 3000, true);
        vesk::test::pumpEvents([] { return false; }, 50, true);
        EXPECT_TRUE(fs::exists(root + "/" + name));
        list->renameSelected();
        ASSERT_NE(list->getEditControl(), nullptr);
        list->getEditControl()->SetValue("plain.jpg");
        list->EndEditLabel(false);
        vesk::test::pumpEvents([&] { return !list->isEditingLabel(); }, 3000, true);
        vesk::test::pumpEvents([] { return false; }, 50, true);
        ASSERT_TRUE(fs::exists(root + "/plain.jpg"));
        EXPECT_FALSE(fs::exists(root + "/" + name));
        // The row number is still right after the rename: "plain.jpg" sorts before "two..." and
        // after "caf...", so either file keeps its place.
        CFilesFoldersListCtrl::CItemData* renamed = list->getRowData(row);
        ASSERT_NE(renamed, nullptr);
        // The way back goes through URIs, because the original byte cannot be typed into the
        // editor.
        EXPECT_TRUE(list->renameItem(renamed->getURI().get(), byteURI(root + "/" + name).get()));
        EXPECT_FALSE(fs::exists(root + "/plain.jpg"));
        list->reload();
        settle();
    }
    EXPECT_TRUE(fs::exists(root + "/" + latin));
    EXPECT_TRUE(fs::exists(root + "/" + newline));
}

// A name edited in its box, not retyped: the part kept as shown keeps its bytes, a byte that is not UTF-8
// (shown as U+FFFD) among them; only what was typed is new. Folders and files alike.
TEST_F(FilesFoldersListCtrlUI, AnEditedNameKeepsTheBytesOfWhatItKept) {
    const std::string e = std::string(1, char(0xE9));
    // Each case gives the name on disk, whether it is a folder, the text typed and the bytes
    // expected afterwards. In the last one the first 0xE9 was left alone and stays one byte, while
    // the second was replaced by a typed letter and becomes the two bytes C3 A9. "Daten" shows
    // that a byte that was typed over is gone.
    const struct {
        std::string from;
        bool folder;
        const char* typed;  // UTF-8, U+FFFD where the box shows the byte
        std::string to;
    } cases[] = {
        {"caf" + e + ".jpg", false, "caf\xEF\xBF\xBD 2.jpg", "caf" + e + " 2.jpg"},
        {"Dat" + e + "n", true, "Alte Dat\xEF\xBF\xBDn", "Alte Dat" + e + "n"},
        {"Dat" + e + "n", true, "Daten", "Daten"},
        {"r" + e + "sum" + e + ".jpg", false, "r\xEF\xBF\xBDsum\xC3\xA9.jpg", "r" + e + "sum\xC3\xA9.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        if (c.folder)
            fs::create_directory(root + "/" + c.from);
        else
            makeFile(c.from, 1);
        show();
        showFrame();
        ASSERT_EQ(list->GetItemCount(), 1);
        list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        list->renameSelected();
        ASSERT_NE(list->getEditControl(), nullptr);
        list->getEditControl()->SetValue(wxString::FromUTF8(c.typed));
        list->EndEditLabel(false);
        vesk::test::pumpEvents([&] { return !list->isEditingLabel(); }, 3000, true);
        vesk::test::pumpEvents([] { return false; }, 50, true);
        // Collects the names actually found, so that a failure shows which bytes were written.
        std::string there;
        for (const auto& entry : fs::directory_iterator(root)) there += "[" + entry.path().filename().string() + "]";
        EXPECT_TRUE(fs::exists(root + "/" + c.to)) << there;
        EXPECT_FALSE(fs::exists(root + "/" + c.from));
        // Empties the folder for the next case, which counts on its file being the only row.
        for (const auto& entry : fs::directory_iterator(root)) fs::remove_all(entry.path());
    }
}

// Sets an environment variable for a scope.
class CEnv {
public:
    CEnv(const char* name, const char* value) : m_name(name) {
        // The old value is copied because the pointer from getenv may become invalid with the next
        // setenv. m_had tells a variable that was empty from one that was not set, so that the
        // destructor can restore either. The tzset calls make a change of TZ reach the conversion
        // to local time.
        if (const char* old = std::getenv(name)) m_old = old, m_had = true;
        ::setenv(name, value, 1);
        ::tzset();
    }
    ~CEnv() {
        if (m_had)
            ::setenv(m_name, m_old.c_str(), 1);
        else
            ::unsetenv(m_name);
        ::tzset();
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

TEST_F(FilesFoldersListCtrlUI, DatesFollowTheUsersLocale) {
    makeFile("a.jpg", 1, 1720188453);  // 2024-07-05 14:07:33 UTC
    // Fixes the zone until the end of the test; without it the expected hour would depend on the
    // machine. The objects are destroyed in reverse order, so the locale is put back in each round
    // and the zone last.
    CEnv zone("TZ", "UTC");
    const struct {
        const char* locale;
        const char* text;
    } cases[] = {{"C", "07/05/24 14:07"}, {"de_DE.UTF-8", "05.07.2024 14:07"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // LC_ALL overrides the other locale variables, whatever the environment has set. The same
        // moment must then read in the order month, day, year or day, month, year, without its 33
        // seconds.
        CEnv all("LC_ALL", c.locale);
        list->reload();
        show();
        EXPECT_EQ(cell("a.jpg", 1), c.text);
    }
}

TEST_F(FilesFoldersListCtrlUI, ConfirmedExtensionChangeRenamesAndRetypes) {
    makeFile("photo.jpg", 3);
    show();
    showFrame();
    boxes.answer = wxID_YES;
    list->SetItemState(rowOf("photo.jpg"), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    list->renameSelected();
    ASSERT_NE(list->getEditControl(), nullptr);
    // The base name is selected, the extension is not.
    long from = -1, to = -1;
    list->getEditControl()->GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    // The end of the selection is exclusive: "photo" takes positions 0 to 4, so typing replaces
    // these five characters and spares ".jpg".
    EXPECT_EQ(to, 5);
    list->getEditControl()->SetValue("photo.png");
    list->EndEditLabel(false);
    vesk::test::pumpEvents([&] { return !list->isEditingLabel(); }, 3000, true);
    vesk::test::pumpEvents([] { return false; }, 50, true);
    EXPECT_EQ(boxes.captions, std::vector<std::string>{"Change file extension?"});
    EXPECT_TRUE(fs::exists(root + "/photo.png"));
    EXPECT_FALSE(fs::exists(root + "/photo.jpg"));
    const long row = rowOf("photo.png");
    ASSERT_NE(row, -1);
    // The expected type is asked from the file system for the renamed file, as its wording depends
    // on the system. The cell must have been updated together with the name.
    P<vesk::IFileObject> object = fsys->getFileObject(*treetest::fileURI(root + "/photo.png"));
    ASSERT_TRUE(object);
    EXPECT_EQ(cell("photo.png", 2), graphics::toWx(object->getTypeDescription()).utf8_string());
}

// A file system whose entries are all virtual.
class CVirtualFileSystem : public CScriptFileSystem {
public:
    bool isVirtualURI(const vesk::IURI&) override { return true; }
};

TEST_F(FilesFoldersListCtrlUI, AVirtualEntryHasNoBox) {
    list->setCheckBoxes(true);
    P<CVirtualFileSystem> virt(adopt(new CVirtualFileSystem()));
    virt->entries = files(1);
    list->setFileSystem(virt.get(), factory.get());
    vesk::CURI place("file:///d/");
    list->showFolder(&place);
    settle();
    ASSERT_EQ(list->GetItemCount(), 1);
    const int base = list->getRowData(0)->getImageIndex();
    ASSERT_GE(base, 0);
    // All three variants are the icon alone.
    wxImage empty = list->getRowImageList()->GetBitmap(base).ConvertToImage();
    wxImage ticked = list->getRowImageList()->GetBitmap(base + 1).ConvertToImage();
    ASSERT_EQ(empty.GetWidth(), ticked.GetWidth());
    // Three bytes per pixel, red, green and blue; transparency is not part of this comparison. The
    // widths are checked before, because memcmp would otherwise compare shifted rows of pixels.
    EXPECT_EQ(0, std::memcmp(empty.GetData(), ticked.GetData(), size_t(empty.GetWidth()) * empty.GetHeight() * 3));

    // The same icon in a real place has its box drawn.
    list->setFileSystem(fsys.get(), factory.get());
    makeFile("a.jpg", 1);
    show();
    ASSERT_EQ(list->GetItemCount(), 1);
    const int real = list->getRowData(0)->getImageIndex();
    wxImage box0 = list->getRowImageList()->GetBitmap(real).ConvertToImage();
    wxImage box1 = list->getRowImageList()->GetBitmap(real + 1).ConvertToImage();
    // Unticked and ticked must differ for a real file. The icon factory is the same as before, so
    // the pictures made for the virtual entry must not be used again for this one.
    EXPECT_NE(0, std::memcmp(box0.GetData(), box1.GetData(), size_t(box0.GetWidth()) * box0.GetHeight() * 3));
}

// The system's entries, shown without their extensions.
class CHidingCursor : public vesk::CObject, public virtual vesk::IFileObjectCursor {
public:
    explicit CHidingCursor(P<vesk::IFileObjectCursor> inner) : m_inner(std::move(inner)) {}
    bool moveNext() override { return m_inner->moveNext(); }
    P<vesk::IFileObjectCursor> openFolder() override { return m_inner->openFolder(); }
    bool isContainer() override { return m_inner->isContainer(); }
    bool isFile() override { return m_inner->isFile(); }
    bool isFolder() override { return m_inner->isFolder(); }
    bool isBrowsable() override { return m_inner->isBrowsable(); }
    bool isExpandable() override { return m_inner->isExpandable(); }
    // Cuts a file name at its last dot: "photo.jpg" becomes "photo" and "a.tar.gz" becomes
    // "a.tar". Names without a dot and folder names stay whole.
    String getName() override {
        const std::string name = m_inner->getName().toStdString();
        const size_t dot = name.rfind('.');
        return String::fromStdString(dot == std::string::npos || isFolder() ? name : name.substr(0, dot));
    }
    int64_t getSize() override { return m_inner->getSize(); }
    int64_t getAccessTime() override { return m_inner->getAccessTime(); }
    int64_t getModificationTime() override { return m_inner->getModificationTime(); }
    int64_t getCreationTime() override { return m_inner->getCreationTime(); }
    void setCreationTime(int64_t t) override { m_inner->setCreationTime(t); }
    int32_t getAttributes() override { return m_inner->getAttributes(); }
    void setAttributes(int32_t a) override { m_inner->setAttributes(a); }
    // The URI still carries the full name with its extension, so the hidden part can be recovered
    // from it.
    P<vesk::IURI> getURI() override { return m_inner->getURI(); }
    P<vesk::IURI> getIconURI(bool open) override { return m_inner->getIconURI(open); }
    String getTypeDescription() override { return m_inner->getTypeDescription(); }

private:
    P<vesk::IFileObjectCursor> m_inner;
};

class CHidingFileSystem : public treetest::CRootedFileSystem {
public:
    CHidingFileSystem() : CRootedFileSystem({}) {}
    P<vesk::IFileObjectCursor> createCursor(const vesk::IURI& uri, const String& filter) override {
        P<vesk::IFileObjectCursor> inner = CRootedFileSystem::createCursor(uri, filter);
        // An inner cursor of null is passed on as null; wrapped, it would look valid and fail at
        // the first moveNext.
        return inner ? adopt<vesk::IFileObjectCursor>(new CHidingCursor(inner)) : inner;
    }
};

TEST_F(FilesFoldersListCtrlUI, AHiddenExtensionIsKeptOnRename) {
    makeFile("photo.jpg", 3);
    P<CHidingFileSystem> hiding(adopt(new CHidingFileSystem()));
    list->setFileSystem(hiding.get(), factory.get());
    show();
    showFrame();
    ASSERT_NE(rowOf("photo"), -1);
    list->SetItemState(rowOf("photo"), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    list->renameSelected();
    ASSERT_NE(list->getEditControl(), nullptr);
    list->getEditControl()->SetValue("holiday");
    list->EndEditLabel(false);
    vesk::test::pumpEvents([&] { return !list->isEditingLabel(); }, 3000, true);
    vesk::test::pumpEvents([] { return false; }, 50, true);
    // The typed "holiday" has no extension, but neither had the shown name, so this is no change
    // of extension and no question may come. The file on disk keeps its ".jpg".
    EXPECT_TRUE(boxes.captions.empty());
    EXPECT_TRUE(fs::exists(root + "/holiday.jpg"));
    EXPECT_EQ(rowOf("holiday"), 0);
}

// An edit the list did not start (a slow second click) becomes the list's own rename.
TEST_F(FilesFoldersListCtrlUI, AnEditTheListDidNotStartGoesThroughRename) {
    makeFile("photo.jpg", 3);
    show();
    showFrame();
    list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    wxTextCtrl* direct = list->EditLabel(0);
    // The list refuses the foreign edit, so no editor comes back from the call. Its own edit
    // starts later from the event loop, which is why the test waits for it next.
    EXPECT_EQ(direct, nullptr);
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return list->isEditingLabel(); }, 3000, true));
    ASSERT_NE(list->getEditControl(), nullptr);
    list->EndEditLabel(true);
    vesk::test::pumpEvents([&] { return !list->isEditingLabel(); }, 3000, true);
    EXPECT_TRUE(fs::exists(root + "/photo.jpg"));
}

TEST_F(FilesFoldersListCtrlUI, TheContextMenuOffersNewFolderAndRenameOfOneRow) {
    makeFile("a.jpg", 1);
    makeFile("b.jpg", 1);
    show();
    showFrame();
    std::vector<std::vector<std::string>> menus;
    // Writes down the entries as "id:label", with "-" for a separator, at the moment the menu
    // opens.
    list->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& e) {
        wxMenu* menu = e.GetMenu();
        if (!menu) return;
        std::vector<std::string> items;
        for (wxMenuItem* item : menu->GetMenuItems())
            items.push_back(item->IsSeparator() ? "-" : std::to_string(item->GetId()) + ":" + item->GetItemLabelText().utf8_string());
        menus.push_back(items);
        // An open menu runs its own event loop, and the right click would not be finished until
        // someone closed it. The closing is postponed because the menu is still being opened while
        // this handler runs.
        list->CallAfter([menu] { gtk_menu_popdown(GTK_MENU(menu->m_menu)); });
    });
    auto rightClick = [&](long row) {
        wxUIActionSimulator sim;
        sim.MouseMove(list->ClientToScreen(rowPoint(row, 150)));
        vesk::test::pumpEvents([] { return false; }, 60, true);
        sim.MouseClick(wxMOUSE_BTN_RIGHT);
        vesk::test::pumpEvents([&] { return false; }, 300, true);
    };
    rightClick(rowOf("a.jpg"));
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0], (std::vector<std::string>{"6150:New folder", "-", "6149:Rename"}));
    // The row was not selected before, so the right click has selected it.
    EXPECT_EQ(list->GetSelectedItemCount(), 1);

    // Two selected rows: no rename.
    list->SetItemState(rowOf("b.jpg"), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // A right click on a row that is already selected keeps the whole selection, so the menu is
    // built for two rows and leaves out both the rename and the separator.
    rightClick(rowOf("a.jpg"));
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[1], (std::vector<std::string>{"6150:New folder"}));

    // A listener that objects keeps the menu closed.
    class CNoMenu : public CListRecorder {
    public:
        bool canShowContextMenu(int, int, vesk::IArray*) override { return false; }
    } objector;
    // The fixture's recorder is still registered and agrees, so one objection is enough. The local
    // listener must be removed again before it goes out of scope.
    list->addListener(&objector);
    rightClick(rowOf("a.jpg"));
    list->removeListener(&objector);
    EXPECT_EQ(menus.size(), 2u);
}

TEST_F(FilesFoldersListCtrlUI, FoldersRenameUnlessTheNameIsTaken) {
    fs::create_directory(root + "/sub");
    fs::create_directory(root + "/taken");
    // The file inside shows whether a folder is moved with its contents.
    std::ofstream(root + "/sub/inside.jpg") << "x";
    show();
    showFrame();
    auto rename = [&](const std::string& to) {
        for (long r = 0; r < list->GetItemCount(); ++r) list->SetItemState(r, 0, wxLIST_STATE_SELECTED);
        for (long r = 0; r < list->GetItemCount(); ++r)
            if (list->getRowData(r) && list->getRowData(r)->getURI()->toString().toStdString().find("/sub") != std::string::npos)
                list->SetItemState(r, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        list->renameSelected();
        ASSERT_NE(list->getEditControl(), nullptr);
        list->getEditControl()->SetValue(wxString::FromUTF8(to));
        list->EndEditLabel(false);
        // A refused name opens the editor again, so waiting just for the end of the edit could
        // miss its moment; the message box ends the wait as well.
        vesk::test::pumpEvents([&] { return !list->isEditingLabel() || !boxes.messages.empty(); }, 3000, true);
        vesk::test::pumpEvents([] { return false; }, 50, true);
    };
    rename("taken");
    EXPECT_EQ(boxes.messages, std::vector<std::string>{"Could not rename folder. A folder with this name already exist."});
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return list->getEditControl() != nullptr; }, 3000, true));
    list->EndEditLabel(true);
    vesk::test::pumpEvents([&] { return !list->isEditingLabel(); }, 3000, true);
    EXPECT_TRUE(fs::exists(root + "/sub/inside.jpg"));

    boxes.messages.clear();
    recorder.events.clear();
    rename("moved");
    EXPECT_TRUE(boxes.messages.empty());
    EXPECT_TRUE(fs::exists(root + "/moved/inside.jpg"));
    EXPECT_EQ(recorder.count("renamed:"), 1u);
    const long row = rowOf("moved");
    ASSERT_NE(row, -1);
    EXPECT_EQ(treetest::text(list->getRowData(row)->getURI().get()), treetest::text(folder("moved").get()));
}

}  // namespace

// The pointer and the keyboard focus need a display of their own: tests run in parallel.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The display must exist before the tests start the toolkit, which connects to a display when
    // it is initialised.
    vesk::test::CPrivateDisplay display;
    common::test::usePrivateDisplay(display);
    ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("filesfolderslistctrl_test"));
    ::testing::AddGlobalTestEnvironment(new wxutil::test::WxHandlers());
    const int result = RUN_ALL_TESTS();
    // _exit ends the process without running static destructors or exit handlers and without
    // writing out buffered output. The flush before it keeps the last lines of the test report
    // from being lost.
    std::fflush(nullptr);
    _exit(result);
}
