// mge_slv_kmf2: builds and runs encoding graphs for the program behind the packet loop of its pipe.
// Arguments: the program's process id, the pipe name, the crash log's URI, the encoder codec mask.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "mge/GraphBuilder.h"
#include "kmf2/common/KMFError.h"
#include "kmf2/slave/SlaveHandler.h"
#include "mge/Slave.h"
#include "moviedisc/handler/MovieDiscHandler.h"
#include "vesk/DataStreamImpl.h"
#include "vesk/MemoryStream.h"
#include "vesk/System.h"

using namespace mge;
using namespace mge::slv;

namespace {

// The descriptor both reporting functions write to; -1 means there is no log and they stay silent.
// main sets it before it installs the signal handlers and starts the watcher thread, so it is read
// without a lock.
int g_crashLog = -1;

// Only async-signal-safe calls: write the report, then die of the same signal.
void onFatalSignal(int signal) {
    static const char prefix[] = "mge_slv_kmf2 crashed with signal ";
    // Two digits cover the signals main installs this for. Signal 11 gives "11" and a line feed, 3
    // bytes; signal 6 gives "06", and the write below starts at the second character and sends 2
    // bytes, "6" and the line feed.
    char number[4] = {char('0' + signal / 10 % 10), char('0' + signal % 10), '\n', 0};
    if (g_crashLog >= 0) {
        ssize_t ignored = ::write(g_crashLog, prefix, sizeof prefix - 1);
        ignored = ::write(g_crashLog, number[0] == '0' ? number + 1 : number, number[0] == '0' ? 2 : 3);
        (void)ignored;
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// _Exit runs no destructors and no atexit handlers, so whatever has to be cleaned up, such as the
// builders' temporary folders, must be removed before this is called.
void reportAndExit(const std::string& text) {
    if (g_crashLog >= 0) {
        ssize_t ignored = ::write(g_crashLog, text.data(), text.size());
        (void)ignored;
    }
    std::_Exit(1);
}

// Taken from the steady clock, so a change of the system time cannot stretch or shorten the
// listeners' intervals. Just the difference of two values has a meaning.
uint64_t nowMs() {
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The slave's end of the pipe. Replies carry nothing that ties them to a question: the next packet
// read after a send is taken as its answer, so one exchange must be complete before another
// begins.
class CChannel {
public:
    CChannel(vesk::P<vesk::IPipeClient> client)
        : m_client(std::move(client)),
          m_in(vesk::create<vesk::CDataInStream>(vesk::P<vesk::IInStream>(m_client->getInStream()))) {}

    // Packet and body are collected in memory and go out in a single write, the body's raw bytes
    // directly behind the packet. The body runs before this returns, so it may capture the
    // caller's locals by reference.
    void send(IDataPacket* packet, const std::function<void(vesk::IDataOutStream*)>& body = nullptr) {
        vesk::P<vesk::CMemoryIOStream> memory = vesk::create<vesk::CMemoryIOStream>();
        vesk::P<vesk::CDataOutStream> out = vesk::create<vesk::CDataOutStream>(vesk::P<vesk::IOutStream>(memory));
        writePacket(out.get(), packet);
        if (body) body(out.get());
        vesk::P<vesk::IMemoryBlock> block = memory->getBlock();
        m_client->write(block->getData(), block->getSize());
    }
    vesk::P<IDataPacket> receive() { return readPacket(m_in.get()); }
    // The program's answer to a question: function 1.
    bool ask(IDataPacket* question) {
        send(question);
        vesk::P<IDataPacket> reply = receive();
        return asFunctionCall(reply.get())->getInt("intresult") != 0;
    }
    // Holds the caller until the program has answered, which keeps the stream in step: the
    // acknowledgement is consumed here and cannot be mistaken for the next call or answer. A reply
    // of another type throws.
    void sendAndWaitAck(IDataPacket* packet, const std::function<void(vesk::IDataOutStream*)>& body = nullptr) {
        send(packet, body);
        vesk::P<IDataPacket> reply = receive();
        if (reply->getTypeName().toStdString() != "CAckPacket")
            throw CSlvError(vesk::String(u"sendPacketBlocking, no ack packet returned"));
    }

private:
    // Must stay declared before m_in, whose initializer asks this member for the stream; the
    // constructor's parameter has been moved from by then.
    vesk::P<vesk::IPipeClient> m_client;
    vesk::P<vesk::CDataInStream> m_in;
};

// One stream's listener: its calls become functions 16, 17 and 18.
class CRemoteProcessListener : public vesk::CObject, public virtual moviedisc::kmfstatus::IProcessListener {
public:
    CRemoteProcessListener(CChannel& channel, int32_t id) : m_channel(channel), m_id(id) {}
    void onPosition(int, double seconds) override {
        vesk::P<CFunctionCallPacket> call = vesk::create<CFunctionCallPacket>(16);
        call->setInt("encoderlistenerid", m_id);
        // 17 significant digits bring a double back unchanged: 0.1 is sent as 0.10000000000000001.
        // The longest form, with sign, point and a three-digit exponent, takes 24 characters, so
        // the buffer does not cut it.
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", seconds);
        call->setString("timestamp", text);
        m_channel.sendAndWaitAck(call.get());
    }
    void onImage(moviedisc::kmfstatus::IImage* image) override {
        // An image that is not a YUV420 one is announced as IRGBImage. The name has to match what
        // write() puts behind the packet, as the reader gets no other hint here of the layout.
        const bool yuv = vesk::dynamicCast<moviedisc::kmfstatus::IYUV420Image>(image) != nullptr;
        vesk::P<CFunctionCallPacket> call = vesk::create<CFunctionCallPacket>(18);
        call->setInt("encoderlistenerid", m_id);
        call->setString("imagetype", yuv ? "IYUV420Image" : "IRGBImage");
        m_channel.sendAndWaitAck(call.get(), [&](vesk::IDataOutStream* out) { image->write(out); });
    }
    bool isAborted() override {
        // A yes is final and is remembered, so the program is not asked again. Until then a call
        // costs a full round trip, without the time limit of the work listener.
        if (m_aborted) return true;
        vesk::P<CFunctionCallPacket> call = vesk::create<CFunctionCallPacket>(17);
        call->setInt("encoderlistenerid", m_id);
        m_aborted = m_channel.ask(call.get());
        return m_aborted;
    }

private:
    // A reference to a local of main's try block. The builders and encoders are declared outside
    // that block and go later, so a destructor here must not use the channel.
    CChannel& m_channel;
    int32_t m_id;
    bool m_aborted = false;
};

// The caller's work listener: ticks (14) and abort questions (15), each at most every 50 ms.
class CRemoteWorkListener : public IGraphWorkListener {
public:
    explicit CRemoteWorkListener(CChannel& channel) : m_channel(channel) {}
    void onWork(IEncoder*) override {
        const uint64_t now = nowMs();
        // Zero means that no tick was sent yet, so the first call goes through. After a tick at
        // 1000 ms a call at 1049 is dropped and one at 1050 is sent.
        if (m_lastTick && now - m_lastTick < 50) return;
        m_lastTick = now;
        CFunctionCallPacket call(14);
        m_channel.sendAndWaitAck(&call);
    }
    bool isAborted() override {
        const uint64_t now = nowMs();
        // Within 50 ms of the last question the remembered answer is returned, so an abort may be
        // noticed that much later. Once the answer was yes, no further question is sent.
        if (m_aborted || (m_lastAsk && now - m_lastAsk < 50)) return m_aborted;
        m_lastAsk = now;
        CFunctionCallPacket call(15);
        m_aborted = m_channel.ask(&call);
        return m_aborted;
    }

private:
    CChannel& m_channel;
    uint64_t m_lastTick = 0, m_lastAsk = 0;
    bool m_aborted = false;
};

// An empty text becomes a null URI, which is how an argument left empty is passed on.
vesk::P<vesk::IURI> uriOf(const std::string& text) {
    return text.empty() ? nullptr : vesk::P<vesk::IURI>(vesk::create<vesk::CURI>(vesk::String::fromStdString(text)));
}

// The output files of the builders whose encoding has not finished: a program that dies leaves nobody to
// remove them, so the slave does before it ends.
std::mutex g_unfinishedLock;
// Keyed by builder handle and shared by the main thread and the watcher thread, hence the lock. An
// entry lasts from the making of the builder until its outputs are removed or its encoding run
// returns.
std::map<int32_t, std::string> g_unfinished;

void markUnfinished(int32_t handle, const vesk::IURI* output) {
    std::string path;
    try {
        if (output) path = vesk::pathBytesFromURI(output);
    } catch (...) {
    }
    // Nothing is registered for a null output, for a URI that gives no path, or for a folder:
    // unlink could not remove "/out/" anyway.
    if (path.empty() || path.back() == '/') return;
    std::lock_guard<std::mutex> lock(g_unfinishedLock);
    g_unfinished[handle] = path;
}

// Erasing a handle that is not registered does nothing, so this may follow for a builder without
// an output file or one already marked.
void markFinished(int32_t handle) {
    std::lock_guard<std::mutex> lock(g_unfinishedLock);
    g_unfinished.erase(handle);
}

// Ends the slave when the program is gone.
void watchParent(pid_t parent) {
    // The descriptor stands for the process itself, so a later process with the same number is not
    // mistaken for it. It becomes readable when the process ends. If the open fails, as it does
    // for a process already gone, the wait is skipped and the cleanup follows at once.
    const int pidfd = int(::syscall(SYS_pidfd_open, parent, 0));
    if (pidfd >= 0) {
        pollfd entry{pidfd, POLLIN, 0};
        // Waits without a time limit; the loop repeats when poll fails, for example when a signal
        // interrupts it.
        while (::poll(&entry, 1, -1) < 0) {
        }
    }
    // The lock stays held: the main thread may not register a file it would then leave behind.
    g_unfinishedLock.lock();
    for (const auto& [handle, path] : g_unfinished) {
        ::unlink(path.c_str());
        ::unlink((path + ".metadata").c_str());
    }
    // Leaves without running destructors, since the main thread may still be in the middle of an
    // encode that uses those objects.
    std::_Exit(0);
}

vesk::P<moviedisc_kmf2::ISourceProvider> testSources() {
    // Test runs give their own frame and sound sources.
    const char* library = std::getenv("MGE_SLV_TEST_SOURCES");
    // Takes an absolute path and nothing else; a bare name would make dlopen search the library
    // folders.
    if (!library || library[0] != '/') return nullptr;
    // The library is not closed again, because the code of the provider and its sources lives in
    // it. A missing library or symbol gives a null provider.
    void* handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
    auto create = handle ? reinterpret_cast<moviedisc_kmf2::ISourceProvider* (*)()>(
                               ::dlsym(handle, "mge_createTestSourceProvider"))
                         : nullptr;
    return create ? vesk::adopt(create()) : nullptr;
}

}  // namespace

// The order of the set-up matters: the crash log is opened first, then the signal handlers that
// write to it, then the watcher, and only then the pipe. Returns 0 once the program has closed the
// pipe and 2 for a wrong argument count; failures leave through reportAndExit with 1.
int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: mge_slv_kmf2 PID PIPE CRASHLOG MASK\n");
        return 2;
    }
    const pid_t parent = pid_t(std::strtol(argv[1], nullptr, 10));
    const std::string pipeName = argv[2];
    const uint64_t mask = std::strtoull(argv[4], nullptr, 10);
    {
        vesk::P<vesk::IURI> crashLog = uriOf(argv[3]);
        const std::string path = crashLog ? vesk::pathBytesFromURI(crashLog.get()) : std::string();
        // Without O_CREAT the log must already exist, and O_NOFOLLOW refuses a link as its last
        // component. O_APPEND keeps earlier text, and O_CLOEXEC keeps the descriptor out of
        // programs started from here. A failed open gives -1, which means no log.
        g_crashLog = path.empty() ? -1 : ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    }
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        // Zeroed flags leave the signal blocked while its handler runs. The raise at the handler's
        // end therefore takes effect when it returns, with the default action already restored.
        struct sigaction action {};
        action.sa_handler = onFatalSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
    std::thread(watchParent, parent).detach();

    // These containers stand outside the try block so that the catch blocks can still reach the
    // builders and remove their temporary folders.
    std::map<int32_t, vesk::P<IGraphBuilder>> builders;
    std::map<int32_t, vesk::P<IEncoder>> encoders;
    // Keeps the stores the stream infos were parsed with until main ends, not just for the call
    // that made them. The unique_ptr keeps a store's address fixed while the vector grows.
    std::vector<std::unique_ptr<SInfoTexts>> texts;
    std::vector<vesk::P<moviedisc::IContext>> contexts;
    try {
        vesk::P<vesk::IPipeClient> client =
            vesk::getGlobal<vesk::IPipeManager>()->createPipeClient(vesk::String::fromStdString(pipeName));
        if (!client->connect()) reportAndExit("mge_slv_kmf2: cannot connect to the pipe");
        CChannel channel(client);
        vesk::P<moviedisc_kmf2::CGraphBuilderFactory> factory =
            vesk::create<moviedisc_kmf2::CGraphBuilderFactory>(nullptr, nullptr, testSources(), &mask);
        bool sparesStarted = false;
        // Builders and encoders draw from one counter, so a number names one object: the first
        // builder gets 1 and an encoder made next gets 2.
        int32_t nextHandle = 1;
        CAckPacket ack;
        // Answers in the form that ask() expects from the other side: function 1 with the value in
        // "intresult".
        auto result = [&](int32_t value) {
            CFunctionCallPacket reply(1);
            reply.setInt("intresult", value);
            channel.send(&reply);
        };
        for (;;) {
            vesk::P<IDataPacket> packet;
            try {
                packet = channel.receive();
            } catch (const vesk::CException&) {
                // A failed read on a closed pipe is the normal end of the slave; on a pipe still
                // connected it is an error for the outer handlers.
                if (!client->isConnected()) break;  // the program closed the pipe
                throw;
            }
            auto* call = vesk::dynamicCast<CFunctionCallPacket>(packet.get());
            if (!call) continue;
            // Looks the handle up when used, so calls that carry none are not refused. An unknown
            // handle throws out of the loop and ends the slave.
            auto builder = [&]() -> IGraphBuilder* {
                auto it = builders.find(call->getInt("graphbuilderhandle"));
                if (it == builders.end()) throw CSlvError(vesk::String(u"unknown graph builder handle"));
                return it->second.get();
            };
            const bool twoPass = call->getInt("twopassencoding") != 0;
            switch (call->getId()) {
                case 2:
                case 3:
                case 5: {
                    vesk::P<IGraphBuilder> made;
                    vesk::P<vesk::IURI> output = uriOf(call->getString("outputfileuri"));
                    // A file's pictures and its sound are each written in a slave of the FFmpeg module: those
                    // load while the program gets ready to ask for them. A disc's streams go their own way.
                    if (call->getId() != 5 && !sparesStarted) {
                        kmf2::common::startSpareSlaves(factory->getContext().get(), vesk::String(u"kmf2_ffmpeg"),
                                                       kmf2::common::kSlavePriority, 2);
                        sparesStarted = true;
                    }
                    if (call->getId() == 2) {
                        made = factory->createWmvGraphBuilder(false, output, twoPass);
                    } else if (call->getId() == 3) {
                        made = factory->createGraphBuilderForFormat(false, output,
                                                                    call->getString("kmfformatname").c_str(),
                                                                    uriOf(call->getString("temppathuri")), twoPass);
                    } else {
                        made = factory->createElementaryStreamGraphBuilder(
                            false, output, vesk::String::fromStdString(call->getString("videoExt")),
                            vesk::String::fromStdString(call->getString("audioExt")),
                            uriOf(call->getString("temppathuri")), twoPass, call->getInt("isbluray") != 0);
                    }
                    builders[nextHandle] = made;
                    // Registered before the handle is sent back, so the watcher knows the file
                    // before the program can ask for an encoding. The counter moves on after both
                    // uses of the number.
                    markUnfinished(nextHandle, output.get());
                    result(nextHandle++);
                    break;
                }
                case 6:
                    builder()->setMetadataFile(uriOf(call->getString("outputfileuri")));
                    channel.send(&ack);
                    break;
                case 8:
                    // Removed first and unmarked after: if the program dies in between, the
                    // watcher still has the entry.
                    builder()->removeOutputFiles();
                    markFinished(call->getInt("graphbuilderhandle"));
                    channel.send(&ack);
                    break;
                case 9: {
                    auto store = std::make_unique<SInfoTexts>();
                    std::vector<int32_t> videoIds, audioIds;
                    std::vector<VideoEncoderInfo> video =
                        parseVideoInfos(call->getString("serializedvideoinfo"), *store, videoIds);
                    std::vector<AudioEncoderInfo> audio =
                        parseAudioInfos(call->getString("serializedaudioinfo"), *store, audioIds);
                    for (size_t i = 0; i < video.size(); ++i)
                        video[i].listener = vesk::create<CRemoteProcessListener>(channel, videoIds[i]);
                    for (size_t i = 0; i < audio.size(); ++i)
                        audio[i].listener = vesk::create<CRemoteProcessListener>(channel, audioIds[i]);
                    // The program's disc engine context, rebuilt from its text form.
                    vesk::P<moviedisc::IContext> context;
                    const std::string contextText = call->getString("serializedmoviedisccontext");
                    // An empty text means the program has no context, and createEncoder then gets
                    // null.
                    if (!contextText.empty()) {
                        context = vesk::getGlobal<moviedisc::handler::CMovieDiscHandler>()->createContext(0);
                        if (!context->loadText(contextText.c_str()))
                            throw CSlvError(vesk::String(u"the disc engine context could not be read"));
                        // createEncoder is handed a bare pointer, so this list holds the reference
                        // until main ends.
                        contexts.push_back(context);
                    }
                    vesk::P<IEncoder> encoder = builder()->createEncoder(video, audio, context.get());
                    texts.push_back(std::move(store));
                    encoders[nextHandle] = encoder;
                    result(nextHandle++);
                    break;
                }
                case 10:
                    builder()->setLogFile(uriOf(call->getString("logfileuri")));
                    channel.send(&ack);
                    break;
                case 11:
                    result(builder()->isTwoPassEncoding() ? 1 : 0);
                    break;
                case 12:
                    builder()->setEncoderType(call->getInt("encodertype"));
                    channel.send(&ack);
                    break;
                case 13: {
                    auto it = encoders.find(call->getInt("encoderhandle"));
                    if (it == encoders.end()) throw CSlvError(vesk::String(u"unknown encoder handle"));
                    // Made anew for a run, so its time limits and its abort answer do not carry
                    // over to the next one.
                    CRemoteWorkListener work(channel);
                    // Runs on this thread, so the loop reads no calls until it returns. What
                    // arrives meanwhile is read as an answer to the listeners, so the program must
                    // send nothing else before the result.
                    const bool done = it->second->encode(&work);
                    // After an abort nothing of the run stays behind.
                    if (!done) {
                        builder()->removeTemporaryFolders();
                        builder()->removeOutputFiles();
                    }
                    // From here on the output is no longer the watcher's to delete: a finished
                    // file stays even if the program then ends.
                    markFinished(call->getInt("graphbuilderhandle"));
                    result(done ? 1 : 0);
                    break;
                }
                default:
                    break;
            }
        }
    } catch (const IError& error) {
        // Has to come before reportAndExit, which does not return.
        for (auto& [handle, b] : builders) b->removeTemporaryFolders();
        reportAndExit(std::string(error.getErrorString()) + ": " + error.getAdditionalErrorString());
    } catch (const vesk::CException& error) {
        for (auto& [handle, b] : builders) b->removeTemporaryFolders();
        // The program learns from the report which file a plug-in slave was reading or writing.
        std::string report = error.getText().toStdString();
        const kmf2::common::SSlaveFile file = kmf2::common::slaveFileOf(error);
        // The line is added just when the text does not already name a file, so the report does
        // not name it twice.
        if (file.known() && !kmf2::common::findSlaveFile(report).known())
            report += "\n" + kmf2::common::slaveFileLine(file);
        reportAndExit(report);
    } catch (const std::exception& error) {
        reportAndExit(error.what());
    }
    for (auto& [handle, b] : builders) b->removeTemporaryFolders();
    // Reached only after the program closed the pipe, and also when no spares were started, as
    // with disc streams alone.
    kmf2::common::endSpareSlaves();
    return 0;
}
