// Fuzz target of the slave's pipe: the program's side decoding any reply to its calls, and the slave's
// side decoding any stream of calls to a plug-in, its source and its format. Any input must end in an
// answer or a foundation error, never outside the buffers. The first byte picks the side, the second the
// call whose reply is read.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "kmf2/audio/KMFContextAudio.h"
#include "kmf2/common/PluginModule.h"
#include "kmf2/modules/EncodingPlugin.h"
#include "kmf2/slave/SlaveServer.h"
#include "vesk/DataStreamImpl.h"
#include "vesk/MemoryStream.h"

using namespace kmf2::common;

namespace {

// Stands in for a real source behind the slave, with video and audio in one object. Its values are
// small and fixed, so that the run depends on the fuzzed calls alone. m_next is the number of the
// next picture: two pictures of 0.5 seconds make up the duration of 1.0.
class CFuzzSource : public vesk::CObject, public virtual IVideoSource, public virtual IAudioSource {
public:
    explicit CFuzzSource(vesk::IMemoryManager* memory) : m_memory(vesk::P<vesk::IMemoryManager>::share(memory)) {}
    bool isOpened() override { return m_opened; }
    void open() override { m_opened = true; }
    void close() override { m_opened = false; }
    // Ignores the time and goes back to the first picture, so a source at its end delivers again
    // after any seek.
    void skipToTime(double) override { m_next = 0; }
    double getDuration() override { return 1.0; }
    int32_t getBufferStatus() override { return 100; }
    // Follows the pictures only; the audio side has no end, as getNextAudioChunk returns a chunk
    // on every call.
    bool isEOF() override { return m_next >= 2; }
    void setStartTime(double) override {}
    double getStartTime() override { return 0.0; }
    vesk::P<vesk::IURI> getURI() override { return vesk::create<vesk::CURI>(vesk::String(u"file:///fuzz.slv")); }
    bool isLicenceFree() override { return true; }
    vesk::String getPluginName() override { return vesk::String(u"fuzz"); }
    void setMaxSize(int32_t, int32_t) override {}
    int32_t getWidth() override { return 4; }
    int32_t getHeight() override { return 2; }
    double peekNextPictureTimestamp() override { return m_next * 0.5; }
    vesk::P<IKMFPicture> getNextPicture() override {
        if (m_next >= 2) return nullptr;
        // 16 bytes are 4 by 2 pixels at two bytes each, the size that the picture made below
        // needs.
        vesk::P<vesk::IMemoryBlock> block = m_memory->getBlock(16);
        for (int i = 0; i < 16; ++i) block->getData()[i] = uint8_t(i + m_next);
        // The increment comes after the value is used, so the first picture is stamped 0.0 and the
        // second 0.5, the same times that peekNextPictureTimestamp gave beforehand.
        return vesk::adopt<IKMFPicture>(new CYUY2Picture(m_memory.get(), 0.5 * m_next++, block.get(), 4, 2, false));
    }
    int32_t getPixelAspectNum() override { return 1; }
    int32_t getPixelAspectDen() override { return 1; }
    double getFrameDuration() override { return 0.5; }
    int32_t getFrameRateNum() override { return 2; }
    int32_t getFrameRateDen() override { return 1; }
    vesk::P<IAudioStreamInfos> getAudioStreamInfos() override { return vesk::create<CAudioStreamInfos>(); }
    void setAudioStream(int32_t) override {}
    vesk::P<kmf2::audio::IAudioChunk> getNextAudioChunk() override {
        // 8 bytes are four samples of one channel at two bytes each, in line with the channel
        // count and sample size reported below.
        vesk::P<vesk::IMemoryBlock> block = m_memory->getBlock(8);
        return vesk::create<kmf2::audio::CAudioChunk>(0.0, block.get());
    }
    int32_t getSampleRate() override { return 8000; }
    int32_t getChannelCount() override { return 1; }
    int32_t getBytesPerSample() override { return 2; }
    int32_t getChannelConfiguration() override { return 4; }

private:
    vesk::P<vesk::IMemoryManager> m_memory;
    bool m_opened = false;
    int m_next = 0;
};

// The receiving end of the slave's write calls. It stores nothing and only reads what arrives, so
// that a picture or chunk whose size disagrees with its buffer is noticed.
class CFuzzFormat : public vesk::CObject, public virtual IVideoFormat, public virtual IAudioFormat {
public:
    bool isOpened() override { return m_opened; }
    void open() override { m_opened = true; }
    void close() override { m_opened = false; }
    // A null URI on purpose of coverage: the slave has to answer with an empty result here, while
    // the source returns a real one.
    vesk::P<vesk::IURI> getURI() override { return nullptr; }
    bool isLicenceFree() override { return true; }
    vesk::String getPluginName() override { return vesk::String(u"fuzz"); }
    int64_t getEstimatedSizeBytes(double duration) override { return kmf2::modules::estimatedBytes(duration); }
    // Points into this object, so the parameters are valid only as long as the format lives.
    SFormatParams* getVideoParameter() override { return &m_params; }
    // Touches every byte, so that a wrongly sized picture shows under the sanitizers.
    void writeFrame(const vesk::P<IKMFPicture>& picture) override {
        // A decoded call can arrive without a picture; the error is raised before the cast and the
        // reads below depend on it.
        if (!picture) throw CKMFError(vesk::String(u"no picture"));
        vesk::P<vesk::IMemoryBlock> data = vesk::castTo<CPictureBase>(picture)->getData();
        for (int32_t i = 0; data && i < data->getSize(); ++i) m_sum += data->getData()[i];
        // The loop above goes by the block's size, while the conversion goes by the picture's
        // layout, so the two together show a mismatch between them. The result is not needed.
        picture->toRGBPicture();
    }
    int32_t getWantedImageType() override { return kPictureYV12; }
    int32_t getSampleRate() override { return 8000; }
    int32_t getChannelCount() override { return 1; }
    int32_t getBytesPerSample() override { return 2; }
    void setAudioQuality(double) override {}
    void setAudioBitRate(int32_t, int32_t, int32_t) override {}
    void writeAudioChunk(const vesk::P<kmf2::audio::IAudioChunk>& chunk) override {
        if (!chunk) throw CKMFError(vesk::String(u"no chunk"));
        for (int32_t i = 0; i < chunk->getSampleSize(); ++i) m_sum += chunk->getSampleData()[i];
    }

private:
    SFormatParams m_params;
    bool m_opened = false;
    // Unsigned, so that the running sum may wrap without undefined behaviour.
    uint32_t m_sum = 0;
};

// Answers the slave's creation calls with the two classes above. Each successful call makes a new
// object, so sources do not share their position.
class CFuzzPlugin : public vesk::CObject, public virtual IKMFPlugin {
public:
    explicit CFuzzPlugin(vesk::IMemoryManager* memory) : m_memory(vesk::P<vesk::IMemoryManager>::share(memory)) {}
    vesk::String getPluginName() override { return vesk::String(u"fuzz"); }
    // 27 is 3 | 24, the type values that the table of calls below passes when it creates a source
    // and a format.
    int32_t getValidTypes() override { return 27; }
    vesk::P<IPluginExtensions> getValidExtensions(int32_t) override {
        vesk::P<CPluginExtensions> list = vesk::create<CPluginExtensions>();
        list->addExtension(vesk::String(u"slv"));
        return list;
    }
    vesk::P<ISource> tryCreateSource(const vesk::IURI*, int32_t types, bool, const SSourceParams*) override {
        // Types of 0 give null, so the slave's answer for a refused creation can be reached as
        // well as the one for success.
        if (types == 0) return nullptr;
        return vesk::create<CFuzzSource>(m_memory.get());
    }
    vesk::P<IFormat> tryCreateFormat(const vesk::IURI*, int32_t types, bool, const SFormatParams*) override {
        if (types == 0) return nullptr;
        return vesk::create<CFuzzFormat>();
    }
    vesk::P<vesk::IBase> tryCreateMuxer(const vesk::IURI*, const SMuxerParams*) override { return nullptr; }

private:
    vesk::P<vesk::IMemoryManager> m_memory;
};

// Also takes a null pointer with size 0, which the seed writer uses for a pipe that never answers.
vesk::P<vesk::IInStream> inputOver(const uint8_t* data, size_t size) {
    vesk::P<vesk::IMemoryBlock> block(vesk::adopt(new vesk::CMemoryBlock(int32_t(size), data)));
    return vesk::adopt<vesk::IInStream>(new vesk::CMemoryIOStream(block));
}

// Copies the bytes out, so the result stays valid after the stream and its block are gone.
std::vector<uint8_t> bytesOf(vesk::CMemoryIOStream* stream) {
    vesk::P<vesk::IMemoryBlock> block = stream->getBlock();
    return std::vector<uint8_t>(block->getData(), block->getData() + block->getSize());
}

// One manager for the whole process, owned by the static pointer; callers get a plain pointer and
// must not release it.
vesk::IMemoryManager* memory() {
    static vesk::P<vesk::IMemoryManager> manager = vesk::makeMemoryManager();
    return manager.get();
}

// The program's calls whose replies are read; each works on fresh clients over the same streams.
struct SClients {
    vesk::P<CKMFPluginClient> plugin;
    vesk::P<CSourceClient> source;
    vesk::P<CFormatClient> format;
    // All three clients share the two streams. Their requests therefore line up in one output in
    // the order of the calls, and each reply is taken from the same input.
    SClients(const vesk::P<vesk::IInStream>& in, const vesk::P<vesk::IOutStream>& out)
        : plugin(vesk::create<CKMFPluginClient>(in, out, memory())),
          source(vesk::create<CSourceClient>(in, out, memory())),
          format(vesk::create<CFormatClient>(in, out, memory())) {}
};

// The position in this list is part of the corpus format: byte 1 of an input selects an entry, and
// the seed writer relies on 3 creating a source, 4 creating a format, 5 to 12 using the source and
// 13 onwards the format. A new entry in the middle shifts the meaning of existing inputs and needs
// those numbers changed.
const std::vector<std::function<void(SClients&)>>& calls() {
    static const std::vector<std::function<void(SClients&)>> list = {
        [](SClients& c) { c.plugin->getLog(); },
        [](SClients& c) { c.plugin->getValidTypes(); },
        [](SClients& c) {
            // The reply may carry any number of entries, so the list is walked to its end and not
            // just received.
            if (vesk::P<IPluginExtensions> e = c.plugin->getValidExtensions(1))
                for (int32_t i = 0; i < e->getExtensionCount(); ++i) e->getExtension(i);
        },
        [](SClients& c) {
            vesk::P<vesk::IURI> uri = vesk::create<vesk::CURI>(vesk::String(u"file:///fuzz.slv"));
            c.plugin->tryCreateSource(uri.get(), 3, true, nullptr);
        },
        [](SClients& c) {
            vesk::P<vesk::IURI> uri = vesk::create<vesk::CURI>(vesk::String(u"file:///fuzz.rec"));
            c.plugin->tryCreateFormat(uri.get(), 24, true, nullptr);
        },
        [](SClients& c) {
            // A decoded picture is also converted and read, since wrong dimensions in a reply may
            // only show on use. The mask makes the width even.
            if (vesk::P<IKMFPicture> p = c.source->getNextPicture()) {
                p->toRGBPicture();
                p->getImagePlane(0, 0, 0, p->getWidth() & ~1, p->getHeight());
            }
        },
        [](SClients& c) {
            // Reads up to the size the chunk claims, which shows a claim larger than the data
            // behind it.
            if (vesk::P<kmf2::audio::IAudioChunk> chunk = c.source->getNextAudioChunk())
                for (int32_t i = 0; i < chunk->getSampleSize(); ++i) (void)chunk->getSampleData()[i];
        },
        [](SClients& c) {
            if (vesk::P<IAudioStreamInfos> s = c.source->getAudioStreamInfos())
                for (int32_t i = 0; i < s->getStreamCount(); ++i) s->getStreamInfo(i);
        },
        [](SClients& c) { c.source->getURI(); },
        [](SClients& c) { c.source->getDuration(); },
        [](SClients& c) { c.source->isOpened(); },
        [](SClients& c) { c.source->getWidth(); },
        [](SClients& c) { c.source->getLog(); },
        [](SClients& c) { c.format->getVideoParameter(); },
        [](SClients& c) { c.format->getEstimatedSizeBytes(1.0); },
        [](SClients& c) { c.format->getPluginName(); },
    };
    return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    vesk::P<vesk::CMemoryIOStream> sink = vesk::create<vesk::CMemoryIOStream>();
    try {
        // An even first byte plays the program and treats the rest as a reply; an odd one plays
        // the slave and treats the rest as requests. What either side writes goes to the sink and
        // is not looked at.
        if (data[0] % 2 == 0) {
            SClients clients(inputOver(data + 2, size - 2), vesk::P<vesk::IOutStream>(sink));
            // With 16 entries, a second byte of 21 selects entry 5, getNextPicture. Only one call
            // is made per input.
            calls()[data[1] % calls().size()](clients);
        } else {
            // Plug-in and context are new for each input, so nothing a former input created or
            // changed can affect this one and a finding can be repeated.
            vesk::P<CFuzzPlugin> plugin = vesk::create<CFuzzPlugin>(memory());
            vesk::P<kmf2::audio::CKMFContextAudio> context = kmf2::audio::makeContextAudio();
            CSlaveServer slave(inputOver(data + 2, size - 2), vesk::P<vesk::IOutStream>(sink), context.get(),
                               plugin.get());
            slave.run();
        }
    } catch (const vesk::CException&) {
    }
    return 0;
}

// The seeds: the program's real calls as the slave reads them, and the slave's real replies.
int kmf2MakeRemoteSeeds(const char* folder) {
    std::filesystem::create_directories(folder);
    // Numbers the seed files and is also the return value; make_remote_seeds reports failure when
    // it is 0.
    int written = 0;
    auto save = [&](uint8_t side, uint8_t call, const std::vector<uint8_t>& body) {
        std::ofstream file(std::filesystem::path(folder) / ("seed_" + std::to_string(written++)), std::ios::binary);
        file.put(char(side)).put(char(call));
        file.write(reinterpret_cast<const char*>(body.data()), std::streamsize(body.size()));
    };
    // A call's request: what a client writes before it waits for the reply (which here never comes).
    auto request = [](size_t index, bool viaSource) {
        vesk::P<vesk::CMemoryIOStream> out = vesk::create<vesk::CMemoryIOStream>();
        // The empty input makes the wait for a reply fail. By then the request is already in the
        // output stream, and that is what is collected.
        SClients clients(inputOver(nullptr, 0), vesk::P<vesk::IOutStream>(out));
        try {
            // The slave needs a source before it can serve a source call, so the creation request
            // goes first. It has its own try block because it too fails for want of a reply, and
            // the wanted call must still follow.
            if (viaSource) calls()[3](clients);
        } catch (const vesk::CException&) {
        }
        try {
            calls()[index](clients);
        } catch (const vesk::CException&) {
        }
        return bytesOf(out.get());
    };
    for (size_t i = 0; i < calls().size(); ++i) {
        // Splits the table by the object a call needs: 0 to 4 go to the plug-in itself, 5 to 12 to
        // a source, 13 and up to a format.
        const bool viaSource = i >= 5 && i <= 12;
        const bool viaFormat = i >= 13;
        // From here on the name means the request bytes and hides the function calls(). For a
        // format call the creation request is made separately and put in front; for a source call,
        // request has already included it. Both end up as creation followed by the call.
        std::vector<uint8_t> calls = viaFormat ? request(4, false) : std::vector<uint8_t>();
        std::vector<uint8_t> own = request(i, viaSource);
        calls.insert(calls.end(), own.begin(), own.end());
        // Side 1 is odd and selects the slave. That side ignores the second byte, hence 0.
        save(1, 0, calls);
        // The slave's answer to those calls, less the answer to the creation, is the reply to this call.
        vesk::P<vesk::CMemoryIOStream> replies = vesk::create<vesk::CMemoryIOStream>();
        {
            vesk::P<CFuzzPlugin> plugin = vesk::create<CFuzzPlugin>(memory());
            vesk::P<kmf2::audio::CKMFContextAudio> context = kmf2::audio::makeContextAudio();
            CSlaveServer slave(inputOver(calls.data(), calls.size()), vesk::P<vesk::IOutStream>(replies),
                               context.get(), plugin.get());
            // Handles the requests until the input is used up. No try block surrounds it, so it
            // has to return normally at that point for the seeds to be finished.
            slave.run();
        }
        std::vector<uint8_t> reply = bytesOf(replies.get());
        // "return", the name "Result" and an empty object: 10 + 10 + 1 + 4 bytes.
        const size_t creation = viaSource || viaFormat ? 25 : 0;
        // The size test keeps the erase within the vector if the slave answered with less than
        // that.
        if (reply.size() >= creation) reply.erase(reply.begin(), reply.begin() + long(creation));
        // Side 0 selects the program's side, and since i is smaller than the table's size the
        // target's remainder leaves it unchanged, so each reply meets the call it belongs to.
        save(0, uint8_t(i), reply);
    }
    return written;
}
