// The slideshow writer as the dialogs' live previews use it: one description for the pictures (its audio
// track list left out) and one for the sound (its video track list left out).
#pragma once

#include "med/effects/KenBurnsDialog.h"
#include "med/timeline/TracklistSlideshowXmlWriter.h"

namespace med {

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
