// A stand-in input device for the recording tests: one fixed format, a tone handed over on a thread of
// its own as a capture thread would.
#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "vesk/media/Audio.h"
#include "vesk/media/win32/System.h"

namespace med::test {

using vesk::media::CAudioFormat;

// Hands over m_seconds of a 440 Hz tone, then sets delivered.
class CToneDevice : public vesk::CObject,
                    public virtual vesk::media::IAudioInDevice,
                    public virtual vesk::media::win32::IWin32AudioDevice {
public:
    CToneDevice(int32_t rate, int32_t channels, int32_t hostKind, const char* name = "Microphone")
        : m_rate(rate), m_channels(channels), m_hostKind(hostKind), m_name(name) {}
    // A std::thread destroyed while joinable ends the program, so the thread is joined before the
    // members go.
    ~CToneDevice() override { join(); }

    vesk::String getName() override { return vesk::String(m_name); }
    int32_t getId() override { return 0; }
    vesk::P<vesk::IArray> getSupportedFormats() override { return nullptr; }
    // Ignores the format asked for and answers the device's own, in 16 bits; with m_noFormat set
    // it answers null.
    vesk::P<CAudioFormat> findFormat(int32_t, int32_t, int32_t) override {
        return m_noFormat ? nullptr : vesk::create<CAudioFormat>(m_rate, 16, m_channels);
    }
    vesk::P<CAudioFormat> getFormat() override { return m_format; }
    bool isDefault() override { return true; }
    // The throw comes before the assignment, so a failed open leaves isOpen() false.
    void open(const vesk::P<CAudioFormat>& format) override {
        if (m_failOpen) throw vesk::media::CMediaException(vesk::String("the device is busy"));
        m_format = format;
    }
    // Joins first, so no listener is called once close() has returned.
    void close() override {
        join();
        m_format.reset();
    }
    bool isOpen() override { return bool(m_format); }
    // Stays 1 after the tone has ended, until stopRecording() or close() joins the thread.
    int32_t getState() override { return m_thread.joinable() ? 1 : 0; }
    double getPosition() override { return 0; }
    double getVolume() override { return 1; }
    void setVolume(double) override {}
    // An earlier recording must have been stopped first, as assigning to a joinable thread ends
    // the program. Listeners must be in place too: the thread walks their list without a lock.
    void startRecording() override {
        m_thread = std::thread([this] {
            const int frames = 1024;
            std::vector<int16_t> block(size_t(frames * m_channels));
            // Runs on across the blocks, so the sine has no jump where one block meets the next.
            long long sample = 0;
            // Delivers whole blocks, so the length is rounded up: 2 s at 44100 Hz are 88200
            // frames, sent as 87 blocks or 89088 frames.
            for (long long done = 0; done < (long long)(m_seconds * m_rate); done += frames) {
                for (int f = 0; f < frames; ++f, ++sample)
                    for (int c = 0; c < m_channels; ++c)
                        block[size_t(f * m_channels + c)] = int16_t(8000 * std::sin(2 * M_PI * 440 * sample / m_rate));
                // The size is in bytes: 1024 stereo frames are 2048 samples, 4096 bytes. The next
                // round overwrites the block, so a listener must copy what it keeps.
                for (auto* listener : m_listeners) listener->onAudioData(block.data(), int32_t(block.size() * 2));
                vesk::media::CVolumeInfo levels(0.25, 0.5);
                for (auto* listener : m_listeners) listener->onVolumeInfo(&levels);
            }
            delivered = true;
        });
    }
    // Waits until the whole tone has been delivered; it does not cut it short.
    void stopRecording() override { join(); }
    void addListener(vesk::media::IAudioInDeviceListener* listener) override { m_listeners.push_back(listener); }
    void addCountedListener(vesk::media::IAudioInDeviceListener* listener) override { addListener(listener); }
    bool removeListener(vesk::media::IAudioInDeviceListener* listener) override {
        auto found = std::find(m_listeners.begin(), m_listeners.end(), listener);
        if (found == m_listeners.end()) return false;
        m_listeners.erase(found);
        return true;
    }
    int32_t getHostApiKind() override { return m_hostKind; }

    double m_seconds = 2;
    bool m_noFormat = false;
    bool m_failOpen = false;
    std::atomic<bool> delivered{false};

private:
    void join() {
        if (m_thread.joinable()) m_thread.join();
    }
    int32_t m_rate, m_channels, m_hostKind;
    // Only the pointer is kept, so the text must outlive the device, as a literal does.
    const char* m_name;
    vesk::P<CAudioFormat> m_format;
    // Not owned; a listener must stay alive until it is removed or the thread is joined.
    std::vector<vesk::media::IAudioInDeviceListener*> m_listeners;
    std::thread m_thread;
};

}  // namespace med::test
