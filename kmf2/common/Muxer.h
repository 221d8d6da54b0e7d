#pragma once
// What a muxer made by the plug-in handler answers: it joins elementary stream files into one output.
#include "vesk/Object.h"
#include "vesk/URI.h"

namespace kmf2::common {

class IMuxerProgressListener : public virtual vesk::IBase {
public:
    // The muxer's position in seconds; false stops the run.
    virtual bool progress(double position) = 0;
};

class IMuxer : public virtual vesk::IBase {
public:
    // Inputs are taken in the order they were added (video first, then audio).
    virtual void addInput(const vesk::IURI* uri) = 0;
    // Writes the output and, beside it, "<output>.metadata"; false when the listener stopped it.
    // A failure raises CKMFError.
    virtual bool run(IMuxerProgressListener* listener) = 0;
};

}  // namespace kmf2::common
