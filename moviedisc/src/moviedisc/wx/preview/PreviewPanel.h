// The movie player window: plays an infile movie description with picture and sound in sync.
// The playback thread never touches a wx object: it scales each frame into one of three pixel
// buffers and posts one coalesced event; the GUI thread paints the newest buffer.
#pragma once

#include <wx/bitmap.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kmf2/audio/SampleRateConverter.h"
#include "kmf2/common/AudioChunk.h"
#include "moviedisc/infilexml/Infile.h"
#include "moviedisc/wx/preview/AudioAnalyzer.h"
#include "moviedisc/wx/preview/PreviewApp.h"
#include "quillmere/MovieDisc.h"
#include "vesk/Signal.h"
#include "vesk/URI.h"
#include "vesk/media/Audio.h"

namespace moviedisc::wx::preview {

class CwxPreviewPanel;

class IWXMoviePlayerListener {
public:
    virtual ~IWXMoviePlayerListener() = default;
    // From the playback thread, at most every 500 ms.
    virtual void onPosition(CwxPreviewPanel* panel, double position, double duration) = 0;
    virtual void onPlayRequest(CwxPreviewPanel* panel) = 0;
    virtual void onUnused(CwxPreviewPanel*) {}
};

class IOverlayPainterListener {
public:
    virtual ~IOverlayPainterListener() = default;
    virtual void paint(wxDC& dc, const wxRect& area, bool fullRepaint) = 0;
};

class CwxPreviewPanel : public wxWindow {
public:
    // A converted chunk of the media client shown to the analyzer as an engine chunk.
    class CKmf2ToMoviediscAudioChunk : public vesk::CObject, public moviedisc::IAudioChunk {
    public:
        CKmf2ToMoviediscAudioChunk(const vesk::P<kmf2::audio::IAudioChunk>& chunk, int32_t sampleRate,
                                   int32_t channels)
            : m_chunk(chunk), m_sampleRate(sampleRate), m_channels(channels) {}
        void addRef() override { vesk::CObject::addRef(); }
        void release() override { vesk::CObject::release(); }
        int32_t getChannels() override { return m_channels; }
        int32_t getSampleRate() override { return m_sampleRate; }
        const void* getData() override { return m_chunk->getSampleData(); }
        int32_t getFrameCount() override { return m_channels > 0 ? m_chunk->getSampleSize() / m_channels / 2 : 0; }
        int32_t getByteSize(int32_t) override { return m_chunk->getSampleSize(); }

    private:
        vesk::P<kmf2::audio::IAudioChunk> m_chunk;
        int32_t m_sampleRate;
        int32_t m_channels;
    };

    // One picture the playback thread hands to the GUI thread.
    struct SPicture {
        std::vector<uint32_t> pixels;  // B, G, R, A rows
        int32_t width = 0;
        int32_t height = 0;
        bool buffering = false;
    };

    static constexpr int32_t kTimerId = 19000;
    static constexpr int32_t kAudioQueueLimit = 1048576;

    CwxPreviewPanel(wxWindow* parent, int id);
    ~CwxPreviewPanel() override;

    virtual void stopAndReset(bool keepPicture);
    // Once it returns, the playback thread neither calls the old listener nor is inside a call to it.
    virtual void setListener(IWXMoviePlayerListener* listener) {
        std::lock_guard<std::mutex> lock(m_listenerLock);
        m_listener = listener;
    }
    virtual void setOverlayPainterListener(IOverlayPainterListener* painter) { m_overlayPainter = painter; }
    virtual void play();
    virtual void pause();
    virtual void stop();
    virtual void seek(double seconds);
    virtual void setVolume(double volume);
    virtual double getVolume();
    virtual void notifyPosition();
    virtual void drawMessage(wxDC& dc, const wxRect& area);
    virtual void drawOverlay(wxDC& dc, const wxRect& area) {}
    virtual void onSize(wxSizeEvent& event);
    virtual void onMouseEnterLeave(wxMouseEvent& event);
    // From the playback thread when the movie ends without loop.
    virtual void onEndOfStream() {}

    void playTracklists(const wxString& videoXml, const wxString& audioXml, const wxSize& size, const wxString& res1,
                        const wxString& res2, const wxString& res3, const wxString& res4, double startTime);
    void playTracklistsFromStart(const wxString& videoXml, const wxString& audioXml, const wxSize& size,
                                 const wxString& res1, const wxString& res2, const wxString& res3,
                                 const wxString& res4);
    void playAudioItem(const vesk::P<vesk::IURI>& file, const wxString& resource, double duration);
    void open(const vesk::P<moviedisc::infilexml::CInfile>& infile,
              const vesk::P<moviedisc::IAnimationExtractor>& animationExtractor,
              const vesk::P<moviedisc::IAudioExtractor>& audioExtractor, const wxSize* size, const wxString& res1,
              const wxString& res2, const wxString& res3, const wxString& res4, double startTime, bool useBuffering);
    void start();

    void setAspectRatio(double ratio) { m_aspectRatio = ratio; }
    void setAdaptiveFrameDrop(bool on) { m_adaptiveFrameDrop = on; }
    void setLoop(bool on) { m_loop = on; }
    void setBorder(int border) { m_border = border; }
    void setMessage(const wxString& message);
    void setAnalyzerMargin(int base);

    bool isStopped() const { return m_stopped->isSet(); }
    bool isPaused() const { return m_paused->isSet(); }
    bool isPlaying() const { return !isStopped() && !isPaused(); }

    // What callers and tests read back.
    double getPosition() const { return m_position; }
    double getDuration() const { return m_duration; }
    double getFrameDrop() const { return m_frameDrop; }
    bool isBilinear() const { return m_bilinear; }
    bool isBuffering() const { return m_buffering; }
    bool isAnalyzerMode() const { return m_analyzerMode; }
    bool isVideoOnly() const { return m_videoOnly; }
    bool hasPlaybackThread() const { return bool(m_thread); }
    int getBorder() const { return m_border; }
    wxString getMessage() const;
    wxRect getPictureRect() const;
    wxSize getInnerSize() const;
    vesk::P<CBufferedExtractorListener> getBufferedListener() const { return m_bufferedListener; }
    vesk::P<moviedisc::IAnimationExtractor> getAnimationExtractor() const { return m_animation; }
    vesk::P<vesk::media::IAudioOutDevice> getAudioDevice();
    // The number of playback threads started since construction (a loop must not start a new one).
    int getThreadStarts() const { return m_threadStarts; }
    // Pictures the GUI thread took for painting since construction.
    int getFramesShown() const { return m_framesShown; }
    // The window as the last paint drew it, for tests.
    wxBitmap renderToBitmap();

protected:
    void onPaint(wxPaintEvent& event);
    void onTimer(wxTimerEvent& event);
    void onFrameEvent(wxThreadEvent& event);
    void onThreadEnded(wxThreadEvent& event);
    void sizeEntry(wxSizeEvent& event) { onSize(event); }
    wxSize windowSize() const { return wxSize(m_windowWidth, m_windowHeight); }
    bool isMouseInside() const { return m_mouseInside; }
    void paintTo(wxDC& dc);
    // Ends the playback thread; derived panels call it first in their destructors, since the thread
    // calls the panel's virtual operations.
    void stopThread();

    std::atomic<double> m_position{0.0};
    std::atomic<double> m_duration{1.0};
    std::atomic<int> m_border{8};

private:
    void playbackLoop();
    void playbackPass(bool& pausedDrawn, bool& bufferingDrawn, bool& running);
    bool fillAudio();
    bool writeSilence(int32_t bytes);
    bool checkBuffering();
    bool holdsTheRest(int32_t capacity) const;
    bool updateBuffering();
    void syncFrame();
    bool drawFrame(SPicture& target);
    bool renderFrame(bool keepSnapshot);
    void endOfMovie();
    void publish(SPicture& picture);
    void startAudio();
    void stopAudio();
    void sendExtractorMessage();
    void stopPlayback(bool refresh);
    bool sleepFor(int milliseconds);
    double clampTime(double t) const;
    void backgroundFor(int32_t width, int32_t height, std::vector<uint32_t>& out);
    const wxBitmap& scaledBackground(const wxSize& size);
    const wxBitmap& scaledBorder(const wxSize& size);
    void drawBorder(wxDC& dc);
    void compose(wxDC& dc, const SPicture& picture);
    vesk::P<vesk::media::CAudioFormat> deviceFormat(int32_t sampleRate);
    void replaceByNullDevice(const vesk::P<vesk::media::CAudioFormat>& format);
    int32_t bytesPerSecond();

    std::atomic<double> m_frameDrop{0.0};
    std::atomic<bool> m_adaptiveFrameDrop{false};
    std::atomic<uint32_t> m_lastAdjustmentTick{0};
    std::atomic<bool> m_buffering{false};
    std::atomic<bool> m_bilinear{true};
    std::atomic<double> m_aspectRatio{0.75};
    std::atomic<bool> m_loop{false};
    std::atomic<int> m_windowWidth{1};
    std::atomic<int> m_windowHeight{1};
    mutable std::mutex m_messageLock;
    wxString m_message;
    bool m_playRequestGuard = false;
    std::atomic<uint32_t> m_lastPositionTick{0};
    // Written on the GUI thread, called from the playback thread's position reports under the lock.
    IWXMoviePlayerListener* m_listener = nullptr;
    std::mutex m_listenerLock;
    IOverlayPainterListener* m_overlayPainter = nullptr;
    std::atomic<bool> m_mouseInside{false};
    vesk::P<CMoviediscHandler> m_handler;
    vesk::P<CBufferedExtractorListener> m_bufferedListener;
    std::atomic<int32_t> m_displayWidth{0};
    std::atomic<int32_t> m_displayHeight{0};
    vesk::P<vesk::ISignal> m_paused;
    vesk::P<vesk::ISignal> m_stopped;
    // Playback thread only.
    SPicture m_snapshot;
    wxBitmap* m_backgroundSource = nullptr;
    wxBitmap* m_borderSource = nullptr;
    std::vector<uint32_t> m_backgroundPixels;
    int32_t m_backgroundPixelsWidth = 0;
    int32_t m_backgroundPixelsHeight = 0;
    wxBitmap m_backgroundCache;
    wxBitmap m_borderCache;
    std::vector<uint32_t> m_threadBackground;
    int32_t m_threadBackgroundWidth = 0;
    int32_t m_threadBackgroundHeight = 0;
    wxBitmap* m_bufferingLabel = nullptr;
    std::mutex m_paintSection;
    vesk::P<kmf2::samplerateconverter::CSampleRateConverter> m_converter;
    std::recursive_mutex m_loopSection;
    // Seeks waiting for the loop section: the playback thread, which takes it again at once after each pass
    // (the mutex hands it to no one in turn), lets them in first.
    std::atomic<int> m_loopSectionWaiters{0};
    mutable std::mutex m_pictureSection;
    wxRect m_pictureRect{0, 0, 1, 1};
    std::atomic<int> m_analyzerMargin{100};
    wxTimer* m_timer = nullptr;
    std::atomic<double> m_startOffset{0.0};
    std::atomic<bool> m_videoOnly{false};
    double m_lastFrameTime = 0;
    double m_videoClockStart = -1;
    double m_videoClockFrame = 0;
    std::atomic<double> m_frameTime{0.0};
    std::string m_texts[6];
    vesk::P<moviedisc::IAnimationExtractor> m_animation;
    vesk::P<moviedisc::IAudioExtractor> m_audio;
    vesk::P<vesk::media::IAudioOutDevice> m_pAudioDevice;
    std::recursive_mutex m_deviceMutex;
    std::shared_ptr<std::thread> m_thread;
    vesk::P<vesk::ISignal> m_threadStop;
    std::atomic<bool> m_analyzerMode{false};
    bool m_fullRepaint = true;

    // The three picture buffers: the thread fills the back one, the GUI paints the front one.
    std::mutex m_frameLock;
    SPicture m_frames[3];
    int m_back = 0, m_ready = 1, m_front = 2;
    bool m_readyFresh = false;
    bool m_frontValid = false;
    std::atomic<bool> m_framePosted{false};
    std::atomic<int> m_generation{0};
    std::atomic<int> m_threadStarts{0};
    std::atomic<int> m_framesShown{0};
    int m_frontBitmapSerial = -1;
    int m_frontSerial = 0;
    wxBitmap m_frontBitmap;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace moviedisc::wx::preview
