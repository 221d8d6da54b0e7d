// The JPEG loader: pixels as libjpeg decodes them, colour layouts, truncated and damaged files.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>

extern "C" {
#include <jpeglib.h>
}

#include "imagecodec_support.h"
#include "vesk/Exception.h"
#include "vesk/gui/JpegLoader.h"

using namespace vesk;
using namespace vesk::gui;
using namespace codectest;
using vesk::gui::format::jpg::CJPGLoader;

namespace {

// Rows lie one after another without padding, so pixels holds width * height * components bytes:
// 33 x 17 in three components is 1683.
struct Reference {
    int width = 0, height = 0, components = 0;
    Bytes pixels;
};

// libjpeg's own decoding with its defaults, straight from memory.
Reference decodeWithLibjpeg(const Bytes& file) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    // jpeg_std_error installs a fatal-error handler that ends the process, so this helper is meant
    // for files libjpeg can decode. err must be in place before jpeg_create_decompress, which can
    // itself report errors, and must outlive cinfo.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    // libjpeg reads this memory without copying it, so file has to stay alive and unchanged until
    // decoding is finished.
    jpeg_mem_src(&cinfo, file.data(), (unsigned long)file.size());
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    // jpeg_start_decompress settles the output size and component count, so they are read after
    // it.
    Reference r{int(cinfo.output_width), int(cinfo.output_height), cinfo.output_components, {}};
    const size_t stride = size_t(r.width) * size_t(r.components);
    r.pixels.resize(stride * size_t(r.height));
    // jpeg_read_scanlines moves output_scanline on by the rows it delivered, which both ends the
    // loop and gives the next row its offset. jpeg_finish_decompress raises an error if rows are
    // left unread.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = r.pixels.data() + cinfo.output_scanline * stride;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return r;
}

// A JPEG written by libjpeg from raw pixels (for the progressive and CMYK cases that ffmpeg does not write).
Bytes encodeWithLibjpeg(int width, int height, int components, J_COLOR_SPACE space, const Bytes& pixels,
                        bool progressive) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    // Given a null pointer and a zero size, libjpeg allocates the output buffer itself and
    // replaces it as the file grows. The buffer belongs to the caller afterwards, hence the free
    // below.
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    // The defaults are derived from in_color_space, so that is set first. They also reset quality
    // and scan layout, so those two calls come after.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(pixels.data()) + size_t(cinfo.next_scanline) * size_t(width * components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // out and outSize are final once jpeg_finish_compress has flushed the last bytes.
    Bytes file(out, out + outSize);
    free(out);
    return file;
}

// A result of another kind fails the expectation here without stopping the calling test: the
// caller gets null and checks it with ASSERT_TRUE before touching the image.
P<IRGBAImage> loadBytes(const Bytes& file) {
    CJPGLoader loader;
    P<IImage> image = loader.load(memoryStream(file, "memory:///x.jpg"), {});
    auto* rgba = dynamicCast<IRGBAImage>(image.get());
    EXPECT_NE(rgba, nullptr);
    P<IRGBAImage> result;
    result = rgba;
    return result;
}

// The name serves as file name and as test name, so it must be unique and made of letters and
// digits. A name containing "444" also switches on the comparison with ffmpeg's decoding.
struct FfmpegCase {
    const char* name;
    const char* source;
    std::vector<std::string> args;
    int components;
};

class JpegFromFfmpeg : public testing::TestWithParam<FfmpegCase> {};

// Colour and grey files of odd sizes load with libjpeg's pixels and lie within ±2 of ffmpeg's decoding.
TEST_P(JpegFromFfmpeg, MatchesLibjpegAndFfmpeg) {
    const FfmpegCase& c = GetParam();
    const std::string file = path(std::string(c.name) + ".jpg");
    ASSERT_TRUE(ffmpegWrite(c.source, c.args, file));
    const Bytes bytes = readFile(file);
    P<IRGBAImage> image = loadBytes(bytes);
    ASSERT_TRUE(image);
    const Reference ref = decodeWithLibjpeg(bytes);
    EXPECT_EQ(image->getSize(), (CImageSize{ref.width, ref.height}));
    EXPECT_EQ(ref.components, c.components);
    EXPECT_EQ(image->getRGBAPixelFormat()->getBitsPerPixel(), 8 * c.components);
    EXPECT_EQ(image->getRGBAPixelFormat()->getAlphaBits(), 0);
    // A blue shift of 16 puts blue in the third byte from the lowest, which fits libjpeg's R, G, B
    // order and lets the raw bytes be compared directly.
    EXPECT_EQ(image->getRGBAPixelFormat()->getBlueShift(), 16);
    EXPECT_EQ(pixelsOf(*image), ref.pixels);
    if (std::string(c.name).find("444") != std::string::npos) {
        // Without chroma subsampling only the inverse transforms differ.
        EXPECT_LE(maxDifference(pixelsOf(*image), ffmpegDecode(file, "rgb24")), 2);
    }
}

// The sizes leave partly filled 8 x 8 blocks at the edges: 33 = 4 * 8 + 1, 17 = 2 * 8 + 1, 31 = 3
// * 8 + 7, and 3 x 5 is smaller than one block.
INSTANTIATE_TEST_SUITE_P(
    Jpeg, JpegFromFfmpeg,
    testing::Values(FfmpegCase{"colour420", "testsrc=size=33x17:duration=1", {"-frames:v", "1"}, 3},
                    FfmpegCase{"colour444", "testsrc=size=31x9:duration=1",
                               {"-frames:v", "1", "-pix_fmt", "yuvj444p", "-q:v", "2"}, 3},
                    FfmpegCase{"small444", "testsrc=size=3x5:duration=1",
                               {"-frames:v", "1", "-pix_fmt", "yuvj444p"}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Repeatable pixels without randomness. The cast keeps the low eight bits: i = 5 gives 35 ^ 1 =
// 34, and i = 40 gives 280 ^ 8 = 272, stored as 16.
Bytes gradient(int width, int height, int components) {
    Bytes pixels(size_t(width * height * components));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t((i * 7) ^ (i / 5));
    return pixels;
}

// Grey files give one byte per pixel.
TEST(JpegLoader, GreyFileLoadsAsEightBitImage) {
    // 17 x 33 spills one column and one row into a new block; 1 x 1 is the smallest image there
    // is.
    for (CImageSize size : {CImageSize{17, 33}, CImageSize{1, 1}}) {
        const Bytes file = encodeWithLibjpeg(size.width, size.height, 1, JCS_GRAYSCALE,
                                             gradient(size.width, size.height, 1), false);
        const std::string name = path("grey.jpg");
        writeFile(name, file);
        P<IRGBAImage> image = loadBytes(file);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->getSize(), size);
        EXPECT_EQ(image->getRGBAPixelFormat()->getBitsPerPixel(), 8);
        // The single grey channel is reported as red.
        EXPECT_EQ(image->getRGBAPixelFormat()->getRedBits(), 8);
        EXPECT_EQ(pixelsOf(*image), decodeWithLibjpeg(file).pixels);
        EXPECT_LE(maxDifference(pixelsOf(*image), ffmpegDecode(name, "gray")), 2);
    }
}

// A progressive file spreads the coefficients over several scans, so rows are not final until the
// later scans have been read.
TEST(JpegLoader, ProgressiveFileLoadsAsLibjpegDecodesIt) {
    const Bytes file = encodeWithLibjpeg(37, 23, 3, JCS_RGB, gradient(37, 23, 3), true);
    P<IRGBAImage> image = loadBytes(file);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getSize(), (CImageSize{37, 23}));
    EXPECT_EQ(pixelsOf(*image), decodeWithLibjpeg(file).pixels);
}

// Four-component files: the colour is multiplied by the black and the fourth byte becomes 0xFF.
TEST(JpegLoader, CmykBecomesColourTimesBlack) {
    // One colour throughout keeps the lossy coding within about one step of the input, which the
    // last two expectations rely on.
    Bytes pixels;
    for (int i = 0; i < 16 * 16; ++i) pixels.insert(pixels.end(), {255, 0, 255, 128});
    const Bytes file = encodeWithLibjpeg(16, 16, 4, JCS_CMYK, pixels, false);
    const Reference ref = decodeWithLibjpeg(file);
    P<IRGBAImage> image = loadBytes(file);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getRGBAPixelFormat()->getBitsPerPixel(), 32);
    const Bytes got = pixelsOf(*image);
    ASSERT_EQ(got.size(), ref.pixels.size());
    for (size_t i = 0; i < got.size(); i += 4) {
        const double k = ref.pixels[i + 3] / 255.0;
        // The conversion to int drops the fraction, so the order of the floating-point steps can
        // decide a result close to a whole number.
        for (int c = 0; c < 3; ++c) EXPECT_EQ(got[i + c], uint8_t(int(ref.pixels[i + c] / 255.0 * 255.0 * k)));
        EXPECT_EQ(got[i + 3], 0xFF);
    }
    // The loop compares with libjpeg's output; these two tie the result to the input: 255 * 128 /
    // 255 = 128, and 0 stays 0.
    EXPECT_NEAR(got[0], 128, 1);
    EXPECT_NEAR(got[1], 0, 1);
}

// ffmpeg runs on the first call and the bytes are kept for later ones. Callers receive a copy, so
// a test may damage its own without affecting another.
Bytes colourFile() {
    static Bytes file = [] {
        const std::string name = path("truncate-source.jpg");
        EXPECT_TRUE(ffmpegWrite("testsrc=size=64x48:duration=1", {"-frames:v", "1"}, name));
        return readFile(name);
    }();
    return file;
}

// A truncated file decodes to the end of what is there; the rows before the cut are the full file's.
TEST(JpegLoader, TruncatedFileDecodesWhatIsThere) {
    const Bytes full = colourFile();
    const Reference ref = decodeWithLibjpeg(full);
    // Dropping three bytes removes the two-byte end marker and one byte before it. The fixed cut
    // of 700 needs a source file at least that long.
    for (size_t keep : {full.size() / 2, full.size() - 3, size_t(700)}) {
        SCOPED_TRACE(keep);
        const Bytes cut(full.begin(), full.begin() + std::ptrdiff_t(keep));
        P<IRGBAImage> image = loadBytes(cut);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->getSize(), (CImageSize{64, 48}));
        // A cut shorter than half the file may end before the compared rows, so it is held to the
        // image size alone.
        if (keep < full.size() / 2) continue;
        const Bytes got = pixelsOf(*image);
        // 64 * 3 * 16 = 3072 bytes are the top 16 of 48 rows.
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + 64 * 3 * 16, ref.pixels.begin()));
    }
}

// A memory stream is decoded where its bytes lie, from where the stream stands; a stream without bytes
// in memory is read through the loader's buffer. Both give libjpeg's pixels, whole or cut short.
TEST(JpegLoader, MemoryAndForwardStreamsGiveTheSamePixels) {
    const Bytes small = colourFile();
    const std::string name = path("big-source.jpg");
    ASSERT_TRUE(ffmpegWrite("testsrc2=size=1280x720:duration=1,noise=alls=60:allf=t", {"-frames:v", "1", "-q:v", "1"}, name));
    const Bytes big = readFile(name);
    // Noise and the high quality setting keep the file above 64 KiB, so reading it through a
    // buffer of that size or less takes more than one fill.
    ASSERT_GT(big.size(), size_t(64 * 1024));
    for (const Bytes* file : {&small, &big}) {
        const Reference ref = decodeWithLibjpeg(*file);
        const Bytes cut(file->begin(), file->begin() + std::ptrdiff_t(file->size() * 3 / 4));
        // One loader serves every stream in this round, so state left by one load would show in
        // the next.
        CJPGLoader loader;
        SCOPED_TRACE(file->size());
        // Whole, after a prefix the stream has already passed, and cut short.
        P<CMemoryIOStream> whole = memoryStream(*file);
        Bytes prefixed{1, 2, 3, 4, 5};
        prefixed.insert(prefixed.end(), file->begin(), file->end());
        P<CMemoryIOStream> afterPrefix = memoryStream(prefixed);
        // The stream now stands at offset 5. Decoding from the start of its memory would meet 1, 2
        // instead of the JPEG signature.
        afterPrefix->skipFully(5);
        for (P<IInStream> stream : {P<IInStream>(whole), P<IInStream>(afterPrefix),
                                    P<IInStream>(create<CForwardStream>(*file))}) {
            P<IImage> image = loader.load(stream, {});
            auto* rgba = dynamicCast<IRGBAImage>(image.get());
            ASSERT_TRUE(rgba);
            EXPECT_EQ(image->getSize(), (CImageSize{ref.width, ref.height}));
            EXPECT_EQ(pixelsOf(*rgba), ref.pixels);
        }
        // Decoding in place must still leave the stream at its end, as reading it would have done.
        EXPECT_EQ(whole->getPosition(), whole->getSize());
        // The cut versions are compared with each other, not with ref. The temporary image lives
        // until the end of the full expression, long enough for pixelsOf to copy from it.
        const Bytes fromMemory = pixelsOf(*dynamicCast<IRGBAImage>(loader.load(memoryStream(cut), {}).get()));
        const Bytes fromForward =
            pixelsOf(*dynamicCast<IRGBAImage>(loader.load(create<CForwardStream>(cut), {}).get()));
        EXPECT_EQ(fromMemory, fromForward);
    }
}

// The search begins after the two-byte start marker, so a hit is at least 2 and 0 can stand for
// "not found". It scans plain bytes, and the first matching pair wins.
size_t findMarker(const Bytes& file, uint8_t marker) {
    for (size_t i = 2; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == marker) return i;
    return 0;
}

// Files libjpeg cannot decode stop the load with the loader's errors; the process goes on.
TEST(JpegLoader, DamagedFilesRaiseTheLoadersErrors) {
    const Bytes full = colourFile();
    const size_t sof = findMarker(full, 0xC0);
    ASSERT_NE(sof, 0u);

    Bytes noComponents = full;
    // Offsets within the frame segment: marker at 0, length at 2, precision at 4, height at 5,
    // width at 7, component count at 9.
    noComponents[sof + 9] = 0;  // component count
    Bytes badTable = full;
    // The byte after marker and length holds the class in its upper half and the id in its lower:
    // 0x7F means class 7, where 0 and 1 exist, and id 15, where 0 to 3 do.
    badTable[findMarker(full, 0xC4) + 4] = 0x7F;  // Huffman table class and id
    // The file ends right after the frame segment's length field, before any of its contents.
    Bytes header(full.begin(), full.begin() + std::ptrdiff_t(sof + 4));
    Bytes huge = full;
    // 0xFFDC is 65500, the largest side libjpeg itself accepts, so the header passes there. At
    // three bytes per pixel the image would need about 12.9 GB, and the error is a different one
    // from that for damaged data.
    huge[sof + 5] = 0xFF;  // 65500 x 65500
    huge[sof + 6] = 0xDC;
    huge[sof + 7] = 0xFF;
    huge[sof + 8] = 0xDC;

    CJPGLoader loader;
    for (const Bytes* file : {&noComponents, &badTable, &header})
        EXPECT_THROW(loader.load(memoryStream(*file), {}), CFileCorruptedError);
    EXPECT_THROW(loader.load(memoryStream(huge), {}), CFileFormatNotSupportedError);
    // A stream that cannot be marked is handed to libjpeg without the signature test.
    EXPECT_THROW(loader.tryLoad(create<CForwardStream>(Bytes{}), {}), CFileCorruptedError);
}

// For data that is not a JPEG, tryLoad returns null where load throws. The inputs cover no bytes,
// one byte, a wrong first byte, and a right first byte with a wrong second.
TEST(JpegLoader, SignatureTestRefusesOtherData) {
    CJPGLoader loader;
    EXPECT_FALSE(loader.tryLoad(memoryStream({}), {}));
    EXPECT_FALSE(loader.tryLoad(memoryStream({0xFF}), {}));
    EXPECT_FALSE(loader.tryLoad(memoryStream({0x89, 'P', 'N', 'G'}), {}));
    EXPECT_FALSE(loader.tryLoad(memoryStream({0xFF, 0xD9, 0, 0}), {}));
    EXPECT_THROW(loader.load(memoryStream({'G', 'I', 'F'}), {}), CFileFormatNotSupportedError);
}

TEST(JpegLoader, ExtensionsAndUris) {
    CJPGLoader loader;
    P<IConstEnum> extensions = loader.getFileExtensions();
    std::vector<std::string> names;
    while (extensions->hasMore()) names.push_back(String(const_cast<IString*>(dynamicCast<IString>(extensions->nextConst().get()))).toStdString());
    EXPECT_EQ(names, (std::vector<std::string>{".jpg", ".jpeg"}));

    // The contents are a valid JPEG under each name, so a refusal comes from the extension: upper
    // case matches, .jpe does not.
    writeFile(path("UPPER.JPG"), colourFile());
    writeFile(path("other.jpe"), colourFile());
    P<IURI> upper = uriFromPath(String::fromStdString(path("UPPER.JPG")));
    P<IURI> other = uriFromPath(String::fromStdString(path("other.jpe")));
    // The extension is an accepted one, so the load gets past the name check and fails on the
    // absent file.
    P<IURI> missing = uriFromPath(String::fromStdString(path("missing.jpeg")));
    P<IImage> image = loader.tryLoad(*upper, {});
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getSize(), (CImageSize{64, 48}));
    EXPECT_FALSE(loader.tryLoad(*other, {}));
    // An accepted extension followed by one more letter: a prefix match is not enough.
    writeFile(path("longer.jpgx"), colourFile());
    EXPECT_FALSE(loader.tryLoad(*uriFromPath(String::fromStdString(path("longer.jpgx"))), {}));
    EXPECT_THROW(loader.load(*other, {}), CFileFormatNotSupportedError);
    EXPECT_THROW(loader.load(*missing, {}), CFileNotFoundError);
}

}  // namespace
