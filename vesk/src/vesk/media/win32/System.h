// The media system over PortAudio: device lists, default devices, output and input devices.
#pragma once

#include <portaudio.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "vesk/FrailArray.h"
#include "vesk/MemoryManager.h"
#include "vesk/Mutex.h"
#include "vesk/StreamAdapters.h"
#include "vesk/media/Audio.h"

namespace vesk::media::win32 {

class IWin32System : public virtual ISystem {};

class IWin32AudioDevice : public virtual IAudioDevice {
public:
    virtual int32_t getHostApiKind() = 0;
};

// A PortAudio error code with PortAudio's own text, and the host's error for unanticipated ones.
class CPortaudioException : public CMediaException {
public:
    explicit CPortaudioException(int32_t code);
    int32_t getErrorCode() const { return m_code; }

private:
    int32_t m_code;
};

// The sample rates a device is surveyed at.
inline constexpr int32_t kSurveyRates[13] = {8000,  9600,  11025, 12000, 16000, 22050, 24000,
                                             32000, 44100, 48000, 88200, 96000, 192000};
// ALSA's plug-in devices report 128 channels, meaning "any"; the survey stops at 7.1.
inline constexpr int32_t kMaxSurveyChannels = 8;

// The host API kind of a PortAudio host API type; -1 when the media system does not take its devices.
int32_t hostApiKindOfType(PaHostApiTypeId type);
// paInt8 … paInt32 for 8, 16, 24 and 32 bits; raises CMediaException for any other width.
PaSampleFormat sampleFormatOfBits(int32_t bits);
// The best format of an array of CAudioFormat by the distances of rate, bytes per sample and channels.
P<CAudioFormat> findBestFormat(IArray* formats, int32_t sampleRate, int32_t bytesPerSample, int32_t channelCount);

class CAudioOutDevice : public CObject, public virtual IAudioOutDevice, public virtual IWin32AudioDevice {
public:
    // Raises CMediaException when the device's host API is not taken or gives no information.
    CAudioOutDevice(int32_t index, const PaDeviceInfo* info);
    CAudioOutDevice(const CAudioOutDevice&) = delete;
    CAudioOutDevice& operator=(const CAudioOutDevice&) = delete;

    String toString() const override;

    String getName() override { return m_name; }
    int32_t getId() override { return m_index; }
    P<IArray> getSupportedFormats() override;
    P<CAudioFormat> findFormat(int32_t sampleRate, int32_t bytesPerSample, int32_t channelCount) override;
    P<CAudioFormat> getFormat() override { return m_format; }
    bool isDefault() override { return m_default; }
    void open(const P<CAudioFormat>& format) override;
    void close() override;
    bool isOpen() override;
    int32_t getState() override { return m_state.load(); }
    double getPosition() override;
    double getVolume() override { return m_volume.load(); }
    void setVolume(double volume) override { m_volume.store(volume); }

    void startPlaying() override;
    void stopPlaying() override;
    void pausePlaying() override;
    int64_t getBufferedBytes() override;
    void write(const void* data, int32_t length) override;

    int32_t getHostApiKind() override { return m_hostApiKind; }

    // Silence played since the last start because the buffer ran dry.
    int64_t getSilenceFrames();

private:
    static int streamCallback(const void* input, void* output, unsigned long frameCount,
                              const PaStreamCallbackTimeInfo* timeInfo, PaStreamCallbackFlags flags, void* user);
    int fill(void* output, unsigned long frameCount);

    String m_name;
    bool m_default = false;
    std::atomic<bool> m_opened{false};
    int32_t m_hostApiKind = -1;
    const PaDeviceInfo* m_info;
    int32_t m_index;
    std::atomic<PaStream*> m_stream{nullptr};
    P<IMutex> m_streamLock;
    P<IMutex> m_bufferLock;
    P<CBufferedIOStream> m_buffer;
    P<CMemoryManager> m_memory;
    std::atomic<int32_t> m_state{kStopped};
    std::atomic<double> m_volume{1.0};
    int32_t m_bytesPerFrame = 0;
    P<CAudioFormat> m_format;
    // The callback's copy of the open format, so it makes no objects and takes no reference.
    CAudioFormat m_callbackFormat{0, 0, 0};
    int64_t m_silenceFrames = 0;
    double m_position = 0;
    double m_startTime = 0;
    P<IArray> m_supportedFormats;
};

class CAudioInDevice : public CObject, public virtual IAudioInDevice, public virtual IWin32AudioDevice {
public:
    enum { kNotRecording = 0, kRecording = 1 };

    CAudioInDevice(int32_t index, const PaDeviceInfo* info);
    CAudioInDevice(const CAudioInDevice&) = delete;
    CAudioInDevice& operator=(const CAudioInDevice&) = delete;

    String toString() const override;

    String getName() override { return m_name; }
    int32_t getId() override { return m_index; }
    P<IArray> getSupportedFormats() override;
    P<CAudioFormat> findFormat(int32_t sampleRate, int32_t bytesPerSample, int32_t channelCount) override;
    P<CAudioFormat> getFormat() override { return m_format; }
    bool isDefault() override { return m_default; }
    void open(const P<CAudioFormat>& format) override;
    void close() override;
    bool isOpen() override;
    int32_t getState() override { return m_state.load(); }
    double getPosition() override;
    double getVolume() override { return m_volume.load(); }
    void setVolume(double volume) override { m_volume.store(volume); }

    void startRecording() override;
    void stopRecording() override;
    void addListener(IAudioInDeviceListener* listener) override;
    void addCountedListener(IAudioInDeviceListener* listener) override;
    bool removeListener(IAudioInDeviceListener* listener) override;

    int32_t getHostApiKind() override { return m_hostApiKind; }
    // The frames per buffer the next open asks for.
    int32_t getFramesPerBuffer() const { return m_framesPerBuffer; }

private:
    static int streamCallback(const void* input, void* output, unsigned long frameCount,
                              const PaStreamCallbackTimeInfo* timeInfo, PaStreamCallbackFlags flags, void* user);
    int capture(const void* input, unsigned long frameCount);

    String m_name;
    bool m_default = false;
    std::atomic<int32_t> m_state{kNotRecording};
    int32_t m_hostApiKind = -1;
    const PaDeviceInfo* m_info;
    int32_t m_index;
    std::atomic<PaStream*> m_stream{nullptr};
    std::atomic<double> m_volume{1.0};
    int32_t m_framesPerBuffer = 512;
    int32_t m_bytesPerFrame = 0;
    P<CAudioFormat> m_format;
    CAudioFormat m_callbackFormat{0, 0, 0};
    P<IArray> m_supportedFormats;
    P<IMutex> m_streamLock;
    P<IMutex> m_callbackLock;
    double m_position = 0;
    double m_startTime = 0;
    TFrailArray<IAudioInDeviceListener> m_listeners;
    // Block copy for the gain, grown outside the callback's hot path only when a block is larger.
    std::vector<uint8_t> m_scratch;
};

class CSystem : public CObject, public virtual IWin32System {
public:
    // Raises CPortaudioException when PortAudio does not start.
    CSystem();
    ~CSystem() override;
    CSystem(const CSystem&) = delete;
    CSystem& operator=(const CSystem&) = delete;

    void reinitialize() override;
    P<IArray> getAudioInDevices() override;
    P<IArray> getAudioOutDevices() override;
    P<IAudioInDevice> getDefaultAudioInDevice() override;
    P<IAudioOutDevice> getDefaultAudioOutDevice(bool allowNullDevice) override;

private:
    void fill(IArray* list, bool input);

    P<IArray> m_inDevices;
    P<IArray> m_outDevices;
};

}  // namespace vesk::media::win32
