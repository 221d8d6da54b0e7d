// Swap storage: idle objects hand their heavy data to temporary files and read it back on demand.
#pragma once

#include <cstdint>
#include <vector>

#include "vesk/GlobalObjFactory.h"
#include "vesk/Mutex.h"
#include "vesk/Object.h"
#include "vesk/Signal.h"
#include "vesk/Stream.h"
#include "vesk/URI.h"

namespace vesk {

class IThread;

// Implemented by the objects that can be swapped.
class IDynamicMemoryObject : public virtual IBase {
public:
    // Writes what rebuilds the heavy data, then releases that data; the object stays alive.
    virtual void swapOut(IOutStream* out) = 0;
    // Rebuilds the heavy data from what swapOut wrote.
    virtual void swapIn(IInStream* in) = 0;
};

class ISwapStorageBlock : public virtual IBase {
public:
    virtual int64_t getSize() = 0;
    virtual int64_t getStoredSize() = 0;
    // Reads size bytes; raises CError "uri was not initialized" for a block never written.
    virtual void read(void* buffer) = 0;
    // Writes size bytes; the block holds nothing unless the whole write succeeded.
    virtual void write(const void* buffer) = 0;
};

class ISwapStorageManager : public virtual IBase {
public:
    virtual P<ISwapStorageBlock> createBlock(int64_t size) = 0;
};

class IDynamicMemoryObjectSwapper : public virtual IBase {
public:
    virtual void setSwapOutDelay(int32_t milliseconds) = 0;
    virtual int32_t getSwapOutDelay() = 0;
    // Registers the object; with swapNow it is swapped out on the worker's next round.
    virtual uint64_t addObject(IDynamicMemoryObject* object, bool swapNow) = 0;
    // Swaps the object in when needed and hands it back; it is no longer managed afterwards.
    // Raises CError for an unknown key.
    virtual P<IDynamicMemoryObject> retrieveObject(uint64_t key) = 0;
    // Forgets the object without swapping it in.
    virtual void removeObject(uint64_t key) = 0;
    virtual void stop() = 0;
    // True keeps a new worker thread from being started.
    virtual void setStopped(bool stopped) = 0;
};

// Blocks are temporary files "tvlswap_*.swp" in the user's private folder, made with O_EXCL and
// mode 0600; a block's file goes with the block.
class CSingleFileSwapStorageManager : public CObject, public virtual ISwapStorageManager {
public:
    class CSwapStorageBlock : public CObject, public virtual ISwapStorageBlock {
    public:
        explicit CSwapStorageBlock(int64_t size);
        ~CSwapStorageBlock() override;

        int64_t getSize() override { return m_size; }
        int64_t getStoredSize() override { return m_size; }
        void read(void* buffer) override;
        void write(const void* buffer) override;

        // The file, or null before the first write.
        P<IURI> getURI() const { return m_uri; }

    private:
        void deleteFile();

        int64_t m_size;
        P<IURI> m_uri;
    };

    P<ISwapStorageBlock> createBlock(int64_t size) override;
};

class CDynamicMemoryObjectSwapper : public CObject, public virtual IDynamicMemoryObjectSwapper {
public:
    class CCachedObject : public CObject {
    public:
        CCachedObject(uint64_t key, IDynamicMemoryObject* object, int64_t registered);

        uint64_t key;
        P<IDynamicMemoryObject> object;
        int64_t registrationTime;
        bool swapped = false;
        P<ISwapStorageBlock> block;
    };

    // A null storage manager means a new CSingleFileSwapStorageManager.
    explicit CDynamicMemoryObjectSwapper(const P<ISwapStorageManager>& storage = nullptr);
    ~CDynamicMemoryObjectSwapper() override;
    CDynamicMemoryObjectSwapper(const CDynamicMemoryObjectSwapper&) = delete;
    CDynamicMemoryObjectSwapper& operator=(const CDynamicMemoryObjectSwapper&) = delete;

    void setSwapOutDelay(int32_t milliseconds) override;
    int32_t getSwapOutDelay() override;
    uint64_t addObject(IDynamicMemoryObject* object, bool swapNow) override;
    P<IDynamicMemoryObject> retrieveObject(uint64_t key) override;
    void removeObject(uint64_t key) override;
    void stop() override;
    void setStopped(bool stopped) override;

    // Whether the object of that key is swapped out now (false for an unknown key).
    bool isSwappedOut(uint64_t key);
    // Swap-outs that failed and left their object in memory.
    int32_t getFailureCount();

protected:
    // The time manager's clock: milliseconds since 1900-01-01 UTC.
    virtual int64_t now();

private:
    void run();
    void swapOut(CCachedObject* cached);
    void swapIn(CCachedObject* cached);
    P<CCachedObject> takeQueued();
    bool queueIsEmpty();

    int32_t m_delay = 60000;
    bool m_stopped = false;
    int32_t m_failures = 0;
    P<IMutex> m_listLock;
    P<IMutex> m_swapLock;
    P<IMutex> m_queueLock;
    std::vector<P<CCachedObject>> m_objects;
    std::vector<P<CCachedObject>> m_queue;
    P<ISignal> m_stopSignal;
    P<ISignal> m_finishedSignal;
    P<IThread> m_thread;
    P<ISwapStorageManager> m_storage;
};

// Creator of the process-wide swapper.
void createDynamicMemoryObjectSwapper(P<IDynamicMemoryObjectSwapper>& out);

}  // namespace vesk

VESK_DECLARE_GLOBAL(vesk::IDynamicMemoryObjectSwapper)
