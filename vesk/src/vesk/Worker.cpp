/*
 * Keeps a list of workers, runs them all on each tick and derives from their wishes the interval
 * at which it wants to be ticked. Since a manager is itself a worker, managers nest: adding,
 * removing or changing a worker recomputes the interval here, then passes the news up to each
 * holding manager, which recomputes its own.
 */
#include "vesk/Worker.h"

#include <cstddef>
#include <utility>

namespace vesk {

CWorkerManager::~CWorkerManager() {
    // Entries are moved out one by one so that a worker may still reach this manager while told.
    for (std::size_t i = m_workers.size(); i-- > 0;) {
        if (i >= m_workers.size()) continue;
        if (IWorker* worker = m_workers[i].get()) worker->removed(this);
    }
    m_interval = 0;
    // Counted workers are released when these locals go, by which time the member lists are
    // already empty.
    std::vector<PFrail<IWorker>> workers = std::move(m_workers);
    std::vector<PFrail<IWorkerManager>> managers = std::move(m_managers);
}

int32_t CWorkerManager::greatestCommonDivisor(int32_t a, int32_t b) {
    if (a == 0 || b == 0) return 1;
    if (a < 0) a = -a;
    if (b < 0) b = -b;
    while (b != 0) {
        int32_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}

void CWorkerManager::work() {
    // Walks backwards and rechecks the index because work may shrink the list: if the worker at 2
    // of three removes two entries, index 1 is skipped and 0 still runs.
    for (std::size_t i = m_workers.size(); i-- > 0;) {
        if (i >= m_workers.size()) continue;
        // The extra reference keeps a worker alive until its work returns, even if it removes
        // itself.
        P<IWorker> worker = P<IWorker>::share(m_workers[i].get());
        if (worker) worker->work();
    }
}

// Held uncounted, so a nested manager does not keep its parent alive.
void CWorkerManager::added(IWorkerManager* manager) { m_managers.emplace_back(manager, false); }

void CWorkerManager::removed(IWorkerManager* manager) {
    for (auto it = m_managers.begin(); it != m_managers.end(); ++it)
        if (it->get() == manager) {
            m_managers.erase(it);
            return;
        }
}

void CWorkerManager::append(IWorker* worker, bool counted) {
    if (!worker) return;
    m_workers.emplace_back(worker, counted);
    updateInterval();
    worker->added(this);
}

void CWorkerManager::addFrailWorker(IWorker* worker) { append(worker, false); }

void CWorkerManager::addWorker(IWorker* worker) { append(worker, true); }

void CWorkerManager::removeWorker(IWorker* worker) {
    if (!worker) return;
    worker->removed(this);
    // A counted entry may hold the last reference: it goes only after the interval is recomputed.
    PFrail<IWorker> entry;
    for (auto it = m_workers.begin(); it != m_workers.end(); ++it)
        if (it->get() == worker) {
            entry = std::move(*it);
            m_workers.erase(it);
            break;
        }
    updateInterval();
}

void CWorkerManager::intervalChanged(IWorker*) { updateInterval(); }

void CWorkerManager::updateInterval() {
    m_interval = 0;
    for (std::size_t i = 0; i < m_workers.size(); ++i) {
        IWorker* worker = m_workers[i].get();
        if (!worker) continue;
        int32_t wish = worker->getInterval();
        if (wish == 0) continue;
        // Wishes of 40, 60 and 25 give 40, then 20, then 5.
        m_interval = m_interval == 0 ? wish : greatestCommonDivisor(wish, m_interval);
        // Nothing divides 1 further, so the remaining wishes cannot matter.
        if (m_interval < 2) {
            m_interval = 1;
            break;
        }
    }
    for (std::size_t i = m_managers.size(); i-- > 0;) {
        if (i >= m_managers.size()) continue;
        if (IWorkerManager* manager = m_managers[i].get()) manager->intervalChanged(this);
    }
}

}  // namespace vesk
