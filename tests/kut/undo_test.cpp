/*
 * Exercises kutUndoMgr as a fixed-capacity history that owns its records. Records are deleted on
 * overflow, when a new add drops the redo branch, on clear or resize, and at destruction. The test
 * records write into a journal, so each check can read back the order of undo, redo and free
 * events. Function mode runs each record's own undo and redo. State mode restores snapshots
 * instead, and a derived manager supplies an initial record that captures the present state so the
 * last undo can be redone.
 */
#include "kutUndoMgr.h"

#include <gtest/gtest.h>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// What the records did, in order.
struct journal {
    std::vector<std::string> events;
    // Joins the events with single spaces and clears them, so each check sees only what happened
    // since the previous take.
    std::string take()
    {
        std::string s;
        for (const std::string& e : events)
            s += (s.empty() ? "" : " ") + e;
        events.clear();
        return s;
    }
};

struct edit : kutUndoEntry {
    edit(journal& j, std::string name) : j(&j), name(std::move(name)) {}
    // Logging in the destructor lets the tests see exactly when the manager deletes a record.
    ~edit() override { j->events.push_back("free " + name); }
    void undo() override { j->events.push_back("undo " + name); }
    void redo() override { j->events.push_back("redo " + name); }
    journal* j;
    std::string name;
};

edit* newEdit(journal& j, int n)
{
    return new edit(j, "e" + std::to_string(n));
}

// Every undo or redo until one fails; the number that succeeded.
int undoAll(kutUndoMgr& m)
{
    int n = 0;
    // Stops at the first failed undo, so the count equals the number of records that could be
    // undone.
    while (m.undo())
        ++n;
    return n;
}

} // namespace

TEST(KutUndoMgr, KeepsAtMostCapacityRecords)
{
    journal j;
    kutUndoMgr m(kutUndoMgr::FUNCTION, 32);
    for (int i = 0; i < 40; ++i)
        m.add(newEdit(j, i));
    // Forty adds into 32 slots push out the eight oldest records, e0 to e7, in order.
    EXPECT_EQ(j.take(), "free e0 free e1 free e2 free e3 free e4 free e5 free e6 free e7");
    EXPECT_EQ(static_cast<edit*>(m.getLast())->name, "e39");
    EXPECT_EQ(undoAll(m), 32);
    // After 32 undos the current record is e8, the oldest one that survived.
    EXPECT_EQ(static_cast<edit*>(m.getCurrent())->name, "e8");
}

TEST(KutUndoMgr, AddAfterUndoDropsTheRedoBranch)
{
    journal j;
    {
        kutUndoMgr m(kutUndoMgr::FUNCTION, 4);
        for (int i = 0; i < 3; ++i)
            m.add(newEdit(j, i));
        ASSERT_TRUE(m.undo());
        ASSERT_TRUE(m.undo());
        // After undoing e2 and e1, only e0 remains before the undo position.
        EXPECT_EQ(static_cast<edit*>(m.getLast())->name, "e0");
        j.take();
        m.add(newEdit(j, 3)); // overwrites e1's slot: e1 goes at once
        EXPECT_EQ(j.take(), "free e1");
        EXPECT_FALSE(m.redo());
        m.add(newEdit(j, 4)); // e2's slot is reused
        EXPECT_EQ(j.take(), "free e2");
        // The history is now e0, e3, e4, and all three can be undone.
        EXPECT_EQ(undoAll(m), 3);
        EXPECT_EQ(j.take(), "undo e4 undo e3 undo e0");
        m.add(newEdit(j, 5));
        // Adding after everything was undone drops e0 as the redo branch.
        EXPECT_EQ(j.take(), "free e0");
        m.clear(); // releases e3, e4 and e5, which were still in their slots
        EXPECT_EQ(j.events.size(), 3u);
        j.take();
        EXPECT_FALSE(m.undo());
        m.add(newEdit(j, 6));
    }
    EXPECT_EQ(j.take(), "free e6"); // at destruction
}

TEST(KutUndoMgr, FunctionModeRunsTheRecordsOwnSteps)
{
    journal j;
    kutUndoMgr m;
    EXPECT_FALSE(m.undo());
    EXPECT_FALSE(m.redo());
    EXPECT_EQ(m.getLast(), nullptr);
    m.add(newEdit(j, 0));
    m.add(newEdit(j, 1));
    EXPECT_TRUE(m.undo());
    EXPECT_TRUE(m.redo());
    EXPECT_FALSE(m.redo());
    EXPECT_TRUE(m.undo());
    EXPECT_TRUE(m.undo());
    EXPECT_FALSE(m.undo());
    EXPECT_TRUE(m.redo());
    EXPECT_EQ(j.take(), "undo e1 redo e1 undo e1 undo e0 redo e0");
    m.add(nullptr); // ignored: nothing to run later
    EXPECT_EQ(static_cast<edit*>(m.getLast())->name, "e0");
}

TEST(KutUndoMgr, TheChangeCountGrowsWithEveryAddAndEveryStepThatRan)
{
    journal j;
    kutUndoMgr m(kutUndoMgr::FUNCTION, 2);
    EXPECT_EQ(m.getChangeCount(), 0u);
    EXPECT_FALSE(m.undo());
    m.add(nullptr);
    EXPECT_EQ(m.getChangeCount(), 0u) << "nothing happened";
    for (int i = 0; i < 3; ++i) // the third drops the first: still a change
        m.add(newEdit(j, i));
    EXPECT_EQ(m.getChangeCount(), 3u);
    EXPECT_EQ(undoAll(m), 2);
    // Each successful undo counts as a change: 3 adds plus 2 undos gives 5.
    EXPECT_EQ(m.getChangeCount(), 5u);
    EXPECT_TRUE(m.redo());
    EXPECT_EQ(m.getChangeCount(), 6u) << "back where it stood after 3, yet changed since then";
    m.clear();
    m.resize(4);
    EXPECT_EQ(m.getChangeCount(), 6u) << "emptying is no edit";
}

TEST(KutUndoMgr, CapacityBelowOneIsOne)
{
    journal j;
    // A capacity of 0 behaves as one slot, so adding e1 frees e0.
    kutUndoMgr m(kutUndoMgr::FUNCTION, 0);
    m.add(newEdit(j, 0));
    m.add(newEdit(j, 1));
    EXPECT_EQ(j.take(), "free e0");
    EXPECT_EQ(undoAll(m), 1);
    m.resize(-5); // still one slot: keeps the history
    EXPECT_TRUE(m.redo());
    m.resize(2); // another capacity empties it
    EXPECT_EQ(j.take(), "undo e1 redo e1 free e1");
    EXPECT_FALSE(m.undo());
    m.add(newEdit(j, 2));
    m.add(newEdit(j, 3));
    EXPECT_EQ(undoAll(m), 2);
    // The manager deletes the records it holds, so copying it must not compile.
    static_assert(!std::is_copy_constructible<kutUndoMgr>::value, "a copy would release records twice");
    static_assert(!std::is_copy_assignable<kutUndoMgr>::value, "a copy would release records twice");
}

namespace {

// State mode over one int: each record keeps the value from before an edit.
struct snapshot : kutStateUndo {
    // The record keeps the value the state had when it was created.
    explicit snapshot(int& state) : state(&state), value(state) {}
    void undo() override { *state = value; }
    // The manager calls this on the initial record before undoing; the counter shows how often
    // that happens.
    void capture() override
    {
        value = *state;
        ++captures;
    }
    int* state;
    int value;
    int captures = 0;
};

struct stateMgr : kutUndoMgr {
    explicit stateMgr(int& state, ManageType mode = STATE) : kutUndoMgr(mode, 32), state(&state) {}
    void allocateInitialState() override
    {
        ++allocations;
        // Hands the manager the record it uses to capture the present state.
        setInitial(new snapshot(*state));
    }
    int* state;
    int allocations = 0;
};

} // namespace

TEST(KutUndoMgr, StateModeRedoesTheLastUndoFromTheInitialRecord)
{
    int state = 0;
    stateMgr m(state);
    // The snapshots hold 0, 10 and 20, and the state ends at 30.
    for (int edit = 0; edit < 3; ++edit) {
        m.add(new snapshot(state)); // the state before the edit
        state = 10 * (edit + 1);
    }
    // Trace: the first undo captures 30 into the initial record and restores 20. The second undo
    // restores 10. The first redo restores 20 from the next record, and the second restores the
    // captured 30.
    const int expected[] = {20, 10, 20, 30};
    ASSERT_TRUE(m.undo());
    EXPECT_EQ(state, expected[0]);
    ASSERT_TRUE(m.undo());
    EXPECT_EQ(state, expected[1]);
    ASSERT_TRUE(m.redo());
    EXPECT_EQ(state, expected[2]);
    ASSERT_TRUE(m.redo());
    EXPECT_EQ(state, expected[3]);
    EXPECT_FALSE(m.redo());
    // A full undo and redo round trip allocates and captures the initial record only once.
    EXPECT_EQ(m.allocations, 1);
    EXPECT_EQ(static_cast<snapshot*>(m.getInitial())->captures, 1);

    // The first undo after a new edit captures the present state again.
    m.add(new snapshot(state));
    state = 40;
    // The four snapshots hold 0, 10, 20 and 30, so undoing them all returns the state to 0 and
    // captures 40 a second time.
    EXPECT_EQ(undoAll(m), 4);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(m.allocations, 1);
    EXPECT_EQ(static_cast<snapshot*>(m.getInitial())->captures, 2);
    while (m.redo()) {
    }
    EXPECT_EQ(state, 40);
}

TEST(KutUndoMgr, EveryModeButFunctionIsStateMode)
{
    // The stored history may name any mode value; only 1 means function mode.
    int state = 0;
    // Mode 7 is not FUNCTION, so the snapshot restore path is used.
    stateMgr m(state, static_cast<kutUndoMgr::ManageType>(7));
    m.add(new snapshot(state));
    state = 1;
    ASSERT_TRUE(m.undo());
    EXPECT_EQ(state, 0);
    EXPECT_EQ(m.allocations, 1);
    ASSERT_TRUE(m.redo());
    EXPECT_EQ(state, 1);
}

TEST(KutUndoMgr, StateModeWithoutInitialRecordCannotUndo)
{
    int state = 1;
    // The plain manager supplies no initial record here, so the undo fails and the state stays at
    // 2.
    kutUndoMgr m(kutUndoMgr::STATE);
    m.add(new snapshot(state));
    state = 2;
    EXPECT_FALSE(m.undo());
    EXPECT_EQ(state, 2);
    EXPECT_EQ(m.getInitial(), nullptr);
}
