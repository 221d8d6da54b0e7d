#include "vesk/RemoteProcedure.h"

#include "vesk/Callback.h"
#include "vesk/DataStreamImpl.h"
#include "vesk/Thread.h"
#include "vesk/win32/ThreadImpl.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace vesk {

namespace {

constexpr int32_t kScratchSize = 1 << 20;

class CVarEnum : public CObject, public virtual IEnum {
public:
    explicit CVarEnum(const std::vector<P<CRemoteVar>>& items) : m_items(items) {}
    bool hasMore() override { return m_next < m_items.size(); }
    int32_t getCount() override { return int32_t(m_items.size()); }
    PC<IBase> nextConst() override { return next(); }
    P<IBase> next() override {
        if (m_next >= m_items.size()) throw CEndOfEnumError(this);
        return P<IBase>(m_items[m_next++]);
    }
    void reset() override { m_next = 0; }

private:
    std::vector<P<CRemoteVar>> m_items;
    size_t m_next = 0;
};

CRemoteException remoteError(const String& text) { return CRemoteException(text, String()); }

// Gathers what one call or reply writes field by field, so that it leaves as one write (one message and one
// wake-up on a pipe) instead of one per field. Only the endpoint gathers; anyone else writing to its stream
// is sent at once, as before. A large block goes straight through.
class CMessageOutStream : public CObject, public virtual IOutStream {
public:
    static constexpr int32_t kDirectBytes = 64 * 1024;

    explicit CMessageOutStream(const P<IOutStream>& inner) : m_inner(inner) {}

    int64_t getPosition() override {
        const int64_t position = m_inner->getPosition();
        std::lock_guard<std::mutex> lock(m_mutex);
        return position < 0 ? position : position + int64_t(m_pending.size());
    }
    int64_t getSize() override { return m_inner->getSize(); }
    bool isClosed() override { return m_inner->isClosed(); }
    // The inner stream closes first: a write stuck in it under the lock is freed by that.
    void close() override {
        m_inner->close();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending.clear();
    }
    P<IURI> getURI() override { return m_inner->getURI(); }

    void write(const void* buffer, int32_t count) override {
        if (count <= 0) return;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_gathering == 0 || count >= kDirectBytes) {
            sendLocked();
            m_inner->write(buffer, count);
            return;
        }
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        m_pending.insert(m_pending.end(), bytes, bytes + count);
        if (m_pending.size() >= size_t(kDirectBytes)) sendLocked();
    }
    int32_t writeSome(const void* buffer, int32_t count) override {
        write(buffer, count);
        return count > 0 ? count : 0;
    }
    void flush() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        sendLocked();
        m_inner->flush();
    }

    void gather() {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_gathering;
    }
    // Sends what was gathered once the outermost message is written. Not "release": that name is the
    // reference count's, and taking it kept every wrapper alive for ever.
    void endGathering() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_gathering > 0) --m_gathering;
        if (m_gathering == 0) sendLocked();
    }

private:
    void sendLocked() {
        if (m_pending.empty()) return;
        struct Clear {
            std::vector<uint8_t>& bytes;
            ~Clear() { bytes.clear(); }
        } clear{m_pending};
        m_inner->write(m_pending.data(), int32_t(m_pending.size()));
    }

    P<IOutStream> m_inner;
    std::mutex m_mutex;
    int m_gathering = 0;
    std::vector<uint8_t> m_pending;
};

CMessageOutStream* gathererOf(IDataOutStream* out) {
    auto* data = dynamic_cast<CDataOutStream*>(out);
    return data ? dynamic_cast<CMessageOutStream*>(data->getInner()) : nullptr;
}

// Writes one call or reply and flushes it; one that fails while it is written still sends what it wrote, as
// it did field by field.
template <class F>
void writeMessage(IDataOutStream* out, F&& write) {
    CMessageOutStream* gatherer = gathererOf(out);
    if (gatherer) gatherer->gather();
    try {
        write();
    } catch (...) {
        try {
            if (gatherer) gatherer->endGathering();
            out->flush();
        } catch (...) {
        }
        throw;
    }
    if (gatherer) gatherer->endGathering();
    out->flush();
}

}  // namespace

// ---- variables

void CRemoteVar::checkName(IDataInStream* in) {
    if (in->readString() != m_name) throw remoteError(String(u"Parameter not expected"));
}

void CRemoteVarString::serialize(IDataOutStream* out) {
    writeName(out);
    out->writeString(m_value);
}

bool CRemoteVarString::deserialize(IDataInStream* in) {
    checkName(in);
    m_value = in->readString();
    return true;
}

void CRemoteVarObject::setValue(const P<ISerializable>& value) {
    m_value = value;
    if (!m_template) m_template = value;
}

void CRemoteVarObject::serialize(IDataOutStream* out) {
    writeName(out);
    out->writeObject(m_value.get());
}

bool CRemoteVarObject::deserialize(IDataInStream* in) {
    checkName(in);
    try {
        m_value = in->readObject(m_template.get());
    } catch (const CRemoteException&) {
        throw;
    } catch (const CException& e) {
        throw remoteError(String(u"Error reading ") + m_name + String(u":") + e.getText());
    }
    return true;
}

CRemoteVarURI::CRemoteVarURI(const String& name, const IURI* value) : CRemoteVar(name) { setValue(value); }

void CRemoteVarURI::setValue(const IURI* value) { m_value = value ? value->clone() : nullptr; }

void CRemoteVarURI::serialize(IDataOutStream* out) { out->writeURI(m_value.get()); }

bool CRemoteVarURI::deserialize(IDataInStream* in) {
    m_value = in->readURI();
    return true;
}

// ---- procedures

P<IEnum> CRemoteProc::getParameters() { return adopt<IEnum>(new CVarEnum(m_parameters)); }
P<IEnum> CRemoteFunction::getResults() { return adopt<IEnum>(new CVarEnum(m_results)); }

// ---- endpoint

CRemoteStreamClient::CRemoteStreamClient(const P<IInStream>& in, const P<IOutStream>& out)
    : m_in(in), m_out(out), m_callLock(createMutex()), m_streamLock(createMutex()), m_memory(makeMemoryManager()) {
    if (!in || !out) throw CStreamClosedError();
    m_dataIn = P<IDataInStream>::share(dynamicCast<IDataInStream>(in));
    if (!m_dataIn) m_dataIn = adopt<IDataInStream>(new CDataInStream(in));
    m_dataOut = P<IDataOutStream>::share(dynamicCast<IDataOutStream>(out));
    if (!m_dataOut) m_dataOut = adopt<IDataOutStream>(new CDataOutStream(adopt<IOutStream>(new CMessageOutStream(out))));
    m_scratch = m_memory->getBlock(kScratchSize);
}

CRemoteStreamClient::~CRemoteStreamClient() {
    stopWorkThread();
    m_procedures.clear();
    m_memory = nullptr;
    m_thread = nullptr;
    m_stop = nullptr;
    m_scratch = nullptr;
    m_listener = nullptr;
}

void CRemoteStreamClient::setMemoryManager(const P<IMemoryManager>& memory) {
    m_memory = memory;
    m_scratch = m_memory->getBlock(kScratchSize);
}

P<IMemoryManager> CRemoteStreamClient::getMemoryManager() { return m_memory; }
P<IInStream> CRemoteStreamClient::getInStream() { return m_dataIn; }
P<IOutStream> CRemoteStreamClient::getOutStream() { return m_dataOut; }

void CRemoteStreamClient::addProcedure(const P<CRemoteProc>& procedure) {
    CMutexLock lock(m_streamLock);
    m_procedures[procedure->getName()] = procedure;
}

void CRemoteStreamClient::removeProcedure(const String& name) {
    CMutexLock lock(m_streamLock);
    m_procedures.erase(name);
}

void CRemoteStreamClient::setConnectionListener(const P<IRemoteConnectionListener>& listener) {
    CMutexLock lock(m_streamLock);
    m_listener = listener;
}

bool CRemoteStreamClient::isDisconnected() {
    CMutexLock lock(m_streamLock);
    return m_disconnected;
}

// A message has no length, so once a read failed in its middle nothing after it can be trusted.
void CRemoteStreamClient::disconnect(const String& reason) {
    if (m_disconnected) return;
    m_disconnected = true;
    try {
        m_in->close();
    } catch (...) {
    }
    try {
        m_out->close();
    } catch (...) {
    }
    if (m_listener) m_listener->remoteConnectionClosed(this, reason);
}

void CRemoteStreamClient::quit() {
    P<QuitProc> proc(adopt(new QuitProc(this)));
    call(proc.get());
}

String CRemoteStreamClient::readInStep() {
    try {
        return m_dataIn->readString();
    } catch (const CAbortedError&) {
        throw;
    } catch (const CException& e) {
        disconnect(e.getText());
        throw;
    }
}

bool CRemoteStreamClient::readReply() {
    String reply = readInStep();
    if (reply->indexOf(u"Error:", 0).index >= 0) throw remoteError(reply);
    if (reply == String(u"return")) return true;
    if (reply == String(u"notfound")) return false;
    disconnect(String(u"Unexpected return received: ") + reply);
    throw remoteError(String(u"Unexpected return received: ") + reply);
}

void CRemoteStreamClient::call(CRemoteProc* procedure) {
    CMutexLock callLock(m_callLock);
    CMutexLock streamLock(m_streamLock);
    if (m_disconnected) throw remoteError(String(u"The remote connection is closed"));
    writeMessage(m_dataOut.get(), [&] {
        m_dataOut->writeString(String(procedure->isVoid() ? u"void" : u"function"));
        m_dataOut->writeString(procedure->getName());
        for (const P<CRemoteVar>& var : procedure->parameters()) var->serialize(m_dataOut.get());
    });
    if (procedure->isVoid()) return;
    if (!readReply()) throw remoteError(String(u"Remote Procedure not found on host: ") + procedure->getName());
    try {
        for (const P<CRemoteVar>& var : static_cast<CRemoteFunction*>(procedure)->results())
            var->deserialize(m_dataIn.get());
    } catch (const CException& e) {
        disconnect(e.getText());
        throw;
    }
}

template <class V>
V* CRemoteStreamClient::firstResult(CRemoteFunction* function) {
    call(function);
    const auto& results = function->results();
    if (results.empty()) throw CInvalidObjectStateError(String(u"the function has no result"), function);
    return castTo<V>(static_cast<IBase*>(results.front().get()));
}

bool CRemoteStreamClient::callBool(CRemoteFunction* function) { return firstResult<CRemoteVarBool>(function)->getValue(); }
int32_t CRemoteStreamClient::callInteger(CRemoteFunction* function) {
    return firstResult<CRemoteVarInteger>(function)->getValue();
}
double CRemoteStreamClient::callDouble(CRemoteFunction* function) {
    return firstResult<CRemoteVarDouble>(function)->getValue();
}
String CRemoteStreamClient::callString(CRemoteFunction* function) {
    return firstResult<CRemoteVarString>(function)->getValue();
}

P<ISerializable> CRemoteStreamClient::callObject(CRemoteFunction* function, ISerializable* target) {
    if (target && !function->results().empty())
        castTo<CRemoteVarObject>(static_cast<IBase*>(function->results().front().get()))
            ->setValue(P<ISerializable>::share(target));
    return firstResult<CRemoteVarObject>(function)->getValue();
}

bool CRemoteStreamClient::processNextCall() {
    if (m_threadRunning.load()) return false;
    return serveOneCall();
}

bool CRemoteStreamClient::serveOneCall() {
    CMutexLock streamLock(m_streamLock);
    if (m_disconnected) return false;
    String kind;
    try {
        kind = readInStep();
    } catch (const CAbortedError&) {
        return false;
    }
    bool isVoid = kind == String(u"void");
    if (!isVoid && kind != String(u"function")) {
        // An empty kind is a quiet end; anything else means the peer speaks another protocol.
        if (!kind.isEmpty()) disconnect(String(u"Unexpected call kind: ") + kind);
        return false;
    }
    String name = readInStep();
    if (name.isEmpty()) {
        disconnect(String(u"A call without a procedure name"));
        return false;
    }
    auto it = m_procedures.find(name);
    if (it == m_procedures.end()) {
        // The unread parameters leave the stream out of step: answer, then close.
        if (!isVoid) {
            m_dataOut->writeString(String(u"notfound"));
            m_dataOut->flush();
            disconnect(String(u"Remote Procedure not found on this computer: ") + name);
            return false;
        }
        disconnect(String(u"Remote Procedure not found on this computer: ") + name);
        throw remoteError(String(u"Remote Procedure not found on this computer"));
    }
    P<CRemoteProc> procedure = it->second;
    try {
        for (const P<CRemoteVar>& var : procedure->parameters()) var->deserialize(m_dataIn.get());
    } catch (const CException& e) {
        disconnect(e.getText());
        throw;
    }
    try {
        procedure->execute();
    } catch (const CException& e) {
        // The caller waits for a reply; an error reply keeps both sides in step.
        if (!procedure->isVoid()) {
            String text = e.getText();
            if (text->indexOf(u"Error:", 0).index < 0) text = String(u"Error: ") + text;
            m_dataOut->writeString(text);
            m_dataOut->flush();
        }
        throw;
    }
    if (!procedure->isVoid()) {
        m_scratch->setSize(0);
        writeMessage(m_dataOut.get(), [&] {
            m_dataOut->writeString(String(u"return"));
            for (const P<CRemoteVar>& var : static_cast<CRemoteFunction*>(procedure.get())->results())
                var->serialize(m_dataOut.get());
        });
    }
    return true;
}

void CRemoteStreamClient::startWorkThread(int32_t pollIntervalMs) {
    if (!dynamicCast<IPipeInStream>(m_in))
        throw remoteError(String(u"Work in Thread only possible with named Pipe Streams"));
    m_pollInterval = pollIntervalMs;
    m_stop = createSignal();
    m_threadRunning = true;
    m_thread = createThread(makeMemberCallback(this, &CRemoteStreamClient::workLoop, false));
}

void CRemoteStreamClient::workLoop() {
    IPipeInStream* pipe = dynamicCast<IPipeInStream>(m_in);
    P<IThreadManager> threads = getGlobal<IThreadManager>();
    for (;;) {
        try {
            {
                CMutexLock callLock(m_callLock);
                if (m_stop->isSet() || m_in->isEndOfStream() || isDisconnected()) return;
            }
            if (m_in->isEndOfStream() || pipe->getAvailableBytes() <= 0) {
                threads->sleep(uint32_t(m_pollInterval > 0 ? m_pollInterval : 1));
                continue;
            }
            serveOneCall();
        } catch (const CFinishedError&) {
            return;
        } catch (...) {
            // A failed call ends only that call; a broken connection ends the loop above.
        }
    }
}

void CRemoteStreamClient::stopWorkThread() {
    if (!m_thread) return;
    m_stop->set();
    if (IPipeInStream* pipe = dynamicCast<IPipeInStream>(m_in)) pipe->detachReader(m_thread.get());
    m_thread->join(0);
    m_thread = nullptr;
    m_threadRunning = false;
}

}  // namespace vesk
