// The timeline the main window creates: the track list whose picture row lays itself out as a slideshow
// (opening credits, slides with one transition between neighbours, closing credits), with its context
// menu, the Move command and the writer that hands the whole timeline to a track-list writer.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "med/project/SlideDuration.h"
#include "med/timeline/TrackListBox.h"

namespace med {

constexpr int kPictureRowLaidOutId = 6571;
constexpr int kMenuAddId = 6349;
constexpr int kMenuAddBlankId = 6350;
constexpr int kMenuEditId = 6345;
constexpr int kMenuEditTransitionId = 6351;
constexpr int kMenuMoveId = 6346;

class CSlideshowTrackListBox : public CTrackListBox {
public:
    CSlideshowTrackListBox(wxWindow* parent, ITracklistBoxMenuListener* menuListener,
                           const vesk::P<CSlideDuration>& slideSettings, const vesk::P<CMusicManager>& musicList,
                           std::shared_ptr<IThumbnailSource> source = nullptr);
    ~CSlideshowTrackListBox() override;

    void relayout(const vesk::P<CPluginItem>& defaultTransition, double pictureDuration, double transitionDuration,
                  bool keepLength, bool skipAnchors, bool force);
    void relayoutWith(double pictureDuration, double transitionDuration, bool keepLength, bool skipAnchors);
    void relayoutStored(bool keepLength, bool skipAnchors);
    // Every slide of the picture row back to back from 0, one transition of that effect and length
    // between neighbours long enough for it; a null effect gives transitions of length 0.
    void applyTransitionToAll(const vesk::P<CPluginItem>& effect, double duration);

    vesk::P<CTrackListBoxPictureItem> addPicture(const wxFileName& file, double duration, double start,
                                                 bool noTransition) override;
    ItemP addCredits(const vesk::P<CCreditsWizardResult>& pages, double duration) override;
    // A blank the user puts among the slides comes with its transition after it, as an added picture does:
    // the transitions of the slides after it stay theirs.
    vesk::P<CTrackListBoxBlankItem> insertBlank(const vesk::P<CEmptyItemData>& data, double duration, double start);
    void deleteSelection() override;
    void removeItemAt(int row, int index) override;
    void endDrag(bool cancel) override;
    void endResize(bool cancel) override;
    void fillContextMenu(CDynamicRowListBoxRowItem* item, wxMenu& menu, bool& show) override;
    void moveSelectionToNumber(int number) override;
    void pasteOnto(const ItemP& item) override;
    ItemList getVideoItemsAt(double t) override;
    ItemList getPictureRowItemsAt(double t) override;
    void writeTracklist(ITracklistWriter* writer) override;

    vesk::P<CPluginItem> getDefaultTransition() const { return m_defaultTransition; }
    double getTransitionDuration() const { return m_transitionDuration; }
    double getPictureDuration() const { return m_pictureDuration; }

    // Shows the move dialog for that many slides; the chosen position, or -1 when it was not confirmed.
    using MoveDialogRunner = std::function<int(wxWindow* parent, int count)>;
    void setMoveDialogRunner(MoveDialogRunner runner) { m_moveDialog = std::move(runner); }
    void onMove();

private:
    void layoutPictureRow(const vesk::P<CPluginItem>& effect, double p, double t, bool force);
    // A dropped slide goes with the transition after it (the last slide with the one before it), as a deleted
    // slide takes it: the slides it leaves and those it joins keep their own.
    void takeTransitionsAlong();
    // Each slide with the transition after it; the last slide, when it is among moving, with the one its
    // moving run leaves at the end.
    std::vector<std::pair<ItemP, ItemP>> transitionOwners(const ItemList& moving);
    static void followOwner(const ItemP& slide, const ItemP& transition);
    void onMenuAdd(wxCommandEvent& event);
    void onMenuAddBlank(wxCommandEvent& event);
    void onMenuEdit(wxCommandEvent& event);
    void onMenuMove(wxCommandEvent& event);

    vesk::P<CPluginItem> m_defaultTransition;
    double m_transitionDuration;
    double m_pictureDuration;
    vesk::P<CSlideDuration> m_slideSettings;
    vesk::P<CMusicManager> m_musicList;
    MoveDialogRunner m_moveDialog;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace med
