/*
 * Runs a plug-in's sources and formats in a separate slave process behind the interfaces the
 * program uses for local ones. CEncapsulatedSource creates its slave in open, CEncapsulatedFormat
 * at the first call that needs it; both then forward calls to the slave's objects, mostly through
 * slaveCall, with m_lock held. With prefetching on, bufferThread fetches pictures ahead into
 * m_queue, which m_queueLock guards, and leaves its errors there for the reader to raise. Where
 * both locks are held, m_lock is taken first. CPluginModuleBoxed hands out these wrappers, and
 * CKMFPluginBoxed answers questions about a plug-in through a handler made for that one question.
 */
#include "kmf2/slave/Encapsulated.h"

#include <chrono>
#include <algorithm>
#include <cstring>
#include <exception>

#include "vesk/Callback.h"

namespace kmf2::common {

namespace {

constexpr int32_t kBelowNormal = kSlavePriority;
constexpr uint32_t kAboveNormalThread = 4;

// The cut to 32 bits wraps after about 49.7 days. Differences in uint32_t stay right across the
// wrap: 5 - 4294967290 gives 11.
uint32_t tickCount() {
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

vesk::String uriText(const vesk::IURI* uri) { return uri ? uri->toString() : vesk::String::makeEmpty(); }

// Hands the slave's log to the context's log at the log's own level.
void mergeLog(IKMFContext* context, const vesk::String& text) {
    if (text.isNull() || text.isEmpty()) return;
    // Without a context or a log manager the text is dropped.
    if (vesk::P<ILogManager> log = context ? context->getLogManager() : nullptr) log->logXmlText(log->getLevel(), text);
}

}  // namespace

// ---- source

CEncapsulatedSource::CEncapsulatedSource(IKMFContext* context, const vesk::String& pluginName, const vesk::IURI* uri,
                                         int32_t types, const SSourceParams* params)
    : m_context(vesk::P<IKMFContext>::share(context)),
      m_pluginName(pluginName),
      m_types(types),
      m_uri(uri ? uri->clone() : nullptr) {
    // All three holders share the one lock.
    m_lock = vesk::createMutex();
    m_source.setLock(m_lock);
    m_video.setLock(m_lock);
    m_audio.setLock(m_lock);
    // Without params from the caller the slave gets zeros, apart from what open sets.
    std::memset(static_cast<void*>(&m_params), 0, sizeof m_params);
    if (params) m_params = *params;
}

// The thread uses this object, so it must have ended before a member goes. A destructor must not
// throw, hence the empty catch.
CEncapsulatedSource::~CEncapsulatedSource() {
    try {
        stopPrefetching();
    } catch (...) {
    }
    // The slave's objects are let go while the handler they came from still exists.
    m_source.reset();
    m_video.reset();
    m_audio.reset();
    m_slave.reset();
    std::lock_guard<std::mutex> lock(m_queueLock);
    m_queue.clear();
}

void CEncapsulatedSource::crashCheck() {
    if (m_slave) m_slave->checkForSlaveError(true);
}

// Lets the handler guard the call while there is one and otherwise makes it directly. The result
// type is that of the call, so it serves calls with and without a value.
template <class F>
auto CEncapsulatedSource::slaveCall(F&& call) -> decltype(call()) {
    return m_slave ? m_slave->guard(std::forward<F>(call)) : call();
}

bool CEncapsulatedSource::isOpened() {
    vesk::CMutexLock lock(m_lock);
    // A missing or disconnected slave means not opened, without a question sent to it.
    if (!m_slave || !m_slave->isConnected() || !m_source.get()) return false;
    return slaveCall([&] { return m_source.get()->isOpened(); });
}

void CEncapsulatedSource::open() {
    vesk::CMutexLock lock(m_lock);
    // True on the first open and again after close, which drops the handler. A second open in a
    // row keeps the slave and the source it has.
    if (!m_slave) {
        m_slave = vesk::create<CSlaveHandler>(m_context.get(), m_pluginName, kBelowNormal);
        m_slave->setFile(m_uri.get(), false);
        // Set after the constructor copied the caller's parameters, so it overrides their value.
        m_params.bKeepOpened = 1;
        vesk::P<ISource> source;
        try {
            source = m_slave->getPluginClient()->tryCreateSource(m_uri.get(), m_types, false, &m_params);
        } catch (...) {
            // Without this the next open would find a handler but no source, and would not try to
            // create one again.
            m_slave.reset();
            throw;
        }
        if (!source) {
            m_slave.reset();
            throw CKMFError(formatMessage("could not create source \"%s\" in slave", {uriText(m_uri.get())}));
        }
        m_source.set(source.get());
        // Video and audio are the same object seen through other interfaces; a source lacking one
        // leaves that holder empty.
        m_video.set(vesk::dynamicCast<IVideoSource>(source));
        // Kept apart from the holder so that getNextPicture and peekNextPictureTimestamp can test
        // it without waiting for m_lock.
        m_hasVideo = m_video.get() != nullptr;
        m_audio.set(vesk::dynamicCast<IAudioSource>(source));
        // Values set before open reached no source, so they are passed on now. A size goes over
        // only when both sides are at least 1.
        slaveCall([&] { source->setStartTime(m_startTime); });
        if (m_video.get() && m_maxWidth >= 1 && m_maxHeight >= 1)
            slaveCall([&] { m_video.get()->setMaxSize(m_maxWidth, m_maxHeight); });
    }
    if (!m_source.get()) throw CKMFError(formatMessage("source could not be created \"%s\"", {uriText(m_uri.get())}));
    {
        std::lock_guard<std::mutex> queueLock(m_queueLock);
        // Pictures left from an earlier opening would otherwise be handed out first.
        m_queue.clear();
        // An error of an earlier opening does not outlive it.
        m_pendingError.reset();
    }
    m_slave->checkForSlaveError(true);
    // The slave may have returned the source already open; then it is not opened twice.
    if (!slaveCall([&] { return m_source.get()->isOpened(); })) slaveCall([&] { m_source.get()->open(); });
    if (!m_slave->isConnected()) {
        // The slave's crash log says why; it may still be writing it.
        m_slave->checkAfterFailure();
        throw CKMFError(formatMessage("source could not be created - slave crashed after opening \"%s\"",
                                      {uriText(m_uri.get())}));
    }
    shareFrames();
    // Decided anew at each open. Without prefetching, no thread runs and each picture is fetched
    // when it is asked for.
    m_prefetching = m_context && m_context->getSwitchA();
    if (!m_thread && m_prefetching) {
        m_stop = vesk::createSignal();
        m_stop->reset();
        m_request = vesk::createSignal();
        // Starts out set, so that the thread fills the queue before the first reader comes.
        m_request->set();
        {
            std::lock_guard<std::mutex> queueLock(m_queueLock);
            // Left true by an earlier thread, it would end a reader's wait at once with an empty
            // queue.
            m_threadEnded = false;
        }
        m_thread = vesk::createThread(vesk::makeMemberCallback(this, &CEncapsulatedSource::bufferThread, false));
        m_thread->setPriority(kAboveNormalThread);
    }
    // Takes m_lock again while this method holds it, so the mutex has to let one thread lock it
    // more than once.
    checkSlave();
}

void CEncapsulatedSource::shareFrames() {
    auto* client = vesk::dynamicCast<CSourceClient>(m_source.get());
    // Without pictures there is nothing to put into shared slots.
    if (!client || !m_video.get()) return;
    // The handler checked that its pipe's peer is the slave it started, and the slave checks us back.
    client->offerSharedFrames([context = m_context, uri = uriText(m_uri.get())](const std::string& why) {
        // The function owns copies of the context and the text, so it does not depend on this
        // source still being there.
        if (vesk::P<ILogManager> log = context ? context->getLogManager() : nullptr)
            log->log(1, formatMessage("pictures of \"%s\" cross the slave's pipe whole: %s",
                                      {uri, vesk::String::fromStdString(why)}));
    });
}

bool CEncapsulatedSource::sharesFrames() {
    vesk::CMutexLock lock(m_lock);
    auto* client = vesk::dynamicCast<CSourceClient>(m_source.get());
    return client && client->sharesFrames();
}

// Must be called without m_lock: the thread needs that lock to finish a fetch, and the join would
// wait for it in vain. close therefore calls this before it locks.
void CEncapsulatedSource::stopPrefetching() {
    if (!m_thread) return;
    // Stop is set before the request, because the thread tests it right after the request has
    // woken it.
    m_stop->set();
    m_request->set();
    bool joined = false;
    try {
        joined = m_thread->join(kStopWaitMs);
    } catch (const vesk::CException&) {
        joined = false;
    }
    if (!joined) {
        // Stuck in a call to a hung slave: ending the slave ends the call.
        if (m_slave) m_slave->killSlave();
        m_thread->join(0);
    }
    // With m_thread empty, the next open starts a new thread.
    m_thread.reset();
    m_stop.reset();
}

void CEncapsulatedSource::close() {
    stopPrefetching();
    // Keeps the first failure while the clean-up goes on. It is thrown at the very end, so the
    // source is closed even when close raises.
    std::exception_ptr failure;
    try {
        checkSlave();
        crashCheck();
    } catch (const vesk::CException&) {
        failure = std::current_exception();
    }
    {
        std::lock_guard<std::mutex> queueLock(m_queueLock);
        m_queue.clear();
    }
    vesk::CMutexLock lock(m_lock);
    try {
        // A slave that is no longer connected is not asked to close; it is only cleaned up.
        if (m_source.get() && m_slave && m_slave->isConnected()) m_source.get()->close();
    } catch (const vesk::CException&) {
        if (!failure) failure = std::current_exception();
    }
    m_video.reset();
    m_hasVideo = false;
    m_audio.reset();
    m_source.reset();
    if (m_slave) {
        // Comes after the holders are empty, so nothing here can reach an object of the ended
        // slave.
        m_slave->killSlave();
        m_slave.reset();
    }
    if (failure) std::rethrow_exception(failure);
}

void CEncapsulatedSource::checkSlave(bool wait) {
    // The reader of prefetched pictures does not wait for a fetch that holds the lock.
    if (wait) {
        m_lock->lock();
    } else if (!m_lock->tryLock(0)) {
        // Another thread holds the lock, most likely in a long fetch. Then only the crash check is
        // made, and the log waits for a later call.
        crashCheck();
        return;
    }
    // The lock was taken by hand on either branch; this gives it back on each return and also when
    // a call below raises.
    struct Unlock {
        vesk::IMutex* lock;
        ~Unlock() { lock->unlock(); }
    } unlock{m_lock.get()};
    if (m_slave) {
        m_slave->checkForSlaveError(true);
        if (!m_slave->isConnected()) return;
    }
    const uint32_t now = tickCount();
    if (!m_source.get() || now - m_lastLogPull <= kLogPullMs) return;
    // Noted before the log is asked for, so a failing request is not repeated on the very next
    // call.
    m_lastLogPull = now;
    if (auto* server = vesk::dynamicCast<ISourceServer>(m_source.get()))
        mergeLog(m_context.get(), slaveCall([&] { return server->getLog(); }));
}

void CEncapsulatedSource::skipToTime(double timestamp) {
    vesk::CMutexLock lock(m_lock);
    if (!m_source.get()) return;
    // The slave moves first, with m_lock held, so no fetch can run between the move and the new
    // generation.
    slaveCall([&] { m_source.get()->skipToTime(timestamp); });
    if (m_prefetching) {
        std::lock_guard<std::mutex> queueLock(m_queueLock);
        m_queue.clear();
        // A fetch finished just before the skip has noted the old number, say 4. It finds 5 when
        // it wants to queue its picture, and drops it.
        ++m_generation;
        // The emptied queue needs filling again from the new position.
        if (m_request) m_request->set();
    }
}

double CEncapsulatedSource::getDuration() {
    // Asked of the slave once; a negative value counts as unknown and is asked for again. The -1
    // for a missing source is not stored.
    if (m_duration >= 0.0) return m_duration;
    vesk::CMutexLock lock(m_lock);
    if (!m_source.get()) return -1.0;
    m_duration = slaveCall([&] { return m_source.get()->getDuration(); });
    return m_duration;
}

int32_t CEncapsulatedSource::getBufferStatus() {
    vesk::CMutexLock lock(m_lock);
    if (!m_source.get()) return 100;
    return slaveCall([&] { return m_source.get()->getBufferStatus(); });
}

bool CEncapsulatedSource::isEOF() {
    vesk::CMutexLock lock(m_lock);
    // Nothing can come from a missing source, so a reading loop ends here instead of going round
    // for ever.
    if (!m_source.get()) return true;
    return slaveCall([&] { return m_source.get()->isEOF(); });
}

void CEncapsulatedSource::setStartTime(double startTime) {
    // Stored in any case, so that an open that creates the source later can pass it on.
    m_startTime = startTime;
    vesk::CMutexLock lock(m_lock);
    if (m_source.get()) slaveCall([&] { m_source.get()->setStartTime(startTime); });
}

bool CEncapsulatedSource::isLicenceFree() {
    vesk::CMutexLock lock(m_lock);
    // There is no honest default for this question, so a missing source is an error here, unlike
    // in the getters around it.
    if (!m_source.get()) throw CKMFError(formatMessage("source could not be created \"%s\"", {uriText(m_uri.get())}));
    return slaveCall([&] { return m_source.get()->isLicenceFree(); });
}

void CEncapsulatedSource::setMaxSize(int32_t width, int32_t height) {
    m_maxWidth = width;
    m_maxHeight = height;
    vesk::CMutexLock lock(m_lock);
    if (m_video.get()) slaveCall([&] { m_video.get()->setMaxSize(width, height); });
}

// One helper for several integer getters, which differ only in the member they ask. A negative
// stored value means not asked yet: after an answer of 1920, later calls return 1920 without the
// lock or the slave.
int32_t CEncapsulatedSource::videoValue(int32_t& stored, int32_t (IVideoSource::*ask)()) {
    if (stored >= 0) return stored;
    vesk::CMutexLock lock(m_lock);
    // Only what the slave said is kept: asked before open, the answer is 0 for now.
    if (!m_video.get()) return 0;
    stored = slaveCall([&] { return (m_video.get()->*ask)(); });
    return stored;
}

double CEncapsulatedSource::getFrameDuration() {
    // Only a duration above zero counts as known; otherwise the slave is asked each time.
    if (m_frameDuration > 0.0) return m_frameDuration;
    vesk::CMutexLock lock(m_lock);
    if (!m_video.get()) return 0.0;
    m_frameDuration = slaveCall([&] { return m_video.get()->getFrameDuration(); });
    return m_frameDuration;
}

void CEncapsulatedSource::raisePending() {
    vesk::P<vesk::CException> pending;
    {
        std::lock_guard<std::mutex> queueLock(m_queueLock);
        // Copied out under the lock, so that the slower check of the slave below runs without
        // blocking the thread.
        pending = m_pendingError;
    }
    if (!pending) return;
    // The prefetch call failed because the slave died: say so.
    if (m_slave) m_slave->checkAfterFailure();
    // The stored error is not cleared, so each later read raises it again until open resets it.
    // What is thrown is a new exception with the same text and type.
    throw vesk::CException(pending->getText(), pending->getType());
}

void CEncapsulatedSource::waitForPrefetchedPicture() {
    std::unique_lock<std::mutex> lock(m_queueLock);
    const bool ready = m_queueChanged.wait_for(lock, std::chrono::milliseconds(kPrefetchWaitMs), [this] {
        // An error and the end of the thread count as well, since no picture would follow and the
        // reader would sit out the whole time limit.
        return !m_queue.empty() || m_pendingError || m_threadEnded;
    });
    if (!ready) throw vesk::CError(vesk::String(u"CEncapsulatedSource: timeout while prefetching image"));
}

double CEncapsulatedSource::peekNextPictureTimestamp() {
    if (!m_hasVideo) return 0.0;
    if (!m_prefetching || !m_thread) {
        vesk::CMutexLock lock(m_lock);
        if (!m_video.get()) return 0.0;
        return slaveCall([&] { return m_video.get()->peekNextPictureTimestamp(); });
    }
    // Called on both sides of the wait: before it to fail at once, after it because an error also
    // ends the wait. An error thus goes ahead of pictures still in the queue.
    raisePending();
    waitForPrefetchedPicture();
    raisePending();
    crashCheck();
    std::lock_guard<std::mutex> queueLock(m_queueLock);
    // The end of the source has no next time stamp.
    if (m_queue.empty() || !m_queue.front()) return -1.0;
    // Only looks at the picture, which stays in the queue for getNextPicture.
    return m_queue.front()->getTimestamp();
}

vesk::P<IKMFPicture> CEncapsulatedSource::getNextPicture() {
    if (!m_hasVideo) return nullptr;
    // Decided once, so that the check of the slave and the way the picture is read agree.
    const bool prefetched = m_prefetching && m_thread;
    checkSlave(!prefetched);
    raisePending();
    if (prefetched) {
        waitForPrefetchedPicture();
        raisePending();
        crashCheck();
        std::lock_guard<std::mutex> queueLock(m_queueLock);
        // Reached when the thread ended without leaving a picture or an error.
        if (m_queue.empty()) throw vesk::CError(vesk::String(u"CEncapsulatedSource: timeout while prefetching image"));
        // May be null: the thread queues a null picture at the end of the source, and the reader
        // gets it as the usual sign that nothing follows.
        vesk::P<IKMFPicture> picture = m_queue.front();
        m_queue.pop_front();
        // There is room for one more now, which the thread may be waiting for.
        m_request->set();
        return picture;
    }
    vesk::CMutexLock lock(m_lock);
    if (!m_video.get()) return nullptr;
    return slaveCall([&] { return m_video.get()->getNextPicture(); });
}

void CEncapsulatedSource::bufferThread() {
    // Its destructor runs on every way out of the thread, so a waiting reader learns at once that
    // no more will come.
    struct Ended {
        CEncapsulatedSource* source;
        ~Ended() {
            {
                std::lock_guard<std::mutex> lock(source->m_queueLock);
                source->m_threadEnded = true;
            }
            source->m_queueChanged.notify_all();
        }
    } ended{this};
    {
        // open holds m_lock until it returns, so a new thread waits here until the opening is
        // complete.
        vesk::CMutexLock lock(m_lock);
        if (!m_video.get()) return;
    }
    for (;;) {
        if (m_stop->isSet()) return;
        // The limit of a second bounds the sleep, so stop is looked at even without a request.
        const bool requested = m_request->wait(1000);
        if (m_stop->isSet()) return;
        {
            std::lock_guard<std::mutex> lock(m_queueLock);
            // Under the queue lock, so that a reader's request cannot slip between the test and the reset.
            if (!requested || m_queue.size() > 2) {
                // Up to three pictures are kept ahead. With three queued the request is reset and
                // the thread rests; a reader taking one leaves two and sets it again.
                m_request->reset();
                continue;
            }
        }
        vesk::P<vesk::CException> error;
        try {
            vesk::P<IKMFPicture> picture;
            uint64_t generation;
            {
                // Only m_lock is held during the fetch, not the queue's lock, so readers can take
                // finished pictures meanwhile.
                vesk::CMutexLock lock(m_lock);
                IVideoSource* video = m_video.get();
                if (!video) return;
                // Read under m_lock, which skipToTime holds while it changes the number, so it
                // fits the position the picture comes from.
                generation = m_generation;
                picture = video->isEOF() ? nullptr : video->getNextPicture();
            }
            {
                std::lock_guard<std::mutex> lock(m_queueLock);
                // A picture from before a skip belongs to the old position.
                if (generation == m_generation) m_queue.push_back(picture);
                // Tested again after the push, so that a full queue does not cost another round of
                // the loop.
                if (m_queue.size() > 2) m_request->reset();
            }
            m_queueChanged.notify_all();
        } catch (const vesk::CException& e) {
            // The caught object ends with its handler, so a copy is kept for the reader's thread.
            error = e.clone();
        } catch (const std::exception& e) {
            error = vesk::adopt<vesk::CException>(new vesk::CError(
                vesk::String::fromStdString(e.what()), vesk::String(u"std::exception in CEncapsulatedSource")));
        } catch (...) {
            // An exception that left the thread could not reach the reader, so each kind becomes a
            // stored error.
            error = vesk::adopt<vesk::CException>(new vesk::CError(
                vesk::String(u"unknown exception in buffering thread"), vesk::String(u"CEncapsulatedSource")));
        }
        if (error) {
            {
                std::lock_guard<std::mutex> lock(m_queueLock);
                // Stored before the return sets m_threadEnded, so a reader woken by the end
                // already finds the reason.
                m_pendingError = error;
            }
            m_stop->set();
            return;
        }
    }
}

vesk::P<IAudioStreamInfos> CEncapsulatedSource::getAudioStreamInfos() {
    vesk::CMutexLock lock(m_lock);
    if (!m_audio.get()) return nullptr;
    return slaveCall([&] { return m_audio.get()->getAudioStreamInfos(); });
}

void CEncapsulatedSource::setAudioStream(int32_t index) {
    vesk::CMutexLock lock(m_lock);
    if (m_audio.get()) slaveCall([&] { m_audio.get()->setAudioStream(index); });
}

vesk::P<audio::IAudioChunk> CEncapsulatedSource::getNextAudioChunk() {
    // Done before the lock is taken below, since it may raise the slave's failure or merge its log
    // first.
    checkSlave();
    vesk::CMutexLock lock(m_lock);
    // A source without audio gives null rather than an error.
    if (!m_audio.get()) return nullptr;
    return slaveCall([&] { return m_audio.get()->getNextAudioChunk(); });
}

// ---- format

CEncapsulatedFormat::CEncapsulatedFormat(IKMFContext* context, const vesk::String& pluginName, const vesk::IURI* uri,
                                         int32_t types, const SFormatParams* params)
    : m_lock(vesk::createMutex()),
      m_types(types),
      m_context(vesk::P<IKMFContext>::share(context)),
      m_uri(uri ? uri->clone() : nullptr),
      m_pluginName(pluginName) {
    // All three holders share the one lock.
    m_format.setLock(m_lock);
    m_video.setLock(m_lock);
    m_audio.setLock(m_lock);
    std::memset(static_cast<void*>(&m_params), 0, sizeof m_params);
    if (params) {
        // Copies no more than both sides know. If our struct had 40 bytes and the caller gave 24,
        // the last 16 would stay zero; a size of 0 or less copies nothing.
        const size_t given = params->nSize > 0 ? std::min(size_t(params->nSize), sizeof m_params) : 0;
        std::memcpy(static_cast<void*>(&m_params), params, given);
    }
    // The whole struct is filled now, so it states our size and not the caller's.
    m_params.nSize = int32_t(sizeof m_params);
}

CEncapsulatedFormat::~CEncapsulatedFormat() {
    m_format.reset();
    m_video.reset();
    m_audio.reset();
    // Ending the handler sends "Quit": the slave finishes the file before it ends.
    m_slave.reset();
}

void CEncapsulatedFormat::crashCheck() {
    if (m_slave) m_slave->checkForSlaveError(true);
}

template <class F>
auto CEncapsulatedFormat::slaveCall(F&& call) -> decltype(call()) {
    return m_slave ? m_slave->guard(std::forward<F>(call)) : call();
}

// The methods that need the slave's format call this first, and only the first call does the work.
// Creation is put off until then, so a format that is merely constructed starts nothing.
void CEncapsulatedFormat::createFormatInSlave() {
    vesk::CMutexLock lock(m_lock);
    if (!m_slave) {
        m_slave = takeSlaveHandler(m_context.get(), m_pluginName, kBelowNormal);
        m_slave->setFile(m_uri.get(), true);
        vesk::P<IFormat> format = m_slave->getPluginClient()->tryCreateFormat(m_uri.get(), m_types, true, &m_params);
        // The handler stays in place after this, so a later call does not try again but fails at
        // the test at the end.
        if (!format) throw CKMFError(formatMessage("could not create format \"%s\" in slave", {uriText(m_uri.get())}));
        // The handler checked that its pipe's peer is the slave it started, and the slave checks us back.
        if (auto* client = vesk::dynamicCast<CFormatClient>(format.get()))
            client->shareFrames([process = m_slave->getProcess()] { return process && !process->hasExited(); });
        m_format.set(format.get());
        m_video.set(vesk::dynamicCast<IVideoFormat>(format));
        m_audio.set(vesk::dynamicCast<IAudioFormat>(format));
    }
    if (!m_format.get()) throw CKMFError(formatMessage("format could not be created \"%s\"", {uriText(m_uri.get())}));
}

// Skips the round trip when the last one was less than kLogPullMs ago, unless force is set.
// Callers such as writeFrame already hold m_lock, so it has to allow being taken twice by one
// thread.
void CEncapsulatedFormat::checkSlave(bool force) {
    vesk::CMutexLock lock(m_lock);
    const uint32_t now = tickCount();
    if (!m_format.get() || (!force && now - m_lastLogPull <= kLogPullMs)) return;
    m_lastLogPull = now;
    // The reply also carries the first failure of the writes since the last one.
    if (auto* server = vesk::dynamicCast<IFormatServer>(m_format.get()))
        mergeLog(m_context.get(), slaveCall([&] { return server->getLog(); }));
}

bool CEncapsulatedFormat::isOpened() {
    // Does not create the format just to say that it is not open.
    if (!m_slave || !m_format.get()) return false;
    return slaveCall([&] { return m_format.get()->isOpened(); });
}

void CEncapsulatedFormat::open() {
    createFormatInSlave();
    slaveCall([&] { m_format.get()->open(); });
    // Open gets no reply: this round trip brings its failure.
    checkSlave(true);
}

// Unlike the other calls it does not create the format, so closing one that was never used starts
// no slave.
void CEncapsulatedFormat::close() {
    std::exception_ptr failure;
    try {
        // A failure that is already waiting is collected before the close, so that it is the one
        // reported.
        checkSlave();
        crashCheck();
    } catch (const vesk::CException&) {
        failure = std::current_exception();
    }
    vesk::CMutexLock lock(m_lock);
    try {
        if (m_format.get() && m_slave && m_slave->isConnected()) {
            slaveCall([&] { m_format.get()->close(); });
            // Close gets no reply; a failing write or close shows in this round trip.
            checkSlave(true);
        }
    } catch (const vesk::CException&) {
        // The earlier failure wins, as the later one may only follow from it.
        if (!failure) failure = std::current_exception();
    }
    m_format.reset();
    m_video.reset();
    m_audio.reset();
    // After the holders, as in the destructor. The next call that needs the format creates a new
    // slave.
    m_slave.reset();
    if (failure) std::rethrow_exception(failure);
}

bool CEncapsulatedFormat::isLicenceFree() {
    // Can start the slave by itself, where the source's method of the same name raises before
    // open.
    createFormatInSlave();
    vesk::CMutexLock lock(m_lock);
    return slaveCall([&] { return m_format.get()->isLicenceFree(); });
}

int64_t CEncapsulatedFormat::getEstimatedSizeBytes(double duration) {
    createFormatInSlave();
    vesk::CMutexLock lock(m_lock);
    return slaveCall([&] { return m_format.get()->getEstimatedSizeBytes(duration); });
}

void CEncapsulatedFormat::writeFrame(const vesk::P<IKMFPicture>& picture) {
    createFormatInSlave();
    vesk::CMutexLock lock(m_lock);
    if (!m_video.get()) throw CKMFError(formatMessage("format \"%s\" takes no pictures", {uriText(m_uri.get())}));
    slaveCall([&] { m_video.get()->writeFrame(picture); });
    // Not forced, so a failed write may show only some pictures later, or at the latest in the
    // forced round trip of close.
    checkSlave();
}

int32_t CEncapsulatedFormat::getWantedImageType() {
    createFormatInSlave();
    vesk::CMutexLock lock(m_lock);
    // Without video the answer is 0, while writeFrame raises.
    if (!m_video.get()) return 0;
    return slaveCall([&] { return m_video.get()->getWantedImageType(); });
}

void CEncapsulatedFormat::setAudioQuality(double quality) {
    createFormatInSlave();
    vesk::CMutexLock lock(m_lock);
    // A format without audio ignores settings like this one; only the attempt to write a chunk is
    // an error.
    if (m_audio.get()) slaveCall([&] { m_audio.get()->setAudioQuality(quality); });
}

void CEncapsulatedFormat::setAudioBitRate(int32_t nominal, int32_t minimum, int32_t maximum) {
    createFormatInSlave();
    vesk::CMutexLock lock(m_lock);
    if (m_audio.get()) slaveCall([&] { m_audio.get()->setAudioBitRate(nominal, minimum, maximum); });
}

void CEncapsulatedFormat::writeAudioChunk(const vesk::P<audio::IAudioChunk>& chunk) {
    createFormatInSlave();
    vesk::CMutexLock lock(m_lock);
    if (!m_audio.get()) throw CKMFError(formatMessage("format \"%s\" takes no audio", {uriText(m_uri.get())}));
    slaveCall([&] { m_audio.get()->writeAudioChunk(chunk); });
    // As with pictures, this is where failures of earlier chunks come back.
    checkSlave();
}

// ---- boxed plug-ins

CPluginModuleBoxed::CPluginModuleBoxed(IKMFContext* context, const vesk::String& pluginName)
    : m_context(vesk::P<IKMFContext>::share(context)), m_pluginName(pluginName) {}

// Each question makes a new CKMFPluginBoxed and with it a new handler; nothing is kept for the
// next, so callers that ask often should keep the answer.
int32_t CPluginModuleBoxed::getValidTypes() {
    return vesk::create<CKMFPluginBoxed>(m_context.get(), m_pluginName)->getValidTypes();
}

vesk::P<IPluginExtensions> CPluginModuleBoxed::getValidExtensions(int32_t types) {
    return vesk::create<CKMFPluginBoxed>(m_context.get(), m_pluginName)->getValidExtensions(types);
}

// Returns a wrapper without asking the plug-in, so a URI it cannot read shows only as an error
// from open and not as null here. The unnamed flag has no effect.
vesk::P<ISource> CPluginModuleBoxed::tryCreateSource(const vesk::IURI* uri, int32_t types, bool,
                                                     const SSourceParams* params) {
    return vesk::create<CEncapsulatedSource>(m_context.get(), m_pluginName, uri, types, params);
}

// The same holds for formats: the first call that needs the slave raises when the plug-in refuses
// the URI.
vesk::P<IFormat> CPluginModuleBoxed::tryCreateFormat(const vesk::IURI* uri, int32_t types, bool,
                                                     const SFormatParams* params) {
    return vesk::create<CEncapsulatedFormat>(m_context.get(), m_pluginName, uri, types, params);
}

CKMFPluginBoxed::CKMFPluginBoxed(IKMFContext* context, const vesk::String& pluginName)
    : m_context(vesk::P<IKMFContext>::share(context)), m_pluginName(pluginName) {}

vesk::String CKMFPluginBoxed::getPluginName() {
    // The handler lives just for this call and goes when the method returns, after the answer has
    // been read.
    vesk::P<CSlaveHandler> slave = vesk::create<CSlaveHandler>(m_context.get(), m_pluginName, kBelowNormal);
    return slave->getPluginClient()->getPluginName();
}

int32_t CKMFPluginBoxed::getValidTypes() {
    vesk::P<CSlaveHandler> slave = vesk::create<CSlaveHandler>(m_context.get(), m_pluginName, kBelowNormal);
    return slave->getPluginClient()->getValidTypes();
}

vesk::P<IPluginExtensions> CKMFPluginBoxed::getValidExtensions(int32_t types) {
    vesk::P<CSlaveHandler> slave = vesk::create<CSlaveHandler>(m_context.get(), m_pluginName, kBelowNormal);
    return slave->getPluginClient()->getValidExtensions(types);
}

}  // namespace kmf2::common
