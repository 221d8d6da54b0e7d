// The time line's undo history: the project's text (settings and time line) after every edit, read back
// under the project's own file name on undo and redo.
#include <algorithm>
#include <utility>

#include "wxutil/EditorError.h"
#include "med/editor/SlideshowDivadAvidavFrame.h"
#include "med/timeline/XmlWriter.h"

namespace med {

namespace {
// Every state is a whole project text; a long session keeps only the latest ones.
constexpr size_t kUndoLimit = 50;
}  // namespace

void CSlideshowDivadAvidavFrame::resetTimelineUndo() {
    m_undoStates.clear();
    m_undoIndex = -1;
    m_undoStepPending = false;
    m_queuedUndoSteps = 0;
    try {
        m_undoStates.push_back(writeUndoState());
        m_undoIndex = 0;
    } catch (const CError& e) {
        m_app->logError(wxString::FromUTF8(e.getString() ? e.getString() : ""));
    }
}

void CSlideshowDivadAvidavFrame::scheduleTimelineUndoStep() {
    if (m_undoRestoring || m_undoStepPending || m_undoIndex < 0) return;
    // An edit marks the project before it is complete (the layout follows): the text is taken after it.
    m_undoStepPending = true;
    CallAfter([this] {
        if (m_undoStepPending) recordTimelineUndoStep();
    });
}

void CSlideshowDivadAvidavFrame::recordTimelineUndoStep() {
    m_undoStepPending = false;
    if (m_undoRestoring || m_undoIndex < 0 || m_projectBusy) return;
    wxString text;
    try {
        text = writeUndoState();
    } catch (const CError& e) {
        m_app->logError(wxString::FromUTF8(e.getString() ? e.getString() : ""));
        return;
    }
    if (m_undoStates[size_t(m_undoIndex)] == text) return;
    m_undoStates.resize(size_t(m_undoIndex) + 1);
    m_undoStates.push_back(text);
    if (m_undoStates.size() > kUndoLimit) m_undoStates.erase(m_undoStates.begin());
    m_undoIndex = int(m_undoStates.size()) - 1;
}

void CSlideshowDivadAvidavFrame::noteTimelineMouseEdit() {
    // The list lays itself out after it told of the drop: the text is compared once that is over.
    CallAfter([this] {
        const auto music = std::exchange(m_musicBeforeMouseEdit, std::nullopt);
        if (m_undoRestoring || m_projectBusy) return;
        // A slide made longer or shorter moved the show's end: the music follows it.
        if (music) followShowEnd(*music);
        if (m_undoIndex >= 0 && !m_undoStepPending) {
            try {
                if (writeUndoState() == m_undoStates[size_t(m_undoIndex)]) return;
            } catch (const CError& e) {
                m_app->logError(wxString::FromUTF8(e.getString() ? e.getString() : ""));
            }
        }
        markModified();
        updateStatusBar();
    });
}

bool CSlideshowDivadAvidavFrame::cancelTimelineGesture() {
    if (!m_trackList || !m_trackList->cancelGesture()) return false;
    // Nothing was edited: the music as it stood when the gesture began is not followed by a later edit.
    m_musicBeforeMouseEdit.reset();
    return true;
}

bool CSlideshowDivadAvidavFrame::canUndoTimeline() {
    return m_undoIndex > 0 || (m_undoStepPending && m_undoIndex >= 0);
}

bool CSlideshowDivadAvidavFrame::canRedoTimeline() {
    return !m_undoStepPending && m_undoIndex >= 0 && m_undoIndex + 1 < int(m_undoStates.size());
}

namespace {

// Goes to the recorded state at index; the window's undo flags stay set while the project loads.
class CUndoRestore {
public:
    explicit CUndoRestore(bool& restoring) : m_restoring(restoring), m_before(restoring) { m_restoring = true; }
    ~CUndoRestore() { m_restoring = m_before; }

private:
    bool& m_restoring;
    bool m_before;
};

}  // namespace

bool CSlideshowDivadAvidavFrame::undoTimeline() {
    // Loading a state handles the events that came meanwhile: a further Ctrl+Z waits for it to end.
    if (m_undoRestoring) {
        --m_queuedUndoSteps;
        return true;
    }
    if (m_undoStepPending) recordTimelineUndoStep();
    if (m_undoIndex <= 0) return false;
    restoreTimelineState(m_undoIndex - 1);
    runQueuedUndoSteps();
    runHeldSave();
    return true;
}

bool CSlideshowDivadAvidavFrame::redoTimeline() {
    if (m_undoRestoring) {
        ++m_queuedUndoSteps;
        return true;
    }
    if (m_undoStepPending) recordTimelineUndoStep();
    if (!canRedoTimeline()) return false;
    restoreTimelineState(m_undoIndex + 1);
    runQueuedUndoSteps();
    runHeldSave();
    return true;
}

void CSlideshowDivadAvidavFrame::runQueuedUndoSteps() {
    while (m_queuedUndoSteps != 0) {
        const bool undo = m_queuedUndoSteps < 0;
        m_queuedUndoSteps += undo ? 1 : -1;
        const int target = m_undoIndex + (undo ? -1 : 1);
        if (target < 0 || target >= int(m_undoStates.size())) {
            m_queuedUndoSteps = 0;
            break;
        }
        restoreTimelineState(target);
    }
}

void CSlideshowDivadAvidavFrame::restoreTimelineState(int index) {
    stopPreview();
    const double position = m_canvas ? m_canvas->getPosition() : 0.0;
    CUndoRestore restoring(m_undoRestoring);
    m_loadFailed = false;
    loadProject(m_undoStates[size_t(index)], false, m_textEffect, m_projectFile);
    if (m_loadFailed && index != m_undoIndex) {
        // A state that no longer reads (a take deleted since) is not gone to: the show stays as it was,
        // and the keys queued behind this one are dropped.
        m_loadFailed = false;
        m_queuedUndoSteps = 0;
        loadProject(m_undoStates[size_t(m_undoIndex)], false, m_textEffect, m_projectFile);
        index = m_undoIndex;
    }
    m_undoIndex = index;
    // What the reader made of the text is the state from now on, so that the next edit compares with it.
    try {
        m_undoStates[size_t(index)] = writeUndoState();
    } catch (const CError& e) {
        m_app->logError(wxString::FromUTF8(e.getString() ? e.getString() : ""));
    }
    markModified();
    if (m_trackList && m_trackList->hasContent()) showCanvasAt(std::min(position, m_trackList->getEndTime()), true);
    updateStatusBar();
}

wxString CSlideshowEditorFrame::writeUndoState() {
    auto writer = vesk::create<CXmlWriter>(true, CXmlWriter::kCurrentVersion);
    writeProjectSettings(*writer, *m_slideDuration, *m_musicManager, *m_textEffect, getPictureDuration(),
                         getTransitionDuration());
    // Without the render description: reading a project drops it, and it is half the work of a state.
    return writeProjectItems(*m_trackList, *writer, nullptr);
}

}  // namespace med
