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
#include "tests/kernel/mesh/progress_watch.h"
#include "tests/kernel/mesh/trimmed_fixture.h"

namespace {

using namespace trimmed_test;
using surface_test::OwnedStack;

// A host brep on the plane of 10 x 10 units over the unit domain, its faces added as asked: each loop a closed
// polygon of line trims in (u, v); a loop along the four domain sides is marked so, which makes a face of that loop
// alone untrimmed.
struct PlaneBrep {
    ON_Brep brep;
    using Polygon = std::vector<std::pair<double, double>>;
    PlaneBrep()
    {
        ON_NurbsSurface* plane = new ON_NurbsSurface(3, false, 2, 2, 2, 2);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                const double cv[4] = {10.0 * i, 10.0 * j, 0.0, 1.0};
                plane->SetCV(i, j, ON::euclidean_rational, cv);
            }
        for (int dir = 0; dir < 2; ++dir) {
            plane->SetKnot(dir, 0, 0.0);
            plane->SetKnot(dir, 1, 1.0);
        }
        brep.m_S.push_back(plane);
        brep.m_V.push_back(ON_BrepVertex{ON_3dPoint(0, 0, 0)});
    }
    static Polygon domainSides() { return {{0, 0}, {1, 0}, {1, 1}, {0, 1}}; }
    int addLoop(const Polygon& corners, bool sides)
    {
        const ON_Surface::ISO iso[4] = {ON_Surface::S_iso, ON_Surface::E_iso, ON_Surface::N_iso, ON_Surface::W_iso};
        ON_BrepLoop loop;
        for (size_t k = 0; k < corners.size(); ++k) {
            const auto [u0, v0] = corners[k];
            const auto [u1, v1] = corners[(k + 1) % corners.size()];
            const int t = static_cast<int>(brep.m_T.size());
            brep.m_C2.push_back(new ON_LineCurve(ON_3dPoint(u0, v0, 0), ON_3dPoint(u1, v1, 0)));
            brep.m_C3.push_back(new ON_LineCurve(ON_3dPoint(10 * u0, 10 * v0, 0), ON_3dPoint(10 * u1, 10 * v1, 0)));
            ON_BrepEdge edge;
            edge.m_c3i = t;
            edge.m_ti.push_back(t);
            edge.m_vi[0] = edge.m_vi[1] = 0;
            brep.m_E.push_back(edge);
            ON_BrepTrim trim;
            trim.m_c2i = t;
            trim.m_ei = t;
            trim.m_vi[0] = trim.m_vi[1] = 0;
            trim.m_type = ON_BrepTrim::boundary;
            if (sides) trim.m_iso = iso[k % 4];
            brep.m_T.push_back(trim);
            loop.m_ti.push_back(t);
        }
        brep.m_L.push_back(loop);
        return static_cast<int>(brep.m_L.size()) - 1;
    }
    void addFace(const std::vector<Polygon>& loops, bool sides = false)
    {
        ON_BrepFace face{{}, 0};
        for (size_t k = 0; k < loops.size(); ++k) face.m_li.push_back(addLoop(loops[k], sides && k == 0));
        brep.m_F.push_back(face);
    }
};

// A part holding the converted faces of the brep.
PartGeom* partOf(const PlaneBrep& host, NlibStack* stack)
{
    PartGeom* part = nullptr;
    EXPECT_EQ(PARTCreate(0, 0, &part), KRT_OK);
    Ring* breps = nullptr;
    Ring* faces = nullptr;
    EXPECT_EQ(ONCONVAddBrep(&host.brep, nullptr, &breps, &faces, stack), KRT_OK);
    EXPECT_EQ(PARTAddFaces(&breps, &faces, part), KRT_OK);
    return part;
}

std::vector<NlibFace*> facesOf(const PartGeom* part)
{
    std::vector<NlibFace*> out;
    NLIBForEachSlot<NlibFace>(part->faces, [&](NlibFace*& f) { out.push_back(f); });
    return out;
}

// The square hole, clockwise, and a triangle; and a loop far below the knot tolerance.
const PlaneBrep::Polygon kHole = {{0.2, 0.2}, {0.2, 0.5}, {0.5, 0.5}, {0.5, 0.2}};
const PlaneBrep::Polygon kTriangle = {{0.1, 0.1}, {0.9, 0.1}, {0.1, 0.9}};
const PlaneBrep::Polygon kSpeck = {{0.5, 0.5}, {0.5 + 1e-12, 0.5}, {0.5, 0.5 + 1e-12}};

using FacetingProgress = meshtest::ProgressWatch;

TEST_F(FacetingProgress, EveryFaceOfAConvertedBrepGetsItsMeshLinkedBothWays)
{
    OwnedStack stack;
    PlaneBrep host;
    host.addFace({PlaneBrep::domainSides()}, true);
    host.addFace({PlaneBrep::domainSides(), kHole}, true);
    host.addFace({kTriangle});
    meshtest::OwnedPart part(partOf(host, stack));
    ASSERT_NE(part.p, nullptr);
    const std::vector<NlibFace*> faces = facesOf(part.p);
    ASSERT_EQ(faces.size(), 3u);
    EXPECT_EQ(faces[0]->untrimmed, 1);
    EXPECT_EQ(faces[1]->untrimmed, 0);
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
    if (!shapely) GTEST_SKIP() << why;
}

TEST_F(FacetingProgress, AnAbortAfterTheFirstFaceKeepsItsMeshAndEndsTheRun)
{
    OwnedStack stack;
    PlaneBrep host;
    for (int k = 0; k < 3; ++k) host.addFace({kTriangle});
    meshtest::OwnedPart part(partOf(host, stack));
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
    EXPECT_NEAR(planArea(soupOf(meshtest::meshAt(part.p, 0))), 100.0, 1e-9);
    expectWatertight(meshtest::meshAt(part.p, 0), 1);

    meshtest::NewPart empty;
    ASSERT_EQ(LSTCreate(sizeof(NlibFace*), &empty.p->faces), KRT_OK);
    EXPECT_EQ(FACETFacetPartFaces(0.01, empty.p), KRT_OK);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 0);
    EXPECT_EQ(barsDestroyed, 2);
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
    EXPECT_NEAR(planArea(soupOf(mesh)), 100.0, 1e-9);
    EXPECT_FALSE(KRTIsOperationRunning());
    EXPECT_EQ(FACETFacetFace(0.01, nullptr, &mesh, part.p), KRT_OK);
}

} // namespace
