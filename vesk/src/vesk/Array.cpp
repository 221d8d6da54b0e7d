/*
 * Implements the object arrays, their enumerators and the enumerators that chain several others.
 * Array calls that check an index or rearrange elements go through TObjectArray to TArrayOps,
 * which works on a separately counted storage object; the enumerators hold that same storage, so a
 * walk reads the array's present state. Bulk insertions end in insertKnown when the source knows
 * its length and otherwise take elements one by one. A lookup that finds nothing gives -1, which
 * the insertions read as the end. A multi enum must receive its subs before its first hasMore,
 * getCount, next or reset, because these lock it.
 */
#include "vesk/Array.h"

#include <utility>
#include <vector>

#include "vesk/Localize.h"
#include "vesk/String.h"

namespace vesk {

namespace detail {
// Shared by the header's templates and the operations below. It does not return, so the code after
// a call can rely on the argument being in range.
void throwArrayArgumentError(const char* what, const char* method, IBase* object) {
    throw CInvalidArgError(String::copyFromLatin1(what, -1), String::copyFromLatin1(method, -1), object);
}
}  // namespace detail

namespace {

// The operations CArray and CConstArray share, over slots of P<IBase> or PC<IBase>.
template <class Slot>
struct TArrayOps {
    using Store = TCleaningSimpleArray<Slot>;
    using Raw = decltype(std::declval<const Slot&>().get());

    // Turns a borrowed pointer into a slot with a reference of its own, so the element no longer
    // depends on the array it came from.
    static Slot makeSlot(Raw item) {
        Slot slot;
        slot = item;
        return slot;
    }

    // For access to an existing element: an index equal to the count is refused here, while
    // insertionIndex accepts it.
    static void checkIndex(const Store& s, int32_t index, const char* method, IBase* owner) {
        if (index < 0 || index >= s.getCount()) detail::throwArrayArgumentError("index out of range", method, owner);
    }

    // -1 stands for the end.
    static int32_t insertionIndex(const Store& s, int32_t index, const char* method, IBase* owner) {
        if (index == -1) return s.getCount();
        // The count itself is a valid place, one past the last element: with 3 elements 0 to 3
        // pass and 4 raises.
        if (index < 0 || index > s.getCount()) detail::throwArrayArgumentError("index out of range", method, owner);
        return index;
    }

    // A start at or past the count gives -1, and the storage searches from 0 for a negative one.
    // Elements match by address, not by content.
    static int32_t indexOf(const Store& s, int32_t start, const IBase* item) {
        if (start >= s.getCount()) return -1;
        return s.indexOf(item, start);
    }

    static void insert(Store& s, int32_t index, Raw item, IBase* owner) {
        // Settled before the storage changes, so a bad index raises with the array untouched.
        index = insertionIndex(s, index, "insert", owner);
        s.insertAt(index, Slot());
        s[index] = item;
    }

    // Element i of a source of known length n goes to index + i; -1 appends.
    template <class Fetch>
    static void insertKnown(Store& s, int32_t index, int32_t n, Fetch fetch, IBase* owner) {
        // Taken before setCount raises it: both the meaning of -1 and the length of the tail to
        // move depend on the old count.
        int32_t old = s.getCount();
        index = insertionIndex(s, index, "insertAll", owner);
        if (n <= 0) return;
        // Growing first makes room for the tail. With [a,b,c], index 1 and n 2 the count becomes
        // 5, b and c move to slots 3 and 4, and slots 1 and 2 are emptied for the new elements.
        s.setCount(old + n);
        if (index < old) {
            s.moveItems(index + n, index, old - index);
            // Elements not delivered must read as null, not as stale copies.
            for (int32_t i = index; i < index + n; ++i) s[i] = Slot();
        }
        // Runs in ascending order, which enumerator sources need because they ignore i and just
        // deliver their next element. If fetch raises, the count stays raised and the remaining
        // new slots stay null.
        for (int32_t i = 0; i < n; ++i) s[index + i] = fetch(i);
    }

    // A count of -1 means that the source does not know its length, so it is read until hasMore
    // ends; otherwise next is called exactly count times. A null source returns before the index
    // is looked at.
    template <class Enum, class Next>
    static void insertFromEnum(Store& s, int32_t index, Enum* items, Next next, IBase* owner) {
        if (!items) return;
        int32_t n = items->getCount();
        if (n == -1) {
            // -1 is kept as the sign to append; another index is checked once, before the first
            // element is taken from the source.
            index = index == -1 ? -1 : insertionIndex(s, index, "insertAll", owner);
            while (items->hasMore()) {
                Slot value = next(items);
                if (index == -1) {
                    s.append(std::move(value));
                } else {
                    s.insertAt(index, std::move(value));
                    // Steps past the element just placed; without this the elements would end up
                    // in reverse order.
                    ++index;
                }
            }
            return;
        }
        insertKnown(s, index, n, [&](int32_t) { return next(items); }, owner);
    }

    // Copies first when the source is the array itself, which the insertion would disturb.
    template <class Source>
    static void insertFromArray(Store& s, int32_t index, Source* items, bool same, IBase* owner) {
        if (!items) return;
        int32_t n = items->getCount();
        if (same) {
            // Reading the array while it is being filled would give wrong elements. [a,b] inserted
            // into itself at 1 gives [a,a,b,b] from the copy; read live, slot 1 would already hold
            // the new a, and b would be lost from the inserted part.
            std::vector<Slot> copy(s.begin(), s.end());
            insertKnown(s, index, n, [&](int32_t i) { return copy[size_t(i)]; }, owner);
            return;
        }
        insertKnown(s, index, n, [&](int32_t i) { return makeSlot(items->get(i)); }, owner);
    }

    // The target is a place in the order before the move, so it may equal the count, while from
    // must be an element. Moving 0 to 3 in [a,b,c,d] shifts b and c down and puts a in slot 2:
    // [b,c,a,d], with a in front of d.
    static void move(Store& s, int32_t to, int32_t from, IBase* owner) {
        checkIndex(s, from, "move", owner);
        if (to < 0 || to > s.getCount()) detail::throwArrayArgumentError("index out of range", "move", owner);
        // In front of itself or of its successor is where the element already stands.
        if (to == from || to == from + 1) return;
        Slot moving = std::move(s[from]);
        if (to > from) {
            for (int32_t i = from; i < to - 1; ++i) s[i] = std::move(s[i + 1]);
            s[to - 1] = std::move(moving);
        } else {
            // Goes from the high end down, so each slot is read before it is overwritten: to 1 and
            // from 3 turn [a,b,c,d] into [a,d,b,c].
            for (int32_t i = from; i > to; --i) s[i] = std::move(s[i - 1]);
            s[to] = std::move(moving);
        }
    }

    // An element already present is moved, at its first occurrence, so the call adds no duplicate.
    // The -1 is resolved here because move does not take it.
    static void moveOrInsert(Store& s, int32_t index, Raw item, IBase* owner) {
        int32_t at = s.indexOf(item);
        if (index == -1) index = s.getCount();
        if (at >= 0)
            move(s, index, at, owner);
        else
            insert(s, index, item, owner);
    }

    static void trimToSize(Store& s) {
        if (s.getCount() < s.getCapacity()) s.setCapacity(s.getCount());
    }

    // Heap sort under C; every swap completes before the next comparison, so an error from C
    // leaves every element in the array exactly once.
    template <class Compare>
    static void heapSort(Store& s, Compare compare) {
        int32_t n = s.getCount();
        if (n < 2) return;
        // The buffer address is taken once for the whole sort, which is why compare must not
        // change the array: a new capacity would replace the buffer.
        Slot* a = s.begin();
        // Lets the element at i sink until neither child is greater. Slots from end on are not
        // touched, so the part already sorted stays in place.
        auto siftDown = [&](int32_t i, int32_t end) {
            for (;;) {
                int32_t child = 2 * i + 1;
                if (child >= end) return;
                int32_t right = child + 1;
                // The greater child must go up, or it would end below a smaller sibling.
                if (right < end && compare(a[right], a[child]) > 0) child = right;
                if (compare(a[i], a[child]) >= 0) return;
                std::swap(a[i], a[child]);
                i = child;
            }
        };
        // Starts at the last slot that has a child and ends at the root, so the subtrees are heaps
        // before their parent sinks. For n = 5 it starts at slot 1, whose children are 3 and 4.
        for (int32_t i = n / 2 - 1; i >= 0; --i) siftDown(i, n);
        for (int32_t last = n - 1; last >= 1; --last) {
            // The root is the greatest element up to last, so this swap puts it in its final slot;
            // the heap then loses that slot and only the new root has to sink.
            std::swap(a[0], a[last]);
            siftDown(0, last);
        }
    }

    // Nulls are equal to each other and below every element, so compareTo runs only when both
    // slots are set. Descending order just flips the sign.
    static void sortComparable(Store& s, bool ascending) {
        heapSort(s, [ascending](const Slot& a, const Slot& b) {
            int r;
            if (!a && !b)
                r = 0;
            else if (!a)
                r = -1;
            else if (!b)
                r = 1;
            else
                r = castTo<IComparable>(a.get())->compareTo(const_cast<IBase*>(static_cast<const IBase*>(b.get())));
            return ascending ? r : -r;
        });
    }
};

using Ops = TArrayOps<P<IBase>>;
using ConstOps = TArrayOps<PC<IBase>>;

}  // namespace

// ---- what both arrays share

namespace detail {

template <class Slot, class Interface>
TObjectArray<Slot, Interface>::TObjectArray(int32_t growBy) : m_storage(create<Storage>(growBy)) {}

template <class Slot, class Interface>
TObjectArray<Slot, Interface>::~TObjectArray() = default;

template <class Slot, class Interface>
void TObjectArray<Slot, Interface>::insert(int32_t index, Item item) {
    TArrayOps<Slot>::insert(*m_storage, index, item, this);
}

// An absent before gives -1, so the item is appended instead of refused.
template <class Slot, class Interface>
void TObjectArray<Slot, Interface>::insertBefore(Item before, Item item) { insert(indexOf(before), item); }

// Drops only the first slot with that address: removing a from [a,b,a] leaves [b,a]. Returns false
// when there is none.
template <class Slot, class Interface>
bool TObjectArray<Slot, Interface>::remove(Item item) { return m_storage->remove(static_cast<const IBase*>(item)); }

// The storage checks the index, so the error carries the storage as its object, not this array.
template <class Slot, class Interface>
void TObjectArray<Slot, Interface>::removeAt(int32_t index) { m_storage->removeAt(index); }

template <class Slot, class Interface>
void TObjectArray<Slot, Interface>::clear() { m_storage->clear(); }

template <class Slot, class Interface>
void TObjectArray<Slot, Interface>::moveOrInsert(int32_t index, Item item) {
    TArrayOps<Slot>::moveOrInsert(*m_storage, index, item, this);
}

template <class Slot, class Interface>
void TObjectArray<Slot, Interface>::move(int32_t toIndex, int32_t fromIndex) {
    TArrayOps<Slot>::move(*m_storage, toIndex, fromIndex, this);
}

template <class Slot, class Interface>
int32_t TObjectArray<Slot, Interface>::indexOf(const IBase* item) const {
    return TArrayOps<Slot>::indexOf(*m_storage, 0, item);
}

template <class Slot, class Interface>
int32_t TObjectArray<Slot, Interface>::indexOf(int32_t startIndex, const IBase* item) const {
    return TArrayOps<Slot>::indexOf(*m_storage, startIndex, item);
}

// Growing adds null elements; shrinking drops the last ones with their references. A negative
// count raises.
template <class Slot, class Interface>
void TObjectArray<Slot, Interface>::setCount(int32_t n) { m_storage->setCount(n); }

template <class Slot, class Interface>
int32_t TObjectArray<Slot, Interface>::getCount() const { return m_storage->getCount(); }

template <class Slot, class Interface>
auto TObjectArray<Slot, Interface>::get(int32_t index) const -> Item {
    // The error wants a non-const object, hence the cast; the array is not changed.
    TArrayOps<Slot>::checkIndex(*m_storage, index, "get", const_cast<TObjectArray*>(this));
    return (*m_storage)[index].get();
}

template <class Slot, class Interface>
void TObjectArray<Slot, Interface>::set(int32_t index, Item item) {
    TArrayOps<Slot>::checkIndex(*m_storage, index, "set", this);
    (*m_storage)[index] = item;
}

template <class Slot, class Interface>
int32_t TObjectArray<Slot, Interface>::getSize() const { return m_storage->getCount(); }

template <class Slot, class Interface>
bool TObjectArray<Slot, Interface>::contains(const IBase* item) const { return indexOf(item) != -1; }

template <class Slot, class Interface>
bool TObjectArray<Slot, Interface>::isEmpty() const { return m_storage->getCount() == 0; }

template <class Slot, class Interface>
void TObjectArray<Slot, Interface>::removeAll() { clear(); }

template <class Slot, class Interface>
void TObjectArray<Slot, Interface>::trimToSize() { TArrayOps<Slot>::trimToSize(*m_storage); }

template <class Slot, class Interface>
const IBase* TObjectArray<Slot, Interface>::getConst(int32_t index) const { return get(index); }

// Compare gets the addresses of the slots themselves, not copies, and the context is passed
// through unread.
template <class Slot, class Interface>
void TObjectArray<Slot, Interface>::sort(CompareFunction compare, void* context) {
    TArrayOps<Slot>::heapSort(*m_storage, [&](const Slot& a, const Slot& b) { return compare(&a, &b, context); });
}

template <class Slot, class Interface>
void TObjectArray<Slot, Interface>::sort(bool ascending) { TArrayOps<Slot>::sortComparable(*m_storage, ascending); }

// The template bodies stand only here and the header declares these two as extern, so another slot
// type would need its own line to link.
template class TObjectArray<P<IBase>, IArray>;
template class TObjectArray<PC<IBase>, IConstArray>;

}  // namespace detail

// ---- CArray

CArray::CArray(int32_t growBy) : TObjectArray(growBy) {}
CArray::~CArray() = default;

void CArray::add(IBase* item) { m_storage->append(P<IBase>::share(item)); }

void CArray::addAll(IEnum* items) { insertAll(-1, items); }
void CArray::addAll(IArray* items) { insertAll(-1, items); }

void CArray::insertAll(int32_t index, IEnum* items) {
    Ops::insertFromEnum(*m_storage, index, items, [](IEnum* e) { return e->next(); }, this);
}

void CArray::insertAll(int32_t index, IArray* items) {
    // Both sides are IArray pointers, so the comparison recognises this array as its own source
    // and insertFromArray works from a copy.
    Ops::insertFromArray(*m_storage, index, items, items == static_cast<IArray*>(this), this);
}

void CArray::insertAllBefore(IBase* before, IEnum* items) { insertAll(indexOf(before), items); }
void CArray::insertAllBefore(IBase* before, IArray* items) { insertAll(indexOf(before), items); }

// Each delivered item removes at most one occurrence, so duplicates in the array survive unless
// the source repeats them too.
void CArray::removeAll(IEnum* items) {
    if (!items) return;
    while (items->hasMore()) {
        P<IBase> item = items->next();
        remove(item.get());
    }
}

void CArray::removeAll(IArray* items) {
    if (!items) return;
    // Walks from the end so that items may be this array: each pass removes one element and the
    // next lower index still exists. [a,b,a] becomes [b,a], then [b], then empty.
    for (int32_t i = items->getCount() - 1; i >= 0; --i) {
        // Passes over indexes that vanish if the source shrinks by more than one element in a
        // pass; get would raise for them.
        if (i >= items->getCount()) continue;
        // Keeps the element alive across remove, which may drop the last other reference when
        // items is this array.
        P<IBase> item = P<IBase>::share(items->get(i));
        remove(item.get());
    }
}

P<IEnum> CArray::getEnum() { return adopt<IEnum>(new CEnum(m_storage, false)); }
P<IConstEnum> CArray::getConstEnum() { return adopt<IConstEnum>(new CConstEnum(m_storage, false)); }
P<IEnum> CArray::getReverseEnum() { return adopt<IEnum>(new CEnum(m_storage, true)); }
P<IConstEnum> CArray::getReverseConstEnum() { return adopt<IConstEnum>(new CConstEnum(m_storage, true)); }

// ---- CArray enumerators

CArray::CEnum::CEnum(const P<Storage>& storage, bool reverse)
    : m_storage(storage), m_index(reverse ? storage->getCount() - 1 : 0), m_reverse(reverse) {}

// The lower bound ends a reverse walk, which steps from 0 to -1. The upper one is read afresh, so
// a forward walk also reaches elements appended meanwhile.
bool CArray::CEnum::hasMore() { return m_index >= 0 && m_index < m_storage->getCount(); }
// The array's present count, not the number of elements left in the walk.
int32_t CArray::CEnum::getCount() { return m_storage->getCount(); }

P<IBase> CArray::CEnum::next() {
    // Also guards a reverse walk whose array has shrunk below its index.
    if (!hasMore()) throw CEndOfEnumError(this);
    P<IBase> item = (*m_storage)[m_index];
    m_index += m_reverse ? -1 : 1;
    return item;
}

PC<IBase> CArray::CEnum::nextConst() { return PC<IBase>(next()); }
// A reverse walk restarts at the present last element, so elements appended since its start come
// into view. On an empty array the index is -1 and hasMore is false at once.
void CArray::CEnum::reset() { m_index = m_reverse ? m_storage->getCount() - 1 : 0; }

CArray::CConstEnum::CConstEnum(const P<Storage>& storage, bool reverse)
    : m_storage(storage), m_index(reverse ? storage->getCount() - 1 : 0), m_reverse(reverse) {}

bool CArray::CConstEnum::hasMore() { return m_index >= 0 && m_index < m_storage->getCount(); }
int32_t CArray::CConstEnum::getCount() { return m_storage->getCount(); }

PC<IBase> CArray::CConstEnum::nextConst() {
    if (!hasMore()) throw CEndOfEnumError(this);
    PC<IBase> item((*m_storage)[m_index]);
    m_index += m_reverse ? -1 : 1;
    return item;
}

void CArray::CConstEnum::reset() { m_index = m_reverse ? m_storage->getCount() - 1 : 0; }

// ---- CConstArray

CConstArray::CConstArray() : TObjectArray(10) {}
CConstArray::~CConstArray() = default;

void CConstArray::add(const IBase* item) {
    PC<IBase> slot;
    slot = item;
    m_storage->append(std::move(slot));
}

void CConstArray::addAll(IConstEnum* items) { insertAll(-1, items); }

void CConstArray::insertAll(int32_t index, IConstEnum* items) {
    ConstOps::insertFromEnum(*m_storage, index, items, [](IConstEnum* e) { return e->nextConst(); }, this);
}

void CConstArray::insertAll(int32_t index, IConstArray* items) {
    ConstOps::insertFromArray(*m_storage, index, items, items == static_cast<IConstArray*>(this), this);
}

void CConstArray::insertAll(int32_t index, IArray* items) {
    // Tested here because the count is read from items before insertKnown runs. A copy for
    // self-insertion is not needed, as a CConstArray is not an IArray.
    if (!items) return;
    ConstOps::insertKnown(
        *m_storage, index, items->getCount(),
        [&](int32_t i) {
            PC<IBase> slot;
            slot = items->getConst(i);
            return slot;
        },
        this);
}

// As with insertBefore, an absent before puts the items at the end.
void CConstArray::insertAllBefore(const IBase* before, IConstEnum* items) { insertAll(indexOf(before), items); }
void CConstArray::insertAllBefore(const IBase* before, IConstArray* items) { insertAll(indexOf(before), items); }
void CConstArray::insertAllBefore(const IBase* before, IArray* items) { insertAll(indexOf(before), items); }

void CConstArray::removeAll(IConstEnum* items) {
    if (!items) return;
    while (items->hasMore()) {
        PC<IBase> item = items->nextConst();
        remove(item.get());
    }
}

P<IConstEnum> CConstArray::getConstEnum() { return adopt<IConstEnum>(new CConstEnum(m_storage)); }

CConstArray::CConstEnum::CConstEnum(const P<Storage>& storage) : m_storage(storage) {}

bool CConstArray::CConstEnum::hasMore() { return m_index < m_storage->getCount(); }
int32_t CConstArray::CConstEnum::getCount() { return m_storage->getCount(); }

PC<IBase> CConstArray::CConstEnum::nextConst() {
    // The index starts at 0 and only rises, so the upper bound is the only one to check.
    if (m_index >= m_storage->getCount()) throw CEndOfEnumError(this);
    PC<IBase> item = (*m_storage)[m_index];
    ++m_index;
    return item;
}

void CConstArray::CConstEnum::reset() { m_index = 0; }

// ---- creators

P<IArray> createArray(int32_t growBy) { return adopt<IArray>(new CArray(growBy)); }
P<IConstArray> createConstArray() { return adopt<IConstArray>(new CConstArray()); }

// ---- enumerators

PC<IBase> CEmptyEnum::nextConst() { throw CEndOfEnumError(this); }
P<IBase> CEmptyEnum::next() { throw CEndOfEnumError(this); }

namespace detail {

template <class Sub>
TMultiEnum<Sub>::TMultiEnum(const char16_t* lockedKey, const char16_t* lockedText)
    : m_lockedKey(lockedKey), m_lockedText(lockedText), m_subs(createArray(10)) {}

template <class Sub>
TMultiEnum<Sub>::~TMultiEnum() = default;

// Sums the counts as subs arrive. One sub of unknown length makes the total -1 for good: counts 3,
// -1 and 4 give -1. A null sub adds 0.
template <class Sub>
void TMultiEnum<Sub>::addSub(const P<Sub>& sub) {
    // After the first enumeration call a new sub would change a total or an end already reported.
    if (m_locked) throw CInvalidObjectStateError(localize(String(m_lockedKey), String(m_lockedText)), this);
    m_subs->add(sub.get());
    int32_t n = sub ? sub->getCount() : 0;
    if (n == -1)
        m_total = -1;
    else if (m_total != -1)
        m_total += n;
}

// Makes m_current a sub that still has elements, or leaves it empty at the end. With subs of 2, 0
// and 1 elements, the first is dropped after its second element, the empty one is passed over and
// the third becomes current.
template <class Sub>
void TMultiEnum<Sub>::advance() {
    if (m_current && !m_current->hasMore()) m_current.reset();
    while (!m_current && m_nextIndex < m_subs->getCount()) {
        // The subs are kept in a plain object array, so the interface has to be recovered by a
        // cast; an entry that gives null is passed over.
        m_current = dynamicCast<Sub>(m_subs->get(m_nextIndex));
        ++m_nextIndex;
        if (m_current && !m_current->hasMore()) m_current.reset();
    }
}

template <class Sub>
bool TMultiEnum<Sub>::hasMore() {
    m_locked = true;
    advance();
    return bool(m_current);
}

template <class Sub>
int32_t TMultiEnum<Sub>::getCount() {
    m_locked = true;
    return m_total;
}

// The sub returned has just answered hasMore with true, so callers can take one element from it
// directly. At the end of all subs this enumerator raises the error in its own name.
template <class Sub>
Sub& TMultiEnum<Sub>::nextSub() {
    m_locked = true;
    advance();
    if (!m_current) throw CEndOfEnumError(this);
    return *m_current;
}

template <class Sub>
void TMultiEnum<Sub>::reset() {
    m_locked = true;
    m_nextIndex = 0;
    m_current.reset();
}

template class TMultiEnum<IEnum>;
template class TMultiEnum<IConstEnum>;

}  // namespace detail

CMultiEnum::CMultiEnum()
    : TMultiEnum(u"vesk.CMultiEnum.addLocked",
                 u"No more sub enums can be added to a multi enum after one of its IEnum methods has been called.") {}
CMultiEnum::~CMultiEnum() = default;

void CMultiEnum::add(const P<IEnum>& sub) { addSub(sub); }
P<IBase> CMultiEnum::next() { return nextSub().next(); }
// Takes its element through next, so const and non-const reads advance the same walk.
PC<IBase> CMultiEnum::nextConst() { return PC<IBase>(next()); }

CConstMultiEnum::CConstMultiEnum()
    : TMultiEnum(u"vesk.CConstMultiEnum.addLocked",
                 u"No more sub enums can be added to a multi enum after one of its IConstEnum methods has been "
                 u"called.") {}
CConstMultiEnum::~CConstMultiEnum() = default;

void CConstMultiEnum::add(const P<IConstEnum>& sub) { addSub(sub); }
PC<IBase> CConstMultiEnum::nextConst() { return nextSub().nextConst(); }

}  // namespace vesk
