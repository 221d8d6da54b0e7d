// A plug-in module for the slave's tests. Its sources make small numbered YV12 pictures and audio chunks
// from any existing file; file names steer faults: "crash" crashes in open, "throw" fails open, "hang"
// never delivers a picture. Its format records every picture and chunk into its file.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "kmf2/common/PluginModule.h"

using namespace kmf2::common;

namespace {

constexpr int32_t kWidth = 32, kHeight = 16, kFrames = 12, kChunks = 6, kChunkBytes = 400;
constexpr double kFrameTime = 0.04;

std::string pathOf(const vesk::IURI* uri) { return uri ? vesk::pathFromURI(uri, true).toStdString() : std::string(); }
bool has(const std::string& path, const char* marker) { return path.find(marker) != std::string::npos; }

void logLine(IKMFContext* context, const std::string& text) {
    if (vesk::P<ILogManager> log = context ? context->getLogManager() : nullptr)
        log->log(0, vesk::String::fromStdString(text));
}

class CTestSource : public vesk::CObject, public virtual IVideoSource, public virtual IAudioSource {
public:
    CTestSource(IKMFContext* context, const vesk::IURI* uri)
        : m_context(vesk::P<IKMFContext>::share(context)), m_uri(uri->clone()), m_path(pathOf(uri)) {}

    bool isOpened() override { return m_opened; }
    void open() override {
        if (has(m_path, "crash")) {
            logLine(m_context.get(), "slavetest: crashing");
            ::raise(SIGSEGV);
        }
        if (has(m_path, "throw")) throw CKMFError(vesk::String(u"slavetest cannot open"));
        m_opened = true;
        logLine(m_context.get(), "slavetest: opened");
    }
    void close() override { m_opened = false; }
    void skipToTime(double t) override {
        m_next = int32_t(t / kFrameTime + 0.5);
        m_nextChunk = 0;
    }
    double getDuration() override { return kFrames * kFrameTime; }
    int32_t getBufferStatus() override { return 100; }
    bool isEOF() override { return m_next >= kFrames; }
    void setStartTime(double t) override { m_start = t; }
    double getStartTime() override { return m_start; }
    vesk::P<vesk::IURI> getURI() override { return m_uri; }
    bool isLicenceFree() override { return true; }
    vesk::String getPluginName() override { return vesk::String(u"slavetest"); }
    void setMaxSize(int32_t, int32_t) override {}
    int32_t getWidth() override { return kWidth; }
    int32_t getHeight() override { return kHeight; }
    double peekNextPictureTimestamp() override { return m_next * kFrameTime; }
    vesk::P<IKMFPicture> getNextPicture() override {
        if (has(m_path, "hang"))
            for (;;) ::pause();
        if (m_next >= kFrames) return nullptr;
        const int32_t size = int32_t(pictureLayoutSize(kPictureYV12, kWidth, kHeight));
        vesk::P<vesk::IMemoryBlock> block = m_context->getMemoryManager()->getBlock(size);
        for (int32_t i = 0; i < size; ++i) block->getData()[i] = uint8_t(m_next * 7 + i);
        vesk::P<IKMFPicture> result(vesk::adopt(new CYV12Picture(
            m_context->getMemoryManager().get(), m_next * kFrameTime, block.get(), kWidth, kHeight, false)));
        ++m_next;
        return result;
    }
    int32_t getPixelAspectNum() override { return 1; }
    int32_t getPixelAspectDen() override { return 1; }
    double getFrameDuration() override { return kFrameTime; }
    int32_t getFrameRateNum() override { return 25; }
    int32_t getFrameRateDen() override { return 1; }
    vesk::P<IAudioStreamInfos> getAudioStreamInfos() override {
        vesk::P<CAudioStreamInfos> list = vesk::create<CAudioStreamInfos>();
        SAudioStreamInfo info;
        info.nIndex = 1;
        info.codec = vesk::String(u"pcm_s16le");
        info.nSampleRate = 48000;
        info.nChannels = 2;
        list->addStream(info);
        return list;
    }
    void setAudioStream(int32_t) override {}
    vesk::P<kmf2::audio::IAudioChunk> getNextAudioChunk() override {
        if (m_nextChunk >= kChunks) return nullptr;
        vesk::P<vesk::IMemoryBlock> block = m_context->getMemoryManager()->getBlock(kChunkBytes);
        for (int32_t i = 0; i < kChunkBytes; ++i) block->getData()[i] = uint8_t(m_nextChunk * 3 + i);
        return vesk::create<kmf2::audio::CAudioChunk>(0.1 * m_nextChunk++, block.get());
    }
    int32_t getSampleRate() override { return 48000; }
    int32_t getChannelCount() override { return 2; }
    int32_t getBytesPerSample() override { return 2; }
    int32_t getChannelConfiguration() override { return 3; }

private:
    vesk::P<IKMFContext> m_context;
    vesk::P<vesk::IURI> m_uri;
    std::string m_path;
    bool m_opened = false;
    int32_t m_next = 0;
    int32_t m_nextChunk = 0;
    double m_start = 0.0;
};

// Each record: kind byte ('P' picture, 'A' audio), time stamp, then for pictures type, width, height,
// then the byte count and the bytes.
class CRecordingFormat : public vesk::CObject, public virtual IVideoFormat, public virtual IAudioFormat {
public:
    CRecordingFormat(IKMFContext* context, const vesk::IURI* uri, const SFormatParams* params)
        : m_context(vesk::P<IKMFContext>::share(context)), m_uri(uri->clone()), m_path(pathOf(uri)) {
        if (params) m_params = *params;
    }
    ~CRecordingFormat() override {
        if (m_file) std::fclose(m_file);
    }

    bool isOpened() override { return m_file != nullptr; }
    void open() override {
        m_file = std::fopen(m_path.c_str(), "wb");
        if (!m_file) throw CKMFError(vesk::String(u"slavetest cannot create its file"));
        put("OPEN", 4);
    }
    void close() override {
        if (!m_file) return;
        put("DONE", 4);
        const bool failed = std::fclose(m_file) != 0;
        m_file = nullptr;
        if (failed) throw CKMFError(vesk::String(u"slavetest: closing failed"));
    }
    vesk::P<vesk::IURI> getURI() override { return m_uri; }
    bool isLicenceFree() override { return true; }
    vesk::String getPluginName() override { return vesk::String(u"slavetest"); }
    int64_t getEstimatedSizeBytes(double duration) override { return int64_t(duration * 1e9); }
    SFormatParams* getVideoParameter() override { return &m_params; }
    void writeFrame(const vesk::P<IKMFPicture>& picture) override {
        auto* base = vesk::castTo<CPictureBase>(picture);
        vesk::P<vesk::IMemoryBlock> data = base->getData();
        const char kind = 'P';
        const double time = picture->getTimestamp();
        const int32_t header[4] = {picture->getType(), picture->getWidth(), picture->getHeight(), data->getSize()};
        put(&kind, 1);
        put(&time, sizeof time);
        put(header, sizeof header);
        put(data->getData(), size_t(data->getSize()));
        flush();
    }
    int32_t getWantedImageType() override { return kPictureYV12; }
    int32_t getSampleRate() override { return m_params.nSampleRate; }
    int32_t getChannelCount() override { return m_params.nChannels; }
    int32_t getBytesPerSample() override { return m_params.nBytesPerSample; }
    void setAudioQuality(double) override {}
    void setAudioBitRate(int32_t nominal, int32_t, int32_t) override {
        logLine(m_context.get(), "slavetest: bit rate " + std::to_string(nominal));
    }
    void writeAudioChunk(const vesk::P<kmf2::audio::IAudioChunk>& chunk) override {
        const char kind = 'A';
        const double time = chunk->getTimestamp();
        const int32_t size = chunk->getSampleSize();
        put(&kind, 1);
        put(&time, sizeof time);
        put(&size, sizeof size);
        put(chunk->getSampleData(), size_t(size));
        flush();
    }

private:
    void put(const void* bytes, size_t count) {
        if (!m_file) throw CKMFError(vesk::String(u"slavetest: the format is not open"));
        if (std::fwrite(bytes, 1, count, m_file) != count) throw CKMFError(vesk::String(u"slavetest: write failed"));
    }
    void flush() {
        if (std::fflush(m_file) != 0) throw CKMFError(vesk::String(u"slavetest: write failed"));
    }

    vesk::P<IKMFContext> m_context;
    vesk::P<vesk::IURI> m_uri;
    std::string m_path;
    SFormatParams m_params;
    FILE* m_file = nullptr;
};

class CTestPlugin : public vesk::CObject, public virtual IKMFPlugin {
public:
    explicit CTestPlugin(IKMFContext* context) : m_context(vesk::P<IKMFContext>::share(context)) {}

    vesk::String getPluginName() override { return vesk::String(u"slavetest"); }
    int32_t getValidTypes() override { return kTypeVideoSource | kTypeAudioSource | kTypeVideoFormat | kTypeAudioFormat; }
    vesk::P<IPluginExtensions> getValidExtensions(int32_t) override {
        vesk::P<CPluginExtensions> list = vesk::create<CPluginExtensions>();
        list->addExtension(vesk::String(u"slv"));
        list->addExtension(vesk::String(u"rec"));
        return list;
    }
    vesk::P<ISource> tryCreateSource(const vesk::IURI* uri, int32_t, bool, const SSourceParams*) override {
        if (!uri || ::access(pathOf(uri).c_str(), F_OK) != 0) return nullptr;
        return vesk::create<CTestSource>(m_context.get(), uri);
    }
    vesk::P<IFormat> tryCreateFormat(const vesk::IURI* uri, int32_t, bool, const SFormatParams* params) override {
        if (!uri || has(pathOf(uri), "refuse")) return nullptr;
        return vesk::create<CRecordingFormat>(m_context.get(), uri, params);
    }
    vesk::P<vesk::IBase> tryCreateMuxer(const vesk::IURI*, const SMuxerParams*) override { return nullptr; }

private:
    vesk::P<IKMFContext> m_context;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) IKMFPlugin* kmf2_pluginCreate(IKMFContext* context) {
    return new CTestPlugin(context);
}
