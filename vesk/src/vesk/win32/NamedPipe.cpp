#include "vesk/win32/NamedPipe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "vesk/Callback.h"
#include "vesk/Exception.h"
#include "vesk/win32/PrivateFolder.h"
#include "vesk/win32/ThreadImpl.h"

namespace vesk::win32 {

namespace {

std::atomic<uint32_t> g_nextConnectionId{1};

[[noreturn]] void invalidHandle() { throw CException(String(u"Invalid pipe handle"), String()); }

String systemText(int error) { return String::fromStdString(std::strerror(error)); }

int64_t monotonicMs() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// A socket's address holds at most 107 bytes of path. A longer path is reached through a descriptor of its
// folder (/proc/self/fd/N/name): the socket stays in the private folder, behind its permissions.
class CSocketAddress {
public:
    explicit CSocketAddress(const std::string& path) {
        m_address.sun_family = AF_UNIX;
        if (path.empty()) return;
        std::string target = path;
        if (path.size() >= sizeof m_address.sun_path) {
            const size_t slash = path.rfind('/');
            if (slash == std::string::npos || slash == 0) return;
            m_folder = ::open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (m_folder < 0) return;
            target = "/proc/self/fd/" + std::to_string(m_folder) + path.substr(slash);
            if (target.size() >= sizeof m_address.sun_path) return;
        }
        std::memcpy(m_address.sun_path, target.data(), target.size());
        m_valid = true;
    }
    ~CSocketAddress() {
        if (m_folder >= 0) ::close(m_folder);
    }
    CSocketAddress(const CSocketAddress&) = delete;
    CSocketAddress& operator=(const CSocketAddress&) = delete;

    bool isValid() const { return m_valid; }
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&m_address); }
    socklen_t length() const { return sizeof m_address; }

private:
    sockaddr_un m_address{};
    int m_folder = -1;
    bool m_valid = false;
};

// The peer is the user this process runs as. The private folder keeps others out already; this holds
// even where that folder's protection was loosened.
bool peerIsSameUser(int fd) {
    ucred cred{};
    socklen_t length = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) return false;
    return cred.uid == ::geteuid();
}

void logThreadError(const char* where, const char* what) {
    std::fprintf(stderr, "vesk: pipe server %s: %s\n", where, what);
}

}  // namespace

std::string pipeSocketPath(const String& name) {
    const std::string raw = name.isNull() ? std::string() : name.toStdString();
    std::string base = toSafeFileName(raw);
    // Names that had to change, or are long, get a hash of the whole name so that they stay apart.
    if (base != raw || base.size() > 64) {
        uint64_t hash = 1469598103934665603ull;
        for (unsigned char c : raw) hash = (hash ^ c) * 1099511628211ull;
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
        base = base.substr(0, 40) + "-" + hex;
    }
    return getPrivateRuntimeFolder() + "/" + base + ".pipe";
}

// ---- connection

CPipeConnection::CPipeConnection(int fd) : m_socket(adopt(new CSocketHandle(fd))) {}

CPipeConnection::~CPipeConnection() { close(); }

P<CSocketHandle> CPipeConnection::socket() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_socket;
}

bool CPipeConnection::isValid() { return socket() != nullptr; }

int CPipeConnection::pollHandle() {
    P<CSocketHandle> s = socket();
    return s ? s->fd() : -1;
}

bool CPipeConnection::connectTo(const std::string& path) {
    const CSocketAddress address(path);
    if (!address.isValid()) return false;
    int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    int rc;
    do {
        rc = ::connect(fd, address.get(), address.length());
    } while (rc != 0 && errno == EINTR);
    // A server of another user is not ours to talk to.
    if (rc != 0 || !peerIsSameUser(fd)) {
        ::close(fd);
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    closeLocked();
    m_socket = adopt(new CSocketHandle(fd));
    return true;
}

void CPipeConnection::closeLocked() {
    if (m_socket) {
        // A reader blocked on the descriptor wakes up; the descriptor itself closes with its last user.
        m_socket->shutdown();
        m_socket = nullptr;
    }
    m_rest.clear();
    m_restPos = 0;
}

void CPipeConnection::close() {
    std::lock_guard<std::mutex> lock(m_mutex);
    closeLocked();
}

ssize_t CPipeConnection::peekLength(int fd) {
    for (;;) {
        ssize_t n = ::recv(fd, nullptr, 0, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
        if (n >= 0) return n;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return -1;
        return 0;  // reset and the like: the peer is gone
    }
}

// Gone: hung up with nothing left to read. Unread messages of a peer that has left are still handed out.
bool CPipeConnection::peerGone(int fd) {
    if (m_restPos < m_rest.size()) return false;
    pollfd p{fd, POLLIN | POLLRDHUP, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    if (!(p.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL))) return false;
    return peekLength(fd) <= 0;
}

bool CPipeConnection::isConnected() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_socket) return false;
    if (m_socket->isShutDown() || peerGone(m_socket->fd())) {
        closeLocked();
        return false;
    }
    return true;
}

int32_t CPipeConnection::getAvailable() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_socket) invalidHandle();
    if (m_restPos < m_rest.size()) return int32_t(m_rest.size() - m_restPos);
    ssize_t n = peekLength(m_socket->fd());
    return n > 0 ? int32_t(std::min<ssize_t>(n, INT32_MAX)) : 0;
}

void CPipeConnection::read(void* buffer, int32_t count) {
    P<CSocketHandle> s;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_socket || m_socket->isShutDown() || peerGone(m_socket->fd())) invalidHandle();
        s = m_socket;
    }
    uint8_t* out = static_cast<uint8_t*>(buffer);
    size_t left = count > 0 ? size_t(count) : 0;
    while (left > 0) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_restPos < m_rest.size()) {
                size_t n = std::min(left, m_rest.size() - m_restPos);
                std::memcpy(out, m_rest.data() + m_restPos, n);
                m_restPos += n;
                if (m_restPos == m_rest.size()) {
                    m_rest.clear();
                    m_restPos = 0;
                }
                out += n;
                left -= n;
                continue;
            }
        }
        pollfd p{s->fd(), POLLIN, 0};
        if (::poll(&p, 1, -1) < 0) {
            if (errno == EINTR) continue;
            throw CException(String(u"Error read data from pipe: ") + systemText(errno), String());
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        if (s->isShutDown()) throw CAbortedError(String(u"Read was aborted"));
        ssize_t length = ::recv(s->fd(), nullptr, 0, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
        if (length < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            if (errno == ECONNRESET) throw CFinishedError(String(u"Pipe was closed"));
            throw CException(String(u"Error read data from pipe: ") + systemText(errno), String());
        }
        if (length == 0) {
            if (p.revents & (POLLHUP | POLLRDHUP | POLLERR)) throw CFinishedError(String(u"Pipe was closed"));
            ::recv(s->fd(), nullptr, 0, MSG_DONTWAIT);  // an empty message
            continue;
        }
        // A message longer than the rest of the buffer is kept, and handed out in pieces.
        uint8_t* target = out;
        if (size_t(length) > left) {
            m_rest.resize(size_t(length));
            m_restPos = 0;
            target = m_rest.data();
        }
        ssize_t n;
        do {
            n = ::recv(s->fd(), target, size_t(length), MSG_DONTWAIT);
        } while (n < 0 && errno == EINTR);
        if (n != length) {
            m_rest.clear();
            if (n < 0) throw CException(String(u"Error read data from pipe: ") + systemText(errno), String());
            throw CException(String(u"Error read data from pipe: the message changed while it was read"), String());
        }
        if (target == out) {
            out += n;
            left -= size_t(n);
        }
    }
}

void CPipeConnection::write(const void* buffer, int32_t count) {
    P<CSocketHandle> s = socket();
    if (!s) invalidHandle();
    const uint8_t* p = static_cast<const uint8_t*>(buffer);
    size_t left = count > 0 ? size_t(count) : 0;
    int shortOfMemory = 0;
    while (left > 0) {
        size_t chunk;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            chunk = std::min(left, m_maxMessage);
        }
        ssize_t n = ::send(s->fd(), p, chunk, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            // The kernel lacked buffers for a large message for a moment: wait a little and try again.
            if ((errno == ENOBUFS || errno == ENOMEM || errno == EAGAIN) && ++shortOfMemory <= 100) {
                pollfd w{s->fd(), POLLOUT, 0};
                ::poll(&w, 1, 100);
                continue;
            }
            // More than the socket takes as one message: such a write goes out as several messages.
            if (errno == EMSGSIZE && chunk > 1024) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_maxMessage = std::max<size_t>(chunk / 2, 1024);
                continue;
            }
            throw CException(String(u"Error write data to pipe"), String());
        }
        p += n;
        left -= size_t(n);
    }
}

bool CPipeConnection::writeByte(uint8_t byte) {
    P<CSocketHandle> s = socket();
    if (!s) invalidHandle();
    ssize_t n;
    do {
        n = ::send(s->fd(), &byte, 1, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n == 1;
}

// ---- client

int32_t CPipeClient::CInStream::read(void* buffer, int32_t count) {
    int32_t n = std::min(count, m_connection->getAvailable());
    if (n <= 0) return 0;
    m_connection->read(buffer, n);
    return n;
}

CPipeClient::CPipeClient(const String& name)
    : m_connection(adopt(new CPipeConnection())),
      m_name(name),
      m_in(adopt(new CInStream(m_connection))),
      m_out(adopt(new COutStream(m_connection))) {}

CPipeClient::CPipeClient(int fd)
    : m_connection(adopt(new CPipeConnection(fd))),
      m_in(adopt(new CInStream(m_connection))),
      m_out(adopt(new COutStream(m_connection))) {}

CPipeClient::~CPipeClient() {
    m_connection->close();
    m_attachment = nullptr;
}

bool CPipeClient::connect() {
    if (m_connection->isValid()) return true;
    if (m_name.isNull()) return false;
    return m_connection->connectTo(pipeSocketPath(m_name));
}

bool CPipeClient::close() {
    m_connection->close();
    return true;
}

P<IPipeInStream> CPipeClient::getInStream() { return isConnected() ? P<IPipeInStream>(m_in) : nullptr; }
P<IPipeOutStream> CPipeClient::getOutStream() { return isConnected() ? P<IPipeOutStream>(m_out) : nullptr; }

P<IBase> CPipeClient::getAttachment() {
    std::lock_guard<std::mutex> lock(m_attachmentMutex);
    return m_attachment;
}

void CPipeClient::setAttachment(IBase* attachment) {
    P<IBase> old;
    std::lock_guard<std::mutex> lock(m_attachmentMutex);
    old = std::move(m_attachment);
    m_attachment = P<IBase>::share(attachment);
}

// ---- server

void CPipeServer::COutStream::detach() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_server = nullptr;
}

void CPipeServer::COutStream::write(const void* buffer, int32_t count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_server) throw CStreamClosedError();
    m_server->write(buffer, count);
}

CPipeServer::CPipeServer(const String& name)
    : m_mutex(createMutex()),
      m_connected(createSignal()),
      m_listening(createSignal()),
      m_startFailed(createSignal()),
      m_disconnected(createSignal()),
      m_started(createSignal()),
      m_name(name),
      m_out(adopt(new COutStream(this))) {}

CPipeServer::~CPipeServer() {
    if (m_thread) stop();
    m_out->detach();
    CMutexLock lock(m_mutex);
    m_connections.clear();
}

void CPipeServer::notifyClientConnected(IBase* server, IPipeClient* client) {
    CMutexLock lock(m_mutex);
    m_listeners.notifyNewestFirst([&](IPipeServerListener* l) { l->clientConnected(server, client); });
}

void CPipeServer::notifyClientDisconnected(IBase* server, IPipeClient* client) {
    CMutexLock lock(m_mutex);
    m_listeners.notifyNewestFirst([&](IPipeServerListener* l) { l->clientDisconnected(server, client); });
}

void CPipeServer::notifyDataAvailable(IBase* server, IPipeClient* client) {
    if (client->getAttachment()) return;
    CMutexLock lock(m_mutex);
    m_listeners.notifyNewestFirst([&](IPipeServerListener* l) { l->dataAvailable(server, client); });
}

String CPipeServer::getPipePath() { return String(u"\\\\.\\pipe\\") + m_name; }

bool CPipeServer::createInstance(Instance& instance) {
    instance = Instance{};
    try {
        instance.path = pipeSocketPath(m_name);
    } catch (const CException&) {
        return false;
    }
    const CSocketAddress address(instance.path);
    if (!address.isValid()) return false;
    // The lock says which server owns the socket file, so a file left by a dead server can go.
    const std::string lockPath = instance.path + ".lock";
    instance.lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (instance.lockFd < 0) return false;
    if (::flock(instance.lockFd, LOCK_EX | LOCK_NB) != 0) {
        closeInstance(instance);
        return false;
    }
    struct stat st {};
    if (::lstat(instance.path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode) || ::unlink(instance.path.c_str()) != 0) {
            closeInstance(instance);
            return false;
        }
    }
    instance.listenFd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (instance.listenFd < 0 || ::bind(instance.listenFd, address.get(), address.length()) != 0) {
        closeInstance(instance);
        return false;
    }
    if (::listen(instance.listenFd, 255) != 0) {
        ::unlink(instance.path.c_str());
        closeInstance(instance);
        return false;
    }
    return true;
}

void CPipeServer::closeInstance(Instance& instance) {
    if (instance.listenFd >= 0) {
        ::close(instance.listenFd);
        ::unlink(instance.path.c_str());  // still ours: we hold the lock
    }
    if (instance.lockFd >= 0) ::close(instance.lockFd);
    instance.listenFd = instance.lockFd = -1;
}

P<CPipeClient> CPipeServer::takePeer(int listenFd, bool& failed) {
    failed = false;
    int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
        failed = !(errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED);
        return nullptr;
    }
    if (!peerIsSameUser(fd)) {
        ::close(fd);
        return nullptr;
    }
    return adopt(new CPipeClient(fd));
}

void CPipeServer::registerClient(const P<CPipeClient>& client) {
    CMutexLock lock(m_mutex);
    m_connections.push_back(adopt(new CConnection(g_nextConnectionId.fetch_add(1), client)));
    notifyClientConnected(this, client.get());
}

void CPipeServer::start() {
    if (m_thread) return;
    m_listening->reset();
    m_startFailed->reset();
    m_connected->reset();
    m_disconnected->reset();
    m_started->reset();
    m_stopEvent = ::eventfd(0, EFD_CLOEXEC);
    if (m_stopEvent < 0) throw CException(String(u"Error starting Pipe Server"), String());
    // The thread does not hold the server: the destructor stops it first.
    m_thread = createThread(makeMemberCallback(this, &CPipeServer::acceptLoop, false));
    m_started->wait(5000);
    if (m_startFailed->isSet()) {
        stop();
        throw CException(String(u"Error starting Pipe Server"), String());
    }
}

bool CPipeServer::stopTickReached() {
    int64_t tick = m_stopTick.load();
    return tick != 0 && monotonicMs() >= tick;
}

void CPipeServer::acceptLoop() {
    m_listening->reset();
    Instance instance;
    if (!createInstance(instance)) {
        m_startFailed->set();
        m_started->set();
        return;
    }
    m_started->set();
    m_listening->set();
    bool again = false;  // a disconnection was reported: others may be waiting
    std::vector<pollfd> fds;
    std::vector<CConnection*> watched;
    for (;;) {
        try {
            again = checkConnectionsOnce();
        } catch (const std::exception& e) {
            logThreadError("connection check", e.what());
        }
        fds.assign({pollfd{instance.listenFd, POLLIN, 0}, pollfd{m_stopEvent, POLLIN, 0}});
        watched.clear();
        {
            CMutexLock lock(m_mutex);
            for (const P<CConnection>& c : m_connections) {
                int fd = c->m_hangUpSeen ? -1 : c->m_client->pollHandle();
                if (fd < 0) continue;
                fds.push_back(pollfd{fd, POLLRDHUP, 0});
                watched.push_back(c.get());
            }
        }
        int rc = ::poll(fds.data(), fds.size(), again ? 0 : int(std::min<uint32_t>(m_waitInterval, 0x7fffffff)));
        if (rc < 0 && errno != EINTR) {
            logThreadError("wait", std::strerror(errno));
            break;
        }
        if (fds[1].revents) break;
        if (stopTickReached()) break;
        if (rc <= 0) continue;
        {
            CMutexLock lock(m_mutex);
            for (size_t i = 2; i < fds.size(); ++i) {
                if (!fds[i].revents) continue;
                for (const P<CConnection>& c : m_connections)
                    if (c.get() == watched[i - 2]) c->m_hangUpSeen = true;
            }
        }
        if (fds[0].revents & POLLIN) {
            bool failed = false;
            P<CPipeClient> client = takePeer(instance.listenFd, failed);
            if (failed) {
                logThreadError("accept", std::strerror(errno));
                ::poll(nullptr, 0, 100);  // out of descriptors and the like: do not spin
            }
            if (client) {
                try {
                    registerClient(client);
                } catch (const std::exception& e) {
                    logThreadError("listener", e.what());
                }
                m_connected->set();
            }
        }
    }
    closeInstance(instance);
    m_listening->reset();
}

P<IPipeClient> CPipeServer::acceptClient(IPipeCreatedListener* listener) {
    m_listening->reset();
    Instance instance;
    if (!createInstance(instance)) return nullptr;
    {
        std::lock_guard<std::mutex> lock(m_acceptMutex);
        m_acceptFd = instance.listenFd;
    }
    struct Cleanup {
        CPipeServer* server;
        Instance& instance;
        ~Cleanup() {
            std::lock_guard<std::mutex> lock(server->m_acceptMutex);
            server->m_acceptFd = -1;
            server->closeInstance(instance);
        }
    } cleanup{this, instance};
    if (listener && !listener->pipeCreated()) return nullptr;
    for (;;) {
        bool failed = false;
        P<CPipeClient> client = takePeer(instance.listenFd, failed);
        if (failed) return nullptr;  // also when stop ended the wait
        if (!client) continue;       // a peer of another user: wait for the right one
        registerClient(client);
        return client;
    }
}

void CPipeServer::stop() {
    {
        std::lock_guard<std::mutex> lock(m_acceptMutex);
        if (m_acceptFd >= 0) ::shutdown(m_acceptFd, SHUT_RDWR);
    }
    if (m_thread) {
        uint64_t one = 1;
        ssize_t ignored = ::write(m_stopEvent, &one, sizeof one);
        (void)ignored;
        m_thread->join(0);
    }
    {
        CMutexLock lock(m_mutex);
        m_connections.clear();
    }
    if (m_stopEvent >= 0) ::close(m_stopEvent);
    m_stopEvent = -1;
    m_thread = nullptr;
}

void CPipeServer::setStopTick(int64_t tick) {
    CMutexLock lock(m_mutex);
    m_stopTick = tick;
}

bool CPipeServer::isRunning() { return m_thread != nullptr; }

int32_t CPipeServer::getConnectionCount() {
    CMutexLock lock(m_mutex);
    return int32_t(m_connections.size());
}

P<IPipeClient> CPipeServer::getClient(int32_t index) {
    CMutexLock lock(m_mutex);
    if (index < 0 || size_t(index) >= m_connections.size())
        throw CInvalidArgError(String(u"index"), String(u"getClient"), this);
    return m_connections[size_t(index)]->m_client;
}

bool CPipeServer::checkConnectionsOnce() {
    bool disconnected = false;
    {
        CMutexLock lock(m_mutex);
        for (size_t i = m_connections.size(); i-- > 0;) {
            P<CConnection> connection = m_connections[i];
            CPipeClient* client = connection->m_client.get();
            if (!client->isConnected()) {
                m_connections.erase(m_connections.begin() + std::ptrdiff_t(i));
                disconnected = true;
                notifyClientDisconnected(this, client);
                break;
            }
            int32_t available = 0;
            try {
                available = client->getAvailable();
            } catch (const CException&) {
            }
            if (available > 0) {
                notifyDataAvailable(this, client);
                break;
            }
        }
    }
    if (disconnected) m_disconnected->set();
    return disconnected;
}

void CPipeServer::write(const void* buffer, int32_t count) {
    CMutexLock lock(m_mutex);
    if (m_connections.empty())
        throw CException(String(u"Error write to server clients. No clients connected."), String());
    for (const P<CConnection>& c : m_connections)
        if (c->m_client->isConnected()) c->m_client->write(buffer, count);
}

P<IPipeOutStream> CPipeServer::getOutStream() {
    CMutexLock lock(m_mutex);
    return m_connections.empty() ? nullptr : P<IPipeOutStream>(m_out);
}

void CPipeServer::addListener(IPipeServerListener* listener) {
    CMutexLock lock(m_mutex);
    m_listeners.addFrail(listener);
}

void CPipeServer::addCountedListener(IPipeServerListener* listener) {
    CMutexLock lock(m_mutex);
    m_listeners.add(listener);
}

void CPipeServer::removeListener(IPipeServerListener* listener) {
    CMutexLock lock(m_mutex);
    m_listeners.remove(listener);
}

// ---- manager

P<IPipeServer> CPipeManager::createPipeServer(const String& name) { return adopt<IPipeServer>(new CPipeServer(name)); }
P<IPipeClient> CPipeManager::createPipeClient(const String& name) { return adopt<IPipeClient>(new CPipeClient(name)); }

}  // namespace vesk::win32

namespace vesk {
void createPipeManager(P<IPipeManager>& out) { out = adopt<IPipeManager>(new win32::CPipeManager()); }
}  // namespace vesk

VESK_DEFINE_GLOBAL(vesk::IPipeManager, vesk::createPipeManager)
