// The modal progress window under which a video file is made on the GUI thread and, when asked for,
// sent to the video portal from a thread of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <wx/dialog.h>
#include <wx/event.h>
#include <wx/thread.h>

#include "mge/Encoding.h"
#include "portal/Portal.h"
#include "vesk/Exception.h"
#include "vesk/Signal.h"
#include "vesk/URI.h"

class wxGauge;
class wxStaticText;
class wxButton;

namespace graphics::animation {
class CAnimation;
}

namespace graphics::components {
class CImageDisplay;
}

namespace med {

enum : int { kEncodeStatusPositionEvent = 6560, kEncodeStatusPictureEvent = 6561, kUploadStatusEvent = 6567 };

class CEncodeStatusSetPositionEvent : public wxCommandEvent {
public:
    CEncodeStatusSetPositionEvent(double position, int pass)
        : wxCommandEvent(wxEVT_NULL, kEncodeStatusPositionEvent), m_position(position), m_pass(pass) {}
    wxEvent* Clone() const override { return new CEncodeStatusSetPositionEvent(*this); }
    double getPosition() const { return m_position; }
    int getPass() const { return m_pass; }

private:
    double m_position;
    int m_pass;
};

class CEncodeStatusSetPictureEvent : public wxCommandEvent {
public:
    // Copies height rows of width 32-bit pixels, the source advancing by stride bytes per row.
    CEncodeStatusSetPictureEvent(int width, int height, const uint8_t* pixels, int stride);
    wxEvent* Clone() const override { return new CEncodeStatusSetPictureEvent(*this); }
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    // Tightly packed rows, top row first.
    const std::vector<uint8_t>& getPixels() const { return m_pixels; }

private:
    int m_width, m_height;
    std::vector<uint8_t> m_pixels;
};

class CUpdateUploadStatusEvent : public wxCommandEvent {
public:
    // report: the number of the portal's report (counted from 1), or 0 for one that is always shown.
    CUpdateUploadStatusEvent(double speed, double fraction, uint64_t report = 0)
        : wxCommandEvent(wxEVT_NULL, kUploadStatusEvent), m_speed(speed), m_fraction(fraction), m_report(report) {}
    wxEvent* Clone() const override { return new CUpdateUploadStatusEvent(*this); }
    double getSpeed() const { return m_speed; }
    double getFraction() const { return m_fraction; }
    uint64_t getReport() const { return m_report; }

private:
    double m_speed, m_fraction;
    uint64_t m_report;
};

// Dispatches what the GUI has pending, also when no event loop runs.
void dispatchPendingGuiEvents();

class CEncodeStatusDialog : public wxDialog, public mge::IGraphWorkListener {
public:
    class CFileUploadThread;
    class CPortalListenerBridge;

    explicit CEncodeStatusDialog(wxWindow* parent);
    ~CEncodeStatusDialog() override;

    // encodedFile is where the builder writes (a sibling of output); after a good encoding it replaces
    // output, so a cancelled or failed run leaves an older file of that name as it was. Null: the builder
    // writes output itself.
    bool run(mge::IGraphBuilder* builder, mge::IEncoder* encoder, const vesk::P<vesk::IURI>& output,
             int64_t estimatedSize, bool twoPass, bool upload, const wxString& title, const wxString& description,
             const wxString& keywords, const vesk::P<vesk::IURI>& encodedFile = nullptr);
    wxString getUploadedVideoAddress() const { return m_uploadedAddress; }
    // The portal the format uploads to (its "portaluploaderkey"); empty: the program's video portal.
    // A portal the program has no uploader for gets nothing uploaded, and the user is told.
    void setPortalUploaderKey(const wxString& key) { m_uploaderKey = key; }
    const wxString& getPortalUploaderKey() const { return m_uploaderKey; }

    void onWork(mge::IEncoder* encoder) override;
    bool isAborted() override { return m_aborted.load(); }
    bool ProcessEvent(wxEvent& event) override;

    // Seconds of the local clock; tests give their own.
    void setClock(std::function<long()> clock) { m_clock = std::move(clock); }
    // What the user saw last as an error (empty when none).
    const wxString& getShownError() const { return m_shownError; }
    // The message box of a failure; tests answer it themselves.
    void setErrorPresenter(std::function<void(const wxString&)> presenter) { m_presenter = std::move(presenter); }
    // Tests leave the close state without a user.
    void setCloseStateHook(std::function<void()> hook) { m_closeHook = std::move(hook); }
    void abort();

    // Parts the listener and the event handlers use.
    void setProgress(double fraction);
    void setPassText(int kind, const wxString& extra);
    void updateTimeEstimation(double fraction);
    static wxString remainingTimeText(int minutes);
    void setTwoPass(bool twoPass) { m_twoPass = twoPass; }
    void setEncodingShare(double share) { m_encodingShare = share; }
    void setUploadMinutes(int minutes) { m_uploadMinutes = minutes; }
    void setFileSize(int64_t size) { m_fileSize = size; }

private:
    void onAbortButton(wxCommandEvent& event);
    void onClose(wxCloseEvent& event);
    void onPosition(const CEncodeStatusSetPositionEvent& event);
    void onPicture(const CEncodeStatusSetPictureEvent& event);
    void onUploadStatus(const CUpdateUploadStatusEvent& event);
    void uploadFile(const vesk::P<vesk::IURI>& file, const wxString& title, const wxString& description,
                    const wxString& keywords);
    void showCloseState();

    graphics::components::CImageDisplay* m_imageDisplay = nullptr;
    vesk::P<graphics::animation::CAnimation> m_uploadAnimation;
    wxButton* m_abortButton = nullptr;
    wxStaticText *m_filenameLabel = nullptr, *m_timeLabel = nullptr, *m_progressLabel = nullptr, *m_passLabel = nullptr;
    wxGauge* m_progressBar = nullptr;
    long m_estimateStart = 0;
    int m_shownMinutes = -1;
    std::atomic<bool> m_aborted{false};
    // The portal's reports posted so far: a queued report older than the last is not shown.
    std::atomic<uint64_t> m_uploadReports{0};
    bool m_closeMode = false;
    bool m_twoPass = true;
    double m_encodingShare = 1.0;
    int m_uploadMinutes = 0;
    wxString m_uploadedAddress;
    wxString m_uploaderKey;
    int64_t m_fileSize = 0;
    wxString m_shownError;
    std::function<long()> m_clock;
    std::function<void(const wxString&)> m_presenter;
    std::function<void()> m_closeHook;

    wxDECLARE_EVENT_TABLE();
};

// Progress of the portal into the dialog's events; its answer stops the upload once the user aborted.
class CEncodeStatusDialog::CPortalListenerBridge : public vesk::CObject, public virtual portal::IPortalListener {
public:
    explicit CPortalListenerBridge(CEncodeStatusDialog* dialog) : m_dialog(dialog) {}
    bool onCallback(portal::ICallbackData* data) override;

private:
    CEncodeStatusDialog* m_dialog;
};

class CEncodeStatusDialog::CFileUploadThread : public wxThread {
public:
    CFileUploadThread(const vesk::P<vesk::ISignal>& signal, const wxString& title, const wxString& description,
                      const wxString& keywords, const vesk::P<vesk::IURI>& file, CEncodeStatusDialog* dialog,
                      bool* errorFlag, wxString* address, bool* successFlag, std::optional<vesk::CError>* error);

    // The keyword text split at "," with empty tokens kept.
    static vesk::P<vesk::IArray> splitKeywords(const wxString& keywords);

protected:
    ExitCode Entry() override;

private:
    vesk::P<vesk::ISignal> m_signal;
    wxString m_title, m_description, m_keywords;
    vesk::P<vesk::IURI> m_file;
    CEncodeStatusDialog* m_dialog;
    bool* m_errorFlag;
    wxString* m_address;
    bool* m_successFlag;
    std::optional<vesk::CError>* m_error;
};

// The user's text of an error that left the encoding, and its log entry; empty when the error family
// brings none. Call inside a catch block. A slave's failure names the file: output when it was writing.
wxString describeCurrentEncodeError(const wxString& output = wxString());
// For a slave that failed reading or writing a file (or the encoder's slave, which writes output): that file
// named in the user's words, above the slave's own report; empty for any other error.
wxString slaveFailureMessage(const vesk::CException& error, const wxString& output);

}  // namespace med
