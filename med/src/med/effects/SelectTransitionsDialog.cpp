/*
 * Runs the dialogs in which the user picks several transitions from a check list or one from a
 * plain list, with a looping preview. init() gets the list control from the subclass through
 * createList() and must come before selectTransitions() or selectTransition(), which preset the
 * rows, run the dialog modally and hand back the result. Row n of the list control and element n
 * of m_plugins are the same transition, and fillList() rebuilds both together. A chosen row goes
 * to setMoviediscTransition(), which arms a one-shot timer whose handler builds the track lists
 * and plays them.
 */
#include "med/effects/SelectTransitionsDialog.h"
#include "med/controls/ElementDialogSupport.h"

#include <wx/dc.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include "med/services/DivadAvidavApp.h"
#include "wxutil/EditorError.h"
#include "med/services/Helpers.h"
#include "med/services/MessageBox.h"
#include "med/services/SkinManager.h"
#include "med/controls/EditorControls.h"
#include "med/timeline/TracklistSlideshowXmlWriter.h"
#include "med/controls/WizardHeaderPanel.h"
#include "med/controls/WizardPageSkin.h"
#include "moviedisc/wx/preview/OverlayPreviewPanel.h"
#include "vesk/win32/Trace.h"
#include "wxutil/Utils.h"

namespace med {

namespace {

// Each char is widened on its own, without decoding, so the text has to be plain ASCII.
void trace(const char* text) {
    if (!vesk::win32::isTraceEnabled()) return;
    std::u16string wide(text, text + std::char_traits<char>::length(text));
    vesk::win32::debugOutput(wide.c_str());
}

wxString folderUri(const wxFileName& folder) {
    return wxutil::pathToURI(folder.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR));
}

// Null while there is no application object; the callers then show an empty catalogue instead of
// failing.
vesk::P<CPluginManager> catalogue() {
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    return app ? app->getPluginManager() : nullptr;
}

// A transition whose getUseOnly() is 0 or 2 is listed; a null one or any other value, such as 1,
// is left out.
bool offered(const vesk::P<CPluginItem>& transition) {
    return transition && (transition->getUseOnly() == 0 || transition->getUseOnly() == 2);
}

// A bitmap that could not be loaded comes back as it is, not OK, because converting it to an image
// would be invalid; the menu code tests for that and adds the entry without a picture.
wxBitmap menuBitmap(const wxString& name) {
    wxBitmap bitmap = wizardSkinBitmap(name);
    if (!bitmap.IsOk()) return bitmap;
    const int side = scaleForDpi(16);
    if (bitmap.GetWidth() == side && bitmap.GetHeight() == side) return bitmap;
    return wxBitmap(bitmap.ConvertToImage().Scale(side, side, wxIMAGE_QUALITY_HIGH));
}

}  // namespace

// ---- base

CSelectTransitionsDialogBase::CSelectTransitionsDialogBase(wxWindow* parent) {
    // The wxDialog base was default-constructed, so the window itself comes into being here. No
    // child can be looked up before this call.
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "med.SelectRandomTransitionsDialog"))
        throw CError(CError::kMissingResource, "The layout file has no dialog med.SelectRandomTransitionsDialog.");
    m_pCategoryCombo = XRCCTRL(*this, "CategoryCombo", wxChoice);
    if (!m_pCategoryCombo) throw CError(CError::kMissingResource, "The transition dialog has no CategoryCombo.");
    Bind(wxEVT_BUTTON, &CSelectTransitionsDialogBase::onOk, this, XRCID("OkButton"));
    // Both selecting methods treat every answer other than wxID_OK as a cancel, so wxID_ABORT
    // leaves the caller's choice as it was.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_ABORT); }, XRCID("AbortButton"));
    escapeActsAs(this, "AbortButton");
    m_pCategoryCombo->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { onCategorySelected(); });
    // The list and the timer do not exist yet. Binding by id on the dialog works all the same,
    // because command events travel up from the list and the timer is later created with the
    // dialog as its owner.
    Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { onListSelected(); }, kListId);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { onTransitionTimer(); }, kTimerId);
}

// The timer is no window, so wxWidgets does not destroy it with the dialog's children; it is
// stopped and deleted by hand. The list and the preview panel belong to their parent panels.
CSelectTransitionsDialogBase::~CSelectTransitionsDialogBase() {
    if (m_pSelectTransitionTimer) m_pSelectTransitionTimer->Stop();
    delete m_pSelectTransitionTimer;
    if (m_pAnimationPanel) m_pAnimationPanel->stop();
}

void CSelectTransitionsDialogBase::setHeader(const wxString& title, const wxString& description) {
    // The window manager's title bar and the window list name the dialog as its header does.
    SetTitle(title);
    if (auto* header = dynamic_cast<CWizardHeaderPanel*>(FindWindow("HeaderPanel"))) {
        header->setTitle(title);
        header->setDescription(description);
        header->setBitmap(wizardSkinBitmap("48x48_top_transition.png"));
        header->Refresh();
    }
}

// Call this once per dialog, after construction: it creates a list, a preview panel and a timer
// each time, and it relies on the virtual createList() and fillList(), which do not reach the
// subclass from a base constructor.
void CSelectTransitionsDialogBase::init(const wxString& category) {
    m_pOverlayBitmap = nullptr;
    m_pCategoryCombo->Clear();
    m_pCategoryCombo->Append(localizeWx("med.transitions.category.All", "All"));
    // Entry 0 is "All" and stays chosen when the category is empty or matches no name.
    int chosen = 0;
    if (const auto plugins = catalogue()) {
        for (int i = 0; i < plugins->getCategoryCount(); ++i) {
            const wxString name = plugins->getCategoryName(i);
            // Skipping an empty name shifts the later entries, so a position in the box need not
            // equal the catalogue's category index. That is why the position is taken from
            // Append() and fillList() filters by text.
            if (name.empty()) continue;
            const int at = m_pCategoryCombo->Append(name);
            if (!category.empty() && name.CmpNoCase(category) == 0) chosen = at;
        }
    }
    m_pCategoryCombo->SetSelection(chosen);

    auto* listPanel = XRCCTRL(*this, "ListboxPanel", wxPanel);
    auto* previewPanel = XRCCTRL(*this, "PreviewPanel", wxPanel);
    if (!listPanel || !previewPanel) throw CError(CError::kMissingResource, "The transition dialog lacks its panels.");
    listPanel->SetMinSize(wxSize(scaleForDpi(250), listPanel->GetSize().y));
    m_pList = createList(listPanel, kListId);
    listPanel->GetSizer()->Add(m_pList, 1, wxEXPAND, 0);
    m_pAnimationPanel = new moviedisc::wx::preview::CwxOverlayPreviewPanel(previewPanel, wxID_ANY);
    m_pAnimationPanel->stopAndReset(false);
    m_pAnimationPanel->setBorder(2);
    m_pAnimationPanel->setControlsAlwaysVisible(true);
    m_pAnimationPanel->setAdaptiveFrameDrop(false);
    m_pAnimationPanel->setLoop(true);
    // The panel calls back into paint(), which draws the icon of the current transition over the
    // picture.
    m_pAnimationPanel->setOverlayPainterListener(this);
    m_pAnimationPanel->setAspectRatio(16.0 / 9.0);
    previewPanel->GetSizer()->Add(m_pAnimationPanel, 1, wxEXPAND, 0);
    setHeader(localizeWx("id:Select random transitions", "Select random transitions"),
              localizeWx("id:Please select the transitions, that will be used for the random transition mode.",
                         "Please select the transitions, that will be used for the random transition mode."));
    // The category selection and m_pList must both be in place by now, since fillList() reads the
    // one and fills the other.
    fillList();
    skinWizardWindow(this);
    const wxSize size = scaleSizeForDpi(wxSize(800, 500));
    SetSize(size);
    SetMaxSize(size);
    Layout();
    m_pSelectTransitionTimer = new wxTimer(this, kTimerId);
    centerOnWindow(GetParent(), this);
}

// Shows the offered transitions of the chosen category and keeps m_plugins in step with the rows.
// Without a catalogue both end up empty.
void CSelectTransitionsDialogBase::fillList() {
    m_pList->Clear();
    m_plugins.clear();
    const auto plugins = catalogue();
    if (!plugins) return;
    const int category = m_pCategoryCombo->GetSelection();
    // The filter is state of the plugin manager that everyone shares, not of this dialog. It
    // decides what getTransitionCount() and getTransition() deliver in the loop below.
    if (category > 0)
        plugins->filterByCategory(m_pCategoryCombo->GetString(unsigned(category)));
    else
        plugins->showAllItems();
    for (int i = 0; i < plugins->getTransitionCount(); ++i) {
        const auto transition = plugins->getTransition(i);
        // A transition that is not offered is skipped for both containers; adding it to just one
        // would shift every later row against m_plugins.
        if (!offered(transition)) continue;
        m_plugins.push_back(transition);
        m_pList->Append(transition->getDisplayName());
    }
    // Lifts the category filter again, so that other users of the manager see the whole catalogue.
    plugins->showAllItems();
    if (dynamic_cast<CCheckListBox*>(m_pList))
        if (vesk::P<CSkinManager> skin = vesk::getGlobal<CSkinManager>()) try {
                skin->skinListBoxItems(m_pList);
            } catch (...) {
            }
}

// Null when the list does not exist yet, when no row is selected, or when the row lies outside
// m_plugins.
vesk::P<CPluginItem> CSelectTransitionsDialogBase::firstSelectedPlugin() const {
    const int row = m_pList ? m_pList->GetSelection() : wxNOT_FOUND;
    return row >= 0 && row < int(m_plugins.size()) ? m_plugins[size_t(row)] : nullptr;
}

// Keeps the selected transition across a change of category if the new list has it, else moves to
// the first row. With no row selected beforehand, the refilled list stays without a selection and
// the preview is left alone.
void CSelectTransitionsDialogBase::onCategorySelected() {
    // Taken before fillList(), which clears the rows and the vector this is read from.
    const vesk::P<CPluginItem> remembered = firstSelectedPlugin();
    fillList();
    if (!remembered) return;
    if (m_plugins.empty()) {
        m_pList->SetSelection(wxNOT_FOUND);
        setMoviediscTransition(nullptr);
        return;
    }
    for (size_t i = 0; i < m_plugins.size(); ++i)
        if (m_plugins[i]->getTextId() == remembered->getTextId()) {
            // SetSelection() sends no event in wxWidgets, so the preview has to be switched
            // explicitly.
            m_pList->SetSelection(int(i));
            setMoviediscTransition(m_plugins[i]);
            return;
        }
    m_pList->SetSelection(0);
    setMoviediscTransition(m_plugins[0]);
}

void CSelectTransitionsDialogBase::onListSelected() { setMoviediscTransition(firstSelectedPlugin()); }

// Stops what is playing and schedules the preview of the new transition; null just stops it and
// drops the icon.
void CSelectTransitionsDialogBase::setMoviediscTransition(const vesk::P<CPluginItem>& transition) {
    trace("------- setMoviediscTransition(...) ------\n");
    if (m_pSelectTransitionTimer) m_pSelectTransitionTimer->Stop();
    trace("------- m_pSelectTransitionTimer is STOP ------\n");
    if (m_pAnimationPanel) m_pAnimationPanel->stop();
    trace("------- m_pAnimationPanel is STOP ------\n");
    if (!transition) {
        // m_pSelectedPlugin keeps its former value on this path. The timer stopped above is what
        // keeps that transition from being played.
        m_pOverlayBitmap = nullptr;
        if (m_pAnimationPanel) m_pAnimationPanel->stop();
        return;
    }
    trace("------- ELSE ------\n");
    m_pOverlayBitmap = transition->getIcon();
    m_pSelectedPlugin = transition;
    trace("------- m_pSelectedPlugin is set ------\n");
    // Each new choice restarts the half second, so moving quickly through the list does not build
    // a preview per row: choices at 0, 200 and 400 ms lead to a single preview at about 900 ms.
    if (m_pSelectTransitionTimer) m_pSelectTransitionTimer->StartOnce(500);
    trace("------- m_pSelectTransitionTimer is set ------\n");
}

// Returns false, with both strings untouched, if the skin manager or the transition is missing.
bool CSelectTransitionsDialogBase::buildPreviewTracklists(const vesk::P<CPluginItem>& transition, wxString& video,
                                                          wxString& audio) {
    vesk::P<CSkinManager> skin = vesk::getGlobal<CSkinManager>();
    if (!skin || !transition) return false;
    const wxFileName first = skin->findSkinFile("preview_transition_first_image.jpg");
    const wxFileName second = skin->findSkinFile("preview_transition_second_image.jpg");
    const auto describe = [&] {
        // The writer collects pictures and transitions, so each description starts with a new one;
        // reusing it would add the samples a second time.
        CTracklistSlideshowXmlWriter writer(true, *wxBLACK, false, false);
        writer.addPicture(first, 4, 0, 4, 0, *wxBLACK, false, false, false, nullptr, nullptr);
        writer.addPicture(second, 4, 1, 4, 0, *wxBLACK, false, false, false, nullptr, nullptr);
        writer.addTransition(transition, 1, 3, false, false, 0);
        return writer.getInfileXml();
    };
    video = describe();
    audio = describe();
    return true;
}

void CSelectTransitionsDialogBase::playPreview(const wxString& video, const wxString& audio) {
    if (!m_pAnimationPanel) return;
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    m_pAnimationPanel->stop();
    m_pAnimationPanel->playTracklistsFromStart(video, audio, scaleSizeForDpi(wxSize(400, 225)),
                                               app ? folderUri(app->getFilterDir()) : wxString(),
                                               app ? folderUri(app->getAnimationsDir()) : wxString(),
                                               app ? folderUri(app->getThemesDir()) : wxString(),
                                               app ? folderUri(app->getDownloadedThemesDir()) : wxString());
}

void CSelectTransitionsDialogBase::onTransitionTimer() {
    trace("------- onTransitionTimer(...)------\n");
    wxString video, audio;
    if (buildPreviewTracklists(m_pSelectedPlugin, video, audio)) playPreview(video, audio);
}

// Puts the icon 10 pixels from the right and bottom edges. wxRect's right edge is x + width - 1,
// so in an area of 400 by 225 at the origin a 32 by 32 icon lands at x = 399 - 32 - 10 = 357 and y
// = 224 - 32 - 10 = 182.
void CSelectTransitionsDialogBase::paint(wxDC& dc, const wxRect& area, bool) {
    if (!m_pOverlayBitmap || !m_pOverlayBitmap->IsOk()) return;
    dc.DrawBitmap(*m_pOverlayBitmap, area.GetRight() - m_pOverlayBitmap->GetWidth() - 10,
                  area.GetBottom() - m_pOverlayBitmap->GetHeight() - 10, true);
}

void CSelectTransitionsDialogBase::onOk(wxCommandEvent&) {
    // The subclass decides whether the choice is complete and tells the user if not; the dialog
    // then stays open.
    if (!validate()) return;
    // EndModal() may be called only while the dialog runs modally; otherwise just the return code
    // is recorded.
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
}

// ---- random

CSelectRandomTransitionsDialog::CSelectRandomTransitionsDialog(wxWindow* parent) : CSelectTransitionsDialogBase(parent) {
    Bind(wxEVT_CHECKLISTBOX, &CSelectRandomTransitionsDialog::onItemToggled, this, kListId);
    // The two ids are the ends of a range, so this one handler serves all four menu commands, 6791
    // to 6794. A new command needs an id inside the range to arrive here.
    Bind(wxEVT_MENU, &CSelectRandomTransitionsDialog::onMenu, this, kCheckItemId, kUncheckAllId);
}

CSelectRandomTransitionsDialog::~CSelectRandomTransitionsDialog() {
    if (m_pCheckList) m_pCheckList->Unbind(wxEVT_RIGHT_UP, &CSelectRandomTransitionsDialog::onListRightUp, this);
    m_selection.clear();
}

// m_pCheckList and the base's m_pList point to the same control, which the parent window owns.
wxListBox* CSelectRandomTransitionsDialog::createList(wxWindow* parent, wxWindowID id) {
    m_pCheckList = new CCheckListBox();
    m_pCheckList->Create(parent, id, wxDefaultPosition, wxDefaultSize, wxArrayString(), 0);
    m_pCheckList->Bind(wxEVT_RIGHT_UP, &CSelectRandomTransitionsDialog::onListRightUp, this);
    return m_pCheckList;
}

// The base has just replaced all rows, so their ticks are set again from m_selection, which
// outlives a change of category. Transitions are matched by text id.
void CSelectRandomTransitionsDialog::fillList() {
    CSelectTransitionsDialogBase::fillList();
    if (!m_pCheckList) return;
    for (size_t row = 0; row < m_plugins.size(); ++row) {
        bool ticked = false;
        for (const auto& chosen : m_selection) ticked = ticked || chosen->getTextId() == m_plugins[row]->getTextId();
        m_pCheckList->Check(unsigned(row), ticked);
    }
}

bool CSelectRandomTransitionsDialog::validate() {
    for (unsigned row = 0; m_pCheckList && row < m_pCheckList->GetCount(); ++row)
        if (m_pCheckList->IsChecked(row)) return true;
    showMessageBox(localizeWx("med.CSelectRandomTransitions.notransitionselected", "Please select at least one transition."),
                   localizeWx("med.CSelectRandomTransitions.error", "Error"), wxOK, this);
    return false;
}

// Keeps m_selection in step with one tick. Ticking appends unless the text id is already there,
// which preserves the order of ticking; unticking removes every entry with that id.
void CSelectRandomTransitionsDialog::setItemChecked(int row, bool checked) {
    if (row < 0 || row >= int(m_plugins.size())) return;
    const vesk::P<CPluginItem>& transition = m_plugins[size_t(row)];
    auto same = [&](const vesk::P<CPluginItem>& other) { return other->getTextId() == transition->getTextId(); };
    const auto found = std::find_if(m_selection.begin(), m_selection.end(), same);
    if (checked && found == m_selection.end()) m_selection.push_back(transition);
    if (!checked) m_selection.erase(std::remove_if(m_selection.begin(), m_selection.end(), same), m_selection.end());
}

void CSelectRandomTransitionsDialog::onItemToggled(wxCommandEvent& event) {
    const int row = event.GetInt();
    // The event arrives after the box has changed, so IsChecked() gives the new state.
    if (row >= 0 && row < int(m_pCheckList->GetCount())) setItemChecked(row, m_pCheckList->IsChecked(unsigned(row)));
}

void CSelectRandomTransitionsDialog::onMenu(wxCommandEvent& event) {
    const int id = event.GetId();
    if (id == kCheckItemId || id == kUncheckItemId) {
        if (m_menuRow >= 0 && m_menuRow < int(m_pCheckList->GetCount())) {
            // Check() sends no event, so m_selection has to be updated by a separate call.
            m_pCheckList->Check(unsigned(m_menuRow), id == kCheckItemId);
            setItemChecked(m_menuRow, id == kCheckItemId);
            // The row is used up; a further single-item command does nothing until another right
            // click sets it.
            m_menuRow = -1;
        }
        return;
    }
    m_menuRow = -1;
    // This reaches the listed rows. Transitions ticked under another category stay in m_selection.
    for (unsigned row = 0; row < m_pCheckList->GetCount(); ++row) {
        m_pCheckList->Check(row, id == kCheckAllId);
        setItemChecked(int(row), id == kCheckAllId);
    }
}

void CSelectRandomTransitionsDialog::onListRightUp(wxMouseEvent& event) {
    // Gives -1 below the last row; the menu then offers just the two commands for all items.
    m_menuRow = m_pCheckList->HitTest(event.GetPosition());
    wxMenu menu;
    auto add = [&menu](int id, const wxString& text, const wxString& bitmap) {
        auto* entry = new wxMenuItem(&menu, id, text);
        const wxBitmap picture = menuBitmap(bitmap);
        if (picture.IsOk()) entry->SetBitmap(picture);
        menu.Append(entry);
    };
    if (m_menuRow >= 0) {
        m_pCheckList->SetSelection(m_menuRow);
        setMoviediscTransition(m_plugins.at(size_t(m_menuRow)));
        if (m_pCheckList->IsChecked(unsigned(m_menuRow)))
            add(kUncheckItemId, localizeWx("med.CSelectRandomTransitions.menu.Uncheck", "Uncheck item"), "16x16_menu_uncheck.png");
        else
            add(kCheckItemId, localizeWx("med.CSelectRandomTransitions.menu.Check", "Check item"), "16x16_menu_check.png");
        menu.AppendSeparator();
    }
    add(kCheckAllId, localizeWx("med.CSelectRandomTransitions.menu.CheckAll", "Check all items"), "16x16_menu_check_all.png");
    add(kUncheckAllId, localizeWx("med.CSelectRandomTransitions.menu.UncheckAll", "Uncheck all items"),
        "16x16_menu_uncheck_all.png");
    if (vesk::P<CSkinManager> skin = vesk::getGlobal<CSkinManager>()) try {
            skin->skinMenu(this, &menu);
        } catch (...) {
        }
    PopupMenu(&menu, m_pCheckList->GetPosition() + event.GetPosition());
}

// Needs init() first, because it works on the rows already listed. On cancel the caller's vector
// stays unchanged.
bool CSelectRandomTransitionsDialog::selectTransitions(std::vector<vesk::P<CPluginItem>>& selection) {
    m_selection.clear();
    // An empty selection stands for all transitions: every row is ticked and m_selection takes
    // them in row order.
    const bool all = selection.empty();
    for (unsigned row = 0; row < m_pCheckList->GetCount(); ++row) {
        m_pCheckList->Check(row, all);
        if (all) m_selection.push_back(m_plugins[row]);
    }
    // Follows the caller's order, not the row order: with rows A, B, C and a selection of C, A,
    // rows 2 and 0 are ticked and m_selection is C, A. An entry that is not among the rows is
    // dropped.
    for (const auto& wanted : selection)
        for (size_t row = 0; row < m_plugins.size(); ++row)
            if (m_plugins[row] == wanted) {
                m_pCheckList->Check(unsigned(row), true);
                m_selection.push_back(wanted);
                break;
            }
    SetSize(scaleSizeForDpi(wxSize(530, 380)));
    if (GetParent()) CentreOnParent(wxBOTH);
    if (ShowModal() != wxID_OK) return false;
    selection = m_selection;
    return true;
}

// ---- single

CSelectSingleTransitionsDialog::CSelectSingleTransitionsDialog(wxWindow* parent) : CSelectTransitionsDialogBase(parent) {}
CSelectSingleTransitionsDialog::~CSelectSingleTransitionsDialog() = default;

wxListBox* CSelectSingleTransitionsDialog::createList(wxWindow* parent, wxWindowID id) {
    return new wxListBox(parent, id, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0);
}

void CSelectSingleTransitionsDialog::initSingle() {
    init(wxString());
    // Must follow init(), which sets the header of the random mode.
    setHeader(localizeWx("med.CSelectSingleTransitionsDialog.selecttransition.title", "Select transition"),
              localizeWx("med.CSelectSingleTransitionsDialog.selecttransition.description",
                         "Please select a new transition from the list."));
}

bool CSelectSingleTransitionsDialog::validate() {
    if (m_pList->GetSelection() != wxNOT_FOUND) return true;
    showMessageBox(localizeWx("med.CSelectSingleTransitionsDialog.notransitionselected", "Please select a transition."),
                   localizeWx("med.CSelectSingleTransitionsDialog.error", "Error"), wxOK, this);
    return false;
}

// A transition that is not listed leaves no row selected, yet its preview still starts; OK is then
// refused until a row is chosen.
vesk::P<CPluginItem> CSelectSingleTransitionsDialog::selectTransition(const vesk::P<CPluginItem>& current) {
    for (size_t row = 0; row < m_plugins.size(); ++row)
        if (m_plugins[row] == current) {
            m_pList->SetSelection(int(row));
            break;
        }
    const wxSize size = unscaleSizeForDpi(GetSize()) - wxSize(1, 1);
    SetSize(scaleSizeForDpi(size));
    setMoviediscTransition(current);
    const int answer = ShowModal();
    const int row = m_pList->GetSelection();
    // A row selected before cancelling does not count: without OK the given transition is
    // returned.
    if (answer == wxID_OK && row >= 0 && row < int(m_plugins.size())) return m_plugins[size_t(row)];
    return current;
}

}  // namespace med
