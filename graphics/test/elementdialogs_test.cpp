// The move/resize and shape dialogs run modally for real, alone and through the editor's commands.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <clocale>
#include <functional>
#include <string>

#include "drag_test_support.h"
#include "graphics/Helpers.h"
#include "graphics/components/ColorComboBox.h"
#include "graphics/components/EditShapeDialog.h"
#include "graphics/components/Editor.h"
#include "graphics/components/ModalFrame.h"
#include "graphics/components/MoveResizeDialog.h"
#include "graphics_test_support.h"
#include "pump_support.h"
#include "wxutil/NumericTextCtrl.h"

using namespace graphics;
using namespace graphics::components;

namespace {

const auto* const g_wx =
    ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_elementdialogs_test"));

// The first modal dialog that opens gets the action, then ends with the code unless the action ended it.
void whenModal(std::function<void(wxDialog*)> action, int code) {
    // CallAfter only queues the action, and the dialog's own modal loop runs it later. So
    // whenModal must be called before the dialog opens, and locals the action captures by
    // reference must live until the dialog has closed. The lambda copies its arguments because
    // this function has returned by then.
    wxTheApp->CallAfter([action, code] {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wxDialog*>(w);
            // Frames, and dialogs that are built but not shown modally, are also in the list and
            // must be passed over.
            if (!dialog || !dialog->IsModal()) continue;
            action(dialog);
            // Calling EndModal on a dialog that is no longer modal is an error, so the state is
            // asked again after the action.
            if (dialog->IsModal()) dialog->EndModal(code);
            return;
        }
        ADD_FAILURE() << "no modal dialog";
    });
}

// Sets LC_MEASUREMENT and LC_NUMERIC for one test; skips when the machine lacks the locale.
class LocaleScope {
public:
    // With a null locale setlocale only reports the current one. Both names are saved before
    // either category changes, so the destructor can put them back even when setting fails
    // halfway.
    LocaleScope(const char* measurement, const char* numeric)
        : m_measurement(setlocale(LC_MEASUREMENT, nullptr)), m_numeric(setlocale(LC_NUMERIC, nullptr)) {
        // If the first call fails the second is not tried; if only the second fails, the
        // measurement category has already changed. A test must look at ok before it relies on
        // either.
        ok = setlocale(LC_MEASUREMENT, measurement) && setlocale(LC_NUMERIC, numeric);
    }
    ~LocaleScope() {
        setlocale(LC_MEASUREMENT, m_measurement.c_str());
        setlocale(LC_NUMERIC, m_numeric.c_str());
    }
    bool ok = false;

private:
    // These are string copies because a later setlocale call may overwrite the buffer whose
    // pointer it returned.
    std::string m_measurement, m_numeric;
};

class Dialogs : public ::testing::Test {
protected:
    // Every test gets a new document, shape, frame and editor, because googletest builds a new
    // fixture object for each one.
    void SetUp() override {
        doc->setContentBox(CRectD(0, 0, 400, 300));
        doc->addElement(shape);
        frame = new wxFrame(nullptr, wxID_ANY, "editor", wxPoint(0, 0), wxSize(500, 500));
        editor = new CEditor(frame, wxID_ANY, wxDefaultPosition, wxSize(420, 420));
        editor->setDocument(doc);
        frame->Show();
        // The condition never holds, so it cannot end the pumping early while the window is still
        // being shown.
        vesk::test::pumpEvents([] { return false; }, 30, true);
    }
    void TearDown() override {
        // Destroy only schedules the frame for deletion, and the editor goes with it as its child.
        // Pumping afterwards lets that happen before the next test builds its own frame.
        frame->Destroy();
        vesk::test::pumpUntilQuiet(true);
    }
    // The cast is unchecked, so it may be used only where the open modal dialog is known to be a
    // move/resize dialog.
    CMoveResizeDialog* moveResize(wxDialog* d) { return static_cast<CMoveResizeDialog*>(d); }

    vesk::P<CGraphicContainer> doc = vesk::create<CGraphicDocument>();
    vesk::P<CGraphicShape> shape = graphics::test::box(10, 20, 100, 50);
    wxFrame* frame = nullptr;
    CEditor* editor = nullptr;
};

TEST_F(Dialogs, MoveResizeShowsAndReadsTheUserUnit) {
    // The measurement locale decides the unit and the numeric locale the decimal sign. They are
    // separate fields because the second case mixes a metric unit with a decimal point.
    struct Case {
        const char* measurement;
        const char* numeric;
        const char* shown;
        const char* unit;
    };
    // A metric locale with its comma, and the point of the C library's default.
    const Case cases[] = {{"de_DE.UTF-8", "de_DE.UTF-8", "1,25", "cm"}, {"de_DE.UTF-8", "C", "1.25", "cm"},
                          {"en_US.UTF-8", "en_US.UTF-8", "0.492", "inches"}};
    for (const Case& c : cases) {
        // Declared before the dialog, so the locale is in force while the dialog is built, run and
        // destroyed.
        LocaleScope locale(c.measurement, c.numeric);
        if (!locale.ok) {
            std::printf("locale %s missing: case skipped\n", c.measurement);
            continue;
        }
        CMoveResizeDialog dialog(editor);
        // 12.5 mm is 1.25 cm, and 12.5 / 25.4 = 0.4921 inches, shown with three decimals as 0.492.
        CRectD rect(12.5, 0, 30, 40);
        wxString shown, unit;
        whenModal([&](wxDialog* d) {
            shown = moveResize(d)->getField(0)->GetValue();
            unit = moveResize(d)->getUnitLabel(0)->GetLabel();
            // Rows 0 and 2 get a point, rows 1 and 3 a comma, so each locale has to read both
            // signs.
            for (int row = 0; row < 4; ++row) moveResize(d)->getField(row)->SetValue(row % 2 ? "1,5" : "1.5");
        }, wxID_OK);
        ASSERT_TRUE(dialog.editRect(0, rect));
        EXPECT_EQ(shown, c.shown) << c.measurement << " " << c.numeric;
        EXPECT_EQ(unit, c.unit);
        // 1.5 cm is 15 mm and 1.5 inches is 1.5 * 25.4 = 38.1 mm: the rectangle comes back in
        // millimetres whatever unit was shown.
        const double mm = std::string(c.unit) == "cm" ? 15 : 38.1;
        EXPECT_NEAR(rect.x, mm, 1e-9);
        EXPECT_NEAR(rect.y, mm, 1e-9) << "a comma reads as the decimal point";
    }
}

// In mode 1 the number is used as typed and clamped to 0 to 999: 1200 and inf give 999, -5 and
// -inf give 0. Text that is no number, nan and the empty string give 0 too. Mode 0 converts from
// the user's unit, so "1,5" in centimetres gives 15.
TEST(MoveResizeValues, ClampAndRejectWhatIsNoNumber) {
    LocaleScope locale("de_DE.UTF-8", "C");
    const struct {
        const char* text;
        int mode;
        double value;
    } cases[] = {{"1200", 1, 999}, {"-5", 1, 0},    {"abc", 1, 0},   {"nan", 1, 0},   {"-nan", 1, 0},
                 {"inf", 1, 999},  {"-inf", 1, 0},  {"12.5", 1, 12.5}, {"", 1, 0},    {"1,5", 0, 15}};
    for (const auto& c : cases) {
        // Only the mode 0 row depends on the metric locale; the others are checked on any machine.
        if (c.mode == 0 && !locale.ok) continue;
        const double v = CMoveResizeDialog::readValue(c.text, c.mode);
        EXPECT_TRUE(std::isfinite(v)) << c.text;
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
    // This scope nests inside the first and is destroyed before it, so the saved locales are put
    // back in the right order. The clamp comes before the conversion: 5000 becomes 999 inches, and
    // 999 * 25.4 = 25374.6.
    LocaleScope inches("en_US.UTF-8", "C");
    if (inches.ok) { EXPECT_NEAR(CMoveResizeDialog::readValue("5000", 0), 25374.6, 1e-9); }
}

TEST_F(Dialogs, MoveResizeCancelLeavesTheRectangle) {
    CMoveResizeDialog dialog(editor);
    CRectD rect(1, 2, 3, 4);
    // The field is changed before cancelling, so an unchanged rectangle shows that the typed value
    // was dropped, not that there was none.
    whenModal([&](wxDialog* d) { moveResize(d)->getField(0)->SetValue("77"); }, wxID_CANCEL);
    EXPECT_FALSE(dialog.editRect(1, rect));
    EXPECT_EQ(rect, CRectD(1, 2, 3, 4));
    EXPECT_FALSE(dialog.FindWindow(wxID_HELP)->IsShown()) << "no help provider";
}

TEST_F(Dialogs, MoveResizeThroughTheEditorIsOneStep) {
    auto ruler = vesk::create<CRulerParam>();
    // With this ruler mode the typed 30 and 200 arrive unconverted, so the result does not depend
    // on the machine's locale.
    ruler->mode = 1;
    editor->setRulerParam(ruler);
    editor->addToSelection(shape, true);
    whenModal([&](wxDialog* d) {
        moveResize(d)->getField(0)->SetValue("30");
        moveResize(d)->getField(2)->SetValue("200");
    }, wxID_OK);
    editor->editMoveResize();
    // Fields 0 and 2 are x and width; y 20 and height 50 come back from their untouched fields.
    EXPECT_EQ(shape->getBoundingRect(), CRectD(30, 20, 200, 50));
    ASSERT_TRUE(editor->getHistory()->getUndoOperation());
    EXPECT_EQ(editor->getHistory()->getUndoOperation()->getName(), "Move or Resize");
    editor->undo();
    EXPECT_EQ(shape->getBoundingRect(), CRectD(10, 20, 100, 50));
    // One undo empties the history, so the move and the resize were recorded together.
    EXPECT_FALSE(editor->getHistory()->canUndo());

    editor->setSelection({shape}, true);
    // Without this flag the checks below would also hold if the command had opened nothing.
    bool opened = false;
    whenModal([&](wxDialog* d) {
        opened = true;
        moveResize(d)->getField(0)->SetValue("90");
    }, wxID_CANCEL);
    editor->editMoveResize();
    EXPECT_TRUE(opened);
    EXPECT_EQ(shape->getBoundingRect(), CRectD(10, 20, 100, 50));
    EXPECT_FALSE(editor->getHistory()->canUndo());
}

// Keeps the topics in the order they were asked for, so one comparison covers both dialogs.
class CHelpRecorder : public vesk::CObject, public virtual IHelpProvider {
public:
    void showHelp(const wxString& topic) override { topics.push_back(topic); }
    std::vector<wxString> topics;
};

TEST_F(Dialogs, F1PressesHelpWithItsTopic) {
    auto recorder = vesk::create<CHelpRecorder>();
    // The provider must be in place before a dialog is built, since the help button is checked
    // right after construction. It belongs to the whole application, so it is cleared again below
    // for tests that expect the button hidden.
    vesk::getGlobal<CApp>()->setHelpProvider(recorder);
    {
        CMoveResizeDialog dialog(editor);
        EXPECT_TRUE(dialog.FindWindow(wxID_HELP)->IsShown());
        // The command is sent straight to the handler, so the dialog need not be modal and no key
        // press is simulated.
        wxCommandEvent f1(wxEVT_MENU, wxID_HELP);
        dialog.GetEventHandler()->ProcessEvent(f1);
    }
    {
        CEditShapeDialog dialog(shape, frame, editor);
        wxCommandEvent f1(wxEVT_MENU, wxID_HELP);
        dialog.GetEventHandler()->ProcessEvent(f1);
    }
    vesk::getGlobal<CApp>()->setHelpProvider(nullptr);
    EXPECT_EQ(recorder->topics, (std::vector<wxString>{"graphics_move_resize", "graphics_edit_shape"}));
}

CEditShapeDialog* shapeDialog(wxDialog* d) { return static_cast<CEditShapeDialog*>(d); }

// Acts as a user's choice: the colour is set first, so a handler that reads the combo on the event
// finds the new value.
void pick(CColorComboBox* combo, const wxColour& colour) {
    combo->setColour(colour);
    wxCommandEvent event(wxEVT_COMBOBOX, combo->GetId());
    event.SetEventObject(combo);
    combo->GetEventHandler()->ProcessEvent(event);
}

// The event is handled before this returns, so the caller can check the dialog's state on the next
// line. The event object tells which picture was clicked.
void clickPicture(CEditShapeDialog* dialog, int i) {
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetEventObject(dialog->getShapePicture(i));
    dialog->getShapePicture(i)->GetEventHandler()->ProcessEvent(up);
}

TEST_F(Dialogs, ShapeFillsTransparencyAndKinds) {
    // Starts from an enabled red-to-blue fill, so that its being disabled at the end is a real
    // change.
    shape->setColourFill(CColourFill(wxColour(255, 0, 0), wxColour(0, 0, 255), 0));
    shape->setBrush(wxBrush(wxColour(255, 0, 0)));
    CEditShapeDialog dialog(shape, frame, editor);
    auto copy = vesk::create<CGraphicShape>();
    copy->assignFrom(*shape);
    wxColour first, second;
    wxString at255, at128;
    bool radiusForRectangle = true, radiusForRounded = false;
    whenModal([&](wxDialog* d) {
        auto* s = shapeDialog(d);
        first = s->getFillColour(0)->getColour();
        second = s->getFillColour(1)->getColour();
        s->getTransparencySlider()->SetValue(128);
        // wxSlider::SetValue sends no event, so the labels have to be refreshed by hand. 128 of
        // 255 is 50.2 percent, shown as "50 %".
        s->updateValueLabels();
        at128 = s->getTransparencyValue()->GetLabel();
        s->getTransparencySlider()->SetValue(255);
        s->updateValueLabels();
        at255 = s->getTransparencyValue()->GetLabel();
        // Makes the second colour equal to the first, which turns the two-colour fill into a plain
        // one when the dialog is accepted.
        pick(s->getFillColour(1), wxColour(255, 0, 0));
        clickPicture(s, 1);
        radiusForRounded = s->getCornerRadiusSlider()->IsShown();
        clickPicture(s, 6);
        radiusForRectangle = s->getCornerRadiusSlider()->IsShown();
        EXPECT_TRUE(s->getShapeChoice(6)->GetValue());
        EXPECT_EQ(s->getShapeChoice(6)->GetId(), 1006);
        EXPECT_EQ(s->getPreviewShape()->getShapeType(), 3) << "the preview follows at once";
    }, wxID_OK);
    ASSERT_TRUE(dialog.editShape(copy));
    EXPECT_EQ(first, wxColour(255, 0, 0));
    EXPECT_EQ(second, wxColour(0, 0, 255));
    EXPECT_EQ(at128, "50 %");
    EXPECT_EQ(at255, "100 %");
    EXPECT_TRUE(radiusForRounded);
    EXPECT_FALSE(radiusForRectangle);
    EXPECT_FALSE(copy->getColourFill().enabled) << "equal colours store a disabled fill";
    // Transparency is the reverse of alpha, so the slider's 255 leaves alpha 0, for brush and pen
    // alike.
    EXPECT_EQ(copy->getBrush().GetColour().Alpha(), 0);
    EXPECT_EQ(copy->getPen().GetColour().Alpha(), 0);
    EXPECT_EQ(copy->getShapeType(), 3);
    ASSERT_TRUE(copy->getFreeForm());
    // The two free forms are separate objects, so they are matched by name.
    EXPECT_EQ(copy->getFreeForm()->getName(), CFreeFormTriangle::create()->getName());
    EXPECT_TRUE(shape->getColourFill().enabled) << "the dialog works on the copy";
}

TEST_F(Dialogs, ShapeNoFillAndRectangle) {
    CEditShapeDialog dialog(shape, frame, editor);
    auto copy = vesk::create<CGraphicShape>();
    copy->assignFrom(*shape);
    // Type 3 alone does not say which free form it is; the dialog has to find the star's button
    // from the form itself.
    copy->setShapeType(3);
    copy->setFreeForm(CFreeFormStar::create().get());
    whenModal([&](wxDialog* d) {
        auto* s = shapeDialog(d);
        EXPECT_TRUE(s->getShapeChoice(3)->GetValue()) << "the star's choice by the free form's name";
        pick(s->getFillColour(0), wxColour(0, 255, 0));
        // Two different colours would normally give a two-colour fill, so the disabled fill below
        // must come from the no-fill box.
        pick(s->getFillColour(1), wxColour(0, 0, 255));
        s->getNoFill()->SetValue(true);
        // wxCheckBox::SetValue sends no event, so the handler that disables the colour boxes needs
        // this one.
        wxCommandEvent tick(wxEVT_CHECKBOX, s->getNoFill()->GetId());
        tick.SetEventObject(s->getNoFill());
        s->getNoFill()->GetEventHandler()->ProcessEvent(tick);
        EXPECT_FALSE(s->getFillColour(0)->IsEnabled());
        s->getTransparencySlider()->SetValue(0);
        clickPicture(s, 0);
    }, wxID_OK);
    ASSERT_TRUE(dialog.editShape(copy));
    EXPECT_EQ(copy->getBrush().GetStyle(), wxBRUSHSTYLE_TRANSPARENT);
    EXPECT_FALSE(copy->getColourFill().enabled) << "no fill stores no two-colour fill";
    EXPECT_EQ(copy->getBrush().GetColour().Alpha(), 255);
    EXPECT_EQ(copy->getShapeType(), 0);
    EXPECT_FALSE(copy->getFreeForm());
}

TEST_F(Dialogs, ShapeNegativeWidthBecomesZeroWhenTheTimerFires) {
    CEditShapeDialog dialog(shape, frame, editor);
    auto copy = vesk::create<CGraphicShape>();
    copy->assignFrom(*shape);
    wxString after;
    double previewWidth = -1;
    bool started = false;
    whenModal([&](wxDialog* d) {
        auto* s = shapeDialog(d);
        // The qualified call goes to the plain text control's setter and puts the raw text in.
        // That setter still sends a text event, and the timer is running straight afterwards.
        s->getWidthField()->wxTextCtrl::SetValue("-3");
        started = s->getWidthTimer()->IsRunning();
        // The timer's tick, without waiting for it.
        wxTimerEvent tick(*s->getWidthTimer());
        s->GetEventHandler()->ProcessEvent(tick);
        after = s->getWidthField()->GetValue();
        previewWidth = s->getPreviewShape()->getPenWidthMm();
        // No tick follows this text, so accepting the dialog has to cope with it unaided and still
        // store a finite width.
        s->getWidthField()->wxTextCtrl::SetValue("nan");
    }, wxID_OK);
    ASSERT_TRUE(dialog.editShape(copy));
    EXPECT_TRUE(started);
    EXPECT_EQ(after, "0");
    EXPECT_EQ(previewWidth, 0);
    EXPECT_TRUE(std::isfinite(copy->getPenWidthMm()));
}

TEST_F(Dialogs, ShapeThroughTheEditorIsOneStepAndAbortRecordsNothing) {
    editor->addToSelection(shape, true);
    // The cancelled run comes first, while the history is still empty, so canUndo shows directly
    // whether it left a step behind.
    whenModal([&](wxDialog* d) { pick(shapeDialog(d)->getPenColour(), wxColour(1, 2, 3)); }, wxID_CANCEL);
    editor->editElement();
    EXPECT_FALSE(editor->getHistory()->canUndo());
    EXPECT_NE(shape->getPen().GetColour(), wxColour(1, 2, 3));

    const wxColour before = shape->getPen().GetColour();
    whenModal([&](wxDialog* d) { pick(shapeDialog(d)->getPenColour(), wxColour(1, 2, 3)); }, wxID_OK);
    editor->editElement();
    EXPECT_EQ(shape->getPen().GetColour(), wxColour(1, 2, 3));
    ASSERT_TRUE(editor->getHistory()->canUndo());
    EXPECT_EQ(editor->getHistory()->getUndoOperation()->getName(), "Change shape");
    editor->undo();
    EXPECT_EQ(shape->getPen().GetColour(), before);
}

}  // namespace
