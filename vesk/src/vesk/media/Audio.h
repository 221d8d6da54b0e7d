// The media system's audio layer: formats, level readings, devices and the device service.
#pragma once

#include <cstdint>

#include "vesk/Array.h"
#include "vesk/Exception.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/Object.h"
#include "vesk/String.h"

namespace vesk::media {

// Interleaved integer PCM; unchanged after construction.
class CAudioFormat : public CObject {
public:
    CAudioFormat(int32_t sampleRate, int32_t bitsPerSample, int32_t channelCount)
        : m_sampleRate(sampleRate), m_bitsPerSample(bitsPerSample), m_channelCount(channelCount) {}

    int32_t getSampleRate() const { return m_sampleRate; }
    int32_t getBitsPerSample() const { return m_bitsPerSample; }
    int32_t getChannelCount() const { return m_channelCount; }
    int32_t getBytesPerSample() const { return m_bitsPerSample / 8; }
    // "Sample Rate: 44100 Channel: 2 Bits: 16"
    String toString() const override;

private:
    int32_t m_sampleRate;
    int32_t m_bitsPerSample;
    int32_t m_channelCount;
};

// Levels of one frame, 0..1 (the most negative sample of a width reads slightly above 1).
class CVolumeInfo : public CObject {
public:
    CVolumeInfo(double left, double right) : m_left(left), m_right(right) {}
    double getLeft() const { return m_left; }
    double getRight() const { return m_right; }
    int32_t getChannelCount() const { return m_channelCount; }

private:
    double m_left;
    double m_right;
    int32_t m_channelCount = 2;
};

class CMediaException : public CException {
public:
    explicit CMediaException(const String& text) : CException(text, String()) {}
};

// Host API kinds of the devices: the designed Windows ones and those of PortAudio on Linux.
enum EHostApiKind : int32_t {
    kHostApiMME = 0,
    kHostApiDirectSound = 1,
    kHostApiWASAPI = 2,
    kHostApiALSA = 3,
    kHostApiOSS = 4,
    kHostApiJACK = 5,
};

// "MMSystem", "DirectShow", "WASAPI", "ALSA", "OSS", "JACK"; "UNKNOWN" for any other value.
String getHostApiKindName(int32_t kind);

// Scales the samples of a block in place; the product is truncated toward zero and clipped to
// the sample width. 24-bit samples are left as they are.
void applyGain(void* data, int32_t length, const CAudioFormat& format, double factor);
// The levels of the first frame of a block of at least one frame; null for more than two channels.
P<CVolumeInfo> readVolumeInfo(const void* frame, const CAudioFormat& format);

class IAudioDevice : public virtual IBase {
public:
    virtual String getName() = 0;
    virtual int32_t getId() = 0;
    // Items are CAudioFormat, ordered by channels, then bits, then rate.
    virtual P<IArray> getSupportedFormats() = 0;
    // The supported format nearest in rate, bytes per sample and channels; null when there is none.
    virtual P<CAudioFormat> findFormat(int32_t sampleRate, int32_t bytesPerSample, int32_t channelCount) = 0;
    virtual P<CAudioFormat> getFormat() = 0;
    virtual bool isDefault() = 0;
    virtual void open(const P<CAudioFormat>& format) = 0;
    virtual void close() = 0;
    virtual bool isOpen() = 0;
    virtual int32_t getState() = 0;
    // Seconds.
    virtual double getPosition() = 0;
    virtual double getVolume() = 0;
    virtual void setVolume(double volume) = 0;
};

class IAudioOutDevice : public virtual IAudioDevice {
public:
    enum { kStopped = 0, kPlaying = 1, kPaused = 2 };

    virtual void startPlaying() = 0;
    virtual void stopPlaying() = 0;
    virtual void pausePlaying() = 0;
    virtual int64_t getBufferedBytes() = 0;
    // Interleaved samples in the open format; the buffer has no limit, callers pace themselves.
    virtual void write(const void* data, int32_t length) = 0;
};

// Called on the capture thread.
class IAudioInDeviceListener : public virtual IBase {
public:
    // False asks the device to stop recording.
    virtual bool onAudioData(const void* data, int32_t length) = 0;
    // Null for devices with more than two channels.
    virtual void onVolumeInfo(CVolumeInfo* info) = 0;
};

class IAudioInDevice : public virtual IAudioDevice {
public:
    virtual void startRecording() = 0;
    virtual void stopRecording() = 0;
    virtual void addListener(IAudioInDeviceListener* listener) = 0;
    virtual void addCountedListener(IAudioInDeviceListener* listener) = 0;
    virtual bool removeListener(IAudioInDeviceListener* listener) = 0;
};

class ISystem : public virtual IBase {
public:
    // Devices handed out before must not be used afterwards.
    virtual void reinitialize() = 0;
    // One shared array each, filled on first use.
    virtual P<IArray> getAudioInDevices() = 0;
    virtual P<IArray> getAudioOutDevices() = 0;
    virtual P<IAudioInDevice> getDefaultAudioInDevice() = 0;
    // Without a usable output device: a null device when allowed, else null.
    virtual P<IAudioOutDevice> getDefaultAudioOutDevice(bool allowNullDevice) = 0;
};

// The application's binding of the platform media system.
void createSystem(P<ISystem>& out);

}  // namespace vesk::media

VESK_DECLARE_GLOBAL(vesk::media::ISystem)
