// A private X server for tests that move the pointer or need display settings of their own: tests of one
// run share the outer display, and two of them driving the pointer at once would steal each other's
// clicks.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace vesk::test {

class CPrivateDisplay {
public:
    // Starts Xvfb, which picks a free display itself (no race between parallel tests); false when Xvfb
    // cannot be started.
    bool start(const std::vector<std::string>& extra = {}) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        m_pid = fork();
        if (m_pid == 0) {
            // A test that dies takes its server along, which would otherwise hold ctest's output pipe.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            std::vector<std::string> args{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                          "1280x1024x24", "-nolisten", "tcp", "-noreset"};
            args.insert(args.end(), extra.begin(), extra.end());
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execvp("Xvfb", argv.data());
            _exit(127);
        }
        close(fds[1]);
        if (m_pid < 0) {
            close(fds[0]);
            return false;
        }
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) {
            stop();
            return false;
        }
        m_display = ":" + number;
        return true;
    }
    // A server that has not ended 10 s after SIGTERM is killed: a test never waits on its display.
    void stop() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        for (int wait = 0; wait < 200; ++wait) {
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                return;
            }
            usleep(50000);
        }
        fprintf(stderr, "Xvfb (pid %d) had not ended 10 s after SIGTERM; killed\n", int(m_pid));
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    ~CPrivateDisplay() { stop(); }
    const std::string& name() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

// Starts the display and points DISPLAY at it (nothing while gtest only lists the tests); without Xvfb the
// display given stays.
inline void usePrivateDisplay(CPrivateDisplay& display) {
    if (::testing::GTEST_FLAG(list_tests)) return;
    if (!display.start()) {
        fprintf(stderr, "cannot start a private Xvfb; using the display given\n");
        return;
    }
    setenv("DISPLAY", display.name().c_str(), 1);
    unsetenv("XAUTHORITY");
}

// Runs a shell command with DISPLAY set to the display; its standard output.
inline std::string runOnDisplay(const std::string& display, const std::string& command) {
    const std::string full = "DISPLAY=" + display + " " + command;
    FILE* pipe = popen(full.c_str(), "r");
    if (!pipe) return std::string();
    std::string out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
    return out;
}

}  // namespace vesk::test
