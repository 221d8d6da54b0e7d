/*
 * Builds a context whose state can be written to a stream and read back in a layout of its own,
 * with the audio context's form spliced into it. Writing lets the audio base class serialize into
 * memory and copies only the parts that the video form does not already hold. Reading goes the
 * other way: the audio header is rebuilt in memory and put in front of the caller's stream, and
 * the base class reads through that join. The two methods must therefore change together, field
 * for field. Libraries are loaded on demand and kept by URI text, and the GPU managers depend on
 * the driver given at construction.
 */
#include "kmf2/video/KMFContextVideo.h"

#include <algorithm>
#include <cstring>

#include "kmf2/common/KMFError.h"
#include "vesk/DataStreamImpl.h"
#include "vesk/MemoryBlock.h"
#include "vesk/MemoryStream.h"
#include "vesk/Pathes.h"

namespace kmf2::video {

namespace {

// The audio context's form begins with switch B, switch A, the flag mask and switch C; the video
// form keeps the switches in its own place and only the mask beside the modules and settings.
constexpr int32_t kMaskOffset = 2;
// First byte after switch B, switch A, the 8-byte mask and switch C: 1 + 1 + 8 + 1 = 11. It must
// grow with any field the audio context adds ahead of its modules.
constexpr int32_t kTailOffset = 11;

// Bytes of our own ahead of the rest of another stream, so the audio context reads its form from it.
class CPrefixInStream : public vesk::CObject, public virtual vesk::IInStream {
public:
    CPrefixInStream(std::vector<uint8_t> prefix, vesk::IInStream* rest)
        : m_prefix(std::move(prefix)), m_rest(vesk::P<vesk::IInStream>::share(rest)) {}

    // Counts on top of the other stream's own position, so it starts at wherever that stream stood
    // when it was wrapped, not at 0.
    int64_t getPosition() override { return int64_t(m_used) + m_rest->getPosition(); }
    int64_t getSize() override { return -1; }
    bool isClosed() override { return m_rest->isClosed(); }
    void close() override { m_rest->close(); }
    vesk::P<vesk::IURI> getURI() override { return m_rest->getURI(); }
    // May straddle the join: with 3 prefix bytes left, a request for 8 takes 3 from the prefix and
    // 5 from the rest.
    void readFully(void* buffer, int32_t count) override {
        const int32_t own = takePrefix(buffer, count);
        if (own < count) m_rest->readFully(static_cast<uint8_t*>(buffer) + own, count - own);
    }
    // Returns a short count at the join instead of mixing both sources. The other stream is asked
    // only once the prefix gives nothing.
    int32_t read(void* buffer, int32_t count) override {
        const int32_t own = takePrefix(buffer, count);
        return own > 0 ? own : m_rest->read(buffer, count);
    }
    int32_t readSome(void* buffer, int32_t count) override {
        const int32_t own = takePrefix(buffer, count);
        return own > 0 ? own : m_rest->readSome(buffer, count);
    }
    void skipFully(int32_t count) override {
        const int32_t own = takePrefix(nullptr, count);
        if (own < count) m_rest->skipFully(count - own);
    }
    int32_t skip(int32_t count) override {
        const int32_t own = takePrefix(nullptr, count);
        return own > 0 ? own : m_rest->skip(count);
    }
    int32_t skipSome(int32_t count) override { return skip(count); }
    bool isEndOfStream() override { return m_used == m_prefix.size() && m_rest->isEndOfStream(); }

private:
    // Hands out up to count unread prefix bytes and returns how many. A null buffer skips them,
    // and a negative count is treated as 0, so m_used never passes the end of the prefix.
    int32_t takePrefix(void* buffer, int32_t count) {
        const size_t own = std::min(m_prefix.size() - m_used, size_t(std::max(count, 0)));
        if (buffer && own) std::memcpy(buffer, m_prefix.data() + m_used, own);
        m_used += own;
        return int32_t(own);
    }

    std::vector<uint8_t> m_prefix;
    size_t m_used = 0;
    vesk::P<vesk::IInStream> m_rest;
};

// Takes the stream's position as the length, which holds only while the stream has been written
// from its start and not moved back. The bytes are copied, so the result does not depend on the
// block.
std::vector<uint8_t> bytesOf(const vesk::P<vesk::CMemoryIOStream>& memory) {
    const auto* data = static_cast<const uint8_t*>(memory->getBlock()->getData());
    return std::vector<uint8_t>(data, data + memory->getPosition());
}

}  // namespace

CKMFContextVideo::CKMFContextVideo(irr::video::IVideoDriver* driver) : m_resource(vesk::create<vesk::CURI>()) {
    // Without a driver the three managers stay null and the texture limit keeps its default of
    // 4096.
    if (!driver) return;
    if (driver->getMaxTextureSize().Width < 4096) m_maxTextureSize = 2048;
    m_textures = vesk::create<CTextureManager>(driver);
    m_targets = vesk::create<CRenderTextureStack>(driver);
    m_shaders = vesk::create<CPixelShaderManager>(driver);
}

vesk::P<vesk::IDynamicLibrary> CKMFContextVideo::loadLibrary(const vesk::IURI* uri) {
    const vesk::String text = uri ? uri->toString() : vesk::String::makeEmpty();
    const std::string key = text.isNull() ? std::string() : text.toStdString();
    // Only successful loads reach the map. A failed URI raises the error on each call and is tried
    // afresh the next time.
    auto cached = m_libraryByURI.find(key);
    if (cached != m_libraryByURI.end()) return cached->second;
    vesk::P<vesk::IDynamicLibrary> library;
    if (uri) {
        const vesk::String path = vesk::pathOfURI(uri, false);
        if (!path.isNull() && !path.isEmpty())
            library = vesk::getGlobal<vesk::IDynamicLibraryLoader>()->loadLibrary(path);
    }
    if (!library)
        throw common::CKMFError(
            common::formatMessage("CKMFContextirr::video::loadLibrary could not link dll: %s", {text}));
    m_libraries.push_back(library);
    m_libraryByURI[key] = library;
    return library;
}

std::pair<int, int> CKMFContextVideo::getRenderSize() {
    // One missing side discards the other too: 1920x0 with a limit of 4096 gives 4096x4096.
    if (m_renderSize.first == 0 || m_renderSize.second == 0) return {m_maxTextureSize, m_maxTextureSize};
    return m_renderSize;
}

// Null stores an empty URI object rather than a null pointer.
void CKMFContextVideo::setResourceURI(const vesk::IURI* uri) {
    m_resource = uri ? vesk::create<vesk::CURI>(uri) : vesk::create<vesk::CURI>();
}

// The order and width of each write is the format that deserialize() reads. The render size, the
// managers and the loaded libraries are not part of it.
void CKMFContextVideo::serialize(vesk::IDataOutStream* out) {
    out->writeBool(m_videoSwitchC);
    out->writeBool(m_videoSwitchB);
    out->writeInt32(m_maxTextureSize);
    out->writeDouble(m_videoValue);
    out->writeBool(getSwitchA());
    out->writeBool(getSwitchB());
    out->writeBool(m_videoSwitchA);
    out->writeUInt8(m_videoLevel);
    out->writeBool(m_videoSwitchD);
    out->writeBool(getSwitchC());
    out->writeString(m_resource ? m_resource->toString() : vesk::String::makeEmpty());
    vesk::P<common::IBaseDirectories> folders = getBaseDirectories();
    for (const vesk::P<vesk::IURI>& folder : {folders->getSecondDirectory(), folders->getTempDirectory(),
                                               folders->getThirdDirectory(), folders->getFourthDirectory()}) {
        // A flag goes ahead of each folder, so an absent one costs one value and the reader knows
        // whether a string follows.
        out->writeBool(bool(folder));
        if (folder) out->writeString(folder->toString());
    }
    auto memory = vesk::create<vesk::CMemoryIOStream>();
    audio::CKMFContextAudio::serialize(vesk::create<vesk::CDataOutStream>(memory).get());
    const std::vector<uint8_t> form = bytesOf(memory);
    // Only the 8 mask bytes are taken from the audio header, since its three switches were written
    // above. Everything from offset 11 on follows unchanged.
    out->write(form.data() + kMaskOffset, 8);
    out->write(form.data() + kTailOffset, int32_t(form.size()) - kTailOffset);
}

bool CKMFContextVideo::deserialize(vesk::IDataInStream* in) {
    const bool videoSwitchC = in->readBool();
    const bool videoSwitchB = in->readBool();
    const int32_t maxTextureSize = in->readInt32();
    const double videoValue = in->readDouble();
    const bool switchA = in->readBool();
    const bool switchB = in->readBool();
    const bool videoSwitchA = in->readBool();
    const uint8_t videoLevel = in->readUInt8();
    const bool videoSwitchD = in->readBool();
    const bool switchC = in->readBool();
    const vesk::String resource = in->readString();
    vesk::String folders[4];
    for (vesk::String& folder : folders)
        if (in->readBool()) folder = in->readString();
    // Read here rather than by the audio context, because that expects switch C between the mask
    // and the modules, while this form stored it earlier.
    const int64_t flags = in->readInt64();
    // The audio context reads the mask, modules and settings, with the switches put back in front.
    auto memory = vesk::create<vesk::CMemoryIOStream>();
    {
        auto prefix = vesk::create<vesk::CDataOutStream>(memory);
        // B goes before A here, the reverse of the order in which they were read above.
        prefix->writeBool(switchB);
        prefix->writeBool(switchA);
        prefix->writeInt64(flags);
        prefix->writeBool(switchC);
    }
    auto tail = vesk::create<CPrefixInStream>(bytesOf(memory), in);
    audio::CKMFContextAudio::deserialize(vesk::create<vesk::CDataInStream>(tail).get());
    // The video fields are assigned only after all reading is done, so an exception on the way
    // leaves them as they were.
    m_videoSwitchC = videoSwitchC;
    m_videoSwitchB = videoSwitchB;
    m_maxTextureSize = maxTextureSize;
    m_videoValue = videoValue;
    m_videoSwitchA = videoSwitchA;
    m_videoLevel = videoLevel;
    m_videoSwitchD = videoSwitchD;
    m_resource = vesk::create<vesk::CURI>(resource);
    vesk::P<common::IBaseDirectories> directories = getBaseDirectories();
    auto uriOf = [](const vesk::String& text) { return vesk::create<vesk::CURI>(text); };
    // A folder stored as absent is not cleared: its setter is not called and the current directory
    // stays.
    if (!folders[0].isNull()) directories->setSecondDirectory(uriOf(folders[0]).get());
    if (!folders[1].isNull()) directories->setTempDirectory(uriOf(folders[1]).get());
    if (!folders[2].isNull()) directories->setThirdDirectory(uriOf(folders[2]).get());
    if (!folders[3].isNull()) directories->setFourthDirectory(uriOf(folders[3]).get());
    return true;
}

vesk::P<CKMFContextVideo> makeContextVideo(irr::video::IVideoDriver* driver) {
    return vesk::create<CKMFContextVideo>(driver);
}

vesk::P<IKMFContextVideo> createContextVideo(irr::video::IVideoDriver* driver) { return makeContextVideo(driver); }

}  // namespace kmf2::video
