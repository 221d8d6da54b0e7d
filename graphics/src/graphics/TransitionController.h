// A change from one picture to the next, stepped by its owner: the view's page fades and the
// cross-fades of on-canvas and skinned buttons.
#pragma once

#include <wx/bitmap.h>

#include <memory>

#include "vesk/Object.h"

class wxDC;

namespace graphics {

class CTransitionController : public vesk::CObject {
public:
    virtual bool isRunning() const { return m_running; }
    // Takes both bitmaps (either may be null; one it holds already stays) and starts running.
    virtual void setImages(wxBitmap* oldImage, wxBitmap* newImage) {
        if (oldImage != m_old.get()) m_old.reset(oldImage);
        if (newImage != m_new.get()) m_new.reset(newImage);
        m_running = true;
    }
    // What the skinned buttons call it.
    void start(wxBitmap* from, wxBitmap* to) { setImages(from, to); }
    virtual void step() = 0;
    virtual void paintFrame(wxDC& dc) = 0;
    virtual bool isFinished() const = 0;
    virtual int getInterval() const = 0;

    wxBitmap* getOldBitmap() const { return m_old.get(); }
    wxBitmap* getNewBitmap() const { return m_new.get(); }

private:
    std::unique_ptr<wxBitmap> m_old;
    std::unique_ptr<wxBitmap> m_new;
    bool m_running = false;
};

}  // namespace graphics
