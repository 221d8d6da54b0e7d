#include "vesk/win32/ThreadImpl.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <system_error>
#include <thread>

#include "vesk/Exception.h"
#include "vesk/LogManager.h"
#include "vesk/Mutex.h"
#include "vesk/win32/Win32Error.h"

namespace vesk::win32 {

namespace {
const char16_t kLogComponent[] = u"vesk.win32.CThreadImpl";

void reportToLog(int32_t level, const String& text) {
    try {
        if (isGlobalObjFactoryAlive()) getGlobal<ILogManager>()->log(level, String(kLogComponent), text, -1);
    } catch (...) {
    }
}

// A failure that left a thread's call: on stderr, where it is never lost, and in the log.
void reportEscaped(const char* what) {
    std::fprintf(stderr, "vesk: a thread's call ended with an exception: %s\n", what);
    try {
        reportToLog(kLogError, String(u"A thread's call ended with an exception: ") + String::fromStdString(what));
    } catch (...) {
    }
}
}  // namespace

CThreadImpl::CThreadImpl(const TBoundCall& call) : m_finished(createSignal()) {
    m_finished->reset();
    // The construction lock must exist before any thread can race to make it.
    getConstructionMutex();
    m_call = call;
    m_threadLocals = getGlobal<CThreadLocalStorageManager>();
}

CThreadImpl::~CThreadImpl() = default;

void CThreadImpl::start() {
    addRef();  // released by the thread when its call has returned
    // The thread publishes its kernel id before its call runs, so setPriority works at once.
    try {
        std::thread([this] {
            m_threadId = uint32_t(::gettid());
            m_threadId.notify_all();
            run();
        }).detach();
    } catch (const std::system_error& e) {
        release();
        const int code = e.code().value();
        if (code == 0) throw CError(String(u"Error creating thread."));
        raiseWin32Error(uint32_t(code), String(u"Error creating thread (%ERRORDESC%)."));
    }
    m_threadId.wait(0);
}

void CThreadImpl::run() {
    try {
        m_call.call();
    } catch (const std::exception& e) {
        reportEscaped(e.what());
    } catch (...) {
        reportEscaped("unknown exception");
    }
    try {
        if (m_threadLocals) m_threadLocals->removeThreadRecord(CThreadLocalStorageManager::kCurrentThread);
    } catch (...) {
        reportEscaped("dropping the thread's local values failed");
    }
    {
        std::lock_guard<std::mutex> lock(m_lifeMutex);
        m_exited = true;
    }
    m_finished->set();
    release();
}

bool CThreadImpl::join(int32_t timeoutMs) {
    if (timeoutMs == 0) return m_finished->wait(-1);
    if (!m_finished->wait(int64_t(uint32_t(timeoutMs)))) throw CError(String(u"timeout for thread join reached"));
    return true;
}

int CThreadImpl::niceOfLevel(uint32_t level) {
    switch (level) {
        case 0: return 19;    // idle
        case 1: return 10;    // lowest
        case 2: return 5;     // below normal
        case 4: return -5;    // above normal
        case 5: return -10;   // highest
        case 6: return -20;   // time critical
        default: return 0;    // normal
    }
}

void CThreadImpl::setPriority(uint32_t level) {
    const int nice = niceOfLevel(level);
    std::lock_guard<std::mutex> lock(m_lifeMutex);
    // A finished thread has no priority left to set; its id may name another thread by now.
    if (m_exited) return;
    if (::setpriority(PRIO_PROCESS, id_t(m_threadId.load()), nice) == 0) return;
    const int error = errno;
    if (error == EACCES || error == EPERM) {
        // Raising a priority needs a privilege the user may lack: not an error here.
        reportToLog(kLogInfo, String(u"The system refused thread priority level ") + String::fromInt(int32_t(level)) +
                                  String(u" (nice ") + String::fromInt(nice) + String(u")."));
        return;
    }
    throw CError(String(u"Error setting thread priority"));
}

}  // namespace vesk::win32

namespace vesk {

P<IThread> createThread(const TBoundCall& call) { return getGlobal<IThreadManager>()->createThread(call); }

P<IThread> createThread(const P<ICallback>& entry) {
    return createThread(TBoundCall(static_cast<IBase*>(entry.get()), true, entry.get(), &ICallback::call));
}

}  // namespace vesk
