// Named pipes: local message channels between processes, over Unix-domain sequenced-packet sockets in the
// user's private runtime folder. Each write is one message; a message longer than a read is handed out in
// pieces. Servers take only peers of their own user.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "vesk/FrailArray.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/Mutex.h"
#include "vesk/RemoteProcedure.h"
#include "vesk/Signal.h"
#include "vesk/Stream.h"
#include "vesk/win32/SocketStream.h"

namespace vesk {

class IThread;

class IPipeOutStream : public virtual IOutStream {};

class IPipeClient : public virtual IBase {
public:
    // True at once when the client already has a connection.
    virtual bool connect() = 0;
    virtual bool close() = 0;
    // False, and the connection closed, once the peer has gone and nothing is left to read.
    virtual bool isConnected() = 0;
    // One message of the whole buffer; "Invalid pipe handle" or "Error write data to pipe" on failure.
    virtual void write(const void* buffer, int32_t count) = 0;
    virtual bool writeByte(uint8_t byte) = 0;
    // Fills the whole buffer, across messages, blocking as long as needed.
    virtual void read(void* buffer, int32_t count) = 0;
    // Bytes left in the message being read, else the length of the next one; 0 when none is pending.
    virtual int32_t getAvailable() = 0;
    virtual P<IPipeInStream> getInStream() = 0;
    virtual P<IPipeOutStream> getOutStream() = 0;
    virtual P<IBase> getAttachment() = 0;
    virtual void setAttachment(IBase* attachment) = 0;
};

// Called newest first, under the server's mutex, on the thread that found the event.
class IPipeServerListener : public virtual IBase {
public:
    virtual void clientConnected(IBase* server, IPipeClient* client) = 0;
    virtual void clientDisconnected(IBase* server, IPipeClient* client) = 0;
    virtual void dataAvailable(IBase* server, IPipeClient* client) = 0;
};

class IPipeServer : public virtual IBase {
public:
    class IPipeCreatedListener : public virtual IBase {
    public:
        // Called once the pipe exists, before the wait for the client; false gives up.
        virtual bool pipeCreated() = 0;
    };

    // Starts the accept thread; "Error starting Pipe Server" when the pipe cannot be made.
    virtual void start() = 0;
    // Makes the pipe and waits on the calling thread for one client; null when that fails.
    virtual P<IPipeClient> acceptClient(IPipeCreatedListener* listener) = 0;
    // Stops the accept thread (and a waiting acceptClient) and drops every connection.
    virtual void stop() = 0;
    // A deadline on the monotonic millisecond clock after which the accept loop ends; 0 for none.
    virtual void setStopTick(int64_t tick) = 0;
    virtual bool isRunning() = 0;
    virtual void lock() = 0;
    virtual void unlock() = 0;
    virtual int32_t getConnectionCount() = 0;
    virtual P<IPipeClient> getClient(int32_t index) = 0;
    virtual P<ISignal> getConnectedSignal() = 0;
    virtual P<ISignal> getDisconnectedSignal() = 0;
    virtual P<ISignal> getListeningSignal() = 0;
    // To every connected client.
    virtual void write(const void* buffer, int32_t count) = 0;
    // Reports at most one disconnection or one pending-data event.
    virtual void checkConnections() = 0;
    virtual void setWaitInterval(uint32_t milliseconds) = 0;
    virtual String getPipePath() = 0;
    // Null while no client is connected.
    virtual P<IPipeOutStream> getOutStream() = 0;
    virtual void addListener(IPipeServerListener* listener) = 0;
    virtual void addCountedListener(IPipeServerListener* listener) = 0;
    virtual void removeListener(IPipeServerListener* listener) = 0;
};

class IPipeManager : public virtual IBase {
public:
    // Not started.
    virtual P<IPipeServer> createPipeServer(const String& name) = 0;
    // Not connected.
    virtual P<IPipeClient> createPipeClient(const String& name) = 0;
};

void createPipeManager(P<IPipeManager>& out);

}  // namespace vesk

VESK_DECLARE_GLOBAL(vesk::IPipeManager)

namespace vesk::win32 {

// The socket file that stands for the pipe of that name.
std::string pipeSocketPath(const String& name);

// The connection shared by a client and its two streams, so that a stream kept longer than its client
// finds the connection closed rather than gone.
class CPipeConnection : public CObject {
public:
    CPipeConnection() = default;
    explicit CPipeConnection(int fd);
    ~CPipeConnection() override;

    bool connectTo(const std::string& path);
    void close();
    bool isValid();
    bool isConnected();
    void write(const void* buffer, int32_t count);
    bool writeByte(uint8_t byte);
    void read(void* buffer, int32_t count);
    int32_t getAvailable();
    // The descriptor for polling, -1 when closed.
    int pollHandle();

private:
    P<CSocketHandle> socket();
    // Length of the next message without taking it; -1 when none is there, 0 at the peer's end.
    static ssize_t peekLength(int fd);
    bool peerGone(int fd);
    void closeLocked();

    std::mutex m_mutex;
    P<CSocketHandle> m_socket;
    std::vector<uint8_t> m_rest;  // the unread part of a message longer than the read that took it
    size_t m_restPos = 0;
    size_t m_maxMessage = size_t(1) << 20;
};

class CPipeClient : public CObject, public virtual IPipeClient {
public:
    class CInStream : public CObject, public virtual IPipeInStream {
    public:
        explicit CInStream(const P<CPipeConnection>& connection) : m_connection(connection) {}
        int64_t getPosition() override { return -1; }
        int64_t getSize() override { return -1; }
        bool isClosed() override { return !m_connection->isConnected(); }
        void close() override { m_connection->close(); }
        P<IURI> getURI() override { return nullptr; }
        void readFully(void* buffer, int32_t count) override { m_connection->read(buffer, count); }
        // What the current message has now, at most count; 0 when nothing is pending.
        int32_t read(void* buffer, int32_t count) override;
        int32_t readSome(void* buffer, int32_t count) override { return read(buffer, count); }
        void skipFully(int32_t) override {}
        int32_t skip(int32_t) override { return 0; }
        int32_t skipSome(int32_t) override { return 0; }
        // The connection is gone.
        bool isEndOfStream() override { return !m_connection->isConnected(); }
        void setReadOption(uint32_t) override {}
        int32_t getAvailable() override { return m_connection->getAvailable(); }

    private:
        P<CPipeConnection> m_connection;
    };

    class COutStream : public CObject, public virtual IPipeOutStream {
    public:
        explicit COutStream(const P<CPipeConnection>& connection) : m_connection(connection) {}
        int64_t getPosition() override { return -1; }
        int64_t getSize() override { return -1; }
        bool isClosed() override { return !m_connection->isConnected(); }
        void close() override { m_connection->close(); }
        P<IURI> getURI() override { return nullptr; }
        void write(const void* buffer, int32_t count) override { m_connection->write(buffer, count); }
        int32_t writeSome(const void* buffer, int32_t count) override {
            m_connection->write(buffer, count);
            return count;
        }
        void flush() override {}

    private:
        P<CPipeConnection> m_connection;
    };

    // Unconnected, by name.
    explicit CPipeClient(const String& name);
    // Accepted by a server: owns the descriptor.
    explicit CPipeClient(int fd);
    ~CPipeClient() override;

    bool connect() override;
    bool close() override;
    bool isConnected() override { return m_connection->isConnected(); }
    void write(const void* buffer, int32_t count) override { m_connection->write(buffer, count); }
    bool writeByte(uint8_t byte) override { return m_connection->writeByte(byte); }
    void read(void* buffer, int32_t count) override { m_connection->read(buffer, count); }
    int32_t getAvailable() override { return m_connection->getAvailable(); }
    P<IPipeInStream> getInStream() override;
    P<IPipeOutStream> getOutStream() override;
    P<IBase> getAttachment() override;
    void setAttachment(IBase* attachment) override;

    int pollHandle() { return m_connection->pollHandle(); }

private:
    P<CPipeConnection> m_connection;
    String m_name;
    P<CInStream> m_in;
    P<COutStream> m_out;
    std::mutex m_attachmentMutex;
    P<IBase> m_attachment;
};

class CPipeServer : public CObject, public virtual IPipeServer {
public:
    class CConnection : public CObject {
    public:
        CConnection(uint32_t id, const P<CPipeClient>& client) : m_id(id), m_client(client) {}
        uint32_t m_id;
        P<CPipeClient> m_client;
        // Its hang-up woke the accept loop once; it is not watched again.
        bool m_hangUpSeen = false;
    };

    // Writes to every client of the server; finds the server closed once the server is gone.
    class COutStream : public CObject, public virtual IPipeOutStream {
    public:
        explicit COutStream(CPipeServer* server) : m_server(server) {}
        void detach();
        int64_t getPosition() override { return -1; }
        int64_t getSize() override { return -1; }
        bool isClosed() override { return false; }
        void close() override {}
        P<IURI> getURI() override { return nullptr; }
        void write(const void* buffer, int32_t count) override;
        int32_t writeSome(const void* buffer, int32_t count) override {
            write(buffer, count);
            return count;
        }
        void flush() override {}

    private:
        std::mutex m_mutex;
        CPipeServer* m_server;
    };

    explicit CPipeServer(const String& name);
    ~CPipeServer() override;

    virtual void notifyClientConnected(IBase* server, IPipeClient* client);
    virtual void notifyClientDisconnected(IBase* server, IPipeClient* client);
    virtual void notifyDataAvailable(IBase* server, IPipeClient* client);

    void start() override;
    P<IPipeClient> acceptClient(IPipeCreatedListener* listener) override;
    void stop() override;
    void setStopTick(int64_t tick) override;
    bool isRunning() override;
    void lock() override { m_mutex->lock(); }
    void unlock() override { m_mutex->unlock(); }
    int32_t getConnectionCount() override;
    P<IPipeClient> getClient(int32_t index) override;
    P<ISignal> getConnectedSignal() override { return m_connected; }
    P<ISignal> getDisconnectedSignal() override { return m_disconnected; }
    P<ISignal> getListeningSignal() override { return m_listening; }
    void write(const void* buffer, int32_t count) override;
    void checkConnections() override { checkConnectionsOnce(); }
    void setWaitInterval(uint32_t milliseconds) override { m_waitInterval = milliseconds; }
    String getPipePath() override;
    P<IPipeOutStream> getOutStream() override;
    void addListener(IPipeServerListener* listener) override;
    void addCountedListener(IPipeServerListener* listener) override;
    void removeListener(IPipeServerListener* listener) override;

private:
    // A listening socket bound to the pipe's file, with the lock that says it is this server's.
    struct Instance {
        int listenFd = -1;
        int lockFd = -1;
        std::string path;
    };
    bool createInstance(Instance& instance);
    void closeInstance(Instance& instance);
    // Takes one connection; null for a peer of another user.
    P<CPipeClient> takePeer(int listenFd, bool& failed);
    void registerClient(const P<CPipeClient>& client);
    // True when it reported a disconnection.
    bool checkConnectionsOnce();
    void acceptLoop();
    bool stopTickReached();

    P<IThread> m_thread;
    P<IMutex> m_mutex;
    P<ISignal> m_connected, m_listening, m_startFailed, m_disconnected, m_started;
    String m_name;
    std::atomic<uint32_t> m_waitInterval{1000};
    P<COutStream> m_out;
    std::vector<P<CConnection>> m_connections;
    int m_stopEvent = -1;
    std::atomic<int64_t> m_stopTick{0};
    TFrailArray<IPipeServerListener> m_listeners;
    // The listening socket of a waiting acceptClient, so that stop can end the wait.
    std::mutex m_acceptMutex;
    int m_acceptFd = -1;
};

class CPipeManager : public CObject, public virtual IPipeManager {
public:
    P<IPipeServer> createPipeServer(const String& name) override;
    P<IPipeClient> createPipeClient(const String& name) override;
};

}  // namespace vesk::win32
