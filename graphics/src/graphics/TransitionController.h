// A change from one picture to the next, stepped by its owner: the view's page fades and the
// cross-fades of on-canvas buttons.
#pragma once

#include <wx/bitmap.h>

#include <memory>

#include "vesk/Object.h"

class wxDC;

namespace graphics {

class CTransitionController : public vesk::CObject {
public:
    virtual bool isRunning() const { return m_running; }
    // Takes both bitmaps (either may be null) and starts running.
    virtual void setImages(wxBitmap* oldImage, wxBitmap* newImage) {
        m_old.reset(oldImage);
        m_new.reset(newImage);
        m_running = true;
    }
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
