// Adding media: the worker opens pictures one after the other from the insertion time, lays music under
// them and lists what it could not open, with every window call made on the GUI thread.
#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/xrc/xmlres.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../../vesk/test/pump_support.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/SkinManager.h"
#include "med/editor/FileAddThread.h"
#include "med/timeline/TrackListBoxItems.h"
#include "med/controls/ProgramMessage.h"
#include "med_test_support.h"
#include "tracklist_test_support.h"

namespace fs = std::filesystem;

namespace {

fs::path g_root;
const wxString kSkin = MED_BIN_DIR "/skins/default";

// Gives the list the one method it needs to be created. These tests look at the rows and write no
// track list.
class CPlainTrackList : public med::CTrackListBox {
public:
    using CTrackListBox::CTrackListBox;
    void writeTracklist(med::ITracklistWriter*) override {}
};

class CMenuListener : public med::ITracklistBoxMenuListener {
public:
    void onAddAtTime(double) override {}
    void onAddBlankAtTime(double) override {}
    void onEdit() override {}
};

// Answers every dialog without showing it and writes down its title and message.
class CBoxHook : public wxModalDialogHook {
public:
    // The hook is active exactly as long as the object lives, so a test catches only the dialogs
    // opened after it declares one.
    CBoxHook() { Register(); }
    ~CBoxHook() override { Unregister(); }
    int Enter(wxDialog* dialog) override {
        titles.push_back(dialog->GetTitle().utf8_string());
        // A result other than wxID_NONE makes ShowModal return it at once without showing the
        // dialog, so the test does not hang waiting for a user.
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
    std::vector<std::string> titles;
};

class FileAdding : public ::testing::Test {
protected:
    void SetUp() override {
        // The XRC resource object is shared by the process, so one load serves every test of the
        // fixture.
        static bool loaded = false;
        if (!loaded) {
            wxXmlResource::Get()->InitAllHandlers();
            loaded = wxXmlResource::Get()->Load(kSkin + "/med.xrc");
        }
        ASSERT_TRUE(loaded);
        // The skin files have to be on disk before the manager is pointed at their folder.
        med::test::writeTrackListSkin(g_root / "skin");
        skin = std::make_unique<med::test::ScopedGlobal<med::CSkinManager>>(
            vesk::create<med::CSkinManager>(wxFileName::DirName((g_root / "skin").string()), wxFileName()));
        // Music lasts as many seconds as its name says.
        med::CMusicItem::setDurationSource([](const wxFileName& file) {
            // 40.mp3 lasts 40 seconds without having to exist. A name that is no number, such as
            // silence.mp3, leaves 0, which the tests use for a file without a length.
            double seconds = 0;
            file.GetName().ToCDouble(&seconds);
            return seconds;
        });
        music = vesk::create<med::CMusicManager>();
        frame = new wxFrame(nullptr, wxID_ANY, "adding", wxDefaultPosition, wxSize(900, 400));
        // The list gets the address of the menu listener, a member of the fixture, which therefore
        // lasts beyond the frame and its children.
        list = new CPlainTrackList(frame, &menu);
        list->SetSize(0, 0, 800, 300);
        frame->Show();
        vesk::test::pumpUntilQuiet(true);
    }
    void TearDown() override {
        frame->Destroy();
        vesk::test::pumpUntilQuiet(true);
        // The duration source is static and would outlive this fixture. It is taken back only
        // after the pump has deleted the windows and their items.
        med::CMusicItem::setDurationSource(nullptr);
    }

    static wxString picture(const std::string& name, bool valid = true) {
        const fs::path path = g_root / name;
        if (valid) {
            wxImage image(16, 12);
            image.SaveFile(path.string(), wxBITMAP_TYPE_JPEG);
        } else {
            // The extension still says jpg, so the worker takes the file for a picture, and it
            // fails only when it is opened.
            std::ofstream(path) << "\xff\xd8 not really a picture";
        }
        return wxString::FromUTF8(path.string());
    }

    // One run of the worker over the files, waited for as the window waits for it.
    void add(const std::vector<wxString>& files, double at, double duration = 5) {
        wxArrayString paths;
        for (const auto& f : files) paths.Add(f);
        // The lists of extensions decide what kind a file is. Videos stays empty, so an mp4
        // belongs to no kind.
        wxArrayString pictures, videos, audio;
        pictures.Add("jpg");
        audio.Add("mp3");
        auto done = vesk::createSignal();
        auto* status = new med::CMoviediscStatusFrame(frame, "fileopenanimation.anm");
        status->Show();
        auto* thread = new med::CFileAddThread(
            done,
            [this](const wxString& path, const wxArrayString&, const wxArrayString&, double length, double start,
                   med::CMoviediscStatusFrame*) {
                // Once false it stays false, so a single call from another thread is enough to
                // fail the check at the end.
                guiThreadOnly = guiThreadOnly && wxThread::IsMain();
                // Keeps the decoder's complaint about the broken picture out of the log. Returning
                // false is what reports the failure to the worker.
                wxLogNull quiet;
                if (!wxImage(path).IsOk()) return false;
                list->addPicture(wxFileName(path), length, start, true);
                return true;
            },
            status, paths, pictures, videos, audio, duration, at, list, music, &failed);
        ASSERT_EQ(thread->Run(), wxTHREAD_NO_ERROR);
        // The wait has to keep the event loop running: the worker has its window calls carried out
        // on this thread, so simply blocking here would leave both waiting for each other.
        ASSERT_TRUE(vesk::test::pumpEvents([&] { return done->isSet(); }, 60000, false));
        // The worker holds this frame, so it may go only after the signal is set.
        status->Destroy();
    }
    std::vector<std::pair<double, double>> pictureSpans() {
        std::vector<std::pair<double, double>> spans;
        for (int i = 0; i < list->getPictureRow()->getItemCount(); ++i)
            spans.emplace_back(list->getPictureRow()->getItem(i)->getFrom(), list->getPictureRow()->getItem(i)->getTo());
        return spans;
    }
    std::vector<std::pair<double, double>> musicSpans() {
        std::vector<std::pair<double, double>> spans;
        for (int i = 0; i < list->getMusicRow()->getItemCount(); ++i)
            spans.emplace_back(list->getMusicRow()->getItem(i)->getFrom(), list->getMusicRow()->getItem(i)->getTo());
        return spans;
    }
    static void expectSpans(const std::vector<std::pair<double, double>>& got,
                            const std::vector<std::pair<double, double>>& expected) {
        // Stops before the loop if the counts differ, since the loop reads both lists by the same
        // index.
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, expected[i].first, 1e-9) << i;
            EXPECT_NEAR(got[i].second, expected[i].second, 1e-9) << i;
        }
    }

    std::unique_ptr<med::test::ScopedGlobal<med::CSkinManager>> skin;
    med::test::ScopedDpi dpi{96};
    vesk::P<med::CMusicManager> music;
    CMenuListener menu;
    wxFrame* frame = nullptr;
    CPlainTrackList* list = nullptr;
    // The worker writes here through a pointer. The list is not emptied between runs, so a second
    // add() in the same test appends to it.
    std::vector<wxString> failed;
    bool guiThreadOnly = true;
};

TEST_F(FileAdding, PicturesFollowEachOtherFromTheInsertionTime) {
    add({picture("a.jpg"), picture("b.jpg"), picture("c.jpg")}, 10);
    // The starts lie 0.002 apart and each picture keeps its 5 seconds: the third begins at 10 + 2
    // * 0.002 = 10.004 and ends at 15.004.
    expectSpans(pictureSpans(), {{10, 15}, {10.002, 15.002}, {10.004, 15.004}});
    EXPECT_TRUE(failed.empty());
    EXPECT_TRUE(guiThreadOnly);
}

TEST_F(FileAdding, AppendingStartsAtTheEndOfTheTimeline) {
    list->addPicture(wxFileName(picture("first.jpg")), 30, 0, true);
    // A negative time asks for appending. The picture already there covers 0 to 30, so the new one
    // has to start at 30.
    add({picture("next.jpg")}, -1);
    ASSERT_EQ(pictureSpans().size(), 2u);
    EXPECT_NEAR(pictureSpans()[1].first, 30, 1e-9);
}

TEST_F(FileAdding, ACorruptPictureIsListedAndTheOthersAreStillAdded) {
    add({picture("good.jpg"), picture("broken.jpg", false), picture("fine.jpg")}, 0);
    EXPECT_EQ(pictureSpans().size(), 2u);
    ASSERT_EQ(failed.size(), 1u);
    // Only the name is listed, without the folder.
    EXPECT_EQ(failed[0], "broken.jpg");
    CBoxHook boxes;
    med::showOpenFailures(frame, failed);
    ASSERT_EQ(boxes.titles.size(), 1u);
    EXPECT_EQ(boxes.titles[0], "Error while opening");
    // An empty list must open no dialog, so the number of titles stays at 1.
    med::showOpenFailures(frame, {});
    EXPECT_EQ(boxes.titles.size(), 1u);
}

TEST_F(FileAdding, MusicFillsTheTimelineAndWhatFindsNoRoomIsDropped) {
    list->addPicture(wxFileName(picture("long.jpg")), 60, 0, true);
    // Audio comes after the pictures whatever its place in the list; it starts where the first picture does.
    add({g_root.string() + "/40.mp3", picture("short.jpg"), g_root.string() + "/30.mp3", g_root.string() + "/25.mp3"},
        0, 5);
    // The timeline is 60 long. The first piece takes 0 to 40, the 30 second one is cut to the 20
    // that remain, and the 25 second one finds the cursor at the end and is left out.
    expectSpans(musicSpans(), {{0, 40}, {40, 60}});
    // The dropped piece is not registered with the manager either, and the next check shows that
    // it does not count as a failure.
    EXPECT_EQ(music->getCount(), 2);
    EXPECT_TRUE(failed.empty());
}

TEST_F(FileAdding, MusicWithoutPicturesOrLengthIsLeftOutAndWhatHasNoLengthIsNamed) {
    // Without pictures the timeline has no length to fill, so the music is dropped silently. The
    // second half differs: there is room for it, but the file has no length of its own, and that
    // is reported.
    add({g_root.string() + "/40.mp3"}, 0);
    EXPECT_TRUE(musicSpans().empty());
    EXPECT_TRUE(failed.empty());
    list->addPicture(wxFileName(picture("p.jpg")), 10, 0, true);
    add({g_root.string() + "/silence.mp3"}, 0);
    EXPECT_TRUE(musicSpans().empty());
    EXPECT_EQ(failed, std::vector<wxString>{"silence.mp3"});
}

TEST_F(FileAdding, AFileOfAKindTheWindowDoesNotTakeIsNamed) {
    // The file does not exist, but its extension already rules it out. The picture after it is
    // still added, so the run does not stop there.
    add({picture("first.jpg"), g_root.string() + "/holiday.mp4", picture("second.jpg")}, 0);
    EXPECT_EQ(pictureSpans().size(), 2u);
    EXPECT_EQ(failed, std::vector<wxString>{"holiday.mp4"});
}

TEST_F(FileAdding, ShortMusicNeverStartsBeforeZeroNorEndsPastTheTimeline) {
    // For cursor 40, length 30 and total 60, the music starts at 40 and is cut to 60 - 40 = 20. A
    // cursor at the total places nothing, and one below 0 is moved to 0 with the full length kept.
    const struct {
        double cursor, length, total;
        bool placed;
        double start, duration;
    } cases[] = {
        {0, 40, 60, true, 0, 40},
        {40, 30, 60, true, 40, 20},
        {58, 30, 60, true, 55, 5},  // less than 5 s left: 5 s ending at the end
        {0, 30, 3, true, 0, 3},     // a timeline under 5 s: all of it, from 0
        {60, 30, 60, false, 0, 0},
        {-2, 10, 60, true, 0, 10},
    };
    for (const auto& c : cases) {
        // -1 is no valid result, so a placement that forgets to write one of the two values fails
        // the comparisons below.
        double start = -1, duration = -1;
        EXPECT_EQ(med::CFileAddThread::placeMusic(c.cursor, c.length, c.total, start, duration), c.placed) << c.cursor;
        if (!c.placed) continue;
        EXPECT_DOUBLE_EQ(start, c.start) << c.cursor;
        EXPECT_DOUBLE_EQ(duration, c.duration) << c.cursor;
    }
    // The case of a timeline under 5 seconds once more, this time through the worker: 30 seconds
    // of music over a picture of 3 end up as 0 to 3.
    list->addPicture(wxFileName(picture("brief.jpg")), 3, 0, true);
    add({g_root.string() + "/30.mp3"}, 0);
    expectSpans(musicSpans(), {{0, 3}});
}

}  // namespace

int main(int argc, char** argv) {
    // The tests write and read JPEG files, which needs the image handlers to be registered first.
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med_fileadd_test", g_root);
}
