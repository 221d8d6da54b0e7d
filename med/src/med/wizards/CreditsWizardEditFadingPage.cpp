/*
 * Edits fading credits as a strip of page documents, with one of them at a time in the embedded
 * editor. Loading clones the result's documents into the strip; selecting one leads to showPage,
 * which makes it m_currentPage, puts the background beneath it and fades the editor over to it.
 * Edits come back through the editor's modified hub, which grows text boxes, marks the selected
 * page as modified and leaves the thumbnail to a timer. Because edits are marked by selection
 * while the editor works on m_currentPage, the selected row and the shown page have to stay the
 * same.
 */
#include "med/wizards/CreditsWizardEditFadingPage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <clocale>

#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "graphics/ImageElement.h"
#include "graphics/ImagePainter.h"
#include "graphics/components/FadeTransition.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/services/MessageBox.h"
#include "med/services/SkinManager.h"
#include "med/controls/SkinnedButtons.h"
#include "med/timeline/RenderingHelpers.h"
#include "med/wizards/CreditsDurationField.h"
#include "med/wizards/CreditsWizardEditModulesList.h"
#include "med/wizards/CreditsWizardEditPagesList.h"

namespace med {

namespace {

// Read once into m_aspect, so the geometry of one wizard page keeps the ratio it was built with.
double projectAspect() {
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    return app ? app->getAspectRatioValue() : 16.0 / 9.0;
}

vesk::P<graphics::components::CFastFadeTransitionController> fade() {
    return vesk::create<graphics::components::CFastFadeTransitionController>(0, 255);
}

}  // namespace

CCreditsWizard::CEditFadingPage::CEditFadingPage(common::dialog::wx::CWizard* wizard,
                                                  ICreditsWizardImagePreviewListener* preview)
    : CXrcHelpWizardPage(wizard, "med.CCreditsWizard.EditFading", "med_CCreditsWizard_CEditFadingPage"),
      m_aspect(projectAspect()), m_preview(preview), m_thumbnailTimer(this, kThumbnailTimer) {
    // The skin may be null, and an existing one may lack entries; the page must still come up
    // usable in both cases.
    vesk::P<CSkinManager> skin = vesk::getGlobal<CSkinManager>();
    wxBitmap headerBitmap;
    if (skin) {
        try {
            headerBitmap = skin->loadBitmap("48x48_top_credits.png")->getBitmap();
        } catch (const std::exception&) {
            // A skin without the picture shows the header without it.
        }
    }
    wxWindow* panel = createContent(
        localizeWx("med.CCreditsWizard.EditFading.firsttitle", "Edit credits page"),
        localizeWx("med.CCreditsWizard.EditFading.seconddtitle",
                   "Please edit your credits pages. These pages will fade from one to another during playback."),
        headerBitmap);
    // The background is a document of its own, shown as a layer under the page, so it never ends
    // up among the elements that are stored.
    m_background = vesk::create<graphics::CGraphicDocument>();

    wxWindow* editorPanel = findControl<wxWindow>(panel, "EditorPanel");
    m_editor = new graphics::components::CEditor(editorPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                                 skin ? skin->getSkinProvider() : nullptr, 0);
    if (skin) {
        try {
            m_editor->setCanvasStyle(graphics::CColourFill(skin->getColour(10), skin->getColour(11), 1));
        } catch (const std::out_of_range&) {
        }
    }
    m_editor->setScrollBarMode(2);
    // A typed text's box grows as part of the edit: undone, the boxes are as they were.
    m_editor->setTextGrowth(graphics::CRectD(0, 0, 100, 100 / m_aspect), nullptr);
    // This first document is in no list and m_currentPage stays null, so the editor has something
    // to show until a result is loaded.
    m_editor->setDocument(newPage());
    // The painter calls paintLayer on this page, and the destructor has to detach it again.
    m_painter = vesk::create<CEditorPainter>(this, 1);
    m_editor->addPainterLayer(1, m_painter);
    m_editor->getModifiedHub()->addCallback(this, &CEditFadingPage::onDocumentChanged);
    m_editor->enableWheelZoom(false);
    // "New text", "New image" and "New shape" on the canvas, topmost; their clicks come to this page.
    m_screenControls = vesk::create<graphics::components::CGraphicScreenControls>();
    addNewElementButtons(this, m_screenControls.get());
    m_editor->addEditDocumentLayer(99, m_screenControls, false);
    // The buttons' band at the left stays free of the page.
    graphics::components::ViewMargins insets;
    insets.left = scaleForDpi(100);
    m_editor->setMargins(insets);
    m_editor->SetMinSize(wxSize(750, 500));
    if (!editorPanel->GetSizer()) editorPanel->SetSizer(new wxBoxSizer(wxVERTICAL));
    editorPanel->GetSizer()->Add(m_editor, 1, wxEXPAND);

    wxWindow* templatePanel = findControl<wxWindow>(panel, "TemplatePanel");
    m_templates = new CCreditsWizardEditModulesList(templatePanel, kTemplatesList, 1);
    // Equal minimum and maximum widths pin the list to this width whatever the sizer offers, while
    // -1 leaves the height free. The duration field below is pinned the same way.
    const int listWidth = scaleForDpi(230);
    m_templates->SetSize(wxSize(listWidth, m_templates->GetSize().y));
    m_templates->SetMinSize(wxSize(listWidth, -1));
    m_templates->SetMaxSize(wxSize(listWidth, -1));
    if (!templatePanel->GetSizer()) templatePanel->SetSizer(new wxBoxSizer(wxVERTICAL));
    templatePanel->GetSizer()->Add(m_templates, 1, wxEXPAND);

    wxWindow* pagesPanel = findControl<wxWindow>(panel, "PagesPanel");
    m_pages = new CCreditsWizardEditPagesList(pagesPanel, kPagesList);
    m_pages->SetMinSize(wxSize(-1, scaleForDpi(100)));
    if (!pagesPanel->GetSizer()) pagesPanel->SetSizer(new wxBoxSizer(wxVERTICAL));
    pagesPanel->GetSizer()->Add(m_pages, 1, wxEXPAND);
    if (skin) {
        skin->skinWindow(m_templates);
        skin->skinWindow(m_pages);
    }

    m_duration = findControl<wxTextCtrl>(panel, "DurationTextField");
    const int fieldWidth = scaleForDpi(45);
    m_duration->SetSize(wxSize(fieldWidth, m_duration->GetSize().y));
    m_duration->SetMinSize(wxSize(fieldWidth, -1));
    m_duration->SetMaxSize(wxSize(fieldWidth, -1));

    findControl<wxWindow>(panel, "AddNewPageButton")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { addNewPage(); });
    findControl<wxWindow>(panel, "DeletePageButton")->Bind(wxEVT_BUTTON,
                                                           [this](wxCommandEvent&) { deleteSelectedPage(); });
    // List events travel up from the lists to this page, so the ids tell the templates from the
    // pages.
    Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { onTemplateActivated(); }, kTemplatesList);
    // Activating a page may send both events; onPageSelected ignores a page that is already shown,
    // so handling both is harmless.
    Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { onPageSelected(); }, kPagesList);
    Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { onPageSelected(); }, kPagesList);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { onThumbnailTimer(); }, kThumbnailTimer);
    // The new-element commands at the editor's default place.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_editor->insertText(-1, -1, true); }, 6205);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_editor->insertImage(-1, -1, true); }, 6206);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_editor->insertShape(-1, -1, true, 0, nullptr); }, 6207);
    // One tick a second gathers a burst of edits, such as typing, into a single redraw of the
    // thumbnail.
    m_thumbnailTimer.Start(1000);
}

CCreditsWizard::CEditFadingPage::~CEditFadingPage() {
    m_thumbnailTimer.Stop();
    // The editor is a child window and is destroyed only after this body has run. The painter and
    // the modified hub would until then still point at this page, so both links are cut here.
    if (m_painter) m_painter->setListener(nullptr);
    if (m_editor) m_editor->getModifiedHub()->removeCallbacks(this);
}

// A page is 100 units wide and its height follows the project's ratio: 16:9 gives 100 / (16 / 9) =
// 56.25.
vesk::P<graphics::CGraphicDocument> CCreditsWizard::CEditFadingPage::newPage() const {
    auto page = vesk::create<graphics::CGraphicDocument>();
    page->setContentBox(graphics::CRectD(0, 0, 100, 100 / m_aspect));
    return page;
}

// The editor gets each event first and the normal handling follows only if it declines. The null
// test covers events that arrive while the constructor is still building the controls.
bool CCreditsWizard::CEditFadingPage::ProcessEvent(wxEvent& event) {
    // The editor's shortcuts and menu commands work from anywhere on the page.
    if (m_editor && m_forwarder.forward(event, m_editor)) return true;
    return CXrcHelpWizardPage::ProcessEvent(event);
}

void CCreditsWizard::CEditFadingPage::addNewPage() {
    m_pages->addPage(newPage());
    const long selected = m_pages->GetFirstSelected();
    // The old row is deselected first because the code takes the first selected row for the shown
    // page, and the new page comes last.
    if (selected >= 0) m_pages->Select(selected, false);
    const int last = m_pages->getPageCount() - 1;
    // The selection event may show it already.
    m_pages->Select(last);
    if (m_currentPage.get() != m_pages->getPage(last).get()) showPage(m_pages->getPage(last));
}

void CCreditsWizard::CEditFadingPage::deleteSelectedPage() {
    const long selected = m_pages->GetFirstSelected();
    if (selected < 0 || selected >= m_pages->getPageCount()) return;
    // Compared before deleting, as the row numbers shift afterwards.
    const bool shown = m_pages->getPage(int(selected)).get() == m_currentPage.get();
    m_pages->deleteSelectedPage();
    if (!shown) {
        // The shown page stays the selected one, so its edits still mark it.
        for (int i = 0; i < m_pages->getPageCount(); ++i)
            if (m_pages->getPage(i).get() == m_currentPage.get()) m_pages->Select(i);
        return;
    }
    // The editor must not keep a page that is no longer stored: its edits would be lost.
    m_currentPage = nullptr;
    // The strip is never left empty: deleting the only page puts a blank one in its place. With
    // m_currentPage null, showPage also doesn't redraw a thumbnail for the deleted page.
    if (m_pages->getPageCount() == 0) {
        addNewPage();
        return;
    }
    // The page that moves up into the gap is shown next, or the new last one. Deleting row 2 of 3
    // pages gives min(2, 1) = 1; deleting row 0 stays at 0, which is the former row 1.
    const int next = std::min(int(selected), m_pages->getPageCount() - 1);
    for (long i = m_pages->GetFirstSelected(); i >= 0; i = m_pages->GetNextSelected(i)) m_pages->Select(i, false);
    m_pages->Select(next);
    if (m_currentPage.get() != m_pages->getPage(next).get()) showPage(m_pages->getPage(next));
}

void CCreditsWizard::CEditFadingPage::onPageSelected() {
    const long selected = m_pages->GetFirstSelected();
    if (selected < 0 || selected >= m_pages->getPageCount()) return;
    vesk::P<graphics::CGraphicDocument> page = m_pages->getPage(int(selected));
    // Showing the same page again would restart the fade and reset the view for nothing.
    if (page.get() == m_currentPage.get()) return;
    showPage(page);
}

// Thumbnail redraws from the timer and from page changes both go through here, so the counter
// covers them all.
void CCreditsWizard::CEditFadingPage::rerenderThumbnail(const vesk::P<graphics::CGraphicDocument>& page) {
    m_pages->updateThumbnail(page);
    ++m_thumbnailRenders;
}

void CCreditsWizard::CEditFadingPage::showPage(const vesk::P<graphics::CGraphicDocument>& page) {
    // The page being left is brought up to date now, because the timer only looks at the current
    // page.
    if (m_currentPage) rerenderThumbnail(m_currentPage);
    m_currentPage = page;
    // The layer is taken out while its document is rebuilt and added again below.
    m_editor->removeLayer(m_background.get());
    auto image = vesk::create<graphics::CGraphicImage>();
    image->setSize(100, 100 / m_aspect);
    image->setPosition(0, 0);
    if (m_resultCopy) {
        // The duration goes into a second copy, so the kept one stays as loaded. It matters for a
        // movie background, where the duration decides which moment is shown.
        vesk::P<CCreditsWizardResult> copy = copyCreditsWizardResult(*m_resultCopy);
        copy->setDuration(readDuration());
        // The bitmap belongs to this page from here on, and the one before it is freed.
        m_backgroundBitmap.reset(getPageBackground(*copy));
    }
    // Without a usable picture a new bitmap of 100 by 100 pixels is stretched over the page area
    // instead.
    image->setBitmap(m_backgroundBitmap && m_backgroundBitmap->IsOk() ? *m_backgroundBitmap : wxBitmap(100, 100, 24));
    m_background->clear();
    m_background->addElement(image);
    m_editor->addDocumentLayer(-1, m_background, nullptr, false);
    // The old page fades into the new one.
    // Pages saved with boxes shorter than their texts are shown, and kept, without the overlap.
    if (page) m_editor->growTexts(*page, graphics::CRectD(0, 0, 100, 100 / m_aspect));
    // The document is switched between beginning and running the transition; onTemplateActivated
    // brackets its change the same way.
    m_editor->beginTransition(fade());
    m_editor->setDocument(page);
    m_editor->runTransition();
    // Leaves room around the page: 10 units at each side, 5 above and 15 below. At 16:9 the view
    // is 120 by 76.25 units and reaches from -5 to 71.25 vertically.
    m_editor->setViewArea(graphics::CRectD(-10, -5, 120, 100 / m_aspect + 20));
}

wxBitmap* CCreditsWizard::CEditFadingPage::getPageBackground(const CCreditsWizardResult& result) const {
    // Background 3 takes its picture from the movie; the other kinds are rendered from the image
    // path and colour. The caller owns the bitmap either way.
    if (result.getBackground() != 3)
        return renderBackgroundBitmap(result.getBackground(), m_aspect, result.getImageUri().GetFullPath(),
                                      result.getColor());
    if (!m_preview) return nullptr;
    const double length = m_preview->getMovieLength();
    const int count = m_pages->getPageCount();
    // Without a selection GetFirstSelected gives -1, which counts as the first page.
    const int index = std::max(0L, m_pages->GetFirstSelected());
    // All pages share the duration evenly: 30 seconds over 3 pages give 10 each. The zero for an
    // empty strip avoids a division by zero.
    const double each = count > 0 ? result.getDuration() / count : 0;
    double t = 0;
    // Start credits count from the beginning of the movie, so page index 1 at 10 seconds each
    // shows the picture at 10 seconds.
    if (result.getPosition() == 0) t = std::max(0.0, index * each);
    // End credits count back from the movie's end: in a movie of 120 seconds, index 1 of 3 pages
    // gives 120 - 2 * 10 = 100. If the movie is shorter than the credits the time would be
    // negative, so it stops at 0.
    if (result.getPosition() == 1) t = std::max(0.0, length - (count - index) * each);
    if (std::isfinite(length)) t = std::min(t, length);
    return m_preview->getMoviePicture(t);
}

void CCreditsWizard::CEditFadingPage::onTemplateActivated() {
    const long row = m_templates->GetFirstSelected();
    if (row < 0 || row >= m_templates->getModuleCount() || !m_currentPage) return;
    // Cloned because growing the texts changes the document, and the template in the list must
    // stay as it is.
    vesk::P<graphics::CGraphicDocument> module = m_templates->getModule(int(row))->clone();
    m_editor->growTexts(*module, graphics::CRectD(0, 0, 100, 100 / m_aspect));
    const long selected = m_pages->GetFirstSelected();
    const bool valid = selected >= 0 && selected < m_pages->getPageCount();
    // The question comes only for pages the user has edited; a blank page or an untouched template
    // is replaced at once.
    if (valid && m_pages->isPageModified(int(selected))) {
        const wxString message = localizeWx(
            "med.CCreditsWizard.CEditFadingPage.overwrite.message",
            "You have modified the page. Should the elements be overwritten by the template you have selected?");
        const wxString caption = localizeWx("med.CCreditsWizard.CEditFadingPage.overwrite.caption", "Overwrite elements");
        const int answer = m_question ? m_question(message, caption)
                                      : showMessageBox(message, caption, wxYES_NO | wxICON_QUESTION, this);
        // The answer is compared as a window id, so a presenter has to return wxID_YES and not the
        // style flag wxYES. Any other answer leaves the page as it was.
        if (answer != wxID_YES) return;
    }
    m_editor->beginTransition(fade());
    // The document is emptied and refilled, not replaced, so the editor, the strip and
    // m_currentPage go on sharing one object.
    m_currentPage->clear();
    m_currentPage->addElements(*module);
    m_editor->runTransition();
    // Done after the change, since change notifications from refilling the page would mark it as
    // modified. A later template can then replace this one without a question.
    if (valid) m_pages->setPageModified(int(selected), false);
    m_editor->Refresh();
}

void CCreditsWizard::CEditFadingPage::onDocumentChanged(graphics::components::CNotifyEvent&) {
    m_changedSinceTick = true;
    // An edited text's box grows with it, and what follows moves down.
    if (m_currentPage && m_editor->growTexts(*m_currentPage, graphics::CRectD(0, 0, 100, 100 / m_aspect))) {
        // The boxes have changed size beneath the editor, so its handles must move with them.
        m_editor->updateHandlePositions();
        m_editor->Refresh();
    }
    // The mark goes to the selected row without checking that it holds m_currentPage, which is why
    // deleteSelectedPage selects the shown page again.
    const long selected = m_pages->GetFirstSelected();
    if (selected >= 0 && selected < m_pages->getPageCount()) m_pages->setPageModified(int(selected), true);
}

void CCreditsWizard::CEditFadingPage::onThumbnailTimer() {
    // Ticks without an edit since the last one cost nothing, and the flag is cleared so that one
    // edit leads to one redraw.
    if (m_currentPage && m_changedSinceTick) rerenderThumbnail(m_currentPage);
    m_changedSinceTick = false;
}

double CCreditsWizard::CEditFadingPage::readDuration() const { return readCreditsDuration(m_duration->GetValue()); }

void CCreditsWizard::CEditFadingPage::loadFromResult(CCreditsWizardResult* result) {
    if (!result) return;
    // Kept for every type and before the type check, as showPage takes the background and position
    // from it. For a type other than 1 the strip is left alone, so fading pages survive a detour
    // to another type.
    m_resultCopy = copyCreditsWizardResult(*result);
    if (result->getType() != 1) return;
    // The page edits copies: Cancel must leave the credits item's own pages as they were.
    m_currentPage = nullptr;
    // With m_currentPage null, the first page loaded counts as a new one, and showPage doesn't
    // redraw a thumbnail for a page that has just been cleared.
    m_pages->clearPages();
    for (int i = 0; i < result->getDocumentCount(); ++i) m_pages->addPage(result->getDocument(i)->clone());
    if (m_pages->getPageCount() == 0) addNewPage();
    for (long i = m_pages->GetFirstSelected(); i >= 0; i = m_pages->GetNextSelected(i)) m_pages->Select(i, false);
    m_pages->Select(0);
    // Called directly in case selecting the row sent no event; if it did, the page is already
    // shown and this returns at once.
    onPageSelected();
    // Clamped first because converting a double beyond the range of int is undefined. The fraction
    // is cut, so 12.9 shows as 12. ChangeValue, unlike SetValue, sends no text event.
    m_duration->ChangeValue(wxString::Format("%d", int(std::clamp(result->getDuration(), 0.0, 2147483647.0))));
}

void CCreditsWizard::CEditFadingPage::storeToResult(CCreditsWizardResult* result) {
    if (!result || result->getType() != 1) return;
    // The result's pages are replaced as a whole, so storing repeatedly doesn't pile up
    // duplicates.
    result->clearDocuments();
    // Copies again, so the result never shares a page with the editor that goes on editing it.
    for (int i = 0; i < m_pages->getPageCount(); ++i) {
        vesk::P<graphics::CGraphicDocument> page = m_pages->getPage(i)->clone();
        // Set again on each copy, so a page that was loaded with another content box is stored
        // with the project's ratio.
        page->setContentBox(graphics::CRectD(0, 0, 100, 100 / m_aspect));
        result->addDocument(page);
    }
    result->setDuration(readDuration());
}

void CCreditsWizard::CEditFadingPage::paintLayer(int, graphics::components::IView*,
                                                 const graphics::CPaintContext& context) {
    vesk::P<CSkinManager> skin = vesk::getGlobal<CSkinManager>();
    // The frame is painted through a device context, so a paint context without one is skipped.
    if (!skin || !context.dc) return;
    // Page units become canvas coordinates here, so the frame follows the editor's zoom and
    // scrolling.
    graphics::CRectD frame =
        graphics::CMatrixD::transformRect(context.matrix, graphics::CRectD(0, 0, 100, 100 / m_aspect));
    try {
        const SMargins outset = skin->getMetric(1), margins = skin->getMetric(0);
        // The frame grows outwards by metric 1, while metric 0 supplies the scaling margins of the
        // overlay picture. With an outset of 10 on all sides, a page at (50, 40) of 400 by 225
        // gets a frame at (40, 30) of 420 by 245.
        frame = graphics::CRectD(frame.x - outset.left, frame.y - outset.top, frame.width + outset.left + outset.right,
                                 frame.height + outset.top + outset.bottom);
        const wxBitmap overlay = skin->loadBitmap("creditsoverlay.png")->getBitmap();
        graphics::CImagePainterDC painter(context.dc, 0);
        painter.paint(frame, overlay,
                      graphics::CScaleMargins::fromInts(margins.left, margins.top, margins.right, margins.bottom), 1.0);
    } catch (const std::exception&) {
        // A skin without the frame or its metrics shows the page unframed.
    }
}

}  // namespace med
