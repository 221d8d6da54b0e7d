/*
 * Loads shared libraries through dlopen and looks up their symbols. The loader turns a module name
 * into a file name, opens it and hands the handle to a library object, which closes it on
 * destruction, so symbols must not be used after that.
 */
#include "vesk/win32/DynamicLibrary.h"

#include <dlfcn.h>
#include <strings.h>

#include "vesk/win32/Trace.h"

namespace vesk {

namespace win32 {

CDynamicLibrary::CDynamicLibrary(void* handle) : m_handle(handle) {}

CDynamicLibrary::~CDynamicLibrary() {
    if (m_handle) ::dlclose(m_handle);
}

void* CDynamicLibrary::getSymbol(const String& name) {
    if (!m_handle || name.isNull()) return nullptr;
    const std::string symbol = name.toStdString();
    return ::dlsym(m_handle, symbol.c_str());
}

// "plugins/foo.dll" becomes "plugins/libfoo.so", and "libz.so.1" stays. ".so" counts only at the
// end or before a dot, so "foo.sound" becomes "libfoo.sound.so". The folder part is kept.
std::string CDynamicLibraryLoader::toModuleFileName(const std::string& name) {
    const size_t slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    if (base.empty()) return name;
    const size_t so = base.find(".so");
    if (so != std::string::npos && (so + 3 == base.size() || base[so + 3] == '.')) return name;
    if (base.size() > 4 && ::strcasecmp(base.c_str() + base.size() - 4, ".dll") == 0) base.resize(base.size() - 4);
    if (base.compare(0, 3, "lib") != 0) base = "lib" + base;
    return folder + base + ".so";
}

P<IDynamicLibrary> CDynamicLibraryLoader::loadLibrary(const String& name) {
    if (name.isNull() || name.isEmpty()) return nullptr;
    const std::string file = toModuleFileName(name.toStdString());
    // RTLD_NOW makes unresolved functions fail here rather than at their first call; RTLD_LOCAL
    // keeps the symbols out of later lookups by other libraries.
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (isTraceEnabled()) {
            const char* why = ::dlerror();
            const String line = String::fromStdString("CDynamicLibraryLoader::loadLibrary -> " +
                                                      std::string(why ? why : file.c_str()) + "\n")
                                    .toWChar();
            debugOutput(line.wc_str());
        }
        return nullptr;
    }
    return adopt<IDynamicLibrary>(new CDynamicLibrary(handle));
}

}  // namespace win32

void createDynamicLibraryLoader(P<IDynamicLibraryLoader>& out) {
    out = adopt<IDynamicLibraryLoader>(new win32::CDynamicLibraryLoader());
}

}  // namespace vesk

VESK_DEFINE_GLOBAL(vesk::IDynamicLibraryLoader, vesk::createDynamicLibraryLoader)
