// What the track list's items, its time ruler and its zoom buttons ask of the track list that owns them.
// The track list implements it and hands itself to them, so that they need not include the list that
// makes and paints them.
#pragma once

#include "vesk/Object.h"

class wxDC;

namespace med {

class CDynamicRowListBox;
class ITrackListBoxThumbnailRequests;

class ITrackListBoxHost {
public:
    virtual ~ITrackListBoxHost() = default;
    // The list's window: the items repaint it, read its size and queue their events on it (the thumbnail
    // worker too, hence wxQueueEvent); its removeItem is the track list's own, being virtual.
    virtual CDynamicRowListBox* getRowListBox() = 0;
    // The requests to the list's thumbnail resolver, which picture and clip items share.
    virtual vesk::P<ITrackListBoxThumbnailRequests> getThumbnailRequests() const = 0;
    // A minute:second label of the time ruler, in the list's font.
    virtual void drawTimeLabel(int x, int y, double time, bool centred, wxDC& dc) = 0;
};

}  // namespace med
