// Local HTTPS servers for tests: a test CA made by openssl, servers whose certificates it signed (or
// another CA's, or another host's), each a Python process bound to 127.0.0.1.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// Builds throwaway CAs and certificates with the openssl command line, then runs one server
// process per leaf certificate, so a client can be tried against a matching certificate and two
// that should fail verification. start creates a temporary directory, and makeCertificate fills
// it, CAs first. startServer then launches the script and learns its port from a file in that
// directory. The caller must call stop to end the processes and delete the directory, since no
// destructor does it.
extern char** environ;

namespace httpsfixture {

// Returns the child's pid, which the caller has to reap, or -1. The argv pointers borrow from
// args, and posix_spawnp searches PATH, so a bare "openssl" is enough.
inline pid_t spawn(const std::vector<std::string>& args, bool quiet = false) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = -1;
    int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// Waits for the command; a failed launch, death by a signal and a non-zero exit code all give
// false.
inline bool run(const std::vector<std::string>& args) {
    pid_t pid = spawn(args, true);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct SServer {
    pid_t pid = -1;
    int port = 0;
    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port) + path; }
};

class CServers {
public:
    // Makes the CAs and certificates and starts one server per certificate: "good" (the test CA, for
    // 127.0.0.1), "foreign" (another CA), "otherhost" (the test CA, for another name).
    bool start(const std::string& python, const std::string& script) {
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable
        // string.
        std::string pattern = (std::filesystem::temp_directory_path() / "https_fixture.XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return false;
        root = pattern;
        // Order matters: each leaf is signed with its CA's .pem and .key, which must already
        // exist. The first failure skips the rest.
        bool made = makeCertificate("ca", "", "") && makeCertificate("otherca", "", "") &&
                    makeCertificate("good", "ca", "IP:127.0.0.1,DNS:localhost") &&
                    makeCertificate("foreign", "otherca", "IP:127.0.0.1,DNS:localhost") &&
                    makeCertificate("otherhost", "ca", "DNS:portal.example.org");
        if (!made) return false;
        good = startServer(python, script, "good");
        foreign = startServer(python, script, "foreign");
        otherHost = startServer(python, script, "otherhost");
        return good.port && foreign.port && otherHost.port;
    }

    // Waiting after SIGTERM reaps the child, and resetting pid keeps a second call from signalling
    // a number that may since belong to another process.
    void stop() {
        for (SServer* s : {&good, &foreign, &otherHost})
            if (s->pid > 0) {
                ::kill(s->pid, SIGTERM);
                ::waitpid(s->pid, nullptr, 0);
                s->pid = -1;
            }
        std::error_code ec;
        if (!root.empty()) std::filesystem::remove_all(root, ec);
    }

    std::string caFile() const { return (root / "ca.pem").string(); }

    std::filesystem::path root;
    SServer good, foreign, otherHost;

private:
    bool makeCertificate(const std::string& name, const std::string& ca, const std::string& altNames) {
        std::string base = (root / name).string();
        std::vector<std::string> key = {"openssl", "req", "-newkey", "ec", "-pkeyopt",
                                        "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", base + ".key",
                                        "-subj", "/CN=" + name};
        if (ca.empty()) {
            // An empty ca means self-signed: the command becomes "openssl req -x509 -newkey ...",
            // and altNames is not used.
            key.insert(key.begin() + 2, "-x509");
            for (const char* a : {"-days", "2", "-out"}) key.push_back(a);
            key.push_back(base + ".pem");
            return run(key);
        }
        key.push_back("-out");
        key.push_back(base + ".csr");
        if (!run(key)) return false;
        { std::ofstream(base + ".ext") << "subjectAltName=" << altNames << "\nbasicConstraints=CA:FALSE\n"; }
        std::string caBase = (root / ca).string();
        // The block around the .ext stream has closed it by now, so openssl finds the whole text
        // on disk.
        return run({"openssl", "x509", "-req", "-in", base + ".csr", "-CA", caBase + ".pem", "-CAkey",
                    caBase + ".key", "-CAcreateserial", "-days", "2", "-extfile", base + ".ext", "-out",
                    base + ".pem"});
    }

    SServer startServer(const std::string& python, const std::string& script, const std::string& cert) {
        SServer server;
        std::string portFile = (root / (cert + ".port")).string();
        std::string base = (root / cert).string();
        server.pid = spawn({python, script, portFile, base + ".pem", base + ".key"});
        // Polls for at most 200 x 25 ms, about 5 seconds. Until the file holds a number the
        // extraction fails and port stays 0, which start reports as failure.
        for (int i = 0; i < 200 && server.pid > 0; ++i) {
            std::ifstream in(portFile);
            if (in >> server.port) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return server;
    }
};

}  // namespace httpsfixture
