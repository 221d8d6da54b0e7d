// System services: the state of one service, started and stopped through systemd's D-Bus manager.
// A name "foo" is the unit "foo.service". Errors are the Windows codes callers compare: 5 refused,
// 50 no service manager, 1053 a wait that ran out, 1056 already running, 1060 no such service.
#pragma once

#include <cstdint>
#include <string>

#include "vesk/Object.h"
#include "vesk/String.h"

namespace vesk::win32 {

class IWin32Service : public virtual IBase {
public:
    enum State : uint32_t { kFailed = 0, kStopped = 1, kStartPending = 2, kStopPending = 3, kRunning = 4,
                            kContinuePending = 5, kPausePending = 6, kPaused = 7 };
    // True when the service runs afterwards.
    virtual bool Start() = 0;
    // True when the service is stopped afterwards.
    virtual bool Stop() = 0;
    // With wait, a pending state is waited out for up to timeout ms (at least 1000). 0 on failure.
    virtual uint32_t getState(bool wait, uint32_t timeoutMs) = 0;
    // 0 failed, 2 stopped, 1 otherwise.
    virtual int32_t queryRunning() = 0;
    // 0 failed, 1 stopped, 2 otherwise.
    virtual int32_t queryStopped() = 0;
    virtual uint32_t getLastError() = 0;
};

class CService : public CObject, public virtual IWin32Service {
public:
    explicit CService(const String& name) : m_name(name) {}
    ~CService() override;

    bool Start() override;
    bool Stop() override;
    uint32_t getState(bool wait, uint32_t timeoutMs) override;
    int32_t queryRunning() override;
    int32_t queryStopped() override;
    uint32_t getLastError() override { return m_lastError; }

    // The Windows code of a D-Bus failure.
    static uint32_t errorOf(const char* remoteError);

private:
    struct Bus;
    // Connects and finds the unit; false with the last error set.
    bool open(Bus& bus);
    bool openForControl(Bus& bus);
    // Waits for the state a control asked for; traces success or the time-out.
    bool settle(Bus& bus, uint32_t wanted, const char* success, const char* timedOut);
    uint32_t realState(Bus& bus, bool noWait, uint32_t timeoutMs);
    uint32_t queryState(Bus& bus, const std::string& unitPath);
    bool control(Bus& bus, const char* method, const std::string& unit);
    void stopDependents(Bus& bus);
    void trace(const char* format, int32_t number = 0, bool withName = true);

    String m_name;
    uint32_t m_lastError = 0;
};

P<IWin32Service> createService(const char* codePageName);

}  // namespace vesk::win32
