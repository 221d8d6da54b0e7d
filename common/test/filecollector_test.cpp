// The file collector over real folders and a scripted file system: files only, extension tests,
// Cancel, a tree with a link loop, a failing worker; and "smart" URIs.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "common/dialog/wx/FileCollector.h"
#include "dialog_test_support.h"
#include "script_file_system.h"
#include "skin_test_support.h"
#include "vesk/Base64.h"
#include "vesk/FileSystem.h"
#include "../../vesk/test/pump_support.h"

using common::dialog::wx::CFileCollector;
namespace fs = std::filesystem;

namespace {

void pumpIdle() { vesk::test::pumpEvents([] { return false; }, 60, true); }

vesk::P<vesk::IURI> fileUri(const std::string& path) { return vesk::uriFromPath(String::fromStdString(path)); }

P<vesk::IArray> uriList(const std::vector<P<vesk::IURI>>& uris) {
    P<vesk::IArray> list = vesk::createArray(10);
    for (const auto& uri : uris) list->add(uri.get());
    return list;
}

std::vector<std::string> paths(vesk::IArray& result) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < result.getCount(); ++i)
        out.push_back(dynamic_cast<vesk::IURI*>(result.get(i))->getPath().toStdString());
    return out;
}

wxArrayString extensions(std::initializer_list<const char*> list) {
    wxArrayString out;
    for (const char* e : list) out.Add(e);
    return out;
}

// root/a.jpg, b.PNG, IMG_1.JPG, archive.tar.gz, noext, sub/c.jpg, sub/deeper/d.gz, sub/loop -> root.
class CTree {
public:
    CTree() {
        std::string pattern = (std::filesystem::temp_directory_path() / "collector-XXXXXX").string();
        root = mkdtemp(pattern.data());
        fs::create_directories(root + "/sub/deeper");
        for (const char* name : {"a.jpg", "b.PNG", "IMG_1.JPG", "archive.tar.gz", "noext", "sub/c.jpg", "sub/deeper/d.gz"})
            std::ofstream(root + "/" + name) << "x";
        fs::create_directory_symlink(root, root + "/sub/loop");
    }
    ~CTree() { fs::remove_all(root); }
    std::string root;
};

TEST(FileCollector, ExtensionsFromTheLastDot) {
    const struct {
        const char* name;
        std::vector<std::wstring> list;
        bool match;
    } cases[] = {
        {"IMG_1.JPG", {L".jpg"}, true},
        {"archive.tar.gz", {L".gz"}, true},
        {"archive.tar.gz", {L".tar.gz"}, false},
        {"noext", {L".jpg"}, false},
        {"noext", {}, true},
        {"photo.jpeg", {L".jpg", L".jpeg"}, true},
        {".hidden", {L".hidden"}, true},
        {"trailing.", {L".jpg"}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(CFileCollector::matchesExtension(c.name, c.list), c.match) << c.name;
    EXPECT_EQ(CFileCollector::extensionOf("IMG_1.JPG"), L".jpg");
    EXPECT_EQ(CFileCollector::extensionOf("noext"), L"");
}

TEST(FileCollector, FilesOnlyComeBackInOrderWithoutDialogOrThread) {
    CFileCollector collector(nullptr);
    P<vesk::IArray> result = vesk::createArray(10);
    result->add(fileUri("/stale").get());
    collector.collect(uriList({fileUri("/x/b.txt"), fileUri("/x/a.jpg"), fileUri("/y/c")}), extensions({".jpg"}), *result);
    EXPECT_EQ(paths(*result), (std::vector<std::string>{"/x/b.txt", "/x/a.jpg", "/y/c"}));
    EXPECT_FALSE(collector.getDialog()->IsShown());
    EXPECT_FALSE(collector.getDialog()->getFinishedSignal()->isSet());
}

TEST(FileCollector, FoldersAreSearchedAndALinkLoopEnds) {
    CTree tree;
    struct Case {
        const char* what;
        wxArrayString list;
        std::set<std::string> found;
    };
    const std::string r = tree.root;
    const Case cases[] = {
        {"jpg", extensions({".jpg"}), {r + "/a.jpg", r + "/IMG_1.JPG", r + "/sub/c.jpg"}},
        {"gz and png", extensions({".gz", ".png"}), {r + "/archive.tar.gz", r + "/b.PNG", r + "/sub/deeper/d.gz"}},
        {"every file", extensions({}),
         {r + "/a.jpg", r + "/b.PNG", r + "/IMG_1.JPG", r + "/archive.tar.gz", r + "/noext", r + "/sub/c.jpg",
          r + "/sub/deeper/d.gz"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFileCollector collector(nullptr);
        P<vesk::IArray> result = vesk::createArray(10);
        collector.collect(uriList({fileUri("/direct/one.jpg"), fileUri(r + "/"), fileUri("/direct/two.txt")}),
                          c.list, *result);
        std::vector<std::string> got = paths(*result);
        ASSERT_EQ(got.size(), c.found.size() + 2);
        // Found files first, each once, then the files given directly in their order.
        EXPECT_EQ(std::set<std::string>(got.begin(), got.end() - 2), c.found);
        EXPECT_EQ(got[got.size() - 2], "/direct/one.jpg");
        EXPECT_EQ(got.back(), "/direct/two.txt");
        EXPECT_TRUE(collector.getDialog()->getFinishedSignal()->isSet());
        const wxString folder = collector.getDialog()->getCurrentFolderText();
        EXPECT_TRUE(folder.StartsWith(wxString::FromUTF8(r))) << folder;
        EXPECT_EQ(folder.Find('\\'), wxNOT_FOUND);
    }
    pumpIdle();
}

// What a search finds in a folder of odd names is what the extension test says of each name.
TEST(FileCollector, ASearchFindsWhatTheExtensionTestSaysOfEachName) {
    const struct {
        const char* name;
        bool found;
    } cases[] = {
        {"a.jpg", true},
        {"IMG 1.Jpg", true},
        {"UPPER.PNG", true},
        {"M\xC3\xBCll \xC3\xA4\xC3\xB6\xC3\xBC.JPG", true},
        {"Stra\xC3\x9F" "e.png", true},
        {"\xC3\xA9t\xC3\xA9.\xC3\xA9jpg", false},
        {"a#1 %20?.jpg", true},
        {"x.JPG.txt", false},
        {"archive.tar.gz", false},
        {"trailing.", false},
        {".jpg", true},
        {"noext", false},
        {"jpg", false},
        {"caf\xE9.jpg", true},
    };
    std::string pattern = (std::filesystem::temp_directory_path() / "collector-names-XXXXXX").string();
    const std::string root = mkdtemp(pattern.data());
    for (const auto& c : cases) std::ofstream(root + "/" + c.name) << "x";
    const std::vector<std::wstring> wanted = {L".jpg", L".png"};
    std::set<std::string> expected;
    for (const auto& c : cases) {
        // The name as the folder's cursor gives it.
        const String name = String::copyFromCodePage(c.name, int(std::strlen(c.name)));
        EXPECT_EQ(CFileCollector::matchesExtension(wxString::FromUTF8(name.toStdString()), wanted), c.found) << c.name;
        if (c.found) expected.insert(root + "/" + c.name);
    }
    CFileCollector collector(nullptr);
    P<vesk::IArray> result = vesk::createArray(10);
    collector.collect(uriList({fileUri(root + "/")}), extensions({".jpg", ".png"}), *result);
    std::set<std::string> got;
    for (int32_t i = 0; i < result->getCount(); ++i) {
        const String path = vesk::pathFromURI(dynamic_cast<vesk::IURI*>(result->get(i)), false).toCodePage();
        got.insert(std::string(static_cast<const char*>(path->getBuffer()), size_t(path->getByteLength())));
    }
    EXPECT_EQ(got, expected);
    fs::remove_all(root);
    pumpIdle();
}

TEST(FileCollector, CancelGivesAnEmptyResultDirectFilesIncluded) {
    auto script = vesk::create<CScriptFileSystem>();
    script->entries = files(30, "pic");
    std::promise<void> release;
    script->gate = release.get_future().share();
    vesk::getGlobal<vesk::IFileSystemManager>()->addFileSystem(script);
    {
        CFileCollector collector(nullptr);
        auto* dialog = collector.getDialog();
        common::test::CScript user({[&] {
                                        if (!dialog->IsShownOnScreen()) return false;
                                        common::test::click(dialog->m_cancelButton);
                                        return true;
                                    },
                                    [&] {
                                        if (!dialog->getAbortSignal()->isSet()) return false;
                                        release.set_value();
                                        return true;
                                    }},
                                   [&] {
                                       dialog->getAbortSignal()->set();
                                       release.set_value();
                                   });
        P<vesk::IArray> result = vesk::createArray(10);
        collector.collect(uriList({fileUri("/direct/one.jpg"), adopt<vesk::IURI>(new vesk::CURI("script:/folder/"))}),
                          extensions({}), *result);
        EXPECT_EQ(result->getCount(), 0);
        EXPECT_TRUE(dialog->getAbortSignal()->isSet());
        EXPECT_TRUE(dialog->getFinishedSignal()->isSet());
    }
    vesk::getGlobal<vesk::IFileSystemManager>()->removeFileSystem(script);
    pumpIdle();
}

TEST(FileCollector, AFailingWorkersErrorArrivesAfterItEnded) {
    const struct {
        Fail fail;
        const char* text;
    } cases[] = {{Fail::foundation, "disk went away"},
                 {Fail::other, "unknown exception in CFileCollector::CFileCollectorDialogThread"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto script = vesk::create<CScriptFileSystem>();
        script->entries = files(10, "pic");
        script->fail = c.fail;
        script->failAt = 3;
        vesk::getGlobal<vesk::IFileSystemManager>()->addFileSystem(script);
        {
            CFileCollector collector(nullptr);
            P<vesk::IArray> result = vesk::createArray(10);
            bool raised = false;
            try {
                collector.collect(uriList({adopt<vesk::IURI>(new vesk::CURI("script:/folder/"))}), extensions({}),
                                  *result);
            } catch (const vesk::CException& error) {
                raised = true;
                EXPECT_EQ(error.getText().toStdString(), c.text);
                EXPECT_TRUE(collector.getDialog()->getFinishedSignal()->isSet());
            }
            EXPECT_TRUE(raised);
            EXPECT_EQ(result->getCount(), 0);
        }
        vesk::getGlobal<vesk::IFileSystemManager>()->removeFileSystem(script);
        pumpIdle();
    }
}

std::string smartText(const std::vector<uint8_t>& record) {
    return "smart://item#" + vesk::encodeBase64(record.data(), int32_t(record.size())).toStdString();
}

std::vector<uint8_t> recordWithPath(const std::u16string& path, size_t size = CFileCollector::kSmartRecordSize) {
    std::vector<uint8_t> record(size, 0);
    for (int i = 0; i < 8; ++i) record[i] = uint8_t(0xA0 + i);
    for (size_t i = 0; i < path.size() && 8 + 2 * i + 1 < size; ++i) {
        record[8 + 2 * i] = uint8_t(path[i] & 0xFF);
        record[8 + 2 * i + 1] = uint8_t(path[i] >> 8);
    }
    return record;
}

TEST(FileCollector, SmartURIs) {
    P<vesk::IURI> plain = CFileCollector::resolveSmartURI(vesk::CURI(String("file:///tmp/a.jpg")));
    EXPECT_EQ(plain->toUTF8String().toStdString(), "file:///tmp/a.jpg");

    P<vesk::IURI> smart = CFileCollector::resolveSmartURI(vesk::CURI(String::fromStdString(smartText(recordWithPath(u"/tmp/Bild ü.jpg")))));
    EXPECT_TRUE(smart->isScheme("file"));
    EXPECT_EQ(smart->getPath().toStdString(), "/tmp/Bild ü.jpg");

    // Short records are zero-filled; an overlong payload is cut and its text ends inside the record.
    P<vesk::IURI> shortRecord = CFileCollector::resolveSmartURI(
        vesk::CURI(String::fromStdString(smartText(recordWithPath(u"/s", 12)))));
    EXPECT_EQ(shortRecord->getPath().toStdString(), "/s");
    std::u16string longPath = u"/" + std::u16string(3000, u'a');
    P<vesk::IURI> longRecord =
        CFileCollector::resolveSmartURI(vesk::CURI(String::fromStdString(smartText(recordWithPath(longPath, 8 + 2 * 3001)))));
    EXPECT_EQ(longRecord->getPath().toStdString().size(), 511u);

    P<vesk::IURI> empty = CFileCollector::resolveSmartURI(vesk::CURI(String("smart://item#")));
    EXPECT_TRUE(empty->isEmpty());
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    vesk::test::CPrivateDisplay display;
    common::test::usePrivateDisplay(display);
    ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("filecollector_test"));
    ::testing::AddGlobalTestEnvironment(new wxutil::test::WxHandlers());
    return RUN_ALL_TESTS();
}
