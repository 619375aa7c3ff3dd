// The tool offsets: building them for a cutter, the three per-entity
// computations, reading records back as points, statistics and release.

#include "kernel/mesh/mesh_offsets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>

#include "kernel/curves/segment.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/report.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/mesh_finalize.h"
#include "kernel/mesh/mesh_query.h"
#include "kernel/mesh/part.h"
#include "kernel/shapes/tool.h"
#include "kernel/shapes/tool_geometry.h"

namespace {

// Lengths and sums below this are zero.
constexpr double kZero = 1e-14;
// A face whose upward normal has a z above this is flat.
constexpr double kFlatZ = 0.99999999999999;
// Centroid directions whose dot product is below this lie on opposite sides of the edge.
constexpr double kOppositeSides = -1e-6;
// Margin of a swept rectangle, and the shift the build adds to each of its extents.
constexpr double kSweepMargin = 1e-6;
constexpr double kExtentShift = 1e-7;
// Widening of a stored vertex disc, so that a single-precision centre still covers the cutter.
constexpr double kDiscWidening = 4e-7;

Point3 pointOf(const MeshVertex* v) { return {v->x, v->y, v->z}; }

Point3 upward(const Point3& n) { return n.z < 0 ? pm::scale(n, -1.0) : n; }

bool liveVertex(const MeshVertex* v) { return !(v->flags & MESH_VERTEX_DELETED); }

bool liveEdge(const MeshEdge* e) { return e && !(e->flags & MESH_EDGE_DELETED); }

// A vertex needs a disc when it is live and some live edge meets it.
bool vertexQualifies(const MeshVertex* v)
{
    if (!liveVertex(v)) return false;
    for (int k = 0; k < v->edgelistcount; ++k)
        if (liveEdge(v->edgelist[k])) return true;
    return false;
}

// The abort poll and progress step before entity `index` of a loop: KRT_ERR_ABORTED when an abort waits.
int pollBlock(int index)
{
    if (index % MOFF_POLL_BLOCK != 0) return KRT_OK;
    if (KRTIsAborted()) return KRT_ERR_ABORTED;
    KRTStepProgress();
    return KRT_OK;
}

// Extents of the tip positions of a sweep, seen from the edge's first vertex along d and n.
struct Extents {
    double alongMin = HUGE_VAL, alongMax = -HUGE_VAL;
    double acrossMin = HUGE_VAL, acrossMax = -HUGE_VAL;
    void add(double along, double across)
    {
        alongMin = std::min(alongMin, along);
        alongMax = std::max(alongMax, along);
        acrossMin = std::min(acrossMin, across);
        acrossMax = std::max(acrossMax, across);
    }
};

// The edge in plan: its first vertex, unit direction d, left normal n and plan length.
struct EdgeFrame {
    Point3 p, q, d, n;
    double length;
};

bool frameOf(const MeshEdge* edge, EdgeFrame* f)
{
    if (!edge->vert0 || !edge->vert1) return false;
    f->p = pointOf(edge->vert0);
    f->q = pointOf(edge->vert1);
    f->length = ptDistXY(f->p, f->q);
    if (!(f->length >= kZero)) return false;
    f->d = {(f->q.x - f->p.x) / f->length, (f->q.y - f->p.y) / f->length, 0};
    f->n = {-f->d.y, f->d.x, 0};
    return true;
}

// The plan vector from a face's centroid to its foot on the edge line; false when the centroid is not at hand.
bool centroidToLine(const MeshTriangle* face, const EdgeFrame& f, Point3* centroid, Point3* toLine)
{
    if (MESHGetTriangleCentroid(face, centroid) != KRT_OK) return false;
    Point3 foot{};
    double t = 0, dist = 0;
    SEGProjectToLine2D(centroid, &f.p, &f.q, &foot, &t, &dist);
    *toLine = {foot.x - centroid->x, foot.y - centroid->y, 0};
    return true;
}

// n, negated when it points from the line toward the face (so that it points away from the face).
Point3 awayFrom(const EdgeFrame& f, const Point3& toLine)
{
    return pm::dot(f.n, toLine) < 0 ? pm::scale(f.n, -1) : f.n;
}

// Tip positions of the cutter touching both ends of the edge for each normal of the sweep from n0 to n1.
void sweep(double step, const MTool* tool, const EdgeFrame& f, const Point3& n0, const Point3& n1, Extents* ext)
{
    const double cosine = std::clamp(pm::dot(n0, n1), -1.0, 1.0);
    const double turns = step > 0 ? std::acos(cosine) / step : MOFF_MAX_SWEEP;
    const int k = turns >= MOFF_MAX_SWEEP - 1 ? MOFF_MAX_SWEEP : static_cast<int>(turns) + 1;
    for (int m = 0; m <= k; ++m) {
        Point3 normal = m == 0 ? n0 : n1;
        if (m != 0 && m != k) {
            const double s = static_cast<double>(m) / k;
            const Point3 blend = pm::add(pm::scale(n0, 1 - s), pm::scale(n1, s));
            const double len = pm::length(blend);
            // Opposite normals blend through zero; their neighbours in the sweep cover the gap.
            if (!(len > kZero)) continue;
            normal = pm::scale(blend, 1 / len);
        }
        for (const Point3* end : {&f.p, &f.q}) {
            Point3 tip{};
            if (TOOLGetContactPoint(tool, end, &normal, &tip) != KRT_OK) continue;
            const Point3 rel{tip.x - f.p.x, tip.y - f.p.y, 0};
            ext->add(pm::dot(rel, f.d), pm::dot(rel, f.n));
        }
    }
}

// The offset of an edge with one live face; 4 or 0.
int oneFace(double step, const MTool* tool, const EdgeFrame& f, const MeshTriangle* face, EdgeOffset* out)
{
    const Point3 n0 = upward(face->normal);
    if (n0.z > kFlatZ || n0.z <= kZero) {
        // A flat or vertical face: the cutter stands anywhere across the edge within its own width.
        const Point3 back = pm::scale(f.n, -1);
        Point3 left{}, right{};
        if (TOOLGetContactPoint(tool, &f.p, &f.n, &left) != KRT_OK ||
            TOOLGetContactPoint(tool, &f.p, &back, &right) != KRT_OK)
            return 0;
        const double w = ptDistXY(left, right);
        if (!(w > kZero)) return 0;
        *out = {out->edge, 0.0f, static_cast<float>(f.length), static_cast<float>(-w / 2), static_cast<float>(w / 2)};
        return 4;
    }
    Point3 centroid{}, foot{};
    if (MESHGetTriangleCentroid(face, &centroid) != KRT_OK) return 0;
    double t = 0, dist = 0;
    SEGClosestPoint3D(&centroid, &f.p, &f.q, &foot, &t, &dist);
    const Point3 n1 = awayFrom(f, {foot.x - centroid.x, foot.y - centroid.y, 0});
    Extents ext;
    sweep(step, tool, f, n0, n1, &ext);
    if (!(std::fabs(ext.acrossMin) + std::fabs(ext.acrossMax) >= kZero)) return 0;
    *out = {out->edge, static_cast<float>(ext.alongMin - kSweepMargin), static_cast<float>(ext.alongMax + kSweepMargin),
            static_cast<float>(ext.acrossMin - kSweepMargin), static_cast<float>(ext.acrossMax + kSweepMargin)};
    return 4;
}

} // namespace

double MOFFCuttingRadius(const MTool* tool)
{
    if (!tool) return 0;
    return tool->taperAngle > 0 ? tool->topRadius : tool->radius;
}

int MOFFComputeTriangleOffset(const MTool* tool, const MeshTriangle* triangle, Point3* offset)
{
    if (!tool || !triangle || !offset) return KRT_ERR_ARG;
    if (!MESHIsLiveTriangle(triangle) || !(pm::length(triangle->normal) > kZero)) return KRT_OK;
    MeshVertex* corners[3] = {};
    int status = MESHGetTriangleVertices(triangle, corners);
    if (status != KRT_OK) return status;
    const Point3 first = pointOf(corners[0]);
    const Point3 normal = upward(triangle->normal);
    Point3 tip{};
    status = TOOLGetContactPoint(tool, &first, &normal, &tip);
    if (status == KRT_OK) *offset = pm::sub(tip, first);
    return status;
}

int MOFFComputeEdgeOffset(double step, const MTool* tool, MeshEdge* edge, EdgeOffset* out)
{
    if (!tool || !out || !liveEdge(edge) || !MESHIsConvexEdge(edge)) return 0;
    EdgeFrame f{};
    if (!frameOf(edge, &f)) return 0;
    out->edge = edge;
    const MeshTriangle* t0 = edge->tri0;
    const MeshTriangle* t1 = edge->tri1;
    const bool live0 = MESHIsLiveTriangle(t0), live1 = MESHIsLiveTriangle(t1);
    if (live0 != live1) return oneFace(step, tool, f, live0 ? t0 : t1, out);
    if (!live0) return 0;

    Point3 c0{}, c1{}, v0{}, v1{};
    if (!centroidToLine(t0, f, &c0, &v0) || !centroidToLine(t1, f, &c1, &v1)) return 0;
    Point3 n0 = upward(t0->normal), n1 = upward(t1->normal);
    if (!(pm::dot(v0, v1) < kOppositeSides)) {
        // Both faces on one side of the edge in plan: sweep from the flatter face out to the open side.
        edge->flags |= MESH_EDGE_ONE_SIDED;
        const bool firstFlatter = std::fabs(t0->normal.z) >= std::fabs(t1->normal.z);
        n0 = firstFlatter ? n0 : n1;
        n1 = awayFrom(f, firstFlatter ? v0 : v1);
    }
    Extents ext;
    sweep(step, tool, f, n0, n1, &ext);
    if (!(std::fabs(ext.acrossMin) + std::fabs(ext.acrossMax) >= kZero)) return 0;
    *out = {edge, static_cast<float>(ext.alongMin - kSweepMargin), static_cast<float>(ext.alongMax + kSweepMargin),
            static_cast<float>(ext.acrossMin - kSweepMargin), static_cast<float>(ext.acrossMax + kSweepMargin)};
    return 4;
}

int MOFFComputeVertexOffset(const MTool* tool, const MeshVertex* vertex, double* centreX, double* centreY,
                            double* radius)
{
    if (!tool || !vertex || !centreX || !centreY || !radius || !vertexQualifies(vertex)) return 0;
    *centreX = vertex->x;
    *centreY = vertex->y;
    *radius = MOFFCuttingRadius(tool);
    return 1;
}

namespace {

// Empties an existing array, or makes one of `count` slots in one block when count is above 0; `always` makes
// one even for a count of 0 (whose creation then fails).
int readyArray(ChunkArray** array, int elemSize, int count, bool always)
{
    if (*array) {
        ARRChunkClear(*array);
        return KRT_OK;
    }
    if (count <= 0 && !always) return KRT_OK;
    return ARRChunkCreate(elemSize, count, array);
}

int buildTriangles(const MTool* tool, Mesh* mesh, MeshOffsets* offsets)
{
    int status = readyArray(&offsets->triangleOffsets, sizeof(TriangleOffset), mesh->trianglecount, true);
    for (int k = 0; k < mesh->trianglecount && status == KRT_OK; ++k) {
        status = pollBlock(k);
        TriangleOffset record{&mesh->triangles[k], {0, 0, 0}};
        if (status == KRT_OK) status = MOFFComputeTriangleOffset(tool, record.triangle, &record.offset);
        if (status == KRT_OK) status = ARRChunkAppend(&record, offsets->triangleOffsets);
    }
    return status;
}

int buildEdges(double step, const MTool* tool, Mesh* mesh, MeshOffsets* offsets)
{
    int count = 0;
    if (!offsets->edgeOffsets)
        for (int k = 0; k < mesh->edgecount; ++k)
            count += liveEdge(&mesh->edges[k]) && MESHIsConvexEdge(&mesh->edges[k]);
    int status = readyArray(&offsets->edgeOffsets, sizeof(EdgeOffset), count, false);
    for (int k = 0; k < mesh->edgecount && status == KRT_OK; ++k) {
        status = pollBlock(k);
        if (status != KRT_OK) break;
        MeshEdge* edge = &mesh->edges[k];
        edge->flags &= ~(MESH_EDGE_HAS_OFFSET | MESH_EDGE_ONE_SIDED);
        EdgeOffset record{edge, 0, 0, 0, 0};
        if (!MOFFComputeEdgeOffset(step, tool, edge, &record)) continue;
        // Every edge that gets a rectangle is live and convex, so the array was made above.
        record.alongStart += static_cast<float>(kExtentShift);
        record.alongEnd += static_cast<float>(kExtentShift);
        record.acrossStart += static_cast<float>(kExtentShift);
        record.acrossEnd += static_cast<float>(kExtentShift);
        edge->flags |= MESH_EDGE_HAS_OFFSET;
        status = ARRChunkAppend(&record, offsets->edgeOffsets);
    }
    return status;
}

int buildVertices(const MTool* tool, Mesh* mesh, MeshOffsets* offsets)
{
    int count = 0;
    if (!offsets->vertexOffsets)
        for (int k = 0; k < mesh->vertexcount; ++k) count += vertexQualifies(&mesh->vertices[k]);
    int status = readyArray(&offsets->vertexOffsets, sizeof(VertexOffset), count, false);
    for (int k = 0; k < mesh->vertexcount && status == KRT_OK; ++k) {
        status = pollBlock(k);
        if (status != KRT_OK) break;
        MeshVertex* vertex = &mesh->vertices[k];
        if (!liveVertex(vertex)) continue;
        vertex->flags &= ~MESH_VERTEX_HAS_OFFSET;
        double cx = 0, cy = 0, r = 0;
        if (!MOFFComputeVertexOffset(tool, vertex, &cx, &cy, &r)) continue;
        const VertexOffset record{vertex, static_cast<float>(cx), static_cast<float>(cy),
                                  static_cast<float>(r + kDiscWidening)};
        vertex->flags |= MESH_VERTEX_HAS_OFFSET;
        status = ARRChunkAppend(&record, offsets->vertexOffsets);
    }
    return status;
}

} // namespace

int MOFFBuild(double tolerance, const MTool* tool, Mesh* mesh, MeshOffsets** offsets)
{
    if (!tool || !mesh) return KRT_ERR_EMPTY;
    if (!offsets || !TOOLIsStandardType(tool->type)) return KRT_ERR_ARG;
    const double R = MOFFCuttingRadius(tool);
    if (!(R > 0) || !std::isfinite(R) || !(tolerance > 0) || !(tolerance < 2 * R)) return KRT_ERR_ARG;
    const bool made = !*offsets;
    if (made) {
        *offsets = static_cast<MeshOffsets*>(std::calloc(1, sizeof(MeshOffsets)));
        if (!*offsets) return KRT_ERR_NOMEM;
    }
    MeshOffsets* o = *offsets;
    KRTBeginOperation();
    int status = buildTriangles(tool, mesh, o);
    // A first build that could not even make its triangle array leaves no empty record behind.
    if (made && !o->triangleOffsets) MOFFFree(offsets);
    if (status == KRT_OK) status = buildEdges(std::acos((R - tolerance) / R), tool, mesh, o);
    if (status == KRT_OK) status = buildVertices(tool, mesh, o);
    if (status == KRT_OK) {
        o->stamp = KRTNextId();
        mesh->stamp = KRTNextId();
    }
    KRTEndOperation();
    return status;
}

int MOFFGetOffsetTriangle(const TriangleOffset* offset, Point3 corners[3], Point3 moved[3])
{
    if (!offset || !offset->triangle || !corners || !moved) return KRT_ERR_ARG;
    MeshVertex* v[3] = {};
    const int status = MESHGetTriangleVertices(offset->triangle, v);
    if (status != KRT_OK) return status;
    for (int k = 0; k < 3; ++k) {
        corners[k] = pointOf(v[k]);
        moved[k] = pm::add(corners[k], offset->offset);
    }
    return KRT_OK;
}

int MOFFGetEdgeOffsetCorners(const EdgeOffset* offset, Point3 corners[4])
{
    if (!offset || !offset->edge || !corners) return KRT_ERR_ARG;
    EdgeFrame f{};
    if (!frameOf(offset->edge, &f)) return KRT_ERR_ARG;
    const double along[4] = {offset->alongStart, offset->alongStart, offset->alongEnd, offset->alongEnd};
    const double across[4] = {offset->acrossStart, offset->acrossEnd, offset->acrossStart, offset->acrossEnd};
    for (int k = 0; k < 4; ++k)
        corners[k] = {f.p.x + along[k] * f.d.x + across[k] * f.n.x, f.p.y + along[k] * f.d.y + across[k] * f.n.y,
                      f.p.z};
    return KRT_OK;
}

void MOFFLogStatistics(const PartGeom* part)
{
    if (!part) return;
    int64_t vertexBytes = 0, edgeBytes = 0, triangleBytes = 0, recordBytes = 0;
    int meshes = 0;
    if (part->meshes)
        LSTForEachNode(part->meshes->head, [&](RNode* node) {
            ++meshes;
            const Mesh* mesh = *static_cast<Mesh**>(node->data);
            if (!mesh || !mesh->offsets) return;
            vertexBytes += ARRChunkMemory(mesh->offsets->vertexOffsets);
            edgeBytes += ARRChunkMemory(mesh->offsets->edgeOffsets);
            triangleBytes += ARRChunkMemory(mesh->offsets->triangleOffsets);
            recordBytes += sizeof(MeshOffsets);
        });
    wchar_t line[128];
    KRTLog(L"Offset Geom Statistics:");
    std::swprintf(line, 128, L"Total Memory for vertex offsets:  %d Kb", static_cast<int>(vertexBytes / 1024));
    KRTLog(line);
    std::swprintf(line, 128, L"Total Memory for edge offsets:  %d Kb", static_cast<int>(edgeBytes / 1024));
    KRTLog(line);
    std::swprintf(line, 128, L"Total Memory for triangle offsets:  %d Kb", static_cast<int>(triangleBytes / 1024));
    KRTLog(line);
    std::swprintf(line, 128, L"Total Memory for %d offset meshes:  %d Kb", meshes,
                  static_cast<int>((vertexBytes + edgeBytes + triangleBytes + recordBytes) / 1024));
    KRTLog(line);
}

void MOFFFree(MeshOffsets** offsets)
{
    if (!offsets || !*offsets) return;
    ARRChunkFree((*offsets)->triangleOffsets);
    ARRChunkFree((*offsets)->edgeOffsets);
    ARRChunkFree((*offsets)->vertexOffsets);
    std::free(*offsets);
    *offsets = nullptr;
}
