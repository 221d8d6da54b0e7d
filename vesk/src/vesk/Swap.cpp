#include "vesk/Swap.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <set>
#include <vector>

#include "vesk/Callback.h"
#include "vesk/Exception.h"
#include "vesk/LogManager.h"
#include "vesk/MemoryBlock.h"
#include "vesk/MemoryStream.h"
#include "vesk/StreamAdapters.h"
#include "vesk/StreamManager.h"
#include "vesk/System.h"
#include "vesk/Time.h"
#include "vesk/UUID.h"
#include "vesk/win32/ThreadImpl.h"

namespace vesk {

namespace {
// Streams move int32 counts; blocks are written and read in pieces of this size.
constexpr int32_t kChunk = 1 << 20;

void logWarning(const String& text) {
    try {
        if (P<ILogManager> log = getGlobal<ILogManager>()) log->warning(String("vesk"), text);
    } catch (...) {
        // Logging must not stop the swapper.
    }
}
}  // namespace

// ---- CSingleFileSwapStorageManager

CSingleFileSwapStorageManager::CSwapStorageBlock::CSwapStorageBlock(int64_t size) : m_size(size < 0 ? 0 : size) {}

CSingleFileSwapStorageManager::CSwapStorageBlock::~CSwapStorageBlock() {
    try {
        deleteFile();
    } catch (...) {
        // A file that cannot be deleted stays behind in the private folder.
    }
}

void CSingleFileSwapStorageManager::CSwapStorageBlock::deleteFile() {
    if (!m_uri) return;
    P<IURI> uri = std::move(m_uri);
    P<ISystem> system = getGlobal<ISystem>();
    if (system->fileExists(uri.get())) system->deleteFile(uri.get());
}

void CSingleFileSwapStorageManager::CSwapStorageBlock::read(void* buffer) {
    if (!m_uri) throw CError(String("uri was not initialized"));
    P<IInStream> in = openInStream(*m_uri, 1);
    auto* out = static_cast<uint8_t*>(buffer);
    for (int64_t done = 0; done < m_size;) {
        const int32_t n = int32_t(std::min<int64_t>(kChunk, m_size - done));
        in->readFully(out + done, n);
        done += n;
    }
    in->close();
}

void CSingleFileSwapStorageManager::CSwapStorageBlock::write(const void* buffer) {
    // Every write goes to a new file; the old one is let go first.
    deleteFile();
    P<ISystem> system = getGlobal<ISystem>();
    P<IURI> uri = system->createTempFile(String("tvlswap_"), String(".swp"));
    try {
        P<IOutStream> out = openOutStream(*uri, 0, 2, false);
        const auto* in = static_cast<const uint8_t*>(buffer);
        for (int64_t done = 0; done < m_size;) {
            const int32_t n = int32_t(std::min<int64_t>(kChunk, m_size - done));
            out->write(in + done, n);
            done += n;
        }
        out->flush();
        out->close();
    } catch (...) {
        system->deleteFile(uri.get());
        throw;
    }
    m_uri = uri;
}

P<ISwapStorageBlock> CSingleFileSwapStorageManager::createBlock(int64_t size) {
    return create<CSwapStorageBlock>(size);
}

// ---- CDynamicMemoryObjectSwapper

CDynamicMemoryObjectSwapper::CCachedObject::CCachedObject(uint64_t k, IDynamicMemoryObject* o, int64_t registered)
    : key(k), object(P<IDynamicMemoryObject>::share(o)), registrationTime(registered) {}

namespace {

// Swappers whose thread runs. The process stops them at exit before the globals they use go: the
// handler is registered when the first thread starts, after those globals were made, so it runs before
// they are destroyed (a swap-out during the exit handlers read freed strings).
std::mutex& runningLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::set<CDynamicMemoryObjectSwapper*>& runningSwappers() {
    static auto* swappers = new std::set<CDynamicMemoryObjectSwapper*>;
    return *swappers;
}

void stopRunningSwappers() {
    std::vector<CDynamicMemoryObjectSwapper*> swappers;
    {
        std::lock_guard<std::mutex> lock(runningLock());
        swappers.assign(runningSwappers().begin(), runningSwappers().end());
    }
    for (CDynamicMemoryObjectSwapper* swapper : swappers) swapper->stop();
}

}  // namespace

CDynamicMemoryObjectSwapper::CDynamicMemoryObjectSwapper(const P<ISwapStorageManager>& storage)
    : m_listLock(createMutex()),
      m_swapLock(createMutex()),
      m_queueLock(createMutex()),
      m_stopSignal(createSignal()),
      m_finishedSignal(createSignal()),
      m_storage(storage ? storage : P<ISwapStorageManager>(create<CSingleFileSwapStorageManager>())) {
    m_stopSignal->reset();
    m_finishedSignal->reset();
}

CDynamicMemoryObjectSwapper::~CDynamicMemoryObjectSwapper() {
    stop();
    m_storage.reset();
    m_queue.clear();
    m_objects.clear();
}

int64_t CDynamicMemoryObjectSwapper::now() { return getGlobal<ITimeManager>()->now(); }

void CDynamicMemoryObjectSwapper::setSwapOutDelay(int32_t milliseconds) {
    CMutexLock lock(m_listLock);
    m_delay = milliseconds;
}

int32_t CDynamicMemoryObjectSwapper::getSwapOutDelay() {
    CMutexLock lock(m_listLock);
    return m_delay;
}

void CDynamicMemoryObjectSwapper::setStopped(bool stopped) {
    CMutexLock lock(m_listLock);
    m_stopped = stopped;
}

uint64_t CDynamicMemoryObjectSwapper::addObject(IDynamicMemoryObject* object, bool swapNow) {
    if (!object) throw CInvalidArgError(String("object"), String("CDynamicMemoryObjectSwapper::addObject"), this);
    CMutexLock lock(m_listLock);
    if (!m_thread && !m_stopped) {
        {
            std::lock_guard<std::mutex> running(runningLock());
            runningSwappers().insert(this);
        }
        static std::once_flag atExit;
        std::call_once(atExit, [] { std::atexit(stopRunningSwappers); });
        m_thread = createThread(makeMemberCallback(this, &CDynamicMemoryObjectSwapper::run, false));
    }
    const uint64_t key = getGlobal<IUniqueNumberGenerator>()->getUniqueNumber();
    P<CCachedObject> cached = create<CCachedObject>(key, object, now());
    m_objects.push_back(cached);
    if (swapNow) {
        CMutexLock queueLock(m_queueLock);
        m_queue.push_back(cached);
    }
    return key;
}

bool CDynamicMemoryObjectSwapper::queueIsEmpty() {
    CMutexLock lock(m_queueLock);
    return m_queue.empty();
}

P<CDynamicMemoryObjectSwapper::CCachedObject> CDynamicMemoryObjectSwapper::takeQueued() {
    CMutexLock lock(m_queueLock);
    if (m_queue.empty()) return nullptr;
    P<CCachedObject> last = m_queue.back();
    m_queue.pop_back();
    return last;
}

void CDynamicMemoryObjectSwapper::run() {
    while (!m_stopSignal->isSet()) {
        if (queueIsEmpty()) {
            {
                CMutexLock lock(m_listLock);
                const int64_t time = now();
                for (const P<CCachedObject>& cached : m_objects) {
                    if (cached->swapped || time - cached->registrationTime <= int64_t(m_delay)) continue;
                    CMutexLock queueLock(m_queueLock);
                    if (std::find(m_queue.begin(), m_queue.end(), cached) == m_queue.end()) m_queue.push_back(cached);
                }
            }
            if (queueIsEmpty()) {
                // Waiting on the stop signal lets stop() end the pause at once.
                m_stopSignal->wait(100);
                continue;
            }
        }
        while (!queueIsEmpty() && !m_stopSignal->isSet()) {
            CMutexLock swapLock(m_swapLock);
            P<CCachedObject> cached = takeQueued();
            if (!cached || cached->swapped) continue;
            // One object's failure leaves that object in memory and the loop running.
            try {
                swapOut(cached.get());
            } catch (const CException& e) {
                logWarning(String("Swapping out an object failed: ") + e.getText());
            } catch (const std::exception& e) {
                logWarning(String("Swapping out an object failed: ") + String::fromStdString(e.what()));
            }
        }
    }
    m_finishedSignal->set();
}

void CDynamicMemoryObjectSwapper::swapOut(CCachedObject* cached) {
    P<CMemoryIOStream> memory = create<CMemoryIOStream>();
    cached->object->swapOut(static_cast<IOutStream*>(memory.get()));
    // The bytes stay in memory until the file holds all of them; a failed write gives them back.
    P<IMemoryBlock> bytes = memory->getBlock();
    try {
        P<ISwapStorageBlock> block = m_storage->createBlock(bytes->getSize());
        block->write(bytes->getData());
        CMutexLock lock(m_listLock);
        cached->block = block;
        cached->swapped = true;
    } catch (...) {
        {
            CMutexLock lock(m_listLock);
            ++m_failures;
            // Wait a full delay before trying this object again.
            cached->registrationTime = now();
        }
        P<CMemoryIOStream> back = create<CMemoryIOStream>(bytes);
        cached->object->swapIn(static_cast<IInStream*>(back.get()));
        throw;
    }
}

void CDynamicMemoryObjectSwapper::swapIn(CCachedObject* cached) {
    const int64_t size = cached->block->getSize();
    if (size > std::numeric_limits<int32_t>::max()) throw std::bad_alloc();
    P<CMemoryBlock> bytes = create<CMemoryBlock>(int32_t(size));
    cached->block->read(bytes->getData());
    P<CMemoryIOStream> in = create<CMemoryIOStream>(bytes);
    cached->object->swapIn(static_cast<IInStream*>(in.get()));
    cached->swapped = false;
    cached->block.reset();
}

P<IDynamicMemoryObject> CDynamicMemoryObjectSwapper::retrieveObject(uint64_t key) {
    CMutexLock swapLock(m_swapLock);
    CMutexLock lock(m_listLock);
    auto it = std::find_if(m_objects.begin(), m_objects.end(), [&](const P<CCachedObject>& c) { return c->key == key; });
    if (it == m_objects.end())
        throw CError(String("CDynamicMemoryObjectSwapper::retrieveObject could not find object for key"));
    P<CCachedObject> cached = *it;
    {
        CMutexLock queueLock(m_queueLock);
        m_queue.erase(std::remove(m_queue.begin(), m_queue.end(), cached), m_queue.end());
    }
    // Swapped in before it leaves the list, so a failed read leaves the object registered.
    if (cached->swapped) swapIn(cached.get());
    m_objects.erase(std::find(m_objects.begin(), m_objects.end(), cached));
    return cached->object;
}

void CDynamicMemoryObjectSwapper::removeObject(uint64_t key) {
    CMutexLock swapLock(m_swapLock);
    CMutexLock lock(m_listLock);
    auto it = std::find_if(m_objects.begin(), m_objects.end(), [&](const P<CCachedObject>& c) { return c->key == key; });
    if (it == m_objects.end()) return;
    P<CCachedObject> cached = *it;
    {
        CMutexLock queueLock(m_queueLock);
        m_queue.erase(std::remove(m_queue.begin(), m_queue.end(), cached), m_queue.end());
    }
    m_objects.erase(it);
}

void CDynamicMemoryObjectSwapper::stop() {
    {
        std::lock_guard<std::mutex> running(runningLock());
        runningSwappers().erase(this);
    }
    m_stopSignal->set();
    P<IThread> thread;
    {
        CMutexLock lock(m_listLock);
        thread = std::move(m_thread);
        m_stopped = true;
    }
    if (thread && !m_finishedSignal->isSet()) thread->join(0);
}

bool CDynamicMemoryObjectSwapper::isSwappedOut(uint64_t key) {
    CMutexLock lock(m_listLock);
    for (const P<CCachedObject>& cached : m_objects)
        if (cached->key == key) return cached->swapped;
    return false;
}

int32_t CDynamicMemoryObjectSwapper::getFailureCount() {
    CMutexLock lock(m_listLock);
    return m_failures;
}

void createDynamicMemoryObjectSwapper(P<IDynamicMemoryObjectSwapper>& out) {
    out = create<CDynamicMemoryObjectSwapper>();
}

}  // namespace vesk

VESK_DEFINE_GLOBAL(vesk::IDynamicMemoryObjectSwapper, vesk::createDynamicMemoryObjectSwapper)
