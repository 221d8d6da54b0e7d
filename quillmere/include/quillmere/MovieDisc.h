// The disc engine's C entry points and the objects they hand out.
// Every object is counted: release() is its first operation, addRef() its second, and a returned
// object carries one reference that belongs to the caller. Texts the engine returns stay valid
// until the next call on the same object (or, for free functions, on the same thread).
#pragma once

#include <cstdint>

namespace kmf2::common {
class IVideoSource;
class IAudioSource;
}  // namespace kmf2::common

namespace moviedisc {

class IEngineObject {
public:
    virtual void release() = 0;
    virtual void addRef() = 0;

protected:
    ~IEngineObject() = default;
};

// The engine's last error on the calling thread.
class IError : public IEngineObject {
public:
    virtual int32_t getCode() = 0;
    virtual const char* getString() = 0;
    virtual const char* getWhat() = 0;
    virtual int32_t getAdditionalCode() = 0;
    virtual const char* getXML() = 0;

protected:
    ~IError() = default;
};

// A render context: the embedded infiles a description refers to by infile-id.
class IContext : public IEngineObject {
public:
    // The video-only and the audio-only text of one id are kept side by side.
    virtual bool registerInfile(const char* id, const char* infileText) = 0;
    virtual void setFileMovie(bool fileMovie) = 0;
    // The context's text form (UTF-8 XML).
    virtual const char* getText() = 0;
    // Replaces flags, file-movie flag and registrations with those of a text from getText (the
    // encoder slave rebuilds its context this way); false leaves the context as it was.
    virtual bool loadText(const char* text) = 0;

protected:
    ~IContext() = default;
};

// A control message for running extractors: interrupt waits, drop stale read-ahead.
class IMessage : public IEngineObject {
public:
    virtual int32_t getKind() = 0;

protected:
    ~IMessage() = default;
};

class IDisplayInfo : public IEngineObject {
public:
    virtual int32_t getWidth() = 0;
    virtual double getFrameRate() = 0;
    virtual double getAspectRatio() = 0;

protected:
    ~IDisplayInfo() = default;
};

// Read-ahead reports of an animation extractor, called from engine threads.
class IBufferListener {
public:
    virtual void clearFlag() = 0;
    virtual void report(int32_t unused, int32_t fill, int32_t capacity) = 0;
    virtual void setFlag() = 0;

protected:
    ~IBufferListener() = default;
};

// A movie played frame by frame.
class IAnimation : public IEngineObject {
public:
    virtual bool prepare() = 0;
    virtual void rewind() = 0;
    // The next nextFrame gives the first frame at or after seconds.
    virtual void position(double seconds, int32_t flag) = 0;
    // Blocks until the frame is ready; false after the last frame.
    virtual bool nextFrame() = 0;
    virtual double getFrameTime() = 0;
    virtual double getFrameLength() = 0;
    virtual double getDuration() = 0;
    virtual void handle(IMessage* message) = 0;
    // Menu animations: seek (flag 1) then step once to make the frame there the current one.
    virtual void seek(double seconds, int32_t flag) = 0;
    virtual bool stepAfterSeek() = 0;
    // Never blocks: true when the next frame was ready and is now the current one.
    virtual bool isFrameAvailable() = 0;

protected:
    ~IAnimation() = default;
};

class IAnimationExtractor : public IAnimation {
public:
    virtual int32_t getWidth() = 0;
    virtual int32_t getHeight() = 0;
    // The current frame: opaque B, G, R, A rows, top first, valid until unlockFrame.
    virtual bool lockFrame(void** pixels, int32_t* stride) = 0;
    virtual void unlockFrame() = 0;
    virtual double getStartTime() = 0;
    virtual void setFrameDrop(double fraction) = 0;
    // Keys 2 and 3: pixel aspect numerator and denominator (0: square).
    virtual int32_t info(int32_t key) = 0;
    // The caller is done with the current frame (menu animations; lockFrame needs no unlock then).
    virtual void frameTaken() = 0;
    // Movie seconds per frame step as a share of the frame length (0.5: half speed); above 0.
    virtual void setRate(double rate) = 0;

protected:
    ~IAnimationExtractor() = default;
};

// Signed 16-bit interleaved samples.
class IAudioChunk : public IEngineObject {
public:
    virtual int32_t getChannels() = 0;
    virtual int32_t getSampleRate() = 0;
    virtual const void* getData() = 0;
    virtual int32_t getFrameCount() = 0;
    // The argument is ignored (callers pass -1).
    virtual int32_t getByteSize(int32_t unused) = 0;

protected:
    ~IAudioChunk() = default;
};

class IAudio : public IEngineObject {
public:
    virtual bool prepare() = 0;
    virtual void stop() = 0;
    virtual bool hasMoreData() = 0;
    virtual void reset() = 0;
    virtual void position(double seconds) = 0;
    virtual int32_t getChannels() = 0;
    virtual int32_t getSampleRate() = 0;
    virtual double getDuration() = 0;

protected:
    ~IAudio() = default;
};

// The preview's sound: mixed on demand, so nextChunk is never null while hasMoreData is true.
class IAudioExtractor : public IAudio {
public:
    // The next chunk with one reference the caller takes over; null after the end.
    virtual IAudioChunk* nextChunk() = 0;
    virtual void handle(IMessage* message) = 0;

protected:
    ~IAudioExtractor() = default;
};

// Blocking sources for the encoder.
class IDataExtractor : public IEngineObject {
public:
    // The engine's own preparation step; the binding calls it once.
    virtual bool prepare() = 0;
    // The rendered pictures (32-bit B, G, R, A, top row first, frame k at k * den / num) of an
    // animation data extractor, with one reference the caller takes over; null from an audio one.
    virtual kmf2::common::IVideoSource* getVideoSource() = 0;
    // The mixed sound (signed 16-bit stereo at the record's rate) of an audio data extractor, with
    // one reference the caller takes over; null from an animation one. skipToTime(0) rewinds it.
    virtual kmf2::common::IAudioSource* getAudioSource() = 0;

protected:
    ~IDataExtractor() = default;
};

class IMediaInfo : public IEngineObject {
public:
    // B, G, R, X rows top first; null without a preview.
    virtual const uint8_t* getPreviewBitmap(int32_t* width, int32_t* height) = 0;
    virtual const char* getXML() = 0;

protected:
    ~IMediaInfo() = default;
};

class IDecoderProgress {
public:
    virtual void unused0() = 0;
    virtual void unused1() = 0;
    // -1 stops the probe.
    virtual int32_t notify() = 0;

protected:
    ~IDecoderProgress() = default;
};

// Preview video request.
struct VideoRequest {
    int32_t height;
    int32_t width;  // -1: the engine chooses
    const char* infile;
    const char* baseUri;
    int32_t fpsNum;
    int32_t fpsDen;
    const char* resources[4];  // filter, animations (or path manager), themes, downloaded themes
    intptr_t reserved[2];
};

// Preview audio request.
struct AudioRequest {
    int32_t sampleRate;
    int32_t reserved0;
    const char* infile;
    const char* baseUri;
    const char* resources[4];
};

// The block in front of every data extractor request.
struct DataBlock {
    void* engine;  // always null
    int32_t reserved0;
    IContext* context;
    int32_t reserved1;
};

struct VideoRecord {
    int32_t height;
    int32_t width;
    const char* infile;
    const char* baseUri;
    int32_t fpsNum;
    int32_t fpsDen;
    const char* filterUri;
    const char* animationUri;
    const char* themeUri;
    const char* altThemeUri;
    int32_t parNum;
    int32_t parDen;
};

struct AudioRecord {
    int32_t sampleRate;
    int32_t bitrate;
    const char* infile;
    const char* baseUri;
    intptr_t reserved[4];
};

struct MediaInfoRequest {
    int32_t size;
    const char* uri;  // UTF-8
    int32_t previewWidth;
    int32_t previewHeight;
    int32_t flags;  // bit 0 video, bit 1 audio decoder must be licence-free
    double time;
    IDecoderProgress* progress;
};

// One status report of a DVD run.
struct EncodeStatus {
    double d1;
    double d2;
    double d3;
    int32_t kind;
    const char* partName;
    const char* stream;  // "video" or "audio"
    int32_t value;
    const char* text;
    const uint8_t* pixels;
    int32_t stride;  // may be negative
    int32_t height;
};

// 1 goes on, 0 stops the run.
using EncodeCallback = int32_t (*)(void* listener, const EncodeStatus* status);

}  // namespace moviedisc

extern "C" {
using MovieDisc_SetAllowedDecoderCodecs_t = void (*)(uint64_t mask);
using MovieDisc_SetAllowedEncoderCodecs_t = void (*)(uint64_t mask);
using MovieDisc_GetAllowedEncoderCodecs_t = uint64_t (*)();
using MovieDisc_createContext_t = moviedisc::IContext* (*)(int32_t reserved, int32_t flags);
using MovieDisc_createMessage_t = moviedisc::IMessage* (*)(int32_t kind);
using MovieDisc_getAnimationExtractor_t = moviedisc::IAnimationExtractor* (*)(int32_t reserved, moviedisc::IContext* context,
                                                                         const moviedisc::VideoRequest* request,
                                                                         int32_t a, int32_t b,
                                                                         moviedisc::IBufferListener* listener);
using MovieDisc_getAudioExtractor_t = moviedisc::IAudioExtractor* (*)(int32_t reserved, moviedisc::IContext* context,
                                                                     const moviedisc::AudioRequest* request,
                                                                     int32_t a, int32_t b);
using MovieDisc_getAnimationDataExtractor_t = moviedisc::IDataExtractor* (*)(const moviedisc::DataBlock* block,
                                                                              const moviedisc::VideoRecord* record);
using MovieDisc_getAudioDataExtractor_t = moviedisc::IDataExtractor* (*)(const moviedisc::DataBlock* block,
                                                                          const moviedisc::AudioRecord* record);
using MovieDisc_encode_t = int32_t (*)(const char* job, const char* rootUri, const char* tempFolder,
                                       const char* filterFolder, const char* animationsFolder,
                                       const char* themesFolder, const char* downloadedThemesFolder,
                                       uint64_t freeSpace, moviedisc::EncodeCallback callback, void* listener,
                                       moviedisc::IContext* context);
using MovieDisc_getTempSpaceBytesNeeded_t = int64_t (*)(bool miniDvd, const double* durations, int32_t count,
                                                        uint64_t capacity);
using MovieDisc_readMediaInfoEx_t = moviedisc::IMediaInfo* (*)(const moviedisc::MediaInfoRequest* request);
using MovieDisc_queryDisplayInfo_t = moviedisc::IDisplayInfo* (*)(int32_t reserved, int32_t norm, int32_t aspect);
using MovieDisc_NormalizeAnalyze_t = double (*)(const char* utf8Uri, int32_t a, int32_t b);
using MovieDisc_checkGraphicsAdapter_t = bool (*)();
using MovieDisc_setGraphicsAdapter_t = void (*)(int32_t adapter);
using MovieDisc_getCurrentGraphicsAdapter_t = int32_t (*)();
using MovieDisc_getGraphicsInfo_t = const char* (*)();
using MovieDisc_getDecodeInfoStoreXMLDebugInfo_t = const char* (*)(int32_t reserved);
using MovieDisc_setFocusWindow_t = void (*)(void* window);
using MovieDisc_getLastError_t = moviedisc::IError* (*)();
}
