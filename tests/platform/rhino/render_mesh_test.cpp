// Render meshes made at a tolerance: the grid refined in each direction only
// as far as the surface bends, one mesh per face in face order with empty
// ones for trimmed faces, the parameters remembered by every mesh, and the
// document's settings file layout unchanged by the tolerance.

#include <cmath>

#include "platform/opennurbs/ON_BinaryArchive.h"
#include "rhino_test_support.h"

namespace {

using rhino_test::DocumentTest;

// A patch straight in u and a parabola z = 2 v (1 - v) in v (second derivative -4): a grid line in v between
// vertices h apart strays h^2 / 2 from the surface at its middle; in u it never strays.
ON_NurbsSurface* bentPatch()
{
    ON_NurbsSurface* patch = new ON_NurbsSurface(3, false, 2, 3, 2, 3);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) {
            const double cv[3] = {double(i), 0.5 * j, j == 1 ? 1.0 : 0.0};
            patch->SetCV(i, j, ON::not_rational, cv);
        }
    patch->SetKnot(0, 0, 0.0);
    patch->SetKnot(0, 1, 1.0);
    const double knots[4] = {0, 0, 1, 1};
    for (int k = 0; k < 4; ++k) patch->SetKnot(1, k, knots[k]);
    return patch;
}

// Face 0 the whole bent patch, face 1 on the same surface but trimmed (no loop along its sides).
ON_Brep bentBrep()
{
    ON_Brep brep;
    brep.m_S.push_back(bentPatch());
    const ON_Surface::ISO sides[] = {ON_Surface::S_iso, ON_Surface::E_iso, ON_Surface::N_iso, ON_Surface::W_iso};
    ON_BrepLoop loop;
    for (int k = 0; k < 4; ++k) {
        ON_BrepTrim trim;
        trim.m_iso = sides[k];
        brep.m_T.push_back(trim);
        loop.m_ti.push_back(k);
    }
    brep.m_L.push_back(loop);
    ON_BrepFace whole;
    whole.m_li = {0};
    whole.m_si = 0;
    ON_BrepFace trimmed;
    trimmed.m_si = 0;
    brep.m_F = {trimmed, whole};
    return brep;
}

class RenderMeshes : public DocumentTest {};

TEST_F(RenderMeshes, TheGridIsRefinedWhereTheSurfaceBendsUntilItKeepsTheTolerance)
{
    CRhinoBrepObject* object = doc().AddBrepObject(bentBrep());
    ASSERT_NE(object, nullptr);
    struct Case {
        double tolerance;
        int start, countU, countV;
    } cases[] = {
        {0.0, 8, 8, 8},     // no tolerance: the grid count alone
        {0.01, 8, 8, 8},    // 1/8: 1/128 strays less than 0.01
        {0.001, 8, 8, 32},  // 1/16 strays 1/512; 1/32 strays 1/2048
        {0.001, 4, 4, 32},  // the u direction stays at the grid count
        {1e-9, 8, 8, 256},  // never finer than 256
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tolerance);
        ON_MeshParameters parameters;
        parameters.m_grid_min_count = c.start;
        parameters.m_tolerance = c.tolerance;
        ASSERT_EQ(object->CreateMeshes(ON::render_mesh, parameters), 2);
        ON_SimpleArray<const ON_Mesh*> meshes;
        ASSERT_EQ(object->GetMeshes(ON::render_mesh, meshes), 2);
        EXPECT_EQ(meshes[0]->FaceCount(), 0) << "the trimmed face first, empty";
        EXPECT_EQ(meshes[1]->FaceCount(), c.countU * c.countV);
        EXPECT_EQ(meshes[1]->VertexCount(), (c.countU + 1) * (c.countV + 1));
        for (int k = 0; k < 2; ++k) {
            ASSERT_NE(meshes[k]->MeshParameters(), nullptr);
            EXPECT_EQ(*meshes[k]->MeshParameters(), parameters) << "each mesh remembers what it was made with";
        }
        // Every vertex lies on the parabola.
        for (const ON_3fPoint& v : meshes[1]->m_V) EXPECT_NEAR(v.z, 2.0 * v.y * (1.0 - v.y), 1e-6);
    }
}

TEST_F(RenderMeshes, OnlyRenderMeshesAreMadeAndAskingForThemMakesNone)
{
    CRhinoBrepObject* object = doc().AddBrepObject(bentBrep());
    ON_SimpleArray<const ON_Mesh*> meshes;
    EXPECT_EQ(object->GetMeshes(ON::render_mesh, meshes), 0) << "none made yet, and asking makes none";
    EXPECT_EQ(object->CreateMeshes(ON::analysis_mesh, ON_MeshParameters()), 0);
    EXPECT_EQ(object->GetMeshes(ON::render_mesh, meshes), 0);

    // The untyped call meshes with the document's settings.
    ON_MeshParameters settings = doc().Properties().RenderMeshParameters();
    settings.m_grid_min_count = 2;
    settings.m_tolerance = 0.01;
    doc().Properties().SetRenderMeshParameters(settings);
    ASSERT_EQ(object->GetMeshes(meshes), 2);
    EXPECT_EQ(meshes[1]->FaceCount(), 2 * 8);
    EXPECT_EQ(*meshes[1]->MeshParameters(), settings);

    // A mesh object's render mesh is its mesh, with the parameters it was asked for.
    ON_Mesh triangle;
    triangle.m_V = {ON_3fPoint(0, 0, 0), ON_3fPoint(1, 0, 0), ON_3fPoint(0, 1, 0)};
    triangle.m_F.resize(1);
    triangle.m_F[0].vi[1] = 1;
    triangle.m_F[0].vi[2] = triangle.m_F[0].vi[3] = 2;
    CRhinoMeshObject* mesh = doc().AddMeshObject(triangle);
    ASSERT_NE(mesh, nullptr);
    ON_MeshParameters fine;
    fine.m_tolerance = 0.25;
    ASSERT_EQ(mesh->CreateMeshes(ON::render_mesh, fine), 1);
    ON_SimpleArray<const ON_Mesh*> own;
    ASSERT_EQ(mesh->GetMeshes(ON::render_mesh, own), 1);
    EXPECT_EQ(own[0]->FaceCount(), 1);
    EXPECT_EQ(own[0]->MeshParameters()->m_tolerance, 0.25);
    EXPECT_EQ(mesh->Mesh()->MeshParameters(), nullptr) << "the object's own mesh is not touched";
}

TEST_F(RenderMeshes, TheToleranceIsNotWrittenWithTheSettings)
{
    const auto written = [](double tolerance) {
        ON_BinaryArchiveBuffer archive(ON::write);
        ON_3dmSettings settings;
        settings.m_RenderMeshSettings.m_grid_min_count = 12;
        settings.m_RenderMeshSettings.m_tolerance = tolerance;
        EXPECT_TRUE(archive.Write3dmStartSection(4, L"") && archive.Write3dmSettings(settings));
        return archive.Bytes();
    };
    EXPECT_EQ(written(0.0), written(0.125));
}

} // namespace
