/*
 * Turns an MPEG audio stream, read through callbacks or from a file, into interleaved 16-bit or
 * float samples, with LAME doing the decoding. decodeAudio alternates two steps: copyOut hands out
 * what is left of the current frame, and nextFrame fetches another when nothing is left. They
 * share the byte counters available and taken and the pointer samples. The stream is scanned on
 * first use by start, which has to succeed before frames are read. seekToTime resets the finder,
 * LAME and the counters together, then decodes and drops a few frames so that output resumes with
 * LAME's history filled.
 */
#include "decoder.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace zuzeva {

// ---- frames

int16_t floatToShort(float v)
{
    // Full scale is 32767 on both sides, so 1.0 gives 32767 and -1.0 gives -32767. 0.5 scales to
    // 16383.5 and rounds to the even 16384.
    float s = std::nearbyint(v * 32767.0f);  // default rounding: half to even
    // The comparison is negated so that NaN, for which each comparison is false, also lands here
    // and becomes 0. Limits are tested before the cast, because converting a float outside the
    // range of int16_t is undefined.
    if (!(s > -32768.0f)) return std::isnan(s) ? 0 : -32768;
    if (s > 32767.0f) return 32767;
    return static_cast<int16_t>(s);
}

PCMFrame::PCMFrame()
{
    typeId_ = 258;
    bitsPerSample = 16;
    flag1 = flag2 = 1;
}

// Appends after the values already held. n and the result count samples per channel, not values:
// with room for 5 values, a stereo frame takes 2. Input beyond the room is dropped, which the
// caller sees from the result.
int PCMFrame::putFloatStereo(const float* left, const float* right, int n)
{
    int ch = channels();
    if (n < 0 || !left || (ch == 2 && !right)) return 0;
    int room = (kCapacity - count_) / ch;
    if (n > room) n = room;
    for (int i = 0; i < n; ++i) {
        values_[count_++] = floatToShort(left[i]);
        if (ch == 2) values_[count_++] = floatToShort(right[i]);
    }
    return n;
}

int PCMFrame::putFloats(const float* values, int n)
{
    if (n < 0 || !values) return 0;
    if (n > kCapacity - count_) n = kCapacity - count_;
    for (int i = 0; i < n; ++i) values_[count_++] = floatToShort(values[i]);
    return n;
}

// Unlike putFloats, this overwrites the frame from its start and sets the count to n; putSilence
// does the same.
int PCMFrame::putShorts(const int16_t* values, int n)
{
    if (n < 0 || !values) return 0;
    if (n > kCapacity) n = kCapacity;
    std::memcpy(values_, values, static_cast<size_t>(n) * sizeof(int16_t));
    count_ = n;
    return n;
}

int PCMFrame::putSilence(int n)
{
    if (n < 0) return 0;
    if (n > kCapacity) n = kCapacity;
    std::memset(values_, 0, static_cast<size_t>(n) * sizeof(int16_t));
    count_ = n;
    return n;
}

FloatFrame::FloatFrame()
{
    typeId_ = 259;
    bitsPerSample = 32;
    flag1 = flag2 = 1;
}

// Appends the floats as they are, without scaling or clipping, so values beyond 1.0 survive.
int FloatFrame::putFloats(const float* values, int n)
{
    if (n < 0 || !values) return 0;
    if (n > kCapacity - count_) n = kCapacity - count_;
    std::memcpy(values_ + count_, values, static_cast<size_t>(n) * sizeof(float));
    count_ += n;
    return n;
}

int FloatFrame::putShorts(const int16_t* values, int n)
{
    if (n < 0 || !values) return 0;
    if (n > kCapacity) n = kCapacity;
    // Dividing by 32768 is exact in float: -32768 becomes -1.0 and 16384 becomes 0.5. The 16-bit
    // frame scales by 32767, so the two conversions are not exact opposites.
    for (int i = 0; i < n; ++i) values_[i] = std::ldexp(static_cast<float>(values[i]), -15);
    count_ = n;
    return n;
}

int FloatFrame::putSilence(int n)
{
    if (n < 0) return 0;
    if (n > kCapacity) n = kCapacity;
    for (int i = 0; i < n; ++i) values_[i] = 0.0f;
    count_ = n;
    return n;
}

// ---- LAME glue

namespace {

// Given to LAME for its error, debug and info messages, which would otherwise be printed.
void quiet(const char*, va_list) {}

// Owns one hip handle. After a failed init the handle is null and decode answers kError.
class LameDecoder {
public:
    // kNeedMore is no failure: LAME took the data but has no samples to give yet.
    enum Answer { kOk, kNeedMore, kError };
    bool init()
    {
        hip_ = hip_decode_init();
        if (!hip_) return false;
        hip_set_errorf(hip_, quiet);
        hip_set_debugf(hip_, quiet);
        hip_set_msgf(hip_, quiet);
        return true;
    }
    // A fresh handle drops the bit reservoir and any held frame, so nothing from before a jump
    // leaks into the new output.
    bool reset()
    {
        free();
        return init();
    }
    // Setting the handle to null makes a second call harmless; that happens when MPADecoder's
    // destructor calls this before the member's own destructor does.
    void free()
    {
        if (hip_) hip_decode_exit(hip_);
        hip_ = nullptr;
    }
    ~LameDecoder() { free(); }

    // Decodes at most one frame into out (room values, 16-bit interleaved). A
    // null frame with length 0 asks for a frame LAME still holds.
    Answer decode(const unsigned char* frame, int length, int16_t* out, int room, int* produced, int* channels)
    {
        *produced = 0;
        *channels = 0;
        if (!hip_) return kError;
        mp3data_struct info{};
        // Gives LAME a valid address to go with length 0.
        unsigned char none = 0;
        unsigned char* in = frame ? const_cast<unsigned char*>(frame) : &none;
        int n = hip_decode1_headers(hip_, in, static_cast<size_t>(length), left_, right_, &info);
        // LAME waits for the next frame's data before it gives out a frame it
        // holds; asking again without data takes it now, so output and time
        // stay with the frame just given.
        if (n == 0 && length > 0) n = hip_decode1_headers(hip_, &none, 0, left_, right_, &info);
        if (n < 0) return kError;
        if (n == 0) return kNeedMore;
        int ch = info.stereo == 2 ? 2 : 1;
        // n counts samples per channel while room counts values, so 1152 stereo samples need room
        // for 2304. produced is then set in bytes, 4608 in this case, and callers halve it to get
        // values.
        if (n > kMaxSamples || n * ch > room) return kError;
        if (ch == 2) {
            for (int i = 0; i < n; ++i) {
                out[2 * i] = left_[i];
                out[2 * i + 1] = right_[i];
            }
        } else {
            std::memcpy(out, left_, static_cast<size_t>(n) * sizeof(int16_t));
        }
        *produced = n * ch * 2;
        *channels = ch;
        return kOk;
    }

private:
    static constexpr int kMaxSamples = 1152;
    hip_t hip_ = nullptr;
    // hip writes up to one frame per channel; the slack guards against odd streams.
    short left_[kMaxSamples * 2];
    short right_[kMaxSamples * 2];
};

}  // namespace

// ---- decoder

struct MPADecoder {
    MPADecoder(const DecoderCallbacks& cb, void* ctx) : callbacks(cb), context(ctx), reader(cb, ctx) {}
    // closeFunc is set just for decoders made from a file. With callbacks the context stays the
    // caller's to release.
    ~MPADecoder()
    {
        lame.free();
        if (closeFunc) closeFunc(closeArg);
    }

    int start();
    int nextFrame(bool skip);
    int copyOut(unsigned char* buffer, int size, int* bytes);

    DecoderCallbacks callbacks;
    void* context;
    void (*closeFunc)(void*) = nullptr;
    void* closeArg = nullptr;
    CZuzEVAFileAccess reader;
    MPAFrameFinder finder;
    MPAStreamInfo info;
    LameDecoder lame;
    PCMFrame pcmFrame;
    FloatFrame floatFrame;
    // Points at one of the two frames above, so it is not owned.
    AudioFrame* output = nullptr;
    // 0 selects 16-bit output and other values select float. start() picks the output frame from
    // it once, but nextFrame() reads it for each frame, so it must not change after start().
    int sampleType = 0;
    // The format of the samples last handed on; a frame that differs from it sets formatChanged.
    AudioFrame current;
    // One sample of every channel: 4 bytes for 16-bit stereo, 8 for float stereo.
    int bytesPerSampleFrame = 0;
    // Bytes the current frame offers; taken counts those already handed out and doesn't exceed it.
    int available = 0;
    int taken = 0;
    const unsigned char* samples = nullptr;
    // Times are milliseconds kept as doubles, since a frame rarely lasts a whole number of them
    // and rounding each one would add up.
    double frameStart = 0;
    double frameEnd = 0;
    double position = 0;
    bool initialised = false;
    bool initFailed = false;
    bool framePending = false;
    bool firstFrame = true;
    bool formatChanged = false;
    // Skipped frames never reach LAME, so its history no longer fits the stream and must be
    // dropped before the next real decode.
    bool lameResetNeeded = false;
    bool lameHolds = false;  // frames went to LAME since its last reset
    int framesToDiscard = 0;
    int64_t streamSample = 0;  // index of the next frame's first sample in LAME's output
};

// Runs the scan once. A failure is remembered too, because the reader has moved by then and
// another scan would not begin at the start of the stream.
int MPADecoder::start()
{
    if (initialised) return ZUZEVA_OK;
    if (initFailed) return ZUZEVA_ERROR_DECODE;
    output = sampleType == 0 ? static_cast<AudioFrame*>(&pcmFrame) : static_cast<AudioFrame*>(&floatFrame);
    skipID3v2(reader);
    if (!info.scan(finder, reader)) {
        initFailed = true;
        return ZUZEVA_ERROR_DECODE;
    }
    initialised = true;
    // In this state the scan has left a frame in the finder, and searching again in nextFrame
    // would lose it.
    framePending = finder.state() == 5;
    return ZUZEVA_OK;
}

// Returns 1 when bytes were handed out, 0 when the frame is used up and a negative code on error.
// A null buffer takes the whole rest without copying.
int MPADecoder::copyOut(unsigned char* buffer, int size, int* bytes)
{
    int avail = available - taken;
    if (avail < 1 || bytesPerSampleFrame < 1) return 0;
    int n = buffer && size < avail ? size : avail;
    // Sample frames are never split: with 4 bytes each, a buffer of 4607 gets 4604.
    n -= n % bytesPerSampleFrame;
    if (n < 1) return ZUZEVA_ERROR_PARAM;  // a buffer too small for one sample frame
    if (buffer) std::memcpy(buffer, samples + taken, static_cast<size_t>(n));
    taken += n;
    *bytes = n;
    // The time at the end of the bytes handed out. 2304 bytes of 16-bit stereo are 576 samples,
    // which at 44100 Hz is 13.06 ms after frameStart.
    position = static_cast<double>(taken / bytesPerSampleFrame) * 1000.0 / current.sampleRate + frameStart;
    return 1;
}

// Fetches one frame and sets available, taken and samples for copyOut. ZUZEVA_OK does not promise
// samples: LAME may still be collecting, or the frame may be dropped or trimmed away, so callers
// must loop.
int MPADecoder::nextFrame(bool skip)
{
    int count = 0;
    int stereo = 0;
    int rate = 0;
    // LAME delivers 16-bit values, so float output is decoded here first and converted afterwards,
    // while 16-bit output goes straight into its frame.
    int16_t shorts[PCMFrame::kCapacity];
    int16_t* target = sampleType == 0 ? pcmFrame.data() : shorts;
    if (!framePending) {
        bool found = false;
        // Data is added only when the finder can't complete a frame from what it holds. The loop
        // ends with a frame, with sync given up, or when fill brings nothing more.
        while (!(found = finder.findFrame())) {
            if (finder.noSync()) return ZUZEVA_ERROR_DECODE;
            if (!finder.fill(reader)) break;
        }
        if (!found) {
            // A read failure is an error even when the source also reports its end.
            if (reader.getLastError() != 0) return reader.getLastError();
            if (!reader.isEOF()) return ZUZEVA_ERROR_INTERNAL;
            if (finder.state() == 0) return ZUZEVA_ERROR_DECODE;
            // LAME may still hold the last frame it was given.
            int produced = 0, channels = 0;
            // lameHolds stays set after a held frame was delivered, so the next call asks again,
            // until LAME has nothing left and the end is reported.
            if (skip || !lameHolds ||
                lame.decode(nullptr, 0, target, PCMFrame::kCapacity, &produced, &channels) != LameDecoder::kOk) {
                lameHolds = false;
                return ZUZEVA_END;
            }
            count = produced / 2;
            stereo = channels == 2 ? 1 : 0;
            rate = info.frequency;
        }
    }
    framePending = false;
    // count is nonzero here only if LAME gave out a held frame at the end of the source. Otherwise
    // the finder has a frame to process.
    if (count == 0) {
        const MPAFrameHeader& h = finder.header();
        // A skip takes the size from the header alone, for example 1152 * 2 = 2304 values, so time
        // advances without decoding. No samples are written, which is fine because copyOut with a
        // null buffer doesn't read them.
        if (skip) {
            lameResetNeeded = true;
            count = samplesPerFrame(h) * (h.stereo ? 2 : 1);
            stereo = h.stereo ? 1 : 0;
            rate = h.frequency;
        } else {
            // Resetting here and not at each skip means a run of skipped frames costs one reset.
            if (lameResetNeeded) {
                if (!lame.reset()) return ZUZEVA_ERROR_MEMORY;
                lameResetNeeded = false;
                lameHolds = false;
            }
            int produced = 0, channels = 0;
            LameDecoder::Answer a =
                lame.decode(finder.frame(), finder.frameLength(), target, PCMFrame::kCapacity, &produced, &channels);
            // Set before the answer is looked at, because LAME has received the data whatever it
            // returns.
            lameHolds = true;
            if (a == LameDecoder::kError) {
                // Dropped; the loop goes on. While discarding after a seek it
                // still counts, as it stands for its share of the skipped time.
                if (framesToDiscard > 0) {
                    --framesToDiscard;
                    frameStart = frameEnd;
                    frameEnd += samplesPerFrame(h) * 1000.0 / h.frequency;
                    streamSample += samplesPerFrame(h);
                    available = taken = 0;
                }
                return ZUZEVA_OK;
            }
            count = produced / 2;
            stereo = channels == 2 ? 1 : 0;
            rate = h.frequency;
        }
    }

    // 16-bit samples are already in the frame, which only needs the count. For float, putShorts
    // converts them and sets the count again.
    output->setCount(count);
    if (sampleType != 0 && !skip) output->putShorts(shorts, count);
    // An empty frame (LAME still collecting) carries no format and no time.
    if (count > 0) {
        output->stereo = stereo;
        output->sampleRate = rate;
        if (firstFrame) {
            current.copyFormat(*output);
            formatChanged = true;
            bytesPerSampleFrame = current.bitsPerSample / 8 * current.channels();
            firstFrame = false;
        }
    }
    frameStart = frameEnd;
    // The part of this frame inside the kept samples (the encoder's delay and padding are cut).
    const int channels = stereo ? 2 : 1;
    int keptFrom = 0;
    int kept = count / channels;
    if (framesToDiscard > 0 && !skip) {
        // Right after a seek LAME answers empty frames while it lacks the bit
        // reservoir; the stream's time still passes, frame by frame.
        const MPAFrameHeader& h = finder.header();
        frameEnd += samplesPerFrame(h) * 1000.0 / h.frequency;
        streamSample += samplesPerFrame(h);
    } else if (count > 0) {
        // Trimming works on sample numbers of the whole stream. With trimStart 1105 the first
        // 1152-sample frame covers 0 to 1152, so keptFrom is 1105 and 47 samples are kept; the
        // next frame is kept whole. A frame entirely before the start or after the end keeps 0. A
        // negative trimEnd means no cut at the end.
        const int64_t first = streamSample;
        streamSample += kept;
        const int64_t from = std::max(first, info.trimStart);
        const int64_t to = info.trimEnd >= 0 ? std::min(streamSample, info.trimEnd) : streamSample;
        keptFrom = static_cast<int>(std::clamp<int64_t>(from - first, 0, kept));
        kept = static_cast<int>(std::max<int64_t>(0, to - from));
        // Only kept samples add time, so positions are those of the trimmed audio.
        frameEnd += kept * 1000.0 / rate;
    }
    if (framesToDiscard > 0) {
        --framesToDiscard;
        available = taken = 0;
        return ZUZEVA_OK;
    }
    // The format can change in mid-stream. The byte size of a sample frame must follow, or copyOut
    // would cut and time the data wrongly.
    if (count > 0 && !output->sameFormat(current)) {
        current.copyFormat(*output);
        formatChanged = true;
        bytesPerSampleFrame = current.bitsPerSample / 8 * current.channels();
    }
    const int valueBytes = sampleType == 0 ? 2 : 4;
    available = kept * channels * valueBytes;
    taken = 0;
    // Points into the frame's own buffer, past the trimmed samples, so it holds only until the
    // next frame is decoded.
    samples = (sampleType == 0 ? reinterpret_cast<const unsigned char*>(pcmFrame.data())
                               : reinterpret_cast<const unsigned char*>(floatFrame.data())) +
              static_cast<size_t>(keptFrom) * channels * valueBytes;
    return ZUZEVA_OK;
}

// ---- interface

namespace {

struct FileSource {
    FILE* file;
};

int fileRead(void* ctx, void* buffer, int count)
{
    FILE* f = static_cast<FileSource*>(ctx)->file;
    size_t n = std::fread(buffer, 1, static_cast<size_t>(count), f);
    // A short count is normal at the end of the file, so ferror decides whether it was a failure.
    if (n < static_cast<size_t>(count) && std::ferror(f)) return -1;
    return static_cast<int>(n);
}

bool fileSeek(void* ctx, int64_t position)
{
    return fseeko(static_cast<FileSource*>(ctx)->file, static_cast<off_t>(position), SEEK_SET) == 0;
}

// Measuring moves the file position, so it is put back before returning. If that fails the result
// is -1, as later reads would come from the wrong place.
int64_t fileLength(void* ctx)
{
    FILE* f = static_cast<FileSource*>(ctx)->file;
    off_t here = ftello(f);
    if (here < 0 || fseeko(f, 0, SEEK_END) != 0) return -1;
    off_t end = ftello(f);
    if (fseeko(f, here, SEEK_SET) != 0) return -1;
    return end;
}

int64_t filePosition(void* ctx)
{
    return ftello(static_cast<FileSource*>(ctx)->file);
}

// Frees the source as well as closing the file, so it may run only once for each source.
void fileClose(void* ctx)
{
    auto* s = static_cast<FileSource*>(ctx);
    std::fclose(s->file);
    delete s;
}

// UTF-16 to the bytes of a file name; U+DC80..U+DCFF give back raw bytes.
bool pathBytes(const char16_t* path, std::string& out)
{
    for (size_t i = 0; path[i]; ++i) {
        uint32_t c = path[i];
        // Reading path[i + 1] stays inside the string: at the last character it is the terminating
        // zero, which is no low surrogate.
        if (c >= 0xD800 && c <= 0xDBFF && path[i + 1] >= 0xDC00 && path[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written below as the four bytes
            // F0 9F 98 80.
            c = 0x10000 + ((c - 0xD800) << 10) + (path[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            // U+DCE9 becomes the single byte E9, so a file name that is not valid UTF-8 can still
            // be opened.
            out.push_back(static_cast<char>(c - 0xDC00));
            continue;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            return false;
        }
        // Plain UTF-8, with six bits in each following byte: U+00E4 becomes C3 A4.
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    // An empty path counts as a failure, which the caller reports as a file that can't be opened.
    return !out.empty();
}

}  // namespace

// A version newer than this one is refused before out is touched; after the null check out is
// cleared, so later failures leave a null decoder. The stream is not read here, so bad data shows
// up at the first call that needs it.
int createDecoderWithCallbacks(MPADecoder** out, const DecoderCallbacks* callbacks, void* context, int version)
{
    if (version > kInterfaceVersion) return ZUZEVA_ERROR_INCOMPATIBLEVERSION;
    if (!out) return ZUZEVA_ERROR_PARAM;
    *out = nullptr;
    // No read function is a caller's error: the decoder never falls back to standard input.
    if (!callbacks || !callbacks->getPosition || !callbacks->read) return ZUZEVA_ERROR_PARAM;
    // Frees the decoder if LAME can't be set up; ownership passes to the caller only at the end.
    std::unique_ptr<MPADecoder> d;
    try {
        d.reset(new MPADecoder(*callbacks, context));
    } catch (const std::bad_alloc&) {
        return ZUZEVA_ERROR_MEMORY;
    } catch (...) {
        return ZUZEVA_ERROR_INTERNAL;
    }
    if (!d->lame.init()) return ZUZEVA_ERROR_MEMORY;
    *out = d.release();
    return ZUZEVA_OK;
}

int createDecoderFromFile(MPADecoder** out, const char16_t* path, int version)
{
    if (version > kInterfaceVersion) return ZUZEVA_ERROR_INCOMPATIBLEVERSION;
    if (!out || !path) return ZUZEVA_ERROR_PARAM;
    *out = nullptr;
    std::string name;
    try {
        if (!pathBytes(path, name)) return ZUZEVA_ERROR_OPENFILE;
    } catch (const std::bad_alloc&) {
        return ZUZEVA_ERROR_MEMORY;
    }
    // The "e" asks for close-on-exec, so child processes don't inherit the file.
    FILE* f = std::fopen(name.c_str(), "rbe");
    if (!f) return ZUZEVA_ERROR_OPENFILE;
    auto* source = new (std::nothrow) FileSource{f};
    if (!source) {
        std::fclose(f);
        return ZUZEVA_ERROR_MEMORY;
    }
    DecoderCallbacks cb{fileRead, fileSeek, fileLength, filePosition};
    int r = createDecoderWithCallbacks(out, &cb, source, version);
    if (r != ZUZEVA_OK) {
        // closeFunc is not set yet, so the decoder has not taken over the source and it must be
        // released here.
        fileClose(source);
        return r;
    }
    (*out)->closeFunc = fileClose;
    (*out)->closeArg = source;
    return ZUZEVA_OK;
}

// Delivers bytes from at most one frame per call, so a result shorter than the buffer is not the
// end; ZUZEVA_END is. A null buffer with size 0 skips the rest of the current frame, or the next
// frame if nothing is left.
int decodeAudio(MPADecoder* d, void* buffer, int size, int* bytes)
{
    if (!d || !bytes || size < 0 || (!buffer && size != 0)) return ZUZEVA_ERROR_PARAM;
    *bytes = 0;
    // The mark describes a single call, so it is cleared before any frame is read.
    d->formatChanged = false;
    int r = d->start();
    if (r != ZUZEVA_OK) return r;
    auto* out = static_cast<unsigned char*>(buffer);
    for (;;) {
        int c = d->copyOut(out, size, bytes);
        if (c == 1) return ZUZEVA_OK;
        if (c < 0) return c;
        r = d->nextFrame(out == nullptr);
        if (r != ZUZEVA_OK) return r;
    }
}

// The first call may read a good part of the source, because it runs the scan.
int getOutputFormat(MPADecoder* d, DecoderInfo* info)
{
    if (!d || !info) return ZUZEVA_ERROR_PARAM;
    int r = d->start();
    if (r != ZUZEVA_OK) return r;
    info->duration = d->info.duration;
    info->vbr = d->info.vbr;
    info->bitrate = d->info.bitrate;
    info->sampleRate = d->info.frequency;
    info->channels = d->info.channels;
    return ZUZEVA_OK;
}

// Cuts the time to whole milliseconds and doesn't start the decoder, so it gives 0 before anything
// was decoded.
int getPosition(MPADecoder* d, int64_t* ms)
{
    if (!d || !ms) return ZUZEVA_ERROR_PARAM;
    *ms = static_cast<int64_t>(d->position);
    return ZUZEVA_OK;
}

int seekToTime(MPADecoder* d, int64_t ms)
{
    if (!d) return ZUZEVA_ERROR_PARAM;
    if (!d->callbacks.seek) return ZUZEVA_ERROR_UNSUPPORTED;
    int r = d->start();
    if (r != ZUZEVA_OK) return r;
    if (ms < 0) ms = 0;
    // The time asked is on the trimmed timeline; the stream's bytes also hold the tag frame and the delay.
    const MPAStreamInfo& info = d->info;
    int64_t streamSample = 0;
    double streamMs = 0;
    // For 1000 ms at 44100 Hz with trimStart 1105 the target is sample 45205, at 1025.06 ms of the
    // raw stream. Time 0 is left at sample 0, since nextFrame then cuts the delay itself.
    if (ms != 0) {
        streamSample = static_cast<int64_t>(std::llround(static_cast<double>(ms) * info.frequency / 1000.0)) +
                       info.trimStart;
        streamMs = static_cast<double>(ms);
        if (info.frequency > 0) streamMs += static_cast<double>(info.trimStart) * 1000.0 / info.frequency;
    }
    int64_t pos = info.seekPosition(streamMs);
    if (pos < 0) return ZUZEVA_ERROR_UNSUPPORTED;
    if (!d->reader.seek(pos)) return ZUZEVA_ERROR_SEEK;
    // All that remembers the old place has to go once the reader has moved, or old bytes and
    // samples would be mixed with the new ones.
    d->finder.reset();
    if (!d->lame.reset()) return ZUZEVA_ERROR_MEMORY;
    d->lameResetNeeded = false;
    d->lameHolds = false;
    d->framePending = false;
    d->available = d->taken = 0;
    d->framesToDiscard = ms != 0 ? 5 : 0;
    d->streamSample = streamSample;
    d->frameStart = d->frameEnd = d->position = static_cast<double>(ms);
    // The frames to discard are decoded here, so the position read before the
    // next decodeAudio is already the time of the first sample it delivers.
    while (d->framesToDiscard > 0) {
        r = d->nextFrame(false);
        // Reaching the end while discarding is no error, so a seek close to the end still
        // succeeds.
        if (r == ZUZEVA_END) break;
        if (r != ZUZEVA_OK) return r;
    }
    // A frame LAME still holds was counted when it went in; let it out now, so
    // the next frame given is the next one heard.
    if (d->lameHolds) {
        // The 16-bit frame can serve as scratch space even for float output, because available is
        // 0 and nothing in it is waiting to be copied.
        int16_t* scratch = d->pcmFrame.data();
        int produced = 0, channels = 0;
        for (int i = 0; i < 4; ++i)
            if (d->lame.decode(nullptr, 0, scratch, PCMFrame::kCapacity, &produced, &channels) != LameDecoder::kOk)
                break;
    }
    // The discarded frames count as time passed. After a seek to 1000 ms, five frames of 1152
    // samples at 44100 Hz put the position at about 1130.6 ms.
    d->position = d->frameEnd;
    return ZUZEVA_OK;
}

// Null is accepted, as delete ignores it. For a decoder made from a file this also closes the
// file.
void destroyDecoder(MPADecoder* d)
{
    delete d;
}

// Returns static strings that must not be freed. Codes without a case, ZUZEVA_OK among them, give
// null, so check before printing.
const char* resultName(int code)
{
    switch (code) {
    case ZUZEVA_END: return "ZUZEVA_END";
    case ZUZEVA_ERROR_PARAM: return "ZUZEVA_ERROR_PARAM";
    case ZUZEVA_ERROR_UNSUPPORTED: return "ZUZEVA_ERROR_UNSUPPORTED";
    case ZUZEVA_ERROR_MEMORY: return "ZUZEVA_ERROR_MEMORY";
    case ZUZEVA_ERROR_INTERNAL: return "ZUZEVA_ERROR_INTERNAL";
    case ZUZEVA_ERROR_DECODE: return "ZUZEVA_ERROR_DECODE";
    case ZUZEVA_ERROR_READ: return "ZUZEVA_ERROR_READ";
    case ZUZEVA_ERROR_SEEK: return "ZUZEVA_ERROR_SEEK";
    case ZUZEVA_ERROR_OPENFILE: return "ZUZEVA_ERROR_OPENFILE";
    case ZUZEVA_ERROR_WRONGSTATE: return "ZUZEVA_ERROR_WRONGSTATE";
    case ZUZEVA_ERROR_NOTAVAILABLE: return "ZUZEVA_ERROR_NOTAVAILABLE";
    case ZUZEVA_ERROR_INCOMPATIBLEVERSION: return "ZUZEVA_ERROR_INCOMPATIBLEVERSION";
    default: return nullptr;
    }
}

}  // namespace zuzeva
