// Foundation mutexes. The thread that holds one may lock it again.
#pragma once

#include <cstdint>

#include "vesk/Object.h"

namespace vesk {

class IMutex : public virtual IBase {
public:
    virtual void lock() = 0;
    virtual void unlock() = 0;
    // True when the lock was taken within the time-out.
    virtual bool tryLock(uint32_t timeoutMs) = 0;
};

class IMutexFactory : public virtual IBase {
public:
    // A new unlocked in-process mutex.
    virtual P<IMutex> createMutex() = 0;
    // A named system-wide mutex.
    virtual P<IMutex> createGlobalMutex(const String& name) = 0;
};

// Scoped lock holder; unlocks also when an exception leaves the scope.
class CMutexLock {
public:
    explicit CMutexLock(const P<IMutex>& mutex) : m_mutex(mutex) {
        if (m_mutex) m_mutex->lock();
    }
    explicit CMutexLock(IMutex* mutex) : m_mutex(P<IMutex>::share(mutex)) {
        if (m_mutex) m_mutex->lock();
    }
    ~CMutexLock() {
        if (m_mutex) m_mutex->unlock();
    }
    CMutexLock(const CMutexLock&) = delete;
    CMutexLock& operator=(const CMutexLock&) = delete;

private:
    P<IMutex> m_mutex;
};

// The application's binding of the platform mutex factory.
void createMutexFactory(P<IMutexFactory>& out);
// A new mutex from the process-wide mutex factory.
P<IMutex> createMutex();
// A named, system-wide mutex from the process-wide mutex factory.
P<IMutex> createGlobalMutex(const String& name);
// The process-wide construction mutex.
P<IMutex>& getConstructionMutex();
// Stores a new mutex into a member.
void initMutex(P<IMutex>& member);

}  // namespace vesk
