#include "vesk/Base64.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "vesk/MemoryBlock.h"

namespace vesk {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int32_t kBufferSize = 1 << 20;

struct Inverse {
    uint8_t value[128];
    constexpr Inverse() : value() {
        for (uint8_t& v : value) v = 0x80;
        for (int i = 0; i < 64; ++i) value[uint8_t(kAlphabet[i])] = uint8_t(i);
    }
};
constexpr Inverse kInverse;

uint8_t valueOf(uint8_t c) { return c < 128 ? kInverse.value[c] : 0x80; }

P<CMemoryIOStream> emptyStreamOver(IMemoryManager* memory, int32_t size) {
    P<IMemoryBlock> block = memory->getBlock(size);
    block->setSize(0);
    return create<CMemoryIOStream>(block);
}

}  // namespace

// ---- output

CBase64OutStream::CBase64OutStream(const P<IOutStream>& target, const P<IMemoryManager>& memory)
    : m_target(target), m_memory(memory ? memory : makeMemoryManager()) {
    m_buffer = emptyStreamOver(m_memory.get(), kBufferSize);
}

int64_t CBase64OutStream::getPosition() { return m_target->getPosition(); }
int64_t CBase64OutStream::getSize() { return m_target->getSize(); }
bool CBase64OutStream::isClosed() { return m_target->isClosed(); }
void CBase64OutStream::close() { m_target->close(); }
P<IURI> CBase64OutStream::getURI() { return m_target->getURI(); }
void CBase64OutStream::write(const void* buffer, int32_t count) { m_buffer->write(buffer, count); }

int32_t CBase64OutStream::writeSome(const void* buffer, int32_t count) {
    write(buffer, count);
    return count;
}

void CBase64OutStream::flush() {
    P<IMemoryBlock> block = m_buffer->getBlock();
    const uint8_t* b = block->getData();
    int64_t n = block->getSize();
    std::string text;
    text.reserve(size_t((8 * n + 5) / 6 + 1));
    int64_t i = 0;
    for (; i + 3 <= n; i += 3) {
        text += kAlphabet[b[i] >> 2];
        text += kAlphabet[((b[i] & 3) << 4) | (b[i + 1] >> 4)];
        text += kAlphabet[((b[i + 1] & 15) << 2) | (b[i + 2] >> 6)];
        text += kAlphabet[b[i + 2] & 63];
    }
    if (n - i == 1) {
        text += kAlphabet[b[i] >> 2];
        text += kAlphabet[(b[i] & 3) << 4];
    } else if (n - i == 2) {
        text += kAlphabet[b[i] >> 2];
        text += kAlphabet[((b[i] & 3) << 4) | (b[i + 1] >> 4)];
        text += kAlphabet[(b[i + 1] & 15) << 2];
    }
    text += '\0';
    m_target->write(text.data(), int32_t(text.size()));
    m_target->flush();
}

// ---- input

CBase64InStream::CBase64InStream(const P<IInStream>& source, const P<IMemoryManager>& memory)
    : m_source(source), m_memory(memory ? memory : makeMemoryManager()) {
    m_decoded = emptyStreamOver(m_memory.get(), kBufferSize);
}

void CBase64InStream::decodeSource(int32_t requested) {
    P<CMemoryIOStream> text = emptyStreamOver(m_memory.get(), std::max(requested, kBufferSize));
    uint8_t chunk[1024];
    text->copyFrom(m_source.get(), chunk, sizeof chunk, nullptr);
    P<IMemoryBlock> block = text->getBlock();
    const uint8_t* c = block->getData();
    const uint8_t* end = static_cast<const uint8_t*>(std::memchr(c, 0, size_t(block->getSize())));
    int32_t m = end ? int32_t(end - c) : block->getSize();
    std::string out;
    out.reserve(size_t(int64_t(m) * 6 / 8));
    int32_t i = 0;
    for (; i + 4 <= m; i += 4) {
        uint8_t d0 = valueOf(c[i]), d1 = valueOf(c[i + 1]), d2 = valueOf(c[i + 2]), d3 = valueOf(c[i + 3]);
        out += char(uint8_t((d0 << 2) | (d1 >> 4)));
        out += char(uint8_t((d1 << 4) | (d2 >> 2)));
        out += char(uint8_t((d2 << 6) | d3));
    }
    if (m - i >= 2) {
        uint8_t d0 = valueOf(c[i]), d1 = valueOf(c[i + 1]);
        out += char(uint8_t((d0 << 2) | (d1 >> 4)));
        if (m - i == 3) {
            uint8_t d2 = valueOf(c[i + 2]);
            out += char(uint8_t((d1 << 4) | (d2 >> 2)));
        }
    }
    m_decoded->clear();
    m_decoded->write(out.data(), int32_t(out.size()));
    m_decoded->seek(0);
}

// Reads (buffer) or skips (null buffer).
int32_t CBase64InStream::take(void* buffer, int32_t count) {
    uint8_t* out = static_cast<uint8_t*>(buffer);
    int32_t total = 0;
    while (count > 0) {
        if (isEndOfStream()) break;
        if (m_decoded->isEndOfStream()) {
            if (m_source->isEndOfStream()) break;
            decodeSource(count);
        }
        int32_t n = out ? m_decoded->read(out + total, count) : m_decoded->skip(count);
        if (n == 0 && m_source->isEndOfStream()) break;
        total += n;
        count -= n;
    }
    m_delivered += total;
    return total;
}

int32_t CBase64InStream::read(void* buffer, int32_t count) { return take(buffer, count); }
int32_t CBase64InStream::readSome(void* buffer, int32_t count) { return take(buffer, count); }
void CBase64InStream::readFully(void* buffer, int32_t count) { take(buffer, count); }
int32_t CBase64InStream::skip(int32_t count) { return take(nullptr, count); }
int32_t CBase64InStream::skipSome(int32_t count) { return take(nullptr, count); }
void CBase64InStream::skipFully(int32_t count) { take(nullptr, count); }

bool CBase64InStream::isEndOfStream() { return m_source->isEndOfStream() && m_decoded->isEndOfStream(); }
int64_t CBase64InStream::getPosition() { return m_delivered; }
int64_t CBase64InStream::getSize() { return -1; }
bool CBase64InStream::isClosed() { return m_source->isClosed(); }
void CBase64InStream::close() { m_source->close(); }
P<IURI> CBase64InStream::getURI() { return m_source->getURI(); }

// ---- padded form

String encodeBase64(const void* data, int32_t length) {
    const uint8_t* b = static_cast<const uint8_t*>(data);
    int32_t groups = length / 3;
    std::string text;
    text.reserve(size_t(groups) * 4 + 4);
    int32_t i = 0;
    for (int32_t g = 0; g < groups; ++g, i += 3) {
        text += kAlphabet[b[i] >> 2];
        text += kAlphabet[((b[i] & 3) << 4) | (b[i + 1] >> 4)];
        text += kAlphabet[((b[i + 1] & 15) << 2) | (b[i + 2] >> 6)];
        text += kAlphabet[b[i + 2] & 63];
    }
    if (length - i == 1) {
        text += kAlphabet[b[i] >> 2];
        text += kAlphabet[(b[i] & 3) << 4];
        text += "==";
    } else if (length - i == 2) {
        text += kAlphabet[b[i] >> 2];
        text += kAlphabet[((b[i] & 3) << 4) | (b[i + 1] >> 4)];
        text += kAlphabet[(b[i + 1] & 15) << 2];
        text += '=';
    }
    return String::copyFromCodePage(text.data(), int(text.size()));
}

P<IMemoryBlock> decodeBase64(const char* text, int32_t length, const P<IMemoryManager>& memory) {
    int32_t groups = length > 0 ? length / 4 : 0;
    int32_t capacity = 3 * groups;
    P<IMemoryBlock> block = memory ? memory->getBlock(capacity) : adopt<IMemoryBlock>(new CMemoryBlock(capacity));
    block->fill(0);
    uint8_t* out = block->getData();
    const uint8_t* c = reinterpret_cast<const uint8_t*>(text);
    int32_t size = 0;
    auto pos = [](uint8_t ch) -> uint8_t {
        const char* at = std::strchr(kAlphabet, ch);
        return (ch && at) ? uint8_t(at - kAlphabet) : 0;
    };
    for (int32_t g = 0; g < groups; ++g, c += 4) {
        uint8_t d0 = pos(c[0]), d1 = pos(c[1]), d2 = pos(c[2]), d3 = pos(c[3]);
        out[size++] = uint8_t((d0 << 2) | ((d1 >> 4) & 3));
        // The bits of a padded group's last byte are dropped with it.
        if (c[2] == '=') continue;
        out[size++] = uint8_t((d1 << 4) | ((d2 >> 2) & 15));
        if (c[3] == '=') continue;
        out[size++] = uint8_t((d2 << 6) + d3);
    }
    block->setSize(size);
    return block;
}

}  // namespace vesk
