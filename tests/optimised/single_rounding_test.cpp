// Every writer that stores coordinates rounded through single precision, run from copies compiled at the release's
// optimisation without the sanitizers (see tests/CMakeLists.txt): g++ 12 at -O2 folded two adjacent double-float-
// double round trips into plain copies, so x and y kept their unrounded values while z was rounded. Each case
// checks x, y and z separately against the single-precision value of the expected double.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iomanip>
#include <string>
#include <vector>

#include "kernel/foundation/single.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/vector.h"
#include "kernel/mesh/dxf_import.h"
#include "kernel/mesh/mesh_transform.h"
#include "kernel/mesh/nlib_tessellate.h"
#include "kernel/mesh/part_transform.h"
#include "kernel/mesh/mesh_fixture.h"

using namespace meshtest;

namespace {

// The expectation, rounded through a volatile float: a form no optimiser folds, and not the helper under test.
double single(double value)
{
    volatile float stored = static_cast<float>(value);
    return stored;
}

Point3 single(const Point3& p) { return {single(p.x), single(p.y), single(p.z)}; }

// Coordinates none of which a float holds exactly, different on every axis.
const Point3 kCorners[3] = {{0.1, 0.2, 0.3}, {1.1, -2.7, 3.3}, {-0.7, 12.9, 0.6}};
// Coordinates a float holds exactly, for the scalings: the product is what must be rounded.
const Point3 kExact[3] = {{0.5, 0.25, 1.5}, {2.5, 0.75, -3.0}, {1.0, 3.5, 0.125}};

std::vector<Point3> verticesOf(const Mesh* mesh)
{
    std::vector<Point3> out;
    for (int k = 0; mesh && k < mesh->vertexcount; ++k) out.push_back(at(&mesh->vertices[k]));
    return out;
}

Mesh* triangleOf(const Point3 (&p)[3]) { return addTriangles({{p[0], p[1], p[2]}}); }

std::vector<Point3> scaled(const Point3 (&p)[3], double fx, double fy, double fz)
{
    std::vector<Point3> out;
    for (const Point3& q : p) out.push_back(single(Point3{q.x * fx, q.y * fy, q.z * fz}));
    return out;
}

std::vector<Point3> rounded(const Point3 (&p)[3])
{
    std::vector<Point3> out;
    for (const Point3& q : p) out.push_back(single(q));
    return out;
}

// The text of a DXF file: the 3DFACE with the three corners (the fourth repeating the third), or a polyface
// mesh of one triangle over them.
std::string dxfText(const Point3 (&p)[3], bool polyface)
{
    std::vector<std::string> l = {"0", "SECTION", "2", "ENTITIES"};
    const auto number = [](double v) {
        char text[64];
        std::snprintf(text, sizeof text, "%.17g", v);
        return std::string(text);
    };
    if (polyface) {
        l.insert(l.end(), {"0", "POLYLINE", "8", "0", "66", "1", "70", "64", "71", "3", "72", "1"});
        for (const Point3& q : p)
            l.insert(l.end(), {"0", "VERTEX", "8", "0", "10", number(q.x), "20", number(q.y), "30", number(q.z), "70",
                               "192"});
        l.insert(l.end(), {"0", "VERTEX", "10", "0", "20", "0", "30", "0", "70", "128", "71", "1", "72", "2", "73",
                           "3", "0", "SEQEND"});
    } else {
        l.insert(l.end(), {"0", "3DFACE", "8", "0"});
        const Point3 c[4] = {p[0], p[1], p[2], p[2]};
        for (int k = 0; k < 4; ++k) {
            const std::string i = std::to_string(k);
            l.insert(l.end(), {"1" + i, number(c[k].x), "2" + i, number(c[k].y), "3" + i, number(c[k].z)});
        }
    }
    l.insert(l.end(), {"0", "ENDSEC", "0", "EOF"});
    std::string out;
    for (const std::string& s : l) out += s + "\n";
    return out;
}

std::vector<Point3> readDxf(const Point3 (&p)[3], bool polyface)
{
    const std::string path = ::testing::TempDir() + (polyface ? "kestrova_single_polyface.dxf" : "kestrova_single_face.dxf");
    std::ofstream(path, std::ios::binary) << dxfText(p, polyface);
    const std::wstring wide(path.begin(), path.end());
    OwnedPart part;
    EXPECT_EQ(DXFINReadPartFile(wide.c_str(), &part.p), KRT_OK);
    std::remove(path.c_str());
    const std::vector<Mesh*> meshes = meshesOf(part.p);
    return meshes.size() == 1 ? verticesOf(meshes[0]) : std::vector<Point3>{};
}

struct Case {
    const char* writer;
    std::function<std::vector<Point3>()> run; // the stored coordinates
    std::vector<Point3> want;                 // before rounding
};

} // namespace

TEST(SingleRounding, EveryWriterRoundsEachCoordinateInTheOptimisedBuild)
{
    const Case cases[] = {
        {"MESHAddTriangle",
         [] {
             OwnedMesh m(triangleOf(kCorners));
             return verticesOf(m.m);
         },
         rounded(kCorners)},
        {"MESHScaleUniform",
         [] {
             OwnedMesh m(triangleOf(kExact));
             MESHScaleUniform(m.m, 25.4);
             return verticesOf(m.m);
         },
         scaled(kExact, 25.4, 25.4, 25.4)},
        {"MESHScale",
         [] {
             OwnedMesh m(triangleOf(kExact));
             MESHScale(m.m, 0.1, 25.4, 3.3);
             return verticesOf(m.m);
         },
         scaled(kExact, 0.1, 25.4, 3.3)},
        {"PARTScale",
         [] {
             OwnedPart part(std::vector<Mesh*>{finalised({{kExact[0], kExact[1], kExact[2]}})});
             PARTScale(part.p, 25.4);
             return verticesOf(meshAt(part.p, 0));
         },
         scaled(kExact, 25.4, 25.4, 25.4)},
        {"PARTScaleXYZ",
         [] {
             OwnedPart part(std::vector<Mesh*>{finalised({{kExact[0], kExact[1], kExact[2]}})});
             PARTScaleXYZ(part.p, 0.3, 0.7, 25.4);
             return verticesOf(meshAt(part.p, 0));
         },
         scaled(kExact, 0.3, 0.7, 25.4)},
        {"DXFINReadPartFile 3DFACE", [] { return readDxf(kCorners, false); }, rounded(kCorners)},
        {"DXFINReadPartFile polyface mesh", [] { return readDxf(kCorners, true); }, rounded(kCorners)},
        {"FACETMeshFromTessellation",
         [] {
             const NlibPoint points[3] = {{kCorners[0].x, kCorners[0].y, kCorners[0].z},
                                          {kCorners[1].x, kCorners[1].y, kCorners[1].z},
                                          {kCorners[2].x, kCorners[2].y, kCorners[2].z}};
             const int alfE[3] = {0, 1, 2}, betE[3] = {1, 2, 0}, alfT[1] = {0}, betT[1] = {1}, gamT[1] = {2};
             Mesh* mesh = nullptr;
             EXPECT_EQ(FACETMeshFromTessellation(points, alfE, betE, alfT, betT, gamT, 3, 3, 1, &mesh), KRT_OK);
             OwnedMesh m(mesh);
             return verticesOf(m.m);
         },
         rounded(kCorners)},
        {"VECToFloat",
         [] {
             std::vector<Point3> out(std::begin(kCorners), std::end(kCorners));
             for (Point3& p : out) VECToFloat(&p);
             return out;
         },
         rounded(kCorners)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.writer);
        const std::vector<Point3> got = c.run();
        ASSERT_EQ(got.size(), c.want.size());
        // Writers may reorder vertices: each stored vertex must be one of the expected ones, all axes at once.
        for (size_t k = 0; k < got.size(); ++k) {
            bool found = false;
            for (const Point3& w : c.want) found = found || (got[k].x == w.x && got[k].y == w.y && got[k].z == w.z);
            EXPECT_TRUE(found) << std::setprecision(17) << "vertex " << k << " stored as (" << got[k].x << ", "
                               << got[k].y << ", " << got[k].z << ")";
        }
    }
}

// The helper itself inlined into three adjacent stores, the form g++ folded: x, y and z each rounded.
struct Triple {
    double x, y, z;
};

__attribute__((noinline)) void roundInto(Triple* t, double x, double y, double z)
{
    t->x = SGLRound(x);
    t->y = SGLRound(y);
    t->z = SGLRound(z);
}

__attribute__((noinline)) void scaleInto(Triple* t, double factor)
{
    t->x = SGLRound(t->x * factor);
    t->y = SGLRound(t->y * factor);
    t->z = SGLRound(t->z * factor);
}

TEST(SingleRounding, AdjacentRoundTripsAreEachKept)
{
    Triple t{};
    roundInto(&t, 0.1, 1.0 / 3.0, -2.7);
    EXPECT_EQ(t.x, single(0.1));
    EXPECT_EQ(t.y, single(1.0 / 3.0));
    EXPECT_EQ(t.z, single(-2.7));
    EXPECT_NE(t.x, 0.1);

    Triple u{0.5, 0.5, 0.5};
    scaleInto(&u, 25.4);
    EXPECT_EQ(u.x, single(12.7));
    EXPECT_EQ(u.y, single(12.7));
    EXPECT_EQ(u.z, single(12.7));
    // Values a float holds exactly, infinities and NaN pass unchanged.
    roundInto(&t, 0.5, HUGE_VAL, -0.0);
    EXPECT_EQ(t.x, 0.5);
    EXPECT_EQ(t.y, HUGE_VAL);
    EXPECT_TRUE(std::signbit(t.z));
    roundInto(&t, std::nan(""), -HUGE_VAL, 0.0);
    EXPECT_TRUE(std::isnan(t.x));
    EXPECT_EQ(t.y, -HUGE_VAL);
}
