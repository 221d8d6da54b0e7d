// Image displays: windows that show one image, centred, at its own size or fitted to the window with its
// aspect kept. The toolkit's core image display reads these from its generic window.
#pragma once

#include "vesk/gui/RGBAImage.h"
#include "vesk/gui/Window.h"

namespace vesk::gui {

class IImageDisplay : public virtual IWindow {
public:
    virtual P<IImage> getImage() = 0;
    virtual bool isScaleToFit() = 0;
    // When false the layout holds the display to the image's proportions.
    virtual bool isFreeAspect() = 0;
};

class ICoreImageDisplay : public virtual ICoreWindow {
public:
    // None of the setters repaints.
    virtual void setScaleToFit(bool on) = 0;
    virtual void setFreeAspect(bool on) = 0;
    virtual void setImage(IImage* image) = 0;
    virtual P<IImage> getImage() = 0;
};

class ICoreImageDisplayFactory : public virtual IBase {
public:
    virtual P<ICoreImageDisplay> create(IWindow* window, IValueList* options, bool flag) = 0;
};

}  // namespace vesk::gui
