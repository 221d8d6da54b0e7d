// Language identifiers, packs and the manager that fills the localizer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "lang_test_support.h"
#include "tvl_lang_manager/LanguageManager.h"
#include "tvl_lang_manager/LanguageTables.h"
#include "vesk/Localize.h"
#include "vesk/StringLocalizer.h"
#include "vesk/URI.h"

using namespace tvl_lang;
using namespace tvl_lang::test;
namespace fs = std::filesystem;

namespace {

// A null string prints as "(null)", so a missing text can be told from an empty one in the
// comparisons below.
std::string text(const vesk::String& s) { return s.isNull() ? "(null)" : s.toStdString(); }

// The default handed to localize is a null string, so a key the localizer doesn't hold comes back
// as "(null)" instead of some fallback text.
std::string localized(const char* key) {
    return text(vesk::getGlobal<vesk::IStringLocalizer>()->localize(vesk::String(key), vesk::String()));
}

// Sets a variable for one scope, or removes it when value is null, and puts the earlier state back
// at the end. Nested objects for the same variable unwind in reverse order, so each one restores
// what it found.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        // The old value is copied before setenv runs, because setenv may invalidate the pointer
        // getenv returned. m_had keeps a variable that was set to an empty value apart from one
        // that was not set.
        if (const char* old = std::getenv(name)) m_old = old, m_had = true;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (m_had) {
            setenv(m_name.c_str(), m_old.c_str(), 1);
        } else {
            unsetenv(m_name.c_str());
        }
    }

private:
    std::string m_name, m_old;
    bool m_had = false;
};

// Appends each tag and a space to one string, so a single comparison checks both the number and
// the order of the notifications.
class Listener : public vesk::CObject, public virtual ILanguageManagerListener {
public:
    void setCurrentlanguageID(const CLanguageID& language) override { heard += text(language.toString()) + " "; }
    std::string heard;
};

// Gives each test its own temporary folder and an emptied localizer. The localizer is global, so
// texts loaded by one test would otherwise still answer in the next.
class PackFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place and creates the folder, so the pattern
        // must be a writable string and folder may be taken from it only afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "tvl_lang_packs_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        uri = vesk::uriFromPath(vesk::String::fromStdString(folder + "/"));
        vesk::getGlobal<vesk::IStringLocalizer>()->clear();
    }
    // GoogleTest calls this even when the assertion in SetUp failed. folder is then empty, and
    // remove_all finds nothing to remove.
    void TearDown() override { fs::remove_all(folder); }

    // Builds the smallest useful pack: a language chunk, then a STMP group with one data chunk. An
    // entry lists key, text and reference text in that order, and a null text means the entry has
    // none.
    void writePack(const std::string& name, const char16_t* tag, const std::vector<Entry>& entries) {
        writeBytes(folder + "/" + name, container(cat({languageChunk(tag), chunk("STMP", chunk("data", table(entries)))})));
    }

    std::string folder;
    vesk::P<vesk::IURI> uri;
};

}  // namespace

// Validity and printing are checked apart, because a tag can be half understood: "de-XX" is
// invalid, since the country is unknown, but still prints "de". Case, extra hyphens and a
// three-letter code such as "deu" are normalised, while a third part such as "-x" makes the tag
// invalid.
TEST(LanguageID, ParsesTagsAndPrintsThem) {
    const struct {
        const char16_t* tag;
        bool valid;
        const char* printed;
    } cases[] = {
        {u"de-DE", true, "de-DE"},   {u"DE-de", true, "de-DE"},  {u"deu-DE", true, "de-DE"},
        {u"--de--DE-", true, "de-DE"}, {u"ger-DE", false, ""},     {u"de", false, ""},
        {u"de-DE-x", false, ""},     {u"de-XX", false, "de"},    {u"de-SS", false, "de"},
        {u"nl-AN", true, "nl-AN"},   {u"sr-YU", true, "sr-YU"},  {u"", false, ""},
    };
    for (const auto& c : cases) {
        CLanguageID id(c.tag, CLanguageID::kTag);
        std::string tag = text(vesk::String(c.tag, vesk::copyText));
        EXPECT_EQ(id.isValid(), c.valid) << tag;
        EXPECT_EQ(text(id.toString()), c.printed) << tag;
    }
    // Equality follows the parsed language and country, not the spelling the identifier was made
    // from.
    EXPECT_EQ(CLanguageID(u"de-DE", CLanguageID::kTag), CLanguageID(u"DE-de", CLanguageID::kTag));
    EXPECT_EQ(CLanguageID(u"deu-DE", CLanguageID::kTag), languageDeDE());
    EXPECT_NE(languageDeDE(), languageEnUS());
    EXPECT_NE(CLanguageID(u"de-XX", CLanguageID::kTag), languageDeDE());
    EXPECT_STREQ(reinterpret_cast<const char*>(CLanguageID(u"de-XX", CLanguageID::kTag).getLanguageName()),
                 reinterpret_cast<const char*>(languageDeDE().getLanguageName()));

    // A default identifier counts as valid although it prints as empty. Parsing the empty tag in
    // the table above gives an invalid one, so the two are different states.
    CLanguageID none;
    EXPECT_TRUE(none.isValid());
    EXPECT_EQ(text(none.toString()), "");
    EXPECT_EQ(none, CLanguageID());

    // Lookup by a single column is stricter than parsing a tag. "ger/deu" matches as a whole field
    // while "deu" alone does not, and the country code must be in upper case.
    EXPECT_TRUE(CLanguageID(u"ger/deu", CLanguageID::kLanguageCode3).isValid());
    EXPECT_FALSE(CLanguageID(u"deu", CLanguageID::kLanguageCode3).isValid());
    EXPECT_TRUE(CLanguageID(u"german", CLanguageID::kLanguageName).isValid());
    EXPECT_TRUE(CLanguageID(u"DE", CLanguageID::kCountryCode).isValid());
    EXPECT_FALSE(CLanguageID(u"de", CLanguageID::kCountryCode).isValid());
}

// Pins the size and the ends of the tables, so an added, lost or moved row at either end shows up
// here.
TEST(LanguageID, TablesHoldTheDesignedRows) {
    int twoLetters = 0, joined = 0;
    // Adding a comparison counts the rows for which it holds: first the rows with a two-letter
    // code, then those whose three-letter field joins two codes with a slash, as "ger/deu" does.
    for (const SLanguageRow& row : kLanguageRows) {
        twoLetters += *row.code2 != 0;
        joined += std::u16string(row.code3).find(u'/') != std::u16string::npos;
    }
    EXPECT_EQ(kLanguageRowCount, 485);
    EXPECT_EQ(twoLetters, 184);
    EXPECT_EQ(joined, 20);
    EXPECT_EQ(std::u16string(kLanguageRows[0].code3), u"aar");
    EXPECT_EQ(std::u16string(kLanguageRows[kLanguageRowCount - 1].code3), u"zza");
    // The set drops repeated codes, so 247 is the number of different countries and a code listed
    // twice would not raise it.
    std::set<std::u16string> codes;
    for (const SCountryRow& row : kCountryRows) codes.insert(row.code);
    EXPECT_EQ(codes.size(), 247u);
    EXPECT_TRUE(codes.count(u"AN") && codes.count(u"YU"));
    EXPECT_FALSE(codes.count(u"SS"));
    EXPECT_EQ(std::u16string(kCountryRows[0].code), u"AF");
    EXPECT_EQ(std::u16string(kCountryRows[246].code), u"ZW");
}

TEST(LanguageID, SystemLanguageFromTheLocale) {
    // LC_MESSAGES is removed so that the settings of the machine running the test can't decide the
    // result.
    ScopedEnv messages("LC_MESSAGES", nullptr);
    ScopedEnv lang("LANG", "en_US.UTF-8");
    {
        // LC_ALL wins over LANG. The encoding and the "@euro" modifier are dropped and the
        // underscore becomes a hyphen, which turns "de_DE.UTF-8@euro" into "de-DE".
        ScopedEnv all("LC_ALL", "de_DE.UTF-8@euro");
        EXPECT_EQ(text(CLanguageID::getSystemLanguageID().toString()), "de-DE");
    }
    ScopedEnv all("LC_ALL", "C");
    // The recorder is in place before the manager is built, so messages from its construction are
    // caught as well. LANG also names en_US here, so it is the logged lines that show the fallback
    // was taken.
    ScopedLogRecorder log;
    CLanguageManager manager;
    EXPECT_EQ(manager.getSystemLanguage(), languageEnUS());
    EXPECT_EQ(log.recorder->count("1 tvl_lang::manager: could not detect systemm language"), 1u);
    EXPECT_EQ(log.recorder->count("1 tvl_lang::manager: Getting system language ID"), 1u);
}

TEST_F(PackFolder, LoadsTextsOrReferenceTextsAndTellsListeners) {
    // For de-DE the text is used, and "med.b" has only a reference text. The en-US pack below also
    // holds "Hallo" as text, yet "Hello" is expected, because English takes the reference text.
    writePack("DivadAvidav-de-DE.tvllang", u"de-DE", {{u"med.a", u"Hallo", u"Hello"}, {u"med.b", nullptr, u"Bye"}});
    writePack("DivadAvidav-en-US.tvllang", u"en-US", {{u"med.a", u"Hallo", u"Hello"}});
    {
        // The second registration is the same pack and is left out: the first one's spelling names the
        // files, and on this file system "divadavidav-de-DE.tvllang" is not there.
        CLanguageManager first;
        first.addPack(uri.get(), vesk::String("divadavidav"));
        first.addPack(uri.get(), vesk::String("DivadAvidav"));
        first.setLanguage(languageDeDE());
        EXPECT_EQ(localized("med.a"), "(null)");
    }
    CLanguageManager manager;
    manager.addPack(uri.get(), vesk::String("DivadAvidav"));
    // The listener is added before the first setLanguage, so it must hear both changes, in order.
    auto listener = vesk::create<Listener>();
    manager.addListener(listener.get());

    EXPECT_TRUE(manager.setLanguage(languageDeDE()));
    EXPECT_EQ(localized("med.a"), "Hallo");
    EXPECT_EQ(text(vesk::localize(vesk::String("med.b"), vesk::String("Bye"))), "Bye");
    EXPECT_TRUE(manager.setLanguage(languageEnUS()));
    EXPECT_EQ(localized("med.a"), "Hello");
    EXPECT_EQ(listener->heard, "de-DE en-US ");
    EXPECT_EQ(manager.getCurrentLanguage(), languageEnUS());

    // Pack names are looked up without regard to case, and an unknown name gives 0 files instead
    // of an error.
    EXPECT_EQ(manager.getPackFileCount(vesk::String("DIVADAVIDAV")), 2);
    EXPECT_EQ(manager.getPackFileCount(vesk::String("other")), 0);
}

// Three packs cover three outcomes: "vesk" loads, "graphics" claims 1 << 30 entries with no bytes
// behind the count, and "common" has no file.
TEST_F(PackFolder, MissingFilesAreSilentAndDamagedOnesLoggedOnce) {
    writePack("vesk-de-DE.tvllang", u"de-DE", {{u"vesk.x", u"gut", u"good"}});
    writeBytes(folder + "/graphics-de-DE.tvllang", container(chunk("STMP", chunk("data", int32Bytes(1 << 30)))));
    CLanguageManager manager;
    for (const char* pack : {"vesk", "graphics", "common"}) manager.addPack(uri.get(), vesk::String(pack));
    // Recording starts after the packs are added, so the counts below cover just what setLanguage
    // logs.
    ScopedLogRecorder log;
    manager.setLanguage(languageDeDE());
    EXPECT_EQ(localized("vesk.x"), "gut");
    std::string damaged = "3 tvl_lang::manager: error while loading '" + folder + "/graphics-de-DE.tvllang'";
    EXPECT_EQ(log.recorder->count(damaged), 1u);
    size_t errors = 0;
    // rfind with position 0 tests whether the line starts with "3 ", the level of the loading
    // errors. A total of one means the missing "common" file raised no error line.
    for (const std::string& line : log.recorder->lines) errors += line.rfind("3 ", 0) == 0;
    EXPECT_EQ(errors, 1u);
}

TEST_F(PackFolder, ListsOnlyThePacksOwnFiles) {
    writePack("common-de-DE.tvllang", u"de-DE", {});
    writePack("common-en-US.tvllang", u"en-US", {});
    writePack("commonplace-de-DE.tvllang", u"de-DE", {});  // another pack whose name begins alike
    // This name fits the pack but its three bytes can't be read as a language file. The folder
    // created next fits the name too and must not be counted.
    writeBytes(folder + "/common-xx-XX.tvllang", {1, 2, 3});
    fs::create_directory(folder + "/common-folder.tvllang");
    CLanguageManager manager;
    manager.addPack(uri.get(), vesk::String("common"));
    ScopedLogRecorder log;
    ASSERT_EQ(manager.getPackFileCount(vesk::String("common")), 2);
    // Directory order is not defined, so the tags are compared as a set.
    std::set<std::string> tags;
    for (int i = 0; i < 2; ++i) {
        vesk::P<CLanguageFile> file = manager.getPackFile(vesk::String("common"), i);
        ASSERT_TRUE(file);
        tags.insert(text(file->language.toString()));
        EXPECT_EQ(text(file->localLanguageName), "Name");
    }
    EXPECT_EQ(tags, (std::set<std::string>{"de-DE", "en-US"}));
    // An index one past the last file gives a null pointer, not an exception.
    EXPECT_FALSE(manager.getPackFile(vesk::String("common"), 2));
    // The listing has been asked for four times by now, yet the damaged file may be logged just
    // once.
    EXPECT_EQ(log.recorder->count("3 tvl_lang::manager: error while loading '" + folder + "/common-xx-XX.tvllang'"), 1u);
}

TEST(LanguagePacks, ShippedGermanAndEnglishPacksLoad) {
    const char* dir = std::getenv("FRAMELOOM_LANG_DIR");
    if (!dir) GTEST_SKIP() << "FRAMELOOM_LANG_DIR is not set";
    vesk::getGlobal<vesk::IStringLocalizer>()->clear();
    CLanguageManager manager;
    vesk::P<vesk::IURI> uri = vesk::uriFromPath(vesk::String::fromStdString(std::string(dir) + "/"));
    for (const char* pack : {"DivadAvidav", "RevavAravir", "RozuvOzazavizaz", "graphics", "vesk", "wxwidgets", "common"})
        manager.addPack(uri.get(), vesk::String(pack));
    // The recorder stays active over both language changes, so the final loop rejects an error
    // line from either the German or the English packs.
    ScopedLogRecorder log;
    manager.setLanguage(languageDeDE());
    EXPECT_EQ(localized("med.CTrackListBox.hint.snapstartpoint"), "An der Startzeit eines Elements einrasten");
    EXPECT_EQ(localized("id:Cancel"), "Abbrechen");
    EXPECT_EQ(localized("graphics.CEditor.Undo"), "Rückgängig");
    manager.setLanguage(languageEnUS());
    EXPECT_EQ(localized("med.CTrackListBox.hint.snapstartpoint"), "Snap to the starttime of an item");
    for (const std::string& line : log.recorder->lines) EXPECT_NE(line.rfind("3 ", 0), 0u) << line;
}
