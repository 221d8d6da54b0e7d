/*
 * Implements a listener list whose entries hold their object with or without a reference, and two
 * classes that report through such lists: an observable value list and an allocation tracker.
 * Removal corrects the position of each walk in progress, so a listener may leave while a
 * notification runs. The notifying methods hold a reference to their own object until the round is
 * over.
 */
#include "vesk/FrailArray.h"

#include "vesk/Exception.h"
#include "vesk/GlobalObjFactory.h"

namespace vesk {

PFrail<IBase> CFrailArrayTemplateBase::CFrailEnum::next() {
    if (m_index >= m_storage->getCount()) throw CEndOfEnumError(this, &typeid(IFrailEnum));
    const PFrail<IBase>& entry = (*m_storage)[m_index++];
    // The copy keeps the entry's mode, so a frail entry does not turn into a counted one.
    return PFrail<IBase>(entry.get(), entry.counted());
}

CFrailArrayTemplateBase::CFrailArrayTemplateBase() : m_storage(create<Storage>(10)) {}

CFrailArrayTemplateBase::~CFrailArrayTemplateBase() = default;

void CFrailArrayTemplateBase::add(IBase* object) { m_storage->append(PFrail<IBase>(object, true)); }

void CFrailArrayTemplateBase::addFrail(IBase* object) { m_storage->append(PFrail<IBase>(object, false)); }

// Matches by identity and takes out only the first match, so an object added twice needs two
// removals.
bool CFrailArrayTemplateBase::remove(IBase* object) {
    int32_t index = -1;
    for (int32_t i = 0, n = m_storage->getCount(); i < n; ++i)
        if ((*m_storage)[i].get() == object) {
            index = i;
            break;
        }
    if (index < 0) return false;
    // Keep the listener alive until the slot is closed, in case this was its last reference.
    PFrail<IBase> keep = (*m_storage)[index];
    m_storage->removeAt(index);
    for (Walk* walk : m_walks) {
        // next is the index a walk visits next. Take A, B, C, D: newest first with next at 2,
        // removing C or anything before it must lower next to 1. Oldest first with next at 1,
        // removing A lowers it to 0, but removing B moves C into slot 1 and next stays.
        if (walk->newestFirst ? index <= walk->next : index < walk->next) --walk->next;
    }
    return true;
}

P<IFrailEnum> CFrailArrayTemplateBase::getEnum() const { return create<CFrailEnum>(m_storage); }

// --- observable value list

CObservableValueList::CObservableValueList(bool caseSensitive) : m_list(caseSensitive) {}

CObservableValueList::CObservableValueList(IValueList* other) : m_list(true) { m_list.assign(other); }

IObservableValueList* CObservableValueList::assign(IObservableValueList* other) {
    m_list.assign(other);
    return this;
}

bool CObservableValueList::setValue(const String& name, IBase* object) {
    // Keeps the list alive if a listener drops the last outside reference to it during the round.
    P<IBase> self = P<IBase>::share(this);
    bool added = m_list.setValue(name, object);
    m_listeners.notifyNewestFirst([&](IValueListListener* l) {
        if (added)
            l->valueAdded(this, name);
        else
            l->valueChanged(this, name);
    });
    return added;
}

bool CObservableValueList::remove(const String& name) {
    P<IBase> self = P<IBase>::share(this);
    // An unknown name changes nothing, so the listeners are not told.
    if (!m_list.remove(name)) return false;
    m_listeners.notifyNewestFirst([&](IValueListListener* l) { l->valueRemoved(this, name); });
    return true;
}

void CObservableValueList::clear() {
    P<IBase> self = P<IBase>::share(this);
    m_list.clear();
    m_listeners.notifyNewestFirst([&](IValueListListener* l) { l->listCleared(this); });
}

// The copy takes the values but starts without listeners. The cast is needed because the
// constructor takes a non-const pointer.
P<IValueList> CObservableValueList::clone() const {
    return create<CObservableValueList>(const_cast<CValueList*>(&m_list));
}

// --- allocation tracker

void CAllocationTracker::addFrailListener(IAllocationTrackerListener* listener) {
    CMutexLock lock(m_mutex);
    m_listeners.addFrail(listener);
}

void CAllocationTracker::addListener(IAllocationTrackerListener* listener) {
    CMutexLock lock(m_mutex);
    m_listeners.add(listener);
}

bool CAllocationTracker::removeListener(IAllocationTrackerListener* listener) {
    CMutexLock lock(m_mutex);
    return m_listeners.remove(listener);
}

void CAllocationTracker::allocated(int32_t size) {
    // Declared before the lock and so released after it; the mutex is a member and must still
    // exist when it is unlocked.
    P<IBase> self = P<IBase>::share(this);
    CMutexLock lock(m_mutex);
    m_listeners.notifyOldestFirst([&](IAllocationTrackerListener* l) { l->allocated(size); });
}

void CAllocationTracker::freed(int32_t size) {
    P<IBase> self = P<IBase>::share(this);
    CMutexLock lock(m_mutex);
    m_listeners.notifyOldestFirst([&](IAllocationTrackerListener* l) { l->freed(size); });
}

namespace {
void createAllocationTracker(P<IAllocationTracker>& slot) { slot = create<CAllocationTracker>(); }
}  // namespace

}  // namespace vesk

VESK_DEFINE_GLOBAL(vesk::IAllocationTracker, vesk::createAllocationTracker)
