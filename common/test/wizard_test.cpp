// The wizard frame driven by real clicks over three pages: page hooks in order, vetoes, finishing by
// Next or Finish, cancelling; then the modified mark, the frozen page size and creation by name.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/dialog/wx/Wizard.h"
#include "vesk/Exception.h"
#include "dialog_test_support.h"
#include "skin_test_support.h"
#include "../../vesk/test/pump_support.h"

using namespace common::dialog::wx;
using common::test::CScript;

namespace {

// Writes each hook call into a log shared by the pages, as name, hook and direction: "p1:shown:1"
// is p1 shown going forward, "p2:leave:0" is p2 left going back.
class CLoggingPage : public CWizardPageBase {
public:
    CLoggingPage(CWizard* wizard, const std::string& name, std::vector<std::string>& log)
        : CWizardPageBase(wizard), m_name(name), m_log(log) {
        SetMinSize(wxSize(200, 120));
    }
    void onShown(bool forward) override { m_log.push_back(m_name + ":shown:" + std::to_string(forward)); }
    void onLeave(bool forward) override {
        // The suffix ":after" marks a call made while the wizard is not modal, either because its
        // loop has ended or because it was never run.
        m_log.push_back(m_name + ":leave:" + std::to_string(forward) + (getWizard()->IsModal() ? "" : ":after"));
    }
    // Answers the same for both directions, so a blocked page holds Back as well as Next.
    bool canLeave(bool) override { return !blocked; }
    bool blocked = false;

private:
    std::string m_name;
    // Belongs to the test and must outlive the page, which may still write to it while the wizard
    // is being torn down.
    std::vector<std::string>& m_log;
};

struct SThreePages {
    explicit SThreePages(long extraStyle) {
        wizard = new CWizard();
        // Set before create, which is where the buttons are made; kFinishButtonStyle decides
        // whether there is a separate Finish button.
        wizard->SetExtraStyle(wizard->GetExtraStyle() | extraStyle);
        wizard->create(nullptr, wxID_ANY, "Three pages");
        for (const char* name : {"p1", "p2", "p3"}) pages.push_back(new CLoggingPage(wizard, name, log));
        // The links are set in both directions by hand: setNext does not stand in for setPrev, and
        // Back needs the latter.
        pages[0]->setNext(pages[1]);
        pages[1]->setPrev(pages[0]);
        pages[1]->setNext(pages[2]);
        pages[2]->setPrev(pages[1]);
    }
    ~SThreePages() {
        // Destroy only queues the deletion. The pump carries it out while log still exists, as the
        // members go after this body.
        wizard->Destroy();
        vesk::test::pumpEvents([] { return false; }, 50, true);
    }
    CWizard* wizard;
    std::vector<CLoggingPage*> pages;
    std::vector<std::string> log;
};

// CheckLast clicks nothing; it records the state of the Next button on the last page.
enum class Act { Next, Back, Finish, Cancel, CheckLast };

TEST(Wizard, ThreePagesDrivenByClicks) {
    struct Case {
        const char* what;
        long extraStyle;
        // Index into the pages of the one that refuses to be left, or -1 for none.
        int blockedPage;
        std::vector<Act> acts;
        bool result;
        std::vector<std::string> log;
    };
    // The first page is told once that it is shown, and a page reached by Next or Back twice.
    // Cancel is told to the page as a backward leave after the loop and does not ask canLeave: the
    // blocked p2 still logs "p2:leave:0:after". Finish on p2 tells p3 once, without a leave for
    // p3.
    const std::vector<Case> cases = {
        {"Next on the last page finishes", 0, -1, {Act::Next, Act::Next, Act::CheckLast, Act::Next}, true,
         {"p1:shown:1", "p1:leave:1", "p2:shown:1", "p2:shown:1", "p2:leave:1", "p3:shown:1", "p3:shown:1",
          "p3:leave:1"}},
        {"Back, then Cancel", 0, -1, {Act::Next, Act::Back, Act::Cancel}, false,
         {"p1:shown:1", "p1:leave:1", "p2:shown:1", "p2:shown:1", "p2:leave:0", "p1:shown:0", "p1:shown:0",
          "p1:leave:0:after"}},
        {"a page that cannot be left holds Next, Back and Finish", CWizard::kFinishButtonStyle, 1,
         {Act::Next, Act::Next, Act::Back, Act::Finish, Act::Cancel}, false,
         {"p1:shown:1", "p1:leave:1", "p2:shown:1", "p2:shown:1", "p2:leave:0:after"}},
        {"Finish on a middle page ends at once, telling the next page", CWizard::kFinishButtonStyle, -1,
         {Act::Next, Act::Finish}, true,
         {"p1:shown:1", "p1:leave:1", "p2:shown:1", "p2:shown:1", "p2:leave:1", "p3:shown:1"}},
        {"a separate Finish button", CWizard::kFinishButtonStyle, -1,
         {Act::Next, Act::Next, Act::CheckLast, Act::Finish}, true,
         {"p1:shown:1", "p1:leave:1", "p2:shown:1", "p2:shown:1", "p2:leave:1", "p3:shown:1", "p3:shown:1",
          "p3:leave:1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new wizard for each case, so neither the log nor a blocked page carries over.
        SThreePages w(c.extraStyle);
        if (c.blockedPage >= 0) w.pages[c.blockedPage]->blocked = true;
        const bool separateFinish = c.extraStyle & CWizard::kFinishButtonStyle;
        ASSERT_EQ(w.wizard->getFinishButton() != nullptr, separateFinish);
        wxString lastLabel;
        bool lastNextEnabled = true;
        std::vector<CScript::Step> steps;
        for (Act act : c.acts) {
            // The action is captured by value because the loop variable is gone when the step
            // runs; the rest is captured by reference and outlives RunWizard.
            steps.push_back([&, act] {
                // Answers false while the wizard is not yet modal and on screen, so a click is not
                // sent too early.
                if (!w.wizard->IsModal() || !w.wizard->IsShownOnScreen()) return false;
                switch (act) {
                    case Act::Next: common::test::click(w.wizard->getNextButton()); break;
                    case Act::Back: common::test::click(w.wizard->getBackButton()); break;
                    case Act::Finish: common::test::click(w.wizard->getFinishButton()); break;
                    case Act::Cancel: common::test::click(w.wizard->getCancelButton()); break;
                    case Act::CheckLast:
                        // Reading before the last page has come up would record the label of the
                        // page before.
                        if (w.wizard->GetCurrentPage() != w.pages[2]) return false;
                        lastLabel = w.wizard->getNextButton()->GetLabel();
                        lastNextEnabled = w.wizard->getNextButton()->IsEnabled();
                        break;
                }
                return true;
            });
        }
        // Made before RunWizard, which blocks until the wizard ends. The second function gives the
        // script a way to end the loop itself.
        CScript script(steps, [&] { w.wizard->EndModal(wxID_ABORT); });
        const bool result = w.wizard->RunWizard(w.pages[0]);
        EXPECT_TRUE(script.finished());
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(w.log, c.log);
        // With a separate Finish button the codes are the standard wxID_OK and wxID_CANCEL.
        // Without one, finishing through Next returns 5100, and the code after a cancel is not
        // checked.
        if (separateFinish) {
            EXPECT_EQ(w.wizard->GetReturnCode(), c.result ? wxID_OK : wxID_CANCEL);
        } else if (c.result) {
            EXPECT_EQ(w.wizard->GetReturnCode(), 5100);
        }
        if (std::find(c.acts.begin(), c.acts.end(), Act::CheckLast) != c.acts.end()) {
            // With a separate Finish button, Next keeps its label on the last page and is
            // disabled; otherwise Next itself becomes "&Finish".
            if (separateFinish) {
                EXPECT_EQ(lastLabel, "&Next >");
                EXPECT_FALSE(lastNextEnabled);
            } else {
                EXPECT_EQ(lastLabel, "&Finish");
            }
        }
    }
}

TEST(Wizard, RunWithoutAPageIsFalse) {
    SThreePages w(0);
    // With no page to start from, the wizard neither shows nor calls a hook.
    EXPECT_FALSE(w.wizard->RunWizard(nullptr));
    EXPECT_FALSE(w.wizard->IsShown());
    EXPECT_TRUE(w.log.empty());
}

TEST(Wizard, ModifiedMarkUnderTheLock) {
    SThreePages w(0);
    CLoggingPage* page = w.pages[0];
    // The lock counts, and under it a page's setModified changes neither the mark nor the title.
    w.wizard->lockModified();
    w.wizard->lockModified();
    page->setModified(true);
    EXPECT_FALSE(w.wizard->isModified());
    EXPECT_EQ(w.wizard->GetTitle(), "Three pages");
    w.wizard->unlockModified();
    w.wizard->unlockModified();
    // One unlock more than there were locks: the count stops at 0 and does not become -1, which
    // would upset the next lock.
    w.wizard->unlockModified();
    EXPECT_EQ(w.wizard->getModifiedLock(), 0);

    const struct {
        bool modified;
        const char* title;
    } steps[] = {{true, "Three pages*"}, {true, "Three pages*"}, {false, "Three pages"}, {false, "Three pages"}};
    // Each state is set twice: a second true must not add a second star, and a second false must
    // not cut into the title.
    for (const auto& s : steps) {
        page->setModified(s.modified);
        EXPECT_EQ(w.wizard->isModified(), s.modified);
        EXPECT_EQ(w.wizard->GetTitle(), s.title);
    }
    w.wizard->SetTitle("");
    page->setModified(true);
    // An empty title stays empty; no lone star appears.
    EXPECT_EQ(w.wizard->GetTitle(), "");
}

TEST(Wizard, PageSizeAndBorderFreezeAtTheStart) {
    SThreePages w(0);
    // The page area starts at 270 by 270, although the pages ask for only 200 by 120.
    EXPECT_EQ(w.wizard->GetPageSize(), wxSize(270, 270));
    w.wizard->SetPageSize(wxSize(300, 280));
    EXPECT_EQ(w.wizard->GetPageSize(), wxSize(300, 280));
    // Showing the first page starts the wizard. Until then the page size could be set; from here
    // on the three calls below leave size and border as they are.
    ASSERT_TRUE(w.wizard->showPage(w.pages[0], true));
    EXPECT_TRUE(w.wizard->isStarted());
    w.wizard->SetPageSize(wxSize(600, 600));
    w.wizard->SetBorder(40);
    w.pages[1]->SetMinSize(wxSize(900, 900));
    w.wizard->FitToPage(w.pages[0]);
    EXPECT_EQ(w.wizard->GetPageSize(), wxSize(300, 280));
    // Still the border from before the start, not the 40 asked for.
    EXPECT_EQ(w.wizard->getBorder(), 5);
    w.wizard->Hide();
}

TEST(Wizard, ButtonsFollowThePage) {
    SThreePages w(0);
    ASSERT_TRUE(w.wizard->showPage(w.pages[0], true));
    EXPECT_FALSE(w.wizard->getBackButton()->IsEnabled());
    EXPECT_EQ(w.wizard->getNextButton()->GetLabel(), "&Next >");
    // Lifting the disabled flag does not enable Back on the first page, which has no page before
    // it.
    w.wizard->setBackDisabled(false);
    EXPECT_FALSE(w.wizard->getBackButton()->IsEnabled());
    ASSERT_TRUE(w.wizard->showPage(w.pages[1], true));
    EXPECT_TRUE(w.wizard->getBackButton()->IsEnabled());
    // The flag takes effect at once on the page shown, without a page change.
    w.wizard->setBackDisabled(true);
    EXPECT_FALSE(w.wizard->getBackButton()->IsEnabled());
    w.wizard->setNextDisabled(true);
    EXPECT_FALSE(w.wizard->getNextButton()->IsEnabled());
    w.wizard->setNextLabel("Onward");
    EXPECT_EQ(w.wizard->getNextButton()->GetLabel(), "Onward");
    w.wizard->Hide();
}

TEST(Wizard, PagesInThePageAreaSizerMakeItAsLargeAsTheLargest) {
    SThreePages w(0);
    w.pages[0]->SetMinSize(wxSize(200, 120));
    w.pages[1]->SetMinSize(wxSize(420, 150));
    w.pages[2]->SetMinSize(wxSize(300, 330));
    // Pages in this sizer take part in sizing the page area; the other tests leave them out.
    for (CLoggingPage* page : w.pages) w.wizard->GetPageAreaSizer()->Add(page);
    // Counted for the layout without being shown.
    for (CLoggingPage* page : w.pages) EXPECT_FALSE(page->IsShownOnScreen());
    ASSERT_TRUE(w.wizard->showPage(w.pages[0], true));
    // Width and height are each the largest of any page: 420 from the second and 330 from the
    // third, a size that no single page asked for.
    EXPECT_EQ(w.wizard->GetPageSize(), wxSize(420, 330));
    EXPECT_TRUE(w.pages[0]->IsShown());
    EXPECT_FALSE(w.pages[1]->IsShown());
    ASSERT_TRUE(w.wizard->showPage(w.pages[1], true));
    EXPECT_FALSE(w.pages[0]->IsShown());
    EXPECT_TRUE(w.pages[1]->IsShown());
    w.wizard->Layout();
    // The current page fills the page area.
    EXPECT_GE(w.pages[1]->GetSize().x, 420);
    EXPECT_GE(w.pages[1]->GetSize().y, 330);
    // Not run modally, so the page left is marked as after the loop.
    EXPECT_EQ(w.log, (std::vector<std::string>{"p1:shown:1", "p1:leave:1:after", "p2:shown:1", "p2:shown:1"}));
    w.wizard->Hide();
}

class CCautiousWizard : public CWizard {
public:
    // Notes the modified flag it is given and answers with allow, so the test sees both that it
    // was asked and with what.
    bool confirmCancel(bool modified) override {
        asked.push_back(modified);
        return allow;
    }
    bool allow = false;
    std::vector<bool> asked;
};

TEST(Wizard, ConfirmCancelCanVeto) {
    auto* wizard = new CCautiousWizard();
    wizard->create(nullptr, wxID_ANY, "Cautious");
    std::vector<std::string> log;
    auto* page = new CLoggingPage(wizard, "p1", log);
    ASSERT_TRUE(wizard->showPage(page, true));
    wizard->Show();
    // Gives the wizard unsaved changes, which is the value confirmCancel must receive.
    page->setModified(true);
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    cancel.SetEventObject(wizard->getCancelButton());
    wizard->getCancelButton()->GetEventHandler()->ProcessEvent(cancel);
    // The refusal leaves the wizard open, and it was asked exactly once.
    EXPECT_TRUE(wizard->IsShown());
    EXPECT_EQ(wizard->asked, std::vector<bool>{true});
    wizard->allow = true;
    // The same click once more, now allowed: the wizard closes with the usual cancel code.
    wizard->getCancelButton()->GetEventHandler()->ProcessEvent(cancel);
    EXPECT_FALSE(wizard->IsShown());
    EXPECT_EQ(wizard->GetReturnCode(), wxID_CANCEL);
    vesk::test::pumpEvents([] { return false; }, 50, true);
}

// A page whose hooks fail on request; the wizard records what it would have shown.
class CFailingPage : public CWizardPageBase {
public:
    CFailingPage(CWizard* wizard, std::vector<std::string>& log, const std::string& name = "")
        : CWizardPageBase(wizard), m_log(log), m_name(name) {}
    void onShown(bool) override {
        // Logged before the hook raises, so the entry shows that it was reached even when it
        // fails.
        m_log.push_back(m_name + "shown");
        if (failShown) throw vesk::CError(vesk::String("shown failed"));
    }
    void onLeave(bool) override {
        m_log.push_back(m_name + "leave");
        if (failLeave) throw std::runtime_error("leave failed");
    }
    bool canLeave(bool) override {
        m_log.push_back(m_name + "canLeave");
        // The hooks raise three different kinds: a CError, a standard exception and a plain int.
        // The int carries no text, so the wizard reports "Unknown error".
        if (failCanLeave) throw 42;
        return true;
    }
    bool failShown = false, failLeave = false, failCanLeave = false;

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

class CReportingWizard : public CWizard {
public:
    // Keeps the text in a list instead of showing it, so the test can compare it and no window
    // waits for an answer.
    void showHookError(const wxString& text) override { shown.push_back(text.utf8_string()); }
    std::vector<std::string> shown;
};

TEST(Wizard, AFailingHookKeepsThePageAndIsShown) {
    struct Case {
        const char* what;
        int failing;  // 0 canLeave of the first page, 1 its onLeave, 2 onShown of the second
        std::string message;
    };
    const Case cases[] = {{"canLeave", 0, "Unknown error"}, {"onLeave", 1, "leave failed"}, {"onShown", 2, "shown failed"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* wizard = new CReportingWizard();
        wizard->create(nullptr, wxID_ANY, "Failing");
        std::vector<std::string> log1, log2;
        auto* first = new CFailingPage(wizard, log1);
        auto* second = new CFailingPage(wizard, log2);
        first->setNext(second);
        second->setPrev(first);
        ASSERT_TRUE(wizard->showPage(first, true));
        // Set only after the first page is up, so the start succeeds and the failure falls on the
        // click.
        first->failCanLeave = c.failing == 0;
        first->failLeave = c.failing == 1;
        second->failShown = c.failing == 2;
        wxCommandEvent next(wxEVT_BUTTON, wxID_FORWARD);
        next.SetEventObject(wizard->getNextButton());
        // Reaches the wizard through the button, as a click does; nothing escapes the handler.
        EXPECT_NO_THROW(wizard->getNextButton()->GetEventHandler()->ProcessEvent(next));
        // Holds for a failing onShown too: by then the first page has been told it is left, yet it
        // is current again afterwards.
        EXPECT_EQ(wizard->GetCurrentPage(), first);
        // Exactly one message per failed click.
        EXPECT_EQ(wizard->shown, std::vector<std::string>{c.message});
        // Mended, the same click moves on.
        first->failCanLeave = first->failLeave = second->failShown = false;
        wizard->getNextButton()->GetEventHandler()->ProcessEvent(next);
        EXPECT_EQ(wizard->GetCurrentPage(), second);
        // Destroyed and pumped inside the loop, while log1 and log2 still exist for the pages that
        // refer to them.
        wizard->Destroy();
        vesk::test::pumpEvents([] { return false; }, 20, true);
    }
}

TEST(Wizard, FinishOnAMiddlePageAsksAndTellsInOrder) {
    // Used here to show that no hook error was reported; its list must be empty at the end.
    auto* wizard = new CReportingWizard();
    wizard->SetExtraStyle(wizard->GetExtraStyle() | CWizard::kFinishButtonStyle);
    wizard->create(nullptr, wxID_ANY, "Order");
    std::vector<std::string> log;
    CFailingPage* pages[3] = {new CFailingPage(wizard, log, "p1:"), new CFailingPage(wizard, log, "p2:"),
                              new CFailingPage(wizard, log, "p3:")};
    for (int i = 0; i < 2; ++i) {
        pages[i]->setNext(pages[i + 1]);
        pages[i + 1]->setPrev(pages[i]);
    }
    // Starts on the second page directly, so p1 must not appear in the log.
    ASSERT_TRUE(wizard->showPage(pages[1], true));
    wizard->Show();
    // Drops the entries of the start, leaving only what the Finish click causes.
    log.clear();
    wxCommandEvent finish(wxEVT_BUTTON, wxID_APPLY);
    finish.SetEventObject(wizard->getFinishButton());
    wizard->getFinishButton()->GetEventHandler()->ProcessEvent(finish);
    // The page is asked, then told it is left, and only then is the next page told it is shown.
    // The next page is neither asked nor left.
    EXPECT_EQ(log, (std::vector<std::string>{"p2:canLeave", "p2:leave", "p3:shown"}));
    // Finishing leaves no page current, although p3 was told it is shown.
    EXPECT_EQ(wizard->GetCurrentPage(), nullptr);
    EXPECT_EQ(wizard->GetReturnCode(), wxID_OK);
    EXPECT_TRUE(wizard->shown.empty());
    // A wizard that was not run modally ends itself once finished.
    EXPECT_TRUE(wxPendingDelete.Member(wizard));
    vesk::test::pumpEvents([] { return false; }, 20, true);
}

TEST(Wizard, ANegativeBorderWidensThePageArea) {
    int widths[2], heights[2];
    for (int border : {5, -5}) {
        std::vector<std::string> log;
        auto* wizard = new CWizard();
        wizard->create(nullptr, wxID_ANY, "Border");
        wizard->SetBorder(border);
        auto* page = new CLoggingPage(wizard, "p1", log);
        // In the sizer, the page takes the size of the page area, so measuring the page measures
        // the area.
        wizard->GetPageAreaSizer()->Add(page);
        ASSERT_TRUE(wizard->showPage(page, true));
        // The same outer size for both borders, so the border is the only difference.
        wizard->SetSize(wxSize(600, 500));
        wizard->Layout();
        // The comparison serves as index: 0 for border 5, 1 for -5.
        widths[border < 0] = page->GetSize().x;
        heights[border < 0] = page->GetSize().y;
        wizard->Hide();
        wizard->Destroy();
        // Lets this wizard go before log leaves its scope and before the next one is made.
        vesk::test::pumpEvents([] { return false; }, 20, true);
    }
    // -5 instead of 5: ten pixels more on either side, twenty per dimension.
    EXPECT_EQ(widths[1] - widths[0], 20);
    EXPECT_EQ(heights[1] - heights[0], 20);
}

TEST(Wizard, IsCreatableByName) {
    // Looks the class up in wx's run-time class table and gives null for a name that is not
    // registered there.
    wxObject* made = wxCreateDynamicObject("CWizard");
    ASSERT_NE(made, nullptr);
    // Checks the class chain as wx records it, while the dynamic_cast below checks the C++ type.
    EXPECT_TRUE(made->IsKindOf(wxCLASSINFO(wxDialog)));
    EXPECT_NE(dynamic_cast<CWizard*>(made), nullptr);
    // Only constructed, never passed to create, so there is no native window and a plain delete
    // will do.
    delete made;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Has to exist before wx starts, and as a local of main it stays until the tests and the
    // environments are done.
    vesk::test::CPrivateDisplay display;
    common::test::usePrivateDisplay(display);
    ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("wizard_test"));
    ::testing::AddGlobalTestEnvironment(new wxutil::test::WxHandlers());
    // Environments are set up in the order they were added and torn down in reverse, so wx is
    // running before the handlers are installed and until they are gone.
    return RUN_ALL_TESTS();
}
