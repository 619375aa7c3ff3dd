/*
 * Meshes a part's faces, or builds a solid from a planar region. One shift vector both moves the
 * copied top into place as the base and extrudes the walls, which keeps the pieces aligned. Each
 * finished mesh goes to the part through addOrFree, so the local pointers only hold meshes not yet
 * handed over. The fin variant starts from a completed solid and depends on the top having been
 * added first.
 */
#include "kernel/mesh/part_faceting.h"

#include <cmath>

#include "kernel/contours/region_faces.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/face_faceting.h"
#include "kernel/mesh/mesh_transform.h"
#include "kernel/mesh/planar_region.h"
#include "kernel/mesh/silhouette.h"
#include "kernel/mesh/stock_mesh.h"

namespace {

// Hands the mesh to the part; on failure the mesh is freed.
int addOrFree(Mesh** mesh, PartGeom* part)
{
    const int status = PARTAddMesh(*mesh, part);
    if (status != KRT_OK) MESHFree(mesh);
    *mesh = nullptr;
    // The caller's pointer is null by now either way: the part owns the mesh, or it has been
    // freed.
    return status;
}

} // namespace

int PARTFacetFaces(double tolerance, PartGeom* part)
{
    if (!part) return KRT_ERR_ARG;
    return FACETFacetPartFaces(tolerance, part);
}

int PARTCreateRegionSolid(double bottom, double tolerance, Loop** tree, const Box* box, PartGeom** out)
{
    if (!tree || !*tree || !box || !out) return KRT_ERR_ARG;
    // This works on the caller's own tree, so the caller sees the rearranged loops afterwards.
    FACETHoistNestedLoops(tree);
    PartGeom* part = nullptr;
    int status = PARTCreate(0, 0, &part);
    // From the next line on the caller holds the part, even if a later step fails, and has to free
    // it.
    if (status != KRT_OK) return status;
    *out = part;
    Mesh* top = nullptr;
    Mesh* base = nullptr;
    status = FACETMeshPlanarRegion(tolerance, *tree, box, &top);
    if (status == KRT_OK) status = MESHCopy(top, &base);
    // v[5] serves as the height of the top: with v[5] at 10 and bottom at 2, the shift is -8 along
    // z.
    const Point3 down = {0.0, 0.0, bottom - box->v[5]};
    if (status == KRT_OK) MESHTranslate(base, &down);
    // Adding the top nulls `top`, but the boundary loops are still to be taken from that mesh, now
    // kept alive by the part.
    Mesh* topMesh = top;
    if (status == KRT_OK) status = addOrFree(&top, part);
    if (status == KRT_OK) status = addOrFree(&base, part);
    TraceNode* loops = nullptr;
    if (status == KRT_OK) status = SILHBuildEdgeRegions(SILH_BOUNDARY_EDGES, topMesh, &loops);
    // The trace list is circular, so the walk ends when next leads back to the first node.
    for (TraceNode* node = loops; status == KRT_OK && node; node = node->next == loops ? nullptr : node->next) {
        Mesh* wall = nullptr;
        status = STOCKCreateExtrusionMesh(node->trace, &down, 1.0, &wall);
        // A loop may yield no wall and still succeed; it is then passed over.
        if (status == KRT_OK && wall) status = addOrFree(&wall, part);
    }
    TRACEListFree(&loops);
    // Non-null only when a step failed before the hand-over, for example a failed copy that leaves
    // the top here.
    MESHFree(&top);
    MESHFree(&base);
    return status;
}

int PARTCreateRegionSolidWithFin(double bottom, double tolerance, Loop** tree, const Box* box, PartGeom** out)
{
    if (!tree || !*tree) return KRT_ERR_ARG;
    // A lone region links to itself. The test precedes the build, so a refused tree is neither
    // rearranged nor meshed.
    if ((*tree)->next != *tree) return KRT_ERR_TOO_MANY;
    int status = PARTCreateRegionSolid(bottom, tolerance, tree, box, out);
    if (status != KRT_OK) return status;
    // Meshes are appended and the top goes in first, so it sits at the head of the ring.
    const Mesh* top = *static_cast<Mesh**>((*out)->meshes->head->data);
    const MeshVertex* p0 = nullptr;
    const MeshVertex* p1 = nullptr;
    // p0 becomes the first live vertex and p1 the first live one at least 1e-6 from it, which
    // keeps the division by length below well away from zero.
    for (int k = 0; k < top->vertexcount && !p1; ++k) {
        const MeshVertex* v = &top->vertices[k];
        if (v->flags & MESH_VERTEX_DELETED) continue;
        if (!p0)
            p0 = v;
        else if (std::hypot(v->x - p0->x, v->y - p0->y, v->z - p0->z) >= 1e-6)
            p1 = v;
    }
    // The finished solid stays in *out along with this status.
    if (!p1) return KRT_ERR_DEGENERATE;
    const double length = std::hypot(p1->x - p0->x, p1->y - p0->y, p1->z - p0->z);
    const Point3 d = {(p1->x - p0->x) / length, (p1->y - p0->y) / length, (p1->z - p0->z) / length};
    const Point3 points[3] = {{p0->x, p0->y, p0->z}, {p1->x, p1->y, p1->z}, {p0->x, p0->y, bottom}};
    // The direction turned a quarter in the xy plane: an edge along x gives a normal along y.
    const Point3 normal = {-d.y, d.x, 0.0};
    Mesh* fin = nullptr;
    status = STOCKCreateTriangleMesh(points, &normal, &fin);
    if (status == KRT_OK) status = addOrFree(&fin, *out);
    return status;
}
