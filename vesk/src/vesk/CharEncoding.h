// The five character encodings of foundation strings and the Unicode case table.
#pragma once

#include <cstdint>

#include "vesk/GlobalObjFactory.h"
#include "vesk/Object.h"

namespace vesk {

// Stateless primitives over (buffer, length in bytes, byte position); one code point at a time.
class ICharEncoding : public virtual IBase {
public:
    virtual uint32_t getId() const = 0;
    virtual const char* getName() const = 0;
    virtual int getMaxCharSize() const = 0;
    virtual int encode(uint32_t cp, uint8_t* buf, int len, int pos) const = 0;
    virtual int getEncodedSize(uint32_t cp) const = 0;
    virtual int getCharSize(const uint8_t* buf, int len, int pos) const = 0;
    virtual int countChars(const uint8_t* buf, int len, int pos) const = 0;
    virtual int getTerminatedSize(const uint8_t* buf) const = 0;
    virtual int getCharOffset(const uint8_t* buf, int len, int n) const = 0;
    virtual int findCharStart(const uint8_t* buf, int len, int pos) const = 0;
    virtual int decodeAt(uint32_t* cp, const uint8_t* buf, int len, int pos) const = 0;
    virtual int decodeNext(uint32_t* cp, const uint8_t* buf, int len, int pos) const = 0;
    virtual bool canDecodeBackwards() const = 0;
    virtual int getPrevCharStart(const uint8_t* buf, int len, int pos) const = 0;
    virtual int decodeBefore(uint32_t* cp, const uint8_t* buf, int len, int pos) const = 0;
    virtual int decodePrev(uint32_t* cp, const uint8_t* buf, int len, int pos) const = 0;
    virtual int decodeForward(uint32_t* cps, int max, int* count, const uint8_t* buf, int len, int pos,
                              int* positions) const = 0;
    virtual int decodeBackward(uint32_t* cps, int max, int* count, const uint8_t* buf, int len, int pos,
                               int* positions) const = 0;
};

// Four ASCII letters, the first in the low byte.
constexpr uint32_t makeEncodingId(const char (&tag)[5]) {
    return uint32_t(uint8_t(tag[0])) | uint32_t(uint8_t(tag[1])) << 8 | uint32_t(uint8_t(tag[2])) << 16 |
           uint32_t(uint8_t(tag[3])) << 24;
}
constexpr uint32_t kEncodingUTF8 = makeEncodingId("UTF8");
constexpr uint32_t kEncodingUTF16 = makeEncodingId("UF16");
constexpr uint32_t kEncodingUTF32 = makeEncodingId("UF32");
constexpr uint32_t kEncodingLatin1 = makeEncodingId("LAT1");
constexpr uint32_t kEncodingCodePage = makeEncodingId("CDPG");

class CCharEncodingBase : public CObject, public virtual ICharEncoding {
public:
    int decodeForward(uint32_t* cps, int max, int* count, const uint8_t* buf, int len, int pos,
                      int* positions) const override;
    int decodeBackward(uint32_t* cps, int max, int* count, const uint8_t* buf, int len, int pos,
                       int* positions) const override;

};

// Each built-in encoding decodes its batches without a virtual call per character.
#define VESK_BULK_DECODER_OVERRIDES                                                                     \
    int decodeForward(uint32_t* cps, int max, int* count, const uint8_t* buf, int len, int pos,       \
                      int* positions) const override;                                                  \
    int decodeBackward(uint32_t* cps, int max, int* count, const uint8_t* buf, int len, int pos,      \
                       int* positions) const override;

class CUTF8CharEncoding : public CCharEncodingBase {
public:
    uint32_t getId() const override { return kEncodingUTF8; }
    const char* getName() const override { return "UTF-8"; }
    int getMaxCharSize() const override { return 4; }
    int encode(uint32_t cp, uint8_t* buf, int len, int pos) const override;
    int getEncodedSize(uint32_t cp) const override;
    int getCharSize(const uint8_t* buf, int len, int pos) const override;
    int countChars(const uint8_t* buf, int len, int pos) const override;
    int getTerminatedSize(const uint8_t* buf) const override;
    int getCharOffset(const uint8_t* buf, int len, int n) const override;
    int findCharStart(const uint8_t* buf, int len, int pos) const override;
    int decodeAt(uint32_t* cp, const uint8_t* buf, int len, int pos) const override;
    int decodeNext(uint32_t* cp, const uint8_t* buf, int len, int pos) const override;
    bool canDecodeBackwards() const override { return true; }
    int getPrevCharStart(const uint8_t* buf, int len, int pos) const override;
    int decodeBefore(uint32_t* cp, const uint8_t* buf, int len, int pos) const override;
    int decodePrev(uint32_t* cp, const uint8_t* buf, int len, int pos) const override;
    VESK_BULK_DECODER_OVERRIDES
};

class CUTF16CharEncoding : public CCharEncodingBase {
public:
    uint32_t getId() const override { return kEncodingUTF16; }
    const char* getName() const override { return "UTF-16"; }
    int getMaxCharSize() const override { return 4; }
    int encode(uint32_t cp, uint8_t* buf, int len, int pos) const override;
    int getEncodedSize(uint32_t cp) const override;
    int getCharSize(const uint8_t* buf, int len, int pos) const override;
    int countChars(const uint8_t* buf, int len, int pos) const override;
    int getTerminatedSize(const uint8_t* buf) const override;
    int getCharOffset(const uint8_t* buf, int len, int n) const override;
    int findCharStart(const uint8_t* buf, int len, int pos) const override;
    int decodeAt(uint32_t* cp, const uint8_t* buf, int len, int pos) const override;
    int decodeNext(uint32_t* cp, const uint8_t* buf, int len, int pos) const override;
    bool canDecodeBackwards() const override { return true; }
    int getPrevCharStart(const uint8_t* buf, int len, int pos) const override;
    int decodeBefore(uint32_t* cp, const uint8_t* buf, int len, int pos) const override;
    int decodePrev(uint32_t* cp, const uint8_t* buf, int len, int pos) const override;
    VESK_BULK_DECODER_OVERRIDES
};

class CUTF32CharEncoding : public CCharEncodingBase {
public:
    uint32_t getId() const override { return kEncodingUTF32; }
    const char* getName() const override { return "UTF-32"; }
    int getMaxCharSize() const override { return 4; }
    int encode(uint32_t cp, uint8_t* buf, int len, int pos) const override;
    int getEncodedSize(uint32_t cp) const override;
    int getCharSize(const uint8_t* buf, int len, int pos) const override;
    int countChars(const uint8_t* buf, int len, int pos) const override;
    int getTerminatedSize(const uint8_t* buf) const override;
    int getCharOffset(const uint8_t* buf, int len, int n) const override;
    int findCharStart(const uint8_t* buf, int len, int pos) const override;
    int decodeAt(uint32_t* cp, const uint8_t* buf, int len, int pos) const override;
    int decodeNext(uint32_t* cp, const uint8_t* buf, int len, int pos) const override;
    bool canDecodeBackwards() const override { return true; }
    int getPrevCharStart(const uint8_t* buf, int len, int pos) const override;
    int decodeBefore(uint32_t* cp, const uint8_t* buf, int len, int pos) const override;
    int decodePrev(uint32_t* cp, const uint8_t* buf, int len, int pos) const override;
    VESK_BULK_DECODER_OVERRIDES
};

class CLatin1CharEncoding : public CCharEncodingBase {
public:
    uint32_t getId() const override { return kEncodingLatin1; }
    const char* getName() const override { return "Latin-1"; }
    int getMaxCharSize() const override { return 1; }
    int encode(uint32_t cp, uint8_t* buf, int len, int pos) const override;
    int getEncodedSize(uint32_t cp) const override;
    int getCharSize(const uint8_t* buf, int len, int pos) const override;
    int countChars(const uint8_t* buf, int len, int pos) const override;
    int getTerminatedSize(const uint8_t* buf) const override;
    int getCharOffset(const uint8_t* buf, int len, int n) const override;
    int findCharStart(const uint8_t* buf, int len, int pos) const override;
    int decodeAt(uint32_t* cp, const uint8_t* buf, int len, int pos) const override;
    int decodeNext(uint32_t* cp, const uint8_t* buf, int len, int pos) const override;
    bool canDecodeBackwards() const override { return true; }
    int getPrevCharStart(const uint8_t* buf, int len, int pos) const override;
    int decodeBefore(uint32_t* cp, const uint8_t* buf, int len, int pos) const override;
    int decodePrev(uint32_t* cp, const uint8_t* buf, int len, int pos) const override;
    VESK_BULK_DECODER_OVERRIDES
};

// The system code page. Here it is UTF-8; bytes that are not UTF-8 decode one by one
// to U+DC80..U+DCFF and encode back to the same byte, so foreign file names survive.
class CCPCharEncoding : public CCharEncodingBase {
public:
    uint32_t getId() const override { return kEncodingCodePage; }
    const char* getName() const override { return "CodePage"; }
    int getMaxCharSize() const override { return 4; }
    int encode(uint32_t cp, uint8_t* buf, int len, int pos) const override;
    int getEncodedSize(uint32_t cp) const override;
    int getCharSize(const uint8_t* buf, int len, int pos) const override;
    int countChars(const uint8_t* buf, int len, int pos) const override;
    int getTerminatedSize(const uint8_t* buf) const override;
    int getCharOffset(const uint8_t* buf, int len, int n) const override;
    int findCharStart(const uint8_t* buf, int len, int pos) const override;
    int decodeAt(uint32_t* cp, const uint8_t* buf, int len, int pos) const override;
    int decodeNext(uint32_t* cp, const uint8_t* buf, int len, int pos) const override;
    bool canDecodeBackwards() const override { return false; }
    int getPrevCharStart(const uint8_t* buf, int len, int pos) const override;
    int decodeBefore(uint32_t* cp, const uint8_t* buf, int len, int pos) const override;
    int decodePrev(uint32_t* cp, const uint8_t* buf, int len, int pos) const override;
    int decodeForward(uint32_t* cps, int max, int* count, const uint8_t* buf, int len, int pos,
                      int* positions) const override;
    int decodeBackward(uint32_t* cps, int max, int* count, const uint8_t* buf, int len, int pos,
                       int* positions) const override;
};

#undef VESK_BULK_DECODER_OVERRIDES

void createUTF8CharEncoding(P<CUTF8CharEncoding>& out);
void createUTF16CharEncoding(P<CUTF16CharEncoding>& out);
void createUTF32CharEncoding(P<CUTF32CharEncoding>& out);
void createLatin1CharEncoding(P<CLatin1CharEncoding>& out);
void createCPCharEncoding(P<CCPCharEncoding>& out);

// Inside the namespace the macro's qualified form is an extra qualification.
template <>
P<CUTF8CharEncoding>& getGlobal<CUTF8CharEncoding>();
template <>
P<CUTF16CharEncoding>& getGlobal<CUTF16CharEncoding>();
template <>
P<CUTF32CharEncoding>& getGlobal<CUTF32CharEncoding>();
template <>
P<CLatin1CharEncoding>& getGlobal<CLatin1CharEncoding>();
template <>
P<CCPCharEncoding>& getGlobal<CCPCharEncoding>();

// Simple lower- and upper-case mappings, unpacked from data compiled into the program.
class CUnicodeCaseTable {
public:
    static constexpr uint32_t kSize = 0x2FA1E;
    static constexpr int kBlockSize = 512;
    static constexpr int kIndexCount = (kSize + kBlockSize - 1) / kBlockSize;

    constexpr CUnicodeCaseTable() noexcept = default;
    ~CUnicodeCaseTable();
    CUnicodeCaseTable(const CUnicodeCaseTable&) = delete;
    CUnicodeCaseTable& operator=(const CUnicodeCaseTable&) = delete;

    uint32_t toLower(uint32_t c) const {
        return c < m_size ? uint32_t(int32_t(c) + m_lowerIndex[c >> 9][c & 0x1FF]) : c;
    }
    uint32_t toUpper(uint32_t c) const {
        return c < m_size ? uint32_t(int32_t(c) + m_upperIndex[c >> 9][c & 0x1FF]) : c;
    }

    // Unpacks blockCount packed delta blocks and the two packed indexes of kIndexCount block numbers;
    // false (and an empty table) when any of them is malformed or names a block that does not exist.
    bool build(const uint8_t* blocks, int blocksLength, int blockCount, const uint8_t* lower, int lowerLength,
               const uint8_t* upper, int upperLength);
    // Unpacks the data compiled into the program.
    bool build();
    void clear();
    uint32_t size() const { return m_size; }
    int blockCount() const { return m_blockCount; }

private:
    uint32_t m_size = 0;
    int m_blockCount = 0;
    int16_t* m_blocks = nullptr;
    const int16_t** m_lowerIndex = nullptr;
    const int16_t** m_upperIndex = nullptr;
};

extern CUnicodeCaseTable g_caseTable;

// The program's run-length packing: unpacks into out[0..count); false when malformed.
bool unpackRuns(const uint8_t* data, int length, int width, uint16_t* out, int count);

}  // namespace vesk
