/*
 * Renders wizard thumbnails on one background thread and posts each as an event. A request enters
 * a list with an index by item; the worker takes the head, looks in the cache, decodes on a miss,
 * delivers and then removes the entry. One lock guards the list, the index, the state flags and
 * the references waiting for release. Items are reference counted and their destructor calls back
 * into the resolver, so references are handed over under the lock but dropped outside it. An entry
 * that was cleared or requested again during its rendering is recognised before anything is
 * posted.
 */
#include "med/media/NewProjectWizardItemResolver.h"

#include <chrono>
#include <cmath>
#include <system_error>

#include "graphics/PhotoLoading.h"
#include "med/services/DivadAvidavApp.h"
#include "wxutil/EditorError.h"
#include "med/services/Helpers.h"
#include "med/media/NewProjectWizardItem.h"

namespace med {

// ---- event

CNewProjectWizardItemResolverCommandEvent::CNewProjectWizardItemResolverCommandEvent(
    const vesk::P<CNewProjectWizardItem>& item, const wxImage& image, const wxDateTime& date, bool failed)
    // A private copy: wx reference counts are not atomic, and the sender's image dies on its thread.
    : wxCommandEvent(wxEVT_NULL, kWizardThumbnailEventId), m_image(image.IsOk() ? image.Copy() : wxImage()),
      m_date(date), m_item(item), m_failed(failed) {}

CNewProjectWizardItemResolverCommandEvent::~CNewProjectWizardItemResolverCommandEvent() = default;

vesk::P<CNewProjectWizardItem> CNewProjectWizardItemResolverCommandEvent::getItem() const { return m_item; }

// Goes through the constructor, so the clone gets its own pixels as well.
wxEvent* CNewProjectWizardItemResolverCommandEvent::Clone() const {
    return new CNewProjectWizardItemResolverCommandEvent(m_item, m_image, m_date, m_failed);
}

// ---- the program's source

namespace {

// The converted buffer counts bytes, hence the halving: five plain letters give 10 bytes and 5
// UTF-16 units.
std::u16string widePath(const wxFileName& file) {
    wxMBConvUTF16 utf16;
    const wxCharBuffer bytes = file.GetFullPath().mb_str(utf16);
    return std::u16string(reinterpret_cast<const char16_t*>(bytes.data()), bytes.length() / 2);
}

// Reads text such as "2012:05:17 14:03:09". Null, empty or unparsable text gives an invalid date,
// which does not make the thumbnail fail.
wxDateTime exifDate(const char* text) {
    wxDateTime date;
    if (!text || !*text) return date;
    const wxString latin1(text, wxConvISO8859_1);
    wxString::const_iterator end;
    if (!date.ParseFormat(latin1, "%Y:%m:%d %X", &end)) return wxDateTime();
    return date;
}

bool endsWithNoCase(const wxString& text, const wxString& suffix) {
    return text.length() >= suffix.length() && text.Right(suffix.length()).IsSameAs(suffix, false);
}

}  // namespace

// The picture fitted into the thumbnail frame: the reader decodes a JPEG at the smallest reduced scale
// that still covers the frame, so a 24-megapixel photo is never decoded whole. Invalid when unreadable.
std::pair<wxImage, wxDateTime> decodeWizardThumbnail(const wxFileName& file, double rotation, int width,
                                                     double aspect) {
    try {
        // Written as a negation so that NaN is refused too. An infinite aspect would pass the
        // first test and give a frame height of zero.
        if (!(aspect > 0) || !std::isfinite(aspect) || width <= 0) return {wxImage(), wxDateTime()};
        const auto reader = freeimage::createReader(widePath(file));
        if (!reader) return {wxImage(), wxDateTime()};
        // Rounds an odd height up to the next even one: 250 at aspect 2 gives 125, then 126, while
        // an even 144 becomes 145 and is masked back to 144.
        const int frameHeight = (int(width / aspect) + 1) & ~1;
        reader->setRotation(rotation);
        reader->setBackgroundAlpha(255);
        reader->setTargetSize(width, frameHeight, true);
        reader->load();
        const int w = reader->getWidth(), h = reader->getHeight();
        const freeimage::CImageRect placed = reader->getImageRect();
        // The placed picture is clipped to the reader's own bounds, because the copy loop below
        // indexes the pixel buffer by this rectangle without further checks.
        const wxRect area = wxRect(placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top)
                                .Intersect(wxRect(0, 0, w, h));
        if (w <= 0 || h <= 0 || area.IsEmpty()) {
            reader->unload();
            return {wxImage(), wxDateTime()};
        }
        // The date and the pixels are both taken before unload.
        const wxDateTime date = exifDate(reader->getDateTime());
        // Four bytes per pixel; widening to size_t before multiplying keeps a large picture from
        // overflowing int.
        std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
        reader->copyPixels(pixels.data(), w * 4);
        reader->unload();
        // PNG and TIFF pictures are flattened onto black, as the editor shows them.
        const bool flatten = endsWithNoCase(file.GetFullPath(), ".png") || endsWithNoCase(file.GetFullPath(), ".tif");
        wxImage image(area.width, area.height, false);
        if (!image.IsOk()) return {wxImage(), wxDateTime()};
        if (!flatten) image.InitAlpha();
        unsigned char* rgb = image.GetData();
        unsigned char* alpha = flatten ? nullptr : image.GetAlpha();
        for (int row = 0; row < area.height; ++row) {
            // Skips to the picture's part of the row. With w 256 and the area at x 10, y 20, the
            // first row starts at (20 * 256 + 10) * 4 = byte 20520.
            const uint8_t* src = pixels.data() + (size_t(area.y + row) * size_t(w) + size_t(area.x)) * 4;
            for (int col = 0; col < area.width; ++col, src += 4, rgb += 3) {
                // The source order is blue, green, red, alpha, while wxImage wants red first.
                // Flattening scales each colour by alpha, and the added 127 rounds to nearest: 200
                // at alpha 128 gives 25727 / 255 = 100, and alpha 255 leaves 200 unchanged.
                if (flatten) {
                    const unsigned a = src[3];
                    rgb[0] = (unsigned char)((src[2] * a + 127) / 255);
                    rgb[1] = (unsigned char)((src[1] * a + 127) / 255);
                    rgb[2] = (unsigned char)((src[0] * a + 127) / 255);
                } else {
                    rgb[0] = src[2];
                    rgb[1] = src[1];
                    rgb[2] = src[0];
                    *alpha++ = src[3];
                }
            }
        }
        return {image, date};
    } catch (...) {
        return {wxImage(), wxDateTime()};
    }
}

vesk::P<CDivadAvidavApp> findWizardApplication() {
    try {
        return vesk::getGlobal<CDivadAvidavApp>();
    } catch (...) {
        return nullptr;
    }
}

// Without an application the source keeps its defaults: no cache and an aspect of 16:9. The aspect
// mode is read once here, so a resolver keeps the aspect it was built with.
SWizardThumbnailSource makeApplicationWizardThumbnailSource() {
    SWizardThumbnailSource source;
    source.decode = decodeWizardThumbnail;
    const auto app = findWizardApplication();
    if (app) {
        source.cache = app->getBitmapPreviewCache();
        // Mode 1 is widescreen; every other value falls to 4:3.
        source.aspect = app->getAspectMode() == 1 ? 16.0 / 9.0 : 4.0 / 3.0;
    }
    source.width = scaleForDpi(256);
    return source;
}

// ---- resolver

CNewProjectWizardItemResolver::CNewProjectWizardItemResolver(wxEvtHandler* thumbnailHandler)
    : CNewProjectWizardItemResolver(thumbnailHandler, makeApplicationWizardThumbnailSource()) {}

// No thread is started here; the first request, or start with a filled queue, does that.
CNewProjectWizardItemResolver::CNewProjectWizardItemResolver(wxEvtHandler* thumbnailHandler,
                                                             SWizardThumbnailSource source)
    : m_thumbnailHandler(thumbnailHandler), m_source(std::move(source)),
      m_threadStarter([](std::function<void()> body) { return std::thread(std::move(body)); }) {}

// The order matters. The flags make the worker leave at its next turn and the null handlers stop
// further events; clear then empties the queue. The join must run without the lock, since the
// worker needs it to finish its current picture. The last drain takes the references the worker
// handed over after clear had done its own.
CNewProjectWizardItemResolver::~CNewProjectWizardItemResolver() {
    {
        std::lock_guard lock(m_queueLock);
        m_destroyed = true;
        m_stopping = true;
        m_thumbnailHandler = nullptr;
        m_idleHandler = nullptr;
    }
    clear();
    if (m_thread.joinable()) m_thread.join();
    drainReleases();
}

void CNewProjectWizardItemResolver::drainReleases() {
    std::vector<vesk::P<CNewProjectWizardItem>> doomed;
    {
        std::lock_guard lock(m_queueLock);
        doomed.swap(m_releaseLater);
    }
    // Released without the lock: an item's destructor calls unregister.
}

// An item has at most one entry. A new one goes to the very front, even ahead of the picture being
// rendered; a repeated request keeps its place. If the worker cannot be started the error leaves
// this method, but the entry stays queued for a later request or start.
void CNewProjectWizardItemResolver::request(CNewProjectWizardItem* item) {
    if (!item) return;
    // Must come before the lock, which it takes itself and which is not recursive.
    drainReleases();
    std::lock_guard lock(m_queueLock);
    if (m_destroyed) return;
    const auto found = m_index.find(item);
    if (found == m_index.end()) {
        auto entry = std::make_shared<CCachedItem>();
        entry->item = item;
        m_queue.push_front(entry);
        m_index[item] = m_queue.begin();
    } else {
        // A rendering under way for it is dropped on delivery, and the entry is rendered again.
        (*found->second)->inProgress = false;
    }
    startWorkerLocked();
}

// Moves a waiting entry to second place, behind the head, which may be under way: A B C D with D
// prioritised becomes A D B C. Splicing keeps list iterators valid, so the index needs no update.
// Unknown items and those being rendered are left alone.
void CNewProjectWizardItemResolver::prioritise(CNewProjectWizardItem* item) {
    std::lock_guard lock(m_queueLock);
    const auto found = m_index.find(item);
    if (found == m_index.end() || (*found->second)->inProgress || m_queue.empty()) return;
    if (found->second == m_queue.begin()) return;
    m_queue.splice(std::next(m_queue.begin()), m_queue, found->second);
}

// If the worker has not yet noticed an earlier stop, clearing the flag lets it simply carry on;
// otherwise a new thread takes up the kept queue.
void CNewProjectWizardItemResolver::start() {
    drainReleases();
    std::lock_guard lock(m_queueLock);
    if (m_destroyed) return;
    m_stopping = false;
    if (!m_queue.empty()) startWorkerLocked();
}

// Only sets the flag and does not wait. The picture under way is still finished and delivered, and
// the rest of the queue stays for start.
void CNewProjectWizardItemResolver::stop() {
    std::lock_guard lock(m_queueLock);
    m_stopping = true;
}

// The entries are swapped out under the lock and destroyed after it, because dropping an item's
// last reference runs its destructor, which locks again in unregister. The entry being rendered
// lives on through the worker's own pointer, but deliver no longer finds it in the index.
void CNewProjectWizardItemResolver::clear() {
    Queue doomed;
    {
        std::lock_guard lock(m_queueLock);
        doomed.swap(m_queue);
        m_index.clear();
    }
    doomed.clear();
    drainReleases();
}

void CNewProjectWizardItemResolver::unregister(CNewProjectWizardItem* item) {
    // Declared before the guard so that it is destroyed after the lock is released. It also keeps
    // the entry alive across the erase below.
    std::shared_ptr<CCachedItem> doomed;
    std::lock_guard lock(m_queueLock);
    const auto found = m_index.find(item);
    if (found == m_index.end()) return;
    doomed = *found->second;
    m_queue.erase(found->second);
    m_index.erase(found);
    // The entry's reference is what is going; it must not be the last one here.
    doomed->item.detach();
}

void CNewProjectWizardItemResolver::setIdleHandler(wxEvtHandler* handler) {
    std::lock_guard lock(m_queueLock);
    m_idleHandler = handler;
}

// The name has its own lock, which is never held together with the queue lock. Clone gives the
// caller a string that shares nothing with the worker's.
wxString CNewProjectWizardItemResolver::getCurrentName() {
    std::lock_guard lock(m_nameLock);
    return m_currentName.Clone();
}

std::vector<CNewProjectWizardItem*> CNewProjectWizardItemResolver::queuedItems() {
    std::lock_guard lock(m_queueLock);
    std::vector<CNewProjectWizardItem*> items;
    for (const auto& entry : m_queue) items.push_back(entry->item.get());
    return items;
}

bool CNewProjectWizardItemResolver::isWorkerRunning() {
    std::lock_guard lock(m_queueLock);
    return m_running;
}

// Does not ask the worker to stop: it returns once the queue has run empty or a stop was seen. The
// thread is moved out first so that the join happens without the lock the worker needs.
void CNewProjectWizardItemResolver::waitForWorker() {
    std::thread worker;
    {
        std::lock_guard lock(m_queueLock);
        worker.swap(m_thread);
    }
    if (worker.joinable()) worker.join();
    drainReleases();
}

// The caller holds m_queueLock. Does nothing while a worker runs or after a stop, so requests made
// then just wait in the queue.
void CNewProjectWizardItemResolver::startWorkerLocked() {
    if (m_running || m_stopping || m_destroyed) return;
    // A finished run takes no lock after its last next, so joining here cannot wait on us.
    if (m_thread.joinable()) m_thread.join();
    m_running = true;
    // A failed start shows either as an exception or as a thread that is not joinable. Both reset
    // m_running, or no later request could try again.
    try {
        m_thread = m_threadStarter([this] { runWorker(); });
    } catch (const std::system_error&) {
        m_running = false;
        throw CError(CError::kInternal, "Could not start CNewProjectWizardItemListenerThread");
    }
    if (!m_thread.joinable()) {
        m_running = false;
        throw CError(CError::kInternal, "Could not start CNewProjectWizardItemListenerThread");
    }
}

// Called with the queue lock held, in the same locked section that found the queue empty or
// stopped. A request therefore either comes earlier and is seen by this worker, or comes later,
// finds m_running false and starts a new one.
void CNewProjectWizardItemResolver::postIdleLocked() {
    m_running = false;
    if (m_idleHandler) wxQueueEvent(m_idleHandler, new wxCommandEvent(wxEVT_NULL, kWizardThumbnailIdleEventId));
}

void CNewProjectWizardItemResolver::setCurrentName(const wxString& name) {
    std::lock_guard lock(m_nameLock);
    m_currentName = name.Clone();
}

// Marks the head as in progress but leaves it in the list, so that clear, unregister and a
// repeated request can still reach it while it is rendered.
bool CNewProjectWizardItemResolver::next(SWork& work) {
    work = SWork();
    std::unique_lock lock(m_queueLock);
    if (m_stopping || m_queue.empty()) {
        if (!m_stopping) m_index.clear();
        postIdleLocked();
        lock.unlock();
        setCurrentName(wxString());
        return false;
    }
    auto& head = m_queue.front();
    head->inProgress = true;
    work.entry = head;
    // Copies of its own: the GUI thread may change the item meanwhile.
    work.file = wxFileName(head->item->getFile().GetFullPath().Clone());
    work.rotation = head->item->getRotation();
    const wxString name = work.file.GetFullName().Clone();
    // The queue lock is released before the name lock is taken.
    lock.unlock();
    setCurrentName(name);
    return true;
}

// Newer requests go in ahead of the one being rendered, so it is found through the index, not at the head.
bool CNewProjectWizardItemResolver::isCurrentLocked(const std::shared_ptr<CCachedItem>& entry) {
    // The flag is false after a repeated request. Comparing the entry and not just the item also
    // catches an item that was cleared and then queued again under a new entry.
    if (!entry || !entry->inProgress || !entry->item) return false;
    const auto found = m_index.find(entry->item.get());
    return found != m_index.end() && *found->second == entry;
}

void CNewProjectWizardItemResolver::deliver(const std::shared_ptr<CCachedItem>& entry, const wxImage& image,
                                            const wxDateTime& date, bool failed) {
    std::lock_guard lock(m_queueLock);
    // The check and the post under one lock: after clear or unregister nothing goes out.
    if (!isCurrentLocked(entry)) return;
    ++entry->deliveredCount;
    failed = failed || !image.IsOk();
    // The flag reaches the item with the event, on the GUI thread.
    if (!m_thumbnailHandler) return;
    wxImage picture = image;
    // A failure is shown as a black square, as wide and as high as the thumbnail width.
    if (!picture.IsOk()) picture = wxImage(m_source.width, m_source.width, true);
    wxQueueEvent(m_thumbnailHandler, new CNewProjectWizardItemResolverCommandEvent(entry->item, picture, date, failed));
}

// An entry requested again during its rendering is not current here, so it stays queued and next
// takes it up once more.
void CNewProjectWizardItemResolver::finish(const std::shared_ptr<CCachedItem>& entry) {
    std::lock_guard lock(m_queueLock);
    if (!isCurrentLocked(entry)) return;
    const auto found = m_index.find(entry->item.get());
    m_queue.erase(found->second);
    m_index.erase(found);
    // The worker never drops the last reference to an item: items go on the GUI thread.
    m_releaseLater.push_back(std::move(entry->item));
}

void CNewProjectWizardItemResolver::runWorker() {
    // Requests arriving during this delay collect in the queue, so the newest of them is rendered
    // first.
    if (m_source.startDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(m_source.startDelayMs));
    SWork work;
    while (next(work)) {
        wxImage image;
        wxDateTime date;
        bool failed = false;
        // No exception leaves the thread: any failure gives the blank thumbnail.
        try {
            std::optional<CBitmapPreviewCache::SEntry> hit;
            // A hit supplies both picture and date, and is neither decoded nor stored again.
            if (m_source.cache) hit = m_source.cache->findPreview(work.file, work.rotation, m_source.aspect);
            if (hit) {
                image = hit->picture;
                date = hit->date;
            } else if (m_source.decode) {
                auto [decoded, when] = m_source.decode(work.file, work.rotation, m_source.width, m_source.aspect);
                image = decoded;
                date = when;
                if (image.IsOk() && m_source.cache)
                    m_source.cache->storePreview(work.file, work.rotation, m_source.aspect, image, date);
            }
            // Also true when there was neither a hit nor a decoder.
            failed = !image.IsOk();
        } catch (...) {
            failed = true;
        }
        if (failed) {
            image = wxImage();
            date = wxDateTime();
        }
        // Even if posting throws, finish must still run, or the same entry would stay at the head
        // and be rendered over and over.
        try {
            deliver(work.entry, image, date, failed);
        } catch (...) {
        }
        finish(work.entry);
        // Declared outside the locked block so that the entry itself is destroyed after the
        // unlock.
        std::shared_ptr<CCachedItem> done;
        {
            // An entry cleared meanwhile may hold the item's last reference: hand it to the GUI thread.
            std::lock_guard lock(m_queueLock);
            // After a normal finish the item pointer has already been moved away and nothing is
            // left to do. An entry still queued for another rendering keeps its reference. Only an
            // entry that has left the queue, or was replaced by a new one for the same item, gives
            // its reference up here.
            const auto found = m_index.find(work.entry->item.get());
            const bool queued = found != m_index.end() && *found->second == work.entry;
            if (!queued && work.entry->item) m_releaseLater.push_back(std::move(work.entry->item));
            done = std::move(work.entry);
        }
    }
}

}  // namespace med
