// Surfaces, breps and meshes of the geometry library: the control grid and its
// styles, closed and periodic directions, whole-surface faces, geometry made
// each component's own, face counts and the quad split.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/opennurbs/opennurbs.h"

namespace {

// A bilinear patch over [0, 1] x [0, 2] with corners at z = 0 except (1, 1) at z = 1.
ON_NurbsSurface patch()
{
    ON_NurbsSurface s(3, false, 2, 2, 2, 2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            const double cv[3] = {double(i), 2.0 * j, i == 1 && j == 1 ? 1.0 : 0.0};
            s.SetCV(i, j, ON::not_rational, cv);
        }
    s.SetKnot(0, 0, 0.0);
    s.SetKnot(0, 1, 1.0);
    s.SetKnot(1, 0, 0.0);
    s.SetKnot(1, 1, 2.0);
    return s;
}

TEST(NurbsSurface, GridStorageAndStyles)
{
    ON_NurbsSurface s(3, true, 3, 2, 4, 2);
    EXPECT_EQ(s.KnotCount(0), 5);
    EXPECT_EQ(s.KnotCount(1), 2);
    EXPECT_EQ(s.Degree(0), 2);
    EXPECT_EQ(s.Degree(2), 0);
    EXPECT_EQ(s.CV(4, 0), nullptr);
    EXPECT_EQ(s.CV(0, 2), nullptr);
    const double in[4] = {1.0, 2.0, 3.0, 2.0};
    ASSERT_TRUE(s.SetCV(3, 1, ON::euclidean_rational, in));
    EXPECT_DOUBLE_EQ(s.CV(3, 1)[1], 4.0) << "stored weighted";
    EXPECT_DOUBLE_EQ(s.CV(3, 1)[3], 2.0) << "the weight after the coordinates";
    EXPECT_DOUBLE_EQ(s.CV(3, 0)[3], 1.0) << "untouched points weigh 1";
    double out[3];
    ASSERT_TRUE(s.GetCV(3, 1, ON::not_rational, out));
    EXPECT_DOUBLE_EQ(out[2], 3.0);
    ON_NurbsSurface refused;
    EXPECT_FALSE(refused.Create(3, false, 2, 3, 2, 2));
    EXPECT_EQ(refused.GetNurbForm(s), 0);
    EXPECT_EQ(s.Order(0), 3) << "the form is left as it was";
}

TEST(NurbsSurface, PointsSuperfluousKnotsAndClosedDirections)
{
    const ON_NurbsSurface flat = patch();
    const ON_3dPoint p = flat.PointAt(0.5, 1.0);
    EXPECT_DOUBLE_EQ(p.x, 0.5);
    EXPECT_DOUBLE_EQ(p.y, 1.0);
    EXPECT_DOUBLE_EQ(p.z, 0.25);
    EXPECT_FALSE(flat.IsClosed(0));
    EXPECT_FALSE(flat.IsClosed(1));

    // A quadratic band around the z axis: closed in u by repeating its first row at the end, periodic when the
    // knots are uniform and the last two rows repeat the first two.
    const double ring[][2] = {{2, 0}, {0, 2}, {-2, 0}, {0, -2}};
    ON_NurbsSurface band(3, false, 3, 2, 6, 2);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 2; ++j) {
            const double cv[3] = {ring[i % 4][0], ring[i % 4][1], double(j)};
            band.SetCV(i, j, ON::not_rational, cv);
        }
    for (int k = 0; k < band.KnotCount(0); ++k) band.SetKnot(0, k, k - 1.0);
    band.SetKnot(1, 0, 0.0);
    band.SetKnot(1, 1, 1.0);
    EXPECT_TRUE(band.IsPeriodic(0));
    EXPECT_TRUE(band.IsClosed(0));
    EXPECT_FALSE(band.IsPeriodic(1));
    EXPECT_FALSE(band.IsClosed(1));
    EXPECT_DOUBLE_EQ(band.SuperfluousKnot(0, 0), -2.0);
    EXPECT_DOUBLE_EQ(band.SuperfluousKnot(0, 1), 6.0);
    EXPECT_DOUBLE_EQ(band.SuperfluousKnot(1, 1), 1.0);
}

// A brep of one face on the patch with a loop of four side trims on four edges.
void squareFace(ON_Brep& brep)
{
    brep.m_S.push_back(new ON_NurbsSurface(patch()));
    const ON_Surface::ISO sides[] = {ON_Surface::S_iso, ON_Surface::E_iso, ON_Surface::N_iso, ON_Surface::W_iso};
    ON_BrepLoop loop;
    for (int k = 0; k < 4; ++k) {
        brep.m_V.push_back(ON_BrepVertex{ON_3dPoint(k, 0, 0)});
        brep.m_C2.push_back(new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)));
        brep.m_C3.push_back(new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)));
        ON_BrepEdge edge;
        edge.m_c3i = k;
        edge.m_vi[0] = k;
        edge.m_vi[1] = (k + 1) % 4;
        edge.m_ti = {k};
        brep.m_E.push_back(edge);
        ON_BrepTrim trim;
        trim.m_c2i = k;
        trim.m_ei = k;
        trim.m_iso = sides[k];
        trim.m_type = ON_BrepTrim::boundary;
        brep.m_T.push_back(trim);
        loop.m_ti.push_back(k);
    }
    brep.m_L.push_back(loop);
    ON_BrepFace face;
    face.m_li = {0};
    face.m_si = 0;
    brep.m_F.push_back(face);
}

TEST(Brep, FaceIsSurfaceWhenItsOnlyLoopRunsAlongTheSides)
{
    ON_Brep brep;
    squareFace(brep);
    EXPECT_TRUE(brep.FaceIsSurface(0));
    EXPECT_FALSE(brep.FaceIsSurface(1));
    EXPECT_FALSE(brep.FaceIsSurface(-1));

    brep.m_T[2].m_iso = ON_Surface::y_iso;
    EXPECT_FALSE(brep.FaceIsSurface(0)) << "a trim inside the domain";
    brep.m_T[2].m_iso = ON_Surface::N_iso;
    brep.m_L.push_back(ON_BrepLoop{{3}});
    brep.m_F[0].m_li.push_back(1);
    EXPECT_FALSE(brep.FaceIsSurface(0)) << "a hole";
    brep.m_F[0].m_li = {5};
    EXPECT_FALSE(brep.FaceIsSurface(0)) << "a loop index outside";
    brep.m_F[0].m_li = {0};
    brep.m_L[0].m_ti.push_back(9);
    EXPECT_FALSE(brep.FaceIsSurface(0)) << "a trim index outside";
}

TEST(Brep, StandardizeGivesEveryComponentItsOwnGeometry)
{
    ON_Brep brep;
    squareFace(brep);
    // Two edges and two trims on one curve, a second face on the first face's surface.
    brep.m_E[2].m_c3i = 0;
    brep.m_T[3].m_c2i = 1;
    brep.m_F.push_back(ON_BrepFace{{0}, 0});
    brep.m_E[3].m_c3i = 17; // an index outside stays as it is
    brep.Standardize();
    ASSERT_EQ(brep.m_C3.size(), 5u);
    EXPECT_EQ(brep.m_E[0].m_c3i, 0);
    EXPECT_EQ(brep.m_E[2].m_c3i, 4);
    EXPECT_NE(brep.m_C3[4], brep.m_C3[0]);
    EXPECT_NE(ON_LineCurve::Cast(brep.m_C3[4]), nullptr) << "the copy is a line too";
    EXPECT_EQ(brep.m_E[3].m_c3i, 17);
    ASSERT_EQ(brep.m_C2.size(), 5u);
    EXPECT_EQ(brep.m_T[3].m_c2i, 4);
    ASSERT_EQ(brep.m_S.size(), 2u);
    EXPECT_EQ(brep.m_F[1].m_si, 1);
    EXPECT_NE(ON_NurbsSurface::Cast(brep.m_S[1]), nullptr);
    const size_t before = brep.m_C3.size();
    brep.Standardize();
    EXPECT_EQ(brep.m_C3.size(), before) << "a standard brep stays as it is";
}

TEST(Mesh, CountsAndTheQuadSplit)
{
    ON_Mesh mesh;
    // A unit square (splits along A-C), a quad whose B-D diagonal is shorter, a triangle, a quad with an index
    // outside the vertices (splits along A-C without reading).
    mesh.m_V = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {3, 0, 0}, {4, 1, 0}, {3, 3, 0}, {2, 1, 0}};
    mesh.m_F = {ON_MeshFace{{0, 1, 2, 3}}, ON_MeshFace{{4, 5, 6, 7}}, ON_MeshFace{{0, 1, 2, 2}},
                ON_MeshFace{{0, 1, 9, 3}}};
    EXPECT_EQ(mesh.FaceCount(), 4);
    EXPECT_EQ(mesh.TriangleCount(), 1);
    EXPECT_EQ(mesh.QuadCount(), 3);
    EXPECT_TRUE(mesh.ConvertQuadsToTriangles());
    ASSERT_EQ(mesh.FaceCount(), 7);
    EXPECT_EQ(mesh.QuadCount(), 0);
    const int expected[][3] = {{0, 1, 2}, {4, 5, 7}, {0, 1, 2}, {0, 1, 9}, {0, 2, 3}, {5, 6, 7}, {0, 9, 3}};
    for (int f = 0; f < 7; ++f) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(mesh.m_F[f].vi[k], expected[f][k]) << "face " << f;
        EXPECT_TRUE(mesh.m_F[f].IsTriangle());
    }
    EXPECT_FLOAT_EQ(mesh.m_V[6][1], 3.0f);
    EXPECT_FLOAT_EQ(mesh.m_V[6][7], 0.0f) << "indices past 2 read z";
}

} // namespace
