// Fuzz target of the LZW decoder: any input must decode or raise CFileCorruptedError, and never touch
// memory outside the buffers.
//
// Built by vesk/fuzz/CMakeLists.txt when FRAMELOOM_FUZZ is ON with clang (and replayed over corpus/lzw in
// every build). By hand, against a libvesk.a
// built by clang with FRAMELOOM_SANITIZE=ON in build-asan (BitStream.cpp is compiled in for coverage):
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -Ivesk/src vesk/fuzz/lzw_fuzz.cpp vesk/src/vesk/BitStream.cpp build-asan/vesk/libvesk.a -luuid -ldl -lpthread -o lzw_fuzz
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "vesk/BitStream.h"
#include "vesk/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first byte picks the code size and the output width, the second how the data is fed.
    const int minCodeSize = 1 + data[0] % 8;
    const int outputChoice = (data[0] >> 3) % 9;
    const int outputBits = outputChoice == 0 ? -1 : outputChoice;
    const int chunk = data[1] == 0 ? 0 : data[1];
    const uint8_t* lzw = data + 2;
    const int32_t length = int32_t(size - 2);

    vesk::CLZWDecoder decoder;
    decoder.init(12, (1 << minCodeSize) - 1, -1, outputBits);
    auto out = vesk::create<vesk::CBitWriter>(0, 4096);
    decoder.setOutput(out);
    int64_t symbols = 0;
    try {
        if (chunk == 0) {
            decoder.getReader().setInput(lzw, length, 0, 0);
            symbols = decoder.decode(length);
        } else {
            // Growing prefixes of the buffer, the reader's position carried over.
            for (int32_t have = 0; have < length && !decoder.hasEnded();) {
                have = have + chunk < length ? have + chunk : length;
                decoder.getReader().setInput(lzw, have, 0, decoder.getReader().getBitPosition());
                symbols += decoder.decode(have);
            }
        }
    } catch (const vesk::CFileCorruptedError&) {
        return 0;
    }
    // Every symbol written is one output field.
    if (out->getByteCount() != (symbols * decoder.getOutputBits() + 7) / 8) std::abort();
    return 0;
}
