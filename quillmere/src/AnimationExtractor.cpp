/*
 * Renders a movie's frames ahead on async tasks and hands them out in order, one for each
 * successful nextFrame. While m_ahead holds anything, its front is frame m_next and m_queued is
 * the number after its back, so whatever moves m_next has to empty the queue. m_mutex guards these
 * positions; the tasks never take it, which lets drop wait for them while holding it. Frame
 * numbers count output frames, and timeOf turns them into movie time using the rate.
 */
#include "AnimationExtractor.h"

#include <dlfcn.h>

#include <cmath>

#include "core/Picture.h"

namespace quillmere {

CAnimationExtractor::CAnimationExtractor(core::Movie movie, core::RenderSettings settings, int fpsNum, int fpsDen,
                                         moviedisc::IBufferListener* listener)
    : m_renderer(std::move(movie), std::move(settings)), m_fpsNum(fpsNum), m_fpsDen(fpsDen), m_listener(listener) {}

// The queue is emptied here because the tasks still use m_ready, which is declared after m_ahead
// and so would be destroyed before it.
CAnimationExtractor::~CAnimationExtractor() {
    std::lock_guard lock(m_mutex);
    m_ahead.clear();  // waits for the workers
}

long long CAnimationExtractor::frameCount() const {
    // A slower rate gives more frames: 10 seconds at 25 fps and rate 0.5 make 500. The small
    // subtraction keeps a rounding error such as 250.0000000001 from adding a frame.
    return std::max(0LL, (long long)std::ceil(m_renderer.getDuration() * m_fpsNum / m_fpsDen / m_rate - 1e-9));
}

void CAnimationExtractor::setRate(double rate) {
    std::lock_guard lock(m_mutex);
    if (!std::isfinite(rate) || rate <= 0 || rate == m_rate) return;
    // The next frame keeps its movie time.
    const double t = timeOf(m_next);
    // Running tasks read m_rate through timeOf, so they must have ended before it changes.
    drop();
    m_rate = rate;
    // At 25 fps, frame 50 is at 2 s; with rate 0.5 a step is 0.02 s and the next frame becomes
    // 100.
    m_next = (long long)std::ceil(t / timeOf(1) - 1e-6);
    m_queued = m_next;
}

bool CAnimationExtractor::isFrameAvailable() {
    {
        std::lock_guard lock(m_mutex);
        if (m_next >= frameCount()) return false;
        if (m_queued < m_next) m_queued = m_next;
        // Starts the render even if the answer is false now, so a later call can find it done.
        fill();
        if (m_ahead.front().wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
    }
    // The lock's scope has ended by here, as nextFrame takes the same non-recursive mutex.
    return nextFrame();
}

void CAnimationExtractor::drop() {
    // Destroying a future from std::async waits for its task, so no late task can raise m_ready
    // after the reset below.
    m_ahead.clear();
    m_ready = 0;
    m_queued = m_next;
}

void CAnimationExtractor::fill() {
    while (int(m_ahead.size()) < kReportedCapacity && m_queued < frameCount()) {
        const long long k = m_queued++;
        m_ahead.push_back(std::async(std::launch::async, [this, k] {
            if (m_listener) m_listener->clearFlag();
            const int w = m_renderer.getSettings().width, h = m_renderer.getSettings().height;
            std::vector<uint8_t> pixels(size_t(w) * h * 4);
            m_renderer.renderFrame(timeOf(k), pixels.data(), w * 4);
            const int ready = ++m_ready;
            if (m_listener) {
                m_listener->report(0, ready, kReportedCapacity);
                m_listener->setFlag();
            }
            return pixels;
        }));
    }
}

void CAnimationExtractor::rewind() { position(0.0, 0); }

void CAnimationExtractor::position(double seconds, int32_t) {
    std::lock_guard lock(m_mutex);
    if (!std::isfinite(seconds)) seconds = 0;
    // Rounds up to the first frame at or after the time: 1.01 s at 25 fps and rate 1 is 25.25
    // steps, so frame 26.
    const long long next = std::max(0LL, (long long)std::ceil(seconds / timeOf(1) - 1e-6));
    // An unchanged position keeps the frames already rendered.
    if (next == m_next) return;
    m_next = next;
    drop();
}

void CAnimationExtractor::handle(moviedisc::IMessage*) {
    std::lock_guard lock(m_mutex);
    drop();
}

bool CAnimationExtractor::nextFrame() {
    std::lock_guard lock(m_mutex);
    if (m_next >= frameCount()) return false;
    if (m_queued < m_next) m_queued = m_next;
    fill();
    std::future<std::vector<uint8_t>> frame = std::move(m_ahead.front());
    m_ahead.pop_front();
    // Waits for the render if needed and rethrows an exception from it.
    m_pixels = frame.get();
    --m_ready;
    m_current = m_next++;
    fill();
    if (m_listener) m_listener->report(0, std::max(0, m_ready.load()), kReportedCapacity);
    return true;
}

double CAnimationExtractor::getFrameTime() {
    std::lock_guard lock(m_mutex);
    return m_current < 0 ? 0.0 : double(m_current) * m_fpsDen / m_fpsNum;
}

bool CAnimationExtractor::lockFrame(void** pixels, int32_t* stride) {
    // On success the mutex stays held, so m_pixels cannot be replaced while the caller reads it;
    // on false it is already released.
    m_mutex.lock();
    if (m_current < 0) {
        m_mutex.unlock();
        return false;
    }
    if (pixels) *pixels = m_pixels.data();
    if (stride) *stride = getWidth() * 4;
    return true;  // unlockFrame releases the lock
}

void CAnimationExtractor::unlockFrame() { m_mutex.unlock(); }

int32_t CAnimationExtractor::info(int32_t key) {
    if (key == 2) return m_renderer.getSettings().parNum == m_renderer.getSettings().parDen ? 0 : m_renderer.getSettings().parNum;
    if (key == 3) return m_renderer.getSettings().parNum == m_renderer.getSettings().parDen ? 0 : m_renderer.getSettings().parDen;
    return 0;
}

std::vector<std::string> resourceFolders(const char* const* uris, int count) {
    std::vector<std::string> folders;
    for (int i = 0; i < count; ++i) {
        if (!uris[i]) continue;
        std::string path = core::pathFromUri(uris[i]);
        // Windows base texts ("file:///C:/") name nothing here.
        if (path.size() >= 3 && path[0] == '/' && path[2] == ':') continue;
        if (!path.empty()) folders.push_back(path);
    }
    Dl_info self{};
    // Finds the file of the binary holding this function: for /opt/x/lib/y.so the folders are
    // searched in /opt/x/lib and in its parent.
    if (dladdr(reinterpret_cast<void*>(&resourceFolders), &self) && self.dli_fname) {
        std::string dir = self.dli_fname;
        dir = dir.substr(0, dir.rfind('/'));
        for (const std::string& base : {dir, dir + "/.."})
            for (const char* sub : {"/filter", "/animations"}) folders.push_back(base + sub);
    }
    return folders;
}

}  // namespace quillmere
