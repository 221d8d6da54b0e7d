// The editor's small item dialogs on the program's own layout: the blank item and its preview, the
// subtitle element's durations, the title entry, the caption effect, the finished production's next
// steps and the move position.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "graphics/ImageElement.h"
#include "graphics/components/ColorComboBox.h"
#include "graphics/components/View.h"
#include "item_dialog_support.h"
#include "med/services/Managers.h"
#include "med/dialogs/EditEmptyItemDialog.h"
#include "med/dialogs/EditGraphicElementDialog.h"
#include "med/dialogs/EditTitleDialog.h"
#include "med/timeline/MoveCommonItemDialog.h"
#include "med/controls/EditorButtons.h"
#include "med/controls/PositionSelectionWindow.h"
#include "med/effects/EffectDialog.h"
#include "med/production/FinishedEncodingDialog.h"
#include "med/controls/TimelineItems.h"

namespace {

// Runs the editor's small dialogs modally and plays the user from inside the run. In the modal
// tests, whenModal gets the dialog, a script that sets controls and presses buttons, and a call
// that starts the modal loop, whose result it hands back. Values seen by the script are stored in
// locals and mostly checked after the loop has ended, next to what the dialog wrote back into the
// caller's data. Subclasses replace the colour and font dialogs with scripted answers. The dialogs
// are created with new and end with Destroy, as wxWidgets expects of top-level windows.
std::filesystem::path g_root;

using med::test::answeringBoxes;
using med::test::press;

// Gives "<missing>" when no child has this name or the child is not a static text, so a renamed or
// retyped label shows up as a readable mismatch in the comparison instead of a null dereference.
wxString label(wxWindow* dialog, const char* name) {
    auto* text = dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName(name, dialog));
    return text ? text->GetLabel() : wxString("<missing>");
}

// Finds a child by its window name and casts it to the wanted type. The result is null when the
// name is absent or the type differs, and the tests use it without a check, so the names here must
// match those in the dialog's layout.
template <class T>
T* control(wxWindow* dialog, const char* name) {
    return dynamic_cast<T*>(wxWindow::FindWindowByName(name, dialog));
}

// ---- blank item

// Answers the colour dialog without showing it.
class CScriptedEmptyItemDialog : public med::CEditEmptyItemDialog {
public:
    using CEditEmptyItemDialog::CEditEmptyItemDialog;
    // An unset choice plays the user's cancel: the call is counted, but data stays untouched and
    // false goes back. With a choice, the colour is also put into custom slot 3, so that a test
    // can follow the custom colours out of the dialog.
    bool runColourDialog(wxColourData& data) override {
        ++asked;
        if (!choice.IsOk()) return false;
        data.SetColour(choice);
        data.SetCustomColour(3, choice);
        return true;
    }
    // A default wxColour is not Ok, so a new dialog cancels its colour dialog until the test
    // assigns a choice.
    wxColour choice;
    int asked = 0;
};

class BlankItem : public med::test::ItemDialogTest {};

// Kind 0 selects the plain colour button and kind 1 the gradient button. The item goes in with one
// kind and one colour and must come out of OK with the same two values, which shows that opening
// and confirming alone alters nothing.
TEST_F(BlankItem, OpensOnTheItemsKindAndOkWritesBackKindAndColour) {
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        auto* dialog = new med::CEditEmptyItemDialog(frame);
        med::CEmptyItemData item;
        item.setType(kind);
        item.setColour(wxColour(200, 10, 30));
        // Both start as false, so a script that never ran fails the check for whichever button
        // should have been selected.
        bool gradientShown = false, plainShown = false;
        const bool ok = whenModal(
            dialog,
            [&] {
                gradientShown = control<wxRadioButton>(dialog, "UseGradientBackgroundButton")->GetValue();
                plainShown = control<wxRadioButton>(dialog, "UseColorBackgroundRadioButton")->GetValue();
                press(dialog, "OkButton");
            },
            [&] { return dialog->runModal(item); });
        EXPECT_TRUE(ok);
        EXPECT_EQ(gradientShown, kind == 1);
        EXPECT_EQ(plainShown, kind == 0);
        EXPECT_EQ(item.getType(), kind);
        EXPECT_EQ(item.getColour(), wxColour(200, 10, 30));
        dialog->Destroy();
    }
}

// Takes the preview document before and after switching from plain to gradient, then examines both
// once the dialog has closed.
TEST_F(BlankItem, ThePreviewShowsThePictureOfTheChosenKind) {
    auto* dialog = new med::CEditEmptyItemDialog(frame);
    med::CEmptyItemData item;
    item.setType(0);
    item.setColour(wxColour(0, 0, 255));
    std::vector<vesk::P<graphics::CGraphicContainer>> shown;
    whenModal(
        dialog,
        [&] {
            shown.push_back(dialog->getPreviewDocument());
            control<wxRadioButton>(dialog, "UseGradientBackgroundButton")->SetValue(true);
            // SetValue changes a radio button without sending an event, so the event a click would
            // cause is built by hand. Processed by the button's own handler, it travels up to the
            // dialog as a command event does.
            wxCommandEvent radio(wxEVT_RADIOBUTTON, control<wxRadioButton>(dialog, "UseGradientBackgroundButton")->GetId());
            control<wxRadioButton>(dialog, "UseGradientBackgroundButton")->GetEventHandler()->ProcessEvent(radio);
            shown.push_back(dialog->getPreviewDocument());
            press(dialog, "OkButton");
        },
        [&] { return dialog->runModal(item); });
    // Stops here if the script did not collect both pictures, because the checks below index into
    // the vector.
    ASSERT_EQ(shown.size(), 2u);
    ASSERT_TRUE(shown[0] && shown[1]);
    EXPECT_NE(shown[0].get(), shown[1].get()) << "each change builds a new picture";
    EXPECT_TRUE(dialog->getView()->getDocument()) << "the view shows the pictures";
    for (const auto& document : shown) {
        // A preview holds exactly one element, and that must be an image with a usable bitmap. The
        // cast below the loop relies on these checks having passed.
        ASSERT_EQ(document->getCount(), 1);
        auto* image = dynamic_cast<graphics::CGraphicImage*>(document->getElement(0).get());
        ASSERT_NE(image, nullptr);
        ASSERT_TRUE(image->getBitmap() && image->getBitmap()->IsOk());
        EXPECT_EQ(image->getFlags() & 0x10, 0) << "the picture cannot be picked";
    }
    // The plain picture is the colour itself.
    const wxImage plain = static_cast<graphics::CGraphicImage*>(shown[0]->getElement(0).get())->getBitmap()->ConvertToImage();
    // The item's colour is (0, 0, 255), so the middle pixel of the plain picture must have full
    // blue. Only that channel is compared.
    EXPECT_EQ(plain.GetBlue(plain.GetWidth() / 2, plain.GetHeight() / 2), 255);
    // The item went in as kind 0, so 1 proves that OK wrote back the button chosen during the run.
    EXPECT_EQ(item.getType(), 1);
    dialog->Destroy();
}

// Calls the colour handler twice in one run, first with a cancelled and then with an answered
// colour dialog, and finally aborts the item dialog itself. This separates the colour held by the
// dialog from the one held by the item.
TEST_F(BlankItem, TheColourDialogSetsTheColourAndItsCancelKeepsIt) {
    auto* dialog = new CScriptedEmptyItemDialog(frame);
    med::CEmptyItemData item;
    item.setColour(wxColour(10, 20, 30));
    whenModal(
        dialog,
        [&] {
            // The picture from before is kept for comparison, since a cancel leaves the colour
            // equal and only a different document shows that the preview was rebuilt.
            auto before = dialog->getPreviewDocument();
            wxCommandEvent click;
            dialog->onSelectColour(click);
            EXPECT_EQ(dialog->getColour(), wxColour(10, 20, 30)) << "a cancelled colour dialog";
            EXPECT_NE(dialog->getPreviewDocument().get(), before.get()) << "the preview is refreshed after a cancel too";
            dialog->choice = wxColour(1, 2, 3);
            dialog->onSelectColour(click);
            press(dialog, "AbortButton");
        },
        [&] { return dialog->runModal(item); });
    EXPECT_EQ(dialog->asked, 2);
    // Abort does not reset the dialog's own colour; it only keeps that colour from reaching the
    // item, which still has (10, 20, 30).
    EXPECT_EQ(dialog->getColour(), wxColour(1, 2, 3));
    EXPECT_EQ(app->getCustomColour(3), wxColour(1, 2, 3)) << "the custom colours are kept";
    EXPECT_EQ(item.getColour(), wxColour(10, 20, 30)) << "Abort writes nothing back";
    dialog->Destroy();
}

// ---- subtitle element

TEST(SecondsText, WholeSecondsAndMinutes) {
    // Below 60 the text is the number with an "s"; from 60 on it is minutes and two-digit seconds.
    // So 65 is 1 * 60 + 5 and gives "1:05", with the zero filled in, and 3599 is 59 * 60 + 59 and
    // gives "59:59".
    const std::pair<int, const char*> cases[] = {{0, "0s"}, {45, "45s"}, {59, "59s"}, {60, "1:00"},
                                                 {65, "1:05"}, {75, "1:15"}, {600, "10:00"}, {3599, "59:59"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(med::formatSeconds(seconds), text) << seconds;
}

class SubtitleElement : public med::test::ItemDialogTest {};

// The duration slider counts tenths of a second, the fade slider whole seconds. The test reads the
// labels at the start, at the maximum and one step below it, and then the values that OK returns.
TEST_F(SubtitleElement, TheSlidersShowDurationsUpToTheEndOfTheVideo) {
    auto* dialog = new med::CEditGraphicElementDialog(frame);
    dialog->setMaxDuration(12.34);
    auto* duration = control<wxSlider>(dialog, "DurationSlider");
    auto* fade = control<wxSlider>(dialog, "FadeInOutSlider");
    // 12.34 seconds are 123.4 tenths, so the slider ends at 123 and the label beside it reads
    // 12.3s.
    EXPECT_EQ(duration->GetMax(), 123);
    EXPECT_EQ(label(dialog, "MaxDurationLabel"), "12.3s");
    // 4.26 seconds lie nearest to 43 tenths, hence the first label "4.3s". A fade of 0 is shown as
    // "no fading" rather than "0s".
    double seconds = 4.26, fading = 0;
    std::vector<wxString> texts;
    const bool ok = whenModal(
        dialog,
        [&] {
            texts.push_back(label(dialog, "CurDurationLabel"));
            texts.push_back(label(dialog, "CurFadeInOutLabel"));
            wxScrollEvent scroll;
            // SetValue sends no scroll event, so the handler that renews the label is called
            // directly after each move.
            duration->SetValue(duration->GetMax());
            dialog->onDurationSlider(scroll);
            texts.push_back(label(dialog, "CurDurationLabel"));
            // One step below the maximum is 122, which must go back to a plain duration of 12.2s:
            // only the last position stands for the end of the video.
            duration->SetValue(duration->GetMax() - 1);
            dialog->onDurationSlider(scroll);
            texts.push_back(label(dialog, "CurDurationLabel"));
            fade->SetValue(3);
            dialog->onFadeSlider(scroll);
            texts.push_back(label(dialog, "CurFadeInOutLabel"));
            press(dialog, "OkButton");
        },
        [&] { return dialog->runModal(seconds, fading); });
    EXPECT_TRUE(ok);
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0], "4.3s");
    EXPECT_EQ(texts[1], "no fading");
    EXPECT_EQ(texts[2], "Until end of video");
    EXPECT_EQ(texts[3], "12.2s");
    EXPECT_EQ(texts[4], "3s");
    EXPECT_DOUBLE_EQ(seconds, 12.2);
    EXPECT_DOUBLE_EQ(fading, 3);
    dialog->Destroy();
}

// A slider position is coarser than the value it was set from: 4.567 seconds have no exact place
// on a scale of tenths, nor 0.75 on one of whole seconds. OK may therefore read a slider only if
// it was moved, or confirming the dialog would round values the user never touched.
TEST_F(SubtitleElement, OkKeepsTheExactValuesOfTheSlidersLeftAlone) {
    // {duration, fade, the duration slider moved to, the fade slider moved to (-1 left alone), expected}
    struct Case { double seconds, fading; int durationTo, fadeTo; double wantSeconds, wantFading; };
    // In the second case only the duration moves: 30 tenths give 3.0, while the fade stays at
    // 0.75. The last case moves a fade of 1.6 to 0, which shows that zero counts as a real new
    // value and not as a slider left alone.
    for (const Case& c : {Case{4.567, 0.75, -1, -1, 4.567, 0.75}, Case{4.567, 0.75, 30, -1, 3.0, 0.75},
                          Case{4.567, 0.75, -1, 2, 4.567, 2.0}, Case{4.5, 1.6, -1, 0, 4.5, 0.0}}) {
        auto* dialog = new med::CEditGraphicElementDialog(frame);
        dialog->setMaxDuration(12);
        double seconds = c.seconds, fading = c.fading;
        const bool ok = whenModal(
            dialog,
            [&] {
                // No scroll handler is called here, so OK has to notice the move from the slider's
                // position itself.
                if (c.durationTo >= 0) control<wxSlider>(dialog, "DurationSlider")->SetValue(c.durationTo);
                if (c.fadeTo >= 0) control<wxSlider>(dialog, "FadeInOutSlider")->SetValue(c.fadeTo);
                press(dialog, "OkButton");
            },
            [&] { return dialog->runModal(seconds, fading); });
        EXPECT_TRUE(ok);
        EXPECT_DOUBLE_EQ(seconds, c.wantSeconds) << c.seconds << " moved to " << c.durationTo;
        EXPECT_DOUBLE_EQ(fading, c.wantFading) << c.fading << " moved to " << c.fadeTo;
        dialog->Destroy();
    }
}

// Unlike the dialogs that leave the caller's data alone on cancel, this one overwrites both
// arguments. A caller must check the result, or keep its own copy, before using the values again.
TEST_F(SubtitleElement, AbortGivesMinusOneForBoth) {
    auto* dialog = new med::CEditGraphicElementDialog(frame);
    dialog->setMaxDuration(30);
    double seconds = 5, fading = 2;
    const bool ok = whenModal(dialog, [&] { press(dialog, "AbortButton"); }, [&] { return dialog->runModal(seconds, fading); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(seconds, -1);
    EXPECT_EQ(fading, -1);
    dialog->Destroy();
}

// ---- title

class TitleEntry : public med::test::ItemDialogTest {};

// Tries two refused entries and then a good one within a single modal run, so it also shows that a
// refusal leaves the dialog usable.
TEST_F(TitleEntry, RefusesAnEmptyTextAndAHashAndReturnsTheRest) {
    auto* dialog = new med::CEditTitleDialog(frame, "Edit slideshow title", "Please enter your title for this slideshow");
    EXPECT_EQ(dialog->GetTitle(), "Edit slideshow title");
    wxString text = "Holiday";
    // One pair for each message box: its message first, then its caption.
    std::vector<std::pair<std::string, std::string>> boxes;
    bool stayed = true;
    const bool ok = whenModal(
        dialog,
        [&] {
            EXPECT_EQ(dialog->getTitleEdit()->GetValue(), "Holiday");
            for (const char* entry : {"", "a#b"}) {
                dialog->getTitleEdit()->SetValue(entry);
                boxes.push_back(answeringBoxes([&] { press(dialog, "OkButton"); }));
                // Collected over both entries, so that a dialog closed by either refusal leaves
                // this false for good.
                stayed = stayed && dialog->IsModal();
            }
            dialog->getTitleEdit()->SetValue("Summer 2024");
            press(dialog, "OkButton");
        },
        [&] { return dialog->runModal(text); });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(stayed);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], std::make_pair(std::string("Please enter a title"), std::string("Missing title")));
    EXPECT_EQ(boxes[1], std::make_pair(std::string("Name contains invalid characters."), std::string("Edit name")));
    EXPECT_EQ(text, "Summer 2024");
    dialog->Destroy();
}

// The edit field holds "Other" when Cancel is pressed, so the unchanged text proves that the field
// is copied back only on OK.
TEST_F(TitleEntry, CancelLeavesTheText) {
    auto* dialog = new med::CEditTitleDialog(frame, "Edit name", "Please enter a name for your custom theme.");
    wxString text = "Mine";
    const bool ok = whenModal(
        dialog,
        [&] {
            dialog->getTitleEdit()->SetValue("Other");
            press(dialog, "CancelButton");
        },
        [&] { return dialog->runModal(text); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(text, "Mine");
    dialog->Destroy();
}

// ---- caption effect

TEST(CaptionParts, ThePlaceholdersOfTheChosenPartsInOrder) {
    // The parts come in the fixed order date, file name, dimensions, with a semicolon only between
    // two chosen parts. Leaving out the middle one gives "%DATE%;%DIMENSIONS%" with no empty
    // place, and choosing none gives an empty text.
    struct Case {
        bool date, name, dimensions;
        const char* text;
    } cases[] = {{false, false, false, ""},
                 {true, false, true, "%DATE%;%DIMENSIONS%"},
                 {true, true, true, "%DATE%;%FILENAME%;%DIMENSIONS%"},
                 {false, true, false, "%FILENAME%"}};
    for (const Case& c : cases) EXPECT_EQ(med::captionPartsText(c.date, c.name, c.dimensions), c.text);
}

// Answers the font dialog with a chosen font and the colour it was given, as wxGTK's does.
class CScriptedEffectDialog : public med::CEffectDialog {
public:
    using CEffectDialog::CEffectDialog;
    // A font that was never set plays a cancel. Otherwise only the chosen font is written and the
    // colour in data is left as the dialog supplied it, which lets a test see that picking a font
    // does not disturb the caption's colour.
    bool runFontDialog(wxFontData& data) override {
        if (!font.IsOk()) return false;
        data.SetChosenFont(font);
        return true;
    }
    wxFont font;
};

class CaptionEffect : public med::test::ItemDialogTest {
protected:
    void SetUp() override {
        ItemDialogTest::SetUp();
        effect.setShown(true);
        effect.setDate(false);
        effect.setPosition(4);
        effect.setColour(wxColour(255, 255, 255));
        effect.setFont(wxFont(wxFontInfo(10).FaceName("Liberation Serif")));
        // The flag starts as true on purpose: OK without an edit must clear it, which could not be
        // seen if it were already false.
        effect.setChanged(true);
    }
    med::CTextEffect effect;
};

// OK reports success even when nothing was edited, so the caller learns from isChanged, and not
// from the result, whether there is anything to apply.
TEST_F(CaptionEffect, OkWithoutChangeKeepsTheEffectUnchanged) {
    auto* dialog = new CScriptedEffectDialog(frame);
    const bool ok = whenModal(dialog, [&] { press(dialog, "OkButton"); }, [&] { return dialog->runModal(effect); });
    EXPECT_TRUE(ok);
    EXPECT_FALSE(effect.isChanged());
    EXPECT_TRUE(effect.isShown());
    EXPECT_EQ(effect.getPosition(), 4);
    EXPECT_EQ(effect.getColour(), wxColour(255, 255, 255));
    EXPECT_EQ(effect.getText(), "");
    dialog->Destroy();
}

// Edits the parts, the position and the font in one run. The file name box stays off, so the
// resulting text joins the date directly to the dimensions.
TEST_F(CaptionEffect, ThePartsPositionAndFontChangeTheEffect) {
    auto* dialog = new CScriptedEffectDialog(frame);
    wxString fontLabel;
    const bool ok = whenModal(
        dialog,
        [&] {
            for (const char* name : {"DateCheckBox", "DimensionsCheckBox"}) {
                auto* box = control<wxCheckBox>(dialog, name);
                box->SetValue(true);
                // Setting a check box in code sends no event, so the click is sent by hand, with
                // the box as its source, for the dialog to react as it would to the user.
                wxCommandEvent click(wxEVT_CHECKBOX, box->GetId());
                click.SetEventObject(box);
                box->GetEventHandler()->ProcessEvent(click);
            }
            dialog->getPositionPicker()->setPosition(0);
            dialog->font = wxFont(wxFontInfo(12).FaceName("Liberation Sans").Bold());
            wxCommandEvent click;
            dialog->onFontButton(click);
            // The label is read while the dialog runs, and it must already name the new face, size
            // and weight before OK is pressed.
            fontLabel = dialog->getFontButton()->GetLabel();
            press(dialog, "OkButton");
        },
        [&] { return dialog->runModal(effect); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(fontLabel, "Font: Liberation Sans, 12, Bold");
    EXPECT_TRUE(effect.isChanged());
    EXPECT_TRUE(effect.isDate());
    EXPECT_TRUE(effect.isDimensions());
    EXPECT_EQ(effect.getText(), "%DATE%;%DIMENSIONS%");
    EXPECT_EQ(effect.getPosition(), 0);
    EXPECT_EQ(effect.getFont().GetFaceName(), "Liberation Sans");
    EXPECT_EQ(effect.getFont().GetPointSize(), 12);
    EXPECT_EQ(effect.getColour(), wxColour(255, 255, 255)) << "the colour box keeps the colour";
    dialog->Destroy();
}

TEST_F(CaptionEffect, OnlyAMovedCaptionIsAChangeAndCancelWritesNothing) {
    auto* dialog = new CScriptedEffectDialog(frame);
    // Both start with the opposite of the expected value, so the test fails if the script never
    // ran.
    bool changedBefore = true, changedAfter = false;
    const bool ok = whenModal(
        dialog,
        [&] {
            // hasChanged looks at the edits made in the dialog and not at the effect's own flag,
            // which SetUp left true: it answers false here and true once the position goes from 4
            // to 7.
            changedBefore = dialog->hasChanged();
            dialog->getPositionPicker()->setPosition(7);
            changedAfter = dialog->hasChanged();
            press(dialog, "CancelButton");
        },
        [&] { return dialog->runModal(effect); });
    EXPECT_FALSE(ok);
    EXPECT_FALSE(changedBefore);
    EXPECT_TRUE(changedAfter);
    EXPECT_EQ(effect.getPosition(), 4);
    dialog->Destroy();
}

TEST_F(CaptionEffect, HidingCaptionsDisablesTheirSettings) {
    auto* dialog = new CScriptedEffectDialog(frame);
    std::vector<std::pair<std::string, bool>> states;
    whenModal(
        dialog,
        [&] {
            auto* show = control<wxCheckBox>(dialog, "ShowTextEffectCheckBox");
            // The effect starts out shown, so switching off comes first as a real change, and
            // switching on again then proves that the settings return.
            for (bool on : {false, true}) {
                show->SetValue(on);
                wxCommandEvent click(wxEVT_CHECKBOX, show->GetId());
                click.SetEventObject(show);
                show->GetEventHandler()->ProcessEvent(click);
                // What is stored is whether the state matches the check box, not the state itself,
                // so after both passes each entry must be true.
                for (const char* name : {"TextPositionLabel", "PositionSelectionPanel", "ToolBarPanel", "TextEditorLabel",
                                         "DateCheckBox", "FilenameCheckBox", "DimensionsCheckBox"})
                    states.emplace_back(name, wxWindow::FindWindowByName(name, dialog)->IsEnabled() == on);
                // IsThisEnabled reads the picker's own state. IsEnabled would also give false when
                // merely a parent window is disabled.
                states.emplace_back("picker", dialog->getPositionPicker()->IsThisEnabled() == on);
                states.emplace_back("font", dialog->getFontButton()->IsEnabled() == on);
                states.emplace_back("colour", dialog->getColourBox()->IsEnabled() == on);
            }
            press(dialog, "CancelButton");
        },
        [&] { return dialog->runModal(effect); });
    // Seven named windows and three controls make ten entries a pass, twenty for both. Without
    // this check, an empty list would pass the loop below.
    ASSERT_EQ(states.size(), 20u);
    for (const auto& [name, expected] : states) EXPECT_TRUE(expected) << name;
    dialog->Destroy();
}

// ---- finished production

class FinishedProduction : public med::test::ItemDialogTest {
protected:
    // Collects the ids of the labelled buttons in the order of the panel's child list, which is
    // the order of their creation. Other children are skipped, so the tests can compare both the
    // set of buttons and their sequence.
    static std::vector<int> buttonIds(wxWindow* dialog) {
        std::vector<int> ids;
        for (wxWindow* child : wxWindow::FindWindowByName("ContentPanel", dialog)->GetChildren())
            if (dynamic_cast<med::CLabeledBitmapButton*>(child)) ids.push_back(child->GetId());
        return ids;
    }
};

TEST_F(FinishedProduction, TheUploadButtonComesOnlyWithAnAddress) {
    auto* plain = new med::CFinishedEncodingDialog(frame, "");
    // Without an address there are four buttons. With one, 6338 comes in as the third and the
    // others keep their order. The dialogs are only built here, never run, since the buttons exist
    // once the constructor is done.
    EXPECT_EQ(buttonIds(plain), (std::vector<int>{6334, 6336, 6335, 6337}));
    auto* uploaded = new med::CFinishedEncodingDialog(frame, "https://videos.example/watch?v=1");
    EXPECT_EQ(buttonIds(uploaded), (std::vector<int>{6334, 6336, 6338, 6335, 6337}));
    auto* grid = dynamic_cast<wxGridSizer*>(wxWindow::FindWindowByName("ContentPanel", uploaded)->GetSizer());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetCols(), 3);
    plain->Destroy();
    uploaded->Destroy();
}

TEST_F(FinishedProduction, EachButtonAnswersItsStep) {
    // Pairs of button id and the answer runModal must give. The answers do not follow the order of
    // the buttons, so each pair is spelled out, and the address is passed below so that 6338
    // exists.
    const std::pair<int, int> steps[] = {{6334, 4}, {6336, 3}, {6338, 5}, {6335, 1}, {6337, 2}};
    for (const auto& [id, code] : steps) {
        auto* dialog = new med::CFinishedEncodingDialog(frame, "https://videos.example/v");
        // The script copies id with an init capture, because a structured binding cannot be
        // captured by reference before C++20.
        const int answer = whenModal(
            dialog,
            [&, id = id] {
                wxWindow* button = dialog->FindWindow(id);
                ASSERT_NE(button, nullptr);
                wxCommandEvent click(wxEVT_BUTTON, id);
                click.SetEventObject(button);
                button->GetEventHandler()->ProcessEvent(click);
            },
            [&] { return dialog->runModal(); });
        EXPECT_EQ(answer, code) << id;
        dialog->Destroy();
    }
}

// Three ways of leaving without choosing a step must all answer 0, which lies outside the step
// codes 1 to 5, so a caller can tell them apart.
TEST_F(FinishedProduction, CloseEscapeAndTheCloseBoxAnswerNoStep) {
    const std::function<void(wxDialog*)> closers[] = {
        [](wxDialog* d) { press(d, "CloseButton"); },
        [](wxDialog* d) {
            // Escape is sent as a char hook event, the form in which a dialog can see a key before
            // the focused control handles it.
            wxKeyEvent escape(wxEVT_CHAR_HOOK);
            escape.m_keyCode = WXK_ESCAPE;
            escape.SetEventObject(d);
            d->GetEventHandler()->ProcessEvent(escape);
        },
        [](wxDialog* d) { d->Close(); },
    };
    for (size_t i = 0; i < std::size(closers); ++i) {
        auto* dialog = new med::CFinishedEncodingDialog(frame, "");
        const int answer = whenModal(dialog, [&] { closers[i](dialog); }, [&] { return dialog->runModal(); });
        EXPECT_EQ(answer, 0) << i;
        dialog->Destroy();
    }
}

// ---- move item

class MoveItem : public med::test::ItemDialogTest {};

TEST_F(MoveItem, OnlyAWholeNumberInRangeIsTaken) {
    struct Case {
        const char* entry;
        const char* message;  // "" when accepted
    };
    // The empty entry has its own message. Text that is not a whole number, such as "3a" or "3.5",
    // is reported as invalid characters, while "0", "-2" and "13" are read as numbers and fail on
    // the range. "99999999999" is beyond a 32-bit int and is answered like unreadable text, not
    // like a number out of range.
    const Case refused[] = {
        {"", "Please enter a number."},
        {"13", "Please enter a number in the range of 1 to 12."},
        {"0", "Please enter a number in the range of 1 to 12."},
        {"-2", "Please enter a number in the range of 1 to 12."},
        {"3a", "The input contains invalid characters. Please enter a number."},
        {"3.5", "The input contains invalid characters. Please enter a number."},
        {"99999999999", "The input contains invalid characters. Please enter a number."},
    };
    // An accepted entry closes the dialog, so each one gets a new dialog and goes through all the
    // refusals first. "+4" shows that a leading plus sign is allowed and yields 4.
    for (const char* accepted : {"5", "+4"}) {
        auto* dialog = new med::CMoveCommonItemDialog(frame, 12);
        std::vector<std::pair<std::string, std::string>> boxes;
        const int result = whenModal(
            dialog,
            [&] {
                for (const Case& c : refused) {
                    dialog->getIndexEdit()->SetValue(c.entry);
                    boxes.push_back(answeringBoxes([&] { press(dialog, "OkButton"); }));
                    EXPECT_TRUE(dialog->IsModal()) << c.entry;
                    // The position stays 0 while entries are refused. Valid positions start at 1,
                    // so 0 can stand for nothing accepted.
                    EXPECT_EQ(dialog->getPosition(), 0);
                }
                dialog->getIndexEdit()->SetValue(accepted);
                press(dialog, "OkButton");
            },
            [&] { return dialog->ShowModal(); });
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(dialog->getPosition(), std::string(accepted) == "5" ? 5 : 4);
        // The loop below pairs boxes with refused entries by index, so there must be exactly one
        // box for each entry.
        ASSERT_EQ(boxes.size(), std::size(refused));
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].first, refused[i].message) << refused[i].entry;
            // Only the first case, the empty entry, has the caption "Missing number"; the range
            // errors share "Invalid characters" with the unreadable entries.
            EXPECT_EQ(boxes[i].second, i == 0 ? "Missing number" : "Invalid characters") << refused[i].entry;
        }
        dialog->Destroy();
    }
}

// The field holds 3, a valid position, when Cancel is pressed. The position must still be 0, since
// only OK takes over the entry.
TEST_F(MoveItem, CancelAcceptsNothing) {
    auto* dialog = new med::CMoveCommonItemDialog(frame, 12);
    const int result = whenModal(
        dialog,
        [&] {
            dialog->getIndexEdit()->SetValue("3");
            press(dialog, "CancelButton");
        },
        [&] { return dialog->ShowModal(); });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(dialog->getPosition(), 0);
    dialog->Destroy();
}

}  // namespace

// The image handlers are registered before the test run starts, because without them wxImage can
// read little more than BMP. The result of the run becomes the exit code of the program.
int main(int argc, char** argv) {
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med_itemdialogs_test", g_root);
}
