// The log hub: entries go to the sinks of their component and then to the sinks of all components.
#pragma once

#include <unordered_map>

#include "vesk/GlobalObjFactory.h"
#include "vesk/Mutex.h"
#include "vesk/String.h"

namespace vesk {

class CException;

enum LogLevel : int32_t { kLogDebug = 0, kLogInfo = 1, kLogWarning = 2, kLogError = 3 };

// Anything that accepts log entries. A time of -1 means now.
class ILog : public virtual IBase {
public:
    virtual void setLineFormat(const String& component, const String& format) = 0;
    virtual void setLevel(int32_t level) = 0;
    virtual int32_t getLevel() = 0;
    virtual void log(int32_t level, const String& component, const String& text, int64_t time) = 0;
    virtual void debug(const String& component, const String& text) = 0;
    virtual void info(const String& component, const String& text) = 0;
    virtual void warning(const String& component, const String& text) = 0;
    virtual void error(const String& component, const String& text) = 0;
    virtual void error(const String& component, const CException& exception) = 0;
};

class ILogManager : public virtual ILog {
public:
    // An empty component name registers the sink for all components.
    virtual void addLog(const String& component, ILog* log) = 0;
    virtual void removeLog(const String& component, ILog* log) = 0;
};

class CLogManager : public CObject, public virtual ILogManager {
public:
    struct LogList {
        P<ILog> log;
        LogList* next = nullptr;
    };

    CLogManager();
    ~CLogManager() override;

    void setLineFormat(const String& component, const String& format) override;
    void setLevel(int32_t level) override;
    int32_t getLevel() override;
    void log(int32_t level, const String& component, const String& text, int64_t time) override;
    void debug(const String& component, const String& text) override;
    void info(const String& component, const String& text) override;
    void warning(const String& component, const String& text) override;
    void error(const String& component, const String& text) override;
    void error(const String& component, const CException& exception) override;

    void addLog(const String& component, ILog* log) override;
    void removeLog(const String& component, ILog* log) override;

private:
    struct StringEqual {
        bool operator()(const String& a, const String& b) const { return a == b; }
    };
    template <class Visit>
    void forEachSink(const String& component, Visit visit);

    P<IMutex> m_mutex;
    std::unordered_map<String, LogList*, StringHash, StringEqual> m_sinks;
    LogList* m_broadcast = nullptr;
    int32_t m_level = kLogInfo;
};

void createLogManager(P<ILogManager>& out);

}  // namespace vesk

VESK_DECLARE_GLOBAL(vesk::ILogManager)
