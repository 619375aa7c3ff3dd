// Part geometry: creation, meshes handed over, release of everything the
// part owns (meshes with their tool offsets, breps, the NLib stack).

#include "kernel/mesh/part.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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
    // Compared with the bare number, so a changed value of the constant is noticed too.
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
    // The first call nulled the pointer, so this one meets null; that and a null address are both
    // accepted.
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
    // The first mesh spans (0, 0, 0) to (1, 1, 2) and the second (-3, 5, -1) to (-2, 6, -1). The
    // smaller low and the larger high on each axis give this box.
    const Box want{{-3, 0, -1, 1, 6, 2}};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(part->box.v[k], want.v[k]) << k;
    // The ring holds pointers, so the position yields the address of a slot, which is read once to
    // get the mesh. Finding the very pointer handed in shows that the mesh was taken over, not
    // copied.
    EXPECT_EQ(*static_cast<Mesh**>(LSTGetAt(part->meshes, 1)), second);
    // The part still owns the first mesh, so the refused call leaves nothing to free here.
    EXPECT_EQ(PARTAddMesh(first, nullptr), KRT_ERR_ARG);
    PARTFree(&part); // frees both meshes: the sanitiser's leak check would see one left behind
}

// One part is given a mesh with offsets, a brep, a face ring and a stack, so that a single
// PARTFree has to reach them all. The expectations see only the nulled pointer; a forgotten
// release shows up in a leak check alone.
TEST(Part, FreeReleasesMeshOffsetsBrepsAndTheStack)
{
    PartGeom* part = nullptr;
    ASSERT_EQ(PARTCreate(0, PART_TYPE_SHAPE, &part), KRT_OK);
    Mesh* mesh = finalised({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
    // Zeroed memory leaves the vertex offsets null, so the release also has to cope with an array
    // that was never made.
    mesh->offsets = static_cast<MeshOffsets*>(std::calloc(1, sizeof(MeshOffsets)));
    ASSERT_EQ(ARRChunkCreate(sizeof(TriangleOffset), 4, &mesh->offsets->triangleOffsets), KRT_OK);
    ASSERT_EQ(ARRChunkCreate(sizeof(EdgeOffset), 4, &mesh->offsets->edgeOffsets), KRT_OK);
    ASSERT_EQ(PARTAddMesh(mesh, part), KRT_OK);
    ASSERT_EQ(NLIBCreateStack(&part->nlibStack), KRT_OK);
    ASSERT_EQ(LSTCreate(sizeof(NlibBrep*), &part->breps), KRT_OK);
    NlibBrep* brep = static_cast<NlibBrep*>(std::calloc(1, sizeof(NlibBrep)));
    ASSERT_EQ(LSTAppend(part->breps, &brep), KRT_OK);
    // The face ring stays empty: the ring itself must be released even when it holds nothing.
    ASSERT_EQ(LSTCreate(sizeof(NlibFace*), &part->faces), KRT_OK);
    PARTFree(&part);
    EXPECT_EQ(part, nullptr);
}

TEST(Part, RemoveMeshFreesItAndRecomputesTheBoxFoundOrNot)
{
    OwnedPart part(partOf(3));
    Mesh* middle = *static_cast<Mesh**>(LSTGetAt(part->meshes, 1));
    int stamp = part->stamp;
    EXPECT_EQ(PARTRemoveMesh(middle, part.p), KRT_OK);
    EXPECT_EQ(meshOffsets(part.p), (std::vector<double>{0, 20}));
    EXPECT_GT(part->stamp, stamp);
    // Mesh k covers x from 10k to 10k + 1 at height k, so the meshes left at 0 and 20 span 0 to 21
    // and heights 0 to 2. The middle one touched none of these limits.
    expectBox(part->box, Box{{0, 0, 0, 21, 1, 2}});

    // A mesh that is not in the part is left alone, but the box is still recomputed (here from a stale one).
    OwnedMesh stranger(triangleAt(100, 5));
    // Index 3 is the largest x. The recompute has to begin from an empty box: widening the stale
    // one would leave 1000 where 21 is due.
    part->box.v[3] = 1000;
    stamp = part->stamp;
    EXPECT_EQ(PARTRemoveMesh(stranger.m, part.p), KRT_OK);
    EXPECT_EQ(PARTCountMeshes(part.p), 2);
    EXPECT_GT(part->stamp, stamp);
    expectBox(part->box, Box{{0, 0, 0, 21, 1, 2}});
    // Without a part there is nothing to remove, and that counts as success, whereas PARTAddMesh
    // reports a null part as an error.
    EXPECT_EQ(PARTRemoveMesh(stranger.m, nullptr), KRT_OK);
}

// Meshes and breps sit in separate rings, and the position is applied to each ring by itself. A
// ring too short for it keeps its entries while the other still loses one.
TEST(Part, RemoveAtTakesTheMeshAndTheBrepAtOnePosition)
{
    struct Case {
        int position, meshes, breps;
        std::vector<double> meshesLeft;
        int brepsLeft;
    };
    const Case cases[] = {
        {0, 3, 3, {10, 20}, 2},    // both rings lose their first
        {2, 3, 1, {0, 10}, 1},     // the brep ring is too short: it keeps its brep
        {1, 1, 2, {0}, 1},         // the mesh ring is too short
        {3, 3, 3, {0, 10, 20}, 3}, // one past the end of both
        {-1, 2, 2, {0, 10}, 2},    // a negative position names nothing
        {0, 0, 0, {}, 0},          // an empty part
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << c.position << ", " << c.meshes << " meshes, " << c.breps
                                        << " breps");
        OwnedPart part(partOf(c.meshes, c.breps));
        // Kept for comparison because the stored box goes stale on purpose: taking position 0 out
        // of three leaves meshes from x = 10 to 21, yet the box must still begin at 0.
        const Box before = part->box;
        const int stamp = part->stamp;
        EXPECT_EQ(PARTRemoveAt(c.position, part.p), KRT_OK);
        EXPECT_EQ(meshOffsets(part.p), c.meshesLeft);
        EXPECT_EQ(brepCount(part.p), c.brepsLeft);
        EXPECT_GT(part->stamp, stamp); // renewed whether or not anything was found
        expectBox(part->box, before);  // never recomputed
    }
    EXPECT_EQ(PARTRemoveAt(0, nullptr), KRT_OK);
}

TEST(Part, MergeMovesEverythingIntoTheTarget)
{
    // Into an empty target pointer: the source part moves as it is.
    PartGeom* source = partOf(1);
    const int stamp = source->stamp;
    // The merge nulls the source pointer, so the address is kept to show that the same part object
    // arrives in the target.
    PartGeom* moved = source;
    OwnedPart target;
    EXPECT_EQ(PARTMerge(&source, &target.p), KRT_OK);
    EXPECT_EQ(source, nullptr);
    EXPECT_EQ(target.p, moved);
    // The part only changes hands and its content stays as it was, so the stamp is not renewed.
    EXPECT_EQ(target->stamp, stamp);

    // Two parts: the target's meshes, then the source's; boxes united; stacks and rings taken over.
    OwnedPart first(partOf(2, 1));
    // A source without meshes at first, with two breps; the mesh added below lies outside the
    // target's box on the low x and low z sides.
    PartGeom* second = partOf(0, 2);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(PARTAddMesh(triangleAt(-50, -4), second), KRT_OK);
    ASSERT_EQ(PARTCreateNlibStack(second), KRT_OK);
    ASSERT_EQ(LSTCreate(sizeof(NlibFace*), &second->faces), KRT_OK);
    // Remembered to show that the target takes over this very stack instead of making another.
    NlibStack* stack = second->nlibStack;
    const int firstStamp = first->stamp;
    EXPECT_EQ(PARTMerge(&second, &first.p), KRT_OK);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(meshOffsets(first.p), (std::vector<double>{0, 10, -50}));
    // One brep of the target and two of the source.
    EXPECT_EQ(brepCount(first.p), 3);
    EXPECT_NE(first->faces, nullptr);
    EXPECT_EQ(first->nlibStack, stack);
    EXPECT_GT(first->stamp, firstStamp);
    // Low x and low z come from the source mesh at (-50, -4), high x and high z from the target's
    // second mesh, which ends at x = 11 and height 1.
    expectBox(first->box, Box{{-50, 0, -4, 11, 1, 1}});

    // Both with stacks: the source's blocks join the target's stack.
    PartGeom* third = partOf(1);
    ASSERT_EQ(PARTCreateNlibStack(third), KRT_OK);
    EXPECT_EQ(PARTMerge(&third, &first.p), KRT_OK);
    // Now that the target has a stack it keeps its own, so anything holding that pointer still
    // finds the same stack after the merge.
    EXPECT_EQ(first->nlibStack, stack);
    // Two meshes to begin with, one from each of the two merged parts.
    EXPECT_EQ(PARTCountMeshes(first.p), 4);

    PartGeom* none = nullptr;
    EXPECT_EQ(PARTMerge(&none, &first.p), KRT_ERR_ARG);
    // This is another variable holding the same address, so the refusal has to compare the parts
    // and not where the pointers are kept. Going ahead would move the part's rings into itself and
    // then give up the source, which is also the target.
    PartGeom* same = first.p;
    EXPECT_EQ(PARTMerge(&same, &first.p), KRT_ERR_ARG); // into itself: refused, the part left whole
    EXPECT_EQ(PARTCountMeshes(first.p), 4);
    EXPECT_EQ(PARTMerge(nullptr, &first.p), KRT_ERR_ARG);
    OwnedPart lone(partOf(1));
    EXPECT_EQ(PARTMerge(&lone.p, nullptr), KRT_ERR_ARG);
    // A refused merge leaves the source with its caller, so the pointer must survive for the part
    // to be freed later.
    EXPECT_NE(lone.p, nullptr);
}

TEST(Part, BrepsAndFacesAreTakenOver)
{
    OwnedPart part(partOf(0));
    int stamp = part->stamp;
    EXPECT_EQ(PARTAddBrep(nullptr, part.p), KRT_OK);
    // A null brep does not even cause a ring to be made.
    EXPECT_EQ(part->breps, nullptr);
    EXPECT_EQ(part->stamp, stamp);
    NlibBrep* brep = static_cast<NlibBrep*>(std::calloc(1, sizeof(NlibBrep)));
    // Refused, so the brep still belongs to the test and can be handed over properly by the next
    // call.
    EXPECT_EQ(PARTAddBrep(brep, nullptr), KRT_ERR_ARG);
    EXPECT_EQ(PARTAddBrep(brep, part.p), KRT_OK);
    EXPECT_EQ(brepCount(part.p), 1);
    EXPECT_GT(part->stamp, stamp);

    // The first face ring becomes the part's, a second one is merged onto its end; the caller's pointers are nulled.
    NlibFace* faceRecords[3] = {};
    // Round 0 meets a part without a face ring and round 1 a part that has one. The brep ring
    // already exists in both rounds, so breps are merged each time.
    for (int round = 0; round < 2; ++round) {
        Ring* breps = nullptr;
        Ring* faces = nullptr;
        ASSERT_EQ(LSTCreate(sizeof(NlibBrep*), &breps), KRT_OK);
        ASSERT_EQ(LSTCreate(sizeof(NlibFace*), &faces), KRT_OK);
        NlibBrep* extra = static_cast<NlibBrep*>(std::calloc(1, sizeof(NlibBrep)));
        ASSERT_EQ(LSTAppend(breps, &extra), KRT_OK);
        // The entries are null face pointers, since only their number in the ring is looked at.
        ASSERT_EQ(LSTAppend(faces, &faceRecords[round]), KRT_OK);
        stamp = part->stamp;
        EXPECT_EQ(PARTAddFaces(&breps, &faces, part.p), KRT_OK);
        EXPECT_EQ(breps, nullptr);
        EXPECT_EQ(faces, nullptr);
        EXPECT_GT(part->stamp, stamp);
    }
    // One brep added singly and one from each round.
    EXPECT_EQ(brepCount(part.p), 3);
    EXPECT_EQ(LSTCount(part->faces), 2);

    // A missing ring: nothing done, nothing taken.
    Ring* lone = nullptr;
    ASSERT_EQ(LSTCreate(sizeof(NlibBrep*), &lone), KRT_OK);
    Ring* missing = nullptr;
    stamp = part->stamp;
    EXPECT_EQ(PARTAddFaces(&lone, &missing, part.p), KRT_OK);
    // Both rings must be present before either is taken. Taking the brep ring alone would null the
    // caller's pointer though the call had done nothing with the faces.
    EXPECT_NE(lone, nullptr);
    EXPECT_EQ(part->stamp, stamp);
    EXPECT_EQ(PARTAddFaces(&lone, &lone, nullptr), KRT_ERR_ARG);
    // Neither call took the ring, so the test still has to destroy it.
    LSTDestroy(&lone);
}

TEST(Part, BoxesFrameBoxAndSphere)
{
    OwnedPart part(partOf(2));
    Box box;
    ASSERT_EQ(PARTGetBox(part.p, &box), KRT_OK);
    expectBox(box, Box{{0, 0, 0, 11, 1, 1}});
    EXPECT_EQ(PARTGetBox(nullptr, &box), KRT_ERR_ARG);

    // In a frame turned a quarter about z and moved to (5, 0, 0): world (x, y) lies at (y, 5 - x) in it.
    const Csys frame{{5, 0, 0}, {{0, 1, 0, -1, 0, 0, 0, 0, 1}}};
    PARTGetFrameBox(&frame, part.p, &box);
    // World x runs from 0 to 11, so y in the frame runs from 5 - 11 = -6 to 5 - 0 = 5. World y
    // from 0 to 1 becomes x in the frame, and z is kept.
    expectBox(box, Box{{0, -6, 0, 1, 5, 1}});
    // Into the part's own box, world coordinates: live triangles only.
    Mesh* second = *static_cast<Mesh**>(LSTGetAt(part->meshes, 1));
    // The mesh has a single triangle, so flagging it leaves the first mesh alone to be measured,
    // flat at height 0.
    second->triangles[0].flags |= MESH_TRIANGLE_FLAGGED;
    PARTGetFrameBox(nullptr, part.p, &part->box);
    expectBox(part->box, Box{{0, 0, 0, 1, 1, 0}});

    OwnedPart empty(partOf(0));
    // Filled beforehand so that the empty result proves the output is reset and not merely
    // widened.
    box = Box{{1, 2, 3, 4, 5, 6}};
    PARTGetFrameBox(nullptr, empty.p, &box);
    EXPECT_FALSE(BOXIsSet(&box));

    // Values that the meshes do not have, which shows that the sphere comes from the stored box.
    // Its centre is the middle of the box and its radius half the diagonal, the root of 1 + 4 + 9.
    part->box = Box{{-1, -2, -3, 1, 2, 3}};
    Point3 centre{};
    double radius = 0;
    PARTGetBoundingSphere(part.p, &centre, &radius);
    EXPECT_EQ(centre.x, 0);
    EXPECT_EQ(centre.y, 0);
    EXPECT_EQ(centre.z, 0);
    EXPECT_DOUBLE_EQ(radius, std::sqrt(14.0));

    // UpdateBox folds the mesh boxes; an empty part ends with an empty box.
    PARTUpdateBox(part.p);
    // The second mesh counts again although its triangle is flagged, because its own box dates
    // from before the flag was set. PARTGetFrameBox measures live triangles and so gave a smaller
    // box above.
    expectBox(part->box, Box{{0, 0, 0, 11, 1, 1}});
    empty->box = Box{{1, 2, 3, 4, 5, 6}};
    PARTUpdateBox(empty.p);
    EXPECT_FALSE(BOXIsSet(&empty->box));
    PARTUpdateBox(nullptr);
}

TEST(Part, ResetVisitStampsReachesEveryEntity)
{
    OwnedPart part(partOf(2));
    part->queryStamp = 70000;
    // One entity of each kind is marked in both meshes. Taking the last edge shows that the walk
    // reaches the end of that array, and the second mesh that it does not stop after the first.
    for (int k = 0; k < 2; ++k) {
        Mesh* m = *static_cast<Mesh**>(LSTGetAt(part->meshes, k));
        m->visitstamp = 9;
        m->vertices[0].visitstamp = 9;
        m->edges[m->edgecount - 1].visitstamp = 9;
        m->triangles[0].visitstamp = 9;
    }
    EXPECT_EQ(PARTResetVisitStamps(part.p), KRT_OK);
    EXPECT_EQ(part->queryStamp, 1);
    for (int k = 0; k < 2; ++k) {
        const Mesh* m = *static_cast<Mesh**>(LSTGetAt(part->meshes, k));
        EXPECT_EQ(m->visitstamp, 1);
        EXPECT_EQ(m->vertices[0].visitstamp, 1);
        EXPECT_EQ(m->edges[m->edgecount - 1].visitstamp, 1);
        EXPECT_EQ(m->triangles[0].visitstamp, 1);
    }
}

TEST(Part, CreateForFileOnlyProbesTheFile)
{
    const std::string path = ::testing::TempDir() + "kestrova_part_probe.bin";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // Content that could not be read as a part: creation must succeed all the same, since only
    // opening the file matters.
    std::fputs("not a part", file);
    std::fclose(file);
    const std::wstring wide(path.begin(), path.end());
    OwnedPart part;
    EXPECT_EQ(PARTCreateForFile(wide.c_str(), &part.p), KRT_OK);
    ASSERT_NE(part.p, nullptr);
    EXPECT_EQ(part->type, PART_TYPE_FILE);
    EXPECT_EQ(part->units, 0);
    EXPECT_EQ(PARTCountMeshes(part.p), 0);
    EXPECT_EQ(part->name[0], L'\0');
    // The file is deleted here so that the same path can stand for a missing file below.
    std::remove(path.c_str());

    OwnedPart missing;
    EXPECT_EQ(PARTCreateForFile(wide.c_str(), &missing.p), KRT_ERR_NOFILE);
    // A failed probe must not hand back a part that the caller would have to free.
    EXPECT_EQ(missing.p, nullptr);
    EXPECT_EQ(PARTCreateForFile(nullptr, &missing.p), KRT_ERR_ARG);
}

TEST(MeshOffsets, FreeReleasesTheArraysAndNullsThePointer)
{
    MeshOffsets* offsets = static_cast<MeshOffsets*>(std::calloc(1, sizeof(MeshOffsets)));
    // One array is made and the rest stay null from the zeroed record, so both cases are met in
    // one release.
    ASSERT_EQ(ARRChunkCreate(sizeof(VertexOffset), 2, &offsets->vertexOffsets), KRT_OK);
    MOFFFree(&offsets);
    EXPECT_EQ(offsets, nullptr);
    // The pointer is null by now; repeating the call must do nothing.
    MOFFFree(&offsets);
    MOFFFree(nullptr);
}

} // namespace
