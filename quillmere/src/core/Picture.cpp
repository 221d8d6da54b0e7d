#include "Picture.h"

#include <FreeImage.h>
#include <fcntl.h>
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <list>
#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <stdexcept>

namespace quillmere::core {

namespace {

constexpr int kMaxSide = 65535;
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;
// Past this, pictures nobody asked for lately go, oldest first: a show's slides come one after another, so
// the cache needs what the frames of the moment show and the next slide's, not every picture shown so far
// (a 4000x3000 photo is 48 MB). Pictures among the last kHotAsks asked for stay whatever the bytes, so that
// frames of many pictures never decode them again frame after frame.
constexpr size_t kCacheBytes = size_t(96) << 20;
constexpr uint64_t kHotAsks = 64;

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void checkSize(uint64_t w, uint64_t h) {
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide || w * h > kMaxPixels)
        throw std::runtime_error("picture size out of range");
}

// EXIF orientation from an APP1 segment; 1 when there is none.
int exifOrientation(const uint8_t* data, size_t size) {
    if (size < 14 || std::memcmp(data, "Exif\0\0", 6) != 0) return 1;
    const uint8_t* tiff = data + 6;
    const size_t n = size - 6;
    const bool le = tiff[0] == 'I';
    auto u16 = [&](size_t at) -> unsigned { return at + 2 > n ? 0 : le ? tiff[at] | tiff[at + 1] << 8 : tiff[at] << 8 | tiff[at + 1]; };
    auto u32 = [&](size_t at) -> uint32_t {
        return at + 4 > n ? 0 : le ? uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16 : uint32_t(u16(at)) << 16 | u16(at + 2);
    };
    const uint32_t ifd = u32(4);
    if (ifd + 2 > n) return 1;
    const unsigned count = u16(ifd);
    for (unsigned i = 0; i < count; ++i) {
        const size_t entry = ifd + 2 + size_t(i) * 12;
        if (entry + 12 > n) break;
        if (u16(entry) == 0x0112) return int(u16(entry + 8));
    }
    return 1;
}

struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

void jpegFail(j_common_ptr info) { longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

// A file that ends before its picture does decodes as grey below the cut: it fails as an unreadable one
// does. Other warnings (stray bytes between markers) leave the picture whole.
void jpegWarning(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) jpegFail(info);
}

// A JPEG from a stdio file or from memory; grey gives one byte a pixel (a JNG's alpha).
Picture decodeJpeg(FILE* file, const uint8_t* data, size_t size, int minHeight, int& orientation, bool grey = false) {
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = jpegFail;
    error.mgr.emit_message = jpegWarning;
    Picture picture;
    std::vector<uint8_t> row;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        throw std::runtime_error("JPEG decoding failed");
    }
    jpeg_create_decompress(&info);
    // Our own failures (a picture too large, no memory) must free the decoder too.
    try {
    if (file) jpeg_stdio_src(&info, file);
    else jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    checkSize(info.image_width, info.image_height);
    orientation = 1;
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1) orientation = exifOrientation(m->data, m->data_length);
    // A quarter turn makes the width the height that has to stay large.
    const unsigned side = (orientation == 6 || orientation == 8) ? info.image_width : info.image_height;
    unsigned denom = 1;
    while (denom < 8 && side / (denom * 2) >= unsigned(std::max(minHeight, 1))) denom *= 2;
    info.scale_num = 1;
    info.scale_denom = denom;
    info.out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    picture.width = int(info.output_width);
    picture.height = int(info.output_height);
    const size_t bpp = grey ? 1 : 4;
    picture.pixels.resize(size_t(picture.width) * picture.height * bpp);
    while (info.output_scanline < info.output_height) {
        JSAMPROW out = picture.pixels.data() + size_t(info.output_scanline) * picture.width * bpp;
        jpeg_read_scanlines(&info, &out, 1);
    }
    jpeg_finish_decompress(&info);
    } catch (...) {
        jpeg_destroy_decompress(&info);
        throw;
    }
    jpeg_destroy_decompress(&info);
    picture.opaque = true;
    return picture;
}

Picture premultiplied(Picture picture) {
    picture.opaque = true;
    for (size_t i = 0; i < picture.pixels.size(); i += 4) {
        const unsigned a = picture.pixels[i + 3];
        if (a != 255) picture.opaque = false;
        for (int c = 0; c < 3; ++c) picture.pixels[i + c] = uint8_t((picture.pixels[i + c] * a + 127) / 255);
    }
    return picture;
}

// The picture of a begun read, premultiplied; the image is freed on every path.
Picture finishPngRead(png_image& image) {
    try {
        checkSize(image.width, image.height);
    } catch (...) {
        png_image_free(&image);
        throw;
    }
    image.format = PNG_FORMAT_BGRA;
    Picture picture;
    picture.width = int(image.width);
    picture.height = int(image.height);
    picture.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        throw std::runtime_error("PNG decoding failed");
    }
    return premultiplied(std::move(picture));
}

Picture decodePng(FILE* file) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_stdio(&image, file)) throw std::runtime_error("PNG decoding failed");
    return finishPngRead(image);
}

Picture turned(const Picture& in, int quarterTurns);

// The other formats the editor takes (TIFF, BMP, GIF, TGA, PSD) through FreeImage, as the editor reads
// them, 16 bits a channel included. Its readers keep state of their own between calls: one at a time.
std::mutex g_freeImageMutex;

// FreeImage reads through the file opened already: the path may name something else by now.
unsigned freeImageRead(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    return unsigned(std::fread(buffer, size, count, static_cast<FILE*>(handle)));
}
int freeImageSeek(fi_handle handle, long offset, int origin) { return std::fseek(static_cast<FILE*>(handle), offset, origin); }
long freeImageTell(fi_handle handle) { return std::ftell(static_cast<FILE*>(handle)); }

// libtiff's notes on a picture (a tag it does not know in every TIFF of a camera) are no errors: whether
// a picture was read is the decoder's answer. Left to libtiff, a worker process without the program's log
// would print them on every read.
void ignoreTiffMessage(const char*, const char*, va_list) {}

Picture decodeWithFreeImage(FILE* file, const std::string& path) {
    std::lock_guard lock(g_freeImageMutex);
    static std::once_flag tiffMessages;
    std::call_once(tiffMessages, [] {
        TIFFSetWarningHandler(ignoreTiffMessage);
        TIFFSetErrorHandler(ignoreTiffMessage);
    });
    FreeImageIO io{freeImageRead, nullptr, freeImageSeek, freeImageTell};
    std::rewind(file);
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromHandle(&io, file, 0);
    // Only the formats the editor takes: FreeImage's readers of the others (PNM, Sun raster, XPM...) crash
    // on, or allocate whatever, their headers claim; icons need not tell the size they decode at.
    const bool taken = format == FIF_TIFF || format == FIF_BMP || format == FIF_GIF || format == FIF_TARGA ||
                       format == FIF_PSD || format == FIF_JPEG || format == FIF_PNG;
    if (!taken || !FreeImage_FIFSupportsReading(format) || !FreeImage_FIFSupportsNoPixels(format))
        throw std::runtime_error("not a picture: " + path);
    std::rewind(file);
    FIBITMAP* header = FreeImage_LoadFromHandle(format, &io, file, FIF_LOAD_NOPIXELS);
    if (!header) throw std::runtime_error("not a picture: " + path);
    const unsigned headerWidth = FreeImage_GetWidth(header), headerHeight = FreeImage_GetHeight(header);
    FreeImage_Unload(header);
    checkSize(headerWidth, headerHeight);
    std::rewind(file);
    FIBITMAP* decoded = FreeImage_LoadFromHandle(format, &io, file, 0);
    if (!decoded) throw std::runtime_error("decoding failed: " + path);
    int orientation = 1;
    FITAG* tag = nullptr;
    if (FreeImage_GetMetadata(FIMD_EXIF_MAIN, decoded, "Orientation", &tag) && tag &&
        FreeImage_GetTagType(tag) == FIDT_SHORT && FreeImage_GetTagCount(tag) >= 1)
        orientation = *static_cast<const uint16_t*>(FreeImage_GetTagValue(tag));
    FIBITMAP* bits = FreeImage_ConvertTo32Bits(decoded);
    FreeImage_Unload(decoded);
    if (!bits) throw std::runtime_error("decoding failed: " + path);
    Picture picture;
    picture.width = int(FreeImage_GetWidth(bits));
    picture.height = int(FreeImage_GetHeight(bits));
    try {
        checkSize(unsigned(picture.width), unsigned(picture.height));
        picture.pixels.resize(size_t(picture.width) * picture.height * 4);
    } catch (...) {
        FreeImage_Unload(bits);
        throw;
    }
    // FreeImage keeps its rows bottom-up, in B, G, R, A order on this machine.
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(picture.pixels.data() + size_t(y) * picture.width * 4, FreeImage_GetScanLine(bits, picture.height - 1 - y),
                    size_t(picture.width) * 4);
    FreeImage_Unload(bits);
    picture = premultiplied(std::move(picture));
    if (orientation == 3) picture = turned(picture, 2);
    else if (orientation == 6) picture = turned(picture, 3);
    else if (orientation == 8) picture = turned(picture, 1);
    return picture;
}

// Quarter turns counter-clockwise.
Picture turned(const Picture& in, int quarterTurns) {
    quarterTurns = ((quarterTurns % 4) + 4) % 4;
    if (quarterTurns == 0) return in;
    Picture out;
    out.opaque = in.opaque;
    out.width = quarterTurns == 2 ? in.width : in.height;
    out.height = quarterTurns == 2 ? in.height : in.width;
    out.pixels.resize(in.pixels.size());
    const auto* src = reinterpret_cast<const uint32_t*>(in.pixels.data());
    auto* dst = reinterpret_cast<uint32_t*>(out.pixels.data());
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            int ox, oy;
            if (quarterTurns == 1) ox = y, oy = in.width - 1 - x;
            else if (quarterTurns == 2) ox = in.width - 1 - x, oy = in.height - 1 - y;
            else ox = in.height - 1 - y, oy = x;
            dst[size_t(oy) * out.width + ox] = src[size_t(y) * in.width + x];
        }
    return out;
}

struct CacheEntry {
    std::string key;
    std::shared_ptr<const Picture> picture;
    uint64_t asked;  // the count of asks when it was asked for last
};

// Drops the oldest entries not among the last kHotAsks asked for while the cache holds more than limit
// bytes (the caller holds g_cacheMutex).
void trimCache(std::list<CacheEntry>& cache, size_t& bytes, uint64_t asks, size_t limit) {
    for (auto it = cache.end(); bytes > limit && it != cache.begin();) {
        --it;
        if (asks - it->asked < kHotAsks) continue;
        bytes -= it->picture->pixels.size();
        it = cache.erase(it);
    }
}

std::mutex g_cacheMutex;
std::list<CacheEntry> g_cache;  // most recent first
size_t g_cacheBytes = 0;
uint64_t g_asks = 0;

}  // namespace

std::string pathFromUri(const std::string& uri) {
    std::string rest;
    if (uri.rfind("file://", 0) == 0) rest = uri.substr(7);
    else if (!uri.empty() && uri[0] == '/') return uri;
    else return std::string();
    if (rest.empty() || rest[0] != '/') return std::string();  // a host part is not ours
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%' && i + 2 < rest.size() && hexValue(rest[i + 1]) >= 0 && hexValue(rest[i + 2]) >= 0) {
            path += char(hexValue(rest[i + 1]) * 16 + hexValue(rest[i + 2]));
            i += 2;
        } else {
            path += rest[i];
        }
    }
    return path;
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

static FILE* openRegularFile(const std::string& path) {
    // The open of a FIFO waits for a writer for ever, and even one that does not wait takes the writer's
    // data: anything but a regular file is no picture and is not opened. O_NONBLOCK and the check of
    // what was opened cover a file replaced in between.
    if (!isRegularFile(path)) throw std::runtime_error("not a regular file: " + path);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw std::runtime_error("not a regular file: " + path);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        throw std::runtime_error("cannot open " + path);
    }
    return file;
}

Picture decodePicture(const std::string& path, int minHeight) {
    FILE* file = openRegularFile(path);
    uint8_t magic[8] = {};
    const size_t got = std::fread(magic, 1, sizeof magic, file);
    std::rewind(file);
    Picture picture;
    int orientation = 1;
    try {
        if (got >= 3 && magic[0] == 0xFF && magic[1] == 0xD8) picture = decodeJpeg(file, nullptr, 0, minHeight, orientation);
        else if (got == 8 && std::memcmp(magic, "\x89PNG\r\n\x1a\n", 8) == 0) picture = decodePng(file);
        else picture = decodeWithFreeImage(file, path);
    } catch (...) {
        std::fclose(file);
        throw;
    }
    std::fclose(file);
    if (orientation == 3) picture = turned(picture, 2);
    else if (orientation == 6) picture = turned(picture, 3);
    else if (orientation == 8) picture = turned(picture, 1);
    return picture;
}

namespace {

// Decodes under way, so that renders of neighbouring frames wait for one decode instead of each
// starting their own.
std::map<std::string, std::shared_future<std::shared_ptr<const Picture>>> g_decoding;

// The prefetching workers, joined before the cache goes away at exit.
struct Prefetch {
    std::mutex mutex;
    std::list<std::pair<std::thread, std::shared_ptr<std::atomic<bool>>>> workers;
    ~Prefetch() {
        for (auto& worker : workers)
            if (worker.first.joinable()) worker.first.join();
    }
} g_prefetch;


std::shared_future<std::shared_ptr<const Picture>> startDecode(const std::string& key, const std::string& path,
                                                               int minHeight, std::unique_lock<std::mutex>& lock) {
    auto found = g_decoding.find(key);
    if (found != g_decoding.end()) return found->second;
    auto promise = std::make_shared<std::promise<std::shared_ptr<const Picture>>>();
    std::shared_future<std::shared_ptr<const Picture>> future = promise->get_future().share();
    g_decoding.emplace(key, future);
    // Room for the new picture before it is decoded: cold pictures go down to half the bound.
    trimCache(g_cache, g_cacheBytes, g_asks, kCacheBytes / 2);
    lock.unlock();
    try {
        auto shared = std::make_shared<const Picture>(decodePicture(path, minHeight));
        lock.lock();
        g_cache.push_front({key, shared, ++g_asks});
        g_cacheBytes += shared->pixels.size();
        trimCache(g_cache, g_cacheBytes, g_asks, kCacheBytes);
        promise->set_value(shared);
    } catch (...) {
        if (!lock.owns_lock()) lock.lock();
        promise->set_exception(std::current_exception());
    }
    g_decoding.erase(key);
    return future;
}

}  // namespace

std::shared_ptr<const Picture> loadPicture(const std::string& path, int minHeight) {
    const std::string key = path + '\n' + std::to_string(minHeight);
    std::unique_lock lock(g_cacheMutex);
    for (auto it = g_cache.begin(); it != g_cache.end(); ++it)
        if (it->key == key) {
            it->asked = ++g_asks;
            g_cache.splice(g_cache.begin(), g_cache, it);
            return it->picture;
        }
    auto found = g_decoding.find(key);
    std::shared_future<std::shared_ptr<const Picture>> future =
        found != g_decoding.end() ? found->second : startDecode(key, path, minHeight, lock);
    if (lock.owns_lock()) lock.unlock();
    return future.get();
}

void prefetchPicture(const std::string& path, int minHeight) {
    const std::string key = path + '\n' + std::to_string(minHeight);
    {
        std::lock_guard lock(g_cacheMutex);
        if (g_decoding.count(key)) return;
        for (const CacheEntry& entry : g_cache)
            if (entry.key == key) return;
    }
    // One worker per picture; it touches nothing but the cache.
    std::lock_guard lock(g_prefetch.mutex);
    for (auto it = g_prefetch.workers.begin(); it != g_prefetch.workers.end();)
        if (*it->second) {
            it->first.join();
            it = g_prefetch.workers.erase(it);
        } else {
            ++it;
        }
    auto done = std::make_shared<std::atomic<bool>>(false);
    g_prefetch.workers.emplace_back(std::thread([path, minHeight, done] {
        try {
            loadPicture(path, minHeight);
        } catch (...) {
        }
        *done = true;
    }), done);
}

std::shared_ptr<const Picture> turnAndCrop(const std::shared_ptr<const Picture>& picture, int quarterTurns,
                                           double cropX, double cropY, double cropWidth, double cropHeight) {
    const bool crops = cropWidth > 0 && cropHeight > 0 && (cropX > 0 || cropY > 0 || cropWidth < 1 || cropHeight < 1);
    if (quarterTurns % 4 == 0 && !crops) return picture;
    Picture t = turned(*picture, quarterTurns);
    if (!crops) return std::make_shared<const Picture>(std::move(t));
    const int x0 = std::clamp(int(std::lround(cropX * t.width)), 0, t.width - 1);
    const int y0 = std::clamp(int(std::lround(cropY * t.height)), 0, t.height - 1);
    const int w = std::clamp(int(std::lround(cropWidth * t.width)), 1, t.width - x0);
    const int h = std::clamp(int(std::lround(cropHeight * t.height)), 1, t.height - y0);
    Picture out;
    out.opaque = t.opaque;
    out.width = w;
    out.height = h;
    out.pixels.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        std::memcpy(out.pixels.data() + size_t(y) * w * 4, t.pixels.data() + (size_t(y0 + y) * t.width + x0) * 4,
                    size_t(w) * 4);
    return std::make_shared<const Picture>(std::move(out));
}

namespace {

uint32_t bigEndian32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

Picture decodePngBytes(const uint8_t* data, size_t size) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) throw std::runtime_error("PNG decoding failed");
    return finishPngRead(image);
}

// JNG as the editor writes pictures with alpha: the colour as a JPEG in JDAT chunks, the alpha as a
// grey JPEG in JDAA chunks (a PNG-coded alpha in IDAT is not written by anyone; such a picture is opaque).
Picture decodeJng(const uint8_t* data, size_t size) {
    std::vector<uint8_t> colour, alpha;
    size_t at = 8;
    while (at + 12 <= size) {
        const uint32_t length = bigEndian32(data + at);
        if (length > size - at - 12) throw std::runtime_error("JNG chunk beyond the data");
        const std::string type(reinterpret_cast<const char*>(data + at + 4), 4);
        const uint8_t* body = data + at + 8;
        if (type == "JDAT") colour.insert(colour.end(), body, body + length);
        else if (type == "JDAA") alpha.insert(alpha.end(), body, body + length);
        else if (type == "IEND") break;
        at += 12 + size_t(length);
    }
    if (colour.empty()) throw std::runtime_error("JNG without colour data");
    int orientation = 1;
    Picture picture = decodeJpeg(nullptr, colour.data(), colour.size(), 1 << 30, orientation);
    if (!alpha.empty()) {
        const Picture cover = decodeJpeg(nullptr, alpha.data(), alpha.size(), 1 << 30, orientation, true);
        if (cover.width == picture.width && cover.height == picture.height)
            for (size_t i = 0, n = size_t(picture.width) * picture.height; i < n; ++i) picture.pixels[i * 4 + 3] = cover.pixels[i];
        picture = premultiplied(std::move(picture));
    }
    return picture;
}

}  // namespace

Picture decodePictureBytes(const uint8_t* data, size_t size) {
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8) {
        int orientation = 1;
        return decodeJpeg(nullptr, data, size, 1 << 30, orientation);
    }
    if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) return decodePngBytes(data, size);
    if (size >= 8 && std::memcmp(data, "\x8bJNG\r\n\x1a\n", 8) == 0) return decodeJng(data, size);
    throw std::runtime_error("not a picture");
}

}  // namespace quillmere::core
