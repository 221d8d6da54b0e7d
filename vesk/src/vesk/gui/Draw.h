// The drawing target that pictures and animations are drawn on.
#pragma once

#include "vesk/Object.h"
#include "vesk/Rectangle.h"

namespace vesk::gui {

class IImage;

class IDraw : public virtual IBase {
public:
    // Draws the source rectangle of the image into the destination rectangle.
    virtual void drawImage(const CRect& destination, IImage* image, const CRect& source, bool flag) = 0;
};

}  // namespace vesk::gui
