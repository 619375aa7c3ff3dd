#include "kernel/contours/region_faces.h"

#include <gtest/gtest.h>

#include <vector>

#include "kernel/curves/contour_utils.h"
#include "kernel/foundation/status.h"
#include "tests/kernel/curves/surface_fixture.h"
#include "tests/kernel/kernel_test_support.h"

namespace {

using namespace kestrova_test;
using surface_test::OwnedStack;

// The faces made from regions, freed with everything they own at the end of the test.
struct OwnedFaces {
    Ring* faces = nullptr;
    OwnedFaces() = default;
    OwnedFaces(const OwnedFaces&) = delete;
    OwnedFaces& operator=(const OwnedFaces&) = delete;
    ~OwnedFaces() { FACETFreeRegionFaces(&faces); }
    int count() const { return faces ? LSTCount(faces) : 0; }
    NlibFace* at(int k) const { return *static_cast<NlibFace**>(LSTGetAt(faces, k)); }
};

NlibLoop* loopAt(const NlibFace* face, int k) { return *static_cast<NlibLoop**>(LSTGetAt(face->loops, k)); }
KdrCurve* curveOf(const NlibLoop* loop) { return (*static_cast<NlibTrim**>(LSTGetAt(loop->trims, 0)))->paramCurve; }

int turnOf(Trace* trace)
{
    int turn = 0;
    EXPECT_EQ(G3DTraceTurn(trace, &turn), KRT_OK);
    return turn;
}

TEST(RegionFaces, BoundariesBecomeFacesWithTheirIslandsAndNestedIslandsFacesOfTheirOwn)
{
    OwnedStack stack;
    const KdrSurface surface = surface_test::plane(stack);
    // A clockwise boundary, a hole in it, an island inside the hole, and a second region beside it.
    OwnedList traces({makePolygon({{0, 0}, {0, 0.5}, {0.5, 0.5}, {0.5, 0}}), makeSquare(0.1, 0.1, 0.3),
                      makeSquare(0.2, 0.2, 0.1), makeSquare(0.6, 0.6, 0.3)});
    OwnedFaces faces;
    ASSERT_EQ(FACETFacesFromRegions(1e-3, traces.first, surface.surface, &faces.faces, stack), KRT_OK);
    ASSERT_EQ(faces.count(), 3);
    // The face of the boundary with its hole; the island in the hole and the second region have one loop each.
    const NlibFace* withHole = nullptr;
    for (int k = 0; k < faces.count(); ++k) {
        EXPECT_EQ(faces.at(k)->untrimmed, 0);
        if (LSTCount(faces.at(k)->loops) == 2)
            withHole = faces.at(k);
        else
            EXPECT_EQ(LSTCount(faces.at(k)->loops), 1);
    }
    ASSERT_NE(withHole, nullptr);
    EXPECT_EQ(faces.at(0)->surface->surface, surface.surface);
    // The boundary runs counter-clockwise now, the hole clockwise; the curves carry copies of the traces.
    KdrCurve* boundary = curveOf(loopAt(withHole, 0));
    KdrCurve* hole = curveOf(loopAt(withHole, 1));
    EXPECT_EQ(turnOf(boundary->uvTrace), 1);
    EXPECT_EQ(turnOf(hole->uvTrace), -1);
    EXPECT_NE(boundary->uvTrace, traces.first->trace);
    ASSERT_NE(boundary->curve, nullptr);
    EXPECT_EQ(boundary->curve->degree, 1);
    EXPECT_EQ(boundary->curve->polygon->n, 4);
    for (int k = 1; k < faces.count(); ++k) {
        const NlibFace* later = faces.at(k);
        EXPECT_NE(later->surface->surface, surface.surface) << "face " << k << " shares the first face's surface";
        EXPECT_EQ(later->surface->surface->net->rows[1][1].x, surface.surface->net->rows[1][1].x);
    }
}

TEST(RegionFaces, AnIslandTouchingItsBoundaryAtAVertexIsMergedIntoIt)
{
    OwnedStack stack;
    const KdrSurface surface = surface_test::plane(stack);
    // The island touches the boundary at the boundary's vertex (0.5, 0).
    OwnedList traces(
        {makePolygon({{0, 0}, {0.5, 0}, {1, 0}, {1, 1}, {0, 1}}), makePolygon({{0.5, 0}, {0.3, 0.3}, {0.7, 0.3}})});
    Trace* island = traces.first->next->trace;
    OwnedFaces faces;
    const double tolerance = 1e-3;
    ASSERT_EQ(FACETFacesFromRegions(tolerance, traces.first, surface.surface, &faces.faces, stack), KRT_OK);
    ASSERT_EQ(faces.count(), 1);
    EXPECT_EQ(LSTCount(faces.at(0)->loops), 1);
    EXPECT_EQ(island->head, nullptr) << "the merged island's points belong to the boundary";
    // The merged boundary no longer passes through the pinch, but twice within half the tolerance of it.
    Trace* merged = curveOf(loopAt(faces.at(0), 0))->uvTrace;
    int near = 0;
    for (RNode* p = merged->head; p; p = p->next == merged->head ? nullptr : p->next) {
        const Point3& pos = TRACEPointOf(p)->pos;
        const double d = std::hypot(pos.x - 0.5, pos.y);
        EXPECT_GT(d, 0.0);
        if (d <= tolerance / 2 + 1e-15) ++near;
    }
    EXPECT_EQ(near, 4);
}

TEST(RegionFaces, Degree1CurvesAndTheirLimits)
{
    OwnedStack stack;
    OwnedTrace trace(makePolyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 2}}));
    NlibCurve* curve = nullptr;
    ASSERT_EQ(NLIBDegree1CurveFromTrace(trace.t, &curve, stack), KRT_OK);
    EXPECT_EQ(curve->degree, 1);
    ASSERT_EQ(curve->polygon->n, 2);
    EXPECT_EQ(curve->polygon->Pw[2].z, 2.0);
    EXPECT_EQ(curve->polygon->Pw[2].w, 1.0);
    const std::vector<double> knots(curve->knots->U, curve->knots->U + curve->knots->m + 1);
    EXPECT_EQ(knots, (std::vector<double>{0, 0, 0.5, 1, 1}));
    OwnedTrace single(makePolyline({{0, 0, 0}}));
    EXPECT_EQ(NLIBDegree1CurveFromTrace(single.t, &curve, stack), KRT_ERR_DEGENERATE);
    Ring* faces = nullptr;
    EXPECT_EQ(FACETFacesFromRegions(1e-3, nullptr, nullptr, &faces, stack), KRT_ERR_EMPTY);
}

} // namespace
