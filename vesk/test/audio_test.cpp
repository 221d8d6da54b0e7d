// Audio formats, sample gain and levels, the null output device on a timer schedule the test
// drives, and the media system over PortAudio (real streams over ALSA's "null" PCMs).
#include <filesystem>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "vesk/media/Audio.h"
#include "vesk/media/NullAudioOutDevice.h"
#include "vesk/media/win32/System.h"
#include "vesk/win32/TimerManager.h"

using namespace vesk;
using namespace vesk::media;
namespace pa = vesk::media::win32;
using vesk::media::win32::CAudioInDevice;
using vesk::media::win32::CAudioOutDevice;
using vesk::media::win32::CPortaudioException;
using vesk::media::win32::IWin32AudioDevice;

namespace {

// Brings wx up once for the whole test program, before the first test runs. The app object is set
// before wxEntryStart so that wx works with this one instead of making its own.
class WxEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Static storage keeps the arguments valid after SetUp returns, because the app object
        // lives on.
        static int argc = 1;
        static char name[] = "vesk_audio_test";
        static char* argv[] = {name, nullptr};
        wxApp::SetInstance(new wxApp());
        ASSERT_TRUE(wxEntryStart(argc, argv)) << "needs a display: run under xvfb-run";
        wxTheApp->OnInit();
    }
};
// googletest takes ownership of the environment and deletes it. Registration happens during static
// initialisation, early enough for the later test run to call SetUp.
const auto* const g_wx = ::testing::AddGlobalTestEnvironment(new WxEnvironment);

std::string text(const String& s) { return s.toStdString(); }

// ---- formats, levels and gain

TEST(AudioFormat, AccessorsTextAndSampleFormats) {
    struct Case {
        int32_t bits;
        int32_t bytes;
        PaSampleFormat sampleFormat;
    };
    for (const Case& c : {Case{8, 1, paInt8}, Case{16, 2, paInt16}, Case{24, 3, paInt24}, Case{32, 4, paInt32}}) {
        CAudioFormat format(22050, c.bits, 1);
        EXPECT_EQ(format.getBytesPerSample(), c.bytes) << c.bits;
        EXPECT_EQ(pa::sampleFormatOfBits(c.bits), c.sampleFormat) << c.bits;
    }
    EXPECT_EQ(text(CAudioFormat(44100, 16, 2).toString()), "Sample Rate: 44100 Channel: 2 Bits: 16");
    // Widths between the supported ones raise as well: 12 is not rounded up to 16, nor 20 to 24.
    // The message carries the number that was asked for.
    for (int32_t bits : {0, 12, 20, 64}) {
        try {
            pa::sampleFormatOfBits(bits);
            ADD_FAILURE() << bits;
        } catch (const CMediaException& e) {
            EXPECT_EQ(text(e.getText()), std::to_string(bits) + " Bits are not supported");
        }
    }
}

TEST(AudioFormat, HostApiKindsAndNames) {
    struct Case {
        int32_t kind;
        const char* name;
    };
    // Kinds outside 0 to 5 have no name of their own; 6 and -1 check the fallback just past both
    // ends of the range.
    for (const Case& c : {Case{0, "MMSystem"}, Case{1, "DirectShow"}, Case{2, "WASAPI"}, Case{3, "ALSA"},
                          Case{4, "OSS"}, Case{5, "JACK"}, Case{6, "UNKNOWN"}, Case{-1, "UNKNOWN"}})
        EXPECT_EQ(text(getHostApiKindName(c.kind)), c.name) << c.kind;
    EXPECT_EQ(pa::hostApiKindOfType(paMME), 0);
    EXPECT_EQ(pa::hostApiKindOfType(paWASAPI), 2);
    EXPECT_EQ(pa::hostApiKindOfType(paALSA), 3);
    // Devices of host APIs the system does not take are left out of the lists.
    EXPECT_EQ(pa::hostApiKindOfType(paCoreAudio), -1);
    EXPECT_EQ(pa::hostApiKindOfType(paInDevelopment), -1);
}

TEST(AudioFormat, PortaudioErrorTexts) {
    CPortaudioException invalid(paInvalidDevice);
    EXPECT_EQ(invalid.getErrorCode(), -9996);
    EXPECT_EQ(text(invalid.getText()), "Invalid device (-9996)");
    // The host's part is appended for unanticipated errors, also when the host gave no text.
    CPortaudioException host(paUnanticipatedHostError);
    // rfind with start position 0 is a prefix test: it gives 0 when the text begins with this
    // string and npos otherwise. The API type and the host's own text depend on the machine, so
    // they are not compared.
    EXPECT_EQ(text(host.getText()).rfind("Unanticipated host error (-9999)\nHostErrorInfo:\nApiType: ", 0), 0u)
        << text(host.getText());
    EXPECT_NE(text(host.getText()).find("\nErrorText: "), std::string::npos);
}

TEST(AudioSamples, GainTruncatesTowardZeroClipsAndLeaves24BitAlone) {
    std::vector<int16_t> s16 = {-3, 3, 1000, -32768, 32767};
    // The length counts bytes, not samples: five 16-bit samples make 10.
    applyGain(s16.data(), int32_t(s16.size() * 2), CAudioFormat(44100, 16, 1), 0.5);
    // Half of -3 is -1.5, which becomes -1; rounding down would give -2. Likewise 32767 gives
    // 16383.5 and ends as 16383.
    EXPECT_EQ(s16, (std::vector<int16_t>{-1, 1, 500, -16384, 16383}));

    std::vector<int16_t> same = {-3, 7};
    applyGain(same.data(), 4, CAudioFormat(44100, 16, 2), 1.0);
    EXPECT_EQ(same, (std::vector<int16_t>{-3, 7}));

    std::vector<int8_t> s8 = {-128, 127, -5, 5};
    applyGain(s8.data(), 4, CAudioFormat(8000, 8, 1), 0.5);
    EXPECT_EQ(s8, (std::vector<int8_t>{-64, 63, -2, 2}));

    // The smallest int32_t is written as a difference because the literal 2147483648 does not fit
    // an int.
    std::vector<int32_t> s32 = {-2147483647 - 1, 2147483647, -7};
    applyGain(s32.data(), 12, CAudioFormat(48000, 32, 1), 0.5);
    EXPECT_EQ(s32, (std::vector<int32_t>{-1073741824, 1073741823, -3}));

    // Loud products stay at the edge of the width instead of wrapping into noise.
    std::vector<int16_t> loud = {20000, -20000, 100};
    applyGain(loud.data(), 6, CAudioFormat(44100, 16, 1), 2.0);
    // 20000 doubled is 40000, above the 16-bit limit of 32767, and is held there; wrapping would
    // turn it into -25536.
    EXPECT_EQ(loud, (std::vector<int16_t>{32767, -32768, 200}));

    uint8_t s24[6] = {1, 2, 3, 4, 5, 6};
    // Six bytes are one stereo frame at 24 bits. The call returns normally for this width, so a
    // caller gets no sign that the volume was not applied.
    applyGain(s24, 6, CAudioFormat(44100, 24, 2), 0.5);
    EXPECT_EQ(std::vector<uint8_t>(s24, s24 + 6), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
}

TEST(AudioSamples, LevelsOfTheFirstFrame) {
    int8_t s8[] = {-128, 64};
    P<CVolumeInfo> v = readVolumeInfo(s8, CAudioFormat(8000, 8, 2));
    ASSERT_TRUE(v);
    // Levels are the sample's magnitude divided by the largest positive value, so the most
    // negative sample lands slightly above 1.0, here at about 1.008. Code that shows levels has to
    // expect that.
    EXPECT_DOUBLE_EQ(v->getLeft(), 128.0 / 127.0);
    EXPECT_DOUBLE_EQ(v->getRight(), 64.0 / 127.0);
    EXPECT_EQ(v->getChannelCount(), 2);

    int16_t mono[] = {-32768, 12345};  // the second sample is the next frame
    v = readVolumeInfo(mono, CAudioFormat(44100, 16, 1));
    // A mono frame has one sample, and its level is reported on both sides.
    EXPECT_DOUBLE_EQ(v->getLeft(), 32768.0 / 32767.0);
    EXPECT_DOUBLE_EQ(v->getRight(), 32768.0 / 32767.0);

    int32_t s32[] = {2147483647, -1073741824};
    v = readVolumeInfo(s32, CAudioFormat(48000, 32, 2));
    EXPECT_DOUBLE_EQ(v->getLeft(), 1.0);
    // The magnitude 1073741824 over 2147483647 is about 2.3e-10 more than one half, which the
    // tolerance of 1e-9 covers.
    EXPECT_NEAR(v->getRight(), 0.5, 1e-9);

    uint8_t s24[] = {0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0x7F};
    v = readVolumeInfo(s24, CAudioFormat(44100, 24, 2));
    // The bytes are not zero, yet both levels are: 24-bit sound gives an object without a reading,
    // whereas an unsupported channel count gives null.
    EXPECT_EQ(v->getLeft(), 0.0);
    EXPECT_EQ(v->getRight(), 0.0);

    int16_t three[] = {100, 200, 300};
    // More than two channels give null, so callers must test the result before reading a level.
    EXPECT_FALSE(readVolumeInfo(three, CAudioFormat(44100, 16, 3)));
}

// Puts a new format object into the list for each entry and keeps the given order, which the tie
// and first-answer checks depend on.
P<IArray> formatList(const std::vector<CAudioFormat>& formats) {
    P<IArray> list = createArray(10);
    for (const CAudioFormat& f : formats)
        list->add(create<CAudioFormat>(f.getSampleRate(), f.getBitsPerSample(), f.getChannelCount()).get());
    return list;
}

TEST(AudioFormat, BestFormatIsNoWorseInAnyDistanceAndTiesGoToTheLater) {
    std::vector<CAudioFormat> formats;
    // Seven mono formats come first, then the same seven rates in stereo, so the exact match
    // stands near the end, with 48000 Hz stereo still after it.
    for (int32_t channels : {1, 2})
        for (int32_t rate : {8000, 11025, 16000, 22050, 32000, 44100, 48000}) formats.emplace_back(rate, 16, channels);
    P<IArray> list = formatList(formats);
    P<CAudioFormat> best = pa::findBestFormat(list.get(), 44100, 2, 2);
    ASSERT_TRUE(best);
    EXPECT_EQ(text(best->toString()), "Sample Rate: 44100 Channel: 2 Bits: 16");

    EXPECT_FALSE(pa::findBestFormat(createArray(10).get(), 44100, 2, 2));

    // 8000 and 12000 are both 2000 away from 10000: the later one wins.
    P<IArray> tie = formatList({CAudioFormat(8000, 16, 2), CAudioFormat(12000, 16, 2)});
    EXPECT_EQ(pa::findBestFormat(tie.get(), 10000, 2, 2)->getSampleRate(), 12000);
    // A format nearer in rate but farther in channels does not replace the first answer.
    P<IArray> mixed = formatList({CAudioFormat(22050, 16, 2), CAudioFormat(44100, 16, 1)});
    // The mono format matches the rate exactly but is one channel off, while the stereo one is
    // 22050 Hz off with the right channels. Neither is at least as good in both respects, so the
    // earlier entry stays.
    EXPECT_EQ(pa::findBestFormat(mixed.get(), 44100, 2, 2)->getSampleRate(), 22050);
}

// ---- the null output device

// A timer manager whose timers fire only when the test says so.
class CFakeTimer : public CObject, public virtual ITimer {
public:
    void setInterval(int32_t ms) override { interval = ms; }
    int32_t getInterval() override { return interval; }
    CTimerCallbackList& getCallbacks() override { return callbacks; }
    // One-shot and repeating starts both just set the flag; no time passes in this timer, and fire
    // leaves the flag as it is.
    void startOnce() override { running = true; }
    void startRepeating() override { running = true; }
    void stop() override { running = false; }
    bool isRunning() override { return running; }
    // Calls the callbacks whether or not the timer is running, so a test can also deliver a tick
    // after a stop. An exception from a callback is recorded as a test failure.
    void fire() {
        callbacks.callAll([](std::exception_ptr) { ADD_FAILURE() << "tick raised"; }, this);
    }

    int32_t interval = 100;
    bool running = false;
    CTimerCallbackList callbacks;
};

class CFakeTimerManager : public CObject, public virtual ITimerManager {
public:
    // Remembers the newest timer so that a test can reach the one its device asked for.
    P<ITimer> createTimer() override {
        last = create<CFakeTimer>();
        return last;
    }
    P<CFakeTimer> last;
};

// Bundles a null device with its fake timer and a clock in milliseconds that the test moves by
// hand. The clock starts at 5000 rather than 0, so a position computed without subtracting the
// start time would stand out.
struct NullDevice {
    int64_t clock = 5000;
    P<CFakeTimerManager> timers = create<CFakeTimerManager>();
    P<CNullAudioOutDevice> device;
    P<CFakeTimer> timer;

    NullDevice(int32_t rate = 44100, int32_t channels = 2, int32_t bytes = 2) {
        // The lambda captures this, so the struct must stay where it was built while the device
        // lives. clock is declared before device and therefore outlives it on destruction.
        device = create<CNullAudioOutDevice>(rate, channels, bytes, timers, [this] { return clock; });
        // Works because the device asks the manager for its timer during construction; before
        // that, last is null.
        timer = timers->last;
    }
};

TEST(NullAudioOutDevice, DrainsOneSecondOfSoundPerTickAndNeverBelowZero) {
    NullDevice f;
    EXPECT_EQ(f.timer->interval, 1000);
    f.device->open(f.device->getFormat());
    f.device->startPlaying();
    EXPECT_TRUE(f.timer->running);
    // One second at the default format: 44100 frames of 2 channels with 2 bytes each are 176400
    // bytes, just what one tick removes.
    f.device->write(nullptr, 176400);
    EXPECT_EQ(f.device->getBufferedBytes(), 176400);
    f.timer->fire();
    EXPECT_EQ(f.device->getBufferedBytes(), 0);
    f.device->write(nullptr, 100);
    f.timer->fire();
    // A tick would take 176400 bytes but finds 100; the count stops at 0 instead of going
    // negative.
    EXPECT_EQ(f.device->getBufferedBytes(), 0);

    // 8000 Hz mono 8-bit: 8000 bytes a second.
    NullDevice slow(8000, 1, 1);
    slow.device->open(nullptr);
    slow.device->startPlaying();
    slow.device->write(nullptr, 20000);
    slow.device->write(nullptr, -5);  // a negative count adds nothing
    std::vector<int64_t> left;
    for (int i = 0; i < 3; ++i) {
        slow.timer->fire();
        left.push_back(slow.device->getBufferedBytes());
    }
    // 20000 less 8000 leaves 12000, then 4000; the third tick wants more than is left and ends at
    // 0.
    EXPECT_EQ(left, (std::vector<int64_t>{12000, 4000, 0}));
}

TEST(NullAudioOutDevice, PositionsFollowPlayPauseResumeAndStop) {
    NullDevice f;
    f.device->open(nullptr);
    EXPECT_EQ(f.device->getPosition(), 0.0);  // open and stopped
    f.device->pausePlaying();                 // paused from stopped
    EXPECT_EQ(f.device->getPosition(), 0.0);
    EXPECT_FALSE(f.timer->running);

    f.device->startPlaying();
    f.clock += 1500;
    // The clock runs in milliseconds and positions are in seconds, so 1500 ticks of the clock read
    // as 1.5.
    EXPECT_DOUBLE_EQ(f.device->getPosition(), 1.5);
    f.device->startPlaying();  // already playing: the clock stays
    f.clock += 500;
    EXPECT_DOUBLE_EQ(f.device->getPosition(), 2.0);

    f.device->pausePlaying();
    EXPECT_FALSE(f.timer->running);
    f.clock += 10000;
    EXPECT_DOUBLE_EQ(f.device->getPosition(), 2.0);  // the time played until the pause

    f.device->startPlaying();  // a resume counts from 0 again
    f.clock += 250;
    // Had the resume continued from the pause, this would be 2.25.
    EXPECT_DOUBLE_EQ(f.device->getPosition(), 0.25);

    f.device->write(nullptr, 1000);
    f.device->stopPlaying();
    EXPECT_FALSE(f.timer->running);
    // Stopping resets the position and also throws away the 1000 bytes still waiting.
    EXPECT_EQ(f.device->getPosition(), 0.0);
    EXPECT_EQ(f.device->getBufferedBytes(), 0);

    f.device->startPlaying();
    f.clock += 1000;
    f.device->close();
    EXPECT_EQ(f.device->getPosition(), 0.0);  // closed
}

TEST(NullAudioOutDevice, StateNameFormatsAndText) {
    NullDevice f;
    EXPECT_EQ(f.device->getState(), 0);
    EXPECT_FALSE(f.device->isOpen());
    f.device->open(nullptr);
    EXPECT_TRUE(f.device->isOpen());
    EXPECT_EQ(f.device->getState(), 1);  // stopped
    f.device->startPlaying();
    // This device reports 1 whenever it is open, be it stopped, playing or paused. The state
    // therefore does not tell those apart, as it does for the PortAudio output, which uses 0, 1
    // and 2.
    EXPECT_EQ(f.device->getState(), 1);
    f.device->pausePlaying();
    EXPECT_EQ(f.device->getState(), 1);
    f.device->startPlaying();
    f.device->close();
    // close leaves the timer going, unlike stopPlaying and pausePlaying, which end it.
    EXPECT_TRUE(f.timer->running);
    EXPECT_EQ(f.device->getState(), 0);  // closed, though its timer runs

    EXPECT_EQ(text(f.device->getName()), "Dummy Audio Device");
    EXPECT_EQ(f.device->getId(), 0);
    EXPECT_TRUE(f.device->isDefault());
    // The request is ignored: 8000 Hz mono still gets the device's single format.
    EXPECT_EQ(text(f.device->findFormat(8000, 1, 1)->toString()), "Sample Rate: 44100 Channel: 2 Bits: 16");
    EXPECT_EQ(text(f.device->getFormat()->toString()), "Sample Rate: 44100 Channel: 2 Bits: 16");
    P<IArray> a = f.device->getSupportedFormats(), b = f.device->getSupportedFormats();
    // Two queries give two separate arrays, whereas a PortAudio device hands out the same one
    // again.
    EXPECT_NE(a.get(), b.get());
    ASSERT_EQ(a->getCount(), 1);
    EXPECT_EQ(text(a->get(0)->toString()), "Sample Rate: 44100 Channel: 2 Bits: 16");
    f.device->setVolume(0.25);
    EXPECT_EQ(f.device->getVolume(), 0.25);
    EXPECT_EQ(text(f.device->toString()), text(f.device->CObject::toString()));
    EXPECT_EQ(dynamicCast<IWin32AudioDevice>(static_cast<IBase*>(f.device.get())), nullptr);
}

TEST(NullAudioOutDevice, ReleasedDeviceLeavesNoCallbackBehind) {
    NullDevice f;
    // Holds the timer past the device's end so that its callback list can still be inspected.
    P<CFakeTimer> timer = f.timer;
    f.device->startPlaying();
    EXPECT_EQ(timer->callbacks.getCount(), 1);
    f.device = nullptr;
    EXPECT_EQ(timer->callbacks.getCount(), 0);
    EXPECT_FALSE(timer->running);
    // With the callback gone this tick reaches nobody; a callback left behind would run on a
    // destroyed device.
    timer->fire();
}

TEST(NullAudioOutDevice, DrainsOnTheFoundationTimerManager) {
    int64_t clock = 0;
    P<vesk::win32::CTimerManager> manager = create<vesk::win32::CTimerManager>([&clock] { return clock; });
    P<CNullAudioOutDevice> device = create<CNullAudioOutDevice>(
        48000, 2, 2, manager, [&clock] { return clock; });
    device->open(nullptr);
    device->startPlaying();
    // Three seconds of sound: 48000 frames of 4 bytes are 192000 bytes a second, 576000 in all,
    // which three ticks drain.
    device->write(nullptr, 48000 * 4 * 3);
    std::vector<int64_t> left;
    for (int64_t at : {999, 1000, 2000, 2500, 3000}) {
        clock = at;
        manager->processDueTimers();
        left.push_back(device->getBufferedBytes());
    }
    EXPECT_EQ(left, (std::vector<int64_t>{384000, 384000, 192000, 192000, 0}));
    EXPECT_DOUBLE_EQ(device->getPosition(), 3.0);
    device->pausePlaying();
    device->write(nullptr, 100);
    clock = 10000;
    manager->processDueTimers();
    EXPECT_EQ(device->getBufferedBytes(), 100);  // no drain while paused
}

// ---- the media system over PortAudio

// An ALSA configuration of the test's own: HOME points at a folder whose .asoundrc holds the
// given PCMs, so the machine's sound cards (usually none here) play no part.
class AsoundHome {
public:
    explicit AsoundHome(const std::string& config) {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string and holds the real folder name afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "vesk_audio_XXXXXX").string();
        m_dir = ::mkdtemp(pattern.data()) ? pattern : "";
        // The temporary stream is closed at the end of the statement, so the configuration is on
        // disk before HOME leads ALSA to it.
        std::ofstream(m_dir + "/.asoundrc") << config;
        const char* home = ::getenv("HOME");
        // An unset HOME and an empty one are different states; the flag lets the destructor
        // restore the right one.
        m_hadHome = home != nullptr;
        if (home) m_oldHome = home;
        ::setenv("HOME", m_dir.c_str(), 1);
    }
    ~AsoundHome() {
        if (m_hadHome)
            ::setenv("HOME", m_oldHome.c_str(), 1);
        else
            ::unsetenv("HOME");
        // The file goes first because rmdir removes only an empty folder.
        std::remove((m_dir + "/.asoundrc").c_str());
        ::rmdir(m_dir.c_str());
    }

private:
    std::string m_dir;
    std::string m_oldHome;
    bool m_hadHome = false;
};

// The "!" replaces an existing definition of default instead of merging with it. The hint block
// makes nullout show up when ALSA lists its PCM names.
const char* const kNullPcms =
    "pcm.!default { type null }\n"
    "pcm.nullout { type null hint { show on description \"Null output\" } }\n";

// Waits for a condition with a generous bound; sleeps between looks.
bool eventually(const std::function<bool()>& condition) {
    // 2000 looks with 5 ms between them allow at least 10 seconds; a condition that holds early
    // returns at once.
    for (int i = 0; i < 2000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last look, since the condition may have come true during the final sleep.
    return condition();
}

TEST(MediaSystem, WithoutUsableDevicesTheNullDeviceStandsInWhenAllowed) {
    AsoundHome home("");  // no PCMs of its own; the machine may still have cards
    P<pa::CSystem> system = create<pa::CSystem>();
    P<IArray> outs = system->getAudioOutDevices();
    P<IAudioOutDevice> fallback = system->getDefaultAudioOutDevice(true);
    ASSERT_TRUE(fallback);
    P<IAudioOutDevice> strict = system->getDefaultAudioOutDevice(false);
    if (dynamicCast<CNullAudioOutDevice>(static_cast<IBase*>(fallback.get()))) {
        EXPECT_FALSE(strict);
        EXPECT_EQ(text(fallback->getName()), "Dummy Audio Device");
        EXPECT_EQ(text(fallback->getFormat()->toString()), "Sample Rate: 44100 Channel: 2 Bits: 16");
    } else {
        // A machine with a real default device: that device qualifies either way.
        EXPECT_TRUE(fallback->isDefault());
        EXPECT_FALSE(fallback->getSupportedFormats()->isEmpty());
        EXPECT_EQ(strict.get(), fallback.get());
    }
}

// A process killed inside JACK's database start leaves it locked for every later one: starting the sound
// system must not touch it. Checked with a private /dev/shm of a mount namespace (the test runs itself again).
TEST(MediaSystem, StartingTheSoundSystemLeavesJacksDatabaseAlone) {
    const std::string database = "/dev/shm/jack_db-" + std::to_string(::getuid());
    // The variable marks the inner run, which does the real check; the outer run only prepares the
    // namespace and starts this program again.
    if (std::getenv("VESK_AUDIO_PRIVATE_SHM")) {
        // A database already present would make the later check meaningless, so the inner run
        // stops here in that case.
        ASSERT_FALSE(std::ifstream(database + "/metadata.db").good()) << "the private /dev/shm is not empty";
        P<pa::CSystem> system = create<pa::CSystem>();
        system->getAudioOutDevices();
        system->getAudioInDevices();
        EXPECT_FALSE(std::ifstream(database + "/metadata.db").good()) << database;
        return;
    }
    if (::geteuid() != 0) GTEST_SKIP() << "needs root for a private mount namespace";
    // Tries unshare with a harmless command first, so a system that refuses namespaces skips the
    // test instead of failing it.
    if (std::system("unshare --mount --propagation private true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "unshare refuses a private mount namespace here";
    char self[4096] = {};
    // readlink writes no terminator. The zeroed array and the size reduced by one guarantee that
    // the path ends in a null character.
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
    // The program's path follows the script as an argument, so the inner shell sees it as $0.
    // Private propagation keeps the tmpfs mount out of the rest of the system, and exec makes the
    // test's exit status that of the whole command.
    const std::string command = "VESK_AUDIO_PRIVATE_SHM=1 unshare --mount --propagation private sh -c "
                                "'mount -t tmpfs none /dev/shm && exec \"$0\" "
                                "--gtest_filter=MediaSystem.StartingTheSoundSystemLeavesJacksDatabaseAlone' '" +
                                std::string(self) + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(MediaSystem, ListsDevicesAsPortaudioReportsThem) {
    AsoundHome home(kNullPcms);
    P<pa::CSystem> system = create<pa::CSystem>();
    P<IArray> outs = system->getAudioOutDevices();
    P<IArray> ins = system->getAudioInDevices();
    EXPECT_EQ(system->getAudioOutDevices().get(), outs.get());  // one shared list
    int32_t portaudioOutputs = 0;
    for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        // Counts by the same rule as the device list: at least one output channel and a host API
        // with a known kind. Direct PortAudio calls work here because the system object has
        // already started the library.
        if (info->maxOutputChannels > 0 && pa::hostApiKindOfType(Pa_GetHostApiInfo(info->hostApi)->type) >= 0)
            ++portaudioOutputs;
    }
    EXPECT_EQ(outs->getCount(), portaudioOutputs);
    if (outs->isEmpty()) GTEST_SKIP() << "PortAudio lists no output device here";

    const std::regex shape(R"(ID: \d+ - .* \(Max\. channels: \d+ API: (ALSA|OSS|JACK)\)( \[DEFAULT\])?)");
    int32_t lastId = -1;
    for (int32_t i = 0; i < outs->getCount(); ++i) {
        IAudioOutDevice* device = dynamicCast<IAudioOutDevice>(outs->get(i));
        ASSERT_NE(device, nullptr);
        EXPECT_GT(device->getId(), lastId);  // PortAudio's device order
        lastId = device->getId();
        EXPECT_TRUE(std::regex_match(text(device->toString()), shape)) << text(device->toString());
        EXPECT_EQ(text(device->toString()).find("[DEFAULT]") != std::string::npos, device->isDefault());
        // Kinds from 3 up are ALSA, OSS and JACK, the same three that the pattern above accepts.
        EXPECT_GE(castTo<IWin32AudioDevice>(device)->getHostApiKind(), 3);
        EXPECT_EQ(device->getState(), 0);
        EXPECT_FALSE(device->isOpen());
    }
    for (int32_t i = 0; i < ins->getCount(); ++i) EXPECT_NE(dynamicCast<IAudioInDevice>(ins->get(i)), nullptr);

    P<IAudioOutDevice> def = system->getDefaultAudioOutDevice(false);
    ASSERT_TRUE(def);
    EXPECT_TRUE(def->isDefault());
    P<IArray> formats = def->getSupportedFormats();
    EXPECT_EQ(def->getSupportedFormats().get(), formats.get());  // surveyed once
    // Ordered by channels, then bits, then rate; 1-2 channels of every width at the common rates.
    for (int32_t i = 1; i < formats->getCount(); ++i) {
        auto* a = dynamicCast<CAudioFormat>(formats->get(i - 1));
        auto* b = dynamicCast<CAudioFormat>(formats->get(i));
        auto key = [](CAudioFormat* f) {
            return std::make_tuple(f->getChannelCount(), f->getBitsPerSample(), f->getSampleRate());
        };
        // Tuples compare channels first, then bits, then rate. The strict comparison also rules
        // out duplicates.
        EXPECT_LT(key(a), key(b));
        EXPECT_LE(b->getChannelCount(), pa::kMaxSurveyChannels);
    }
    EXPECT_EQ(text(def->findFormat(44100, 2, 2)->toString()), "Sample Rate: 44100 Channel: 2 Bits: 16");

    system->reinitialize();
    // The list is emptied in place, so whoever kept the array from before sees it lose its
    // devices.
    EXPECT_EQ(outs->getCount(), 0);  // emptied; filled again on the next query
    EXPECT_EQ(system->getAudioOutDevices()->getCount(), portaudioOutputs);
}

// home is declared before system, so the private configuration is active when PortAudio looks for
// devices, and it is removed after the system has gone.
struct NullPcmSystem : ::testing::Test {
    AsoundHome home{kNullPcms};
    P<pa::CSystem> system = create<pa::CSystem>();

    template <class T>
    P<T> firstDevice(bool input) {
        P<IArray> list = input ? system->getAudioInDevices() : system->getAudioOutDevices();
        for (int32_t i = 0; i < list->getCount(); ++i) {
            // Both type and name must match, so another device under the same host API is not
            // taken by mistake. Without a match the result is null and the tests skip.
            T* device = dynamicCast<T>(list->get(i));
            if (device && text(device->getName()) == "default") return P<T>::share(device);
        }
        return nullptr;
    }
};

TEST_F(NullPcmSystem, OutputPlaysWhatIsWrittenAndKeepsItsStates) {
    P<CAudioOutDevice> device = firstDevice<CAudioOutDevice>(false);
    if (!device) GTEST_SKIP() << "ALSA's null PCM is not listed";

    // Bits are checked after the format is kept; the device stays closed.
    P<CAudioFormat> odd = create<CAudioFormat>(44100, 12, 2);
    try {
        device->open(odd);
        ADD_FAILURE() << "12 bits opened";
    } catch (const CMediaException& e) {
        EXPECT_EQ(text(e.getText()), "12 Bits are not supported");
    }
    EXPECT_FALSE(device->isOpen());
    EXPECT_EQ(device->getFormat().get(), odd.get());

    // Pausing a device without a stream raises PortAudio's error after the state changed.
    try {
        device->pausePlaying();
        ADD_FAILURE() << "pause without a stream";
    } catch (const CPortaudioException& e) {
        EXPECT_EQ(e.getErrorCode(), paBadStreamPtr);
    }
    EXPECT_EQ(device->getState(), 2);
    device->stopPlaying();  // from paused: no PortAudio call
    EXPECT_EQ(device->getState(), 0);

    P<CAudioFormat> format = device->findFormat(44100, 2, 2);
    try {
        device->open(format);
    } catch (const CPortaudioException& e) {
        // A refusal to open is put down to the machine's sound setup and skips the rest of the
        // test.
        GTEST_SKIP() << "the null PCM does not open: " << text(e.getText());
    }
    EXPECT_TRUE(device->isOpen());
    EXPECT_EQ(device->getState(), 0);
    device->open(format);  // open again: nothing happens
    EXPECT_TRUE(device->isOpen());

    std::vector<int16_t> samples(44100 * 2, 1000);
    device->setVolume(0.5);
    device->write(samples.data(), int32_t(samples.size() * 2));
    // Nothing is consumed before startPlaying: one second of stereo, 88200 samples of 2 bytes, is
    // still waiting in full.
    EXPECT_EQ(device->getBufferedBytes(), 176400);
    device->startPlaying();
    EXPECT_EQ(device->getState(), 1);
    // The stream takes the data at a pace the test does not control, so it waits for the buffer to
    // empty instead of sleeping for a fixed time.
    EXPECT_TRUE(eventually([&] { return device->getBufferedBytes() == 0; }));

    device->write(samples.data(), 4000);
    device->pausePlaying();
    EXPECT_EQ(device->getState(), 2);
    // How far playback got is not predictable, so the position is compared with itself and not
    // with a fixed number.
    double paused = device->getPosition();
    EXPECT_EQ(device->getPosition(), paused);  // stands still while paused
    device->startPlaying();
    EXPECT_EQ(device->getState(), 1);
    device->stopPlaying();
    EXPECT_EQ(device->getState(), 0);
    EXPECT_EQ(device->getPosition(), 0.0);
    EXPECT_EQ(device->getBufferedBytes(), 0);

    device->startPlaying();
    device->close();  // stops first
    EXPECT_FALSE(device->isOpen());
    EXPECT_EQ(device->getState(), 0);
    // close also drops the format, so getFormat gives null until the next open.
    EXPECT_FALSE(device->getFormat());
}

// Counts what the input device delivers. The counters are atomic so that the test can read them
// while callbacks are still arriving.
class CRecordingListener : public CObject, public virtual IAudioInDeviceListener {
public:
    bool onAudioData(const void*, int32_t length) override {
        bytes += length;
        ++blocks;
        // With stopAfter at 3, blocks one and two return true and the third returns false, which
        // asks the device to stop.
        return blocks < stopAfter;
    }
    void onVolumeInfo(CVolumeInfo* info) override {
        ++readings;
        if (!info) ++nullReadings;
    }
    std::atomic<int64_t> bytes{0};
    std::atomic<int32_t> blocks{0};
    std::atomic<int32_t> readings{0};
    std::atomic<int32_t> nullReadings{0};
    // About a billion blocks, out of reach for a test, so the listener keeps going unless a test
    // lowers it.
    int32_t stopAfter = 1 << 30;
};

TEST_F(NullPcmSystem, InputHandsBlocksAndLevelsToListenersUntilOneSaysStop) {
    P<CAudioInDevice> device = firstDevice<CAudioInDevice>(true);
    if (!device) GTEST_SKIP() << "ALSA's null PCM is not listed";
    P<CRecordingListener> listener = create<CRecordingListener>();
    device->addListener(listener.get());

    EXPECT_EQ(device->getFramesPerBuffer(), 512);
    try {
        device->open(create<CAudioFormat>(48000, 16, 3));
    } catch (const CPortaudioException& e) {
        GTEST_SKIP() << "the null PCM does not open: " << text(e.getText());
    }
    // 48000 frames a second make 48 in a millisecond, in place of the 512 reported before the
    // device was opened.
    EXPECT_EQ(device->getFramesPerBuffer(), 48);  // one millisecond from the second open on
    EXPECT_TRUE(device->isOpen());
    // Open but not recording: levels only, and none for three channels.
    EXPECT_TRUE(eventually([&] { return listener->readings > 0; }));
    // Data blocks are handed out only while recording, so an open device alone leaves this count
    // at zero.
    EXPECT_EQ(listener->blocks, 0);
    EXPECT_EQ(listener->nullReadings.load(), listener->readings.load());
    device->close();
    EXPECT_FALSE(device->isOpen());

    device->open(create<CAudioFormat>(44100, 16, 2));
    // Set before startRecording because onAudioData reads it as soon as blocks arrive.
    listener->stopAfter = 3;
    device->startRecording();
    EXPECT_EQ(device->getState(), 1);
    // The listener's "stop" ends recording and the stream.
    EXPECT_TRUE(eventually([&] { return !device->isOpen(); }));
    EXPECT_EQ(device->getState(), 0);
    // Exactly three: no further block may reach the listener after it has returned false.
    EXPECT_EQ(listener->blocks, 3);
    EXPECT_EQ(device->getPosition(), 0.0);
    // The stream has already ended by itself; closing again must be accepted.
    device->close();
    EXPECT_TRUE(device->removeListener(listener.get()));
    // The first removal took the listener out, so the second finds nothing and says so.
    EXPECT_FALSE(device->removeListener(listener.get()));
}

}  // namespace
