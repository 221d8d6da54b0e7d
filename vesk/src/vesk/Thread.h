// Threads of the foundation: bound calls, threads, the thread manager and the platform's thread-local slot.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "vesk/Callback.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/Object.h"

namespace vesk {

// A member function, the receiver it runs on and the object the call belongs to. A counted call
// holds a reference to the object for as long as it lives; an observing one only points at it.
class TBoundCall {
public:
    TBoundCall() noexcept = default;

    // The receiver is the object; the method may be one of a base class.
    template <class T, class R, class = std::enable_if_t<std::is_base_of_v<R, T>>>
    TBoundCall(T* receiver, void (R::*method)(), bool counted)
        : TBoundCall(static_cast<IBase*>(receiver), counted, static_cast<R*>(receiver), method) {}

    // The method runs on a sub-object (or any receiver) of the object.
    template <class R>
    TBoundCall(IBase* object, bool counted, R* receiver, void (R::*method)())
        : m_object(object), m_counted(counted && object), m_receiver(receiver) {
        using Method = void (R::*)();
        static_assert(sizeof(Method) <= sizeof(m_method), "member pointer too large");
        std::memcpy(m_method, &method, sizeof(Method));
        m_invoke = [](void* target, const unsigned char* stored) {
            Method m;
            std::memcpy(&m, stored, sizeof(Method));
            (static_cast<R*>(target)->*m)();
        };
        if (m_counted) m_object->addRef();
    }

    TBoundCall(const TBoundCall& other) noexcept
        : m_object(other.m_object), m_counted(other.m_counted), m_receiver(other.m_receiver), m_invoke(other.m_invoke) {
        std::memcpy(m_method, other.m_method, sizeof m_method);
        if (m_counted) m_object->addRef();
    }
    TBoundCall& operator=(const TBoundCall& other) noexcept {
        if (this != &other) {
            // The new reference is taken before the old one goes, in case they are the same object.
            if (other.m_counted) other.m_object->addRef();
            clear();
            m_object = other.m_object;
            m_counted = other.m_counted;
            m_receiver = other.m_receiver;
            m_invoke = other.m_invoke;
            std::memcpy(m_method, other.m_method, sizeof m_method);
        }
        return *this;
    }
    ~TBoundCall() { clear(); }

    // Releases a counted object and empties the call.
    void clear() noexcept {
        IBase* object = m_counted ? m_object : nullptr;
        m_object = nullptr;
        m_counted = false;
        m_receiver = nullptr;
        m_invoke = nullptr;
        if (object) object->release();
    }

    bool isEmpty() const noexcept { return !m_invoke; }
    IBase* getObject() const noexcept { return m_object; }
    bool isCounted() const noexcept { return m_counted; }
    void* getReceiver() const noexcept { return m_receiver; }

    // Calls the method on its receiver; an empty call does nothing.
    void call() const {
        if (m_invoke) m_invoke(m_receiver, m_method);
    }
    void operator()() const { call(); }

private:
    IBase* m_object = nullptr;
    bool m_counted = false;
    void* m_receiver = nullptr;
    alignas(void*) unsigned char m_method[2 * sizeof(void*)] = {};
    void (*m_invoke)(void*, const unsigned char*) = nullptr;
};

class IThread : public virtual IBase {
public:
    // Waits for the thread's call to return (0: no limit) and answers true. When a limit runs out
    // it raises CError "timeout for thread join reached"; the thread runs on and may be joined again.
    virtual bool join(int32_t timeoutMs) = 0;
    // 0 idle, 1 lowest, 2 below normal, 3 normal, 4 above normal, 5 highest, 6 time critical;
    // every other value is normal. A level the system refuses is logged, not raised.
    virtual void setPriority(uint32_t level) = 0;
};

class IThreadManager : public virtual IBase {
public:
    // A new thread that is already running the call; it ends when the call returns.
    virtual P<IThread> createThread(const TBoundCall& call) = 0;
    // Gives up the processor: for 1 ms when asked to, else only for this turn.
    virtual void yield(bool sleepOneMs) = 0;
    // Suspends the calling thread.
    virtual void sleep(uint32_t milliseconds) = 0;
    // A 64-bit identifier of the calling thread.
    virtual uint64_t getCurrentThreadId() = 0;
    // Whether the calling thread is the earliest-created thread of the process.
    virtual bool isMainThread() = 0;
};

// A new running thread of the process-wide thread manager.
P<IThread> createThread(const TBoundCall& call);
// A new running thread that calls the record once and ends when it returns; the thread holds the record.
P<IThread> createThread(const P<ICallback>& entry);

// One platform thread-local slot: a pointer per thread, null where a thread stored none.
class ISimpleThreadLocalStorage : public virtual IBase {
public:
    // Whether the pointer was stored; the platform can refuse (no memory for the thread's table).
    virtual bool set(void* value) = 0;
    virtual void* get() = 0;

    bool setValue(void* value) { return set(value); }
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
