#include "vesk/KeyTrigger.h"

#include "vesk/Keyboard.h"
#include "vesk/Time.h"

namespace vesk {

CKeyTriggerManager::CKeyTriggerManager(bool queryKeyboard) : m_mutex(createMutex()), m_queryKeyboard(queryKeyboard) {}

CKeyTriggerManager::~CKeyTriggerManager() {
    for (int32_t i = m_triggers.getCount(); i-- > 0;) delete m_triggers[i];
}

int64_t CKeyTriggerManager::now() { return getGlobal<ITimeManager>()->now(); }

void CKeyTriggerManager::addTrigger(IKeyTrigger* trigger) {
    if (!trigger) return;
    CMutexLock lock(m_mutex);
    auto* record = new TriggerData{P<IKeyTrigger>::share(trigger), 0, false, now()};
    try {
        m_triggers.append(record);
    } catch (...) {
        delete record;
        throw;
    }
}

void CKeyTriggerManager::removeTrigger(IKeyTrigger* trigger) {
    CMutexLock lock(m_mutex);
    for (int32_t i = m_triggers.getCount(); i-- > 0;) {
        if (m_triggers[i]->trigger.get() != trigger) continue;
        TriggerData* record = m_triggers[i];
        m_triggers.removeAt(i);
        delete record;
        return;
    }
}

bool CKeyTriggerManager::isPressed(int32_t key) const {
    for (int32_t i = 0; i < m_pressed.getCount(); ++i)
        if (m_pressed[i].key == key) return true;
    return false;
}

void CKeyTriggerManager::keyDown(int32_t key) {
    CMutexLock lock(m_mutex);
    if (isPressed(key)) return;
    m_pressed.append(DownKey{key});
    checkTriggers();
}

void CKeyTriggerManager::keyUp(int32_t key) {
    CMutexLock lock(m_mutex);
    for (int32_t i = 0; i < m_pressed.getCount(); ++i)
        if (m_pressed[i].key == key) {
            m_pressed.removeAt(i);
            break;
        }
    checkTriggers();
}

void CKeyTriggerManager::releaseAllKeys() {
    CMutexLock lock(m_mutex);
    m_pressed.clear();
    for (int32_t i = 0; i < m_triggers.getCount(); ++i) {
        m_triggers[i]->step = 0;
        m_triggers[i]->latched = false;
    }
}

int32_t CKeyTriggerManager::getTriggerCount() {
    CMutexLock lock(m_mutex);
    return m_triggers.getCount();
}

CKeyTriggerManager::TriggerData CKeyTriggerManager::getTriggerData(int32_t index) {
    CMutexLock lock(m_mutex);
    if (index < 0 || index >= m_triggers.getCount()) return TriggerData{};
    return *m_triggers[index];
}

bool CKeyTriggerManager::isHeld(IKeyCombination* combination) {
    if (!combination) return false;
    const int32_t count = combination->getKeyCount();
    if (m_queryKeyboard) {
        P<IKeyboardManager> keyboard = getGlobal<IKeyboardManager>();
        for (int32_t i = 0; i < count; ++i)
            if (!keyboard || !keyboard->isKeyDown(combination->getKey(i))) return false;
        return true;
    }
    for (int32_t i = 0; i < count; ++i)
        if (!isPressed(combination->getKey(i))) return false;
    return true;
}

void CKeyTriggerManager::checkTriggers() {
    std::vector<P<IKeyTrigger>> fired;
    {
        CMutexLock lock(m_mutex);
        const int32_t n = m_triggers.getCount();
        const int64_t time = now();

        for (int32_t i = 0; i < n && i < m_triggers.getCount(); ++i) {
            TriggerData& r = *m_triggers[i];
            if (!r.trigger->isEnabled()) {
                r.latched = false;
                r.step = 0;
            } else if (time - r.lastStepTime > r.trigger->getTimeout()) {
                r.step = 0;
            }
        }

        for (int32_t i = 0; i < n && i < m_triggers.getCount();) {
            TriggerData& r = *m_triggers[i];
            IKeyTrigger* t = r.trigger.get();
            const int32_t s = t->isEnabled() ? t->getStepCount() : 0;
            if (s <= 0) {
                ++i;
                continue;
            }
            if (r.step >= s || r.step < 0) r.step = 0;
            if (isHeld(t->getStep(r.step).get())) {
                if (r.latched) {
                    ++i;
                    continue;
                }
                ++r.step;
                r.lastStepTime = time;
                if (r.step == s) {
                    fired.push_back(r.trigger);
                    r.step = 0;
                    r.latched = true;
                    ++i;
                }
                // Otherwise the same record again: several held steps advance in one pass.
                continue;
            }
            if (r.step == 0)
                r.latched = false;
            else if (isHeld(t->getStep(r.step - 1).get()))
                r.lastStepTime = time;
            ++i;
        }
    }

    for (size_t k = fired.size(); k-- > 0;) {
        IKeyTrigger* trigger = fired[k].get();
        P<CKeyTriggerCallback> record = trigger->getListeners().getHead();
        while (record) {
            P<CKeyTriggerCallback> next = record->getNext();
            record->call(trigger);
            record = std::move(next);
        }
    }
}

}  // namespace vesk
