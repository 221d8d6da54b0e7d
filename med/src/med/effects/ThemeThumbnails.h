// The preview pictures of a theme the user saves: per format the whole design, its logo elements and its
// subtitle elements, each opaque on a background picture and transparent.
#pragma once

#include <memory>
#include <utility>

#include <wx/bitmap.h>
#include <wx/gdicmn.h>

#include "graphics/GraphicContainer.h"
#include "med/effects/Theme.h"

namespace med::theme {

class CThumbnailCreator : public vesk::CObject {
public:
    using Pictures = std::pair<std::unique_ptr<wxBitmap>, std::unique_ptr<wxBitmap>>;

    // target: where the design goes inside the background.
    CThumbnailCreator(const wxRect& target, const wxBitmap& background);

    // Fills slots 0 to 2 of both formats; the placeholders of the documents are replaced for good.
    void createThemeThumbnails(CTheme& theme);
    // The opaque and the transparent picture of the document's content box.
    Pictures renderThumbnails(const vesk::P<graphics::CGraphicDocument>& document, double aspect) const;

    // The design's size fitted into the target, and where it lands.
    static wxSize fittedSize(const wxSize& target, double aspect);
    wxRect placement(double aspect) const;

private:
    wxRect m_target;
    wxBitmap m_background;
};

}  // namespace med::theme
