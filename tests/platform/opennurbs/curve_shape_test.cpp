// The curves' shape tests: straight, a chain of straight pieces, an arc of one
// circle, for each curve class and for a class that answers only through its
// NURBS form; tolerances at the edge; the corners and circles they hand back.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/opennurbs/opennurbs.h"
#include "tests/platform/opennurbs/host_curve_fixture.h"

using host_test::hostCurve;

namespace {

// A curve of no class of its own: everything it knows is a NURBS form.
class FormOnlyCurve : public ON_Curve {
public:
    // Keeps its own copy of the form, so a temporary such as the result of nurbsOf can be passed
    // in.
    explicit FormOnlyCurve(const ON_NurbsCurve& form) : m_form(form) {}
    int Dimension() const override { return m_form.Dimension(); }
    int Degree() const override { return m_form.Degree(); }
    // The tolerance is ignored: the stored form is handed out whatever precision the caller asks
    // for.
    int GetNurbForm(ON_NurbsCurve& nurbs, double) const override { return m_form.GetNurbForm(nurbs); }
    // The caller owns the new curve, which holds a separate copy of the form.
    ON_Curve* DuplicateCurve() const override { return new FormOnlyCurve(m_form); }

private:
    ON_NurbsCurve m_form;
};

// Returns the NURBS form of a curve. The check is an EXPECT because gtest's ASSERT macros need a
// function returning void; if the conversion fails, the test is marked failed and goes on with
// whatever is in nurbs.
ON_NurbsCurve nurbsOf(const ON_Curve& curve)
{
    ON_NurbsCurve nurbs;
    EXPECT_NE(curve.GetNurbForm(nurbs), 0);
    return nurbs;
}

std::unique_ptr<ON_Curve> polyline(std::vector<ON_3dPoint> points)
{
    return std::make_unique<ON_PolylineCurve>(points);
}

// Builds a poly-curve from segments made with new, in the order given. Nothing here deletes them:
// Append passes ownership to the poly-curve. An empty list gives a poly-curve without segments.
std::unique_ptr<ON_Curve> chain(std::vector<ON_Curve*> segments)
{
    auto curve = std::make_unique<ON_PolyCurve>();
    for (ON_Curve* segment : segments) curve->Append(segment);
    return curve;
}

// A quarter of the unit circle about (cx, cy) in the plane z, from angle `from` (radians).
ON_ArcCurve* quarter(double from, double cx = 0.0, double cy = 0.0)
{
    // The y axis is the x axis turned a quarter left, so the arc runs counter-clockwise. With from
    // = pi/2 the axes are (0, 1) and (-1, 0), and the arc goes from (0, 1) to (-1, 0). It starts
    // where quarter(0) ends, which lets the two be chained.
    return new ON_ArcCurve(ON_3dPoint(cx, cy, 0.0), ON_3dPoint(std::cos(from), std::sin(from), 0.0),
                           ON_3dPoint(-std::sin(from), std::cos(from), 0.0), 1.0, std::numbers::pi / 2.0);
}

double distance(const ON_3dPoint& a, const ON_3dPoint& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

TEST(CurveShape, EachClassAnswersForItsForm)
{
    struct Case {
        std::string name;
        // A factory instead of a finished curve, so that rows of different classes share one table
        // and a row's curve is built while its trace is active.
        std::function<std::unique_ptr<ON_Curve>()> make;
        bool linear;
        int polyline; // point count, 0 for none
        bool arc;
    };
    // Centre and radius differ from those of the unit circle. The lambdas below capture circle and
    // arc by reference, so both must stay alive until the loop has run.
    const ON_ArcCurve circle(ON_3dPoint(1, 2, 0), 3.0, 2.0 * std::numbers::pi);
    const ON_ArcCurve arc(ON_3dPoint(0, 0, 0), 2.0, std::numbers::pi / 3.0);
    const Case cases[] = {
        {"line", [] { return std::make_unique<ON_LineCurve>(ON_3dPoint(0, 0, 0), ON_3dPoint(3, 4, 0)); }, true, 2,
         false},
        {"line of no length", [] { return std::make_unique<ON_LineCurve>(ON_3dPoint(1, 1, 1), ON_3dPoint(1, 1, 1)); },
         false, 2, false},
        {"polyline straight on",
         [] {
             // Steps of 1 and 2 along x: straight, yet the middle point is still counted, giving 3
             // and not 2.
             return polyline({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}});
         },
         true, 3, false},
        {"polyline turning back",
         [] {
             // The three points lie on the x axis, but the last step goes back from 2 to 1. Lying
             // on one line is not enough; a linear curve must also keep moving forward.
             return polyline({{0, 0, 0}, {2, 0, 0}, {1, 0, 0}});
         },
         false, 3, false},
        {"polyline with a corner",
         [] {
             return polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
         },
         false, 3, false},
        {"closed polyline",
         [] {
             // The repeated start point counts again: three corners give a count of 4.
             return polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}});
         },
         false, 4, false},
        {"single point polyline",
         [] {
             return polyline({{0, 0, 0}});
         },
         false, 0, false},
        {"circle", [&] { return std::make_unique<ON_ArcCurve>(circle); }, false, 0, true},
        {"open arc", [&] { return std::make_unique<ON_ArcCurve>(arc); }, false, 0, true},
        {"arc of no angle", [] { return std::make_unique<ON_ArcCurve>(ON_3dPoint(0, 0, 0), 1.0, 0.0); }, false, 0,
         false},
        {"NURBS form of a circle", [&] { return std::make_unique<ON_NurbsCurve>(nurbsOf(circle)); }, false, 0, true},
        {"NURBS form of an arc", [&] { return std::make_unique<ON_NurbsCurve>(nurbsOf(arc)); }, false, 0, true},
        {"free-form cubic",
         [] {
             // Order 4 with 5 control points takes 4 + 5 - 2 = 7 knots, since this library leaves
             // out the first and last knot of the textbook sequence.
             return std::make_unique<ON_NurbsCurve>(
                 hostCurve(3, 4, {{0, 0, 0}, {1, 2, 0}, {3, -1, 0}, {4, 1, 0}, {6, 0, 0}}, {0, 0, 0, 1, 2, 2, 2}));
         },
         false, 0, false},
        {"cubic through three points of a circle, not rational",
         [] {
             // Order 3, so one parabola. Its ends lie on the unit circle, but its middle is (0.75,
             // 0.75), about 1.061 from the origin. A true quarter circle on these control points
             // needs a middle weight of cos 45 degrees.
             return std::make_unique<ON_NurbsCurve>(hostCurve(3, 3, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 0, 1, 1}));
         },
         false, 0, false},
        {"degree 1 with a corner",
         [] {
             return std::make_unique<ON_NurbsCurve>(hostCurve(3, 2, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {0, 1, 2}));
         },
         false, 3, false},
        {"degree 2 made of two straight pieces",
         [] {
             // The double knot at 1 makes the curve pass through (1, 1, 0), and the other inner
             // control points lie halfway along the two pieces. The count is therefore the 3
             // corners, not the 5 control points.
             return std::make_unique<ON_NurbsCurve>(
                 hostCurve(3, 3, {{0, 0, 0}, {0.5, 0.5, 0}, {1, 1, 0}, {1.5, 0.5, 0}, {2, 0, 0}}, {0, 0, 1, 1, 2, 2}));
         },
         false, 3, false},
        {"uniform cubic on a line",
         [] {
             // The control points advance along one diagonal, so the curve is straight and counts
             // as a polyline of its two ends, unlike the straight ON_PolylineCurve above, which
             // keeps its middle point.
             return std::make_unique<ON_NurbsCurve>(
                 hostCurve(3, 4, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {5, 5, 5}}, {0, 0, 0, 1, 2, 2, 2}));
         },
         true, 2, false},
        {"poly-curve of two lines straight on",
         [] {
             return chain({new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)),
                           new ON_LineCurve(ON_3dPoint(1, 0, 0), ON_3dPoint(4, 0, 0))});
         },
         true, 3, false},
        {"poly-curve of a line and a polyline round a corner",
         [] {
             // Two points and three points share the joint (1, 0, 0), which counts once: 2 + 3 - 1
             // = 4.
             return chain({new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)),
                           new ON_PolylineCurve({{1, 0, 0}, {1, 1, 0}, {0, 1, 0}})});
         },
         false, 4, false},
        {"poly-curve of two lines with a gap",
         [] {
             // Both lines run forward on the x axis, but the jump from x = 1 to x = 2 rules out a
             // straight line as well as a polyline.
             return chain({new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)),
                           new ON_LineCurve(ON_3dPoint(2, 0, 0), ON_3dPoint(3, 0, 0))});
         },
         false, 0, false},
        {"poly-curve of a line and an arc",
         [] {
             return chain({new ON_LineCurve(ON_3dPoint(2, 0, 0), ON_3dPoint(1, 0, 0)), quarter(0.0)});
         },
         false, 0, false},
        {"poly-curve of four quarters of one circle",
         [] {
             return chain({quarter(0), quarter(std::numbers::pi / 2), quarter(std::numbers::pi), quarter(1.5 * std::numbers::pi)});
         },
         false, 0, true},
        {"poly-curve of quarters of two circles apart",
         [] {
             // The second centre is 1e-3 higher, so the joint jumps from (0, 1) to (0, 1.001), far
             // beyond the tolerance of 1e-12.
             return chain({quarter(0), quarter(std::numbers::pi / 2, 0.0, 1e-3)});
         },
         false, 0, false},
        {"poly-curve of quarters of two circles meeting",
         [] {
             // The second quarter, about (0, 2), starts at (0, 1), exactly where the first ends.
             // The joint is closed, so it is the differing centres that must lead to the refusal.
             return chain({quarter(0), quarter(-std::numbers::pi / 2, 0.0, 2.0)});
         },
         false, 0, false},
        {"poly-curve of no segment", [] { return chain({}); }, false, 0, false},
        {"a class of its own, through its NURBS form: a line",
         [] {
             // FormOnlyCurve overrides none of the three shape tests, so the answers come from the
             // base class working on GetNurbForm.
             return std::make_unique<FormOnlyCurve>(nurbsOf(ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 2))));
         },
         true, 2, false},
        {"a class of its own, through its NURBS form: an arc",
         [&] { return std::make_unique<FormOnlyCurve>(nurbsOf(arc)); }, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built after SCOPED_TRACE, so a failure inside the factory, for example in nurbsOf, is
        // also reported with the row's name.
        const std::unique_ptr<ON_Curve> curve = c.make();
        EXPECT_EQ(curve->IsLinear(1e-12), c.linear);
        EXPECT_EQ(curve->IsPolyline(), c.polyline);
        // The null arguments mean that no plane is demanded and no circle is handed back.
        EXPECT_EQ(curve->IsArc(nullptr, nullptr, 1e-12), c.arc);
    }
}

TEST(CurveShape, TolerancesDecideAtTheEdge)
{
    // A polyline whose middle point lies 1e-9 off the line, and a circle's NURBS form with a control point moved
    // by 1e-9: within a tolerance of 1e-8, outside one of 1e-10.
    const ON_PolylineCurve bent({{0, 0, 0}, {1, 1e-9, 0}, {2, 0, 0}});
    EXPECT_TRUE(bent.IsLinear(1e-8));
    EXPECT_FALSE(bent.IsLinear(1e-10));
    EXPECT_FALSE(bent.IsLinear()) << "the default tolerance is below 1e-9";

    ON_NurbsCurve circle = nurbsOf(ON_ArcCurve(ON_3dPoint(0, 0, 0), 1.0, 2.0 * std::numbers::pi));
    double cv[4];
    ASSERT_TRUE(circle.GetCV(2, ON::euclidean_rational, cv));
    // In the euclidean_rational style cv holds plain coordinates followed by the weight, so this
    // shifts x itself by 1e-9 and the weight goes back unchanged.
    cv[0] += 1e-9;
    ASSERT_TRUE(circle.SetCV(2, ON::euclidean_rational, cv));
    EXPECT_TRUE(circle.IsArc(nullptr, nullptr, 1e-8));
    EXPECT_FALSE(circle.IsArc(nullptr, nullptr, 1e-10));
}

TEST(CurveShape, ArcsInAPlaneAndTheCircleHandedBack)
{
    // Parallel to the plane of the curves but one unit above it: this plane must be refused for
    // its distance, the yz plane further down for its direction.
    ON_Plane raised = ON_xy_plane;
    raised.SetOrigin(ON_3dPoint(0, 0, 1));
    const ON_ArcCurve arc(ON_3dPoint(1, 2, 0), 2.0, 0.75 * std::numbers::pi);
    const ON_NurbsCurve form = nurbsOf(arc);
    const std::unique_ptr<ON_Curve> quarters = chain({quarter(0), quarter(std::numbers::pi / 2)});
    // One shape question put to three classes: an arc, the NURBS form of the same arc, and a chain
    // of two quarters. The pointers do not own anything; quarters keeps its curve alive.
    const ON_Curve* curves[] = {&arc, &form, quarters.get()};
    for (const ON_Curve* curve : curves) {
        SCOPED_TRACE(curve->ClassId()->ClassName());
        EXPECT_TRUE(curve->IsArc(&ON_xy_plane, nullptr, 1e-12));
        EXPECT_FALSE(curve->IsArc(&raised, nullptr, 1e-12));
        EXPECT_FALSE(curve->IsArc(&ON_yz_plane, nullptr, 1e-12));
    }

    ON_ArcCurve found;
    ASSERT_TRUE(form.IsArc(nullptr, &found, 1e-12));
    EXPECT_NEAR(distance(found.m_center, ON_3dPoint(1, 2, 0)), 0.0, 1e-12);
    EXPECT_NEAR(found.m_radius, 2.0, 1e-12);
    EXPECT_NEAR(found.m_angle, 0.75 * std::numbers::pi, 1e-9);
    // The x axis of the circle handed back must point at the start of the arc: centre (1, 2) plus
    // radius 2 along x gives (3, 2).
    const ON_3dPoint start(found.m_center.x + found.m_radius * found.m_xaxis.x,
                           found.m_center.y + found.m_radius * found.m_xaxis.y,
                           found.m_center.z + found.m_radius * found.m_xaxis.z);
    EXPECT_NEAR(distance(start, ON_3dPoint(3, 2, 0)), 0.0, 1e-12);
    EXPECT_FALSE(found.IsClosed());

    // The angles of the segments add up: two quarters come back as one arc of pi. The call
    // overwrites what found held from the form.
    ASSERT_TRUE(quarters->IsArc(nullptr, &found, 1e-12));
    EXPECT_NEAR(found.m_angle, std::numbers::pi, 1e-9);
    const std::unique_ptr<ON_Curve> whole = chain({quarter(0), quarter(std::numbers::pi / 2), quarter(std::numbers::pi), quarter(1.5 * std::numbers::pi)});
    ASSERT_TRUE(whole->IsArc(nullptr, &found, 1e-12));
    EXPECT_TRUE(found.IsClosed()) << "four quarters make the whole circle";
}

TEST(CurveShape, PolylinesHandBackTheirCorners)
{
    struct Case {
        std::string name;
        std::function<std::unique_ptr<ON_Curve>()> make;
        std::vector<ON_3dPoint> corners;
    };
    const Case cases[] = {
        {"line",
         [] { return std::make_unique<ON_LineCurve>(ON_3dPoint(0, 0, 0), ON_3dPoint(3, 4, 5)); },
         {{0, 0, 0}, {3, 4, 5}}},
        {"degree 2 in two straight pieces",
         [] {
             return std::make_unique<ON_NurbsCurve>(
                 hostCurve(3, 3, {{0, 0, 0}, {0.5, 0.5, 0}, {1, 1, 0}, {1.5, 0.5, 0}, {2, 0, 0}}, {0, 0, 1, 1, 2, 2}));
         },
         {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}},
        {"poly-curve: a shared corner once",
         [] {
             return chain({new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)),
                           new ON_PolylineCurve({{1, 0, 0}, {1, 1, 0}, {0, 1, 0}})});
         },
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ON_SimpleArray<ON_3dPoint> corners;
        // The curve is a temporary that is gone after this statement, so the corners must be the
        // array's own copies. Both counts are asserted before the loop, which would otherwise
        // index past the expected corners.
        ASSERT_EQ(c.make()->IsPolyline(&corners), static_cast<int>(c.corners.size()));
        ASSERT_EQ(corners.Count(), static_cast<int>(c.corners.size()));
        for (int i = 0; i < corners.Count(); ++i) EXPECT_NEAR(distance(corners[i], c.corners[i]), 0.0, 1e-15) << i;
    }
    // A curve that is no polyline leaves the caller's array as it was.
    ON_SimpleArray<ON_3dPoint> untouched;
    // A marker point: with an empty array, a call that cleared it would go unnoticed.
    untouched.Append(ON_3dPoint(9, 9, 9));
    EXPECT_EQ(ON_ArcCurve(ON_3dPoint(), 1.0, 1.0).IsPolyline(&untouched), 0);
    EXPECT_EQ(untouched.Count(), 1);
}

} // namespace
