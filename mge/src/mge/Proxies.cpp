/*
 * Drives an encoder that runs in a slave process by turning graph builder and encoder calls into
 * numbered function call packets. createSlaveGraphBuilder gets a connected manager, from a head
 * start or afresh, and wraps the handle the slave answers. createEncoder obtains a second handle,
 * and encode then serves the slave's callbacks until a result arrives or a listener aborts. A
 * builder and its encoders share one manager, whose lock keeps a request and its reply together. A
 * head start waits in one global slot with a mutex of its own.
 */
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "mge/Slave.h"
#include "vesk/System.h"

namespace mge::slv {

namespace {

// Holds the manager's lock for a scope, so an exception during an exchange releases it too. The
// mutex is recursive, so a callback on the same thread may lock again. The pointer is borrowed:
// the manager must outlive the scope.
struct SLock {
    CProcessManager* manager;
    explicit SLock(CProcessManager* m) : manager(m) { manager->lock(); }
    ~SLock() { manager->unlock(); }
};

// Begins a call aimed at one builder in the slave; callers add their further parameters before
// sending.
vesk::P<CFunctionCallPacket> request(int32_t id, int32_t graphHandle) {
    vesk::P<CFunctionCallPacket> call = vesk::create<CFunctionCallPacket>(id);
    call->setInt("graphbuilderhandle", graphHandle);
    return call;
}

vesk::String uriText(const vesk::IURI* uri) { return uri ? uri->toString() : vesk::String(""); }

}  // namespace

namespace {

constexpr int kShutDownDelayMs = 5000;

vesk::P<CProcessManager> makeManager(const std::string& executable, uint64_t mask) {
    return vesk::create<CProcessManager>(vesk::uriFromPath(vesk::String::fromStdString(executable)), mask,
                                         kShutDownDelayMs);
}

// The one slave started ahead: the thread that starts it, and what it made.
struct SHeadStart {
    std::string executable;
    uint64_t mask = 0;
    // Must be joined before the record is destroyed, since destroying a joinable std::thread
    // terminates the program.
    std::thread starter;
    // Written by the starter thread without a lock, so it may be read only after the join.
    vesk::P<CProcessManager> manager;
};

std::mutex g_headStartLock;
std::unique_ptr<SHeadStart> g_headStart;

// Empties the slot under the lock but joins outside it, so a slow connect does not hold up others
// who need the slot. A second caller finds the slot empty and gets null.
std::unique_ptr<SHeadStart> takeAnyHeadStart() {
    std::unique_ptr<SHeadStart> taken;
    {
        std::lock_guard<std::mutex> lock(g_headStartLock);
        taken = std::move(g_headStart);
    }
    if (taken && taken->starter.joinable()) taken->starter.join();
    return taken;
}

}  // namespace

CSlaveHeadStart::CSlaveHeadStart(const std::string& executable, uint64_t mask) {
    auto start = std::make_unique<SHeadStart>();
    start->executable = executable;
    start->mask = mask;
    // The thread works through this raw pointer; moving the unique_ptr into the global slot leaves
    // the record at the same address.
    SHeadStart* made = start.get();
    {
        std::lock_guard<std::mutex> lock(g_headStartLock);
        // Tested before a thread exists, so the unused record can be dropped without a join. The
        // lock is kept until the slot is filled, so two constructors cannot both find it empty.
        if (g_headStart) return;
        try {
            made->starter = std::thread([made] {
                try {
                    vesk::P<CProcessManager> manager = makeManager(made->executable, made->mask);
                    manager->connect();
                    // Set only once connect has returned: a failed start leaves null, which
                    // takeHeadStart treats as no head start.
                    made->manager = manager;
                } catch (...) {
                    // Whoever asks for the slave starts one afresh and hears why it failed.
                }
            });
        } catch (...) {
            return;
        }
        g_headStart = std::move(start);
        m_started = true;
    }
}

CSlaveHeadStart::~CSlaveHeadStart() {
    // A slave nobody took ends when its pipe closes, with the manager.
    if (m_started) takeAnyHeadStart();
}

vesk::P<CProcessManager> takeHeadStart(const std::string& executable, uint64_t mask) {
    std::unique_ptr<SHeadStart> taken = takeAnyHeadStart();
    // A mismatch still uses up the head start: if it was begun for mask 1 and mask 2 is asked for,
    // the record is dropped here and the caller starts its own slave.
    if (!taken || taken->executable != executable || taken->mask != mask || !taken->manager ||
        !taken->manager->isConnected())
        return nullptr;
    return taken->manager;
}

vesk::P<IGraphBuilder> createSlaveGraphBuilder(const std::string& executable, uint64_t mask, int function,
                                               const std::vector<std::pair<std::string, std::string>>& parameters) {
    vesk::P<CProcessManager> manager = takeHeadStart(executable, mask);
    if (!manager) {
        manager = makeManager(executable, mask);
        manager->connect();
    }
    // This exchange takes no lock because the manager is still known only to this function. An
    // answer without "intresult" gives handle 0.
    vesk::P<CFunctionCallPacket> call = vesk::create<CFunctionCallPacket>(function);
    for (const auto& [name, value] : parameters) call->setString(name.c_str(), value);
    manager->sendPacket(call.get());
    vesk::P<IDataPacket> reply = manager->receivePacket();
    return vesk::create<CBoxedGraphBuilder>(asFunctionCall(reply.get())->getInt("intresult"), manager);
}

CBoxedGraphBuilder::CBoxedGraphBuilder(int32_t handle, vesk::P<CProcessManager> manager)
    : m_handle(handle), m_manager(std::move(manager)) {}

void CBoxedGraphBuilder::setMetadataFile(const vesk::P<vesk::IURI>& uri) {
    SLock lock(m_manager.get());
    vesk::P<CFunctionCallPacket> call = request(6, m_handle);
    call->setString("outputfileuri", uriText(uri.get()).toStdString());
    m_manager->sendPacketBlocking(call.get());
}

void CBoxedGraphBuilder::removeOutputFiles() {
    SLock lock(m_manager.get());
    // With the slave gone the request is dropped without an error.
    if (!m_manager->isConnected()) return;
    m_manager->sendPacketBlocking(request(8, m_handle).get());
}

bool CBoxedGraphBuilder::isTwoPassEncoding() {
    SLock lock(m_manager.get());
    // Sending and receiving under one lock keeps another locked caller from taking this reply.
    m_manager->sendPacket(request(11, m_handle).get());
    vesk::P<IDataPacket> reply = m_manager->receivePacket();
    return asFunctionCall(reply.get())->getInt("intresult") != 0;
}

void CBoxedGraphBuilder::setEncoderType(int type) {
    SLock lock(m_manager.get());
    vesk::P<CFunctionCallPacket> call = request(12, m_handle);
    call->setInt("encodertype", type);
    m_manager->sendPacketBlocking(call.get());
}

vesk::P<IEncoder> CBoxedGraphBuilder::createEncoder(std::vector<VideoEncoderInfo> video,
                                                    std::vector<AudioEncoderInfo> audio,
                                                    moviedisc::IContext* context) {
    // Ids run on from video to audio and must match those in the serialized texts. With two videos
    // and one audio, the videos get 0 and 1 and the audio gets 2, which is the firstId passed to
    // serializeAudioInfos.
    std::map<int32_t, vesk::P<moviedisc::kmfstatus::IProcessListener>> listeners;
    int32_t id = 0;
    for (const VideoEncoderInfo& info : video) listeners[id++] = info.listener;
    for (const AudioEncoderInfo& info : audio) listeners[id++] = info.listener;
    const std::string videoText = serializeVideoInfos(video, 0);
    const std::string audioText = serializeAudioInfos(audio, int32_t(video.size()));
    const char* contextText = context ? context->getText() : nullptr;
    if (m_logFile) {
        vesk::P<CFunctionCallPacket> call = request(10, m_handle);
        call->setString("logfileuri", uriText(m_logFile.get()).toStdString());
        m_manager->sendPacketBlocking(call.get());
    }
    int32_t encoderHandle = 0;
    {
        SLock lock(m_manager.get());
        vesk::P<CFunctionCallPacket> call = request(9, m_handle);
        call->setString("serializedvideoinfo", videoText);
        call->setString("serializedaudioinfo", audioText);
        // A std::string cannot be built from a null pointer, so a missing context is sent as empty
        // text.
        call->setString("serializedmoviedisccontext", contextText ? contextText : "");
        m_manager->sendPacket(call.get());
        vesk::P<IDataPacket> reply = m_manager->receivePacket();
        encoderHandle = asFunctionCall(reply.get())->getInt("intresult");
    }
    vesk::P<CBoxedEncoder> encoder = vesk::create<CBoxedEncoder>(m_handle, encoderHandle, listeners, m_manager);
    for (const VideoEncoderInfo& info : video) encoder->keep(info.listener);
    for (const AudioEncoderInfo& info : audio) encoder->keep(info.listener);
    return encoder;
}

CBoxedEncoder::CBoxedEncoder(int32_t graphHandle, int32_t encoderHandle,
                             std::map<int32_t, vesk::P<moviedisc::kmfstatus::IProcessListener>> listeners,
                             vesk::P<CProcessManager> manager)
    : m_encoderHandle(encoderHandle), m_graphHandle(graphHandle), m_manager(std::move(manager)),
      m_listeners(std::move(listeners)) {}

bool CBoxedEncoder::encode(IGraphWorkListener* work) {
    vesk::P<CFunctionCallPacket> call = request(13, m_graphHandle);
    call->setInt("encoderhandle", m_encoderHandle);
    // Held for the whole run, so locked calls from other threads on this manager wait until encode
    // returns.
    SLock lock(m_manager.get());
    m_manager->sendPacket(call.get());
    auto listenerOf = [&](const CFunctionCallPacket* packet) -> moviedisc::kmfstatus::IProcessListener* {
        auto it = m_listeners.find(packet->getInt("encoderlistenerid"));
        return it == m_listeners.end() ? nullptr : it->second.get();
    };
    auto answer = [&](bool yes) {
        vesk::P<CFunctionCallPacket> reply = vesk::create<CFunctionCallPacket>(1);
        reply->setString("intresult", yes ? "1" : "0");
        m_manager->sendPacket(reply.get());
    };
    CAckPacket ack;
    for (;;) {
        vesk::P<IDataPacket> packet = m_manager->receivePacket();
        auto* function = vesk::dynamicCast<CFunctionCallPacket>(packet.get());
        if (!function) continue;
        switch (function->getId()) {
            case 1:
                return function->getInt("intresult") != 0;
            case 14:
                // The ack follows onWork, so the callback has finished before the slave hears
                // back; it is sent without a work listener too.
                if (work) work->onWork(this);
                m_manager->sendPacket(&ack);
                break;
            case 15:
                // A yes does not end the loop here: packets are served until the result comes as
                // function 1.
                answer(work && work->isAborted());
                break;
            case 16:
                if (auto* listener = listenerOf(function)) listener->onPosition(0, function->getDouble("timestamp"));
                m_manager->sendPacket(&ack);
                break;
            case 17: {
                auto* listener = listenerOf(function);
                if (listener && listener->isAborted()) {
                    answer(true);
                    // Returning now leaves the run's result unread; without this mark the next
                    // request could take it for its own reply.
                    m_manager->setRunPending();
                    return false;
                }
                answer(false);
                break;
            }
            case 18: {
                const std::string type = function->getString("imagetype");
                vesk::P<moviedisc::kmfstatus::IImage> image;
                // The pixels follow the packet in the pipe, so they are read even when no listener
                // wants them; otherwise the next receivePacket would take them for a type name.
                if (type == "IYUV420Image") image = m_manager->receiveYUV420Image();
                else if (type == "IRGBImage") image = m_manager->receiveRGBImage();
                if (auto* listener = listenerOf(function); listener && image) listener->onImage(image.get());
                m_manager->sendPacket(&ack);
                break;
            }
            default:
                break;
        }
    }
}

}  // namespace mge::slv
