// Element and trace crossings.

#include "kernel/contours/trace_intersect.h"

#include <cmath>
#include <utility>

#include "kernel/curves/arc.h"
#include "kernel/curves/arc_closest.h"
#include "kernel/curves/arc_intersect.h"
#include "kernel/curves/arc_stroke.h"
#include "kernel/curves/seg_intersect.h"
#include "kernel/curves/segment.h"
#include "kernel/curves/trace_element.h"
#include "kernel/foundation/box.h"
#include "kernel/foundation/status.h"

namespace {

constexpr double kZero = 1e-14;
// One plus 1e-14, the upper counterpart of -kZero, so that crossings at an element's ends survive
// rounding.
constexpr double kRangeHigh = 1.00000000000001;
// Margin of the element box pretest.
constexpr double kBoxMargin = 1e-6;

bool isCurved(const TraceEle* ele) { return ele->kind == TELE_ARC || ele->kind == TELE_CIRCLE; }

const Point3& pt(const TraceEle* ele, int i) { return ele->pts[i]->pos; }

// Both parameters must pass, since a point can lie on one element and beyond the end of the other.
// The value -1 used for no crossing fails here.
bool counts(double s, double t) { return s > -kZero && s < kRangeHigh && t > -kZero && t < kRangeHigh; }

// The raw crossings of two elements: points with parameters, and how many the intersection reported.
struct RawCrossing {
    Point3 p[2]{};
    // Slots that no intersection fills keep -1, which counts() rejects.
    double s[2] = {-1.0, -1.0};
    double t[2] = {-1.0, -1.0};
    int reported = 0;
};

int rawCrossing(const TraceEle* a, const TraceEle* b, RawCrossing* r)
{
    if (isCurved(a) && isCurved(b))
        return ISECTCircleCircle(&pt(a, 0), &pt(a, 1), &pt(a, 2), &pt(b, 0), &pt(b, 1), &pt(b, 2), &r->p[0], &r->s[0],
                                 &r->t[0], &r->p[1], &r->s[1], &r->t[1], &r->reported);
    // The line goes first in this call, so for a curved a the elements are swapped and the
    // parameter outputs with them: s still belongs to a and t to b.
    if (isCurved(a) && b->kind == TELE_LINE)
        return ISECTLineCircle(&pt(b, 0), &pt(b, 1), &pt(a, 0), &pt(a, 1), &pt(a, 2), &r->p[0], &r->t[0], &r->s[0],
                               &r->p[1], &r->t[1], &r->s[1], &r->reported);
    if (a->kind == TELE_LINE && isCurved(b))
        return ISECTLineCircle(&pt(a, 0), &pt(a, 1), &pt(b, 0), &pt(b, 1), &pt(b, 2), &r->p[0], &r->s[0], &r->t[0],
                               &r->p[1], &r->s[1], &r->t[1], &r->reported);
    if (a->kind == TELE_LINE && b->kind == TELE_LINE) {
        int kind = ISECT_NONE;
        const int status = ISECTSegmentSegment(&pt(a, 0), &pt(a, 1), &pt(b, 0), &pt(b, 1), &r->p[0], &r->s[0],
                                               &r->t[0], &r->p[1], &r->s[1], &r->t[1], &kind);
        // A crossing is one point, and an overlap is reported as two. Any other kind gives 0.
        r->reported = kind == ISECT_CROSS ? 1 : (kind == ISECT_OVERLAP ? 2 : 0);
        return status;
    }
    // Pairs that include a point element arrive here with reported still 0.
    return KRT_OK;
}

// The element's parameter of a crossing point, as a fraction from its first point in its direction of travel.
int curvedParam(const TraceEle* ele, const Point3& p, double* param)
{
    Arc arc{};
    int status = ARCFrom3Points2D(&pt(ele, 0), &pt(ele, 1), &pt(ele, 2), &arc);
    if (status != KRT_OK)
        return status;
    Point3 on{};
    // An arc is measured over its own sweep, from its start angle to its end angle in its own
    // direction.
    if (ele->kind == TELE_ARC)
        return ARCProjectPoint(&p, &arc, arc.radius, arc.startAngle, arc.endAngle, arc.clockwise, &on, param, nullptr);
    if (arc.clockwise != 1)
        return KRT_OK;  // a counter-clockwise circle keeps the circle intersection's fraction
    // A clockwise circle is measured over one full turn that finishes at its end angle. The
    // fraction can fall outside 0 to 1 and is then moved by one turn: -0.25 becomes 0.75 and 1.25
    // becomes 0.25. Values within 1e-14 of either bound stay as they are.
    status = ARCProjectPoint(&p, &arc, arc.radius, arc.endAngle - ARC_TWO_PI, arc.endAngle, 1, &on, param, nullptr);
    if (*param <= -kZero)
        *param += 1.0;
    else if (*param >= kRangeHigh)
        *param -= 1.0;
    return status;
}

int recomputeCurvedParams(const TraceEle* a, const TraceEle* b, RawCrossing* r)
{
    // The arrays hold two crossings, so the count is capped before it is used as an index.
    const int solutions = r->reported >= 2 ? 2 : r->reported;
    for (int i = 0; i < solutions; ++i) {
        // Only curved elements are measured again; a line keeps the parameter the intersection
        // gave it.
        if (isCurved(a)) {
            const int status = curvedParam(a, r->p[i], &r->s[i]);
            if (status != KRT_OK)
                return status;
        }
        if (isCurved(b)) {
            const int status = curvedParam(b, r->p[i], &r->t[i]);
            if (status != KRT_OK)
                return status;
        }
    }
    return KRT_OK;
}

// Calls visit(point, s, t) for each counted crossing of every pair of elements long enough and with overlapping
// boxes; stops at the first non-zero return.
template <typename Visit>
int scanCrossings(Trace* trace0, Trace* trace1, Visit visit)
{
    RNode* cursorA = nullptr;
    TraceEle a{};
    while (TRACENextElement(trace0, &cursorA, &a)) {
        double lenA = 0.0;
        TRACEElementLength(&a, &lenA);
        // Elements of almost no length have no usable direction or parameter, so they are passed
        // over here and again in the inner loop.
        if (lenA < kZero)
            continue;
        Box boxA{};
        TRCQGetElementBox(&a, &boxA);
        // A fresh cursor for each element of the first trace makes the second trace be walked from
        // its start every time.
        RNode* cursorB = nullptr;
        TraceEle b{};
        while (TRACENextElement(trace1, &cursorB, &b)) {
            double lenB = 0.0;
            TRACEElementLength(&b, &lenB);
            if (lenB < kZero)
                continue;
            Box boxB{};
            TRCQGetElementBox(&b, &boxB);
            int overlap = 0;
            // A copy of one box is widened by 1e-6, so elements that only touch, or miss by
            // rounding, still reach the exact test. The box test only saves work; the parameters
            // decide what counts.
            Box wider = boxB;
            BOXGrow(&wider, kBoxMargin);
            BOXOverlapXY(&boxA, &wider, &overlap);
            if (!overlap)
                continue;
            Point3 p[2]{};
            double s[2] = {0, 0}, t[2] = {0, 0};
            int count = 0;
            // The status is always 0, so the count alone tells whether there is something to
            // visit.
            TRCQIntersectElements(&a, &b, &p[0], &s[0], &t[0], &p[1], &s[1], &t[1], &count);
            for (int i = 0; i < count; ++i) {
                const int stop = visit(p[i], a, cursorA, s[i], b, cursorB, t[i]);
                // The visitor's value is passed out unchanged: it can be an error status or just a
                // signal to stop, and the caller has to know which.
                if (stop != 0)
                    return stop;
            }
        }
    }
    return KRT_OK;
}

TraceLoc normalizedPlace(Trace* trace, const TraceEle* ele, const Point3& point, double param)
{
    TraceLoc loc{};
    loc.trace = trace;
    // The nodes come from the element and not from the iterator's cursor.
    loc.startNode = ele->startNode;
    loc.point = point;
    loc.param = param;
    loc.index = ele->index;
    // A place at the very end of its element is the start of the next one.
    if (std::fabs(param - 1.0) <= kZero) {
        // Parameter 1 on element 2 becomes parameter 0 on element 3. A crossing at a shared point,
        // found on both neighbouring elements, is thus placed on the same element each time, but
        // both records are kept. On the last element the index ends up one past the last.
        loc.startNode = ele->endNode;
        loc.param = 0.0;
        loc.index = ele->index + 1;
    }
    return loc;
}

} // namespace

void TRCQGetElementBox(const TraceEle* ele, Box* box)
{
    if (!ele)
        return;
    BOXInit(box);
    if (ele->kind == TELE_LINE)
        SEGGetBox(&pt(ele, 0), &pt(ele, 1), box);
    else if (isCurved(ele))
        ARCGetBox(ele->kind == TELE_ARC ? 1 : 0, &pt(ele, 0), &pt(ele, 1), &pt(ele, 2), box);
}

int TRCQIntersectElements(const TraceEle* a, const TraceEle* b, Point3* p1, double* s1, double* t1, Point3* p2,
                          double* s2, double* t2, int* count)
{
    *count = 0;
    *s1 = *t1 = *s2 = *t2 = -1.0;
    RawCrossing r;
    // A degenerate element (an arc through collinear points) simply crosses nothing.
    if (rawCrossing(a, b, &r) != KRT_OK || r.reported == 0)
        return KRT_OK;
    // With a single crossing, whatever the intersection left in the second slot is overwritten, so
    // it cannot pass as a result.
    if (r.reported == 1)
        r.s[1] = r.t[1] = -1.0;
    // This has to come before the range test, because it replaces the parameters that the test
    // reads. A failure leaves the count at 0.
    if (recomputeCurvedParams(a, b, &r) != KRT_OK)
        return KRT_OK;
    r.p[0].z = pt(a, 0).z;
    r.p[1].z = pt(b, 0).z;
    const bool first = counts(r.s[0], r.t[0]), second = r.reported >= 2 && counts(r.s[1], r.t[1]);
    *count = (first ? 1 : 0) + (second ? 1 : 0);
    // Callers read the first count entries, so a lone valid crossing must come first. If the s
    // values are 1.4 and 0.3 and only the second crossing counts, the slots are exchanged and
    // count is 1.
    const int lead = (!first && second) ? 1 : 0;
    *p1 = r.p[lead];
    *s1 = r.s[lead];
    *t1 = r.t[lead];
    *p2 = r.p[1 - lead];
    *s2 = r.s[1 - lead];
    *t2 = r.t[1 - lead];
    return KRT_OK;
}

int TRCQAddIntersection(const Point3* point0, Trace* trace0, RNode* node0, double param0, int index0,
                        const Point3* point1, Trace* trace1, RNode* node1, double param1, int index1,
                        ElemArray* array)
{
    if (!trace0 || !node0 || !trace1 || !node1)
        return KRT_ERR_EMPTY;
    Intersection rec{};
    rec.kind = 1;
    // The braces fill the fields by position, so their order must match the declaration of
    // TraceLoc.
    rec.first = {trace0, node0, *point0, param0, index0};
    rec.second = {trace1, node1, *point1, param1, index1};
    return ARRAppend(&rec, array);
}

int TRCQAddNormalizedIntersection(const Point3* point, Trace* trace0, const TraceEle* ele0, RNode* cursor0,
                                  double param0, Trace* trace1, const TraceEle* ele1, RNode* cursor1, double param1,
                                  ElemArray* array)
{
    // All six pointers are checked before anything is built, so a refused call leaves the array as
    // it was.
    if (!trace0 || !ele0 || !cursor0 || !trace1 || !ele1 || !cursor1)
        return KRT_ERR_EMPTY;
    Intersection rec{};
    rec.kind = 1;
    rec.first = normalizedPlace(trace0, ele0, *point, param0);
    rec.second = normalizedPlace(trace1, ele1, *point, param1);
    return ARRAppend(&rec, array);
}

int TRCQIntersectTraces(Trace* trace0, Trace* trace1, ElemArray* array)
{
    if (!trace0 || !trace1)
        return KRT_OK;
    // The visitor returns the append's status, so the first failure ends the scan while records
    // already appended stay in the array.
    return scanCrossings(trace0, trace1,
                         [&](const Point3& p, const TraceEle& a, RNode* ca, double s, const TraceEle& b, RNode* cb,
                             double t) { return TRCQAddNormalizedIntersection(&p, trace0, &a, ca, s, trace1, &b, cb, t, array); });
}

int TRCQTracesCross(double, Trace* trace0, Trace* trace1, int* flag)
{
    *flag = 0;
    if (!trace0 || !trace1)
        return KRT_OK;
    // The scan's result is dropped on purpose: here a 1 means that a crossing was found, not that
    // something failed.
    scanCrossings(trace0, trace1, [&](const Point3&, const TraceEle&, RNode*, double, const TraceEle&, RNode*, double) {
        *flag = 1;
        // One crossing settles the answer, so any non-zero value is returned to end the scan.
        return 1;
    });
    return KRT_OK;
}
