#include "AnimationExtractor.h"

#include <dlfcn.h>

#include <cmath>

#include "core/Picture.h"

namespace quillmere {

CAnimationExtractor::CAnimationExtractor(core::Movie movie, core::RenderSettings settings, int fpsNum, int fpsDen,
                                         moviedisc::IBufferListener* listener)
    : m_renderer(std::move(movie), std::move(settings)), m_fpsNum(fpsNum), m_fpsDen(fpsDen), m_listener(listener) {}

void CAnimationExtractor::rewind() { position(0.0, 0); }

void CAnimationExtractor::position(double seconds, int32_t) {
    std::lock_guard lock(m_mutex);
    m_next = std::max(0LL, (long long)std::ceil(seconds * m_fpsNum / m_fpsDen - 1e-6));
}

bool CAnimationExtractor::nextFrame() {
    std::lock_guard lock(m_mutex);
    const double t = double(m_next) * m_fpsDen / m_fpsNum;
    if (t >= m_renderer.getDuration() - 1e-9) return false;
    const int w = m_renderer.getSettings().width, h = m_renderer.getSettings().height;
    m_pixels.resize(size_t(w) * h * 4);
    m_renderer.renderFrame(t, m_pixels.data(), w * 4);
    m_current = m_next++;
    if (m_listener) m_listener->report(0, kReportedCapacity, kReportedCapacity);
    return true;
}

double CAnimationExtractor::getFrameTime() {
    std::lock_guard lock(m_mutex);
    return m_current < 0 ? 0.0 : double(m_current) * m_fpsDen / m_fpsNum;
}

bool CAnimationExtractor::lockFrame(void** pixels, int32_t* stride) {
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
    if (dladdr(reinterpret_cast<void*>(&resourceFolders), &self) && self.dli_fname) {
        std::string dir = self.dli_fname;
        dir = dir.substr(0, dir.rfind('/'));
        for (const std::string& base : {dir, dir + "/.."})
            for (const char* sub : {"/filter", "/animations"}) folders.push_back(base + sub);
    }
    return folders;
}

}  // namespace quillmere
