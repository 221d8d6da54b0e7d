// Child programs started by URI through the process-wide process manager.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "vesk/GlobalObjFactory.h"
#include "vesk/Mutex.h"
#include "vesk/URI.h"

namespace vesk {

// Priority levels: -20 idle, -10 below normal, 0 normal (also every other value), 10 above normal,
// 20 high, 30 real time.
class IProcess : public virtual IBase {
public:
    using ExitCallback = std::function<void(IProcess* process)>;

    virtual uint32_t getProcessId() = 0;
    // Without waiting.
    virtual bool hasExited() = 0;
    // -1 while the program runs.
    virtual int32_t getExitCode() = 0;
    // Ends the program and waits up to the given time for it to be gone.
    virtual void terminate(uint32_t waitMs) = 0;
    // True when the system accepted the level.
    virtual bool setProcessPriority(int32_t level) = 0;
    virtual int32_t getProcessPriority() = 0;

    // Called once, in the order added, on the wait thread when the program ends; a callback added
    // after that is called at once on the caller's thread, so none is missed.
    void addExitCallback(ExitCallback callback);

protected:
    // The platform calls this once, when the program has ended.
    void notifyExited();

private:
    std::mutex m_exitMutex;
    std::vector<ExitCallback> m_exitCallbacks;
    bool m_exitNotified = false;
    bool m_exitNotifying = false;
};

class IProcessFactory : public virtual IBase {
public:
    // Null when this factory does not serve the URI; raises when it serves it but cannot start it.
    virtual P<IProcess> tryCreateProcess(const IURI& executable, const String& arguments,
                                         PFrail<IURI> workingDirectory, PFrail<IBase> other, int32_t priority) = 0;
    // The try form; null raises CURITypeNotSupportedError for the executable's URI.
    virtual P<IProcess> createProcess(const IURI& executable, const String& arguments, PFrail<IURI> workingDirectory,
                                      PFrail<IBase> other, int32_t priority) = 0;
};

// The raising form over the try form.
class CProcessFactoryBase : public CObject, public virtual IProcessFactory {
public:
    P<IProcess> createProcess(const IURI& executable, const String& arguments, PFrail<IURI> workingDirectory,
                              PFrail<IBase> other, int32_t priority) override;
};

class IProcessManager : public virtual IProcessFactory {
public:
    virtual void addProcessFactory(const P<IProcessFactory>& factory) = 0;
    // Removes the first entry holding that very factory.
    virtual void removeProcessFactory(const P<IProcessFactory>& factory) = 0;
};

// Asks the listed factories in registration order; starts are serialised by its mutex.
class CProcessManager : public CProcessFactoryBase, public virtual IProcessManager {
public:
    CProcessManager();
    // Listed from the start, before any caller can reach the manager.
    explicit CProcessManager(const P<IProcessFactory>& first);
    ~CProcessManager() override;

    P<IProcess> tryCreateProcess(const IURI& executable, const String& arguments, PFrail<IURI> workingDirectory,
                                 PFrail<IBase> other, int32_t priority) override;
    void addProcessFactory(const P<IProcessFactory>& factory) override;
    void removeProcessFactory(const P<IProcessFactory>& factory) override;

private:
    P<IMutex> m_mutex;
    std::vector<P<IProcessFactory>> m_factories;
};

// The creator of the global process manager: a manager with the platform's factory.
void createProcessManager(P<IProcessManager>& out);

// The global manager's raising and try forms, arguments unchanged.
P<IProcess> createProcess(const IURI& executable, const String& arguments, PFrail<IURI> workingDirectory,
                          PFrail<IBase> other, int32_t priority);
P<IProcess> tryCreateProcess(const IURI& executable, const String& arguments, PFrail<IURI> workingDirectory,
                             PFrail<IBase> other, int32_t priority);

}  // namespace vesk

VESK_DECLARE_GLOBAL(vesk::IProcessManager)
