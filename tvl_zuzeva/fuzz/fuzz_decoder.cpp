// libFuzzer target over the stream reader and the decoder: the input is the
// file; its first byte picks the source's abilities and the reading pattern.
#include "decoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace zuzeva;

namespace {

// pos stays between 0 and size: reads are cut to what is left, and seeks outside the range are
// refused.
struct Source {
    const uint8_t* data;
    size_t size;
    int64_t pos;
};

int sourceRead(void* c, void* b, int n)
{
    auto* s = static_cast<Source*>(c);
    int64_t left = static_cast<int64_t>(s->size) - s->pos;
    int k = static_cast<int>(std::clamp<int64_t>(left, 0, n));
    if (k) std::memcpy(b, s->data + s->pos, static_cast<size_t>(k));
    s->pos += k;
    return k;
}

bool sourceSeek(void* c, int64_t p)
{
    auto* s = static_cast<Source*>(c);
    // A position equal to size is allowed; the next read then returns 0, which means the end.
    if (p < 0 || p > static_cast<int64_t>(s->size)) return false;
    s->pos = p;
    return true;
}

int64_t sourceLength(void* c)
{
    return static_cast<int64_t>(static_cast<Source*>(c)->size);
}

int64_t sourcePosition(void* c)
{
    return static_cast<Source*>(c)->pos;
}

}  // namespace

// Bits 1 and 2 of the mode offer seeking and length, 4 mixes in skips, the next two bits choose
// the buffer size, and 32 adds seeks. Mode 13 (8 + 4 + 1) can seek, has no length, skips and uses
// size 6.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const uint8_t mode = data[0];
    Source src{data + 1, size - 1, 0};
    DecoderCallbacks cb{sourceRead, (mode & 1) ? sourceSeek : nullptr, (mode & 2) ? sourceLength : nullptr,
                        sourcePosition};
    MPADecoder* d = nullptr;
    if (createDecoderWithCallbacks(&d, &cb, &src, kInterfaceVersion) != ZUZEVA_OK) return 0;
    DecoderInfo info{};
    getOutputFormat(d, &info);
    std::vector<unsigned char> buf(16384);
    // Size 6 is no multiple of a 4-byte stereo sample frame, and 1 can't hold any sample frame.
    const int sizes[4] = {16384, 6, 4608, 1};
    int bytes = 0;
    // The cap bounds the time spent on one input.
    for (int i = 0, r = ZUZEVA_OK; r == ZUZEVA_OK && i < 4000; ++i) {
        if ((mode & 4) && i % 7 == 3) {
            r = decodeAudio(d, nullptr, 0, &bytes);  // skip
        } else {
            r = decodeAudio(d, buf.data(), sizes[(mode >> 3) & 3], &bytes);
        }
        if (bytes > 16384) __builtin_trap();
        int64_t ms;
        getPosition(d, &ms);
    }
    if (mode & 32) {
        // Covers the start, the middle and a time past the end.
        const int64_t times[3] = {0, info.duration / 2, info.duration + 1000};
        for (int64_t t : times) {
            if (seekToTime(d, t) != ZUZEVA_OK) continue;
            for (int i = 0; i < 50 && decodeAudio(d, buf.data(), 16384, &bytes) == ZUZEVA_OK; ++i) {
            }
        }
    }
    destroyDecoder(d);
    return 0;
}
