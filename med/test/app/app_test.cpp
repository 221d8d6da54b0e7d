// The application context in a program tree built here, with a fresh home, data, config and runtime
// folder for the whole test program.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/dialog/wx/SkinManager.h"
#include "graphics/SkinManager.h"
#include <wx/richtext/richtextstyles.h>
#include "graphics/components/ModalFrame.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med_test_support.h"
#include "moviedisc/wx/preview/PreviewApp.h"
#include "vesk/String.h"
#include "vesk/ValueStore.h"
#include "vesk/gui/ImageManager.h"
#include "vesk/win32/PrivateFolder.h"
#include "med/effects/ThemeManager.h"

namespace fs = std::filesystem;

namespace {

// The folder below which the tests build their program trees. It is handed to runInPrivateHome in
// main, and must be set before the first SetUp runs.
fs::path g_root;

// The order is part of the test: it is the order in which the application must report missing
// folders. No entry lies inside another, so removing one leaves the others whole.
const std::vector<std::string> kRequired = {"skins/default", "animations", "profile", "filter",
                                             "lang",          "themes",     "skins/graphics", "skins/wxpreview"};

// Each test gets a program folder of its own, so a file put there, such as a help book, can't
// affect the next test. The home, data and temporary folders are shared by the whole run, which is
// why some tests clear them first.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The counter is static because GoogleTest makes a new fixture object for each test; the
        // first one gets "program-1".
        m_program = g_root / ("program-" + std::to_string(++s_count));
        for (const auto& folder : kRequired) fs::create_directories(m_program / folder);
    }
    void TearDown() override { fs::remove_all(m_program); }

    // Construction is itself under test: it checks the folders, makes the user's ones and throws
    // med::CError on failure.
    vesk::P<med::CDivadAvidavApp> make() {
        return vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(wxString::FromUTF8(m_program.c_str())));
    }
    // Ends in a slash because wxFileName writes the full path of a folder that way.
    std::string dir(const std::string& folder) const { return (m_program / folder).string() + "/"; }

    fs::path m_program;
    static inline int s_count = 0;
};

TEST_F(AppTest, EachMissingRequiredFolderFailsInTheDesignedOrder) {
    // Removing a folder makes that folder the failure, however many later ones are missing too.
    for (size_t missing = 0; missing < kRequired.size(); ++missing) {
        SCOPED_TRACE(kRequired[missing]);
        // The previous round removed folders, so all of them are put back before this one starts.
        for (const auto& folder : kRequired) fs::create_directories(m_program / folder);
        // With missing = 2, "skins/default" and "animations" stay while "profile" and the five
        // after it go. The error must then name "profile", which shows that the check stops at the
        // first gap.
        for (size_t later = missing; later < kRequired.size(); ++later) fs::remove_all(m_program / kRequired[later]);
        try {
            make();
            // Records the failure without leaving the loop, so the remaining folders are still
            // tried.
            ADD_FAILURE() << "constructed without " << kRequired[missing];
        } catch (const med::CError& e) {
            EXPECT_EQ(e.getCode(), 8);
            EXPECT_STREQ(e.getWhat(), "FileNotReadable");
            EXPECT_EQ(std::string(e.getString()), "directory \"" + dir(kRequired[missing]) + "\" does not exist");
        }
    }
}

TEST_F(AppTest, FirstRunMakesTheUserFoldersOnly) {
    fs::path data = std::getenv("XDG_DATA_HOME");
    // A fresh account: not even the data folder exists yet.
    fs::remove_all(data);
    auto app = make();
    fs::path user = data / "Tervalon Frameloom 2017";
    for (const char* sub : {"themes", "downloaded", "autosave"}) EXPECT_TRUE(fs::is_directory(user / sub)) << sub;
    EXPECT_EQ(app->getUserDataDir().GetFullPath().utf8_string(), user.string() + "/");
    EXPECT_EQ(app->getAutosaveDir().GetFullPath().utf8_string(), (user / "autosave").string() + "/");
    fs::path home = std::getenv("HOME");
    // These media folders must not appear at a first start; the next check shows that their path
    // is answered all the same.
    for (const char* xdg : {"Videos", "Music", "Pictures"}) EXPECT_FALSE(fs::exists(home / xdg / "Tervalon Frameloom 2017"));
    EXPECT_EQ(app->getUserVideosDir().GetFullPath().utf8_string(), (home / "Videos/Tervalon Frameloom 2017").string() + "/");
    // The start folder for loading music is the plain Music folder, without the program's
    // subfolder.
    EXPECT_EQ(app->getSettings().lastLoadMusicPath.GetFullPath().utf8_string(), (home / "Music").string() + "/");
    ASSERT_TRUE(app->getDownloadedThemeManager());
    EXPECT_TRUE(app->getDownloadedThemeManager()->isDownloaded());
    EXPECT_EQ(app->getDownloadedThemeManager()->getFolder().GetFullPath().utf8_string(), (user / "downloaded").string() + "/");
    EXPECT_EQ(app->getDownloadedThemeManager()->getThemeCount(), 0);
    EXPECT_FALSE(app->getProgramThemeManager()->isDownloaded());
}

TEST_F(AppTest, TemporaryFolderIsPrivateAndRefusesALink) {
    fs::path temp = fs::path(vesk::win32::getPrivateTempFolder()) / "tvl_tmp";
    // An existing folder would bring its old mode along; removing it makes the checks below judge
    // what the constructor made.
    fs::remove_all(temp);
    auto app = make();
    struct stat info {};
    // lstat doesn't follow links, so a link in this place would show up as a link and fail the
    // folder check.
    ASSERT_EQ(::lstat(temp.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask drops the file type bits and leaves the permissions: 0700 gives the owner full
    // access and everyone else none.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(app->getTempDir().GetFullPath().utf8_string(), temp.string() + "/");
    EXPECT_EQ(app->getRecordingDir().GetFullPath().utf8_string(), (temp / "Recording").string() + "/");
    app = nullptr;

    fs::remove_all(temp);
    fs::path elsewhere = g_root / "planted";
    fs::create_directories(elsewhere);
    // The link leads to a real, existing folder, so the refusal can only come from its being a
    // link and not from a missing target.
    fs::create_directory_symlink(elsewhere, temp);
    try {
        make();
        ADD_FAILURE() << "a planted link was taken";
    } catch (const med::CError& e) {
        EXPECT_EQ(e.getCode(), 8);
    }
    // Removes the link itself, not the folder behind it. If it stayed, later tests in this run
    // could not construct the application.
    fs::remove(temp);
}

TEST_F(AppTest, DefaultsAfterConstruction) {
    auto images = vesk::create<vesk::gui::CImageManager>();
    // Must be in place before make(), since the loaders are registered while the application is
    // built and this manager's list is read at the end.
    med::test::ScopedGlobal<vesk::gui::IImageManager> scoped(images);
    auto app = make();
    EXPECT_DOUBLE_EQ(app->getSettings().globalPictureDuration, 30.0);
    EXPECT_DOUBLE_EQ(app->getSettings().globalFadeInOutDuration, 1.0);
    EXPECT_TRUE(app->getSettings().trackListBoxLineWrap);
    EXPECT_TRUE(app->getSettings().applicationFileDialog);
    EXPECT_FALSE(app->getSettings().displaySafeZone);
    ASSERT_EQ(app->getCustomColours().size(), 16u);
    for (const auto& colour : app->getCustomColours()) EXPECT_EQ(colour, *wxWHITE);
    EXPECT_EQ(app->getRootAddress(), "file:///");
    EXPECT_EQ(app->getMovieDiscHandler()->getDecoderMask(), 0x7E3E8u);
    EXPECT_EQ(app->getMovieDiscHandler()->getEncoderMask(), 0x4E368u);
    EXPECT_EQ(app->getAspectMode(), 1);
    EXPECT_EQ(app->getTvNorm(), 1);
    EXPECT_EQ(app->getSimpleMenuTheme().GetFullPath().utf8_string(), dir("themes/menu") + "simplemenu.authedtheme");
    EXPECT_EQ(app->getBdjArchive().GetFullPath().utf8_string(), dir("bdj") + "00000.jar");
    // The subtitle font is the graphic skin's normal style, in black.
    const wxRichTextAttr normal = vesk::getGlobal<graphics::CSkinManager>()->getStyleSheet()->FindParagraphStyle(
        "Normal")->GetStyle();
    const wxRichTextAttr subtitle = app->getDefaultSubtitleFont();
    EXPECT_EQ(subtitle.GetFontFaceName(), normal.GetFontFaceName());
    // Without this, two empty face names would pass as equal above.
    EXPECT_FALSE(subtitle.GetFontFaceName().empty());
    EXPECT_EQ(subtitle.GetFontSize(), normal.GetFontSize());
    EXPECT_EQ(subtitle.GetTextColour(), *wxBLACK);

    // The loaders in the order MNG/PNG/JNG, JPEG, GIF: their extensions follow that order.
    std::vector<std::string> extensions;
    auto all = images->getFileExtensions();
    while (all->hasMore())
        extensions.push_back(vesk::String(const_cast<vesk::IString*>(
            vesk::dynamicCast<vesk::IString>(all->nextConst().get()))).toStdString());
    // Gives an extension's position, or the list's size when it is absent. The size check proves
    // that .gif is there, and the two comparisons after it then prove the same for .png and .jpg:
    // a missing one would get the size and could not be smaller.
    auto at = [&](const std::string& e) { return std::find(extensions.begin(), extensions.end(), e) - extensions.begin(); };
    ASSERT_LT(size_t(at(".gif")), extensions.size());
    EXPECT_LT(at(".png"), at(".jpg"));
    EXPECT_LT(at(".jpg"), at(".gif"));
}

TEST_F(AppTest, HelpFileFallsBackToEnglish) {
    auto app = make();
    app->setLanguage("xx-yy");
    // The lang folder is empty at this point, so the English path is the answer even when that
    // book doesn't exist either.
    EXPECT_EQ(app->getHelpFilePath().GetFullPath().utf8_string(), dir("lang") + "DivadAvidav-en-us.chm");
    // A language that has its own book takes it.
    { std::ofstream(m_program / "lang" / "DivadAvidav-de-de.chm") << "x"; }
    app->setLanguage("de-de");
    EXPECT_EQ(app->getHelpFilePath().GetFullPath().utf8_string(), dir("lang") + "DivadAvidav-de-de.chm");
}

// Records the topics it is asked for. The application gets a plain pointer to it, so it has to be
// unset before the object goes out of scope.
class CTopics : public med::IAlternativeHelpHandler {
public:
    void showHelp(const wxString& topic) override { topics.push_back(topic); }
    std::vector<wxString> topics;
};

TEST_F(AppTest, HelpTopicsGoToTheAlternativeHandlerWhenSet) {
    auto app = make();
    app->showHelp("editor.settings");  // no help book here: nothing to show, nothing raised
    CTopics topics;
    app->setAlternativeHelpHandler(&topics);
    app->showHelp("editor.settings#crop");
    EXPECT_EQ(topics.topics, std::vector<wxString>{"editor.settings#crop"});
    // topics is declared after app and so destroyed before it; clearing the handler keeps app from
    // holding a dead pointer.
    app->setAlternativeHelpHandler(nullptr);
}

// The graphic editor, the preview and the shared dialogs draw from the program's skin folders, and
// the graphic editor's help requests reach the program's help.
TEST_F(AppTest, OtherLibrariesTakeTheProgramsSkinFoldersAndHelp) {
    auto app = make();
    EXPECT_EQ(vesk::getGlobal<graphics::CSkinManager>()->getArtFolder().GetPath(wxPATH_GET_SEPARATOR).ToStdString(),
              dir("skins/graphics"));
    EXPECT_EQ(vesk::getGlobal<moviedisc::wx::preview::CSkinManager>()->getSkinFolder().GetPath(wxPATH_GET_SEPARATOR)
                  .ToStdString(),
              dir("skins/wxpreview"));
    // "skins/common" is not among the required folders and doesn't exist here; only the path is
    // compared.
    EXPECT_EQ(vesk::getGlobal<common::dialog::wx::CSkinManager>()->getFolder().GetPath(wxPATH_GET_SEPARATOR).ToStdString(),
              dir("skins/common"));
    auto& editorApp = vesk::getGlobal<graphics::components::CApp>();
    ASSERT_TRUE(editorApp->hasHelpProvider());
    CTopics topics;
    vesk::getGlobal<med::CDivadAvidavApp>()->setAlternativeHelpHandler(&topics);
    // The request enters through the graphic editor's application object and must come out at the
    // program's handler with its topic unchanged.
    editorApp->showHelp("graphics_edit_text");
    vesk::getGlobal<med::CDivadAvidavApp>()->setAlternativeHelpHandler(nullptr);
    EXPECT_EQ(topics.topics, std::vector<wxString>{"graphics_edit_text"});
}

TEST_F(AppTest, CopiesFromOtherSourcesAreMarked) {
    auto app = make();
    // copyToLocalFile gets no application as an argument, so the mark can reach this one only
    // through the global.
    med::test::ScopedGlobal<med::CDivadAvidavApp> scoped(app);
    fs::path local = m_program / "a.jpg";
    { std::ofstream(local) << "x"; }
    auto target = vesk::create<vesk::CURI>(vesk::String::fromStdString("file://" + (m_program / "copies").string() + "/"));
    auto source = vesk::create<vesk::CURI>(vesk::String::fromStdString("file://" + local.string()));
    auto copy = med::copyToLocalFile(target.get(), source.get(), nullptr);
    ASSERT_TRUE(copy);
    // A source that is already local comes back under its own address instead of one in the target
    // folder, and the mark stays unset.
    EXPECT_EQ(copy->toString().toStdString(), source->toString().toStdString());
    EXPECT_FALSE(app->getLocalCopiesMade());
    auto remote = vesk::create<vesk::CURI>(vesk::String("https://127.0.0.1:1/b.jpg"));
    try {
        med::copyToLocalFile(target.get(), remote.get(), nullptr);
    } catch (const std::exception&) {
        // Nothing serves that address; the mark comes before the copy.
    }
    EXPECT_TRUE(app->getLocalCopiesMade());
}

TEST_F(AppTest, HighResolutionPreviewReadsTheUserKey) {
    auto app = make();
    // Nothing is stored yet, so this is the default.
    EXPECT_TRUE(app->readHighResPreview());
    {
        auto store = vesk::getGlobal<vesk::IValueStoreManager>()->createValueStore(
            vesk::CURI(vesk::String(med::CDivadAvidavApp::settingsKey())), vesk::kValueStoreReadWrite);
        ASSERT_TRUE(store);
        store->setInt(vesk::String("med.highResPreview"), 0);
    }
    // The same application object now answers differently, so the value is read from the store on
    // each call and not kept from the first. The block above ends the store's life before this
    // read.
    EXPECT_FALSE(app->readHighResPreview());
}

using med::test::CRecordingLog;

TEST_F(AppTest, LogUnderTheComponentOnceHandedOver) {
    auto app = make();
    // Without a log manager an entry is dropped, not queued: it is absent from the expected list.
    app->log("dropped before the log manager", false);
    auto log = vesk::create<CRecordingLog>();
    app->setLogManager(log);
    // With true the text is split at line breaks, giving two entries; the next call passes false
    // and keeps its line break inside one entry.
    app->log("first line\nsecond line", true);
    app->log("one\nentry", false);
    app->logError("broken");
    app->logInfo("note");
    // The kinds differ by method: log() arrives as "info", while logInfo() arrives as "message".
    std::vector<wxString> expected = {"info med first line", "info med second line", "info med one\nentry",
                                      "error med broken", "message med note"};
    EXPECT_EQ(log->entries, expected);
}

// A separator goes in only once some text has been collected. For "a", "", "b" the text grows from
// "a" to "a;" to "a;;b"; for "", "b", "c" the leading blank leaves no trace and the result is
// "b;c". The number of elements can therefore not be recovered from the result.
TEST(Join, SeparatorsOnlyAfterText) {
    wxArrayString middle;
    for (const char* e : {"a", "", "b"}) middle.Add(e);
    EXPECT_EQ(med::joinWithSemicolons(middle), "a;;b");
    wxArrayString first;
    for (const char* e : {"", "b", "c"}) first.Add(e);
    EXPECT_EQ(med::joinWithSemicolons(first), "b;c");
    EXPECT_EQ(med::joinWithSemicolons(wxArrayString()), "");
}

TEST_F(AppTest, UniqueTemporaryFoldersAreFreshAndPrivate) {
    auto app = make();
    wxFileName first = app->getUniqueTempPath();
    wxFileName second = app->getUniqueTempPath();
    EXPECT_NE(first.GetFullPath(), second.GetFullPath());
    for (const wxFileName& folder : {first, second}) {
        struct stat info {};
        // The folder must exist as soon as its path is returned; nothing in the test creates it.
        ASSERT_EQ(::lstat(folder.GetPath().utf8_string().c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        // GetPath gives no trailing slash, so cutting at the last one yields the parent: the new
        // folders must lie directly in the application's temporary folder.
        EXPECT_EQ(folder.GetPath(false).BeforeLast('/'), app->getTempDir().GetPath());
    }
    // The end of the run removes them with what they hold; a folder already gone is no error.
    std::ofstream(first.GetPath().utf8_string() + "/part.mp4") << "x";
    fs::remove_all(second.GetPath().utf8_string());
    // Meets both cases at once: the first folder still holds a file, the second is already gone.
    app->removeUniqueTempFolders();
    EXPECT_FALSE(fs::exists(first.GetPath().utf8_string()));
    // Only the unique folders go; the temporary folder they were in stays.
    EXPECT_TRUE(fs::is_directory(app->getTempDir().GetPath().utf8_string()));
}

}  // namespace

// Supplies its own main instead of GoogleTest's, so that the private home and g_root are ready
// before any test builds an application.
int main(int argc, char** argv) { return med::test::runInPrivateHome(argc, argv, "med_app_test", g_root); }
