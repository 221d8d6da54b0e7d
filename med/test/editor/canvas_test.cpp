// The editing canvas in the real window with real pictures: what it shows at a time, its on-canvas
// buttons, and elements added, deleted, undone and redone through it, kept in step with the subtitle
// items of the time line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/image.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/modalhook.h>
#include <wx/slider.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include "graphics/TextElement.h"
#include "graphics/components/ElementOperations.h"
#include "med/services/DivadAvidavApp.h"
#include "med/dialogs/EditGraphicElementDialog.h"
#include "med/services/PluginItem.h"
#include "med/editor/SlideshowDivadAvidavFrame.h"
#include "med/timeline/TrackListBoxItems.h"
#include "med/timeline/TrackListBoxPictureItem.h"
#include "med/timeline/TrackListBoxSubtitleItem.h"
#include "app_test_support.h"
#include "med_test_support.h"
#include "../../../vesk/test/private_display.h"
#include "../../../vesk/test/pump_support.h"

namespace fs = std::filesystem;
using med::CSlideshowDivadAvidavFrame;
using med::CSlideshowVideoEditorPanelEditor;

namespace {

// Directory the photos and the clip are written to. It is empty until main hands it to
// runInPrivateHome, so fixtures and tests can use it but static initialisers cannot.
fs::path g_root;

// The path's bytes are read as UTF-8, so a directory with letters beyond ASCII keeps its name;
// bytes that are not valid UTF-8 would give an empty string.
wxString wx(const fs::path& path) { return wxString::FromUTF8(path.string()); }

// The user fills in the element's dialog (or cancels it); the window never opens the file dialog.
class CCanvasFrame : public med::CSlideshowEditorFrame {
public:
    using CSlideshowEditorFrame::CSlideshowEditorFrame;
    void addFilesAt(double) override {}
    // Plays the dialog for a new element. It sets handled on each way out, so a null result here
    // means the user cancelled. A text gets its content directly on the element; another kind,
    // such as a shape, is accepted unchanged.
    vesk::P<graphics::components::COperation> createNewElementOperation(graphics::CGraphicElement* element,
                                                                        bool& handled) override {
        handled = true;
        // Counted before the cancel check, so a cancelled dialog counts too, and a count of 0
        // proves that no dialog was asked for.
        ++dialogs;
        if (cancel) return nullptr;
        if (auto* text = dynamic_cast<graphics::CGraphicText*>(element)) {
            if (typeInOwnLook) {
                // As the text dialog does: an empty text in the look the element's factory gives, then typing.
                text->createRichTextBuffer(nullptr);
                text->getRichTextBuffer()->AddParagraph("Hello");
                // The paragraph went straight into the buffer and not through the element, so the
                // element has to be told that its drawing is out of date.
                text->markDirty();
            } else {
                text->setText("Hello", false);
            }
        }
        // The edit is already made above; the operation returned only has to be non-null for the
        // new element to be accepted.
        return vesk::create<graphics::components::COperationSetModified>(nullptr, "", true);
    }
    // Both switches are read while the dialog is being played, so a test sets them before the
    // click or call that adds the element.
    bool cancel = false;
    bool typeInOwnLook = false;
    int dialogs = 0;
};

class Canvas : public ::testing::Test {
protected:
    // Runs once for the suite. The JPEG files can only be saved because main has registered the
    // image handlers before the tests start.
    static void SetUpTestSuite() {
        s_app = med::test::startProgramApplication();
        ASSERT_TRUE(s_app);
        // Two real photos, told apart by their colour.
        const struct {
            const char* name;
            unsigned char r, g, b;
        } photos[] = {{"red.jpg", 220, 30, 30}, {"blue.jpg", 30, 30, 220}};
        // Each photo is one flat colour, so a single pixel tells which one is shown. The strong
        // channel of 220 and the weak ones of 30 lie far from the limits of 150 and 100 used
        // below, which leaves room for JPEG loss.
        for (const auto& p : photos) {
            wxImage image(320, 240);
            image.SetRGB(wxRect(0, 0, 320, 240), p.r, p.g, p.b);
            ASSERT_TRUE(image.SaveFile(wx(g_root / p.name), wxBITMAP_TYPE_JPEG));
        }
    }
    // The application is shared by the suite, so settings a test has changed are put back here.
    // The expected lengths and fades of new elements rest on these two values.
    void SetUp() override {
        s_app->getSettings().globalElementDuration = 0;
        s_app->getSettings().globalFadeInOutDuration = 1;
        frame = new CCanvasFrame(nullptr);
        frame->SetSize(1200, 800);
        frame->Show();
        // The condition never holds, so the event loop runs for the whole short limit and the new
        // window gets its first layout and paint events.
        vesk::test::pumpEvents([] { return false; }, 20, true);
        // No autosave may run in the middle of a test; the cut search tests also need to know that
        // the timer was stopped before they look at it.
        frame->getAutosaveTimer()->Stop();
        list = frame->getTrackList();
        canvas = frame->getCanvas();
    }
    // Destroy only schedules the deletion of a top-level window. The events pumped afterwards let
    // it happen before the next test makes its own window.
    void TearDown() override {
        frame->Destroy();
        vesk::test::pumpEvents([] { return false; }, 20, true);
    }

    // Adds straight to the track list and returns the item, so a test can read the times the time
    // line gave it.
    med::CDynamicRowListBox::ItemP addPhoto(const char* name, double duration) {
        return list->addPicture(wxFileName(wx(g_root / name)), duration, -1, true);
    }
    // The first transition, in the plugin manager's order, whose icon exists and is valid. Null
    // when there is none, which the caller has to check.
    vesk::P<med::CPluginItem> transitionWithIcon() {
        auto plugins = s_app->getPluginManager();
        for (int i = 0; i < plugins->getTransitionCount(); ++i)
            if (plugins->getTransition(i)->getIcon() && plugins->getTransition(i)->getIcon()->IsOk())
                return plugins->getTransition(i);
        return nullptr;
    }
    // Red, a 2 s transition and blue; the times inside each as the time line placed them.
    void twoPhotosWithATransition() {
        const auto red = addPhoto("red.jpg", 6);
        const auto transition = transitionWithIcon();
        ASSERT_TRUE(transition) << "no shipped transition has an icon";
        const auto between = list->addTransition(transition, 2);
        ASSERT_TRUE(between);
        const auto blue = addPhoto("blue.jpg", 6);
        // The times are read only after all three items are in place. Blue is measured back from
        // its end, since the transition lies at its beginning.
        inRed = red->getFrom() + 0.5;
        inTransition = (between->getFrom() + between->getTo()) / 2;
        inBlue = blue->getTo() - 0.5;
        // Half a second into red and half a second before the end of blue must both lie clear of
        // the transition, or the tests would look at a mixture. A failed check here ends this
        // helper but not the test that called it.
        ASSERT_LT(red->getFrom() + 0.5, between->getFrom());
        ASSERT_GT(inBlue, between->getTo());
    }
    // Zero until twoPhotosWithATransition has run.
    double inRed = 0, inTransition = 0, inBlue = 0;
    // The colour in the middle of the picture the canvas shows behind its elements.
    wxColour backgroundColour() {
        // Looks for the layer at level -1 that holds exactly one element, an image with a valid
        // bitmap. Other layers are passed over, and with no match the null colour comes back,
        // which callers test with IsOk. Inside a transition the layer must still hold a single
        // image for this to work.
        for (const auto& layer : canvas->getEditor()->getLayers()) {
            if (layer.level != -1 || !layer.maskedDocument || layer.maskedDocument->getCount() != 1) continue;
            auto* image = dynamic_cast<graphics::CGraphicImage*>(layer.maskedDocument->getElement(0).get());
            if (!image || !image->getBitmap()->IsOk()) continue;
            const wxImage pixels = image->getBitmap()->ConvertToImage();
            const int x = pixels.GetWidth() / 2, y = pixels.GetHeight() / 2;
            return wxColour(pixels.GetRed(x, y), pixels.GetGreen(x, y), pixels.GetBlue(x, y));
        }
        return wxNullColour;
    }
    // Counts items on the row, not elements on the canvas; an item can hold several elements.
    int subtitleCount() { return list->getSubtitleRow()->getItemCount(); }
    // The index follows the order of adding, not of time: a text at 25 s added before a shape at
    // 12 s has index 0 and the shape index 1.
    vesk::P<med::CTrackListBoxSubtitleItem> subtitle(int i) { return list->getSubtitleRow()->getSubtitle(i); }
    // Hands the event to the window directly and returns when its handlers are done. No button is
    // involved, so a disabled state does not stop the command; the handler itself has to refuse
    // it.
    void click(int id) {
        wxCommandEvent event(wxEVT_BUTTON, id);
        frame->ProcessWindowEvent(event);
    }

    // Lives across all tests of the suite, with its settings and plugins.
    static inline vesk::P<med::CDivadAvidavApp> s_app;
    // The window belongs to wxWidgets and goes through Destroy. The track list and the canvas are
    // the window's own, so all three pointers are stale between TearDown and the next SetUp.
    CCanvasFrame* frame = nullptr;
    med::CTrackListBox* list = nullptr;
    CSlideshowVideoEditorPanelEditor* canvas = nullptr;
};

// The order of the cases is part of the test. Red comes again after the transition, so a
// transition button left visible, or picture tools left hidden, would fail in the last case.
TEST_F(Canvas, ShowsThePictureAtTheTimeWithTheTransitionButtonOnlyInsideATransition) {
    twoPhotosWithATransition();
    struct Case {
        double time;
        bool red, blue, transition, pictureTools;
    };
    const Case cases[] = {
        {inRed, true, false, false, true},
        {inBlue, false, true, false, true},
        {inTransition, false, false, true, false},  // two pictures at once: no picture tools
        {inRed, true, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        frame->showCanvasAt(c.time, true);
        // The colour is read right after showCanvasAt with no events pumped between, so the call
        // has to have the picture ready when it returns.
        const wxColour shown = backgroundColour();
        ASSERT_TRUE(shown.IsOk());
        // Inside the transition neither colour is checked, because the picture there is a mixture
        // of both; it only has to exist.
        if (c.red) {
            EXPECT_GT(shown.Red(), 150);
            EXPECT_LT(shown.Blue(), 100);
        }
        if (c.blue) {
            EXPECT_GT(shown.Blue(), 150);
            EXPECT_LT(shown.Red(), 100);
        }
        ASSERT_TRUE(canvas->getChangeTransitionButton());
        EXPECT_EQ(canvas->getChangeTransitionButton()->isVisible(), c.transition);
        EXPECT_EQ(canvas->arePictureToolsVisible(), c.pictureTools);
        EXPECT_EQ(canvas->getEditButton()->isVisible(), c.pictureTools);
    }
}

TEST_F(Canvas, TheRightColumnStacksOnlyTheShownButtons) {
    // With half a second the text added in the middle of the 2 s transition ends half a second
    // before the transition does, and so is gone at inBlue. The default of 10 s would reach into
    // blue and keep the theme button visible.
    s_app->getSettings().globalElementDuration = 0.5;
    twoPhotosWithATransition();
    auto y = [](const CSlideshowVideoEditorPanelEditor::ButtonP& b) { return b->getPosition().y; };
    auto height = [](const CSlideshowVideoEditorPanelEditor::ButtonP& b) { return b->getSize().y; };
    // One picture: only Edit, at the top right.
    frame->showCanvasAt(inRed, true);
    const auto& edit = canvas->getEditButton();
    EXPECT_FALSE(canvas->getSaveViewAsThemeButton()->isVisible());
    EXPECT_DOUBLE_EQ(y(edit), 0);
    // The x is the negative width, so with the right anchor the button ends exactly at the right
    // edge. A button 48 wide would stand at -48.
    EXPECT_DOUBLE_EQ(edit->getPosition().x, -edit->getSize().x);
    EXPECT_EQ(edit->getAnchors(), 2 | 4);
    // Inside the transition: Change Transition at the top; an added text brings Save view as theme below.
    frame->showCanvasAt(inTransition, true);
    const auto& change = canvas->getChangeTransitionButton();
    const auto& save = canvas->getSaveViewAsThemeButton();
    // Edit is hidden now and leaves no gap: Change Transition takes the 0 that Edit had before.
    EXPECT_DOUBLE_EQ(y(change), 0);
    EXPECT_FALSE(save->isVisible());
    click(CSlideshowDivadAvidavFrame::kNewTextId);
    ASSERT_TRUE(save->isVisible());
    EXPECT_DOUBLE_EQ(y(change), 0);
    // The next shown button starts at the height of the one above plus a gap of 8, so under a
    // button 48 high it would start at 56.
    EXPECT_DOUBLE_EQ(y(save), height(change) + 8);
    // Back at a time without elements the button goes; the turn buttons keep their place below New shape.
    const double turnY = y(canvas->getRotateLeftButton());
    frame->showCanvasAt(inBlue, true);
    EXPECT_FALSE(save->isVisible());
    EXPECT_DOUBLE_EQ(y(edit), 0);
    EXPECT_DOUBLE_EQ(y(canvas->getRotateLeftButton()), turnY);
    EXPECT_DOUBLE_EQ(y(canvas->getRotateRightButton()), turnY);
    EXPECT_GT(turnY, 3 * 48.0);
}

TEST_F(Canvas, ANewTextBecomesATenSecondSubtitleThatUndoAndRedoTakeAndBringBack) {
    addPhoto("red.jpg", 30);
    frame->showCanvasAt(3, true);
    // The photo was added through the track list, which does not mark the project as modified, so
    // the flag found set further down comes from the new text.
    ASSERT_FALSE(frame->isModified());
    // The on-canvas button's click goes up from the video panel to the window.
    auto buttons = canvas->getEditor()->getLayers();
    graphics::components::CGraphicScreenButton* newText = nullptr;
    // Buttons are found by command id among the screen controls of every layer. Layers without
    // such controls are skipped by the check in the inner loop's condition.
    for (const auto& layer : buttons)
        for (int i = 0; layer.screenControls && i < layer.screenControls->getCount(); ++i)
            if (auto* b = dynamic_cast<graphics::components::CGraphicScreenButton*>(
                    layer.screenControls->getElement(i).get()))
                if (b->getCommandId() == CSlideshowDivadAvidavFrame::kNewTextId) newText = b;
    ASSERT_TRUE(newText);
    // Goes through the button's own click, unlike the click helper, so the way from the canvas up
    // to the window's handler is covered as well.
    newText->onClick(nullptr);
    EXPECT_EQ(frame->dialogs, 1);
    ASSERT_EQ(subtitleCount(), 1);
    const auto item = subtitle(0);
    EXPECT_DOUBLE_EQ(item->getFrom(), 3);
    EXPECT_DOUBLE_EQ(item->getTo(), 13);  // the global element duration 0 means 10 s
    EXPECT_DOUBLE_EQ(item->getFadeDuration(), 1);
    EXPECT_EQ(item->getElementCount(), 1);
    EXPECT_EQ(item->getText(), "Hello");
    EXPECT_TRUE(frame->isModified());
    EXPECT_TRUE(frame->isModifiedSinceAutosave());
    // The new text is selected and its item highlighted.
    ASSERT_EQ(canvas->getSelectionCount(), 1);
    EXPECT_EQ(canvas->getSelectedSubtitleItem(0), item);
    EXPECT_TRUE(item->isEditing());

    auto* editor = canvas->getEditor();
    // Undo has to take back both halves of the change: the element on the canvas and the item on
    // the subtitle row.
    ASSERT_TRUE(editor->undo());
    EXPECT_EQ(subtitleCount(), 0);
    EXPECT_EQ(editor->getDocument()->getCount(), 0);
    ASSERT_TRUE(editor->redo());
    ASSERT_EQ(subtitleCount(), 1);
    // Compared by pointer. Redo has to put the item itself back, since other code may still hold
    // on to it, as this test does.
    EXPECT_EQ(subtitle(0), item);  // the same item, not a second one
    EXPECT_EQ(item->getElementCount(), 1);
    // Shown again at a time it covers, the element is the item's own.
    frame->showCanvasAt(5, true);
    // The item runs from 3 to 13, so 5 lies inside it and the canvas is filled from it with one
    // element.
    ASSERT_EQ(editor->getDocument()->getCount(), 1);
    EXPECT_EQ(med::CTrackListBoxSubtitleItem::ownerOf(editor->getDocument()->getElement(0).get()), item);
}

// A text added over a theme takes the colour of the theme's texts and a place beside them: the plain default,
// black in the middle of the page, lies unreadable on the Classic theme's dark band over its title.
TEST_F(Canvas, ANewTextOverAThemeTakesItsColourAndStaysOffItsTexts) {
    // The theme is looked up by name among the shipped ones; without it the test has nothing to
    // compare with.
    const vesk::P<med::theme::CTheme> classic = med::test::shippedTheme(*s_app, "Classic");
    ASSERT_TRUE(classic) << "the program's Classic theme";
    addPhoto("red.jpg", 30);
    ASSERT_TRUE(frame->applyTheme(classic, wxString()));
    frame->showCanvasAt(3, true);
    auto* editor = canvas->getEditor();
    std::vector<graphics::CRectD> themeTexts;
    wxColour themeColour;
    for (int i = 0; i < editor->getDocument()->getCount(); ++i) {
        const auto element = editor->getDocument()->getElement(i);
        auto* text = dynamic_cast<graphics::CGraphicText*>(element.get());
        if (!text || !element->hasTag("med.theme")) continue;
        // The boxes are collected before the new text exists, so it cannot be mistaken for one of
        // the theme's own.
        themeTexts.push_back(element->getBoundingRect());
        wxRichTextAttr first;
        // GetStyle reads the look at the first character. Only the first theme text with a valid
        // colour counts, since the check on themeColour skips the later ones.
        if (!themeColour.IsOk() && text->getRichTextBuffer()->GetStyle(0, first)) themeColour = first.GetTextColour();
    }
    ASSERT_EQ(themeTexts.size(), 2u) << "title and subtitle";
    ASSERT_TRUE(themeColour.IsOk());
    // Black is the plain default, so with a black theme text the comparison further down could not
    // tell a taken colour from an untouched one.
    ASSERT_NE(themeColour, *wxBLACK);

    // Set before addNewText, because the dialog runs inside that call. The text is then made in
    // the factory's look, which is where the theme's colour has to arrive.
    frame->typeInOwnLook = true;
    const auto added = canvas->addNewText();
    ASSERT_TRUE(added);
    auto* text = dynamic_cast<graphics::CGraphicText*>(added.get());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->getPlainText(), "Hello");
    wxRichTextAttr look;
    ASSERT_TRUE(text->getRichTextBuffer()->GetStyle(0, look));
    EXPECT_EQ(look.GetTextColour(), themeColour);
    const graphics::CRectD box = added->getBoundingRect();
    // Two boxes overlap only if they do so in both directions. The comparisons are strict, so
    // boxes that merely touch pass: a text starting at y 50 under one that ends at 50 does not
    // cover it.
    for (const auto& t : themeTexts)
        EXPECT_FALSE(box.x < t.x + t.width && t.x < box.x + box.width && box.y < t.y + t.height &&
                     t.y < box.y + box.height)
            << "the new text (" << box.x << ", " << box.y << ", " << box.width << " x " << box.height
            << ") covers a theme text at " << t.x << ", " << t.y;
    const graphics::CRectD page = editor->getDocument()->getContentBox();
    EXPECT_GE(box.y, page.y);
    // The small allowance takes up rounding in the two sums.
    EXPECT_LE(box.y + box.height, page.y + page.height + 1e-6);
    // The editor's own look for later texts is what it was.
    EXPECT_EQ(editor->getTextFactory()->getBasicStyle().GetTextColour(), s_app->getDefaultSubtitleFont().GetTextColour());
}

// A new element lasts 10 s. Added at 25 of 30 s it would end at 35 and is cut to 30, while one
// added at 12 fits and ends at 22.
TEST_F(Canvas, NewElementsNearTheEndAreCutAndCancelledOnesAddNothing) {
    addPhoto("red.jpg", 30);
    const struct {
        int command;
        double at, to;
    } cases[] = {
        {CSlideshowDivadAvidavFrame::kNewTextId, 25, 30},
        {CSlideshowDivadAvidavFrame::kNewShapeId, 12, 22},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // The new item is found at the old count, since the row appends it even when it starts
        // earlier than the item before it.
        const int before = subtitleCount();
        frame->showCanvasAt(c.at, true);
        click(c.command);
        ASSERT_EQ(subtitleCount(), before + 1);
        EXPECT_DOUBLE_EQ(subtitle(before)->getFrom(), c.at);
        EXPECT_DOUBLE_EQ(subtitle(before)->getTo(), c.to);
    }
    // The window is still at 12 s with room for a full item, so only the cancelled dialog can be
    // the reason that nothing is added.
    frame->cancel = true;
    click(CSlideshowDivadAvidavFrame::kNewTextId);
    EXPECT_EQ(subtitleCount(), 2);
    // With nothing on the time line the commands are off and the canvas takes no edits.
    TearDown();
    // This makes a fresh window with cancel off and the dialog count at 0, which the checks below
    // rely on. The fixture's own TearDown later destroys this second window.
    SetUp();
    // The read-only state is set by update events, which normally come when the program is idle.
    // They are sent by hand here and again after the picture is added.
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(canvas->getEditor()->isReadOnly());
    click(CSlideshowDivadAvidavFrame::kNewTextId);
    EXPECT_EQ(frame->dialogs, 0);
    EXPECT_EQ(subtitleCount(), 0);
    addPhoto("red.jpg", 5);
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(canvas->getEditor()->isReadOnly());
}

// Two texts added at the same time become two items of one element each, so deleting one element
// empties exactly one item.
TEST_F(Canvas, DeletingAnElementRemovesItsEmptiedItemAndUndoBringsItBack) {
    addPhoto("red.jpg", 30);
    frame->showCanvasAt(3, true);
    click(CSlideshowDivadAvidavFrame::kNewTextId);
    click(CSlideshowDivadAvidavFrame::kNewTextId);
    ASSERT_EQ(subtitleCount(), 2);
    const auto first = subtitle(0), second = subtitle(1);
    auto* editor = canvas->getEditor();
    // Both items run from 3 to 13, so at 4 s the canvas holds both elements.
    frame->showCanvasAt(4, true);
    ASSERT_EQ(editor->getDocument()->getCount(), 2);
    frame->markModified();
    // Choosing the second item on the time line selects its element on the canvas.
    frame->onItemSelected(second);
    ASSERT_EQ(canvas->getSelectionCount(), 1);
    EXPECT_EQ(canvas->getSelectedSubtitleItem(0), second);
    EXPECT_TRUE(second->isEditing());
    EXPECT_FALSE(first->isEditing());
    editor->deleteSelection();
    ASSERT_EQ(subtitleCount(), 1);
    EXPECT_EQ(subtitle(0), first);
    // The item has left the row but is kept alive by the variable, so its emptiness can still be
    // read.
    EXPECT_EQ(second->getElementCount(), 0);
    ASSERT_TRUE(editor->undo());
    ASSERT_EQ(subtitleCount(), 2);
    EXPECT_EQ(second->getElementCount(), 1);
    ASSERT_TRUE(editor->redo());
    EXPECT_EQ(subtitleCount(), 1);
    // A change of time empties the history: undo reaches nothing before it.
    frame->showCanvasAt(5, true);
    // The undo has to report failure and also leave the row alone; the deletion made before the
    // change of time stays.
    EXPECT_FALSE(editor->undo());
    EXPECT_EQ(subtitleCount(), 1);
}

TEST_F(Canvas, DeleteRemovesTheCanvasSelectionOnlyWithThePointerOverTheCanvas) {
    addPhoto("red.jpg", 30);
    addPhoto("blue.jpg", 30);
    frame->showCanvasAt(3, true);
    click(CSlideshowDivadAvidavFrame::kNewTextId);
    ASSERT_EQ(subtitleCount(), 1);
    ASSERT_EQ(canvas->getSelectionCount(), 1);
    // Moves the real pointer to the middle of the window and waits until the system reports it
    // there, since the move arrives with a delay. False when that takes too long.
    auto pointAt = [&](wxWindow* window) {
        const wxRect r = window->GetScreenRect();
        const wxPoint centre(r.x + r.width / 2, r.y + r.height / 2);
        wxUIActionSimulator().MouseMove(centre);
        return vesk::test::pumpEvents([&] { return wxGetMousePosition() == centre; }, 10000, true);
    };
    // The key is passed straight to the handler; the pointer's place is the only thing that
    // differs between the two halves of the test.
    auto pressDelete = [&] {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_DELETE;
        frame->onCharHook(key);
    };
    // Over the track list the key is the track list's: its selected picture goes, the text stays.
    list->setSelection({list->getPictureRow()->getItem(1)});
    ASSERT_TRUE(pointAt(list));
    pressDelete();
    EXPECT_EQ(list->countPictures(), 1);
    EXPECT_EQ(subtitleCount(), 1);
    // Over the canvas its selected element goes, with the item it emptied; the picture stays.
    ASSERT_TRUE(pointAt(canvas));
    frame->showCanvasAt(3, true);
    ASSERT_EQ(canvas->getEditor()->getDocument()->getCount(), 1);
    // The element is selected again explicitly, so this half does not rest on the selection left
    // by the first one.
    canvas->getEditor()->addToSelection(canvas->getEditor()->getDocument()->getElement(0), true);
    pressDelete();
    EXPECT_EQ(subtitleCount(), 0);
    EXPECT_EQ(list->countPictures(), 1);
    EXPECT_EQ(canvas->getEditor()->getDocument()->getCount(), 0);
}

TEST_F(Canvas, AConvertedTextStaysWithItsItemThroughUndoAndRedo) {
    addPhoto("red.jpg", 30);
    frame->showCanvasAt(3, true);
    click(CSlideshowDivadAvidavFrame::kNewTextId);
    ASSERT_EQ(subtitleCount(), 1);
    const auto item = subtitle(0);
    // Kept to show later that undo brings back this very element and not a copy of it.
    const auto text = item->getDocument()->getElement(0);
    auto* editor = canvas->getEditor();
    ASSERT_EQ(editor->getSelectedCount(), 1);
    // The type of the item's only element. With any other count it records a failure and returns
    // -1 without asking for an element that may not exist.
    auto kindInItem = [&] {
        EXPECT_EQ(item->getElementCount(), 1);
        return item->getElementCount() == 1 ? item->getDocument()->getElement(0)->getType() : -1;
    };
    editor->convertToTextCircle();
    EXPECT_EQ(kindInItem(), graphics::GT_TEXT_CIRCLE);
    // The link to the item moves with the conversion: the circle now leads to the item and the
    // replaced text to none.
    EXPECT_EQ(med::CTrackListBoxSubtitleItem::ownerOf(item->getDocument()->getElement(0).get()), item);
    EXPECT_FALSE(med::CTrackListBoxSubtitleItem::ownerOf(text.get()));
    ASSERT_TRUE(editor->undo());
    EXPECT_EQ(kindInItem(), graphics::GT_TEXT);
    EXPECT_EQ(item->getDocument()->getElement(0), text);
    ASSERT_TRUE(editor->redo());
    EXPECT_EQ(kindInItem(), graphics::GT_TEXT_CIRCLE);
    EXPECT_EQ(subtitleCount(), 1);
}

// The steps are the seconds shown: "+" shows fewer, "-" more.
TEST_F(Canvas, ZoomStepsStopAtBothEnds) {
    addPhoto("red.jpg", 30);
    const auto& steps = frame->getZoomSteps();
    ASSERT_GE(steps.size(), 2u);
    // Sends the menu command the given number of times; each one is handled before the next is
    // sent.
    auto zoom = [&](int id, int times) {
        for (int i = 0; i < times; ++i) {
            wxCommandEvent event(wxEVT_MENU, id);
            frame->ProcessWindowEvent(event);
        }
    };
    const int last = int(steps.size()) - 1;
    // The cases build on each other. One step in reaches index 3, so the window starts at 4; forty
    // more run into 0, one step out gives 1, and forty more stop at the last index.
    const struct {
        int id, times, index;
    } cases[] = {
        {CSlideshowDivadAvidavFrame::kZoomInId, 1, 3},
        {CSlideshowDivadAvidavFrame::kZoomInId, 40, 0},
        {CSlideshowDivadAvidavFrame::kZoomOutId, 1, 1},
        {CSlideshowDivadAvidavFrame::kZoomOutId, 40, last},
    };
    for (const auto& c : cases) {
        zoom(c.id, c.times);
        EXPECT_EQ(frame->getZoomIndex(), c.index);
        EXPECT_DOUBLE_EQ(frame->getVisibleSpan(), steps[size_t(c.index)]);
    }
}

TEST_F(Canvas, ACutSearchThatCannotStartLeavesNoHintAndRestartsTheAutosave) {
    addPhoto("red.jpg", 30);
    frame->showCanvasAt(3, true);
    const struct {
        int id;
    } cases[] = {{CSlideshowDivadAvidavFrame::kNextCutId}, {CSlideshowDivadAvidavFrame::kPreviousCutId}};
    for (const auto& c : cases) {
        // Stopped first, so a running timer after the click proves that the command started it
        // again.
        frame->getAutosaveTimer()->Stop();
        click(c.id);
        EXPECT_TRUE(frame->getCanvasHint().empty());
        EXPECT_TRUE(frame->getAutosaveTimer()->IsRunning());
        EXPECT_DOUBLE_EQ(canvas->getPosition(), 3);
    }
}

TEST_F(Canvas, EscapeEndsACutSearchWhereItStarted) {
    const fs::path clip = g_root / "clip.mp4";
    // Makes 30 s of a moving test picture. The quotes keep a path with spaces in one piece, and
    // -nostdin keeps ffmpeg from reading the terminal.
    const std::string make = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25:duration=30 "
                             "-c:v mpeg4 \"" + clip.string() + "\"";
    // A machine without ffmpeg ends here too, as the shell then returns a non-zero status; the
    // test is skipped and not failed.
    if (std::system(make.c_str()) != 0) GTEST_SKIP() << "ffmpeg made no clip";
    ASSERT_TRUE(list->addVideoClip(wxFileName(wx(clip)), 0, 30, 0));
    frame->showCanvasAt(2, true);
    frame->getAutosaveTimer()->Stop();
    click(CSlideshowDivadAvidavFrame::kNextCutId);
    // The search goes on after the click has returned, so its hint and the halted autosave can be
    // seen before Escape is sent.
    ASSERT_TRUE(canvas->isSearching());
    EXPECT_EQ(frame->getCanvasHint(), "searching for next cut");
    EXPECT_FALSE(frame->getAutosaveTimer()->IsRunning());
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    frame->onCharHook(escape);
    // The aborted search still reports, with its start.
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return !canvas->isSearching() && frame->getCanvasHint().empty(); },
                                       30000, true));
    EXPECT_DOUBLE_EQ(canvas->getPosition(), 2);
    // The time line's marker has to go back to the start together with the canvas, or the two
    // would show different times.
    EXPECT_DOUBLE_EQ(list->getMarker(1), 2);
    EXPECT_TRUE(frame->getAutosaveTimer()->IsRunning());
    EXPECT_FALSE(canvas->getView()->isCaptionVisible());
}

// The text is made at 3 s and lasts to 13, so it is on the canvas at 4. The angle of the turn is
// in radians; the arc cosine of 0 is a quarter turn.
TEST_F(Canvas, RedrawingThePictureKeepsTheElementsOverIt) {
    addPhoto("red.jpg", 30);
    frame->showCanvasAt(3, true);
    click(CSlideshowDivadAvidavFrame::kNewTextId);
    frame->showCanvasAt(4, true);
    ASSERT_EQ(canvas->getEditor()->getDocument()->getCount(), 1);
    // A turned picture is drawn anew at the same time; the subtitle stays on the canvas.
    frame->turnPicture(std::acos(0.0));
    EXPECT_EQ(canvas->getEditor()->getDocument()->getCount(), 1);
    // Setting the position it already has must not empty the canvas either.
    canvas->setPosition(4);
    EXPECT_EQ(canvas->getEditor()->getDocument()->getCount(), 1);
}

// Answers the display-duration dialog in place of the user, after noting what it offered.
class CDurationAnswer : public wxModalDialogHook {
public:
    // From here until the object is destroyed, every modal dialog of the program goes through
    // Enter, so a test keeps it only as long as it needs it.
    CDurationAnswer() { Register(); }
    ~CDurationAnswer() override { Unregister(); }
    // The value returned becomes the result of ShowModal and the dialog is never shown. Dialogs of
    // other kinds are cancelled, since one left open would block the test.
    int Enter(wxDialog* dialog) override {
        auto* edit = dynamic_cast<med::CEditGraphicElementDialog*>(dialog);
        if (!edit) return wxID_CANCEL;
        auto* slider = wxDynamicCast(wxWindow::FindWindowByName("DurationSlider", edit), wxSlider);
        // The slider counts tenths of a second, so 100 is noted as 10. A dialog without it is
        // noted as -1, which no expected length matches.
        offered.push_back(slider ? slider->GetValue() / 10.0 : -1);
        if (cancel) return wxID_CANCEL;
        // The values go into the dialog before OK is returned, because the caller reads them from
        // it afterwards.
        edit->setDuration(duration);
        edit->setFade(fade);
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
    double duration = 4, fade = 2;
    bool cancel = false;
    std::vector<double> offered;
};

TEST_F(Canvas, TheDisplayDurationOfASubtitleIsEditedFromTheCanvasMenu) {
    addPhoto("red.jpg", 30);
    frame->showCanvasAt(3, true);
    click(CSlideshowDivadAvidavFrame::kNewTextId);
    ASSERT_EQ(subtitleCount(), 1);
    const auto item = subtitle(0);
    frame->markModified();
    CDurationAnswer answer;
    // The canvas's selected element names its item; the dialog starts from the item's length.
    wxCommandEvent menu(wxEVT_MENU, CSlideshowDivadAvidavFrame::kCanvasCommandId);
    frame->ProcessWindowEvent(menu);
    ASSERT_EQ(answer.offered.size(), 1u);
    // The text made at 3 s ends at 13, which gives the 10 offered.
    EXPECT_DOUBLE_EQ(answer.offered[0], 10);
    EXPECT_EQ(list->getSelection(), (std::vector<med::CDynamicRowListBox::ItemP>{item}));
    EXPECT_DOUBLE_EQ(item->getFrom(), 3);
    // The start stays and the end follows the new length of 4: 3 + 4 = 7.
    EXPECT_DOUBLE_EQ(item->getTo(), 7);
    EXPECT_DOUBLE_EQ(item->getFadeDuration(), 2);
    // Cancelled, nothing changes.
    answer.cancel = true;
    frame->ProcessWindowEvent(menu);
    EXPECT_DOUBLE_EQ(item->getTo(), 7);
    EXPECT_DOUBLE_EQ(item->getFadeDuration(), 2);
}

// The menu is empty when it is handed over, so the count of 2 is exactly what the window adds. No
// element was put on the canvas, and the entry is offered all the same.
TEST_F(Canvas, TheContextMenuOffersTheDisplayDuration) {
    addPhoto("red.jpg", 30);
    wxMenu menu;
    frame->extendCanvasContextMenu(&menu);
    ASSERT_EQ(menu.GetMenuItemCount(), 2u);
    EXPECT_EQ(menu.FindItemByPosition(0)->GetId(), CSlideshowDivadAvidavFrame::kCanvasCommandId);
    EXPECT_EQ(menu.FindItemByPosition(0)->GetItemLabelText(), "Change display duration");
    EXPECT_TRUE(menu.FindItemByPosition(1)->IsSeparator());
}

}  // namespace

int main(int argc, char** argv) {
    // The Delete key reads where the pointer is: this program moves it on a display of its own.
    ::testing::InitGoogleTest(&argc, argv);
    // Has to be set before the toolkit starts, as GTK chooses its backend when it opens the
    // display, and the private display and the pointer moves need X11.
    setenv("GDK_BACKEND", "x11", 1);
    vesk::test::CPrivateDisplay display;
    vesk::test::usePrivateDisplay(display);
    // Without the handlers neither the tests nor the program could save or load the JPEG photos.
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med_canvas_test", g_root);
}
