#pragma once
// Parts, cutters and the reference runner for the machining height grid
// tests: a part made from plain triangles (finalised, so that edges and
// vertices get tool offsets), cutters of each standard shape, and the run of
// tests/tools/machining_grid_reference.py on a JSON request.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/foundation/status.h"
#include "kernel/heightgrid/gbuff.h"
#include "kernel/mesh/part.h"
#include "kernel/shapes/tool.h"
#include "tests/kernel/mesh/mesh_fixture.h"

namespace machiningtest {

using meshtest::Tri;

// A cutter freed at the end of the test.
struct OwnedTool {
    MTool* t = nullptr;
    OwnedTool() = default;
    OwnedTool(const OwnedTool&) = delete;
    OwnedTool& operator=(const OwnedTool&) = delete;
    ~OwnedTool()
    {
        if (t) TOOLFree(&t);
    }
    MTool* operator->() const { return t; }
};

// A cutter of the type with radius R and corner radius r.
inline void makeCutter(int type, double R, double r, OwnedTool* tool)
{
    ASSERT_EQ(TOOLCreate(L"cutter", 1, 2 * R, r, 6 * R, 12 * R, 0, 0, 0, 0, type, 0, 0, nullptr, &tool->t), KRT_OK);
}

// A part of one finalised mesh of the triangles.
struct TrianglePart : meshtest::NewPart {
    explicit TrianglePart(const std::vector<Tri>& tris) { add(meshtest::finalised(tris)); }
};

// A roof of four triangles over [0, 4] x [0, 3]: a ridge along x at y = 1.5 rising to z = 2, flanks at z = 0.5,
// one flank tilted; sharp convex edges and vertices for the cutters to rest on.
inline std::vector<Tri> roof()
{
    return {{{0, 0, 0.5}, {4, 0, 0.8}, {4, 1.5, 2.0}},
            {{0, 0, 0.5}, {4, 1.5, 2.0}, {0, 1.5, 1.6}},
            {{0, 1.5, 1.6}, {4, 1.5, 2.0}, {4, 3, 0.5}},
            {{0, 1.5, 1.6}, {4, 3, 0.5}, {0, 3, 0.5}}};
}

inline std::string number(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

inline std::string numbers(const std::vector<double>& values)
{
    std::string s = "[";
    for (size_t k = 0; k < values.size(); ++k) {
        if (k) s += ',';
        s += number(values[k]);
    }
    s += ']';
    return s;
}

inline std::string trianglesJson(const std::vector<Tri>& tris)
{
    std::string s = "[";
    for (size_t k = 0; k < tris.size(); ++k) {
        const Point3 p[3] = {tris[k].a, tris[k].b, tris[k].c};
        s += k ? ",[" : "[";
        for (int c = 0; c < 3; ++c) {
            if (c) s += ',';
            s += numbers({p[c].x, p[c].y, p[c].z});
        }
        s += ']';
    }
    s += ']';
    return s;
}

// The lattice of a grid as the reference reads it.
inline std::string latticeJson(const GBuff* g)
{
    return "\"x0\":" + number(g->range[0]) + ",\"y0\":" + number(g->range[2]) + ",\"dx\":" + number(g->dx) +
           ",\"nx\":" + std::to_string(g->nx) + ",\"ny\":" + std::to_string(g->ny);
}

// Runs the reference script on the JSON object text; the values it wrote, empty when it failed.
inline std::vector<double> reference(const std::string& json)
{
    const std::string dir = ::testing::TempDir();
    std::string in = dir + "kestrova_machXXXXXX", out = dir + "kestrova_machXXXXXX";
    for (std::string* f : {&in, &out}) {
        const int fd = mkstemp(f->data());
        if (fd >= 0) close(fd);
    }
    std::vector<double> values;
    if (FILE* f = std::fopen(in.c_str(), "w")) {
        std::fputs(json.c_str(), f);
        std::fclose(f);
        const std::string cmd =
            "/usr/bin/python3 " KESTROVA_TEST_TOOLS "/machining_grid_reference.py " + in + " " + out;
        const int rc = std::system(cmd.c_str());
        if (WIFEXITED(rc) && WEXITSTATUS(rc) == 0)
            if (FILE* r = std::fopen(out.c_str(), "rb")) {
                double v;
                while (std::fread(&v, sizeof v, 1, r) == 1) values.push_back(v);
                std::fclose(r);
            }
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
    return values;
}

} // namespace machiningtest
