/*
 * Ties the row list to its thumbnail resolver and takes the resolver's results in as window
 * events. ProcessEvent picks out two notices that share the null event type and differ by id, and
 * passes everything else to the base list.
 */
#include "med/TrackListBox.h"

#include "med/TrackListBoxItems.h"
#include "med/TrackListBoxPictureItem.h"

namespace med {

CTrackListBox::CTrackListBox(wxWindow* parent, wxWindowID id, std::shared_ptr<IThumbnailSource> source)
    : CDynamicRowListBox(parent, id) {
    m_resolver = vesk::create<CTrackListBoxVideoItemResolver>(this, std::move(source));
}

CTrackListBox::~CTrackListBox() {
    m_resolver->clear();
    m_resolver->shutdown();
}

bool CTrackListBox::ProcessEvent(wxEvent& event) {
    if (event.GetEventType() == wxEVT_NULL && event.GetId() == kThumbnailsDeliveredId) {
        if (auto* delivered = dynamic_cast<CTrackListBoxItemResolverCommandEvent*>(&event))
            if (auto item = delivered->getItem()) item->setThumbnails(*delivered);
        // Runs for each delivery notice, even one that carries no item.
        m_resolver->drainReleases();
        return true;
    }
    if (event.GetEventType() == wxEVT_NULL && event.GetId() == kPictureMissingId) {
        if (auto* notice = dynamic_cast<CPictureMissingEvent*>(&event))
            if (auto picture = notice->getPicture()) {
                // The name is noted before the item leaves the list.
                m_resolver->addFailedFileName(picture->getFileName().GetFullName());
                CDynamicRowListBox::removeItem(picture.get());
            }
        return true;
    }
    return CDynamicRowListBox::ProcessEvent(event);
}

}  // namespace med
