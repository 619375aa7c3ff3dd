// The work curves end to end: kestrova-host draws curves in documents of
// several units, the probe builds the work curves of the listed model
// objects and prints them point by point; a circle against its radius, a
// free-form curve against SciPy, a point, and what a build over objects
// without host curves hands out. Then the whole work geometry of a box and
// curves, with the probe's listing of the bound meshes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "database/probe_session.h"

#if defined(KESTROVA_HOST_PROGRAM) && defined(KESTROVA_DATABASE_PROBE)

using namespace probe_test;

namespace {

struct P {
    double x, y, z;
    bool mid;
};

struct WorkTrace {
    int host = -1;
    std::vector<P> points;
};

// One DbWork answer: the unit flag, the chord tolerance and the traces.
struct Work {
    int units = 0;
    double tolerance = 0.0;
    std::vector<WorkTrace> traces;
};

std::vector<Work> worksIn(const std::string& out)
{
    std::vector<Work> works;
    for (const std::string& line : linesOf(out)) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "DbWork:") {
            Work work;
            int count = 0;
            std::string traces, units, tolerance;
            in >> count >> traces >> units >> work.units >> tolerance >> work.tolerance;
            works.push_back(work);
        } else if (word == "trace" && !works.empty()) {
            WorkTrace trace;
            const std::vector<double> host = numbersAfter(line, "host");
            if (!host.empty()) trace.host = static_cast<int>(host[0]);
            works.back().traces.push_back(trace);
        } else if (word == "point" && !works.empty() && !works.back().traces.empty()) {
            P p{};
            std::string mid;
            in >> p.x >> p.y >> p.z >> mid;
            p.mid = mid == "mid";
            works.back().traces.back().points.push_back(p);
        }
    }
    return works;
}

double pointDistance(const P& a, const P& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

// Distance from the point to the segment a-b.
double toSegment(const P& p, const P& a, const P& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const double length2 = dx * dx + dy * dy + dz * dz;
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy + (p.z - a.z) * dz) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return pointDistance(p, P{a.x + t * dx, a.y + t * dy, a.z + t * dz, false});
}

double toPolyline(const P& p, const std::vector<P>& line)
{
    double best = line.empty() ? 1e300 : pointDistance(p, line[0]);
    for (std::size_t i = 1; i < line.size(); ++i) best = std::min(best, toSegment(p, line[i - 1], line[i]));
    return best;
}

class WorkSession : public ProbeSession {
protected:
    // Points of the cubic the host's Curve command makes through the five control points (clamped, knots 0 0 0 1 2
    // 2 2 with the superfluous ends added), from SciPy; empty when SciPy is missing.
    std::vector<P> freeFormSamples(int count)
    {
        std::ofstream in(file("curve.txt"));
        in << "curve 3 9 0 0 0 0 1 2 2 2 2 5 0 0 0 1 1 2 0 1 3 -1 0 1 4 1 0 1 6 0 0 1 " << count;
        for (int i = 0; i < count; ++i) in << " " << 2.0 * i / (count - 1);
        in.close();
        const std::string command = "/usr/bin/python3 " KESTROVA_TEST_TOOLS "/bspline_reference.py " +
                                    file("curve.txt") + " > " + file("samples.txt");
        const int status = std::system(command.c_str());
        std::vector<P> samples;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return samples;
        std::ifstream out(file("samples.txt"));
        for (P p{}; out >> p.x >> p.y >> p.z;) samples.push_back(p);
        return samples;
    }
};

TEST_F(WorkSession, TracesKeepTheCurvesWithinTheDocumentsToleranceInEveryUnit)
{
    const HostRun run = Host("Options units in\n"
                             "Circle 0 0 0 5\n"
                             "Curve 0 0 0 1 2 0 3 -1 0 4 1 0 6 0 0\n"
                             "Point 1 2 3\n"
                             "Box 10 10 0 11 11 1\n"
                             "DbLoad\n"
                             "DbWork 0 1 2\n"
                             "Options units mm\n"
                             "DbWork 0 1 2\n"
                             "Options units ft\n"
                             "DbWork 0 1 2\n"
                             "DbWork surfaces 0\n"
                             "DbWork\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::vector<Work> works = worksIn(run.out);
    ASSERT_EQ(works.size(), 5u) << run.out;
    const std::vector<P> samples = freeFormSamples(4001);

    struct Expected {
        const char* units;
        int flag;
        double tolerance;
    } expected[] = {{"inches", 0, 0.001}, {"millimetres", 1, 0.01}, {"feet", 0, 0.001}};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(expected[k].units);
        const Work& work = works[static_cast<std::size_t>(k)];
        EXPECT_EQ(work.units, expected[k].flag);
        EXPECT_EQ(work.tolerance, expected[k].tolerance);
        const double tol = expected[k].tolerance;
        ASSERT_EQ(work.traces.size(), 3u);

        const WorkTrace& circle = work.traces[0];
        ASSERT_GE(circle.points.size(), 4u);
        for (const P& p : circle.points) EXPECT_NEAR(std::hypot(p.x, p.y), 5.0, tol) << "host coordinates, unscaled";
        EXPECT_EQ(pointDistance(circle.points.front(), circle.points.back()), 0.0) << "closed";

        const WorkTrace& curve = work.traces[1];
        ASSERT_GE(curve.points.size(), 2u);
        EXPECT_NEAR(curve.points.front().x, 0.0, 1e-9);
        EXPECT_NEAR(curve.points.back().x, 6.0, 1e-9);
        if (samples.empty()) continue;
        for (const P& p : curve.points) EXPECT_LE(toPolyline(p, samples), tol + 1e-7);
        const bool lines = std::none_of(curve.points.begin(), curve.points.end(), [](const P& p) { return p.mid; });
        if (lines) {
            for (const P& s : samples) EXPECT_LE(toPolyline(s, curve.points), tol + 1e-7) << "the whole curve covered";
        }

        const WorkTrace& point = work.traces[2];
        ASSERT_FALSE(point.points.empty());
        for (const P& p : point.points) EXPECT_LT(pointDistance(p, P{1, 2, 3, false}), 1e-9);
    }
    if (samples.empty()) GTEST_SKIP() << "SciPy is missing: the free-form curve was checked at its ends only";

    // A mesh has no curve: the previous work curves are gone and nothing is handed out; nothing listed builds
    // nothing.
    EXPECT_TRUE(works[3].traces.empty());
    EXPECT_EQ(works[3].tolerance, -1.0);
    EXPECT_TRUE(works[4].traces.empty());
}

TEST_F(WorkSession, TheWorkGeometryOfAllBindsMeshesAndKeepsTheCurves)
{
    const HostRun run = Host("Options units ft\n"
                             "Box 0 0 0 1 2 3\n"
                             "PlaneSrf 0 0 2 2 1\n"
                             "Line 0 0 0 3 4 0\n"
                             "DbLoad\n"
                             "DbWorkGeometry 0.01\n"
                             "DbWorkGeometry 0.01 surfaces\n"
                             "Sel 2\n"
                             "Hide\n"
                             "DbWorkGeometry 0.005 all\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::vector<std::string> answers = linesStarting(run.out, "DbWorkGeometry:");
    ASSERT_EQ(answers.size(), 3u) << run.out;
    // Feet: the part in inches (x 12); the curves in feet as drawn.
    const std::vector<double> box = numbersAfter(answers[0], "box");
    ASSERT_GE(box.size(), 6u);
    EXPECT_NEAR(box[3], 24.0, 1e-6);
    EXPECT_NEAR(box[4], 24.0, 1e-6);
    EXPECT_NEAR(box[5], 36.0, 1e-6);
    EXPECT_EQ(numbersAfter(answers[0], "curves")[0], 1);
    EXPECT_EQ(numbersAfter(answers[0], "tolerance")[0], 0.01);
    EXPECT_EQ(answers[0].rfind("DbWorkGeometry: units 0 part box", 0), 0u);
    // Surfaces only: no curves.
    EXPECT_EQ(numbersAfter(answers[1], "curves")[0], 0);

    const std::vector<std::string> meshes = linesStarting(run.out, "mesh ");
    ASSERT_EQ(meshes.size(), 6u) << run.out;
    EXPECT_EQ(meshes[0], "mesh 0 triangles 12 tolerance 0.01 part 0 host 1");
    EXPECT_EQ(meshes[1].rfind("mesh 1 triangles ", 0), 0u);
    EXPECT_NE(meshes[1].find(" tolerance 0.01 part 0 host 2"), std::string::npos);
    // After hiding the plane: the box meshed again at 0.005, the plane's mesh left as the last build made it.
    EXPECT_EQ(meshes[4], "mesh 0 triangles 12 tolerance 0.0050000000000000001 part 0 host 1");
    EXPECT_NE(meshes[5].find(" tolerance 0.01 part 0 host 2"), std::string::npos);
}

} // namespace

#endif
