// Parts of the start that the window needs later: the recording device found again by its text, the
// preview's texts in the start's language, and the element kinds the documents may name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "audio_test_support.h"
#include "authed/data/Elements.h"
#include "graphics/GraphicElement.h"
#include "graphics/TextElement.h"
#include "med/effects/ThemePlaceholders.h"
#include "med/services/DivadAvidavApp.h"
#include "med/editor/SlideshowDivadAvidavFrame.h"
#include "med_test_support.h"
#include "moviedisc/wx/preview/PreviewApp.h"
#include "vesk/Array.h"
#include "vesk/URI.h"
#include "vesk/win32/Help.h"
#include "../../vesk/test/pump_support.h"

namespace fs = std::filesystem;

namespace {

// Drives a single application object, built once for the suite and published as the global,
// through checks on what its start leaves ready: the recording device, preview texts, element
// kinds, theme prompts and help book. Three of the tests call onInit again on that same object,
// with a message box hook set just for that call. Settings, language and recording device live in
// the shared object, so a test sets what it relies on, and several put things back for the tests
// after them.
fs::path g_root;
vesk::P<med::CDivadAvidavApp> g_app;

// The media system with the test's input devices; counts the listings.
class CDevices : public vesk::CObject, public virtual vesk::media::ISystem {
public:
    void reinitialize() override {}
    // Hands out the same array object on each call, so devices the test adds to inputs later are
    // seen too. Only this listing is counted.
    vesk::P<vesk::IArray> getAudioInDevices() override {
        ++listings;
        return inputs;
    }
    vesk::P<vesk::IArray> getAudioOutDevices() override { return vesk::createArray(1); }
    vesk::P<vesk::media::IAudioInDevice> getDefaultAudioInDevice() override { return nullptr; }
    vesk::P<vesk::media::IAudioOutDevice> getDefaultAudioOutDevice(bool) override { return nullptr; }
    vesk::P<vesk::IArray> inputs = vesk::createArray(4);
    int listings = 0;
};

class StartParts : public ::testing::Test {
protected:
    // gtest may call this again when the tests are repeated in one process; the check keeps the
    // first application.
    static void SetUpTestSuite() {
        if (g_app) return;
        g_app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(MED_BIN_DIR));
        vesk::getGlobal<med::CDivadAvidavApp>() = g_app;
        g_app->setLogManager(vesk::create<med::test::CRecordingLog>());
    }
};

TEST_F(StartParts, TheStoredDeviceTextFindsOnlyTheDeviceOfThatNameAndHost) {
    using vesk::media::kHostApiALSA;
    using vesk::media::kHostApiMME;
    using vesk::media::kHostApiWASAPI;
    auto devices = vesk::create<CDevices>();
    auto mme = vesk::create<med::test::CToneDevice>(44100, 2, kHostApiMME, "Microphone");
    auto wasapi = vesk::create<med::test::CToneDevice>(44100, 2, kHostApiWASAPI, "Microphone");
    auto line = vesk::create<med::test::CToneDevice>(44100, 2, kHostApiALSA, "Line in");
    // The array gets plain pointers here; the local smart pointers above keep the devices
    // referenced until the test ends.
    for (auto* device : {mme.get(), wasapi.get(), line.get()}) devices->inputs->add(device);
    med::test::ScopedGlobal<vesk::media::ISystem> media(devices);

    struct Case {
        const char* stored;
        vesk::media::IAudioInDevice* found;  // null: the earlier device stays
        int listings;
    };
    // Two devices are called "Microphone", so the host in brackets has to decide: "Microphone
    // [WASAPI]" must give the second one although the MME device is listed first. MME is written
    // "MMSystem" in the text. A missing host, a different case or a trailing space is no match,
    // and an empty text must not even ask for the list.
    const Case cases[] = {
        {"Microphone [WASAPI]", wasapi.get(), 1},
        {"Microphone [MMSystem]", mme.get(), 1},
        {"Line in [ALSA]", line.get(), 1},
        {"Line in [WASAPI]", nullptr, 1},
        {"Microphone", nullptr, 1},
        {"microphone [WASAPI]", nullptr, 1},
        {"Microphone [WASAPI] ", nullptr, 1},
        {"", nullptr, 0},
    };
    auto earlier = vesk::create<med::test::CToneDevice>(44100, 2, kHostApiALSA, "Earlier");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.stored + "\"");
        // Set again for each case, otherwise a miss would show the device found by the case
        // before. This device is not in the list, so it can't be the result of a search.
        g_app->setRecordingDevice(earlier, "Earlier [ALSA]");
        // Zeroed per case because the expected count, 0 or 1, is for a single selection.
        devices->listings = 0;
        g_app->getSettings().recordingAudioInDevice = c.stored;
        g_app->selectRecordingDevice();
        EXPECT_EQ(devices->listings, c.listings);
        if (c.found) {
            EXPECT_EQ(g_app->getRecordingDevice().get(), c.found);
            EXPECT_EQ(g_app->getRecordingDeviceName(), c.stored);
        } else {
            EXPECT_EQ(g_app->getRecordingDevice().get(), earlier.get());
            EXPECT_EQ(g_app->getRecordingDeviceName(), "Earlier [ALSA]");
        }
    }
    // The application outlives this test, so the test's device and the stored text are taken out
    // of it again.
    g_app->setRecordingDevice(nullptr, wxString());
    g_app->getSettings().recordingAudioInDevice.clear();
}

TEST_F(StartParts, ThePreviewTextsAreTheStartsLanguageAndStayAfterASwitch) {
    // No layout file in a user's eyes here: the box it brings is answered.
    med::setMessageBoxHook([](wxWindow*, const wxString&, const wxString&, long) { return int(wxID_OK); });
    // Must come before onInit, as the preview's texts are expected in the language set at the
    // start.
    g_app->getSettings().language = "de-DE";
    g_app->onInit();
    med::setMessageBoxHook(nullptr);
    auto preview = vesk::getGlobal<moviedisc::wx::preview::CApp>();
    // The texts are compared with their placeholders unfilled: "%volume%%" is the placeholder
    // %volume% followed by a percent sign.
    const struct {
        const char* key;
        const char* german;
    } rows[] = {{"moviedisc.wx.preview.skip", "Springe zu %time%"},
                {"moviedisc.wx.preview.volume", "Lautstärke: %volume%%"},
                {"moviedisc.wx.preview.buffering", "Puffern..."},
                {"moviedisc.wx.preview.menu.InfileEncodeProcessLabel", "Vorschau wird erstellt für: %ID%"}};
    for (const auto& row : rows) EXPECT_EQ(preview->translate(row.key), wxString::FromUTF8(row.german)) << row.key;
    g_app->setLanguage("en-US");
    // The same German rows again: the switch to English must not reach the preview.
    for (const auto& row : rows) EXPECT_EQ(preview->translate(row.key), wxString::FromUTF8(row.german)) << row.key;
}

TEST_F(StartParts, DocumentsMayNameTheDiscMenusElementKindsAfterTheStart) {
    med::setMessageBoxHook([](wxWindow*, const wxString&, const wxString&, long) { return int(wxID_OK); });
    g_app->onInit();
    med::setMessageBoxHook(nullptr);
    vesk::P<graphics::CGraphicElement> image = graphics::CSheetItemFormat::NewInstance("movie-image");
    // A null result fails here as well, since dynamic_cast of a null pointer gives null.
    EXPECT_NE(dynamic_cast<authed::data::CGraphicMovieImage*>(image.get()), nullptr);
    vesk::P<graphics::CGraphicElement> button =
        graphics::CSheetItemFormat::NewInstance("authed-state-button-action");
    EXPECT_NE(dynamic_cast<authed::data::CGraphicActionButton*>(button.get()), nullptr);
}

TEST_F(StartParts, ThemePromptsBecomeTheUsersLanguage) {
    med::setMessageBoxHook([](wxWindow*, const wxString&, const wxString&, long) { return int(wxID_OK); });
    g_app->getSettings().language = "de-DE";
    g_app->onInit();
    med::setMessageBoxHook(nullptr);
    const struct {
        const char* text;
        const char* shown;
    } rows[] = {{"$$INSERTTITLE$$", "Hier klicken, um den Titel zu bearbeiten"},
                {"$$INSERTSUBTITLE$$", "Hier klicken, um den Untertitel zu bearbeiten"},
                {"Click here to edit title", "Hier klicken, um den Titel zu bearbeiten"},
                {"Click here to edit subtitle", "Hier klicken, um den Untertitel zu bearbeiten"},
                {"Our holiday", "Our holiday"}};
    for (const auto& row : rows) {
        auto text = vesk::adopt(new graphics::CGraphicText());
        text->setText(row.text, false);
        // Changes the text object in place. Both the $$ marks and the English prompts must turn
        // German, while a user's own words such as "Our holiday" stay.
        med::localizeThemePlaceholders(*text);
        EXPECT_EQ(text->getPlainText(), wxString::FromUTF8(row.shown)) << row.text;
    }
    g_app->setLanguage("en-US");
}

// Help > Contents reads the help book beside the program, also in a language that has no book of its own.
TEST_F(StartParts, TheHelpBookBesideTheProgramOpensItsPages) {
    g_app->setLanguage("de-DE");
    const wxFileName book = g_app->getHelpFilePath();
    // Switched back before the ASSERT, which leaves the test on failure and would otherwise keep
    // German set for later tests.
    g_app->setLanguage("en-US");
    ASSERT_TRUE(book.FileExists()) << book.GetFullPath();
    vesk::P<vesk::IHelp> help =
        vesk::getGlobal<vesk::IHelpManager>()->getHelp(*vesk::uriFromPath(vesk::String::fromStdString(book.GetFullPath().utf8_string())));
    auto* chm = dynamic_cast<vesk::win32::CChmHelp*>(help.get());
    ASSERT_NE(chm, nullptr);
    help->showTopic(vesk::String("introduction"));
    // The page is reported through events, so they are pumped until a name appears or the limit is
    // reached; in the latter case the comparison below fails on an empty name. The topic
    // "introduction" is given without the extension that the opened page carries.
    vesk::test::pumpEvents([&] { return !chm->getOpenedPage().empty(); }, 3000, true);
    EXPECT_EQ(chm->getOpenedPage(), "introduction.htm");
}

}  // namespace

int main(int argc, char** argv) { return med::test::runInPrivateHome(argc, argv, "med_startparts_test", g_root); }
