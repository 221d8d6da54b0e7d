// Keeps a subtitle in place relative to the timeline items under its start and end while those change:
// recorded before the change, applied after it.
#pragma once

#include "med/controls/TimelineItems.h"

namespace med {

class CSubtitlePosition : public vesk::CObject {
public:
    using ItemP = vesk::P<CDynamicRowListBoxRowItem>;

    CSubtitlePosition(double limit, ItemP subtitle, ItemP startAnchor, ItemP endAnchor);
    CSubtitlePosition(double limit, ItemP subtitle, ItemP startAnchor, ItemP endAnchor, double startOffset,
                      double endOffset);
    // Held by no item: only the edges of the slides (below) place it.
    explicit CSubtitlePosition(ItemP subtitle);

    ItemP getSubtitle() const { return m_subtitle; }
    ItemP getStartAnchor() const { return m_startAnchor; }
    ItemP getEndAnchor() const { return m_endAnchor; }
    double getStartRatio() const { return m_startRatio; }
    double getEndRatio() const { return m_endRatio; }
    void apply(bool keepLength);
    // A theme's layer that begins with the first slide or ends with the last goes on doing so, whichever
    // slides come first and last.
    void keepSlidesEdges(bool start, bool end) {
        m_onSlidesStart = start;
        m_onSlidesEnd = end;
    }
    bool isOnSlidesStart() const { return m_onSlidesStart; }
    bool isOnSlidesEnd() const { return m_onSlidesEnd; }
    // Photos added inside the subtitle push the slides under its end on: it keeps its length over them
    // instead of stretching.
    void keepLength() { m_keepLength = true; }

private:
    ItemP m_subtitle;
    ItemP m_startAnchor;
    double m_startRatio = 0;
    ItemP m_endAnchor;
    double m_endRatio = 0;
    double m_length = 0;
    double m_startOffset = 0;
    double m_endOffset = 0;
    double m_limit = 0;
    bool m_onSlidesStart = false;
    bool m_onSlidesEnd = false;
    bool m_keepLength = false;
};

// Caption subtitles (special use 2) follow their picture's start.
bool isCaptionSubtitle(CDynamicRowListBoxRowItem* item);

}  // namespace med
