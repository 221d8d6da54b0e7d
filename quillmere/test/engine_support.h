// The engine library as the program loads it: libquillmere.so beside the test program, and its
// entry points by name.
#pragma once

#include <dlfcn.h>
#include <unistd.h>

#include <string>

namespace quillmere::test {

inline void* engine() {
    static void* handle = [] {
        char exe[4096] = {};
        ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        std::string dir = n > 0 ? std::string(exe, size_t(n)) : std::string();
        dir = dir.substr(0, dir.rfind('/'));
        return dlopen((dir + "/libquillmere.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    }();
    return handle;
}

template <class F>
F entry(const char* name) {
    return reinterpret_cast<F>(dlsym(engine(), name));
}

}  // namespace quillmere::test
