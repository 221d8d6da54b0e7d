// Narration recording: one audio input device run for level metering or for recording into a temporary
// MP3 (44100 Hz stereo, 128 kbit/s) that becomes a music item when the recording is finished.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <wx/dialog.h>
#include <wx/event.h>
#include <wx/timer.h>

#include "kmf2/audio/KMFContextAudio.h"
#include "kmf2/audio/SampleRateConverter.h"
#include "kmf2/common/Plugin.h"
#include "med/project/ProjectParts.h"
#include "vesk/System.h"
#include "vesk/media/Audio.h"

namespace med {

// The device's thread only copies each block into a bounded queue; a writer thread of its own converts,
// encodes and writes them, so that a slow disk or encoder never holds the device up.
class CAudioInDeviceListenerEncoder : public vesk::CObject, public virtual vesk::media::IAudioInDeviceListener {
public:
    class IAudioInDeviceVolumeListener {
    public:
        virtual ~IAudioInDeviceVolumeListener() = default;
        // Called on the device's thread.
        virtual void onLevels(double left, double right) = 0;
    };

    // About 40 s of 48 kHz stereo 16-bit samples waiting for the writer.
    static constexpr size_t kDefaultQueueBytes = size_t(8) << 20;

    // Levels only.
    explicit CAudioInDeviceListenerEncoder(IAudioInDeviceVolumeListener* listener);
    // Raises kmf2::common::CKMFError when the MP3 encoder module or the file cannot be made.
    CAudioInDeviceListenerEncoder(const vesk::IURI* output, const vesk::media::CAudioFormat& input,
                                  IAudioInDeviceVolumeListener* listener, size_t queueBytes = kDefaultQueueBytes);
    ~CAudioInDeviceListenerEncoder() override;

    bool onAudioData(const void* data, int32_t length) override;
    void onVolumeInfo(vesk::media::CVolumeInfo* info) override;

    // Writes what is queued and closes the file; false when something could not be written.
    bool finish();
    bool isRecording() const { return bool(m_format); }
    // Blocks the queue had no room for.
    int64_t getOverruns() const { return m_overruns.load(); }

private:
    void writerLoop();
    void logProblem(const vesk::String& text);

    vesk::P<kmf2::audio::IKMFContextAudio> m_context;
    vesk::P<kmf2::common::IPluginHandler> m_handler;
    vesk::P<kmf2::common::IAudioFormat> m_format;
    vesk::P<kmf2::samplerateconverter::CSampleRateConverter> m_converter;
    IAudioInDeviceVolumeListener* m_volumeListener;

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::vector<uint8_t>> m_queue;
    size_t m_queuedBytes = 0;
    size_t m_queueLimit = 0;
    bool m_stopping = false;
    std::atomic<int64_t> m_overruns{0};
    std::atomic<bool> m_failed{false};
    bool m_finished = false;
    std::thread m_writer;
};

class CAudioRecorder : public wxEvtHandler,
                       public CAudioInDeviceListenerEncoder::IAudioInDeviceVolumeListener {
public:
    static constexpr int kTimerId = 6796;

    class IListener {
    public:
        virtual ~IListener() = default;
        // Both on the GUI thread.
        virtual void onElapsedTime(double seconds) = 0;
        virtual void onLevels(double left, double right) = 0;
    };

    // Milliseconds of a steady clock.
    using Clock = std::function<uint32_t()>;
    // Null puts the steady clock back.
    static void setClock(Clock clock);

    CAudioRecorder(IListener* listener, wxDialog* owner);
    ~CAudioRecorder() override;

    void setDevice(const vesk::P<vesk::media::IAudioInDevice>& device) { m_device = device; }
    vesk::P<vesk::media::IAudioInDevice> getDevice() const { return m_device; }
    bool hasDevice() const { return bool(m_device); }

    // False without a device, while it runs, or when it has no format near 44100 Hz stereo 16-bit.
    virtual bool start(bool record);
    virtual bool isRunning(bool* meterOnly = nullptr);
    virtual void stop();

    // The temporary file of the current or last recording while it exists, else null.
    vesk::P<vesk::IURI> getRecordingFile();
    // Moves the recording there; the music item of it, or null when there was none or the move failed.
    vesk::P<CMusicItem> finishRecording(const vesk::String& destination);
    // Leaves the recording's file where it is, also when the recorder goes: for a take that could not be
    // moved and whose place the user was told.
    void forgetRecordingFile() { m_recordingFile.reset(); }

    static vesk::String hostInterfaceName(int32_t kind);
    // "name [host]", the name alone for devices without a host kind, empty for none.
    static vesk::String getDeviceDisplayName(vesk::media::IAudioDevice* device);

    // What the timer does each second: the whole seconds since the start to the listener.
    void tick();
    const vesk::P<CAudioInDeviceListenerEncoder>& getEncoder() const { return m_encoder; }

    void onLevels(double left, double right) override;

private:
    void onTimer(wxTimerEvent& event);
    void deleteRecordingFile();
    static uint32_t now();

    vesk::P<vesk::ISystem> m_system;
    vesk::P<vesk::media::IAudioInDevice> m_device;
    vesk::P<CAudioInDeviceListenerEncoder> m_encoder;
    bool m_meterOnly = false;
    wxTimer m_timer;
    vesk::P<vesk::IURI> m_recordingFile;
    uint32_t m_startTick = 0;
    IListener* m_listener;
    wxDialog* m_owner;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace med
