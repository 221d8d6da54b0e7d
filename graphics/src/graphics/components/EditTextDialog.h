// The modal editor of formatted text, with menus, tools and a live preview of the edited element; and
// its rich text control, painted through the graphic library's effect drawing.
#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/toolbar.h>

#include "graphics/TextElement.h"
#include "graphics/components/EventForwarder.h"
#include "graphics/components/ModalFrame.h"

namespace graphics::components {

class CColorComboBox;
class CEditor;
class CView;

class CRichTextCtrl : public wxRichTextCtrl {
public:
    CRichTextCtrl(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& value = wxString(),
                  const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = wxRE_MULTILINE, const wxValidator& validator = wxDefaultValidator,
                  const wxString& name = wxASCII_STR(wxTextCtrlNameStr));
    ~CRichTextCtrl() override;

    // A copy of the buffer with an empty undo history; the caret at 0.
    bool setBuffer(const wxRichTextBuffer& buffer);
    // A deep copy through the XML form.
    void copyBufferTo(wxRichTextBuffer& buffer);

private:
    void OnPaint(wxPaintEvent& event);
    wxDECLARE_EVENT_TABLE();
};

class CEditTextDialogBaseFB : public CModalFrame {
public:
    CEditTextDialogBaseFB(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                          const wxSize& size, long style);
    ~CEditTextDialogBaseFB() override;

protected:
    wxMenuBar* menuBar;
    wxToolBar* toolBar;
    CRichTextCtrl* textCtrl;
    wxCheckBox* saveAsDefaultBox;
    wxPanel* previewPanel;
    wxButton* helpButton;
    wxButton* okButton;
    wxButton* cancelButton;
};

class CEditTextDialog : public CEditTextDialogBaseFB {
public:
    enum {
        kBold = 1200, kItalic = 1201, kUnderline = 1202, kFont = 1203, kSymbol = 1206, kUrl = 1207,
        kAlignLeft = 1208, kAlignCentre = 1209, kAlignRight = 1210, kIndentMore = 1211, kIndentLess = 1212,
        kSpacingMore = 1213, kSpacingLess = 1214, kLineSpacing15 = 1215, kLineSpacing2 = 1216,
        kLineSpacingNormal = 1217, kColour = 1218, kConvex = 1220, kConcave = 1221
    };
    // Option bits.
    enum { kSelectionOnly = 1, kOfferSaveAsDefault = 2 };

    CEditTextDialog(CEditor* editor, wxWindow* parent, long style, bool showMenuBar, bool showToolBar,
                    CGraphicElement* element, int options);
    ~CEditTextDialog() override;

    void setCircleType(int type) { circleType = type; }
    int getCircleType() const { return circleType; }
    bool edit(wxRichTextBuffer& buffer);
    // rect: screen rectangle the text control is to cover (width 0: none); event: a key replayed into it.
    bool edit(wxRichTextBuffer& buffer, const wxRect& rect, wxKeyEvent* event);
    bool isSaveAsDefaultChecked() const;
    void getStyleAtStart(wxRichTextAttr& attr) const;

    bool ProcessEvent(wxEvent& event) override;

    // For the owner's tests.
    CRichTextCtrl* getTextCtrl() const { return textCtrl; }
    CColorComboBox* getColourCombo() const { return colourCombo; }
    wxButton* getFontButton() const { return fontButton; }
    wxToolBar* getToolBar() const { return toolBar; }
    CView* getPreview() const { return preview; }
    vesk::P<CGraphicText> getPreviewElement() const { return element; }
    bool isWasEmpty() const { return wasEmpty; }
    wxRichTextRange getFormattingRange(bool wholeTextWithoutSelection) const;
    void refreshFontInfo();

protected:
    // The font dialog on the style; true when the user accepted it.
    virtual bool runFontDialog(wxRichTextAttr& style);

private:
    void createMenusToolsAndPreview(bool showMenuBar, bool showToolBar, bool hasElement, bool isCircle,
                                    CGraphicElement* passed,
                                    bool offerSaveAsDefault);
    void refreshPreview();
    void onColour(wxCommandEvent& event);
    void onFont(wxCommandEvent& event);
    void onIndent(wxCommandEvent& event);
    void onParagraphSpacing(wxCommandEvent& event);
    void onLineSpacing(wxCommandEvent& event);
    void onSymbol(wxCommandEvent& event);
    void onUrl(wxCommandEvent& event);
    void onTextChanged(wxCommandEvent& event);

    vesk::P<CGraphicText> element;
    CView* preview = nullptr;
    CColorComboBox* colourCombo = nullptr;
    CEditor* editor = nullptr;
    bool updatingInfo = false;
    wxToolBarToolBase* convexTool = nullptr;
    wxToolBarToolBase* concaveTool = nullptr;
    int circleType = 0;
    CEventForwarder forwarder;
    bool wasEmpty = false;
    bool selectionOnly = false;
    wxButton* fontButton = nullptr;
};

}  // namespace graphics::components
