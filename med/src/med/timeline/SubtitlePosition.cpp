/*
 * Records where a subtitle begins and ends as fractions of the items under it, then turns those
 * fractions back into times once the items have moved or changed length. The constructors read the
 * times as they stand, so an object must be built before the change and applied after it.
 */
#include "med/timeline/SubtitlePosition.h"

#include <algorithm>

#include "med/timeline/TrackListBoxSubtitleItem.h"

namespace med {

namespace {

// A zero-length anchor (uniform transitions can make them) carries no position inside it.
double ratioIn(double offset, double duration) { return duration != 0 ? offset / duration : 0.0; }

}  // namespace

// A null item or one of another type fails the cast and gives false.
bool isCaptionSubtitle(CDynamicRowListBoxRowItem* item) {
    auto* subtitle = dynamic_cast<CTrackListBoxSubtitleItem*>(item);
    return subtitle && subtitle->getSpecialUse() == 2;
}

CSubtitlePosition::CSubtitlePosition(double limit, ItemP subtitle, ItemP startAnchor, ItemP endAnchor)
    : CSubtitlePosition(limit, std::move(subtitle), std::move(startAnchor), std::move(endAnchor), 0, 0) {}

CSubtitlePosition::CSubtitlePosition(double limit, ItemP subtitle, ItemP startAnchor, ItemP endAnchor,
                                     double startOffset, double endOffset)
    : m_subtitle(std::move(subtitle)),
      m_startAnchor(std::move(startAnchor)),
      m_endAnchor(std::move(endAnchor)),
      m_startOffset(startOffset),
      m_endOffset(endOffset),
      m_limit(limit) {
    // The parameters have been moved from, so only the members may be read here. A subtitle
    // starting at 6 over an anchor at 4-8 gets ratio 0.5; if the anchor becomes 10-16, it starts
    // at 13.
    m_startRatio =
        ratioIn(m_subtitle->getFrom() - m_startAnchor->getFrom() + startOffset, m_startAnchor->getDuration());
    m_endRatio = ratioIn(m_subtitle->getTo() - m_endAnchor->getFrom() - endOffset, m_endAnchor->getDuration());
    m_length = m_subtitle->getDuration();
}

CSubtitlePosition::CSubtitlePosition(ItemP subtitle) : m_subtitle(std::move(subtitle)) {
    m_length = m_subtitle->getDuration();
}

void CSubtitlePosition::apply(bool keepLength) {
    // A position built from the subtitle alone has no anchors, so its times stay untouched.
    if (!m_startAnchor || !m_endAnchor) return;
    keepLength = keepLength || m_keepLength;
    auto& a = *m_startAnchor;
    auto& b = *m_endAnchor;
    auto& subtitle = *m_subtitle;
    const double s = a.getDuration() * m_startRatio;
    const double e = b.getDuration() * m_endRatio;
    if (isCaptionSubtitle(&subtitle)) {
        // A caption snaps to its picture's start, whatever start ratio was recorded.
        subtitle.setFrom(a.getFrom());
        subtitle.setTo(keepLength ? std::min(subtitle.getFrom() + m_length, m_limit) : a.getFrom() + e);
        return;
    }
    // The offsets are taken out again unscaled, so unchanged anchors give back the recorded times.
    subtitle.setFrom(std::max(0.0, a.getFrom() + s - m_startOffset));
    subtitle.setTo(keepLength ? std::min(subtitle.getFrom() + m_length, m_limit) : b.getFrom() + e + m_endOffset);
    if (subtitle.getTo() - subtitle.getFrom() < 1) subtitle.setTo(subtitle.getFrom() + m_length);
}

}  // namespace med
