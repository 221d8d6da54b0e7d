/*
 * Renders thumbnails for timeline items on one worker thread and posts them to the GUI thread as
 * events. A call to request queues an item with its times and starts a run; the worker takes the
 * front entry through getNextRequest, renders it as a picture or a clip, and deliver wraps the
 * images in events. The entry stays at the front, marked in progress, until finishItem takes it
 * off, so results for an entry that was removed or requested anew are recognised and dropped.
 * m_lock guards the queue and its index, and must not be held where an item may die.
 */
#include "med/timeline/TrackListBoxVideoItemResolver.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "med/services/BitmapPreviewCache.h"
#include "med/services/DivadAvidavApp.h"
#include "wxutil/EditorError.h"
#include "med/services/Helpers.h"
#include "med/media/KMFVideoManager.h"
#include "med/services/MovieDiscHandler.h"
#include "med/timeline/TrackListBoxItems.h"
#include "med/media/NewProjectWizardItem.h"
#include "med/media/NewProjectWizardItemResolver.h"

namespace med {

// ---- event

CTrackListBoxItemResolverCommandEvent::CTrackListBoxItemResolverCommandEvent(vesk::P<CTrackListBoxVideoItem> item)
    : wxCommandEvent(wxEVT_NULL, kThumbnailsDeliveredId), m_item(std::move(item)) {}

// Both vectors grow together, so an image and its time share one index.
void CTrackListBoxItemResolverCommandEvent::addThumbnail(double time, const wxImage& image) {
    m_times.push_back(time);
    // A copy of its own: wx reference counts are not atomic, and the sender's image dies on its thread.
    m_images.push_back(image.Copy());
}

// ---- the application's thumbnail source

namespace {

// Without an application object pictures are still decoded, only uncached, and the aspect ratio
// has a fallback, but no clip can be opened.
class CApplicationThumbnailSource : public IThumbnailSource {
public:
    // The cache is asked by file, rotation and aspect, not by width, so callers have to keep to
    // one width; the resolver sets its own once, in its constructor.
    SPicture loadPicture(const wxFileName& file, double rotation, int width, double aspect) override {
        const auto& app = vesk::getGlobal<CDivadAvidavApp>();
        const auto cache = app ? app->getBitmapPreviewCache() : nullptr;
        if (cache)
            if (auto hit = cache->findPreview(file, rotation, aspect)) return {hit->picture, hit->date};
        // The whole photo fitted into the frame, as the full-size load and rescale would give it, but with
        // a JPEG decoded at the smallest reduced scale that still covers the frame.
        auto [image, date] = decodeWizardThumbnail(file, rotation, width, aspect);
        // Only valid images are stored, so a file that failed is decoded again at the next
        // request.
        if (image.IsOk() && cache) cache->storePreview(file, rotation, aspect, image, date);
        return {image, date};
    }
    // The video is returned already open and renderClip closes it. The error for a missing manager
    // ends up in renderClip too, which treats it like a clip that cannot be read.
    vesk::P<IKMFVideo> openClip(const wxFileName& file) override {
        const auto& app = vesk::getGlobal<CDivadAvidavApp>();
        if (!app || !app->getVideoManager()) throw CError(CError::kInternal, "no video manager");
        auto video = app->getVideoManager()->getVideo(file, 2);
        video->open();
        return video;
    }
    double aspectRatio() override {
        const auto& app = vesk::getGlobal<CDivadAvidavApp>();
        if (app && app->getMovieDiscHandler())
            if (auto info = app->getMovieDiscHandler()->queryDisplayInfo()) return info->getAspectRatio();
        // Also the answer when the disc engine exists but has no display information.
        return 4.0 / 3.0;
    }
};

}  // namespace

std::shared_ptr<IThumbnailSource> makeApplicationThumbnailSource() {
    return std::make_shared<CApplicationThumbnailSource>();
}

// ---- resolver

CTrackListBoxVideoItemResolver::CTrackListBoxVideoItemResolver(wxEvtHandler* eventTarget,
                                                               std::shared_ptr<IThumbnailSource> source)
    : m_eventTarget(eventTarget), m_source(source ? std::move(source) : makeApplicationThumbnailSource()),
      m_pictureWidth(scaleForDpi(256)) {}

CTrackListBoxVideoItemResolver::~CTrackListBoxVideoItemResolver() { shutdown(); }

// The flags stop the run at its next getNextRequest, and m_abort cuts a clip short after its
// current frame. The destructor calls this again; by then there is no thread to join and the queue
// is empty.
void CTrackListBoxVideoItemResolver::shutdown() {
    // Both locals are declared ahead of the guards and so are destroyed after the last unlock.
    // Item destructors call remove, which would deadlock on m_lock if it were still held here.
    std::vector<vesk::P<CTrackListBoxVideoItem>> doomed;
    Queue queue;
    {
        std::lock_guard lock(m_lock);
        m_shutDown = true;
        m_stopRequested = true;
        m_abort = true;
        queue.swap(m_queue);
        // The iterators in the index point at nodes that now belong to the local queue and die
        // with it.
        m_index.clear();
        m_eventTarget = nullptr;
        m_frameHandler = nullptr;
    }
    // Joined without the lock, because the worker needs m_lock in getNextRequest, deliver and
    // finishItem before it can end.
    if (m_thread.joinable()) m_thread.join();
    std::lock_guard lock(m_lock);
    doomed.swap(m_releaseLater);
}

void CTrackListBoxVideoItemResolver::drainReleases() {
    std::vector<vesk::P<CTrackListBoxVideoItem>> doomed;
    std::lock_guard lock(m_lock);
    doomed.swap(m_releaseLater);
    // Released after the lock: an item's destructor calls remove.
    m_lock.unlock();
    doomed.clear();
    // Locked again because the guard unlocks the mutex once more when it goes out of scope.
    m_lock.lock();
}

// A new item goes to the end of the queue; a queued one keeps its place and gets the new times.
// After a requestStop the entry only waits, until startThread lets a worker run.
void CTrackListBoxVideoItemResolver::request(CTrackListBoxVideoItem* item, const std::vector<double>& times) {
    if (!item) return;
    drainReleases();
    std::lock_guard lock(m_lock);
    if (m_shutDown) return;
    const auto found = m_index.find(item);
    if (found == m_index.end()) {
        auto entry = std::make_shared<CCachedItem>();
        entry->times = times;
        entry->item = item;  // a reference of the queue's own
        m_queue.push_back(entry);
        m_index[item] = std::prev(m_queue.end());
    } else {
        // deliveredCount stays; results still on their way for the old times are dropped by deliver.
        (*found->second)->times = times;
        (*found->second)->inProgress = false;
    }
    startWorkerLocked();
}

void CTrackListBoxVideoItemResolver::remove(CTrackListBoxVideoItem* item) {
    std::shared_ptr<CCachedItem> doomed;
    std::lock_guard lock(m_lock);
    if (m_queue.empty() || m_queue.front()->item.get() != item) return;
    // The local reference keeps the entry alive past pop_front, so that the item can be released
    // after the unlock, where its destructor may call remove again.
    doomed = m_queue.front();
    m_queue.pop_front();
    m_index.erase(item);
    // Ends the frame loop in renderClip if the worker is on this item; getNextRequest resets the
    // flag for the next one.
    m_abort = true;
    m_lock.unlock();
    doomed.reset();
    m_lock.lock();
}

void CTrackListBoxVideoItemResolver::prioritize(CTrackListBoxVideoItem* item) {
    std::lock_guard lock(m_lock);
    const auto found = m_index.find(item);
    if (found == m_index.end() || (*found->second)->inProgress) return;
    // splice relinks the node without invalidating list iterators, so the entries of m_index stay
    // right.
    m_queue.splice(m_queue.begin(), m_queue, found->second);
}

void CTrackListBoxVideoItemResolver::clear() {
    Queue doomed;
    // Comes before the guard because drainReleases takes m_lock itself.
    drainReleases();
    std::lock_guard lock(m_lock);
    if (!m_queue.empty()) {
        m_abort = true;
        // The entries move to a local list and are destroyed after the unlock below, since that
        // can run item destructors.
        doomed.swap(m_queue);
    }
    m_index.clear();
    m_lock.unlock();
    doomed.clear();
    m_lock.lock();
}

// Does not wait and does not abort: the current request is completed, the rest of the queue is
// kept, and startThread carries on with it.
void CTrackListBoxVideoItemResolver::requestStop() {
    std::lock_guard lock(m_lock);
    m_stopRequested = true;
}

void CTrackListBoxVideoItemResolver::startThread() {
    drainReleases();
    std::lock_guard lock(m_lock);
    if (m_shutDown) return;
    m_stopRequested = false;
    // Does nothing while a run is still counted as running; that run sees the cleared stop flag
    // and goes on by itself.
    if (!m_queue.empty()) startWorkerLocked();
}

void CTrackListBoxVideoItemResolver::setFrameHandler(wxEvtHandler* handler) {
    std::lock_guard lock(m_lock);
    m_frameHandler = handler;
}

// Takes only m_nameLock, so a caller is not held up by queue work. Where both locks are needed,
// m_lock comes first. The clone shares no buffer with the string the worker replaces.
wxString CTrackListBoxVideoItemResolver::getCurrentFileName() {
    std::lock_guard lock(m_nameLock);
    return m_currentFileName.Clone();
}

int CTrackListBoxVideoItemResolver::getPendingCount() {
    std::lock_guard lock(m_lock);
    int pending = 0;
    // An entry of 8 times with 3 delivered and an untouched one of 1 time give 5 + 1 = 6. The cast
    // keeps the subtraction signed.
    for (const auto& entry : m_queue) pending += int(entry->times.size()) - entry->deliveredCount;
    return pending;
}

void CTrackListBoxVideoItemResolver::addFailedFileName(const wxString& name, bool kept) {
    std::lock_guard lock(m_lock);
    // kept picks the list: false is index 0, true is index 1.
    m_failedFileNames[kept].Add(name);
}

wxArrayString CTrackListBoxVideoItemResolver::takeFailedFileNames(bool kept) {
    std::lock_guard lock(m_lock);
    wxArrayString names;
    // The swap empties the stored list, so a name is handed out once.
    names.swap(m_failedFileNames[kept]);
    return names;
}

bool CTrackListBoxVideoItemResolver::isWorkerRunning() {
    std::lock_guard lock(m_lock);
    return m_running;
}

void CTrackListBoxVideoItemResolver::waitForWorker() {
    std::thread worker;
    {
        std::lock_guard lock(m_lock);
        // The thread is moved out under the lock and joined without it, as the worker needs m_lock
        // to finish.
        worker.swap(m_thread);
    }
    if (worker.joinable()) worker.join();
    drainReleases();
}

std::vector<CTrackListBoxVideoItem*> CTrackListBoxVideoItemResolver::queuedItems() {
    std::lock_guard lock(m_lock);
    std::vector<CTrackListBoxVideoItem*> items;
    for (const auto& entry : m_queue) items.push_back(entry->item.get());
    return items;
}

// The caller holds m_lock. That also keeps a new worker waiting in getNextRequest until the caller
// is done with the queue.
void CTrackListBoxVideoItemResolver::startWorkerLocked() {
    if (m_running || m_stopRequested || m_shutDown) return;
    // A finished run takes no lock after its last getNextRequest, so joining here cannot wait on us.
    if (m_thread.joinable()) m_thread.join();
    m_running = true;
    try {
        m_thread = std::thread([this] { runWorker(); });
    } catch (const std::system_error&) {
        // Without this reset later requests would take a worker for running and never start one.
        // The queued entry stays for the next attempt.
        m_running = false;
        throw CError(CError::kInternal, "Could not start CTrackListBoxVideoItemListenerThread");
    }
}

void CTrackListBoxVideoItemResolver::endRunLocked() {
    {
        std::lock_guard names(m_nameLock);
        m_currentFileName.clear();
    }
    // Cleared under the same lock that found the queue empty or the stop set, so a later request
    // starts a new run instead of relying on one that is ending.
    m_running = false;
    // Posted under the lock, so a frame handler that unregisters itself never receives it afterwards.
    if (m_frameHandler) wxQueueEvent(m_frameHandler, new wxCommandEvent(wxEVT_NULL, kThumbnailWorkerFinishedId));
}

// Hands out the front entry and leaves it in the queue. On entry item still holds the previous
// request's reference, which is parked for the GUI thread. False means that the run has ended and
// the worker must return.
bool CTrackListBoxVideoItemResolver::getNextRequest(vesk::P<CTrackListBoxVideoItem>& item,
                                                    std::vector<double>& times) {
    times.clear();
    std::lock_guard lock(m_lock);
    // The worker never drops the last reference to an item: items go on the GUI thread.
    if (item) m_releaseLater.push_back(std::move(item));
    item = nullptr;
    // Tested before the queue, so a stop leaves the waiting entries in place.
    if (m_stopRequested) {
        endRunLocked();
        return false;
    }
    if (m_queue.empty()) {
        endRunLocked();
        m_index.clear();
        return false;
    }
    auto& first = m_queue.front();
    first->inProgress = true;
    // Whatever set the signal meant an earlier request; left set, it would cut this one off after
    // its first frame.
    m_abort = false;
    item = first->item;
    times = first->times;
    std::lock_guard names(m_nameLock);
    m_currentFileName = item->getFileName().GetFullName().Clone();
    return true;
}

void CTrackListBoxVideoItemResolver::deliver(CTrackListBoxVideoItem* item, int index,
                                             const std::optional<wxImage>& image, const wxDateTime& date) {
    std::lock_guard lock(m_lock);
    // A result counts only while its item is the front entry and in progress. After remove, clear
    // or a new request for the item this fails and the late result is dropped.
    if (m_queue.empty() || !m_queue.front()->inProgress || m_queue.front()->item.get() != item) return;
    auto& first = *m_queue.front();
    // Counted before the image is looked at, so a picture that failed is no longer pending either.
    ++first.deliveredCount;
    if (image && image->IsOk()) {
        if (!m_eventTarget || index < 0 || size_t(index) >= first.times.size()) return;
        // The event takes a reference of its own, which keeps the item alive until the event has
        // been handled.
        auto* event = new CTrackListBoxItemResolverCommandEvent(first.item);
        event->addThumbnail(first.times[size_t(index)], *image);
        event->setDate(date);
        wxQueueEvent(m_eventTarget, event);
    } else if (item->getThumbnailKind() == CTrackListBoxVideoItem::ThumbnailKind::Picture) {
        item->setMissing();
    }
}

void CTrackListBoxVideoItemResolver::deliverUnreadable(CTrackListBoxVideoItem* item) {
    std::lock_guard lock(m_lock);
    if (m_queue.empty() || !m_queue.front()->inProgress || m_queue.front()->item.get() != item) return;
    item->setMissing();
    // No thumbnails: the event only brings the item's new look to the list.
    if (m_eventTarget) wxQueueEvent(m_eventTarget, new CTrackListBoxItemResolverCommandEvent(m_queue.front()->item));
}

void CTrackListBoxVideoItemResolver::finishItem(CTrackListBoxVideoItem* item) {
    std::lock_guard lock(m_lock);
    if (m_queue.empty() || !m_queue.front()->inProgress || m_queue.front()->item.get() != item) return;
    m_index.erase(item);
    // Parked rather than dropped, so that the item's destructor does not run here, on the worker
    // and under m_lock. The item pointer stays valid because the caller holds a reference.
    m_releaseLater.push_back(std::move(m_queue.front()->item));
    m_queue.pop_front();
}

void CTrackListBoxVideoItemResolver::runWorker() {
    // Sleeps without the lock, so requests, reordering and a stop made meanwhile take effect
    // before the first item is picked.
    if (m_startDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(m_startDelayMs));
    double aspect = 4.0 / 3.0;
    try {
        aspect = m_source->aspectRatio();
    } catch (...) {
    }
    vesk::P<CTrackListBoxVideoItem> item;
    std::vector<double> times;
    while (getNextRequest(item, times)) {
        switch (item->getThumbnailKind()) {
        case CTrackListBoxVideoItem::ThumbnailKind::Picture:
            renderPicture(*m_source, item, aspect);
            break;
        case CTrackListBoxVideoItem::ThumbnailKind::Clip:
            renderClip(*m_source, item, times);
            break;
        default:
            break;
        }
    }
}

// An unreadable image without an exception is delivered as nullopt, and deliver marks the item
// missing without posting an event. An exception marks it here and delivers a placeholder, so the
// list gets an event as well.
void CTrackListBoxVideoItemResolver::renderPicture(IThumbnailSource& source,
                                                   const vesk::P<CTrackListBoxVideoItem>& item, double aspect) {
    try {
        auto picture = source.loadPicture(item->getFileName(), item->getRotation(), m_pictureWidth, aspect);
        deliverPicture(item.get(), picture.image.IsOk() ? std::optional<wxImage>(picture.image) : std::nullopt,
                       picture.date);
    } catch (...) {
        item->setMissing();
        // Transparent black: the square stands for a picture that is not there.
        wxImage square(m_pictureWidth, m_pictureWidth, true);
        // InitAlpha only creates the channel, opaque; the memset, one byte for each pixel, makes
        // it transparent.
        square.InitAlpha();
        std::memset(square.GetAlpha(), 0, size_t(m_pictureWidth) * size_t(m_pictureWidth));
        deliverPicture(item.get(), square, wxDateTime());
    }
    finishItem(item.get());
}

void CTrackListBoxVideoItemResolver::renderClip(IThumbnailSource& source, const vesk::P<CTrackListBoxVideoItem>& item,
                                                const std::vector<double>& times) {
    vesk::P<IKMFVideo> video;
    bool aborted = false, delivered = false;
    try {
        video = source.openClip(item->getFileName());
        // A source with nothing to open gives no thumbnails, like one that throws.
        for (size_t i = 0; video && i < times.size(); ++i) {
            if (const wxImage* frame = video->getBitmap(times[i]); frame && frame->IsOk()) {
                // The frame is const and belongs to the video, so a copy is rescaled.
                wxImage image = frame->Copy();
                rescaleToFit(image, wxSize(50, 50));
                wxImage cell(50, 50, true);
                // Centres the frame on the black cell: one of 50 by 28 goes to x 0, y 11, with
                // bands of 11 above and below.
                cell.Paste(image, std::abs((image.GetWidth() - 50) / 2), std::abs((image.GetHeight() - 50) / 2));
                deliverFrame(item.get(), int(i), cell);
                delivered = true;
            }
            // Looked at after each frame, so an abort costs at most the frame being decoded.
            if (m_abort) {
                aborted = true;
                break;
            }
        }
    } catch (...) {
        // A clip the source cannot read gets no thumbnails; the request still ends below. One that gave
        // none at all is missing or unreadable, and drawn as such.
        if (!delivered) deliverUnreadable(item.get());
    }
    // An aborted request was already taken off the queue by whoever set the signal.
    if (!aborted) finishItem(item.get());
    // Closing has its own guard, since an exception from it would leave the thread function and
    // end the program.
    try {
        if (video) video->close();
    } catch (...) {
    }
}

}  // namespace med
