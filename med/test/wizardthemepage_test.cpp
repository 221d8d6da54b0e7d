// The new-project wizard's theme page over the program's own themes: "No Theme" first and preselected,
// the refusal without a row, what Next stores, and a downloaded theme sorted first.
#include <gtest/gtest.h>

#include <wx/hyperlink.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../vesk/test/pump_support.h"
#include "med/DivadAvidavApp.h"
#include "med/DivadAvidavWizard.h"
#include "med/MessageDialog.h"
#include "med/SelectThemePage.h"
#include "med_test_support.h"

namespace fs = std::filesystem;

namespace {

fs::path g_root;
// One program object serves the whole suite. SetUpTestSuite makes it on the first call and later
// calls find it set and return.
vesk::P<med::CDivadAvidavApp> g_app;
using Page = med::CNewProjectWizard::CSelectThemePage;

// Registered for its lifetime. wxWidgets asks Enter before showing a modal dialog, and any answer
// but wxID_NONE becomes the dialog's result without it appearing, so a message box cannot block
// the test.
class CBoxHook : public wxModalDialogHook {
public:
    CBoxHook() { Register(); }
    ~CBoxHook() override { Unregister(); }
    int Enter(wxDialog* dialog) override {
        captions.push_back(dialog->GetTitle().utf8_string());
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
    std::vector<std::string> captions;
};

class CFakeDownloadPage : public Page {
public:
    using Page::Page;
    wxString answer;
    int downloads = 0;

protected:
    wxString downloadTheme() override { return ++downloads, answer; }
};

class WizardThemePage : public ::testing::Test {
protected:
    // The global must point to the program, and the language must be set, before onInit runs,
    // because the tests compare English texts.
    static void SetUpTestSuite() {
        if (g_app) return;
        g_app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(MED_BIN_DIR));
        vesk::getGlobal<med::CDivadAvidavApp>() = g_app;
        g_app->setLogManager(vesk::create<med::test::CRecordingLog>());
        g_app->getSettings().language = "en-us";
        ASSERT_TRUE(g_app->onInit());
    }
    void SetUp() override {
        wizard = new med::CDivadAvidavWizard();
        wizard->create(nullptr, wxID_ANY, "wizard");
        result = vesk::create<med::CNewProjectWizardResult>();
        page = new CFakeDownloadPage(wizard, result);
        list = page->getThemeList();
        ASSERT_TRUE(list);
        // Tests select row 2, which is theme 1 behind the "No Theme" row, so two themes are the
        // least they can work with.
        ASSERT_GE(list->getThemeCount(), 2) << "the program's own themes";
    }
    void TearDown() override {
        wizard->Destroy();
        // wxWidgets puts off deleting a destroyed top-level window until events are processed, so
        // they are pumped before the next test builds its wizard.
        vesk::test::pumpEvents([] { return false; }, 10, true);
    }
    // Rows are one ahead of themes: row 0 is "No Theme", row 2 is getTheme(1), and -1 is no
    // selection. The page's handler is called directly, so a test does not depend on setSelection
    // notifying it.
    void select(long row) {
        list->setSelection(row);
        page->onSelectionChanged(list);
    }

    med::test::ScopedDpi dpi{96};
    med::CDivadAvidavWizard* wizard = nullptr;
    vesk::P<med::CNewProjectWizardResult> result;
    CFakeDownloadPage* page = nullptr;
    med::CThemeList* list = nullptr;
};

TEST_F(WizardThemePage, NextAtOnceGoesOnWithoutATheme) {
    EXPECT_EQ(list->OnGetItemText(0), "No Theme");
    EXPECT_EQ(list->getItemCount(), list->getThemeCount() + 1);
    EXPECT_TRUE(page->isNoThemeChosen());
    CBoxHook boxes;
    EXPECT_TRUE(page->canLeave(true));
    EXPECT_EQ(result->getTheme(), nullptr);
    EXPECT_TRUE(boxes.captions.empty());
}

// The argument of canLeave is the direction, true for Next. Going back must pass without a row and
// without a second box.
TEST_F(WizardThemePage, NoRowSelectedIsRefusedGoingBackIsNot) {
    select(-1);
    CBoxHook boxes;
    EXPECT_FALSE(page->canLeave(true));
    EXPECT_EQ(boxes.captions, std::vector<std::string>{"Theme not selected."});
    EXPECT_TRUE(page->canLeave(false));
    EXPECT_EQ(boxes.captions.size(), 1u);
}

TEST_F(WizardThemePage, AClickBesideTheTilesClearsTheChosenThemeAndNextIsRefused) {
    select(2);
    ASSERT_TRUE(page->getSelectedTheme());
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    // An x of 100000 lies far to the right of the tiles. ProcessEvent runs the handlers at once,
    // so the selection can be checked straight after.
    click.SetPosition(wxPoint(100000, 0));
    click.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(list->getSelection(), -1);
    EXPECT_EQ(page->getSelectedTheme(), nullptr);
    CBoxHook boxes;
    EXPECT_FALSE(page->canLeave(true));
    EXPECT_EQ(boxes.captions, std::vector<std::string>{"Theme not selected."});
}

TEST_F(WizardThemePage, ARowStoresItsThemeAndNoThemeLaterClearsIt) {
    select(2);
    EXPECT_EQ(page->getSelectedTheme(), list->getTheme(1));
    ASSERT_TRUE(page->canLeave(true));
    EXPECT_EQ(result->getTheme(), list->getTheme(1));
    // Back from the next page, then "No Theme" and Next again.
    EXPECT_TRUE(page->canLeave(false));
    select(0);
    ASSERT_TRUE(page->canLeave(true));
    EXPECT_EQ(result->getTheme(), nullptr);
}

TEST_F(WizardThemePage, ADownloadedThemeStandsFirst) {
    ASSERT_TRUE(page->getDownloadLink());
    // The last theme plays the downloaded one. With at least two themes it does not already stand
    // at index 0, so finding it there afterwards proves that it moved.
    const int last = list->getThemeCount() - 1;
    const vesk::P<med::theme::CTheme> downloaded = list->getTheme(last);
    // The path joins the folder for downloaded themes and this theme's name, the form in which the
    // page gets its answer.
    page->answer = wxFileName(g_app->getDownloadedThemesDir().GetPath(), downloaded->getName()).GetFullPath();
    wxHyperlinkEvent click(page->getDownloadLink(), Page::kDownloadLinkId, wxString());
    page->getDownloadLink()->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(page->downloads, 1);
    EXPECT_EQ(list->getTheme(0), downloaded);
    EXPECT_EQ(list->OnGetItemText(1), downloaded->getDisplayName());

    // Nothing installed: the list stays as it is.
    page->answer.clear();
    page->getDownloadLink()->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(list->getTheme(0), downloaded);
}

}  // namespace

int main(int argc, char** argv) {
    // wxImage reads just the formats whose handlers are registered, so this comes before a test
    // starts the program.
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med_wizardthemepage_test", g_root);
}
