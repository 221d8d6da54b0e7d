#include "kmf2/slave/PluginHandler.h"

#include "kmf2/slave/Encapsulated.h"

#include <algorithm>
#include <cstring>

#include "vesk/System.h"

namespace kmf2::common {

namespace {

// A zeroed record of the full size with as much of the caller's record as its size says.
template <class Record>
Record prepareRecord(const Record* given) {
    Record record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    if (given) {
        const int32_t size = std::clamp<int32_t>(given->nSize, 0, int32_t(sizeof record));
        std::memcpy(static_cast<void*>(&record), given, size_t(size));
    }
    record.nSize = int32_t(sizeof record);
    return record;
}

// The object as the interface a typed request asks for; another object raises CCastError, null stays null.
template <class Wanted, class Given>
vesk::P<Wanted> typed(const vesk::P<Given>& object) {
    return vesk::P<Wanted>::share(vesk::castTo<Wanted>(object.get()));
}

// Module names are bare names: a name that could lead the loader out of the program folder is refused.
bool isBareModuleName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.';
    });
}

}  // namespace

vesk::P<IPluginHandler> CPluginHandler::create(IKMFContext* context, bool boxed) {
    return vesk::create<CPluginHandler>(context, boxed);
}

CPluginHandler::CPluginHandler(IKMFContext* context, bool boxed)
    : m_context(vesk::P<IKMFContext>::share(context)), m_boxed(boxed), m_lock(vesk::createMutex()) {
    if (!m_context || m_context->getPluginModuleCount() == 0) {
        for (const char16_t* name : {u"kmf2_ffmpeg", u"kmf2_dsgraph", u"kmf2_zuzeva"}) loadPlugin(vesk::String(name));
        return;
    }
    for (int32_t i = 0; i < m_context->getPluginModuleCount(); ++i) loadPlugin(m_context->getPluginModule(i));
}

CPluginHandler::~CPluginHandler() {
    if (m_context) m_context->setAttachment(nullptr);
    m_plugins.clear();
    m_localModules.clear();
    m_context.reset();
    m_lock.reset();
}

bool CPluginHandler::loadPlugin(const vesk::String& moduleName) {
    try {
        const std::string name = moduleName.isNull() ? std::string() : moduleName.toStdString();
        if (!isBareModuleName(name)) throw CKMFError(formatMessage("could not load plugin: %s", {moduleName}));
        // The module "x" is the file libx.so in the program's folder, opened by its full path.
        vesk::CURI file(vesk::String::fromStdString("lib" + name + ".so"));
        vesk::P<vesk::IURI> uri = vesk::create<vesk::CURI>(vesk::getGlobal<vesk::ISystem>()->getExecutableURI().get(),
                                                           static_cast<const vesk::IURI*>(&file));
        vesk::P<IKMFPlugin> module = vesk::create<CPluginModule>(m_context.get(), uri.get());
        // Boxed, the requests go to slaves; the local module still answers extensions and probes.
        m_plugins.push_back(m_boxed ? vesk::adopt<IKMFPlugin>(new CPluginModuleBoxed(m_context.get(), moduleName))
                                    : module);
        m_localModules.push_back(module);
        return true;
    } catch (const CKMFError& error) {
        if (m_context) {
            if (vesk::P<ILogManager> log = m_context->getLogManager())
                log->log(0, formatMessage("Error while loading DLL: %s - %s", {error.getType(), error.getText()}));
        }
        return false;
    }
}

vesk::P<IKMFPlugin> CPluginHandler::getPlugin(int32_t index) {
    if (index < 0 || index >= int32_t(m_plugins.size())) return nullptr;
    return m_plugins[size_t(index)];
}

vesk::String CPluginHandler::extensionOf(const vesk::IURI* uri) {
    vesk::String extension = m_context ? m_context->stripURISuffix(uri) : uri->getExtension();
    if (extension.isNull()) return vesk::String::makeEmpty();
    if (extension.length() > 0 && extension->charAt(0) == '.') extension = extension.substring(1, extension.length());
    return extension.toLower();
}

bool CPluginHandler::listsExtension(size_t index, int32_t types, const vesk::String& extension) {
    vesk::P<IPluginExtensions> list = m_localModules[index]->getValidExtensions(types);
    if (!list) return false;
    for (int32_t i = 0; i < list->getExtensionCount(); ++i) {
        const vesk::String entry = list->getExtension(i);
        if (!entry.isNull() && entry.toLower() == extension) return true;
    }
    return false;
}

void CPluginHandler::logFailure(const char* verb, const vesk::IURI* uri, IKMFPlugin* plugin,
                                const vesk::CException* error) {
    if (!m_context) return;
    vesk::P<ILogManager> log = m_context->getLogManager();
    if (!log) return;
    const vesk::String uriText = uri->toString();
    vesk::String name;
    try {
        name = plugin->getPluginName();
    } catch (...) {
        name = vesk::String(u"?");
    }
    if (error)
        log->log(2, formatMessage((std::string("tried to ") + verb + " %s with plugin %s.\nOpening failed: %s - %s").c_str(),
                                  {uriText, name, error->getType(), error->getText()}));
    else
        log->log(2, formatMessage("tried to open %s with plugin %s.\nOpening failed: unknown exception", {uriText, name}));
}

void CPluginHandler::remember(int32_t types, const vesk::IURI* uri, IKMFPlugin* plugin) {
    if (m_context) m_context->setSetting(types, uri, plugin->getPluginName());
}

vesk::String CPluginHandler::rememberedPlugin(int32_t types, const vesk::IURI* uri) {
    return m_context ? m_context->getSetting(types, uri) : vesk::String();
}

vesk::P<ISource> CPluginHandler::tryCreateSource(const vesk::IURI* uri, int32_t types, const SSourceParams* params) {
    vesk::CMutexLock lock(m_lock);
    SSourceParams record = prepareRecord(params);
    if ((types & kTypeAudioSource) &&
        (record.nSampleRate == 0 || record.nChannels == 0 || record.nBytesPerSample == 0))
        throw CKMFError(vesk::String(u"not all sourceparameter fields are valid for creating an audio source"));
    if (!uri) return nullptr;
    const vesk::String extension = extensionOf(uri);
    const bool keepOpened = record.bKeepOpened != 0;

    // The plug-in that served this URI last time is asked first.
    const vesk::String remembered = rememberedPlugin(types, uri);
    if (!remembered.isNull()) {
        for (const auto& plugin : m_plugins) {
            try {
                if (!(plugin->getPluginName() == remembered)) continue;
                vesk::P<ISource> source = plugin->tryCreateSource(uri, types, true, &record);
                if (!source) continue;
                if (!m_testOpenSources) return source;
                source->open();
                if (source->isOpened()) {
                    if (!keepOpened) source->close();
                    return source;
                }
            } catch (...) {
                // A failure here only means the remembered plug-in no longer fits.
            }
        }
    }

    for (size_t i = 0; i < m_plugins.size(); ++i) {
        if (!listsExtension(i, types, extension)) continue;
        IKMFPlugin* plugin = m_plugins[i].get();
        try {
            const bool probe = m_probeAsAudioVideo && !((types & kTypeVideoSource) && (types & kTypeAudioSource));
            vesk::P<ISource> source;
            if (probe) {
                SSourceParams probeRecord = record;
                probeRecord.nSampleRate = 44100;
                probeRecord.nChannels = 2;
                probeRecord.nBytesPerSample = 2;
                source = plugin->tryCreateSource(uri, kTypeVideoSource | kTypeAudioSource, true, &probeRecord);
            } else {
                source = plugin->tryCreateSource(uri, types, true, &record);
            }
            if (!source) continue;
            source->open();
            const bool opened = source->isOpened();
            if (opened && !keepOpened) source->close();
            remember(types, uri, plugin);
            if (!opened) continue;
            if (!probe) return source;
            if (source->isOpened()) source->close();
            source.reset();
            vesk::P<ISource> wanted = plugin->tryCreateSource(uri, types, true, &record);
            if (!wanted) continue;
            wanted->open();
            if (!wanted->isOpened()) continue;
            if (!keepOpened) wanted->close();
            return wanted;
        } catch (const vesk::CException& error) {
            logFailure("open", uri, plugin, &error);
        } catch (...) {
            logFailure("open", uri, plugin, nullptr);
        }
    }
    return nullptr;
}

vesk::P<IFormat> CPluginHandler::tryCreateFormat(const vesk::IURI* uri, int32_t types, const SFormatParams* params) {
    vesk::CMutexLock lock(m_lock);
    SFormatParams record = prepareRecord(params);
    if (!uri) return nullptr;
    const vesk::String extension = extensionOf(uri);

    const vesk::String remembered = rememberedPlugin(types, uri);
    if (!remembered.isNull()) {
        for (const auto& plugin : m_plugins) {
            try {
                if (!(plugin->getPluginName() == remembered)) continue;
                if (vesk::P<IFormat> format = plugin->tryCreateFormat(uri, types, true, &record)) return format;
            } catch (...) {
            }
        }
    }

    for (size_t i = 0; i < m_plugins.size(); ++i) {
        if (!listsExtension(i, types, extension)) continue;
        IKMFPlugin* plugin = m_plugins[i].get();
        try {
            {
                vesk::P<IFormat> probe = m_localModules[i]->tryCreateFormat(uri, types, false, &record);
                if (!probe) continue;
                if (probe->isOpened()) probe->close();
            }
            vesk::P<IFormat> format = plugin->tryCreateFormat(uri, types, true, &record);
            if (!format) continue;
            remember(types, uri, plugin);
            return format;
        } catch (const vesk::CException& error) {
            logFailure("create", uri, plugin, &error);
        } catch (...) {
            logFailure("open", uri, plugin, nullptr);
        }
    }
    return nullptr;
}

vesk::P<vesk::IBase> CPluginHandler::createMuxer(const vesk::IURI* uri, const SMuxerParams* params) {
    vesk::CMutexLock lock(m_lock);
    SMuxerParams record = prepareRecord(params);
    if (!uri) return nullptr;
    const vesk::String extension = extensionOf(uri);

    const vesk::String remembered = rememberedPlugin(kTypeMuxer, uri);
    if (!remembered.isNull()) {
        for (const auto& plugin : m_plugins) {
            try {
                if (!(plugin->getPluginName() == remembered)) continue;
                if (vesk::P<vesk::IBase> muxer = plugin->tryCreateMuxer(uri, &record)) return muxer;
            } catch (...) {
            }
        }
    }

    for (size_t i = 0; i < m_plugins.size(); ++i) {
        if (!listsExtension(i, kTypeMuxer, extension)) continue;
        IKMFPlugin* plugin = m_plugins[i].get();
        try {
            vesk::P<vesk::IBase> muxer = plugin->tryCreateMuxer(uri, &record);
            if (!muxer) continue;
            remember(kTypeMuxer, uri, plugin);
            return muxer;
        } catch (const vesk::CException& error) {
            logFailure("create", uri, plugin, &error);
        } catch (...) {
            logFailure("open", uri, plugin, nullptr);
        }
    }
    return nullptr;
}

vesk::P<ISource> CPluginHandler::createSource(const vesk::IURI* uri, const SSourceParams* params) {
    return tryCreateSource(uri, kTypeVideoSource | kTypeAudioSource, params);
}

vesk::P<IVideoSource> CPluginHandler::createVideoSource(const vesk::IURI* uri, const SSourceParams* params) {
    return typed<IVideoSource>(tryCreateSource(uri, kTypeVideoSource, params));
}

vesk::P<IAudioSource> CPluginHandler::createAudioSource(const vesk::IURI* uri, const SSourceParams* params) {
    return typed<IAudioSource>(tryCreateSource(uri, kTypeAudioSource, params));
}

vesk::P<IAudioSource> CPluginHandler::createAudioSource(const vesk::IURI* uri, int32_t sampleRate, int32_t channels,
                                                        int32_t bytesPerSample, bool keepOpened) {
    SSourceParams record = prepareRecord<SSourceParams>(nullptr);
    record.bKeepOpened = keepOpened ? 1 : 0;
    record.nSampleRate = sampleRate;
    record.nChannels = channels;
    record.nBytesPerSample = bytesPerSample;
    return static_cast<IPluginHandler*>(this)->createAudioSource(uri, &record);
}

vesk::P<IFormat> CPluginHandler::createFormat(const vesk::IURI* uri, const SFormatParams* params) {
    return tryCreateFormat(uri, kTypeVideoFormat | kTypeAudioFormat, params);
}

vesk::P<IVideoFormat> CPluginHandler::createVideoFormat(const vesk::IURI* uri, const SFormatParams* params) {
    return typed<IVideoFormat>(tryCreateFormat(uri, kTypeVideoFormat, params));
}

vesk::P<IAudioFormat> CPluginHandler::createAudioFormat(const vesk::IURI* uri, const SFormatParams* params) {
    return typed<IAudioFormat>(tryCreateFormat(uri, kTypeAudioFormat, params));
}

vesk::P<IAudioFormat> CPluginHandler::createAudioFormat(const vesk::IURI* uri, int32_t sampleRate, int32_t channels,
                                                        int32_t bytesPerSample) {
    SFormatParams record = prepareRecord<SFormatParams>(nullptr);
    record.nSampleRate = sampleRate;
    record.nChannels = channels;
    record.nBytesPerSample = bytesPerSample;
    return static_cast<IPluginHandler*>(this)->createAudioFormat(uri, &record);
}

vesk::P<vesk::IMemoryBlock> CPluginHandler::getImageAtTime(const vesk::IURI* uri, double time, int32_t& width,
                                                           int32_t& height) {
    vesk::P<IVideoSource> source = createVideoSource(uri, nullptr);
    if (!source) return nullptr;
    source->open();
    const double duration = source->getDuration();
    if (time > duration) time = duration - 1.0;
    if (time > 0) source->skipToTime(time);
    vesk::P<IKMFPicture> picture = source->getNextPicture();
    if (!picture) return nullptr;
    width = picture->getWidth();
    height = picture->getHeight();
    // The picture's own size: the source's may differ from what it delivers.
    return picture->getImageRect(0, 0, width, height);
}

vesk::P<IPluginExtensions> CPluginHandler::getValidExtensions(int32_t types) {
    vesk::P<CPluginExtensions> list = vesk::create<CPluginExtensions>();
    if (types & kTypePictureSource) {
        for (const char16_t* extension : {u"bmp", u"jpg", u"png", u"tiff"}) list->addExtension(vesk::String(extension));
        return list;
    }
    for (const auto& module : m_localModules) {
        vesk::P<IPluginExtensions> extensions = module->getValidExtensions(types);
        if (!extensions) continue;
        for (int32_t i = 0; i < extensions->getExtensionCount(); ++i) {
            const vesk::String entry = extensions->getExtension(i);
            if (!entry.isNull()) list->addExtension(entry);
        }
    }
    return list;
}

}  // namespace kmf2::common
