// The settings dialog on the program's layout: the autosave box and minutes, the durations as the
// sliders hold them (a value left alone comes back unchanged), the restart notice of line wrapping,
// every way out but OK keeping the settings, the service channel page, the picture duration of the
// basic run only, and the subtitle font's button text and colour.
#include <gtest/gtest.h>

#include <map>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/notebook.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "graphics/components/ColorComboBox.h"
#include "med/services/DivadAvidavApp.h"
#include "med/dialogs/SettingsDialog.h"
#include "med_test_support.h"
#include "modal_test_support.h"
#include "tvl_manager2/TvlInetManager.h"
#include "../../../vesk/test/private_display.h"
#include "../../../vesk/test/pump_support.h"

namespace {

using med::CSettingsDialog;

std::filesystem::path g_root;
// One application object serves the whole process: SetUpTestSuite fills it once, and the tests
// share it, so each test has to leave its settings as it found them.
vesk::P<med::CDivadAvidavApp> g_app;

// Channels by id: (name, description, settings allowed, enabled).
struct SChannel {
    std::string name, description;
    bool allowed, enabled;
};
// Being a map, it hands out channels sorted by id, whatever the order of insertion. The index in
// getChannelId and the expected order of the enableChannels calls both rest on that.
std::map<std::string, SChannel> g_channels;

// A channel manager that answers from g_channels, so a test sets up channels by filling the map.
// The base class gets a library of do-nothing functions from library().
class CChannelManager : public tvl_manager2::CTvlInetManager {
public:
    static tvl_manager2::SLibrary library() {
        tvl_manager2::SLibrary lib;
        // Init returns 0 and the other entries do nothing, so the base class can call these four
        // without a real library behind them.
        lib.init = [](int32_t) -> int32_t { return 0; };
        lib.destroy = [] {};
        lib.shutdown = [](int32_t) {};
        lib.setCloseCallback = [](tvnet_CloseCallback, void*) {};
        return lib;
    }
    CChannelManager()
        : CTvlInetManager(0, vesk::String("Frameloom"), vesk::String("1"), vesk::String("1.0"), false, vesk::String(""),
                          vesk::String("Software\\Test"), vesk::String("en-us"), vesk::String("/tmp"),
                          vesk::String("/tmp"), false, library()) {}
    int32_t getChannelCount() override { return int32_t(g_channels.size()); }
    // The index must lie below getChannelCount(), since the iterator is advanced without a check.
    // With "news" and "tips" in the map, index 0 gives "news" and index 1 gives "tips".
    vesk::String getChannelId(int32_t index) override {
        auto it = g_channels.begin();
        std::advance(it, index);
        return vesk::String::fromStdString(it->first);
    }
    // The lookup by operator[] would add an empty, disallowed, disabled channel for an unknown id
    // and so raise the count. Callers should pass ids that came from getChannelId.
    vesk::String getChannelName(const vesk::String& id) override {
        return vesk::String::fromStdString(g_channels[id.toStdString()].name);
    }
    vesk::String getChannelDescription(const vesk::String& id) override {
        return vesk::String::fromStdString(g_channels[id.toStdString()].description);
    }
    bool isChannelSettingsAllowed(const vesk::String& id) override { return g_channels[id.toStdString()].allowed; }
    bool isChannelEnabled(const vesk::String& id) override { return g_channels[id.toStdString()].enabled; }
    // Changes the shared map and also logs the call, so a test can tell "set to the same value"
    // from "not called at all".
    void enableChannels(const vesk::String& id, bool on) override {
        g_channels[id.toStdString()].enabled = on;
        enabled.push_back(id.toStdString() + (on ? "=on" : "=off"));
    }
    // The enableChannels calls in the order they came, written as "news=on" or "tips=off".
    std::vector<std::string> enabled;
};

using med::test::named;
using med::test::press;
using med::test::WhileModal;

// SetValue sends no checkbox event, so what depends on the box has to be picked up by the
// update-UI pass in enabled() or read when the dialog closes.
void toggle(wxWindow* dialog, const char* name) {
    auto* box = named<wxCheckBox>(dialog, name);
    box->SetValue(!box->IsChecked());
}

// Setting the value from code sends no scroll event, so the event a dragging user would cause is
// built by hand. ProcessEvent runs the handlers before it returns, which lets a test read the
// changed label straight afterwards.
void moveSlider(wxWindow* dialog, const char* name, int value) {
    auto* slider = named<wxSlider>(dialog, name);
    slider->SetValue(value);
    wxScrollEvent event(wxEVT_SCROLL_THUMBTRACK, slider->GetId(), value);
    event.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(event);
}

class SettingsDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The application outlives the suite, so a second call finds it in place and leaves it
        // alone.
        if (g_app) return;
        med::test::failOnWxAssertions();
        g_app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(MED_BIN_DIR));
        // Code that asks for the global application gets the same object the tests hold in g_app.
        vesk::getGlobal<med::CDivadAvidavApp>() = g_app;
        g_app->setLogManager(vesk::create<med::test::CRecordingLog>());
        // The tests compare English labels and messages, so the language is fixed before the
        // application starts up.
        g_app->getSettings().language = "en-us";
        ASSERT_TRUE(g_app->onInit());
    }
    void SetUp() override {
        // A full copy, put back by TearDown. It is taken before the test body changes anything.
        m_saved = g_app->getSettings();
        g_channels.clear();
        // Each test starts with no channels and no manager; a test that needs the channel page
        // sets its own manager before make(), because the page is there as soon as the dialog is
        // made.
        g_app->setInternetManager(nullptr);
    }
    void TearDown() override {
        // A test that destroyed its dialog must either clear m_dialog or call make() again,
        // otherwise the dialog would be destroyed a second time here.
        if (m_dialog) m_dialog->Destroy();
        // Destroy() on a top-level window only schedules the deletion. Pumping events lets it
        // happen now, before the settings are restored and the next test starts.
        vesk::test::pumpUntilQuiet(true);
        g_app->getSettings() = m_saved;
        g_app->setInternetManager(nullptr);
    }
    CSettingsDialog& make() {
        m_dialog = new CSettingsDialog(nullptr);
        // Notices are collected as "caption: message" and answered with OK at once, so no message
        // box waits for a user. The list belongs to the fixture and keeps growing over several
        // dialogs of one test.
        m_dialog->setMessagePresenter([this](const wxString& message, const wxString& caption, long) {
            m_messages.push_back(caption + ": " + message);
            return wxID_OK;
        });
        return *m_dialog;
    }
    // The full run with the action inside; the action ends it.
    bool full(std::function<void()> action) {
        // The script object is set up before the modal call, which blocks until the dialog ends,
        // and lives until that call has returned. The result is true after OK and false after the
        // other ways out.
        WhileModal script(m_dialog, std::move(action));
        return m_dialog->editSettings();
    }
    bool basic(std::function<void()> action) {
        WhileModal script(m_dialog, std::move(action));
        return m_dialog->editBasicSettings();
    }
    bool enabled(const char* name) {
        // Enabled states are set by update-UI handlers, which normally run in idle time. The pass
        // is forced here, children included, so the answer reflects a box ticked a moment ago.
        m_dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return named<wxWindow>(m_dialog, name)->IsEnabled();
    }

    med::CDivadAvidavApp::Settings m_saved;
    CSettingsDialog* m_dialog = nullptr;
    std::vector<wxString> m_messages;
};

TEST_F(SettingsDialogTest, AutosaveOffShowsFiveDisabledAndTickingEnablesIt) {
    // An interval of 0 means autosave is off. The field then offers 5 as a starting value.
    g_app->getSettings().autosaveInterval = 0;
    make();
    full([&] {
        EXPECT_FALSE(named<wxCheckBox>(m_dialog, "AutoSafeCheckbox")->IsChecked());
        EXPECT_EQ(named<wxTextCtrl>(m_dialog, "AutosaveMinutesEdit")->GetValue(), "5");
        for (const char* name : {"AutosaveMinutesEdit", "m_staticText831", "m_staticText130"})
            EXPECT_FALSE(enabled(name)) << name;
        toggle(m_dialog, "AutoSafeCheckbox");
        for (const char* name : {"AutosaveMinutesEdit", "m_staticText831", "m_staticText130"})
            EXPECT_TRUE(enabled(name)) << name;
        press(m_dialog, "AbortButton");
    });
}

TEST_F(SettingsDialogTest, TheAutosaveIntervalStoredOnOk) {
    struct Case {
        int before;
        bool ticked;
        const char* text;
        int stored;
    };
    // Ticked with an empty field stores 0, as does an unticked box even with 7 typed in. Ticked
    // with 12 stores 12, also when autosave was off before, and an untouched 3 stays 3.
    for (const Case& c : {Case{10, true, "", 0}, Case{10, false, "7", 0}, Case{0, true, "12", 12}, Case{3, true, "3", 3}}) {
        g_app->getSettings().autosaveInterval = c.before;
        make();
        EXPECT_TRUE(full([&] {
            EXPECT_EQ(named<wxTextCtrl>(m_dialog, "AutosaveMinutesEdit")->GetValue(),
                      c.before > 0 ? wxString::Format("%d", c.before) : wxString("5"));
            named<wxCheckBox>(m_dialog, "AutoSafeCheckbox")->SetValue(c.ticked);
            // ChangeValue sets the text without sending a text event, so the stored number has to
            // come from the field's content at OK.
            named<wxTextCtrl>(m_dialog, "AutosaveMinutesEdit")->ChangeValue(c.text);
            press(m_dialog, "OkButton");
        }));
        EXPECT_EQ(g_app->getSettings().autosaveInterval, c.stored) << c.text;
        m_dialog->Destroy();
        // Cleared so that TearDown doesn't destroy the last dialog of the loop again.
        m_dialog = nullptr;
    }
}

TEST_F(SettingsDialogTest, DurationsLeftAloneComeBackUnchangedMovedOnesInWholeSeconds) {
    auto& settings = g_app->getSettings();
    // 2.5 falls between two slider steps: the slider shows 2, yet OK without a move must give back
    // 2.5, not 2. The 99 lies above the fade slider's maximum of 10, so it is shown as 10 and
    // stored as 10 even though nobody moved it.
    settings.globalElementDuration = 2.5;
    settings.globalFadeInOutDuration = 99;
    settings.globalPictureDuration = 4.75;
    make();
    EXPECT_TRUE(full([&] {
        EXPECT_EQ(named<wxSlider>(m_dialog, "DurationSlider")->GetValue(), 2);
        EXPECT_EQ(named<wxStaticText>(m_dialog, "CurDurationLabel")->GetLabel(), "2s");
        EXPECT_EQ(named<wxSlider>(m_dialog, "FadeSlider")->GetValue(), 10);
        EXPECT_EQ(named<wxStaticText>(m_dialog, "MaxFadeLabel")->GetLabel(), "10s");
        press(m_dialog, "OkButton");
    }));
    EXPECT_DOUBLE_EQ(settings.globalElementDuration, 2.5);
    EXPECT_DOUBLE_EQ(settings.globalFadeInOutDuration, 10);
    EXPECT_DOUBLE_EQ(settings.globalPictureDuration, 4.75) << "the full run never changes the picture duration";
    m_dialog->Destroy();
    make();
    // The basic run does store the picture duration, so 4.75 becomes 9 here. The element duration
    // goes from 2.5 to the whole 7.
    EXPECT_TRUE(basic([&] {
        moveSlider(m_dialog, "DurationSlider", 7);
        EXPECT_EQ(named<wxStaticText>(m_dialog, "CurDurationLabel")->GetLabel(), "7s");
        moveSlider(m_dialog, "PictureSlider", 9);
        press(m_dialog, "OkButton");
    }));
    EXPECT_DOUBLE_EQ(settings.globalElementDuration, 7);
    EXPECT_DOUBLE_EQ(settings.globalPictureDuration, 9);
}

TEST_F(SettingsDialogTest, LineWrapToggledBackShowsNoNoticeARealChangeOne) {
    g_app->getSettings().trackListBoxLineWrap = false;
    make();
    full([&] {
        // Two toggles go from false to true and back, so the value at OK equals the stored one.
        // The notice must depend on that comparison, not on the box having been touched.
        toggle(m_dialog, "LineWrapCheckBox");
        toggle(m_dialog, "LineWrapCheckBox");
        press(m_dialog, "OkButton");
    });
    EXPECT_TRUE(m_messages.empty());
    m_dialog->Destroy();
    make();
    full([&] {
        toggle(m_dialog, "LineWrapCheckBox");
        press(m_dialog, "OkButton");
    });
    EXPECT_TRUE(g_app->getSettings().trackListBoxLineWrap);
    // The first dialog added nothing to the shared list, so a single entry must come from this
    // second run.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Error: After restarting the program, the setting Wrap the lines of the timeline will be active.");
}

TEST_F(SettingsDialogTest, EveryWayOutButOkKeepsTheSettings) {
    g_channels["news"] = {"News", "What is new", true, false};
    auto manager = vesk::create<CChannelManager>();
    // The manager has to be in place before make(), or there would be no channel box for the
    // script to tick.
    g_app->setInternetManager(manager);
    auto& settings = g_app->getSettings();
    settings.displaySafeZone = false;
    settings.globalElementDuration = 15;
    settings.autosaveInterval = 5;
    // A copy, not a reference, so a change of the application's font would show up in the
    // comparison below.
    const wxRichTextAttr fontBefore = g_app->getDefaultSubtitleFont();
    // Abort, the close box, Escape.
    for (int way : {0, 1, 2}) {
        SCOPED_TRACE(way);
        make();
        const bool ok = full([&] {
            toggle(m_dialog, "SafeZoneCheckBox");
            toggle(m_dialog, "LineWrapCheckBox");
            toggle(m_dialog, "UseHighResPreviewCheckBox");
            toggle(m_dialog, "AutoSafeCheckbox");
            moveSlider(m_dialog, "DurationSlider", 30);
            // The steps touch check boxes, a slider, a channel and the font colour, so a value
            // written before OK would be noticed by one of the checks after the run.
            m_dialog->getChannelBoxes().begin()->second->SetValue(true);
            m_dialog->getColourCombo()->setColour(*wxRED);
            m_dialog->onColourSelected();
            if (way == 0) {
                press(m_dialog, "AbortButton");
            } else if (way == 1) {
                m_dialog->Close();
            } else {
                wxKeyEvent escape(wxEVT_CHAR_HOOK);
                escape.m_keyCode = WXK_ESCAPE;
                escape.SetEventObject(m_dialog);
                m_dialog->GetEventHandler()->ProcessEvent(escape);
            }
        });
        EXPECT_FALSE(ok);
        EXPECT_EQ(settings.displaySafeZone, m_saved.displaySafeZone);
        EXPECT_EQ(settings.trackListBoxLineWrap, m_saved.trackListBoxLineWrap);
        EXPECT_EQ(settings.highResPreview, m_saved.highResPreview);
        EXPECT_EQ(settings.autosaveInterval, 5);
        EXPECT_DOUBLE_EQ(settings.globalElementDuration, 15);
        EXPECT_EQ(g_app->getDefaultSubtitleFont().GetTextColour(), fontBefore.GetTextColour());
        // An empty log shows that enableChannels wasn't called at all, which is stronger than
        // finding the channel still off.
        EXPECT_TRUE(manager->enabled.empty());
        EXPECT_TRUE(m_messages.empty());
        m_dialog->Destroy();
        m_dialog = nullptr;
    }
}

TEST_F(SettingsDialogTest, OnlyChannelsTheUserMayChangeGetAPage) {
    auto manager = vesk::create<CChannelManager>();
    g_app->setInternetManager(manager);
    // A channel whose settings aren't allowed gets no box, and with no box there is no third page.
    // OK must then leave the channel alone as well.
    g_channels["locked"] = {"Locked", "Always on", false, true};
    make();
    EXPECT_EQ(named<wxNotebook>(m_dialog, "SettingsNotebook")->GetPageCount(), 2u);
    full([&] { press(m_dialog, "OkButton"); });
    EXPECT_TRUE(manager->enabled.empty());
    m_dialog->Destroy();

    g_channels["news"] = {"News", "What is new", true, false};
    g_channels["tips"] = {"Tips", "Hints for the program", true, true};
    make();
    auto* notebook = named<wxNotebook>(m_dialog, "SettingsNotebook");
    ASSERT_EQ(notebook->GetPageCount(), 3u);
    EXPECT_EQ(notebook->GetPageText(2), "Service channel settings");
    // Three channels are in the map now, but "locked" is left out, which leaves two boxes.
    ASSERT_EQ(m_dialog->getChannelBoxes().size(), 2u);
    wxCheckBox* news = m_dialog->getChannelBoxes().at("news");
    EXPECT_EQ(news->GetLabel(), "News");
    EXPECT_FALSE(news->IsChecked());
    EXPECT_TRUE(m_dialog->getChannelBoxes().at("tips")->IsChecked());
    full([&] {
        news->SetValue(true);
        press(m_dialog, "OkButton");
    });
    // Every box is passed on at OK, changed or not: "tips" was on and is reported again. The order
    // follows the sorted ids.
    EXPECT_EQ(manager->enabled, (std::vector<std::string>{"news=on", "tips=on"}));
}

TEST_F(SettingsDialogTest, TheFontButtonNamesTheFontAndTheFontDialogsColourWins) {
    wxRichTextAttr attributes;
    attributes.SetFontFaceName("Liberation Sans");
    attributes.SetFontSize(12);
    attributes.SetFontWeight(wxFONTWEIGHT_BOLD);
    attributes.SetFontStyle(wxFONTSTYLE_NORMAL);
    attributes.SetTextColour(*wxBLUE);
    g_app->setDefaultSubtitleFont(attributes);
    make();
    // Stands in for the font dialog: it fills in the font and colour and returns true, as if the
    // user had accepted them.
    m_dialog->setFontChooser([](wxWindow*, wxFontData& data) {
        data.SetChosenFont(wxFont(14, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_ITALIC, wxFONTWEIGHT_NORMAL, false, "Liberation Serif"));
        data.SetColour(*wxGREEN);
        return true;
    });
    EXPECT_TRUE(full([&] {
        // Weight and style appear in the text when they differ from normal: the bold upright font
        // gives "Bold", the italic one of normal weight gives "Italic".
        EXPECT_EQ(m_dialog->getFontButton()->GetLabel(), "Font: Liberation Sans, 12, Bold");
        EXPECT_EQ(m_dialog->getColourCombo()->getColour(), *wxBLUE);
        // The colour goes from blue to red through the combo, which must reach the font data, and
        // then to green through the font dialog. The last choice, green, is what OK stores.
        m_dialog->getColourCombo()->setColour(*wxRED);
        m_dialog->onColourSelected();
        EXPECT_EQ(m_dialog->getFontData().GetColour(), *wxRED);
        m_dialog->onFontButton();
        EXPECT_EQ(m_dialog->getFontButton()->GetLabel(), "Font: Liberation Serif, 14, Italic");
        press(m_dialog, "OkButton");
    }));
    const wxRichTextAttr stored = g_app->getDefaultSubtitleFont();
    EXPECT_EQ(stored.GetFontFaceName(), "Liberation Serif");
    EXPECT_EQ(stored.GetFontSize(), 14);
    EXPECT_EQ(stored.GetFontStyle(), wxFONTSTYLE_ITALIC);
    EXPECT_EQ(stored.GetTextColour(), *wxGREEN);
}

TEST(AutosaveSentence, SplitsAtTheFirstPlaceholderOrGoesWholeToTheFirstPart) {
    using Parts = std::pair<wxString, wxString>;
    EXPECT_EQ(med::splitAtPlaceholder("Autosave every %MINUTES% minutes", "%MINUTES%"), Parts("Autosave every ", " minutes"));
    // Only the first placeholder splits the text; the second one stays in the right-hand part as
    // plain text.
    EXPECT_EQ(med::splitAtPlaceholder("Alle %MINUTES% Min. (%MINUTES%)", "%MINUTES%"), Parts("Alle ", " Min. (%MINUTES%)"));
    EXPECT_EQ(med::splitAtPlaceholder("Automatisch speichern", "%MINUTES%"), Parts("Automatisch speichern", ""));
    EXPECT_EQ(med::splitAtPlaceholder("%MINUTES%", "%MINUTES%"), Parts("", ""));
}

// The spaces around the placeholder stay with the two labels, so the sentence reads properly with
// the minutes field between them.
TEST_F(SettingsDialogTest, TheAutosaveLabelsAreSplitAndTheHardwareBoxIsHidden) {
    make();
    EXPECT_EQ(named<wxStaticText>(m_dialog, "AutoSaveEveryLabel")->GetLabel(), "Autosave every ");
    EXPECT_EQ(named<wxStaticText>(m_dialog, "AutoSaveMinutesLabel")->GetLabel(), " minutes");
    EXPECT_FALSE(named<wxWindow>(m_dialog, "HardwareSupportCheckBox")->IsShown());
}

}  // namespace

int main(int argc, char** argv) {
    vesk::test::CPrivateDisplay display;
    // The variable is set before the tests run, so that windows open on the private display. If it
    // can't be started, DISPLAY keeps its value. The display object is a local of main and so
    // lives until the run is over.
    if (display.start()) ::setenv("DISPLAY", display.name().c_str(), 1);
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med-settingsdialog", g_root);
}
