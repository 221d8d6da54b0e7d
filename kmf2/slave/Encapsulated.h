#pragma once
// Sources and formats whose real object lives in a slave process of their own, used as if local.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>

#include "kmf2/slave/SlaveHandler.h"
#include "vesk/Mutex.h"
#include "vesk/Signal.h"
#include "vesk/Thread.h"

namespace kmf2::common {

// One interface of the wrapped object together with the lock that guards it.
template <class T>
class CEmbeddedMutex : public vesk::CObject, public virtual vesk::IMutex {
public:
    CEmbeddedMutex() = default;
    void setLock(const vesk::P<vesk::IMutex>& lock) { m_lock = lock; }
    ~CEmbeddedMutex() override {
        m_interface.reset();
        m_lock.reset();
    }

    void lock() override { m_lock->lock(); }
    void unlock() override { m_lock->unlock(); }
    bool tryLock(uint32_t timeoutMs) override { return m_lock->tryLock(timeoutMs); }

    T* get() const { return m_interface.get(); }
    void set(T* object) { m_interface = object; }
    void reset() { m_interface.reset(); }

private:
    vesk::P<vesk::IMutex> m_lock;
    vesk::P<T> m_interface;
};

class CEncapsulatedSource : public vesk::CObject, public virtual IVideoSource, public virtual IAudioSource {
public:
    static constexpr uint32_t kLogPullMs = 5000;
    static constexpr uint32_t kPrefetchWaitMs = 5000;
    // How long close waits for a prefetch call before it ends the slave under it.
    static constexpr int32_t kStopWaitMs = 2000;

    CEncapsulatedSource(IKMFContext* context, const vesk::String& pluginName, const vesk::IURI* uri, int32_t types,
                        const SSourceParams* params);
    ~CEncapsulatedSource() override;

    bool isOpened() override;
    void open() override;
    void close() override;
    void skipToTime(double timestamp) override;
    double getDuration() override;
    int32_t getBufferStatus() override;
    bool isEOF() override;
    void setStartTime(double startTime) override;
    double getStartTime() override { return m_startTime; }
    vesk::P<vesk::IURI> getURI() override { return m_uri; }
    bool isLicenceFree() override;
    vesk::String getPluginName() override { return m_pluginName; }

    void setMaxSize(int32_t width, int32_t height) override;
    int32_t getWidth() override { return videoValue(m_width, &IVideoSource::getWidth); }
    int32_t getHeight() override { return videoValue(m_height, &IVideoSource::getHeight); }
    double peekNextPictureTimestamp() override;
    vesk::P<IKMFPicture> getNextPicture() override;
    int32_t getPixelAspectNum() override { return videoValue(m_aspectNum, &IVideoSource::getPixelAspectNum); }
    int32_t getPixelAspectDen() override { return videoValue(m_aspectDen, &IVideoSource::getPixelAspectDen); }
    double getFrameDuration() override;
    int32_t getFrameRateNum() override { return videoValue(m_rateNum, &IVideoSource::getFrameRateNum); }
    int32_t getFrameRateDen() override { return videoValue(m_rateDen, &IVideoSource::getFrameRateDen); }

    vesk::P<IAudioStreamInfos> getAudioStreamInfos() override;
    void setAudioStream(int32_t index) override;
    vesk::P<audio::IAudioChunk> getNextAudioChunk() override;
    int32_t getSampleRate() override { return m_params.nSampleRate; }
    int32_t getChannelCount() override { return m_params.nChannels; }
    int32_t getBytesPerSample() override { return m_params.nBytesPerSample; }
    int32_t getChannelConfiguration() override { return m_params.nChannelConfiguration; }

    // The slave process while opened, for tests and diagnostics.
    vesk::P<CSlaveHandler> getSlaveHandler() const { return m_slave; }
    // Whether decoded pictures come through shared slots rather than whole through the pipe.
    bool sharesFrames();

    // Without wait, a lock held by a fetch skips the log copy (the crash check still runs).
    void checkSlave(bool wait = true);
    void waitForPrefetchedPicture();
    void bufferThread();

private:
    // Raises the slave's crash report; a call that failed on a dead slave raises that instead.
    void crashCheck();
    // Has the slave offered slots for its decoded pictures; where they cannot be had the pictures cross the
    // pipe, and the log says why.
    void shareFrames();
    template <class F>
    auto slaveCall(F&& call) -> decltype(call());
    int32_t videoValue(int32_t& stored, int32_t (IVideoSource::*ask)());
    // Ends the prefetch thread; one stuck in a call to a hung slave is freed by ending the slave.
    void stopPrefetching();
    void raisePending();

    uint32_t m_lastLogPull = 0;
    CEmbeddedMutex<ISource> m_source;
    CEmbeddedMutex<IVideoSource> m_video;
    CEmbeddedMutex<IAudioSource> m_audio;
    vesk::P<vesk::IMutex> m_lock;
    vesk::P<IKMFContext> m_context;
    vesk::P<vesk::CException> m_pendingError;
    vesk::P<CSlaveHandler> m_slave;
    vesk::String m_pluginName;
    int32_t m_types;
    vesk::P<vesk::IURI> m_uri;
    SSourceParams m_params;
    vesk::P<vesk::IThread> m_thread;
    vesk::P<vesk::ISignal> m_stop, m_request;
    double m_startTime = 0.0;
    int32_t m_maxWidth = 0, m_maxHeight = 0;
    double m_duration = -1.0;
    // Guards the queue, the generation and the pending error; the reader sleeps on it.
    std::mutex m_queueLock;
    std::condition_variable m_queueChanged;
    std::list<vesk::P<IKMFPicture>> m_queue;
    // Counts skips, so that a picture fetched before one is dropped.
    uint64_t m_generation = 0;
    bool m_threadEnded = false;
    bool m_prefetching = false;
    // Whether a video source is held, readable without the lock a stuck fetch may hold.
    std::atomic<bool> m_hasVideo{false};
    double m_frameDuration = -1.0;
    int32_t m_width = -1, m_height = -1, m_aspectNum = -1, m_aspectDen = -1, m_rateNum = -1, m_rateDen = -1;
};

class CEncapsulatedFormat : public vesk::CObject, public virtual IVideoFormat, public virtual IAudioFormat {
public:
    static constexpr uint32_t kLogPullMs = 5000;

    CEncapsulatedFormat(IKMFContext* context, const vesk::String& pluginName, const vesk::IURI* uri, int32_t types,
                        const SFormatParams* params);
    ~CEncapsulatedFormat() override;

    bool isOpened() override;
    void open() override;
    void close() override;
    vesk::P<vesk::IURI> getURI() override { return m_uri; }
    bool isLicenceFree() override;
    vesk::String getPluginName() override { return m_pluginName; }
    int64_t getEstimatedSizeBytes(double duration) override;

    SFormatParams* getVideoParameter() override { return &m_params; }
    void writeFrame(const vesk::P<IKMFPicture>& picture) override;
    int32_t getWantedImageType() override;

    int32_t getSampleRate() override { return m_params.nSampleRate; }
    int32_t getChannelCount() override { return m_params.nChannels; }
    int32_t getBytesPerSample() override { return m_params.nBytesPerSample; }
    void setAudioQuality(double quality) override;
    void setAudioBitRate(int32_t nominal, int32_t minimum, int32_t maximum) override;
    void writeAudioChunk(const vesk::P<audio::IAudioChunk>& chunk) override;

    vesk::P<CSlaveHandler> getSlaveHandler() const { return m_slave; }

    void createFormatInSlave();
    // Copies the slave's log at most once in five seconds; force copies it now.
    void checkSlave(bool force = false);

private:
    void crashCheck();
    template <class F>
    auto slaveCall(F&& call) -> decltype(call());

    CEmbeddedMutex<IFormat> m_format;
    CEmbeddedMutex<IVideoFormat> m_video;
    CEmbeddedMutex<IAudioFormat> m_audio;
    vesk::P<vesk::IMutex> m_lock;
    SFormatParams m_params;
    int32_t m_types;
    vesk::P<IKMFContext> m_context;
    vesk::P<vesk::IURI> m_uri;
    vesk::String m_pluginName;
    vesk::P<CSlaveHandler> m_slave;
    uint32_t m_lastLogPull = 0;
};

// The plug-in in boxed mode: queries through a short-lived slave, sources and formats in slaves of their own.
class CPluginModuleBoxed : public vesk::CObject, public virtual IKMFPlugin {
public:
    CPluginModuleBoxed(IKMFContext* context, const vesk::String& pluginName);

    vesk::String getPluginName() override { return m_pluginName; }
    int32_t getValidTypes() override;
    vesk::P<IPluginExtensions> getValidExtensions(int32_t types) override;
    vesk::P<ISource> tryCreateSource(const vesk::IURI* uri, int32_t types, bool dontCloseAfterTesting,
                                     const SSourceParams* params) override;
    vesk::P<IFormat> tryCreateFormat(const vesk::IURI* uri, int32_t types, bool dontCloseAfterTesting,
                                     const SFormatParams* params) override;
    vesk::P<vesk::IBase> tryCreateMuxer(const vesk::IURI*, const SMuxerParams*) override { return nullptr; }

private:
    vesk::P<IKMFContext> m_context;
    vesk::String m_pluginName;
};

// One query, one slave.
class CKMFPluginBoxed : public vesk::CObject, public virtual IKMFPlugin {
public:
    CKMFPluginBoxed(IKMFContext* context, const vesk::String& pluginName);

    vesk::String getPluginName() override;
    int32_t getValidTypes() override;
    vesk::P<IPluginExtensions> getValidExtensions(int32_t types) override;
    vesk::P<ISource> tryCreateSource(const vesk::IURI*, int32_t, bool, const SSourceParams*) override { return nullptr; }
    vesk::P<IFormat> tryCreateFormat(const vesk::IURI*, int32_t, bool, const SFormatParams*) override { return nullptr; }
    vesk::P<vesk::IBase> tryCreateMuxer(const vesk::IURI*, const SMuxerParams*) override { return nullptr; }

private:
    vesk::P<IKMFContext> m_context;
    vesk::String m_pluginName;
};

}  // namespace kmf2::common
