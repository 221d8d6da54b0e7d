#pragma once
// The slave's side of the pipe: serves a plug-in's calls, then those of the source or format it made.
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "kmf2/remote/PluginClient.h"

namespace kmf2::common {

class CSlaveServer;

// Procedures get no reply, so the first error of one is kept and answers the next function call.
class CPendingError {
public:
    void keep(const vesk::CException& error) {
        if (!m_error) m_error = error.clone();
    }
    void keep(const std::exception& error) {
        if (!m_error) m_error = vesk::adopt<vesk::CException>(new CKMFError(vesk::String::fromStdString(error.what())));
    }
    // Raises the kept error once.
    void raise();

    template <class F>
    void run(F&& procedure) {
        try {
            procedure();
        } catch (const vesk::CException& error) {
            keep(error);
        } catch (const std::exception& error) {
            keep(error);
        }
    }

private:
    vesk::P<vesk::CException> m_error;
};

class CPluginServer : public vesk::CObject, public virtual IKMFPluginRemote {
public:
    CPluginServer(CSlaveServer* slave, IKMFContext* context, IKMFPlugin* plugin);

    vesk::String getLog() override;
    vesk::String getPluginName() override { return m_plugin->getPluginName(); }
    int32_t getValidTypes() override { return m_plugin->getValidTypes(); }
    vesk::P<IPluginExtensions> getValidExtensions(int32_t types) override;
    vesk::P<ISource> tryCreateSource(const vesk::IURI* uri, int32_t types, bool dontCloseAfterTesting,
                                     const SSourceParams* params) override;
    vesk::P<IFormat> tryCreateFormat(const vesk::IURI* uri, int32_t types, bool dontCloseAfterTesting,
                                     const SFormatParams* params) override;
    vesk::P<vesk::IBase> tryCreateMuxer(const vesk::IURI*, const SMuxerParams*) override { return nullptr; }

private:
    CSlaveServer* m_slave;
    vesk::P<IKMFContext> m_context;
    vesk::P<IKMFPlugin> m_plugin;
};

class CSourceServer : public vesk::CObject, public virtual ISourceServer {
public:
    // With read-ahead a thread decodes up to kAhead pictures while the last ones cross to the program; only
    // for video-only requests, so that the order of audio and video reads stays the caller's.
    CSourceServer(IKMFContext* context, ISource* source, bool readAhead);
    ~CSourceServer() override;

    bool isOpened() override { return ask([&] { return m_source->isOpened(); }); }
    void open() override;
    void close() override;
    void skipToTime(double t) override;
    double getDuration() override { return ask([&] { return m_source->getDuration(); }); }
    int32_t getBufferStatus() override { return ask([&] { return m_source->getBufferStatus(); }); }
    bool isEOF() override;
    void setStartTime(double t) override;
    double getStartTime() override { return ask([&] { return m_source->getStartTime(); }); }
    vesk::P<vesk::IURI> getURI() override { return ask([&] { return m_source->getURI(); }); }
    bool isLicenceFree() override { return ask([&] { return m_source->isLicenceFree(); }); }
    vesk::String getPluginName() override { return ask([&] { return m_source->getPluginName(); }); }

    void setMaxSize(int32_t w, int32_t h) override;
    int32_t getWidth() override { return askVideo([&] { return m_video->getWidth(); }); }
    int32_t getHeight() override { return askVideo([&] { return m_video->getHeight(); }); }
    double peekNextPictureTimestamp() override;
    vesk::P<IKMFPicture> getNextPicture() override;
    int32_t getPixelAspectNum() override { return askVideo([&] { return m_video->getPixelAspectNum(); }); }
    int32_t getPixelAspectDen() override { return askVideo([&] { return m_video->getPixelAspectDen(); }); }
    double getFrameDuration() override { return askVideo([&] { return m_video->getFrameDuration(); }); }
    int32_t getFrameRateNum() override { return askVideo([&] { return m_video->getFrameRateNum(); }); }
    int32_t getFrameRateDen() override { return askVideo([&] { return m_video->getFrameRateDen(); }); }

    vesk::P<IAudioStreamInfos> getAudioStreamInfos() override;
    void setAudioStream(int32_t index) override;
    vesk::P<audio::IAudioChunk> getNextAudioChunk() override;
    int32_t getSampleRate() override { return askAudio([&] { return m_audio->getSampleRate(); }); }
    int32_t getChannelCount() override { return askAudio([&] { return m_audio->getChannelCount(); }); }
    int32_t getBytesPerSample() override { return askAudio([&] { return m_audio->getBytesPerSample(); }); }
    int32_t getChannelConfiguration() override { return askAudio([&] { return m_audio->getChannelConfiguration(); }); }

    vesk::String getLog() override;
    bool shareFrames(int32_t fd, int64_t inode, int32_t slots) override;

    void serialize(vesk::IDataOutStream*) override {}
    bool deserialize(vesk::IDataInStream*) override { return true; }

    // Closes an opened source; errors are only logged.
    void finish();

private:
    template <class F>
    auto ask(F&& f) -> decltype(f()) {
        m_pending.raise();
        settle();
        return f();
    }
    template <class F>
    auto askVideo(F&& f) -> decltype(f()) {
        m_pending.raise();
        settle();
        if (!m_video) return {};
        return f();
    }
    template <class F>
    auto askAudio(F&& f) -> decltype(f()) {
        m_pending.raise();
        settle();
        if (!m_audio) return {};
        return f();
    }
    // Stops the read-ahead and waits for a call of it to end, so that the source is used by one thread at a time;
    // what it decoded stays.
    void settle();
    // Forgets the pictures read ahead: the source moves.
    void drop();

    vesk::P<IKMFContext> m_context;
    vesk::P<ISource> m_source;
    vesk::P<IVideoSource> m_video;
    vesk::P<IAudioSource> m_audio;
    CPendingError m_pending;
    // Decodes ahead while the source is left to it, until kAhead pictures, the end or an error wait.
    void aheadThread();
    // Lets the read-ahead go on.
    void resume();
    // Waits for the read-ahead's next picture while it runs; true when one is there.
    bool awaitAhead(std::unique_lock<std::mutex>& lock);
    vesk::P<IKMFPicture> carrier(const vesk::P<IKMFPicture>& picture);

    static constexpr size_t kAhead = 3;
    // A picture decoded ahead (null: the end), or the error in its place.
    struct SAhead {
        vesk::P<IKMFPicture> picture;
        std::exception_ptr error;
    };
    bool m_readAhead;
    std::unique_ptr<CDecodedFrameWriter> m_writer;
    std::mutex m_aheadLock;
    std::condition_variable m_aheadChanged;
    std::deque<SAhead> m_ahead;
    // The read-ahead may use the source; it is in a call of it; it reached the end or an error; it is to end.
    bool m_aheadAllowed = false, m_aheadBusy = false, m_aheadEnded = false, m_aheadStop = false;
    std::thread m_aheadThread;
};

class CFormatServer : public vesk::CObject, public virtual IFormatServer {
public:
    CFormatServer(IKMFContext* context, IFormat* format);

    bool isOpened() override { return ask([&] { return m_format->isOpened(); }); }
    void open() override;
    void close() override;
    vesk::P<vesk::IURI> getURI() override { return ask([&] { return m_format->getURI(); }); }
    bool isLicenceFree() override { return ask([&] { return m_format->isLicenceFree(); }); }
    vesk::String getPluginName() override { return ask([&] { return m_format->getPluginName(); }); }
    int64_t getEstimatedSizeBytes(double d) override { return ask([&] { return m_format->getEstimatedSizeBytes(d); }); }

    SFormatParams* getVideoParameter() override;
    void writeFrame(const vesk::P<IKMFPicture>& picture) override;
    int32_t getWantedImageType() override;

    int32_t getSampleRate() override;
    int32_t getChannelCount() override;
    int32_t getBytesPerSample() override;
    void setAudioQuality(double quality) override;
    void setAudioBitRate(int32_t nominal, int32_t minimum, int32_t maximum) override;
    void writeAudioChunk(const vesk::P<audio::IAudioChunk>& chunk) override;

    vesk::String getLog() override;

    void serialize(vesk::IDataOutStream*) override {}
    bool deserialize(vesk::IDataInStream*) override { return true; }

    // Closes an opened format, so that its file is complete; errors are only logged.
    void finish();

private:
    template <class F>
    auto ask(F&& f) -> decltype(f()) {
        m_pending.raise();
        return f();
    }
    IVideoFormat* video();
    IAudioFormat* audio();

    vesk::P<IKMFContext> m_context;
    vesk::P<IFormat> m_format;
    vesk::P<IVideoFormat> m_video;
    vesk::P<IAudioFormat> m_audio;
    CPendingError m_pending;
    SFormatParams m_zeros;
};

// One slave's service over a pair of pipe streams.
class CSlaveServer {
public:
    CSlaveServer(const vesk::P<vesk::IInStream>& in, const vesk::P<vesk::IOutStream>& out, IKMFContext* context,
                 IKMFPlugin* plugin);
    ~CSlaveServer();

    // Serves until "Quit" or the end of the pipe, then closes what it holds.
    void run();
    // Serves one call; false when serving is over.
    bool serveOne();
    void quit() { m_quit = true; }

    // The plug-in made these: their calls follow on the same pipe.
    void serveSource(const vesk::P<CSourceServer>& source);
    void serveFormat(const vesk::P<CFormatServer>& format);

    vesk::CRemoteStreamClient* endpoint() { return m_endpoint.get(); }

private:
    void finish();

    vesk::P<IKMFContext> m_context;
    vesk::P<vesk::CRemoteStreamClient> m_endpoint;
    vesk::P<CPluginServer> m_plugin;
    vesk::P<CSourceServer> m_source;
    vesk::P<CFormatServer> m_format;
    bool m_quit = false;
    int m_failures = 0;
};

// The log's XML text, "" when empty; the log is cleared so that each entry is handed out once.
vesk::String takeLogText(IKMFContext* context);

}  // namespace kmf2::common
