#pragma once
// One plug-in slave process: its pipe, its command line, its log and crash-log files, and the plug-in
// client on its connection.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "kmf2/common/KMFError.h"
#include "kmf2/remote/PluginClient.h"
#include "vesk/Process.h"
#include "vesk/win32/NamedPipe.h"

namespace kmf2::common {

// Plug-in slaves run below the normal priority: the program and its renderer come first.
constexpr int32_t kSlavePriority = -10;

// Pictures of several MiB cross the pipe: larger socket buffers save a round trip per small message.
void widenPipeBuffers(vesk::IPipeClient* connection);

class CSlaveHandler : public vesk::CObject, public virtual vesk::IPipeServer::IPipeCreatedListener {
public:
    // How long a slave may take to connect, and to finish after "Quit".
    static constexpr int kConnectWaitMs = 10000;
    static constexpr int kQuitWaitMs = 30000;

    CSlaveHandler(IKMFContext* context, const vesk::String& pluginName, int32_t priority);
    // Sends "Quit", waits for the slave to finish, kills it when it does not, and removes both files.
    ~CSlaveHandler() override;

    // Starts and connects the slave on first use.
    vesk::P<IKMFPluginRemote> getPluginClient();
    void createSlave();
    bool startSlaveProcess();
    bool pipeCreated() override { return startSlaveProcess(); }
    vesk::String makePipeName();
    // A crash log, or a slave that ended while still held, is logged; with raise it becomes a CKMFError.
    void checkForSlaveError(bool raise);
    // After a failed call: waits briefly for a slave that is going, then reports it as checkForSlaveError(true).
    void checkAfterFailure();
    bool isConnected();
    // A call to the slave between two checks: a slave found dead raises its report, also when the call
    // itself failed on the broken pipe.
    template <class F>
    auto guard(F&& call) -> decltype(call()) {
        checkForSlaveError(true);
        try {
            return call();
        } catch (CKMFError& error) {
            if (!error.getSlaveFile().known()) error.setSlaveFile(m_file);
            throw;
        } catch (const vesk::CException&) {
            checkAfterFailure();
            throw;
        }
    }
    // The file the slave reads or writes, named by its failures.
    void setFile(const vesk::IURI* uri, bool writing);
    const SSlaveFile& getFile() const { return m_file; }
    // Kills the slave and waits until it is gone.
    void killSlave();

    vesk::P<vesk::IURI> getLogFile() const { return m_logFile; }
    vesk::P<vesk::IURI> getCrashLogFile() const { return m_crashLogFile; }
    vesk::P<vesk::IProcess> getProcess() const { return m_process; }
    // The text the slave was started with.
    vesk::String getArguments() const { return m_arguments; }

private:
    void readSlaveLog();
    // Hands each line to the context's log at that level, else to the foundation log.
    void logLines(const std::vector<std::string>& lines, int32_t level);
    // Ends the wait for the connection when the slave has gone or the time is up.
    void watchConnection();

    int32_t m_priority;
    vesk::P<vesk::IProcess> m_process;
    vesk::P<vesk::IPipeServer> m_pipeServer;
    vesk::P<vesk::IPipeClient> m_connection;
    vesk::P<CKMFPluginClient> m_client;
    vesk::P<IKMFContext> m_context;
    vesk::String m_pluginName;
    vesk::P<vesk::IURI> m_crashLogFile;
    vesk::P<vesk::IURI> m_logFile;
    vesk::String m_arguments;
    vesk::String m_pipeName;

    struct SWaitState {
        std::mutex mutex;
        std::condition_variable changed;
        bool slaveEnded = false;
        bool waitOver = false;
    };
    std::shared_ptr<SWaitState> m_wait = std::make_shared<SWaitState>();
    std::thread m_watcher;
    // A slave that ended without a crash log, reported on every later check.
    std::string m_deathReport;
    SSlaveFile m_file;
    bool m_quitting = false;
};

// Slaves started before they are asked for, so that their programs load beside other work: count of them for
// that context's plug-in, each connecting on a thread of its own.
void startSpareSlaves(IKMFContext* context, const vesk::String& pluginName, int32_t priority, int count);
// A handler for that context's plug-in: a spare one, connected, when there is one; else a new one that starts
// its slave on first use.
vesk::P<CSlaveHandler> takeSlaveHandler(IKMFContext* context, const vesk::String& pluginName, int32_t priority);
// Ends the spare slaves nobody took.
void endSpareSlaves();

}  // namespace kmf2::common
