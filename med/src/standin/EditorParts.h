// The main window's neighbours as far as it drives them, until their issues build them:
// the editing canvas, the preview panel and the audio recorder. Each keeps the state the window sets
// and reads.
#pragma once

#include <cstdio>
#include <algorithm>
#include <functional>
#include <vector>

#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/thread.h>

#include "graphics/GraphicContainer.h"
#include "graphics/components/ModalFrame.h"
#include "med/ProjectParts.h"
#include "med/SlideDuration.h"
#include "med/TracklistWriter.h"
#include "med/GuiThread.h"
#include "med/TimelineItems.h"
#include "med/MoviediscStatusFrame.h"
#include "med/NewProjectWizardResult.h"
#include "vesk/win32/MainThreadRunner.h"


namespace med {


// The editing canvas: what it shows at its position and the tools it offers.
class CSlideshowVideoEditorPanelEditor : public wxPanel {
public:
    explicit CSlideshowVideoEditorPanelEditor(wxWindow* parent) : wxPanel(parent, wxID_ANY) {}
    void setItems(const std::vector<vesk::P<CDynamicRowListBoxRowItem>>& items) { m_items = items; }
    const std::vector<vesk::P<CDynamicRowListBoxRowItem>>& getItems() const { return m_items; }
    void setPosition(double seconds) { m_position = std::max(0.0, seconds), ++m_positionSets; }
    double getPosition() const { return m_position; }
    void setOverlay(const vesk::P<graphics::CGraphicDocument>& overlay) { m_overlay = overlay; }
    const vesk::P<graphics::CGraphicDocument>& getOverlay() const { return m_overlay; }
    void setTransitionIndicator(const wxBitmap* icon) { m_indicator = icon ? *icon : wxNullBitmap; }
    bool hasTransitionIndicator() const { return m_indicator.IsOk(); }
    void showFrame(const wxImage* frame) { m_frame = frame ? *frame : wxNullImage; }
    void preparePage(const wxImage*) { m_items.clear(); }
    void showEmptyPicture() { m_frame = wxNullImage; }
    void setBackground(bool enabled, bool shadows, bool automatic, const wxColour& colour, bool staticBackground) {
        m_backgroundOn = enabled, m_shadows = shadows, m_automatic = automatic, m_colour = colour,
        m_static = staticBackground;
    }
    bool getBackgroundOn() const { return m_backgroundOn; }
    void setEditVisible(bool on) { m_edit = on; }
    void setSpareToolVisible(bool on) { m_spare = on; }
    void setRotateButtonsVisible(bool on) { m_rotate = on; }
    bool arePictureToolsVisible() const { return m_edit && m_spare && m_rotate; }
    void setSaveViewAsThemeVisible(bool on) { m_saveTheme = on; }
    void setReadOnly(bool on) { m_readOnly = on; }
    bool isReadOnly() const { return m_readOnly; }
    int getPositionSetCount() const { return m_positionSets; }

private:
    std::vector<vesk::P<CDynamicRowListBoxRowItem>> m_items;
    double m_position = 0;
    vesk::P<graphics::CGraphicDocument> m_overlay;
    wxBitmap m_indicator;
    wxImage m_frame;
    bool m_backgroundOn = false, m_shadows = false, m_automatic = true, m_static = false;
    wxColour m_colour;
    bool m_edit = false, m_spare = false, m_rotate = false, m_saveTheme = false, m_readOnly = true;
    int m_positionSets = 0;
};

}  // namespace med

namespace moviedisc::wx::preview {

// A control of the overlay sends this to its panel: play 1, pause 2, seek 3 (value in seconds), stop 4,
// volume 5 (value 0 to 100).
class CwxControlEvent : public wxCommandEvent {
public:
    static constexpr int kId = 18999;
    CwxControlEvent(int code, double value) : wxCommandEvent(wxEVT_BUTTON, kId), m_code(code), m_value(value) {}
    wxEvent* Clone() const override { return new CwxControlEvent(*this); }
    int getCode() const { return m_code; }
    double getValue() const { return m_value; }

private:
    int m_code;
    double m_value;
};

}  // namespace moviedisc::wx::preview

namespace med {

// The editor's preview player with its overlay controls, each shown by an option bit; the picture and
// sound come with the preview issue.
class CSlideshowDivadAvidavPreviewPanel : public wxPanel {
public:
    struct Control {
        bool visible = false;
        double value = 0;
        bool exists = false;
    };
    enum : int { kTime = 2, kVolume = 4, kPlayAtStart = 8, kPlayAfterPause = 16, kStopWhilePlaying = 32, kBar = 64 };

    CSlideshowDivadAvidavPreviewPanel(wxWindow* parent, wxWindowID id, int options)
        : wxPanel(parent, id), m_options(options) {}
    void initialise(bool) {
        m_background = {has(kBar), 0, true};
        m_time = {has(kTime), 0, true};
        m_play = {has(kPlayAtStart), 0, true};
        m_stop = {false, 0, true};
        m_volumeControl = {has(kVolume), 70, true};
        m_lines[0] = m_lines[1] = {has(kBar), 0, true};
    }
    void setAdaptiveFrameDrop(bool on) { m_adaptive = on; }
    void setAspectRatio(double ratio) { m_aspect = ratio; }
    void setOverlayAlwaysVisible(bool on) { m_overlay = on; }
    void setBorder(int border) { m_border = border; }
    bool isPlaying() const { return m_playing; }
    bool isStopped() const { return !m_playing; }
    void play() {
        m_playing = true;
        m_play.visible = false;
        m_stop.visible = has(kStopWhilePlaying);
        m_volumeControl.value = m_volume * 100;
    }
    void pause() {
        m_playing = false;
        m_play.visible = has(kPlayAfterPause);
        m_stop.visible = false;
    }
    void stop() { pause(); }
    void seek(double seconds) { m_position = seconds; }
    void setVolume(double volume) {
        m_volume = volume;
        m_volumeControl.value = volume * 100;
    }
    double getVolume() const { return m_volume; }
    int getOptions() const { return m_options; }
    double getAspectRatio() const { return m_aspect; }
    const Control& playButton() const { return m_play; }
    const Control& stopButton() const { return m_stop; }
    const Control& volumeControl() const { return m_volumeControl; }
    const Control& timeDisplay() const { return m_time; }
    const Control& background() const { return m_background; }
    const Control& line(int i) const { return m_lines[std::clamp(i, 0, 1)]; }

    bool ProcessEvent(wxEvent& event) override {
        using moviedisc::wx::preview::CwxControlEvent;
        if (event.GetId() == CwxControlEvent::kId)
            if (auto* control = dynamic_cast<CwxControlEvent*>(&event)) {
                switch (control->getCode()) {
                    case 1: play(); return true;
                    case 2: pause(); return true;
                    case 3: seek(control->getValue()); return true;
                    case 4: stop(); return true;
                    case 5: setVolume(control->getValue() / 100); return true;
                    default: break;
                }
            }
        return wxPanel::ProcessEvent(event);
    }

private:
    bool has(int bit) const { return (m_options & bit) != 0; }

    int m_options;
    bool m_adaptive = true, m_overlay = true, m_playing = false;
    double m_aspect = 16.0 / 9.0, m_volume = 1.0, m_position = 0;
    int m_border = 0;
    Control m_play, m_stop, m_volumeControl, m_time, m_background, m_lines[2];
};



}  // namespace med
