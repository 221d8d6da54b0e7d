#include "vesk/Mutex.h"

#include "vesk/String.h"

namespace vesk {

namespace {
// Filled on first use by the application's binding, released at exit.
P<IMutexFactory>& processMutexFactory() {
    static P<IMutexFactory> factory = [] {
        P<IMutexFactory> made;
        createMutexFactory(made);
        return made;
    }();
    return factory;
}
}  // namespace

P<IMutex> createMutex() {
    return processMutexFactory()->createMutex();
}

P<IMutex> createGlobalMutex(const String& name) {
    return processMutexFactory()->createGlobalMutex(name);
}

P<IMutex>& getConstructionMutex() {
    static P<IMutex> mutex = createMutex();
    return mutex;
}

void initMutex(P<IMutex>& member) { member = createMutex(); }

}  // namespace vesk
