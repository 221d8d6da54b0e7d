/*
 * Gives each storage object one pthread key of its own, under which every thread reads and writes
 * a separate value. The factory makes these objects with or without a thread-exit function, which
 * goes to pthread as the key's destructor.
 */
#include "vesk/win32/ThreadLocal.h"

#include <new>

namespace vesk {

namespace win32 {

CSimpleThreadLocalStorage::CSimpleThreadLocalStorage(ISimpleThreadLocalStorageFactory::ThreadExitFunction onThreadExit)
    : m_valid(pthread_key_create(&m_key, onThreadExit) == 0) {
    // Every key of the process is taken: there is no slot to hand out.
    if (!m_valid) throw std::bad_alloc();
}

CSimpleThreadLocalStorage::~CSimpleThreadLocalStorage() {
    // Deleting a key does not run the thread-exit function, so values still set in living threads
    // are left to their owners.
    if (m_valid) pthread_key_delete(m_key);
}

bool CSimpleThreadLocalStorage::set(void* value) { return m_valid && pthread_setspecific(m_key, value) == 0; }

// A thread that has set nothing yet reads null, just as after storing null.
void* CSimpleThreadLocalStorage::get() { return m_valid ? pthread_getspecific(m_key) : nullptr; }

void CSimpleThreadLocalStorageFactory::create(P<ISimpleThreadLocalStorage>& out) {
    out = adopt<ISimpleThreadLocalStorage>(new CSimpleThreadLocalStorage());
}

void CSimpleThreadLocalStorageFactory::createWithThreadExit(P<ISimpleThreadLocalStorage>& out,
                                                            ThreadExitFunction onThreadExit) {
    out = adopt<ISimpleThreadLocalStorage>(new CSimpleThreadLocalStorage(onThreadExit));
}

}  // namespace win32

void createSimpleThreadLocalStorageFactory(P<ISimpleThreadLocalStorageFactory>& out) {
    out = adopt<ISimpleThreadLocalStorageFactory>(new win32::CSimpleThreadLocalStorageFactory());
}

}  // namespace vesk

VESK_DEFINE_GLOBAL(vesk::ISimpleThreadLocalStorageFactory, vesk::createSimpleThreadLocalStorageFactory)
