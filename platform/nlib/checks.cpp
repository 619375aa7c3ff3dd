// Well-formedness checks of curves and surfaces, with the report of the last
// failed check kept per thread so that checks on a worker never mix with the
// interface thread's.

#include <cmath>
#include <string>

#include "platform/nlib/nlib_detail.h"
#include "platform/nlib/nlib_query.h"

using namespace nlib_detail;

namespace {

// Written only by a failed check and not cleared by a passing one, so it is meaningful only after
// NLIB_FAILED.
thread_local std::wstring lastReport;

bool finite(const NlibHPoint& h)
{
    return std::isfinite(h.x) && std::isfinite(h.y) && std::isfinite(h.z) && std::isfinite(h.w);
}

// n is the last index, not the count: n + 1 points are read. The first fault ends the search.
const wchar_t* pointsProblem(const NlibHPoint* Pw, int n)
{
    for (int i = 0; i <= n; ++i) {
        if (!finite(Pw[i])) return L"control point not finite";
        if (!(Pw[i].w > 0.0)) return L"weight not positive";
    }
    return nullptr;
}

// Builds "routine: problem", so a null curve checked for routine "Fit" reports "Fit: no curve". A
// null routine leaves the part before the colon empty.
int16_t report(const wchar_t* problem, const wchar_t* routine)
{
    if (!problem) return NLIB_OK;
    lastReport = std::wstring(routine ? routine : L"") + L": " + problem;
    return NLIB_FAILED;
}

} // namespace

namespace nlib_detail {

// Needs n >= p, which both callers check first. U holds m + 1 knots with m = n + p + 1; for n = 3
// and p = 3, m is 7 and 0 0 0 0 1 1 1 1 passes: no run exceeds 4, and the domain runs from U[3] =
// 0 to U[4] = 1.
const wchar_t* knotProblem(int n, int p, int m, const double* U)
{
    // Comes before any knot is read, and adds in 64 bits so that a huge n cannot overflow.
    if (static_cast<long long>(m) != n + p + 1LL) return L"knot count does not match the control points";
    int run = 1;
    for (int i = 0; i <= m; ++i) {
        if (!std::isfinite(U[i])) return L"knot not finite";
        if (i == 0) continue;
        if (U[i] < U[i - 1]) return L"knots decrease";
        run = U[i] == U[i - 1] ? run + 1 : 1;
        if (run > p + 1) return L"knot repeated more than degree + 1 times";
    }
    if (!(U[p] < U[m - p])) return L"empty parameter domain";
    return nullptr;
}

// The order matters: pointers before what they point to, then degree and point count, on which the
// knot indices rest.
const wchar_t* curveProblem(const NlibCurve* curve)
{
    if (!curve) return L"no curve";
    if (!curve->polygon || !curve->polygon->Pw) return L"no control polygon";
    if (!curve->knots || !curve->knots->U) return L"no knot vector";
    const int p = curve->degree, n = curve->polygon->n;
    if (p < 1 || p > kMaxDegree) return L"degree out of range";
    if (n < p) return L"too few control points for the degree";
    if (const wchar_t* problem = knotProblem(n, p, curve->knots->m, curve->knots->U)) return problem;
    return pointsProblem(curve->polygon->Pw, n);
}

// hu and hv are last indices: rows run along u with degree p, the points within a row along v with
// degree q. Each direction has its own knot check.
const wchar_t* surfaceProblem(const NlibSurface* surface)
{
    if (!surface) return L"no surface";
    if (!surface->net || !surface->net->rows) return L"no control net";
    if (!surface->U || !surface->U->U || !surface->V || !surface->V->U) return L"no knot vector";
    const NlibNet& net = *surface->net;
    if (surface->p < 1 || surface->p > kMaxDegree || surface->q < 1 || surface->q > kMaxDegree)
        return L"degree out of range";
    if (net.hu < surface->p || net.hv < surface->q) return L"too few control points for the degree";
    if (const wchar_t* problem = knotProblem(net.hu, surface->p, surface->U->m, surface->U->U)) return problem;
    if (const wchar_t* problem = knotProblem(net.hv, surface->q, surface->V->m, surface->V->U)) return problem;
    for (int i = 0; i <= net.hu; ++i) {
        if (!net.rows[i]) return L"control net row missing";
        if (const wchar_t* problem = pointsProblem(net.rows[i], net.hv)) return problem;
    }
    return nullptr;
}

} // namespace nlib_detail

int16_t E_curdef(const NlibCurve* curve, const wchar_t* routine) { return report(curveProblem(curve), routine); }

int16_t E_surdef(const NlibSurface* surface, const wchar_t* routine)
{
    return report(surfaceProblem(surface), routine);
}

// The same test as E_curdef, as E_surinp is the same as E_surdef.
int16_t E_curinp(const NlibCurve* curve, const wchar_t* routine) { return report(curveProblem(curve), routine); }

int16_t E_surinp(const NlibSurface* surface, const wchar_t* routine)
{
    return report(surfaceProblem(surface), routine);
}

// The pointer holds only until the next failed check on this thread; copy the text to keep it. It
// is empty before the first failure.
const wchar_t* E_report() { return lastReport.c_str(); }
