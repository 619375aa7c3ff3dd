// The working face, its surface record, curve record and trace list live for
// one call; every NLib record lives on the call's own stack and goes with it.

#include "kernel/mesh/planar_region.h"

#include <cstdlib>

#include "kernel/curves/contour_utils.h"
#include "kernel/curves/nlib_records.h"
#include "kernel/curves/quadtree.h"
#include "kernel/curves/trace_convert.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/nlib_tessellate.h"
#include "kernel/mesh/trimmed_mesh.h"
#include "kernel/shapes/face_loops.h"
#include "platform/nlib/nlib_alloc.h"
#include "platform/nlib/nlib_build.h"

namespace {

// The records of one call, released together.
struct RegionWork {
    // The NURBS stack owns the surface and curve records that the members below point to, so it
    // has to outlive their use.
    NlibStack stack{};
    NlibFace face{};
    KdrSurface surface{};
    KdrCurve curve{};
    TraceNode* loops = nullptr;
    QuadNode* tree = nullptr;
    Mesh* mesh = nullptr;

    RegionWork() { N_inurbs(&stack); }
    // Runs on every way out of FACETMeshPlanarRegion, which is why its early returns do no
    // cleanup. The stack is closed last, after the objects built from its records are gone. A mesh
    // meant for the caller must be detached before this runs.
    ~RegionWork()
    {
        MESHFree(&mesh);
        FACETFreeQuadtree(&tree);
        TRACEListFree(&loops);
        N_enurbs(&stack);
    }

    // The loop's (u, v) trim trace appended to the list, counter-clockwise when ccw is set, else clockwise.
    int addLoop(double tolerance, Trace* trace, bool ccw)
    {
        // Needs surface.surface to be set already, since the loop is mapped onto that plane.
        int turn = 0;
        int status = G3DTraceTurn(trace, &turn);
        if (status != KRT_OK) return status;
        // A turn of -1 counts as clockwise and any other value as counter-clockwise. An outer loop
        // with turn 1 therefore keeps its order, while an island with turn 1 is reversed.
        const int reverse = ccw ? turn == -1 : turn != -1;
        // An arc as its two chords strays far from the arc: the polyline follows the stroked trace.
        Trace* stroked = nullptr;
        status = TRACEStroke(tolerance, trace, &stroked);
        NlibCurve* nurbs = nullptr;
        if (status == KRT_OK) status = NLIBPolylineFromTrace(reverse, stroked, &nurbs, &stack);
        // The stroked trace is no longer needed once its points are in the curve, and it is
        // released here whether or not the curve was built.
        LSTDestroy(&stroked);
        if (status == KRT_OK) status = NLIBMapCurveToPlaneDomain(surface.surface, nurbs);
        if (status != KRT_OK) return status;
        curve.curve = nurbs;
        Trace* uv = nullptr;
        // Adds the trim to the face and also yields its (u, v) trace. The face feeds the fallback
        // tessellator and the trace list feeds the quadtree mesher, so both see the same loops.
        status = FACETAppendTrimCurve(tolerance, &face, &curve, &uv);
        if (status != KRT_OK) return status;
        auto* node = static_cast<TraceNode*>(std::calloc(1, sizeof(TraceNode)));
        if (!node) {
            // No list owns the trace yet, so the destructor would not reach it.
            LSTDestroy(&uv);
            return KRT_ERR_NOMEM;
        }
        // A lone node must be a ring of one before it can be joined to the list.
        node->next = node->prev = node;
        node->trace = uv;
        return LSTNodeAppend(node, &loops);
    }
};

} // namespace

int NLIBMakePlaneSurface(const Box* box, NlibSurface** out, NlibStack* stack)
{
    if (!box || !out || !stack) return KRT_ERR_ARG;
    NlibSurface* surface = S_getsus(stack);
    // The library's array calls take the highest index, not the count: (1, 1) gives a 2 by 2 net
    // and 3 gives four knots.
    NlibHPoint** net = S_getc2d(1, 1, stack);
    double* U = S_getr1d(3, stack);
    double* V = S_getr1d(3, stack);
    if (!surface || !net || !U || !V) return KRT_ERR_NOMEM;
    const double* v = box->v;
    net[0][0] = {v[0], v[1], v[2], 1.0};
    net[0][1] = {v[0], v[4], v[2], 1.0};
    net[1][0] = {v[3], v[1], v[2], 1.0};
    net[1][1] = {v[3], v[4], v[5], 1.0};
    // With the end knots doubled at degree 1, the surface starts and ends on its corner points.
    // Over x from 0 to 100, u = 0.25 lies at x = 25.
    const double knots[4] = {0.0, 0.0, 1.0, 1.0};
    for (int k = 0; k < 4; ++k) U[k] = V[k] = knots[k];
    if (U_maksu2(surface, net, 1, 1, 1, 1, U, V, 3, 3, stack) != NLIB_OK) return KRT_ERR_NLIB;
    *out = surface;
    return KRT_OK;
}

int NLIBPolylineFromTrace(int reverse, Trace* trace, NlibCurve** out, NlibStack* stack)
{
    if (!trace) return KRT_ERR_EMPTY;
    if (!out || !stack) return KRT_ERR_ARG;
    const int n = LSTCount(trace);
    if (n < 2) return KRT_ERR_NLIB;
    NlibPoint* points = S_getp1d(n - 1, stack);
    if (!points) return KRT_ERR_NOMEM;
    // Filling the array backwards reverses the curve without touching the trace: with 4 points the
    // first goes to slot 3 and the last to slot 0.
    int k = reverse ? n - 1 : 0;
    for (RNode* p = trace->head; p; p = p->next == trace->head ? nullptr : p->next) {
        const Point3& pos = TRACEPointOf(p)->pos;
        points[k] = {pos.x, pos.y, pos.z};
        k += reverse ? -1 : 1;
    }
    NlibCurve* curve = S_getcus(stack);
    if (!curve) return KRT_ERR_NOMEM;
    U_inicur(curve);
    if (N_igs106(n - 1, points, 6, curve, stack) != NLIB_OK) return KRT_ERR_NLIB;
    *out = curve;
    return KRT_OK;
}

int NLIBMapCurveToPlaneDomain(const NlibSurface* plane, NlibCurve* curve)
{
    if (!plane || !curve || !plane->net || !curve->polygon) return KRT_ERR_EMPTY;
    // Dropped to two dimensions first, as the trim curve lives in the (u, v) plane and has no z.
    U_cur3t2(curve);
    // Three corners are enough because u runs along x and v along y. With x0 = 10 and dx = 40, a
    // control point stored as x = 60 with weight 2 lies at 30, maps to u = 0.5 and is stored as
    // 1.0.
    const NlibHPoint& p00 = plane->net->rows[0][0];
    const NlibHPoint& p10 = plane->net->rows[1][0];
    const NlibHPoint& p01 = plane->net->rows[0][1];
    const double x0 = p00.x / p00.w, y0 = p00.y / p00.w;
    const double dx = p10.x / p10.w - x0, dy = p01.y / p01.w - y0;
    // Both extents are divisors in the loop below.
    if (dx == 0.0 || dy == 0.0) return KRT_ERR_DEGENERATE;
    for (int k = 0; k <= curve->polygon->n; ++k) {
        NlibHPoint& p = curve->polygon->Pw[k];
        // The control points are weighted: the map acts on the Euclidean point, the weight kept.
        p.x = (p.x / p.w - x0) / dx * p.w;
        p.y = (p.y / p.w - y0) / dy * p.w;
    }
    return KRT_OK;
}

int FACETMeshPlanarRegion(double tolerance, Loop* loops, const Box* box, Mesh** out)
{
    if (!loops || !box || !out) return KRT_ERR_ARG;
    // Written as a negated comparison so that a NaN in the box is refused as well.
    if (!(box->v[3] > box->v[0]) || !(box->v[4] > box->v[1])) return KRT_ERR_DEGENERATE;
    RegionWork work;
    int status = NLIBMakePlaneSurface(box, &work.surface.surface, &work.stack);
    if (status != KRT_OK) return status;
    work.face.surface = &work.surface;
    work.face.untrimmed = 0;
    Loop* outer = loops;
    do {
        status = work.addLoop(tolerance, outer->trace, true);
        Loop* island = outer->innerloops;
        // Walks the islands directly inside this outer loop; loops nested within an island are not
        // entered. A failed status ends both this walk and the outer one.
        while (status == KRT_OK && island) {
            status = work.addLoop(tolerance, island->trace, false);
            island = island->next == outer->innerloops ? nullptr : island->next;
        }
        outer = outer->next;
    } while (status == KRT_OK && outer != loops);
    if (status == KRT_OK) status = FACETBuildTrimmedQuadtree(tolerance, &work.surface, work.loops, &work.tree);
    if (status != KRT_OK) return status;
    // A failure of this mesher alone leads to the fallback; a failure while building the tree has
    // already returned above.
    if (FACETMeshTrimmedQuadtree(L"TestMesh", &work.surface, work.loops, work.tree, &work.mesh) != KRT_OK) {
        work.mesh = nullptr;
        status = FACETTessellateFaceNlib(tolerance, &work.face, &work.mesh);
        if (status != KRT_OK) {
            work.mesh = nullptr;
            return status;
        }
    }
    *out = work.mesh;
    // Clears the member so that the destructor does not free the mesh just handed to the caller.
    work.mesh = nullptr;
    return KRT_OK;
}
