// The user's settings through the registry store, in a program tree and a home of their own.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med_test_support.h"
#include "vesk/ValueStore.h"
#include "vesk/win32/FileSystem.h"

namespace fs = std::filesystem;

namespace {

// Passed to runInPrivateHome by main. The program trees, the hive and the scratch folders are all
// built below it, so read it inside a running test and not from a static initialiser.
fs::path g_root;
const wxString kKey = med::CDivadAvidavApp::kSettingsKeyPath;

// Tests work in one of two directions: they plant values through key() and let loadSettings read
// them, or they change the application object, call saveSettings and read the result back through
// the stored... helpers. A test begins with an application object of its own and no hive, so
// anything it expects to be stored it has to store itself.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The counter makes the folder new for each test: the first one gets program-1, the next
        // program-2.
        m_program = g_root / ("program-" + std::to_string(++s_count));
        for (const char* folder : {"skins/default", "animations", "profile", "filter", "lang", "themes",
                                   "skins/graphics", "skins/wxpreview"})
            fs::create_directories(m_program / folder);
        // The whole folder goes, not just the file, and before the application object is created,
        // so nothing stored by an earlier test can be seen. remove_all also copes with a directory
        // standing in the file's place and with a path that does not exist.
        fs::remove_all(hive().parent_path());
        m_app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(wxString::FromUTF8(m_program.c_str())));
    }
    void TearDown() override {
        // The fixture drops its reference before the program tree that the object was created on
        // is deleted.
        m_app = nullptr;
        fs::remove_all(m_program);
        fs::remove_all(hive().parent_path());
    }
    // The XML file that holds the user's values. Tests delete it, damage it and read its raw text,
    // so this path has to be the one the value store itself writes to.
    static fs::path hive() { return g_root / "home/.config/Tervalon/HKEY_CURRENT_USER.xml"; }
    // Opens the store anew on every call, so no handle is held across a save, a load or the
    // deletion of the hive. The address comes from settingsKey() while loading and saving take
    // kKey; both have to lead to the same key, or planted values would not be found.
    vesk::P<vesk::IValueStore> key() {
        return vesk::getGlobal<vesk::IValueStoreManager>()->createValueStore(
            vesk::CURI(vesk::String(med::CDivadAvidavApp::settingsKey())), vesk::kValueStoreReadWrite);
    }
    void setNumber(const char* name, int value) { key()->setInt(vesk::String(name), value); }
    void setText(const char* name, const std::string& value) {
        key()->setString(vesk::String(name), vesk::String::fromStdString(value));
    }
    // The fallback is a number that no test expects, so a missing value fails the comparison
    // instead of passing as 0.
    int storedNumber(const char* name) { return key()->getInt(vesk::String(name), -12345); }
    // The fallback differs from the empty string, which keeps a value stored empty apart from one
    // not stored.
    std::string storedText(const char* name) {
        return key()->getString(vesk::String(name), vesk::String("<none>")).toStdString();
    }
    // The value names of the key in the order the hive file keeps them.
    std::vector<std::string> storedNames() {
        // Reads the raw text, since the order of the attributes is what is being checked. Without
        // a file the text is empty and so is the list.
        std::ifstream in(hive());
        std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> names;
        // Group 1 is the attribute's name without the equals sign and the quote:
        // med.language="sz:de-de" yields med.language.
        std::regex attribute(R"re((med\.[A-Za-z0-9_.]+)=")re");
        for (std::sregex_iterator it(xml.begin(), xml.end(), attribute), end; it != end; ++it)
            names.push_back((*it)[1]);
        return names;
    }
    // Asks the platform helper for the expected folder, so the tests do not depend on how the
    // folder is called on the machine they run on.
    static wxFileName xdgFolder(const char* name) {
        return wxFileName::DirName(wxString::FromUTF8(vesk::win32::getXdgUserDir(name).c_str()));
    }

    fs::path m_program;
    vesk::P<med::CDivadAvidavApp> m_app;
    // Static because GoogleTest builds a new fixture object for each test; an ordinary member
    // would start at 0 again and every test would get program-1.
    static inline int s_count = 0;
};

// Loads with no hive present, so what is checked first are the built-in defaults. The save that
// follows has to write all 53 values, including those nobody has changed.
TEST_F(SettingsTest, FirstStartReadsNothingAndTheFirstEndWritesEveryValueInOrder) {
    m_app->loadSettings(kKey);
    auto& s = m_app->getSettings();
    EXPECT_EQ(s.globalPictureDuration, 30.0);
    EXPECT_EQ(s.globalElementDuration, 15.0);
    EXPECT_EQ(s.globalFadeInOutDuration, 1.0);
    // With nothing stored the project folder is the home folder. That is a different fallback from
    // the documents folder, which is expected when a stored folder no longer exists.
    EXPECT_EQ(s.lastLoadProjectPath.GetFullPath(), wxFileName::DirName(wxFileName::GetHomeDir()).GetFullPath());
    EXPECT_EQ(s.lastAddFilePath.GetFullPath(), xdgFolder("PICTURES").GetFullPath());
    ASSERT_TRUE(m_app->saveSettings(kKey));

    std::vector<std::string> expected = {
        "med.globalpictureduration", "med.globalelementduration", "med.globalfadeinoutduration",
        "med.displaysafezone", "med.tracklistboxlinewrap", "med.applicationfiledialog",
        "med.autoreplacemissingpictures", "med.lastencodedfilesavedir", "med.language", "med.aspectratio",
        "med.lastqualitysliderposition", "med.lastwindowsize.x", "med.lastwindowsize.y",
        "med.lastwindowposition.x", "med.lastwindowposition.y", "med.windowmaximized", "med.lastdriveindex",
        "med.lastselectedprofile", "med.lastselectedformat", "med.autosaveinterval", "med.lastloadprojectpath",
        "med.lastloadmusicpath", "med.lastaddfilepath", "med.lastdisctitle", "med.lastaddmenustate",
        "med.highResPreview", "med.alwaysStartEmptyProject", "med.lastfadeinout", "med.lastkenburns",
        "med.lastsashposition", "med.recordingaudioindevice", "med.lastaverageuploadspeed",
        "med.LastCheckTimestampMedtheme", "med.hasThemeUpdateMedtheme", "med.singlepictureduration",
        "med.singletransitionduration", "med.lastrandomplugins"};
    // Checks the list above for a name dropped or added by mistake before the 16 colours join it.
    ASSERT_EQ(expected.size(), 37u);
    for (int i = 0; i < 16; ++i) expected.push_back("med.customcolor" + std::to_string(i));
    // Comparing whole lists makes a missing, an additional and a moved name all fail. A new
    // setting therefore needs its name here, at the place where it is written.
    EXPECT_EQ(storedNames(), expected);
    // The default is the fraction 15.0 in memory but a whole number in the store.
    EXPECT_EQ(storedNumber("med.globalelementduration"), 15);
    EXPECT_EQ(storedNumber("med.aspectratio"), 1);
    EXPECT_EQ(storedNumber("med.lastqualitysliderposition"), 50);
    // Colours count from 0, so 15 is the last of the sixteen.
    EXPECT_EQ(storedText("med.customcolor15"), "white");
}

// Durations and the upload speed are stored in hundredths: 350 is read as 3.5 and 12345 as 123.45.
// The slider is held to 0 to 100, so 250 becomes 100 and -4 becomes 0. A flag is true for a number
// such as 7 as well. Global element duration is the exception among the durations, stored as it
// is: 9 stays 9.
TEST_F(SettingsTest, StoredNumbersAreConvertedAndKeptInRange) {
    struct Case {
        const char* name;
        int stored;
        // Lambdas without a capture convert to this plain function pointer. Returning double lets
        // one column serve flags, whole numbers, the aspect mode and fractions.
        double (*read)(med::CDivadAvidavApp&);
        double expected;
    };
    const Case cases[] = {
        {"med.singlepictureduration", 350, [](med::CDivadAvidavApp& a) { return a.getSettings().singlePictureDuration; }, 3.5},
        {"med.lastaverageuploadspeed", 12345, [](med::CDivadAvidavApp& a) { return a.getSettings().lastAverageUploadSpeed; }, 123.45},
        {"med.lastqualitysliderposition", 250, [](med::CDivadAvidavApp& a) { return double(a.getSettings().lastQualitySliderPosition); }, 100},
        {"med.lastqualitysliderposition", -4, [](med::CDivadAvidavApp& a) { return double(a.getSettings().lastQualitySliderPosition); }, 0},
        {"med.aspectratio", 3, [](med::CDivadAvidavApp& a) { return double(a.getAspectMode()); }, 2},
        {"med.aspectratio", 0, [](med::CDivadAvidavApp& a) { return double(a.getAspectMode()); }, 2},
        {"med.aspectratio", 1, [](med::CDivadAvidavApp& a) { return double(a.getAspectMode()); }, 1},
        {"med.displaysafezone", 7, [](med::CDivadAvidavApp& a) { return double(a.getSettings().displaySafeZone); }, 1},
        {"med.globalelementduration", 9, [](med::CDivadAvidavApp& a) { return a.getSettings().globalElementDuration; }, 9},
    };
    // The rows share one application object and one hive. A later row for the same name overwrites
    // the earlier value, so these reloads also show that a second load replaces what the first one
    // set: the aspect mode is 2 after the stored 0 and then 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + std::to_string(c.stored));
        setNumber(c.name, c.stored);
        m_app->loadSettings(kKey);
        EXPECT_DOUBLE_EQ(c.read(*m_app), c.expected);
    }
    // 4:3 goes back as 2.
    setNumber("med.aspectratio", 3);
    m_app->loadSettings(kKey);
    // The stored 3 does not survive a load and a save, because what is written is the mode in
    // memory, which is 2.
    ASSERT_TRUE(m_app->saveSettings(kKey));
    EXPECT_EQ(storedNumber("med.aspectratio"), 2);
}

// Values are cut, not rounded: 7.9 is stored as 7 where rounding would give 8, and 0.016 becomes
// 1.6 hundredths and is stored as 1 where rounding would give 2.
TEST_F(SettingsTest, FractionsAreWrittenTruncated) {
    auto& s = m_app->getSettings();
    s.singlePictureDuration = 2.555;
    s.globalElementDuration = 7.9;
    s.singleTransitionDuration = 0.016;
    ASSERT_TRUE(m_app->saveSettings(kKey));
    EXPECT_EQ(storedNumber("med.singlepictureduration"), 255);
    EXPECT_EQ(storedNumber("med.globalelementduration"), 7);
    EXPECT_EQ(storedNumber("med.singletransitionduration"), 1);
}

// One load over a mix of usable, incomplete and empty values, then a save, to see which of them
// fall back and which return to the store in the form they had.
TEST_F(SettingsTest, FoldersWindowGeometryListsAndColours) {
    fs::path kept = g_root / "kept-folder";
    fs::create_directories(kept);
    // This folder is never created, so the stored path points nowhere and the documents folder has
    // to take its place.
    setText("med.lastloadprojectpath", (g_root / "deleted-folder").string());
    setText("med.lastaddfilepath", kept.string());
    // The matching y is left out on purpose. Half a size is not used: the result is -1, -1 and not
    // 800, -1. The position below has both parts and is taken.
    setNumber("med.lastwindowsize.x", 800);
    setNumber("med.lastwindowposition.x", 10);
    setNumber("med.lastwindowposition.y", 20);
    // The empty entry between the two separators counts, giving three names with an empty one in
    // the middle. Dropping it would change the list at the next save.
    setText("med.lastrandomplugins", "a;;b");
    // An empty colour text gives white, the same as colour 3, for which nothing is stored at all.
    setText("med.customcolor0", "");
    setText("med.customcolor1", "red");
    setText("med.customcolor2", "rgb(1, 2, 3)");
    setText("med.lastdefaulteditorimagepath", "/some/images");
    m_app->loadSettings(kKey);
    auto& s = m_app->getSettings();
    EXPECT_EQ(s.lastLoadProjectPath.GetFullPath(), xdgFolder("DOCUMENTS").GetFullPath());
    EXPECT_EQ(s.lastAddFilePath.GetFullPath(), wxFileName::DirName(kept.string()).GetFullPath());
    EXPECT_EQ(s.lastWindowSize, wxSize(-1, -1));
    EXPECT_EQ(s.lastWindowPosition, wxPoint(10, 20));
    // Stops the test here if the count is wrong, since the next line reads entry 1.
    ASSERT_EQ(s.lastRandomPlugins.size(), 3u);
    EXPECT_EQ(s.lastRandomPlugins[1], "");
    EXPECT_EQ(m_app->getCustomColour(0), wxColour("white"));
    EXPECT_EQ(m_app->getCustomColour(1), wxColour(255, 0, 0));
    EXPECT_EQ(m_app->getCustomColour(2), wxColour(1, 2, 3));
    EXPECT_EQ(m_app->getCustomColour(3), wxColour("white"));
    // Returned as stored although the test does not create the folder; this path has no fallback
    // like the one for the project folder.
    EXPECT_EQ(m_app->getLastEditorImagePath().GetFullPath(), "/some/images");
    ASSERT_TRUE(m_app->saveSettings(kKey));
    EXPECT_EQ(storedText("med.lastrandomplugins"), "a;;b");
    // In memory the colour is 255, 0, 0, yet it is written by name, while 1, 2, 3 is written in
    // the rgb form. Both texts come back exactly as they were planted.
    EXPECT_EQ(storedText("med.customcolor1"), "red");
    EXPECT_EQ(storedText("med.customcolor2"), "rgb(1, 2, 3)");
    // Only read: another tool's value stays as it was.
    EXPECT_EQ(storedText("med.lastdefaulteditorimagepath"), "/some/images");
}

// What the window and the dialogs set while the program runs is what the next start reads.
TEST_F(SettingsTest, ValuesSetWhileRunningComeBackAtTheNextStart) {
    m_app->setWindowMaximized(true);
    m_app->setLastWindowSize(wxSize(900, 700));
    m_app->setLastWindowPosition(wxPoint(30, 40));
    m_app->setLastSashPosition(321);
    m_app->setAutosaveInterval(12);
    m_app->setSinglePictureDuration(4.5);
    m_app->setGlobalElementDuration(20);
    m_app->setDisplaySafeZone(true);
    m_app->setTrackListBoxLineWrap(true);
    m_app->setLastKenBurns(true);
    m_app->setLastDiscTitle("Summer");
    m_app->setLastSelectedFormat("mp4");
    // The temporary array lives until the end of the statement, which is long enough because
    // wxArrayString copies the strings.
    m_app->setLastRandomPlugins(wxArrayString(2, std::array<wxString, 2>{"x", "y"}.data()));
    wxColourData colours;
    // All sixteen colours differ, for example 10, 0, 254 for colour 1, so a swapped or shifted
    // index shows up.
    for (int i = 0; i < 16; ++i) colours.SetCustomColour(i, wxColour(i * 10, 0, 255 - i));
    m_app->setCustomColours(colours);
    ASSERT_TRUE(m_app->saveSettings(kKey));

    // Created after the save, as a new start would be. Asking m_app again would only show what the
    // setters had left in memory.
    auto next = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(wxString::FromUTF8(m_program.c_str())));
    next->loadSettings(kKey);
    const auto& s = next->getSettings();
    EXPECT_TRUE(next->getWindowMaximized());
    EXPECT_EQ(s.lastWindowSize, wxSize(900, 700));
    EXPECT_EQ(s.lastWindowPosition, wxPoint(30, 40));
    EXPECT_EQ(s.lastSashPosition, 321);
    EXPECT_EQ(s.autosaveInterval, 12);
    // Stored as 450 hundredths, so 4.5 returns without loss.
    EXPECT_DOUBLE_EQ(s.singlePictureDuration, 4.5);
    EXPECT_DOUBLE_EQ(s.globalElementDuration, 20);
    EXPECT_TRUE(s.displaySafeZone);
    EXPECT_TRUE(s.trackListBoxLineWrap);
    EXPECT_TRUE(s.lastKenBurns);
    EXPECT_EQ(s.lastDiscTitle, "Summer");
    EXPECT_EQ(s.lastSelectedFormat, "mp4");
    ASSERT_EQ(s.lastRandomPlugins.size(), 2u);
    EXPECT_EQ(s.lastRandomPlugins[1], "y");
    for (int i = 0; i < 16; ++i) EXPECT_EQ(next->getCustomColour(i), wxColour(i * 10, 0, 255 - i)) << i;
}

// After the first load highResPreview is false and alwaysStartEmptyProject is true. The second
// load, with one value removed and the other unreadable, has to turn both round, which shows that
// the fallbacks are fixed values and not whatever was in memory.
TEST_F(SettingsTest, UnreadableFlagsTakeTheirFixedValuesAndTheStoredLanguageIsUsed) {
    setNumber("med.highResPreview", 0);
    setNumber("med.alwaysStartEmptyProject", 1);
    setText("med.language", "de-de");
    m_app->getSettings().highResPreview = false;
    // Switched off beforehand to show that loading switches it on again, with nothing stored for
    // it by this test.
    m_app->setHardwareSupport(false);
    m_app->loadSettings(kKey);
    EXPECT_FALSE(m_app->getSettings().highResPreview);
    EXPECT_TRUE(m_app->getSettings().alwaysStartEmptyProject);
    EXPECT_TRUE(m_app->getHardwareSupport());
    EXPECT_EQ(m_app->getSettings().language, "de-de");
    key()->removeValue(vesk::String("med.highResPreview"));
    key()->setString(vesk::String("med.alwaysStartEmptyProject"), vesk::String("not a number"));
    m_app->loadSettings(kKey);
    EXPECT_TRUE(m_app->getSettings().highResPreview);
    EXPECT_FALSE(m_app->getSettings().alwaysStartEmptyProject);
}

// What the box of a start that cannot go on speaks must be what the start would have spoken.
TEST_F(SettingsTest, TheStartLanguageIsTheOneTheSettingsChoose) {
    // XDG_CONFIG_DIRS points here for the length of the test, so the machine-wide hive is one the
    // test writes or leaves out.
    const fs::path machine = g_root / "etc";
    ::setenv("XDG_CONFIG_DIRS", machine.c_str(), 1);
    // Taken before any load. It depends on the machine running the test, so it is asked for and
    // not written down as a constant.
    const std::string system = m_app->getSettings().language.utf8_string();
    // Null and the empty string are different cases. With a machine default of de-de, an empty
    // user value yields de-de, while no user value at all keeps the system's language.
    struct Case {
        const char* user;     // med.language in the user's settings; null: none stored
        const char* machine;  // defaultLangID of the machine; null: none
        std::string expected;
    };
    // A first start (no settings at all) keeps the system's language, whatever the machine's default.
    const Case cases[] = {{nullptr, nullptr, system}, {"de-de", nullptr, "de-de"}, {"en-us", "de-de", "en-us"},
                          {nullptr, "de-de", system}, {"", "de-de", "de-de"},      {"", nullptr, system}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user ? c.user : "(none)") + " / " + (c.machine ? c.machine : "(none)"));
        // Both hives go before each row; otherwise a row with null would still find the files of
        // the row before it.
        fs::remove_all(hive().parent_path());
        fs::remove_all(machine);
        // For null no store is opened for writing, so there is no hive. An empty string does
        // create one, holding an empty language.
        if (c.user) setText("med.language", c.user);
        if (c.machine) {
            fs::create_directories(machine / "Tervalon");
            // Written by hand because key() reaches the user's settings only. The temporary stream
            // closes at the end of the statement, so the file is complete before it is read.
            std::ofstream(machine / "Tervalon" / "HKEY_LOCAL_MACHINE.xml")
                << "<valuestore><Software><Tervalon><Tervalon__32__Frameloom__32__2017 defaultLangID=\"sz:"
                << c.machine << "\"/></Tervalon></Software></valuestore>";
        }
        // Asked without an application object, then compared with what a full load arrives at. The
        // two ways have to agree in every row.
        EXPECT_EQ(med::CDivadAvidavApp::startLanguage(kKey).utf8_string(), c.expected);
        auto app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(wxString::FromUTF8(m_program.c_str())));
        app->loadSettings(kKey);
        EXPECT_EQ(app->getSettings().language.utf8_string(), c.expected);
    }
    // A settings file that cannot be read chooses nothing, and is left for the start to set aside.
    fs::remove_all(machine);
    fs::create_directories(hive().parent_path());
    // The text breaks off inside the attribute. The result has to be the system's language and not
    // the de that can be made out in it.
    std::ofstream(hive()) << "<valuestore><Software med.language=\"sz:de";
    EXPECT_EQ(med::CDivadAvidavApp::startLanguage(kKey).utf8_string(), system);
    EXPECT_TRUE(fs::exists(hive()));
    ::unsetenv("XDG_CONFIG_DIRS");
}

using med::test::CRecordingLog;

TEST_F(SettingsTest, AFailedWriteIsLoggedAsAnError) {
    // Keeps the messages in memory, so the test can look at the last entry after the save.
    auto log = vesk::create<CRecordingLog>();
    m_app->setLogManager(log);
    // A folder where the hive file belongs cannot be saved over.
    fs::create_directories(hive());
    // The failure comes back as false and as a log entry, not as an exception.
    EXPECT_FALSE(m_app->saveSettings(kKey));
    // back() on an empty list is undefined, so the test stops here if nothing was logged.
    ASSERT_FALSE(log->entries.empty());
    // Compares the beginning alone, since the rest of the message is free to vary.
    EXPECT_TRUE(log->entries.back().StartsWith("error med The settings could not be written"));
}

}  // namespace

int main(int argc, char** argv) { return med::test::runInPrivateHome(argc, argv, "med_settings_test", g_root); }
