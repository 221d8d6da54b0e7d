// Recursive deletes, moves and the trash never take the root, the home folder or an XDG user folder, by
// any spelling of their URI; deep trees delete under a low descriptor limit.
//
// The program carries its own unlink, rmdir, rename and mkdir: while a test has them armed, any of them
// aimed outside the test's folder is refused and noted instead of done, so that a fault here cannot
// touch the machine's files.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/FileSystemManager.h"
#include "vesk/win32/FileSystem.h"
#include "vesk/win32/System.h"

using namespace vesk;
namespace fs = std::filesystem;

namespace {

std::string g_sandbox;  // real path, no trailing slash
std::atomic<bool> g_armed{false};
std::mutex g_seenLock;
std::vector<std::string> g_refused;

template <class F>
F real(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// The absolute path a call names, its folder resolved through links as the kernel will.
std::string absolutePath(int dirfd, const char* name) {
    std::string path;
    if (name[0] == '/') {
        path = name;
    } else {
        char base[PATH_MAX];
        ssize_t n = -1;
        if (dirfd == AT_FDCWD) {
            n = ::getcwd(base, sizeof base) ? ssize_t(std::strlen(base)) : -1;
        } else {
            std::string link = "/proc/self/fd/" + std::to_string(dirfd);
            n = ::readlink(link.c_str(), base, sizeof base - 1);
        }
        if (n < 0) return "?";
        path = std::string(base, size_t(n)) + "/" + name;
    }
    fs::path p = fs::path(path).lexically_normal();
    std::error_code ec;
    fs::path folder = fs::canonical(p.parent_path(), ec);
    if (!ec) p = folder / p.filename();
    std::string out = p.string();
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

// False, with EPERM and a note, for a call aimed outside the test's folder while armed.
bool allowed(int dirfd, const char* name) {
    if (!g_armed.load() || !name) return true;
    const std::string path = absolutePath(dirfd, name);
    if (path == g_sandbox || path.rfind(g_sandbox + "/", 0) == 0) return true;
    std::lock_guard<std::mutex> lock(g_seenLock);
    g_refused.push_back(path);
    errno = EPERM;
    return false;
}

}  // namespace

extern "C" {
int unlink(const char* name) noexcept {
    return allowed(AT_FDCWD, name) ? real<int (*)(const char*)>("unlink")(name) : -1;
}
int unlinkat(int dirfd, const char* name, int flags) noexcept {
    return allowed(dirfd, name) ? real<int (*)(int, const char*, int)>("unlinkat")(dirfd, name, flags) : -1;
}
int rmdir(const char* name) noexcept {
    return allowed(AT_FDCWD, name) ? real<int (*)(const char*)>("rmdir")(name) : -1;
}
int remove(const char* name) noexcept {
    return allowed(AT_FDCWD, name) ? real<int (*)(const char*)>("remove")(name) : -1;
}
int mkdir(const char* name, mode_t mode) noexcept {
    return allowed(AT_FDCWD, name) ? real<int (*)(const char*, mode_t)>("mkdir")(name, mode) : -1;
}
int mkdirat(int dirfd, const char* name, mode_t mode) noexcept {
    return allowed(dirfd, name) ? real<int (*)(int, const char*, mode_t)>("mkdirat")(dirfd, name, mode) : -1;
}
int rename(const char* from, const char* to) noexcept {
    if (!allowed(AT_FDCWD, from) || !allowed(AT_FDCWD, to)) return -1;
    return real<int (*)(const char*, const char*)>("rename")(from, to);
}
int renameat(int fromfd, const char* from, int tofd, const char* to) noexcept {
    if (!allowed(fromfd, from) || !allowed(tofd, to)) return -1;
    return real<int (*)(int, const char*, int, const char*)>("renameat")(fromfd, from, tofd, to);
}
int renameat2(int fromfd, const char* from, int tofd, const char* to, unsigned flags) noexcept {
    if (!allowed(fromfd, from) || !allowed(tofd, to)) return -1;
    return real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(fromfd, from, tofd, to, flags);
}
}

namespace {

// HOME, the XDG folders and the trash are the test's own; GLib reads them once, so they are set
// before anything else runs.
struct Sandbox {
    Sandbox() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vesk_protected.XXXXXX").string();
        const char* made = ::mkdtemp(pattern.data());
        g_sandbox = fs::canonical(made ? made : "/nonexistent").string();
        const std::string home = g_sandbox + "/home";
        fs::create_directories(home + "/.config");
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        // Music is moved by the user's folder list; the others stand where they usually do.
        std::ofstream(home + "/.config/user-dirs.dirs") << "XDG_MUSIC_DIR=\"$HOME/Musik\"\n";
    }
    ~Sandbox() {
        g_armed = false;
        std::error_code ec;
        fs::remove_all(g_sandbox, ec);
    }
};
const Sandbox& sandbox() {
    static const Sandbox made;
    return made;
}
const Sandbox& kSandboxAtStart = sandbox();

std::string home() { return g_sandbox + "/home"; }

P<IURI> uri(const std::string& text) { return create<CURI>(String::fromStdString(text)); }
P<IURI> folderUri(const std::string& path) { return uriFromPath(String::fromStdString(path + "/")); }

class ProtectedFolders : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(g_sandbox.empty());
        m_work = g_sandbox + "/work";
        fs::create_directories(m_work);
        for (const char* folder : {"", "/Musik", "/Pictures", "/Desktop", "/Documents"}) {
            fs::create_directories(home() + folder);
            std::ofstream(home() + folder + "/keep") << "x";
        }
        m_manager = create<CFileSystemManager>();
        m_manager->addFileSystem(adopt<IFileSystem>(new win32::CFileSystem()));
        m_system = create<win32::CSystem>();
        g_refused.clear();
        g_armed = true;
        // The library's own calls must reach the shim (a shared vesk binds them at run time); without
        // it, nothing here may run.
        const std::string canary = "/vesk-shim-canary-" + std::to_string(::getpid());
        m_system->deleteFile(uriFromPath(String::fromStdString(canary)).get());
        ASSERT_EQ(g_refused, std::vector<std::string>{canary}) << "the delete shim is not in effect";
        g_refused.clear();
    }
    void TearDown() override {
        g_armed = false;
        std::error_code ec;
        fs::remove_all(m_work, ec);
    }

    // Every recursive delete, trash and move of one folder URI; each must refuse.
    void refuseEverything(const P<IURI>& target) {
        const std::string text = target->toString().toStdString();
        SCOPED_TRACE(text);
        const P<IURI> elsewhere = folderUri(m_work + "/moved");
        EXPECT_THROW(m_manager->deleteFolderRecursive(*target, false), CError);
        EXPECT_THROW(m_manager->deleteFolderRecursive(*target, true), CError);
        EXPECT_THROW(m_manager->deleteFolder(*target, true), CError);
        EXPECT_THROW(m_manager->deleteFile(*target, true), CError);
        EXPECT_THROW(m_manager->moveFolder(*target, *elsewhere, false), CError);
        EXPECT_FALSE(m_system->deleteFolderTree(target.get()));
        EXPECT_FALSE(m_system->recycleFolder(target.get()));
        EXPECT_FALSE(m_system->recycleFile(target.get()));
        EXPECT_THROW(m_system->moveFolder(target.get(), elsewhere.get(), false), CException);
        EXPECT_THROW(m_system->moveFile(target.get(), elsewhere.get(), false), CException);
        EXPECT_FALSE(fs::exists(m_work + "/moved"));
    }

    void expectHomeWhole() {
        for (const char* folder : {"", "/Musik", "/Pictures", "/Desktop", "/Documents"})
            EXPECT_TRUE(fs::exists(home() + folder + "/keep")) << folder;
    }

    std::string m_work;
    P<CFileSystemManager> m_manager;
    P<win32::CSystem> m_system;
};

TEST_F(ProtectedFolders, TheRootInEverySpellingIsRefusedAndNothingOutsideIsTouched) {
    for (const char* text : {"file:///..", "file:///../..", "file://localhost/..", "file:///%2E%2E", "file:///./..",
                             "file:///", "file:////..", "file:///tmp/../..", "file:///%2e%2e/"})
        refuseEverything(uri(text));
    // A path without a scheme reaches the file system as it is.
    win32::CFileSystem fileSystem;
    EXPECT_THROW(fileSystem.deleteFolderRecursive(*uri("/.."), false), CError);
    EXPECT_THROW(fileSystem.deleteFolderRecursive(*uri("/.."), true), CError);
    g_armed = false;
    EXPECT_EQ(g_refused, std::vector<std::string>{});
    expectHomeWhole();
}

TEST_F(ProtectedFolders, TheHomeAndTheUserFoldersStay) {
    fs::create_directory_symlink(g_sandbox, m_work + "/alias");
    const std::string viaAlias = m_work + "/alias/home";
    for (const std::string& path : {home(), home() + "/Musik", home() + "/Pictures", home() + "/Desktop",
                                    home() + "/Documents", viaAlias, viaAlias + "/Musik"})
        refuseEverything(folderUri(path));
    for (const std::string& text : {"file://" + home() + "/Musik/..", "file://" + home() + "/.",
                                    "file://localhost" + home() + "/Pictures/./", "file://" + home() + "/x/../Desktop"})
        refuseEverything(uri(text));
    g_armed = false;
    EXPECT_EQ(g_refused, std::vector<std::string>{});
    expectHomeWhole();
    EXPECT_FALSE(fs::exists(home() + "/.local/share/Trash/files/home"));
}

TEST_F(ProtectedFolders, AFolderHoldingTheHomeOrAUserFolderStays) {
    // The pictures lie outside the home folder, under a folder of their own.
    const std::string media = g_sandbox + "/media";
    fs::create_directories(media + "/Bilder");
    const std::string dirs = home() + "/.config/user-dirs.dirs";
    std::ofstream(dirs) << "XDG_MUSIC_DIR=\"$HOME/Musik\"\nXDG_PICTURES_DIR=\"" << media << "/Bilder\"\n";
    for (const std::string& path : {g_sandbox, fs::path(g_sandbox).parent_path().string(), media})
        refuseEverything(folderUri(path));
    for (const std::string& text : {"file://" + home() + "/..", "file://" + home() + "/Musik/../..",
                                    "file://" + media + "/Bilder/.."})
        refuseEverything(uri(text));
    std::ofstream(dirs) << "XDG_MUSIC_DIR=\"$HOME/Musik\"\n";
    g_armed = false;
    EXPECT_EQ(g_refused, std::vector<std::string>{});
    expectHomeWhole();
    EXPECT_TRUE(fs::exists(media + "/Bilder"));
}

TEST_F(ProtectedFolders, WhatLiesInsideThemStillGoes) {
    fs::create_directories(home() + "/Musik/album/disc");
    std::ofstream(home() + "/Musik/album/disc/track") << "t";
    fs::create_directories(home() + "/Pictures/trip");
    fs::create_directories(home() + "/old");
    EXPECT_TRUE(m_manager->deleteFolderRecursive(*folderUri(home() + "/Musik/album"), false));
    EXPECT_TRUE(m_manager->deleteFolderRecursive(*folderUri(home() + "/Pictures/trip"), true));
    EXPECT_TRUE(m_system->deleteFolderTree(folderUri(home() + "/old").get()));
    EXPECT_FALSE(fs::exists(home() + "/Musik/album"));
    EXPECT_FALSE(fs::exists(home() + "/Pictures/trip"));
    EXPECT_FALSE(fs::exists(home() + "/old"));
    // A link to the home folder is no home folder: removing the link leaves the folder alone.
    fs::create_directory_symlink(home(), m_work + "/to-home");
    EXPECT_TRUE(m_manager->deleteFile(*uriFromPath(String::fromStdString(m_work + "/to-home")), false));
    g_armed = false;
    EXPECT_EQ(g_refused, std::vector<std::string>{});
    expectHomeWhole();
}

// Makes a chain of depth folders under root through descriptors, so no path grows past PATH_MAX.
void makeDeepTree(const std::string& root, int depth) {
    fs::create_directories(root);
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (int level = 0; level < depth; ++level) {
        ASSERT_EQ(::mkdirat(fd, "d", 0700), 0) << level;
        if (level % 100 == 0) ::close(::openat(fd, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        ASSERT_GE(next, 0) << level;
        fd = next;
    }
    ::close(fd);
}

TEST_F(ProtectedFolders, ThreeThousandLevelsGoUnderALowDescriptorLimit) {
    // Only the test's own folder is walked here, and resolving every deep path would take long.
    g_armed = false;
    makeDeepTree(m_work + "/deep1", 3000);
    makeDeepTree(m_work + "/deep2", 3000);
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    struct rlimit low = saved;
    low.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    bool first = false, second = false;
    try {
        first = m_manager->deleteFolderRecursive(*folderUri(m_work + "/deep1"), false);
    } catch (const CError& e) {
        ADD_FAILURE() << e.getText().toStdString();
    }
    second = m_system->deleteFolderTree(folderUri(m_work + "/deep2").get());
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    EXPECT_FALSE(fs::exists(m_work + "/deep1"));
    EXPECT_FALSE(fs::exists(m_work + "/deep2"));
}

}  // namespace
