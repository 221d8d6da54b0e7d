/*
 * Builds the five credits pages, links them into a path that forks after the background page, and
 * carries the settings between them. Pages don't talk to each other: at a page change the wizard
 * stores them all into one CCreditsWizardResult and loads that into all of them again. The
 * caller's result gets the pages' settings only after RunWizard reports that the user finished.
 */
#include "med/wizards/CreditsWizard.h"

#include <wx/app.h>

#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"
#include "med/wizards/CreditsWizardEditFadingPage.h"
#include "med/wizards/CreditsWizardEditScrollingPage.h"
#include "med/wizards/CreditsWizardSelectPages.h"

namespace med {

CCreditsWizard::CCreditsWizard(wxWindow* parent, ICreditsWizardImagePreviewListener* preview) {
    // wxWidgets creates the Help button together with the window, so this style has to be set
    // before create.
    SetExtraStyle(GetExtraStyle() | wxWIZARD_EX_HELPBUTTON);
    create(parent, kWizardId, localizeWx("med.CCreditsWizard.title", "Create credit pages"), wxNullBitmap,
           wxDefaultPosition, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxWANTS_CHARS);
    setNextLabel(localizeWx("med.CCreditsWizard.nextbutton", "&Next >"));
    setBackLabel(localizeWx("med.CCreditsWizard.prevbutton", "< &Back"));
    setHelpLabel(localizeWx("med.CCreditsWizard.helpbutton", "&Help"));
    setCancelLabel(localizeWx("med.CCreditsWizard.cancelbutton", "&Cancel"));
    setFinishLabel(localizeWx("med.CCreditsWizard.finishbutton", "&Create"));
    SetBorder(-5);

    m_pPositionPage = new CSelectPositionPage(this);
    m_pTypePage = new CSelectTypePage(this);
    m_pBackgroundPage = new CSelectBackgroundPage(this);
    m_pScrollingPage = new CEditScrollingPage(this, preview);
    m_pFadingPage = new CEditFadingPage(this, preview);
    // The background page stores before the scrolling page, which reads its direction.
    m_pages = {m_pPositionPage, m_pTypePage, m_pBackgroundPage, m_pScrollingPage, m_pFadingPage};

    m_pPositionPage->setNext(m_pTypePage);
    m_pTypePage->setPrev(m_pPositionPage);
    m_pTypePage->setNext(m_pBackgroundPage);
    m_pBackgroundPage->setPrev(m_pTypePage);
    // Type 0 continues with the scrolling editor and type 1 with the fading one; both lead back to
    // the background page.
    m_pBackgroundPage->setNextPageForType(0, m_pScrollingPage);
    m_pScrollingPage->setPrev(m_pBackgroundPage);
    m_pBackgroundPage->setNextPageForType(1, m_pFadingPage);
    m_pFadingPage->setPrev(m_pBackgroundPage);

    Bind(wxEVT_WIZARD_HELP, &CCreditsWizard::onHelpEvent, this, kWizardId);
    if (vesk::P<CSkinManager> skin = vesk::getGlobal<CSkinManager>()) skin->skinWindow(this);
}

CCreditsWizard::~CCreditsWizard() {
    // Clearing m_pages deletes no page, as it holds plain pointers.
    m_pStartCredits = nullptr;
    m_pEndCredits = nullptr;
    m_pages.clear();
}

bool CCreditsWizard::runNew(const vesk::P<CCreditsWizardResult>& startCredits,
                            const vesk::P<CCreditsWizardResult>& endCredits, CCreditsWizardResult* result) {
    return runWizard(startCredits, endCredits, result, false);
}

// In edit mode result must not be null, as its type picks the first page before anything else
// happens.
bool CCreditsWizard::runWizard(const vesk::P<CCreditsWizardResult>& startCredits,
                               const vesk::P<CCreditsWizardResult>& endCredits, CCreditsWizardResult* result,
                               bool editMode) {
    wxWizardPage* first = m_pPositionPage;
    if (editMode) {
        first = result->getType() == 0   ? static_cast<wxWizardPage*>(m_pScrollingPage)
                : result->getType() == 1 ? m_pFadingPage
                                         : nullptr;
        // Nothing is shown for a type without an editor page.
        if (!first) return false;
    }
    m_pStartCredits = startCredits;
    m_pEndCredits = endCredits;
    if (GetParent()) CentreOnParent(wxBOTH);
    if (editMode) {
        // An edit run skips the type page, where a new run loads the existing credits, so the
        // pages are filled here.
        loadAll(result);
        if (wxTheApp) wxTheApp->Yield(true);
        showBackButton(false);
        setFinishLabel(localizeWx("med.CCreditsWizard.ok", "Ok"));
        // Nothing puts the fields, links and buttons back afterwards, so a wizard that ran in edit
        // mode stays in this form.
        for (wxWizardPage* page :
             {static_cast<wxWizardPage*>(m_pFadingPage), static_cast<wxWizardPage*>(m_pScrollingPage)}) {
            if (!page) continue;
            for (const char* name : {"m_staticText156", "DurationTextField", "m_staticText157"})
                if (wxWindow* control = wxWindow::FindWindowByName(name, page)) control->Hide();
            if (auto* xrcPage = dynamic_cast<CXrcHelpWizardPage*>(page)) xrcPage->setPrev(nullptr);
        }
    }
    const bool finished = RunWizard(first);
    if (finished) storeAll(result);
    return finished;
}

void CCreditsWizard::storeAll(CCreditsWizardResult* result) {
    // The fading page stores only into a result whose type is already 1, so the type has to be in
    // the result before that page's turn.
    for (ICreditsWizardPage* page : m_pages) page->storeToResult(result);
}

void CCreditsWizard::loadAll(CCreditsWizardResult* result) {
    for (ICreditsWizardPage* page : m_pages) page->loadFromResult(result);
}

void CCreditsWizard::onPageChanged(wxWizardEvent& event) {
    CDivadAvidavWizard::onPageChanged(event);
    // Only a forward step onto the type page loads the existing credits, since the position has
    // just been chosen. Coming back to it takes the other path, which keeps what the user has
    // entered.
    if (event.GetPage() == m_pTypePage && event.GetDirection()) {
        const bool end = m_pPositionPage->isEndPosition();
        vesk::P<CCreditsWizardResult> existing = end ? m_pEndCredits : m_pStartCredits;
        // For example, end credits that don't exist yet start from a new result with position 1.
        if (!existing) {
            existing = createCreditsWizardResult();
            existing->setPosition(end ? 1 : 0);
        }
        loadAll(existing.get());
        return;
    }
    // Passing one temporary result through all pages gives each of them the current choices of the
    // others, such as the background the fading page draws. The result is gone after this call, so
    // a page must copy what it wants to keep.
    vesk::P<CCreditsWizardResult> carried = createCreditsWizardResult();
    storeAll(carried.get());
    loadAll(carried.get());
}

void CCreditsWizard::onPageChanging(wxWizardEvent& event) {
    CDivadAvidavWizard::onPageChanging(event);
    if (event.GetPage() == m_pBackgroundPage && !m_pBackgroundPage->isComplete()) event.Veto();
}

void CCreditsWizard::onHelpEvent(wxWizardEvent& event) {
    // A page of another class has no help id, so the cast gives null and no help opens.
    auto* page = dynamic_cast<CXrcHelpWizardPage*>(event.GetPage());
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    if (page && app) app->showHelp(page->getHelpId());
}

}  // namespace med
