// Two-input wipe filter: rows above the moving boundary come from input 1.
#include "vandrel/mfilter.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// State shared by the calls below. It comes from calloc, so null inputs, a null output and an
// empty lastError are its starting values. The record owns output; the input pictures belong to
// the caller and must stay alive while frames are read from them.
struct MFilterInfoStore {
    const unsigned char* input[2];
    int inputStride[2];
    int width;
    int height;
    unsigned char* output;
    double duration;
    char lastError[512];
    // Size the output buffer was made for.
    int outputWidth;
    // Compared with width and height before a frame is written, so a size changed after
    // mfilter_open cannot overrun the buffer.
    int outputHeight;
};

namespace {

// Stores the reason and yields -1, so callers can return its result directly. The text stays until
// the next failure, since success does not clear it.
int fail(MFilterInfoStore* s, const char* message)
{
    std::snprintf(s->lastError, sizeof s->lastError, "%s", message);
    return -1;
}

const char* skipSpace(const char* p)
{
    while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
    return p;
}

// Decimal numbers in the "C" notation whatever the locale; malformed text reads as 0.
double readDouble(const char* text)
{
    // std::from_chars takes neither leading white space nor a plus sign, so both are skipped
    // first. It stops at the first character that does not fit: "2,5" reads as 2.
    const char* p = skipSpace(text);
    if (*p == '+') ++p;
    double v = 0;
    if (std::from_chars(p, p + std::strlen(p), v).ec != std::errc()) return 0;
    return v;
}

int readInt(const char* text)
{
    const char* p = skipSpace(text);
    if (*p == '+') ++p;
    int v = 0;
    // A number beyond the range of int also reads as 0; it is not clipped.
    if (std::from_chars(p, p + std::strlen(p), v).ec != std::errc()) return 0;
    return v;
}

// Bytes of the output buffer: (width * height + 1) * 4; false when that or a
// row's stride does not fit.
bool outputBytes(int width, int height, size_t* bytes)
{
    // The bound on width keeps width * 4, handed out as an int stride, from overflowing.
    if (width < 0 || height < 0 || width > INT_MAX / 4) return false;
    uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    // Both factors are below 2^31, so the 64-bit product cannot wrap. The extra pixel makes a 0 x
    // 0 picture ask for 4 bytes, so a null from calloc can only mean failure.
    if (pixels > (SIZE_MAX / 4) - 1) return false;
    *bytes = static_cast<size_t>((pixels + 1) * 4);
    return true;
}

// One row's bytes. glibc copies a few kilobytes with rep movsb, which some processors run at a
// fraction of their bandwidth; plain vector moves do not have that slow path.
void copyRow(unsigned char* out, const unsigned char* src, size_t n)
{
    size_t i = 0;
#if defined(__SSE2__)
    // Whole blocks of 64 bytes: a row of 17 pixels has 68, so one pass here and 4 bytes for memcpy
    // below. Unaligned loads and stores are used because a row may start at any address.
    for (; i + 64 <= n; i += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 48));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 16), b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 32), c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 48), d);
    }
#endif
    if (i < n) std::memcpy(out + i, src + i, n - i);
}

// Copies rows first..end-1 of width pixels from src (rows stride bytes apart) to out.
void mfilterCopyRows(int first, int end, int width, const unsigned char* src, int stride, unsigned char* out)
{
    // Output rows are packed, whatever the source stride. The source offset is computed in a
    // signed type so that a negative stride steps backwards through memory.
    const size_t row = static_cast<size_t>(width) * 4;
    for (int i = first < 0 ? 0 : first; i < end; ++i)
        copyRow(out + static_cast<size_t>(i) * row, src + static_cast<std::ptrdiff_t>(i) * stride, row);
}

}  // namespace

extern "C" {

MFILTER_API int mfilter_initInfoStore(MFilterInfoStore** out)
{
    if (!out) return -1;
    auto* s = static_cast<MFilterInfoStore*>(std::calloc(1, sizeof(MFilterInfoStore)));
    *out = s;
    if (!s) return 0;
    // -1 marks a size not yet set; 0 could not, because it is an accepted size.
    s->width = s->height = -1;
    s->outputWidth = s->outputHeight = -1;
    s->duration = -1.0;
    return 0;
}

MFILTER_API int mfilter_setParam(MFilterInfoStore* s, const char* name, const char* value)
{
    if (!s) return -1;
    if (!name || !value) return fail(s, "vandrel: parameter name or value is NULL");
    if (std::strcmp(name, "duration") == 0) {
        s->duration = readDouble(value);
    } else if (std::strcmp(name, "width") == 0 || std::strcmp(name, "height") == 0) {
        int v = readInt(value);
        // Only two names reach this point, so the first letter tells them apart.
        int& field = name[0] == 'w' ? s->width : s->height;
        if (v != field) {
            // Inputs were checked against the old size.
            s->input[0] = s->input[1] = nullptr;
            field = v;
        }
    }
    return 0;
}

MFILTER_API int mfilter_open(MFilterInfoStore* s)
{
    if (!s) return -1;
    if (s->width < 0 || s->height < 0)
        return fail(s, "vandrel: image width and height have not been set before open");
    if (s->output && s->outputWidth == s->width && s->outputHeight == s->height) return 0;
    size_t bytes = 0;
    if (!outputBytes(s->width, s->height, &bytes)) return fail(s, "vandrel: image width and height are too large");
    // The size changed since an earlier open: the buffer is made anew.
    std::free(s->output);
    // Cleared before the allocation: if calloc fails, no dangling pointer is left and
    // mfilter_beginReadFrame reports the filter as not opened.
    s->output = nullptr;
    s->outputWidth = s->outputHeight = -1;
    auto* buffer = static_cast<unsigned char*>(std::calloc(1, bytes));
    if (!buffer) return fail(s, "vandrel: out of memory for the output image");
    s->output = buffer;
    s->outputWidth = s->width;
    s->outputHeight = s->height;
    return 0;
}

MFILTER_API int mfilter_setInputImage(MFilterInfoStore* s, int index, int format, int flags, int width, int height,
                                      const void* pixels, int stride)
{
    if (!s) return -1;
    if (index != 0 && index != 1) return fail(s, "vandrel: index can only be 0 or 1 for this filter");
    // Checked against the size from mfilter_setParam, not the opened one, so inputs may be given
    // before mfilter_open.
    if (width != s->width || height != s->height)
        return fail(s, "vandrel: input image has other dimensions than previous settings");
    if (!pixels) return fail(s, "vandrel: input image is NULL");
    s->input[index] = static_cast<const unsigned char*>(pixels);
    s->inputStride[index] = stride;
    return 0;
}

MFILTER_API int mfilter_beginReadFrame(MFilterInfoStore* s, double t, void** pixels, int* stride)
{
    if (!s) return -1;
    if (!pixels || !stride) return fail(s, "vandrel: output pointers are NULL");
    if (!s->output) return fail(s, "vandrel: the filter has not been opened");
    if (s->outputWidth != s->width || s->outputHeight != s->height)
        return fail(s, "vandrel: image width and height have changed since open");
    if (!s->input[0] || !s->input[1]) return fail(s, "vandrel: input image is NULL");
    const int width = s->width;
    const int height = s->height;
    // Number of rows from input 1: t = 0.999, duration 2 and height 100 give 49.95, cut to 49.
    double v = std::trunc(t / s->duration * height);
    // Converting a NaN or a value outside int's range is undefined, so both become INT_MIN, which
    // shows input 0 in all rows. With duration 0, t = 0 gives a NaN and t = 1 an infinity.
    int n = v >= static_cast<double>(INT_MIN) && v <= static_cast<double>(INT_MAX) ? static_cast<int>(v) : INT_MIN;
    int k = n < height ? n : height;
    mfilterCopyRows(0, k, width, s->input[1], s->inputStride[1], s->output);
    // The two ranges meet at the boundary, so each row is written once and nothing of an earlier
    // frame remains.
    mfilterCopyRows(k < 0 ? 0 : k, height, width, s->input[0], s->inputStride[0], s->output);
    *pixels = s->output;
    *stride = width * 4;
    return 0;
}

MFILTER_API int mfilter_endReadFrame(MFilterInfoStore* s)
{
    // The record is not touched, so null is accepted and the output stays readable.
    return 0;
}

MFILTER_API int mfilter_nextFrame(MFilterInfoStore* s)
{
    return mfilter_endReadFrame(s);
}

MFILTER_API int mfilter_getInputCount(MFilterInfoStore* s)
{
    return 2;
}

MFILTER_API const char* mfilter_getLastError(MFilterInfoStore* s)
{
    // Points into the record, so the text must not be used after the release.
    return s ? s->lastError : "vandrel: no filter record";
}

MFILTER_API int mfilter_releaseInfoStore(MFilterInfoStore* s)
{
    if (!s) return -1;
    std::free(s->output);
    std::free(s);
    return 0;
}

}  // extern "C"
