// Finalisation: the all-pairs vertex merge, collapsed edges, edge links,
// normals, visit stamps and the corner lookups of a triangle.

#include "kernel/mesh/mesh_finalize.h"

#include <cmath>
#include <initializer_list>

#include "kernel/foundation/box.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/grid_merge.h"

namespace {

// Below this a length counts as zero; also the all-pairs merge distance.
constexpr double kZero = 1e-14;
// Per-axis distance of the host-mesh vertex lookup.
constexpr double kLookupTolerance = 1e-6;

Point3 position(const MeshVertex* v) { return {v->x, v->y, v->z}; }

// 1 when both slots hold live triangles.
bool hasTwoLiveTriangles(const MeshEdge* e) { return MESHIsLiveTriangle(e->tri0) && MESHIsLiveTriangle(e->tri1); }

// Attaches t to e by the first slot that is empty or holds a flagged triangle; false when e has two live ones.
bool attach(MeshEdge* e, MeshTriangle* t)
{
    if (!e->tri0 || (e->tri0->flags & MESH_TRIANGLE_FLAGGED)) {
        e->tri0 = t;
        return true;
    }
    if (!e->tri1 || (e->tri1->flags & MESH_TRIANGLE_FLAGGED)) {
        e->tri1 = t;
        return true;
    }
    return false;
}

// Moves the live triangles of duplicate f onto e; f is deleted unless a triangle had to stay on it.
void joinDuplicate(MeshEdge* e, MeshEdge* f)
{
    bool kept = false;
    for (MeshTriangle* t : {f->tri0, f->tri1}) {
        if (!MESHIsLiveTriangle(t)) continue;
        for (MeshEdge** slot : {&t->edge0, &t->edge1, &t->edge2}) {
            if (*slot != f) continue;
            *slot = e;
            if (!attach(e, t)) {
                *slot = f;
                kept = true;
            }
        }
    }
    if (!kept) f->flags |= MESH_EDGE_DELETED;
}

// How many times the list names the edge.
int occurrences(const MeshVertex* v, const MeshEdge* f)
{
    int n = 0;
    for (int k = 0; k < v->edgelistcount; ++k) n += v->edgelist[k] == f ? 1 : 0;
    return n;
}

} // namespace

int MESHFinalize(Mesh* mesh)
{
    if (!mesh) return KRT_ERR_ARG;
    int status =
        mesh->vertexcount > MESH_BRUTE_MERGE_LIMIT ? SGRIDMergeMeshVertices(mesh) : MESHMergeVerticesBrute(mesh);
    if (status == KRT_OK) status = MESHFlagCollapsedEdges(mesh);
    if (status == KRT_OK) status = MESHLinkEdges(mesh);
    if (status == KRT_OK) status = MESHComputeNormals(mesh);
    if (status != KRT_OK) return status;
    MESHResetVisitStamps(mesh);
    return KRT_OK;
}

int MESHMergeVerticesBrute(Mesh* mesh)
{
    if (!mesh) return KRT_ERR_EMPTY;
    const int strideRuns = MESHHasStrideRuns(mesh);
    MeshVertex* const v = mesh->vertices;
    for (int p = 0; p + 1 < mesh->vertexcount; ++p) {
        MeshVertex* keeper = &v[p];
        if ((keeper->flags & MESH_VERTEX_DELETED) || keeper->edgelistcount == mesh->edgestride - 1) continue;
        for (int s = p + 1; s < mesh->vertexcount; ++s) {
            MeshVertex* other = &v[s];
            if (other->flags & MESH_VERTEX_DELETED) continue;
            const double dx = keeper->x - other->x, dy = keeper->y - other->y, dz = keeper->z - other->z;
            // The signed differences reject most pairs before the distance decides; written so that a NaN
            // coordinate never merges.
            if (!(dx <= kZero && dy <= kZero && dz <= kZero)) continue;
            if (!(dx * dx + dy * dy + dz * dz <= kZero * kZero)) continue;
            const int status = MESHMergeVertexInto(mesh, keeper, other, strideRuns);
            if (status != KRT_OK) return status;
        }
    }
    return KRT_OK;
}

int MESHFlagCollapsedEdges(Mesh* mesh)
{
    if (!mesh) return KRT_ERR_EMPTY;
    for (int k = 0; k < mesh->edgecount; ++k) {
        MeshEdge* e = &mesh->edges[k];
        if ((e->flags & MESH_EDGE_DELETED) || e->vert0 != e->vert1) continue;
        e->flags |= MESH_EDGE_DELETED;
        for (int n = 0, count = MESHEdgeTriangleCount(e); n < count; ++n)
            if (MeshTriangle* t = MESHEdgeTriangle(e, n)) t->flags |= MESH_TRIANGLE_FLAGGED;
    }
    return KRT_OK;
}

int MESHLinkEdges(Mesh* mesh)
{
    if (!mesh) return KRT_ERR_EMPTY;
    for (int k = 0; k + 1 < mesh->edgecount; ++k) {
        MeshEdge* e = &mesh->edges[k];
        if (e->flags & MESH_EDGE_DELETED) continue;
        MeshVertex* a = e->vert0;
        MeshVertex* b = e->vert1;
        if (!a || !b) continue;
        // An edge listed at both ends of e. A live vertex lists only edges that end at it, so an entry of a's
        // list can be listed at b only when it ends at b too: the end test spares scanning b's list for every
        // entry of a's, which would cost the product of the two valences per edge.
        for (int n = 0; n < a->edgelistcount; ++n) {
            MeshEdge* f = a->edgelist[n];
            if (!f || f == e || (f->vert0 != b && f->vert1 != b)) continue;
            for (int m = occurrences(b, f); m > 0; --m) {
                if ((f->flags & MESH_EDGE_DELETED) || hasTwoLiveTriangles(e) || hasTwoLiveTriangles(f)) continue;
                joinDuplicate(e, f);
            }
        }
    }
    return KRT_OK;
}

int MESHComputeNormals(Mesh* mesh)
{
    if (!mesh || !mesh->triangles) return KRT_ERR_EMPTY;
    Box box;
    BOXInit(&box);
    for (int k = 0; k < mesh->trianglecount; ++k) {
        MeshTriangle* t = &mesh->triangles[k];
        if (t->flags & MESH_TRIANGLE_FLAGGED) continue;
        MeshVertex* listed[6];
        int32_t count = 0;
        int status = MESHListTriangleVertices(t, listed, &count);
        if (status != KRT_OK) return status;
        if (count != 3) {
            t->flags |= MESH_TRIANGLE_FLAGGED;
            t->normal = Point3{0, 0, 0};
            continue;
        }
        MeshVertex* corner[3];
        status = MESHGetTriangleVertices(t, corner);
        if (status != KRT_OK) return status;
        const Point3 p0 = position(corner[0]), p1 = position(corner[1]), p2 = position(corner[2]);
        BOXAddPoint(&p0, &box);
        BOXAddPoint(&p1, &box);
        BOXAddPoint(&p2, &box);
        const Point3 d0 = pm::sub(p2, p1), d1 = pm::sub(p1, p0);
        const Point3 n = pm::cross(d1, d0);
        const double length = pm::length(n);
        if (pm::length(d0) <= kZero || pm::length(d1) <= kZero || length <= kZero) {
            t->flags |= MESH_TRIANGLE_FLAGGED;
            t->normal = Point3{0, 0, 1};
            continue;
        }
        t->normal = pm::scale(n, 1.0 / length);
    }
    mesh->box = box;
    return KRT_OK;
}

void MESHResetVisitStamps(Mesh* mesh)
{
    if (!mesh) return;
    for (int k = 0; k < mesh->vertexcount; ++k) mesh->vertices[k].visitstamp = 1;
    for (int k = 0; k < mesh->edgecount; ++k) mesh->edges[k].visitstamp = 1;
    for (int k = 0; k < mesh->trianglecount; ++k) mesh->triangles[k].visitstamp = 1;
    mesh->visitstamp = 1;
}

int MESHListTriangleVertices(const MeshTriangle* triangle, MeshVertex* out[6], int32_t* count)
{
    if (!triangle || !out || !count) return KRT_ERR_EMPTY;
    *count = 0;
    if (triangle->flags & MESH_TRIANGLE_FLAGGED) return KRT_OK;
    for (const MeshEdge* e : {triangle->edge0, triangle->edge1, triangle->edge2}) {
        if (!e) continue;
        for (MeshVertex* v : {e->vert0, e->vert1}) {
            bool listed = !v;
            for (int k = 0; k < *count && !listed; ++k) listed = out[k] == v;
            if (!listed) out[(*count)++] = v;
        }
    }
    return KRT_OK;
}

int MESHGetTriangleVertices(const MeshTriangle* triangle, MeshVertex* out[3])
{
    if (!triangle || !out) return KRT_ERR_EMPTY;
    const MeshEdge* first = triangle->edge0;
    const MeshEdge* second = triangle->edge1;
    if (!first || !second) return KRT_ERR_ARG;
    MeshVertex *a0 = first->vert0, *a1 = first->vert1, *b0 = second->vert0, *b1 = second->vert1;
    if (!a0 || !a1 || !b0 || !b1) return KRT_ERR_ARG;
    if (a1 == b0) {
        out[0] = a0, out[1] = a1, out[2] = b1;
    } else if (a1 == b1) {
        out[0] = a0, out[1] = a1, out[2] = b0;
    } else if (a0 == b0) {
        out[0] = a1, out[1] = a0, out[2] = b1;
    } else if (a0 == b1) {
        out[0] = a1, out[1] = a0, out[2] = b0;
    } else {
        return KRT_ERR_ARG;
    }
    return KRT_OK;
}

int MESHFindOrAddVertex(MeshVertex* table, int32_t* count, const Point3* point, MeshVertex** found)
{
    if (found) *found = nullptr;
    if (!table || !count || !point || !found) return KRT_ERR_EMPTY;
    const Point3 p = *point;
    for (int k = 0; k < *count; ++k) {
        MeshVertex* e = &table[k];
        if (std::fabs(p.x - e->x) <= kLookupTolerance && std::fabs(p.y - e->y) <= kLookupTolerance &&
            std::fabs(p.z - e->z) <= kLookupTolerance) {
            *found = e;
            return KRT_OK;
        }
    }
    MeshVertex* entry = &table[*count];
    entry->x = p.x;
    entry->y = p.y;
    entry->z = p.z;
    ++*count;
    *found = entry;
    return KRT_OK;
}
