// The process-wide registry of service objects, one per service type.
#pragma once

#include <cstdint>
#include <deque>
#include <map>

#include "vesk/Mutex.h"
#include "vesk/Object.h"

namespace vesk {

class CGlobalObjFactory : public CObject {
public:
    class IPtrHolder {
    public:
        virtual ~IPtrHolder() = default;
        virtual void deleteThis() { delete this; }
        virtual void* get() = 0;
    };

    template <class T>
    class CPtrHolderImpl : public IPtrHolder {
    public:
        explicit CPtrHolderImpl(const P<T>& object) : m_cell(new P<T>(object)) {}
        ~CPtrHolderImpl() override { delete m_cell; }
        void* get() override { return m_cell; }

    private:
        P<T>* m_cell;
    };

    CGlobalObjFactory();
    ~CGlobalObjFactory() override;

    // The cell that holds the service; stable until the registry is destroyed.
    template <class T>
    P<T>* getOrCreate(const void* key, void (*creator)(P<T>&)) {
        if (void* cell = lookup(key)) return static_cast<P<T>*>(cell);
        CreationScope scope(*this, key);
        if (!lookupLocked(key)) {
            P<T> object;
            creator(object);
            registerHolder(key, new CPtrHolderImpl<T>(object));
        }
        return static_cast<P<T>*>(lookup(key));
    }

    int serviceCount();

private:
    // Holds the creation mutex and guards against a creator that asks for its own service.
    class CreationScope {
    public:
        CreationScope(CGlobalObjFactory& owner, const void* key);
        ~CreationScope();

    private:
        CGlobalObjFactory& m_owner;
        const void* m_key;
    };

    void* lookup(const void* key);
    void* lookupLocked(const void* key) { return lookup(key); }
    void registerHolder(const void* key, IPtrHolder* holder);

    std::map<const void*, IPtrHolder*> m_holders;
    std::deque<IPtrHolder*> m_creationList;
    std::deque<const void*> m_inCreation;
    P<IMutexFactory> m_mutexFactory;
    P<IMutex> m_creationMutex;
    P<IMutex> m_lookupMutex;
};

struct CGlobalObjFactoryHolder {
    P<CGlobalObjFactory> registry;
    uint32_t ready[2];
    uint32_t dead[2];
};

// Builds the registry on the first call; raises CError after it was destroyed at exit.
CGlobalObjFactoryHolder& getGlobalObjFactory();
// True between the registry's construction and its destruction at exit.
bool isGlobalObjFactoryAlive();

// One accessor per service type, declared with VESK_DECLARE_GLOBAL and defined with VESK_DEFINE_GLOBAL.
template <class T>
P<T>& getGlobal();

namespace detail {
template <class T>
P<T>& requestGlobal(const void* key, void (*creator)(P<T>&)) {
    P<CGlobalObjFactory> registry = getGlobalObjFactory().registry;
    return *registry->getOrCreate<T>(key, creator);
}
}  // namespace detail

}  // namespace vesk

#define VESK_DECLARE_GLOBAL(T) \
    template <>                \
    ::vesk::P<T>& ::vesk::getGlobal<T>();

#define VESK_DEFINE_GLOBAL(T, creator)                         \
    template <>                                                \
    ::vesk::P<T>& ::vesk::getGlobal<T>() {                     \
        static char key = 0;                                   \
        return ::vesk::detail::requestGlobal<T>(&key, creator); \
    }
