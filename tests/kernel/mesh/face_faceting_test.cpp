/*
 * Converts small planar breps to parts, facets them and checks the meshes against the faces they
 * came from. The whole-part call follows the trimming loops and is watched through a fixture that
 * records the progress bar's range, its creation and destruction, and can abort at a chosen step.
 * The single-face call meshes the full domain whatever the loops say. After a run, finished or
 * aborted, the bar must be gone and the running flag cleared. Areas are compared in plan, where a
 * full domain measures 10 by 10.
 */
#include "kernel/mesh/face_faceting.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "kernel/curves/host_nurbs.h"
#include "kernel/foundation/progress_bar.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/part_faceting.h"
#include "platform/mfc/CWinApp.h"
#include "platform/opennurbs/opennurbs.h"
#include "tests/kernel/curves/surface_fixture.h"
#include "tests/kernel/mesh/mesh_fixture.h"
#include "tests/kernel/mesh/plane_brep_fixture.h"
#include "tests/kernel/mesh/progress_watch.h"
#include "tests/kernel/mesh/trimmed_fixture.h"

namespace {

using namespace trimmed_test;
using namespace plane_brep;
using surface_test::OwnedStack;

using FacetingProgress = meshtest::ProgressWatch;

TEST_F(FacetingProgress, EveryFaceOfAConvertedBrepGetsItsMeshLinkedBothWays)
{
    OwnedStack stack;
    PlaneBrep host;
    // A loop along the domain's own sides trims nothing away, so the first face counts as
    // untrimmed; the hole makes the second one trimmed.
    host.addFace({PlaneBrep::domainSides()}, true);
    host.addFace({PlaneBrep::domainSides(), kHole}, true);
    host.addFace({kTriangle});
    meshtest::OwnedPart part(partOf(host, stack));
    ASSERT_NE(part.p, nullptr);
    const std::vector<NlibFace*> faces = facesOf(part.p);
    ASSERT_EQ(faces.size(), 3u);
    EXPECT_EQ(faces[0]->untrimmed, 1);
    EXPECT_EQ(faces[1]->untrimmed, 0);
    // Starts at -1 so that the 0 below must have been written by the call.
    int unmeshed = -1;
    ASSERT_EQ(FACETFacetPartFaces(0.01, part.p, &unmeshed), KRT_OK);
    EXPECT_EQ(unmeshed, 0);
    ASSERT_EQ(PARTCountMeshes(part.p), 3);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 3);
    EXPECT_EQ(barsMade, 1);
    EXPECT_EQ(barsDestroyed, 1);
    EXPECT_EQ(KRTProgressCurrent(), nullptr);
    EXPECT_FALSE(KRTIsOperationRunning());
    // Outer ring first, then the hole wound the other way. The areas are 100, 100 - 9 = 91 and 8 x
    // 8 / 2 = 32.
    const std::vector<Ring2> regions[3] = {
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{2, 2}, {2, 5}, {5, 5}, {5, 2}}},
        {{{1, 1}, {9, 1}, {1, 9}}},
    };
    std::vector<double> areas;
    std::string why;
    const bool shapely = shapelyAreas({regions[0], regions[1], regions[2]}, &areas, &why);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        ASSERT_NE(faces[k]->mesh, nullptr);
        EXPECT_EQ(faces[k]->mesh, meshtest::meshAt(part.p, k));
        EXPECT_EQ(faces[k]->mesh->face, faces[k]);
        EXPECT_STREQ(faces[k]->mesh->name, L"TestMesh");
        expectWatertight(faces[k]->mesh, k == 1 ? 2 : 1);
        if (shapely) {
            EXPECT_NEAR(planArea(soupOf(faces[k]->mesh)), areas[k], 1e-9);
        }
    }
    // Skips last, so that without the reference areas the links, names and watertightness have
    // still been checked.
    if (!shapely) GTEST_SKIP() << why;
}

TEST_F(FacetingProgress, AnAbortAfterTheFirstFaceKeepsItsMeshAndEndsTheRun)
{
    OwnedStack stack;
    PlaneBrep host;
    for (int k = 0; k < 3; ++k) host.addFace({kTriangle});
    meshtest::OwnedPart part(partOf(host, stack));
    // The abort comes between faces: the first mesh stays in the part and linked to its face, and
    // the second face gets none.
    abortAtStep = 2; // the step that opens the second face
    EXPECT_EQ(FACETFacetPartFaces(0.01, part.p), KRT_ERR_ABORTED);
    EXPECT_EQ(PARTCountMeshes(part.p), 1);
    const std::vector<NlibFace*> faces = facesOf(part.p);
    EXPECT_NE(faces[0]->mesh, nullptr);
    EXPECT_EQ(faces[1]->mesh, nullptr);
    EXPECT_EQ(barsDestroyed, 1);
    EXPECT_FALSE(KRTIsOperationRunning());
}

TEST_F(FacetingProgress, AFaceWhoseLoopsVanishIsMeshedWholeAndAnEmptyPartMakesAnEmptyBar)
{
    OwnedStack stack;
    PlaneBrep host;
    host.addFace({kSpeck});
    meshtest::OwnedPart part(partOf(host, stack));
    ASSERT_EQ(PARTFacetFaces(0.01, part.p), KRT_OK);
    ASSERT_EQ(PARTCountMeshes(part.p), 1);
    // The full 10 by 10 domain, since no loop is left to trim it.
    EXPECT_NEAR(planArea(soupOf(meshtest::meshAt(part.p, 0))), 100.0, 1e-9);
    expectWatertight(meshtest::meshAt(part.p, 0), 1);

    meshtest::NewPart empty;
    // The list exists but holds no face, so the bar runs from 0 to 0 and is still made and
    // destroyed, the second one in this test.
    ASSERT_EQ(LSTCreate(sizeof(NlibFace*), &empty.p->faces), KRT_OK);
    EXPECT_EQ(FACETFacetPartFaces(0.01, empty.p), KRT_OK);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 0);
    EXPECT_EQ(barsDestroyed, 2);
    // The two entry points differ on a null part: one reports an error, the other has nothing to
    // do.
    EXPECT_EQ(PARTFacetFaces(0.01, nullptr), KRT_ERR_ARG);
    EXPECT_EQ(FACETFacetPartFaces(0.01, nullptr), KRT_OK);
}

TEST(FaceFaceting, OneFaceIsMeshedOverItsWholeDomainAndThePartOwnsTheMesh)
{
    OwnedStack stack;
    PlaneBrep host;
    host.addFace({kTriangle});
    meshtest::OwnedPart part(partOf(host, stack));
    NlibFace* face = facesOf(part.p)[0];
    Mesh* mesh = nullptr;
    ASSERT_EQ(FACETFacetFace(0.01, face, &mesh, part.p), KRT_OK);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(face->mesh, mesh);
    EXPECT_EQ(mesh->face, face);
    EXPECT_EQ(meshtest::meshAt(part.p, 0), mesh);
    // The triangular loop covers 32, so 100 shows that this call ignores the trimming.
    EXPECT_NEAR(planArea(soupOf(mesh)), 100.0, 1e-9);
    EXPECT_FALSE(KRTIsOperationRunning());
    EXPECT_EQ(FACETFacetFace(0.01, nullptr, &mesh, part.p), KRT_OK);
}

} // namespace
