/*
 * Carries out composite edits and keeps the line of edits that can be undone and redone. In the
 * history, m_index names the last edit in force, -1 when there is none, and the entries after it
 * wait for redo; add executes an edit, drops those entries and makes the new one current.
 */
#include "graphics/components/Operation.h"

namespace graphics::components {

bool COperationStack::execute() {
    for (size_t i = 0; i < m_operations.size(); ++i) {
        if (m_operations[i]->execute()) continue;
        // If child 2 fails, child 1 and then child 0 are undone; the failing child is not, so it
        // has to clean up after itself.
        for (size_t j = i; j-- > 0;) m_operations[j]->undo();
        return false;
    }
    return true;
}

void COperationStack::undo() {
    for (size_t i = m_operations.size(); i-- > 0;) m_operations[i]->undo();
}

bool COperationHistory::add(COperation* operation) {
    if (!operation || !operation->execute()) return false;
    while (m_index < int(m_operations.size()) - 1) m_operations.pop_back();
    // Checked before the append: the history holds up to limit + 1 entries.
    while (int(m_operations.size()) > m_limit && !m_operations.empty()) m_operations.erase(m_operations.begin());
    const vesk::P<COperation> kept = vesk::P<COperation>::share(operation);
    if (m_operations.empty()) {
        m_operations.push_back(kept);
    } else if (operation->mergesWith(m_operations.back().get())) {
        m_operations.back() = kept;
    } else {
        m_operations.push_back(kept);
    }
    m_index = int(m_operations.size()) - 1;
    return true;
}

void COperationHistory::undo() {
    if (!canUndo()) return;
    // The local reference keeps the operation alive should its undo change the history.
    const vesk::P<COperation> op = m_operations[size_t(m_index)];
    --m_index;
    op->undo();
}

bool COperationHistory::redo() {
    if (!canRedo()) return false;
    ++m_index;
    const vesk::P<COperation> op = m_operations[size_t(m_index)];
    return op->execute();
}

vesk::P<COperation> COperationHistory::getUndoOperation() const {
    return m_index >= 0 ? m_operations[size_t(m_index)] : vesk::P<COperation>();
}

vesk::P<COperation> COperationHistory::getRedoOperation() const {
    return canRedo() ? m_operations[size_t(m_index + 1)] : vesk::P<COperation>();
}

void COperationHistory::clear() {
    m_index = -1;
    std::vector<vesk::P<COperation>> dropped;
    dropped.swap(m_operations);
    for (auto& op : dropped) op = nullptr;  // first to last
}

vesk::P<COperationHistory> createOperationHistory() { return vesk::create<COperationHistory>(); }

}  // namespace graphics::components
