// Each face gets a fresh NLib stack of its own, released when its turn ends; the count file is written as the
// run goes (a line flushed per face, into a device or FIFO at once) and is in place once it ends.

#include "kernel/mesh/test_faceting.h"

#include <cstdio>

#include "kernel/foundation/array.h"
#include "kernel/foundation/file_write.h"
#include "kernel/foundation/report.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/face_faceting.h"
#include "kernel/mesh/mesh.h"
#include "kernel/mesh/nlib_tessellate.h"
#include "kernel/mesh/trim_rebuild.h"
#include "kernel/mesh/surface_grid.h"
#include "platform/nlib/nlib_alloc.h"

namespace {

// The grid mesh of an untrimmed face, over its parameter lines.
int gridMesh(double tolerance, NlibFace* face, Mesh** out)
{
    ElemArray *us = nullptr, *vs = nullptr;
    int status = NLIBSurfaceParameterLines(tolerance, face->surface, &us, &vs);
    if (status == KRT_OK) status = FACETMeshSurfaceGrid(L"mesh", face->surface, us, vs, out);
    ARRFree(us);
    ARRFree(vs);
    return status;
}

// The tessellator's mesh of a trimmed face into *out; 0 and no mesh when the face is skipped.
int tessellatedMesh(double tolerance, NlibFace* face, NlibStack* stack, Mesh** out)
{
    NlibSurface* surface = nullptr;
    NlibCurve*** outer = nullptr;
    NlibCurve**** inner = nullptr;
    int hOuter = 0;
    int *hOuterCurves = nullptr, *hInner = nullptr, **hInnerCurves = nullptr;
    if (FACETBuildNlibTrimArrays(face, &surface, &outer, &inner, &hOuter, &hOuterCurves, &hInner, &hInnerCurves,
                                 stack) != KRT_OK)
        return KRT_OK;
    double *u = nullptr, *v = nullptr;
    int hPoints = -1;
    NlibTessellation *triangulation = nullptr, *companion = nullptr;
    int status = KRT_ERR_FAIL;
    double tol3 = 1e-12 * 1000;
    for (int attempt = 0; attempt < 4 && status == KRT_ERR_FAIL; ++attempt, tol3 *= 10)
        status = FACETRunNlibTessellator(surface, outer, inner, hOuter, hOuterCurves, hInner, hInnerCurves, tolerance,
                                         tolerance, tol3, &u, &v, &hPoints, &triangulation, &companion, stack);
    // Only a try that failed (the surface restored) is a reason to skip the face; a copy that could not be made
    // leaves nothing to trust.
    if (status == KRT_ERR_FAIL) return KRT_OK;
    if (status != KRT_OK) return status;
    return FACETReadTessellation(surface, u, v, hPoints, triangulation, companion, stack, out);
}

// The running count as one line of the file, flushed; nothing without a file.
int writeCount(std::FILE* file, int count)
{
    if (!file) return KRT_OK;
    return std::fprintf(file, "%d\n", count) < 0 || std::fflush(file) != 0 ? KRT_ERR_WRITE_TEXT : KRT_OK;
}

// Facets every face in ring order, one count line per trimmed face meshed.
int facetFaces(double tolerance, PartGeom* part, std::FILE* file)
{
    int status = KRT_OK;
    int counted = 0;
    for (RNode* node = part->faces ? part->faces->head : nullptr; node && status == KRT_OK;
         node = node->next == part->faces->head ? nullptr : node->next) {
        NlibFace* face = *static_cast<NlibFace**>(node->data);
        if (!face) continue;
        NlibStack stack{};
        N_inurbs(&stack);
        Mesh* mesh = nullptr;
        status = face->untrimmed ? gridMesh(tolerance, face, &mesh) : tessellatedMesh(tolerance, face, &stack, &mesh);
        N_enurbs(&stack);
        const bool made = mesh != nullptr;
        if (status == KRT_OK && made) status = FACETAdoptFaceMesh(&mesh, face, part);
        MESHFree(&mesh); // null once the part took it
        if (status == KRT_OK && made && !face->untrimmed) status = writeCount(file, ++counted);
    }
    return status;
}

} // namespace

int FACETTestFacetPartFaces(double tolerance, PartGeom* part, const wchar_t* countFile)
{
    if (!part) return KRT_ERR_EMPTY;
    if (!countFile) return facetFaces(tolerance, part, nullptr);
    int status = KRT_OK;
    const int written = KRTWriteFile(countFile, KRT_ERR_NOFILE, [&](std::FILE* file) {
        status = facetFaces(tolerance, part, file);
        // The counts of the faces done are kept whatever ended the run, but for a line that failed.
        return status == KRT_ERR_WRITE_TEXT ? status : KRT_OK;
    });
    return written != KRT_OK ? written : status;
}
