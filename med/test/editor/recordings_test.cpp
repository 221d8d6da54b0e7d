// Narration recordings: the manager's list and files, the editor's recordings list, and the recording
// dialog driven through its buttons with a tone input device (default names, renaming, closing) and with
// ALSA's null capture through PortAudio.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include "audio_test_support.h"
#include "common/skin/SkinnedMessageDialog.h"
#include "med/services/DivadAvidavApp.h"
#include "med/dialogs/RecordDialog.h"
#include "med/editor/RecordingList.h"
#include "med/media/RecordingManager.h"
#include "med_test_support.h"
#include "vesk/Array.h"
#include "vesk/Pathes.h"
#include "vesk/media/win32/System.h"
#include "../../../vesk/test/pump_support.h"

namespace fs = std::filesystem;

namespace {

// Main hands this to runInPrivateHome. The tests build paths under it for files that must lie
// outside the recordings folder.
fs::path g_root;
// Created once by SetUpTestSuite and shared by the tests, so whatever a test leaves in the manager
// or the device settings has to be cleared in SetUp and TearDown.
vesk::P<med::CDivadAvidavApp> g_app;

// Creates missing parent folders first, because an ofstream does not. An existing file is
// truncated, and the temporary stream closes at the end of its statement, so the bytes are on disk
// when this returns.
void touch(const fs::path& file, const std::string& bytes = "x") {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}
// A file that cannot be opened reads as an empty string, just like an empty one, so compare the
// result with non-empty text.
std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
// The path need not exist: several tests list files they never write, and the duration source set
// in SetUp answers without looking at the file.
vesk::P<med::CMusicItem> item(const fs::path& file) {
    return vesk::create<med::CMusicItem>(wxFileName(wxString::FromUTF8(file.string())), 0.0, 1.0);
}

// A media system whose inputs are the test's devices.
class CFakeMediaSystem : public vesk::CObject, public virtual vesk::media::ISystem {
public:
    void reinitialize() override {}
    // Builds a new array on each call, in the order of devices, so a device pushed later shows up
    // in the next call.
    vesk::P<vesk::IArray> getAudioInDevices() override {
        auto list = vesk::createArray();
        for (const auto& device : devices) list->add(device.get());
        return list;
    }
    vesk::P<vesk::IArray> getAudioOutDevices() override { return nullptr; }
    // With no default input, the list above is the only place the dialog can get a device from.
    vesk::P<vesk::media::IAudioInDevice> getDefaultAudioInDevice() override { return nullptr; }
    vesk::P<vesk::media::IAudioOutDevice> getDefaultAudioOutDevice(bool) override { return nullptr; }
    std::vector<vesk::P<med::test::CToneDevice>> devices;
};

// Answers the message boxes the dialog asks and lets the dialog itself show.
class CBoxAnswers : public wxModalDialogHook {
public:
    // Registered for the object's lifetime. The tests declare it before the dialog, so it is in
    // place before the dialog shows and goes away after it.
    CBoxAnswers() { Register(); }
    ~CBoxAnswers() override { Unregister(); }
    // Returning wxID_NONE lets a dialog show; another value becomes ShowModal's result without the
    // dialog appearing. The record dialog passes untouched and uses up no answer. For other
    // dialogs the caption is noted and the next queued answer is taken, or wxID_OK once the queue
    // is empty.
    int Enter(wxDialog* dialog) override {
        if (dynamic_cast<med::CRecordDialog*>(dialog)) return wxID_NONE;
        captions.push_back(dialog->GetTitle().utf8_string());
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) messages.push_back(box->GetMessage().utf8_string());
        int answer = wxID_OK;
        if (!answers.empty()) {
            answer = answers.front();
            answers.erase(answers.begin());
        }
        // The skinned box answers only through its buttons: its button is pressed once it shows.
        if (auto* box = dynamic_cast<common::skin::CSkinnedMessageDialog*>(dialog)) {
            messages.push_back(box->getMessageLabel()->GetLabel().utf8_string());
            // Only queued here. It runs inside the box's own modal loop, which starts after Enter
            // has returned wxID_NONE.
            wxTheApp->CallAfter([box, answer] {
                wxButton* button = box->getButton(answer);
                if (!button) {
                    // Without this button the box would stay open and the test would hang in its
                    // modal loop, so the box is closed instead.
                    box->Close();
                    return;
                }
                wxCommandEvent press(wxEVT_BUTTON, button->GetId());
                press.SetEventObject(button);
                button->GetEventHandler()->ProcessEvent(press);
            });
            return wxID_NONE;
        }
        return answer;
    }
    void Exit(wxDialog*) override {}
    std::vector<std::string> captions, messages;
    // Taken from the front, one per dialog: {wxID_NO, wxID_YES} refuses the first question and
    // accepts the second.
    std::vector<int> answers;
};

// The rows' texts as the list control asks for them.
class CListProbe : public med::CRecordingList {
public:
    using CRecordingList::CRecordingList;
    // The list control's row callbacks are protected; these two wrappers call them directly,
    // without painting the list.
    wxString text(long row) const { return OnGetItemText(row, 0); }
    int image(long row) const { return OnGetItemImage(row); }
};

class Recordings : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (g_app) return;
        // ALSA lists only PCMs with a hint, and reads its configuration once: a hinted PCM over the null
        // plugin, before anything starts PortAudio.
        std::ofstream(fs::path(std::getenv("HOME")) / ".asoundrc")
            << "pcm.silence { type null hint { show on description \"Silence\" } }\n";
        g_app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(MED_BIN_DIR));
        // The global, the log manager and the language are all in place before onInit, so start-up
        // already runs with them.
        vesk::getGlobal<med::CDivadAvidavApp>() = g_app;
        g_app->setLogManager(vesk::create<med::test::CRecordingLog>());
        // The tests compare English captions, so the language is fixed here.
        g_app->getSettings().language = "en-us";
        ASSERT_TRUE(g_app->onInit());
    }
    void SetUp() override {
        manager = g_app->getRecordingManager();
        // Besides emptying the list, clear deletes the recordings folder, so each test starts with
        // the plain default name free.
        manager->clear();
        folder = g_app->getRecordingDir().GetPath().utf8_string();
        media = vesk::create<CFakeMediaSystem>();
        // Dialogs built from here on see the fake system. Tests add their devices before they
        // construct the dialog.
        scopedMedia = std::make_unique<med::test::ScopedGlobal<vesk::media::ISystem>>(media);
        // Each item counts as two seconds long whatever its file holds, which lets one-byte files
        // stand in for recordings.
        med::CMusicItem::setDurationSource([](const wxFileName&) { return 2.0; });
    }
    void TearDown() override {
        manager->clear();
        // The dialog stores the device it used in the application, which outlives the test.
        // Dropping it keeps one test's tone device out of the next test's dialog.
        g_app->setRecordingDevice(nullptr, wxString());
        scopedMedia.reset();
        // The source is static and shared by all items, so it must not stay set after the test.
        med::CMusicItem::setDurationSource(nullptr);
    }

    // Runs the dialog modally; the script runs inside its modal loop and must end it.
    int runDialog(med::CRecordDialog& dialog, std::function<void()> script) {
        // CallAfter queues the script, and ShowModal's loop then runs it. The lambda holds its own
        // copy of the script, while the script's references point at the test's locals, which stay
        // alive because ShowModal blocks until the dialog ends.
        dialog.CallAfter([script] { script(); });
        return dialog.ShowModal();
    }
    // The event is handled before this returns, so the caller can check the result on the next
    // line. Whether the button is enabled is not asked.
    static void click(wxWindow* dialog, const char* name) {
        auto* button = dynamic_cast<wxButton*>(wxWindow::FindWindowByName(name, dialog));
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_TRUE(button) << name;
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
    static void setName(wxWindow* dialog, const wxString& name) {
        // SetValue sends a text event as typing does, which ChangeValue would not. Names are given
        // without extension: "narration" ends up as narration.mp3.
        dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName("FilenameTextCtrl", dialog))->SetValue(name);
    }
    // Record, let the tone device hand over its two seconds, stop.
    void record(med::CRecordDialog& dialog) {
        click(&dialog, "RecordButton");
        // Stops here if recording did not start. The wait below has no time limit and would spin
        // forever on a device that delivers nothing.
        ASSERT_TRUE(dialog.getRecorder()->isRunning());
        while (!media->devices.front()->delivered) std::this_thread::yield();
        // The same button starts and stops, so this second click ends the recording.
        click(&dialog, "RecordButton");
        ASSERT_FALSE(dialog.getRecorder()->isRunning());
    }
    // Call it before constructing the dialog. The name comes back as "Tone [ALSA]" in the
    // application's settings.
    void addTone() { media->devices.push_back(vesk::create<med::test::CToneDevice>(44100, 2, 3, "Tone")); }
    std::vector<std::string> filesInFolder() const {
        std::vector<std::string> names;
        // A missing folder counts as empty; directory_iterator would throw on it.
        if (fs::exists(folder))
            for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        // The iteration order of a directory is unspecified, so names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }

    vesk::P<med::CRecordingManager> manager;
    fs::path folder;
    vesk::P<CFakeMediaSystem> media;
    std::unique_ptr<med::test::ScopedGlobal<vesk::media::ISystem>> scopedMedia;
};

TEST_F(Recordings, TheDefaultNameSkipsFilesOnDiskAndListedRecordings) {
    EXPECT_EQ(med::defaultRecordingName("med.CRecordDialog.filenameEmpty").GetFullName(), "slideshow.mp3");
    touch(folder / "slideshow.mp3");
    // This name is only listed: no file is written, and its folder is a different one. With
    // slideshow.mp3 taken on disk and slideshow1.mp3 by the list, the first free name is
    // slideshow2.mp3.
    manager->addRecording(item(g_root / "elsewhere" / "slideshow1.mp3"));
    const wxFileName name = med::defaultRecordingName("med.CRecordDialog.filenameEmpty");
    EXPECT_EQ(name.GetFullName(), "slideshow2.mp3");
    EXPECT_EQ(name.GetPath().utf8_string(), folder.string());
}

TEST_F(Recordings, TheManagerKeepsOneEntryPerFileAndFindsNamesInAnyFolder) {
    manager->addRecording(item(g_root / "a" / "a.mp3"));
    // Adding the same path again must not make a second entry, so three calls leave two.
    manager->addRecording(item(g_root / "a" / "a.mp3"));
    manager->addRecording(item(g_root / "b" / "b.mp3"));
    EXPECT_EQ(manager->traceCount(), 2);
    struct {
        // The lookup wants the whole file name with its extension and in the same case; "A.mp3"
        // and "a" both give -1.
        const char* name;
        int index;
    } cases[] = {{"a.mp3", 0}, {"b.mp3", 1}, {"A.mp3", -1}, {"a", -1}, {"c.mp3", -1}};
    for (const auto& c : cases) EXPECT_EQ(manager->indexOfFileName(c.name), c.index) << c.name;
}

TEST_F(Recordings, RemovingDeletesTheRemovedFileOnlyOnce) {
    const fs::path a = folder / "a.mp3", b = folder / "b.mp3";
    touch(a, "first");
    touch(b);
    manager->addRecording(item(a));
    manager->addRecording(item(b));
    // Takes the entry out of the list, deletes its file and remembers the entry as removed. The
    // entry for b.mp3 moves up to index 0.
    manager->removeAt(0);
    EXPECT_FALSE(fs::exists(a));
    ASSERT_EQ(manager->getCount(), 1);
    EXPECT_EQ(manager->getRemovedRecordings().size(), 1u);
    // A new recording takes the freed name; removing another one leaves it alone.
    touch(a, "second");
    manager->addRecording(item(a));
    // The list is now b, a, so index 0 is b. The removed list still names a.mp3 from the first
    // round, and the new file at that path must survive this second removal.
    manager->removeRecording(manager->getRecordingAt(0));
    EXPECT_FALSE(fs::exists(b));
    ASSERT_TRUE(fs::exists(a));
    EXPECT_EQ(contents(a), "second");
    ASSERT_EQ(manager->getCount(), 1);
    EXPECT_EQ(manager->getRecordingAt(0)->getFileName().GetFullName(), "a.mp3");
}

TEST_F(Recordings, CopyingLeavesExistingTargetsAndSkipsMissingSources) {
    const fs::path target = g_root / "project";
    touch(folder / "one.mp3", "one");
    touch(folder / "two.mp3", "two");
    touch(target / "two.mp3", "kept");
    // The missing file is listed first, so the test also shows that copying goes on to the
    // recordings after it.
    manager->addRecording(item(folder / "missing.mp3"));
    manager->addRecording(item(folder / "one.mp3"));
    manager->addRecording(item(folder / "two.mp3"));
    manager->copyRecordingsTo(wxFileName::DirName(wxString::FromUTF8(target.string())));
    EXPECT_EQ(contents(target / "one.mp3"), "one");
    EXPECT_EQ(contents(target / "two.mp3"), "kept");
    EXPECT_FALSE(fs::exists(target / "missing.mp3"));
    // The target lies under the shared root, where the fixture's clear does not reach.
    fs::remove_all(target);
}

TEST_F(Recordings, ClearingRemovesTheRecordingsFolder) {
    touch(folder / "a.mp3");
    manager->addRecording(item(folder / "a.mp3"));
    manager->clear();
    // Clearing covers the folder on disk, the list and the memory of removed recordings.
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(manager->getCount(), 0);
    EXPECT_TRUE(manager->getRemovedRecordings().empty());
}

TEST_F(Recordings, TheListShowsTheManagerAsOfItsLastRefresh) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "list");
    auto* list = new CListProbe(frame, 6219, manager);
    EXPECT_EQ(list->GetItemCount(), 0);
    manager->addRecording(item(folder / "first.mp3"));
    manager->addRecording(item(folder / "second.mp3"));
    // The row count is a snapshot taken by refresh. A virtual list asks for texts by index, so
    // after the manager changes the list has to be refreshed before its rows match again.
    EXPECT_EQ(list->GetItemCount(), 0);
    list->refresh();
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->text(0), manager->getRecordingAt(0)->getDisplayName());
    EXPECT_EQ(list->text(1), manager->getRecordingAt(1)->getDisplayName());
    EXPECT_FALSE(list->text(0).empty());
    EXPECT_EQ(list->image(1), 0);
    EXPECT_TRUE(list->HasFlag(wxLC_LIST));
    EXPECT_TRUE(list->IsVirtual());
    manager->removeAt(0);
    list->refresh();
    EXPECT_EQ(list->GetItemCount(), 1);
    // Destroying the frame takes the list with it, since the frame is its parent.
    frame->Destroy();
}

TEST_F(Recordings, OkRightAfterOpeningCancelsAndLeavesNoFile) {
    addTone();
    med::CRecordDialog dialog(nullptr);
    EXPECT_EQ(dialog.getRecordingFile().GetFullName(), "slideshow.mp3");
    const int answer = runDialog(dialog, [&] { click(&dialog, "OkButton"); });
    // Nothing was recorded, so OK ends the dialog as a cancel: no recording is handed out and no
    // file stays behind.
    EXPECT_EQ(answer, wxID_CANCEL);
    EXPECT_FALSE(dialog.getRecording());
    EXPECT_TRUE(filesInFolder().empty());
    // The device in use is remembered with its text.
    EXPECT_EQ(g_app->getRecordingDevice().get(), media->devices.front().get());
    EXPECT_EQ(g_app->getRecordingDeviceName(), "Tone [ALSA]");
}

TEST_F(Recordings, ARecordingBecomesAStereo44kHzMp3OfItsLength) {
    addTone();
    // If an unexpected box appears, it is answered with OK and its message shows up in the check
    // below, so the test does not block.
    CBoxAnswers boxes;
    med::CRecordDialog dialog(nullptr);
    const int answer = runDialog(dialog, [&] {
        record(dialog);
        click(&dialog, "OkButton");
    });
    EXPECT_EQ(boxes.messages, std::vector<std::string>{});
    ASSERT_EQ(answer, wxID_OK);
    ASSERT_TRUE(dialog.getRecording());
    const fs::path file = dialog.getRecording()->getFileName().GetFullPath().utf8_string();
    EXPECT_EQ(file, folder / "slideshow.mp3");
    const std::string command = "ffprobe -v error -select_streams a:0 -show_entries stream=sample_rate,channels:"
                                "format=duration -of default=noprint_wrappers=1 '" + file.string() + "'";
    std::string info;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) info += buffer;
        ::pclose(pipe);
    }
    // Skipped only after the answer, the recording and the path have been checked, so those still
    // count on a machine without ffprobe.
    if (info.empty()) GTEST_SKIP() << "ffprobe is missing";
    EXPECT_NE(info.find("sample_rate=44100"), std::string::npos) << info;
    EXPECT_NE(info.find("channels=2"), std::string::npos) << info;
    const auto at = info.find("duration=");
    ASSERT_NE(at, std::string::npos) << info;
    // The offset 9 skips the text "duration=", and stod stops at the line's end. MP3 stores whole
    // frames of 1152 samples, about 26 ms at 44.1 kHz, so the length is near two seconds but not
    // exact.
    EXPECT_NEAR(std::stod(info.substr(at + 9)), 2.0, 0.1) << info;
}

TEST_F(Recordings, AnInvalidNameShowsTheBoxAndKeepsTheDialogAndTheName) {
    addTone();
    CBoxAnswers boxes;
    med::CRecordDialog dialog(nullptr);
    std::vector<std::string> filesWhileOpen;
    const int answer = runDialog(dialog, [&] {
        record(dialog);
        setName(&dialog, "a?b");
        click(&dialog, "OkButton");
        // Read inside the script, while the refused name has left the file as slideshow.mp3. After
        // the second OK it is already renamed.
        filesWhileOpen = filesInFolder();
        setName(&dialog, "narration");
        click(&dialog, "OkButton");
    });
    ASSERT_EQ(boxes.captions.size(), 1u);
    EXPECT_EQ(boxes.captions[0], "Name contains invalid characters.");
    EXPECT_EQ(filesWhileOpen, std::vector<std::string>{"slideshow.mp3"});
    ASSERT_EQ(answer, wxID_OK);
    EXPECT_EQ(dialog.getRecording()->getFileName().GetFullName(), "narration.mp3");
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"narration.mp3"});
}

TEST_F(Recordings, ANameOfAListedRecordingAsksBeforeReplacingIt) {
    addTone();
    // Listed in another folder and never written, so the question comes from the manager's list
    // and not from a file in the recordings folder.
    manager->addRecording(item(g_root / "other" / "taken.mp3"));
    CBoxAnswers boxes;
    boxes.answers = {wxID_NO, wxID_YES};
    med::CRecordDialog dialog(nullptr);
    const int answer = runDialog(dialog, [&] {
        record(dialog);
        setName(&dialog, "taken");
        click(&dialog, "OkButton");  // No: stays
        click(&dialog, "OkButton");  // Yes: renamed
    });
    EXPECT_EQ(boxes.captions, (std::vector<std::string>{"Overwrite file", "Overwrite file"}));
    ASSERT_EQ(answer, wxID_OK);
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"taken.mp3"});
}

TEST_F(Recordings, ClosingWhileRecordingAsksAndNoKeepsItRunning) {
    addTone();
    media->devices.front()->m_seconds = 0.5;
    CBoxAnswers boxes;
    boxes.answers = {wxID_NO, wxID_YES};
    med::CRecordDialog dialog(nullptr);
    bool runningAfterNo = false;
    const int answer = runDialog(dialog, [&] {
        click(&dialog, "RecordButton");
        // The first cancel is answered No and leaves both dialog and recorder running; the second
        // is answered Yes and ends them.
        click(&dialog, "CancelButton");
        runningAfterNo = dialog.getRecorder()->isRunning();
        click(&dialog, "CancelButton");
    });
    EXPECT_TRUE(runningAfterNo);
    EXPECT_EQ(boxes.captions, (std::vector<std::string>{"Recording is running", "Recording is running"}));
    EXPECT_EQ(answer, wxID_CANCEL);
    EXPECT_FALSE(dialog.getRecorder()->isRunning());
    // Stopping this way also discards what was recorded so far.
    EXPECT_TRUE(filesInFolder().empty());
}

TEST_F(Recordings, WithoutDevicesTheRecordButtonDoesNothing) {
    med::CRecordDialog dialog(nullptr);
    const int answer = runDialog(dialog, [&] {
        click(&dialog, "RecordButton");
        EXPECT_FALSE(dialog.getRecorder()->isRunning());
        EXPECT_FALSE(dialog.isRecorded());
        // Record had no effect without a device, so OK ends the dialog as a cancel, the same as
        // right after opening.
        click(&dialog, "OkButton");
    });
    EXPECT_EQ(answer, wxID_CANCEL);
    EXPECT_TRUE(filesInFolder().empty());
}


// Through PortAudio and ALSA's own null capture, picked in the dialog's device list as a user would.
TEST_F(Recordings, ALSAsNullCaptureRecordsAStereo44kHzMp3ThroughTheDialog) {
    vesk::P<vesk::media::win32::CSystem> system;
    try {
        system = vesk::create<vesk::media::win32::CSystem>();
    } catch (const vesk::CException& e) {
        GTEST_SKIP() << "PortAudio does not start: " << e.getText().toStdString();
    }
    // Takes the place of the fixture's fake system for the rest of this test. It is declared
    // before the dialog, so the dialog is gone before it is.
    med::test::ScopedGlobal<vesk::media::ISystem> real(system);
    CBoxAnswers boxes;
    med::CRecordDialog dialog(nullptr);
    auto* devices = dynamic_cast<wxChoice*>(wxWindow::FindWindowByName("DeviceChoice", &dialog));
    ASSERT_TRUE(devices);
    const int null = devices->FindString("silence [ALSA]");
    if (null == wxNOT_FOUND) {
        std::string listed;
        for (const wxString& name : devices->GetStrings()) listed += " \"" + name.utf8_string() + "\"";
        GTEST_SKIP() << "ALSA does not list the null PCM; the inputs:" << listed;
    }
    devices->SetSelection(null);
    // SetSelection sends no event, so the choice event is sent by hand for the dialog to take up
    // the new device.
    wxCommandEvent chosen(wxEVT_CHOICE, devices->GetId());
    chosen.SetEventObject(devices);
    chosen.SetInt(null);
    devices->GetEventHandler()->ProcessEvent(chosen);
    bool recorded = false;
    const int answer = runDialog(dialog, [&] {
        click(&dialog, "RecordButton");
        if (!dialog.getRecorder()->isRunning()) {
            // The script has to end the dialog on this path too, or ShowModal would not return.
            click(&dialog, "CancelButton");
            return;
        }
        // More than a second of MP3 at 128 kbit/s; the null capture delivers as fast as it is read.
        const std::string file = vesk::pathOfURI(dialog.getRecorder()->getRecordingFile().get(), false).toStdString();
        recorded = vesk::test::pumpEvents(
            [&] {
                // On failure this overload does not throw but returns the largest possible number,
                // which would pass the size test. Hence the check of ec. At 128 kbit/s, 20000
                // bytes are 160000 bits, or 1.25 seconds.
                std::error_code ec;
                return fs::file_size(file, ec) >= 20000 && !ec;
            },
            60000, false);
        click(&dialog, "RecordButton");
        click(&dialog, "OkButton");
    });
    ASSERT_TRUE(recorded) << "the null capture gave too little";
    ASSERT_EQ(answer, wxID_OK) << (boxes.messages.empty() ? std::string() : boxes.messages.front());
    ASSERT_TRUE(dialog.getRecording());
    EXPECT_EQ(g_app->getRecordingDeviceName(), "silence [ALSA]");
    const fs::path file = dialog.getRecording()->getFileName().GetFullPath().utf8_string();
    EXPECT_EQ(file.parent_path(), folder);
    const std::string command = "ffprobe -v error -select_streams a:0 -show_entries stream=sample_rate,channels:"
                                "format=duration -of default=noprint_wrappers=1 '" + file.string() + "'";
    std::string info;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) info += buffer;
        ::pclose(pipe);
    }
    if (info.empty()) GTEST_SKIP() << "ffprobe is missing";
    EXPECT_NE(info.find("sample_rate=44100"), std::string::npos) << info;
    EXPECT_NE(info.find("channels=2"), std::string::npos) << info;
    const auto at = info.find("duration=");
    ASSERT_NE(at, std::string::npos) << info;
    // The wait asked for about 1.25 seconds of sound, so one second leaves some slack.
    EXPECT_GT(std::stod(info.substr(at + 9)), 1.0) << info;
}

}  // namespace

int main(int argc, char** argv) {
    wxInitAllImageHandlers();
    // The fixture writes .asoundrc into HOME, so the tests have to run inside this call.
    return med::test::runInPrivateHome(argc, argv, "med_recordings_test", g_root);
}
