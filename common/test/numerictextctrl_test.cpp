// The numeric field: keys that keep the text a number in range pass, others ring the bell; values
// are shown in "%g" form.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/xrc/xmlres.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <cerrno>

#include "wxutil/NumericTextCtrl.h"
#include "wxutil_test_support.h"

using namespace common::components::wx;

namespace {

// Each row inserts ch at index at, or over the selection from..to when that is not -1, -1, and
// tests the outcome against the range. "99" plus '9' makes 999, above 100; '5' over the selected
// "12" leaves 5; '-' before "5" makes -5, below -4. A lone '-' passes since -5 is allowed. An
// index beyond the text, 99 in "1", still passes, and so does a second '.' in "1.5".
TEST(NumericText, CheckOfATypedCharacter) {
    struct {
        const char* text;
        long from, to, at;
        char ch;
        double minimum, maximum;
        bool ok;
    } cases[] = {{"99", -1, -1, 2, '9', 0, 100, false}, {"9", -1, -1, 1, '9', 0, 100, true},
                 {"12", 0, 2, 0, '5', 0, 10, true},     {"1", -1, -1, 99, '0', 0, 100, true},
                 {"", -1, -1, 0, '-', -5, 5, true},      {"5", -1, -1, 0, '-', -4, 5, false},
                 {"1.5", -1, -1, 3, '.', 0, 10, true}};
    for (auto& c : cases)
        EXPECT_EQ(numericCheck(c.text, c.from, c.to, c.at, c.ch, c.minimum, c.maximum), c.ok)
            << c.text << " + " << c.ch;
}

TEST(NumericText, AnEarlierErrorDoesNotFailAGoodValue) {
    // strtod-style conversions set errno on failure but do not clear it on success, so a value
    // left by an earlier call must not be taken for this one's result. failed also starts as true,
    // so the call has to write it on success too.
    errno = ERANGE;
    bool failed = true;
    EXPECT_EQ(numericConvert("0", failed), 0.0);
    EXPECT_FALSE(failed);
    // 1e-400 is below the smallest double, so the conversion underflows and counts as failed.
    numericConvert("1e-400", failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(numericNormalise("abc"), "0");
    // Text that is no number gives "0", while a number out of double's range gives "0.0".
    EXPECT_EQ(numericNormalise("1e-400"), "0.0");
    // "%g" keeps six significant digits, so 1234567 is shown rounded.
    EXPECT_EQ(numericNormalise("1234567"), "1.23457e+06");
}

class Field : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "numeric");
        field = new CNumericTextCtrl(frame, wxID_ANY);
    }
    // Destroying the frame takes the field with it, so the field needs no cleanup of its own.
    void TearDown() override { frame->Destroy(); }
    // True when the key reaches the native control.
    bool type(int key, bool shift = false) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = key;
        event.SetShiftDown(shift);
        event.SetEventObject(field);
        // The flag is cleared first, so a skipped event afterwards means that a handler called
        // Skip to pass the key on.
        event.Skip(false);
        // Going in through GetEventHandler includes handlers pushed onto the field, not just its
        // own event table.
        field->GetEventHandler()->ProcessEvent(event);
        return event.GetSkipped();
    }
    wxFrame* frame = nullptr;
    CNumericTextCtrl* field = nullptr;
};

TEST_F(Field, KeysAndValues) {
    // Bounds given in the wrong order are swapped: 10, -5 is stored as -5..10.
    field->setRange(10, -5);
    EXPECT_EQ(field->getMinimum(), -5);
    EXPECT_EQ(field->getMaximum(), 10);
    field->setRange(0, 100);
    // The qualified call goes straight to the base class, so the starting text is set without the
    // field's own handling, and ChangeValue sends no text event.
    field->wxTextCtrl::ChangeValue("");
    EXPECT_FALSE(type('-'));
    EXPECT_FALSE(type(WXK_NUMPAD_SUBTRACT));
    EXPECT_TRUE(type('5'));
    // A key-down carries the same code with and without shift, so shift has to be looked at
    // separately: shifted, the key types another character on many layouts.
    EXPECT_FALSE(type('5', true));
    EXPECT_FALSE(type('.', true));
    EXPECT_FALSE(type('a'));
    EXPECT_TRUE(type(WXK_BACK));
    field->wxTextCtrl::ChangeValue("1");
    field->SetInsertionPointEnd();
    // The ',' key is kept from the control, and the handler writes '.' in its place, so "1"
    // becomes "1." although the event was not skipped.
    EXPECT_FALSE(type(','));
    EXPECT_EQ(field->GetValue(), "1.");
    // A "," that would leave the range writes nothing.
    field->setRange(0, 0.5);
    // "1." reads as 1, above the new maximum of 0.5.
    field->wxTextCtrl::ChangeValue("1");
    field->SetInsertionPointEnd();
    EXPECT_FALSE(type(','));
    EXPECT_EQ(field->GetValue(), "1");
    field->SetValue("abc");
    EXPECT_EQ(field->GetValue(), "0");
    field->SetValue("0.25");
    EXPECT_EQ(field->getDouble(), 0.25);
}

TEST(NumericText, LayoutResourceMakesTheFieldAsSubclass) {
    static const char xrc[] =
        "<?xml version=\"1.0\"?><resource><object class=\"wxFrame\" name=\"f\"><object class=\"wxTextCtrl\" "
        "name=\"n\" subclass=\"CNumericTextCtrl\"><value>12</value></object></object></resource>";
    wxXmlResource::Get()->InitAllHandlers();
    // The terminating null is not part of the XML, hence the - 1.
    wxMemoryInputStream in(xrc, sizeof xrc - 1);
    // LoadDocument takes ownership of the document, so it must be on the heap and is not deleted
    // here.
    auto* doc = new wxXmlDocument(in);
    ASSERT_TRUE(doc->IsOk());
    ASSERT_TRUE(wxXmlResource::Get()->LoadDocument(doc, "numeric.xrc"));
    wxFrame* frame = wxXmlResource::Get()->LoadFrame(nullptr, "f");
    ASSERT_TRUE(frame);
    // The resource system creates the subclass by name through wx's class information. Had it made
    // a plain wxTextCtrl, the cast would give null.
    auto* field = wxDynamicCast(frame->FindWindow("n"), CNumericTextCtrl);
    ASSERT_TRUE(field);
    field->setRange(0, 100);
    field->SetInsertionPointEnd();
    wxKeyEvent minus(wxEVT_KEY_DOWN);
    minus.m_keyCode = '-';
    minus.SetEventObject(field);
    // With a minimum of 0 the '-' is refused, which shows that the key handler is connected on
    // this way of construction as well.
    field->GetEventHandler()->ProcessEvent(minus);
    EXPECT_FALSE(minus.GetSkipped());
    frame->Destroy();
}

}  // namespace

WXUTIL_TEST_MAIN("numerictextctrl_test")
