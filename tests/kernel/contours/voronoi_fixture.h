#pragma once
// Helpers of the Voronoi bridge tests: a kit that is reset before and released
// after a test, traces of arcs and polygons, hand-made kit tables and the
// points of a trace list.

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/contours/voronoi_bridge.h"
#include "platform/voronoi/voronoi_kit.h"
#include "tests/kernel/kernel_test_support.h"

namespace kestrova_test {

namespace vortest {

// The kit reset for a test and released at its end, whatever happened.
struct KitScope {
    KitScope() { API_ResetInput(); }
    ~KitScope() { API_FreeAll(); }
    KitScope(const KitScope&) = delete;
    KitScope& operator=(const KitScope&) = delete;
    VDTables& t() const { return *API_Tables(); }
};

// True when the kit holds no site, diagram or offset.
inline bool kitEmpty()
{
    const VDTables& t = *API_Tables();
    return t.points.empty() && t.segments.empty() && t.arcs.empty() && t.nodes.empty() && t.edges.empty() &&
           t.curves.empty() && t.elements.empty();
}

// The three points of an arc about (cx, cy) of radius r from angle a0 turning by sweep (negative: clockwise).
inline std::vector<TP> arcPoints(double cx, double cy, double r, double a0, double sweep, double z = 0)
{
    std::vector<TP> pts;
    for (int i = 0; i < 3; ++i) {
        const double a = a0 + sweep * i / 2;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a), z, i == 1});
    }
    return pts;
}

// A closed polygon trace through the corners, back to the first.
inline std::vector<TP> polygon(const std::vector<std::vector<double>>& corners, double z = 0)
{
    std::vector<TP> pts;
    for (const auto& c : corners) pts.push_back({c[0], c[1], z});
    pts.push_back({corners[0][0], corners[0][1], z});
    return pts;
}

// Reverses a point list (arc middles stay middles).
inline std::vector<TP> reversed(std::vector<TP> pts) { return {pts.rbegin(), pts.rend()}; }

// The traces of a list in order.
inline std::vector<Trace*> tracesOf(TraceNode* first)
{
    std::vector<Trace*> out;
    LSTForEachNode(first, [&](TraceNode* n) { out.push_back(n->trace); });
    return out;
}

// The points of a trace with their flags.
struct Pt {
    Point3 pos;
    int flags;
};
inline std::vector<Pt> pointsOf(Trace* trace)
{
    std::vector<Pt> out;
    for (RNode* node : nodesOf(trace)) out.push_back({TRACEPointOf(node)->pos, TRACEPointOf(node)->flags});
    return out;
}

// Hand-made tables in a frame of scale 1 and no shift unless set.
inline void handTables(double scale = 1.0, double shiftX = 0.0, double shiftY = 0.0)
{
    API_ResetInput();
    VDTables& t = *API_Tables();
    t.scale = scale;
    t.shiftX = shiftX;
    t.shiftY = shiftY;
}

// Runs a reference script of tests/tools on the input text; false (with the reason) when it cannot run.
inline bool runTool(const char* script, const std::string& input, std::vector<std::string>* lines, std::string* why)
{
    std::string path = ::testing::TempDir() + "kestrova_voronoi_XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) {
        *why = "no temporary file";
        return false;
    }
    FILE* f = fdopen(fd, "w");
    std::fputs(input.c_str(), f);
    std::fclose(f);
    const std::string cmd = std::string("/usr/bin/python3 " KESTROVA_TEST_TOOLS "/") + script + " " + path + " 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    lines->clear();
    char line[4096];
    while (pipe && std::fgets(line, sizeof line, pipe)) lines->push_back(line);
    const int rc = pipe ? pclose(pipe) : -1;
    std::remove(path.c_str());
    if (!WIFEXITED(rc) || WEXITSTATUS(rc) != 0) {
        *why = std::string("python3 with shapely is not available: ") + (lines->empty() ? "" : lines->back());
        return false;
    }
    return true;
}

} // namespace vortest

} // namespace kestrova_test
