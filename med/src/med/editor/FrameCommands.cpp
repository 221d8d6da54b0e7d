// The window's answers to the track list: which commands the selection allows, a click on the empty
// track list, and the add button at the track list's cursor.
#include <memory>

#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "common/components/wx/BitmapButton.h"
#include "graphics/components/Editor.h"
#include "graphics/components/EventForwarder.h"
#include "med/editor/SlideshowDivadAvidavFrame.h"
#include "med/timeline/SlideshowTrackListBox.h"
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

// Drops and resizes on the time line are edits of the project like any other.
class CMouseEditFollower : public IDynamicRowListBoxDragListener, public IDynamicRowListBoxResizeListener {
public:
    explicit CMouseEditFollower(CSlideshowDivadAvidavFrame& frame) : m_frame(frame) {}
    // The step of an edit just before is recorded first, so that the two stay two steps.
    void onDragStart(CDynamicRowListBox*, int, int) override {
        m_frame.recordPendingTimelineUndoStep();
        m_frame.noteMusicBeforeMouseEdit();
    }
    void onDragMove(CDynamicRowListBox*, int, int) override {}
    void onDragEnd(CDynamicRowListBox*, int, int, int) override { m_frame.noteTimelineMouseEdit(); }
    void onResizeStart(CDynamicRowListBox*, int, int) override {
        m_frame.recordPendingTimelineUndoStep();
        m_frame.noteMusicBeforeMouseEdit();
    }
    void getResizeLimits(CDynamicRowListBox*, int, int, double& minimum, double&) override { minimum = 1.0; }
    void onResizeEnd(CDynamicRowListBox*, int, int, int) override { m_frame.noteTimelineMouseEdit(); }

private:
    CSlideshowDivadAvidavFrame& m_frame;
};

// A time picked on the time line is the position the canvas shows; an empty list has none to show.
class CTimePicker : public IDynamicRowListBoxSelectTimeListener {
public:
    explicit CTimePicker(CSlideshowDivadAvidavFrame& frame) : m_frame(frame) {}
    void onSelectTime(CDynamicRowListBox* list, double time, int) override {
        if (auto* tracks = dynamic_cast<CTrackListBox*>(list); tracks && tracks->hasContent()) m_frame.showPickedTime(time);
    }

private:
    CSlideshowDivadAvidavFrame& m_frame;
};

}  // namespace

bool CSlideshowDivadAvidavFrame::canStepFrames(const std::vector<CDynamicRowListBox::ItemP>& selection) {
    return selection.size() == 1 && is<CTrackListBoxVideoClipItem>(selection.front());
}

// Edit acts on the first selected item (editSelectedItem): it is offered wherever that item has an editor.
bool CSlideshowDivadAvidavFrame::canEditSelection(const std::vector<CDynamicRowListBox::ItemP>& selection) {
    if (selection.empty()) return false;
    const auto& item = selection.front();
    return is<CTrackListBoxPictureItem>(item) || is<CTrackListBoxVideoTransitionItem>(item) ||
           is<CTrackListBoxBlankItem>(item) || is<CTrackListBoxSubtitleItem>(item) ||
           is<CTrackListBoxCreditsItem>(item) || is<CTrackListBoxSubtitleCreditsItem>(item);
}

bool CSlideshowDivadAvidavFrame::canDeleteSelection(const std::vector<CDynamicRowListBox::ItemP>& selection) {
    for (const auto& item : selection)
        if (is<CTrackListBoxVideoItem>(item) || is<CTrackListBoxSubtitleItem>(item) ||
            is<CTrackListBoxSubtitleCreditsItem>(item) || is<CTrackListBoxCreditsItem>(item) ||
            is<CTrackListBoxMusicItem>(item) || is<CTrackListBoxBlankItem>(item))
            return true;
    return false;
}

bool CSlideshowDivadAvidavFrame::takesWindowKeys(const wxKeyEvent& event) const {
    auto* source = wxDynamicCast(event.GetEventObject(), wxWindow);
    if (!source || source == this) return true;
    // An open menu hands the keys it does not take itself to its bar: the arrows move between the menus.
    if (wxDynamicCast(source, wxMenuBar)) return false;
    // A dialog or editor the window owns hands its keys up here as well.
    if (wxGetTopLevelParent(source) != this) return false;
    return dynamic_cast<wxTextEntry*>(source) == nullptr;
}

void CSlideshowDivadAvidavFrame::deleteTimelineSelection() {
    stopPreview();
    if (!m_trackList) return;
    auto itemCount = [this] {
        int count = 0;
        for (int row = 0; row < m_trackList->getRowCount(); ++row) count += m_trackList->getRow(row)->getItemCount();
        return count;
    };
    const int before = itemCount();
    recordPendingTimelineUndoStep();
    const CTrackListBox::SMusicState music = musicStateBeforeEdit();
    m_trackList->deleteSelection();
    if (itemCount() != before) {
        markModified();
        followMusicLength(music);
    }
    updateStatusBar();
    fitViewToTimeline(true);
}

bool CSlideshowDivadAvidavFrame::timelineTakesEditCommand(int id) {
    using graphics::components::CEditor;
    if (id != CEditor::kCopy && id != CEditor::kCut && id != CEditor::kPaste && id != CEditor::kDelete) return false;
    if (!m_trackList || m_undoRestoring || (m_canvas && m_canvas->getSelectionCount() > 0)) return false;
    switch (id) {
        case CEditor::kCopy: return bool(m_trackList->copyableSelection());
        case CEditor::kCut: return m_trackList->copyableSelection() && canDeleteSelection(m_trackList->getSelection());
        case CEditor::kPaste: return m_trackList->canPasteOntoSelection();
        case CEditor::kDelete: return canDeleteSelection(m_trackList->getSelection());
        default: return false;
    }
}

void CSlideshowDivadAvidavFrame::runTimelineEditCommand(int id) {
    using graphics::components::CEditor;
    if (!timelineTakesEditCommand(id)) return;
    stopPreview();
    switch (id) {
        case CEditor::kCopy: m_trackList->copyItem(m_trackList->copyableSelection()); break;
        case CEditor::kCut:
            // The buffer keeps the item after it left the time line: its properties can still be pasted.
            m_trackList->copyItem(m_trackList->copyableSelection());
            deleteTimelineSelection();
            break;
        case CEditor::kDelete: deleteTimelineSelection(); break;
        case CEditor::kPaste:
            recordPendingTimelineUndoStep();
            noteMusicBeforeMouseEdit();
            m_trackList->pasteOntoSelection();
            // A slide that took another's length moved the show's end: marked, followed and recorded as a drop is.
            noteTimelineMouseEdit();
            break;
        default: break;
    }
}

int CSlideshowDivadAvidavFrame::windowKeyCommand(const wxKeyEvent& event) {
    if (event.GetModifiers() != wxMOD_CONTROL && event.GetModifiers() != (wxMOD_CONTROL | wxMOD_SHIFT)) return 0;
    const bool shift = event.ShiftDown();
    switch (event.GetKeyCode()) {
        case 'N': return shift ? 0 : int(kNewProjectId);
        case 'O': return shift ? 0 : int(kLoadProjectId);
        case 'S': return shift ? int(kSaveProjectAsId) : int(kSaveProjectId);
        case 'Q': return shift ? 0 : int(kQuitId);
        case 'Z': return shift ? 0 : int(graphics::components::CEditor::kUndo);
        case 'Y': return shift ? 0 : int(graphics::components::CEditor::kRedo);
        default: return 0;
    }
}

void CSlideshowDivadAvidavFrame::onCharHook(wxKeyEvent& event) {
    static graphics::components::CEventForwarder forwarder;
    if (!takesWindowKeys(event)) {
        event.Skip();
        return;
    }
    const int key = event.GetKeyCode();
    // The File menu's keys and undo hold in every control of the window; the canvas would take Ctrl+Q,
    // Ctrl+Z and Ctrl+Y for its own commands.
    if (const int command = windowKeyCommand(event)) {
        wxCommandEvent menu(wxEVT_MENU, command);
        menu.SetEventObject(this);
        wxPostEvent(this, menu);
        return;
    }
    // Ctrl+X, Ctrl+C and Ctrl+V go to the time line as its Edit menu entries do.
    if (event.GetModifiers() == wxMOD_CONTROL) {
        using graphics::components::CEditor;
        const int edit = key == 'X' ? CEditor::kCut : key == 'C' ? CEditor::kCopy : key == 'V' ? CEditor::kPaste : 0;
        if (edit && timelineTakesEditCommand(edit)) {
            runTimelineEditCommand(edit);
            return;
        }
    }
    // The forwarder passes no event without an id; the key comes back up here while the list works on it.
    if (m_trackList && event.GetId() == 0) event.SetId(m_trackList->GetId());
    switch (key) {
        case WXK_ESCAPE:
            if (cancelTimelineGesture()) return;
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
            togglePlayback();
            return;
        case WXK_DELETE:
            // With nothing chosen on the canvas the key is the track list's.
            if (m_canvas && m_canvas->IsShown() && m_canvas->getSelectionCount() > 0 &&
                m_canvas->GetScreenRect().Contains(wxGetMousePosition())) {
                m_canvas->getEditor()->deleteSelection();
                return;
            }
            deleteTimelineSelection();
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
    // Delete in the focused track list and its context menu's Delete go the window's one way too.
    if (CTrackListBox* list = frame.getTrackList()) {
        list->Bind(wxEVT_CHAR_HOOK, [&frame](wxKeyEvent& event) {
            if (event.GetKeyCode() == WXK_DELETE && !event.HasAnyModifiers())
                frame.deleteTimelineSelection();
            else if (event.GetKeyCode() != WXK_ESCAPE || !frame.cancelTimelineGesture())
                event.Skip();
        });
        list->setSelectionDeleter([&frame] { frame.deleteTimelineSelection(); });
    }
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
    auto mouseEdits = std::make_shared<CMouseEditFollower>(frame);
    auto picker = std::make_shared<CTimePicker>(frame);
    if (CTrackListBox* list = frame.getTrackList()) {
        list->setEmptyClickListener(adder.get());
        list->setDragListener(mouseEdits.get());
        list->setResizeListener(mouseEdits.get());
        list->setSelectTimeListener(picker.get());
        // The list's own menu changes items too (Paste takes another slide's length, Move reorders): the
        // project is marked and the step recorded once the list has done it.
        // Move asks in a modal dialog, whose loop would compare the project before the move: the list's own
        // handler is run first, from here.
        auto running = std::make_shared<bool>(false);
        list->Bind(wxEVT_MENU, [&frame, list, running](wxCommandEvent& event) {
            event.Skip();
            if (*running || (event.GetId() != kPasteItemId && event.GetId() != kMenuMoveId)) return;
            frame.recordPendingTimelineUndoStep();
            *running = true;
            list->ProcessWindowEventLocally(event);
            *running = false;
            event.Skip(false);
            frame.noteTimelineMouseEdit();
        });
    }
    frame.Bind(wxEVT_UPDATE_UI, [&frame, adder, mouseEdits, picker](wxUpdateUIEvent& event) {
        event.Enable(frame.getTrackList() && frame.getTrackList()->hasContent());
    }, XRCID("DivadAvidavLibFooterPanel_OkButton"));
}

}  // namespace med
