// The self-contained recording dialog of the new-project wizard: chooses the input device, records a
// narration into the recordings folder, names it, plays it back and hands back its music item.
#pragma once

#include <vector>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "med/media/AudioRecorder.h"
#include "med/project/ProjectParts.h"
#include "moviedisc/wx/preview/PreviewPanel.h"

namespace med {

// The first file of the recordings folder (made when missing) named from the key's text ("slideshow")
// that neither exists nor is a listed recording: "slideshow.mp3", "slideshow1.mp3", ...
wxFileName defaultRecordingName(const wxString& messageKey);

class CRecordDialog : public wxDialog,
                      public moviedisc::wx::preview::IWXMoviePlayerListener,
                      public moviedisc::wx::preview::IOverlayPainterListener,
                      public CAudioRecorder::IListener {
public:
    explicit CRecordDialog(wxWindow* parent);
    ~CRecordDialog() override;

    // A new reference to the finished recording; null when nothing was recorded.
    vesk::P<CMusicItem> getRecording() const { return m_recording; }

    void onPosition(moviedisc::wx::preview::CwxPreviewPanel*, double, double) override {}
    void onPlayRequest(moviedisc::wx::preview::CwxPreviewPanel* panel) override;
    void paint(wxDC&, const wxRect&, bool) override {}
    void onElapsedTime(double seconds) override;
    void onLevels(double, double) override {}

    // What tests look at.
    CAudioRecorder* getRecorder() const { return m_recorder; }
    const wxFileName& getRecordingFile() const { return m_recordingFile; }
    bool isRecorded() const { return m_recorded; }
    moviedisc::wx::preview::CwxPreviewPanel* getPreview() const { return m_preview; }

private:
    void onRecord(wxCommandEvent&);
    void onOk(wxCommandEvent&);
    void onCancel(wxCommandEvent&);
    void onHelp(wxCommandEvent&);
    void onDeviceChosen(wxCommandEvent&);
    void updateRecordControls();
    bool stopRecordingOnClose();
    bool applyFileName(const wxString& name);
    bool confirmOverwrite(const wxFileName& candidate);
    bool renameRecordingTo(const wxFileName& candidate);
    void deleteRecordingFile();
    bool playRecording();

    CAudioRecorder* m_recorder = nullptr;
    wxButton* m_recordButton = nullptr;
    wxChoice* m_deviceChoice = nullptr;
    wxStaticText* m_recordTime = nullptr;
    wxTextCtrl* m_fileNameText = nullptr;
    moviedisc::wx::preview::CwxPreviewPanel* m_preview = nullptr;
    std::vector<vesk::P<vesk::media::IAudioInDevice>> m_devices;
    wxFileName m_recordingFile;
    vesk::P<CMusicItem> m_recording;
    bool m_recorded = false;
};

}  // namespace med
