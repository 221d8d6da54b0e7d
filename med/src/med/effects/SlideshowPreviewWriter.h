// The slideshow writer as the dialogs' live previews use it: one description for the pictures (its audio
// track list left out) and one for the sound (its video track list left out).
#pragma once

#include "med/project/TracklistWriter.h"
#include "med/timeline/TracklistSlideshowXmlWriter.h"

namespace med {

// What the live preview needs of the slideshow track-list writer besides the writer itself.
class IPreviewTracklistWriter : public virtual ITracklistWriter {
public:
    // With true: the description leaves out its free-form part, or its graphic node.
    virtual void setFreeForm(bool clear) = 0;
    virtual void setGraphicNode(bool clear) = 0;
};

class CSlideshowPreviewWriter : public CTracklistSlideshowXmlWriter, public virtual IPreviewTracklistWriter {
public:
    CSlideshowPreviewWriter() : CTracklistSlideshowXmlWriter(true, *wxWHITE, false, true) {}
    // The audio track list is the free-form part of the description, the video track list its graphic node.
    void setFreeForm(bool clear) override {
        if (clear) clearAudioTracks(true);
    }
    void setGraphicNode(bool clear) override {
        if (clear) clearVideoTracks(true);
    }
};

}  // namespace med
