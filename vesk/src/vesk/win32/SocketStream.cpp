/*
 * Carries bytes over one connected socket through an input and an output stream that share a
 * CSocketHandle. Closing either stream shuts the connection down in both directions and makes
 * later reads and writes on both raise CStreamClosedError. The descriptor itself stays open until
 * the handle is destroyed. On the input side read takes what has arrived and readFully blocks;
 * both record the peer's end in m_ended, which later calls rely on.
 */
#include "vesk/win32/SocketStream.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "vesk/Exception.h"

namespace vesk::win32 {

namespace {
[[noreturn]] void raiseRead(int error) {
    throw CException(String(u"Error read data from pipe: ") + String::fromStdString(std::strerror(error)), String());
}
}  // namespace

CSocketHandle::~CSocketHandle() {
    if (m_fd >= 0) ::close(m_fd);
}

void CSocketHandle::shutdown() {
    // The exchange lets just the first caller through. The descriptor is not closed here: a thread
    // blocked in recv on it is woken by the shutdown, and its number cannot be reused while a
    // stream still refers to it.
    if (m_shutDown.exchange(true)) return;
    ::shutdown(m_fd, SHUT_RDWR);
}

CSocketInStream::CSocketInStream(const P<CSocketHandle>& socket) : m_socket(socket) {}

bool CSocketInStream::isClosed() { return m_socket->isShutDown(); }
void CSocketInStream::close() { m_socket->shutdown(); }

int32_t CSocketInStream::read(void* buffer, int32_t count) {
    if (m_socket->isShutDown()) throw CStreamClosedError();
    if (count <= 0 || m_ended) return 0;
    for (;;) {
        ssize_t n = ::recv(m_socket->fd(), buffer, size_t(count), MSG_DONTWAIT);
        if (n > 0) {
            m_position += n;
            return int32_t(n);
        }
        if (n == 0) {
            m_ended = true;
            return 0;
        }
        if (errno == EINTR) continue;
        // Nothing has arrived yet. The caller gets 0 here as at the peer's end; isEndOfStream
        // tells the two apart.
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        raiseRead(errno);
    }
}

void CSocketInStream::readFully(void* buffer, int32_t count) {
    if (m_socket->isShutDown()) throw CStreamClosedError();
    uint8_t* p = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        if (m_ended) throw CFinishedError(String(u"Pipe was closed"));
        // Even with MSG_WAITALL a signal or the peer's end can cut the result short, so the loop
        // asks again for the rest.
        ssize_t n = ::recv(m_socket->fd(), p, size_t(count), MSG_WAITALL);
        if (n < 0) {
            if (errno == EINTR) continue;
            raiseRead(errno);
        }
        if (n == 0) {
            m_ended = true;
            // Bytes are still missing, so the next round raises CFinishedError. What arrived
            // before is already consumed and counted in m_position.
            continue;
        }
        m_position += n;
        p += n;
        count -= int32_t(n);
    }
}

int32_t CSocketInStream::skip(int32_t count) {
    uint8_t chunk[4096];
    int32_t total = 0;
    while (total < count) {
        int32_t n = read(chunk, std::min<int32_t>(count - total, int32_t(sizeof chunk)));
        // Stops at the first empty read: skipping 10000 with 5000 waiting takes 4096, then 904,
        // and returns 5000.
        if (n == 0) break;
        total += n;
    }
    return total;
}

void CSocketInStream::skipFully(int32_t count) {
    uint8_t chunk[4096];
    while (count > 0) {
        int32_t n = std::min<int32_t>(count, int32_t(sizeof chunk));
        readFully(chunk, n);
        count -= n;
    }
}

bool CSocketInStream::isEndOfStream() {
    if (m_ended || m_socket->isShutDown()) return true;
    pollfd p{m_socket->fd(), POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    uint8_t probe;
    // poll reports both data and the peer's end as readable. Peeking at one byte separates them, 0
    // meaning the end, and leaves the byte for the next read.
    ssize_t n = ::recv(m_socket->fd(), &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n == 0 || (p.revents & (POLLHUP | POLLERR) && n < 0)) m_ended = true;
    return m_ended;
}

int32_t CSocketInStream::getAvailable() {
    int available = 0;
    if (m_socket->isShutDown() || ::ioctl(m_socket->fd(), FIONREAD, &available) != 0) return 0;
    return available;
}

CSocketOutStream::CSocketOutStream(const P<CSocketHandle>& socket) : m_socket(socket) {}

bool CSocketOutStream::isClosed() { return m_socket->isShutDown(); }
void CSocketOutStream::close() { m_socket->shutdown(); }

void CSocketOutStream::write(const void* buffer, int32_t count) {
    if (m_socket->isShutDown()) throw CStreamClosedError();
    const uint8_t* p = static_cast<const uint8_t*>(buffer);
    while (count > 0) {
        // MSG_NOSIGNAL turns a vanished peer into EPIPE, handled below; otherwise SIGPIPE would by
        // default end the process.
        ssize_t n = ::send(m_socket->fd(), p, size_t(count), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EPIPE || errno == ECONNRESET) throw CFinishedError(String(u"Pipe was closed"));
            throw CStreamError(String(u"Error write data to pipe: ") + String::fromStdString(std::strerror(errno)));
        }
        m_position += n;
        p += n;
        count -= int32_t(n);
    }
}

int32_t CSocketOutStream::writeSome(const void* buffer, int32_t count) {
    // Never partial: write returns after sending all bytes or raises.
    write(buffer, count);
    return count;
}

}  // namespace vesk::win32
