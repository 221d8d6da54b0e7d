// One transition for the whole picture row.
#include <algorithm>

#include "med/timeline/SlideshowTrackListBox.h"
#include "med/timeline/TrackListBoxVideoTransitionItem.h"

namespace med {

namespace {
constexpr int32_t kTransitionLayer = 1000;
}

// The effect and duration become the stored defaults even when the effect is null; in that case
// the transitions made here get length 0 and no plugin.
void CSlideshowTrackListBox::applyTransitionToAll(const vesk::P<CPluginItem>& effect, double duration) {
    freeze();
    m_defaultTransition = effect;
    m_transitionDuration = duration;
    ItemList slides;
    // Counting down keeps the indices still to be visited valid when a transition is removed. It
    // also collects the slides in reverse, so they are sorted by start time below.
    for (int i = m_pictureRow->getItemCount() - 1; i >= 0; --i) {
        auto item = m_pictureRow->getItem(i);
        if (dynamic_cast<CTrackListBoxVideoTransitionItem*>(item.get())) m_pictureRow->removeItemAt(i);
        else slides.push_back(item);
    }
    std::sort(slides.begin(), slides.end(), [](const ItemP& a, const ItemP& b) { return a->getFrom() < b->getFrom(); });
    const double t = effect ? duration : 0;
    const size_t n = slides.size();
    double c = 0;
    std::vector<vesk::P<CTrackListBoxVideoTransitionItem>> added;
    for (size_t i = 0; i < n; ++i) {
        auto& slide = *slides[i];
        const double d = slide.getTo() - slide.getFrom();
        // Both lengths are read before setFrom changes the current slide; the next slide still has
        // its old times here.
        const double e = i + 1 < n ? slides[i + 1]->getTo() - slides[i + 1]->getFrom() : 0;
        slide.setFrom(c);
        c += d;
        slide.setTo(c);
        // A middle slide carries half of two transitions, the first and the last only one.
        const bool fits = (d / 2 >= t && e / 2 >= t) || (i == 0 && d >= t && e / 2 >= t) ||
                          (i > 0 && i + 2 == n && d / 2 >= t && e >= t);
        if (fits && i + 1 < n) {
            auto transition = vesk::create<CTrackListBoxVideoTransitionItem>(this, m_pictureRow.get(), c - t, c);
            transition->setLayer(kTransitionLayer);
            if (effect) transition->setPlugin(effect);
            added.push_back(transition);
            // Stepping back by t makes the next slide start where the transition starts. Three
            // slides of 5 with t = 1 end up at 0-5, 4-9 and 8-13, with transitions at 4-5 and 8-9.
            c -= t;
        }
    }
    for (auto& transition : added) m_pictureRow->addItem(transition);
    updateLayout();
    thaw();
    if (wxWindow* parent = GetParent()) {
        // The event is queued, so the parent handles it after this method has returned.
        wxCommandEvent laidOut(wxEVT_NULL, kPictureRowLaidOutId);
        parent->GetEventHandler()->AddPendingEvent(laidOut);
    }
}

}  // namespace med
