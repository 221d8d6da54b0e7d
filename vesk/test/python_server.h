// A Python test server started for one test program: it gets a port file as its first argument and
// writes its ports there once it serves; the server ends with the object.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vesk::test {

class CPythonServer {
public:
    // False when the server did not write its port file within five seconds.
    bool start(const std::string& python, const std::string& script, std::vector<std::string> arguments = {}) {
        std::string folder = (std::filesystem::temp_directory_path() / "python_server_XXXXXX").string();
        if (!mkdtemp(folder.data())) return false;
        m_folder = folder;
        const std::string portFile = m_folder + "/port";
        std::vector<std::string> args{python, script, portFile};
        args.insert(args.end(), arguments.begin(), arguments.end());
        m_pid = fork();
        if (m_pid == 0) {
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(python.c_str(), argv.data());
            _exit(127);
        }
        for (int i = 0; i < 200 && m_pid > 0; ++i) {
            std::ifstream in(portFile);
            int port = 0;
            while (in >> port) m_ports.push_back(port);
            if (!m_ports.empty()) return true;
            usleep(25000);
        }
        return false;
    }
    ~CPythonServer() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (!m_folder.empty()) std::filesystem::remove_all(m_folder);
    }
    int port(size_t index = 0) const { return index < m_ports.size() ? m_ports[index] : 0; }
    // A folder of the test's own that goes with the server.
    const std::string& folder() const { return m_folder; }
    std::string url(const std::string& path, size_t index = 0) const {
        return "http://127.0.0.1:" + std::to_string(port(index)) + "/" + path;
    }
    std::string readFile(const std::string& name) const {
        std::ifstream in(m_folder + "/" + name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    pid_t m_pid = -1;
    std::vector<int> m_ports;
    std::string m_folder;
};

}  // namespace vesk::test
