// The SVG image loader: documents rasterised by the NanoSVG inside wxWidgets (wxBitmapBundle), at the
// document's size or at the size the options ask for.
#pragma once

#include <string>

#include "vesk/gui/ImageManager.h"

namespace vesk::gui::format::svg {

// Any thread may load: wx's bitmaps are made on the GUI thread, through the main-thread runner when
// called from elsewhere (the runner must then exist and the GUI thread must pump messages).
class CSvgLoader : public CObject, public virtual IImageLoader {
public:
    // Null unless the URI ends in ".svg"; failures to read or parse give null as well.
    P<IImage> tryLoad(const P<IInStream>& stream, const PFrail<IValueList>& options) override;
    P<IImage> tryLoad(const IURI& uri, const PFrail<IValueList>& options) override;
    // No extension test; CError "could not parse svg image" for what is not a drawing.
    P<IImage> load(const P<IInStream>& stream, const PFrail<IValueList>& options) override;
    P<IImage> load(const IURI& uri, const PFrail<IValueList>& options) override;
    P<IConstEnum> getFileExtensions() override;
};

namespace detail {
// The document's size in pixels at 96 dots per inch as NanoSVG takes it from the root element: width
// and height, else the view box's. False when neither gives a positive size.
bool documentSize(const std::string& text, float& width, float& height);
}  // namespace detail

}  // namespace vesk::gui::format::svg
