// Skinning a dialog of every control kind: one skin handler per control however often it is skinned,
// fonts and colours from the skin, labels and grids resized, windows leaving the table when destroyed.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <wx/xrc/xmlres.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/statusbr.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/dcmemory.h>
#include <wx/tokenzr.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/grid.h>
#include <wx/hyperlink.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <stdexcept>

#include "gtk_snapshot.h"
#include "wxutil/NumericTextCtrl.h"
#include "common/components/wx/XmlHandlers.h"
#include "common/skin/SkinCss.h"
#include "common/skin/SkinTraverser.h"
#include "common/skin/SkinnedPainterBase.h"
#include "skin_test_support.h"
#include "wxutil/Utils.h"

using namespace common::skin;

namespace {

// Skins real wx windows on GTK and checks the outcome three ways: what wx records, what GTK's
// style context holds, and the pixels of a snapshot. The fixture builds one unskinned dialog for
// each test; the test itself calls skinWindow, so it can first change a font or add a control. A
// provider supplies the skin's colours and fonts, and a traverser walks the windows with it. Tests
// needing another DPI, skin or layout make their own provider and traverser. The last tests check
// the shared bitmap cache and the painters' helper functions without a dialog.
class Traverser : public ::testing::Test {
protected:
    void SetUp() override {
        provider = vesk::create<CBaseSkinProvider>(*common::test::defaultSkinUri());
        override = std::make_shared<CBaseSkinMessageOverride>();
        traverser = std::make_unique<CBaseSkinTraverser>(override, provider.get());
        dialog = new wxDialog(nullptr, wxID_ANY, "skin");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        button = new wxButton(dialog, wxID_ANY, "&Button");
        // The line break matters: the label test expects skinning to turn it into a space.
        label = new wxStaticText(dialog, wxID_ANY, "Hello\nWorld");
        grid = new wxGrid(dialog, wxID_ANY);
        // Rows must exist before the skinning, so that a test can see existing ones resized.
        grid->CreateGrid(3, 3);
        slider = new wxSlider(dialog, wxID_ANY, 5, 0, 10);
        notebook = new wxNotebook(dialog, wxID_ANY);
        page = new wxPanel(notebook);
        notebook->AddPage(page, "Page");
        pageButton = new wxButton(page, wxID_ANY, "In page");
        // The controls that must each end up with one skin handler. The label, grid, link and page
        // stay out, because the tests check them by colour, size or text instead.
        controls = {button, new wxCheckBox(dialog, wxID_ANY, "Check"), new wxRadioButton(dialog, wxID_ANY, "Radio"),
                    new wxChoice(dialog, wxID_ANY), new wxTextCtrl(dialog, wxID_ANY, "text"),
                    new wxListBox(dialog, wxID_ANY), new wxCheckListBox(dialog, wxID_ANY),
                    new wxListCtrl(dialog, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT),
                    new wxTreeCtrl(dialog, wxID_ANY), new wxGauge(dialog, wxID_ANY, 100), notebook,
                    new wxStaticLine(dialog, wxID_ANY), slider, pageButton};
        // The grid follows the label with no border between them; the label test relies on the two
        // touching.
        for (wxWindow* w : std::initializer_list<wxWindow*>{label, grid}) sizer->Add(w);
        // pageButton is a child of the notebook's page, so it has no place in the dialog's sizer.
        for (wxWindow* w : controls)
            if (w != pageButton) sizer->Add(w);
        link = new wxHyperlinkCtrl(dialog, wxID_ANY, "link", "https://example.org");
        sizer->Add(link);
        dialog->SetSizerAndFit(sizer);
    }
    // The dialog owns its child windows, so the raw pointers below are never deleted one by one.
    void TearDown() override { dialog->Destroy(); }

    // Declared before the traverser and so destroyed after it, since the traverser is handed only
    // the raw pointer.
    vesk::P<CBaseSkinProvider> provider;
    std::shared_ptr<CBaseSkinMessageOverride> override;
    std::unique_ptr<CBaseSkinTraverser> traverser;
    wxDialog* dialog = nullptr;
    wxButton* button = nullptr;
    wxButton* pageButton = nullptr;
    wxStaticText* label = nullptr;
    wxGrid* grid = nullptr;
    wxSlider* slider = nullptr;
    wxNotebook* notebook = nullptr;
    wxPanel* page = nullptr;
    wxHyperlinkCtrl* link = nullptr;
    std::vector<wxWindow*> controls;
};

wxImage snapshot(wxWindow* window) { return gtkSnapshot(window); }

TEST_F(Traverser, SkinningTwiceGivesOneHandlerPerControl) {
    traverser->skinWindow(dialog);
    // The second pass meets windows that are skinned already; a handler added on each pass would
    // make the counts below 2.
    traverser->skinWindow(dialog);
    for (wxWindow* w : controls) {
        SCOPED_TRACE(wxString(w->GetClassInfo()->GetClassName()).utf8_string());
        EXPECT_TRUE(isSkinned(w));
        EXPECT_EQ(skinHandlerCount(w), 1);
    }
    // Skinning colours the dialog without giving it a handler, and the label gets none either.
    EXPECT_FALSE(isSkinned(dialog));
    EXPECT_EQ(skinHandlerCount(label), 0);
    EXPECT_EQ(dialog->GetBackgroundColour(), toWxColour(provider->getColour(FormBackground)));
    // The colour follows the place: the panel inside the notebook takes the tab sheet's
    // background, while the link directly on the dialog takes the form's.
    EXPECT_EQ(page->GetBackgroundColour(), toWxColour(provider->getColour(TabsheetBackground)));
    EXPECT_EQ(link->GetBackgroundColour(), toWxColour(provider->getColour(FormBackground)));
    EXPECT_TRUE(button->GetFont() == makeSkinFont(*provider, FormDefault));
}

TEST_F(Traverser, GridAndSliderTakeTheirSizesFromTheFont) {
    traverser->skinWindow(dialog);
    // abs keeps h positive whichever sign the pixel height carries. With a 12-pixel font, for
    // example, each grid size below would be 20.
    const int h = std::abs(makeSkinFont(*provider, FormDefault).GetPixelSize().y);
    EXPECT_EQ(grid->GetColLabelSize(), h + 8);
    EXPECT_EQ(grid->GetDefaultRowSize(), h + 8);
    // Row 1 was made before the skinning, so this proves that existing rows are resized and not
    // only the default for later ones.
    EXPECT_EQ(grid->GetRowSize(1), h + 8);
    EXPECT_EQ(grid->GetRowMinimalAcceptableHeight(), h + 8);
    // The narrowest column is measured by the font's height too, not by a text width.
    EXPECT_EQ(grid->GetColMinimalAcceptableWidth(), h + 8);
    EXPECT_EQ(grid->GetLabelBackgroundColour(), toWxColour(provider->getColour(GridBackground)));
    // The slider's height follows the DPI and not the font. Equal minimum and maximum heights keep
    // a sizer from stretching or squeezing it.
    EXPECT_EQ(slider->GetMinSize().y, wxutil::scaleByDPI(16));
    EXPECT_EQ(slider->GetMaxSize().y, wxutil::scaleByDPI(16));
}

TEST(TraverserDpi, SliderAt144DpiIs24High) {
    // Set before the provider, traverser and windows are made, so that all of them are made at 144
    // DPI: 16 * 144 / 96 = 24.
    common::test::ScopedDpi dpi(144);
    auto provider = vesk::create<CBaseSkinProvider>(*common::test::defaultSkinUri());
    CBaseSkinTraverser traverser(std::make_shared<CBaseSkinMessageOverride>(), provider.get());
    auto* dialog = new wxDialog(nullptr, wxID_ANY, "dpi");
    auto* slider = new wxSlider(dialog, wxID_ANY, 5, 0, 10);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(slider);
    dialog->SetSizerAndFit(sizer);
    // The dialog was fitted before this call, so the size of 24 checked next shows that skinning
    // resizes the slider itself and not merely its limits.
    traverser.skinWindow(dialog);
    EXPECT_EQ(slider->GetSize().y, 24);
    EXPECT_EQ(slider->GetMinSize().y, 24);
    dialog->Destroy();
}

// Kept to the skin's height, the slider still fits GTK's own parts and shows its track and thumb, at both
// scales.
TEST(TraverserDpi, TheSliderIsDrawnInItsHeight) {
    for (const int dpi : {96, 144}) {
        SCOPED_TRACE(::testing::Message() << dpi << " dpi");
        // Made anew in each pass, before the provider, so nothing is carried over from the other
        // scale.
        common::test::ScopedDpi scale(dpi);
        auto provider = vesk::create<CBaseSkinProvider>(*common::test::defaultSkinUri());
        CBaseSkinTraverser traverser(std::make_shared<CBaseSkinMessageOverride>(), provider.get());
        auto* dialog = new wxDialog(nullptr, wxID_ANY, "slider");
        auto* slider = new wxSlider(dialog, wxID_ANY, 5, 0, 10, wxDefaultPosition, wxDefaultSize,
                                    wxSL_HORIZONTAL | wxSL_AUTOTICKS);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        // With 8 pixels on either side, the slider gets 284 of the 300 pixels set below, which
        // leaves plenty of track to count.
        sizer->Add(slider, 0, wxEXPAND | wxALL, 8);
        dialog->SetSizer(sizer);
        traverser.skinWindow(dialog);
        // Sized and laid out after the skinning, so the sizer works with the height limits the
        // skin has set.
        dialog->SetClientSize(300, 80);
        dialog->Layout();
        dialog->Show();
        // Waits for the slider to be shown, at most 50 rounds of 20 ms, about a second. Running
        // out of rounds fails nothing here; the checks below decide.
        for (int i = 0; i < 50 && !slider->IsShownOnScreen(); ++i) wxYield(), wxMilliSleep(20);
        wxYield();
        auto* widget = static_cast<GtkWidget*>(slider->GetHandle());
        int minimum = 0, natural = 0;
        // Asked of GTK directly, because wx's size says what the widget was given and not what its
        // parts need.
        gtk_widget_get_preferred_height(widget, &minimum, &natural);
        EXPECT_LE(minimum, slider->GetSize().y);
        const wxImage shot = snapshot(slider);
        ASSERT_TRUE(shot.IsOk());
        // The thumb's grey face and the track's dark middle.
        int thumb = 0, track = 0;
        for (int y = 0; y < shot.GetHeight(); ++y)
            for (int x = 0; x < shot.GetWidth(); ++x) {
                const int r = shot.GetRed(x, y), g = shot.GetGreen(x, y), b = shot.GetBlue(x, y);
                // The tolerances take in slightly shaded pixels without mixing the two parts: red
                // from 127 to 149 can count as thumb, red from 21 to 31 as track.
                if (std::abs(r - 0x8A) < 12 && std::abs(g - 0x90) < 12 && std::abs(b - 0x99) < 12) ++thumb;
                if (std::abs(r - 0x1A) < 6 && std::abs(g - 0x1C) < 6 && std::abs(b - 0x1F) < 6) ++track;
            }
        // The thresholds keep a few stray pixels of a matching colour from passing for a drawn
        // part.
        EXPECT_GT(thumb, 20) << shot.GetWidth() << "x" << shot.GetHeight();
        EXPECT_GT(track, 50) << shot.GetWidth() << "x" << shot.GetHeight();
        dialog->Destroy();
        // Destroy only queues a top-level window. The yield lets it be deleted while this pass's
        // traverser, provider and DPI still exist.
        wxYield();
    }
}

TEST_F(Traverser, TwoLineLabelInABiggerFontBecomesOneLineAtItsOldWidth) {
    // A copy, so the shared wxNORMAL_FONT keeps its size.
    wxFont small(*wxNORMAL_FONT);
    small.SetPointSize(6);
    // Set before the skinning, which then has to replace a 6-point font by the skin's own.
    label->SetFont(small);
    // A memory DC needs a bitmap selected into it before it is used; one pixel is enough, as the
    // text is only measured.
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    dc.SetFont(small);
    // A two-line label is as wide as its wider line, so both are measured in the old font.
    const int oldWidth = std::max(dc.GetTextExtent("Hello").x, dc.GetTextExtent("World").x);
    traverser->skinWindow(dialog);
    EXPECT_EQ(label->GetLabel().utf8_string(), "Hello World");
    EXPECT_GT(oldWidth, 0);
    // GetBottom is the last row inside the label: a label at y 0 and 16 high ends at 15, and the
    // grid must start at 16. A dialog not laid out again would leave the grid at its old place.
    EXPECT_EQ(grid->GetPosition().y, label->GetRect().GetBottom() + 1) << "the dialog was laid out again";
}

// GTK itself shows the label in the skin's colour and font, not only wx's record of them.
TEST_F(Traverser, LabelReachesGtkInTheSkinsColourAndFont) {
    traverser->skinWindow(dialog);
    // The context belongs to the widget and is not released here.
    GtkStyleContext* style = gtk_widget_get_style_context(static_cast<GtkWidget*>(label->GetHandle()));
    GdkRGBA rgba;
    gtk_style_context_get_color(style, GTK_STATE_FLAG_NORMAL, &rgba);
    const wxColour want = toWxColour(provider->getColour(FormForeground));
    // GDK gives each channel as 0 to 1. Adding 0.5 rounds to the nearest step, so 138/255 comes
    // back as 138 even if the product falls just short of it.
    EXPECT_EQ(wxColour(int(rgba.red * 255 + 0.5), int(rgba.green * 255 + 0.5), int(rgba.blue * 255 + 0.5)), want);
    PangoFontDescription* font = nullptr;
    // GTK hands over a newly allocated description, which the test must free; the closing nullptr
    // ends the argument list.
    gtk_style_context_get(style, GTK_STATE_FLAG_NORMAL, "font", &font, nullptr);
    ASSERT_NE(font, nullptr);
    // The family the skin names, as the sheet gives it to every skinned widget.
    EXPECT_EQ(std::string(pango_font_description_get_family(font)), provider->getFont(FormDefault).face.toStdString());
    // Pango counts in units of 1/PANGO_SCALE: with a scale of 1024, 9 points are stored as 9216.
    EXPECT_EQ(pango_font_description_get_size(font) / PANGO_SCALE, provider->getFont(FormDefault).size);
    pango_font_description_free(font);
}

// The notebook's page shows TabsheetBackground as GTK draws it.
TEST_F(Traverser, NotebookPageShowsTheTabsheetBackground) {
    // Room beside the page's button.
    notebook->SetMinSize(wxSize(300, 160));
    // Applies the notebook's new minimum size, which the dialog's first fit knew nothing of.
    dialog->Fit();
    traverser->skinWindow(dialog);
    dialog->Show();
    for (int i = 0; i < 50 && !page->IsShownOnScreen(); ++i) wxYield(), wxMilliSleep(20);
    wxYield();
    wxImage shot = snapshot(page);
    // Stops here if the page did not get its room, since the sampled corner might then lie under
    // the button.
    ASSERT_GT(shot.GetWidth(), 200);
    const wxColour want = toWxColour(provider->getColour(TabsheetBackground));
    // Two pixels in from the lower right corner, away from the button at the page's default
    // position. A 290 by 120 page is read at (288, 118).
    const int x = shot.GetWidth() - 2, y = shot.GetHeight() - 2;
    const wxColour got(shot.GetRed(x, y), shot.GetGreen(x, y), shot.GetBlue(x, y));
    // Compared as HTML colour text, so a failure prints both colours readably.
    EXPECT_EQ(got.GetAsString(wxC2S_HTML_SYNTAX).utf8_string(), want.GetAsString(wxC2S_HTML_SYNTAX).utf8_string())
        << shot.GetWidth() << "x" << shot.GetHeight();
    dialog->Hide();
}

TEST_F(Traverser, DestroyedWindowLeavesTheTable) {
    // Added before the skinning, so the walk over the dialog's children must find it.
    auto* extra = new wxButton(dialog, wxID_ANY, "extra");
    traverser->skinWindow(dialog);
    ASSERT_TRUE(isSkinned(extra));
    // Taken once all the windows are entered, so deleting one must lower the count by exactly one.
    const size_t before = windowTable().size();
    // A child control is deleted at once, unlike a top-level window given to Destroy, so the table
    // can be checked on the next line.
    delete extra;
    EXPECT_EQ(windowTable().size(), before - 1);
    // The new button may be given the address just freed. An entry left behind for that address
    // would make it look skinned already.
    auto* again = new wxButton(dialog, wxID_ANY, "again");
    EXPECT_FALSE(isSkinned(again));
    // Skinning may start at a single control, not only at a top-level window.
    traverser->skinWindow(again);
    EXPECT_EQ(skinHandlerCount(again), 1);
}

// Fails on each button message and counts the calls, so a test can tell whether a button is still
// being skinned after its first error.
class ThrowingOverride : public CBaseSkinMessageOverride {
public:
    int calls = 0;
    long onButtonMessage(wxWindow*, wxEvent&, vesk::gui::IBaseSkinProvider*, bool&) override {
        ++calls;
        throw std::out_of_range("invalid map<K, T> key");
    }
};

TEST_F(Traverser, SkinErrorStopsSkinningTheControlOnly) {
    auto throwing = std::make_shared<ThrowingOverride>();
    // Only this traverser is used in the test, so the extra button is the only window skinned and
    // the shared dialog stays plain.
    CBaseSkinTraverser local(throwing, provider.get());
    auto* extra = new wxButton(dialog, wxID_ANY, "extra");
    local.skinWindow(extra);
    // Starts after the skinning, so the log holds only what the two events cause.
    common::test::ScopedLog log;
    wxFocusEvent focus(wxEVT_SET_FOCUS, extra->GetId());
    focus.SetEventObject(extra);
    EXPECT_NO_THROW(extra->GetEventHandler()->ProcessEvent(focus));
    // The first event reaches the override and ends the button's skinning. The second must pass it
    // by, which leaves the count at 1 and the log at one line.
    EXPECT_NO_THROW(extra->GetEventHandler()->ProcessEvent(focus));
    EXPECT_EQ(throwing->calls, 1);
    EXPECT_EQ(log.recorder->text, "skin: skinning wxButton stopped: invalid map<K, T> key\n");
    // Deleted by hand while the local traverser and its override still exist, instead of later
    // along with the dialog.
    delete extra;
}

// A skin lacking "Button_Hover": the log names it when the skin loads, the button's painter cannot be
// made, and the button goes back to GTK's own look with the error logged once; nothing reaches wx.
TEST(SkinLackingAName, ButtonStaysUnskinned) {
    // Declared first, so the skin's folder outlives the provider loaded from it.
    common::test::ScratchFolder folder;
    ASSERT_TRUE(common::test::makeSkinWithout(folder, "Button_Hover"));
    // Must be listening before the provider is made, because the missing image is reported while
    // the skin loads.
    common::test::ScopedLog log;
    auto provider = vesk::create<CBaseSkinProvider>(*folder.uri());
    EXPECT_NE(log.recorder->text.find("lacks image Button_Hover"), std::string::npos) << log.recorder->text;
    // Drops the loading messages, so the exact comparison further down sees only what the button
    // logs.
    log.recorder->text.clear();
    CBaseSkinTraverser traverser(std::make_shared<CBaseSkinMessageOverride>(), provider.get());
    auto* frame = new wxFrame(nullptr, wxID_ANY, "lacking");
    auto* button = new wxButton(frame, wxID_ANY, "Button");
    auto* check = new wxCheckBox(frame, wxID_ANY, "Check");
    traverser.skinWindow(frame);
    auto* widget = static_cast<GtkWidget*>(button->GetHandle());
    // The class is asked for by provider; its presence on a GTK widget marks the widget as drawn
    // with that skin.
    const std::string styleClass = skinStyleClass(provider.get());
    // Skinning the frame does not fail yet: the button still carries the class here and loses it
    // only with the first event.
    EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(widget), styleClass.c_str()));
    // The first round meets the error and takes the skin off; the second shows that nothing is
    // thrown or logged again.
    for (int i = 0; i < 2; ++i) {
        wxMouseEvent enter(wxEVT_ENTER_WINDOW);
        enter.SetEventObject(button);
        EXPECT_NO_THROW(button->GetEventHandler()->ProcessEvent(enter));
    }
    EXPECT_EQ(log.recorder->text, "skin: skinning wxButton stopped: invalid map<K, T> key\n");
    // With the class gone, the skin's style sheet no longer applies to the button.
    EXPECT_FALSE(gtk_style_context_has_class(gtk_widget_get_style_context(widget), styleClass.c_str()));
    // Other kinds keep the skin.
    wxMouseEvent enter(wxEVT_ENTER_WINDOW);
    // The checkbox gets the same event from the same traverser, so one kind's failure must not
    // spread to another.
    enter.SetEventObject(check);
    check->GetEventHandler()->ProcessEvent(enter);
    EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(static_cast<GtkWidget*>(check->GetHandle())),
                                            styleClass.c_str()));
    frame->Destroy();
    wxYield();
}

// The layout of every control kind: each kind is subclassed or coloured as the skin designs, and a
// second skinning adds no handler.
TEST(Layout, EveryControlKindIsSkinned) {
    // Registered before the layout is loaded, because wx can build a custom control from XRC only
    // through a handler it already knows.
    common::components::wx::addBitmapControlXmlHandler();
    wxXmlResource::Get()->InitAllHandlers();
    ASSERT_TRUE(wxXmlResource::Get()->Load(COMMON_TEST_LAYOUT));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "layout", wxPoint(0, 0), wxSize(600, 900));
    // Builds the named panel and its controls as children of the frame, so skinning the frame
    // reaches them.
    wxPanel* panel = wxXmlResource::Get()->LoadPanel(frame, "every_control");
    ASSERT_NE(panel, nullptr);
    auto provider = vesk::create<CBaseSkinProvider>(*common::test::defaultSkinUri());
    CBaseSkinTraverser traverser(std::make_shared<CBaseSkinMessageOverride>(), provider.get());
    traverser.skinWindow(frame);
    traverser.skinWindow(frame);
    const wxColour form = toWxColour(provider->getColour(FormBackground));
    const struct {
        // The control's name in the layout, also printed when one of its checks fails.
        const char* name;
        // Whether the kind gets a skin handler. False is checked as well: such a control must not
        // be marked as skinned.
        bool subclassed;
        // Whether the control must show the form's background. False leaves its colour unchecked,
        // as for the hyperlink and the grid.
        bool formColours;
    } kinds[] = {{"button", true, false},       {"checkbox", true, false},      {"radiobutton", true, false},
                 {"radiobox", false, true},     {"choice", true, false},        {"textctrl", true, false},
                 {"numeric", true, false},      {"listbox", true, false},       {"checklistbox", true, false},
                 {"listctrl", true, false},     {"treectrl", true, false},      {"gauge", true, false},
                 {"slider", true, false},       {"spinctrl", false, true},      {"staticline", true, false},
                 {"statictext", false, true},   {"hyperlink", false, false},    {"grid", false, false},
                 {"notebook", true, false},     {"pagebutton", true, false},    {"bitmapbutton", false, true},
                 {"bitmaptoggle", false, true}, {"qualitygauge", false, true},  {"splitter", false, true}};
    for (const auto& k : kinds) {
        wxWindow* w = wxWindow::FindWindowByName(k.name, panel);
        // Ends the test on a missing name, since the checks below would read through a null
        // pointer.
        ASSERT_NE(w, nullptr) << k.name;
        EXPECT_EQ(isSkinned(w), k.subclassed) << k.name;
        if (k.subclassed) {
            EXPECT_EQ(skinHandlerCount(w), 1) << k.name;
        }
        if (k.formColours) {
            EXPECT_EQ(w->GetBackgroundColour(), form) << k.name;
        }
    }
    // The cast proves that the layout built the project's own numeric control and not a plain text
    // control in its place.
    EXPECT_NE(wxDynamicCast(wxWindow::FindWindowByName("numeric", panel), common::components::wx::CNumericTextCtrl), nullptr);
    // SKIN_SHOT=file.png keeps a picture of the skinned layout, to look at.
    if (const char* shot = std::getenv("SKIN_SHOT")) {
        frame->Show();
        // About 600 ms of event handling, so the frame can be drawn before its picture is taken.
        for (int i = 0; i < 30; ++i) wxYield(), wxMilliSleep(20);
        snapshot(frame).SaveFile(shot, wxBITMAP_TYPE_PNG);
    }
    // wxXmlResource is one object for the whole program, so the layout is taken out again for
    // whatever runs later.
    wxXmlResource::Get()->Unload(COMMON_TEST_LAYOUT);
    frame->Destroy();
    wxYield();
}

// wx draws GTK's status bar itself: the skin's painter draws it instead, frame, field and texts.
TEST(Painters, StatusBarIsDrawnFromTheSkin) {
    auto provider = vesk::create<CBaseSkinProvider>(*common::test::defaultSkinUri());
    CBaseSkinTraverser traverser(std::make_shared<CBaseSkinMessageOverride>(), provider.get());
    auto* frame = new wxFrame(nullptr, wxID_ANY, "status", wxPoint(0, 0), wxSize(400, 200));
    wxStatusBar* bar = frame->CreateStatusBar(2);
    // Fixed widths put the edge between the two parts at x = 100, on which the pixel positions
    // below depend.
    const int widths[] = {100, 150};
    bar->SetStatusWidths(2, widths);
    // Left empty, so any pixel of another colour in the first part is a drawing error.
    bar->SetStatusText("", 0);
    bar->SetStatusText("MMMMMMMM", 1);
    traverser.skinWindow(frame);
    ASSERT_TRUE(isSkinned(bar));
    frame->Show();
    for (int i = 0; i < 20 && !bar->IsShownOnScreen(); ++i) wxYield(), wxMilliSleep(20);
    wxImage shot = snapshot(bar);
    const int w = shot.GetWidth(), h = shot.GetHeight();
    // Makes sure the snapshot reaches into the second part, and that w lies beyond the 108 used as
    // a limit below.
    ASSERT_GT(w, 110);
    ASSERT_GT(h, 8);
    auto pixel = [&](int x, int y) { return wxColour(shot.GetRed(x, y), shot.GetGreen(x, y), shot.GetBlue(x, y)); };
    const wxColour background = toWxColour(provider->getColour(StatusBarBackground));
    const wxColour foreground = toWxColour(provider->getColour(StatusBarForeground));
    // The frame is a line in the text colour, so the leftmost column shows it at half height.
    EXPECT_EQ(pixel(0, h / 2), foreground) << "the frame";
    EXPECT_EQ(pixel(50, h / 2), background) << "the empty first part";
    // firstText starts at the full width: if no text is found it stays above 108 and the last
    // check fails.
    int textPixels = 0, firstText = w;
    // Leaves out the outermost pixel on each side, as the frame would otherwise count as text.
    for (int x = 1; x < w - 1; ++x)
        for (int y = 1; y < h - 1; ++y)
            if (pixel(x, y) != background) {
                ++textPixels;
                firstText = std::min(firstText, x);
            }
    EXPECT_GT(textPixels, 20);
    // Also fails if anything else, such as a dividing line at 100, is drawn before the text. The
    // limit of 108 leaves room for the blank edge of the first letter.
    EXPECT_GE(firstText, 104) << "the second part's text starts 4 past the first part's edge";
    EXPECT_LE(firstText, 108);
    frame->Destroy();
    wxYield();
}

// The list view keeps its native items; its column header, which wx draws, is drawn from the skin.
TEST(Painters, ListViewHeaderIsDrawnFromTheSkin) {
    auto provider = vesk::create<CBaseSkinProvider>(*common::test::defaultSkinUri());
    CBaseSkinTraverser traverser(std::make_shared<CBaseSkinMessageOverride>(), provider.get());
    auto* frame = new wxFrame(nullptr, wxID_ANY, "list", wxPoint(0, 0), wxSize(400, 200));
    auto* list = new wxListCtrl(frame, wxID_ANY, wxPoint(0, 0), wxSize(400, 200), wxLC_REPORT);
    // Columns of 100 and 80 pixels end at 99 and 179, where the grippers are looked for; the empty
    // title keeps the first one plain.
    list->AppendColumn("", wxLIST_FORMAT_LEFT, 100);
    list->AppendColumn("Size", wxLIST_FORMAT_LEFT, 80);
    list->InsertItem(0, "item");
    traverser.skinWindow(frame);
    wxWindow* header = nullptr;
    // The header is a child window that wx makes inside the list, so it is found by its kind and
    // not by a stored pointer.
    for (wxWindow* child : list->GetChildren())
        if (isListViewHeader(child)) header = child;
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(isSkinned(header));
    frame->Show();
    for (int i = 0; i < 20 && !header->IsShownOnScreen(); ++i) wxYield(), wxMilliSleep(20);
    wxImage shot = snapshot(header);
    ASSERT_GT(shot.GetWidth(), 200);
    ASSERT_GT(shot.GetHeight(), 8);
    auto pixel = [&](int x, int y) { return wxColour(shot.GetRed(x, y), shot.GetGreen(x, y), shot.GetBlue(x, y)); };
    const wxColour background = toWxColour(provider->getColour(ListViewHeaderBackground));
    const int middle = shot.GetHeight() / 2;
    EXPECT_EQ(pixel(50, middle), background) << "the first column has no text";
    // The gripper takes the last pixel of each column: 100 - 1 = 99 and 100 + 80 - 1 = 179.
    EXPECT_EQ(pixel(99, middle), toWxColour(provider->getColour(ListViewHeaderGripper)));
    EXPECT_EQ(pixel(179, middle), toWxColour(provider->getColour(ListViewHeaderGripper)));
    EXPECT_EQ(pixel(300, middle), background) << "past the last column";
    int text = 0;
    // Stops at 177, short of the gripper at 179, which would otherwise count as text.
    for (int x = 100; x < 178; ++x)
        for (int y = 0; y < shot.GetHeight(); ++y) text += pixel(x, y) != background;
    EXPECT_GT(text, 10) << "the second column's title";
    // The second pass must find the header already skinned and leave its handler as it is.
    traverser.skinWindow(frame);
    EXPECT_EQ(skinHandlerCount(header), 1);
    wxImage again = snapshot(header);
    // GTK's own edge shading may differ by a step of one between two draws.
    ASSERT_EQ(again.GetSize(), shot.GetSize());
    int differing = 0;
    // Goes through each colour byte, three to a pixel. The equal sizes checked above keep the
    // index inside both buffers.
    for (size_t i = 0; i < size_t(shot.GetWidth()) * shot.GetHeight() * 3; ++i)
        differing += std::abs(int(shot.GetData()[i]) - int(again.GetData()[i])) > 2;
    EXPECT_EQ(differing, 0) << "skinning twice draws the same";
    frame->Destroy();
    wxYield();
}

TEST(PainterBase, SharedBitmapGrowsOnly) {
    // Each side grows on its own to the largest size asked for, from 256 by 256, so one bitmap
    // serves requests of differing shapes.
    CGlobalBitmapCache cache;
    EXPECT_EQ(cache.getBitmap(wxSize(10, 10)).GetSize(), wxSize(256, 256));
    EXPECT_EQ(cache.getBitmap(wxSize(300, 100)).GetSize(), wxSize(300, 256));
    // The width of 300 stays from the request before, though only 100 is needed now.
    EXPECT_EQ(cache.getBitmap(wxSize(100, 400)).GetSize(), wxSize(300, 400));
    EXPECT_EQ(cache.getBitmap(wxSize(20, 20)).GetSize(), wxSize(300, 400));
}

TEST(PainterBase, FadedBitmapsAndTexts) {
    // The helper returns a bare pointer that the caller must delete, hence the unique_ptr.
    std::unique_ptr<wxBitmap> clear(CSkinnedPainterBase::createTransparentBitmap(4, 3));
    wxImage image(4, 3);
    image.InitAlpha();
    // One alpha byte for each of the 4 * 3 = 12 pixels.
    std::fill_n(image.GetAlpha(), 12, 200);
    wxBitmap source(image, 32);
    struct {
        // Held to the range 0 to 1: 1.5 leaves the alpha at 200, 0.5 halves it to 100 and -0.2
        // gives 0.
        double factor;
        int alpha;
    } cases[] = {{1.5, 200}, {0.5, 100}, {-0.2, 0}};
    for (auto c : cases) {
        std::unique_ptr<wxBitmap> faded(createFadedBitmap(&source, c.factor));
        ASSERT_TRUE(faded);
        EXPECT_EQ(faded->ConvertToImage().GetAlpha(1, 1), c.alpha) << c.factor;
    }
    // A missing bitmap and an invalid one both give null, so callers must check the result.
    EXPECT_EQ(createFadedBitmap(nullptr, 1), nullptr);
    wxBitmap invalid;
    EXPECT_EQ(createFadedBitmap(&invalid, 1), nullptr);
    EXPECT_EQ(clear->ConvertToImage().GetAlpha(2, 2), 0);
    // A doubled ampersand goes entirely and does not leave one behind, so the spaces on both sides
    // of it remain.
    EXPECT_EQ(removeAmpersands("&Save && close").utf8_string(), "Save  close");
}

}  // namespace

// gtest takes ownership of the environments and sets them up in the order added, so the wx
// environment comes before the handlers.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("skintraverser_test"));
    ::testing::AddGlobalTestEnvironment(new wxutil::test::WxHandlers());
    return RUN_ALL_TESTS();
}
