// The trimmed mesher walks the leaves once. The trim list is a working copy of
// the loops that is used up piece by piece: a loop crossing the current cell is
// cut at its crossings, the pieces inside the cell are joined with the cell's
// own boundary pieces into closed loops and clipped, the pieces outside go back
// to the list for the cells still to come.

#include "kernel/mesh/trimmed_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

#include "kernel/contours/chaining.h"
#include "kernel/contours/point_in_trace.h"
#include "kernel/contours/self_intersections.h"
#include "kernel/contours/trace_ear_clip.h"
#include "kernel/contours/trace_split.h"
#include "kernel/curves/polygon_triangulate.h"
#include "kernel/curves/trace_box.h"
#include "kernel/curves/trace_clean.h"
#include "kernel/curves/trace_close.h"
#include "kernel/curves/trace_closed.h"
#include "kernel/curves/trace_convert.h"
#include "kernel/curves/trace_copy.h"
#include "kernel/curves/trace_list.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/quad_mesh.h"

namespace {

constexpr double END_TOL = 1e-14;  // a place this near an element end lies on the end point
constexpr double SNAP_TOL = 1e-6;  // an end point farther than this from its crossing is an inconsistency
constexpr double JOIN_TOL = 1e-13; // pieces meeting this closely are joined and closed
constexpr double CELL_ZERO = 1e-6; // a crossing this near a cell side's end lies on a cell corner
constexpr double SIDE_TOL = 1e-9;
constexpr double CORNER_SNAP =
    1e-7; // a crossing this near an element end lies on the end point  // a vertex this near a cell side lies on it

bool nearZero(double t) { return std::fabs(t) <= END_TOL; }
bool nearOne(double t) { return std::fabs(t - 1.0) <= END_TOL; }

// The node where the element beginning at `start` ends; null when none begins there.
RNode* elementEnd(Trace* trace, RNode* start)
{
    RNode* cursor = start;
    TraceEle ele{};
    if (TRACENextElement(trace, &cursor, &ele) != 1) return nullptr;
    return ele.endNode;
}

double distance3(const Point3& a, const Point3& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

int appendUv(const Point3& p, ElemArray* uv)
{
    int status = ARRAppend(&p.x, uv);
    if (status == KRT_OK) status = ARRAppend(&p.y, uv);
    return status;
}

// The place of the crossing on the trace and the place on the other trace.
TraceLoc* placeOn(Intersection* record, const Trace* trace)
{
    return record->first.trace == trace ? &record->first : &record->second;
}
TraceLoc* otherPlace(Intersection* record, const Trace* trace)
{
    return record->first.trace == trace ? &record->second : &record->first;
}

bool names(const Intersection* record, const Trace* trace)
{
    return record->first.trace == trace || record->second.trace == trace;
}

bool arrayNames(ElemArray* intersections, const Trace* trace)
{
    auto* records = static_cast<Intersection*>(intersections->data);
    for (int i = 0; i < intersections->count; ++i)
        if (names(&records[i], trace)) return true;
    return false;
}

// 1 when the node is one of the trace's.
bool holdsNode(const RNode* node, const Trace* trace)
{
    for (const RNode* p = trace->head; p; p = p->next == trace->head ? nullptr : p->next)
        if (p == node) return true;
    return false;
}

// The vertex of one crossing: an end point it falls on, or none (*node null).
int chooseEndPoint(TraceLoc* place, TraceLoc* other, const Trace* cellTrace, ElemArray* uv, RNode** node)
{
    *node = nullptr;
    if (nearZero(place->param))
        *node = place->startNode;
    else if (nearOne(place->param))
        *node = elementEnd(place->trace, place->startNode);
    else if (nearZero(other->param))
        *node = other->startNode;
    else if (nearOne(other->param))
        *node = elementEnd(other->trace, other->startNode);
    if (*node && distance3(TRACEPointOf(*node)->pos, place->point) > SNAP_TOL) return KRT_ERR_MISMATCH;
    if (*node) return KRT_OK;
    // Cell corners are rounded to single precision, so a loop through a corner passes it by a few 1e-8: a crossing
    // that near an element end takes that point, on both traces, else the neighbours of the corner would each see
    // a vertex of their own there.
    RNode* candidates[4] = {place->startNode, elementEnd(place->trace, place->startNode), other->startNode,
                            elementEnd(other->trace, other->startNode)};
    double nearest = CORNER_SNAP;
    int chosen = -1;
    for (int k = 0; k < 4; ++k) {
        if (!candidates[k]) continue;
        const double d = distance3(TRACEPointOf(candidates[k])->pos, place->point);
        if (d <= nearest) {
            nearest = d;
            chosen = k;
        }
    }
    if (chosen < 0) return KRT_OK;
    *node = candidates[chosen];
    if (TRACEPointOf(*node)->pos.x != place->point.x || TRACEPointOf(*node)->pos.y != place->point.y) {
        if (holdsNode(*node, cellTrace)) {
            // A cell corner moves onto the loop, so that the loop keeps its exact shape.
            TracePt* corner = TRACEPointOf(*node);
            corner->pos.x = place->point.x;
            corner->pos.y = place->point.y;
            auto* values = static_cast<double*>(uv->data);
            values[2 * TRITracePointTag(corner)] = place->point.x;
            values[2 * TRITracePointTag(corner) + 1] = place->point.y;
        }
        place->point = other->point = TRACEPointOf(*node)->pos;
    }
    if (chosen == 0) place->param = 0.0;
    if (chosen == 1) place->param = 1.0;
    if (chosen == 2) other->param = 0.0;
    if (chosen == 3) other->param = 1.0;
    return KRT_OK;
}

// Cuts the trace at the crossings of the array on it and appends the pieces to *pieces.
int cutTrace(ElemArray* intersections, Trace* trace, int* vertexCount, ElemArray** uv, TraceNode** pieces)
{
    int status = FACETInsertIntersectionVertices(intersections, trace, vertexCount, uv);
    if (status == KRT_OK) status = FACETRenumberIntersectionElements(trace, intersections);
    if (status == KRT_OK) status = TRCFIXSplitAtSelfIntersections(intersections, trace, pieces);
    return status;
}

// Restarts a closed trace at the cell's SE corner, else its NW corner, when it holds one: the clipper cuts its
// first ear there, along the diagonal of the cell's fan, the one the flatness test checked.
int startAtFanCorner(const QuadNode* leaf, Trace* trace)
{
    RNode* start = nullptr;
    for (int corner : {1, 3}) {
        for (RNode* p = trace->head; !start && p->next != trace->head; p = p->next)
            if (TRITracePointTag(TRACEPointOf(p)) == leaf->cornerIds[corner]) start = p;
    }
    if (!start || start == trace->head) return KRT_OK;
    int status = LSTRemove(trace->head->prev, trace);
    trace->head = start;
    const TracePt first = *TRACEPointOf(start);
    if (status == KRT_OK) status = LSTAppend(trace, &first);
    return status;
}

// Joins the pieces into loops and clips every closed one into the index array; the pieces are used up.
int clipPieces(const QuadNode* leaf, TraceNode** pieces, ElemArray* indices)
{
    int status = CHAINJoinTraces(JOIN_TOL, 1, pieces);
    while (*pieces) {
        TraceNode* node = nullptr;
        LSTNodePop(pieces, &node);
        if (status == KRT_OK && node->trace) {
            TRCFIXCloseBySnap(JOIN_TOL, node->trace);
            if (TRCQIsClosed(node->trace)) {
                status = TRACERemoveDegenerate(&node->trace);
                if (status == KRT_OK && node->trace) status = startAtFanCorner(leaf, node->trace);
                if (status == KRT_OK && node->trace) status = TRIClipTraceEars(node->trace, indices);
            }
        }
        TRACEListFree(&node);
    }
    return status;
}

// A vertex a cut placed on a cell side.
struct SideVertex {
    Point3 pos;
    int id;
};

// The ids of the points of a trace.
std::set<int> tagsOf(Trace* trace)
{
    std::set<int> tags;
    for (RNode* p = trace->head; p; p = p->next == trace->head ? nullptr : p->next)
        tags.insert(TRITracePointTag(TRACEPointOf(p)));
    return tags;
}

// The working data of one mesh, released together.
struct TrimWork {
    TraceNode* trims = nullptr;
    QuadRingNode* leaves = nullptr;
    Trace* cell = nullptr;
    ElemArray* intersections = nullptr;
    TraceNode* pieces = nullptr;
    TraceNode* deleted = nullptr;
    ElemArray* uv = nullptr;
    ElemArray* indices = nullptr;
    int vertexCount = 0;
    // Vertices a cut left inside a cell side: a later cell on the other side takes them into its boundary.
    std::vector<SideVertex> sideVertices;
    std::set<int> sideIds;

    ~TrimWork()
    {
        TRACEListFree(&trims);
        LSTNodeFreeAll(&leaves);
        LSTDestroy(&cell);
        ARRFree(intersections);
        TRACEListFree(&pieces);
        TRACEListFree(&deleted);
        ARRFree(uv);
        ARRFree(indices);
    }

    // The cut of one crossed cell (the array holding its crossings with the trim list).
    int clipCell(const QuadNode* leaf)
    {
        int status = KRT_OK;
        const int count = LSTNodeCount(trims);
        for (int k = 0; k < count && status == KRT_OK; ++k) {
            TraceNode* node = nullptr;
            LSTNodePop(&trims, &node);
            if (!arrayNames(intersections, node->trace)) {
                LSTNodeAppend(node, &trims);
                continue;
            }
            status = cutTrace(intersections, node->trace, &vertexCount, &uv, &pieces);
            LSTNodeAppend(node, &deleted);
        }
        if (status == KRT_OK && pieces) status = FACETSortPiecesByCell(cell, &pieces, &trims);
        const std::set<int> own = tagsOf(cell);
        if (status == KRT_OK) status = cutTrace(intersections, cell, &vertexCount, &uv, &pieces);
        for (RNode* p = cell->head; status == KRT_OK && p; p = p->next == cell->head ? nullptr : p->next) {
            const TracePt* pt = TRACEPointOf(p);
            const int id = TRITracePointTag(pt);
            if (own.count(id) || !sideIds.insert(id).second) continue;
            sideVertices.push_back({pt->pos, id});
        }
        TRACEListFree(&deleted);
        if (status == KRT_OK && pieces) status = clipPieces(leaf, &pieces, indices);
        TRACEListFree(&pieces);
        return status;
    }

    // Takes every registered side vertex lying inside a side of the cell into the cell trace, in order along the
    // side; *added the number taken.
    int takeSideVertices(int* added)
    {
        *added = 0;
        int status = KRT_OK;
        for (RNode* a = cell->head; status == KRT_OK && a->next != cell->head;) {
            RNode* b = a->next;
            const Point3 pa = TRACEPointOf(a)->pos, pb = TRACEPointOf(b)->pos;
            const double dx = pb.x - pa.x, dy = pb.y - pa.y, length2 = dx * dx + dy * dy;
            std::vector<std::pair<double, const SideVertex*>> on;
            for (const SideVertex& sv : sideVertices) {
                if (length2 <= 0) break;
                const double t = ((sv.pos.x - pa.x) * dx + (sv.pos.y - pa.y) * dy) / length2;
                const double off = std::fabs((sv.pos.x - pa.x) * dy - (sv.pos.y - pa.y) * dx) / std::sqrt(length2);
                if (t > END_TOL && t < 1.0 - END_TOL && off <= SIDE_TOL) on.push_back({t, &sv});
            }
            std::sort(on.begin(), on.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
            RNode* after = a;
            for (const auto& [t, sv] : on) {
                TracePt pt{};
                pt.pos = sv->pos;
                TRISetTracePointTag(&pt, sv->id);
                status = LSTInsertAfter(after, cell, &pt);
                if (status != KRT_OK) break;
                after = after->next;
                ++*added;
            }
            a = b;
        }
        return status;
    }

    // Appends the cell's triangles when its centre lies inside the region: its fan, or its boundary ear-clipped
    // when that holds vertices its neighbours placed on its sides.
    int fanWhenInside(const QuadNode* leaf, TraceNode* loops, int sideExtras)
    {
        int flag = 0, added = 0;
        int status = FACETCellInsideRegion(leaf, loops, &flag);
        if (status != KRT_OK || flag != 1) return status;
        if (sideExtras > 0) {
            status = startAtFanCorner(leaf, cell);
            if (status == KRT_OK) status = TRIClipTraceEars(cell, indices);
            return status;
        }
        return FACETQuadCellTriangles(leaf, &added, indices);
    }

    // *where 1 when the trim between its two places on the cell boundary passes through the cell's inside: a
    // trim meeting a side at two places need not run along it. False for places on two traces.
    bool trimEntersCell(TraceLoc a, TraceLoc b, int* where)
    {
        if (a.trace != b.trace) return true;
        if (a.eleIndex > b.eleIndex || (a.eleIndex == b.eleIndex && a.param > b.param)) std::swap(a, b);
        std::vector<Point3> path = {a.point};
        for (RNode* p = a.startNode->next; p != a.trace->head && p != b.startNode->next; p = p->next)
            path.push_back(TRACEPointOf(p)->pos);
        path.push_back(b.point);
        for (size_t k = 0; k + 1 < path.size(); ++k) {
            const Point3 probes[2] = {path[k + 1],
                                      {(path[k].x + path[k + 1].x) / 2, (path[k].y + path[k + 1].y) / 2, 0}};
            for (int m = (k + 2 < path.size() ? 0 : 1); m < 2; ++m) {
                int inside = 0;
                if (TRCQPointInTrace(&probes[m], cell, &inside) != KRT_OK) return false;
                if (inside == 1) {
                    *where = 1;
                    return true;
                }
            }
        }
        return true;
    }

    // The crossings of the cell with the trim list decide how the cell is meshed.
    int meshCell(QuadNode* leaf, TraceNode* loops)
    {
        LSTDestroy(&cell);
        int status = FACETCellBoundaryTrace(leaf, &cell);
        if (status != KRT_OK) return status;
        TRACERoundCoords(cell);
        int sideExtras = 0;
        status = takeSideVertices(&sideExtras);
        if (status != KRT_OK) return status;
        ARRClear(intersections);
        if (trims) status = TRCQIntersectWithList(cell, trims, intersections);
        if (status != KRT_OK) return status;
        const int n = intersections->count;
        auto* records = static_cast<Intersection*>(intersections->data);
        auto atCorner = [](double t) { return std::fabs(t) <= CELL_ZERO || std::fabs(t - 1.0) <= CELL_ZERO; };
        // A loop touching a side between its ends leaves a vertex there that the neighbour's cut uses: the cell
        // is cut too, so that its side takes the vertex and no crack opens.
        if (n == 0 || (n == 1 && atCorner(records[0].first.param))) {
            ARRClear(intersections);
            return fanWhenInside(leaf, loops, sideExtras);
        }
        if (n == 2 && atCorner(records[0].first.param) && atCorner(records[1].first.param)) {
            const Point3 mid = {(records[0].first.point.x + records[1].first.point.x) * 0.5,
                                (records[0].first.point.y + records[1].first.point.y) * 0.5, 0.0};
            int where = 0;
            status = TRCQPointInTrace(&mid, cell, &where);
            if (status != KRT_OK) return status;
            if (where == -1 && !trimEntersCell(records[0].second, records[1].second, &where)) return KRT_ERR_MISMATCH;
            if (where == -1) {
                int flag = 0;
                status = FACETCellInsideRegion(leaf, loops, &flag);
                if (status != KRT_OK) return status;
                if (flag != 1) {
                    ARRClear(intersections);
                    return KRT_OK;
                }
            }
        }
        return clipCell(leaf);
    }
};

} // namespace

// ---- Steps ----

int FACETStrokeLoops(double tolerance, TraceNode* loops)
{
    return LSTForEachNodeWhileOk(loops, [&](TraceNode* node) -> int {
        Trace* stroked = nullptr;
        const int status = TRACEStroke(tolerance, node->trace, &stroked);
        if (status != KRT_OK) {
            LSTDestroy(&stroked);
            return status;
        }
        LSTDestroy(&node->trace);
        node->trace = stroked;
        return KRT_OK;
    });
}

int FACETAddTraceVertices(TraceNode* list, int* vertexCount, ElemArray** uv)
{
    if (!list || !vertexCount || !uv || !*uv) return KRT_ERR_ARG;
    int status = KRT_OK;
    LSTForEachNodeWhileOk(list, [&](TraceNode* node) -> int {
        Trace* trace = node->trace;
        if (!trace || !trace->head) return KRT_OK;
        const bool closed = TRCQIsClosed(trace) != 0;
        for (RNode* p = trace->head; status == KRT_OK; p = p->next) {
            TracePt* pt = TRACEPointOf(p);
            if (closed && p == trace->head->prev && p != trace->head) {
                TRISetTracePointTag(pt, TRITracePointTag(TRACEPointOf(trace->head)));
                break;
            }
            TRISetTracePointTag(pt, (*vertexCount)++);
            status = appendUv(pt->pos, *uv);
            if (p->next == trace->head) break;
        }
        return status;
    });
    return status;
}

int FACETCellBoundaryTrace(QuadNode* leaf, Trace** out)
{
    if (!leaf || !FACETQuadIsLeaf(leaf) || !out) return KRT_ERR_ARG;
    int type = 0, middle[4] = {};
    int status = FACETQuadCellType(leaf, &type, middle);
    if (status != KRT_OK) return status;
    Trace* trace = nullptr;
    status = LSTCreate(sizeof(TracePt), &trace);
    auto append = [&](const Point3& pos, int id) {
        TracePt pt{};
        pt.pos = pos;
        TRISetTracePointTag(&pt, id);
        return LSTAppend(trace, &pt);
    };
    for (int d = 0; d < 4 && status == KRT_OK; ++d) {
        Point3 corner{};
        status = FACETQuadCorner(d, leaf, &corner);
        if (status == KRT_OK) status = append(corner, leaf->cornerIds[d]);
        if (status == KRT_OK && (type & (1 << d))) {
            Point3 mid{};
            status = FACETQuadSideMidPoint(d, leaf, &mid);
            if (status == KRT_OK) status = append(mid, middle[d]);
        }
    }
    if (status == KRT_OK) {
        const TracePt first = *TRACEPointOf(trace->head);
        status = LSTAppend(trace, &first);
    }
    if (status != KRT_OK) {
        LSTDestroy(&trace);
        return status;
    }
    *out = trace;
    return KRT_OK;
}

int FACETCellInsideRegion(const QuadNode* cell, TraceNode* loops, int* flag)
{
    if (!cell || !loops || !flag) return KRT_ERR_ARG;
    *flag = 0;
    const Point3 centre = {cell->centreU + 0.5 * (cell->right - cell->left),
                           cell->centreV + 0.5 * (cell->top - cell->bottom), 0.0};
    Box box{};
    int status = TRACEGetBox(loops->trace, &box);
    if (status != KRT_OK) return status;
    if (centre.x < box.v[0] || centre.x > box.v[3] || centre.y < box.v[1] || centre.y > box.v[4]) return KRT_OK;
    int where = 0;
    status = TRCQPointInTrace(&centre, loops->trace, &where);
    if (status != KRT_OK || where != 1) {
        if (status == KRT_OK) *flag = where;
        return status;
    }
    for (TraceNode* hole = loops->next; hole != loops; hole = hole->next) {
        status = TRCQPointInTrace(&centre, hole->trace, &where);
        if (status != KRT_OK) return status;
        if (where == 1) return KRT_OK;
    }
    *flag = 1;
    return KRT_OK;
}

int FACETCompareIntersectionsAlong(const Trace* trace, const Intersection* a, const Intersection* b)
{
    const TraceLoc* pa = a->first.trace == trace ? &a->first : &a->second;
    const TraceLoc* pb = b->first.trace == trace ? &b->first : &b->second;
    if (pa->eleIndex != pb->eleIndex) return pa->eleIndex < pb->eleIndex ? -1 : 1;
    if (pa->param != pb->param) return pa->param < pb->param ? -1 : 1;
    return 0;
}

int FACETInsertIntersectionVertices(ElemArray* intersections, Trace* trace, int* vertexCount, ElemArray** uv)
{
    if (!intersections || !trace || !vertexCount || !uv || !*uv) return KRT_ERR_ARG;
    std::vector<Intersection*> along;
    auto* records = static_cast<Intersection*>(intersections->data);
    for (int i = 0; i < intersections->count; ++i)
        if (names(&records[i], trace)) along.push_back(&records[i]);
    std::stable_sort(along.begin(), along.end(), [trace](const Intersection* a, const Intersection* b) {
        return FACETCompareIntersectionsAlong(trace, a, b) < 0;
    });
    for (size_t i = 0; i < along.size(); ++i) {
        TraceLoc* place = placeOn(along[i], trace);
        TraceLoc* other = otherPlace(along[i], trace);
        RNode* endPoint = nullptr;
        int status = chooseEndPoint(place, other, along[i]->first.trace, *uv, &endPoint);
        if (status != KRT_OK) return status;
        int id = 0;
        if (endPoint) {
            id = TRITracePointTag(TRACEPointOf(endPoint));
        } else {
            id = (*vertexCount)++;
            status = appendUv(place->point, *uv);
            if (status != KRT_OK) return status;
        }
        if (nearZero(place->param)) continue;
        if (nearOne(place->param)) {
            // The cutter reads a place at an element's end as lying on the next element's start, where its point
            // and id are; the trace's very end stays where it is.
            RNode* end = elementEnd(trace, place->startNode);
            if (end && end != trace->head->prev) {
                place->startNode = end;
                place->param = 0.0;
            }
            continue;
        }
        TracePt inserted{};
        inserted.pos = place->point;
        TRISetTracePointTag(&inserted, id);
        status = LSTInsertAfter(place->startNode, trace, &inserted);
        if (status != KRT_OK) return status;
        RNode* oldStart = place->startNode;
        RNode* added = oldStart->next;
        const double cut = place->param;
        for (size_t j = i + 1; j < along.size(); ++j) {
            TraceLoc* later = placeOn(along[j], trace);
            if (later->startNode != oldStart) continue;
            later->startNode = added;
            later->param = (later->param - cut) / (1.0 - cut);
        }
        place->startNode = added;
        place->param = 0.0;
    }
    return KRT_OK;
}

int FACETRenumberIntersectionElements(Trace* trace, ElemArray* intersections)
{
    if (!trace || !intersections) return KRT_ERR_ARG;
    auto* records = static_cast<Intersection*>(intersections->data);
    for (int i = 0; i < intersections->count; ++i) {
        for (TraceLoc* place : {&records[i].first, &records[i].second}) {
            if (place->trace != trace) continue;
            const int index = LSTIndexOf(place->startNode, trace);
            if (index < 0) return KRT_ERR_MISMATCH;
            place->eleIndex = index;
        }
    }
    return KRT_OK;
}

int FACETSortPiecesByCell(Trace* cellTrace, TraceNode** pieces, TraceNode** trimList)
{
    if (!cellTrace || !pieces || !trimList) return KRT_ERR_ARG;
    const int count = LSTNodeCount(*pieces);
    for (int k = 0; k < count; ++k) {
        TraceNode* node = nullptr;
        LSTNodePop(pieces, &node);
        Point3 mid{}, tangent{};
        int where = 0;
        int status = TRACEGetPointTangent(2, node->trace, &mid, &tangent);
        if (status == KRT_OK) status = TRCQPointInTrace(&mid, cellTrace, &where);
        LSTNodeAppend(node, status == KRT_OK && where == 0 ? static_cast<void*>(trimList) : static_cast<void*>(pieces));
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

// ---- The mesh ----

int FACETMeshTrimmedQuadtree(const wchar_t* name, const KdrSurface* surface, TraceNode* loops, QuadNode* root,
                             Mesh** out)
{
    if (!root || !loops || !surface || !surface->surface || !out) return KRT_ERR_ARG;
    TrimWork work;
    int status = FACETQuadBalance(root);
    if (status == KRT_OK) status = FACETQuadNumberVertices(root, &work.vertexCount, &work.uv);
    if (status == KRT_OK) status = TRCFIXCopyTraceList(loops, &work.trims);
    if (status != KRT_OK) return status;
    TRACEListRoundCoords(work.trims);
    status = TRCFIXResolveSelfIntersectionsList(&work.trims);
    if (status == KRT_OK && work.trims) status = FACETAddTraceVertices(work.trims, &work.vertexCount, &work.uv);
    if (status == KRT_OK) status = FACETQuadListLeaves(root, &work.leaves);
    const int capacity = work.vertexCount > 2 ? work.vertexCount : 2;
    if (status == KRT_OK) status = ARRCreate(sizeof(int), capacity, capacity / 2, &work.indices);
    if (status == KRT_OK) status = ARRCreate(sizeof(Intersection), 10, 10, &work.intersections);
    while (status == KRT_OK && work.leaves) {
        QuadRingNode* leaf = nullptr;
        LSTNodePop(&work.leaves, &leaf);
        status = work.meshCell(leaf->cell, loops);
        std::free(leaf);
    }
    if (status == KRT_OK) status = FACETMeshFromUv(name, surface, work.uv, work.vertexCount, work.indices, out);
    return status;
}
