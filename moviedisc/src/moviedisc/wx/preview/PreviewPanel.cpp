/*
 * Plays a movie or sound file inside a wx window, pairing engine extractors with an audio device
 * and a worker thread. open() builds the extractors and positions them, play() starts the thread,
 * and each playing pass tops up the sound queue, draws a frame into a back buffer and then sleeps
 * until the sound clock reaches that frame. Finished pictures travel to the GUI through a back,
 * ready and front buffer plus one posted event, and paintTo() composes them with border, overlays
 * and messages. The extractors are replaced only after the thread is joined, while m_loopSection
 * lets a seek slip in between two passes.
 */
#include "moviedisc/wx/preview/PreviewPanel.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "moviedisc/infilexml/TrackItems.h"
#include "moviedisc/wx/preview/Scale.h"
#include "vesk/LogManager.h"
#include "vesk/Timer.h"
#include "vesk/media/NullAudioOutDevice.h"
#include "vesk/media/win32/System.h"
#include "vesk/win32/SystemInformation.h"
#include "vesk/win32/Trace.h"
#include "wxutil/DCHelper.h"

namespace moviedisc::wx::preview {

namespace {

// Ids above wxID_HIGHEST stay clear of the stock ids. The event table uses them to tell a new
// picture from a playback thread that failed.
const int kFrameEventId = wxID_HIGHEST + 1901;
const int kEndedEventId = wxID_HIGHEST + 1902;

// The null device's timers would fire on the GUI thread only; this device keeps its clock itself.
class CInertTimer : public vesk::CObject, public virtual vesk::ITimer {
public:
    // The interval is only remembered for getInterval(); no tick is derived from it, because
    // starting this timer does nothing.
    void setInterval(int32_t milliseconds) override { m_interval = milliseconds; }
    int32_t getInterval() override { return m_interval; }
    vesk::CTimerCallbackList& getCallbacks() override { return m_callbacks; }
    void startOnce() override {}
    void startRepeating() override {}
    void stop() override {}
    bool isRunning() override { return false; }

private:
    int32_t m_interval = 100;
    vesk::CTimerCallbackList m_callbacks;
};

// Passed to the null device's constructor, so that whatever timers the base class asks for are
// inert ones.
class CInertTimers : public vesk::CObject, public virtual vesk::ITimerManager {
public:
    vesk::P<vesk::ITimer> createTimer() override { return vesk::adopt<vesk::ITimer>(new CInertTimer()); }
};

// Seconds as a fraction, for pacing frames without sound. Only differences between two calls mean
// anything, since a steady clock has no fixed origin but does not jump when the system time is
// changed.
double steadySeconds() {
    using namespace std::chrono;
    return duration_cast<duration<double>>(steady_clock::now().time_since_epoch()).count();
}

// Also handed to the null device's base class as its clock function, so base and derived class
// count on the same time line.
int64_t steadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The null device on a steady clock: the playback thread opens and starts it, and what was written
// drains at the format's rate as the clock runs. Pausing keeps the position, like the sound device.
class CSteadyNullAudioOutDevice : public vesk::media::CNullAudioOutDevice {
public:
    CSteadyNullAudioOutDevice(int32_t rate, int32_t channels, int32_t bytesPerSample)
        : CNullAudioOutDevice(rate, channels, bytesPerSample, vesk::adopt<vesk::ITimerManager>(new CInertTimers()),
                              &steadyMilliseconds),
          m_bytesPerSecond(int64_t(rate) * channels * bytesPerSample) {}

    void open(const vesk::P<vesk::media::CAudioFormat>& format) override {
        std::lock_guard<std::mutex> lock(m_lock);
        // Opening an open device changes nothing, so the position and the count of written bytes
        // survive a repeated startAudio().
        if (m_open) return;
        m_open = true;
        resetLocked();
    }
    void close() override {
        std::lock_guard<std::mutex> lock(m_lock);
        m_open = false;
        resetLocked();
    }
    bool isOpen() override {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_open;
    }
    int32_t getState() override {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_state;
    }
    double getPosition() override {
        std::lock_guard<std::mutex> lock(m_lock);
        return positionLocked();
    }
    void startPlaying() override {
        std::lock_guard<std::mutex> lock(m_lock);
        // A second start while playing must not move m_startMs, or the time played since the first
        // start would be lost from the position.
        if (!m_open || m_state == kPlaying) return;
        // m_base is left alone, so playing resumes where a pause left it: 2 s played, 5 s paused
        // and 1 s played gives a position of 3 s.
        m_startMs = steadyMilliseconds();
        m_state = kPlaying;
    }
    void stopPlaying() override {
        std::lock_guard<std::mutex> lock(m_lock);
        // Unlike a pause, a stop drops the position and the queued bytes. The panel counts on
        // this, since it adds m_startOffset to a position that begins again at zero.
        resetLocked();
    }
    void pausePlaying() override {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_state != kPlaying) return;
        // The position has to be taken before the state changes, because positionLocked() adds the
        // running time only while the state is kPlaying.
        m_base = positionLocked();
        m_state = kPaused;
    }
    int64_t getBufferedBytes() override {
        std::lock_guard<std::mutex> lock(m_lock);
        // The queue is calculated, not stored: after 176400 bytes written and 0.5 s played at
        // 176400 bytes per second, 88200 bytes remain. The clock runs on when the queue is dry,
        // hence the lower limit of zero.
        const int64_t played = int64_t(positionLocked() * double(m_bytesPerSecond));
        return std::max<int64_t>(0, m_written - played);
    }
    void write(const void*, int32_t length) override {
        if (length <= 0) return;
        std::lock_guard<std::mutex> lock(m_lock);
        // Only the length counts; the samples are dropped. Bytes written to a closed device are
        // ignored, as open() would reset the count anyway.
        if (m_open) m_written += length;
    }

private:
    // The caller must hold m_lock. The mutex is not recursive, so the public methods share this
    // helper instead of calling getPosition() on each other.
    double positionLocked() const {
        if (m_state == kPlaying) return m_base + double(steadyMilliseconds() - m_startMs) / 1000.0;
        return m_base;
    }
    // The caller must hold m_lock. All three values go together: bytes kept with a position of
    // zero would look like sound still waiting to be played.
    void resetLocked() {
        m_state = kStopped;
        m_base = 0;
        m_written = 0;
    }

    std::mutex m_lock;
    int64_t m_bytesPerSecond;
    bool m_open = false;
    int32_t m_state = kStopped;
    double m_base = 0;
    int64_t m_startMs = 0;
    int64_t m_written = 0;
};

vesk::P<vesk::media::IAudioOutDevice> steadyNullDevice(int32_t rate, int32_t channels, int32_t bytesPerSample) {
    return vesk::adopt<vesk::media::IAudioOutDevice>(new CSteadyNullAudioOutDevice(rate, channels, bytesPerSample));
}

// Returns a device in every case where the null device can be made. A null device supplied by the
// sound system is also exchanged for the steady one, whose clock advances without timer events
// from the GUI thread.
vesk::P<vesk::media::IAudioOutDevice> defaultDevice() {
    vesk::P<vesk::media::IAudioOutDevice> device;
    try {
        device = vesk::getGlobal<vesk::media::ISystem>()->getDefaultAudioOutDevice(true);
    } catch (const std::exception&) {
        // No sound system at all: the null device below.
    }
    if (!device || dynamic_cast<vesk::media::CNullAudioOutDevice*>(device.get())) device = steadyNullDevice(44100, 2, 2);
    return device;
}

// Falls back to 96, the value at which the scaling by dpi / 96 leaves a size unchanged, when the
// system reports nothing usable or the lookup throws.
int screenDpi() {
    try {
        const int dpi = vesk::getGlobal<vesk::ISystemInformation>()->getDpi();
        return dpi > 0 ? dpi : 96;
    } catch (const std::exception&) {
        return 96;
    }
}

// Called from catch blocks, among them the destructor's, so nothing may escape: a failure in the
// logging itself is swallowed. Foundation exceptions are handed over whole, the others only with
// their what() text.
void logError(const char* component, const std::exception& error) {
    try {
        const auto* foundation = dynamic_cast<const vesk::CException*>(&error);
        if (foundation)
            vesk::getGlobal<vesk::ILogManager>()->error(vesk::String(component), *foundation);
        else
            vesk::getGlobal<vesk::ILogManager>()->error(vesk::String(component),
                                                        vesk::String::fromStdString(error.what()));
    } catch (...) {
    }
}

std::string narrow(const wxString& text) { return std::string(text.utf8_str()); }

// A bare track list becomes the only list of an infile text.
std::string asInfileText(const wxString& xml) {
    std::string text = narrow(xml);
    if (text.find("<infile") == std::string::npos) {
        const size_t declaration = text.find("?>");
        // An XML declaration may stand only at the very start of a document, so the wrapper goes
        // in behind it. With "<?xml?><t/>" the "?>" is found at 5, body becomes 7, and the result
        // is "<?xml?><infile><t/></infile>".
        const size_t body = text.compare(0, 5, "<?xml") == 0 && declaration != std::string::npos ? declaration + 2 : 0;
        text = text.substr(0, body) + "<infile>" + text.substr(body) + "</infile>";
    }
    return text;
}

// Turns a bitmap into packed 32-bit pixels with alpha in the top byte, then red, green and blue.
// An invalid bitmap gives an empty vector and a size of 0 x 0, so callers can tell it from a
// picture.
std::vector<uint32_t> pixelsOf(const wxBitmap& bitmap, int32_t& width, int32_t& height) {
    std::vector<uint32_t> pixels;
    width = height = 0;
    if (!bitmap.IsOk()) return pixels;
    const wxImage image = bitmap.ConvertToImage();
    width = image.GetWidth(), height = image.GetHeight();
    pixels.resize(size_t(width) * size_t(height));
    const unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Without an alpha plane the pixel counts as opaque: red 200, green 100, blue 50 becomes
        // 0xFFC86432.
        const uint32_t a = alpha ? alpha[i] : 255;
        pixels[i] = (a << 24) | (uint32_t(rgb[i * 3]) << 16) | (uint32_t(rgb[i * 3 + 1]) << 8) | rgb[i * 3 + 2];
    }
    return pixels;
}

// The reverse of pixelsOf(), except that alpha is dropped. The vector must hold at least width *
// height pixels. The image is created uncleared because the loop writes every byte.
wxBitmap bitmapOf(const std::vector<uint32_t>& pixels, int32_t width, int32_t height) {
    wxImage image(width, height, false);
    unsigned char* rgb = image.GetData();
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
        const uint32_t p = pixels[i];
        rgb[i * 3] = (p >> 16) & 0xff;
        rgb[i * 3 + 1] = (p >> 8) & 0xff;
        rgb[i * 3 + 2] = p & 0xff;
    }
    return wxBitmap(image);
}

wxBitmap coverBitmap(const wxBitmap* source, const wxSize& size) {
    if (!source || !source->IsOk() || size.x <= 0 || size.y <= 0) {
        // A missing source or an empty target still yields a valid bitmap of at least 1 x 1, so
        // the painting code can draw the result without a check.
        wxBitmap black(std::max(1, size.x), std::max(1, size.y), 24);
        wxMemoryDC dc(black);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        return black;
    }
    int32_t w = 0, h = 0;
    std::vector<uint32_t> pixels = pixelsOf(*source, w, h);
    std::vector<uint32_t> scaled(size_t(size.x) * size_t(size.y));
    // The strides are in bytes, so a row of w packed pixels is w * 4 long.
    coverScale(pixels.data(), w, h, w * 4, scaled.data(), size.x, size.y);
    return bitmapOf(scaled, size.x, size.y);
}

}  // namespace

wxBEGIN_EVENT_TABLE(CwxPreviewPanel, wxWindow)
    EVT_SIZE(CwxPreviewPanel::sizeEntry)
    EVT_PAINT(CwxPreviewPanel::onPaint)
    EVT_ENTER_WINDOW(CwxPreviewPanel::onMouseEnterLeave)
    EVT_LEAVE_WINDOW(CwxPreviewPanel::onMouseEnterLeave)
    EVT_TIMER(CwxPreviewPanel::kTimerId, CwxPreviewPanel::onTimer)
    EVT_THREAD(kFrameEventId, CwxPreviewPanel::onFrameEvent)
    EVT_THREAD(kEndedEventId, CwxPreviewPanel::onThreadEnded)
wxEND_EVENT_TABLE()

CwxPreviewPanel::CwxPreviewPanel(wxWindow* parent, int id)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS, wxPanelNameStr) {
    // wxAutoBufferedPaintDC in onPaint() needs this style. It also keeps wx from erasing the
    // window before each paint, which would flicker at frame rate.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_handler = vesk::getGlobal<CApp>()->getHandler();
    m_bufferedListener = vesk::adopt(new CBufferedExtractorListener());
    m_pAudioDevice = defaultDevice();
    CSkinManager& skin = *vesk::getGlobal<CSkinManager>();
    m_backgroundSource = skin.getBitmap("background.png");
    m_borderSource = skin.getBitmap("borderbackground.png");
    // The playback thread scales the background from these plain pixels in backgroundFor(), so it
    // does not have to work on a wxBitmap that the GUI thread is using.
    m_backgroundPixels = pixelsOf(*m_backgroundSource, m_backgroundPixelsWidth, m_backgroundPixelsHeight);
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(32);
    m_bufferingLabel = wxutil::createTextBitmap(font, wxColour(200, 200, 200), 255,
                                                vesk::getGlobal<CApp>()->translate("moviedisc.wx.preview.buffering"));
    m_timer = new wxTimer(this, kTimerId);
    // The margin is given for 96 dpi and scaled in integers: at 144 dpi, 100 becomes 150.
    m_analyzerMargin = 100 * screenDpi() / 96;
    m_paused = vesk::createSignal();
    m_stopped = vesk::createSignal();
    m_threadStop = vesk::createSignal();
    // The panel begins neither paused nor stopped. It is the stop() inside open() that first sets
    // m_stopped, and play() starts a thread only from that state.
    m_paused->reset();
    m_stopped->reset();
}

CwxPreviewPanel::~CwxPreviewPanel() {
    // The thread must be gone first, since its passes use the device, the extractors and the
    // converter that are released below.
    stopThread();
    delete m_bufferingLabel;
    m_bufferingLabel = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
        try {
            if (m_pAudioDevice && m_pAudioDevice->isOpen()) {
                m_pAudioDevice->stopPlaying();
                m_pAudioDevice->close();
            }
        } catch (const std::exception& error) {
            logError("CwxPreviewPanel::~CwxPreviewPanel()", error);
        }
    }
    // The timer has this panel as its owner, so it is stopped before it is deleted and cannot fire
    // into a half-destroyed window.
    if (m_timer) m_timer->Stop();
    delete m_timer;
    m_timer = nullptr;
    m_animation.reset();
    m_audio.reset();
    m_converter.reset();
}

// The lock lets the text be set while a paint reads it through getMessage(). No repaint is
// requested here, so a new message shows with the next one.
void CwxPreviewPanel::setMessage(const wxString& message) {
    std::lock_guard<std::mutex> lock(m_messageLock);
    m_message = message;
}

wxString CwxPreviewPanel::getMessage() const {
    std::lock_guard<std::mutex> lock(m_messageLock);
    return m_message;
}

void CwxPreviewPanel::setAnalyzerMargin(int base) {
    // Kept even when no analyzer is running, because open() hands the stored value to the next
    // analyzer it creates.
    m_analyzerMargin = base * screenDpi() / 96;
    if (m_analyzerMode) {
        auto* analyzer = dynamic_cast<CAudioAnalyzerAnimationExtractor*>(m_animation.get());
        if (analyzer) analyzer->setBottomMargin(m_analyzerMargin);
    }
}

// The rectangle drawFrame() computed for the last picture, relative to the area inside the border.
// To get window coordinates, add m_border to x and y.
wxRect CwxPreviewPanel::getPictureRect() const {
    std::lock_guard<std::mutex> lock(m_pictureSection);
    return m_pictureRect;
}

// The area left for the picture: a 640 x 360 window with a border of 10 gives 620 x 340. At least
// 1 x 1 is returned, so buffers and scale factors derived from it are not empty when the border
// eats up the window.
wxSize CwxPreviewPanel::getInnerSize() const {
    const int border = m_border;
    return wxSize(std::max(1, m_windowWidth - 2 * border), std::max(1, m_windowHeight - 2 * border));
}

// startAudio() may exchange the device for a null device when opening fails, so a reference kept
// by a caller can end up pointing at one the panel no longer uses.
vesk::P<vesk::media::IAudioOutDevice> CwxPreviewPanel::getAudioDevice() {
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    return m_pAudioDevice;
}

// stop() leaves a thread running that draws the background when a movie was active. Unless the
// picture is to be kept, that thread is ended too and the window repainted.
void CwxPreviewPanel::stopAndReset(bool keepPicture) {
    stop();
    if (!keepPicture) stopPlayback(true);
}

double CwxPreviewPanel::clampTime(double t) const {
    // Starting points stay 2 s clear of the end, so a seek does not run straight into the end of
    // the movie. With a duration of 60, 59.5 becomes 58; a movie shorter than 2 s can only start
    // at 0.
    const double last = std::max(0.0, double(m_duration) - 2.0);
    // Written as a negation so that NaN, which compares false with everything, also ends up at 0.
    if (!(t > 0)) return 0.0;
    return std::min(t, last);
}

// ---- opening

void CwxPreviewPanel::playTracklists(const wxString& videoXml, const wxString& audioXml, const wxSize& size,
                                     const wxString& res1, const wxString& res2, const wxString& res3,
                                     const wxString& res4, double startTime) {
    vesk::P<moviedisc::infilexml::CInfile> infile = vesk::create<moviedisc::infilexml::CInfile>();
    try {
        infile->parseVideoTracklist(vesk::String::fromStdString(asInfileText(videoXml)));
        infile->parseAudioTracklist(vesk::String::fromStdString(asInfileText(audioXml)));
    } catch (const vesk::CException& error) {
        // Parse failures reach the caller as the panel's own exception with code 5. The playback
        // that was running is untouched, because open() has not been called yet.
        throw CwxPreviewError(5, wxString::FromUTF8(error.getText().toStdString().c_str()));
    }
    open(infile, nullptr, nullptr, &size, res1, res2, res3, res4, startTime, true);
}

void CwxPreviewPanel::playTracklistsFromStart(const wxString& videoXml, const wxString& audioXml, const wxSize& size,
                                              const wxString& res1, const wxString& res2, const wxString& res3,
                                              const wxString& res4) {
    playTracklists(videoXml, audioXml, size, res1, res2, res3, res4, 0.0);
}

void CwxPreviewPanel::playAudioItem(const vesk::P<vesk::IURI>& file, const wxString& resource, double duration) {
    if (!file) return;
    const std::string fileName = file->getFileName().toStdString(), extension = file->getExtension().toStdString();
    // The message shows the file name shortened by the length of its extension. The inner minimum
    // keeps the unsigned subtraction from wrapping around when the extension is longer than the
    // name.
    setMessage(wxString::FromUTF8(fileName.substr(0, fileName.size() - std::min(fileName.size(), extension.size()))));
    vesk::P<moviedisc::infilexml::CInfile> infile = vesk::create<moviedisc::infilexml::CInfile>();
    // The engine reads local files by path.
    const vesk::String source = file->getScheme().isEmpty() || !(file->getScheme() == vesk::String(u"file"))
                                    ? file->toString()
                                    : vesk::pathFromURI(file.get(), true);
    vesk::P<moviedisc::infilexml::CTrack> track = vesk::create<moviedisc::infilexml::CTrack>(0, 0.0, duration);
    track->setItem(vesk::create<moviedisc::infilexml::CAudio>(0.0, duration, source));
    infile->getAudioTracklist()->setDuration(duration);
    infile->getAudioTracklist()->addTrack(track);
    // The request below carries raw pointers into m_texts, so the strings live in members and must
    // not be changed between c_str() and the engine call.
    m_texts[1] = infile->getAudioText().toStdString();
    // Resource texts left over from an earlier open() would otherwise be passed on with this sound
    // file.
    for (int i = 2; i < 6; ++i) m_texts[i].clear();
    moviedisc::AudioRequest request{};
    request.sampleRate = 44100;
    if (vesk::P<vesk::media::CAudioFormat> format = deviceFormat(44100)) request.sampleRate = format->getSampleRate();
    request.infile = m_texts[1].c_str();
    request.baseUri = "C:\\";
    for (int i = 0; i < 4; ++i) request.resources[i] = m_texts[2 + i].c_str();
    vesk::P<moviedisc::IAudioExtractor> audio = m_handler->getAudioExtractor(&request, 0, 0);
    if (!audio) throw CwxPreviewError("Could not create AudioExtractor", m_handler->getLastError().detach());
    const wxSize none(-1, -1);
    // Without an infile, open() leaves m_texts and the size alone and takes over the given
    // extractor. As there are no pictures, it then creates an analyzer to draw.
    open(nullptr, nullptr, audio, &none, wxString(), wxString(), wxString(), wxString(), 0.0, false);
}

// Asks for stereo with 2 bytes per sample and throws code 4 when the device has no such format, so
// callers get a usable format or an exception.
vesk::P<vesk::media::CAudioFormat> CwxPreviewPanel::deviceFormat(int32_t sampleRate) {
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    vesk::P<vesk::media::CAudioFormat> format = m_pAudioDevice->findFormat(sampleRate, 2, 2);
    if (!format) throw CwxPreviewError(4, "Could not get audio format (preferred 44100/16/2) for wave device");
    return format;
}

// Works in one of two ways: with an infile it has the engine create the extractors, without one it
// takes over those passed in. Either extractor may be absent, but with both absent it returns
// without playing. Failures throw, and the panel is then left stopped with whatever extractors
// were already set.
void CwxPreviewPanel::open(const vesk::P<moviedisc::infilexml::CInfile>& infile,
                           const vesk::P<moviedisc::IAnimationExtractor>& animationExtractor,
                           const vesk::P<moviedisc::IAudioExtractor>& audioExtractor, const wxSize* size,
                           const wxString& res1, const wxString& res2, const wxString& res3, const wxString& res4,
                           double startTime, bool useBuffering) {
    m_frameDrop = 0;
    m_videoOnly = false;
    m_analyzerMode = false;
    m_lastAdjustmentTick = tickCount();
    // stop() brings the panel into the stopped state that play() needs at the end. Since it may
    // start a thread that draws the background, stopPlayback() has to join that one as well before
    // texts and extractors are exchanged.
    stop();
    stopPlayback(false);
    if (infile) {
        m_texts[0] = infile->getVideoText().toStdString();
        m_texts[1] = infile->getAudioText().toStdString();
        m_texts[2] = narrow(res1), m_texts[3] = narrow(res2), m_texts[4] = narrow(res3), m_texts[5] = narrow(res4);
    }
    m_bufferedListener->setEnabled(useBuffering);
    m_animation.reset();
    m_audio.reset();

    moviedisc::VideoRequest video{};
    moviedisc::AudioRequest audio{};
    if (infile) {
        video.height = size ? size->y : -1;
        video.width = size ? size->x : -1;
        video.infile = m_texts[0].c_str();
        video.baseUri = "C:\\";
        // 25 frames per second, so a frame lasts 0.04 s; holdsTheRest() counts with the same
        // length.
        video.fpsNum = 25;
        video.fpsDen = 1;
        for (int i = 0; i < 4; ++i) video.resources[i] = m_texts[2 + i].c_str();
        audio.sampleRate = deviceFormat(44100)->getSampleRate();
        audio.infile = m_texts[1].c_str();
        audio.baseUri = "C:\\";
        for (int i = 0; i < 4; ++i) audio.resources[i] = m_texts[2 + i].c_str();
        handler::EngineRef<moviedisc::IContext> context = m_handler->createContext();
        // Embedded infiles are registered under their ids before the extractor is created, so that
        // the context is complete when it is handed over.
        for (int32_t i = 0; i < infile->getEmbeddedInfileCount(); ++i) {
            vesk::P<moviedisc::infilexml::CInfile> nested = infile->getEmbeddedInfile(i);
            const std::string id = nested->getId().toStdString(), text = nested->getVideoText().toStdString();
            context->registerInfile(id.c_str(), text.c_str());
        }
        // An empty track list creates no extractor. Null in m_animation or m_audio therefore means
        // "no such content", while a null result from the engine is an error and throws.
        if (!infile->getVideoTracklist()->isEmpty()) {
            m_animation = m_handler->getAnimationExtractor(&video, m_bufferedListener.get(), context.get(), 1, 0);
            if (!m_animation) throw CwxPreviewError("Could not create VideoExtractor", m_handler->getLastError().detach());
        }
        if (!infile->getAudioTracklist()->isEmpty()) {
            m_audio = m_handler->getAudioExtractor(&audio, 0, 0);
            if (!m_audio) throw CwxPreviewError("Could not create AudioExtractor", m_handler->getLastError().detach());
        }
    } else {
        m_animation = animationExtractor;
        m_audio = audioExtractor;
    }

    // Sound without pictures: an analyzer takes the place of the animation, so the rest of the
    // panel can treat it like a movie.
    if (!m_animation) {
        if (!m_audio) return;
        const wxSize inner = getInnerSize();
        auto* analyzer = new CAudioAnalyzerAnimationExtractor(m_audio->getDuration(), inner.x, inner.y);
        // m_animation owns the analyzer from here on; the raw pointer is only used to reach the
        // setters that the interface lacks.
        m_animation = vesk::adopt<moviedisc::IAnimationExtractor>(analyzer);
        analyzer->setBackground(m_backgroundPixels, m_backgroundPixelsWidth, m_backgroundPixelsHeight);
        CSkinManager& skin = *vesk::getGlobal<CSkinManager>();
        analyzer->setColours(skin.getColour("audio_analyzer_top"), skin.getColour("audio_analyzer_bottom"),
                             skin.getColour("audio_analyzer_peak"));
        // The analyzer gets its data from fillAudio() and not through the buffered listener, so
        // there is no read-ahead to wait for.
        m_bufferedListener->setEnabled(false);
        analyzer->setBottomMargin(m_analyzerMargin);
        m_analyzerMode = true;
    }
    // Applies to infiles only. An animation extractor passed in without sound keeps m_audio empty
    // and later runs in video-only mode.
    if (!m_audio && infile) {
        // Pictures without sound play on a silent track, paced by the sound clock all the same.
        vesk::P<moviedisc::infilexml::CInfile> silent = vesk::create<moviedisc::infilexml::CInfile>();
        const double length = m_animation->getDuration();
        vesk::P<moviedisc::infilexml::CTrack> track = vesk::create<moviedisc::infilexml::CTrack>(0, 0.0, length);
        track->setItem(vesk::create<moviedisc::infilexml::CSilentAudio>(length));
        silent->getAudioTracklist()->setDuration(length);
        silent->getAudioTracklist()->addTrack(track);
        m_texts[1] = silent->getAudioText().toStdString();
        audio.infile = m_texts[1].c_str();
        m_audio = m_handler->getAudioExtractor(&audio, 0, 0);
        if (!m_audio) throw CwxPreviewError("Could not create AudioExtractor", m_handler->getLastError().detach());
    }

    const int32_t num = m_animation->info(2), den = m_animation->info(3);
    // The stored pixels need not be square: 480 stored columns with a ratio of 3 to 2 are shown
    // 720 wide. A missing or zero ratio counts as 1, which also avoids a division by zero.
    const double ratio = num > 0 && den > 0 ? double(num) / den : 1.0;
    m_displayWidth = int32_t(m_animation->getWidth() * ratio);
    m_displayHeight = m_animation->getHeight();
    m_frameDrop = 0;
    m_lastAdjustmentTick = tickCount();
    if (m_adaptiveFrameDrop) m_animation->setFrameDrop(0);
    // The shorter of the two decides: 60 s of sound with 58 s of pictures gives a duration of 58.
    m_duration = m_audio ? std::min(m_audio->getDuration(), m_animation->getDuration()) : m_animation->getDuration();

    m_frameTime = 0;
    // A start time that is negative or past the end is not an error; the movie then plays from its
    // beginning.
    if (startTime >= 0 && startTime < m_duration) {
        startTime = clampTime(startTime);
        if (m_audio) {
            m_audio->stop();
            m_audio->prepare();
            m_audio->position(startTime);
        }
        // The device counts from zero wherever the movie starts. The offset must match the
        // position given to the audio extractor, or picture and sound drift apart by the
        // difference.
        m_startOffset = startTime;
        m_frameTime = startTime;
        m_animation->prepare();
        m_animation->position(startTime, 0);
    } else {
        if (m_audio) m_audio->prepare();
        m_animation->prepare();
        m_startOffset = 0;
    }
    if (m_audio) startAudio();
    if (m_adaptiveFrameDrop) m_animation->setFrameDrop(m_frameDrop);
    play();
}

// ---- play state

void CwxPreviewPanel::play() {
    if (isPaused()) {
        // The thread kept running through the pause, so resuming only needs the device and the two
        // signals.
        startAudio();
        m_paused->reset();
        m_stopped->reset();
        return;
    }
    if (!isStopped()) return;
    // With a listener set, the listener decides: it is asked first and playing begins only if it
    // calls back into play() or open(). The guard marks that nested call, which then goes past
    // this block instead of asking again.
    if (m_listener && !m_playRequestGuard) {
        m_playRequestGuard = true;
        try {
            m_listener->onPlayRequest(this);
        } catch (...) {
            m_playRequestGuard = false;
            throw;
        }
        m_playRequestGuard = false;
        return;
    }
    // Without sound the pictures pace themselves (video only); without either there is nothing to play.
    if (!m_audio && !m_animation) return;
    // Ends the thread that draws the background in the stopped state. start() does nothing while a
    // thread exists, so the movie would otherwise go on with the old one.
    stopPlayback(false);
    m_stopped->reset();
    m_paused->reset();
    m_lastAdjustmentTick = tickCount();
    // The first passes wait until the read-ahead is filled; updateBuffering() clears the flag and
    // sets the device going.
    m_buffering = true;
    start();
}

void CwxPreviewPanel::pause() {
    // Set before the device is touched. The thread is not ended: it draws one frame, keeps it as a
    // snapshot and goes on showing that.
    m_paused->set();
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    try {
        m_pAudioDevice->pausePlaying();
    } catch (const std::exception& error) {
        logError("CwxPreviewPanel::pause()-m_pAudioDevice->pausePlaying()", error);
        try {
            // A device that cannot pause is stopped, so the sound does not run on under a still
            // picture.
            m_pAudioDevice->stopPlaying();
        } catch (const std::exception&) {
        }
    }
}

// Silences the device, ends the playback thread, rewinds both extractors and starts a new thread
// that shows the background. The playback thread may call this only with m_stopped already set, as
// endOfMovie() does, because stopPlayback() would make it join itself.
void CwxPreviewPanel::stop() {
    {
        std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
        try {
            m_pAudioDevice->stopPlaying();
        } catch (const vesk::media::win32::CPortaudioException&) {
        }
    }
    if (isStopped()) return;
    m_stopped->set();
    m_paused->reset();
    stopPlayback(true);
    // Rewinding comes after the join, when no pass can be reading from the extractors.
    if (m_audio) m_audio->reset();
    if (m_animation) m_animation->rewind();
    start();
}

void CwxPreviewPanel::seek(double seconds) {
    if (isStopped() || isPaused()) return;
    const double t = clampTime(seconds);
    // The playback thread holds m_loopSection for almost a whole pass and would take it again at
    // once. The counter makes it yield between passes until this call has the lock; it is lowered
    // only once the lock is held.
    ++m_loopSectionWaiters;
    std::lock_guard<std::recursive_mutex> lock(m_loopSection);
    --m_loopSectionWaiters;
    sendExtractorMessage();
    // Closing the device drops sound queued from the old position and makes its position start
    // from zero again.
    stopAudio();
    if (m_audio) {
        m_audio->stop();
        m_audio->prepare();
        m_audio->position(t);
    }
    // After a seek to 30 s the device reports 1.5 s when the movie is at 31.5 s, so the offset has
    // to be the new position.
    m_startOffset = t;
    m_position = t;
    m_frameTime = t;
    // A negative start tells syncFrame() to begin a new count for movies without sound.
    m_videoClockStart = -1;
    if (m_animation) {
        m_animation->position(t, 0);
        if (m_adaptiveFrameDrop) m_animation->setFrameDrop(m_frameDrop);
    }
    sendExtractorMessage();
    m_lastAdjustmentTick = tickCount();
    m_buffering = true;
    startAudio();
}

void CwxPreviewPanel::setVolume(double volume) {
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    m_pAudioDevice->setVolume(volume);
}

double CwxPreviewPanel::getVolume() {
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    return m_pAudioDevice->getVolume();
}

// Reports the position from the playback thread, before the pass takes m_loopSection. A listener
// must not wait here for the GUI thread, which may itself be waiting in stopPlayback() for this
// thread to end.
void CwxPreviewPanel::notifyPosition() {
    {
        std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
        if (!m_pAudioDevice->isOpen()) return;
    }
    const uint32_t now = tickCount();
    // Limits the reports to about two a second: with the last one at 10000, a call at 10400
    // compares with 9900 and returns, while one at 10501 compares with 10001 and goes through.
    if (!(m_lastPositionTick < now - 500)) return;
    // Held through the call: a listener that unregisters itself may go as soon as setListener returns.
    std::lock_guard<std::mutex> lock(m_listenerLock);
    if (!m_listener) return;
    m_listener->onPosition(this, m_position, m_duration);
    m_lastPositionTick = now;
}

// ---- thread

void CwxPreviewPanel::start() {
    if (m_timer) m_timer->Stop();
    if (m_thread) return;
    m_videoOnly = !m_audio;
    m_videoClockStart = -1;
    m_lastFrameTime = 0;
    if (m_audio)
        startAudio();
    else
        stopAudio();
    sendExtractorMessage();
    // This and the generation must be set before the thread exists: a signal still set from the
    // last stop would end the loop at once, and the thread reads its generation as its first step.
    m_threadStop->reset();
    ++m_generation;
    ++m_threadStarts;
    m_thread = std::make_shared<std::thread>(&CwxPreviewPanel::playbackLoop, this);
}

// Returns true when the thread should end. Waiting on the stop signal instead of sleeping means
// that a join does not have to sit out the rest of a pause.
bool CwxPreviewPanel::sleepFor(int milliseconds) {
    if (milliseconds <= 0) return m_threadStop->isSet();
    return m_threadStop->wait(milliseconds);
}

void CwxPreviewPanel::playbackLoop() {
    // A private copy. An end event from this thread can still be in the queue when a newer one
    // runs, and onThreadEnded() compares the numbers.
    const int generation = m_generation;
    bool pausedDrawn = false, bufferingDrawn = false, running = true;
    try {
        while (running && !m_threadStop->isSet()) {
            playbackPass(pausedDrawn, bufferingDrawn, running);
            // A seek waits for the end of a pass, not for the end of the movie.
            while (m_loopSectionWaiters > 0 && !m_threadStop->isSet()) std::this_thread::yield();
        }
    } catch (const std::exception& error) {
        // The panel must not stay playing in name: stop, log, and let the GUI thread clean up.
        m_stopped->set();
        logError("CwxPreviewPanel::playbackLoop()", error);
        auto* event = new wxThreadEvent(wxEVT_THREAD, kEndedEventId);
        event->SetInt(generation);
        event->SetString(wxString::FromUTF8(error.what()));
        // wxQueueEvent() may be called from any thread and takes ownership of the event. The
        // clean-up is left to the GUI thread because a thread cannot join itself.
        wxQueueEvent(this, event);
    } catch (...) {
        // An exception leaving a thread function would terminate the process, so unknown types are
        // caught as well and reported without a text.
        m_stopped->set();
        auto* event = new wxThreadEvent(wxEVT_THREAD, kEndedEventId);
        event->SetInt(generation);
        wxQueueEvent(this, event);
    }
}

// One round of the thread under m_loopSection: paused, stopped and buffering rounds redraw about
// every 40 ms, a playing round fills the sound queue, draws a frame and waits for its time. The
// stop signal is checked between the steps, since each may take a while.
void CwxPreviewPanel::playbackPass(bool& pausedDrawn, bool& bufferingDrawn, bool& running) {
    notifyPosition();
    std::lock_guard<std::recursive_mutex> lock(m_loopSection);
    if (isPaused()) {
        if (!pausedDrawn) {
            // True fetches a fresh frame and stores it as the snapshot. This happens once per
            // pause; later rounds show the snapshot, so the movie does not advance.
            renderFrame(true);
            pausedDrawn = true;
        }
        if (sleepFor(40)) return;
        renderFrame(false);
        return;
    }
    if (isStopped()) {
        renderFrame(false);
        sleepFor(40);
        return;
    }
    if (updateBuffering()) {
        if (!bufferingDrawn) {
            renderFrame(true);
            bufferingDrawn = true;
        }
        if (m_threadStop->isSet()) return;
        renderFrame(false);
        sleepFor(40);
        return;
    }
    if (m_threadStop->isSet()) return;
    // False means that all sound has been played and the movie does not loop. This ends the movie
    // even if pictures are left.
    if (!fillAudio()) {
        endOfMovie();
        return;
    }
    if (m_threadStop->isSet()) return;
    // Nothing to pace when the movie ended or looped in this pass.
    if (!renderFrame(false) || isStopped()) return;
    if (m_threadStop->isSet()) return;
    syncFrame();
    // The next pause or buffering phase must take a new snapshot, as the movie has moved on since
    // the last one.
    pausedDrawn = bufferingDrawn = false;
}

int32_t CwxPreviewPanel::bytesPerSecond() {
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    vesk::P<vesk::media::CAudioFormat> format = m_pAudioDevice->getFormat();
    // Without a known format the usual 44100 Hz with 4 bytes per stereo sample is assumed, so
    // callers do not have to deal with zero.
    if (!format || format->getSampleRate() <= 0) return 44100 * 4;
    return format->getSampleRate() * format->getChannelCount() * format->getBytesPerSample();
}

// Fills the device up to kAudioQueueLimit and returns false only when the sound is over and has
// been played to the end without looping. It asks for new chunks until the queue is full or none
// is ready.
bool CwxPreviewPanel::fillAudio() {
    // Video only: the device is closed and the frames pace themselves.
    if (!m_audio) return true;
    const int64_t perSecond = bytesPerSecond();
    while (true) {
        int64_t queued;
        {
            std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
            queued = m_pAudioDevice->getBufferedBytes();
        }
        if (queued >= kAudioQueueLimit) return true;
        // The extractor runs dry before the device does, so the end counts only once the queue is
        // empty. When looping, the pass goes on and drawFrame() rewinds as soon as the pictures
        // end as well.
        if (!m_audio->hasMoreData() && queued == 0) return m_loop;
        vesk::P<moviedisc::IAudioChunk> chunk = vesk::adopt(m_audio->nextChunk());
        if (!chunk) {
            // Nothing ready yet: ask again next pass; only a device about to run dry gets 40 ms of silence.
            if (queued > perSecond / 5) return true;
            if (!m_audio->hasMoreData()) return true;
            // One 25th of a second is 7056 bytes at 176400 per second. The mask rounds down to a
            // multiple of 4, so no stereo sample of 2 x 2 bytes is cut in half, which would swap
            // or garble the channels after it.
            writeSilence(int32_t(perSecond / 25) & ~3);
            return true;
        }
        const int32_t bytes = chunk->getByteSize(-1);
        if (bytes <= 0) continue;
        vesk::P<kmf2::audio::IAudioChunk> converted;
        int32_t channels = 2, rate = 44100;
        {
            std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
            if (!m_converter) return true;
            converted = m_converter->convert(static_cast<const uint8_t*>(chunk->getData()), bytes, -1);
            // The converter may take in data without giving any back, so the loop simply feeds it
            // the next chunk.
            if (!converted) continue;
            m_pAudioDevice->write(converted->getSampleData(), converted->getSampleSize());
            channels = m_converter->getChannelCount();
            if (vesk::P<vesk::media::CAudioFormat> format = m_pAudioDevice->getFormat()) rate = format->getSampleRate();
        }
        // The analyzer is given the very samples that went to the device, with their movie time,
        // so the bars can follow what is heard. The device lock is already released here.
        if (m_analyzerMode) {
            auto* analyzer = dynamic_cast<CAudioAnalyzerAnimationExtractor*>(m_animation.get());
            // m_analyzerMode is set only where open() installs an analyzer. Should the two
            // disagree, the exception ends playback through the handlers in playbackLoop().
            if (!analyzer) throw vesk::CCastError(nullptr, typeid(CAudioAnalyzerAnimationExtractor));
            vesk::P<moviedisc::IAudioChunk> wrapped(
                vesk::adopt(new CKmf2ToMoviediscAudioChunk(converted, rate, channels)));
            analyzer->queueChunk(converted->getTimestamp(), wrapped);
        }
    }
}

bool CwxPreviewPanel::writeSilence(int32_t bytes) {
    if (bytes <= 0) return false;
    std::vector<uint8_t> silence(size_t(bytes), 0);
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    m_pAudioDevice->write(silence.data(), bytes);
    return true;
}

// The engine cannot read ahead past the end: a buffer that holds the rest of the movie is full.
bool CwxPreviewPanel::holdsTheRest(int32_t capacity) const {
    // The one extra frame allows for the picture being shown. With a capacity of 49 the limit is
    // 50 * 0.04 = 2 s, so in a movie of 60 s this holds from frame time 58 on.
    return double(m_duration) - double(m_frameTime) <= (capacity + 1) * 0.04;
}

// Goes back to buffering when the read-ahead is nearly empty. Buffers smaller than 3 are ignored,
// and so is the end of the movie, where the fill level falls because nothing is left to read.
bool CwxPreviewPanel::checkBuffering() {
    int32_t fill = 0, capacity = 0;
    m_bufferedListener->getState(fill, capacity);
    if (fill <= 1 && capacity >= 3 && !holdsTheRest(capacity)) {
        {
            std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
            // The sound must wait too: its position is the clock for the pictures, which would
            // otherwise be late as soon as buffering ends.
            m_pAudioDevice->pausePlaying();
        }
        m_buffering = true;
        vesk::win32::debugOutput(u"buffering...\n");
        return true;
    }
    return false;
}

// Returns whether the movie is still waiting for read-ahead and, when the wait is over, starts the
// device. The limits lie apart on purpose: checkBuffering() begins at 1 frame or fewer, this ends
// above three quarters. With a capacity of 50 that is from 38 frames on.
bool CwxPreviewPanel::updateBuffering() {
    if (isStopped() || isPaused()) return false;
    int32_t fill = 0, capacity = 0;
    m_bufferedListener->getState(fill, capacity);
    // A listener that never reported has no buffer to wait for.
    if (m_buffering && (capacity < 3 || fill > (capacity * 3) / 4 || holdsTheRest(capacity))) {
        m_buffering = false;
        // Video only keeps the device closed.
        if (!isPaused() && !m_videoOnly) {
            for (int attempt = 0; attempt < 2; ++attempt) {
                try {
                    // The mutex is recursive, so startAudio() can lock it again.
                    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
                    if (!m_pAudioDevice->isOpen()) {
                        startAudio();
                    } else {
                        m_pAudioDevice->startPlaying();
                    }
                    break;
                } catch (const std::exception& error) {
                    // The first failure is retried once. The second one is passed on and ends the
                    // thread's loop.
                    if (attempt == 1) throw;
                }
            }
        }
    }
    return m_buffering;
}

// Holds the thread back until the frame just drawn is due, and lowers the quality when the frames
// come too late. With sound the device position is the clock, without it a steady clock.
void CwxPreviewPanel::syncFrame() {
    if (!m_animation) return;
    const double frameTime = m_animation->getFrameTime() - m_animation->getStartTime();
    m_frameTime = frameTime;
    if (m_videoOnly) {
        // Without a sound clock the frames keep the pace of a steady clock from the first one on;
        // a step back (rewind, loop) starts the count again.
        const double wall = steadySeconds();
        if (frameTime < m_lastFrameTime || m_videoClockStart < 0) {
            m_videoClockStart = wall;
            m_videoClockFrame = frameTime;
        }
        m_lastFrameTime = frameTime;
        // Movie time passed since the count began, less real time passed: a frame at 0.40 s
        // reached after 0.37 s waits about 30 ms. A late frame is not waited for.
        const double ahead = (frameTime - m_videoClockFrame) - (wall - m_videoClockStart);
        if (ahead > 0) sleepFor(int(std::min(ahead, 1.0) * 1000));
        return;
    }
    double clock;
    {
        std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
        clock = m_pAudioDevice->getPosition() + m_startOffset;
    }
    m_position = clock;
    double diff = clock - frameTime;
    // A frame more than 5 s ahead of the clock is taken for a jump and not for a real lead, so the
    // wait is cut to 1 s.
    if (diff < -5.0) diff = -1.0;
    // With the clock at 10.00 and the frame at 10.04 the thread sleeps about 40 ms.
    if (diff < 0 && !m_threadStop->isSet()) sleepFor(int(-diff * 1000));
    // checkBuffering() stands first because of its side effect: behind the comparison it would be
    // skipped for every frame later than 0.2 s.
    const bool late = checkBuffering() || diff > 0.2;
    const uint32_t now = tickCount();
    // Quality falls in steps. The cheaper scaling comes first, then the frame drop rises by 0.1,
    // and each further step needs more than 4 s since the last adjustment, so that its effect can
    // show.
    if (late && m_bilinear) {
        m_bilinear = false;
        m_lastAdjustmentTick = now;
        vesk::win32::debugOutput(u"disabling bilinear resize\n");
    } else if (late && m_adaptiveFrameDrop && m_frameDrop <= 0.5 && m_lastAdjustmentTick < now - 4000) {
        m_frameDrop = m_frameDrop + 0.1;
        m_lastAdjustmentTick = now;
        m_animation->setFrameDrop(m_frameDrop);
        const std::string text = wxString::Format("increasing framedrop to %2.2f\n", double(m_frameDrop)).ToStdString();
        std::u16string wide(text.begin(), text.end());
        vesk::win32::debugOutput(wide.c_str());
    }
}

void CwxPreviewPanel::endOfMovie() {
    // Must come first. This runs on the playback thread, and with the signal set stop() only
    // silences the device and returns; otherwise it would go on to join the thread it runs on.
    m_stopped->set();
    m_animation->rewind();
    if (m_audio) m_audio->reset();
    stop();
    onEndOfStream();
}

// Fetches the next frame and scales it, centred, into the target. Returns false when there is
// nothing to show, which also covers the end of the movie and the jump back in a loop; the caller
// then publishes nothing.
bool CwxPreviewPanel::drawFrame(SPicture& target) {
    if (!m_animation) return false;
    if (!m_animation->nextFrame()) {
        if (!m_loop) {
            endOfMovie();
            return false;
        }
        {
            std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
            // Stopping resets the device position, which has to go together with the offset of
            // zero set below.
            m_pAudioDevice->stopPlaying();
        }
        m_startOffset = 0;
        m_frameTime = 0;
        if (m_audio) m_audio->reset();
        m_animation->rewind();
        m_videoOnly = !m_audio;
        m_lastFrameTime = 0;
        if (m_audio)
            startAudio();
        else
            stopAudio();
        m_lastAdjustmentTick = tickCount();
        m_animation->prepare();
        if (m_audio) m_audio->prepare();
        m_animation->nextFrame();
        return false;
    }
    const int32_t w = m_animation->getWidth(), h = m_animation->getHeight();
    if (w <= 0 || h <= 0) return false;
    // The picture's own proportions, widened by its pixel aspect.
    const double dw = m_displayWidth > 0 ? double(m_displayWidth) : double(w);
    const double dh = m_displayHeight > 0 ? double(m_displayHeight) : double(h);
    // The smaller factor makes the whole picture fit: 1280 x 720 in 640 x 480 gives min(0.5,
    // 0.667) = 0.5, so 640 x 360 with 60 rows left free above and below.
    const double scale = std::min(double(target.width) / dw, double(target.height) / dh);
    // The result is held between 1 and the target size, so a very flat picture does not vanish and
    // rounding cannot write past the buffer.
    const int32_t outW = std::max(1, std::min(target.width, int32_t(dw * scale)));
    const int32_t outH = std::max(1, std::min(target.height, int32_t(dh * scale)));
    const int32_t x = (target.width - outW) / 2, y = (target.height - outH) / 2;
    {
        std::lock_guard<std::mutex> lock(m_pictureSection);
        m_pictureRect = wxRect(x, y, outW, outH);
    }
    void* pixels = nullptr;
    int32_t stride = 0;
    // The frame memory is used only between lockFrame() and unlockFrame(), so the scaling has to
    // be finished before the unlock.
    if (!m_animation->lockFrame(&pixels, &stride) || !pixels) return false;
    if (m_bilinear)
        resampleImage(pixels, w, h, stride, target.pixels.data(), x, y, outW, outH, target.width * 4);
    else
        resampleImageNearest(pixels, w, h, stride, target.pixels.data(), x, y, outW, outH, target.width * 4);
    m_animation->unlockFrame();
    return true;
}

// Gives the playback thread the background scaled to cover the area, and rescales only when the
// size changes. The GUI thread keeps its own copy as a bitmap in scaledBackground().
void CwxPreviewPanel::backgroundFor(int32_t width, int32_t height, std::vector<uint32_t>& out) {
    std::lock_guard<std::mutex> lock(m_paintSection);
    if (m_threadBackgroundWidth != width || m_threadBackgroundHeight != height || m_threadBackground.empty()) {
        // Filled with opaque black first, so the buffer holds defined pixels whatever the scaling
        // leaves out.
        m_threadBackground.assign(size_t(width) * size_t(height), 0xff000000u);
        coverScale(m_backgroundPixels.data(), m_backgroundPixelsWidth, m_backgroundPixelsHeight,
                   m_backgroundPixelsWidth * 4, m_threadBackground.data(), width, height);
        m_threadBackgroundWidth = width;
        m_threadBackgroundHeight = height;
    }
    out = m_threadBackground;
}

// Draws one picture into the back buffer and publishes it. With keepSnapshot a new frame is
// fetched even while paused or buffering, and kept for the rounds that follow.
bool CwxPreviewPanel::renderFrame(bool keepSnapshot) {
    const wxSize inner = getInnerSize();
    SPicture* back;
    {
        std::lock_guard<std::mutex> lock(m_frameLock);
        // The pointer stays valid without the lock: m_back changes only in publish(), on this same
        // thread, while the GUI thread swaps just the ready and the front buffer.
        back = &m_frames[m_back];
    }
    back->width = inner.x;
    back->height = inner.y;
    if (isStopped()) {
        backgroundFor(inner.x, inner.y, back->pixels);
    } else if ((!isPaused() && !m_buffering) || keepSnapshot) {
        back->pixels.assign(size_t(inner.x) * size_t(inner.y), 0xff000000u);
        if (!drawFrame(*back)) return false;
    } else if (m_snapshot.width == inner.x && m_snapshot.height == inner.y) {
        back->pixels = m_snapshot.pixels;
    } else {
        back->pixels.assign(size_t(inner.x) * size_t(inner.y), 0xff000000u);
        if (!m_snapshot.pixels.empty())
            resampleImage(m_snapshot.pixels.data(), m_snapshot.width, m_snapshot.height, m_snapshot.width * 4,
                          back->pixels.data(), 0, 0, inner.x, inner.y, inner.x * 4);
    }
    if (keepSnapshot) m_snapshot = *back;
    // Asked again after drawing, so the "buffering" label goes out with the first picture after
    // the wait has ended.
    back->buffering = updateBuffering();
    publish(*back);
    return true;
}

void CwxPreviewPanel::publish(SPicture&) {
    {
        // A new picture replaces one the GUI has not shown yet.
        std::lock_guard<std::mutex> lock(m_frameLock);
        std::swap(m_back, m_ready);
        m_readyFresh = true;
    }
    // At most one frame event is under way, however fast the pictures come, so a busy GUI thread
    // does not find a long queue of repaints.
    if (!m_framePosted.exchange(true)) {
        auto* event = new wxThreadEvent(wxEVT_THREAD, kFrameEventId);
        wxQueueEvent(this, event);
    }
}

void CwxPreviewPanel::onFrameEvent(wxThreadEvent&) {
    // Cleared before the repaint is requested: a picture published from now on posts its own event
    // and is not missed.
    m_framePosted = false;
    Refresh(false);
}

void CwxPreviewPanel::onThreadEnded(wxThreadEvent& event) {
    // The event belongs to a thread that has since been replaced. Acting on it would stop the
    // newer playback.
    if (event.GetInt() != m_generation) return;
    stopPlayback(true);
}

// ---- sound

void CwxPreviewPanel::startAudio() {
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    const int32_t rate = m_audio ? m_audio->getSampleRate() : 44100;
    vesk::P<vesk::media::CAudioFormat> format = m_pAudioDevice->findFormat(rate, 2, 2);
    if (!format) throw CwxPreviewError(4, "Could not get audio format (preferred 44100/16/2) for wave device");
    if (m_audio)
        m_converter = vesk::adopt<kmf2::samplerateconverter::CSampleRateConverter>(
            new kmf2::samplerateconverter::CSampleRateConverter(m_audio->getSampleRate(), m_audio->getChannels(), 2,
                                                                format->getSampleRate(), format->getChannelCount(),
                                                                format->getBytesPerSample()));
    // The converter's time stamps then count in movie time, which the analyzer relies on when it
    // receives the chunks.
    if (m_converter) m_converter->setStartTime(m_startOffset);
    try {
        m_pAudioDevice->open(format);
    } catch (const vesk::media::win32::CPortaudioException& error) {
        logError("CwxPreviewPanel::startAudio()-m_pAudioDevice->open()", error);
        replaceByNullDevice(format);
    }
    m_pAudioDevice->startPlaying();
}

// The caller must hold m_deviceMutex. The new device takes the same format, so the converter built
// for the old one still fits, and the volume is carried over.
void CwxPreviewPanel::replaceByNullDevice(const vesk::P<vesk::media::CAudioFormat>& format) {
    const double volume = m_pAudioDevice->getVolume();
    m_pAudioDevice = steadyNullDevice(format->getSampleRate(), format->getChannelCount(), format->getBytesPerSample());
    m_pAudioDevice->setVolume(volume);
    m_pAudioDevice->open(format);
}

void CwxPreviewPanel::stopAudio() {
    {
        std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
        try {
            m_pAudioDevice->stopPlaying();
        } catch (const std::exception& error) {
            logError("CwxPreviewPanel::m_pAudioDevice->stopPlaying()", error);
        }
    }
    // Closing has its own try block, so it is attempted even when stopping has failed.
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    try {
        m_pAudioDevice->close();
    } catch (const std::exception& error) {
        logError("CwxPreviewPanel::m_pAudioDevice->close()", error);
    }
}

// Best effort: if no message can be created, the callers carry on without it. Both extractors get
// the same message.
void CwxPreviewPanel::sendExtractorMessage() {
    handler::EngineRef<moviedisc::IMessage> message;
    try {
        message = m_handler->createMessage(1);
    } catch (const std::exception&) {
        return;
    }
    if (!message) return;
    if (m_animation) m_animation->handle(message.get());
    if (m_audio) m_audio->handle(message.get());
}

// Joins the playback thread, closes the device and drops the finished pictures. It must not run on
// the playback thread, nor with m_loopSection or m_deviceMutex held, since the thread may need
// either to finish its pass and the join would wait forever.
void CwxPreviewPanel::stopPlayback(bool refresh) {
    if (m_timer) m_timer->Stop();
    if (m_thread) {
        // Wakes a thread that waits inside the engine before the join.
        sendExtractorMessage();
        m_threadStop->set();
        if (m_thread->joinable()) m_thread->join();
        m_thread.reset();
        sendExtractorMessage();
        std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
        try {
            if (m_pAudioDevice->isOpen()) {
                m_pAudioDevice->pausePlaying();
                m_pAudioDevice->stopPlaying();
                m_pAudioDevice->close();
            }
        } catch (const std::exception& error) {
            logError("CwxPreviewPanel::stopPlayback()", error);
        }
        std::lock_guard<std::mutex> frames(m_frameLock);
        // Pictures of the old movie are no longer shown: paintTo() falls back to the background
        // until a new thread delivers one.
        m_frontValid = false;
        m_readyFresh = false;
    }
    if (refresh) Refresh(true);
}

// The destructor's variant of stopPlayback(): it only ends the thread and leaves out the repaint,
// which makes no sense for a window being destroyed.
void CwxPreviewPanel::stopThread() {
    if (!m_thread) return;
    sendExtractorMessage();
    m_threadStop->set();
    if (m_thread->joinable()) m_thread->join();
    m_thread.reset();
    sendExtractorMessage();
}

// ---- GUI thread

const wxBitmap& CwxPreviewPanel::scaledBackground(const wxSize& size) {
    if (!m_backgroundCache.IsOk() || m_backgroundCache.GetSize() != size)
        m_backgroundCache = coverBitmap(m_backgroundSource, size);
    return m_backgroundCache;
}

const wxBitmap& CwxPreviewPanel::scaledBorder(const wxSize& size) {
    if (!m_borderCache.IsOk() || m_borderCache.GetSize() != size) m_borderCache = coverBitmap(m_borderSource, size);
    return m_borderCache;
}

void CwxPreviewPanel::drawBorder(wxDC& dc) {
    const wxSize size = windowSize();
    const int border = m_border;
    if (border <= 0 || size.x <= 0 || size.y <= 0) return;
    std::lock_guard<std::mutex> lock(m_paintSection);
    wxMemoryDC source;
    // Selected for reading only, which spares wx from making a private copy of the cached bitmap.
    source.SelectObjectAsSource(scaledBorder(size));
    // Only the four edge strips are copied, so the picture area is not painted over first.
    dc.Blit(0, 0, border, size.y, &source, 0, 0);
    dc.Blit(size.x - border, 0, border, size.y, &source, size.x - border, 0);
    dc.Blit(0, 0, size.x, border, &source, 0, 0);
    dc.Blit(0, size.y - border, size.x, border, &source, 0, size.y - border);
}

void CwxPreviewPanel::drawMessage(wxDC& dc, const wxRect& area) {
    const wxString message = getMessage();
    if (message.empty()) return;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    dc.SetTextForeground(*wxWHITE);
    // The same place as in compose(), which draws at 8, 8 into a bitmap that is then shifted by
    // the border.
    dc.DrawText(message, m_border + 8, m_border + 8);
}

void CwxPreviewPanel::compose(wxDC& dc, const SPicture& picture) {
    // A repaint without a new picture, such as one for a changed overlay, reuses the converted
    // bitmap. paintTo() raises the serial each time it takes over a picture.
    if (m_frontBitmapSerial != m_frontSerial || !m_frontBitmap.IsOk()) {
        m_frontBitmap = bitmapOf(picture.pixels, picture.width, picture.height);
        m_frontBitmapSerial = m_frontSerial;
    }
    wxBitmap composite(picture.width, picture.height, 24);
    {
        // The inner block ends the memory DC before the composite is drawn below, since a bitmap
        // should not be used while it is still selected into a DC. Later items cover earlier ones:
        // picture, overlays, label, message.
        wxMemoryDC memory(composite);
        memory.DrawBitmap(m_frontBitmap, 0, 0);
        const wxRect area(0, 0, picture.width, picture.height);
        if (m_overlayPainter) m_overlayPainter->paint(memory, area, false);
        drawOverlay(memory, area);
        if (picture.buffering && m_bufferingLabel && m_bufferingLabel->IsOk())
            memory.DrawBitmap(*m_bufferingLabel, (picture.width - m_bufferingLabel->GetWidth()) / 2,
                              (picture.height - m_bufferingLabel->GetHeight()) / 2, true);
        const wxString message = getMessage();
        if (!message.empty()) {
            memory.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
            memory.SetTextForeground(*wxWHITE);
            memory.DrawText(message, 8, 8);
        }
    }
    dc.DrawBitmap(composite, m_border, m_border);
}

// Shared by onPaint() and renderToBitmap(). Takes over the newest picture if there is one and
// draws it, or the background when no fitting picture exists.
void CwxPreviewPanel::paintTo(wxDC& dc) {
    const wxSize inner = getInnerSize();
    const SPicture* picture = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_frameLock);
        if (m_readyFresh) {
            // The old front buffer goes back into the exchange as the ready one, to be picked up
            // by the next publish(). No pixels are copied under the lock.
            std::swap(m_ready, m_front);
            m_readyFresh = false;
            m_frontValid = true;
            ++m_frontSerial;
            ++m_framesShown;
        }
        // After a resize the last picture has the wrong size, so the background shows until the
        // thread has drawn one in the new size.
        if (m_thread && m_frontValid && m_frames[m_front].width == inner.x && m_frames[m_front].height == inner.y &&
            !m_frames[m_front].pixels.empty())
            picture = &m_frames[m_front];
    }
    drawBorder(dc);
    if (picture) {
        // The playback thread does not touch the front buffer while the lock is free: it only swaps
        // the back and the ready one.
        compose(dc, *picture);
        return;
    }
    m_fullRepaint = false;
    {
        std::lock_guard<std::mutex> lock(m_paintSection);
        dc.DrawBitmap(scaledBackground(inner), m_border, m_border);
    }
    const wxRect area(m_border, m_border, inner.x, inner.y);
    dc.SetClippingRegion(area);
    // The last argument is true over the bare background and false over a picture in compose().
    if (m_overlayPainter) m_overlayPainter->paint(dc, area, true);
    drawMessage(dc, area);
    dc.DestroyClippingRegion();
}

void CwxPreviewPanel::onPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    paintTo(dc);
}

wxBitmap CwxPreviewPanel::renderToBitmap() {
    const wxSize size = windowSize();
    wxBitmap bitmap(std::max(1, size.x), std::max(1, size.y), 24);
    wxMemoryDC dc(bitmap);
    paintTo(dc);
    // Releases the bitmap from the DC before it is returned and used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

void CwxPreviewPanel::onSize(wxSizeEvent& event) {
    {
        std::lock_guard<std::mutex> lock(m_paintSection);
        m_fullRepaint = true;
        // Stored for getInnerSize(), from which the playback thread takes the size of its next
        // picture. The lower limit of 1 covers a minimised window.
        m_windowWidth = std::max(1, event.GetSize().x);
        m_windowHeight = std::max(1, event.GetSize().y);
    }
    if (m_analyzerMode) {
        auto* analyzer = dynamic_cast<CAudioAnalyzerAnimationExtractor*>(m_animation.get());
        if (analyzer) analyzer->setSize(getInnerSize());
    }
    // With a thread running, its next picture brings a repaint in the new size.
    if (!m_thread) Refresh(false);
    event.Skip();
}

void CwxPreviewPanel::onMouseEnterLeave(wxMouseEvent& event) {
    const bool entering = event.GetEventType() == wxEVT_ENTER_WINDOW;
    // In the stopped state the thread runs while the mouse is over the panel. Leaving does not end
    // it at once but after 2 s, so brief exits do not stop and restart it.
    if (isStopped()) {
        if (entering) {
            if (m_timer) m_timer->Stop();
            start();
        } else if (m_timer) {
            m_timer->Start(2000);
        }
    }
    m_mouseInside = entering;
    event.Skip();
}

void CwxPreviewPanel::onTimer(wxTimerEvent&) {
    // The timer was started as a repeating one, so it is stopped here after its first tick. It is
    // set only in the stopped state, and both start() and stopPlayback() cancel it, so it does not
    // cut off a movie started in the meantime.
    if (m_timer) m_timer->Stop();
    stopPlayback(true);
}

}  // namespace moviedisc::wx::preview
