/*
 * Checks axis-aligned boxes, stored as three low values followed by three high ones, and an
 * overlap test for two boxes turned against each other. Building, growing, union, containment and
 * transformation are compared with worked values, mostly without tolerance, so a change in the
 * order of arithmetic can fail a test. The ray test and the turned-box test are also run on random
 * input against separate reference versions written here. Those loops skip cases too close to a
 * threshold and then require a minimum number of compared ones. Random seeds are fixed, so a
 * failure repeats.
 */
#include "kernel/foundation/box.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>

#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

Box cube(double lo, double hi) { return makeBox(lo, lo, lo, hi, hi, hi); }

// With the default tolerance of zero the six values must match exactly.
void expectBox(const Box& got, const Box& want, double tol = 0.0)
{
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(got.v[i], want.v[i], tol) << "value " << i;
}

TEST(Box, EmptySetAndGrow)
{
    Box b;
    // An empty box has its lows at the largest double and its highs at the lowest, so the first
    // point added replaces all six.
    BOXInit(&b);
    EXPECT_EQ(BOXIsSet(&b), 0);
    EXPECT_EQ(b.v[0], DBL_MAX);
    EXPECT_EQ(b.v[5], -DBL_MAX);
    const Point3 p{1.5, -2, 0.25};
    BOXAddPoint(&p, &b);
    EXPECT_EQ(BOXIsSet(&b), 1);
    expectBox(b, makeBox(1.5, -2, 0.25, 1.5, -2, 0.25));
    // The box is a single point here, so a margin of 0.5 on both sides makes each extent 1.
    BOXGrow(&b, 0.5);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(b.v[i + 3] - b.v[i], 1.0);
    // Margins apply per axis and may be negative: x widens from 1..2 to 0..3, while z shrinks from
    // -0.25..0.75 to 0..0.5.
    const Point3 margins{1, 0, -0.25};
    BOXGrowXYZ(&b, &margins);
    expectBox(b, makeBox(0, -2.5, 0, 3, -1.5, 0.5));
    Box copy;
    BOXCopy(&b, &copy);
    expectBox(copy, b);
}

TEST(Box, PartlySetIsNotSet)
{
    Box b;
    BOXInit(&b);
    b.v[0] = 0;
    b.v[3] = 1;
    b.v[1] = 0;
    b.v[4] = 1;
    EXPECT_EQ(BOXIsSet(&b), 0);
    // Now z has a low but no high, so the box still counts as unset. The last assignment makes z
    // flat at 0, and zero thickness is enough to be set.
    b.v[2] = 0;
    EXPECT_EQ(BOXIsSet(&b), 0);
    b.v[5] = 0;
    EXPECT_EQ(BOXIsSet(&b), 1);
}

TEST(Box, AddPointsAtMillimetreAndSubMillimetreScale)
{
    // The bounds come from different points, and as no arithmetic is needed the result must hold
    // the given coordinates exactly, the tiny ones included.
    const Point3 mm[] = {{250.0, -12.7, 3.0}, {-0.0004, 120.5, 0.0002}, {17.0, 0.0, -30.0}};
    Box b;
    BOXInit(&b);
    for (const Point3& p : mm) BOXAddPoint(&p, &b);
    expectBox(b, makeBox(-0.0004, -12.7, -30.0, 250.0, 120.5, 3.0));
    int in = 0;
    for (const Point3& p : mm) {
        BOXContainsPoint(&p, &b, &in);
        EXPECT_EQ(in, 1);
    }
}

TEST(Box, Union)
{
    Box empty, a = makeBox(0, 0, 0, 1, 1, 1), b = makeBox(-1, 0.5, 0.2, 0.5, 2, 0.8), out;
    BOXInit(&empty);
    // The extreme values of an empty box lose every comparison, so a union with it returns the
    // other box.
    BOXUnion(&empty, &b, &out);
    expectBox(out, b);
    // The output is the first input here and the second input below, so a union must work in place
    // on either side.
    BOXUnion(&a, &b, &a);
    expectBox(a, makeBox(-1, 0, 0, 1, 2, 1));
    Box c = makeBox(5, 5, 5, 6, 6, 6);
    BOXUnion(&a, &c, &c);
    expectBox(c, makeBox(-1, 0, 0, 6, 6, 6));
}

TEST(Box, OverlapIsInclusive)
{
    const Box unit = cube(0, 1);
    struct Row {
        Box other;
        int overlap, overlapXY;
    };
    const Row rows[] = {
        {makeBox(1, 0, 0, 2, 1, 1), 1, 1},                                                      // shares a face
        {makeBox(1, 1, 1, 2, 2, 2), 1, 1},                                                      // shares a corner
        {makeBox(1.000001, 0, 0, 2, 1, 1), 0, 0},    {makeBox(0.2, 0.2, 5, 0.8, 0.8, 6), 0, 1}, // apart in z only
        {makeBox(-1, -1, -1, 2, 2, 2), 1, 1},                                                   // encloses
        {makeBox(0.4, -3, 0.4, 0.6, -2, 0.6), 0, 0},
    };
    for (const Row& r : rows) {
        // Seeds of -1 make an output that was never written fail the comparison.
        int o = -1, oxy = -1, back = -1;
        BOXOverlap(&unit, &r.other, &o);
        BOXOverlapXY(&unit, &r.other, &oxy);
        // Overlap must not depend on which box comes first.
        BOXOverlap(&r.other, &unit, &back);
        EXPECT_EQ(o, r.overlap);
        EXPECT_EQ(back, r.overlap);
        EXPECT_EQ(oxy, r.overlapXY);
    }
}

TEST(Box, ContainsPoint)
{
    const Box b = makeBox(0, 0, 0, 25.4, 12.7, 1);
    struct Row {
        Point3 p;
        int in, inXY;
    };
    // Faces and corners belong to the box, and there is no tolerance: a point 1e-12 below zero is
    // outside. Rows that differ between the two results are off in z alone.
    const Row rows[] = {
        {{0, 0, 0}, 1, 1},           {{25.4, 12.7, 1}, 1, 1}, {{10, 5, 0.5}, 1, 1},
        {{25.400001, 5, 0.5}, 0, 0}, {{10, 5, 1.5}, 0, 1},    {{-1e-12, 5, 0.5}, 0, 0},
    };
    for (const Row& r : rows) {
        int in = -1, inXY = -1;
        BOXContainsPoint(&r.p, &b, &in);
        const double xy[2] = {r.p.x, r.p.y};
        BOXContainsPointXY(xy, &b, &inXY);
        EXPECT_EQ(in, r.in);
        EXPECT_EQ(inXY, r.inXY);
    }
    // a degenerate box (min above max) contains nothing
    const Box flipped = makeBox(1, 1, 1, 0, 0, 0);
    const Point3 mid{0.5, 0.5, 0.5};
    int in = -1;
    BOXContainsPoint(&mid, &flipped, &in);
    EXPECT_EQ(in, 0);
}

TEST(Box, InsideFollowsCentreAndHalfSizeArithmetic)
{
    struct Row {
        Box inner, outer;
        int inside, insideXY;
    };
    // The inner box is rebuilt from its centre and half size before comparing. For 0 to 1 both are
    // 0.5, which is exact, so the box is inside itself; for 0.1 to 0.7 rounding puts it outside.
    // Comparing corners directly would change the second row.
    const Row rows[] = {
        {cube(0, 1), cube(0, 1), 1, 1},
        // the rebuilt low corner is 0.09999999999999998, below 0.1
        {cube(0.1, 0.7), cube(0.1, 0.7), 0, 0},
        {cube(0.2, 0.3), cube(0, 1), 1, 1},
        {makeBox(0.2, 0.2, 0.2, 0.3, 0.3, 1.5), cube(0, 1), 0, 1},
        {makeBox(-0.5, 0.2, 0.2, 0.3, 0.3, 0.3), cube(0, 1), 0, 0},
    };
    for (const Row& r : rows) {
        int in = -1, inXY = -1;
        BOXInside(&r.inner, &r.outer, &in);
        BOXInsideXY(&r.inner, &r.outer, &inXY);
        EXPECT_EQ(in, r.inside);
        EXPECT_EQ(inXY, r.insideXY);
    }
}

TEST(Box, Transform)
{
    const Matrix3 identity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    // Sends (x, y) to (-y, x). The box's y range 0..2 becomes x from -2 to 0, and its x range
    // becomes y from 0 to 1. The shift is added after the turn.
    const Matrix3 quarterZ{{0, -1, 0, 1, 0, 0, 0, 0, 1}};
    const Point3 zero{0, 0, 0}, shift{10, -5, 0.5};
    const Box b = makeBox(0, 0, 0, 1, 2, 3);
    struct Row {
        const Matrix3* m;
        const Point3* t;
        Box expected;
    };
    const Row rows[] = {
        {&identity, &zero, b},
        {&quarterZ, &zero, makeBox(-2, 0, 0, 0, 1, 3)},
        {&identity, &shift, makeBox(10, -5, 0.5, 11, -3, 3.5)},
        {&quarterZ, &shift, makeBox(8, -5, 0.5, 10, -4, 3.5)},
    };
    for (const Row& r : rows) {
        Box out;
        BOXTransform(&b, r.m, r.t, &out);
        expectBox(out, r.expected);
    }
    // in place
    Box same = b;
    // Input and output are one box, so a result written before all inputs are read would spoil the
    // later values.
    BOXTransform(&same, &quarterZ, &zero, &same);
    expectBox(same, makeBox(-2, 0, 0, 0, 1, 3));
    // every transformed corner lies in the result
    const Matrix3 skew{{0.6, -0.8, 0.1, 0.8, 0.6, -0.3, 0.2, 0.1, 1.0}};
    Box out;
    BOXTransform(&b, &skew, &shift, &out);
    for (int c = 0; c < 8; ++c) {
        // The three bits of the counter choose the low or high side on x, y and z, which visits
        // the eight corners.
        const Point3 corner{c & 1 ? 1.0 : 0.0, c & 2 ? 2.0 : 0.0, c & 4 ? 3.0 : 0.0};
        const Point3 image{dot(rowOf(skew, 0), corner) + shift.x, dot(rowOf(skew, 1), corner) + shift.y,
                           dot(rowOf(skew, 2), corner) + shift.z};
        int in = 0;
        BOXContainsPoint(&image, &out, &in);
        EXPECT_EQ(in, 1) << "corner " << c;
    }
}

TEST(Box, RayHitStatedCases)
{
    const Box unit = cube(0, 1);
    struct Row {
        const char* what;
        Point3 origin, dir;
        int hit;
        Point3 point;
    };
    // Directions need not have unit length. The oblique ray reaches x = 0 after half its
    // direction, at y = 0.2 + 0.25 = 0.45 and z = 0.3 + 0.05 = 0.35. An origin inside or on a face
    // is its own hit point.
    const Row rows[] = {
        {"inside", {0.5, 0.5, 0.5}, {1, 0, 0}, 1, {0.5, 0.5, 0.5}},
        {"on a face", {1, 0.5, 0.5}, {1, 0, 0}, 1, {1, 0.5, 0.5}},
        {"pointing away", {-1, -1, -1}, {-1, -1, -1}, 0, {}},
        {"along +x", {-1, 0.5, 0.5}, {1, 0, 0}, 1, {0, 0.5, 0.5}},
        {"diagonal to corner", {-1, -1, -1}, {1, 1, 1}, 1, {0, 0, 0}},
        {"oblique through face", {-1, 0.2, 0.3}, {2, 0.5, 0.1}, 1, {0, 0.45, 0.35}},
        // passes beside the box: rejected although the origin's side on y was left/middle
        {"misses above", {-1, 0.5, 2}, {1, 0, 0}, 0, {}},
        {"misses past max on right side", {2, 3, 0.5}, {-1, -0.5, 0}, 0, {}},
        {"misses on a middle axis", {-1, 0.5, 0.5}, {1, 2, 0}, 0, {}},
        {"parallel outside", {-1, 2, 0.5}, {1, 0, 0}, 0, {}},
    };
    for (const Row& r : rows) {
        int hit = -1;
        // A miss must leave the caller's point alone, which the 42s make visible.
        Point3 p{42, 42, 42};
        BOXRayHit(&unit, &r.origin, &r.dir, &hit, &p);
        EXPECT_EQ(hit, r.hit) << r.what;
        expectNear(p, r.hit ? r.point : Point3{42, 42, 42}, 1e-15, r.what);
    }
    const Box tiny = makeBox(0, 0, 0, 0.001, 0.001, 0.001);
    const Point3 o{-5, 0.0005, 0.0005}, d{1, 0, 0};
    int hit = 0;
    Point3 p;
    BOXRayHit(&tiny, &o, &d, &hit, &p);
    EXPECT_EQ(hit, 1);
    // Zero tolerance: the axes the ray does not move along must keep the origin's values
    // unrounded.
    expectNear(p, {0, 0.0005, 0.0005}, 0);
}

// Reference: the interval (slab) form of the ray-box test, written here.
bool slabHit(const Box& b, const Point3& o, const Point3& d, double* tEntry)
{
    // Starting at zero limits the line to a ray: a box behind the origin gets a negative exit and
    // fails the final comparison, and an origin inside gives entry 0.
    double t0 = 0.0, t1 = INFINITY;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of faces cannot be divided by its direction; it either stays
        // between them or misses.
        if (d[i] == 0.0) {
            if (o[i] < b.v[i] || o[i] > b.v[i + 3]) return false;
            continue;
        }
        double ta = (b.v[i] - o[i]) / d[i], tb = (b.v[i + 3] - o[i]) / d[i];
        // A negative direction meets the high face first, so the two crossings are put in order.
        if (ta > tb) std::swap(ta, tb);
        // The ray is inside the box from its latest entry to its earliest exit, and a hit needs
        // that span not to be reversed.
        t0 = std::fmax(t0, ta);
        t1 = std::fmin(t1, tb);
    }
    *tEntry = t0;
    return t0 <= t1;
}

TEST(Box, RayHitAgreesWithSlabTest)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> pos(-3.0, 4.0), dir(-1.0, 1.0);
    const Box b = makeBox(0, 0.5, -1, 1, 2, 0.25);
    int hits = 0;
    for (int n = 0; n < 4000; ++n) {
        const Point3 o{pos(rng), pos(rng), pos(rng)};
        Point3 d{dir(rng), dir(rng), dir(rng)};
        // One ray in five loses a component, and as 5 and 3 share no factor the zero falls on all
        // three axes in turn.
        if (n % 5 == 0) d[n % 3] = 0.0; // axis-parallel rays too
        double t = 0;
        const bool want = slabHit(b, o, d, &t);
        // skip rays that graze an edge within rounding of either test
        bool grazing = false;
        // The reference is run again on a box shrunk and then grown by 1e-9. If either answer
        // flips, the ray is too close to an edge for two roundings to agree.
        for (double eps : {-1e-9, 1e-9}) {
            const Box g = makeBox(b.v[0] - eps, b.v[1] - eps, b.v[2] - eps, b.v[3] + eps, b.v[4] + eps, b.v[5] + eps);
            double tg;
            grazing |= slabHit(g, o, d, &tg) != want;
        }
        if (grazing) continue;
        int hit = -1;
        Point3 p{};
        BOXRayHit(&b, &o, &d, &hit, &p);
        ASSERT_EQ(hit, want ? 1 : 0) << "ray " << n;
        if (want) {
            ++hits;
            expectNear(p, {o.x + t * d.x, o.y + t * d.y, o.z + t * d.z}, 1e-12);
        }
    }
    // Guards against a loop that passes because hardly any ray hit.
    EXPECT_GT(hits, 100);
}

TEST(Box, OrientedDisjoint)
{
    const Matrix3 identity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    const double c = std::cos(0.6), s = std::sin(0.6);
    const Matrix3 turnedZ{{c, -s, 0, s, c, 0, 0, 0, 1}};
    const Point3 k = unit({1, 1, 1});
    const double ck = std::cos(M_PI / 4), sk = std::sin(M_PI / 4);
    const double t = 1 - ck;
    // The rotation matrix for 45 degrees about the diagonal (1,1,1), written out by rows.
    const Matrix3 turnedDiag{{ck + t * k.x * k.x, t * k.x * k.y - sk * k.z, t * k.x * k.z + sk * k.y,
                              t * k.y * k.x + sk * k.z, ck + t * k.y * k.y, t * k.y * k.z - sk * k.x,
                              t * k.z * k.x - sk * k.y, t * k.z * k.y + sk * k.x, ck + t * k.z * k.z}};
    const Point3 half{0.5, 0.5, 0.5};
    const Point3 rod{0.05, 0.05, 2.0}, slab{2.0, 2.0, 0.05};
    // The position is the second box's centre in the first box's frame. The expected number is 0
    // for overlap, else the first separating axis in the order x, the other box's x, y, z, the
    // other's y and its z.
    struct Row {
        const char* what;
        const Matrix3* r;
        Point3 pos;
        Point3 ha, hb;
        int expected;
    };
    // In the last row the centres are 1.95 apart along the second box's x. The first box's x does
    // not separate them, with about 1.61 against 2.04, but the second's does, with 1.95 against
    // about 1.24, so the answer is 2.
    const Row rows[] = {
        {"close on x", &identity, {0.9, 0, 0}, half, half, 0},
        {"apart on x", &identity, {1.1, 0, 0}, half, half, 1},
        {"apart on y", &identity, {0, 1.1, 0}, half, half, 3},
        {"apart on z", &identity, {0, 0, 1.1}, half, half, 4},
        {"same centre turned", &turnedDiag, {0, 0, 0}, half, half, 0},
        {"same centre turned z", &turnedZ, {0, 0, 0}, rod, slab, 0},
        {"separated on B x",
         &turnedZ,
         {0.75 * c + 1.2 * c, 0.75 * s + 1.2 * s, 0},
         {0.75, 0.75, 0.1},
         {0.2, 2, 0.1},
         2},
    };
    for (const Row& r : rows) EXPECT_EQ(BOXOrientedDisjoint(r.r, &r.pos, &r.ha, &r.hb), r.expected) << r.what;
}

// Reference: the separating-axis test written with explicit axis vectors.
// Returns the first of the fifteen numbered axes that separates, -1 when the
// configuration lies too close to a threshold to compare (the kernel adds a
// small margin to each rotation entry).
int referenceSeparatingAxis(const Point3 bAxes[3], const Point3& t, const Point3& ha, const Point3& hb)
{
    // The work is done in the first box's frame, so its axes are the coordinate axes.
    const Point3 aAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Slot 0 stays unused so that an index equals the axis number.
    Point3 axes[16];
    const int faceOrder[6][2] = {{0, 0}, {1, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}}; // (B?, index) for tests 1..6
    for (int k = 0; k < 6; ++k) axes[k + 1] = faceOrder[k][0] ? bAxes[faceOrder[k][1]] : aAxes[faceOrder[k][1]];
    // Crossing each edge of one box with each of the other fills numbers 7 to 15; the last pair
    // gives 7 + 6 + 2 = 15.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) axes[7 + 3 * i + j] = cross(aAxes[i], bAxes[j]);
    for (int k = 1; k <= 15; ++k) {
        const Point3& l = axes[k];
        if (dot(l, l) < 1e-6) continue; // near-parallel edges: no usable axis
        // The radius is the sum of both boxes' half sizes projected on the axis. Cross products
        // are not made unit length, but distance and radius grow by the same factor, so their
        // comparison holds.
        const double radius = ha.x * std::fabs(dot(aAxes[0], l)) + ha.y * std::fabs(dot(aAxes[1], l)) +
                              ha.z * std::fabs(dot(aAxes[2], l)) + hb.x * std::fabs(dot(bAxes[0], l)) +
                              hb.y * std::fabs(dot(bAxes[1], l)) + hb.z * std::fabs(dot(bAxes[2], l));
        const double distance = std::fabs(dot(t, l));
        if (std::fabs(distance - radius) < 1e-4) return -1;
        // The axes are tried in numbered order and the first one wins, because the test compares
        // the number and not just the verdict.
        if (distance > radius) return k;
    }
    return 0;
}

TEST(Box, OrientedDisjointAgreesWithExplicitAxes)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-1.0, 1.0), size(0.05, 1.5);
    int compared = 0, edgeAxes = 0, overlaps = 0;
    for (int n = 0; n < 5000; ++n) {
        const Point3 k = unit({u(rng), u(rng), u(rng)});
        const double angle = 3.0 * u(rng);
        const Point3 bAxes[3] = {rodrigues({1, 0, 0}, k, angle), rodrigues({0, 1, 0}, k, angle),
                                 rodrigues({0, 0, 1}, k, angle)};
        Matrix3 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r.m[3 * i + j] = bAxes[j][i]; // column j is B's axis j
        const Point3 t{2.5 * u(rng), 2.5 * u(rng), 2.5 * u(rng)};
        const Point3 ha{size(rng), size(rng), size(rng)}, hb{size(rng), size(rng), size(rng)};
        const int want = referenceSeparatingAxis(bAxes, t, ha, hb);
        // Near-ties are left out, since the two tests could rightly differ there.
        if (want < 0) continue;
        ++compared;
        // Counts the cases settled by an edge pair. These are rare, as the six face axes are tried
        // first, so a minimum is required below to show that the edge tests were reached at all.
        edgeAxes += want >= 7;
        overlaps += want == 0;
        ASSERT_EQ(BOXOrientedDisjoint(&r, &t, &ha, &hb), want) << "case " << n;
    }
    EXPECT_GT(compared, 4000);
    EXPECT_GT(edgeAxes, 20);
    EXPECT_GT(overlaps, 100);
}

} // namespace
