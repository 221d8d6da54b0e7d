/*
 * Turns queued sound chunks into a picture of spectrum bars with peak lines over a background.
 * queueChunk fills the queue; nextFrame advances the time by 0.04 seconds, drops chunks that are
 * past, computes a spectrum from the next ones, raises the two caches and draws, and lockFrame
 * hands out the pixels. m_queueSection guards time, queue and caches, m_pictureSection the
 * picture, its size and its colours. Where both are held, the queue's is taken first; keep that
 * order, since the reverse could deadlock with nextFrame.
 */
#include "moviedisc/wx/preview/AudioAnalyzer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "kmf2/audio/RealFFT.h"
#include "moviedisc/wx/preview/Scale.h"

namespace moviedisc::wx::preview {

CAudioAnalyzerCache::CAudioAnalyzerCache(int32_t size, int32_t holdMs, int32_t fallStep, Clock clock)
    : m_size(std::max(0, size)), m_holdMs(holdMs), m_fallStep(fallStep), m_clock(std::move(clock)) {
    m_values.assign(size_t(m_size), 0);
    // now() may be called here because the initialiser list has already set m_clock.
    m_times.assign(size_t(m_size), now());
}

uint32_t CAudioAnalyzerCache::now() const { return m_clock ? m_clock() : tickCount(); }

// Values are cut to whole numbers and must be strictly higher to count. 42.9 is stored as 42, and
// a second 42.9 neither changes it nor renews its hold time.
void CAudioAnalyzerCache::raise(const float* values, int32_t count) {
    const uint32_t t = now();
    for (int32_t i = 0; i < count && i < m_size; ++i) {
        const int32_t v = int32_t(values[i]);
        if (m_values[size_t(i)] < v) {
            m_values[size_t(i)] = v;
            m_times[size_t(i)] = t;
        }
    }
}

// Falling leaves the time stamp alone, so once the hold has run out each call takes another step.
// With a hold of 1000 and a step of 3, a value of 20 still stands at 1000 ms, then goes to 17, 14
// and on down to 0. The unsigned difference stays right when the tick counter wraps round.
void CAudioAnalyzerCache::decay() {
    if (m_values.empty()) return;
    const uint32_t t = now();
    for (size_t i = 0; i < m_values.size(); ++i) {
        if (t - m_times[i] > uint32_t(m_holdMs)) m_values[i] = std::max(0, m_values[i] - m_fallStep);
    }
}

void CAudioAnalyzerCache::reset() {
    const uint32_t t = now();
    std::fill(m_values.begin(), m_values.end(), 0);
    std::fill(m_times.begin(), m_times.end(), t);
}

CAudioAnalyzerAnimationExtractor::CAudioAnalyzerAnimationExtractor(double duration, int32_t width, int32_t height,
                                                                   CAudioAnalyzerCache::Clock clock)
    : m_duration(duration), m_width(std::max(1, width)), m_height(std::max(1, height)), m_clock(std::move(clock)) {
    m_picture.assign(size_t(m_width) * size_t(m_height), 0xff000000u);
}

CAudioAnalyzerAnimationExtractor::~CAudioAnalyzerAnimationExtractor() = default;

bool CAudioAnalyzerAnimationExtractor::prepare() {
    rewind();
    return true;
}

// Clears the queue and the caches and returns to time 0. Dropping m_hasPicture makes lockFrame
// show the bare background until the next spectrum is drawn.
void CAudioAnalyzerAnimationExtractor::rewind() {
    {
        std::lock_guard<std::mutex> lock(m_queueSection);
        m_queue.clear();
        if (m_peakCache) m_peakCache->reset();
        if (m_barCache) m_barCache->reset();
        m_time = 0;
    }
    std::lock_guard<std::mutex> lock(m_pictureSection);
    m_hasPicture = false;
}

// Like rewind, but to a given time. Chunks queued earlier are lost, so those for the new place
// must be queued afterwards.
void CAudioAnalyzerAnimationExtractor::position(double seconds, int32_t) {
    {
        std::lock_guard<std::mutex> lock(m_queueSection);
        if (m_peakCache) m_peakCache->reset();
        if (m_barCache) m_barCache->reset();
        m_time = seconds;
        m_queue.clear();
    }
    std::lock_guard<std::mutex> lock(m_pictureSection);
    m_hasPicture = false;
}

double CAudioAnalyzerAnimationExtractor::getFrameTime() {
    std::lock_guard<std::mutex> lock(m_queueSection);
    return m_time;
}

int32_t CAudioAnalyzerAnimationExtractor::getWidth() {
    std::lock_guard<std::mutex> lock(m_pictureSection);
    return m_width;
}

int32_t CAudioAnalyzerAnimationExtractor::getHeight() {
    std::lock_guard<std::mutex> lock(m_pictureSection);
    return m_height;
}

// Joins the chunks into one mono signal, transforms it and gives one level per frequency step,
// from 0 upwards.
vesk::P<CAudioAnalyzerResult> CAudioAnalyzerAnimationExtractor::computeSpectrum(
    const std::vector<const int16_t*>& samples, const std::vector<int32_t>& frames, int32_t channels) {
    channels = std::max(1, channels);
    int64_t total = 0;
    for (int32_t count : frames) total += count / channels;
    // n becomes the largest power of two below total, and 1 for totals up to 2. 1024 stereo frames
    // give a total of 512 and n = 256, hence 128 values; 1024 mono frames give n = 512 and 256
    // values.
    int32_t n = 1;
    if (total > 2)
        while (int64_t(n) * 2 < total) n *= 2;
    std::vector<float> input(size_t(n), 0.0f), output(size_t(n), 0.0f);
    size_t chunk = 0;
    int32_t frame = 0;
    // The inner loop also steps over chunks without frames. If the samples run out early, the rest
    // of the input stays zero.
    for (int32_t i = 0; i < n && chunk < samples.size(); ++i) {
        while (chunk < samples.size() && frame >= frames[chunk]) ++chunk, frame = 0;
        if (chunk >= samples.size()) break;
        const int16_t* at = samples[chunk] + int64_t(frame) * channels;
        // The second channel counts half and further ones are ignored: 1000 and 400 give 1200.
        input[size_t(i)] = float(at[0]) + (channels > 1 ? float(at[1]) * 0.5f : 0.0f);
        ++frame;
    }
    kmf2::audio::CRealFFT fft(n);
    fft.forward(output.data(), input.data());
    fft.rescale(output.data());
    const int32_t count = std::max(1, n / 2);
    vesk::P<CAudioAnalyzerResult> result(vesk::adopt(new CAudioAnalyzerResult(count)));
    for (int32_t i = 0; i < count; ++i) {
        const float re = n > 1 ? output[size_t(i)] : output[0];
        // Real parts fill the first half of the output and imaginary parts are read from n / 2 on.
        // Entry 0 has no imaginary part, so output[n / 2] is not used as one.
        const float im = (i == 0 || n < 2) ? 0.0f : output[size_t(n / 2 + i)];
        const double level = std::log10(std::sqrt(double(re) * re + double(im) * im));
        // Magnitudes up to 100 become 0, also a magnitude of 0, whose logarithm is minus infinity.
        // 1000 gives 40 and 10000 gives 80.
        result->getValues()[i] = level > 2.0 ? float((level - 2.0) * 40.0) : 0.0f;
    }
    return result;
}

// Blends in 256ths, red towards 200 and green and blue towards 0. With the default top (26, 182,
// 255), a value of 65 gives s = 128 and (113, 91, 128); from 80 on the result is (200, 1, 1).
wxColour CAudioAnalyzerAnimationExtractor::barTopColour(int32_t value, const wxColour& top) {
    if (value <= 50) return top;
    const double t = std::min((value - 50) / 30.0, 1.0);
    const int s = int(std::lround(t * 255));
    const int r = top.Red(), g = top.Green(), b = top.Blue();
    return wxColour((unsigned char)std::min(255, r - ((s * (r - 200)) >> 8)), (unsigned char)(g - ((s * g) >> 8)),
                    (unsigned char)(b - ((s * b) >> 8)), 255);
}

bool CAudioAnalyzerAnimationExtractor::nextFrame() {
    double time;
    {
        std::lock_guard<std::mutex> lock(m_queueSection);
        m_time += 0.04;
        time = m_time;
        // Pruning stops at the first chunk that is not past, so chunks must be queued in time
        // order. The remaining ones are read but stay queued, and the next picture may use them
        // again.
        if (m_time > m_startThreshold && !m_queue.empty()) {
            while (!m_queue.empty() && m_time > m_queue.front()->getTime()) m_queue.pop_front();
            std::vector<const int16_t*> samples;
            std::vector<int32_t> frames;
            int32_t channels = 2, collected = 0;
            for (const auto& entry : m_queue) {
                if (collected >= kFramesPerPicture) break;
                vesk::P<moviedisc::IAudioChunk> chunk = entry->getChunk();
                int32_t count = chunk->getFrameCount();
                if (count <= 0) continue;
                // The last chunk is cut to fit: after 700 frames, another chunk of 700 contributes
                // 324.
                if (collected + count > kFramesPerPicture) count = kFramesPerPicture - collected;
                // The pointers reach into chunks that the queue keeps alive, which holds as long
                // as m_queueSection is locked.
                samples.push_back(static_cast<const int16_t*>(chunk->getData()));
                frames.push_back(count);
                channels = chunk->getChannels();
                collected += count;
            }
            if (!samples.empty()) {
                std::lock_guard<std::mutex> pictureLock(m_pictureSection);
                m_lastFrameCount = collected;
                vesk::P<CAudioAnalyzerResult> spectrum = computeSpectrum(samples, frames, channels);
                const int32_t half = spectrum->getCount() / 2;
                // Only the lower half of the spectrum is shown. Peaks stand for 1000 ms and bars
                // for 10 before they fall by 3 per frame.
                if (!m_peakCache) m_peakCache = vesk::adopt(new CAudioAnalyzerCache(half, 1000, 3, m_clock));
                if (!m_barCache) m_barCache = vesk::adopt(new CAudioAnalyzerCache(half, 10, 3, m_clock));
                // The caches keep the length of the first spectrum. One of another length, say
                // from fewer frames, does not raise them.
                if (m_peakCache->getSize() == half) m_peakCache->raise(spectrum->getValues(), half);
                if (m_barCache->getSize() == half) m_barCache->raise(spectrum->getValues(), half);
                drawPicture();
            }
        }
        // Decay comes after drawing, so new values appear at full height first, and it goes on
        // when no sound is queued.
        if (m_peakCache) m_peakCache->decay();
        if (m_barCache) m_barCache->decay();
    }
    return m_duration > time;
}

// The scaled copy is kept until the size changes or setBackground empties it. Scaling starts from
// the source each time, so repeated resizing loses no quality.
void CAudioAnalyzerAnimationExtractor::rebuildBackground() {
    if (m_backgroundWidth == m_width && m_backgroundHeight == m_height && !m_background.empty()) return;
    m_background.assign(size_t(m_width) * size_t(m_height), 0xff000000u);
    m_backgroundWidth = m_width;
    m_backgroundHeight = m_height;
    if (!m_backgroundSource.empty())
        coverScale(m_backgroundSource.data(), m_backgroundSourceWidth, m_backgroundSourceHeight,
                   m_backgroundSourceWidth * 4, m_background.data(), m_width, m_height);
}

// Under both sections.
void CAudioAnalyzerAnimationExtractor::drawPicture() {
    rebuildBackground();
    m_picture = m_background;
    m_hasPicture = true;
    if (!m_barCache) return;
    // Cairo draws straight into m_picture, so the vector must not be resized before the surface is
    // destroyed.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(m_picture.data()),
                                                                   CAIRO_FORMAT_ARGB32, m_width, m_height, m_width * 4);
    cairo_t* cr = cairo_create(surface);
    const int32_t bars = m_barCache->getSize();
    // 16 pixels are side margins and each bar has a gap of one. A width of 336 with 64 bars gives
    // bars of 4, set 5 apart; x keeps fractions so that rounding does not add up.
    const double barWidth = bars > 0 ? double(m_width - 16 - bars) / bars : 0.0;
    const int32_t baseline = int32_t(m_height - 8 - m_bottomMargin);
    double x = 8.0;
    auto rgb = [](const wxColour& c, double& r, double& g, double& b) {
        r = c.Red() / 255.0, g = c.Green() / 255.0, b = c.Blue() / 255.0;
    };
    for (int32_t i = 0; i < bars; ++i) {
        const int32_t v = m_barCache->get(i);
        const wxColour top = barTopColour(v, m_top);
        // One unit is one pixel; silence still shows a line one pixel high.
        const int32_t height = std::max(v, 1);
        const int32_t left = int32_t(x), width = std::max(1, int32_t(barWidth)), y = baseline - height;
        cairo_pattern_t* gradient = cairo_pattern_create_linear(0, y, 0, y + height);
        double r, g, b;
        rgb(top, r, g, b);
        cairo_pattern_add_color_stop_rgb(gradient, 0, r, g, b);
        rgb(m_bottom, r, g, b);
        cairo_pattern_add_color_stop_rgb(gradient, 1, r, g, b);
        cairo_rectangle(cr, left, y, width, height);
        cairo_set_source(cr, gradient);
        cairo_fill(cr);
        cairo_pattern_destroy(gradient);
        // White stripes two rows high every four rows, counted from the bar's bottom.
        cairo_set_source_rgba(cr, 1, 1, 1, 50 / 255.0);
        // A bar of height 10 gets stripes at rows 6 and 2, one below 4 gets none. The rectangles
        // form one path, filled once after the loop.
        for (int32_t row = height - 4; row >= 0; row -= 4) {
            const int32_t rows = std::min(2, height - row);
            cairo_rectangle(cr, left, y + row, width, rows);
        }
        cairo_fill(cr);
        x += barWidth + 1;
    }
    if (m_peakCache) {
        double r, g, b;
        rgb(m_peak, r, g, b);
        cairo_set_source_rgb(cr, r, g, b);
        cairo_set_line_width(cr, 1);
        x = 8.0;
        for (int32_t i = 0; i < m_peakCache->getSize(); ++i) {
            const int32_t y = baseline - std::max(m_peakCache->get(i), 1);
            // The half pixel centres the line on one pixel row, which keeps it sharp.
            cairo_move_to(cr, int32_t(x), y + 0.5);
            cairo_line_to(cr, int32_t(x) + int32_t(barWidth), y + 0.5);
            x += barWidth + 1;
        }
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
}

bool CAudioAnalyzerAnimationExtractor::lockFrame(void** pixels, int32_t* stride) {
    // The mutex stays locked on return, so each call needs its unlockFrame. In between, the same
    // thread must not call anything that takes m_pictureSection, such as getWidth or nextFrame.
    m_pictureSection.lock();
    if (!m_hasPicture) {
        rebuildBackground();
        m_picture = m_background;
    }
    if (pixels) *pixels = m_picture.data();
    if (stride) *stride = m_width * 4;
    return true;
}

void CAudioAnalyzerAnimationExtractor::unlockFrame() { m_pictureSection.unlock(); }

void CAudioAnalyzerAnimationExtractor::queueChunk(double time, const vesk::P<moviedisc::IAudioChunk>& chunk) {
    if (!chunk) return;
    std::lock_guard<std::mutex> lock(m_queueSection);
    m_queue.push_back(vesk::adopt(new CAudioAnalyzerQueue(time, chunk)));
}

void CAudioAnalyzerAnimationExtractor::setSize(const wxSize& size) {
    {
        std::lock_guard<std::mutex> lock(m_pictureSection);
        m_width = std::max(1, size.x);
        m_height = std::max(1, size.y);
        m_picture.assign(size_t(m_width) * size_t(m_height), 0xff000000u);
        m_hasPicture = false;
    }
    // Taken after the picture lock is released, never inside it, to respect the lock order. The
    // next spectrum creates the caches anew in its own length.
    std::lock_guard<std::mutex> lock(m_queueSection);
    m_peakCache.reset();
    m_barCache.reset();
}

void CAudioAnalyzerAnimationExtractor::setBottomMargin(int32_t margin) {
    std::lock_guard<std::mutex> lock(m_pictureSection);
    m_bottomMargin = margin;
}

void CAudioAnalyzerAnimationExtractor::setBackground(std::vector<uint32_t> pixels, int32_t width, int32_t height) {
    std::lock_guard<std::mutex> lock(m_pictureSection);
    // Too few pixels for the stated size leave the old background in place; 10 by 5 needs at least
    // 50.
    if (pixels.size() < size_t(std::max(0, width)) * size_t(std::max(0, height))) return;
    m_backgroundSource = std::move(pixels);
    m_backgroundSourceWidth = width;
    m_backgroundSourceHeight = height;
    m_background.clear();
}

void CAudioAnalyzerAnimationExtractor::setColours(const wxColour& top, const wxColour& bottom, const wxColour& peak) {
    std::lock_guard<std::mutex> lock(m_pictureSection);
    m_top = top, m_bottom = bottom, m_peak = peak;
}

// Hands out the live cache, not a copy. After setSize the extractor uses another one.
vesk::P<CAudioAnalyzerCache> CAudioAnalyzerAnimationExtractor::getBarCache() {
    std::lock_guard<std::mutex> lock(m_queueSection);
    return m_barCache;
}

vesk::P<CAudioAnalyzerCache> CAudioAnalyzerAnimationExtractor::getPeakCache() {
    std::lock_guard<std::mutex> lock(m_queueSection);
    return m_peakCache;
}

int32_t CAudioAnalyzerAnimationExtractor::getLastFrameCount() {
    std::lock_guard<std::mutex> lock(m_pictureSection);
    return m_lastFrameCount;
}

int32_t CAudioAnalyzerAnimationExtractor::getBottomMargin() {
    std::lock_guard<std::mutex> lock(m_pictureSection);
    return m_bottomMargin;
}

}  // namespace moviedisc::wx::preview
