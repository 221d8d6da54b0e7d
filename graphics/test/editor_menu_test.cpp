// The editor's context menu: which entries the selection, the page and the keys give, the arrange
// entries with their id limit, the right press that opens the menu, and the page controls' labels.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "drag_test_support.h"
#include "graphics/ImageElement.h"
#include "graphics/SkinManager.h"
#include "graphics/TextElement.h"
#include "graphics/components/DragControllers.h"
#include "graphics/components/Editor.h"
#include "graphics_test_support.h"
#include "pump_support.h"

using namespace graphics;
using namespace graphics::components;
using graphics::test::box;

namespace {

// The initializer runs before main, so the environment is registered before RUN_ALL_TESTS sets it
// up. Google Test takes ownership of the object, and nothing here may delete it.
const auto* const g_wx =
    ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_editor_menu_test", true));

// Records the menus it would show instead of showing them.
class CMenuEditor : public CEditor {
public:
    using CEditor::CEditor;
    // One list per menu the editor wanted to show, in order, so the size also counts how often a
    // press opened one.
    std::vector<std::vector<std::string>> shown;

protected:
    void popupContextMenu(wxMenu* menu, const wxPoint&) override;
};

// One line per entry: "-" for a separator, the label, " >" for a submenu, " (off)" when disabled. The
// paste entry's state follows the shared clipboard and is left out.
std::vector<std::string> entries(wxMenu* menu) {
    std::vector<std::string> list;
    for (size_t i = 0; i < menu->GetMenuItemCount(); ++i) {
        wxMenuItem* item = menu->FindItemByPosition(i);
        if (item->IsSeparator()) {
            list.push_back("-");
            continue;
        }
        std::string line = item->GetItemLabel().ToStdString();
        if (item->GetSubMenu()) line += " >";
        if (!item->IsEnabled() && item->GetId() != CEditor::kPaste) line += " (off)";
        list.push_back(line);
    }
    return list;
}

// As wx does before a popup menu shows, the entries' update handlers run first.
void CMenuEditor::popupContextMenu(wxMenu* menu, const wxPoint&) {
    // The handlers may change an entry's enabled state, so the text is taken after them and inside
    // this call, and no pointer to the menu is kept. build() in the fixture takes its text without
    // this step.
    menu->UpdateUI(GetEventHandler());
    shown.push_back(entries(menu));
}

// Compares whole lines. "Cut\tCtrl+X" is not found when the list holds "Cut\tCtrl+X (off)", so
// finding a plain label also shows that the entry is enabled, and a submenu has to be asked for
// with its " >".
bool has(const std::vector<std::string>& list, const std::string& line) {
    return std::find(list.begin(), list.end(), line) != list.end();
}

class EditorMenu : public ::testing::Test {
protected:
    // Builds the window around whatever doc, a, b and text hold at the time. A test can therefore
    // call TearDown(), replace those members and call SetUp() again.
    void SetUp() override {
        doc->setContentBox(CRectD(0, 0, 400, 300));
        text->setSize(80, 20);
        text->setPosition(10, 200);
        for (const vesk::P<CGraphicElement>& e : {a, b, vesk::P<CGraphicElement>(text)}) {
            // 0x31 contains the bits of both 0x11 and 0x21, the values later tests set to take
            // away editing or selecting, so the three elements start out with both.
            e->setFlags(0x31);
            doc->addElement(e);
        }
        frame = new wxFrame(nullptr, wxID_ANY, "editor", wxPoint(0, 0), wxSize(500, 500));
        editor = new CMenuEditor(frame, wxID_ANY, wxPoint(0, 0), wxSize(420, 420), nullptr, wxBORDER_NONE);
        // The editor reads the keys from this object, so a test holds Shift by changing
        // keys->held, whatever the real keyboard does.
        editor->setKeyState(keys);
        editor->setDocument(doc);
        frame->Show();
        // The condition stays false and so never ends the pumping early. The transform is updated
        // after the shown window has handled its events, because pixelOf() and the expected
        // positions depend on it.
        vesk::test::pumpEvents([] { return false; }, 50, true);
        editor->updateTransform();
    }
    void TearDown() override {
        // Destroy() on a top-level window defers the deletion to the event loop, so the pumping is
        // what really frees the frame and its child, the editor. Both raw pointers are stale from
        // here until SetUp() runs again.
        frame->Destroy();
        vesk::test::pumpUntilQuiet(true);
    }
    // The cast cuts off the fraction, so converting the pixel back can miss the document point by
    // up to one pixel's width. At a scale of 0.5 that is 2 document units, which is why
    // comparisons made through it need a tolerance.
    wxPoint pixelOf(const CPointD& p) {
        const CPointD d = editor->documentToScreen(p);
        return wxPoint(int(d.x), int(d.y));
    }
    // The menu dies when this returns, so only its text comes back. Tests that look up ids,
    // submenus or pictures keep a wxMenu of their own.
    std::vector<std::string> build(const CPointD& at, bool withInsert = true) {
        wxMenu menu;
        const wxPoint p = pixelOf(at);
        editor->buildContextMenu(&menu, p.x, p.y, withInsert);
        return entries(&menu);
    }
    // Page controls named c0, c1, ... side by side, 20 wide.
    vesk::P<CGraphicControls> controls(int n) {
        // Control i covers x from 20*i to 20*i + 20 and y from 0 to 100: c1 spans 20 to 40 and has
        // its vertical centre at 50.
        auto list = vesk::create<CGraphicControls>();
        for (int i = 0; i < n; ++i) {
            auto spot = vesk::create<CGraphicHotspot>(CRectD(20.0 * i, 0, 20, 100));
            spot->setControlLabel(wxString::Format("c%d", i));
            list->addElement(spot);
        }
        return list;
    }

    vesk::P<CGraphicContainer> doc = vesk::create<CGraphicDocument>();
    vesk::P<CGraphicElement> a = box(20, 20, 60, 40);
    vesk::P<CGraphicElement> b = box(200, 40, 50, 30);
    vesk::P<CGraphicText> text = vesk::create<CGraphicText>();
    vesk::P<graphics::test::CHeldKeys> keys = vesk::create<graphics::test::CHeldKeys>();
    // Plain pointers, because wx owns its windows: the frame is freed through Destroy() and takes
    // the editor with it.
    wxFrame* frame = nullptr;
    CMenuEditor* editor = nullptr;
};

TEST_F(EditorMenu, NothingSelectedGivesInsertBackgroundAndTheClipboardEntries) {
    // The background fills the content box. The point pressed below, (150, 150), touches none of
    // the fixture's three elements.
    auto background = box(0, 0, 400, 300);
    background->addTag("background");
    doc->addElement(background);
    EXPECT_EQ(build(CPointD(150, 150)),
              (std::vector<std::string>{"&Insert >", "-", "&Load Background", "&Clear Background", "-",
                                        "Cut\tCtrl+X (off)", "Copy\tCtrl+C (off)", "Paste\tCtrl+V",
                                        "Duplicate\tCtrl+D (off)", "&Delete\tDelete"}));
    // The document point under the pixel of the press.
    const double pixel = 1 / editor->getTransform().getScaleX();
    EXPECT_NEAR(editor->getContextPoint().x, 150, pixel);
    EXPECT_NEAR(editor->getContextPoint().y, 150, pixel);

    // Read-only leaves the menu empty, even though the insert entries are asked for.
    editor->setReadOnly(true);
    EXPECT_TRUE(build(CPointD(150, 150)).empty());
}

TEST_F(EditorMenu, TheSelectionDecidesTheEntries) {
    struct Case {
        const char* name;
        std::function<void()> setup;
        std::vector<std::string> present, absent;
    };
    // The setups capture by reference and run later, inside the loop. They therefore see the a, b,
    // text, doc and editor that the loop has just made, not the ones that existed when this table
    // was built.
    const Case cases[] = {
        {"one text", [&] { editor->setSelection({text}, true); },
         {"Convert to Circular Text", "&Edit", "&Clear", "&Send to front", "Rotate Left", "Flip horizontal",
          "Cut\tCtrl+X"},
         {"Group elements", "Ungroup elements", "&Arrange >"}},
        {"a text and a shape", [&] { editor->setSelection({text, a}, true); },
         {"Group elements"}, {"Convert to Circular Text", "Ungroup elements", "&Edit"}},
        {"two of one group", [&] {
             // The number just has to be the same for both elements. The next case gets fresh
             // elements without it and expects the opposite entries.
             a->addGroup(4);
             b->addGroup(4);
             editor->setSelection({a, b}, true);
         },
         {"Ungroup elements"}, {"Group elements"}},
        {"two ungrouped", [&] { editor->setSelection({a, b}, true); }, {"Group elements"}, {"Ungroup elements"}},
        {"one element on the page", [&] {
             // With the other two elements gone, a has nothing to be moved in front of or behind.
             doc->removeElement(b);
             doc->removeElement(text);
             editor->setSelection({a}, true);
         },
         {"&Clear", "Rotate Right"}, {"&Send to front", "&Send to back"}},
        {"no rotation or mirror flags", [&] {
             // The bits are added to the fixture's 0x31, so the element differs from the one in
             // the case above by these two alone.
             a->setFlags(0x31 | 0x200 | 0x400);
             editor->setSelection({a}, true);
         },
         {"&Clear"}, {"Rotate Left", "Rotate Right", "Flip vertical", "Flip horizontal"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first pass tears down what Google Test set up, and the last SetUp() is matched by
        // its final TearDown(). The elements and the document are made anew in between, because
        // the cases change groups and flags and remove elements.
        TearDown();
        a = box(20, 20, 60, 40);
        b = box(200, 40, 50, 30);
        text = vesk::create<CGraphicText>();
        doc = vesk::create<CGraphicDocument>();
        SetUp();
        c.setup();
        const auto menu = build(CPointD(150, 150));
        for (const auto& line : c.present) EXPECT_TRUE(has(menu, line)) << line;
        for (const auto& line : c.absent) EXPECT_FALSE(has(menu, line)) << line;
    }
}

TEST_F(EditorMenu, ShiftShowsTheArrangeTypesWithTheControlUnderThePointerFirst) {
    editor->setPageControls(controls(3));
    editor->setSelection({a}, true);
    // The point lies over c2, which spans x 40 to 60, so a control under the pointer does not
    // bring up the submenu by itself.
    EXPECT_FALSE(has(build(CPointD(50, 50)), "&Arrange >")) << "only with Shift held";

    keys->held = {WXK_SHIFT};
    // This menu has to outlive the build, since its submenus are searched below.
    wxMenu menu;
    const wxPoint p = pixelOf(CPointD(25, 50));  // over c1
    editor->buildContextMenu(&menu, p.x, p.y, true);
    wxMenu* arrange = nullptr;
    for (size_t i = 0; i < menu.GetMenuItemCount(); ++i)
        if (menu.FindItemByPosition(i)->GetItemLabel() == "&Arrange") arrange = menu.FindItemByPosition(i)->GetSubMenu();
    ASSERT_NE(arrange, nullptr);
    EXPECT_EQ(entries(arrange), (std::vector<std::string>{"Center >", "Center (Vertical) >", "Center (Horizontal) >",
                                                          "Fit to >", "Fit to (Vertical) >", "Fit to (Horizontal) >"}));
    for (size_t k = 0; k < 6; ++k)
        EXPECT_EQ(entries(arrange->FindItemByPosition(k)->GetSubMenu()),
                  (std::vector<std::string>{"c1", "-", "c0", "c2"}));
    // Six types times three controls give 18 records; separators have none. Records 0 to 2 belong
    // to "Center" and 3 to 5 to "Center (Vertical)", each run in menu order, starting with c1.
    ASSERT_EQ(editor->getAssignMenuEntries().size(), 18u);
    // The entry of "Center (Vertical)" on c1 is the fourth record: mode 1, c1's rectangle.
    const auto& record = editor->getAssignMenuEntries()[3];
    EXPECT_EQ(record.mode, 1);
    EXPECT_EQ(record.area.x, 20);

    // Choosing it centres the selection vertically in c1 and nothing else.
    const CPointD before = a->getCenter();
    // An entry's id is the first arrange id plus the index of its record. ProcessEvent() runs the
    // handler before it returns, so the result can be checked at once.
    wxCommandEvent choose(wxEVT_MENU, CEditor::kFirstArrangeEntry + 3);
    editor->GetEventHandler()->ProcessEvent(choose);
    EXPECT_NEAR(a->getCenter().x, before.x, 1e-9);
    // c1 runs from y 0 to 100, so its middle is 50.
    EXPECT_NEAR(a->getCenter().y, 50, 1e-9);
    EXPECT_EQ(editor->getHistory()->getUndoOperation()->getName(), "Arrange");
}

TEST_F(EditorMenu, ArrangeEntriesStopAtTheirLastIdWhateverTheControlCount) {
    // Seventeen controls for six types would need 102 entries, one more than the 101 expected
    // below, so the limit is crossed by exactly one. The controls end at x 340 and y 100, which
    // keeps the pointer position below clear of them.
    editor->setPageControls(controls(17));
    editor->setSelection({a}, true);
    keys->held = {WXK_SHIFT};
    wxMenu menu;
    const wxPoint p = pixelOf(CPointD(390, 290));  // over no control
    editor->buildContextMenu(&menu, p.x, p.y, true);
    EXPECT_EQ(editor->getAssignMenuEntries().size(), 101u);
    // FindItem() by id also searches submenus, so it reaches the entries nested under the arrange
    // types.
    EXPECT_NE(menu.FindItem(CEditor::kLastArrangeEntry), nullptr);
    EXPECT_EQ(menu.FindItem(CEditor::kAcquireImage), nullptr) << "the acquire ids are not arrange entries";
    EXPECT_EQ(menu.FindItem(CEditor::kAcquireBackground), nullptr);
}

TEST_F(EditorMenu, ARightPressOpensTheMenuOnlyOnEditableElements) {
    // Sends the press straight to the editor's handler without a real mouse. The handler has
    // finished when ProcessEvent() returns, so the counts can be read right after each call.
    auto press = [&](const CPointD& at) {
        wxMouseEvent event(wxEVT_RIGHT_DOWN);
        const wxPoint p = pixelOf(at);
        event.SetPosition(p);
        event.m_rightDown = true;
        event.SetEventObject(editor);
        editor->GetEventHandler()->ProcessEvent(event);
    };
    struct CSelectionListener : IEditorListener {
        void onSelectionChanged() override { ++changes; }
        int changes = 0;
    } listener;
    editor->setListener(&listener);
    press(a->getCenter());
    // An assertion that stops the test, because shown[0] is read below.
    ASSERT_EQ(editor->shown.size(), 1u);
    EXPECT_EQ(editor->getSelection(), (std::vector<vesk::P<CGraphicElement>>{a})) << "the press selects it first";
    EXPECT_TRUE(has(editor->shown[0], "&Edit"));
    EXPECT_EQ(listener.changes, 1) << "the owner hears of the selection the press made";
    // The offset of (10, 5) stays well inside a, which is 60 by 40.
    press(CPointD(a->getCenter().x + 10, a->getCenter().y + 5));  // beside the centre handle
    EXPECT_EQ(editor->shown.size(), 2u);
    EXPECT_EQ(listener.changes, 1) << "already selected: nothing changed";

    b->setFlags(0x11);  // clickable, not editable: a press like the left one
    press(b->getCenter());
    EXPECT_EQ(editor->shown.size(), 2u);
    EXPECT_EQ(editor->getSelection(), (std::vector<vesk::P<CGraphicElement>>{b}));
    EXPECT_EQ(listener.changes, 2);

    // b was selected before, so the press on the empty spot counts as one more change, though no
    // menu opens.
    press(CPointD(390, 290));  // nothing there
    EXPECT_EQ(editor->shown.size(), 2u);
    EXPECT_EQ(listener.changes, 3);
    // The listener lives on this function's stack, while the editor lives until TearDown(), so it
    // has to be detached first.
    editor->setListener(nullptr);
}

// A right press that selects nothing (the element is editable, not selectable) shows Delete enabled, Cut
// and Copy not; Play and Stop act on the first selected element; read-only changes the owner's tools at once.
TEST_F(EditorMenu, DeleteStaysOnWithNothingSelectedAndTheOwnersToolsFollowReadOnly) {
    a->setFlags(0x21);
    editor->clearSelection(false);
    wxMouseEvent event(wxEVT_RIGHT_DOWN);
    event.SetPosition(pixelOf(a->getCenter()));
    event.m_rightDown = true;
    event.SetEventObject(editor);
    editor->GetEventHandler()->ProcessEvent(event);
    ASSERT_EQ(editor->shown.size(), 1u);
    EXPECT_TRUE(editor->getSelection().empty());
    // The update handlers ran before this text was taken, so Delete stays enabled through them
    // too.
    EXPECT_TRUE(has(editor->shown[0], "&Delete\tDelete")) << "enabled";
    EXPECT_TRUE(has(editor->shown[0], "Cut\tCtrl+X (off)"));
    // Outside the context menu the rule stands: nothing selected, nothing to delete.
    EXPECT_FALSE(editor->isCommandEnabled(CEditor::kDelete));

    wxToolBar* bar = frame->CreateToolBar();
    editor->appendViewTools(bar);
    // Realize() has to follow the adding of the tools, or the toolbar would not show them.
    bar->Realize();
    // The owner hands its tools' update events to the editor, as the program's window does.
    frame->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& update) {
        // ProcessEventLocally() keeps the update inside the editor's own handlers. With
        // ProcessEvent(), an unhandled update would climb to the frame, the editor's parent, and
        // come back here again and again. Updates that the editor itself raised are skipped.
        if (update.GetEventObject() != editor) editor->GetEventHandler()->ProcessEventLocally(update);
    });
    // b is used because a lost its selectable bit above.
    editor->setSelection({b}, true);
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    // Delete has to start out enabled, or finding it disabled after setReadOnly() would show
    // nothing. No further UpdateWindowUI() follows, so setReadOnly() must refresh the tools
    // itself.
    ASSERT_TRUE(bar->GetToolEnabled(CEditor::kDelete));
    editor->setReadOnly(true);
    EXPECT_FALSE(bar->GetToolEnabled(CEditor::kDelete)) << "without waiting for idle time";
    editor->setReadOnly(false);
    EXPECT_TRUE(bar->GetToolEnabled(CEditor::kDelete));
}

TEST_F(EditorMenu, PageControlLabelsLieAcrossUpOrNowhere) {
    auto list = vesk::create<CGraphicControls>();
    const CRectD wide(20, 20, 200, 60), tall(260, 20, 30, 200), tiny(320, 20, 8, 8);
    for (const CRectD& r : {wide, tall, tiny}) {
        auto spot = vesk::create<CGraphicHotspot>(r);
        spot->setControlLabel("Label");
        list->addElement(spot);
    }
    while (doc->getCount() > 0) doc->removeElement(doc->getElement(0));
    // The document has just been emptied, so the red pixels counted below cannot come from an
    // element.
    editor->setPageControls(list);
    editor->setLabelColour(*wxRED);
    editor->Refresh();
    wxBitmap target(420, 420, 24);
    {
        // The inner scope ends the DC before the bitmap is converted, as a bitmap should not be
        // read while it is still selected into a DC.
        wxMemoryDC dc(target);
        editor->paint(dc);
    }
    const wxImage image = target.ConvertToImage();
    // Counts the clearly red pixels inside a document rectangle after mapping it to pixels. The
    // thresholds let softened letter edges count as well. The mapped rectangle must lie within the
    // bitmap, since the pixels are read by position.
    auto redIn = [&](const CRectD& documentRect) {
        const CRectD r = CMatrixD::transformRect(editor->getTransform(), documentRect);
        int count = 0;
        for (int y = int(r.y); y < int(r.y + r.height); ++y)
            for (int x = int(r.x); x < int(r.x + r.width); ++x)
                if (image.GetRed(x, y) > 150 && image.GetGreen(x, y) < 90 && image.GetBlue(x, y) < 90) ++count;
        return count;
    };
    // Across at the bottom of the wide one, up along the tall one, none on the tiny one.
    EXPECT_GT(redIn(CRectD(wide.x, wide.y + wide.height / 2, wide.width, wide.height / 2)), 10);
    // The upper third, y 20 to 40, must be free of red while the lower half, y 50 to 80, holds the
    // label.
    EXPECT_EQ(redIn(CRectD(wide.x, wide.y, wide.width, wide.height / 3)), 0);
    EXPECT_GT(redIn(tall), 10);
    const CRectD t = CMatrixD::transformRect(editor->getTransform(), tall);
    EXPECT_GT(t.height, t.width);
    EXPECT_EQ(redIn(tiny), 0);
}

TEST_F(EditorMenu, EntriesShowTheCommandPicturesGroupingNone) {
    auto manager = vesk::getGlobal<CSkinManager>();
    // The skin manager is shared by the whole process, so its art folder is remembered here and
    // put back at the end.
    const wxFileName saved = manager->getArtFolder();
    manager->setArtFolder(wxFileName::DirName(graphics::test::artFolder()));
    editor->setSelection({a, b}, true);
    wxMenu menu;
    const wxPoint p = pixelOf(CPointD(150, 150));
    editor->buildContextMenu(&menu, p.x, p.y, true);
    for (int id : {int(CEditor::kCut), int(CEditor::kCopy), int(CEditor::kPaste), int(CEditor::kDuplicate),
                   int(CEditor::kDelete), int(CEditor::kToFront), int(CEditor::kToBack), int(CEditor::kRotateLeft),
                   int(CEditor::kMirrorY), int(CEditor::kClear)}) {
        wxMenuItem* item = menu.FindItem(id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_TRUE(item->GetBitmap().IsOk()) << id;
    }
    // The entry must exist first; otherwise a missing entry could be taken for one without a
    // picture.
    ASSERT_NE(menu.FindItem(5254), nullptr);
    EXPECT_FALSE(menu.FindItem(5254)->GetBitmap().IsOk());
    manager->setArtFolder(saved);
}

TEST_F(EditorMenu, ADragPaintsTheCachedPageAndTheMovedElementsTranslucent) {
    // Pure red has no green at all, so any green seen during the drag must come from what lies
    // beneath the picture.
    wxImage red(60, 40);
    red.SetRGB(wxRect(0, 0, 60, 40), 255, 0, 0);
    auto image = vesk::create<CGraphicImage>(wxBitmap(red), CRectD(100, 150, 60, 40));
    image->setFlags(0x31);
    doc->addElement(image);
    editor->setSelection({image}, true);
    auto paint = [&] {
        wxBitmap target(420, 420, 24);
        {
            wxMemoryDC dc(target);
            editor->paint(dc);
        }
        return target.ConvertToImage();
    };
    // Off the centre, where the centre handle sits.
    auto colourAt = [&](const wxImage& picture, const CPointD& documentPoint) {
        // The offset of (15, 8) stays inside the 60 by 40 picture, which reaches 30 and 20 from
        // its centre.
        const wxPoint p = pixelOf(CPointD(documentPoint.x + 15, documentPoint.y + 8));
        return wxColour(picture.GetRed(p.x, p.y), picture.GetGreen(p.x, p.y), picture.GetBlue(p.x, p.y));
    };
    const CPointD start = image->getCenter();
    ASSERT_EQ(colourAt(paint(), start), wxColour(255, 0, 0));

    const wxPoint from = pixelOf(start);
    auto move = vesk::create<CDragMoveController>(editor->getHandle(4), editor->makeDragInfos(), from.x, from.y,
                                                  editor->getTransform());
    move->setKeyState(keys);
    // The page is cached here, before the first step, so that later paints draw the moving picture
    // over it.
    editor->beginDrag(move);
    const wxPoint to = pixelOf(CPointD(start.x + 150, start.y));
    ASSERT_TRUE(move->step(to.x, to.y, editor->getTransform()));
    const CPointD moved = image->getCenter();
    // The picture is 60 wide, so a shift of more than 100 leaves no overlap between the old place
    // and the new one, and the two colour samples are independent.
    ASSERT_GT(moved.x, start.x + 100);

    const wxImage during = paint();
    const wxColour old = colourAt(during, start), now = colourAt(during, moved);
    EXPECT_LT(old.Red(), 250) << "the cached page lacks the dragged element";
    EXPECT_GT(now.Red(), 150);
    EXPECT_GT(now.Green(), 20) << "the moving picture is translucent";
    EXPECT_LT(now.Green(), 120);
    EXPECT_TRUE(image->isVisible()) << "hidden only while the page was cached";

    // Ends the drag with its move kept: the history gains "Move" and the picture is opaque at its
    // new place.
    editor->endDrag(false);
    EXPECT_EQ(editor->getHistory()->getUndoOperation()->getName(), "Move");
    EXPECT_EQ(colourAt(paint(), moved), wxColour(255, 0, 0)) << "painted as an element again";
}

TEST_F(EditorMenu, ADoubleClickEditsAClickableEditableElement) {
    struct CEdits : IEditorListener {
        // The operation is created without an element, yet the checks below expect a to be
        // modified and "Edit" to be in the history. Carrying it out is therefore left to the
        // editor.
        vesk::P<COperation> onEditElement(CGraphicElement* element, bool& handled) override {
            handled = true;
            ++asked;
            return vesk::create<COperationSetModified>(nullptr, "Edit", true);
        }
        int asked = 0;
    } listener;
    editor->setListener(&listener);
    auto dclick = [&](const vesk::P<CGraphicElement>& e) {
        editor->setSelection({e}, true);
        wxMouseEvent event(wxEVT_LEFT_DCLICK);
        // Beside the centre, where the centre handle would take the click.
        event.SetPosition(pixelOf(CPointD(e->getCenter().x + 15, e->getCenter().y + 8)));
        event.SetEventObject(editor);
        editor->GetEventHandler()->ProcessEvent(event);
    };
    dclick(a);
    EXPECT_EQ(listener.asked, 1);
    EXPECT_TRUE(a->isModified());
    EXPECT_EQ(editor->getHistory()->getUndoOperation()->getName(), "Edit");
    b->setFlags(0x11);  // not editable
    dclick(b);
    // The count stays at 1: b was selected and double-clicked just like a, but the listener was
    // not asked.
    EXPECT_EQ(listener.asked, 1);
    editor->setListener(nullptr);
}

TEST_F(EditorMenu, TheContentTooltipNeedsMillimetresAndItsFeature) {
    wxMouseEvent motion(wxEVT_MOTION);
    motion.SetPosition(pixelOf(CPointD(390, 290)));
    editor->removeFeatureFlags(0x8000);
    // The handler is called directly, with nullptr standing for a pointer over no element. The
    // same event serves each call, so the tooltip changes with the settings and the element, not
    // with the position.
    editor->onElementMotion(motion, nullptr);
    EXPECT_EQ(editor->GetToolTipText(), "");

    editor->addFeatureFlags(0x8000);
    editor->onElementMotion(motion, nullptr);
    const wxString tip = editor->GetToolTipText();
    EXPECT_TRUE(tip.StartsWith("Content: ")) << tip;
    // A "%" in the text would mean that a format placeholder had not been filled in.
    EXPECT_EQ(tip.Find("%"), wxNOT_FOUND) << tip;
    EXPECT_NE(tip.Find(" x "), wxNOT_FOUND) << tip;

    editor->onElementMotion(motion, a.get());  // an element's own hint instead
    EXPECT_EQ(editor->GetToolTipText(), a->getHint());

    auto pixels = vesk::create<CRulerParam>();
    pixels->mode = 1;
    // The feature is still on, so the ruler's mode alone removes the text. The hint left by the
    // call before has to be cleared too.
    editor->setRulerParam(pixels);
    editor->onElementMotion(motion, nullptr);
    EXPECT_EQ(editor->GetToolTipText(), "") << "not in pixel mode";
}

namespace {

// Counts the pictures it is given and hands back one of its own size.
class CCountingModifier : public vesk::CObject, public virtual IMenuBarIconModifier {
public:
    // The returned bitmap is a new, valid one, so an entry that carries it still counts as having
    // a picture.
    wxBitmap modify(const wxBitmap& bitmap) override {
        ++count;
        return wxBitmap(bitmap.GetWidth(), bitmap.GetHeight());
    }
    int count = 0;
};

}  // namespace

TEST_F(EditorMenu, ToolsCarryTheirLabelsAsTooltipsAndEveryMenuPicturePassesTheModifier) {
    auto manager = vesk::getGlobal<CSkinManager>();
    const wxFileName saved = manager->getArtFolder();
    manager->setArtFolder(wxFileName::DirName(graphics::test::artFolder()));
    editor->addFeatureFlags(0x8000000);

    auto* bar = new wxToolBar(frame, wxID_ANY);
    editor->appendViewTools(bar);
    std::vector<int> ids;
    for (size_t i = 0; i < bar->GetToolsCount(); ++i) {
        const wxToolBarToolBase* tool = bar->GetToolByPos(int(i));
        if (tool->IsSeparator()) {
            // Separators are written down as 0, so the comparison below fixes the grouping of the
            // tools as well as their order.
            ids.push_back(0);
            continue;
        }
        ids.push_back(tool->GetId());
        EXPECT_FALSE(tool->GetLabel().empty()) << tool->GetId();
        // The short help is the text a toolbar shows as its tooltip.
        EXPECT_EQ(tool->GetShortHelp(), tool->GetLabel()) << tool->GetId();
    }
    EXPECT_EQ(ids, (std::vector<int>{5201, 5202, 0, 5210, 5211, 5212, 5214, 0, 5209, 0, 6101, 6099, 6100, 5253, 0,
                                     5215, 5216, 0, 5222, 5249, 5223, 5224, 0, 5567}));

    // Every picture an entry shows has passed the view's modifier, the Acquire submenu's too.
    const auto modifier = vesk::create<CCountingModifier>();
    editor->setMenuIconModifier(modifier);
    struct Case {
        const char* name;
        std::function<void(wxMenu*)> build;
    };
    const Case cases[] = {
        {"insert", [this](wxMenu* m) { editor->appendInsertMenuItems(m); }},
        {"edit", [this](wxMenu* m) { editor->appendEditMenuItems(m); }},
        {"arrange", [this](wxMenu* m) { editor->appendArrangeMenuItems(m); }},
        {"view", [this](wxMenu* m) { editor->appendViewMenuItems(m); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxMenu menu;
        // Set back for each menu, so that the number belongs to this one alone.
        modifier->count = 0;
        c.build(&menu);
        int pictures = 0;
        // A std::function rather than an auto lambda, because it calls itself to descend into
        // submenus. An entry that opens a submenu is counted for its own picture first.
        std::function<void(wxMenu*)> count = [&](wxMenu* m) {
            for (size_t i = 0; i < m->GetMenuItemCount(); ++i) {
                wxMenuItem* item = m->FindItemByPosition(i);
                if (item->GetBitmap().IsOk()) ++pictures;
                if (item->GetSubMenu()) count(item->GetSubMenu());
            }
        };
        count(&menu);
        // Without this check, a menu with no pictures would pass the comparison below as 0 equal
        // to 0.
        EXPECT_GT(pictures, 0);
        // The equality works both ways: a picture that skipped the modifier makes the right side
        // larger, and one passed through it twice makes the left side larger.
        EXPECT_EQ(modifier->count, pictures);
    }
    manager->setArtFolder(saved);
}

}  // namespace
