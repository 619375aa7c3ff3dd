// Operations over whole parts: transforms with the box moved, folded or
// recomputed, stamps renewed only when something changes, array copies,
// mirrored copies, moving to the origin, parts holding a stock mesh and the
// statistics written to the kernel log.

#include "kernel/mesh/part_transform.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "kernel/foundation/box.h"
#include "kernel/foundation/report.h"
#include "kernel/mesh/mesh_transform.h"
#include "mesh_fixture.h"

namespace {

using namespace meshtest;

// Every box value against its expectation within a small distance (rotations are not exact).
void expectBoxNear(const Box& box, const Box& want)
{
    // Turning by pi or half of it leaves about 1e-16 where a zero is meant, which this distance
    // takes in.
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(box.v[k], want.v[k], 1e-12) << "box value " << k;
}

TEST(PartTransform, ScaleRoundsThroughSinglePrecisionAndSkipsUnitFactors)
{
    OwnedPart part(partOf(0));
    ASSERT_EQ(PARTAddMesh(finalised({{{0.1, 0, 0}, {1, 0, 0}, {0.1, 1, 0.5}}}), part.p), KRT_OK);
    // Vertices are kept in single precision: 0.1 is stored as the float nearest it.
    const double stored = static_cast<double>(static_cast<float>(0.1));
    int stamp = part->stamp;
    // The factor is off from 1 by only about 1e-15 and counts as 1, so even the stamp stays.
    // Anything that watches the stamp then has no reason to rebuild.
    PARTScale(part.p, 1.000000000000001);
    EXPECT_EQ(part->stamp, stamp);
    EXPECT_EQ(meshAt(part.p, 0)->vertices[0].x, stored);

    PARTScale(part.p, 25.4);
    const auto single = [](double v) { return static_cast<double>(static_cast<float>(v)); };
    // The product is formed in double from the stored single value and then rounded once. Starting
    // from 0.1 itself could end on another value.
    const double want = single(stored * 25.4);
    EXPECT_EQ(meshAt(part.p, 0)->vertices[0].x, want);
    // Checks the test's own numbers: rounding really does change this product, so the comparison
    // above would fail if vertices were kept in double.
    EXPECT_NE(want, stored * 25.4);
    EXPECT_GT(part->stamp, stamp);
    // The vertices reach x = 1, y = 1 and z = 0.5, which gives the three high values. The box has
    // to hold the rounded coordinates, as the vertices do.
    const Box scaled{{want, 0, 0, single(25.4), single(25.4), single(0.5 * 25.4)}};
    expectBox(part->box, scaled);

    // -1 scales nothing, yet the box is folded again from the mesh boxes and the stamp renewed.
    part->box = Box{{-9, -9, -9, 9, 9, 9}};
    stamp = part->stamp;
    PARTScale(part.p, -1);
    // A factor of -1 does not mirror the mesh either: the vertex keeps its sign.
    EXPECT_EQ(meshAt(part.p, 0)->vertices[0].x, want);
    expectBox(part->box, scaled);
    EXPECT_GT(part->stamp, stamp);
    PARTScale(nullptr, 2);
}

TEST(PartTransform, WholePartTransformsKeepTheBoxAndStamp)
{
    struct Case {
        const char* name;
        int meshes;
        std::function<void(PartGeom*)> apply;
        bool stampRenewed;
        Box box; // expected box; an all-DBL_MAX box stands for the empty one
    };
    // Lows at the largest value and highs at the smallest let the first point set both. A
    // transform has to leave such a box alone: scaling it by 2, for instance, would turn its
    // values into infinities.
    const Box empty{{DBL_MAX, DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX}};
    const Point3 v{1, 2, 3}, origin{0, 0, 0}, zAxis{0, 0, 1};
    const Csys shifted{{5, 0, 0}, {{1, 0, 0, 0, 1, 0, 0, 0, 1}}};
    // The meshes of the two-mesh part span (0, 0, 0) to (11, 1, 1). A quarter turn sends (x, y) to
    // (-y, x), hence x from -1 to 0 and y from 0 to 11. Direction 0 takes the frame origin away, 0
    // - 5 = -5 and 11 - 5 = 6; direction 1 adds it, giving 5 and 16. On an empty part rotation
    // alone leaves the stamp as it was.
    const Case cases[] = {
        {"translate", 2, [&](PartGeom* p) { PARTTranslate(p, &v); }, true, {{1, 2, 3, 12, 3, 4}}},
        {"translate empty", 0, [&](PartGeom* p) { PARTTranslate(p, &v); }, true, empty},
        {"rotate quarter",
         2,
         [&](PartGeom* p) { PARTRotate(p, &origin, &zAxis, std::numbers::pi / 2); },
         true,
         {{-1, 0, 0, 0, 11, 1}}},
        {"rotate empty", 0, [&](PartGeom* p) { PARTRotate(p, &origin, &zAxis, 1.0); }, false, empty},
        {"scale xyz", 2, [](PartGeom* p) { PARTScaleXYZ(p, 2, 3, 4); }, true, {{0, 0, 0, 22, 3, 4}}},
        {"scale xyz empty", 0, [](PartGeom* p) { PARTScaleXYZ(p, 2, 3, 4); }, true, empty},
        {"into frame", 2, [&](PartGeom* p) { PARTTransformByFrame(0, p, &shifted); }, true, {{-5, 0, 0, 6, 1, 1}}},
        {"out of frame", 2, [&](PartGeom* p) { PARTTransformByFrame(1, p, &shifted); }, true, {{5, 0, 0, 16, 1, 1}}},
        {"frame empty", 0, [&](PartGeom* p) { PARTTransformByFrame(1, p, &shifted); }, true, empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new part because the transforms change it in place.
        OwnedPart part(partOf(c.meshes));
        const int stamp = part->stamp;
        c.apply(part.p);
        EXPECT_EQ(part->stamp > stamp, c.stampRenewed);
        expectBoxNear(part->box, c.box);
        // An empty part has no triangles to measure, so for it the stored box is the only thing
        // checked.
        if (c.meshes > 0) {
            Box meshes;
            PARTGetFrameBox(nullptr, part.p, &meshes);
            expectBoxNear(meshes, c.box); // the part's box is the box of its meshes
        }
    }
}

TEST(PartTransform, TransformToAxesMakesTheFrameTheWorld)
{
    OwnedPart part(partOf(1));
    // Axes turned a quarter about z at (0, 0, 1): world (x, y, z) lands at (y, -x, z - 1).
    const Point3 origin{0, 0, 1}, x{0, 2, 0}, y{-3, 0, 0};
    ASSERT_EQ(PARTTransformToAxes(part.p, &origin, &x, &y), KRT_OK);
    const Mesh* m = meshAt(part.p, 0);
    // This vertex began at (1, 0, 0). Along the x direction it measures 0, along the y direction
    // -1, and its height is 0 - 1 = -1. The directions have lengths 2 and 3, so they must be
    // brought to unit length or the part would be scaled as well.
    EXPECT_NEAR(m->vertices[1].x, 0, 1e-15);
    EXPECT_NEAR(m->vertices[1].y, -1, 1e-15);
    EXPECT_NEAR(m->vertices[1].z, -1, 1e-15);
    expectBoxNear(part->box, Box{{0, -1, -1, 1, 0, -1}});

    // Directions that make no frame leave the part alone.
    const int stamp = part->stamp;
    // The slanted direction is not at right angles to x. It is refused like the zero one, not
    // straightened.
    const Point3 zero{0, 0, 0}, slanted{1, 1, 0};
    EXPECT_EQ(PARTTransformToAxes(part.p, &origin, &zero, &y), KRT_ERR_DEGENERATE);
    EXPECT_EQ(PARTTransformToAxes(part.p, &origin, &x, &slanted), KRT_ERR_DEGENERATE);
    EXPECT_EQ(part->stamp, stamp);
    // Still the value from the successful call, so neither refusal moved a vertex.
    EXPECT_NEAR(m->vertices[1].y, -1, 1e-15);
    EXPECT_EQ(PARTTransformToAxes(nullptr, &origin, &x, &y), KRT_ERR_ARG);
}

TEST(PartTransform, MoveToOriginByAnchor)
{
    struct Case {
        int anchor, bottom;
        Point3 newMin; // the box minimum after the move; the box is 2 x 3 x 4 from (1, 2, 3)
    };
    // The box starts out from (1, 2, 3) to (3, 5, 7). The centre anchor brings the middle to zero,
    // so the minimum is at -2/2 = -1 and -3/2 = -1.5. A right anchor puts the high x at zero,
    // giving -2, and an upper one the high y, giving -3. Bottom 1 sets the lowest z to zero;
    // bottom 0 sets the highest, so the minimum is -4.
    const Case cases[] = {
        {PART_ANCHOR_CENTRE, 1, {-1, -1.5, 0}},
        {PART_ANCHOR_CENTRE, 0, {-1, -1.5, -4}},
        {PART_ANCHOR_LOWER_LEFT, 1, {0, 0, 0}},
        {PART_ANCHOR_LOWER_RIGHT, 1, {-2, 0, 0}},
        {PART_ANCHOR_UPPER_RIGHT, 0, {-2, -3, -4}},
        {PART_ANCHOR_UPPER_LEFT, 1, {0, -3, 0}},
        {5, 1, {1, 2, 3}},
        {-1, 0, {1, 2, 3}}, // no such anchor: nothing moves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "anchor " << c.anchor << " bottom " << c.bottom);
        OwnedPart part(partOf(0));
        ASSERT_EQ(PARTAddMesh(finalised({{{1, 2, 3}, {3, 2, 3}, {1, 5, 7}}}), part.p), KRT_OK);
        const int stamp = part->stamp;
        PARTMoveToOrigin(part.p, c.bottom, c.anchor);
        expectBox(part->box, Box{{c.newMin.x, c.newMin.y, c.newMin.z, c.newMin.x + 2, c.newMin.y + 3, c.newMin.z + 4}});
        // The first vertex lies at the low x of the box, so this shows that the mesh moved along
        // with the stored box.
        EXPECT_EQ(meshAt(part.p, 0)->vertices[0].x, c.newMin.x);
        // Anchors 0 to 4 renew the stamp; for 5 and -1 the part is left as it was.
        EXPECT_EQ(part->stamp > stamp, c.anchor >= 0 && c.anchor <= 4);
    }
}

TEST(PartTransform, ListedMeshesOnlyAndTheBoxRecomputed)
{
    OwnedPart part(partOf(3));
    Ring* list = nullptr;
    ASSERT_EQ(LSTCreate(sizeof(Mesh*), &list), KRT_OK);
    Mesh* middle = meshAt(part.p, 1);
    // The list merely names a mesh that the part goes on owning, so destroying the list at the end
    // must leave the mesh alone.
    ASSERT_EQ(LSTAppend(list, &middle), KRT_OK);

    const Point3 up{0, 0, 10};
    int stamp = part->stamp;
    PARTTranslateMeshes(part.p, &up, list);
    EXPECT_EQ(meshAt(part.p, 0)->vertices[0].z, 0);
    // The middle mesh lay at height 1, so 1 + 10 = 11, while its neighbours stay where they were.
    EXPECT_EQ(middle->vertices[0].z, 11);
    expectBox(part->box, Box{{0, 0, 0, 21, 1, 11}});
    EXPECT_GT(part->stamp, stamp);

    stamp = part->stamp;
    PARTScaleMeshes(part.p, 1 + 1e-15, list); // a unit factor: nothing at all
    EXPECT_EQ(part->stamp, stamp);
    PARTScaleMeshes(part.p, 2, list);
    EXPECT_EQ(middle->vertices[0].x, 20);
    EXPECT_GT(part->stamp, stamp);
    PARTScaleMeshesXYZ(part.p, 1, 1, 0.5, list);
    // Doubling took the height from 11 to 22, and the factor 0.5 brings it back to 11.
    EXPECT_EQ(middle->vertices[0].z, 11);
    const Point3 origin{0, 0, 0}, zAxis{0, 0, 1};
    PARTRotateMeshes(part.p, &origin, &zAxis, std::numbers::pi, list);
    EXPECT_NEAR(middle->vertices[0].x, -20, 1e-12);
    // After doubling, the middle mesh covers x from 20 to 22 and y from 0 to 2; half a turn makes
    // that -22 to -20 and -2 to 0. The two unlisted meshes still supply the high x of 21 and the
    // high y of 1.
    expectBoxNear(part->box, Box{{-22, -2, 0, 21, 1, 11}});

    // An empty list changes nothing, not even the stamp.
    LSTClear(list);
    stamp = part->stamp;
    PARTTranslateMeshes(part.p, &up, list);
    PARTRotateMeshes(part.p, &origin, &zAxis, 1, list);
    // A null list is treated like an empty one here.
    PARTScaleMeshesXYZ(part.p, 2, 2, 2, nullptr);
    EXPECT_EQ(part->stamp, stamp);
    EXPECT_EQ(meshAt(part.p, 0)->vertices[0].z, 0);
    LSTDestroy(&list);
}

TEST(PartTransform, ArrayCopiesAddRoundsOfCopies)
{
    // Three rounds over two meshes, the part's own ring as the list: six copies after the two originals.
    OwnedPart part(partOf(2));
    const Point3 step{0, 5, 0};
    // The list grows while the copies are appended to it, so each round must keep to the two
    // meshes there at the start. Following the growing ring would copy the copies and miss the
    // count of 2 + 3 * 2 = 8.
    EXPECT_EQ(PARTCopyTranslated(3, part.p, &step, part->meshes), KRT_OK);
    ASSERT_EQ(PARTCountMeshes(part.p), 8);
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        // The remainder tells which original a mesh comes from and the quotient its round: mesh 5
        // is the second original in round 2, at x = 10 and y = 10. Copies therefore stand round by
        // round, not original by original.
        EXPECT_EQ(meshAt(part.p, k)->vertices[0].x, 10.0 * (k % 2));
        EXPECT_EQ(meshAt(part.p, k)->vertices[0].y, 5.0 * (k / 2));
    }
    // The last round is shifted by 3 * 5 = 15 and a mesh is 1 deep, so y ends at 16.
    expectBox(part->box, Box{{0, 0, 0, 11, 16, 1}});

    // Count 0 moves the listed meshes in place.
    OwnedPart moved(partOf(1));
    EXPECT_EQ(PARTCopyTranslated(0, moved.p, &step, moved->meshes), KRT_OK);
    EXPECT_EQ(PARTCountMeshes(moved.p), 1);
    EXPECT_EQ(meshAt(moved.p, 0)->vertices[0].y, 5);

    // Rotated rounds: copy k turned by k quarter turns.
    OwnedPart turned(partOf(1));
    const Point3 origin{0, 0, 0}, zAxis{0, 0, 1};
    // The angle is that of one step; a round turns by its own number of steps.
    EXPECT_EQ(PARTCopyRotated(2, turned.p, &origin, &zAxis, std::numbers::pi / 2, turned->meshes), KRT_OK);
    ASSERT_EQ(PARTCountMeshes(turned.p), 3);
    // The second vertex (1, 0, 0) of each: at (0, 1) after one quarter, (-1, 0) after two.
    EXPECT_NEAR(meshAt(turned.p, 1)->vertices[1].y, 1, 1e-12);
    EXPECT_NEAR(meshAt(turned.p, 2)->vertices[1].x, -1, 1e-12);

    EXPECT_EQ(PARTCopyTranslated(-1, part.p, &step, part->meshes), KRT_ERR_ARG);
    // For copies a missing list is an error, while the transforms that work in place pass over it.
    EXPECT_EQ(PARTCopyTranslated(1, part.p, &step, nullptr), KRT_ERR_ARG);
    EXPECT_EQ(PARTCopyRotated(-2, part.p, &origin, &zAxis, 1, part->meshes), KRT_ERR_ARG);

    // A mesh that cannot be copied ends the rounds with the copy's status; copies made before stay.
    OwnedPart broken(partOf(1));
    // A mesh that was created but never given any triangles; copying it fails.
    Mesh* hollow = nullptr;
    ASSERT_EQ(MESHCreate(L"hollow", nullptr, &hollow), KRT_OK);
    ASSERT_EQ(PARTAddMesh(hollow, broken.p), KRT_OK);
    EXPECT_EQ(PARTCopyTranslated(2, broken.p, &step, broken->meshes), KRT_ERR_ARG);
    // The part starts with two meshes. The first round copies the good one and then fails on the
    // hollow one, so 2 + 1 = 3 remain and the second round never begins.
    EXPECT_EQ(PARTCountMeshes(broken.p), 3);
}

TEST(PartTransform, MirrorInPlaceOrWithCopies)
{
    const Point3 at{0, 0, 0};
    OwnedPart part(partOf(2));
    int stamp = part->stamp;
    EXPECT_EQ(PARTMirror(1, part.p, MIRROR_YZ, &at), KRT_OK);
    ASSERT_EQ(PARTCountMeshes(part.p), 4);
    // The originals keep their places and the mirrored copies follow in the same order. Negating 0
    // gives -0.0, which compares equal to 0.
    EXPECT_EQ(meshOffsets(part.p), (std::vector<double>{0, 10, -0.0, -10}));
    // The second vertex was at x = 11 and is still the second one after mirroring, so vertices
    // keep their numbers.
    EXPECT_EQ(meshAt(part.p, 3)->vertices[1].x, -11);
    EXPECT_GT(part->stamp, stamp);
    expectBox(part->box, Box{{-11, 0, 0, 11, 1, 1}});

    OwnedPart inPlace(partOf(2));
    EXPECT_EQ(PARTMirror(0, inPlace.p, MIRROR_YZ, &at), KRT_OK);
    EXPECT_EQ(PARTCountMeshes(inPlace.p), 2);
    // No mesh is left on the positive side, so the old high x of 11 must be gone: the box is not
    // just widened.
    expectBox(inPlace->box, Box{{-11, 0, 0, 0, 1, 1}});
    // Mirrored in place, a triangle faces the other way.
    EXPECT_EQ(meshAt(inPlace.p, 0)->triangles[0].normal.z, -1);

    OwnedPart empty(partOf(0));
    stamp = empty->stamp;
    EXPECT_EQ(PARTMirror(1, empty.p, MIRROR_XY, &at), KRT_OK);
    // With no mesh to mirror nothing changes, so the call succeeds without renewing the stamp.
    EXPECT_EQ(empty->stamp, stamp);

    // A failing copy ends the walk; the copy added before it stays.
    OwnedPart broken(partOf(1));
    Mesh* hollow = nullptr;
    ASSERT_EQ(MESHCreate(L"hollow", nullptr, &hollow), KRT_OK);
    ASSERT_EQ(PARTAddMesh(hollow, broken.p), KRT_OK);
    EXPECT_EQ(PARTMirror(1, broken.p, MIRROR_XY, &at), KRT_ERR_ARG);
    // Two meshes and the copy of the first; the hollow one ended the walk.
    EXPECT_EQ(PARTCountMeshes(broken.p), 3);
}

TEST(PartTransform, StockPartsCheckTheirBoxes)
{
    const Box box{{0, 0, 0, 2, 3, 1}};
    // This box has no height and the next one no width along x, so each stock shape can be tried
    // against a missing extent.
    const Box flat{{0, 0, 5, 2, 3, 5}};
    const Box thin{{0, 0, 0, 0, 3, 1}};
    // The negative margin takes more from the box than its height of 1, which leaves less than
    // nothing.
    const Point3 noMargin{0, 0, 0}, margin{1, 1, 1}, negative{0, 0, -2};
    const Point3 centre{0, 0, 0}, xDir{1, 0, 0}, axis{0, 0, 1};
    struct Case {
        const char* name;
        std::function<int(PartGeom**)> make;
        int status, type, triangles;
    };
    // A box has six sides of two triangles each, hence 12, and a flat rectangle has 2. The
    // rectangles need width and depth but no height, so the flat box suits them and the thin one
    // does not unless a margin of 0.5 widens it. The zero margin also serves as the missing axis
    // in the last case.
    const Case cases[] = {
        {"box stock", [&](PartGeom** p) { return PARTCreateBoxStock(&box, &margin, p); }, KRT_OK, 0, 12},
        {"flat box, margin lifts it", [&](PartGeom** p) { return PARTCreateBoxStock(&flat, &margin, p); }, KRT_OK, 0,
         12},
        {"flat box, no margin", [&](PartGeom** p) { return PARTCreateBoxStock(&flat, &noMargin, p); }, KRT_ERR_ARG, 0,
         0},
        {"margin below the box", [&](PartGeom** p) { return PARTCreateBoxStock(&box, &negative, p); }, KRT_ERR_ARG, 0,
         0},
        {"parting plane", [&](PartGeom** p) { return PARTCreatePartingPlane(&flat, p); }, KRT_OK, 0, 2},
        {"thin parting plane", [&](PartGeom** p) { return PARTCreatePartingPlane(&thin, p); }, KRT_ERR_ARG, 0, 0},
        {"rect stock", [&](PartGeom** p) { return PARTCreateRectStock(&flat, 0, 0, p); }, KRT_OK, 0, 2},
        {"thin rect, margin", [&](PartGeom** p) { return PARTCreateRectStock(&thin, 0.5, 0, p); }, KRT_OK, 0, 2},
        {"thin rect", [&](PartGeom** p) { return PARTCreateRectStock(&thin, 0, 0, p); }, KRT_ERR_ARG, 0, 0},
        {"cylinder", [&](PartGeom** p) { return PARTCreateCylinderStock(&centre, &xDir, &axis, 2, 1, p); }, KRT_OK, 99,
         -1},
        {"cylinder without axis",
         [&](PartGeom** p) { return PARTCreateCylinderStock(&centre, &xDir, &noMargin, 2, 1, p); }, KRT_ERR_ARG, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedPart part;
        EXPECT_EQ(c.make(&part.p), c.status);
        if (c.status != KRT_OK) {
            // A refused stock must not leave a half-made part behind in the caller's pointer.
            EXPECT_EQ(part.p, nullptr);
            continue;
        }
        ASSERT_NE(part.p, nullptr);
        EXPECT_EQ(part->type, c.type);
        EXPECT_EQ(part->units, 0);
        ASSERT_EQ(PARTCountMeshes(part.p), 1);
        // The cylinder case carries -1, which means that its number of triangles is not checked.
        if (c.triangles >= 0) {
            EXPECT_EQ(liveTriangles(meshAt(part.p, 0)), c.triangles);
        }
        expectBox(part->box, meshAt(part.p, 0)->box);
    }
}

TEST(PartTransform, TriangleStatsAndTheLog)
{
    OwnedPart part(partOf(2));
    Mesh* second = meshAt(part.p, 1);
    // Turned by hand while the vertices stay the same, so the count of downward triangles has to
    // come from the stored normals.
    second->triangles[0].normal.z = -1;
    ASSERT_EQ(PARTAddMesh(finalised({{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}}), part.p),
              KRT_OK);
    // Starting from 9 shows that each count is set anew and not added to.
    int32_t total = 9, down = 9, flagged = 9;
    EXPECT_EQ(PARTGetTriangleStats(part.p, &total, &down, &flagged), KRT_OK);
    // One triangle from each of the first two meshes and two from the third. The flagged one,
    // whose corners lie on one line, is included in the total.
    EXPECT_EQ(total, 4);
    EXPECT_EQ(down, 2); // the turned one, and the clockwise triangle of the third mesh
    EXPECT_EQ(flagged, 1);
    EXPECT_EQ(PARTGetTriangleStats(nullptr, &total, &down, &flagged), KRT_ERR_ARG);
    // Even a refused call clears the total, so the 4 from before cannot be mistaken for a result.
    EXPECT_EQ(total, 0);

    int64_t memory = 77;
    EXPECT_EQ(PARTSumMeshMemory(part.p, &memory), KRT_OK);
    EXPECT_EQ(memory, 77);

    // Two meshes of known sizes: the second line carries their count and the estimate in whole kilobytes.
    OwnedPart two(partOf(2));
    wcscpy(two->name, L"Work");
    long long bytes = 0;
    for (int k = 0; k < 2; ++k) {
        const Mesh* m = meshAt(two.p, k);
        // Each mesh counts with its slot in the ring, its record, its three arrays and the pool of
        // edge pointers. The sum must follow the same items as the log's estimate, or the
        // kilobytes would differ.
        bytes += sizeof(Mesh*) + sizeof(Mesh) + m->trianglecount * sizeof(MeshTriangle) +
                 m->edgecount * sizeof(MeshEdge) + m->vertexcount * sizeof(MeshVertex) +
                 m->edgepoolsize * sizeof(MeshEdge*);
    }
    ASSERT_GE(bytes, 2048) << "the estimate should pass a kilobyte boundary to show the rounding";
    // The process number keeps test runs going on at the same time from writing to the same log.
    const std::string path = ::testing::TempDir() + "kestrova_part_log_" + std::to_string(getpid());
    ASSERT_EQ(KRTSetLogFile(std::filesystem::path(path).wstring().c_str()), KRT_OK);
    PARTPrintStatistics(two.p);
    PARTPrintStatistics(nullptr);
    KRTSetLogFile(L"");
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    // Whole-number division drops the remainder, so 2047 bytes would be logged as 1 Kb.
    const std::string lines[] = {"Part Geometry Statistics: Work\n",
                                 "Total Memory for 2 meshes:  " + std::to_string(bytes / 1024) + " Kb\n"};
    // The log puts its own text before each message, so only the colon and the blank that end it
    // are matched along with the line.
    for (const std::string& line : lines) EXPECT_NE(text.find(": " + line), std::string::npos) << line << text;
    // Exactly two lines: the call with a null part must have written none.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

} // namespace
