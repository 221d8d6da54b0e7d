// kmf2_ffmpeg's video formats through the plug-in handler: what reaches the encoder and how long the
// pictures stay held.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <span>

#include "kmf2/audio/KMFContextAudio.h"
#include "kmf2/common/Picture.h"
#include "kmf2/slave/PluginHandler.h"
#include "vesk/MemoryBlock.h"
#include "vesk/MemoryManager.h"
#include "vesk/URI.h"
#include "../../vesk/test/test_support.h"

// A home of the program's own: the program's private temporary folder is made there.
static const std::string& kTestHome = vesk::test::programTestHome("/tmp/kmf2_FFmpegFormat_test.XXXXXX");

using namespace kmf2;

namespace {

// Bytes on a 64-byte boundary, as the memory manager gives them (swscale's vector loads need it); marks
// when the last block over them has gone.
class CWatchedBytes : public vesk::CObject {
public:
    CWatchedBytes(size_t size, std::atomic<int>* alive) : m_store(size + 64), m_alive(alive) {
        const size_t skip = (64 - reinterpret_cast<uintptr_t>(m_store.data()) % 64) % 64;
        bytes = std::span<uint8_t>(m_store.data() + skip, size);
        ++*m_alive;
    }
    ~CWatchedBytes() override { --*m_alive; }
    std::span<uint8_t> bytes;

private:
    std::vector<uint8_t> m_store;
    std::atomic<int>* m_alive;
};

std::string commandOutput(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[65536];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
        ::pclose(pipe);
    }
    return text;
}

struct FFmpegFormat : ::testing::Test {
    vesk::P<audio::CKMFContextAudio> context = audio::makeContextAudio();
    vesk::P<common::IPluginHandler> handler;
    vesk::P<vesk::IMemoryManager> memory = vesk::makeMemoryManager();
    std::string folder;

    void SetUp() override {
        context->addPluginModule(vesk::String(u"kmf2_ffmpeg"));
        handler = common::CPluginHandler::create(context.get(), false);
        ASSERT_EQ(handler->getPluginCount(), 1);
        std::string pattern = (std::filesystem::temp_directory_path() / "kmf2_ffmpeg_format.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    vesk::P<common::IVideoFormat> format(const std::string& path, int width, int height) {
        common::SFormatParams params;
        // Width, height, key interval, B-frames, bit rate, VBV, rate denominator and numerator.
        const int32_t words[] = {width, height, 12, 2, 400000, 0, 1, 25};
        std::copy(std::begin(words), std::end(words), params.videoWords);
        return handler->createVideoFormat(vesk::uriFromPath(vesk::String::fromStdString(path)).get(), &params);
    }
};

// PSNR of one plane of n bytes.
double psnr(const uint8_t* a, const uint8_t* b, size_t n) {
    double sum = 0;
    for (size_t i = 0; i < n; ++i) sum += (double(a[i]) - double(b[i])) * (double(a[i]) - double(b[i]));
    return sum == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * double(n) / sum);
}

// YV12 pictures reach x264 where they lie: the stream decodes to their planes (V and U in their places, rows
// at their stride, odd chroma widths included), and each picture is let go once its write returns, so a
// shared slot goes back to its sender.
TEST_F(FFmpegFormat, PlanesReadInPlaceComeBackFromTheStreamAndAreLetGo) {
    const struct {
        int width, height;
    } sizes[] = {{64, 48}, {66, 50}, {130, 98}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        const int w = size.width, h = size.height, cw = w / 2, ch = h / 2;
        const size_t luma = size_t(w) * h, quarter = size_t(cw) * ch;
        const std::string path = folder + "/" + std::to_string(w) + "x" + std::to_string(h) + ".264";
        vesk::P<common::IVideoFormat> out = format(path, w, h);
        ASSERT_TRUE(out);
        std::atomic<int> alive{0};
        std::vector<std::vector<uint8_t>> sent;  // Y, U, V of each frame
        constexpr int kFrames = 8;
        for (int k = 0; k < kFrames; ++k) {
            vesk::P<CWatchedBytes> yv12 = vesk::create<CWatchedBytes>(luma + 2 * quarter, &alive);
            std::vector<uint8_t> planes(luma + 2 * quarter);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) planes[size_t(y) * w + x] = uint8_t(40 + (x * 2 + y + k * 3) % 160);
            for (int y = 0; y < ch; ++y)
                for (int x = 0; x < cw; ++x) {
                    planes[luma + size_t(y) * cw + x] = uint8_t(60 + (x * 3 + k) % 120);            // U across
                    planes[luma + quarter + size_t(y) * cw + x] = uint8_t(70 + (y * 3 + k) % 110);  // V down
                }
            std::copy(planes.begin(), planes.begin() + ptrdiff_t(luma), yv12->bytes.begin());
            // YV12 keeps V before U.
            std::copy(planes.begin() + ptrdiff_t(luma + quarter), planes.end(), yv12->bytes.begin() + ptrdiff_t(luma));
            std::copy(planes.begin() + ptrdiff_t(luma), planes.begin() + ptrdiff_t(luma + quarter),
                      yv12->bytes.begin() + ptrdiff_t(luma + quarter));
            sent.push_back(std::move(planes));
            {
                auto block = vesk::create<vesk::CMemoryBlock>(int32_t(yv12->bytes.size()), yv12->bytes.data(), yv12.get());
                out->writeFrame(vesk::create<common::CYV12Picture>(memory.get(), k / 25.0, block.get(), w, h, false));
            }
            yv12 = nullptr;
            EXPECT_EQ(alive, 0) << "frame " << k << " is still held after its write";
        }
        out->close();
        const std::string decoded = commandOutput("ffmpeg -v error -nostdin -i '" + path +
                                                  "' -f rawvideo -pix_fmt yuv420p -");
        ASSERT_EQ(decoded.size(), sent.size() * (luma + 2 * quarter)) << "the stream does not hold every frame";
        for (int k = 0; k < kFrames; ++k) {
            const auto* got = reinterpret_cast<const uint8_t*>(decoded.data()) + size_t(k) * (luma + 2 * quarter);
            const uint8_t* want = sent[size_t(k)].data();
            EXPECT_GT(psnr(got, want, luma), 35) << "Y of frame " << k;
            EXPECT_GT(psnr(got + luma, want + luma, quarter), 35) << "U of frame " << k;
            EXPECT_GT(psnr(got + luma + quarter, want + luma + quarter, quarter), 35) << "V of frame " << k;
        }
    }
}

}  // namespace

// The duration comes over the slave's pipe and may be anything: the estimate stays between 0 and INT64_MAX.
TEST_F(FFmpegFormat, SizeEstimatesOfAnyDurationStayInRange) {
    vesk::P<common::IVideoFormat> video = format(folder + "/estimate.264", 64, 48);
    ASSERT_TRUE(video);
    const struct {
        double duration;
        int64_t bytes;
    } cases[] = {{10.0, 500000},
                 {0.0, 0},
                 {-5.0, 0},
                 {std::nan(""), 0},
                 {-HUGE_VAL, 0},
                 {HUGE_VAL, INT64_MAX},
                 {1e300, INT64_MAX},
                 {2e14, INT64_MAX}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.duration);
        EXPECT_EQ(video->getEstimatedSizeBytes(c.duration), c.bytes);
    }
}
