// Threads of the foundation: the thread manager and the platform's thread-local slot.
#pragma once

#include <cstdint>

#include "vesk/GlobalObjFactory.h"
#include "vesk/Object.h"

namespace vesk {

class IThreadManager : public virtual IBase {
public:
    // Suspends the calling thread.
    virtual void sleep(uint32_t milliseconds) = 0;
    // A 64-bit identifier of the calling thread.
    virtual uint64_t getCurrentThreadId() = 0;
};

// One platform thread-local slot: a pointer per thread, null where a thread stored none.
class ISimpleThreadLocalStorage : public virtual IBase {
public:
    virtual void set(void* value) = 0;
    virtual void* get() = 0;

    void setValue(void* value) { set(value); }
    void* getValue() { return get(); }
};

class ISimpleThreadLocalStorageFactory : public virtual IBase {
public:
    using ThreadExitFunction = void (*)(void* value);

    // A new slot.
    virtual void create(P<ISimpleThreadLocalStorage>& out) = 0;
    // A new slot whose non-null value is handed to onThreadExit on the ending thread when a thread
    // ends; threads that are not started by the foundation need this to give their values back.
    virtual void createWithThreadExit(P<ISimpleThreadLocalStorage>& out, ThreadExitFunction onThreadExit) = 0;

    P<ISimpleThreadLocalStorage> create() {
        P<ISimpleThreadLocalStorage> slot;
        create(slot);
        return slot;
    }
};

// The application's bindings of the platform classes; the creators of the global services.
void createThreadManager(P<IThreadManager>& out);
void createSimpleThreadLocalStorageFactory(P<ISimpleThreadLocalStorageFactory>& out);

}  // namespace vesk

VESK_DECLARE_GLOBAL(vesk::IThreadManager)
VESK_DECLARE_GLOBAL(vesk::ISimpleThreadLocalStorageFactory)
