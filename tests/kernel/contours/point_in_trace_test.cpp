// The even-odd point-in-trace test: the cases of its retries and pretest,
// points on arcs and on their circles, the all-points-inside test, and a
// comparison with Shapely over random points on regions with lines, arcs,
// circles and holes.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "kernel/contours/point_in_trace.h"
#include "kernel/curves/arc_eval.h"
#include "kernel/curves/trace_box.h"
#include "kernel/foundation/status.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

const double kC = std::cos(0.19198621771937627); // the first ray direction, 11 degrees from x
const double kS = std::sin(0.19198621771937627);
const double kSin45 = std::sqrt(0.5);

const std::vector<TP> kUnitSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
// The square -1..1 whose corner at (1, 1) is the quarter of the unit circle from (1, 0) to (0, 1).
const std::vector<TP> kQuarterArcSquare = {{-1, -1, 0}, {1, -1, 0}, {1, 0, 0},  {kSin45, kSin45, 0, true},
                                           {0, 1, 0},   {-1, 1, 0}, {-1, -1, 0}};
// The circle of radius 1 about the origin as one full-circle element.
const std::vector<TP> kUnitCircle = {{1, 0, 0}, {0, 1, 0, true}, {-1, 0, 0, true}, {1, 0, 0}};

int pointIn(double x, double y, Trace* trace, double z = 0.0)
{
    const Point3 p{x, y, z};
    int result = 7;
    EXPECT_EQ(TRCQPointInTrace(&p, trace, &result), KRT_OK);
    return result;
}

struct PointCase {
    const char* name;
    double x, y;
    int expected;
};

void expectPointCases(const std::vector<TP>& shape, const std::vector<PointCase>& cases)
{
    OwnedTrace t(shape);
    for (const PointCase& c : cases) EXPECT_EQ(pointIn(c.x, c.y, t.t), c.expected) << c.name;
}

} // namespace

TEST(PointInTrace, UnitSquare)
{
    expectPointCases(kUnitSquare, {
                                 {"centre", 0.5, 0.5, 1},
                                 {"right of the box", 2, 0.5, 0},
                                 {"on the bottom edge", 0.5, 0, -1},
                                 {"on a corner", 1, 1, -1},
                                 {"on the closing corner", 0, 0, -1},
                                 {"left of the box by less than 1e-14: the rays find it on the edge", -5e-15, 0.5, -1},
                                 {"left of the box by more than 1e-14", -2e-14, 0.5, 0},
                             });
    OwnedTrace t(kUnitSquare);
    EXPECT_EQ(pointIn(0.5, 0.5, t.t, 7.0), 1) << "z takes no part";
    EXPECT_EQ(pointIn(0.5, 0.5, t.t, -3.0), 1);
}

// On a trace of many lines most lie wholly to one side of the ray and are passed over without a crossing test;
// lines the ray crosses, ends it passes near and lines along the ray must still count. Points just inside and
// just outside the middle of every side of a many-pointed star (so that rays run close past many corners), its
// corners, and the same answers from the call given the box.
TEST(PointInTrace, PointsByEverySideOfAStarOfManyLines)
{
    constexpr int kPoints = 300;
    std::vector<TP> corners;
    for (int k = 0; k <= 2 * kPoints; ++k) {
        const double a = 0.3 + M_PI * (k % (2 * kPoints)) / kPoints, r = k % 2 ? 6.5 : 10.0;
        corners.push_back({40.0 + r * std::cos(a), -25.0 + r * std::sin(a), 0});
    }
    OwnedTrace star(corners);
    Box box{};
    TRACEGetBox(star.t, &box);
    for (int k = 0; k < 2 * kPoints; ++k) {
        const TP& p = corners[k];
        const TP& q = corners[k + 1];
        const double ex = q.x - p.x, ey = q.y - p.y, len = std::hypot(ex, ey);
        // Counter-clockwise: the inside is on the left of each side.
        const double nx = -ey / len, ny = ex / len, mx = (p.x + q.x) / 2, my = (p.y + q.y) / 2;
        for (double d : {1e-3, 1e-6, 1e-9}) {
            SCOPED_TRACE(testing::Message() << "side " << k << ", " << d << " from it");
            EXPECT_EQ(pointIn(mx + d * nx, my + d * ny, star.t), 1);
            EXPECT_EQ(pointIn(mx - d * nx, my - d * ny, star.t), 0);
            const Point3 in{mx + d * nx, my + d * ny, 0}, out{mx - d * nx, my - d * ny, 0};
            int result = 7;
            EXPECT_EQ(TRCQPointInTraceBoxed(&in, star.t, &box, &result), KRT_OK);
            EXPECT_EQ(result, 1);
            EXPECT_EQ(TRCQPointInTraceBoxed(&out, star.t, &box, &result), KRT_OK);
            EXPECT_EQ(result, 0);
        }
        EXPECT_EQ(pointIn(p.x, p.y, star.t), -1) << "corner " << k;
    }
}

TEST(PointInTrace, RaysThroughAVertexOrAlongAnEdgeAreRetried)
{
    const Point3 origin{0, 0, 0};
    const Point3 firstRayEnd{100 * kC, 100 * kS, 0};
    // A reflex vertex exactly on the first ray: the ray touches the outline there without crossing it.
    const Point3 v{3 * kC, 3 * kS, 0};
    const std::vector<TP> notch = {{-1, -1, 0}, {4, -1, 0}, {v.x, v.y, 0}, {4, 3, 0}, {-1, 3, 0}, {-1, -1, 0}};
    // A convex vertex exactly on the first ray.
    const std::vector<TP> kite = {{-1, -1, 0}, {4, -1, 0}, {v.x, v.y, 0}, {-1, 3, 0}, {-1, -1, 0}};
    // A parallelogram whose slanted edges run at 11 degrees, parallel to the first ray.
    const std::vector<TP> slanted = {{0, 0, 0}, {4, 0, 0}, {4 + 2 * kC, 2 * kS, 0}, {2 * kC, 2 * kS, 0}, {0, 0, 0}};
    for (const auto* shape : {&notch, &kite}) {
        OwnedTrace t(*shape);
        EXPECT_EQ(pointIn(0, 0, t.t), 1);
        // The element ending at the vertex marks the first ray degenerate.
        RNode* cursor = nullptr;
        TraceEle ele{};
        TRACENextElement(t.t, &cursor, &ele);
        TRACENextElement(t.t, &cursor, &ele);
        int count = 0, degenerate = 0, result = 0;
        TRCQRayCrossElement(&origin, &firstRayEnd, &ele, &count, &degenerate, &result);
        EXPECT_EQ(degenerate, 1);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(result, 0);
    }
    OwnedTrace p(slanted);
    EXPECT_EQ(pointIn(1, 0.1, p.t), 1);
    EXPECT_EQ(pointIn(-1.5, 0.1, p.t), 0);
    RNode* cursor = nullptr;
    TraceEle ele{};
    TRACENextElement(p.t, &cursor, &ele);
    TRACENextElement(p.t, &cursor, &ele); // (4, 0) to (4 + 2c, 2s), far from the ray from (1, 0.1)
    const Point3 start{1, 0.1, 0}, end{1 + 100 * kC, 0.1 + 100 * kS, 0};
    int count = 0, degenerate = 0, result = 0;
    TRCQRayCrossElement(&start, &end, &ele, &count, &degenerate, &result);
    EXPECT_EQ(degenerate, 1);
}

TEST(PointInTrace, LineExtensionsAndDegenerateTraces)
{
    const std::vector<TP> lShape = {{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}, {0, 0, 0}};
    expectPointCases(lShape, {
                            {"on the extension of the right edge, inside the box", 4, 2, 0},
                            {"on the extension of the inner edge", 2.5, 1.0000001, 0},
                            {"inside the foot", 3, 0.5, 1},
                            {"inside the upright", 0.5, 2.5, 1},
                            {"on the inner corner", 1, 1, -1},
                        });
    OwnedTrace single(std::vector<TP>{{2, 2, 0}});
    EXPECT_EQ(pointIn(2, 2, single.t), 0) << "a one-point trace contains nothing, not even its point";
    EXPECT_EQ(pointIn(5, 5, single.t), 0);

    OwnedTrace empty(nullptr);
    ASSERT_EQ(LSTCreate(sizeof(TracePt), &empty.t), KRT_OK);
    EXPECT_EQ(pointIn(0, 0, empty.t), 0);
    int result = 5;
    const Point3 p{0, 0, 0};
    EXPECT_EQ(TRCQPointInTrace(&p, nullptr, &result), KRT_ERR_EMPTY);
    EXPECT_EQ(result, 0);
}

TEST(PointInTrace, CirclesAndArcs)
{
    expectPointCases(kUnitCircle, {
                                 {"centre", 0, 0, 1},
                                 {"inside", 0.5, 0.5, 1},
                                 {"on the circle at its start", 1, 0, -1},
                                 {"on the circle", 0, -1, -1},
                                 {"outside", 2, 0, 0},
                                 {"outside near the circle, inside the box", 0.75, 0.75, 0},
                             });
    expectPointCases(kQuarterArcSquare, {
                                       {"on the arc's circle but off the arc, inside the square", -0.8, 0.6, 1},
                                       {"on the arc's circle, below the square's bottom edge: inside", 0.6, -0.8, 1},
                                       {"on the arc", 0.6, 0.8, -1},
                                       {"outside the arc, inside the box", 0.9, 0.9, 0},
                                       {"inside the arc", 0.65, 0.65, 1},
                                       {"at the arc's end", 1, 0, -1},
                                   });
    // Rays through the joint (0, 2) of two half circles of the circle of radius 2.5 about (0, -0.5).
    const std::vector<TP> halves = {{0, -3, 0}, {2.5, -0.5, 0, true}, {0, 2, 0}, {-2.5, -0.5, 0, true}, {0, -3, 0}};
    OwnedTrace h(halves);
    for (double back : {3.0, 0.5}) {
        const double px = -back * kC, py = 2 - back * kS; // the first ray from here passes through the joint
        EXPECT_EQ(pointIn(px, py, h.t), std::hypot(px, py + 0.5) < 2.5 ? 1 : 0) << back;
        RNode* cursor = nullptr;
        TraceEle ele{};
        TRACENextElement(h.t, &cursor, &ele); // the right half, ending at the joint
        const Point3 start{px, py, 0}, end{px + 100 * kC, py + 100 * kS, 0};
        int count = 0, degenerate = 0, result = 0;
        TRCQRayCrossElement(&start, &end, &ele, &count, &degenerate, &result);
        EXPECT_EQ(degenerate, 1) << "the ray through the joint of two arcs is retried";
    }
}

TEST(PointInTrace, AllPointsInside)
{
    const Csys identity{{0, 0, 0}, {{1, 0, 0, 0, 1, 0, 0, 0, 1}}};
    const std::vector<TP> square = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}};
    struct Case {
        const char* name;
        std::vector<TP> b;
        int expected;
    };
    const std::vector<Case> cases = {
        {"a copy of the square lies on it", square, 1},
        {"a smaller square", {{1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 1, 0}}, 1},
        {"one vertex outside", {{1, 1, 0}, {5, 1, 0}, {3, 3, 0}}, 0},
        {"only the last point outside", {{1, 1, 0}, {3, 1, 0}, {6, 3, 0}}, 0},
        {"an arc bulging out between inside ends", {{1, 3, 0}, {2, 4.5, 0, true}, {3, 3, 0}}, 0},
        {"an arc staying inside", {{1, 3, 0}, {2, 3.5, 0, true}, {3, 3, 0}}, 1},
        {"a circle crossing the edge", {{3, 2, 0}, {2, 3.2, 0, true}, {1, 2, 0, true}, {3, 2, 0}}, 1},
        {"a circle reaching out", {{3, 2, 0}, {2, 4.5, 0, true}, {1, 2, 0, true}, {3, 2, 0}}, 0},
        {"a point inside", {{2, 2, 0}}, 1},
        {"a point outside", {{5, 2, 0}}, 0},
    };
    OwnedTrace a(square);
    for (const Case& c : cases) {
        OwnedTrace b(c.b);
        int flag = 7;
        ASSERT_EQ(TRCQAllPointsInside(&identity, a.t, b.t, &flag), KRT_OK) << c.name;
        EXPECT_EQ(flag, c.expected) << c.name;
    }
    // In a rotated and moved frame the answer is the same, and both traces come back where they were.
    const double r = std::sqrt(0.5);
    const Csys turned{{10, -3, 2}, {{r, r, 0, -r, r, 0, 0, 0, 1}}};
    OwnedTrace b(cases[4].b);
    int flag = 7;
    ASSERT_EQ(TRCQAllPointsInside(&turned, a.t, b.t, &flag), KRT_OK);
    EXPECT_EQ(flag, 0);
    const std::vector<Point3> back = positionsOf(b.t);
    for (size_t i = 0; i < back.size(); ++i) expectPoint(back[i], cases[4].b[i].x, cases[4].b[i].y, 0, 1e-12);
    ASSERT_EQ(TRCQAllPointsInside(&turned, a.t, a.t, &flag), KRT_OK);
    EXPECT_EQ(flag, 1);
    const std::vector<Point3> aBack = positionsOf(a.t);
    for (size_t i = 0; i < aBack.size(); ++i) expectPoint(aBack[i], square[i].x, square[i].y, 0, 1e-12);
    EXPECT_EQ(TRCQAllPointsInside(&identity, nullptr, a.t, &flag), KRT_ERR_EMPTY);
    EXPECT_EQ(TRCQAllPointsInside(&identity, a.t, nullptr, &flag), KRT_ERR_EMPTY);
}

namespace {

// A region: its outline and its holes, each a trace of lines, arcs and circles.
struct ShapelyRegion {
    const char* name;
    std::vector<std::vector<TP>> rings;
};

// The region's answer from the kernel: inside its outline (or on it) and outside every hole.
int regionAnswer(const std::vector<Trace*>& traces, const Point3& p)
{
    int result = 0;
    TRCQPointInTrace(&p, traces[0], &result);
    if (result != 1) return result;
    for (size_t i = 1; i < traces.size(); ++i) {
        TRCQPointInTrace(&p, traces[i], &result);
        if (result != 0) return result == 1 ? 0 : -1;
    }
    return 1;
}

// The outline stroked finely: arcs and circles at 720 points, evaluated on the elements themselves.
std::vector<Point3> stroked(Trace* trace)
{
    std::vector<Point3> out{TRACEPointOf(trace->head)->pos};
    RNode* cursor = nullptr;
    TraceEle ele{};
    while (TRACENextElement(trace, &cursor, &ele)) {
        if (ele.kind == TELE_LINE) {
            out.push_back(ele.pts[1]->pos);
            continue;
        }
        const int kind = ele.kind == TELE_ARC ? ARC_KIND_ARC : ARC_KIND_CIRCLE;
        for (int i = 1; i <= 720; ++i) {
            Point3 p{}, tangent{};
            EXPECT_EQ(ARCEvalPointTangent(kind, &ele.pts[0]->pos, &ele.pts[1]->pos, &ele.pts[2]->pos, i / 720.0, &p,
                                          &tangent),
                      KRT_OK);
            out.push_back(p);
        }
    }
    return out;
}

struct ShapelyAnswer {
    int inside;
    double distance;
};

// Shapely's containment and boundary distance of each point; false (with the reason) when it cannot run.
bool shapelyPointsInRings(const std::vector<std::vector<Point3>>& rings, const std::vector<Point3>& points,
                std::vector<ShapelyAnswer>* out, std::string* why)
{
    std::string path = ::testing::TempDir() + "kestrova_region_XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) {
        *why = "no temporary file";
        return false;
    }
    FILE* f = fdopen(fd, "w");
    for (const auto& ring : rings) {
        std::fprintf(f, "R");
        for (const Point3& p : ring) std::fprintf(f, " %.17g %.17g", p.x, p.y);
        std::fprintf(f, "\n");
    }
    for (const Point3& p : points) std::fprintf(f, "P %.17g %.17g\n", p.x, p.y);
    std::fclose(f);
    const std::string cmd = "/usr/bin/python3 " KESTROVA_TEST_TOOLS "/point_in_polygon.py " + path + " 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    char line[1024] = {0};
    out->clear();
    while (pipe && std::fgets(line, sizeof line, pipe)) {
        ShapelyAnswer a{};
        if (std::sscanf(line, "%d %lf", &a.inside, &a.distance) != 2) break;
        out->push_back(a);
    }
    const int rc = pipe ? pclose(pipe) : -1;
    std::remove(path.c_str());
    if (!WIFEXITED(rc) || WEXITSTATUS(rc) != 0 || out->size() != points.size()) {
        *why = std::string("python3 with shapely is not available: ") + line;
        return false;
    }
    return true;
}

std::vector<TP> reversedRing(std::vector<TP> points) { return {points.rbegin(), points.rend()}; }

const double kQ = 1 - kSin45; // offset of a rounded corner's arc middle from the corner's square

std::vector<ShapelyRegion> regions()
{
    return {
        {"square with a quarter-arc corner", {kQuarterArcSquare}},
        {"rounded plate with a circle, a triangle and a lens as holes",
         {{{1, 0, 0},
           {9, 0, 0},
           {9 + kSin45, kQ, 0, true},
           {10, 1, 0},
           {10, 5, 0},
           {9 + kSin45, 5 + kSin45, 0, true},
           {9, 6, 0},
           {1, 6, 0},
           {kQ, 5 + kSin45, 0, true},
           {0, 5, 0},
           {0, 1, 0},
           {kQ, kQ, 0, true},
           {1, 0, 0}},
          {{4.2, 3, 0}, {3, 4.2, 0, true}, {1.8, 3, 0, true}, {4.2, 3, 0}},
          {{6, 1.5, 0}, {8.5, 1.5, 0}, {7, 3.8, 0}, {6, 1.5, 0}},
          {{6.5, 4.6, 0}, {7.5, 5.3, 0, true}, {8.5, 4.6, 0}, {7.5, 4.15, 0, true}, {6.5, 4.6, 0}}}},
        {"half disc with a dent, clockwise",
         {reversedRing({{-2, 0, 0}, {-1, 0, 0}, {0, 1, 0, true}, {1, 0, 0}, {2, 0, 0}, {0, 2, 0, true}, {-2, 0, 0}})}},
        {"ring of two circles",
         {{{2, 0, 0}, {0, 2, 0, true}, {-2, 0, 0, true}, {2, 0, 0}},
          {{0, 1, 0}, {-1, 0, 0, true}, {0, -1, 0, true}, {0, 1, 0}}}},
        {"zigzag with an arc edge",
         {{{0, 0, 0}, {2, 2, 0}, {4, 0, 0}, {6, 2, 0}, {6, 4, 0}, {3, 5.5, 0, true}, {0, 4, 0}, {0, 0, 0}}}},
    };
}

} // namespace

TEST(PointInTraceShapely, RandomPointsAgreeAwayFromTheBoundary)
{
    std::mt19937 rng(20261214);
    int compared = 0;
    for (const ShapelyRegion& region : regions()) {
        OwnedList owned;
        std::vector<std::vector<Point3>> rings;
        for (const auto& ring : region.rings) {
            owned.add(makeTrace(ring));
            rings.push_back(stroked(owned.first->prev->trace));
        }
        const std::vector<Trace*> traces = tracesOf(owned.first);
        double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
        for (const Point3& p : rings[0]) {
            lo[0] = std::min(lo[0], p.x), lo[1] = std::min(lo[1], p.y);
            hi[0] = std::max(hi[0], p.x), hi[1] = std::max(hi[1], p.y);
        }
        std::uniform_real_distribution<double> rx(lo[0] - 0.5, hi[0] + 0.5), ry(lo[1] - 0.5, hi[1] + 0.5);
        std::vector<Point3> points = {{-0.8, 0.6, 0}, {0.6, -0.8, 0}};
        for (int i = 0; i < 300; ++i) points.push_back({rx(rng), ry(rng), 0});
        std::vector<ShapelyAnswer> answers;
        std::string why;
        if (!shapelyPointsInRings(rings, points, &answers, &why)) GTEST_SKIP() << why;
        for (size_t i = 0; i < points.size(); ++i) {
            if (answers[i].distance < 1e-3) continue; // the stroked outline differs from the arcs by far less
            ++compared;
            EXPECT_EQ(regionAnswer(traces, points[i]), answers[i].inside)
                << region.name << " at (" << points[i].x << ", " << points[i].y << ")";
        }
    }
    EXPECT_GT(compared, 1400);
}

namespace {

// A closed outline along the edges of a lattice of unit cells, ragged as a traced picture's: a random walk of
// steps of whole cells around (cx, cy), turned into its corners.
std::vector<TP> raggedOutline(std::mt19937& rng, double cx, double cy, int steps)
{
    std::vector<TP> corners;
    std::uniform_int_distribution<int> wobble(-1, 1);
    for (int k = 0; k < steps; ++k) {
        const double a = 2 * M_PI * k / steps;
        const double r = 20.0 + wobble(rng);
        corners.push_back({cx + std::round(r * std::cos(a)), cy + std::round(r * std::sin(a)), 0});
        const TP& p = corners.back();
        corners.push_back({k % 2 ? p.x : cx + std::round(r * std::cos(a + M_PI / steps)),
                           k % 2 ? cy + std::round(r * std::sin(a + M_PI / steps)) : p.y, 0});
    }
    corners.push_back(corners.front());
    return corners;
}

} // namespace

// The call through an index of the trace's elements answers as the walk over every element does, point for point:
// on a ragged lattice outline (points on its corners and sides, rays through its corners and along its lines), far
// from the origin, on a star of many lines, and on a trace holding an arc and a line along the first ray.
TEST(PointInTrace, IndexedCallsAnswerAsTheWalk)
{
    std::mt19937 rng(7);
    std::vector<std::vector<TP>> traces;
    traces.push_back(raggedOutline(rng, 0.0, 0.0, 200));
    traces.push_back(raggedOutline(rng, 1e6, -3e6, 150));
    std::vector<TP> star;
    for (int k = 0; k <= 400; ++k) {
        const double a = 0.3 + M_PI * (k % 400) / 200, r = k % 2 ? 6.5 : 10.0;
        star.push_back({40.0 + r * std::cos(a), -25.0 + r * std::sin(a), 0});
    }
    traces.push_back(star);
    // An arc (its middle point flagged) and a line along the first ray, among short lines.
    std::vector<TP> mixed{{0, 0, 0}, {5, -3, 0, true}, {10, 0, 0}, {10, 4, 0}, {10 - 8 * kC, 4 - 8 * kS, 0}};
    for (int k = 0; k < 30; ++k) mixed.push_back({2.0 - 0.05 * k, 4.0 + (k % 2) * 0.3, 0});
    mixed.push_back({0, 0, 0});
    traces.push_back(mixed);
    int decided[3] = {0, 0, 0};
    for (const std::vector<TP>& corners : traces) {
        OwnedTrace trace(corners);
        Box box{};
        TRACEGetBox(trace.t, &box);
        TraceRayIndex* index = nullptr;
        ASSERT_EQ(TRCQRayIndexBuild(trace.t, &box, &index), KRT_OK);
        std::vector<Point3> points;
        std::uniform_real_distribution<double> u(0.0, 1.0);
        for (int k = 0; k < 1500; ++k)
            points.push_back({box.v[0] + (box.v[3] - box.v[0]) * (1.2 * u(rng) - 0.1),
                              box.v[1] + (box.v[4] - box.v[1]) * (1.2 * u(rng) - 0.1), 0});
        for (size_t k = 0; k + 1 < corners.size(); ++k) {
            const TP& p = corners[k];
            const TP& q = corners[k + 1];
            points.push_back({p.x, p.y, 0});                                // on a corner
            points.push_back({(p.x + q.x) / 2, (p.y + q.y) / 2, 0});        // on a side
            points.push_back({p.x - 3.5 * kC, p.y - 3.5 * kS, 0});          // the first ray through a corner
            points.push_back({(p.x + q.x) / 2 + 1e-9, (p.y + q.y) / 2, 0}); // beside a side
        }
        for (const Point3& p : points) {
            int walked = 9, indexed = 8;
            ASSERT_EQ(TRCQPointInTraceBoxed(&p, trace.t, &box, &walked), KRT_OK);
            ASSERT_EQ(TRCQPointInTraceIndexed(&p, trace.t, &box, index, &indexed), KRT_OK);
            ASSERT_EQ(indexed, walked) << "point " << p.x << ", " << p.y;
            ++decided[walked + 1];
        }
        TRCQRayIndexFree(&index);
        EXPECT_EQ(index, nullptr);
    }
    EXPECT_GT(decided[0], 500);  // on a trace
    EXPECT_GT(decided[1], 1000); // outside
    EXPECT_GT(decided[2], 1000); // inside
    // A box that is not finite gets no index; the call without one walks the trace.
    OwnedTrace square({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}});
    Box wild{{0, 0, 0, INFINITY, 1, 0}};
    TraceRayIndex* none = nullptr;
    EXPECT_EQ(TRCQRayIndexBuild(square.t, &wild, &none), KRT_ERR_ARG);
    EXPECT_EQ(none, nullptr);
    const Point3 inside{0.6, 0.3, 0};
    Box box{};
    TRACEGetBox(square.t, &box);
    int result = 5;
    EXPECT_EQ(TRCQPointInTraceIndexed(&inside, square.t, &box, nullptr, &result), KRT_OK);
    EXPECT_EQ(result, 1);
}
