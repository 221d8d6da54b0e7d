// The pixel loops of the compositor, each in a plain form and SSE2 and AVX2 forms chosen at run
// time. All give the same bytes.
#pragma once

#include <cstdint>

namespace quillmere::core::kernels {

// One output row of a bilinear warp from source rows row0 and row0 + 1 (row1): pixel i blends the
// texels at cols[i] and cols[i] + 1 with weight wx[i] (0…256) and the rows with wy (0…256).
// Every texel lies inside the source. Rounds each pass: (a·(256−w) + b·w + 128) >> 8.
using WarpRowFunction = void (*)(const uint8_t* row0, const uint8_t* row1, const int32_t* cols, const uint16_t* wx,
                                 int wy, uint8_t* out, int count);
// Premultiplied top over bottom, count pixels, into bottom.
using OverFunction = void (*)(const uint8_t* top, uint8_t* bottom, int count);

struct Set {
    WarpRowFunction warpRow;
    OverFunction over;
    const char* name;
};

// The fastest set the processor runs.
const Set& best();
const Set& plain();
// Null where the processor lacks the instructions.
const Set* sse2();
const Set* avx2();

}  // namespace quillmere::core::kernels
