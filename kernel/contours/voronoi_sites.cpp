// Boundary input: a trace's elements entered into the Voronoi kit as sites.

#include "kernel/contours/voronoi_bridge.h"

#include <cmath>

#include "kernel/curves/arc.h"
#include "kernel/curves/arc_eval.h"
#include "kernel/curves/trace_element.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "platform/voronoi/voronoi_kit.h"

namespace {

constexpr double kQuarterTurn = 1.5707963267948966;

// The arc or circle of the element entered as pieces of at most a quarter turn, each a kit arc from the running
// start to its end point; the kit turns each piece into chords within the chord tolerance.
int addArcPieces(const TraceEle& ele, double chordTolerance)
{
    Arc arc{};
    const Point3* p0 = &ele.pts[0]->pos;
    int status = ele.kind == TELE_CIRCLE ? ARCCircleFrom3Points2D(p0, &ele.pts[1]->pos, &ele.pts[2]->pos, &arc)
                                         : ARCFrom3Points2D(p0, &ele.pts[1]->pos, &ele.pts[2]->pos, &arc);
    if (status != KRT_OK) return status;
    if (ele.kind == TELE_CIRCLE) {
        // The circle's record starts at its last defining point when it turns clockwise; the pieces start at its
        // first point, where the trace enters it.
        double a = std::atan2(p0->y - arc.centre.y, p0->x - arc.centre.x);
        if (a < 0) a += ARC_TWO_PI;
        arc.startAngle = a;
        arc.endAngle = a + ARC_TWO_PI;
    }
    const double sweep =
        arc.startAngle < arc.endAngle ? arc.endAngle - arc.startAngle : arc.endAngle + ARC_TWO_PI - arc.startAngle;
    int pieces = 1;
    if (sweep > kQuarterTurn && !TOLEqual(sweep, kQuarterTurn))
        pieces = static_cast<int>(std::ceil(sweep / kQuarterTurn));
    const int orientation = arc.clockwise == 1 ? -1 : 1;
    Point3 from = *p0;
    for (int i = 1; i <= pieces; ++i) {
        Point3 to{};
        status = ARCEvalAtParam(&arc, arc.radius, arc.startAngle, arc.endAngle, arc.clockwise,
                                static_cast<double>(i) / pieces, &to, nullptr, nullptr);
        if (status != KRT_OK) return status;
        API_AddArcSite(from.x, from.y, to.x, to.y, arc.centre.x, arc.centre.y, orientation, chordTolerance);
        from = to;
    }
    return KRT_OK;
}

} // namespace

int VDOFFAddBoundarySites(Trace* trace)
{
    if (!trace) return KRT_ERR_EMPTY;
    double chordTolerance = 0.0;
    int status = TOLGet(TOL_ARC, &chordTolerance);
    // Chords within half the chord tolerance: where an arc meets another element at a sharp corner, the offsets'
    // corner lies farther from the true one than the chords lie from the arc (about 1.5 times for a corner of 37
    // degrees), and the offsets are to stay within the tolerance.
    chordTolerance *= 0.5;
    TraceEle ele{};
    RNode* cursor = nullptr;
    while (status == KRT_OK && TRACENextElement(trace, &cursor, &ele)) {
        double length = 0.0;
        TRACEElementLength(&ele, &length);
        if (length < 1e-6) continue;
        if (ele.kind == TELE_LINE)
            API_AddSegmentSite(ele.pts[0]->pos.x, ele.pts[0]->pos.y, ele.pts[1]->pos.x, ele.pts[1]->pos.y);
        else if (ele.kind == TELE_ARC || ele.kind == TELE_CIRCLE)
            status = addArcPieces(ele, chordTolerance);
    }
    return status;
}
