// The modal editor of a graphic table: the grid with its own undo history, menus, tools, row buttons
// and the list of visible columns.
#pragma once

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/richtext/richtextbuffer.h>

#include <vector>

#include "graphics/GraphicContainer.h"
#include "graphics/Table.h"
#include "graphics/components/ModalFrame.h"

namespace graphics::components {

class CColorComboBox;
class CTableCtrl;

class CEditTableDialog : public CModalFrame {
public:
    enum {
        kBold = 100, kItalic = 101, kUnderline = 102, kFont = 103, kAlignLeft = 104, kAlignCentre = 105,
        kAlignRight = 106, kGrid = 107, kOk = 109, kHelp = 110, kColour = 111, kSelectAll = 112, kUndo = 113,
        kRedo = 114, kInsertColumns = 115, kInsertRow = 116, kDeleteColumns = 117, kDeleteRows = 118,
        kClearCells = 119, kAddRow = 120, kColumnList = 124, kRowUp = 500, kRowDown = 501, kColumnLeft = 502,
        kColumnRight = 503
    };

    CEditTableDialog(int pixelUnits, wxWindow* parent);
    ~CEditTableDialog() override;

    void setBackdrop(const vesk::P<CGraphicContainer>& document, const vesk::P<CGraphicElement>& table);
    void setBackdropColourSource(const vesk::P<vesk::IBase>& source) { backdropColourSource = source; }
    // True on OK, and only then the table takes the grid's table.
    bool edit(const vesk::P<CGraphicTable>& table);

    // The controls are made by edit; these build them without running (the tests use them too).
    void createControls();
    void loadTable(const vesk::P<CGraphicTable>& table);

    CTableCtrl* getTableCtrl() const { return tableCtrl; }
    wxCheckListBox* getColumnList() const { return columnList; }
    CColorComboBox* getColourCombo() const { return colourCombo; }
    double getPixelScale() const { return pixelScale; }
    std::vector<vesk::P<CGraphicTable::CCell>> getSelectedCells() const;
    // Left column, top row, width, height, in cells.
    wxRect getSelectionRect() const;
    // False when there is none.
    bool getCurrentStyle(wxRichTextAttr& style) const;
    bool changeStyle(const wxRichTextAttr& style, int flags);
    void fillColumnList();

protected:
    virtual void showInformation(const wxString& text);
    virtual bool runFontDialog(wxRichTextAttr& style);

private:
    void onCommand(wxCommandEvent& event);
    void onUpdate(wxUpdateUIEvent& event);
    void onColumnToggled(wxCommandEvent& event);
    void moveColumn(int by);

    CTableCtrl* tableCtrl = nullptr;
    CColorComboBox* colourCombo = nullptr;
    bool updatingControls = false;
    double pixelScale = 1.0;
    wxButton* newRowButton = nullptr;
    wxButton* removeButton = nullptr;
    wxButton* moveUpButton = nullptr;
    wxButton* moveDownButton = nullptr;
    wxButton* moveLeftButton = nullptr;
    wxButton* moveRightButton = nullptr;
    wxCheckListBox* columnList = nullptr;
    vesk::P<CGraphicContainer> backdropDocument;
    vesk::P<CGraphicElement> backdropTable;
    vesk::P<vesk::IBase> backdropColourSource;
};

}  // namespace graphics::components
