/*
 * Shows a list of Ken Burns movements beside a looping preview. The constructor loads the layout,
 * and init() must follow separately: it calls the virtual createList(), whose override a base
 * constructor could not reach. Selecting a row stops the preview and starts a one-shot timer; when
 * that fires, the tracklists for the movement are built and played. The random variant puts check
 * boxes in the list, and its selectKenBurns() runs the dialog modally and hands back the ticked
 * movements.
 */
#include "med/effects/SelectKenBurnsDialog.h"
#include "med/controls/ElementDialogSupport.h"

#include <wx/dc.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include "med/services/DivadAvidavApp.h"
#include "wxutil/EditorError.h"
#include "med/services/Helpers.h"
#include "med/services/MessageBox.h"
#include "med/services/SkinManager.h"
#include "med/controls/EditorControls.h"
#include "med/effects/KenBurnsTemplates.h"
#include "med/timeline/TracklistSlideshowXmlWriter.h"
#include "med/controls/WizardHeaderPanel.h"
#include "med/controls/WizardPageSkin.h"
#include "moviedisc/wx/preview/OverlayPreviewPanel.h"
#include "wxutil/Utils.h"

namespace med {

namespace {

// The trailing separator is kept so that the URI ends like a folder.
wxString folderUri(const wxFileName& folder) {
    return wxutil::pathToURI(folder.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR));
}

}  // namespace

CSelectKenBurnsDialogBase::CSelectKenBurnsDialogBase(wxWindow* parent) {
    // The layout is the one named for random transitions, which is why the category box is hidden
    // below and init() sets its own title.
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "med.SelectRandomTransitionsDialog"))
        throw CError(CError::kMissingResource, "The layout file has no dialog med.SelectRandomTransitionsDialog.");
    skinWizardWindow(this);
    if (wxWindow* category = FindWindow("CategoryCombo")) category->Hide();
    Bind(wxEVT_BUTTON, &CSelectKenBurnsDialogBase::onOk, this, XRCID("OkButton"));
    // Any result other than wxID_OK makes selectKenBurns() return false and leave the caller's
    // selection alone.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_ABORT); }, XRCID("AbortButton"));
    escapeActsAs(this, "AbortButton");
    Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { onListSelected(); }, kListId);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { onKenBurnsTimer(); }, kTimerId);
}

// The timer is no window, so it is deleted here. The preview panel is a child window that
// wxWidgets destroys; it is only stopped, before the object it knows as its painter listener goes
// away.
CSelectKenBurnsDialogBase::~CSelectKenBurnsDialogBase() {
    if (m_pSelectKenBurnsTimer) m_pSelectKenBurnsTimer->Stop();
    delete m_pSelectKenBurnsTimer;
    if (m_pAnimationPanel) m_pAnimationPanel->stop();
}

void CSelectKenBurnsDialogBase::init() {
    m_pOverlayBitmap = nullptr;
    auto* listPanel = XRCCTRL(*this, "ListboxPanel", wxPanel);
    auto* previewPanel = XRCCTRL(*this, "PreviewPanel", wxPanel);
    if (!listPanel || !previewPanel) throw CError(CError::kMissingResource, "The Ken Burns dialog lacks its panels.");
    listPanel->SetMinSize(wxSize(scaleForDpi(250), listPanel->GetSize().y));
    // Must come before fillList(), which writes to m_pList.
    m_pList = createList(listPanel, kListId);
    listPanel->GetSizer()->Add(m_pList, 1, wxEXPAND, 0);
    m_pAnimationPanel = new moviedisc::wx::preview::CwxOverlayPreviewPanel(previewPanel, wxID_ANY);
    m_pAnimationPanel->stopAndReset(false);
    m_pAnimationPanel->setBorder(2);
    m_pAnimationPanel->setControlsAlwaysVisible(true);
    m_pAnimationPanel->setAdaptiveFrameDrop(false);
    m_pAnimationPanel->setLoop(true);
    m_pAnimationPanel->setOverlayPainterListener(this);
    m_pAnimationPanel->setAspectRatio(16.0 / 9.0);
    previewPanel->GetSizer()->Add(m_pAnimationPanel, 1, wxEXPAND, 0);
    fillList();
    Layout();
    // The cast gives null when the layout has no such panel, and the dialog then goes without the
    // heading.
    if (auto* header = dynamic_cast<CWizardHeaderPanel*>(FindWindow("HeaderPanel"))) {
        header->setTitle(localizeWx("med.CSelectKenBurnsDialogBase.firstlabel", "Select random Ken Burns"));
        header->setDescription(localizeWx("med.CSelectKenBurnsDialogBase.secondlabel",
                                          "Please select the Ken Burns, that will be used for the random Ken Burns mode."));
        header->setBitmap(wizardSkinBitmap("48x48_top_order.png"));
    }
    // Until the timer exists setMovieKenBurns() just remembers the movement and starts no preview.
    m_pSelectKenBurnsTimer = new wxTimer(this, kTimerId);
    centerOnWindow(GetParent(), this);
    // The constructor's pass ran before the list and the preview panel existed, so the window is
    // skinned again.
    skinWizardWindow(this);
}

// List rows and m_kenBurns are filled in step: row n of the list must stay entry n of the vector,
// because selecting, ticking and reading back all use the row as index.
void CSelectKenBurnsDialogBase::fillList() {
    m_pList->Clear();
    m_kenBurns.clear();
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    if (const auto templates = app ? app->getKenBurnsTemplates() : nullptr)
        for (int i = 0; i < templates->getCount(); ++i) {
            const auto entry = templates->getItem(i);
            m_kenBurns.push_back(entry->getParams());
            m_pList->Append(toWx(entry->getText()));
        }
    if (vesk::P<CSkinManager> skin = vesk::getGlobal<CSkinManager>()) try {
            skin->skinListBoxItems(m_pList);
        } catch (...) {
        }
}

void CSelectKenBurnsDialogBase::onListSelected() {
    const int row = m_pList->GetSelection();
    if (row < 0 || row >= int(m_kenBurns.size())) {
        m_pOverlayBitmap = nullptr;
        return;
    }
    setMovieKenBurns(m_kenBurns[size_t(row)]);
}

// Waits half a second so that moving quickly through the list does not start a preview for each
// row. Selections at 0, 200 and 400 ms give one preview, at 900 ms. A null movement stops the
// preview and starts nothing.
void CSelectKenBurnsDialogBase::setMovieKenBurns(const vesk::P<CKenBurnsParams>& movement) {
    if (m_pSelectKenBurnsTimer) m_pSelectKenBurnsTimer->Stop();
    if (m_pAnimationPanel) m_pAnimationPanel->stop();
    if (!movement) return;
    m_pSelectedKenBurns = movement;
    if (m_pSelectKenBurnsTimer) m_pSelectKenBurnsTimer->StartOnce(500);
}

// On false, without a skin manager or a movement, both strings are left as they were.
bool CSelectKenBurnsDialogBase::buildPreviewTracklists(const vesk::P<CKenBurnsParams>& movement, wxString& video,
                                                       wxString& audio) {
    vesk::P<CSkinManager> skin = vesk::getGlobal<CSkinManager>();
    if (!skin || !movement) return false;
    const wxFileName picture = skin->findSkinFile("preview_transition_first_image.jpg");
    // Each call uses a new writer, so the video and audio tracklists are separate documents with
    // the same content.
    const auto describe = [&] {
        CTracklistSlideshowXmlWriter writer(true, *wxWHITE, false, false);
        writer.addPicture(picture, 4, 0, 4, 0, *wxWHITE, true, true, false, movement, nullptr);
        return writer.getInfileXml();
    };
    video = describe();
    audio = describe();
    return true;
}

void CSelectKenBurnsDialogBase::playPreview(const wxString& video, const wxString& audio) {
    if (!m_pAnimationPanel) return;
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    m_pAnimationPanel->stop();
    // Without the application object the four folders are passed as empty strings.
    m_pAnimationPanel->playTracklistsFromStart(video, audio, scaleSizeForDpi(wxSize(400, 225)),
                                               app ? folderUri(app->getFilterDir()) : wxString(),
                                               app ? folderUri(app->getAnimationsDir()) : wxString(),
                                               app ? folderUri(app->getThemesDir()) : wxString(),
                                               app ? folderUri(app->getDownloadedThemesDir()) : wxString());
}

void CSelectKenBurnsDialogBase::onKenBurnsTimer() {
    wxString video, audio;
    // If no movement was ever selected the build fails and nothing is played.
    if (buildPreviewTracklists(m_pSelectedKenBurns, video, audio)) playPreview(video, audio);
}

void CSelectKenBurnsDialogBase::paint(wxDC& dc, const wxRect& area, bool) {
    if (!m_pOverlayBitmap || !m_pOverlayBitmap->IsOk()) return;
    // Bottom right corner with a margin of 10: in an area 400 wide starting at 0, GetRight() is
    // 399, so a bitmap 48 wide is drawn at x = 399 - 48 - 10 = 341.
    dc.DrawBitmap(*m_pOverlayBitmap, area.GetRight() - m_pOverlayBitmap->GetWidth() - 10,
                  area.GetBottom() - m_pOverlayBitmap->GetHeight() - 10, true);
}

void CSelectKenBurnsDialogBase::onOk(wxCommandEvent&) {
    if (!validate()) return;
    // EndModal() is valid only while the dialog runs modally; otherwise just the return code is
    // recorded and the window stays open.
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
}

CSelectRandomKenBurnsDialog::CSelectRandomKenBurnsDialog(wxWindow* parent) : CSelectKenBurnsDialogBase(parent) {}

// Called from init(). The pointer is kept under its own type as well, because the base sees a
// plain wxListBox without the check box methods.
wxListBox* CSelectRandomKenBurnsDialog::createList(wxWindow* parent, wxWindowID id) {
    m_pCheckList = new CCheckListBox();
    m_pCheckList->Create(parent, id, wxDefaultPosition, wxDefaultSize, wxArrayString(), 0);
    return m_pCheckList;
}

// Accepting no ticks would hand back an empty selection, which selectKenBurns() reads as "tick
// everything" the next time.
bool CSelectRandomKenBurnsDialog::validate() {
    for (unsigned row = 0; m_pCheckList && row < m_pCheckList->GetCount(); ++row)
        if (m_pCheckList->IsChecked(row)) return true;
    showMessageBox(localizeWx("med.CSelectRandomKenBurns.nokenburnselected", "Please select at least one Ken Burns."),
                   localizeWx("med.CSelectRandomTransitions.error", "Error"), wxOK, this);
    return false;
}

// init() must have run, since the check list is used here without a test for null.
bool CSelectRandomKenBurnsDialog::selectKenBurns(std::vector<vesk::P<CKenBurnsParams>>& selection) {
    const bool all = selection.empty();
    for (unsigned row = 0; row < m_pCheckList->GetCount(); ++row) m_pCheckList->Check(row, all);
    // Ticks the first matching row for each wanted movement. One that is not in the list is
    // skipped, and so is missing from the selection after OK.
    for (const auto& wanted : selection)
        for (size_t row = 0; row < m_kenBurns.size(); ++row)
            if (m_kenBurns[row] == wanted) {
                m_pCheckList->Check(unsigned(row), true);
                break;
            }
    SetSize(scaleSizeForDpi(wxSize(530, 380)));
    if (GetParent()) CentreOnParent(wxBOTH);
    if (ShowModal() != wxID_OK) return false;
    // Cleared only after OK, so a cancelled dialog leaves the caller's vector unchanged.
    selection.clear();
    for (unsigned row = 0; row < m_pCheckList->GetCount(); ++row)
        if (m_pCheckList->IsChecked(row)) selection.push_back(m_kenBurns[row]);
    return true;
}

}  // namespace med
