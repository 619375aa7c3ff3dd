// Part geometry: creation, meshes handed over, release of everything the
// part owns (meshes with their tool offsets, breps, the NLib stack).

#include "kernel/mesh/part.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "kernel/curves/nlib_records.h"
#include "kernel/foundation/box.h"
#include "kernel/foundation/nlib_data.h"
#include "kernel/mesh/mesh_offsets.h"
#include "mesh_fixture.h"

namespace {

using namespace meshtest;

TEST(Part, NewPartIsEmpty)
{
    PartGeom* part = nullptr;
    ASSERT_EQ(PARTCreate(3, PART_TYPE_WORK, &part), KRT_OK);
    EXPECT_EQ(part->type, 7);
    EXPECT_EQ(part->units, 3);
    EXPECT_EQ(PARTCountMeshes(part), 0);
    EXPECT_NE(part->meshes, nullptr);
    EXPECT_EQ(part->breps, nullptr);
    EXPECT_EQ(part->faces, nullptr);
    EXPECT_EQ(part->nlibStack, nullptr);
    EXPECT_FALSE(BOXIsSet(&part->box));
    EXPECT_EQ(part->name[0], L'\0');
    PARTFree(&part);
    EXPECT_EQ(part, nullptr);
    PARTFree(&part);
    PARTFree(nullptr);
    EXPECT_EQ(PARTCreate(0, 0, nullptr), KRT_ERR_ARG);
    EXPECT_EQ(PARTCountMeshes(nullptr), 0);
}

TEST(Part, AddMeshTakesItOverWidensTheBoxAndRenewsTheStamp)
{
    PartGeom* part = nullptr;
    ASSERT_EQ(PARTCreate(0, PART_TYPE_SHAPE, &part), KRT_OK);
    const int stamp = part->stamp;
    EXPECT_EQ(PARTAddMesh(nullptr, part), KRT_OK); // nothing done
    EXPECT_EQ(part->stamp, stamp);
    EXPECT_EQ(PARTCountMeshes(part), 0);
    EXPECT_FALSE(BOXIsSet(&part->box));
    Mesh* first = finalised({{{0, 0, 0}, {1, 0, 0}, {0, 1, 2}}});
    Mesh* second = finalised({{{-3, 5, -1}, {-2, 5, -1}, {-3, 6, -1}}});
    ASSERT_EQ(PARTAddMesh(first, part), KRT_OK);
    EXPECT_GT(part->stamp, stamp);
    ASSERT_EQ(PARTAddMesh(second, part), KRT_OK);
    EXPECT_EQ(PARTCountMeshes(part), 2);
    const Box want{{-3, 0, -1, 1, 6, 2}};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(part->box.v[k], want.v[k]) << k;
    EXPECT_EQ(*static_cast<Mesh**>(LSTGetAt(part->meshes, 1)), second);
    EXPECT_EQ(PARTAddMesh(first, nullptr), KRT_ERR_ARG);
    PARTFree(&part); // frees both meshes: the sanitiser's leak check would see one left behind
}

TEST(Part, FreeReleasesMeshOffsetsBrepsAndTheStack)
{
    PartGeom* part = nullptr;
    ASSERT_EQ(PARTCreate(0, PART_TYPE_SHAPE, &part), KRT_OK);
    Mesh* mesh = finalised({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
    mesh->offsets = static_cast<MeshOffsets*>(std::calloc(1, sizeof(MeshOffsets)));
    ASSERT_EQ(ARRChunkCreate(sizeof(TriangleOffset), 4, &mesh->offsets->triangleOffsets), KRT_OK);
    ASSERT_EQ(ARRChunkCreate(sizeof(EdgeOffset), 4, &mesh->offsets->edgeOffsets), KRT_OK);
    ASSERT_EQ(PARTAddMesh(mesh, part), KRT_OK);
    ASSERT_EQ(NLIBCreateStack(&part->nlibStack), KRT_OK);
    ASSERT_EQ(LSTCreate(sizeof(NlibBrep*), &part->breps), KRT_OK);
    NlibBrep* brep = static_cast<NlibBrep*>(std::calloc(1, sizeof(NlibBrep)));
    ASSERT_EQ(LSTAppend(part->breps, &brep), KRT_OK);
    ASSERT_EQ(LSTCreate(sizeof(NlibFace*), &part->faces), KRT_OK);
    PARTFree(&part);
    EXPECT_EQ(part, nullptr);
}

TEST(MeshOffsets, FreeReleasesTheArraysAndNullsThePointer)
{
    MeshOffsets* offsets = static_cast<MeshOffsets*>(std::calloc(1, sizeof(MeshOffsets)));
    ASSERT_EQ(ARRChunkCreate(sizeof(VertexOffset), 2, &offsets->vertexOffsets), KRT_OK);
    MOFFFree(&offsets);
    EXPECT_EQ(offsets, nullptr);
    MOFFFree(&offsets);
    MOFFFree(nullptr);
}

} // namespace
