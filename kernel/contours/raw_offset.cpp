// Raw offsets of traces: elements moved to the left, round corner joins.

#include "kernel/contours/raw_offset.h"

#include <cmath>

#include "kernel/contours/region_file.h"
#include "kernel/contours/trace_simplify.h"
#include "kernel/curves/arc.h"
#include "kernel/curves/trace_clean.h"
#include "kernel/curves/trace_closed.h"
#include "kernel/curves/trace_list.h"
#include "kernel/curves/trace_walk.h"
#include "kernel/foundation/csys.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/vector.h"
#include "kernel/shapes/trace_build.h"

namespace {

// Each thread has its own pair of files, empty until OFFSETSetDebugFiles fills it, so recording on
// one thread doesn't show on another. In this code only OFFSETRawOffsetLoop writes to them.
thread_local OffsetDebugFiles debugFiles{};

constexpr Point3 kUp{0.0, 0.0, 1.0};

// The six vectors of one offset element.
struct OffsetEnds {
    // The walk keeps three of these: the current element's, the previous one's for the corner
    // between them, and the first one's for closing the trace.
    Point3 start, end;             // offset start and end points
    Point3 startNormal, endNormal; // unit normals, from the source toward the offset
    Point3 startTangent, endTangent;
};

// The tangent that belongs to an offset normal: n x Z.
Point3 tangentOf(const Point3& normal) { return {normal.y, -normal.x, 0.0}; }

// A template whose flags are the source point's without the arc flag, with `add` on top.
TracePt templateOf(const TracePt* source, int32_t add)
{
    // The position stays zero here, so whoever takes the template has to set it. The arc flag goes
    // because join points and line ends would otherwise be read as the middle of an arc.
    TracePt t{};
    t.flags = (source->flags & ~TRACEPT_ARC_MID) | add;
    return t;
}

int appendAt(Trace* output, const TracePt& pointTemplate, const Point3& pos)
{
    TracePt p = pointTemplate;
    p.pos = pos;
    return LSTAppend(output, &p);
}

// Hands the output trace to the result as a new node (an empty trace is freed); *output null afterwards.
int handOver(Trace** output, TraceNode** result)
{
    // After a split or a full circle the output is already null, and that counts as success. On
    // failure the trace is destroyed here, so the caller never has to free it after this call.
    if (!*output) return KRT_OK;
    if (!(*output)->head) return LSTDestroy(output);
    TraceNode* node = nullptr;
    const int status = SHAPEMakeTraceNode(*output, &node);
    if (status != KRT_OK) {
        LSTDestroy(output);
        return status;
    }
    LSTNodeAppend(node, result);
    *output = nullptr;
    return KRT_OK;
}

// The shared walk of both builders; `loop` selects the single-loop builder.
int rawOffset(bool loop, double distance, double tolerance, Trace* source, TraceNode** result)
{
    if (!source || !result) return KRT_ERR_ARG;
    const bool closed = TRCQIsClosed(source) != 0;
    Trace* output = nullptr;
    int status = LSTCreate(sizeof(TracePt), &output);
    if (status != KRT_OK) return status;

    bool any = false;
    OffsetEnds first{}, prev{};
    int32_t prevSourceFlags = 0;
    RNode* cursor = nullptr;
    TraceEle ele{};
    while (status == KRT_OK && TRACENextElement(source, &cursor, &ele)) {
        OffsetEnds cur{};
        Trace* arc = nullptr;
        const bool circle = ele.kind == TELE_CIRCLE;
        if (ele.kind == TELE_ARC || circle) {
            OFFSETOffsetArc(distance, ele.pts[0], ele.pts[1], ele.pts[2], &cur.start, &cur.end, &cur.startNormal,
                            &cur.endNormal, &cur.startTangent, &cur.endTangent, &arc);
            if (!arc) continue;
        } else if (ele.kind != TELE_LINE ||
                   OFFSETOffsetLine(distance, ele.pts[0], ele.pts[1], &cur.start, &cur.end, &cur.startNormal,
                                    &cur.endNormal, &cur.startTangent, &cur.endTangent) != KRT_OK) {
            continue;
        }
        // This path returns before the closing step and the final simplification; the circle's own
        // trace is already closed.
        if (circle && !loop) {
            // A full circle is a whole trace by itself: it ends the pieces at once.
            status = TRACERemoveDegenerate(&arc);
            if (status == KRT_OK && arc) status = TRACEAppend(&arc, &output);
            LSTDestroy(&arc);
            if (status == KRT_OK) status = handOver(&output, result);
            LSTDestroy(&output);
            return status;
        }
        const int32_t sourceFlags = ele.pts[0]->flags;
        if (any) {
            double product = 0.0;
            // The product is the sine of the turn to the left. Travelling along x the normal is
            // (0,1): a next tangent at 30 degrees gives 0.5 and starts a new piece, one at 20
            // degrees gives 0.34 and goes on in the same trace without a join. Straight on, a
            // right turn or a full reversal gives 0 or less, where the offsets leave a gap that
            // the join fills.
            OFFSETTurnsTowardNormal(&prev.endNormal, &cur.startTangent, &product);
            if (product <= 1e-6) {
                // A cap is a corner where the walk passes between points with the return flag and
                // points without it, in either direction.
                const bool cap = loop && (prevSourceFlags & OFFSET_PT_RETURN) != (sourceFlags & OFFSET_PT_RETURN);
                const TracePt join = templateOf(ele.pts[0], loop ? 0 : OFFSET_PT_MOVED);
                status = OFFSETAddCornerJoin(cap, ele.pts[0], &prev.endTangent, &prev.endNormal, &cur.startNormal,
                                             &cur.start, distance, tolerance, output, &join);
            } else if (product > 0.4 && !loop) {
                // A sharp turn toward the offset side: the offsets overlap, so a new piece starts here.
                status = handOver(&output, result);
                // handOver has given the old trace away and left output null, so the points that
                // follow need a new list.
                if (status == KRT_OK) status = LSTCreate(sizeof(TracePt), &output);
            }
        } else {
            first = cur;
        }
        if (status == KRT_OK && arc) {
            status = TRACERemoveDegenerate(&arc);
            if (status == KRT_OK && arc) status = TRACEAppend(&arc, &output);
        } else if (status == KRT_OK) {
            // In the loop builder each end of a line keeps the flags of its own source point; the
            // pieces builder gives both ends the flags of the start.
            const TracePt startTemplate = templateOf(ele.pts[0], OFFSET_PT_MOVED);
            status = appendAt(output, startTemplate, cur.start);
            if (status == KRT_OK)
                status = appendAt(output, loop ? templateOf(ele.pts[1], OFFSET_PT_MOVED) : startTemplate, cur.end);
        }
        LSTDestroy(&arc);
        prev = cur;
        prevSourceFlags = sourceFlags;
        any = true;
    }

    // Closes the output back to the first offset element. After splits, output is only the last
    // piece, which then ends where the first piece starts. The pieces builder leaves the ends open
    // when the closing corner turns toward the offset side; the loop builder joins there
    // regardless and marks the points as a cap.
    if (status == KRT_OK && any && closed && output && output->head) {
        double product = 0.0;
        const bool toward = OFFSETTurnsTowardNormal(&prev.endNormal, &first.startTangent, &product) != 0;
        if (loop || !toward) {
            // The loop builder joins round the first point; the pieces builder round the last, the same place.
            const TracePt* corner = TRACEPointOf(loop ? source->head : source->head->prev);
            const TracePt join = templateOf(corner, loop ? 0 : OFFSET_PT_MOVED);
            status = OFFSETAddCornerJoin(loop ? 1 : 0, corner, &prev.endTangent, &prev.endNormal, &first.startNormal,
                                         &first.start, distance, tolerance, output, &join);
            if (status == KRT_OK && output->head) {
                TracePt* last = TRACEPointOf(output->head->prev);
                // Within tolerance the last point is moved onto the start instead of adding
                // another, which would leave a tiny closing segment; either way the trace ends
                // exactly on first.start.
                if (ptDistXY(last->pos, first.start) > tolerance)
                    status = appendAt(output, join, first.start);
                else
                    last->pos = first.start;
            }
        }
    }
    if (status == KRT_OK) status = handOver(&output, result);
    LSTDestroy(&output);
    // Runs over the whole list in *result, including traces that were in it before this call.
    if (status == KRT_OK) status = TRCFIXSimplifyList(1e-8, 0, nullptr, result);
    return status;
}

} // namespace

// Returns the former setting so that a caller can put it back afterwards; null switches recording
// off for this thread.
OffsetDebugFiles OFFSETSetDebugFiles(const OffsetDebugFiles* files)
{
    const OffsetDebugFiles previous = debugFiles;
    debugFiles = files ? *files : OffsetDebugFiles{};
    return previous;
}

OffsetDebugFiles OFFSETDebugFiles() { return debugFiles; }

// With a unit normal and a unit tangent the product is the sine of the turn; the 1e-6 margin makes
// a straight continuation count as not turning.
int OFFSETTurnsTowardNormal(const Point3* a, const Point3* b, double* product)
{
    *product = pm::dot(*a, *b);
    return *product > 1e-6 ? 1 : 0;
}

// The normal is the direction turned 90 degrees to the left. From (0,0) to (10,0) with distance 2
// the tangent is (1,0), the normal (0,1), and the offset runs from (0,2) to (10,2). Length is
// measured in XY only, and a line too short for a direction returns before any output is set.
int OFFSETOffsetLine(double distance, const TracePt* start, const TracePt* end, Point3* offsetStart, Point3* offsetEnd,
                     Point3* startNormal, Point3* endNormal, Point3* startTangent, Point3* endTangent)
{
    Point3 t = pm::sub(end->pos, start->pos);
    t.z = 0.0;
    const double len = pm::length(t);
    if (len <= 1e-6) return KRT_ERR_DEGENERATE;
    t = pm::scale(t, 1.0 / len);
    const Point3 n{-t.y, t.x, 0.0};
    *offsetStart = pm::addScaled(start->pos, n, distance);
    *offsetEnd = pm::addScaled(end->pos, n, distance);
    *startNormal = *endNormal = n;
    *startTangent = *endTangent = t;
    return KRT_OK;
}

// The left side of a counter-clockwise arc faces its centre and that of a clockwise arc faces
// away, so with distance 2 a radius of 5 becomes 3 or 7. The status is KRT_OK on every path: a
// null *arc is the only sign that there is no offset, and the other outputs are then unset.
int OFFSETOffsetArc(double distance, const TracePt* start, const TracePt* middle, const TracePt* end,
                    Point3* offsetStart, Point3* offsetEnd, Point3* startNormal, Point3* endNormal,
                    Point3* startTangent, Point3* endTangent, Trace** arc)
{
    *arc = nullptr;
    Arc shape{};
    Csys frame{};
    if (ARCFrom3Points3D(&start->pos, &middle->pos, &end->pos, &shape, &frame) != KRT_OK) return KRT_OK;
    int clockwise = 0;
    ARCIsClockwise(&shape, &frame, &clockwise);
    Point3 centre{};
    pttoabs(&frame, &shape.centre, &centre);
    // Inside a counter-clockwise arc the offset would collapse or turn inside out.
    if (!clockwise && shape.radius <= distance + 1e-14) return KRT_OK;

    // Unit vector toward the offset side at a point of the arc; the length test avoids dividing by
    // zero for a point on the centre.
    const auto direction = [&](const Point3& p) {
        Point3 u = clockwise ? pm::sub(p, centre) : pm::sub(centre, p);
        const double len = pm::length(u);
        return len > 1e-14 ? pm::scale(u, 1.0 / len) : u;
    };
    // An arc flag on the end point marks a full circle, whose third point is one more point on the
    // way round rather than its end. The first offset point is therefore repeated to close it, and
    // the end normal is the start normal.
    const bool full = (end->flags & TRACEPT_ARC_MID) != 0;
    const Point3 u0 = direction(start->pos), u1 = direction(middle->pos), u2 = direction(end->pos);
    Trace* made = nullptr;
    int status = LSTCreate(sizeof(TracePt), &made);
    TracePt p{};
    p.flags = start->flags | OFFSET_PT_MOVED;
    p.pos = pm::addScaled(start->pos, u0, distance);
    if (status == KRT_OK) status = LSTAppend(made, &p);
    p.flags = middle->flags | OFFSET_PT_MOVED | TRACEPT_ARC_MID;
    p.pos = pm::addScaled(middle->pos, u1, distance);
    if (status == KRT_OK) status = LSTAppend(made, &p);
    p.flags = end->flags | OFFSET_PT_MOVED | (full ? TRACEPT_ARC_MID : 0);
    p.pos = pm::addScaled(end->pos, u2, distance);
    if (status == KRT_OK) status = LSTAppend(made, &p);
    if (full) {
        p = *TRACEPointOf(made->head);
        if (status == KRT_OK) status = LSTAppend(made, &p);
    }
    if (status != KRT_OK) {
        LSTDestroy(&made);
        return KRT_OK;
    }
    *offsetStart = TRACEPointOf(made->head)->pos;
    *offsetEnd = TRACEPointOf(made->head->prev)->pos;
    *startNormal = u0;
    *endNormal = full ? u0 : u2;
    *startTangent = tangentOf(*startNormal);
    *endTangent = tangentOf(*endNormal);
    *arc = made;
    return KRT_OK;
}

// Adds points on a circle of radius distance about the corner, strictly between the two offset
// ends; the ends themselves come from the neighbouring elements. Where the angle is below one step
// nothing is added, and a straight segment bridges the gap.
int OFFSETAddCornerJoin(int cap, const TracePt* corner, const Point3* prevEndTangent, const Point3* prevEndNormal,
                        const Point3* nextStartNormal, const Point3* nextStart, double distance, double tolerance,
                        Trace* output, const TracePt* pointTemplate)
{
    double angle = 0.0;
    VECAngleBetween(prevEndNormal, nextStartNormal, nullptr, &angle);
    if (angle < 1e-6) {
        // The trace runs straight on: close the gap rounding left between the two offsets.
        if (output->head) TRACEPointOf(output->head->prev)->pos = *nextStart;
        return KRT_OK;
    }
    double step = 0.0;
    G3DChordAngle(distance, tolerance, &step);
    if (step == 0.0 || angle < step) return KRT_OK;
    // Dividing by m + 1 keeps every turn below the step. For an angle of 90 degrees and a step of
    // 40, m is 3 and the turn 22.5, giving points at 22.5, 45 and 67.5 degrees.
    const int m = static_cast<int>(std::floor(angle / step)) + 1;
    const double turn = angle / (m + 1);
    // The angle is used as a size only, so the sign of the cross product supplies the direction,
    // negative being clockwise. At a reversal with normal (0,1) and tangent (1,0) the fallback
    // gives -1, and the normal swings through (1,0), the direction of travel.
    double sense = pm::cross(*prevEndNormal, *nextStartNormal).z;
    // Where the direction reverses the two normals give no sense: the join runs round the front of the corner.
    if (std::fabs(sense) < 1e-6) sense = pm::cross(*prevEndNormal, *prevEndTangent).z;
    Matrix3 rotation{};
    XFMAxisRotation(std::cos(turn), sense < 0.0 ? -std::sin(turn) : std::sin(turn), &kUp, &rotation);
    TracePt p = *pointTemplate;
    p.flags |= cap ? OFFSET_PT_CAP : OFFSET_PT_JOIN;
    Point3 normal = *prevEndNormal;
    for (int i = 0; i < m; ++i) {
        // Each pass turns the normal left by the pass before, so the steps add up from the
        // previous element's end normal.
        normal = pm::apply(rotation, normal);
        p.pos = pm::addScaled(corner->pos, normal, distance);
        const int status = LSTAppend(output, &p);
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

int OFFSETRawOffsetPieces(double distance, double tolerance, Trace* source, TraceNode** result)
{
    return rawOffset(false, distance, tolerance, source, result);
}

int OFFSETRawOffsetLoop(double distance, double tolerance, Trace* source, TraceNode** result)
{
    const OffsetDebugFiles files = debugFiles;
    if (files.rawSource && source) RGNFILEAppendTrace(files.rawSource, source);
    // Collecting in a list of its own keeps the recording and the simplification to the traces of
    // this call. A null result is passed on as null so that rawOffset still rejects it.
    TraceNode* made = nullptr;
    const int status = rawOffset(true, distance, tolerance, source, result ? &made : nullptr);
    if (files.rawResult) TRACEForEachTrace(made, [&](Trace* trace) { RGNFILEAppendTrace(files.rawResult, trace); });
    // Runs whatever the status, so traces finished before a failure also reach the caller's list.
    if (made) LSTNodeConcat(made, result);
    return status;
}
