// The wizard's settings page: the music, the energy that sets the pace, and how transitions and Ken
// Burns movements are picked, with a small looping preview.
#pragma once

#include <memory>
#include <vector>

#include <wx/choice.h>
#include <wx/slider.h>
#include <wx/timer.h>

#include "med/services/PluginItem.h"
#include "med/project/KenBurnsParams.h"
#include "med/wizards/MusicRowList.h"
#include "med/wizards/NewProjectWizard.h"
#include "med/controls/XrcHelpWizardPage.h"

namespace moviedisc::wx::preview {
class CwxOverlayPreviewPanel;
}

namespace med {

class CNewProjectWizard::CSettingsPage : public CXrcHelpWizardPage {
public:
    static constexpr int kPreviewTimerId = 6202;
    static constexpr int kRandomTransitionsId = 6277;
    static constexpr int kRandomKenBurnsId = 6278;

    class CTransitionCategoryClientData : public vesk::CObject {
    public:
        explicit CTransitionCategoryClientData(const wxString& name) : m_name(name) {}
        ~CTransitionCategoryClientData() override { m_name.clear(); }
        const wxString& getName() const { return m_name; }

    private:
        wxString m_name;
    };

    struct Durations {
        int count = 0;
        double picture = 0;
        double transition = 0;
    };
    // The pace at energy v (0..100): free mode (1) has no count; otherwise the total length is shared.
    static Durations computeDurations(int mode, double total, int energy, bool transitionsUsed);

    CSettingsPage(common::dialog::wx::CWizard* wizard, const vesk::P<CNewProjectWizardResult>& result);
    ~CSettingsPage() override;

    void onShown(bool forward) override;
    bool canLeave(bool forward) override;

    // The video and audio descriptions of the next preview of that kind (0 transition, 1 Ken Burns,
    // 2 both); false when there is nothing to show.
    bool buildPreviewTracklists(int kind, wxString& video, wxString& audio);
    void addFiles(const vesk::P<vesk::IArray>& uris);

    CMusicRowList& getRows() { return *m_rows; }
    wxSlider* getEnergySlider() const { return m_pEnergySlider; }
    wxChoice* getTransitionChoice() const { return m_pTransitionChoice; }
    wxChoice* getKenBurnsChoice() const { return m_pKenBurnsChoice; }
    wxWindow* getRandomTransitionsButton() const { return m_pRandomTransitionsButton; }
    wxWindow* getRandomKenBurnsButton() const { return m_pRandomKenBurnsButton; }
    wxTimer* getPreviewTimer() const { return m_pPreviewTimer; }
    const std::vector<vesk::P<CPluginItem>>& getTransitionPool() const { return m_transitionPool; }
    const std::vector<vesk::P<CKenBurnsParams>>& getKenBurnsPool() const { return m_kenBurnsPool; }
    int getPreviewKind() const { return m_previewKind; }
    double getPictureDuration() const { return m_fPictureDuration; }
    double getTransitionDuration() const { return m_fTransitionDuration; }
    int getRecommendedPicValue() const { return m_fRecommendedPicValue; }

    // The handlers, as the controls' events call them.
    void onEnergyChanged();
    void onTransitionChoice();
    void onKenBurnsChoice();
    void onPreviewTimer();

protected:
    // Hands the descriptions to the player; the tests count the starts here.
    virtual void playPreview(const wxString& video, const wxString& audio);
    virtual void stopPreview();
    // The random pools' dialogs; true when the user confirmed.
    virtual bool chooseRandomTransitions(const wxString& category, std::vector<vesk::P<CPluginItem>>& pool);
    virtual bool chooseRandomKenBurns(std::vector<vesk::P<CKenBurnsParams>>& pool);

private:
    void fillTransitionChoice();
    void fillKenBurnsChoice();
    void computeDurationsFromEnergy();
    void restartPreview(int kind);
    void updateButtons(long row);
    int randomRowCount() const { return int(m_pTransitionCategories.size()); }
    vesk::P<CPluginItem> previewTransition();
    vesk::P<CKenBurnsParams> previewKenBurns();
    uint32_t nextRandom();

    void onAddMusic(wxCommandEvent& event);
    void onDeleteMusic(wxCommandEvent& event);
    void onMoveUp(wxCommandEvent& event);
    void onMoveDown(wxCommandEvent& event);
    void onRandomTransitions(wxCommandEvent& event);
    void onRandomKenBurns(wxCommandEvent& event);
    void onListSelection(wxListEvent& event);

    std::vector<vesk::P<CTransitionCategoryClientData>> m_pTransitionCategories;
    wxWindow* m_pAddButton = nullptr;
    wxWindow* m_pDeleteButton = nullptr;
    wxWindow* m_pMoveUpButton = nullptr;
    wxWindow* m_pMoveDownButton = nullptr;
    moviedisc::wx::preview::CwxOverlayPreviewPanel* m_pPreview = nullptr;
    std::unique_ptr<CMusicRowList> m_rows;
    wxSlider* m_pEnergySlider = nullptr;
    wxChoice* m_pTransitionChoice = nullptr;
    wxChoice* m_pKenBurnsChoice = nullptr;
    wxTimer* m_pPreviewTimer = nullptr;
    wxWindow* m_pRandomTransitionsButton = nullptr;
    wxWindow* m_pRandomKenBurnsButton = nullptr;
    vesk::P<CPluginItem> m_pTransition;
    vesk::P<CKenBurnsParams> m_pKenBurns;
    bool m_bNoTransition = false;
    int32_t m_fRecommendedPicValue = 0;
    double m_fPictureDuration = 0;
    double m_fTransitionDuration = 0;
    int32_t m_previewKind = 0;
    vesk::P<CNewProjectWizardResult> m_pResult;
    std::vector<vesk::P<CPluginItem>> m_transitionPool;
    std::vector<vesk::P<CKenBurnsParams>> m_kenBurnsPool;
    // What each row of the two choices stands for (null for the rows that stand for no single one).
    std::vector<vesk::P<CPluginItem>> m_transitionRows;
    std::vector<vesk::P<CKenBurnsParams>> m_kenBurnsRows;
};

}  // namespace med
