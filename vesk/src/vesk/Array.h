// Growable arrays of the foundation: the plain template, its reference-dropping companion and the
// reference-counted object arrays with their enumerators. None of them locks; their owners do.
#pragma once

#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "vesk/Enum.h"
#include "vesk/Exception.h"
#include "vesk/Object.h"

namespace vesk {

template <class T>
class TCleaningSimpleArray;

namespace detail {
template <class T, class = void>
struct HasGet : std::false_type {};
template <class T>
struct HasGet<T, std::void_t<decltype(std::declval<const T&>().get())>> : std::true_type {};

// What "the same element" means: the pointer for smart and raw pointers, the value otherwise.
template <class T>
decltype(auto) slotIdentity(const T& value) {
    if constexpr (HasGet<T>::value)
        return static_cast<const void*>(value.get());
    else if constexpr (std::is_pointer_v<T>)
        return static_cast<const void*>(value);
    else
        return (value);
}

[[noreturn]] void throwArrayArgumentError(const char* what, const char* method, IBase* object);
}  // namespace detail

// Slots are default-constructed (null for pointers) when a buffer is allocated; every smart-pointer
// slot owns its own reference.
template <class T>
class TSimpleArray : public CObject {
public:
    // A slot count of 2^30 or more cannot be allocated.
    static constexpr int32_t kMaxSlots = (int32_t(1) << 30) - 1;
    // From this capacity on the array grows by half its capacity when that is more than the step,
    // so large arrays are not copied quadratically often.
    static constexpr int32_t kGeometricFrom = 256;

    explicit TSimpleArray(int32_t growBy = 10) : m_growBy(growBy > 0 ? growBy : 10) {}
    ~TSimpleArray() override {
        m_used = 0;
        setCapacity(0);
    }
    TSimpleArray(const TSimpleArray&) = delete;
    TSimpleArray& operator=(const TSimpleArray&) = delete;

    // Exactly n slots; shrinking below the count drops the last elements.
    void setCapacity(int32_t n) {
        if (n == m_capacity) return;
        if (n < 0) detail::throwArrayArgumentError("negative capacity", "setCapacity", this);
        if (n > kMaxSlots) throw std::bad_alloc();
        int32_t keep = m_used < n ? m_used : n;
        T* fresh = n > 0 ? new T[size_t(n)]() : nullptr;
        try {
            for (int32_t i = 0; i < keep; ++i) {
                if constexpr (std::is_nothrow_move_assignable_v<T>)
                    fresh[i] = std::move(m_items[i]);
                else
                    fresh[i] = m_items[i];
            }
        } catch (...) {
            delete[] fresh;
            throw;
        }
        T* old = m_items;
        m_items = fresh;
        m_capacity = n;
        m_used = keep;
        delete[] old;
    }

    void append(T item) {
        if (m_used == m_capacity) growTo(int64_t(m_used) + 1);
        m_items[m_used] = std::move(item);
        ++m_used;
    }

    // Room for k elements at index; the slots [index, index + k) still hold their old elements.
    void openGap(int32_t index, int32_t k) {
        if (index < 0 || index > m_used) detail::throwArrayArgumentError("index out of range", "openGap", this);
        if (k < 0) detail::throwArrayArgumentError("negative count", "openGap", this);
        if (k == 0) return;
        growTo(int64_t(m_used) + k);
        for (int32_t i = m_used - 1; i >= index; --i) m_items[i + k] = m_items[i];
        m_used += k;
    }

    // Copies n slots from source to destination, overlap-safe; the count is not changed.
    void moveItems(int32_t destination, int32_t source, int32_t n) {
        if (n <= 0) return;
        if (destination < 0 || source < 0 || int64_t(source) + n > m_capacity)
            detail::throwArrayArgumentError("range out of range", "moveItems", this);
        growTo(int64_t(destination) + n);
        if (destination < source) {
            for (int32_t i = 0; i < n; ++i) m_items[destination + i] = m_items[source + i];
        } else if (destination > source) {
            for (int32_t i = n - 1; i >= 0; --i) m_items[destination + i] = m_items[source + i];
        }
    }

    // Grows by the growth rule when s slots are needed.
    void growTo(int64_t s) {
        if (s <= m_capacity) return;
        if (s > kMaxSlots) throw std::bad_alloc();
        int64_t next = int64_t(m_capacity) + m_growBy;
        if (m_capacity >= kGeometricFrom && next < int64_t(m_capacity) + m_capacity / 2)
            next = int64_t(m_capacity) + m_capacity / 2;
        if (next < s) next = s;
        if (next > kMaxSlots) next = kMaxSlots;
        setCapacity(int32_t(next));
    }

    int32_t getCount() const { return m_used; }
    int32_t getCapacity() const { return m_capacity; }
    int32_t getGrowBy() const { return m_growBy; }
    bool isEmpty() const { return m_used == 0; }
    T* getItems() { return m_items; }
    const T* getItems() const { return m_items; }
    T& operator[](int32_t index) { return m_items[index]; }
    const T& operator[](int32_t index) const { return m_items[index]; }
    T* begin() { return m_items; }
    T* end() { return m_items + m_used; }
    const T* begin() const { return m_items; }
    const T* end() const { return m_items + m_used; }

    // First slot holding the same element, or -1.
    template <class U>
    int32_t indexOf(const U& item, int32_t start = 0) const {
        for (int32_t i = start < 0 ? 0 : start; i < m_used; ++i)
            if (detail::slotIdentity(m_items[i]) == detail::slotIdentity(item)) return i;
        return -1;
    }

private:
    friend class TCleaningSimpleArray<T>;

    T* m_items = nullptr;
    int32_t m_capacity = 0;
    int32_t m_used = 0;
    int32_t m_growBy;
};

// Adds the shrinking operations, which reset every vacated slot at once so that a removed element's
// reference goes immediately.
template <class T>
class TCleaningSimpleArray : public CObject {
public:
    explicit TCleaningSimpleArray(int32_t growBy = 10) : m_array(growBy) {}
    TCleaningSimpleArray(const TCleaningSimpleArray&) = delete;
    TCleaningSimpleArray& operator=(const TCleaningSimpleArray&) = delete;

    // The capacity stays.
    void clear() {
        int32_t old = m_array.m_used;
        m_array.m_used = 0;
        int32_t end = old < m_array.m_capacity ? old : m_array.m_capacity;
        for (int32_t i = 0; i < end; ++i) m_array.m_items[i] = T();
    }

    // New slots read as the default value; dropped ones are reset.
    void setCount(int32_t n) {
        if (n < 0) detail::throwArrayArgumentError("negative count", "setCount", this);
        m_array.growTo(n);
        int32_t old = m_array.m_used;
        m_array.m_used = n;
        for (int32_t i = n; i < old; ++i) m_array.m_items[i] = T();
        for (int32_t i = old; i < n; ++i) m_array.m_items[i] = T();
    }

    void removeAt(int32_t index) {
        int32_t count = m_array.m_used;
        if (index < 0 || index >= count) detail::throwArrayArgumentError("index out of range", "removeAt", this);
        m_array.moveItems(index, index + 1, count - index - 1);
        m_array.m_used = count - 1;
        m_array.m_items[count - 1] = T();
    }

    // The first slot holding exactly that element.
    template <class U>
    bool remove(const U& item) {
        int32_t index = m_array.indexOf(item);
        if (index < 0) return false;
        removeAt(index);
        return true;
    }

    void insertAt(int32_t index, T item) {
        m_array.openGap(index, 1);
        m_array.m_items[index] = std::move(item);
    }

    void append(T item) { m_array.append(std::move(item)); }
    void setCapacity(int32_t n) { m_array.setCapacity(n); }
    void openGap(int32_t index, int32_t k) { m_array.openGap(index, k); }
    void moveItems(int32_t destination, int32_t source, int32_t n) { m_array.moveItems(destination, source, n); }
    template <class U>
    int32_t indexOf(const U& item, int32_t start = 0) const { return m_array.indexOf(item, start); }

    int32_t getCount() const { return m_array.getCount(); }
    int32_t getCapacity() const { return m_array.getCapacity(); }
    bool isEmpty() const { return m_array.isEmpty(); }
    T& operator[](int32_t index) { return m_array[index]; }
    const T& operator[](int32_t index) const { return m_array[index]; }
    T* begin() { return m_array.begin(); }
    T* end() { return m_array.end(); }
    const T* begin() const { return m_array.begin(); }
    const T* end() const { return m_array.end(); }

    TSimpleArray<T>& array() { return m_array; }
    const TSimpleArray<T>& array() const { return m_array; }

private:
    TSimpleArray<T> m_array;
};

// An array of object references. An index of -1 means the end where an operation says so; other
// indexes out of range raise CInvalidArgError.
class IArray : public virtual IBase {
public:
    // Compares two slots; negative, zero or positive. Must not change the array.
    using CompareFunction = int (*)(const P<IBase>* a, const P<IBase>* b, void* context);

    virtual void add(IBase* item) = 0;
    virtual void addAll(IEnum* items) = 0;
    virtual void addAll(IArray* items) = 0;
    virtual void insert(int32_t index, IBase* item) = 0;
    virtual void insertAll(int32_t index, IEnum* items) = 0;
    virtual void insertAll(int32_t index, IArray* items) = 0;
    virtual void insertBefore(IBase* before, IBase* item) = 0;
    virtual void insertAllBefore(IBase* before, IEnum* items) = 0;
    virtual void insertAllBefore(IBase* before, IArray* items) = 0;
    virtual bool remove(IBase* item) = 0;
    virtual void removeAt(int32_t index) = 0;
    virtual void removeAll(IEnum* items) = 0;
    virtual void removeAll(IArray* items) = 0;
    virtual void clear() = 0;
    virtual void moveOrInsert(int32_t index, IBase* item) = 0;
    // Puts the element at fromIndex in front of the element that stands at toIndex.
    virtual void move(int32_t toIndex, int32_t fromIndex) = 0;
    virtual int32_t indexOf(const IBase* item) const = 0;
    virtual int32_t indexOf(int32_t startIndex, const IBase* item) const = 0;
    virtual void setCount(int32_t n) = 0;
    virtual int32_t getCount() const = 0;
    // Borrowed: no reference is added.
    virtual IBase* get(int32_t index) const = 0;
    virtual void set(int32_t index, IBase* item) = 0;
    virtual int32_t getSize() const = 0;
    virtual P<IEnum> getEnum() = 0;
    virtual P<IConstEnum> getConstEnum() = 0;
    virtual P<IEnum> getReverseEnum() = 0;
    virtual P<IConstEnum> getReverseConstEnum() = 0;
    virtual bool contains(const IBase* item) const = 0;
    virtual bool isEmpty() const = 0;
    virtual void removeAll() = 0;
    virtual void trimToSize() = 0;
    virtual const IBase* getConst(int32_t index) const = 0;
    // Heap sort: the order of equal elements is not kept.
    virtual void sort(CompareFunction compare, void* context) = 0;
    // By IComparable; ascending puts nulls first, descending last.
    virtual void sort(bool ascending) = 0;
};

// The same for const object references.
class IConstArray : public virtual IBase {
public:
    using CompareFunction = int (*)(const PC<IBase>* a, const PC<IBase>* b, void* context);

    virtual void add(const IBase* item) = 0;
    virtual void addAll(IConstEnum* items) = 0;
    virtual void insert(int32_t index, const IBase* item) = 0;
    virtual void insertAll(int32_t index, IConstEnum* items) = 0;
    virtual void insertAll(int32_t index, IConstArray* items) = 0;
    virtual void insertAll(int32_t index, IArray* items) = 0;
    virtual void insertBefore(const IBase* before, const IBase* item) = 0;
    virtual void insertAllBefore(const IBase* before, IConstEnum* items) = 0;
    virtual void insertAllBefore(const IBase* before, IConstArray* items) = 0;
    virtual void insertAllBefore(const IBase* before, IArray* items) = 0;
    virtual bool remove(const IBase* item) = 0;
    virtual void removeAt(int32_t index) = 0;
    virtual void removeAll(IConstEnum* items) = 0;
    virtual void clear() = 0;
    virtual void moveOrInsert(int32_t index, const IBase* item) = 0;
    virtual void move(int32_t toIndex, int32_t fromIndex) = 0;
    virtual int32_t indexOf(const IBase* item) const = 0;
    virtual int32_t indexOf(int32_t startIndex, const IBase* item) const = 0;
    virtual int32_t getCount() const = 0;
    virtual void setCount(int32_t n) = 0;
    virtual int32_t getSize() const = 0;
    virtual const IBase* get(int32_t index) const = 0;
    virtual void set(int32_t index, const IBase* item) = 0;
    // Forward only.
    virtual P<IConstEnum> getConstEnum() = 0;
    virtual bool contains(const IBase* item) const = 0;
    virtual bool isEmpty() const = 0;
    virtual void removeAll() = 0;
    virtual void trimToSize() = 0;
    virtual const IBase* getConst(int32_t index) const = 0;
    virtual void sort(CompareFunction compare, void* context) = 0;
    virtual void sort(bool ascending) = 0;
};

namespace detail {
// What CArray and CConstArray share, over slots of P<IBase> or PC<IBase>.
template <class Slot, class Interface>
class TObjectArray : public CObject, public virtual Interface {
public:
    using Storage = TCleaningSimpleArray<Slot>;
    // IBase* or const IBase*.
    using Item = decltype(std::declval<const Slot&>().get());
    using CompareFunction = typename Interface::CompareFunction;

    void insert(int32_t index, Item item) override;
    void insertBefore(Item before, Item item) override;
    bool remove(Item item) override;
    void removeAt(int32_t index) override;
    void clear() override;
    void moveOrInsert(int32_t index, Item item) override;
    void move(int32_t toIndex, int32_t fromIndex) override;
    int32_t indexOf(const IBase* item) const override;
    int32_t indexOf(int32_t startIndex, const IBase* item) const override;
    void setCount(int32_t n) override;
    int32_t getCount() const override;
    Item get(int32_t index) const override;
    void set(int32_t index, Item item) override;
    int32_t getSize() const override;
    bool contains(const IBase* item) const override;
    bool isEmpty() const override;
    void removeAll() override;
    void trimToSize() override;
    const IBase* getConst(int32_t index) const override;
    void sort(CompareFunction compare, void* context) override;
    void sort(bool ascending) override;

    int32_t getCapacity() const { return m_storage->getCapacity(); }

protected:
    explicit TObjectArray(int32_t growBy);
    ~TObjectArray() override;

    P<Storage> m_storage;
};

extern template class TObjectArray<P<IBase>, IArray>;
extern template class TObjectArray<PC<IBase>, IConstArray>;
}  // namespace detail

class CArray : public detail::TObjectArray<P<IBase>, IArray> {
public:
    // Enumerators share the storage: they keep it (and the elements) alive after the array goes, and
    // see every later change.
    class CEnum : public CObject, public virtual IEnum {
    public:
        CEnum(const P<Storage>& storage, bool reverse);
        bool hasMore() override;
        int32_t getCount() override;
        PC<IBase> nextConst() override;
        P<IBase> next() override;
        void reset() override;

    private:
        P<Storage> m_storage;
        int32_t m_index;
        bool m_reverse;
    };

    class CConstEnum : public CObject, public virtual IConstEnum {
    public:
        CConstEnum(const P<Storage>& storage, bool reverse);
        bool hasMore() override;
        int32_t getCount() override;
        PC<IBase> nextConst() override;
        void reset() override;

    private:
        P<Storage> m_storage;
        int32_t m_index;
        bool m_reverse;
    };

    // growBy 0 or below grows by 10.
    explicit CArray(int32_t growBy = 10);
    ~CArray() override;

    using TObjectArray::removeAll;

    void add(IBase* item) override;
    void addAll(IEnum* items) override;
    void addAll(IArray* items) override;
    void insertAll(int32_t index, IEnum* items) override;
    void insertAll(int32_t index, IArray* items) override;
    void insertAllBefore(IBase* before, IEnum* items) override;
    void insertAllBefore(IBase* before, IArray* items) override;
    void removeAll(IEnum* items) override;
    void removeAll(IArray* items) override;
    P<IEnum> getEnum() override;
    P<IConstEnum> getConstEnum() override;
    P<IEnum> getReverseEnum() override;
    P<IConstEnum> getReverseConstEnum() override;
};

class CConstArray : public detail::TObjectArray<PC<IBase>, IConstArray> {
public:
    class CConstEnum : public CObject, public virtual IConstEnum {
    public:
        explicit CConstEnum(const P<Storage>& storage);
        bool hasMore() override;
        int32_t getCount() override;
        PC<IBase> nextConst() override;
        void reset() override;

    private:
        P<Storage> m_storage;
        int32_t m_index = 0;
    };

    CConstArray();
    ~CConstArray() override;

    using TObjectArray::removeAll;

    void add(const IBase* item) override;
    void addAll(IConstEnum* items) override;
    void insertAll(int32_t index, IConstEnum* items) override;
    void insertAll(int32_t index, IConstArray* items) override;
    void insertAll(int32_t index, IArray* items) override;
    void insertAllBefore(const IBase* before, IConstEnum* items) override;
    void insertAllBefore(const IBase* before, IConstArray* items) override;
    void insertAllBefore(const IBase* before, IArray* items) override;
    void removeAll(IConstEnum* items) override;
    P<IConstEnum> getConstEnum() override;
};

// A new CArray; growBy 0 or below grows by 10.
P<IArray> createArray(int32_t growBy = 10);
P<IConstArray> createConstArray();

}  // namespace vesk
