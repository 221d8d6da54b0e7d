// Streams over a connected stream socket: the stand-in for named-pipe connections.
#pragma once

#include <atomic>

#include "vesk/Mutex.h"
#include "vesk/RemoteProcedure.h"
#include "vesk/Stream.h"

namespace vesk::win32 {

// Owns the descriptor; closing shuts the connection down both ways, so the peer sees its end.
class CSocketHandle : public CObject {
public:
    explicit CSocketHandle(int fd) : m_fd(fd) {}
    ~CSocketHandle() override;
    int fd() const { return m_fd; }
    void shutdown();
    bool isShutDown() const { return m_shutDown.load(); }

private:
    int m_fd;
    std::atomic<bool> m_shutDown{false};
};

class CSocketInStream : public CObject, public virtual IInStream, public virtual IPipeInStream {
public:
    explicit CSocketInStream(const P<CSocketHandle>& socket);

    int64_t getPosition() override { return m_position; }
    int64_t getSize() override { return -1; }
    bool isClosed() override;
    void close() override;
    P<IURI> getURI() override { return nullptr; }
    // Waits for all bytes; the peer's end raises CFinishedError "Pipe was closed".
    void readFully(void* buffer, int32_t count) override;
    // What is there now, without waiting.
    int32_t read(void* buffer, int32_t count) override;
    int32_t readSome(void* buffer, int32_t count) override { return read(buffer, count); }
    void skipFully(int32_t count) override;
    int32_t skip(int32_t count) override;
    int32_t skipSome(int32_t count) override { return skip(count); }
    bool isEndOfStream() override;

    void setReadOption(uint32_t) override {}
    int32_t getAvailable() override;

private:
    P<CSocketHandle> m_socket;
    int64_t m_position = 0;
    bool m_ended = false;
};

class CSocketOutStream : public CObject, public virtual IOutStream {
public:
    explicit CSocketOutStream(const P<CSocketHandle>& socket);

    int64_t getPosition() override { return m_position; }
    int64_t getSize() override { return m_position; }
    bool isClosed() override;
    void close() override;
    P<IURI> getURI() override { return nullptr; }
    // Short writes and interruptions are retried; a peer that went away raises CFinishedError.
    void write(const void* buffer, int32_t count) override;
    int32_t writeSome(const void* buffer, int32_t count) override;
    void flush() override {}

private:
    P<CSocketHandle> m_socket;
    int64_t m_position = 0;
};

}  // namespace vesk::win32
