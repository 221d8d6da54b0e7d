#include "vesk/win32/ThreadImpl.h"

#include <thread>

namespace vesk::win32 {

CThreadImpl::CThreadImpl(const P<ICallback>& entry)
    : m_entry(entry), m_finished(createSignal()), m_threadLocals(getGlobal<CThreadLocalStorageManager>()) {}

CThreadImpl::~CThreadImpl() = default;

void CThreadImpl::start() {
    addRef();
    try {
        std::thread([this] { run(); }).detach();
    } catch (...) {
        release();
        throw;
    }
}

void CThreadImpl::run() {
    try {
        m_entry->call();
    } catch (...) {
        // Nothing may escape a thread; the entry reports its own failures.
    }
    m_entry = nullptr;
    if (m_threadLocals) m_threadLocals->removeThreadRecord(CThreadLocalStorageManager::kCurrentThread);
    m_finished->set();
    release();
}

bool CThreadImpl::join(uint32_t timeoutMs) { return m_finished->wait(timeoutMs); }

}  // namespace vesk::win32

namespace vesk {

P<IThread> createThread(const P<ICallback>& entry) {
    P<win32::CThreadImpl> thread = create<win32::CThreadImpl>(entry);
    thread->start();
    return thread;
}

}  // namespace vesk
