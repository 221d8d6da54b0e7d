#include "vesk/BitStream.h"

#include <algorithm>
#include <limits>
#include <new>

#include "vesk/Exception.h"
#include "vesk/String.h"

namespace vesk {

namespace {
uint64_t lowMask(int32_t bits) { return bits >= 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1; }

[[noreturn]] void refuse(const char* what, const char* method) {
    throw CInvalidArgError(String::copyFromLatin1(what, -1), String::copyFromLatin1(method, -1));
}
}  // namespace

// ---- CBitReader

CBitReader::CBitReader(const uint8_t* data, int32_t length, int32_t order, int64_t startBit) {
    setInput(data, length, order, startBit);
}

void CBitReader::setInput(const uint8_t* data, int32_t length, int32_t order, int64_t startBit) {
    if (length < 0 || (length > 0 && !data)) refuse("buffer", "CBitReader::setInput");
    if (startBit < 0 || startBit / 8 > std::numeric_limits<int32_t>::max()) refuse("startBit", "CBitReader::setInput");
    m_data = data;
    m_length = length;
    m_order = order;
    m_byteIndex = int32_t(startBit / 8);
    m_bitsLeft = 8 - int32_t(startBit % 8);
}

int64_t CBitReader::getBitPosition() const { return int64_t(m_byteIndex) * 8 + (8 - m_bitsLeft); }

int64_t CBitReader::getBitsLeft() const {
    int64_t left = (int64_t(m_length) - m_byteIndex - 1) * 8 + m_bitsLeft;
    return left > 0 ? left : 0;
}

int64_t CBitReader::readBits(int32_t count) {
    if (count < 0 || count > 64) refuse("count", "CBitReader::readBits");
    if (count > getBitsLeft()) throw CEndOfStreamError();
    uint64_t result = 0;
    int32_t taken = 0;
    while (taken < count) {
        const int32_t g = std::min(m_bitsLeft, count - taken);
        const uint8_t byte = m_data[m_byteIndex];
        if (m_order == 1) {
            const uint64_t bits = (uint64_t(byte) >> (m_bitsLeft - g)) & lowMask(g);
            result = (g >= 64 ? 0 : result << g) | bits;
        } else {
            const uint64_t bits = (uint64_t(byte) >> (8 - m_bitsLeft)) & lowMask(g);
            result |= bits << taken;
        }
        taken += g;
        m_bitsLeft -= g;
        if (m_bitsLeft == 0) {
            ++m_byteIndex;
            m_bitsLeft = 8;
        }
    }
    return int64_t(result);
}

// ---- CBitWriter

CBitWriter::CBitWriter(int32_t order, int32_t growth) : m_order(order), m_growth(growth > 0 ? growth : 1) {}

int32_t CBitWriter::writeBits(uint64_t value, int32_t count) {
    if (count < 0 || count > 64) refuse("count", "CBitWriter::writeBits");
    int32_t written = 0;
    while (count > 0) {
        if (m_bitsFree == 0) {
            // The bit count answered is an int32, so the block stops short of 2^28 bytes.
            if (m_byteIndex + 1 >= (std::numeric_limits<int32_t>::max() >> 3) - m_growth) throw std::bad_alloc();
            ++m_byteIndex;
            if (m_byteIndex == m_block.getCapacity()) {
                // The size first: growing the buffer keeps only the bytes inside the size.
                m_block.setSize(m_byteIndex);
                m_block.setCapacity(m_byteIndex + m_growth);
            }
            m_block.getData()[m_byteIndex] = 0;
            m_bitsFree = 8;
        }
        const int32_t f = std::min(count, m_bitsFree);
        uint64_t bits;
        if (m_order == 1)
            bits = (value >> (count - f)) & lowMask(f);
        else
            bits = (written >= 64 ? 0 : value >> written) & lowMask(f);
        const int32_t shift = m_order == 1 ? m_bitsFree - f : 8 - m_bitsFree;
        m_block.getData()[m_byteIndex] |= uint8_t(bits << shift);
        m_bitsFree -= f;
        count -= f;
        written += f;
    }
    const int32_t total = m_byteIndex * 8 + 8 - m_bitsFree;
    m_highWaterMark = std::max(m_highWaterMark, total);
    return total;
}

// ---- CLZWDecoder

void CLZWDecoder::init(int32_t maxBits, int32_t largestSymbol, int32_t initialBits, int32_t outputBits) {
    if (maxBits < 2 || maxBits > 20) refuse("maxBits", "CLZWDecoder::init");
    if (largestSymbol < 0 || int64_t(largestSymbol) + 3 > (int64_t(1) << maxBits))
        refuse("largestSymbol", "CLZWDecoder::init");
    if (initialBits > maxBits) refuse("initialBits", "CLZWDecoder::init");
    if (outputBits != -1 && (outputBits < 1 || outputBits > 64)) refuse("outputBits", "CLZWDecoder::init");

    int32_t bits = 0;
    while (bits < 31 && (uint32_t(largestSymbol) >> bits) != 0) ++bits;
    m_symbolBits = bits == 0 ? 1 : bits;
    m_symbolMask = (uint32_t(1) << m_symbolBits) - 1;
    if (initialBits > 0) {
        m_initialCodeBits = initialBits;
    } else {
        m_initialCodeBits = m_symbolBits == 1 ? 2 : m_symbolBits;
        if (int64_t(largestSymbol) + 2 >= (int64_t(1) << m_symbolBits) + 1) ++m_initialCodeBits;
        m_initialCodeBits = std::min(m_initialCodeBits, maxBits);
    }
    m_maxBits = maxBits;
    m_codeBits = m_initialCodeBits;
    m_codeLimit = (uint32_t(1) << m_codeBits) - 1;
    m_clearCode = uint32_t(largestSymbol) + 1;
    m_endCode = uint32_t(largestSymbol) + 2;
    m_firstFreeCode = uint32_t(largestSymbol) + 3;
    m_capacity = uint32_t(1) << maxBits;
    m_outputBits = outputBits == -1 ? m_symbolBits : outputBits;

    m_table.assign(m_capacity, 0);
    m_stack.assign(m_capacity, 0);
    for (uint32_t i = 0; i < m_firstFreeCode; ++i) m_table[i] = i;
    m_nextCode = m_firstFreeCode;
    m_previousCode = -1;
    m_firstSymbol = -1;
    m_ended = false;
}

void CLZWDecoder::resetTable() {
    m_nextCode = m_firstFreeCode;
    m_codeBits = m_initialCodeBits;
    m_codeLimit = (uint32_t(1) << m_codeBits) - 1;
    m_previousCode = -1;
}

void CLZWDecoder::addEntry() {
    m_table[m_nextCode] = ((uint32_t(m_previousCode) + 1) << m_symbolBits) | uint32_t(m_firstSymbol);
    ++m_nextCode;
    if (m_nextCode > m_codeLimit && m_codeBits < m_maxBits) {
        ++m_codeBits;
        m_codeLimit = m_codeLimit * 2 + 1;
    }
}

void CLZWDecoder::outputString(uint32_t code) {
    // Walk the prefixes onto a stack, then write them first to last. Every prefix is below its entry,
    // so the walk ends within the table's size; a longer one is a corrupt table.
    uint32_t depth = 0;
    uint32_t current = code;
    for (;;) {
        if (current >= m_capacity || depth >= m_capacity) throw CFileCorruptedError();
        const uint32_t entry = m_table[current];
        m_stack[depth++] = entry & m_symbolMask;
        const uint32_t prefix = entry >> m_symbolBits;
        if (prefix == 0) break;
        if (prefix - 1 >= current) throw CFileCorruptedError();
        current = prefix - 1;
    }
    if (m_firstSymbol < 0) m_firstSymbol = int32_t(m_stack[depth - 1]);
    for (uint32_t i = depth; i-- > 0;) {
        m_output->writeBits(m_stack[i], m_outputBits);
        ++m_decoded;
    }
}

int32_t CLZWDecoder::decode(int32_t limit) {
    if (m_table.empty()) throw CInvalidObjectStateError(String(u"The decoder is not initialised."));
    if (!m_output) throw CInvalidObjectStateError(String(u"The decoder has no output."));
    m_decoded = 0;
    m_ended = false;
    // A limit beyond the buffer would read past its end.
    limit = std::min(limit, m_reader.getLength());
    while ((m_reader.getBitPosition() + m_codeBits + 7) / 8 <= limit) {
        const uint32_t code = uint32_t(m_reader.readBits(m_codeBits));
        if (code == m_endCode) {
            m_ended = true;
            break;
        }
        if (code == m_clearCode) {
            resetTable();
            continue;
        }
        if (code >= m_capacity) throw CFileCorruptedError();
        if (code < m_nextCode) {
            m_firstSymbol = -1;
            outputString(code);
            if (m_previousCode != -1 && m_nextCode < m_capacity) addEntry();
        } else if (code == m_nextCode) {
            // The string of the previous code and its own first symbol; with no previous string there
            // is nothing it could stand for.
            if (m_previousCode == -1 || m_firstSymbol < 0) throw CFileCorruptedError();
            if (m_nextCode >= m_capacity) throw CFileCorruptedError();
            addEntry();
            outputString(code);
        } else {
            throw CFileCorruptedError();
        }
        m_previousCode = int32_t(code);
    }
    return m_decoded;
}

}  // namespace vesk
