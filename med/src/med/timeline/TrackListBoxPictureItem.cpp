/*
 * Draws the photos of the picture row and follows each from its thumbnail request to its strip.
 * The first draw of a waiting item on screen asks the resolver for an image; the answer reaches
 * setThumbnails, which takes over date, colour and size before the base class handles the images.
 * An unreadable file is reported through setMissing, which flags the item and queues an event to
 * the track list. The item for a lost file reuses this path with a placeholder image, and
 * renderPictureFrame passes a photo's movement, crop and rotation on to the frame renderer.
 */
#include "med/timeline/TrackListBoxPictureItem.h"

#include <algorithm>

#include <tinyxml.h>

#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/timeline/RenderingHelpers.h"
#include "med/project/ProjectParts.h"
#include "med/project/KenBurnsParams.h"
#include "med/services/MovieDiscHandler.h"
#include "med/services/SkinManager.h"
#include "med/controls/DynamicRowListBox.h"
#include "med/timeline/TrackListBoxHost.h"
#include "med/timeline/TrackListBoxThumbnails.h"
#include "vesk/Exception.h"

namespace med {

namespace {

// Falls back to the project's aspect ratio when the application, its disc handler or the display
// information is not there.
double displayAspectRatio() {
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    if (!app || !app->getMovieDiscHandler()) return projectAspectRatio();
    auto info = app->getMovieDiscHandler()->queryDisplayInfo();
    return info ? info->getAspectRatio() : projectAspectRatio();
}

wxFileName placeholderFile() {
    const auto& skin = vesk::getGlobal<CSkinManager>();
    return skin ? skin->findSkinFile("PictureDummy.png") : wxFileName();
}

}  // namespace

// The event type is plain wxEVT_NULL, so a receiver can recognise the notice only by its id or its
// class.
CPictureMissingEvent::CPictureMissingEvent(vesk::P<CTrackListBoxPictureItem> picture)
    : wxCommandEvent(wxEVT_NULL, kPictureMissingId), m_picture(std::move(picture)) {}

CTrackListBoxPictureItem::CTrackListBoxPictureItem(ITrackListBoxHost* trackList, IDynamicRowListBoxRow* row,
                                                   const wxFileName& file, double from, double to, bool inserted)
    : CTrackListBoxVideoItem(trackList, row, file, from, to),
      m_aspectRatio(displayAspectRatio()),
      m_inserted(inserted),
      m_thumbnailSize(scaleForDpi(256), scaleForDpi(256)),
      m_trackList(trackList) {
    // The bare file name serves until setThumbnails knows the image date and may add it on a
    // second line.
    setLabel(file.GetName());
    setResizable(true);
    setResizeEdges(2);
}

CTrackListBoxPictureItem::~CTrackListBoxPictureItem() {
    // The resolver was handed a raw pointer to this item, so it has to forget it before the memory
    // goes away.
    if (getResolver()) getResolver()->remove(this);
}

void CTrackListBoxPictureItem::requestThumbnail() {
    // Cleared before the request, so later draws do not ask again. A photo needs just one image,
    // hence the single time 0.0.
    m_thumbnailWanted = false;
    if (getResolver()) getResolver()->request(this, {0.0});
}

bool CTrackListBoxPictureItem::requestWaitingThumbnail() {
    if (!m_thumbnailWanted) return false;
    requestThumbnail();
    return true;
}

void CTrackListBoxPictureItem::setMissing() {
    m_missing = true;
    if (!m_trackList) return;
    // The reference is taken here, on the calling thread, and moves into the event. wxQueueEvent
    // may be called from a worker thread and takes ownership of the event.
    vesk::P<CTrackListBoxPictureItem> self;
    self = this;
    wxQueueEvent(m_trackList->getRowListBox(), new CPictureMissingEvent(std::move(self)));
}

bool CTrackListBoxPictureItem::canAssign(CDynamicRowListBoxRowItem* other) {
    return dynamic_cast<CTrackListBoxPictureItem*>(other) != nullptr;
}

// Takes over the duration and the auto-resize flag, not the file, crop or movement. An item
// starting at 10 that is assigned a picture lasting 4 ends at 14, and its old strip is dropped
// because the width changed.
void CTrackListBoxPictureItem::assign(CDynamicRowListBoxRowItem* other) {
    auto* picture = dynamic_cast<CTrackListBoxPictureItem*>(other);
    if (!picture) return;
    setAutoResizable(picture->isAutoResizable());
    setTo(getFrom() + picture->getDuration());
    clearCachedBitmap();
}

void CTrackListBoxPictureItem::writeXml(TiXmlElement& element) {
    CTrackListBoxVideoItem::writeXml(element);
    // Written after the base class so that this type is the one that stays. The item for a lost
    // file inherits it and is saved as an ordinary picture.
    element.SetAttribute("type", "CTrackListBoxPictureItem");
}

void CTrackListBoxPictureItem::setThumbnails(CTrackListBoxItemResolverCommandEvent& event) {
    // The item for a lost file keeps its "not found" label instead of getting the placeholder's
    // name and date.
    if (!dynamic_cast<CTrackListBoxPictureMissingItem*>(this)) {
        m_imageDate = event.getDate();
        const wxString name = getFileName().GetName();
        setLabel(m_imageDate.IsValid() ? name + "\n" + m_imageDate.Format() : name);
    }
    // An answer may carry no image; colour and size then keep their previous values.
    if (event.getCount() > 0) {
        m_averageColour = averageColour(event.getImage(0));
        m_thumbnailSize = event.getImage(0).GetSize();
    }
    CTrackListBoxVideoItem::setThumbnails(event);
}

void CTrackListBoxPictureItem::draw(wxDC& dc, const SRowDrawContext& context) {
    drawGuarded([&] { drawUnguarded(dc, context); });
}

void CTrackListBoxPictureItem::drawUnguarded(wxDC& dc, const SRowDrawContext& context) {
    const wxRect rect = integerRect(context);
    // Leaving here for items outside the clip rectangle is what keeps photos out of view from
    // asking for their thumbnails.
    if (!rectanglesTouch(rect, context.clipRect)) return;
    requestWaitingThumbnail();
    if (getResolver()) getResolver()->prioritize(this);
    drawItemStrip(dc, rect, context.clipRect, m_stripBitmap, false, [&](int width, int height) {
        return renderItemStrip(findThumbnail(0), width, height, getDuration());
    });
    if (getNumber() > 0) {
        const auto& skin = vesk::getGlobal<CSkinManager>();
        m_numberLabel.draw(dc, getNumber(), skin->getFont(12), skin->getColour(48),
                           wxPoint(rect.x + rect.width, rect.y + rect.height));
    }
    // Painted last and filled, so it hides both the strip and the number.
    if (isMissing()) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(*wxRED_BRUSH);
        dc.DrawRectangle(rect);
    }
}

void CTrackListBoxPictureItem::drawSelection(wxDC& dc, const SRowDrawContext& context) {
    bool selected = context.hoveredItem == this;
    for (auto* item : context.selectedItems) selected = selected || item == this;
    if (!selected) return;
    wxRect rect = integerRect(context);
    dc.SetPen(wxPen(vesk::getGlobal<CSkinManager>()->getColour(17), 2, wxPENSTYLE_SOLID));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRoundedRectangle(rect, 5);
    const double duration = getDuration();
    // The outline is already drawn at full width; only the handles use the narrowed rectangle. An
    // item of 1.2 seconds and 60 pixels gets an outline 60 wide but handles placed within 20.
    if (duration >= 1.0 && duration < 1.5) rect.width = 20;
    drawResizeHandles(dc, rect, 10, context);
}

CTrackListBoxPictureMissingItem::CTrackListBoxPictureMissingItem(ITrackListBoxHost* trackList,
                                                                 IDynamicRowListBoxRow* row, const wxFileName& file,
                                                                 double from, double to, bool inserted)
    : CTrackListBoxPictureItem(trackList, row, placeholderFile(), from, to, inserted), m_missingFile(file) {
    // The base constructor received the placeholder and labelled the item with its name, so the
    // label is replaced here; the lost path lives on only in m_missingFile.
    setLabel(localizeWx("med.CTrackListBoxPictureMissingItem.Hint", "Image not found."));
}

wxBitmap* renderPictureFrame(CTrackListBoxPictureItem* item, double t, bool withBackground, bool useItemColour,
                             bool withShadow, const wxColour& colour, bool solidBackground) {
    if (!item) return nullptr;
    const CKenBurnsParams* kenBurns = dynamic_cast<const CKenBurnsParams*>(item->getKenBurnsParams().get());
    // Movement type 0 is treated like having no movement at all.
    if (kenBurns && kenBurns->getType() == 0) kenBurns = nullptr;
    double clip[4] = {0, 0, 1, 1};
    // Stays null without crop parameters, so the renderer can tell no crop from a crop; otherwise
    // it points into the local array, which is valid only during the call below.
    const double* crop = nullptr;
    if (const auto* params = dynamic_cast<const CPictureCropParams*>(item->getCropParams().get())) {
        clip[0] = params->getClipX(), clip[1] = params->getClipY();
        clip[2] = params->getClipWidth(), clip[3] = params->getClipHeight();
        crop = clip;
    }
    return renderPictureFrameOf(item->getFileName(), item->getRotation(), kenBurns, crop, projectAspectRatio(),
                                std::clamp(t, 0.0, 1.0), withBackground, useItemColour ? item->getAverageColour() : colour,
                                withShadow, solidBackground);
}

}  // namespace med
