/*
 * Loads a plug-in library and keeps it alive together with the object its entry function makes,
 * and holds two small lists that travel over data streams. The module's calls are forwarded to
 * that object, so the library has to stay loaded for as long as the object exists. Both lists
 * write a count and then their entries, and both check the count through one helper before they
 * read on. A read collects into a local vector first and touches the member last.
 */
#include "kmf2/common/PluginModule.h"

#include "vesk/Pathes.h"

namespace kmf2::common {

// ---- CPluginModule

CPluginModule::CPluginModule(IKMFContext* context, const vesk::IURI* uri) : m_uri(uri ? uri->clone() : nullptr) {
    const vesk::String uriText = m_uri ? m_uri->toString() : vesk::String::makeEmpty();
    // Without a URI the path is null, no load is tried, and the constructor ends in the same
    // "could not load plugin" error as a failed load.
    vesk::String path = m_uri ? vesk::pathOfURI(m_uri.get(), false) : vesk::String();
    if (!path.isNull() && !path.isEmpty()) m_library = vesk::getGlobal<vesk::IDynamicLibraryLoader>()->loadLibrary(path);
    if (!m_library) throw CKMFError(formatMessage("could not load plugin: %s", {uriText}));
    auto entry = reinterpret_cast<PluginCreateFunction>(m_library->getSymbol(vesk::String(u"kmf2_pluginCreate")));
    if (!entry) {
        m_library.reset();
        throw CKMFError(formatMessage("could not load link create function for: %s", {uriText}));
    }
    m_plugin.adopt(entry(context));
    if (!m_plugin) {
        m_library.reset();
        throw CKMFError(formatMessage("could not load link create plugin object for: %s", {uriText}));
    }
}

CPluginModule::~CPluginModule() {
    // The order matters: members are destroyed in reverse order of declaration, which would
    // release m_library before m_plugin, and the plug-in's own code would be gone when its
    // destructor runs.
    m_plugin.reset();
    m_library.reset();
    m_uri.reset();
}

// ---- CPluginExtensions

bool CPluginExtensions::addExtension(const vesk::String& extension) {
    // Comparing lower-case copies makes "MP4" and "mp4" one entry; the second call returns false.
    const vesk::String lower = extension.toLower();
    for (const auto& existing : m_extensions)
        if (existing == lower) return false;
    m_extensions.push_back(lower);
    return true;
}

vesk::String CPluginExtensions::getExtension(int32_t index) {
    // A bad index gives a null string here, whereas CAudioStreamInfos::getStreamInfo raises an
    // error.
    if (index < 0 || index >= int32_t(m_extensions.size())) return vesk::String();
    return m_extensions[size_t(index)];
}

void CPluginExtensions::serialize(vesk::IDataOutStream* out) {
    out->writeInt32(int32_t(m_extensions.size()));
    for (const auto& extension : m_extensions) out->writeString(extension);
}

namespace {

// Checks a count before anything is sized by it. The product is taken in 64 bits, so it cannot
// overflow: 3 entries of at least 16 bytes ask the stream for 48.
int32_t readCount(vesk::IDataInStream* in, int32_t limit, int64_t minimumBytesEach) {
    const int32_t count = in->readInt32();
    if (count < 0 || count > limit) throw vesk::CStreamError(vesk::String(u"Invalid list length in the data stream."));
    in->checkLength(int64_t(count) * minimumBytesEach);
    return count;
}

}  // namespace

bool CPluginExtensions::deserialize(vesk::IDataInStream* in) {
    const int32_t count = readCount(in, kMaxReadCount, 4);
    std::vector<vesk::String> read;
    read.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) read.push_back(in->readString());
    // Entries go in as they were read, without the lower-casing and the duplicate test of
    // addExtension.
    m_extensions.insert(m_extensions.end(), read.begin(), read.end());
    return true;
}

// ---- CAudioStreamInfos

SAudioStreamInfo CAudioStreamInfos::getStreamInfo(int32_t index) {
    if (index < 0 || index >= int32_t(m_streams.size()))
        throw CKMFError(vesk::String(u"CAudioStreamInfos::getStreamInfo index out of range"));
    return m_streams[size_t(index)];
}

void CAudioStreamInfos::serialize(vesk::IDataOutStream* out) {
    out->writeInt32(int32_t(m_streams.size()));
    for (const auto& stream : m_streams) {
        out->writeInt32(stream.nIndex);
        out->writeString(stream.codec.isNull() ? vesk::String::makeEmpty() : stream.codec);
        out->writeInt32(stream.nSampleRate);
        out->writeInt32(stream.nChannels);
    }
}

bool CAudioStreamInfos::deserialize(vesk::IDataInStream* in) {
    // 16 is the least an entry takes: three 4-byte integers and a codec string counted as at least
    // 4 bytes.
    const int32_t count = readCount(in, kMaxReadCount, 16);
    std::vector<SAudioStreamInfo> read;
    for (int32_t i = 0; i < count; ++i) {
        SAudioStreamInfo info;
        info.nIndex = in->readInt32();
        info.codec = in->readString();
        info.nSampleRate = in->readInt32();
        info.nChannels = in->readInt32();
        read.push_back(info);
    }
    m_streams = std::move(read);
    return true;
}

}  // namespace kmf2::common
