// The generated layouts of the shared dialogs (controls, labels, sizer flags), the handlers that skip
// by default, the file dialog's sash, and the status windows with their abort signal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/settings.h>

#include "wxutil/DialogBases.h"
#include "wxutil/StatusDialog.h"
#include "skin_test_support.h"
#include "../../vesk/test/pump_support.h"

using namespace common::dialog::wx;

namespace {

// One row of a layout table: a control and the values its sizer item must hold. The name in what
// appears only in failure messages, through SCOPED_TRACE in checkItems().
struct SItem {
    const char* what;
    wxWindow* window;
    const char* label;  // null: not checked
    int proportion;
    // Compared as a whole, so a flag too many fails just as a missing one does.
    int flags;
    int border;
};

// Looks each control up in the sizer that holds it directly, so the tables need not say how the
// sizers are nested. A failed ASSERT leaves this function at once: the rows after it go unchecked,
// but the calling test carries on with its next lines.
void checkItems(const std::vector<SItem>& items) {
    for (const SItem& item : items) {
        SCOPED_TRACE(item.what);
        ASSERT_NE(item.window, nullptr);
        if (item.label) { EXPECT_EQ(item.window->GetLabel().utf8_string(), item.label); }
        wxSizer* sizer = item.window->GetContainingSizer();
        ASSERT_NE(sizer, nullptr);
        wxSizerItem* entry = sizer->GetItem(item.window);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->GetProportion(), item.proportion);
        EXPECT_EQ(entry->GetFlag(), item.flags);
        EXPECT_EQ(entry->GetBorder(), item.border);
    }
}

// The condition is never true, so it cannot end the pumping early. Called after Destroy(), which
// for a top-level window only queues the deletion until idle time.
void pumpIdle() { vesk::test::pumpEvents([] { return false; }, 60, true); }

// Each block builds one dialog or frame without a parent, compares it with a table and destroys
// it. Nothing is shown, so the checks see the state that the constructor leaves. The deletions
// queued by all the blocks are carried out by the single pumpIdle() at the end.
TEST(Layouts, ControlsLabelsAndFlags) {
    {
        SCOPED_TRACE("status dialog");
        auto* d = new CStatusDialogBase(nullptr, wxID_ANY, "", wxDefaultPosition, wxSize(278, 99), 0);
        checkItems({{"bitmap", d->m_statusBitmap, nullptr, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5},
                    {"text", d->m_statusText, "$-$StatusLabel", 1, wxALL | wxALIGN_CENTER_VERTICAL, 5},
                    {"gauge", d->m_gauge, nullptr, 0, wxALL | wxEXPAND, 5},
                    {"abort", d->m_abortButton, "Abort", 0, wxALL, 5}});
        EXPECT_EQ(d->m_gauge->GetRange(), 100);
        EXPECT_EQ(d->GetBackgroundColour(), wxColour(255, 255, 255));
        // The base leaves the button disabled. The status windows built with an abort signal are
        // expected to have it enabled, see AbortTwiceLeavesTheSignalSetAndTheWindowOpen.
        EXPECT_FALSE(d->m_abortButton->IsEnabled());
        d->Destroy();
    }
    {
        SCOPED_TRACE("status frame");
        auto* f = new CStatusFrameBase(nullptr, wxID_ANY, "", wxDefaultPosition, wxSize(235, 101), 0);
        checkItems({{"text", f->m_statusText, "$-$StatusLabel", 1, wxALL | wxALIGN_CENTER_VERTICAL, 5},
                    {"abort", f->m_abortButton, "Abort", 0, wxALL, 5}});
        EXPECT_FALSE(f->m_abortButton->IsEnabled());
        f->Destroy();
    }
    {
        SCOPED_TRACE("about");
        auto* d = new CAboutDialogBase(nullptr);
        checkItems({{"header", d->m_headerBitmap, nullptr, 0, wxEXPAND, 5},
                    {"info panel", d->m_infoPanel, nullptr, 0, wxALL | wxEXPAND, 5},
                    {"icon", d->m_iconBitmap, nullptr, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5},
                    {"title", d->m_titleText, "MyLabelMyLabelMyLabelMyLabel", 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5},
                    {"subtitle", d->m_subtitleText, "MyLabel", 0, wxLEFT | wxRIGHT | wxBOTTOM | wxALIGN_CENTER_HORIZONTAL, 5},
                    {"top line", d->m_topLine, nullptr, 0, wxALL | wxEXPAND, 0},
                    {"text area", d->m_textWindow, nullptr, 1, wxALL | wxEXPAND, 5},
                    {"bottom line", d->m_bottomLine, nullptr, 0, wxEXPAND, 5},
                    {"button panel", d->m_buttonPanel, nullptr, 0, wxEXPAND, 5},
                    {"close", d->m_closeButton, "&Close", 0, wxALL, 5}});
        EXPECT_TRUE(d->m_titleText->GetFont().GetWeight() == wxFONTWEIGHT_BOLD);
        EXPECT_EQ(d->m_titleText->GetFont().GetPointSize(), 10);
        // The text area must come with a sizer of its own, still empty; GetSizer() is dereferenced
        // here, so the sizer has to exist.
        EXPECT_EQ(d->m_textWindow->GetSizer()->GetItemCount(), 0u);
        d->Destroy();
    }
    {
        SCOPED_TRACE("file collector");
        auto* d = new CFileCollectorDialogBase(nullptr);
        checkItems({{"info panel", d->m_infoPanel, nullptr, 1, wxALL | wxEXPAND, 5},
                    {"folder label", d->m_currentFolderLabel, "Current folder:", 0, wxALL | wxALIGN_CENTER_VERTICAL, 5},
                    {"folder", d->m_currentFolderText, "$-$MyLabel", 0, wxALL | wxALIGN_CENTER_VERTICAL, 5},
                    {"count label", d->m_filesFoundLabel, "Number of files found:", 0, wxALL, 5},
                    {"count", d->m_filesFoundText, "$-$MyLabel", 0, wxALL, 5},
                    {"button panel", d->m_buttonPanel, nullptr, 0, wxALL | wxEXPAND, 0},
                    {"cancel", d->m_cancelButton, "Cancel", 0, wxALL, 5}});
        // The table knows sizers but not parents: a control can sit in the right sizer and still
        // belong to the wrong window, so the parents are checked separately.
        EXPECT_EQ(d->m_currentFolderText->GetParent(), d->m_infoPanel);
        EXPECT_EQ(d->m_cancelButton->GetParent(), d->m_buttonPanel);
        d->Destroy();
    }
    {
        SCOPED_TRACE("language");
        auto* d = new CLanguageDialogBase(nullptr);
        // The header has a border of 5 but no side flag such as wxALL, so the border takes no
        // space in the layout. The stored number is compared all the same.
        checkItems({{"header", d->m_headerBitmap, nullptr, 0, 0, 5},
                    {"icon", d->m_iconBitmap, nullptr, 0, wxLEFT | wxTOP | wxBOTTOM | wxALIGN_CENTER_VERTICAL, 5},
                    {"prompt", d->m_promptText, "Please select the language you would like to use.", 0,
                     wxALL | wxALIGN_CENTER_VERTICAL, 5},
                    {"list", d->m_languageList, nullptr, 1, wxALL | wxEXPAND, 5},
                    {"extra", d->m_extraButton, "MyButton", 0, wxALL, 5},
                    {"ok", d->m_okButton, "&Ok", 0, wxALL, 5},
                    {"cancel", d->m_cancelButton, "&Cancel", 0, wxALL, 5}});
        // HasFlag() tests single bits, so other styles may be set beside these two.
        EXPECT_TRUE(d->m_languageList->HasFlag(wxLC_REPORT));
        EXPECT_TRUE(d->m_languageList->HasFlag(wxLC_SINGLE_SEL));
        d->Destroy();
    }
    {
        SCOPED_TRACE("browser");
        auto* d = new CWebbrowserDialogBase(nullptr);
        checkItems({{"header", d->m_headerPanel, nullptr, 0, wxALL | wxEXPAND, 0},
                    {"browser", d->m_browserPanel, nullptr, 1, wxEXPAND, 0},
                    {"close", d->m_closeButton, "&Close", 0, wxALL | wxALIGN_RIGHT, 5}});
        // Compared with the system colour, not with fixed numbers, because the value depends on
        // the desktop theme.
        EXPECT_EQ(d->m_headerPanel->GetBackgroundColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
        d->Destroy();
    }
    {
        SCOPED_TRACE("file and folder dialog");
        auto* d = new CFileFoldersCtrlDialogBase(nullptr, wxID_ANY, "", wxDefaultPosition, wxSize(770, 514));
        checkItems({{"top panel", d->m_topPanel, nullptr, 1, wxALL | wxEXPAND, 5},
                    {"up", d->m_bitmapButton1, nullptr, 0, wxLEFT | wxTOP | wxBOTTOM, 5},
                    {"new folder", d->m_bitmapButton2, nullptr, 0, wxRIGHT | wxTOP | wxBOTTOM, 5},
                    {"splitter", d->m_splitter, nullptr, 1, wxEXPAND, 5},
                    {"left top", d->m_leftTopPanel, nullptr, 0, wxEXPAND, 5},
                    {"left content", d->m_leftContentPanel, nullptr, 1, wxEXPAND, 5},
                    {"preview", d->m_previewPanel, nullptr, 0, wxEXPAND | wxLEFT, 5},
                    {"name label", d->m_fileNameLabel, "File name:", 0, wxALL | wxALIGN_CENTER_VERTICAL, 5},
                    {"name", d->m_fileNameText, nullptr, 0, wxEXPAND | wxALL, 5},
                    {"ok", d->m_okButton, "&Ok", 0, wxALL, 5},
                    {"type label", d->m_fileTypeLabel, "Files of type:", 0, wxALL | wxALIGN_CENTER_VERTICAL, 5},
                    {"type", d->m_fileTypeCombo, nullptr, 0, wxEXPAND | wxALL, 5},
                    {"cancel", d->m_cancelButton, "&Cancel", 0, wxALL, 5}});
        EXPECT_EQ(d->m_splitter->GetName(), "splitter");
        // The sash test below starts from 120, which is above this minimum, so the splitter has no
        // reason to move that position up.
        EXPECT_EQ(d->m_splitter->GetMinimumPaneSize(), 100);
        EXPECT_EQ(d->m_splitter->GetWindow1(), d->m_leftPanel);
        EXPECT_EQ(d->m_splitter->GetWindow2(), d->m_rightPanel);
        // A vertical split puts the panes side by side, so sash positions count from the left
        // edge.
        EXPECT_EQ(d->m_splitter->GetSplitMode(), wxSPLIT_VERTICAL);
        // A read-only GTK combo shows only its items, so the placeholder value stays unseen.
        EXPECT_EQ(d->m_fileTypeCombo->GetCount(), 0u);
        EXPECT_TRUE(d->m_fileTypeCombo->HasFlag(wxCB_READONLY));
        // Without this style the text control sends no wxEVT_TEXT_ENTER when the user presses
        // Enter.
        EXPECT_TRUE(d->m_fileNameText->HasFlag(wxTE_PROCESS_ENTER));
        EXPECT_EQ(d->GetBackgroundColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
        d->Destroy();
    }
    pumpIdle();
}

// ProcessEvent() returns false when no handler takes the event or when those that ran called
// Skip(). A button click also travels up to the parent windows, so false means that neither the
// button nor a window above it claimed the click.
TEST(Layouts, HandlersSkipUntilADerivedDialogDecides) {
    auto* d = new CLanguageDialogBase(nullptr);
    for (wxButton* button : {d->m_extraButton, d->m_okButton, d->m_cancelButton}) {
        // The event is built by hand because the dialog is never shown and so cannot be clicked.
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        EXPECT_FALSE(button->GetEventHandler()->ProcessEvent(click));
    }
    d->Destroy();
    pumpIdle();
}

// The sash is put at 120 right after Show(), so the later 250 must come from the dialog itself.
// Without that step a splitter already at 250 would meet the condition at once, and the test would
// show nothing about the idle time.
TEST(Layouts, FileDialogSashIsAt250AfterTheFirstIdleTime) {
    auto* d = new CFileFoldersCtrlDialogBase(nullptr, wxID_ANY, "", wxDefaultPosition, wxSize(770, 514));
    d->Show();
    d->m_splitter->SetSashPosition(120);
    // The position is checked again on the next line, so a wait that ends without reaching 250 is
    // reported as a failure.
    vesk::test::pumpEvents([&] { return d->m_splitter->GetSashPosition() == 250; }, 2000, true);
    EXPECT_EQ(d->m_splitter->GetSashPosition(), 250);
    // Once only: a position the user chose later stays.
    d->m_splitter->SetSashPosition(300);
    // More idle time passes here. A dialog that set its sash at each idle event would move it from
    // 300 back to 250.
    pumpIdle();
    EXPECT_EQ(d->m_splitter->GetSashPosition(), 300);
    d->Destroy();
    pumpIdle();
}

// The second constructor argument decides whether the gauge is visible, the third whether there is
// an abort button with its signal. The dialog gets true and false, the frame false and false, so
// the frame also shows that start() brings up a hidden gauge.
TEST(StatusWindows, WithoutAbortNoButtonAndNoSignal) {
    auto* d = new CStatusDialog(nullptr, true, false);
    EXPECT_FALSE(d->m_abortButton->IsShown());
    EXPECT_EQ(d->getAbortSignal(), nullptr);
    // IsShown() gives the control's own state, whether or not its parent is visible, so these
    // checks work on a window that was never shown.
    EXPECT_TRUE(d->m_gauge->IsShown());
    EXPECT_FALSE(d->m_statusBitmap->IsShown());
    EXPECT_EQ(d->GetSize(), wxSize(278, 99));
    d->Destroy();
    auto* f = new CStatusFrame(nullptr, false, false);
    EXPECT_EQ(f->getAbortSignal(), nullptr);
    EXPECT_FALSE(f->m_gauge->IsShown());
    // Makes the gauge visible and sets its range to 40; the 12 given to setValue() below lies
    // inside that range.
    f->start(40);
    EXPECT_TRUE(f->m_gauge->IsShown());
    EXPECT_EQ(f->m_gauge->GetRange(), 40);
    f->setValue(12);
    EXPECT_EQ(f->m_gauge->GetValue(), 12);
    f->setText("Loading");
    EXPECT_EQ(f->m_statusText->GetLabel(), "Loading");
    // Setting a bitmap must also make its control visible; the dialog above starts with that
    // control hidden.
    f->setBitmap(wxBitmap(16, 16));
    EXPECT_TRUE(f->m_statusBitmap->IsShown());
    f->Destroy();
    pumpIdle();
}

// Two Show(true) calls are followed by a single Show(false), after which the other window must be
// usable again. A second disabler left over from the repeated call would keep it disabled.
TEST(StatusWindows, ShowingTwiceMakesOneDisabler) {
    auto* other = new wxFrame(nullptr, wxID_ANY, "Other");
    // Shown before the status dialog, as the window that the disabler has to act on.
    other->Show();
    auto* d = new CStatusDialog(nullptr, false, true);
    d->Show(true);
    d->Show(true);
    EXPECT_TRUE(d->hasWindowDisabler());
    EXPECT_FALSE(other->IsEnabled());
    d->Show(false);
    EXPECT_FALSE(d->hasWindowDisabler());
    EXPECT_TRUE(other->IsEnabled());
    d->Destroy();
    other->Destroy();
    pumpIdle();
}

// Runs the same clicks on the dialog and on the frame. The three variables below hold what differs
// between the two classes, so the checks are written once.
TEST(StatusWindows, AbortTwiceLeavesTheSignalSetAndTheWindowOpen) {
    for (bool frame : {false, true}) {
        SCOPED_TRACE(frame ? "frame" : "dialog");
        wxTopLevelWindow* window;
        wxButton* abort;
        // Taken while the window exists and kept in the test, so that the signal can still be read
        // after the window has been destroyed.
        vesk::P<vesk::ISignal> signal;
        if (frame) {
            auto* f = new CStatusFrame(nullptr, true, true);
            window = f;
            abort = f->m_abortButton;
            signal = f->getAbortSignal();
        } else {
            auto* d = new CStatusDialog(nullptr, true, true);
            window = d;
            abort = d->m_abortButton;
            signal = d->getAbortSignal();
        }
        // An ASSERT, because the lines below dereference the signal.
        ASSERT_NE(signal, nullptr);
        window->Show();
        EXPECT_TRUE(abort->IsShown());
        EXPECT_TRUE(abort->IsEnabled());
        EXPECT_FALSE(signal->isSet());
        // The second click meets a signal that is already set. It must stay set instead of
        // toggling, and neither click may close the window.
        for (int i = 0; i < 2; ++i) {
            wxCommandEvent click(wxEVT_BUTTON, abort->GetId());
            click.SetEventObject(abort);
            abort->GetEventHandler()->ProcessEvent(click);
            EXPECT_TRUE(signal->isSet());
            EXPECT_TRUE(window->IsShown());
        }
        window->Hide();
        window->Destroy();
        pumpIdle();
        // The worker's reference outlives the window.
        EXPECT_TRUE(signal->isSet());
    }
}

}  // namespace

// GoogleTest sets the environments up in the order of registration and tears them down in reverse,
// so WxEnvironment is there before WxHandlers and goes after it. GoogleTest also owns both objects
// and deletes them.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("layouts_test"));
    ::testing::AddGlobalTestEnvironment(new wxutil::test::WxHandlers());
    return RUN_ALL_TESTS();
}
