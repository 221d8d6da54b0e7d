// The spectrum animation the preview shows for sound without pictures: an engine animation of our
// own, fed with the chunks the panel writes to the sound device.
#pragma once

#include <wx/colour.h>
#include <wx/gdicmn.h>

#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <vector>

#include "quillmere/MovieDisc.h"
#include "vesk/Object.h"

namespace moviedisc::wx::preview {

class CAudioAnalyzerResult : public vesk::CObject {
public:
    explicit CAudioAnalyzerResult(int32_t count) : m_values(new float[size_t(count)]()), m_count(count) {}
    ~CAudioAnalyzerResult() override { delete[] m_values; }
    CAudioAnalyzerResult(const CAudioAnalyzerResult&) = delete;
    CAudioAnalyzerResult& operator=(const CAudioAnalyzerResult&) = delete;

    float* getValues() const { return m_values; }
    int32_t getCount() const { return m_count; }

private:
    float* m_values;
    int32_t m_count;
};

// Values that rise at once and fall by a step per decay once they were held long enough.
class CAudioAnalyzerCache : public vesk::CObject {
public:
    using Clock = std::function<uint32_t()>;

    CAudioAnalyzerCache(int32_t size, int32_t holdMs, int32_t fallStep, Clock clock = Clock());

    int32_t getSize() const { return m_size; }
    int32_t get(int32_t index) const { return m_values[size_t(index)]; }
    void raise(const float* values, int32_t count);
    void decay();
    void reset();

private:
    uint32_t now() const;

    int32_t m_size;
    int32_t m_holdMs;
    int32_t m_fallStep;
    std::vector<int32_t> m_values;
    std::vector<uint32_t> m_times;
    Clock m_clock;
};

class CAudioAnalyzerAnimationExtractor : public vesk::CObject, public moviedisc::IAnimationExtractor {
public:
    class CAudioAnalyzerQueue : public vesk::CObject {
    public:
        CAudioAnalyzerQueue(double time, const vesk::P<moviedisc::IAudioChunk>& chunk) : m_time(time), m_chunk(chunk) {}
        double getTime() const { return m_time; }
        vesk::P<moviedisc::IAudioChunk> getChunk() const { return m_chunk; }

    private:
        double m_time;
        vesk::P<moviedisc::IAudioChunk> m_chunk;
    };

    // The sample frames one picture analyses.
    static constexpr int32_t kFramesPerPicture = 1024;

    CAudioAnalyzerAnimationExtractor(double duration, int32_t width, int32_t height,
                                     CAudioAnalyzerCache::Clock clock = CAudioAnalyzerCache::Clock());
    ~CAudioAnalyzerAnimationExtractor() override;

    void addRef() override { vesk::CObject::addRef(); }
    void release() override { vesk::CObject::release(); }

    // moviedisc::IAnimation
    bool prepare() override;
    void rewind() override;
    void position(double seconds, int32_t flag) override;
    bool nextFrame() override;
    double getFrameTime() override;
    double getFrameLength() override { return 0.04; }
    double getDuration() override { return m_duration; }
    void handle(moviedisc::IMessage*) override {}
    void seek(double seconds, int32_t flag) override { position(seconds, flag); }
    bool stepAfterSeek() override { return nextFrame(); }
    bool isFrameAvailable() override { return true; }

    // moviedisc::IAnimationExtractor
    int32_t getWidth() override;
    int32_t getHeight() override;
    // Holds the picture until unlockFrame; always gives pixels (the background alone before a spectrum).
    bool lockFrame(void** pixels, int32_t* stride) override;
    void unlockFrame() override;
    double getStartTime() override { return 0.0; }
    void setFrameDrop(double) override {}
    int32_t info(int32_t) override { return 0; }
    void frameTaken() override {}
    void setRate(double) override {}

    // Panel side.
    void queueChunk(double time, const vesk::P<moviedisc::IAudioChunk>& chunk);
    void setSize(const wxSize& size);
    void setBottomMargin(int32_t margin);
    // The skin's background as B, G, R, A rows (GUI thread: the panel converts the skin picture).
    void setBackground(std::vector<uint32_t> pixels, int32_t width, int32_t height);
    void setColours(const wxColour& top, const wxColour& bottom, const wxColour& peak);

    // The spectrum of the collected chunks: pointers to 16-bit samples, frame counts, channel count.
    static vesk::P<CAudioAnalyzerResult> computeSpectrum(const std::vector<const int16_t*>& samples,
                                                         const std::vector<int32_t>& frames, int32_t channels);
    // The bar's top colour for a bar value: towards red above 50, fully at 80.
    static wxColour barTopColour(int32_t value, const wxColour& top);

    // For tests: the caches (null before the first spectrum) and the frames of the last spectrum.
    vesk::P<CAudioAnalyzerCache> getBarCache();
    vesk::P<CAudioAnalyzerCache> getPeakCache();
    int32_t getLastFrameCount();
    int32_t getBottomMargin();

private:
    void drawPicture();
    void rebuildBackground();

    double m_time = 0;
    double m_duration;
    int32_t m_width;
    int32_t m_height;
    std::mutex m_queueSection;
    std::list<vesk::P<CAudioAnalyzerQueue>> m_queue;
    vesk::P<CAudioAnalyzerCache> m_peakCache;
    vesk::P<CAudioAnalyzerCache> m_barCache;
    int32_t m_bottomMargin = 100;
    double m_startThreshold = 0;
    std::mutex m_pictureSection;
    std::vector<uint32_t> m_picture;
    bool m_hasPicture = false;
    std::vector<uint32_t> m_backgroundSource;
    int32_t m_backgroundSourceWidth = 0;
    int32_t m_backgroundSourceHeight = 0;
    std::vector<uint32_t> m_background;
    int32_t m_backgroundWidth = 0;
    int32_t m_backgroundHeight = 0;
    wxColour m_top{26, 182, 255};
    wxColour m_bottom{0, 51, 179};
    wxColour m_peak{26, 182, 255};
    int32_t m_lastFrameCount = 0;
    CAudioAnalyzerCache::Clock m_clock;
};

}  // namespace moviedisc::wx::preview
