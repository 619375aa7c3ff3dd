// The searches for crossings: a trace against itself, two traces against each
// other and one trace against a list. Each is a double loop over element
// pairs with an XY box test as the only pretest; the element crossing itself
// lives in element_crossings.cpp.

#include "kernel/curves/intersections.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "kernel/curves/trace_element.h"
#include "kernel/foundation/status.h"

namespace {

constexpr double ZERO_TOL = 1e-14;
constexpr double JOINT_TOL = 1e-6;

// What a visitor of counted solutions asks of the scan.
enum ScanStep : int { SCAN_GO_ON = 1, SCAN_STOP = 0 };

double elementLength(const TraceEle* ele)
{
    double length = 0.0;
    TRACEElementLength(ele, &length);
    return length;
}

// Whether the XY boxes overlap with the joint margin.
bool boxesMeet(const Box& a, const Box& b)
{
    for (int axis = 0; axis < 2; ++axis) {
        if (a.v[axis] > b.v[axis + 3] + JOINT_TOL) return false;
        if (b.v[axis] - JOINT_TOL > a.v[axis + 3]) return false;
    }
    return true;
}

// One counted solution of an element pair.
struct Solution {
    Point3 point;
    double s, t;
};

// The boxes of a trace's elements by element index, made once per search so that an arc is not tessellated
// again for every pair; when they cannot be kept, each box is made when it is needed.
struct ElementBoxes {
    ElemArray* boxes = nullptr;

    explicit ElementBoxes(Trace* trace)
    {
        const int count = TRACECountElements(trace);
        if (count <= 0 || ARRCreate(sizeof(Box), count, 10, &boxes) != KRT_OK) return;
        RNode* cursor = nullptr;
        TraceEle ele{};
        while (TRACENextElement(trace, &cursor, &ele)) {
            Box box;
            TRCQGetElementBox(&ele, &box);
            if (ARRAppend(&box, boxes) != KRT_OK) {
                ARRFree(boxes);
                boxes = nullptr;
                return;
            }
        }
    }
    ElementBoxes(const ElementBoxes&) = delete;
    ElementBoxes& operator=(const ElementBoxes&) = delete;
    ~ElementBoxes() { ARRFree(boxes); }

    Box of(const TraceEle& ele) const
    {
        Box box;
        if (boxes && ele.index >= 0 && ele.index < boxes->count)
            box = static_cast<const Box*>(boxes->data)[ele.index];
        else
            TRCQGetElementBox(&ele, &box);
        return box;
    }
};

// Intersects a and b when their boxes meet and hands each counted solution to visit(solution), which
// returns SCAN_GO_ON, SCAN_STOP or a failure status; the first non-continuing answer is returned.
template <typename Visit>
int visitPair(const TraceEle* a, const Box& boxA, const TraceEle* b, const Box& boxB, Visit visit)
{
    if (!boxesMeet(boxA, boxB)) return SCAN_GO_ON;
    Solution sol[2];
    int count = 0;
    TRCQIntersectElements(a, b, &sol[0].point, &sol[0].s, &sol[0].t, &sol[1].point, &sol[1].s, &sol[1].t, &count);
    for (int i = 0; i < count; ++i) {
        const int step = visit(sol[i]);
        if (step != SCAN_GO_ON) return step;
    }
    return SCAN_GO_ON;
}

// Walks element a over trace0 and element b over trace1 (for a self scan, over the elements two or more
// places after a), calls onA(a) and onB(b) on every element reached, and intersects the pairs of elements at
// least 1e-14 long, handing each counted solution to visit(a, cursorA, b, cursorB, solution).
template <typename OnA, typename OnB, typename Visit>
int scanElements(Trace* trace0, Trace* trace1, bool self, OnA onA, OnB onB, Visit visit)
{
    const ElementBoxes boxes0(trace0);
    const ElementBoxes others(self ? nullptr : trace1);
    const ElementBoxes& boxes1 = self ? boxes0 : others;
    RNode* cursorA = nullptr;
    TraceEle a{};
    while (TRACENextElement(trace0, &cursorA, &a)) {
        onA(a);
        if (elementLength(&a) < ZERO_TOL) continue;
        const Box boxA = boxes0.of(a);
        RNode* cursorB = self ? cursorA : nullptr;
        TraceEle b = a;
        while (TRACENextElement(trace1, &cursorB, &b)) {
            onB(b);
            if ((self && b.index < a.index + 2) || elementLength(&b) < ZERO_TOL) continue;
            const int step = visitPair(&a, boxA, &b, boxes1.of(b),
                                       [&](const Solution& sol) { return visit(a, cursorA, b, cursorB, sol); });
            if (step != SCAN_GO_ON) return step;
        }
    }
    return SCAN_GO_ON;
}

void noHook(const TraceEle&) {}

// Traces with fewer elements are scanned pair by pair: the sort would cost more than it saves.
constexpr std::size_t kSortedScanElements = 64;
// More candidate pairs than this (elements that nearly all share their x range) and the pairs are tried one by one.
constexpr std::size_t kSortedScanPairs = std::size_t(1) << 22;

// The pairs of `items` (elements in trace order with their boxes) whose boxes meet, b two or more places after a,
// in the order of the double loop: the elements sorted by the left of their boxes, each met only by those that
// start before its right. False (pairs left empty) when the boxes cannot be sorted or the pairs are too many.
struct SortedItem {
    TraceEle ele;
    Box box;
};

bool meetingPairs(const std::vector<SortedItem>& items, std::vector<std::pair<int, int>>* pairs)
{
    const int n = static_cast<int>(items.size());
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const Box& box = items[k].box;
        if (!std::isfinite(box.v[0]) || !std::isfinite(box.v[3])) return false;
        order[k] = k;
    }
    std::sort(order.begin(), order.end(), [&](int a, int b) { return items[a].box.v[0] < items[b].box.v[0]; });
    for (int k = 0; k < n; ++k) {
        const int first = order[k];
        const double right = items[first].box.v[3] + JOINT_TOL;
        for (int m = k + 1; m < n && items[order[m]].box.v[0] <= right; ++m) {
            const int a = std::min(first, order[m]), b = std::max(first, order[m]);
            if (items[b].ele.index < items[a].ele.index + 2 || !boxesMeet(items[a].box, items[b].box)) continue;
            if (pairs->size() >= kSortedScanPairs) {
                pairs->clear();
                return false;
            }
            pairs->emplace_back(a, b);
        }
    }
    std::sort(pairs->begin(), pairs->end());
    return true;
}

// Every pair of elements a, b of one trace, b two or more places after a. A long trace (a traced picture's
// outline of thousands of lines) is not tried pair by pair: only the pairs whose boxes meet are crossed, in the
// order the double loop would reach them, so that the solutions come in the same order.
template <typename Visit>
int scanSelf(Trace* trace, Visit visit)
{
    auto pairByPair = [&] {
        return scanElements(trace, trace, true, noHook, noHook,
                            [&](const TraceEle& a, RNode*, const TraceEle& b, RNode*, const Solution& sol) {
                                return visit(a, b, sol);
                            });
    };
    if (TRACECountElements(trace) < static_cast<int>(kSortedScanElements)) return pairByPair();
    std::vector<SortedItem> items;
    std::vector<std::pair<int, int>> pairs;
    try {
        const ElementBoxes boxes(trace);
        RNode* cursor = nullptr;
        TraceEle ele{};
        while (TRACENextElement(trace, &cursor, &ele))
            if (elementLength(&ele) >= ZERO_TOL) items.push_back(SortedItem{ele, boxes.of(ele)});
        if (!meetingPairs(items, &pairs)) return pairByPair();
    } catch (const std::bad_alloc&) {
        return pairByPair();
    }
    for (const std::pair<int, int>& pair : pairs) {
        const SortedItem& a = items[static_cast<std::size_t>(pair.first)];
        const SortedItem& b = items[static_cast<std::size_t>(pair.second)];
        const int step = visitPair(&a.ele, a.box, &b.ele, b.box,
                                   [&](const Solution& sol) { return visit(a.ele, b.ele, sol); });
        if (step != SCAN_GO_ON) return step;
    }
    return SCAN_GO_ON;
}

// Every element a of trace0 against every element b of trace1.
template <typename Visit>
int scanPair(Trace* trace0, Trace* trace1, Visit visit)
{
    return scanElements(trace0, trace1, false, noHook, noHook, visit);
}

// The first and last elements of the trace at least `tol` long; false when there is none.
struct EndElements {
    TraceEle first, last;
};

bool findEndElements(double tol, Trace* trace, EndElements* ends)
{
    return TRACEFirstValidElement(tol, trace, &ends->first) == KRT_OK &&
           TRACELastValidElement(tol, trace, &ends->last) == KRT_OK;
}

// Whether a self-crossing of a and b at (s, t) is only a joint: the end of a meeting the start of the next
// element worth counting, or the start of the first element meeting the end of the last one.
bool isJoint(Trace* trace, const EndElements& ends, const TraceEle& a, const TraceEle& b, double s, double t)
{
    if (std::fabs(s - 1.0) <= JOINT_TOL && std::fabs(t) <= JOINT_TOL &&
        TRACENextValidElementIs(JOINT_TOL, trace, &a, &b))
        return true;
    return std::fabs(s) <= JOINT_TOL && std::fabs(t - 1.0) <= JOINT_TOL && TRACEElementsEqual(&a, &ends.first) &&
           TRACEElementsEqual(&b, &ends.last);
}

// Converts a scan's answer into a status.
int statusOf(int step) { return step < 0 ? step : KRT_OK; }

} // namespace

int TRCQAddIntersection(const Point3* point0, Trace* trace0, RNode* node0, double param0, int index0,
                        const Point3* point1, Trace* trace1, RNode* node1, double param1, int index1, ElemArray* array)
{
    if (!trace0 || !node0 || !trace1 || !node1 || !point0 || !point1) return KRT_ERR_EMPTY;
    Intersection record{};
    record.kind = 1;
    record.first = {trace0, node0, *point0, param0, index0};
    record.second = {trace1, node1, *point1, param1, index1};
    return ARRAppend(&record, array);
}

namespace {

// The place of a point on an element; a place at the element's very end moves to the next element's start.
TraceLoc normalizedPlace(Trace* trace, const TraceEle* ele, const Point3& point, double param)
{
    if (std::fabs(param - 1.0) <= ZERO_TOL) return {trace, ele->endNode, point, 0.0, ele->index + 1};
    return {trace, ele->startNode, point, param, ele->index};
}

} // namespace

int TRCQAddNormalizedIntersection(const Point3* point, Trace* trace0, const TraceEle* ele0, RNode* const* cursor0,
                                  double param0, Trace* trace1, const TraceEle* ele1, RNode* const* cursor1,
                                  double param1, ElemArray* array)
{
    if (!point || !trace0 || !ele0 || !cursor0 || !trace1 || !ele1 || !cursor1) return KRT_ERR_EMPTY;
    Intersection record{};
    record.kind = 1;
    record.first = normalizedPlace(trace0, ele0, *point, param0);
    record.second = normalizedPlace(trace1, ele1, *point, param1);
    return ARRAppend(&record, array);
}

int TRCQSelfIntersections(Trace* trace, ElemArray* array)
{
    if (!trace) return KRT_ERR_EMPTY;
    EndElements ends;
    if (!findEndElements(JOINT_TOL, trace, &ends)) return KRT_OK;
    // Each solution is judged on its own: a pair whose first solution is a joint may still cross elsewhere.
    const int step = scanSelf(trace, [&](const TraceEle& a, const TraceEle& b, const Solution& sol) {
        if (isJoint(trace, ends, a, b, sol.s, sol.t)) return static_cast<int>(SCAN_GO_ON);
        const int status = TRCQAddIntersection(&sol.point, trace, a.startNode, sol.s, a.index, &sol.point, trace,
                                               b.startNode, sol.t, b.index, array);
        return status == KRT_OK ? static_cast<int>(SCAN_GO_ON) : status;
    });
    return statusOf(step);
}

int TRCQIsSelfIntersecting(Trace* trace, int* flag)
{
    *flag = 0;
    if (!trace) return KRT_ERR_EMPTY;
    EndElements ends;
    if (!findEndElements(ZERO_TOL, trace, &ends)) return KRT_OK;
    scanSelf(trace, [&](const TraceEle& a, const TraceEle& b, const Solution& sol) {
        if (isJoint(trace, ends, a, b, sol.s, sol.t)) return static_cast<int>(SCAN_GO_ON);
        *flag = 1;
        return static_cast<int>(SCAN_STOP);
    });
    return KRT_OK;
}

int TRCQIntersectTraces(Trace* trace0, Trace* trace1, ElemArray* array)
{
    if (!trace0 || !trace1) return KRT_OK;
    const int step = scanPair(
        trace0, trace1, [&](const TraceEle& a, RNode* cursorA, const TraceEle& b, RNode* cursorB, const Solution& sol) {
            const int status = TRCQAddNormalizedIntersection(&sol.point, trace0, &a, &cursorA, sol.s, trace1, &b,
                                                             &cursorB, sol.t, array);
            return status == KRT_OK ? static_cast<int>(SCAN_GO_ON) : status;
        });
    return statusOf(step);
}

int TRCQTracesCross(double, Trace* trace0, Trace* trace1, int* flag)
{
    *flag = 0;
    if (!trace0 || !trace1) return KRT_OK;
    scanPair(trace0, trace1, [&](const TraceEle&, RNode*, const TraceEle&, RNode*, const Solution&) {
        *flag = 1;
        return static_cast<int>(SCAN_STOP);
    });
    return KRT_OK;
}

namespace {

// The parameter window of one trace's walk in TRCQTracesCrossInside.
struct Window {
    double lo = 0.0, hi = 1.0;

    // Moves the window on to element e: [tol, ...] at the first valid element, [0, ...] elsewhere,
    // [..., 1 - tol] from the last valid element on.
    void reach(const TraceEle& e, const EndElements& ends, double tol)
    {
        if (TRACEElementsEqual(&e, &ends.first)) {
            lo = tol;
            hi = 1.0;
        } else {
            lo = 0.0;
        }
        if (TRACEElementsEqual(&e, &ends.last)) hi = 1.0 - tol;
    }

    bool holds(double u) const { return u > lo - JOINT_TOL && u < hi + JOINT_TOL; }
};

} // namespace

int TRCQTracesCrossInside(double tol, Trace* trace0, Trace* trace1, int* flag)
{
    *flag = 0;
    if (!trace0 || !trace1 || !trace0->head || !trace1->head) return KRT_OK;
    EndElements ends0, ends1;
    int status = TRACEFirstValidElement(tol, trace0, &ends0.first);
    if (status == KRT_OK) status = TRACELastValidElement(tol, trace0, &ends0.last);
    if (status == KRT_OK) status = TRACEFirstValidElement(tol, trace1, &ends1.first);
    if (status == KRT_OK) status = TRACELastValidElement(tol, trace1, &ends1.last);
    if (status != KRT_OK) return status;
    // Both windows live for the whole call: the second trace's is not reset between passes of the outer walk.
    Window window0, window1;
    scanElements(
        trace0, trace1, false, [&](const TraceEle& a) { window0.reach(a, ends0, tol); },
        [&](const TraceEle& b) { window1.reach(b, ends1, tol); },
        [&](const TraceEle&, RNode*, const TraceEle&, RNode*, const Solution& sol) {
            if (!window0.holds(sol.s) || !window1.holds(sol.t)) return static_cast<int>(SCAN_GO_ON);
            *flag = 1;
            return static_cast<int>(SCAN_STOP);
        });
    return KRT_OK;
}

namespace {

double squaredDistance(const Point3& a, const Point3& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Whether the first place of record i lies on that of an earlier record of the array.
bool repeatsEarlier(const ElemArray* array, int i)
{
    const Intersection* records = static_cast<const Intersection*>(array->data);
    for (int j = 0; j < i; ++j)
        if (squaredDistance(records[i].first.point, records[j].first.point) <= ZERO_TOL) return true;
    return false;
}

// Copies the crossings of the trace with one other trace into the result, each place once.
int appendCrossingsWith(Trace* trace, Trace* other, ElemArray* scratch, ElemArray* result)
{
    int flag = 0;
    TRCQTracesCross(ZERO_TOL, trace, other, &flag);
    if (!flag) return KRT_OK;
    ARRClear(scratch);
    int status = TRCQIntersectTraces(trace, other, scratch);
    const Intersection* records = static_cast<const Intersection*>(scratch->data);
    for (int i = 0; status == KRT_OK && i < scratch->count; ++i)
        if (!repeatsEarlier(scratch, i)) status = ARRAppend(&records[i], result);
    return status;
}

} // namespace

int TRCQIntersectWithList(Trace* trace, TraceNode* list, ElemArray* array)
{
    if (!trace || !list || !array) return KRT_ERR_ARG;
    ARRClear(array);
    ElemArray* scratch = nullptr;
    int status = ARRCreate(sizeof(Intersection), 10, 10, &scratch);
    if (status != KRT_OK) return status;
    TraceNode* node = list;
    do {
        if (node->trace != trace) status = appendCrossingsWith(trace, node->trace, scratch, array);
        node = node->next;
    } while (status == KRT_OK && node != list);
    ARRFree(scratch);
    return status;
}

int TRCQCompareLocations(const void* a, const void* b)
{
    const TraceLoc* p = static_cast<const TraceLoc*>(a);
    const TraceLoc* q = static_cast<const TraceLoc*>(b);
    if (p->eleIndex != q->eleIndex) return p->eleIndex < q->eleIndex ? -1 : 1;
    if (p->param != q->param) return p->param < q->param ? -1 : 1;
    return 0;
}
