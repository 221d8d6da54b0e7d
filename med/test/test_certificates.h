// Programs the tests start, and the keys and certificates of their local HTTPS servers (openssl).
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace med::test {

inline pid_t spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

inline bool run(const std::vector<std::string>& args) {
    pid_t pid = spawn(args);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A key and a certificate in the folder for the names, signed by the CA (a self-signed CA when ca is empty).
inline bool makeCertificate(const std::filesystem::path& folder, const std::string& name, const std::string& ca,
                            const std::string& altNames) {
    std::string base = (folder / name).string();
    std::vector<std::string> key = {"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                    "-nodes", "-keyout", base + ".key", "-subj", "/CN=" + name};
    if (ca.empty()) {
        key.insert(key.begin() + 2, "-x509");
        for (const char* a : {"-days", "2", "-out"}) key.push_back(a);
        key.push_back(base + ".pem");
        return run(key);
    }
    key.push_back("-out");
    key.push_back(base + ".csr");
    if (!run(key)) return false;
    { std::ofstream(base + ".ext") << "subjectAltName=" << altNames << "\nbasicConstraints=CA:FALSE\n"; }
    std::string caBase = (folder / ca).string();
    return run({"openssl", "x509", "-req", "-in", base + ".csr", "-CA", caBase + ".pem", "-CAkey", caBase + ".key",
                "-CAcreateserial", "-days", "2", "-extfile", base + ".ext", "-out", base + ".pem"});
}

}  // namespace med::test
