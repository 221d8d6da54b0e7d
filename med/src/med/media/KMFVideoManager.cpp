/*
 * Records when each video source was last used and closes those left idle. A source enters the map
 * through touchVideo and leaves it through removeVideo or a cleanup pass; a later touch enters it
 * again. The map holds plain pointers and owns nothing, so a source must be removed before it
 * dies.
 */
#include "med/media/KMFVideoManager.h"

#include "med/media/KMFVideo.h"

#include <wx/time.h>

namespace med {

CKMFVideoManager::CKMFVideoManager()
    : CKMFVideoManager([] { return long(wxGetLocalTime()); }, [] { wxThread::Sleep(100); }) {}

CKMFVideoManager::CKMFVideoManager(std::function<long()> clock, std::function<void()> nap)
    : m_clock(std::move(clock)), m_nap(std::move(nap)) {}

CKMFVideoManager::~CKMFVideoManager() {
    // The thread must end before m_lock is taken: its pass needs the same lock, and waiting for it
    // while holding that would hang.
    stopCleanupThread();
    wxCriticalSectionLocker lock(m_lock);
    m_lastUse.clear();
}

vesk::P<IKMFVideo> CKMFVideoManager::getVideo(const wxFileName& file, int sizeClass) {
    return vesk::create<CKMFVideo>(this, file, sizeClass);
}

void CKMFVideoManager::touchVideo(IKMFVideo* video) {
    const long now = m_clock();
    wxCriticalSectionLocker lock(m_lock);
    m_lastUse[video] = now;
}

void CKMFVideoManager::removeVideo(IKMFVideo* video) {
    wxCriticalSectionLocker lock(m_lock);
    m_lastUse.erase(video);
}

bool CKMFVideoManager::isTracked(IKMFVideo* video) {
    wxCriticalSectionLocker lock(m_lock);
    return m_lastUse.count(video) != 0;
}

void CKMFVideoManager::startCleanupThread() {
    if (m_thread) return;
    auto* thread = new CCleanupThread(this);
    if (thread->Run() != wxTHREAD_NO_ERROR) {
        delete thread;
        return;
    }
    m_thread = thread;
}

void CKMFVideoManager::stopCleanupThread() {
    if (!m_thread) return;
    // Joinable, so the thread object outlives its loop and is freed here, not by the thread.
    m_thread->Delete();
    delete m_thread;
    m_thread = nullptr;
}

// Holding m_lock for the whole pass also makes removeVideo wait, so a source being destroyed stays
// valid until its close has returned.
void CKMFVideoManager::cleanupPass() {
    // Closing takes each source's own lock under ours: sources never wait for ours while holding theirs.
    wxCriticalSectionLocker lock(m_lock);
    const long now = m_clock();
    std::vector<IKMFVideo*> closed;
    // With now at 1000, a last use of 969 is closed and 970 stays. Erasing waits for the second
    // loop because it would invalidate this one's iterator.
    for (const auto& [video, lastUse] : m_lastUse)
        if (lastUse < now - 30) {
            video->close();
            closed.push_back(video);
        }
    for (IKMFVideo* video : closed) m_lastUse.erase(video);
}

wxThread::ExitCode CKMFVideoManager::CCleanupThread::Entry() {
    while (!TestDestroy()) {
        // A hundred naps of 100 ms put about 10 s between passes, while a stop request is noticed
        // after a single nap.
        for (int i = 0; i < 100; ++i) {
            m_manager->m_nap();
            if (TestDestroy()) return nullptr;
        }
        m_manager->cleanupPass();
    }
    return nullptr;
}

}  // namespace med
