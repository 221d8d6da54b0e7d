// A plug-in module for the handler's tests: it answers as its control block says and records each call.
#include "kmf2/common/PluginModule.h"
#include "kmf2/test/counting_module.h"

namespace {

kmf2::test::SCountingControl& control() {
    static kmf2::test::SCountingControl block = [] {
        kmf2::test::SCountingControl fresh;
        fresh.name = COUNTING_NAME;
        fresh.extensions = {"mov", "mp4"};
        return fresh;
    }();
    return block;
}

kmf2::test::SCountingCall makeCall(const char* operation, int32_t types, bool dontClose = false) {
    kmf2::test::SCountingCall call;
    call.operation = operation;
    call.types = types;
    call.dontClose = dontClose;
    return call;
}

class CCountingSource : public vesk::CObject, public virtual kmf2::common::IVideoSource,
                        public virtual kmf2::common::IAudioSource {
public:
    CCountingSource(int32_t id, bool opens) : m_id(id), m_opens(opens) {}

    bool isOpened() override { return m_opened; }
    void open() override {
        ++control().opens;
        m_opened = m_opens;
    }
    void close() override {
        ++control().closes;
        m_opened = false;
    }
    void skipToTime(double) override {}
    double getDuration() override { return 0.0; }
    int32_t getBufferStatus() override { return m_id; }
    bool isEOF() override { return false; }
    void setStartTime(double) override {}
    double getStartTime() override { return 0.0; }
    vesk::P<vesk::IURI> getURI() override { return nullptr; }
    bool isLicenceFree() override { return true; }
    vesk::String getPluginName() override { return vesk::String::fromStdString(control().name); }
    void setMaxSize(int32_t, int32_t) override {}
    int32_t getWidth() override { return 0; }
    int32_t getHeight() override { return 0; }
    double peekNextPictureTimestamp() override { return -1.0; }
    vesk::P<kmf2::common::IKMFPicture> getNextPicture() override { return nullptr; }
    int32_t getPixelAspectNum() override { return 1; }
    int32_t getPixelAspectDen() override { return 1; }
    double getFrameDuration() override { return 0.0; }
    int32_t getFrameRateNum() override { return 0; }
    int32_t getFrameRateDen() override { return 1; }
    vesk::P<kmf2::common::IAudioStreamInfos> getAudioStreamInfos() override { return nullptr; }
    void setAudioStream(int32_t) override {}
    vesk::P<kmf2::audio::IAudioChunk> getNextAudioChunk() override { return nullptr; }
    int32_t getSampleRate() override { return 0; }
    int32_t getChannelCount() override { return 0; }
    int32_t getBytesPerSample() override { return 0; }
    int32_t getChannelConfiguration() override { return 0; }

private:
    int32_t m_id;
    bool m_opens;
    bool m_opened = false;
};

class CCountingFormat : public vesk::CObject, public virtual kmf2::common::IFormat {
public:
    bool isOpened() override { return false; }
    void open() override {}
    void close() override {}
    vesk::P<vesk::IURI> getURI() override { return nullptr; }
    bool isLicenceFree() override { return true; }
    vesk::String getPluginName() override { return vesk::String::fromStdString(control().name); }
    int64_t getEstimatedSizeBytes(double) override { return 0; }
};

class CCountingPlugin : public vesk::CObject, public virtual kmf2::common::IKMFPlugin {
public:
    vesk::String getPluginName() override { return vesk::String::fromStdString(control().name); }
    int32_t getValidTypes() override { return 0x5F; }
    vesk::P<kmf2::common::IPluginExtensions> getValidExtensions(int32_t types) override {
        control().calls.push_back(makeCall("extensions", types));
        vesk::P<kmf2::common::CPluginExtensions> list = vesk::create<kmf2::common::CPluginExtensions>();
        for (const auto& extension : control().extensions) list->addExtension(vesk::String::fromStdString(extension));
        return list;
    }
    vesk::P<kmf2::common::ISource> tryCreateSource(const vesk::IURI*, int32_t types, bool dontClose,
                                                   const SSourceParams* params) override {
        kmf2::test::SCountingCall call = makeCall("source", types, dontClose);
        if (params) call.source = *params;
        const int behaviour = control().sourceBehaviour;
        if (behaviour == 1 || behaviour == 2) call.sourceId = control().nextId++;
        control().calls.push_back(call);
        switch (behaviour) {
            case 1:
            case 2: return vesk::create<CCountingSource>(call.sourceId, behaviour == 1);
            case 3: throw kmf2::common::CKMFError(vesk::String(u"counting module refuses"));
            case 4: throw 42;
            default: return nullptr;
        }
    }
    vesk::P<kmf2::common::IFormat> tryCreateFormat(const vesk::IURI*, int32_t types, bool dontClose,
                                                   const SFormatParams*) override {
        control().calls.push_back(makeCall("format", types, dontClose));
        if (!control().formats) return nullptr;
        return vesk::create<CCountingFormat>();
    }
    vesk::P<vesk::IBase> tryCreateMuxer(const vesk::IURI*, const SMuxerParams*) override {
        control().calls.push_back(makeCall("muxer", 64));
        return nullptr;
    }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) kmf2::test::SCountingControl* kmf2_testControl() {
    return &control();
}

extern "C" __attribute__((visibility("default"))) kmf2::common::IKMFPlugin* kmf2_pluginCreate(
    kmf2::common::IKMFContext*) {
    return new CCountingPlugin();
}
