// Listener arrays whose entries either keep their listener alive or only observe it.
#pragma once

#include <cstdint>
#include <vector>

#include "vesk/Array.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/Mutex.h"
#include "vesk/Object.h"
#include "vesk/ValueList.h"

namespace vesk {

// Keeps arrays of listeners and uses them to report changes in a value list and allocations. A
// typed array wraps an untyped base, which owns the storage and a list of the walks in progress. A
// notification enters its walk in that list, takes a counted reference to one listener after the
// other and calls it, so listeners may come and go while it runs. The observable list passes its
// registrations to such an array; the allocation tracker holds one beside a mutex.
class IFrailEnum : public virtual IBase {
public:
    virtual bool hasMore() = 0;
    virtual int32_t getCount() = 0;
    virtual PFrail<IBase> next() = 0;
    virtual void reset() = 0;
};

class CFrailArrayTemplateBase : public CObject {
public:
    using Storage = TCleaningSimpleArray<PFrail<IBase>>;

    // Holds a counted reference to the storage, so the storage lives at least as long as the
    // enumerator. It is not entered in m_walks, so unlike a Walk its index is not moved when an
    // entry is removed.
    class CFrailEnum : public CObject, public virtual IFrailEnum {
    public:
        explicit CFrailEnum(const P<Storage>& storage) : m_storage(storage) {}
        bool hasMore() override { return m_index < m_storage->getCount(); }
        int32_t getCount() override { return m_storage->getCount(); }
        PFrail<IBase> next() override;
        void reset() override { m_index = 0; }

    private:
        P<Storage> m_storage;
        int32_t m_index = 0;
    };

    CFrailArrayTemplateBase();
    ~CFrailArrayTemplateBase() override;
    // A copy would share the storage and carry pointers to walks that run on the other array.
    CFrailArrayTemplateBase(const CFrailArrayTemplateBase&) = delete;
    CFrailArrayTemplateBase& operator=(const CFrailArrayTemplateBase&) = delete;

    void add(IBase* object);
    void addFrail(IBase* object);
    bool remove(IBase* object);
    int32_t getCount() const { return m_storage->getCount(); }
    P<IFrailEnum> getEnum() const;

protected:
    // A walk in progress: the index it visits next. Removals move it so that no listener
    // is skipped or called twice.
    struct Walk {
        int32_t next;
        bool newestFirst;
    };
    // Registers a walk for the length of a notification, also when a listener throws. The
    // destructor takes off the last entry without looking at it, so walks on one array have to
    // nest: a walk started by a listener ends before the outer one goes on.
    class WalkScope {
    public:
        WalkScope(CFrailArrayTemplateBase& owner, Walk& walk) : m_owner(owner) { owner.m_walks.push_back(&walk); }
        ~WalkScope() { m_owner.m_walks.pop_back(); }
        WalkScope(const WalkScope&) = delete;
        WalkScope& operator=(const WalkScope&) = delete;

    private:
        CFrailArrayTemplateBase& m_owner;
    };

    // Takes no reference and does no range check itself; getListener adds the reference before a
    // listener is called.
    IBase* entryAt(int32_t index) const { return (*m_storage)[index].get(); }

    P<Storage> m_storage;
    std::vector<Walk*> m_walks;
};

// Adds types to the untyped base. Its add, addFrail and remove hide those of the base, so a caller
// cannot enter an object of another type by mistake.
template <class T>
class TFrailArray : public CFrailArrayTemplateBase {
public:
    void add(T* object) { CFrailArrayTemplateBase::add(object); }
    void addFrail(T* object) { CFrailArrayTemplateBase::addFrail(object); }
    bool remove(T* object) { return CFrailArrayTemplateBase::remove(object); }

    // Counted for as long as the caller keeps it, also for uncounted entries.
    PFrail<T> getListener(int32_t index) const { return PFrail<T>(dynamicCast<T>(entryAt(index)), true); }

    // Index 0 upwards; listeners added during the walk are called in it.
    template <class F>
    void notifyOldestFirst(F&& call) {
        Walk walk{0, false};
        WalkScope scope(*this, walk);
        while (walk.next < getCount()) {
            // The index moves on before the call, so it already names the following entry while
            // the listener runs. With A, B and C it is 1 during the call of A; if A removes
            // itself, the index has to go back to 0 for B to be reached.
            PFrail<T> listener = getListener(walk.next++);
            // Null stands for an entry without an object or one that is no T; it is passed over.
            if (listener) call(listener.get());
        }
    }

    // Newest downwards; listeners added during the walk are not called in it.
    template <class F>
    void notifyNewestFirst(F&& call) {
        Walk walk{getCount() - 1, true};
        WalkScope scope(*this, walk);
        while (walk.next >= 0) {
            // The list may have shrunk below the index since the last step: with 2 entries left, a
            // next of 4 becomes 1. An emptied list gives -1, which the line below has to catch
            // because the loop condition was tested before.
            if (walk.next >= getCount()) walk.next = getCount() - 1;
            if (walk.next < 0) break;
            PFrail<T> listener = getListener(walk.next--);
            if (listener) call(listener.get());
        }
    }
};

class IObservableValueList;

class IValueListListener : public virtual IBase {
public:
    virtual void valueChanged(IObservableValueList* list, const String& key) = 0;
    virtual void valueAdded(IObservableValueList* list, const String& key) = 0;
    virtual void valueRemoved(IObservableValueList* list, const String& key) = 0;
    virtual void listCleared(IObservableValueList* list) = 0;
};

class IObservableValueList : public virtual IValueList {
public:
    virtual void addListener(IValueListListener* listener) = 0;
    virtual void addFrailListener(IValueListListener* listener) = 0;
    virtual bool removeListener(IValueListListener* listener) = 0;
    // Copies the values only; no listener is told.
    virtual IObservableValueList* assign(IObservableValueList* other) = 0;
    using IValueList::assign;
};

// Only setValue, remove and clear notify (newest listener first); the typed setters do not.
class CObservableValueList : public CObject, public virtual IObservableValueList {
public:
    explicit CObservableValueList(bool caseSensitive = true);
    explicit CObservableValueList(IValueList* other);

    void addListener(IValueListListener* listener) override { m_listeners.add(listener); }
    void addFrailListener(IValueListListener* listener) override { m_listeners.addFrail(listener); }
    bool removeListener(IValueListListener* listener) override { return m_listeners.remove(listener); }
    IObservableValueList* assign(IObservableValueList* other) override;
    // Chosen by the static type of the argument: an IValueList pointer comes here, an
    // IObservableValueList pointer goes to the overload above.
    void assign(IValueList* other) override { m_list.assign(other); }

    bool isCaseSensitive() const override { return m_list.isCaseSensitive(); }
    bool hasValue(const String& name) const override { return m_list.hasValue(name); }
    P<IBase> getValue(const String& name) const override { return m_list.getValue(name); }
    bool getBool(const String& name, bool d) const override { return m_list.getBool(name, d); }
    int32_t getInt(const String& name, int32_t d) const override { return m_list.getInt(name, d); }
    int64_t getInt64(const String& name, int64_t d) const override { return m_list.getInt64(name, d); }
    float getFloat(const String& name, float d) const override { return m_list.getFloat(name, d); }
    double getDouble(const String& name, double d) const override { return m_list.getDouble(name, d); }
    String getString(const String& name, const String& d) const override { return m_list.getString(name, d); }
    P<IURI> getURI(const String& name, const P<IURI>& d) const override { return m_list.getURI(name, d); }
    P<IValueList> getValueList(const String& name, const P<IValueList>& d) const override {
        return m_list.getValueList(name, d);
    }
    P<IArray> getValueListArray(const String& name) const override { return m_list.getValueListArray(name); }
    bool setValue(const String& name, IBase* object) override;
    bool setInt(const String& name, int32_t v) override { return m_list.setInt(name, v); }
    bool setInt64(const String& name, int64_t v) override { return m_list.setInt64(name, v); }
    bool setBool(const String& name, bool v) override { return m_list.setBool(name, v); }
    bool setDouble(const String& name, double v) override { return m_list.setDouble(name, v); }
    bool setFloat(const String& name, float v) override { return m_list.setFloat(name, v); }
    bool setString(const String& name, const String& v) override { return m_list.setString(name, v); }
    // Takes the same arguments as setValue but goes straight to m_list, so replacing one call by
    // the other changes whether listeners hear of it.
    bool setObject(const String& name, IBase* object) override { return m_list.setObject(name, object); }
    bool setValueListArray(const String& name, P<IArray> array) override {
        return m_list.setValueListArray(name, std::move(array));
    }
    bool remove(const String& name) override;
    void clear() override;
    // Hands over this object and not m_list, which is a plain member and lives no longer than its
    // owner. The cast is needed because getNames is const.
    P<IConstEnum> getNames() const override { return m_list.makeNameEnum(const_cast<CObservableValueList*>(this)); }
    P<IValueList> clone() const override;

private:
    CValueList m_list;
    TFrailArray<IValueListListener> m_listeners;
};

class IAllocationTrackerListener : public virtual IBase {
public:
    virtual void allocated(int32_t size) = 0;
    virtual void freed(int32_t size) = 0;
};

class IAllocationTracker : public virtual IBase {
public:
    virtual void allocated(int32_t size) = 0;
    virtual void freed(int32_t size) = 0;
    virtual void addFrailListener(IAllocationTrackerListener* listener) = 0;
    virtual void addListener(IAllocationTrackerListener* listener) = 0;
    virtual bool removeListener(IAllocationTrackerListener* listener) = 0;
};

// Tells its listeners oldest first; keeps no totals.
class CAllocationTracker : public CObject, public virtual IAllocationTracker {
public:
    void allocated(int32_t size) override;
    void freed(int32_t size) override;
    void addFrailListener(IAllocationTrackerListener* listener) override;
    void addListener(IAllocationTrackerListener* listener) override;
    bool removeListener(IAllocationTrackerListener* listener) override;

private:
    // Images are made on many threads; a listener may change the list while it is told.
    P<IMutex> m_mutex = createMutex();
    // The array does no locking of its own, so use from several threads depends on m_mutex.
    TFrailArray<IAllocationTrackerListener> m_listeners;
};

}  // namespace vesk

// Declares the getGlobal specialisation for this service. Its definition comes from
// VESK_DEFINE_GLOBAL, which has to appear in exactly one source file.
VESK_DECLARE_GLOBAL(vesk::IAllocationTracker)
