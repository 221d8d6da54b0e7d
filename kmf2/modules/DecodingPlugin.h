#pragma once
// What the decoding modules share: a plug-in that makes sources only, the test-open of a new source, and
// the conversion of decoded sound into the layout a request asks for.
extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include "kmf2/common/PluginModule.h"

namespace kmf2::modules {

class CDecodingPlugin : public vesk::CObject, public virtual common::IKMFPlugin {
public:
    explicit CDecodingPlugin(common::IKMFContext* context) : m_context(vesk::P<common::IKMFContext>::share(context)) {}

    vesk::P<common::IFormat> tryCreateFormat(const vesk::IURI*, int32_t, bool, const SFormatParams*) override {
        return nullptr;
    }
    vesk::P<vesk::IBase> tryCreateMuxer(const vesk::IURI*, const SMuxerParams*) override { return nullptr; }

protected:
    // The new source opened to test the URI: null when it does not open; closed again unless it is to stay
    // open, by the caller's word or by the record's (a source made in a slave is opened next anyway, and
    // opening a file twice costs a second look at its streams).
    template <class Source>
    static vesk::P<common::ISource> tested(vesk::P<Source> source, bool dontCloseAfterTesting,
                                           const common::SSourceParams& record) {
        try {
            source->open();
        } catch (const vesk::CException&) {
            return nullptr;
        }
        if (!dontCloseAfterTesting && !record.bKeepOpened) source->close();
        return source;
    }

    vesk::P<common::IKMFContext> m_context;
};

inline constexpr int kMaxResampledRate = 768000;

// A resampler from the decoded layout to the requested one (1, 2 or 4 bytes per sample: unsigned 8-bit,
// signed 16-bit, signed 32-bit), or null when the request asks for a layout it cannot give.
inline SwrContext* makeResampler(const common::SSourceParams& wanted, AVChannelLayout& inputLayout,
                                 AVSampleFormat inputFormat, int inputRate) {
    AVSampleFormat format = AV_SAMPLE_FMT_NONE;
    switch (wanted.nBytesPerSample) {
        case 1: format = AV_SAMPLE_FMT_U8; break;
        case 2: format = AV_SAMPLE_FMT_S16; break;
        case 4: format = AV_SAMPLE_FMT_S32; break;
        default: return nullptr;
    }
    // 768 kHz is the highest rate of audio files and devices; the resampler's set-up grows with the ratio
    // of the rates, so a header's 2 GHz would cost minutes and gigabytes.
    if (wanted.nSampleRate < 1 || wanted.nSampleRate > kMaxResampledRate || wanted.nChannels < 1 ||
        wanted.nChannels > 64 || inputRate < 1 || inputRate > kMaxResampledRate)
        return nullptr;
    AVChannelLayout out{};
    av_channel_layout_default(&out, wanted.nChannels);
    SwrContext* resampler = nullptr;
    const int result =
        swr_alloc_set_opts2(&resampler, &out, format, wanted.nSampleRate, &inputLayout, inputFormat, inputRate, 0, nullptr);
    av_channel_layout_uninit(&out);
    if (result < 0 || !resampler || swr_init(resampler) < 0) {
        swr_free(&resampler);
        return nullptr;
    }
    return resampler;
}

// A block for that many bytes, from the context's memory manager when there is one.
inline vesk::P<vesk::IMemoryBlock> newBlock(vesk::IMemoryManager* memory, int32_t size) {
    if (memory) return memory->getBlock(size);
    return vesk::create<vesk::CMemoryBlock>(size);
}

}  // namespace kmf2::modules
