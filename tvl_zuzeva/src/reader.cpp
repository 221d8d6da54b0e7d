/*
 * Turns a callback-driven byte source into whole MPEG audio frames and works out length, bitrate
 * and seek positions of the stream. Bytes go from the callbacks through the buffered reader, which
 * can replay what was read under a mark, into the frame finder. The finder first confirms where
 * the stream starts and then takes frames of that same kind. It does no reading by itself: callers
 * alternate findFrame and fill until a frame is ready. The stream scan drives that loop, counts
 * the frames and then returns to the first one.
 */
#include "reader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace zuzeva {

// ---- buffered reader

CZuzEVAFileAccess::CZuzEVAFileAccess(const DecoderCallbacks& callbacks, void* context)
    : callbacks_(callbacks), context_(context)
{
    // The source need not stand at byte 0 when it is handed over. Without the callback, or on a
    // negative answer, counting starts at 0.
    int64_t p = callbacks_.getPosition ? callbacks_.getPosition(context_) : 0;
    position_ = p < 0 ? 0 : p;
}

// Hands out bytes that were read under a mark and then rewound; a null target just drops them. A
// result below count means that the buffer is used up, which lets read and skip go on at the
// source without a gap.
size_t CZuzEVAFileAccess::takeFromMarkBuffer(unsigned char* to, size_t count)
{
    size_t n = std::min(count, markFill_ - markRead_);
    if (n && to) std::memcpy(to, markBuffer_.data() + markRead_, n);
    markRead_ += n;
    position_ += static_cast<int64_t>(n);
    // The indices may go back to 0 only when no mark is open, because a mark is an index into this
    // buffer.
    if (markRead_ >= markFill_ && openMarks_ == 0) markFill_ = markRead_ = 0;
    return n;
}

// Serves replayed bytes first and asks the source for the rest. Returns the byte count, which may
// be below the request, or -1 on failure.
int CZuzEVAFileAccess::read(void* buffer, int count)
{
    if (count <= 0) return 0;
    auto* to = static_cast<unsigned char*>(buffer);
    size_t delivered = takeFromMarkBuffer(to, static_cast<size_t>(count));
    size_t want = static_cast<size_t>(count) - delivered;
    if (want == 0) return static_cast<int>(delivered);
    int r = callbacks_.read(context_, to + delivered, static_cast<int>(want));
    if (r < 0) {
        lastError_ = ZUZEVA_ERROR_READ;
        return -1;
    }
    size_t got = std::min(static_cast<size_t>(r), want);  // a source may not claim more than asked
    // A short read is taken as the end of the input. skip() relies on this flag to leave its loop.
    if (got < want) eof_ = true;
    position_ += static_cast<int64_t>(got);
    // Under an open mark, fresh bytes are also kept for a later rewind. The buffer has been
    // drained by now, so both indices are equal and move together.
    if (openMarks_ > 0 && got > 0) {
        if (markFill_ + got > markBuffer_.size()) {
            size_t need = markFill_ + got;
            // Grows in whole steps of 8192 bytes: a need of 9000 gives 16384, so small reads do
            // not resize each time.
            size_t size = (need + 8191) / 8192 * 8192;
            try {
                markBuffer_.resize(size);
            } catch (const std::bad_alloc&) {
                lastError_ = ZUZEVA_ERROR_READ;
                return -1;
            }
        }
        std::memcpy(markBuffer_.data() + markFill_, to + delivered, got);
        markFill_ += got;
        markRead_ += got;
    }
    return static_cast<int>(delivered + got);
}

// Returns how many bytes were really passed, which is less than asked when the input ends first,
// or -1 on failure.
int64_t CZuzEVAFileAccess::skip(int64_t count)
{
    if (count <= 0) return 0;
    int64_t skipped = static_cast<int64_t>(
        takeFromMarkBuffer(nullptr, static_cast<size_t>(std::min<int64_t>(count, std::numeric_limits<int>::max()))));
    int64_t remaining = count - skipped;
    bool seekFailed = false;
    // Short distances are read through, long ones use the source's seek. An open mark rules
    // seeking out, since the jumped bytes would be missing from the mark buffer.
    if (remaining >= 1025 && openMarks_ == 0 && callbacks_.seek) {
        int64_t length = getLength();
        if (length >= 0) {
            // Comparing with the bytes left avoids overflow in the sum and stops at the end. At
            // position 1000 of 5000, a skip of 10000 goes to 5000 and counts 4000; the loop below
            // then meets the end.
            int64_t target = remaining > length - position_ ? length : position_ + remaining;
            if (target > position_) {
                if (callbacks_.seek(context_, target)) {
                    skipped += target - position_;
                    remaining -= target - position_;
                    position_ = target;
                } else {
                    // Not fatal yet: the loop below tries to read its way forward. If that fails
                    // too, the seek is reported as the error.
                    seekFailed = true;
                }
            }
        }
    }
    if (remaining > 0 && !skipBuffer_) {
        skipBuffer_.reset(new (std::nothrow) unsigned char[8192]);
        if (!skipBuffer_) {
            lastError_ = ZUZEVA_ERROR_READ;
            return -1;
        }
    }
    while (remaining > 0 && !eof_) {
        int piece = static_cast<int>(std::min<int64_t>(remaining, 8192));
        int r = read(skipBuffer_.get(), piece);
        if (r < 0) {
            lastError_ = seekFailed ? ZUZEVA_ERROR_SEEK : ZUZEVA_ERROR_READ;
            return -1;
        }
        skipped += r;
        remaining -= r;
    }
    return skipped;
}

// Takes an absolute position and succeeds at once if already there. It refuses while a mark is
// open, because clearing the buffer would destroy the bytes that mark must return to.
bool CZuzEVAFileAccess::seek(int64_t position)
{
    if (position == position_) return true;
    if (position < 0 || openMarks_ > 0 || !callbacks_.seek) return false;
    if (!callbacks_.seek(context_, position)) {
        lastError_ = ZUZEVA_ERROR_SEEK;
        return false;
    }
    position_ = position;
    // Bytes kept from before the seek belong to another place; the end is no longer reached.
    markFill_ = markRead_ = 0;
    eof_ = false;
    return true;
}

int64_t CZuzEVAFileAccess::getLength()
{
    return callbacks_.getLength ? callbacks_.getLength(context_) : -1;
}

// From here on, read() keeps what it delivers. Pair each call with one releaseMark; marks may
// nest, as they are counted and the returned index stays valid while one is open.
size_t CZuzEVAFileAccess::mark()
{
    ++openMarks_;
    return markRead_;
}

void CZuzEVAFileAccess::releaseMark(size_t mark, bool rewind)
{
    if (openMarks_ == 0) return;
    if (rewind && mark <= markRead_) {
        size_t back = markRead_ - mark;
        if (back > 0) {
            position_ -= static_cast<int64_t>(back);
            // After going back there are bytes to deliver again, so the end no longer counts as
            // reached.
            eof_ = false;
        }
        markRead_ = mark;
    }
    --openMarks_;
}

// Passes over a tag at the current position, or leaves the position unchanged if there is none.
void skipID3v2(CZuzEVAFileAccess& source)
{
    size_t m = source.mark();
    unsigned char h[10];
    int n = source.read(h, 10);
    bool tag = n == 10 && h[0] == 'I' && h[1] == 'D' && h[2] == '3' && h[3] != 0xFF && h[4] != 0xFF &&
               h[6] < 0x80 && h[7] < 0x80 && h[8] < 0x80 && h[9] < 0x80;
    if (!tag) {
        source.releaseMark(m, true);
        return;
    }
    // The mark is closed before the skip, so that a large tag can be jumped by seeking instead of
    // being copied into the mark buffer.
    source.releaseMark(m, false);
    // Seven bits count in each size byte, which is why the test above wants them below 0x80. Bytes
    // 0, 0, 2, 1 give 2 * 128 + 1 = 257, not counting the 10 header bytes already read.
    int64_t size = (int64_t{h[6]} << 21) | (int64_t{h[7]} << 14) | (int64_t{h[8]} << 7) | int64_t{h[9]};
    source.skip(size);
}

// ---- frame header

namespace {

// Hz, in three groups of three: MPEG-1, MPEG-2, MPEG-2.5. parseHeader adds 3 to the index for lsf
// and another 3 for mpeg25.
const int kFrequencies[9] = {44100, 48000, 32000, 22050, 24000, 16000, 11025, 12000, 8000};

// [MPEG-1 / MPEG-2 and 2.5][layer - 1][index]
const int kBitrates[2][3][15] = {
    {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    },
    {
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
    },
};

}  // namespace

// Decodes four header bytes and writes h only on success. The sync pattern is not fully tested
// here, so callers must have checked for 0xFF followed by a byte of at least 0xE0. Example: FF FB
// 90 00 is MPEG-1 layer III, 128 kbit/s, 44100 Hz, stereo.
bool parseHeader(const unsigned char* b, MPAFrameHeader& h)
{
    MPAFrameHeader r;
    std::memcpy(r.raw, b, 4);
    r.mpeg25 = (b[1] & 0xF0) == 0xE0;
    r.protection = b[1] & 1;
    r.layer = 4 - ((b[1] >> 1) & 3);
    r.lsf = (b[1] & 0x08) == 0;
    // Rejects the reserved version and the reserved layer; layer 4 would also index past the
    // bitrate table.
    if ((r.mpeg25 && (b[1] & 0x08)) || r.layer == 4) return false;
    r.padding = (b[2] >> 1) & 1;
    r.frequencyIndex = (b[2] >> 2) & 3;
    r.bitrateIndex = b[2] >> 4;
    // Both values are invalid in the standard and have no entry in the tables above.
    if (r.frequencyIndex == 3 || r.bitrateIndex == 15) return false;
    r.mode = b[3] >> 6;
    r.modeExtension = (b[3] >> 4) & 3;
    r.stereo = r.mode != 3;
    r.frequency = kFrequencies[r.frequencyIndex + 3 * ((r.lsf ? 1 : 0) + (r.mpeg25 ? 1 : 0))];
    r.bitrate = kBitrates[r.lsf ? 1 : 0][r.layer - 1][r.bitrateIndex];
    switch (r.layer) {
    case 1:
        r.length = (12000 * r.bitrate / r.frequency + r.padding) * 4;
        r.exactLength = 12000.0 * 4 * r.bitrate / r.frequency;
        break;
    case 2:
        r.length = 144000 * r.bitrate / r.frequency + r.padding;
        r.exactLength = 144000.0 * r.bitrate / r.frequency;
        break;
    default:
        // Low sampling rate layer III frames carry 576 samples instead of 1152, so the doubled
        // divisor halves the length. 128 kbit/s at 44100 Hz in MPEG-1 gives 417 bytes, while
        // exactLength keeps 417.96 for estimating frame counts.
        r.length = 144000 * r.bitrate / (r.frequency << (r.lsf ? 1 : 0)) + r.padding;
        r.exactLength = 144000.0 * r.bitrate / (r.frequency << (r.lsf ? 1 : 0));
        break;
    }
    if (r.length < 1) return false;
    h = r;
    return true;
}

int samplesPerFrame(const MPAFrameHeader& h)
{
    if (h.layer == 1) return 384;
    if (h.layer == 2) return 1152;
    return h.lsf ? 576 : 1152;
}

// ---- frame finder

MPAFrameFinder::MPAFrameFinder() : scan_(kScanCapacity) {}

bool MPAFrameFinder::acceptable(const MPAFrameHeader& h) const
{
    // A length of at least 4 means the header already collected never exceeds the frame. Bitrate
    // index 0 states no rate, so its length cannot be computed, and with padding set it would get
    // past parseHeader.
    return h.length > 3 && h.length + 4 <= kFrameCapacity && h.bitrate != 0;
}

bool MPAFrameFinder::matchesReference(const MPAFrameHeader& h) const
{
    // Bitrate and padding are left out because they may change from frame to frame. Stereo is just
    // mono or not, so a switch to joint stereo still matches.
    return h.layer == refLayer_ && h.stereo == refStereo_ && h.mpeg25 == refMpeg25_ && h.lsf == refLsf_ &&
           h.frequency == refFrequency_;
}

// Returns the index of the earliest candidate followed by framesToConfirm_ frames of the same
// kind, or -1.
int MPAFrameFinder::confirmedCandidate(bool waitForData) const
{
    auto sameKind = [](const MPAFrameHeader& a, const MPAFrameHeader& b) {
        return a.layer == b.layer && a.stereo == b.stereo && a.mpeg25 == b.mpeg25 && a.lsf == b.lsf &&
               a.frequency == b.frequency;
    };
    for (size_t i = 0; i < candidates_.size(); ++i) {
        const Candidate& c = candidates_[i];
        // Waits until the scan is well past this candidate: at position 0 with length 417 that
        // means 3 * 929 + 4 = 2791 bytes. Breaking off, rather than trying later candidates, keeps
        // an earlier true start from being overtaken.
        if (waitForData && scanPosition_ < int64_t{c.position} + 3 * (int64_t{c.header.length} + 512) + 4) break;
        // The next frames must follow back to back: a lone sync-like pattern in
        // leading garbage then never passes for the start of the stream.
        int accepted = 0;
        int64_t end = int64_t{c.position} + c.header.length;
        for (size_t j = i + 1; j < candidates_.size() && accepted < framesToConfirm_; ++j) {
            const Candidate& d = candidates_[j];
            // Candidates are stored in rising position, so nothing after this one can still begin
            // at the expected end.
            if (d.position > end) break;
            if (d.position == end && sameKind(d.header, c.header)) {
                ++accepted;
                end = int64_t{d.position} + d.header.length;
            }
        }
        if (accepted == framesToConfirm_) return static_cast<int>(i);
    }
    return -1;
}

bool MPAFrameFinder::initialScan()
{
    int found = -1;
    // Four bytes must be there for a header. The position is kept between calls, so the next call
    // goes on where this one stopped.
    while (found < 0 && scanFill_ - scanPosition_ >= 4) {
        const unsigned char* p = scan_.data() + scanPosition_;
        MPAFrameHeader h;
        if (p[0] == 0xFF && p[1] >= 0xE0 && parseHeader(p, h) && acceptable(h)) {
            candidates_.push_back({h, scanPosition_});
            found = confirmedCandidate(true);
            if (found >= 0) break;
        }
        ++scanPosition_;
    }
    // At the end of a short input, what is there is all there will be.
    if (found < 0 && inputEnded_) found = confirmedCandidate(false);
    if (found < 0) return false;
    const Candidate& c = candidates_[static_cast<size_t>(found)];
    refLayer_ = c.header.layer;
    refStereo_ = c.header.stereo;
    refFrequency_ = c.header.frequency;
    refMpeg25_ = c.header.mpeg25;
    refLsf_ = c.header.lsf;
    // Goes back to the confirmed frame, so that the normal states read it again from the scan
    // buffer and deliver it as the first frame.
    scanPosition_ = c.position;
    firstFramePosition_ = scanStreamPosition_ + c.position;
    candidates_.clear();
    frameLength_ = 0;
    state_ = 1;
    return true;
}

// Takes one byte at a time and remembers a trailing 0xFF in frame_, so a sync split between two
// input buffers is still found.
void MPAFrameFinder::searchSync(unsigned char byte)
{
    if (frameLength_ == 1 && frame_[0] == 0xFF && byte >= 0xE0) {
        frame_[1] = byte;
        frameLength_ = 2;
        state_ = 2;
        return;
    }
    frame_[0] = byte;
    frameLength_ = byte == 0xFF ? 1 : 0;
}

void MPAFrameFinder::checkHeader()
{
    MPAFrameHeader h;
    if (parseHeader(frame_, h) && acceptable(h) && matchesReference(h)) {
        header_ = h;
        expectedLength_ = h.length;
        state_ = 4;
        return;
    }
    // Search again from the byte after the rejected sync, so a real header
    // that starts inside the rejected one is still found.
    unsigned char rest[3] = {frame_[1], frame_[2], frame_[3]};
    frameLength_ = 0;
    state_ = 1;
    // Example: FF FF FB 90 syncs on the first pair and is rejected. Replaying FF FB 90 syncs again
    // one byte later and keeps 90 as the third header byte; the fourth comes from the input.
    for (int i = 0; i < 3; ++i) {
        if (state_ == 1) {
            searchSync(rest[i]);
        } else {
            frame_[frameLength_++] = rest[i];
        }
    }
    if (state_ == 2 && frameLength_ == 4) state_ = 3;
}

// Returns true with a whole frame collected, or false when more input is needed. States: 0 looks
// for the stream start, 1 for a sync, 2 collects the header, 3 checks it, 4 collects the body, 5
// holds a finished frame. Calling again after success gives that frame up, so use or copy it
// first.
bool MPAFrameFinder::findFrame()
{
    if (state_ == 5) {
        frameLength_ = 0;
        state_ = 1;
    }
    while (state_ != 5) {
        // This state works on bytes already collected, so it must run before the test for empty
        // input.
        if (state_ == 3) {
            checkHeader();
            continue;
        }
        const unsigned char* in = inputIsScan_ ? scan_.data() : read_.get();
        // A reference, so that consuming bytes below moves the position of whichever buffer is in
        // use.
        int& pos = inputIsScan_ ? scanPosition_ : readPosition_;
        int fill = inputIsScan_ ? scanFill_ : readFill_;
        if (state_ == 0) {
            if (!initialScan()) break;
            continue;
        }
        if (pos >= fill) {
            if (inputIsScan_) {
                // The bytes left after the confirmed start are used up first; from then on, input
                // comes from the read buffer.
                inputIsScan_ = false;
                continue;
            }
            break;
        }
        switch (state_) {
        case 1:
            while (pos < fill && state_ == 1) searchSync(in[pos++]);
            break;
        case 2:
            while (pos < fill && frameLength_ < 4) frame_[frameLength_++] = in[pos++];
            if (frameLength_ == 4) state_ = 3;
            break;
        case 4: {
            int n = std::min(expectedLength_ - frameLength_, fill - pos);
            std::memcpy(frame_ + frameLength_, in + pos, static_cast<size_t>(n));
            frameLength_ += n;
            pos += n;
            if (frameLength_ == expectedLength_) state_ = 5;
            break;
        }
        default:
            break;
        }
    }
    // The whole scan buffer held no confirmed start. More input could not be stored, so callers
    // must give up here.
    if (state_ == 0 && scanFill_ == kScanCapacity) noSync_ = true;
    return state_ == 5;
}

// Call this after findFrame returned false: the read buffer is overwritten, and unread bytes in it
// would be lost. While the start is still being looked for, input is added to the scan buffer
// instead.
bool MPAFrameFinder::fill(IFileAccess& source)
{
    if (state_ == 0) {
        if (scanFill_ >= kScanCapacity) return true;
        // Candidate positions count from the start of the scan buffer; this offset turns them into
        // positions in the source.
        if (scanFill_ == 0) scanStreamPosition_ = source.getPosition();
        int n = source.read(scan_.data() + scanFill_, std::min(kScanCapacity - scanFill_, 4096));
        if (n < 0) return false;
        scanFill_ += n;
        if (n > 0) return true;
        if (!inputEnded_) {
            // One more pass may still confirm a stream shorter than the wait window.
            inputEnded_ = true;
            return true;
        }
        return false;
    }
    if (!read_) {
        read_.reset(new (std::nothrow) unsigned char[kReadCapacity]);
        if (!read_) return false;
    }
    int n = source.read(read_.get(), kReadCapacity);
    // End of input and read error look the same to the caller here.
    if (n <= 0) return false;
    readFill_ = n;
    readPosition_ = 0;
    inputIsScan_ = false;
    return true;
}

// For use after the source was moved: drops buffered input and half-collected frames. Once a start
// has been confirmed, the reference format is kept and the search resumes at the next sync,
// without another initial scan.
void MPAFrameFinder::reset()
{
    frameLength_ = 0;
    readFill_ = readPosition_ = 0;
    scanFill_ = scanPosition_ = 0;
    candidates_.clear();
    inputEnded_ = false;
    if (state_ != 0) {
        state_ = 1;
        inputIsScan_ = false;
    }
}

// ---- Xing header and stream information

namespace {

uint32_t be32(const unsigned char* p)
{
    // Widening before the shift matters: a first byte of 0x80 or more shifted by 24 would not fit
    // a signed int.
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

}  // namespace

bool parseXing(const unsigned char* frame, int length, const MPAFrameHeader& h, XingHeader& out)
{
    out = XingHeader();
    // The tag follows the 4 header bytes and the layer III side information, which takes 32 or 17
    // bytes in MPEG-1 and 17 or 9 in the lower rates.
    int offset = !h.lsf ? (h.stereo ? 36 : 21) : (h.stereo ? 21 : 13);
    if (offset + 8 > length) return false;
    const bool info = std::memcmp(frame + offset, "Info", 4) == 0;
    if (!info && std::memcmp(frame + offset, "Xing", 4) != 0) return false;
    XingHeader x;
    x.info = info;
    x.flags = static_cast<int>(be32(frame + offset + 4));
    // The optional fields follow in the order of their flag bits, so p must move past each one
    // present for the next to be found.
    int p = offset + 8;
    auto fits = [&](int size) { return p + size <= length; };
    // Without a frame count the header tells nothing usable.
    if (!(x.flags & 1) || !fits(4)) return false;
    x.frames = be32(frame + p);
    p += 4;
    if (x.flags & 2) {
        if (!fits(4)) return false;
        x.bytes = be32(frame + p);
        p += 4;
    }
    if (x.flags & 4) {
        if (!fits(100)) return false;
        std::memcpy(x.toc, frame + p, 100);
        p += 100;
    }
    if ((x.flags & 8) && fits(4)) {
        x.quality = static_cast<int>(be32(frame + p));
        p += 4;
    }
    // The extension: a 9-byte encoder name, then delay and padding as two 12-bit values at byte 21.
    if (fits(24) && (std::memcmp(frame + p, "LAME", 4) == 0 || std::memcmp(frame + p, "Lavf", 4) == 0 ||
                     std::memcmp(frame + p, "Lavc", 4) == 0)) {
        // Example: bytes 24 04 51 give 0x240451, a delay of 0x240 = 576 and a padding of 0x451 =
        // 1105.
        const uint32_t v = (uint32_t{frame[p + 21]} << 16) | (uint32_t{frame[p + 22]} << 8) | frame[p + 23];
        const int delay = static_cast<int>(v >> 12), padding = static_cast<int>(v & 0xFFF);
        // Larger values are no encoder's: LAME's own decoder ignores them too.
        if (delay <= 3000 && padding <= 3000) {
            x.delay = delay;
            x.padding = padding;
        }
    }
    x.present = true;
    out = x;
    return true;
}

// Fills in the stream data and leaves the finder at the first frame. Returns false if no frame is
// found or the way back fails. Without a length and without a Xing header, duration and bitrate
// stay -1.
bool MPAStreamInfo::scan(MPAFrameFinder& finder, IFileAccess& source)
{
    dataLength = -1;
    firstFramePosition = 0;
    duration = -1;
    bitrate = -1;
    vbr = false;
    xing = XingHeader();
    trimStart = 0;
    trimEnd = -1;
    streamDuration = -1;
    while (!finder.findFrame()) {
        if (finder.noSync() || !finder.fill(source)) return false;
    }
    firstFramePosition = finder.firstFramePosition();
    int64_t length = source.getLength();
    if (length >= 0) dataLength = std::max<int64_t>(0, length - firstFramePosition);
    // A copy, because counting the frames below replaces the finder's current header.
    const MPAFrameHeader first = finder.header();
    frequency = first.frequency;
    channels = first.stereo ? 2 : 1;

    bool haveCount = false;
    int64_t count = 0;
    if (first.exactLength > 0) {
        if (parseXing(finder.frame(), finder.frameLength(), first, xing)) {
            count = xing.frames;
            vbr = !xing.info;
            haveCount = true;
        } else if (dataLength >= 0) {
            // Dividing by the unrounded length evens out padding, which makes some frames a byte
            // longer than others.
            count = static_cast<int64_t>(static_cast<double>(dataLength) / first.exactLength);
            haveCount = true;
        }
    }
    // LAME's decoder gives out nothing for the tag frame and its output runs 529 samples behind the
    // stream; the encoder's delay and padding are cut from that output, as LAME and ffmpeg do.
    const bool trimmed = xing.present && xing.delay >= 0;
    if (trimmed) {
        trimStart = xing.delay + 529;
        // With 100 frames of 1152 samples, delay 576 and padding 1105, output is kept from sample
        // 1105 to 114624, which is 113519 samples or 2574 ms at 44100 Hz.
        trimEnd = xing.frames * samplesPerFrame(first) - xing.padding + 529;
    }
    int64_t audioSamples = -1;
    if (haveCount && first.frequency != 0) {
        // A seekable source is read to its end and its frames are counted, so the duration does
        // not depend on the count in the tag.
        if (source.canSeek()) {
            int64_t samples = samplesPerFrame(first);
            for (;;) {
                bool got = false;
                while (!(got = finder.findFrame())) {
                    if (finder.noSync() || !finder.fill(source)) break;
                }
                if (!got) break;
                samples += samplesPerFrame(finder.header());
            }
            duration = samples * 1000 / first.frequency;
            // Trimming needs the audio without the tag frame, which the sum above includes.
            audioSamples = samples - samplesPerFrame(first);
            // Back to the first frame, not to byte 0: a tag or garbage before it
            // must not be taken for frames now that the full check is done.
            if (!source.seek(firstFramePosition)) return false;
            // Without this, bytes buffered at the end of the stream would be taken for those at
            // the first frame.
            finder.reset();
            while (!finder.findFrame()) {
                if (finder.noSync() || !finder.fill(source)) break;
            }
        } else {
            // Without seeking the stream cannot be counted and read again.
            duration = count * samplesPerFrame(first) * 1000 / first.frequency;
            audioSamples = count * samplesPerFrame(first);
        }
        // The untrimmed time is kept apart, because seekPosition and the average bitrate relate it
        // to all the bytes, trimmed samples included.
        streamDuration = duration;
        if (trimmed) {
            const int64_t kept = std::max<int64_t>(0, std::min(audioSamples, trimEnd) - trimStart);
            duration = kept * 1000 / first.frequency;
        }
        if (vbr) {
            int64_t bytes = (xing.flags & 2) ? xing.bytes : dataLength;
            // Bytes times 8 bits times 1000 ms: 4000000 bytes in 250000 ms give 128000 bit/s.
            bitrate = bytes >= 0 && streamDuration > 0 ? bytes * 8000 / streamDuration : -1;
        } else {
            bitrate = int64_t{first.bitrate} * 1000;
        }
    }
    buildSeekTable();
    return true;
}

void MPAStreamInfo::buildSeekTable()
{
    if (vbr && (xing.flags & 4)) {
        // A table entry gives the place in the data, in 256ths, for one percent of the time. Entry
        // 100 is added so that the last interval has an upper end.
        for (int i = 0; i < 100; ++i) seekTable[i] = xing.toc[i] / 256.0f;
        seekTable[100] = 1.0f;
    } else {
        for (int i = 0; i <= 100; ++i) seekTable[i] = i / 100.0f;
    }
    float e0 = seekTable[0];
    if (e0 != 0.0f)
        for (float& e : seekTable) e = (e - e0) / (1.0f - e0);
}

// Gives a byte position in the source for a time, or -1 if it cannot be told. The result need not
// be the start of a frame, so the finder has to look for the next sync from there.
int64_t MPAStreamInfo::seekPosition(double ms) const
{
    if (streamDuration > 0 && dataLength >= 0) {
        double f = ms / static_cast<double>(streamDuration);
        int64_t pos;
        if (vbr) {
            double p = std::clamp(100.0 * f, 0.0, 100.0);
            // Capped at 99 so that i + 1 stays inside the table. For 50500 of 200000 ms, p is
            // 25.25, and the result lies a quarter of the way from entry 25 to entry 26.
            int i = std::min(static_cast<int>(p), 99);
            double v = seekTable[i] + (seekTable[i + 1] - seekTable[i]) * (p - i);
            pos = std::min(static_cast<int64_t>(static_cast<double>(dataLength) * v), dataLength);
        } else {
            // At a constant bitrate, time and bytes are proportional: a quarter of the time is a
            // quarter of the data. Times outside the stream are clamped to its ends.
            double v = std::clamp(f, 0.0, 1.0) * static_cast<double>(dataLength);
            pos = std::min(static_cast<int64_t>(v), dataLength);
        }
        return firstFramePosition + std::max<int64_t>(pos, 0);
    }
    // Without a known duration or length, the start is the one place that can still be given.
    return ms == 0 ? firstFramePosition : -1;
}

}  // namespace zuzeva
