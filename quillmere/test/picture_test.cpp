// Still pictures read from their files: only regular files are opened.
#include <cairo.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/Audio.h"
#include "core/Clip.h"
#include "core/Picture.h"

using namespace quillmere::core;

namespace {

struct Folder {
    Folder() {
        std::string dir = (std::filesystem::temp_directory_path() / "quillmere_picture_XXXXXX").string();
        path = mkdtemp(dir.data()) ? dir : "";
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::string path;
};

std::string pngBytes() {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 8, 6);
    std::string bytes;
    cairo_surface_write_to_png_stream(
        s,
        [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    cairo_surface_destroy(s);
    return bytes;
}

// A FIFO with a picture behind it whose writer waits to be opened; afterwards it tells whether the
// reader under test opened it.
class PictureFifo {
public:
    explicit PictureFifo(std::string path) : m_path(std::move(path)) {
        signal(SIGPIPE, SIG_IGN);
        if (!std::filesystem::exists(m_path)) { EXPECT_EQ(mkfifo(m_path.c_str(), 0600), 0); }
        m_writer = std::thread([this, bytes = pngBytes()] {
            const int fd = ::open(m_path.c_str(), O_WRONLY);
            m_opened = true;
            if (fd < 0) return;
            (void)!::write(fd, bytes.data(), bytes.size());
            ::close(fd);
        });
    }
    ~PictureFifo() {
        // Opened without waiting, it lets the writer's open return.
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK);
        m_writer.join();
        if (fd >= 0) ::close(fd);
    }
    bool opened() const { return m_opened; }

private:
    std::string m_path;
    std::atomic<bool> m_opened{false};
    std::thread m_writer;
};

TEST(PictureTest, OnlyRegularFilesAreOpened) {
    Folder folder;
    const std::string picture = folder.path + "/picture.png";
    std::ofstream(picture, std::ios::binary) << pngBytes();
    EXPECT_EQ(decodePicture(picture, 0).width, 8);
    EXPECT_TRUE(isRegularFile(picture));
    std::filesystem::create_directory(folder.path + "/folder.png");
    for (const std::string& path : {folder.path + "/folder.png", std::string("/dev/null"), folder.path + "/none.png"}) {
        EXPECT_THROW(decodePicture(path, 0), std::runtime_error) << path;
        EXPECT_FALSE(isRegularFile(path)) << path;
    }
    // The open of a FIFO would wait for a writer for ever: the preview, a production and the window
    // that joins them would hang. Neither the picture nor a clip or sound reader opens one.
    const std::string fifoPath = folder.path + "/fifo.png", link = folder.path + "/link.png";
    {
        PictureFifo fifo(fifoPath);
        EXPECT_THROW(decodePicture(fifoPath, 0), std::runtime_error);
        EXPECT_FALSE(ClipReader::open(fifoPath));
        EXPECT_FALSE(openAudioReader(fifoPath, 48000));
        EXPECT_FALSE(isRegularFile(fifoPath));
        EXPECT_FALSE(fifo.opened());
    }
    std::filesystem::create_symlink(fifoPath, link);
    {
        PictureFifo fifo(link);
        EXPECT_THROW(loadPicture(link, 0), std::runtime_error);
        EXPECT_FALSE(fifo.opened());
    }
}

// The mean of the picture's green, 0..255: ImageMagick's plasma is no flat colour.
double meanGreen(const Picture& picture) {
    double sum = 0;
    for (size_t i = 1; i < picture.pixels.size(); i += 4) sum += picture.pixels[i];
    return sum / (double(picture.pixels.size()) / 4);
}

TEST(PictureTest, SixteenBitTiffsAreReadAsTheEditorReadsThem) {
    if (std::system("command -v convert >/dev/null") != 0) GTEST_SKIP() << "ImageMagick missing";
    Folder folder;
    // As ImageMagick writes them: 16 bits a channel, LZW, with and without alpha.
    for (const std::string alpha : {"", " -alpha set"}) {
        SCOPED_TRACE(alpha);
        const std::string path = folder.path + "/plasma.tif";
        const std::string make = "convert -size 1600x1200 plasma:" + alpha + " -depth 16 -compress lzw '" + path + "'";
        ASSERT_EQ(std::system(make.c_str()), 0);
        // ImageMagick's own reading of the picture, written beside it.
        const std::string mean = folder.path + "/mean.txt";
        ASSERT_EQ(std::system(("convert '" + path + "' -format '%[fx:255*mean.g]' 'info:" + mean + "'").c_str()), 0);
        double expected = 0;
        std::ifstream(mean) >> expected;
        const Picture picture = decodePicture(path, 0);
        EXPECT_EQ(picture.width, 1600);
        EXPECT_EQ(picture.height, 1200);
        EXPECT_TRUE(picture.opaque);
        EXPECT_NEAR(meanGreen(picture), expected, 2.0);
        EXPECT_GT(expected, 40);
    }
}

// A JPEG whose file ends early decodes grey below the cut: it is refused as an unreadable one is.
TEST(PictureTest, AJpegCutShortIsNoPicture) {
    if (std::system("command -v ffmpeg >/dev/null") != 0) GTEST_SKIP() << "ffmpeg missing";
    Folder folder;
    const std::string whole = folder.path + "/whole.jpg", cut = folder.path + "/cut.jpg";
    const std::string make = "ffmpeg -v error -nostdin -y -f lavfi -i testsrc2=size=320x240 -frames:v 1 '" + whole + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    std::ifstream in(whole, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    EXPECT_EQ(decodePicture(whole, 240).width, 320);
    EXPECT_THROW(decodePicture(cut, 240), std::runtime_error);
}

}  // namespace
