#include "vesk/LogManager.h"

#include "vesk/Exception.h"

namespace vesk {

namespace {
void freeList(CLogManager::LogList* node) {
    while (node) {
        CLogManager::LogList* next = node->next;
        delete node;
        node = next;
    }
}
}  // namespace

CLogManager::CLogManager() : m_mutex(createMutex()) {}

CLogManager::~CLogManager() {
    for (auto& entry : m_sinks) freeList(entry.second);
    m_sinks.clear();
    freeList(m_broadcast);
    m_broadcast = nullptr;
}

// The component's own sinks first, then the sinks of all components. The caller holds the mutex.
template <class Visit>
void CLogManager::forEachSink(const String& component, Visit visit) {
    auto it = m_sinks.find(component);
    if (it != m_sinks.end())
        for (LogList* node = it->second; node; node = node->next) visit(node->log.get());
    for (LogList* node = m_broadcast; node; node = node->next) visit(node->log.get());
}

void CLogManager::setLineFormat(const String& component, const String& format) {
    CMutexLock lock(m_mutex);
    forEachSink(component, [&](ILog* sink) { sink->setLineFormat(component, format); });
}

void CLogManager::setLevel(int32_t level) {
    CMutexLock lock(m_mutex);
    m_level = level;
}

int32_t CLogManager::getLevel() {
    CMutexLock lock(m_mutex);
    return m_level;
}

void CLogManager::log(int32_t level, const String& component, const String& text, int64_t time) {
    CMutexLock lock(m_mutex);
    if (level < m_level) return;
    forEachSink(component, [&](ILog* sink) { sink->log(level, component, text, time); });
}

void CLogManager::debug(const String& component, const String& text) { log(kLogDebug, component, text, -1); }
void CLogManager::info(const String& component, const String& text) { log(kLogInfo, component, text, -1); }
void CLogManager::warning(const String& component, const String& text) { log(kLogWarning, component, text, -1); }
void CLogManager::error(const String& component, const String& text) { log(kLogError, component, text, -1); }
void CLogManager::error(const String& component, const CException& exception) {
    log(kLogError, component, exception.getText(), -1);
}

void CLogManager::addLog(const String& component, ILog* log) {
    CMutexLock lock(m_mutex);
    LogList* node = new LogList{P<ILog>::share(log), nullptr};
    if (component.isEmpty()) {
        node->next = m_broadcast;
        m_broadcast = node;
        return;
    }
    auto it = m_sinks.find(component);
    if (it == m_sinks.end()) {
        m_sinks.emplace(component, node);
        return;
    }
    // The first sink stays first; the others follow newest first.
    node->next = it->second->next;
    it->second->next = node;
}

void CLogManager::removeLog(const String& component, ILog* log) {
    CMutexLock lock(m_mutex);
    LogList** head;
    auto it = m_sinks.end();
    if (component.isEmpty()) {
        head = &m_broadcast;
    } else {
        it = m_sinks.find(component);
        if (it == m_sinks.end()) return;
        head = &it->second;
    }
    for (LogList** link = head; *link; link = &(*link)->next) {
        LogList* node = *link;
        if (node->log.get() != log) continue;
        *link = node->next;
        if (it != m_sinks.end() && !it->second) m_sinks.erase(it);
        delete node;
        return;
    }
}

void createLogManager(P<ILogManager>& out) { out = adopt<ILogManager>(new CLogManager()); }

}  // namespace vesk

VESK_DEFINE_GLOBAL(vesk::ILogManager, vesk::createLogManager)
