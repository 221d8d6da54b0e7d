// The editor's movie preview: the preview kit's overlay panel with the editor's skinned controls over the
// bottom of the picture (bar, two lines, time, volume, play and stop), each shown by an option bit.
#pragma once

#include <atomic>
#include <vector>

#include "med/services/SkinManager.h"
#include "moviedisc/wx/preview/OverlayPreviewPanel.h"

namespace med {

class CSlideshowDivadAvidavPreviewPanel : public moviedisc::wx::preview::CwxOverlayPreviewPanel {
public:
    // Option bits: 2 time display, 4 volume, 8 play button at first, 16 play button after pause and stop,
    // 32 stop button while playing, 64 bar and lines.
    enum : int { kTime = 2, kVolume = 4, kPlayAtStart = 8, kPlayAfterPause = 16, kStopWhilePlaying = 32, kBar = 64 };
    // Codes of the control events the panel answers.
    enum : int { kPlayCode = 1, kPauseCode = 2, kSeekCode = 3, kStopCode = 4, kVolumeCode = 5 };

    CSlideshowDivadAvidavPreviewPanel(wxWindow* parent, wxWindowID id, int options);
    ~CSlideshowDivadAvidavPreviewPanel() override;

    // Creates the controls (a missing skin picture raises the skin manager's error), then the base's.
    virtual void initialise(bool flag);
    void play() override;
    void pause() override;
    void stop() override;
    void seek(double seconds) override;
    void setVolume(double volume) override;
    void notifyPosition() override;
    void onSize(wxSizeEvent& event) override;
    bool ProcessEvent(wxEvent& event) override;

    int getOptions() const { return m_options; }
    bool hasControls() const { return bool(m_background); }
    const vesk::P<moviedisc::wx::preview::CButtonControl>& getPlayButton() const { return m_playButton; }
    const vesk::P<moviedisc::wx::preview::CButtonControl>& getStopButton() const { return m_stopButton; }
    const vesk::P<moviedisc::wx::preview::CTwoImageVolumeControl>& getVolumeControl() const { return m_volumeControl; }
    const vesk::P<moviedisc::wx::preview::CTimeControl>& getTimeControl() const { return m_timeControl; }
    const vesk::P<moviedisc::wx::preview::CStaticImageControl>& getBackground() const { return m_background; }
    const std::vector<vesk::P<moviedisc::wx::preview::CStaticImageControl>>& getSeparatorLines() const {
        return m_separatorLines;
    }
    // The duration the time display was given with its position.
    double getShownDuration() const { return m_shownDuration; }

private:
    bool has(int bit) const { return (m_options & bit) != 0; }
    void place(moviedisc::wx::preview::IControl* control, double x, double y);

    vesk::P<moviedisc::wx::preview::CButtonControl> m_playButton;
    vesk::P<moviedisc::wx::preview::CButtonControl> m_stopButton;
    vesk::P<moviedisc::wx::preview::CTwoImageVolumeControl> m_volumeControl;
    vesk::P<moviedisc::wx::preview::CTimeControl> m_timeControl;
    vesk::P<moviedisc::wx::preview::CStaticImageControl> m_background;
    std::vector<vesk::P<moviedisc::wx::preview::CStaticImageControl>> m_separatorLines;
    vesk::P<CSkinManagerBitmap> m_backgroundBitmap;
    vesk::P<CSkinManagerBitmap> m_lineBitmap;
    int m_options;
    std::atomic<double> m_shownDuration{0.0};
};

}  // namespace med
