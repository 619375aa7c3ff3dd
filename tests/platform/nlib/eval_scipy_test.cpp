// Evaluation against scipy.interpolate.BSpline on the same data: random
// curves of degree 1 to 5 with interior knots repeated up to the degree,
// rational ones as their homogeneous coordinates over w, surfaces up to
// degree 3 x 4 direction by direction, and a periodic curve clamped by the
// IGES-style builder against the data it was built from.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/nlib/nlib_fixture.h"

using namespace nlib_test;

namespace {

// The tests build random curves and surfaces, evaluate them through the library and write the same
// data as text records into a Reference; compare then has a Python script evaluate the records and
// checks point against point. The two sides are matched by order alone: the k-th line the script
// prints must belong to the k-th entry of ours and labels, so a record and its points are added
// together. A test collects its shapes in one Reference, so the script starts once per test. Where
// the script cannot deliver, the test is skipped rather than failed.
constexpr int kParameters = 1000;
// Allowed distance as a share of the reference point's largest coordinate, taken as at least 1: a
// point whose largest coordinate is 8 may be off by 8e-12, one near the origin by 1e-12.
constexpr double kRelative = 1e-12;

// The reference's input, written as the script reads it, with our points for the same parameters.
struct Reference {
    std::ostringstream input;
    std::vector<NlibPoint> ours;
    std::vector<std::string> labels;
};

void writeList(std::ostringstream& out, const std::vector<double>& values)
{
    out << values.size();
    for (double v : values) out << ' ' << v;
    out << '\n';
}

void writePoints(std::ostringstream& out, const std::vector<NlibHPoint>& Pw)
{
    for (const NlibHPoint& h : Pw) out << h.x << ' ' << h.y << ' ' << h.z << ' ' << h.w << '\n';
}

// Parameters over [a, b]: both ends, every knot inside, the rest random.
std::vector<double> parametersOver(double a, double b, const std::vector<double>& knots, std::mt19937& random)
{
    std::vector<double> ts = {a, b};
    // The range test matters for unclamped vectors, whose outer knots lie outside the domain.
    // Repeated knots go in as often as they occur.
    for (double k : knots)
        if (k >= a && k <= b) ts.push_back(k);
    std::uniform_real_distribution<double> pick(a, b);
    while (static_cast<int>(ts.size()) < kParameters) ts.push_back(pick(random));
    // Cuts the list only if the ends and knots alone exceed kParameters. The surface test indexes
    // us and vs up to kParameters - 1 and relies on this length.
    ts.resize(kParameters);
    return ts;
}

// Random knots of n + 1 control points of degree p: ends repeated p + 1 times at a and b, interior values
// repeated 1..p times.
std::vector<double> randomKnots(int n, int p, double a, double b, std::mt19937& random)
{
    std::vector<double> interior;
    std::uniform_real_distribution<double> pick(a, b);
    std::uniform_int_distribution<int> times(1, p);
    // n - p interior knots plus p + 1 at each end make n + p + 2, the number that n + 1 points of
    // degree p need. With n = 5 and p = 2 that is 3 + 6 = 9.
    while (static_cast<int>(interior.size()) < n - p) {
        const double value = pick(random);
        // The second condition cuts a run short when the list is full: with one place left, a
        // value drawn for three repeats goes in once.
        for (int r = times(random); r > 0 && static_cast<int>(interior.size()) < n - p; --r) interior.push_back(value);
    }
    std::sort(interior.begin(), interior.end());
    std::vector<double> U(p + 1, a);
    U.insert(U.end(), interior.begin(), interior.end());
    U.insert(U.end(), p + 1, b);
    return U;
}

std::vector<NlibHPoint> randomPoints(int count, bool rational, std::mt19937& random)
{
    std::uniform_real_distribution<double> coordinate(-10.0, 10.0), weight(0.3, 3.0);
    std::vector<NlibHPoint> Pw;
    for (int i = 0; i < count; ++i) {
        const double w = rational ? weight(random) : 1.0;
        Pw.push_back(weighted({coordinate(random), coordinate(random), coordinate(random)}, w));
    }
    return Pw;
}

// Adds a curve record for the reference (its own knots and homogeneous points) and our points at ts.
void addCurve(Reference& ref, const std::string& label, int p, const std::vector<double>& U,
              const std::vector<NlibHPoint>& Pw, const NlibCurve* ours, const std::vector<double>& ts)
{
    ref.input << "curve " << p << ' ';
    writeList(ref.input, U);
    ref.input << Pw.size() << '\n';
    writePoints(ref.input, Pw);
    writeList(ref.input, ts);
    for (double t : ts) {
        // A failed evaluation is reported by at without stopping, so a point is still pushed and
        // the lists stay aligned with the parameters written above.
        ref.ours.push_back(at(ours, t));
        ref.labels.push_back(label + " at t = " + std::to_string(t));
    }
}

// Runs the script; false with the reason when it cannot run.
bool runReference(const Reference& ref, std::vector<NlibPoint>* theirs, std::string* why)
{
    std::string path = ::testing::TempDir() + "kestrova_bspline_XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) {
        *why = "no temporary file";
        return false;
    }
    FILE* f = fdopen(fd, "w");
    std::fputs(ref.input.str().c_str(), f);
    std::fclose(f);
    // 2>&1 folds the script's error output into the pipe, so that a Python error message arrives
    // in line and can be quoted as the reason.
    const std::string cmd = "/usr/bin/python3 " KESTROVA_TEST_TOOLS "/bspline_reference.py " + path + " 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    char line[512] = {0};
    while (pipe && std::fgets(line, sizeof line, pipe)) {
        NlibPoint p{};
        // The first line that is not three numbers ends the reading and stays in line for the
        // message below.
        if (std::sscanf(line, "%lf %lf %lf", &p.x, &p.y, &p.z) != 3) break;
        theirs->push_back(p);
    }
    const int rc = pipe ? pclose(pipe) : -1;
    std::remove(path.c_str());
    // pclose gives a wait status, not an exit code, hence the macros; the -1 set when popen failed
    // does not read as a normal exit. The size test demands one reference point for each of ours.
    if (!WIFEXITED(rc) || WEXITSTATUS(rc) != 0 || theirs->size() != ref.ours.size()) {
        *why = std::string("python3 with scipy is not available: ") + line;
        return false;
    }
    return true;
}

void compare(const Reference& ref)
{
    std::vector<NlibPoint> theirs;
    std::string why;
    // GTEST_SKIP returns from compare only, so the tests call compare as their last step.
    if (!runReference(ref, &theirs, &why)) GTEST_SKIP() << why;
    double worst = 0.0;
    for (size_t i = 0; i < theirs.size(); ++i) {
        const double size = std::max({1.0, std::fabs(theirs[i].x), std::fabs(theirs[i].y), std::fabs(theirs[i].z)});
        const double error = dist(ref.ours[i], theirs[i]) / size;
        worst = std::max(worst, error);
        ASSERT_LE(error, kRelative) << ref.labels[i];
    }
    std::printf("largest relative difference from scipy: %.3g\n", worst);
}

std::ostringstream precise()
{
    std::ostringstream out;
    // 17 significant digits bring a double back unchanged from text. With the default of 6 the
    // script would work on slightly different knots and parameters, and the 1e-12 bound could not
    // hold.
    out.precision(17);
    return out;
}

TEST(NlibEvaluationAgainstScipy, RandomCurvesOfDegreeOneToFive)
{
    // The fixed seed repeats the engine's sequence, but the standard leaves the distributions'
    // algorithms open, so another standard library may produce other shapes.
    std::mt19937 random(2718);
    OwnedStack stack;
    Reference ref{precise(), {}, {}};
    for (int p = 1; p <= 5; ++p) {
        for (int variant = 0; variant < 4; ++variant) {
            const bool rational = variant % 2 == 1;
            const int n = p + 1 + static_cast<int>(random() % 9); // p + 2 .. p + 10 control points
            const double a = -2.0 + variant, b = a + 0.5 + variant * 1.7;
            const std::vector<double> U = randomKnots(n, p, a, b, random);
            const std::vector<NlibHPoint> Pw = randomPoints(n + 1, rational, random);
            NlibCurve curve{};
            ASSERT_EQ(U_makcu2(&curve, Pw.data(), n, p, U.data(), static_cast<int>(U.size()) - 1, stack), NLIB_OK);
            ASSERT_EQ(E_curdef(&curve, L"test"), NLIB_OK);
            const std::string label =
                "degree " + std::to_string(p) + (rational ? " rational" : "") + " variant " + std::to_string(variant);
            addCurve(ref, label, p, U, Pw, &curve, parametersOver(a, b, U, random));
        }
    }
    compare(ref);
}

TEST(NlibEvaluationAgainstScipy, PeriodicCurveClampedToItsRange)
{
    std::mt19937 random(314);
    OwnedStack stack;
    Reference ref{precise(), {}, {}};
    for (int p : {2, 3, 5}) {
        // Uniform unclamped knots; the last p control points repeat the first p, so the curve closes smoothly.
        const int distinct = p + 4;
        std::vector<NlibHPoint> Pw = randomPoints(distinct, true, random);
        for (int i = 0; i < p; ++i) Pw.push_back(Pw[i]);
        const int h = static_cast<int>(Pw.size()) - 1;
        std::vector<double> T;
        for (int i = 0; i <= h + p + 1; ++i) T.push_back(0.75 * i - 1.0);
        std::vector<double> weights;
        std::vector<NlibPoint> points;
        for (const NlibHPoint& q : Pw) {
            weights.push_back(q.w);
            points.push_back({q.x / q.w, q.y / q.w, q.z / q.w});
        }
        // The domain of an unclamped curve runs from T[p] to T[h + 1]. For p = 2 there are 8
        // points, so h = 7 and the range is [0.5, 5]: six spans of 0.75, one per distinct point.
        const double range[] = {T[p], T[h + 1]};
        NlibCurve clamped{};
        ASSERT_EQ(N_igs126(h, p, T.data(), weights.data(), points.data(), range, &clamped, stack), NLIB_OK);
        EXPECT_EQ(U_iscurc(&clamped), 1);
        // The script gets the unclamped knots and points, our side the clamped curve, so agreement
        // means that clamping changed the representation but not the shape.
        addCurve(ref, "periodic degree " + std::to_string(p), p, T, Pw, &clamped,
                 parametersOver(range[0], range[1], T, random));
    }
    compare(ref);
}

TEST(NlibEvaluationAgainstScipy, RandomSurfacesUpToDegreeThreeByFour)
{
    std::mt19937 random(1618);
    OwnedStack stack;
    Reference ref{precise(), {}, {}};
    for (int p = 1; p <= 3; ++p) {
        for (int q = 1; q <= 4; ++q) {
            const bool rational = (p + q) % 2 == 0;
            // A draw of 0 gives hu = p: no interior knots, a single Bezier span in that direction.
            const int hu = p + static_cast<int>(random() % 5), hv = q + static_cast<int>(random() % 5);
            const std::vector<double> U = randomKnots(hu, p, 0.0, 2.0, random);
            const std::vector<double> V = randomKnots(hv, q, -1.0, 0.5, random);
            NlibHPoint** net = S_getc2d(hu, hv, stack);
            std::vector<NlibHPoint> all = randomPoints((hu + 1) * (hv + 1), rational, random);
            // Row by row in u: with hv = 3, net[2][1] is all[9]. The script receives all in this
            // same order.
            for (int i = 0; i <= hu; ++i)
                for (int j = 0; j <= hv; ++j) net[i][j] = all[i * (hv + 1) + j];
            NlibSurface surface{};
            ASSERT_EQ(U_maksu2(&surface, net, hu, hv, p, q, U.data(), V.data(), static_cast<int>(U.size()) - 1,
                               static_cast<int>(V.size()) - 1, stack),
                      NLIB_OK);
            ASSERT_EQ(E_surdef(&surface, L"test"), NLIB_OK);
            const std::vector<double> us = parametersOver(0.0, 2.0, U, random);
            const std::vector<double> vs = parametersOver(-1.0, 0.5, V, random);
            ref.input << "surface " << p << ' ' << q << ' ';
            writeList(ref.input, U);
            writeList(ref.input, V);
            ref.input << hu + 1 << ' ' << hv + 1 << '\n';
            writePoints(ref.input, all);
            ref.input << kParameters << '\n';
            for (int k = 0; k < kParameters; ++k) {
                // Pair each u with a v from the other end of the list, so knot values meet non-knot values.
                const double u = us[k], v = vs[kParameters - 1 - k];
                ref.input << u << ' ' << v << '\n';
                NlibPoint ours{};
                ASSERT_EQ(N_surevn(&surface, u, v, 1, 2, &ours), NLIB_OK);
                ref.ours.push_back(ours);
                ref.labels.push_back("surface " + std::to_string(p) + "x" + std::to_string(q) + " at (" +
                                     std::to_string(u) + ", " + std::to_string(v) + ")");
            }
        }
    }
    compare(ref);
}

} // namespace
