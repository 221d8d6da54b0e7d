#include <cstdio>

#include "vesk/Exception.h"
#include "vesk/Process.h"
#include "vesk/win32/Process.h"

namespace vesk {

void IProcess::addExitCallback(ExitCallback callback) {
    if (!callback) return;
    {
        std::lock_guard<std::mutex> lock(m_exitMutex);
        // While the wait thread is still calling, it takes this one too, after the earlier ones.
        if (!m_exitNotified || m_exitNotifying) {
            m_exitCallbacks.push_back(std::move(callback));
            return;
        }
    }
    callback(this);
}

void IProcess::notifyExited() {
    std::unique_lock<std::mutex> lock(m_exitMutex);
    if (m_exitNotified) return;
    m_exitNotified = true;
    m_exitNotifying = true;
    while (!m_exitCallbacks.empty()) {
        std::vector<ExitCallback> callbacks;
        callbacks.swap(m_exitCallbacks);
        lock.unlock();
        // The wait thread serves every process: one failing callback must not stop the others.
        for (ExitCallback& callback : callbacks) {
            try {
                callback(this);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "vesk: a process exit callback failed: %s\n", e.what());
            } catch (...) {
                std::fprintf(stderr, "vesk: a process exit callback failed\n");
            }
        }
        callbacks.clear();
        lock.lock();
    }
    m_exitNotifying = false;
}

P<IProcess> CProcessFactoryBase::createProcess(const IURI& executable, const String& arguments,
                                               PFrail<IURI> workingDirectory, PFrail<IBase> other,
                                               int32_t priority) {
    P<IProcess> process = tryCreateProcess(executable, arguments, workingDirectory, other, priority);
    if (!process) throw CURITypeNotSupportedError(&executable);
    return process;
}

CProcessManager::CProcessManager() : m_mutex(createMutex()) {}

CProcessManager::CProcessManager(const P<IProcessFactory>& first) : m_mutex(createMutex()) {
    m_factories.push_back(first);
}

CProcessManager::~CProcessManager() {
    m_factories.clear();
    m_mutex = nullptr;
}

P<IProcess> CProcessManager::tryCreateProcess(const IURI& executable, const String& arguments,
                                              PFrail<IURI> workingDirectory, PFrail<IBase> other,
                                              int32_t priority) {
    CMutexLock lock(m_mutex);
    const size_t count = m_factories.size();
    for (size_t i = 0; i < count; ++i) {
        P<IProcess> process = m_factories[i]->tryCreateProcess(executable, arguments, workingDirectory, other, priority);
        if (process) return process;
    }
    return nullptr;
}

void CProcessManager::addProcessFactory(const P<IProcessFactory>& factory) {
    CMutexLock lock(m_mutex);
    m_factories.push_back(factory);
}

void CProcessManager::removeProcessFactory(const P<IProcessFactory>& factory) {
    CMutexLock lock(m_mutex);
    for (auto it = m_factories.begin(); it != m_factories.end(); ++it) {
        if (it->get() == factory.get()) {
            m_factories.erase(it);
            return;
        }
    }
}

void createProcessManager(P<IProcessManager>& out) {
    // Made while the registry's creation lock is held: taking the manager's own lock here would put the
    // two in the opposite order to a start, which holds the manager's lock while it asks for services.
    out = adopt<IProcessManager>(new CProcessManager(adopt<IProcessFactory>(new win32::CProcessFactory())));
}

P<IProcess> createProcess(const IURI& executable, const String& arguments, PFrail<IURI> workingDirectory,
                          PFrail<IBase> other, int32_t priority) {
    return getGlobal<IProcessManager>()->createProcess(executable, arguments, workingDirectory, other, priority);
}

P<IProcess> tryCreateProcess(const IURI& executable, const String& arguments, PFrail<IURI> workingDirectory,
                             PFrail<IBase> other, int32_t priority) {
    return getGlobal<IProcessManager>()->tryCreateProcess(executable, arguments, workingDirectory, other, priority);
}

}  // namespace vesk

VESK_DEFINE_GLOBAL(vesk::IProcessManager, vesk::createProcessManager)
