#include "vesk/win32/PrivateFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "vesk/Exception.h"
#include "vesk/String.h"

namespace vesk::win32 {

namespace {
std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return (v && *v == '/') ? std::string(v) : fallback;
}

std::string reasonText(CPrivateFolderError::Reason reason, int error) {
    switch (reason) {
        case CPrivateFolderError::kNotAFolder: return "not a folder";
        case CPrivateFolderError::kForeignOwner: return "owned by another user";
        default: return std::strerror(error);
    }
}

[[noreturn]] void fail(const std::string& path, CPrivateFolderError::Reason reason, int error = 0) {
    throw CPrivateFolderError(path, reason, error);
}

}  // namespace

CPrivateFolderError::CPrivateFolderError(const std::string& folder, Reason reason, int error)
    : CFileError(String::fromStdString("Cannot use the private folder '" + folder + "': " + reasonText(reason, error))),
      m_folder(folder),
      m_reason(reason),
      m_error(error) {}

void makePrivateFolder(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/') continue;
        std::string part = path.substr(0, i);
        bool last = i == path.size();
        if (::mkdir(part.c_str(), last ? 0700 : 0755) != 0 && errno != EEXIST)
            fail(part, CPrivateFolderError::kSystemError, errno);
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) fail(path, CPrivateFolderError::kSystemError, errno);
    if (!S_ISDIR(st.st_mode)) fail(path, CPrivateFolderError::kNotAFolder);
    if (st.st_uid != ::geteuid()) fail(path, CPrivateFolderError::kForeignOwner);
    if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0)
        fail(path, CPrivateFolderError::kSystemError, errno);
}

// Never destroyed: worker threads (the memory swapper's among them) may still ask for the folders while
// the process runs its exit handlers, after statics made later than theirs have gone.
const std::string& getPrivateRuntimeFolder() {
    static std::string& folder = *new std::string;
    static std::mutex& guard = *new std::mutex;
    std::lock_guard<std::mutex> lock(guard);
    if (!folder.empty()) return folder;
    std::string path;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        path = std::string(runtime) + "/frameloom";
    } else {
        std::string home = envOr("HOME", "/tmp");
        path = envOr("XDG_CACHE_HOME", home + "/.cache") + "/frameloom/run";
    }
    makePrivateFolder(path);
    folder = path;
    return folder;
}

const std::string& getPrivateTempFolder() {
    static std::string& folder = *new std::string;
    static std::mutex& guard = *new std::mutex;
    std::lock_guard<std::mutex> lock(guard);
    if (!folder.empty()) return folder;
    std::string home = envOr("HOME", "/tmp");
    std::string path = envOr("XDG_CACHE_HOME", home + "/.cache") + "/frameloom/tmp";
    makePrivateFolder(path);
    folder = path;
    return folder;
}

std::string toSafeFileName(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '-' || c == '_';
        out += ok ? char(c) : '_';
    }
    if (out.empty() || out[0] == '.') out.insert(out.begin(), '_');
    return out;
}

}  // namespace vesk::win32
