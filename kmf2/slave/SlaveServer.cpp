/*
 * Answers the program's calls inside the slave process. A loop reads one call at a time from the
 * pipe and runs the procedure registered for it: first those of the plug-in, then, once the
 * plug-in has made a source or format, those of that object. Calls without a reply keep their
 * first error, and a later call that has a reply raises it. For video-only requests a second
 * thread decodes a few pictures ahead, and a lock with four flags decides which thread may use the
 * source. Pictures are made in, or copied into, slots shared with the program where possible, and
 * cross the pipe whole otherwise.
 */
#include "kmf2/slave/SlaveServer.h"

#include "kmf2/common/PluginModule.h"

#include <utility>

namespace kmf2::common {

namespace {

// Runs inside the call being served, so it only sets a flag; serveOne sees the flag once that call
// is done and ends the loop.
class CQuitProc : public vesk::CRemoteVoid {
public:
    explicit CQuitProc(CSlaveServer* slave) : vesk::CRemoteVoid(vesk::String(u"Quit")), m_slave(slave) {}
    void execute() override { m_slave->quit(); }

private:
    CSlaveServer* m_slave;
};

// The program's slots a source's pictures are made in while this thread decodes for the program.
thread_local CDecodedFrameWriter* t_lender = nullptr;

// Sets the lender for the current thread and puts the previous one back on leaving, also when the
// decode throws. The lender is thread-local, so the serving thread and the read-ahead thread each
// need a scope of their own.
class CLendingScope {
public:
    explicit CLendingScope(CDecodedFrameWriter* writer) : m_saved(t_lender) { t_lender = writer; }
    ~CLendingScope() { t_lender = m_saved; }
    CLendingScope(const CLendingScope&) = delete;
    CLendingScope& operator=(const CLendingScope&) = delete;

private:
    CDecodedFrameWriter* m_saved;
};

// The slave's memory for plug-ins: a block the size of a picture asked for while a source decodes for the
// program lies in one of the program's slots, so the picture is made where the program reads it.
class CSlotLendingMemory : public vesk::CObject, public virtual vesk::IMemoryManager {
public:
    explicit CSlotLendingMemory(vesk::IMemoryManager* inner) : m_inner(vesk::P<vesk::IMemoryManager>::share(inner)) {}

    // With slots of 8,000,000 bytes, a request must exceed 2,000,000 bytes to be lent one; exactly
    // a quarter is not enough. The product is taken in 64 bits because size times 4 can overflow
    // an int32_t. When no slot can be lent, the request falls through to the ordinary memory.
    vesk::P<vesk::IMemoryBlock> getBlock(int32_t size) override {
        // Smaller blocks are no pictures of this size; the slots are kept for those.
        if (CDecodedFrameWriter* writer = t_lender; writer && int64_t(size) * 4 > writer->slotBytes())
            if (vesk::P<vesk::IMemoryBlock> block = writer->lend(size)) return block;
        if (m_inner) return m_inner->getBlock(size);
        return vesk::create<vesk::CMemoryBlock>(size);
    }
    void purge() override {
        if (m_inner) m_inner->purge();
    }
    uint64_t getCachedBytes() override { return m_inner ? m_inner->getCachedBytes() : 0; }

private:
    vesk::P<vesk::IMemoryManager> m_inner;
};

// Without a context or log manager the message is dropped, as there is nobody left to tell.
void logError(IKMFContext* context, const char* what, const vesk::CException& error) {
    vesk::P<ILogManager> log = context ? context->getLogManager() : nullptr;
    if (log) log->log(0, formatMessage("kmf2_slave: %s: %s", {vesk::String(what), error.getText()}));
}

}  // namespace

vesk::String takeLogText(IKMFContext* context) {
    vesk::P<ILogManager> log = context ? context->getLogManager() : nullptr;
    if (!log) return vesk::String::makeEmpty();
    vesk::String text = log->getXml();
    log->clear();
    return text.isNull() ? vesk::String::makeEmpty() : text;
}

// The kept error is cleared before the throw, so the call after this one starts clean. The local
// reference keeps the error alive while its text and type are copied into the exception that
// answers the call.
void CPendingError::raise() {
    if (!m_error) return;
    vesk::P<vesk::CException> error = m_error;
    m_error.reset();
    throw vesk::CRemoteException(error->getText(), error->getType());
}

// ---- plug-in

CPluginServer::CPluginServer(CSlaveServer* slave, IKMFContext* context, IKMFPlugin* plugin)
    : m_slave(slave),
      m_context(vesk::P<IKMFContext>::share(context)),
      m_plugin(vesk::P<IKMFPlugin>::share(plugin)) {}

vesk::String CPluginServer::getLog() { return takeLogText(m_context.get()); }

// A null list from the plug-in is replaced by a new list object, so the caller gets an object
// either way.
vesk::P<IPluginExtensions> CPluginServer::getValidExtensions(int32_t types) {
    vesk::P<IPluginExtensions> list = m_plugin->getValidExtensions(types);
    if (list) return list;
    return vesk::create<CPluginExtensions>();
}

// When the plug-in declines, null is returned and its procedures stay registered, so the program
// can try again. On success the pipe is switched to the new source's procedures while this call is
// still being answered.
vesk::P<ISource> CPluginServer::tryCreateSource(const vesk::IURI* uri, int32_t types, bool dontCloseAfterTesting,
                                                const SSourceParams* params) {
    vesk::P<ISource> source = m_plugin->tryCreateSource(uri, types, dontCloseAfterTesting, params);
    if (!source) return nullptr;
    // A request for video alone gives true; video together with audio gives false, which turns the
    // read-ahead off.
    const bool videoOnly = (types & kTypeVideoSource) && !(types & kTypeAudioSource);
    vesk::P<CSourceServer> server = vesk::create<CSourceServer>(m_context.get(), source.get(), videoOnly);
    m_slave->serveSource(server);
    return server;
}

// Works as tryCreateSource does, with a format server and no read-ahead.
vesk::P<IFormat> CPluginServer::tryCreateFormat(const vesk::IURI* uri, int32_t types, bool dontCloseAfterTesting,
                                                const SFormatParams* params) {
    vesk::P<IFormat> format = m_plugin->tryCreateFormat(uri, types, dontCloseAfterTesting, params);
    if (!format) return nullptr;
    vesk::P<CFormatServer> server = vesk::create<CFormatServer>(m_context.get(), format.get());
    m_slave->serveFormat(server);
    return server;
}

// ---- source

CSourceServer::CSourceServer(IKMFContext* context, ISource* source, bool readAhead)
    : m_context(vesk::P<IKMFContext>::share(context)), m_source(vesk::P<ISource>::share(source)) {
    // Either cast gives null when the source lacks that side; the methods below test for this and
    // answer with null or zero values, or do nothing.
    m_video = vesk::P<IVideoSource>::share(vesk::dynamicCast<IVideoSource>(source));
    m_audio = vesk::P<IAudioSource>::share(vesk::dynamicCast<IAudioSource>(source));
    m_readAhead = readAhead && m_video;
}

// drop() first waits for a running decode to end. The stop flag is then set under the lock, so the
// thread cannot miss it between testing its condition and going to sleep, and the join comes
// before the members it uses are destroyed.
CSourceServer::~CSourceServer() {
    drop();
    if (m_aheadThread.joinable()) {
        {
            std::lock_guard lock(m_aheadLock);
            m_aheadStop = true;
        }
        m_aheadChanged.notify_all();
        m_aheadThread.join();
    }
}

// Permission is withdrawn before the wait, otherwise the thread could start another decode as soon
// as the current one ends. Takes m_aheadLock itself, so a caller must not hold it. Returns at once
// when no decode is running.
void CSourceServer::settle() {
    std::unique_lock lock(m_aheadLock);
    m_aheadAllowed = false;
    m_aheadChanged.wait(lock, [this] { return !m_aheadBusy; });
}

// The lock is free for a moment between the two steps, but nothing can be queued then, because
// settle() has withdrawn the permission. Clearing m_aheadEnded lets the read-ahead start again
// from the new position.
void CSourceServer::drop() {
    settle();
    std::lock_guard lock(m_aheadLock);
    m_ahead.clear();
    m_aheadEnded = false;
}

// Does nothing while an end or error is still queued, since decoding past it makes no sense until
// the program has seen it. The thread is started on first need and then kept until the destructor.
void CSourceServer::resume() {
    {
        std::lock_guard lock(m_aheadLock);
        if (m_aheadEnded) return;
        m_aheadAllowed = true;
        if (!m_aheadThread.joinable()) m_aheadThread = std::thread([this] { aheadThread(); });
    }
    m_aheadChanged.notify_all();
}

void CSourceServer::aheadThread() {
    std::unique_lock lock(m_aheadLock);
    for (;;) {
        // Only this thread adds to the queue, so it holds at most kAhead entries: with two
        // waiting, one more is decoded, and then the thread sleeps until one is taken.
        m_aheadChanged.wait(lock, [this] {
            return m_aheadStop || (m_aheadAllowed && !m_aheadEnded && m_ahead.size() < kAhead);
        });
        if (m_aheadStop) return;
        m_aheadBusy = true;
        // The raw pointer stays valid during the decode, because shareFrames calls settle() before
        // it replaces the writer.
        CDecodedFrameWriter* writer = m_writer.get();
        // Decoding runs without the lock, so the serving thread can take queued pictures
        // meanwhile; m_aheadBusy marks the source as in use.
        lock.unlock();
        SAhead next;
        try {
            CLendingScope lending(writer);
            next.picture = m_video->getNextPicture();
        } catch (...) {
            // An exception leaving a thread function would end the process, so it is queued and
            // rethrown by the getNextPicture that reaches it.
            next.error = std::current_exception();
        }
        lock.lock();
        m_aheadBusy = false;
        // Both the end and an error leave the picture null, and both stop the read-ahead.
        if (!next.picture) m_aheadEnded = true;
        m_ahead.push_back(std::move(next));
        // Wakes a settle() waiting for the decode to end as well as an awaitAhead() waiting for a
        // picture.
        m_aheadChanged.notify_all();
    }
}

vesk::P<IKMFPicture> CSourceServer::carrier(const vesk::P<IKMFPicture>& picture) {
    vesk::IMemoryManager* memory = m_context ? m_context->getMemoryManager().get() : nullptr;
    // A picture made in a slot goes as it is; any other is copied into one here, while the read-ahead
    // decodes the next picture.
    int64_t slot = m_writer ? m_writer->placeOf(picture.get()) : -1;
    // A negative slot means that the picture lies in none; if put() also gives a negative one, the
    // picture is sent whole.
    if (m_writer && slot < 0) slot = m_writer->put(picture.get());
    if (slot >= 0) return vesk::adopt<IKMFPicture>(new CKMFPictureRemote(picture.get(), memory, m_writer.get(), slot));
    return vesk::adopt<IKMFPicture>(new CKMFPictureRemote(picture.get(), memory));
}

// Leaves a kept error to the call it answers.
bool CSourceServer::shareFrames(int32_t fd, int64_t inode, int32_t slots) {
    // The read-ahead thread may be decoding into the old writer's slots, so it must be idle before
    // that writer goes.
    settle();
    m_writer.reset();
    try {
        m_writer = std::make_unique<CDecodedFrameWriter>(fd, uint64_t(inode), slots);
    } catch (const vesk::CException& error) {
        if (vesk::P<ILogManager> log = m_context ? m_context->getLogManager() : nullptr)
            log->log(1, formatMessage("kmf2_slave: pictures cross the pipe whole: %s", {error.getText()}));
        // The writer is null from here on, so no slots are lent and carrier() sends pictures
        // whole; the source goes on working.
        return false;
    }
    return true;
}

// An open that fails drops the error an earlier call left, so the caller sees this one.
void CSourceServer::open() {
    drop();
    m_pending = CPendingError();
    m_pending.run([&] { m_source->open(); });
}

void CSourceServer::close() {
    drop();
    m_pending.run([&] { m_source->close(); });
}

// Pictures read ahead belong to the old position. With the queue emptied and the read-ahead
// halted, the next getNextPicture asks the source directly and then starts the read-ahead again.
void CSourceServer::skipToTime(double t) {
    drop();
    m_pending.run([&] { m_source->skipToTime(t); });
}

void CSourceServer::setStartTime(double t) {
    drop();
    m_pending.run([&] { m_source->setStartTime(t); });
}

void CSourceServer::setMaxSize(int32_t w, int32_t h) {
    drop();
    if (m_video) m_pending.run([&] { m_video->setMaxSize(w, h); });
}

// Call with the lock held; it is held again on return. Pictures left in the queue count even when
// the read-ahead is halted. False means an empty queue and no decode to wait for, so the caller
// has to release the lock, settle and ask the source itself.
bool CSourceServer::awaitAhead(std::unique_lock<std::mutex>& lock) {
    m_aheadChanged.wait(lock, [this] { return !m_ahead.empty() || !m_aheadAllowed || m_aheadEnded; });
    return !m_ahead.empty();
}

// The questions the program asks before each picture are answered from what was read ahead, without
// stopping the read-ahead.
bool CSourceServer::isEOF() {
    m_pending.raise();
    {
        // The inner block releases the lock before settle() takes the same mutex; holding it there
        // would deadlock. A queued end answers true, a queued picture false, and a queued error is
        // left for getNextPicture while the source is asked.
        std::unique_lock lock(m_aheadLock);
        if (awaitAhead(lock) && !m_ahead.front().error) return !m_ahead.front().picture;
    }
    settle();
    CLendingScope lending(m_writer.get());
    return m_source->isEOF();
}

double CSourceServer::peekNextPictureTimestamp() {
    m_pending.raise();
    if (!m_video) return 0.0;
    {
        std::unique_lock lock(m_aheadLock);
        // An end or error at the front has no timestamp, so the source is asked instead.
        if (awaitAhead(lock) && m_ahead.front().picture) return m_ahead.front().picture->getTimestamp();
    }
    settle();
    CLendingScope lending(m_writer.get());
    return m_video->peekNextPictureTimestamp();
}

// The first picture is decoded on the serving thread, and the read-ahead starts after it. If a
// call such as getWidth halts the read-ahead with two pictures queued, the next read takes the
// first of them and sets it going again.
vesk::P<IKMFPicture> CSourceServer::getNextPicture() {
    m_pending.raise();
    if (!m_video) return nullptr;
    vesk::P<IKMFPicture> picture;
    std::unique_lock lock(m_aheadLock);
    if (awaitAhead(lock)) {
        SAhead next = std::move(m_ahead.front());
        m_ahead.pop_front();
        // The end or an error read ahead: the next read asks the source again.
        if (!next.picture) m_aheadEnded = false;
        lock.unlock();
        m_aheadChanged.notify_all();
        // Rethrown on the serving thread, so the error answers the read that would have returned
        // this picture.
        if (next.error) std::rethrow_exception(next.error);
        picture = std::move(next.picture);
    } else {
        lock.unlock();
        settle();
        CLendingScope lending(m_writer.get());
        picture = m_video->getNextPicture();
    }
    if (!picture) return nullptr;
    // Comes before carrier(), so the next decode can run while this picture is copied into its
    // slot.
    if (m_readAhead) resume();
    return carrier(picture);
}

vesk::P<IAudioStreamInfos> CSourceServer::getAudioStreamInfos() {
    m_pending.raise();
    settle();
    return m_audio ? m_audio->getAudioStreamInfos() : nullptr;
}

void CSourceServer::setAudioStream(int32_t index) {
    drop();
    if (m_audio) m_pending.run([&] { m_audio->setAudioStream(index); });
}

// The chunk is wrapped in a carrier for the pipe; null passes through unchanged.
vesk::P<audio::IAudioChunk> CSourceServer::getNextAudioChunk() {
    m_pending.raise();
    settle();
    if (!m_audio) return nullptr;
    vesk::P<audio::IAudioChunk> chunk = m_audio->getNextAudioChunk();
    if (!chunk) return nullptr;
    return vesk::adopt<audio::IAudioChunk>(
        new audio::CAudioChunkRemote(m_context ? m_context->getMemoryManager().get() : nullptr, chunk.get()));
}

vesk::String CSourceServer::getLog() {
    m_pending.raise();
    settle();
    return takeLogText(m_context.get());
}

// The read-ahead has to stop before the source is closed under it.
void CSourceServer::finish() {
    drop();
    try {
        if (m_source->isOpened()) m_source->close();
    } catch (const vesk::CException& error) {
        logError(m_context.get(), "closing the source", error);
    }
}

// ---- format

CFormatServer::CFormatServer(IKMFContext* context, IFormat* format)
    : m_context(vesk::P<IKMFContext>::share(context)),
      m_format(vesk::P<IFormat>::share(format)),
      m_zeros(remote::StructKind<SFormatParams>::zeros()) {
    m_video = vesk::P<IVideoFormat>::share(vesk::dynamicCast<IVideoFormat>(format));
    m_audio = vesk::P<IAudioFormat>::share(vesk::dynamicCast<IAudioFormat>(format));
}

// Throws rather than returning null: in a call with a reply the error answers that call, in one
// without it is kept for the next that has one.
IVideoFormat* CFormatServer::video() {
    if (!m_video) throw CKMFError(vesk::String(u"the format takes no pictures"));
    return m_video.get();
}

IAudioFormat* CFormatServer::audio() {
    if (!m_audio) throw CKMFError(vesk::String(u"the format takes no audio"));
    return m_audio.get();
}

void CFormatServer::open() {
    m_pending = CPendingError();
    m_pending.run([&] { m_format->open(); });
}

// A failure here is kept and shows up at the next call that raises errors, such as isOpened or
// getLog.
void CFormatServer::close() { m_pending.run([&] { m_format->close(); }); }

// Does not return null: a format without video, or one that gives no parameters, is answered with
// the zeroed set held by this object.
SFormatParams* CFormatServer::getVideoParameter() {
    m_pending.raise();
    SFormatParams* params = m_video ? m_video->getVideoParameter() : nullptr;
    return params ? params : &m_zeros;
}

// A kept error does not stop later frames: each is still handed to the format, and only the first
// error is reported.
void CFormatServer::writeFrame(const vesk::P<IKMFPicture>& picture) {
    m_pending.run([&] {
        // The carrier arrives; the format gets the picture it carries.
        vesk::P<IKMFPicture> inner = picture;
        if (IKMFPictureRemote* carrier = vesk::dynamicCast<IKMFPictureRemote>(picture)) inner = carrier->getPicture();
        video()->writeFrame(inner);
    });
}

int32_t CFormatServer::getWantedImageType() { return ask([&] { return video()->getWantedImageType(); }); }
int32_t CFormatServer::getSampleRate() { return ask([&] { return audio()->getSampleRate(); }); }
int32_t CFormatServer::getChannelCount() { return ask([&] { return audio()->getChannelCount(); }); }
int32_t CFormatServer::getBytesPerSample() { return ask([&] { return audio()->getBytesPerSample(); }); }

void CFormatServer::setAudioQuality(double quality) {
    m_pending.run([&] { audio()->setAudioQuality(quality); });
}

void CFormatServer::setAudioBitRate(int32_t nominal, int32_t minimum, int32_t maximum) {
    m_pending.run([&] { audio()->setAudioBitRate(nominal, minimum, maximum); });
}

void CFormatServer::writeAudioChunk(const vesk::P<audio::IAudioChunk>& chunk) {
    m_pending.run([&] {
        vesk::P<audio::IAudioChunk> inner = chunk;
        // A chunk that is no carrier goes to the format as it came.
        if (auto* carrier = vesk::dynamicCast<audio::CAudioChunkRemote>(chunk)) inner = carrier->getInner();
        audio()->writeAudioChunk(inner);
    });
}

vesk::String CFormatServer::getLog() {
    m_pending.raise();
    return takeLogText(m_context.get());
}

void CFormatServer::finish() {
    try {
        if (m_format->isOpened()) m_format->close();
    } catch (const vesk::CException& error) {
        logError(m_context.get(), "closing the format", error);
    }
}

// ---- the service

CSlaveServer::CSlaveServer(const vesk::P<vesk::IInStream>& in, const vesk::P<vesk::IOutStream>& out,
                           IKMFContext* context, IKMFPlugin* plugin)
    : m_context(vesk::P<IKMFContext>::share(context)), m_endpoint(vesk::create<vesk::CRemoteStreamClient>(in, out)) {
    // Sources are made later, each taking the context's memory then.
    if (context && !vesk::dynamicCast<CSlotLendingMemory>(context->getMemoryManager().get()))
        context->setMemoryManager(vesk::create<CSlotLendingMemory>(context->getMemoryManager().get()).get());
    // Comes after the context's memory was wrapped, so the endpoint gets the wrapping manager.
    // Blocks asked for outside a lending scope still come from the inner memory.
    if (context && context->getMemoryManager()) m_endpoint->setMemoryManager(context->getMemoryManager());
    m_plugin = vesk::create<CPluginServer>(this, context, plugin);
    addPluginProcedures(m_endpoint.get(), m_plugin.get());
    m_endpoint->addProcedure(vesk::adopt<vesk::CRemoteProc>(new CQuitProc(this)));
}

// After run() the first step finds nothing left to close; it matters when serveOne was called
// directly.
CSlaveServer::~CSlaveServer() {
    finish();
    m_endpoint.reset();
}

// The member holds the reference, since the procedures are registered with a plain pointer.
void CSlaveServer::serveSource(const vesk::P<CSourceServer>& source) {
    removePluginProcedures(m_endpoint.get());
    m_source = source;
    addSourceProcedures(m_endpoint.get(), source.get());
}

void CSlaveServer::serveFormat(const vesk::P<CFormatServer>& format) {
    removePluginProcedures(m_endpoint.get());
    m_format = format;
    vesk::P<vesk::IMemoryManager> memory = m_context ? m_context->getMemoryManager() : nullptr;
    addFormatProcedures(m_endpoint.get(), format.get(), memory.get());
}

bool CSlaveServer::serveOne() {
    if (m_quit) return false;
    try {
        if (!m_endpoint->processNextCall()) return false;
        // Counts failures in a row, so one successful call starts the count again.
        m_failures = 0;
    } catch (const vesk::CFinishedError&) {
        return false;
    } catch (const vesk::CAbortedError&) {
        return false;
    } catch (const vesk::CException&) {
        // A failed function was answered with its error; a broken pipe ends the service.
        vesk::P<vesk::IInStream> in = m_endpoint->getInStream();
        // After 100 failures in a row serving still goes on; the next one makes the count 101 and
        // ends it. This bounds the loop when each call fails although the pipe looks intact.
        if (m_endpoint->isDisconnected() || in->isClosed() || in->isEndOfStream() || ++m_failures > 100) return false;
    }
    return !m_quit;
}

void CSlaveServer::run() {
    while (serveOne()) {
    }
    // Reached after a broken pipe as well as after "Quit", so an open source or format is closed
    // in both cases.
    finish();
}

// Dropping the references makes a second call do nothing.
void CSlaveServer::finish() {
    if (m_source) m_source->finish();
    if (m_format) m_format->finish();
    m_source.reset();
    m_format.reset();
}

}  // namespace kmf2::common
