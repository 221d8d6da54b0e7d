// Thumbnails of the new-project wizard's pictures: requests are queued newest first and rendered by one
// worker thread, each result posted to the pictures page as an event carrying an image (the page's
// thread makes the bitmap).
#pragma once

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <wx/datetime.h>
#include <wx/event.h>
#include <wx/filename.h>
#include <wx/image.h>

#include "med/media/NewProjectWizardThumbnails.h"
#include "med/services/BitmapPreviewCache.h"
#include "vesk/Object.h"

namespace med {

class CNewProjectWizardItem;

constexpr int kWizardThumbnailIdleEventId = 6569;

// How the worker gets a picture; the program's decoder is the photo reader at reduced scale.
struct SWizardThumbnailSource {
    using Decoder = std::function<std::pair<wxImage, wxDateTime>(const wxFileName& file, double rotation,
                                                                 int width, double aspect)>;
    Decoder decode;
    vesk::P<CBitmapPreviewCache> cache;  // may be null
    double aspect = 16.0 / 9.0;          // display width / height
    int width = 256;                     // DPI-scaled thumbnail width
    int startDelayMs = 250;
};
class CDivadAvidavApp;
// The application, or null when it cannot be made here (no program folder): the wizard's parts then
// work without its cache, log and settings.
vesk::P<CDivadAvidavApp> findWizardApplication();

// The picture fitted into a frame width wide and width / aspect high, through the photo reader at a reduced
// scale; invalid when the picture cannot be read.
std::pair<wxImage, wxDateTime> decodeWizardThumbnail(const wxFileName& file, double rotation, int width,
                                                     double aspect);

// The application's preview cache and aspect mode with the photo reader.
SWizardThumbnailSource makeApplicationWizardThumbnailSource();

class CNewProjectWizardItemResolver : public vesk::CObject, public virtual INewProjectWizardItemResolver {
public:
    struct CCachedItem {
        vesk::P<CNewProjectWizardItem> item;
        int deliveredCount = 0;
        bool inProgress = false;
    };
    using ThreadStarter = std::function<std::thread(std::function<void()>)>;

    explicit CNewProjectWizardItemResolver(wxEvtHandler* thumbnailHandler);
    CNewProjectWizardItemResolver(wxEvtHandler* thumbnailHandler, SWizardThumbnailSource source);
    // Stops the worker and waits for it.
    ~CNewProjectWizardItemResolver() override;

    // Raises med::CError kind 2 when no worker can be started.
    void request(CNewProjectWizardItem* item) override;
    void prioritise(CNewProjectWizardItem* item);
    void start();
    void stop();
    // No event is posted afterwards for anything queued or being rendered.
    void clear();
    void unregister(CNewProjectWizardItem* item) override;
    void setIdleHandler(wxEvtHandler* handler);
    wxString getCurrentName();
    // Drops, on the GUI thread, the item references the worker has finished with.
    void drainReleases();

    // For tests.
    void setThreadStarter(ThreadStarter starter) { m_threadStarter = std::move(starter); }
    std::vector<CNewProjectWizardItem*> queuedItems();
    bool isWorkerRunning();
    void waitForWorker();

private:
    using Queue = std::list<std::shared_ptr<CCachedItem>>;
    struct SWork {
        std::shared_ptr<CCachedItem> entry;
        wxFileName file;
        double rotation = 0;
    };

    void startWorkerLocked();
    void postIdleLocked();
    void setCurrentName(const wxString& name);
    bool next(SWork& work);
    void deliver(const std::shared_ptr<CCachedItem>& entry, const wxImage& image, const wxDateTime& date,
                 bool failed);
    void finish(const std::shared_ptr<CCachedItem>& entry);
    bool isCurrentLocked(const std::shared_ptr<CCachedItem>& entry);
    void runWorker();

    std::mutex m_queueLock;
    Queue m_queue;
    std::map<CNewProjectWizardItem*, Queue::iterator> m_index;
    bool m_running = false;
    bool m_stopping = false;
    bool m_destroyed = false;
    std::thread m_thread;
    std::mutex m_nameLock;
    wxString m_currentName;
    wxEvtHandler* m_thumbnailHandler;
    wxEvtHandler* m_idleHandler = nullptr;
    SWizardThumbnailSource m_source;
    ThreadStarter m_threadStarter;
    std::vector<vesk::P<CNewProjectWizardItem>> m_releaseLater;
};

}  // namespace med
