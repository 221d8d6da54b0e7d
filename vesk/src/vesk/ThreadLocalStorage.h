// Per-thread integers and objects of the foundation, kept on top of one platform slot.
#pragma once

#include <cstdint>

#include "vesk/GlobalObjFactory.h"
#include "vesk/Mutex.h"
#include "vesk/Object.h"
#include "vesk/Thread.h"

namespace vesk {

class IThreadLocalStorage : public virtual IBase {
public:
    virtual void setValue(int32_t value) = 0;
    // 0 when the calling thread stored none.
    virtual int32_t getValue() = 0;
    // The storage holds its own reference and releases the object stored before.
    virtual void setObject(IBase* object) = 0;
    // Borrowed: no reference is added; null when none.
    virtual IBase* getObject() = 0;
};

// Owns the platform slot and a record per thread that has stored something; each
// CThreadLocalStorage is one index into the records. A thread's record goes when the thread ends.
class CThreadLocalStorageManager : public CObject {
public:
    // removeThreadRecord's identifier of the calling thread.
    static constexpr uint64_t kCurrentThread = ~uint64_t(0);

    // Slot factory and thread manager from the global registry.
    CThreadLocalStorageManager();
    CThreadLocalStorageManager(const P<ISimpleThreadLocalStorageFactory>& slots,
                               const P<IThreadManager>& threads);
    ~CThreadLocalStorageManager() override;
    CThreadLocalStorageManager(const CThreadLocalStorageManager&) = delete;
    CThreadLocalStorageManager& operator=(const CThreadLocalStorageManager&) = delete;

    int allocateIndex();
    // Clears the index in every thread's record and gives it back.
    void freeIndex(int index);

    void setValue(int index, int32_t value);
    int32_t getValue(int index);
    void setObject(int index, IBase* object);
    IBase* getObject(int index);

    // Removes the thread's record and releases its objects. Another thread's record is only emptied
    // and kept until that thread ends, since the thread may still reach it through the slot.
    void removeThreadRecord(uint64_t threadId);

    // The next index to hand out.
    int getNextIndex();
    // Records of threads (the calling one included) that hold storage.
    int getRecordCount();

private:
    struct Entry {
        int32_t value = 0;
        IBase* object = nullptr;
    };

    struct ThreadRecord {
        uint64_t threadId = 0;
        int entryCount = 0;
        Entry* entries = nullptr;
        ThreadRecord* next = nullptr;
        CThreadLocalStorageManager* manager = nullptr;
        // Emptied for another thread, waiting for that thread's end.
        bool detached = false;
    };

    static void onThreadExit(void* value);
    ThreadRecord* recordForWrite(int index);
    // Unlinks the record from its list (under the mutex).
    void unlink(ThreadRecord* record);
    // Releases the objects of the record and frees it (outside the mutex).
    static void destroyRecord(ThreadRecord* record);

    P<ISimpleThreadLocalStorage> m_slot;
    P<IMutex> m_mutex;
    P<IThreadManager> m_threads;
    ThreadRecord* m_records = nullptr;
    ThreadRecord* m_detached = nullptr;
    int m_nextIndex = 0;
    uint8_t* m_freed = nullptr;
    int m_freedCapacity = 0;
};

class CThreadLocalStorage : public CObject, public virtual IThreadLocalStorage {
public:
    // On the global manager.
    CThreadLocalStorage();
    explicit CThreadLocalStorage(const P<CThreadLocalStorageManager>& manager);
    ~CThreadLocalStorage() override;
    CThreadLocalStorage(const CThreadLocalStorage&) = delete;
    CThreadLocalStorage& operator=(const CThreadLocalStorage&) = delete;

    void setValue(int32_t value) override;
    int32_t getValue() override;
    void setObject(IBase* object) override;
    IBase* getObject() override;

    int getIndex() const { return m_index; }

private:
    P<CThreadLocalStorageManager> m_manager;
    int m_index;
};

// Creators of the global manager and of the global storage (the per-thread text of exceptions).
void createThreadLocalStorageManager(P<CThreadLocalStorageManager>& out);
void createThreadLocalStorage(P<CThreadLocalStorage>& out);

}  // namespace vesk

VESK_DECLARE_GLOBAL(vesk::CThreadLocalStorageManager)
VESK_DECLARE_GLOBAL(vesk::CThreadLocalStorage)
