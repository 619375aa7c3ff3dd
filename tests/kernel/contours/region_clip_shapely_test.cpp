// Clipping traces by a region with islands, checked against Shapely's
// intersection of the same paths, arcs stroked finely for Shapely.

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/contours/chain_clip.h"
#include "kernel/curves/intersections.h"
#include "kernel/contours/region_clip.h"
#include "kernel/curves/trace_measure.h"
#include "tests/kernel/contours/region_fixture.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// The square (0,0)-(20,20) with a circular island of radius 3 about (10,10)
// and a square island (14,2)-(18,6).
struct TwoIslands {
    OwnedTrace outer{makeRectangle(0, 0, 20, 20)};
    OwnedTrace circle{makeCircle(10, 10, 3)};
    OwnedTrace box{makeRectangle(14, 2, 18, 6)};
    Loop* loop = makeLoop(outer.t);
    ElemArray* found = nullptr;
    TwoIslands()
    {
        Loop* first = makeLoop(circle.t);
        Loop* second = makeLoop(box.t);
        LSTNodeAppend(second, &first);
        loop->innerloops = first;
        ARRCreate(sizeof(Intersection), 10, 10, &found);
    }
    TwoIslands(const TwoIslands&) = delete;
    TwoIslands& operator=(const TwoIslands&) = delete;
    ~TwoIslands()
    {
        freeLoopTree(&loop);
        ARRFree(found);
    }
    std::vector<Trace*> rings() const { return {outer.t, circle.t, box.t}; }
};

struct Answer {
    int pieces;
    double length;
};

// The centre of the circle through three points in XY.
Point3 centreOf(const Point3& a, const Point3& b, const Point3& c)
{
    const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
    const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, c2 = c.x * c.x + c.y * c.y;
    return {(a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d,
            (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d, 0};
}

// Points along the arc from a through m to b (m == b's twin for a full circle), finely enough for 1e-7.
void strokeArc(const Point3& a, const Point3& m, const Point3& b, bool full, std::vector<Point3>* out)
{
    const Point3 c = centreOf(a, m, b.x == a.x && b.y == a.y ? m : b);
    const double r = std::hypot(a.x - c.x, a.y - c.y);
    const double a0 = std::atan2(a.y - c.y, a.x - c.x);
    auto turn = [&](const Point3& p) {
        double t = std::atan2(p.y - c.y, p.x - c.x) - a0;
        while (t < 0) t += 2 * M_PI;
        return t;
    };
    const double sense = turn(m) <= turn(b) || full ? 1.0 : -1.0;
    double sweep = full ? 2 * M_PI : (sense > 0 ? turn(b) : 2 * M_PI - turn(b));
    const int n = 20000;
    for (int i = 1; i <= n; ++i) {
        const double t = a0 + sense * sweep * i / n;
        out->push_back({c.x + r * std::cos(t), c.y + r * std::sin(t), 0});
    }
}

void writeStroked(FILE* f, char tag, Trace* trace)
{
    std::vector<Point3> points;
    TraceEle ele{};
    RNode* cursor = nullptr;
    while (TRACENextElement(trace, &cursor, &ele)) {
        if (points.empty()) points.push_back(ele.pts[0]->pos);
        if (ele.kind == TELE_LINE) points.push_back(ele.pts[1]->pos);
        if (ele.kind == TELE_ARC) strokeArc(ele.pts[0]->pos, ele.pts[1]->pos, ele.pts[2]->pos, false, &points);
        if (ele.kind == TELE_CIRCLE) strokeArc(ele.pts[0]->pos, ele.pts[1]->pos, ele.pts[2]->pos, true, &points);
    }
    std::fprintf(f, "%c", tag);
    for (const Point3& p : points) std::fprintf(f, " %.17g %.17g", p.x, p.y);
    std::fprintf(f, "\n");
}

// Shapely's piece count and inside length per path; false (with the reason) when it cannot run.
bool shapelyClipsPaths(const TwoIslands& region, const std::vector<Trace*>& paths, std::vector<Answer>* out, std::string* why)
{
    std::string path = ::testing::TempDir() + "kestrova_clip_XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) {
        *why = "no temporary file";
        return false;
    }
    FILE* f = fdopen(fd, "w");
    for (Trace* ring : region.rings()) writeStroked(f, 'R', ring);
    for (Trace* trace : paths) writeStroked(f, 'L', trace);
    std::fclose(f);
    const std::string cmd = "/usr/bin/python3 " KESTROVA_TEST_TOOLS "/clip_by_region.py " + path + " 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    char line[1024] = {0};
    out->clear();
    while (pipe && std::fgets(line, sizeof line, pipe)) {
        Answer a{};
        if (std::sscanf(line, "%d %lf", &a.pieces, &a.length) != 2) break;
        out->push_back(a);
    }
    const int rc = pipe ? pclose(pipe) : -1;
    std::remove(path.c_str());
    if (!WIFEXITED(rc) || WEXITSTATUS(rc) != 0 || out->size() != paths.size()) {
        *why = std::string("python3 with shapely is not available: ") + line;
        return false;
    }
    return true;
}

double lengthOf(TraceNode* first, int* count)
{
    double total = 0.0;
    *count = 0;
    for (Trace* trace : tracesOf(first)) {
        double length = 0.0;
        TRACEGetLength(trace, &length);
        total += length;
        ++*count;
    }
    return total;
}

// Paths crossing the shell and both islands, open, never tangent to a boundary.
const std::vector<std::vector<TP>> kPaths = {
    {{-5, 10, 0}, {25, 10.5, 0}},                      // through the circle
    {{-2, 4, 0}, {16, 4, 0}, {16, 25, 0}},             // into the box island, then out of the shell
    {{2, 2, 0}, {5, 5, 0}},                            // wholly inside
    {{10.5, 9.5, 0}, {11, 10, 0}},                     // wholly inside the circle
    {{-3, -3, 0}, {10, 25, 0}, {30, 15, 0}},           // in and out twice
    {{4, 16, 0}, {10, 22, 0, true}, {16, 16, 0}},      // an arc leaving and re-entering the shell
    {{5, 10, 0}, {10, 5, 0, true}, {15, 10, 0}},       // a half circle wholly inside
    {{8, 6, 0}, {12, 10, 0, true}, {8, 14, 0}},        // an arc crossing the circle island twice
    {{15, -1, 0}, {17, 3, 0}, {15, 5, 0}, {19, 7, 0}}, // zig-zag through the box island
};

TEST(RegionClipShapely, PiecesInsideARegionWithIslandsMatchShapely)
{
    TwoIslands region;
    OwnedList owned;
    for (const auto& points : kPaths) owned.add(makeTrace(points));
    const std::vector<Trace*> paths = tracesOf(owned.first);
    std::vector<Answer> want;
    std::string why;
    const bool ran = shapelyClipsPaths(region, paths, &want, &why);
    for (size_t i = 0; ran && i < paths.size(); ++i) {
        SCOPED_TRACE(i);
        OwnedList item;
        item.add(makeTrace(kPaths[i]));
        OwnedList out;
        ASSERT_EQ(RGNClipTrace(item.first, region.loop, nullptr, region.found, &out.first), KRT_OK);
        int count = 0;
        const double length = lengthOf(out.first, &count);
        EXPECT_EQ(count, want[i].pieces);
        EXPECT_NEAR(length, want[i].length, 1e-4);

        // The whole-list clip keeps the same inside length for the path.
        OwnedList list;
        list.add(makeTrace(kPaths[i]));
        OwnedRings cut, inside;
        ASSERT_EQ(CHAINClipTracesByRegion(region.loop, region.found, &list.first, &cut.a, &inside.a), KRT_OK);
        EXPECT_EQ(list.first, nullptr);
        int pieces = 0;
        const double total = ringsLength(inside.a, &pieces);
        EXPECT_NEAR(total, want[i].length, 1e-4);
    }
    if (!ran) GTEST_SKIP() << why;
}

} // namespace
