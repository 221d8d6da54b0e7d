// Whole-text paths of the five built-in encodings: conversion between them and measuring runs of
// valid characters, without a virtual call per character. Each gives exactly what the per-character
// operations of the encodings give.
#pragma once

#include <cstdint>
#include <string>

#include "vesk/TextKernels.h"

namespace vesk::textbulk {

// A terminated text in a buffer from new[] that the receiver adopts.
struct SConverted {
    uint8_t* bytes = nullptr;
    int byteLength = 0;
    int chars = 0;
};

// Whether id is one of the five built-in encodings.
bool isBuiltIn(uint32_t id);

// The len bytes at src in encoding from, re-encoded into encoding to by the conversion rule: invalid
// source bytes are skipped, characters the target cannot store are dropped, a terminator follows.
// False (nothing allocated) when either encoding is not built in.
bool convert(uint32_t from, const uint8_t* src, int len, uint32_t to, SConverted& out,
             const textkernels::SKernels& k = textkernels::active());

// Appends the UTF-8 form of the text by the same rule; false (out unchanged) when from is not built in.
bool appendUTF8(uint32_t from, const uint8_t* src, int len, std::string& out);

// The number of characters in [from, to) of a text when decoding from `from` skips nothing and the
// last character ends exactly at `to`; -1 otherwise. Code-page text must hold no byte escapes.
int cleanCount(uint32_t id, const uint8_t* buf, int from, int to,
               const textkernels::SKernels& k = textkernels::active());

// The first byte offset >= from (a multiple of the unit size from there) where the len bytes of
// needle occur in buf[from, end); -1 when they do not. unit is 1 or 2; len a multiple of it, > 0.
int findBytes(const uint8_t* buf, int from, int end, const uint8_t* needle, int len, int unit,
              const textkernels::SKernels& k = textkernels::active());

}  // namespace vesk::textbulk
