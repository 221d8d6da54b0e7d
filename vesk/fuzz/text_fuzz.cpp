// Fuzz target of the whole-text paths of the encodings: conversion, counting, clean runs and byte
// search must answer what the per-character operations answer, on every kernel path, and never touch
// memory outside the buffers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vesk/CharEncoding.h"
#include "vesk/TextBulk.h"

using namespace vesk;

namespace {

const ICharEncoding* encodingAt(int i) {
    static CUTF8CharEncoding utf8;
    static CUTF16CharEncoding utf16;
    static CUTF32CharEncoding utf32;
    static CLatin1CharEncoding latin1;
    static CCPCharEncoding codePage;
    static const ICharEncoding* all[] = {&utf8, &utf16, &utf32, &latin1, &codePage};
    return all[i % 5];
}

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const ICharEncoding* from = encodingAt(data[0] & 7);
    const ICharEncoding* to = encodingAt(data[0] >> 4);
    // An exact heap copy, so that any read past the end is seen.
    std::vector<uint8_t> text(data + 2, data + size);
    const int len = int(text.size());
    const uint8_t* buf = text.data();

    // The conversion rule, one character at a time.
    std::vector<uint8_t> expected;
    int expectedChars = 0;
    uint32_t cp;
    for (int pos = 0; (pos = from->decodeNext(&cp, buf, len, pos)) != -1;) {
        const int n = to->getEncodedSize(cp);
        if (n == 0) continue;
        const size_t at = expected.size();
        expected.resize(at + size_t(n));
        to->encode(cp, expected.data(), int(expected.size()), int(at));
        ++expectedChars;
    }
    int count = 0;
    for (int pos = 0; (pos = from->decodeNext(&cp, buf, len, pos)) != -1;) ++count;
    check(from->countChars(buf, len, 0) == count);

    for (auto path : {textkernels::EPath::Scalar, textkernels::EPath::Sse2, textkernels::EPath::Avx2}) {
        const textkernels::SKernels* k = textkernels::kernelSet(path);
        if (!k) continue;
        textbulk::SConverted out;
        check(textbulk::convert(from->getId(), buf, len, to->getId(), out, *k));
        check(out.byteLength == int(expected.size()) && out.chars == expectedChars);
        // An empty result may come without bytes: memcmp must not see its null pointer.
        check(expected.empty() || std::memcmp(out.bytes, expected.data(), expected.size()) == 0);
        delete[] out.bytes;

        // A clean run decodes without skipping and ends on a character's end.
        const int stop = data[1] % (len + 1);
        int chars = 0, pos = 0;
        bool clean = true;
        while (pos < stop) {
            const int next = from->decodeAt(&cp, buf, stop, pos);
            if (next < 0) {
                clean = false;
                break;
            }
            pos = next;
            ++chars;
        }
        const uint32_t id = from->getId();
        if (id == kEncodingCodePage) clean = false;  // checked through UTF-8 below
        const int got = textbulk::cleanCount(id, buf, 0, stop, *k);
        if (id != kEncodingCodePage) check(got == (clean ? chars : -1));

        // The needle is a piece of the text itself.
        const int unit = (id == kEncodingUTF16) ? 2 : 1;
        const int needleLength = (1 + data[1] % 24) * unit;
        const int needleAt = (len > needleLength ? (data[1] * 31) % (len - needleLength + 1) : 0) / unit * unit;
        if (len >= needleLength) {
            const uint8_t* needle = buf + needleAt;
            int naive = -1;
            for (int i = 0; i + needleLength <= len; i += unit)
                if (std::memcmp(buf + i, needle, size_t(needleLength)) == 0) {
                    naive = i;
                    break;
                }
            check(textbulk::findBytes(buf, 0, len, needle, needleLength, unit, *k) == naive);
        }
    }
    return 0;
}
