/*
 * Edits a rich text in a modal window with menus, a tool bar and, when an element is passed, a
 * live preview. The constructor builds and fills the layout and binds the commands; edit then
 * loads the caller's buffer into the text control, runs the window and writes the text back on OK.
 * While it runs, a command event is offered first to the focused child and then to the dialog's
 * handlers, which change the text control and call refreshPreview. That sends a copy of the text
 * to a clone of the passed element, so the preview follows the typing while the original stays as
 * it was.
 */
#include "graphics/components/EditTextDialog.h"

#include <wx/dcclient.h>
#include <wx/intl.h>
#include <wx/mstream.h>
#include <wx/richtext/richtextformatdlg.h>
#include <wx/richtext/richtextsymboldlg.h>
#include <wx/richtext/richtextxml.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textdlg.h>
#include <wx/utils.h>

#include <gtk/gtk.h>

#include "graphics/EffectDC.h"
#include "graphics/Helpers.h"
#include "graphics/SimpleElements.h"
#include "graphics/SkinManager.h"
#include "graphics/WxText.h"
#include "graphics/components/ColorComboBox.h"
#include "graphics/components/DialogSupport.h"
#include "graphics/components/Editor.h"
#include "graphics/components/View.h"

namespace graphics::components {

// ---- the rich text control

wxBEGIN_EVENT_TABLE(CRichTextCtrl, wxRichTextCtrl)
    EVT_PAINT(CRichTextCtrl::OnPaint)
wxEND_EVENT_TABLE()

CRichTextCtrl::CRichTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& position,
                             const wxSize& size, long style, const wxValidator& validator, const wxString& name)
    : wxRichTextCtrl(parent, id, value, position, size, style, validator, name) {
    // A click into an empty box leaves wx's caret before the text's start, and the first letter typed
    // then stays behind all the others: the keys find the caret at the start.
    auto keepCaretInText = [this](wxKeyEvent& event) {
        // Position -1 is before the first letter and is still valid, so only values below it are
        // pulled back. Skip then hands the key on to wx, which inserts it at the corrected place.
        if (GetCaretPosition() < -1) SetCaretPosition(-1);
        event.Skip();
    };
    // Handlers added with Bind run before those of wx's own event table, so the caret is already
    // right when the control acts on the key. Both events are covered because wx moves the caret
    // on one and inserts letters on the other.
    Bind(wxEVT_KEY_DOWN, keepCaretInText);
    Bind(wxEVT_CHAR, keepCaretInText);
}

CRichTextCtrl::~CRichTextCtrl() = default;

// Replaces the control's whole content with a copy of the given buffer and starts a fresh undo
// history, so Undo can't bring back the text that was there before. The caller's buffer is only
// read. The result is true on every path.
bool CRichTextCtrl::setBuffer(const wxRichTextBuffer& buffer) {
    wxRichTextBuffer& own = GetBuffer();
    // Init allocates a new command processor without freeing the old one, so the old one has to go
    // first. The content itself is replaced by Copy.
    delete own.GetCommandProcessor();
    own.Init();
    own.Copy(buffer);
    // The buffer's commands reach the control through this pointer, so it is set again after the
    // reset and before anything is laid out.
    own.SetRichTextCtrl(this);
    own.Invalidate(wxRICHTEXT_ALL);
    // Light text (the slideshow's white captions) is typed on a dark ground, not white on white. The
    // letters' own colour counts: a credits title keeps it there, over a black basic style.
    wxColour ink = own.GetBasicStyle().GetTextColour();
    wxRichTextAttr first;
    // The first letter's colour replaces the basic style's only if that letter has a colour of its
    // own. An empty text without such a style keeps the basic colour.
    if (own.GetStyle(0, first) && first.HasTextColour()) ink = first.GetTextColour();
    // Luminance runs from 0 for black to 1 for white. White letters get the dark ground, while
    // pure green, at about 0.59, just misses the limit and stays on the normal window colour.
    const bool light = ink.IsOk() && ink.GetLuminance() > 0.6;
    SetBackgroundColour(light ? wxColour(80, 80, 80) : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    // Loading is not an edit by the user, so the modified mark is cleared once the content is in
    // place.
    DiscardEdits();
    SetInsertionPoint(0);
    // The layout has to come before the caret and the scroll bars, since both are computed from
    // the line positions it produces.
    LayoutContent();
    PositionCaret();
    SetupScrollbars(true);
    Refresh(false);
    return true;
}

// Copies the text by writing it as XML into memory and reading it back into the target. The target
// so gets paragraphs of its own and none of the control's undo history, and what it held before is
// dropped.
void CRichTextCtrl::copyBufferTo(wxRichTextBuffer& buffer) {
    wxRichTextXMLHandler handler("XML", "xml", wxRICHTEXT_TYPE_XML);
    wxMemoryOutputStream out;
    handler.SaveFile(&GetBuffer(), out);
    wxMemoryInputStream in(out);
    buffer.Clear();
    handler.LoadFile(&buffer, in);
}

// Takes the place of wx's own paint handler so that the text is drawn through the effect DC. It
// follows the same course: hide the caret, clear the ground, lay out if needed, draw, then put the
// caret back.
void CRichTextCtrl::OnPaint(wxPaintEvent&) {
    wxCaret* caret = GetCaret();
    // Only a caret that was visible is hidden, and only that one is shown again at the end.
    // Drawing over a visible caret would leave traces of it in the text.
    const bool hidCaret = caret && caret->IsVisible();
    if (hidCaret) caret->Hide();
    {
        // The block ends the DC's life before the caret is shown again, so the caret is drawn on
        // the finished picture.
        TEffectDCBase<wxPaintDC, wxWindow*> dc(this);
        dc.SetBackground(wxBrush(GetBackgroundColour()));
        PrepareDC(dc);
        dc.SetFont(GetFont());
        PaintBackground(dc);
        wxRect drawingArea(GetUpdateRegion().GetBox());
        // The update box is in window coordinates but the buffer draws in those of the whole text.
        // At normal scale and scrolled down by 200 pixels, a box starting at 10 becomes one
        // starting at 210.
        drawingArea.SetPosition(GetLogicalPoint(drawingArea.GetPosition()));
        const wxRect availableSpace(GetClientSize());
        wxRichTextDrawingContext context(&GetBuffer());
        // Edits only mark the buffer dirty; the lines are broken here, measured with the same DC
        // that draws them. The width is fixed to the client area and the height grows with the
        // text.
        if (GetBuffer().IsDirty()) {
            GetBuffer().Layout(dc, context, availableSpace, availableSpace,
                               wxRICHTEXT_FIXED_WIDTH | wxRICHTEXT_VARIABLE_HEIGHT);
            // Marks the layout as done. Without it each later paint would lay out the whole text
            // again.
            GetBuffer().Invalidate(wxRICHTEXT_NONE);
            SetupScrollbars(false, true);
        }
        GetBuffer().Draw(dc, context, GetBuffer().GetOwnRange(), GetSelection(), drawingArea, 0, 0);
    }
    if (hidCaret) caret->Show();
    // A layout in this paint may have moved the line the caret stands on, so its place is computed
    // anew.
    PositionCaret();
}

// ---- the layout base

CEditTextDialogBaseFB::CEditTextDialogBaseFB(wxWindow* parent, wxWindowID id, const wxString& title,
                                             const wxPoint& position, const wxSize& size, long style)
    : CModalFrame(parent, id, title, position, size, style) {
    // Only arranges the controls: tool bar on top, text and preview side by side, buttons at the
    // bottom. The menu bar and the tool bar stay empty here, and createMenusToolsAndPreview of the
    // derived dialog fills or hides them.
    menuBar = new wxMenuBar();
    SetMenuBar(menuBar);
    auto* frameSizer = new wxBoxSizer(wxVERTICAL);
    toolBar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL | wxNO_BORDER);
    frameSizer->Add(toolBar, 0, wxEXPAND);

    auto* mainPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* mainSizer = new wxBoxSizer(wxHORIZONTAL);
    auto* textColumn = new wxBoxSizer(wxVERTICAL);
    // wxWANTS_CHARS lets the control receive Enter and Tab as text input; otherwise the panel's
    // keyboard navigation could take them.
    textCtrl = new CRichTextCtrl(mainPanel, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                 wxVSCROLL | wxHSCROLL | wxNO_BORDER | wxWANTS_CHARS);
    textColumn->Add(textCtrl, 1, wxEXPAND | wxALL, 5);
    saveAsDefaultBox = new wxCheckBox(mainPanel, wxID_ANY, wxGetTranslation("Save as Default"));
    textColumn->Add(saveAsDefaultBox, 0, wxEXPAND | wxALL, 5);
    // The text column has proportion 1 and the preview 0, so extra width goes to the text. A
    // hidden preview panel takes no room in the sizer.
    mainSizer->Add(textColumn, 1, wxEXPAND);
    previewPanel = new wxPanel(mainPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* previewSizer = new wxBoxSizer(wxVERTICAL);
    previewSizer->SetMinSize(wxSize(200, -1));
    previewPanel->SetSizer(previewSizer);
    mainSizer->Add(previewPanel, 0, wxEXPAND | wxALL, 5);
    mainPanel->SetSizer(mainSizer);
    frameSizer->Add(mainPanel, 1, wxEXPAND | wxALL, 0);

    auto* bottom = new wxPanel(this, wxID_ANY);
    auto* bottomSizer = new wxBoxSizer(wxHORIZONTAL);
    helpButton = new wxButton(bottom, wxID_HELP, wxGetTranslation("Help"));
    bottomSizer->Add(helpButton, 0, wxALL, 5);
    // The stretching gap keeps Help at the left edge and pushes OK and Cancel to the right.
    bottomSizer->AddStretchSpacer(1);
    okButton = new wxButton(bottom, wxID_OK, wxGetTranslation("OK"));
    bottomSizer->Add(okButton, 0, wxALL, 5);
    cancelButton = new wxButton(bottom, wxID_CANCEL, wxGetTranslation("Cancel"));
    bottomSizer->Add(cancelButton, 0, wxALL, 5);
    bottom->SetSizer(bottomSizer);
    frameSizer->Add(bottom, 0, wxEXPAND | wxALL, 0);
    SetSizer(frameSizer);
    Layout();
    Centre(wxBOTH);
}

CEditTextDialogBaseFB::~CEditTextDialogBaseFB() = default;

// ---- the dialog

namespace {

// Loads an icon at the size of the current scaling. If scaleSizeForDpi turns 96 into 144, n is 16
// * 144 / 96 = 24; multiplying first keeps the integer division from losing the fraction. Without
// a skin manager or a usable image the result is an empty bitmap of the same size, so menus and
// tools can still be built.
wxBitmap icon(const wxString& name) {
    const int n = 16 * scaleSizeForDpi(wxSize(96, 96)).x / 96;
    vesk::P<CSkinManager>& skins = vesk::getGlobal<CSkinManager>();
    wxBitmap* bitmap = skins ? skins->getScaledBitmap(name, n, n, 1) : nullptr;
    return bitmap && bitmap->IsOk() ? *bitmap : wxBitmap(n, n);
}

// Adds one entry to the menu, which then owns it. wx reads the accelerator from the part of the
// label after the tab, so "Ctrl+B" both shows in the menu and works as a key. A null or empty
// accelerator leaves the label alone.
void appendItem(wxMenu* menu, int id, const wxString& label, const char* accelerator, const char* bitmap,
                wxItemKind kind) {
    wxString text = label;
    if (accelerator && *accelerator) text += wxString("\t") + accelerator;
    auto* item = new wxMenuItem(menu, id, text, wxString(), kind);
    // Check items get no bitmap, as their mark uses that place. The bitmap is set before Append
    // because wx doesn't promise to show one that is added later.
    if (bitmap && kind == wxITEM_NORMAL) item->SetBitmap(icon(bitmap));
    menu->Append(item);
}

}  // namespace

// The options are bit flags: kSelectionOnly limits formatting to the selection,
// kOfferSaveAsDefault shows the check box. A null element is allowed and gives a dialog without a
// preview.
CEditTextDialog::CEditTextDialog(CEditor* owner, wxWindow* parent, long style, bool showMenuBar, bool showToolBar,
                                 CGraphicElement* passed, int options)
    : CEditTextDialogBaseFB(parent, wxID_ANY, localizeWx("graphics.CEditTextDialog.Title", "Text Editor"),
                            wxDefaultPosition, scaleSizeForDpi(wxSize(600, 400)), style) {
    if (passed) {
        // refreshPreview writes each change into this element, so it has to be a clone. With the
        // passed element itself, Cancel would come too late.
        vesk::P<CGraphicElement> clone = passed->clone();
        element = vesk::P<CGraphicText>::share(vesk::castTo<CGraphicText>(clone));
    }
    editor = owner;
    selectionOnly = (options & kSelectionOnly) != 0;
    for (const char* text : {"&Undo", "&Redo", "&Copy", "Cu&t", "&Delete", "&Paste", "Select all", "&Close", "&OK",
                             "&Cancel"})
        wxGetTranslation(text);
    // Must run before the bindings are of use: it makes the font button, the colour combo and the
    // preview that the handlers work with.
    createMenusToolsAndPreview(showMenuBar, showToolBar, bool(element),
                               passed && passed->getType() == GT_TEXT_CIRCLE ? true : false, passed,
                               (options & kOfferSaveAsDefault) != 0);
    skinDialog(this);
    SetSize(scaleSizeForDpi(GetSize()));

    Bind(wxEVT_COMBOBOX, &CEditTextDialog::onColour, this, kColour);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        // The choice is only kept in circleType; refreshPreview passes it on to the element.
        // UpdateWindowUI moves the check marks at once instead of at the next idle time.
        circleType = 0;
        UpdateWindowUI();
        refreshPreview();
    }, kConvex);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        circleType = 1;
        UpdateWindowUI();
        refreshPreview();
    }, kConcave);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(circleType == 0); }, kConvex);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(circleType == 1); }, kConcave);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        textCtrl->ApplyBoldToSelection();
        refreshPreview();
    }, kBold);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        textCtrl->ApplyItalicToSelection();
        refreshPreview();
    }, kItalic);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        textCtrl->ApplyUnderlineToSelection();
        refreshPreview();
    }, kUnderline);
    // The check marks are read from the control at each UI update and not stored here, so they
    // follow the caret and the selection without further calls.
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(textCtrl->IsSelectionBold()); }, kBold);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(textCtrl->IsSelectionItalics()); }, kItalic);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(textCtrl->IsSelectionUnderlined()); }, kUnderline);
    const std::pair<int, wxTextAttrAlignment> alignments[] = {
        {kAlignLeft, wxTEXT_ALIGNMENT_LEFT}, {kAlignCentre, wxTEXT_ALIGNMENT_CENTRE}, {kAlignRight, wxTEXT_ALIGNMENT_RIGHT}};
    for (const auto& [id, alignment] : alignments) {
        // The capture with an initialiser makes a copy of the alignment for each lambda. Before
        // C++20 a name from a structured binding can't be captured directly.
        Bind(wxEVT_MENU, [this, alignment = alignment](wxCommandEvent&) {
            textCtrl->ApplyAlignmentToSelection(alignment);
            refreshPreview();
        }, id);
        Bind(wxEVT_UPDATE_UI, [this, alignment = alignment](wxUpdateUIEvent& e) {
            e.Check(textCtrl->IsSelectionAligned(alignment));
        }, id);
    }
    Bind(wxEVT_MENU, &CEditTextDialog::onFont, this, kFont);
    Bind(wxEVT_BUTTON, &CEditTextDialog::onFont, this, kFont);
    // This UI update changes nothing on the event itself. It serves as a regular tick that keeps
    // the font label and the colour combo in step with the caret.
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent&) { refreshFontInfo(); }, kFont);
    // These three bindings cover a range of ids from first to last. The first has to be the
    // smaller one, and kLineSpacing2 must lie between kLineSpacing15 and kLineSpacingNormal to
    // reach onLineSpacing.
    Bind(wxEVT_MENU, &CEditTextDialog::onIndent, this, kIndentMore, kIndentLess);
    Bind(wxEVT_MENU, &CEditTextDialog::onParagraphSpacing, this, kSpacingMore, kSpacingLess);
    Bind(wxEVT_MENU, &CEditTextDialog::onLineSpacing, this, kLineSpacing15, kLineSpacingNormal);
    Bind(wxEVT_MENU, &CEditTextDialog::onSymbol, this, kSymbol);
    Bind(wxEVT_MENU, &CEditTextDialog::onUrl, this, kUrl);
    // The empty handler ends the event here because it doesn't call Skip, so a click on a link in
    // the text opens nothing.
    Bind(wxEVT_TEXT_URL, [](wxTextUrlEvent&) {});
    Bind(wxEVT_TEXT, &CEditTextDialog::onTextChanged, this);
    Bind(wxEVT_BUTTON, [](wxCommandEvent&) { showHelpTopic("graphics_edit_text"); }, wxID_HELP);
}

CEditTextDialog::~CEditTextDialog() = default;

// Fills the empty bars of the base and hides what the caller doesn't want. hasElement may be true
// only with a passed element, as its bounding rectangle is read for the preview. The font
// information is refreshed last because it needs the text control and the tool bar's controls.
void CEditTextDialog::createMenusToolsAndPreview(bool showMenuBar, bool showToolBar, bool hasElement, bool isCircle,
                                                 CGraphicElement* passed, bool offerSaveAsDefault) {
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    if (showMenuBar) {
        auto* edit = new wxMenu();
        appendItem(edit, wxID_UNDO, localizeWx("graphics.CEditTextDialog.Undo", "&Undo"), "Ctrl+Z", "16x16_Undo.png", wxITEM_NORMAL);
        appendItem(edit, wxID_REDO, localizeWx("graphics.CEditTextDialog.Redo", "&Redo"), "Ctrl+Y", "16x16_Redo.png", wxITEM_NORMAL);
        edit->AppendSeparator();
        appendItem(edit, wxID_CUT, localizeWx("graphics.CEditTextDialog.Cut", "Cu&t"), "Ctrl+X", "16x16_Cut.png", wxITEM_NORMAL);
        appendItem(edit, wxID_COPY, localizeWx("graphics.CEditTextDialog.Copy", "&Copy"), "Ctrl+C", "16x16_Copy.png", wxITEM_NORMAL);
        appendItem(edit, wxID_PASTE, localizeWx("graphics.CEditTextDialog.Paste", "&Paste"), "Ctrl+V",
                   "16x16_Paste from Clipboard.png", wxITEM_NORMAL);
        edit->AppendSeparator();
        appendItem(edit, wxID_SELECTALL, localizeWx("graphics.CEditTextDialog.SetAllSelected", "Select A&ll"), "Ctrl+A",
                   nullptr, wxITEM_NORMAL);
        auto* format = new wxMenu();
        appendItem(format, kBold, localizeWx("graphics.CEditTextDialog.Bold", "&Bold"), "Ctrl+B", nullptr, wxITEM_CHECK);
        appendItem(format, kItalic, localizeWx("graphics.CEditTextDialog.Italic", "&Italic"), "Ctrl+I", nullptr, wxITEM_CHECK);
        appendItem(format, kUnderline, localizeWx("graphics.CEditTextDialog.Underline", "&Underline"), "Ctrl+U", nullptr,
                   wxITEM_CHECK);
        format->AppendSeparator();
        appendItem(format, kAlignLeft, localizeWx("graphics.CEditTextDialog.LeftAlign", "L&eft Align"), nullptr, nullptr,
                   wxITEM_CHECK);
        appendItem(format, kAlignRight, localizeWx("graphics.CEditTextDialog.RightAlign", "&Right Align"), nullptr, nullptr,
                   wxITEM_CHECK);
        appendItem(format, kAlignCentre, localizeWx("graphics.CEditTextDialog.CenterAlign", "&Center"), nullptr, nullptr,
                   wxITEM_CHECK);
        format->AppendSeparator();
        appendItem(format, kIndentMore, localizeWx("graphics.CEditTextDialog.IndentMore", "Indent &More"), nullptr,
                   "16x16_indent_more.png", wxITEM_NORMAL);
        appendItem(format, kIndentLess, localizeWx("graphics.CEditTextDialog.IndentLess", "Indent &Less"), nullptr,
                   "16x16_indent_less.png", wxITEM_NORMAL);
        format->AppendSeparator();
        appendItem(format, kSpacingMore,
                   localizeWx("graphics.CEditTextDialog.IncreaseParagraph", "Increase Paragraph &Spacing"), nullptr,
                   nullptr, wxITEM_NORMAL);
        appendItem(format, kSpacingLess,
                   localizeWx("graphics.CEditTextDialog.DecreaseParagraph", "Decrease &Paragraph Spacing"), nullptr,
                   nullptr, wxITEM_NORMAL);
        format->AppendSeparator();
        appendItem(format, kLineSpacingNormal,
                   localizeWx("graphics.CEditTextDialog.NormalLineSpacing", "Normal Line Spacing"), nullptr, nullptr,
                   wxITEM_NORMAL);
        appendItem(format, kLineSpacing15, localizeWx("graphics.CEditTextDialog.1.5LineSpacing", "1.5x Line Spacing"),
                   nullptr, nullptr, wxITEM_NORMAL);
        appendItem(format, kLineSpacing2,
                   localizeWx("graphics.CEditTextDialog.DoubleLineSpacing", "Double Line Spacing"), nullptr, nullptr,
                   wxITEM_NORMAL);
        format->AppendSeparator();
        appendItem(format, kFont, localizeWx("graphics.CEditTextDialog.Font", "&Font..."), nullptr, "16x16_font.png",
                   wxITEM_NORMAL);
        auto* insert = new wxMenu();
        appendItem(insert, kSymbol, localizeWx("graphics.CEditTextDialog.Symbol", "&Symbol..."), "Ctrl+I",
                   "16x16_Symbol.png", wxITEM_NORMAL);
        appendItem(insert, kUrl, localizeWx("graphics.CEditTextDialog.UrlMenu", "&URL..."), nullptr, "16x16_url.png",
                   wxITEM_NORMAL);
        menuBar->Append(edit, localizeWx("graphics.CEditTextDialog.Edit", "&Edit"));
        menuBar->Append(format, localizeWx("graphics.CEditTextDialog.Format", "F&ormat"));
        menuBar->Append(insert, localizeWx("graphics.CEditTextDialog.Insert", "&Insert"));
    } else {
        menuBar->Hide();
        SetMenuBar(nullptr);
        menuBar = nullptr;
    }

    // The combo and the font button exist also without a tool bar: the font information reads them.
    fontButton = new wxButton(toolBar, kFont, wxString(), wxDefaultPosition, wxSize(scaleSizeForDpi(wxSize(200, 1)).x, -1),
                              wxBU_LEFT | wxBORDER_NONE);
    colourCombo = new CColorComboBox(toolBar, kColour, wxDefaultPosition, wxSize(scaleSizeForDpi(wxSize(50, 1)).x, -1));
    if (showToolBar) {
        toolBar->AddTool(wxID_CUT, wxString(), icon("16x16_Cut.png"), localizeWx("graphics.CEditTextDialog.ToolCut", "Cut"));
        toolBar->AddTool(wxID_COPY, wxString(), icon("16x16_Copy.png"),
                         localizeWx("graphics.CEditTextDialog.ToolCopy", "Copy"));
        toolBar->AddTool(wxID_PASTE, wxString(), icon("16x16_Paste from Clipboard.png"),
                         localizeWx("graphics.CEditTextDialog.ToolPaste", "Paste"));
        toolBar->AddSeparator();
        toolBar->AddCheckTool(kBold, wxString(), icon("16x16_bold.png"), wxNullBitmap,
                              localizeWx("graphics.CEditTextDialog.ToolBold", "Bold"));
        toolBar->AddCheckTool(kItalic, wxString(), icon("16x16_italic.png"), wxNullBitmap,
                              localizeWx("graphics.CEditTextDialog.ToolItalic", "Italic"));
        toolBar->AddCheckTool(kUnderline, wxString(), icon("16x16_underline.png"), wxNullBitmap,
                              localizeWx("graphics.CEditTextDialog.ToolUnderline", "Underline"));
        toolBar->AddSeparator();
        toolBar->AddCheckTool(kAlignLeft, wxString(), icon("16x16_align_left.png"), wxNullBitmap,
                              localizeWx("graphics.CEditTextDialog.ToolAlignLeft", "Align Left"));
        toolBar->AddCheckTool(kAlignCentre, wxString(), icon("16x16_align_center.png"), wxNullBitmap,
                              localizeWx("graphics.CEditTextDialog.ToolAlignCentre", "Centre"));
        toolBar->AddCheckTool(kAlignRight, wxString(), icon("16x16_align_right.png"), wxNullBitmap,
                              localizeWx("graphics.CEditTextDialog.ToolAlignRight", "Align Right"));
        toolBar->AddSeparator();
        toolBar->AddControl(fontButton);
        toolBar->AddControl(colourCombo);
        toolBar->AddSeparator();
        toolBar->AddTool(kSymbol, wxString(), icon("16x16_Symbol.png"),
                         localizeWx("graphics.CEditTextDialog.ToolInsertSymbol", "Insert symbol"));
        toolBar->AddTool(kUrl, wxString(), icon("16x16_url.png"),
                         localizeWx("graphics.CEditTextDialog.ToolInsertUrl", "Insert URL"));
        // Only text on a circle has these two tools. Their handlers are bound in any case but have
        // no source without the tools.
        if (isCircle) {
            toolBar->AddSeparator();
            convexTool = toolBar->AddCheckTool(kConvex, wxString(), icon("16x16_Convex.png"), wxNullBitmap,
                                               localizeWx("graphics.CEditTextDialog.ToolCOnvex", "Convex"));
            concaveTool = toolBar->AddCheckTool(kConcave, wxString(), icon("16x16_Concav.png"), wxNullBitmap,
                                                localizeWx("graphics.CEditTextDialog.ToolConcav", "Concav"));
        }
        // wx lays out and shows the tools only on Realize, so it follows the last one added.
        toolBar->Realize();
    } else {
        toolBar->Hide();
    }

    textCtrl->SetFont(wxFont(12, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, wxString(),
                             wxFONTENCODING_DEFAULT));
    if (vesk::P<CSkinManager>& skins = vesk::getGlobal<CSkinManager>())
        textCtrl->GetBuffer().SetStyleSheet(skins->getStyleSheet());

    if (hasElement) {
        preview = new CView(previewPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize);
        const int width = scaleSizeForDpi(wxSize(200, 1)).x;
        preview->SetMinSize(wxSize(width, -1));
        preview->SetSize(wxSize(width, -1));
        if (editor) preview->copyContextFrom(editor, passed);
        auto document = vesk::create<CGraphicDocument>();
        // The document shown in the view holds the same element that refreshPreview changes, so
        // repainting the view is enough to show new text.
        document->addElement(element);
        preview->setDocument(document);
        preview->setViewArea(passed->getBoundingRect());
        preview->setAlignment(4);
        previewPanel->GetSizer()->Add(preview, 1, wxEXPAND | wxALL, 0);
        previewPanel->Layout();
    } else {
        previewPanel->Hide();
    }
    if (offerSaveAsDefault) {
        saveAsDefaultBox->SetLabel(
            localizeWx("graphics.CEditTextDialog.SaveAsDefaultFontFormat", "Save the current font format as new default"));
        saveAsDefaultBox->SetValue(false);
    } else {
        saveAsDefaultBox->Hide();
    }
    helpButton->SetLabel(localizeWx("graphics.CEditTextDialog.Help", "&Help"));
    okButton->SetLabel(localizeWx("graphics.CEditTextDialog.Ok", "&Ok"));
    cancelButton->SetLabel(localizeWx("graphics.CEditTextDialog.Cancel", "&Cancel"));
    // The button is hidden when hasHelp reports no help, before Layout shares out the room.
    helpButton->Show(hasHelp());
    Layout();
    refreshFontInfo();
}

// Offers command events to the focused child first, so that Copy or Undo from the menu acts where
// the user is typing. UI updates are command events too, which lets the child decide whether such
// an entry is enabled. If the forwarder doesn't report the event as handled, it takes the normal
// way to the dialog's own handlers.
bool CEditTextDialog::ProcessEvent(wxEvent& event) {
    if (event.IsCommandEvent() && event.GetEventType() != wxEVT_CHILD_FOCUS) {
        // A focus in another top-level window, such as the font dialog, must not receive this
        // dialog's commands. Child focus events are left out above because they only report a
        // focus change and aren't commands to carry out.
        wxWindow* focus = FindFocus();
        if (focus && focus != this && wxGetTopLevelParent(focus) == this && forwarder.forward(event, focus))
            return true;
    }
    return CEditTextDialogBaseFB::ProcessEvent(event);
}

// Picks the text a format command applies to. Without selectionOnly it is the whole text, even if
// something is selected. With it, a selection wins; if there is none, the argument decides between
// the whole text and a single character.
wxRichTextRange CEditTextDialog::getFormattingRange(bool wholeTextWithoutSelection) const {
    if (!selectionOnly) return textCtrl->GetBuffer().GetOwnRange();
    if (textCtrl->HasSelection()) return textCtrl->GetSelectionRange();
    if (wholeTextWithoutSelection) return textCtrl->GetBuffer().GetOwnRange();
    // The control's ranges end after their last character: this is the one at the insertion point.
    const long at = textCtrl->GetInsertionPoint();
    // With the insertion point at 5 this gives the range 5 to 6, which is just the character at 5.
    return wxRichTextRange(at, at + 1);
}

// Brings the clone and the view up to date with the control. Handlers may call it without checking
// anything, since it does nothing when there is no element.
void CEditTextDialog::refreshPreview() {
    if (!element) return;
    wxRichTextBuffer copy;
    textCtrl->copyBufferTo(copy);
    element->createRichTextBuffer(&copy);
    // Only text on a circle knows convex and concave, so other elements skip this step.
    if (auto* circle = dynamic_cast<CGraphicTextCircle*>(element.get())) circle->setCircleType(circleType);
    if (preview) preview->Refresh(false);
}

// Shows the font and colour at the start of the selection, or at the caret if nothing is selected.
// It runs at UI updates as well, so it has to be cheap and must not change the text.
void CEditTextDialog::refreshFontInfo() {
    // While this is set, onColour ignores the combo. Otherwise showing a colour could be taken for
    // the user's choice and be applied to the text.
    updatingInfo = true;
    wxRichTextAttr style;
    // The caret counts as the letter before it, so behind the third letter its position is 2 and
    // that letter's style is shown. At the start of a paragraph the adjusted position is the
    // letter after it. If no letter is found, the basic style is shown.
    long position = textCtrl->HasSelection() ? textCtrl->GetSelectionRange().GetStart()
                                             : textCtrl->GetAdjustedCaretPosition(textCtrl->GetCaretPosition());
    if (position < 0 || !textCtrl->GetStyle(position, style)) style = textCtrl->GetBuffer().GetBasicStyle();
    wxString kind;
    // The label has room for one word and bold is tested first, so bold italic text reads "Bold".
    // A 12 point bold Arial gives "Font: Arial, 12, Bold".
    if (style.GetFontWeight() == wxFONTWEIGHT_BOLD)
        kind = localizeWx("graphics.CEditTextDialog.Info.Bold", "Bold");
    else if (style.GetFontStyle() == wxFONTSTYLE_ITALIC)
        kind = localizeWx("graphics.CEditTextDialog.Info.Italic", "Italic");
    else if (style.GetFontStyle() == wxFONTSTYLE_NORMAL)
        kind = localizeWx("graphics.CEditTextDialog.Info.Normal", "Normal");
    const wxString label = localizeWx("graphics.CEditTextDialog.Info.FontButton", "Font:") + " " +
                           wxString::Format("%s, %d, %s", style.GetFontFaceName(), style.GetFontSize(), kind);
    // Setting the same label again at every UI update would cause needless repaints, so it is
    // compared first, without regard to case.
    if (fontButton && !fontButton->GetLabel().IsSameAs(label, false)) fontButton->SetLabel(label);
    // A style without a colour of its own shows black, the text's default.
    if (colourCombo) colourCombo->setColour(style.GetTextColour().IsOk() ? style.GetTextColour() : *wxBLACK);
    updatingInfo = false;
}

// Lets the user change the given font attributes. The style is overwritten only on OK; on Cancel
// the result is false and the style keeps its values.
bool CEditTextDialog::runFontDialog(wxRichTextAttr& style) {
    wxRichTextFormattingDialog dialog(wxRICHTEXT_FORMAT_FONT, this,
                                      localizeWx("graphics.CEditTextDialog.FontDialog", "Font Settings"), wxID_ANY,
                                      wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE);
    dialog.SetAttributes(style);
    dialog.SetSize(scaleSizeForDpi(dialog.GetSize()));
    if (dialog.ShowModal() != wxID_OK) return false;
    style = dialog.GetAttributes();
    return true;
}

void CEditTextDialog::onFont(wxCommandEvent&) {
    const wxRichTextRange range = getFormattingRange(true);
    wxRichTextAttr style;
    // This collects what the range has in common: an attribute that differs within it, such as two
    // font sizes, stays unset in the dialog. Unless the user sets it there, SetStyleEx leaves
    // those sizes as they are.
    textCtrl->GetStyleForRange(range, style);
    if (runFontDialog(style))
        textCtrl->SetStyleEx(range, style,
                             wxRICHTEXT_SETSTYLE_WITH_UNDO | wxRICHTEXT_SETSTYLE_OPTIMIZE | wxRICHTEXT_SETSTYLE_CHARACTERS_ONLY);
    refreshPreview();
}

// Applies the chosen colour to the formatting range, with undo. In selection-only mode and without
// a selection just the character at the insertion point is coloured.
void CEditTextDialog::onColour(wxCommandEvent&) {
    if (updatingInfo) return;
    const int selected = colourCombo->GetSelection();
    if (selected < 0) return;
    // The cast isn't checked, so every entry of the combo has to carry a CColorClientData.
    auto* data = static_cast<CColorClientData*>(colourCombo->GetClientObject(unsigned(selected)));
    wxRichTextAttr attr;
    attr.SetTextColour(data->getColour());
    textCtrl->SetStyleEx(getFormattingRange(false), attr,
                         wxRICHTEXT_SETSTYLE_WITH_UNDO | wxRICHTEXT_SETSTYLE_CHARACTERS_ONLY);
    refreshPreview();
}

// Reads the indent at the insertion point and applies one new value to the whole range, so
// paragraphs with different indents end up equal. With 200 at the insertion point, More sets all
// of them to 300.
void CEditTextDialog::onIndent(wxCommandEvent& event) {
    wxRichTextAttr current;
    current.SetFlags(wxTEXT_ATTR_LEFT_INDENT);
    if (textCtrl->GetStyle(textCtrl->GetInsertionPoint(), current)) {
        const int indent = current.GetLeftIndent();
        // Less at an indent of 0 does nothing and so leaves no empty step in the undo history.
        if (event.GetId() == kIndentMore || indent > 0) {
            wxRichTextAttr attr;
            // wx counts indents in tenths of a millimetre, so a step is one centimetre. Less from
            // 50 gives 0 and not -50.
            attr.SetLeftIndent(event.GetId() == kIndentMore ? indent + 100 : std::max(0, indent - 100), 0);
            textCtrl->SetStyleEx(getFormattingRange(false), attr);
        }
    }
    refreshPreview();
}

void CEditTextDialog::onParagraphSpacing(wxCommandEvent& event) {
    wxRichTextAttr current;
    current.SetFlags(wxTEXT_ATTR_PARA_SPACING_AFTER);
    if (textCtrl->GetStyle(textCtrl->GetInsertionPoint(), current)) {
        const int after = current.GetParagraphSpacingAfter();
        // A step is 20, or two millimetres. Less needs at least one full step, so 20 becomes 0, 15
        // stays as it is and the spacing can't turn negative.
        if (event.GetId() == kSpacingMore || after >= 20) {
            wxRichTextAttr attr;
            attr.SetParagraphSpacingAfter(event.GetId() == kSpacingMore ? after + 20 : after - 20);
            textCtrl->SetStyleEx(getFormattingRange(false), attr);
        }
    }
    refreshPreview();
}

void CEditTextDialog::onLineSpacing(wxCommandEvent& event) {
    wxRichTextAttr current;
    current.SetFlags(wxTEXT_ATTR_LINE_SPACING);
    if (textCtrl->GetStyle(textCtrl->GetInsertionPoint(), current)) {
        wxRichTextAttr attr;
        // wx measures line spacing in tenths of a line, so 15 is one and a half and 20 is double.
        // The remaining id, kLineSpacingNormal, sets 0.
        attr.SetLineSpacing(event.GetId() == kLineSpacing15 ? 15 : event.GetId() == kLineSpacing2 ? 20 : 0);
        textCtrl->SetStyleEx(getFormattingRange(false), attr);
    }
    refreshPreview();
}

namespace {

// Whether the command comes from the Ctrl+I key rather than a click on the menu.
bool fromItalicKey() {
    // GTK returns a copy of the event, which has to be freed below, or null when no event is being
    // handled. Null counts as not coming from the key.
    GdkEvent* event = gtk_get_current_event();
    // The key member is valid only for key events, so the type is tested first. Both letters are
    // compared because Shift or Caps Lock turns the i into I.
    const bool key = event && event->type == GDK_KEY_PRESS && (event->key.state & GDK_CONTROL_MASK) &&
                     (event->key.keyval == GDK_KEY_i || event->key.keyval == GDK_KEY_I);
    if (event) gdk_event_free(event);
    return key;
}

}  // namespace

void CEditTextDialog::onSymbol(wxCommandEvent& event) {
    // Italic and Symbol both show Ctrl+I, and GTK gives the key to Symbol: the key means italic.
    if (fromItalicKey()) {
        // The command is sent anew as kItalic and takes the same path as the menu entry, preview
        // included. The picker must not open after it, hence the return.
        wxCommandEvent italic(wxEVT_MENU, kItalic);
        italic.SetEventObject(this);
        ProcessWindowEvent(italic);
        return;
    }
    // The font at the insertion point tells the picker what its normal font is and is the base for
    // the symbol's own font below. The face name stays empty if there is no usable font.
    wxRichTextAttr style;
    style.SetFlags(wxTEXT_ATTR_FONT);
    textCtrl->GetStyle(textCtrl->GetInsertionPoint(), style);
    wxString normalFont;
    if (style.HasFont() && style.GetFont().IsOk()) normalFont = style.GetFont().GetFaceName();
    wxSymbolPickerDialog picker("*", wxString(), normalFont, this, wxID_ANY, wxGetTranslation("Symbols"),
                                wxDefaultPosition, wxSize(700, 300), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    if (getCurrentLanguageId() == "ja-JP") picker.SetUnicodeMode(true), picker.SetFromUnicode(true);
    if (picker.ShowModal() == wxID_OK && picker.HasSelection()) {
        // Writing moves the insertion point, so the place is noted first. With the point at 7, the
        // symbol is styled through the range 7 to 8.
        const long at = textCtrl->GetInsertionPoint();
        textCtrl->WriteText(picker.GetSymbol());
        // An empty name means the symbol comes from the normal font and needs no style. Otherwise
        // only the face is changed, so size and weight match the text around it.
        if (!picker.GetFontName().empty()) {
            wxFont font = style.GetFont();
            font.SetFaceName(picker.GetFontName());
            wxRichTextAttr symbolStyle;
            symbolStyle.SetFont(font);
            textCtrl->SetStyle(wxRichTextRange(at, at + 1), symbolStyle);
        }
    }
    refreshPreview();
}

void CEditTextDialog::onUrl(wxCommandEvent&) {
    const wxString url = wxGetTextFromUser(localizeWx("graphics.CEditTextDialog.Url", "URL:"),
                                           localizeWx("graphics.CEditTextDialog.InsertUrl", "Insert URL"), wxString(),
                                           this, wxDefaultCoord, wxDefaultCoord, true);
    // The prompt returns an empty string on Cancel as well, so both cases insert nothing.
    if (!url.empty()) {
        wxRichTextAttr linkStyle;
        linkStyle.SetTextColour(*wxBLUE);
        linkStyle.SetFontUnderlined(true);
        // The address is both the visible text and the link's target. Styles are kept on a stack,
        // so EndURL has to come before EndStyle; text written later then has neither the blue
        // underlined look nor the link.
        textCtrl->BeginStyle(linkStyle);
        textCtrl->BeginURL(url, wxString());
        textCtrl->WriteText(url);
        textCtrl->EndURL();
        textCtrl->EndStyle();
    }
    refreshPreview();
}

// Follows each change of the text with a new preview. Text events of other child controls also
// arrive here on their way up and are passed on untouched.
void CEditTextDialog::onTextChanged(wxCommandEvent& event) {
    if (event.GetEventObject() != textCtrl) {
        event.Skip();
        return;
    }
    if (wasEmpty) {
        // The first text put into an empty control gets the buffer's basic style, so it starts
        // with the look the caller chose. The flag is cleared before the style is set, so a text
        // event raised by that can't run this step again.
        wasEmpty = false;
        textCtrl->SetStyleEx(getFormattingRange(true), textCtrl->GetBuffer().GetBasicStyle(),
                             wxRICHTEXT_SETSTYLE_WITH_UNDO | wxRICHTEXT_SETSTYLE_OPTIMIZE | wxRICHTEXT_SETSTYLE_CHARACTERS_ONLY);
    }
    refreshPreview();
}

bool CEditTextDialog::edit(wxRichTextBuffer& buffer) { return edit(buffer, wxRect(), nullptr); }

// Runs the editor on the buffer and returns true on OK. A rect with a width places the window so
// that the text control lies over that area of the screen; a width of 0 centres it. The optional
// key event is replayed into the text before the window opens.
bool CEditTextDialog::edit(wxRichTextBuffer& buffer, const wxRect& rect, wxKeyEvent* event) {
    if (rect.width != 0) {
        wxRect target = rect;
        // A small target is widened to at least 450 by 50, so that there is room to type.
        target.width = std::max(target.width, 450);
        target.height = std::max(target.height, 50);
        const wxPoint offset = textCtrl->GetScreenPosition() - GetScreenPosition();
        // With a target at 300, 200 and the text control 10, 80 inside the window, the window
        // moves to 286, 116.
        Move(target.GetTopLeft() - offset - wxPoint(4, 4));
        // Everything around the text control keeps its size. A window of 610 by 440 with a text of
        // 380 by 300 has 230 by 140 around it, so a target of 450 by 50 makes it 680 by 190.
        SetSize(GetSize() - textCtrl->GetSize() + target.GetSize());
    } else {
        Centre(wxBOTH);
    }
    textCtrl->setBuffer(buffer);
    const wxRichTextRange range = textCtrl->GetBuffer().GetOwnRange();
    if (range.GetEnd() - range.GetStart() + 1 > 0) {
        textCtrl->SelectAll();
        textCtrl->MoveEnd();
    }
    // Before the first letter (wx counts the caret as the letter before it): typing starts the text.
    textCtrl->MoveCaret(-1, true);
    // Done after the buffer is loaded and the caret placed; earlier, setBuffer would discard
    // whatever the key had typed.
    if (event) {
        CEventForwarder once;
        once.forward(*event, textCtrl, true);
    }
    textCtrl->SetFocus();
    UpdateWindowUI();
    // Plain Enter has to stay a new line in the text, so Ctrl+Enter confirms. The count given to
    // the table must match the number of entries.
    wxAcceleratorEntry entries[5] = {{wxACCEL_NORMAL, WXK_ESCAPE, wxID_CANCEL},
                                     {wxACCEL_CTRL, WXK_RETURN, wxID_OK},
                                     {wxACCEL_CTRL, 'A', wxID_SELECTALL},
                                     {wxACCEL_ALT, 'S', wxID_OK},
                                     {wxACCEL_NORMAL, WXK_F1, wxID_HELP}};
    SetAcceleratorTable(wxAcceleratorTable(5, entries));
    Layout();
    // Taken last, so it describes the text as the user first sees it, after loading and after the
    // replayed key.
    wasEmpty = textCtrl->IsEmpty();
    const bool ok = ShowModal() == wxID_OK;
    if (ok) {
        // The caller's buffer is written only on OK and keeps its old text on Cancel. Its layout
        // is then marked as out of date, so it is computed anew for the new content.
        textCtrl->copyBufferTo(buffer);
        buffer.Invalidate(wxRICHTEXT_ALL);
    }
    return ok;
}

// A box that wasn't offered is hidden and counts as not checked. IsShown looks at the box's own
// state, so the answer still holds after the window has closed.
bool CEditTextDialog::isSaveAsDefaultChecked() const {
    return saveAsDefaultBox && saveAsDefaultBox->IsShown() && saveAsDefaultBox->GetValue();
}

// Reads the first character's style from the control, not from the caller's buffer, so it reflects
// what the user has set even if the dialog was cancelled.
void CEditTextDialog::getStyleAtStart(wxRichTextAttr& attr) const {
    if (textCtrl) textCtrl->GetBuffer().GetStyle(0, attr);
}

}  // namespace graphics::components
