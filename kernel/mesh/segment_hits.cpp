// Entities and tool offsets near a plan segment, through the entity grid.

#include "kernel/mesh/segment_hits.h"

#include <cmath>

#include "kernel/curves/grid_cells.h"
#include "kernel/curves/segment.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/entity_grid.h"
#include "kernel/mesh/mesh_offsets.h"
#include "kernel/mesh/mesh_query.h"

namespace {

// A disc this much wider than stored still counts as reaching the segment.
constexpr double kDiscSlack = 1e-6;

// The kinds in the order a cell's lists are walked.
constexpr int32_t kOrder[GRID_LIST_COUNT] = {GRID_VERTICES,    GRID_EDGES,        GRID_TRIANGLES,
                                             GRID_TRI_OFFSETS, GRID_EDGE_OFFSETS, GRID_VERTEX_OFFSETS};

// What one query passes down its helpers. It only borrows the segment ends and the hit list, so
// all three must outlive the walk.
struct Query {
    const Point3* a;
    const Point3* b;
    ElemArray* hits;
};

// Appends the hit, then sets the mark: an entity whose append failed carries no mark that nothing would clear.
int record(const Query& q, int32_t kind, void* entity, uint32_t* flags, uint32_t mark)
{
    const GridHit hit{0.0, kind, entity, 0.0};
    const int status = ARRAppend(&hit, q.hits);
    if (status == KRT_OK) *flags |= mark;
    return status;
}

// True when every point lies strictly on one side of the line through a and b.
bool allOnOneSide(const Query& q, const Point3* points, int count)
{
    int first = 0;
    for (int k = 0; k < count; ++k) {
        int turn = 0;
        SEGOrientation2D(&points[k], q.a, q.b, &turn);
        // Turns of 1, 1, 1 give true, while 1, 1, -1 or a single 0 gives false. The test uses the
        // endless line, not the segment, so a shape beyond a or b can still be kept.
        if (turn == 0 || (k > 0 && turn != first)) return false;
        first = turn;
    }
    return true;
}

// Examines one entity of the kind; a failing append's status.
int examine(const Query& q, int32_t kind, void* entity)
{
    switch (kind) {
    case GRID_VERTICES: {
        auto* v = static_cast<MeshVertex*>(entity);
        // Vertices, edges and triangles get no distance test of their own: being listed in a cell
        // near the segment is enough, so these hits are candidates rather than proven contacts.
        if ((v->flags & MESH_MARK) || !(v->flags & MESH_VERTEX_HAS_OFFSET)) return KRT_OK;
        return record(q, kind, v, &v->flags, MESH_MARK);
    }
    case GRID_EDGES: {
        auto* e = static_cast<MeshEdge*>(entity);
        if ((e->flags & (MESH_EDGE_DELETED | MESH_MARK)) || !(e->flags & MESH_EDGE_HAS_OFFSET)) return KRT_OK;
        return record(q, kind, e, &e->flags, MESH_MARK);
    }
    case GRID_TRIANGLES: {
        auto* t = static_cast<MeshTriangle*>(entity);
        if (!MESHIsLiveTriangle(t) || (t->flags & MESH_MARK)) return KRT_OK;
        return record(q, kind, t, &t->flags, MESH_MARK);
    }
    case GRID_TRI_OFFSETS: {
        auto* o = static_cast<TriangleOffset*>(entity);
        // The mark sits on the triangle under the offset and differs from MESH_MARK, so recording
        // the triangle itself does not hide its offset, nor the other way round. Edge and vertex
        // offsets work alike.
        if (!o->triangle || (o->triangle->flags & MESH_TRIANGLE_OFFSET_MARK)) return KRT_OK;
        Point3 corners[3], moved[3];
        // An offset whose corners cannot be had is passed over and the query goes on. One that
        // fails the side test gets no mark, so it is tested again in each further cell that lists
        // it, with the same outcome.
        if (MOFFGetOffsetTriangle(o, corners, moved) != KRT_OK || allOnOneSide(q, moved, 3)) return KRT_OK;
        return record(q, kind, o, &o->triangle->flags, MESH_TRIANGLE_OFFSET_MARK);
    }
    case GRID_EDGE_OFFSETS: {
        auto* o = static_cast<EdgeOffset*>(entity);
        if (!o->edge || (o->edge->flags & MESH_OFFSET_MARK)) return KRT_OK;
        Point3 corners[4];
        if (MOFFGetEdgeOffsetCorners(o, corners) != KRT_OK || allOnOneSide(q, corners, 4)) return KRT_OK;
        return record(q, kind, o, &o->edge->flags, MESH_OFFSET_MARK);
    }
    case GRID_VERTEX_OFFSETS: {
        auto* o = static_cast<VertexOffset*>(entity);
        if (!o->vertex || (o->vertex->flags & MESH_OFFSET_MARK)) return KRT_OK;
        const Point3 centre{o->centreX, o->centreY, 0};
        double t = 0, dist = 0;
        Point3 foot{};
        SEGClosestPoint2D(&centre, q.a, q.b, &foot, &t, &dist);
        // Distance is taken in plan, with z at 0. For a radius of 5, a distance of 5.0000005 is
        // kept and 5.00001 is dropped.
        if (o->radius + kDiscSlack < dist) return KRT_OK;
        return record(q, kind, o, &o->vertex->flags, MESH_OFFSET_MARK);
    }
    default: return KRT_OK;
    }
}

// Walks the cells of the segment's box and narrows them by distance. A diagonal over 10 by 10
// cells has 100 in its range, many of them far from the line, hence the test on the centre before
// any list is opened.
int collect(int kinds, const Query& q, SpatialGrid* grid)
{
    const double reach = SGRIDCellReach(grid);
    int i0 = 0, i1 = 0, j0 = 0, j1 = 0;
    SGRIDGetCellRange(grid, std::fmin(q.a->x, q.b->x), std::fmax(q.a->x, q.b->x), std::fmin(q.a->y, q.b->y),
                      std::fmax(q.a->y, q.b->y), &i0, &i1, &j0, &j1);
    for (int i = i0; i <= i1; ++i)
        for (int j = j0; j <= j1; ++j) {
            const Point3 centre = SGRIDCellCentre(grid, i, j);
            Point3 foot{};
            double t = 0, dist = 0;
            int status = SEGClosestPoint2D(&centre, q.a, q.b, &foot, &t, &dist);
            if (status != KRT_OK) return status;
            // Written as a negated <= so that a NaN distance skips the cell too.
            if (!(dist <= reach)) continue;
            for (int32_t kind : kOrder) {
                if (!(kinds & kind)) continue;
                ChunkPtrArray* list = SGRIDCellList(grid, i, j, kind);
                // No list means that the grid does not carry this kind, which is not an error.
                if (!list) continue;
                for (int k = 0; k < list->count; ++k) {
                    status = examine(q, kind, ARRChunkPtrGetAt(list, k));
                    if (status != KRT_OK) return status;
                }
            }
        }
    return KRT_OK;
}

} // namespace

// Hits are added to whatever the list already holds. Since the marks are gone on return, a second
// call with the same list records the same entities again; a caller wanting each once has to start
// with an empty list.
int SGRIDCollectSegmentHits(int kinds, const Point3* a, const Point3* b, SpatialGrid* grid, ElemArray* hits)
{
    // The element size is checked because record appends whole GridHit values, which a list made
    // for another type could not hold. Rejected arguments return before anything is marked.
    if (!a || !b || !hits || hits->elemSize != static_cast<int32_t>(sizeof(GridHit)) || !grid || !grid->cells ||
        grid->nx < 1 || grid->ny < 1)
        return KRT_ERR_ARG;
    const int status = collect(kinds, Query{a, b, hits}, grid);
    // Whatever ended the walk, what it marked is in the list.
    MESHClearHitMarks(hits);
    return status;
}

int SGRIDPrepareForSegment(int kinds, PartGeom* part, const Point3* a, const Point3* b, double cell, SpatialGrid** grid)
{
    // Only a and b are checked here, as they are read to build the box; the other arguments go to
    // SGRIDPrepare as they are.
    if (!a || !b) return KRT_ERR_ARG;
    // The ends may come in either order: a = (5, 1) and b = (2, 4) give a box from (2, 1, 0) to
    // (5, 4, 0).
    const Box box{{std::fmin(a->x, b->x), std::fmin(a->y, b->y), 0, std::fmax(a->x, b->x), std::fmax(a->y, b->y), 0}};
    return SGRIDPrepare(kinds, part, &box, cell, grid);
}
