// Filing edges, triangles and tool offsets into the entity grid.

#include "kernel/mesh/grid_insert.h"

#include <algorithm>
#include <cmath>

#include "kernel/curves/grid_cells.h"
#include "kernel/curves/segment.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/triangle_query.h"
#include "kernel/mesh/entity_grid.h"
#include "kernel/mesh/mesh_query.h"

namespace {

// Slack of the z range test, and of the disc test.
constexpr double kZSlack = 1e-14;
// This slack is added to a squared distance, so it is a squared length, while kZSlack is a plain
// length.
constexpr double kDiscSlack = 1e-14;

// True when the z span lo..hi meets the grid's z range.
bool inZRange(const SpatialGrid* grid, double lo, double hi)
{
    // Both comparisons are negated, so a span that only touches a bound stays in, and so does one
    // with a NaN end.
    return !(lo > grid->zmax + kZSlack) && !(hi < grid->zmin - kZSlack);
}

// The plan box of points: x0, x1, y0, y1.
struct PlanBox {
    // The box starts inside out, so the first point added sets all four sides. A NaN coordinate
    // leaves its sides as they were, because min and max then keep their first argument.
    double x0 = HUGE_VAL, x1 = -HUGE_VAL, y0 = HUGE_VAL, y1 = -HUGE_VAL;
    void add(const Point3& p)
    {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
};

// Appends the entity to the `kind` list of every cell of the widened range of the box whose centre `near`
// accepts; the first failing append's status.
template <typename Near>
int fileNear(SpatialGrid* grid, int kind, const PlanBox& box, void* entity, Near near)
{
    // The starting range is empty (0 to -1), so the loops do nothing unless the range call sets
    // cells.
    int i0 = 0, i1 = -1, j0 = 0, j1 = -1;
    SGRIDGetBoxCellRange(grid, box.x0, box.x1, box.y0, box.y1, &i0, &i1, &j0, &j1);
    for (int i = i0; i <= i1; ++i)
        for (int j = j0; j <= j1; ++j) {
            // The centre test comes before the list lookup, so a grid without this kind yields
            // KRT_ERR_ARG only once some cell is accepted. Each cell is visited once per call, but
            // nothing here looks for an earlier filing: inserting the same entity again appends it
            // again.
            if (!near(SGRIDCellCentre(grid, i, j))) continue;
            ChunkPtrArray* list = SGRIDCellList(grid, i, j, kind);
            if (!list) return KRT_ERR_ARG;
            const int status = ARRChunkPtrAppend(entity, list);
            if (status != KRT_OK) return status;
        }
    return KRT_OK;
}

bool withinOfSegment(const Point3& c, const Point3& a, const Point3& b, double reach)
{
    Point3 foot{};
    double t = 0, dist = 0;
    SEGClosestPoint2D(&c, &a, &b, &foot, &t, &dist);
    return dist <= reach;
}

// A centre within the reach of a side of the triangle, or inside it.
bool nearTriangle(const Point3& c, const Point3 t[3], double reach)
{
    // The side tests catch centres just outside the triangle and those exactly on a side, which
    // the inside test does not count. The inside test catches the middle of a large triangle: with
    // corners (0,0), (30,0), (0,30) and reach 1, the centre (10,8) is at least 8 from every side
    // yet must be accepted.
    if (withinOfSegment(c, t[0], t[1], reach) || withinOfSegment(c, t[1], t[2], reach) ||
        withinOfSegment(c, t[2], t[0], reach))
        return true;
    int inside = 0;
    G3DPointInTriangle(&c, t, &inside);
    return inside != 0;
}

Point3 pointOf(const MeshVertex* v) { return {v->x, v->y, v->z}; }

// Walks the meshes of the part, handing each to `perMesh`; the first failing status.
template <typename PerMesh>
int forEachMesh(PartGeom* part, SpatialGrid* grid, PerMesh perMesh)
{
    if (!part || !grid || !part->meshes) return KRT_OK;
    return LSTForEachNodeWhileOk(part->meshes->head, [&](RNode* node) {
        // The ring's nodes hold the address of a mesh pointer, hence the double step. A null entry
        // reports KRT_OK so that the walk goes on to the next node.
        Mesh* mesh = *static_cast<Mesh**>(node->data);
        return mesh ? perMesh(mesh) : static_cast<int>(KRT_OK);
    });
}

// Hands every element of an offset array to the insertion; nothing for an array never made.
template <typename Record>
int fileOffsets(ChunkArray* array, SpatialGrid* grid, int (*insert)(SpatialGrid*, Record*))
{
    if (!array) return KRT_OK;
    void* element = nullptr;
    for (int k = 0; k < array->count; ++k) {
        // The element found for the previous index is passed back in, so the loop has to go
        // through the indices in order, starting from null.
        element = ARRChunkNextAt(array, k, element);
        const int status = insert(grid, static_cast<Record*>(element));
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

} // namespace

int SGRIDAddMeshEdges(PartGeom* part, SpatialGrid* grid)
{
    return forEachMesh(part, grid, [grid](Mesh* mesh) {
        for (int k = 0; k < mesh->edgecount; ++k) {
            // The grid receives the address of the record inside the mesh's own array, so its
            // entry is good only while that array stays in place.
            const int status = SGRIDAddEdge(grid, &mesh->edges[k]);
            if (status != KRT_OK) return status;
        }
        // The cast gives both returns of the lambda the type int, which its deduced return type
        // requires.
        return static_cast<int>(KRT_OK);
    });
}

int SGRIDAddMeshTriangles(PartGeom* part, SpatialGrid* grid)
{
    return forEachMesh(part, grid, [grid](Mesh* mesh) {
        for (int k = 0; k < mesh->trianglecount; ++k) {
            const int status = SGRIDAddTriangle(grid, &mesh->triangles[k]);
            if (status != KRT_OK) return status;
        }
        return static_cast<int>(KRT_OK);
    });
}

int SGRIDAddMeshTriangleOffsets(PartGeom* part, SpatialGrid* grid)
{
    return forEachMesh(part, grid, [grid](Mesh* mesh) {
        return mesh->offsets ? fileOffsets(mesh->offsets->triangleOffsets, grid, SGRIDAddTriangleOffset)
                             : static_cast<int>(KRT_OK);
    });
}

int SGRIDAddMeshEdgeOffsets(PartGeom* part, SpatialGrid* grid)
{
    return forEachMesh(part, grid, [grid](Mesh* mesh) {
        // An edge record without its edge makes the insertion return KRT_ERR_ARG, which ends the
        // whole fill; a triangle record without its triangle is merely passed over.
        return mesh->offsets ? fileOffsets(mesh->offsets->edgeOffsets, grid, SGRIDAddEdgeOffset)
                             : static_cast<int>(KRT_OK);
    });
}

int SGRIDAddMeshVertexOffsets(PartGeom* part, SpatialGrid* grid)
{
    return forEachMesh(part, grid, [grid](Mesh* mesh) {
        return mesh->offsets ? fileOffsets(mesh->offsets->vertexOffsets, grid, SGRIDAddVertexOffset)
                             : static_cast<int>(KRT_OK);
    });
}

int SGRIDAddEdge(SpatialGrid* grid, MeshEdge* edge)
{
    if (!grid || !edge || !edge->vert0 || !edge->vert1) return KRT_OK;
    if ((edge->flags & MESH_EDGE_DELETED) || !(edge->flags & MESH_EDGE_HAS_OFFSET)) return KRT_OK;
    const Point3 a = pointOf(edge->vert0), b = pointOf(edge->vert1);
    // Either end may be the higher one, so the span is ordered before the test.
    if (!inZRange(grid, std::min(a.z, b.z), std::max(a.z, b.z))) return KRT_OK;
    PlanBox box;
    box.add(a);
    box.add(b);
    const double reach = SGRIDCellReach(grid);
    return fileNear(grid, GRID_EDGES, box, edge, [&](const Point3& c) { return withinOfSegment(c, a, b, reach); });
}

int SGRIDAddTriangle(SpatialGrid* grid, MeshTriangle* triangle)
{
    if (!grid || !MESHIsLiveTriangle(triangle)) return KRT_OK;
    Box tbox{};
    const int status = MESHGetTriangleBox(triangle, &tbox);
    if (status != KRT_OK) return status;
    if (!inZRange(grid, tbox.v[2], tbox.v[5])) return KRT_OK;
    PlanBox box;
    // Two opposite corners of the 3D box are enough to span the plan box; PlanBox ignores z.
    box.add({tbox.v[0], tbox.v[1], 0});
    box.add({tbox.v[3], tbox.v[4], 0});
    // No centre is refused, so cells that the triangle itself misses list it too: (0,0), (10,0),
    // (0,10) is also filed around (9,9). Whoever reads the list must test the triangle itself, as
    // SGRIDGetMaxZInCells does.
    return fileNear(grid, GRID_TRIANGLES, box, triangle, [](const Point3&) { return true; });
}

int SGRIDAddTriangleOffset(SpatialGrid* grid, TriangleOffset* offset)
{
    if (!grid || !offset || !MESHIsLiveTriangle(offset->triangle)) return KRT_OK;
    Point3 corners[3], moved[3];
    // Only the moved corners count from here on. A triangle at z 0 whose offset lifts it to z 3 is
    // filed in a grid spanning z 2 to 5, though the triangle itself lies below it.
    const int status = MOFFGetOffsetTriangle(offset, corners, moved);
    if (status != KRT_OK) return status;
    const double lo = std::min({moved[0].z, moved[1].z, moved[2].z});
    const double hi = std::max({moved[0].z, moved[1].z, moved[2].z});
    if (!inZRange(grid, lo, hi)) return KRT_OK;
    PlanBox box;
    for (const Point3& p : moved) box.add(p);
    const double reach = SGRIDCellReach(grid);
    return fileNear(grid, GRID_TRI_OFFSETS, box, offset,
                    [&](const Point3& c) { return nearTriangle(c, moved, reach); });
}

int SGRIDAddEdgeOffset(SpatialGrid* grid, EdgeOffset* offset)
{
    if (!grid || !offset || !offset->edge) return KRT_ERR_ARG;
    if (offset->edge->flags & MESH_EDGE_DELETED) return KRT_OK;
    Point3 q[4];
    const int status = MOFFGetEdgeOffsetCorners(offset, q);
    if (status != KRT_OK) return status;
    PlanBox box;
    for (const Point3& p : q) box.add(p);
    // The rectangle as two triangles over its diagonal from corner 1 to corner 4.
    const Point3 first[3] = {q[0], q[1], q[3]};
    // The corners run round the rectangle as 0, 1, 3, 2. With q = (0,0), (4,0), (0,2), (4,2) the
    // halves are (0,0), (4,0), (4,2) and (0,2), (4,2), (0,0). A centre on the diagonal is inside
    // neither half, but the diagonal is a side of both, so the side test accepts it.
    const Point3 second[3] = {q[2], q[3], q[0]};
    const double reach = SGRIDCellReach(grid);
    return fileNear(grid, GRID_EDGE_OFFSETS, box, offset,
                    [&](const Point3& c) { return nearTriangle(c, first, reach) || nearTriangle(c, second, reach); });
}

int SGRIDAddVertexOffset(SpatialGrid* grid, VertexOffset* offset)
{
    if (!grid || !offset || !offset->vertex) return KRT_ERR_ARG;
    if (offset->vertex->flags & MESH_VERTEX_DELETED) return KRT_OK;
    const double cx = offset->centreX, cy = offset->centreY, r = offset->radius;
    const double reach = r + SGRIDCellReach(grid);
    // Squares are compared to avoid a root, and the slack lets a centre exactly at the reach pass
    // the strict test. With radius 3 and cell reach 1 the limit is just above 16, so a centre 4
    // away is accepted. Cells in the middle of the disc pass as well, not just those along its
    // rim.
    const double limit = reach * reach + kDiscSlack;
    PlanBox box;
    box.add({cx - r, cy - r, 0});
    box.add({cx + r, cy + r, 0});
    return fileNear(grid, GRID_VERTEX_OFFSETS, box, offset,
                    [&](const Point3& c) { return (c.x - cx) * (c.x - cx) + (c.y - cy) * (c.y - cy) < limit; });
}
