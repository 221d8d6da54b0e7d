// The preview panel with a layer of skinned controls over the picture.
#pragma once

#include <mutex>

#include "moviedisc/wx/preview/Controls.h"
#include "moviedisc/wx/preview/PreviewPanel.h"

namespace moviedisc::wx::preview {

class CwxOverlayPreviewPanel;

// Told when the control with id 15 is clicked.
class IPreviewCloseListener {
public:
    virtual ~IPreviewCloseListener() = default;
    // Called from within the panel's ProcessEvent, so a listener must not delete the panel before
    // that call has returned.
    virtual void onClose(CwxOverlayPreviewPanel* panel) = 0;
};

// Adds the control layer, its fade and the close button to CwxPreviewPanel; the playback methods
// pass straight through to the base class.
class CwxOverlayPreviewPanel : public CwxPreviewPanel {
public:
    static constexpr int kCloseId = 15;
    // Length of a fade in units of tickCount().
    static constexpr int kFadeLength = 200;

    CwxOverlayPreviewPanel(wxWindow* parent, int id);
    ~CwxOverlayPreviewPanel() override;

    void stopAndReset(bool keepPicture) override { CwxPreviewPanel::stopAndReset(keepPicture); }
    void play() override { CwxPreviewPanel::play(); }
    void pause() override { CwxPreviewPanel::pause(); }
    void stop() override { CwxPreviewPanel::stop(); }
    void seek(double seconds) override { CwxPreviewPanel::seek(seconds); }
    void setVolume(double volume) override { CwxPreviewPanel::setVolume(volume); }
    void notifyPosition() override { CwxPreviewPanel::notifyPosition(); }
    void drawMessage(wxDC& dc, const wxRect& area) override;
    void drawOverlay(wxDC& dc, const wxRect& area) override;
    void onSize(wxSizeEvent& event) override;
    void onMouseEnterLeave(wxMouseEvent& event) override;
    // The end of the stream has no effect here; a derived panel overrides this to react.
    void onEndOfStream() override {}

    virtual void setControlsAlwaysVisible(bool on);
    // The event table calls this virtually, so an override in a derived panel gets the motion
    // events without a table entry of its own.
    virtual void onMouseMotion(wxMouseEvent& event);

    bool ProcessEvent(wxEvent& event) override;

    // Handed out without locking; derived panels take overlaySection() before they change what it
    // holds.
    vesk::P<CControlOverlay> getOverlay() const { return m_overlay; }
    void setCloseButton(const vesk::P<IControl>& button);
    // Not owned: the listener must outlive the panel or be reset with nullptr.
    void setCloseListener(IPreviewCloseListener* listener) { m_closeListener = listener; }
    bool isFading() const { return m_fading; }
    bool isPointerInside() const { return m_pointerInside; }
    // The alpha the controls get over a frame now; -1 when they are hidden.
    int currentAlpha();

protected:
    void onLeftDown(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    wxRect innerArea() const;
    wxPoint innerPoint(const wxPoint& point) const;
    void refreshWhenIdle();
    // Held while the overlay draws; derived panels change their controls under it.
    std::recursive_mutex& overlaySection() { return m_overlaySection; }

private:
    vesk::P<CControlOverlay> m_overlay;
    std::recursive_mutex m_overlaySection;
    bool m_pointerInside = false;
    bool m_fading = false;
    // True at the start, so controls neither hide nor fade until setControlsAlwaysVisible(false).
    bool m_alwaysVisible = true;
    // Meaningful only while m_fading is set; both change together with m_pointerInside in
    // onMouseEnterLeave.
    uint32_t m_fadeStart = 0;
    wxSize m_lastSize{-1, -1};
    vesk::P<IControl> m_closeButton;
    IPreviewCloseListener* m_closeListener = nullptr;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace moviedisc::wx::preview
