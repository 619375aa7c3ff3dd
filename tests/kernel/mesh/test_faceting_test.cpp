// The second faceting of a part: grid meshes over the parameter lines for
// untrimmed faces, the tessellator's meshes for trimmed ones, the count file
// counting the trimmed faces meshed, and the faces that are skipped, the
// failures that end the run and those of the count file.

#include "kernel/mesh/test_faceting.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/foundation/report.h"
#include "kernel/foundation/ring.h"
#include "kernel/mesh/nlib_tessellate.h"
#include "kernel/mesh/trim_rebuild.h"
#include "tests/kernel/curves/surface_fixture.h"
#include "tests/kernel/mesh/mesh_fixture.h"
#include "tests/kernel/mesh/plane_brep_fixture.h"
#include "tests/kernel/mesh/trimmed_fixture.h"

namespace {

using namespace plane_brep;
using namespace trimmed_test;
using surface_test::OwnedStack;

std::wstring countPath(const char* name)
{
    const std::string path = ::testing::TempDir() + "facet_count_" + std::to_string(getpid()) + "_" + name + ".txt";
    return std::wstring(path.begin(), path.end());
}

// The file's text; "<none>" when it does not exist.
std::string fileTextOrNone(const std::wstring& path)
{
    std::ifstream in(KRTUtf8(path.c_str()), std::ios::binary);
    if (!in) return "<none>";
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void removeFile(const std::wstring& path) { std::remove(KRTUtf8(path.c_str()).c_str()); }

// A face of its own over the surface, appended to the part's face list (the part frees the list, not the face).
void appendFace(NlibFace* face, PartGeom* part)
{
    if (!part->faces) {
        ASSERT_EQ(LSTCreate(sizeof(NlibFace*), &part->faces), KRT_OK);
    }
    ASSERT_EQ(LSTAppend(part->faces, &face), KRT_OK);
}

// The mesh's vertices in order.
std::vector<Point3> pointsOf(const Mesh* mesh)
{
    std::vector<Point3> out;
    for (int k = 0; k < mesh->vertexcount; ++k)
        out.push_back({mesh->vertices[k].x, mesh->vertices[k].y, mesh->vertices[k].z});
    return out;
}

TEST(TestFaceting, UntrimmedFacesGetGridsTrimmedOnesTheTessellatorsMeshAndTheFileCountsThem)
{
    OwnedStack stack;
    KdrSurface bumped = surface_test::bump(stack);
    NlibFace bumpFace{};
    bumpFace.untrimmed = 1;
    bumpFace.surface = &bumped;
    PlaneBrep host;
    host.addFace({PlaneBrep::domainSides()}, true);
    host.addFace({PlaneBrep::domainSides(), kHole}, true);
    host.addFace({kTriangle});
    meshtest::OwnedPart part(partOf(host, stack));
    appendFace(&bumpFace, part.p);
    const std::vector<NlibFace*> faces = facesOf(part.p);
    ASSERT_EQ(faces.size(), 4u);
    ASSERT_EQ(faces[0]->untrimmed, 1);
    ASSERT_EQ(faces[1]->untrimmed, 0);
    ASSERT_EQ(faces[2]->untrimmed, 0);

    const std::wstring path = countPath("run");
    std::ofstream(KRTUtf8(path.c_str())) << "old text\n";
    ASSERT_EQ(FACETTestFacetPartFaces(0.01, part.p, path.c_str()), KRT_OK);
    EXPECT_EQ(fileTextOrNone(path), "1\n2\n");
    removeFile(path);
    ASSERT_EQ(PARTCountMeshes(part.p), 4);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        ASSERT_NE(faces[k]->mesh, nullptr);
        EXPECT_EQ(faces[k]->mesh, meshtest::meshAt(part.p, k));
        EXPECT_EQ(faces[k]->mesh->face, faces[k]);
    }

    // Untrimmed: the grid over the parameter lines, vertex i * nu + j at (u_j, v_i).
    for (NlibFace* face : {faces[0], faces[3]}) {
        ElemArray *us = nullptr, *vs = nullptr;
        ASSERT_EQ(NLIBSurfaceParameterLines(0.01, face->surface, &us, &vs), KRT_OK);
        const int nu = us->count, nv = vs->count;
        std::vector<Point3> want;
        for (int i = 0; i < nv; ++i)
            for (int j = 0; j < nu; ++j)
                want.push_back(surface_test::at(*face->surface, static_cast<double*>(us->data)[j],
                                                static_cast<double*>(vs->data)[i]));
        ARRFree(us);
        ARRFree(vs);
        EXPECT_STREQ(face->mesh->name, L"mesh");
        const std::vector<Point3> got = pointsOf(face->mesh);
        ASSERT_EQ(got.size(), want.size());
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_NEAR(got[k].x, want[k].x, 1e-12) << k;
            EXPECT_NEAR(got[k].y, want[k].y, 1e-12) << k;
            EXPECT_NEAR(got[k].z, want[k].z, 1e-12) << k;
        }
        EXPECT_EQ(soupOf(face->mesh).triangles.size(), size_t(2 * (nu - 1) * (nv - 1)));
        expectWatertight(face->mesh, 1);
    }
    EXPECT_EQ(pointsOf(faces[0]->mesh).size(), 4u); // a plane needs no line inside
    EXPECT_GT(pointsOf(faces[3]->mesh).size(), 16u);
    EXPECT_NEAR(planArea(soupOf(faces[0]->mesh)), 100.0, 1e-9);

    // Trimmed: the tessellator's own mesh of the face, exactly, over the region its loops bound.
    const double areas[2] = {100.0 - 9.0, 32.0};
    for (int k = 1; k <= 2; ++k) {
        SCOPED_TRACE(k);
        Mesh* raw = nullptr;
        ASSERT_EQ(FACETTessellateFaceNlib(0.01, faces[k], &raw), KRT_OK);
        meshtest::OwnedMesh reference(raw);
        const std::vector<Point3> got = pointsOf(faces[k]->mesh), want = pointsOf(reference.m);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].x, want[i].x);
            EXPECT_EQ(got[i].y, want[i].y);
        }
        EXPECT_EQ(soupOf(faces[k]->mesh).triangles, soupOf(reference.m).triangles);
        expectWatertight(faces[k]->mesh, k == 1 ? 2 : 1);
        EXPECT_NEAR(planArea(soupOf(faces[k]->mesh)), areas[k - 1], 1e-9);
    }
}

// ---- Skipped faces and failures ----

// Puts a tessellator that always fails in the real one's place, recording the third tolerance of every call.
struct FailingTessellator {
    static inline std::vector<double> tol3;
    FailingTessellator()
    {
        tol3.clear();
        FACETNlibTessellator = [](NlibSurface*, NlibCurve***, NlibCurve****, int, int*, int*, int**, double, double,
                                  double t3, double**, double**, int*, NlibTessellation**, NlibTessellation**,
                                  NlibStack*) -> int16_t {
            tol3.push_back(t3);
            return NLIB_FAILED;
        };
    }
    ~FailingTessellator() { FACETNlibTessellator = N_tessur; }
};

TEST(TestFaceting, FacesTheTessellatorCannotMeshAreSkippedAndTheRunGoesOn)
{
    OwnedStack stack;
    PlaneBrep host;
    host.addFace({kTriangle});
    host.addFace({PlaneBrep::domainSides()}, true);
    host.addFace({kTriangle});
    meshtest::OwnedPart part(partOf(host, stack));
    NlibFace noLoops{}; // trimmed, but its trim arrays cannot be built
    noLoops.surface = facesOf(part.p)[0]->surface;
    appendFace(&noLoops, part.p);
    const std::vector<NlibFace*> faces = facesOf(part.p);

    const std::wstring path = countPath("skipped");
    {
        FailingTessellator failing;
        EXPECT_EQ(FACETTestFacetPartFaces(0.01, part.p, path.c_str()), KRT_OK);
        const std::vector<double> tries = {1e-9, 1e-8, 1e-7, 1e-6};
        ASSERT_EQ(FailingTessellator::tol3.size(), 8u); // four tries for each of the two triangles
        for (size_t k = 0; k < 8; ++k) EXPECT_NEAR(FailingTessellator::tol3[k], tries[k % 4], 1e-20) << k;
    }
    EXPECT_EQ(fileTextOrNone(path), "");
    EXPECT_EQ(PARTCountMeshes(part.p), 1);
    EXPECT_EQ(faces[0]->mesh, nullptr);
    EXPECT_NE(faces[1]->mesh, nullptr);
    EXPECT_EQ(faces[2]->mesh, nullptr);
    EXPECT_EQ(noLoops.mesh, nullptr);

    // With the real tessellator the triangles are meshed and counted; the face without loops is still skipped.
    meshtest::OwnedPart again(partOf(host, stack));
    appendFace(&noLoops, again.p);
    EXPECT_EQ(FACETTestFacetPartFaces(0.01, again.p, path.c_str()), KRT_OK);
    EXPECT_EQ(fileTextOrNone(path), "1\n2\n");
    EXPECT_EQ(PARTCountMeshes(again.p), 3);
    EXPECT_EQ(noLoops.mesh, nullptr);
    removeFile(path);
}

TEST(TestFaceting, AFailureEndsTheRunAndTheFacesDoneKeepTheirMeshes)
{
    OwnedStack stack;
    PlaneBrep host;
    host.addFace({kTriangle});
    host.addFace({kTriangle});
    KdrSurface noNurbs{};
    NlibFace broken{};
    broken.untrimmed = 1;
    broken.surface = &noNurbs;
    NlibSurface unusable{}; // a surface record without its net: it cannot even be copied
    KdrSurface unusableRecord{};
    unusableRecord.surface = &unusable;

    struct Case {
        const char* name;
        bool trimmedBroken; // the broken face is trimmed over a surface that cannot be copied
        int status;
    };
    const Case cases[] = {
        {"untrimmed face without its NLib surface", false, KRT_ERR_EMPTY},
        {"trimmed face whose surface cannot be copied", true, KRT_ERR_NLIB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        meshtest::OwnedPart part(partOf(host, stack));
        NlibFace* first = facesOf(part.p)[0];
        NlibFace* last = facesOf(part.p)[1];
        NlibFace copyFail = *first;
        copyFail.surface = &unusableRecord;
        copyFail.mesh = nullptr;
        // Order: a triangle, the broken face, a triangle.
        LSTDestroy(&part.p->faces);
        appendFace(first, part.p);
        appendFace(c.trimmedBroken ? &copyFail : &broken, part.p);
        appendFace(last, part.p);
        const std::wstring path = countPath("failure");
        EXPECT_EQ(FACETTestFacetPartFaces(0.01, part.p, path.c_str()), c.status);
        EXPECT_EQ(fileTextOrNone(path), "1\n"); // the file is closed with what it holds
        removeFile(path);
        EXPECT_EQ(PARTCountMeshes(part.p), 1);
        EXPECT_NE(first->mesh, nullptr);
        EXPECT_EQ(last->mesh, nullptr);
    }
}

TEST(TestFaceting, TheCountFileIsOptionalAndItsFailuresAreReported)
{
    OwnedStack stack;
    PlaneBrep host;
    host.addFace({PlaneBrep::domainSides()}, true);
    host.addFace({kTriangle});

    const std::wstring path = countPath("optional");
    EXPECT_EQ(FACETTestFacetPartFaces(0.01, nullptr, path.c_str()), KRT_ERR_EMPTY);
    EXPECT_EQ(fileTextOrNone(path), "<none>");
    {
        meshtest::NewPart bare; // no face list
        EXPECT_EQ(FACETTestFacetPartFaces(0.01, bare.p, path.c_str()), KRT_OK);
        EXPECT_EQ(fileTextOrNone(path), "");
        removeFile(path);
    }
    {
        meshtest::OwnedPart part(partOf(host, stack));
        EXPECT_EQ(FACETTestFacetPartFaces(0.01, part.p, nullptr), KRT_OK);
        EXPECT_EQ(PARTCountMeshes(part.p), 2);
    }
    {
        meshtest::OwnedPart part(partOf(host, stack));
        const std::wstring nowhere = countPath("missing") + L"/no/such/folder/count.txt";
        EXPECT_EQ(FACETTestFacetPartFaces(0.01, part.p, nowhere.c_str()), KRT_ERR_NOFILE);
        EXPECT_EQ(PARTCountMeshes(part.p), 0);
    }
    if (std::FILE* full = std::fopen("/dev/full", "w")) {
        std::fclose(full);
        meshtest::OwnedPart part(partOf(host, stack));
        EXPECT_EQ(FACETTestFacetPartFaces(0.01, part.p, L"/dev/full"), KRT_ERR_WRITE_TEXT);
        EXPECT_EQ(PARTCountMeshes(part.p), 2); // the line after the triangle's mesh is what fails
    }
}

} // namespace
