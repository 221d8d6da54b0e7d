// The editor's wizards on a screen of their own: the skinned button row and its hover face, pages made
// from layout panels at their designed size, the header banner, page errors in the editor's box and
// the editor's message box answers.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include "../../../common/test/dialog_test_support.h"
#include "../../../vesk/test/gtk_box_answerer.h"
#include "../../../vesk/test/private_display.h"
#include "../../../vesk/test/pump_support.h"
#include "wxutil/EditorError.h"
#include "med/services/MessageDialog.h"
#include "med/services/SkinManager.h"
#include "med/controls/EditorButtons.h"
#include "med/controls/DivadAvidavWizard.h"
#include "med/controls/WizardHeaderPanel.h"
#include "med/controls/XrcHelpWizardPage.h"
#include "med_test_support.h"

namespace {

namespace fs = std::filesystem;
// Empty until main hands it to runInPrivateHome, so paths below it can be built only inside a
// running test.
fs::path g_root;
const wxString kSkin = MED_BIN_DIR "/skins/default";

// The predicate never becomes true, so the pump runs for its whole limit of 30 and pending events,
// repaints and deferred deletions get their turn.
void settle() { vesk::test::pumpEvents([] { return false; }, 30, true); }

// The resource system belongs to the process, so one load serves all the tests. A failed load
// leaves the flag false and the next SetUp tries again. The assertion leaves only this function,
// not the SetUp that called it.
void loadPages() {
    static bool loaded = false;
    if (loaded) return;
    wxXmlResource::Get()->InitAllHandlers();
    loaded = wxXmlResource::Get()->Load(MED_TEST_DATA "/wizard_pages.xrc");
    ASSERT_TRUE(loaded);
}

using CBoxAnswerer = vesk::test::CGtkBoxAnswerer;

// A page filled from one panel of the test layout file. It records how it was shown and can be
// told to throw when the wizard wants to leave it.
class CPage : public med::CXrcHelpWizardPage {
public:
    CPage(common::dialog::wx::CWizard* wizard, const wxString& panel)
        : CXrcHelpWizardPage(wizard, panel, "med_CPage") {
        // The content has to exist before findControl, which searches inside it.
        content = createContent("Title of " + panel, "What " + panel + " asks", wxNullBitmap);
        // Panel N holds the check box ChoiceN. Any name other than the first two falls through to
        // Choice3, so this class fits just the three numbered panels.
        choice = findControl<wxCheckBox>(content, panel == "test.WizardPage1" ? "Choice1"
                                                  : panel == "test.WizardPage2" ? "Choice2"
                                                                                : "Choice3");
    }
    // std::to_string turns the bool into a digit: a forward entry is logged as "shown:1", a
    // backward one as "shown:0".
    void onShown(bool forward) override { log.push_back("shown:" + std::to_string(forward)); }
    bool canLeave(bool) override {
        if (failLeaving) throw med::CError(med::CError::kInternal, "The page cannot be left.");
        return true;
    }
    wxWindow* content;
    wxCheckBox* choice;
    bool failLeaving = false;
    std::vector<std::string> log;
};

// Gives each test the default skin and destroys the wizard made through makeWizard. A test that
// destroys its wizard itself must set the pointer back to null.
class Wizards : public ::testing::Test {
protected:
    void SetUp() override {
        // Two clicks on the same button in a row are two clicks, not a double click.
        g_object_set(gtk_settings_get_default(), "gtk-double-click-time", 1, nullptr);
        loadPages();
        // The index is cleared through the class, not through a manager, so its content is not
        // tied to the manager made below. Clearing it here and in TearDown keeps one test's skin
        // folder out of the next test.
        med::CSkinManager::resetSkinFileIndex();
        skin = std::make_unique<med::test::ScopedGlobal<med::CSkinManager>>(
            vesk::create<med::CSkinManager>(wxFileName::DirName(kSkin), wxFileName()));
    }
    void TearDown() override {
        // The order matters: Destroy defers the deletion of a top-level window, settle lets it
        // happen, and only then may the skin manager go, so the buttons never outlive it during
        // the pump.
        if (wizard) wizard->Destroy();
        settle();
        skin.reset();
        med::CSkinManager::resetSkinFileIndex();
    }
    // Construction takes two steps because the extra style has to be set before create, which
    // decides there whether a Help button is made.
    med::CDivadAvidavWizard* makeWizard(long extraStyle = 0) {
        wizard = new med::CDivadAvidavWizard();
        wizard->SetExtraStyle(wizard->GetExtraStyle() | extraStyle);
        wizard->create(nullptr, wxID_ANY, "Editor wizard");
        return wizard;
    }
    // Makes the three pages as children of the current wizard, so makeWizard must have run. The
    // pages are not deleted here.
    std::vector<CPage*> threePages() {
        std::vector<CPage*> pages;
        for (const char* name : {"test.WizardPage1", "test.WizardPage2", "test.WizardPage3"})
            pages.push_back(new CPage(wizard, name));
        // Links neighbours in both directions. The first page keeps no previous and the last no
        // next, which is what turns Next into Finish there. Writing i + 1 < size avoids the
        // unsigned wrap that size - 1 would give for an empty list.
        for (size_t i = 0; i + 1 < pages.size(); ++i) {
            pages[i]->setNext(pages[i + 1]);
            pages[i + 1]->setPrev(pages[i]);
        }
        return pages;
    }
    med::CSkinManager& skinManager() { return *vesk::getGlobal<med::CSkinManager>(); }

    std::unique_ptr<med::test::ScopedGlobal<med::CSkinManager>> skin;
    med::CDivadAvidavWizard* wizard = nullptr;
};

// Checks the row twice: first the sizer structure, which exists without a window on screen, then
// the real positions once the wizard is shown.
TEST_F(Wizards, ButtonRowIsHelpSpacerCancelBackNext) {
    med::test::ScopedDpi dpi(96);
    makeWizard(wxWIZARD_EX_HELPBUTTON);
    for (wxWindow* button : {wizard->getHelpButton(), wizard->getCancelButton(), wizard->getBackButton(),
                             wizard->getNextButton()})
        ASSERT_NE(dynamic_cast<med::CDivadAvidavButton*>(button), nullptr);
    // There is no separate Finish button; the Next button is relabelled on the last page.
    EXPECT_EQ(wizard->getFinishButton(), nullptr);
    wxSizer* row = wizard->getHelpButton()->GetContainingSizer();
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->GetItemCount(), 4u);
    EXPECT_EQ(row->GetItem(size_t(0))->GetWindow(), wizard->getHelpButton());
    EXPECT_TRUE(row->GetItem(size_t(1))->IsSpacer());
    // Proportion 1 gives the spacer all the spare width, which keeps Help at the left and pushes
    // the other buttons to the right.
    EXPECT_EQ(row->GetItem(size_t(1))->GetProportion(), 1);
    EXPECT_EQ(row->GetItem(size_t(2))->GetWindow(), wizard->getCancelButton());
    // Back and Next share a nested sizer, so the outer row counts four items: Help, spacer, Cancel
    // and this pair.
    wxSizer* pair = row->GetItem(size_t(3))->GetSizer();
    ASSERT_NE(pair, nullptr);
    ASSERT_EQ(pair->GetItemCount(), 2u) << "no spacer between Back and Next";
    EXPECT_EQ(pair->GetItem(size_t(0))->GetWindow(), wizard->getBackButton());
    EXPECT_EQ(pair->GetItem(size_t(1))->GetWindow(), wizard->getNextButton());

    auto pages = threePages();
    ASSERT_TRUE(wizard->showPage(pages[0], true));
    wizard->Show();
    // Button positions mean something only after the window is on screen and laid out, hence the
    // wait before they are read.
    vesk::test::pumpEvents([&] { return wizard->IsShownOnScreen(); }, 5000, true);
    settle();
    const int help = wizard->getHelpButton()->GetPosition().x, cancel = wizard->getCancelButton()->GetPosition().x,
              back = wizard->getBackButton()->GetPosition().x, next = wizard->getNextButton()->GetPosition().x;
    EXPECT_LT(help, cancel);
    EXPECT_LT(cancel, back);
    EXPECT_LT(back, next);
    EXPECT_GE(wizard->getBackButton()->GetSize().x, 105);
    EXPECT_GE(wizard->getNextButton()->GetSize().x, 105);
    // Back and Next touch.
    EXPECT_EQ(back + wizard->getBackButton()->GetSize().x, next);
}

TEST_F(Wizards, NextShowsTheForwardFacesAndHoverOnScreen) {
    makeWizard();
    auto* next = dynamic_cast<med::CDivadAvidavButton*>(wizard->getNextButton());
    auto* back = dynamic_cast<med::CDivadAvidavButton*>(wizard->getBackButton());
    ASSERT_TRUE(next && back);
    // The order is the face index: 0 normal, 1 hover, 2 pressed, 3 disabled. The checks of
    // currentFace further down rely on it.
    const char* states[] = {"normal", "hover", "pressed", "disabled"};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(next->face(i) && back->face(i));
        // IsSameAs compares the shared data and not the pixels, so this passes only if loading the
        // same name again hands out the same bitmap.
        EXPECT_TRUE(next->face(i)->getBitmap().IsSameAs(
            skinManager().loadBitmap(wxString("button_forward_") + states[i] + ".png")->getBitmap()));
        EXPECT_TRUE(back->face(i)->getBitmap().IsSameAs(
            skinManager().loadBitmap(wxString("button_back_") + states[i] + ".png")->getBitmap()));
    }
    auto pages = threePages();
    ASSERT_TRUE(wizard->showPage(pages[0], true));
    wizard->Move(40, 40);
    wizard->Show();
    vesk::test::pumpEvents([&] { return wizard->IsShownOnScreen(); }, 5000, true);
    settle();
    const wxSize size = next->GetClientSize();
    // Refresh and Update force a repaint, and settle lets it reach the screen before the pixels
    // are copied back from the window. The button must be visible and uncovered, since the copy
    // comes from what is shown.
    auto screenshot = [&] {
        next->Refresh();
        next->Update();
        settle();
        wxClientDC client(next);
        wxBitmap shot(size);
        {
            // The memory DC lives in its own block: the bitmap has to be deselected before it is
            // converted.
            wxMemoryDC memory(shot);
            memory.Blit(0, 0, size.x, size.y, &client, 0, 0);
        }
        return shot.ConvertToImage();
    };
    // The face's corners (8 pixels) come unstretched; only opaque pixels count.
    auto matches = [&](const wxImage& shot, const char* name) {
        const wxImage face = skinManager().loadBitmap(name)->getBitmap().ConvertToImage();
        const int fw = face.GetWidth(), fh = face.GetHeight();
        int compared = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                for (const auto& [sx, sy, fx, fy] :
                     {std::array<int, 4>{x, y, x, y},
                      std::array<int, 4>{size.x - 8 + x, size.y - 8 + y, fw - 8 + x, fh - 8 + y}}) {
                    // Partly transparent pixels are mixed with whatever lies behind the button, so
                    // they cannot be compared with the file.
                    if (face.HasAlpha() && face.GetAlpha(fx, fy) < 250) continue;
                    // The difference is summed over the three channels: 5, 4 and 3 make 12 and
                    // still pass, 5, 4 and 4 make 13 and fail.
                    const int d = std::abs(shot.GetRed(sx, sy) - face.GetRed(fx, fy)) +
                                  std::abs(shot.GetGreen(sx, sy) - face.GetGreen(fx, fy)) +
                                  std::abs(shot.GetBlue(sx, sy) - face.GetBlue(fx, fy));
                    if (d > 12) return ::testing::AssertionFailure() << name << " differs at " << sx << "," << sy;
                    ++compared;
                }
        // The two corners offer at most 128 pixels. Without this floor a face with transparent
        // corners would match anything, as nothing would have been compared.
        if (compared < 32) return ::testing::AssertionFailure() << name << ": too few opaque pixels";
        return ::testing::AssertionSuccess();
    };
    wxUIActionSimulator simulator;
    // The pointer goes 10 pixels inside the button's corner. The wait for face 1 is needed because
    // the motion event arrives later, through the event loop.
    simulator.MouseMove(next->GetScreenRect().GetPosition() + wxPoint(10, 10));
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return next->currentFace() == 1; }, 3000, true));
    EXPECT_TRUE(matches(screenshot(), "button_forward_hover.png"));
    // The counter-check: it shows that the comparison can tell the two faces apart, so the success
    // above means something.
    EXPECT_FALSE(matches(screenshot(), "button_forward_normal.png")) << "the faces differ";
    // 20 pixels from the wizard's own corner is off the button, which must then fall back to face
    // 0.
    simulator.MouseMove(wizard->GetScreenRect().GetPosition() + wxPoint(20, 20));
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return next->currentFace() == 0; }, 3000, true));
    EXPECT_TRUE(matches(screenshot(), "button_forward_normal.png"));
}

// Runs the wizard modally while a script clicks through it. Each step returns false, having done
// nothing, until its page or state is reached, and true once it has clicked.
TEST_F(Wizards, ThreeLayoutPagesDrivenByTheMouse) {
    makeWizard();
    auto pages = threePages();
    wxString lastLabel;
    bool nextBelowPage = false;
    std::vector<common::test::CScript::Step> steps;
    // The modal test comes first, so no step acts before RunWizard has entered its loop.
    auto onPage = [&](int index) { return wizard->IsModal() && wizard->GetCurrentPage() == pages[size_t(index)]; };
    steps.push_back([&] {
        if (!onPage(0) || !wizard->IsShownOnScreen()) return false;
        common::test::click(pages[0]->choice);
        return true;
    });
    steps.push_back([&] {
        // The click on the check box takes effect through the event loop. Pressing Next before the
        // value has changed could leave the page with the box still empty.
        if (!pages[0]->choice->GetValue()) return false;
        common::test::click(wizard->getNextButton());
        return true;
    });
    steps.push_back([&] {
        if (!onPage(1)) return false;
        common::test::click(wizard->getNextButton());
        return true;
    });
    steps.push_back([&] {
        if (!onPage(2)) return false;
        // The label and position have to be read before the click, because that click finishes the
        // wizard.
        lastLabel = wizard->getNextButton()->GetLabel();
        // The row stays under the page after the relabelled Next re-laid the wizard out.
        nextBelowPage = wizard->getNextButton()->GetPosition().y > pages[2]->GetRect().GetBottom();
        common::test::click(wizard->getNextButton());
        return true;
    });
    // The script must exist before RunWizard, which blocks until the dialog ends. The second
    // callable is the way out of the modal loop: it ends it with wxID_ABORT, so a stuck run need
    // not hang.
    common::test::CScript script(steps, [&] { wizard->EndModal(wxID_ABORT); });
    EXPECT_TRUE(wizard->RunWizard(pages[0]));
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(lastLabel, "&Finish");
    EXPECT_TRUE(nextBelowPage);
    EXPECT_TRUE(pages[0]->choice->GetValue());
    // The script enters the second page once, yet two forward entries are expected: onShown runs
    // twice for one visit, so an override has to bear being repeated.
    EXPECT_EQ(pages[1]->log, (std::vector<std::string>{"shown:1", "shown:1"}));
    EXPECT_EQ(pages[0]->getXrcName(), "test.WizardPage1");
    EXPECT_EQ(pages[0]->getHelpId(), "med_CPage");
}

// The panel is designed at 400 by 300 for 96 dpi and must scale with the dpi, but not with the
// window.
TEST_F(Wizards, PanelsKeepTheirDesignedSizeAtAnyDpi) {
    for (int dpi : {96, 144}) {
        SCOPED_TRACE(dpi);
        // The dpi has to be faked before the wizard and the page are made, since the sizes are
        // taken while they are built.
        med::test::ScopedDpi fake(dpi);
        makeWizard();
        auto* page = new CPage(wizard, "test.WizardPage1");
        // At 144 dpi this gives 400 * 144 / 96 = 600 by 300 * 144 / 96 = 450; at 96 dpi it stays
        // 400 by 300.
        const wxSize designed = wxSize(400, 300) * dpi / 96;
        // Equal minimum and maximum sizes pin the panel, so the sizers can neither shrink nor
        // stretch it.
        EXPECT_EQ(page->content->GetMinSize(), designed);
        EXPECT_EQ(page->content->GetMaxSize(), designed);
        // The page is in the page area: the wizard's page size follows it.
        ASSERT_TRUE(wizard->showPage(page, true));
        EXPECT_GE(wizard->GetPageSize().x, designed.x);
        wizard->Layout();
        EXPECT_EQ(page->content->GetSize(), designed);
        // 1200 by 1000 is well above the designed size at both dpi values, so a panel that
        // followed the window would show it.
        wizard->SetSize(wxSize(1200, 1000));
        wizard->Layout();
        EXPECT_EQ(page->content->GetSize(), designed) << "grown with the wizard";
        // Its links were never set: Finish, and no way back.
        EXPECT_EQ(wizard->getNextButton()->GetLabel(), "&Finish");
        EXPECT_FALSE(wizard->getBackButton()->IsEnabled());
        // The search starts at the page, so a header of another page could not be found by
        // mistake.
        auto* header = dynamic_cast<med::CWizardHeaderPanel*>(wxWindow::FindWindowByName("HeaderPanel", page));
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->getTitle(), "Title of test.WizardPage1");
        EXPECT_EQ(header->getDescription(), "What test.WizardPage1 asks");
        // The wizard is destroyed inside the loop, while its faked dpi is still in force. The null
        // pointer keeps TearDown from destroying it a second time.
        wizard->Hide();
        wizard->Destroy();
        wizard = nullptr;
        settle();
    }
}

TEST_F(Wizards, AMissingPanelOrControlIsAnErrorNamingIt) {
    makeWizard();
    // The first panel does not exist at all. The second loads but has no header, so the error has
    // to name HeaderPanel and not the panel.
    struct Case {
        const char* panel;
        const char* named;
    } cases[] = {{"test.NoSuchPage", "test.NoSuchPage"}, {"test.WizardPageWithoutHeader", "HeaderPanel"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        auto* page = new med::CXrcHelpWizardPage(wizard, c.panel, "med_Test");
        try {
            // Silences the messages wx logs itself about the missing resource; the error thrown is
            // what counts. It ends with the try block, before the handler runs.
            wxLogNull quiet;
            page->createContent("t", "d", wxNullBitmap);
            ADD_FAILURE() << "no error";
        } catch (const med::CError& e) {
            EXPECT_EQ(e.getCode(), med::CError::kMissingResource);
            EXPECT_NE(std::string(e.getString()).find(c.named), std::string::npos) << e.getString();
        }
    }
    // A control of the wrong name inside a loaded panel.
    class CWrongControl : public med::CXrcHelpWizardPage {
    public:
        using CXrcHelpWizardPage::CXrcHelpWizardPage;
        // Makes findControl callable from the test body, which is not a page itself.
        void look(wxWindow* panel) { findControl<wxCheckBox>(panel, "NoSuchChoice"); }
    };
    auto* page = new CWrongControl(wizard, "test.WizardPage2", "med_Test");
    wxWindow* panel = page->createContent("t", "d", wxNullBitmap);
    try {
        page->look(panel);
        ADD_FAILURE() << "no error";
    } catch (const med::CError& e) {
        EXPECT_NE(std::string(e.getString()).find("NoSuchChoice"), std::string::npos);
    }
}

// An error thrown by canLeave has to end in the editor's message box, with the current page kept.
TEST_F(Wizards, APageErrorIsShownInTheEditorsBoxAndThePageStays) {
    makeWizard();
    auto pages = threePages();
    ASSERT_TRUE(wizard->showPage(pages[0], true));
    wizard->Show();
    pages[0]->failLeaving = true;
    // The answerer has to be in place before the event is sent, because the box blocks until
    // somebody answers it.
    CBoxAnswerer answerer(GTK_RESPONSE_OK);
    // The event goes straight to the button's handler, so the whole handling, box included, is
    // over when ProcessEvent returns. No pointer is needed.
    wxCommandEvent next(wxEVT_BUTTON, wxID_FORWARD);
    next.SetEventObject(wizard->getNextButton());
    EXPECT_NO_THROW(wizard->getNextButton()->GetEventHandler()->ProcessEvent(next));
    EXPECT_EQ(wizard->GetCurrentPage(), pages[0]);
    // Comparing the whole list also proves that exactly one box appeared.
    EXPECT_EQ(answerer.texts, std::vector<std::string>{"The page cannot be left."});
    wizard->Hide();
}

// The dialog must translate the GTK response into the wx id its callers compare with.
TEST(MessageDialog, AnswersThePressedButtonsId) {
    const struct {
        GtkResponseType response;
        int answer;
    } cases[] = {{GTK_RESPONSE_YES, wxID_YES}, {GTK_RESPONSE_NO, wxID_NO}};
    for (const auto& c : cases) {
        CBoxAnswerer answerer(c.response);
        med::wxMessageDialog box(nullptr, "Keep the changes?", "Question", wxYES_NO | wxICON_QUESTION);
        EXPECT_EQ(box.ShowModal(), c.answer);
        EXPECT_EQ(answerer.texts, std::vector<std::string>{"Keep the changes?"});
    }
}

// ---- header

class Header : public ::testing::Test {
protected:
    // No skin manager is made here: a test that needs one makes its own after the header exists,
    // and so chooses the skin folder.
    void SetUp() override {
        med::CSkinManager::resetSkinFileIndex();
        frame = new wxFrame(nullptr, wxID_ANY, "header", wxPoint(0, 0), wxSize(500, 200));
        header = new med::CWizardHeaderPanel(frame);
    }
    // A skin manager made inside a test is a local and is gone by now, so the header is destroyed
    // without one.
    void TearDown() override {
        frame->Destroy();
        settle();
        med::CSkinManager::resetSkinFileIndex();
    }
    // Paints the background into a bitmap without the screen. The header is resized first because
    // the height of the strip follows the header's own height.
    wxImage paintedBackground(const wxSize& size) {
        header->SetSize(size);
        wxBitmap bitmap(size);
        {
            wxMemoryDC dc(bitmap);
            header->paintBackground(dc);
        }
        return bitmap.ConvertToImage();
    }
    wxFrame* frame;
    med::CWizardHeaderPanel* header;
};

TEST_F(Header, BestHeightMakesRoomForTheBitmap) {
    med::test::ScopedDpi dpi(96);
    med::test::ScopedGlobal<med::CSkinManager> skin(
        vesk::create<med::CSkinManager>(wxFileName::DirName(kSkin), wxFileName()));
    EXPECT_GE(header->GetBestSize().y, 30);
    header->setBitmap(wxBitmap(20, 20));
    // The second bitmap must replace the first. The best height then has to leave at least 8
    // pixels beyond its 48.
    header->setBitmap(wxBitmap(48, 48));
    EXPECT_EQ(header->getBitmap()->GetWidth(), 48) << "only the second copy is kept";
    EXPECT_GE(header->GetBestSize().y, 56);
    // A width of -1 means no preference: the surrounding sizer decides how wide the header is.
    EXPECT_EQ(header->GetBestSize().x, -1);
}

// The strip depends on the height alone. Going from 300 to 420 wide keeps the count at 1; going
// from 60 to 75 high raises it to 2.
TEST_F(Header, TheStripIsRebuiltOnlyForANewHeight) {
    med::test::ScopedGlobal<med::CSkinManager> skin(
        vesk::create<med::CSkinManager>(wxFileName::DirName(kSkin), wxFileName()));
    paintedBackground(wxSize(300, 60));
    ASSERT_NE(header->getStrip(), nullptr);
    EXPECT_EQ(header->getStrip()->GetHeight(), 60);
    EXPECT_EQ(header->getStripBuilds(), 1);
    paintedBackground(wxSize(420, 60));
    EXPECT_EQ(header->getStripBuilds(), 1) << "same height: reused";
    paintedBackground(wxSize(420, 75));
    EXPECT_EQ(header->getStripBuilds(), 2);
    EXPECT_EQ(header->getStrip()->GetHeight(), 75);
    // The strip's picture covers the width, copy after copy.
    const wxImage shown = paintedBackground(wxSize(420, 75));
    const wxImage strip = header->getStrip()->ConvertToImage();
    const int w = strip.GetWidth();
    // The column checked next lies in the second copy of the strip, so it must still fall inside
    // the 420 painted pixels.
    ASSERT_LT(w + 3, 420);
    // Column w + 3 is column 3 of the second copy, which shows that the picture is repeated and
    // not stretched.
    EXPECT_EQ(shown.GetRed(w + 3, 10), strip.GetRed(3, 10));
    EXPECT_EQ(shown.GetGreen(w + 3, 10), strip.GetGreen(3, 10));
}

TEST_F(Header, WithoutTheBackgroundPictureTheColourFills) {
    // The skin folder exists but holds no pictures, so no strip can be built and getStrip stays
    // null after painting.
    const fs::path empty = g_root / "emptyskin";
    fs::create_directories(empty);
    med::test::ScopedGlobal<med::CSkinManager> skin(
        vesk::create<med::CSkinManager>(wxFileName::DirName(empty.string()), wxFileName()));
    header->SetBackgroundColour(wxColour(200, 30, 40));
    const wxImage shown = paintedBackground(wxSize(200, 50));
    EXPECT_EQ(header->getStrip(), nullptr);
    // Two opposite corners and the middle of the 200 by 50 area, so a fill that stops short would
    // be noticed.
    for (const wxPoint& p : {wxPoint(2, 2), wxPoint(100, 25), wxPoint(197, 47)}) {
        EXPECT_EQ(shown.GetRed(p.x, p.y), 200);
        EXPECT_EQ(shown.GetGreen(p.x, p.y), 30);
        EXPECT_EQ(shown.GetBlue(p.x, p.y), 40);
    }
}

TEST_F(Header, ALongDescriptionWrapsTenPixelsFromTheRightCentredAsABlock) {
    med::test::ScopedDpi dpi(96);
    med::test::ScopedGlobal<med::CSkinManager> skin(
        vesk::create<med::CSkinManager>(wxFileName::DirName(kSkin), wxFileName()));
    header->setTitle("Choose the pictures");
    header->setDescription("Pick the pictures of your slideshow; they can be reordered by dragging them inside "
                           "the list, and every one of them may get a caption of its own later.");
    header->setBitmap(wxBitmap(32, 32));
    header->SetSize(wxSize(300, 120));
    wxBitmap bitmap(300, 120);
    wxMemoryDC dc(bitmap);
    const auto where = header->layout(dc);
    // Worked through: the bitmap sits at y (120 - 32) / 2 = 44, the text starts at x 10 + 32 + 5 =
    // 47, and 300 - 47 - 10 = 243 pixels remain for it.
    EXPECT_EQ(where.bitmap, wxPoint(10, (120 - 32) / 2));
    EXPECT_EQ(where.title.x, 10 + 32 + 5);
    EXPECT_EQ(where.textWidth, 300 - (10 + 32 + 5) - 10);
    const wxArrayString lines = wxSplit(where.wrapped, '\n');
    EXPECT_GT(lines.size(), 1u);
    // The lines must be measured in the font the description is wrapped with; another font would
    // give other widths.
    dc.SetFont(vesk::getGlobal<med::CSkinManager>()->getFont(2));
    for (const wxString& line : lines) EXPECT_LE(dc.GetTextExtent(line).x, where.textWidth) << line;
    // Title and description are centred together. With heights of 16 and 45, for example, the
    // title starts at (120 - 45 - 16) / 2 = 29 and the description at 45.
    EXPECT_EQ(where.title.y, (120 - where.descriptionHeight - where.titleHeight) / 2);
    EXPECT_EQ(where.description.y, where.title.y + where.titleHeight);
    EXPECT_GT(where.descriptionHeight, where.titleHeight);
}

// A description wrapping to more lines than the two the header is made for: the header grows to hold them,
// also where the layout file fixed its height, and gives the room back when it is wide again.
TEST_F(Header, ADescriptionOfMoreThanTwoLinesIsNotCut) {
    med::test::ScopedDpi dpi(96);
    med::test::ScopedGlobal<med::CSkinManager> skin(
        vesk::create<med::CSkinManager>(wxFileName::DirName(kSkin), wxFileName()));
    // 0 stands for a header without a fixed height; 64 is set as the minimum height before any
    // text arrives.
    for (const int fixed : {0, 64}) {
        SCOPED_TRACE("height fixed by the layout: " + std::to_string(fixed));
        // As the layout file makes it: the fixed height is there before the first layout.
        auto* panel = new med::CWizardHeaderPanel(frame);
        if (fixed) panel->SetMinSize(wxSize(-1, fixed));
        panel->setTitle("Settings");
        panel->setDescription("In this window you can modify the default durations for the graphical elements like "
                              "subtitles or images. These settings are only default values for creating a new element.");
        panel->setBitmap(wxBitmap(48, 48));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(panel, 0, wxEXPAND);
        frame->SetSizer(sizer);
        // Taken before the frame has been given a narrow width, this is the height the header has
        // to return to at the end.
        const int twoLines = panel->GetEffectiveMinSize().y;
        // The order matters: the narrow width makes the header grow first, and the wide one then
        // has to undo it on the same panel.
        for (const int width : {260, 1200}) {
            frame->SetClientSize(width, 300);
            frame->Layout();
            settle();
            // The number of lines depends on the width, which the first layout hands out. The
            // second layout can then give the row its new height.
            frame->Layout();
            wxBitmap bitmap(width, 300);
            wxMemoryDC dc(bitmap);
            const auto where = panel->layout(dc);
            const size_t lines = wxSplit(where.wrapped, '\n').size();
            SCOPED_TRACE(std::to_string(lines) + " lines at " + std::to_string(width));
            EXPECT_GE(panel->GetSize().y, where.titleHeight + where.descriptionHeight) << "the text is cut";
            EXPECT_GE(where.title.y, 0) << "the title's top is cut";
            // Makes sure the narrow case really wraps past two lines; otherwise the checks above
            // would prove nothing.
            if (width == 260) { EXPECT_GT(lines, 2u); }
            if (width == 1200) { EXPECT_EQ(panel->GetEffectiveMinSize().y, twoLines) << "the room is given back"; }
        }
        // Removing the sizer deletes it, so the frame keeps no item for the panel destroyed next
        // and is ready for the second round.
        frame->SetSizer(nullptr);
        panel->Destroy();
        settle();
    }
}

TEST_F(Header, IsMadeByNameAndDrawsItself) {
    // The object is found by its registered class name, without the namespace, and built by its
    // default constructor: it has no parent and no native window yet.
    wxObject* made = wxCreateDynamicObject("CWizardHeaderPanel");
    ASSERT_NE(made, nullptr);
    auto* panel = dynamic_cast<med::CWizardHeaderPanel*>(made);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->hasOwnSkin());
    EXPECT_EQ(panel->GetBackgroundStyle(), wxBG_STYLE_CUSTOM);
    // Without a parent nobody else owns the object, and as no window was created it is deleted
    // directly instead of through Destroy.
    delete made;
}

}  // namespace

// The tests move the pointer: an X server of their own keeps other tests' pointers away.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // GTK reads the backend when it starts, so this has to be set before the toolkit is
    // initialised.
    setenv("GDK_BACKEND", "x11", 1);
    // The display is a local of main and so lasts until the test run in the return statement is
    // over.
    vesk::test::CPrivateDisplay display;
    vesk::test::usePrivateDisplay(display);
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med_wizardframe_test", g_root);
}
