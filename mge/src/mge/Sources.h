// The frames and sound an encoder pulls: the disc engine's data extractors hand them out; tests and the
// slave's builders may hand out their own.
#pragma once

#include <cstdint>

#include "kmf2/common/AudioChunk.h"
#include "kmf2/common/Picture.h"
#include "mge/Encoding.h"

namespace moviedisc::handler {
class CMovieDiscHandler;
}

namespace mge::moviedisc_kmf2 {

class IFrameSource : public virtual vesk::IBase {
public:
    virtual int32_t getWidth() = 0;
    virtual int32_t getHeight() = 0;
    // The next frame: B, G, R, A rows top first, valid until releaseFrame; false after the last one.
    virtual bool lockNextFrame(const uint8_t** pixels, int32_t* stride) = 0;
    virtual void releaseFrame() = 0;
    virtual bool hasMoreFrames() = 0;
    virtual double getDuration() = 0;
    // The time of the frame last locked.
    virtual double getTimestamp() = 0;
    // Asks for the later frames as pictures of an encoder layout (kPictureNV12, kPictureYV12) that the source
    // makes ahead; false when it cannot, and the frames stay 32-bit rows for lockNextFrame. kPictureRGB
    // turns them back into those rows.
    virtual bool chooseLayout(int32_t) { return false; }
    // The next frame in the chosen layout; null after the last one.
    virtual vesk::P<kmf2::common::IKMFPicture> nextPicture() { return nullptr; }
};

class IChunkSource : public virtual vesk::IBase {
public:
    // Interleaved signed 16-bit samples; null after the end.
    virtual vesk::P<kmf2::audio::IAudioChunk> getNextChunk() = 0;
    virtual bool hasMoreChunks() = 0;
    virtual int32_t getChannelCount() = 0;
    virtual int32_t getSampleRate() = 0;
    virtual double getDuration() = 0;
    virtual double getTimestamp() = 0;
    virtual void rewind() = 0;
};

// Where the builder gets the sources of one stream; null when there is none.
class ISourceProvider : public virtual vesk::IBase {
public:
    virtual vesk::P<IFrameSource> createVideoSource(const VideoEncoderInfo& info, moviedisc::IContext* context) = 0;
    virtual vesk::P<IChunkSource> createAudioSource(const AudioEncoderInfo& info, moviedisc::IContext* context) = 0;
};

// The disc engine's data extractors; a null handler is the global disc engine binding.
vesk::P<ISourceProvider> createEngineSourceProvider(moviedisc::handler::CMovieDiscHandler* handler = nullptr);

}  // namespace mge::moviedisc_kmf2
