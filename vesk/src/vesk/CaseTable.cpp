/*
 * Expands run-length packed case data into two index tables of pointers, lower and upper, that
 * lead into one shared array of signed differences. The packed input is unpacked and its block
 * numbers checked before the table takes anything over, so a failed build leaves the table empty.
 * A static builder object runs the build on the global table during early start-up.
 */
#include <new>

#include "vesk/CharEncoding.h"

namespace vesk {

// Packed data generated at build time from the Unicode Character Database.
namespace casedata {
extern const int kBlockCount;
extern const uint8_t kBlocks[];
extern const int kBlocksLength;
extern const uint8_t kLowerIndex[];
extern const int kLowerIndexLength;
extern const uint8_t kUpperIndex[];
extern const int kUpperIndexLength;
}  // namespace casedata

// Succeeds only when the input yields exactly count values; on failure out may be partly filled.
// With width 2, C2 00 20 gives three values 0x0020 (0xC2 & 0x3F is 2, plus 1), while 00 20 alone
// gives one.
bool unpackRuns(const uint8_t* data, int length, int width, uint16_t* out, int count) {
    if ((width != 1 && width != 2) || length < 0 || count < 0 || (length > 0 && !data)) return false;
    int in = 0, filled = 0;
    while (in < length) {
        const uint8_t h = data[in];
        int run;
        if (h < 0x80) {
            // The position stays put here, so a value whose first byte is 0x80 or more needs a run
            // header even when it occurs once.
            run = 1;  // the header byte is the value's first byte
        } else if (h >= 0xC0) {
            run = (h & 0x3F) + 1;
            ++in;
        } else {
            if (length - in < 2) return false;
            // Fourteen bits of length, counted from 65 because the short form covers 1 to 64.
            run = ((h & 0x3F) << 8 | data[in + 1]) + 65;
            in += 2;
        }
        if (length - in < width) return false;
        const uint16_t value = width == 1 ? data[in] : uint16_t(data[in] << 8 | data[in + 1]);
        in += width;
        if (count - filled < run) return false;
        for (int i = 0; i < run; ++i) out[filled++] = value;
    }
    return filled == count;
}

CUnicodeCaseTable::~CUnicodeCaseTable() { clear(); }

void CUnicodeCaseTable::clear() {
    m_size = 0;
    m_blockCount = 0;
    delete[] m_lowerIndex;
    delete[] m_upperIndex;
    delete[] m_blocks;
    m_lowerIndex = nullptr;
    m_upperIndex = nullptr;
    m_blocks = nullptr;
}

bool CUnicodeCaseTable::build(const uint8_t* blocks, int blocksLength, int blockCount, const uint8_t* lower,
                              int lowerLength, const uint8_t* upper, int upperLength) {
    clear();
    // Index entries are unpacked from single bytes and can name at most 256 blocks.
    if (blockCount < 1 || blockCount > 256) return false;
    const int entries = blockCount * kBlockSize;
    uint16_t* raw = new (std::nothrow) uint16_t[entries];
    uint16_t* lowerIndex = new (std::nothrow) uint16_t[kIndexCount];
    uint16_t* upperIndex = new (std::nothrow) uint16_t[kIndexCount];
    int16_t* deltas = new (std::nothrow) int16_t[entries];
    const int16_t** lowerPtrs = new (std::nothrow) const int16_t*[kIndexCount];
    const int16_t** upperPtrs = new (std::nothrow) const int16_t*[kIndexCount];
    // The chain stops at the first failure, so no unpackRuns call receives a null output array.
    bool ok = raw && lowerIndex && upperIndex && deltas && lowerPtrs && upperPtrs &&
              unpackRuns(blocks, blocksLength, 2, raw, entries) &&
              unpackRuns(lower, lowerLength, 1, lowerIndex, kIndexCount) &&
              unpackRuns(upper, upperLength, 1, upperIndex, kIndexCount);
    // A block number past the blocks would point outside them.
    for (int i = 0; ok && i < kIndexCount; ++i) ok = lowerIndex[i] < blockCount && upperIndex[i] < blockCount;
    if (ok) {
        for (int i = 0; i < entries; ++i) {
            // Low 15 bits, bit 14 the sign; bit 15 is ignored.
            const int v = raw[i] & 0x7FFF;
            // 0x7FE0 becomes -32, while 0x0020 stays 32.
            deltas[i] = int16_t(v & 0x4000 ? v - 0x8000 : v);
        }
        for (int i = 0; i < kIndexCount; ++i) {
            // Both index tables point into deltas, so the three arrays must be released together,
            // as clear does.
            lowerPtrs[i] = deltas + lowerIndex[i] * kBlockSize;
            upperPtrs[i] = deltas + upperIndex[i] * kBlockSize;
        }
    }
    delete[] raw;
    delete[] lowerIndex;
    delete[] upperIndex;
    if (!ok) {
        delete[] deltas;
        delete[] lowerPtrs;
        delete[] upperPtrs;
        return false;
    }
    m_blocks = deltas;
    m_lowerIndex = lowerPtrs;
    m_upperIndex = upperPtrs;
    m_blockCount = blockCount;
    m_size = kSize;
    return true;
}

bool CUnicodeCaseTable::build() {
    return build(casedata::kBlocks, casedata::kBlocksLength, casedata::kBlockCount, casedata::kLowerIndex,
                 casedata::kLowerIndexLength, casedata::kUpperIndex, casedata::kUpperIndexLength);
}

// Constant-initialised, so it reads as empty to anything that runs before the builder. Both carry the
// early priority so that the table is built before, and cleared after, the ordinary static objects.
__attribute__((init_priority(200))) constinit CUnicodeCaseTable g_caseTable;

namespace {
struct CCaseTableBuilder {
    CCaseTableBuilder() { g_caseTable.build(); }
};
// Objects of equal priority in one source file are constructed in order of definition, so the
// builder must stay below the table.
__attribute__((init_priority(200))) CCaseTableBuilder g_caseTableBuilder;
}  // namespace

}  // namespace vesk
