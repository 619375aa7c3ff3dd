// Model objects: shape classes, centre and radius, the point transforms
// against their formulas, whole-object transforms against the point
// transforms, clones, display colour, filters, crossings against Shapely,
// and what an object answers without a layer or a view.

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "database/GCurve.h"
#include "database/GSurface.h"
#include "database/model_fixtures.h"
#include "kernel/foundation/double_script.h"

using kestrova_test::OwnedTrace;
using kestrova_test::positionsOf;
using model_test::curveOf;
using model_test::layer;
using model_test::surfaceOf;
using model_test::TP;

namespace {

// Each test builds curves, surfaces or layers with the shared fixtures, calls one operation and
// compares the result with a table, a formula or numbers from a Python script. The two randomised
// tests collect their input in one flat list, run the script once and then read its answer back in
// the order the input was written, so both orders must stay in step. Tables run through a single
// loop in which SCOPED_TRACE identifies the failing row. sameBits compares raw bytes, so it tells
// -0.0 from 0.0, and it serves where a point must be exactly unchanged or exactly equal; computed
// values use EXPECT_NEAR instead.
bool sameBits(const Point3& a, const Point3& b) { return std::memcmp(&a, &b, sizeof(Point3)) == 0; }

} // namespace

// The class is one bit per pure shape, and 0 for a mixture. GetTypeFlags must report that same bit
// joined to the curve's own flag, so each row is checked through both calls.
TEST(ModelCurve, ShapeClassOfTheTraceIsAddedToTheCurveFlags)
{
    struct Case {
        const char* name;
        // A fourth member of true marks a point the arc passes through rather than a segment end.
        // One such point between two plain ones makes an arc, and two in a row with equal ends
        // make a full circle.
        std::vector<TP> points;
        int shape;
    };
    // The "two arcs" row closes on itself just as "circle" does but is built from two separate
    // arcs, and it must give 0. Two circles in a row also give 0, so a class bit needs a single
    // arc or circle as the entire trace.
    const Case cases[] = {
        {"point", {{1, 2}}, 0x20},
        {"line", {{0, 0}, {1, 0}}, 0x40},
        {"lines", {{0, 0}, {1, 0}, {1, 1}}, 0x80},
        {"arc", {{1, 0}, {0, 1, 0, true}, {-1, 0}}, 0x100},
        {"circle", {{1, 0}, {0, 1, 0, true}, {-1, 0, 0, true}, {1, 0}}, 0x200},
        {"line and arc", {{2, 0}, {1, 0}, {0, 1, 0, true}, {-1, 0}}, 0},
        {"two arcs", {{1, 0}, {0, 1, 0, true}, {-1, 0}, {0, -1, 0, true}, {1, 0}}, 0},
        {"two circles",
         {{1, 0}, {0, 1, 0, true}, {-1, 0, 0, true}, {1, 0}, {0, 1, 0, true}, {-1, 0, 0, true}, {1, 0}},
         0},
        {"empty", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto curve = curveOf(c.points);
        EXPECT_EQ(curve->ClassifyShape(), c.shape);
        EXPECT_EQ(curve->GetTypeFlags(), MTYPE_CURVE | c.shape);
    }
    // A curve that was never given a trace must still answer, with no shape bit and only the curve
    // flag.
    MCurve bare;
    EXPECT_EQ(bare.ClassifyShape(), 0);
    EXPECT_EQ(bare.GetTypeFlags(), MTYPE_CURVE);
}

// A radius of -1 reports that there is no centre, and the caller's point must then keep its old
// value. Circles, arcs and closed planar polylines have a centre; open, collinear and non-planar
// traces do not.
TEST(ModelCurve, CentreAndRadius)
{
    const double side = 2.0;
    struct Case {
        const char* name;
        std::vector<TP> points;
        double radius;
        Point3 centre;
    };
    // A centre that no row produces, so a write to the output on a failing row would show.
    const Point3 untouched{-7, -7, -7};
    // In the first row (8, 1), (3, 6) and (-2, 1) each lie 5 from (3, 1). For the square of side 2
    // the centre is (1, 1) and the radius is the distance to a corner, the square root of 2. The
    // last row alternates z between 0 and 1, so it is closed but has no plane.
    const Case cases[] = {
        {"circle of radius 5", {{8, 1}, {3, 6, 0, true}, {-2, 1, 0, true}, {8, 1}}, 5.0, {3, 1, 0}},
        {"single arc", {{3, 0, 2}, {0, 3, 2, true}, {-3, 0, 2}}, 3.0, {0, 0, 2}},
        {"open polyline", {{0, 0}, {2, 0}, {2, 2}}, -1.0, untouched},
        {"closed square", {{0, 0}, {side, 0}, {side, side}, {0, side}, {0, 0}}, std::sqrt(2.0), {1, 1, 0}},
        {"collinear arc", {{0, 0}, {1, 0, 0, true}, {2, 0}}, -1.0, untouched},
        {"closed but not planar", {{0, 0, 0}, {2, 0, 1}, {2, 2, 0}, {0, 2, 1}, {0, 0, 0}}, -1.0, untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto curve = curveOf(c.points);
        // Set afresh for each row, otherwise a centre left by an earlier row could hide a missing
        // or unwanted write.
        Point3 centre = untouched;
        EXPECT_NEAR(curve->ComputeCenterAndRadius(&centre), c.radius, 1e-12);
        EXPECT_NEAR(centre.x, c.centre.x, 1e-12);
        EXPECT_NEAR(centre.y, c.centre.y, 1e-12);
        EXPECT_NEAR(centre.z, c.centre.z, 1e-12);
    }
    MCurve bare;
    Point3 centre = untouched;
    EXPECT_EQ(bare.ComputeCenterAndRadius(&centre), -1.0);
    EXPECT_TRUE(sameBits(centre, untouched));
}

TEST(ModelPointTransforms, RotationAgreesWithRodriguesOnRandomData)
{
    // A fixed seed repeats the same data on each run. The script receives the generated values
    // themselves, so the comparison does not depend on which numbers a library's distributions
    // produce.
    std::mt19937 random(48);
    std::uniform_real_distribution<double> coordinate(-10.0, 10.0);
    // Slightly more than one full turn each way, since 2π is about 6.283, so negative angles and
    // angles close to a whole turn are both covered.
    std::uniform_real_distribution<double> angle(-6.3, 6.3);
    std::vector<double> groups;
    std::vector<Point3> ours;
    MGraphic graphic;
    for (int n = 0; n < 200; ++n) {
        Point3 p{coordinate(random), coordinate(random), coordinate(random)};
        const Point3 c{coordinate(random), coordinate(random), coordinate(random)};
        Point3 k{coordinate(random), coordinate(random), coordinate(random)};
        const double length = std::sqrt(k.x * k.x + k.y * k.y + k.z * k.z);
        // The Rodrigues formula assumes an axis of unit length, so the random direction is
        // normalised before it goes to either side.
        k = {k.x / length, k.y / length, k.z / length};
        const double a = angle(random);
        // Ten numbers per case: point, centre, axis, angle. They must be stored before the call
        // below, because RotatePoint overwrites p in place.
        groups.insert(groups.end(), {p.x, p.y, p.z, c.x, c.y, c.z, k.x, k.y, k.z, a});
        graphic.RotatePoint(&p, &c, &k, a);
        ours.push_back(p);
    }
    std::vector<double> reference;
    std::string why;
    ASSERT_TRUE(kestrova_test::runDoubleScript("rotation_reference.py", groups, &reference, &why)) << why;
    // Three result coordinates per case. This is an ASSERT because the loop below indexes the
    // reference without further checks.
    ASSERT_EQ(reference.size(), 3 * ours.size());
    for (std::size_t n = 0; n < ours.size(); ++n) {
        EXPECT_NEAR(ours[n].x, reference[3 * n], 1e-11) << n;
        EXPECT_NEAR(ours[n].y, reference[3 * n + 1], 1e-11) << n;
        EXPECT_NEAR(ours[n].z, reference[3 * n + 2], 1e-11) << n;
    }
}

TEST(ModelPointTransforms, RotationAngleZeroAndTheCentreRule)
{
    MGraphic graphic;
    const Point3 axis{0, 0, 1};
    const Point3 start{0.1, 1.0 / 3.0, -2.7};
    Point3 p = start;
    const Point3 far{5, 6, 7};
    // An angle of zero must return the point bit for bit even about a distant centre. Subtracting
    // the centre and adding it back would not do: 0.1 - 5 + 5 does not give exactly 0.1 in double
    // precision.
    graphic.RotatePoint(&p, &far, &axis, 0.0);
    EXPECT_TRUE(sameBits(p, start));

    // A centre within 1e-14 of the origin is not applied: the result equals the turn about the origin bit for bit.
    const Point3 origin{0, 0, 0};
    // One centre lies below the 1e-14 limit and the other above it, so the two results show on
    // which side each is treated.
    const Point3 tiny{1e-15, 0, 0};
    const Point3 small{2e-14, 0, 0};
    Point3 aboutOrigin{1, 0, 0}, aboutTiny{1, 0, 0}, aboutSmall{1, 0, 0};
    graphic.RotatePoint(&aboutOrigin, &origin, &axis, M_PI / 2);
    graphic.RotatePoint(&aboutTiny, &tiny, &axis, M_PI / 2);
    graphic.RotatePoint(&aboutSmall, &small, &axis, M_PI / 2);
    EXPECT_TRUE(sameBits(aboutTiny, aboutOrigin));
    EXPECT_FALSE(sameBits(aboutSmall, aboutOrigin));
    // The quarter turn puts x at the centre's 2e-14 plus cos(M_PI / 2), which is about 6e-17 in
    // doubles rather than 0; the tolerance of 1e-16 leaves room for that.
    EXPECT_NEAR(aboutSmall.x, 2e-14, 1e-16);
}

// Only a positive factor other than 1 changes a coordinate. Factors 1, 0 and -2 leave 0.1 exactly
// as it was, without even the rounding to single precision that an applied factor brings.
TEST(ModelPointTransforms, ScalingByFactors)
{
    struct Case {
        double factor;
        double value;
        double expected;
    };
    const Case cases[] = {
        {3.0, 0.1, static_cast<double>(0.3f)}, // rounded through single precision, not 0.30000000000000004
        {1.0, 0.1, 0.1},
        {0.0, 0.1, 0.1},
        {-2.0, 0.1, 0.1},
        {0.5, 3.0, 1.5},
    };
    MGraphic graphic;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        Point3 p{c.value, c.value, c.value};
        // The y factor stays at 1 while x and z take the row's factor, which shows that each axis
        // is decided on its own.
        graphic.ScalePoint(&p, c.factor, 1.0, c.factor);
        EXPECT_EQ(p.x, c.expected);
        EXPECT_EQ(p.y, c.value);
        EXPECT_EQ(p.z, c.expected);
    }
    // Checks the premise of the first row: if the two values were equal, that row could not tell
    // single from double precision.
    EXPECT_NE(static_cast<double>(0.3f), 0.1 * 3.0);
}

// Types 0, 1 and 2 reflect z, y and x in turn, replacing the coordinate v by 2 * centre - v. With
// type 0, centre z 2 and point z 3 this gives 2 * 2 - 3 = 1. Types outside that range, here 5 and
// -1, leave the point alone.
TEST(ModelPointTransforms, MirrorTypes)
{
    struct Case {
        int type;
        double centre[3];
        Point3 point;
        Point3 expected;
    };
    const Case cases[] = {
        {0, {0, 0, 2}, {1, 2, 3}, {1, 2, 1}}, {1, {0, 1, 0}, {1, 3, 3}, {1, -1, 3}},
        {2, {4, 0, 0}, {1, 2, 3}, {7, 2, 3}}, {0, {0, 0, 0}, {1, 2, 3}, {1, 2, -3}},
        {5, {0, 0, 2}, {1, 2, 3}, {1, 2, 3}}, {-1, {0, 0, 2}, {1, 2, 3}, {1, 2, 3}},
    };
    MGraphic graphic;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Point3 p = c.point;
        graphic.MirrorPoint(&p, c.centre, c.type);
        EXPECT_TRUE(sameBits(p, c.expected)) << p.x << " " << p.y << " " << p.z;
    }
}

TEST(ModelPointTransforms, FrameMappingBothWaysAndMoves)
{
    const double c = std::cos(0.7), s = std::sin(0.7);
    // The origin is (1, 2, 3) and the matrix lists the frame's axes one after another: x is (c, s,
    // 0), y is (-s, c, 0) and z is unchanged.
    const Csys frame{{1, 2, 3}, {{c, s, 0, -s, c, 0, 0, 0, 1}}};
    MGraphic graphic;
    Point3 p{0.25, -4, 9};
    const Point3 start = p;
    // Direction 1 takes frame coordinates out to world coordinates: origin plus 0.25 times the x
    // axis, minus 4 times the y axis, plus 9 times the z axis. That gives x = 1 + 0.25c + 4s and z
    // = 3 + 9 = 12. Direction 0, used next, is the inverse and must bring the starting point back.
    graphic.TransformPoint(&p, 1, &frame);
    EXPECT_NEAR(p.x, 1 + 0.25 * c + 4 * s, 1e-12);
    EXPECT_NEAR(p.y, 2 + 0.25 * s - 4 * c, 1e-12);
    EXPECT_NEAR(p.z, 12, 1e-12);
    graphic.TransformPoint(&p, 0, &frame);
    EXPECT_NEAR(p.x, start.x, 1e-12);
    EXPECT_NEAR(p.y, start.y, 1e-12);
    EXPECT_NEAR(p.z, start.z, 1e-12);

    Point3 moved = start;
    // All three components compare equal to zero, one of them being negative zero, and the move
    // must leave the point's bits as they were.
    const Point3 zero{0, 0, -0.0};
    graphic.MovePoint(&moved, &zero);
    EXPECT_TRUE(sameBits(moved, start));
    const Point3 offset{1, -1, 0.5};
    graphic.MovePoint(&moved, &offset);
    // These sums are exact in binary (0.25 + 1, -4 - 1, 9 + 0.5), so a bitwise comparison is fair
    // here.
    EXPECT_TRUE(sameBits(moved, Point3{1.25, -5, 9.5}));
}

// The whole-object transforms of a curve and a surface move their geometry as the point transforms move points.
TEST(ModelObjectTransforms, GeometryFollowsThePointTransforms)
{
    const std::vector<TP> corners = {{0.5, 0.25, 1}, {2, 0.75, 1.5}, {1.5, 3, 2}};
    const Point3 centre{0.5, -1, 2};
    const double mirrorCentre[3] = {0.5, -1, 2};
    // Already of unit length, since 0.36 + 0.64 = 1, so it needs no normalising.
    const Point3 axis{0, 0.6, 0.8};
    const Point3 offset{1, 2, -3};
    const double c = std::cos(1.1), s = std::sin(1.1);
    // A frame turned by 1.1 radians about the y axis and shifted off the origin, so both its
    // rotation and its origin take part in the mapping.
    const Csys frame{{-1, 0.5, 2}, {{c, 0, -s, 0, 1, 0, s, 0, c}}};
    struct Case {
        const char* name;
        // The two callables of a row carry out the same operation with the same arguments, one on
        // a whole object and the other on a single point. They capture the locals above by
        // reference.
        std::function<void(MGraphic&)> object;
        std::function<void(MGraphic&, Point3*)> point;
        double tolerance; // the kernel scales curves at full precision, the point transform through single
    };
    const Case cases[] = {
        {"move", [&](MGraphic& g) { g.Move(&offset); }, [&](MGraphic& g, Point3* p) { g.MovePoint(p, &offset); },
         1e-12},
        {"rotate", [&](MGraphic& g) { g.Rotate(&centre, &axis, 0.9); },
         [&](MGraphic& g, Point3* p) { g.RotatePoint(p, &centre, &axis, 0.9); }, 1e-12},
        {"scale", [&](MGraphic& g) { g.Scale(2, 0.5, 3); }, [&](MGraphic& g, Point3* p) { g.ScalePoint(p, 2, 0.5, 3); },
         1e-6},
        {"mirror 0", [&](MGraphic& g) { g.Mirror(mirrorCentre, 0); },
         [&](MGraphic& g, Point3* p) { g.MirrorPoint(p, mirrorCentre, 0); }, 1e-12},
        {"mirror 1", [&](MGraphic& g) { g.Mirror(mirrorCentre, 1); },
         [&](MGraphic& g, Point3* p) { g.MirrorPoint(p, mirrorCentre, 1); }, 1e-12},
        {"mirror 2", [&](MGraphic& g) { g.Mirror(mirrorCentre, 2); },
         [&](MGraphic& g, Point3* p) { g.MirrorPoint(p, mirrorCentre, 2); }, 1e-12},
        {"into the frame", [&](MGraphic& g) { g.TransformByFrame(0, &frame); },
         [&](MGraphic& g, Point3* p) { g.TransformPoint(p, 0, &frame); }, 1e-12},
        {"out of the frame", [&](MGraphic& g) { g.TransformByFrame(1, &frame); },
         [&](MGraphic& g, Point3* p) { g.TransformPoint(p, 1, &frame); }, 1e-12},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto curve = curveOf(corners);
        // One triangle on the same three corners as the curve, so a single expected point per
        // corner serves both objects.
        auto surface = surfaceOf({{{0.5, 0.25, 1}, {2, 0.75, 1.5}, {1.5, 3, 2}}, {0, 1, 2}});
        k.object(*curve);
        k.object(*surface);
        const std::vector<Point3> got = positionsOf(curve->GetKernelObject());
        const Mesh* mesh = surface->GetKernelObject();
        // Both sizes are asserted first, because the loop below indexes the curve's positions and
        // the mesh's vertices by corner number.
        ASSERT_EQ(got.size(), corners.size());
        ASSERT_EQ(mesh->vertexcount, 3);
        for (std::size_t n = 0; n < corners.size(); ++n) {
            Point3 want{corners[n].x, corners[n].y, corners[n].z};
            // The expected point starts from the untransformed corner. The call goes through a
            // curve that has already been transformed, so the check relies on point transforms not
            // reading the object's geometry.
            k.point(*curve, &want);
            EXPECT_NEAR(got[n].x, want.x, k.tolerance);
            EXPECT_NEAR(got[n].y, want.y, k.tolerance);
            EXPECT_NEAR(got[n].z, want.z, k.tolerance);
            // Meshes keep their vertices in single precision.
            EXPECT_NEAR(mesh->vertices[n].x, want.x, 1e-5);
            EXPECT_NEAR(mesh->vertices[n].y, want.y, 1e-5);
            EXPECT_NEAR(mesh->vertices[n].z, want.z, 1e-5);
        }
    }
    // Without geometry the transforms leave the object as it is.
    MCurve bare;
    bare.Move(&offset);
    bare.Mirror(mirrorCentre, 0);
    EXPECT_EQ(bare.GetKernelObject(), nullptr);
}

TEST(ModelObjectClone, CopiesAttributesAndGeometryButNotNameStampOrHostBinding)
{
    // Declared before the objects that refer to it as their owner, so that it is destroyed after
    // them.
    MDataBase db;
    auto curve = curveOf({{0, 0}, {1, 0}, {1, 1}}, &db);
    auto onLayer = layer();
    // The attributes below get distinctive values, so that a copy which merely started from
    // defaults would fail the comparisons.
    const ColorRGB16 red{200, 10, 20};
    curve->SetName(CString(L"Rail 7"));
    curve->SetColor(&red);
    curve->SetStyle(3);
    curve->m_secondText = L"second";
    curve->SetLayer(onLayer.get());
    curve->SetColorByLayer(0);
    curve->m_selectable = 0;
    curve->m_deletable = 0;
    curve->Hide();
    curve->SetState(MSTATE_DELETED);
    curve->SetStamp(99);
    curve->AddTypeFlags(0x1000);
    // The source needs a non-null binding, or the null read from the copy would not show that the
    // binding is left behind.
    curve->SetHostObjectRef(reinterpret_cast<HostObjectRef*>(&db));

    // Clone hands ownership to the caller, and the smart pointer frees the copy at the end of the
    // test.
    std::unique_ptr<MGraphic> copy(curve->Clone());
    ASSERT_NE(copy, nullptr);
    // The result comes back as the base type; the cast confirms that the copy really is a curve.
    MCurve* twin = dynamic_cast<MCurve*>(copy.get());
    ASSERT_NE(twin, nullptr);
    EXPECT_TRUE(twin->GetName().IsEmpty());
    EXPECT_EQ(twin->GetOwner(), &db);
    // This covers the extra 0x1000 bit added above as well as the curve and shape bits.
    EXPECT_EQ(twin->GetTypeFlags(), curve->GetTypeFlags());
    EXPECT_EQ(twin->GetState(), MSTATE_DELETED);
    EXPECT_EQ(twin->GetStamp(), 0);
    EXPECT_EQ(twin->GetHostObjectRef(), nullptr);
    ColorRGB16 colour{};
    twin->GetColor(&colour);
    EXPECT_EQ(colour.red, 200);
    EXPECT_EQ(colour.blue, 20);
    EXPECT_EQ(twin->GetStyle(), 3);
    EXPECT_EQ(twin->m_secondText, L"second");
    EXPECT_EQ(twin->GetLayer(), onLayer.get());
    EXPECT_EQ(twin->GetColorByLayer(), 0);
    EXPECT_EQ(twin->m_selectable, 0);
    EXPECT_EQ(twin->m_deletable, 0);
    EXPECT_TRUE(twin->IsHidden());

    // Its own trace: moving the copy leaves the source where it was.
    ASSERT_NE(twin->GetKernelObject(), curve->GetKernelObject());
    const Point3 offset{5, 0, 0};
    twin->Move(&offset);
    // Index 1 is the corner (1, 0). After the copy moves by 5 its x is 6, while the source must
    // still read 1.
    EXPECT_EQ(positionsOf(curve->GetKernelObject())[1].x, 1.0);
    EXPECT_EQ(positionsOf(twin->GetKernelObject())[1].x, 6.0);

    auto surface = surfaceOf(meshtest::kUnitSquare, &db);
    std::unique_ptr<MGraphic> surfaceCopy(surface->Clone());
    ASSERT_NE(dynamic_cast<MSurface*>(surfaceCopy.get()), nullptr);
    EXPECT_NE(static_cast<MSurface*>(surfaceCopy.get())->GetKernelObject(), surface->GetKernelObject());
    EXPECT_EQ(surfaceCopy->GetTypeFlags(), MTYPE_SURFACE);

    MCurve bare;
    // Without geometry Clone returns null instead of an empty object, so a caller has to check the
    // result.
    EXPECT_EQ(bare.Clone(), nullptr);
    MSurface bareSurface;
    EXPECT_EQ(bareSurface.Clone(), nullptr);
}

TEST(ModelObjectColour, DisplayColourFollowsTheLayerFlag)
{
    auto curve = curveOf({{0, 0}, {1, 0}});
    const ColorRGB16 green{0, 255, 0};
    curve->SetColor(&green);
    // Starts away from black, so the zeros expected below must have been written by the call.
    ColorRGB16 shown{1, 1, 1};
    curve->GetDisplayColor(&shown);
    EXPECT_EQ(shown.red + shown.green + shown.blue, 0); // by layer: the attribute query's black
    curve->SetColorByLayer(0);
    curve->GetDisplayColor(&shown);
    EXPECT_EQ(shown.green, 255);
    EXPECT_EQ(shown.red + shown.blue, 0);
}

// An object passes when its type flags share a bit with the mask and, if a colour count is given,
// when its displayed colour is one of the enabled palette entries. A count of 0 skips the colour
// test.
TEST(ModelObjectFilter, TypeMaskAndPaletteColours)
{
    auto curve = curveOf({{0, 0}, {1, 0}}); // flags 0x8 | 0x40
    ColorRGB16 palette7{};
    CLRFromColorRef(&palette7, CLRPaletteColor(7));
    curve->SetColor(&palette7);
    std::vector<int> none(47, 0), only7(47, 0), seven2(47, 0), black(47, 0);
    only7[7] = 1;
    seven2[7] = 2; // only exactly 1 enables a colour
    black[40] = 1; // palette colour 40 is black
    struct Case {
        const char* name;
        int byLayer;
        int mask;
        int count;
        const std::vector<int>* enabled;
        bool matches;
    };
    // In "own colour beyond the count" a count of 7 covers entries 0 to 6, so the enabled entry 7
    // is not considered. The by-layer rows test the displayed black instead of the curve's own
    // colour, so enabling entry 7 no longer helps. The missed mask, 0x10 | 0x80, shares no bit
    // with 0x8 | 0x40.
    const Case cases[] = {
        {"no colours asked", 0, 0x40, 0, &none, true},
        {"type mask missed", 0, 0x10 | 0x80, 0, &none, false},
        {"own colour enabled", 0, 0x8, 47, &only7, true},
        {"own colour beyond the count", 0, 0x8, 7, &only7, false},
        {"enabled other than 1", 0, 0x8, 47, &seven2, false},
        {"by layer shows black", 1, 0x8, 47, &black, true},
        {"by layer, black not enabled", 1, 0x8, 47, &only7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        curve->SetColorByLayer(static_cast<BYTE>(c.byLayer));
        // The count passed must not exceed the 47 entries held by each vector.
        EXPECT_EQ(curve->MatchesFilter(c.mask, c.count, c.enabled->data()), c.matches);
    }
}

// The distance tells two kinds of failed pick apart: -1 when the object is not open to picking,
// having no layer or being hidden, and the caller's old value when there is nothing to measure
// with.
TEST(ModelObjectViews, NothingIsPickedWithoutALayerAndNothingDrawnWithoutAView)
{
    MDataBase db;
    // A database whose view-interface slot a caller emptied.
    db.m_viewInterface = nullptr;
    auto onLayer = layer();
    auto curve = curveOf({{0, 0}, {1, 0}}, &db);
    auto surface = surfaceOf(meshtest::kUnitSquare, &db);
    for (MGraphic* object : std::initializer_list<MGraphic*>{curve.get(), surface.get()}) {
        SCOPED_TRACE(object->GetTypeFlags());
        EXPECT_EQ(object->GetLayer(), nullptr); // the database's current layer is none
        EXPECT_FALSE(object->IsSelectable());
        // The value 3 is neither -1 nor a default, so an overwritten distance can be told from an
        // untouched one.
        double distance = 3.0;
        EXPECT_FALSE(object->Pick(nullptr, &distance));
        EXPECT_EQ(distance, -1.0);

        object->SetLayer(onLayer.get());
        EXPECT_TRUE(object->IsSelectable());
        EXPECT_TRUE(object->IsVisible());
        distance = 3.0;
        EXPECT_FALSE(object->Pick(nullptr, &distance)); // no view interface to measure with
        EXPECT_EQ(distance, 3.0);
        object->Hide();
        EXPECT_FALSE(object->IsVisible());
        EXPECT_FALSE(object->Pick(nullptr, &distance));
        EXPECT_EQ(distance, -1.0);
        // Shown again before the drawing calls, so that their false results come from the missing
        // view and not from the object being hidden.
        object->Show();

        EXPECT_FALSE(object->Draw(0));
        const ColorRGB16 red{255, 0, 0};
        EXPECT_FALSE(object->DrawWithColor(&red, 1, 0));
        EXPECT_FALSE(object->IsInRegion(nullptr));
        EXPECT_FALSE(object->Snap(1, nullptr, nullptr));
        // These calls report nothing; the requirement is that they return normally although there
        // is no view interface to draw through.
        object->Redraw(MDRAW_HIGHLIGHT);
        object->Redraw(MDRAW_SELECTED);
        object->DrawFlagged(0);
    }
    // This curve was never given a layer either, and a layerless object with geometry gets -1. The
    // distance staying at 3 shows that the missing trace is what decides first.
    MCurve bare;
    double distance = 3.0;
    EXPECT_FALSE(bare.Pick(nullptr, &distance));
    EXPECT_EQ(distance, 3.0); // no trace: the distance is left alone
}

// The names follow the shape classes: several straight segments read "Polyline", and a mixture,
// which has no class bit, falls back to "Curve". The same points without a database give an empty
// name.
TEST(ModelObjectNames, TypeNameComesThroughTheOwner)
{
    MDataBase db;
    struct Case {
        const char* name;
        std::vector<TP> points;
        const wchar_t* typeName;
    };
    const Case cases[] = {
        {"line", {{0, 0}, {1, 0}}, L"Line"},
        {"polyline", {{0, 0}, {1, 0}, {1, 1}}, L"Polyline"},
        {"arc", {{1, 0}, {0, 1, 0, true}, {-1, 0}}, L"Arc"},
        {"circle", {{1, 0}, {0, 1, 0, true}, {-1, 0, 0, true}, {1, 0}}, L"Circle"},
        {"point", {{4, 4}}, L"Point"},
        {"line and arc", {{2, 0}, {1, 0}, {0, 1, 0, true}, {-1, 0}}, L"Curve"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(curveOf(c.points, &db)->GetTypeName(), c.typeName);
        EXPECT_TRUE(curveOf(c.points)->GetTypeName().IsEmpty()); // no owner, no name
    }
    EXPECT_EQ(surfaceOf(meshtest::kUnitSquare, &db)->GetTypeName(), L"Mesh");
}

TEST(ModelCurveCrossings, AgreeWithShapelyOnRandomPolylines)
{
    std::mt19937 random(4848);
    std::uniform_real_distribution<double> coordinate(0.0, 10.0);
    std::uniform_int_distribution<int> count(2, 7);
    std::vector<std::unique_ptr<MCurve>> firsts, seconds;
    // A placeholder for the number of pairs, filled in once the data is built. After it each curve
    // adds its point count and then its x and y values, the first and second curve of a pair in
    // turn.
    std::vector<double> input{0.0};
    constexpr int pairs = 40;
    for (int n = 0; n < pairs; ++n) {
        // The first curve must be generated and written before the second, because the script
        // tells them apart only by position.
        for (auto* curves : {&firsts, &seconds}) {
            std::vector<TP> points;
            const int k = count(random);
            input.push_back(k);
            for (int i = 0; i < k; ++i) {
                points.push_back({coordinate(random), coordinate(random)});
                input.insert(input.end(), {points.back().x, points.back().y});
            }
            curves->push_back(curveOf(points));
        }
    }
    input[0] = pairs;
    std::vector<double> reference;
    std::string why;
    ASSERT_TRUE(kestrova_test::runDoubleScript("polyline_crossings.py", input, &reference, &why)) << why;

    // A cursor through the reference, which holds for each pair the number of crossings followed
    // by an x and a y for each. It moves on by 1 + 2 * expected numbers per pair.
    std::size_t at = 0;
    int crossingsSeen = 0;
    for (int n = 0; n < pairs; ++n) {
        SCOPED_TRACE(n);
        ASSERT_LT(at, reference.size());
        const int expected = static_cast<int>(reference[at++]);
        std::vector<std::pair<double, double>> want;
        for (int k = 0; k < expected; ++k, at += 2) want.push_back({reference[at], reference[at + 1]});
        // The argument is the list's allocation block size, not a limit on how many pairs it can
        // take.
        CObList pairsFound(10);
        firsts[n]->FindIntersections(seconds[n].get(), &pairsFound);
        // Asserted, since the comparison below indexes the found points up to the expected count.
        ASSERT_EQ(pairsFound.GetCount(), expected);
        std::vector<std::pair<double, double>> got;
        for (CObject* entry : model_test::entriesOf(pairsFound)) {
            auto* pair = static_cast<CurveIntersectionPair*>(entry);
            // Linked both ways: each item names its pair and its curve, and sits in that curve's list.
            ASSERT_NE(pair->first, nullptr);
            ASSERT_NE(pair->second, nullptr);
            EXPECT_EQ(pair->first->pair, pair);
            EXPECT_EQ(pair->second->pair, pair);
            EXPECT_EQ(pair->first->owner, firsts[n].get());
            EXPECT_EQ(pair->second->owner, seconds[n].get());
            EXPECT_NE(firsts[n]->GetIntersectionItems().Find(pair->first), nullptr);
            EXPECT_NE(seconds[n]->GetIntersectionItems().Find(pair->second), nullptr);
            EXPECT_TRUE(sameBits(pair->first->point, pair->second->point));
            got.push_back({pair->first->point.x, pair->first->point.y});
        }
        // The found points are ordered by x and then y, while the reference is used as it comes,
        // so the script has to deliver its crossings in that same order.
        std::sort(got.begin(), got.end());
        for (int k = 0; k < expected; ++k) {
            EXPECT_NEAR(got[k].first, want[k].first, 1e-9);
            EXPECT_NEAR(got[k].second, want[k].second, 1e-9);
        }
        crossingsSeen += expected;
        // The second curve lets go of its geometry: its items go and the pairs forget them; the first keeps its.
        seconds[n]->ReleaseGeometry();
        EXPECT_TRUE(seconds[n]->GetIntersectionItems().IsEmpty());
        EXPECT_EQ(seconds[n]->GetKernelObject(), nullptr);
        for (CObject* entry : model_test::entriesOf(pairsFound)) {
            auto* pair = static_cast<CurveIntersectionPair*>(entry);
            EXPECT_EQ(pair->second, nullptr);
            EXPECT_NE(pair->first, nullptr);
        }
        EXPECT_EQ(firsts[n]->GetIntersectionItems().GetCount(), expected);
        for (CObject* entry : model_test::entriesOf(pairsFound)) {
            // Frees the item still held by the pair and takes it out of the first curve's list,
            // which is why that list is empty afterwards. It has to run before the pair itself is
            // deleted; the CObList stores bare pointers and deletes none of them.
            static_cast<CurveIntersectionPair*>(entry)->ReleaseItems();
            delete entry;
        }
        EXPECT_TRUE(firsts[n]->GetIntersectionItems().IsEmpty());
    }
    EXPECT_GT(crossingsSeen, pairs); // the random data really crosses
}

TEST(ModelCurveCrossings, NothingWithoutTwoDistinctTraces)
{
    auto a = curveOf({{0, 0}, {2, 2}});
    auto b = curveOf({{0, 2}, {2, 0}});
    MCurve bare;
    CObList pairs(10);
    // A null partner, the curve itself, and a curve without a trace on either side must each add
    // neither a pair nor an item.
    a->FindIntersections(nullptr, &pairs);
    a->FindIntersections(a.get(), &pairs);
    a->FindIntersections(&bare, &pairs);
    bare.FindIntersections(a.get(), &pairs);
    EXPECT_TRUE(pairs.IsEmpty());
    EXPECT_TRUE(a->GetIntersectionItems().IsEmpty());
    // The diagonals of a square of side 2 cross once, at its middle (1, 1).
    a->FindIntersections(b.get(), &pairs);
    ASSERT_EQ(pairs.GetCount(), 1);
    auto* pair = static_cast<CurveIntersectionPair*>(pairs.GetHead());
    EXPECT_NEAR(pair->first->point.x, 1.0, 1e-12);
    EXPECT_NEAR(pair->first->point.y, 1.0, 1e-12);
    // Destroying a curve clears its side of the pair; the pair then frees only the other side.
    b.reset();
    EXPECT_EQ(pair->second, nullptr);
    pair->ReleaseItems();
    delete pair;
    EXPECT_TRUE(a->GetIntersectionItems().IsEmpty());
}
