#include "kernel/mesh/host_mesh.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/foundation/status.h"
#include "kernel/mesh/mesh_finalize.h"
#include "kernel/mesh/mesh_validate.h"
#include "mesh_fixture.h"
#include "platform/opennurbs/ON_Mesh.h"

using namespace meshtest;

namespace {

ON_Mesh hostMesh(const std::vector<ON_3fPoint>& vertices, const std::vector<std::vector<int>>& faces)
{
    ON_Mesh mesh;
    mesh.m_V = vertices;
    for (const std::vector<int>& f : faces) {
        ON_MeshFace face;
        for (int k = 0; k < 4; ++k) face.vi[k] = f[f.size() == 3 && k == 3 ? 2 : k];
        mesh.m_F.push_back(face);
    }
    return mesh;
}

// The corners the triples writer gives, as text "x,y,z;" per vertex and "|" after each triangle.
std::string triplesOf(const ON_Mesh& mesh)
{
    std::vector<MeshVertex> table(3 * static_cast<size_t>(ONCONVMeshTriangleCount(mesh)) + 1);
    int32_t count = -1;
    EXPECT_EQ(ONCONVMeshToVertexTriples(&mesh, table.data(), &count), KRT_OK);
    std::string text;
    for (int32_t i = 0; i < count; ++i) {
        const MeshVertex& v = table[static_cast<size_t>(i)];
        text += std::to_string(int(v.x)) + "," + std::to_string(int(v.y)) + "," + std::to_string(int(v.z)) +
                (i % 3 == 2 ? "|" : ";");
    }
    return text;
}

struct SplitCase {
    const char* name;
    std::vector<ON_3fPoint> corners; // A, B, C, D
    const char* want;
};

TEST(HostMesh, QuadsSplitAlongTheShorterDiagonal)
{
    const SplitCase cases[] = {
        // |B-D| = |A-C|: the tie splits along A-C.
        {"square (tie)", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, "0,0,0;2,0,0;2,2,0|0,0,0;2,2,0;0,2,0|"},
        // A-C is the shorter diagonal.
        {"A-C shorter", {{0, 0, 0}, {4, 0, 0}, {1, 1, 0}, {0, 4, 0}}, "0,0,0;4,0,0;1,1,0|0,0,0;1,1,0;0,4,0|"},
        // B-D is the shorter diagonal.
        {"B-D shorter", {{0, 0, 0}, {3, 1, 0}, {4, 4, 0}, {1, 3, 0}}, "3,1,0;4,4,0;1,3,0|3,1,0;1,3,0;0,0,0|"},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ON_Mesh mesh = hostMesh(c.corners, {{0, 1, 2, 3}});
        EXPECT_EQ(ONCONVMeshTriangleCount(mesh), 2);
        EXPECT_EQ(triplesOf(mesh), c.want);
    }
    const ON_Mesh triangle = hostMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    EXPECT_EQ(ONCONVMeshTriangleCount(triangle), 1);
    EXPECT_EQ(triplesOf(triangle), "0,0,0;1,0,0;0,1,0|");
}

// A grid of n x n unit quads, every corner listed once per face that uses it, so that only the weld shares them.
ON_Mesh unweldedGrid(int n, float jitter)
{
    ON_Mesh mesh;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const int base = static_cast<int>(mesh.m_V.size());
            const float e = (i + j) % 2 ? jitter : 0.0f; // within the weld tolerance of the shared corner
            mesh.m_V.push_back({float(i) + e, float(j), 0});
            mesh.m_V.push_back({float(i + 1), float(j) + e, 0});
            mesh.m_V.push_back({float(i + 1), float(j + 1), e});
            mesh.m_V.push_back({float(i), float(j + 1), 0});
            ON_MeshFace face;
            for (int k = 0; k < 4; ++k) face.vi[k] = base + k;
            mesh.m_F.push_back(face);
        }
    return mesh;
}

TEST(HostMesh, CornersWithinTheToleranceWeldIntoSharedVertices)
{
    // 20 x 20 quads weld by linear search (800 triangles), within the tolerance; 40 x 40 through the point hash
    // (3200), which buckets a point by its single-precision bits and so welds corners repeated exactly.
    struct WeldCase {
        int n;
        float jitter;
    };
    for (const WeldCase& c : {WeldCase{20, 4e-7f}, WeldCase{20, 0.0f}, WeldCase{40, 0.0f}}) {
        const int n = c.n;
        SCOPED_TRACE(n);
        const ON_Mesh host = unweldedGrid(n, c.jitter);
        OwnedMesh mesh;
        ASSERT_EQ(ONCONVMeshFromONMesh(L"grid", &host, &mesh.m), KRT_OK);
        EXPECT_EQ(mesh->vertexcount, (n + 1) * (n + 1));
        EXPECT_EQ(liveTriangles(mesh.m), 2 * n * n);
        EXPECT_EQ(liveEdges(mesh.m), 3 * n * n + 2 * n); // n(n+1) per direction plus one diagonal per quad
        EXPECT_EQ(std::wstring(mesh->name), L"grid");
        EXPECT_EQ(MESHValidate(mesh.m), KRT_OK);
    }
}

TEST(HostMesh, EachMeshGetsAFreshStamp)
{
    const ON_Mesh host = hostMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    OwnedMesh first, second;
    ASSERT_EQ(ONCONVMeshFromONMesh(L"a", &host, &first.m), KRT_OK);
    ASSERT_EQ(ONCONVMeshFromONMesh(L"b", &host, &second.m), KRT_OK);
    EXPECT_NE(first->stamp, second->stamp);
    EXPECT_GT(second->stamp, first->stamp);
}

TEST(HostMesh, ATriangleThatLosesACornerToTheWeldIsDropped)
{
    // The second triangle's corners 1 and 3 lie within 1e-6 of each other.
    const ON_Mesh host = hostMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 5e-7f}}, {{0, 1, 2}, {0, 1, 3}});
    OwnedMesh mesh;
    ASSERT_EQ(ONCONVMeshFromONMesh(L"m", &host, &mesh.m), KRT_OK);
    EXPECT_EQ(liveTriangles(mesh.m), 1);
    EXPECT_EQ(mesh->vertexcount, 3);
}

struct RefusalCase {
    const char* name;
    ON_Mesh host;
    int want;
};

TEST(HostMesh, UnreadableMeshesAreRefusedWithNothingMade)
{
    const RefusalCase cases[] = {
        {"index past the vertices", hostMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 3}}), KRT_ERR_ARG},
        {"negative index", hostMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, -1, 2, 1}}), KRT_ERR_ARG},
        {"no faces", hostMesh({{0, 0, 0}}, {}), KRT_ERR_ARG},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh* mesh = nullptr;
        EXPECT_EQ(ONCONVMeshFromONMesh(L"bad", &c.host, &mesh), c.want);
        EXPECT_EQ(mesh, nullptr);
    }
    Mesh* mesh = nullptr;
    EXPECT_EQ(ONCONVMeshFromONMesh(L"none", nullptr, &mesh), KRT_ERR_EMPTY);
    MeshVertex table[3] = {};
    int32_t count = 7;
    EXPECT_EQ(ONCONVMeshToVertexTriples(nullptr, table, &count), KRT_ERR_EMPTY);
    const ON_Mesh bad = hostMesh({{0, 0, 0}}, {{0, 0, 9}});
    EXPECT_EQ(ONCONVMeshToVertexTriples(&bad, table, &count), KRT_ERR_ARG);
    EXPECT_EQ(count, 7);
}

} // namespace
