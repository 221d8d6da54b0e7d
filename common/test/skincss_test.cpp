// The skin's GTK style sheet: what it says, that GTK takes it, and that a skinned button shows it.
#include <gtest/gtest.h>

#include <cairo.h>
#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gtk_snapshot.h"
#include "common/skin/SkinCss.h"
#include "common/skin/SkinTraverser.h"
#include "skin_test_support.h"

using namespace common::skin;
using common::test::ScratchFolder;

namespace {

// Checks the style sheet at two levels: first as text that is searched and handed to GTK's parser,
// then as pixels drawn by live skinned widgets. The pixel tests share one path: build a provider
// and a traverser, fill a frame, skin it, show it, then let events run and draw the widget again
// until enough pixels match or the tries run out. The drawn pixels are compared with colours read
// from the same provider, so no skin colour is written into those tests. main sets up the private
// display before RUN_ALL_TESTS starts the wx environment.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Why GTK refuses the style sheet; empty when it takes it.
std::string gtkRefusal(const std::string& css) {
    // This provider is used for parsing alone and is never attached to a screen, so a sheet under
    // test cannot restyle the widgets of other tests.
    GtkCssProvider* gtkCss = gtk_css_provider_new();
    GError* error = nullptr;
    std::string refusal;
    // The fallback word keeps a failure that comes without an error object from looking like an
    // accepted sheet.
    if (!gtk_css_provider_load_from_data(gtkCss, css.c_str(), -1, &error)) refusal = error ? error->message : "refused";
    if (error) g_error_free(error);
    g_object_unref(gtkCss);
    return refusal;
}

TEST(SkinCss, SheetCarriesImagesMarginsColoursAndFont) {
    auto provider = vesk::create<CBaseSkinProvider>(*common::test::defaultSkinUri());
    const std::string css = makeSkinCss(*provider, "frameloom-skin-x");
    // The folder's path differs between machines, so the checks match the text before and after it
    // separately.
    EXPECT_TRUE(contains(css, "button.frameloom-skin-x { border-image: url(\"file:"));
    EXPECT_TRUE(contains(css, "button_normal.png\") 4 4 4 4 stretch"));
    EXPECT_TRUE(contains(css, "button.frameloom-skin-x:hover { border-image: url("));
    EXPECT_TRUE(contains(css, "button.frameloom-skin-x:disabled { color: #7a7a7a; }"));
    EXPECT_TRUE(contains(css, "checkbutton.frameloom-skin-x check:checked { -gtk-icon-source: url("));
    EXPECT_TRUE(contains(css, ".frameloom-skin-x { font-family: \"Arial\"; font-size: 9pt; }"));
    EXPECT_TRUE(contains(css, ".frameloom-skin-x scrollbar slider { border-image: url("));
    EXPECT_TRUE(contains(css, "scrollbarthumb.png\") 3 3 3 3 stretch"));
    EXPECT_TRUE(contains(css, ".frameloom-skin-x scrollbar.vertical button.down { -gtk-icon-source: url("));
    EXPECT_TRUE(contains(css, "notebook.frameloom-skin-x header arrow.up { -gtk-icon-source: url("));
    EXPECT_TRUE(contains(css, "choice_arrow.svg\"); background: none; border: none; min-width: 13px; min-height: 13px; "
                              "-gtk-icon-transform: rotate(180deg); }"));
    EXPECT_TRUE(contains(css, "textview.frameloom-skin-x text { background-color: #1f2226; }"));
    // Two stops at the same 50% make a hard edge: the upper half is one colour and the lower half
    // the other, with no blend.
    EXPECT_TRUE(contains(css, "linear-gradient(to bottom, #1a1c1f 50%, #4a5058 50%)"));
    EXPECT_EQ(gtkRefusal(css), "");
}

TEST(SkinCss, NegativeScaleMarginsCountAsNoneAndGTKTakesTheSheet) {
    // A skin from elsewhere may give any margins: GTK refused a whole sheet for one negative border.
    ScratchFolder folder;
    // The skin is drawn into a scratch folder so that its skin.xml can be edited without touching
    // the default skin.
    ASSERT_TRUE(common::test::makeSkinWithout(folder, "Nothing"));
    std::ifstream in(folder.path() + "/skin.xml");
    // The extra parentheses keep this from being parsed as the declaration of a function named
    // xml.
    std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string margins = "name=\"Button_Normal\" value=\"button_normal.png\" scalemargins=\"4,4,4,4\"";
    // Without a match, replace() would throw for a position past the end; the assertion stops with
    // a clear failure when the generated entry reads differently.
    ASSERT_NE(xml.find(margins), std::string::npos);
    xml.replace(xml.find(margins), margins.size(), "name=\"Button_Normal\" value=\"button_normal.png\" scalemargins=\"-1,4,-7,4\"");
    folder.write("skin.xml", xml);
    auto provider = vesk::create<CBaseSkinProvider>(*folder.uri());
    const SkinImageInfo info = provider->getImage(Button_Normal);
    // The file gives left, top, right, bottom: -1,4,-7,4 becomes 0,4,0,4, with the valid values
    // kept.
    EXPECT_EQ((std::vector<int>{info.left, info.top, info.right, info.bottom}), (std::vector<int>{0, 4, 0, 4}));
    const std::string css = makeSkinCss(*provider, "m");
    // CSS lists the sides as top, right, bottom, left, so the same margins appear here as 4 0 4 0.
    EXPECT_TRUE(contains(css, "button_normal.png\") 4 0 4 0 stretch")) << css;
    EXPECT_EQ(gtkRefusal(css), "");
}

TEST(SkinCss, ControlCharactersOfASkinsTextsAreEscapedForGTK) {
    // A form feed ends a CSS string as a line break does: GTK refused the whole sheet for one in a name.
    ScratchFolder folder;
    ASSERT_TRUE(common::test::makeSkinWithout(folder, "Nothing"));
    std::ifstream in(folder.path() + "/skin.xml");
    std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // One edit goes into a font name and the other into an image's file name, two different places
    // where skin text enters the sheet.
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"face=\"Arial\"", "face=\"Ari\fal\""},
                                          {"value=\"button_normal.png\"", "value=\"button_\fnormal.png\""}}) {
        ASSERT_NE(xml.find(from), std::string::npos) << from;
        xml.replace(xml.find(from), from.size(), to);
    }
    folder.write("skin.xml", xml);
    auto provider = vesk::create<CBaseSkinProvider>(*folder.uri());
    const std::string css = makeSkinCss(*provider, "f");
    // The form feed is written as the hex escape \c, and the space after it ends the escape.
    // Without that space the following "a" would be read as another hex digit, giving \ca.
    EXPECT_TRUE(contains(css, "font-family: \"Ari\\c al\"")) << css;
    EXPECT_EQ(gtkRefusal(css), "");
}

TEST(SkinCss, SkinLackingHoverLeavesTheHoverRuleOut) {
    ScratchFolder folder;
    ASSERT_TRUE(common::test::makeSkinWithout(folder, "Button_Hover"));
    // The recorder has to be listening before the provider is made, because the missing image is
    // reported during construction.
    common::test::ScopedLog log;
    auto provider = vesk::create<CBaseSkinProvider>(*folder.uri());
    EXPECT_NE(log.recorder->text.find("lacks image Button_Hover"), std::string::npos) << log.recorder->text;
    // An image the skin does not define throws on look-up, so the sheet has to be built without
    // it.
    EXPECT_THROW(provider->getImage(Button_Hover), std::out_of_range);
    const std::string css = makeSkinCss(*provider, "k");
    EXPECT_FALSE(contains(css, "button.k:hover"));
    // The pressed state has its own image, so its rule stays when the hover rule is dropped.
    EXPECT_TRUE(contains(css, "button.k:active"));
}

TEST(SkinCss, TwoProvidersTwoClasses) {
    auto a = vesk::create<CBaseSkinProvider>(*common::test::defaultSkinUri());
    auto b = vesk::create<CBaseSkinProvider>(*common::test::defaultSkinUri());
    // Both providers read the same folder, so the class must depend on the provider object and not
    // on the skin's path.
    EXPECT_NE(skinStyleClass(a.get()), skinStyleClass(b.get()));
    EXPECT_EQ(skinStyleClass(a.get()), skinStyleClass(a.get()));
}

// Runs pending GTK and wx events in 15 rounds with a 20 ms pause after each, at least 300 ms in
// all. The pauses give the X server and GTK's timers time to produce further events, which a
// single drain of the queue would miss.
void settle() {
    for (int i = 0; i < 15; ++i) {
        while (gtk_events_pending()) gtk_main_iteration_do(false);
        wxYield();
        wxMilliSleep(20);
    }
}

// Along the middle row, inside the margins, the nine-sliced fill keeps the image's middle colour.
bool showsImage(vesk::gui::IBaseSkinProvider& provider, int image, wxWindow* window, std::string& why) {
    // The caller owns the bitmap that loadSkinImage returns, so it is deleted once its pixels are
    // copied into a wxImage.
    auto [bitmap, margins] = loadSkinImage(provider, image);
    wxImage skin = bitmap->ConvertToImage();
    delete bitmap;
    // The widget draws itself into an image: other windows on the shared display cannot cover it.
    auto* widget = static_cast<GtkWidget*>(window->GetHandle());
    const wxRect rect(0, 0, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget));
    // A widget that has not been laid out yet has a tiny size. Reporting that as "not shown" lets
    // the polling loops try again.
    if (rect.width <= 16 || rect.height <= 16) {
        why = "not allocated yet";
        return false;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, rect.width, rect.height);
    cairo_t* cr = cairo_create(surface);
    gtk_widget_draw(widget, cr);
    cairo_destroy(cr);
    // Cairo may hold drawing back, so the surface is flushed before its memory is read directly.
    cairo_surface_flush(surface);
    wxImage got(rect.width, rect.height);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows may be padded, so a row starts at y times the stride and not at y times four times the
    // width.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x) {
            // An RGB24 pixel is a 32-bit number in the machine's byte order with red in bits 16 to
            // 23. Read as a whole number, 0x00102030 gives red 0x10, green 0x20 and blue 0x30 on
            // any machine.
            const uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * stride + 4 * x);
            got.SetRGB(x, y, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        }
    cairo_surface_destroy(surface);
    // Each call overwrites the file, so after a run it holds the last picture taken.
    if (std::getenv("SKIN_SHOT")) got.SaveFile(std::getenv("SKIN_SHOT"), wxBITMAP_TYPE_PNG);
    const int cx = skin.GetWidth() / 2, cy = skin.GetHeight() / 2;
    const wxColour want(skin.GetRed(cx, cy), skin.GetGreen(cx, cy), skin.GetBlue(cx, cy));
    const int y = rect.height / 2;
    // An eighth is left out at each end to stay clear of the margins. A widget 120 pixels wide is
    // sampled at x = 15, 23 and so on up to 103.
    for (int x = rect.width / 8; x < rect.width - rect.width / 8; x += 8) {
        // The differences of the three channels are added up: 9 in each gives 27 and passes, 10 in
        // each gives 30 and fails.
        const int d = std::abs(got.GetRed(x, y) - want.Red()) + std::abs(got.GetGreen(x, y) - want.Green()) +
                      std::abs(got.GetBlue(x, y) - want.Blue());
        if (d >= 30) {
            why = "at " + std::to_string(x) + ": " + wxColour(got.GetRed(x, y), got.GetGreen(x, y), got.GetBlue(x, y))
                                                       .GetAsString(wxC2S_HTML_SYNTAX).utf8_string()
                + " instead of " + want.GetAsString(wxC2S_HTML_SYNTAX).utf8_string();
            return false;
        }
    }
    return true;
}

// What GTK draws for the window; SKIN_SHOT names a file that keeps it.
wxImage snapshot(wxWindow* window) {
    wxImage image = gtkSnapshot(window);
    if (std::getenv("SKIN_SHOT")) image.SaveFile(std::getenv("SKIN_SHOT"), wxBITMAP_TYPE_PNG);
    return image;
}

// Counts the pixels in the area whose channel differences from the colour add up to less than the
// tolerance. The area is clipped to the image, so a strip that starts left of a narrow picture is
// fine. GetRight() and GetBottom() name the last pixel inside the area, hence the added one. The
// comparison binds more loosely than the sums, so each pixel adds 0 or 1.
int near(const wxImage& image, const wxRect& area, const wxColour& colour, int tolerance) {
    int count = 0;
    for (int x = std::max(area.x, 0); x < std::min(area.GetRight() + 1, image.GetWidth()); ++x)
        for (int y = std::max(area.y, 0); y < std::min(area.GetBottom() + 1, image.GetHeight()); ++y)
            count += std::abs(image.GetRed(x, y) - colour.Red()) + std::abs(image.GetGreen(x, y) - colour.Green()) +
                         std::abs(image.GetBlue(x, y) - colour.Blue()) < tolerance;
    return count;
}

// Reads one pixel from the centre of a skin image, away from its edges, as the colour to look for
// on screen. The smart pointer frees the bitmap that loadSkinImage hands over.
wxColour middleColour(vesk::gui::IBaseSkinProvider& provider, int image) {
    auto [bitmap, margins] = loadSkinImage(provider, image);
    std::unique_ptr<wxBitmap> owned(bitmap);
    wxImage i = owned->ConvertToImage();
    return wxColour(i.GetRed(i.GetWidth() / 2, i.GetHeight() / 2), i.GetGreen(i.GetWidth() / 2, i.GetHeight() / 2),
                    i.GetBlue(i.GetWidth() / 2, i.GetHeight() / 2));
}

// A list box and a tree that scroll show the skin's scroll bar: its track colour and the thumb image.
TEST(SkinCss, ScrollBarShowsTheSkinsTrackAndThumb) {
    auto provider = vesk::create<CBaseSkinProvider>(*common::test::defaultSkinUri());
    CBaseSkinTraverser traverser(std::make_shared<CBaseSkinMessageOverride>(), provider.get());
    const wxColour thumb = middleColour(*provider, ScrollbarThumb);
    const wxColour track = toWxColour(provider->getColour(ScrollbarBackground));
    for (const char* kind : {"list box", "tree"}) {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "scroll", wxPoint(0, 0), wxSize(200, 150));
        wxWindow* scrolled = nullptr;
        if (std::string(kind) == "tree") {
            auto* tree = new wxTreeCtrl(frame, wxID_ANY, wxPoint(0, 0), wxSize(200, 150));
            const wxTreeItemId root = tree->AddRoot("root");
            // A hundred rows cannot fit in a window 150 pixels high, so a scroll bar has to
            // appear.
            for (int i = 0; i < 100; ++i) tree->AppendItem(root, wxString::Format("item %d", i));
            // A collapsed root would leave a single row and nothing to scroll.
            tree->Expand(root);
            scrolled = tree;
        } else {
            auto* list = new wxListBox(frame, wxID_ANY, wxPoint(0, 0), wxSize(200, 150));
            for (int i = 0; i < 100; ++i) list->Append(wxString::Format("item %d", i));
            scrolled = list;
        }
        traverser.skinWindow(frame);
        frame->Show();
        int thumbPixels = 0, trackPixels = 0;
        // Polls until both counts reach 40. With at least 300 ms per round, a failing run takes 30
        // seconds or more before it gives up.
        for (int i = 0; i < 100 && (thumbPixels < 40 || trackPixels < 40); ++i) {
            settle();
            const wxImage shot = snapshot(scrolled);
            // The scroll bar is looked for in the 16 pixels at the right edge; for a picture 200
            // wide that is x = 184 to 199.
            const wxRect bar(shot.GetWidth() - 16, 0, 16, shot.GetHeight());
            thumbPixels = near(shot, bar, thumb, 24);
            trackPixels = near(shot, bar, track, 12);
        }
        EXPECT_GE(thumbPixels, 40) << kind << ": the thumb";
        EXPECT_GE(trackPixels, 40) << kind << ": the track";
        frame->Destroy();
        wxYield();
    }
}

// Text fields, read-only ones too, show the edit colours.
TEST(SkinCss, TextFieldsShowTheEditColours) {
    auto provider = vesk::create<CBaseSkinProvider>(*common::test::defaultSkinUri());
    CBaseSkinTraverser traverser(std::make_shared<CBaseSkinMessageOverride>(), provider.get());
    auto* frame = new wxFrame(nullptr, wxID_ANY, "edit", wxPoint(0, 0), wxSize(300, 200));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The multi-line field is a different GTK widget from the single-line ones, so it depends on
    // different rules in the sheet.
    wxTextCtrl* fields[] = {new wxTextCtrl(frame, wxID_ANY, "MMMM"),
                            new wxTextCtrl(frame, wxID_ANY, "MMMM", wxDefaultPosition, wxDefaultSize, wxTE_READONLY),
                            new wxTextCtrl(frame, wxID_ANY, "MMMM", wxDefaultPosition, wxSize(200, 60), wxTE_MULTILINE)};
    for (auto* f : fields) sizer->Add(f, 0, wxEXPAND);
    frame->SetSizer(sizer);
    traverser.skinWindow(frame);
    frame->Show();
    frame->Layout();
    const wxColour background = toWxColour(provider->getColour(EditBackground));
    const wxColour foreground = toWxColour(provider->getColour(EditForeground));
    for (auto* field : fields) {
        int ground = 0, text = 0;
        for (int i = 0; i < 100 && (ground < 100 || text < 5); ++i) {
            settle();
            const wxImage shot = snapshot(field);
            const wxRect all(0, 0, shot.GetWidth(), shot.GetHeight());
            ground = near(shot, all, background, 6);
            // Smoothed letter edges blend into the background, so the text gets a wider tolerance
            // than the ground and needs just five matching pixels.
            text = near(shot, all, foreground, 30);
        }
        // The style flag in the message tells which of the three fields failed.
        EXPECT_GE(ground, 100) << field->GetWindowStyleFlag();
        EXPECT_GE(text, 5) << field->GetWindowStyleFlag();
    }
    frame->Destroy();
    wxYield();
}

// A tab row too long for its notebook gets GTK's arrows, which show the up-down control's images.
TEST(SkinCss, OverflowingTabRowShowsTheUpDownImages) {
    auto provider = vesk::create<CBaseSkinProvider>(*common::test::defaultSkinUri());
    CBaseSkinTraverser traverser(std::make_shared<CBaseSkinMessageOverride>(), provider.get());
    auto* frame = new wxFrame(nullptr, wxID_ANY, "tabs", wxPoint(0, 0), wxSize(220, 150));
    auto* book = new wxNotebook(frame, wxID_ANY, wxPoint(0, 0), wxSize(220, 150));
    // Twelve tabs are far too wide for 220 pixels, which makes the row overflow.
    for (int i = 0; i < 12; ++i) book->AddPage(new wxPanel(book), wxString::Format("Page %d", i));
    traverser.skinWindow(frame);
    frame->Show();
    const wxColour arrow = middleColour(*provider, UpDownButton_Background_Normal);
    const wxColour header = toWxColour(provider->getColour(TabsheetHeaderBackground));
    int arrowPixels = 0, headerPixels = 0;
    for (int i = 0; i < 100 && (arrowPixels < 20 || headerPixels < 20); ++i) {
        settle();
        const wxImage shot = snapshot(book);
        // The search is limited to the top 30 rows, where the tabs are, so the pages below cannot
        // supply matching pixels.
        const wxRect row(0, 0, shot.GetWidth(), 30);
        arrowPixels = near(shot, row, arrow, 12);
        headerPixels = near(shot, row, header, 6);
    }
    EXPECT_GE(arrowPixels, 20);
    EXPECT_GE(headerPixels, 20);
    frame->Destroy();
    wxYield();
}

// The skinned button shows Button_Normal nine-sliced, not GTK's own button, and the images of the
// hover, pressed and disabled states in those states.
TEST(SkinCss, SkinnedButtonShowsTheSkinImage) {
    auto provider = vesk::create<CBaseSkinProvider>(*common::test::defaultSkinUri());
    CBaseSkinTraverser traverser(std::make_shared<CBaseSkinMessageOverride>(), provider.get());
    auto* frame = new wxFrame(nullptr, wxID_ANY, "css", wxPoint(0, 0), wxSize(200, 100));
    // The empty label matters: showsImage compares the middle row, where text would count as wrong
    // pixels.
    auto* button = new wxButton(frame, wxID_ANY, "", wxPoint(10, 10), wxSize(120, 40));
    traverser.skinWindow(frame);
    frame->Show();
    settle();
    auto* widget = static_cast<GtkWidget*>(button->GetHandle());
    EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(widget), skinStyleClass(provider.get()).c_str()));

    // A loaded machine may take a while to map and draw the first window.
    std::string why;
    bool shown = false;
    // The drawing is checked first and events run only after a miss, so the loop ends at the first
    // match.
    for (int i = 0; i < 100 && !(shown = showsImage(*provider, Button_Normal, button, why)); ++i) settle();
    EXPECT_TRUE(shown) << why;
    // The pointer, a press and disabling reach GTK as state flags.
    const struct {
        GtkStateFlags flag;
        int image;
    } states[] = {{GTK_STATE_FLAG_PRELIGHT, Button_Hover},
                  {GtkStateFlags(GTK_STATE_FLAG_PRELIGHT | GTK_STATE_FLAG_ACTIVE), Button_Pressed},
                  {GTK_STATE_FLAG_INSENSITIVE, Button_Disabled}};
    for (const auto& state : states) {
        // The last argument clears the flags set before, so each state is tested by itself and not
        // on top of the previous one.
        gtk_widget_set_state_flags(widget, state.flag, true);
        settle();
        EXPECT_TRUE(showsImage(*provider, state.image, button, why)) << skinImageName(state.image) << ": " << why;
    }
    // The normal state is the value zero; together with clearing, this removes the flags of the
    // disabled state, which would keep the button from reacting to the pointer.
    gtk_widget_set_state_flags(widget, GTK_STATE_FLAG_NORMAL, true);
    settle();

    // The real pointer (on this test's own X server): over the button it shows Button_Hover, pressed
    // Button_Pressed, and off the window Button_Normal again.
    wxUIActionSimulator simulator;
    // The simulator works in screen coordinates. Half of the button's 120 by 40 size is added to
    // its corner, which puts the pointer at its middle.
    simulator.MouseMove(button->GetScreenRect().GetPosition() + wxPoint(60, 20));
    bool hover = false;
    for (int i = 0; i < 50 && !(hover = showsImage(*provider, Button_Hover, button, why)); ++i) settle();
    EXPECT_TRUE(hover) << "under the pointer: " << why;
    simulator.MouseDown();
    bool pressed = false;
    for (int i = 0; i < 50 && !(pressed = showsImage(*provider, Button_Pressed, button, why)); ++i) settle();
    EXPECT_TRUE(pressed) << "pressed: " << why;
    // The button is released and events run before the pointer moves away, so the last check sees
    // a plain departure and not a drag.
    simulator.MouseUp();
    settle();
    // This point is well clear of the 200 by 100 frame that was asked for at the screen's corner.
    simulator.MouseMove(wxPoint(900, 700));
    bool normal = false;
    for (int i = 0; i < 50 && !(normal = showsImage(*provider, Button_Normal, button, why)); ++i) settle();
    EXPECT_TRUE(normal) << "pointer gone: " << why;
    frame->Destroy();
    wxYield();
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // A local of main, so it lives until all tests have finished. It must come before
    // RUN_ALL_TESTS, where the wx environment is set up.
    vesk::test::CPrivateDisplay display;
    common::test::usePrivateDisplay(display);
    ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("skincss_test"));
    ::testing::AddGlobalTestEnvironment(new wxutil::test::WxHandlers());
    return RUN_ALL_TESTS();
}
