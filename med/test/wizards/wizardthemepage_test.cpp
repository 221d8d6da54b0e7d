// The new-project wizard's theme page over the program's own themes: "No Theme" first and preselected,
// the refusal without a row, what Next stores, and a downloaded theme sorted first.
#include <gtest/gtest.h>

#include <wx/hyperlink.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../../vesk/test/pump_support.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/MessageDialog.h"
#include "med/controls/DivadAvidavWizard.h"
#include "med/wizards/SelectThemePage.h"
#include "med_test_support.h"
#include "test_certificates.h"

namespace fs = std::filesystem;

namespace {

fs::path g_root;
vesk::P<med::CDivadAvidavApp> g_app;
using Page = med::CNewProjectWizard::CSelectThemePage;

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
        ASSERT_GE(list->getThemeCount(), 2) << "the program's own themes";
    }
    void TearDown() override {
        wizard->Destroy();
        vesk::test::pumpUntilQuiet(true);
    }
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
    const int last = list->getThemeCount() - 1;
    const vesk::P<med::theme::CTheme> downloaded = list->getTheme(last);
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


// The real download from a local HTTPS server with a certificate of the test's own CA; only the browser
// page that picks the theme is left out.
class CServerThemePage : public Page {
public:
    using Page::Page;
    vesk::P<vesk::IURI> address;

protected:
    vesk::P<vesk::IURI> chooseTheme() override { return address; }
};

class WizardThemeDownload : public WizardThemePage {
protected:
    static void SetUpTestSuite() {
        WizardThemePage::SetUpTestSuite();
        s_folder = g_root / "https";
        fs::create_directories(s_folder);
        if (!med::test::makeCertificate(s_folder, "ca", "", "") ||
            !med::test::makeCertificate(s_folder, "server", "ca", "IP:127.0.0.1,DNS:localhost"))
            return;
        const std::string portFile = (s_folder / "server.port").string(), base = (s_folder / "server").string();
        s_server = med::test::spawn({MED_PYTHON, MED_TEST_DATA "/https_server.py", portFile, base + ".pem", base + ".key"});
        // The server writes its port file once it listens.
        vesk::test::pumpEvents([&] { return std::ifstream(portFile) >> s_port ? true : false; }, 30000, false);
    }
    static void TearDownTestSuite() {
        if (s_server > 0) {
            ::kill(s_server, SIGTERM);
            ::waitpid(s_server, nullptr, 0);
        }
        s_server = -1;
    }
    void SetUp() override {
        if (s_port <= 0) GTEST_SKIP() << "no openssl or python HTTPS server here";
        WizardThemePage::SetUp();
        curlpp::http::httpSettings().caFile = (s_folder / "ca.pem").string();
        serverPage = new CServerThemePage(wizard, result);
    }
    void TearDown() override {
        curlpp::http::httpSettings().caFile.clear();
        WizardThemePage::TearDown();
    }
    vesk::P<vesk::IURI> served(const std::string& name) {
        return vesk::create<vesk::CURI>(
            vesk::String::fromStdString("https://127.0.0.1:" + std::to_string(s_port) + "/served/" + name + ".theme"));
    }
    void clickDownload() {
        wxHyperlinkEvent click(serverPage->getDownloadLink(), Page::kDownloadLinkId, wxString());
        serverPage->getDownloadLink()->GetEventHandler()->ProcessEvent(click);
    }

    static inline fs::path s_folder;
    static inline pid_t s_server = -1;
    static inline int s_port = 0;
    CServerThemePage* serverPage = nullptr;
};

TEST_F(WizardThemeDownload, TheDownloadedThemeIsInstalledAndStandsFirst) {
    // One of the program's own themes, served under a new name.
    fs::path own;
    for (const auto& entry : fs::directory_iterator(fs::path(MED_BIN_DIR) / "themes"))
        if (entry.path().extension() == ".medtheme") own = entry.path();
    ASSERT_FALSE(own.empty());
    fs::copy_file(own, s_folder / "zzfresh.medtheme", fs::copy_options::overwrite_existing);
    med::CThemeList* themes = serverPage->getThemeList();
    ASSERT_TRUE(serverPage->getDownloadLink());
    const int before = themes->getThemeCount();

    serverPage->address = served("zzfresh");
    clickDownload();
    const fs::path installed = fs::path(g_app->getDownloadedThemesDir().GetPath().utf8_string()) / "zzfresh.medtheme";
    ASSERT_TRUE(fs::exists(installed));
    EXPECT_EQ(fs::file_size(installed), fs::file_size(own));
    ASSERT_EQ(themes->getThemeCount(), before + 1);
    EXPECT_EQ(themes->getTheme(0)->getName(), "zzfresh");
    EXPECT_EQ(themes->OnGetItemText(1), "Zz zzfresh") << "the server's display name, after \"No Theme\"";
    // The new theme is the one the page goes on with once picked.
    themes->setSelection(1);
    serverPage->onSelectionChanged(themes);
    ASSERT_TRUE(serverPage->canLeave(true));
    ASSERT_TRUE(result->getTheme());
    EXPECT_EQ(result->getTheme()->getName(), "zzfresh");

    // A theme the server does not have installs nothing and changes no list.
    serverPage->address = served("missing");
    clickDownload();
    EXPECT_EQ(themes->getThemeCount(), before + 1);
    EXPECT_EQ(themes->getTheme(0)->getName(), "zzfresh");
    EXPECT_FALSE(fs::exists(fs::path(g_app->getDownloadedThemesDir().GetPath().utf8_string()) / "missing.medtheme"));
    fs::remove(installed);
    fs::remove(fs::path(installed).replace_extension(".displayname"));
    g_app->getDownloadedThemeManager()->load();
}

}  // namespace

int main(int argc, char** argv) {
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med_wizardthemepage_test", g_root);
}
