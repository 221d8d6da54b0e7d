// The still of the timeline at one time: clips, pictures, credits and blank slides under the time, the
// first two joined diagonally, with the caller's overlay and transparent credits on top.
#include <algorithm>
#include <memory>

#include <wx/dcmemory.h>
#include <wx/image.h>

#include "graphics/BitmapTiling.h"
#include "graphics/GraphicContainer.h"
#include "med/services/DivadAvidavApp.h"
#include "wxutil/EditorError.h"
#include "med/media/KMFVideoManager.h"
#include "med/timeline/RenderingHelpers.h"
#include "med/timeline/TrackListBoxCreditsItem.h"
#include "med/timeline/TrackListBoxItems.h"
#include "med/timeline/TrackListBoxPictureItem.h"
#include "med/timeline/TrackListBoxVideoClipItem.h"
#include "med/project/CreditsWizardResult.h"

namespace med {

namespace {

// Width in pixels of the credits frames. Their height follows from the project's aspect, so an
// aspect of 2.0 gives 2000 by 1000.
constexpr int kFrameWidth = 2000;

// Any number outside 0 to 2 falls to the transparent name, including the 3 that the code below
// tests for.
const char* backgroundTypeName(int type) {
    switch (type) {
    case 0: return "bt_image";
    case 1: return "bt_singlecolor";
    case 2: return "bt_gradient";
    default: return "bt_transparent";
    }
}

// Gives null whenever the clip has nothing to show: no video source, a clip marked unreadable, a
// failed read or an invalid image. The caller then leaves the clip out of the still.
std::unique_ptr<wxBitmap> clipFrame(CTrackListBoxVideoClipItem* clip, double time) {
    const vesk::P<IKMFVideo> video = clip->getVideoSource();
    if (!video || clip->isUnreadable()) return nullptr;
    double source = clip->sourceTimeOf(time - clip->getFrom());
    // Reads stop 0.2 seconds before the end of the source. With a source of 10 seconds, a request
    // for 9.95 becomes 9.8; a source shorter than 0.2 seconds is read at 0.
    const double last = std::max(0.0, clip->getSourceDuration() - 0.2);
    if (source > last) source = last;
    const wxImage* image = nullptr;
    try {
        image = video->getBitmap(source);
    } catch (const CError&) {
        // A clip that gives no picture shows none; the time line shows it as an error item.
        return nullptr;
    }
    if (!image || !image->IsOk()) return nullptr;
    return std::make_unique<wxBitmap>(*image);
}

// The credits at a time since their start; transparent credits keep their alpha.
std::unique_ptr<wxBitmap> creditsFrame(CCreditsWizardResult& credits, double time, double aspect, int frameHeight) {
    // The aspect passed in serves only when there is no application object to ask.
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    const double projectAspect = app ? app->getAspectRatioValue() : aspect;
    std::unique_ptr<wxBitmap> background;
    // Type 3 is transparent: no background is made, and the renderers below get a null one.
    if (credits.getBackground() != 3) {
        std::unique_ptr<wxBitmap> plain(renderBackgroundBitmap(credits.getBackground(), projectAspect,
                                                               credits.getImageUri().GetFullPath(), credits.getColor()));
        if (plain) {
            // The background is stretched to the whole frame and made opaque, whatever alpha the
            // renderer gave it.
            wxImage image = plain->ConvertToImage();
            image.Rescale(kFrameWidth, frameHeight, wxIMAGE_QUALITY_HIGH);
            if (image.HasAlpha()) image.ClearAlpha();
            background = std::make_unique<wxBitmap>(image, 32);
        }
    }
    // Without documents the background alone is the frame, which is null for transparent credits.
    if (credits.getDocumentCount() == 0) return background;
    // Documents are laid out on a view 100 units wide; at an aspect of 2.0 it is 50 units high.
    const double viewHeight = 100.0 / projectAspect;
    // Type 0 rolls the first document past and ignores any others; the remaining types show the
    // documents as pages.
    if (credits.getType() == 0) {
        vesk::P<graphics::CGraphicContainer> first = credits.getDocument(0);
        graphics::CGraphicBitmapTiling tiling(first, wxSize(kFrameWidth, frameHeight), graphics::CPointD(100, viewHeight),
                                              2);
        return std::unique_ptr<wxBitmap>(graphics::renderRollingFrame(&tiling, kFrameWidth, frameHeight,
                                                                      credits.getDuration(), background.get(),
                                                                      first->getContentBox(),
                                                                      graphics::CPointD(100, viewHeight), time));
    }
    std::vector<vesk::P<graphics::CGraphicContainer>> pages;
    for (int i = 0; i < credits.getDocumentCount(); ++i) pages.push_back(credits.getDocument(i));
    return std::unique_ptr<wxBitmap>(graphics::renderPageFrame(pages, background.get(),
                                                               backgroundTypeName(credits.getBackground()),
                                                               credits.getDuration(), kFrameWidth,
                                                               int(kFrameWidth / projectAspect), time, 120));
}

}  // namespace

// The caller owns the returned bitmap. Null means that no item gave a frame of its own, even when
// an overlay was passed. The items come by value so that this function can drop its references
// early.
wxBitmap* renderTimelineFrame(std::vector<vesk::P<CDynamicRowListBoxRowItem>> items, double time,
                              const wxBitmap* overlay, bool withBackground, bool useItemColour, bool withShadow,
                              const wxColour& colour, bool solidBackground) {
    const double aspect = projectAspectRatio();
    const int frameHeight = std::max(1, int(kFrameWidth / aspect));
    std::vector<std::unique_ptr<wxBitmap>> frames;
    std::unique_ptr<wxBitmap> creditsOverlay;
    for (const auto& item : items) {
        CDynamicRowListBoxRowItem* x = item.get();
        std::unique_ptr<wxBitmap> frame;
        if (auto* clip = dynamic_cast<CTrackListBoxVideoClipItem*>(x)) {
            frame = clipFrame(clip, time);
        } else if (auto* picture = dynamic_cast<CTrackListBoxPictureItem*>(x)) {
            if (picture->isMissing()) continue;
            const double duration = picture->getDuration();
            // Progress through the picture from 0 to 1: a picture starting at 10 and lasting 5
            // seconds is at 0.4 when the time is 12. A picture without length stays at 0, which
            // avoids a division by zero.
            const double t = duration > 0 ? std::clamp((time - picture->getFrom()) / duration, 0.0, 1.0) : 0.0;
            frame.reset(renderPictureFrame(picture, t, withBackground, useItemColour, withShadow, colour, solidBackground));
        } else if (auto* credits = dynamic_cast<CTrackListBoxCreditsItem*>(x)) {
            const vesk::P<CCreditsWizardResult> result = credits->getCreditsResult();
            if (!result) continue;
            frame = creditsFrame(*result, time - credits->getFrom(), aspect, frameHeight);
            // Transparent credits are laid over the result instead of joined as a frame, so they
            // take neither of the two places in the diagonal. With several under the time, the
            // last one is kept.
            if (result->getBackground() == 3) {
                if (frame) creditsOverlay = std::move(frame);
                continue;
            }
        } else if (auto* blank = dynamic_cast<CTrackListBoxBlankItem*>(x)) {
            const vesk::P<CEmptyItemData> data = blank->getItemData();
            const wxColour fill = data ? data->getColour() : *wxBLACK;
            // A blank slide of type 1 is drawn as background type 2, the gradient; others, and
            // those without data, become a single colour.
            frame.reset(renderBackgroundBitmap(data && data->getType() == 1 ? 2 : 1, aspect, wxString(), fill));
        }
        if (frame && frame->IsOk()) frames.push_back(std::move(frame));
    }
    // The references go before the drawing is joined, as the callers expect.
    items.clear();
    if (frames.empty()) return nullptr;
    std::unique_ptr<wxBitmap> result;
    if (frames.size() == 1) {
        // The copy spans the whole first frame. Frames beyond the second are never drawn.
        result = std::make_unique<wxBitmap>(frames[0]->GetSubBitmap(wxRect(wxPoint(0, 0), frames[0]->GetSize())));
    } else {
        wxBitmap second = *frames[1];
        // Both halves must have one size before they are split, so the second frame is stretched
        // to the first, without regard to its own proportions.
        if (second.GetSize() != frames[0]->GetSize()) {
            wxImage image = second.ConvertToImage();
            image.Rescale(frames[0]->GetWidth(), frames[0]->GetHeight(), wxIMAGE_QUALITY_NORMAL);
            second = wxBitmap(image);
        }
        result.reset(splitDiagonally(*frames[0], second));
    }
    if (!result) return nullptr;
    if ((overlay && overlay->IsOk()) || creditsOverlay) {
        // The bitmap stays selected into this DC until the block ends, so the DC must be gone
        // before the result is handed out.
        wxMemoryDC dc(*result);
        // The overlay is centred: 1600 pixels on a result of 2000 start at 200. A larger one gets
        // a negative offset and is cropped evenly on both sides.
        if (overlay && overlay->IsOk())
            dc.DrawBitmap(*overlay, (result->GetWidth() - overlay->GetWidth()) / 2,
                          (result->GetHeight() - overlay->GetHeight()) / 2, true);
        if (creditsOverlay) dc.DrawBitmap(*creditsOverlay, 0, 0, true);
    }
    return result.release();
}

}  // namespace med
