// The kernel's views of the model lists: curve pointer rings and their
// filters (hidden, deleted, selection), the work curves' trace nodes taken
// from the pool before new ones are made, the work part's mesh ring, and
// builds in a row that leave nothing behind.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "database/host_fixtures.h"
#include "kernel/contours/geomobj.h"
#include "kernel/foundation/box.h"
#include "kernel/mesh/part.h"

using bridge_test::BridgeTest;
using model_test::curveOf;
using model_test::ObjectList;
using model_test::surfaceOf;

namespace {

// Reads a ring of pointer-sized elements in order. A null ring and an empty one both give an empty
// vector, so callers that care about the difference check the ring itself first.
std::vector<MObject*> pointersIn(Ring* ring)
{
    std::vector<MObject*> found;
    for (RNode* node = ring ? ring->head : nullptr; node;) {
        found.push_back(*static_cast<MObject**>(node->data));
        node = node->next == ring->head ? nullptr : node->next;
    }
    return found;
}

// Walks a circular list from its first node until the next one is the first again; null gives an
// empty vector. The nodes' addresses are kept so that tests can tell a reused node from a new one.
std::vector<TraceNode*> nodesOf(TraceNode* first)
{
    std::vector<TraceNode*> nodes;
    for (TraceNode* node = first; node; node = node->next == first ? nullptr : node->next) nodes.push_back(node);
    return nodes;
}

std::vector<Trace*> tracesOf(TraceNode* first)
{
    std::vector<Trace*> traces;
    for (TraceNode* node : nodesOf(first)) traces.push_back(node->trace);
    return traces;
}

std::vector<Mesh*> meshesIn(Ring* ring)
{
    std::vector<Mesh*> found;
    for (RNode* node = ring ? ring->head : nullptr; node;) {
        found.push_back(*static_cast<Mesh**>(node->data));
        node = node->next == ring->head ? nullptr : node->next;
    }
    return found;
}

// Curves a, b (hidden), c (deleted), d, all added; d and b selected; a surface e (not a curve).
class WorkLists : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        for (MCurve*& curve : curves) {
            // The loop variable is a reference into the array, so its address minus the array's
            // start is the index: curve k runs from (0, 0, 0) to (1, k, 0).
            curve = curveOf({{0, 0, 0}, {1, double(&curve - curves), 0}}, &db).release();
            db.AddCurve(curve);
        }
        curves[1]->Hide();
        ASSERT_TRUE(db.DeleteCurve(curves[2], 1));
        surface = surfaceOf(model_test::flatGrid(1, 1), &db).release();
        db.AddSurface(surface);
        // The hidden curve is selected on purpose, so that a selection filtered by visibility has
        // something to drop.
        ObjectList selected{curves[3], curves[1]};
        db.SelectCurveList(&selected);
    }
    MCurve* curves[4] = {};
    MSurface* surface = nullptr;
};

TEST_F(WorkLists, CurvePointerRingsKeepLiveCurvesAndHiddenOnesOnlyWhenAsked)
{
    // The surface stands between curves, so a fill that stopped at the first object of another
    // kind, instead of passing over it, would lose the last curve.
    ObjectList all{curves[0], curves[1], curves[2], surface, curves[3]};
    Ring* ring = nullptr;
    ASSERT_EQ(LSTCreate(static_cast<int>(sizeof(void*)), &ring), KRT_OK);
    // Put in beforehand so that a fill that appends without emptying the ring would be noticed.
    const MObject* stale = curves[2];
    ASSERT_EQ(LSTAppend(ring, &stale), KRT_OK);
    EXPECT_EQ(db.FillCurveNodeList(ring, &all), KRT_OK);
    EXPECT_EQ(pointersIn(ring), (std::vector<MObject*>{curves[0], curves[3]})) << "emptied, then visible live curves";
    LSTDestroy(&ring);

    struct Case {
        const char* name;
        std::function<Ring*()> fill;
        std::vector<MObject*> expected;
    } cases[] = {
        {"all, hidden too", [&] { return db.FillCurvePointerRing(0, &all); }, {curves[0], curves[1], curves[3]}},
        {"all, visible only", [&] { return db.FillCurvePointerRing(1, &all); }, {curves[0], curves[3]}},
        {"the selection, visible only", [&] { return db.GetSelectedCurveNodeList(); }, {curves[3]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Not destroyed here, unlike the ring from CreateCurvePointerRing further down, which
        // belongs to the caller. It is read before the next row fills again.
        Ring* filled = c.fill();
        ASSERT_NE(filled, nullptr);
        EXPECT_EQ(pointersIn(filled), c.expected);
    }

    Ring* made = db.CreateCurvePointerRing(0, &all);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(pointersIn(made), (std::vector<MObject*>{curves[0], curves[1], curves[3]}));
    EXPECT_NE(made, db.FillCurvePointerRing(0, &all)) << "a ring of the caller's own";
    LSTDestroy(&made);

    // A selection without any curve: an empty ring, not a failure.
    db.ClearCurveSelection();
    Ring* none = db.GetSelectedCurveNodeList();
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->head, nullptr);
}

TEST_F(WorkLists, TraceNodesComeFromThePoolBeforeAnyIsMade)
{
    GeomObj* work = db.BuildWorkCurves();
    ASSERT_NE(work, nullptr);
    // The nodes name the curves' own traces by address; no copies are made in this build.
    EXPECT_EQ(tracesOf(work->traces), (std::vector<Trace*>{curves[0]->GetKernelObject(), curves[3]->GetKernelObject()}))
        << "visible live curves, hidden and deleted left out";
    const std::vector<TraceNode*> first = nodesOf(work->traces);
    EXPECT_EQ(db.GetTraceNodePool(), nullptr);

    db.SetChangeStamp(41);
    work = db.BuildWorkCurves();
    EXPECT_EQ(nodesOf(work->traces), first) << "the same nodes again, none made";
    // The build takes over the database's change stamp at that moment.
    EXPECT_EQ(work->stamp, 41);
    EXPECT_EQ(db.GetTraceNodePool(), nullptr);

    // Fewer curves: the spare node waits in the pool; the all-curves object takes it before making any.
    curves[0]->Hide();
    work = db.BuildWorkCurves();
    // With one curve left, the list keeps its first node and points it at the remaining curve,
    // while the second goes to the pool.
    EXPECT_EQ(nodesOf(work->traces), (std::vector<TraceNode*>{first[0]}));
    ASSERT_EQ(nodesOf(db.GetTraceNodePool()), (std::vector<TraceNode*>{first[1]}));
    curves[0]->Show();
    TraceNode* all = db.BuildAllCurvesObject();
    EXPECT_EQ(tracesOf(all), (std::vector<Trace*>{curves[0]->GetKernelObject(), curves[3]->GetKernelObject()}));
    // Two visible curves need two nodes. The pool supplies one, used first, and the other is made,
    // which leaves the pool empty. The work curves still hold first[0] meanwhile.
    EXPECT_EQ(nodesOf(all)[0], first[1]);
    EXPECT_EQ(db.GetTraceNodePool(), nullptr);

    // From a ring: every non-null entry with no filter, the deleted and hidden ones too.
    Ring* ring = nullptr;
    ASSERT_EQ(LSTCreate(static_cast<int>(sizeof(void*)), &ring), KRT_OK);
    // The null entry in the middle must be skipped without a node of its own: three entries give
    // two traces, in ring order.
    for (const MObject* object : {static_cast<MObject*>(curves[2]), static_cast<MObject*>(nullptr),
                                  static_cast<MObject*>(curves[1])})
        ASSERT_EQ(LSTAppend(ring, &object), KRT_OK);
    TraceNode* list = nullptr;
    EXPECT_EQ(db.FillTraceNodesFromRing(ring, &list), KRT_OK);
    EXPECT_EQ(tracesOf(list), (std::vector<Trace*>{curves[2]->GetKernelObject(), curves[1]->GetKernelObject()}));
    // A null ring counts as no curves: the call succeeds, sets the list to null and returns its
    // two nodes to the pool.
    EXPECT_EQ(db.FillTraceNodesFromRing(nullptr, &list), KRT_OK);
    EXPECT_EQ(list, nullptr) << "its nodes went to the pool";
    EXPECT_EQ(nodesOf(db.GetTraceNodePool()).size(), 2u);
    LSTDestroy(&ring);
}

TEST_F(WorkLists, TheWorkPartNamesTheVisibleSurfacesMeshes)
{
    MSurface* hidden = surfaceOf(model_test::flatGrid(2, 1), &db).release();
    db.AddSurface(hidden);
    hidden->Hide();
    MSurface* selected = surfaceOf(model_test::flatGrid(3, 3), &db).release();
    db.AddSurface(selected);
    // The hidden surface is selected as well, so it must be left out for its visibility in the
    // build from the selection too.
    ObjectList selection{selected, hidden};
    db.SelectSurfaceList(&selection);
    db.SetChangeStamp(7);

    PartGeom* part = db.BuildWorkPartFromSurfaces();
    ASSERT_EQ(part, db.GetWorkPart());
    EXPECT_EQ(meshesIn(part->meshes), (std::vector<Mesh*>{surface->GetKernelObject(), selected->GetKernelObject()}));
    EXPECT_EQ(part->stamp, 7);
    // v[3] is the largest x. The 3 by 3 grid reaches 3, beyond the 1 by 1 grid, so the box has to
    // cover more than the first mesh.
    EXPECT_DOUBLE_EQ(part->box.v[3], 3.0) << "the box over the meshes named";
    part = db.BuildWorkPartFromSelection();
    EXPECT_EQ(meshesIn(part->meshes), (std::vector<Mesh*>{selected->GetKernelObject()}));
    EXPECT_DOUBLE_EQ(part->box.v[4], 3.0);
    EXPECT_EQ(meshesIn(db.FillSelectedSurfaceMeshes()), (std::vector<Mesh*>{selected->GetKernelObject()}));

    // A list holding only a curve has no mesh to offer, and the result is an empty ring rather
    // than null.
    ObjectList nothing{curves[0]};
    Ring* empty = db.FillWorkPartMeshes(1, &nothing);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->head, nullptr);
}

TEST_F(WorkLists, ManyBuildsInARowLeaveNothingBehind)
{
    // Run under the address sanitiser: a node or ring lost on the way shows as a leak at exit.
    for (int round = 0; round < 200; ++round) {
        // The first curve is hidden in one round of three and visible in the other two, so the
        // number of nodes needed swings between one and two per list and nodes keep moving through
        // the pool.
        if (round % 3 == 0) curves[0]->Hide();
        if (round % 3 == 1) curves[0]->Show();
        ASSERT_NE(db.BuildWorkCurves(), nullptr);
        db.BuildAllCurvesObject();
        ASSERT_NE(db.BuildWorkPartFromSurfaces(), nullptr);
        ASSERT_NE(db.GetSelectedCurveNodeList(), nullptr);
    }
    // At most two curves are visible at once, and two lists name them, the work curves and the
    // all-curves object: 2 + 2 = 4 nodes, counting those waiting in the pool.
    EXPECT_LE(nodesOf(db.GetTraceNodePool()).size() + nodesOf(db.GetWorkCurves()->traces).size() +
                  nodesOf(db.GetAllCurvesGeometry()->traces).size(),
              4u)
        << "no more nodes than the most ever named at once";
}

} // namespace
