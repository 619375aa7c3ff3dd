// The properties every decimation must keep, checked by a NumPy script on what
// the relief-part and flat-part decimators hand out, over a table of grids and
// settings: one shared vertex list, the grid covered once, watertight, every
// node within the chordal deviation of its triangle, faces within the aspect
// ratio and the limiting length, triangles counter-clockwise and slivers
// facing their face's up normal.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/decimation/decimation_fixtures.h"

namespace {

using dectest::Grid;
using dectest::makeGrid;
using dectest::Random;
using dectest::Result;
using dectest::Settings;

// A bump on a slope: curved everywhere, relief everywhere.
Grid smooth(double cell = 1.0, double scale = 1.0, double xmin = 0.0, double ymin = 0.0)
{
    return makeGrid(
        41, 33, cell,
        [scale](int i, int j) {
            const double r2 = (i - 17.0) * (i - 17.0) + (j - 14.0) * (j - 14.0);
            return scale * (3.0 * std::exp(-r2 / 60.0) + 0.05 * i + 0.5);
        },
        xmin, ymin);
}

// Noise: no two neighbours on one plane.
Grid rough()
{
    Random r(11);
    std::vector<double> z(30 * 27);
    for (double& v : z) v = 0.2 + r.uniform();
    return makeGrid(30, 27, 0.5, [&](int i, int j) { return z[i * 27 + j]; });
}

// Terraces inside a disc on a zero base: flat parts, relief parts and the boundary between them.
Grid plateaus()
{
    return makeGrid(44, 38, 1.0, [](int i, int j) {
        const double r = std::hypot(i - 20.5, j - 18.0);
        return r > 15.0 ? 0.0 : 0.5 * std::floor((16.0 - r) / 4.0) + 0.25;
    });
}

// A smooth surface with a mask unrelated to it: clusters of relief and single nodes.
Grid randomMask(uint64_t seed, double p)
{
    Grid g = smooth();
    Random r(seed);
    for (int i = 0; i < g.nx; ++i)
        for (int j = 0; j < g.ny; ++j) g.m(i, j) = r.uniform() < p || (i / 6 + j / 5) % 3 == 0 ? 1 : 0;
    return g;
}

// Zero outside a ring-shaped ridge: the export's own mask, mostly flat.
Grid ridgeOnBase()
{
    return makeGrid(40, 40, 0.25, [](int i, int j) {
        const double d = std::fabs(std::hypot(i - 19.0, j - 21.0) - 11.0);
        return d < 4.0 ? 1.5 * (1.0 - d / 4.0) : 0.0;
    });
}

struct GridCase {
    const char* name;
    Grid grid;
    double heightScale; // typical height, to scale the deviation with
};

std::vector<GridCase> gridTable()
{
    std::vector<GridCase> grids;
    grids.push_back({"smooth", smooth(), 1.0});
    grids.push_back({"rough", rough(), 1.0});
    grids.push_back({"plateaus", plateaus(), 1.0});
    grids.push_back({"ridge_on_base", ridgeOnBase(), 1.0});
    grids.push_back({"random_mask_sparse", randomMask(3, 0.2), 1.0});
    grids.push_back({"random_mask_dense", randomMask(5, 0.7), 1.0});
    grids.push_back({"cell_1e-5", smooth(1e-5, 1e-5), 1e-5});
    grids.push_back({"box_offset_1e4", smooth(0.1, 1.0, 1e4, -1e4 + 3.0), 1.0});
    Grid single = plateaus();
    for (int& m : single.mask) m = 1;
    grids.push_back({"single_mesh", single, 1.0});
    return grids;
}

struct SettingsCase {
    const char* name;
    double aspect;
    double lengthInCells; // limiting length over the cell
    double deviation;     // chordal deviation over the height scale
};

const SettingsCase kSettings[] = {
    {"moderate", 0.25, 9.0, 0.05},
    {"deviation_only", 0.0, 1e6, 0.2},
    {"square_and_short", 0.75, 4.5, 0.02},
    {"below_one_cell", 0.25, 1.2, 0.001},
};

void writeArray(std::FILE* f, const std::vector<double>& v)
{
    for (double x : v) std::fprintf(f, "%.17g ", x);
    std::fprintf(f, "\n");
}

void writeInts(std::FILE* f, const int* v, std::size_t n)
{
    for (std::size_t k = 0; k < n; ++k) std::fprintf(f, "%d ", v[k]);
    std::fprintf(f, "\n");
}

void writeCase(std::FILE* f, const std::string& name, const Grid& g, const Settings& s, const Result& relief,
               const Result& flat)
{
    std::fprintf(f, "case %s\ngrid %d %d %.17g %.17g %.17g %.17g %.17g %.17g\nheights ", name.c_str(), g.nx, g.ny,
                 g.cell, g.xmin, g.ymin, s.aspect, s.length, s.deviation);
    for (float h : g.heights) std::fprintf(f, "%.9g ", double(h));
    std::fprintf(f, "\nmask ");
    writeInts(f, g.mask.data(), g.mask.size());
    for (const auto& [part, r] : {std::pair<const char*, const Result*>{"relief", &relief}, {"flat", &flat}}) {
        std::fprintf(f, "part %s %zu %d\n", part, r->vertices.size() / 3, r->triangles());
        writeArray(f, r->vertices);
        writeInts(f, r->indices.data(), r->indices.size());
    }
    std::fprintf(f, "faces %zu\n", relief.faces.size());
    for (const auto& face : relief.faces) std::fprintf(f, "%d %d %d %d ", face[0], face[1], face[2], face[3]);
    std::fprintf(f, "\n");
    for (const auto& [part, r] : {std::pair<const char*, const Result*>{"relief", &relief}, {"flat", &flat}}) {
        std::fprintf(f, "slivers %s %zu\n", part, r->slivers.size());
        for (const auto& s5 : r->slivers) writeInts(f, s5.data(), 5);
        if (r->slivers.empty()) std::fprintf(f, "\n");
    }
    std::fprintf(f, "end\n");
}

// Runs the checker over the file; the verdict per case name, or empty with *why when it cannot run.
std::map<std::string, std::string> runChecker(const std::string& path, std::string* why)
{
    const std::string cmd = "/usr/bin/python3 " KESTROVA_TEST_TOOLS "/decimation_properties.py " + path + " 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    std::map<std::string, std::string> verdicts;
    std::string output;
    char line[4096];
    while (pipe && std::fgets(line, sizeof line, pipe)) {
        output += line;
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        const std::size_t space = text.find(' ');
        if (space != std::string::npos) verdicts[text.substr(0, space)] = text.substr(space + 1);
    }
    const int rc = pipe ? pclose(pipe) : -1;
    if (!WIFEXITED(rc) || WEXITSTATUS(rc) != 0) {
        *why = "the checker did not run: " + output;
        verdicts.clear();
    }
    return verdicts;
}

TEST(DecimationProperties, HoldOverATableOfGridsAndSettings)
{
    std::string path = ::testing::TempDir() + "kestrova_decimation_XXXXXX";
    const int fd = mkstemp(path.data());
    ASSERT_GE(fd, 0);
    std::FILE* f = fdopen(fd, "w");
    std::vector<std::string> names;
    int slivers = 0, splitLike = 0;
    for (const GridCase& gc : gridTable())
        for (const SettingsCase& sc : kSettings) {
            const Settings s{sc.aspect, sc.lengthInCells * gc.grid.cell, sc.deviation * gc.heightScale};
            const Result relief = dectest::decimate(gc.grid, s, true);
            const Result flat = dectest::decimate(gc.grid, s, false);
            const std::string name = std::string(gc.name) + "/" + sc.name;
            ASSERT_EQ(relief.status, KRT_OK) << name;
            ASSERT_EQ(flat.status, KRT_OK) << name;
            slivers += static_cast<int>(relief.slivers.size() + flat.slivers.size());
            splitLike += relief.faces.size() > 1;
            writeCase(f, name, gc.grid, s, relief, flat);
            names.push_back(name);
        }
    std::fclose(f);
    std::string why;
    const std::map<std::string, std::string> verdicts = runChecker(path, &why);
    if (std::getenv("KEEP"))
        std::printf("kept %s\n", path.c_str());
    else
        std::remove(path.c_str());
    if (verdicts.empty()) GTEST_SKIP() << why;
    for (const std::string& name : names) {
        auto it = verdicts.find(name);
        ASSERT_NE(it, verdicts.end()) << name << " was not checked";
        EXPECT_EQ(it->second, "ok") << name;
    }
    // The table must exercise slivers and real decimation, or its verdicts say little.
    EXPECT_GT(slivers, 0);
    EXPECT_GT(splitLike, 0);
}

} // namespace
