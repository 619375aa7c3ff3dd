// Curve and surface records: set-up, release of their blocks, copies, the
// builders from NLib arrays, and the plain queries.

#include <algorithm>
#include <vector>

#include "platform/nlib/nlib_alloc.h"
#include "platform/nlib/nlib_build.h"
#include "platform/nlib/nlib_detail.h"
#include "platform/nlib/nlib_query.h"

using namespace nlib_detail;

namespace nlib_detail {

// Checks structure only: pointers present, degree 1..kMaxDegree, at least p + 1 control points,
// and matching counts. Knot order, finite values and weights are not looked at. The view borrows
// the curve's own arrays, so it must not outlive them, and it stays unwritten when the result is
// false.
bool viewOf(const NlibCurve* curve, CurveView* view)
{
    if (!curve || !curve->polygon || !curve->knots || !curve->polygon->Pw || !curve->knots->U) return false;
    const int n = curve->polygon->n, p = curve->degree, m = curve->knots->m;
    // The count rule m = n + p + 1 is what lets users of the view index knots from n and p without
    // further checks. A cubic with 4 control points has n = 3 and so needs m = 7, which is 8
    // knots.
    if (p < 1 || p > kMaxDegree || n < p || static_cast<long long>(m) != n + p + 1LL) return false;
    *view = {n, p, m, curve->polygon->Pw, curve->knots->U};
    return true;
}

// Applies the curve's structural rules in each direction, u with hu, p and U, v with hv, q and V.
// As with curves, the view only borrows the surface's arrays and is written on success alone.
bool viewOf(const NlibSurface* surface, SurfaceView* view)
{
    if (!surface || !surface->net || !surface->U || !surface->V || !surface->net->rows || !surface->U->U ||
        !surface->V->U)
        return false;
    const NlibNet* net = surface->net;
    const int p = surface->p, q = surface->q;
    if (p < 1 || q < 1 || p > kMaxDegree || q > kMaxDegree || net->hu < p || net->hv < q) return false;
    if (static_cast<long long>(surface->U->m) != net->hu + p + 1LL ||
        static_cast<long long>(surface->V->m) != net->hv + q + 1LL)
        return false;
    // Each row has its own pointer, so a sound table can still hold a null row. Finding it here
    // lets U_surcop read rows[i] without testing again.
    for (int i = 0; i <= net->hu; ++i) {
        if (!net->rows[i]) return false;
    }
    *view = {net->hu, net->hv, p, q, surface->U->m, surface->V->m, net->rows, surface->U->U, surface->V->U};
    return true;
}

// Allocates the two headers and two arrays of a curve as one all-or-nothing step. n and m are
// highest indices, not counts. The outputs are written only on success, and filling the points and
// knots is left to the caller.
bool makeCurveArrays(NlibStack* stack, int n, int m, NlibPolygon** polygon, NlibKnots** knots)
{
    auto* poly = static_cast<NlibPolygon*>(allocBlock(stack, NLIB_CHAIN_POLYGONS, sizeof(NlibPolygon)));
    auto* kv = static_cast<NlibKnots*>(allocBlock(stack, NLIB_CHAIN_KNOT_VECTORS, sizeof(NlibKnots)));
    NlibHPoint* Pw = S_getc1d(n, stack);
    double* U = S_getr1d(m, stack);
    // All four requests are made before any is tested, so a failure can leave a mix of blocks and
    // nulls. Every one goes back to the chain it came from, so a failed build leaves none of them
    // on the stack.
    if (!poly || !kv || !Pw || !U) {
        releaseBlock(stack, NLIB_CHAIN_POLYGONS, poly);
        releaseBlock(stack, NLIB_CHAIN_KNOT_VECTORS, kv);
        releaseBlock(stack, NLIB_CHAIN_HPOINTS, Pw);
        releaseBlock(stack, NLIB_CHAIN_DOUBLES, U);
        return false;
    }
    poly->n = n;
    poly->Pw = Pw;
    kv->m = m;
    kv->U = U;
    *polygon = poly;
    *knots = kv;
    return true;
}

// Puts freshly allocated copies of the points and knots into the record. The sizes give the
// highest indices: 4 points and 8 knots become n = 3 and m = 7. That p fits those sizes is the
// caller's duty. Blocks the curve pointed to before are not released; they stay on their stack.
int16_t installCurve(NlibCurve* curve, const std::vector<NlibHPoint>& Pw, int p, const std::vector<double>& U,
                     NlibStack* stack)
{
    NlibPolygon* polygon = nullptr;
    NlibKnots* knots = nullptr;
    if (!curve || Pw.empty() || U.empty() ||
        !makeCurveArrays(stack, static_cast<int>(Pw.size()) - 1, static_cast<int>(U.size()) - 1, &polygon, &knots))
        return NLIB_FAILED;
    std::copy(Pw.begin(), Pw.end(), polygon->Pw);
    std::copy(U.begin(), U.end(), knots->U);
    // The record changes only from here on, after everything that can fail, so a failed call
    // leaves the curve as it was.
    curve->polygon = polygon;
    curve->degree = static_cast<int16_t>(p);
    curve->knots = knots;
    return NLIB_OK;
}

// Surface counterpart of installCurve, with six blocks that are all obtained or all given back.
// The surface's earlier blocks are likewise left on their stack, and the record is untouched on
// failure.
int16_t installSurface(NlibSurface* surface, const std::vector<std::vector<NlibHPoint>>& net, int p, int q,
                       const std::vector<double>& U, const std::vector<double>& V, NlibStack* stack)
{
    if (!surface || net.empty() || net[0].empty() || U.empty() || V.empty()) return NLIB_FAILED;
    // The first row sets the width for the whole net. Every other row must have the same length,
    // because each is copied whole into a row of hv + 1 points.
    const int hu = static_cast<int>(net.size()) - 1, hv = static_cast<int>(net[0].size()) - 1;
    auto* header = static_cast<NlibNet*>(allocBlock(stack, NLIB_CHAIN_NETS, sizeof(NlibNet)));
    NlibHPoint** rows = S_getc2d(hu, hv, stack);
    auto* uk = static_cast<NlibKnots*>(allocBlock(stack, NLIB_CHAIN_KNOT_VECTORS, sizeof(NlibKnots)));
    auto* vk = static_cast<NlibKnots*>(allocBlock(stack, NLIB_CHAIN_KNOT_VECTORS, sizeof(NlibKnots)));
    double* ua = S_getr1d(static_cast<int>(U.size()) - 1, stack);
    double* va = S_getr1d(static_cast<int>(V.size()) - 1, stack);
    if (!header || !rows || !uk || !vk || !ua || !va) {
        releaseBlock(stack, NLIB_CHAIN_NETS, header);
        releaseBlock(stack, NLIB_CHAIN_HPOINTS_2D, rows);
        releaseBlock(stack, NLIB_CHAIN_KNOT_VECTORS, uk);
        releaseBlock(stack, NLIB_CHAIN_KNOT_VECTORS, vk);
        releaseBlock(stack, NLIB_CHAIN_DOUBLES, ua);
        releaseBlock(stack, NLIB_CHAIN_DOUBLES, va);
        return NLIB_FAILED;
    }
    for (int i = 0; i <= hu; ++i) std::copy(net[i].begin(), net[i].end(), rows[i]);
    std::copy(U.begin(), U.end(), ua);
    std::copy(V.begin(), V.end(), va);
    *header = {hu, hv, rows};
    *uk = {static_cast<int32_t>(U.size()) - 1, ua};
    *vk = {static_cast<int32_t>(V.size()) - 1, va};
    surface->net = header;
    surface->p = static_cast<int16_t>(p);
    surface->q = static_cast<int16_t>(q);
    surface->U = uk;
    surface->V = vk;
    return NLIB_OK;
}

// Divides the weight out, so w must not be zero: (2, 4, 6, 2) becomes (1, 2, 3).
NlibPoint euclidean(const NlibHPoint& h) { return {h.x / h.w, h.y / h.w, h.z / h.w}; }

} // namespace nlib_detail

namespace {

// Collects a curve's data as vectors, from a structurally sound curve.
bool curveData(const NlibCurve* curve, std::vector<NlibHPoint>* Pw, std::vector<double>* U, int* p)
{
    CurveView c;
    if (!viewOf(curve, &c)) return false;
    // n is a highest index, so the end of the range is n + 1 past the start; the same holds for m
    // below.
    Pw->assign(c.Pw, c.Pw + c.n + 1);
    U->assign(c.U, c.U + c.m + 1);
    *p = c.p;
    return true;
}

// Releases the knot vector's array and header.
void releaseKnots(NlibStack* stack, NlibKnots* knots)
{
    if (!knots) return;
    // The array goes first because its address is read from the header released next.
    releaseBlock(stack, NLIB_CHAIN_DOUBLES, knots->U);
    releaseBlock(stack, NLIB_CHAIN_KNOT_VECTORS, knots);
}

// Copies a surface's knots in one direction.
std::vector<double> knotsOf(const NlibKnots* knots) { return {knots->U, knots->U + knots->m + 1}; }

} // namespace

// ---- Set-up ----

void U_inicur(NlibCurve* curve)
{
    // This only overwrites the fields and releases nothing. A curve that still owns blocks should
    // go through U_kilcur if they are to be freed before the whole stack is.
    if (curve) *curve = NlibCurve{};
}

void U_inisur(NlibSurface* surface)
{
    if (surface) *surface = NlibSurface{};
}

// Gives the curve's blocks back early and leaves an empty record, so a second call finds nulls and
// has nothing to release. Pointers obtained earlier through U_curknt are dead afterwards.
void U_kilcur(NlibCurve* curve, NlibStack* stack)
{
    if (!curve) return;
    if (curve->polygon) {
        releaseBlock(stack, NLIB_CHAIN_HPOINTS, curve->polygon->Pw);
        releaseBlock(stack, NLIB_CHAIN_POLYGONS, curve->polygon);
    }
    // Polygon and knots are handled independently, so a record holding only one of them is still
    // released.
    releaseKnots(stack, curve->knots);
    U_inicur(curve);
}

void U_kilsur(NlibSurface* surface, NlibStack* stack)
{
    if (!surface) return;
    if (surface->net) {
        // The 2-D array goes with a single release through its row table, matching the single
        // S_getc2d call that made it.
        releaseBlock(stack, NLIB_CHAIN_HPOINTS_2D, surface->net->rows);
        releaseBlock(stack, NLIB_CHAIN_NETS, surface->net);
    }
    releaseKnots(stack, surface->U);
    releaseKnots(stack, surface->V);
    U_inisur(surface);
}

// Swaps the array pointers inside the existing headers. The highest indices n and m stay, so the
// new arrays must hold n + 1 points and m + 1 knots. Nothing is copied, and the replaced arrays
// are not released.
void U_curspu(NlibCurve* curve, NlibHPoint* Pw, double* U)
{
    if (!curve || !curve->polygon || !curve->knots) return;
    curve->polygon->Pw = Pw;
    curve->knots->U = U;
}

void U_cur3t2(NlibCurve* curve)
{
    if (!curve || !curve->polygon || !curve->polygon->Pw) return;
    // The stored z is already multiplied by the weight, so zero there means zero in space whatever
    // w is. x, y and w stay, which makes the result the exact projection onto the xy plane.
    for (int i = 0; i <= curve->polygon->n; ++i) curve->polygon->Pw[i].z = 0.0;
}

// ---- Copies ----

int16_t U_curcop(const NlibCurve* from, NlibCurve* to, NlibStack* stack)
{
    std::vector<NlibHPoint> Pw;
    std::vector<double> U;
    int p = 0;
    // The source is read fully into vectors before the target is written, so both may be the same
    // record. A malformed source fails with the target unchanged.
    return guarded([&]() -> int16_t {
        if (!to || !curveData(from, &Pw, &U, &p)) return NLIB_FAILED;
        return installCurve(to, Pw, p, U, stack);
    });
}

int16_t U_surcop(const NlibSurface* from, NlibSurface* to, NlibStack* stack)
{
    SurfaceView s;
    if (!to || !viewOf(from, &s)) return NLIB_FAILED;
    return guarded([&]() -> int16_t {
        std::vector<std::vector<NlibHPoint>> net(s.hu + 1);
        // Each row is copied through its own pointer, so the source rows need not lie next to each
        // other in memory.
        for (int i = 0; i <= s.hu; ++i) net[i].assign(s.rows[i], s.rows[i] + s.hv + 1);
        return installSurface(to, net, s.p, s.q, knotsOf(from->U), knotsOf(from->V), stack);
    });
}

// ---- Builders from NLib arrays ----

int16_t U_makcu2(NlibCurve* curve, const NlibHPoint* Pw, int n, int16_t p, const double* U, int m, NlibStack* stack)
{
    if (!curve || !Pw || !U || n < 0 || n > kMaxCount || p < 1 || p > kMaxDegree) return NLIB_FAILED;
    if (static_cast<long long>(m) != n + p + 1LL) return NLIB_FAILED;
    // The braced pointer pairs are ranges, giving vectors of n + 1 points and m + 1 knots. The
    // curve therefore never refers to the caller's arrays.
    return guarded([&]() -> int16_t { return installCurve(curve, {Pw, Pw + n + 1}, p, {U, U + m + 1}, stack); });
}

int16_t U_makcu3(NlibCurve* curve, const double* wx, const double* wy, const double* wz, const double* w, int n,
                 int16_t p, const double* U, int m, NlibStack* stack)
{
    // Only what the packing loop reads is tested here; U_makcu2 checks the curve, degree and knots
    // afterwards.
    if (!wx || !wy || !wz || !w || n < 0 || n > kMaxCount) return NLIB_FAILED;
    return guarded([&]() -> int16_t {
        std::vector<NlibHPoint> Pw(static_cast<std::size_t>(n) + 1);
        // The coordinates are taken as already weighted and are stored unchanged, not multiplied
        // by w.
        for (int i = 0; i <= n; ++i) Pw[i] = {wx[i], wy[i], wz[i], w[i]};
        return U_makcu2(curve, Pw.data(), n, p, U, m, stack);
    });
}

int16_t U_maksu2(NlibSurface* surface, NlibHPoint* const* net, int hu, int hv, int16_t p, int16_t q, const double* U,
                 const double* V, int mu, int mv, NlibStack* stack)
{
    if (!surface || !net || !U || !V || hu < 0 || hv < 0 || p < 1 || q < 1 || p > kMaxDegree || q > kMaxDegree)
        return NLIB_FAILED;
    // The limit applies to the whole net, not to each direction, and the product is formed in 64
    // bits so that two large counts cannot wrap around.
    if ((hu + 1LL) * (hv + 1LL) > kMaxCount) return NLIB_FAILED;
    if (static_cast<long long>(mu) != hu + p + 1LL || static_cast<long long>(mv) != hv + q + 1LL) return NLIB_FAILED;
    return guarded([&]() -> int16_t {
        std::vector<std::vector<NlibHPoint>> rows(static_cast<std::size_t>(hu) + 1);
        for (int i = 0; i <= hu; ++i) {
            if (!net[i]) return NLIB_FAILED;
            rows[i].assign(net[i], net[i] + hv + 1);
        }
        return installSurface(surface, rows, p, q, {U, U + mu + 1}, {V, V + mv + 1}, stack);
    });
}

// ---- Queries ----

void U_curknt(const NlibCurve* curve, int* m, double** U)
{
    if (!curve || !curve->knots) return;
    if (m) *m = curve->knots->m;
    // This is the live array, so writing through it changes the curve. Without knots nothing is
    // written, and callers must preset their outputs to notice that.
    if (U) *U = curve->knots->U;
}

void U_curdeg(const NlibCurve* curve, int16_t* p)
{
    if (curve && p) *p = curve->degree;
}

void U_surknt(const NlibSurface* surface, int* mu, int* mv, double** U, double** V)
{
    // Both directions must be present; with one missing, not even the other is reported.
    if (!surface || !surface->U || !surface->V) return;
    if (mu) *mu = surface->U->m;
    if (mv) *mv = surface->V->m;
    if (U) *U = surface->U->U;
    if (V) *V = surface->V->U;
}

void U_surdeg(const NlibSurface* surface, int16_t* p, int16_t* q)
{
    if (!surface) return;
    if (p) *p = surface->p;
    if (q) *q = surface->q;
}

void U_surpku(const NlibSurface* surface, NlibNet** net, NlibKnots** uKnots, NlibKnots** vKnots, int* uCount,
              int* vCount)
{
    if (!surface) return;
    if (net) *net = surface->net;
    if (uKnots) *uKnots = surface->U;
    if (vKnots) *vKnots = surface->V;
    // These are counts, one more than the highest index: hu = 3 reports 4. Without a net they stay
    // unwritten, though the pointers above are still handed out.
    if (uCount && surface->net) *uCount = surface->net->hu + 1;
    if (vCount && surface->net) *vCount = surface->net->hv + 1;
}

void U_surpar(const NlibSurface* surface, double* umin, double* umax, double* vmin, double* vmax)
{
    SurfaceView s;
    // The knots are indexed by degree below, so the full structural check comes first. With p = 3
    // and u knots 0,0,0,0,1,1,1,1 (mu = 7) the range is U[3] = 0 to U[4] = 1.
    if (!viewOf(surface, &s)) return;
    if (umin) *umin = s.U[s.p];
    if (umax) *umax = s.U[s.mu - s.p];
    if (vmin) *vmin = s.V[s.q];
    if (vmax) *vmax = s.V[s.mv - s.q];
}

void G_boxbre(const double box[6], double* xmin, double* xmax, double* ymin, double* ymax, double* zmin, double* zmax)
{
    if (!box) return;
    if (xmin) *xmin = box[0];
    if (xmax) *xmax = box[1];
    if (ymin) *ymin = box[2];
    if (ymax) *ymax = box[3];
    if (zmin) *zmin = box[4];
    if (zmax) *zmax = box[5];
}

void A_extpoc(NlibPoint point, double* x, double* y, double* z)
{
    if (x) *x = point.x;
    if (y) *y = point.y;
    if (z) *z = point.z;
}
