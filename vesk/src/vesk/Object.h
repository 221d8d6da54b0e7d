// The foundation (vesk) that every other area builds on: counted objects held through P, the
// interfaces' cast protocol, String, URIs, streams, value stores, logging, threads and the system and
// GUI services. This header is its root: IBase, CObject, P and PC, castTo and dynamicCast.
//
// Reference-counted objects, owning pointers and the cast protocol of the foundation.
#pragma once

#include <cstdint>
#include <typeinfo>
#include <utility>

namespace vesk {

class String;

// Locked counter operations on a 32-bit integer.
inline void atomicIncrement(int32_t* value) { __atomic_add_fetch(value, 1, __ATOMIC_ACQ_REL); }
// True when the result is not zero.
inline bool atomicDecrement(int32_t* value) { return __atomic_sub_fetch(value, 1, __ATOMIC_ACQ_REL) != 0; }
// Answers the previous value.
inline int32_t atomicAdd(int32_t* value, int32_t add) { return __atomic_fetch_add(value, add, __ATOMIC_ACQ_REL); }
inline void atomicSubtract(int32_t* value, int32_t sub) { __atomic_sub_fetch(value, sub, __ATOMIC_ACQ_REL); }

class IBase;

// One node of the list of further cast candidates an object may answer.
struct CCastCandidate {
    IBase* object = nullptr;
    CCastCandidate* next = nullptr;
};

class IBase {
public:
    virtual ~IBase() = default;
    virtual void addRef() = 0;
    virtual void release() = 0;
    // False refuses the cast whatever the class is.
    virtual bool getCastInfo(const std::type_info& type, IBase** delegate, CCastCandidate** candidates) = 0;
    virtual String toString() const = 0;
};

class CReferencable {
public:
    static constexpr int32_t kDeadCount = -1000000;

    CReferencable() = default;
    // A copy is a new object with its own first reference.
    CReferencable(const CReferencable&) : m_count(1) {}
    CReferencable& operator=(const CReferencable&) { return *this; }
    virtual ~CReferencable() = default;

    virtual void addRef() { atomicIncrement(&m_count); }
    virtual void release() {
        if (atomicDecrement(&m_count)) return;
        __atomic_store_n(&m_count, kDeadCount, __ATOMIC_RELEASE);
        deleteThis();
    }
    virtual void deleteThis() { delete this; }

    int32_t getRefCount() const { return __atomic_load_n(&m_count, __ATOMIC_ACQUIRE); }

protected:
    int32_t m_count = 1;
};

class CObject : public CReferencable, public virtual IBase {
public:
    CObject() = default;
    CObject(const CObject& other) : IBase(other), CReferencable(other) {}
    CObject& operator=(const CObject&) { return *this; }
    ~CObject() override = default;

    void addRef() override { CReferencable::addRef(); }
    void release() override { CReferencable::release(); }
    bool getCastInfo(const std::type_info&, IBase**, CCastCandidate**) override { return true; }
    String toString() const override;
};

// Owning pointer: null or holding one reference.
template <class T>
class P {
public:
    using element_type = T;

    P() noexcept = default;
    P(std::nullptr_t) noexcept {}
    // No constructor from T*: whether it adopts a reference or adds one cannot be seen at the call, so
    // a raw pointer comes in through adopt() or share() by name.
    explicit P(T*) = delete;
    P(const P& other) noexcept : m_ptr(other.m_ptr) { if (m_ptr) m_ptr->addRef(); }
    P(P&& other) noexcept : m_ptr(other.m_ptr) { other.m_ptr = nullptr; }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    P(const P<U>& other) noexcept : m_ptr(other.get()) { if (m_ptr) m_ptr->addRef(); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    P(P<U>&& other) noexcept : m_ptr(other.detach()) {}
    ~P() { if (m_ptr) m_ptr->release(); }

    // The new reference is taken before the old one goes, so self-assignment is safe.
    P& operator=(const P& other) noexcept { return assign(other.m_ptr); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    P& operator=(const P<U>& other) noexcept { return assign(other.get()); }
    P& operator=(P&& other) noexcept {
        if (this != &other) {
            T* old = m_ptr;
            m_ptr = other.m_ptr;
            other.m_ptr = nullptr;
            if (old) old->release();
        }
        return *this;
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    P& operator=(P<U>&& other) noexcept {
        T* old = m_ptr;
        m_ptr = other.detach();
        if (old) old->release();
        return *this;
    }
    // Assignment from a raw pointer adds a reference.
    P& operator=(T* raw) noexcept { return assign(raw); }
    P& operator=(std::nullptr_t) noexcept { reset(); return *this; }

    void reset() noexcept {
        T* old = m_ptr;
        m_ptr = nullptr;
        if (old) old->release();
    }
    // Takes over a reference the caller already owns.
    void adopt(T* adopted) noexcept {
        T* old = m_ptr;
        m_ptr = adopted;
        if (old) old->release();
    }
    // Hands the reference to the caller.
    T* detach() noexcept {
        T* p = m_ptr;
        m_ptr = nullptr;
        return p;
    }
    // A pointer that adds its own reference to an object someone else owns.
    static P share(T* raw) noexcept {
        P p;
        p.assign(raw);
        return p;
    }

    T* get() const noexcept { return m_ptr; }
    T* operator->() const noexcept { return m_ptr; }
    T& operator*() const noexcept { return *m_ptr; }
    explicit operator bool() const noexcept { return m_ptr != nullptr; }
    bool operator!() const noexcept { return m_ptr == nullptr; }

    friend bool operator==(const P& a, const P& b) noexcept { return a.m_ptr == b.m_ptr; }
    friend bool operator==(const P& a, std::nullptr_t) noexcept { return a.m_ptr == nullptr; }

private:
    P& assign(T* raw) noexcept {
        if (raw) raw->addRef();
        T* old = m_ptr;
        m_ptr = raw;
        if (old) old->release();
        return *this;
    }

    T* m_ptr = nullptr;
};

// The same for const objects.
template <class T>
class PC {
public:
    PC() noexcept = default;
    PC(std::nullptr_t) noexcept {}
    // As for P: a raw pointer comes in through share() by name.
    explicit PC(const T*) = delete;
    PC(const PC& other) noexcept : m_ptr(other.m_ptr) { if (m_ptr) mut()->addRef(); }
    PC(PC&& other) noexcept : m_ptr(other.m_ptr) { other.m_ptr = nullptr; }
    template <class U, class = std::enable_if_t<std::is_convertible_v<const U*, const T*>>>
    PC(const P<U>& other) noexcept : m_ptr(other.get()) { if (m_ptr) mut()->addRef(); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<const U*, const T*>>>
    PC(P<U>&& other) noexcept : m_ptr(other.detach()) {}
    ~PC() { reset(); }

    PC& operator=(const PC& other) noexcept { return assign(other.m_ptr); }
    PC& operator=(PC&& other) noexcept {
        if (this != &other) {
            const T* old = m_ptr;
            m_ptr = other.m_ptr;
            other.m_ptr = nullptr;
            if (old) const_cast<T*>(old)->release();
        }
        return *this;
    }
    PC& operator=(const T* raw) noexcept { return assign(raw); }
    PC& operator=(std::nullptr_t) noexcept { reset(); return *this; }

    void reset() noexcept {
        const T* old = m_ptr;
        m_ptr = nullptr;
        if (old) const_cast<T*>(old)->release();
    }
    // A pointer that adds its own reference to an object someone else owns.
    static PC share(const T* raw) noexcept {
        PC p;
        p.assign(raw);
        return p;
    }
    const T* get() const noexcept { return m_ptr; }
    const T* operator->() const noexcept { return m_ptr; }
    const T& operator*() const noexcept { return *m_ptr; }
    explicit operator bool() const noexcept { return m_ptr != nullptr; }
    bool operator!() const noexcept { return m_ptr == nullptr; }

private:
    T* mut() const noexcept { return const_cast<T*>(m_ptr); }
    PC& assign(const T* raw) noexcept {
        if (raw) const_cast<T*>(raw)->addRef();
        const T* old = m_ptr;
        m_ptr = raw;
        if (old) const_cast<T*>(old)->release();
        return *this;
    }

    const T* m_ptr = nullptr;
};

// Listener entry that either holds a reference (counted) or only observes.
template <class T>
class PFrail {
public:
    PFrail() noexcept = default;
    PFrail(T* object, bool isCounted) noexcept : m_ptr(object), m_counted(isCounted) {
        if (m_ptr && m_counted) m_ptr->addRef();
    }
    PFrail(const PFrail& other) noexcept : PFrail(other.m_ptr, other.m_counted) {}
    PFrail(PFrail&& other) noexcept : m_ptr(other.m_ptr), m_counted(other.m_counted) {
        other.m_ptr = nullptr;
        other.m_counted = false;
    }
    ~PFrail() { reset(); }

    PFrail& operator=(const PFrail& other) noexcept {
        if (this != &other) set(other.m_ptr, other.m_counted);
        return *this;
    }
    PFrail& operator=(PFrail&& other) noexcept {
        if (this != &other) {
            reset();
            m_ptr = other.m_ptr;
            m_counted = other.m_counted;
            other.m_ptr = nullptr;
            other.m_counted = false;
        }
        return *this;
    }

    void set(T* object, bool isCounted) noexcept {
        if (object && isCounted) object->addRef();
        T* old = m_ptr;
        bool oldCounted = m_counted;
        m_ptr = object;
        m_counted = isCounted;
        if (old && oldCounted) old->release();
    }
    // Releases only a counted entry, then nulls the pointer.
    void reset() noexcept {
        T* old = m_ptr;
        bool oldCounted = m_counted;
        m_ptr = nullptr;
        if (old && oldCounted) old->release();
    }

    T* get() const noexcept { return m_ptr; }
    T* operator->() const noexcept { return m_ptr; }
    bool counted() const noexcept { return m_counted; }
    explicit operator bool() const noexcept { return m_ptr != nullptr; }

private:
    T* m_ptr = nullptr;
    bool m_counted = false;
};

// Takes over the reference the caller owns (a new object's first, or one a function handed out):
// adopt(new C(...)), adopt<IFoo>(made). To hold an object someone else owns, use P<T>::share.
template <class T>
P<T> adopt(T* owned) noexcept {
    P<T> p;
    p.adopt(owned);
    return p;
}

// Makes a new C and adopts its first reference.
template <class C, class... Args>
P<C> create(Args&&... args) {
    return adopt(new C(std::forward<Args>(args)...));
}

[[noreturn]] void throwCastError(IBase* object, const std::type_info& type);

namespace detail {
void freeCastCandidates(CCastCandidate* head) noexcept;
}

// Finds T on the object, its delegate or its further candidates; null when nothing fits. Adds no reference.
template <class T>
T* dynamicCast(IBase* object, bool followDelegate = true) {
    if (!object) return nullptr;
    IBase* delegate = nullptr;
    CCastCandidate* head = nullptr;
    if (!object->getCastInfo(typeid(T), &delegate, &head)) {
        detail::freeCastCandidates(head);
        return nullptr;
    }
    if (delegate && followDelegate) {
        detail::freeCastCandidates(head);
        return dynamicCast<T>(delegate, true);
    }
    if (T* direct = dynamic_cast<T*>(object)) {
        detail::freeCastCandidates(head);
        return direct;
    }
    T* found = nullptr;
    for (CCastCandidate* node = head; node && !found; node = node->next) found = dynamicCast<T>(node->object, false);
    detail::freeCastCandidates(head);
    return found;
}

template <class T>
const T* dynamicCast(const IBase* object, bool followDelegate = true) {
    return dynamicCast<T>(const_cast<IBase*>(object), followDelegate);
}

template <class T, class U>
T* dynamicCast(const P<U>& object, bool followDelegate = true) {
    return dynamicCast<T>(static_cast<IBase*>(object.get()), followDelegate);
}

// As dynamicCast with delegates followed, but a non-null object that yields nothing raises CCastError.
template <class T>
T* castTo(IBase* object) {
    if (!object) return nullptr;
    T* result = dynamicCast<T>(object, true);
    if (!result) throwCastError(object, typeid(T));
    return result;
}

template <class T>
const T* castTo(const IBase* object) {
    return castTo<T>(const_cast<IBase*>(object));
}

template <class T, class U>
T* castTo(const P<U>& object) {
    return castTo<T>(static_cast<IBase*>(object.get()));
}

}  // namespace vesk
