// What the preview tests share: wx started once, a sound system without sound, engine movies and
// fake extractors.
#pragma once

#include "private_display.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <stdexcept>
#include <cstdio>
#include <functional>
#include <mutex>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../../../quillmere/test/scratch_folder.h"
#include "../../../vesk/test/pump_support.h"
#include "../../../vesk/test/wx_test_support.h"
#include "moviedisc/wx/preview/OverlayPreviewPanel.h"
#include "vesk/media/NullAudioOutDevice.h"
#include "vesk/media/win32/System.h"

namespace preview_test {

using namespace moviedisc::wx::preview;

// A wx error would otherwise wait in a message box.
class StderrLog : public ::testing::Environment {
public:
    // Runs after the wx environment, because gtest sets environments up in the order in which they
    // were added.
    void SetUp() override {
        // SetActiveTarget returns the previous target and leaves it to the caller, hence the
        // delete.
        delete wxLog::SetActiveTarget(new wxLogStderr());
        // An assertion fails the test instead of waiting in a dialog.
        wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& cond, const wxString& msg) {
            // Marks the test as failed at the place of the assertion but does not stop it; the
            // code after the assertion runs on.
            ADD_FAILURE_AT(file.utf8_str(), line) << "wx assertion " << cond.utf8_str() << ": " << msg.utf8_str();
        });
        // Without the handlers wxImage could not load PNG files such as the skin's background.
        wxInitAllImageHandlers();
        vesk::getGlobal<CSkinManager>()->setSkinFolder(wxFileName::DirName(MOVIEDISC_SKIN_DIR));
    }
};

// The condition never holds, so events are handled for the full time. Tests use it to let the
// panel play.
inline void pump(int milliseconds) {
    vesk::test::pumpEvents([] { return false; }, milliseconds, true);
}

// Returns early once the condition holds. The tests take false to mean that the time ran out
// first.
inline bool pumpUntil(const std::function<bool()>& done, int milliseconds) {
    return vesk::test::pumpEvents(done, milliseconds, true);
}

// Seconds on the steady clock, which setting the system time does not move. Only differences
// between two readings mean anything.
inline double now() {
    using namespace std::chrono;
    return duration_cast<duration<double>>(steady_clock::now().time_since_epoch()).count();
}

// An output device whose stream never opens, like a machine without a sound card.
class CBrokenDevice : public vesk::CObject, public virtual vesk::media::IAudioOutDevice {
public:
    vesk::String getName() override { return vesk::String(u"broken"); }
    int32_t getId() override { return 7; }
    vesk::P<vesk::IArray> getSupportedFormats() override { return vesk::createArray(1); }
    vesk::P<vesk::media::CAudioFormat> findFormat(int32_t rate, int32_t bytes, int32_t channels) override {
        // Answers for getFormat as well, which asks through here. The size comes in bytes and the
        // format takes bits: 2 bytes become 16.
        if (noFormat) return nullptr;
        return vesk::create<vesk::media::CAudioFormat>(rate, bytes * 8, channels);
    }
    bool noFormat = false;
    vesk::P<vesk::media::CAudioFormat> getFormat() override { return findFormat(44100, 2, 2); }
    bool isDefault() override { return true; }
    void open(const vesk::P<vesk::media::CAudioFormat>&) override {
        // Counted before the throw, so failed attempts show up in the count too.
        ++opens;
        throw vesk::media::win32::CPortaudioException(-9996);
    }
    // From here on the methods answer quietly with zeros or do nothing; open is the one that
    // throws.
    void close() override {}
    bool isOpen() override { return false; }
    int32_t getState() override { return 0; }
    double getPosition() override { return 0; }
    double getVolume() override { return 0.5; }
    void setVolume(double) override {}
    void startPlaying() override {}
    void stopPlaying() override {}
    void pausePlaying() override {}
    int64_t getBufferedBytes() override { return 0; }
    void write(const void*, int32_t) override {}
    std::atomic<int> opens{0};
};

// Stands in for the global sound system. Its two flags choose the device that the next caller
// gets; there is no input device.
class CFakeMediaSystem : public vesk::CObject, public virtual vesk::media::ISystem {
public:
    void reinitialize() override {}
    vesk::P<vesk::IArray> getAudioInDevices() override { return vesk::createArray(1); }
    vesk::P<vesk::IArray> getAudioOutDevices() override { return vesk::createArray(1); }
    vesk::P<vesk::media::IAudioInDevice> getDefaultAudioInDevice() override { return nullptr; }
    // Makes a new device for each call, so two panels never share a queue or a position.
    vesk::P<vesk::media::IAudioOutDevice> getDefaultAudioOutDevice(bool) override {
        if (broken || noFormat) {
            vesk::P<CBrokenDevice> device(vesk::adopt(new CBrokenDevice()));
            // Copied when the device is handed out; changing the system's flag later does not
            // reach this device.
            device->noFormat = noFormat;
            return device;
        }
        return vesk::adopt<vesk::media::IAudioOutDevice>(new vesk::media::CNullAudioOutDevice(44100, 2, 2));
    }
    bool broken = false;
    bool noFormat = false;
};

// Every panel of a test plays on the null device.
inline vesk::P<CFakeMediaSystem> installNullSound() {
    // One object for the whole program, created on the first call and put in place again by each
    // fixture.
    static vesk::P<CFakeMediaSystem> fake(vesk::adopt(new CFakeMediaSystem()));
    try {
        vesk::getGlobal<vesk::media::ISystem>() = fake;
    } catch (const std::exception&) {
        // No sound system to replace: the panel falls back to the null device by itself.
    }
    // The object outlives the test, so a flag set by one test would otherwise still be set in the
    // next.
    fake->broken = false;
    fake->noFormat = false;
    return fake;
}

// The program's scratch folder, removed when the program ends.
inline const std::string& scratchFolder() { return quillmere::test::scratchFolder("moviedisc_preview"); }

// A stereo sine made by ffmpeg; empty when ffmpeg fails.
inline std::string tone(const std::string& name, double hz, double seconds, int rate = 44100) {
    const std::string path = scratchFolder() + "/" + name;
    char command[1024];
    // The two equal expressions divided by a bar are the left and right channels. With -y a file
    // of the same name is replaced without asking.
    std::snprintf(command, sizeof command,
                  "ffmpeg -v error -nostdin -y -f lavfi -i 'aevalsrc=0.5*sin(2*PI*%g*t)|0.5*sin(2*PI*%g*t):s=%d:d=%g' "
                  "'%s'",
                  hz, hz, rate, seconds, path.c_str());
    // Only exit status 0 counts as success. Callers must check for the empty string before using
    // the path.
    return std::system(command) == 0 ? path : std::string();
}

// A movie of coloured blank slides, one per second, as the editor writes it.
inline std::string videoList(double seconds) {
    std::string tracks;
    char text[512];
    // Only whole seconds get a slide: 2.5 gives two slides in a list that lasts 2.5 s.
    for (int i = 0; i < int(seconds); ++i) {
        // The red part changes with each slide so that neighbours differ: slide 1 has 40, #283366,
        // and slide 7 has 280 % 256 = 24, #183366.
        std::snprintf(text, sizeof text,
                      "<track start=\"%d\" duration=\"1\" index=\"0\" enabled=\"1\"><filter "
                      "src=\"blankfilter/filter_blank.filter\"><string name=\"color\" value=\"#%02x3366\"/></filter>"
                      "</track>",
                      i, (i * 40) % 256);
        tracks += text;
    }
    // Reuses the buffer for the opening tag, which is possible because each track has already been
    // copied into the string.
    std::snprintf(text, sizeof text, "<videotracklist id=\"v\" duration=\"%g\">", seconds);
    return text + tracks + "</videotracklist>";
}

// Without a source the list has a duration but no track, which is a silent movie. With one, a
// single track covers the whole duration.
inline std::string audioList(double seconds, const std::string& source = std::string()) {
    char text[1024];
    if (source.empty()) {
        std::snprintf(text, sizeof text, "<audiotracklist id=\"a\" duration=\"%g\"></audiotracklist>", seconds);
        return text;
    }
    std::snprintf(text, sizeof text,
                  "<audiotracklist id=\"a\" duration=\"%g\"><track start=\"0\" duration=\"%g\" index=\"0\" "
                  "enabled=\"1\"><audio duration=\"%g\" starttime=\"0\" src=\"%s\"/></track></audiotracklist>",
                  seconds, seconds, seconds, source.c_str());
    return text;
}

// A frame holding one overlay panel of 400 x 300 with a border of 8.
class PanelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before the panel is created, so that the panel finds the null device and not
        // a real one.
        sound = installNullSound();
        // Away from the corner where other test programs of a parallel run put their windows.
        frame = new wxFrame(nullptr, wxID_ANY, "preview", wxPoint(770, 590), wxSize(420, 340));
        panel = new CwxOverlayPreviewPanel(frame, wxID_ANY);
        // With the border of 8 on each side the inner area is 384 x 284, the numbers the tests
        // calculate with.
        panel->SetSize(0, 0, 400, 300);
        panel->setBorder(8);
        frame->Show();
        pump(100);
    }
    void TearDown() override {
        // Destroying the frame also destroys the panel, its child. wx deletes a top-level window
        // later from the event loop, so events are pumped before the next test begins.
        frame->Destroy();
        pump(50);
    }
    // The picture of the panel as the next paint draws it.
    wxImage picture() {
        // The image covers the whole panel with its border, so readers add the border to inner
        // coordinates.
        panel->Refresh(false);
        pump(80);
        return panel->renderToBitmap().ConvertToImage();
    }

    // Tests set the flags through this pointer, before they create a panel of their own.
    vesk::P<CFakeMediaSystem> sound;
    // Bare pointers, because wx owns both windows. They are not valid after TearDown.
    wxFrame* frame = nullptr;
    CwxOverlayPreviewPanel* panel = nullptr;
};

// Stores position notices and counts play requests. The notices are guarded by a lock and the
// count is atomic, so the panel may call from another thread than the one that reads them.
class RecordingListener : public IWXMoviePlayerListener {
public:
    // The panel plays on after a test's body: the listener leaves it before it goes.
    ~RecordingListener() override { leave(); }
    // Remembers only the last panel given, so call leave before listening to another.
    void listenTo(CwxPreviewPanel* panel) {
        m_registeredOn = panel;
        panel->setListener(this);
    }
    // Derived listeners leave first thing in their own destructor.
    void leave() {
        // A second call does nothing, which lets a derived destructor and the base one both call
        // it. The panel must still exist: a listener local to a test body goes before TearDown
        // destroys the frame.
        if (m_registeredOn) m_registeredOn->setListener(nullptr);
        m_registeredOn = nullptr;
    }
    void onPosition(CwxPreviewPanel*, double position, double) override {
        std::lock_guard<std::mutex> lock(m_lock);
        // Stamped on arrival, so the distance between two entries is the real time between two
        // notices.
        notices.push_back({now(), position});
    }
    void onPlayRequest(CwxPreviewPanel*) override { ++playRequests; }
    struct Notice {
        double wall;
        double position;
    };
    std::vector<Notice> copy() {
        std::lock_guard<std::mutex> lock(m_lock);
        return notices;
    }
    // Gives -1 while there has been no notice, a value no real position has.
    double last() {
        std::lock_guard<std::mutex> lock(m_lock);
        return notices.empty() ? -1 : notices.back().position;
    }
    std::atomic<int> playRequests{0};

private:
    CwxPreviewPanel* m_registeredOn = nullptr;
    std::mutex m_lock;
    std::vector<Notice> notices;
};

}  // namespace preview_test

inline int previewTestMain(int argc, char** argv, const char* name) {
    // A display of our own: on the run's shared one another test's window may cover the screenshots.
    static vesk::test::CPrivateDisplay display;
    // Has to happen before wx starts, since the toolkit reads DISPLAY when it opens its
    // connection. If the display does not start, the inherited DISPLAY stays in use.
    if (display.start()) setenv("DISPLAY", display.name().c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment(name));
    ::testing::AddGlobalTestEnvironment(new preview_test::StderrLog());
    return RUN_ALL_TESTS();
}

namespace preview_test {

// Frames of one colour, 0.04 s apart; can fail or wait inside the engine on request.
class CFakeAnimation : public vesk::CObject, public moviedisc::IAnimationExtractor {
public:
    CFakeAnimation(double duration, int width, int height, uint32_t colour)
        : m_duration(duration), m_width(width), m_height(height), m_pixels(size_t(width) * height, colour) {}
    // Both bases have reference counting methods. Passing these on to CObject keeps a single
    // count, whichever base is used to hold the object.
    void addRef() override { vesk::CObject::addRef(); }
    void release() override { vesk::CObject::release(); }
    bool prepare() override { return true; }
    // -1 means before the first frame; the next step then lands on frame 0.
    void rewind() override { m_frame = -1; }
    // Stops one frame short, so that the following step lands on the target: 4 s is frame 100, so
    // 99 is stored and nextFrame moves to 100.
    void position(double seconds, int32_t) override { m_frame = int(seconds / 0.04) - 1; }
    bool nextFrame() override {
        // Looks at the frame about to be reached and leaves the counter alone, so each further
        // call throws again until the test sets the field back to -1.
        if (throwAtFrame >= 0 && m_frame + 1 >= throwAtFrame) throw std::runtime_error("the engine fell over");
        if (blockAtFrame >= 0 && m_frame + 1 >= blockAtFrame) {
            // Waits like an engine whose workers stall, until a message interrupts it.
            std::unique_lock<std::mutex> lock(m_lock);
            // Tells the test that the thread is really inside the wait; it is not cleared
            // afterwards.
            blocked = true;
            // The count is compared under the lock, so a message that came just before the wait is
            // not missed. The 20 s limit lets the test go on even if no message arrives.
            m_wake.wait_for(lock, std::chrono::seconds(20), [&] { return messages > messagesAtBlock; });
            // Blocks once only; the next call moves on normally.
            blockAtFrame = -1;
        }
        ++m_frame;
        // False marks the end. In a movie of 10 s frame 249 at 9.96 s is the last, and frame 250
        // at 10.0 s returns false.
        return m_frame * 0.04 < m_duration;
    }
    // Before the first frame the counter is -1, which is reported as time 0.
    double getFrameTime() override { return std::max(0, m_frame.load()) * 0.04; }
    double getFrameLength() override { return 0.04; }
    double getDuration() override { return m_duration; }
    // The kind of message does not matter: each one counts and wakes a blocked nextFrame.
    void handle(moviedisc::IMessage*) override {
        std::lock_guard<std::mutex> lock(m_lock);
        ++messages;
        m_wake.notify_all();
    }
    void seek(double seconds, int32_t flag) override { position(seconds, flag); }
    // Completes a seek, which has stopped one frame before its target.
    bool stepAfterSeek() override { return nextFrame(); }
    bool isFrameAvailable() override { return true; }
    int32_t getWidth() override { return m_width; }
    int32_t getHeight() override { return m_height; }
    // Hands out the one buffer that serves for every frame, without a copy. A row is 4 bytes a
    // pixel, so 64 pixels make a stride of 256. The pointer is valid as long as the extractor
    // lives.
    bool lockFrame(void** pixels, int32_t* stride) override {
        *pixels = m_pixels.data();
        *stride = m_width * 4;
        return true;
    }
    void unlockFrame() override {}
    double getStartTime() override { return 0; }
    void setFrameDrop(double) override {}
    int32_t info(int32_t) override { return 0; }
    void frameTaken() override {}
    void setRate(double) override {}

    // -1 switches the failure off. Atomic, because the test changes it while the playback thread
    // reads it; the same goes for blockAtFrame.
    std::atomic<int> throwAtFrame{-1};
    std::atomic<int> blockAtFrame{-1};
    std::atomic<bool> blocked{false};
    int messages = 0;
    // The wait ends only when messages rises above this number, so set it to the current count
    // before asking for a block.
    int messagesAtBlock = 0;

private:
    double m_duration;
    int m_width, m_height;
    std::vector<uint32_t> m_pixels;
    std::atomic<int> m_frame{-1};
    std::mutex m_lock;
    std::condition_variable m_wake;
};

// Silent 16-bit stereo with the two channels interleaved, hence two samples for each frame.
class CFakeChunk : public vesk::CObject, public moviedisc::IAudioChunk {
public:
    explicit CFakeChunk(int frames) : m_samples(size_t(frames) * 2, 0) {}
    void addRef() override { vesk::CObject::addRef(); }
    void release() override { vesk::CObject::release(); }
    int32_t getChannels() override { return 2; }
    int32_t getSampleRate() override { return 44100; }
    const void* getData() override { return m_samples.data(); }
    int32_t getFrameCount() override { return int32_t(m_samples.size() / 2); }
    // Ignores its argument and gives the size of the whole chunk: 4410 frames are 8820 samples or
    // 17640 bytes.
    int32_t getByteSize(int32_t) override { return int32_t(m_samples.size() * 2); }

private:
    std::vector<int16_t> m_samples;
};

// Silence in chunks of 0.1 s.
class CFakeAudio : public vesk::CObject, public moviedisc::IAudioExtractor {
public:
    explicit CFakeAudio(double duration) : m_duration(duration) {}
    void addRef() override { vesk::CObject::addRef(); }
    void release() override { vesk::CObject::release(); }
    bool prepare() override { return true; }
    void stop() override {}
    // Counts in seconds of sound handed out. It stays true while starving, which tells a wait for
    // data from the real end.
    bool hasMoreData() override { return m_sent < m_duration; }
    void reset() override { m_sent = 0; }
    // The next chunk starts here. A position at or beyond the duration means no more chunks.
    void position(double seconds) override { m_sent = seconds; }
    int32_t getChannels() override { return 2; }
    int32_t getSampleRate() override { return 44100; }
    double getDuration() override { return m_duration; }
    moviedisc::IAudioChunk* nextChunk() override {
        if (!hasMoreData() || starving) return nullptr;
        // Advances by exactly what the chunk holds: 4410 frames at 44100 Hz are 0.1 s.
        m_sent = m_sent + 0.1;
        // The caller takes over the new chunk; the extractor keeps no pointer to it.
        return new CFakeChunk(4410);
    }
    void handle(moviedisc::IMessage*) override {}
    // Answers null, as an engine with nothing ready yet does.
    std::atomic<bool> starving{false};

private:
    double m_duration;
    std::atomic<double> m_sent{0};
};

}  // namespace preview_test
