// The transition selection dialogs over the shipped catalogue: which transitions the check list offers
// and returns, ticks kept across categories, the context menu's "Check all items" and the single pick.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../../../vesk/test/pump_support.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/MessageDialog.h"
#include "med/controls/EditorControls.h"
#include "med/effects/SelectTransitionsDialog.h"
#include "med_test_support.h"
#include "wxutil/EditorTexts.h"

namespace fs = std::filesystem;

namespace {

// Handed to runInPrivateHome by main; the tests below do not read it.
fs::path g_root;
// Shared by the whole suite: SetUpTestSuite fills it once and returns early when it is already
// set. Whatever a test changes in the application or its plugin manager is therefore still there
// for the next test.
vesk::P<med::CDivadAvidavApp> g_app;
using Transitions = std::vector<vesk::P<med::CPluginItem>>;

// Runs the script instead of the dialog's own loop and answers what the dialog's buttons set; boxes
// are noted and answered with OK.
class CScriptHook : public wxModalDialogHook {
public:
    // From here on wxWidgets calls Enter before it shows a modal dialog. The hook is a member of
    // the fixture, so each test starts with a fresh one that has no script and no messages.
    CScriptHook() { Register(); }
    ~CScriptHook() override { Unregister(); }
    int Enter(wxDialog* dialog) override {
        if (auto* chooser = dynamic_cast<med::CSelectTransitionsDialogBase*>(dialog)) {
            // Preset so that a script that presses nothing, or whose OK is refused, ends as not
            // accepted. The tests run the same dialog object twice, and without this a wxID_OK
            // from the first run would still count in the second.
            chooser->SetReturnCode(wxID_ABORT);
            if (script) script(chooser);
            // Read after the script, because the dialog's own OK handler sets the code while
            // pressOk runs.
            return chooser->GetReturnCode();
        }
        // The skinned box keeps its text in a label control, the plain wx box in GetMessage. A
        // dialog of neither kind is answered with OK too, but leaves no entry in messages.
        if (auto* box = dynamic_cast<common::skin::CSkinnedMessageDialog*>(dialog))
            messages.push_back(box->getMessageLabel()->GetLabel().utf8_string());
        else if (auto* plain = dynamic_cast<wxMessageDialogBase*>(dialog))
            messages.push_back(plain->GetMessage().utf8_string());
        // Any answer but wxID_NONE makes wxWidgets skip the dialog, so a box raised in the middle
        // of a script cannot block the test.
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
    std::function<void(med::CSelectTransitionsDialogBase*)> script;
    std::vector<std::string> messages;
};

// The click goes straight to the button's handlers and is finished on return, so a script can look
// at the return code on its next line. ASSERT_TRUE leaves this helper only; the calling test goes
// on after the failure.
void pressOk(wxDialog* dialog) {
    wxWindow* ok = dialog->FindWindow("OkButton");
    ASSERT_TRUE(ok);
    wxCommandEvent click(wxEVT_BUTTON, ok->GetId());
    click.SetEventObject(ok);
    ok->GetEventHandler()->ProcessEvent(click);
}

// Check() changes the box without raising an event, so the event a user's click would cause is
// sent by hand, after the box has its new state. The row counts within the list as shown now: with
// a category chosen, row 0 is that category's first transition.
void toggle(med::CSelectRandomTransitionsDialog* dialog, int row, bool on) {
    dialog->getCheckList()->Check(unsigned(row), on);
    wxCommandEvent event(wxEVT_CHECKLISTBOX, med::CSelectTransitionsDialogBase::kListId);
    event.SetInt(row);
    event.SetEventObject(dialog->getCheckList());
    dialog->GetEventHandler()->ProcessEvent(event);
}

// An empty name takes entry 0 without a search; another name must be in the combo box or the
// helper fails. The dialog's handler is called directly, so the list is already refilled when the
// helper returns.
void chooseCategory(med::CSelectTransitionsDialogBase* dialog, const wxString& name) {
    const int at = name.empty() ? 0 : dialog->getCategoryCombo()->FindString(name);
    ASSERT_NE(at, wxNOT_FOUND) << name;
    dialog->getCategoryCombo()->SetSelection(at);
    dialog->onCategorySelected();
}

// Comparing text ids instead of pointers makes a failed expectation readable. The order counts as
// well as the content.
std::vector<wxString> ids(const Transitions& transitions) {
    std::vector<wxString> out;
    for (const auto& t : transitions) out.push_back(t->getTextId());
    return out;
}

class TransitionDialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (g_app) return;
        g_app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(MED_BIN_DIR));
        // The global is set before onInit, so code that looks the application up during start-up
        // finds this one.
        vesk::getGlobal<med::CDivadAvidavApp>() = g_app;
        g_app->setLogManager(vesk::create<med::test::CRecordingLog>());
        // Fixed before onInit because the tests compare English messages such as "Please select a
        // transition."
        g_app->getSettings().language = "en-us";
        ASSERT_TRUE(g_app->onInit());
        // Loads the catalogue only if onInit has not done so already.
        if (!g_app->getPluginManager()->isLoaded()) g_app->getPluginManager()->load();
    }
    void SetUp() override {
        plugins = g_app->getPluginManager();
        plugins->showAllItems();
        // Walks the catalogue in index order. The tests compare the dialog's rows with offered
        // position by position, so that order has to be kept.
        for (int i = 0; i < plugins->getTransitionCount(); ++i) {
            const auto t = plugins->getTransition(i);
            // The expected rule of the dialogs, worked out here independently of them: use-only
            // values 0 and 2 are offered, any other value is not.
            if (t->getUseOnly() == 0 || t->getUseOnly() == 2)
                offered.push_back(t);
            else
                notOffered.push_back(t);
        }
        // The tests index up to offered[2]. A fatal failure in SetUp makes GoogleTest skip the
        // test body, so those accesses cannot run past the end.
        ASSERT_GE(offered.size(), 3u);
        // Two categories that both have offered transitions.
        for (const auto& t : offered)
            if (std::find(categories.begin(), categories.end(), t->getCategoryText()) == categories.end() &&
                !t->getCategoryText().empty())
                categories.push_back(t->getCategoryText());
        // Categories stand in the order in which they first appear among the offered transitions,
        // without duplicates or empty names. The tests use entries 0 and 1.
        ASSERT_GE(categories.size(), 2u);
        parent = new wxFrame(nullptr, wxID_ANY, "owner");
    }
    void TearDown() override {
        // Destroying a top-level window only schedules its deletion; the pumping that follows lets
        // it happen before the next test.
        parent->Destroy();
        vesk::test::pumpUntilQuiet(true);
    }
    // The dialog lives on the heap and the calling test ends it with Destroy().
    med::CSelectRandomTransitionsDialog* randomDialog(const wxString& category = wxString()) {
        auto* dialog = new med::CSelectRandomTransitionsDialog(parent);
        dialog->init(category);
        return dialog;
    }
    // Keeps the order of offered, so an index in the result is also the row in the dialog's list
    // while that category is shown. The comparison respects letter case.
    Transitions inCategory(const wxString& category) const {
        Transitions out;
        for (const auto& t : offered)
            if (t->getCategoryText() == category) out.push_back(t);
        return out;
    }

    vesk::P<med::CPluginManager> plugins;
    Transitions offered, notOffered;
    std::vector<wxString> categories;
    wxFrame* parent = nullptr;
    CScriptHook hook;
};

// An empty selection counts as "everything": the ticks are checked inside the script, before OK,
// and the whole offered list then comes back in catalogue order with no message raised.
TEST_F(TransitionDialogs, AnEmptySelectionTicksEveryOfferedTransition) {
    auto* dialog = randomDialog();
    EXPECT_EQ(ids(dialog->getPlugins()), ids(offered));
    hook.script = [&](med::CSelectTransitionsDialogBase* d) {
        for (unsigned row = 0; row < d->getList()->GetCount(); ++row)
            EXPECT_TRUE(static_cast<med::CCheckListBox*>(d->getList())->IsChecked(row)) << row;
        pressOk(d);
    };
    Transitions selection;
    EXPECT_TRUE(dialog->selectTransitions(selection));
    EXPECT_EQ(selection, offered);
    EXPECT_TRUE(hook.messages.empty());
    dialog->Destroy();
}

TEST_F(TransitionDialogs, TransitionsTheListDoesNotOfferAreDroppedAndAbortKeepsTheSelection) {
    ASSERT_FALSE(notOffered.empty());
    // One catalogue item the list does not offer, one new item that is not in the catalogue, and
    // one offered transition.
    Transitions given{notOffered[0], vesk::create<med::CAnimationItem>(), offered[1]};
    auto* dialog = randomDialog();
    // A script that does nothing leaves the preset wxID_ABORT. The caller's three entries must
    // then come back untouched, even the two the list cannot show.
    hook.script = [](med::CSelectTransitionsDialogBase*) {};
    Transitions kept = given;
    EXPECT_FALSE(dialog->selectTransitions(kept));
    EXPECT_EQ(kept, given);
    hook.script = [](med::CSelectTransitionsDialogBase* d) { pressOk(d); };
    EXPECT_TRUE(dialog->selectTransitions(kept));
    // Accepting returns what the list could tick, so three entries shrink to one.
    EXPECT_EQ(kept, Transitions{offered[1]});
    dialog->Destroy();
}

// Starts with one tick in the first category, adds one in the second and returns to the first.
// Both must be in the result although the list never showed both categories during the script.
TEST_F(TransitionDialogs, TicksOutsideTheShownCategorySurviveASwitch) {
    const Transitions first = inCategory(categories[0]), second = inCategory(categories[1]);
    auto* dialog = randomDialog();
    hook.script = [&](med::CSelectTransitionsDialogBase* base) {
        auto* d = static_cast<med::CSelectRandomTransitionsDialog*>(base);
        chooseCategory(d, categories[1]);
        EXPECT_EQ(ids(d->getPlugins()), ids(second));
        // The given selection holds first[0] alone, which belongs to the other category, so no row
        // is ticked here.
        for (unsigned row = 0; row < d->getList()->GetCount(); ++row) EXPECT_FALSE(d->getCheckList()->IsChecked(row));
        // OK with nothing ticked here refuses, although the other category holds a tick.
        pressOk(d);
        // The refused OK leaves the code at the preset wxID_ABORT and the dialog usable, so the
        // script can go on.
        EXPECT_NE(d->GetReturnCode(), wxID_OK);
        toggle(d, 0, true);
        chooseCategory(d, categories[0]);
        EXPECT_TRUE(d->getCheckList()->IsChecked(0));
        pressOk(d);
    };
    Transitions selection{first[0]};
    EXPECT_TRUE(dialog->selectTransitions(selection));
    // One message from the first OK; the second OK is accepted silently.
    EXPECT_EQ(hook.messages, std::vector<std::string>{"Please select at least one transition."});
    // The transition given at the start comes first, the newly ticked one after it.
    EXPECT_EQ(ids(selection), ids(Transitions{first[0], second[0]}));
    dialog->Destroy();
}

TEST_F(TransitionDialogs, CheckAllTicksEachOnce) {
    auto* dialog = randomDialog();
    hook.script = [&](med::CSelectTransitionsDialogBase* base) {
        auto* d = static_cast<med::CSelectRandomTransitionsDialog*>(base);
        // Sends the menu command itself, so no context menu has to be opened.
        wxCommandEvent all(wxEVT_MENU, med::CSelectRandomTransitionsDialog::kCheckAllId);
        d->GetEventHandler()->ProcessEvent(all);
        pressOk(d);
    };
    // Two transitions are ticked beforehand, out of catalogue order, to show that "check all" adds
    // the others without repeating these.
    Transitions selection{offered[2], offered[0]};
    EXPECT_TRUE(dialog->selectTransitions(selection));
    ASSERT_EQ(selection.size(), offered.size());
    for (const auto& t : offered) EXPECT_EQ(std::count(selection.begin(), selection.end(), t), 1) << t->getTextId();
    // Transitions already selected keep their place: offered[2] was given first and stays first.
    EXPECT_EQ(selection[0], offered[2]);

    // Unchecking one row through its menu entry takes it out.
    hook.script = [&](med::CSelectTransitionsDialogBase* base) {
        auto* d = static_cast<med::CSelectRandomTransitionsDialog*>(base);
        // Names the row the menu command works on. No category is chosen, so row 1 is offered[1].
        d->setMenuRow(1);
        wxCommandEvent off(wxEVT_MENU, med::CSelectRandomTransitionsDialog::kUncheckItemId);
        d->GetEventHandler()->ProcessEvent(off);
        pressOk(d);
    };
    EXPECT_TRUE(dialog->selectTransitions(selection));
    EXPECT_EQ(selection.size(), offered.size() - 1);
    EXPECT_EQ(std::count(selection.begin(), selection.end(), offered[1]), 0);
    dialog->Destroy();
}

TEST_F(TransitionDialogs, InitFindsTheCategoryInAnyLetterCase) {
    // The upper-case name must select the entry in its own spelling and filter the list by it.
    auto* dialog = randomDialog(categories[1].Upper());
    EXPECT_EQ(dialog->getCategoryCombo()->GetStringSelection(), categories[1]);
    EXPECT_EQ(ids(dialog->getPlugins()), ids(inCategory(categories[1])));
    dialog->Destroy();
    dialog = randomDialog("no such category");
    // An unknown name falls back to entry 0 instead of leaving the combo box without a selection.
    EXPECT_EQ(dialog->getCategoryCombo()->GetSelection(), 0);
    dialog->Destroy();
}

TEST_F(TransitionDialogs, ASwitchToACategoryWithoutTheSelectedRowPreviewsItsFirst) {
    auto* dialog = randomDialog();
    const Transitions second = inCategory(categories[1]);
    const auto it = std::find_if(offered.begin(), offered.end(),
                                 [&](const auto& t) { return t->getCategoryText() == categories[0]; });
    // The list is unfiltered here, so the distance from the start of offered is the row. The
    // search cannot fail, because categories[0] was taken from an offered transition.
    dialog->getList()->SetSelection(int(it - offered.begin()));
    // Selecting a row from code raises no event, so the handler is called by hand.
    dialog->onListSelected();
    EXPECT_EQ(dialog->getSelectedPlugin(), *it);
    chooseCategory(dialog, categories[1]);
    // The selected transition is not in the new category, so row 0 takes over as selection and
    // preview.
    EXPECT_EQ(dialog->getList()->GetSelection(), 0);
    EXPECT_EQ(dialog->getSelectedPlugin(), second[0]);
    EXPECT_TRUE(dialog->getPreviewTimer()->IsRunning());
    wxString video, audio;
    ASSERT_TRUE(dialog->buildPreviewTracklists(second[0], video, audio));
    EXPECT_FALSE(video.empty());
    dialog->Destroy();
}

// Without OK the dialog hands back its argument. OK with no row is refused with a message, and OK
// with row 2 returns offered[2], which also shows that the rows follow the catalogue order.
TEST_F(TransitionDialogs, TheSingleDialogReturnsTheGivenOneUnlessOkWithARow) {
    auto* dialog = new med::CSelectSingleTransitionsDialog(parent);
    dialog->initSingle();
    hook.script = [](med::CSelectTransitionsDialogBase*) {};
    EXPECT_EQ(dialog->selectTransition(offered[1]), offered[1]);
    hook.script = [&](med::CSelectTransitionsDialogBase* d) {
        d->getList()->SetSelection(wxNOT_FOUND);
        pressOk(d);
        // Still the preset wxID_ABORT, since the handler refused the click.
        EXPECT_NE(d->GetReturnCode(), wxID_OK);
        d->getList()->SetSelection(2);
        pressOk(d);
    };
    EXPECT_EQ(dialog->selectTransition(offered[1]), offered[2]);
    EXPECT_EQ(hook.messages, std::vector<std::string>{"Please select a transition."});
    dialog->Destroy();
}

// The window's own title (the window manager's title bar, the window list) names the dialog as its header.
TEST_F(TransitionDialogs, TheWindowTitleIsTheHeadersTitle) {
    auto* single = new med::CSelectSingleTransitionsDialog(parent);
    single->initSingle();
    auto* random = randomDialog();
    const struct {
        wxDialog* dialog;
        wxString title;
    } cases[] = {
        {single, med::localizeWx("med.CSelectSingleTransitionsDialog.selecttransition.title", "Select transition")},
        {random, med::localizeWx("id:Select random transitions", "Select random transitions")},
    };
    for (const auto& c : cases) {
        // Two empty strings would compare equal, so an empty expected title has to fail by itself.
        EXPECT_FALSE(c.title.empty());
        EXPECT_EQ(c.dialog->GetTitle().utf8_string(), c.title.utf8_string());
        c.dialog->Destroy();
    }
}

}  // namespace

int main(int argc, char** argv) {
    // wxImage can load a format only once its handler is registered, so this comes before the
    // tests.
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med_transitionsdialog_test", g_root);
}
