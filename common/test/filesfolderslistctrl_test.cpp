// The file list under a real display: rows of a fetched folder, their order, and batches of a
// stopped fetch that never show.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <future>
#include <string>
#include <unistd.h>
#include <vector>

#include <wx/frame.h>

#include "common/components/wx/FilesFoldersListCtrl.h"
#include "pump_support.h"
#include "script_file_system.h"
#include "vesk/win32/FileSystem.h"
#include "wxutil_test_support.h"

using namespace common::components::wx;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> rowNames(CFilesFoldersListCtrl& list) {
    std::vector<std::string> names;
    for (long row = 0; row < list.GetItemCount(); ++row) names.push_back(list.GetItemText(row).utf8_string());
    return names;
}

// Until the fetch has ended and its last batch is in.
bool settle(CFilesFoldersListCtrl& list, size_t rows) {
    return vesk::test::pumpEvents([&] { return !wxIsBusy() && list.GetItemCount() == static_cast<int>(rows); },
                                  5000, false);
}

TEST(FilesFoldersListCtrl, ShowsARealFolderSortedFoldersFirst) {
    char pattern[] = "/tmp/fflist.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    for (const char* name : {"p10.jpg", "p9.jpg"}) std::ofstream(dir + "/" + name) << "x";
    fs::create_directory(dir + "/zsub");

    wxFrame frame(nullptr, wxID_ANY, "list");
    auto* list = new CFilesFoldersListCtrl(&frame, wxID_ANY, nullptr);
    P<vesk::IFileSystem> fsys(new vesk::win32::CFileSystem());
    list->setFileSystem(fsys.get(), nullptr);
    P<vesk::IURI> folder = vesk::uriFromPath(String::fromStdString(dir));
    list->showFolder(folder.get());
    ASSERT_TRUE(settle(*list, 3));
    EXPECT_EQ(rowNames(*list), (std::vector<std::string>{"zsub", "p9.jpg", "p10.jpg"}));
    ASSERT_NE(list->getRowData(0), nullptr);
    EXPECT_TRUE(list->getRowData(0)->isFolder());
    EXPECT_EQ(list->getRowData(0)->getSize(), -1);

    // An empty folder URI clears the list; a null file system too.
    list->showFolder(nullptr);
    EXPECT_EQ(list->GetItemCount(), 0);
    list->showFolder(folder.get());
    ASSERT_TRUE(settle(*list, 3));
    list->setFileSystem(nullptr, nullptr);
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_FALSE(vesk::test::pumpEvents([&] { return list->GetItemCount() > 0; }, 50, false));
    fs::remove_all(dir);
}

// A batch of the first folder is already queued when the second is asked for: it must not show.
TEST(FilesFoldersListCtrl, BatchesOfAStoppedFetchAreDropped) {
    wxFrame frame(nullptr, wxID_ANY, "list");
    auto* list = new CFilesFoldersListCtrl(&frame, wxID_ANY, nullptr);
    P<CScriptFileSystem> fsys(new CScriptFileSystem());
    fsys->entries = files(200, "old");
    std::promise<void> queued;
    fsys->onMove = [&](int index) {
        if (index == 80) queued.set_value();
    };
    list->setFileSystem(fsys.get(), nullptr);
    vesk::CURI first("file:///first/");
    list->showFolder(&first);
    queued.get_future().wait();

    fsys->onMove = nullptr;
    fsys->entries = files(3, "new");
    vesk::CURI second("file:///second/");
    list->showFolder(&second);
    ASSERT_TRUE(settle(*list, 3));
    EXPECT_FALSE(vesk::test::pumpEvents([&] { return list->GetItemCount() != 3; }, 50, false));
    EXPECT_EQ(rowNames(*list), (std::vector<std::string>{"new0", "new1", "new2"}));
}

// What reaches the GUI thread for each course of a fetch: batches of 76, a last batch, or the error.
TEST(FilesFoldersListCtrl, BatchesAndErrorsThatReachTheList) {
    struct Case {
        int entries;
        Fail fail;
        size_t failAt;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {0, Fail::none, 0, {"add:0:finished"}},
        {76, Fail::none, 0, {"add:76", "add:0:finished"}},
        {77, Fail::none, 0, {"add:76", "add:1:finished"}},
        {160, Fail::none, 0, {"add:76", "add:76", "add:8:finished"}},
        {20, Fail::other, 10, {"error"}},
        {20, Fail::foundation, 10, {"add:10:finished", "error"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        wxFrame frame(nullptr, wxID_ANY, "list");
        auto* list = new CFilesFoldersListCtrl(&frame, wxID_ANY, nullptr);
        std::vector<std::string> events;
        list->Bind(wxEventTypeTag<wxEvent>(EVT_FILES_FOLDERS_LIST_CTRL_ADD), [&](wxEvent& raw) {
            auto& add = static_cast<CFilesFoldersListCtrlAddEvent&>(raw);
            events.push_back("add:" + std::to_string(add.getItems().size()) + (add.isFinished() ? ":finished" : ""));
            raw.Skip();
        });
        list->Bind(wxEventTypeTag<wxEvent>(EVT_FILES_FOLDERS_LIST_CTRL_ERROR), [&](wxEvent& raw) {
            events.push_back("error");
            raw.Skip();
        });
        P<CScriptFileSystem> fsys(new CScriptFileSystem());
        fsys->entries = files(c.entries);
        fsys->fail = c.fail;
        fsys->failAt = c.failAt;
        list->setFileSystem(fsys.get(), nullptr);
        vesk::CURI folder("file:///d/");
        list->showFolder(&folder);
        ASSERT_TRUE(vesk::test::pumpEvents([&] { return !wxIsBusy(); }, 5000, false));
        EXPECT_EQ(events, c.events);
        const bool finished = !c.events.empty() && c.events.front().find("add") == 0;
        EXPECT_EQ(list->GetItemCount(), finished ? std::min(c.entries, static_cast<int>(c.failAt ? c.failAt : c.entries)) : 0);
    }
}

}  // namespace

WXUTIL_TEST_MAIN("filesfolderslistctrl_test")
