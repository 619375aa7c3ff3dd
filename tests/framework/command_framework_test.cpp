// The command framework's pieces on their own: the feedback's states and its shared buffers, the selection
// manager's tables and class, undo records and their processor, the command kinds.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "database/MObject.h"
#include "framework/CmdFeedback.h"
#include "framework/Command.h"
#include "framework/DlgInputCmd.h"
#include "framework/KdrDoc.h"
#include "framework/SelectionMan.h"
#include "framework/UndoRedoObject.h"
#include "kernel/foundation/ring.h"

namespace {

// The number of buffers in the shared chain and the points they hold together.
struct ChainCounts {
    int buffers = 0;
    int points = 0;
};

// Walks the static chain from its head, so the counts cover buffers that every feedback object in
// the process shares. An empty chain gives zero for both.
ChainCounts chainCounts()
{
    ChainCounts counts;
    for (CmdFeedbackBuffer* node = CCmdFeedback::GetBuffers(); node; node = node->next) {
        ++counts.buffers;
        counts.points += ARRCount(node->points);
    }
    return counts;
}

// Puts a point into every shared buffer, as a preview would.
void fillBuffers()
{
    // The assertion in the loop returns only from this helper when an append fails. The calling
    // test goes on, and its point counts then come out wrong as well.
    const Point3 point{1, 2, 3};
    for (CmdFeedbackBuffer* node = CCmdFeedback::GetBuffers(); node; node = node->next)
        ASSERT_EQ(ARRAppend(&point, node->points), 0);
}

// Construction, destruction and growth all act on one static chain, so the test keeps the head
// pointer and compares it after each step to show that the chain is reused, not rebuilt.
TEST(CmdFeedback, ObjectsShareOneChainOfThreeBuffersThatEveryConstructionEmpties)
{
    CCmdFeedback first(7);
    EXPECT_EQ(first.GetMode(), 1);
    EXPECT_EQ(first.GetColor(), 0xFFFFFF);
    EXPECT_EQ(first.GetTag(), 7);
    EXPECT_FALSE(first.IsActive());
    EXPECT_FALSE(first.IsPending());
    CmdFeedbackBuffer* head = CCmdFeedback::GetBuffers();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(chainCounts().buffers, 3);
    // Each element is one Point3, three doubles of 8 bytes.
    EXPECT_EQ(head->points->elemSize, 24);
    EXPECT_EQ(head->points->capacity, 50);
    EXPECT_EQ(head->points->growStep, 50);

    fillBuffers();
    // One point in each of the three buffers.
    EXPECT_EQ(chainCounts().points, 3);
    {
        // The second object is built while the first still lives: its constructor must empty the
        // buffers the first one sees. They are filled again before the scope ends, so that the
        // destructor also has something to clear.
        CCmdFeedback second(0);
        EXPECT_EQ(CCmdFeedback::GetBuffers(), head);
        EXPECT_EQ(chainCounts().buffers, 3);
        EXPECT_EQ(chainCounts().points, 0);
        fillBuffers();
    }
    // The second's destruction cleared the shared buffers but kept the chain.
    EXPECT_EQ(CCmdFeedback::GetBuffers(), head);
    EXPECT_EQ(chainCounts().points, 0);

    // Three or fewer changes nothing; more appends empty buffers, and asking again keeps what is there.
    CCmdFeedback::AddBuffers(2);
    EXPECT_EQ(chainCounts().buffers, 3);
    CCmdFeedback::AddBuffers(5);
    EXPECT_EQ(chainCounts().buffers, 5);
    CCmdFeedback::AddBuffers(4);
    // A request for 4 does not shrink a chain of 5: the argument is a wanted minimum, not a number
    // to add.
    EXPECT_EQ(chainCounts().buffers, 5);
}

// Each case runs its calls on a new feedback object whose mode and buffers were first given marks,
// so a call that clears can be told from one that leaves things alone.
TEST(CmdFeedback, StatesAfterEachCall)
{
    enum Call { Start, Resume, Stop, Reset, PointIn, Show, End };
    struct Case {
        const char* name;
        std::vector<Call> calls;
        // The expected state after the last call; cleared means that no shared buffer holds a
        // point.
        bool active, pending, cleared;
    };
    // The second case shows that pending does not outlive a point: Show makes the object pending,
    // and the points after it turn that into active. Resume and Start both make it active and
    // differ only in whether the buffers survive.
    const Case cases[] = {
        {"a first point makes it active without drawing", {PointIn}, true, false, true},
        {"a second point leaves it active, not pending", {Show, PointIn, PointIn}, true, false, true},
        {"resume keeps the buffers", {Resume}, true, false, false},
        {"start clears", {Start}, true, false, true},
        {"show makes it pending", {Show}, false, true, false},
        {"end after show leaves it idle and empty", {Show, End}, false, false, true},
        {"stop", {Start, Stop}, false, false, true},
        {"reset", {Start, Show, Reset}, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Construction empties what the case before left in the shared chain, so every case starts
        // from the same buffers.
        CCmdFeedback feedback;
        // Any mode but 1 would do, since 1 is what construction and clearing set. The check at the
        // end could not see a reset otherwise.
        feedback.SetMode(5);
        fillBuffers();
        for (Call call : c.calls) {
            switch (call) {
            case Start: feedback.Start(); break;
            case Resume: feedback.Resume(); break;
            case Stop: feedback.Stop(); break;
            case Reset: feedback.Reset(); break;
            case PointIn: feedback.OnPoint(1, 2, Point3{0, 0, 0}); break;
            case Show: feedback.Show(1, 0); break;
            case End: feedback.End(1, 0); break;
            }
        }
        EXPECT_EQ(feedback.IsActive(), c.active);
        EXPECT_EQ(feedback.IsPending(), c.pending);
        EXPECT_EQ(chainCounts().points == 0, c.cleared);
        // Whatever clears also sets the mode back to 1.
        EXPECT_EQ(feedback.GetMode(), c.cleared ? 1 : 5);
    }
}

TEST(SelectionMan, MadeFromItsClassNameWithTheDocumentAndItsFilters)
{
    // The lookup goes by string, so it finds the class only if its runtime class is registered
    // under exactly this name.
    CRuntimeClass* type = CRuntimeClass::FromName("CSelectionMan");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type, RUNTIME_CLASS(CSelectionMan));
    EXPECT_TRUE(type->IsDerivedFrom(RUNTIME_CLASS(CCmdTarget)));
    // The runtime class builds the object through the default constructor and hands it over; the
    // pointer made by the downcast below only borrows it.
    std::unique_ptr<CObject> made(type->CreateObject());
    CSelectionMan* manager = DYNAMIC_DOWNCAST(CSelectionMan, made.get());
    ASSERT_NE(manager, nullptr);
    // No document was passed, so the default constructor itself must have taken the single
    // instance.
    EXPECT_EQ(manager->GetDocument(), CKdrDoc::GetInstance());
    EXPECT_NE(manager->GetObjectRing(), nullptr);
    EXPECT_EQ(manager->GetSelectionState(), -1);

    struct Filter {
        const wchar_t* name;
        // Each filter has one bit of its own. The bits do not rise with the index: the last filter
        // has the lowest, 0x10.
        int mask;
    };
    // Ids the plug-in's string table lacks load empty.
    const Filter filters[] = {{L"Point", 0x20}, {L"", 0x40}, {L"", 0x80}, {L"", 0x100}, {L"", 0x200}, {L"", 0x10}};
    ASSERT_EQ(manager->GetFilterCount(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(manager->GetFilterMask(i), filters[i].mask);
        EXPECT_TRUE(manager->IsFilterEnabled(i));
    }
    // Only the first name is compared, the others being ids without a string.
    EXPECT_EQ(manager->GetFilterName(0), CString(filters[0].name));

    // The five commands and their update handlers are in its map: each is handled.
    for (UINT id : {33029u, 33030u, 33031u, 33032u, 33033u}) {
        SCOPED_TRACE(id);
        // Without a handler info the message is dispatched, so this runs the command's handler
        // itself.
        EXPECT_TRUE(manager->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr));
        // Given a handler info, OnCmdMsg only reports the handler it found and does not call it.
        // That is why the update message can go without a CCmdUI here.
        AFX_CMDHANDLERINFO info{};
        EXPECT_TRUE(manager->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, nullptr, &info));
    }
    // One past the last of the five ids, so the map must not take it.
    EXPECT_FALSE(manager->OnCmdMsg(33034, CN_COMMAND, nullptr, nullptr));
}

TEST(SelectionMan, TheUnitScaleFollowsTheDocumentsUnits)
{
    CKdrDoc* document = CKdrDoc::GetInstance();
    // The document is a single instance shared with the other tests, so its units are kept here
    // and put back at the end. The checks between are EXPECTs, which do not leave the test early.
    const int units = document->m_metricUnits;
    document->m_metricUnits = 1;
    // Each check builds a new manager after the units are set.
    EXPECT_EQ(CSelectionMan(document).GetUnitScale(), 6.0);
    document->m_metricUnits = 0;
    EXPECT_EQ(CSelectionMan(document).GetUnitScale(), 1.0);
    // A manager without a document falls back to the scale 1.0.
    EXPECT_EQ(CSelectionMan(nullptr).GetUnitScale(), 1.0);
    document->m_metricUnits = units;
}

TEST(SelectionMan, SlotMarks)
{
    struct Case {
        const char* name;
        std::vector<int> marked;
        // The expected count is -1 with no mark and 48, the number of slots, with at least one. It
        // is not the number of marked slots: marking 0 and 47 gives 48, not 2.
        int count;
        std::vector<int> ones;
    };
    const Case cases[] = {
        {"none marked", {}, -1, {}},
        {"outside slots ignored", {-1, 48, 100}, -1, {}},
        {"first and last", {0, 47}, 48, {0, 47}},
        {"twice the same", {5, 5, 60}, 48, {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSelectionMan manager(nullptr);
        for (int slot : c.marked) manager.MarkSlot(slot);
        int slots[SELECTION_SLOT_COUNT];
        // 7 is a value the manager does not write, so entries it left alone can be recognized.
        for (int& slot : slots) slot = 7;
        // Zero is neither of the two expected results, so the call has to write the count.
        int count = 0;
        manager.GetMarkedSlots(&count, slots);
        EXPECT_EQ(count, c.count);
        for (int i = 0; i < SELECTION_SLOT_COUNT; ++i) {
            const bool one = std::find(c.ones.begin(), c.ones.end(), i) != c.ones.end();
            EXPECT_EQ(slots[i], one ? 1 : 7) << i; // entries of unmarked slots are not written
        }
        // Asking again keeps the summary; a reset forgets every mark.
        manager.GetMarkedSlots(&count, slots);
        EXPECT_EQ(count, c.count);
        manager.ResetMarks();
        manager.GetMarkedSlots(&count, slots);
        EXPECT_EQ(count, -1);
    }
}

// ---- Undo records ----

struct Stamped {
    int stamp, state;
};

// Takes both values at once, so that a later call can be compared with what was there before.
Stamped stampOf(const MObject& object) { return {object.GetStamp(), object.GetState()}; }

// One object is filed under each combination of flags, and exactly one list, or none, must receive
// it.
TEST(UndoRedoObject, FilingFlagsChooseOneListInTheirOrder)
{
    struct Case {
        unsigned int flags;
        int list; // 0 added, 1 deleted, 2 modified, -1 none
        int state;
    };
    // 0x01 and 0x20 file as added, 0x02 and 0x10 as deleted, 0x04 as modified. The order matters
    // where groups mix: 0x06 holds 0x02 and 0x04, and deleted wins. 0x08 belongs to no group, so
    // that object is filed nowhere.
    const Case cases[] = {
        {0x21, 0, 2}, {0x01, 0, 2}, {0x20, 0, 2},  {0x12, 1, 4},  {0x10, 1, 4},
        {0x06, 1, 4}, {0x04, 2, 8}, {0x08, -1, 0}, {0x00, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        MObject object;
        // A stamp below any that filing should draw, and a state that is none of 2, 4 and 8, make
        // it visible whether filing touched the object.
        object.SetStamp(-5);
        object.SetState(1);
        UndoRedoObject record;
        record.AddObject(&object, c.flags);
        CObList* lists[] = {record.GetAddedObjects(), record.GetDeletedObjects(), record.GetModifiedObjects()};
        for (int i = 0; i < 3; ++i) EXPECT_EQ(lists[i]->GetCount(), i == c.list ? 1 : 0) << i;
        if (c.list < 0) {
            EXPECT_EQ(object.GetStamp(), -5);
            EXPECT_EQ(object.GetState(), 1);
        } else {
            // The exact stamp depends on what was filed earlier in the process, so only its growth
            // is checked.
            EXPECT_GT(object.GetStamp(), -5);
            EXPECT_EQ(object.GetState(), c.state);
        }
    }
}

TEST(UndoRedoObject, TheLatestFiledComesFirstAndUndoRedoRestampEveryObject)
{
    // Declared before the record, which holds plain pointers to them, so the objects outlive it.
    MObject a, b, gone, changed;
    UndoRedoObject record;
    record.AddObject(&a, 0x20);
    record.AddObject(&b, 0x01);
    record.AddObject(&gone, 0x10);
    record.AddObject(&changed, 0x04);
    ASSERT_EQ(record.GetAddedObjects()->GetCount(), 2);
    // Filing adds at the head, so b, filed after a, comes first. The stamp order checked further
    // down follows from this.
    EXPECT_EQ(record.GetAddedObjects()->GetHead(), &b);
    EXPECT_EQ(record.GetAddedObjects()->GetTail(), &a);

    MObject* objects[] = {&a, &b, &gone, &changed};
    struct Step {
        const char* name;
        void (UndoRedoObject::*call)();
        // The expected states in the order of the objects array: a, b, gone, changed.
        int states[4];
    };
    // Undo turns added objects into deleted ones (2 to 4) and deleted ones back into added (4 to
    // 2); redo does the reverse. Modified objects stay at 8 both ways. The second undo shows that
    // the lists survive a full round.
    const Step steps[] = {
        {"undo", &UndoRedoObject::Undo, {4, 4, 2, 8}},
        {"redo", &UndoRedoObject::Redo, {2, 2, 4, 8}},
        {"undo again", &UndoRedoObject::Undo, {4, 4, 2, 8}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Stamped before[4];
        for (int i = 0; i < 4; ++i) before[i] = stampOf(*objects[i]);
        (record.*step.call)();
        for (int i = 0; i < 4; ++i) {
            // Even the modified object, whose state does not change, must get a newer stamp each
            // time.
            EXPECT_GT(objects[i]->GetStamp(), before[i].stamp) << i;
            EXPECT_EQ(objects[i]->GetState(), step.states[i]) << i;
        }
        // Each object draws its own stamp: added ones first, the latest filed first.
        EXPECT_LT(b.GetStamp(), a.GetStamp());
        // The lists are walked added, deleted, modified, so one undo or redo gives stamps rising
        // in the order b, a, gone, changed.
        EXPECT_LT(a.GetStamp(), gone.GetStamp());
        EXPECT_LT(gone.GetStamp(), changed.GetStamp());
    }
}

TEST(UndoRedoObject, TheFilingConstructorTouchesNeitherStampNorState)
{
    struct Case {
        unsigned int flags;
        int added, deleted;
    };
    // The flags group as in AddObject with one difference: 0x04, which AddObject files as
    // modified, is filed nowhere by this constructor.
    const Case cases[] = {{0x01, 1, 0}, {0x20, 1, 0}, {0x02, 0, 1}, {0x10, 0, 1}, {0x04, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        MObject object;
        object.SetStamp(3);
        object.SetState(1);
        // The two options get different values so that a swap between them would show.
        UndoRedoObject record(&object, c.flags, true, false);
        EXPECT_EQ(record.GetAddedObjects()->GetCount(), c.added);
        EXPECT_EQ(record.GetDeletedObjects()->GetCount(), c.deleted);
        EXPECT_EQ(record.GetModifiedObjects()->GetCount(), 0);
        EXPECT_EQ(object.GetStamp(), 3);
        EXPECT_EQ(object.GetState(), 1);
        EXPECT_TRUE(record.GetOptionA());
        EXPECT_FALSE(record.GetOptionB());
    }
}

// The processor keeps plain pointers in the order of adding. The test owns both records through
// smart pointers, which are destroyed before the processor, so the processor must neither delete
// nor use them in its destructor.
TEST(UndoRedoProcessor, RecordsInOrderWithoutOwningThem)
{
    UndoRedoProcessor processor;
    EXPECT_EQ(processor.GetRecordCount(), 0);
    EXPECT_EQ(processor.GetFirstRecord(), nullptr);
    EXPECT_EQ(processor.GetLastRecord(), nullptr);
    processor.SetFlag(true);
    EXPECT_TRUE(processor.GetFlag());

    // NewRecord both appends the record and returns it. The count of 2 after a single AddRecord
    // call shows this.
    std::unique_ptr<UndoRedoObject> made(processor.NewRecord());
    MObject object;
    auto filed = std::make_unique<UndoRedoObject>(&object, 0x10u, false, false);
    processor.AddRecord(filed.get());
    ASSERT_EQ(processor.GetRecordCount(), 2);
    EXPECT_EQ(processor.GetRecord(0), made.get());
    EXPECT_EQ(processor.GetRecord(1), filed.get());
    EXPECT_EQ(processor.GetFirstRecord(), made.get());
    EXPECT_EQ(processor.GetLastRecord(), filed.get());
    // The processor's list getters take a record index and hand through that record's own list:
    // the object filed under 0x10 is in the deleted list of record 1.
    EXPECT_EQ(processor.GetDeletedObjects(1)->GetCount(), 1);
    EXPECT_EQ(processor.GetAddedObjects(0), made->GetAddedObjects());
}

// ---- Commands ----

TEST(Command, KindsStylesAndTheDialogCommandsWithoutAParent)
{
    // The commands live on the stack, so nothing called on them may delete them. The plain one is
    // therefore never ended here.
    CCommand plain;
    CConstructionCmd construction;
    CDlgPtInputCmd point(0, nullptr);
    CDlgRectInputCmd rectangle(0, nullptr);
    CDlgSingleSelectCmd select(0, nullptr);
    struct Case {
        const char* name;
        CCommand* command;
        int kind, style;
    };
    const Case cases[] = {
        {"plain", &plain, 1, 0},   {"construction", &construction, 2, 1},
        {"point", &point, 2, 1},   {"rectangle", &rectangle, 2, 1},
        {"select", &select, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.command->GetCommandKind(), c.kind);
        EXPECT_EQ(c.command->GetStyle(), c.style);
        EXPECT_EQ(c.command->GetInputCount(), 0);
        EXPECT_EQ(c.command->GetSubKind(), 0);
        EXPECT_TRUE(c.command->AcceptPoint(0, 0, 0, 0, Point3{1, 1, 1}));
        EXPECT_FALSE(c.command->IsRepeatable());
    }
    // With no point taken yet, the result is 0 and the argument must keep its value, which a zero
    // point could not show.
    Point3 untouched{4, 5, 6};
    EXPECT_EQ(construction.GetLastPoint(&untouched), 0);
    EXPECT_EQ(untouched.x, 4);
    EXPECT_FALSE(rectangle.IsRectangleKept());
    // Without a parent, ending and cancelling restore nothing and the commands stay.
    point.OnCancel(0, 0, 0, 0, Point3{});
    rectangle.EndCommand();
    select.EndCommand();
    // The cancel passed a zero point and no pick came before, so the picked point still has its
    // initial zeros.
    EXPECT_EQ(point.GetPickedPoint().x, 0.0);
    double corners[4][3];
    rectangle.GetCorners(corners[0], corners[1], corners[2], corners[3]);
    for (const auto& corner : corners)
        for (double value : corner) EXPECT_EQ(value, 0.0);
}

TEST(Command, APlainCommandEndsByDeletingItself)
{
    struct Counted : CCommand {
        // Points to a counter outside the object, since the count has to be read after the object
        // is gone.
        int* gone;
        explicit Counted(int* counter) : gone(counter) {}
        ~Counted() override { ++*gone; }
    };
    int gone = 0;
    // It must come from the heap because EndCommand deletes it. The pointer is dangling after that
    // call, so only the counter is looked at.
    CCommand* command = new Counted(&gone);
    command->EndCommand();
    EXPECT_EQ(gone, 1);
}

} // namespace
