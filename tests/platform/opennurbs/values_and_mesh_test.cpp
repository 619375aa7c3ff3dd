// Lines, arcs and circles from points, polylines cleaned and checked, the
// curves made from them, and meshes filled through their setters with vertex
// and face normals.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "platform/opennurbs/ON_ArcCurve.h"
#include "platform/opennurbs/ON_BinaryArchive.h"
#include "platform/opennurbs/ON_Circle.h"
#include "platform/opennurbs/ON_Line.h"
#include "platform/opennurbs/ON_LineCurve.h"
#include "platform/opennurbs/ON_Mesh.h"
#include "platform/opennurbs/ON_Polyline.h"
#include "platform/opennurbs/ON_PolylineCurve.h"

namespace {

double pointSpan(const ON_3dPoint& a, const ON_3dPoint& b) { return (b - a).Length(); }

// The circumcentre by the barycentric formula, an independent way to the centre.
ON_3dPoint circumcentre(const ON_3dPoint& A, const ON_3dPoint& B, const ON_3dPoint& C)
{
    const double a = pointSpan(B, C) * pointSpan(B, C), b = pointSpan(A, C) * pointSpan(A, C),
                 c = pointSpan(A, B) * pointSpan(A, B);
    const double wa = a * (b + c - a), wb = b * (c + a - b), wc = c * (a + b - c), sum = wa + wb + wc;
    return ON_3dPoint((wa * A.x + wb * B.x + wc * C.x) / sum, (wa * A.y + wb * B.y + wc * C.y) / sum,
                      (wa * A.z + wb * B.z + wc * C.z) / sum);
}

} // namespace

TEST(ValueCurves, LinesArcsAndCirclesFromPoints)
{
    ON_Line line;
    EXPECT_TRUE(line.Create(ON_3dPoint(0, 0, 0), ON_3dPoint(3, 4, 0)));
    EXPECT_DOUBLE_EQ(line.Length(), 5.0);
    EXPECT_FALSE(line.Create(ON_3dPoint(1, 1, 1), ON_3dPoint(1, 1, 1)));
    const ON_LineCurve lineCurve(ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(3, 4, 0)));
    EXPECT_DOUBLE_EQ(lineCurve.PointAtEnd().y, 4.0);

    struct Case {
        ON_3dPoint p, q, r;
        double angle; // the arc's turn from p through q to r
    };
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, std::numbers::pi},                     // a half circle counter-clockwise
        {{-1, 0, 0}, {0, 1, 0}, {1, 0, 0}, std::numbers::pi},                     // the same half clockwise
        {{2, 0, 5}, {0, 2, 5}, {0, -2, 5}, 1.5 * std::numbers::pi},               // three quarters, lifted
        {{1, 2, 3}, {4, -1, 2}, {0.5, 0.25, -3}, std::nan("")},      // a tilted arc: angle from the chords
        {{10, 0, 0}, {10 * std::cos(0.1), 10 * std::sin(0.1), 0}, {10 * std::cos(0.2), 10 * std::sin(0.2), 0}, 0.2},
    };
    for (const Case& c : cases) {
        ON_Arc arc;
        ASSERT_TRUE(arc.Create(c.p, c.q, c.r));
        const ON_3dPoint centre = circumcentre(c.p, c.q, c.r);
        EXPECT_NEAR(pointSpan(arc.Center(), centre), 0.0, 1e-12);
        EXPECT_NEAR(arc.Radius(), pointSpan(centre, c.p), 1e-12);
        EXPECT_NEAR(pointSpan(arc.StartPoint(), c.p), 0.0, 1e-12);
        EXPECT_NEAR(pointSpan(arc.EndPoint(), c.r), 0.0, 1e-12);
        // The middle point lies on the arc: at an angle inside (0, angle).
        const ON_3dVector m = c.q - arc.Center();
        double at = std::atan2(ON_DotProduct(m, arc.plane.yaxis), ON_DotProduct(m, arc.plane.xaxis));
        if (at < 0) at += 2 * std::numbers::pi;
        EXPECT_GT(at, 0.0);
        EXPECT_LT(at, arc.AngleRadians());
        if (!std::isnan(c.angle)) {
            EXPECT_NEAR(arc.AngleRadians(), c.angle, 1e-12);
        }
        const ON_ArcCurve curve(arc);
        EXPECT_NEAR(pointSpan(curve.PointAtEnd(), c.r), 0.0, 1e-9);
        ON_Circle circle;
        ASSERT_TRUE(circle.Create(c.p, c.q, c.r));
        EXPECT_TRUE(ON_ArcCurve(circle).IsClosed());
    }
    // Collinear, coincident or unbounded points make no arc and leave the value as it was.
    ON_Arc arc;
    ASSERT_TRUE(arc.Create(ON_3dPoint(1, 0, 0), ON_3dPoint(0, 1, 0), ON_3dPoint(-1, 0, 0)));
    const double inf = std::numeric_limits<double>::infinity();
    for (const auto& bad : {std::vector<ON_3dPoint>{{0, 0, 0}, {1, 1, 1}, {3, 3, 3}},
                            std::vector<ON_3dPoint>{{0, 0, 0}, {0, 0, 0}, {1, 0, 0}},
                            std::vector<ON_3dPoint>{{0, 0, 0}, {1, 0, 0}, {inf, 1, 0}}}) {
        EXPECT_FALSE(arc.Create(bad[0], bad[1], bad[2]));
        EXPECT_DOUBLE_EQ(arc.Radius(), 1.0);
    }
}

TEST(ValueCurves, PolylinesCleanedAndChecked)
{
    ON_Polyline polyline;
    for (const ON_3dPoint& p : {ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0), ON_3dPoint(1, 0, 0),
                                ON_3dPoint(1, 1e-9, 0), ON_3dPoint(0, 0, 0)})
        polyline.Append(p);
    EXPECT_EQ(polyline.Clean(0.0), 2) << "exact repeats only";
    EXPECT_EQ(polyline.PointCount(), 4);
    EXPECT_TRUE(polyline.IsValid(0.0));
    EXPECT_FALSE(polyline.IsValid(1e-6));
    EXPECT_EQ(polyline.Clean(1e-6), 1);
    EXPECT_EQ(ON_PolylineCurve(polyline).m_pline.size(), 3u);
    ON_Polyline single;
    single.Append(ON_3dPoint(1, 2, 3));
    single.Append(ON_3dPoint(1, 2, 3));
    single.Clean(0.0);
    EXPECT_FALSE(single.IsValid(0.0));
}

TEST(MeshSetters, VerticesNormalsAndTrianglesAppendOrReplace)
{
    ON_Mesh mesh(2, 4, true, false);
    EXPECT_FALSE(mesh.IsValid()) << "empty";
    EXPECT_FALSE(mesh.SetVertex(1, ON_3dPoint(0, 0, 0))) << "only the next index appends";
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(mesh.SetVertex(i, ON_3dPoint(i & 1, i >> 1, 0)));
    EXPECT_TRUE(mesh.SetVertex(3, ON_3dPoint(1, 1, 2)));
    EXPECT_FLOAT_EQ(mesh.m_V[3].z, 2.0f);
    ASSERT_TRUE(mesh.SetTriangle(0, 0, 1, 3));
    ASSERT_TRUE(mesh.SetTriangle(1, 0, 3, 2));
    EXPECT_FALSE(mesh.SetTriangle(3, 0, 1, 2));
    EXPECT_TRUE(mesh.IsValid());
    ASSERT_TRUE(mesh.SetVertexNormal(0, ON_3dVector(0, 0, 5)));
    EXPECT_FLOAT_EQ(mesh.m_N[0].z, 1.0f) << "made unit";
    EXPECT_FALSE(mesh.IsValid()) << "normals not one per vertex";
    EXPECT_FALSE(mesh.SetVertexNormal(2, ON_3dVector(0, 0, 1)));
    EXPECT_FALSE(mesh.SetVertexNormal(1, ON_3dVector(0, std::nan(""), 1)));
    for (int i = 1; i < 4; ++i) ASSERT_TRUE(mesh.SetVertexNormal(i, ON_3dVector(0, 0, 1)));
    EXPECT_TRUE(mesh.IsValid());
    EXPECT_TRUE(mesh.HasVertexNormals());

    ASSERT_TRUE(mesh.ComputeFaceNormals());
    // Face 0: (1,0,0) - (0,0,0) x (1,1,2) - (0,0,0) = (0,-2,1), unit.
    EXPECT_NEAR(mesh.m_FN[0].y, -2.0 / std::sqrt(5.0), 1e-6);
    EXPECT_NEAR(mesh.m_FN[0].z, 1.0 / std::sqrt(5.0), 1e-6);

    // A face over a vertex outside, or a repeated corner, is not valid.
    ON_Mesh bad = mesh;
    bad.SetTriangle(1, 0, 4, 2);
    EXPECT_FALSE(bad.IsValid());
    bad.SetTriangle(1, 0, 0, 2);
    EXPECT_FALSE(bad.IsValid());

    // The archive keeps vertices and faces only; a mesh read back has no normals.
    ON_BinaryArchiveBuffer archive(ON::readwrite);
    ASSERT_TRUE(mesh.Write(archive));
    ON_BinaryArchiveBuffer in(ON::read, archive.Bytes().data(), archive.Bytes().size());
    ON_Mesh back;
    back.m_N.resize(1);
    ASSERT_TRUE(back.Read(in));
    EXPECT_EQ(back.VertexCount(), 4);
    EXPECT_EQ(back.FaceCount(), 2);
    EXPECT_TRUE(back.m_N.empty());
    EXPECT_TRUE(back.m_FN.empty());
}

TEST(MeshSetters, NormalsFollowATransform)
{
    ON_Mesh mesh(1, 3, true, false);
    for (int i = 0; i < 3; ++i) mesh.SetVertex(i, ON_3dPoint(i == 1, i == 2, 0));
    for (int i = 0; i < 3; ++i) mesh.SetVertexNormal(i, ON_3dVector(0, 0, 1));
    mesh.SetTriangle(0, 0, 1, 2);
    mesh.ComputeFaceNormals();
    // A quarter turn about x (z goes to -y), then a move along x.
    const ON_Xform turn =
        ON_Xform::Translation(ON_3dPoint(5, 0, 0)) * ON_Xform::Rotation(std::numbers::pi / 2, ON_3dPoint(1, 0, 0), ON_3dPoint());
    ASSERT_TRUE(mesh.Transform(turn));
    EXPECT_NEAR(mesh.m_N[0].y, -1.0, 1e-6);
    EXPECT_NEAR(mesh.m_N[0].z, 0.0, 1e-6);
    EXPECT_NEAR(mesh.m_FN[0].y, -1.0, 1e-6);
}
