/*
 * Runs a wizard dialog: a row with an optional bitmap and the current page, above a row of
 * buttons. The button handlers lead to showPage(), which sends a changing event through the old
 * page, swaps the pages and sends a changed event through the new one. Those events rise to the
 * wizard, where its handlers call the hooks of the pages. Pages sit directly in the row, or are
 * placed by a separate sizer once something has been inserted into it. create() must come before
 * showing a page, and the first page shown fixes the size settings.
 */
#include "common/dialog/wx/Wizard.h"

#include <algorithm>
#include <set>

#include <wx/app.h>
#include <wx/settings.h>
#include <wx/statline.h>

#include "common/dialog/wx/WorkArea.h"
#include "common/skin/SkinnedMessageDialog.h"
#include "vesk/Exception.h"
#include "vesk/LogManager.h"
#include "wxutil/DialogTexts.h"

namespace common::dialog::wx {

// ---- page-area sizer

wxWizardSizer::wxWizardSizer(CWizard* owner) : m_owner(owner) {}

wxSizerItem* wxWizardSizer::Insert(size_t index, wxSizerItem* item) {
    // One insertion switches the wizard to sizer mode: from now on pages are placed by this sizer
    // and no longer added to the row one at a time.
    m_owner->m_usingSizer = true;
    // Counted for the layout without appearing.
    if (item->IsWindow()) item->GetWindow()->wxWindowBase::Show(true);
    return wxSizer::Insert(index, item);
}

// Takes back the shown mark that Insert() set for measuring. The base class call changes the flag
// without touching the native window.
void wxWizardSizer::hidePages() {
    for (wxSizerItem* item : GetChildren())
        if (item->IsWindow()) item->GetWindow()->wxWindowBase::Show(false);
}

// Pages other than the current one keep their old rectangle, so showPage() calls this again after
// each switch.
void wxWizardSizer::RecalcSizes() {
    if (m_owner->m_page) m_owner->m_page->SetSize(wxRect(m_position, m_size));
}

wxSize wxWizardSizer::CalcMin() { return m_owner->GetPageSize(); }

// Measures the pages that follow the child through its links, since these need not have been
// inserted into the sizer. The child's own size is left to the caller.
wxSize wxWizardSizer::siblingSize(wxSizerItem* child) {
    wxSize largest;
    if (!child->IsWindow()) return largest;
    wxWizardPage* page = dynamic_cast<wxWizardPage*>(child->GetWindow());
    if (!page) return largest;
    // Links may form a ring; every page counts once.
    std::set<wxWizardPage*> seen{page};
    // The insertion fails for a page already seen: with A to B to C to B, the walk ends at the
    // second B.
    for (wxWizardPage* next = page->GetNext(); next && seen.insert(next).second; next = next->GetNext())
        if (next->GetSizer()) largest.IncTo(next->GetSizer()->CalcMin());
    return largest;
}

wxSize wxWizardSizer::GetMaxChildSize() {
    if (m_childSize.x != -1 && m_childSize.y != -1) return m_childSize;
    wxSize largest;
    for (wxSizerItem* child : GetChildren()) {
        largest.IncTo(child->CalcMin());
        largest.IncTo(siblingSize(child));
    }
    // Kept only after the first page has been shown; before that, pages may still be added and the
    // result must be computed afresh.
    if (m_owner->m_started) m_childSize = largest;
    return largest;
}

// ---- wizard

wxIMPLEMENT_DYNAMIC_CLASS(CWizard, wxDialog);

wxBEGIN_EVENT_TABLE(CWizard, wxDialog)
    EVT_BUTTON(wxID_CANCEL, CWizard::onCancel)
    EVT_BUTTON(wxID_BACKWARD, CWizard::onBackNext)
    EVT_BUTTON(wxID_FORWARD, CWizard::onBackNext)
    EVT_BUTTON(wxID_HELP, CWizard::onHelp)
    EVT_BUTTON(wxID_APPLY, CWizard::onFinish)
    EVT_WIZARD_PAGE_CHANGED(wxID_ANY, CWizard::onWizardEvent)
    EVT_WIZARD_PAGE_CHANGING(wxID_ANY, CWizard::onWizardEvent)
    EVT_WIZARD_CANCEL(wxID_ANY, CWizard::onWizardCancelEvent)
    EVT_WIZARD_FINISHED(wxID_ANY, CWizard::onWizardFinishedEvent)
    EVT_WIZARD_HELP(wxID_ANY, CWizard::onWizardEvent)
wxEND_EVENT_TABLE()

CWizard::CWizard() = default;

CWizard::~CWizard() {
    // Never handed to the page row: the sizer is still ours.
    if (!m_sizerHandedOver) delete m_sizerPage;
}

// The wx screen types are ordered by size, so anything smaller than a PDA counts as well.
bool CWizard::isPdaScreen() { return wxSystemSettings::GetScreenType() <= wxSYS_SCREEN_PDA; }

bool CWizard::create(wxWindow* parent, wxWindowID id, const wxString& title, const wxBitmap& bitmap,
                     const wxPoint& pos, long style) {
    const bool created = wxDialog::Create(parent, id, title, pos, wxDefaultSize, style,
                                          wxASCII_STR(wxDialogNameStr));
    m_posWizard = pos;
    m_bitmap = bitmap;
    m_modified = false;
    m_modifiedLock = 0;
    // The labels must be set before the layout is built, because createButtons() reads them.
    m_finishLabel = localizeWx("common.dialog.wx.CWizard.finish", "&Finish");
    m_nextLabel = localizeWx("common.dialog.wx.CWizard.next", "&Next >");
    m_backLabel = localizeWx("common.dialog.wx.CWizard.back", "< &Back");
    m_helpLabel = localizeWx("common.dialog.wx.CWizard.help", "&Help");
    m_cancelLabel = localizeWx("common.dialog.wx.CWizard.cancel", "&Cancel");
    buildLayout();
    // wx tries bound handlers before the event table, so the page hooks run ahead of the table's
    // entries for the same events.
    Bind(wxEVT_WIZARD_PAGE_CHANGED, &CWizard::onPageChanged, this, wxID_ANY);
    Bind(wxEVT_WIZARD_PAGE_CHANGING, &CWizard::onPageChanging, this, id);
    return created;
}

void CWizard::buildLayout() {
    // The Back button doubles as the mark that the layout exists; a second call would build
    // everything twice.
    if (m_btnBack) return;
    auto* windowSizer = new wxBoxSizer(wxVERTICAL);
    auto* mainColumn = new wxBoxSizer(wxVERTICAL);
    // The border of 5 applies through wxALL, so on a small screen it has no effect.
    windowSizer->Add(mainColumn, 1, isPdaScreen() ? wxEXPAND : wxALL | wxEXPAND, 5);
    addBitmapRow(mainColumn);
    if (!isPdaScreen()) addSeparatorLine(mainColumn);
    buildButtonRow(mainColumn);
    SetSizer(windowSizer);
}

void CWizard::addBitmapRow(wxBoxSizer* mainColumn) {
    m_sizerBmpAndPage = new wxBoxSizer(wxHORIZONTAL);
    mainColumn->Add(m_sizerBmpAndPage, 1, wxEXPAND);
    mainColumn->Add(0, 5, 0, wxEXPAND);
    if (m_bitmap.IsOk()) {
        m_statbmp = new wxStaticBitmap(this, wxID_ANY, m_bitmap);
        m_sizerBmpAndPage->Add(m_statbmp, 0, wxALL, 5);
        m_sizerBmpAndPage->Add(5, 0, 0, wxEXPAND);
    }
    // Created here but not yet added to the row. showPage() hands it over if it is used; until
    // then the wizard has to delete it.
    m_sizerPage = new wxWizardSizer(this);
}

void CWizard::addSeparatorLine(wxBoxSizer* mainColumn) {
    mainColumn->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxALL, 5);
    mainColumn->Add(0, 5, 0, wxEXPAND);
}

void CWizard::buildButtonRow(wxBoxSizer* mainColumn) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // wx refuses right alignment beside wxEXPAND; the expanding row holds its buttons on the right.
    mainColumn->Add(row, 0, wxEXPAND, 0);
    createButtons();
    // A page's isNextEnabled() governs a single button: Finish when there is one, otherwise Next.
    if (!m_btnFinish) m_btnNext->Bind(wxEVT_UPDATE_UI, &CWizard::onUpdateNextUI, this);
    if (m_btnHelp) row->Add(m_btnHelp, 0, wxALL, 5);
    // The stretching spacer keeps Help on the left and pushes the other buttons to the right.
    row->Add(0, 0, 1, wxEXPAND, 0);
    addBackNext(row);
    if (m_btnFinish) {
        row->Add(m_btnFinish, 0, wxALL, 5);
        m_btnFinish->Bind(wxEVT_UPDATE_UI, &CWizard::onUpdateNextUI, this);
    }
    row->Add(m_btnCancel, 0, wxALL, 5);
}

void CWizard::addBackNext(wxBoxSizer* buttonRow) {
    auto* pair = new wxBoxSizer(wxHORIZONTAL);
    buttonRow->Add(pair, 0, wxALL, 5);
    pair->Add(m_btnBack);
    pair->Add(0, 0, 0, wxEXPAND);
    pair->Add(m_btnNext);
}

// Tab order follows creation order, so Next comes first although Back stands to its left. Help and
// Finish depend on extra style bits, which must be set before create(); without them the pointers
// stay null and later code tests for that.
void CWizard::createButtons() {
    const long small = isPdaScreen() ? wxBU_EXACTFIT : 0;
    m_btnNext = new wxButton(this, wxID_FORWARD, m_nextLabel);
    m_btnCancel = new wxButton(this, wxID_CANCEL, m_cancelLabel, wxDefaultPosition, wxDefaultSize, small);
    if (GetExtraStyle() & wxWIZARD_EX_HELPBUTTON)
        m_btnHelp = new wxButton(this, wxID_HELP, m_helpLabel, wxDefaultPosition, wxDefaultSize, small);
    m_btnBack = new wxButton(this, wxID_BACKWARD, m_backLabel, wxDefaultPosition, wxDefaultSize, small);
    if (GetExtraStyle() & kFinishButtonStyle)
        m_btnFinish = new wxButton(this, wxID_APPLY, m_finishLabel, wxDefaultPosition, wxDefaultSize, small);
}

bool CWizard::RunWizard(wxWizardPage* firstPage) {
    if (!firstPage) return false;
    m_modified = false;
    showPage(firstPage, true);
    // Tells forwardEvent() not to destroy the dialog when it ends, because it is still used after
    // ShowModal().
    m_wasModal = true;
    const int result = ShowModal();
    // Finishing has already cleared the current page and told it through the changing event. A
    // page that is still set, as after Cancel, hears here that it is being left.
    if (m_page) guarded([&] { notifyPageLeave(m_page, result == wxID_OK); });
    return result == wxID_OK;
}

// Page size, border and fitting count until the first page is shown; later calls are ignored.
void CWizard::SetPageSize(const wxSize& size) {
    if (!m_started) m_sizePage = size;
}

void CWizard::SetBorder(int border) {
    if (!m_started) m_border = border;
}

void CWizard::FitToPage(const wxWizardPage* firstPage) {
    if (m_started) return;
    std::set<const wxWizardPage*> seen;
    // Follows the links and stops at a page already seen. The size only grows, so a larger one set
    // earlier stays.
    for (const wxWizardPage* page = firstPage; page && seen.insert(page).second; page = page->GetNext())
        m_sizePage.IncTo(page->GetBestSize());
}

// Each step can only enlarge the size. With a requested page of 400 x 200 and a bitmap 300 high,
// 270 x 270 becomes 400 x 270 and then 400 x 300.
wxSize CWizard::GetPageSize() const {
    wxSize size(270, 270);
    if (isPdaScreen()) {
        size = wxSize(wxSystemSettings::GetMetric(wxSYS_SCREEN_X) / 2, wxSystemSettings::GetMetric(wxSYS_SCREEN_Y) / 2);
    }
    size.IncTo(m_sizePage);
    if (m_statbmp) size.IncTo(wxSize(0, m_bitmap.GetHeight()));
    if (m_usingSizer) size.IncTo(m_sizerPage->GetMaxChildSize());
    return size;
}

wxSizer* CWizard::GetPageAreaSizer() const { return m_sizerPage; }

// Every page change and the normal end of the wizard pass through here. A null page means finish;
// false is returned when the old page's changing event was vetoed, with nothing changed on screen.
bool CWizard::showPage(wxWizardPage* page, bool forward) {
    if (!m_started && m_usingSizer && !m_sizerHandedOver) {
        m_sizerBmpAndPage->Add(m_sizerPage, 1, wxALL | wxEXPAND, m_border);
        // The row now owns the sizer and deletes it, so the destructor must leave it alone.
        m_sizerHandedOver = true;
        m_sizerPage->hidePages();
    }
    if (m_page) {
        wxWizardEvent changing(wxEVT_WIZARD_PAGE_CHANGING, GetId(), forward, m_page);
        // A veto counts only if some handler processed the event.
        if (m_page->GetEventHandler()->ProcessEvent(changing) && !changing.IsAllowed()) return false;
        m_page->Hide();
        // Detaching leaves the page alive as a child window, so it can be added again when the
        // user comes back.
        if (!m_usingSizer) m_sizerBmpAndPage->Detach(m_page);
    }
    m_page = page;
    if (!m_page) {
        if (IsModal()) {
            EndModal(wxID_OK);
        } else {
            SetReturnCode(wxID_OK);
            Hide();
        }
        wxWizardEvent finished(wxEVT_WIZARD_FINISHED, GetId(), false, nullptr);
        GetEventHandler()->ProcessEvent(finished);
        return true;
    }
    m_page->TransferDataToWindow();
    if (m_usingSizer) {
        // The new page was not current during earlier layouts and has to get its rectangle now.
        m_sizerPage->RecalcSizes();
    } else {
        m_sizerBmpAndPage->Add(m_page, 1, wxALL | wxEXPAND, m_border);
        m_sizerBmpAndPage->SetItemMinSize(m_page, GetPageSize());
    }
    updateButtons();
    // Next is made the default again on each page, so Enter goes on. A replacement that is not a
    // wxButton is set through the dialog.
    if (auto* next = dynamic_cast<wxButton*>(m_btnNext))
        next->SetDefault();
    else if (m_btnNext)
        SetDefaultItem(m_btnNext);
    // Sent before the page is shown, so its hooks can fill it while it is still hidden.
    wxWizardEvent changed(wxEVT_WIZARD_PAGE_CHANGED, GetId(), forward, m_page);
    m_page->GetEventHandler()->ProcessEvent(changed);
    m_page->Show();
    m_page->SetFocus();
    if (!m_usingSizer) {
        m_sizerBmpAndPage->Layout();
    } else {
        // A button that re-lays out the wizard while its label changes (the editor's skinned ones do)
        // did so while no page was shown, leaving the page area empty and the button row on top.
        Layout();
    }
    if (!m_started) {
        m_started = true;
        if (!isPdaScreen()) {
            // The first page sets the minimum size, then the dialog is fitted, and centring comes
            // last because it needs the final size. A position given by the caller is not centred.
            GetSizer()->SetSizeHints(this);
            fitOnWorkArea();
            if (m_posWizard == wxDefaultPosition) CentreOnScreen(wxBOTH);
            // Once shown the frame is known: fitted again when it was guessed wrong.
            fitAgainWhenShown(this, m_posWizard != wxDefaultPosition, [this](bool resized) {
                if (resized && m_posWizard == wxDefaultPosition) CentreOnScreen(wxBOTH);
            });
        }
    }
    return true;
}

void CWizard::fitOnWorkArea() {
    // The whole dialog, its buttons included, stays in reach; a place given by the caller is kept as far
    // as the work area allows.
    common::dialog::wx::fitOnWorkArea(this, m_posWizard != wxDefaultPosition);
}

void CWizard::updateButtons() {
    if (!m_page) return;
    if (m_btnBack) m_btnBack->Enable(HasPrevPage(m_page) && !m_backDisabled);
    if (m_btnFinish) {
        if (m_btnNext) m_btnNext->Enable(HasNextPage(m_page));
        m_btnFinish->Enable(canFinish(m_modified));
    } else if (m_btnNext) {
        // Next on the last page finishes the wizard.
        m_btnNext->SetLabel(HasNextPage(m_page) ? m_nextLabel : m_finishLabel);
    }
}

void CWizard::onBackNext(wxCommandEvent& event) {
    guarded([&] {
        // Applies to Back as well as Next: a page that fails validation or cannot store its data
        // stays.
        if (!m_page || !m_page->Validate() || !m_page->TransferDataFromWindow()) return;
        const bool forward = event.GetEventObject() == m_btnNext;
        // On the last page GetNext() is null, which makes showPage() finish the wizard.
        showPage(forward ? m_page->GetNext() : m_page->GetPrev(), forward);
    });
}

void CWizard::onFinish(wxCommandEvent&) {
    // The current page can still refuse through the changing event.
    guarded([&] { showPage(nullptr, true); });
}

void CWizard::onCancel(wxCommandEvent&) {
    guarded([&] {
        wxWizardEvent cancel(wxEVT_WIZARD_CANCEL, GetId(), false, m_page);
        // Sent to the page first, so it can refuse before the event rises to the wizard's own
        // confirmation.
        wxEvtHandler* handler = m_page ? m_page->GetEventHandler() : GetEventHandler();
        if (handler->ProcessEvent(cancel) && !cancel.IsAllowed()) return;
        if (IsModal()) {
            EndModal(wxID_CANCEL);
        } else {
            SetReturnCode(wxID_CANCEL);
            Hide();
        }
    });
}

void CWizard::onHelp(wxCommandEvent&) {
    guarded([&] {
        if (!m_page) return;
        wxWizardEvent help(wxEVT_WIZARD_HELP, GetId(), true, m_page);
        m_page->GetEventHandler()->ProcessEvent(help);
    });
}

void CWizard::onUpdateNextUI(wxUpdateUIEvent& event) {
    if (!m_page) return;
    // Pages of other classes have no say, and the button stays enabled for them.
    CWizardPageBase* page = dynamic_cast<CWizardPageBase*>(m_page);
    // Asked on every idle pass: a failing page is logged, never boxed, and keeps Next off.
    try {
        event.Enable(page ? page->isNextEnabled() : true);
    } catch (...) {
        vesk::getGlobal<vesk::ILogManager>()->error(vesk::String("common"), fromWx(describeCurrentError()));
        event.Enable(false);
    }
}

// Must be called from inside a catch block: it throws the current exception again to learn its
// type, and without one the program would terminate.
wxString CWizard::describeCurrentError() {
    try {
        throw;
    } catch (const vesk::CException& e) {
        return toWx(e.getText());
    } catch (const std::exception& e) {
        return wxString::FromUTF8(e.what());
    } catch (...) {
        return localizeWx("common.dialog.wx.CWizard.unknownerror", "Unknown error");
    }
}

void CWizard::showHookError(const wxString& text) {
    common::skin::CSkinnedMessageDialog box(nullptr, this, text, GetTitle(), wxOK | wxICON_ERROR | wxCENTRE);
    box.ShowModal();
}

void CWizard::reportHookError() {
    wxString text;
    // Reading the text of an exception can itself throw, so a fixed text stands ready.
    try {
        text = describeCurrentError();
    } catch (...) {
        text = localizeWx("common.dialog.wx.CWizard.unknownerror", "Unknown error");
    }
    try {
        // Logged before the box is shown, so the record exists even if the box fails.
        vesk::getGlobal<vesk::ILogManager>()->error(vesk::String("common"), fromWx(text));
        showHookError(text);
    } catch (...) {
        // Nothing more can be told; the wizard goes on.
    }
}

void CWizard::forwardEvent(wxWizardEvent& event) {
    // Without the blocking style a skipped event rises to the parent by itself. With it the event
    // would stop at the dialog, so it is offered to the parent by hand and skipped if nobody takes
    // it.
    if (!(GetExtraStyle() & wxWS_EX_BLOCK_EVENTS)) {
        event.Skip();
    } else if (wxWindow* parent = GetParent(); !parent || !parent->GetEventHandler()->ProcessEvent(event)) {
        event.Skip();
    }
    const wxEventType type = event.GetEventType();
    // A wizard that was not run modally removes itself once it is finished or cancelled, unless
    // the event was vetoed.
    if (!m_wasModal && event.IsAllowed() && (type == wxEVT_WIZARD_FINISHED || type == wxEVT_WIZARD_CANCEL))
        Destroy();
}

void CWizard::onWizardEvent(wxWizardEvent& event) { forwardEvent(event); }

void CWizard::onWizardCancelEvent(wxWizardEvent& event) {
    forwardEvent(event);
    bool allowed = false;
    // The parent has been asked by now. A confirmation that throws counts as a refusal, and
    // clearing the skip flag marks the event as processed, without which onCancel() would ignore
    // the veto.
    if (!guarded([&] { allowed = confirmCancel(m_modified); }) || !allowed) {
        event.Veto();
        event.Skip(false);
    }
}

void CWizard::onWizardFinishedEvent(wxWizardEvent& event) {
    forwardEvent(event);
    bool allowed = false;
    if (!guarded([&] { allowed = canFinish(m_modified); }) || !allowed) {
        event.Veto();
        event.Skip(false);
    }
}

void CWizard::onPageChanging(wxWizardEvent& event) {
    wxWizardPage* page = event.GetPage();
    if (!page) return;
    const bool forward = event.GetDirection();
    bool leave = false;
    const bool ran = guarded([&] {
        // The question comes before any notice: a page that refuses hears nothing of leaving, and
        // the target page is not prepared. The event is not skipped, so showPage() sees the veto.
        leave = canLeavePage(page, forward);
        if (!leave) return;
        notifyPageLeave(page, forward);
        onPageShown(forward ? page->GetNext() : page->GetPrev(), forward);
    });
    // A failing hook keeps the wizard on its page.
    if (!ran || !leave) event.Veto();
}

void CWizard::onPageChanged(wxWizardEvent& event) {
    // The first page has no changing event before it, so this is where its hook is called.
    if (event.GetPage()) guarded([&] { onPageShown(event.GetPage(), event.GetDirection()); });
}

void CWizard::onPageShown(wxWizardPage* page, bool forward) {
    // The cast also gives null for a null page, as when the direction leads past the last one.
    CWizardPageBase* base = dynamic_cast<CWizardPageBase*>(page);
    if (!base) return;
    if (wxWindow* focus = base->getFocusWindow()) focus->SetFocus();
    base->onShown(forward);
}

void CWizard::notifyPageLeave(wxWizardPage* page, bool forward) {
    if (CWizardPageBase* base = dynamic_cast<CWizardPageBase*>(page)) base->onLeave(forward);
}

bool CWizard::canLeavePage(wxWizardPage* page, bool forward) {
    CWizardPageBase* base = dynamic_cast<CWizardPageBase*>(page);
    return !base || base->canLeave(forward);
}

bool CWizard::confirmCancel(bool) { return true; }
bool CWizard::canFinish(bool) { return true; }
void CWizard::onModified() {}

// Locks nest: two locks need two unlocks before setModified() works again.
void CWizard::lockModified() { ++m_modifiedLock; }

void CWizard::unlockModified() {
    // Held at 0 after a surplus unlock; at -1 the next lock would only reach 0 and block nothing.
    if (--m_modifiedLock <= 0) m_modifiedLock = 0;
}

void CWizard::updateTitleMark() {
    wxString title = GetTitle();
    if (title.empty()) return;
    // The star is read back from the title itself, so "Setup" becomes "Setup*" once, however often
    // this runs, and "Setup" again when the flag is cleared.
    const bool marked = title.Last() == '*';
    if (m_modified && !marked) title += "*";
    if (!m_modified && marked) title.RemoveLast();
    SetTitle(title);
}

void CWizard::setNextLabel(const wxString& text) {
    // Stored as well as shown, because without a Finish button updateButtons() writes the label
    // again on each page change.
    m_nextLabel = text;
    if (m_btnNext) m_btnNext->SetLabel(text);
}

void CWizard::setBackLabel(const wxString& text) {
    m_backLabel = text;
    if (m_btnBack) m_btnBack->SetLabel(text);
}

void CWizard::setCancelLabel(const wxString& text) {
    m_cancelLabel = text;
    if (m_btnCancel) m_btnCancel->SetLabel(text);
}

void CWizard::setFinishLabel(const wxString& text) {
    m_finishLabel = text;
    if (m_btnFinish) m_btnFinish->SetLabel(text);
}

void CWizard::setHelpLabel(const wxString& text) {
    m_helpLabel = text;
    if (m_btnHelp) m_btnHelp->SetLabel(text);
}

void CWizard::setNextDisabled(bool disabled) {
    m_nextDisabled = disabled;
    if (m_btnNext) m_btnNext->Enable(!disabled);
}

void CWizard::setCancelDisabled(bool disabled) {
    m_cancelDisabled = disabled;
    if (m_btnCancel) m_btnCancel->Enable(!disabled);
}

void CWizard::setBackDisabled(bool disabled) {
    m_backDisabled = disabled;
    if (!m_btnBack) return;
    // With a page showing, lifting the block is not enough: there must also be a page to go back
    // to.
    m_btnBack->Enable(m_page ? HasPrevPage(m_page) && !disabled : !disabled);
}

void CWizard::showBackButton(bool show) {
    if (m_btnBack) m_btnBack->Show(show);
}

// ---- pages

CWizardPageBase::CWizardPageBase(CWizard* wizard, const wxBitmap& bitmap, const wxString& resource)
    : m_wizard(wizard), m_resource(resource) {
    wxPanel::Create(wizard, wxID_ANY);
    m_bitmap = wxBitmapBundle(bitmap);
    // A page stays hidden until showPage() reaches it.
    Hide();
    if (wizard) wizard->m_pages.push_back(this);
}

void CWizardPageBase::setModified(bool modified) {
    // While locked, changes are dropped and not remembered for later, so controls can be filled by
    // code without marking the wizard as modified.
    if (!m_wizard || m_wizard->m_modifiedLock > 0) return;
    m_wizard->m_modified = modified;
    m_wizard->updateTitleMark();
    // Called after the flag and title are up to date, and for setting the flag but not for
    // clearing it.
    if (modified) m_wizard->onModified();
}

}  // namespace common::dialog::wx
