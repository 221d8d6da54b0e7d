// Narration recording from an input device into a temporary MP3: the file ffprobe sees, temporary files
// across recordings, finishing into a music item, metering, the elapsed time, levels on the GUI thread,
// a queue that never holds the device up, and device names.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "audio_test_support.h"
#include "med/media/AudioRecorder.h"
#include "../../../vesk/test/pump_support.h"
#include "med_test_support.h"
#include "vesk/Pathes.h"
#include "vesk/media/win32/System.h"

namespace {

namespace fs = std::filesystem;
// Tests put their files below this folder. It is an empty path until main has handed it to
// runInPrivateHome.
std::filesystem::path g_root;
using med::test::CToneDevice;
using vesk::media::CAudioFormat;

class CListener : public med::CAudioRecorder::IListener {
public:
    void onElapsedTime(double seconds) override { elapsed.push_back(seconds); }
    void onLevels(double left, double right) override {
        levels.emplace_back(left, right);
        // Once a call has come from another thread the flag stays false. It also stays true when
        // no call came at all, so it means something only beside a check that levels has entries.
        onGuiThread = onGuiThread && wxThread::IsMain();
    }
    std::vector<double> elapsed;
    std::vector<std::pair<double, double>> levels;
    bool onGuiThread = true;
};

std::string pathOf(const vesk::P<vesk::IURI>& uri) { return vesk::pathOfURI(uri.get(), false).toStdString(); }

// The shell opens a pipe even when ffprobe is not installed, and then nothing comes out. Callers
// therefore take an empty string as a missing tool and skip.
std::string probe(const std::string& file) {
    // Without wrappers each entry is a line of the form key=value, which the tests search for as
    // plain text.
    const std::string command = "ffprobe -v error -select_streams a:0 -show_entries stream=codec_name,sample_rate,"
                                "channels,bit_rate -of default=noprint_wrappers=1 '" + file + "'";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        ::pclose(pipe);
    }
    return out;
}

class Recording : public ::testing::Test {
protected:
    // An ASSERT leaves only the function it stands in, so a refused start ends this helper before
    // the wait, which would otherwise spin for a tone that never comes. Whoever uses a device
    // again must clear its delivered flag first.
    void record(med::CAudioRecorder& recorder, CToneDevice& device) {
        ASSERT_TRUE(recorder.start(true));
        while (!device.delivered) std::this_thread::yield();
        recorder.stop();
    }
    // googletest makes a new fixture for each test, so these lists start empty every time.
    CListener listener;
};

TEST_F(Recording, A48kHzMonoInputBecomesA44kHzStereoMp3At128kbits) {
    auto device = vesk::create<CToneDevice>(48000, 1, 3);
    med::CAudioRecorder recorder(&listener, nullptr);
    recorder.setDevice(device);
    record(recorder, *device);
    auto file = recorder.getRecordingFile();
    ASSERT_TRUE(file);
    const std::string path = pathOf(file);
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the name begins with the prefix.
    EXPECT_EQ(fs::path(path).filename().string().rfind("med_recording_", 0), 0u) << path;
    // "_temp.mp3" has 9 characters. The size is checked first because for a shorter path the
    // subtraction would wrap and substr would throw.
    EXPECT_TRUE(path.size() > 9 && path.substr(path.size() - 9) == "_temp.mp3") << path;
    const std::string info = probe(path);
    // The checks of the file's name stand above this, so they count even where ffprobe is missing.
    if (info.empty()) GTEST_SKIP() << "ffprobe is missing";
    EXPECT_NE(info.find("codec_name=mp3"), std::string::npos) << info;
    EXPECT_NE(info.find("sample_rate=44100"), std::string::npos) << info;
    EXPECT_NE(info.find("channels=2"), std::string::npos) << info;
    EXPECT_NE(info.find("bit_rate=128000"), std::string::npos) << info;
    EXPECT_EQ(recorder.getEncoder(), nullptr);
    EXPECT_FALSE(recorder.isRunning());
}

TEST_F(Recording, ASecondRecordingRemovesTheUnfinishedFirst) {
    auto device = vesk::create<CToneDevice>(44100, 2, 2);
    device->m_seconds = 0.3;
    // Declared outside the block so that a path is still at hand after the recorder is gone; it
    // ends up holding the second recording's.
    fs::path first;
    {
        med::CAudioRecorder recorder(&listener, nullptr);
        recorder.setDevice(device);
        record(recorder, *device);
        first = pathOf(recorder.getRecordingFile());
        EXPECT_TRUE(fs::exists(first));
        // The flag is still set from the first recording. Left so, the second would be stopped as
        // soon as it started.
        device->delivered = false;
        record(recorder, *device);
        const fs::path second = pathOf(recorder.getRecordingFile());
        EXPECT_FALSE(fs::exists(first));
        EXPECT_TRUE(fs::exists(second));
        first = second;
    }
    // The recorder takes its unfinished file with it.
    EXPECT_FALSE(fs::exists(first));
}

TEST_F(Recording, FinishingMovesTheRecordingIntoAMusicItem) {
    // A fixed duration replaces the measuring of the file. The source is static and shared by all
    // music items, so the test sets it back at its end.
    med::CMusicItem::setDurationSource([](const wxFileName&) { return 0.3; });
    auto device = vesk::create<CToneDevice>(22050, 1, 0);
    device->m_seconds = 0.3;
    med::CAudioRecorder recorder(&listener, nullptr);
    recorder.setDevice(device);
    // Nothing has been recorded yet, so there is no item to give.
    EXPECT_FALSE(recorder.finishRecording(vesk::String::fromStdString((g_root / "none.mp3").string())));
    record(recorder, *device);
    // Finishing clears the recorder's file, so the temporary path has to be taken before it.
    const fs::path temporary = pathOf(recorder.getRecordingFile());
    const fs::path destination = g_root / "narration.mp3";
    auto item = recorder.finishRecording(vesk::String::fromStdString(destination.string()));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->getFileName().GetFullPath().utf8_string(), destination.string());
    EXPECT_TRUE(fs::exists(destination));
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_FALSE(recorder.getRecordingFile());
    // Nothing left to finish.
    EXPECT_FALSE(recorder.finishRecording(vesk::String::fromStdString(destination.string())));
    med::CMusicItem::setDurationSource(nullptr);
}

TEST_F(Recording, MeteringGivesLevelsOnTheGuiThreadAndNoFile) {
    auto device = vesk::create<CToneDevice>(44100, 2, 2);
    device->m_seconds = 0.2;
    med::CAudioRecorder recorder(&listener, nullptr);
    recorder.setDevice(device);
    ASSERT_TRUE(recorder.start(false));
    bool meterOnly = false;
    EXPECT_TRUE(recorder.isRunning(&meterOnly));
    EXPECT_TRUE(meterOnly);
    EXPECT_FALSE(recorder.start(false)) << "started twice";
    while (!device->delivered) std::this_thread::yield();
    recorder.stop();
    // meterOnly is still true from the check above, so finding it false shows that the call writes
    // it for an idle recorder too.
    EXPECT_FALSE(recorder.isRunning(&meterOnly));
    EXPECT_FALSE(meterOnly);
    // The levels come through the GUI thread's event queue, not from the device's thread.
    EXPECT_TRUE(listener.levels.empty());
    // Levels wait in the queue even after stop, and the listener sees none until this thread
    // handles its events.
    vesk::test::pumpEvents([&] { return !listener.levels.empty(); }, 200, true);
    ASSERT_FALSE(listener.levels.empty());
    // 0.25 and 0.5 are exact in binary, so they can be compared without a tolerance.
    EXPECT_EQ(listener.levels.front(), std::make_pair(0.25, 0.5));
    EXPECT_TRUE(listener.onGuiThread);
    EXPECT_EQ(listener.elapsed, std::vector<double>{0});
    EXPECT_FALSE(recorder.getRecordingFile());
    EXPECT_FALSE(recorder.finishRecording(vesk::String::fromStdString((g_root / "meter.mp3").string())));
}

TEST_F(Recording, StartIsRefusedWithoutADeviceOrFormat) {
    med::CAudioRecorder recorder(&listener, nullptr);
    EXPECT_FALSE(recorder.hasDevice());
    EXPECT_FALSE(recorder.start(true));
    auto device = vesk::create<CToneDevice>(44100, 2, 2);
    // A device without a format is refused by the return value and is never opened, unlike one
    // that fails on opening, which raises.
    device->m_noFormat = true;
    recorder.setDevice(device);
    EXPECT_FALSE(recorder.start(true));
    EXPECT_FALSE(device->isOpen());
    EXPECT_FALSE(recorder.getRecordingFile());
}

TEST_F(Recording, ADeviceThatDoesNotOpenLeavesTheRecorderIdle) {
    auto device = vesk::create<CToneDevice>(44100, 2, 2);
    device->m_failOpen = true;
    med::CAudioRecorder recorder(&listener, nullptr);
    recorder.setDevice(device);
    EXPECT_THROW(recorder.start(true), vesk::CException);
    // A recorder that still counted as running would refuse the next start, as it does when
    // started twice.
    EXPECT_FALSE(recorder.isRunning());
    EXPECT_EQ(recorder.getEncoder(), nullptr);
    EXPECT_FALSE(device->removeListener(nullptr));
    // It can be tried again once the device is free.
    device->m_failOpen = false;
    device->m_seconds = 0.1;
    ASSERT_TRUE(recorder.start(true));
    while (!device->delivered) std::this_thread::yield();
    recorder.stop();
    EXPECT_TRUE(recorder.getRecordingFile());
}

TEST_F(Recording, ElapsedTimeIsInWholeSeconds) {
    // The clock counts in milliseconds and starts above zero, so the right seconds come only from
    // a difference. The lambda holds a reference, so assigning to the variable moves the time.
    uint32_t clock = 5000;
    med::CAudioRecorder::setClock([&] { return clock; });
    auto device = vesk::create<CToneDevice>(44100, 2, 2);
    device->m_seconds = 0.1;
    med::CAudioRecorder recorder(&listener, nullptr);
    recorder.setDevice(device);
    ASSERT_TRUE(recorder.start(false));
    // Fractions are cut off, not rounded: 999 gives 0, 1000 gives 1, 2900 gives 2 and 61500 gives
    // 61.
    for (uint32_t later : {999u, 1000u, 2900u, 61500u}) {
        clock = 5000 + later;
        recorder.tick();
    }
    recorder.stop();
    // The clock is static and its function refers to a local variable, so it must be taken out
    // before this test returns.
    med::CAudioRecorder::setClock(nullptr);
    // The first 0 comes from the start itself, the other four from the ticks.
    EXPECT_EQ(listener.elapsed, (std::vector<double>{0, 0, 1, 2, 61}));
}

TEST_F(Recording, AFullQueueDropsTheBlockWithoutWaiting) {
    const fs::path file = g_root / "queue.mp3";
    auto uri = vesk::pathToURI(vesk::String::fromStdString(file.string()));
    auto encoder = vesk::create<med::CAudioInDeviceListenerEncoder>(uri.get(), CAudioFormat(44100, 16, 2), nullptr, 4096);
    // Against a queue limit of 4096, the 8192 bytes of big do not fit and the 1024 bytes of small
    // do.
    std::vector<int16_t> big(4096, 100), small(512, 100);
    // A dropped block still returns true and is seen only in the overrun count. The smaller block
    // after it must go in without adding to that count.
    EXPECT_TRUE(encoder->onAudioData(big.data(), int32_t(big.size() * 2)));
    EXPECT_EQ(encoder->getOverruns(), 1);
    EXPECT_TRUE(encoder->onAudioData(small.data(), int32_t(small.size() * 2)));
    EXPECT_TRUE(encoder->finish());
    EXPECT_EQ(encoder->getOverruns(), 1);
    EXPECT_GT(fs::file_size(file), 0u);
}

TEST_F(Recording, DeviceNamesCarryTheirHostInterface) {
    struct Case {
        int32_t kind;
        const char* shown;
    } cases[] = {{0, "Microphone [MMSystem]"}, {1, "Microphone [DirectShow]"}, {2, "Microphone [WASAPI]"},
                 {3, "Microphone [ALSA]"},     {4, "Microphone [OSS]"},        {5, "Microphone [JACK]"},
                 {9, "Microphone [UNKNOWN]"},  {-1, "Microphone [UNKNOWN]"}};
    // Kinds outside 0 to 5 share one name, whether they lie above the range or below it.
    for (const Case& c : cases) {
        auto device = vesk::create<CToneDevice>(44100, 2, c.kind);
        EXPECT_EQ(med::CAudioRecorder::getDeviceDisplayName(device.get()).toStdString(), c.shown) << c.kind;
    }
    EXPECT_TRUE(med::CAudioRecorder::getDeviceDisplayName(nullptr).isEmpty());
}

// Through PortAudio and ALSA: a PCM of the test's own whose capture reads a generated tone from a file.
TEST_F(Recording, ARealInputDeviceRecordsThroughAlsa) {
    const fs::path tone = g_root / "tone.raw";
    {
        std::ofstream out(tone, std::ios::binary);
        // Four seconds of frames, each sample written once for the left and once for the right
        // channel, as 16-bit stereo without a header.
        for (int i = 0; i < 44100 * 4; ++i) {
            const int16_t v = int16_t(6000 * std::sin(2 * M_PI * 330 * i / 44100.0));
            out.write(reinterpret_cast<const char*>(&v), 2);
            out.write(reinterpret_cast<const char*>(&v), 2);
        }
    }
    // ALSA must find this configuration when the system object below lists its devices, so it is
    // written first. The stream is a temporary and closes at the end of the statement, which puts
    // the text on disk in time.
    std::ofstream(fs::path(std::getenv("HOME")) / ".asoundrc")
        << "pcm.tone { type file slave.pcm \"null\" file \"/dev/null\" infile \"" << tone.string()
        << "\" format \"raw\" hint { show on description \"Tone\" } }\n";
    vesk::P<vesk::media::win32::CSystem> system;
    try {
        system = vesk::create<vesk::media::win32::CSystem>();
    } catch (const vesk::CException& e) {
        GTEST_SKIP() << "PortAudio does not start: " << e.getText().toStdString();
    }
    vesk::P<vesk::media::IAudioInDevice> device;
    vesk::P<vesk::IArray> inputs = system->getAudioInDevices();
    // The array may be null, which ends the loop before it begins.
    for (int32_t i = 0; inputs && i < inputs->getCount(); ++i) {
        auto* candidate = vesk::dynamicCast<vesk::media::IAudioInDevice>(inputs->get(i));
        if (candidate && candidate->getName().toStdString() == "tone")
            device = vesk::P<vesk::media::IAudioInDevice>::share(candidate);
    }
    if (!device) GTEST_SKIP() << "ALSA's file PCM is not listed";
    EXPECT_EQ(med::CAudioRecorder::getDeviceDisplayName(device.get()).toStdString(), "tone [ALSA]");
    med::CAudioRecorder recorder(&listener, nullptr);
    recorder.setDevice(device);
    // Whether the PCM gives a format or opens depends on the machine, so both a false return and
    // an exception skip the test instead of failing it.
    try {
        if (!recorder.start(true)) GTEST_SKIP() << "the file PCM gives no format";
    } catch (const vesk::CException& e) {
        GTEST_SKIP() << "the file PCM does not open: " << e.getText().toStdString();
    }
    // The path is known once start returns, though the file may not exist yet. The wait below
    // gives up after 4000 pauses of 5 ms, some 20 seconds.
    const std::string path = pathOf(recorder.getRecordingFile());
    // A second of MP3 at 128 kbit/s is 16 kB; wait for more than that to be written.
    for (int i = 0; i < 4000 && (!fs::exists(path) || fs::file_size(path) < 20000); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    recorder.stop();
    // The wait may also have ended by running out of time, so the size is checked again.
    ASSERT_GE(fs::file_size(path), 20000u);
    const std::string info = probe(path);
    if (info.empty()) GTEST_SKIP() << "ffprobe is missing";
    EXPECT_NE(info.find("sample_rate=44100"), std::string::npos) << info;
    EXPECT_NE(info.find("channels=2"), std::string::npos) << info;
    EXPECT_NE(info.find("bit_rate=128000"), std::string::npos) << info;
    fs::remove(fs::path(std::getenv("HOME")) / ".asoundrc");
}

}  // namespace

int main(int argc, char** argv) { return med::test::runInPrivateHome(argc, argv, "med_recording_test", g_root); }
