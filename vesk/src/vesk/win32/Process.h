// The platform's child processes: started with posix_spawn and an argument vector, watched through a pidfd.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <string>
#include <vector>

#include "vesk/Process.h"

namespace vesk::win32 {

class IWin32Process : public virtual IBase {
public:
    // The process's pidfd; owned by the process object, callers do not close it.
    virtual int getProcessHandle() = 0;
};

class CProcess : public CObject, public virtual IProcess, public virtual IWin32Process {
public:
    // Starts the program; raises the localised "Error executing file ..." when it cannot.
    CProcess(const IURI& executable, const String& arguments, const IURI* workingDirectory, int32_t priority);
    ~CProcess() override;

    uint32_t getProcessId() override { return uint32_t(m_pid); }
    bool hasExited() override;
    int32_t getExitCode() override;
    void terminate(uint32_t waitMs) override;
    bool setProcessPriority(int32_t level) override;
    int32_t getProcessPriority() override;
    int getProcessHandle() override { return m_pidfd; }

    // The wait thread's report: collects the exit status and runs the exit callbacks.
    void exited();

private:
    // Collects the exit status when the program has ended; true once it has.
    bool reap();

    pid_t m_pid = -1;
    int m_pidfd = -1;
    std::mutex m_state;
    bool m_reaped = false;
    bool m_terminated = false;
    int32_t m_exitCode = -1;
    // The level last given, at the start or by setProcessPriority.
    int32_t m_level = 0;
};

// Serves "file" URIs and URIs without a scheme.
class CProcessFactory : public CProcessFactoryBase {
public:
    P<IProcess> tryCreateProcess(const IURI& executable, const String& arguments, PFrail<IURI> workingDirectory,
                                 PFrail<IBase> other, int32_t priority) override;
};

// Splits argument text the way a Windows program's startup code splits its command line: blanks and tabs
// separate, double quotes group, 2n backslashes before a quote give n backslashes and a grouping quote,
// 2n+1 give n and a literal quote, "" inside a group is a literal quote.
std::vector<std::string> splitArguments(const std::string& text);

// The nice value of a priority level and back (a nice value outside the table gives level 0). Below normal
// (-10) is the caller's own nice, as normal is.
int niceOfPriority(int32_t level);
// The level itself when it is one of the table, else normal (0).
int32_t levelOfPriority(int32_t level);
int32_t priorityOfNice(int nice);

}  // namespace vesk::win32
