// Help files: which files are help, how topics become pages, and the viewer opening the program's help.
#include <gtest/gtest.h>
#include <wx/app.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "vesk/win32/FileInformation.h"
#include "vesk/win32/Help.h"
#include "test_support.h"
#include "wx_test_support.h"

using namespace vesk;
using namespace vesk::win32;
namespace fs = std::filesystem;

namespace {

::testing::Environment* const kWx = ::testing::AddGlobalTestEnvironment(new test::WxEnvironment("help_test"));

// The English help the repository builds with lang/help/build_help.sh.
std::string helpFile() {
    // Goes two folders up from VESK_TEST_DIR. A trailing slash in that macro would use up one of
    // the two steps.
    return (fs::path(VESK_TEST_DIR).parent_path().parent_path() / "lang" / "DivadAvidav-en-us.chm").native();
}

// Handling one event may queue others, so the queue is worked through several times. Passing true
// makes a nested Yield return quietly instead of raising an assertion.
void pump() {
    for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);
}

TEST(Help, OnlyCompiledHelpFilesAreHelp) {
    CHelpManager manager;
    // The choice is made by the extension, ignoring case; the test creates none of these files.
    EXPECT_NE(manager.getHelp(*create<CURI>(String("file:///tmp/help.CHM"))), nullptr);
    EXPECT_NE(manager.getHelp(*create<CURI>(String("file:///tmp/DivadAvidav-en-us.chm"))), nullptr);
    EXPECT_EQ(manager.getHelp(*create<CURI>(String("file:///tmp/help.pdf"))), nullptr);
    EXPECT_EQ(manager.getHelp(*create<CURI>(String("file:///tmp/help"))), nullptr);

    // Dots and slashes become underscores on both sides of the '#', and the suffix goes before it:
    // "a/b.c#x.y" turns into "a_b_c.htm#x_y".
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"editor.settings#crop", "editor_settings.htm#crop"},
        {u"introduction", "introduction.htm"},
        {u"a/b.c#x.y", "a_b_c.htm#x_y"},
        {u"", ".htm"},
    };
    for (const auto& [topic, page] : cases) EXPECT_EQ(CChmHelp::topicPage(String(topic)), page) << page;
    // A default-constructed String is told apart from the empty topic above: it names no page at
    // all, not even the suffix.
    EXPECT_EQ(CChmHelp::topicPage(String()), "");
}

TEST(Help, TopicsOpenTheirPagesAndAnchors) {
    ASSERT_TRUE(fs::exists(helpFile())) << "run lang/help/build_help.sh";
    // The manager is a temporary and is gone after this statement, so the help object must work
    // without it.
    P<IHelp> help = CHelpManager().getHelp(*uriFromPath(String::fromStdString(helpFile())));
    ASSERT_NE(help, nullptr);
    auto* chm = dynamic_cast<CChmHelp*>(help.get());
    help->showTopic(String("editor.settings#crop"));
    // The page is checked only after pending events have been handled.
    pump();
    EXPECT_EQ(chm->getOpenedPage(), "editor_settings.htm");
    EXPECT_EQ(chm->getOpenedAnchor(), "crop");
    // Without a topic the viewer opens the introduction.
    help->showTopic(String());
    pump();
    EXPECT_EQ(chm->getOpenedPage(), "introduction.htm");
    help->showTopic(String("med_CKenBurnsDialog"));
    pump();
    EXPECT_EQ(chm->getOpenedPage(), "med_CKenBurnsDialog.htm");
}

class HelpFiles : public test::TempFolderTest {
protected:
    HelpFiles() : TempFolderTest("/tmp/vesk_help_test.XXXXXX") {}
};

TEST_F(HelpFiles, DamagedOrClimbingFilesUnpackToNothingAndShowNothing) {
    const std::string good = test::readAll(helpFile());
    ASSERT_FALSE(good.empty());
    // A member that would climb out of the folder: the name keeps its length, so the file stays readable.
    std::string climbing = good;
    const std::string name = "/graphics_edit_text.htm", forged = "/../phics_edit_text.htm";
    size_t at = climbing.find(name);
    // Without this check a renamed help page would leave the file unforged and the case would
    // prove nothing.
    ASSERT_NE(at, std::string::npos);
    // Forges every occurrence. The search can resume at the same place because the forged name no
    // longer matches.
    for (; at != std::string::npos; at = climbing.find(name, at)) climbing.replace(at, name.size(), forged);
    const std::pair<const char*, std::string> files[] = {
        {"climbing.chm", climbing},
        {"truncated.chm", good.substr(0, good.size() / 3)},
        {"noise.chm", std::string(4000, '\x5a')},
    };
    for (const auto& [file, bytes] : files) {
        SCOPED_TRACE(file);
        test::writeFile(path(file), bytes);
        // Each round starts with an empty folder, so whatever is found in it came from this file.
        fs::create_directory(path("out"));
        EXPECT_FALSE(unpackChm(path(file), path("out")));
        EXPECT_TRUE(fs::is_empty(path("out")));
        // "out/../phics_edit_text.htm" would land here, beside the target folder.
        EXPECT_FALSE(fs::exists(m_dir + "/phics_edit_text.htm"));
        fs::remove(path("out"));
        // A damaged file still gets a help object, since its content is not examined at this
        // point; showing a topic must then leave the opened page empty.
        P<IHelp> help = CHelpManager().getHelp(*uriFromPath(String::fromStdString(path(file))));
        help->showTopic(String("introduction"));
        pump();
        EXPECT_EQ(dynamic_cast<CChmHelp*>(help.get())->getOpenedPage(), "");
    }
    // The intact file goes through the same function, which shows that the refusals above come
    // from the damage.
    fs::create_directory(path("out"));
    EXPECT_TRUE(unpackChm(helpFile(), path("out")));
    EXPECT_TRUE(fs::exists(path("out/editor_settings.htm")));
    EXPECT_EQ(fs::status(path("out/editor_settings.htm")).permissions() & fs::perms::group_all, fs::perms::none);
}

TEST(FileInformation, LinuxFilesCarryNoVersionButTheirSize) {
    // Each 32-bit number carries two parts of 16 bits, the high one first: 0x00020003 gives "2.3".
    // The next case shows that 0xffff is read unsigned, as 65535.
    EXPECT_EQ(CFileVersion(0x00020003, 0x00040005).toString().toStdString(), "2.3.4.5");
    EXPECT_EQ(CFileVersion(0xffff0000, 0x00000001).toString().toStdString(), "65535.0.0.1");
    // Resolves the link, so the path and size are those of the test program itself.
    const std::string elf = fs::read_symlink("/proc/self/exe").native();
    CFileInformation info(*uriFromPath(String::fromStdString(elf)));
    for (const String& text : {info.getCompanyName(), info.getLegalNotice(), info.getLegalTrademarks(),
                               info.getBuildFileName(), info.getProductName(), info.getProductVersion(),
                               info.getFileDescription(), info.getInternalName()}) {
        // Missing version texts must be empty but not null, whereas the missing version object is
        // null.
        EXPECT_FALSE(text.isNull());
        EXPECT_TRUE(text.isEmpty());
    }
    EXPECT_FALSE(info.hasFileVersion());
    EXPECT_EQ(info.getFileVersion(), nullptr);
    EXPECT_EQ(info.getFileSize(), int64_t(fs::file_size(elf)));
    EXPECT_GT(info.getFileTimes()->getModificationTime(), 0);
}

}  // namespace
