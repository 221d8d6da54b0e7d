/*
 * Imitates an output device without producing sound: write only counts bytes, a repeating timer
 * drains that count, and the position comes from a millisecond clock. The meaning of m_clockValue
 * depends on m_state, so the two change together under m_lock. The same lock covers the byte
 * count, which write raises and the timer callback lowers.
 */
#include "vesk/media/NullAudioOutDevice.h"

#include "vesk/Time.h"

namespace vesk::media {

CNullAudioOutDevice::CNullAudioOutDevice(int32_t sampleRate, int32_t channelCount, int32_t bytesPerSample)
    : CNullAudioOutDevice(sampleRate, channelCount, bytesPerSample, getGlobal<ITimerManager>(),
                          [] { return getGlobal<ITimeManager>()->getMilliseconds(); }) {}

CNullAudioOutDevice::CNullAudioOutDevice(int32_t sampleRate, int32_t channelCount, int32_t bytesPerSample,
                                         const P<ITimerManager>& timers, Clock clock)
    : m_sampleRate(sampleRate),
      m_channelCount(channelCount),
      m_bytesPerSample(bytesPerSample),
      m_lock(createMutex()),
      m_clock(std::move(clock)) {
    m_timer = timers->createTimer();
    m_timer->setInterval(kTickInterval);
    m_timer->getCallbacks().pushFront(this, &CNullAudioOutDevice::tick, false);
}

CNullAudioOutDevice::~CNullAudioOutDevice() {
    // The entry only observes this device: it goes before the device does. The timer is this
    // device's own, so every entry on it is this device's.
    m_timer->stop();
    m_timer->getCallbacks().clear();
}

String CNullAudioOutDevice::getName() { return String(u"Dummy Audio Device"); }

P<CAudioFormat> CNullAudioOutDevice::makeFormat() const {
    return create<CAudioFormat>(m_sampleRate, m_bytesPerSample * 8, m_channelCount);
}

P<IArray> CNullAudioOutDevice::getSupportedFormats() {
    P<IArray> formats = createArray(10);
    formats->add(makeFormat().get());
    return formats;
}

// Any request gets the one format given at construction, so the arguments are ignored.
P<CAudioFormat> CNullAudioOutDevice::findFormat(int32_t, int32_t, int32_t) { return makeFormat(); }
P<CAudioFormat> CNullAudioOutDevice::getFormat() { return makeFormat(); }

void CNullAudioOutDevice::open(const P<CAudioFormat>&) {
    CMutexLock lock(m_lock);
    m_opened = true;
    m_state = kStopped;
    m_clockValue = 0;
}

void CNullAudioOutDevice::close() {
    CMutexLock lock(m_lock);
    m_opened = false;
}

bool CNullAudioOutDevice::isOpen() {
    CMutexLock lock(m_lock);
    return m_opened;
}

int32_t CNullAudioOutDevice::getState() {
    CMutexLock lock(m_lock);
    return m_opened ? 1 : 0;
}

double CNullAudioOutDevice::getPosition() {
    CMutexLock lock(m_lock);
    if (!m_opened || m_state == kStopped) return 0;
    // While playing, m_clockValue is the start time: started at 5000 and read at 7500, the
    // position is 2.5 seconds. While paused it holds the elapsed time, 2500, and stands still.
    if (m_state == kPlaying) return double(now() - m_clockValue) / 1000.0;
    return double(m_clockValue) / 1000.0;
}

double CNullAudioOutDevice::getVolume() {
    CMutexLock lock(m_lock);
    return m_volume;
}

void CNullAudioOutDevice::setVolume(double volume) {
    CMutexLock lock(m_lock);
    m_volume = volume;
}

void CNullAudioOutDevice::startPlaying() {
    CMutexLock lock(m_lock);
    // A second start while playing would move the start time and set the position back to 0.
    if (m_state == kPlaying) return;
    m_clockValue = now();
    m_state = kPlaying;
    m_timer->startRepeating();
}

void CNullAudioOutDevice::stopPlaying() {
    CMutexLock lock(m_lock);
    if (m_state == kStopped) return;
    m_timer->stop();
    m_clockValue = 0;
    m_bufferedBytes = 0;
    m_state = kStopped;
}

void CNullAudioOutDevice::pausePlaying() {
    CMutexLock lock(m_lock);
    if (m_state == kPaused) return;
    m_timer->stop();
    // This must run before m_state changes, because the old state tells whether m_clockValue is a
    // start time. Pausing a stopped device gives position 0.
    m_clockValue = m_state == kPlaying ? now() - m_clockValue : 0;
    m_state = kPaused;
}

int64_t CNullAudioOutDevice::getBufferedBytes() {
    CMutexLock lock(m_lock);
    return m_bufferedBytes;
}

void CNullAudioOutDevice::write(const void*, int32_t length) {
    if (length <= 0) return;
    CMutexLock lock(m_lock);
    m_bufferedBytes += length;
}

void CNullAudioOutDevice::tick(ITimer*) {
    CMutexLock lock(m_lock);
    // Each tick takes off one second's worth of bytes: 44100 Hz, 2 channels and 2 bytes per sample
    // make 176400. The cast comes first so that the whole product is computed in 64 bits.
    m_bufferedBytes -= int64_t(m_sampleRate) * m_channelCount * m_bytesPerSample;
    if (m_bufferedBytes < 0) m_bufferedBytes = 0;
}

}  // namespace vesk::media
