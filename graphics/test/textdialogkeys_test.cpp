// Real key presses and clicks in the text dialog, on a display of its own: Ctrl+I, shown by Italic and
// Symbol, applies italic once and opens no symbol picker; a click into the box, then typing, keeps the
// letters in the order typed.
#include <gtest/gtest.h>

#include <cstring>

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

// The caret starts before the text; a click puts it where it lands (in an empty box, at its start; right
// of a line, at the line's end), and the first letter typed after it stays first.
TEST(TextDialogKeys, TypedLettersStayInOrderWhereTheCaretIs) {
    const struct {
        const char* name;
        const char* text;
        bool click;
        const char* typed;
        const char* expected;
    } cases[] = {
        {"a click into an empty box", "", true, "Pier", "Pier"},
        {"a click right of a text", "Movie", true, "Pier", "MoviePier"},
        {"a text, no click", "Movie", false, "Pier", "PierMovie"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* dialog = new CEditTextDialog(nullptr, nullptr, wxDEFAULT_FRAME_STYLE, true, true, nullptr, 0);
        wxRichTextBuffer buffer;
        if (*c.text) buffer.AddParagraph(c.text);
        wxString typed;
        wxTheApp->CallAfter([&] {
            CRichTextCtrl* text = dialog->getTextCtrl();
            dialog->Raise();
            text->SetFocus();
            vesk::test::pumpEvents([&] { return text->HasFocus(); }, 2000, true);
            wxUIActionSimulator simulator;
            // Right of the text's end on its first line, and well inside the box.
            const wxRect box = text->GetScreenRect();
            simulator.MouseMove(box.x + box.width * 3 / 4, box.y + 12);
            vesk::test::pumpEvents([] { return false; }, 100, true);
            if (c.click) simulator.MouseClick();
            vesk::test::pumpEvents([] { return false; }, 300, true);
            for (const char* k = c.typed; *k; ++k) {
                simulator.Char(*k, *k >= 'A' && *k <= 'Z' ? wxMOD_SHIFT : wxMOD_NONE);
                const size_t n = size_t(k - c.typed + 1);
                vesk::test::pumpEvents([&] { return text->GetValue().length() >= strlen(c.text) + n; }, 3000, true);
            }
            typed = text->GetValue();
            dialog->EndModal(wxID_OK);
        });
        dialog->edit(buffer);
        EXPECT_EQ(typed, c.expected);
        dialog->Destroy();
        vesk::test::pumpEvents([] { return false; }, 100, true);
    }
}

}  // namespace
