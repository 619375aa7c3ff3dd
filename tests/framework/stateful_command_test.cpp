// Stateful commands, the undo history and the add-delete command in the process: the states a command starts
// with, its input and points, its messages, its lists and the history's stacks, flags and ownership.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "database/MObject.h"
#include "framework/CmdFeedback.h"
#include "framework/KdrDoc.h"
#include "framework/ObjAddDelete.h"
#include "framework/SelectionMan.h"
#include "framework/StatefulCmd.h"
#include "framework/UndoRedoHistory.h"
#include "kernel/foundation/array.h"

namespace {

// Collects what the stateful commands show while it lives.
struct Messages {
    // Texts are kept in order of arrival, so a test can compare the whole sequence and not just
    // the presence of a message.
    std::vector<std::wstring> texts;
    StatefulMessageObserver previous;
    // Installing returns the observer that was there before, which the destructor puts back. The
    // address of this object goes along as context, so the object must stay where it is while
    // installed.
    Messages() { previous = CStatefulCmd::SetMessageObserver(&Messages::seen, this); }
    ~Messages() { CStatefulCmd::SetMessageObserver(previous, nullptr); }
    // Static because the observer is a plain function pointer; the context brings the object back.
    // The text is copied into a wstring, so it does not depend on the CString after the call.
    static void seen(void* context, const CString& text)
    {
        static_cast<Messages*>(context)->texts.emplace_back(static_cast<const wchar_t*>(text));
    }
};

// A stateful command that counts its hooks and its deletion.
class Probe : public CStatefulCmd {
public:
    int finished = 0, commits = 0, commitFailures = 0, removals = 0;
    // Optional counter that belongs to the test. It lies outside the command because it is read
    // after the command is gone; null means the deletion is not counted.
    int* deleted = nullptr;
    ~Probe() override
    {
        if (deleted) ++*deleted;
    }
    void Finish() override { ++finished; }
    int OnPointCommit(int) override
    {
        ++commits;
        return 0;
    }
    void OnCommitFailed(int) override { ++commitFailures; }
    void OnPointRemoved() override { ++removals; }
};

TEST(StatefulCmd, StartsWithSevenIdleStatesAndItsKinds)
{
    Probe command;
    EXPECT_EQ(command.GetCommandKind(), 5);
    EXPECT_EQ(command.GetStyle(), 0);
    EXPECT_EQ(command.GetSubKind(), 0);
    EXPECT_EQ(command.GetInputCount(), 2);
    EXPECT_EQ(command.GetUndoState(), 1);
    EXPECT_EQ(command.GetCurrentState(), 0);
    // The count is 0 although the loop below reads STATEFUL_STATE_COUNT states: the states exist
    // from construction, the count is kept apart from them.
    EXPECT_EQ(command.GetStateCount(), 0);
    EXPECT_EQ(command.GetDocument(), CKdrDoc::GetInstance());
    EXPECT_EQ(command.Clone(), nullptr);
    for (int i = 0; i < STATEFUL_STATE_COUNT; ++i) {
        SCOPED_TRACE(i);
        CmdState& state = command.GetState(i);
        EXPECT_EQ(state.index, i);
        EXPECT_EQ(state.active, -1);
        // The states are chained by index without wrapping: state 0 has -1 before it, and the last
        // state's next is STATEFUL_STATE_COUNT, one past the end.
        EXPECT_EQ(state.previous, i - 1);
        EXPECT_EQ(state.next, i + 1);
        EXPECT_EQ(state.selectionKind, 2);
        EXPECT_EQ(state.selectionCount, -1);
        EXPECT_EQ(state.promptInts[0], 0);
        EXPECT_EQ(state.promptInts[1], 1);
        EXPECT_EQ(state.feedback, nullptr);
    }
    ElemArray* points = command.GetPickedPoints();
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->capacity, 50);
    EXPECT_EQ(points->growStep, 50);
    // Values no command would supply, so the check below shows that asking for a last point when
    // there is none returns 0 and leaves the caller's point alone.
    Point3 untouched{7, 8, 9};
    EXPECT_EQ(command.GetLastPoint(&untouched), 0);
    EXPECT_EQ(untouched.x, 7);
    // Ending a stateful command finishes it and keeps it.
    command.EndCommand();
    EXPECT_EQ(command.finished, 1);
}

TEST(StatefulCmd, PointInputIsPickedOrSelectedAndMouseMovesLeaveNoPoint)
{
    struct Case {
        const char* name;
        int selecting, blocking;
        bool manager;
        int commits, undoState;
    };
    // A point starts a selection when the state is selecting and not blocked; otherwise it is
    // committed and the undo state goes from 1 to 2. In the last case 1 && !1 gives no selection,
    // hence one commit even with a manager.
    const Case cases[] = {
        {"plain point", 0, 0, false, 1, 2},
        {"selecting without a manager", 1, 0, false, 0, 1},
        {"selecting with a manager", 1, 0, true, 0, 1},
        {"selection blocked", 1, 1, true, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe command;
        CSelectionMan manager(nullptr);
        if (c.manager) command.SetSelectionMan(&manager);
        command.GetState(0).selecting = c.selecting;
        command.GetState(0).blockSelection = c.blocking;
        // The state takes over the feedback, so the test does not delete it.
        command.GetState(0).feedback = new CCmdFeedback();
        command.OnPointInput(3, 4, 5, 6, Point3{1.5, -2, 0.25});
        EXPECT_TRUE(command.GetState(0).pointsReceived);
        EXPECT_TRUE(command.GetState(0).feedback->IsActive());
        // The manager plays no part in this flag: the second case has none and still expects the
        // selection to be marked as started.
        EXPECT_EQ(command.GetState(0).selectionStarted, c.selecting && !c.blocking);
        EXPECT_EQ(command.commits, c.commits);
        EXPECT_EQ(command.GetUndoState(), c.undoState);
        // The point is stored in all four cases, also where it began a selection and nothing was
        // committed.
        EXPECT_EQ(command.GetPointCount(), 1);
        Point3 last{};
        ASSERT_EQ(command.GetLastPoint(&last), 1);
        EXPECT_EQ(last.x, 1.5);
        EXPECT_EQ(last.y, -2);
        EXPECT_EQ(last.z, 0.25);
        EXPECT_EQ(command.GetInputCount(), 3);

        // The moving point stands at the end only during the move: the count reached one more, then went back.
        for (bool continuous : {false, true}) {
            command.SetContinuousInput(continuous);
            command.OnMouseMove(0, 0, 0, 0, Point3{9, 9, 9});
            EXPECT_EQ(command.GetPointCount(), 1);
            // One picked point plus the moving one makes 2. The mark does not drop when the moving
            // point is taken off, and the second round reuses the same slot, so it stays 2.
            EXPECT_EQ(command.GetPickedPoints()->highWater, 2);
            ASSERT_EQ(command.GetLastPoint(&last), 1);
            EXPECT_EQ(last.x, 1.5);
        }
    }
}

TEST(StatefulCmd, UndoingAPointRemovesItOnlyWhenTheStateReceivedPoints)
{
    Probe command;
    command.OnUndoPoint(0, 0);
    // The hook runs even though there was no point to remove, so an override cannot take a call as
    // proof that a point went.
    EXPECT_EQ(command.removals, 1);
    command.OnPointInput(0, 0, 0, 0, Point3{1, 0, 0});
    command.OnPointInput(0, 0, 0, 0, Point3{2, 0, 0});
    command.OnUndoPoint(0, 0);
    // One earlier call plus this one. Of the points with x 1 and 2 the later is taken off, leaving
    // x 1.
    EXPECT_EQ(command.removals, 2);
    ASSERT_EQ(command.GetPointCount(), 1);
    Point3 last{};
    command.GetLastPoint(&last);
    EXPECT_EQ(last.x, 1);
    // Cleared by hand while one point is still stored: the removal goes by this flag and not by
    // the number of points, so the count stays 1.
    command.GetState(0).pointsReceived = false;
    command.OnUndoPoint(0, 0);
    EXPECT_EQ(command.GetPointCount(), 1);
}

TEST(StatefulCmd, AValueIsKeptAndHandedOnWithThePickedPoints)
{
    struct Valued : CStatefulCmd {
        ElemArray* seen = nullptr;
        int OnValue(double, ElemArray* points, int count) override
        {
            seen = points;
            // Returning a multiple of the count proves two things at once: 4 reached the hook, and
            // its result 40 came back through OnValueInput.
            return count * 10;
        }
    } command;
    // Passed as the input's pointer just to show that the hook does not get it; the hook receives
    // the command's own array of picked points.
    int unrelated = 0;
    EXPECT_EQ(command.OnValueInput(2.5, &unrelated, 4), 40);
    EXPECT_EQ(command.seen, command.GetPickedPoints());
    EXPECT_EQ(command.GetLastValue(), 2.5);
    EXPECT_EQ(command.GetPickCounter(), 4);
}

TEST(StatefulCmd, MessagesOfStepsPromptsAndTermination)
{
    Messages messages;
    // Declared outside the block, since the command's destructor writes to it at the closing
    // brace.
    int deleted = 0;
    {
        Probe command;
        command.deleted = &deleted;
        command.GetState(0).name = L"Base";
        command.GetState(0).prompt = L"pick a curve";
        command.NextStep(false);
        command.PromptState();
        command.PromptWithText(CString(L"other"));
        EXPECT_EQ(command.finished, 0); // the state is active (-1): prompts do not finish it
        // With active at 0 the same prompt still shows its text but also finishes the command,
        // which it did not do at -1.
        command.GetState(0).active = 0;
        command.PromptState();
        EXPECT_EQ(command.finished, 1);
        // Set for the destructor: a command going away with its state at 1 reports its
        // termination, while the quiet one below, at 0, says nothing.
        command.GetState(0).active = 1;
    }
    EXPECT_EQ(deleted, 1);
    // The prefixes (62425, 62359) are not in the plug-in's table: they load empty.
    EXPECT_EQ(messages.texts, (std::vector<std::wstring>{L"Base: pick a curve", L"Base: pick a curve", L"Base: other",
                                                         L"Base: pick a curve", L"Command Terminated"}));

    messages.texts.clear();
    {
        Probe quiet;
        quiet.GetState(0).active = 0;
    }
    EXPECT_TRUE(messages.texts.empty());
}

TEST(StatefulCmd, ClearsKeepOrEmptyTheFifthListAndFeedbacksEnd)
{
    Probe command;
    // The lists receive addresses of objects on the stack, so the clearing calls may drop the
    // pointers but must not delete what they point to.
    MObject objects[STATEFUL_LIST_COUNT];
    for (int i = 0; i < STATEFUL_LIST_COUNT; ++i) command.GetList(static_cast<StatefulList>(i)).AddTail(&objects[i]);
    // Gives the pick counter a value other than 0, so that its reset by ClearObjectLists can be
    // seen.
    command.OnValueInput(1.0, nullptr, 3);
    command.ClearObjectLists();
    EXPECT_EQ(command.GetPickCounter(), 0);
    for (int i = 0; i < STATEFUL_LIST_COUNT; ++i)
        EXPECT_EQ(command.GetList(static_cast<StatefulList>(i)).GetCount(), i == STATEFUL_KEPT ? 1 : 0) << i;
    EXPECT_EQ(command.ClearAll(), 0);
    EXPECT_TRUE(command.GetList(STATEFUL_KEPT).IsEmpty());

    // Nothing to commit: false, and Commit reports the failure instead of finishing.
    EXPECT_FALSE(command.CommitObjects(true));
    EXPECT_EQ(command.GetUndoState(), 1);
    // The result is true even though nothing was committed. The failure shows through
    // OnCommitFailed, so a caller cannot tell from the return value.
    EXPECT_TRUE(command.Commit());
    EXPECT_EQ(command.commitFailures, 1);
    EXPECT_EQ(command.finished, 0);

    // The feedback calls reach the current state's feedback; DeleteFeedbacks ends and deletes those of the states
    // counted (none here, the count being 0 after initialisation), and empties the picked points.
    CCmdFeedback* feedback = new CCmdFeedback();
    command.GetState(0).feedback = feedback;
    command.StartFeedback();
    EXPECT_TRUE(feedback->IsActive());
    command.OnInputShow(1, 0);
    EXPECT_TRUE(feedback->IsPending());
    command.OnInputEnd(1, 0);
    EXPECT_FALSE(feedback->IsPending());
    command.ResumeFeedback();
    EXPECT_TRUE(feedback->IsActive());
    command.StopFeedback();
    EXPECT_FALSE(feedback->IsActive());
    command.OnPointInput(0, 0, 0, 0, Point3{1, 1, 1});
    command.DeleteFeedbacks();
    EXPECT_EQ(command.GetPointCount(), 0);
    EXPECT_EQ(command.GetState(0).feedback, feedback); // freed with the command
}

TEST(PartingPlaneCmd, IsAStatefulCommand)
{
    CPartingPlaneCmd command;
    EXPECT_EQ(command.GetCommandKind(), 5);
    // Building a preview with no points picked must work and must not add a point to the command.
    PartingPlanePreview preview{};
    command.BuildPreview(preview);
    EXPECT_EQ(command.GetPointCount(), 0);
}

// ---- The history ----

// A stateful command that records its undo state at Undo and Redo, and its deletion.
class Recorded : public CStatefulCmd {
public:
    // The log is borrowed. The destructor writes to it too, so it must outlive the command and any
    // history that holds the command.
    explicit Recorded(std::vector<std::string>* log, std::string name) : m_log(log), m_name(std::move(name)) {}
    ~Recorded() override { m_log->push_back("delete " + m_name); }
    // Logs the undo state found on entry. This class does not change it, so the 16 and 32 expected
    // below were set by the history before it made the call.
    void Undo() override { m_log->push_back("undo " + m_name + " " + std::to_string(GetUndoState())); }
    void Redo() override { m_log->push_back("redo " + m_name + " " + std::to_string(GetUndoState())); }

private:
    std::vector<std::string>* m_log;
    std::string m_name;
};

// The member order is relied on by the braces in stateOf and by the literals in the tests: undo
// stack, redo stack, undo count, undo flag, redo flag.
struct HistoryState {
    int undo, redo, count;
    bool undoFlag, redoFlag;
};

HistoryState stateOf(const UndoRedoHistory& history)
{
    return {history.GetUndoStackCount(), history.GetRedoStackCount(), history.GetUndoCount(), history.GetUndoFlag(),
            history.GetRedoFlag()};
}

// Compares field by field, so a failure names the value that differs.
void expectState(const UndoRedoHistory& history, HistoryState expected)
{
    const HistoryState got = stateOf(history);
    EXPECT_EQ(got.undo, expected.undo);
    EXPECT_EQ(got.redo, expected.redo);
    EXPECT_EQ(got.count, expected.count);
    EXPECT_EQ(got.undoFlag, expected.undoFlag);
    EXPECT_EQ(got.redoFlag, expected.redoFlag);
}

TEST(UndoRedoHistory, StacksFlagsAndCountsThroughPushUndoRedo)
{
    // Outside the inner block, so that the deletions made by the history's destructor can still be
    // logged and then checked.
    std::vector<std::string> log;
    {
        UndoRedoHistory history;
        EXPECT_EQ(history.GetState(), -1);
        expectState(history, {0, 0, 0, false, false});
        // Undo and Redo on empty stacks return false and change no count or flag.
        EXPECT_FALSE(history.Undo());
        EXPECT_FALSE(history.Redo());
        expectState(history, {0, 0, 0, false, false});

        history.Push(new Recorded(&log, "a"));
        // The redo flag is true with an empty redo stack: the flags are kept on their own and do
        // not mirror whether the stacks hold something.
        expectState(history, {1, 0, 1, true, true});
        ASSERT_TRUE(history.Undo());
        // One command undone: it moved to the redo stack, the undo flag cleared, the count 0.
        expectState(history, {0, 1, 0, false, true});
        ASSERT_TRUE(history.Redo());
        expectState(history, {1, 0, 1, true, false});
        ASSERT_TRUE(history.Undo());
        // A push after an undo drops the undone command (deleted) and leaves both flags true.
        history.Push(new Recorded(&log, "b"));
        expectState(history, {1, 0, 1, true, true});
        history.Push(new Recorded(&log, "c"));
        ASSERT_TRUE(history.Undo());
        // Unlike the undo of a alone, the undo flag stays true here, because b is still on the
        // undo stack.
        expectState(history, {1, 1, 1, true, true});
        EXPECT_EQ(log, (std::vector<std::string>{"undo a 16", "redo a 32", "undo a 16", "delete a", "undo c 16"}));
        log.clear();
    }
    // What the history held when it went is deleted once each.
    std::sort(log.begin(), log.end());
    // At the end b was on the undo stack and c on the redo stack, so both stacks are freed. The
    // sort makes the order of the two deletions irrelevant.
    EXPECT_EQ(log, (std::vector<std::string>{"delete b", "delete c"}));
}

TEST(UndoRedoHistory, ClearsAndDiscardsDeleteEachCommandOnce)
{
    std::vector<std::string> log;
    UndoRedoHistory history;
    // The history owns the command once it is pushed. This pointer is kept to name it to Discard
    // and must not be used after the next push deletes it.
    Recorded* kept = new Recorded(&log, "kept");
    history.Push(kept);
    history.Push(new Recorded(&log, "undone"));
    history.Undo();
    history.ClearRedo();
    EXPECT_EQ(log, (std::vector<std::string>{"undo undone 16", "delete undone"}));
    // Emptying the redo stack does not clear its flag; ClearUndo below leaves the undo flag true
    // in the same way.
    EXPECT_TRUE(history.GetRedoFlag());

    // A discarded command that is also on the undo stack goes once, at the next push, and leaves the stack.
    history.Discard(kept);
    history.Discard(kept);
    // Duplicates are counted as they come and nothing is deleted yet; the push has to sort them
    // out, or kept would be deleted twice.
    EXPECT_EQ(history.GetDiscardedCount(), 2);
    history.Push(new Recorded(&log, "next"));
    EXPECT_EQ(history.GetDiscardedCount(), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "delete kept"), 1);
    // Two entries, kept and next, would remain if the sweep had not also taken kept off the undo
    // stack; the one left is next.
    EXPECT_EQ(history.GetUndoStackCount(), 1);

    history.ClearUndo();
    EXPECT_EQ(history.GetUndoStackCount(), 0);
    EXPECT_TRUE(history.GetUndoFlag());
    EXPECT_EQ(std::count(log.begin(), log.end(), "delete next"), 1);
}

TEST(UndoRedoHistory, PendingWorkByState)
{
    struct Case {
        int state;
        bool withCommand, pending;
    };
    // States 2 and 6 are the ends of the busy range, with 1 and 7 just outside it. The last case
    // is idle at -1 but has a pushed command, which alone makes work pending.
    const Case cases[] = {
        {-1, false, false}, {4, false, true},  {1, false, false}, {2, false, true},
        {6, false, true},   {7, false, false}, {-1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        std::vector<std::string> log;
        UndoRedoHistory history;
        if (c.withCommand) history.Push(new Recorded(&log, "a"));
        history.SetState(c.state);
        EXPECT_EQ(history.IsStateBusy(), c.state >= 2 && c.state <= 6);
        EXPECT_EQ(history.HasPendingWork(), c.pending);
        // Reset brings back the idle state -1 and clears the undo flag, also in the case where a
        // command had set it.
        history.Reset();
        EXPECT_EQ(history.GetState(), -1);
        EXPECT_FALSE(history.GetUndoFlag());
    }
}

TEST(ObjAddDelete, NothingToAddOrDeleteCommitsNothing)
{
    CObList empty(10);
    CObjAddDelete nothing(&empty, nullptr);
    EXPECT_TRUE(nothing.GetFlag());
    EXPECT_EQ(nothing.GetUndoState(), 1); // never committed
    // Null lists and empty lists are refused alike, and neither attempt moves the undo state from
    // its starting value of 1.
    EXPECT_FALSE(nothing.Setup(nullptr, nullptr));
    EXPECT_FALSE(nothing.Setup(&empty, &empty));
    EXPECT_EQ(nothing.GetUndoState(), 1);
}

} // namespace
