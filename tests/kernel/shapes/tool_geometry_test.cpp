// Cutter geometry: radii at heights, heights at radii, widths of cut and the
// tip position of a cutter touching a surface.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "kernel/shapes/tool.h"
#include "kernel/shapes/tool_geometry.h"
#include "kernel/shapes/tool_profile.h"
#include "tests/kernel/kernel_test_support.h"
#include "tests/kernel/shapes/tool_fixture.h"

using namespace kestrova_test;

namespace {

// CutterArgs takes its taper in degrees; the expected values need it in radians, so this is the
// same ten degrees for std::tan, std::sin and std::cos.
const double kTenDegrees = 10 * 3.141592653589793 / 180;

// Sets corner and taper and leaves the other fields at their defaults, which the tables below take
// as a cutter 10 wide with flutes to 30 and a total length of 50. The type is not set either: the
// cutter that comes back is a flat, a ball or a bull, straight or tapered, according to these two
// numbers.
CutterArgs cornered(double corner, double taper = 0)
{
    CutterArgs args;
    args.corner = corner;
    args.taper = taper;
    return args;
}

TEST(ToolGeometry, RadiusAtHeightOfStandardCutters)
{
    struct Case {
        const char* name;
        CutterArgs args;
        double height;
        double radius;
    };
    // The tapered bull's side touches its corner circle of radius 2 ten degrees below the circle's
    // centre. The tangent point is c outward and s down from that centre. It lies at radius 5, so
    // the centre is at radius 5 - c, about 3.03, and the tangent point at height 2 - s, about
    // 1.65.
    const double c = 2 * std::cos(kTenDegrees), s = 2 * std::sin(kTenDegrees);
    // In a corner the radius is the corner centre's distance plus half a chord. For the straight
    // bull at height 1 that is 3 + sqrt(2 * 2 - 1 * 1), about 4.73. On a tapered side it is 5 plus
    // the climb times the tangent: the tapered bull at 30 has climbed 30 - 1.65 from its tangent
    // point, which gives 5 + 28.35 * 0.1763, about 9.998.
    const Case cases[] = {
        {"bull at the tip", cornered(2), 0, 3},
        {"bull in its corner", cornered(2), 1, 3 + std::sqrt(3.0)},
        {"bull above its corner", cornered(2), 2, 5},
        {"ball at the tip", cornered(5), 0, 0},
        {"ball half way", cornered(5), 2.5, std::sqrt(25 - 6.25)},
        {"ball above its centre", cornered(5), 9, 5},
        {"flat", cornered(0), 12, 5},
        {"tapered flat at the tip", cornered(0, 10), 0, 5},
        {"tapered flat at the top of its flutes", cornered(0, 10), 30, 5 + 30 * std::tan(kTenDegrees)},
        {"tapered ball above its centre", cornered(5 / std::cos(kTenDegrees), 10), 7, 5 + 2 * std::tan(kTenDegrees)},
        {"tapered bull at the tip", cornered(2, 10), 0, 5 - c},
        {"tapered bull in its corner", cornered(2, 10), 1, std::sqrt(3.0) + 5 - c},
        {"tapered bull at the top of its flutes", cornered(2, 10), 30, 9.998393177584093},
        {"tapered bull just above its corner", cornered(2, 10), 2 - s, 5},
    };
    for (const Case& k : cases) {
        OwnedTool tool;
        ASSERT_EQ(createTool(k.args, &tool.t), KRT_OK) << k.name;
        // No case expects a negative radius, so a call that reports success without writing its
        // result fails the comparison.
        double radius = -1;
        ASSERT_EQ(TOOLGetRadiusAtHeight(tool.t, k.height, &radius), KRT_OK) << k.name;
        EXPECT_NEAR(radius, k.radius, 1e-12) << k.name;
    }
}

TEST(ToolGeometry, RadiusAtHeightOfProfiledCuttersFromTheirOutline)
{
    // Declared before the arguments that are made from it, so it is destroyed after them.
    OwnedTrace outline(stepOutline());
    const std::vector<TypedArgs> allArgs = everyTypeArgs(outline.t);
    struct Case {
        int type;
        double height;
        double radius;
    };
    // The traced outline is scaled by 5/3 to reach radius 5, so its slope falls from radius 5 at
    // height 25/3 to 5/3 at 40/3. At height 10 that leaves 5 - 1.667 * 0.667, about 3.89, and at
    // 30 only the neck of 5/3 remains. The undercut's side runs from height 2.347 to 30, so half
    // way is 16.17 and the radius there is the mean of the two ends.
    const Case cases[] = {
        {TOOL_FLAT_OUTLINE, 10, 5},
        {TOOL_FLAT_OUTLINE, 1, 2}, // the wall of the recess is nearest the axis
        {TOOL_NECKED_FLAT, 10, 5},
        {TOOL_NECKED_FLAT, 25, 2},
        {TOOL_NECKED_FLAT, 0, 5},
        {TOOL_HEAD_ON_NECK, 20, 2},
        {TOOL_FROM_TRACE, 4, 5},
        {TOOL_FROM_TRACE, 10, 5 - (10 - 25.0 / 3) * (10.0 / 3) / 5},
        {TOOL_FROM_TRACE, 30, 5.0 / 3},
        // The undercut's side runs from its top width at the flutes' top to the corner's tangent point.
        {TOOL_UNDERCUT, 16.173648177666932, (6.648952860998977 + 11.969615506024416) / 2}, // half way up the side
    };
    for (const Case& k : cases) {
        for (const TypedArgs& c : allArgs) {
            // The rows name a type, not a position in the list, so each entry that creates this
            // type is checked against the row.
            if (c.expectedType != k.type) continue;
            SCOPED_TRACE(c.name + " at " + std::to_string(k.height));
            OwnedTool tool;
            ASSERT_EQ(createTool(c.args, &tool.t), KRT_OK);
            double radius = -1;
            ASSERT_EQ(TOOLGetRadiusAtHeight(tool.t, k.height, &radius), KRT_OK);
            EXPECT_NEAR(radius, k.radius, 1e-9);
        }
    }
}

TEST(ToolGeometry, RadiusAtHeightRefuses)
{
    OwnedTrace outline(stepOutline());
    CutterArgs necked;
    necked.type = TOOL_NECKED_FLAT;
    necked.neck = 4;
    OwnedTool tool;
    ASSERT_EQ(createTool(necked, &tool.t), KRT_OK);
    // Set once and not reset between the calls, so the last line proves that none of the refusals
    // wrote a result.
    double radius = -7;
    // The three bad heights need different tests: a NaN compares false with everything, so it
    // slips through a plain check for negative values, and infinity is neither negative nor a NaN.
    EXPECT_EQ(TOOLGetRadiusAtHeight(tool.t, -1, &radius), KRT_ERR_ARG);
    EXPECT_EQ(TOOLGetRadiusAtHeight(tool.t, std::nan(""), &radius), KRT_ERR_ARG);
    EXPECT_EQ(TOOLGetRadiusAtHeight(tool.t, INFINITY, &radius), KRT_ERR_ARG);
    // Above the cutter there is nothing to cross.
    EXPECT_EQ(TOOLGetRadiusAtHeight(tool.t, 60, &radius), KRT_ERR_ARG);
    // An offset copy carries no outline to cross.
    OwnedTool grown;
    // The copy has to be created successfully first, or the refusal below would say nothing about
    // offset cutters.
    ASSERT_EQ(TOOLCreateOffset(tool.t, 1, &grown.t), KRT_OK);
    EXPECT_EQ(TOOLGetRadiusAtHeight(grown.t, 10, &radius), KRT_ERR_ARG);
    EXPECT_EQ(TOOLGetRadiusAtHeight(nullptr, 10, &radius), KRT_ERR_ARG);
    EXPECT_EQ(radius, -7);
}

TEST(ToolGeometry, HeightAtRadius)
{
    struct Case {
        const char* name;
        CutterArgs args;
        double distance;
        double height;
    };
    // The ball at distance 3 stands at 5 - sqrt(25 - 9) = 1. The bull at distance 4 is 1 outside
    // its corner centre, so its height is 2 - sqrt(4 - 1), about 0.27. Beyond the rim a straight
    // cutter answers with the height of the rim: 0 for the flat, 5 for the ball, 2 for the bull.
    // The ball a hair beyond its rim guards the square root, whose argument there is about -5e-14
    // and would give a NaN.
    const Case cases[] = {
        {"flat", cornered(0), 4, 0},
        {"flat beyond its radius", cornered(0), 7, 0},
        {"tapered flat inside", cornered(0, 10), 5, 0},
        {"tapered flat on its side", cornered(0, 10), 6, 1 / std::tan(kTenDegrees)},
        {"ball on the axis", cornered(5), 0, 0},
        {"ball", cornered(5), 3, 1},
        {"ball at its rim", cornered(5), 5, 5},
        {"ball a hair beyond its rim", cornered(5), 5 + 5e-15, 5},
        {"ball beyond its rim", cornered(5), 7, 5},
        {"bull under its flat", cornered(2), 2.5, 0},
        {"bull in its corner", cornered(2), 4, 2 - std::sqrt(3.0)},
        {"bull beyond its rim", cornered(2), 6, 2},
        {"tapered bull at its rim", cornered(2, 10), 5, 2 - 2 * std::sin(kTenDegrees)},
    };
    for (const Case& k : cases) {
        OwnedTool tool;
        ASSERT_EQ(createTool(k.args, &tool.t), KRT_OK) << k.name;
        double height = -1;
        ASSERT_EQ(TOOLGetHeightAtRadius(tool.t, k.distance, &height), KRT_OK) << k.name;
        EXPECT_NEAR(height, k.height, 1e-12) << k.name;
    }
}

// Along the cutting part the height at a radius undoes the radius at a height.
TEST(ToolGeometry, HeightAndRadiusQueriesAgree)
{
    // The straight flat is left out because its radius is 5 at all heights of its side, so no
    // height can be recovered from it.
    const CutterArgs allArgs[] = {cornered(5), cornered(2), cornered(0, 10), cornered(2, 10),
                                  cornered(5 / std::cos(kTenDegrees), 10)};
    for (const CutterArgs& args : allArgs) {
        OwnedTool tool;
        ASSERT_EQ(createTool(args, &tool.t), KRT_OK);
        // Stops below 30, where the flutes end; the last height tried is 29.8.
        for (double h = 0.05; h < 30; h += 0.35) {
            double radius = 0, height = 0;
            ASSERT_EQ(TOOLGetRadiusAtHeight(tool.t, h, &radius), KRT_OK);
            // The radius just found is fed straight back, so this checks the two queries against
            // each other and not against a formula. Near the ball's rim it is a sharp test: at
            // height 4.95 the outline is so steep that an error in the radius returns about a
            // hundred times larger in the height.
            ASSERT_EQ(TOOLGetHeightAtRadius(tool.t, radius, &height), KRT_OK);
            // Where the side is vertical (straight cutters above the corner) every height has that radius.
            if (tool.t->type == TOOL_BALL && h >= 5) continue;
            // The tapered cutters have types of their own and are not skipped, so they are
            // compared all the way up their sloping sides.
            if (tool.t->type == TOOL_BULL && h >= 2) continue;
            EXPECT_NEAR(height, h, 1e-9) << "type " << tool.t->type << " at " << h;
        }
    }
}

TEST(ToolGeometry, HeightAtRadiusRefuses)
{
    OwnedTool flat;
    ASSERT_EQ(createTool(CutterArgs{}, &flat.t), KRT_OK);
    // Keeps its value through all the refusals, which the last line checks.
    double height = -7;
    EXPECT_EQ(TOOLGetHeightAtRadius(flat.t, -0.5, &height), KRT_ERR_ARG);
    EXPECT_EQ(TOOLGetHeightAtRadius(flat.t, std::nan(""), &height), KRT_ERR_ARG);
    CutterArgs necked;
    necked.type = TOOL_NECKED_FLAT;
    OwnedTool profiled;
    ASSERT_EQ(createTool(necked, &profiled.t), KRT_OK);
    // A distance of 1 lies well inside the cutter, so it is the type that is refused. The same
    // type does answer the opposite query, the radius at a height.
    EXPECT_EQ(TOOLGetHeightAtRadius(profiled.t, 1, &height), KRT_ERR_ARG);
    EXPECT_EQ(height, -7);
}

TEST(ToolGeometry, WidthsOfCut)
{
    // The small depths and margins expected below hold for the metric preset, so it is put in
    // force before the first cutter is made and stays for the whole test.
    PresetScope mm(PRESET_MM);
    OwnedTool bull, ball, flat, necked;
    ASSERT_EQ(createTool(cornered(2), &bull.t), KRT_OK);
    ASSERT_EQ(createTool(cornered(5), &ball.t), KRT_OK);
    ASSERT_EQ(createTool(cornered(0), &flat.t), KRT_OK);
    CutterArgs neckedArgs;
    neckedArgs.type = TOOL_NECKED_FLAT;
    ASSERT_EQ(createTool(neckedArgs, &necked.t), KRT_OK);
    double w = 0;
    // At depth 0 a bull already cuts with its flat bottom, 2 * (5 - 2) = 6 wide.
    ASSERT_EQ(TOOLGetCutWidth(0, bull.t, &w), KRT_OK);
    EXPECT_NEAR(w, 6, 1e-12);
    ASSERT_EQ(TOOLGetCutWidth(1, bull.t, &w), KRT_OK);
    // One deep, the corner adds sqrt(4 - 1) on each side: 2 * (3 + 1.732), about 9.46.
    EXPECT_NEAR(w, 2 * (std::sqrt(3.0) + 3), 1e-12);
    ASSERT_EQ(TOOLGetCutWidth(2, bull.t, &w), KRT_OK);
    // At the full depth of the corner the expected width is 0.01 short of the diameter of 10, and
    // the flat below gives the same 9.99 even at depth 0.
    EXPECT_NEAR(w, 9.99, 1e-12);
    ASSERT_EQ(TOOLGetCutWidth(0, flat.t, &w), KRT_OK);
    EXPECT_NEAR(w, 9.99, 1e-12);
    // A ball just touching still marks: 0.001 deep for the cut width, the chord tolerance for the ball width.
    ASSERT_EQ(TOOLGetCutWidth(0, ball.t, &w), KRT_OK);
    // The ball is taken as 0.001 deep, so the half width is the other side of a right triangle
    // with sides 5 and 4.999: the width is about 0.2. With the 0.01 of the ball width below it
    // becomes about 0.63.
    EXPECT_NEAR(w, 2 * std::sqrt(25 - 4.999 * 4.999), 1e-12);
    ASSERT_EQ(TOOLGetBallCutWidth(0, ball.t, &w), KRT_OK);
    EXPECT_NEAR(w, 2 * std::sqrt(25 - 4.99 * 4.99), 1e-12);
    // The ball width takes the cutter as a ball of its own radius, whatever its type: the flat of
    // radius 5 at depth 1 gives 2 * sqrt(25 - 16) = 6, not its full width.
    ASSERT_EQ(TOOLGetBallCutWidth(1, flat.t, &w), KRT_OK);
    EXPECT_NEAR(w, 6, 1e-12);
    ASSERT_EQ(TOOLGetBallCutWidth(6, flat.t, &w), KRT_OK);
    EXPECT_NEAR(w, 9.99, 1e-12);
    ASSERT_EQ(TOOLGetBallChordWidth(ball.t, 1, &w), KRT_OK);
    EXPECT_NEAR(w, 6, 1e-12);
    // Deeper than its centre a ball cutter cuts its full width, never a NaN.
    for (double depth : {5.0, 7.0, 12.0}) {
        // The bare chord formula fails in two ways past the centre: at depth 7 it would shrink the
        // width to 2 * sqrt(25 - 4), about 9.17, and at 12 it would take the root of a negative
        // number.
        ASSERT_EQ(TOOLGetBallChordWidth(ball.t, depth, &w), KRT_OK);
        EXPECT_EQ(w, 10.0) << depth;
    }
    // Other types leave the width as it was.
    w = -3;
    // The status is KRT_OK although nothing was written, so a caller cannot tell from it that the
    // width is meaningless and has to preset the variable.
    EXPECT_EQ(TOOLGetCutWidth(1, necked.t, &w), KRT_OK);
    EXPECT_EQ(w, -3);
    EXPECT_EQ(TOOLGetCutWidth(-1, ball.t, &w), KRT_ERR_ARG);
    EXPECT_EQ(TOOLGetBallCutWidth(std::nan(""), ball.t, &w), KRT_ERR_ARG);
    EXPECT_EQ(TOOLGetBallChordWidth(ball.t, -1, &w), KRT_ERR_ARG);
    // The chord width reports a null cutter as KRT_ERR_EMPTY, where the cut width reports the same
    // mistake as KRT_ERR_ARG.
    EXPECT_EQ(TOOLGetBallChordWidth(nullptr, 1, &w), KRT_ERR_EMPTY);
    EXPECT_EQ(TOOLGetCutWidth(1, nullptr, &w), KRT_ERR_ARG);
    EXPECT_EQ(w, -3);
}

// The result is the larger of the cutter's radius and a quarter of its radius at the top of the
// flutes. At 45 degrees the top is 5 + 30 = 35, and a quarter of that, 8.75, beats 5. At 10
// degrees the top is about 10.3, its quarter only 2.6, and the radius stays.
TEST(ToolGeometry, RadiusOrQuarterTop)
{
    OwnedTool straight, tapered, wide;
    ASSERT_EQ(createTool(cornered(2), &straight.t), KRT_OK);
    ASSERT_EQ(createTool(cornered(0, 10), &tapered.t), KRT_OK);
    CutterArgs wideArgs = cornered(0, 45);
    ASSERT_EQ(createTool(wideArgs, &wide.t), KRT_OK);
    EXPECT_EQ(TOOLGetRadiusOrQuarterTop(straight.t), 5.0);
    EXPECT_EQ(TOOLGetRadiusOrQuarterTop(tapered.t), 5.0);
    EXPECT_NEAR(TOOLGetRadiusOrQuarterTop(wide.t), 0.25 * 35, 1e-12);
    EXPECT_EQ(TOOLGetRadiusOrQuarterTop(nullptr), 0.0);
}

// ---- Contact points ----

// The cutting part of a cutter's exact outline as a chain of 2-D pieces (distance from the axis, height).
struct Piece {
    Point3 a, b; // ends, as (-distance, 0, height)
    bool arc;    // an arc through a, mid and b
    Point3 mid;
    // The centre and rho are filled for arcs only; a straight piece leaves them at zero.
    Point3 centre;
    double rho;
};

// Walks the outline from the shank down to the tip. Points before the one flagged as the end of
// the flutes are skipped; an outline without that flag gives no pieces. Neighbouring pieces share
// their end point. Corners are stored twice, once for each normal, so some pieces have no length
// and the users of the list must allow for that.
std::vector<Piece> cuttingPart(Trace* exact)
{
    const std::vector<RNode*> nodes = nodesOf(exact);
    size_t i = 0;
    while (i < nodes.size() && !(TRACEPointOf(nodes[i])->flags & TOOLPT_FLUTE_END)) ++i;
    std::vector<Piece> pieces;
    while (i + 1 < nodes.size()) {
        const TracePt* p0 = TRACEPointOf(nodes[i]);
        const TracePt* p1 = TRACEPointOf(nodes[i + 1]);
        // An arc takes three points: its start, a flagged point on the way and its end. A flagged
        // point must therefore have another point after it. Stepping on by two makes the arc's end
        // the start of the next piece.
        if (p1->flags & TRACEPT_ARC_MID) {
            const TracePt* p2 = TRACEPointOf(nodes[i + 2]);
            const Point3 centre = circleCentreXZ(p0->pos, p1->pos, p2->pos);
            pieces.push_back({p0->pos, p2->pos, true, p1->pos, centre, distXZ(centre, p1->pos)});
            i += 2;
        } else {
            pieces.push_back({p0->pos, p1->pos, false, {}, {}, 0});
            i += 1;
        }
    }
    return pieces;
}

// Twice the signed area of the triangle o, a, b in the XZ plane. The sign tells on which side of
// the line from o to a the point b lies: for (0, 0), (1, 0), (0, 1) it is +1, and for (0, -1) it
// is -1.
double cross2(const Point3& o, const Point3& a, const Point3& b)
{
    return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x);
}

// Distance from q to the outline pieces.
double distanceToOutline(const std::vector<Piece>& pieces, const Point3& q)
{
    // Larger than any real distance, so an empty outline fails the caller's comparison and does
    // not pass as a perfect contact.
    double best = 1e300;
    for (const Piece& p : pieces) {
        // The ends are measured first for both kinds of piece, so the arc branch may skip a point
        // that has no nearest place inside the arc.
        best = std::fmin(best, std::fmin(distXZ(q, p.a), distXZ(q, p.b)));
        if (p.arc) {
            const double d = distXZ(q, p.centre);
            // At the centre no direction to the circle exists and the division below would be by
            // zero. Nothing is lost, since the ends are already one radius away.
            if (d < 1e-15) continue;
            const Point3 onCircle{p.centre.x + (q.x - p.centre.x) * p.rho / d, 0,
                                  p.centre.z + (q.z - p.centre.z) * p.rho / d};
            // The chord from a to b cuts the circle in two, and the projected point counts only on
            // the side where mid lies. On the other side it is off the arc and an end is nearest.
            if (cross2(p.a, p.b, onCircle) * cross2(p.a, p.b, p.mid) > 0) best = std::fmin(best, std::fabs(d - p.rho));
        } else {
            const double dx = p.b.x - p.a.x, dz = p.b.z - p.a.z;
            const double len2 = dx * dx + dz * dz;
            // A corner stored twice gives a piece of no length, which would divide by zero below;
            // its ends have been measured already.
            if (len2 == 0) continue;
            // The foot of the perpendicular as a fraction of the piece, held between 0 and 1 so
            // that a point past an end is measured to that end.
            const double t = std::fmax(0, std::fmin(1, ((q.x - p.a.x) * dx + (q.z - p.a.z) * dz) / len2));
            best = std::fmin(best, std::hypot(q.x - p.a.x - t * dx, q.z - p.a.z - t * dz));
        }
    }
    return best;
}

// Dense samples of the pieces.
std::vector<Point3> outlineSamplesOf(const std::vector<Piece>& pieces)
{
    std::vector<Point3> out;
    for (const Piece& p : pieces) {
        // Sixty steps give 61 samples with both ends included, so the sharp corners, where a
        // cutter is most likely to dip below a plane, are sampled exactly.
        for (int k = 0; k <= 60; ++k) {
            const double t = k / 60.0;
            if (!p.arc) {
                out.push_back({p.a.x + t * (p.b.x - p.a.x), 0, p.a.z + t * (p.b.z - p.a.z)});
                continue;
            }
            const double a0 = std::atan2(p.a.z - p.centre.z, p.a.x - p.centre.x);
            double a1 = std::atan2(p.b.z - p.centre.z, p.b.x - p.centre.x);
            const double am = std::atan2(p.mid.z - p.centre.z, p.mid.x - p.centre.x);
            // Go from a0 to a1 the way that passes the middle point.
            auto within = [](double from, double to, double x) {
                // std::remainder folds a difference into -pi to pi, so the span is the shorter way
                // round with its sign. The point x lies within it if it is on the same side and no
                // farther.
                const double span = std::remainder(to - from, 2 * M_PI);
                const double part = std::remainder(x - from, 2 * M_PI);
                return span >= 0 ? (part >= 0 && part <= span) : (part <= 0 && part >= span);
            };
            double sweep = std::remainder(a1 - a0, 2 * M_PI);
            // If the short way misses the middle point, the arc goes round the other way: a sweep
            // of +90 degrees becomes -270. For the ball's arc the angles are pi at (-5, 5) and
            // -pi/2 at the tip. Their difference of -3/2 pi folds to +pi/2, the middle point at
            // -3/4 pi lies within it, and the sweep stays.
            if (!within(a0, a1, am)) sweep += sweep > 0 ? -2 * M_PI : 2 * M_PI;
            const double a = a0 + t * sweep;
            out.push_back({p.centre.x + p.rho * std::cos(a), 0, p.centre.z + p.rho * std::sin(a)});
        }
    }
    return out;
}

// Two checks together fix the tip. The contact point must lie on the outline, or the cutter could
// hover above the plane; and no sample may lie below the plane, or the cutter could cut into it.
TEST(ToolContact, TheCutterAtTheTipTouchesThePlaneAndStaysAboveIt)
{
    struct Case {
        const char* name;
        CutterArgs args;
    };
    const Case cases[] = {{"flat", cornered(0)},
                          {"ball", cornered(5)},
                          {"bull", cornered(2)},
                          {"tapered flat", cornered(0, 10)},
                          {"tapered bull", cornered(2, 10)}};
    // A fixed seed repeats the same planes on each run, so the number printed with a failure finds
    // the same case again.
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedTool tool;
        ASSERT_EQ(createTool(c.args, &tool.t), KRT_OK);
        const std::vector<Piece> outline = cuttingPart(tool.t->exactProfile);
        const std::vector<Point3> samples = outlineSamplesOf(outline);
        int steep = 0;
        // The first five planes are level and the next five vertical. The rest take the cosine of
        // the tilt evenly from 0 to 1, which spreads the normals evenly over the upper half
        // sphere.
        for (int n = 0; n < 1000; ++n) {
            // Slopes from level to vertical, a few exactly level or vertical.
            const double tilt = n < 5 ? 0.0 : (n < 10 ? M_PI / 2 : std::acos(unit(random)));
            const double turn = 2 * M_PI * unit(random);
            const Point3 normal{std::sin(tilt) * std::cos(turn), std::sin(tilt) * std::sin(turn), std::cos(tilt)};
            const Point3 point{20 * unit(random) - 10, 20 * unit(random) - 10, 10 * unit(random)};
            Point3 tip{};
            ASSERT_EQ(TOOLGetContactPoint(tool.t, &point, &normal, &tip), KRT_OK);
            // The point lies on the cutter standing at the tip.
            const double rho = std::hypot(point.x - tip.x, point.y - tip.y);
            // The outline lies on the negative x side, so the distance from the cutter's axis goes
            // in with a minus sign.
            EXPECT_LT(distanceToOutline(outline, {-rho, 0, point.z - tip.z}), 1e-9) << n;
            // No point of the cutter's cutting part lies below the plane.
            double lowest = 1e300;
            for (const Point3& s : samples) {
                // Turns each sample about the cutter's axis in 72 steps of 5 degrees. The sample's
                // x is negative, so subtracting it moves the point outward from the tip.
                for (int k = 0; k < 72; ++k) {
                    const double a = k * M_PI / 36;
                    const Point3 q{tip.x - s.x * std::cos(a), tip.y - s.x * std::sin(a), tip.z + s.z};
                    // The normal has length 1, so this sum is the signed height of the sample
                    // above the plane.
                    lowest = std::fmin(lowest, (q.x - point.x) * normal.x + (q.y - point.y) * normal.y +
                                                   (q.z - point.z) * normal.z);
                }
            }
            // The samples lie on the cutter itself, so a correct tip leaves only rounding below
            // zero.
            EXPECT_GT(lowest, -1e-9) << n;
            // True when the plane is steeper than the cutter's side, which for a taper of 10
            // degrees means a tilt above 80. Such a plane meets the top of the flutes and no
            // longer the corner.
            if (tool.t->taperTan * std::sin(tilt) > std::cos(tilt)) ++steep;
        }
        // The tapered cutters also met planes steeper than their sides.
        if (c.args.taper != 0) {
            // About 17 in 100 random planes are that steep. The five vertical ones alone would not
            // reach this count.
            EXPECT_GT(steep, 10);
        }
    }
}

// Compares the tip with the closed formulas for simple cutters, so a mistake shared by the outline
// and the placement would still show.
TEST(ToolContact, AgreesWithTheOffsetsOfBallTorusAndCylinder)
{
    OwnedTool ball, bull, flat;
    ASSERT_EQ(createTool(cornered(5), &ball.t), KRT_OK);
    ASSERT_EQ(createTool(cornered(2), &bull.t), KRT_OK);
    ASSERT_EQ(createTool(cornered(0), &flat.t), KRT_OK);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int n = 0; n < 200; ++n) {
        const double tilt = std::acos(unit(random)), turn = 2 * M_PI * unit(random);
        const Point3 N{std::sin(tilt) * std::cos(turn), std::sin(tilt) * std::sin(turn), std::cos(tilt)};
        // The horizontal direction of the normal. It has a meaning only on a slope, and the random
        // cosine stays below 1, so no plane here is level.
        const Point3 u{std::cos(turn), std::sin(turn), 0};
        const Point3 P{unit(random), unit(random), unit(random)};
        Point3 tip{};
        ASSERT_EQ(TOOLGetContactPoint(ball.t, &P, &N, &tip), KRT_OK);
        // The ball's centre is 5 along the normal from the contact, and the tip 5 below the
        // centre.
        expectPoint(tip, P.x + 5 * N.x, P.y + 5 * N.y, P.z + 5 * N.z - 5, 1e-9);
        ASSERT_EQ(TOOLGetContactPoint(bull.t, &P, &N, &tip), KRT_OK);
        // Two along the normal leads to the centre of the corner circle, 3 along the horizontal
        // direction to the axis, and 2 down to the tip.
        expectPoint(tip, P.x + 2 * N.x + 3 * u.x, P.y + 2 * N.y + 3 * u.y, P.z + 2 * N.z - 2, 1e-9);
        ASSERT_EQ(TOOLGetContactPoint(flat.t, &P, &N, &tip), KRT_OK);
        // On a slope a flat cutter touches with its bottom rim, so the tip is level with the
        // contact and one radius away from it.
        expectPoint(tip, P.x + 5 * u.x, P.y + 5 * u.y, P.z, 1e-9);
    }
}

TEST(ToolContact, RefusesWhatItCannotPlace)
{
    OwnedTrace outline(stepOutline());
    const Point3 P{1, 2, 3};
    const Point3 up{0, 0, 1};
    for (const TypedArgs& c : everyTypeArgs(outline.t)) {
        OwnedTool tool;
        ASSERT_EQ(createTool(c.args, &tool.t), KRT_OK);
        // A recognisable start value, so that the refused types can be shown to leave the tip
        // alone.
        Point3 tip{-1, -1, -1};
        const int status = TOOLGetContactPoint(tool.t, &P, &up, &tip);
        if (TOOLIsStandardType(c.expectedType)) {
            // Level ground is touched by the tip itself.
            EXPECT_EQ(status, KRT_OK) << c.name;
            expectPoint(tip, 1, 2, 3);
        } else {
            EXPECT_EQ(status, KRT_ERR_ARG) << c.name;
            expectPoint(tip, -1, -1, -1);
        }
    }
    OwnedTool ball;
    ASSERT_EQ(createTool(cornered(5), &ball.t), KRT_OK);
    Point3 tip{};
    // The first vector has length 1, since 0.36 + 0.64 = 1, so it is refused for pointing down and
    // not for its length. The second has no direction, and the third hides a NaN beside a usable
    // height.
    const Point3 down{0, 0.6, -0.8}, zero{0, 0, 0}, bad{std::nan(""), 0, 1};
    EXPECT_EQ(TOOLGetContactPoint(ball.t, &P, &down, &tip), KRT_ERR_ARG);
    EXPECT_EQ(TOOLGetContactPoint(ball.t, &P, &zero, &tip), KRT_ERR_ARG);
    EXPECT_EQ(TOOLGetContactPoint(ball.t, &P, &bad, &tip), KRT_ERR_ARG);
    EXPECT_EQ(TOOLGetContactPoint(nullptr, &P, &up, &tip), KRT_ERR_ARG);
}

} // namespace
