// Remote procedures: calls by name over a pair of streams, one for each direction.
#pragma once

#include <atomic>
#include <cstring>
#include <map>
#include <vector>

#include "vesk/DataStream.h"
#include "vesk/Enum.h"
#include "vesk/Exception.h"
#include "vesk/MemoryManager.h"
#include "vesk/Mutex.h"
#include "vesk/Signal.h"
#include "vesk/URI.h"

namespace vesk {

class IThread;

// The input stream of a pipe connection; its end of stream means the connection is gone.
class IPipeInStream : public virtual IInStream {
public:
    // Kept for callers that set one; has no effect.
    virtual void setReadOption(uint32_t option) = 0;
    // Bytes left in the current message, readable without blocking.
    virtual int32_t getAvailable() = 0;
    int32_t getAvailableBytes() { return getAvailable(); }
    // Receives the thread that reads the stream before that thread is joined.
    virtual void detachReader(IThread* reader) { (void)reader; }
};

// ---- variables

class CRemoteVar : public CObject, public virtual ISerializable {
public:
    explicit CRemoteVar(const String& name) : m_name(name) {}
    String getName() const { return m_name; }

protected:
    void writeName(IDataOutStream* out) { out->writeString(m_name); }
    // Raises CRemoteException "Parameter not expected" when the peer sent another variable.
    void checkName(IDataInStream* in);

    String m_name;
};

template <class T, void (IDataOutStream::*Write)(T), T (IDataInStream::*Read)()>
class TRemoteVarValue : public CRemoteVar {
public:
    TRemoteVarValue(const String& name, T value = T()) : CRemoteVar(name), m_value(value) {}
    T getValue() const { return m_value; }
    void setValue(T value) { m_value = value; }
    void serialize(IDataOutStream* out) override {
        writeName(out);
        (out->*Write)(m_value);
    }
    bool deserialize(IDataInStream* in) override {
        checkName(in);
        m_value = (in->*Read)();
        return true;
    }

private:
    T m_value;
};

class CRemoteVarBool : public TRemoteVarValue<bool, &IDataOutStream::writeBool, &IDataInStream::readBool> {
public:
    using TRemoteVarValue::TRemoteVarValue;
};
class CRemoteVarInteger : public TRemoteVarValue<int, &IDataOutStream::writeInt, &IDataInStream::readInt> {
public:
    using TRemoteVarValue::TRemoteVarValue;
};
class CRemoteVarInteger64
    : public TRemoteVarValue<int64_t, &IDataOutStream::writeInt64, &IDataInStream::readInt64> {
public:
    using TRemoteVarValue::TRemoteVarValue;
};
class CRemoteVarDouble : public TRemoteVarValue<double, &IDataOutStream::writeDouble, &IDataInStream::readDouble> {
public:
    using TRemoteVarValue::TRemoteVarValue;
};

class CRemoteVarString : public CRemoteVar {
public:
    CRemoteVarString(const String& name, const String& value = String()) : CRemoteVar(name), m_value(value) {}
    String getValue() const { return m_value; }
    void setValue(const String& value) { m_value = value; }
    void serialize(IDataOutStream* out) override;
    bool deserialize(IDataInStream* in) override;

private:
    String m_value;
};

// Reads deserialize into the template object, which must be of the class the peer writes.
class CRemoteVarObject : public CRemoteVar {
public:
    CRemoteVarObject(const String& name, const P<ISerializable>& value = nullptr)
        : CRemoteVar(name), m_value(value), m_template(value) {}
    P<ISerializable> getValue() const { return m_value; }
    // Sets the template only when none is set yet.
    void setValue(const P<ISerializable>& value);
    void serialize(IDataOutStream* out) override;
    bool deserialize(IDataInStream* in) override;

private:
    P<ISerializable> m_value;
    P<ISerializable> m_template;
};

// No name on the wire: both ends must hold the same variables in the same order.
class CRemoteVarURI : public CRemoteVar {
public:
    CRemoteVarURI(const String& name, const IURI* value = nullptr);
    P<IURI> getValue() const { return m_value; }
    void setValue(const IURI* value);
    void serialize(IDataOutStream* out) override;
    bool deserialize(IDataInStream* in) override;

private:
    P<IURI> m_value;
};

// A fixed-size plain record: its size and raw bytes, no name.
template <class T>
class CRemoteVarStruct : public CRemoteVar {
    static_assert(std::is_trivially_copyable_v<T>, "a struct variable carries raw bytes");

public:
    CRemoteVarStruct(const String& name, const T* value) : CRemoteVar(name), m_value() {
        if (value) m_value = *value;
    }
    const T& getValue() const { return m_value; }
    void setValue(const T& value) { m_value = value; }
    void serialize(IDataOutStream* out) override {
        out->writeUInt32(uint32_t(sizeof(T)));
        out->write(&m_value, int32_t(sizeof(T)));
    }
    bool deserialize(IDataInStream* in) override {
        if (in->readUInt32() != uint32_t(sizeof(T)))
            throw CRemoteException(String(u"CRemoveVarStruct: size of struct is different"), String());
        in->readFully(&m_value, int32_t(sizeof(T)));
        return true;
    }

private:
    T m_value;
};

// ---- procedures

class CRemoteProc : public CObject {
public:
    explicit CRemoteProc(const String& name) : m_name(name) { m_parameters.reserve(10); }
    // Runs on the serving side.
    virtual void execute() = 0;
    virtual bool isVoid() = 0;

    String getName() const { return m_name; }
    P<IEnum> getParameters();
    void addParameter(const P<CRemoteVar>& variable) { m_parameters.push_back(variable); }
    const std::vector<P<CRemoteVar>>& parameters() const { return m_parameters; }

private:
    String m_name;
    std::vector<P<CRemoteVar>> m_parameters;
};

class CRemoteVoid : public CRemoteProc {
public:
    using CRemoteProc::CRemoteProc;
    bool isVoid() override { return true; }
};

class CRemoteFunction : public CRemoteProc {
public:
    explicit CRemoteFunction(const String& name) : CRemoteProc(name) { m_results.reserve(10); }
    bool isVoid() override { return false; }
    P<IEnum> getResults();
    void addResult(const P<CRemoteVar>& variable) { m_results.push_back(variable); }
    const std::vector<P<CRemoteVar>>& results() const { return m_results; }

private:
    std::vector<P<CRemoteVar>> m_results;
};

// ---- endpoint

class IRemote : public virtual IBase {
public:
    virtual bool processNextCall() = 0;
    virtual void quit() = 0;
    virtual P<IInStream> getInStream() = 0;
    virtual P<IOutStream> getOutStream() = 0;
};

// Told when the endpoint closed its streams because they fell out of step.
class IRemoteConnectionListener : public virtual IBase {
public:
    virtual void remoteConnectionClosed(IRemote* remote, const String& reason) = 0;
};

class CRemoteStreamClient : public CObject, public virtual IRemote {
public:
    class QuitProc : public CRemoteVoid {
    public:
        explicit QuitProc(IRemote* target) : CRemoteVoid(String(u"Quit")), m_target(target) {}
        void execute() override {
            if (m_target) m_target->quit();
        }

    private:
        IRemote* m_target;
    };

    CRemoteStreamClient(const P<IInStream>& in, const P<IOutStream>& out);
    ~CRemoteStreamClient() override;

    virtual void startWorkThread(int32_t pollIntervalMs);
    virtual void stopWorkThread();
    virtual void setMemoryManager(const P<IMemoryManager>& memory);
    virtual P<IMemoryManager> getMemoryManager();

    bool processNextCall() override;
    void quit() override;
    P<IInStream> getInStream() override;
    P<IOutStream> getOutStream() override;

    void call(CRemoteProc* procedure);
    bool callBool(CRemoteFunction* function);
    int32_t callInteger(CRemoteFunction* function);
    double callDouble(CRemoteFunction* function);
    String callString(CRemoteFunction* function);
    P<ISerializable> callObject(CRemoteFunction* function, ISerializable* target);

    // The serving side answers calls of the procedures entered here, by name.
    void addProcedure(const P<CRemoteProc>& procedure);
    void removeProcedure(const String& name);
    void setConnectionListener(const P<IRemoteConnectionListener>& listener);
    // True once the endpoint closed its streams.
    bool isDisconnected();

private:
    void workLoop();
    bool serveOneCall();
    // Reads the reply kind: true for "return", false for "notfound"; raises for the rest.
    bool readReply();
    // A string of the protocol; when it cannot be read, the connection closes before the error passes on
    // (an abort of the read leaves it open).
    String readInStep();
    // Closes both streams and tells the listener; the caller raises afterwards.
    void disconnect(const String& reason);
    template <class V>
    V* firstResult(CRemoteFunction* function);

    P<IInStream> m_in;
    P<IOutStream> m_out;
    P<IDataInStream> m_dataIn;
    P<IDataOutStream> m_dataOut;
    P<IMutex> m_callLock;
    P<IMutex> m_streamLock;
    P<IMemoryManager> m_memory;
    P<IMemoryBlock> m_scratch;
    P<IThread> m_thread;
    P<ISignal> m_stop;
    int32_t m_pollInterval = 0;
    std::map<String, P<CRemoteProc>, StringLess> m_procedures;
    P<IRemoteConnectionListener> m_listener;
    bool m_disconnected = false;
    std::atomic<bool> m_threadRunning{false};
};

}  // namespace vesk
