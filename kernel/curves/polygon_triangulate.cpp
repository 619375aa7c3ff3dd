/*
 * Cuts a polygon into triangles by taking ears off a ring of projected 2-D vertices. runPipeline
 * drives a call: it creates or resets the polygon, loads it, classes the vertices and clips, with
 * cleaning passes before and between the cuts when asked for. The steps share the TriPolygon: the
 * ring shrinks as triangles enter the index array, and the vertex classes depend on the sense
 * stored in clockwise, so classification has to come before the ear and degenerate-run walks. Once
 * cleaning leaves fewer than three vertices, the work ends without error. After a failed call the
 * polygon may be partly filled and still belongs to the caller, who frees it or passes it in again
 * to be reset.
 */
#include "kernel/curves/polygon_triangulate.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kernel/foundation/point_math.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"

namespace {

constexpr double kTol = 1e-14;
// A polygon of n vertices cut fully into ears yields n - 2 triangles, so 200 vertices ask for 3 x
// 198 = 594 indices.
constexpr int kInitialIndexRoom = 3 * (TRI_TABLE_SIZE - 2);

// A 2-D vector in the plane frame.
struct Vec2 {
    double u, v;
};

// The plane frame the polygon is projected into.
struct PlaneFrame {
    Point3 origin;
    Point3 x, y;
};

TriVertex* vertexOf(RNode* node) { return static_cast<TriVertex*>(node->data); }

Vec2 diff2D(const TriVertex* a, const TriVertex* b) { return {TRISnapZero(a->u - b->u), TRISnapZero(a->v - b->v)}; }
double cross2D(Vec2 a, Vec2 b) { return TRISnapZero(a.u * b.v - a.v * b.u); }
double dot2D(Vec2 a, Vec2 b) { return TRISnapZero(a.u * b.u + a.v * b.v); }
double length2D(Vec2 a) { return std::sqrt(a.u * a.u + a.v * a.v); }

// The turn at `cur`: the cross product of the way forward and the way back.
double turnAt(const TriVertex* prev, const TriVertex* cur, const TriVertex* next)
{
    // With prev (0,0), cur (1,0) and next (1,1) the way forward is (0,1) and the way back (-1,0),
    // giving 1: a left turn is positive, a right turn negative, a straight line or a fold back on
    // itself 0.
    return cross2D(diff2D(next, cur), diff2D(prev, cur));
}

void reclassify(const TriPolygon* polygon, RNode* node)
{
    vertexOf(node)->vertexClass =
        TRIClassifyVertex(polygon, vertexOf(node->prev), vertexOf(node), vertexOf(node->next));
}

// The plane frame from the first vertex whose neighbours span a plane; vertex(i) hands out vertex i.
template <typename VertexAt>
int planeFrame(int count, VertexAt vertex, PlaneFrame* frame)
{
    // The normal is the cross product of the ways forward and back at the chosen vertex, so that
    // vertex turns positively in the frame. If it is a reflex one, the polygon as a whole runs
    // clockwise there, which TRIClassifyFromLowest finds out later.
    for (int i = 0; i < count; ++i) {
        const Point3 cur = vertex(i);
        const Point3 a = pm::sub(vertex(i + 1 < count ? i + 1 : 0), cur);
        const Point3 b = pm::sub(vertex(i > 0 ? i - 1 : count - 1), cur);
        const Point3 n = pm::cross(a, b);
        const double len = pm::length(n);
        // Points in line or coinciding give 0. Skipping them keeps both divisions below away from
        // zero, as a non-zero normal implies a non-zero edge a.
        if (TOLEqual(len, 0.0)) continue;
        const Point3 z = pm::scale(n, 1.0 / len);
        frame->x = pm::scale(a, 1.0 / pm::length(a));
        frame->y = pm::cross(z, frame->x);
        frame->origin = cur;
        return KRT_OK;
    }
    return KRT_ERR_FAIL;
}

// Writes vertex i of the polygon into the staging table and appends it to the ring; the table grows to the count.
template <typename VertexAt, typename IndexAt>
int loadPolygon(TriPolygon* polygon, VertexAt vertex, IndexAt indexOf)
{
    const int count = polygon->vertexCount;
    PlaneFrame frame{};
    int status = planeFrame(count, vertex, &frame);
    if (status != KRT_OK) return status;
    if (count > polygon->vertexTableSize) {
        void* grown = std::realloc(polygon->vertexTable, sizeof(TriVertex) * count);
        if (!grown) return KRT_ERR_NOMEM;
        polygon->vertexTable = static_cast<TriVertex*>(grown);
        polygon->vertexTableSize = count;
    }
    for (int i = 0; i < count && status == KRT_OK; ++i) {
        const Point3 d = pm::sub(vertex(i), frame.origin);
        TriVertex& entry = polygon->vertexTable[i];
        entry = {TRISnapZero(pm::dot(d, frame.x)), TRISnapZero(pm::dot(d, frame.y)), indexOf(i), TRI_VERTEX_DEGENERATE};
        status = LSTAppend(polygon->vertices, &entry);
    }
    return status;
}

// Both branches leave the order prev, next, vertex. Inserting at index 0 pushes the contents back,
// so the three values go in last to first.
int pushTriangleFront(ElemArray* indices, int prev, int next, int vertex)
{
    if (indices->count == 0) {
        int status = ARRAppend(&prev, indices);
        if (status == KRT_OK) status = ARRAppend(&next, indices);
        if (status == KRT_OK) status = ARRAppend(&vertex, indices);
        return status;
    }
    int status = ARRInsertAt(&vertex, 0, indices);
    if (status == KRT_OK) status = ARRInsertAt(&next, 0, indices);
    if (status == KRT_OK) status = ARRInsertAt(&prev, 0, indices);
    return status;
}

int appendTriangle(ElemArray* indices, int a, int b, int c)
{
    int status = ARRAppend(&a, indices);
    if (status == KRT_OK) status = ARRAppend(&b, indices);
    if (status == KRT_OK) status = ARRAppend(&c, indices);
    return status;
}

// Leaves the ring alone, so it serves for the final triangle as well as for a cut. Cutting vertex
// 1 of the square 0 1 2 3 records (0, 2, 1).
int emitEar(TriPolygon* polygon, RNode* node)
{
    return pushTriangleFront(polygon->indices, vertexOf(node->prev)->index, vertexOf(node->next)->index,
                             vertexOf(node)->index);
}

// Removes the node from the ring and brings its former neighbours' classes up to date.
void unlinkVertex(TriPolygon* polygon, RNode* node)
{
    // The neighbours are read before LSTRemove takes the node away and classed after it, when the
    // ring already joins them and shows their new turns.
    RNode* prev = node->prev;
    RNode* next = node->next;
    LSTRemove(node, polygon->vertices);
    --polygon->vertexCount;
    reclassify(polygon, prev);
    reclassify(polygon, next);
}

// A neighbour of a vertex touching the edge from `from` lies strictly on the triangle's side of that edge.
bool neighbourOnTriangleSide(Vec2 edge, double w, const TriVertex* from, const TriVertex* pp, const TriVertex* pn)
{
    // w is the cross product of this edge with the one running into its start, and its sign is
    // opposite to the triangle's side. For a (0,0), b (1,0), c (0,1) the edge a-b has w = -1; a
    // neighbour at (0.5, 0.2) gives 0.2, and 0.2 x -1 < 0 puts it on the triangle's side.
    const double sidePrev = cross2D(edge, diff2D(pp, from));
    const double sideNext = cross2D(edge, diff2D(pn, from));
    return sidePrev * w < 0 || sideNext * w < 0;
}

// The cleaning and clipping walks stop once fewer than three vertices are left: a self-touching polygon can be
// reduced to two, and its vertexCount is then 0.
bool finished(const TriPolygon* polygon) { return polygon->vertexCount < 3; }

template <typename Load>
int runPipeline(int vertexCount, TriPolygon** polygon, bool clean, Load load)
{
    int status = TRICreatePolygon(polygon);
    if (status != KRT_OK) return status;
    TriPolygon* p = *polygon;
    p->vertexCount = vertexCount;
    status = load(p);
    if (!clean) {
        if (status == KRT_OK) status = TRIClassifyFromLowest(p, 0);
        if (status == KRT_OK) status = TRIClipEarsNoClean(p);
        return status;
    }
    // These two passes need no classes. The classes their removals write are provisional, with
    // clockwise still 0; TRIClassifyFromLowest replaces them before the walks that rely on them.
    if (status == KRT_OK) status = TRIRemoveCoincident(p);
    if (status == KRT_OK && !finished(p)) status = TRIRemoveCollinear(p);
    if (status != KRT_OK || finished(p)) return status;
    status = TRIClassifyFromLowest(p, 1);
    if (status == KRT_OK) status = TRICleanUntilStable(p);
    if (status == KRT_OK) status = TRIClipEars(p);
    return status;
}

int triangulateArrays(ElemArray* points, ElemArray* indices, TriPolygon** polygon, bool clean)
{
    // Arguments are checked before the polygon is touched, so a KRT_ERR_ARG from here leaves
    // earlier results in it. An empty index array passes and ends in KRT_ERR_FAIL, as no vertex
    // gives a plane frame.
    if (!points || !indices || !polygon) return KRT_ERR_ARG;
    if (points->count < 1) return KRT_ERR_ARG;
    const Point3* pts = static_cast<const Point3*>(points->data);
    const int* idx = static_cast<const int*>(indices->data);
    // An index outside the point array would read past it.
    for (int i = 0; i < indices->count; ++i)
        if (idx[i] < 0 || idx[i] >= points->count) return KRT_ERR_ARG;
    return runPipeline(indices->count, polygon, clean, [&](TriPolygon* p) {
        return loadPolygon(
            p, [&](int i) { return pts[idx[i]]; }, [&](int i) { return idx[i]; });
    });
}

} // namespace

double TRISnapZero(double x) { return std::fabs(x) <= kTol ? 0.0 : x; }

// The turn is a cross product, not an angle, so it shrinks with the edges: two edges 1e-8 long at
// a right angle give 1e-16, which counts as degenerate.
int TRIClassifyVertex(const TriPolygon* polygon, const TriVertex* prev, const TriVertex* cur, const TriVertex* next)
{
    double c = turnAt(prev, cur, next);
    if (TOLEqual(c, 0.0)) return TRI_VERTEX_DEGENERATE;
    if (polygon->clockwise == 1) c = -c;
    return c < 0 ? TRI_VERTEX_REFLEX : TRI_VERTEX_CONVEX;
}

int TRIIsCollinearVertex(const TriVertex* prev, const TriVertex* cur, const TriVertex* next)
{
    return TOLEqual(turnAt(prev, cur, next), 0.0);
}

int TRIPointsCoincide(const TriVertex* a, const TriVertex* b) { return TOLEqual(length2D(diff2D(a, b)), 0.0); }

// Unit directions make the cross product the sine of the angle at s0, whatever the lengths. p must
// be ahead of s0 and behind s1: on (0,0) to (4,0), p = (1,0) gives dots 1 and -1, while (5,0)
// gives 1 and 1 and is refused.
int TRIPointOnSegment(const TriVertex* p, const TriVertex* s0, const TriVertex* s1)
{
    const Vec2 d0 = diff2D(p, s0), d1 = diff2D(p, s1), s = diff2D(s1, s0);
    const double l0 = length2D(d0), l1 = length2D(d1), ls = length2D(s);
    if (l0 == 0.0 || l1 == 0.0 || ls == 0.0) return 0;
    const Vec2 e0{d0.u / l0, d0.v / l0}, e1{d1.u / l1, d1.v / l1}, su{s.u / ls, s.v / ls};
    return TOLEqual(cross2D(e0, su), 0.0) && dot2D(e0, su) > 0 && dot2D(e1, su) < 0;
}

// Two products suffice: edge1 agrees in sign with edge3, and edge2 with edge1, so all three agree.
// A point on an edge makes a product 0 and counts as outside, which is why TRIIsEar tests the
// edges separately.
int TRIPointInTriangle(const TriVertex* p, const TriVertex* a, const TriVertex* b, const TriVertex* c)
{
    const Vec2 edge1 = diff2D(b, a), edge2 = diff2D(c, b), edge3 = diff2D(a, c);
    const Vec2 pa = diff2D(p, a), pb = diff2D(p, b);
    return TRISnapZero(cross2D(edge1, pa) * cross2D(edge3, pa)) > 0 &&
           TRISnapZero(cross2D(edge2, pb) * cross2D(edge1, pb)) > 0;
}

int TRIClassifyFromLowest(TriPolygon* polygon, int turningOnly)
{
    // With clockwise at 0 the class of the lowest vertex is the plain sign of its turn, from which
    // the sense is read.
    polygon->clockwise = 0;
    RNode* lowest = nullptr;
    double best = DBL_MAX;
    LSTForEachNode(polygon->vertices->head, [&](RNode* node) {
        const TriVertex* v = vertexOf(node);
        if (turningOnly && TRIIsCollinearVertex(vertexOf(node->prev), v, vertexOf(node->next))) return;
        // A vertex must be lower by more than 1e-14 to take over, so the first of several at the
        // same height is kept.
        if (TRISnapZero(best - v->v) != 0.0 && best > v->v) {
            best = v->v;
            lowest = node;
        }
    });
    if (!lowest) return KRT_ERR_FAIL;
    const int cls = TRIClassifyVertex(polygon, vertexOf(lowest->prev), vertexOf(lowest), vertexOf(lowest->next));
    // At its lowest point a polygon turns its own way, so a right turn there means it runs
    // clockwise. The other classes need this sense, hence the second walk.
    polygon->clockwise = cls == TRI_VERTEX_REFLEX ? 1 : 0;
    LSTForEachNode(polygon->vertices->head, [&](RNode* node) {
        if (node == lowest)
            vertexOf(node)->vertexClass = TRI_VERTEX_CONVEX;
        else
            reclassify(polygon, node);
    });
    return KRT_OK;
}

// Does not look at the class of `node`: the callers ask for a convex vertex first, because the
// triangle at a reflex corner lies outside the polygon.
int TRIIsEar(const TriPolygon* polygon, RNode* node)
{
    RNode* nodeA = node->prev;
    RNode* nodeC = node->next;
    const TriVertex* a = vertexOf(nodeA);
    const TriVertex* b = vertexOf(node);
    const TriVertex* c = vertexOf(nodeC);
    const Vec2 edge1 = diff2D(b, a), edge2 = diff2D(c, b), edge3 = diff2D(a, c);
    const RNode* blocker = LSTFindNode(polygon->vertices->head, [&](RNode* other) {
        // The corners are skipped by node, not by position. Another vertex in the same place as a
        // corner does not block either: its cross products are 0 and TRIPointOnSegment refuses
        // zero lengths.
        if (other == nodeA || other == node || other == nodeC) return false;
        const TriVertex* p = vertexOf(other);
        const TriVertex* pp = vertexOf(other->prev);
        const TriVertex* pn = vertexOf(other->next);
        if (TRIPointInTriangle(p, a, b, c)) return true;
        // A vertex touching an edge blocks the ear when one of its own neighbours reaches into the triangle.
        if (TRIPointOnSegment(p, a, b) && neighbourOnTriangleSide(edge1, cross2D(edge1, edge3), a, pp, pn)) return true;
        if (TRIPointOnSegment(p, b, c) && neighbourOnTriangleSide(edge2, cross2D(edge2, edge1), b, pp, pn)) return true;
        if (TRIPointOnSegment(p, c, a) && neighbourOnTriangleSide(edge3, cross2D(edge3, edge2), c, pp, pn)) return true;
        return false;
    });
    return blocker == nullptr;
}

int TRICutEar(TriPolygon* polygon, RNode* node)
{
    // The triangle is recorded while the node still has its neighbours; if that fails, the ring is
    // left as it was.
    const int status = emitEar(polygon, node);
    if (status == KRT_OK) unlinkVertex(polygon, node);
    return status;
}

int TRIRemoveDegenerateVertex(TriPolygon* polygon, RNode* node)
{
    const int status = appendTriangle(polygon->indices, vertexOf(node)->index, vertexOf(node->next)->index,
                                      vertexOf(node->prev)->index);
    if (status != KRT_OK) return status;
    unlinkVertex(polygon, node);
    ++polygon->degenerateCount;
    return KRT_OK;
}

// counter holds how many pairs in a row were distinct, and a removal resets it. With A, A', B, C
// the second goes, then the pairs A-B, B-C and C-A bring counter to 3, the number of vertices
// left.
int TRIRemoveCoincident(TriPolygon* polygon)
{
    if (finished(polygon)) return KRT_OK;
    RNode* p = polygon->vertices->head;
    RNode* q = p->next;
    int counter = 0;
    for (;;) {
        if (TRIPointsCoincide(vertexOf(p), vertexOf(q))) {
            const int status = TRIRemoveDegenerateVertex(polygon, q);
            if (status != KRT_OK) return status;
            counter = 0;
            if (polygon->vertexCount == 2) {
                polygon->vertexCount = 0;
                return KRT_OK;
            }
            q = p->next;
        } else {
            if (++counter >= polygon->vertexCount) return KRT_OK;
            p = q;
            q = q->next;
        }
    }
}

// After a removal p stays put, since the vertex that now follows it may lie on the new line as
// well: (0,0), (1,0), (2,0), (3,0) loses both middle points with p at the first.
int TRIRemoveCollinear(TriPolygon* polygon)
{
    if (finished(polygon)) return KRT_OK;
    RNode* p = polygon->vertices->head;
    RNode* m = p->next;
    RNode* q = m->next;
    int counter = 0;
    for (;;) {
        if (TRIPointOnSegment(vertexOf(m), vertexOf(p), vertexOf(q))) {
            const int status = TRIRemoveDegenerateVertex(polygon, m);
            if (status != KRT_OK) return status;
            counter = 0;
            if (polygon->vertexCount == 2) {
                polygon->vertexCount = 0;
                return KRT_OK;
            }
            m = p->next;
            q = m->next;
        } else {
            if (++counter >= polygon->vertexCount) return KRT_OK;
            p = m;
            m = q;
            q = q->next;
        }
    }
}

// Walks back from the head to a vertex that is not degenerate, so that a run lying across the head
// is met at its first vertex. The count ends the walk when the whole ring is degenerate.
int TRIRemoveDegenerateRun(TriPolygon* polygon)
{
    if (finished(polygon)) return KRT_OK;
    RNode* node = polygon->vertices->head;
    int degenerate = 0;
    while (vertexOf(node)->vertexClass == TRI_VERTEX_DEGENERATE) {
        if (++degenerate >= polygon->vertexCount) return KRT_ERR_FAIL;
        node = node->prev;
    }
    for (int step = 0; step < polygon->vertexCount; ++step, node = node->next) {
        if (vertexOf(node)->vertexClass != TRI_VERTEX_DEGENERATE) continue;
        // The run's end is fixed before the removals change any class.
        RNode* last = node;
        while (vertexOf(last->next)->vertexClass == TRI_VERTEX_DEGENERATE) last = last->next;
        for (;;) {
            // The next node and the end test are taken before the node leaves the ring. Further
            // runs wait for the next pass, as the removals have changed the classes around them.
            RNode* following = node->next;
            const bool atEnd = node == last;
            const int status = TRIRemoveDegenerateVertex(polygon, node);
            if (status != KRT_OK || atEnd) return status;
            node = following;
        }
    }
    return KRT_OK;
}

// One removal can expose another: taking out a run may bring two equal points together or leave a
// point on a straight line. A pass that leads to another has removed at least one vertex, so the
// loop ends.
int TRICleanUntilStable(TriPolygon* polygon)
{
    int status = KRT_OK;
    for (;;) {
        const int before = polygon->vertexCount;
        status = TRIRemoveDegenerateRun(polygon);
        if (status == KRT_OK) status = TRIRemoveCoincident(polygon);
        if (status == KRT_OK) status = TRIRemoveCollinear(polygon);
        if (status != KRT_OK || finished(polygon) || polygon->vertexCount == before) return status;
    }
}

// Needs the classes to be up to date. The class is checked before TRIIsEar because that test walks
// the ring. Five vertices give two cuts and the final triangle, three in all.
int TRIClipEarsNoClean(TriPolygon* polygon)
{
    while (polygon->vertexCount > 3) {
        RNode* ear = LSTFindNode(polygon->vertices->head, [&](RNode* node) {
            return vertexOf(node)->vertexClass == TRI_VERTEX_CONVEX && TRIIsEar(polygon, node);
        });
        // A walk that cuts no ear would cut none the next time either.
        if (!ear) return KRT_OK;
        const int status = TRICutEar(polygon, ear);
        if (status != KRT_OK) return status;
    }
    if (finished(polygon)) return KRT_OK;
    return emitEar(polygon, polygon->vertices->head);
}

int TRIClipEars(TriPolygon* polygon)
{
    while (polygon->vertexCount > 3) {
        RNode* ear = LSTFindNode(polygon->vertices->head, [&](RNode* node) {
            return vertexOf(node)->vertexClass == TRI_VERTEX_CONVEX && TRIIsEar(polygon, node);
        });
        // A stuck polygon returns KRT_OK with the triangles cut so far; a vertexCount still above
        // 3 shows that it is unfinished.
        if (!ear) return KRT_OK;
        int status = TRICutEar(polygon, ear);
        // A cut can leave a former neighbour in line with, or on, the vertices beside it; cleaning
        // now keeps such vertices from becoming corners of later ears.
        if (status == KRT_OK) status = TRIRemoveCoincident(polygon);
        if (status == KRT_OK) status = TRIRemoveCollinear(polygon);
        if (status == KRT_OK) status = TRICleanUntilStable(polygon);
        if (status != KRT_OK) return status;
    }
    if (finished(polygon)) return KRT_OK;
    return emitEar(polygon, polygon->vertices->head);
}

int TRICreatePolygon(TriPolygon** polygon)
{
    if (!polygon) return KRT_ERR_ARG;
    if (TriPolygon* p = *polygon) {
        if (p->indices->count > 0) ARRClear(p->indices);
        if (p->vertices->head) LSTClear(p->vertices);
        p->degenerateCount = 0;
        p->clockwise = 0;
        p->vertexCount = 0;
        return KRT_OK;
    }
    TriPolygon* p = static_cast<TriPolygon*>(std::calloc(1, sizeof(TriPolygon)));
    if (!p) return KRT_ERR_NOMEM;
    int status = KRT_OK;
    p->vertexTable = static_cast<TriVertex*>(std::calloc(TRI_TABLE_SIZE, sizeof(TriVertex)));
    if (!p->vertexTable) status = KRT_ERR_NOMEM;
    p->vertexTableSize = TRI_TABLE_SIZE;
    if (status == KRT_OK) status = LSTCreate(sizeof(TriVertex), &p->vertices);
    if (status == KRT_OK) status = ARRCreate(sizeof(int), kInitialIndexRoom, 3, &p->indices);
    if (status != KRT_OK) {
        // calloc left the members not yet made null, so TRIFree can take down the half-built
        // record. The caller's pointer has not been touched.
        TRIFree(&p);
        return status;
    }
    *polygon = p;
    return KRT_OK;
}

void TRIFree(TriPolygon** polygon)
{
    if (!polygon || !*polygon) return;
    TriPolygon* p = *polygon;
    std::free(p->vertexTable);
    LSTDestroy(&p->vertices);
    ARRFree(p->indices);
    std::free(p);
    *polygon = nullptr;
}

int TRITriangulateArraysNoClean(ElemArray* points, ElemArray* indices, TriPolygon** polygon)
{
    return triangulateArrays(points, indices, polygon, false);
}

int TRITriangulateArrays(ElemArray* points, ElemArray* indices, TriPolygon** polygon)
{
    return triangulateArrays(points, indices, polygon, true);
}

int TRITriangulateTracePoints(Trace* trace, TriPolygon** polygon)
{
    if (!trace || !polygon) return KRT_ERR_ARG;
    const int count = LSTCount(trace);
    if (count < 1) return KRT_ERR_ARG;
    // The loader reads points by position; a table of them keeps the frame search and the load linear.
    TracePt** pts = static_cast<TracePt**>(std::malloc(sizeof(TracePt*) * count));
    if (!pts) return KRT_ERR_NOMEM;
    int i = 0;
    LSTForEachNode(trace->head, [&](RNode* node) { pts[i++] = static_cast<TracePt*>(node->data); });
    // The carried values go into the triangles as they are, with no range check: the triangulator
    // looks nothing up by them. The table borrows the trace's points, so it is freed after the
    // pipeline, whatever the status.
    const int status = runPipeline(count, polygon, true, [&](TriPolygon* p) {
        return loadPolygon(
            p, [&](int k) { return pts[k]->pos; }, [&](int k) { return TRITracePointTag(pts[k]); });
    });
    std::free(pts);
    return status;
}
