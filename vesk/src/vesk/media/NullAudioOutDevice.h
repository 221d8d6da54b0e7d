// An output device without sound hardware: written samples are thrown away and drained at the
// format's rate by a one-second timer, so a player that paces itself runs as if sound were playing.
#pragma once

#include <cstdint>
#include <functional>

#include "vesk/Mutex.h"
#include "vesk/Timer.h"
#include "vesk/media/Audio.h"

namespace vesk::media {

class CNullAudioOutDevice : public CObject, public virtual IAudioOutDevice {
public:
    using Clock = std::function<int64_t()>;

    static constexpr int32_t kTickInterval = 1000;

    // The timer comes from the global timer manager, milliseconds from the global time manager.
    CNullAudioOutDevice(int32_t sampleRate, int32_t channelCount, int32_t bytesPerSample);
    // The same on a timer manager and a millisecond clock of the caller's.
    CNullAudioOutDevice(int32_t sampleRate, int32_t channelCount, int32_t bytesPerSample,
                        const P<ITimerManager>& timers, Clock clock);
    ~CNullAudioOutDevice() override;
    CNullAudioOutDevice(const CNullAudioOutDevice&) = delete;
    CNullAudioOutDevice& operator=(const CNullAudioOutDevice&) = delete;

    String toString() const override { return CObject::toString(); }

    String getName() override;
    int32_t getId() override { return 0; }
    P<IArray> getSupportedFormats() override;
    P<CAudioFormat> findFormat(int32_t sampleRate, int32_t bytesPerSample, int32_t channelCount) override;
    P<CAudioFormat> getFormat() override;
    bool isDefault() override { return true; }
    void open(const P<CAudioFormat>& format) override;
    void close() override;
    bool isOpen() override;
    int32_t getState() override;
    double getPosition() override;
    double getVolume() override;
    void setVolume(double volume) override;

    void startPlaying() override;
    void stopPlaying() override;
    void pausePlaying() override;
    int64_t getBufferedBytes() override;
    void write(const void* data, int32_t length) override;

    // One second of sound drains; the timer's callback.
    void tick(ITimer* timer);

private:
    int64_t now() { return m_clock(); }
    P<CAudioFormat> makeFormat() const;

    int32_t m_sampleRate;
    int32_t m_channelCount;
    int32_t m_bytesPerSample;
    bool m_opened = false;
    P<ITimer> m_timer;
    int64_t m_bufferedBytes = 0;
    double m_volume = 1.0;
    int32_t m_state = kStopped;
    P<IMutex> m_lock;
    int64_t m_clockValue = 0;
    Clock m_clock;
};

}  // namespace vesk::media
