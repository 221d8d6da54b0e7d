// kmf2_wav: "wav" files of signed 16-bit PCM through a RIFF writer of our own.
#include <cmath>
#include <cstdio>

#include "kmf2/common/KMFError.h"
#include "kmf2/modules/EncodingPlugin.h"

namespace kmf2::wav {

namespace {

// Low byte first, as RIFF wants it on a host of either byte order: 0x1234 is stored as 34 12.
void put16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
// 44100 is 0x0000AC44 and is stored as 44 AC 00 00.
void put32(uint8_t* p, uint32_t v) {
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

// RIFF sizes are 32-bit: the data stops short of 4 GiB.
constexpr uint64_t kMaxData = 0xFFFFFFFFull - 36;

// Writes the header twice: open puts one with a data size of zero in front of the samples, and
// close goes back to fill in the sizes that writeSamples has counted in m_data.
class CWavFormat : public modules::CAudioFileFormat {
public:
    using CAudioFileFormat::CAudioFileFormat;
    // close can throw, and an exception leaving a destructor would end the program. A caller that
    // wants to hear of a failed write has to call close itself.
    ~CWavFormat() override {
        try {
            close();
        } catch (...) {
        }
    }

    // close leaves m_opened set, so an open after it returns at once and does not truncate the
    // finished file.
    void open() override {
        if (m_opened) return;
        m_file = std::fopen(m_path.c_str(), "wb");
        if (!m_file) throw common::CKMFError(vesk::String::fromStdString("cannot create " + m_path));
        m_opened = true;
        m_data = 0;
        // The result is not looked at because a failed write sets m_failed, which close reports.
        writeHeader();
    }

    // Does nothing when no file is open, so the destructor may call it after an explicit close.
    void close() override {
        if (!m_file) return;
        bool good = !m_failed;
        if (good) good = std::fseek(m_file, 0, SEEK_SET) == 0 && writeHeader();
        // fclose stands first in the condition so that it runs even after an earlier failure. Its
        // result counts too, since buffered samples may reach the disk only now.
        good = std::fclose(m_file) == 0 && good;
        // Cleared before the throw, or the destructor's close would call fclose on the same file
        // again.
        m_file = nullptr;
        if (!good) throw common::CKMFError(vesk::String::fromStdString("cannot finish " + m_path));
    }

    bool isLicenceFree() override { return true; }
    // The header plus two bytes per sample: 10 seconds at 44100 Hz in stereo give 44 + 441000 * 2
    // * 2 = 1764044 bytes.
    int64_t getEstimatedSizeBytes(double duration) override {
        return modules::estimatedBytes(44 + std::floor(duration * m_params.nSampleRate) * m_params.nChannels * 2);
    }

protected:
    void writeSamples(const uint8_t* data, int32_t bytes) override {
        if (!m_file) throw common::CKMFError(vesk::String::fromStdString("the file is closed: " + m_path));
        const uint32_t frame = uint32_t(m_params.nChannels) * 2;
        // Only whole frames are written, which keeps the channels in step: of 1003 bytes in
        // stereo, with 4 bytes a frame, 1000 are written and the last 3 are left out.
        const uint32_t whole = uint32_t(bytes) - uint32_t(bytes) % frame;
        // m_data has 64 bits, so the sum cannot wrap before it is compared. After a failure
        // m_failed keeps close from rewriting the header and makes it throw.
        if (m_data + whole > kMaxData || std::fwrite(data, 1, whole, m_file) != whole) {
            m_failed = true;
            throw common::CKMFError(vesk::String::fromStdString("cannot write " + m_path));
        }
        m_data += whole;
    }

private:
    bool writeHeader() {
        uint8_t h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
        const uint32_t channels = uint32_t(m_params.nChannels), rate = uint32_t(m_params.nSampleRate);
        // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data. kMaxData
        // keeps this sum within 32 bits.
        put32(h + 4, uint32_t(36 + m_data));
        put32(h + 16, 16);
        put16(h + 20, 1);
        put16(h + 22, channels);
        put32(h + 24, rate);
        // Bytes per second: 48000 Hz in stereo gives 48000 * 2 * 2 = 192000.
        put32(h + 28, rate * channels * 2);
        put16(h + 32, channels * 2);
        put16(h + 34, 16);
        std::memcpy(h + 36, "data", 4);
        put32(h + 40, uint32_t(m_data));
        if (std::fwrite(h, 1, sizeof h, m_file) != sizeof h) {
            m_failed = true;
            return false;
        }
        return true;
    }

    std::FILE* m_file = nullptr;
    uint64_t m_data = 0;
    bool m_failed = false;
};

class CWavPlugin : public vesk::CObject, public virtual common::IKMFPlugin {
public:
    vesk::String getPluginName() override { return vesk::String(u"kmf2_wav"); }
    int32_t getValidTypes() override { return common::kTypeAudioFormat; }
    vesk::P<common::IPluginExtensions> getValidExtensions(int32_t types) override {
        vesk::P<common::CPluginExtensions> list = vesk::create<common::CPluginExtensions>();
        if (types & common::kTypeAudioFormat) list->addExtension(vesk::String("wav"));
        return list;
    }
    vesk::P<common::ISource> tryCreateSource(const vesk::IURI*, int32_t, bool, const SSourceParams*) override {
        return nullptr;
    }
    vesk::P<common::IFormat> tryCreateFormat(const vesk::IURI* uri, int32_t types, bool,
                                             const SFormatParams* params) override {
        // A null answer means that this plug-in does not take the request; the file itself is not
        // created until open.
        if (!uri || !(types & common::kTypeAudioFormat) || modules::lowerExtension(uri) != "wav") return nullptr;
        const common::SFormatParams record = modules::copiedRecord(params);
        if (!modules::acceptableAudio(record)) return nullptr;
        return vesk::create<CWavFormat>(uri, record, "kmf2_wav");
    }
    vesk::P<vesk::IBase> tryCreateMuxer(const vesk::IURI*, const SMuxerParams*) override { return nullptr; }
};

}  // namespace

}  // namespace kmf2::wav

extern "C" __attribute__((visibility("default"))) kmf2::common::IKMFPlugin* kmf2_pluginCreate(
    kmf2::common::IKMFContext*) {
    try {
        return new kmf2::wav::CWavPlugin();
    } catch (...) {
        return nullptr;
    }
}
