/*
 * Edits scrolling credits as one tall document on which templates are stacked at the top or the
 * bottom, seen through a band of the movie's shape in the middle of the view. A dummy element,
 * m_extent, lives in the document beside the real content and gives the page its scroll range.
 * Loading, inserting, editing and resizing all end in layoutScrollPage, which moves the content to
 * start at 0 and fits the extent around it. The extent is taken out while the document is cloned
 * into a result. One painter layer draws the cached background, another the veils and the frame
 * around the band.
 */
#include "med/wizards/CreditsWizardEditScrollingPage.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "graphics/ImagePainter.h"
#include "graphics/components/FadeTransition.h"
#include "med/services/DivadAvidavApp.h"
#include "wxutil/EditorError.h"
#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"
#include "med/controls/SkinnedButtons.h"
#include "med/effects/KenBurnsDialog.h"
#include "med/timeline/RenderingHelpers.h"
#include "med/wizards/CreditsDurationField.h"
#include "med/wizards/CreditsWizardEditModulesList.h"

namespace med {

namespace {

using graphics::CMatrixD;
using graphics::CPointD;
using graphics::CRectD;

// Start value for the search for the topmost element: a minimum still this large means that the
// page holds nothing but the extent.
constexpr double kNoTop = 1e11;
// The rows of a veil that stay fully opaque at its outer edge.
constexpr int kOpaqueRows = 30;

double projectAspect() {
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    return app ? app->getAspectRatioValue() : 16.0 / 9.0;
}

vesk::P<graphics::components::CFastFadeTransitionController> fade() {
    return vesk::create<graphics::components::CFastFadeTransitionController>(0, 255);
}

// Moving the centre leaves the size alone; a positive dy moves the element down.
void moveBy(graphics::CGraphicElement& element, double dy) {
    const CPointD c = element.getCenter();
    element.setCenter(c.x, c.y + dy);
}

// A veil of the colour: opaque at its outer edge (the top for the upper veil), 100 next to the band.
wxBitmap makeVeil(int width, int height, const wxColour& colour, bool opaqueAtTop) {
    // Both sizes must be above 0, which paintVeilsAndFrame checks before it calls.
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
    image.InitAlpha();
    unsigned char* alpha = image.GetAlpha();
    const int opaque = std::min(kOpaqueRows, height);
    const int ramp = height - opaque;
    for (int row = 0; row < height; ++row) {
        // Distance from the outer edge.
        const int fromEdge = opaqueAtTop ? row : height - 1 - row;
        int value = 255;
        // For a height of 130 the ramp has 100 rows: the first gives 255 - 205 / 100 = 253, the
        // last 255 - 15550 / 100 = 100. With 30 rows or fewer the ramp is 0, but then no row gets
        // this far and nothing is divided by it.
        if (fromEdge >= opaque) value = 255 - (155 * (fromEdge - opaque + 1) + ramp / 2) / ramp;
        std::fill_n(alpha + size_t(row) * size_t(width), size_t(width), static_cast<unsigned char>(value));
    }
    return wxBitmap(image, 32);
}

}  // namespace

CCreditsWizard::CEditScrollingPage::CEditScrollingPage(common::dialog::wx::CWizard* wizard,
                                                        ICreditsWizardImagePreviewListener* preview)
    : CXrcHelpWizardPage(wizard, "med.CCreditsWizard.EditScrolling", "med_CCreditsWizard_CEditScrollingPage"),
      m_aspect(projectAspect()), m_backgroundTimer(this, kBackgroundTimer), m_preview(preview) {
    // Made before the editor, because setTextGrowth and the callbacks registered below need it.
    m_extent = vesk::create<graphics::CGraphicDummy>();
    vesk::P<CSkinManager> skin = vesk::getGlobal<CSkinManager>();
    wxBitmap headerBitmap;
    if (skin) {
        try {
            headerBitmap = skin->loadBitmap("48x48_top_credits.png")->getBitmap();
        } catch (const CError&) {
            // A skin without the picture shows the header without it.
        }
    }
    wxWindow* panel = createContent(
        localizeWx("med.CCreditsWizard.EditScrolling.firsttitle", "Edit credits page"),
        localizeWx("med.CCreditsWizard.EditScrolling.seconddtitle",
                   "Please edit your credits pages. This page will be scrolled from top to bottom during playback."),
        headerBitmap);
    SetMinSize(scaleSizeForDpi(wxSize(1000, 790)));

    wxWindow* editorPanel = findControl<wxWindow>(panel, "EditorPanel");
    m_editor = new graphics::components::CEditor(editorPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                                 skin ? skin->getSkinProvider() : nullptr, 0);
    if (skin) {
        try {
            // A skin without these colours leaves the editor with the canvas style it has.
            m_editor->setCanvasStyle(graphics::CColourFill(skin->getColour(10), skin->getColour(11), 1));
        } catch (const std::out_of_range&) {
        }
    }
    m_editor->setScrollBarMode(2);
    // A typed text's box grows as part of the edit: undone, the boxes are as they were.
    m_editor->setTextGrowth(CRectD(0, 0, 100, 100 / m_aspect), m_extent);
    m_editor->getModifiedHub()->addCallback(this, &CEditScrollingPage::onContentChanged);
    m_editor->getScrolledHub()->addCallback(this, &CEditScrollingPage::onViewScrolled);
    // The extent depends on the view's height: a page laid out before it was shown would not scroll.
    m_editor->getSizeChangedHub()->addCallback(this, &CEditScrollingPage::onViewResized);
    // The identifier comes back in paintLayer: below 1 it draws the background, otherwise the
    // veils and the frame.
    m_backPainter = vesk::create<CEditorPainter>(this, -1);
    m_frontPainter = vesk::create<CEditorPainter>(this, 1);
    m_editor->addPainterLayer(-1, m_backPainter);
    m_editor->addPainterLayer(1, m_frontPainter);
    m_editor->setDocument(vesk::create<graphics::CGraphicDocument>());
    m_editor->enableWheelZoom(false);
    if (!editorPanel->GetSizer()) editorPanel->SetSizer(new wxBoxSizer(wxVERTICAL));
    editorPanel->GetSizer()->Add(m_editor, 1, wxEXPAND);

    // The template buttons sit at the middle of the view's top and bottom edges.
    m_controls = vesk::create<graphics::components::CGraphicScreenControls>();
    const struct {
        int id;
        const char* key;
        const char* english;
        int anchors;
        bool top;
    } buttons[] = {{kTopButton, "med.CCreditsWizard.CEditScrollingPage.additemtop", "Add template on top", 20, true},
                   {kBottomButton, "med.CCreditsWizard.CEditScrollingPage.additembottom", "Add template on bottom", 24,
                    false}};
    for (const auto& b : buttons) {
        auto button = makeGraphicScreenButton(this, b.id, localizeWx(b.key, b.english));
        styleScreenButton(button.get());
        button->fitToContent(m_editor, -1, -1);
        button->setActiveAlpha(255);
        button->setAnchors(b.anchors);
        // The centre is offset by half the button's height plus 4, so a button 24 high gets 16 at
        // the top and -16 at the bottom.
        const double half = button->getSize().y / 2;
        button->setCenter(0, b.top ? half + 4 : -half - 4);
        // Kept so that the button handlers can ask the editor where to open their menus.
        m_controls->addElement(button);
        (b.top ? m_topButton : m_bottomButton) = button;
    }
    m_editor->addEditDocumentLayer(99, m_controls, false);
    m_editor->getDocument()->addElement(m_extent);
    addNewElementButtons(this, m_controls.get());

    wxWindow* templatePanel = findControl<wxWindow>(panel, "TemplatePanel");
    m_templates = new CCreditsWizardEditModulesList(templatePanel, kTemplatesList, 0);
    // The same minimum and maximum width fix the list's width, so that resizing the page gives the
    // extra room to the editor.
    const int listWidth = scaleForDpi(230);
    m_templates->SetSize(wxSize(listWidth, m_templates->GetSize().y));
    m_templates->SetMinSize(wxSize(listWidth, -1));
    m_templates->SetMaxSize(wxSize(listWidth, -1));
    if (skin) skin->skinWindow(m_templates);
    if (!templatePanel->GetSizer()) templatePanel->SetSizer(new wxBoxSizer(wxVERTICAL));
    templatePanel->GetSizer()->Add(m_templates, 1, wxEXPAND);

    m_duration = findControl<wxTextCtrl>(panel, "DurationTextField");
    const int fieldWidth = scaleForDpi(45);
    m_duration->SetSize(wxSize(fieldWidth, m_duration->GetSize().y));
    m_duration->SetMinSize(wxSize(fieldWidth, -1));
    m_duration->SetMaxSize(wxSize(fieldWidth, -1));

    // A double click or Enter on a template appends it at the bottom.
    Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& event) { insertTemplate(int(event.GetIndex()), false); },
         kTemplatesList);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { onBackgroundTimer(); }, kBackgroundTimer);
    // An entry's id is the start of its range plus the module's index, so kTopMenu + 2 inserts
    // module 2 on top. The bound ranges hold kMenuEntries ids each, the same limit that
    // showTemplateMenu puts on its entries.
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) { insertTemplate(event.GetId() - kTopMenu, true); }, kTopMenu,
         kTopMenu + kMenuEntries - 1);
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) { insertTemplate(event.GetId() - kBottomMenu, false); },
         kBottomMenu, kBottomMenu + kMenuEntries - 1);
    // The menus open just below their buttons.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        const CPointD at = m_editor->getScreenControlPosition(m_topButton.get());
        showTemplateMenu(kTopMenu, wxPoint(int(at.x), int(at.y) + 16));
    }, kTopButton);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        const CPointD at = m_editor->getScreenControlPosition(m_bottomButton.get());
        showTemplateMenu(kBottomMenu, wxPoint(int(at.x), int(at.y) + 16));
    }, kBottomButton);
    // The new-element commands at the editor's default place.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_editor->insertText(-1, -1, true); }, 6205);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_editor->insertImage(-1, -1, true); }, 6206);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_editor->insertShape(-1, -1, true, 0, nullptr); }, 6207);
}

// The editor is a child window, which the base class destroys only after this class's members are
// gone. Timer, painters and callbacks are cut off here so that none of them reaches a
// half-destroyed page.
CCreditsWizard::CEditScrollingPage::~CEditScrollingPage() {
    m_backgroundTimer.Stop();
    if (m_backPainter) m_backPainter->setListener(nullptr);
    if (m_frontPainter) m_frontPainter->setListener(nullptr);
    if (m_editor) {
        m_editor->getModifiedHub()->removeCallbacks(this);
        m_editor->getScrolledHub()->removeCallbacks(this);
        m_editor->getSizeChangedHub()->removeCallbacks(this);
    }
}

double CCreditsWizard::CEditScrollingPage::readDuration() const { return readCreditsDuration(m_duration->GetValue()); }

// The document is edited in place, so callers pass a clone or a new one. The extent is removed
// before it is added so that a document which already has it does not hold it twice.
void CCreditsWizard::CEditScrollingPage::setEditedDocument(const vesk::P<graphics::CGraphicDocument>& document) {
    document->removeElement(m_extent);
    document->addElement(m_extent);
    m_editor->setDocument(document);
}

void CCreditsWizard::CEditScrollingPage::loadFromResult(CCreditsWizardResult* result) {
    // A result of another type leaves the page as it was.
    if (!result || result->getType() != 0) return;
    const double duration = result->getDuration();
    // The field holds whole seconds: 12.9 shows as 12, a negative duration as 0, and one that is
    // not finite as 30. ChangeValue sends no text event, unlike SetValue.
    m_duration->ChangeValue(
        wxString::Format("%d", std::isfinite(duration) ? int(std::clamp(duration, 0.0, double(INT_MAX))) : 30));
    // Painting reads the background settings from this copy, so changes made to the result later
    // show only after the next load.
    m_resultCopy = copyCreditsWizardResult(*result);
    // Credits without a page start empty rather than showing the page of other credits edited before.
    setEditedDocument(result->getDocumentCount() > 0 ? result->getDocument(0)->clone()
                                                     : vesk::create<graphics::CGraphicDocument>());
    // Only the first page can be edited here. The others are kept as clones, and storeToResult
    // writes them back in their order.
    m_laterPages.clear();
    for (int i = 1; i < result->getDocumentCount(); ++i) m_laterPages.push_back(result->getDocument(i)->clone());
    m_scrolling = false;
    // Credits saved with boxes shorter than their texts are shown, and kept, without the overlap.
    m_editor->growTexts(*m_editor->getDocument(), CRectD(0, 0, 100, 100 / m_aspect), m_extent.get());
    layoutScrollPage(true, false);
    m_backgroundBitmap.reset();
}

void CCreditsWizard::CEditScrollingPage::storeToResult(CCreditsWizardResult* result) {
    if (!result) return;
    // Pages and duration go only into a result of type 0, while the scroll bar's direction below
    // is set for every type.
    if (result->getType() == 0) {
        vesk::P<graphics::CGraphicContainer> document = m_editor->getDocument();
        // The extent must be out of the document while it is cloned, or it would be stored as
        // content. It goes back in afterwards because the page may be edited further.
        document->removeElement(m_extent);
        result->clearDocuments();
        result->addDocument(document->clone());
        // Cloned again, so that the stored result shares no page with the editor and storing can
        // be repeated.
        for (const auto& page : m_laterPages) result->addDocument(page->clone());
        document->addElement(m_extent);
        result->setDuration(readDuration());
    }
    // The scroll bar runs the way the credits will move.
    m_editor->setVerticalScrollInverted(result->getDirection() == 1);
    m_editor->updateScrollBars();
}

// The lowest edge of the real content, or 0 without any. The extent is skipped because
// layoutScrollPage computes its size from this value, and it would otherwise grow with every
// layout.
double CCreditsWizard::CEditScrollingPage::contentBottom() const {
    vesk::P<graphics::CGraphicContainer> document = m_editor->getDocument();
    bool any = false;
    double bottom = 0;
    for (int i = 0; document && i < document->getCount(); ++i) {
        const vesk::P<graphics::CGraphicElement> element = document->getElement(i);
        if (element.get() == m_extent.get()) continue;
        const CRectD box = element->getBoundingRect();
        // The first element sets the value without a comparison, so content that ends at -5 gives
        // -5 and not the initial 0.
        bottom = any ? std::max(bottom, box.y + box.height) : box.y + box.height;
        any = true;
    }
    return any ? bottom : 0;
}

// Runs in a fixed order: the content is moved so that its topmost edge is at 0, then the view is
// set if asked for, and last the extent is sized, since that needs the final content and the
// view's current scale.
void CCreditsWizard::CEditScrollingPage::layoutScrollPage(bool setView, bool atTop) {
    vesk::P<graphics::CGraphicContainer> document = m_editor->getDocument();
    if (!document) return;
    double top = kNoTop;
    for (int i = 0; i < document->getCount(); ++i) {
        const vesk::P<graphics::CGraphicElement> element = document->getElement(i);
        if (element.get() != m_extent.get()) top = std::min(top, element->getBoundingRect().y);
    }
    if (std::abs(top - kNoTop) >= 0.0001) {
        document->beginUpdate();
        // A template just inserted at -35 moves everything down by 35. The extent moves along, but
        // gets its own place again below.
        for (int i = 0; i < document->getCount(); ++i) moveBy(*document->getElement(i), -top);
        document->endUpdate();
    }
    const double bottom = contentBottom();
    // The view set here is 50 units high: content that ends at 180 is shown from 130 on, and
    // content shorter than 50 from 0.
    const double last = std::max(0.0, bottom - 50);
    if (setView) m_editor->setViewArea(atTop ? CRectD(-20, 0, 140, 50) : CRectD(-20, last, 140, 50));

    // The page reaches half a view and half a band beyond its content at both ends.
    const double P = 100 / m_aspect;
    // Read only after setViewArea, which may have changed the scale.
    const CMatrixD transform = m_editor->getTransform();
    const double scale = transform.getScaleY();
    const int HP = int(CMatrixD::transformRect(transform, CRectD(0, 0, 100, P)).height);
    const CRectD canvas = m_editor->getDrawingRect(true);
    const double VH = canvas.height - canvas.y;
    // Half of view and band together, in pixels. With a band of 225, a view of 625 and a scale of
    // 4, k is 425 and E is 106.25. For content 200 high the extent then runs from -106.25 to
    // 306.25. Scrolled to its top, the band ends exactly at 0, where the content begins.
    const int k = int(HP + (VH - HP) / 2);
    const double E = scale > 0 ? k / scale : 0;
    m_extent->setSize(100, 2 * E + bottom);
    m_extent->setPosition(0, -E);

    // A new view shows another moment of the movie, so the cached picture is dropped.
    if (setView) m_backgroundBitmap.reset();
    m_editor->updateHandlePositions();
    m_editor->Refresh();
}

// An index outside the list is ignored, which covers menu ids and list rows alike.
void CCreditsWizard::CEditScrollingPage::insertTemplate(int index, bool atTop) {
    if (index < 0 || index >= m_templates->getModuleCount()) return;
    // The list shares its documents with every caller, so the boxes are grown and moved on a
    // clone.
    vesk::P<graphics::CGraphicDocument> module = m_templates->getModule(index)->clone();
    // The template's boxes take their texts first, so the next template starts below what shows.
    m_editor->growTexts(*module, CRectD(0, 0, 100, 100 / m_aspect));
    double height = module->getContentBox().height;
    for (int i = 0; i < module->getCount(); ++i) {
        const CRectD box = module->getElement(i)->getBoundingRect();
        // Measured from the module's own top edge, so empty space above its first element counts:
        // a box at y 10 that is 20 high gives 30.
        height = std::max(height, box.y + box.height);
    }
    // On top, a module 30 high moves by -35 and ends 5 units above the old content;
    // layoutScrollPage then shifts the whole page down. At the bottom it starts right where the
    // content ends.
    const double dy = atTop ? -height - 5 : contentBottom();
    for (int i = 0; i < module->getCount(); ++i) moveBy(*module->getElement(i), dy);
    // The transition brackets both the insertion and the new layout, so it has to begin before the
    // document changes.
    m_editor->beginTransition(fade());
    m_editor->getDocument()->addElements(*module);
    layoutScrollPage(true, atTop);
    m_editor->runTransition();
}

void CCreditsWizard::CEditScrollingPage::showTemplateMenu(int firstId, const wxPoint& position) {
    // Capped so that each id stays within the range bound in the constructor; modules past the
    // limit can be inserted from the list only.
    const int count = std::min(int(m_templates->getModuleCount()), int(kMenuEntries));
    if (count <= 0) return;
    wxMenu menu;
    const wxBitmap pixel(1, 1);
    for (int i = 0; i < count; ++i) {
        auto* item = new wxMenuItem(&menu, firstId + i, m_templates->OnGetItemText(i, 0));
        item->SetBitmap(pixel);
        menu.Append(item);
    }
    if (vesk::P<CSkinManager> skin = vesk::getGlobal<CSkinManager>()) skin->skinMenu(m_editor, &menu);
    // A presenter, if set, takes the place of the popup. The menu is a local object, so the
    // presenter must be done with it when it returns.
    if (m_menuPresenter) {
        m_menuPresenter(menu, position);
        return;
    }
    // PopupMenu returns only when the menu is closed, so the local menu lives long enough. The
    // chosen command travels up from the editor to the handlers bound on the page.
    m_editor->PopupMenu(&menu, position);
}

void CCreditsWizard::CEditScrollingPage::onContentChanged(graphics::components::CNotifyEvent&) {
    // Select all and delete takes the extent element with the rest; the page keeps its scroll range.
    vesk::P<graphics::CGraphicContainer> document = m_editor->getDocument();
    if (document && document->indexOf(m_extent) < 0) document->addElement(m_extent);
    // An edited text's box grows with it, and what follows moves down.
    if (document) m_editor->growTexts(*document, CRectD(0, 0, 100, 100 / m_aspect), m_extent.get());
    // The view is left alone, so the page does not jump while the user edits.
    layoutScrollPage(false, false);
}

void CCreditsWizard::CEditScrollingPage::onViewResized(graphics::components::CNotifyEvent&) {
    layoutScrollPage(false, false);
}

void CCreditsWizard::CEditScrollingPage::onViewScrolled(graphics::components::CNotifyEvent&) {
    // Only background 3 shows the movie and depends on the scroll position; any other keeps its
    // cached picture.
    if (!m_resultCopy || m_resultCopy->getBackground() != 3) return;
    // The movie is asked once the user stops scrolling.
    m_backgroundTimer.StartOnce(500);
    m_backgroundBitmap.reset();
    // While this is set, paintBackground requests no picture from the movie, and the band stays
    // without one.
    m_scrolling = true;
}

// Fetches nothing itself: with the flag cleared, the repaint finds no cached picture and asks for
// a new one.
void CCreditsWizard::CEditScrollingPage::onBackgroundTimer() {
    m_backgroundBitmap.reset();
    m_scrolling = false;
    m_editor->Refresh();
}

// The paint target's size counts if it has one; otherwise the editor's client area stands in.
CPointD CCreditsWizard::CEditScrollingPage::viewSize(const graphics::CPaintContext& context) const {
    if (context.targetRect.width > 0 && context.targetRect.height > 0)
        return CPointD(context.targetRect.width, context.targetRect.height);
    const wxSize size = m_editor->GetClientSize();
    return CPointD(size.GetWidth(), size.GetHeight());
}

// Turns the scroll position into the movie time to show behind the band. Without a loaded result,
// or with a matrix that cannot be inverted, it is 0.
double CCreditsWizard::CEditScrollingPage::backgroundTime(const graphics::CPaintContext& context) const {
    if (!m_resultCopy) return 0;
    const double P = 100 / m_aspect;
    const CPointD view = viewSize(context);
    const double bandHeight = CMatrixD::transformRect(context.matrix, CRectD(0, 0, 100, P)).height;
    CMatrixD inverse;
    if (!CMatrixD::invert(context.matrix, inverse)) return 0;
    // The band's top edge in the view is taken back into page units, and adding P gives its bottom
    // edge.
    const double yB = CMatrixD::transformPoint(inverse, CPointD(0, (view.y - bandHeight) / 2)).y + P;
    const double span = m_extent->getSize().y - 2 * P;
    // With P 56.25 and an extent of 412.5 the span is 300, so a bottom edge at 150 gives 0.5. A
    // span close to 0 gives 0 instead of a division.
    double F = std::abs(span) > 1e-9 ? std::abs(yB / span) : 0;
    if (!std::isfinite(F)) F = 0;
    const double L = m_preview ? m_preview->getMovieLength() : 0;
    const double D = readDuration();
    double t = 0;
    if (m_resultCopy->getPosition() == 0) t = F * D;
    // Position 1 counts back from the movie's end: 600 seconds of movie, 30 of credits and F 0.5
    // give 600 - 30 + 15 = 585. At position 0 the same F gives 15, and any other position stays at
    // 0.
    if (m_resultCopy->getPosition() == 1) t = L - D + F * D;
    // Without a preview L is 0, so the time is 0 as well; a length that is not finite sets no
    // upper limit.
    if (std::isfinite(L)) t = std::min(t, L);
    return std::max(0.0, t);
}

void CCreditsWizard::CEditScrollingPage::paintLayer(int identifier, graphics::components::IView*,
                                                     const graphics::CPaintContext& context) {
    if (!context.dc) return;
    // The band's size comes from the paint matrix, so background, veils and frame all follow the
    // current zoom.
    const CRectD band = CMatrixD::transformRect(context.matrix, CRectD(0, 0, 100, 100 / m_aspect));
    if (identifier < 1) {
        // Before a result is loaded there are no background settings to draw from, but the veils
        // and the frame appear all the same.
        if (m_resultCopy) paintBackground(context, band.width, band.height);
        return;
    }
    paintVeilsAndFrame(context, band.width, band.height);
}

void CCreditsWizard::CEditScrollingPage::paintBackground(const graphics::CPaintContext& context, double BW,
                                                         double BH) {
    const int width = int(BW + 0.5), height = int(BH + 0.5);
    if (width <= 0 || height <= 0) return;
    // A resized view needs the background at its new band size.
    if (m_backgroundBitmap && m_backgroundBitmap->GetSize() != wxSize(width, height)) m_backgroundBitmap.reset();
    // Rendered only when nothing is cached, so the movie is not asked on every repaint. If no
    // picture comes back, the cache stays empty and the next paint tries again.
    if (!m_backgroundBitmap) {
        std::unique_ptr<wxBitmap> source;
        const CCreditsWizardResult& result = *m_resultCopy;
        if (result.getBackground() != 3)
            source.reset(renderBackgroundBitmap(result.getBackground(), m_aspect, result.getImageUri().GetFullPath(),
                                                result.getColor()));
        else if (!m_scrolling && m_preview)
            source.reset(m_preview->getMoviePicture(backgroundTime(context)));
        if (source && source->IsOk()) {
            wxImage image = source->ConvertToImage();
            // The picture is stretched to the band's exact pixel size, which the size check above
            // compares with at the next paint.
            image.Rescale(width, height, wxIMAGE_QUALITY_HIGH);
            m_backgroundBitmap = std::make_unique<wxBitmap>(image);
        }
    }
    if (!m_backgroundBitmap) return;
    const CPointD view = viewSize(context);
    // Centred in the view, then moved 8 pixels left; paintVeilsAndFrame uses the same 8, and the
    // two must stay equal for the frame to fit the picture.
    context.dc->DrawBitmap(*m_backgroundBitmap, int((view.x - BW) / 2 - 8), int((view.y - BH) / 2));
}

void CCreditsWizard::CEditScrollingPage::paintVeilsAndFrame(const graphics::CPaintContext& context, double BW,
                                                            double BH) {
    vesk::P<CSkinManager> skin = vesk::getGlobal<CSkinManager>();
    SMargins m0, m1;
    wxColour colour = *wxBLACK;
    if (skin) {
        // Margins and colour are read separately, so a skin that lacks the margins still gives its
        // colour to the veils.
        try {
            m0 = skin->getMetric(0);
            m1 = skin->getMetric(1);
        } catch (const std::out_of_range&) {
        }
        try {
            colour = skin->getColour(0);
        } catch (const std::out_of_range&) {
        }
    }
    const CPointD view = viewSize(context);
    const int VW = int(view.x), VH = int(view.y);
    // The frame is the band widened by the m1 margins. In a view of 800 by 600, a band of 400 by
    // 225 with margins of 10 gives x 182, y 177.5, width 420 and height 245.
    const CRectD frame((view.x - BW) / 2 - m1.left - 8, (view.y - BH) / 2 - m1.top, m1.left + BW + m1.right,
                       m1.top + BH + m1.bottom);
    const int topHeight = int(frame.y);
    // A frame that reaches the view's top edge leaves no room for a veil, and makeVeil is not
    // called.
    if (VW > 0 && topHeight > 0) context.dc->DrawBitmap(makeVeil(VW, topHeight, colour, true), 0, 0, true);
    // The lower veil begins m0.bottom above the frame's lower edge, so it runs on beneath the
    // frame's border.
    const int bandEnd = int(frame.y + frame.height - m0.bottom);
    const int bottomHeight = VH - bandEnd;
    if (VW > 0 && bottomHeight > 0)
        context.dc->DrawBitmap(makeVeil(VW, bottomHeight, colour, false), 0, bandEnd + 1, true);
    if (!skin) return;
    try {
        // Drawn last, so that the frame covers the inner edges of both veils.
        const wxBitmap overlay = skin->loadBitmap("creditsoverlay.png")->getBitmap();
        graphics::CImagePainterDC painter(context.dc, 0);
        painter.paint(frame, overlay, graphics::CScaleMargins::fromInts(m0.left, m0.top, m0.right, m0.bottom), 1.0);
    } catch (const CError&) {
        // A skin without the frame shows the band unframed.
    }
}

}  // namespace med
