// The encoder slave: the program starts one per slave-built graph and speaks packets with it over a
// named pipe; the proxies stand in for its graph builder and encoder.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "mge/Encoding.h"
#include "vesk/DataStream.h"
#include "vesk/Exception.h"
#include "vesk/Process.h"
#include "vesk/win32/NamedPipe.h"

namespace mge::slv {

class CSlvError : public vesk::CError {
public:
    explicit CSlvError(const vesk::String& message);
};
// A CSlvError, or a plain copy of one (which keeps its type name): a report handed on across a thread.
bool isSlvError(const vesk::CException& error);

// Bounds of what a packet may announce, checked before anything is allocated. A text carries the largest
// description the program reads (64 MB) in an encoder's settings, where XML's escapes may make it six
// times as long.
constexpr int32_t kMaxTextBytes = 512 << 20;
constexpr int32_t kMaxParameters = 256;
constexpr int32_t kMaxFunctionId = 18;

class IDataPacket : public virtual vesk::IBase {
public:
    virtual vesk::String getTypeName() = 0;
    virtual void read(vesk::IDataInStream* in) = 0;
    virtual void write(vesk::IDataOutStream* out) = 0;
};

class CStringPacket : public vesk::CObject, public virtual IDataPacket {
public:
    CStringPacket() = default;
    explicit CStringPacket(vesk::String text) : m_text(std::move(text)) {}
    vesk::String getTypeName() override { return vesk::String(u"CStringPacket"); }
    void read(vesk::IDataInStream* in) override;
    void write(vesk::IDataOutStream* out) override;
    vesk::String toString() const override;
    const vesk::String& getText() const { return m_text; }
    void setText(const vesk::String& text) { m_text = text; }

    static vesk::String readText(vesk::IDataInStream* in, std::vector<uint8_t>& buffer);
    static void writeText(vesk::IDataOutStream* out, const vesk::String& text);

private:
    vesk::String m_text{u""};
    std::vector<uint8_t> m_buffer;
};

class CFunctionCallPacket : public vesk::CObject, public virtual IDataPacket {
public:
    explicit CFunctionCallPacket(int32_t id = 0) : m_id(id) {}
    vesk::String getTypeName() override { return vesk::String(u"CFunctionCallPacket"); }
    void read(vesk::IDataInStream* in) override;
    void write(vesk::IDataOutStream* out) override;
    vesk::String toString() const override;

    int32_t getId() const { return m_id; }
    void setId(int32_t id) { m_id = id; }
    void setBool(const char* name, bool value) { setString(name, value ? "1" : "0"); }
    void setInt(const char* name, int32_t value) { setString(name, std::to_string(value)); }
    void setString(const char* name, const std::string& value) { m_parameters[name] = value; }
    int32_t getInt(const char* name) const;
    double getDouble(const char* name) const;
    // Empty with hasParameter false when missing.
    std::string getString(const char* name) const;
    bool hasParameter(const char* name) const { return m_parameters.count(name) != 0; }
    const std::map<std::string, std::string>& parameters() const { return m_parameters; }

private:
    int32_t m_id;
    std::map<std::string, std::string> m_parameters;
};

class CAckPacket : public vesk::CObject, public virtual IDataPacket {
public:
    vesk::String getTypeName() override { return vesk::String(u"CAckPacket"); }
    void read(vesk::IDataInStream*) override {}
    void write(vesk::IDataOutStream*) override {}
    vesk::String toString() const override { return vesk::String(u"<CAckPacket />"); }
};

class CBouncePacket : public vesk::CObject, public virtual IDataPacket {
public:
    vesk::String getTypeName() override { return vesk::String(u"CBouncePacket"); }
    void read(vesk::IDataInStream* in) override;
    void write(vesk::IDataOutStream* out) override;
    vesk::String toString() const override;
    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    void setBytes(std::vector<uint8_t> bytes) { m_bytes = std::move(bytes); }

private:
    std::vector<uint8_t> m_bytes;
};

class IPacketFactory : public virtual vesk::IBase {
public:
    virtual vesk::P<IDataPacket> createPacket(const vesk::String& typeName) = 0;
};

class CDefaultTypesFactory : public vesk::CObject, public virtual IPacketFactory {
public:
    vesk::P<IDataPacket> createPacket(const vesk::String& typeName) override;
};

class CMgeSlvPacketFactory : public vesk::CObject, public virtual IPacketFactory {
public:
    vesk::P<IDataPacket> createPacket(const vesk::String& typeName) override;
};

class CDataPacketFactory : public vesk::CObject, public virtual IPacketFactory {
public:
    CDataPacketFactory();
    vesk::P<IDataPacket> createPacket(const vesk::String& typeName) override;

private:
    std::vector<vesk::P<IPacketFactory>> m_factories;
};

// Type name, then body; raises CSlvError for an unknown type or a body out of bounds.
vesk::P<IDataPacket> readPacket(vesk::IDataInStream* in);
void writePacket(vesk::IDataOutStream* out, IDataPacket* packet);
// The packet as a function call, else the foundation's cast error.
CFunctionCallPacket* asFunctionCall(IDataPacket* packet);

// Encoder infos in their XML text forms; listener ids number video infos first, then audio infos.
std::string serializeVideoInfos(const std::vector<VideoEncoderInfo>& infos, int32_t firstId);
std::string serializeAudioInfos(const std::vector<AudioEncoderInfo>& infos, int32_t firstId);
// What the slave reads back; the texts live in store, which must outlive the infos. Raises CSlvError.
struct SInfoTexts {
    std::vector<std::unique_ptr<std::string>> texts;
    const char* keep(const char* text);
};
std::vector<VideoEncoderInfo> parseVideoInfos(const std::string& xml, SInfoTexts& store, std::vector<int32_t>& ids);
std::vector<AudioEncoderInfo> parseAudioInfos(const std::string& xml, SInfoTexts& store, std::vector<int32_t>& ids);

class CProcessManager : public vesk::CObject, public virtual vesk::IPipeServer::IPipeCreatedListener {
public:
    CProcessManager(vesk::P<vesk::IURI> executable, uint64_t mask, int shutDownDelayMs);
    ~CProcessManager() override;

    // Starts the slave and waits for it to connect; only the child it started may.
    void connect();
    bool isConnected();
    // body, when given, follows the packet in the same message (an image after function 18).
    void sendPacket(IDataPacket* packet, const std::function<void(vesk::IDataOutStream*)>& body = nullptr);
    vesk::P<IDataPacket> receivePacket();
    void sendPacketBlocking(IDataPacket* packet);
    vesk::P<moviedisc::kmfstatus::IImage> receiveYUV420Image();
    vesk::P<moviedisc::kmfstatus::IImage> receiveRGBImage();
    void lock() { m_lock.lock(); }
    void unlock() { m_lock.unlock(); }
    void disconnect();

    bool pipeCreated() override;

    // After a run left early (function 17 answered "1") the slave still finishes it: the next exchange
    // first reads up to its result, answering its callbacks, so that requests and answers stay paired.
    void setRunPending() { m_runPending = true; }

    vesk::P<vesk::IURI> getCrashLog() const { return m_crashLog; }
    const vesk::String& getPipeName() const { return m_pipeName; }
    int getSlavePid() const;

private:
    // Raises the slave's report when it is gone (waiting a moment after a failure); returns when it runs.
    void crashCheck(bool afterFailure);
    void reap(bool block);
    void finishPendingRun();

    vesk::P<vesk::IURI> m_executable;
    vesk::P<vesk::IPipeServer> m_server;
    vesk::P<vesk::IPipeClient> m_connection;
    vesk::P<vesk::IDataInStream> m_in;
    vesk::P<vesk::IURI> m_crashLog;
    uint64_t m_mask;
    int m_shutDownDelayMs;
    std::recursive_mutex m_lock;
    vesk::String m_pipeName;
    int m_pid = -1;
    // Set when the child starts, inside acceptClient, while the connect watcher polls it.
    std::atomic<int> m_pidfd{-1};
    bool m_reaped = false;
    int m_status = 0;
    bool m_runPending = false;
};

class CBoxedGraphBuilder : public virtual IGraphBuilder, public vesk::CObject {
public:
    CBoxedGraphBuilder(int32_t handle, vesk::P<CProcessManager> manager);
    void setMetadataFile(const vesk::P<vesk::IURI>& uri) override;
    void setLogFile(const vesk::P<vesk::IURI>& uri) override { m_logFile = uri; }
    vesk::P<IEncoder> createEncoder(std::vector<VideoEncoderInfo> video, std::vector<AudioEncoderInfo> audio,
                                    moviedisc::IContext* context) override;
    void removeTemporaryFolders() override {}
    void removeOutputFiles() override;
    bool isTwoPassEncoding() override;
    void setEncoderType(int type) override;

    CProcessManager* getManager() const { return m_manager.get(); }

private:
    int32_t m_handle;
    vesk::P<vesk::IURI> m_logFile;
    vesk::P<CProcessManager> m_manager;
};

class CBoxedEncoder : public virtual IEncoder, public vesk::CObject {
public:
    CBoxedEncoder(int32_t graphHandle, int32_t encoderHandle,
                  std::map<int32_t, vesk::P<moviedisc::kmfstatus::IProcessListener>> listeners,
                  vesk::P<CProcessManager> manager);
    void keep(vesk::P<moviedisc::kmfstatus::IProcessListener> listener) { m_kept.push_back(std::move(listener)); }
    bool encode(IGraphWorkListener* listener) override;
    CProcessManager* getManager() const { return m_manager.get(); }

private:
    int32_t m_encoderHandle;
    int32_t m_graphHandle;
    vesk::P<CProcessManager> m_manager;
    std::map<int32_t, vesk::P<moviedisc::kmfstatus::IProcessListener>> m_listeners;
    std::vector<vesk::P<moviedisc::kmfstatus::IProcessListener>> m_kept;
};

// A slave started before it is asked for: its program loads and connects while the caller's own start runs.
// The next createSlaveGraphBuilder for the same program and mask takes it; one nobody took ends with this.
class CSlaveHeadStart {
public:
    CSlaveHeadStart(const std::string& executable, uint64_t mask);
    ~CSlaveHeadStart();
    CSlaveHeadStart(const CSlaveHeadStart&) = delete;
    CSlaveHeadStart& operator=(const CSlaveHeadStart&) = delete;

private:
    // Another head start already waiting leaves this one empty.
    bool m_started = false;
};

// The slave started ahead for that program and mask, connected; null when there is none (or it failed: a fresh
// start then tells why).
vesk::P<CProcessManager> takeHeadStart(const std::string& executable, uint64_t mask);

// Starts the slave (or takes the one started ahead), sends the creation call (2, 3 or 5) and wraps the handle
// it answers.
vesk::P<IGraphBuilder> createSlaveGraphBuilder(const std::string& executable, uint64_t mask, int function,
                                               const std::vector<std::pair<std::string, std::string>>& parameters);

}  // namespace mge::slv
