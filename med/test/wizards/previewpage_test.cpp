// The wizard's preview page: the random controls, play and stop, and Finish writing the project with
// the copies of its pictures and narrations, read back by the project reader; the folders it must not
// touch and the failures that keep the page.
#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include "../../../vesk/test/pump_support.h"
#include "med/project/KenBurnsParams.h"
#include "med/media/NewProjectWizardItem.h"
#include "med/wizards/NewProjectWizardPreviewPage.h"
#include "med_test_support.h"
#include "project_test_support.h"
#include "med/services/Helpers.h"
#include "project_world.h"

namespace {

// A JPEG's first bytes: the project reader keeps a file that starts as no picture as a missing one.
const std::string kJpegStart = "\xFF\xD8\xFF\xE0";
// A JPEG that ends before its end marker is one cut short, which the reader makes a dummy of.
const std::string kJpegEnd = "\xFF\xD9";

// The words the program gives for an error, in the language it set.
wxString systemText(int error) { return med::systemErrorText(error); }
}  // namespace

namespace fs = std::filesystem;

namespace {

fs::path g_root;

// A missing folder and an empty one both give an empty set. The set is sorted, so a comparison
// does not depend on the order in which the directory is read.
std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    if (fs::exists(folder))
        for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Accepts any file as loaded. The test of the random controls needs only a non-null object to set
// as the fixed transition.
class CTestTransition : public med::CPluginItem {
public:
    bool load(const wxString&) override { return true; }
};

// The page with the save dialog and the error box answered by the test.
class CTestPreviewPage : public med::CNewProjectWizard::CPreviewPage {
public:
    using CPreviewPage::CPreviewPage;
    wxString chosen;  // empty: the dialog is cancelled
    int dialogs = 0;
    std::vector<wxString> errors;

protected:
    // The count goes up before the cancel check, so a test can tell a dialog that was cancelled
    // from one that was not opened. On a cancel the caller's file name stays as it was.
    bool chooseTargetFile(wxFileName& file) override {
        ++dialogs;
        if (chosen.empty()) return false;
        file = wxFileName(chosen);
        return true;
    }
    void showError(const wxString& text) override { errors.push_back(text); }
};

class PreviewPage : public ::testing::Test {
protected:
    // The flag is static because each test gets a new fixture object, while the handlers and the
    // XRC file belong to the process and are loaded once.
    void SetUp() override {
        static bool loaded = false;
        if (!loaded) {
            wxXmlResource::Get()->InitAllHandlers();
            loaded = wxXmlResource::Get()->Load(wxString(MED_BIN_DIR) + "/skins/default/med.xrc");
        }
        ASSERT_TRUE(loaded);
        // The world has to exist before the skin pictures are copied, since they go into its
        // program folder. Each test gets its own, so files written by one test are not seen by the
        // next.
        world = std::make_unique<med::test::ProjectWorld>("med_previewpage");
        // The shipped skin: the page's buttons and header need its pictures.
        vesk::getGlobal<med::CSkinManager>() = vesk::create<med::CSkinManager>(
            wxFileName::DirName(wxString(MED_BIN_DIR) + "/skins/default"), wxFileName());
        // The player's skin pictures, as the program ships them.
        for (const auto& entry : fs::directory_iterator(fs::path(MED_BIN_DIR) / "skins" / "wxpreview"))
            fs::copy_file(entry.path(), world->root / "program" / "skins" / "wxpreview" / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
        // With TMPDIR pointing here before the page is built, temporary files stay inside the
        // world, and a test can look in this folder for a SimpleProject left behind.
        temp = world->root / "temp";
        fs::create_directories(temp);
        ::setenv("TMPDIR", temp.c_str(), 1);
        wizard = new common::dialog::wx::CWizard();
        wizard->create(nullptr, wxID_ANY, "wizard");
        // The page and the fixture hold the same result object. Tests steer the page by changing
        // it and read the finished project's path back from it.
        result = vesk::create<med::CNewProjectWizardResult>();
        result->setPictureDuration(4);
        result->setTransitionDuration(1);
        result->setSlideshowMode(1);
        // The exceptions are caught here so that a failure shows their own text. An exception of
        // an unfamiliar type reaching GoogleTest would be reported without it.
        try {
            page = new CTestPreviewPage(wizard, result);
        } catch (const med::CError& e) {
            FAIL() << e.getString();
        } catch (const vesk::CException& e) {
            FAIL() << e.getText().toStdString();
        }
    }
    // The window goes before the world, because the page works with the folders and services the
    // world holds.
    void TearDown() override {
        wizard->Destroy();
        ::unsetenv("TMPDIR");
        world.reset();
    }
    // The bytes at both ends let the file pass for a complete JPEG, but there is no image between
    // them. It serves tests that copy pictures, not those that have to show one.
    vesk::P<med::CNewProjectWizardItem> picture(const fs::path& file, const wxString& caption = wxString()) {
        fs::create_directories(file.parent_path());
        // The name after the start tells the copies apart.
        std::ofstream(file) << kJpegStart << "picture " << file.string() << kJpegEnd;
        // The last argument marks a placeholder: false here for a real file, true for the entry
        // without a file name in threePictures.
        auto item = vesk::create<med::CNewProjectWizardItem>(nullptr, wxFileName(wxString::FromUTF8(file.string())), false);
        item->setCaption(caption);
        return item;
    }
    // Two "a.jpg" of two folders, a captioned "b.jpg" with a narration, and a placeholder.
    void threePictures() {
        // The narration lies in the program's own recordings folder, which a test can delete
        // afterwards to see whether the project depends on the original or on the copy.
        const fs::path recording = world->app->getRecordingDir().GetPath().utf8_string();
        fs::create_directories(recording);
        std::ofstream(recording / "narration.wav") << "recording";
        auto b = picture(world->root / "two" / "b.jpg", "Beach");
        b->setNarration(vesk::create<med::CMusicItem>(wxFileName(wxString::FromUTF8((recording / "narration.wav").string())), 0.0, 1.0));
        // The order matters: the first a.jpg keeps its name among the copies and the second has to
        // become a-1.jpg.
        result->setPictureItems({picture(world->root / "one" / "a.jpg"), picture(world->root / "two" / "a.jpg"), b,
                                 vesk::create<med::CNewProjectWizardItem>(nullptr, wxFileName(), true)});
    }
    // Delivers the poll timer's event at once and synchronously, so a test need not wait for the
    // interval or run an event loop.
    void tick() {
        wxTimerEvent event(page->getPollTimer());
        page->GetEventHandler()->ProcessEvent(event);
    }
    template <class T>
    T* control(const char* name) {
        // Gives null both when no window of that name lies under the page and when it is of
        // another class, so a wrong type in a test shows up as a null pointer.
        return dynamic_cast<T*>(wxWindow::FindWindowByName(name, page));
    }

    std::unique_ptr<med::test::ProjectWorld> world;
    fs::path temp;
    common::dialog::wx::CWizard* wizard = nullptr;
    vesk::P<med::CNewProjectWizardResult> result;
    CTestPreviewPage* page = nullptr;
};

TEST_F(PreviewPage, FinishWritesTheWorkingProjectWhichTheReaderLoadsWithCopiesBesideIt) {
    threePictures();
    // True means leaving forwards. SaveSlideshow is not ticked here; if the dialog were opened all
    // the same, the empty chosen name would cancel it and the page would stay.
    ASSERT_TRUE(page->canLeave(true));
    EXPECT_TRUE(page->errors.empty());
    const fs::path project = result->getProjectFile().GetFullPath().utf8_string();
    ASSERT_EQ(project.filename(), "SimpleProject.flmprj");
    ASSERT_EQ(project.parent_path().filename(), "SimpleProject");
    ASSERT_TRUE(fs::exists(project));
    // The copies lie in a folder beside the project file, named like it without the extension,
    // hence SimpleProject inside SimpleProject.
    const fs::path copies = project.parent_path() / "SimpleProject";
    // Three pictures, one narration and the marker make five names. The placeholder has no file
    // and adds none.
    EXPECT_EQ(namesIn(copies), (std::set<std::string>{"a.jpg", "a-1.jpg", "b.jpg", "narration.wav",
                                                      med::kRecordingsMarker}));
    EXPECT_EQ(world->readFile((copies / "a-1.jpg").string()),
              kJpegStart + "picture " + (world->root / "two" / "a.jpg").string() + kJpegEnd);

    // The editor empties the recordings folder before it opens the project.
    fs::remove_all(world->app->getRecordingDir().GetPath().utf8_string());
    med::test::LoadedProject loaded;
    ASSERT_TRUE(loaded.load(world->readFile(project.string()), result->getProjectFile()));
    int pictures = 0;
    // The row can hold entries of other kinds, such as transitions, so only those marked as
    // pictures are counted. Four items went in and three come back, as the placeholder is not
    // written.
    for (const auto& entry : loaded.trackList.row) pictures += entry.kind == med::test::CProjectTrackList::kPicture;
    EXPECT_EQ(pictures, 3);
    // Only b.jpg has a caption, so a single subtitle is expected; the pictures with an empty
    // caption give none.
    EXPECT_EQ(loaded.trackList.subtitles.size(), 1u);
    ASSERT_EQ(loaded.trackList.recordings.size(), 1u);
    EXPECT_EQ(loaded.trackList.recordings[0].file.GetFullName(), "narration.wav");
    // The original recording is gone by now, so the file can exist only if the project names the
    // copy beside it.
    EXPECT_TRUE(loaded.trackList.recordings[0].file.FileExists());
}

TEST_F(PreviewPage, AUsersOwnFolderBesideTheTargetIsLeftAndThePageStays) {
    threePictures();
    const fs::path documents = world->root / "Documents";
    fs::create_directories(documents);
    std::ofstream(documents / "letter.txt") << "mine";
    // For Documents.flmprj the copies would go to a folder named Documents, which exists already
    // and holds no marker of the program.
    page->chosen = wxString::FromUTF8((world->root / "Documents.flmprj").string());
    // SetValue sends no event, so the page has to read the box itself at the time it is left.
    control<wxCheckBox>("SaveSlideshow")->SetValue(true);
    EXPECT_FALSE(page->canLeave(true));
    EXPECT_EQ(namesIn(documents), std::set<std::string>{"letter.txt"});
    EXPECT_FALSE(fs::exists(world->root / "Documents.flmprj"));
    ASSERT_EQ(page->errors.size(), 1u);
    EXPECT_NE(page->errors[0].Find(wxString::FromUTF8(documents.string())), wxNOT_FOUND) << page->errors[0];
    // Holds when the result has no project file as well as when it names one that was not written.
    EXPECT_FALSE(result->getProjectFile().IsOk() && result->getProjectFile().FileExists());
}

TEST_F(PreviewPage, AFolderOfAnEarlierSaveGoesToTheTrashAndTheNewOneIsMarked) {
    threePictures();
    const fs::path folder = world->root / "Holiday";
    fs::create_directories(folder);
    // The marker is what sets this folder apart from the user's own one in the test before: with
    // it, the folder may be replaced.
    std::ofstream(folder / med::kRecordingsMarker) << "frameloom\n";
    std::ofstream(folder / "old.jpg") << "old";
    page->chosen = wxString::FromUTF8((world->root / "Holiday").string());  // the extension is added
    control<wxCheckBox>("SaveSlideshow")->SetValue(true);
    ASSERT_TRUE(page->canLeave(true)) << (page->errors.empty() ? wxString() : page->errors[0]);
    EXPECT_EQ(result->getProjectFile().GetFullName(), "Holiday.flmprj");
    EXPECT_TRUE(fs::exists(world->root / "Holiday.flmprj"));
    // The folder is read after the save, so the marker found here belongs to the new folder, and
    // old.jpg must not have been mixed with the new copies.
    const auto names = namesIn(folder);
    EXPECT_FALSE(names.count("old.jpg"));
    EXPECT_TRUE(names.count(med::kRecordingsMarker));
    EXPECT_TRUE(names.count("b.jpg"));
}

TEST_F(PreviewPage, ACancelledSaveDialogAndBackWriteNothing) {
    threePictures();
    control<wxCheckBox>("SaveSlideshow")->SetValue(true);
    EXPECT_FALSE(page->canLeave(true));
    EXPECT_EQ(page->dialogs, 1);
    EXPECT_TRUE(page->canLeave(false));
    // Still one: going back does not ask for a target, even with the box ticked.
    EXPECT_EQ(page->dialogs, 1);
    EXPECT_EQ(result->getProjectFile().GetFullPath(), wxString());
    // Neither step may fall back to writing the working project in the temporary folder.
    EXPECT_FALSE(fs::exists(temp / "SimpleProject"));
    EXPECT_TRUE(page->errors.empty());
}

TEST_F(PreviewPage, AFailingFolderOrProjectWriteShowsTheReasonAndKeepsThePage) {
    threePictures();
    // A file in the way of the picture folder, and one in the way of the project file.
    const fs::path blocked = world->root / "blocked";
    fs::create_directories(blocked);
    // For Show.flmprj the copies need a folder named Show. A plain file has that name, so creating
    // the folder fails with EEXIST, whose text the message must contain.
    std::ofstream(blocked / "Show") << "a file, not a folder";
    page->chosen = wxString::FromUTF8((blocked / "Show.flmprj").string());
    control<wxCheckBox>("SaveSlideshow")->SetValue(true);
    EXPECT_FALSE(page->canLeave(true));
    ASSERT_EQ(page->errors.size(), 1u);
    EXPECT_NE(page->errors[0].Find(systemText(EEXIST)), wxNOT_FOUND) << page->errors[0];

    // This time the name for the copies is free, but a directory sits where the project file
    // should go, so the failure comes at the later step of writing the project.
    fs::create_directories(world->root / "taken" / "Show.flmprj");
    page->chosen = wxString::FromUTF8((world->root / "taken" / "Show.flmprj").string());
    EXPECT_FALSE(page->canLeave(true));
    // The list of errors is not cleared between the attempts, so the second failure is entry 1.
    ASSERT_EQ(page->errors.size(), 2u);
    EXPECT_NE(page->errors[1].Find("Show.flmprj"), wxNOT_FOUND) << page->errors[1];
    EXPECT_TRUE(fs::is_directory(world->root / "taken" / "Show.flmprj"));
    // After two failed attempts the result still has no project file: the path is handed over only
    // on success.
    EXPECT_EQ(result->getProjectFile().GetFullPath(), wxString());
}

// Root's file accesses checked as another user's, on this thread only: the kernel drops the file
// capabilities while the file-system user is not root.
class CFilesAsUser {
public:
    // setfsuid returns the previous user whether or not the change worked, so the value serves for
    // restoring but tells nothing about success. That is what took is for.
    explicit CFilesAsUser(uid_t user) : m_previous(uid_t(::setfsuid(user))) {}
    ~CFilesAsUser() { ::setfsuid(m_previous); }
    // An id of -1 is not valid, so this call changes nothing and returns the user in force now,
    // which is compared with the one wanted.
    bool took(uid_t user) const { return uid_t(::setfsuid(uid_t(-1))) == user; }

private:
    uid_t m_previous;
};

TEST_F(PreviewPage, AReadOnlyTargetFolderKeepsThePage) {
    threePictures();
    // Root may write into a folder despite its mode 0555, so without another file-system user the
    // save would succeed and the test would prove nothing.
    const bool root = ::geteuid() == 0;
    // As root the pictures must stay readable for the other user: only the locked folder may fail.
    if (root) fs::permissions(world->root, fs::perms(0755));
    const fs::path locked = world->root / "locked";
    fs::create_directories(locked);
    ::chmod(locked.c_str(), 0555);
    page->chosen = wxString::FromUTF8((locked / "Show.flmprj").string());
    control<wxCheckBox>("SaveSlideshow")->SetValue(true);
    {
        // Filled only for root. The end of the block puts root back before the mode is restored
        // and the folder read, and leaving by the skip below restores it as well.
        std::optional<CFilesAsUser> user;
        if (root) {
            user.emplace(65534);
            if (!user->took(65534)) GTEST_SKIP() << "the file-system user does not change";
        }
        EXPECT_FALSE(page->canLeave(true));
    }
    ::chmod(locked.c_str(), 0755);
    ASSERT_EQ(page->errors.size(), 1u);
    EXPECT_NE(page->errors[0].Find(systemText(EACCES)), wxNOT_FOUND) << page->errors[0];
    // The failure must come before anything is left in the folder, including a directory for the
    // copies.
    EXPECT_TRUE(namesIn(locked).empty());
}

TEST_F(PreviewPage, TheRandomControlsFollowTheFixedChoices) {
    // A true in the first two fields means the user fixed that choice. Only what is not fixed can
    // be drawn again: with a fixed movement and no fixed transition, the text names the
    // transitions alone.
    struct {
        bool transition, kenBurns;
        bool buttonShown;
        const char* text;
    } cases[] = {
        {true, true, false, ""},
        {false, true, true, "Transition effects will be randomly reselected"},
        {true, false, true, "The Ken Burns effect will be randomly reselected"},
        {false, false, true, "Transition effects and the Ken Burns effect will be randomly reselected"},
    };
    auto transition = vesk::create<CTestTransition>();
    auto movement = vesk::create<med::CKenBurnsParams>();
    for (const auto& c : cases) {
        result->setFixedTransition(c.transition ? transition : nullptr);
        result->setFixedKenBurns(c.kenBurns ? movement : nullptr);
        // The controls are brought up to date when the page is shown, so each case shows it again
        // after changing the result.
        page->onShown(true);
        auto* button = control<wxButton>("RandomButton");
        EXPECT_EQ(button->IsShown(), c.buttonShown) << c.text;
        EXPECT_EQ(button->IsEnabled(), c.buttonShown) << c.text;
        wxString text = control<wxStaticText>("RandomText")->GetLabel();
        // The label may be wrapped to the width of the page. Turning the breaks back into spaces
        // makes the comparison independent of the font.
        text.Replace("\n", " ");
        EXPECT_EQ(text.utf8_string(), c.text);
    }
}

TEST_F(PreviewPage, ThePollTimerTurnsThePlayButtonOffOnceThePlayerStopped) {
    auto* button = control<med::CDivadAvidavBitmapToggleButton>("PlayStopButton");
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->GetValue());
    // Sets up the state just after a playback has ended: the button is down and the timer runs,
    // but the player is stopped. One tick must then put both right.
    button->SetValue(true);
    page->getPollTimer().Start(500);
    ASSERT_TRUE(page->getPreview()->isStopped());
    tick();
    EXPECT_FALSE(button->GetValue());
    EXPECT_FALSE(page->getPollTimer().IsRunning());
}

TEST_F(PreviewPage, TheRandomButtonDrawsANewSeedAndTheSameSeedTheSamePreview) {
    threePictures();
    // Caption documents draw fresh element ids on every write; only the drawn choices matter here.
    for (const auto& item : result->getPictureItems()) item->setCaption(wxString());
    result->setRandomSeed(7);
    wxString video1, audio1, video2, audio2;
    page->buildTracklists(video1, audio1);
    // The second build has no new seed set before it, so equal texts also show that building
    // leaves the seed in the result as it was.
    page->buildTracklists(video2, audio2);
    EXPECT_EQ(video1.utf8_string(), video2.utf8_string());
    EXPECT_EQ(audio1.utf8_string(), audio2.utf8_string());
    EXPECT_NE(video1, wxString());
    auto* button = control<wxButton>("RandomButton");
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    // The click does more than draw a seed: it also starts the preview, which the button's state
    // and the running timer show below.
    button->GetEventHandler()->ProcessEvent(click);
    EXPECT_NE(result->getRandomSeed(), 7u);
    EXPECT_TRUE(control<med::CDivadAvidavBitmapToggleButton>("PlayStopButton")->GetValue());
    EXPECT_TRUE(page->getPollTimer().IsRunning());
    // Leaving backwards has to end the preview too, or the timer would go on polling for a page no
    // longer in view.
    EXPECT_TRUE(page->canLeave(false));
    EXPECT_FALSE(control<med::CDivadAvidavBitmapToggleButton>("PlayStopButton")->GetValue());
    EXPECT_FALSE(page->getPollTimer().IsRunning());
    EXPECT_TRUE(page->getPreview()->isStopped());
}


TEST_F(PreviewPage, APlaybackThatEndsByItselfTurnsThePlayButtonOff) {
    std::vector<vesk::P<med::CNewProjectWizardItem>> items;
    for (const char* name : {"red.jpg", "green.jpg"}) {
        const fs::path file = world->root / "shown" / name;
        fs::create_directories(file.parent_path());
        // The player has to decode these files, so they are real images, unlike the stubs made by
        // picture.
        wxImage image(64, 36);
        image.SetRGB(wxRect(0, 0, 64, 36), name[0] == 'r' ? 255 : 0, name[0] == 'g' ? 255 : 0, 0);
        ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_JPEG));
        items.push_back(vesk::create<med::CNewProjectWizardItem>(nullptr, wxFileName(wxString::FromUTF8(file.string())), false));
    }
    result->setPictureItems(items);
    // Short times keep the run brief, with the transition still shorter than a picture.
    result->setPictureDuration(1);
    result->setTransitionDuration(0.5);
    wizard->SetSize(800, 600);
    wizard->Show();
    page->SetSize(wizard->GetClientSize());
    page->Show();
    auto* preview = page->getPreview();
    auto* button = control<med::CDivadAvidavBitmapToggleButton>("PlayStopButton");
    ASSERT_TRUE(button);
    button->SetValue(true);
    // SetValue only changes the look of the button. The event a click would send is built by hand,
    // with 1 as its value for the pressed state.
    wxCommandEvent toggle(wxEVT_TOGGLEBUTTON, button->GetId());
    toggle.SetEventObject(button);
    toggle.SetInt(1);
    button->GetEventHandler()->ProcessEvent(toggle);
    ASSERT_FALSE(preview->isStopped()) << "the player takes the slideshow";
    EXPECT_TRUE(page->getPollTimer().IsRunning());
    // The slideshow runs for a few seconds; a loaded machine may take longer.
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return !button->GetValue(); }, 120000, true))
        << "still playing at " << preview->getPosition();
    EXPECT_TRUE(preview->isStopped());
    // Longer than the one second of a single picture, so the slideshow cannot have consisted of
    // the first picture alone.
    EXPECT_GT(preview->getDuration(), 1.0);
    EXPECT_FALSE(page->getPollTimer().IsRunning());
}

}  // namespace

// The image handlers must be registered before the tests run, because the playback test saves its
// pictures as JPEG through wxImage.
int main(int argc, char** argv) {
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med_previewpage_test", g_root);
}
