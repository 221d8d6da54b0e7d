// Cross-fades in ten steps of 5 ms: a full blend of two pictures, and a quicker one that only raises
// the alpha of the new picture over the old.
#pragma once

#include <wx/image.h>

#include <memory>
#include <vector>

#include "graphics/TransitionController.h"

namespace graphics::components {

class CFadeTransitionController : public CTransitionController {
public:
    // Pictures of different sizes cannot blend: the fade is finished at once and shows the new one.
    void setImages(wxBitmap* oldImage, wxBitmap* newImage) override;
    void step() override;
    void paintFrame(wxDC& dc) override;
    bool isFinished() const override { return m_finished; }
    int getInterval() const override { return 5; }
    double getPercent() const { return m_percent; }
    const wxImage* getFrame() const { return m_frame.get(); }

private:
    std::unique_ptr<wxImage> m_newImage;
    std::unique_ptr<wxImage> m_oldImage;
    std::unique_ptr<wxImage> m_frame;
    double m_percent = 0;
    bool m_finished = false;
};

class CFastFadeTransitionController : public CTransitionController {
public:
    CFastFadeTransitionController(int threshold, int targetAlpha) : m_threshold(threshold), m_targetAlpha(targetAlpha) {}

    void setImages(wxBitmap* oldImage, wxBitmap* newImage) override;
    void step() override;
    void paintFrame(wxDC& dc) override;
    bool isFinished() const override { return m_finished; }
    int getInterval() const override { return 5; }
    const wxImage* getOverlay() const { return m_overlay.get(); }

private:
    std::unique_ptr<wxImage> m_overlay;
    std::vector<unsigned char> m_sourceAlpha;  // the new picture's own alpha, which the threshold tests
    double m_percent = 0;
    bool m_finished = false;
    int m_threshold;
    int m_targetAlpha;
};

}  // namespace graphics::components
