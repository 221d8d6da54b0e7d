// The editor's skinned controls on a real screen: made by name from a layout, clicked through
// wxUIActionSimulator, their states, faces, labels and sizes, the splitter, the check list, the
// clickable bitmap and the rich-text buffer factory.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <gtk/gtk.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include "../../../vesk/test/private_display.h"
#include "../../../vesk/test/pump_support.h"
#include "common/components/wx/XmlHandlers.h"
#include "med/controls/DivadAvidavSplitterWindow.h"
#include "med/controls/EditorButtons.h"
#include "med/controls/EditorControls.h"
#include "med/controls/EditorXmlHandlers.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/project/ProjectParts.h"
#include "med/services/SkinManager.h"
#include "med_test_support.h"
#include "vesk/LogManager.h"

namespace {

namespace fs = std::filesystem;
// Filled in through runInPrivateHome, which main hands it to. CheckListMeasuresInTheSkinFont
// builds a skin folder of its own below it.
fs::path g_root;
const wxString kSkin = MED_BIN_DIR "/skins/default";

// Gathers each message as one "component: text" line, so that a test can count how often something
// was reported. The level picks the overload but is not written down, so a warning and an error
// with the same words look alike here.
class CLogText : public vesk::CObject, public virtual vesk::ILog {
public:
    std::string text;
    void setLineFormat(const vesk::String&, const vesk::String&) override {}
    void setLevel(int32_t) override {}
    int32_t getLevel() override { return 0; }
    void log(int32_t, const vesk::String& c, const vesk::String& t, int64_t) override {
        text += c.toStdString() + ": " + t.toStdString() + "\n";
    }
    void debug(const vesk::String& c, const vesk::String& t) override { log(0, c, t, -1); }
    void info(const vesk::String& c, const vesk::String& t) override { log(1, c, t, -1); }
    void warning(const vesk::String& c, const vesk::String& t) override { log(2, c, t, -1); }
    void error(const vesk::String& c, const vesk::String& t) override { log(3, c, t, -1); }
    void error(const vesk::String& c, const vesk::CException& e) override { log(3, c, e.getText(), -1); }
};

// The search goes on one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

wxColour at(const wxImage& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Runs a drawing function on an off-screen bitmap and returns the pixels. The bitmap starts out
// black, so a pixel the function leaves out reads as black and not as leftover memory.
template <class Draw>
wxImage drawn(const wxSize& size, Draw draw) {
    wxBitmap bitmap(size);
    {
        // The DC lives in a block of its own because the bitmap has to be deselected before
        // ConvertToImage may read it.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        draw(dc);
    }
    return bitmap.ConvertToImage();
}

class EditorControls : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests click several times in quick succession. With a limit of 1 ms GTK does not join
        // two of those clicks into a double click.
        g_object_set(gtk_settings_get_default(), "gtk-double-click-time", 1, nullptr);
        med::CSkinManager::resetSkinFileIndex();
        // Puts a manager on the shipped skin in the global slot, where skinManager() and the
        // controls look for it. It has to stand before the first control is made. The empty second
        // name leaves it without a skin provider.
        skin = std::make_unique<med::test::ScopedGlobal<med::CSkinManager>>(
            vesk::create<med::CSkinManager>(wxFileName::DirName(kSkin), wxFileName()));
        log = vesk::create<CLogText>();
        vesk::getGlobal<vesk::ILogManager>()->addLog("", log.get());
        frame = new wxFrame(nullptr, wxID_ANY, "controls", wxPoint(0, 0), wxSize(600, 500));
    }
    void TearDown() override {
        // Destroy only queues a top-level window for deletion. The event loop run by settle()
        // deletes it together with the controls made on it, while the skin manager they took their
        // pictures from is still there.
        if (frame) frame->Destroy();
        settle();
        vesk::getGlobal<vesk::ILogManager>()->removeLog("", log.get());
        skin.reset();
        med::CSkinManager::resetSkinFileIndex();
    }
    // Waits for the window to be on screen, then gives the first paint and layout events time to
    // run. The result of the wait is dropped, so a window that stays away shows up in the test's
    // own checks.
    void show() {
        frame->Show();
        vesk::test::pumpEvents([&] { return frame->IsShownOnScreen(); }, 5000, true);
        settle();
    }
    // The condition is never met, so the pump runs for its full limit of 30. It serves where there
    // is no state to wait for.
    static void settle() { vesk::test::pumpEvents([] { return false; }, 30, true); }
    med::CSkinManager& skinManager() { return *vesk::getGlobal<med::CSkinManager>(); }
    wxBitmap skinPicture(const char* name) { return skinManager().loadBitmap(name)->getBitmap(); }
    // The same pixels as the shipped picture.
    bool shows(const wxBitmap& bitmap, const char* name) {
        // The sizes are compared first, because std::equal reads as many bytes from the second
        // picture as the first one has: 3 per pixel, so 300 for 10 x 10. Alpha is not part of
        // GetData, so two pictures that differ only in transparency count as equal.
        const wxImage a = bitmap.ConvertToImage(), b = skinPicture(name).ConvertToImage();
        return a.GetSize() == b.GetSize() &&
               std::equal(a.GetData(), a.GetData() + 3 * a.GetWidth() * a.GetHeight(), b.GetData());
    }

    // A pointer and not a plain member, so that SetUp and TearDown decide when the skin comes and
    // goes relative to the frame.
    std::unique_ptr<med::test::ScopedGlobal<med::CSkinManager>> skin;
    vesk::P<CLogText> log;
    wxFrame* frame = nullptr;
};

wxPanel* loadLayout(wxWindow* parent) {
    // The XRC resource object is shared by the whole process, so handlers and layout go in once,
    // however many panels are made. HundredDialogsComeAndGo relies on that. The flag takes the
    // result of Load, so after a failure the next call goes through the setup again.
    static bool loaded = false;
    if (!loaded) {
        wxXmlResource::Get()->InitAllHandlers();
        // InitAllHandlers knows only the wx classes. The two calls that follow add the program's
        // own, which LoadPanel needs to build the controls named in the layout.
        common::components::wx::addBitmapControlXmlHandler();
        med::addEditorControlsXmlHandler();
        loaded = wxXmlResource::Get()->Load(MED_TEST_DATA "/editor_controls.xrc");
    }
    return wxXmlResource::Get()->LoadPanel(parent, "EditorControls");
}

TEST_F(EditorControls, LayoutMakesEveryClassAndClicksSendTheirEvents) {
    wxPanel* panel = loadLayout(frame);
    ASSERT_NE(panel, nullptr);
    const struct {
        const char* name;
        const char* cls;
    } made[] = {{"bitmap", "CDivadAvidavBitmapButton"},
                {"bitmaptoggle", "CDivadAvidavBitmapToggleButton"},
                {"labeled", "CLabeledBitmapButton"},
                {"labeledtoggle", "CLabeledBitmapToggleButton"},
                {"blinking", "CBlinkingBitmapButton"},
                {"movie", "CDivadAvidavButton"},
                {"highlighted", "CDivadAvidavButtonHighlighted"},
                {"ok", "CDivadAvidavButtonOk"},
                {"small", "CDivadAvidavButtonSmall"},
                {"picture", "CClickableStaticBitmap"},
                {"splitter", "CDivadAvidavSplitterWindow"},
                {"footer", "CDivadAvidavPanel"}};
    for (const auto& m : made) {
        wxWindow* window = wxWindow::FindWindowByName(m.name, panel);
        ASSERT_NE(window, nullptr) << m.name;
        // Compares the run-time class, not what a cast would accept: a handler that made the base
        // class CDivadAvidavButton for "ok" would pass a wxDynamicCast but fail here.
        EXPECT_EQ(wxString(window->GetClassInfo()->GetClassName()), m.cls) << m.name;
    }
    auto* toggle = wxDynamicCast(wxWindow::FindWindowByName("labeledtoggle", panel), med::CLabeledBitmapToggleButton);
    EXPECT_TRUE(toggle->GetValue()) << "checked from the layout";
    // 0x12 is the style that MovieButtonStylesFacesAndColours ties to the blue faces.
    EXPECT_EQ(wxDynamicCast(wxWindow::FindWindowByName("ok", panel), med::CDivadAvidavButton)->getButtonStyle(), 0x12);
    EXPECT_EQ(wxWindow::FindWindowByName("movie", panel)->GetLabel(), "&Movie");

    auto* picture = wxDynamicCast(wxWindow::FindWindowByName("picture", panel), med::CClickableStaticBitmap);
    // The control gets a bitmap of a known size, so that the click 5 pixels in from its corner
    // lands on it.
    wxImage red(16, 16);
    red.SetRGB(wxRect(0, 0, 16, 16), 255, 0, 0);
    picture->SetBitmap(wxBitmap(red));

    // The new bitmap can change what the layout gives each control, so the panel is sized and laid
    // out again before screen positions are read from it.
    frame->SetClientSize(600, 500);
    panel->SetSize(frame->GetClientSize());
    panel->Layout();
    show();

    std::vector<std::string> heard;
    // Command events travel from a control up to its parents, so one handler on the panel hears
    // every control. It notes the kind of event next to the name, which tells a push button from a
    // toggle.
    for (auto type : {wxEVT_BUTTON, wxEVT_TOGGLEBUTTON})
        panel->Bind(type, [&](wxCommandEvent& e) {
            heard.push_back(std::string(e.GetEventType() == wxEVT_BUTTON ? "button " : "toggle ") +
                            static_cast<wxWindow*>(e.GetEventObject())->GetName().utf8_string());
        });
    wxUIActionSimulator simulator;
    for (const char* name : {"bitmap", "bitmaptoggle", "labeled", "labeledtoggle", "blinking", "movie", "ok", "picture"}) {
        wxWindow* window = wxWindow::FindWindowByName(name, panel);
        // The count before the click is what the wait below compares with, so an event left from
        // an earlier control is not taken for this one's.
        const size_t before = heard.size();
        const wxPoint target = window->GetScreenRect().GetPosition() + wxPoint(5, 5);
        simulator.MouseMove(target);
        // The simulated move reaches the program through the X server. Clicking before the pointer
        // has arrived could hit the previous control, and settle() then lets the enter and motion
        // events through.
        vesk::test::pumpEvents([&] { return wxGetMousePosition() == target; }, 3000, true);
        settle();
        simulator.MouseClick();
        EXPECT_TRUE(vesk::test::pumpEvents([&] { return heard.size() > before; }, 3000, true)) << name;
    }
    // Comparing the whole list proves more than the waits do: the order is right, each click sent
    // one event, and no toggle sent a button event as well.
    EXPECT_EQ(heard, (std::vector<std::string>{"button bitmap", "toggle bitmaptoggle", "button labeled",
                                               "toggle labeledtoggle", "button blinking", "button movie",
                                               "button ok", "button picture"}));
    // The layout had it checked, so the one click has to clear it.
    EXPECT_FALSE(toggle->GetValue());
}

TEST_F(EditorControls, ClickableBitmapWithoutParentDoesNothing) {
    // Made without Create, so no window owns it and the test deletes it itself.
    auto* picture = new med::CClickableStaticBitmap();
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    picture->onLeftDown(down);  // no parent: nothing to post to, and no crash
    delete picture;
    auto* child = new med::CClickableStaticBitmap(frame, 42, wxBitmap(8, 8));
    int clicks = 0;
    frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) {
        // Adds 1 only when both the id and the sender are right, so a click event with a wrong
        // source leaves the count at 0.
        clicks += e.GetId() == 42 && e.GetEventObject() == child;
    });
    // The handler is called directly, with no event loop in between. That is what lets the next
    // line tell a posted event from a sent one: a sent one would have raised the count before
    // onLeftDown returned.
    child->onLeftDown(down);
    EXPECT_EQ(clicks, 0) << "posted, not sent";
    settle();
    EXPECT_EQ(clicks, 1);
}

// The record a state draws with, by the background bitmap it shows.
template <class Button>
const wxBitmap* shownBitmap(Button& button, int state) {
    // getEffectiveState applies the fallback rules. Callers compare the address it leads to, which
    // tells apart bitmaps of the same size and content.
    return button.getStateManager()->getEffectiveState(state)->getBitmap();
}

TEST_F(EditorControls, StatesFallBackAsDesigned) {
    // Three bitmaps with nothing drawn on them are enough, since the checks look at addresses and
    // not at pixels.
    wxBitmap zero(10, 10), one(10, 10), five(10, 10);
    auto* push = new med::CDivadAvidavBitmapButton(frame, wxID_ANY, "p");
    push->setStateBitmap(0, &zero, false);
    push->setStateBitmap(1, &one, false);
    // States 2, 3 and 4 have no bitmap and go back to state 0, not to the nearest lower one, which
    // would be 1.
    const struct {
        int state;
        const wxBitmap* expected;
    } pushCases[] = {{0, &zero}, {1, &one}, {2, &zero}, {3, &zero}, {4, &zero}};
    for (const auto& c : pushCases) EXPECT_EQ(shownBitmap(*push, c.state), c.expected) << c.state;

    auto* toggle = new med::CDivadAvidavBitmapToggleButton(frame, wxID_ANY, "t");
    toggle->setStateBitmap(0, &zero, false);
    // The fallback has two steps here: state 8 goes to 5, and once 5 has lost its bitmap, on to 0.
    toggle->setStateBitmap(5, &five, false);
    EXPECT_EQ(shownBitmap(*toggle, 8), &five) << "checked pressed takes checked";
    toggle->setStateBitmap(5, nullptr, false);
    EXPECT_EQ(shownBitmap(*toggle, 8), &zero) << "and without checked, normal";

    auto* blinking = new med::CBlinkingBitmapButton(frame, wxID_ANY, "b");
    EXPECT_EQ(blinking->getStateCount(), 10);
    wxBitmap states[10];
    for (int s = 0; s < 5; ++s) {
        states[s] = wxBitmap(4, 4);
        blinking->setStateBitmap(s, &states[s], false);
    }
    // The upper five states mirror the lower five while they have no bitmaps of their own: state 5
    // shows states[0], state 7 shows states[2] and state 9 shows states[4].
    for (int s = 5; s < 10; ++s) EXPECT_EQ(shownBitmap(*blinking, s), s == 5 ? &states[0] : &states[s - 5]) << s;
    // Blinking shifts the state by 5 and keeps what lies below, so state 0 turns into 5 and back.
    // No events are pumped between the calls, so each change has to come from the call itself and
    // not from a timer.
    const int plain = blinking->getCurrentState();
    blinking->toggleBlink();
    EXPECT_EQ(blinking->getCurrentState(), plain + 5);
    blinking->toggleBlink();
    EXPECT_EQ(blinking->getCurrentState(), plain);
    blinking->setBlinking(1);
    EXPECT_EQ(blinking->getCurrentState(), plain + 5);
    blinking->setBlinking(0);
    EXPECT_EQ(blinking->getCurrentState(), plain);

    // The labelled ones: the shipped faces by state.
    auto* labeled = new med::CLabeledBitmapToggleButton(frame, wxID_ANY, "Labelled");
    // Pairs a state with the kept face it draws. State 7 is 5 + 2 and takes face 5, just as state
    // 2 takes face 0, while 6, 8 and 9 have faces of their own.
    const struct {
        int state;
        int face;
    } labelCases[] = {{6, 6}, {7, 5}, {2, 0}, {9, 9}, {8, 8}};
    for (const auto& c : labelCases)
        EXPECT_EQ(shownBitmap(*labeled, c.state), &labeled->keptBitmaps().at(c.face)->getBitmap()) << c.state;
    EXPECT_TRUE(shows(labeled->keptBitmaps().at(6)->getBitmap(), "64x64_button_bg_checked_hover.png"));
    EXPECT_TRUE(shows(labeled->keptBitmaps().at(5)->getBitmap(), "64x64_button_bg_checked.png"));
    // Proves that the two checked pictures differ in their pixels. If they were equal, the two
    // checks above would also pass with the faces swapped.
    EXPECT_FALSE(shows(labeled->keptBitmaps().at(5)->getBitmap(), "64x64_button_bg_checked_hover.png"));
    auto* labeledPush = new med::CLabeledBitmapButton(frame, wxID_ANY, "Labelled");
    EXPECT_EQ(shownBitmap(*labeledPush, 2), &labeledPush->keptBitmaps().at(0)->getBitmap()) << "focus looks normal";
    // The text colour goes by state as well: palette entry 43 for state 4 and 42 for state 0.
    EXPECT_EQ(labeledPush->getStateManager()->getEffectiveState(4)->getTextColour(), skinManager().getColour(43));
    EXPECT_EQ(labeledPush->getStateManager()->getEffectiveState(0)->getTextColour(), skinManager().getColour(42));
}

// A state can draw from a skin entry or from a plain bitmap. The kept maps hold the entries by
// state number, and an entry has to leave its map once a plain setter takes its place.
TEST_F(EditorControls, KeptSkinEntriesGoWithPlainSetters) {
    auto* button = new med::CDivadAvidavBitmapButton(frame, wxID_ANY, "k");
    auto entry = skinManager().loadBitmap("moviebutton_normal.png");
    button->setStateSkinBitmap(1, entry, wxPoint(2, 2), wxPoint(2, 2));
    button->setStateSkinIcon(1, entry, wxPoint(0, 0), 0x100);
    button->setStateSkinBadge(1, entry, *wxWHITE, wxNullFont, wxPoint(), 0x600);
    EXPECT_EQ(button->keptBitmaps().count(1), 1u);
    // The state points at the entry's own bitmap, not at a copy. The button therefore has to hold
    // on to the entry for as long as the state uses it, which is what the kept maps are for.
    EXPECT_EQ(button->getStateManager()->getState(1, false)->getBitmap(), &entry->getBitmap());
    // Each plain setter releases only its own kind, so it takes three calls to empty the three
    // maps.
    button->setStateBitmap(1, new wxBitmap(3, 3), true);
    button->setStateIcon(1, wxBitmap(3, 3), 0);
    button->setStateBadge(1, nullptr, false);
    EXPECT_TRUE(button->keptBitmaps().empty());
    EXPECT_TRUE(button->keptIcons().empty());
    EXPECT_TRUE(button->keptBadges().empty());
    // A null entry clears the state's picture. It is read through getState here, because the
    // question is what state 1 itself holds and not what it would fall back to.
    button->setStateSkinBitmap(1, nullptr);
    EXPECT_EQ(button->getStateManager()->getState(1, false)->getBitmap(), nullptr);
}

TEST_F(EditorControls, MovieButtonStylesFacesAndColours) {
    auto* button = new med::CDivadAvidavButton(frame, wxID_ANY);
    EXPECT_EQ(button->getButtonStyle(), 1);
    // Compared with its own earlier value, so the check does not depend on how many loads creating
    // the button took.
    const int loads = button->faceLoads();
    button->setButtonStyle(1);
    EXPECT_EQ(button->faceLoads(), loads) << "the current style reloads nothing";
    EXPECT_TRUE(shows(button->face(0)->getBitmap(), "moviebutton_normal.png"));
    button->setButtonStyle(0x12);
    // The counter goes up by one for the whole set of faces, not by one for each face.
    EXPECT_EQ(button->faceLoads(), loads + 1);
    EXPECT_TRUE(shows(button->face(2)->getBitmap(), "moviebutton_blue_pressed.png"));
    EXPECT_EQ(button->labelColour(), skinManager().getColour(30));
    EXPECT_EQ(button->labelFont(), skinManager().getFont(7));
    // A colour set by hand replaces the palette colour of the style, but only while the button is
    // enabled.
    button->setTextColour(*wxRED);
    EXPECT_EQ(button->labelColour(), *wxRED);
    button->Disable();
    EXPECT_EQ(button->labelColour(), skinManager().getColour(33)) << "disabled wins over its own colour";
    button->Enable();
    // Giving the faces directly, even as nulls, takes the button out of its named style and leaves
    // 0x10 in its place.
    button->setFaces(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(button->getButtonStyle(), 0x10);

    auto* small = new med::CDivadAvidavButtonSmall(frame, wxID_ANY);
    EXPECT_EQ(small->labelFont(), skinManager().getFont(7));
    EXPECT_EQ(small->labelColour(), skinManager().getColour(32));
    auto* plain = new med::CDivadAvidavButton(frame, wxID_ANY);
    EXPECT_EQ(plain->labelFont(), skinManager().getFont(6));
}

TEST_F(EditorControls, MovieButtonLabelAndBestSize) {
    auto* button = new med::CDivadAvidavButton(frame, wxID_ANY);
    button->SetLabel("&File");
    wxClientDC dc(button);
    // Measured in the button's own label font and without the ampersand, which marks the shortcut
    // letter and takes no room of its own.
    dc.SetFont(button->labelFont());
    const wxSize text = dc.GetTextExtent("File");
    const wxSize best = button->GetBestSize();
    // At least three average characters of room beside the text.
    EXPECT_GE(best.x, text.x + 3 * dc.GetCharWidth());
    // The height is the text's plus a tenth, plus 8.8 pixels, in whole numbers: a text 20 high
    // gives (220 + 88) / 10 = 30.
    EXPECT_GE(best.y, (text.y * 11 + 88) / 10);
    EXPECT_GE(best.x, wxButton::GetDefaultSize().x);

    // A long label wraps inside an expanding item instead of widening the button.
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* wrapped = new med::CDivadAvidavButton(frame, wxID_ANY);
    wrapped->SetLabel("a rather long label that cannot fit on one line of this narrow button");
    sizer->Add(wrapped, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    frame->SetSizer(sizer);
    // The borders take 10 on each side, which leaves the button 180 of the 200.
    sizer->SetDimension(0, 0, 200, 300);
    const int oneLine = wrapped->GetBestSize().y;
    wrapped->setWrapLabel(true);
    // Laid out again with wrapping on, so that the button meets its width of 180 in the new mode.
    // The best size is cached by wx, so it has to be dropped before it is asked for again.
    sizer->SetDimension(0, 0, 200, 300);
    wrapped->InvalidateBestSize();
    // The text may fill the 180, and the padding of three characters comes on top.
    EXPECT_LE(wrapped->GetBestSize().x, 180 + 3 * dc.GetCharWidth());
    EXPECT_GT(wrapped->GetBestSize().y, oneLine);
}

TEST_F(EditorControls, MovieButtonScreenshotsMatchTheFaces) {
    auto* button = new med::CDivadAvidavButton(frame, wxID_ANY);
    show();
    const wxSize size = button->GetClientSize();  // a frame's only child fills it
    // Two corners of 8 pixels need more than 16 in each direction, or they would run into each
    // other and match neither end of the face.
    ASSERT_GT(size.x, 16);
    ASSERT_GT(size.y, 16);
    // What the screen shows of the button.
    auto screenshot = [&] {
        // Refresh only marks the button as dirty and Update paints it. settle() gives the result
        // time to reach the screen before the pixels are read back.
        button->Refresh();
        button->Update();
        settle();
        wxClientDC client(button);
        wxBitmap shot(size);
        {
            // The block ends the DC's hold on the bitmap before it is converted.
            wxMemoryDC memory(shot);
            memory.Blit(0, 0, size.x, size.y, &client, 0, 0);
        }
        return shot.ConvertToImage();
    };
    // The nine-slice corners (8 pixels) come unscaled from the face, opaque parts only.
    auto matches = [&](const wxImage& shot, const char* name) {
        const wxImage face = skinPicture(name).ConvertToImage();
        const int fw = face.GetWidth(), fh = face.GetHeight();
        int compared = 0;
        // Compares the top left and the bottom right corner. On a button of 200 x 100, the step x
        // = 0, y = 0 pairs (0, 0) with the face's (0, 0), and (192, 92) with the point 8 pixels
        // before the face's far edges.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                for (const auto& [sx, sy, fx, fy] : {std::array<int, 4>{x, y, x, y},
                                                     std::array<int, 4>{size.x - 8 + x, size.y - 8 + y, fw - 8 + x, fh - 8 + y}}) {
                    // A pixel that lets the background through shows a mixed colour on screen, so
                    // only nearly opaque ones can be compared.
                    if (face.HasAlpha() && face.GetAlpha(fx, fy) < 250) continue;
                    const wxColour a = at(shot, sx, sy), b = at(face, fx, fy);
                    // The three channel differences are added up: 4 + 4 + 4 = 12 still passes, 13
                    // does not.
                    if (std::abs(a.Red() - b.Red()) + std::abs(a.Green() - b.Green()) + std::abs(a.Blue() - b.Blue()) > 12)
                        return ::testing::AssertionFailure() << name << " differs at " << sx << "," << sy;
                    ++compared;
                }
        // Up to 128 pixels can be compared. Without a minimum, a face with transparent corners
        // would match whatever the screen shows.
        if (compared < 32) return ::testing::AssertionFailure() << name << ": too few opaque pixels";
        return ::testing::AssertionSuccess();
    };
    wxUIActionSimulator simulator;
    // The button fills the frame, so this point is outside the window. Wherever the pointer was
    // before, the button starts without hover.
    simulator.MouseMove(button->GetScreenRect().GetBottomRight() + wxPoint(50, 50));
    EXPECT_TRUE(vesk::test::pumpEvents([&] { return button->currentFace() == 0; }, 3000, true));
    EXPECT_TRUE(matches(screenshot(), "moviebutton_normal.png"));

    simulator.MouseMove(button->GetScreenRect().GetPosition() + wxPoint(10, 10));
    EXPECT_TRUE(vesk::test::pumpEvents([&] { return button->currentFace() == 1; }, 3000, true));
    EXPECT_TRUE(matches(screenshot(), "moviebutton_hover.png"));
    // The pointer is not moved again and the mouse button stays down during the screenshot, since
    // letting go would bring the hover face back.
    simulator.MouseDown();
    EXPECT_TRUE(vesk::test::pumpEvents([&] { return button->isPressed(); }, 3000, true));
    EXPECT_TRUE(matches(screenshot(), "moviebutton_pressed.png"));
    simulator.MouseUp();
    EXPECT_TRUE(vesk::test::pumpEvents([&] { return !button->isPressed(); }, 3000, true));
    // The pointer still rests on the button, so the screenshot also shows that the disabled face
    // wins over hover.
    button->Disable();
    EXPECT_TRUE(matches(screenshot(), "moviebutton_disabled.png"));
    // A check of the comparison itself: if the corners of the faces were alike, the matches above
    // would prove nothing.
    EXPECT_FALSE(matches(screenshot(), "moviebutton_hover.png")) << "the faces differ";
}

TEST_F(EditorControls, PanelGradientNeedsBothColours) {
    auto* panel = new med::CDivadAvidavPanel();
    panel->Create(frame, wxID_ANY);
    const wxSize size(40, 40);
    // With the end colour missing, the first colour has to fill the panel evenly, so the first and
    // last of the 40 rows are sampled.
    panel->setBackgroundGradient(*wxRED, wxNullColour, wxDOWN);
    wxImage solid = drawn(size, [&](wxDC& dc) { panel->draw(dc, size); });
    EXPECT_EQ(at(solid, 20, 0), *wxRED);
    EXPECT_EQ(at(solid, 20, 39), *wxRED);
    panel->setBackgroundGradient(*wxRED, *wxBLUE, wxDOWN);
    wxImage gradient = drawn(size, [&](wxDC& dc) { panel->draw(dc, size); });
    EXPECT_NE(at(gradient, 20, 0), at(gradient, 20, 39));
    // Sampled at the centre and in a corner, because this direction changes the colour from the
    // middle outwards and not from top to bottom.
    panel->setBackgroundGradient(*wxRED, *wxBLUE, 240);
    wxImage concentric = drawn(size, [&](wxDC& dc) { panel->draw(dc, size); });
    EXPECT_NE(at(concentric, 20, 20), at(concentric, 0, 0));
    // A plain background colour replaces the gradient and resets its direction to 0. Otherwise the
    // next draw would still show red and blue.
    panel->SetBackgroundColour(*wxGREEN);
    EXPECT_EQ(panel->getGradientDirection(), 0);
    EXPECT_EQ(at(drawn(size, [&](wxDC& dc) { panel->draw(dc, size); }), 39, 39), *wxGREEN) << "to the last pixel";
}

TEST_F(EditorControls, SplitterLookAndKeptGrip) {
    for (int dpi : {96, 192}) {
        // Has to be in force before the splitter is made, because the thickness is already checked
        // before Create: 5 at 96 dpi and 5 * 192 / 96 = 10 at 192.
        med::test::ScopedDpi scoped(dpi);
        auto* splitter = new med::CDivadAvidavSplitterWindow();
        EXPECT_EQ(splitter->getSashThickness(), dpi == 96 ? 5 : 10);
        splitter->Create(frame, wxID_ANY);
        EXPECT_EQ(splitter->GetSashSize(), dpi == 96 ? 5 : 10) << "the width wx lays the panes out with";
        // Has to stop the test when it fails, as the next line reads entry 0 with at(), which
        // throws when it is missing.
        ASSERT_EQ(splitter->sashImages().count(0), 1u);
        EXPECT_TRUE(shows(splitter->sashImages().at(0)->getBitmap(), "splitter_grabber_dots.png"));
        ASSERT_NE(splitter->getGrip(false, 40), nullptr) << "the grip is shown";
        auto* left = new wxPanel(splitter);
        auto* right = new wxPanel(splitter);
        splitter->SetSize(200, 100);
        splitter->SplitVertically(left, right, 100);
        // The sash is painted in palette colour 29.
        wxImage sash = drawn(wxSize(200, 100), [&](wxDC& dc) { splitter->DrawSash(dc); });
        // One pixel inside the sash and two below its top edge. The position is read back from the
        // splitter instead of assuming the 100 asked for.
        EXPECT_EQ(at(sash, splitter->GetSashPosition() + 1, 2), skinManager().getColour(29));
        wxBitmap plain(3, 3);
        splitter->setSashBitmap(false, &plain, false);
        EXPECT_TRUE(splitter->sashImages().empty()) << "a plain bitmap releases the kept grip";
        // A child window is deleted at once by Destroy, so it goes while the local bitmap and this
        // round's dpi still exist.
        splitter->Destroy();
    }
}

TEST_F(EditorControls, CheckListMeasuresInTheSkinFont) {
    // An ordinary list without the skin's font rules, as the measure for what the skinned one
    // should look like when no font is provided.
    auto* plainList = new wxCheckListBox(frame, wxID_ANY);
    auto* list = new med::CCheckListBox();
    list->Create(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxArrayString(1, "one"));
    EXPECT_FALSE(list->applySkinFont()) << "no provider in the plain skin";
    EXPECT_EQ(list->GetFont(), plainList->GetFont());
    // The plain list gets the same item only now, inside a function called on the spot, so both
    // heights are taken from one row of the same text.
    EXPECT_EQ(list->GetBestSize().y, [&] {
        plainList->Append("one");
        return plainList->GetBestSize().y;
    }());

    const fs::path base = g_root / "baseskin";
    fs::create_directories(base);
    const std::string command = std::string(MED_PYTHON) + " " + MED_MAKE_SKIN + " " + base.string() + " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::stringstream text;
    // The file is read completely before the next statement opens it for writing, because opening
    // it empties it.
    text << std::ifstream(base / "skin.xml").rdbuf();
    // Sets the size of the FormDefault font to 19 and leaves the rest of the file as it was. The
    // replacement takes two digits for the group number, so it means group 01 followed by the text
    // 19: size="12 becomes size="19.
    std::ofstream(base / "skin.xml") << std::regex_replace(
        text.str(), std::regex(R"((name="FormDefault" face="[^"]*" size=")\d+)"), "$0119");
    // Stands in for the fixture's manager until the end of this test. The lists made from here on
    // find a skin provider, while the earlier one was set up without it.
    med::test::ScopedGlobal<med::CSkinManager> skinned(
        vesk::create<med::CSkinManager>(wxFileName::DirName(kSkin), wxFileName::DirName(base.string())));
    ASSERT_TRUE(vesk::getGlobal<med::CSkinManager>()->getSkinProvider());
    auto* big = new med::CCheckListBox();
    big->Create(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxArrayString(1, "one"));
    EXPECT_EQ(big->GetFont().GetPointSize(), 19);
    EXPECT_GT(big->GetBestSize().y, list->GetBestSize().y) << "rows fit the bigger font";
    // Two-step creation as the layouts do it: the font is there before the items.
    auto* twoStep = new med::CCheckListBox();
    // The qualified name goes past CCheckListBox's own Create, so the font seen below cannot have
    // come from there.
    twoStep->wxCheckListBox::Create(frame, wxID_ANY);
    twoStep->Append("two");
    EXPECT_EQ(twoStep->GetFont().GetPointSize(), 19);
}

TEST(RichTextFactory, EmptyBuffersTakeTheDefaultStyle) {
    auto factory = vesk::create<med::CCreateRichTextBufferFactory>();
    // Kept so that the last line can put it back: the style stored below lives in the application
    // and would outlast this test.
    const wxRichTextAttr saved = vesk::getGlobal<med::CDivadAvidavApp>()->getDefaultSubtitleFont();
    wxRichTextAttr bold;
    bold.SetFontWeight(wxFONTWEIGHT_BOLD);
    factory->storeBasicStyle(bold);
    // A null source asks for a fresh buffer, which belongs to the caller.
    std::unique_ptr<wxRichTextBuffer> empty(factory->createBuffer(nullptr));
    EXPECT_TRUE(empty->IsEmpty());
    EXPECT_EQ(empty->GetBasicStyle().GetFontWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_TRUE(factory->canStoreBasicStyle());
    EXPECT_EQ(factory->getBasicStyle().GetFontWeight(), wxFONTWEIGHT_BOLD);

    wxRichTextBuffer source;
    source.AddParagraph("copied text");
    std::unique_ptr<wxRichTextBuffer> copy(factory->createBuffer(&source));
    EXPECT_EQ(copy->GetText(), source.GetText());
    // Bold is still the stored default at this point, so this shows that a source's own style is
    // not overwritten by it.
    EXPECT_NE(copy->GetBasicStyle().GetFontWeight(), wxFONTWEIGHT_BOLD) << "a copy keeps its source's style";
    factory->storeBasicStyle(saved);
}

TEST_F(EditorControls, MissingStateBitmapLogsOnceAndPaintsPlain) {
    auto* button = new med::CDivadAvidavBitmapButton(frame, wxID_ANY, "Plain", wxPoint(10, 10), wxSize(100, 40));
    wxBitmap scratch(4, 4);
    wxMemoryDC scratchDC(scratch);
    // No state has a bitmap. Called directly, drawState throws, whereas the paint handler has to
    // catch that and log it, since an exception must not escape into the event loop.
    EXPECT_THROW(button->drawState(scratchDC, wxSize(4, 4)), vesk::CError);
    show();
    // Together with the first showing, this makes several paints that each find no bitmap. The
    // message may still appear only once.
    for (int i = 0; i < 3; ++i) {
        button->Refresh();
        button->Update();
        settle();
    }
    EXPECT_EQ(count(log->text, "No state bitmap available"), 1u) << log->text;
}

TEST_F(EditorControls, ScaledCopiesNeverGoStale) {
    med::test::ScopedDpi dpi(192);
    auto* button = new med::CDivadAvidavBitmapButton(frame, wxID_ANY, "");
    // With this off, the bitmap counts as drawn for 96 dpi and is scaled up: 10 pixels become 20
    // at 192 dpi.
    button->useDevicePixels = false;
    const wxColour colours[] = {*wxRED, *wxBLUE};
    // Freed bitmaps make room for new ones at the same addresses; each paint must show the new one.
    for (int i = 0; i < 20; ++i) {
        const wxColour& c = colours[i % 2];
        wxImage image(10, 10);
        image.SetRGB(wxRect(0, 0, 10, 10), c.Red(), c.Green(), c.Blue());
        // The true hands the new bitmap over, and the one from the round before is given up.
        // Colours alternate between rounds, so a scaled copy left from the last round would show
        // the wrong one.
        button->setStateBitmap(0, new wxBitmap(image), true);
        EXPECT_EQ(button->measureState(0), wxSize(20, 20));
        const wxImage shown = drawn(wxSize(20, 20), [&](wxDC& dc) { button->drawState(dc, wxSize(20, 20)); });
        // (15, 15) lies outside the unscaled 10 x 10, so the check also fails if the bitmap was
        // drawn without scaling.
        ASSERT_EQ(at(shown, 15, 15), c) << i;
    }
}

TEST_F(EditorControls, AStateAtTheCountHasNoData) {
    // A derived button naming the first state past its five.
    struct CAtTheCount : med::CDivadAvidavBitmapButton {
        using CDivadAvidavBitmapButton::CDivadAvidavBitmapButton;
        // Open to the test, so that it can name a state the button would not reach through clicks.
        int state = 0;
        int getCurrentState() override { return state; }
    };
    auto* button = new CAtTheCount(frame, wxID_ANY, "c");
    wxBitmap face(4, 4);
    button->setStateBitmap(0, &face, false);
    wxBitmap scratch(4, 4);
    wxMemoryDC dc(scratch);
    // State 4 is the last valid one and has no bitmap of its own. It draws by falling back to
    // state 0.
    for (int state : {0, 4}) {
        button->state = state;
        EXPECT_NO_THROW(button->drawState(dc, wxSize(4, 4))) << state;
    }
    // The valid numbers are 0 to 4. The count itself has to be refused, not sent through the
    // fallback to state 0.
    button->state = 5;
    try {
        button->drawState(dc, wxSize(4, 4));
        ADD_FAILURE() << "state 5 of 5 drew";
    } catch (const vesk::CError& e) {
        // The text matters: a missing bitmap also raises CError, but with a different message.
        EXPECT_EQ(e.getText().toStdString(), "No state data available");
    }
}

TEST_F(EditorControls, HundredDialogsComeAndGo) {
    for (int i = 0; i < 100; ++i) {
        auto* dialog = new wxDialog(frame, wxID_ANY, "d");
        wxPanel* panel = loadLayout(dialog);
        ASSERT_NE(panel, nullptr);
        dialog->Destroy();
        // Destroyed dialogs wait in a queue until events run. Pumping only every twentieth round
        // lets up to twenty of them pile up and be deleted together.
        if (i % 20 == 0) settle();
    }
    settle();
}

}  // namespace

// The tests drive the pointer: each run gets an X server of its own, so that parallel tests never steal
// each other's clicks.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // GDK reads this when it opens its display, so it has to be set before wx starts. The pointer
    // is driven through X, which a Wayland session would not offer in the same way.
    setenv("GDK_BACKEND", "x11", 1);
    // A local of main, so it outlasts the whole test run below.
    vesk::test::CPrivateDisplay display;
    vesk::test::usePrivateDisplay(display);
    // The skin pictures are PNG files, which wxImage can read only once their handler is
    // registered.
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med_editorcontrols_test", g_root);
}
