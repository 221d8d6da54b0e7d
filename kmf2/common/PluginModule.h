#pragma once
// One plug-in library loaded into the program with the plug-in its entry point made, the extension
// list that plug-ins hand out, and the list of a file's audio streams.
#include <vector>

#include "kmf2/common/Plugin.h"
#include "vesk/DynamicLibrary.h"

namespace kmf2::common {

class CPluginModule : public vesk::CObject, public virtual IKMFPlugin {
public:
    // Loads the library at the URI's path and asks its entry point for the plug-in; raises CKMFError
    // "could not load plugin: %s", "could not load link create function for: %s" or
    // "could not load link create plugin object for: %s" and then holds nothing.
    CPluginModule(IKMFContext* context, const vesk::IURI* uri);
    // The plug-in goes before the library that holds its code.
    ~CPluginModule() override;

    vesk::String getPluginName() override { return m_plugin->getPluginName(); }
    int32_t getValidTypes() override { return m_plugin->getValidTypes(); }
    vesk::P<IPluginExtensions> getValidExtensions(int32_t types) override { return m_plugin->getValidExtensions(types); }
    vesk::P<ISource> tryCreateSource(const vesk::IURI* uri, int32_t types, bool dontCloseAfterTesting,
                                     const SSourceParams* params) override {
        return m_plugin->tryCreateSource(uri, types, dontCloseAfterTesting, params);
    }
    vesk::P<IFormat> tryCreateFormat(const vesk::IURI* uri, int32_t types, bool dontCloseAfterTesting,
                                     const SFormatParams* params) override {
        return m_plugin->tryCreateFormat(uri, types, dontCloseAfterTesting, params);
    }
    vesk::P<vesk::IBase> tryCreateMuxer(const vesk::IURI* uri, const SMuxerParams* params) override {
        return m_plugin->tryCreateMuxer(uri, params);
    }

    vesk::P<vesk::IURI> getURI() const { return m_uri; }

private:
    vesk::P<vesk::IURI> m_uri;
    vesk::P<IKMFPlugin> m_plugin;
    vesk::P<vesk::IDynamicLibrary> m_library;
};

class CPluginExtensions : public vesk::CObject, public virtual IPluginExtensions {
public:
    // The most entries a serialised list may announce.
    static constexpr int32_t kMaxReadCount = 4096;

    // Adds a lower-case copy unless that is listed already.
    bool addExtension(const vesk::String& extension);
    int32_t getExtensionCount() override { return int32_t(m_extensions.size()); }
    vesk::String getExtension(int32_t index) override;

    void serialize(vesk::IDataOutStream* out) override;
    // Appends the entries as read; a count beyond kMaxReadCount or the stream raises CStreamError, and a
    // failed read adds nothing.
    bool deserialize(vesk::IDataInStream* in) override;

private:
    std::vector<vesk::String> m_extensions;
};

class CAudioStreamInfos : public vesk::CObject, public virtual IAudioStreamInfos {
public:
    static constexpr int32_t kMaxReadCount = 4096;

    void addStream(const SAudioStreamInfo& info) { m_streams.push_back(info); }
    int32_t getStreamCount() override { return int32_t(m_streams.size()); }
    SAudioStreamInfo getStreamInfo(int32_t index) override;

    void serialize(vesk::IDataOutStream* out) override;
    // Replaces the list; a failed read keeps the old one.
    bool deserialize(vesk::IDataInStream* in) override;

private:
    std::vector<SAudioStreamInfo> m_streams;
};

}  // namespace kmf2::common
