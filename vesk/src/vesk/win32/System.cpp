/*
 * Runs the GUI thread's message loop and the periodic tick that drives workers, posted actions and
 * idle callbacks, and answers queries about the machine, user and sub-systems. The constructor
 * publishes the object in g_system and installs the message and quit hooks that reach it there,
 * then starts a window timer whose ticks call work(). m_lock guards the shared state; the loop and
 * the tick release it around workers, message dispatch and actions. A quit sets m_quit and posts a
 * wake message so that a waiting loop sees it.
 */
#include "vesk/win32/System.h"

#include <pwd.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/Localize.h"
#include "vesk/win32/SystemQueries.h"

namespace vesk::win32 {

namespace {

// The living system of the GUI thread; asking the registry here would make one as a side effect.
std::atomic<CSystem*> g_system{nullptr};

// Installed as the message filter by the constructor. Without a living system it returns false, so
// the message goes on unconsumed.
bool filterThroughSystem(MSG* message) {
    CSystem* system = g_system.load();
    return system && system->preTranslateMessage(message);
}

void quitThroughSystem() {
    if (CSystem* system = g_system.load()) system->notifyQuit();
}

// Call it from inside a catch block only, because it passes on the exception being handled.
void reportError(const char* where) { reportCallbackError(where, std::current_exception()); }

// The posted half of the polling step: no platform event.
bool pumpPostedMessage() {
    MSG message;
    P<CMessageWindow> keep;
    if (!takePostedMessage(message, keep)) return false;
    if (message.message == WM_QUIT) quitThroughSystem();
    deliverMessage(message);
    return true;
}

// "de_DE.UTF-8" gives "de-DE"; "C", "POSIX" and nothing give the null String.
String localeName(const char* value) {
    if (!value || !*value) return String();
    std::string text(value);
    text = text.substr(0, text.find_first_of(".@:"));
    // Tested after the cut, so "C.UTF-8" counts as "C" and names no language.
    if (text.empty() || text == "C" || text == "POSIX") return String();
    for (char& c : text)
        if (c == '_') c = '-';
    return String::fromStdString(text);
}

}  // namespace

// The reverse of CMutexLock: lets go of a held mutex while outside code runs and takes it back on
// leaving, also when that code throws. The caller must hold the lock on entry.
class CSystem::CUnlockScope {
public:
    explicit CUnlockScope(IMutex* lock) : m_lock(lock) { m_lock->unlock(); }
    ~CUnlockScope() { m_lock->lock(); }
    CUnlockScope(const CUnlockScope&) = delete;
    CUnlockScope& operator=(const CUnlockScope&) = delete;

private:
    IMutex* m_lock;
};

CSystem::CSystem() : m_tempFiles(createArray(10)), m_lineSeparator(u"\n") {
    m_lock = createMutex();
    // Published before the hooks are installed, so that they find the system from their first
    // call.
    g_system.store(this);
    watchToolkitModalDialogs();
    setMessageFilter(&filterThroughSystem);
    setQuitHandler(&quitThroughSystem);
    startTick();
    std::srand(unsigned(std::time(nullptr)));
    m_executableURI = readExecutableURI();
}

CSystem::~CSystem() {
    CSystem* self = this;
    // Clears the pointer only if it still names this object, so a system made later keeps its
    // place. The exchange needs a variable it can write to, hence the copy of this.
    g_system.compare_exchange_strong(self, nullptr);
    {
        CMutexLock lock(m_lock);
        if (m_windowTimer) {
            m_windowTimer->stop();
            m_windowTimer->removeTimerListener(this);
            m_windowTimer = nullptr;
        }
    }
    while (getWorkerCount() > 0) {
        CMutexLock lock(m_lock);
        P<IWorker> worker = getWorker(0);
        if (worker) {
            CWorkerManager::removeWorker(worker.get());
        } else {
            // With no worker to remove, the count would not fall and the loop would not end.
            break;
        }
    }
    m_idleCallbacks.clear();
    m_messageWindow = nullptr;
}

void CSystem::startTick() {
    // The window comes first because the timer is built on it; stopTick takes them down in the
    // reverse order.
    m_messageWindow = create<CMessageWindow>(nullptr);
    m_windowTimer = create<CWindowTimer>(m_messageWindow.get(), 0);
    m_windowTimer->addTimerListener(this);
    m_windowTimer->setInterval(windowTimerInterval(m_inner.getInterval()));
    m_windowTimer->start();
}

void CSystem::stopTick() {
    if (m_windowTimer) {
        m_windowTimer->stop();
        m_windowTimer->removeTimerListener(this);
        m_windowTimer = nullptr;
    }
    m_messageWindow = nullptr;
}

// ---- messages

bool CSystem::preTranslateMessage(MSG* message) {
    bool consumed = false;
    m_messageHandlers.notifyNewestFirst([&](IWin32SystemMessageHandler* handler) {
        // The walk cannot be broken off, so the flag keeps older handlers from seeing a message
        // that a newer one consumed.
        if (!consumed && handler->preTranslateMessage(message)) consumed = true;
    });
    return consumed;
}

void CSystem::pumpMessage() {
    MSG message;
    P<CMessageWindow> keep;
    if (!takePostedMessage(message, keep)) {
        // Waits once at most. What ended the wait may have been no posted message, in which case
        // the caller gets control back and can test m_quit.
        waitForMessageOrEvent();
        if (!takePostedMessage(message, keep)) return;
    }
    bool consumed = deliverMessage(message);
    // Here delivery comes first, and a consumed WM_QUIT does not end the loop. pumpPendingMessage
    // reports the quit before delivering.
    if (message.message == WM_QUIT && !consumed) quitThroughSystem();
}

bool CSystem::pumpPendingMessage() {
    MSG message;
    P<CMessageWindow> keep;
    if (takePostedMessage(message, keep)) {
        if (message.message == WM_QUIT) quitThroughSystem();
        deliverMessage(message);
        return true;
    }
    return dispatchPendingPlatformEvent();
}

void CSystem::callIdleCallbacks() {
    m_idleCallbacks.callAll([](std::exception_ptr error) { reportCallbackError("idle callback", error); });
}

// One tick: runs the workers, drains the waiting messages, then the posted actions, and calls the
// idle callbacks if a message or an action was handled. Failures are caught and reported one by
// one, so a throwing worker does not keep the others from their turn.
void CSystem::work() {
    CMutexLock lock(m_lock);
    int32_t count = 0;
    for (int32_t i = getWorkerCount() - 1; i >= 0; --i) {
        // Workers run unlocked and may remove others meanwhile. If the worker at index 4 of five
        // removes three, two are left, and indexes 3 and 2 are passed over.
        if (i >= getWorkerCount()) continue;
        P<IWorker> worker = getWorker(i);
        if (!worker) continue;
        // The reference in worker keeps the object alive while the lock is open. Declared after
        // it, this scope ends first, so the lock is held again before the reference is dropped.
        CUnlockScope unlocked(m_lock.get());
        try {
            worker->work();
        } catch (...) {
            reportError("worker");
        }
    }
    {
        CUnlockScope unlocked(m_lock.get());
        // A tick inside a dialog's own modal loop (GTK's file chooser, a message dialog) fires from that loop's
        // dispatch: pumping the toolkit again from here re-enters it, and a chooser that is filling a folder
        // keeps such a nested pump busy for minutes. The dialog's loop dispatches those events itself.
        const bool platformEvents = !isToolkitModalDialogRunning();
        for (;;) {
            bool more = false;
            try {
                more = platformEvents ? pumpPendingMessage() : pumpPostedMessage();
            } catch (...) {
                reportError("message");
                // A message that threw still counts as handled; otherwise the drain would stop
                // with others waiting.
                more = true;
            }
            if (!more) break;
            ++count;
        }
    }
    while (!m_postedActions.empty()) {
        // Taken off the queue before it runs, so a nested work() called from the action cannot run
        // it again.
        P<IAction> action = std::move(m_postedActions.front());
        m_postedActions.pop_front();
        {
            CUnlockScope unlocked(m_lock.get());
            try {
                if (action) action->execute();
            } catch (...) {
                reportError("posted action");
            }
            // Dropped while the lock is open, because releasing the last reference can run the
            // action's destructor.
            action = nullptr;
        }
        ++count;
    }
    // Workers do not add to count, so a tick that only ran workers leaves the idle callbacks
    // alone.
    if (count > 0) callIdleCallbacks();
}

void CSystem::runMessageLoop() {
    CMutexLock lock(m_lock);
    // m_quit is read under the lock: the unlock scope below ends with each round and takes it back
    // before this test.
    while (!m_quit) {
        // With nobody interested in idling the loop can block at once. Otherwise it first handles
        // what is pending, and only when nothing is left calls the idle callbacks and listeners,
        // then blocks until something new arrives.
        bool wait = m_idleCallbacks.isEmpty() && m_workLoopListeners.getCount() == 0;
        CUnlockScope unlocked(m_lock.get());
        try {
            if (wait) {
                pumpMessage();
            } else if (!pumpPendingMessage()) {
                {
                    // Callbacks and listeners are walked with the lock held, unlike workers and
                    // actions.
                    CMutexLock idleLock(m_lock);
                    callIdleCallbacks();
                    m_workLoopListeners.notifyOldestFirst([](IWorkLoopListener* listener) {
                        try {
                            listener->onIdle();
                        } catch (...) {
                            reportError("work-loop listener");
                        }
                    });
                }
                pumpMessage();
            }
        } catch (...) {
            reportError("message loop");
        }
    }
}

void CSystem::processMessage() {
    // The lock stays held during the pump. A WM_QUIT then takes it again in notifyQuit on the same
    // thread, so m_lock has to be re-entrant.
    CMutexLock lock(m_lock);
    pumpMessage();
}

bool CSystem::processPendingMessage() {
    CMutexLock lock(m_lock);
    return pumpPendingMessage();
}

void CSystem::postAction(IAction* action) {
    if (!action) return;
    CMutexLock lock(m_lock);
    // Posting wakes nobody: the action waits in the queue until the next work(), which runs
    // actions in the order they were posted.
    m_postedActions.push_back(P<IAction>::share(action));
}

void CSystem::notifyQuit() {
    CMutexLock lock(m_lock);
    m_quit = true;
    // Without this message a loop blocked in pumpMessage would not get round to testing m_quit.
    // The window is absent while the tick is switched off.
    if (m_messageWindow) m_messageWindow->postMessage(kSystemWakeMessage, 0, 0);
}

bool CSystem::isQuitRequested() {
    CMutexLock lock(m_lock);
    return m_quit;
}

void CSystem::setUserData(int32_t value) {
    CMutexLock lock(m_lock);
    m_userData = value;
}

int32_t CSystem::getUserData() {
    CMutexLock lock(m_lock);
    return m_userData;
}

void CSystem::setWorkerTickEnabled(bool on) {
    CMutexLock lock(m_lock);
    // Stopping first means that enabling twice does not leave a second timer running.
    stopTick();
    m_tickEnabled = on;
    if (on) startTick();
}

void CSystem::onTimer(CWindowTimer*) { work(); }

// ---- workers

int32_t CSystem::getInterval() {
    CMutexLock lock(m_lock);
    return m_inner.getInterval();
}

void CSystem::added(IWorkerManager* manager) {
    CMutexLock lock(m_lock);
    m_inner.added(manager);
}

void CSystem::removed(IWorkerManager* manager) {
    CMutexLock lock(m_lock);
    m_inner.removed(manager);
}

void CSystem::addFrailWorker(IWorker* worker) {
    CMutexLock lock(m_lock);
    CWorkerManager::addFrailWorker(worker);
}

void CSystem::addWorker(IWorker* worker) {
    CMutexLock lock(m_lock);
    CWorkerManager::addWorker(worker);
}

void CSystem::removeWorker(IWorker* worker) {
    CMutexLock lock(m_lock);
    CWorkerManager::removeWorker(worker);
}

void CSystem::intervalChanged(IWorker*) {
    CMutexLock lock(m_lock);
    CWorkerManager::updateInterval();
    // Nothing is lost while no timer exists, because startTick reads the interval when it makes
    // one.
    if (m_windowTimer) m_windowTimer->setInterval(windowTimerInterval(m_inner.getInterval()));
}

// ---- sub-systems

void CSystem::registerSubSystem(const String& key, IBase* object) {
    CMutexLock lock(m_lock);
    m_subSystems.add(key, object);
}

bool CSystem::unregisterSubSystem(const String& key, IBase* object) {
    CMutexLock lock(m_lock);
    return m_subSystems.remove(key, object);
}

P<IBase> CSystem::findSubSystem(const String& key) {
    CMutexLock lock(m_lock);
    // Several objects may share a key; this returns the first one listed, or null for a null or
    // unknown key. getSubSystem turns that null into CNoSuchObjectError.
    if (key.isNull() || m_subSystems.isEmpty(key)) return nullptr;
    P<IEnum> items = m_subSystems.getEnum(key);
    return items && items->hasMore() ? items->next() : nullptr;
}

P<IBase> CSystem::getSubSystem(const String& key) {
    P<IBase> found = findSubSystem(key);
    if (!found)
        throw CNoSuchObjectError(localize(String(u"vesk.win32.CSystem.NoSuchSubSystem"),
                                          String(u"No sub system of type %TYPE% was found."))
                                     .replaceStrings(String(u"%TYPE%"), key));
    return found;
}

P<IArray> CSystem::getSubSystems(const String& key) {
    CMutexLock lock(m_lock);
    // The result is a fresh array filled under the lock, empty rather than null when nothing
    // matches.
    P<IArray> result = createArray(10);
    if (key.isNull() || m_subSystems.isEmpty(key)) return result;
    P<IEnum> items = m_subSystems.getEnum(key);
    while (items && items->hasMore()) result->add(items->next().get());
    return result;
}

// ---- system queries

String CSystem::getUserLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        String found = localeName(std::getenv(name));
        // A variable that names no language is passed over: LC_ALL=C with LANG=de_DE.UTF-8 gives
        // "de-DE".
        if (!found.isNull()) return found;
    }
    return String(u"en-US");
}

String CSystem::getSystemLanguage() {
    std::ifstream in("/etc/default/locale");
    std::string line;
    // If the file cannot be opened the loop does not run, and the user's language is the answer.
    while (std::getline(in, line)) {
        if (line.rfind("LANG=", 0) != 0) continue;
        std::string value = line.substr(5);
        // Strips one pair of quotes: LANG="fr_FR.UTF-8" becomes fr_FR.UTF-8 and then "fr-FR".
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        String found = localeName(value.c_str());
        if (!found.isNull()) return found;
    }
    return getUserLanguage();
}

uint32_t CSystem::getProcessId() { return uint32_t(::getpid()); }

P<COSVersionInfo> CSystem::getOSVersion() { return COSVersionInfo::fromRunningSystem(); }

void CSystem::getMemoryStatus(CMemoryStatus& out) { readMemoryStatus(out); }

int32_t CSystem::getProcessorCount() { return int32_t(queryProcessorCount()); }

P<IProcessorInformation> CSystem::getProcessorInformation() { return queryProcessorInformation(); }

P<IArray> CSystem::getDisplayInformation() { return queryDisplayInformation(); }

P<IConstEnum> CSystem::getNetworkAdapters() { return queryNetworkAdapters(); }

P<IFileTimes> CSystem::getFileTimes(const IURI* uri) {
    if (!uri) throw CInvalidArgError(String(u"uri"), String(u"CSystem::getFileTimes"));
    // File URIs are served directly; other schemes go through the file system manager.
    if (uri->isScheme(String(u"file"))) return create<CFileTimes>(uri);
    return getGlobal<IFileSystemManager>()->getFileTimes(*uri);
}

String CSystem::getUserName() { return queryUserName(); }

bool CSystem::setExecutionState(uint32_t flags) { return applyExecutionState(flags); }

bool CSystem::hasTouchInput() { return queryTouchInput(); }

bool CSystem::isDPIAware() { return queryDPIAware(); }

void CSystem::setDPIAware(int32_t level) { applyDPIAware(level); }

int32_t CSystem::getDPIAwareness() { return queryDPIAwareness(); }

// ---- paths

String CSystem::pathFromURI(const IURI* uri, int32_t flags) { return vesk::pathFromURI(uri, flags != 0); }

P<IURI> CSystem::uriFromPath(const String& path) { return vesk::uriFromPath(path); }

}  // namespace vesk::win32

namespace vesk {

void createSystem(P<ISystem>& out) { out = adopt<ISystem>(new win32::CSystem()); }

}  // namespace vesk

VESK_DEFINE_GLOBAL(vesk::ISystem, vesk::createSystem)
