// The window under which a DVD or Blu-ray folder is made: the disc creator runs on a worker thread of
// its own and reports through posted events; the GUI thread waits in short slices and stays live.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <wx/dialog.h>
#include <wx/event.h>
#include <wx/filename.h>
#include <wx/timer.h>

#include "brm/filesystem/DiscCreator.h"
#include "vesk/Callback.h"
#include "vesk/Exception.h"
#include "vesk/Signal.h"
#include "vesk/URI.h"

class wxGauge;
class wxStaticText;
class wxButton;

namespace graphics::components {
class CAnimationControl;
}

namespace med {

enum : int {
    kDiscMinuteTimer = 6264,
    kDiscPictureEvent = 6266,
    kDiscStatusEvent = 6267,
    kDiscProgressEvent = 6268
};

class CMoviediscEncodeStatusDialog : public wxDialog {
public:
    class CMoviediscImageEvent;
    class CMovieDiscProgressEvent;
    class CEncodeThread;
    class CDiscCreatorListenerBridge;

    enum Stage : int { kInactive = 0, kPreparing = 1, kBurnSuccessful = 4, kBurnFailed = 5, kMuxing = 7 };
    static constexpr uint64_t kUnknownFreeSpace = uint64_t(100) << 30;

    using CreatorMaker = std::function<vesk::P<brm::filesystem::IDiscCreator>(bool bluray)>;
    using FreeSpaceReader = std::function<bool(const wxString& folder, uint64_t& freeBytes)>;

    explicit CMoviediscEncodeStatusDialog(wxWindow* parent);
    ~CMoviediscEncodeStatusDialog() override;

    // True when the run ended without abort and error and the destination exists. The temporary
    // folder of the run is gone when it returns, also after a failure.
    bool run(const wxFileName& destination, brm::discmenuxml::CContent* content, bool bluray);
    std::optional<vesk::CError> startProduction(const wxFileName& destination, const wxFileName& tempFolder,
                                                brm::discmenuxml::CContent* content, uint64_t freeSpace, bool bluray);
    // Writing straight onto a drive: there is no drive engine.
    bool burnToDrive(int drive, double speed, brm::discmenuxml::CContent* content, const wxString& label,
                     bool bluray);

    bool ProcessEvent(wxEvent& event) override;
    bool isAborted() const { return m_aborted.load(); }
    bool isShowRemainingTime() const { return m_showRemainingTime.load(); }
    int getStage() const { return m_stage; }
    wxString getStageAnimation() const { return m_stageAnimation; }
    // The composed picture last shown, null before the first.
    const wxImage& getShownPicture() const { return m_shownPicture; }
    wxTimer& getMinuteTimer() { return m_timer; }
    void switchStage(int stage);

    // Tests choose the creator, the free-space answer, the abort answer and the end of the close state.
    void setCreatorMaker(CreatorMaker maker) { m_creatorMaker = std::move(maker); }
    void setFreeSpaceReader(FreeSpaceReader reader) { m_freeSpace = std::move(reader); }
    void setQuestionPresenter(std::function<int(const wxString& caption, const wxString& text)> presenter) {
        m_question = std::move(presenter);
    }
    void setErrorPresenter(std::function<void(const wxString&)> presenter) { m_errorPresenter = std::move(presenter); }
    void setCloseStateHook(std::function<void()> hook) { m_closeHook = std::move(hook); }
    const wxString& getShownError() const { return m_shownError; }
    // The temporary folder of the last run.
    const wxFileName& getLastTempFolder() const { return m_lastTemp; }

    void onAbortButton(wxCommandEvent& event);

private:
    friend class CDiscCreatorListenerBridge;
    void onMinuteTimer(wxTimerEvent& event);
    void onClose(wxCloseEvent& event);
    void onProgress(double progress, double remaining);
    void onPicture(const CMoviediscImageEvent& event);
    void showCloseState();

    graphics::components::CAnimationControl* m_animation = nullptr;
    wxGauge* m_progressBar = nullptr;
    wxStaticText *m_progressLabel = nullptr, *m_messageLabel = nullptr, *m_timeLabel = nullptr;
    wxButton* m_abortButton = nullptr;
    wxTimer m_timer;
    std::atomic<bool> m_aborted{false};
    std::atomic<bool> m_bluray{false};
    std::atomic<bool> m_finalPhase{false};
    std::atomic<int> m_finalReports{0};
    std::atomic<bool> m_pictureShown{false};
    std::atomic<uint32_t> m_pictureTick{0};
    std::atomic<bool> m_showRemainingTime{false};
    bool m_closeMode = false;
    int m_stage = -1;
    wxString m_stageAnimation;
    wxImage m_shownPicture;
    wxFileName m_lastTemp;
    wxString m_shownError;
    CreatorMaker m_creatorMaker;
    FreeSpaceReader m_freeSpace;
    std::function<int(const wxString&, const wxString&)> m_question;
    std::function<void(const wxString&)> m_errorPresenter;
    std::function<void()> m_closeHook;
};

class CMoviediscEncodeStatusDialog::CMoviediscImageEvent : public wxCommandEvent {
public:
    // Copies rows of |stride| bytes, stepping the source by the signed stride. A block beyond
    // 16384 rows or 65536 bytes a row is not taken: the event then holds nothing.
    CMoviediscImageEvent(const uint8_t* pixels, int32_t stride, int32_t rows);
    wxEvent* Clone() const override { return new CMoviediscImageEvent(*this); }
    const std::vector<uint8_t>& getBlock() const { return m_block; }
    int32_t getRowLength() const { return m_rowLength; }
    int32_t getRows() const { return m_rows; }

private:
    std::vector<uint8_t> m_block;
    int32_t m_rowLength = 0, m_rows = 0;
};

class CMoviediscEncodeStatusDialog::CMovieDiscProgressEvent : public wxCommandEvent {
public:
    CMovieDiscProgressEvent(double progress, double remaining)
        : wxCommandEvent(wxEVT_NULL, kDiscProgressEvent), m_progress(progress), m_remaining(remaining) {}
    wxEvent* Clone() const override { return new CMovieDiscProgressEvent(*this); }
    double getProgress() const { return m_progress; }
    double getRemaining() const { return m_remaining; }

private:
    double m_progress, m_remaining;
};

class CMoviediscEncodeStatusDialog::CDiscCreatorListenerBridge : public vesk::CObject,
                                                                 public virtual brm::filesystem::IDiscCreatorListener {
public:
    explicit CDiscCreatorListenerBridge(CMoviediscEncodeStatusDialog* dialog) : m_dialog(dialog) {}
    void onStreamStatusA(const vesk::String&, int32_t, int32_t, const char*) override {}
    void onStreamStatusB(const vesk::String&, int32_t, int32_t, const char*) override {}
    void onFinalPhaseStart() override;
    void onFinalPhaseProgress(const vesk::String& name, int32_t value, int32_t zero, double fraction) override;
    void onPreviewImage(const vesk::String& name, int32_t value, int32_t width, int32_t height, const uint8_t* pixels,
                        int32_t stride) override;
    void onStatusChanged(const vesk::String& text, int32_t a, int32_t b) override;
    bool isAborted() override { return m_dialog->m_aborted.load(); }
    void onEncodeProgress(double fraction, double remainingSeconds) override;
    void onMessage(const vesk::String&, int32_t, int32_t) override {}

private:
    void showIfHidden();
    CMoviediscEncodeStatusDialog* m_dialog;
};

class CMoviediscEncodeStatusDialog::CEncodeThread : public vesk::CObject, public virtual vesk::ICallback {
public:
    CEncodeThread(const vesk::P<brm::filesystem::IDiscCreator>& creator, const vesk::P<vesk::IURI>& destination,
                  const vesk::P<vesk::IURI>& tempFolder, std::vector<vesk::P<vesk::IURI>>* folders,
                  std::vector<vesk::P<vesk::IURI>>* files, brm::discmenuxml::CContent* content, uint64_t freeSpace,
                  const vesk::P<brm::filesystem::IDiscCreatorListener>& listener, const vesk::P<vesk::ISignal>& signal);
    // Runs the creator, keeps what it raised, and sets the signal in every case.
    void call() override;
    const std::optional<vesk::CError>& getError() const { return m_error; }

private:
    std::optional<vesk::CError> m_error;
    vesk::P<brm::filesystem::IDiscCreator> m_creator;
    vesk::P<vesk::IURI> m_destination, m_tempFolder;
    std::vector<vesk::P<vesk::IURI>>*m_folders, *m_files;
    brm::discmenuxml::CContent* m_content;
    uint64_t m_freeSpace;
    vesk::P<brm::filesystem::IDiscCreatorListener> m_listener;
    vesk::P<vesk::ISignal> m_signal;
};

// The worker's error for what a creator raised; call inside a catch block.
vesk::CError describeDiscCreatorError();
// The user's text of a production error and its log entry; empty when the family brings none. A slave's
// failure names its file: folder, the disc's, when it was writing.
wxString messageForDiscProductionError(const vesk::CException& error, const wxString& folder);

}  // namespace med
