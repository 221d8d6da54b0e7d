/*
 * Starts child programs and reports their end from one background thread. The factory turns a file
 * URI and argument text into a CProcess, whose constructor spawns the child and opens a pidfd for
 * it, and then registers the object with the wait thread. When the pidfd becomes readable, that
 * thread drops its entry and calls exited(), which collects the status and runs the callbacks.
 * reap() is the one place that collects a status, and m_state guards the result, so the wait
 * thread and callers asking for the exit code can race without harm. Priority levels are mapped to
 * nice values and back by three small tables.
 */
#include "vesk/win32/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>

#include "vesk/Exception.h"
#include "vesk/Localize.h"
#include "vesk/win32/Win32Error.h"

extern char** environ;

namespace vesk::win32 {

namespace {

// Code page bytes of the text, as the system calls take them; a null text gives an empty string.
std::string bytesOf(const String& text) {
    if (text.isNull()) return std::string();
    String cp = text.toCodePage();
    return std::string(static_cast<const char*>(cp->getBuffer()), size_t(cp->getByteLength()));
}

[[noreturn]] void raiseSystemError(int error, const String& text) { raiseWin32Error(uint32_t(error), text); }

// A file URI's path; a URI without a scheme names a path directly.
std::string pathOf(const IURI& uri) {
    if (!uri.hasScheme()) return bytesOf(uri.getPath());
    return bytesOf(pathFromURI(&uri, false));
}

bool servesURI(const IURI& uri) { return !uri.hasScheme() || uri.isScheme(String(u"file")); }

// Called by number through syscall(): failure is -1 with the reason in errno, which callers must
// read before making another call.
int pidfdOpen(pid_t pid) { return int(::syscall(SYS_pidfd_open, pid, 0)); }
int pidfdSendSignal(int pidfd, int sig) { return int(::syscall(SYS_pidfd_send_signal, pidfd, sig, nullptr, 0)); }

// One thread reports the end of every child, as the system's wait thread does.
class CWaitThread {
public:
    static CWaitThread& get() {
        // Never destroyed: the thread may still wait while the program exits.
        static CWaitThread* instance = new CWaitThread();
        return *instance;
    }

    // Holds the process until its end has been reported.
    void watch(const P<CProcess>& process) {
        // The lock spans both the epoll registration and the map entry. A child that ends at once
        // may wake run() early, but run() then waits here until the entry exists; otherwise it
        // would find nothing to report.
        std::lock_guard<std::mutex> lock(m_mutex);
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = process->getProcessHandle();
        if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, ev.data.fd, &ev) != 0)
            raiseSystemError(errno, String(u"Cannot watch the process: %ERRORDESC%"));
        m_watched[ev.data.fd] = process;
    }

private:
    CWaitThread() {
        // The epoll descriptor must exist before the thread starts using it. If this raises, the
        // static in get() stays uninitialised and the next call tries again.
        m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
        if (m_epoll < 0) raiseSystemError(errno, String(u"Cannot watch processes: %ERRORDESC%"));
        std::thread([this] { run(); }).detach();
    }

    void run() {
        epoll_event events[16];
        for (;;) {
            // Waits without a time limit. More than 16 ended children are no problem: the rest are
            // still readable and come with the next call.
            int n = ::epoll_wait(m_epoll, events, 16, -1);
            if (n < 0) {
                if (errno == EINTR) continue;
                std::fprintf(stderr, "vesk: the process wait thread stopped: %s\n", std::strerror(errno));
                return;
            }
            for (int i = 0; i < n; ++i) {
                // The reference is moved out under the lock, but the report runs after the lock is
                // released. An exit callback may therefore start another process, which calls
                // watch() and takes the same mutex.
                P<CProcess> process;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    auto it = m_watched.find(events[i].data.fd);
                    if (it == m_watched.end()) continue;
                    ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, it->first, nullptr);
                    process = std::move(it->second);
                    m_watched.erase(it);
                }
                try {
                    process->exited();
                } catch (...) {
                    std::fprintf(stderr, "vesk: reporting a process end failed\n");
                }
                // The last reference may go here, on this thread.
                process = nullptr;
            }
        }
    }

    int m_epoll = -1;
    std::mutex m_mutex;
    std::map<int, P<CProcess>> m_watched;
};

// Pairs the init and destroy calls of the two spawn objects, so they are released even when the
// constructor of CProcess raises.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
};

}  // namespace

std::vector<std::string> splitArguments(const std::string& text) {
    std::vector<std::string> out;
    size_t i = 0;
    const size_t n = text.size();
    for (;;) {
        while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (i >= n) break;
        std::string arg;
        bool quoted = false;
        // Collects one argument. An unclosed quote runs to the end of the text, and a pair of
        // quotes standing alone still gives an argument, an empty one.
        while (i < n) {
            char c = text[i];
            if (c == '\\') {
                size_t slashes = 0;
                while (i < n && text[i] == '\\') ++slashes, ++i;
                // Backslashes are special only before a quote. Three and a quote give one
                // backslash and a literal quote; two and a quote give one backslash and leave the
                // quote for the next round, where it opens or closes a group.
                if (i < n && text[i] == '"') {
                    arg.append(slashes / 2, '\\');
                    if (slashes % 2) {
                        arg.push_back('"');
                        ++i;
                    }
                } else {
                    arg.append(slashes, '\\');
                }
            } else if (c == '"') {
                ++i;
                // Inside a group, a doubled quote adds one quote and the group stays open: "a""b"
                // becomes a"b.
                if (quoted && i < n && text[i] == '"') {
                    arg.push_back('"');
                    ++i;
                } else {
                    quoted = !quoted;
                }
            } else if (!quoted && (c == ' ' || c == '\t')) {
                break;
            } else {
                arg.push_back(c);
                ++i;
            }
        }
        out.push_back(std::move(arg));
    }
    return out;
}

// Levels and nice values run in opposite directions: level 20 gives nice -10. An unlisted level
// such as 5 gives 0.
int niceOfPriority(int32_t level) {
    switch (level) {
        case -20: return 19;
        // Every slave started below normal does the caller's own work (the encoder beside the render): a
        // nice of its own would starve it under load, so it keeps the caller's.
        case -10: return 0;
        case 10: return -5;
        case 20: return -10;
        case 30: return -20;
        default: return 0;
    }
}

// Keeps -10 apart from 0 although both have nice 0; getProcessPriority() relies on this to answer
// with the level that was set.
int32_t levelOfPriority(int32_t level) {
    switch (level) {
        case -20:
        case -10:
        case 10:
        case 20:
        case 30: return level;
        default: return 0;
    }
}

// Nice 10 is read as below normal even though niceOfPriority() does not produce it; it can only
// have been set elsewhere.
int32_t priorityOfNice(int nice) {
    switch (nice) {
        case 19: return -20;
        case 10: return -10;
        case -5: return 10;
        case -10: return 20;
        case -20: return 30;
        default: return 0;
    }
}

CProcess::CProcess(const IURI& executable, const String& arguments, const IURI* workingDirectory, int32_t priority) {
    std::string path = pathOf(executable);
    // Fills in the file name only; %ERRORDESC% stays in the text handed on together with the error
    // number.
    auto failed = [&path](int error) {
        raiseSystemError(error, localize(String(u"vesk.win32.CProcess.CreateProcessFailed"),
                                         String(u"Error executing file '%FILE%': '%ERRORDESC%'."))
                                    .replaceStrings(String(u"%FILE%"),
                                                    String::copyFromCodePage(path.data(), int(path.size()))));
    };

    std::vector<std::string> args = splitArguments(bytesOf(arguments));
    args.insert(args.begin(), path);
    // These pointers lead into the strings of args, so args must stay unchanged until the spawn
    // call has returned. The closing null ends the vector.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // A path with a folder is taken from the caller's folder, not from the child's working folder.
    const bool search = path.find('/') == std::string::npos;
    std::string file = path;
    if (!search && path[0] != '/') {
        std::error_code ec;
        // The child changes its folder before it executes the file, so a relative path is made
        // absolute first: bin/tool started from /srv becomes /srv/bin/tool.
        file = (std::filesystem::current_path(ec) / path).string();
    }

    SpawnSetup setup;
    std::string folder;
    if (workingDirectory) {
        folder = pathOf(*workingDirectory);
        if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&setup.actions, folder.c_str());
    }
    // Nothing but the standard streams is handed down.
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
    // Blocked and ignored signals survive an exec. The child therefore starts with nothing blocked
    // and with default handling of SIGPIPE and SIGCHLD, whatever this program has set for itself.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // Only a bare name is searched in PATH. Both calls return the error number instead of setting
    // errno.
    int rc = search ? posix_spawnp(&m_pid, file.c_str(), &setup.actions, &setup.attributes, argv.data(), environ)
                    : posix_spawn(&m_pid, file.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
    if (rc != 0) failed(rc);

    // The child has not been collected yet, so its id cannot have passed to another process.
    m_pidfd = pidfdOpen(m_pid);
    // Without a pidfd the child could be neither watched nor collected later, so it is ended here.
    // errno is saved first because the cleanup calls may overwrite it.
    if (m_pidfd < 0) {
        int error = errno;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        failed(error);
    }
    ::fcntl(m_pidfd, F_SETFD, FD_CLOEXEC);
    // Lowering a priority never fails; raising it needs the right, and like the system's start it is
    // then simply not granted.
    if (int nice = niceOfPriority(priority); nice != 0) ::setpriority(PRIO_PROCESS, id_t(m_pid), nice);
    // Recorded even if the nice value was not granted. getProcessPriority() compares it with the
    // real one, so a refused level 20 at nice 0 is reported as 0.
    m_level = levelOfPriority(priority);
}

CProcess::~CProcess() {
    // Closes only the handle; a child that is still running goes on.
    if (m_pidfd >= 0) ::close(m_pidfd);
}

// Safe to call repeatedly and from several threads: the first call that finds the child ended
// stores the result, later ones just return true.
bool CProcess::reap() {
    std::lock_guard<std::mutex> lock(m_state);
    if (m_reaped) return true;
    siginfo_t info{};
    for (;;) {
        int rc = ::waitid(idtype_t(P_PIDFD), id_t(m_pidfd), &info, WEXITED | WNOHANG);
        if (rc == 0) break;
        if (errno == EINTR) continue;
        // Someone else collected it (SIGCHLD ignored): it has ended, its code is lost.
        if (errno == ECHILD) {
            pollfd p{m_pidfd, POLLIN, 0};
            if (::poll(&p, 1, 0) == 1) {
                m_reaped = true;
                return true;
            }
        }
        return false;
    }
    // With WNOHANG, success with a zero process id means the child is still running; info was
    // zeroed above for this test.
    if (info.si_pid == 0) return false;
    m_reaped = true;
    // A child killed by a signal gets 128 plus the signal number, so signal 11 gives 139. After
    // our own terminate() the code is 0 instead.
    if (info.si_code == CLD_EXITED)
        m_exitCode = info.si_status;
    else
        m_exitCode = m_terminated ? 0 : 128 + info.si_status;
    return true;
}

// The status is stored before the callbacks run, and m_state is free again by then, so a callback
// can ask for the exit code.
void CProcess::exited() {
    reap();
    notifyExited();
}

bool CProcess::hasExited() { return reap(); }

int32_t CProcess::getExitCode() {
    // Gives -1 while the child runs, and also when its status was collected elsewhere.
    if (!reap()) return -1;
    std::lock_guard<std::mutex> lock(m_state);
    return m_exitCode;
}

void CProcess::terminate(uint32_t waitMs) {
    {
        std::lock_guard<std::mutex> lock(m_state);
        if (m_reaped) return;
        // Set under the same lock reap() takes, so the status of this kill cannot be read before
        // the flag is in place.
        m_terminated = true;
        // The pidfd names this very child, even if its id has been reused since.
        if (pidfdSendSignal(m_pidfd, SIGKILL) != 0 && errno != ESRCH) {
            m_terminated = false;
            raiseSystemError(errno, String(u"Error terminating process: %ERRORDESC%"));
        }
    }
    // Waits for the end but does not collect the status; that is left to reap(). The lock is
    // released, so the wait thread can work meanwhile. poll() takes a signed int, hence the cap on
    // larger waits.
    pollfd p{m_pidfd, POLLIN, 0};
    while (::poll(&p, 1, int(waitMs > 0x7fffffff ? 0x7fffffff : waitMs)) < 0 && errno == EINTR) {
    }
}

bool CProcess::setProcessPriority(int32_t level) {
    std::lock_guard<std::mutex> lock(m_state);
    // Holding m_state keeps reap() from collecting the child between this test and setpriority(),
    // which addresses it by an id that could be reused afterwards.
    if (m_reaped) return false;
    if (::setpriority(PRIO_PROCESS, id_t(m_pid), niceOfPriority(level)) != 0) return false;
    m_level = levelOfPriority(level);
    return true;
}

int32_t CProcess::getProcessPriority() {
    std::lock_guard<std::mutex> lock(m_state);
    // -1 is also a valid nice value, so only errno, cleared beforehand, tells a failure from a
    // result.
    errno = 0;
    int nice = m_reaped ? -1 : ::getpriority(PRIO_PROCESS, id_t(m_pid));
    if (m_reaped || (nice == -1 && errno != 0))
        throw CError(String(u"getProcessPriority failed. Maybe the process isn't running anymore?"),
                     String(u"CProcess"));
    // Two levels share a nice value: the one given last is the answer while the nice is still its own.
    return nice == niceOfPriority(m_level) ? m_level : priorityOfNice(nice);
}

P<IProcess> CProcessFactory::tryCreateProcess(const IURI& executable, const String& arguments,
                                              PFrail<IURI> workingDirectory, PFrail<IBase>, int32_t priority) {
    // Null means the URI has another scheme; a file that cannot be started raises instead.
    if (!servesURI(executable)) return nullptr;
    P<CProcess> process(adopt(new CProcess(executable, arguments, workingDirectory.get(), priority)));
    // The wait thread keeps the process alive until its end is reported.
    CWaitThread::get().watch(process);
    return process;
}

}  // namespace vesk::win32
