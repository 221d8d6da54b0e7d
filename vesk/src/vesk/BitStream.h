// Data packed below byte granularity: a bit reader over a byte buffer, a growable bit writer, and a
// decoder for the variable-width LZW codes of GIF images.
#pragma once

#include <cstdint>
#include <vector>

#include "vesk/MemoryBlock.h"
#include "vesk/Object.h"

namespace vesk {

// order 1: most significant bit first; any other value: least significant bit first.
class CBitReader : public CObject {
public:
    CBitReader() = default;
    CBitReader(const uint8_t* data, int32_t length, int32_t order, int64_t startBit = 0);

    // The buffer is not owned and must outlive the reads.
    void setInput(const uint8_t* data, int32_t length, int32_t order, int64_t startBit = 0);
    int64_t getBitPosition() const;
    // Unread bits from the position to the buffer's end (0 when the position lies beyond it).
    int64_t getBitsLeft() const;
    // The next count (0..64) bits as an unsigned number; raises CEndOfStreamError and consumes nothing
    // when fewer are left.
    int64_t readBits(int32_t count);

    const uint8_t* getData() const { return m_data; }
    int32_t getLength() const { return m_length; }

private:
    int32_t m_order = 0;
    const uint8_t* m_data = nullptr;
    int32_t m_length = 0;
    int32_t m_byteIndex = 0;
    int32_t m_bitsLeft = 8;
};

class CBitWriter : public CObject {
public:
    // growth: bytes added to the capacity each time the block is full (at least 1).
    explicit CBitWriter(int32_t order = 0, int32_t growth = 4096);

    // Appends the low count (0..64) bits of value; answers the number of bits written so far.
    int32_t writeBits(uint64_t value, int32_t count);
    const uint8_t* getData() const { return m_block.getData(); }
    // Bytes holding the most bits ever written.
    int32_t getByteCount() const { return (m_highWaterMark + 7) / 8; }

private:
    int32_t m_order;
    CMemoryBlock m_block;
    int32_t m_growth;
    int32_t m_byteIndex = -1;
    int32_t m_bitsFree = 0;
    int32_t m_highWaterMark = 0;
};

// Decodes LSB-first packed LZW codes (clear and end codes, widths growing up to a maximum) into one
// symbol per output field. Impossible codes raise CFileCorruptedError; nothing is read or written
// outside the buffers.
class CLZWDecoder {
public:
    CLZWDecoder() = default;

    // The GIF loader passes 12, (1 << minimum code size) - 1, -1 and its bits per pixel.
    // initialBits <= 0: derived from the largest symbol; outputBits -1: the symbol width.
    void init(int32_t maxBits, int32_t largestSymbol, int32_t initialBits, int32_t outputBits);
    // Decodes while a whole code lies within the first limit bytes of the reader's buffer; stops after
    // an end code. Answers the number of symbols written by this call.
    int32_t decode(int32_t limit);

    void setOutput(const P<CBitWriter>& output) { m_output = output; }
    const P<CBitWriter>& getOutput() const { return m_output; }
    // Point it at each buffer with setInput; its bit position carries over between calls.
    CBitReader& getReader() { return m_reader; }
    // An end code was read by the last decode call.
    bool hasEnded() const { return m_ended; }

    uint32_t getClearCode() const { return m_clearCode; }
    uint32_t getEndCode() const { return m_endCode; }
    uint32_t getFirstFreeCode() const { return m_firstFreeCode; }
    uint32_t getNextCode() const { return m_nextCode; }
    int32_t getInitialCodeBits() const { return m_initialCodeBits; }
    int32_t getCodeBits() const { return m_codeBits; }
    int32_t getOutputBits() const { return m_outputBits; }

private:
    void resetTable();
    void addEntry();
    // Writes the string of code first symbol to last; sets the first symbol when none is set yet.
    void outputString(uint32_t code);

    std::vector<uint32_t> m_table;
    std::vector<uint32_t> m_stack;
    uint32_t m_nextCode = 0;
    uint32_t m_capacity = 0;
    int32_t m_maxBits = 0;
    int32_t m_symbolBits = 0;
    uint32_t m_symbolMask = 0;
    int32_t m_initialCodeBits = 0;
    uint32_t m_firstFreeCode = 0;
    uint32_t m_clearCode = 0;
    uint32_t m_endCode = 0;
    int32_t m_codeBits = 0;
    uint32_t m_codeLimit = 0;
    int32_t m_previousCode = -1;
    int32_t m_firstSymbol = -1;
    int32_t m_outputBits = 0;
    P<CBitWriter> m_output;
    CBitReader m_reader;
    int32_t m_decoded = 0;
    bool m_ended = false;
};

}  // namespace vesk
