// The video sources of files and the cleanup that closes the media graphs of sources idle for more than 30 s.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/thread.h>

#include "med/media/VideoSource.h"
#include "vesk/Object.h"

namespace med {

class CKMFVideoManager : public vesk::CObject, public IKMFVideoKeeper {
public:
    CKMFVideoManager();
    // Tests pass their own clock (seconds) and the nap between its checks (100 ms in the program).
    CKMFVideoManager(std::function<long()> clock, std::function<void()> nap);
    ~CKMFVideoManager() override;

    // A new source of the file's pictures in the size class's width; it enters the map when first used.
    vesk::P<IKMFVideo> getVideo(const wxFileName& file, int sizeClass);

    void touchVideo(IKMFVideo* video) override;
    // Sources call it first in their most-derived destructor, before anything of them is torn down.
    void removeVideo(IKMFVideo* video) override;
    bool isTracked(IKMFVideo* video);
    void startCleanupThread();
    void stopCleanupThread();
    bool isCleanupThreadRunning() const { return m_thread != nullptr; }

private:
    class CCleanupThread : public wxThread {
    public:
        explicit CCleanupThread(CKMFVideoManager* manager) : wxThread(wxTHREAD_JOINABLE), m_manager(manager) {}

    protected:
        ExitCode Entry() override;

    private:
        CKMFVideoManager* m_manager;
    };

    void cleanupPass();

    wxCriticalSection m_lock;
    std::map<IKMFVideo*, long> m_lastUse;
    CCleanupThread* m_thread = nullptr;
    std::function<long()> m_clock;
    std::function<void()> m_nap;
};

}  // namespace med
