#pragma once
// The one object through which the program asks for media sources, formats and muxers: it loads the
// modules the context names and tries their plug-ins in turn for each request.
#include <vector>

#include "kmf2/common/PluginModule.h"
#include "vesk/Mutex.h"

namespace kmf2::common {

class CPluginHandler : public vesk::CObject, public virtual IPluginHandler {
public:
    // A boxed handler runs every source and format in a slave process of its own.
    static vesk::P<IPluginHandler> create(IKMFContext* context, bool boxed);

    CPluginHandler(IKMFContext* context, bool boxed);
    ~CPluginHandler() override;

    vesk::P<vesk::IMemoryBlock> getImageAtTime(const vesk::IURI* uri, double time, int32_t& width,
                                               int32_t& height) override;
    vesk::P<ISource> createSource(const vesk::IURI* uri, const SSourceParams* params) override;
    vesk::P<IVideoSource> createVideoSource(const vesk::IURI* uri, const SSourceParams* params) override;
    vesk::P<IAudioSource> createAudioSource(const vesk::IURI* uri, const SSourceParams* params) override;
    vesk::P<IAudioSource> createAudioSource(const vesk::IURI* uri, int32_t sampleRate, int32_t channels,
                                            int32_t bytesPerSample, bool keepOpened) override;
    vesk::P<IFormat> createFormat(const vesk::IURI* uri, const SFormatParams* params) override;
    vesk::P<IVideoFormat> createVideoFormat(const vesk::IURI* uri, const SFormatParams* params) override;
    vesk::P<IAudioFormat> createAudioFormat(const vesk::IURI* uri, const SFormatParams* params) override;
    vesk::P<IAudioFormat> createAudioFormat(const vesk::IURI* uri, int32_t sampleRate, int32_t channels,
                                            int32_t bytesPerSample) override;
    vesk::P<vesk::IBase> createMuxer(const vesk::IURI* uri, const SMuxerParams* params) override;
    vesk::P<IPluginExtensions> getValidExtensions(int32_t types) override;
    bool loadPlugin(const vesk::String& moduleName) override;
    bool isBoxed() override { return m_boxed; }
    int32_t getPluginCount() override { return int32_t(m_plugins.size()); }
    vesk::P<IKMFPlugin> getPlugin(int32_t index) override;
    void setTestOpenSources(bool on) override { m_testOpenSources = on; }
    bool getTestOpenSources() override { return m_testOpenSources; }
    void setProbeAsAudioVideo(bool on) override { m_probeAsAudioVideo = on; }
    bool getProbeAsAudioVideo() override { return m_probeAsAudioVideo; }

    vesk::P<ISource> tryCreateSource(const vesk::IURI* uri, int32_t types, const SSourceParams* params);
    vesk::P<IFormat> tryCreateFormat(const vesk::IURI* uri, int32_t types, const SFormatParams* params);

private:
    // The request's extension, lower case, without a leading ".".
    vesk::String extensionOf(const vesk::IURI* uri);
    // Whether local module index lists the extension for the kinds in the mask.
    bool listsExtension(size_t index, int32_t types, const vesk::String& extension);
    void logFailure(const char* verb, const vesk::IURI* uri, IKMFPlugin* plugin, const vesk::CException* error);
    void remember(int32_t types, const vesk::IURI* uri, IKMFPlugin* plugin);
    vesk::String rememberedPlugin(int32_t types, const vesk::IURI* uri);

    std::vector<vesk::P<IKMFPlugin>> m_plugins;
    std::vector<vesk::P<IKMFPlugin>> m_localModules;
    vesk::P<IKMFContext> m_context;
    bool m_boxed;
    bool m_testOpenSources = true;
    bool m_probeAsAudioVideo = false;
    vesk::P<vesk::IMutex> m_lock;
};

}  // namespace kmf2::common
