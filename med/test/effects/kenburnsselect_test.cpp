// The random Ken Burns dialog over the shipped templates: what it ticks and returns, and the refusal
// without any template.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../../../vesk/test/pump_support.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/MessageDialog.h"
#include "med/services/SkinManager.h"
#include "med/controls/EditorControls.h"
#include "med/effects/KenBurnsTemplates.h"
#include "med/effects/SelectKenBurnsDialog.h"
#include "med_test_support.h"

namespace fs = std::filesystem;

namespace {

fs::path g_root;
// Kept for the whole run: SetUpTestSuite makes it once and returns early when it is already there.
vesk::P<med::CDivadAvidavApp> g_app;
using Movements = std::vector<vesk::P<med::CKenBurnsParams>>;

// A modal dialog hook that returns anything but wxID_NONE from Enter keeps the dialog from being
// shown, and that value becomes the result of ShowModal. The scripts therefore run inside Enter,
// with no modal loop around them.
class CScriptHook : public wxModalDialogHook {
public:
    CScriptHook() { Register(); }
    ~CScriptHook() override { Unregister(); }
    int Enter(wxDialog* dialog) override {
        if (auto* chooser = dynamic_cast<med::CSelectRandomKenBurnsDialog*>(dialog)) {
            // Preset so that a script which does not close the dialog counts as an abort; an
            // accepted OK replaces the code before it is read back.
            chooser->SetReturnCode(wxID_ABORT);
            if (script) script(chooser);
            return chooser->GetReturnCode();
        }
        if (auto* box = dynamic_cast<common::skin::CSkinnedMessageDialog*>(dialog))
            messages.push_back(box->getMessageLabel()->GetLabel().utf8_string());
        else if (auto* plain = dynamic_cast<wxMessageDialogBase*>(dialog))
            messages.push_back(plain->GetMessage().utf8_string());
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
    std::function<void(med::CSelectRandomKenBurnsDialog*)> script;
    std::vector<std::string> messages;
};

// The event goes straight to the button's handler, so the dialog has dealt with it when this
// returns. A failed ASSERT leaves only this function, not the calling test.
void pressOk(wxDialog* dialog) {
    wxWindow* ok = dialog->FindWindow("OkButton");
    ASSERT_TRUE(ok);
    wxCommandEvent click(wxEVT_BUTTON, ok->GetId());
    click.SetEventObject(ok);
    ok->GetEventHandler()->ProcessEvent(click);
}

class KenBurnsSelection : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (g_app) return;
        g_app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(MED_BIN_DIR));
        vesk::getGlobal<med::CDivadAvidavApp>() = g_app;
        g_app->setLogManager(vesk::create<med::test::CRecordingLog>());
        // The message texts are compared in English, so the language is fixed before onInit.
        g_app->getSettings().language = "en-us";
        ASSERT_TRUE(g_app->onInit());
        // The skin is made from the application on first use; tests that hide the application need it made.
        ASSERT_TRUE(vesk::getGlobal<med::CSkinManager>());
    }
    void SetUp() override {
        const auto templates = g_app->getKenBurnsTemplates();
        ASSERT_TRUE(templates);
        // These are the application's own movements in template order, so a test can name the
        // expected result by index.
        for (int i = 0; i < templates->getCount(); ++i) all.push_back(templates->getItem(i)->getParams());
        // The tests use all[0] to all[2].
        ASSERT_GE(all.size(), 3u);
        parent = new wxFrame(nullptr, wxID_ANY, "owner");
    }
    void TearDown() override {
        // A frame is deleted later, from the event loop, which is why events are pumped
        // afterwards.
        parent->Destroy();
        vesk::test::pumpUntilQuiet(true);
    }
    // Construction and init are separate steps, and the list is filled from whatever application
    // is global at that time. Each test destroys the dialog itself.
    med::CSelectRandomKenBurnsDialog* dialog() {
        auto* d = new med::CSelectRandomKenBurnsDialog(parent);
        d->init();
        return d;
    }

    Movements all;
    wxFrame* parent = nullptr;
    CScriptHook hook;
};

TEST_F(KenBurnsSelection, AnEmptySelectionTicksAndReturnsEveryTemplate) {
    auto* d = dialog();
    hook.script = [](med::CSelectRandomKenBurnsDialog* shown) { pressOk(shown); };
    Movements selection;
    EXPECT_TRUE(d->selectKenBurns(selection));
    EXPECT_EQ(selection, all);
    d->Destroy();
}

TEST_F(KenBurnsSelection, ForeignMovementsAreDroppedTheRowSelectionDoesNotCountAndAbortKeeps) {
    auto* d = dialog();
    // One movement that belongs to no template, then two templates in reverse order. An abort must
    // hand back exactly this, while OK gives templates 0 and 2 in template order without the
    // foreign one.
    const Movements given{vesk::create<med::CKenBurnsParams>(), all[2], all[0]};
    Movements selection = given;
    hook.script = [](med::CSelectRandomKenBurnsDialog*) {};
    EXPECT_FALSE(d->selectKenBurns(selection));
    EXPECT_EQ(selection, given);
    hook.script = [](med::CSelectRandomKenBurnsDialog* shown) {
        // Previewing a row does not tick it.
        shown->getList()->SetSelection(1);
        shown->onListSelected();
        EXPECT_TRUE(shown->getPreviewTimer()->IsRunning());
        pressOk(shown);
    };
    EXPECT_TRUE(d->selectKenBurns(selection));
    EXPECT_EQ(selection, (Movements{all[0], all[2]}));
    // Row 1 stays the selected row after the dialog ends, although it was never ticked and is not
    // in the result.
    EXPECT_EQ(d->getSelectedKenBurns(), all[1]);
    wxString video, audio;
    EXPECT_TRUE(d->buildPreviewTracklists(all[1], video, audio));
    EXPECT_FALSE(video.empty());
    d->Destroy();
}

TEST_F(KenBurnsSelection, WithoutTemplatesOkAlwaysAsks) {
    // Must stand before dialog(), so that the dialog is built with no application and its list has
    // no rows.
    med::test::ScopedGlobal<med::CDivadAvidavApp> noApplication(nullptr);
    auto* d = dialog();
    EXPECT_EQ(d->getList()->GetCount(), 0u);
    hook.script = [](med::CSelectRandomKenBurnsDialog* shown) {
        // Pressed twice to show that a refusal leaves the dialog able to refuse again: two
        // messages, and no accepted selection.
        pressOk(shown);
        pressOk(shown);
    };
    Movements selection;
    EXPECT_FALSE(d->selectKenBurns(selection));
    EXPECT_EQ(hook.messages, (std::vector<std::string>{"Please select at least one Ken Burns.",
                                                      "Please select at least one Ken Burns."}));
    d->Destroy();
}

}  // namespace

int main(int argc, char** argv) {
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med_kenburnsselect_test", g_root);
}
