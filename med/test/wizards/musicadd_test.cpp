// Analysing chosen music on a worker under the status frame: the items in order, the files that failed
// named in one box, Abort keeping what was finished, and the windows kept from input meanwhile.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "../../../vesk/test/pump_support.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/MessageDialog.h"
#include "med/media/MusicAddThread.h"
#include "med_test_support.h"
#include "vesk/Array.h"
#include "vesk/Pathes.h"

namespace fs = std::filesystem;

namespace {

// Handed to runInPrivateHome in main. The names in the tests are resolved against it.
fs::path g_root;
const wxString kSkin = MED_BIN_DIR "/skins/default";

// Answers every box without showing it and keeps its caption and text.
class CBoxHook : public wxModalDialogHook {
public:
    // The hook works for as long as the object lives, so a test has to create it before the call
    // that may open a box.
    CBoxHook() { Register(); }
    ~CBoxHook() override { Unregister(); }
    // Any return value other than wxID_NONE keeps the dialog from being shown and becomes the
    // result of its ShowModal.
    int Enter(wxDialog* dialog) override {
        // The once-per-run notice about files off the local disk (the test folder may count as such).
        if (dialog->GetTitle().StartsWith("Added files from external")) return wxID_OK;
        captions.push_back(dialog->GetTitle().utf8_string());
        // The skinned box keeps its text in a label, the plain wx box in its message. A dialog of
        // another kind adds a caption but no text, so the two lists need not be equally long.
        if (auto* box = dynamic_cast<common::skin::CSkinnedMessageDialog*>(dialog))
            texts.push_back(box->getMessageLabel()->GetLabel().utf8_string());
        else if (auto* plain = dynamic_cast<wxMessageDialogBase*>(dialog))
            texts.push_back(plain->GetMessage().utf8_string());
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
    std::vector<std::string> captions, texts;
};

// A destroyed frame stays in the list of top-level windows until its deletion has run, so a test
// must pump events before it expects null here.
med::CMoviediscStatusFrame* openStatusFrame() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* frame = dynamic_cast<med::CMoviediscStatusFrame*>(window)) return frame;
    return nullptr;
}

class MusicAdding : public ::testing::Test {
protected:
    void SetUp() override {
        // Loading is done once per process. A failed load leaves the flag false, so the next test
        // tries again.
        static bool loaded = false;
        if (!loaded) {
            wxXmlResource::Get()->InitAllHandlers();
            loaded = wxXmlResource::Get()->Load(kSkin + "/med.xrc");
        }
        ASSERT_TRUE(loaded);
        // A file lasts as many seconds as its name says; "boom" raises, "abort" presses Abort first.
        med::CMusicItem::setDurationSource([this](const wxFileName& file) {
            // Noted before anything else happens, so files that raise or abort are listed too. The
            // worker writes this list, and the tests read it after the run has ended.
            calls.push_back(file.GetName().utf8_string());
            if (file.GetName() == "boom") throw std::runtime_error("decoder failure");
            if (file.GetName() == "abort") pressAbortOnGui();
            // A name that is no number gives 0, which the tests treat like a file that can't be
            // opened: both "0" and "x" end up among the failed ones.
            double seconds = 0;
            file.GetName().ToCDouble(&seconds);
            return seconds;
        });
        frame = new wxFrame(nullptr, wxID_ANY, "music", wxDefaultPosition, wxSize(400, 300));
        frame->Show();
        vesk::test::pumpUntilQuiet(true);
    }
    void TearDown() override {
        // The source is static and its lambda holds this fixture, so it has to be removed before
        // the fixture goes. Later tests then read real files again.
        med::CMusicItem::setDurationSource(nullptr);
        frame->Destroy();
        vesk::test::pumpUntilQuiet(true);
    }

    // Runs on the worker: the GUI thread notes what it sees and presses Abort; the worker goes on after.
    void pressAbortOnGui() {
        // Lives on the worker's stack and is captured by reference. That holds only because the
        // loop at the end does not let the worker leave before the flag is set.
        std::atomic<bool> pressed{false};
        // Needs the GUI thread to process events meanwhile. Called on the GUI thread itself, this
        // method would wait for ever.
        wxTheApp->CallAfter([this, &pressed] {
            auto* status = openStatusFrame();
            statusSeen = status != nullptr;
            ownerDisabledMeanwhile = !frame->IsEnabled();
            statusEnabledMeanwhile = status && status->IsEnabled();
            if (status) {
                wxCommandEvent click(wxEVT_BUTTON, status->getAbortButton()->GetId());
                click.SetEventObject(status->getAbortButton());
                status->getAbortButton()->GetEventHandler()->ProcessEvent(click);
            }
            // Set last, after all the notes are taken, and also when no status frame was found,
            // since the worker would otherwise never go on.
            pressed = true;
        });
        while (!pressed) wxMilliSleep(1);
    }

public:
    // Public because the engine test does not use this fixture but needs the same list of URIs.
    static vesk::P<vesk::IArray> urisOf(const std::vector<std::string>& names) { return uris(names); }

protected:
    static vesk::P<vesk::IArray> uris(const std::vector<std::string>& names) {
        auto array = vesk::createArray();
        // The files need not exist for the fixture's own tests, as the duration source looks at
        // nothing but the name.
        for (const auto& name : names) array->add(vesk::pathToURI(vesk::String::fromStdString((g_root / name).string())).get());
        return array;
    }
    std::vector<std::string> add(const std::vector<std::string>& names) {
        taken.clear();
        // The items arrive twice, through the callback and as the return value, and both must give
        // the same files in the same order.
        auto items = med::addMusicFiles(frame, frame, uris(names), [this](const std::vector<vesk::P<med::CMusicItem>>& got) {
            statusShownAtTakeOver = openStatusFrame() != nullptr;
            for (const auto& item : got) taken.push_back(item->getFileName().GetFullName().utf8_string());
        });
        // Lets the status frame's deletion finish, so that the tests can look for leftover windows
        // afterwards.
        vesk::test::pumpUntilQuiet(true);
        std::vector<std::string> names2;
        for (const auto& item : items) names2.push_back(item->getFileName().GetFullName().utf8_string());
        EXPECT_EQ(names2, taken);
        return names2;
    }

    wxFrame* frame = nullptr;
    std::vector<std::string> calls, taken;
    bool statusSeen = false, ownerDisabledMeanwhile = false, statusEnabledMeanwhile = false;
    bool statusShownAtTakeOver = false;
};

TEST_F(MusicAdding, ACorruptFileIsNamedAndTheOthersComeInTheirOrder) {
    CBoxHook boxes;
    // The expected order is that of the input: 40 stays before 25, and the 0 between them drops
    // out.
    EXPECT_EQ(add({"40.mp3", "0.mp3", "25.wav"}), (std::vector<std::string>{"40.mp3", "25.wav"}));
    EXPECT_TRUE(statusShownAtTakeOver);
    ASSERT_EQ(boxes.captions, std::vector<std::string>{"Error while opening"});
    EXPECT_NE(boxes.texts[0].find("couldn't be opened"), std::string::npos);
    // This text would also be found at the end of "40.mp3", so the next check, that 40.mp3 is not
    // named at all, is what makes it certain.
    EXPECT_NE(boxes.texts[0].find("0.mp3\n"), std::string::npos);
    EXPECT_EQ(boxes.texts[0].find("40.mp3"), std::string::npos);
    EXPECT_EQ(openStatusFrame(), nullptr);
}

TEST_F(MusicAdding, AFileThatRaisesIsNamedAndTheRunGoesOn) {
    CBoxHook boxes;
    // The exception is thrown on the worker. It must cost only its own file, and 12.mp3 after it
    // is still analysed.
    EXPECT_EQ(add({"boom.mp3", "12.mp3"}), std::vector<std::string>{"12.mp3"});
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find("boom.mp3\n"), std::string::npos);
}

TEST_F(MusicAdding, AbortDuringTheSecondOfFiveKeepsTheFirstOnly) {
    CBoxHook boxes;
    EXPECT_EQ(add({"10.mp3", "abort.mp3", "20.mp3", "30.mp3", "40.mp3"}), std::vector<std::string>{"10.mp3"});
    // The three files after the aborted one were never asked for their duration. The aborted one
    // is neither kept nor reported as failed, hence no box.
    EXPECT_EQ(calls, (std::vector<std::string>{"10", "abort"}));
    EXPECT_TRUE(boxes.captions.empty());
    // Meanwhile the window behind was kept from input and the status frame was not.
    EXPECT_TRUE(statusSeen);
    EXPECT_TRUE(ownerDisabledMeanwhile);
    EXPECT_TRUE(statusEnabledMeanwhile);
    EXPECT_TRUE(frame->IsEnabled());
}

TEST_F(MusicAdding, AnEmptyListShowsAndDestroysTheFrameWithoutAMessage) {
    CBoxHook boxes;
    EXPECT_TRUE(add({}).empty());
    // The callback runs even without files, since this flag is set only there.
    EXPECT_TRUE(statusShownAtTakeOver);
    EXPECT_TRUE(boxes.captions.empty());
    EXPECT_EQ(openStatusFrame(), nullptr);
}

// Keeps the progress reports instead of showing them.
class CCountingStatus : public med::CMoviediscStatusFrame {
public:
    using CMoviediscStatusFrame::CMoviediscStatusFrame;
    void setProgress(int current, int total) override { reports.emplace_back(current, total); }
    std::vector<std::pair<int, int>> reports;
};

TEST_F(MusicAdding, ProgressCountsFromOneToTheNumberOfFiles) {
    auto* status = new CCountingStatus(frame, "filemusicopenanimation.anm");
    std::vector<vesk::P<med::CMusicItem>> items;
    std::vector<wxFileName> failed;
    // Calls analyse without addMusicFiles around it, so the failed files come back in a list and
    // no box appears.
    med::CMusicAddThread::analyse(status, uris({"1.mp3", "x.mp3", "3.mp3"}), items, failed);
    // The file that fails counts as well: x.mp3 is reported as 2 of 3 like any other.
    EXPECT_EQ(status->reports, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    EXPECT_EQ(items.size(), 2u);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].GetFullName(), "x.mp3");
    status->Destroy();
}

// The durations the media layer reads, through the worker, for files ffmpeg writes.
TEST(MusicAddingWithTheEngine, DurationsOfRealFilesAndADamagedOne) {
    if (std::system("command -v ffmpeg >/dev/null") != 0) GTEST_SKIP() << "ffmpeg missing";
    auto app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(MED_BIN_DIR));
    // Puts the application in the global slot for this test only. There is no fixture here to set
    // it up or take it away.
    med::test::ScopedGlobal<med::CDivadAvidavApp> scoped(app);
    app->setLogManager(vesk::create<med::test::CRecordingLog>());
    // Returns the bare name, so that a call can stand directly in the table of expected durations.
    const auto make = [](const std::string& name, const std::string& input) {
        const std::string path = (g_root / name).string();
        EXPECT_EQ(std::system(("ffmpeg -v error -nostdin -y " + input + " '" + path + "' 2>/dev/null").c_str()), 0) << name;
        return name;
    };
    // Holds only the files whose length is known exactly; vbr.mp3 is left out and checked for a
    // positive length alone.
    const std::vector<std::pair<std::string, double>> expected = {
        {make("song.wav", "-f lavfi -i sine=f=440:d=2.5"), 2.5},
        {make("cbr.mp3", "-f lavfi -i sine=f=440:d=3 -c:a libmp3lame -b:a 128k"), 3},
    };
    // A VBR file without a Xing header is accepted; its length is the media layer's estimate.
    make("vbr.mp3", "-f lavfi -i sine=f=440:d=4 -c:a libmp3lame -q:a 4 -write_xing 0");
    { std::ofstream(g_root / "damaged.mp3") << "ID3 this is no audio at all"; }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "engine");
    auto* status = new med::CMoviediscStatusFrame(frame, "filemusicopenanimation.anm");
    std::vector<vesk::P<med::CMusicItem>> items;
    std::vector<wxFileName> failed;
    // The damaged file stands second on purpose. The items after it move up, so the first two
    // match the table by index and vbr.mp3 comes last.
    med::CMusicAddThread::analyse(status, MusicAdding::urisOf({"song.wav", "damaged.mp3", "cbr.mp3", "vbr.mp3"}), items,
                                  failed);
    ASSERT_EQ(items.size(), expected.size() + 1);
    EXPECT_EQ(items.back()->getFileName().GetFullName(), "vbr.mp3");
    EXPECT_GT(items.back()->getDuration(), 0);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(items[i]->getFileName().GetFullName().utf8_string(), expected[i].first);
        // Allows a tenth of a second either way, so 2.9 to 3.1 passes for the three-second file.
        EXPECT_NEAR(items[i]->getDuration(), expected[i].second, 0.1) << expected[i].first;
    }
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].GetFullName(), "damaged.mp3");
    status->Destroy();
    frame->Destroy();
    vesk::test::pumpUntilQuiet(true);
}

}  // namespace

int main(int argc, char** argv) {
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med_musicadd_test", g_root);
}
