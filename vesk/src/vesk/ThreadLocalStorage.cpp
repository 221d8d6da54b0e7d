#include "vesk/ThreadLocalStorage.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/String.h"

namespace vesk {

// ---- CThreadLocalStorageManager

CThreadLocalStorageManager::CThreadLocalStorageManager()
    : CThreadLocalStorageManager(getGlobal<ISimpleThreadLocalStorageFactory>(), getGlobal<IThreadManager>()) {}

CThreadLocalStorageManager::CThreadLocalStorageManager(const P<ISimpleThreadLocalStorageFactory>& slots,
                                                       const P<IThreadManager>& threads)
    : m_mutex(createMutex()), m_threads(threads) {
    // Threads here are not all started by the foundation, so every thread's end gives its record back.
    slots->createWithThreadExit(m_slot, &CThreadLocalStorageManager::onThreadExit);
}

CThreadLocalStorageManager::~CThreadLocalStorageManager() {
    for (ThreadRecord** list : {&m_records, &m_detached}) {
        while (ThreadRecord* record = *list) {
            *list = record->next;
            destroyRecord(record);
        }
    }
    delete[] m_freed;
    m_threads.reset();
    m_mutex.reset();
    // Deleting the slot also stops its thread-end calls for the records freed above.
    m_slot.reset();
}

void CThreadLocalStorageManager::onThreadExit(void* value) {
    auto* record = static_cast<ThreadRecord*>(value);
    CThreadLocalStorageManager* manager = record->manager;
    {
        CMutexLock lock(manager->m_mutex);
        manager->unlink(record);
    }
    destroyRecord(record);
}

void CThreadLocalStorageManager::unlink(ThreadRecord* record) {
    ThreadRecord** link = record->detached ? &m_detached : &m_records;
    for (; *link; link = &(*link)->next) {
        if (*link == record) {
            *link = record->next;
            record->next = nullptr;
            return;
        }
    }
}

void CThreadLocalStorageManager::destroyRecord(ThreadRecord* record) {
    // Taken out first: a releasing object may store into thread-local storage again.
    Entry* entries = record->entries;
    int count = record->entryCount;
    record->entries = nullptr;
    record->entryCount = 0;
    delete record;
    for (int i = 0; i < count; ++i)
        if (entries[i].object) entries[i].object->release();
    delete[] entries;
}

int CThreadLocalStorageManager::allocateIndex() {
    CMutexLock lock(m_mutex);
    int index = m_nextIndex++;
    if (index < m_freedCapacity) m_freed[index] = 0;
    return index;
}

void CThreadLocalStorageManager::freeIndex(int index) {
    std::vector<IBase*> released;
    {
        CMutexLock lock(m_mutex);
        if (index < 0 || index >= m_nextIndex) return;
        if (index < m_freedCapacity && m_freed[index]) return;
        for (ThreadRecord* list : {m_records, m_detached}) {
            for (ThreadRecord* record = list; record; record = record->next) {
                if (record->entryCount <= index) continue;
                Entry& entry = record->entries[index];
                if (entry.object) released.push_back(entry.object);
                entry.object = nullptr;
                entry.value = 0;
            }
        }
        if (index == m_nextIndex - 1) {
            m_nextIndex = index;
            while (m_nextIndex > 0 && m_nextIndex - 1 < m_freedCapacity && m_freed[m_nextIndex - 1]) {
                m_freed[m_nextIndex - 1] = 0;
                --m_nextIndex;
            }
        } else {
            if (index >= m_freedCapacity) {
                auto* marks = new uint8_t[size_t(m_nextIndex)]();
                if (m_freedCapacity > 0) std::memcpy(marks, m_freed, size_t(m_freedCapacity));
                delete[] m_freed;
                m_freed = marks;
                m_freedCapacity = m_nextIndex;
            }
            m_freed[index] = 1;
        }
    }
    for (IBase* object : released) object->release();
}

CThreadLocalStorageManager::ThreadRecord* CThreadLocalStorageManager::recordForWrite(int index) {
    if (index < 0) throw CInvalidArgError(String(u"negative index"), String(u"setValue"), this);
    auto* record = static_cast<ThreadRecord*>(m_slot->get());
    if (!record) {
        auto* fresh = new ThreadRecord();
        fresh->threadId = m_threads->getCurrentThreadId();
        fresh->manager = this;
        ThreadRecord* stale = nullptr;
        bool refused = false;
        {
            CMutexLock lock(m_mutex);
            // A record the slot does not hold could never be read back: the write would be lost unseen.
            if (!m_slot->set(fresh)) {
                refused = true;
            } else {
                // A record with our identifier belongs to an ended thread whose id came round again.
                for (ThreadRecord** link = &m_records; *link; link = &(*link)->next) {
                    if ((*link)->threadId == fresh->threadId) {
                        stale = *link;
                        *link = stale->next;
                        break;
                    }
                }
                fresh->next = m_records;
                m_records = fresh;
            }
        }
        if (refused) {
            delete fresh;
            throw std::bad_alloc();
        }
        if (stale) destroyRecord(stale);
        record = fresh;
    }
    if (record->entryCount <= index) {
        CMutexLock lock(m_mutex);
        int count = std::max(m_nextIndex, index + 1);
        auto* entries = new Entry[size_t(count)]();
        for (int i = 0; i < record->entryCount; ++i) entries[i] = record->entries[i];
        delete[] record->entries;
        record->entries = entries;
        record->entryCount = count;
    }
    return record;
}

void CThreadLocalStorageManager::setValue(int index, int32_t value) { recordForWrite(index)->entries[index].value = value; }

int32_t CThreadLocalStorageManager::getValue(int index) {
    auto* record = static_cast<ThreadRecord*>(m_slot->get());
    if (!record || index < 0 || index >= record->entryCount) return 0;
    return record->entries[index].value;
}

void CThreadLocalStorageManager::setObject(int index, IBase* object) {
    ThreadRecord* record = recordForWrite(index);
    if (object) object->addRef();
    IBase* old = record->entries[index].object;
    record->entries[index].object = object;
    // Last, since releasing may run code that stores again and moves the entries.
    if (old) old->release();
}

IBase* CThreadLocalStorageManager::getObject(int index) {
    auto* record = static_cast<ThreadRecord*>(m_slot->get());
    if (!record || index < 0 || index >= record->entryCount) return nullptr;
    return record->entries[index].object;
}

void CThreadLocalStorageManager::removeThreadRecord(uint64_t threadId) {
    uint64_t current = m_threads->getCurrentThreadId();
    if (threadId == kCurrentThread) threadId = current;
    ThreadRecord* found = nullptr;
    std::vector<IBase*> released;
    {
        CMutexLock lock(m_mutex);
        for (ThreadRecord** link = &m_records; *link; link = &(*link)->next) {
            if ((*link)->threadId == threadId) {
                found = *link;
                *link = found->next;
                found->next = nullptr;
                break;
            }
        }
        if (!found) return;
        // A slot that cannot be emptied still leads to the record: it is then kept like another thread's.
        const bool unreachable = threadId == current && (m_slot->get() != found || m_slot->set(nullptr));
        if (!unreachable) {
            // The thread may still reach the record through its slot: empty it, free it at its end.
            for (int i = 0; i < found->entryCount; ++i) {
                if (found->entries[i].object) released.push_back(found->entries[i].object);
                found->entries[i] = Entry();
            }
            found->detached = true;
            found->next = m_detached;
            m_detached = found;
            found = nullptr;
        }
    }
    if (found) destroyRecord(found);
    for (IBase* object : released) object->release();
}

int CThreadLocalStorageManager::getNextIndex() {
    CMutexLock lock(m_mutex);
    return m_nextIndex;
}

int CThreadLocalStorageManager::getRecordCount() {
    CMutexLock lock(m_mutex);
    int count = 0;
    for (ThreadRecord* record = m_records; record; record = record->next) ++count;
    return count;
}

// ---- CThreadLocalStorage

CThreadLocalStorage::CThreadLocalStorage() : CThreadLocalStorage(getGlobal<CThreadLocalStorageManager>()) {}

CThreadLocalStorage::CThreadLocalStorage(const P<CThreadLocalStorageManager>& manager)
    : m_manager(manager), m_index(manager->allocateIndex()) {}

CThreadLocalStorage::~CThreadLocalStorage() { m_manager->freeIndex(m_index); }

void CThreadLocalStorage::setValue(int32_t value) { m_manager->setValue(m_index, value); }
int32_t CThreadLocalStorage::getValue() { return m_manager->getValue(m_index); }
void CThreadLocalStorage::setObject(IBase* object) { m_manager->setObject(m_index, object); }
IBase* CThreadLocalStorage::getObject() { return m_manager->getObject(m_index); }

// ---- creators

void createThreadLocalStorageManager(P<CThreadLocalStorageManager>& out) {
    out = adopt(new CThreadLocalStorageManager());
}

void createThreadLocalStorage(P<CThreadLocalStorage>& out) { out = adopt(new CThreadLocalStorage()); }

}  // namespace vesk

VESK_DEFINE_GLOBAL(vesk::CThreadLocalStorageManager, vesk::createThreadLocalStorageManager)
VESK_DEFINE_GLOBAL(vesk::CThreadLocalStorage, vesk::createThreadLocalStorage)
