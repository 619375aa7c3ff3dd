// Cutting one trace at the places of an Intersection array. The places on the
// trace are sorted along it and walked once; between two places a piece holds
// the input's points unchanged, and only the cut points and the middle points
// of cut arcs are new.

#include "kernel/contours/trace_split.h"

#include <cmath>
#include <cstdlib>

#include "kernel/curves/intersections.h"
#include "kernel/curves/trace_closed.h"
#include "kernel/curves/arc_eval.h"
#include "kernel/foundation/point_math.h"
#include "kernel/curves/trace_clean.h"
#include "kernel/curves/trace_list.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/foundation/status.h"
#include "kernel/shapes/trace_order.h"

namespace {

constexpr double ZERO_TOL = 1e-14;

bool isCurve(const TraceEle& ele) { return ele.kind == TELE_ARC || ele.kind == TELE_CIRCLE; }

// Appends a copy of the record at `node`; the cut bit is cleared in the input and so in the copy.
int appendCopied(Trace* piece, RNode* node)
{
    TracePt* source = TRACEPointOf(node);
    source->flags &= ~TRACEPT_CUT;
    return LSTAppend(piece, source);
}

// Copies the records from `from` up to and including `to`, stopping early at the trace's last node.
int copyRun(Trace* piece, RNode* from, RNode* to, RNode* last)
{
    for (RNode* node = from;; node = node->next) {
        const int status = appendCopied(piece, node);
        if (status != KRT_OK || node == to || node == last) return status;
    }
}

// Appends a copy of `record` moved to `pos`, with the `set` bits set and the `clear` bits cleared.
int appendVariant(Trace* piece, const TracePt& record, const Point3& pos, int set, int clear)
{
    TracePt point = record;
    point.pos = pos;
    point.flags = (point.flags & ~clear) | set;
    return LSTAppend(piece, &point);
}

// Links the piece in a new zero-filled list node at the tail of *list; the piece is destroyed when no node can be had.
int appendPiece(Trace** piece, TraceNode** list)
{
    TraceNode* node = static_cast<TraceNode*>(std::calloc(1, sizeof(TraceNode)));
    if (!node) {
        LSTDestroy(piece);
        return KRT_ERR_NOMEM;
    }
    node->next = node->prev = node;
    node->trace = *piece;
    *piece = nullptr;
    return LSTNodeAppend(node, list);
}

// The state of one walk along the sorted places.
struct Cutter {
    Trace* trace;
    RNode* first;
    RNode* last;
    TraceNode* pieces = nullptr; // the pieces made so far, in order
    RNode* cursor = nullptr;     // node where the element after the current one begins
    TraceEle current{};          // element of the last place handled
    bool hasCurrent = false;     // false: no element begins there, the place counts as on a line
    Trace* piece = nullptr;      // the piece under construction

    // Makes the element beginning at `node` current and moves the cursor to its end.
    void takeElementAt(RNode* node, int index)
    {
        RNode* cursor_ = node;
        TraceEle ele{};
        ele.index = index - 1;
        hasCurrent = TRACENextElement(trace, &cursor_, &ele) == 1;
        if (hasCurrent) current = ele;
        cursor = hasCurrent ? cursor_ : node;
    }

    // The point at fraction t of the current element when it is an arc or circle; *has false otherwise.
    int curvePoint(double t, Point3* point, bool* has) const
    {
        *has = hasCurrent && isCurve(current);
        if (!*has) return KRT_OK;
        Point3 tangent;
        const int kind = current.kind == TELE_ARC ? ARC_KIND_ARC : ARC_KIND_CIRCLE;
        return ARCEvalPointTangent(kind, &current.pts[0]->pos, &current.pts[1]->pos, &current.pts[2]->pos, t, point,
                                   &tangent);
    }

    // Appends the middle point of the current curve's rest after parameter q, taking the record at `node`;
    // a rest without length gets none.
    int appendRestMiddle(RNode* node, double q)
    {
        if (q >= 1.0 - ZERO_TOL) return KRT_OK;
        Point3 mid;
        bool has = false;
        const int status = curvePoint((q + 1.0) * 0.5, &mid, &has);
        if (status != KRT_OK || !has) return status;
        return appendVariant(piece, *TRACEPointOf(node), mid, TRACEPT_ARC_MID, TRACEPT_CUT);
    }

    // Ends the piece at place P (middle point M when hasMid) and hands it to the pieces.
    int finishAt(const TraceLoc& p, bool hasMid, const Point3& mid)
    {
        TracePt* lastPt = TRACEPointOf(piece->head->prev);
        if (ptDistXY(lastPt->pos, p.point) <= ZERO_TOL || p.param <= ZERO_TOL) {
            lastPt->pos = p.point;
            lastPt->flags |= TRACEPT_CUT;
        } else {
            const TracePt record = *lastPt;
            int status = KRT_OK;
            if (hasMid) status = appendVariant(piece, record, mid, TRACEPT_ARC_MID, TRACEPT_CUT);
            if (status == KRT_OK) status = appendVariant(piece, record, p.point, TRACEPT_CUT, 0);
            if (status != KRT_OK) return status;
        }
        return appendPiece(&piece, &pieces);
    }

    // Makes P's element current and ends the piece at P with the middle point at parameter (from + p) / 2.
    int enterAndFinish(const TraceLoc& p, double from)
    {
        takeElementAt(p.startNode, p.eleIndex);
        return finishWithin(p, from);
    }

    // Ends the piece at P inside the current element, the middle point at parameter (from + p) / 2.
    int finishWithin(const TraceLoc& p, double from)
    {
        Point3 mid = {};
        bool has = false;
        const int status = curvePoint((from + p.param) * 0.5, &mid, &has);
        if (status != KRT_OK) return status;
        return finishAt(p, has, mid);
    }

    // The first place: the trace's start is a cut, or the piece from the start up to P.
    int firstPlace(const TraceLoc& p, const Point3& start, bool* startCut)
    {
        if (ptDistXY(p.point, start) <= ZERO_TOL || (p.startNode == first && std::fabs(p.param) <= ZERO_TOL)) {
            *startCut = true;
            takeElementAt(first, 0);
            return KRT_OK;
        }
        int status = LSTCreate(sizeof(TracePt), &piece);
        if (status == KRT_OK) status = copyRun(piece, first, p.startNode, last);
        if (status == KRT_OK) status = enterAndFinish(p, 0.0);
        return status;
    }

    // The piece from place Q to place P.
    int between(const TraceLoc& q, const TraceLoc& p)
    {
        int status = LSTCreate(sizeof(TracePt), &piece);
        if (status == KRT_OK) status = appendVariant(piece, *TRACEPointOf(q.startNode), q.point, TRACEPT_CUT, 0);
        if (status != KRT_OK) return status;
        if (q.startNode == p.startNode) return finishWithin(p, q.param);
        status = appendRestMiddle(q.startNode, q.param);
        if (status == KRT_OK) status = copyRun(piece, cursor, p.startNode, last);
        if (status == KRT_OK) status = enterAndFinish(p, 0.0);
        return status;
    }

    // After the last place P: the trace's end is a cut, or the piece from P to the end.
    int lastPlace(const TraceLoc& p, const Point3& end, bool* endCut)
    {
        if (ptDistXY(p.point, end) <= ZERO_TOL || (p.startNode == last && std::fabs(p.param) <= ZERO_TOL) ||
            (p.startNode == last->prev && std::fabs(p.param - 1.0) <= ZERO_TOL)) {
            *endCut = true;
            return KRT_OK;
        }
        int status = LSTCreate(sizeof(TracePt), &piece);
        if (status == KRT_OK) status = appendVariant(piece, *TRACEPointOf(p.startNode), p.point, TRACEPT_CUT, 0);
        if (status == KRT_OK) status = appendRestMiddle(p.startNode, p.param);
        if (status == KRT_OK) status = copyRun(piece, cursor, last, last);
        if (status == KRT_OK) status = appendPiece(&piece, &pieces);
        return status;
    }
};

// The places of the array that lie on the trace (first place, then second, per record), sorted along it.
int gatherPlaces(ElemArray* intersections, Trace* trace, ElemArray** places)
{
    *places = nullptr;
    const int count = ARRCount(intersections);
    if (count == 0) return KRT_OK;
    ElemArray* array = nullptr;
    int status = ARRCreate(sizeof(TraceLoc), 2 * count, 10, &array);
    if (status != KRT_OK) return status;
    const Intersection* records = static_cast<const Intersection*>(intersections->data);
    for (int i = 0; status == KRT_OK && i < count; ++i) {
        if (records[i].first.trace == trace) status = ARRAppend(&records[i].first, array);
        if (status == KRT_OK && records[i].second.trace == trace) status = ARRAppend(&records[i].second, array);
    }
    if (status == KRT_OK) status = ARRSort(array, TRCQCompareLocations);
    if (status != KRT_OK) {
        ARRFree(array);
        return status;
    }
    *places = array;
    return KRT_OK;
}

// The whole trace as one piece, its points copied with the cut bit cleared.
int copyWhole(Trace* trace, TraceNode** pieces)
{
    Trace* piece = nullptr;
    int status = LSTCreate(sizeof(TracePt), &piece);
    if (status == KRT_OK) status = copyRun(piece, trace->head, trace->head->prev, trace->head->prev);
    if (status != KRT_OK) {
        LSTDestroy(&piece);
        return status;
    }
    return appendPiece(&piece, pieces);
}

// A closed trace cut at places neither of which is its start: the piece through the start is split in two,
// so the first piece is moved onto the end of the last one.
int joinAcrossStart(TraceNode** pieces)
{
    TraceNode* firstNode = *pieces;
    TraceNode* lastNode = firstNode->prev;
    Point3 start, end, tangent;
    TRACEGetPointTangent(0, firstNode->trace, &start, &tangent);
    TRACEGetPointTangent(1, lastNode->trace, &end, &tangent);
    if (ptDistXY(start, end) > ZERO_TOL) return KRT_OK;
    LSTNodeUnlink(firstNode, pieces);
    const int status = TRACEAppend(&firstNode->trace, &lastNode->trace);
    LSTDestroy(&firstNode->trace);
    std::free(firstNode);
    if (!lastNode->trace) {
        // Nothing with length was left of the joined piece.
        LSTNodeUnlink(lastNode, pieces);
        std::free(lastNode);
    }
    return status;
}

// Walks the sorted places and makes the pieces; the join of a closed trace's ends follows.
int cutAtPlaces(Trace* trace, const ElemArray* places, Cutter* cutter)
{
    const TraceLoc* loc = static_cast<const TraceLoc*>(places->data);
    const int n = places->count;
    // Closedness is judged before the walk changes any flag.
    const bool closed = TRCQIsClosed3D(trace) == 1;
    Point3 start, end, tangent;
    TRACEGetPointTangent(0, trace, &start, &tangent);
    TRACEGetPointTangent(1, trace, &end, &tangent);
    bool startCut = false, endCut = false;
    int status = cutter->firstPlace(loc[0], start, &startCut);
    for (int k = 1; status == KRT_OK && k < n; ++k) status = cutter->between(loc[k - 1], loc[k]);
    if (status == KRT_OK) status = cutter->lastPlace(loc[n - 1], end, &endCut);
    if (status != KRT_OK) return status;
    if (closed && !startCut && !endCut && n > 1 && LSTNodeCount(cutter->pieces) > 1)
        status = joinAcrossStart(&cutter->pieces);
    return status;
}

} // namespace

int TRCFIXSplitAtSelfIntersections(ElemArray* intersections, Trace* trace, TraceNode** out)
{
    if (!trace) return KRT_OK;
    if (!out) return KRT_ERR_ARG;
    // A trace without points has nothing to cut and nothing to copy.
    if (!trace->head) return KRT_OK;
    ElemArray* places = nullptr;
    int status = gatherPlaces(intersections, trace, &places);
    if (status != KRT_OK) return status;
    Cutter cutter{trace, trace->head, trace->head->prev};
    if (ARRCount(places) == 0)
        status = copyWhole(trace, &cutter.pieces);
    else
        status = cutAtPlaces(trace, places, &cutter);
    LSTDestroy(&cutter.piece);
    ARRFree(places);
    // Only the pieces made here take the tag: earlier entries of the out list keep theirs.
    SHAPESetListTag(trace->reserved, cutter.pieces);
    LSTNodeConcat(cutter.pieces, out);
    return status;
}
