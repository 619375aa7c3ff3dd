// Cut values collected cell by cell repeat wherever neighbouring cells are cut along one line, and a cusp can sit
// a rounding error away from a midpoint: the lists are sorted and thinned, since a repeated line would only make
// grid cells without area.

#include "kernel/mesh/parameter_lines.h"

#include "kernel/curves/quadtree.h"
#include "kernel/foundation/nlib_data.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/surface_grid.h"
#include "platform/nlib/nlib_query.h"

namespace {

// A list of capacity `capacity` holding lo and hi.
int startList(int capacity, double lo, double hi, ElemArray** out)
{
    int status = ARRCreate(sizeof(double), capacity < 2 ? 2 : capacity, 0, out);
    if (status == KRT_OK) status = ARRAppend(&lo, *out);
    if (status == KRT_OK) status = ARRAppend(&hi, *out);
    return status;
}

// Sorted, then each value within `gap` of the last one kept dropped; the largest value stays last.
void sortAndThin(ElemArray* list, double gap)
{
    ARRSort(list, FACETCompareDoubles);
    auto* values = static_cast<double*>(list->data);
    const int count = list->count;
    if (count < 2) return;
    const double top = values[count - 1];
    int kept = 1;
    for (int k = 1; k < count; ++k)
        if (values[k] - values[kept - 1] > gap) values[kept++] = values[k];
    if (values[kept - 1] != top) {
        if (kept > 1) --kept; // the upper end replaces the value it lies too near to
        values[kept++] = top;
    }
    ARRTruncate(list, kept);
}

} // namespace

int NLIBSurfaceParameterLines(double tolerance, const KdrSurface* surface, ElemArray** uValues, ElemArray** vValues)
{
    if (!surface || !surface->surface || !uValues || !vValues) return KRT_ERR_EMPTY;
    const NlibSurface* nurbs = surface->surface;
    double knotTol = 0.0;
    int status = NLIBGetSurfaceKnotTol(nurbs, &knotTol);
    if (status != KRT_OK) return status;
    ElemArray *uCusps = nullptr, *vCusps = nullptr;
    status = FACETSurfaceCusps(nurbs, &uCusps, &vCusps);
    if (status != KRT_OK) return status;
    double ulo = 0, uhi = 0, vlo = 0, vhi = 0;
    U_surpar(nurbs, &ulo, &uhi, &vlo, &vhi);
    ElemArray *us = nullptr, *vs = nullptr;
    status = startList(nurbs->U->m + 1, ulo, uhi, &us);
    if (status == KRT_OK) status = startList(nurbs->V->m + 1, vlo, vhi, &vs);
    if (status == KRT_OK)
        status = FACETCollectSplitValues(tolerance, nurbs, ulo, uhi, vlo, vhi, uCusps, vCusps, us, vs);
    ARRFree(uCusps);
    ARRFree(vCusps);
    if (status != KRT_OK) {
        ARRFree(us);
        ARRFree(vs);
        return status;
    }
    sortAndThin(us, knotTol);
    sortAndThin(vs, knotTol);
    *uValues = us;
    *vValues = vs;
    return KRT_OK;
}
