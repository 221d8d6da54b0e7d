/*
 * Builds the process-wide service registry on the first request and destroys it at exit. A request
 * gets through on the ready markers alone, or takes the construction mutex to build the registry.
 * getOrCreate then looks up the key and, if it is absent, runs the creator inside a CreationScope
 * and registers the result. The creation mutex is taken before the lookup mutex, which is held
 * just for short accesses to the map and the list.
 */
#include "vesk/GlobalObjFactory.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "vesk/Exception.h"
#include "vesk/String.h"

namespace vesk {

namespace {
constexpr uint32_t kReady0 = 0x3D92A405, kReady1 = 0x73DF5089;
constexpr uint32_t kDead0 = 0x4EA3B516, kDead1 = 0x84E0619A;

// Never freed: a late caller at exit must still be able to read the markers.
CGlobalObjFactoryHolder& holder() {
    static CGlobalObjFactoryHolder* h = new CGlobalObjFactoryHolder{};
    return *h;
}
// Guarded by the construction mutex and not set back at exit, so a destroyed registry is not built
// again.
bool g_created = false;

bool isReady(const CGlobalObjFactoryHolder& h) {
    return __atomic_load_n(&h.ready[0], __ATOMIC_ACQUIRE) == kReady0 &&
           __atomic_load_n(&h.ready[1], __ATOMIC_ACQUIRE) == kReady1;
}

bool isDead(const CGlobalObjFactoryHolder& h) {
    return __atomic_load_n(&h.dead[0], __ATOMIC_ACQUIRE) == kDead0 &&
           __atomic_load_n(&h.dead[1], __ATOMIC_ACQUIRE) == kDead1;
}

[[noreturn]] void refuseLateRequest() {
    std::fputs("vesk: a global service was requested after the registry was destroyed at exit\n", stderr);
    throw CGlobalRegistryDestroyedError();
}

void destroyAtExit() {
    CGlobalObjFactoryHolder& h = holder();
    // Ready goes before dead is set. A caller that comes in between finds neither and waits in
    // getGlobalObjFactory until the dead markers appear.
    __atomic_store_n(&h.ready[0], 0u, __ATOMIC_RELEASE);
    __atomic_store_n(&h.ready[1], 0u, __ATOMIC_RELEASE);
    __atomic_store_n(&h.dead[0], kDead0, __ATOMIC_RELEASE);
    __atomic_store_n(&h.dead[1], kDead1, __ATOMIC_RELEASE);
    h.registry.reset();
}
}  // namespace

CGlobalObjFactoryHolder& getGlobalObjFactory() {
    CGlobalObjFactoryHolder& h = holder();
    if (isReady(h)) return h;
    if (isDead(h)) refuseLateRequest();
    {
        CMutexLock lock(getConstructionMutex());
        if (!g_created) {
            g_created = true;
            h.registry = adopt(new CGlobalObjFactory());
            __atomic_store_n(&h.ready[0], kReady0, __ATOMIC_RELEASE);
            __atomic_store_n(&h.ready[1], kReady1, __ATOMIC_RELEASE);
            // Exit handlers run in reverse order, so static objects completed before this point
            // are destroyed after the registry and can no longer request services.
            std::atexit(destroyAtExit);
        }
    }
    while (!isReady(h)) {
        if (isDead(h)) refuseLateRequest();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return h;
}

bool isGlobalObjFactoryAlive() { return isReady(holder()); }

CGlobalObjFactory::CGlobalObjFactory() {
    createMutexFactory(m_mutexFactory);
    m_creationMutex = m_mutexFactory->createMutex();
    m_lookupMutex = m_mutexFactory->createMutex();
}

CGlobalObjFactory::~CGlobalObjFactory() {
    // Newest first: a service goes before the services its creator requested.
    for (;;) {
        IPtrHolder* last;
        {
            CMutexLock lock(m_lookupMutex);
            if (m_creationList.empty()) break;
            last = m_creationList.back();
            m_creationList.pop_back();
        }
        // Runs outside the lock, so a service's destructor can take m_lookupMutex itself.
        last->deleteThis();
    }
    m_holders.clear();
    m_creationMutex.reset();
    m_mutexFactory.reset();
    m_lookupMutex.reset();
}

void* CGlobalObjFactory::lookup(const void* key) {
    CMutexLock lock(m_lookupMutex);
    auto it = m_holders.find(key);
    return it == m_holders.end() ? nullptr : it->second->get();
}

void CGlobalObjFactory::registerHolder(const void* key, IPtrHolder* holder) {
    CMutexLock lock(m_lookupMutex);
    // Registration follows the creator's return: if A's creator requests B, the list is B, A and
    // the destructor deletes A first.
    m_creationList.push_back(holder);
    m_holders[key] = holder;
}

int CGlobalObjFactory::serviceCount() {
    CMutexLock lock(m_lookupMutex);
    return int(m_creationList.size());
}

CGlobalObjFactory::CreationScope::CreationScope(CGlobalObjFactory& owner, const void* key)
    : m_owner(owner), m_key(key) {
    // A creator may request another service, so the same thread can lock this mutex again while it
    // holds it.
    m_owner.m_creationMutex->lock();
    // Only the thread holding the creation mutex touches this list.
    auto& pending = m_owner.m_inCreation;
    if (std::find(pending.begin(), pending.end(), key) != pending.end()) {
        // The destructor does not run for a constructor that throws, so the mutex is released by
        // hand.
        m_owner.m_creationMutex->unlock();
        throw CError(String(u"A global service was requested again while its own creator ran."));
    }
    pending.push_back(key);
}

CGlobalObjFactory::CreationScope::~CreationScope() {
    auto& pending = m_owner.m_inCreation;
    pending.erase(std::find(pending.begin(), pending.end(), m_key));
    m_owner.m_creationMutex->unlock();
}

}  // namespace vesk
