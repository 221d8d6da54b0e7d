// Thumbnails of the timeline's pictures and clips, rendered by one worker thread per resolver and handed to
// the GUI thread in posted events that carry images; the GUI thread makes the bitmaps.
#pragma once

#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/event.h>
#include <wx/filename.h>
#include <wx/image.h>

#include "med/timeline/TrackListBoxThumbnails.h"
#include "vesk/Object.h"

namespace med {

class CTrackListBoxVideoItem;
class IKMFVideo;

// Where the worker's pictures and frames come from; tests put their own in.
class IThumbnailSource {
public:
    virtual ~IThumbnailSource() = default;
    struct SPicture {
        wxImage image;  // invalid when the file holds no readable picture
        wxDateTime date;
    };
    // May throw.
    virtual SPicture loadPicture(const wxFileName& file, double rotation, int width, double aspect) = 0;
    // An opened source of the clip's frames; may throw.
    virtual vesk::P<IKMFVideo> openClip(const wxFileName& file) = 0;
    // The display system's aspect ratio, read once per worker.
    virtual double aspectRatio() = 0;
};

// The program's source: the preview cache, the photo reader and the video manager of the application.
std::shared_ptr<IThumbnailSource> makeApplicationThumbnailSource();

class CTrackListBoxVideoItemResolver : public vesk::CObject, public virtual ITrackListBoxThumbnailRequests {
public:
    struct CCachedItem {
        std::vector<double> times;
        vesk::P<CTrackListBoxVideoItem> item;
        int32_t deliveredCount = 0;
        bool inProgress = false;
    };

    explicit CTrackListBoxVideoItemResolver(wxEvtHandler* eventTarget,
                                            std::shared_ptr<IThumbnailSource> source = nullptr);
    // Stops and joins the worker.
    ~CTrackListBoxVideoItemResolver() override;

    void request(CTrackListBoxVideoItem* item, const std::vector<double>& times) override;
    // Drops the item's request only when it is the first one; the worker abandons its frames.
    void remove(CTrackListBoxVideoItem* item) override;
    void prioritize(CTrackListBoxVideoItem* item) override;
    void clear();
    void requestStop();
    void startThread();
    void setFrameHandler(wxEvtHandler* handler);
    wxString getCurrentFileName();
    int getPendingCount();
    // The pictures whose files failed: those that left the time line (by name) or, kept, stayed as dummies
    // (by path).
    void addFailedFileName(const wxString& name, bool kept = false);
    wxArrayString takeFailedFileNames(bool kept = false);
    // Drops, on the GUI thread, the item references the worker has finished with.
    void drainReleases();
    // Stops the worker after its current request and waits for it; the owner calls it before it goes.
    void shutdown();

    // For tests: whether a worker is counted as running, and a wait until the current run has ended.
    bool isWorkerRunning();
    void waitForWorker();
    void setStartDelayMs(int ms) { m_startDelayMs = ms; }
    // The items of the queue, first to last.
    std::vector<CTrackListBoxVideoItem*> queuedItems();

    // The worker's side.
    bool getNextRequest(vesk::P<CTrackListBoxVideoItem>& item, std::vector<double>& times);
    void deliver(CTrackListBoxVideoItem* item, int index, const std::optional<wxImage>& image, const wxDateTime& date);
    void deliverPicture(CTrackListBoxVideoItem* item, const std::optional<wxImage>& image, const wxDateTime& date) {
        deliver(item, 0, image, date);
    }
    void deliverFrame(CTrackListBoxVideoItem* item, int index, const wxImage& image) {
        deliver(item, index, image, wxDateTime());
    }
    // A clip that gave no frame: the item is marked missing and redrawn as such.
    void deliverUnreadable(CTrackListBoxVideoItem* item);
    void finishItem(CTrackListBoxVideoItem* item);
    bool isAbortSet() const { return m_abort.load(); }

private:
    using Queue = std::list<std::shared_ptr<CCachedItem>>;

    void startWorkerLocked();
    void endRunLocked();
    void runWorker();
    void renderPicture(IThumbnailSource& source, const vesk::P<CTrackListBoxVideoItem>& item, double aspect);
    void renderClip(IThumbnailSource& source, const vesk::P<CTrackListBoxVideoItem>& item,
                    const std::vector<double>& times);

    std::mutex m_lock;
    Queue m_queue;
    std::map<CTrackListBoxVideoItem*, Queue::iterator> m_index;
    bool m_running = false;
    std::thread m_thread;
    std::mutex m_nameLock;
    wxString m_currentFileName;
    bool m_stopRequested = false;
    wxEvtHandler* m_eventTarget;
    wxEvtHandler* m_frameHandler = nullptr;
    wxArrayString m_failedFileNames[2];
    std::atomic<bool> m_abort{false};
    std::shared_ptr<IThumbnailSource> m_source;
    int m_startDelayMs = 250;
    int m_pictureWidth;
    bool m_shutDown = false;
    // References the worker gave up; dropped on the GUI thread.
    std::vector<vesk::P<CTrackListBoxVideoItem>> m_releaseLater;
};

}  // namespace med
