#include "vesk/media/win32/System.h"

#include <alsa/asoundlib.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "vesk/StringFormat.h"
#include "vesk/media/NullAudioOutDevice.h"
#include "vesk/win32/Trace.h"

#define VESK_AUDIO_TRACE(comment) tvl_trace(__LINE__, u"" __FILE__, comment)

namespace vesk::media {

void createSystem(P<ISystem>& out) { out = create<win32::CSystem>(); }

}  // namespace vesk::media

VESK_DEFINE_GLOBAL(vesk::media::ISystem, vesk::media::createSystem)

// PortAudio's JACK host opens JACK's per-user database in /dev/shm on every start, even without a JACK
// server; a process killed meanwhile leaves it locked, and every later start of the sound system hangs
// there. Sound goes through ALSA, so libjack's client open is answered here (this library precedes
// libjack in the symbol lookup): JACK stays out of the host APIs and its database untouched.
extern "C" __attribute__((visibility("default"))) void* jack_client_open(const char*, int, int* status, ...) {
    constexpr int kJackFailure = 0x01, kJackServerFailed = 0x20;
    if (status) *status = kJackFailure | kJackServerFailed;
    return nullptr;
}

namespace vesk::media::win32 {

namespace {

String portaudioText(int32_t code) {
    String text = (CStringFormat(String(u"%s (%d)")) % String::copyFromCodePage(Pa_GetErrorText(code), -1) % code)
                      .toString();
    if (code == paUnanticipatedHostError) {
        const PaHostErrorInfo* info = Pa_GetLastHostErrorInfo();
        String hostText = info && info->errorText
                              ? String::copyFromUTF8(reinterpret_cast<const unsigned char*>(info->errorText), -1)
                              : String::makeEmpty();
        text = (CStringFormat(String(u"%s\nHostErrorInfo:\nApiType: %d\nErrorCode: %d\nErrorText: %s")) % text %
                int32_t(info ? info->hostApiType : 0) % int64_t(info ? info->errorCode : 0) % hostText)
                   .toString();
    }
    return text;
}

void check(PaError result) {
    if (result != paNoError) throw CPortaudioException(result);
}

void traceComment(const String& text) {
    if (vesk::win32::isTraceEnabled()) VESK_AUDIO_TRACE(text.wc_str());
}

// Kind and default flag of a device from its host API.
void describeHost(const PaDeviceInfo* info, int32_t index, bool input, int32_t& kind, bool& isDefault) {
    static constexpr PaHostApiTypeId kTypes[] = {paMME, paDirectSound, paWASAPI, paALSA, paOSS, paJACK};
    kind = -1;
    for (PaHostApiTypeId type : kTypes) {
        PaHostApiIndex hostIndex = Pa_HostApiTypeIdToHostApiIndex(type);
        if (hostIndex >= 0 && hostIndex == info->hostApi) {
            kind = hostApiKindOfType(type);
            break;
        }
    }
    if (kind < 0) throw CMediaException(String(u"Could not get media api from host hostapi"));
    const PaHostApiInfo* host = Pa_GetHostApiInfo(info->hostApi);
    if (!host) throw CMediaException(String(u"Could not retrieve host info"));
    isDefault = index == (input ? host->defaultInputDevice : host->defaultOutputDevice);
}

String describeDevice(int32_t index, const String& name, int32_t maxChannels, int32_t kind, bool isDefault) {
    return (CStringFormat(String(isDefault ? u"ID: %d - %s (Max. channels: %d API: %s) [DEFAULT]"
                                           : u"ID: %d - %s (Max. channels: %d API: %s)")) %
            index % name % maxChannels % getHostApiKindName(kind))
        .toString();
}

// Channels, then sample formats, then rates, all ascending.
P<IArray> surveyFormats(int32_t index, int32_t maxChannels, bool input) {
    static constexpr PaSampleFormat kFormats[] = {paInt8, paInt16, paInt24, paInt32};
    static constexpr int32_t kBits[] = {8, 16, 24, 32};
    P<IArray> formats = createArray(10);
    bool trace = !input && vesk::win32::isTraceEnabled();
    if (trace) traceComment((CStringFormat(String(u"pDeviceInfo->maxOutputChannels=%d")) % maxChannels).toString());
    int32_t channels = maxChannels < kMaxSurveyChannels ? maxChannels : kMaxSurveyChannels;
    for (int32_t c = 1; c <= channels; ++c) {
        for (int32_t f = 0; f < 4; ++f) {
            for (int32_t r = 0; r < 13; ++r) {
                PaStreamParameters params{};
                params.device = index;
                params.channelCount = c;
                params.sampleFormat = kFormats[f];
                params.suggestedLatency = 0;
                params.hostApiSpecificStreamInfo = nullptr;
                if (trace) traceComment((CStringFormat(String(u"iSampleRate=%d")) % r).toString());
                PaError result = input ? Pa_IsFormatSupported(&params, nullptr, kSurveyRates[r])
                                       : Pa_IsFormatSupported(nullptr, &params, kSurveyRates[r]);
                if (trace) traceComment((CStringFormat(String(u"pa_IsFormatSupported=%d")) % int32_t(result)).toString());
                if (result == paFormatIsSupported) formats->add(create<CAudioFormat>(kSurveyRates[r], kBits[f], c).get());
            }
        }
    }
    return formats;
}

}  // namespace

// ---- helpers

CPortaudioException::CPortaudioException(int32_t code) : CMediaException(portaudioText(code)), m_code(code) {}

int32_t hostApiKindOfType(PaHostApiTypeId type) {
    switch (type) {
        case paMME: return kHostApiMME;
        case paDirectSound: return kHostApiDirectSound;
        case paWASAPI: return kHostApiWASAPI;
        case paALSA: return kHostApiALSA;
        case paOSS: return kHostApiOSS;
        case paJACK: return kHostApiJACK;
        default: return -1;
    }
}

PaSampleFormat sampleFormatOfBits(int32_t bits) {
    switch (bits) {
        case 32: return paInt32;
        case 24: return paInt24;
        case 16: return paInt16;
        case 8: return paInt8;
        default: throw CMediaException((CStringFormat(String(u"%d Bits are not supported")) % bits).toString());
    }
}

P<CAudioFormat> findBestFormat(IArray* formats, int32_t sampleRate, int32_t bytesPerSample, int32_t channelCount) {
    P<CAudioFormat> best;
    int64_t bestRate = INT_MAX, bestBytes = INT_MAX, bestChannels = INT_MAX;
    int32_t count = formats ? formats->getCount() : 0;
    for (int32_t i = 0; i < count; ++i) {
        CAudioFormat* format = dynamicCast<CAudioFormat>(formats->get(i));
        if (!format) continue;
        int64_t dRate = std::llabs(int64_t(format->getSampleRate()) - sampleRate);
        int64_t dBytes = std::llabs(int64_t(format->getBytesPerSample()) - bytesPerSample);
        int64_t dChannels = std::llabs(int64_t(format->getChannelCount()) - channelCount);
        if (dRate <= bestRate && dBytes <= bestBytes && dChannels <= bestChannels) {
            best = format;
            bestRate = dRate;
            bestBytes = dBytes;
            bestChannels = dChannels;
        }
    }
    return best;
}

// ---- output device

CAudioOutDevice::CAudioOutDevice(int32_t index, const PaDeviceInfo* info)
    : m_info(info), m_index(index), m_streamLock(createMutex()), m_bufferLock(createMutex()) {
    m_name = String::copyFromCodePage(info->name ? info->name : "", -1);
    describeHost(info, index, false, m_hostApiKind, m_default);
    m_memory = create<CMemoryManager>(30, true);
    m_buffer = create<CBufferedIOStream>(m_memory);
}

String CAudioOutDevice::toString() const {
    return describeDevice(m_index, m_name, m_info->maxOutputChannels, m_hostApiKind, m_default);
}

P<IArray> CAudioOutDevice::getSupportedFormats() {
    VESK_AUDIO_TRACE(nullptr);
    if (!m_supportedFormats || m_supportedFormats->isEmpty())
        m_supportedFormats = surveyFormats(m_index, m_info->maxOutputChannels, false);
    return m_supportedFormats;
}

P<CAudioFormat> CAudioOutDevice::findFormat(int32_t sampleRate, int32_t bytesPerSample, int32_t channelCount) {
    VESK_AUDIO_TRACE(nullptr);
    P<IArray> formats = getSupportedFormats();
    return findBestFormat(formats.get(), sampleRate, bytesPerSample, channelCount);
}

bool CAudioOutDevice::isOpen() { return m_stream != nullptr && m_opened; }

void CAudioOutDevice::open(const P<CAudioFormat>& format) {
    if (isOpen()) return;
    if (!format) throw CMediaException(String(u"No audio format given"));
    m_format = format;
    PaStreamParameters params{};
    params.device = m_index;
    params.channelCount = format->getChannelCount();
    params.sampleFormat = sampleFormatOfBits(format->getBitsPerSample());
    params.suggestedLatency = m_info->defaultLowOutputLatency;
    params.hostApiSpecificStreamInfo = nullptr;
    CMutexLock lock(m_streamLock);
    {
        CMutexLock buffer(m_bufferLock);
        m_bytesPerFrame = format->getChannelCount() * format->getBytesPerSample();
        m_callbackFormat = *format;
    }
    PaStream* stream = nullptr;
    check(Pa_OpenStream(&stream, nullptr, &params, double(format->getSampleRate()), paFramesPerBufferUnspecified,
                        paClipOff, &CAudioOutDevice::streamCallback, this));
    m_stream = stream;
    m_opened = true;
}

void CAudioOutDevice::close() {
    if (!m_opened) return;
    if (getState() == kPlaying) stopPlaying();
    CMutexLock lock(m_streamLock);
    if (m_stream) {
        PaError result = Pa_CloseStream(m_stream);
        // A stream PortAudio refused to close is still its own; it is left to the library's end.
        check(result);
    }
    m_stream = nullptr;
    m_format = nullptr;
    m_opened = false;
}

int CAudioOutDevice::streamCallback(const void*, void* output, unsigned long frameCount,
                                    const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* user) {
    // Nothing may leave PortAudio's thread as an exception; a failed block is silence.
    try {
        return static_cast<CAudioOutDevice*>(user)->fill(output, frameCount);
    } catch (...) {
        return paContinue;
    }
}

int CAudioOutDevice::fill(void* output, unsigned long frameCount) {
    CMutexLock lock(m_bufferLock);
    int32_t n = int32_t(frameCount) * m_bytesPerFrame;
    std::memset(output, 0, size_t(n));
    if (getState() == kPlaying && m_bytesPerFrame > 0) {
        if (m_buffer->getSize() == 0) {
            m_silenceFrames += int64_t(frameCount);
        } else {
            int32_t got = m_buffer->read(output, n);
            if (got < n) m_silenceFrames += (n - got) / m_bytesPerFrame;
            double volume = getVolume();
            if (volume != 1.0) applyGain(output, got, m_callbackFormat, volume);
        }
    }
    return paContinue;
}

void CAudioOutDevice::startPlaying() {
    CMutexLock lock(m_streamLock);
    if (getState() == kPlaying || !m_stream) return;
    {
        CMutexLock buffer(m_bufferLock);
        m_silenceFrames = 0;
    }
    m_startTime = Pa_GetStreamTime(m_stream);
    m_state.store(kPlaying);
    check(Pa_StartStream(m_stream));
}

void CAudioOutDevice::stopPlaying() {
    CMutexLock lock(m_streamLock);
    int32_t state = getState();
    if (state == kStopped) return;
    m_position = 0;
    if (state == kPlaying) check(Pa_StopStream(m_stream));
    m_state.store(kStopped);
    CMutexLock buffer(m_bufferLock);
    m_buffer->clearQueue();
}

void CAudioOutDevice::pausePlaying() {
    CMutexLock lock(m_streamLock);
    if (getState() == kPaused) return;
    m_position = getPosition();
    m_state.store(kPaused);
    PaError result = Pa_AbortStream(m_stream);
    if (result != paNoError && result != paStreamIsStopped) throw CPortaudioException(result);
}

double CAudioOutDevice::getPosition() {
    CMutexLock lock(m_streamLock);
    if (!m_format || !m_stream || getState() != kPlaying) return m_position;
    int64_t silence = getSilenceFrames();
    return m_position + Pa_GetStreamTime(m_stream) - m_startTime - double(silence) / double(m_format->getSampleRate());
}

int64_t CAudioOutDevice::getSilenceFrames() {
    CMutexLock buffer(m_bufferLock);
    return m_silenceFrames;
}

int64_t CAudioOutDevice::getBufferedBytes() {
    CMutexLock buffer(m_bufferLock);
    return m_buffer->getSize();
}

void CAudioOutDevice::write(const void* data, int32_t length) {
    if (!data || length <= 0) return;
    CMutexLock buffer(m_bufferLock);
    // The queue counts its bytes in 32 bits.
    if (m_buffer->getSize() > int64_t(INT32_MAX) - length) throw CMediaException(String(u"The audio buffer is full"));
    m_buffer->write(data, length);
}

// ---- input device

CAudioInDevice::CAudioInDevice(int32_t index, const PaDeviceInfo* info)
    : m_info(info), m_index(index), m_streamLock(createMutex()), m_callbackLock(createMutex()) {
    const char* name = info->name ? info->name : "";
    m_name = String::copyFromUTF8(reinterpret_cast<const unsigned char*>(name), -1);
    describeHost(info, index, true, m_hostApiKind, m_default);
}

String CAudioInDevice::toString() const {
    return describeDevice(m_index, m_name, m_info->maxInputChannels, m_hostApiKind, m_default);
}

P<IArray> CAudioInDevice::getSupportedFormats() {
    if (!m_supportedFormats || m_supportedFormats->isEmpty())
        m_supportedFormats = surveyFormats(m_index, m_info->maxInputChannels, true);
    return m_supportedFormats;
}

P<CAudioFormat> CAudioInDevice::findFormat(int32_t sampleRate, int32_t bytesPerSample, int32_t channelCount) {
    VESK_AUDIO_TRACE(nullptr);
    P<IArray> formats = getSupportedFormats();
    return findBestFormat(formats.get(), sampleRate, bytesPerSample, channelCount);
}

void CAudioInDevice::open(const P<CAudioFormat>& format) {
    if (isOpen()) return;
    if (!format) throw CMediaException(String(u"No audio format given"));
    CMutexLock lock(m_streamLock);
    if (m_stream) {
        // A stream a listener ended is closed before the new one opens.
        Pa_CloseStream(m_stream);
        m_stream = nullptr;
    }
    m_format = format;
    PaStreamParameters params{};
    params.device = m_index;
    params.channelCount = format->getChannelCount();
    params.sampleFormat = sampleFormatOfBits(format->getBitsPerSample());
    params.suggestedLatency = m_info->defaultLowInputLatency;
    params.hostApiSpecificStreamInfo = nullptr;
    {
        CMutexLock callback(m_callbackLock);
        m_bytesPerFrame = format->getChannelCount() * format->getBytesPerSample();
        m_callbackFormat = *format;
    }
    PaStream* stream = nullptr;
    check(Pa_OpenStream(&stream, &params, nullptr, double(format->getSampleRate()), (unsigned long)(m_framesPerBuffer),
                        paClipOff, &CAudioInDevice::streamCallback, this));
    m_stream = stream;
    m_framesPerBuffer = format->getSampleRate() / 1000;
    check(Pa_StartStream(m_stream));
}

bool CAudioInDevice::isOpen() {
    CMutexLock lock(m_streamLock);
    if (!m_stream) return false;
    PaError active = Pa_IsStreamActive(m_stream);
    if (active < 0) throw CPortaudioException(active);
    return active == 1;
}

void CAudioInDevice::close() {
    if (getState() == kRecording) stopRecording();
    CMutexLock lock(m_streamLock);
    if (m_stream) {
        PaError stopped = Pa_IsStreamStopped(m_stream);
        if (stopped < 0) throw CPortaudioException(stopped);
        if (stopped == 0) {
            PaError result = Pa_StopStream(m_stream);
            if (result < 0) throw CPortaudioException(result);
        }
        check(Pa_CloseStream(m_stream));
    }
    m_stream = nullptr;
    m_format = nullptr;
}

void CAudioInDevice::startRecording() {
    CMutexLock lock(m_streamLock);
    if (getState() == kRecording) return;
    m_startTime = m_stream ? Pa_GetStreamTime(m_stream) : 0;
    m_state.store(kRecording);
}

void CAudioInDevice::stopRecording() {
    CMutexLock lock(m_streamLock);
    if (getState() != kRecording) return;
    m_position = 0;
    m_state.store(kNotRecording);
}

double CAudioInDevice::getPosition() {
    CMutexLock lock(m_streamLock);
    if (!m_format || !m_stream || getState() != kRecording) return m_position;
    return Pa_GetStreamTime(m_stream) - m_startTime + m_position;
}

void CAudioInDevice::addListener(IAudioInDeviceListener* listener) {
    CMutexLock callback(m_callbackLock);
    m_listeners.addFrail(listener);
}

void CAudioInDevice::addCountedListener(IAudioInDeviceListener* listener) {
    CMutexLock callback(m_callbackLock);
    m_listeners.add(listener);
}

bool CAudioInDevice::removeListener(IAudioInDeviceListener* listener) {
    CMutexLock callback(m_callbackLock);
    return m_listeners.remove(listener);
}

int CAudioInDevice::streamCallback(const void* input, void*, unsigned long frameCount,
                                   const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* user) {
    try {
        return static_cast<CAudioInDevice*>(user)->capture(input, frameCount);
    } catch (...) {
        // A listener's error must not reach PortAudio's thread; the block is dropped.
        return paContinue;
    }
}

int CAudioInDevice::capture(const void* input, unsigned long frameCount) {
    CMutexLock callback(m_callbackLock);
    int32_t n = int32_t(frameCount) * m_bytesPerFrame;
    const void* block = input;
    if (getState() == kRecording && input && n > 0) {
        double volume = getVolume();
        if (volume != 1.0) {
            // PortAudio's input area is its own; the scaled block is a copy.
            if (m_scratch.size() < size_t(n)) m_scratch.resize(size_t(n));
            std::memcpy(m_scratch.data(), input, size_t(n));
            applyGain(m_scratch.data(), n, m_callbackFormat, volume);
            block = m_scratch.data();
        }
        bool goOn = true;
        m_listeners.notifyOldestFirst([&](IAudioInDeviceListener* listener) {
            if (goOn && !listener->onAudioData(block, n)) goOn = false;
        });
        if (!goOn) {
            // The stream lock is not taken here: close may hold it while it waits for this callback
            // to end. The accumulated position of an input device is always 0, so only the state changes.
            m_state.store(kNotRecording);
            return paAbort;
        }
    }
    P<CVolumeInfo> info = readVolumeInfo(n > 0 ? block : nullptr, m_callbackFormat);
    m_listeners.notifyOldestFirst([&](IAudioInDeviceListener* listener) { listener->onVolumeInfo(info.get()); });
    return paContinue;
}

// ---- media system

namespace {

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// PortAudio opens every device name ALSA's configuration lists, and ALSA prints a line for each one this
// machine lacks (all of them without a sound card). Only that probe is kept quiet: a device that fails
// later is told with ALSA's handler back in place.
PaError initializeQuietly() {
    snd_lib_error_set_handler(ignoreAlsaError);
    const PaError result = Pa_Initialize();
    snd_lib_error_set_handler(nullptr);
    return result;
}

}  // namespace

CSystem::CSystem() : m_inDevices(createArray(10)), m_outDevices(createArray(10)) { check(initializeQuietly()); }

CSystem::~CSystem() {
    m_inDevices->clear();
    m_outDevices->clear();
    Pa_Terminate();
}

void CSystem::reinitialize() {
    m_inDevices->clear();
    m_outDevices->clear();
    check(Pa_Terminate());
    check(initializeQuietly());
}

void CSystem::fill(IArray* list, bool input) {
    PaDeviceIndex count = Pa_GetDeviceCount();
    if (count == -1) return;
    if (count < 0) throw CPortaudioException(count);
    for (PaDeviceIndex i = 0; i < count; ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (!info) continue;
        try {
            if (input && info->maxInputChannels > 0) list->add(create<CAudioInDevice>(i, info).get());
            if (!input && info->maxOutputChannels > 0) list->add(create<CAudioOutDevice>(i, info).get());
        } catch (const CMediaException&) {
            // A device of a host API the system does not take is simply absent.
        }
    }
}

P<IArray> CSystem::getAudioInDevices() {
    if (m_inDevices->isEmpty()) fill(m_inDevices.get(), true);
    return m_inDevices;
}

P<IArray> CSystem::getAudioOutDevices() {
    if (m_outDevices->isEmpty()) fill(m_outDevices.get(), false);
    return m_outDevices;
}

P<IAudioInDevice> CSystem::getDefaultAudioInDevice() {
    P<IArray> devices = getAudioInDevices();
    P<IAudioInDevice> answer;
    for (int32_t i = 0; i < devices->getCount(); ++i) {
        IAudioInDevice* device = dynamicCast<IAudioInDevice>(devices->get(i));
        if (device && device->isDefault() && !device->getSupportedFormats()->isEmpty()) answer = device;
    }
    return answer;
}

P<IAudioOutDevice> CSystem::getDefaultAudioOutDevice(bool allowNullDevice) {
    P<IArray> devices = getAudioOutDevices();
    P<IAudioOutDevice> answer;
    for (int32_t i = 0; i < devices->getCount(); ++i) {
        IAudioOutDevice* device = dynamicCast<IAudioOutDevice>(devices->get(i));
        if (device && device->isDefault() && !device->getSupportedFormats()->isEmpty()) answer = device;
    }
    if (!answer && allowNullDevice) answer = create<CNullAudioOutDevice>(44100, 2, 2);
    return answer;
}

}  // namespace vesk::media::win32
