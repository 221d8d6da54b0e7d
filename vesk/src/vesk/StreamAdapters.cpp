/*
 * Puts extra abilities on byte streams: looking ahead in a source, rewinding a forward-only
 * source, queueing written blocks for reading, and using strings as streams. The peekable stream
 * and the emulator hold bytes already taken from their source, in memory and in a temporary file,
 * and serve those before asking the source for more. Both therefore need the source to themselves:
 * a direct read on it would break the order of the bytes. Each funnels its read and skip variants
 * through an Op that picks the source's call. Only the emulator locks a mutex here.
 */
#include "vesk/StreamAdapters.h"

#include <algorithm>
#include <cstring>

#include "vesk/Exception.h"
#include "vesk/Signal.h"
#include "vesk/System.h"
#include "vesk/URI.h"

namespace vesk {

// ---- peekable stream

CPeekableInStream::CPeekableInStream(const P<IInStream>& source) : m_source(source), m_memory(makeMemoryManager()) {}

CPeekableInStream::~CPeekableInStream() = default;

// m_readMark is the place in m_peek where the next real read goes on, or -1 outside a peek. During
// a peek m_peek's own position runs ahead of it; ending the peek moves back to the mark and keeps
// the bytes.
void CPeekableInStream::endPeek() {
    if (m_readMark < 0) return;
    m_peek->seek(m_readMark);
    m_readMark = -1;
}

// Counts from the mark during a peek and from m_peek's position otherwise, so moving the peek
// position alone does not change the answer. With 6 bytes held, the mark at 2 and the peek at 5,
// it is 4.
int64_t CPeekableInStream::unreadBuffered() {
    if (!m_peek) return 0;
    int64_t from = m_readMark >= 0 ? m_readMark : m_peek->getPosition();
    return m_peek->getSize() - from;
}

// Repeated peeks go on from where the last one stopped, until something calls endPeek. Fewer than
// count bytes can come back, since the source is asked only once.
int32_t CPeekableInStream::peek(void* buffer, int32_t count) {
    if (!m_peek) {
        P<IMemoryBlock> block = m_memory->getBlock(count > 0 ? count : 1);
        // The block only lends its capacity; with its full size, bytes never written would count
        // as peeked data.
        block->setSize(0);
        m_peek = create<CMemoryIOStream>(block);
    }
    if (m_readMark < 0) m_readMark = m_peek->getPosition();
    uint8_t* out = static_cast<uint8_t*>(buffer);
    int32_t delivered = m_peek->read(out, count);
    // A short read means that m_peek stands at its end, so the write below appends the new bytes
    // and leaves the position behind them for the next peek.
    if (delivered < count) {
        int32_t n = m_source->read(out + delivered, count - delivered);
        if (n > 0) {
            m_peek->write(out + delivered, n);
            delivered += n;
        }
    }
    return delivered;
}

// Unlike getPosition, this leaves the peek running. The source has already passed all that is
// buffered: with the source at 10, 6 bytes held and the peek at 4, the answer is 10 - 2 = 8.
int64_t CPeekableInStream::getPeekPosition() {
    int64_t ahead = m_peek ? m_peek->getSize() - m_peek->getPosition() : 0;
    return m_source->getPosition() - ahead;
}

// Answers the pattern's offset from the read position, or -1 when a single peek of at most
// maxLength bytes does not hold it whole, and also when stopped. Nothing is consumed: the searched
// bytes stay buffered for the next read.
int64_t CPeekableInStream::find(const IMemoryBlock* pattern, int32_t maxLength, ISignal* stopSignal) {
    if (!pattern || pattern->getSize() <= 0 || maxLength <= 0) return -1;
    // The search starts at the read position whatever was peeked before.
    endPeek();
    P<IMemoryBlock> scratch = m_memory->getBlock(maxLength);
    int32_t n = peek(scratch->getData(), maxLength);
    endPeek();
    const uint8_t* data = scratch->getData();
    const uint8_t* pat = pattern->getData();
    int32_t m = pattern->getSize();
    int32_t at = 0;
    while (n - at >= m) {
        if (stopSignal && stopSignal->isSet()) break;
        const void* hit = std::memchr(data + at, pat[0], size_t(n - at));
        if (!hit) break;
        int32_t candidate = int32_t(static_cast<const uint8_t*>(hit) - data);
        if (n - candidate < m) break;
        if (std::memcmp(data + candidate, pat, size_t(m)) == 0) return candidate;
        // Goes on one byte after the candidate, not a whole pattern length, or matches would be
        // missed: for "ab" in "aab", offset 0 fails and offset 1 matches.
        at = candidate + 1;
    }
    return -1;
}

void CPeekableInStream::resetPeek() { endPeek(); }

// Unlike resetPeek, this drops the bytes themselves. Those peeked but not yet read go too, and the
// next read goes on at the source's position.
void CPeekableInStream::discardPeeked() {
    m_peek = nullptr;
    m_readMark = -1;
}

// A null buffer means skip. The peek ends first, so that reading starts at the mark and not where
// peeking stopped. Buffered bytes come before what the source delivers next: with 3 buffered and a
// count of 5, m_peek gives 3 and the source 2.
int32_t CPeekableInStream::take(void* buffer, int32_t count, Op op) {
    endPeek();
    uint8_t* out = static_cast<uint8_t*>(buffer);
    int32_t total = 0;
    if (m_peek && count > 0 && unreadBuffered() > 0) {
        total = out ? m_peek->read(out, count) : m_peek->skip(count);
        // The buffer is kept for the next peek: parsers peek before nearly every read.
        if (m_peek->isEndOfStream()) m_peek->clear();
    }
    int32_t rest = count - total;
    if (rest > 0) {
        uint8_t* at = out ? out + total : nullptr;
        switch (op) {
            case kRead: total += at ? m_source->read(at, rest) : m_source->skip(rest); break;
            case kReadSome: total += at ? m_source->readSome(at, rest) : m_source->skipSome(rest); break;
            // The source throws when it cannot deliver everything, so a return means that all of
            // rest was taken. Buffered bytes used before such a throw are not put back.
            case kReadFully:
                if (at)
                    m_source->readFully(at, rest);
                else
                    m_source->skipFully(rest);
                total += rest;
                break;
        }
    }
    return total;
}

int32_t CPeekableInStream::read(void* buffer, int32_t count) { return take(buffer, count, kRead); }
int32_t CPeekableInStream::readSome(void* buffer, int32_t count) { return take(buffer, count, kReadSome); }
void CPeekableInStream::readFully(void* buffer, int32_t count) { take(buffer, count, kReadFully); }
int32_t CPeekableInStream::skip(int32_t count) { return take(nullptr, count, kRead); }
int32_t CPeekableInStream::skipSome(int32_t count) { return take(nullptr, count, kReadSome); }
void CPeekableInStream::skipFully(int32_t count) { take(nullptr, count, kReadFully); }

// Ends a running peek, as getPosition does, so the next peek starts again at the read position.
// The source can be at its end while peeked bytes still wait here.
bool CPeekableInStream::isEndOfStream() {
    endPeek();
    return m_source->isEndOfStream() && unreadBuffered() == 0;
}

int64_t CPeekableInStream::getPosition() {
    endPeek();
    return m_source->getPosition() - unreadBuffered();
}

int64_t CPeekableInStream::getSize() { return m_source->getSize(); }
bool CPeekableInStream::isClosed() { return m_source->isClosed(); }
void CPeekableInStream::close() { m_source->close(); }
P<IURI> CPeekableInStream::getURI() { return m_source->getURI(); }

// ---- resetable emulator

CResetableInStreamEmulator::CMarker::CMarker(CResetableInStreamEmulator* owner, int64_t position,
                                             const P<IStreamMarker>& inner)
    : m_owner(owner), m_position(position), m_inner(inner) {}

CResetableInStreamEmulator::CMarker::~CMarker() { releaseMarker(); }

// Also runs from the destructor. removeMarker clears m_owner, so a second release, or one after
// the emulator has gone, does nothing.
void CResetableInStreamEmulator::CMarker::releaseMarker() {
    if (!m_owner) return;
    CResetableInStreamEmulator* owner = m_owner;
    owner->removeMarker(this);
}

CResetableInStreamEmulator::CResetableInStreamEmulator(const P<IInStream>& source, const P<IStreamManager>& streams)
    : m_mutex(createMutex()), m_source(source), m_streams(streams) {
    if (!m_streams) m_streams = getGlobal<IStreamManager>();
    // Positions carry on from the source's own: a source standing at 20 starts here at 20.
    m_position = m_source->getPosition();
}

CResetableInStreamEmulator::~CResetableInStreamEmulator() {
    // removeMarker takes the mutex again while it is held here, so one thread must be able to lock
    // it twice. Detaching the markers keeps those that outlive the stream from calling back into
    // it.
    CMutexLock lock(m_mutex);
    while (!m_markers.empty()) removeMarker(m_markers.back());
    stopRecording();
}

void CResetableInStreamEmulator::removeMarker(CMarker* marker) {
    CMutexLock lock(m_mutex);
    // Released while the recording it belongs to is still open; removing the last marker closes
    // that.
    if (marker->m_inner) marker->m_inner->releaseMarker();
    marker->m_inner = nullptr;
    marker->m_owner = nullptr;
    auto it = std::find(m_markers.begin(), m_markers.end(), marker);
    if (it != m_markers.end()) m_markers.erase(it);
    if (m_markers.empty()) stopRecording();
}

// The null tests let this run with nothing recorded, as in the destructor after the last marker
// was removed. The stream is closed before its file is deleted.
void CResetableInStreamEmulator::stopRecording() {
    if (m_recording) {
        try {
            m_recording->close();
        } catch (...) {
            // The recording goes anyway.
        }
        m_recording = nullptr;
    }
    if (m_recordingURI) getGlobal<ISystem>()->deleteFile(m_recordingURI.get());
    m_recordingURI = nullptr;
    m_recordingStart = -1;
    m_recordedLength = 0;
}

// The first marker starts a recording in a temporary file, and later ones share it. Offset 0 of
// the recording stands for m_recordingStart, and its position keeps to m_position -
// m_recordingStart, so the inner marker taken now matches m_position.
P<IStreamMarker> CResetableInStreamEmulator::createMarker() {
    CMutexLock lock(m_mutex);
    if (!m_recording) {
        P<ISystem> system = getGlobal<ISystem>();
        P<IURI> uri = system->createTempFile(String(), String());
        try {
            m_recording = m_streams->openResetableIOStream(*uri, 0, 2, false);
        } catch (const CException&) {
            // m_recordingURI is not set yet, so stopRecording would not find this file to delete
            // it.
            system->deleteFile(uri.get());
            throw;
        }
        m_recordingURI = uri;
        m_recordingStart = m_position;
        m_recordedLength = 0;
    }
    P<CMarker> marker(adopt(new CMarker(this, m_position, m_recording->createMarker())));
    m_markers.push_back(marker.get());
    return marker;
}

// The source does not move: only the recording goes back, and later reads replay from it. Throws
// when the marker has no inner marker or nothing is being recorded, as after close.
void CResetableInStreamEmulator::reset(IStreamMarker* marker) {
    CMutexLock lock(m_mutex);
    IMarker* own = castTo<IMarker>(marker);
    P<IStreamMarker> inner = own ? own->getInnerMarker() : nullptr;
    if (!inner || !m_recording) throw CInvalidArgError(String(u"marker"), String(u"CResetableInStreamEmulator::reset"), this);
    m_recording->reset(inner.get());
    m_position = own->getPosition();
}

// Replays what is recorded past m_position, then reads on from the source. Say recording starts at
// 100, 50 bytes are read and a reset returns to 100: a read of 80 finds replay = 100 + 50 - 100 =
// 50, takes 50 from the recording and 30 from the source, and ends with 80 bytes recorded and the
// position at 180.
int32_t CResetableInStreamEmulator::readOp(void* buffer, int32_t count, Op op) {
    CMutexLock lock(m_mutex);
    uint8_t* out = static_cast<uint8_t*>(buffer);
    int32_t total = 0;
    if (m_recording) {
        int64_t replay = m_recordingStart + m_recordedLength - m_position;
        if (replay > 0 && count > 0) {
            int32_t k = int32_t(std::min<int64_t>(count, replay));
            m_recording->readFully(out, k);
            m_position += k;
            out += k;
            count -= k;
            total += k;
        }
    }
    if (count > 0) {
        int32_t n;
        switch (op) {
            case kRead: n = m_source->read(out, count); break;
            case kReadSome: n = m_source->readSome(out, count); break;
            default:
                m_source->readFully(out, count);
                n = count;
                break;
        }
        // Nothing is left to replay at this point, so the recording stands at its end and the
        // write appends.
        if (m_recording && n > 0) {
            m_recording->write(out, n);
            m_recordedLength += n;
        }
        m_position += n;
        total += n;
    }
    return total;
}

int32_t CResetableInStreamEmulator::skipOp(int32_t count, Op op) {
    CMutexLock lock(m_mutex);
    int32_t total = 0;
    if (m_recording) {
        int64_t replay = m_recordingStart + m_recordedLength - m_position;
        if (replay > 0 && count > 0) {
            int32_t k = int32_t(std::min<int64_t>(count, replay));
            m_recording->skipFully(k);
            m_position += k;
            count -= k;
            total += k;
        }
    }
    if (count <= 0) return total;
    if (!m_recording) {
        int32_t n;
        switch (op) {
            case kRead: n = m_source->skip(count); break;
            case kReadSome: n = m_source->skipSome(count); break;
            default:
                m_source->skipFully(count);
                n = count;
                break;
        }
        m_position += n;
        return total + n;
    }
    // While recording, skipped bytes must be read and written to the recording, or a reset would
    // meet a gap. They pass through m_chunk: a count of two and a half chunks takes three reads.
    while (count > 0) {
        int32_t want = std::min<int32_t>(count, int32_t(sizeof m_chunk));
        int32_t n;
        switch (op) {
            case kRead: n = m_source->read(m_chunk, want); break;
            case kReadSome: n = m_source->readSome(m_chunk, want); break;
            default:
                m_source->readFully(m_chunk, want);
                n = want;
                break;
        }
        if (n > 0) {
            m_recording->write(m_chunk, n);
            m_recordedLength += n;
            m_position += n;
            total += n;
            count -= n;
        }
        // A short read ends skip and skipSome with what they got. For skipFully n equals want, so
        // it ends by its count or by a throw.
        if (n < want) break;
    }
    return total;
}

int32_t CResetableInStreamEmulator::read(void* buffer, int32_t count) { return readOp(buffer, count, kRead); }
int32_t CResetableInStreamEmulator::readSome(void* buffer, int32_t count) { return readOp(buffer, count, kReadSome); }
void CResetableInStreamEmulator::readFully(void* buffer, int32_t count) { readOp(buffer, count, kReadFully); }
int32_t CResetableInStreamEmulator::skip(int32_t count) { return skipOp(count, kRead); }
int32_t CResetableInStreamEmulator::skipSome(int32_t count) { return skipOp(count, kReadSome); }
void CResetableInStreamEmulator::skipFully(int32_t count) { skipOp(count, kReadFully); }

bool CResetableInStreamEmulator::isEndOfStream() {
    CMutexLock lock(m_mutex);
    // Recorded bytes still to be replayed come before the end, even when the source has none left.
    if (m_recording && m_recordingStart + m_recordedLength > m_position) return false;
    return m_source->isEndOfStream();
}

int64_t CResetableInStreamEmulator::getPosition() {
    CMutexLock lock(m_mutex);
    return m_position;
}

int64_t CResetableInStreamEmulator::getSize() { return m_source->getSize(); }
bool CResetableInStreamEmulator::isClosed() { return m_source->isClosed(); }
P<IURI> CResetableInStreamEmulator::getURI() { return m_source->getURI(); }

void CResetableInStreamEmulator::close() {
    CMutexLock lock(m_mutex);
    m_source->close();
    stopRecording();
}

bool CResetableInStreamEmulator::isRecording() {
    CMutexLock lock(m_mutex);
    return bool(m_recording);
}

P<IURI> CResetableInStreamEmulator::getRecordingURI() {
    CMutexLock lock(m_mutex);
    return m_recordingURI;
}

// ---- buffered queue

CBufferedIOStream::CBufferedIOStream(const P<IMemoryManager>& memory) : m_memory(memory) {
    if (!m_memory) m_memory = makeMemoryManager();
}

CBufferedIOStream::~CBufferedIOStream() = default;

// Queues the block itself without copying and counts its size now, while consume goes by the size
// it finds later. The caller must not resize the block after this.
void CBufferedIOStream::appendBlock(const P<IMemoryBlock>& block) {
    if (!block || block->getSize() <= 0) return;
    m_queue.push_back(block);
    m_available += block->getSize();
}

// These go together: an offset left over from a dropped block would skip bytes of the next one.
void CBufferedIOStream::clearQueue() {
    m_queue.clear();
    m_offset = 0;
    m_available = 0;
}

// Needs count <= m_available, which the callers check or clamp, since there must be a front block.
// m_offset is the used part of that block: with blocks of 4 and 6 bytes and m_offset 1, a count of
// 5 takes 3 from the first, drops it and takes 2 from the second, leaving m_offset 2 and 4 bytes
// available. A null buffer only skips.
void CBufferedIOStream::consume(void* buffer, int32_t count) {
    uint8_t* out = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        const P<IMemoryBlock>& front = m_queue.front();
        int32_t n = std::min(count, front->getSize() - m_offset);
        if (out) {
            std::memcpy(out, front->getData() + m_offset, size_t(n));
            out += n;
        }
        m_offset += n;
        if (m_offset == front->getSize()) {
            m_queue.pop_front();
            m_offset = 0;
        }
        m_available -= n;
        count -= n;
    }
}

void CBufferedIOStream::readFully(void* buffer, int32_t count) {
    // Tested before any byte is taken, so a throw leaves the queue as it was.
    if (count > m_available) throw CEndOfStreamError();
    consume(buffer, count);
}

int32_t CBufferedIOStream::read(void* buffer, int32_t count) {
    // A negative count becomes 0. An answer of 0 can also mean that nothing is queued yet.
    int32_t n = std::max(0, std::min(count, m_available));
    consume(buffer, n);
    return n;
}

int32_t CBufferedIOStream::readSome(void* buffer, int32_t count) { return read(buffer, count); }

void CBufferedIOStream::skipFully(int32_t count) {
    if (count > m_available) throw CEndOfStreamError();
    consume(nullptr, count);
}

int32_t CBufferedIOStream::skip(int32_t count) { return read(nullptr, count); }
int32_t CBufferedIOStream::skipSome(int32_t count) { return skip(count); }

// An empty queue is not the end while the stream is open, as more may be written; copyFrom then
// sleeps and polls.
bool CBufferedIOStream::isEndOfStream() { return !m_open; }
bool CBufferedIOStream::isClosed() { return !m_open; }
void CBufferedIOStream::close() { m_open = false; }
int64_t CBufferedIOStream::getPosition() { return 0; }
int64_t CBufferedIOStream::getSize() { return m_available; }
P<IURI> CBufferedIOStream::getURI() { return nullptr; }

void CBufferedIOStream::write(const void* buffer, int32_t count) {
    if (count <= 0) return;
    P<IMemoryBlock> block = m_memory->getBlock(count);
    // Copied, so the caller may reuse its buffer at once.
    std::memcpy(block->getData(), buffer, size_t(count));
    m_queue.push_back(block);
    m_available += count;
}

int32_t CBufferedIOStream::writeSome(const void* buffer, int32_t count) {
    write(buffer, count);
    return count;
}

void CBufferedIOStream::flush() {}

// ---- string streams

CStringInStream::CStringInStream(const char* text) {
    int32_t n = text ? int32_t(std::strlen(text)) : 0;
    m_memory = create<CMemoryIOStream>(adopt<IMemoryBlock>(new CMemoryBlock(n, text)));
}

// Lays the text out as UTF-16 with the low byte first, whatever the machine's own order, and
// without the terminator: 0x20AC becomes AC 20. Null text gives an empty stream.
CStringInStream::CStringInStream(const char16_t* text) {
    int32_t units = 0;
    while (text && text[units]) ++units;
    P<IMemoryBlock> block(adopt(new CMemoryBlock(units * 2)));
    for (int32_t i = 0; i < units; ++i) {
        block->getData()[2 * i] = uint8_t(text[i] & 0xFF);
        block->getData()[2 * i + 1] = uint8_t(text[i] >> 8);
    }
    m_memory = create<CMemoryIOStream>(block);
}

int64_t CStringInStream::getPosition() { return m_memory->getPosition(); }
int64_t CStringInStream::getSize() { return m_memory->getSize(); }
bool CStringInStream::isClosed() { return m_memory->isClosed(); }
void CStringInStream::close() { m_memory->close(); }
P<IURI> CStringInStream::getURI() { return nullptr; }
void CStringInStream::readFully(void* buffer, int32_t count) { m_memory->readFully(buffer, count); }
int32_t CStringInStream::read(void* buffer, int32_t count) { return m_memory->read(buffer, count); }
int32_t CStringInStream::readSome(void* buffer, int32_t count) { return m_memory->readSome(buffer, count); }
void CStringInStream::skipFully(int32_t count) { m_memory->skipFully(count); }
int32_t CStringInStream::skip(int32_t count) { return m_memory->skip(count); }
int32_t CStringInStream::skipSome(int32_t count) { return m_memory->skipSome(count); }
bool CStringInStream::isEndOfStream() { return m_memory->isEndOfStream(); }

CStringOutStream::CStringOutStream(int32_t initialSize) {
    m_memory = create<CMemoryIOStream>(adopt<IMemoryBlock>(new CMemoryBlock(initialSize > 0 ? initialSize : 65535)));
}

// Decoding waits until here and covers all bytes written, so a character split over two writes
// comes out whole. The block is allocated before anything is written, so m_count, not the block's
// length, tells how much of it is text.
String CStringOutStream::getString() {
    return String::fromUTF8(m_memory->getBlock()->getData(), m_count);
}

String CStringOutStream::getCodePageString() {
    return String::copyFromCodePage(reinterpret_cast<const char*>(m_memory->getBlock()->getData()), m_count);
}

int64_t CStringOutStream::getPosition() { return m_memory->getPosition(); }
int64_t CStringOutStream::getSize() { return m_count; }
bool CStringOutStream::isClosed() { return m_closed; }
// Only sets the flag; m_memory stays open, so the text can still be fetched afterwards.
void CStringOutStream::close() { m_closed = true; }
P<IURI> CStringOutStream::getURI() { return nullptr; }

void CStringOutStream::write(const void* buffer, int32_t count) {
    m_memory->write(buffer, count);
    // Counted after the write, so one that throws adds nothing.
    if (count > 0) m_count += count;
}

int32_t CStringOutStream::writeSome(const void* buffer, int32_t count) {
    write(buffer, count);
    return count;
}

void CStringOutStream::flush() { m_memory->flush(); }

}  // namespace vesk
