/*
 * Shows moving previews of movies: worker threads build the engine's frame extractors, and the
 * animation copies their frames into bitmaps to be painted. Playing starts a worker, which hands
 * its extractor back through a small shared link that outlives the animation. A generation number,
 * raised by every play and stop, lets a late result be recognised and refused. Until an extractor
 * has arrived, or after a failure, painting falls back to a still picture. Shutting the workers
 * down sets a stop flag and joins all threads.
 */
#include "authed/data/Preview.h"

#include <cstring>

#include "authed/data/Elements.h"
#include "authed/data/Error.h"
#include "graphics/Xml.h"

namespace authed::data {

namespace ix = moviedisc::infilexml;

namespace {

// The disc engine binding of the program.
class CBindingEngine : public vesk::CObject, public virtual IPreviewEngine {
public:
    EngineRef<moviedisc::IContext> createContext(int32_t flags) override {
        return vesk::getGlobal<moviedisc::handler::CMovieDiscHandler>()->createContext(flags);
    }
    EngineRef<moviedisc::IMessage> createMessage(int32_t kind) override {
        return vesk::getGlobal<moviedisc::handler::CMovieDiscHandler>()->createMessage(kind);
    }
    EngineRef<moviedisc::IAnimationExtractor> getAnimationExtractor(const RenderParameters& block,
                                                                     moviedisc::IContext* context, int32_t a,
                                                                     int32_t b) override {
        return vesk::getGlobal<moviedisc::handler::CMovieDiscHandler>()->getAnimationExtractor(&block, context, a, b,
                                                                                              nullptr);
    }
};

std::mutex& engineLock() {
    static std::mutex lock;
    return lock;
}

// Callers must hold engineLock() while they use the returned reference.
vesk::P<IPreviewEngine>& engineSlot() {
    static vesk::P<IPreviewEngine> engine;
    return engine;
}

}  // namespace

// Setting null makes the next getPreviewEngine() create the program's own binding again.
void setPreviewEngine(const vesk::P<IPreviewEngine>& engine) {
    std::lock_guard<std::mutex> lock(engineLock());
    engineSlot() = engine;
}

vesk::P<IPreviewEngine> getPreviewEngine() {
    std::lock_guard<std::mutex> lock(engineLock());
    if (!engineSlot()) engineSlot() = vesk::create<CBindingEngine>();
    return engineSlot();
}

// ---- workers

CPreviewWorkers& CPreviewWorkers::get() {
    // Never deleted, so no static destructor takes the list away while threads may still be using
    // it at exit.
    static CPreviewWorkers* workers = new CPreviewWorkers();
    return *workers;
}

// The caller must hold m_lock. A worker sets done under that same lock as its last step, so once
// done is seen here the join is short and cannot wait for a lock this thread holds.
void CPreviewWorkers::reap() {
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (it->done && it->thread.joinable()) {
            it->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
}

void CPreviewWorkers::start(std::function<void(const std::atomic<bool>& stop)> work) {
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_shutdown) {
        // After shutdown the work runs on the calling thread with the stop flag set. The lock is
        // released first, because the work may call start() itself and the mutex is not recursive.
        lock.unlock();
        work(m_stop);
        return;
    }
    reap();
    m_workers.emplace_back();
    // The pointer stays valid while other workers come and go, because list nodes do not move, not
    // even when shutdown() splices them into another list.
    CWorker* worker = &m_workers.back();
    // The thread is assigned while m_lock is held, and the worker needs that lock to set done, so
    // nobody sees a finished worker without its thread.
    worker->thread = std::thread([this, worker, work = std::move(work)] {
        try {
            // An exception that left a thread's function would end the program, so it stops here.
            work(m_stop);
        } catch (...) {
        }
        std::lock_guard<std::mutex> done(m_lock);
        worker->done = true;
        m_changed.notify_all();
    });
}

// Also waits for workers started in the meantime. It must not be called from a worker, whose own
// done flag would never be set.
void CPreviewWorkers::waitIdle() {
    std::unique_lock<std::mutex> lock(m_lock);
    m_changed.wait(lock, [&] {
        for (const CWorker& worker : m_workers)
            if (!worker.done) return false;
        return true;
    });
    reap();
}

void CPreviewWorkers::shutdown() {
    std::list<CWorker> workers;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_shutdown = true;
        m_stop = true;
    }
    // A worker that is still starting may add itself to the list: join until none is left.
    while (true) {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_workers.empty()) break;
            workers.splice(workers.end(), m_workers);
        }
        // Joined without the lock, since a worker needs it to finish; joining while holding it
        // would block both for ever.
        for (CWorker& worker : workers)
            if (worker.thread.joinable()) worker.thread.join();
        workers.clear();
    }
}

int CPreviewWorkers::running() {
    std::lock_guard<std::mutex> lock(m_lock);
    int count = 0;
    // Finished workers that have not been joined yet do not count.
    for (const CWorker& worker : m_workers) count += worker.done ? 0 : 1;
    return count;
}

// ---- the animation

CMovieAnimation::CMovieAnimation() { m_link->target = this; }

CMovieAnimation::CMovieAnimation(int width, const wxBitmap* fallback, bool fileMovie, const RenderParameters& block,
                                 const vesk::P<ix::CInfile>& infile, int frameWidth, int frameHeight, double startTime,
                                 int scaleMode)
    : m_startTime(startTime),
      m_width(width),
      m_frameWidth(frameWidth),
      m_frameHeight(frameHeight),
      m_fileMovie(fileMovie),
      m_block(block),
      m_infile(infile),
      m_scaleMode(scaleMode) {
    m_link->target = this;
    if (fallback && fallback->IsOk()) m_fallback = *fallback;
    // The block only points to its texts. They are copied and the pointers moved to the copies, so
    // the animation does not depend on the caller's strings. Null pointers stay null, and the
    // order of the six fields must match the list in play().
    const char** texts[6] = {&m_block.infile, &m_block.baseUri, &m_block.resources[0], &m_block.resources[1],
                             &m_block.resources[2], &m_block.resources[3]};
    for (int i = 0; i < 6; ++i) {
        if (!*texts[i]) continue;
        m_texts[i] = *texts[i];
        *texts[i] = m_texts[i].c_str();
    }
}

CMovieAnimation::~CMovieAnimation() {
    {
        // Waits for a worker that is just handing over its extractor; later ones find a null
        // target and leave the animation alone.
        std::lock_guard<std::mutex> cut(m_link->lock);
        m_link->target = nullptr;
    }
    // The last reference can go on the GUI thread: an extractor still held is released on a worker.
    if (m_extractor) releaseOnWorker(std::move(m_extractor));
}

void CMovieAnimation::releaseOnWorker(EngineRef<moviedisc::IAnimationExtractor> extractor) {
    if (!extractor) return;
    // A std::function can be copied, and each copy would hold a reference of its own. The shared
    // holder leaves one reference to drop, and that happens inside the work.
    auto held = std::make_shared<EngineRef<moviedisc::IAnimationExtractor>>(std::move(extractor));
    CPreviewWorkers::get().start([held](const std::atomic<bool>&) {
        try {
            *held = nullptr;
        } catch (...) {
            CError dropped = CError::fromCurrentException();
        }
    });
}

void CMovieAnimation::play() {
    m_frameInterval = -1;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    vesk::P<IPreviewEngine> engine = getPreviewEngine();
    EngineRef<moviedisc::IContext> context = engine->createContext(2);
    if (m_infile) {
        // The embedded infiles are registered before the worker asks for an extractor with this
        // context.
        for (int32_t i = 0; i < m_infile->getEmbeddedInfileCount(); ++i) {
            vesk::P<ix::CInfile> embedded = m_infile->getEmbeddedInfile(i);
            const std::string id = embedded->getId().toStdString();
            const std::string text = embedded->getVideoText().toStdString();
            context->registerInfile(id.c_str(), text.c_str());
        }
    }
    context->setFileMovie(m_fileMovie);
    // If this play gets number 5, a stop makes it 6 and the next play 7, so the worker that
    // arrives with 5 is refused.
    const uint64_t generation = ++m_generation;
    // The worker holds the link and not the animation, which may be destroyed while the extractor
    // is still being built.
    std::shared_ptr<CLink> link = m_link;
    const RenderParameters block = m_block;
    const double start = m_startTime;
    // The block's texts live in the animation; the worker keeps its own copies.
    auto texts = std::make_shared<std::vector<std::string>>(std::begin(m_texts), std::end(m_texts));
    CPreviewWorkers::get().start([link, engine, context, block, texts, start, generation](const std::atomic<bool>& stop) {
        EngineRef<moviedisc::IAnimationExtractor> extractor;
        try {
            RenderParameters request = block;
            const char** fields[6] = {&request.infile, &request.baseUri, &request.resources[0], &request.resources[1],
                                      &request.resources[2], &request.resources[3]};
            for (int i = 0; i < 6; ++i)
                if (*fields[i]) *fields[i] = (*texts)[size_t(i)].c_str();
            extractor = engine->getAnimationExtractor(request, context.get(), 1, 0);
            // Seeking happens before the hand-over, so the GUI never waits for it and the preview
            // begins at the chapter.
            if (!stop && start > 0 && extractor) {
                extractor->seek(start, 1);
                extractor->stepAfterSeek();
            }
        } catch (...) {
            CError dropped = CError::fromCurrentException();
            // A failure is passed on as a null extractor, which onExtractorReady() treats as a
            // stop.
            extractor = nullptr;
        }
        if (!stop) {
            // Held during the whole call, so the destructor cannot finish while the animation is
            // in use here.
            std::lock_guard<std::mutex> guard(link->lock);
            if (link->target) link->target->onExtractorReady(extractor, generation);
        }
        extractor = nullptr;
    });
}

void CMovieAnimation::onExtractorReady(const EngineRef<moviedisc::IAnimationExtractor>& extractor, uint64_t generation) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // A stop or a newer play came first: this extractor is not taken (it goes with the worker).
    if (generation != m_generation) return;
    if (!extractor) {
        // stop() locks m_mutex again, which works because the mutex is recursive.
        stop();
        return;
    }
    try {
        if (m_fileMovie) extractor->setRate(0.5);
        if (EngineRef<moviedisc::IMessage> message = getPreviewEngine()->createMessage(1)) extractor->handle(message.get());
        m_frameWidth = extractor->getWidth();
        m_frameHeight = extractor->getHeight();
    } catch (...) {
        CError dropped = CError::fromCurrentException();
        stop();
        return;
    }
    // Four bytes a pixel, with negative sizes taken as 0. The buffer starts as zeros until the
    // first frame is copied.
    m_pixels.assign(size_t(std::max(m_frameWidth, 0)) * size_t(std::max(m_frameHeight, 0)) * 4, 0);
    m_pixelsChanged = true;
    // Set last, since isPlaying() goes by it. If an earlier play's extractor was still running,
    // its reference is dropped here, on the worker.
    m_extractor = extractor;
}

void CMovieAnimation::postEngineMessage() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_extractor) return;
    if (EngineRef<moviedisc::IMessage> message = getPreviewEngine()->createMessage(1)) m_extractor->handle(message.get());
}

// True only when a new frame was copied. False covers an extractor that is not there yet, no frame
// being due, and an engine failure, which also stops the animation.
bool CMovieAnimation::next() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_extractor) return false;
    bool available = false;
    double time = 0;
    try {
        available = m_extractor->isFrameAvailable();
        if (available) time = m_extractor->getFrameTime();
    } catch (...) {
        CError dropped = CError::fromCurrentException();
        stop();
        return false;
    }
    if (!available) return false;
    // Measured only while no interval is known: frames at 0.00 and 0.04 give 40.
    if (m_lastFrameTime > -1 && m_frameInterval < 0) m_frameInterval = (time - m_lastFrameTime) * 1000;
    m_lastFrameTime = time;
    return copyFrame();
}

// The caller must hold m_mutex and have checked that m_extractor is set.
bool CMovieAnimation::copyFrame() {
    try {
        void* pixels = nullptr;
        int32_t stride = 0;
        const int32_t width = m_extractor->getWidth(), height = m_extractor->getHeight();
        // The engine may change its frame size: the picture follows, rows never run past either buffer.
        if (width != m_frameWidth || height != m_frameHeight) {
            m_frameWidth = std::max(width, 0);
            m_frameHeight = std::max(height, 0);
            m_pixels.assign(size_t(m_frameWidth) * size_t(m_frameHeight) * 4, 0);
        }
        // A width of 600 needs a stride of at least 2400 bytes; with less, the row copy would read
        // past the row. The refused frame is still reported as taken, like a copied one.
        if (!m_extractor->lockFrame(&pixels, &stride) || !pixels || stride < m_frameWidth * 4) {
            m_extractor->frameTaken();
            return false;
        }
        // Rows are copied one by one because the stride may be larger than a row: with width 600
        // and stride 2432, row 1 is read at byte 2432 and written at byte 2400.
        const size_t row = size_t(m_frameWidth) * 4;
        for (int y = 0; y < m_frameHeight; ++y)
            std::memcpy(m_pixels.data() + row * size_t(y), static_cast<const unsigned char*>(pixels) + size_t(stride) * size_t(y), row);
        m_extractor->frameTaken();
        m_pixelsChanged = true;
        return true;
    } catch (...) {
        CError dropped = CError::fromCurrentException();
        stop();
        return false;
    }
}

// The bitmap belongs to the animation, and the pointer holds only until the next changed frame is
// converted or stop() is called. Conversion waits until somebody asks, so frames that are never
// shown cost only their copy.
wxBitmap* CMovieAnimation::getCurrentFrame() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_extractor) return nullptr;
    if (m_pixelsChanged || !m_frame) {
        m_pixelsChanged = false;
        if (m_frameWidth <= 0 || m_frameHeight <= 0) return nullptr;
        wxImage image(m_frameWidth, m_frameHeight, false);
        image.InitAlpha();
        unsigned char* rgb = image.GetData();
        unsigned char* alpha = image.GetAlpha();
        for (size_t k = 0, n = size_t(m_frameWidth) * size_t(m_frameHeight); k < n; ++k) {
            // The engine's pixels are blue, green, red and a fourth byte, while wxImage wants red
            // first and alpha apart. The fourth byte is ignored and every pixel made opaque.
            rgb[3 * k] = m_pixels[4 * k + 2];
            rgb[3 * k + 1] = m_pixels[4 * k + 1];
            rgb[3 * k + 2] = m_pixels[4 * k];
            alpha[k] = 255;
        }
        m_frame = std::make_unique<wxBitmap>(image, 32);
    }
    return m_frame.get();
}

// -1 until an extractor is there, even though the constructor was given a frame size.
int CMovieAnimation::getWidth() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_extractor ? m_frameWidth : -1;
}

int CMovieAnimation::getHeight() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_extractor ? m_frameHeight : -1;
}

bool CMovieAnimation::isPlaying() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return bool(m_extractor);
}

void CMovieAnimation::stop() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Raised even when nothing plays yet, which cancels a play whose worker is still building its
    // extractor.
    ++m_generation;
    // Handed to a worker, because stop() may be called on the GUI thread. Pointers from
    // getCurrentFrame() are invalid after the reset below.
    if (m_extractor) releaseOnWorker(std::move(m_extractor));
    m_extractor = nullptr;
    m_frame.reset();
    m_pixels.clear();
}

void CMovieAnimation::writeXml(wxXmlNode* node, graphics::IResourceOutputStore*) { graphics::xml::writeInt(node, "max-width", m_width); }

void CMovieAnimation::readXml(wxXmlNode* node, graphics::IResourceInputStore*) { graphics::xml::readInt(node, "max-width", &m_width); }

void CMovieAnimation::paint(graphics::TEffectGraphicsContext* gc, const graphics::CRectD& rect) {
    // While playing, a frame without a usable size gives null, and then nothing is drawn.
    wxBitmap* picture = isPlaying() ? getCurrentFrame() : &m_fallback;
    if (picture && picture->IsOk()) drawScaledPicture(gc, *picture, rect, m_scaleMode);
}

// ---- the movie image's preview

vesk::P<graphics::animation::IAnimation> CGraphicMovieImage::createAnimation(int width, int height) {
    m_preview = nullptr;
    if (!m_movie) return nullptr;
    // Each side is settled by itself: the requested size, else the movie's, else 600. A request of
    // 0 for a movie 720 wide gives 720.
    if (width <= 0) width = m_movie->getWidth();
    if (height <= 0) height = m_movie->getHeight();
    if (width <= 0) width = 600;
    if (height <= 0) height = 600;
    // Stays 0 for chapter 0 and for a chapter number past the end, so the preview then starts at
    // the beginning without a seek.
    double chapterTime = 0;
    if (m_chapter > 0 && size_t(m_chapter) < m_movie->getChapters().size())
        chapterTime = m_movie->getChapters()[size_t(m_chapter)]->getTimestamp();
    const bool fileMovie = m_movie->isFileMovie();
    vesk::P<ix::CInfile> pass = m_movie->createPassInfile(0);
    RenderParameters block{};
    m_movie->getRenderParameters(block, 0, width, height);
    // The block still points to texts held elsewhere, which the constructor copies. Nothing plays
    // yet: the caller has to call play() on the result.
    m_preview = vesk::create<CMovieAnimation>(width, m_movie->getLargeThumbnail(), fileMovie, block, pass,
                                              m_movie->getWidth(), m_movie->getHeight(), chapterTime, m_scaleMode);
    return m_preview;
}

}  // namespace authed::data
