// Mutexes over pthreads; the named, system-wide one is an flock on a file in the private runtime folder.
#pragma once

#include <mutex>
#include <string>
#include <thread>

#include "vesk/Mutex.h"
#include "vesk/String.h"

namespace vesk::win32 {

class CMutexImpl : public CObject, public IMutex {
public:
    void lock() override { m_mutex.lock(); }
    void unlock() override { m_mutex.unlock(); }
    // Never waits, as designed.
    bool tryLock(uint32_t) override { return m_mutex.try_lock(); }

private:
    std::recursive_mutex m_mutex;
};

// The kernel drops the lock when its holder dies, which gives the designed "abandoned" case.
class CGlobalMutexImpl : public CObject, public IMutex {
public:
    explicit CGlobalMutexImpl(const String& name);
    ~CGlobalMutexImpl() override;

    void lock() override;
    void unlock() override;
    bool tryLock(uint32_t timeoutMs) override;

    const std::string& getLockFilePath() const { return m_path; }

private:
    bool takeFileLock(bool wait);

    String m_name;
    std::string m_path;
    int m_fd = -1;
    std::recursive_timed_mutex m_local;
    int m_depth = 0;
};

class CMutexFactory : public CObject, public IMutexFactory {
public:
    P<IMutex> createMutex() override;
    P<IMutex> createGlobalMutex(const String& name) override;
};

}  // namespace vesk::win32
