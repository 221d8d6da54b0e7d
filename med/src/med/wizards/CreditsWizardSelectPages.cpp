/*
 * Builds the three pages on which the user picks the credits' type, position and background, and
 * moves each choice between the controls and a CCreditsWizardResult. Each constructor takes its
 * panel from the layout, finds the controls by name and wires them; loadFromResult then shows a
 * result's choice and storeToResult writes the current one back. The type and position pages are
 * pairs of toggle tiles kept exclusive by their handlers. The background page also keeps a copy of
 * the loaded result, which decides the page that follows, and redraws a small preview when the
 * kind, picture or colour changes. Its radio buttons are loaded through queued events, so its
 * getters answer from remembered values until those events have arrived.
 */
#include "med/wizards/CreditsWizardSelectPages.h"

#include <algorithm>

#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/radiobut.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "graphics/ImageElement.h"
#include "graphics/TextElement.h"
#include "graphics/components/FadeTransition.h"
#include "graphics/components/View.h"
#include "med/services/DivadAvidavApp.h"
#include "wxutil/EditorError.h"
#include "med/services/Helpers.h"
#include "med/services/MessageBox.h"
#include "med/services/SkinManager.h"
#include "med/controls/EditorButtons.h"
#include "med/timeline/RenderingHelpers.h"
#include "med/services/MovieDiscHandler.h"
#include "vesk/Array.h"
#include "vesk/Pathes.h"
#include "vesk/URI.h"
#include "wxutil/Utils.h"

namespace med {

namespace {

// Yields an empty entry both without a skin manager and when loading throws a standard exception,
// so callers have to test the entry before they use it.
SkinEntry skinEntry(const wxString& name) {
    if (vesk::P<CSkinManager> skin = vesk::getGlobal<CSkinManager>()) {
        try {
            return skin->loadBitmap(name);
        } catch (const std::exception&) {
            // A skin without the picture leaves that part of the page bare.
        }
    }
    return {};
}

// Falls back to wxNullBitmap, so a page can be built without its header picture.
wxBitmap headerBitmap() {
    SkinEntry entry = skinEntry("48x48_top_credits.png");
    return entry ? entry->getBitmap() : wxNullBitmap;
}

int choiceSide() { return scaleForDpi(200); }

vesk::P<graphics::components::CFastFadeTransitionController> fastFade() {
    return vesk::create<graphics::components::CFastFadeTransitionController>(0, 255);
}

// The large choice buttons: a skinned frame per state and the choice's picture in the middle.
CDivadAvidavBitmapToggleButton* decorateChoice(CXrcHelpWizardPage* page, wxWindow* panel, const char* name,
                                               const wxString& picture) {
    // The cast also fails for a control of another class, so a layout with the right name on the
    // wrong kind of control ends in the same exception as a missing one.
    auto* button = dynamic_cast<CDivadAvidavBitmapToggleButton*>(wxWindow::FindWindowByName(name, panel));
    if (!button) throw CError(CError::kMissingResource, wxString("The layout file has no control ") + name + ".");
    // A checked state's number is the unchecked one plus 5: pressed is 3 and checked pressed is 8.
    // States 2 and 7 get no picture here.
    static const std::pair<int, const char*> states[] = {
        {0, "64x64_button_bg_normal.png"},          {1, "64x64_button_bg_hover.png"},
        {3, "64x64_button_bg_pressed.png"},         {4, "64x64_button_bg_disabled.png"},
        {5, "64x64_button_bg_checked.png"},         {6, "64x64_button_bg_checked_hover.png"},
        {8, "64x64_button_bg_checked_pressed.png"}, {9, "64x64_button_bg_checked_disabled.png"}};
    const wxPoint offset(scaleForDpi(1), scaleForDpi(1));
    for (const auto& [state, file] : states)
        if (SkinEntry entry = skinEntry(file)) button->setStateSkinBitmap(state, entry, offset, offset);
    if (SkinEntry icon = skinEntry(picture))
        button->setStateSkinIcon(0, icon, wxPoint(), wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL);
    // Size, minimum and maximum are all set to the same square, so that a sizer can neither
    // stretch nor shrink the tile.
    const wxSize side(choiceSide(), choiceSide());
    button->SetSize(side);
    button->SetMinSize(side);
    button->SetMaxSize(side);
    (void)page;
    return button;
}

// A tile shows only its picture: the label beside it in the layout is its tooltip and accessible name.
void nameAfter(wxWindow* tile, wxWindow* panel, const char* label) {
    if (wxWindow* text = wxWindow::FindWindowByName(label, panel)) tile->SetToolTip(text->GetLabel());
}

// Does nothing when the name belongs to no static text. A height of -1 in the size leaves the
// height open, while the width is also the limit at which lines are broken.
void wrapText(wxWindow* panel, const char* name, const wxSize& size) {
    if (auto* text = dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName(name, panel))) {
        text->SetMinSize(size);
        text->SetSize(size);
        text->Wrap(size.x);
    }
}

// The tiles and texts got their sizes after the layout was loaded, so the parent's cached best
// size is stale and has to be dropped before the panel and the page are measured again. Call it
// only after all tiles are decorated and all texts wrapped.
void fitChoices(CXrcHelpWizardPage* page, wxWindow* panel, wxWindow* button) {
    if (button->GetParent()) button->GetParent()->InvalidateBestSize();
    page->refitContent(panel);
    page->Fit();
}

}  // namespace

// ---- type

CCreditsWizard::CSelectTypePage::CSelectTypePage(common::dialog::wx::CWizard* wizard)
    : CXrcHelpWizardPage(wizard, "med.CCreditsWizard.SelectType", "med_CCreditsWizard_CSelectTypePage") {
    wxWindow* panel = createContent(
        localizeWx("med.CCreditsWizard.CSelectTypePage.firsttitle", "Select type"),
        localizeWx("med.CCreditsWizard.CSelectTypePage.seconddtitle", "Please select one of the types for your credits."),
        headerBitmap());
    m_scrolling = decorateChoice(this, panel, "ScrollingPageToggleBtn", "125x125_credits_scrolling.png");
    m_fading = decorateChoice(this, panel, "FadingPagesToggleBtn", "125x125_credits_fading.png");
    // Has to run before the labels are wrapped below: wrapping a wxStaticText puts line breaks
    // into its label, and the tooltip would take them over.
    nameAfter(m_scrolling, panel, "ScrollingPageLabel");
    nameAfter(m_fading, panel, "FadingPageLabel");
    // As wide as the tile, as tall as the wrapped text needs.
    for (const char* name : {"ScrollingPageLabel", "ScrollingPageText", "FadingPageLabel", "FadingPageText"})
        wrapText(panel, name, wxSize(choiceSide(), -1));
    fitChoices(this, panel, m_scrolling);
    // A toggle button has already flipped when its event arrives. Setting both values here makes
    // the pair act like radio buttons: a second click on the chosen tile would switch it off, and
    // this switches it on again.
    m_scrolling->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent& event) {
        event.Skip();
        m_scrolling->SetValue(true);
        m_fading->SetValue(false);
    });
    m_fading->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent& event) {
        event.Skip();
        m_scrolling->SetValue(false);
        m_fading->SetValue(true);
    });
}

// Type 0 is scrolling and 1 is fading. Only the scrolling tile is asked, so 1 is also stored while
// neither tile is on.
void CCreditsWizard::CSelectTypePage::storeToResult(CCreditsWizardResult* result) {
    result->setType(m_scrolling->GetValue() ? 0 : 1);
}

// Each tile is set from its own comparison, so a type other than 0 or 1 switches both off.
void CCreditsWizard::CSelectTypePage::loadFromResult(CCreditsWizardResult* result) {
    m_scrolling->SetValue(result->getType() == 0);
    m_fading->SetValue(result->getType() == 1);
}

// ---- position

CCreditsWizard::CSelectPositionPage::CSelectPositionPage(common::dialog::wx::CWizard* wizard)
    : CXrcHelpWizardPage(wizard, "med.CCreditsWizard.SelectPosition", "med_CCreditsWizard_CSelectPositionPage") {
    wxWindow* panel = createContent(
        localizeWx("med.CCreditsWizard.SelectPosition.firsttitle", "Select position"),
        localizeWx("med.CCreditsWizard.SelectPosition.seconddtitle",
                   "Please select one of the positions for your credits."),
        headerBitmap());
    m_start = decorateChoice(this, panel, "StartToggleBtn", "125x125_credits_beginning.png");
    m_end = decorateChoice(this, panel, "EndToggleBtn", "125x125_credits_ending.png");
    nameAfter(m_start, panel, "StartPageLabel");
    nameAfter(m_end, panel, "EndPageLabel");
    // These texts get a fixed height of 100, unlike those of the type page, whose height is left
    // open.
    for (const char* name : {"StartPageText", "EndPageText"}) wrapText(panel, name, wxSize(choiceSide(), 100));
    fitChoices(this, panel, m_start);
    // Both values are written for the same reason as on the type page: clicking the chosen tile
    // again must not leave the pair without a choice.
    m_start->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) {
        m_start->SetValue(true);
        m_end->SetValue(false);
    });
    m_end->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) {
        m_end->SetValue(true);
        m_start->SetValue(false);
    });
}

// Position 0 is the start and 1 the end; the end tile alone decides.
void CCreditsWizard::CSelectPositionPage::storeToResult(CCreditsWizardResult* result) {
    result->setPosition(m_end->GetValue() ? 1 : 0);
}

// A position other than 0 or 1 leaves the tiles as they were.
void CCreditsWizard::CSelectPositionPage::loadFromResult(CCreditsWizardResult* result) {
    if (result->getPosition() == 0) {
        m_start->SetValue(true);
        m_end->SetValue(false);
    } else if (result->getPosition() == 1) {
        m_end->SetValue(true);
        m_start->SetValue(false);
    }
}

bool CCreditsWizard::CSelectPositionPage::isEndPosition() const { return !m_start->GetValue(); }

// ---- background

CCreditsWizard::CSelectBackgroundPage::CSelectBackgroundPage(common::dialog::wx::CWizard* wizard)
    : CXrcHelpWizardPage(wizard, "med.CCreditsWizard.SelectBackground", "med_CCreditsWizard_CSelectBackgroundPage") {
    wxWindow* panel = createContent(
        localizeWx("med.CCreditsWizard.CSelectBackgroundPage.firsttitle", "Select background"),
        localizeWx("med.CCreditsWizard.CSelectBackgroundPage.seconddtitle",
                   "Please select the background style you prefer for your credits."),
        headerBitmap());
    // The order is binding: an index in m_kinds is the background number used in the result and in
    // the switches below, 0 for a picture, 1 for a colour, 2 for a gradient and 3 for transparent.
    const char* kinds[] = {"UseBackgroundImageRadioButton", "UseColorBackgroundRadioButton",
                           "UseGradientBackgroundButton", "TransparentRadioButton"};
    for (int i = 0; i < 4; ++i) m_kinds[i] = findControl<wxRadioButton>(panel, kinds[i]);
    // The index is the scroll direction as stored in the result: 0 runs from bottom to top, 1 from
    // top to bottom.
    m_directions[0] = findControl<wxRadioButton>(panel, "ScrollBottomToTopRadioButton");
    m_directions[1] = findControl<wxRadioButton>(panel, "ScrollTopToBottomRadioButton");
    m_imageField = findControl<wxTextCtrl>(panel, "ImageFileTextCtrl");
    m_fade = findControl<wxCheckBox>(panel, "FadeCreditsInOutCheckBox");
    wxWindow* browse = findControl<wxWindow>(panel, "BrowseBackgroundImageButton");
    wxWindow* colour = findControl<wxWindow>(panel, "SelectColorButton");
    wxWindow* gradientColour = findControl<wxWindow>(panel, "SelectGradientColorButton");
    wxWindow* gradient = findControl<wxWindow>(panel, "SelectGradientButton");
    wxWindow* previewPanel = findControl<wxWindow>(panel, "PreviewPanel");
    vesk::P<CSkinManager> skin = vesk::getGlobal<CSkinManager>();
    m_previewView = new graphics::components::CView(previewPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                                    skin ? skin->getSkinProvider() : nullptr, 0);
    if (skin) {
        // A skin that lacks one of these colours throws out_of_range; the view then keeps the
        // canvas style it already has.
        try {
            m_previewView->setCanvasStyle(graphics::CColourFill(skin->getColour(10), skin->getColour(11), 1));
        } catch (const std::out_of_range&) {
        }
    }
    // Besides holding the space in the layout, this minimum is the size refreshPreview falls back
    // on while the view has no client area yet.
    m_previewView->SetMinSize(scaleSizeForDpi(wxSize(320, 180)));
    if (!previewPanel->GetSizer()) previewPanel->SetSizer(new wxBoxSizer(wxVERTICAL));
    previewPanel->GetSizer()->Add(m_previewView, 1, wxEXPAND);

    // wxWidgets sends update events repeatedly while the program is idle, so the controls follow
    // the radio buttons without any handler having to enable or disable them. The condition is
    // copied into the handler because it is called long after the constructor has returned.
    auto enableWhile = [](wxWindow* control, std::function<bool()> condition) {
        control->Bind(wxEVT_UPDATE_UI, [condition](wxUpdateUIEvent& event) { event.Enable(condition()); });
    };
    enableWhile(m_imageField, [this] { return m_kinds[0]->GetValue(); });
    enableWhile(browse, [this] { return m_kinds[0]->GetValue(); });
    enableWhile(colour, [this] { return m_kinds[1]->GetValue(); });
    enableWhile(gradientColour, [this] { return m_kinds[2]->GetValue(); });
    enableWhile(gradient, [this] { return m_kinds[2]->GetValue(); });
    // Transparent credits have no background of their own, and the fade box is disabled for them;
    // its value is kept and still stored.
    enableWhile(m_fade, [this] { return !m_kinds[3]->GetValue(); });
    // Bound on the page: the queued load events arrive here, not at the buttons.
    for (wxRadioButton* button : m_kinds)
        Bind(wxEVT_RADIOBUTTON, &CSelectBackgroundPage::onBackgroundRadio, this, button->GetId());
    for (wxRadioButton* button : m_directions)
        Bind(wxEVT_RADIOBUTTON, &CSelectBackgroundPage::onScrollRadio, this, button->GetId());
    browse->Bind(wxEVT_BUTTON, &CSelectBackgroundPage::onBrowseImage, this);
    // The colour and gradient buttons share one handler because both kinds use the same m_colour:
    // a colour picked for one is also the other's.
    colour->Bind(wxEVT_BUTTON, &CSelectBackgroundPage::onSelectColour, this);
    gradientColour->Bind(wxEVT_BUTTON, &CSelectBackgroundPage::onSelectColour, this);
    gradient->Bind(wxEVT_BUTTON, [](wxCommandEvent&) {});
    for (wxRadioButton* button : m_directions) button->Show();
    refitContent(panel);
    refreshPreview();
}

CCreditsWizard::CSelectBackgroundPage::~CSelectBackgroundPage() = default;

// There is no next page until loadFromResult has made the copy, nor for a type without an entry in
// m_nextPages. The type is the one found at loading, so the page has to be loaded again after the
// type was changed.
wxWizardPage* CCreditsWizard::CSelectBackgroundPage::GetNext() const {
    if (!m_resultCopy) return nullptr;
    auto found = m_nextPages.find(m_resultCopy->getType());
    return found == m_nextPages.end() ? nullptr : found->second;
}

// Returns an index into m_kinds. The transparent button is never asked: 3 is the answer when none
// of the first three is on.
int CCreditsWizard::CSelectBackgroundPage::getBackgroundType() const {
    // Until the loop hands out the queued load events, the buttons still show the previous choice.
    if (m_queuedKinds > 0) return m_loadedKind;
    for (int i = 0; i < 3; ++i)
        if (m_kinds[i]->GetValue()) return i;
    return 3;
}

// Direction 1 needs the second button on and the first off; both on or both off counts as 0.
int CCreditsWizard::CSelectBackgroundPage::getScrollDirection() const {
    if (m_queuedDirections > 0) return m_loadedDirection;
    return m_directions[1]->GetValue() && !m_directions[0]->GetValue() ? 1 : 0;
}

// Only a picture background can hold the user back; the gradient's picture is not checked. An
// empty field fails, and so does a path ending in a separator, since it has no file name, and a
// file that does not exist.
bool CCreditsWizard::CSelectBackgroundPage::isComplete() {
    if (getBackgroundType() != 0) return true;
    const wxFileName file(m_imageField->GetValue());
    if (file.IsOk() && !file.GetFullName().empty() && file.FileExists()) return true;
    const wxString message = localizeWx("med.CCreditsWizard.CSelectBackgroundPage.imagefilenotfound.message",
                                        "Please select a valid background image.");
    const wxString caption = localizeWx("med.CCreditsWizard.CSelectBackgroundPage.imagefilenotfound.caption",
                                        "Could not open image file");
    // A handler in m_message takes the place of the modal box; the page stays incomplete either
    // way.
    if (m_message)
        m_message(message, caption);
    else
        showMessageBox(message, caption, wxOK | wxICON_ERROR, this);
    return false;
}

// Kinds 0 and 2 share m_pictureFile, and kinds 1 and 2 share m_colour. The scroll direction is
// written for fading credits too, although its buttons are hidden for them.
void CCreditsWizard::CSelectBackgroundPage::storeToResult(CCreditsWizardResult* result) {
    result->setFadeInOut(m_fade->GetValue());
    switch (getBackgroundType()) {
        case 0: result->setImageBackground(m_pictureFile); break;
        case 1: result->setColourBackground(m_colour); break;
        case 2: result->setGradientBackground(m_colour, m_pictureFile); break;
        default: result->setTransparentBackground(); break;
    }
    if (getScrollDirection() == 1)
        result->setTopToBottom();
    else
        result->setBottomToTop();
}

// Both the identifier and the event object are needed: the page's bindings select the handler by
// the identifier, and the handler finds the button to switch on by comparing the object.
// QueueEvent takes ownership of the event, so it must be on the heap and must not be deleted here.
void CCreditsWizard::CSelectBackgroundPage::queueRadio(wxRadioButton* button) {
    auto* event = new wxCommandEvent(wxEVT_RADIOBUTTON, button->GetId());
    event->SetEventObject(button);
    QueueEvent(event);
}

// Reads a result into the page without touching the radio buttons themselves: it queues one event
// for the kind and one for the direction, and the handlers set the buttons once the event loop
// runs. ChangeValue sends no text event. Clearing the field first keeps an earlier picture's path
// from staying visible beside another kind.
void CCreditsWizard::CSelectBackgroundPage::loadFromResult(CCreditsWizardResult* result) {
    m_imageField->ChangeValue(wxEmptyString);
    m_fade->SetValue(result->getFadeInOut());
    m_resultCopy = copyCreditsWizardResult(*result);
    // Fading pages, type 1, do not scroll, so the direction has nothing to say for them.
    for (wxRadioButton* button : m_directions) button->Show(result->getType() != 1);
    switch (result->getBackground()) {
        case 0:
            m_pictureFile = result->getImageUri();
            m_imageField->ChangeValue(m_pictureFile.GetFullPath());
            queueRadio(m_kinds[0]);
            break;
        case 1:
            m_colour = result->getColor();
            queueRadio(m_kinds[1]);
            break;
        case 2:
            m_colour = result->getColor();
            m_pictureFile = result->getImageUri();
            queueRadio(m_kinds[2]);
            break;
        default: queueRadio(m_kinds[3]); break;
    }
    // Counters rather than flags, because a page can be loaded twice before the loop runs. The
    // count is then 2; the first event lowers it to 1 and getBackgroundType still answers with the
    // last loaded kind, and only the second event hands the answer over to the buttons. Setting
    // the value after queueing is fine, since no queued event is handled before this method
    // returns.
    m_loadedKind = std::clamp(result->getBackground(), 0, 3);
    ++m_queuedKinds;
    m_loadedDirection = result->getDirection() == 1 ? 1 : 0;
    ++m_queuedDirections;
    queueRadio(m_directions[m_loadedDirection]);
}

// Serves real clicks and queued load events alike. A queued event does not change any button by
// itself, so the values are set here. Counter and buttons both have to be up to date before
// refreshPreview, which asks getBackgroundType what to draw.
void CCreditsWizard::CSelectBackgroundPage::onBackgroundRadio(wxCommandEvent& event) {
    if (m_queuedKinds > 0) --m_queuedKinds;
    for (wxRadioButton* button : m_kinds) button->SetValue(button == event.GetEventObject());
    refreshPreview();
}

// No redraw is needed here, as the preview does not depend on the direction.
void CCreditsWizard::CSelectBackgroundPage::onScrollRadio(wxCommandEvent& event) {
    if (m_queuedDirections > 0) --m_queuedDirections;
    for (wxRadioButton* button : m_directions) button->SetValue(button == event.GetEventObject());
}

void CCreditsWizard::CSelectBackgroundPage::onBrowseImage(wxCommandEvent&) {
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    if (!app) return;
    wxArrayString extensions;
    CMovieDiscHandler::getSupportedExtensions(2, extensions);
    const wxString wildcard = wxString::Format("%s |%s", localizeWx("med.filetypes.picture", "Image files"),
                                               wxutil::makeWildcard(extensions));
    vesk::P<vesk::IArray> chosen;
    app->showFileDialog(chosen, this,
                        localizeWx("med.CCreditsWizard.CSelectBackgroundPage.openfiledialog", "Open image file"),
                        wildcard, extensions, false, 0, "slideshoweditor");
    // Without a chosen file the former picture and preview stay. Only the first entry is used.
    if (!chosen || chosen->getSize() < 1) return;
    const auto* uri = dynamic_cast<const vesk::IURI*>(chosen->get(0));
    if (!uri) return;
    // The file name and the visible field are changed together: isComplete checks the field, while
    // storing and drawing use m_pictureFile.
    m_pictureFile = wxFileName(toWx(vesk::pathFromURI(uri, false)));
    m_imageField->ChangeValue(m_pictureFile.GetFullPath());
    refreshPreview();
}

void CCreditsWizard::CSelectBackgroundPage::onSelectColour(wxCommandEvent&) {
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    wxColourData data;
    // The dialog opens on the current colour and, if there is an application object, on its 16
    // custom colours.
    data.SetColour(m_colour);
    if (app)
        for (int i = 0; i < 16; ++i) data.SetCustomColour(i, app->getCustomColour(i));
    wxColourDialog dialog(this, &data);
    // Leaving the dialog without OK discards everything, including custom colours changed in it.
    if (dialog.ShowModal() != wxID_OK) return;
    m_colour = dialog.GetColourData().GetColour();
    refreshPreview();
    // wxGTK may keep fewer custom colours than 16: the application keeps all of them in any case.
    if (app)
        for (int i = 0; i < 16; ++i)
            if (dialog.GetColourData().GetCustomColour(i).IsOk())
                app->setCustomColour(i, dialog.GetColourData().GetCustomColour(i));
}

// Returns an invalid bitmap when nothing could be made, so callers have to check IsOk. The
// rendering helper hands over a bitmap that must be deleted, hence the unique_ptr. Only pictures,
// kind 0, are cached; other kinds are rendered on each call. Returning by value is cheap because
// wxBitmap shares its data by reference counting.
wxBitmap CCreditsWizard::CSelectBackgroundPage::getBackgroundBitmap(double aspect) {
    const int kind = getBackgroundType();
    if (kind != 0) {
        std::unique_ptr<wxBitmap> made(renderBackgroundBitmap(kind, aspect, m_cachedPath, m_colour));
        return made ? *made : wxBitmap();
    }
    const wxString path = m_pictureFile.GetFullPath();
    if (m_cachedBitmap && path == m_cachedPath) return *m_cachedBitmap;
    // A picture that has gone since must not come back from the cache.
    m_cachedBitmap.reset();
    m_cachedPath.clear();
    if (path.empty() || !wxFileName::FileExists(path)) return wxBitmap();
    std::unique_ptr<wxBitmap> made(renderBackgroundBitmap(0, aspect, path, m_colour));
    // The cache is filled only after success. A failed attempt leaves it empty, so the next call
    // tries the file again.
    if (!made || !made->IsOk()) return wxBitmap();
    m_cachedBitmap = std::move(made);
    m_cachedPath = path;
    return *m_cachedBitmap;
}

// Builds a new sample document on each call: the background, if there is one, and four centred
// lines of text.
void CCreditsWizard::CSelectBackgroundPage::refreshPreview() {
    if (!m_previewView) return;
    wxSize size = m_previewView->GetClientSize();
    if (size.x <= 0 || size.y <= 0) size = m_previewView->GetMinSize();
    if (size.x <= 0 || size.y <= 0) return;
    // The page is 100 units wide and its height follows the view's proportions: 320 by 180 pixels
    // give 100.0 * 180 / 320 = 56.25. The 100.0 also keeps the division from being cut to whole
    // numbers.
    const double height = 100.0 * size.y / size.x;
    auto document = vesk::create<graphics::CGraphicDocument>();
    document->setContentBox(graphics::CRectD(0, 0, 100, height));
    const wxBitmap background = getBackgroundBitmap(double(size.x) / size.y);
    if (background.IsOk()) {
        auto image = vesk::create<graphics::CGraphicImage>(background, graphics::CRectD(0, 0, 100, height));
        image->removeStyleFlags(0x10);
        document->addElement(image);
    }

    wxRichTextBuffer buffer;
    // Remembered so that the code below can tell the buffer's own first paragraph from the ones
    // added here.
    const size_t before = buffer.GetChildCount();
    buffer.BeginAlignment(wxTEXT_ALIGNMENT_CENTRE);
    buffer.BeginTextColour(*wxWHITE);
    buffer.BeginFont(wxFont(16, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    buffer.AddParagraph(localizeWx("med.CCreditsWizard.CSelectBackgroundPage.example.line1", "Director"));
    buffer.EndFont();
    buffer.BeginFont(wxFont(10, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    buffer.AddParagraph(localizeWx("med.CCreditsWizard.CSelectBackgroundPage.example.line2", "Comment"));
    buffer.AddParagraph(localizeWx("med.CCreditsWizard.CSelectBackgroundPage.example.line3", "Other detail"));
    buffer.AddParagraph(
        localizeWx("med.CCreditsWizard.CSelectBackgroundPage.example.line4", "Movieduration or date"));
    // The Begin and End calls work as a stack of styles, so they have to be closed in reverse
    // order: font, colour, alignment.
    buffer.EndFont();
    buffer.EndTextColour();
    buffer.EndAlignment();
    // A new buffer starts with an empty paragraph of its own.
    if (before == 1 && buffer.GetChildCount() > 1) {
        // The second argument also deletes the paragraph, which would otherwise be left without an
        // owner. Without this removal the sample would start with a blank line and sit too low.
        // Invalidate makes the buffer lay itself out again.
        buffer.RemoveChild(buffer.GetChild(0), true);
        buffer.Invalidate(wxRICHTEXT_ALL);
    }
    auto text = vesk::create<graphics::CGraphicText>();
    text->createRichTextBuffer(&buffer);
    text->setSize(100, 50);
    // With a height of 56.25 the centre is at (50, 28.125), so the box of 50 units reaches from
    // 3.125 to 53.125.
    text->setCenter(50, height / 2);
    document->addElement(text);

    // The old preview fades into the new one; the first has nothing to fade from.
    if (m_previewView->getDocument()) m_previewView->beginTransition(fastFade());
    // The transition is begun while the old document is still set, since it needs that one to fade
    // from, and is run only once the new one is in place.
    m_previewView->setDocument(document);
    m_previewView->runTransition();
    // The same rectangle as the content box, so the view shows exactly the whole sample page, also
    // after the view's proportions have changed.
    m_previewView->setViewArea(graphics::CRectD(0, 0, 100, height));
}

}  // namespace med
