// The wizard's last page: plays the slideshow the result describes, draws the random choices anew and,
// on Finish, writes the project with a folder of copies of its pictures and narrations beside it.
#pragma once

#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "med/controls/EditorButtons.h"
#include "med/wizards/NewProjectWizard.h"
#include "med/wizards/NewProjectWizardResult.h"
#include "med/controls/XrcHelpWizardPage.h"
#include "moviedisc/wx/preview/OverlayPreviewPanel.h"

namespace med {

// The marker of the folders the program made beside a project (the main window's save writes it too).
extern const char* const kRecordingsMarker;

class CNewProjectWizard::CPreviewPage : public CXrcHelpWizardPage,
                                        public moviedisc::wx::preview::IWXMoviePlayerListener {
public:
    static constexpr int kPollTimerId = 6280;

    CPreviewPage(common::dialog::wx::CWizard* wizard, const vesk::P<CNewProjectWizardResult>& result);
    ~CPreviewPage() override;

    void onShown(bool forward) override;
    // Forward writes the project; false keeps the page when that failed or the save dialog was cancelled.
    bool canLeave(bool forward) override;

    void onPosition(moviedisc::wx::preview::CwxPreviewPanel*, double, double) override {}
    void onPlayRequest(moviedisc::wx::preview::CwxPreviewPanel* panel) override;

    // The video-only and the audio track list of the preview.
    void buildTracklists(wxString& video, wxString& audio);
    // The project's text as the editor's save writes it.
    wxString buildProjectXml();
    // Copies and project file; false after telling the user why.
    bool writeProject(const wxFileName& target);

    moviedisc::wx::preview::CwxOverlayPreviewPanel* getPreview() const { return m_preview; }
    wxTimer& getPollTimer() { return m_pollTimer; }

protected:
    // The file the user chose in the save dialog; false when cancelled.
    virtual bool chooseTargetFile(wxFileName& file);
    virtual void showError(const wxString& text);

private:
    void onRandom(wxCommandEvent&);
    void onPlayStop(wxCommandEvent& event);
    void onPollTimer(wxTimerEvent&);
    void stopAll();
    bool copyPictures(const wxFileName& folder);

    vesk::P<CNewProjectWizardResult> m_result;
    moviedisc::wx::preview::CwxOverlayPreviewPanel* m_preview = nullptr;
    CDivadAvidavBitmapToggleButton* m_playStop = nullptr;
    wxCheckBox* m_saveSlideshow = nullptr;
    wxWindow* m_randomButton = nullptr;
    wxStaticText* m_randomText = nullptr;
    wxTimer m_pollTimer;
    int m_wizardWidth = 0, m_wizardHeight = 0;
};

}  // namespace med
