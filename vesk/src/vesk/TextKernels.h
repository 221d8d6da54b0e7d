// Block kernels of the text code: ASCII runs, surrogate-free runs and candidate search, for each
// instruction set. Every path gives the same answers as the scalar one; the fastest one the CPU runs
// is chosen once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vesk::textkernels {

constexpr size_t kSlack = 64;

enum class EPath { Scalar, Sse2, Avx2 };

struct SKernels {
    EPath path;
    const char* name;
    // Leading bytes below 0x80.
    size_t (*ascii8)(const uint8_t* s, size_t n);
    // Leading 16-bit units (unaligned, n units) below 0x80.
    size_t (*ascii16)(const uint8_t* s, size_t n);
    // Leading 16-bit units outside U+D800..U+DFFF.
    size_t (*plain16)(const uint8_t* s, size_t n);
    // The converters below answer how many leading units they converted and may write up to
    // kSlack bytes past the converted ones.
    // The leading ASCII bytes written as 16-bit units.
    size_t (*widen)(const uint8_t* s, size_t n, uint8_t* out);
    // The leading units below 0x80 written as bytes.
    size_t (*narrow)(const uint8_t* s, size_t n, uint8_t* out);
    // The leading ASCII bytes copied.
    size_t (*copyAscii)(const uint8_t* s, size_t n, uint8_t* out);
    // The first i with s[i] == a and s[i + gap] == b and i + gap < n; n when there is none.
    size_t (*find8)(const uint8_t* s, size_t n, uint8_t a, uint8_t b, size_t gap);
    // The same over 16-bit units (n units, unaligned).
    size_t (*find16)(const uint8_t* s, size_t n, uint16_t a, uint16_t b, size_t gap);
    // The characters of n bytes of UTF-8 (strict: no encoded surrogates) when they are all valid and
    // the last one ends at n; -1 otherwise. Null where the path has none.
    long (*utf8Count)(const uint8_t* s, size_t n, bool strict);
};

// Null when this build or this CPU cannot run the path.
const SKernels* kernelSet(EPath path);
// The fastest path this CPU runs.
const SKernels& active();

const SKernels& scalarKernels();
const SKernels* sse2Kernels();
const SKernels* avx2Kernels();

}  // namespace vesk::textkernels
