// The pixel loops of the compositor, each in a plain form and SSE2 and AVX2 forms chosen at run
// time. All give the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillmere::core::kernels {

// One output row of a bilinear warp from source rows row0 and row0 + 1 (row1): pixel i blends the
// texels at cols[i] and cols[i] + 1 with weight wx[i] (0…256) and the rows with wy (0…256).
// Every texel lies inside the source. Rounds each pass: (a·(256−w) + b·w + 128) >> 8.
using WarpRowFunction = void (*)(const uint8_t* row0, const uint8_t* row1, const int32_t* cols, const uint16_t* wx,
                                 int wy, uint8_t* out, int count);
// Premultiplied top over bottom, count pixels, into bottom.
using OverFunction = void (*)(const uint8_t* top, uint8_t* bottom, int count);
// The two passes of warpRow apart, so that a source row's horizontal pass serves every output row that
// reads it: spanRow makes warpRow's rounded row value of each pixel from one source row, blendRows
// mixes two such rows, byte by byte over bytes bytes, with weight wy. blendRows over spanRow of row0
// and row1 gives warpRow's bytes exactly. spanRow takes each pixel's weight as spanWeight(wx[i]), made once
// for all the rows of a warp.
using SpanRowFunction = void (*)(const uint8_t* row, const int32_t* cols, const uint32_t* weights, uint8_t* out, int count);
using BlendRowsFunction = void (*)(const uint8_t* top, const uint8_t* bottom, int wy, uint8_t* out, int bytes);
// One row of a picture box-filtered to half its size: output pixel i is the rounded mean, channel by
// channel, of pixels 2i and 2i + 1 of rows top and bottom: (a + b + c + d + 2) >> 2.
using HalveRowFunction = void (*)(const uint8_t* top, const uint8_t* bottom, uint8_t* out, int count);

// A weight wx (0…256) of spanRow: the right texel's weight in the high half, the left one's in the low.
inline uint32_t spanWeight(unsigned wx) { return (uint32_t(wx) << 16) | (256 - wx); }

struct Set {
    WarpRowFunction warpRow;
    OverFunction over;
    SpanRowFunction spanRow;
    BlendRowsFunction blendRows;
    HalveRowFunction halveRow;
    const char* name;
};

// Whether every pixel of bytes bytes (a multiple of 4) has alpha 255.
bool allOpaque(const uint8_t* pixels, size_t bytes);

// The fastest set the processor runs.
const Set& best();
const Set& plain();
// Null where the processor lacks the instructions.
const Set* sse2();
const Set* avx2();

}  // namespace quillmere::core::kernels
