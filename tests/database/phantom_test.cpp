// The phantom bounding box: the object and its point with their boxes, frame,
// kind and class records; then the bridge's phantom in a document: replaced
// rather than added twice, never in the undo history, undo recording left as
// it was, never selected, drawn or saved, deleted only when it is one, and
// left alone when asked from a thread other than the interface's.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>

#include "database/CPhantomBoundingBox.h"
#include "database/host_fixtures.h"
#include "kernel/foundation/box.h"

using bridge_test::BridgeTest;

namespace {

// Checks the phantom box on two levels. The PhantomBox tests work on the object alone, which
// carries its own box and a point that carries another, and show which setter changes which. The
// BridgeTest tests go through db, which adds, replaces and deletes phantoms in the fixture's
// document and keeps their ids, and then inspect the document with livePhantoms. kBox has its
// centre at (1, 2, 3), the position the first group expects whenever the point has followed that
// box.
const ON_BoundingBox kBox(ON_3dPoint(0, 0, 0), ON_3dPoint(2, 4, 6));
const ON_BoundingBox kInvalid(ON_3dPoint(1, 1, 1), ON_3dPoint(0, 2, 2)); // minimum x above maximum x

// Exact comparison without tolerance: the coordinates used here are small whole numbers and halves
// of them, which doubles hold exactly.
bool same(const ON_3dPoint& a, const ON_3dPoint& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

bool same(const ON_BoundingBox& a, const ON_BoundingBox& b) { return same(a.m_min, b.m_min) && same(a.m_max, b.m_max); }

// Minimum corner first, then maximum corner.
Box boxOf(double x0, double y0, double z0, double x1, double y1, double z1) { return Box{{x0, y0, z0, x1, y1, z1}}; }

// The document's live phantom boxes.
std::vector<const CPhantomBoundingBox*> livePhantoms(const CRhinoDoc& doc)
{
    // Deleted objects are skipped because they may still be in the document's table, and Cast
    // gives null for objects of another class. The document owns the returned objects, so the
    // pointers should be fetched again after a phantom is replaced or deleted.
    std::vector<const CPhantomBoundingBox*> phantoms;
    for (const CRhinoObject* object : doc.Objects())
        if (!object->IsDeleted())
            if (const CPhantomBoundingBox* phantom = CPhantomBoundingBox::Cast(object)) phantoms.push_back(phantom);
    return phantoms;
}

} // namespace

// SetBox stores even an invalid box, which makes the object invalid, but moves the point only for
// a valid one. SetPointFromBox touches only the point and SetObjectBox only the object box, and
// both ignore an invalid box.
TEST(PhantomBox, BoxesAndPointFollowTheSetters)
{
    struct Case {
        const char* name;
        // The lambdas in the table capture nothing, so they convert to plain function pointers.
        void (*apply)(CPhantomBoundingBox&, const ON_BoundingBox&);
        const ON_BoundingBox* box;
        bool objectBoxSet; // the object box (and validity) becomes the box
        bool pointMoves;   // the point moves to the box's centre and holds it
    } cases[] = {
        {"SetBox, valid", [](CPhantomBoundingBox& p, const ON_BoundingBox& b) { p.SetBox(b); }, &kBox, true, true},
        {"SetBox, invalid", [](CPhantomBoundingBox& p, const ON_BoundingBox& b) { p.SetBox(b); }, &kInvalid, true,
         false},
        {"SetPointFromBox, valid", [](CPhantomBoundingBox& p, const ON_BoundingBox& b) { p.SetPointFromBox(b); }, &kBox,
         false, true},
        {"SetPointFromBox, invalid", [](CPhantomBoundingBox& p, const ON_BoundingBox& b) { p.SetPointFromBox(b); },
         &kInvalid, false, false},
        {"SetObjectBox, valid", [](CPhantomBoundingBox& p, const ON_BoundingBox& b) { p.SetObjectBox(b); }, &kBox, true,
         false},
        {"SetObjectBox, invalid", [](CPhantomBoundingBox& p, const ON_BoundingBox& b) { p.SetObjectBox(b); }, &kInvalid,
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPhantomBoundingBox phantom;
        // A phantom that already has a box and a point elsewhere, to see what each setter leaves.
        const ON_BoundingBox before(ON_3dPoint(10, 10, 10), ON_3dPoint(12, 12, 12));
        // The box from 10 to 12 puts the point at (11, 11, 11), which differs from anything the
        // rows set, so a value that was kept and one that was replaced cannot be confused.
        phantom.SetBox(before);
        c.apply(phantom, *c.box);
        EXPECT_TRUE(same(phantom.GetBox(), c.objectBoxSet ? *c.box : before));
        EXPECT_TRUE(same(phantom.BoundingBox(), c.objectBoxSet ? *c.box : before));
        // Validity follows the object box alone: after SetBox with the inverted box the object is
        // invalid although its point still holds the earlier valid one.
        EXPECT_EQ(phantom.IsValid(), (c.objectBoxSet ? *c.box : before).IsValid());
        EXPECT_TRUE(same(phantom.Point().point, c.pointMoves ? ON_3dPoint(1, 2, 3) : ON_3dPoint(11, 11, 11)));
        EXPECT_TRUE(same(phantom.Point().m_box, c.pointMoves ? kBox : before));
    }

    CPhantomBoundingBox fresh;
    EXPECT_FALSE(fresh.IsValid()) << "no box yet";
    EXPECT_TRUE(same(fresh.Point().point, ON_3dPoint(0, 0, 0)));

    // Growing: the object box takes the union, the point the grown box's centre.
    CPhantomBoundingBox grown;
    grown.SetBox(ON_BoundingBox(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1)));
    // The union of 0..1 and 3..4 runs from 0 to 4 on each axis, gap included, so the point lands
    // at 2.
    grown.UnionBox(ON_BoundingBox(ON_3dPoint(3, 3, 3), ON_3dPoint(4, 4, 4)));
    EXPECT_TRUE(same(grown.GetBox(), ON_BoundingBox(ON_3dPoint(0, 0, 0), ON_3dPoint(4, 4, 4))));
    EXPECT_TRUE(same(grown.Point().point, ON_3dPoint(2, 2, 2)));
}

// Duplicating carries over the point and the point's own box, but the object box starts unset, so
// the copy is not valid until it is given a box again.
TEST(PhantomBox, CopiesKeepThePointButNotTheBox)
{
    CPhantomBoundingBox phantom;
    phantom.SetBox(kBox);
    std::unique_ptr<CPhantomBoundingBox> copy(phantom.Duplicate());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(same(copy->Point().point, ON_3dPoint(1, 2, 3)));
    EXPECT_TRUE(same(copy->Point().m_box, kBox));
    EXPECT_FALSE(copy->IsValid());
    // A copied pointer would still refer to the source's point, and would dangle once the source
    // was gone.
    EXPECT_EQ(copy->Geometry(), &copy->Point()) << "the copy's geometry is its own point";

    std::unique_ptr<CPhantomPoint> point(phantom.Point().Duplicate());
    ASSERT_NE(point, nullptr);
    EXPECT_TRUE(same(point->point, ON_3dPoint(1, 2, 3)));
    EXPECT_TRUE(same(point->m_box, kBox));
}

TEST(PhantomBox, PointBoxFrameKindAndRecords)
{
    // The point's box answers for itself, whatever the caller's corners held; with grow they join it.
    CPhantomPoint point(5, 5, 5);
    point.m_box = kBox;
    // These corners lie outside kBox on each side, so the call must replace them rather than merge
    // them to give the box itself.
    double low[3] = {-9, -9, -9}, high[3] = {9, 9, 9};
    EXPECT_TRUE(point.GetBBox(low, high, false));
    EXPECT_TRUE(same(ON_3dPoint(low[0], low[1], low[2]), kBox.m_min));
    EXPECT_TRUE(same(ON_3dPoint(high[0], high[1], high[2]), kBox.m_max));
    // Growing takes the smaller low and the larger high on each axis: low (-1, 1, 1) with (0, 0,
    // 0) gives (-1, 0, 0), and high (1, 1, 9) with (2, 4, 6) gives (2, 4, 9).
    double growLow[3] = {-1, 1, 1}, growHigh[3] = {1, 1, 9};
    EXPECT_TRUE(point.GetBBox(growLow, growHigh, true));
    EXPECT_TRUE(same(ON_3dPoint(growLow[0], growLow[1], growLow[2]), ON_3dPoint(-1, 0, 0)));
    EXPECT_TRUE(same(ON_3dPoint(growHigh[0], growHigh[1], growHigh[2]), ON_3dPoint(2, 4, 9)));
    EXPECT_EQ(point.ObjectType(), ON::unknown_object_type);

    CPhantomBoundingBox phantom;
    phantom.SetBox(kBox);
    ON_Plane frame;
    ASSERT_TRUE(phantom.GetFrame(frame));
    EXPECT_TRUE(same(frame.origin, ON_3dPoint(1, 2, 3)));
    EXPECT_TRUE(same(ON_3dPoint(frame.zaxis.x, frame.zaxis.y, frame.zaxis.z), ON_3dPoint(0, 0, 1)));
    // The frame is horizontal through z = 3, so a point at that height gives 0 whatever its x and
    // y are. Moving the origin without updating the equation would break this.
    EXPECT_DOUBLE_EQ(frame.plane_equation.ValueAt(ON_3dPoint(7, -7, 3)), 0.0) << "the equation moved with it";
    EXPECT_EQ(phantom.ObjectType(), ON::unknown_object_type);
    EXPECT_STREQ(phantom.ShortDescription(false), L"");
    ON_wString dump;
    phantom.Dump(dump);
    EXPECT_TRUE(dump.IsEmpty());
    ON_BinaryArchiveBuffer archive(ON::write);
    // Write reports success while adding no bytes, so writing a phantom does not fail and leaves
    // nothing behind in the archive.
    EXPECT_TRUE(phantom.Write(archive));
    EXPECT_TRUE(point.Write(archive));
    EXPECT_TRUE(archive.Bytes().empty());
    EXPECT_GT(phantom.SizeOf(), CRhinoObject().SizeOf());

    struct Record {
        const char* name;
        const char* base;
        const char* uuid;
    } records[] = {{"CPhantomBoundingBox", "CRhinoObject", "25BBF902-EA95-4A1D-BBF4-3BCA100E6C2D"},
                   {"CPhantomPoint", "ON_Point", "A4F012FE-59E1-4043-8B22-C2290B0C4D9A"}};
    for (const Record& r : records) {
        SCOPED_TRACE(r.name);
        // The record is looked up by id and not by name. The object it creates must then report
        // the same record, which ties the id, the name and the factory together.
        const ON_ClassId* record = ON_ClassId::ClassId(ON_UuidFromString(r.uuid));
        ASSERT_NE(record, nullptr);
        EXPECT_STREQ(record->ClassName(), r.name);
        EXPECT_STREQ(record->BaseClassName(), r.base);
        std::unique_ptr<ON_Object> made(record->Create());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->ClassId(), record);
    }
}

TEST_F(BridgeTest, ThePhantomIsReplacedNeverRecordedAndLeavesRecordingAsItWas)
{
    // Leaves exactly one undo record, the line's, as the baseline for the counts below and as
    // something for Undo to take back later.
    run(L"LineCommand", [&](CRhinoDoc&) { return addLine(0) ? CRhinoCommand::success : CRhinoCommand::failure; });
    const int records = doc().UndoRecordCount();
    ASSERT_EQ(records, 1);
    // Both starting states are tried, since switching recording on unconditionally after an update
    // would pass with only the first.
    for (bool recording : {true, false}) {
        SCOPED_TRACE(recording ? "recording on" : "recording off");
        doc().EnableUndoRecording(recording);
        db.UpdatePhantomBoundingBox(boxOf(0, 0, 0, 1, 1, 1));
        // The second update has a different box, so the one remaining phantom can be seen to be
        // the new one.
        db.UpdatePhantomBoundingBox(boxOf(-1, -2, -3, 4, 5, 6));
        EXPECT_EQ(doc().UndoRecordingIsEnabled(), recording);
        const std::vector<const CPhantomBoundingBox*> phantoms = livePhantoms(doc());
        ASSERT_EQ(phantoms.size(), 1u);
        EXPECT_TRUE(same(phantoms[0]->BoundingBox(), ON_BoundingBox(ON_3dPoint(-1, -2, -3), ON_3dPoint(4, 5, 6))));
        EXPECT_EQ(phantoms[0]->ModelObjectId(), MDataBaseRHINO::GetPhantomId());
        EXPECT_TRUE(db.IsPhantomObject(phantoms[0]));
        EXPECT_EQ(doc().UndoRecordCount(), records);
    }
    // The loop ends with recording off. Without this line the command below would leave no record
    // in any case, and the check after it would prove nothing.
    doc().EnableUndoRecording(true);

    // Inside a command too, nothing of it enters the command's undo step: the command leaves none.
    run(L"PhantomCommand", [&](CRhinoDoc&) {
        db.UpdatePhantomBoundingBox(boxOf(0, 0, 0, 2, 2, 2));
        return CRhinoCommand::success;
    });
    EXPECT_EQ(doc().UndoRecordCount(), records);
    // Undo takes back the line, not the phantom.
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(livePhantoms(doc()).size(), 1u);

    // Never selected, never saved.
    EXPECT_EQ(doc().SelectAll(), 0);
    EXPECT_EQ(livePhantoms(doc())[0]->IsSelected(), 0);
    std::vector<unsigned char> bytes;
    std::wstring error;
    // The document is written to memory and read back, so the check rests on what really reaches
    // the file format.
    ASSERT_TRUE(RhinoWriteDocumentBytes(doc(), CRhinoFileWriteOptions(), bytes, error));
    CRhinoDocFileContents contents;
    ASSERT_TRUE(RhinoReadDocumentBytes(bytes.data(), bytes.size(), contents, error));
    EXPECT_TRUE(contents.objects.empty()) << "the undone line is gone and the phantom is not saved";
}

TEST_F(BridgeTest, DeletingThePhantomDeletesOnlyAPhantom)
{
    // No phantom yet: nothing happens.
    const std::size_t objectsBefore = doc().Objects().size();
    // With nothing to delete the call must be harmless and leave the id nil.
    db.DeletePhantomBoundingBox();
    EXPECT_TRUE(ON_UuidIsNil(MDataBaseRHINO::GetPhantomId()));
    EXPECT_EQ(doc().Objects().size(), objectsBefore);

    db.UpdatePhantomBoundingBox(boxOf(0, 0, 0, 1, 1, 1));
    ASSERT_EQ(livePhantoms(doc()).size(), 1u);
    // Kept so that its address can be looked for in the table afterwards; once the phantom is
    // deleted the pointer must not be followed.
    const CPhantomBoundingBox* phantom = livePhantoms(doc())[0];
    EXPECT_TRUE(db.IsPhantomObject(phantom));
    db.DeletePhantomBoundingBox();
    EXPECT_TRUE(livePhantoms(doc()).empty());
    EXPECT_TRUE(ON_UuidIsNil(MDataBaseRHINO::GetPhantomId()));
    // Deleted with undo recording off, nothing can bring it back: it leaves the document's table for good.
    EXPECT_EQ(std::count(doc().Objects().begin(), doc().Objects().end(), phantom), 0);
    EXPECT_EQ(doc().Objects().size(), objectsBefore);

    // A phantom deleted behind the bridge's back: its id is forgotten, nothing else changes.
    db.UpdatePhantomBoundingBox(boxOf(0, 0, 0, 1, 1, 1));
    // Deletes through the document directly, so the bridge still holds the id of an object that is
    // no longer live.
    ASSERT_TRUE(doc().DeleteObject(CRhinoObjRef(livePhantoms(doc())[0])));
    const CRhinoCurveObject* line = addLine(5);
    // Drops what adding and deleting have logged so far, so that whatever appears afterwards comes
    // from the call under test.
    watcher.lines.clear();
    db.DeletePhantomBoundingBox();
    EXPECT_TRUE(watcher.lines.empty());
    EXPECT_TRUE(ON_UuidIsNil(MDataBaseRHINO::GetPhantomId()));
    EXPECT_FALSE(line->IsDeleted());
    EXPECT_FALSE(db.IsPhantomObject(line));
}

// The first box only places the point and the second becomes the object box. After the second call
// the point is at (2, 2, 2), the centre of 0..4, while the object box runs from -6 to 6. This
// phantom has an id of its own, and replacing it leaves one live object, as with the first
// phantom.
TEST_F(BridgeTest, TheSecondPhantomTakesItsPointAndItsBoxApart)
{
    db.ReplaceSecondPhantom(boxOf(0, 0, 0, 2, 2, 2), boxOf(-5, -5, -5, 5, 5, 5));
    db.ReplaceSecondPhantom(boxOf(0, 0, 0, 4, 4, 4), boxOf(-6, -6, -6, 6, 6, 6));
    const std::vector<const CPhantomBoundingBox*> phantoms = livePhantoms(doc());
    ASSERT_EQ(phantoms.size(), 1u);
    EXPECT_EQ(phantoms[0]->ModelObjectId(), MDataBaseRHINO::GetSecondPhantomId());
    EXPECT_TRUE(same(phantoms[0]->Point().point, ON_3dPoint(2, 2, 2)));
    EXPECT_TRUE(same(phantoms[0]->GetBox(), ON_BoundingBox(ON_3dPoint(-6, -6, -6), ON_3dPoint(6, 6, 6))));
    EXPECT_TRUE(db.IsPhantomObject(phantoms[0]));
    db.DeleteSecondPhantom();
    EXPECT_TRUE(livePhantoms(doc()).empty());
    EXPECT_TRUE(ON_UuidIsNil(MDataBaseRHINO::GetSecondPhantomId()));
}

TEST_F(BridgeTest, AnotherThreadChangesNoPhantomAndSaysSo)
{
    db.UpdatePhantomBoundingBox(boxOf(0, 0, 0, 1, 1, 1));
    const ON_UUID id = MDataBaseRHINO::GetPhantomId();
    const std::size_t objects = doc().Objects().size();
    // Captures the output of both refused calls; the worker is joined before the text is read, so
    // neither message can be missed.
    testing::internal::CaptureStdout();
    std::thread worker([&] {
        // A box unlike the existing one, so that an update that got through would show in the
        // phantom's box.
        db.UpdatePhantomBoundingBox(boxOf(0, 0, 0, 9, 9, 9));
        db.DeletePhantomBoundingBox();
    });
    worker.join();
    const std::string said = testing::internal::GetCapturedStdout();
    // One line for each refused call, the update and the delete, hence two line ends.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
    EXPECT_NE(said.find("interface thread"), std::string::npos) << said;
    EXPECT_EQ(MDataBaseRHINO::GetPhantomId(), id);
    EXPECT_EQ(doc().Objects().size(), objects);
    ASSERT_EQ(livePhantoms(doc()).size(), 1u);
    EXPECT_TRUE(same(livePhantoms(doc())[0]->GetBox(), ON_BoundingBox(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1))));
    // Back on the test's own thread the phantom is removed, so the id, which is read through a
    // static function, is not left set.
    db.DeletePhantomBoundingBox();
}
