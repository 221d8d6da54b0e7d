/*
 * Builds the windows of the dialog base classes: each constructor creates the controls, places
 * them in nested sizers, sets the outer sizer, lays out and then binds its handlers. Controls
 * belong to their parent window, and sizers to the window or sizer they are handed to, which is
 * why nothing here is deleted. Bitmaps start out empty and several panels hold only an empty
 * sizer, ready for content. Each destructor takes back the bindings while the controls still
 * exist. The two status windows share one layout function, and the file dialog keeps most of its
 * bindings in one list.
 */
#include "wxutil/DialogBases.h"

#include <wx/settings.h>

#include "wxutil/DialogTexts.h"

namespace common::dialog::wx {

namespace {

// A 0 x 0 spacer that takes the free room.
void addStretch(wxSizer* sizer) { sizer->Add(0, 0, 1, wxEXPAND, 5); }

// The shared layout of both status windows.
template <class Window>
void buildStatusLayout(Window* window) {
    // Window must have m_statusBitmap, m_statusText, m_gauge and m_abortButton, reachable from a
    // free function; the dialog and the frame have no common base with these members, hence the
    // template. Default size hints set no limits.
    window->SetSizeHints(wxDefaultSize, wxDefaultSize);
    window->SetBackgroundColour(wxColour(255, 255, 255));
    auto* main = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    window->m_statusBitmap = new wxStaticBitmap(window, wxID_ANY, wxNullBitmap);
    top->Add(window->m_statusBitmap, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    window->m_statusText = new wxStaticText(window, wxID_ANY, translated("$-$StatusLabel"), wxDefaultPosition,
                                            wxDefaultSize, 0);
    // A negative width switches wrapping off, so the label breaks only at newlines of its own.
    window->m_statusText->Wrap(-1);
    window->m_statusText->SetBackgroundColour(wxColour(255, 255, 255));
    top->Add(window->m_statusText, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    // The top and bottom rows both have proportion 1 and share the height the gauge leaves. In a
    // window 300 high inside, the gauge takes 20 plus two borders of 5, and each row gets 135.
    main->Add(top, 1, wxEXPAND, 5);
    // The range is 100, so progress has to be set as a value from 0 to 100.
    window->m_gauge = new wxGauge(window, wxID_ANY, 100, wxDefaultPosition, wxSize(-1, 20), wxGA_HORIZONTAL);
    window->m_gauge->SetValue(0);
    window->m_gauge->SetBackgroundColour(wxColour(255, 255, 255));
    main->Add(window->m_gauge, 0, wxALL | wxEXPAND, 5);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    // One stretch on each side of the button keeps it centred.
    addStretch(bottom);
    window->m_abortButton = new wxButton(window, wxID_ANY, translated("Abort"));
    // The button starts disabled, so no click reaches onAbortClicked until it is enabled.
    window->m_abortButton->Enable(false);
    bottom->Add(window->m_abortButton, 0, wxALL, 5);
    addStretch(bottom);
    main->Add(bottom, 1, wxEXPAND, 5);
    window->SetSizer(main);
    window->Layout();
}

}  // namespace

// ---- status windows

CStatusDialogBase::CStatusDialogBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                     const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
    // The layout has to come first, as it creates the button that is bound next.
    buildStatusLayout(this);
    m_abortButton->Bind(wxEVT_BUTTON, &CStatusDialogBase::onAbortClicked, this);
}

CStatusDialogBase::~CStatusDialogBase() {
    // The wxWindow base deletes the children only after this destructor, so the pointer still
    // holds here, provided that nothing has destroyed the button earlier. Afterwards no click can
    // reach a half destroyed dialog.
    m_abortButton->Unbind(wxEVT_BUTTON, &CStatusDialogBase::onAbortClicked, this);
}

CStatusFrameBase::CStatusFrameBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                   const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style) {
    buildStatusLayout(this);
    // The handler must be a member of the class that this points to, so the frame binds its own.
    m_abortButton->Bind(wxEVT_BUTTON, &CStatusFrameBase::onAbortClicked, this);
}

CStatusFrameBase::~CStatusFrameBase() {
    m_abortButton->Unbind(wxEVT_BUTTON, &CStatusFrameBase::onAbortClicked, this);
}

// ---- about

CAboutDialogBase::CAboutDialogBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                   const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    auto* main = new wxBoxSizer(wxVERTICAL);
    // An empty bitmap takes next to no room. Once a real one is set, Layout() has to run again for
    // the row to take its size.
    m_headerBitmap = new wxStaticBitmap(this, wxID_ANY, wxNullBitmap);
    main->Add(m_headerBitmap, 0, wxEXPAND, 5);

    // The icon and texts below are children of this panel, not of the dialog, because a window's
    // sizer places that window's own children.
    m_infoPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* infoRow = new wxBoxSizer(wxHORIZONTAL);
    m_iconBitmap = new wxStaticBitmap(m_infoPanel, wxID_ANY, wxNullBitmap);
    // A horizontal box ignores horizontal alignment (wx asserts on it).
    infoRow->Add(m_iconBitmap, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    auto* textColumn = new wxBoxSizer(wxVERTICAL);
    m_titleText = new wxStaticText(m_infoPanel, wxID_ANY, translated("MyLabelMyLabelMyLabelMyLabel"));
    m_titleText->Wrap(-1);
    m_titleText->SetFont(wxFont(10, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, wxEmptyString));
    textColumn->Add(m_titleText, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    m_subtitleText = new wxStaticText(m_infoPanel, wxID_ANY, translated("MyLabel"));
    m_subtitleText->Wrap(-1);
    textColumn->Add(m_subtitleText, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxALIGN_CENTER_HORIZONTAL, 5);
    // The stretch below the two texts keeps them at the top of the column when the row is higher
    // than they are.
    addStretch(textColumn);
    // wx refuses vertical alignment inside a vertical box; the column keeps the rest of its flags.
    infoRow->Add(textColumn, 1, wxEXPAND | wxALL, 5);
    m_infoPanel->SetSizer(infoRow);
    m_infoPanel->Layout();
    // Fit gives the panel the least size its content needs. The dialog's own layout then widens
    // it, as it is added with wxEXPAND.
    infoRow->Fit(m_infoPanel);
    main->Add(m_infoPanel, 0, wxALL | wxEXPAND, 5);

    m_topLine = new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL);
    main->Add(m_topLine, 0, wxALL | wxEXPAND, 0);

    m_textWindow = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL);
    // Scrolling goes in steps of 5 pixels. Without a scroll rate the window would show no
    // scrollbars.
    m_textWindow->SetScrollRate(5, 5);
    auto* textSizer = new wxBoxSizer(wxVERTICAL);
    // The sizer stays empty here; content has to be a child of m_textWindow and go into this
    // sizer, from which the scrollable area is worked out.
    m_textWindow->SetSizer(textSizer);
    m_textWindow->Layout();
    textSizer->Fit(m_textWindow);
    // Proportion 1 makes this the one row that grows with the dialog; the others keep their own
    // height.
    main->Add(m_textWindow, 1, wxALL | wxEXPAND, 5);

    m_bottomLine = new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL);
    main->Add(m_bottomLine, 0, wxEXPAND, 5);

    m_buttonPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* buttonSizer = new wxBoxSizer(wxHORIZONTAL);
    m_closeButton = new wxButton(m_buttonPanel, wxID_ANY, translated("&Close"));
    buttonSizer->Add(m_closeButton, 0, wxALL, 5);  // wxALIGN_RIGHT: ignored by a horizontal box
    m_buttonPanel->SetSizer(buttonSizer);
    m_buttonPanel->Layout();
    buttonSizer->Fit(m_buttonPanel);
    main->Add(m_buttonPanel, 0, wxEXPAND, 5);

    SetSizer(main);
    Layout();
    // The button has no standard id, so wxDialog's built-in handling of OK and Cancel does not
    // apply to it, and what a click does rests on this handler.
    m_closeButton->Bind(wxEVT_BUTTON, &CAboutDialogBase::onCloseClicked, this);
}

CAboutDialogBase::~CAboutDialogBase() {
    m_closeButton->Unbind(wxEVT_BUTTON, &CAboutDialogBase::onCloseClicked, this);
}

// ---- file collector

CFileCollectorDialogBase::CFileCollectorDialogBase(wxWindow* parent, wxWindowID id, const wxString& title,
                                                   const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    auto* main = new wxBoxSizer(wxVERTICAL);
    m_infoPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* infoSizer = new wxBoxSizer(wxVERTICAL);
    // Stretches above and below the grid hold it in the middle of the panel's height.
    addStretch(infoSizer);
    // Two rows by two columns, filled row by row in the order of the Add calls: a label, then its
    // value. Swapping two calls would move texts to other cells.
    auto* grid = new wxFlexGridSizer(2, 2, 0, 0);
    grid->SetFlexibleDirection(wxBOTH);
    grid->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);
    m_currentFolderLabel = new wxStaticText(m_infoPanel, wxID_ANY, translated("Current folder:"));
    m_currentFolderLabel->Wrap(-1);
    grid->Add(m_currentFolderLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    // The value labels resize themselves when their text is set, but the grid column follows only
    // at the next Layout().
    m_currentFolderText = new wxStaticText(m_infoPanel, wxID_ANY, translated("$-$MyLabel"));
    m_currentFolderText->Wrap(-1);
    grid->Add(m_currentFolderText, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_filesFoundLabel = new wxStaticText(m_infoPanel, wxID_ANY, translated("Number of files found:"));
    m_filesFoundLabel->Wrap(-1);
    grid->Add(m_filesFoundLabel, 0, wxALL, 5);
    m_filesFoundText = new wxStaticText(m_infoPanel, wxID_ANY, translated("$-$MyLabel"));
    m_filesFoundText->Wrap(-1);
    grid->Add(m_filesFoundText, 0, wxALL, 5);
    infoSizer->Add(grid, 0, wxEXPAND, 5);
    addStretch(infoSizer);
    m_infoPanel->SetSizer(infoSizer);
    m_infoPanel->Layout();
    infoSizer->Fit(m_infoPanel);
    // The info panel takes the spare height, and the button panel below keeps what its button
    // needs.
    main->Add(m_infoPanel, 1, wxALL | wxEXPAND, 5);

    m_buttonPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* buttonSizer = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The same stretch on both sides centres the button across the dialog.
    addStretch(row);
    m_cancelButton = new wxButton(m_buttonPanel, wxID_ANY, translated("Cancel"));
    row->Add(m_cancelButton, 0, wxALL, 5);
    addStretch(row);
    buttonSizer->Add(row, 0, wxEXPAND, 5);
    m_buttonPanel->SetSizer(buttonSizer);
    m_buttonPanel->Layout();
    buttonSizer->Fit(m_buttonPanel);
    main->Add(m_buttonPanel, 0, wxALL | wxEXPAND, 0);

    SetSizer(main);
    Layout();
    // Comes after the controls are built, since it goes through m_cancelButton.
    m_cancelButton->Bind(wxEVT_BUTTON, &CFileCollectorDialogBase::onCancelClicked, this);
}

CFileCollectorDialogBase::~CFileCollectorDialogBase() {
    m_cancelButton->Unbind(wxEVT_BUTTON, &CFileCollectorDialogBase::onCancelClicked, this);
}

// ---- language

CLanguageDialogBase::CLanguageDialogBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                         const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    auto* main = new wxBoxSizer(wxVERTICAL);
    m_headerBitmap = new wxStaticBitmap(this, wxID_ANY, wxNullBitmap);
    // Without flags the picture keeps its own size at the left edge, and the border of 5 has no
    // effect because no side is named.
    main->Add(m_headerBitmap, 0, 0, 5);
    // A fixed gap of 4 pixels; with proportion 0 it does not grow.
    main->Add(0, 4, 0, wxEXPAND, 5);
    auto* prompt = new wxBoxSizer(wxHORIZONTAL);
    m_iconBitmap = new wxStaticBitmap(this, wxID_ANY, wxNullBitmap);
    prompt->Add(m_iconBitmap, 0, wxLEFT | wxTOP | wxBOTTOM | wxALIGN_CENTER_VERTICAL, 5);
    m_promptText = new wxStaticText(this, wxID_ANY, translated("Please select the language you would like to use."));
    m_promptText->Wrap(-1);
    prompt->Add(m_promptText, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    // Takes up the width behind the text, so icon and prompt stay together at the left.
    addStretch(prompt);
    main->Add(prompt, 0, wxEXPAND, 5);
    // A report list shows its rows in columns and none are added here: they have to be inserted
    // before the entries can be seen. One entry at most can be selected.
    m_languageList = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL);
    main->Add(m_languageList, 1, wxALL | wxEXPAND, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // The order of creation is also the tab order: list, extra button, OK, Cancel.
    m_extraButton = new wxButton(this, wxID_ANY, translated("MyButton"));
    buttons->Add(m_extraButton, 0, wxALL, 5);
    // Pushes OK and Cancel to the right edge while the extra button stays at the left.
    addStretch(buttons);
    m_okButton = new wxButton(this, wxID_ANY, translated("&Ok"));
    buttons->Add(m_okButton, 0, wxALL, 5);
    m_cancelButton = new wxButton(this, wxID_ANY, translated("&Cancel"));
    buttons->Add(m_cancelButton, 0, wxALL, 5);
    main->Add(buttons, 0, wxEXPAND, 5);
    SetSizer(main);
    Layout();
    // All three buttons use wxID_ANY, so wxDialog does not take OK or Cancel for its standard
    // buttons; ending the dialog is up to these handlers.
    m_extraButton->Bind(wxEVT_BUTTON, &CLanguageDialogBase::onExtraButtonClicked, this);
    m_okButton->Bind(wxEVT_BUTTON, &CLanguageDialogBase::onOkClicked, this);
    m_cancelButton->Bind(wxEVT_BUTTON, &CLanguageDialogBase::onCancelClicked, this);
}

CLanguageDialogBase::~CLanguageDialogBase() {
    // Each Unbind must name the same event, method and object as its Bind, or the binding is not
    // found.
    m_extraButton->Unbind(wxEVT_BUTTON, &CLanguageDialogBase::onExtraButtonClicked, this);
    m_okButton->Unbind(wxEVT_BUTTON, &CLanguageDialogBase::onOkClicked, this);
    m_cancelButton->Unbind(wxEVT_BUTTON, &CLanguageDialogBase::onCancelClicked, this);
}

// ---- browser

CWebbrowserDialogBase::CWebbrowserDialogBase(wxWindow* parent, wxWindowID id, const wxString& title,
                                             const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    auto* main = new wxBoxSizer(wxVERTICAL);
    // A strip 20 pixels high; the width of -1 is left to wxEXPAND.
    m_headerPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(-1, 20), wxTAB_TRAVERSAL);
    m_headerPanel->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    auto* headerSizer = new wxBoxSizer(wxVERTICAL);
    m_headerPanel->SetSizer(headerSizer);
    m_headerPanel->Layout();
    main->Add(m_headerPanel, 0, wxALL | wxEXPAND, 0);
    // This panel gets no sizer, so a window put into it does not follow its size until a sizer is
    // set or the window is sized by hand.
    m_browserPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    main->Add(m_browserPanel, 1, wxEXPAND, 0);
    m_closeButton = new wxButton(this, wxID_ANY, translated("&Close"));
    // Aligning to the right works here because the box is vertical; along its own direction a box
    // ignores alignment.
    main->Add(m_closeButton, 0, wxALL | wxALIGN_RIGHT, 5);
    SetSizer(main);
    Layout();
    // Centring moves the dialog, so the pos argument does not decide where it ends up.
    Centre(wxBOTH);
    m_closeButton->Bind(wxEVT_BUTTON, &CWebbrowserDialogBase::onCloseClicked, this);
}

CWebbrowserDialogBase::~CWebbrowserDialogBase() {
    m_closeButton->Unbind(wxEVT_BUTTON, &CWebbrowserDialogBase::onCloseClicked, this);
}

// ---- file and folder dialog

CFileFoldersCtrlDialogBase::CFileFoldersCtrlDialogBase(wxWindow* parent, wxWindowID id, const wxString& title,
                                                       const wxPoint& pos, const wxSize& size, long style)
    : CModalFrame(parent, id, title, pos, size, style) {
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    auto* main = new wxBoxSizer(wxVERTICAL);

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    m_topPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(-1, -1), wxTAB_TRAVERSAL);
    auto* topSizer = new wxBoxSizer(wxVERTICAL);
    // Like the other empty panels of this window, this one gets its sizer at once, so that content
    // can later be added through GetSizer().
    m_topPanel->SetSizer(topSizer);
    m_topPanel->Layout();
    topSizer->Fit(m_topPanel);
    top->Add(m_topPanel, 1, wxALL | wxEXPAND, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_bitmapButton1 = new wxBitmapButton(this, wxID_ANY, wxNullBitmap, wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW);
    // The first button has no right border and the second no left one, so the two stand side by
    // side without a gap.
    buttons->Add(m_bitmapButton1, 0, wxLEFT | wxTOP | wxBOTTOM, 5);
    m_bitmapButton2 = new wxBitmapButton(this, wxID_ANY, wxNullBitmap, wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW);
    buttons->Add(m_bitmapButton2, 0, wxRIGHT | wxTOP | wxBOTTOM, 5);
    top->Add(buttons, 0, wxEXPAND, 5);
    main->Add(top, 0, wxEXPAND, 5);

    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    m_splitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0x100, "splitter");
    // The sash stops 100 pixels from either edge, so dragging cannot close a pane. The panels' own
    // minimum widths below are the same 100.
    m_splitter->SetMinimumPaneSize(100);
    // Both panes must be children of the splitter, or SplitVertically could not take them.
    m_leftPanel = new wxPanel(m_splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    m_leftPanel->SetMinSize(wxSize(100, -1));
    auto* leftSizer = new wxBoxSizer(wxVERTICAL);
    m_leftTopPanel = new wxPanel(m_leftPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* leftTopSizer = new wxBoxSizer(wxHORIZONTAL);
    m_leftTopPanel->SetSizer(leftTopSizer);
    m_leftTopPanel->Layout();
    leftTopSizer->Fit(m_leftTopPanel);
    leftSizer->Add(m_leftTopPanel, 0, wxEXPAND, 5);
    m_leftContentPanel =
        new wxPanel(m_leftPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_SUNKEN);
    auto* leftContentSizer = new wxBoxSizer(wxVERTICAL);
    m_leftContentPanel->SetSizer(leftContentSizer);
    m_leftContentPanel->Layout();
    leftContentSizer->Fit(m_leftContentPanel);
    // The content panel takes the height that the strip above it leaves.
    leftSizer->Add(m_leftContentPanel, 1, wxEXPAND, 5);
    m_leftPanel->SetSizer(leftSizer);
    m_leftPanel->Layout();
    leftSizer->Fit(m_leftPanel);
    m_rightPanel = new wxPanel(m_splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    m_rightPanel->SetMinSize(wxSize(100, -1));
    auto* rightSizer = new wxBoxSizer(wxVERTICAL);
    m_rightPanel->SetSizer(rightSizer);
    m_rightPanel->Layout();
    rightSizer->Fit(m_rightPanel);
    // A positive position is the width of the left pane. onSplitterIdle sets the same 250 again,
    // so the two numbers have to be changed together.
    m_splitter->SplitVertically(m_leftPanel, m_rightPanel, 250);
    middle->Add(m_splitter, 1, wxEXPAND, 5);
    // The preview stands outside the splitter with a fixed width of 200, so moving the sash shares
    // out only the rest. With 900 pixels inside the window, the outer borders take 10 and the
    // preview with its gap 205, which leaves 685 for the splitter.
    m_previewPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(200, -1), wxTAB_TRAVERSAL);
    auto* previewSizer = new wxBoxSizer(wxVERTICAL);
    m_previewPanel->SetSizer(previewSizer);
    m_previewPanel->Layout();
    middle->Add(m_previewPanel, 0, wxEXPAND | wxLEFT, 5);
    main->Add(middle, 1, wxALL | wxEXPAND, 5);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    // Two rows of label, field and button, filled in the order of the Add calls.
    auto* grid = new wxFlexGridSizer(2, 3, 0, 0);
    // Columns count from 0, so it is the middle one, with the fields, that takes the spare width.
    grid->AddGrowableCol(1);
    grid->SetFlexibleDirection(wxBOTH);
    grid->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);
    m_fileNameLabel = new wxStaticText(this, wxID_ANY, translated("File name:"));
    m_fileNameLabel->Wrap(-1);
    grid->Add(m_fileNameLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    // Without wxTE_PROCESS_ENTER the control would not send the wxEVT_TEXT_ENTER that bindAll
    // connects.
    m_fileNameText = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    // A length of 0 means no limit.
    m_fileNameText->SetMaxLength(0);
    // An expanding item cannot also be centred; the box keeps the rest of its flags.
    grid->Add(m_fileNameText, 0, wxEXPAND | wxALL, 5);
    m_okButton = new wxButton(this, wxID_ANY, translated("&Ok"));
    grid->Add(m_okButton, 0, wxALL, 5);
    m_fileTypeLabel = new wxStaticText(this, wxID_ANY, translated("Files of type:"));
    m_fileTypeLabel->Wrap(-1);
    grid->Add(m_fileTypeLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    // Read-only lets the user pick an entry but not type one. The list starts without choices, so
    // they have to be appended later.
    m_fileTypeCombo = new wxComboBox(this, wxID_ANY, translated("Combo!"), wxDefaultPosition, wxDefaultSize, 0,
                                     nullptr, wxCB_READONLY);
    grid->Add(m_fileTypeCombo, 0, wxEXPAND | wxALL, 5);
    m_cancelButton = new wxButton(this, wxID_ANY, translated("&Cancel"));
    grid->Add(m_cancelButton, 0, wxALL, 5);
    bottom->Add(grid, 1, wxEXPAND, 5);
    bottom->Add(new wxBoxSizer(wxVERTICAL), 0, wxEXPAND, 5);
    main->Add(bottom, 0, wxEXPAND, 5);

    SetSizer(main);
    Layout();
    // The first real layout may move the sash: the first idle time puts it back once.
    m_splitter->Bind(wxEVT_IDLE, &CFileFoldersCtrlDialogBase::onSplitterIdle, this);
    // Records that the idle binding is in place, so that the destructor removes it only if the
    // handler has not done so.
    m_splitterIdleBound = true;
    // Has to follow the creation of the controls, as it goes through their pointers.
    bindAll(true);
}

CFileFoldersCtrlDialogBase::~CFileFoldersCtrlDialogBase() {
    // The window can be destroyed before its first idle event, and then this binding is still
    // there.
    if (m_splitterIdleBound) m_splitter->Unbind(wxEVT_IDLE, &CFileFoldersCtrlDialogBase::onSplitterIdle, this);
    bindAll(false);
}

void CFileFoldersCtrlDialogBase::onSplitterIdle(wxIdleEvent& event) {
    m_splitter->SetSashPosition(250, true);
    // Without this, each idle event would pull the sash back to 250 and undo the user's own moves.
    m_splitter->Unbind(wxEVT_IDLE, &CFileFoldersCtrlDialogBase::onSplitterIdle, this);
    m_splitterIdleBound = false;
    // Skip lets other idle handlers see the event as well.
    event.Skip();
}

// Makes or removes the bindings from one list, so that the constructor's call with true and the
// destructor's with false cannot drift apart. A new control event needs just one line here.
void CFileFoldersCtrlDialogBase::bindAll(bool bind) {
    using Self = CFileFoldersCtrlDialogBase;
    // The parameters are auto because the event types differ: clicks and selections carry a
    // wxCommandEvent, UI updates a wxUpdateUIEvent. Both branches use the same type, handler and
    // object, as Unbind finds only an exact match.
    auto connect = [bind, this](wxWindow* source, auto type, auto handler) {
        if (bind)
            source->Bind(type, handler, this);
        else
            source->Unbind(type, handler, this);
    };
    connect(m_bitmapButton1, wxEVT_BUTTON, &Self::onBitmapButton1Clicked);
    // wx sends wxEVT_UPDATE_UI again and again in idle time, so these handlers suit setting a
    // control's state from current data and should stay quick.
    connect(m_bitmapButton1, wxEVT_UPDATE_UI, &Self::onBitmapButton1UpdateUI);
    connect(m_bitmapButton2, wxEVT_BUTTON, &Self::onBitmapButton2Clicked);
    connect(m_bitmapButton2, wxEVT_UPDATE_UI, &Self::onBitmapButton2UpdateUI);
    // Enter in the name field has a handler apart from the OK button's, since the key press does
    // not raise wxEVT_BUTTON here.
    connect(m_fileNameText, wxEVT_TEXT_ENTER, &Self::onFileNameEnter);
    connect(m_fileNameText, wxEVT_UPDATE_UI, &Self::onFileNameUpdateUI);
    connect(m_okButton, wxEVT_BUTTON, &Self::onOkClicked);
    connect(m_okButton, wxEVT_UPDATE_UI, &Self::onOkUpdateUI);
    // Sent when the user picks an entry, not when code changes the selection.
    connect(m_fileTypeCombo, wxEVT_COMBOBOX, &Self::onFileTypeSelected);
    connect(m_fileTypeCombo, wxEVT_UPDATE_UI, &Self::onFileTypeUpdateUI);
    connect(m_cancelButton, wxEVT_BUTTON, &Self::onCancelClicked);
    connect(m_cancelButton, wxEVT_UPDATE_UI, &Self::onCancelUpdateUI);
}

}  // namespace common::dialog::wx
