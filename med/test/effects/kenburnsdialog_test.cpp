// The Ken Burns editor on the program's own layout: where stored values place the two frames, swap and
// same size, nested frames under the pointer, OK, Cancel and pictures that do not load, the painted
// frames, a corner dragged with the real pointer, and what the live preview hands the slideshow writer.
#include <gtest/gtest.h>

#include <wx/sstream.h>
#include <wx/xml/xml.h>
#include <gtk/gtk.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/xrc/xmlres.h>

#include "../../../vesk/test/private_display.h"
#include "../../../vesk/test/pump_support.h"
#include "common/skin/SkinnedMessageDialog.h"
#include "graphics/EffectDC.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"
#include "med/effects/KenBurnsDialog.h"
#include "med/effects/KenBurnsNameDialog.h"
#include "med/effects/KenBurnsTemplates.h"
#include "med_test_support.h"

namespace {

namespace fs = std::filesystem;
using graphics::CRectD;
using med::CKenBurnsDialog;
using med::CKenBurnsParams;

fs::path g_root;
// Set by the build; the skin, its layout file and the application's own directory are all taken
// from below it.
const wxString kProgram = MED_BIN_DIR;

// Runs the step on every tick until it says it is done.
class Script : public wxTimer {
public:
    // The timer is served by the event loop, also by a dialog's modal one. That is how a test acts
    // on the dialog while the call that opened it has not yet returned.
    explicit Script(std::function<bool()> s) : m_step(std::move(s)) { Start(30); }
    void Notify() override {
        if (m_step()) Stop();
    }

private:
    std::function<bool()> m_step;
};

// The event goes straight to the button's handler and is finished when this returns. Whether the
// button is enabled is not consulted, so a handler can be tested for refusing by itself. A missing
// button fails the test but leaves just this function.
void press(wxWindow* dialog, const char* name) {
    auto* button = dynamic_cast<wxButton*>(wxWindow::FindWindowByName(name, dialog));
    ASSERT_NE(button, nullptr) << name;
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

// Answers the program's box (skinned, or GTK's without a skin) with OK; its message and caption.
std::pair<std::string, std::string> answerShownBox() {
    for (wxWindow* top : wxTopLevelWindows) {
        auto* box = dynamic_cast<common::skin::CSkinnedMessageDialog*>(top);
        if (!box || !box->IsShown() || !box->getButton(wxID_OK)) continue;
        // Both texts are copied before the click, because the click may close the box.
        std::pair<std::string, std::string> text{box->getMessageLabel()->GetLabel().utf8_string(),
                                                 box->GetTitle().utf8_string()};
        wxButton* ok = box->getButton(wxID_OK);
        wxCommandEvent click(wxEVT_BUTTON, ok->GetId());
        click.SetEventObject(ok);
        ok->GetEventHandler()->ProcessEvent(click);
        return text;
    }
    std::pair<std::string, std::string> text;
    // GTK hands over the list but not the windows in it, so the list alone is freed at the end.
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
        if (!GTK_IS_MESSAGE_DIALOG(w->data) || !gtk_widget_get_visible(GTK_WIDGET(w->data))) continue;
        gchar* value = nullptr;
        g_object_get(w->data, "text", &value, nullptr);
        // Callers take an empty message to mean that no box is up yet, so a box without a text
        // must still return something.
        text.first = value ? value : "?";
        g_free(value);
        // Unlike the text from g_object_get, which is a copy to be freed, the title stays the
        // window's own.
        const gchar* title = gtk_window_get_title(GTK_WINDOW(w->data));
        text.second = title ? title : "";
        gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_OK);
        break;
    }
    g_list_free(windows);
    // Both parts are empty when no box was found, and the caller tries again on its next tick.
    return text;
}

// The writer's calls as the preview makes them.
class CRecordingWriter : public vesk::CObject, public virtual med::IPreviewTracklistWriter {
public:
    struct Picture {
        wxFileName file;
        double duration, renderStart, renderDuration, rotation;
        wxColour colour;
        bool kenBurns, shadow, autoresizable;
        vesk::P<med::IExtraParams> kenBurnsParams, cropParams;
    };
    // Calls that a one-picture preview should not make leave a mark in other, which the preview
    // test expects to be empty.
    void addVideo(const wxFileName&, const Cuts&, double, double, double, double, bool,
                  const vesk::P<med::IExtraParams>&) override { other.push_back("addVideo"); }
    void addPicture(const wxFileName& file, double duration, double renderStart, double renderDuration,
                    double rotation, const wxColour& colour, bool kenBurns, bool shadow, bool autoresizable,
                    const vesk::P<med::IExtraParams>& kb, const vesk::P<med::IExtraParams>& crop) override {
        pictures.push_back({file, duration, renderStart, renderDuration, rotation, colour, kenBurns, shadow,
                            autoresizable, kb, crop});
    }
    void addTransition(const vesk::P<med::CPluginItem>&, double, double, bool, bool, int) override { other.push_back("t"); }
    void addMusic(const wxFileName&, double, double, double) override { other.push_back("addMusic"); }
    void addSubtitle(int, const vesk::P<graphics::CGraphicDocument>&, double, double, double, int) override {
        other.push_back("addSubtitle");
    }
    void addCredits(const vesk::P<med::CCreditsWizardResult>&, double, double, bool) override { other.push_back("c"); }
    void addEmptyItem(const vesk::P<med::CEmptyItemData>&, double, double, double, bool) override { other.push_back("e"); }
    void addMusicEffect(const wxFileName&, double, double, bool, const wxString&, const wxString&) override {
        other.push_back("m");
    }
    void addRecording(const wxFileName&, double, double, bool, double) override { other.push_back("r"); }
    void addMusicItem(const wxFileName&, double, double, bool, double) override { other.push_back("mi"); }
    void clearVideoTracks(bool) override {}
    void clearAudioTracks(bool) override {}
    double getDuration() override { return 0; }
    wxString getXml() override { return "xml"; }
    // The two flags become part of the text, so a test can tell from the returned string which
    // writer produced it and how it was set.
    wxString getInfileXml() override { return wxString::Format("infile-%d-%d", freeForm, graphicNode); }
    void setStreams(const vesk::P<vesk::IBase>&, const vesk::P<vesk::IBase>&) override {}
    void setFlags(bool, bool, bool, bool) override {}
    wxXmlNode* finishInfileXml() override { return nullptr; }
    // The argument is inverted: setFreeForm(true) turns the flag off. setGraphicNode works the
    // same way.
    void setFreeForm(bool clear) override { freeForm = !clear; }
    void setGraphicNode(bool clear) override { graphicNode = !clear; }

    std::vector<Picture> pictures;
    std::vector<std::string> other;
    bool freeForm = true, graphicNode = true;
};

class KenBurnsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Handlers and layout are loaded once for the process; the later tests reuse them.
        static bool loaded = false;
        if (!loaded) {
            wxXmlResource::Get()->InitAllHandlers();
            loaded = wxXmlResource::Get()->Load(kProgram + "/skins/default/med.xrc");
        }
        ASSERT_TRUE(loaded);
        app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(kProgram));
        // The global is put back in TearDown, so an application made for one test does not leak
        // into the next.
        savedApp = vesk::getGlobal<med::CDivadAvidavApp>();
        vesk::getGlobal<med::CDivadAvidavApp>() = app;
        med::CSkinManager::resetSkinFileIndex();
        skin = std::make_unique<med::test::ScopedGlobal<med::CSkinManager>>(
            vesk::create<med::CSkinManager>(wxFileName::DirName(kProgram + "/skins/default"), wxFileName()));
        picture = g_root / "picture.png";
        // Drawn once and kept for the later tests. 800 x 450 is exactly 16:9, the aspect handed to
        // the editor, so the picture leaves no black sides on the canvas.
        if (!fs::exists(picture)) {
            wxImage image(800, 450);
            image.SetRGB(wxRect(0, 0, 800, 450), 90, 90, 90);
            image.SaveFile(wxString::FromUTF8(picture.c_str()), wxBITMAP_TYPE_PNG);
        }
        frame = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(0, 0), wxSize(300, 200));
        frame->Show();
        // Made last, when the application, the skin and the owner window are in place; TearDown
        // takes them down in the opposite order.
        dialog = new CKenBurnsDialog(frame);
    }
    void TearDown() override {
        // The factory belongs to the class, not to one dialog, and may refer to locals of the test
        // that set it.
        CKenBurnsDialog::setPreviewWriterFactory(nullptr);
        dialog->Destroy();
        frame->Destroy();
        // Destroy only marks a top-level window for deletion, which happens in the event loop. The
        // short pump lets that happen while the skin and the application still exist.
        vesk::test::pumpEvents([] { return false; }, 30, true);
        skin.reset();
        med::CSkinManager::resetSkinFileIndex();
        vesk::getGlobal<med::CDivadAvidavApp>() = savedApp;
    }
    static CKenBurnsParams params(double sx, double sy, double sz, double ex, double ey, double ez) {
        CKenBurnsParams p(med::kbet_custom);
        p.setStart(sx, sy, sz);
        p.setEnd(ex, ey, ez);
        return p;
    }
    // Opens the editor on the picture; the action runs once it is modal and ends it itself.
    bool edit(CKenBurnsParams& p, std::function<void()> action, const fs::path& file = {}) {
        bool ran = false;
        Script script([&] {
            // Ticks that come before the dialog is modal do nothing; an action that ran too early
            // would have no modal loop to end.
            if (!dialog->IsModal()) return false;
            ran = true;
            action();
            return true;
        });
        // The 6 is the duration and the 0 the rotation; the preview tests pass 7.5 and 90 in their
        // place.
        const bool ok = dialog->editKenBurns(wxFileName(wxString::FromUTF8((file.empty() ? picture : file).c_str())),
                                             6, 0, 16.0 / 9.0, p);
        // With a picture that does not load, the dialog need not become modal at all. The step has
        // then never run, and its timer is still going.
        if (!file.empty() && !ran) script.Stop();
        return ok;
    }
    void ok() { press(dialog, "OkButton"); }
    // Half a canvas unit of slack absorbs the rounding of the canvas to whole units.
    static void expectRect(const CRectD& r, const CRectD& expected) {
        EXPECT_NEAR(r.x, expected.x, 0.5);
        EXPECT_NEAR(r.y, expected.y, 0.5);
        EXPECT_NEAR(r.width, expected.width, 0.5);
        EXPECT_NEAR(r.height, expected.height, 0.5);
    }

    vesk::P<med::CDivadAvidavApp> app, savedApp;
    std::unique_ptr<med::test::ScopedGlobal<med::CSkinManager>> skin;
    fs::path picture;
    wxFrame* frame = nullptr;
    CKenBurnsDialog* dialog = nullptr;
};

TEST_F(KenBurnsDialogTest, StoredValuesPlaceTheFramesInsideTheCanvas) {
    struct Case {
        const char* name;
        double x, y, z;
        CRectD rect;
    };
    // The picture is 600 x 338 at 16:9, one more than the canvas's own 337: the canvas takes its height.
    const double W = 600, H = 338;
    // A frame is 1 - z / 0.55 of the canvas wide: 0.275 gives half, -0.3 about one and a half, and
    // 0.6 less than nothing. An x of 1 moves the centre by 300 of 600 units, from the middle to
    // the left edge; the 300 wide frame would then start at -150 and is pushed back to 0. The
    // smallest size is a fifth of the canvas, 120 units wide, kept in the middle.
    const std::vector<Case> cases = {
        {"zero covers the canvas", 0, 0, 0, {0, 0, W, H}},
        {"a centre moved half a canvas left is clamped to the left edge", 1, 0, 0.275, {0, H / 4, W / 2, H / 2}},
        {"a centre below the canvas is clamped to its bottom", 0, 1, 0.275, {W / 4, H / 2, W / 2, H / 2}},
        {"wider than the canvas takes the canvas width", 0, 0, -0.3, {0, 0, W, H}},
        {"no frame at all takes the smallest size", 0, 0, 0.6, {W / 2 - W / 10, H / 2 - H / 10, W / 5, H / 5}},
        {"values that are no numbers take the canvas", std::nan(""), 0, 0.1, {0, 0, W, H}},
    };
    CKenBurnsParams p = params(0, 0, 0, 0, 0, 0);
    edit(p, [&] {
        EXPECT_DOUBLE_EQ(dialog->getCanvasWidth(), W);
        EXPECT_DOUBLE_EQ(dialog->getCanvasHeight(), H);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            dialog->placeStartFrame(c.x, c.y, c.z);
            expectRect(dialog->getStartRect(), c.rect);
        }
        ok();
    });
}

TEST_F(KenBurnsDialogTest, OkWithoutMovesGivesBackTheValuesCancelAndZeroPointSixLeaveThem) {
    // Frames that lie inside the canvas as they are.
    const CKenBurnsParams inputs[] = {params(0, 0, 0, 0, 0, 0), params(0.1, -0.05, 0.1, -0.15, 0.05, 0.2),
                                      params(0, 0, 0.15, 0, 0, 0)};
    // Clamping must not play a part here. For 0.1, -0.05, 0.1 the frame is about 491 units wide
    // with its centre 30 units left of the middle, which leaves some 25 units to the left edge.
    for (const CKenBurnsParams& in : inputs) {
        CKenBurnsParams p = in;
        EXPECT_TRUE(edit(p, [&] { ok(); }));
        EXPECT_EQ(p.getType(), med::kbet_custom);
        // One canvas unit of 600 is 0.0033 in x, 0.003 in y, 0.0009 in z.
        EXPECT_NEAR(p.getStartX(), in.getStartX(), 0.004);
        EXPECT_NEAR(p.getStartY(), in.getStartY(), 0.004);
        EXPECT_NEAR(p.getStartZ(), in.getStartZ(), 0.002);
        EXPECT_NEAR(p.getEndX(), in.getEndX(), 0.004);
        EXPECT_NEAR(p.getEndY(), in.getEndY(), 0.004);
        EXPECT_NEAR(p.getEndZ(), in.getEndZ(), 0.002);
    }
    // The kind is not custom and the start z of 0.6 stands for no visible frame, so any write-back
    // after Cancel would show in the kind or the numbers.
    CKenBurnsParams kept(med::kbet_random);
    kept.setStart(0.5, 0.5, 0.6);
    kept.setEnd(0.1, 0.1, 0.1);
    EXPECT_FALSE(edit(kept, [&] {
        dialog->swapFrames();
        press(dialog, "CancelButton");
    }));
    EXPECT_EQ(kept.getType(), med::kbet_random);
    EXPECT_DOUBLE_EQ(kept.getStartZ(), 0.6);
    EXPECT_DOUBLE_EQ(kept.getEndX(), 0.1);
    // OK keeps the caller's kind.
    EXPECT_TRUE(edit(kept, [&] { ok(); }));
    EXPECT_EQ(kept.getType(), med::kbet_random);
    // The editor cannot hold a frame of no size. It shows the smallest one, a fifth of the canvas,
    // and that is stored as 0.55 times 0.8 = 0.44.
    EXPECT_LT(kept.getStartZ(), 0.55) << "a frame that exists";
}

TEST_F(KenBurnsDialogTest, SwapExchangesTheFramesAndSameSizeGivesBothTheStartsWidth) {
    // Both frames fit on the canvas as they are, so clamping changes nothing and the values come
    // back exchanged up to the rounding.
    CKenBurnsParams p = params(0.2, 0.1, 0.2, -0.05, 0, 0.05);
    const CKenBurnsParams in = p;
    edit(p, [&] {
        dialog->swapFrames();
        ok();
    });
    EXPECT_NEAR(p.getStartX(), in.getEndX(), 0.004);
    EXPECT_NEAR(p.getStartZ(), in.getEndZ(), 0.002);
    EXPECT_NEAR(p.getEndX(), in.getStartX(), 0.004);
    EXPECT_NEAR(p.getEndY(), in.getStartY(), 0.004);
    EXPECT_NEAR(p.getEndZ(), in.getStartZ(), 0.002);

    p = params(0.2, 0.1, 0.2, -0.1, 0, 0.05);
    edit(p, [&] {
        const double startWidth = dialog->getStartRect().width;
        // Taken from the dialog and not computed from the values: at z 0.05 the frame is about 545
        // wide, and centred at 330 it would reach 603 on a canvas of 600, so placing it has
        // already pushed it back.
        const graphics::CPointD endCentre = dialog->getEndRect().getCenter();
        wxCommandEvent click(wxEVT_BUTTON, CKenBurnsDialog::kSameSizeId);
        dialog->GetEventHandler()->ProcessEvent(click);
        EXPECT_NEAR(dialog->getEndRect().width, startWidth, 1e-9);
        EXPECT_NEAR(dialog->getStartRect().width, startWidth, 1e-9);
        EXPECT_NEAR(dialog->getEndRect().getCenter().x, endCentre.x, 0.5) << "the end frame keeps its place";
        ok();
    });
    // Equal widths give equal z wherever the frames lie, hence the tight tolerance.
    EXPECT_NEAR(p.getEndZ(), p.getStartZ(), 1e-9);
}

TEST_F(KenBurnsDialogTest, AClickInsideANestedFrameGrabsTheInnerOne) {
    // The start frame covers the whole canvas and the end frame, about 273 units wide, lies in its
    // middle. The point 5, 5 is therefore inside the start frame alone.
    CKenBurnsParams p = params(0, 0, 0, 0, 0, 0.3);
    edit(p, [&] {
        auto* editor = dialog->getEditor();
        // The hit test takes window coordinates, while the frames are in canvas units; the
        // transform must be current before points are mapped with it.
        editor->updateTransform();
        const auto windowPoint = [&](const graphics::CPointD& d) {
            return graphics::CMatrixD::transformPoint(editor->getTransform(), d);
        };
        wxClientDC dc(editor);
        graphics::CPaintContext context(&dc, nullptr);
        const auto hitAt = [&](const graphics::CPointD& d) {
            const auto w = windowPoint(d);
            return editor->hitTest(w.x, w.y, context, 0x11).get();
        };
        const auto inner = dialog->getEndRect().getCenter();
        // The start frame selected lies on top; the end frame inside it is still the one grabbed.
        editor->addToSelection(dialog->getStartElement(), true);
        EXPECT_EQ(hitAt(inner), dialog->getEndElement().get());
        EXPECT_EQ(hitAt(graphics::CPointD(5, 5)), dialog->getStartElement().get());
        // Nested the other way round.
        dialog->swapFrames();
        EXPECT_EQ(hitAt(inner), dialog->getStartElement().get());
        EXPECT_EQ(hitAt(graphics::CPointD(5, 5)), dialog->getEndElement().get());
        ok();
    });
}

TEST_F(KenBurnsDialogTest, APictureThatDoesNotLoadSaysSoAndLeavesTheValues) {
    const fs::path broken = g_root / "broken.jpg";
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the editor opens the file.
    std::ofstream(broken) << "not a picture";
    std::pair<std::string, std::string> box;
    // A timer of its own, beside the one in edit(): the box keeps editKenBurns from returning, and
    // this step looks for it until there is a message to answer.
    Script answer([&] {
        box = answerShownBox();
        return !box.first.empty();
    });
    CKenBurnsParams p = params(0.1, 0.2, 0.3, 0.01, 0.02, 0.03);
    EXPECT_FALSE(edit(p, [&] { ok(); }, broken));
    EXPECT_EQ(box.first, "Could not load data from the selected image");
    EXPECT_EQ(box.second, "No load");
    EXPECT_DOUBLE_EQ(p.getStartY(), 0.2);
    EXPECT_DOUBLE_EQ(p.getEndZ(), 0.03);
}

wxColour at(const wxImage& image, int x, int y) { return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)); }

// Whether a pixel within one of the point has the colour's hue: a one-pixel line may fall between two.
bool lineNear(const wxImage& image, int x, int y, bool green) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const wxColour c = at(image, x + dx, y + dy);
            const int own = green ? c.Green() : c.Red(), other = green ? c.Red() : c.Green();
            // The limits keep out anything grey or white. The background of 100 is too dark for
            // the wanted channel, and white is too bright in the other two.
            if (own > 150 && other < 90 && c.Blue() < 90) return true;
        }
    return false;
}

TEST_F(KenBurnsDialogTest, PaintingDrawsBothFramesTheArrowAndDarkensAroundTheSelectedOne) {
    CKenBurnsParams p = params(0, 0, 0.275, -0.5, 0, 0.4);
    edit(p, [&] {
        // The start frame spans about 150 to 450 in x and the end frame about 368 to 532. The
        // points sampled below, the middle of the start's lower edge and of the end's right edge,
        // each lie clear of the other frame.
        const CRectD start = dialog->getStartRect(), end = dialog->getEndRect();
        // Painted at canvas scale over mid grey.
        wxBitmap target(600, 337, 24);
        const auto paint = [&]() {
            {
                // The memory DC must be gone before the bitmap is read, since a bitmap that is
                // still selected into a DC may not be converted. The inner block sees to that.
                wxMemoryDC memory(target);
                memory.SetBackground(wxBrush(wxColour(100, 100, 100)));
                memory.Clear();
                graphics::TEffectDC<wxGCDC, wxMemoryDC&> dc(memory);
                graphics::CPaintContext context(&dc, nullptr);
                // Without scaling, one canvas unit is one pixel, so the frames' rectangles serve
                // directly as pixel positions below.
                context.matrix = graphics::CMatrixD::identity();
                dialog->paint(context);
            }
            return target.ConvertToImage();
        };
        wxImage image = paint();
        EXPECT_TRUE(lineNear(image, int(start.x + start.width / 2), int(start.y + start.height) - 1, true))
            << "the start outline";
        EXPECT_TRUE(lineNear(image, int(end.x + end.width) - 1, int(end.y + end.height / 2), false)) << "the end outline";
        // Green belongs to the outline; the inside of the frame must not be filled with it.
        EXPECT_FALSE(lineNear(image, int(start.x + start.width / 2), int(start.y + start.height / 2) + 30, true));
        EXPECT_EQ(at(image, 5, 5), wxColour(100, 100, 100)) << "nothing selected, nothing darkened";
        const auto arrow = dialog->getArrow()->getCenter();
        EXPECT_NEAR(arrow.x, (start.getCenter().x + end.getCenter().x) / 2, 1e-9);
        EXPECT_NEAR(arrow.y, (start.getCenter().y + end.getCenter().y) / 2, 1e-9);

        dialog->getEditor()->addToSelection(dialog->getStartElement(), true);
        image = paint();
        // The background grey of 100 has to fall clearly, to below 60, while the point inside the
        // frame checked next keeps exactly 100.
        EXPECT_LT(at(image, 5, 5).Red(), 60) << "outside the selected frame is darkened";
        const auto inside = start.getCenter();
        EXPECT_EQ(at(image, int(inside.x) + 20, int(inside.y) + 20), wxColour(100, 100, 100));
        ok();
    });
}

TEST_F(KenBurnsDialogTest, TemplatesApplyOnActivationAndOnlyUserTemplatesCanBeDeleted) {
    CKenBurnsParams p = params(0, 0, 0, 0, 0, 0);
    edit(p, [&] {
        auto* list = dialog->getEffectList();
        ASSERT_GE(list->getCount(), 6);
        // Selecting the row does not apply it; the activation event sent next does. Row 1 is
        // compared with template 1 of the application at the end.
        list->setSelection(1);
        wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, CKenBurnsDialog::kEffectListId);
        activated.m_itemIndex = 1;
        dialog->GetEventHandler()->ProcessEvent(activated);
        // The update event is sent by hand, so the answer can be read from it at once instead of
        // waiting for the next idle round.
        wxUpdateUIEvent update(wxWindow::FindWindowByName("DeleteTemplateButton", dialog)->GetId());
        update.SetEventObject(wxWindow::FindWindowByName("DeleteTemplateButton", dialog));
        wxWindow::FindWindowByName("DeleteTemplateButton", dialog)->GetEventHandler()->ProcessEvent(update);
        EXPECT_FALSE(update.GetEnabled()) << "a built-in template";
        const int before = list->getCount();
        // press() works on a disabled button too, so the handler itself has to refuse to delete a
        // built-in template.
        press(dialog, "DeleteTemplateButton");
        EXPECT_EQ(list->getCount(), before);
        ok();
    });
    const auto second = app->getKenBurnsTemplates()->getItem(1)->getParams();
    EXPECT_NEAR(p.getStartZ(), second->getStartZ(), 0.002);
    EXPECT_NEAR(p.getEndZ(), second->getEndZ(), 0.002);
    EXPECT_NEAR(p.getStartX(), second->getStartX(), 0.004);
}

// "Pan from left to right" on a 4:3 picture of a 16:9 movie: both frames lie on the picture in the middle of
// the canvas, never over the black sides, and the pan still goes left to right.
TEST_F(KenBurnsDialogTest, ATemplateOnANarrowerPictureStaysOnIt) {
    const fs::path narrow = g_root / "four-three.png";
    wxImage image(1200, 900);
    image.SetRGB(wxRect(0, 0, 1200, 900), 90, 90, 90);
    ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(narrow.c_str()), wxBITMAP_TYPE_PNG));
    CKenBurnsParams p = params(0, 0, 0, 0, 0, 0);
    edit(p, [&] {
        auto* list = dialog->getEffectList();
        int row = -1;
        // The template is found by its values and not by its name. A positive x puts the frame
        // left of the middle, so a pan to the right starts above 0.1 and ends below -0.1.
        for (int i = 0; i < list->getCount(); ++i)
            if (const auto t = list->getParams(i); t && t->getStartX() > 0.1 && t->getEndX() < -0.1) row = i;
        ASSERT_GE(row, 0) << "the built-in pan from left to right";
        list->setSelection(row);
        wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, CKenBurnsDialog::kEffectListId);
        activated.m_itemIndex = row;
        dialog->GetEventHandler()->ProcessEvent(activated);
        // Here left is the width of one black side. On a canvas of 600 x 337 a 4:3 picture is
        // about 449 wide, which leaves some 75 units on either side.
        const double W = dialog->getCanvasWidth(), H = dialog->getCanvasHeight(), left = (W - H * 4 / 3) / 2;
        const CRectD start = dialog->getStartRect(), end = dialog->getEndRect();
        for (const CRectD& r : {start, end}) {
            EXPECT_GE(r.x, left - 1);
            EXPECT_LE(r.x + r.width, W - left + 1);
            EXPECT_GE(r.y, -0.5);
            EXPECT_LE(r.y + r.height, H + 0.5);
        }
        EXPECT_GT(end.x, start.x + 10);
        ok();
    }, narrow);
}

TEST_F(KenBurnsDialogTest, AddToTemplatesNamesTheMovementAndDeleteRemovesIt) {
    CKenBurnsParams p = params(0.1, 0, 0.1, -0.1, 0.05, 0.2);
    // The name dialog runs a modal loop of its own inside the add event below, so the answer has
    // to come from a timer that is already running.
    Script name([&] {
        for (wxWindow* top : wxTopLevelWindows) {
            auto* names = dynamic_cast<med::CKenBurnsNameDialog*>(top);
            if (!names || !names->IsModal()) continue;
            names->getNameEdit()->SetValue("Slow drift");
            press(names, "OkButton");
            return true;
        }
        return false;
    });
    edit(p, [&] {
        auto* list = dialog->getEffectList();
        const int before = list->getCount();
        wxCommandEvent add(wxEVT_BUTTON, CKenBurnsDialog::kAddTemplateId);
        dialog->GetEventHandler()->ProcessEvent(add);
        ASSERT_EQ(list->getCount(), before + 1);
        // A new template goes to the end of the list, so its row is the old count.
        const int row = before;
        EXPECT_TRUE(list->isUserTemplate(row));
        EXPECT_EQ(list->getToolTipText(row), "Slow drift");
        CKenBurnsParams shown(med::kbet_custom);
        // The template must hold the frames as the dialog shows them. Comparing with the values
        // passed in would bring in the rounding of the canvas; these can be compared exactly.
        dialog->storeFrames(shown);
        EXPECT_DOUBLE_EQ(list->getParams(row)->getStartX(), shown.getStartX());
        EXPECT_DOUBLE_EQ(list->getParams(row)->getEndZ(), shown.getEndZ());

        wxWindow* remove = wxWindow::FindWindowByName("DeleteTemplateButton", dialog);
        list->setSelection(row);
        wxUpdateUIEvent update(remove->GetId());
        update.SetEventObject(remove);
        remove->GetEventHandler()->ProcessEvent(update);
        EXPECT_TRUE(update.GetEnabled()) << "a user template can go";
        press(dialog, "DeleteTemplateButton");
        EXPECT_EQ(list->getCount(), before);
        ok();
    });
}

TEST_F(KenBurnsDialogTest, TheLivePreviewDescribesOnePictureWithTheFramesValues) {
    std::vector<vesk::P<CRecordingWriter>> writers;
    // The test keeps a pointer to each writer handed out, so the recorded calls can be read after
    // the dialog is done with them.
    CKenBurnsDialog::setPreviewWriterFactory([&] {
        writers.push_back(vesk::create<CRecordingWriter>());
        return vesk::P<med::IPreviewTracklistWriter>(writers.back());
    });
    CKenBurnsParams p = params(0.1, 0, 0.1, -0.1, 0.05, 0.2);
    wxString video, audio;
    CKenBurnsParams shown(med::kbet_custom);
    // edit() is not used because it fixes the duration at 6 and the rotation at 0; this test needs
    // values that it can recognise in the recorded call.
    Script script([&] {
        if (!dialog->IsModal()) return false;
        EXPECT_TRUE(dialog->buildPreview(video, audio));
        dialog->storeFrames(shown);
        ok();
        return true;
    });
    dialog->editKenBurns(wxFileName(wxString::FromUTF8(picture.c_str())), 7.5, 90, 16.0 / 9.0, p);
    // One writer is made for the video list and another for the audio list, and both get the same
    // picture.
    ASSERT_EQ(writers.size(), 2u);
    // The first digit is the free form flag and the second the graphic node flag. A 0 means that
    // the setter was called with true on that writer.
    EXPECT_EQ(video, "infile-0-1") << "the video list without free form";
    EXPECT_EQ(audio, "infile-1-0") << "the audio list without graphic node";
    for (const auto& writer : writers) {
        ASSERT_EQ(writer->pictures.size(), 1u);
        EXPECT_TRUE(writer->other.empty());
        const auto& picture = writer->pictures[0];
        EXPECT_EQ(picture.file.GetFullName(), "picture.png");
        EXPECT_DOUBLE_EQ(picture.duration, 7.5);
        EXPECT_DOUBLE_EQ(picture.renderStart, 0);
        EXPECT_DOUBLE_EQ(picture.renderDuration, 7.5);
        EXPECT_DOUBLE_EQ(picture.rotation, 90);
        EXPECT_EQ(picture.colour, *wxWHITE);
        EXPECT_TRUE(picture.kenBurns);
        EXPECT_TRUE(picture.shadow);
        EXPECT_FALSE(picture.autoresizable);
        EXPECT_EQ(picture.cropParams.get(), nullptr);
        auto* kb = dynamic_cast<CKenBurnsParams*>(picture.kenBurnsParams.get());
        ASSERT_NE(kb, nullptr);
        EXPECT_EQ(kb->getType(), med::kbet_custom);
        EXPECT_DOUBLE_EQ(kb->getStartX(), shown.getStartX());
        EXPECT_DOUBLE_EQ(kb->getEndZ(), shown.getEndZ());
    }
}

TEST_F(KenBurnsDialogTest, TheLivePreviewGoesThroughTheSlideshowWriterByDefault) {
    // No factory is set here, and TearDown clears the one of an earlier test, so the dialog makes
    // its own writers.
    CKenBurnsParams p = params(0.1, 0, 0.1, -0.1, 0.05, 0.2);
    wxString video, audio;
    Script script([&] {
        if (!dialog->IsModal()) return false;
        EXPECT_TRUE(dialog->buildPreview(video, audio));
        ok();
        return true;
    });
    dialog->editKenBurns(wxFileName(wxString::FromUTF8(picture.c_str())), 7.5, 90, 16.0 / 9.0, p);
    wxXmlDocument pictures, sound;
    {
        wxStringInputStream in(video);
        ASSERT_TRUE(pictures.Load(in)) << video;
    }
    {
        wxStringInputStream in(audio);
        ASSERT_TRUE(sound.Load(in)) << audio;
    }
    // The picture's description names the picture and has no audio track list; the sound's has no video one.
    EXPECT_TRUE(video.Contains("picture.png")) << video;
    // Looks at the direct children of the root and ignores case, so a picture or attribute deeper
    // down that contains the word does not count.
    const auto child = [](const wxXmlDocument& doc, const wxString& part) {
        for (wxXmlNode* n = doc.GetRoot()->GetChildren(); n; n = n->GetNext())
            if (n->GetName().Lower().Contains(part)) return true;
        return false;
    };
    EXPECT_TRUE(child(pictures, "video")) << video;
    EXPECT_FALSE(child(pictures, "audio")) << video;
    EXPECT_FALSE(child(sound, "video")) << audio;
}

TEST_F(KenBurnsDialogTest, DraggingACornerOfTheEndFrameKeepsTheMoviesAspectAndTheArrowFollows) {
    // The pointer is moved by an outside tool through the X server, so the events take the same
    // way as a user's. Without the tool the test is skipped, not failed.
    if (std::system("xdotool version >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
    CKenBurnsParams p = params(0, 0, 0, 0, 0, 0.25);
    CRectD before, after;
    bool selected = false;
    edit(p, [&] {
        auto* editor = dialog->getEditor();
        // Positions on the screen mean something only once the editor is shown and laid out, hence
        // the wait before the transform is taken.
        vesk::test::pumpEvents([&] { return editor->IsShownOnScreen(); }, 5000, true);
        vesk::test::pumpEvents([] { return false; }, 200, true);
        editor->updateTransform();
        const auto screen = [&](const graphics::CPointD& d) {
            const auto w = graphics::CMatrixD::transformPoint(editor->getTransform(), d);
            return editor->ClientToScreen(wxPoint(int(std::lround(w.x)), int(std::lround(w.y))));
        };
        const auto run = [](const std::string& command) { return std::system(("xdotool " + command).c_str()); };
        // The tool returns before the program has seen the movement. The pump after each move lets
        // the editor handle it, so the steps of the drag arrive one by one.
        const auto moveTo = [&](const wxPoint& at) {
            run("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y));
            vesk::test::pumpEvents([] { return false; }, 120, true);
        };
        before = dialog->getEndRect();
        // Select the end frame inside the start frame, then pull its lower right corner out.
        moveTo(screen(before.getCenter()));
        run("click 1");
        vesk::test::pumpEvents([] { return false; }, 200, true);
        // Kept for a check after edit() has returned: a failed ASSERT in here would leave the
        // lambda before ok(), and the dialog would stay open.
        selected = editor->getSelectedCount() == 1 && editor->getSelected(0).get() == dialog->getEndElement().get();
        const graphics::CPointD corner = before.getBottomRight();
        moveTo(screen(corner));
        run("mousedown 1");
        vesk::test::pumpEvents([] { return false; }, 150, true);
        // The pull totals 48 units right and 12 down, which is flatter than 16:9; that would need
        // 27 down. The frame can have the right height at the end only if the editor enforces the
        // aspect.
        for (int step = 1; step <= 4; ++step) moveTo(screen({corner.x + 12 * step, corner.y + 3 * step}));
        run("mouseup 1");
        vesk::test::pumpEvents([] { return false; }, 200, true);
        after = dialog->getEndRect();
        // The picture is painted again at once, so the arrow is read in the state that follows the
        // drag.
        editor->Refresh();
        editor->Update();
        vesk::test::pumpEvents([] { return false; }, 100, true);
        const auto arrow = dialog->getArrow()->getCenter();
        const auto s = dialog->getStartRect().getCenter(), e = after.getCenter();
        EXPECT_NEAR(arrow.x, (s.x + e.x) / 2, 1e-6);
        EXPECT_NEAR(arrow.y, (s.y + e.y) / 2, 1e-6);
        ok();
    });
    ASSERT_TRUE(selected) << "the click selected the end frame";
    EXPECT_GT(after.width, before.width + 20) << "the corner was pulled out";
    EXPECT_NEAR(after.height, after.width * 9 / 16, 1e-6) << "at the movie's aspect";
    EXPECT_NEAR(after.x, before.x, 2) << "the opposite corner stays";
    EXPECT_NEAR(after.y, before.y, 2);
    // A larger frame means a smaller z: at 348 of 600 units, for example, z is 0.55 times 0.42 =
    // 0.231.
    EXPECT_LT(p.getEndZ(), 0.25);
}

TEST_F(KenBurnsDialogTest, TheCanvasSwapButtonAnswersARealClick) {
    if (std::system("xdotool version >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
    CKenBurnsParams p = params(0.2, 0, 0.2, -0.05, 0.05, 0.05);
    const CKenBurnsParams in = p;
    bool found = false;
    edit(p, [&] {
        auto* editor = dialog->getEditor();
        vesk::test::pumpEvents([&] { return editor->IsShownOnScreen(); }, 5000, true);
        vesk::test::pumpEvents([] { return false; }, 200, true);
        // Where the swap button answers the view's hit test.
        wxClientDC dc(editor);
        graphics::CPaintContext context(&dc, nullptr);
        context.updateRect = editor->getDrawingRect(true);
        wxPoint button;
        const wxSize size = editor->GetClientSize();
        // The button's place is not asked from the layout but searched with the same hit test that
        // a click uses. The grid of two pixels saves time, and both loops end at the first match.
        for (int y = 0; y < size.y && !found; y += 2)
            for (int x = 0; x < size.x && !found; x += 2) {
                // Most points hit a frame or nothing, for which the cast gives null.
                auto* control = dynamic_cast<graphics::components::CGraphicControl*>(
                    editor->hitTest(x, y, context, 0x11).get());
                if (control && control->getCommandId() == CKenBurnsDialog::kSwapId) {
                    found = true;
                    // The first match lies on the button's upper edge; three pixels further in,
                    // the click does not depend on rounding at the border.
                    button = wxPoint(x + 3, y + 3);
                }
            }
        if (found) {
            const wxPoint at = editor->ClientToScreen(button);
            std::system(("xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1").c_str());
            vesk::test::pumpEvents([] { return false; }, 300, true);
        }
        ok();
    });
    ASSERT_TRUE(found) << "the button lies on the canvas";
    // The start now has the end's old place and the end the start's old size, which shows that the
    // click ran the swap once; a second swap would have undone it.
    EXPECT_NEAR(p.getStartX(), in.getEndX(), 0.004);
    EXPECT_NEAR(p.getEndZ(), in.getStartZ(), 0.002);
}

}  // namespace

int main(int argc, char** argv) {
    // The fixture writes its pictures as PNG and the editor loads them, so the handlers must be
    // there before the first test.
    wxInitAllImageHandlers();
    // Has to be set before GTK starts, since the private display and xdotool both speak X11 even
    // on a Wayland desktop.
    setenv("GDK_BACKEND", "x11", 1);
    // A local of main, so the display outlasts the tests, which run inside the return statement.
    vesk::test::CPrivateDisplay display;
    bool listing = false;
    // A run that just lists the test names opens no window and can do without a display server.
    for (int i = 1; i < argc; ++i) listing = listing || std::string(argv[i]).find("gtest_list_tests") != std::string::npos;
    if (!listing) {
        if (display.start()) {
            setenv("DISPLAY", display.name().c_str(), 1);
            // The authority file belongs to the display of the caller and not to the private one.
            unsetenv("XAUTHORITY");
        } else {
            fprintf(stderr, "cannot start a private Xvfb; using the display given\n");
        }
    }
    return med::test::runInPrivateHome(argc, argv, "med_kenburnsdialog_test", g_root);
}
