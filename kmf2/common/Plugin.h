#pragma once
// What every media plug-in module, source and format answers, and the records of a creation request.
#include <cstdint>

#include "kmf2/common/AudioChunk.h"
#include "kmf2/common/KMFContext.h"
#include "kmf2/common/Picture.h"
#include "vesk/DataStream.h"
#include "vesk/MemoryBlock.h"
#include "vesk/Object.h"
#include "vesk/String.h"
#include "vesk/URI.h"

namespace kmf2::common {

// Bits of a request's type mask.
enum PluginType : int32_t {
    kTypeVideoSource = 1,
    kTypeAudioSource = 2,
    kTypePictureSource = 4,
    kTypeVideoFormat = 8,
    kTypeAudioFormat = 16,
    kTypeMuxer = 64,
};

class IPluginExtensions : public virtual vesk::IBase, public virtual vesk::ISerializable {
public:
    virtual int32_t getExtensionCount() = 0;
    // The null String outside the list.
    virtual vesk::String getExtension(int32_t index) = 0;
};

// One audio stream of a file.
struct SAudioStreamInfo {
    int32_t nIndex = 0;
    vesk::String codec;
    int32_t nSampleRate = 0;
    int32_t nChannels = 0;
};

// The audio streams of a file; serialised as the count, then index, codec, rate and channels of each.
class IAudioStreamInfos : public virtual vesk::IBase, public virtual vesk::ISerializable {
public:
    virtual int32_t getStreamCount() = 0;
    // Raises CKMFError outside the list.
    virtual SAudioStreamInfo getStreamInfo(int32_t index) = 0;
};

class ISource : public virtual vesk::IBase {
public:
    virtual bool isOpened() = 0;
    virtual void open() = 0;
    virtual void close() = 0;
    virtual void skipToTime(double timestamp) = 0;
    virtual double getDuration() = 0;
    virtual int32_t getBufferStatus() = 0;
    virtual bool isEOF() = 0;
    virtual void setStartTime(double startTime) = 0;
    virtual double getStartTime() = 0;
    virtual vesk::P<vesk::IURI> getURI() = 0;
    virtual bool isLicenceFree() = 0;
    virtual vesk::String getPluginName() = 0;
};

class IVideoSource : public virtual ISource {
public:
    virtual void setMaxSize(int32_t width, int32_t height) = 0;
    virtual int32_t getWidth() = 0;
    virtual int32_t getHeight() = 0;
    virtual double peekNextPictureTimestamp() = 0;
    // Null after the end.
    virtual vesk::P<IKMFPicture> getNextPicture() = 0;
    virtual int32_t getPixelAspectNum() = 0;
    virtual int32_t getPixelAspectDen() = 0;
    virtual double getFrameDuration() = 0;
    virtual int32_t getFrameRateNum() = 0;
    virtual int32_t getFrameRateDen() = 0;
};

// A video source that can hand out its pictures in an encoder's layout, converted where they are made.
class IPictureLayoutChoice : public virtual vesk::IBase {
public:
    // True when the pictures from the next one on come as that layout (kPictureNV12 or kPictureYV12);
    // false keeps them as they were.
    virtual bool choosePictureLayout(int32_t type) = 0;
};

class IAudioSource : public virtual ISource {
public:
    virtual vesk::P<IAudioStreamInfos> getAudioStreamInfos() = 0;
    virtual void setAudioStream(int32_t audioIndex) = 0;
    // Null after the end.
    virtual vesk::P<audio::IAudioChunk> getNextAudioChunk() = 0;
    virtual int32_t getSampleRate() = 0;
    virtual int32_t getChannelCount() = 0;
    virtual int32_t getBytesPerSample() = 0;
    virtual int32_t getChannelConfiguration() = 0;
};

struct SFormatParams;

class IFormat : public virtual vesk::IBase {
public:
    virtual bool isOpened() = 0;
    virtual void open() = 0;
    virtual void close() = 0;
    virtual vesk::P<vesk::IURI> getURI() = 0;
    virtual bool isLicenceFree() = 0;
    virtual vesk::String getPluginName() = 0;
    virtual int64_t getEstimatedSizeBytes(double duration) = 0;
};

class IVideoFormat : public virtual IFormat {
public:
    virtual SFormatParams* getVideoParameter() = 0;
    virtual void writeFrame(const vesk::P<IKMFPicture>& picture) = 0;
    virtual int32_t getWantedImageType() = 0;
};

class IAudioFormat : public virtual IFormat {
public:
    virtual int32_t getSampleRate() = 0;
    virtual int32_t getChannelCount() = 0;
    virtual int32_t getBytesPerSample() = 0;
    virtual void setAudioQuality(double quality) = 0;
    virtual void setAudioBitRate(int32_t nominal, int32_t minimum, int32_t maximum) = 0;
    virtual void writeAudioChunk(const vesk::P<audio::IAudioChunk>& chunk) = 0;
};

// The records begin with their own size; a shorter record reads as zeros in its missing tail.
struct SSourceParams {
    int32_t nSize = 32;
    uint8_t bKeepOpened = 0;
    uint8_t reserved0[3] = {0, 0, 0};
    int32_t nSampleRate = 0;
    int32_t nChannels = 0;
    int32_t nBytesPerSample = 0;
    int32_t nChannelConfiguration = 0;
    int32_t reserved1 = 0;
    int32_t reserved2 = 0;
};
static_assert(sizeof(SSourceParams) == 32);

struct SFormatParams {
    int32_t nSize = 120;
    int32_t videoWords[23] = {};
    int32_t nSampleRate = 0;
    int32_t nChannels = 0;
    int32_t nBytesPerSample = 0;
    int32_t nAudioValue = 0;
    int32_t reserved[2] = {0, 0};
};
static_assert(sizeof(SFormatParams) == 120);

struct SMuxerParams {
    int32_t nSize = 4;
};
static_assert(sizeof(SMuxerParams) == 4);

class IKMFPlugin : public virtual vesk::IBase {
public:
    using SSourceParams = common::SSourceParams;
    using SFormatParams = common::SFormatParams;
    using SMuxerParams = common::SMuxerParams;

    virtual vesk::String getPluginName() = 0;
    virtual int32_t getValidTypes() = 0;
    virtual vesk::P<IPluginExtensions> getValidExtensions(int32_t types) = 0;
    virtual vesk::P<ISource> tryCreateSource(const vesk::IURI* uri, int32_t types, bool dontCloseAfterTesting,
                                             const SSourceParams* params) = 0;
    virtual vesk::P<IFormat> tryCreateFormat(const vesk::IURI* uri, int32_t types, bool dontCloseAfterTesting,
                                             const SFormatParams* params) = 0;
    virtual vesk::P<vesk::IBase> tryCreateMuxer(const vesk::IURI* uri, const SMuxerParams* params) = 0;
};

class IPluginHandler : public virtual vesk::IBase {
public:
    // The whole picture at that time as 32-bit RGB bytes; null when the file gives none.
    virtual vesk::P<vesk::IMemoryBlock> getImageAtTime(const vesk::IURI* uri, double time, int32_t& width,
                                                       int32_t& height) = 0;
    virtual vesk::P<ISource> createSource(const vesk::IURI* uri, const SSourceParams* params) = 0;
    virtual vesk::P<IVideoSource> createVideoSource(const vesk::IURI* uri, const SSourceParams* params) = 0;
    virtual vesk::P<IAudioSource> createAudioSource(const vesk::IURI* uri, const SSourceParams* params) = 0;
    virtual vesk::P<IAudioSource> createAudioSource(const vesk::IURI* uri, int32_t sampleRate, int32_t channels,
                                                    int32_t bytesPerSample, bool keepOpened) = 0;
    virtual vesk::P<IFormat> createFormat(const vesk::IURI* uri, const SFormatParams* params) = 0;
    virtual vesk::P<IVideoFormat> createVideoFormat(const vesk::IURI* uri, const SFormatParams* params) = 0;
    virtual vesk::P<IAudioFormat> createAudioFormat(const vesk::IURI* uri, const SFormatParams* params) = 0;
    virtual vesk::P<IAudioFormat> createAudioFormat(const vesk::IURI* uri, int32_t sampleRate, int32_t channels,
                                                    int32_t bytesPerSample) = 0;
    virtual vesk::P<vesk::IBase> createMuxer(const vesk::IURI* uri, const SMuxerParams* params) = 0;
    virtual vesk::P<IPluginExtensions> getValidExtensions(int32_t types) = 0;
    virtual bool loadPlugin(const vesk::String& moduleName) = 0;
    virtual bool isBoxed() = 0;
    virtual int32_t getPluginCount() = 0;
    // Null outside the list.
    virtual vesk::P<IKMFPlugin> getPlugin(int32_t index) = 0;
    virtual void setTestOpenSources(bool on) = 0;
    virtual bool getTestOpenSources() = 0;
    virtual void setProbeAsAudioVideo(bool on) = 0;
    virtual bool getProbeAsAudioVideo() = 0;
};

// The entry point every module exports as "kmf2_pluginCreate": the module's plug-in, or null. The
// plug-in comes with its first reference, which the caller takes over.
using PluginCreateFunction = IKMFPlugin* (*)(IKMFContext* context);

}  // namespace kmf2::common
