// Cutter profile builders. Each builder lists the outline's points in order
// on a fresh trace, copies it as the exact profile and strokes the arcs of
// the built trace into the stroked profile.

#include "kernel/shapes/tool_profile.h"

#include <cmath>
#include <vector>

#include "kernel/curves/arc.h"
#include "kernel/curves/arc_stroke.h"
#include "kernel/curves/trace_convert.h"
#include "kernel/curves/trace_copy.h"
#include "kernel/curves/trace_element.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/curves/trace_walk.h"
#include "kernel/foundation/csys.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/vector.h"
#include "kernel/shapes/arc_stroking.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegToRad = kPi / 180.0;
constexpr double kQuarter = kPi / 2.0;
// An arc shorter than this is left as a line: three points so close define no circle.
constexpr double kMinArcLength = 1e-9;
// Segments the arc stroker puts on one arc at most.
constexpr double kStrokerMaxSegments = 99.0;
// Pieces one arc is cut into at most before stroking: 6336 segments, enough for a quarter circle of 8 m radius
// within 0.001, while an absurd outline read from a file cannot run the stroke out of memory.
constexpr double kMaxArcPieces = 64.0;
// Gap under which a type-12 outline counts as planar, and its top as on the axis.
constexpr double kPlaneTol = 1e-6;
constexpr double kAxisTol = 1e-14;

const Point3 kUp{0.0, 0.0, 1.0};
const Point3 kDown{0.0, 0.0, -1.0};
const Point3 kOutward{-1.0, 0.0, 0.0};
const Point3 kInward{1.0, 0.0, 0.0};

// The outline point at (x, z).
Point3 at(double x, double z) { return {x, 0.0, z}; }

// Outward normal on a circle at angle t, measured at the centre from the outward horizontal, positive upward.
Point3 normalAt(double t) { return {-std::cos(t), 0.0, std::sin(t)}; }

// The point of the circle (centre c, radius rho) at angle t.
Point3 onCircle(const Point3& c, double rho, double t) { return pm::add(c, pm::scale(normalAt(t), rho)); }

bool finite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// An outline being listed; owns its trace until it is handed out.
class Outline {
public:
    Outline() { status_ = LSTCreate(sizeof(TracePt), &trace_); }
    ~Outline()
    {
        if (trace_) LSTDestroy(&trace_);
    }
    Outline(const Outline&) = delete;
    Outline& operator=(const Outline&) = delete;

    int Status() const { return status_; }
    Trace* Get() { return trace_; }

    void Add(const Point3& pos, const Point3& normal, int32_t flags = 0)
    {
        if (status_ != KRT_OK) return;
        TracePt pt{};
        pt.flags = flags;
        pt.pos = pos;
        pt.normal = normal;
        status_ = LSTAppend(trace_, &pt);
    }

    // The three points every outline begins with.
    void Top(double width, double totalLength)
    {
        Add(at(0.0, totalLength), kUp);
        Add(at(-width, totalLength), kUp);
        Add(at(-width, totalLength), kOutward);
    }

    // The middle point of the arc of the circle (c, rho) from angle t0 to t1, at angle tm when it lies well inside
    // the sweep, else half way; nothing when the arc is too short to be one.
    void Middle(const Point3& c, double rho, double t0, double tm, double t1, int32_t flags = TRACEPT_ARC_MID)
    {
        if (rho * std::fabs(t1 - t0) <= kMinArcLength) return;
        const bool inside = (tm - t0) * (t1 - tm) > 0.0 && rho * std::fabs(tm - t0) > kMinArcLength &&
                            rho * std::fabs(t1 - tm) > kMinArcLength;
        if (!inside) tm = 0.5 * (t0 + t1);
        Add(onCircle(c, rho, tm), normalAt(tm), flags);
    }

    // Hands the trace out; the outline no longer owns it.
    Trace* Release()
    {
        Trace* trace = trace_;
        trace_ = nullptr;
        return trace;
    }

private:
    Trace* trace_ = nullptr;
    int status_ = KRT_OK;
};

// One arc element of a trace about to be stroked.
struct ProfileArc {
    RNode* start;  // node of its first point (kept by the stroking)
    RNode* end;    // node of its last point (kept by the stroking)
    Point3 centre; // world centre
    bool concave;  // the outline's normal at the start points towards the centre
};

// Radial unit normal of the arc at p, turned towards the centre for a concave arc.
Point3 arcNormal(const ProfileArc& arc, const Point3& p)
{
    Point3 d = pm::sub(p, arc.centre);
    const double len = pm::length(d);
    if (len <= 1e-14) return d;
    d = pm::scale(d, 1.0 / len);
    return arc.concave ? pm::scale(d, -1.0) : d;
}

// Cuts an arc the stroker would give more segments than it may into pieces it strokes within tol: points at equal
// angles replace the middle point, every other one a middle point.
int splitLongArc(double tol, Trace* trace, const TraceEle& ele, const ProfileArc& info)
{
    Arc arc{};
    Csys frame{};
    if (ARCFrom3Points3D(&ele.pts[0]->pos, &ele.pts[1]->pos, &ele.pts[2]->pos, &arc, &frame) != KRT_OK) return KRT_OK;
    double sweep = arc.endAngle - arc.startAngle;
    if (sweep < 0.0) sweep += 2.0 * kPi;
    const double wanted = std::sqrt(arc.radius / (tol * 0.5)) * (sweep * 0.75);
    const double pieces = std::ceil(wanted / kStrokerMaxSegments);
    if (!(pieces > 1.0)) return KRT_OK;
    const int count = static_cast<int>(std::fmin(pieces, kMaxArcPieces));
    while (info.start->next != info.end) LSTRemove(info.start->next, trace);
    RNode* after = info.start;
    for (int i = 1; i < 2 * count; ++i) {
        const double t = arc.startAngle + sweep * i / (2.0 * count);
        TracePt pt{};
        const Point3 local{arc.centre.x + arc.radius * std::cos(t), arc.centre.y + arc.radius * std::sin(t), 0.0};
        pttoabs(&frame, &local, &pt.pos);
        pt.normal = arcNormal(info, pt.pos);
        pt.flags = (i % 2 == 1) ? TRACEPT_ARC_MID : 0;
        const int status = LSTInsertAfter(after, trace, &pt);
        if (status != KRT_OK) return status;
        after = after->next;
    }
    return KRT_OK;
}

// Replaces every arc of the outline by points within tol. The stroked points carry the outline's normal and none of
// the flags of the arc's first point; arcs are cut first where one stroke would be too coarse.
int strokeProfile(double tol, Trace* trace)
{
    std::vector<ProfileArc> arcs;
    RNode* cursor = nullptr;
    TraceEle ele{};
    while (TRACENextElement(trace, &cursor, &ele)) {
        if (ele.kind != TELE_ARC) continue;
        Point3 centre{}, normal{};
        if (ARCCenterNormal3D(&ele.pts[0]->pos, &ele.pts[1]->pos, &ele.pts[2]->pos, &centre, &normal) != KRT_OK)
            continue;
        const bool concave = pm::dot(ele.pts[0]->normal, pm::sub(ele.pts[0]->pos, centre)) < 0.0;
        arcs.push_back({ele.startNode, ele.endNode, centre, concave});
    }
    cursor = nullptr;
    size_t next = 0;
    int status = KRT_OK;
    while (status == KRT_OK && next < arcs.size() && TRACENextElement(trace, &cursor, &ele)) {
        if (ele.startNode != arcs[next].start) continue;
        status = splitLongArc(tol, trace, ele, arcs[next]);
        cursor = arcs[next++].end;
    }
    if (status == KRT_OK) status = SHAPEStrokeArcsInPlace(tol, trace);
    if (status != KRT_OK) return status;
    for (const ProfileArc& arc : arcs) {
        for (RNode* node = arc.start->next; node != arc.end; node = node->next) {
            TracePt* pt = TRACEPointOf(node);
            pt->flags = 0;
            pt->normal = arcNormal(arc, pt->pos);
        }
    }
    return KRT_OK;
}

// Hands out the outline as the exact profile and, stroked within tol when `stroke`, as the stroked profile.
int finish(Outline& outline, bool stroke, double tol, Trace** stroked, Trace** exact)
{
    if (outline.Status() != KRT_OK) return outline.Status();
    Trace* copy = nullptr;
    int status = TRCFIXCopyTrace(outline.Get(), &copy);
    if (status == KRT_OK && stroke) status = strokeProfile(tol, outline.Get());
    if (status != KRT_OK) {
        if (copy) LSTDestroy(&copy);
        return status;
    }
    *exact = copy;
    *stroked = outline.Release();
    return KRT_OK;
}

bool goodSlots(Trace** stroked, Trace** exact) { return stroked && exact; }

bool goodTolerance(double tol) { return std::isfinite(tol) && tol > 0.0; }

// The angle where an arc from t0 down to -90 degrees has its middle: the 45-degree point where it lies inside.
double lowerMiddle(double t0) { return t0 > -kQuarter / 2.0 ? -kQuarter / 2.0 : 0.5 * (t0 - kQuarter); }

} // namespace

int TOOLProfileBall(double tol, double r, double, double topRadius, double taperAngle, double fluteLength,
                    double totalLength, Trace** stroked, Trace** exact)
{
    if (!goodSlots(stroked, exact) || !goodTolerance(tol) || r < 0.0 ||
        !finite({r, topRadius, taperAngle, fluteLength, totalLength}))
        return KRT_ERR_ARG;
    const double a = taperAngle * kDegToRad;
    const Point3 centre = at(0.0, r);
    Outline outline;
    outline.Top(topRadius, totalLength);
    outline.Add(at(-topRadius, fluteLength), kOutward, TOOLPT_FLUTE_END);
    outline.Add(onCircle(centre, r, -a), normalAt(-a));
    outline.Middle(centre, r, -a, lowerMiddle(-a), -kQuarter);
    outline.Add(at(0.0, 0.0), kDown);
    return finish(outline, true, tol, stroked, exact);
}

int TOOLProfileFlat(int recessed, double R, double topRadius, double ringWidth, double, double fluteLength,
                    double totalLength, Trace** stroked, Trace** exact)
{
    if (!goodSlots(stroked, exact) || !finite({R, topRadius, ringWidth, fluteLength, totalLength})) return KRT_ERR_ARG;
    Outline outline;
    outline.Top(topRadius, totalLength);
    outline.Add(at(-topRadius, fluteLength), kOutward, TOOLPT_FLUTE_END);
    outline.Add(at(-R, 0.0), kOutward);
    outline.Add(at(-R, 0.0), kDown);
    if (recessed) {
        const double inner = R - ringWidth;
        outline.Add(at(-inner, 0.0), kDown);
        outline.Add(at(-inner, 0.0), kInward);
        outline.Add(at(-inner, ringWidth), kInward);
        outline.Add(at(-inner, ringWidth), kDown);
        outline.Add(at(0.0, ringWidth), kDown);
    } else {
        outline.Add(at(0.0, 0.0), kDown);
    }
    return finish(outline, false, 0.0, stroked, exact);
}

int TOOLProfileBull(double tol, int recessed, double radius, double r, double, double topRadius, double taperAngle,
                    double fluteLength, double totalLength, Trace** stroked, Trace** exact)
{
    if (!goodSlots(stroked, exact) || !goodTolerance(tol) || r < 0.0 ||
        !finite({radius, r, topRadius, taperAngle, fluteLength, totalLength}))
        return KRT_ERR_ARG;
    const double a = taperAngle * kDegToRad;
    const double centreX = -(radius - r * std::cos(a));
    const Point3 centre = at(centreX, r);
    Outline outline;
    outline.Top(topRadius, totalLength);
    outline.Add(at(-topRadius, fluteLength), kOutward, TOOLPT_FLUTE_END);
    outline.Add(onCircle(centre, r, -a), normalAt(-a));
    if (recessed) {
        outline.Middle(centre, r, -a, -kQuarter, -2.0 * kQuarter);
        outline.Add(at(centreX + r, r), kInward);
        outline.Add(at(centreX + r, r), kDown);
        outline.Add(at(0.0, r), kDown);
    } else {
        outline.Middle(centre, r, -a, lowerMiddle(-a), -kQuarter);
        outline.Add(at(centreX, 0.0), kDown);
        outline.Add(at(0.0, 0.0), kDown);
    }
    return finish(outline, true, tol, stroked, exact);
}

int TOOLProfileNeckedFlat(double R, double S, double fluteLength, double totalLength, Trace** stroked, Trace** exact)
{
    if (!goodSlots(stroked, exact) || !finite({R, S, fluteLength, totalLength})) return KRT_ERR_ARG;
    Outline outline;
    outline.Top(S, totalLength);
    outline.Add(at(-S, fluteLength), kOutward, TOOLPT_FLUTE_END);
    outline.Add(at(-S, fluteLength), kUp);
    outline.Add(at(-R, fluteLength), kUp);
    outline.Add(at(-R, fluteLength), kOutward);
    outline.Add(at(-R, 0.0), kOutward);
    outline.Add(at(-R, 0.0), kDown);
    outline.Add(at(0.0, 0.0), kDown);
    return finish(outline, false, 0.0, stroked, exact);
}

int TOOLProfileUndercut(double tol, double R, double, double fluteLength, double totalLength, double taperAngle,
                        double r, Trace** stroked, Trace** exact)
{
    if (!goodSlots(stroked, exact) || !goodTolerance(tol) || r < 0.0 ||
        !finite({R, fluteLength, totalLength, taperAngle, r}))
        return KRT_ERR_ARG;
    const double a = taperAngle * kDegToRad;
    const double narrowing = r <= 1e-14 ? fluteLength * std::tan(a) : std::tan(a) * (fluteLength + r * std::sin(a));
    const double width = R - narrowing;
    if (width < 1e-14) return KRT_ERR_OPEN;
    const Point3 side{-std::cos(a), 0.0, std::sin(a)};
    const Point3 centre = at(-(R - r), r);
    Outline outline;
    outline.Top(width, totalLength);
    outline.Add(at(-width, fluteLength), kOutward, TOOLPT_FLUTE_END);
    outline.Add(at(-width, fluteLength), side);
    outline.Add(onCircle(centre, r, a), side);
    if (r > 1e-6) outline.Middle(centre, r, a, lowerMiddle(a), -kQuarter);
    outline.Add(at(-(R - r), 0.0), kDown);
    outline.Add(at(0.0, 0.0), kDown);
    return finish(outline, true, tol, stroked, exact);
}

int TOOLProfileHeadOnNeck(double tol, double R, double S, double r, double fluteLength, double totalLength,
                          Trace** stroked, Trace** exact)
{
    if (!goodSlots(stroked, exact) || !goodTolerance(tol) || r < 0.0 || S < 0.0 ||
        !finite({R, S, r, fluteLength, totalLength}))
        return KRT_ERR_ARG;
    Outline outline;
    outline.Top(S, totalLength);
    if (r >= R + 1e-6) {
        // No head: the neck runs to the tip.
        outline.Add(at(0.0, 0.0), kDown);
        return finish(outline, true, tol, stroked, exact);
    }
    // A neck wider than the head meets it nowhere.
    if (S > R) return KRT_ERR_ARG;
    const bool ball = std::fabs(r - R) <= 1e-6;
    const double rho = ball ? R : r;
    const Point3 centre = ball ? at(0.0, R) : at(-(R - r), r);
    Point3 join{};
    double joinAngle = 0.0;
    const bool straightNeck = !ball && S <= R - r + 1e-6;
    if (ball) {
        // The join lies on the ball, where the neck's side meets it.
        const double theta = std::asin(S / R);
        join = at(-S, R + R * std::cos(theta));
        joinAngle = kQuarter - theta;
    } else if (straightNeck) {
        // The neck runs straight to the top of the corner circle.
        join = at(-(R - r), 2.0 * r);
        joinAngle = kQuarter;
    } else {
        const double beta = std::asin(std::fmin(1.0, (S - (R - r)) / r));
        join = at(-S, r + r * std::cos(beta));
        joinAngle = kQuarter - beta;
    }
    const bool fluteOnHead = rho > kMinArcLength && fluteLength < join.z + 1e-6;
    outline.Add(join, kOutward, fluteOnHead ? 0 : TOOLPT_FLUTE_END);
    Point3 joinNormal = kUp;
    if (!straightNeck && rho > 0.0) joinNormal = pm::scale(pm::sub(join, centre), 1.0 / rho);
    outline.Add(join, joinNormal);
    if (!fluteOnHead) {
        outline.Middle(centre, rho, joinAngle, 0.0, -kQuarter);
    } else {
        const double psi = std::asin(std::fmax(-1.0, std::fmin(1.0, (fluteLength - centre.z) / rho)));
        outline.Middle(centre, rho, joinAngle, 0.5 * (joinAngle + psi), psi);
        outline.Add(onCircle(centre, rho, psi), normalAt(psi), TOOLPT_FLUTE_END);
        outline.Middle(centre, rho, psi, 0.5 * (psi - kQuarter), -kQuarter);
    }
    if (!ball) outline.Add(at(-(R - r), 0.0), kDown);
    outline.Add(at(0.0, 0.0), kDown);
    return finish(outline, true, tol, stroked, exact);
}

namespace {

// ---- The type-12 outline ----

// 1 when every point of the trace is finite.
bool finitePoints(Trace* trace)
{
    bool good = true;
    TRACEForEachPoint(trace, [&](TracePt* pt) { good = good && finite({pt->pos.x, pt->pos.y, pt->pos.z}); });
    return good;
}

// The frame whose first axis is -x and whose second axis is the outline's height direction: the in-plane
// direction across x, turned to point up the y or z axis (a drawing in the XY plane grows along +y, one in the
// XZ plane along +z); -1 when the outline is not planar or its plane does not hold the x direction.
int outlineFrame(Trace* work, Csys* frame)
{
    int planar = 0;
    Point3 normal{};
    if (TRACEGetPlaneNormal(kPlaneTol, work, &planar, &normal) != KRT_OK) return KRT_ERR_OPEN;
    const Point3 origin = TRACEPointOf(work->head)->pos;
    bool inPlane = true;
    TRACEForEachPoint(work, [&](TracePt* pt) {
        inPlane = inPlane && std::fabs(pm::dot(pm::sub(pt->pos, origin), normal)) <= kPlaneTol;
    });
    if (!inPlane || std::fabs(normal.x) > kPlaneTol) return KRT_ERR_OPEN;
    Point3 height{0.0, normal.z, -normal.y};
    if (VECNormalize(&height) != KRT_OK) return KRT_ERR_OPEN;
    if (height.y + height.z < 0.0 || (height.y + height.z == 0.0 && height.y < 0.0)) height = pm::scale(height, -1.0);
    *frame = Csys{};
    const Point3 across = kOutward;
    if (FRAMEFromXY(&across, &height, &frame->axes) != KRT_OK) return KRT_ERR_OPEN;
    return KRT_OK;
}

// Exact XY box of the trace's lines, arcs and circles.
void exactBoxXY(Trace* trace, Box* box)
{
    *box = Box{{1e308, 1e308, 0.0, -1e308, -1e308, 0.0}};
    auto grow = [&](double x, double y) {
        box->v[0] = std::fmin(box->v[0], x);
        box->v[1] = std::fmin(box->v[1], y);
        box->v[3] = std::fmax(box->v[3], x);
        box->v[4] = std::fmax(box->v[4], y);
    };
    TRACEForEachPoint(trace, [&](TracePt* pt) {
        if (!(pt->flags & TRACEPT_ARC_MID)) grow(pt->pos.x, pt->pos.y);
    });
    RNode* cursor = nullptr;
    TraceEle ele{};
    while (TRACENextElement(trace, &cursor, &ele)) {
        Box arcBox{};
        Arc arc{};
        if (ele.kind == TELE_ARC) {
            if (ARCGetBoxXYFrom3Points(&ele.pts[0]->pos, &ele.pts[1]->pos, &ele.pts[2]->pos, &arcBox) != KRT_OK)
                continue;
        } else if (ele.kind == TELE_CIRCLE) {
            if (ARCCircleFrom3Points2D(&ele.pts[0]->pos, &ele.pts[1]->pos, &ele.pts[2]->pos, &arc) != KRT_OK) continue;
            arcBox = Box{{arc.centre.x - arc.radius, arc.centre.y - arc.radius, 0.0, arc.centre.x + arc.radius,
                          arc.centre.y + arc.radius, 0.0}};
        } else {
            continue;
        }
        grow(arcBox.v[0], arcBox.v[1]);
        grow(arcBox.v[3], arcBox.v[4]);
    }
}

// The outline in the frame (x: minus the distance from the user's axis, y: height), rebuilt element by element
// with its outward normals, in order from its top down to its tip; -1 when too little is left.
int rebuildOutline(Trace* work, Trace** out)
{
    const TracePt* first = TRACEPointOf(work->head);
    const TracePt* last = TRACEPointOf(work->head->prev);
    if (first->pos.y < last->pos.y) LSTReverse(work);
    // A top on the axis adds nothing the top points do not draw; an arc ending there keeps it.
    RNode* top = work->head;
    if (std::fabs(TRACEPointOf(top)->pos.x) <= kAxisTol && top->next != top &&
        !(TRACEPointOf(top->next)->flags & TRACEPT_ARC_MID))
        LSTRemove(top, work);
    if (!work->head || work->head->next == work->head) return KRT_ERR_OPEN;
    const int expected = LSTCount(work) + TRACECountElements(work) - 1;
    Trace* rebuilt = nullptr;
    RNode* cursor = nullptr;
    TraceEle ele{};
    while (TRACENextElement(work, &cursor, &ele)) {
        Point3 startNormal{}, endNormal{}, startTangent{}, endTangent{};
        TRACEElementNormals(&ele, &startNormal, &endNormal, &startTangent, &endTangent);
        // The elements run downward on the -x side: the outside is on their right.
        startNormal = pm::scale(startNormal, -1.0);
        endNormal = pm::scale(endNormal, -1.0);
        if (ele.kind == TELE_ARC || ele.kind == TELE_CIRCLE) {
            Arc arc{};
            if (ARCFrom3Points2D(&ele.pts[0]->pos, &ele.pts[1]->pos, &ele.pts[2]->pos, &arc) == KRT_OK) {
                const ProfileArc info{nullptr, nullptr, arc.centre,
                                      pm::dot(startNormal, pm::sub(ele.pts[0]->pos, arc.centre)) < 0.0};
                for (int i = 1; i < (ele.kind == TELE_ARC ? 2 : 3); ++i) {
                    Point3 n = arcNormal(info, ele.pts[i]->pos);
                    n.z = 0.0;
                    ele.pts[i]->normal = n;
                }
            }
        }
        TRACEAppendElement(&ele, &startNormal, &endNormal, &rebuilt);
    }
    // The element append reports no failure: a short copy means memory ran out.
    if (!rebuilt) return KRT_ERR_NOMEM;
    if (LSTCount(rebuilt) != expected) {
        LSTDestroy(&rebuilt);
        return KRT_ERR_NOMEM;
    }
    *out = rebuilt;
    return KRT_OK;
}

// Moves the outline's box corner at the axis and tip to the origin, scales it to the width R and lays it into the
// cutter's XZ plane; its height in *height; -1 for an outline without width.
int scaleOutline(double R, Trace* outline, double* height)
{
    Box box{};
    exactBoxXY(outline, &box);
    const double width = box.v[3] - box.v[0];
    if (!(width > 1e-14)) return KRT_ERR_OPEN;
    const double k = R / width;
    TRACEForEachPoint(outline, [&](TracePt* pt) {
        pt->pos = at((pt->pos.x - box.v[3]) * k, (pt->pos.y - box.v[1]) * k);
        pt->normal = at(pt->normal.x, pt->normal.y);
    });
    *height = (box.v[4] - box.v[1]) * k;
    return KRT_OK;
}

} // namespace

int TOOLProfileFromTrace(double tol, double R, double totalLength, Trace* outline, Trace** stroked, Trace** exact)
{
    if (!goodSlots(stroked, exact)) return KRT_ERR_ARG;
    if (!outline || !outline->head) return KRT_ERR_EMPTY;
    if (!goodTolerance(tol) || !finite({R, totalLength}) || !finitePoints(outline)) return KRT_ERR_ARG;

    // The exact profile: the user's outline as drawn, running upward.
    Trace* copy = nullptr;
    int status = TRCFIXCopyTrace(outline, &copy);
    if (status != KRT_OK) return status;
    if (TRACEPointOf(copy->head->prev)->pos.y < TRACEPointOf(copy->head)->pos.y) LSTReverse(copy);

    Trace* work = nullptr;
    Trace* scaled = nullptr;
    Trace* built = nullptr;
    Csys frame{};
    double height = 0.0;
    status = TRCFIXCopyTrace(copy, &work);
    if (status == KRT_OK) status = outlineFrame(work, &frame);
    if (status == KRT_OK) {
        TRACETransformCsys(0, &frame, work);
        status = rebuildOutline(work, &scaled);
    }
    if (status == KRT_OK) status = scaleOutline(R, scaled, &height);
    if (status == KRT_OK) {
        TracePt* top = TRACEPointOf(scaled->head);
        top->flags |= TOOLPT_FLUTE_END;
        // A cutter shorter than its outline still gets a neck above it.
        const double neckTop = totalLength < height ? 2.0 * height : totalLength;
        Outline head;
        head.Top(-top->pos.x, neckTop);
        status = head.Status();
        if (status == KRT_OK) {
            built = head.Release();
            status = LSTMergeInto(&scaled, &built);
        }
    }
    if (status == KRT_OK) status = strokeProfile(tol, built);
    if (work) LSTDestroy(&work);
    if (scaled) LSTDestroy(&scaled);
    if (status != KRT_OK) {
        if (built) LSTDestroy(&built);
        LSTDestroy(&copy);
        return status;
    }
    *stroked = built;
    *exact = copy;
    return KRT_OK;
}
