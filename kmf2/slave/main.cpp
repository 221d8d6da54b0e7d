// kmf2_slave: runs one media plug-in for the program over a named pipe, so that a crashing codec ends
// only this process. Arguments: program pid, pipe name, plug-in name, log file URI, crash-log file URI,
// log level, flag mask, switch A, switch C.
// Exit codes: 0 done, 2 bad arguments, 3 no connection, 4 the plug-in could not be loaded.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <thread>

#include "kmf2/audio/KMFContextAudio.h"
#include "kmf2/common/PluginModule.h"
#include "kmf2/remote/SharedFrames.h"
#include "kmf2/slave/SlaveHandler.h"
#include "kmf2/slave/SlaveServer.h"
#include "vesk/System.h"
#include "vesk/win32/NamedPipe.h"

using namespace kmf2::common;

namespace {

int g_crashFd = -1;
std::atomic<bool> g_served{false};

// Async-signal-safe: fixed texts and a hand-made number into a descriptor opened at start.
void writeText(const char* text) {
    if (g_crashFd < 0) return;
    ssize_t ignored = ::write(g_crashFd, text, std::strlen(text));
    (void)ignored;
}

void writeNumber(int value) {
    char digits[16];
    int n = 0;
    unsigned v = value < 0 ? unsigned(-value) : unsigned(value);
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v && n < 15);
    char text[18];
    int k = 0;
    if (value < 0) text[k++] = '-';
    while (n) text[k++] = digits[--n];
    text[k] = 0;
    writeText(text);
}

const char* signalName(int signal) {
    switch (signal) {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS: return "SIGBUS";
        case SIGFPE: return "SIGFPE";
        case SIGILL: return "SIGILL";
        case SIGABRT: return "SIGABRT";
        case SIGSYS: return "SIGSYS";
        default: return "signal";
    }
}

void onFatalSignal(int signal) {
    writeText("kmf2_slave: fatal signal ");
    writeNumber(signal);
    writeText(" (");
    writeText(signalName(signal));
    writeText(")\n");
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void onTerminate() {
    writeText("kmf2_slave: uncaught exception");
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const vesk::CException& error) {
            writeText(": ");
            writeText(error.getText().toStdString().c_str());
        } catch (const std::exception& error) {
            writeText(": ");
            writeText(error.what());
        } catch (...) {
        }
    }
    writeText("\n");
    ::signal(SIGABRT, SIG_DFL);
    std::abort();
}

void installCrashHandlers() {
    static char stack[64 * 1024];
    stack_t alternate{};
    alternate.ss_sp = stack;
    alternate.ss_size = sizeof stack;
    ::sigaltstack(&alternate, nullptr);
    struct sigaction action{};
    action.sa_handler = onFatalSignal;
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS}) ::sigaction(signal, &action, nullptr);
    std::set_terminate(onTerminate);
}

// A crash after start that is no signal: the same file, then out.
[[noreturn]] void fail(const std::string& text, int code) {
    writeText("kmf2_slave: ");
    writeText(text.c_str());
    writeText("\n");
    std::_Exit(code);
}

std::string localPath(const char* uriText) {
    vesk::P<vesk::IURI> uri = vesk::create<vesk::CURI>(vesk::String::fromStdString(uriText));
    return vesk::pathBytesFromURI(uri.get());
}

void logLine(const std::string& path, const std::string& line) {
    if (FILE* file = std::fopen(path.c_str(), "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

bool isBareName(const std::string& name) {
    if (name.empty() || name.size() > 200) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}

// Ends the slave when the program is gone; the pipe's end normally comes first and finishes the formats.
void watchProgram(int pid) {
    int fd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) {
        if (errno == ESRCH) std::_Exit(0);
        return;
    }
    std::thread([fd] {
        pollfd p{fd, POLLIN, 0};
        while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
        }
        // Give the serving loop time to finish what it holds.
        for (int i = 0; i < 100 && !g_served.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::_Exit(0);
    }).detach();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 10) {
        std::fprintf(stderr, "kmf2_slave: nine arguments expected\n");
        return 2;
    }
    const int programPid = std::atoi(argv[1]);
    const std::string pipeName = argv[2];
    const std::string pluginName = argv[3];
    std::string logPath, crashPath;
    try {
        logPath = localPath(argv[4]);
        crashPath = localPath(argv[5]);
    } catch (const vesk::CException&) {
        return 2;
    }
    g_crashFd = ::open(crashPath.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    installCrashHandlers();
    if (programPid <= 0 || !isBareName(pluginName)) {
        fail("bad arguments", 2);
    }
    watchProgram(programPid);

    vesk::P<kmf2::audio::CKMFContextAudio> context = kmf2::audio::makeContextAudio();
    if (vesk::P<ILogManager> log = context->getLogManager()) log->setLevel(std::atoi(argv[6]));
    context->setFlags(std::strtoll(argv[7], nullptr, 10));
    context->setSwitchA(std::atoi(argv[8]) != 0);
    context->setSwitchC(std::atoi(argv[9]) != 0);

    vesk::P<vesk::IPipeClient> pipe = vesk::getGlobal<vesk::IPipeManager>()->createPipeClient(vesk::String::fromStdString(pipeName));
    if (!pipe->connect()) fail("could not connect to the pipe " + pipeName, 3);
    widenPipeBuffers(pipe.get());
    // Pictures in shared memory come only from the program that started us, seen as the pipe's peer.
    if (auto* client = vesk::dynamicCast<vesk::win32::CPipeClient>(pipe.get())) {
        ucred peer{};
        socklen_t length = sizeof peer;
        if (::getsockopt(client->pollHandle(), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.pid == programPid)
            allowSharedFramesFrom(programPid);
    }
    logLine(logPath, "kmf2_slave " + std::to_string(::getpid()) + ": serving plug-in " + pluginName);

    vesk::P<IKMFPlugin> plugin;
    try {
        vesk::CURI file(vesk::String::fromStdString("lib" + pluginName + ".so"));
        vesk::P<vesk::IURI> uri = vesk::create<vesk::CURI>(vesk::getGlobal<vesk::ISystem>()->getExecutableURI().get(),
                                                           static_cast<const vesk::IURI*>(&file));
        plugin = vesk::create<CPluginModule>(context.get(), uri.get());
    } catch (const vesk::CException& error) {
        fail(error.getText().toStdString(), 4);
    }

    vesk::P<vesk::IInStream> in(pipe->getInStream());
    vesk::P<vesk::IOutStream> out(pipe->getOutStream());
    if (!in || !out) {
        // The program hung up before the first call (it ended, or the encoder above us was killed): nothing
        // was begun, so nothing is left to finish.
        logLine(logPath, "kmf2_slave " + std::to_string(::getpid()) + ": the program hung up before the first call");
        return 0;
    }
    {
        CSlaveServer server(in, out, context.get(), plugin.get());
        server.run();
    }
    g_served = true;
    pipe->close();
    logLine(logPath, "kmf2_slave " + std::to_string(::getpid()) + ": done");
    plugin.reset();
    return 0;
}
