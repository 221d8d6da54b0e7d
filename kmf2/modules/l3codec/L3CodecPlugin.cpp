// kmf2_l3codec: "mp3" files over LAME.
#include <lame/lame.h>

#include <cstdio>
#include <vector>

#include "kmf2/common/KMFError.h"
#include "kmf2/modules/EncodingPlugin.h"

namespace kmf2::l3codec {

namespace {

// The encoder and the output file live from a successful open() to close(). m_file doubles as the
// open flag: without it close() returns at once and writeSamples() throws. A write error is kept
// in m_failed, so close() still reports the file as bad if the caller swallowed the first
// exception.
class CMp3Format : public modules::CAudioFileFormat {
public:
    using CAudioFileFormat::CAudioFileFormat;
    // close() can throw, and an exception leaving a destructor would end the process, so it is
    // swallowed here. Call close() explicitly to learn whether the end of the file was written.
    ~CMp3Format() override {
        try {
            close();
        } catch (...) {
        }
        dropLame();
    }

    void open() override {
        if (m_opened) return;
        // LAME takes one or two channels.
        if (m_params.nChannels > 2) throw common::CKMFError(vesk::String("mp3 takes at most two channels"));
        m_lame = lame_init();
        if (!m_lame) throw common::CKMFError(vesk::String("cannot start LAME"));
        lame_set_in_samplerate(m_lame, m_params.nSampleRate);
        lame_set_num_channels(m_lame, m_params.nChannels);
        lame_set_mode(m_lame, m_params.nChannels == 1 ? MONO : JOINT_STEREO);
        // LAME counts in kbit/s: 192000 bit/s becomes 192, while 500000 becomes 500 and is cut to
        // 320.
        lame_set_brate(m_lame, std::clamp(modules::audioBitsPerSecond(m_params.nAudioValue, 192000) / 1000, 8, 320));
        lame_set_quality(m_lame, 5);
        // With the tag on, LAME would start with a placeholder frame that has to be filled in
        // after the last sample; close() has no such step.
        lame_set_bWriteVbrTag(m_lame, 0);
        if (lame_init_params(m_lame) < 0) {
            dropLame();
            throw common::CKMFError(vesk::String("LAME refused the settings"));
        }
        // The file is created after LAME has accepted the settings, so a refusal does not truncate
        // a file already at this path.
        m_file = std::fopen(m_path.c_str(), "wb");
        if (!m_file) {
            dropLame();
            throw common::CKMFError(vesk::String::fromStdString("cannot create " + m_path));
        }
        m_opened = true;
    }

    void close() override {
        if (!m_file) return;
        bool good = !m_failed;
        if (good) {
            m_buffer.resize(7200);
            const int n = lame_encode_flush(m_lame, m_buffer.data(), int(m_buffer.size()));
            good = n >= 0 && std::fwrite(m_buffer.data(), 1, size_t(n), m_file) == size_t(n);
        }
        // fclose() stands on the left of && so that it also runs after an earlier failure. Its
        // result counts because buffered bytes can still fail to reach the disk here.
        good = std::fclose(m_file) == 0 && good;
        m_file = nullptr;
        dropLame();
        if (!good) throw common::CKMFError(vesk::String::fromStdString("cannot finish " + m_path));
    }

    bool isLicenceFree() override { return true; }
    int64_t getEstimatedSizeBytes(double duration) override {
        return modules::estimatedBytes(duration * modules::audioBitsPerSecond(m_params.nAudioValue, 192000) / 8.0);
    }

protected:
    void writeSamples(const uint8_t* data, int32_t bytes) override {
        if (!m_file) throw common::CKMFError(vesk::String::fromStdString("the file is closed: " + m_path));
        const int channels = m_params.nChannels;
        const int frames = bytes / (2 * channels);
        if (frames <= 0) return;
        // Room for LAME's worst case, 1.25 bytes per sample plus 7200: 4096 bytes of stereo are
        // 1024 frames and get 1280 + 7200 = 8480 bytes.
        m_buffer.resize(size_t(frames) * 5 / 4 + 7200);
        const auto* samples = reinterpret_cast<const short*>(data);
        // Mono passes the same pointer for left and right; the interleaved call reads two samples
        // per frame and would run past the end of mono data.
        const int n = channels == 1
                          ? lame_encode_buffer(m_lame, samples, samples, frames, m_buffer.data(), int(m_buffer.size()))
                          : lame_encode_buffer_interleaved(m_lame, const_cast<short*>(samples), frames, m_buffer.data(),
                                                           int(m_buffer.size()));
        if (n < 0 || std::fwrite(m_buffer.data(), 1, size_t(n), m_file) != size_t(n)) {
            m_failed = true;
            throw common::CKMFError(vesk::String::fromStdString("cannot write " + m_path));
        }
    }

private:
    void dropLame() {
        if (m_lame) lame_close(m_lame);
        m_lame = nullptr;
    }

    lame_t m_lame = nullptr;
    std::FILE* m_file = nullptr;
    std::vector<unsigned char> m_buffer;
    bool m_failed = false;
};

class CL3CodecPlugin : public vesk::CObject, public virtual common::IKMFPlugin {
public:
    vesk::String getPluginName() override { return vesk::String(u"kmf2_l3codec"); }
    int32_t getValidTypes() override { return common::kTypeAudioFormat; }
    vesk::P<common::IPluginExtensions> getValidExtensions(int32_t types) override {
        vesk::P<common::CPluginExtensions> list = vesk::create<common::CPluginExtensions>();
        if (types & common::kTypeAudioFormat) list->addExtension(vesk::String("mp3"));
        return list;
    }
    vesk::P<common::ISource> tryCreateSource(const vesk::IURI*, int32_t, bool, const SSourceParams*) override {
        return nullptr;
    }
    vesk::P<common::IFormat> tryCreateFormat(const vesk::IURI* uri, int32_t types, bool,
                                             const SFormatParams* params) override {
        if (!uri || !(types & common::kTypeAudioFormat) || modules::lowerExtension(uri) != "mp3") return nullptr;
        const common::SFormatParams record = modules::copiedRecord(params);
        // More than two channels are declined here with null, before open() would have to throw
        // over them.
        if (!modules::acceptableAudio(record) || record.nChannels > 2) return nullptr;
        return vesk::create<CMp3Format>(uri, record, "kmf2_l3codec");
    }
    vesk::P<vesk::IBase> tryCreateMuxer(const vesk::IURI*, const SMuxerParams*) override { return nullptr; }
};

}  // namespace

}  // namespace kmf2::l3codec

extern "C" __attribute__((visibility("default"))) kmf2::common::IKMFPlugin* kmf2_pluginCreate(
    kmf2::common::IKMFContext*) {
    // An exception must not cross the C interface, so a failure becomes a null pointer.
    try {
        return new kmf2::l3codec::CL3CodecPlugin();
    } catch (...) {
        return nullptr;
    }
}
