/*
 * Gathers the music, energy level, transitions and Ken Burns movements for a new slideshow and
 * plays a short looping preview of them. The energy slider, together with the mode and length in
 * the shared result, yields the picture and transition durations used by both the preview and the
 * result. Control handlers call restartPreview, whose one-shot timer later builds the tracklists
 * and plays them. A set m_pTransition or m_pKenBurns means a fixed choice; null leaves it to
 * chance or, for transitions, to none. onShown loads the music rows and canLeave writes the
 * settings back.
 */
#include "med/wizards/SettingsPage.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"
#include "med/effects/KenBurnsTemplates.h"
#include "med/effects/SelectKenBurnsDialog.h"
#include "med/effects/SelectTransitionsDialog.h"
#include "med/timeline/TracklistSlideshowXmlWriter.h"
#include "med/media/MusicAddThread.h"
#include "med/controls/WizardPageSkin.h"
#include "moviedisc/wx/preview/OverlayPreviewPanel.h"
#include "vesk/win32/Trace.h"
#include "wxutil/Utils.h"

namespace med {

namespace {

// Keeps the trailing separator, so the URI ends as a folder and a file name can be appended to it
// directly.
wxString folderUri(const wxFileName& folder) { return wxutil::pathToURI(folder.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR)); }

// Returns before converting anything when tracing is off.
void trace(const wxString& text) {
    if (!vesk::win32::isTraceEnabled()) return;
    std::u16string wide;
    for (wxUniChar c : text) wide.push_back(char16_t(c.GetValue()));
    vesk::win32::debugOutput(wide.c_str());
}

// Without a skin manager the answer is an empty file name, not an error, so callers get a value
// either way.
wxFileName skinFile(const wxString& name) {
    if (vesk::P<CSkinManager> skin = vesk::getGlobal<CSkinManager>()) return skin->findSkinFile(name);
    return wxFileName();
}

}  // namespace

using Page = CNewProjectWizard::CSettingsPage;

// Mode 1 has no total length to fill, so the durations follow from the energy alone: energy 0
// gives pictures of 6 and transitions of 2.5, energy 50 gives 3.5 and 1.5, energy 100 gives 1 and
// 0.5. Within that range a picture outlasts its transition, which the preview's D - d relies on.
// The other modes leave the split to recommendSlideDurations.
Page::Durations Page::computeDurations(int mode, double total, int energy, bool transitionsUsed) {
    Durations result;
    const double a = 1 - energy / 100.0;
    if (mode == 1) {
        // Marks that no picture count is recommended; canLeave passes the -1 on to the result.
        result.count = -1;
        result.picture = 5 * a + 1;
        result.transition = 2 * a + 0.5;
        return result;
    }
    // Halved first and then cut to a whole number: a total of 61 gives 30 with transitions and 61
    // without.
    const int base = int(transitionsUsed ? total / 2 : total);
    const SlideRecommendation r = recommendSlideDurations(energy, base, total, transitionsUsed);
    result.count = r.count;
    result.picture = r.picture;
    result.transition = r.transition;
    return result;
}

Page::CSettingsPage(common::dialog::wx::CWizard* wizard, const vesk::P<CNewProjectWizardResult>& result)
    : CXrcHelpWizardPage(wizard, "med.NewSimpleProjectWizard.Settings", "med_CNewProjectWizard_CSettingsPage") {
    // Only a capacity hint. The choice control stores pointers to the category objects, not to the
    // vector's slots, so growing past 10 does no harm.
    m_pTransitionCategories.reserve(10);
    wxWindow* panel = createContent(localizeWx("med.CNewProject.Settings.firsttitle", "Settings"),
                                    localizeWx("med.CNewProject.Settings.seconddtitle", "Please adjust the slideshow settings."),
                                    wizardSkinBitmap("48x48_top_setup.png"));
    const auto onDrop = [this](const wxArrayString& paths) {
        auto kept = droppedMusicFiles(paths);
        // A drop without music files ends here and leaves the list as it was.
        if (kept->getCount() > 0) addFiles(kept);
    };
    m_rows = std::make_unique<CMusicRowList>(findControl<wxListCtrl>(panel, "MusicListBox"));
    // GTK gives drops to the window under the pointer only: the page and its list both take them.
    SetDropTarget(new CMusicDropTarget(onDrop));
    // SetDropTarget takes ownership, so each window needs a target of its own; a shared one would
    // be deleted twice.
    m_rows->getList()->SetDropTarget(new CMusicDropTarget(onDrop));
    auto* controls = findControl<wxWindow>(panel, "ListBoxControlPanel");
    m_pAddButton = findControl<wxWindow>(panel, "AddMusic");
    m_pDeleteButton = findControl<wxWindow>(panel, "DeleteMusic");
    m_pMoveUpButton = findControl<wxWindow>(panel, "MoveUp");
    m_pMoveDownButton = findControl<wxWindow>(panel, "MoveDown");
    skinMusicListButtons(m_pAddButton, m_pDeleteButton, m_pMoveUpButton, m_pMoveDownButton);
    controls->SetMinSize(wxSize(-1, scaleForDpi(140)));
    controls->Layout();

    auto* previewPanel = findControl<wxWindow>(panel, "PreviewPanel");
    m_pPreview = new moviedisc::wx::preview::CwxOverlayPreviewPanel(previewPanel, wxID_ANY);
    m_pPreview->stopAndReset(false);
    m_pPreview->setBorder(2);
    m_pPreview->setControlsAlwaysVisible(true);
    m_pPreview->setAdaptiveFrameDrop(false);
    m_pPreview->setLoop(true);
    m_pPreview->setAspectRatio(16.0 / 9.0);
    m_pPreview->SetMinSize(scaleSizeForDpi(wxSize(177, 100)));
    // A sizer that is already on the panel is kept, since the preview only has to be added to it.
    if (!previewPanel->GetSizer()) previewPanel->SetSizer(new wxBoxSizer(wxVERTICAL));
    previewPanel->GetSizer()->Add(m_pPreview, 1, wxEXPAND);

    m_pEnergySlider = findControl<wxSlider>(panel, "EnergyLevelSlider");
    const struct {
        const char* name;
        wxString text;
    } labels[] = {
        {"EnergyLabelLow", localizeWx("med.CNewProjectWizard.CSettingsPage.EnergyLow", "Calm")},
        {"EnergyLabelNormal", localizeWx("med.CNewProjectWizard.CSettingsPage.EnergyNormal", "Normal")},
        {"EnergyLabelHigh", localizeWx("med.CNewProjectWizard.CSettingsPage.EnergyHigh", "Lively")},
        {"TransitionLabel", localizeWx("id:Transition", "Transition")},
        {"KenBurnsLabel", localizeWx("med.transitions.kenburns", "Ken Burns")},
    };
    for (const auto& label : labels) findControl<wxStaticText>(panel, label.name)->SetLabel(label.text);
    m_pTransitionChoice = findControl<wxChoice>(panel, "TransitionChoice");
    m_pKenBurnsChoice = findControl<wxChoice>(panel, "KenBurnsChoice");
    m_pRandomTransitionsButton = findControl<wxWindow>(panel, "SelectRandomTransitionButton");
    m_pRandomKenBurnsButton = findControl<wxWindow>(panel, "SelectRandomKenBurnsButton");
    m_pRandomTransitionsButton->SetId(kRandomTransitionsId);
    m_pRandomKenBurnsButton->SetId(kRandomKenBurnsId);
    m_pResult = result;
    // A plain pointer owned by the page and deleted in the destructor. Its id ties it to the
    // wxEVT_TIMER binding below.
    m_pPreviewTimer = new wxTimer(this, kPreviewTimerId);

    m_pAddButton->Bind(wxEVT_BUTTON, &CSettingsPage::onAddMusic, this);
    m_pDeleteButton->Bind(wxEVT_BUTTON, &CSettingsPage::onDeleteMusic, this);
    m_pMoveUpButton->Bind(wxEVT_BUTTON, &CSettingsPage::onMoveUp, this);
    m_pMoveDownButton->Bind(wxEVT_BUTTON, &CSettingsPage::onMoveDown, this);
    m_pRandomTransitionsButton->Bind(wxEVT_BUTTON, &CSettingsPage::onRandomTransitions, this);
    m_pRandomKenBurnsButton->Bind(wxEVT_BUTTON, &CSettingsPage::onRandomKenBurns, this);
    m_pTransitionChoice->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { onTransitionChoice(); });
    m_pKenBurnsChoice->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { onKenBurnsChoice(); });
    m_pEnergySlider->Bind(wxEVT_SLIDER, [this](wxCommandEvent&) { onEnergyChanged(); });
    m_rows->getList()->Bind(wxEVT_LIST_ITEM_SELECTED, &CSettingsPage::onListSelection, this);
    m_rows->getList()->Bind(wxEVT_LIST_ITEM_DESELECTED, &CSettingsPage::onListSelection, this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { onPreviewTimer(); }, kPreviewTimerId);

    // Setting a choice from code sends no event, so filling the two choices starts no preview. The
    // durations are first computed in onShown.
    fillTransitionChoice();
    fillKenBurnsChoice();
    updateButtons(-1);
    Layout();
}

// The timer stops first, so that no late tick can start the preview again. The preview window
// itself is a child, which wxWidgets deletes with its parent after this body has run.
Page::~CSettingsPage() {
    if (m_pPreviewTimer) m_pPreviewTimer->Stop();
    if (m_pPreview) m_pPreview->stop();
    delete m_pPreviewTimer;
    m_pTransitionCategories.clear();
}

// Builds the rows in a fixed order: Random, one row for each named category, the single
// transitions, None. With 2 categories and 3 transitions, row 0 is Random, 1 and 2 are categories,
// 3 to 5 transitions and 6 None. m_transitionRows runs parallel to the control, with null for rows
// that aren't a single transition, so every Append needs its matching entry.
void Page::fillTransitionChoice() {
    m_pTransitionChoice->Clear();
    m_pTransitionCategories.clear();
    m_transitionPool.clear();
    m_transitionRows.assign(1, nullptr);
    // The empty name stands for all categories; onTransitionChoice tests for it before it filters.
    m_pTransitionCategories.push_back(vesk::create<CTransitionCategoryClientData>(wxString()));
    m_pTransitionChoice->Append(localizeWx("med.CNewProjectWizard.CSettingsPage.Random", "Random"),
                                static_cast<void*>(m_pTransitionCategories.back().get()));
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    if (const auto plugins = app ? app->getPluginManager() : nullptr) {
        // The plug-in manager keeps its filter between calls, so it is cleared before listing;
        // otherwise an earlier category could hide transitions.
        plugins->showAllItems();
        for (int i = 0; i < plugins->getCategoryCount(); ++i) {
            const wxString name = plugins->getCategoryName(i);
            // An unnamed category would be taken for the plain Random row, whose name is also
            // empty.
            if (name.empty()) continue;
            wxString text = localizeWx("med.CNewProjectWizard.CSettingsPage.RandomFromCategory",
                                       "Random from: %CATEGORY_NAME%");
            text.Replace("%CATEGORY_NAME%", name);
            m_pTransitionCategories.push_back(vesk::create<CTransitionCategoryClientData>(name));
            m_pTransitionChoice->Append(text, static_cast<void*>(m_pTransitionCategories.back().get()));
            m_transitionRows.push_back(nullptr);
        }
        for (int i = 0; i < plugins->getTransitionCount(); ++i) {
            const vesk::P<CPluginItem> transition = plugins->getTransition(i);
            // onTransitionChoice applies the same use-only test when it refills the pool. Keep the
            // two alike, or the pool and the rows will offer different transitions.
            if (!transition || (transition->getUseOnly() != 0 && transition->getUseOnly() != 2)) continue;
            m_pTransitionChoice->Append(transition->getDisplayName(), static_cast<void*>(transition.get()));
            m_transitionRows.push_back(transition);
            m_transitionPool.push_back(transition);
        }
    }
    // Has to stay the last row: other methods recognise it by comparing the selection with the
    // count less one.
    m_pTransitionChoice->Append(localizeWx("med.CNewProjectWizard.CSettingsPage.None", "None"));
    m_transitionRows.push_back(nullptr);
    m_pTransitionChoice->SetSelection(0);
}

// Row 0 is Random and there is no None row, so a template's row is its pool index plus one: the
// first template is row 1 and pool entry 0. m_kenBurnsRows has a null at 0 to stay in step with
// the control.
void Page::fillKenBurnsChoice() {
    m_pKenBurnsChoice->Clear();
    m_kenBurnsPool.clear();
    m_kenBurnsRows.assign(1, nullptr);
    m_pKenBurnsChoice->Append(localizeWx("med.CNewProjectWizard.CSettingsPage.Random", "Random"));
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    if (const auto templates = app ? app->getKenBurnsTemplates() : nullptr) {
        for (int i = 0; i < templates->getCount(); ++i) {
            const auto entry = templates->getItem(i);
            m_pKenBurnsChoice->Append(localizeWx(entry->getTextId(), entry->getText()), static_cast<void*>(entry.get()));
            m_kenBurnsPool.push_back(entry->getParams());
            m_kenBurnsRows.push_back(entry->getParams());
        }
    }
    m_pKenBurnsChoice->SetSelection(0);
}

// The total depends on the mode: the fixed length in mode 3, the sum of the stored tracks in mode
// 2 (180 and 200 give 380), and 0 otherwise. The results stay in fields, which the preview reads
// when its timer fires and canLeave stores.
void Page::computeDurationsFromEnergy() {
    const int mode = m_pResult ? m_pResult->getSlideshowMode() : 0;
    double total = 0;
    if (mode == 3 && m_pResult) total = m_pResult->getFixedLength();
    if (mode == 2 && m_pResult)
        for (const auto& item : m_pResult->getMusicItems()) total += item->getDuration();
    // False only on the last row, None. With 7 rows, selection 6 means no transitions, and the
    // whole total is then left to the pictures.
    const bool used = m_pTransitionChoice->GetSelection() != int(m_pTransitionChoice->GetCount()) - 1;
    const Durations d = computeDurations(mode, total, m_pEnergySlider->GetValue(), used);
    m_fRecommendedPicValue = d.count;
    m_fPictureDuration = d.picture;
    m_fTransitionDuration = d.transition;
    trace(wxString::Format("m_fRecommendedPicValue(%d), PicDuration(%f)\n", m_fRecommendedPicValue, m_fPictureDuration));
}

void Page::stopPreview() {
    if (m_pPreview) m_pPreview->stop();
}

// Stops what is playing before starting anew. Without an application object the four folder
// arguments are empty strings.
void Page::playPreview(const wxString& video, const wxString& audio) {
    if (!m_pPreview) return;
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    m_pPreview->stop();
    m_pPreview->playTracklistsFromStart(video, audio, scaleSizeForDpi(wxSize(400, 225)),
                                        app ? folderUri(app->getFilterDir()) : wxString(),
                                        app ? folderUri(app->getAnimationsDir()) : wxString(),
                                        app ? folderUri(app->getThemesDir()) : wxString(),
                                        app ? folderUri(app->getDownloadedThemesDir()) : wxString());
}

// Waits half a second after the latest change. Each call stops the pending timer, so dragging the
// slider leads to one build at the end and not one for every step. Kind 0 shows the transition, 1
// the Ken Burns movement and 2 both together.
void Page::restartPreview(int kind) {
    m_pPreviewTimer->Stop();
    stopPreview();
    m_previewKind = kind;
    m_pPreviewTimer->StartOnce(500);
}

void Page::onPreviewTimer() {
    wxString video, audio;
    if (buildPreviewTracklists(m_previewKind, video, audio)) playPreview(video, audio);
}

// Falls back to 0 without a generator, so that callers then take the first candidate.
uint32_t Page::nextRandom() {
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    return app && app->getRandomGenerator() ? app->getRandomGenerator()->nextUInt32() : 0;
}

// A fixed transition wins; on a random row the pick comes from the pool. The pick is made anew for
// each build, so two previews with the same settings can differ.
vesk::P<CPluginItem> Page::previewTransition() {
    if (m_pTransition) return m_pTransition;
    const int selected = m_pTransitionChoice->GetSelection();
    if (selected >= 0 && selected < randomRowCount()) {
        // An empty pool would make the modulo below divide by zero.
        if (m_transitionPool.empty()) return nullptr;
        return m_transitionPool[nextRandom() % m_transitionPool.size()];
    }
    const int first = randomRowCount();
    // Leaves out the random rows in front and None at the end: with 7 rows, 3 of them random,
    // there are 3 candidates and the index falls between 3 and 5.
    const int rows = int(m_pTransitionChoice->GetCount()) - 1 - first;
    if (rows <= 0) return nullptr;
    return m_transitionRows.at(size_t(first) + nextRandom() % unsigned(rows));
}

vesk::P<CKenBurnsParams> Page::previewKenBurns() {
    if (m_pKenBurns) return m_pKenBurns;
    const int rows = int(m_pKenBurnsChoice->GetCount()) - 1;
    if (rows <= 0) return nullptr;
    // Adding 1 skips the null entry of the Random row: with 5 templates the index runs from 1 to
    // 5.
    return m_kenBurnsRows.at(1 + nextRandom() % unsigned(rows));
}

// Describes the preview with the two skin images. For kinds 0 and 1 only a fixed choice is shown,
// while kind 2 asks the preview pickers, which may choose at random. A null transition is left
// out, and a null movement also turns off the picture's movement flag.
bool Page::buildPreviewTracklists(int kind, wxString& video, wxString& audio) {
    const wxFileName first = skinFile("preview_transition_first_image.jpg");
    const wxFileName second = skinFile("preview_transition_second_image.jpg");
    vesk::P<CPluginItem> transition;
    vesk::P<CKenBurnsParams> movement;
    if (kind == 0) transition = m_pTransition;
    if (kind == 1) movement = m_pKenBurns;
    if (kind == 2) {
        transition = previewTransition();
        movement = previewKenBurns();
    }
    const double D = m_fPictureDuration, d = m_fTransitionDuration;
    const auto describe = [&](bool videoList) {
        CTracklistSlideshowXmlWriter writer(true, *wxBLACK, false, false);
        if (kind == 0) {
            writer.addPicture(first, 4, 0, 4, 0, *wxBLACK, false, false, false, nullptr, nullptr);
            // The second picture starts at 1 while the first runs to 4; the transition starts at 1
            // and lasts 3, which fills just that overlap.
            writer.addPicture(second, 4, 1, 4, 0, *wxBLACK, false, false, false, nullptr, nullptr);
            if (transition) writer.addTransition(transition, 1, 3, false, false, 0);
        } else if (kind == 1) {
            writer.addPicture(first, 4, 0, 4, 0, *wxBLACK, bool(movement), false, false, movement, nullptr);
        } else {
            writer.addPicture(first, 7, 0, D, 0, *wxBLACK, bool(movement), false, false, movement, nullptr);
            // The pictures overlap by the transition's length: with D = 3.5 and d = 1.5 the second
            // starts at 2, and the transition runs from 2 to 3.5, where the first picture ends.
            writer.addPicture(second, 7, D - d, D, 0, *wxBLACK, bool(movement), false, false, movement, nullptr);
            if (transition) writer.addTransition(transition, D - d, d, false, false, 0);
        }
        // The writer has no free-form or graphic-node parts: both lists are its one description.
        (void)videoList;
        return writer.getInfileXml();
    };
    video = describe(true);
    audio = describe(false);
    return true;
}

// Only entering forwards loads anything; coming back keeps the rows and durations the page already
// has. The durations are set before the timer starts, because the preview reads them when it
// fires.
void Page::onShown(bool forward) {
    if (!forward) return;
    computeDurationsFromEnergy();
    restartPreview(2);
    if (m_pResult) m_rows->replace(m_pResult->getMusicItems());
}

void Page::onEnergyChanged() {
    computeDurationsFromEnergy();
    restartPreview(2);
}

// Sorts the selection into None, a random row or a single transition. None is tested first because
// it also lies beyond the random rows.
void Page::onTransitionChoice() {
    const int selected = m_pTransitionChoice->GetSelection();
    const int count = int(m_pTransitionChoice->GetCount());
    // None starts no new preview, so a timer still pending from an earlier change would otherwise
    // go off after the choice.
    m_pPreviewTimer->Stop();
    stopPreview();
    m_bNoTransition = false;
    if (selected == count - 1) {
        m_pTransition = nullptr;
        // m_pTransition is null for random rows as well; this flag is what lets updateButtons tell
        // None from them.
        m_bNoTransition = true;
    } else if (selected >= 0 && selected < randomRowCount()) {
        const wxString category = m_pTransitionCategories[size_t(selected)]->getName();
        const auto& app = vesk::getGlobal<CDivadAvidavApp>();
        if (const auto plugins = app ? app->getPluginManager() : nullptr) {
            if (category.empty())
                plugins->showAllItems();
            else
                plugins->filterByCategory(category);
            // The pool is rebuilt from the filtered list, so it holds what the chosen row offers
            // and nothing from the previous one.
            m_transitionPool.clear();
            for (int i = 0; i < plugins->getTransitionCount(); ++i) {
                const auto transition = plugins->getTransition(i);
                if (transition && (transition->getUseOnly() == 0 || transition->getUseOnly() == 2))
                    m_transitionPool.push_back(transition);
            }
            // Takes the category filter off again, so that later listings see all transitions.
            plugins->showAllItems();
        }
        m_pTransition = nullptr;
        restartPreview(2);
    } else if (selected >= 0) {
        computeDurationsFromEnergy();
        m_pTransition = m_transitionRows.at(size_t(selected));
        restartPreview(0);
    }
    // Moving to or from None changes whether transitions share the total. A preview started above
    // fires later and so uses these values.
    computeDurationsFromEnergy();
    updateButtons(-1);
}

// Random clears the fixed movement and previews both effects; a template is previewed alone. With
// no selection the running preview just stops.
void Page::onKenBurnsChoice() {
    const int selected = m_pKenBurnsChoice->GetSelection();
    m_pPreviewTimer->Stop();
    stopPreview();
    if (selected == 0) {
        m_pKenBurns = nullptr;
        restartPreview(2);
    } else if (selected > 0) {
        computeDurationsFromEnergy();
        if (const auto movement = m_kenBurnsRows.at(size_t(selected))) {
            m_pKenBurns = movement;
            restartPreview(1);
        }
    }
    updateButtons(-1);
}

// Top-level windows are to be removed with Destroy, not delete. The catch makes sure of that when
// the dialog throws, then passes the exception on. The dialog works on the caller's pool directly.
bool Page::chooseRandomTransitions(const wxString& category, std::vector<vesk::P<CPluginItem>>& pool) {
    auto* dialog = new CSelectRandomTransitionsDialog(this);
    bool confirmed = false;
    try {
        dialog->init(category);
        confirmed = dialog->selectTransitions(pool);
    } catch (...) {
        dialog->Destroy();
        throw;
    }
    dialog->Destroy();
    return confirmed;
}

// Follows the same cleanup rule as chooseRandomTransitions, but has no category to start from.
bool Page::chooseRandomKenBurns(std::vector<vesk::P<CKenBurnsParams>>& pool) {
    auto* dialog = new CSelectRandomKenBurnsDialog(this);
    bool confirmed = false;
    try {
        dialog->init();
        confirmed = dialog->selectKenBurns(pool);
    } catch (...) {
        dialog->Destroy();
        throw;
    }
    dialog->Destroy();
    return confirmed;
}

void Page::onRandomTransitions(wxCommandEvent&) {
    stopPreview();
    const int selected = m_pTransitionChoice->GetSelection();
    // Only random rows have a category object, so the bounds test must come before the index;
    // other rows pass an empty name.
    const wxString category =
        selected >= 0 && selected < randomRowCount() ? m_pTransitionCategories[size_t(selected)]->getName() : wxString();
    if (chooseRandomTransitions(category, m_transitionPool) && selected != 0) {
        m_pTransitionChoice->SetSelection(0);
        onTransitionChoice();
    }
}

void Page::onRandomKenBurns(wxCommandEvent&) {
    stopPreview();
    // The handler is called by hand because SetSelection sends no event; it clears the fixed
    // movement and leaves the chosen pool alone.
    if (chooseRandomKenBurns(m_kenBurnsPool) && m_pKenBurnsChoice->GetSelection() != 0) {
        m_pKenBurnsChoice->SetSelection(0);
        onKenBurnsChoice();
    }
}

// A row of -1 turns both move buttons off. In a list of 3, row 0 can only go down, row 2 only up
// and row 1 both ways. Delete looks at the list's own selection instead, so several selected rows
// need no single index. The random buttons are off while a fixed choice, or None, leaves nothing
// to draw.
void Page::updateButtons(long row) {
    m_pMoveUpButton->Enable(row > 0);
    m_pMoveDownButton->Enable(row >= 0 && row < m_rows->getCount() - 1);
    m_pDeleteButton->Enable(m_rows->hasSelection());
    m_pRandomTransitionsButton->Enable(!m_pTransition && !m_bNoTransition);
    m_pRandomKenBurnsButton->Enable(!m_pKenBurns);
}

void Page::onListSelection(wxListEvent& event) { updateButtons(event.GetIndex()); }

// Serves both the Add button and dropped files. Rows are appended only in the callback, which then
// selects the last new one; an empty batch leaves the selection alone.
void Page::addFiles(const vesk::P<vesk::IArray>& uris) {
    addMusicFiles(m_wizard, this, uris, [this](const std::vector<vesk::P<CMusicItem>>& items) {
        for (const auto& item : items) m_rows->append(item);
        if (!items.empty()) m_rows->selectOnly(m_rows->getCount() - 1);
        m_rows->getList()->Refresh();
    });
}

void Page::onAddMusic(wxCommandEvent&) {
    addFiles(chooseMusicFiles(this));
    updateButtons(-1);
}

void Page::onDeleteMusic(wxCommandEvent&) {
    m_rows->deleteSelected();
    // No row is passed, so both move buttons stay off until the next list event.
    updateButtons(-1);
}

void Page::onMoveUp(wxCommandEvent&) { m_rows->moveSelected(-1); }
void Page::onMoveDown(wxCommandEvent&) { m_rows->moveSelected(1); }

// Never refuses to leave. The timer and preview stop in either direction, so nothing plays behind
// another page.
bool Page::canLeave(bool forward) {
    m_pPreviewTimer->Stop();
    stopPreview();
    if (!m_pResult) return true;
    if (!forward) {
        // Entering forwards again reloads the rows from the result, so edits would be lost if they
        // weren't stored here. The other settings stay in the page's own controls and fields.
        m_pResult->setMusicItems(m_rows->copyItems());
        return true;
    }
    m_pResult->setEnergyLevel(m_pEnergySlider->GetValue());
    m_pResult->setPictureDuration(m_fPictureDuration);
    m_pResult->setTransitionDuration(m_fTransitionDuration);
    m_pResult->setMusicItems(m_rows->copyItems());
    m_pResult->setFixedTransition(m_pTransition);
    m_pResult->setFixedKenBurns(m_pKenBurns);
    m_pResult->setTransitionPool(m_transitionPool);
    m_pResult->setKenBurnsPool(m_kenBurnsPool);
    m_pResult->setRecommendedPictureCount(m_fRecommendedPicValue);
    const int selected = m_pTransitionChoice->GetSelection();
    // 2 is a fixed transition, 1 a random row and 0 None: with 3 random rows out of 7, row 1 gives
    // 1, row 4 gives 2 and row 6 gives 0.
    m_pResult->setTransitionMode(m_pTransition ? 2 : (selected >= 0 && selected < randomRowCount() ? 1 : 0));
    // Uses the same numbers, but only row 0 is random here.
    m_pResult->setKenBurnsMode(m_pKenBurns ? 2 : (m_pKenBurnsChoice->GetSelection() == 0 ? 1 : 0));
    return true;
}

}  // namespace med
