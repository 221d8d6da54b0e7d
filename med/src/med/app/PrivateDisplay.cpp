#include "med/app/PrivateDisplay.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace med {

namespace {

// A field of an X authority entry: its length in two bytes, big-endian, then its bytes.
void appendField(std::string& entry, const std::string& bytes) {
    entry += char((bytes.size() >> 8) & 0xFF);
    entry += char(bytes.size() & 0xFF);
    entry += bytes;
}

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

bool CPrivateDisplay::isNeeded() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (!display || !*display) && (!wayland || !*wayland);
}

bool CPrivateDisplay::start(const std::string& folder, std::string& reason) {
    char cookie[16];
    if (::getrandom(cookie, sizeof cookie, 0) != ssize_t(sizeof cookie)) {
        reason = std::strerror(errno);
        return false;
    }
    // One entry for any address and display number: the server is ours alone.
    std::string entry;
    entry += char(0xFF);
    entry += char(0xFF);
    appendField(entry, "");
    appendField(entry, "");
    appendField(entry, "MIT-MAGIC-COOKIE-1");
    appendField(entry, std::string(cookie, sizeof cookie));
    std::string authority = folder + "/tvl_display_XXXXXX";
    const int file = ::mkstemp(authority.data());
    if (file < 0) {
        reason = std::strerror(errno);
        return false;
    }
    const bool written = writeAll(file, entry);
    ::close(file);
    m_authority = authority;
    if (!written) {
        reason = "the display's authority file could not be written";
        return false;
    }
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    const pid_t parent = ::getpid();
    const pid_t server = ::fork();
    if (server < 0) {
        reason = std::strerror(errno);
        ::close(ready[0]);
        ::close(ready[1]);
        return false;
    }
    if (server == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(1);
        const int quiet = ::open("/dev/null", O_RDWR);
        for (int fd : {0, 1, 2}) ::dup2(quiet, fd);
        // The end the server writes its number into stays open over exec.
        const int fd = ::dup(ready[1]);
        const std::string number = std::to_string(fd);
        ::execlp("Xvfb", "Xvfb", "-displayfd", number.c_str(), "-auth", authority.c_str(), "-screen", "0",
                 "1280x1024x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ready[1]);
    m_server = server;
    // The number comes once the server takes clients; an end of the pipe without it is a server that ended.
    std::string line;
    char c;
    while (line.size() < 16) {
        const ssize_t n = ::read(ready[0], &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || c == '\n') break;
        line += c;
    }
    ::close(ready[0]);
    if (line.empty() || line.find_first_not_of("0123456789") != std::string::npos) {
        int status = 0;
        ::waitpid(server, &status, 0);
        m_server = -1;
        reason = WIFEXITED(status) && WEXITSTATUS(status) == 127 ? "Xvfb is not installed" : "Xvfb did not start";
        return false;
    }
    ::setenv("DISPLAY", (":" + line).c_str(), 1);
    ::setenv("XAUTHORITY", authority.c_str(), 1);
    ::setenv("GDK_BACKEND", "x11", 1);
    return true;
}

CPrivateDisplay::~CPrivateDisplay() {
    // The server itself goes with the program (its end of life signal): the toolkit may still speak to
    // the display while the program ends, and a display gone under it ends the program with an error.
    if (!m_authority.empty()) ::unlink(m_authority.c_str());
}

}  // namespace med
