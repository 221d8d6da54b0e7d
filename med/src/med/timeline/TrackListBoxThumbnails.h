// What the time line's picture and clip items and the resolver that makes their thumbnails pass each other:
// the items' requests, which the resolver implements, and a batch of thumbnails as an event. The items know
// only this, not the resolver.
#pragma once

#include <vector>

#include <wx/datetime.h>
#include <wx/event.h>
#include <wx/image.h>

#include "vesk/Object.h"

namespace med {

class CTrackListBoxVideoItem;

class ITrackListBoxThumbnailRequests : public virtual vesk::IBase {
public:
    virtual void request(CTrackListBoxVideoItem* item, const std::vector<double>& times) = 0;
    virtual void remove(CTrackListBoxVideoItem* item) = 0;
    virtual void prioritize(CTrackListBoxVideoItem* item) = 0;
};

constexpr int kThumbnailsDeliveredId = 6559;
constexpr int kPictureMissingId = 6568;
constexpr int kThumbnailWorkerFinishedId = 6569;

// One batch of results for one item.
class CTrackListBoxItemResolverCommandEvent : public wxCommandEvent {
public:
    explicit CTrackListBoxItemResolverCommandEvent(vesk::P<CTrackListBoxVideoItem> item);

    void addThumbnail(double time, const wxImage& image);
    void setDate(const wxDateTime& date) { m_date = date; }
    wxDateTime getDate() const { return m_date; }
    int getCount() const { return int(m_images.size()); }
    double getTime(int i) const { return m_times[size_t(i)]; }
    const wxImage& getImage(int i) const { return m_images[size_t(i)]; }
    vesk::P<CTrackListBoxVideoItem> getItem() const { return m_item; }
    wxEvent* Clone() const override { return new CTrackListBoxItemResolverCommandEvent(*this); }

private:
    std::vector<double> m_times;
    // wxImage copies share their data until written; the worker never touches an image once posted.
    std::vector<wxImage> m_images;
    wxDateTime m_date;
    vesk::P<CTrackListBoxVideoItem> m_item;
};

}  // namespace med
