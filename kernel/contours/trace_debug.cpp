// Debug drawing and the NaN check of traces.

#include "kernel/contours/trace_debug.h"

#include <cmath>
#include <cstdio>

#include "display/dbgdraw.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/curves/trace_walk.h"

namespace {

constexpr int kDefaultColour = 7;
constexpr int kFlaggedColour = 4;
constexpr int kPlainColour = 6;

const Point3* posOf(const TraceEle* ele, int i) { return &ele->pts[i]->pos; }

// Bit 1 of the flags alone picks the colour, so other flags on the point make no difference.
int pointColour(const TracePt* pt) { return (pt->flags & 1) ? kFlaggedColour : kPlainColour; }

bool hasNaN(const Point3& p) { return std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z); }

} // namespace

void KRTDebugDrawElement(int colour, const TraceEle* ele)
{
    if (!ele) return;
    // The kind also fixes how many points are read: three for a circle or an arc, two for a line.
    // Any other kind falls to the default, so no point is read that the element may not have.
    switch (ele->kind) {
    case TELE_CIRCLE: DBGDRAWExtendedArc(colour, posOf(ele, 0), posOf(ele, 1), posOf(ele, 2)); break;
    case TELE_ARC: DBGDRAWArc(colour, posOf(ele, 0), posOf(ele, 1), posOf(ele, 2)); break;
    case TELE_LINE: DBGDRAWLine(colour, posOf(ele, 0), posOf(ele, 1)); break;
    default: break;
    }
}

void KRTDebugDrawTrace(int colour, Trace* trace)
{
    // An empty trace has to leave here, because start and tangent below hold nothing until the
    // measuring call fills them.
    if (!trace || LSTCount(trace) == 0) return;
    Point3 start, tangent;
    TRACEGetPointTangent(0, trace, &start, &tangent);
    DBGDRAWColorPoint(colour, &start);
    // A null cursor makes the iterator begin at the first element; it moves the cursor on with
    // each call.
    RNode* cursor = nullptr;
    TraceEle ele{};
    while (TRACENextElement(trace, &cursor, &ele)) KRTDebugDrawElement(colour, &ele);
}

void KRTDebugDrawTraceDefault(Trace* trace) { KRTDebugDrawTrace(kDefaultColour, trace); }

void KRTDebugDrawTraceList(int colour, TraceNode* first)
{
    TRACEForEachTrace(first, [colour](Trace* trace) { KRTDebugDrawTrace(colour, trace); });
}

void KRTDebugDrawTraceListDefault(TraceNode* first) { KRTDebugDrawTraceList(kDefaultColour, first); }

void KRTDebugDrawCutGroups(CutGroup* first)
{
    if (!first) return;
    // The list is a ring, so the body runs before the test; a test up front would stop at the
    // first group.
    CutGroup* group = first;
    do {
        KRTDebugDrawTraceListDefault(group->traces);
        group = group->next;
    } while (group != first);
}

void KRTDebugDrawLoops(Loop* first)
{
    if (!first) return;
    Loop* loop = first;
    do {
        KRTDebugDrawTraceDefault(loop->trace);
        // Islands are drawn before the next sibling. A loop without islands passes null, which
        // ends the recursion.
        KRTDebugDrawLoops(loop->innerloops);
        loop = loop->next;
    } while (loop != first);
}

void KRTDebugDrawTracePoints(Trace* trace)
{
    if (!trace || !trace->head) return;
    RNode* node = trace->head;
    DBGDRAWColorPoint(pointColour(TRACEPointOf(node)), &TRACEPointOf(node)->pos);
    bool skip = false;
    // The walk stops on returning to the head, so no line is drawn from the last point back to the
    // first.
    for (node = node->next; node != trace->head; node = node->next) {
        const TracePt* p = TRACEPointOf(node);
        const TracePt* q = TRACEPointOf(node->prev);
        const int colour = ((p->flags | q->flags) & 1) ? kFlaggedColour : kPlainColour;
        // For points A, B, M, C, D with M flagged, the step at M draws the arc B-M-C and sets
        // skip, the step at C only clears it, and the step at D draws the line C-D.
        if (p->flags & TRACEPT_ARC_MID) {
            // An arc's end point draws nothing: the arc already reached it.
            DBGDRAWArc(colour, &q->pos, &p->pos, &TRACEPointOf(node->next)->pos);
            skip = true;
            continue;
        }
        if (!skip) DBGDRAWLine(colour, &p->pos, &q->pos);
        skip = false;
    }
}

void KRTDebugDrawTraceListPoints(TraceNode* first) { TRACEForEachTrace(first, KRTDebugDrawTracePoints); }

void KRTDebugDrawTraceRails(Trace* trace)
{
    if (!trace || !trace->head) return;
    // Each node is paired with its predecessor, so the walk starts at the second point: four
    // points give three pairs, a single point none.
    for (RNode* node = trace->head->next; node != trace->head; node = node->next) {
        const TracePt* p = TRACEPointOf(node);
        const TracePt* q = TRACEPointOf(node->prev);
        DBGDRAWEdge(&p->sidePt, &q->sidePt);
        DBGDRAWEdge(&p->auxPt, &q->auxPt);
    }
}

int KRTTraceHasNaN(Trace* trace)
{
    if (!trace) return 0;
    int found = 0;
    RNode* cursor = nullptr;
    TraceEle ele{};
    while (TRACENextElement(trace, &cursor, &ele)) {
        // Kinds other than line, arc and circle get 0, so their points are not tested.
        const int tested = ele.kind == TELE_LINE ? 2 : (ele.kind == TELE_ARC || ele.kind == TELE_CIRCLE) ? 3 : 0;
        for (int i = 0; i < tested; ++i)
            if (hasNaN(ele.pts[i]->pos)) found = 1;
    }
    return found;
}

int KRTReportNaNTraces(TraceNode* first)
{
    TRACEForEachTrace(first, [](Trace* trace) {
        if (KRTTraceHasNaN(trace)) std::fputs("Test", stdout);
    });
    std::fflush(stdout);
    return 0;
}
