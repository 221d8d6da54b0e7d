// The About box (banner, lines and links in the text area) and the language dialog with its flags:
// the flag names tried, unsafe codes, the choice of the current or another language, DPI scaling.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gtk_box_answerer.h"
#include "common/dialog/wx/AboutDialog.h"
#include "common/dialog/wx/LanguageDialog.h"
#include "common/dialog/wx/SkinManager.h"
#include "dialog_test_support.h"
#include "skin_test_support.h"
#include "tvl_lang_manager/LanguageManager.h"
#include "../../vesk/test/pump_support.h"

using namespace common::dialog::wx;
using common::test::CScript;
using common::test::ScratchFolder;

namespace {

// The condition never holds, so the pump ends only at its limit of 60, giving events still queued
// after a dialog the time to run.
void pumpIdle() { vesk::test::pumpEvents([] { return false; }, 60, true); }

// Writes a plain 16x11 PNG into the flags folder below the scratch folder. wxPATH_MKDIR_FULL also
// accepts a folder that exists, so a test can call this repeatedly. A failing ASSERT_TRUE leaves
// only this helper; the calling test runs on with the failure recorded.
void writeFlag(const ScratchFolder& folder, const std::string& name, unsigned char red) {
    wxFileName::Mkdir(wxString::FromUTF8(folder.path() + "/flags"), 0700, wxPATH_MKDIR_FULL);
    wxImage image(16, 11);
    image.SetRGB(wxRect(0, 0, 16, 11), red, 10, 10);
    ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(folder.path() + "/flags/" + name), wxBITMAP_TYPE_PNG));
}

// A null argument stands for a code the language lacks, which lets a test force the three-letter
// code or leave out the country.
tvl_lang::CLanguageID identifier(const char16_t* code2, const char16_t* code3, const char16_t* country) {
    tvl_lang::CLanguageID id;
    id.languageCode2 = code2;
    id.languageCode3 = code3;
    id.countryCode = country;
    return id;
}

TEST(Flags, NamesFromTheMostToTheLeastSpecific) {
    ScratchFolder folder;
    CSkinManager skins;
    skins.setFolder(wxFileName::DirName(wxString::FromUTF8(folder.path())));
    const tvl_lang::CLanguageID de = identifier(u"de", nullptr, u"DE");
    // With the folder still empty not even unknown.png exists, so the last fallback fails too and
    // the result is null.
    EXPECT_EQ(skins.getFlagBitmap(de), nullptr);
    // Each name is tried in turn: a flag added later wins over the ones found before it.
    const char* order[] = {"unknown.png", "de.png", "DE.png", "de-DE.png"};
    for (const char* name : order) {
        SCOPED_TRACE(name);
        writeFlag(folder, name, 200);
        wxBitmap* flag = skins.getFlagBitmap(de);
        ASSERT_NE(flag, nullptr);
        // Comparing pointers shows which file was picked: getBitmap hands out the same bitmap for
        // the same name, so equal addresses mean equal files. Comparing pixels would not tell, as
        // the files here share one colour.
        EXPECT_EQ(flag, skins.getBitmap(wxString("flags/") + name));
    }
    // Without a two-letter code the three-letter one takes its place, first joined with the
    // country and, when there is no country, alone.
    writeFlag(folder, "deu-AT.png", 100);
    EXPECT_EQ(skins.getFlagBitmap(identifier(nullptr, u"deu", u"AT")), skins.getBitmap("flags/deu-AT.png"));
    writeFlag(folder, "deu.png", 100);
    EXPECT_EQ(skins.getFlagBitmap(identifier(nullptr, u"deu", nullptr)), skins.getBitmap("flags/deu.png"));
    // Codes come from downloadable packs: anything but letters and digits goes straight to unknown.
    for (auto id : {identifier(u"../x", nullptr, u"DE"), identifier(u"de", nullptr, u"D/E"),
                    identifier(u"de", u"..\\", nullptr), identifier(u"d e", nullptr, nullptr)})
        EXPECT_EQ(skins.getFlagBitmap(id), skins.getBitmap("flags/unknown.png"));
}

// Runs against the real flags folder instead of a scratch one. English and German have files of
// their own, while uk-UA has to end at unknown.png; adding a flag for it means changing that row.
TEST(Flags, TheShippedFlagsResolve) {
    CSkinManager skins;
    skins.setFolder(wxFileName::DirName(COMMON_FLAGS_DIR));
    const struct {
        tvl_lang::CLanguageID language;
        const char* name;
    } cases[] = {{tvl_lang::languageEnUS(), "flags/en-US.png"},
                 {tvl_lang::languageDeDE(), "flags/de-DE.png"},
                 {tvl_lang::languageUkUA(), "flags/unknown.png"}};
    for (const auto& c : cases) {
        wxBitmap* flag = skins.getFlagBitmap(c.language);
        ASSERT_NE(flag, nullptr) << c.name;
        EXPECT_EQ(flag, skins.getBitmap(c.name));
        EXPECT_EQ(flag->GetSize(), wxSize(16, 11)) << c.name;
    }
}

// A failed lookup must not be remembered: the first call returns null, then the file is written
// and the same name has to succeed. A found bitmap is kept, so the last call returns the same
// pointer.
TEST(Flags, AMissingFileIsLookedForAgain) {
    ScratchFolder folder;
    CSkinManager skins;
    skins.setFolder(wxFileName::DirName(wxString::FromUTF8(folder.path())));
    EXPECT_EQ(skins.getBitmap("flags/late.png"), nullptr);
    writeFlag(folder, "late.png", 50);
    wxBitmap* late = skins.getBitmap("flags/late.png");
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(skins.getBitmap("flags/late.png"), late);
}

TEST(About, BannerAndWidth) {
    {
        CAboutDialog about(nullptr, nullptr, "Second line", "Frameloom", "1.2");
        // Without a banner the dialog is 400 wide. The 480 pixel banner further down widens it to
        // 480, so the banner sets the width when there is one.
        EXPECT_EQ(about.GetSize().x, 400);
        EXPECT_FALSE(about.m_headerBitmap->IsShown());
        EXPECT_FALSE(about.m_iconBitmap->IsShown());
        EXPECT_EQ(about.m_titleText->GetLabel(), "Frameloom, v1.2");
        EXPECT_EQ(about.m_subtitleText->GetLabel(), "Second line");
        EXPECT_EQ(about.GetTitle(), "About");
        EXPECT_EQ(about.m_closeButton->GetLabel(), "Close");
    }
    wxBitmap banner(wxImage(480, 90));
    CAboutDialog about(nullptr, &banner, "Second line", "Frameloom", "1.2");
    EXPECT_EQ(about.GetSize().x, 480);
    EXPECT_TRUE(about.m_headerBitmap->IsShown());
    // Equal minimum and maximum sizes pin the banner control to its bitmap, so that a sizer can
    // neither stretch nor squeeze it.
    EXPECT_EQ(about.m_headerBitmap->GetMinSize(), wxSize(480, 90));
    EXPECT_EQ(about.m_headerBitmap->GetMaxSize(), wxSize(480, 90));
}

TEST(About, VirtualHeightFollowsTheNewestLine) {
    CAboutDialog about(nullptr, nullptr, "Second line", "Frameloom", "1.2");
    // GetBottom names the last row inside the rectangle, hence the 1: a line at y 10 with height
    // 20 ends at row 29, and the content is 30 high. The helper relies on the newest line being
    // the last child, so it has to ask again after each addition.
    auto newestBottom = [&] { return about.m_textWindow->GetChildren().back()->GetRect().GetBottom() + 1; };
    EXPECT_EQ(about.getContentHeight(), newestBottom());
    for (int i = 0; i < 3; ++i) {
        about.addText(wxString::Format("Line %d", i));
        EXPECT_EQ(about.getContentHeight(), newestBottom());
        // wx never reports a virtual size below the client size.
        EXPECT_EQ(about.m_textWindow->GetVirtualSize().y,
                  std::max(about.getContentHeight(), about.m_textWindow->GetClientSize().y));
    }
    // The notice has to raise the height and also be found by its opening words among the static
    // texts. The height alone would be satisfied by any added line.
    const int beforeNotice = about.getContentHeight();
    about.addFfmpegNotice("Frameloom");
    EXPECT_GT(about.getContentHeight(), beforeNotice);
    EXPECT_EQ(about.getContentHeight(), newestBottom());
    bool noticeFound = false;
    for (wxWindow* child : about.m_textWindow->GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child))
            noticeFound |= text->GetLabel().StartsWith("Frameloom uses parts of the FFmpeg library");
    EXPECT_TRUE(noticeFound);
}


// Stands in for the online side of the language dialog. It records link numbers in the order they
// are opened instead of opening them, and supportEnabled lets a test switch the answer between two
// runs of the same dialog.
class CFakeInternet : public vesk::CObject, public virtual ILanguageDialogInternet {
public:
    bool isLanguageSupportEnabled() override { return supportEnabled; }
    bool openLink(int32_t number) override {
        links.push_back(number);
        return true;
    }
    bool supportEnabled = false;
    std::vector<int> links;
};

// Gives each test the real language packs but a scratch flags folder with just two files. The
// language and skin managers are global objects that outlive a test, so the skin folder is saved
// before it is changed and put back in TearDown.
class LanguageDialog : public ::testing::Test {
protected:
    void SetUp() override {
        const char* dir = std::getenv("FRAMELOOM_LANG_DIR");
        // The packs come from outside the test, so without the variable the tests count as
        // skipped, not failed. GTEST_SKIP returns from SetUp at once, and the test body isn't run.
        if (!dir) GTEST_SKIP() << "FRAMELOOM_LANG_DIR is not set";
        vesk::P<vesk::IURI> langs = vesk::uriFromPath(vesk::String::fromStdString(std::string(dir) + "/"));
        languages()->addPack(langs.get(), vesk::String("common"));
        // The expected messages and the list text are English, and the tests take en-US as the
        // current language, so it is set explicitly.
        languages()->setLanguage(tvl_lang::languageEnUS());
        writeFlag(flags, "en-US.png", 30);
        writeFlag(flags, "unknown.png", 90);
        m_savedFolder = vesk::getGlobal<CSkinManager>()->getFolder();
        vesk::getGlobal<CSkinManager>()->setFolder(wxFileName::DirName(wxString::FromUTF8(flags.path())));
    }
    void TearDown() override { vesk::getGlobal<CSkinManager>()->setFolder(m_savedFolder); }
    static vesk::P<tvl_lang::CLanguageManager> languages() { return vesk::getGlobal<tvl_lang::CLanguageManager>(); }

    // Finds a row through its item data, which holds the index of the pack file, so the tests
    // don't depend on the order of the rows. Gives -1 when no row has the language.
    long rowOf(CLanguageDialog& dialog, const tvl_lang::CLanguageID& id) {
        for (long row = 0; row < dialog.m_languageList->GetItemCount(); ++row) {
            auto file = languages()->getPackFile("common", int32_t(dialog.m_languageList->GetItemData(row)));
            if (file->language == id) return row;
        }
        return -1;
    }

    ScratchFolder flags;

private:
    wxFileName m_savedFolder;
};

// Runs the dialog modally for each way of leaving it. The steps act from inside the modal loop:
// each returns false until its moment has come and true once it has acted. What they notice goes
// into local flags that are checked after run returns.
TEST_F(LanguageDialog, ChoicesAndMessages) {
    enum class Do { OkOnCurrent, OkWithoutRow, OkOnOther };
    struct Case {
        const char* what;
        Do action;
        bool result;
        const char* language;  // the identifier afterwards, as text
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"the current language with OK", Do::OkOnCurrent, true, "", {}},
        {"OK without a row, then Cancel", Do::OkWithoutRow, false, "uk-UA", {"Please choose one language from the list"}},
        {"another language with OK", Do::OkOnOther, true, "de-DE",
         {"The new language will become active the next time the program is started."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLanguageDialog dialog(nullptr, nullptr, false);
        vesk::test::CGtkBoxAnswerer answerer;
        auto internet = vesk::create<CFakeInternet>();
        std::vector<CScript::Step> steps;
        auto modal = [&] { return dialog.IsModal() && dialog.IsShownOnScreen(); };
        // The steps capture these flags by reference, so they are declared outside the switch and
        // live until after run.
        bool stayedOpen = false;
        bool currentSelected = false;
        switch (c.action) {
            case Do::OkOnCurrent:
                steps.push_back([&] {
                    if (!modal()) return false;
                    const long row = rowOf(dialog, tvl_lang::languageEnUS());
                    currentSelected = dialog.m_languageList->GetItemState(row, wxLIST_STATE_SELECTED) != 0;
                    common::test::click(dialog.m_okButton);
                    return true;
                });
                break;
            case Do::OkWithoutRow:
                steps.push_back([&] {
                    if (!modal()) return false;
                    // The dialog opens with the current language selected, so every row has to be
                    // cleared to reach the case of OK without a choice.
                    for (long row = 0; row < dialog.m_languageList->GetItemCount(); ++row)
                        dialog.m_languageList->SetItemState(row, 0, wxLIST_STATE_SELECTED);
                    common::test::click(dialog.m_okButton);
                    return true;
                });
                // Waits for the message box to be answered, then notes whether the dialog is still
                // modal. OK without a row must only complain and leave the dialog open.
                steps.push_back([&] {
                    if (answerer.texts.empty()) return false;
                    stayedOpen = modal();
                    return true;
                });
                // After GTK's own message box the pointer's clicks no longer reach the dialog under
                // Xvfb (no window manager gives the focus back), so Cancel is clicked as an event.
                steps.push_back([&] {
                    wxCommandEvent click(wxEVT_BUTTON, dialog.m_cancelButton->GetId());
                    click.SetEventObject(dialog.m_cancelButton);
                    dialog.m_cancelButton->GetEventHandler()->ProcessEvent(click);
                    return true;
                });
                break;
            case Do::OkOnOther:
                steps.push_back([&] {
                    if (!modal()) return false;
                    const long row = rowOf(dialog, tvl_lang::languageDeDE());
                    dialog.m_languageList->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                    common::test::click(dialog.m_okButton);
                    return true;
                });
                break;
        }
        // The second function ends the modal loop when the steps can't, since run would otherwise
        // not return. wxID_ABORT is neither OK nor Cancel.
        CScript script(steps, [&] { dialog.EndModal(wxID_ABORT); });
        // Starts with a language that no case picks, so the outcomes can be told apart: confirming
        // the current language empties the identifier, cancelling leaves uk-UA, and picking German
        // gives de-DE.
        tvl_lang::CLanguageID chosen = tvl_lang::languageUkUA();
        const bool result = dialog.run(internet, "common", chosen);
        pumpIdle();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(chosen.toString().toStdString(), c.language);
        EXPECT_EQ(answerer.texts, c.messages);
        // The fake reports no language support by default, and that is when the extra button is
        // shown.
        EXPECT_TRUE(dialog.m_extraButton->IsShown());
        if (c.action == Do::OkOnCurrent) { EXPECT_TRUE(currentSelected); }
        if (c.action == Do::OkWithoutRow) { EXPECT_TRUE(stayedOpen); }
    }
}

TEST_F(LanguageDialog, ListFlagsAndTheExtraButton) {
    CLanguageDialog dialog(nullptr, nullptr, false);
    dialog.fillList("common");
    ASSERT_EQ(dialog.m_languageList->GetItemCount(), languages()->getPackFileCount("common"));
    const long en = rowOf(dialog, tvl_lang::languageEnUS());
    ASSERT_GE(en, 0);
    EXPECT_EQ(dialog.m_languageList->GetItemText(en, 0), "English - United States");
    EXPECT_TRUE(dialog.m_iconBitmap->IsShown());
    // One image for each row, even where several languages fall back to the same unknown flag.
    EXPECT_EQ(dialog.getFlagImages()->GetImageCount(), dialog.m_languageList->GetItemCount());

    auto internet = vesk::create<CFakeInternet>();
    // The same dialog runs twice. With support enabled the extra button is hidden and isn't
    // clicked; without it the button is shown and clicked once.
    for (bool enabled : {true, false}) {
        internet->supportEnabled = enabled;
        CScript script({[&] {
                           if (!dialog.IsModal()) return false;
                           EXPECT_EQ(dialog.m_extraButton->IsShown(), !enabled);
                           if (!enabled) {
                               wxCommandEvent click(wxEVT_BUTTON, dialog.m_extraButton->GetId());
                               click.SetEventObject(dialog.m_extraButton);
                               dialog.m_extraButton->GetEventHandler()->ProcessEvent(click);
                           }
                           dialog.EndModal(wxID_CANCEL);
                           return true;
                       }},
                       [&] { dialog.EndModal(wxID_ABORT); });
        tvl_lang::CLanguageID chosen;
        EXPECT_FALSE(dialog.run(internet, "common", chosen));
    }
    // Only the second run clicks, so exactly one link is recorded, number 13.
    EXPECT_EQ(internet->links, std::vector<int>{13});
    CScript script({[&] {
                       if (!dialog.IsModal()) return false;
                       EXPECT_FALSE(dialog.m_extraButton->IsShown());
                       dialog.EndModal(wxID_CANCEL);
                       return true;
                   }},
                   [&] { dialog.EndModal(wxID_ABORT); });
    tvl_lang::CLanguageID chosen;
    // A null internet object is allowed and hides the extra button, just as enabled support does.
    EXPECT_FALSE(dialog.run(nullptr, "common", chosen));
}

// 144 dpi is 1.5 times 96, so each length grows by half: columns 250 to 375 and 150 to 225, flags
// 16 to 24, the window 400x500 to 600x750.
TEST_F(LanguageDialog, ScalesWithTheScreen) {
    const struct {
        int dpi;
        int columns[3];
        int flag;
        wxSize size;
    } cases[] = {{96, {250, 150, 150}, 16, wxSize(400, 500)}, {144, {375, 225, 225}, 24, wxSize(600, 750)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        // Has to be in force before the dialog is constructed, because the sizes are checked
        // straight after construction.
        common::test::ScopedDpi dpi(c.dpi);
        CLanguageDialog dialog(nullptr, nullptr, true);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(dialog.m_languageList->GetColumnWidth(i), c.columns[i]);
        EXPECT_EQ(dialog.getFlagSize(), c.flag);
        int w = 0, h = 0;
        dialog.getFlagImages()->GetSize(0, w, h);
        // The images are square although the files are 16x11: each cell is as high as it is wide.
        EXPECT_EQ(wxSize(w, h), wxSize(c.flag, c.flag));
        EXPECT_EQ(dialog.GetSize(), c.size);
        dialog.fillList("common");
        // Checks the list that the control really uses after filling, not just the size the dialog
        // reports for it.
        const wxImageList* list = dialog.m_languageList->GetImageList(wxIMAGE_LIST_SMALL);
        ASSERT_GT(list->GetImageCount(), 0);
        EXPECT_EQ(list->GetBitmap(0).GetSize(), wxSize(c.flag, c.flag));
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The display has to exist before the wx environment starts up and must last until the tests
    // are over, so it is a local of main. GoogleTest sets environments up in the order they are
    // added and deletes them itself.
    vesk::test::CPrivateDisplay display;
    common::test::usePrivateDisplay(display);
    ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("aboutlanguage_test"));
    ::testing::AddGlobalTestEnvironment(new wxutil::test::WxHandlers());
    return RUN_ALL_TESTS();
}
