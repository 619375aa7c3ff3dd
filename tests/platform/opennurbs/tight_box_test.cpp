// Exact extents of NURBS curves and surfaces against dense sampling, and planes with their frames.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "host_curve_fixture.h"
#include "platform/opennurbs/opennurbs.h"

namespace {

using host_test::hostCurve;

double largestSide(const ON_BoundingBox& box)
{
    return std::max({box.m_max.x - box.m_min.x, box.m_max.y - box.m_min.y, box.m_max.z - box.m_min.z});
}

// The tight box holds every sample, lies within the control box, and its sides touch the samples' extremes
// (within what the sampling step can miss).
void expectTight(const ON_BoundingBox& tight, const ON_BoundingBox& samples, const ON_BoundingBox& hull,
                 double sampling_error)
{
    ASSERT_TRUE(tight.IsValid());
    const double scale = largestSide(hull);
    for (int c = 0; c < 3; ++c) {
        EXPECT_LE(tight.m_min[c], samples.m_min[c] + 1e-12 * scale) << c;
        EXPECT_GE(tight.m_max[c], samples.m_max[c] - 1e-12 * scale) << c;
        EXPECT_NEAR(tight.m_min[c], samples.m_min[c], sampling_error * scale) << c;
        EXPECT_NEAR(tight.m_max[c], samples.m_max[c], sampling_error * scale) << c;
        EXPECT_GE(tight.m_min[c], hull.m_min[c]) << c;
        EXPECT_LE(tight.m_max[c], hull.m_max[c]) << c;
    }
}

struct CurveCase {
    const char* name;
    int order;
    std::vector<ON_3dPoint> points;
    std::vector<double> knots;
    std::vector<double> weights;
};

TEST(TightBox, NurbsCurvesAgainstDenseSampling)
{
    const std::vector<ON_3dPoint> wave = {{0, 0, 0}, {1, 3, -1}, {2, -2, 2}, {3, 4, 0.5}, {4, -3, -2}, {5, 1, 1}};
    const CurveCase cases[] = {
        {"clamped cubic, uneven knots", 4, wave, {0, 0, 0, 0.3, 1.7, 2, 2, 2}, {}},
        {"rational cubic", 4, wave, {0, 0, 0, 1, 2, 3, 3, 3}, {1, 3, 0.4, 2, 0.7, 1}},
        {"unclamped cubic", 4, wave, {0, 1, 2, 3, 4, 5, 6, 7}, {}},
        {"quadratic with a double knot", 3, wave, {0, 0, 1, 1, 2, 3, 3}, {}},
        {"quintic, one span", 6, wave, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1}, {}},
    };
    for (const CurveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ON_NurbsCurve curve = hostCurve(3, c.order, c.points, c.knots, c.weights);
        // Evenly within each span, its ends included: the curve may turn sharply at a knot.
        ON_BoundingBox samples;
        constexpr int kSamples = 20000;
        for (int k = curve.Order() - 2; k < curve.CVCount() - 1; ++k) {
            const double t0 = curve.Knot(k), t1 = curve.Knot(k + 1);
            for (int i = 0; i <= kSamples && t0 < t1; ++i)
                samples.Set(curve.PointAt(t0 + (t1 - t0) * i / kSamples), true);
        }
        ON_BoundingBox tight;
        ASSERT_TRUE(curve.GetTightBoundingBox(tight));
        const ON_BoundingBox hull = curve.BoundingBox();
        expectTight(tight, samples, hull, 1e-7);
        // These curves turn inside their control boxes: the tight box is smaller.
        EXPECT_LT(largestSide(tight) + (tight.m_max.y - tight.m_min.y),
                  largestSide(hull) + hull.m_max.y - hull.m_min.y);
    }
}

TEST(TightBox, NurbsSurfacesAgainstDenseSampling)
{
    for (bool rational : {false, true}) {
        SCOPED_TRACE(rational ? "rational" : "polynomial");
        // Bicubic, two spans in u, one in v, with a bump and a dip.
        ON_NurbsSurface surface(3, rational, 4, 4, 5, 4);
        const double knots0[] = {0, 0, 0, 0.4, 1, 1, 1};
        const double knots1[] = {0, 0, 0, 1, 1, 1};
        for (int i = 0; i < 7; ++i) surface.SetKnot(0, i, knots0[i]);
        for (int i = 0; i < 6; ++i) surface.SetKnot(1, i, knots1[i]);
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 4; ++j) {
                const double z = (i == 2 && j == 1) ? 5.0 : ((i == 1 && j == 2) ? -4.0 : 0.3 * i * j);
                const double w = rational ? 1.0 + 0.5 * ((i + 2 * j) % 3) : 1.0;
                const double cv[4] = {i + 0.4 * j, j - 0.3 * i * (i - 4), z, w};
                ASSERT_TRUE(surface.SetCV(i, j, ON::euclidean_rational, cv));
            }
        ON_BoundingBox samples;
        constexpr int kSamples = 200;
        for (int a = 0; a <= kSamples; ++a)
            for (int b = 0; b <= kSamples; ++b)
                samples.Set(surface.PointAt(static_cast<double>(a) / kSamples, static_cast<double>(b) / kSamples),
                            true);
        ON_BoundingBox tight;
        ASSERT_TRUE(surface.GetTightBoundingBox(tight));
        const ON_BoundingBox hull = surface.BoundingBox();
        expectTight(tight, samples, hull, 1e-3);
        EXPECT_LT(tight.m_max.z, hull.m_max.z - 1.0) << "the bump's control point is far above the surface";
        EXPECT_GT(tight.m_min.z, hull.m_min.z + 1.0);
    }
}

TEST(TightBox, ATransformBoundsTheImageNotTheImageOfTheBox)
{
    // A circle of radius 2 about (1, 2, 0) turned 45 degrees about z: still 4 wide, where the turned box of the
    // circle would be 4 times the square root of 2.
    const double h = std::sqrt(0.5);
    const std::vector<ON_3dPoint> square = {{3, 2, 0},  {3, 4, 0}, {1, 4, 0}, {-1, 4, 0}, {-1, 2, 0},
                                            {-1, 0, 0}, {1, 0, 0}, {3, 0, 0}, {3, 2, 0}};
    const ON_NurbsCurve circle = hostCurve(3, 3, square, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4}, {1, h, 1, h, 1, h, 1, h, 1});
    const ON_Xform turn = ON_Xform::Rotation(M_PI / 4, ON_3dPoint(0, 0, 1), ON_3dPoint(1, 2, 0));
    ON_BoundingBox box;
    ASSERT_TRUE(circle.GetTightBoundingBox(box, false, &turn));
    EXPECT_NEAR(box.m_min.x, -1.0, 1e-9);
    EXPECT_NEAR(box.m_max.x, 3.0, 1e-9);
    EXPECT_NEAR(box.m_min.y, 0.0, 1e-9);
    EXPECT_NEAR(box.m_max.y, 4.0, 1e-9);
    // Grown: the given box joins in.
    ON_BoundingBox grown(ON_3dPoint(10, 10, 10), ON_3dPoint(11, 11, 11));
    ASSERT_TRUE(circle.GetTightBoundingBox(grown, true));
    EXPECT_NEAR(grown.m_min.x, -1.0, 1e-9);
    EXPECT_DOUBLE_EQ(grown.m_max.z, 11.0);
}

TEST(Plane, FramesAndEquations)
{
    EXPECT_TRUE(ON_xy_plane.IsValid());
    EXPECT_TRUE(ON_yz_plane.IsValid());
    EXPECT_TRUE(ON_zx_plane.IsValid());
    // The y direction need not be perpendicular: it only picks the side.
    ON_Plane plane(ON_3dPoint(1, 2, 3), ON_3dVector(2, 0, 0), ON_3dVector(1, 5, 0));
    ASSERT_TRUE(plane.IsValid());
    EXPECT_NEAR(plane.yaxis.y, 1.0, 1e-15);
    EXPECT_NEAR(plane.zaxis.z, 1.0, 1e-15);
    EXPECT_NEAR(plane.plane_equation.d, -3.0, 1e-15);
    const ON_3dPoint inFrame = plane.FrameCoordinates(ON_3dPoint(4, 6, 8));
    EXPECT_NEAR(inFrame.x, 3.0, 1e-15);
    EXPECT_NEAR(inFrame.y, 4.0, 1e-15);
    EXPECT_NEAR(inFrame.z, 5.0, 1e-15);
    const ON_3dPoint moved = plane.WorldToPlane() * ON_3dPoint(4, 6, 8);
    EXPECT_NEAR(moved.z, 5.0, 1e-15);
    plane.SetOrigin(ON_3dPoint(0, 0, -2));
    EXPECT_NEAR(plane.plane_equation.ValueAt(ON_3dPoint(7, 7, 0)), 2.0, 1e-15);
    // From a slanted normal: a right-handed unit frame.
    const ON_Plane slanted(ON_3dPoint(0, 0, 0), ON_3dVector(1, 2, 3));
    EXPECT_TRUE(slanted.IsValid());
    // Parallel or zero directions make no plane.
    EXPECT_FALSE(ON_Plane(ON_3dPoint(0, 0, 0), ON_3dVector(1, 1, 0), ON_3dVector(2, 2, 0)).IsValid());
    EXPECT_FALSE(ON_Plane(ON_3dPoint(0, 0, 0), ON_3dVector(0, 0, 0)).IsValid());
    ON_Plane broken = ON_xy_plane;
    broken.origin.z = 1.0; // moved without its equation
    EXPECT_FALSE(broken.IsValid());
}

} // namespace
