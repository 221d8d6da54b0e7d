// One picture's properties: the Ken Burns values and frame rectangles, the visible clip as the project
// stores it, the picture dialog's turns, durations and what OK writes into the item, and its Ken Burns
// page with templates, nested frames, page switches, the preview's modes and what the preview plays.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include "../../../vesk/test/private_display.h"
#include "../../../vesk/test/pump_support.h"
#include "wxutil/NumericTextCtrl.h"
#include "common/skin/SkinnedMessageDialog.h"
#include "graphics/EffectDC.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/SkinManager.h"
#include "med/dialogs/PicturePropertiesDialog.h"
#include "med/dialogs/PictureSettingsPanel.h"
#include "med/controls/EditorButtons.h"
#include "med/controls/EditorXmlHandlers.h"
#include "med/project/ProjectParts.h"
#include "med/effects/KenBurnsPanel.h"
#include "med/effects/KenBurnsTemplates.h"
#include "med/timeline/RenderingHelpers.h"
#include "med/timeline/TrackListBoxPictureItem.h"
#include "med_test_support.h"

namespace {

namespace fs = std::filesystem;
using graphics::CRectD;
using med::CKenBurnsParams;

// Folder where the tests write their pictures. It is empty at start-up and is handed to
// runInPrivateHome in main, so it may be used from SetUp and test bodies but not from static
// initialisers.
fs::path g_root;
const wxString kProgram = MED_BIN_DIR;

// ---- the Ken Burns values

TEST(KenBurnsFrames, ValuesAndRectanglesConvertBothWays) {
    // The cases pin down how values become a frame. The width falls in a straight line from the
    // whole canvas at z 0 to nothing at z 0.55, so z 0.275 gives 800 * (1 - 0.275 / 0.55) = 400. A
    // positive x moves the frame left while a positive y moves it down, so the two axes have
    // opposite signs.
    const double W = 800, H = 450;
    struct Case {
        const char* name;
        double x, y, z;
        wxRect2DDouble rect;
    };
    // A frame pushed over an edge is moved back and never made smaller: x 1 at z 0.275 ends at
    // left edge 0, still 400 wide. A negative z would give a frame wider than 800 and is held at
    // the canvas. One value that is not finite discards all three, so the z of 0.1 in the last two
    // cases has no effect.
    const Case cases[] = {
        {"zeros are the whole canvas", 0, 0, 0, {0, 0, W, H}},
        {"half the width, centred", 0, 0, 0.275, {W / 4, H / 4, W / 2, H / 2}},
        {"pushed over the left edge moves back at the same size", 1, 0, 0.275, {0, H / 4, W / 2, H / 2}},
        {"pushed over the bottom moves back up", 0, 1, 0.275, {W / 4, H / 2, W / 2, H / 2}},
        {"pushed over the right and top", -3, -2, 0.275, {W / 2, 0, W / 2, H / 2}},
        {"wider than the canvas is the canvas", 0, 0, -0.3, {0, 0, W, H}},
        {"values that are no numbers are the canvas", std::nan(""), 0, 0.1, {0, 0, W, H}},
        {"infinity is the canvas too", 0, INFINITY, 0.1, {0, 0, W, H}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxRect2DDouble r = med::kenBurnsFrameOnCanvas(W, H, c.x, c.y, c.z);
        EXPECT_NEAR(r.m_x, c.rect.m_x, 1e-9);
        EXPECT_NEAR(r.m_y, c.rect.m_y, 1e-9);
        EXPECT_NEAR(r.m_width, c.rect.m_width, 1e-9);
        EXPECT_NEAR(r.m_height, c.rect.m_height, 1e-9);
    }
    // The way back: a centred half-size rectangle must give z = 0.55 * (1 - 400 / 800) = 0.275 and
    // no shift on either axis.
    const med::KenBurnsTriple half = med::kenBurnsParamsFromRect(W, H, wxRect2DDouble(W / 4, H / 4, W / 2, H / 2));
    EXPECT_NEAR(half.z, 0.275, 1e-12);
    EXPECT_NEAR(half.x, 0, 1e-12);
    EXPECT_NEAR(half.y, 0, 1e-12);
    // No frame at all keeps a pixel, centred where the values put it.
    for (double z : {0.55, 0.6, 2.0}) {
        // At z 0.55 the computed width is 0 and above it negative. The result must still be at
        // least one pixel wide and centred at x 400, so that code dividing by the frame's size has
        // something to work with.
        const wxRect2DDouble tiny = med::kenBurnsFrameOnCanvas(W, H, 0, 0, z);
        EXPECT_GE(tiny.m_width, 1) << z;
        EXPECT_NEAR(tiny.m_x + tiny.m_width / 2, W / 2, 1e-9);
    }
}

// The rectangles are drawn so that nothing has to be corrected on the way back: the width is at
// least 1, the height follows the canvas aspect, and the position leaves room for the whole frame.
// A rectangle outside these limits would be clamped and could not make the round trip.
TEST(KenBurnsFrames, RandomRectanglesMakeTheRoundTrip) {
    // The fixed seed gives the same sequence on each run, so the index printed by a failing
    // assertion leads back to the same rectangle.
    std::mt19937 random(62);
    std::uniform_real_distribution<double> unit(0, 1);
    const double W = 1024, H = 576;
    for (int i = 0; i < 2000; ++i) {
        const double w = 1 + unit(random) * (W - 1), h = w * H / W;
        const wxRect2DDouble r(unit(random) * (W - w), unit(random) * (H - h), w, h);
        const med::KenBurnsTriple t = med::kenBurnsParamsFromRect(W, H, r);
        const wxRect2DDouble back = med::kenBurnsFrameOnCanvas(W, H, t.x, t.y, t.z);
        // ASSERT ends the test at the first bad rectangle, where EXPECT could print up to 8000
        // failures for one broken formula.
        ASSERT_NEAR(back.m_x, r.m_x, 1e-9) << i;
        ASSERT_NEAR(back.m_y, r.m_y, 1e-9) << i;
        ASSERT_NEAR(back.m_width, r.m_width, 1e-9) << i;
    }
}

// ---- the visible clip as stored

TEST(PictureCropParams, WritesFourFloatsInOrderWithAPoint) {
    // All four numbers are sums of powers of two and need at most three decimals, so six-decimal
    // text holds them exactly and the values read back can be compared without a tolerance.
    med::CPictureCropParams crop(0.125, 0.25, 0.5, 0.625);
    wxXmlNode parent(wxXML_ELEMENT_NODE, "crop");
    crop.writeXml(&parent);
    std::vector<std::pair<wxString, wxString>> written;
    for (wxXmlNode* n = parent.GetChildren(); n; n = n->GetNext())
        written.emplace_back(n->GetName() + ":" + n->GetAttribute("name"), n->GetAttribute("value"));
    // Comparing the whole list checks the order, the element and attribute names, the six decimals
    // and that nothing else is written, all at once. A decimal comma from the user's locale would
    // also fail here.
    const std::vector<std::pair<wxString, wxString>> expected = {{"float:clipX", "0.125000"},
                                                                 {"float:clipY", "0.250000"},
                                                                 {"float:clipWidth", "0.500000"},
                                                                 {"float:clipHeight", "0.625000"}};
    EXPECT_EQ(written, expected);
    // Starts from zeros, so the values checked below can only have come from the XML.
    med::CPictureCropParams read(0, 0, 0, 0);
    read.readXml(&parent);
    EXPECT_DOUBLE_EQ(read.getClipX(), 0.125);
    EXPECT_DOUBLE_EQ(read.getClipHeight(), 0.625);
}

// Two rules apply. A clip with a missing, non-finite, negative, zero-sized or over-large value is
// dropped as a whole and becomes 0, 0, 1, 1. A clip that is valid in itself but reaches past an
// edge keeps its corner and is cut: x 0.75 with width 0.5 would end at 1.25, so the width becomes
// 0.25.
TEST(PictureCropParams, UnusableClipsReadAsTheWholePictureAndEdgesCut) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> floats;
        double x, y, w, h;
    };
    const std::vector<Case> cases = {
        {"all four", {{"clipX", "0.1"}, {"clipY", "0.2"}, {"clipWidth", "0.3"}, {"clipHeight", "0.4"}}, 0.1, 0.2, 0.3, 0.4},
        {"no width", {{"clipX", "0.1"}, {"clipY", "0.2"}, {"clipHeight", "0.4"}}, 0, 0, 1, 1},
        {"nothing", {}, 0, 0, 1, 1},
        {"no number", {{"clipX", "nan"}, {"clipY", "0"}, {"clipWidth", "0.5"}, {"clipHeight", "0.5"}}, 0, 0, 1, 1},
        {"negative", {{"clipX", "-0.1"}, {"clipY", "0"}, {"clipWidth", "0.5"}, {"clipHeight", "0.5"}}, 0, 0, 1, 1},
        {"beyond one", {{"clipX", "0"}, {"clipY", "0"}, {"clipWidth", "1.5"}, {"clipHeight", "0.5"}}, 0, 0, 1, 1},
        {"zero height", {{"clipX", "0"}, {"clipY", "0"}, {"clipWidth", "0.5"}, {"clipHeight", "0"}}, 0, 0, 1, 1},
        {"past the right edge is cut",
         {{"clipX", "0.75"}, {"clipY", "0.5"}, {"clipWidth", "0.5"}, {"clipHeight", "0.75"}}, 0.75, 0.5, 0.25, 0.5},
        {"other names are ignored",
         {{"clipX", "0.5"}, {"zoom", "3"}, {"clipY", "0"}, {"clipWidth", "0.5"}, {"clipHeight", "1"}}, 0.5, 0, 0.5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxXmlNode parent(wxXML_ELEMENT_NODE, "crop");
        for (const auto& [name, value] : c.floats) {
            // The parent node takes ownership and deletes its children when it goes out of scope,
            // so this new has no matching delete.
            auto* node = new wxXmlNode(&parent, wxXML_ELEMENT_NODE, "float");
            node->AddAttribute("name", name);
            node->AddAttribute("value", value);
        }
        // The starting values differ from every expected result, so a field that readXml left
        // untouched would show up as 0.3.
        med::CPictureCropParams crop(0.3, 0.3, 0.3, 0.3);
        crop.readXml(&parent);
        EXPECT_DOUBLE_EQ(crop.getClipX(), c.x);
        EXPECT_DOUBLE_EQ(crop.getClipY(), c.y);
        EXPECT_DOUBLE_EQ(crop.getClipWidth(), c.w);
        EXPECT_DOUBLE_EQ(crop.getClipHeight(), c.h);
    }
}

// ---- the windows

// Runs the step on every tick until it says it is done.
class Script : public wxTimer {
public:
    // Ticks every 30 ms, but only while some event loop runs. That makes it possible to act inside
    // a blocking call: start the script first, then call the function that opens a modal window,
    // and the step runs from that window's own loop. Leaving the scope destroys the timer and so
    // stops it.
    explicit Script(std::function<bool()> s) : m_step(std::move(s)) { Start(30); }
    void Notify() override {
        if (m_step()) Stop();
    }

private:
    std::function<bool()> m_step;
};

// The event is handled before ProcessEvent returns, so pressing a button that opens a modal box
// comes back only after something else has answered the box. The ASSERT leaves only this helper:
// the calling test records the failure and carries on.
void press(wxWindow* parent, const char* name) {
    wxWindow* button = wxWindow::FindWindowByName(name, parent);
    ASSERT_NE(button, nullptr) << name;
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

// The value is set first and the event sent afterwards, as with a real click, so a handler sees
// the new state whether it asks the button or the event.
void toggle(wxWindow* parent, const char* name, bool value) {
    auto* button = dynamic_cast<med::CDivadAvidavBitmapToggleButton*>(wxWindow::FindWindowByName(name, parent));
    ASSERT_NE(button, nullptr) << name;
    button->SetValue(value);
    wxCommandEvent click(wxEVT_TOGGLEBUTTON, button->GetId());
    click.SetEventObject(button);
    click.SetInt(value);
    button->GetEventHandler()->ProcessEvent(click);
}

// Answers the program's box (skinned, or GTK's) with OK; its message, empty when none is shown.
std::string answerShownBox() {
    for (wxWindow* top : wxTopLevelWindows) {
        auto* box = dynamic_cast<common::skin::CSkinnedMessageDialog*>(top);
        if (!box || !box->IsShown() || !box->getButton(wxID_OK)) continue;
        // The message is copied before the click, because OK closes the box and its label may be
        // gone afterwards.
        const std::string text = box->getMessageLabel()->GetLabel().utf8_string();
        wxButton* ok = box->getButton(wxID_OK);
        wxCommandEvent click(wxEVT_BUTTON, ok->GetId());
        click.SetEventObject(ok);
        ok->GetEventHandler()->ProcessEvent(click);
        return text;
    }
    // No skinned box was found, so GTK's own toplevels are searched for a visible message dialog.
    std::string text;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
        if (!GTK_IS_MESSAGE_DIALOG(w->data) || !gtk_widget_get_visible(GTK_WIDGET(w->data))) continue;
        gchar* value = nullptr;
        g_object_get(w->data, "text", &value, nullptr);
        // A box without text still returns something, because callers take an empty string to mean
        // that no box is up yet and keep waiting.
        text = value ? value : "?";
        g_free(value);
        gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_OK);
        // The search must end after the response: answering can destroy windows that are still in
        // the list.
        break;
    }
    // Only the list itself belongs to the caller, not the windows in it. The text fetched with
    // g_object_get was a copy and has been freed on its own.
    g_list_free(windows);
    return text;
}

// The writer's calls as the preview makes them.
class CRecordingWriter : public vesk::CObject, public virtual med::IPreviewTracklistWriter {
public:
    // What one addPicture call passed, kept so that getInfileXml can print it later. The
    // reference-counted pointers keep the parameters alive after the preview has let go of them.
    struct Picture {
        wxFileName file;
        double duration, renderStart, renderDuration, rotation;
        vesk::P<med::IExtraParams> kenBurns, crop;
    };
    // The preview tests look only at pictures, so the other add and clear calls do nothing and
    // leave no trace in the text.
    void addVideo(const wxFileName&, const Cuts&, double, double, double, double, bool,
                  const vesk::P<med::IExtraParams>&) override {}
    void addPicture(const wxFileName& file, double duration, double renderStart, double renderDuration,
                    double rotation, const wxColour&, bool, bool, bool, const vesk::P<med::IExtraParams>& kb,
                    const vesk::P<med::IExtraParams>& crop) override {
        pictures.push_back({file, duration, renderStart, renderDuration, rotation, kb, crop});
    }
    void addTransition(const vesk::P<med::CPluginItem>&, double, double, bool, bool, int) override {}
    void addMusic(const wxFileName&, double, double, double) override {}
    void addSubtitle(int, const vesk::P<graphics::CGraphicDocument>&, double, double, double, int) override {}
    void addCredits(const vesk::P<med::CCreditsWizardResult>&, double, double, bool) override {}
    void addEmptyItem(const vesk::P<med::CEmptyItemData>&, double, double, double, bool) override {}
    void addMusicEffect(const wxFileName&, double, double, bool, const wxString&, const wxString&) override {}
    void addRecording(const wxFileName&, double, double, bool, double) override {}
    void addMusicItem(const wxFileName&, double, double, bool, double) override {}
    void clearVideoTracks(bool) override {}
    void clearAudioTracks(bool) override {}
    double getDuration() override { return 0; }
    wxString getXml() override { return "xml"; }
    // Turns the recorded state into one line of text, so a test can compare a whole preview with a
    // single string. It uses the flags and pictures as they are at the moment of the call, so
    // calls made later do not show. Only the file's name is printed, since its folder changes from
    // run to run.
    wxString getInfileXml() override {
        wxString text = wxString::Format("infile free=%d graphic=%d", freeForm, graphicNode);
        for (const Picture& p : pictures) {
            auto* kb = dynamic_cast<CKenBurnsParams*>(p.kenBurns.get());
            text += wxString::Format(" picture %s %g %g %g %g", p.file.GetFullName(), p.duration, p.renderStart,
                                     p.renderDuration, p.rotation);
            // Thousandths, and no sign on a zero.
            const auto r = [](double v) { return std::round(v * 1000) / 1000 + 0.0; };
            // Parameters of another class, or none, leave the kb part out. Rounding comes before
            // formatting so that a tiny negative value does not print as -0.000: -0.0001 rounds to
            // minus zero, and adding 0.0 turns that into plain zero.
            if (kb)
                text += wxString::Format(" kb %d %.3f %.3f %.3f %.3f %.3f %.3f", kb->getType(), r(kb->getStartX()),
                                         r(kb->getStartY()), r(kb->getStartZ()), r(kb->getEndX()), r(kb->getEndY()),
                                         r(kb->getEndZ()));
            text += p.crop ? " crop" : " nocrop";
        }
        return text;
    }
    void setStreams(const vesk::P<vesk::IBase>&, const vesk::P<vesk::IBase>&) override {}
    void setFlags(bool a, bool b, bool c, bool d) override { flags = {a, b, c, d}; }
    wxXmlNode* finishInfileXml() override { return nullptr; }
    // The argument means clear, so it is stored inverted: setFreeForm(true) prints as free=0.
    // setGraphicNode works the same way, and both flags stay 1 when the preview does not call
    // them.
    void setFreeForm(bool clear) override { freeForm = !clear; }
    void setGraphicNode(bool clear) override { graphicNode = !clear; }

    std::vector<Picture> pictures;
    std::vector<bool> flags;
    bool freeForm = true, graphicNode = true;
};

// Sets up what the dialogs need: the loaded window resources, a global app, a global skin manager,
// a picture on disk and a visible owner window. The globals are put in place before a window is
// made and taken away after the windows are gone.
class PictureWindows : public ::testing::Test {
protected:
    void SetUp() override {
        // The resource object is shared by the whole process, so handlers and file are loaded once
        // for all tests. A failed load is tried again and fails each test at the ASSERT below.
        static bool loaded = false;
        if (!loaded) {
            wxXmlResource::Get()->InitAllHandlers();
            med::addEditorControlsXmlHandler();
            loaded = wxXmlResource::Get()->Load(kProgram + "/skins/default/med.xrc");
        }
        ASSERT_TRUE(loaded);
        app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(kProgram));
        savedApp = vesk::getGlobal<med::CDivadAvidavApp>();
        vesk::getGlobal<med::CDivadAvidavApp>() = app;
        // The index of skin files is kept across managers, so it is cleared before a new manager
        // is made and again in TearDown. Otherwise a test could be served files found for another
        // skin folder.
        med::CSkinManager::resetSkinFileIndex();
        skin = std::make_unique<med::test::ScopedGlobal<med::CSkinManager>>(
            vesk::create<med::CSkinManager>(wxFileName::DirName(kProgram + "/skins/default"), wxFileName()));
        picture = g_root / "picture.png";
        // The picture is 1600 by 900, which is 16:9 like the 800 by 450 canvas of the Ken Burns
        // page, so it fills that canvas without bars. It is written once and shared by the tests
        // that follow.
        if (!fs::exists(picture)) {
            wxImage image(1600, 900);
            image.SetRGB(wxRect(0, 0, 1600, 900), 90, 90, 90);
            image.SaveFile(wxString::FromUTF8(picture.c_str()), wxBITMAP_TYPE_PNG);
        }
        frame = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(0, 0), wxSize(300, 200));
        frame->Show();
    }
    void TearDown() override {
        // The factory is static and a test's lambda refers to that test's local variables, so it
        // must not outlive the test.
        med::CKenBurnsDialog::setPreviewWriterFactory(nullptr);
        frame->Destroy();
        // Destroy only marks a top-level window for deletion, which happens once events are
        // handled. Pumping for 30 ms lets the windows go while the skin and the app they may use
        // still exist.
        vesk::test::pumpEvents([] { return false; }, 30, true);
        skin.reset();
        med::CSkinManager::resetSkinFileIndex();
        vesk::getGlobal<med::CDivadAvidavApp>() = savedApp;
    }
    vesk::P<med::CTrackListBoxPictureItem> item(double from, double to) const {
        return vesk::create<med::CTrackListBoxPictureItem>(nullptr, nullptr,
                                                           wxFileName(wxString::FromUTF8(picture.c_str())), from, to,
                                                           false);
    }
    // Opens the dialog on the item; the action runs once it is modal and ends it itself.
    bool edit(med::CPicturePropertiesDialog* dialog, med::CTrackListBoxPictureItem* it, std::function<void()> action) {
        // The script starts before editPicture blocks and waits until the dialog is really modal.
        // It returns true after the action, so the action runs once. An action that does not end
        // the dialog would leave the test hanging.
        Script script([&] {
            if (!dialog->IsModal()) return false;
            action();
            return true;
        });
        return dialog->editPicture(it);
    }

    vesk::P<med::CDivadAvidavApp> app, savedApp;
    std::unique_ptr<med::test::ScopedGlobal<med::CSkinManager>> skin;
    fs::path picture;
    wxFrame* frame = nullptr;
};

TEST_F(PictureWindows, QuarterTurnsStayExactAndShowTheWholePictureAgain) {
    auto* panel = new med::CPictureSettingsPanel(frame);
    auto it = item(0, 5);
    it->setCropParams(vesk::create<med::CPictureCropParams>(0.25, 0.25, 0.5, 0.5));
    panel->loadPicture(it.get());
    const wxRect2DDouble clip = panel->getVisibleClip();
    EXPECT_NEAR(clip.m_x, 0.25, 1e-9);
    EXPECT_NEAR(clip.m_width, 0.5, 1e-9);
    // The angles are compared with EXPECT_EQ, without a tolerance, so repeated turns may not
    // gather rounding errors. A turn also drops the clip: the half-size clip set above becomes the
    // whole picture after one rotate.
    const double pi = 2 * std::acos(0.0);
    panel->rotate(-1);
    EXPECT_EQ(panel->getRotation(), -pi / 2);
    const wxRect2DDouble whole = panel->getVisibleClip();
    EXPECT_NEAR(whole.m_x, 0, 1e-9);
    EXPECT_NEAR(whole.m_width, 1, 1e-9);
    EXPECT_NEAR(whole.m_height, 1, 1e-9);
    // Turned, the picture is shown upright: higher than wide.
    EXPECT_GT(panel->getPictureRect().height, panel->getPictureRect().width);
    panel->rotate(1);
    EXPECT_EQ(panel->getRotation(), 0.0);
    // Positive turns go to the left and the angle stays above -pi and up to pi. Four turns from 0
    // run through pi/2, pi and -pi/2 back to 0, and three turns end at -pi/2 and not at 3 pi/2.
    for (int i = 0; i < 4; ++i) panel->rotate(1);
    EXPECT_EQ(panel->getRotation(), 0.0) << "four left turns";
    panel->rotate(1);
    panel->rotate(1);
    EXPECT_EQ(panel->getRotation(), pi);
    panel->rotate(1);
    EXPECT_EQ(panel->getRotation(), -pi / 2) << "past pi it comes round";
    panel->Destroy();
}

TEST_F(PictureWindows, TheDurationMustBeATenthOfASecondAtLeast) {
    auto* panel = new med::CPictureSettingsPanel(frame);
    auto* duration = dynamic_cast<common::components::wx::CNumericTextCtrl*>(wxWindow::FindWindowByName("DurationCtrl", panel));
    ASSERT_NE(duration, nullptr);
    struct Shown {
        double from, to;
        const char* text;
    };
    // Shown short, given back whole while the text is left alone.
    for (const Shown& c : {Shown{2, 14, "12"}, Shown{3, 4.26, "1.26"}, Shown{0, 1.0 / 3, "0.333"}}) {
        auto it = item(c.from, c.to);
        panel->loadPicture(it.get());
        EXPECT_EQ(duration->GetValue().utf8_string(), c.text);
        // Exact on purpose. 4.26 - 3 is not precisely 1.26 as a double, and 0.333 is not a third,
        // so reading the shown text back would change the item's length each time the dialog was
        // confirmed.
        EXPECT_EQ(panel->getDuration(), c.to - c.from) << c.text;
    }
    // ChangeValue sends no text event, so the panel has to notice the new text by itself when it
    // is asked for the duration.
    duration->ChangeValue("4.5");
    EXPECT_DOUBLE_EQ(panel->getDuration(), 4.5) << "typed";
    EXPECT_DOUBLE_EQ(duration->getMaximum(), 24 * 60 * 60) << "the longest the timeline holds";
    duration->ChangeValue("0.1");
    EXPECT_TRUE(panel->validateSettings());
    std::string shown;
    // validateSettings blocks in a message box when it refuses, so the answering script must
    // already be running. It ticks without effect until a box appears, then stores the message and
    // stops.
    Script answer([&] {
        shown = answerShownBox();
        return !shown.empty();
    });
    duration->ChangeValue("0.09");
    EXPECT_FALSE(panel->validateSettings());
    EXPECT_EQ(shown, "The display duration can not be zero.");
    panel->Destroy();
}

TEST_F(PictureWindows, OkWritesDurationRotationClipAndKenBurnsIntoTheItem) {
    struct Case {
        const char* name;
        int kind;  // -1: no parameters
        bool keepsObject;
    };
    // Whatever the item had before, OK leaves custom parameters. Only parameters that were already
    // custom are changed in place. A different kind gets a new object holding the same start and
    // end values, and none or missing parameters get six zeros.
    const Case cases[] = {{"custom parameters stay the same object", med::kbet_custom, true},
                          {"none becomes custom with zeros", med::kbet_none, false},
                          {"without parameters custom with zeros", -1, false},
                          {"another kind keeps its frames as custom", med::kbet_zoomnoborder, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* dialog = new med::CPicturePropertiesDialog(frame);
        auto it = item(3, 4.26);
        vesk::P<CKenBurnsParams> before;
        if (c.kind >= 0) {
            before = vesk::create<CKenBurnsParams>(c.kind);
            if (c.kind == med::kbet_custom || c.kind == med::kbet_zoomnoborder) {
                before->setStart(0.1, -0.05, 0.1);
                before->setEnd(-0.1, 0.05, 0.2);
            }
            it->setKenBurnsParams(before);
        }
        EXPECT_TRUE(edit(dialog, it.get(), [&] { press(dialog, "OkButton"); }));
        EXPECT_NEAR(it->getTo(), 4.26, 1e-9) << "an untouched duration stays";
        EXPECT_EQ(it->getRotation(), 0.0);
        auto* crop = dynamic_cast<med::CPictureCropParams*>(it->getCropParams().get());
        ASSERT_NE(crop, nullptr);
        EXPECT_NEAR(crop->getClipX(), 0, 1e-9);
        EXPECT_NEAR(crop->getClipY(), 0, 1e-9);
        EXPECT_NEAR(crop->getClipWidth(), 1, 1e-9);
        EXPECT_NEAR(crop->getClipHeight(), 1, 1e-9);
        auto* after = dynamic_cast<CKenBurnsParams*>(it->getKenBurnsParams().get());
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->getType(), med::kbet_custom);
        if (c.keepsObject) {
            // Comparing addresses is valid because before still holds the old object, so a new one
            // cannot be given the same address.
            EXPECT_EQ(after, before.get());
            EXPECT_DOUBLE_EQ(after->getStartX(), 0.1);
        } else if (c.kind == med::kbet_zoomnoborder) {
            EXPECT_NE(after, before.get());
            // These values went through frame rectangles and back, hence the small tolerance.
            EXPECT_NEAR(after->getStartX(), 0.1, 1e-9);
            EXPECT_NEAR(after->getStartY(), -0.05, 1e-9);
            EXPECT_NEAR(after->getEndZ(), 0.2, 1e-9);
        } else {
            for (double v : {after->getStartX(), after->getStartY(), after->getStartZ(), after->getEndX(),
                             after->getEndY(), after->getEndZ()})
                EXPECT_EQ(v, 0.0);
        }
        dialog->Destroy();
    }
}

TEST_F(PictureWindows, CancelAndARefusedDurationLeaveTheItem) {
    auto* dialog = new med::CPicturePropertiesDialog(frame);
    auto it = item(0, 6);
    std::string shown;
    EXPECT_FALSE(edit(dialog, it.get(), [&] {
        // The turn is made before the refused OK, so the checks at the end prove that neither the
        // refusal nor the cancel lets a changed setting reach the item.
        dialog->getSettingsPanel()->rotate(1);
        auto* duration = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName("DurationCtrl", dialog));
        duration->ChangeValue("0.05");
        // A second timer is needed because the outer script is still inside its own step while
        // press waits for the message box. It can be deleted right after press, since the box has
        // been answered by then.
        Script* answer = new Script([&] {
            shown = answerShownBox();
            return !shown.empty();
        });
        press(dialog, "OkButton");
        delete answer;
        EXPECT_TRUE(dialog->IsModal()) << "the dialog stays open";
        press(dialog, "CancelButton");
    }));
    EXPECT_EQ(shown, "The display duration can not be zero.");
    EXPECT_DOUBLE_EQ(it->getTo(), 6);
    EXPECT_EQ(it->getRotation(), 0.0);
    EXPECT_FALSE(it->getCropParams());
    EXPECT_FALSE(it->getKenBurnsParams());
    dialog->Destroy();
}

TEST_F(PictureWindows, APictureThatDoesNotLoadSaysSoAndStillEditsTheItem) {
    const fs::path broken = g_root / "broken.jpg";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the dialog opens the file.
    std::ofstream(broken) << "not a picture";
    std::vector<std::string> shown;
    // This script returns false and so keeps answering, because a broken picture may raise a box
    // more than once. It is created before the dialog opens so that a box shown during loading
    // cannot block the test, and it is stopped by hand afterwards.
    Script answer([&] {
        const std::string text = answerShownBox();
        if (!text.empty()) shown.push_back(text);
        return false;
    });
    auto* dialog = new med::CPicturePropertiesDialog(frame);
    auto it = vesk::create<med::CTrackListBoxPictureItem>(nullptr, nullptr, wxFileName(wxString::FromUTF8(broken.c_str())),
                                                          0, 3, false);
    EXPECT_TRUE(edit(dialog, it.get(), [&] {
        // Visits both pages and turns the picture, so page switches and rotation are also tried
        // without any image data. OK must still write a complete clip, the whole picture.
        toggle(dialog, "KenBurnsButton", true);
        dialog->getSettingsPanel()->rotate(1);
        toggle(dialog, "PropertiesButton", true);
        press(dialog, "OkButton");
    }));
    answer.Stop();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], "Could not load data from the selected image");
    auto* crop = dynamic_cast<med::CPictureCropParams*>(it->getCropParams().get());
    ASSERT_NE(crop, nullptr);
    EXPECT_EQ(crop->getClipWidth(), 1.0);
    EXPECT_EQ(crop->getClipHeight(), 1.0);
    EXPECT_DOUBLE_EQ(it->getTo(), 3);
    dialog->Destroy();
}

TEST_F(PictureWindows, F1OpensTheHelpTopic) {
    struct SHelpProbe : med::IAlternativeHelpHandler {
        std::vector<wxString> topics;
        void showHelp(const wxString& topic) override { topics.push_back(topic); }
    } help;
    app->setAlternativeHelpHandler(&help);
    auto* dialog = new med::CPicturePropertiesDialog(frame);
    auto it = item(0, 5);
    edit(dialog, it.get(), [&] {
        // The simulated key goes through the window system to whichever window has the focus, so
        // the dialog is raised and focused first. The key arrives later as an ordinary event,
        // hence the wait of up to 3000 ms before Cancel.
        dialog->Raise();
        dialog->SetFocus();
        wxUIActionSimulator keys;
        keys.Char(WXK_F1);
        vesk::test::pumpEvents([&] { return !help.topics.empty(); }, 3000, true);
        press(dialog, "CancelButton");
    });
    // The app holds a plain pointer to the local probe, so it is cleared before the probe goes out
    // of scope.
    app->setAlternativeHelpHandler(nullptr);
    dialog->Destroy();
    ASSERT_EQ(help.topics.size(), 1u);
    EXPECT_EQ(help.topics[0], "med_CPicturePropertiesDialog");
}

// Paints a listener at canvas scale over mid grey.
template <class Listener>
wxImage paintedBy(Listener& listener, int width, int height) {
    // The inner scope matters: the drawing contexts have to be gone before the bitmap is
    // converted, so that all drawing is finished and the bitmap is no longer selected. The
    // identity matrix makes one canvas unit one pixel, so callers can use canvas rectangles as
    // image positions.
    wxBitmap target(width, height, 24);
    {
        wxMemoryDC memory(target);
        memory.SetBackground(wxBrush(wxColour(100, 100, 100)));
        memory.Clear();
        graphics::TEffectDC<wxGCDC, wxMemoryDC&> dc(memory);
        graphics::CPaintContext context(&dc, nullptr);
        context.matrix = graphics::CMatrixD::identity();
        listener.paint(context);
    }
    return target.ConvertToImage();
}

wxColour pixel(const wxImage& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

TEST_F(PictureWindows, TheClipAndTheFramesAreOutlinedWithTheOutsideDarkened) {
    auto* settings = new med::CPictureSettingsPanel(frame);
    auto it = item(0, 5);
    it->setCropParams(vesk::create<med::CPictureCropParams>(0.25, 0.25, 0.5, 0.5));
    settings->loadPicture(it.get());
    const CRectD area = settings->getPictureRect();
    wxImage image = paintedBy(*settings, int(area.width), int(area.height));
    const CRectD clip = settings->getClipFrame()->getBoundingRect();
    const wxColour frameColour = vesk::getGlobal<med::CSkinManager>()->getColour(55);
    // The background is 100 on each channel, so a red value below 60 can only come from the
    // darkening. The point 20 pixels inside the clip must still be exactly the background.
    EXPECT_LT(pixel(image, 5, 5).Red(), 60) << "outside the clip is darkened";
    EXPECT_EQ(pixel(image, int(clip.x + 20), int(clip.y + 20)), wxColour(100, 100, 100)) << "inside is not";
    EXPECT_EQ(pixel(image, int(clip.x + clip.width / 2), int(clip.y)), frameColour) << "the outline";
    // The label's box sits in the clip's bottom-right corner.
    EXPECT_EQ(pixel(image, int(clip.x + clip.width) - 3, int(clip.y + clip.height) - 3), frameColour);
    settings->Destroy();

    auto* kenBurns = new med::CKenBurnsPanel(frame);
    frame->Show();
    CKenBurnsParams p(med::kbet_custom);
    // On the 800 by 450 canvas this start frame is 400 by 225 with its corner at 200, 112.5, so
    // the point 5, 5 lies well outside it. The start frame has to be selected first, because the
    // area outside the selected frame is the one that is darkened.
    p.setStart(0, 0, 0.275);
    p.setEnd(-0.5, 0, 0.4);
    kenBurns->setPicture(wxFileName(wxString::FromUTF8(picture.c_str())), p);
    kenBurns->setPictureSettings(wxRect2DDouble(0, 0, 1, 1), 5, 0);
    kenBurns->getEditor()->addToSelection(kenBurns->getStartElement(), true);
    image = paintedBy(*kenBurns, 800, 450);
    const CRectD start = kenBurns->getStartRect();
    EXPECT_LT(pixel(image, 5, 5).Red(), 60) << "outside the selected start frame";
    EXPECT_EQ(pixel(image, int(start.x + start.width / 2), int(start.y)), vesk::getGlobal<med::CSkinManager>()->getColour(58));
    EXPECT_EQ(pixel(image, int(start.x + start.width) - 3, int(start.y + start.height) - 3), vesk::getGlobal<med::CSkinManager>()->getColour(58));
    kenBurns->Destroy();
}

TEST_F(PictureWindows, PageButtonsSwitchOnceAndTheKenBurnsPageLoadsOnlyOnChange) {
    auto* dialog = new med::CPicturePropertiesDialog(frame);
    auto it = item(0, 0.5);
    edit(dialog, it.get(), [&] {
        auto* kenBurns = dialog->getKenBurnsPanel();
        auto* settings = dialog->getSettingsPanel();
        // The pressed button clicked again stays pressed and nothing changes.
        toggle(dialog, "PropertiesButton", false);
        EXPECT_TRUE(dynamic_cast<med::CDivadAvidavBitmapToggleButton*>(wxWindow::FindWindowByName("PropertiesButton", dialog))->GetValue());
        EXPECT_TRUE(settings->IsShown());
        // Load count through this test: the first visit loads once, a second visit with the same
        // clip and angle stays at 1, and a visit after a turn makes it 2. Loading therefore
        // depends on what changed, not on how often the page is shown.
        toggle(dialog, "KenBurnsButton", true);
        EXPECT_TRUE(kenBurns->IsShown());
        EXPECT_FALSE(settings->IsShown());
        EXPECT_FALSE(dynamic_cast<med::CDivadAvidavBitmapToggleButton*>(wxWindow::FindWindowByName("PropertiesButton", dialog))->GetValue());
        EXPECT_EQ(kenBurns->getPictureLoadCount(), 1);
        EXPECT_DOUBLE_EQ(kenBurns->getPreviewDuration(), 1) << "half a second previews for one";
        toggle(dialog, "PropertiesButton", true);
        toggle(dialog, "KenBurnsButton", true);
        EXPECT_EQ(kenBurns->getPictureLoadCount(), 1) << "same clip and rotation: nothing loaded";
        toggle(dialog, "PropertiesButton", true);
        settings->rotate(1);
        toggle(dialog, "KenBurnsButton", true);
        EXPECT_EQ(kenBurns->getPictureLoadCount(), 2);
        press(dialog, "CancelButton");
    });
    dialog->Destroy();
}

class KenBurnsPage : public PictureWindows {
protected:
    void SetUp() override {
        PictureWindows::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so this check keeps the
        // panel from being built without its resources.
        if (HasFatalFailure()) return;
        panel = new med::CKenBurnsPanel(frame);
        frame->SetSize(1000, 700);
        frame->Layout();
    }
    // The picture and its movement come first, then the clip, duration and rotation it is shown
    // with. Here the clip is the whole picture and there is no turn.
    void open(const CKenBurnsParams& p, double duration = 6) {
        panel->setPicture(wxFileName(wxString::FromUTF8(picture.c_str())), p);
        panel->setPictureSettings(wxRect2DDouble(0, 0, 1, 1), duration, 0);
    }
    static CKenBurnsParams params(int kind, double sx, double sy, double sz, double ex, double ey, double ez) {
        CKenBurnsParams p(kind);
        p.setStart(sx, sy, sz);
        p.setEnd(ex, ey, ez);
        return p;
    }
    med::CKenBurnsPanel* panel = nullptr;
};

TEST_F(KenBurnsPage, FramesComeBackAsTheValuesTheyWerePlacedFrom) {
    open(params(med::kbet_custom, 0.1, -0.05, 0.1, -0.15, 0.05, 0.2));
    EXPECT_DOUBLE_EQ(panel->getCanvasWidth(), 800);
    EXPECT_DOUBLE_EQ(panel->getCanvasHeight(), 450);
    auto p = panel->getKenBurnsParams();
    EXPECT_EQ(p->getType(), med::kbet_custom);
    EXPECT_NEAR(p->getStartX(), 0.1, 1e-9);
    EXPECT_NEAR(p->getEndZ(), 0.2, 1e-9);
    // A kind of none hands back zeros whatever the frames show.
    open(params(med::kbet_none, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1));
    p = panel->getKenBurnsParams();
    EXPECT_EQ(p->getType(), med::kbet_none);
    EXPECT_EQ(p->getStartX(), 0.0);
    EXPECT_EQ(p->getEndZ(), 0.0);
    // Both operations are run with a kind of none, the case in which the values handed back do not
    // come from the frames.
    panel->swapFrames();
    panel->makeSameSize();
}

TEST_F(KenBurnsPage, ATemplateThenAFrameEditMakesTheMovementCustom) {
    open(params(med::kbet_none, 0, 0, 0, 0, 0, 0));
    ASSERT_GT(panel->getEffectList()->getCount(), 0) << "the built-in templates";
    EXPECT_EQ(panel->getKenBurnsParams()->getEndZ(), 0.0);
    const int row = panel->getEffectList()->getCount() - 1;
    // The picture has the canvas's shape, so the template's values can be taken over unchanged and
    // must come back within 1e-9. The next test covers a picture where they have to be adapted.
    panel->applyTemplate(row);
    const auto fromTemplate = panel->getEffectList()->getParams(row);
    const auto applied = panel->getKenBurnsParams();
    EXPECT_EQ(applied->getType(), fromTemplate->getType());
    EXPECT_NEAR(applied->getStartX(), fromTemplate->getStartX(), 1e-9);
    EXPECT_NEAR(applied->getStartZ(), fromTemplate->getStartZ(), 1e-9);
    EXPECT_NEAR(applied->getEndX(), fromTemplate->getEndX(), 1e-9);
    EXPECT_NEAR(applied->getEndZ(), fromTemplate->getEndZ(), 1e-9);
    // The editor's change notice is what a drag ends with.
    panel->getStartElement()->setCenter(panel->getStartElement()->getCenter().x - 1, panel->getStartElement()->getCenter().y);
    panel->getEditor()->notifyContentChanged();
    EXPECT_EQ(panel->getKenBurnsParams()->getType(), med::kbet_custom);
}

// "Pan from left to right" on a 4:3 picture of a 16:9 project: both frames lie on the picture (the middle
// 600 of the 800-pixel canvas), never over the black sides, and the pan still goes left to right.
TEST_F(KenBurnsPage, ATemplateOnANarrowerPictureStaysOnIt) {
    const fs::path narrow = g_root / "four-three.png";
    wxImage image(1200, 900);
    image.SetRGB(wxRect(0, 0, 1200, 900), 90, 90, 90);
    ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(narrow.c_str()), wxBITMAP_TYPE_PNG));
    panel->setPicture(wxFileName(wxString::FromUTF8(narrow.c_str())), params(med::kbet_none, 0, 0, 0, 0, 0, 0));
    // Scaled to the canvas height of 450, the 1200 by 900 picture is 600 wide, which leaves 100
    // pixels on each side. The frames must therefore stay between x 100 and x 700, with half a
    // pixel allowed for rounding.
    panel->setPictureSettings(wxRect2DDouble(0, 0, 1, 1), 6, 0);
    int row = -1;
    // The template is found by its movement and not by its name or row. A positive x lies to the
    // left, so a start above 0.1 and an end below -0.1 is a pan from left to right.
    for (int i = 0; i < panel->getEffectList()->getCount(); ++i)
        if (const auto p = panel->getEffectList()->getParams(i); p && p->getStartX() > 0.1 && p->getEndX() < -0.1) row = i;
    ASSERT_GE(row, 0) << "the built-in pan from left to right";
    panel->applyTemplate(row);
    const CRectD start = panel->getStartRect(), end = panel->getEndRect();
    for (const CRectD& r : {start, end}) {
        EXPECT_GE(r.x, 100 - 0.5);
        EXPECT_LE(r.x + r.width, 700 + 0.5);
        EXPECT_GE(r.y, -0.5);
        EXPECT_LE(r.y + r.height, 450 + 0.5);
    }
    EXPECT_GT(end.x, start.x + 20);
}

TEST_F(KenBurnsPage, APointerDragAtACornerResizesAtTheMoviesAspectAndMakesItCustom) {
    if (std::system("xdotool version >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
    frame->Show();
    open(params(med::kbet_none, 0, 0, 0, 0, 0, 0.25));
    // Placing the frames from code must not count as an edit, or the check for custom at the end
    // would pass without any drag.
    ASSERT_EQ(panel->getKind(), med::kbet_none) << "placing the frames is no edit";
    auto* editor = panel->getEditor();
    vesk::test::pumpEvents([&] { return editor->IsShownOnScreen(); }, 5000, true);
    vesk::test::pumpEvents([] { return false; }, 200, true);
    // The transform has to be current before canvas points are turned into screen points, because
    // the editor has only just been shown at its final size.
    editor->updateTransform();
    const auto screen = [&](const graphics::CPointD& d) {
        const auto w = graphics::CMatrixD::transformPoint(editor->getTransform(), d);
        return editor->ClientToScreen(wxPoint(int(std::lround(w.x)), int(std::lround(w.y))));
    };
    const auto run = [](const std::string& command) { return std::system(("xdotool " + command).c_str()); };
    const auto moveTo = [&](const wxPoint& at) {
        run("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y));
        // Handles events after each move, so that the editor receives the motion before the next
        // command is sent.
        vesk::test::pumpEvents([] { return false; }, 120, true);
    };
    const CRectD before = panel->getEndRect();
    // The end frame must be clicked before its corner is dragged, since a corner can only be
    // pulled on a selected frame. The start frame covers the whole canvas here, so this click also
    // has to pick the inner of the two.
    moveTo(screen(before.getCenter()));
    run("click 1");
    vesk::test::pumpEvents([] { return false; }, 200, true);
    ASSERT_EQ(editor->getSelectedCount(), 1);
    ASSERT_EQ(editor->getSelected(0).get(), panel->getEndElement().get()) << "the inner frame";
    const graphics::CPointD corner = before.getBottomRight();
    moveTo(screen(corner));
    run("mousedown 1");
    vesk::test::pumpEvents([] { return false; }, 150, true);
    // The pointer goes 48 right and 8 down in four steps, so the editor gets several motions
    // between press and release. That path is flatter than 16:9, so the height check below shows
    // that the aspect is kept and the pointer is not simply followed.
    for (int step = 1; step <= 4; ++step) moveTo(screen({corner.x + 12 * step, corner.y + 2 * step}));
    run("mouseup 1");
    vesk::test::pumpEvents([] { return false; }, 200, true);
    const CRectD after = panel->getEndRect();
    EXPECT_GT(after.width, before.width + 20) << "the corner was pulled out";
    EXPECT_NEAR(after.height, after.width * 9 / 16, 1e-6) << "the height follows";
    EXPECT_NEAR(after.x, before.x, 2) << "the opposite corner stays";
    EXPECT_EQ(panel->getKind(), med::kbet_custom);
    // A wider frame means a smaller z: growing from about 436 to more than 456 pixels brings z
    // from 0.25 to below about 0.237.
    EXPECT_LT(panel->getKenBurnsParams()->getEndZ(), 0.25);
}

TEST_F(KenBurnsPage, TheInnerOfNestedFramesIsTheOneTheClickTakes) {
    open(params(med::kbet_custom, 0, 0, 0, 0, 0, 0.3));
    frame->Show();
    auto* editor = panel->getEditor();
    editor->updateTransform();
    wxClientDC dc(editor);
    graphics::CPaintContext context(&dc, nullptr);
    const auto hitAt = [&](const graphics::CPointD& d) {
        const auto w = graphics::CMatrixD::transformPoint(editor->getTransform(), d);
        return editor->hitTest(w.x, w.y, context, 0x11).get();
    };
    // The outer frame is selected first, because a selected element could otherwise be preferred.
    // The end frame is about 364 wide and centred, so its middle lies in both frames, while the
    // point 5, 5 lies in the start frame alone.
    editor->addToSelection(panel->getStartElement(), true);
    EXPECT_EQ(hitAt(panel->getEndRect().getCenter()), panel->getEndElement().get());
    EXPECT_EQ(hitAt(graphics::CPointD(5, 5)), panel->getStartElement().get());
}

TEST_F(KenBurnsPage, WhileThePreviewPlaysTheFrameControlsAreLocked) {
    open(params(med::kbet_custom, 0, 0, 0, 0, 0, 0.2));
    frame->Show();
    ASSERT_EQ(panel->getLockedControls().size(), 5u);
    EXPECT_FALSE(panel->isPreviewShown());
    // Sends the player's report straight to the panel, so no real player is needed. Playing or
    // paused counts as previewing, and only both false brings back the editor, the five controls
    // and the raised play button.
    const auto report = [&](bool playing, bool paused) {
        med::CMoviePlayerCallbackEvent event(playing, paused, 1.5);
        panel->ProcessEvent(event);
    };
    report(true, false);
    EXPECT_TRUE(panel->isPreviewShown());
    EXPECT_FALSE(panel->getEditor()->IsShown());
    for (wxWindow* control : panel->getLockedControls()) EXPECT_FALSE(control->IsEnabled()) << control->GetName();
    report(false, true);
    EXPECT_TRUE(panel->isPreviewShown()) << "paused still previews";
    report(false, false);
    EXPECT_FALSE(panel->isPreviewShown());
    EXPECT_TRUE(panel->getEditor()->IsShown());
    for (wxWindow* control : panel->getLockedControls()) EXPECT_TRUE(control->IsEnabled()) << control->GetName();
    EXPECT_FALSE(dynamic_cast<med::CDivadAvidavBitmapToggleButton*>(wxWindow::FindWindowByName("PlayStopButton", panel))->GetValue());
}

TEST_F(KenBurnsPage, ThePreviewPlaysOnePictureWithTheFramesValues) {
    std::vector<vesk::P<CRecordingWriter>> writers;
    // Each call makes a new writer and keeps a reference to it, so the test can inspect the
    // writers after buildPreview is done. The order of creation is video first, then audio.
    med::CKenBurnsDialog::setPreviewWriterFactory([&] {
        writers.push_back(vesk::create<CRecordingWriter>());
        return writers.back();
    });
    open(params(med::kbet_custom, 0, 0, 0.275, 0.5, 0.25, 0.275), 0.5);
    wxString video, audio;
    ASSERT_TRUE(panel->buildPreview(video, audio));
    // The duration of 0.5 is raised to 1 second, as both the picture's duration and the render
    // duration show. Video and audio get the same picture and differ only in the two flags: video
    // clears free form and audio clears the graphic node.
    EXPECT_EQ(video.utf8_string(), "infile free=0 graphic=1 picture picture.png 1 0 1 0 kb 4 0.000 0.000 0.275 0.500 0.250 0.275 nocrop");
    EXPECT_EQ(audio.utf8_string(), "infile free=1 graphic=0 picture picture.png 1 0 1 0 kb 4 0.000 0.000 0.275 0.500 0.250 0.275 nocrop");
    ASSERT_EQ(writers.size(), 2u);
    EXPECT_EQ(writers[0]->flags, (std::vector<bool>{true, true, false, false}));
}

}  // namespace

// Order matters here: the image handlers are needed before a test saves or loads a PNG, and the
// backend and display variables must be set before GTK starts. X11 is forced because the private
// display is an X server.
int main(int argc, char** argv) {
    wxInitAllImageHandlers();
    setenv("GDK_BACKEND", "x11", 1);
    // Declared in main so that it lives until the tests have returned.
    vesk::test::CPrivateDisplay display;
    bool listing = false;
    // A run that only lists the test names opens no window, so it does not wait for a display to
    // start.
    for (int i = 1; i < argc; ++i) listing = listing || std::string(argv[i]).find("gtest_list_tests") != std::string::npos;
    if (!listing) {
        if (display.start()) {
            setenv("DISPLAY", display.name().c_str(), 1);
            // The authority file belongs to the display the program was started on and does not
            // fit the private one.
            unsetenv("XAUTHORITY");
        } else {
            fprintf(stderr, "cannot start a private Xvfb; using the display given\n");
        }
    }
    return med::test::runInPrivateHome(argc, argv, "med_picturedialog_test", g_root);
}
