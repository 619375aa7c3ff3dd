// Release and scaling of the records over NLib data, and face materials.

#include "kernel/curves/nlib_records.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kernel/foundation/status.h"
#include "platform/nlib/nlib_query.h"

namespace {

// Releases each record of the list through `release`, nulling its slot, then destroys the list.
template <typename T, typename Release>
int releaseList(Ring** list, Release release)
{
    if (!*list) return KRT_OK;
    // The records go before the ring, because its slots hold the owning pointers. Nulling each
    // slot means the ring never keeps a pointer to freed memory while it is destroyed.
    NLIBForEachSlot<T>(*list, [&](T*& record) {
        release(record);
        record = nullptr;
    });
    return LSTDestroy(list);
}

void freeLoop(NlibLoop* loop)
{
    // The two lists belong to the loop, but the trims and edges they point to belong to the brep.
    // The islands, next and prev links are not followed, since those loops have their own slots in
    // the brep's list.
    if (!loop) return;
    LSTDestroy(&loop->trims);
    LSTDestroy(&loop->edges);
    std::free(loop);
}

void freeEdge(NlibEdge* edge)
{
    if (!edge) return;
    LSTDestroy(&edge->trims);
    std::free(edge);
}

void freeFace(NlibFace* face)
{
    // Surface, owner and mesh are borrowed and stay untouched; the mesh belongs to the part's mesh
    // list.
    if (!face) return;
    LSTDestroy(&face->loops);
    std::free(face);
}

} // namespace

// ---- Faces and materials ----

int NLIBCreateFace(NlibFace** out)
{
    if (!out) return KRT_ERR_ARG;
    // The zero fill leaves surface, loops, owner and mesh null until they are set; the material is
    // the part that needs other starting values.
    auto* face = static_cast<NlibFace*>(std::calloc(1, sizeof(NlibFace)));
    if (!face) return KRT_ERR_NOMEM;
    NLIBDefaultFaceMaterial(&face->material);
    *out = face;
    return KRT_OK;
}

void NLIBDefaultFaceMaterial(FaceMaterial* material)
{
    if (!material) return;
    CLRSetRGB(255, 0, 0, &material->colour);
    for (ColorRGBA& colour : material->colours) CLRSetRGBA(1.0, 1.0, 1.0, 1.0, &colour);
    material->shininess = 128;
    material->level = 1.0;
}

void NLIBSetFaceMaterial(int16_t red, int16_t green, int16_t blue, const double colours[4][4], int32_t shininess,
                         double level, FaceMaterial* material)
{
    if (!material) return;
    CLRSetRGB(red, green, blue, &material->colour);
    // With null colours the loop does not run and the four colours keep their present values,
    // while the other fields are still set.
    for (int i = 0; colours && i < 4; ++i)
        CLRSetRGBA(colours[i][0], colours[i][1], colours[i][2], colours[i][3], &material->colours[i]);
    material->shininess = std::clamp(shininess, 1, 128);
    // A level that is not a number is taken as full, as the colour channels take one.
    material->level = std::isnan(level) ? 1.0 : std::clamp(level, 0.0, 1.0);
}

// ---- Release ----

void NLIBFreeCurve(KdrCurve* curve)
{
    if (!curve) return;
    // Passing this function as the release makes it recurse, so compounds nested inside compounds
    // are freed to any depth.
    releaseList<KdrCurve>(&curve->subcurves, NLIBFreeCurve);
    LSTDestroy(&curve->uvTrace);
    LSTDestroy(&curve->xyzTrace);
    std::free(curve);
}

int NLIBFreeBrep(NlibBrep* brep)
{
    if (!brep) return KRT_OK;
    auto plain = [](void* record) { std::free(record); };
    int status = KRT_OK;
    // Each list is released whatever happened to the one before; the last release's status is the result.
    const auto keep = [&status](int result) { status = result; };
    // An absent list is skipped rather than passed on: releaseList answers KRT_OK for it, which
    // would overwrite the status of a list released earlier.
    if (brep->surfaces) keep(releaseList<KdrSurface>(&brep->surfaces, plain));
    if (brep->vertices) keep(releaseList<NlibVertex>(&brep->vertices, plain));
    if (brep->edgecurves) keep(releaseList<KdrCurve>(&brep->edgecurves, NLIBFreeCurve));
    if (brep->parcurves) keep(releaseList<KdrCurve>(&brep->parcurves, NLIBFreeCurve));
    // Trims are freed while edges and loops still list them. That works because freeEdge and
    // freeLoop destroy their lists without reading the trims; a release that followed a borrowed
    // pointer would touch freed memory.
    if (brep->trims) keep(releaseList<NlibTrim>(&brep->trims, plain));
    if (brep->edges) keep(releaseList<NlibEdge>(&brep->edges, freeEdge));
    if (brep->loops) keep(releaseList<NlibLoop>(&brep->loops, freeLoop));
    if (brep->faces) keep(releaseList<NlibFace>(&brep->faces, freeFace));
    std::free(brep);
    return status;
}

int NLIBFreeBrepList(Ring** list)
{
    if (!list || !*list) return KRT_OK;
    releaseList<NlibBrep>(list, NLIBFreeBrep);
    return KRT_OK;
}

// ---- Scaling ----

void NLIBScaleBrep(double factor, NlibBrep* brep)
{
    if (!brep) return;
    // The brep's own lists are walked, not the edges or faces that borrow from them, so a shared
    // record is scaled once. Reached through two edges, a curve scaled by 2 would end up scaled by
    // 4.
    NLIBForEachSlot<KdrSurface>(brep->surfaces, [factor](KdrSurface* s) { NLIBScaleSurface(factor, s); });
    NLIBForEachSlot<NlibVertex>(brep->vertices, [factor](NlibVertex* v) { NLIBScaleVertex(factor, v); });
    NLIBForEachSlot<KdrCurve>(brep->edgecurves, [factor](KdrCurve* c) { NLIBScaleCurve(factor, c); });
}

int NLIBScaleCurve(double factor, KdrCurve* curve)
{
    if (!curve) return KRT_OK;
    if (curve->subcurves) {
        int status = KRT_OK;
        NLIBForEachSlot<KdrCurve>(curve->subcurves, [&](KdrCurve* sub) {
            const int result = NLIBScaleCurve(factor, sub);
            // The first failure is kept, but the remaining pieces are still scaled, so a failed
            // result does not mean that the curve is unchanged.
            if (status == KRT_OK) status = result;
        });
        return status;
    }
    // A curve with neither pieces nor an NLib curve has nothing to scale and counts as success.
    if (!curve->curve) return KRT_OK;
    return N_cursca(curve->curve, NlibPoint{0.0, 0.0, 0.0}, NlibPoint{factor, factor, factor});
}

int NLIBScaleSurface(double factor, KdrSurface* surface)
{
    if (!surface || !surface->surface) return KRT_OK;
    return N_sursca(surface->surface, NlibPoint{0.0, 0.0, 0.0}, NlibPoint{factor, factor, factor});
}

void NLIBScaleVertex(double factor, NlibVertex* vertex)
{
    if (!vertex) return;
    vertex->x *= factor;
    vertex->y *= factor;
    vertex->z *= factor;
}
