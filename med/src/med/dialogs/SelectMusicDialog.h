// The editor's music manager: the project's music list with its order, a preview of one song, how often
// the music runs, fades, music over the credits and, in a slideshow, slide durations fitted to the music.
// The caller's music manager and slide settings change only when the dialog ends with OK.
#pragma once

#include <functional>
#include <vector>

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/thread.h>
#include <wx/timer.h>
#include <wx/tglbtn.h>

#include "med/controls/EditorButtons.h"
#include "med/project/ProjectParts.h"
#include "med/controls/MoviediscStatusFrame.h"
#include "med/project/SlideDuration.h"
#include "med/timeline/TrackListBoxCreditsItem.h"
#include "moviedisc/wx/preview/PreviewPanel.h"
#include "vesk/Array.h"
#include "vesk/Signal.h"

namespace med {

// "mm:ss" of whole minutes and the seconds within the minute, each with two digits at least.
wxString formatMinutesSeconds(double seconds);

class CSelectMusicDialog : public wxDialog,
                           public moviedisc::wx::preview::IWXMoviePlayerListener,
                           public moviedisc::wx::preview::IOverlayPainterListener {
public:
    static constexpr int kPlayTimerId = 6280;

    // What the dialog does with the preview player; the real panel unless a test puts its own.
    struct PreviewOps {
        std::function<bool()> isStopped;
        std::function<void()> start;
        std::function<void()> stop;
        std::function<void(const vesk::P<vesk::IURI>& file, const wxString& filterFolder, double duration)> playAudio;
    };
    // Answers as a message box does (wxID_YES, wxID_NO, wxID_OK).
    using MessagePresenter = std::function<int(const wxString& message, const wxString& caption, long style)>;

    explicit CSelectMusicDialog(wxWindow* parent);
    ~CSelectMusicDialog() override;

    virtual bool validateValues() = 0;
    virtual bool isMusicEnabled() = 0;

    // True when the dialog ended with OK; only then do the manager and the slide settings change.
    bool editMusic(const vesk::P<CMusicManager>& music, const vesk::P<CSlideDuration>& slideSettings, int slideCount,
                   const vesk::P<CTrackListBoxCreditsItem>& startCredits,
                   const vesk::P<CTrackListBoxCreditsItem>& endCredits);

    // Analyses the files under a status frame and appends the usable ones as rows.
    void addMusicFiles(const vesk::P<vesk::IArray>& uris);
    void removeSelectedRows();
    void moveSelectedRows(int count);
    void shuffleRows();
    void playRow(long row);
    void updateAutoLengthControls();
    void updateLengthLabels();

    void onPosition(moviedisc::wx::preview::CwxPreviewPanel*, double, double) override {}
    void onPlayRequest(moviedisc::wx::preview::CwxPreviewPanel*) override { playSelected(); }
    void paint(wxDC&, const wxRect&, bool) override {}
    // The preview panel's Play while stopped: the first selected row plays; false without one.
    bool playSelected();

    void setPreviewOps(PreviewOps ops) { m_preview = std::move(ops); }
    void setMessagePresenter(MessagePresenter presenter) { m_present = std::move(presenter); }

    wxListCtrl* getTrackList() const { return m_trackList; }
    vesk::P<CMusicItem> itemAtRow(long row) const;
    int getLoopCount() const { return m_loopCount; }
    int getSlideCount() const { return m_slideCount; }
    double getTotalMusicDuration() const { return m_totalMusicDuration; }
    double getTransitionProportion() const { return m_transitionProportion; }
    bool isChanged() const { return m_changed; }
    const vesk::P<CMusicItem>& getPlayingItem() const { return m_playingItem; }
    // The two durations the labels show, in seconds.
    double getPictureTime() const { return m_pictureTime; }
    double getTransitionTime() const { return m_transitionTime; }

protected:
    wxWindow* find(const char* name) const;
    void onOk(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);
    void onAdd(wxCommandEvent& event);
    void showHelpTopic(const wxString& topic);
    int present(const wxString& message, const wxString& caption, long style);

    wxCheckBox* m_enableMusic = nullptr;

private:
    long insertTrackRow(long index, const vesk::P<CMusicItem>& item, bool addsMusic);
    void deleteRow(long row);
    void fillTrackList(const CMusicManager& music);
    void clearTrackList();
    void selectOnly(long row);
    void focusRow(long row);
    bool previewStopped() const;
    void stopPreview();
    void startPlaying(const vesk::P<CMusicItem>& item);
    void addDroppedFiles(const wxArrayString& paths);
    void collectAndAdd(const vesk::P<vesk::IArray>& uris, bool fromDialog);
    double creditsLength(const vesk::P<CTrackListBoxCreditsItem>& credits, wxCheckBox* noMusic) const;
    void setUpMusicPreview();

    wxListCtrl* m_trackList = nullptr;
    wxTextCtrl* m_loopEdit = nullptr;
    wxCheckBox *m_autoLength = nullptr, *m_noStartMusic = nullptr, *m_noEndMusic = nullptr;
    wxCheckBox *m_fadeInOut = nullptr, *m_crossfade = nullptr;
    wxWindow* m_proportionPanel = nullptr;
    wxSlider* m_proportion = nullptr;
    wxStaticText *m_pictureLabel = nullptr, *m_transitionLabel = nullptr;
    CDivadAvidavBitmapToggleButton* m_playStop = nullptr;
    moviedisc::wx::preview::CwxPreviewPanel* m_previewPanel = nullptr;

    std::vector<vesk::P<CMusicItem>> m_rows;
    vesk::P<CMusicItem> m_playingItem;
    vesk::P<CTrackListBoxCreditsItem> m_startCredits, m_endCredits;
    wxTimer m_playTimer;
    int m_loopCount = 1;
    int m_slideCount = 0;
    double m_proportionScale = 1.0;
    double m_totalMusicDuration = 0;
    double m_transitionProportion = 0;
    double m_pictureTime = 0, m_transitionTime = 0;
    bool m_changed = false;
    PreviewOps m_preview;
    MessagePresenter m_present;
};

class CSlideshowSelectMusicDialog : public CSelectMusicDialog {
public:
    explicit CSlideshowSelectMusicDialog(wxWindow* parent);
    bool editSlideshowMusic(const vesk::P<CMusicManager>& music, const vesk::P<CSlideDuration>& slideSettings,
                            int slideCount, const vesk::P<CTrackListBoxCreditsItem>& startCredits,
                            const vesk::P<CTrackListBoxCreditsItem>& endCredits);
    // A loop count outside 1..500 shows the error box.
    bool validateValues() override;
    bool isMusicEnabled() override { return true; }
};

class CDivadavidavSelectMusicDialog : public CSelectMusicDialog {
public:
    explicit CDivadavidavSelectMusicDialog(wxWindow* parent);
    // Keeps the music switch for the next time.
    ~CDivadavidavSelectMusicDialog() override;
    bool editMovieMusic(const vesk::P<CMusicManager>& music);
    bool validateValues() override { return true; }
    bool isMusicEnabled() override;
};

}  // namespace med
