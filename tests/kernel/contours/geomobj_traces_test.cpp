// A geometry object's curves approximated as its traces: one trace per curve in
// order, compounds joined with their join points twice, and the first failure
// stopping the walk with what was added kept.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "kernel/contours/geomobj_traces.h"
#include "kernel/curves/host_nurbs.h"
#include "kernel/foundation/status.h"
#include "kernel/shapes/curve_approx.h"
#include "platform/opennurbs/opennurbs.h"

namespace {

// A geometry object with an NLib stack, freed when the test ends.
struct OwnedNurbsObject {
    GeomObj* o = nullptr;
    OwnedNurbsObject()
    {
        // EXPECT is used because the ASSERT macros return from the enclosing function, which a
        // constructor cannot do. A failure here is recorded and the test body still runs.
        EXPECT_EQ(GEOMOBJCreate(1, 7, &o), KRT_OK);
        // The tests hand object.o->stack to every conversion call, so the stack has to exist
        // before the first curve is added.
        EXPECT_EQ(GEOMOBJCreateNurbs(o), KRT_OK);
    }
    // The destructor frees o, so a copy would free the same object a second time.
    OwnedNurbsObject(const OwnedNurbsObject&) = delete;
    OwnedNurbsObject& operator=(const OwnedNurbsObject&) = delete;
    ~OwnedNurbsObject() { GEOMOBJFree(&o); }
};

// The pointers are borrowed from the object's list, in list order. They must not be used after the
// OwnedNurbsObject of the test has gone.
std::vector<Trace*> objectTraces(const GeomObj* object)
{
    std::vector<Trace*> out;
    LSTForEachNode(object->traces, [&out](TraceNode* node) { out.push_back(node->trace); });
    return out;
}

std::vector<Point3> tracePositions(Trace* trace)
{
    std::vector<Point3> out;
    LSTForEachNode(trace->head, [&out](RNode* node) { out.push_back(TRACEPointOf(node)->pos); });
    return out;
}

// Exact comparison without a tolerance. It suits the small whole coordinates used here, which line
// ends should carry through unchanged.
bool same(const Point3& a, const Point3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

TEST(GeomObjTraces, ObjectWithoutCurvesGivesNoTraces)
{
    OwnedNurbsObject object;
    // Taken before the call, so that the comparison below shows that a walk with nothing to add
    // leaves the stamp alone.
    const int stamp = object.o->stamp;
    EXPECT_EQ(GEOMOBJTracesFromCurves(0.01, object.o), KRT_OK);
    EXPECT_EQ(GEOMOBJCountTraces(object.o), 0);
    EXPECT_EQ(object.o->stamp, stamp);
    EXPECT_EQ(GEOMOBJTracesFromCurves(0.01, nullptr), KRT_ERR_ARG);
    EXPECT_EQ(NLIBGeomObjCurvesToTraces(0.01, nullptr), KRT_ERR_ARG);
}

TEST(GeomObjTraces, OneTracePerCurveInOrderWithCompoundsJoined)
{
    OwnedNurbsObject object;
    const ON_LineCurve line(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0));
    ON_PolyCurve twoPieces;
    // The poly-curve takes ownership of the pieces appended to it, so they come from new and are
    // not deleted here.
    twoPieces.Append(new ON_LineCurve(ON_3dPoint(0, 5, 0), ON_3dPoint(2, 5, 0)));
    twoPieces.Append(new ON_LineCurve(ON_3dPoint(2, 5, 0), ON_3dPoint(2, 7, 1)));
    const ON_ArcCurve circle(ON_3dPoint(10, 10, 0), 3.0, 2.0 * std::numbers::pi);
    const ON_Point point(ON_3dPoint(-4, -4, -4));
    ASSERT_EQ(ONCONVAddCurve(&line, &object.o->curves, object.o->stack), KRT_OK);
    ASSERT_EQ(ONCONVAddPolyCurve(&twoPieces, &object.o->curves, object.o->stack), KRT_OK);
    ASSERT_EQ(ONCONVAddCurve(&circle, &object.o->curves, object.o->stack), KRT_OK);
    ASSERT_EQ(ONCONVAddPoint(&point, &object.o->curves, object.o->stack), KRT_OK);
    ASSERT_EQ(GEOMOBJTracesFromCurves(0.01, object.o), KRT_OK);
    const std::vector<Trace*> traces = objectTraces(object.o);
    // ASSERT, because the lines below index traces[0] to traces[3].
    ASSERT_EQ(traces.size(), 4u);
    EXPECT_EQ(tracePositions(traces[0]).size(), 2u);
    const std::vector<Point3> joined = tracePositions(traces[1]);
    ASSERT_EQ(joined.size(), 4u) << "two segments of two points each";
    EXPECT_TRUE(same(joined[1], joined[2])) << "the join point twice";
    EXPECT_TRUE(same(joined[1], {2, 5, 0}));
    EXPECT_TRUE(same(joined[3], {2, 7, 1}));
    // A full circle is held as one element of four points: the start, two points on the way round,
    // and the start again. Chords within 0.01 of a radius of 3 would need about 39 segments, so
    // this count shows that the arc was kept.
    EXPECT_EQ(tracePositions(traces[2]).size(), 4u) << "a full circle";
    const std::vector<Point3> single = tracePositions(traces[3]);
    ASSERT_EQ(single.size(), 1u) << "a point is a one-point trace";
    EXPECT_TRUE(same(single[0], {-4, -4, -4}));
    // The box holds the lowest x, y, z in v[0] to v[2] and the highest in v[3] to v[5]. The lowest
    // x is the point's -4, the highest y is the circle's 10 + 3 = 13, and the highest z is the 1
    // at the end of the poly-curve.
    EXPECT_EQ(object.o->box.v[0], -4.0);
    EXPECT_NEAR(object.o->box.v[4], 13.0, 0.01) << "the circle's top, as its stroke boxes it";
    EXPECT_EQ(object.o->box.v[5], 1.0);
}

TEST(GeomObjTraces, FirstFailureStopsTheWalkAndKeepsWhatWasAdded)
{
    const ON_LineCurve line(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0));
    ON_PolyCurve twoPieces;
    twoPieces.Append(new ON_LineCurve(ON_3dPoint(0, 5, 0), ON_3dPoint(2, 5, 0)));
    twoPieces.Append(new ON_LineCurve(ON_3dPoint(2, 5, 0), ON_3dPoint(2, 7, 0)));
    struct Case {
        const char* name;
        int broken; // 0: a record with neither curve nor pieces; 1: a null record; 2: a compound with an empty piece
    } cases[] = {{"record with nothing", 0}, {"null record", 1}, {"compound with an empty piece", 2}};
    for (const Case& c : cases) {
        OwnedNurbsObject object;
        ASSERT_EQ(ONCONVAddCurve(&line, &object.o->curves, object.o->stack), KRT_OK);
        if (c.broken == 2) {
            ASSERT_EQ(ONCONVAddPolyCurve(&twoPieces, &object.o->curves, object.o->stack), KRT_OK);
            // Index 1 is the compound, after the line at index 0. The list stores pointers, so
            // LSTGetAt gives the address of one and needs a second dereference.
            KdrCurve* compound = *static_cast<KdrCurve**>(LSTGetAt(object.o->curves, 1));
            // Zeroed, so it has neither a curve nor pieces. It goes behind two good pieces, and
            // the count of 1 below then also shows that those pieces leave no partial trace
            // behind.
            auto* empty = static_cast<KdrCurve*>(std::calloc(1, sizeof(KdrCurve)));
            ASSERT_EQ(LSTAppend(compound->subcurves, &empty), KRT_OK);
        } else {
            KdrCurve* broken = c.broken == 0 ? static_cast<KdrCurve*>(std::calloc(1, sizeof(KdrCurve))) : nullptr;
            ASSERT_EQ(GEOMOBJAddCurve(broken, object.o), KRT_OK);
            // GEOMOBJAddCurve answers KRT_OK for a null curve, which does not prove that a record
            // was added. The null is therefore also put into the list directly.
            if (!broken) {
                KdrCurve* none = nullptr;
                ASSERT_EQ(LSTAppend(object.o->curves, &none), KRT_OK);
            }
        }
        // A good curve behind the broken record tells stopping from skipping: a walk that merely
        // skipped the record would end with two traces instead of one.
        ASSERT_EQ(ONCONVAddCurve(&line, &object.o->curves, object.o->stack), KRT_OK);
        EXPECT_EQ(GEOMOBJTracesFromCurves(0.01, object.o), KRT_ERR_EMPTY) << c.name;
        EXPECT_EQ(GEOMOBJCountTraces(object.o), 1) << c.name << ": the first trace stays, nothing after the failure";
    }
}

// A poly-curve is one curve: its pieces together may have no more points than one curve may, however few each has.
TEST(GeomObjTraces, APolyCurveOfMorePointsThanACurveMayHaveIsRefused)
{
    struct Case {
        int corners; // of each of its two polylines, joined end to start
        int status;
    };
    // Join points count twice, so the total is simply the sum of both pieces. Two halves give
    // exactly NLIB_APPROX_MAX_POINTS and pass, while one more corner in each gives the maximum
    // plus 2 and is refused. The size check at the end relies on the maximum being even.
    for (const Case c : {Case{NLIB_APPROX_MAX_POINTS / 2, KRT_OK}, Case{NLIB_APPROX_MAX_POINTS / 2 + 1,
                                                                      KRT_ERR_CURVE_TOO_LONG}}) {
        SCOPED_TRACE(c.corners);
        ON_PolyCurve twoPolylines;
        for (int piece = 0; piece < 2; ++piece) {
            std::vector<ON_3dPoint> zigzag;
            // The y value alternates between 0 and 1, so no corner lies on the line between its
            // neighbours and none can be dropped as redundant.
            for (int k = 0; k < c.corners; ++k) zigzag.emplace_back(piece * (c.corners - 1) + k, k % 2, 0);
            twoPolylines.Append(new ON_PolylineCurve(zigzag));
        }
        OwnedNurbsObject object;
        // Adding succeeds in both cases; the limit is only met when the traces are made.
        ASSERT_EQ(ONCONVAddPolyCurve(&twoPolylines, &object.o->curves, object.o->stack), KRT_OK);
        EXPECT_EQ(GEOMOBJTracesFromCurves(0.01, object.o), c.status);
        const std::vector<Trace*> traces = objectTraces(object.o);
        // A refused poly-curve leaves no trace at all, not one cut off at the limit.
        ASSERT_EQ(traces.size(), c.status == KRT_OK ? 1u : 0u);
        if (!traces.empty()) {
            EXPECT_EQ(tracePositions(traces[0]).size(), size_t(NLIB_APPROX_MAX_POINTS));
        }
    }
}

} // namespace
