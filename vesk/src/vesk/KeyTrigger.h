// Key triggers: sequences of key combinations that fire their listeners when held one after the other,
// each within the trigger's time-out of the one before.
#pragma once

#include <cstdint>
#include <vector>

#include "vesk/Array.h"
#include "vesk/Mutex.h"
#include "vesk/Object.h"
#include "vesk/Worker.h"

namespace vesk {

class IKeyTrigger;

// One listener of a trigger; records form a singly linked list, newest first.
class CKeyTriggerCallback : public CObject {
public:
    virtual void call(IKeyTrigger* trigger) = 0;
    const P<CKeyTriggerCallback>& getNext() const { return m_next; }

private:
    friend class CKeyTriggerListenerList;
    P<CKeyTriggerCallback> m_next;
};

// A member function bound to its object; with hold clear the record does not keep the object alive.
template <class T>
class TKeyTriggerMemberCallback : public CKeyTriggerCallback {
public:
    using Member = void (T::*)(IKeyTrigger*);
    TKeyTriggerMemberCallback(T* object, Member member, bool hold) : m_object(object), m_member(member), m_hold(hold) {
        if (m_hold && m_object) m_object->addRef();
    }
    ~TKeyTriggerMemberCallback() override {
        if (m_hold && m_object) m_object->release();
    }
    void call(IKeyTrigger* trigger) override { (m_object->*m_member)(trigger); }

private:
    T* m_object;
    Member m_member;
    bool m_hold;
};

// The listener list of a trigger. Records are counted, so a walk that holds the current and the next
// record survives a listener that clears or extends the list.
class CKeyTriggerListenerList {
public:
    CKeyTriggerListenerList() = default;
    ~CKeyTriggerListenerList() { clear(); }
    CKeyTriggerListenerList(const CKeyTriggerListenerList&) = delete;
    CKeyTriggerListenerList& operator=(const CKeyTriggerListenerList&) = delete;

    template <class T>
    void add(T* object, void (T::*member)(IKeyTrigger*), bool hold) {
        push(adopt<CKeyTriggerCallback>(new TKeyTriggerMemberCallback<T>(object, member, hold)));
    }
    void push(const P<CKeyTriggerCallback>& record) {
        if (!record) return;
        record->m_next = m_head;
        m_head = record;
    }
    // Frees the records from the head on.
    void clear() {
        P<CKeyTriggerCallback> node = std::move(m_head);
        while (node) node = std::move(node->m_next);
    }
    const P<CKeyTriggerCallback>& getHead() const { return m_head; }

private:
    P<CKeyTriggerCallback> m_head;
};

class IKeyCombination : public virtual IBase {
public:
    virtual int32_t getKeyCount() = 0;
    virtual int32_t getKey(int32_t index) = 0;
};

class IKeyTrigger : public virtual IBase {
public:
    virtual void setEnabled(bool enabled) = 0;
    virtual void setTimeout(int64_t milliseconds) = 0;
    virtual bool isEnabled() = 0;
    virtual int32_t getStepCount() = 0;
    // 0 <= index < step count.
    virtual P<IKeyCombination> getStep(int32_t index) = 0;
    // The longest time in milliseconds allowed between two steps.
    virtual int64_t getTimeout() = 0;
    virtual CKeyTriggerListenerList& getListeners() = 0;
};

// A fixed set of keys.
class CKeyCombination : public CObject, public virtual IKeyCombination {
public:
    explicit CKeyCombination(std::vector<int32_t> keys) : m_keys(std::move(keys)) {}
    int32_t getKeyCount() override { return int32_t(m_keys.size()); }
    int32_t getKey(int32_t index) override {
        return index >= 0 && index < int32_t(m_keys.size()) ? m_keys[size_t(index)] : 0;
    }

private:
    std::vector<int32_t> m_keys;
};

// A sequence of combinations with its time-out and listeners.
class CKeyTrigger : public CObject, public virtual IKeyTrigger {
public:
    explicit CKeyTrigger(int64_t timeout = 1000) : m_timeout(timeout) {}
    void addStep(const P<IKeyCombination>& step) { m_steps.push_back(step); }

    void setEnabled(bool enabled) override { m_enabled = enabled; }
    void setTimeout(int64_t milliseconds) override { m_timeout = milliseconds; }
    bool isEnabled() override { return m_enabled; }
    int32_t getStepCount() override { return int32_t(m_steps.size()); }
    P<IKeyCombination> getStep(int32_t index) override {
        return index >= 0 && index < int32_t(m_steps.size()) ? m_steps[size_t(index)] : nullptr;
    }
    int64_t getTimeout() override { return m_timeout; }
    CKeyTriggerListenerList& getListeners() override { return m_listeners; }

private:
    std::vector<P<IKeyCombination>> m_steps;
    int64_t m_timeout;
    bool m_enabled = true;
    CKeyTriggerListenerList m_listeners;
};

// Keeps the set of keys that are down and advances every trigger through its steps as the set changes.
// Every operation holds the manager's mutex; listeners caused by keyDown and keyUp run with it held.
class CKeyTriggerManager : public CObject, public virtual IWorker {
public:
    struct TriggerData {
        P<IKeyTrigger> trigger;
        int32_t step = 0;
        bool latched = false;
        int64_t lastStepTime = 0;
    };
    struct DownKey {
        int32_t key = 0;
    };

    // queryKeyboard: ask the global keyboard manager instead of the keys reported here.
    explicit CKeyTriggerManager(bool queryKeyboard);
    ~CKeyTriggerManager() override;
    CKeyTriggerManager(const CKeyTriggerManager&) = delete;
    CKeyTriggerManager& operator=(const CKeyTriggerManager&) = delete;

    void addTrigger(IKeyTrigger* trigger);
    // Removes the most recently added record of that trigger.
    void removeTrigger(IKeyTrigger* trigger);
    void keyDown(int32_t key);
    void keyUp(int32_t key);
    void releaseAllKeys();

    void work() override { checkTriggers(); }
    int32_t getInterval() override { return 50; }
    void added(IWorkerManager*) override {}
    void removed(IWorkerManager*) override {}

    int32_t getTriggerCount();
    // The record at index, for inspection.
    TriggerData getTriggerData(int32_t index);

protected:
    // The time manager's clock: milliseconds since 1900-01-01 UTC.
    virtual int64_t now();

private:
    void checkTriggers();
    bool isHeld(IKeyCombination* combination);
    bool isPressed(int32_t key) const;

    TCleaningSimpleArray<TriggerData*> m_triggers{10};
    P<IMutex> m_mutex;
    bool m_queryKeyboard;
    TCleaningSimpleArray<DownKey> m_pressed{10};
};

}  // namespace vesk
