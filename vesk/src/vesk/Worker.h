// Cooperative workers: periodic tasks run once per tick by a worker manager on one thread.
#pragma once

#include <cstdint>
#include <vector>

#include "vesk/Object.h"

namespace vesk {

class IWorkerManager;

class IWorker : public virtual IBase {
public:
    // One step of the worker's job, run on every tick of its manager.
    virtual void work() = 0;
    // The wished period between steps in milliseconds; 0: no wish.
    virtual int32_t getInterval() = 0;
    virtual void added(IWorkerManager* manager) = 0;
    virtual void removed(IWorkerManager* manager) = 0;
};

class IWorkerManager : public virtual IWorker, public virtual IBase {
public:
    // Registers without taking a reference.
    virtual void addFrailWorker(IWorker* worker) = 0;
    virtual void addWorker(IWorker* worker) = 0;
    virtual void removeWorker(IWorker* worker) = 0;
    // A registered worker's interval has changed.
    virtual void intervalChanged(IWorker* worker) = 0;
};

// Ticks at the greatest common divisor of its workers' intervals. Not locked: one thread ticks and
// changes it; workers may add or remove workers, themselves included, from within work.
class CWorkerManager : public CObject, public virtual IWorkerManager {
public:
    CWorkerManager() = default;
    ~CWorkerManager() override;
    CWorkerManager(const CWorkerManager&) = delete;
    CWorkerManager& operator=(const CWorkerManager&) = delete;

    void work() override;
    int32_t getInterval() override { return m_interval; }
    void added(IWorkerManager* manager) override;
    void removed(IWorkerManager* manager) override;

    void addFrailWorker(IWorker* worker) override;
    void addWorker(IWorker* worker) override;
    void removeWorker(IWorker* worker) override;
    void intervalChanged(IWorker* worker) override;

    // Recomputes the tick interval and tells the managers that hold this one.
    virtual void updateInterval();

    int32_t getWorkerCount() const { return int32_t(m_workers.size()); }
    // A counted reference to the worker at the index (0 = first added), or null.
    P<IWorker> getWorker(int32_t index) const {
        if (index < 0 || index >= getWorkerCount()) return nullptr;
        return P<IWorker>::share(m_workers[std::size_t(index)].get());
    }

    // 1 when either is 0; else Euclid's remainder loop.
    static int32_t greatestCommonDivisor(int32_t a, int32_t b);

private:
    void append(IWorker* worker, bool counted);

    std::vector<PFrail<IWorker>> m_workers;
    std::vector<PFrail<IWorkerManager>> m_managers;
    int32_t m_interval = 0;
};

}  // namespace vesk
