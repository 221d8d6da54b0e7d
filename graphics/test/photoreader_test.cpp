// The FreeImage reader itself: orientation, format sniffing, fitting, scaling, tags, its lock and its
// failure texts, on pictures made by test/photos/make_photos.sh.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "freeimage/FreeImageReader.h"

using namespace freeimage;

namespace {

std::string photoPath(const char* name) { return std::string(GRAPHICS_PHOTO_DIR) + "/" + name; }

std::u16string wide(const std::string& path) {
    return std::u16string(path.begin(), path.end());
}

vesk::P<IFreeImageReader> reader(const char* name) {
    return vesk::getGlobal<IFreeImageFactory>()->createFileReader(wide(photoPath(name)));
}

struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;
    const uint8_t* at(int x, int y) const { return &bytes[(size_t(y) * width + x) * 4]; }
    bool red(int x, int y) const { return at(x, y)[2] > 180 && at(x, y)[0] < 80; }
    bool blue(int x, int y) const { return at(x, y)[0] > 180 && at(x, y)[2] < 80; }
};

// Loads, copies top-down and unloads.
Pixels copied(IFreeImageReader& r) {
    r.load();
    Pixels p;
    p.width = r.getWidth();
    p.height = r.getHeight();
    p.bytes.assign(size_t(p.width) * p.height * 4, 0x55);
    r.copyPixels(p.bytes.data(), p.width * 4);
    r.unload();
    return p;
}

TEST(PhotoReader, ExifOrientationsTurnTheQuartersAndLeaveMirrorsAlone) {
    // The 40 x 20 picture has its top-left quarter red; where that corner lands after the turn.
    struct Case {
        const char* file;
        int width, height;
        int redX, redY;
    } cases[] = {
        {"corner.jpg", 40, 20, 2, 2},   {"corner1.jpg", 40, 20, 2, 2}, {"corner2.jpg", 40, 20, 2, 2},
        {"corner4.jpg", 40, 20, 2, 2},  {"corner5.jpg", 40, 20, 2, 2}, {"corner7.jpg", 40, 20, 2, 2},
        {"corner6.jpg", 20, 40, 17, 2},  // a quarter clockwise
        {"corner8.jpg", 20, 40, 2, 37},  // a quarter counter-clockwise
        {"corner3.jpg", 40, 20, 37, 17}, // half a turn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto r = reader(c.file);
        const Pixels p = copied(*r);
        ASSERT_EQ(p.width, c.width);
        ASSERT_EQ(p.height, c.height);
        EXPECT_TRUE(p.red(c.redX, c.redY));
        EXPECT_TRUE(p.blue(c.width - 1 - c.redX, c.height - 1 - c.redY));
    }
    // An extra quarter counter-clockwise on orientation 8 makes half a turn.
    auto r = reader("corner8.jpg");
    r->setRotation(1.5707963267948966);
    const Pixels p = copied(*r);
    ASSERT_EQ(p.width, 40);
    EXPECT_TRUE(p.red(37, 17));
    EXPECT_EQ(r->getOrientation(), 4);
    EXPECT_STREQ(r->getModel(), "Frameloom Test");
}

TEST(PhotoReader, TheContentDecidesWhenTheNameLies) {
    auto r = reader("jpeg_named.png");
    const Pixels p = copied(*r);
    EXPECT_EQ(p.width, 40);
    EXPECT_TRUE(p.red(2, 2));
    // A PNG under a JPEG name as well.
    auto png = reader("alpha_named.jpg");
    png->load();
    EXPECT_EQ(png->getWidth(), 200);
    png->unload();
}

TEST(PhotoReader, CropsAreFittedAndCentredInTheTarget) {
    // 400 x 300 into 200 x 200: 200 x 150 at (0, 25), black around it.
    auto r = reader("plain.jpg");
    r->setTargetSize(200, 200, true);
    r->setBackgroundAlpha(7);
    const Pixels p = copied(*r);
    const CImageRect placed = r->getImageRect();
    EXPECT_EQ(placed.left, 0);
    EXPECT_EQ(placed.top, 25);
    EXPECT_EQ(placed.right, 200);
    EXPECT_EQ(placed.bottom, 175);
    for (int y : {0, 24, 175, 199}) {
        EXPECT_EQ(p.at(100, y)[0], 0);
        EXPECT_EQ(p.at(100, y)[3], 7) << y;
    }
    EXPECT_EQ(p.at(100, 25)[3], 255);
    struct Case {
        bool enlarge;
        CImageRect rect;
    } cases[] = {{false, {150, 175, 250, 225}}, {true, {0, 100, 400, 300}}};
    for (const Case& c : cases) {
        auto small = reader("small.jpg");
        small->setTargetSize(400, 400, c.enlarge);
        const Pixels q = copied(*small);
        const CImageRect got = small->getImageRect();
        EXPECT_EQ(got.left, c.rect.left);
        EXPECT_EQ(got.top, c.rect.top);
        EXPECT_EQ(got.right, c.rect.right);
        EXPECT_EQ(got.bottom, c.rect.bottom);
        EXPECT_EQ(q.at(c.rect.left, c.rect.top - 1)[3], 255);
        EXPECT_EQ(q.at(c.rect.left, c.rect.top - 1)[0], 0);
    }
    // The crop is taken from the turned picture: the red quarter alone.
    auto corner = reader("corner6.jpg");
    corner->setCropRect(0.5, 0, 0.5, 0.5);
    const Pixels red = copied(*corner);
    ASSERT_EQ(red.width, 10);
    ASSERT_EQ(red.height, 20);
    EXPECT_TRUE(red.red(5, 10));
    // Fractions beyond the picture stay inside it.
    auto wild = reader("plain.jpg");
    wild->setCropRect(-3, 0.5, 9, 7);
    const Pixels w = copied(*wild);
    EXPECT_EQ(w.width, 400);
    EXPECT_EQ(w.height, 150);
}

TEST(PhotoReader, WidePicturesScaleWithinTheirRows) {
    // 40000 pixels wide: the 16.16 steps need 64 bits.
    auto r = reader("wide.png");
    const Pixels same = copied(*r);
    ASSERT_EQ(same.width, 40000);
    EXPECT_EQ(same.at(39999, 0)[2], 255);
    EXPECT_EQ(same.at(0, 0)[2], 0);
    auto half = reader("wide.png");
    half->setTargetSize(20000, 4, true);
    const Pixels scaled = copied(*half);
    EXPECT_NEAR(scaled.at(19999, 0)[2], 255, 2);
    EXPECT_NEAR(scaled.at(10000, 0)[2], 127, 2);
    EXPECT_EQ(scaled.at(5000, 3)[0], 200);
}

TEST(PhotoReader, ScalingRoutinesMatchTheirFixedPointRules) {
    // 2 x 1 source, 3 x 1 target: the middle pixel is the even blend, the ends the sources.
    const uint8_t src[8] = {0, 0, 0, 0, 200, 100, 50, 255};
    uint8_t dst[12] = {};
    copyBilinear(src, 8, 2, 1, dst, 12, 3, 1);
    EXPECT_EQ(dst[0], 0);
    EXPECT_EQ(dst[4], 100);
    EXPECT_EQ(dst[7], 127);
    EXPECT_EQ(dst[8], 200);
    uint8_t near[12] = {};
    copyNearest(src, 8, 2, 1, near, 12, 3, 1);
    EXPECT_EQ(near[4], 0);
    EXPECT_EQ(near[8], 200);
}

TEST(PhotoReader, MemoryBlocksAndTags) {
    std::ifstream in(photoPath("dated.jpg"), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<uint8_t> before = bytes;
    auto r = vesk::getGlobal<IFreeImageFactory>()->createMemoryReader(bytes.data(), int(bytes.size()));
    r->load();
    EXPECT_EQ(r->getWidth(), 400);
    r->unload();
    EXPECT_EQ(bytes, before);
    EXPECT_STREQ(r->getDateTime(), "2019:07:14 18:30:05");
    auto plain = reader("maindate.jpg");
    plain->readMetadata();
    EXPECT_STREQ(plain->getDateTime(), "2020:01:02 03:04:05");
    auto none = reader("plain.jpg");
    none->readMetadata();
    EXPECT_STREQ(none->getDateTime(), "");
    EXPECT_EQ(none->getOrientation(), 1);
    // TIFF tags come from FreeImage's own walk.
    auto tiff = reader("picture.tif");
    tiff->readMetadata();
    EXPECT_EQ(tiff->getOrientation(), 1);
}

TEST(PhotoReader, FailuresNameTheSource) {
    auto missing = reader("missing.jpg");
    try {
        missing->load();
        FAIL();
    } catch (const CError& e) {
        EXPECT_EQ(std::string(e.what()), "file://" + photoPath("missing.jpg"));
    }
    // A relative path is given absolute.
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    auto relative = vesk::getGlobal<IFreeImageFactory>()->createFileReader(u"no/such.png");
    try {
        relative->load();
        FAIL();
    } catch (const CError& e) {
        EXPECT_EQ(std::string(e.what()), std::string("file://") + cwd + "/no/such.png");
    }
    const uint8_t junk[20] = {1, 2, 3};
    auto memory = vesk::getGlobal<IFreeImageFactory>()->createMemoryReader(junk, 20);
    try {
        memory->load();
        FAIL();
    } catch (const CError& e) {
        EXPECT_STREQ(const_cast<CError&>(e).getMessage(), "Memory block (20 bytes)");
    }
    // A failed load leaves the lock free for the next reader.
    auto next = reader("plain.jpg");
    next->load();
    next->unload();
    // readMetadata never raises.
    reader("broken.jpg")->readMetadata();
}

// Allocations of more than this many bytes are noted and refused, so that a test can tell whether a
// decoder asked for one.
constexpr size_t kHugeAllocation = size_t(1) << 30;
std::atomic<bool> g_hugeAsked{false};
// The largest allocation asked for since it was last set to 0.
std::atomic<size_t> g_largestAsked{0};

}  // namespace

extern "C" void* __libc_malloc(size_t size);
extern "C" void* malloc(size_t size) {
    if (size > kHugeAllocation) {
        g_hugeAsked = true;
        errno = ENOMEM;
        return nullptr;
    }
    for (size_t largest = g_largestAsked; size > largest && !g_largestAsked.compare_exchange_weak(largest, size);) {
    }
    return __libc_malloc(size);
}

namespace {

// A little-endian TIFF of width x height pixels of four 32-bit floats, with one strip of 64 bytes.
std::vector<uint8_t> floatTiffHeader(uint32_t width, uint32_t height) {
    std::vector<uint8_t> bytes = {'I', 'I', 42, 0, 8, 0, 0, 0};
    auto put16 = [&](uint32_t v) { bytes.push_back(uint8_t(v)); bytes.push_back(uint8_t(v >> 8)); };
    auto put32 = [&](uint32_t v) { put16(v & 0xFFFF); put16(v >> 16); };
    struct Entry { uint16_t tag, type; uint32_t count, value; };
    const uint32_t data = 8 + 2 + 12 * 12 + 4;
    const Entry entries[] = {{256, 4, 1, width}, {257, 4, 1, height}, {258, 3, 1, 32}, {259, 3, 1, 1},
                             {262, 3, 1, 2},     {273, 4, 1, data},   {277, 3, 1, 4},  {278, 4, 1, height},
                             {279, 4, 1, 64},    {284, 3, 1, 1},      {338, 3, 1, 2},  {339, 3, 1, 3}};
    put16(12);
    for (const Entry& e : entries) {
        put16(e.tag);
        put16(e.type);
        put32(e.count);
        put32(e.value);
    }
    put32(0);
    bytes.resize(bytes.size() + 64, 0);
    return bytes;
}

TEST(PhotoReader, APictureOfTooManyBytesIsRefusedBeforeDecoding) {
    // 2^28 pixels pass the pixel bound; at 16 bytes each they are 4 GiB.
    const std::vector<uint8_t> bytes = floatTiffHeader(16384, 16384);
    g_hugeAsked = false;
    auto memory = vesk::getGlobal<IFreeImageFactory>()->createMemoryReader(bytes.data(), int(bytes.size()));
    EXPECT_THROW(memory->load(), CError);
    const std::string path = testing::TempDir() + "/floats.tif";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    auto file = vesk::getGlobal<IFreeImageFactory>()->createFileReader(wide(path));
    EXPECT_THROW(file->load(), CError);
    EXPECT_FALSE(g_hugeAsked) << "the decoder was asked for the picture's bytes";
    std::remove(path.c_str());
}

TEST(PhotoReader, HostilePicturesAreRefusedWithoutTheirClaimedBytes) {
    // The fuzz seeds, less their first byte (the fuzz target's choice of name and turn).
    struct Case {
        const char* seed;
        const char* name;
        double rotation;
    };
    const Case cases[] = {
        {"bmp-2e18-pixels", "p.bmp", 0},                      // sides multiplied past 64 bits
        {"bmp-rows-past-its-end", "p.bmp", 0},                // 24 x 11 million pixels in 80 bytes
        {"png-text-claims-1.7gb", "p.png", 0},                // a text chunk longer than the file
        {"tiff-width-tag-claims-2.4gb", "p.tif", 0},          // a width of 600 million values
        {"tiff-width-tag-repeated", "p.tif", 0},              // 4 wide, then 600 million wide
        {"tiff-strip-turned-freely", "p.tif", 0.7853981633974483},  // 16 x 65,536 turned: 8.6 GB
        {"jpeg-strip-turned-freely", "p.jpg", 0.7853981633974483},  // 26,400 x 5 turned: 349 million pixels
        {"jpeg-claims-3872-by-65280", "p.jpg", 0},            // 253 million pixels in 122 bytes
        {"xpm-cut-short", "p.png", 0},                        // XPM, read past its end inside FreeImage
        {"pbm-width-4294967295", "p.jpg", 0},                 // a crash inside FreeImage's PNM reader
        {"sunraster-colour-map-crash", "p.png", 0},           // a crash inside its Sun raster reader
        {"psd-claims-16384-square", "p.tif", 0},              // 16,384 x 16,384 x 4 x 16 bits in 40 bytes
        {"psd-rle-row-longer-than-its-row", "p.jpg", 0},      // run-length data past its row inside FreeImage
        {"tga-claims-16384-square", "p.png", 0},              // 16,384 x 16,384 x 32 bits in 18 bytes
        {"tga-rle-cut-short", "p.jpg", 0},                    // its packets end before its pixels: read on inside FreeImage
        {"ppm-claims-16384-square", "p.bmp", 0},              // formats the program does not take
        {"pfm-claims-16384-square", "p.gif", 0},
        {"hdr-claims-16384-square", "p.jpg", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        std::ifstream in(std::string(GRAPHICS_FUZZ_SEEDS) + "/photoreader/" + c.seed, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 1u);
        bytes.erase(bytes.begin());
        const std::string path = testing::TempDir() + "/" + c.name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        g_hugeAsked = false;
        g_largestAsked = 0;
        auto memory = vesk::getGlobal<IFreeImageFactory>()->createMemoryReader(bytes.data(), int(bytes.size()));
        auto file = vesk::getGlobal<IFreeImageFactory>()->createFileReader(wide(path));
        for (IFreeImageReader* r : {memory.get(), file.get()}) {
            r->setRotation(c.rotation);
            EXPECT_THROW(r->load(), CError);
        }
        EXPECT_FALSE(g_hugeAsked) << "a decoder was asked for the claimed bytes";
        EXPECT_LT(g_largestAsked, size_t(256) << 20) << "a decoder was asked for the claimed bytes";
        std::remove(path.c_str());
    }
    // A free turn of a picture of ordinary size is still made.
    auto turned = reader("plain.jpg");
    turned->setRotation(0.5);
    const Pixels p = copied(*turned);
    EXPECT_GT(p.width, 0);
}

// PSD and TGA pictures (as ImageMagick writes them: raw and run-length) are read whole under any name.
TEST(PhotoReader, PsdAndTgaPicturesAreRead) {
    for (const char* seed : {"psd", "psd-2", "tga", "tga-rle"}) {
        SCOPED_TRACE(seed);
        std::ifstream in(std::string(GRAPHICS_FUZZ_SEEDS) + "/photoreader/" + seed, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 1u);
        bytes.erase(bytes.begin());
        const std::string path = testing::TempDir() + "/picture.jpg";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        auto memory = vesk::getGlobal<IFreeImageFactory>()->createMemoryReader(bytes.data(), int(bytes.size()));
        auto file = vesk::getGlobal<IFreeImageFactory>()->createFileReader(wide(path));
        for (IFreeImageReader* r : {memory.get(), file.get()}) {
            const Pixels p = copied(*r);
            EXPECT_EQ(p.width, 48);
            EXPECT_EQ(p.height, 32);
        }
        EXPECT_TRUE(isPictureFile(path));
        std::remove(path.c_str());
    }
}

// A run-length TGA of few bytes whose runs cover several rows each (6 x 48, four runs of 72 pixels, rows
// from the bottom): FreeImage's own run-length reader read these past its buffer.
TEST(PhotoReader, RunLengthTgaRunsAcrossRowsGiveTheirColours) {
    std::vector<uint8_t> tga = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0, 48, 0, 24, 0};
    const uint8_t colours[4][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}};  // B, G, R
    for (const auto& colour : colours) tga.insert(tga.end(), {0xC7, colour[0], colour[1], colour[2]});
    const std::string path = testing::TempDir() + "/runs.tga";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(tga.data()), std::streamsize(tga.size()));
    auto memory = vesk::getGlobal<IFreeImageFactory>()->createMemoryReader(tga.data(), int(tga.size()));
    auto file = vesk::getGlobal<IFreeImageFactory>()->createFileReader(wide(path));
    for (IFreeImageReader* r : {memory.get(), file.get()}) {
        const Pixels p = copied(*r);
        ASSERT_EQ(p.width, 6);
        ASSERT_EQ(p.height, 48);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 6; ++x) {
                SCOPED_TRACE(testing::Message() << x << "," << y);
                const uint8_t* expected = colours[(47 - y) / 12];
                const uint8_t* got = p.at(x, y);
                EXPECT_EQ(got[0], expected[0]);
                EXPECT_EQ(got[1], expected[1]);
                EXPECT_EQ(got[2], expected[2]);
                if (testing::Test::HasFailure()) return;
            }
    }
    std::remove(path.c_str());
}

TEST(PhotoReader, OneDecodedPictureAtATime) {
    auto first = reader("plain.jpg");
    first->load();
    std::atomic<bool> unloaded{false};
    bool sawUnload = false;
    std::thread second([&] {
        auto r = reader("small.jpg");
        r->load();
        sawUnload = unloaded.load();
        r->unload();
    });
    unloaded = true;
    first->unload();
    second.join();
    EXPECT_TRUE(sawUnload);
}

// A FIFO whose writer waits to be opened: what it wrote tells whether anybody opened it.
class WaitingFifo {
public:
    explicit WaitingFifo(const std::string& path) : m_path(path) {
        signal(SIGPIPE, SIG_IGN);
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
        m_writer = std::thread([this] {
            const int fd = ::open(m_path.c_str(), O_WRONLY);
            m_opened = true;
            std::ifstream in(photoPath("plain.jpg"), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (fd < 0) return;
            // A reader that went away makes the write fail; that is all right here.
            (void)!::write(fd, bytes.data(), bytes.size());
            ::close(fd);
        });
    }
    ~WaitingFifo() {
        // A reader that does not wait lets the writer's open return.
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK);
        m_writer.join();
        if (fd >= 0) ::close(fd);
        ::unlink(m_path.c_str());
    }
    bool opened() const { return m_opened; }

private:
    std::string m_path;
    std::atomic<bool> m_opened{false};
    std::thread m_writer;
};

TEST(PhotoReader, OnlyARegularFileThatStartsAsAPictureIsAPictureFile) {
    std::string folder = (std::filesystem::temp_directory_path() / "photoreader_kinds_XXXXXX").string();
    ASSERT_TRUE(mkdtemp(folder.data()));
    const std::string dir = folder;
    const std::string fifo = dir + "/fifo.jpg";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(symlink(fifo.c_str(), (dir + "/link.jpg").c_str()), 0);
    ASSERT_EQ(symlink(photoPath("plain.jpg").c_str(), (dir + "/photo.jpg").c_str()), 0);
    ASSERT_EQ(mkdir((dir + "/folder.jpg").c_str(), 0700), 0);
    std::ofstream(dir + "/empty.png").flush();
    const struct Case {
        std::string path;
        bool picture;
    } cases[] = {
        {photoPath("plain.jpg"), true},      {photoPath("wide.png"), true},
        {photoPath("jpeg_named.png"), true}, {photoPath("picture.tif"), true},
        {dir + "/photo.jpg", true},          {photoPath("broken.jpg"), false},
        {photoPath("picture.gif"), false},   {photoPath("missing.jpg"), false},
        {dir + "/empty.png", false},         {dir + "/folder.jpg", false},
        {fifo, false},                       {dir + "/link.jpg", false},
        {"/dev/zero", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isPictureFile(c.path), c.picture) << c.path;
    std::filesystem::remove_all(dir);
}

// A PNG cut anywhere before its end chunk is cut short, a whole one with bytes after its end is not; a
// JPEG cut short decodes what is there and is never called so.
TEST(PhotoReader, APngOrJpegThatEndsBeforeItsEndIsCutShort) {
    std::string folder = (std::filesystem::temp_directory_path() / "photoreader_cut_XXXXXX").string();
    ASSERT_TRUE(mkdtemp(folder.data()));
    const std::string dir = folder;
    const auto bytesOf = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string png = bytesOf(photoPath("wide.png")), jpeg = bytesOf(photoPath("plain.jpg"));
    ASSERT_GT(png.size(), 100u);
    const struct Case {
        const char* name;
        std::string bytes;
        bool cut;
    } cases[] = {
        {"whole.png", png, false},
        {"trailing.png", png + std::string(40, 'x'), false},
        {"half.png", png.substr(0, png.size() / 2), true},
        {"noend.png", png.substr(0, png.size() - 12), true},
        {"header.png", png.substr(0, 20), true},
        {"signature.png", png.substr(0, 8), true},
        {"half.jpg", jpeg.substr(0, jpeg.size() / 2), true},
        {"noend.jpg", jpeg.substr(0, jpeg.size() - 2), true},
        {"whole.jpg", jpeg, false},
        {"trailing.jpg", jpeg + std::string(40, 'x'), false},
        {"header.jpg", jpeg.substr(0, 4), true},
        {"text.png", "no picture at all", false},
    };
    for (const auto& c : cases) {
        const std::string path = dir + "/" + c.name;
        std::ofstream(path, std::ios::binary) << c.bytes;
        EXPECT_EQ(isCutShort(path), c.cut) << c.name;
    }
    // The reader refuses a JPEG it would show in part, grey below the cut.
    for (const char* name : {"half.jpg", "noend.jpg", "trailing.jpg"}) {
        auto r = vesk::getGlobal<IFreeImageFactory>()->createFileReader(wide(dir + "/" + name));
        if (std::string(name) == "trailing.jpg") {
            EXPECT_EQ(copied(*r).width, 400) << name;
        } else {
            EXPECT_THROW(r->load(), CError) << name;
        }
    }
    EXPECT_FALSE(isCutShort(dir + "/missing.png"));
    EXPECT_FALSE(isCutShort(dir));
    std::filesystem::remove_all(dir);
}

// Its open would wait for a writer for ever, on the thread that asked: a FIFO is never opened.
TEST(PhotoReader, AFifoIsNeverOpened) {
    std::string folder = (std::filesystem::temp_directory_path() / "photoreader_fifo_XXXXXX").string();
    ASSERT_TRUE(mkdtemp(folder.data()));
    for (const char* name : {"/fifo.jpg", "/fifo.png", "/fifo"}) {
        const std::string path = std::string(folder) + name;
        WaitingFifo fifo(path);
        auto r = vesk::getGlobal<IFreeImageFactory>()->createFileReader(wide(path));
        EXPECT_THROW(r->load(), CError) << name;
        r->readMetadata();
        EXPECT_FALSE(fifo.opened()) << name;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
