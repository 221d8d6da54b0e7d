// The window's answers to the track list: which commands the selection allows, a click on the empty
// track list, and the add button at the track list's cursor.
#include <memory>

#include <wx/xrc/xmlres.h>

#include "common/components/wx/BitmapButton.h"
#include "graphics/components/EventForwarder.h"
#include "med/editor/SlideshowDivadAvidavFrame.h"
#include "med/timeline/TrackListBoxCreditsItem.h"
#include "med/timeline/TrackListBoxItems.h"
#include "med/timeline/TrackListBoxMusicItem.h"
#include "med/timeline/TrackListBoxPictureItem.h"
#include "med/timeline/TrackListBoxSubtitleItem.h"
#include "med/timeline/TrackListBoxVideoClipItem.h"
#include "med/timeline/TrackListBoxVideoTransitionItem.h"

namespace med {

namespace {

template <class T>
bool is(const CDynamicRowListBox::ItemP& item) {
    return dynamic_cast<T*>(item.get()) != nullptr;
}

// A click on the empty track list opens the file dialog for the end of the time line.
class CEmptyClickAdder : public ITrackListBoxEmptyClickListener {
public:
    explicit CEmptyClickAdder(CSlideshowDivadAvidavFrame& frame) : m_frame(frame) {}
    void onEmptyClick(CTrackListBox*) override { m_frame.addFilesAt(-1); }

private:
    CSlideshowDivadAvidavFrame& m_frame;
};

}  // namespace

bool CSlideshowDivadAvidavFrame::canStepFrames(const std::vector<CDynamicRowListBox::ItemP>& selection) {
    return selection.size() == 1 && is<CTrackListBoxVideoClipItem>(selection.front());
}

bool CSlideshowDivadAvidavFrame::canEditSelection(const std::vector<CDynamicRowListBox::ItemP>& selection) {
    if (selection.size() != 1) return false;
    const auto& item = selection.front();
    return is<CTrackListBoxPictureItem>(item) || is<CTrackListBoxVideoTransitionItem>(item) ||
           is<CTrackListBoxBlankItem>(item);
}

bool CSlideshowDivadAvidavFrame::canDeleteSelection(const std::vector<CDynamicRowListBox::ItemP>& selection) {
    for (const auto& item : selection)
        if (is<CTrackListBoxVideoItem>(item) || is<CTrackListBoxSubtitleItem>(item) ||
            is<CTrackListBoxSubtitleCreditsItem>(item) || is<CTrackListBoxCreditsItem>(item) ||
            is<CTrackListBoxMusicItem>(item) || is<CTrackListBoxBlankItem>(item))
            return true;
    return false;
}

void CSlideshowDivadAvidavFrame::onCharHook(wxKeyEvent& event) {
    static graphics::components::CEventForwarder forwarder;
    const int key = event.GetKeyCode();
    // The forwarder passes no event without an id; the key comes back up here while the list works on it.
    if (m_trackList && event.GetId() == 0) event.SetId(m_trackList->GetId());
    switch (key) {
        case WXK_ESCAPE:
            if (m_canvas && m_canvas->isSearching()) {
                m_canvas->abortCutSearch();
                return;
            }
            event.Skip();
            return;
        case WXK_F5:
            if (m_canvas && m_canvas->getSelectionCount() > 0) m_canvas->getEditor()->zoomToSelection();
            return;
        case WXK_F8:
            if (m_canvas) {
                m_canvas->getEditor()->setZoom(1.0);
                m_canvas->getEditor()->setViewArea(m_canvas->getThumbnailRect());
                m_canvas->getEditor()->Refresh(false);
            }
            return;
        case WXK_SPACE:
            if (auto* play = wxDynamicCast(m_playPauseButton, common::components::wx::CBitmapToggleButton)) {
                play->SetValue(!play->GetValue());
                wxCommandEvent toggled(wxEVT_TOGGLEBUTTON, m_playPauseButton->GetId());
                toggled.SetEventObject(m_playPauseButton);
                toggled.SetInt(play->GetValue());
                ProcessWindowEvent(toggled);
            }
            return;
        case WXK_DELETE:
            // With nothing chosen on the canvas the key is the track list's.
            if (m_canvas && m_canvas->IsShown() && m_canvas->getSelectionCount() > 0 &&
                m_canvas->GetScreenRect().Contains(wxGetMousePosition())) {
                m_canvas->getEditor()->deleteSelection();
                return;
            }
            if (m_trackList) {
                const bool selected = !m_trackList->getSelection().empty();
                forwarder.forward(event, m_trackList, true);
                if (selected) markModified();
                updateStatusBar();
                fitViewToTimeline(true);
            }
            return;
        case WXK_LEFT:
        case WXK_UP:
        case WXK_RIGHT:
        case WXK_DOWN:
            if (!handleArrowKey(key)) event.Skip();
            return;
        default:
            // What the track list leaves goes on to the focused control.
            if (!m_trackList || !forwarder.forward(event, m_trackList, true)) event.Skip();
    }
}

void bindFrameCommands(CSlideshowDivadAvidavFrame& frame) {
    frame.Bind(wxEVT_CHAR_HOOK, &CSlideshowDivadAvidavFrame::onCharHook, &frame);
    auto selection = [&frame] {
        return frame.getTrackList() ? frame.getTrackList()->getSelection()
                                    : std::vector<CDynamicRowListBox::ItemP>();
    };
    frame.Bind(wxEVT_UPDATE_UI, [selection](wxUpdateUIEvent& event) {
        event.Enable(CSlideshowDivadAvidavFrame::canStepFrames(selection()));
    }, CSlideshowDivadAvidavFrame::kFrameBackId, CSlideshowDivadAvidavFrame::kNextCutId);
    frame.Bind(wxEVT_UPDATE_UI, [selection](wxUpdateUIEvent& event) {
        event.Enable(CSlideshowDivadAvidavFrame::canEditSelection(selection()));
    }, XRCID("EditMovieButton"));
    frame.Bind(wxEVT_UPDATE_UI, [selection](wxUpdateUIEvent& event) {
        event.Enable(CSlideshowDivadAvidavFrame::canDeleteSelection(selection()));
    }, XRCID("MovieDeleteButton"));
    // The listener lives in the window's own binding, which goes after the track list.
    auto adder = std::make_shared<CEmptyClickAdder>(frame);
    if (CTrackListBox* list = frame.getTrackList()) list->setEmptyClickListener(adder.get());
    frame.Bind(wxEVT_UPDATE_UI, [&frame, adder](wxUpdateUIEvent& event) {
        event.Enable(frame.getTrackList() && frame.getTrackList()->hasContent());
    }, XRCID("DivadAvidavLibFooterPanel_OkButton"));
}

}  // namespace med
