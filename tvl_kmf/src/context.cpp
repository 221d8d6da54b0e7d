// Contexts, last errors, memory, plug-ins and plug-in module loading.
#include "internal.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <cstring>
#include <new>

namespace kmf {

// Relaxed order is enough here because the caller already holds a reference, so the count cannot
// reach zero meanwhile.
void contextRetain(KMFContext* context)
{
    if (context) context->refs.fetch_add(1, std::memory_order_relaxed);
}

void contextRelease(KMFContext* context)
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference:
    // with two holders the first call sees 2 and returns, the second sees 1 and tears down.
    // acq_rel makes the other threads' earlier writes visible before the context is deleted.
    if (!context || context->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    // No object of the context is left, so no code of its modules can run any more.
    for (auto it = context->modules.rbegin(); it != context->modules.rend(); ++it) dlclose(it->second);
    delete context;
}

void setError(KMFContext* context, int code)
{
    if (context) context->lastError.store(code, std::memory_order_relaxed);
}

}  // namespace kmf

namespace {

// Folder of this library: bare module names are looked up there.
std::string ownFolder()
{
    Dl_info info{};
    // dladdr finds the shared object that holds kmf_create, which is this library wherever it was
    // installed.
    if (!dladdr(reinterpret_cast<void*>(&kmf_create), &info) || !info.dli_fname) return {};
    char resolved[PATH_MAX];
    if (!realpath(info.dli_fname, resolved)) return {};
    std::string p(resolved);
    size_t slash = p.rfind('/');
    // For example /opt/app/libx.so gives /opt/app. An empty result means the folder is unknown,
    // and modulePath then rejects bare names.
    return slash == std::string::npos ? std::string() : p.substr(0, slash);
}

// Maps a module name to an absolute file path; empty when the name is not acceptable.
std::string modulePath(const char* name)
{
    std::string n(name);
    if (n.empty()) return {};
    // An absolute path is taken as it stands, with no prefix or suffix added.
    if (n[0] == '/') return n;
    // Bare names only: no folders, so a name can never leave the module folder.
    if (n.find('/') != std::string::npos || n == "." || n == "..") return {};
    auto endsWith = [&](const char* s) {
        size_t l = std::strlen(s);
        return n.size() >= l && n.compare(n.size() - l, l, s) == 0;
    };
    // The lambda captures n by reference, so the .so test below sees the shortened name: "foo.dll"
    // becomes "foo", then "libfoo.so". A name that already ends in .so is kept whole, so "foo.so"
    // gets no lib prefix.
    if (endsWith(".dll")) n.resize(n.size() - 4);
    if (!endsWith(".so")) {
        if (n.rfind("lib", 0) != 0) n = "lib" + n;
        n += ".so";
    }
    std::string folder = ownFolder();
    if (folder.empty()) return {};
    return folder + "/" + n;
}

}  // namespace

extern "C" {

KMF_API int kmf_create(KMFContext** out)
{
    if (!out) return KMF_ERROR_INVALID_ARGUMENT;
    *out = new (std::nothrow) KMFContext();
    return *out ? 0 : KMF_ERROR_NO_MEMORY;
}

KMF_API void kmf_destroy(KMFContext* context)
{
    if (!context) return;
    std::vector<KMFPlugin*> plugins;
    {
        // The registry is emptied under the lock, but its references are dropped after the lock is
        // gone, since a release can run destructors and this mutex is not recursive.
        std::lock_guard<std::mutex> lock(context->mutex);
        if (context->destroyed) return;
        // From here on kmf_newPlugin and kmf_loadPluginModule refuse this context, even while
        // remaining objects keep its memory alive.
        context->destroyed = true;
        plugins.swap(context->plugins);
    }
    for (KMFPlugin* p : plugins) kmf_release(p);
    // Drops only the creator's reference; the context itself goes when the last reference does.
    kmf::contextRelease(context);
}

KMF_API void kmf_setLastError(KMFContext* context, int code)
{
    kmf::setError(context, code);
}

KMF_API int kmf_getLastError(KMFContext* context)
{
    return context ? context->lastError.load(std::memory_order_relaxed) : KMF_ERROR_INVALID_ARGUMENT;
}

KMF_API void* kmf_alloc(KMFContext* context, size_t size)
{
    // malloc(0) may return null, so a zero size asks for one byte and null can only mean that
    // memory ran out.
    void* p = malloc(size ? size : 1);
    if (!p) kmf::setError(context, KMF_ERROR_NO_MEMORY);
    return p;
}

KMF_API void* kmf_zalloc(KMFContext* context, size_t size)
{
    void* p = calloc(1, size ? size : 1);
    if (!p) kmf::setError(context, KMF_ERROR_NO_MEMORY);
    return p;
}

KMF_API void kmf_free(KMFContext* context, void* block)
{
    free(block);
}

// Returns 1 when the module is loaded and 0 on failure, with the reason in the context's last
// error. The work runs in order: name to path, path to real file, duplicate check, dlopen,
// registration, then the module's own init.
KMF_API int kmf_loadPluginModule(KMFContext* context, const char* name)
{
    if (!context || !name) {
        kmf::setError(context, KMF_ERROR_INVALID_ARGUMENT);
        return 0;
    }
    std::string path = modulePath(name);
    if (path.empty()) {
        kmf::setError(context, KMF_ERROR_INVALID_ARGUMENT);
        return 0;
    }
    char resolved[PATH_MAX];
    // Resolving links and relative parts gives one spelling per file, so the duplicate check can
    // compare strings. A file that does not exist fails here too, as KMF_ERROR_NOT_FOUND.
    if (!realpath(path.c_str(), resolved)) {
        kmf::setError(context, KMF_ERROR_NOT_FOUND);
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(context->mutex);
        if (context->destroyed) {
            kmf::setError(context, KMF_ERROR_INVALID_ARGUMENT);
            return 0;
        }
        // A file already listed is not opened or initialised a second time.
        for (const auto& m : context->modules)
            if (m.first == resolved) return 1;
    }
#ifdef TVL_KMF_KEEP_MODULES
    // A fuzz build's module carries coverage counters the fuzzer reads after the context ends.
    void* handle = dlopen(resolved, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
#else
    // RTLD_NOW makes unresolved symbols fail at this point instead of at a later call. RTLD_LOCAL
    // keeps the module's symbols out of the global scope, so several modules can each export
    // kmf_pluginModuleInit.
    void* handle = dlopen(resolved, RTLD_NOW | RTLD_LOCAL);
#endif
    if (!handle) {
        kmf::setError(context, KMF_ERROR_LOAD);
        return 0;
    }
    auto init = reinterpret_cast<KMFPluginModuleInitFunc>(dlsym(handle, "kmf_pluginModuleInit"));
    if (!init) {
        dlclose(handle);
        kmf::setError(context, KMF_ERROR_LOAD);
        return 0;
    }
    // Kept before init so objects the module makes can never outlive its code.
    try {
        std::lock_guard<std::mutex> lock(context->mutex);
        context->modules.emplace_back(resolved, handle);
    } catch (const std::bad_alloc&) {
        dlclose(handle);
        kmf::setError(context, KMF_ERROR_NO_MEMORY);
        return 0;
    }
    // The mutex is free again by now, which init needs: kmf_newPlugin locks the same one, and a
    // second lock from this thread would hang. Only a return of exactly 1 counts as success.
    if (init(context) != 1) {
        // An error code that is already set is kept, and KMF_ERROR_LOAD only fills in when there
        // is none.
        if (kmf_getLastError(context) == KMF_ERROR_NONE) kmf::setError(context, KMF_ERROR_LOAD);
        return 0;
    }
    return 1;
}

// ---- plug-ins

KMF_API KMFPlugin* kmf_newPlugin(KMFContext* context, const char* name)
{
    if (!context || !name || !*name) {
        kmf::setError(context, KMF_ERROR_INVALID_ARGUMENT);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(context->mutex);
    // A plug-in registered after kmf_destroy emptied the list would keep its registry reference,
    // and through it the context, forever.
    if (context->destroyed) {
        kmf::setError(context, KMF_ERROR_INVALID_ARGUMENT);
        return nullptr;
    }
    for (KMFPlugin* p : context->plugins)
        if (p->name == name) {
            kmf::setError(context, KMF_ERROR_EXISTS);
            return nullptr;
        }
    try {
        // The new object starts with one reference, which goes to the registry; the retain below
        // makes it two, and the caller must release its own.
        auto* p = new KMFPlugin(context, name);
        context->plugins.push_back(p);  // the registry's reference
        kmf::retain(p);                 // the caller's
        return p;
    } catch (const std::bad_alloc&) {
        kmf::setError(context, KMF_ERROR_NO_MEMORY);
        return nullptr;
    }
}

KMF_API KMFPlugin* kmf_findPlugin(KMFContext* context, const char* name)
{
    if (!context || !name) return nullptr;
    std::lock_guard<std::mutex> lock(context->mutex);
    for (KMFPlugin* p : context->plugins)
        if (p->name == name) {
            // Retained while the lock is held, so kmf_destroy on another thread cannot drop the
            // registry's reference between the match and the retain.
            kmf::retain(p);
            return p;
        }
    kmf::setError(context, KMF_ERROR_NOT_FOUND);
    return nullptr;
}

KMF_API const char* kmf_pluginGetName(const KMFPlugin* plugin)
{
    return plugin ? plugin->name.c_str() : nullptr;
}

KMF_API int kmf_pluginSetDecodeFileExtensions(KMFPlugin* plugin, KMFList* extensions)
{
    if (!plugin || !extensions) return 0;
    // Retain comes before release so that setting the list already stored cannot free it in
    // between.
    kmf::retain(extensions);
    kmf_release(plugin->extensions);
    plugin->extensions = extensions;
    return 1;
}

KMF_API KMFList* kmf_pluginGetDecodeFileExtensions(const KMFPlugin* plugin)
{
    if (!plugin || !plugin->extensions) return nullptr;
    kmf::retain(plugin->extensions);
    return plugin->extensions;
}

KMF_API int kmf_pluginSetDirectCreateNodeFunc(KMFPlugin* plugin, KMFCreateNodeFunc func)
{
    if (!plugin || !func) return 0;
    plugin->createNode = func;
    return 1;
}

// Turns the given code into text and does not read the context's last error. KMF_ERROR_LOAD, for
// instance, ends in ": load"; a code outside the switch still shows its number, followed by
// "unknown".
KMF_API KMFValue* kmf_getLog(KMFContext* context, int error)
{
    const char* name = "unknown";
    switch (error) {
        case KMF_ERROR_NONE: name = "none"; break;
        case KMF_ERROR_NOT_FOUND: name = "not found"; break;
        case KMF_ERROR_FAILED: name = "failed"; break;
        case KMF_ERROR_LOAD: name = "load"; break;
        case KMF_ERROR_NO_MEMORY: name = "no memory"; break;
        case KMF_ERROR_REFUSED: name = "refused"; break;
        case KMF_ERROR_EXISTS: name = "exists"; break;
        case KMF_ERROR_INVALID_ARGUMENT: name = "invalid argument"; break;
        case KMF_ERROR_NOT_SUPPORTED: name = "not supported"; break;
    }
    const std::string text = "kmf error " + std::to_string(error) + ": " + name;
    return kmf_asValue(kmf_newString(context, text.c_str()));
}

KMF_API KMFString* kmf_logGetText(const KMFValue* log)
{
    // The log value is itself the string built by kmf_getLog, so this hands back the same object
    // with one more reference for the caller.
    KMFString* text = kmf_asString(log);
    if (text) kmf_retain(text);
    return text;
}

}  // extern "C"
