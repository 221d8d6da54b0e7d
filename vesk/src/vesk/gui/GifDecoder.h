// The system's own reader of GIF files (87a and 89a): the first image of a file with its transparency.
#pragma once

#include "vesk/gui/ImageManager.h"

namespace vesk::gui::format::gif {

class CGIFImageLoader : public CObject, public virtual IImageLoader {
public:
    P<IImage> tryLoad(const P<IInStream>& stream, const PFrail<IValueList>& options) override;
    P<IImage> tryLoad(const IURI& uri, const PFrail<IValueList>& options) override;
    P<IImage> load(const P<IInStream>& stream, const PFrail<IValueList>& options) override;
    P<IImage> load(const IURI& uri, const PFrail<IValueList>& options) override;
    P<IConstEnum> getFileExtensions() override;
};

}  // namespace vesk::gui::format::gif
