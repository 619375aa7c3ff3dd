// Areas, orientation and centroids of closed traces against Shapely on the
// same stroked polygon, and the stroked areas the two document units give.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "kernel/curves/trace_area.h"
#include "kernel/curves/trace_centroid.h"
#include "kernel/curves/trace_distance.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "tests/kernel/curves/stroke_fixture.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// (0,0), (10,0), (10,10), an arc through (5,15) to (0,10), back to (0,0).
const std::vector<TP> kArchedSquare = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {5, 15, 0, true}, {0, 10, 0}, {0, 0, 0}};

std::vector<TP> reversed(std::vector<TP> points) { return {points.rbegin(), points.rend()}; }

// The chord tolerance the area sums stroke arcs at.
double arcTolerance()
{
    double tol = 0.0;
    TOLGet(TOL_ARC, &tol);
    return tol;
}

struct ShapelyMeasures {
    double area = 0, cx = 0, cy = 0;
    int orientation = 0;
    Point3 inside{};
};

// Runs the Shapely script once over all outlines; false (with the reason) when it cannot run.
bool measureWithShapely(const std::vector<std::vector<Point3>>& outlines, std::vector<ShapelyMeasures>* out,
                        std::string* why)
{
    std::string path = ::testing::TempDir() + "kestrova_outline_XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) {
        *why = "no temporary file";
        return false;
    }
    FILE* f = fdopen(fd, "w");
    for (const auto& outline : outlines) {
        for (const Point3& p : outline) std::fprintf(f, "%.17g %.17g\n", p.x, p.y);
        std::fprintf(f, "\n");
    }
    std::fclose(f);
    const std::string cmd = "/usr/bin/python3 " KESTROVA_TEST_TOOLS "/polygon_measures.py " + path + " 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    char line[1024] = {0};
    out->clear();
    while (pipe && std::fgets(line, sizeof line, pipe)) {
        ShapelyMeasures m;
        if (std::sscanf(line, "%lf %d %lf %lf %lf %lf", &m.area, &m.orientation, &m.cx, &m.cy, &m.inside.x,
                        &m.inside.y) != 6)
            break;
        out->push_back(m);
    }
    const int rc = pipe ? pclose(pipe) : -1;
    std::remove(path.c_str());
    if (!WIFEXITED(rc) || WEXITSTATUS(rc) != 0 || out->size() != outlines.size()) {
        *why = std::string("python3 with shapely is not available: ") + line;
        return false;
    }
    return true;
}

struct ShapeCase {
    const char* name;
    std::vector<TP> points;
};

const ShapeCase kShapes[] = {
    {"arched square", kArchedSquare},
    {"arched square, clockwise", reversed(kArchedSquare)},
    {"circle of radius 3 about (4, 5)", {{7, 5, 0}, {4, 8, 0, true}, {1, 5, 0, true}, {7, 5, 0}}},
    {"half disc with a dent",
     {{-2, 0, 0}, {-1, 0, 0}, {0, 1, 0, true}, {1, 0, 0}, {2, 0, 0}, {0, 2, 0, true}, {-2, 0, 0}}},
    {"L shape", {{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}, {0, 0, 0}}},
};

TEST(TraceAreaShapely, AreaOrientationAndCentroidMatchTheStrokedPolygon)
{
    for (int preset : {PRESET_MM, PRESET_INCH}) {
        PresetScope scope(preset);
        std::vector<std::vector<Point3>> outlines;
        for (const ShapeCase& c : kShapes) {
            OwnedTrace t(c.points);
            outlines.push_back(strokedOutline(t.t, arcTolerance()));
        }
        std::vector<ShapelyMeasures> measured;
        std::string why;
        if (!measureWithShapely(outlines, &measured, &why)) GTEST_SKIP() << why;
        for (size_t i = 0; i < std::size(kShapes); ++i) {
            const ShapeCase& c = kShapes[i];
            const ShapelyMeasures& m = measured[i];
            OwnedTrace t(c.points);
            double area = 0;
            ASSERT_EQ(TRACEGetArea(t.t, &area), KRT_OK) << c.name;
            EXPECT_NEAR(area, m.area, 1e-9 * m.area) << c.name << " preset " << preset;
            Point3 centroid{};
            ASSERT_EQ(TRACEGetCentroid(t.t, &centroid), KRT_OK) << c.name;
            EXPECT_NEAR(centroid.x, m.cx, 1e-9) << c.name << " preset " << preset;
            EXPECT_NEAR(centroid.y, m.cy, 1e-9) << c.name << " preset " << preset;
            // A point inside lies left of a counter-clockwise path and right of a clockwise one.
            EXPECT_EQ(TRACEPointSide2D(&m.inside, t.t), m.orientation) << c.name << " preset " << preset;
        }
    }
}

TEST(TraceAreaShapely, ArchedSquareAreaPerDocumentUnit)
{
    struct Case {
        int preset;
        double area;
    } cases[] = {{PRESET_MM, 139.258113}, {PRESET_INCH, 139.263318}};
    for (const Case& c : cases) {
        PresetScope scope(c.preset);
        for (const auto& points : {kArchedSquare, reversed(kArchedSquare)}) {
            OwnedTrace t(points);
            double area = 0;
            ASSERT_EQ(TRACEGetArea(t.t, &area), KRT_OK);
            EXPECT_NEAR(area, c.area, 5e-7) << "preset " << c.preset;
            // The chords cut a little off the exact area, 139.269908.
            EXPECT_LT(area, 139.269908);
        }
    }
}

} // namespace
