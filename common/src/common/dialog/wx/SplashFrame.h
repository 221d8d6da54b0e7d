// The start-up picture: a borderless frame as large as its bitmap that fades in and holds the
// start-up for two seconds while it runs a local event loop.
#pragma once

#include <memory>

#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/timer.h>

class wxDC;

namespace common::dialog::wx {

class CSplashFrame : public wxFrame {
public:
    static constexpr int kTimerId = 6699;
    static constexpr int kHoldMs = 2000;

    CSplashFrame(const wxBitmap& bitmap, wxWindow* parent);
    ~CSplashFrame() override;

    void run(bool showOverlay, int bottomMargin);

    // The splash, and the overlay when asked for.
    void draw(wxDC& dc);
    int getAlpha() const { return m_alpha; }
    wxTimer& getTimer() { return *m_timer; }
    bool hasOverlayBitmap() const { return m_overlay != nullptr; }
    const wxBitmap* getOverlayBitmap() const { return m_overlay.get(); }

    // The built-in overlay picture: 194 x 60 RGBA bytes, rows top to bottom.
    static const unsigned char* overlayPixels();
    static constexpr int kOverlayWidth = 194;
    static constexpr int kOverlayHeight = 60;

private:
    void onPaint(wxPaintEvent& event);
    void onFadeTimer(wxTimerEvent& event);
    void applyAlpha();

    wxBitmap m_bitmap;
    std::unique_ptr<wxTimer> m_timer;
    int m_alpha = 0;
    bool m_showOverlay = false;
    int m_bottomMargin = 0;
    std::unique_ptr<wxBitmap> m_overlay;

    wxDECLARE_EVENT_TABLE();

public:
    // One tick of the fade, as the timer gives it.
    void fadeStep() {
        wxTimerEvent tick(*m_timer);
        onFadeTimer(tick);
    }
};

}  // namespace common::dialog::wx
