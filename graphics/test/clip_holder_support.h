// A second program that holds the clipboard (GRAPHICS_CLIP_HOLDER), so clipboard cases see another
// process's data: started with a mode, it says "ready" once it owns the clipboard.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace graphics::test {

class CClipHolder {
public:
    explicit CClipHolder(const char* what) {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        char* argv[] = {const_cast<char*>(GRAPHICS_CLIP_HOLDER), const_cast<char*>(what), nullptr};
        if (posix_spawn(&m_pid, GRAPHICS_CLIP_HOLDER, &actions, nullptr, argv, environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        FILE* out = fdopen(fds[0], "r");
        char line[64] = {};
        m_ready = out && fgets(line, sizeof line, out) && std::string(line) == "ready\n";
        if (out) fclose(out);
    }
    ~CClipHolder() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    CClipHolder(const CClipHolder&) = delete;
    CClipHolder& operator=(const CClipHolder&) = delete;
    bool ready() const { return m_ready; }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
};

}  // namespace graphics::test
