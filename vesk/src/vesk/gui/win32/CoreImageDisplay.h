// The core window that shows one image on a background colour.
#pragma once

#include "vesk/gui/ImageDisplay.h"
#include "vesk/gui/win32/CoreWindow.h"

namespace vesk::gui::win32 {

class CCoreImageDisplay : public CCoreWindow, public virtual ICoreImageDisplay {
public:
    CCoreImageDisplay(IImageDisplay* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd);

    void setScaleToFit(bool on) override { m_scaleToFit = on; }
    void setFreeAspect(bool on) override { m_freeAspect = on; }
    void setImage(IImage* image) override { m_image = image; }
    P<IImage> getImage() override { return m_image; }

    CSizeHint computePreferredSize(int32_t kind) override;
    bool hasFixedAspect() override { return !m_freeAspect; }
    void constrainSize(CSize& size) override;

    // The image's size in an available size: its own, or fitted with its aspect kept.
    static CSize fittedSize(const CSize& available, IImage* image, bool scaleToFit);
    // Paints a window of the size into the target, as the window's paint does.
    void paintInto(IDraw* target, const CSize& window);
    uint32_t backgroundColour();

protected:
    bool handleMessage(wxEvent& event) override;
    bool onEraseBackground(wxEraseEvent&) override { return true; }

private:
    P<IImage> m_image;
    bool m_scaleToFit = false;
    bool m_freeAspect = false;
};

class CCoreImageDisplayFactory : public CObject, public virtual ICoreImageDisplayFactory {
public:
    explicit CCoreImageDisplayFactory(IWin32WindowSystem* system) : m_system(system) {}
    P<ICoreImageDisplay> create(IWindow* window, IValueList* options, bool flag) override;

private:
    IWin32WindowSystem* m_system;
};

}  // namespace vesk::gui::win32
