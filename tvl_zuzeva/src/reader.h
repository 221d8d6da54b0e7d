// Input side of the MPEG audio decoder: buffered reader with marks, ID3v2
// skip, frame header parser, frame finder and stream information.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace zuzeva {

// Result codes shared by the reader and the decoder.
enum Result {
    ZUZEVA_OK = 0,
    ZUZEVA_END = 1,
    ZUZEVA_ERROR_PARAM = -1,
    ZUZEVA_ERROR_UNSUPPORTED = -2,
    ZUZEVA_ERROR_MEMORY = -3,
    ZUZEVA_ERROR_INTERNAL = -4,
    ZUZEVA_ERROR_DECODE = -5,
    ZUZEVA_ERROR_READ = -6,
    ZUZEVA_ERROR_SEEK = -7,
    ZUZEVA_ERROR_OPENFILE = -8,
    ZUZEVA_ERROR_WRONGSTATE = -9,
    ZUZEVA_ERROR_NOTAVAILABLE = -10,
    ZUZEVA_ERROR_INCOMPATIBLEVERSION = -11,
};

// Source functions, all called with the caller's context.
struct DecoderCallbacks {
    int (*read)(void* context, void* buffer, int count);  // bytes read, negative on error
    bool (*seek)(void* context, int64_t position);         // may be null: no seeking
    int64_t (*getLength)(void* context);                   // may be null; -1 unknown
    int64_t (*getPosition)(void* context);                 // required
};

class IFileAccess {
public:
    virtual ~IFileAccess() = default;
    virtual int read(void* buffer, int count) = 0;
    virtual int64_t skip(int64_t count) = 0;
    virtual bool isEOF() const = 0;
    virtual bool canSeek() const = 0;
    virtual bool seek(int64_t position) = 0;
    virtual int64_t getPosition() const = 0;
    virtual int64_t getLength() = 0;
};

class CZuzEVAFileAccess final : public IFileAccess {
public:
    CZuzEVAFileAccess(const DecoderCallbacks& callbacks, void* context);

    int read(void* buffer, int count) override;
    int64_t skip(int64_t count) override;
    bool isEOF() const override { return eof_; }
    bool canSeek() const override { return callbacks_.seek != nullptr; }
    bool seek(int64_t position) override;
    int64_t getPosition() const override { return position_; }
    int64_t getLength() override;

    size_t mark();
    void releaseMark(size_t mark, bool rewind);
    int getLastError() const { return lastError_; }

private:
    size_t takeFromMarkBuffer(unsigned char* to, size_t count);

    DecoderCallbacks callbacks_;
    void* context_;
    int64_t position_ = 0;
    bool eof_ = false;
    std::vector<unsigned char> markBuffer_;  // capacity grows in 8192-byte steps
    size_t markFill_ = 0;
    size_t markRead_ = 0;
    int openMarks_ = 0;
    std::unique_ptr<unsigned char[]> skipBuffer_;
    int lastError_ = 0;
};

// Skips a leading ID3v2 tag, if there is one.
void skipID3v2(CZuzEVAFileAccess& source);

struct MPAFrameHeader {
    unsigned char raw[4] = {};
    bool mpeg25 = false;
    int protection = 0;
    int layer = 0;
    bool lsf = false;
    int padding = 0;
    int frequencyIndex = 0;
    int bitrateIndex = 0;
    int mode = 0;
    int modeExtension = 0;
    bool stereo = false;
    int frequency = 0;  // Hz
    int bitrate = 0;    // kbit/s
    int length = 0;     // bytes, header included
    double exactLength = 0;
};

// Parses 4 header bytes (the caller has seen the sync bits); false when invalid.
bool parseHeader(const unsigned char* bytes, MPAFrameHeader& header);
int samplesPerFrame(const MPAFrameHeader& header);

class MPAFrameFinder {
public:
    static constexpr int kFrameCapacity = 4096;
    static constexpr int kScanCapacity = 65536;
    static constexpr int kReadCapacity = 4096;

    MPAFrameFinder();

    bool findFrame();
    bool fill(IFileAccess& source);
    void reset();

    const unsigned char* frame() const { return frame_; }
    int frameLength() const { return frameLength_; }
    const MPAFrameHeader& header() const { return header_; }
    int64_t firstFramePosition() const { return firstFramePosition_; }
    bool noSync() const { return noSync_; }
    int state() const { return state_; }

private:
    struct Candidate {
        MPAFrameHeader header;
        int position;
    };
    bool initialScan();
    int confirmedCandidate(bool waitForData) const;
    bool matchesReference(const MPAFrameHeader& h) const;
    bool acceptable(const MPAFrameHeader& h) const;
    void searchSync(unsigned char byte);
    void checkHeader();

    unsigned char frame_[kFrameCapacity];
    int frameLength_ = 0;
    std::vector<unsigned char> scan_;
    int scanFill_ = 0;
    int scanPosition_ = 0;
    int64_t scanStreamPosition_ = 0;
    std::unique_ptr<unsigned char[]> read_;
    int readFill_ = 0;
    int readPosition_ = 0;
    bool inputIsScan_ = true;
    bool inputEnded_ = false;
    int state_ = 0;
    int expectedLength_ = 0;
    std::vector<Candidate> candidates_;
    int framesToConfirm_ = 3;
    int refLayer_ = -1;
    bool refStereo_ = false;
    int refFrequency_ = 0;
    bool refMpeg25_ = false;
    bool refLsf_ = false;
    int64_t firstFramePosition_ = 0;
    bool noSync_ = false;
    MPAFrameHeader header_;
};

struct XingHeader {
    bool present = false;
    bool info = false;  // "Info": the tag of a constant bit rate stream
    int flags = 0;
    int64_t frames = -1;
    int64_t bytes = -1;
    unsigned char toc[100] = {};
    int quality = -1;
    // Encoder delay and padding of a LAME, Lavf or Lavc extension, in samples; -1 without one.
    int delay = -1;
    int padding = -1;
};

// Reads a Xing or Info header from a complete frame; every field is bounded by the frame.
bool parseXing(const unsigned char* frame, int length, const MPAFrameHeader& header, XingHeader& out);

class MPAStreamInfo {
public:
    bool scan(MPAFrameFinder& finder, IFileAccess& source);
    // Byte position to seek to for a time in ms; -1 when there is none.
    int64_t seekPosition(double ms) const;

    int64_t dataLength = -1;
    int64_t firstFramePosition = 0;
    int64_t duration = -1;  // ms
    int64_t bitrate = -1;   // bit/s
    int channels = 0;
    int frequency = 0;
    bool vbr = false;
    XingHeader xing;
    float seekTable[101] = {};
    // Decoded samples to keep, counted from the first sample LAME gives out: [trimStart, trimEnd). Without
    // an encoder's delay and padding everything is kept.
    int64_t trimStart = 0;
    int64_t trimEnd = -1;
    // Length of the whole stream in ms, the tag frame and the trimmed samples included; seeking maps it.
    int64_t streamDuration = -1;

private:
    void buildSeekTable();
};

}  // namespace zuzeva
