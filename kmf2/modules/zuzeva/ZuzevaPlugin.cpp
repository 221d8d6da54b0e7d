// The MPEG audio module: audio sources for mp3, mp2 and mpa files over the zuzeva decoder, in the
// layout a request asks for through libswresample.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "decoder.h"
#include "kmf2/modules/DecodingPlugin.h"

namespace kmf2::zuzeva_module {

namespace {

// Decoded bytes asked of the decoder per chunk: about 93 ms of 44.1 kHz stereo.
constexpr int kDecodeBytes = 16384;

// Pulls 16-bit samples from the decoder, converts them to the requested layout and stamps each
// chunk by counting output samples from m_base. A non-null m_decoder is what counts as open. open
// and skipToTime both start a fresh count and a fresh resampler, so times and buffered sound from
// before do not leak into what follows.
class CZuzevaSource : public vesk::CObject, public virtual common::IAudioSource {
public:
    // A null address is accepted here and reported by open.
    CZuzevaSource(common::IKMFContext* context, const vesk::IURI* uri, const common::SSourceParams& params)
        : m_uri(uri ? uri->clone() : nullptr), m_params(params) {
        if (context) m_memory = context->getMemoryManager();
    }
    ~CZuzevaSource() override { close(); }

    bool isOpened() override { return m_decoder != nullptr; }

    // A second open returns at once and keeps the current position. On failure fail closes what
    // was already made, so the source ends up closed and open can be tried again.
    void open() override {
        if (m_decoder) return;
        if (!m_uri) fail("no file given");
        // Held in a local so that the pointer from wc_str stays valid during the call.
        const vesk::String path = vesk::pathFromURI(m_uri.get(), false).toWChar();
        int result = zuzeva::createDecoderFromFile(&m_decoder, path.wc_str(), zuzeva::kInterfaceVersion);
        if (result != zuzeva::ZUZEVA_OK) {
            // Cleared before fail, because close would otherwise destroy a decoder that creation
            // did not deliver.
            m_decoder = nullptr;
            fail("could not open the file", result);
        }
        result = zuzeva::getOutputFormat(m_decoder, &m_info);
        // Mono and stereo are let through. When the call itself succeeded but the format is
        // refused, result is ZUZEVA_OK and fail adds no result name.
        if (result != zuzeva::ZUZEVA_OK || (m_info.channels != 1 && m_info.channels != 2) || m_info.sampleRate <= 0)
            fail("not an MPEG audio file", result);
        // Needs the rate and channel count just read into m_info, so it cannot come earlier.
        setupResampler();
        m_eof = false;
        m_base = 0.0;
        m_samples = m_drop = 0;
    }

    // May be called repeatedly: the decoder pointer is cleared after its release, and swr_free
    // sets the pointer it is given to null and accepts one that is null already.
    void close() override {
        if (m_decoder) zuzeva::destroyDecoder(m_decoder);
        m_decoder = nullptr;
        swr_free(&m_resampler);
        m_eof = false;
    }

    // Moves to timestamp in seconds. The decoder is placed in whole milliseconds, and the rest of
    // the way is covered by m_drop, which getNextAudioChunk works off.
    void skipToTime(double timestamp) override {
        if (!m_decoder) return;
        // NaN, infinities and negative times all go to the start.
        if (!std::isfinite(timestamp) || timestamp < 0) timestamp = 0;
        // The limit keeps the conversion defined, since a double beyond the range of int64_t must
        // not be cast to it.
        const int64_t ms = int64_t(std::min(timestamp * 1000.0, 9.0e15));
        // If 1000 ms is asked for and the decoder lands on 1050, the second try asks for 2 * 1000
        // - 1050 = 950.
        int64_t position = seekAndTell(ms);
        // The decoder starts a few frames after the place asked for (it decodes frames to warm up); asking
        // that much earlier and dropping what comes before the time lands on it.
        if (position > ms && ms > 0) position = seekAndTell(std::max<int64_t>(0, 2 * ms - position));
        // Throws away samples the old resampler still held from before the seek. It also clears
        // m_ended, without which a seek back from the end would yield no sound.
        setupResampler();
        m_base = double(position) / 1000.0;
        m_samples = 0;
        // Landing at 0.98 s for a request of 1.0 s at 48000 Hz leaves 0.02 * 48000 = 960 samples
        // to drop. When the decoder still lands late the difference is negative, so nothing is
        // dropped and the chunks carry the later time.
        m_drop = std::max<int64_t>(0, std::llround((timestamp - m_base) * m_params.nSampleRate));
        m_eof = false;
    }

    // The decoder's duration is in milliseconds; a closed source or a duration that is not
    // positive gives 0.
    double getDuration() override { return m_decoder && m_info.duration > 0 ? double(m_info.duration) / 1000.0 : 0.0; }
    int32_t getBufferStatus() override { return 0; }
    bool isEOF() override { return m_eof; }
    void setStartTime(double startTime) override { m_startTime = startTime; }
    double getStartTime() override { return m_startTime; }
    vesk::P<vesk::IURI> getURI() override { return m_uri; }
    // The MPEG audio patents have run out.
    bool isLicenceFree() override { return true; }
    vesk::String getPluginName() override { return vesk::String(u"kmf2_zuzeva"); }

    vesk::P<common::IAudioStreamInfos> getAudioStreamInfos() override {
        vesk::P<common::CAudioStreamInfos> infos = vesk::create<common::CAudioStreamInfos>();
        if (m_decoder) {
            common::SAudioStreamInfo info;
            info.codec = vesk::String(u"mpegaudio");
            // These are the file's own rate and channels, while getSampleRate and getChannelCount
            // answer with the requested output.
            info.nSampleRate = m_info.sampleRate;
            info.nChannels = m_info.channels;
            infos->addStream(info);
        }
        return infos;
    }

    void setAudioStream(int32_t audioIndex) override {
        if (audioIndex != 0) throw common::CKMFError(vesk::String(u"kmf2_zuzeva: no such audio stream"));
    }

    // Loops until it has at least one sample to return, as decoding may yield nothing and a seek
    // may discard whole blocks. Null means closed or at the end; a decoder error closes the source
    // and throws.
    vesk::P<audio::IAudioChunk> getNextAudioChunk() override {
        if (!m_decoder || !m_resampler || m_eof) return nullptr;
        const int frameBytes = m_params.nChannels * m_params.nBytesPerSample;
        // The decoder's samples have 16 bits, so an input frame is 2 bytes in mono and 4 in
        // stereo.
        const int inputFrameBytes = 2 * m_info.channels;
        while (true) {
            int bytes = 0;
            // Once the decoder has reported its end it is not asked again. bytes stays 0, and the
            // loop goes on only to empty the resampler.
            const int result = m_ended ? zuzeva::ZUZEVA_END : zuzeva::decodeAudio(m_decoder, m_input, kDecodeBytes, &bytes);
            if (result != zuzeva::ZUZEVA_OK && result != zuzeva::ZUZEVA_END) fail("could not decode", result);
            // The end may come along with a last piece of sound. That piece is still converted
            // below, and m_eof is set in a later round when the resampler has nothing more.
            if (result == zuzeva::ZUZEVA_END) m_ended = true;
            const int inputSamples = bytes / inputFrameBytes;
            // An upper bound that includes samples the resampler holds back, so the block is large
            // enough for whatever swr_convert delivers.
            const int capacity = swr_get_out_samples(m_resampler, inputSamples);
            if (capacity <= 0) {
                if (m_ended) {
                    m_eof = true;
                    return nullptr;
                }
                continue;
            }
            vesk::P<vesk::IMemoryBlock> block = modules::newBlock(m_memory.get(), capacity * frameBytes);
            uint8_t* out = block->getData();
            const uint8_t* in = m_input;
            // A null input tells swr_convert to hand out its held samples, which is how the tail
            // of the file comes out after the end.
            const int converted = swr_convert(m_resampler, &out, capacity, inputSamples > 0 ? &in : nullptr, inputSamples);
            if (converted <= 0) {
                if (m_ended) {
                    m_eof = true;
                    return nullptr;
                }
                continue;
            }
            int kept = converted;
            if (m_drop > 0) {
                // With 5000 samples to drop and 4000 converted, this block goes completely and the
                // next one loses its first 1000.
                const int dropped = int(std::min<int64_t>(m_drop, converted));
                m_drop -= dropped;
                // Dropped samples count as played, so the first one kept gets the time asked for:
                // 0.98 + 960 / 48000 = 1.0.
                m_samples += dropped;
                kept -= dropped;
                if (kept == 0) continue;
                // The regions may overlap, which memcpy does not allow.
                std::memmove(out, out + int64_t(dropped) * frameBytes, size_t(kept) * frameBytes);
            }
            // The block was made for the full capacity; without this the chunk would end in bytes
            // that hold no sound.
            block->setSize(kept * frameBytes);
            // Taken before m_samples grows, so it is the time of the first sample in the chunk.
            // Dividing the running count avoids the rounding errors that adding up chunk lengths
            // would collect.
            const double timestamp = m_base + double(m_samples) / m_params.nSampleRate;
            m_samples += kept;
            return vesk::create<audio::CAudioChunk>(timestamp, block.get());
        }
    }

    int32_t getSampleRate() override { return m_params.nSampleRate; }
    int32_t getChannelCount() override { return m_params.nChannels; }
    int32_t getBytesPerSample() override { return m_params.nBytesPerSample; }
    int32_t getChannelConfiguration() override { return m_params.nChannelConfiguration; }

private:
    // Returns where the decoder really stands after the seek, in milliseconds; position starts as
    // ms and keeps that value if getPosition leaves it untouched.
    int64_t seekAndTell(int64_t ms) {
        const int result = zuzeva::seekToTime(m_decoder, ms);
        if (result != zuzeva::ZUZEVA_OK) fail("could not seek", result);
        int64_t position = ms;
        zuzeva::getPosition(m_decoder, &position);
        return position;
    }

    // Closes the source before throwing, so after any failure isOpened answers false. Callers rely
    // on it not returning.
    [[noreturn]] void fail(const char* what, int result = zuzeva::ZUZEVA_OK) {
        std::string text = std::string("kmf2_zuzeva: ") + what;
        if (const char* name = result != zuzeva::ZUZEVA_OK ? zuzeva::resultName(result) : nullptr) text += std::string(": ") + name;
        close();
        throw common::CKMFError(vesk::String::fromStdString(text));
    }

    // Replaces the resampler, so it serves both the first open and each seek.
    void setupResampler() {
        swr_free(&m_resampler);
        m_ended = false;
        AVChannelLayout in{};
        av_channel_layout_default(&in, m_info.channels);
        m_resampler = modules::makeResampler(m_params, in, AV_SAMPLE_FMT_S16, m_info.sampleRate);
        // Released before the check, because fail throws and would skip it.
        av_channel_layout_uninit(&in);
        if (!m_resampler) fail("unsupported audio output layout");
    }

    vesk::P<vesk::IURI> m_uri;
    vesk::P<vesk::IMemoryManager> m_memory;
    common::SSourceParams m_params;
    zuzeva::MPADecoder* m_decoder = nullptr;
    zuzeva::DecoderInfo m_info{};
    SwrContext* m_resampler = nullptr;
    uint8_t m_input[kDecodeBytes];
    double m_startTime = 0.0;
    // Time in seconds at which the decoder stood after the last open or seek; m_samples counts
    // output samples from there.
    double m_base = 0.0;
    int64_t m_samples = 0;
    // Output samples still to drop after a seek.
    int64_t m_drop = 0;
    // The decoder has run out, though the resampler may still hold sound; m_eof follows when that
    // is gone too.
    bool m_ended = false;
    bool m_eof = false;
};

class CZuzevaPlugin : public modules::CDecodingPlugin {
public:
    using CDecodingPlugin::CDecodingPlugin;

    vesk::String getPluginName() override { return vesk::String(u"kmf2_zuzeva"); }
    int32_t getValidTypes() override { return common::kTypeAudioSource; }

    vesk::P<common::IPluginExtensions> getValidExtensions(int32_t types) override {
        vesk::P<common::CPluginExtensions> list = vesk::create<common::CPluginExtensions>();
        if (types & common::kTypeAudioSource)
            for (const char16_t* extension : {u"mp3", u"mp2", u"mpa"}) list->addExtension(vesk::String(extension));
        return list;
    }

    vesk::P<common::ISource> tryCreateSource(const vesk::IURI* uri, int32_t types, bool dontCloseAfterTesting,
                                             const SSourceParams* params) override {
        // A request for sound and pictures still gets the sound; pictures alone it cannot give.
        if (!uri || !(types & common::kTypeAudioSource) || (types & ~(common::kTypeAudioSource | common::kTypeVideoSource)))
            return nullptr;
        common::SSourceParams record;
        // Without params the source runs on the defaults of SSourceParams.
        if (params) record = *params;
        return tested(vesk::create<CZuzevaSource>(m_context.get(), uri, record), dontCloseAfterTesting, record);
    }
};

}  // namespace

}  // namespace kmf2::zuzeva_module

extern "C" __attribute__((visibility("default"))) kmf2::common::IKMFPlugin* kmf2_pluginCreate(
    kmf2::common::IKMFContext* context) {
    // The caller is reached through a C entry point, so a failure is reported as null and not as
    // an exception.
    try {
        return new kmf2::zuzeva_module::CZuzevaPlugin(context);
    } catch (...) {
        return nullptr;
    }
}
