/*
 * Runs a modal editor for one graphic table: edit() loads the table into a grid control, shows the
 * window and writes the grid's table back to the caller's object on OK. Menus, toolbar and buttons
 * share their ids, so onCommand carries out a command wherever it came from and onUpdate keeps the
 * matching items enabled, checked and labelled. The selection helpers turn the grid's state into
 * cells or a rectangle, which the commands pass on to the grid as undoable operations or direct
 * calls. loadTable() creates the controls on first use, and the helpers depend on that. A shared
 * flag, updatingControls, marks control changes made by the code itself, so that the handlers
 * don't take them for user input.
 */
#include "graphics/components/EditTableDialog.h"

#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/richtext/richtextformatdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

#include <algorithm>

#include "graphics/Helpers.h"
#include "graphics/SkinManager.h"
#include "graphics/WxText.h"
#include "graphics/components/ColorComboBox.h"
#include "graphics/components/DialogSupport.h"
#include "graphics/components/TableCtrl.h"

namespace graphics::components {

namespace {

// The size is 16 pixels scaled by the screen's DPI: if 96 scales to 120, n is 16 * 120 / 96 = 20.
// Multiplying first matters, as 120 / 96 alone would be cut to 1. Without a skin manager or a
// usable bitmap, the caller still gets one of the right size, so menu and toolbar layout stay the
// same.
wxBitmap icon(const wxString& name) {
    const int n = 16 * scaleSizeForDpi(wxSize(96, 96)).x / 96;
    vesk::P<CSkinManager>& skins = vesk::getGlobal<CSkinManager>();
    wxBitmap* bitmap = skins ? skins->getScaledBitmap(name, n, n, 1) : nullptr;
    return bitmap && bitmap->IsOk() ? *bitmap : wxBitmap(n, n);
}

// The accelerator and the bitmap may each be null and are then left out.
void appendItem(wxMenu* menu, int id, const wxString& label, const char* accelerator, const char* bitmap,
                wxItemKind kind) {
    wxString text = label;
    // wxWidgets reads the part after the tab as the shortcut and makes it a live key, so this text
    // does more than label the item.
    if (accelerator) text += wxString("\t") + accelerator;
    auto* item = new wxMenuItem(menu, id, text, wxString(), kind);
    // The bitmap has to be set before the item is appended, because some platforms ignore it
    // afterwards.
    if (bitmap) item->SetBitmap(icon(bitmap));
    menu->Append(item);
}

// Shorter names for the rich text style flags. Commands that change only the look of characters
// include kCharacters; those that change paragraphs must leave it out.
constexpr int kWithUndo = wxRICHTEXT_SETSTYLE_WITH_UNDO;
constexpr int kOptimise = wxRICHTEXT_SETSTYLE_OPTIMIZE;
constexpr int kCharacters = wxRICHTEXT_SETSTYLE_CHARACTERS_ONLY;

}  // namespace

// Sets up only the scale and the event bindings. The controls come later from createControls(), so
// a handler may run while their pointers are still unset.
CEditTableDialog::CEditTableDialog(int pixelUnits, wxWindow* parent)
    : CModalFrame(parent, wxID_ANY, localizeWx("graphics.CEditTableDialog.Title", "Table Editor"), wxDefaultPosition,
                  scaleSizeForDpi(wxSize(600, 520)), wxDEFAULT_DIALOG_STYLE, wxASCII_STR(wxDialogNameStr)) {
    wxClientDC dc(this);
    // With pixelUnits 0, table sizes count as millimetres and are converted by the screen
    // resolution: at 96 PPI, 96 / 25.4 gives about 3.78 pixels per unit. Other values take the
    // sizes as pixels.
    pixelScale = pixelUnits == 0 ? dc.GetPPI().x / 25.4 : 1.0;
    // Menu items, toolbar tools and accelerators arrive as menu events, push buttons as button
    // events. Both go to one handler, which tells them apart by id.
    Bind(wxEVT_MENU, &CEditTableDialog::onCommand, this);
    Bind(wxEVT_BUTTON, &CEditTableDialog::onCommand, this);
    Bind(wxEVT_COMBOBOX, &CEditTableDialog::onCommand, this, kColour);
    Bind(wxEVT_UPDATE_UI, &CEditTableDialog::onUpdate, this);
    Bind(wxEVT_CHECKLISTBOX, &CEditTableDialog::onColumnToggled, this, kColumnList);
}

CEditTableDialog::~CEditTableDialog() = default;

// Only stores the two pointers. They reach the grid in loadTable(), so this has to be called
// before edit() to have an effect on that session.
void CEditTableDialog::setBackdrop(const vesk::P<CGraphicContainer>& document, const vesk::P<CGraphicElement>& table) {
    backdropDocument = document;
    backdropTable = table;
}

// Builds the menus, toolbar, grid and side column once. The test on tableCtrl makes repeated
// loadTable() calls harmless; without it a second set of controls would be added to the window.
void CEditTableDialog::createControls() {
    if (tableCtrl) return;
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    auto* edit = new wxMenu();
    appendItem(edit, kUndo, localizeWx("graphics.CEditTableDialog.Undo", "Undo"), "Ctrl+Z", "16x16_Undo.png", wxITEM_NORMAL);
    appendItem(edit, kRedo, localizeWx("graphics.CEditTableDialog.Redo", "Redo"), "Ctrl+Y", "16x16_Redo.png", wxITEM_NORMAL);
    edit->AppendSeparator();
    appendItem(edit, kSelectAll, localizeWx("graphics.CEditTableDialog.SelectAll", "Select A&ll"), "Ctrl+A", nullptr,
               wxITEM_NORMAL);
    auto* format = new wxMenu();
    // The style and alignment entries are check items because onUpdate() calls Check() for their
    // ids, which needs a checkable item.
    appendItem(format, kBold, localizeWx("graphics.CEditTableDialog.Bold", "&Bold"), "Ctrl+B", nullptr, wxITEM_CHECK);
    appendItem(format, kItalic, localizeWx("graphics.CEditTableDialog.Italic", "&Italic"), "Ctrl+I", nullptr, wxITEM_CHECK);
    appendItem(format, kUnderline, localizeWx("graphics.CEditTableDialog.Underline", "&Underline"), "Ctrl+U", nullptr,
               wxITEM_CHECK);
    format->AppendSeparator();
    appendItem(format, kAlignLeft, localizeWx("graphics.CEditTableDialog.LeftAlign", "L&eft Align"), nullptr, nullptr,
               wxITEM_CHECK);
    appendItem(format, kAlignRight, localizeWx("graphics.CEditTableDialog.RightAlign", "&Right Align"), nullptr, nullptr,
               wxITEM_CHECK);
    appendItem(format, kAlignCentre, localizeWx("graphics.CEditTableDialog.CenterAlign", "&Center"), nullptr, nullptr,
               wxITEM_CHECK);
    format->AppendSeparator();
    appendItem(format, kFont, localizeWx("graphics.CEditTableDialog.Font", "&Font..."), nullptr, "16x16_font.png",
               wxITEM_NORMAL);
    auto* table = new wxMenu();
    appendItem(table, kInsertColumns, localizeWx("graphics.CEditTableDialog.InsertCol", "&Insert Columns"), nullptr,
               "16x16_insert_col.png", wxITEM_NORMAL);
    appendItem(table, kInsertRow, localizeWx("graphics.CEditTableDialog.InsertRow", "&Insert Row"), nullptr,
               "16x16_insert_row.png", wxITEM_NORMAL);
    appendItem(table, kAddRow, localizeWx("graphics.CEditTableDialog.AddRow", "&Add Row"), "Insert",
               "16x16_add_row.png", wxITEM_NORMAL);
    table->AppendSeparator();
    // No key of its own: Ctrl+C, as a live key, would delete columns whenever the user copies.
    appendItem(table, kDeleteColumns, localizeWx("graphics.CEditTableDialog.DeleteCol", "&Delete Column(s)"), nullptr,
               "16x16_delete_col.png", wxITEM_NORMAL);
    appendItem(table, kDeleteRows, localizeWx("graphics.CEditTableDialog.DeleteRow", "&Delete Row(s)"), "Delete",
               "16x16_delete_row.png", wxITEM_NORMAL);
    appendItem(table, kClearCells, localizeWx("graphics.CEditTableDialog.DeleteCells", "&Clear Cell(s)"), nullptr,
               "16x16_clear_content.png", wxITEM_NORMAL);
    table->AppendSeparator();
    appendItem(table, kRowUp, localizeWx("graphics.CEditTableDialog.MoveRowUp", "Move Row up"), nullptr, "16x16_up.png",
               wxITEM_NORMAL);
    appendItem(table, kRowDown, localizeWx("graphics.CEditTableDialog.MoveRowDown", "Move Row down"), nullptr,
               "16x16_Down.png", wxITEM_NORMAL);
    auto* bar = new wxMenuBar();
    bar->Append(edit, localizeWx("graphics.CEditTableDialog.Edit", "&Edit"));
    bar->Append(format, localizeWx("graphics.CEditTableDialog.Format", "F&ormat"));
    bar->Append(table, localizeWx("graphics.CEditTableDialog.Table", "&Table"));
    SetMenuBar(bar);

    // The tools reuse the menu ids, so each one gets its command and its state from the same cases
    // as the menu entry. The labels are empty; the text passed last is the tooltip.
    wxToolBar* tools = CreateToolBar();
    tools->AddTool(kUndo, wxString(), icon("16x16_Undo.png"), localizeWx("graphics.CEditTableDialog.ToolUndo", "Undo"));
    tools->AddTool(kRedo, wxString(), icon("16x16_Redo.png"), localizeWx("graphics.CEditTableDialog.ToolRedo", "Redo"));
    tools->AddSeparator();
    tools->AddCheckTool(kBold, wxString(), icon("16x16_bold.png"), wxNullBitmap,
                        localizeWx("graphics.CEditTableDialog.ToolBold", "Bold"));
    tools->AddCheckTool(kItalic, wxString(), icon("16x16_italic.png"), wxNullBitmap,
                        localizeWx("graphics.CEditTableDialog.ToolItalic", "Italic"));
    tools->AddCheckTool(kUnderline, wxString(), icon("16x16_underline.png"), wxNullBitmap,
                        localizeWx("graphics.CEditTableDialog.ToolUnderline", "Underline"));
    tools->AddSeparator();
    tools->AddCheckTool(kAlignLeft, wxString(), icon("16x16_align_left.png"), wxNullBitmap,
                        localizeWx("graphics.CEditTableDialog.ToolAlignLeft", "Align Left"));
    tools->AddCheckTool(kAlignCentre, wxString(), icon("16x16_align_center.png"), wxNullBitmap,
                        localizeWx("graphics.CEditTableDialog.ToolAlignCenter", "Center"));
    tools->AddCheckTool(kAlignRight, wxString(), icon("16x16_align_right.png"), wxNullBitmap,
                        localizeWx("graphics.CEditTableDialog.ToolAlignRight", "Align Right"));
    tools->AddSeparator();
    tools->AddTool(kFont, wxString(), icon("16x16_font.png"), localizeWx("graphics.CEditTableDialog.ToolFont", "Font"));
    // The combo box must be a child of the toolbar for AddControl() to accept it. Its width is 50
    // scaled for the DPI, and -1 leaves the height to the control. It starts disabled until
    // onUpdate() finds a cell whose style can be read.
    colourCombo = new CColorComboBox(tools, kColour, wxDefaultPosition, wxSize(scaleSizeForDpi(wxSize(50, 1)).x, -1));
    colourCombo->Disable();
    tools->AddControl(colourCombo);
    tools->AddSeparator();
    tools->AddTool(kInsertColumns, wxString(), icon("16x16_insert_col.png"),
                   localizeWx("graphics.CEditTableDialog.ToolInsertCol", "Insert columns"));
    tools->AddTool(kInsertRow, wxString(), icon("16x16_insert_row.png"),
                   localizeWx("graphics.CEditTableDialog.ToolInsertRow", "Insert rows"));
    tools->AddTool(kAddRow, wxString(), icon("16x16_add_row.png"),
                   localizeWx("graphics.CEditTableDialog.ToolAddRow", "Add rows"));
    tools->AddSeparator();
    tools->AddTool(kDeleteColumns, wxString(), icon("16x16_delete_col.png"),
                   localizeWx("graphics.CEditTableDialog.ToolDeleteCol", "Delete columns"));
    tools->AddTool(kDeleteRows, wxString(), icon("16x16_delete_row.png"),
                   localizeWx("graphics.CEditTableDialog.ToolDeleteRow", "Delete rows"));
    tools->AddTool(kClearCells, wxString(), icon("16x16_clear_content.png"),
                   localizeWx("graphics.CEditTableDialog.ToolClearCells", "Clear cells"));
    // Has to follow the last added tool, since the toolbar lays out its tools here.
    tools->Realize();

    // From here on onUpdate() no longer returns early and may use columnList and colourCombo as
    // well. Both must therefore exist before control gets back to the event loop.
    tableCtrl = new CTableCtrl(this, kGrid);
    auto* main = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(tableCtrl, 1, wxEXPAND | wxALL, 5);
    auto* column = new wxBoxSizer(wxVERTICAL);
    // Creates a button, puts it into the side column and returns it. The order of the calls below
    // is thus the order on screen, and the ids tie the buttons to the same commands as the menus.
    auto button = [&](int id, const char* key, const char* text) {
        auto* b = new wxButton(this, id, localizeWx(key, text));
        column->Add(b, 0, wxEXPAND | wxALL, 5);
        return b;
    };
    newRowButton = button(kAddRow, "graphics.CEditTableDialog.NewRow", "New Row");
    removeButton = button(kDeleteRows, "graphics.CEditTableDialog.Remove", "Remove");
    column->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxALL, 5);
    moveUpButton = button(kRowUp, "graphics.CEditTableDialog.MoveUp", "Move Up");
    moveDownButton = button(kRowDown, "graphics.CEditTableDialog.MoveDown", "Move Down");
    column->Add(0, 10, 1, wxEXPAND | wxALL, 5);
    column->Add(new wxStaticText(this, wxID_ANY, localizeWx("graphics.CEditTableDialog.VisibleColumns", "Visible Columns:")),
                0, wxALL, 5);
    columnList = new wxCheckListBox(this, kColumnList);
    column->Add(columnList, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    moveLeftButton = button(kColumnLeft, "graphics.CEditTableDialog.MoveLeft", "Move Left");
    moveRightButton = button(kColumnRight, "graphics.CEditTableDialog.MoveRight", "Move Right");
    row->Add(column, 0);
    main->Add(row, 1, wxEXPAND | wxALL, 5);
    main->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    if (hasHelp())
        bottom->Add(new wxButton(this, kHelp, localizeWx("graphics.CEditTableDialog.Help", "&Help")), 0, wxALL, 5);
    // Takes up the free width, which keeps Ok and Cancel at the right edge whether or not there is
    // a Help button.
    bottom->AddStretchSpacer();
    bottom->Add(new wxButton(this, kOk, localizeWx("graphics.CEditTableDialog.Ok", "&Ok")), 0, wxALL, 5);
    bottom->Add(new wxButton(this, wxID_CANCEL, localizeWx("graphics.CEditTableDialog.Cancel", "&Cancel")), 0, wxALL, 5);
    main->Add(bottom, 0, wxEXPAND, 5);
    SetSizer(main);
    Layout();
    skinDialog(this);
}

// Fills the dialog without showing it. The order counts: controls first, then the backdrop and the
// table, then the column list, which reads its captions from the table just set.
void CEditTableDialog::loadTable(const vesk::P<CGraphicTable>& table) {
    createControls();
    tableCtrl->setBackdrop(backdropDocument, backdropTable);
    tableCtrl->setBackdropColourSource(backdropColourSource);
    tableCtrl->setTable(table);
    // The width wanted for the grid is the table's width in pixels plus 80 for what surrounds it.
    // A table 100 mm wide at 96 PPI gives 377.95 + 80, cut to 457.
    const int wanted = int(pixelScale * table->getSize().x + 80);
    wxSize size = GetSize();
    // Changes the window by the difference between the wanted and the present grid width, so the
    // space used by the side column is kept. A 700 pixel window with a 500 pixel grid and 457
    // wanted becomes 700 + 457 - 500 = 657. The result stays within 600 to 1024.
    size.x = std::clamp(size.x + wanted - tableCtrl->GetSize().x, 600, 1024);
    SetSize(size);
    fillColumnList();
    Centre(wxBOTH);
    tableCtrl->relayout();
    // Brings the states up to date now instead of at the next idle time. The call on the window
    // doesn't descend into its children, so the button and the combo box need calls of their own.
    UpdateWindowUI();
    moveUpButton->UpdateWindowUI();
    colourCombo->UpdateWindowUI();
}

// Returns true only when the user confirmed. After Cancel, nothing is assigned to the table here.
bool CEditTableDialog::edit(const vesk::P<CGraphicTable>& table) {
    // These keys send the ids as menu events, so they end in the same onCommand() cases as the
    // buttons.
    wxAcceleratorEntry entries[4] = {{wxACCEL_NORMAL, WXK_ESCAPE, wxID_CANCEL},
                                     {wxACCEL_CTRL, WXK_RETURN, kOk},
                                     {wxACCEL_ALT, 'S', kOk},
                                     {wxACCEL_NORMAL, WXK_F1, kHelp}};
    SetAcceleratorTable(wxAcceleratorTable(4, entries));
    loadTable(table);
    const bool ok = ShowModal() == wxID_OK;
    // Copies the content into the caller's object instead of replacing the pointer, so others who
    // hold the same table see the new content.
    if (ok) table->assignFrom(*tableCtrl->getTable());
    return ok;
}

// Collects the selected cells row by row, left to right. With nothing selected the current cell
// stands in, so commands also work on a cell that merely has the cursor. The result can still be
// empty, when there are no rows or no current cell.
std::vector<vesk::P<CGraphicTable::CCell>> CEditTableDialog::getSelectedCells() const {
    std::vector<vesk::P<CGraphicTable::CCell>> cells;
    for (int r = 0; r < tableCtrl->getRowCount(); ++r)
        for (int c = 0; c < tableCtrl->getColumnCount(); ++c)
            if (tableCtrl->isCellSelected(c, r)) cells.push_back(tableCtrl->getCell(c, r));
    if (cells.empty() && tableCtrl->getRowCount() > 0)
        if (auto current = tableCtrl->getCurrentCell()) cells.push_back(current);
    return cells;
}

// Gives the smallest rectangle around the selected cells, counted in columns and rows, not pixels.
// Cells at column 1, row 0 and column 3, row 2 give x 1, y 0, width 3, height 3, so unselected
// cells in between are included.
wxRect CEditTableDialog::getSelectionRect() const {
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int r = 0; r < tableCtrl->getRowCount(); ++r)
        for (int c = 0; c < tableCtrl->getColumnCount(); ++c)
            if (tableCtrl->isCellSelected(c, r)) {
                left = std::min(left, c);
                top = std::min(top, r);
                right = std::max(right, c);
                bottom = std::max(bottom, r);
            }
    // right is still -1 only if no cell was selected; the current cell then counts as a selection
    // of one by one.
    if (right < 0) return wxRect(tableCtrl->getCurrentColumn(), tableCtrl->getCurrentRow(), 1, 1);
    return wxRect(left, top, right - left + 1, bottom - top + 1);
}

// Takes the style at the start of the first cell that has a text buffer and can report one. In a
// mixed selection this single cell decides what the toggles show and do. On false the caller must
// not rely on the style.
bool CEditTableDialog::getCurrentStyle(wxRichTextAttr& style) const {
    for (const auto& cell : getSelectedCells())
        if (wxRichTextBuffer* text = cell->getRichText())
            if (text->GetStyle(0, style)) return true;
    return false;
}

// Puts the cells into a single operation, so one undo takes the change back for the whole
// selection. Returns false if the grid didn't execute it, and then layout and display are left
// alone.
bool CEditTableDialog::changeStyle(const wxRichTextAttr& style, int flags) {
    auto op = vesk::create<COperationGraphicTableCellSetStyle>(
        localizeWx("graphics.CEditTableDialog.ChangeStyle", "Change style"), style, flags);
    for (const auto& cell : getSelectedCells()) op->addCell(cell);
    if (!tableCtrl->executeOperation(op)) return false;
    // Bold text or another font can change the space a cell needs, so a repaint without a new
    // layout would not be enough.
    tableCtrl->setLayoutDirty(true);
    tableCtrl->Refresh(false);
    return true;
}

// Rebuilds the list so that entry i stands for column i, hidden columns included.
// onColumnToggled() and moveColumn() use the list index as column index, so this must run after
// columns are added, removed or exchanged. Clearing also drops the selection in the list.
void CEditTableDialog::fillColumnList() {
    // Keeps onColumnToggled() from treating the Check() calls below as clicks.
    updatingControls = true;
    columnList->Clear();
    for (int c = 0; c < tableCtrl->getColumnCount(); ++c) {
        columnList->Append(tableCtrl->getColumn(c)->getCaption());
        columnList->Check(unsigned(c), tableCtrl->getColumn(c)->isVisible());
    }
    updatingControls = false;
}

void CEditTableDialog::showInformation(const wxString& text) {
    wxMessageBox(text, localizeWx("graphics.CStandAloneWizard.Information", "Information"), wxOK | wxCENTRE, nullptr);
}

// The style is both input and output: it fills the dialog at the start and is overwritten only on
// OK.
bool CEditTableDialog::runFontDialog(wxRichTextAttr& style) {
    wxRichTextFormattingDialog dialog(wxRICHTEXT_FORMAT_FONT, this, wxGetTranslation("Formatting"), wxID_ANY,
                                      wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE);
    dialog.SetAttributes(style);
    if (dialog.ShowModal() != wxID_OK) return false;
    style = dialog.GetAttributes();
    return true;
}

// Exchanges the column selected in the list, not the grid's current one, with its neighbour; by is
// -1 for left and 1 for right.
void CEditTableDialog::moveColumn(int by) {
    const int selected = columnList->GetSelection();
    const int other = selected + by;
    // The test on selected is needed besides the range test: with no selection, -1 + 1 gives 0,
    // which would pass as a valid neighbour.
    if (selected < 0 || other < 0 || other >= int(columnList->GetCount())) return;
    // Saved before the exchange and put back at the end, so that moving a column from the list
    // doesn't move the user's place in the grid.
    const CPointD current = tableCtrl->getCurrentCellPosition();
    tableCtrl->exchangeColumns(selected, other);
    fillColumnList();
    // Must come after the refill, which drops the selection. Selecting the new place lets repeated
    // clicks carry the same column further.
    columnList->SetSelection(other);
    tableCtrl->setCurrentCellPosition(current);
    tableCtrl->SetFocus();
}

// Style and selection are read once, before a command changes the table, so the cases below work
// on the state the user saw when choosing the command.
void CEditTableDialog::onCommand(wxCommandEvent& event) {
    wxRichTextAttr current;
    const bool hasStyle = getCurrentStyle(current);
    const wxRect rect = getSelectionRect();
    switch (event.GetId()) {
    case kUndo: case kRedo:
        if (event.GetId() == kUndo)
            tableCtrl->undo();
        else
            tableCtrl->redo();
        // An undone or redone step may have changed the columns, so the list is read again.
        fillColumnList();
        return;
    case kSelectAll:
        tableCtrl->selectAll(true);
        tableCtrl->SetFocus();
        return;
    case kBold: {
        wxRichTextAttr style;
        // One cell sets the direction for the whole selection: if the first readable cell is bold,
        // all become normal, otherwise all become bold. A mixed selection is therefore uniform
        // after one click. Italic and underline follow the same pattern.
        style.SetFontWeight(hasStyle && current.GetFontWeight() == wxFONTWEIGHT_BOLD ? wxFONTWEIGHT_NORMAL
                                                                                    : wxFONTWEIGHT_BOLD);
        changeStyle(style, kOptimise | kCharacters);
        return;
    }
    case kItalic: {
        wxRichTextAttr style;
        style.SetFontStyle(hasStyle && current.GetFontStyle() == wxFONTSTYLE_ITALIC ? wxFONTSTYLE_NORMAL
                                                                                   : wxFONTSTYLE_ITALIC);
        changeStyle(style, kOptimise | kCharacters);
        return;
    }
    case kUnderline: {
        wxRichTextAttr style;
        style.SetFontUnderlined(!(hasStyle && current.GetFontUnderlined()));
        changeStyle(style, kOptimise | kCharacters);
        return;
    }
    case kAlignLeft: case kAlignCentre: case kAlignRight: {
        wxRichTextAttr style;
        style.SetAlignment(event.GetId() == kAlignLeft     ? wxTEXT_ALIGNMENT_LEFT
                           : event.GetId() == kAlignCentre ? wxTEXT_ALIGNMENT_CENTRE
                                                           : wxTEXT_ALIGNMENT_RIGHT);
        // Alignment belongs to the paragraph, so kCharacters is left out; with it, the change
        // would be limited to character attributes.
        changeStyle(style, kWithUndo);
        if (event.GetId() == kAlignRight) tableCtrl->SetFocus();
        return;
    }
    case kFont: {
        // Starts the dialog from the cell's present style, or from an empty one if none could be
        // read.
        wxRichTextAttr style = hasStyle ? current : wxRichTextAttr();
        if (runFontDialog(style)) changeStyle(style, kWithUndo | kOptimise | kCharacters);
        tableCtrl->SetFocus();
        return;
    }
    case kColour: {
        // onUpdate() sets the combo box to the colour of the current cell. Without this test, such
        // a change could be applied to the selection as a new operation.
        if (updatingControls) return;
        const int selected = colourCombo->GetSelection();
        if (selected < 0) return;
        wxRichTextAttr style;
        // The cast is unchecked, so each entry of the combo box has to carry a CColorClientData
        // object.
        style.SetTextColour(static_cast<CColorClientData*>(colourCombo->GetClientObject(unsigned(selected)))->getColour());
        changeStyle(style, kWithUndo | kCharacters);
        return;
    }
    case kInsertColumns:
        // Inserts one column at the position of the leftmost selected one, however many are
        // selected.
        if (rect.width > 0) tableCtrl->insertColumns(rect.x, 1);
        fillColumnList();
        tableCtrl->SetFocus();
        return;
    case kInsertRow:
        if (rect.height > 0) tableCtrl->insertRows(rect.y, 1);
        tableCtrl->SetFocus();
        return;
    case kAddRow:
        // The row count as index appends at the end. With 3 rows the new one gets index 3, and as
        // the count is 4 by then, 4 - 1 makes it the current row.
        if (rect.height > 0 && tableCtrl->insertRows(tableCtrl->getRowCount(), 1))
            tableCtrl->setCurrentCell(0, tableCtrl->getRowCount() - 1);
        tableCtrl->SetFocus();
        return;
    case kDeleteColumns:
        // Compares the width of the rectangle, not the number of selected columns. In a table of
        // three, cells in the first and last column give width 3, so the deletion is refused.
        if (rect.width >= tableCtrl->getColumnCount()) {
            showInformation(localizeWx("graphics.CEditTableDialog.OnDeleteCols", "You need to have minimum 1 column."));
            return;
        }
        tableCtrl->deleteColumns(rect.x, rect.width);
        fillColumnList();
        tableCtrl->SetFocus();
        return;
    case kDeleteRows:
        // The same limit for rows: in a table with one row, even a lone current cell has height 1
        // and is refused.
        if (rect.height >= tableCtrl->getRowCount()) {
            showInformation(localizeWx("graphics.CEditTableDialog::OnDeleteRows", "You need to have at least one row."));
            return;
        }
        tableCtrl->deleteRows(rect.y, rect.height);
        tableCtrl->SetFocus();
        return;
    case kClearCells: {
        // One operation for the cells together, so a single undo restores them.
        auto op = vesk::create<COperationGraphicTableCellClear>(localizeWx("graphics.CEditTableDialog.Clear", "Clear cells"));
        for (const auto& cell : getSelectedCells()) op->addCell(cell);
        if (tableCtrl->executeOperation(op)) {
            tableCtrl->setLayoutDirty(true);
            tableCtrl->SetFocus();
        }
        return;
    }
    case kRowUp: case kRowDown: {
        // Works on the current row and ignores the rest of the selection.
        const int row = tableCtrl->getCurrentRow();
        const int other = event.GetId() == kRowUp ? row - 1 : row + 1;
        if (row < 0 || other < 0 || other >= tableCtrl->getRowCount()) return;
        tableCtrl->exchangeRows(row, other);
        // The current cell follows the moved row, so pressing the command again moves the same row
        // on.
        tableCtrl->setCurrentCell(tableCtrl->getCurrentColumn(), other);
        tableCtrl->SetFocus();
        return;
    }
    case kColumnLeft: moveColumn(-1); return;
    case kColumnRight: moveColumn(1); return;
    // Only ends the modal loop; edit() sees the code and does the copying.
    case kOk: EndModal(wxID_OK); return;
    case wxID_CANCEL: EndModal(wxID_CANCEL); return;
    case kHelp: showHelpTopic("graphics_edit_table"); return;
    // Ids that aren't handled here go on to other handlers, such as those of the base class.
    default: event.Skip();
    }
}

// wxWidgets calls this for the menu items, tools and controls, mostly at idle time, so it should
// stay quick and change no table data. Before the controls exist there is nothing to ask, and the
// event is passed on.
void CEditTableDialog::onUpdate(wxUpdateUIEvent& event) {
    if (!tableCtrl) return event.Skip();
    wxRichTextAttr current;
    const bool hasStyle = getCurrentStyle(current);
    const int row = tableCtrl->getCurrentRow();
    switch (event.GetId()) {
    case kUndo: case kRedo: {
        const bool undo = event.GetId() == kUndo;
        // Without an operation the item is disabled and keeps its plain label. With one, the
        // placeholder is replaced by its name, as in "Undo: Change style".
        const vesk::P<COperation> op = undo ? tableCtrl->getUndoOperation() : tableCtrl->getRedoOperation();
        wxString label;
        if (op) {
            label = undo ? localizeWx("graphics.CEditTableDialog.UndoName", "Undo: %UNDONAME%")
                         : localizeWx("graphics.CEditTableDialog.RedoName", "Redo: %REDONAME%");
            label.Replace(undo ? "%UNDONAME%" : "%REDONAME%", op->getName());
        } else {
            label = undo ? localizeWx("graphics.CEditTableDialog.UndoMenu", "Undo")
                         : localizeWx("graphics.CEditTableDialog.RedoMenu", "Redo");
        }
        event.Enable(bool(op));
        // SetText() replaces the whole label, so the shortcut has to be added again each time.
        event.SetText(label + (undo ? "\tCtrl+Z" : "\tCtrl+Y"));
        return;
    }
    case kRowUp: event.Enable(row > 0); return;
    // Off for the last row and when no row is current: with 4 rows, rows 0 to 2 can move down.
    case kRowDown: event.Enable(row >= 0 && row < tableCtrl->getRowCount() - 1); return;
    // Asks the column list, just as moveColumn() does, not the current column of the grid.
    case kColumnLeft: event.Enable(columnList->GetSelection() > 0); return;
    case kColumnRight: {
        const int s = columnList->GetSelection();
        event.Enable(s >= 0 && s < int(columnList->GetCount()) - 1);
        return;
    }
    // Uses the same test as the command, so a checked item is one that the next click turns off.
    case kBold: event.Check(hasStyle && current.GetFontWeight() == wxFONTWEIGHT_BOLD); return;
    case kItalic: event.Check(hasStyle && current.GetFontStyle() == wxFONTSTYLE_ITALIC); return;
    case kUnderline: event.Check(hasStyle && current.GetFontUnderlined()); return;
    case kAlignLeft: event.Check(hasStyle && current.GetAlignment() == wxTEXT_ALIGNMENT_LEFT); return;
    case kAlignCentre: event.Check(hasStyle && current.GetAlignment() == wxTEXT_ALIGNMENT_CENTRE); return;
    case kAlignRight: event.Check(hasStyle && current.GetAlignment() == wxTEXT_ALIGNMENT_RIGHT); return;
    // Ends the handling without setting a state, so the font command stays as it is.
    case kFont: return;
    case kColour:
        event.Enable(hasStyle);
        // Shows the cell's colour, or black if the style has no valid one. The flag keeps this
        // from coming back through onCommand() as a choice by the user.
        if (hasStyle) {
            updatingControls = true;
            colourCombo->setColour(current.GetTextColour().IsOk() ? current.GetTextColour() : *wxBLACK);
            updatingControls = false;
        }
        return;
    case kDeleteColumns: case kDeleteRows: case kClearCells: event.Enable(row >= 0); return;
    default: event.Skip();
    }
}

// The box has already changed when this runs, while the table still has its old state. The list is
// therefore checked first, and only a permitted change goes on to the grid.
void CEditTableDialog::onColumnToggled(wxCommandEvent& event) {
    if (updatingControls) return;
    const int item = event.GetInt();
    int visible = 0;
    for (unsigned i = 0; i < columnList->GetCount(); ++i)
        if (columnList->IsChecked(i)) ++visible;
    if (visible == 0) {
        showInformation(localizeWx("graphics.CEditTableDialog.OnCheckboxToggle", "You need to have minimum 1 column visible."));
        updatingControls = true;
        // The last visible column was unchecked. The columns were not touched, so the boxes can be
        // restored from them.
        for (int c = 0; c < tableCtrl->getColumnCount(); ++c)
            columnList->Check(unsigned(c), tableCtrl->getColumn(c)->isVisible());
        updatingControls = false;
    } else if (item >= 0 && item < tableCtrl->getColumnCount()) {
        tableCtrl->setColumnVisible(item, columnList->IsChecked(unsigned(item)));
        // The current cell must not stay in a hidden column. It moves to the first visible column
        // of the same row: with three columns and the current one in the middle, hiding that one
        // moves it to the left column if that is shown. The count above makes sure that there is
        // one to find.
        if (!tableCtrl->getColumn(tableCtrl->getCurrentColumn())->isVisible())
            for (int c = 0; c < tableCtrl->getColumnCount(); ++c)
                if (tableCtrl->getColumn(c)->isVisible()) {
                    tableCtrl->setCurrentCell(c, tableCtrl->getCurrentRow());
                    break;
                }
    }
    tableCtrl->setLayoutDirty(true);
    tableCtrl->Refresh(false);
}

}  // namespace graphics::components
