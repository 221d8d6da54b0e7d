// MPEG audio decoder (MPEG-1, 2 and 2.5, layers I to III) into 16-bit PCM.
#pragma once

#include "reader.h"

#include <cstdint>

namespace zuzeva {

// The plug-in passes this as the version argument when it creates a decoder from a file.
constexpr int kInterfaceVersion = 3;

// Values that could not be worked out hold -1, so test the sign before doing arithmetic with them;
// the plug-in passes an unknown duration on as a negative fraction.
struct DecoderInfo {
    int64_t duration;  // ms, -1 unknown
    bool vbr;          // a Xing header was found
    int64_t bitrate;   // bit/s, -1 unknown
    int sampleRate;    // Hz
    int channels;      // 1 or 2
};

class Frame {
public:
    virtual ~Frame() = default;
};

// The base sample methods do nothing and return 0, so a caller has to look at the returned count
// instead of assuming that the samples were stored. FloatFrame, for instance, inherits
// putFloatStereo in this form.
class AudioFrame : public Frame {
public:
    AudioFrame() = default;
    int typeId() const { return typeId_; }
    virtual int getCount() const { return 0; }
    virtual void setCount(int) {}
    virtual int getCapacity() const { return 0; }
    virtual void clear() {}
    virtual int putFloatStereo(const float* left, const float* right, int n) { return 0; }
    virtual int putFloats(const float* values, int n) { return 0; }
    virtual int putShorts(const int16_t* values, int n) { return 0; }
    virtual int putSilence(int n) { return 0; }

    // Compares the five format fields alone. The sample count plays no part, and two frames whose
    // formats were never set match too, since -1 equals -1.
    bool sameFormat(const AudioFrame& o) const
    {
        return stereo == o.stereo && sampleRate == o.sampleRate && bitsPerSample == o.bitsPerSample &&
               flag1 == o.flag1 && flag2 == o.flag2;
    }
    // Copies just the fields that sameFormat compares, so the two frames match afterwards; a new
    // format field belongs in both methods. Samples and count are left alone.
    void copyFormat(const AudioFrame& o)
    {
        stereo = o.stereo;
        sampleRate = o.sampleRate;
        bitsPerSample = o.bitsPerSample;
        flag1 = o.flag1;
        flag2 = o.flag2;
    }
    // The value 1 alone means two channels: the unset -1 counts as mono, just as 0 does.
    int channels() const { return stereo == 1 ? 2 : 1; }

    int stereo = -1;
    int sampleRate = -1;
    int bitsPerSample = -1;
    int flag1 = -1;
    int flag2 = -1;

protected:
    int typeId_ = 257;
};

class PCMFrame final : public AudioFrame {
public:
    // Counts single values, not bytes or sample pairs: 4608 values hold 2304 left and right pairs.
    static constexpr int kCapacity = 4608;
    PCMFrame();
    int getCount() const override { return count_; }
    // Clamps to 0..kCapacity, so -5 gives 0 and 5000 gives 4608. Raising the count writes no
    // samples; it exposes whatever the array already holds.
    void setCount(int n) override { count_ = n < 0 ? 0 : (n > kCapacity ? kCapacity : n); }
    int getCapacity() const override { return kCapacity; }
    void clear() override { count_ = 0; }
    int putFloatStereo(const float* left, const float* right, int n) override;
    int putFloats(const float* values, int n) override;
    int putShorts(const int16_t* values, int n) override;
    int putSilence(int n) override;
    int16_t* data() { return values_; }

private:
    int16_t values_[kCapacity];
    int count_ = 0;
};

class FloatFrame final : public AudioFrame {
public:
    static constexpr int kCapacity = 4608;
    FloatFrame();
    int getCount() const override { return count_; }
    void setCount(int n) override { count_ = n < 0 ? 0 : (n > kCapacity ? kCapacity : n); }
    int getCapacity() const override { return kCapacity; }
    void clear() override { count_ = 0; }
    int putFloats(const float* values, int n) override;
    int putShorts(const int16_t* values, int n) override;
    int putSilence(int n) override;
    float* data() { return values_; }

private:
    float values_[kCapacity];
    int count_ = 0;
};

// Float sample to 16 bits: v * 32767 rounded half to even, clipped.
int16_t floatToShort(float v);

struct MPADecoder;

int createDecoderWithCallbacks(MPADecoder** out, const DecoderCallbacks* callbacks, void* context, int version);
// path: zero-terminated UTF-16; lone U+DC80..U+DCFF stand for raw bytes of the file name.
int createDecoderFromFile(MPADecoder** out, const char16_t* path, int version);
// The size is in bytes, and the count written comes back through the last argument. ZUZEVA_END may
// come with data, and the plug-in sends such bytes before it ends the stream.
int decodeAudio(MPADecoder* decoder, void* buffer, int size, int* bytes);
int getOutputFormat(MPADecoder* decoder, DecoderInfo* info);
int getPosition(MPADecoder* decoder, int64_t* ms);
int seekToTime(MPADecoder* decoder, int64_t ms);
void destroyDecoder(MPADecoder* decoder);

// Name of a result code ("ZUZEVA_END", ...); null for codes without one.
const char* resultName(int code);

}  // namespace zuzeva
