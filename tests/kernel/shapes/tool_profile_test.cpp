// Cutter profiles: the outlines point by point, the stroked outlines against
// the exact ones, and the failures of each builder.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/curves/trace.h"
#include "kernel/foundation/status.h"
#include "kernel/shapes/tool.h"
#include "kernel/shapes/tool_geometry.h"
#include "kernel/shapes/tool_profile.h"
#include "tests/kernel/kernel_test_support.h"
#include "tests/kernel/shapes/tool_fixture.h"

using namespace kestrova_test;

namespace {

// Short names that keep the tables of expected points readable. A row holds x, z, the flags and
// the two parts of the outward normal. Outlines lie at negative x, so {-5, 30, F, -1, 0} is the
// wall of a cutter of radius 5 where its flutes end.
constexpr int F = TOOLPT_FLUTE_END;
constexpr int M = TRACEPT_ARC_MID;
constexpr double kProfileTol = 0.001;

// Both profiles of a builder call, freed at the end of the test.
struct Profiles {
    // Both start as null, so a test can see that a failed builder stored nothing, and the
    // destructor can skip what was not built.
    Trace* stroked = nullptr;
    Trace* exact = nullptr;
    // Has to be asked for: declaring the copy constructor, even as deleted, removes the implicit
    // default one.
    Profiles() = default;
    Profiles(const Profiles&) = delete;
    Profiles& operator=(const Profiles&) = delete;
    ~Profiles()
    {
        if (stroked) LSTDestroy(&stroked);
        if (exact) LSTDestroy(&exact);
    }
};

// The common top of every outline at width X.
std::vector<ProfilePoint> topAt(double X, double L = 50)
{
    // Goes from the axis out to the edge at the total length, then repeats the edge with the
    // normal turned sideways. A sharp corner has two normals and so takes two points at the same
    // place.
    return {{0, L, 0, 0, 1}, {-X, L, 0, 0, 1}, {-X, L, 0, -1, 0}};
}

// Takes the first list by value, so the caller's list stays unchanged and one head can start
// several outlines.
std::vector<ProfilePoint> join(std::vector<ProfilePoint> a, const std::vector<ProfilePoint>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(ToolProfile, FlatAndRecessedFlat)
{
    Profiles plain;
    ASSERT_EQ(TOOLProfileFlat(0, 5, 5, 0, 0, 30, 50, &plain.stroked, &plain.exact), KRT_OK);
    // Shared by both cutters of this test, since a recess changes only what lies inside the bottom
    // edge.
    const auto head = join(topAt(5), {{-5, 30, F, -1, 0}, {-5, 0, 0, -1, 0}, {-5, 0, 0, 0, -1}});
    expectProfile(plain.exact, join(head, {{0, 0, 0, 0, -1}}));
    // Nothing to stroke: the stroked profile has the same points.
    expectProfile(plain.stroked, join(head, {{0, 0, 0, 0, -1}}));

    Profiles recessed;
    // The recess value of 3 is used twice: its wall stands at 5 - 3 = 2 from the axis and rises to
    // height 3. The wall's normal is +1 in x, because out of the cutter there means towards the
    // axis.
    ASSERT_EQ(TOOLProfileFlat(1, 5, 5, 3, 0, 30, 50, &recessed.stroked, &recessed.exact), KRT_OK);
    expectProfile(
        recessed.exact,
        join(head, {{-2, 0, 0, 0, -1}, {-2, 0, 0, 1, 0}, {-2, 3, 0, 1, 0}, {-2, 3, 0, 0, -1}, {0, 3, 0, 0, -1}}));
}

TEST(ToolProfile, BullPlainRecessedAndTapered)
{
    // The middle point of the corner arc lies 45 degrees down from the corner's centre at (-3, 2).
    // Each part is 2 * 0.7071, about 1.414, which puts the point at (-4.414, 0.586).
    const double r45 = 2 * kRoot2;
    Profiles plain;
    ASSERT_EQ(TOOLProfileBull(kProfileTol, 0, 5, 2, 5, 5, 0, 30, 50, &plain.stroked, &plain.exact), KRT_OK);
    expectProfile(plain.exact, join(topAt(5), {{-5, 30, F, -1, 0},
                                               {-5, 2, 0, -1, 0},
                                               {-3 - r45, 2 - r45, M, -kRoot2, -kRoot2},
                                               {-3, 0, 0, 0, -1},
                                               {0, 0, 0, 0, -1}}));
    expectStrokedWithin(plain.exact, plain.stroked, kProfileTol);

    Profiles recessed;
    ASSERT_EQ(TOOLProfileBull(kProfileTol, 1, 5, 2, 5, 5, 0, 30, 50, &recessed.stroked, &recessed.exact), KRT_OK);
    // The recessed bull's corner is a half circle that stands on its lowest point (-3, 0) and
    // rises to (-1, 2) on the inside. From there the floor of the recess runs level to the axis.
    expectProfile(recessed.exact, join(topAt(5), {{-5, 30, F, -1, 0},
                                                  {-5, 2, 0, -1, 0},
                                                  {-3, 0, M, 0, -1},
                                                  {-1, 2, 0, 1, 0},
                                                  {-1, 2, 0, 0, -1},
                                                  {0, 2, 0, 0, -1}}));
    expectStrokedWithin(recessed.exact, recessed.stroked, kProfileTol);

    // Taper 10 degrees: the top radius follows the taper, the side meets the corner at its tangent point.
    const double top = 9.998393177584093;
    // The side touches the corner circle ten degrees below its centre, at height 2 - 2 * s10,
    // about 1.653, and at radius 5. That puts the centre 5 - 2 * c10, about 3.03, from the axis,
    // which is where the flat bottom begins. Above the tangent point the side widens by tan 10 per
    // unit of height, up to 9.998 at 30.
    const double s10 = std::sin(10 * 3.141592653589793 / 180), c10 = std::cos(10 * 3.141592653589793 / 180);
    Profiles tapered;
    ASSERT_EQ(TOOLProfileBull(kProfileTol, 0, 5, 2, 5, top, 10, 30, 50, &tapered.stroked, &tapered.exact), KRT_OK);
    expectProfile(tapered.exact, join(topAt(top), {{-top, 30, F, -1, 0},
                                                   {-5, 1.6527036446661394, 0, -c10, -s10},
                                                   {-4.444598056348679, 2 - r45, M, -kRoot2, -kRoot2},
                                                   {-3.0303844939755837, 0, 0, 0, -1},
                                                   {0, 0, 0, 0, -1}}));
    expectStrokedWithin(tapered.exact, tapered.stroked, kProfileTol);
}

TEST(ToolProfile, BallStraightAndTapered)
{
    // The point 45 degrees down on a ball of radius 5 about (0, 5): x = -3.536 and z = 5 - 3.536,
    // about 1.464.
    const double b45 = 5 * kRoot2;
    Profiles straight;
    ASSERT_EQ(TOOLProfileBall(kProfileTol, 5, 5, 5, 0, 30, 50, &straight.stroked, &straight.exact), KRT_OK);
    expectProfile(
        straight.exact,
        join(topAt(5),
             {{-5, 30, F, -1, 0}, {-5, 5, 0, -1, 0}, {-b45, 5 - b45, M, -kRoot2, -kRoot2}, {0, 0, 0, 0, -1}}));
    expectStrokedWithin(straight.exact, straight.stroked, kProfileTol);

    const double top = 9.561268812079309;
    const double s10 = std::sin(10 * 3.141592653589793 / 180), c10 = std::cos(10 * 3.141592653589793 / 180);
    Profiles tapered;
    ASSERT_EQ(TOOLProfileBall(kProfileTol, 5, 5, top, 10, 30, 50, &tapered.stroked, &tapered.exact), KRT_OK);
    // The arc begins at its tangent point, 5 * c10 out and 5 * s10 below the centre. The point
    // that marks the arc is still the one at 45 degrees, though the arc is now shorter: it has to
    // lie on the arc but need not halve it.
    expectProfile(tapered.exact, join(topAt(top), {{-top, 30, F, -1, 0},
                                                   {-4.92403876506104, 4.131759111665349, 0, -c10, -s10},
                                                   {-b45, 5 - b45, M, -kRoot2, -kRoot2},
                                                   {0, 0, 0, 0, -1}}));
    expectStrokedWithin(tapered.exact, tapered.stroked, kProfileTol);
}

TEST(ToolProfile, NeckedFlat)
{
    Profiles p;
    ASSERT_EQ(TOOLProfileNeckedFlat(5, 2, 20, 50, &p.stroked, &p.exact), KRT_OK);
    // The flutes end at 20, where the neck of 2 meets the head of 5. The shoulder between them
    // faces up, so its two points carry the normal (0, 1), and each corner is stored once for the
    // shoulder and once for the wall beside it.
    expectProfile(p.exact, join(topAt(2), {{-2, 20, F, -1, 0},
                                           {-2, 20, 0, 0, 1},
                                           {-5, 20, 0, 0, 1},
                                           {-5, 20, 0, -1, 0},
                                           {-5, 0, 0, -1, 0},
                                           {-5, 0, 0, 0, -1},
                                           {0, 0, 0, 0, -1}}));
}

TEST(ToolProfile, UndercutNarrowsUpward)
{
    const double s10 = std::sin(10 * 3.141592653589793 / 180), c10 = std::cos(10 * 3.141592653589793 / 180);
    const double X = 6.648952860998977;
    Profiles p;
    ASSERT_EQ(TOOLProfileUndercut(kProfileTol, 12, 0, 30, 50, 10, 2, &p.stroked, &p.exact), KRT_OK);
    // The side narrows upward, so it touches the corner circle above the centre: the centre is at
    // (-10, 2), and the tangent point at 10 + 2 * c10, about 11.97, and 2 + 2 * s10, about 2.35.
    // The normal of the side therefore has a positive z.
    expectProfile(p.exact, join(topAt(X), {{-X, 30, F, -1, 0},
                                           {-X, 30, 0, -c10, s10},
                                           {-11.969615506024416, 2.3472963553338606, 0, -c10, s10},
                                           {-10 - 2 * kRoot2, 2 - 2 * kRoot2, M, -kRoot2, -kRoot2},
                                           {-10, 0, 0, 0, -1},
                                           {0, 0, 0, 0, -1}}));
    expectStrokedWithin(p.exact, p.stroked, kProfileTol);

    // Five wide, the same angles narrow it to nothing before the top of the flutes.
    Profiles none;
    EXPECT_EQ(TOOLProfileUndercut(kProfileTol, 5, 0, 30, 50, 10, 2, &none.stroked, &none.exact), KRT_ERR_OPEN);
    // A refused builder must leave both pointers null, or the destructor would destroy something
    // that was never handed over.
    EXPECT_EQ(none.stroked, nullptr);
    EXPECT_EQ(none.exact, nullptr);
}

TEST(ToolProfile, BallHeadJoinsOnTheBall)
{
    Profiles p;
    ASSERT_EQ(TOOLProfileHeadOnNeck(kProfileTol, 5, 2, 5, 30, 50, &p.stroked, &p.exact), KRT_OK);
    // The height where a neck of radius 2 leaves the ball: 5 + sqrt(25 - 4), about 9.583. The
    // normal there is the direction from the centre divided by 5, (-0.4, 0.917). The flutes were
    // asked to reach 30 but end at this join.
    const double jz = 9.582575694955839;
    expectProfile(
        p.exact, join(topAt(2),
                      {{-2, jz, F, -1, 0}, {-2, jz, 0, -0.4, 0.916515138991168}, {-5, 5, M, -1, 0}, {0, 0, 0, 0, -1}}));
    // The join is a point of the ball: its distance from the centre (0, 5) is the radius.
    EXPECT_NEAR(std::hypot(-2.0, jz - 5), 5.0, 1e-12);
    expectStrokedWithin(p.exact, p.stroked, kProfileTol);

    // Flutes ending on the head split its arc at the height of the flutes.
    Profiles split;
    // Height 3 is 2 below the ball's centre, so the arc is split where the radius is sqrt(25 - 4),
    // about 4.583. The end of the flutes is marked there and no longer at the join, and each half
    // of the arc gets a middle point of its own.
    ASSERT_EQ(TOOLProfileHeadOnNeck(kProfileTol, 5, 2, 5, 3, 50, &split.stroked, &split.exact), KRT_OK);
    expectProfile(split.exact,
                  join(topAt(2), {{-2, jz, 0, -1, 0},
                                  {-2, jz, 0, -0.4, 0.916515138991168},
                                  {-4.654583911577025, 6.826156786830834, M, -0.9309167823154051, 0.36523135736616696},
                                  {-4.58257569495584, 3, F, -0.916515138991168, -0.4},
                                  {-2.73861278752583, 0.8166998673296222, M, -0.5477225575051661, -0.8366600265340756},
                                  {0, 0, 0, 0, -1}}));
    expectStrokedWithin(split.exact, split.stroked, kProfileTol);
}

TEST(ToolProfile, TorusHeadJoinsOnTheCornerOrRunsStraightToItsTop)
{
    Profiles wide;
    // The corner's centre is at (-3, 2), and the neck at 3.5 is 0.5 outside it, so it joins the
    // circle at height 2 + sqrt(4 - 0.25), about 3.936.
    ASSERT_EQ(TOOLProfileHeadOnNeck(kProfileTol, 5, 3.5, 2, 30, 50, &wide.stroked, &wide.exact), KRT_OK);
    expectProfile(wide.exact, join(topAt(3.5), {{-3.5, 3.9364916731037085, F, -1, 0},
                                                {-3.5, 3.9364916731037085, 0, -0.25, 0.9682458365518543},
                                                {-5, 2, M, -1, 0},
                                                {-3, 0, 0, 0, -1},
                                                {0, 0, 0, 0, -1}}));
    expectStrokedWithin(wide.exact, wide.stroked, kProfileTol);

    // A neck narrower than the corner's centre runs straight to the top of the corner circle; so does one at the
    // limit R - r + 1e-6.
    for (double S : {2.0, 3.0 + 1e-6}) {
        Profiles narrow;
        // The neck keeps its own radius at the top of the shank, but the end of the flutes is
        // expected at the top of the corner circle, (-3, 4), for both widths.
        ASSERT_EQ(TOOLProfileHeadOnNeck(kProfileTol, 5, S, 2, 30, 50, &narrow.stroked, &narrow.exact), KRT_OK);
        expectProfile(
            narrow.exact,
            join(topAt(S),
                 {{-3, 4, F, -1, 0}, {-3, 4, 0, 0, 1}, {-5, 2, M, -1, 0}, {-3, 0, 0, 0, -1}, {0, 0, 0, 0, -1}}));
        expectStrokedWithin(narrow.exact, narrow.stroked, kProfileTol);
    }

    // A corner wider than the cutter leaves no head: the neck runs to the tip.
    Profiles noHead;
    ASSERT_EQ(TOOLProfileHeadOnNeck(kProfileTol, 5, 2, 6, 30, 50, &noHead.stroked, &noHead.exact), KRT_OK);
    expectProfile(noHead.exact, join(topAt(2), {{0, 0, 0, 0, -1}}));
}

TEST(ToolProfile, HeadOnNeckRefusesANeckWiderThanTheHead)
{
    // The two corners choose the two kinds of head: 5 equals the radius and makes a ball, 2 makes
    // a torus. A neck of 5.5 is too wide for either.
    for (double r : {5.0, 2.0}) {
        Profiles p;
        EXPECT_EQ(TOOLProfileHeadOnNeck(kProfileTol, 5, 5.5, r, 30, 50, &p.stroked, &p.exact), KRT_ERR_ARG) << r;
        EXPECT_EQ(p.stroked, nullptr);
        EXPECT_EQ(p.exact, nullptr);
    }
}

TEST(ToolProfile, BallHeadHasTheBallsRadiusAtEveryHeightUpToItsCentre)
{
    CutterArgs args;
    args.type = TOOL_HEAD_ON_NECK;
    args.corner = 5.0;
    // A neck of 4 leaves the ball at 5 + 3 = 8, well above the centre, so the whole lower half of
    // the ball is there to be measured.
    args.neck = 4.0;
    OwnedTool tool;
    ASSERT_EQ(createTool(args, &tool.t), KRT_OK);
    for (int i = 1; i <= 200; ++i) {
        // Runs from 0.025 up to the centre at 5; the tip itself, where the radius is zero, is left
        // out.
        const double h = 5.0 * i / 200;
        double radius = -1;
        ASSERT_EQ(TOOLGetRadiusAtHeight(tool.t, h, &radius), KRT_OK) << h;
        // The point (radius, h) lies on the ball of centre (0, 5) within the chord tolerance.
        EXPECT_NEAR(std::hypot(radius, h - 5.0), 5.0, TOOL_CREATE_CHORD_TOL) << h;
    }
}

// ---- Outlines from a trace ----

const std::vector<ProfilePoint> kStepScaled = {{-5.0 / 3, 40.0 / 3, F, -0.8320502943378437, 0.5547001962252291},
                                               {-5, 25.0 / 3, 0, -0.8320502943378437, 0.5547001962252291},
                                               {-5, 25.0 / 3, 0, -1, 0},
                                               {-5, 0, 0, -1, 0},
                                               {-5, 0, 0, 0, -1},
                                               {0, 0, 0, 0, -1}};

TEST(ToolProfileFromTrace, ScalesTheOutlineToTheRadius)
{
    OwnedTrace outline(stepOutline());
    Profiles p;
    // The widest point of the drawing, 3, is brought to radius 5, so heights grow by 5/3 as well:
    // the top (1, 8) becomes (-5/3, 40/3). The sloping edge climbs 5 while it goes in by 10/3,
    // which gives its normal (-0.832, 0.555).
    ASSERT_EQ(TOOLProfileFromTrace(kProfileTol, 5, 50, outline.t, &p.stroked, &p.exact), KRT_OK);
    expectProfile(p.stroked, join(topAt(5.0 / 3), kStepScaled));
    // The exact profile is the outline as the user drew it.
    const std::vector<Point3> exact = positionsOf(p.exact);
    // Four points as drawn, neither scaled nor doubled at the corners, unlike the stroked profile
    // above.
    ASSERT_EQ(exact.size(), 4u);
    expectPoint(exact[3], 1, 8, 0);

    // A cutter shorter than its outline gets a neck to twice the outline's height.
    Profiles shortTool;
    // The total length of 10 lies below the scaled top of the outline at 40/3, so the neck ends at
    // 80/3, and this cutter is longer than was asked for.
    ASSERT_EQ(TOOLProfileFromTrace(kProfileTol, 5, 10, outline.t, &shortTool.stroked, &shortTool.exact), KRT_OK);
    expectProfile(shortTool.stroked, join(topAt(5.0 / 3, 80.0 / 3), kStepScaled));
}

TEST(ToolProfileFromTrace, GivesOneOutlineWhereverAndHoweverItIsDrawn)
{
    struct Drawing {
        const char* name;
        std::vector<TP> points;
    };
    // The same shape drawn in another plane, in another place or from the top down. The moved
    // drawing shows that the axis passes through the tip of the outline and not through x = 0: its
    // tip is at x = 10, yet its radius is still 3.
    const std::vector<Drawing> drawings = {
        {"in XZ", {{0, 0, 0}, {3, 0, 0}, {3, 0, 5}, {1, 0, 8}}},
        {"moved", {{10, -4, 7}, {13, -4, 7}, {13, 1, 7}, {11, 4, 7}}},
        {"top down", {{1, 8, 0}, {3, 5, 0}, {3, 0, 0}, {0, 0, 0}}},
        {"in XZ top down", {{1, 0, 8}, {3, 0, 5}, {3, 0, 0}, {0, 0, 0}}},
    };
    for (const Drawing& d : drawings) {
        SCOPED_TRACE(d.name);
        OwnedTrace outline(d.points);
        Profiles p;
        ASSERT_EQ(TOOLProfileFromTrace(kProfileTol, 5, 50, outline.t, &p.stroked, &p.exact), KRT_OK);
        expectProfile(p.stroked, join(topAt(5.0 / 3), kStepScaled));
        // The exact profile keeps the user's points, turned to run upward.
        const std::vector<Point3> exact = positionsOf(p.exact);
        ASSERT_EQ(exact.size(), d.points.size());
        // Equality is allowed because the drawings in XZ have the same y at all their points.
        EXPECT_LE(exact.front().y, exact.back().y);
    }
}

// The slope from (3, 5) in to the axis is left out of the stroked profile. The wall ends the
// flutes at its scaled height of 25/3, and the shank goes on at the full radius of 5.
TEST(ToolProfileFromTrace, DropsATopOnTheAxis)
{
    OwnedTrace outline({{0, 0, 0}, {3, 0, 0}, {3, 5, 0}, {0, 8, 0}});
    Profiles p;
    ASSERT_EQ(TOOLProfileFromTrace(kProfileTol, 5, 50, outline.t, &p.stroked, &p.exact), KRT_OK);
    expectProfile(p.stroked,
                  join(topAt(5), {{-5, 25.0 / 3, F, -1, 0}, {-5, 0, 0, -1, 0}, {-5, 0, 0, 0, -1}, {0, 0, 0, 0, -1}}));
    // The stored outline keeps every point, so that reading it back builds the same cutter.
    EXPECT_EQ(LSTCount(p.exact), 4);
}

TEST(ToolProfileFromTrace, StrokesItsArcsWithOutwardNormals)
{
    // A wall up to 2, then a quarter circle about (1, 2) bulging out to (1, 4).
    OwnedTrace outline({{0, 0, 0}, {3, 0, 0}, {3, 2, 0}, {1 + 2 * kRoot2, 2 + 2 * kRoot2, 0, true}, {1, 4, 0}});
    Profiles p;
    ASSERT_EQ(TOOLProfileFromTrace(kProfileTol, 5, 50, outline.t, &p.stroked, &p.exact), KRT_OK);
    // Scaled by 5/3 the arc is centred at (-5/3, 10/3) with radius 10/3.
    const Point3 centre{-5.0 / 3, 0, 10.0 / 3};
    int onArc = 0;
    for (RNode* node : nodesOf(p.stroked)) {
        const TracePt* pt = TRACEPointOf(node);
        // No arc marks may remain, since a stroked profile is made of straight pieces only.
        EXPECT_EQ(pt->flags & M, 0);
        // Picks the points between the start of the arc at height 10/3 and the top of the shank at
        // 50, leaving out the wall, the bottom and the top itself.
        if (pt->pos.z > 10.0 / 3 + 1e-9 && pt->pos.z < 50 - 1e-9) {
            ++onArc;
            EXPECT_NEAR(distXZ(pt->pos, centre), 10.0 / 3, 1e-9);
            // Outward: away from the centre of this convex arc.
            const double along = (pt->pos.x - centre.x) * pt->normal.x + (pt->pos.z - centre.z) * pt->normal.z;
            // For a normal of length 1 this product equals the radius only if the normal points
            // straight away from the centre; one pointing inward would give -10/3.
            EXPECT_NEAR(along, 10.0 / 3, 1e-9);
        }
    }
    // Makes sure that the checks in the loop ran at all. A quarter circle of radius 10/3 needs
    // about 32 chords to stay within 0.001, so the limit is met with room to spare.
    EXPECT_GT(onArc, 10);
}

TEST(ToolProfileFromTrace, RefusesOutlinesWithoutAPlaneOrWidth)
{
    struct Case {
        const char* name;
        std::vector<TP> points;
    };
    // A usable outline lies in a plane that holds both x and the height. The first drawing bends
    // out of its plane with its last point, the second has no extent in x, and the third leans
    // with z equal to x. The last two have no point away from the axis, so no scale could bring
    // them to the radius.
    const std::vector<Case> cases = {
        {"not planar", {{0, 0, 0}, {3, 0, 0}, {3, 5, 0}, {1, 8, 2}}},
        {"plane across x", {{4, 0, 0}, {4, 3, 0}, {4, 3, 5}, {4, 1, 8}}},
        {"tilted plane", {{0, 0, 0}, {3, 0, 3}, {3, 5, 3}, {1, 8, 1}}},
        {"no width", {{2, 0, 0}, {2, 5, 0}}},
        {"one point", {{2, 0, 0}}},
    };
    for (const Case& c : cases) {
        OwnedTrace outline(c.points);
        Profiles p;
        EXPECT_EQ(TOOLProfileFromTrace(kProfileTol, 5, 50, outline.t, &p.stroked, &p.exact), KRT_ERR_OPEN) << c.name;
        EXPECT_EQ(p.stroked, nullptr) << c.name;
        EXPECT_EQ(p.exact, nullptr) << c.name;
    }
    Profiles none;
    // A missing trace has its own status, KRT_ERR_EMPTY, apart from the KRT_ERR_OPEN of a trace
    // that cannot be used.
    EXPECT_EQ(TOOLProfileFromTrace(kProfileTol, 5, 50, nullptr, &none.stroked, &none.exact), KRT_ERR_EMPTY);
}

// A stroke of more segments than one arc may take is cut into pieces, so that large cutters keep the tolerance too.
TEST(ToolProfile, LargeArcsKeepTheChordTolerance)
{
    Profiles ball;
    // At a radius of 60 one chord within 0.001 spans only about 0.0115 radians, so this quarter
    // circle takes about 136 of them.
    ASSERT_EQ(TOOLProfileBall(kProfileTol, 60, 60, 60, 0, 100, 150, &ball.stroked, &ball.exact), KRT_OK);
    expectStrokedWithin(ball.exact, ball.stroked, kProfileTol);
    Profiles recessed;
    // The recessed corner of 25 is a half circle and needs still more, about 176 chords.
    ASSERT_EQ(TOOLProfileBull(kProfileTol, 1, 60, 25, 60, 60, 0, 100, 150, &recessed.stroked, &recessed.exact), KRT_OK);
    expectStrokedWithin(recessed.exact, recessed.stroked, kProfileTol);
}

TEST(ToolProfile, EveryCuttersStrokedProfileFollowsItsExactOne)
{
    OwnedTrace outline(stepOutline());
    for (const TypedArgs& c : everyTypeArgs(outline.t)) {
        if (c.expectedType == TOOL_FROM_TRACE) continue; // its exact profile is the user's drawing
        SCOPED_TRACE(c.name);
        OwnedTool tool;
        ASSERT_EQ(createTool(c.args, &tool.t), KRT_OK);
        // Both outlines must exist before they are compared, since the comparison reads them.
        ASSERT_NE(tool.t->strokedProfile, nullptr);
        ASSERT_NE(tool.t->exactProfile, nullptr);
        expectStrokedWithin(tool.t->exactProfile, tool.t->strokedProfile, TOOL_CREATE_CHORD_TOL);
        // Every outline runs from the top of the shank on the axis down to the tip on the axis.
        const std::vector<Point3> pts = positionsOf(tool.t->strokedProfile);
        expectPoint(pts.front(), 0, 0, tool.t->totalLength);
        // Only the distance from the axis is checked, because a recessed cutter ends on the axis
        // above height zero, as the recessed flat does at (0, 3).
        EXPECT_NEAR(pts.back().x, 0.0, 1e-12);
    }
}

} // namespace
