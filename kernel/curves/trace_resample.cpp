// Walking and resampling along traces.

#include "kernel/curves/trace_resample.h"

#include <cmath>

#include "kernel/curves/arc.h"
#include "kernel/curves/arc_eval.h"
#include "kernel/foundation/point_math.h"
#include "kernel/curves/trace_convert.h"
#include "kernel/curves/trace_element.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/foundation/csys.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"

namespace {

constexpr double kZero = 1e-14;
// A step ending this close to the wanted length ends exactly at its end point.
constexpr double kSnapToPoint = 1e-6;

const Point3& posOf(RNode* node) { return TRACEPointOf(node)->pos; }

// from moved `r` towards `to` (from itself when they coincide).
Point3 moveTowards(const Point3& from, const Point3& to, double r)
{
    const Point3 d = pm::sub(to, from);
    const double len = pm::length(d);
    return len > 0.0 ? pm::addScaled(from, d, r / len) : from;
}

// The walk ran out of trace: 0 when it moved nowhere, else the cursor on the last point.
int finishAtEnd(Trace* trace, double walked, double lastStep, RNode** node, TracePt* position)
{
    if (walked == 0.0 && lastStep == 0.0) return 0;
    *node = trace->head->prev;
    position->pos = posOf(*node);
    return 1;
}

// An arc or circle element on its circle, in the XY plane of its own frame.
struct CurvedElement {
    Arc arc;
    Csys frame;
    double sweep;  // counter-clockwise sweep in the frame, radians
    double length; // length along the circle
};

// The element's circle and its length; false when its points make no arc.
bool curvedElement(const TraceEle& ele, CurvedElement* out)
{
    const Point3 *p0 = &ele.pts[0]->pos, *p1 = &ele.pts[1]->pos, *p2 = &ele.pts[2]->pos;
    const int status = ele.kind == TELE_CIRCLE ? ARCCircleFrom3Points3D(p0, p1, p2, &out->arc, &out->frame)
                                               : ARCFrom3Points3D(p0, p1, p2, &out->arc, &out->frame);
    if (status != KRT_OK) return false;
    // The sweep wraps through 0 when the end angle is below the start angle.
    out->sweep = out->arc.endAngle - out->arc.startAngle;
    if (out->sweep <= 0.0) out->sweep += ARC_TWO_PI;
    ARCSpanLength(&out->arc, &out->length);
    return true;
}

// Last point of an element (the end node's position).
const Point3& elementEnd(const TraceEle& ele) { return posOf(ele.endNode); }

// One element as the element walk measures it: its length from where the walk enters it, and where r along it lies.
struct WalkElement {
    TraceEle ele;
    bool curved;
    CurvedElement circle;
    double skipped;   // length of a curved element already behind the cursor
    Point3 lineStart; // where a straight element is measured from
    double length;
};

// Length along the circle from the element's start to the cursor; 0 when the cursor is not on the element's span.
double lengthBehindCursor(const CurvedElement& c, const Point3& cursorPos)
{
    Point3 local;
    ptfromabs(&c.frame, &cursorPos, &local);
    double off = std::atan2(local.y - c.arc.centre.y, local.x - c.arc.centre.x) - c.arc.startAngle;
    off = std::fmod(off, ARC_TWO_PI);
    if (off < 0.0) off += ARC_TWO_PI;
    // A cursor a rounding error before the start is at the start.
    if (off > c.sweep || off > ARC_TWO_PI - 1e-9) return 0.0;
    return off * c.arc.radius;
}

void measureElement(const TraceEle& ele, const Point3* cursorPos, WalkElement* w)
{
    w->ele = ele;
    w->curved = (ele.kind == TELE_ARC || ele.kind == TELE_CIRCLE) && curvedElement(ele, &w->circle);
    if (w->curved) {
        // A cursor inside an arc walks on from where it is, not from the arc's start.
        w->skipped = cursorPos ? lengthBehindCursor(w->circle, *cursorPos) : 0.0;
        w->length = w->circle.length - w->skipped;
        return;
    }
    // A line (or an arc whose points make no circle, taken as its chord) from the cursor or its first point.
    w->lineStart = cursorPos ? *cursorPos : ele.pts[0]->pos;
    w->length = ptDist(w->lineStart, elementEnd(ele));
}

Point3 pointAlong(const WalkElement& w, double r)
{
    if (!w.curved) return moveTowards(w.lineStart, elementEnd(w.ele), r);
    const CurvedElement& c = w.circle;
    const double angle = c.arc.startAngle + c.sweep * (c.length > 0.0 ? (w.skipped + r) / c.length : 0.0);
    const Point3 local{c.arc.centre.x + c.arc.radius * std::cos(angle), c.arc.centre.y + c.arc.radius * std::sin(angle),
                       0.0};
    Point3 world;
    pttoabs(&c.frame, &local, &world);
    return world;
}

// Appends a copy of `pattern` placed at pos.
int appendAt(Trace* out, const TracePt& pattern, const Point3& pos)
{
    TracePt pt = pattern;
    pt.pos = pos;
    return LSTAppend(out, &pt);
}

// The points of the source in order, for the resampling walk.
struct PointWalk {
    RNode* next; // source node the walk heads for; null when the source is used up
    RNode* last;
    Point3 prev; // the walk's current position
};

void advancePast(PointWalk* w)
{
    w->prev = posOf(w->next);
    w->next = (w->next == w->last) ? nullptr : w->next->next;
}

// Places the next point s further along the source; false when the source ran out first.
bool nextEvenPoint(PointWalk* w, double s, Point3* placed)
{
    double walked = 0.0;
    while (w->next) {
        if (ptDist(w->prev, posOf(w->next)) < kZero) {
            advancePast(w);
            continue;
        }
        const double step = ptDist(w->prev, posOf(w->next));
        if (s < walked + step) {
            *placed = moveTowards(w->prev, posOf(w->next), s - walked);
            w->prev = *placed;
            return true;
        }
        if (std::fabs(walked + step - s) <= kSnapToPoint) {
            *placed = posOf(w->next);
            advancePast(w);
            return true;
        }
        walked += step;
        advancePast(w);
    }
    return false;
}

// The resampled trace of `source` (points only) with m interior points at step s.
int buildEven(Trace* source, int m, double s, Trace** out)
{
    Trace* result = nullptr;
    int status = LSTCreate(sizeof(TracePt), &result);
    if (status != KRT_OK) return status;
    RNode* first = source->head;
    RNode* last = first->prev;
    status = LSTAppend(result, TRACEPointOf(first));
    PointWalk walk{first->next, last, posOf(first)};
    if (first == last) walk.next = nullptr;
    const TracePt& pattern = *TRACEPointOf(first->next);
    for (int i = 0; i < m && status == KRT_OK; ++i) {
        Point3 placed;
        if (!nextEvenPoint(&walk, s, &placed)) break;
        status = appendAt(result, pattern, placed);
    }
    if (status == KRT_OK) status = LSTAppend(result, TRACEPointOf(last));
    if (status != KRT_OK) {
        LSTDestroy(&result);
        return status;
    }
    *out = result;
    return KRT_OK;
}

// Number of interior points and their step, or false for a result of just the two ends.
bool evenLayout(double length, const double* spacing, const int* pieces, int* m, double* s)
{
    if (pieces) {
        if (*pieces < 2) return false;
        *m = *pieces - 1;
        *s = length / *pieces;
        return true;
    }
    if (length < *spacing) return false;
    *m = static_cast<int>(length / *spacing);
    *s = length / (*m + 1);
    return true;
}

} // namespace

int TRACEAdvanceCursorByPoints(Trace* trace, double distance, RNode** node, TracePt* position)
{
    if (!trace || !trace->head) return 0;
    RNode* last = trace->head->prev;
    RNode* at = *node ? *node : trace->head;
    Point3 prev = *node ? position->pos : posOf(at);
    double walked = 0.0, step = 0.0;
    while (at != last) {
        RNode* next = at->next;
        step = ptDist(prev, posOf(next));
        if (distance <= walked + step) {
            position->pos = moveTowards(prev, posOf(next), distance - walked);
            *node = at;
            return 1;
        }
        walked += step;
        prev = posOf(next);
        at = next;
    }
    return finishAtEnd(trace, walked, step, node, position);
}

int TRACEAdvanceCursor(Trace* trace, double distance, RNode** node, TracePt* position)
{
    if (!trace || !trace->head) return 0;
    const Point3 cursorPos = position->pos;
    const bool fromCursor = *node != nullptr;
    RNode* cursor = *node;
    TraceEle ele{};
    double walked = 0.0, length = 0.0;
    bool firstElement = true;
    while (TRACENextElement(trace, &cursor, &ele)) {
        WalkElement w{};
        measureElement(ele, (fromCursor && firstElement) ? &cursorPos : nullptr, &w);
        firstElement = false;
        length = w.length;
        if (distance <= walked + length) {
            position->pos = pointAlong(w, distance - walked);
            *node = ele.startNode;
            return 1;
        }
        walked += length;
    }
    return finishAtEnd(trace, walked, length, node, position);
}

int TRACEResampleEven(Trace* trace, const double* spacing, const int* pieces, Trace** out)
{
    if (!trace || !trace->head) return KRT_ERR_EMPTY;
    if ((!spacing && !pieces) || (pieces && *pieces < 0) || (spacing && !(*spacing > kZero))) return KRT_ERR_ARG;
    double chordTol = 0.0;
    int status = TOLGet(TOL_ARC, &chordTol);
    if (status != KRT_OK) return status;
    Trace* stroked = nullptr;
    Trace* source = trace;
    if (TRACEHasArcs(trace)) {
        status = TRACEStroke(chordTol, trace, &stroked);
        if (status != KRT_OK) {
            LSTDestroy(&stroked);
            return status;
        }
        source = stroked;
    }
    double length = 0.0;
    status = TRACEGetLength(source, &length);
    if (status == KRT_OK) {
        int m = 0;
        double s = 0.0;
        if (!evenLayout(length, spacing, pieces, &m, &s)) m = 0;
        status = buildEven(source, m, s, out);
    }
    LSTDestroy(&stroked);
    return status;
}

int TRACERampZ(double startZ, double endZ, Trace* trace)
{
    if (!trace) return KRT_OK;
    double length = 0.0;
    int status = TRACEGetLengthXY(trace, &length);
    if (status != KRT_OK) return status;
    // Without XY length there is nothing to spread the heights along.
    if (!(length > kZero)) return KRT_ERR_DEGENERATE;
    RNode* first = trace->head;
    RNode* node = first;
    double covered = 0.0;
    TRACEPointOf(first)->pos.z = startZ;
    Point3 prev = posOf(first);
    for (node = first->next; node != first; node = node->next) {
        Point3& pos = TRACEPointOf(node)->pos;
        covered += ptDistXY(prev, pos);
        prev = pos;
        pos.z = startZ + (covered / length) * (endZ - startZ);
    }
    TRACEPointOf(first->prev)->pos.z = endZ;
    return KRT_OK;
}
