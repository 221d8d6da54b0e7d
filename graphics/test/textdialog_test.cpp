// The text dialog run modally for real: first typing, formatting ranges, paragraph commands, placement
// over a rectangle, the circle-type tools, the font button's text, and the editor's one step per OK.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/richtext/richtextbuffer.h>

#include <cmath>
#include <functional>

#include "drag_test_support.h"
#include "graphics/SimpleElements.h"
#include "graphics/TextElement.h"
#include "graphics/components/ColorComboBox.h"
#include "graphics/components/EditTextDialog.h"
#include "graphics/components/Editor.h"
#include "graphics_test_support.h"
#include "pump_support.h"

using namespace graphics;
using namespace graphics::components;

namespace {

// Drives the real text dialog without a user. Each test first queues an action with whenModal(),
// then makes a call that blocks in the dialog's modal loop, such as edit(), editElement() or
// insertText(). The action runs inside that loop, works on the open dialog and lets it close,
// after which the test checks the buffer, the document or the values the action captured. The
// order matters: with nothing queued beforehand, the blocking call would wait for input that never
// comes.
const auto* const g_wx =
    ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_textdialog_test"));

// The first modal frame that runs gets the action, then ends with the code unless the action ended it.
void whenModal(std::function<void(CEditTextDialog*)> action, int code) {
    // The action and the code are captured by value because whenModal() has returned long before
    // the event loop calls this. References held by the action itself stay valid, since the test
    // that owns those variables is still blocked in the modal call.
    wxTheApp->CallAfter([action, code] {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* frame = dynamic_cast<CEditTextDialog*>(w);
            // A dialog that exists but is not running modally is passed over, so the action
            // reaches the one that blocks the test.
            if (!frame || !frame->isModal()) continue;
            action(frame);
            // An action may end the dialog itself, and ending it twice would be an error, hence
            // the second look at isModal().
            if (frame->isModal()) frame->EndModal(code);
            return;
        }
        // Reached only when the event loop ran the queued call while no text dialog was modal.
        ADD_FAILURE() << "no modal text dialog";
    });
}

// Stands in for the user at the font dialog: the override answers at once with a fixed choice and
// counts how often it was asked, so no second modal window opens.
class CFontChoice : public CEditTextDialog {
public:
    using CEditTextDialog::CEditTextDialog;
    int asked = 0;

protected:
    bool runFontDialog(wxRichTextAttr& style) override {
        ++asked;
        // Starting from an empty attribute leaves weight as the only one set. Applied to the text,
        // it makes letters bold and keeps their other attributes, such as a colour given earlier.
        style = wxRichTextAttr();
        style.SetFontWeight(wxFONTWEIGHT_BOLD);
        return true;
    }
};

// ProcessEvent() runs the handler before it returns, so the effect of a command can be read on the
// next line.
void command(wxWindow* window, int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

// The event goes straight to the target's handler, so the window needs no keyboard focus. Both the
// key code and the Unicode value are filled in, as a character handler may read either.
void typeKey(wxWindow* target, wxChar c) {
    wxKeyEvent key(wxEVT_CHAR);
    key.m_keyCode = c;
    key.m_uniChar = c;
    key.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(key);
}

// Letters are counted from 0: "abcd" has them at 0 to 3, the positions later passed to GetStyle().
wxRichTextBuffer bufferWith(const wxString& text) {
    wxRichTextBuffer buffer;
    buffer.AddParagraph(text);
    return buffer;
}

class TextDialog : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(0, 0), wxSize(300, 200));
        frame->Show();
    }
    void TearDown() override {
        frame->Destroy();
        // Destroy() on a top-level window only marks it for deletion, which happens when the event
        // loop is idle. Pumping here lets the frame and the test's dialogs go before the next test
        // looks through the top-level windows.
        vesk::test::pumpUntilQuiet(true);
    }
    wxFrame* frame = nullptr;
};

TEST_F(TextDialog, AnEmptyTextTakesTheBasicStyleAtTheFirstTyping) {
    auto* dialog = new CEditTextDialog(nullptr, frame, wxDEFAULT_FRAME_STYLE, true, true, nullptr, 0);
    wxRichTextBuffer buffer;
    wxRichTextAttr basic;
    basic.SetFontWeight(wxFONTWEIGHT_BOLD);
    basic.SetFontSize(20);
    // The buffer gets a style but no paragraph, so there is no letter whose attributes the first
    // typed one could take over.
    buffer.SetBasicStyle(basic);
    // A caret of -1 after the run would mean that the action never got to read it.
    long caret = -1;
    bool wasEmpty = false;
    whenModal([&](CEditTextDialog* d) {
        caret = d->getTextCtrl()->GetInsertionPoint();
        // Read before the first key, because typing clears the flag; the check after edit() sees
        // it as false.
        wasEmpty = d->isWasEmpty();
        typeKey(d->getTextCtrl(), 'x');
        typeKey(d->getTextCtrl(), 'y');
    }, wxID_OK);
    ASSERT_TRUE(dialog->edit(buffer));
    EXPECT_EQ(caret, 0);
    EXPECT_TRUE(wasEmpty);
    EXPECT_FALSE(dialog->isWasEmpty()) << "cleared by the first change";
    EXPECT_EQ(buffer.GetText(), "xy");
    wxRichTextAttr at0, at1;
    ASSERT_TRUE(buffer.GetStyle(0, at0));
    ASSERT_TRUE(buffer.GetStyle(1, at1));
    // Weight is checked on the first letter and size on the second, so both the letter that starts
    // the text and the one that continues it must carry the basic style.
    EXPECT_EQ(at0.GetFontWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(at1.GetFontSize(), 20);
    dialog->Destroy();
}

// The text is typed where it can be seen: light text on a dark ground, dark text on a light one, whether
// the colour is the buffer's basic style or the letters' own (a credits title keeps it in its letters).
TEST_F(TextDialog, TheTextStandsOutFromItsGround) {
    const struct {
        const char* name;
        // A null colour means that this level sets none; IsOk() tells the two apart below.
        wxColour basic, letters;
    } cases[] = {
        {"white basic style", *wxWHITE, wxNullColour},
        {"yellow basic style", wxColour(255, 230, 0), wxNullColour},
        {"black basic style", *wxBLACK, wxNullColour},
        {"white letters, black basic style", *wxBLACK, *wxWHITE},
        {"white letters, no basic colour", wxNullColour, *wxWHITE},
        {"black letters, white basic style", *wxWHITE, *wxBLACK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* dialog = new CEditTextDialog(nullptr, frame, wxDEFAULT_FRAME_STYLE, true, true, nullptr, 0);
        wxRichTextBuffer buffer;
        wxRichTextAttr basic;
        if (c.basic.IsOk()) basic.SetTextColour(c.basic);
        buffer.SetBasicStyle(basic);
        if (c.letters.IsOk()) {
            wxRichTextAttr own;
            own.SetTextColour(c.letters);
            buffer.AddParagraph("Movie title");
            // Ranges on the buffer include their end, so 0 to 10 covers all 11 characters of
            // "Movie title".
            buffer.SetStyle(wxRichTextRange(0, 10), own);
        }
        // The letters' own colour overrides the basic style, so it is the one the ground must
        // contrast with.
        const wxColour ink = c.letters.IsOk() ? c.letters : c.basic;
        double ground = -1;
        whenModal([&](CEditTextDialog* d) { ground = d->getTextCtrl()->GetBackgroundColour().GetLuminance(); },
                  wxID_CANCEL);
        dialog->edit(buffer);
        // Luminance runs from 0 for black to 1 for white. White ink needs a ground below 0.6 and
        // black ink one above 0.4; the yellow, at about 0.83, needs one below about 0.43.
        EXPECT_GT(std::fabs(ground - ink.GetLuminance()), 0.4) << "ground " << ground;
        dialog->Destroy();
    }
}

TEST_F(TextDialog, SelectionOnlyColoursOneCharacterAndTheFontDialogTheWholeText) {
    auto* dialog = new CFontChoice(nullptr, frame, wxDEFAULT_FRAME_STYLE, false, true, nullptr,
                                   CEditTextDialog::kSelectionOnly);
    wxRichTextBuffer buffer = bufferWith("abcd");
    whenModal([&](CEditTextDialog* d) {
        // With nothing selected, the caret before "b" makes that single letter the formatting
        // range.
        d->getTextCtrl()->SetInsertionPoint(1);
        const wxRichTextRange one = d->getFormattingRange(false);
        EXPECT_EQ(one.GetStart(), 1);
        EXPECT_EQ(one.GetEnd(), 2) << "the control's ranges end after the character";
        d->getColourCombo()->setColour(wxColour(255, 0, 0));
        // The dialog learns of a pick through this event, sent here after the colour has been put
        // into the combo box.
        wxCommandEvent pick(wxEVT_COMBOBOX, CEditTextDialog::kColour);
        pick.SetEventObject(d->getColourCombo());
        d->getColourCombo()->GetEventHandler()->ProcessEvent(pick);
        command(d, CEditTextDialog::kFont);
    }, wxID_OK);
    ASSERT_TRUE(dialog->edit(buffer));
    EXPECT_EQ(dialog->asked, 1);
    for (long i = 0; i < 4; ++i) {
        wxRichTextAttr attr;
        ASSERT_TRUE(buffer.GetStyle(i, attr));
        // Red must be there at index 1 and absent at 0, 2 and 3. That it is still there after the
        // font command also shows that the bold style did not replace the colour.
        EXPECT_EQ(attr.GetTextColour() == wxColour(255, 0, 0), i == 1) << i;
        EXPECT_EQ(attr.GetFontWeight(), wxFONTWEIGHT_BOLD) << "font dialog on the whole text, " << i;
    }
    dialog->Destroy();
}

TEST_F(TextDialog, IndentAndSpacingStopAtZero) {
    struct Case {
        int id;
        int start;
        int expected;
    };
    // Indent moves in steps of 100 and is cut off at zero: 60 becomes 160 or 0, not -40. Spacing
    // moves in steps of 20 and is left alone when less than a step remains: 20 becomes 0, but 19
    // stays 19.
    const Case cases[] = {{CEditTextDialog::kIndentLess, 60, 0},   {CEditTextDialog::kIndentLess, 0, 0},
                          {CEditTextDialog::kIndentMore, 60, 160}, {CEditTextDialog::kSpacingLess, 19, 19},
                          {CEditTextDialog::kSpacingLess, 20, 0},  {CEditTextDialog::kSpacingMore, 0, 20}};
    for (const Case& c : cases) {
        auto* dialog = new CEditTextDialog(nullptr, frame, wxDEFAULT_FRAME_STYLE, true, true, nullptr, 0);
        wxRichTextBuffer buffer = bufferWith("text");
        wxRichTextAttr start;
        const bool indent = c.id == CEditTextDialog::kIndentLess || c.id == CEditTextDialog::kIndentMore;
        if (indent)
            start.SetLeftIndent(c.start, 0);
        else
            start.SetParagraphSpacingAfter(c.start);
        // The start value is put on the text before the dialog opens, so the command changes a
        // value it has read from the buffer.
        buffer.SetStyle(buffer.GetOwnRange(), start);
        whenModal([&](CEditTextDialog* d) { command(d, c.id); }, wxID_OK);
        ASSERT_TRUE(dialog->edit(buffer));
        wxRichTextAttr after;
        ASSERT_TRUE(buffer.GetStyle(1, after));
        EXPECT_EQ(indent ? after.GetLeftIndent() : after.GetParagraphSpacingAfter(), c.expected)
            << c.id << " from " << c.start;
        dialog->Destroy();
    }
}

TEST_F(TextDialog, CoversTheRectangleItIsGiven) {
    auto* dialog = new CEditTextDialog(nullptr, frame, wxDEFAULT_FRAME_STYLE, false, true, nullptr, 1);
    wxRichTextBuffer buffer = bufferWith("cell");
    wxRect control;
    whenModal([&](CEditTextDialog* d) {
        // Measured in screen coordinates while the dialog is open, as the rectangle passed to
        // edit() is compared with them.
        control = wxRect(d->getTextCtrl()->GetScreenPosition(), d->getTextCtrl()->GetSize());
    }, wxID_CANCEL);
    EXPECT_FALSE(dialog->edit(buffer, wxRect(200, 150, 300, 20), nullptr));
    // The control begins 4 pixels left of and above the rectangle, at 200 - 4 and 150 - 4. With
    // 450 by 50 it reaches x 646 and y 196, beyond the rectangle's own ends at 500 and 170.
    EXPECT_EQ(control.GetSize(), wxSize(450, 50));
    EXPECT_EQ(control.GetTopLeft(), wxPoint(196, 146));
    EXPECT_EQ(buffer.GetText(), "cell") << "cancel leaves the buffer";
    dialog->Destroy();
}

TEST_F(TextDialog, CircleToolsOnlyForCircularTextsAndTheFontButton) {
    auto circle = vesk::create<CGraphicTextCircle>();
    circle->setSize(100, 100);
    auto plain = vesk::create<CGraphicText>();
    plain->setSize(100, 30);
    auto* forPlain = new CEditTextDialog(nullptr, frame, wxDEFAULT_FRAME_STYLE, true, true, plain.get(), 0);
    EXPECT_EQ(forPlain->getToolBar()->FindById(CEditTextDialog::kConvex), nullptr);
    EXPECT_EQ(forPlain->getToolBar()->FindById(CEditTextDialog::kConcave), nullptr);
    // This dialog was never run modally; its toolbar exists after construction, so it can be
    // inspected and destroyed at once.
    forPlain->Destroy();

    auto* dialog = new CEditTextDialog(nullptr, frame, wxDEFAULT_FRAME_STYLE, true, true, circle.get(), 0);
    ASSERT_NE(dialog->getToolBar()->FindById(CEditTextDialog::kConvex), nullptr);
    ASSERT_NE(dialog->getToolBar()->FindById(CEditTextDialog::kConcave), nullptr);
    wxRichTextBuffer buffer = bufferWith("round");
    wxRichTextAttr style;
    style.SetFontFaceName("Arial");
    style.SetFontSize(12);
    style.SetFontWeight(wxFONTWEIGHT_BOLD);
    style.SetFontStyle(wxFONTSTYLE_ITALIC);
    buffer.SetStyle(buffer.GetOwnRange(), style);
    wxString label;
    int previewType = -1;
    whenModal([&](CEditTextDialog* d) {
        // Brings the button's label up to date with the text before it is read on the next line.
        d->refreshFontInfo();
        label = d->getFontButton()->GetLabel();
        command(d, CEditTextDialog::kConcave);
        // Read inside the action, right after the command, so it shows the preview before OK has
        // been given.
        previewType = vesk::dynamicCast<CGraphicTextCircle>(d->getPreviewElement())->getCircleType();
    }, wxID_OK);
    ASSERT_TRUE(dialog->edit(buffer));
    // The text is italic too, but the label names only face, size and weight.
    EXPECT_EQ(label, "Font: Arial, 12, Bold");
    EXPECT_EQ(previewType, 1) << "the preview follows at once";
    EXPECT_EQ(dialog->getCircleType(), 1);
    // The element passed in keeps its type even after OK; the chosen one has to be taken from
    // getCircleType().
    EXPECT_EQ(circle->getCircleType(), 0) << "the dialog works on a clone";
    dialog->Destroy();
}

TEST_F(TextDialog, ThroughTheEditorOneChangeTextStepPerOk) {
    auto doc = vesk::create<CGraphicDocument>();
    doc->setContentBox(CRectD(0, 0, 400, 300));
    auto text = vesk::create<CGraphicText>();
    text->setSize(200, 40);
    text->setCenter(150, 100);
    text->setText("old", false);
    doc->addElement(text);
    auto* editor = new CEditor(frame, wxID_ANY, wxDefaultPosition, wxSize(280, 180));
    editor->setDocument(doc);
    // editElement() takes no argument, so the text has to be selected first.
    editor->addToSelection(text, true);

    // The typed "x" must vanish with Cancel: no change in the element and no entry in the history.
    whenModal([](CEditTextDialog* d) { d->getTextCtrl()->WriteText("x"); }, wxID_CANCEL);
    editor->editElement();
    EXPECT_FALSE(editor->getHistory()->canUndo());
    EXPECT_EQ(text->getPlainText(), "old");

    // Three separate changes in the control come back as a single history step, so one undo
    // restores "old".
    whenModal([](CEditTextDialog* d) {
        d->getTextCtrl()->SelectAll();
        d->getTextCtrl()->DeleteSelection();
        d->getTextCtrl()->WriteText("new");
    }, wxID_OK);
    editor->editElement();
    EXPECT_EQ(text->getPlainText(), "new");
    ASSERT_TRUE(editor->getHistory()->canUndo());
    EXPECT_EQ(editor->getHistory()->getUndoOperation()->getName(), "Change Text");
    editor->undo();
    EXPECT_EQ(text->getPlainText(), "old");
}


// An application's factory as the slideshow editor has one: copies keep their style, new buffers get a
// white, large default.
class CWhiteTextFactory : public vesk::CObject, public virtual ICreateRichTextBufferFactory {
public:
    // A source is copied with its style untouched; without one the caller gets a new buffer on the
    // heap that already carries the white default.
    wxRichTextBuffer* createBuffer(const wxRichTextBuffer* source) override {
        if (source) return new wxRichTextBuffer(*source);
        auto* buffer = new wxRichTextBuffer;
        buffer->SetBasicStyle(getBasicStyle());
        return buffer;
    }
    wxRichTextAttr getBasicStyle() override {
        wxRichTextAttr style;
        style.SetTextColour(*wxWHITE);
        style.SetFontSize(28);
        style.SetFontWeight(wxFONTWEIGHT_BOLD);
        return style;
    }
    // Returning false goes with the empty storeBasicStyle() below: a style handed to this factory
    // is not kept.
    bool canStoreBasicStyle() override { return false; }
    void storeBasicStyle(const wxRichTextAttr&) override {}
};

// What the dialog showed is what the canvas draws: every letter, also one typed after Home, keeps the
// editor's default style, and so does the text an undo brings back.
TEST_F(TextDialog, ATextEditedThroughTheEditorKeepsTheEditorsStyleInEveryLetter) {
    auto doc = vesk::create<CGraphicDocument>();
    doc->setContentBox(CRectD(0, 0, 400, 300));
    auto* editor = new CEditor(frame, wxID_ANY, wxDefaultPosition, wxSize(280, 180));
    editor->setTextFactory(vesk::create<CWhiteTextFactory>());
    editor->setDocument(doc);
    // Holds a reference to the element, so the raw pointer beside it stays valid through the later
    // edit and undo.
    vesk::P<CGraphicElement> inserted;
    CGraphicText* text = nullptr;
    // An ASSERT that fails in here leaves only the lambda, not the test. The buffer is fetched
    // anew on each call, since an edit or an undo may have put another one in place.
    const auto lettersAreWhiteAndLarge = [&](const wxString& expected) {
        const wxRichTextBuffer* buffer = text->getRichTextBuffer();
        ASSERT_TRUE(buffer);
        ASSERT_EQ(buffer->GetText(), expected);
        for (long at = 0; at < long(expected.length()); ++at) {
            wxRichTextAttr style;
            ASSERT_TRUE(const_cast<wxRichTextBuffer*>(buffer)->GetStyle(at, style));
            EXPECT_EQ(style.GetTextColour(), *wxWHITE) << "letter " << at << " of " << expected;
            EXPECT_EQ(style.GetFontSize(), 28) << "letter " << at << " of " << expected;
        }
    };

    whenModal([](CEditTextDialog* d) {
        for (wxChar c : wxString("ummer 26")) typeKey(d->getTextCtrl(), c);
        // The "S" lands before the first letter, where there is no letter to its left to lend it a
        // style.
        d->getTextCtrl()->MoveHome();
        typeKey(d->getTextCtrl(), 'S');
    }, wxID_OK);
    // Inserting opens the dialog by itself, which is why the typing was queued before this call.
    inserted = editor->insertText(150, 100, true);
    text = dynamic_cast<CGraphicText*>(inserted.get());
    ASSERT_TRUE(text);
    lettersAreWhiteAndLarge("Summer 26");

    whenModal([](CEditTextDialog* d) {
        d->getTextCtrl()->MoveEnd();
        typeKey(d->getTextCtrl(), '!');
    }, wxID_OK);
    editor->editElement();
    lettersAreWhiteAndLarge("Summer 26!");
    // Takes back only the edit that added the "!"; the insertion is an earlier step, so the text
    // itself stays.
    editor->undo();
    lettersAreWhiteAndLarge("Summer 26");
}

}  // namespace
