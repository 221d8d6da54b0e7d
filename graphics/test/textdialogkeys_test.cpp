// Real key presses in the text dialog, on a display of its own: Ctrl+I, shown by Italic and Symbol,
// applies italic once and opens no symbol picker.
#include <gtest/gtest.h>
#include <wx/richtext/richtextformatdlg.h>
#include <wx/richtext/richtextsymboldlg.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "graphics/components/EditTextDialog.h"
#include "graphics_test_support.h"
#include "pump_support.h"

using namespace graphics::components;

namespace {

const auto* const g_wx = ::testing::AddGlobalTestEnvironment(
    new graphics::test::GraphicsEnvironment("graphics_textdialogkeys_test", true));

TEST(TextDialogKeys, CtrlIAppliesItalicOnce) {
    auto* dialog = new CEditTextDialog(nullptr, nullptr, wxDEFAULT_FRAME_STYLE, true, true, nullptr, 0);
    wxRichTextBuffer buffer;
    buffer.AddParagraph("abc");
    int pickers = 0, italicCommands = 0;
    dialog->Bind(wxEVT_MENU, [&](wxCommandEvent& e) {
        ++italicCommands;
        e.Skip();
    }, CEditTextDialog::kItalic);
    // A picker that opens is closed again and counted, so that the run cannot hang on it.
    wxTimer closer;
    closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* picker = dynamic_cast<wxSymbolPickerDialog*>(w); picker && picker->IsModal()) {
                ++pickers;
                picker->EndModal(wxID_CANCEL);
            }
    });
    closer.Start(200);
    bool italic = false;
    wxTheApp->CallAfter([&] {
        dialog->Raise();
        dialog->getTextCtrl()->SetFocus();
        vesk::test::pumpEvents([&] { return dialog->getTextCtrl()->HasFocus(); }, 2000, true);
        dialog->getTextCtrl()->SelectAll();
        wxUIActionSimulator simulator;
        simulator.Char('i', wxMOD_CONTROL);
        vesk::test::pumpEvents([&] { return italicCommands > 0; }, 3000, true);
        vesk::test::pumpEvents([] { return false; }, 300, true);
        italic = dialog->getTextCtrl()->IsSelectionItalics();
        dialog->EndModal(wxID_OK);
    });
    dialog->edit(buffer);
    closer.Stop();
    EXPECT_EQ(italicCommands, 1);
    EXPECT_EQ(pickers, 0);
    EXPECT_TRUE(italic);
    dialog->Destroy();
}

}  // namespace
