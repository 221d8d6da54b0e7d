/*
 * Loads a plug-in library, binds its seven C entry points and runs it to mix two pictures into
 * one. open hands out a module only when every entry point was found, so render calls them without
 * checks. Each render makes its own store, sets the parameters, opens it, passes both inputs,
 * reads one frame and releases the store.
 */
#include "MFilter.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

namespace quillmere::core {

// The calls whose result render checks report success as 0.
struct MFilterModule::Functions {
    int (*init)(void**);
    int (*setParam)(void*, const char*, const char*);
    int (*open)(void*);
    int (*setInput)(void*, int, int, int, int, int, const void*, int);
    int (*begin)(void*, double, void**, int*);
    int (*end)(void*);
    int (*release)(void*);
};

std::shared_ptr<MFilterModule> MFilterModule::open(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) return nullptr;
    Dl_info self{};
    // Asks the loader which library file holds this very function, to look for plug-ins in its
    // folder whatever the working directory is.
    if (!dladdr(reinterpret_cast<void*>(&MFilterModule::open), &self) || !self.dli_fname) return nullptr;
    std::string folder = self.dli_fname;
    folder = folder.substr(0, folder.rfind('/'));
    // RTLD_NOW makes unresolved symbols fail here instead of in a later call, and RTLD_LOCAL keeps
    // the identical export names of several plug-ins apart.
    void* library = dlopen((folder + "/lib" + name + ".so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    auto fn = std::make_unique<Functions>();
    bool complete = true;
    // Casts each symbol to the type of the field it fills and remembers whether one was missing.
    auto bind = [&](auto& target, const char* symbol) {
        void* found = dlsym(library, symbol);
        complete = complete && found;
        target = reinterpret_cast<std::remove_reference_t<decltype(target)>>(found);
    };
    bind(fn->init, "mfilter_initInfoStore");
    bind(fn->setParam, "mfilter_setParam");
    bind(fn->open, "mfilter_open");
    bind(fn->setInput, "mfilter_setInputImage");
    bind(fn->begin, "mfilter_beginReadFrame");
    bind(fn->end, "mfilter_endReadFrame");
    bind(fn->release, "mfilter_releaseInfoStore");
    if (!complete) {
        dlclose(library);
        return nullptr;
    }
    std::shared_ptr<MFilterModule> module(new MFilterModule());
    module->m_library = library;
    module->m_fn = std::move(fn);
    return module;
}

// The bound pointers die with the library, so the module must outlive its render calls.
MFilterModule::~MFilterModule() {
    if (m_library) dlclose(m_library);
}

bool MFilterModule::render(double t, double duration, int width, int height, const uint8_t* outgoing,
                           const uint8_t* incoming, uint8_t* out) const {
    void* store = nullptr;
    if (m_fn->init(&store) != 0 || !store) return false;
    char text[32];
    bool ok = true;
    std::snprintf(text, sizeof text, "%.17g", duration);
    // Once a step fails, ok skips the later ones in this chain.
    ok = ok && m_fn->setParam(store, "duration", text) == 0;
    std::snprintf(text, sizeof text, "%d", width);
    ok = ok && m_fn->setParam(store, "width", text) == 0;
    std::snprintf(text, sizeof text, "%d", height);
    ok = ok && m_fn->setParam(store, "height", text) == 0;
    ok = ok && m_fn->open(store) == 0;
    ok = ok && m_fn->setInput(store, 0, 0, 0, width, height, outgoing, width * 4) == 0;
    ok = ok && m_fn->setInput(store, 1, 0, 0, width, height, incoming, width * 4) == 0;
    void* pixels = nullptr;
    int stride = 0;
    ok = ok && m_fn->begin(store, t, &pixels, &stride) == 0 && pixels && stride >= width * 4;
    // Copies row by row because the plug-in's stride may exceed width × 4: at width 100 and stride
    // 448, row 2 comes from byte 896 and goes to byte 800.
    if (ok)
        for (int y = 0; y < height; ++y)
            std::memcpy(out + size_t(y) * width * 4, static_cast<const uint8_t*>(pixels) + size_t(y) * stride,
                        size_t(width) * 4);
    m_fn->end(store);
    m_fn->release(store);
    return ok;
}

}  // namespace quillmere::core
