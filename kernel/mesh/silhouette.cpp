#include "kernel/mesh/silhouette.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "kernel/curves/trace_clean.h"
#include "kernel/curves/trace_distance.h"
#include "kernel/curves/trace_list.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/mesh_transform.h"
#include "kernel/shapes/trace_build.h"

namespace {

// Points this close coincide.
constexpr double kSamePoint = 1e-14;
// Squared distance below which a walk's first and last points close it.
constexpr double kClosedSquared = 1e-14;
// A loop walk appends a vertex no closer than this to the trace's last point.
constexpr double kLoopStep = 1e-6;
// A triangle faces along an axis when the magnitude of its normal's component differs from 1 by at most this.
constexpr double kFlatTolerance = 1e-6;

Point3 positionOf(const MeshVertex* v) { return {v->x, v->y, v->z}; }

bool coincide(const Point3& a, const Point3& b) { return ptDist(a, b) <= kSamePoint; }

double squaredDistance(const Point3& a, const Point3& b)
{
    const Point3 d = pm::sub(a, b);
    return pm::dot(d, d);
}

bool marked(uint32_t flags) { return (flags & MESH_MARK) != 0; }

void clearTriangleAndEdgeMarks(Mesh* mesh)
{
    for (int32_t k = 0; k < mesh->trianglecount; ++k) mesh->triangles[k].flags &= ~MESH_MARK;
    for (int32_t k = 0; k < mesh->edgecount; ++k) mesh->edges[k].flags &= ~MESH_MARK;
}

void clearVertexMarks(Mesh* mesh)
{
    for (int32_t k = 0; k < mesh->vertexcount; ++k) mesh->vertices[k].flags &= ~MESH_MARK;
}

// The triangle across the edge from `from`; null on the boundary.
MeshTriangle* across(const MeshEdge* edge, const MeshTriangle* from)
{
    return edge->tri0 == from ? edge->tri1 : edge->tri0;
}

// The end of the edge that is not `at`.
MeshVertex* farEnd(const MeshEdge* edge, const MeshVertex* at) { return edge->vert0 == at ? edge->vert1 : edge->vert0; }

// 0 and the point appended: a line point with nothing but its position.
int appendPoint(Trace* trace, const Point3& position)
{
    TracePt point{};
    point.pos = position;
    return LSTAppend(trace, &point);
}

int newTrace(Trace** out) { return LSTCreate(sizeof(TracePt), out); }

Point3 firstPoint(Trace* trace) { return TRACEPointOf(trace->head)->pos; }
Point3 lastPoint(Trace* trace) { return TRACEPointOf(trace->head->prev)->pos; }

// 0 with the trace in a new node at the tail of the list; the trace is destroyed when the node cannot be made.
int appendToList(Trace* trace, TraceNode** list)
{
    TraceNode* node = nullptr;
    const int status = SHAPEMakeTraceNode(trace, &node);
    if (status != KRT_OK) {
        LSTDestroy(&trace);
        return status;
    }
    LSTNodeAppend(node, list);
    return KRT_OK;
}

// Chains the edges (their marks clear) into traces appended to the list; the edges are left marked.
int chainEdges(const std::vector<MeshEdge*>& edges, TraceNode** list)
{
    for (size_t seed = 0; seed < edges.size(); ++seed) {
        MeshEdge* edge = edges[seed];
        if (marked(edge->flags)) continue;
        edge->flags |= MESH_MARK;
        Trace* trace = nullptr;
        int status = newTrace(&trace);
        if (status != KRT_OK) return status;
        const Point3 first = positionOf(edge->vert0);
        Point3 end = positionOf(edge->vert1);
        status = appendPoint(trace, first);
        if (status == KRT_OK) status = appendPoint(trace, end);
        int points = 2;
        while (status == KRT_OK && !(points > 2 && coincide(end, first))) {
            // Every edge up to the seed is used already, so the scan starts after it.
            MeshVertex* next = nullptr;
            for (size_t k = seed + 1; k < edges.size() && !next; ++k) {
                MeshEdge* candidate = edges[k];
                if (marked(candidate->flags)) continue;
                if (coincide(positionOf(candidate->vert0), end)) {
                    next = candidate->vert1;
                } else if (coincide(positionOf(candidate->vert1), end)) {
                    next = candidate->vert0;
                }
                if (next) candidate->flags |= MESH_MARK;
            }
            if (!next) break;
            end = positionOf(next);
            status = appendPoint(trace, end);
            ++points;
        }
        if (status != KRT_OK) {
            LSTDestroy(&trace);
            return status;
        }
        status = appendToList(trace, list);
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

// Every trace of the list cleaned of zero-length elements, in order; a trace left with one point is dropped
// with its node. The first cleaning failure is returned once the pass is done.
int cleanList(TraceNode** list)
{
    int result = KRT_OK;
    const int count = TRACEListCount(*list);
    for (int k = 0; k < count; ++k) {
        TraceNode* node = nullptr;
        if (LSTNodePop(list, &node) != KRT_OK) break;
        const int status = TRACERemoveDegenerate(&node->trace);
        if (status != KRT_OK && result == KRT_OK) result = status;
        if (node->trace) {
            LSTNodeAppend(node, list);
        } else {
            std::free(node);
        }
    }
    return result;
}

// ---- Walks ----

// The next step of a walk at `current`: the feature edges of its list whose far end is not `previous`.
// `accept(edge, far)` says whether an edge competes; among those the one whose far end differs least in z wins,
// the earlier on ties. Null when none competes.
template <typename Accept>
MeshEdge* leastRise(const MeshVertex* current, const MeshVertex* previous, Accept accept)
{
    MeshEdge* best = nullptr;
    double bestRise = 0.0;
    for (int32_t k = 0; k < current->edgelistcount; ++k) {
        MeshEdge* edge = current->edgelist[k];
        if (!MESHIsFeatureEdge(edge)) continue;
        const MeshVertex* far = farEnd(edge, current);
        if (far == previous || !accept(edge, far)) continue;
        const double rise = std::fabs(far->z - current->z);
        if (!best || rise < bestRise) {
            best = edge;
            bestRise = rise;
        }
    }
    return best;
}

// The first feature edge of the vertex's list, in list order, that `accept(edge, far)` takes; null when none.
template <typename Accept>
MeshEdge* firstFeatureEdge(const MeshVertex* current, const MeshVertex* previous, Accept accept)
{
    for (int32_t k = 0; k < current->edgelistcount; ++k) {
        MeshEdge* edge = current->edgelist[k];
        if (!MESHIsFeatureEdge(edge)) continue;
        const MeshVertex* far = farEnd(edge, current);
        if (far != previous && accept(edge, far)) return edge;
    }
    return nullptr;
}

// True when the trace holds more than two points and its ends lie within kClosedSquared (squared).
bool endsMeet(Trace* trace, int points)
{
    return points > 2 && squaredDistance(firstPoint(trace), lastPoint(trace)) < kClosedSquared;
}

// One half of the loop walk from `current` (coming from `previous`) into *trace, which it creates with V0 when
// missing; an edge leading to `target` is taken at once, else the unmarked far end of least change in z.
// *closed true when the walk came back to V0; *stopped the vertex it ended at.
int walkLoopHalf(MeshVertex* v0, MeshVertex* current, MeshVertex* previous, const MeshVertex* target, Trace** trace,
                 int* points, bool* closed, MeshVertex** stopped)
{
    *closed = false;
    for (;;) {
        *stopped = current;
        MeshEdge* edge = nullptr;
        if (target) {
            edge = firstFeatureEdge(current, previous,
                                    [&](const MeshEdge*, const MeshVertex* far) { return far == target; });
        }
        if (!edge) {
            edge = leastRise(current, previous,
                             [](const MeshEdge*, const MeshVertex* far) { return !marked(far->flags); });
        }
        if (!edge) return KRT_OK;
        MeshVertex* far = farEnd(edge, current);
        *stopped = far;
        int status = KRT_OK;
        if (!*trace) {
            status = newTrace(trace);
            if (status == KRT_OK) status = appendPoint(*trace, positionOf(v0));
            if (status != KRT_OK) return status;
            *points = 1;
        }
        if (*points < 2 || ptDist(positionOf(far), lastPoint(*trace)) > kLoopStep) {
            status = appendPoint(*trace, positionOf(far));
            if (status != KRT_OK) return status;
            ++*points;
        }
        previous = current;
        current = far;
        if (current == v0 || endsMeet(*trace, *points)) {
            *closed = true;
            return KRT_OK;
        }
        current->flags |= MESH_MARK;
    }
}

} // namespace

int SILHBuildEdgeRegions(int kind, Mesh* mesh, TraceNode** list)
{
    if (!mesh || !list) return KRT_ERR_ARG;
    std::vector<MeshEdge*> candidates;
    candidates.reserve(100);
    clearTriangleAndEdgeMarks(mesh);
    for (int32_t t = 0; t < mesh->trianglecount; ++t) {
        MeshTriangle* triangle = &mesh->triangles[t];
        if (marked(triangle->flags)) continue;
        triangle->flags |= MESH_MARK;
        for (MeshEdge* edge : {triangle->edge0, triangle->edge1, triangle->edge2}) {
            if (!edge || marked(edge->flags)) continue;
            edge->flags |= MESH_MARK;
            // Each edge is judged once, from the first triangle that reaches it.
            const bool chosen = kind == SILH_BOUNDARY_EDGES  ? across(edge, triangle) == nullptr
                                : kind == SILH_FEATURE_EDGES ? MESHIsFeatureEdge(edge) != 0
                                                             : false;
            if (chosen) candidates.push_back(edge);
        }
    }
    for (MeshEdge* edge : candidates) edge->flags &= ~MESH_MARK;
    int status = chainEdges(candidates, list);
    clearTriangleAndEdgeMarks(mesh);
    if (status == KRT_OK) status = cleanList(list);
    return status;
}

int SILHBuildFlatRegions(const Csys* frame, Mesh* mesh, TraceNode** list)
{
    if (!mesh || !list) return KRT_ERR_ARG;
    const Point3 axis = frame ? pm::row(frame->axes, 2) : Point3{0, 0, 1};
    auto flat = [&](const MeshTriangle* t) {
        return std::fabs(std::fabs(pm::dot(t->normal, axis)) - 1.0) <= kFlatTolerance;
    };
    std::vector<MeshTriangle*> area;
    std::vector<MeshEdge*> outline;
    area.reserve(100);
    outline.reserve(100);
    clearTriangleAndEdgeMarks(mesh);
    int status = KRT_OK;
    for (int32_t t = 0; t < mesh->trianglecount && status == KRT_OK; ++t) {
        MeshTriangle* seed = &mesh->triangles[t];
        if (marked(seed->flags)) continue;
        seed->flags |= MESH_MARK;
        if (!flat(seed)) continue;
        area.assign(1, seed);
        outline.clear();
        for (size_t k = 0; k < area.size(); ++k) {
            MeshTriangle* triangle = area[k];
            for (MeshEdge* edge : {triangle->edge0, triangle->edge1, triangle->edge2}) {
                if (!edge || marked(edge->flags)) continue;
                edge->flags |= MESH_MARK;
                MeshTriangle* other = across(edge, triangle);
                // A triangle joins the area once: marked as it joins, it neither joins again through another
                // edge nor seeds an area of its own later.
                if (other && flat(other)) {
                    if (!marked(other->flags)) {
                        other->flags |= MESH_MARK;
                        area.push_back(other);
                    }
                } else {
                    outline.push_back(edge);
                }
            }
        }
        for (MeshEdge* edge : outline) edge->flags &= ~MESH_MARK;
        status = chainEdges(outline, list);
    }
    clearTriangleAndEdgeMarks(mesh);
    if (status == KRT_OK) status = cleanList(list);
    return status;
}

int SILHTraceFeatureChain(Mesh* mesh, MeshVertex* start, MeshVertex* previous, MeshVertex* current, Trace** out)
{
    if (!mesh || !current || !out) return KRT_ERR_ARG;
    Trace* trace = nullptr;
    int points = 0;
    int status = KRT_OK;
    for (;;) {
        MeshEdge* edge = leastRise(current, previous, [](const MeshEdge*, const MeshVertex*) { return true; });
        if (!edge) break;
        MeshVertex* far = farEnd(edge, current);
        if (!trace) {
            status = newTrace(&trace);
            if (status != KRT_OK) break;
            if (start) status = appendPoint(trace, positionOf(start));
            points = start ? 1 : 0;
        }
        if (status == KRT_OK) status = appendPoint(trace, positionOf(far));
        if (status != KRT_OK) break;
        ++points;
        previous = current;
        current = far;
        if (current == start || endsMeet(trace, points) || marked(current->flags)) break;
        current->flags |= MESH_MARK;
    }
    clearVertexMarks(mesh);
    if (status != KRT_OK) {
        LSTDestroy(&trace);
        return status;
    }
    *out = trace;
    return KRT_OK;
}

int SILHShortestFeaturePath(Mesh* mesh, MeshEdge* edgeA, MeshVertex* vertexA, MeshEdge* edgeB, MeshVertex* vertexB,
                            Trace** out)
{
    if (!mesh || !edgeA || !vertexA || !out) return KRT_ERR_ARG;
    if (edgeA == edgeB && vertexA == vertexB) return KRT_OK;
    auto atB = [&](const MeshVertex* v) {
        return vertexB && (v == vertexB || squaredDistance(positionOf(v), positionOf(vertexB)) < kClosedSquared);
    };
    Trace* paths[2] = {nullptr, nullptr};
    int status = KRT_OK;
    for (int direction = 0; direction < 2 && status == KRT_OK; ++direction) {
        Trace*& trace = paths[direction];
        status = newTrace(&trace);
        if (status == KRT_OK) status = appendPoint(trace, positionOf(vertexA));
        vertexA->flags |= MESH_MARK;
        int points = 1;
        MeshVertex* current = nullptr;
        bool done = false;
        if (direction == 0) {
            current = farEnd(edgeA, vertexA);
        } else {
            MeshEdge* first =
                firstFeatureEdge(vertexA, nullptr, [&](const MeshEdge* e, const MeshVertex*) { return e != edgeA; });
            if (first) current = farEnd(first, vertexA);
            done = !first;
        }
        if (status == KRT_OK && current) {
            status = appendPoint(trace, positionOf(current));
            ++points;
            current->flags |= MESH_MARK;
            done = direction == 1 && atB(current);
        }
        while (status == KRT_OK && !done && current) {
            MeshEdge* edge = firstFeatureEdge(
                current, nullptr, [](const MeshEdge*, const MeshVertex* far) { return !marked(far->flags); });
            if (!edge) break;
            if (edge == edgeB && vertexB) {
                status = appendPoint(trace, positionOf(vertexB));
                break;
            }
            current = farEnd(edge, current);
            status = appendPoint(trace, positionOf(current));
            ++points;
            if (current == vertexA || endsMeet(trace, points) || marked(current->flags)) break;
            current->flags |= MESH_MARK;
        }
        clearVertexMarks(mesh);
    }
    double lengths[2] = {0.0, 0.0};
    for (int k = 0; k < 2 && status == KRT_OK; ++k) status = TRACEGetLength(paths[k], &lengths[k]);
    if (status != KRT_OK) {
        LSTDestroy(&paths[0]);
        LSTDestroy(&paths[1]);
        return status;
    }
    const int kept = lengths[0] < lengths[1] ? 0 : 1;
    LSTDestroy(&paths[1 - kept]);
    *out = paths[kept];
    return KRT_OK;
}

int SILHTraceFeatureLoop(Mesh* mesh, MeshEdge* edge, Trace** out)
{
    if (!mesh || !edge || !out) return KRT_ERR_ARG;
    MeshVertex* v0 = edge->vert0;
    MeshVertex* v1 = edge->vert1;
    Trace* forward = nullptr;
    Trace* backward = nullptr;
    int forwardPoints = 2, backwardPoints = 0;
    int status = newTrace(&forward);
    if (status == KRT_OK) status = appendPoint(forward, positionOf(v0));
    if (status == KRT_OK) status = appendPoint(forward, positionOf(v1));
    v1->flags |= MESH_MARK;
    bool closed = false;
    MeshVertex* stop = v1;
    if (status == KRT_OK) status = walkLoopHalf(v0, v1, v0, nullptr, &forward, &forwardPoints, &closed, &stop);
    if (status == KRT_OK && !closed) {
        // Back from V0 towards the vertex where the forward half stopped.
        MeshVertex* ignored = nullptr;
        status = walkLoopHalf(v0, v0, stop, stop, &backward, &backwardPoints, &closed, &ignored);
    }
    clearVertexMarks(mesh);
    if (status == KRT_OK && backward) {
        LSTReverse(backward);
        int pairing = 0;
        double distance = 0.0;
        status = TRACEClosestEnds(forward, backward, &pairing, &distance);
        if (status == KRT_OK) {
            if (pairing == TRACE_PAIR_END_START) {
                status = LSTMergeInto(&backward, &forward);
            } else {
                status = LSTMergeInto(&forward, &backward);
                forward = backward;
                backward = nullptr;
            }
        }
    }
    if (status != KRT_OK) {
        LSTDestroy(&forward);
        LSTDestroy(&backward);
        return status;
    }
    *out = forward;
    return KRT_OK;
}
