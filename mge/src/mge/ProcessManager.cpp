/*
 * Starts the slave program as a child process, connects to it over a pipe and exchanges packets
 * and images with it. connect() has to come first: acceptClient() gets this object, pipeCreated()
 * spawns the child, and the link is complete once the peer is checked and m_in is set. Packets and
 * image data share one stream, so what the slave sends must be read in order. When the link fails,
 * crashCheck() looks whether the process ended and throws its crash log, or a line made from its
 * exit status, instead of the bare pipe error.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cinttypes>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <thread>

#include "mge/Slave.h"
#include "moviedisc/kmfstatus/Image.h"
#include "vesk/DataStreamImpl.h"
#include "vesk/MemoryStream.h"
#include "vesk/System.h"

extern char** environ;

namespace mge::slv {

namespace {

// Too little room left for a slave's report.
bool folderIsFull(const std::string& file) {
    const size_t slash = file.rfind('/');
    struct statvfs disk {};
    if (slash == std::string::npos || ::statvfs(file.substr(0, slash + 1).c_str(), &disk) != 0) return false;
    // Root may also use the blocks reserved for it, so it counts f_bfree and other users f_bavail.
    // With 4096-byte blocks, 15 free ones (61440 bytes) count as full and 16 do not.
    const uint64_t free = uint64_t(::geteuid() == 0 ? disk.f_bfree : disk.f_bavail) * disk.f_frsize;
    return free < 64 * 1024;
}

// A longer crash log is cut to its first 1 MiB.
constexpr size_t kMaxCrashLogBytes = 1 << 20;
constexpr int kConnectWaitMs = 10000;

std::string localPath(const vesk::IURI* uri) { return vesk::pathBytesFromURI(uri); }

// A signal outside the list still shows its number in the crash line: 13 gives "signal 13
// (signal)".
const char* signalName(int signal) {
    switch (signal) {
        case SIGKILL: return "SIGKILL";
        case SIGTERM: return "SIGTERM";
        case SIGSEGV: return "SIGSEGV";
        case SIGABRT: return "SIGABRT";
        case SIGBUS: return "SIGBUS";
        case SIGFPE: return "SIGFPE";
        case SIGILL: return "SIGILL";
        default: return "signal";
    }
}

// The descriptor stays tied to this one process even if its number is given out again. It is -1 on
// failure, which waitForExit() takes as already ended.
int openPidfd(pid_t pid) { return int(::syscall(SYS_pidfd_open, pid, 0)); }

// True when the process behind the descriptor ended within the time.
bool waitForExit(int pidfd, int milliseconds) {
    if (pidfd < 0) return true;
    // A pidfd becomes readable when its process ends, before as well as after it is reaped. A time
    // of 0 only looks, without waiting.
    pollfd entry{pidfd, POLLIN, 0};
    return ::poll(&entry, 1, milliseconds) > 0;
}

// Gives 16 digits, padded with zeros: 255 becomes 00000000000000ff. Clock and process id stand in
// only when getrandom() does not fill all eight bytes.
std::string randomHex() {
    uint64_t value = 0;
    if (::getrandom(&value, sizeof value, 0) != sizeof value)
        value = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^ uint64_t(::getpid());
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

}  // namespace

CProcessManager::CProcessManager(vesk::P<vesk::IURI> executable, uint64_t mask, int shutDownDelayMs)
    : m_executable(std::move(executable)), m_mask(mask), m_shutDownDelayMs(shutDownDelayMs) {
    vesk::P<vesk::ISystem> system = vesk::getGlobal<vesk::ISystem>();
    // The name is chosen before there is a slave, because pipeCreated() hands it over on the
    // command line and crashCheck() reads the same file later.
    m_crashLog = system->createUniqueFileName(system->getTempFolder().get(), vesk::String(u"mgeslv_"),
                                              vesk::String(u"_log"));
}

// The pipe is closed first because that tells the slave to end; only then does the wait of
// m_shutDownDelayMs make sense. The blocking reap leaves no zombie behind, and exceptions stay
// inside the destructor.
CProcessManager::~CProcessManager() {
    try {
        disconnect();
    } catch (...) {
    }
    if (m_pid > 0) {
        // The slave ends when its pipe closes; one that does not is stopped.
        if (!waitForExit(m_pidfd, m_shutDownDelayMs)) ::kill(m_pid, SIGKILL);
        reap(true);
    }
    if (m_pidfd >= 0) ::close(m_pidfd);
    if (m_crashLog) ::unlink(localPath(m_crashLog.get()).c_str());
}

void CProcessManager::reap(bool block) {
    // A child can be waited for only once, so its status is kept in m_status for crashCheck() and
    // later calls do nothing. m_pid keeps its value after the reap.
    if (m_pid <= 0 || m_reaped) return;
    int status = 0;
    const pid_t result = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
    if (result == m_pid) {
        // Without block, waitpid() returns 0 for a running child, and m_reaped stays false so that
        // a later call can try again.
        m_reaped = true;
        m_status = status;
    }
}

// Spawns the slave with the parent's process id, the pipe name, the crash log and the mask as
// arguments 1 to 4. The crash log goes as a URI string, the program as a plain path.
bool CProcessManager::pipeCreated() {
    const std::string program = localPath(m_executable.get());
    const std::string parent = std::to_string(::getpid());
    const std::string pipe = m_pipeName.toStdString();
    const std::string crashLog = m_crashLog->toString().toStdString();
    const std::string mask = std::to_string(m_mask);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(parent.c_str()),
                    const_cast<char*>(pipe.c_str()), const_cast<char*>(crashLog.c_str()),
                    const_cast<char*>(mask.c_str()), nullptr};
    pid_t pid = -1;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0 || pid <= 0)
        throw CSlvError(vesk::String(u"Error while executing slave"));
    m_pid = pid;
    // Set during acceptClient(); from then on the watcher in connect() notices if the slave ends
    // before it connects.
    m_pidfd = openPidfd(pid);
    return true;
}

void CProcessManager::connect() {
    if (::access(localPath(m_executable.get()).c_str(), X_OK) != 0)
        throw CSlvError(m_executable->toString() + vesk::String(u" is missing"));
    // Only the manager and the child it starts know the name; the peer check below makes sure.
    m_pipeName = vesk::String::fromStdString("mge_slv-" + std::to_string(::getpid()) + "-" + randomHex());
    m_server = vesk::getGlobal<vesk::IPipeManager>()->createPipeServer(m_pipeName);

    // The wait for the slave ends when it connects, ends, or takes too long.
    std::mutex mutex;
    std::condition_variable changed;
    bool over = false;
    // acceptClient() blocks, so a second thread looks every 20 ms whether the slave ended or 10
    // seconds passed, and then stops the server to release it. The lock is let go during each wait
    // so that connect() can set over.
    std::thread watcher([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kConnectWaitMs);
        std::unique_lock<std::mutex> lock(mutex);
        while (!over && std::chrono::steady_clock::now() < deadline) {
            lock.unlock();
            // Read afresh each round, since there is no descriptor until pipeCreated() has spawned
            // the slave.
            const int pidfd = m_pidfd;
            const bool ended = pidfd >= 0 && waitForExit(pidfd, 20);
            if (pidfd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            lock.lock();
            if (ended) break;
        }
        if (!over) m_server->stop();
    });
    try {
        m_connection = m_server->acceptClient(this);
    } catch (...) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            over = true;
        }
        // The thread uses locals of this function and must be joined before they go; destroying a
        // joinable std::thread would also terminate the program.
        watcher.join();
        throw;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        over = true;
    }
    changed.notify_all();
    watcher.join();
    if (!m_connection || !m_connection->isConnected()) {
        m_connection.reset();
        // No process: the pipe itself could not be made, and the slave was never started.
        if (m_pid <= 0)
            throw CSlvError(vesk::String(u"mge_slv: the pipe to the encoder could not be made: ") +
                            vesk::String::fromStdString(vesk::win32::pipeSocketPath(m_pipeName)));
        // Throws the slave's own report if the process ended. The general message below is reached
        // only when it is still running after two seconds.
        crashCheck(true);
        throw CSlvError(vesk::String(u"Client connection disappeared after connecting."));
    }
    auto* client = vesk::dynamicCast<vesk::win32::CPipeClient>(m_connection.get());
    const int fd = client ? client->pollHandle() : -1;
    ucred peer{};
    socklen_t length = sizeof peer;
    // The kernel records the process id of the connecting side, so another process that reached
    // the pipe first is turned away here. A connection of another type has fd -1 and is refused
    // too.
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.pid != m_pid) {
        disconnect();
        throw CSlvError(vesk::String(u"mge_slv: the pipe's peer is not the slave that was started"));
    }
    // Asks for 4 MiB (4194304 bytes) each way. The kernel may grant less, and the results are
    // ignored because the exchange does not depend on the size.
    const int size = 4 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    vesk::P<vesk::IInStream> in(m_connection->getInStream());
    if (!in) {
        // The slave died just after it connected.
        m_connection.reset();
        crashCheck(true);
        throw CSlvError(vesk::String(u"Client connection disappeared after connecting."));
    }
    // Set last: isConnected() requires m_in, so no packet passes before the peer check is done.
    m_in = vesk::create<vesk::CDataInStream>(in);
}

bool CProcessManager::isConnected() { return m_connection && m_connection->isConnected() && m_in; }

int CProcessManager::getSlavePid() const { return int(m_pid); }

// Returns quietly when no slave was started or it is still running; otherwise it always throws,
// even for exit code 0. Callers therefore put their own error right after it.
void CProcessManager::crashCheck(bool afterFailure) {
    if (m_pid <= 0) return;
    // A broken pipe comes first; the end of the process follows soon after.
    if (!waitForExit(m_pidfd, afterFailure ? 2000 : 0)) return;
    reap(true);
    const std::string path = localPath(m_crashLog.get());
    std::ifstream file;
    // Ten tries with half a second after each failed one, so a log that stays missing costs about
    // five seconds. A later successful open clears the stream's failed state.
    for (int attempt = 0; attempt < 10; ++attempt) {
        file.open(path, std::ios::binary);
        if (file) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    if (!file)
        throw CSlvError(vesk::String(u"crash in slave, but errorfile could not be opened!") +
                        vesk::String::fromStdString(path));
    std::string text(kMaxCrashLogBytes, '\0');
    file.read(text.data(), std::streamsize(text.size()));
    // A log shorter than the buffer ends the read early, and gcount() gives the bytes that really
    // came.
    text.resize(size_t(file.gcount()));
    // With an empty log the wait status speaks: a killed slave gives "mge_slv_kmf2 ended by signal
    // 9 (SIGKILL)". Exit code -1 means that no exit status is known.
    if (text.empty()) {
        char line[96];
        if (m_reaped && WIFSIGNALED(m_status))
            std::snprintf(line, sizeof line, "mge_slv_kmf2 ended by signal %d (%s)", WTERMSIG(m_status),
                          signalName(WTERMSIG(m_status)));
        else
            std::snprintf(line, sizeof line, "mge_slv_kmf2 ended with exit code %d",
                          m_reaped && WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1);
        text = line;
        // A slave that failed without a word most likely could not write it: its disk is full.
        if (!(m_reaped && WIFSIGNALED(m_status)) && folderIsFull(path)) text += std::string(": ") + std::strerror(ENOSPC);
    }
    throw CSlvError(vesk::String(u"Error in mge_slv:\n\n") + vesk::String::fromStdString(text));
}

void CProcessManager::finishPendingRun() {
    // Cleared before anything is sent, because sendPacket() calls this function while the flag is
    // set and would otherwise recurse.
    m_runPending = false;
    CAckPacket ack;
    // Reads and answers the slave's calls until its call 1 arrives, so that the next packet sent
    // does not mix with those of the earlier run. Packets that are not function calls are skipped.
    for (;;) {
        vesk::P<IDataPacket> packet = receivePacket();
        auto* function = vesk::dynamicCast<CFunctionCallPacket>(packet.get());
        if (!function) continue;
        const int32_t id = function->getId();
        if (id == 1) return;
        if (id == 18) {
            // The image follows its packet in the same stream. It is read and dropped, or its
            // bytes would be taken for the next packet.
            const std::string type = function->getString("imagetype");
            if (type == "IYUV420Image") receiveYUV420Image();
            else if (type == "IRGBImage") receiveRGBImage();
        }
        if (id == 14 || id == 16 || id == 18) sendPacket(&ack);
        // These two calls get a call 1 with intresult "1" as their answer, where 14, 16 and 18 get
        // a plain ack.
        if (id == 15 || id == 17) {
            CFunctionCallPacket stop(1);
            stop.setString("intresult", "1");
            sendPacket(&stop);
        }
    }
}

void CProcessManager::sendPacket(IDataPacket* packet, const std::function<void(vesk::IDataOutStream*)>& body) {
    if (!isConnected()) {
        // A slave that went away says why, rather than that it is not there.
        crashCheck(true);
        throw CSlvError(vesk::String(u"Can't send packet, because there is no slave process running"));
    }
    if (m_runPending) finishPendingRun();
    // Packet and body are gathered in memory and leave in one write, so an exception while they
    // are being built sends nothing.
    vesk::P<vesk::CMemoryIOStream> memory = vesk::create<vesk::CMemoryIOStream>();
    vesk::P<vesk::CDataOutStream> out = vesk::create<vesk::CDataOutStream>(vesk::P<vesk::IOutStream>(memory));
    writePacket(out.get(), packet);
    if (body) body(out.get());
    vesk::P<vesk::IMemoryBlock> block = memory->getBlock();
    try {
        m_connection->write(block->getData(), block->getSize());
    } catch (const vesk::CException&) {
        crashCheck(true);
        throw;
    }
}

vesk::P<IDataPacket> CProcessManager::receivePacket() {
    if (!isConnected()) {
        // A slave that went away says why, rather than that it is not there.
        crashCheck(true);
        throw CSlvError(vesk::String(u"Can't send packet, because there is no slave process running"));
    }
    try {
        // Blocks in the read until a packet is there; a broken stream first gives crashCheck() the
        // chance to throw the slave's report.
        return readPacket(m_in.get());
    } catch (const vesk::CException&) {
        crashCheck(true);
        throw;
    }
}

void CProcessManager::sendPacketBlocking(IDataPacket* packet) {
    sendPacket(packet);
    // Takes whatever packet comes next as the answer. One of another type is used up and lost when
    // the exception is thrown.
    vesk::P<IDataPacket> answer = receivePacket();
    if (answer->getTypeName().toStdString() != "CAckPacket")
        throw CSlvError(vesk::String(u"sendPacketBlocking, no ack packet returned"));
}

// To be called right after the packet that announces the image, as the pixels come next in the
// stream. Needs m_in, which is not checked here.
vesk::P<moviedisc::kmfstatus::IImage> CProcessManager::receiveYUV420Image() {
    vesk::P<moviedisc::kmfstatus::CYUV420Image> image = vesk::create<moviedisc::kmfstatus::CYUV420Image>();
    try {
        image->read(m_in.get());
    } catch (const vesk::CException&) {
        crashCheck(true);
        throw;
    }
    return image;
}

vesk::P<moviedisc::kmfstatus::IImage> CProcessManager::receiveRGBImage() {
    vesk::P<moviedisc::kmfstatus::CRGBImage> image = vesk::create<moviedisc::kmfstatus::CRGBImage>();
    try {
        image->read(m_in.get());
    } catch (const vesk::CException&) {
        crashCheck(true);
        throw;
    }
    return image;
}

// Can be called repeatedly, since each part is dropped once closed. It leaves the process alone:
// m_pid stays set, and the destructor waits for the slave and reaps it.
void CProcessManager::disconnect() {
    m_in.reset();
    if (m_connection) {
        try {
            m_connection->close();
        } catch (...) {
        }
        m_connection.reset();
    }
    if (m_server) {
        try {
            m_server->stop();
        } catch (...) {
        }
        m_server.reset();
        // The pipe's lock file outlives the server; the name is this manager's alone.
        ::unlink((vesk::win32::pipeSocketPath(m_pipeName) + ".lock").c_str());
    }
}

}  // namespace mge::slv
