#include "kmf2/slave/SlaveHandler.h"

#include <signal.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

#include "kmf2/common/KMFError.h"
#include "vesk/LogManager.h"
#include "vesk/System.h"
#include "vesk/Thread.h"

namespace kmf2::common {

namespace {

// Crash logs and logs are read up to this much.
constexpr size_t kMaxLogBytes = 1 << 20;

std::string localPath(const vesk::IURI* uri) { return vesk::pathBytesFromURI(uri); }

bool fileExists(const vesk::IURI* uri) { return uri && ::access(localPath(uri).c_str(), F_OK) == 0; }

void removeFile(const vesk::IURI* uri) {
    if (uri) ::unlink(localPath(uri).c_str());
}

// The file's text up to the limit; empty when it is missing or empty.
std::string readText(const vesk::IURI* uri) {
    std::ifstream file(localPath(uri), std::ios::binary);
    if (!file) return std::string();
    std::string text(kMaxLogBytes, '\0');
    file.read(text.data(), std::streamsize(text.size()));
    text.resize(size_t(file.gcount()));
    return text;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(from, end - from);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        from = end + 1;
    }
    return lines;
}

const char* signalName(int signal) {
    switch (signal) {
        case SIGKILL: return "SIGKILL";
        case SIGTERM: return "SIGTERM";
        case SIGSEGV: return "SIGSEGV";
        case SIGABRT: return "SIGABRT";
        case SIGBUS: return "SIGBUS";
        case SIGFPE: return "SIGFPE";
        case SIGILL: return "SIGILL";
        case SIGINT: return "SIGINT";
        case SIGHUP: return "SIGHUP";
        default: return "signal";
    }
}

vesk::String errorText(const std::string& report) {
    return vesk::String(u"CKMFPluginBoxed::checkForSlaveError: Error in kmf2_slave:\n\n") +
           vesk::String::fromStdString(report);
}

}  // namespace

void widenPipeBuffers(vesk::IPipeClient* connection) {
    auto* pipe = vesk::dynamicCast<vesk::win32::CPipeClient>(connection);
    const int fd = pipe ? pipe->pollHandle() : -1;
    if (fd < 0) return;
    // The kernel caps the sizes at its maximum; smaller buffers only cost speed.
    const int size = 4 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

CSlaveHandler::CSlaveHandler(IKMFContext* context, const vesk::String& pluginName, int32_t priority)
    : m_priority(priority), m_context(vesk::P<IKMFContext>::share(context)), m_pluginName(pluginName) {
    vesk::P<vesk::ISystem> system = vesk::getGlobal<vesk::ISystem>();
    vesk::P<vesk::IURI> folder;
    if (vesk::P<IBaseDirectories> directories = context ? context->getBaseDirectories() : nullptr)
        folder = directories->getTempDirectory();
    if (!folder) folder = system->getTempFolder();
    m_logFile = system->createUniqueFileName(folder.get(), vesk::String(u"kmf2_slave_"), vesk::String(u"_log"));
    m_crashLogFile =
        system->createUniqueFileName(folder.get(), vesk::String(u"kmf2_slave_"), vesk::String(u"_crashlog"));
}

CSlaveHandler::~CSlaveHandler() {
    m_quitting = true;
    if (m_client && m_process) {
        try {
            m_client->quit();
        } catch (...) {
        }
        // The slave finishes its formats' files before it ends.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kQuitWaitMs);
        while (!m_process->hasExited() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    m_client.reset();
    if (m_process) {
        try {
            killSlave();
        } catch (...) {
        }
    }
    m_connection.reset();
    if (m_pipeServer) {
        try {
            m_pipeServer->stop();
        } catch (...) {
        }
        m_pipeServer.reset();
        // The pipe's lock file outlives the server; the name is this handler's alone.
        ::unlink((vesk::win32::pipeSocketPath(m_pipeName) + ".lock").c_str());
    }
    try {
        readSlaveLog();
        checkForSlaveError(false);
    } catch (...) {
    }
    removeFile(m_logFile.get());
    removeFile(m_crashLogFile.get());
}

vesk::String CSlaveHandler::makePipeName() {
    // Its last part is random, chosen once per handler: a name another process can guess could be taken first.
    if (m_pipeName.isNull() || m_pipeName.isEmpty()) {
        uint64_t random = 0;
        if (::getrandom(&random, sizeof random, 0) != sizeof random)
            random = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                     uint64_t(reinterpret_cast<uintptr_t>(this));
        char name[64];
        std::snprintf(name, sizeof name, "kmf2_slave-%08x-%016llx", unsigned(::getpid()),
                      static_cast<unsigned long long>(random));
        m_pipeName = vesk::String::fromStdString(name);
    }
    return m_pipeName;
}

vesk::P<IKMFPluginRemote> CSlaveHandler::getPluginClient() {
    if (!m_client) createSlave();
    return m_client;
}

void CSlaveHandler::createSlave() {
    m_pipeName = makePipeName();
    m_pipeServer = vesk::getGlobal<vesk::IPipeManager>()->createPipeServer(m_pipeName);
    struct Join {
        CSlaveHandler* handler;
        ~Join() {
            {
                std::lock_guard<std::mutex> lock(handler->m_wait->mutex);
                handler->m_wait->waitOver = true;
            }
            handler->m_wait->changed.notify_all();
            if (handler->m_watcher.joinable()) handler->m_watcher.join();
        }
    } join{this};
    // The process starts inside acceptClient, and with it the watcher that bounds the wait.
    m_connection = m_pipeServer->acceptClient(this);
    if (!m_connection || !m_connection->isConnected()) {
        m_connection.reset();
        // No process: the pipe itself could not be made, and the slave was never started.
        if (!m_process)
            throw CKMFError(vesk::String(u"CKMFPluginBoxed::createSlave: the pipe to the slave could not be made: ") +
                            vesk::String::fromStdString(vesk::win32::pipeSocketPath(m_pipeName)));
        throw CKMFError(vesk::String(u"CKMFPluginBoxed::createSlave: Client connection disappeared after connecting."));
    }
    // Only the slave this handler started may speak for the plug-in.
    auto* pipe = vesk::dynamicCast<vesk::win32::CPipeClient>(m_connection.get());
    const int fd = pipe ? pipe->pollHandle() : -1;
    ucred peer{};
    socklen_t length = sizeof peer;
    if (fd < 0 || !m_process || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
        uint32_t(peer.pid) != m_process->getProcessId()) {
        m_connection.reset();
        throw CKMFError(vesk::String(u"CKMFPluginBoxed::createSlave: the pipe's peer is not the slave that was started."));
    }
    widenPipeBuffers(m_connection.get());
    vesk::P<vesk::IMemoryManager> memory = m_context ? m_context->getMemoryManager() : nullptr;
    vesk::P<vesk::IInStream> in(m_connection->getInStream());
    vesk::P<vesk::IOutStream> out(m_connection->getOutStream());
    if (!in || !out) {
        // The slave died just after it connected.
        m_connection.reset();
        checkAfterFailure();
        throw CKMFError(vesk::String(u"CKMFPluginBoxed::createSlave: Client connection disappeared after connecting."));
    }
    m_client = vesk::create<CKMFPluginClient>(in, out, memory.get());
    if (vesk::P<ILogManager> log = m_context ? m_context->getLogManager() : nullptr) {
        vesk::String text = m_client->getLog();
        if (!text.isNull() && !text.isEmpty()) log->logXmlText(log->getLevel(), text);
    }
}

void CSlaveHandler::watchConnection() {
    std::unique_lock<std::mutex> lock(m_wait->mutex);
    m_wait->changed.wait_for(lock, std::chrono::milliseconds(kConnectWaitMs),
                             [this] { return m_wait->waitOver || m_wait->slaveEnded; });
    if (m_wait->waitOver) return;
    lock.unlock();
    // Ends a waiting acceptClient, which then answers null.
    m_pipeServer->stop();
}

bool CSlaveHandler::startSlaveProcess() {
    vesk::P<ILogManager> log = m_context ? m_context->getLogManager() : nullptr;
    const int32_t level = log ? log->getLevel() : 0;
    const int64_t flags = m_context ? m_context->getFlags() : 0;
    const bool switchA = m_context && m_context->getSwitchA();
    const bool switchC = m_context && m_context->getSwitchC();
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, " %d %lld %d %d", int(level), static_cast<long long>(flags),
                  switchA ? 1 : 0, switchC ? 1 : 0);
    m_arguments = vesk::String::fromStdString(" " + std::to_string(::getpid()) + " ") + makePipeName() +
                  vesk::String(u" ") + m_pluginName + vesk::String(u" ") + m_logFile->toString() + vesk::String(u" ") +
                  m_crashLogFile->toString() + vesk::String::fromStdString(numbers);

    vesk::P<vesk::ISystem> system = vesk::getGlobal<vesk::ISystem>();
    vesk::CURI name(vesk::String(u"kmf2_slave"));
    vesk::P<vesk::IURI> executable =
        vesk::create<vesk::CURI>(system->getExecutableURI().get(), static_cast<const vesk::IURI*>(&name));
    vesk::P<vesk::IURI> folder = system->getCurrentDirectory();
    m_process = vesk::createProcess(*executable, m_arguments, vesk::PFrail<vesk::IURI>(folder.get(), false),
                                   vesk::PFrail<vesk::IBase>(), m_priority);
    // The callback may come after the handler is gone: it holds only the shared wait state.
    std::shared_ptr<SWaitState> wait = m_wait;
    m_process->addExitCallback([wait](vesk::IProcess*) {
        {
            std::lock_guard<std::mutex> lock(wait->mutex);
            wait->slaveEnded = true;
        }
        wait->changed.notify_all();
    });
    m_watcher = std::thread(&CSlaveHandler::watchConnection, this);
    return true;
}

void CSlaveHandler::logLines(const std::vector<std::string>& lines, int32_t level) {
    vesk::P<ILogManager> log = m_context ? m_context->getLogManager() : nullptr;
    try {
        for (const std::string& line : lines) {
            const vesk::String text = vesk::String::fromStdString(line);
            if (log)
                log->log(level, text);
            else if (level == 0)
                vesk::getGlobal<vesk::ILogManager>()->error(vesk::String(u"kmf2_slv: "), text);
            else
                vesk::getGlobal<vesk::ILogManager>()->info(vesk::String(u"kmf2_slv: "), text);
        }
    } catch (const vesk::CException& error) {
        vesk::getGlobal<vesk::ILogManager>()->error(vesk::String(u"kmf2_slv: "), error);
    }
}

void CSlaveHandler::checkForSlaveError(bool raise) {
    std::string report = m_deathReport;
    if (report.empty() && fileExists(m_crashLogFile.get())) {
        report = readText(m_crashLogFile.get());
        // The crash handler writes its report in pieces: it is whole once the slave has ended.
        if (!report.empty() && m_process) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(2000);
            while (!m_process->hasExited() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            report = readText(m_crashLogFile.get());
        }
        if (!report.empty()) {
            removeFile(m_crashLogFile.get());
            logLines(splitLines(report), 0);
        }
    }
    // A slave killed from outside leaves no crash log; it is a failure all the same.
    if (report.empty() && m_process && !m_quitting && m_process->hasExited()) {
        const int32_t code = m_process->getExitCode();
        char line[96];
        if (code > 128)
            std::snprintf(line, sizeof line, "kmf2_slave ended by signal %d (%s)", int(code - 128),
                          signalName(code - 128));
        else
            std::snprintf(line, sizeof line, "kmf2_slave ended with exit code %d", int(code));
        report = m_deathReport = line;
        logLines({report}, 0);
    }
    if (raise && !report.empty()) {
        CKMFError error(errorText(report));
        error.setSlaveFile(m_file);
        throw error;
    }
}

void CSlaveHandler::setFile(const vesk::IURI* uri, bool writing) {
    m_file.writing = writing;
    m_file.uri = uri ? uri->toString().toStdString() : std::string();
}

void CSlaveHandler::checkAfterFailure() {
    // The pipe tells first; give the process a moment to be seen as ended.
    if (m_process && !isConnected()) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(2000);
        while (!m_process->hasExited() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    checkForSlaveError(true);
}

void CSlaveHandler::readSlaveLog() {
    if (!fileExists(m_logFile.get())) return;
    const std::string text = readText(m_logFile.get());
    if (!text.empty()) logLines(splitLines(text), 2);
}

bool CSlaveHandler::isConnected() { return m_connection && m_connection->isConnected(); }

void CSlaveHandler::killSlave() {
    if (!m_process) return;
    vesk::P<vesk::IProcess> process = m_process;
    m_process.reset();
    if (!process->hasExited()) process->terminate(5000);
}

namespace {

struct SSpareSlave {
    IKMFContext* context = nullptr;
    vesk::String pluginName;
    int32_t priority = 0;
    vesk::P<CSlaveHandler> handler;
    std::thread starter;
    bool connected = false;
};

std::mutex g_sparesLock;
std::vector<std::unique_ptr<SSpareSlave>> g_spares;

}  // namespace

void startSpareSlaves(IKMFContext* context, const vesk::String& pluginName, int32_t priority, int count) {
    std::lock_guard<std::mutex> lock(g_sparesLock);
    for (int i = 0; i < count; ++i) {
        auto spare = std::make_unique<SSpareSlave>();
        spare->context = context;
        spare->pluginName = pluginName;
        spare->priority = priority;
        try {
            spare->handler = vesk::create<CSlaveHandler>(context, pluginName, priority);
        } catch (...) {
            // Without its files (a full disk) a spare is not worth a failure: the format starts its own.
            return;
        }
        SSpareSlave* started = spare.get();
        try {
            spare->starter = std::thread([started] {
                try {
                    started->handler->getPluginClient();
                    started->connected = true;
                } catch (...) {
                    // The one who takes it starts a slave afresh and hears why.
                }
            });
        } catch (...) {
            return;
        }
        g_spares.push_back(std::move(spare));
    }
}

vesk::P<CSlaveHandler> takeSlaveHandler(IKMFContext* context, const vesk::String& pluginName, int32_t priority) {
    std::unique_ptr<SSpareSlave> taken;
    {
        std::lock_guard<std::mutex> lock(g_sparesLock);
        for (auto it = g_spares.begin(); it != g_spares.end(); ++it)
            if ((*it)->context == context && (*it)->pluginName == pluginName && (*it)->priority == priority) {
                taken = std::move(*it);
                g_spares.erase(it);
                break;
            }
    }
    if (taken) {
        taken->starter.join();
        if (taken->connected && taken->handler->isConnected()) return taken->handler;
    }
    return vesk::create<CSlaveHandler>(context, pluginName, priority);
}

void endSpareSlaves() {
    std::vector<std::unique_ptr<SSpareSlave>> spares;
    {
        std::lock_guard<std::mutex> lock(g_sparesLock);
        spares.swap(g_spares);
    }
    // Each handler sends its slave "Quit" as it goes.
    for (auto& spare : spares) spare->starter.join();
}

}  // namespace kmf2::common
