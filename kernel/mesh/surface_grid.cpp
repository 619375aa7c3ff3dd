/*
 * Finds the parameter values at which a surface's rectangle needs cutting, and builds a triangle
 * mesh over a full grid of such values. The collector recurses from cell to cell and appends only
 * the cuts, in visiting order and with repeats. Adding the ends of the rectangle, sorting with the
 * comparison and dropping repeats are therefore left to the caller before the lists can serve as
 * grid lines.
 */
#include "kernel/mesh/surface_grid.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "kernel/curves/quadtree.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/indexed_mesh.h"
#include "platform/nlib/nlib_query.h"

namespace {

// Recursion ends at a cell that needs no cut. If 0..8 by 0..4 is cut only at u = 4, then 4 joins
// uValues and the halves 0..4 and 4..8 follow, one level deeper in u and unchanged in v. Values
// appended before a failure stay in the lists.
int collect(double tolerance, const NlibSurface* surface, double ulo, double uhi, double vlo, double vhi,
            const ElemArray* uCusps, const ElemArray* vCusps, ElemArray* uValues, ElemArray* vValues, int depthU,
            int depthV)
{
    int cutU = 0, cutV = 0;
    double cu = 0, cv = 0, chordU = 0, chordV = 0;
    int status = FACETCellCuts(tolerance, surface, ulo, uhi, vlo, vhi, uCusps, vCusps, depthU, depthV, &cutU, &cu,
                               &cutV, &cv, &chordU, &chordV);
    if (status != KRT_OK) return status;
    if (cutU) status = ARRAppend(&cu, uValues);
    if (status == KRT_OK && cutV) status = ARRAppend(&cv, vValues);
    // Captures status by reference, so once one part fails the remaining calls do nothing and the
    // first failure is returned.
    auto part = [&](double a, double b, double c, double d) {
        if (status == KRT_OK)
            status =
                collect(tolerance, surface, a, b, c, d, uCusps, vCusps, uValues, vValues, depthU + cutU, depthV + cutV);
    };
    if (cutU && cutV) {
        // Either order collects the same values; the smoother direction's neighbour comes second.
        if (chordV < chordU) {
            part(ulo, cu, vlo, cv);
            part(cu, uhi, vlo, cv);
            part(cu, uhi, cv, vhi);
            part(ulo, cu, cv, vhi);
        } else {
            part(ulo, cu, vlo, cv);
            part(ulo, cu, cv, vhi);
            part(cu, uhi, cv, vhi);
            part(cu, uhi, vlo, cv);
        }
    } else if (cutU) {
        part(ulo, cu, vlo, vhi);
        part(cu, uhi, vlo, vhi);
    } else if (cutV) {
        part(ulo, uhi, vlo, cv);
        part(ulo, uhi, cv, vhi);
    }
    return status;
}

} // namespace

int FACETCollectSplitValues(double tolerance, const NlibSurface* surface, double ulo, double uhi, double vlo,
                            double vhi, const ElemArray* uCusps, const ElemArray* vCusps, ElemArray* uValues,
                            ElemArray* vValues)
{
    if (!surface || !uValues || !vValues || !std::isfinite(tolerance) || tolerance <= 0.0) return KRT_ERR_ARG;
    return collect(tolerance, surface, ulo, uhi, vlo, vhi, uCusps, vCusps, uValues, vValues, 0, 0);
}

int FACETMeshSurfaceGrid(const wchar_t* name, const KdrSurface* surface, const ElemArray* uValues,
                         const ElemArray* vValues, Mesh** out)
{
    if (!surface || !surface->surface || !uValues || !vValues || !out) return KRT_ERR_ARG;
    const int nu = uValues->count, nv = vValues->count;
    if (nu < 2 || nv < 2) return KRT_ERR_ARG;
    // Counted in 64 bits so the limit test sees the true size. With at least two values each way
    // there are never more vertices than indices (3 by 2 gives 6 and 12), so that single test
    // covers both casts to int.
    const int64_t vertexCount = int64_t(nu) * nv;
    const int64_t indexCount = 6 * int64_t(nu - 1) * (nv - 1);
    if (indexCount > INT32_MAX) return KRT_ERR_NOMEM;
    // Zeroed memory, since only the coordinates are filled in below.
    auto* table = static_cast<MeshVertex*>(std::calloc(size_t(vertexCount), sizeof(MeshVertex)));
    if (!table) return KRT_ERR_NOMEM;
    ElemArray* indices = nullptr;
    int status = ARRCreate(sizeof(int), int(indexCount), 1, &indices);
    const auto* us = static_cast<const double*>(uValues->data);
    const auto* vs = static_cast<const double*>(vValues->data);
    for (int i = 0; i < nv && status == KRT_OK; ++i)
        for (int j = 0; j < nu; ++j) {
            NlibPoint p{};
            N_surevn(surface->surface, us[j], vs[i], 1, 2, &p);
            MeshVertex& vertex = table[size_t(i) * nu + j];
            vertex.x = p.x;
            vertex.y = p.y;
            vertex.z = p.z;
        }
    for (int i = 0; i < nv - 1 && status == KRT_OK; ++i)
        for (int j = 0; j < nu - 1 && status == KRT_OK; ++j) {
            const int t = i * nu + j;
            // With nu = 3, cell i = 0, j = 1 has t = 1 and gives (1, 2, 5) and (1, 5, 4), which
            // share the diagonal 1-5. The numbering relies on the table holding one row of nu
            // vertices per v value.
            const int ids[6] = {t, t + 1, t + 1 + nu, t, t + nu + 1, t + nu};
            for (int k = 0; k < 6 && status == KRT_OK; ++k) status = ARRAppend(&ids[k], indices);
        }
    Mesh* mesh = nullptr;
    if (status == KRT_OK) status = MESHCreateFromVertexTable(name, indices, int(vertexCount), &table, &mesh);
    ARRFree(indices);
    std::free(table); // null once the mesh took it over
    if (status == KRT_OK) *out = mesh;
    return status;
}

int FACETCompareDoubles(const void* a, const void* b)
{
    // Compared rather than subtracted: a difference cut to int would make 0.2 and 0.5 equal.
    const double x = *static_cast<const double*>(a), y = *static_cast<const double*>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}
