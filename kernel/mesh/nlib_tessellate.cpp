// The fallback mesher's driver, the trim arrays and one try of the tessellator.

#include "kernel/mesh/nlib_tessellate.h"

#include <cstring>
#include <vector>

#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"
#include "platform/nlib/nlib.h"

// The pointer is shared by the whole process, so a replacement stays in force for every later try
// until it is set back.
NlibTessellator FACETNlibTessellator = N_tessur;

namespace {

// The NLib curves a trim gives: its sub-curves' when it has any, else its own (null without a curve).
template <typename Fn>
void forEachTrimCurve(NlibLoop* loop, Fn fn)
{
    // A null loop visits nothing, so its curve count is 0 and its highest index -1.
    if (!loop) return;
    NLIBForEachSlot<NlibTrim>(loop->trims, [&](NlibTrim*& trim) {
        KdrCurve* curve = trim ? trim->paramCurve : nullptr;
        // An empty sub-curve list counts as none, and the trim's own curve is used. Sub-curves of
        // sub-curves are not followed.
        if (curve && curve->subcurves && LSTCount(curve->subcurves) > 0) {
            NLIBForEachSlot<KdrCurve>(curve->subcurves, [&](KdrCurve*& sub) { fn(sub ? sub->curve : nullptr); });
            return;
        }
        // A trim without a curve still makes a call, with null. Skipping it in one walk but not in
        // another would put the counts and the filled slots out of step.
        fn(curve ? curve->curve : nullptr);
    });
}

int curveCount(NlibLoop* loop)
{
    // The count comes from the same walk that fill uses, so an array sized by it has exactly one
    // slot for each curve written.
    int count = 0;
    forEachTrimCurve(loop, [&](NlibCurve*) { ++count; });
    return count;
}

// A curve array for `count` curves; a loop without curves still gets one slot, its highest index staying -1.
NlibCurve** curveArray(int count, NlibStack* stack) { return S_getcua(count > 0 ? count - 1 : 0, stack); }

void fill(NlibLoop* loop, NlibCurve** array)
{
    // There is no bounds check here: the array must have been sized from curveCount of the same
    // loop, with no change to the loop in between.
    int k = 0;
    forEachTrimCurve(loop, [&](NlibCurve* curve) { array[k++] = curve; });
}

// True when the two surfaces have the same degrees, control counts and knot counts.
bool sameLayout(const NlibSurface* a, const NlibSurface* b)
{
    // The pointers are tested before the sizes behind them are read. Equal sizes are what allow
    // restoreSurface to copy straight into the existing arrays.
    return a->net && b->net && a->U && b->U && a->V && b->V && a->net->rows && b->net->rows && a->U->U && b->U->U &&
           a->V->U && b->V->U && a->p == b->p && a->q == b->q && a->net->hu == b->net->hu && a->net->hv == b->net->hv &&
           a->U->m == b->U->m && a->V->m == b->V->m;
}

// Puts the backup's numbers back into the surface. Where the layout is unchanged they go into the surface's own
// arrays, which live with the face's data; only a surface whose layout the try changed gets new arrays on the
// caller's stack.
int restoreSurface(const NlibSurface* backup, NlibSurface* surface, NlibStack* stack)
{
    // With a different layout the backup's sizes no longer describe the surface's arrays, so
    // copying in place could run past their ends.
    if (!sameLayout(backup, surface)) {
        U_kilsur(surface, stack);
        return U_surcop(backup, surface, stack) == NLIB_FAILED ? KRT_ERR_NLIB : KRT_OK;
    }
    // hu, hv and m are highest indices, not counts, hence the + 1: hu = 3 and hv = 2 mean 4 rows
    // of 3 control points. The points are copied row by row through the row pointers, which
    // themselves stay unchanged.
    for (int i = 0; i <= backup->net->hu; ++i)
        std::memcpy(surface->net->rows[i], backup->net->rows[i], sizeof(NlibHPoint) * (backup->net->hv + 1));
    std::memcpy(surface->U->U, backup->U->U, sizeof(double) * (backup->U->m + 1));
    std::memcpy(surface->V->U, backup->V->U, sizeof(double) * (backup->V->m + 1));
    return KRT_OK;
}

} // namespace

int FACETBuildNlibTrimArrays(NlibFace* face, NlibSurface** surface, NlibCurve**** outer, NlibCurve***** inner,
                             int* hOuter, int** hOuterCurves, int** hInner, int*** hInnerCurves, NlibStack* stack)
{
    if (!face || !face->loops || !face->surface || !face->surface->surface) return KRT_ERR_EMPTY;
    int* outerCurves = S_geti1d(0, stack);
    int* innerLoops = S_geti1d(0, stack);
    int** innerCurves = S_geti1p(0, stack);
    if (!outerCurves || !innerLoops || !innerCurves) return KRT_ERR_NOMEM;
    outerCurves[0] = -1;
    // This is a highest index too: the list's length less one for the outer loop and one for
    // counting from 0. Three loops give 1, so inner loops 0 and 1; a single loop gives -1, so no
    // inner loops.
    innerLoops[0] = LSTCount(face->loops) - 2;
    innerCurves[0] = nullptr;
    if (innerLoops[0] >= 0) {
        innerCurves[0] = S_geti1d(innerLoops[0], stack);
        if (!innerCurves[0]) return KRT_ERR_NOMEM;
    }
    // The ring is copied to a vector to be reached by position: loops[0] is the outer loop and
    // loops[i + 1] is inner loop i.
    std::vector<NlibLoop*> loops;
    NLIBForEachSlot<NlibLoop>(face->loops, [&](NlibLoop*& loop) { loops.push_back(loop); });
    outerCurves[0] = curveCount(loops[0]) - 1;
    for (int i = 0; i <= innerLoops[0]; ++i) innerCurves[0][i] = curveCount(loops[i + 1]) - 1;

    // The outermost level of both arrays has one entry, matching the single outer loop reported by
    // *hOuter = 0.
    NlibCurve**** innerArrays = S_getcuc(0, stack);
    NlibCurve*** outerArrays = S_getcub(0, stack);
    if (!innerArrays || !outerArrays) return KRT_ERR_NOMEM;
    if (innerLoops[0] >= 0) {
        innerArrays[0] = S_getcub(innerLoops[0], stack);
        if (!innerArrays[0]) return KRT_ERR_NOMEM;
        for (int i = 0; i <= innerLoops[0]; ++i) {
            // curveArray takes a count while the tables hold highest indices, so 1 is added back;
            // a loop with index -1 asks for 0 curves.
            innerArrays[0][i] = curveArray(innerCurves[0][i] + 1, stack);
            if (!innerArrays[0][i]) return KRT_ERR_NOMEM;
        }
    }
    outerArrays[0] = curveArray(outerCurves[0] + 1, stack);
    if (!outerArrays[0]) return KRT_ERR_NOMEM;

    // All allocations are done by now. The outputs are set only after the last possible failure,
    // so the caller never sees a partly built layout.
    fill(loops[0], outerArrays[0]);
    for (int i = 0; i <= innerLoops[0]; ++i) fill(loops[i + 1], innerArrays[0][i]);
    *surface = face->surface->surface;
    *outer = outerArrays;
    *inner = innerArrays;
    *hOuter = 0;
    *hOuterCurves = outerCurves;
    *hInner = innerLoops;
    *hInnerCurves = innerCurves;
    return KRT_OK;
}

int FACETRunNlibTessellator(NlibSurface* surface, NlibCurve*** outer, NlibCurve**** inner, int hOuter,
                            int* hOuterCurves, int* hInner, int** hInnerCurves, double tol1, double tol2, double tol3,
                            double** u, double** v, int* hPoints, NlibTessellation** triangulation,
                            NlibTessellation** companion, NlibStack* stack)
{
    // The backup lives on a stack of its own, so each try releases it at the end and repeated
    // tries do not pile up copies on the caller's stack.
    NlibStack local{};
    N_inurbs(&local);
    int status = KRT_OK;
    NlibSurface* backup = S_getsus(&local);
    if (!backup) status = KRT_ERR_NOMEM;
    if (status == KRT_OK) {
        U_inisur(backup);
        if (U_surcop(surface, backup, &local) != NLIB_OK) status = KRT_ERR_NLIB;
    }
    if (status == KRT_OK) {
        // The points and triangulations go to the caller's stack, not the local one, because they
        // must outlive this call.
        const int16_t result = FACETNlibTessellator(surface, outer, inner, hOuter, hOuterCurves, hInner, hInnerCurves,
                                                    tol1, tol2, tol3, u, v, hPoints, triangulation, companion, stack);
        // A failed try may have changed the surface, so its numbers are put back before the caller
        // tries again. If that fails too, the restore's status is returned instead of
        // KRT_ERR_FAIL.
        if (result == NLIB_FAILED) {
            status = restoreSurface(backup, surface, stack);
            if (status == KRT_OK) status = KRT_ERR_FAIL;
        } else {
            status = result;
        }
    }
    N_enurbs(&local);
    return status;
}

int FACETTessellateFaceNlib(double tolerance, NlibFace* face, Mesh** out)
{
    // A face without loops (a working face of a planar region) has nothing to trim with: the caller meshes it
    // whole.
    if (!face || !face->loops || !out) return KRT_ERR_EMPTY;
    // One stack holds the trim arrays, the results of all tries and the tables read from them; it
    // is released once at the end, on success and failure alike.
    NlibStack stack{};
    N_inurbs(&stack);
    NlibSurface* surface = nullptr;
    NlibCurve*** outer = nullptr;
    NlibCurve**** inner = nullptr;
    int hOuter = 0;
    int *hOuterCurves = nullptr, *hInner = nullptr, **hInnerCurves = nullptr;
    int status = FACETBuildNlibTrimArrays(face, &surface, &outer, &inner, &hOuter, &hOuterCurves, &hInner,
                                          &hInnerCurves, &stack);
    double *u = nullptr, *v = nullptr;
    int hPoints = -1;
    NlibTessellation *triangulation = nullptr, *companion = nullptr;
    if (status == KRT_OK) {
        // Starts at 1e-9 and grows tenfold after each unsuccessful try, while the two chord
        // tolerances stay fixed. Any status other than KRT_OK leads to the next try, and the trim
        // arrays are built once and reused.
        double tol3 = 1e-12 * 1000;
        for (int attempt = 0; attempt < 4; ++attempt, tol3 *= 10) {
            status =
                FACETRunNlibTessellator(surface, outer, inner, hOuter, hOuterCurves, hInner, hInnerCurves, tolerance,
                                        tolerance, tol3, &u, &v, &hPoints, &triangulation, &companion, &stack);
            if (status == KRT_OK) break;
        }
    }
    // The reading must come before the stack is released, since u, v and both triangulations are
    // on it. The mesh is allocated separately and survives.
    if (status == KRT_OK) status = FACETReadTessellation(surface, u, v, hPoints, triangulation, companion, &stack, out);
    N_enurbs(&stack);
    return status;
}

int FACETReadTessellation(const NlibSurface* surface, const double* u, const double* v, int hPoints,
                          NlibTessellation* triangulation, NlibTessellation* companion, NlibStack* stack, Mesh** out)
{
    int *alfT = nullptr, *betT = nullptr, *gamT = nullptr, *alfE = nullptr, *betE = nullptr;
    // Highest indices again, with -1 for an empty table.
    int hTriangles = -1, hEdges = -1;
    if (N_tesbat(triangulation, companion, hPoints, &alfT, &betT, &gamT, &hTriangles, stack) != NLIB_OK ||
        N_tesbae(triangulation, companion, hPoints, &alfE, &betE, &hEdges, stack) != NLIB_OK)
        return KRT_ERR_NOMEM;
    NlibPoint* points = S_getp1d(hPoints, stack);
    if (!points) return KRT_ERR_NOMEM;
    // Point i is evaluated from u[i] and v[i], so its position is the number the triangle and edge
    // tables use for it.
    for (int i = 0; i <= hPoints; ++i) N_surevn(surface, u[i], v[i], 1, 2, &points[i]);
    // Highest indices become counts here: hPoints = 3 passes 4 points, and hTriangles = -1 passes
    // 0 triangles.
    return FACETMeshFromTessellation(points, alfE, betE, alfT, betT, gamT, hPoints + 1, hEdges + 1, hTriangles + 1,
                                     out);
}
