// The record settings dialog on the program's layout: the peak level between two ticks of the gauge's
// timer, starting and stopping the microphone test on a device that plays a tone, OK ending a running
// test, the offered devices, and the names that are refused or ask before they replace a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "audio_test_support.h"
#include "med/services/DivadAvidavApp.h"
#include "med/dialogs/RecordSettingsDialog.h"
#include "med_test_support.h"
#include "modal_test_support.h"
#include "vesk/Array.h"
#include "med/media/RecordingManager.h"
#include "../../../vesk/test/private_display.h"
#include "../../../vesk/test/pump_support.h"

namespace {

namespace fs = std::filesystem;
using med::CRecordSettingsDialog;
using med::test::CToneDevice;

fs::path g_root;
// One application serves the whole run. A setting or device that a test changes is still there for
// the next test unless SetUp or the test itself puts it back.
vesk::P<med::CDivadAvidavApp> g_app;

// The media system with the test's devices.
class CDevices : public vesk::CObject, public virtual vesk::media::ISystem {
public:
    void reinitialize() override {}
    // Hands out the array that the test also holds, so emptying it before make() decides which
    // devices the dialog offers.
    vesk::P<vesk::IArray> getAudioInDevices() override { return inputs; }
    vesk::P<vesk::IArray> getAudioOutDevices() override { return vesk::createArray(1); }
    vesk::P<vesk::media::IAudioInDevice> getDefaultAudioInDevice() override { return nullptr; }
    vesk::P<vesk::media::IAudioOutDevice> getDefaultAudioOutDevice(bool) override { return nullptr; }
    vesk::P<vesk::IArray> inputs = vesk::createArray(2);
};

using med::test::named;
using med::test::press;
using med::test::WhileModal;

class RecordSettingsTest : public ::testing::Test {
protected:
    // The guard keeps the one application when the suite is set up again, as with repeated runs.
    // The language is set before onInit because the tests compare English texts such as "Start
    // test".
    static void SetUpTestSuite() {
        if (g_app) return;
        med::test::failOnWxAssertions();
        g_app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(MED_BIN_DIR));
        vesk::getGlobal<med::CDivadAvidavApp>() = g_app;
        g_app->setLogManager(vesk::create<med::test::CRecordingLog>());
        g_app->getSettings().language = "en-us";
        ASSERT_TRUE(g_app->onInit());
    }
    // Fresh devices let the tests compare pointers. The recordings list is cleared and the folder
    // made because both influence which names the dialog proposes and questions. The full flag
    // also creates missing parent folders and accepts a folder that is already there.
    void SetUp() override {
        m_devices = vesk::create<CDevices>();
        m_microphone = vesk::create<CToneDevice>(44100, 2, 0, "Microphone");
        m_line = vesk::create<CToneDevice>(44100, 2, 0, "Line in");
        m_devices->inputs->add(m_microphone.get());
        m_devices->inputs->add(m_line.get());
        m_media = std::make_unique<med::test::ScopedGlobal<vesk::media::ISystem>>(m_devices);
        g_app->getRecordingManager()->clearList();
        wxFileName::Mkdir(g_app->getRecordingDir().GetPath(), 0700, wxPATH_MKDIR_FULL);
    }
    // The dialog goes first, while the test's media system is still installed. A test that has
    // already deleted its dialog must have set the pointer to null, which makes the delete
    // harmless.
    void TearDown() override {
        delete m_dialog;
        m_dialog = nullptr;
        m_media.reset();
    }
    // Overwrites m_dialog without deleting the old one, so a test that makes a second dialog has
    // to delete the first. The presenter stands in for message boxes: it stores "caption: message"
    // and returns m_answer as it is at that moment, so no test waits for a person.
    CRecordSettingsDialog& make() {
        m_dialog = new CRecordSettingsDialog(nullptr);
        m_dialog->setMessagePresenter([this](const wxString& message, const wxString& caption, long) {
            m_messages.push_back(caption + ": " + message);
            return m_answer;
        });
        return *m_dialog;
    }
    wxString label(const char* name) { return named<wxWindow>(m_dialog, name)->GetLabel(); }

    vesk::P<CDevices> m_devices;
    vesk::P<CToneDevice> m_microphone, m_line;
    std::unique_ptr<med::test::ScopedGlobal<vesk::media::ISystem>> m_media;
    CRecordSettingsDialog* m_dialog = nullptr;
    std::vector<wxString> m_messages;
    int m_answer = wxID_YES;
};

TEST_F(RecordSettingsTest, TheGaugeShowsThePeakSinceTheLastTickAndNothingAfterAQuietTick) {
    auto& dialog = make();
    auto* gauge = named<wxGauge>(&dialog, "TestVolumeGauge");
    // The peak is the second value of the middle call. Keeping just the latest call, or just the
    // first value of each call, would give 50 instead of 80.
    dialog.onLevels(0.3, 0.1);
    dialog.onLevels(0.2, 0.8);
    dialog.onLevels(0.5, 0.4);
    dialog.showLevel();
    EXPECT_EQ(gauge->GetValue(), 80);
    // No levels arrived since the previous tick, so the peak must have been reset by showing it.
    dialog.showLevel();
    EXPECT_EQ(gauge->GetValue(), 0);
}

TEST_F(RecordSettingsTest, TheDevicesAreOfferedAndTheChosenOneIsHandedOver) {
    auto& dialog = make();
    auto* choice = named<wxChoice>(&dialog, "DeviceChoice");
    ASSERT_EQ(choice->GetCount(), 2u);
    EXPECT_EQ(choice->GetString(0), "Microphone [MMSystem]");
    EXPECT_EQ(choice->GetSelection(), 0);
    // SetSelection sends no event, so this passes only if the dialog reads the control when it is
    // asked for the device.
    choice->SetSelection(1);
    EXPECT_EQ(dialog.getSelectedDevice().get(), m_line.get());
    EXPECT_EQ(named<wxTextCtrl>(&dialog, "FilenameTextCtrl")->GetValue(), "slideshow");
    EXPECT_EQ(dialog.getFileName().GetFullName(), "slideshow.mp3");
}

TEST_F(RecordSettingsTest, StartingAndStoppingTheTestReturnsTheDialogToIdle) {
    auto& dialog = make();
    dialog.toggleTest();
    ASSERT_TRUE(dialog.isTesting());
    EXPECT_EQ(label("TestRecordingButton"), "Stop test");
    EXPECT_EQ(label("RecordTime"), "0s");
    EXPECT_TRUE(named<wxWindow>(&dialog, "TestRecordingPanel")->IsEnabled());
    EXPECT_TRUE(dialog.getLevelTimer().IsRunning());
    dialog.toggleTest();
    EXPECT_FALSE(dialog.isTesting());
    EXPECT_EQ(label("TestRecordingButton"), "Start test");
    EXPECT_EQ(label("RecordTime"), " - ");
    EXPECT_FALSE(named<wxWindow>(&dialog, "TestRecordingPanel")->IsEnabled());
    EXPECT_FALSE(dialog.getLevelTimer().IsRunning());
}

TEST_F(RecordSettingsTest, WithoutADeviceTheTestButtonDoesNothing) {
    // Emptied before make(), so the dialog is built with no device to offer.
    m_devices->inputs->removeAll();
    auto& dialog = make();
    dialog.toggleTest();
    EXPECT_FALSE(dialog.isTesting());
    EXPECT_EQ(label("RecordTime"), " - ");
}

TEST_F(RecordSettingsTest, OkStopsARunningTestAndKeepsTheName) {
    auto& dialog = make();
    named<wxChoice>(&dialog, "DeviceChoice")->SetSelection(1);
    // ShowModal blocks, so the script is set up beforehand and runs inside the modal loop. Its
    // last step presses OK, which lets ShowModal return. The dialog object outlives the loop and
    // can still be asked for its state.
    WhileModal script(&dialog, [&] {
        dialog.toggleTest();
        EXPECT_TRUE(dialog.isTesting());
        named<wxTextCtrl>(&dialog, "FilenameTextCtrl")->SetValue("interview");
        press(&dialog, "OkButton");
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_FALSE(dialog.isTesting());
    EXPECT_FALSE(dialog.getLevelTimer().IsRunning());
    EXPECT_EQ(dialog.getFileName().GetFullName(), "interview.mp3");
    EXPECT_EQ(g_app->getSettings().recordingAudioInDevice, "Line in [MMSystem]");
    // "interview" is neither on disk nor in the recordings list, so nothing had to be asked.
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(RecordSettingsTest, TheDeviceChosenOnOkIsTheProgramsRecordingDeviceAndIsOfferedFirstNextTime) {
    {
        auto& dialog = make();
        named<wxChoice>(&dialog, "DeviceChoice")->SetSelection(1);
        WhileModal script(&dialog, [&] { press(&dialog, "OkButton"); });
        EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    }
    EXPECT_EQ(g_app->getRecordingDevice().get(), m_line.get());
    EXPECT_EQ(g_app->getRecordingDeviceName(), "Line in [MMSystem]");
    // The first dialog must go before make() replaces the pointer. The second one can know the
    // earlier choice only through the application.
    delete m_dialog;
    m_dialog = nullptr;
    auto& again = make();
    EXPECT_EQ(named<wxChoice>(&again, "DeviceChoice")->GetSelection(), 1);
    // The application is shared, so the chosen device is taken back here before the next test's
    // dialog opens.
    g_app->setRecordingDevice(nullptr, wxString());
}

// The two sources of a clash are kept apart: "ondisk" exists just as a file, "listed" just in the
// recordings manager. Either one alone must bring up the question, and the answer then decides.
TEST_F(RecordSettingsTest, NamesThatAreRefusedOrAskFirst) {
    const wxFileName folder = wxFileName::DirName(g_app->getRecordingDir().GetPath());
    std::ofstream((folder.GetPath() + "/ondisk.mp3").utf8_string()) << "recorded before";
    g_app->getRecordingManager()->addRecording(
        vesk::create<med::CMusicItem>(wxFileName(folder.GetPath(), "listed.mp3"), 0.0, 1.0));
    struct Case {
        const char* name;
        int answer;
        bool accepted;
        const char* caption;
    };
    // The invalid names run with Yes as the answer and are still refused, so their message is a
    // notice and not a question. A null caption means that no message may appear.
    for (const Case& c : {Case{"fresh", wxID_YES, true, nullptr}, Case{"a?b", wxID_YES, false, "Name contains invalid characters."},
                          Case{"a/b", wxID_YES, false, "Name contains invalid characters."},
                          Case{"", wxID_YES, false, "Name contains invalid characters."},
                          Case{"ondisk", wxID_NO, false, "Overwrite file"}, Case{"ondisk", wxID_YES, true, "Overwrite file"},
                          Case{"listed", wxID_NO, false, "Overwrite file"}, Case{"listed", wxID_YES, true, "Overwrite file"}}) {
        // A new dialog per case starts again from the default name, so a refused name must leave
        // "slideshow" in place and not the name accepted in an earlier case.
        delete m_dialog;
        auto& dialog = make();
        m_messages.clear();
        m_answer = c.answer;
        EXPECT_EQ(dialog.applySettingsName(c.name), c.accepted) << c.name;
        EXPECT_EQ(dialog.getFileName().GetName(), c.accepted ? wxString(c.name) : wxString("slideshow")) << c.name;
        if (!c.caption) {
            EXPECT_TRUE(m_messages.empty()) << c.name;
        } else {
            ASSERT_EQ(m_messages.size(), 1u) << c.name;
            EXPECT_TRUE(m_messages[0].StartsWith(wxString(c.caption) + ": ")) << m_messages[0];
        }
    }
    // The file would outlive the test, while the list entry is cleared by the next SetUp.
    wxRemoveFile(folder.GetPath() + "/ondisk.mp3");
}

TEST_F(RecordSettingsTest, TheDefaultNameSkipsFilesAndListedRecordings) {
    const wxString folder = g_app->getRecordingDir().GetPath();
    std::ofstream((folder + "/slideshow.mp3").utf8_string()) << "x";
    g_app->getRecordingManager()->addRecording(vesk::create<med::CMusicItem>(wxFileName(folder, "slideshow1.mp3"), 0.0, 1.0));
    // Made after both names are taken: "slideshow" is a file, "slideshow1" is listed, so the first
    // free name is "slideshow2".
    auto& dialog = make();
    EXPECT_EQ(dialog.getFileName().GetFullName(), "slideshow2.mp3");
    // Left behind, this file would make later dialogs propose "slideshow1" where other tests
    // expect "slideshow".
    wxRemoveFile(folder + "/slideshow.mp3");
}

}  // namespace

int main(int argc, char** argv) {
    vesk::test::CPrivateDisplay display;
    // Set before the toolkit connects to a display. If the private one does not start, the DISPLAY
    // of the environment stays in use. The display object lives until the tests have returned.
    if (display.start()) ::setenv("DISPLAY", display.name().c_str(), 1);
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med-recordsettings", g_root);
}
