// The platform's thread-local slot over a pthread key.
#pragma once

#include <pthread.h>

#include "vesk/Thread.h"

namespace vesk::win32 {

class CSimpleThreadLocalStorage : public CObject, public virtual ISimpleThreadLocalStorage {
public:
    // With onThreadExit, a thread's non-null value is handed to it when the thread ends.
    explicit CSimpleThreadLocalStorage(ISimpleThreadLocalStorageFactory::ThreadExitFunction onThreadExit = nullptr);
    ~CSimpleThreadLocalStorage() override;

    bool set(void* value) override;
    void* get() override;

private:
    pthread_key_t m_key;
    bool m_valid;
};

class CSimpleThreadLocalStorageFactory : public CObject, public virtual ISimpleThreadLocalStorageFactory {
public:
    using ISimpleThreadLocalStorageFactory::create;
    void create(P<ISimpleThreadLocalStorage>& out) override;
    void createWithThreadExit(P<ISimpleThreadLocalStorage>& out, ThreadExitFunction onThreadExit) override;
};

}  // namespace vesk::win32
