// The table grid and the table dialog for real: the current cell through deletes and undo, moves over
// hidden columns, the in-place editor, drag selection, column resizing, style and structure commands,
// their refusals and the Undo label, and the editor's one step per OK.
#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <functional>

#include "graphics/Table.h"
#include "graphics/components/EditTableDialog.h"
#include "graphics/components/Editor.h"
#include "graphics/components/TableCtrl.h"
#include "graphics_test_support.h"
#include "pump_support.h"

using namespace graphics;
using namespace graphics::components;

namespace {

// Drives the table grid and the table dialog in real windows, with events built by hand and passed
// straight to the handlers. Grid tests use a subclass that records requests for the cell editor
// instead of opening it; dialog tests use one that collects messages instead of showing them.
// After an action they read back the cells, the current position and the undo history, since a
// user action should leave one undo step and a refused or cancelled one none. The last test runs
// the dialog modally through the editor, so its action has to be queued before the dialog opens.
const auto* const g_wx =
    ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_tablectrl_test"));

// Widths and heights are in table units, which the grid draws as millimetres. The position at the
// origin keeps column edges easy to work out: with width 20 they lie at 0, 20, 40 and so on.
vesk::P<CGraphicTable> makeTable(int columns, int rows, double width = 20) {
    auto table = vesk::create<CGraphicTable>();
    table->resize(columns, rows);
    for (int c = 0; c < columns; ++c) table->getColumn(c)->setWidth(width);
    for (int r = 0; r < rows; ++r) table->getRow(r)->setHeight(10);
    table->setPosition(0, 0);
    return table;
}

// Stands in for the real grid so that a cell edit does not open an editor and wait for input.
class CRecordingGrid : public CTableCtrl {
public:
    using CTableCtrl::CTableCtrl;
    std::vector<int> keys;
    int edits = 0;
    wxRect lastRect;

protected:
    bool runCellEditor(wxRichTextBuffer&, const wxRect& rect, wxKeyEvent* key) override {
        ++edits;
        lastRect = rect;
        // An edit started without a key is recorded as 0.
        keys.push_back(key ? key->GetKeyCode() : 0);
        // False reports a cancelled edit, so the cell stays as it was and the history gets no
        // entry.
        return false;
    }
};

// The key code and the Unicode character are both set, so a handler may read either one.
wxKeyEvent key(wxEventType type, int code, bool shift = false) {
    wxKeyEvent event(type);
    event.m_keyCode = code;
    event.m_uniChar = code;
    event.SetShiftDown(shift);
    return event;
}

wxMouseEvent mouse(wxEventType type, const wxPoint& at, bool left) {
    wxMouseEvent event(type);
    event.SetPosition(at);
    // A motion event does not say by its type that a button is held; this flag is what makes it a
    // drag.
    event.SetLeftDown(left);
    return event;
}

class Grid : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "grid", wxPoint(0, 0), wxSize(700, 500));
        grid = new CRecordingGrid(frame, wxID_ANY, wxPoint(0, 0), wxSize(680, 480));
        frame->Show();
        // The condition never holds, so the pump runs to its limit and the window gets the events
        // that follow Show before a test asks for cell positions.
        vesk::test::pumpEvents([] { return false; }, 30, true);
    }
    void TearDown() override {
        // The frame owns the grid and destroys it too. Destroy on a top-level window is deferred,
        // so events are pumped until the deletion has happened and nothing leaks into the next
        // test.
        frame->Destroy();
        vesk::test::pumpUntilQuiet(true);
    }
    wxPoint centreOf(int column, int row) {
        const wxRect r = grid->cellDeviceRect(grid->getCell(column, row));
        return wxPoint(r.x + r.width / 2, r.y + r.height / 2);
    }
    wxFrame* frame = nullptr;
    CRecordingGrid* grid = nullptr;
};

TEST_F(Grid, DeletingTheCurrentColumnMovesTheCellAndUndoKeepsIt) {
    grid->setTable(makeTable(3, 2));
    grid->setCurrentCell(2, 0);
    ASSERT_TRUE(grid->deleteColumns(2, 1));
    EXPECT_EQ(grid->getColumnCount(), 2);
    // The current cell stood in the deleted column 2, so it moves to the last one left, column 1.
    EXPECT_EQ(grid->getCurrentCellPosition(), CPointD(1, 0));
    EXPECT_EQ(grid->getUndoOperation()->getName(), "Delete columns");
    grid->undo();
    EXPECT_EQ(grid->getColumnCount(), 3);
    // Undo brings the column back but not the old position; the current cell stays where the
    // deletion put it.
    EXPECT_EQ(grid->getCurrentCellPosition(), CPointD(1, 0));
    // Positions outside the table are answered and not thrown on: no cell past the last column,
    // nothing selected at column -1.
    EXPECT_EQ(grid->getCell(3, 0), nullptr);
    EXPECT_FALSE(grid->isCellSelected(-1, 0));
}

TEST_F(Grid, KeysSkipHiddenColumnsAndStopAtTheEnds) {
    grid->setTable(makeTable(3, 2));
    grid->setColumnVisible(1, false);
    // With column 1 hidden, Right from column 0 lands on 2. Tab at the end of a row goes to the
    // first cell of the next, and Shift+Tab from (0, 1) goes back to (2, 0). At the first and last
    // cell the position stays as it is.
    const struct {
        CPointD from;
        int code;
        bool shift;
        CPointD to;
    } cases[] = {{{0, 0}, WXK_RIGHT, false, {2, 0}}, {{2, 0}, WXK_LEFT, false, {0, 0}},
                 {{2, 0}, WXK_TAB, false, {0, 1}},   {{2, 1}, WXK_TAB, false, {2, 1}},
                 {{0, 0}, WXK_TAB, true, {0, 0}},    {{0, 1}, WXK_TAB, true, {2, 0}},
                 {{0, 0}, WXK_UP, false, {0, 0}},    {{0, 0}, WXK_DOWN, false, {0, 1}},
                 {{0, 1}, WXK_DOWN, false, {0, 1}}};
    for (const auto& c : cases) {
        // The start is set anew for each row, so one failing row does not spoil those after it.
        grid->setCurrentCellPosition(c.from);
        wxKeyEvent event = key(wxEVT_KEY_DOWN, c.code, c.shift);
        grid->onKeyDown(event);
        EXPECT_EQ(grid->getCurrentCellPosition(), c.to) << c.code << " from " << c.from.x << "," << c.from.y;
    }
}

TEST_F(Grid, LettersOpenTheInPlaceEditorWithTheirKey) {
    grid->setTable(makeTable(3, 2));
    // Code 8 is Backspace, which opens the editor like letters and digits do; '!' and the space do
    // not.
    for (int code : {int('a'), int('Z'), int('7'), 8, int('!'), int(' ')}) {
        wxKeyEvent event = key(wxEVT_CHAR, code);
        grid->onChar(event);
    }
    EXPECT_EQ(grid->keys, (std::vector<int>{'a', 'Z', '7', 8}));
    EXPECT_FALSE(grid->getHistory()->canUndo()) << "a cancelled edit records nothing";
}

TEST_F(Grid, DragSelectsTheBlockAndShrinksBack) {
    grid->setTable(makeTable(4, 3));
    auto down = mouse(wxEVT_LEFT_DOWN, centreOf(1, 1), true);
    grid->onButtonDown(down);
    EXPECT_EQ(grid->getCurrentCellPosition(), CPointD(1, 1));
    auto far = mouse(wxEVT_MOTION, centreOf(3, 2), true);
    grid->onMotion(far);
    int selected = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) selected += grid->isCellSelected(c, r);
    // The block runs from the pressed cell (1, 1) to (3, 2): three columns by two rows.
    EXPECT_EQ(selected, 6);
    // The rectangle is in cells: first column, first row, number of columns, number of rows.
    EXPECT_EQ(grid->getSelectionRect(), CRectD(1, 1, 3, 2));
    // Moving back to (2, 1) must deselect cells that the longer drag had taken in, so the block is
    // worked out from the anchor again and not just added to.
    auto back = mouse(wxEVT_MOTION, centreOf(2, 1), true);
    grid->onMotion(back);
    EXPECT_TRUE(grid->isCellSelected(1, 1) && grid->isCellSelected(2, 1));
    EXPECT_FALSE(grid->isCellSelected(3, 1));
    EXPECT_FALSE(grid->isCellSelected(2, 2));
    EXPECT_EQ(grid->getCurrentCellPosition(), CPointD(1, 1)) << "the anchor stays";
}

TEST_F(Grid, ABorderDragIsOneResizeStep) {
    grid->setTable(makeTable(3, 2));
    const wxRect first = grid->cellDeviceRect(grid->getCell(0, 0));
    const int border = first.x + first.width;
    // One pixel past the edge still counts as on the border, so the press starts a resize (mode 1)
    // rather than a selection.
    auto down = mouse(wxEVT_LEFT_DOWN, wxPoint(border + 1, 10), true);
    grid->onButtonDown(down);
    ASSERT_EQ(grid->getDragMode(), 1);
    const CMatrixD m = grid->getTransform();
    // 35.6 units from the column's left edge.
    const int releaseX = int(CMatrixD::transformPoint(m, CPointD(35.6, 0)).x);
    auto up = mouse(wxEVT_LEFT_UP, wxPoint(releaseX, 10), false);
    grid->onButtonUp(up);
    EXPECT_EQ(grid->getDragMode(), 0);
    ASSERT_TRUE(grid->getHistory()->canUndo());
    EXPECT_EQ(grid->getUndoOperation()->getName(), "Resize column");
    EXPECT_EQ(grid->getHistory()->getCount(), 1);
    // The release near 35.6 units is stored as 35: the fraction is dropped.
    EXPECT_DOUBLE_EQ(grid->getColumn(0)->getWidth(), 35);

    // The second drag takes hold of the border at its new place, 35, and is released at -5, which
    // would give a negative width.
    auto again = mouse(wxEVT_LEFT_DOWN, wxPoint(int(CMatrixD::transformPoint(m, CPointD(35, 0)).x), 10), true);
    grid->onButtonDown(again);
    auto left = mouse(wxEVT_LEFT_UP, wxPoint(int(CMatrixD::transformPoint(m, CPointD(-5, 0)).x), 10), false);
    grid->onButtonUp(left);
    EXPECT_EQ(grid->getHistory()->getCount(), 1) << "left of the column's left edge changes nothing";
}

TEST_F(Grid, TheInPlaceEditorIsFiveToSixHundredPixelsWide) {
    // Pixels per millimetre: dots per inch divided by 25.4. Dividing the wanted pixels by it gives
    // the column width to set, whatever the display's resolution.
    const double perMm = wxClientDC(grid).GetPPI().x / 25.4;
    // Below 500 the editor is widened, above 600 it is cut, and 550 in between is kept.
    for (const auto& [pixels, expected] : {std::pair{300, 500}, std::pair{800, 600}, std::pair{550, 550}}) {
        grid->setTable(makeTable(2, 1, pixels / perMm));
        grid->editCell(grid->getCell(0, 0), nullptr);
        EXPECT_EQ(grid->lastRect.width, expected) << pixels;
    }
}

// ---- the dialog

class CTestTableDialog : public CEditTableDialog {
public:
    using CEditTableDialog::CEditTableDialog;
    std::vector<wxString> messages;

protected:
    void showInformation(const wxString& text) override { messages.push_back(text); }
};

// The caller owns the returned buffer.
wxRichTextBuffer* textOf(const char* text, bool bold) {
    auto* buffer = new wxRichTextBuffer();
    buffer->AddParagraph(text);
    wxRichTextAttr style;
    style.SetFontWeight(bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
    // The style covers the whole buffer and sets the weight alone, so the other attributes stay
    // unspecified.
    buffer->SetStyle(buffer->GetOwnRange(), style);
    return buffer;
}

class TableDialog : public ::testing::Test {
protected:
    void SetUp() override {
        owner = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(0, 0), wxSize(300, 200));
        owner->Show();
        dialog = new CTestTableDialog(0, owner);
    }
    void TearDown() override {
        // The dialog goes before its owner window, and the pump then lets both deferred deletions
        // finish.
        dialog->Destroy();
        owner->Destroy();
        vesk::test::pumpUntilQuiet(true);
    }
    // ProcessEvent runs the handler before it returns, so a test can check the result on the next
    // line.
    void command(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(dialog);
        dialog->GetEventHandler()->ProcessEvent(event);
    }
    wxFrame* owner = nullptr;
    CTestTableDialog* dialog = nullptr;
};

TEST_F(TableDialog, WidthFollowsTheTableWithinItsBounds) {
    // Two columns of mm / 2 make a table mm wide. The 5 mm table would fall below the lower bound
    // and the 1000 mm one above the upper.
    for (double mm : {100.0, 5.0, 1000.0}) {
        auto table = makeTable(2, 2, mm / 2);
        dialog->loadTable(table);
        const int width = dialog->GetSize().x;
        EXPECT_GE(width, 600) << mm;
        EXPECT_LE(width, 1024) << mm;
    }
    // The 80 stands on both sides, so this comes down to the scale being the display's pixels per
    // millimetre.
    EXPECT_NEAR(dialog->getPixelScale() * 100 + 80, 80 + 100 * wxClientDC(dialog).GetPPI().x / 25.4, 1e-9);
}

TEST_F(TableDialog, BoldOnABoldFirstCellMakesEverySelectedCellNormal) {
    auto table = makeTable(3, 1);
    // The temporary unique_ptr frees the buffer at the end of the statement, so the cell must not
    // depend on it afterwards.
    table->getCell(0, 0)->setRichText(std::unique_ptr<wxRichTextBuffer>(textOf("a", true)).get());
    table->getCell(1, 0)->setRichText(std::unique_ptr<wxRichTextBuffer>(textOf("b", false)).get());
    table->getCell(2, 0)->setRichText(std::unique_ptr<wxRichTextBuffer>(textOf("c", true)).get());
    dialog->loadTable(table);
    dialog->getTableCtrl()->selectAll(true);
    command(CEditTableDialog::kBold);
    for (int c = 0; c < 3; ++c) {
        wxRichTextAttr style;
        ASSERT_TRUE(dialog->getTableCtrl()->getCell(c, 0)->getRichText()->GetStyle(0, style));
        // The first cell decides for the whole selection. Toggling cell by cell would have turned
        // the middle one bold.
        EXPECT_EQ(style.GetFontWeight(), wxFONTWEIGHT_NORMAL) << c;
    }
    // An update event sent by hand is filled in by the handler, so label and state can be read
    // without opening the menu.
    wxUpdateUIEvent undo(CEditTableDialog::kUndo);
    dialog->GetEventHandler()->ProcessEvent(undo);
    EXPECT_EQ(undo.GetText(), "Undo: Change style\tCtrl+Z");
    EXPECT_TRUE(undo.GetEnabled());
    command(CEditTableDialog::kUndo);
    wxUpdateUIEvent none(CEditTableDialog::kUndo);
    dialog->GetEventHandler()->ProcessEvent(none);
    // After a single undo nothing is left, so the change to three cells was one step.
    EXPECT_EQ(none.GetText(), "Undo\tCtrl+Z");
    EXPECT_FALSE(none.GetEnabled());
    wxRichTextAttr restored;
    dialog->getTableCtrl()->getCell(0, 0)->getRichText()->GetStyle(0, restored);
    EXPECT_EQ(restored.GetFontWeight(), wxFONTWEIGHT_BOLD);
}

TEST_F(TableDialog, RefusesToLoseTheLastColumnOrRow) {
    dialog->loadTable(makeTable(2, 2));
    auto* list = dialog->getColumnList();
    ASSERT_EQ(list->GetCount(), 2u);
    // Check() called from code sends no event, so the event a click would cause is sent by hand
    // after it.
    auto toggle = [&](unsigned item, bool on) {
        list->Check(item, on);
        wxCommandEvent event(wxEVT_CHECKLISTBOX, CEditTableDialog::kColumnList);
        event.SetInt(int(item));
        event.SetEventObject(list);
        list->GetEventHandler()->ProcessEvent(event);
    };
    toggle(0, false);
    EXPECT_FALSE(dialog->getTableCtrl()->getColumn(0)->isVisible());
    // Column 0 is already hidden, so this would hide the last visible one. The dialog refuses and
    // sets the tick again.
    toggle(1, false);
    ASSERT_EQ(dialog->messages.size(), 1u);
    EXPECT_EQ(dialog->messages[0], "You need to have minimum 1 column visible.");
    EXPECT_TRUE(list->IsChecked(1)) << "checked again";
    EXPECT_TRUE(dialog->getTableCtrl()->getColumn(1)->isVisible());

    // With the whole table selected, either command would empty it. Both are refused, which adds
    // two messages to the earlier one.
    dialog->getTableCtrl()->selectAll(true);
    command(CEditTableDialog::kDeleteColumns);
    command(CEditTableDialog::kDeleteRows);
    ASSERT_EQ(dialog->messages.size(), 3u);
    EXPECT_EQ(dialog->messages[1], "You need to have minimum 1 column.");
    EXPECT_EQ(dialog->messages[2], "You need to have at least one row.");
    EXPECT_EQ(dialog->getTableCtrl()->getColumnCount(), 2);
    EXPECT_EQ(dialog->getTableCtrl()->getRowCount(), 2);
}

TEST_F(TableDialog, DeleteColumnsHasNoLiveCopyKey) {
    dialog->createControls();
    wxMenuItem* item = dialog->GetMenuBar()->FindItem(CEditTableDialog::kDeleteColumns);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->GetItemLabel().Contains("Ctrl+C"));
    // GetAccel returns a new entry that the caller must delete, or null when the label has no
    // shortcut.
    std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
    EXPECT_EQ(accel, nullptr);
}

TEST_F(TableDialog, ThroughTheEditorOneChangeTableStepPerOk) {
    auto doc = vesk::create<CGraphicDocument>();
    doc->setContentBox(CRectD(0, 0, 400, 300));
    auto table = makeTable(2, 2);
    doc->addElement(table);
    auto* editor = new CEditor(owner, wxID_ANY, wxDefaultPosition, wxSize(280, 180));
    editor->setDocument(doc);
    editor->addToSelection(table, true);
    // Must be called before editElement, which does not return until the dialog closes. The queued
    // function runs inside the modal loop and finds the dialog among the top-level windows.
    auto whenModal = [](std::function<void(CEditTableDialog*)> act, int code) {
        // The lambda copies act and code, because it runs after whenModal has returned.
        wxTheApp->CallAfter([act, code] {
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* d = dynamic_cast<CEditTableDialog*>(w); d && d->isModal()) {
                    act(d);
                    // The action may have closed the dialog itself, so the loop is ended only if
                    // it is still running.
                    if (d->isModal()) d->EndModal(code);
                    return;
                }
            ADD_FAILURE() << "no modal table dialog";
        });
    };
    whenModal([](CEditTableDialog* d) { d->getTableCtrl()->insertRows(0, 1); }, wxID_CANCEL);
    editor->editElement();
    // The row inserted before Cancel reaches neither the table in the document nor the editor's
    // history.
    EXPECT_FALSE(editor->getHistory()->canUndo());
    EXPECT_EQ(table->getRowCount(), 2);

    whenModal([](CEditTableDialog* d) { d->getTableCtrl()->insertRows(0, 1); }, wxID_OK);
    editor->editElement();
    EXPECT_EQ(table->getRowCount(), 3);
    ASSERT_TRUE(editor->getHistory()->canUndo());
    EXPECT_EQ(editor->getHistory()->getUndoOperation()->getName(), "Change Table");
    editor->undo();
    // One undo takes the table back to two rows, so OK recorded the dialog's work as a single
    // step.
    EXPECT_EQ(table->getRowCount(), 2);
}

}  // namespace
