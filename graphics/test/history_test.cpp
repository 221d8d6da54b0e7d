// The undo history and composite operations: bounds, redo tails, failures and the order children run in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/components/Operation.h"

using namespace graphics::components;

namespace {

// Writes "+name" on execute and "-name" on undo into a shared journal.
class CProbe : public COperation {
public:
    // The journal is kept by reference, so it has to outlive the probe. The tests here declare it
    // before the history and the probes for that reason.
    CProbe(const std::string& name, std::vector<std::string>& journal, bool succeeds = true)
        : COperation(wxString(name)), m_tag(name), m_journal(journal), m_succeeds(succeeds) {}
    // The entry is written before the result is returned, so a failing probe still leaves its "+"
    // line. That lets a test tell an operation that ran and failed from one that did not run.
    bool execute() override {
        m_journal.push_back("+" + m_tag);
        return m_succeeds;
    }
    void undo() override { m_journal.push_back("-" + m_tag); }
    void setSucceeds(bool on) { m_succeeds = on; }

private:
    std::string m_tag;
    std::vector<std::string>& m_journal;
    bool m_succeeds;
};

vesk::P<CProbe> probe(const std::string& name, std::vector<std::string>& journal, bool succeeds = true) {
    return vesk::create<CProbe>(name, journal, succeeds);
}

// One row of the table test. The index names the last executed entry and is -1 when everything is
// undone, so redo is possible while index + 1 is below the count: five adds and two undos give
// count 5 and index 2.
struct HistoryCase {
    const char* what;
    int adds;      // operations added, all succeeding
    int undos;     // undone afterwards
    bool addFailing;
    bool addAfter;  // one more succeeding add at the end
    int count, index;
    bool canUndo, canRedo;
};

TEST(History, Table) {
    // The third row traced: five adds end at index 4, two undos bring it to 2, and the next add
    // drops entries 3 and 4 and lands at index 3, which leaves a count of 4.
    const HistoryCase cases[] = {
        {"one add", 1, 0, false, false, 1, 0, true, false},
        {"the twelfth add to 11 keeps 11", 12, 0, false, false, 11, 10, true, false},
        {"two undos then an add drops the tail", 5, 2, false, true, 4, 3, true, false},
        {"a failing add keeps the redo tail", 5, 2, true, false, 5, 2, true, true},
        {"everything undone", 3, 3, false, false, 3, -1, false, true},
    };
    for (const auto& c : cases) {
        std::vector<std::string> journal;
        auto history = createOperationHistory();
        // The probe is a temporary that dies at the end of the statement, so the history must hold
        // its own reference for the later undo to reach it.
        for (int i = 0; i < c.adds; ++i) ASSERT_TRUE(history->add(probe("op" + std::to_string(i), journal).get()));
        for (int i = 0; i < c.undos; ++i) history->undo();
        if (c.addAfter) history->add(probe("after", journal).get());
        // A failing operation runs but must not enter the history, and it must not cut the redo
        // tail either. Dropping the tail before the result is known would break this row.
        if (c.addFailing) { EXPECT_FALSE(history->add(probe("fails", journal, false).get())) << c.what; }
        EXPECT_EQ(history->getCount(), c.count) << c.what;
        EXPECT_EQ(history->getIndex(), c.index) << c.what;
        EXPECT_EQ(history->canUndo(), c.canUndo) << c.what;
        EXPECT_EQ(history->canRedo(), c.canRedo) << c.what;
    }
}

TEST(History, TheOldestEntryGoesFirstAndTheLimitCanChange) {
    std::vector<std::string> journal;
    auto history = createOperationHistory();
    for (int i = 0; i < 12; ++i) history->add(probe("op" + std::to_string(i), journal).get());
    int undone = 0;
    // Undoing until nothing is left counts the entries the history really held, without relying on
    // getCount.
    while (history->canUndo()) {
        history->undo();
        ++undone;
    }
    EXPECT_EQ(undone, 11);
    EXPECT_EQ(journal.back(), "-op1");  // op0 fell off
    history->clear();
    // A limit of 20 holds 21 entries, as the last expectation shows, so the count may exceed the
    // limit by one.
    history->setLimit(20);
    for (int i = 0; i < 25; ++i) history->add(probe("n", journal).get());
    EXPECT_EQ(history->getCount(), 21);
}

TEST(History, UndoAndRedoWalkTheEntriesAndAFailingRedoStillAdvances) {
    std::vector<std::string> journal;
    auto history = createOperationHistory();
    EXPECT_FALSE(history->getUndoOperation());
    EXPECT_FALSE(history->getRedoOperation());
    auto a = probe("a", journal), b = probe("b", journal);
    history->add(a.get());
    history->add(b.get());
    EXPECT_EQ(history->getUndoOperation()->getName(), "b");
    EXPECT_FALSE(history->getRedoOperation());
    history->undo();
    EXPECT_EQ(history->getRedoOperation()->getName(), "b");
    // The probe succeeded when it was added, so it is in the history, and it fails from here on.
    // The redo reports false yet moves the index from 0 to 1, so a second redo has nothing to run.
    b->setSucceeds(false);
    EXPECT_FALSE(history->redo());
    EXPECT_EQ(history->getIndex(), 1);
    EXPECT_FALSE(history->redo());  // nothing left to redo: nothing runs
    EXPECT_EQ(journal, (std::vector<std::string>{"+a", "+b", "-b", "+b"}));
}

TEST(History, ClearUndoesNothing) {
    std::vector<std::string> journal;
    auto history = createOperationHistory();
    for (int i = 0; i < 3; ++i) history->add(probe("op", journal).get());
    history->undo();
    // Emptying the journal first means that anything found in it afterwards was written by clear
    // or by the undo on the empty history.
    journal.clear();
    history->clear();
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(history->canUndo());
    EXPECT_FALSE(history->canRedo());
    history->undo();
    EXPECT_TRUE(journal.empty());
}

TEST(History, AStackRollsBackBeforeAFailingChildAndRunsChildrenInOpposingOrders) {
    std::vector<std::string> journal;
    auto failing = vesk::create<COperationStack>("three");
    // The second child fails, so the stack undoes the first and reports false. The failing child
    // itself is not undone and the third does not run, which gives "+1", "+2", "-1" and no history
    // entry.
    failing->add(probe("1", journal));
    failing->add(probe("2", journal, false));
    failing->add(probe("3", journal));
    auto history = createOperationHistory();
    EXPECT_FALSE(history->add(failing.get()));
    EXPECT_EQ(journal, (std::vector<std::string>{"+1", "+2", "-1"}));
    EXPECT_EQ(history->getCount(), 0);
    EXPECT_EQ(failing->getType(), COperation::kStack);

    journal.clear();
    auto stack = vesk::create<COperationStack>("ok");
    for (const char* n : {"a", "b", "c"}) stack->add(probe(n, journal));
    ASSERT_TRUE(history->add(stack.get()));
    history->undo();
    history->redo();
    EXPECT_EQ(journal, (std::vector<std::string>{"+a", "+b", "+c", "-c", "-b", "-a", "+a", "+b", "+c"}));
    EXPECT_TRUE(vesk::create<COperationStack>("empty")->execute());
}

// An operation that merges takes the place of the last entry without undoing it.
class CMerging : public CProbe {
public:
    using CProbe::CProbe;
    // The argument is ignored, so this operation merges with whatever entry comes before it.
    bool mergesWith(COperation*) override { return true; }
};

TEST(History, AMergingOperationReplacesTheLastEntry) {
    std::vector<std::string> journal;
    auto history = createOperationHistory();
    history->add(probe("a", journal).get());
    history->add(vesk::create<CMerging>("m", journal).get());
    // The merged operation did run, as "+m" shows, but the count stays at 1 and the next undo
    // would reach "m" and no longer "a".
    EXPECT_EQ(history->getCount(), 1);
    EXPECT_EQ(history->getUndoOperation()->getName(), "m");
    EXPECT_EQ(journal, (std::vector<std::string>{"+a", "+m"}));
}

}  // namespace
