// Host curves, points, poly-curves, surfaces and breps into NLib records:
// knots, ranges and weights as NLib receives them, compounds and wrappers,
// refusals, and the brep's records linked by the host's indices.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "kernel/curves/host_nurbs.h"
#include "kernel/foundation/status.h"
#include "platform/nlib/nlib.h"
#include "platform/opennurbs/opennurbs.h"
#include "tests/platform/nlib/nlib_fixture.h"
#include "tests/platform/opennurbs/host_curve_fixture.h"

using host_test::hostCurve;
using nlib_test::OwnedStack;

namespace {

// A list of curve records freed with the records when the test ends.
struct OwnedCurves {
    // Starts null because the ONCONVAdd functions create the list themselves when they are first
    // given it.
    Ring* list = nullptr;
    OwnedCurves() = default;
    OwnedCurves(const OwnedCurves&) = delete;
    OwnedCurves& operator=(const OwnedCurves&) = delete;
    ~OwnedCurves()
    {
        // The slots hold pointers, so the records go first; once the ring is destroyed nothing
        // would lead to them any more.
        NLIBForEachSlot<KdrCurve>(list, [](KdrCurve*& c) { NLIBFreeCurve(c); });
        LSTDestroy(&list);
    }
    // A list that was not created counts as empty, so refusal tests need not care whether the call
    // made one.
    int count() const { return list ? LSTCount(list) : 0; }
    // The slot stores a pointer to the record, hence the double indirection. The index must lie
    // below count().
    KdrCurve* at(int i) const { return *static_cast<KdrCurve**>(LSTGetAt(list, i)); }
};

// Copies the pointers out in list order so that tests can index and compare them. The records stay
// owned by whoever owns the list, and a null slot comes out as a null entry, which keeps positions
// intact.
template <typename T>
std::vector<T*> recordsIn(Ring* list)
{
    std::vector<T*> out;
    NLIBForEachSlot<T>(list, [&out](T*& r) { out.push_back(r); });
    return out;
}

// U_curknt reports the highest knot index, not the number of knots, hence m + 1 values: a cubic
// with four points has m = 7 and eight knots. The copy leaves the curve's own array untouched.
std::vector<double> knotsOf(const NlibCurve* curve)
{
    int m = 0;
    double* U = nullptr;
    U_curknt(curve, &m, &U);
    return std::vector<double>(U, U + m + 1);
}

TEST(HostCurves, CubicBezierReachesNlibWithItsKnotsRangeAndPoints)
{
    OwnedStack stack;
    const std::vector<ON_3dPoint> p = {{0, 0, 0}, {1, 3, 0}, {3, 3, 1}, {4, 0, 2}};
    // The host keeps order + points - 2 = 6 knots, while NLib wants degree + points + 1 = 8. The
    // conversion therefore repeats the first and the last knot once, as the knot check below
    // shows.
    const ON_NurbsCurve bezier = hostCurve(3, 4, p, {0, 0, 0, 1, 1, 1});
    KdrCurve record{};
    ASSERT_EQ(ReadCurve(&bezier, &record, stack), KRT_OK);
    ASSERT_NE(record.curve, nullptr);
    EXPECT_EQ(record.dimension, 3);
    EXPECT_EQ(record.rational, 0);
    EXPECT_EQ(record.closed, 0);
    EXPECT_EQ(record.periodic, 0);
    EXPECT_EQ(knotsOf(record.curve), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    // The range (T[3], T[4]) of the extended host knots is the whole Bezier.
    const std::vector<double> U = knotsOf(record.curve);
    EXPECT_EQ(U[3], 0.0);
    EXPECT_EQ(U[4], 1.0);
    // De Casteljau's midpoint: (P0 + 3 P1 + 3 P2 + P3) / 8.
    const NlibPoint mid = nlib_test::at(record.curve, 0.5);
    // With the four points above, x is (0 + 3 + 9 + 4) / 8 = 2, y is (0 + 9 + 9 + 0) / 8 and z is
    // (0 + 0 + 3 + 2) / 8.
    EXPECT_DOUBLE_EQ(mid.x, 2.0);
    EXPECT_DOUBLE_EQ(mid.y, 18.0 / 8.0);
    EXPECT_DOUBLE_EQ(mid.z, 5.0 / 8.0);
    EXPECT_EQ(stack.BlocksOn(NLIB_CHAIN_DOUBLES) > 0, true) << "the curve's data lies on the caller's stack";
}

TEST(HostCurves, RationalPlanarCurveTakesItsWeightFromTheThirdValue)
{
    OwnedStack stack;
    // The cosine of 45 degrees, the middle weight that turns this quadratic into an exact quarter
    // circle.
    const double w = std::sqrt(0.5);
    // The points are given with z = 7 though the curve is planar. The record must show z = 0, so
    // neither that 7 nor the weight in the third place may turn up as a height.
    const ON_NurbsCurve quarter = hostCurve(2, 3, {{2, 0, 7}, {2, 2, 7}, {0, 2, 7}}, {0, 0, 1, 1}, {1.0, w, 1.0});
    KdrCurve record{};
    ASSERT_EQ(ReadCurve(&quarter, &record, stack), KRT_OK);
    EXPECT_EQ(record.dimension, 2);
    EXPECT_EQ(record.rational, 1);
    const NlibHPoint middle = record.curve->polygon->Pw[1];
    EXPECT_NEAR(middle.w, w, 1e-15);
    // NLib holds homogeneous points, with the coordinates already multiplied by the weight: x = 2
    // is stored as 2 * w, about 1.414.
    EXPECT_NEAR(middle.x, 2.0 * w, 1e-15);
    EXPECT_EQ(middle.z, 0.0) << "a planar curve lies at z = 0";
    for (int k = 0; k <= 16; ++k) {
        const NlibPoint q = nlib_test::at(record.curve, k / 16.0);
        // The ends lie on the circle whatever the middle weight is, so the inner samples carry the
        // check. With a weight of 1 the midpoint would be (1.5, 1.5), at radius 2.12 instead of 2.
        EXPECT_NEAR(std::hypot(q.x, q.y), 2.0, 1e-14);
        EXPECT_EQ(q.z, 0.0);
    }
}

TEST(HostCurves, PeriodicCurveIsClampedToItsDomain)
{
    OwnedStack stack;
    std::vector<ON_3dPoint> ring = {{3, 0, 0}, {1, 2, 0}, {-2, 2, 0}, {-3, -1, 0}, {0, -3, 0}};
    // Repeating the first three points, as many as the degree, closes the ring smoothly and gives
    // 8 points in all.
    for (int i = 0; i < 3; ++i) ring.push_back(ring[i]);
    const ON_NurbsCurve periodic = hostCurve(3, 4, ring, {-2, -1, 0, 1, 2, 3, 4, 5, 6, 7});
    KdrCurve record{};
    ASSERT_EQ(ReadCurve(&periodic, &record, stack), KRT_OK);
    EXPECT_EQ(record.periodic, 1);
    EXPECT_EQ(record.closed, 1);
    const std::vector<double> U = knotsOf(record.curve);
    // Order 4 with 8 points puts the domain between host knots 2 and 7, which are 0 and 5. The
    // clamped curve must begin and end there and not at the outer knots -2 and 7.
    EXPECT_EQ(U.front(), 0.0);
    EXPECT_EQ(U.back(), 5.0);
    EXPECT_EQ(U_iscurc(record.curve), 1);
    for (double t : {0.0, 1.3, 2.5, 4.9}) {
        // Compared at equal parameters, so clamping must keep the parametrisation as well as the
        // shape.
        const ON_3dPoint h = periodic.PointAt(t);
        const NlibPoint n = nlib_test::at(record.curve, t);
        EXPECT_NEAR(h.x, n.x, 1e-12);
        EXPECT_NEAR(h.y, n.y, 1e-12);
    }
}

TEST(HostCurves, RefusalsLeaveNothingBehind)
{
    OwnedStack stack;
    ON_NurbsCurve fourD(4, false, 2, 2);
    ON_NurbsCurve oneD(1, false, 2, 2);
    ON_NurbsCurve zeroWeight = hostCurve(3, 3, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {0, 0, 1, 1}, {1, 0, 1});
    // The knots run 0, 2, 1, and this drop is the one fault of the curve. It also serves below for
    // calls that must be refused before the curve is looked at.
    ON_NurbsCurve falling = hostCurve(3, 2, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {0, 2, 1});
    ON_NurbsCurve empty;
    struct Case {
        const char* name;
        const ON_NurbsCurve* curve;
    } cases[] = {{"four coordinates", &fourD},
                 {"one coordinate", &oneD},
                 {"weight 0", &zeroWeight},
                 {"falling knots", &falling},
                 {"no curve at all", &empty}};
    for (const Case& c : cases) {
        // A new list for each row, so a record left behind by one curve cannot hide in the count
        // of the next.
        OwnedCurves list;
        EXPECT_EQ(ONCONVAddCurve(c.curve, &list.list, stack), KRT_ERR_NLIB) << c.name;
        EXPECT_EQ(list.count(), 0) << c.name;
    }
    KdrCurve record{};
    EXPECT_EQ(ReadCurve(nullptr, &record, stack), KRT_ERR_ARG);
    // The same curve gives KRT_ERR_NLIB in the loop above. KRT_ERR_ARG here means the missing
    // stack is noticed before the knots are.
    EXPECT_EQ(ReadCurve(&falling, &record, nullptr), KRT_ERR_ARG);
    Ring* list = nullptr;
    EXPECT_EQ(ONCONVAddCurve(nullptr, &list, stack), KRT_ERR_EMPTY);
    EXPECT_EQ(ONCONVAddCurve(&falling, nullptr, stack), KRT_ERR_ARG);
    EXPECT_EQ(ONCONVAddPolyCurve(nullptr, &list, stack), KRT_ERR_EMPTY);
    EXPECT_EQ(ONCONVAddPoint(nullptr, &list, stack), KRT_ERR_EMPTY);
    // Calls with a null input must not even create the list, unlike a curve that merely lacks a
    // NURBS form.
    EXPECT_EQ(list, nullptr);
}

TEST(HostCurves, OtherCurvesGoThroughTheirNurbsForm)
{
    OwnedStack stack;
    OwnedCurves list;
    const ON_LineCurve line(ON_3dPoint(0, 0, 0), ON_3dPoint(3, 4, 0));
    // The angle is a full turn, so this arc has to come out closed as well as rational.
    const ON_ArcCurve circle(ON_3dPoint(1, 1, 1), 2.0, 2.0 * nlib_test::kPi);
    const ON_PolyCurve noForm;
    ASSERT_EQ(ONCONVAddCurve(&line, &list.list, stack), KRT_OK);
    ASSERT_EQ(ONCONVAddCurve(&circle, &list.list, stack), KRT_OK);
    ASSERT_EQ(ONCONVAddCurve(&noForm, &list.list, stack), KRT_OK) << "no NURBS form is no error";
    // Three calls succeeded but two records exist: the curve without a form adds no slot, so later
    // indices do not match the order of the calls.
    ASSERT_EQ(list.count(), 2);
    const KdrCurve* l = list.at(0);
    EXPECT_EQ(l->rational, 0);
    EXPECT_EQ(l->closed, 0);
    // The line is 5 long, yet its parameter runs from 0 to 1, so the record is not parametrised by
    // length.
    EXPECT_EQ(knotsOf(l->curve), (std::vector<double>{0, 0, 1, 1}));
    const KdrCurve* c = list.at(1);
    EXPECT_EQ(c->rational, 1);
    EXPECT_EQ(c->closed, 1);
    // n is the highest index, so the circle has nine control points, the usual quadratic form of
    // four quarter arcs.
    EXPECT_EQ(c->curve->polygon->n, 8);

    OwnedCurves created;
    ASSERT_EQ(ONCONVAddCurve(&noForm, &created.list, stack), KRT_OK);
    EXPECT_NE(created.list, nullptr) << "the list is made before the form is asked for";
    EXPECT_EQ(created.count(), 0);
}

TEST(HostCurves, PointBecomesADegenerateCurve)
{
    OwnedStack stack;
    OwnedCurves list;
    const ON_Point point(ON_3dPoint(1.5, -2, 4));
    ASSERT_EQ(ONCONVAddPoint(&point, &list.list, stack), KRT_OK);
    ASSERT_EQ(list.count(), 1);
    const KdrCurve* record = list.at(0);
    // Dimension 0 tells a point apart from planar and spatial curves, which have 2 and 3.
    EXPECT_EQ(record->dimension, 0);
    EXPECT_EQ(record->rational, 0);
    EXPECT_EQ(record->closed, 0);
    EXPECT_EQ(record->periodic, 0);
    EXPECT_EQ(record->subcurves, nullptr);
    // The point is still a full NLib curve that can be evaluated, so code that walks a curve list
    // needs no special case to get its position.
    EXPECT_EQ(record->curve->degree, 2);
    for (double t : {0.0, 0.4, 1.0}) {
        const NlibPoint q = nlib_test::at(record->curve, t);
        // Exact equality, at the ends and in between: evaluating the curve must not disturb the
        // coordinates.
        EXPECT_EQ(q.x, 1.5);
        EXPECT_EQ(q.y, -2.0);
        EXPECT_EQ(q.z, 4.0);
    }
    // A coordinate that is not a number is refused, and the record already in the list stays as it
    // was.
    const ON_Point nowhere(ON_3dPoint(NAN, 0, 0));
    EXPECT_EQ(ONCONVAddPoint(&nowhere, &list.list, stack), KRT_ERR_NLIB);
    EXPECT_EQ(list.count(), 1);
}

// A poly-curve of `count` unit segments along x, with segments that have no NURBS form where asked.
std::unique_ptr<ON_PolyCurve> chain(int count, const std::vector<int>& withoutForm = {})
{
    auto poly = std::make_unique<ON_PolyCurve>();
    for (int i = 0; i < count; ++i) {
        // An index named in withoutForm gets an empty poly-curve, which has no NURBS form. The
        // poly-curve takes over the segments made here, so chain() keeps no pointers to them.
        bool none = false;
        for (int k : withoutForm) none = none || k == i;
        if (none)
            poly->Append(new ON_PolyCurve);
        else
            poly->Append(new ON_LineCurve(ON_3dPoint(i, 0, 0), ON_3dPoint(i + 1, 0, 0)));
    }
    return poly;
}

TEST(HostCurves, PolyCurvesBecomeCompoundsOrTheirOnlySegment)
{
    OwnedStack stack;
    struct Case {
        const char* name;
        int segments;
        std::vector<int> withoutForm;
        int listed; // records in the list
        int pieces; // sub-curves of the one record (-1: a plain record)
    } cases[] = {
        {"three segments", 3, {}, 1, 3},
        {"one segment", 1, {}, 1, -1},
        {"no segments", 0, {}, 0, 0},
        {"a segment without a form is skipped", 3, {1}, 1, 2},
        {"no segment with a form", 2, {0, 1}, 0, 0},
    };
    for (const Case& c : cases) {
        OwnedCurves list;
        const auto poly = chain(c.segments, c.withoutForm);
        ASSERT_EQ(ONCONVAddPolyCurve(poly.get(), &list.list, stack), KRT_OK) << c.name;
        ASSERT_EQ(list.count(), c.listed) << c.name;
        // Neither empty case leaves a record behind, so there is nothing further to look at.
        if (c.listed == 0) continue;
        const KdrCurve* record = list.at(0);
        // One segment gives a plain record: it has its own curve and no compound around it.
        if (c.pieces < 0) {
            EXPECT_NE(record->curve, nullptr) << c.name;
            EXPECT_EQ(record->subcurves, nullptr) << c.name;
            continue;
        }
        // A compound carries no geometry of its own; whoever walks the list has to go down into
        // the sub-curves.
        EXPECT_EQ(record->curve, nullptr) << c.name;
        EXPECT_EQ(record->source, nullptr) << c.name;
        // Segment k ends at x = k + 1, so the pieces end at 1, 2, 3, or at 1 and 3 when the middle
        // one is skipped. Rising end values therefore show that the order was kept.
        const std::vector<KdrCurve*> pieces = recordsIn<KdrCurve>(record->subcurves);
        ASSERT_EQ(static_cast<int>(pieces.size()), c.pieces) << c.name;
        // The pieces keep their order: each starts where the one before ends.
        for (size_t k = 1; k < pieces.size(); ++k)
            EXPECT_LT(nlib_test::at(pieces[k - 1]->curve, 1.0).x, nlib_test::at(pieces[k]->curve, 1.0).x) << c.name;
    }
}

TEST(HostCurves, AnyCurveWrapsPolyCurvesOnceMore)
{
    OwnedStack stack;
    OwnedCurves list;
    // The two chains differ in how deep they nest: three segments give a wrapper around a
    // compound, one segment gives a wrapper around a plain curve.
    const auto three = chain(3), one = chain(1);
    const ON_LineCurve line(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0));
    ASSERT_EQ(ONCONVAddAnyCurve(three.get(), &list.list, stack), KRT_OK);
    ASSERT_EQ(ONCONVAddAnyCurve(one.get(), &list.list, stack), KRT_OK);
    ASSERT_EQ(ONCONVAddAnyCurve(&line, &list.list, stack), KRT_OK);
    // Each call adds one record at the top level, however many segments its curve has.
    ASSERT_EQ(list.count(), 3);
    // Wrapper, compound, segments.
    const std::vector<KdrCurve*> outer = recordsIn<KdrCurve>(list.at(0)->subcurves);
    ASSERT_EQ(outer.size(), 1u);
    EXPECT_EQ(outer[0]->curve, nullptr);
    EXPECT_EQ(recordsIn<KdrCurve>(outer[0]->subcurves).size(), 3u);
    // Wrapper, segment.
    const std::vector<KdrCurve*> single = recordsIn<KdrCurve>(list.at(1)->subcurves);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_NE(single[0]->curve, nullptr);
    // A curve that is not a poly-curve gets no wrapper, so a reader of the list must handle both a
    // direct curve and nested sub-curves.
    EXPECT_NE(list.at(2)->curve, nullptr);
    EXPECT_EQ(list.at(2)->subcurves, nullptr);
}

// A host NURBS patch over [0, 1] x [0, 2]: bilinear, or rational with one heavy corner.
ON_NurbsSurface hostPatch(bool rational)
{
    ON_NurbsSurface s(3, rational, 2, 2, 2, 2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            // The point is (i, 2j, ij) followed by its weight, so the corner (1, 2, 1) weighs 3 in
            // the rational patch. The coordinates are passed undivided by the weight, as
            // euclidean_rational asks.
            const double cv[4] = {double(i), 2.0 * j, double(i * j), rational && i == 1 && j == 1 ? 3.0 : 1.0};
            s.SetCV(i, j, ON::euclidean_rational, cv);
        }
    // Order 2 with two points needs two knots in each direction; index 1 is the upper end of the
    // domain.
    s.SetKnot(0, 1, 1.0);
    s.SetKnot(1, 1, 2.0);
    return s;
}

// A surface without a NURBS form.
class FormlessSurface : public ON_Surface {
public:
    int Dimension() const override { return 3; }
    int Degree(int) const override { return 1; }
    bool IsClosed(int) const override { return false; }
    bool IsPeriodic(int) const override { return false; }
    // Returning 0 means there is no NURBS form, and the surface argument is left unset.
    int GetNurbForm(ON_NurbsSurface&, double) const override { return 0; }
    ON_Surface* DuplicateSurface() const override { return new FormlessSurface; }
};

struct OwnedSurfaces {
    Ring* list = nullptr;
    ~OwnedSurfaces()
    {
        // The records are single allocations reached through the slots, so they are freed before
        // the ring that leads to them.
        NLIBForEachSlot<KdrSurface>(list, [](KdrSurface*& s) { std::free(s); });
        LSTDestroy(&list);
    }
};

TEST(HostSurfaces, PatchesReachNlibWithTheirWeights)
{
    OwnedStack stack;
    OwnedSurfaces list;
    const ON_NurbsSurface plain = hostPatch(false), weighted = hostPatch(true);
    const FormlessSurface formless;
    ASSERT_EQ(ONCONVAddSurface(&plain, &list.list, stack), KRT_OK);
    // Placed between two good patches, so the count and order checked below show that it is
    // skipped without an error and without an empty slot.
    ASSERT_EQ(ONCONVAddSurface(&formless, &list.list, stack), KRT_OK);
    ASSERT_EQ(ONCONVAddSurface(&weighted, &list.list, stack), KRT_OK);
    const std::vector<KdrSurface*> records = recordsIn<KdrSurface>(list.list);
    ASSERT_EQ(records.size(), 2u) << "nothing for the surface without a form";
    EXPECT_EQ(records[0]->rational, 0);
    EXPECT_EQ(records[1]->rational, 1);
    EXPECT_EQ(records[1]->dimension, 3);
    // The stored weight survives unchanged at the corner where hostPatch puts it.
    EXPECT_EQ(records[1]->surface->net->rows[1][1].w, 3.0);
    for (const KdrSurface* r : records) {
        double umin, umax, vmin, vmax;
        U_surpar(r->surface, &umin, &umax, &vmin, &vmax);
        EXPECT_EQ(umax, 1.0);
        EXPECT_EQ(vmax, 2.0);
    }
    for (double u : {0.0, 0.3, 1.0})
        for (double v : {0.0, 1.1, 2.0}) {
            // The inner samples are where the weight shows: in the middle of the patch the heavy
            // corner gives z = 3 / (1 + 1 + 1 + 3) = 0.5, while the plain patch has 0.25 there.
            const ON_3dPoint h = weighted.PointAt(u, v);
            NlibPoint n{};
            ASSERT_EQ(N_surevn(records[1]->surface, u, v, 1, 2, &n), NLIB_OK);
            EXPECT_NEAR(h.x, n.x, 1e-14);
            EXPECT_NEAR(h.z, n.z, 1e-14);
        }
    ON_NurbsSurface zeroWeight = hostPatch(true);
    const double bad[4] = {1, 1, 1, 0};
    zeroWeight.SetCV(0, 0, ON::euclidean_rational, bad);
    EXPECT_EQ(ONCONVAddSurface(&zeroWeight, &list.list, stack), KRT_ERR_NLIB);
    // The refused patch must leave the two earlier records in place.
    EXPECT_EQ(LSTCount(list.list), 2);
    EXPECT_EQ(ONCONVAddSurface(nullptr, &list.list, stack), KRT_ERR_EMPTY);
}

// ---- Breps ----

// A host brep: face 0 on surface 0 with an outer loop of four trims and two holes of one trim each, face 1 on
// surface 1 whose loop has three consecutive trims on one edge and a singular trim. Every curve is a line.
struct HostBrep {
    ON_Brep brep;
    HostBrep()
    {
        // Vertex k lies at (k, k % 2, 0), so its position gives away its index: vertex 5 is (5, 1,
        // 0).
        for (int k = 0; k < 8; ++k) brep.m_V.push_back(ON_BrepVertex{ON_3dPoint(k, k % 2, 0)});
        brep.m_S.push_back(new ON_NurbsSurface(hostPatch(false)));
        brep.m_S.push_back(new ON_NurbsSurface(hostPatch(true)));
        // Edge e uses 3-D curve e; trim t uses 2-D curve t.
        for (int e = 0; e < 7; ++e) addEdge(e % 8, (e + 1) % 8);
        // Offsets from W_iso, one for each of the four sides. They mark the outer loop as running
        // round the whole domain, which decides whether a face counts as untrimmed.
        const int outer[] = {0, 1, 2, 3};
        addLoop(outer, 4, {0, 1, 2, 3});
        // Without sides the trim keeps its default m_iso, so this loop does not count as running
        // along the domain. Trims are numbered in the order they are added: 0 to 3 in the outer
        // loop, 4 and 5 in the holes, 6 to 10 in the loop of face 1.
        addLoop(nullptr, 1, {4});
        addLoop(nullptr, 1, {5});
        brep.m_F.push_back(ON_BrepFace{{0, 1, 2}, 0});
        // Face 1: trims on edge 6 three times, then a singular trim, then edge 5.
        addLoop(nullptr, 5, {6, 6, 6, -1, 5});
        brep.m_F.push_back(ON_BrepFace{{3}, 1});
    }
    // Appends one curve and one edge together, so both get the same index. Vertices must be there
    // first, as the edge stores just their indices.
    void addEdge(int v0, int v1)
    {
        const int e = static_cast<int>(brep.m_E.size());
        brep.m_C3.push_back(new ON_LineCurve(ON_3dPoint(v0, 0, 0), ON_3dPoint(v1, 1, 0)));
        ON_BrepEdge edge;
        edge.m_c3i = e;
        edge.m_vi[0] = v0;
        edge.m_vi[1] = v1;
        brep.m_E.push_back(edge);
    }
    // A loop of trims on the given edges (-1: a singular trim); trims on edges 0-3 lie on the domain's sides
    // when `sides` is given.
    void addLoop(const int* sides, int count, const std::vector<int>& edges)
    {
        ON_BrepLoop loop;
        for (int k = 0; k < count; ++k) {
            // Taken before the push, so it is the index of both the new trim and its new 2-D
            // curve.
            const int t = static_cast<int>(brep.m_T.size());
            // The curve starts at x = 0.1 * t, which lets a test recognise it by its start point:
            // curve 3 starts at 0.3.
            brep.m_C2.push_back(new ON_LineCurve(ON_3dPoint(0.1 * t, 0, 0), ON_3dPoint(0.1 * t + 0.1, 0, 0)));
            ON_BrepTrim trim;
            trim.m_c2i = t;
            trim.m_ei = edges[k];
            // A singular trim has no edge to take its ends from, so vertex 7 stands at both.
            trim.m_vi[0] = edges[k] < 0 ? 7 : brep.m_E[edges[k]].m_vi[0];
            trim.m_vi[1] = edges[k] < 0 ? 7 : brep.m_E[edges[k]].m_vi[1];
            trim.m_type = edges[k] < 0 ? ON_BrepTrim::singular : ON_BrepTrim::boundary;
            // Alternates along the loop so that both values of the flag occur and a constant
            // result would be noticed.
            trim.m_bRev3d = k % 2 == 1;
            if (sides) trim.m_iso = static_cast<ON_Surface::ISO>(ON_Surface::W_iso + sides[k]);
            // Keeps the edge's list of trims in step with the trims' edge indices. Edge 6 ends up
            // with trims 6, 7 and 8, and edge 5 with 5 and 10; the singular trim is entered
            // nowhere.
            if (edges[k] >= 0) brep.m_E[edges[k]].m_ti.push_back(t);
            brep.m_T.push_back(trim);
            loop.m_ti.push_back(t);
        }
        brep.m_L.push_back(loop);
    }
};

// The brep and face lists of a conversion, released when the test ends.
struct OwnedBreps {
    Ring* breps = nullptr;
    Ring* faces = nullptr;
    ~OwnedBreps()
    {
        // This list borrows its faces: the same records hang in each brep's own face list. Just
        // the ring is released here, and the records go with the breps.
        LSTDestroy(&faces);
        NLIBFreeBrepList(&breps);
    }
};

TEST(HostBreps, RecordsFollowTheHostIndices)
{
    OwnedStack stack;
    HostBrep host;
    OwnedBreps out;
    ASSERT_EQ(ONCONVAddBrep(&host.brep, nullptr, &out.breps, &out.faces, stack), KRT_OK);
    ASSERT_EQ(LSTCount(out.breps), 1);
    const NlibBrep* brep = *static_cast<NlibBrep**>(LSTGetAt(out.breps, 0));
    const auto vertices = recordsIn<NlibVertex>(brep->vertices);
    const auto edges = recordsIn<NlibEdge>(brep->edges);
    const auto trims = recordsIn<NlibTrim>(brep->trims);
    const auto loops = recordsIn<NlibLoop>(brep->loops);
    const auto parcurves = recordsIn<KdrCurve>(brep->parcurves);
    const auto edgecurves = recordsIn<KdrCurve>(brep->edgecurves);
    const auto surfaces = recordsIn<KdrSurface>(brep->surfaces);
    ASSERT_EQ(vertices.size(), 8u);
    ASSERT_EQ(edges.size(), 7u);
    // The loops bring 4 + 1 + 1 + 5 = 11 trims, each with a 2-D curve of its own.
    ASSERT_EQ(trims.size(), 11u);
    ASSERT_EQ(loops.size(), 4u);
    ASSERT_EQ(parcurves.size(), 11u);
    ASSERT_EQ(edgecurves.size(), 7u);
    ASSERT_EQ(surfaces.size(), 2u);
    EXPECT_EQ(vertices[5]->x, 5.0);
    EXPECT_EQ(vertices[5]->y, 1.0);
    for (size_t t = 0; t < trims.size(); ++t) {
        const ON_BrepTrim& h = host.brep.m_T[t];
        // Compared by address, so the trim has to refer to the very record in the brep's list and
        // not to an equal copy.
        EXPECT_EQ(trims[t]->paramCurve, parcurves[h.m_c2i]) << t;
        EXPECT_EQ(trims[t]->edge, h.m_ei < 0 ? nullptr : edges[h.m_ei]) << t;
        EXPECT_EQ(trims[t]->startVertex, vertices[h.m_vi[0]]) << t;
        EXPECT_EQ(trims[t]->type, h.m_type) << t;
        EXPECT_EQ(trims[t]->reversed, h.m_bRev3d ? 1 : 0) << t;
    }
    EXPECT_EQ(trims[9]->edge, nullptr) << "the singular trim has no edge";
    for (size_t e = 0; e < edges.size(); ++e) {
        EXPECT_EQ(edges[e]->curve, edgecurves[e]);
        EXPECT_EQ(edges[e]->endVertex, vertices[host.brep.m_E[e].m_vi[1]]);
        const auto users = recordsIn<NlibTrim>(edges[e]->trims);
        ASSERT_EQ(users.size(), host.brep.m_E[e].m_ti.size()) << e;
        // The order within the edge counts as well, not just which trims use it.
        for (size_t k = 0; k < users.size(); ++k) EXPECT_EQ(users[k], trims[host.brep.m_E[e].m_ti[k]]);
    }
    // Three consecutive trims on edge 6, a trim without an edge, then edge 5: edges 6 and 5, once each.
    EXPECT_EQ(recordsIn<NlibEdge>(loops[3]->edges), (std::vector<NlibEdge*>{edges[6], edges[5]}));
    // Unlike the loop's edge list, its trim list drops nothing: the repeated trims and the
    // singular one are all there.
    EXPECT_EQ(recordsIn<NlibTrim>(loops[3]->trims).size(), 5u);
    for (int t = 6; t <= 10; ++t) EXPECT_EQ(trims[t]->loop, loops[3]);

    // Faces: in order in both lists; the outer loop holds the two holes in order, the holes hold nothing.
    const auto faces = recordsIn<NlibFace>(brep->faces);
    ASSERT_EQ(faces.size(), 2u);
    // The output list holds the same face pointers as the brep, in the same order.
    EXPECT_EQ(recordsIn<NlibFace>(out.faces), faces);
    const auto faceLoops = recordsIn<NlibLoop>(faces[0]->loops);
    ASSERT_EQ(faceLoops, (std::vector<NlibLoop*>{loops[0], loops[1], loops[2]}));
    ASSERT_NE(loops[0]->islands, nullptr);
    EXPECT_EQ(loops[0]->islands, loops[1]);
    EXPECT_EQ(loops[1]->next, loops[2]);
    EXPECT_EQ(loops[2]->next, loops[1]) << "a ring of the two holes";
    EXPECT_EQ(loops[1]->islands, nullptr);
    EXPECT_EQ(loops[2]->islands, nullptr);
    EXPECT_EQ(faces[0]->surface, surfaces[0]);
    EXPECT_EQ(faces[1]->surface, surfaces[1]);
    EXPECT_EQ(faces[0]->owner, brep);
    EXPECT_EQ(faces[0]->untrimmed, 0) << "it has holes";
    EXPECT_EQ(faces[0]->material.shininess, 128);
}

TEST(HostBreps, UntrimmedFacesAndSecondBreps)
{
    OwnedStack stack;
    HostBrep host;
    host.brep.m_F[0].m_li = {0}; // the outer loop alone runs along the four sides
    // The former holes become the outer loops of faces of their own. Having been taken out of face
    // 0 first, each loop still belongs to one face, which the conversion demands.
    host.brep.m_F.push_back(ON_BrepFace{{1}, 0});
    host.brep.m_F.push_back(ON_BrepFace{{2}, 0});
    OwnedBreps out;
    ASSERT_EQ(ONCONVAddBrep(&host.brep, nullptr, &out.breps, &out.faces, stack), KRT_OK);
    ASSERT_EQ(ONCONVAddBrep(&host.brep, nullptr, &out.breps, &out.faces, stack), KRT_OK);
    EXPECT_EQ(LSTCount(out.breps), 2);
    const auto faces = recordsIn<NlibFace>(out.faces);
    // The host now has four faces, and converting it twice into the same lists appends four more.
    ASSERT_EQ(faces.size(), 8u);
    EXPECT_EQ(faces[0]->untrimmed, 1);
    // Its loop was made without sides, so nothing says it follows the edge of the domain.
    EXPECT_EQ(faces[1]->untrimmed, 0);
    // Index 4 is the first face of the second conversion, which has a brep record of its own even
    // though the host is the same.
    EXPECT_NE(faces[0]->owner, faces[4]->owner) << "the second brep's faces follow the first's";
    EXPECT_EQ(ONCONVBrepFaceCount(&host.brep), 4);
    EXPECT_EQ(ONCONVBrepFaceCount(nullptr), 0);
}

TEST(HostBreps, PositionsStayAlignedPastGeometryWithoutANurbsForm)
{
    OwnedStack stack;
    HostBrep host;
    // Surface 0 has no NURBS form, 2-D curve 2 is missing and 3-D curve 1 is a poly-curve of no segments.
    delete host.brep.m_S[0];
    host.brep.m_S[0] = new FormlessSurface;
    delete host.brep.m_C2[2];
    // A null entry in the host's array is allowed and keeps its place, just like geometry that has
    // no form.
    host.brep.m_C2[2] = nullptr;
    delete host.brep.m_C3[1];
    host.brep.m_C3[1] = new ON_PolyCurve;
    OwnedBreps out;
    ASSERT_EQ(ONCONVAddBrep(&host.brep, nullptr, &out.breps, &out.faces, stack), KRT_OK);
    const NlibBrep* brep = *static_cast<NlibBrep**>(LSTGetAt(out.breps, 0));
    const auto surfaces = recordsIn<KdrSurface>(brep->surfaces);
    const auto parcurves = recordsIn<KdrCurve>(brep->parcurves);
    const auto edgecurves = recordsIn<KdrCurve>(brep->edgecurves);
    // Still two slots: the one without a form stays as a null entry. This differs from
    // ONCONVAddSurface, which adds nothing in that case.
    ASSERT_EQ(surfaces.size(), 2u);
    EXPECT_EQ(surfaces[0], nullptr);
    EXPECT_EQ(surfaces[1]->rational, 1) << "the weighted patch keeps position 1";
    ASSERT_EQ(parcurves.size(), 11u);
    EXPECT_EQ(parcurves[2], nullptr);
    EXPECT_EQ(edgecurves[1], nullptr);
    const auto faces = recordsIn<NlibFace>(brep->faces);
    // The face itself is kept with a null surface, so code that uses a face must expect that.
    EXPECT_EQ(faces[0]->surface, nullptr);
    EXPECT_EQ(faces[1]->surface, surfaces[1]);
    const auto trims = recordsIn<NlibTrim>(brep->trims);
    // Had the missing curve 2 been dropped, index 3 would now lead to the record of curve 4.
    EXPECT_EQ(trims[3]->paramCurve, parcurves[3]);
    EXPECT_NEAR(nlib_test::at(trims[3]->paramCurve->curve, 0.0).x, 0.3, 1e-15) << "trim 3 holds curve 3's record";
}

TEST(HostBreps, BadIndicesAreRefusedWithNothingLeft)
{
    // Each row spoils one index of a good brep, mostly with the first value past the end: there
    // are 7 edges, 8 vertices, 11 trims, 4 loops and 2 surfaces. For a trim's edge -2 is used
    // because -1 is legal there and marks a singular trim, while for vertices and loop trims -1 is
    // refused.
    struct Case {
        const char* name;
        void (*spoil)(ON_Brep&);
    } cases[] = {
        {"edge curve", [](ON_Brep& b) { b.m_E[2].m_c3i = 7; }},
        {"edge vertex", [](ON_Brep& b) { b.m_E[0].m_vi[1] = -1; }},
        {"edge trim", [](ON_Brep& b) { b.m_E[4].m_ti.push_back(11); }},
        {"trim curve", [](ON_Brep& b) { b.m_T[1].m_c2i = 11; }},
        {"trim edge", [](ON_Brep& b) { b.m_T[1].m_ei = -2; }},
        {"trim vertex", [](ON_Brep& b) { b.m_T[1].m_vi[0] = 8; }},
        {"loop trim", [](ON_Brep& b) { b.m_L[2].m_ti.push_back(-1); }},
        {"face loop", [](ON_Brep& b) { b.m_F[1].m_li = {4}; }},
        {"face surface", [](ON_Brep& b) { b.m_F[1].m_si = 2; }},
        {"loop in two faces",
         [](ON_Brep& b) {
             // Loop 1 is already a hole of face 0. A loop record has one next pointer for its ring
             // of holes, so it cannot take part in two faces.
             b.m_F[1].m_li = {3, 1};
         }},
        {"loop twice in a face",
         [](ON_Brep& b) {
             // The same conflict inside a single face: loop 0 would be both the outer loop and one
             // of its own holes.
             b.m_F[0].m_li = {0, 1, 0};
         }},
    };
    for (const Case& c : cases) {
        // A new stack for each row, so the block count below belongs to this one conversion.
        OwnedStack stack;
        HostBrep host;
        c.spoil(host.brep);
        OwnedBreps out;
        EXPECT_EQ(ONCONVAddBrep(&host.brep, nullptr, &out.breps, &out.faces, stack), KRT_ERR_ARG) << c.name;
        EXPECT_EQ(out.breps, nullptr) << c.name;
        EXPECT_EQ(out.faces, nullptr) << c.name;
        EXPECT_EQ(stack.Blocks(), 0) << c.name << ": refused before any NLib work";
    }
    OwnedBreps out;
    // The stack is null too, yet the answer is KRT_ERR_EMPTY: the missing brep is noticed first.
    EXPECT_EQ(ONCONVAddBrep(nullptr, nullptr, &out.breps, &out.faces, nullptr), KRT_ERR_EMPTY);
}

TEST(HostBreps, FaceLoopsRefusesLoopsAlreadyPlaced)
{
    OwnedStack stack;
    HostBrep host;
    NlibBrep brep{};
    // Converts the brep's records without building its faces, so all loops are still free to be
    // placed when ONCONVFaceLoops is called below.
    ASSERT_EQ(ONCONVBrepToNlib(&host.brep, &brep, stack), KRT_OK);
    NlibFace* first = nullptr;
    NlibFace* second = nullptr;
    ASSERT_EQ(NLIBCreateFace(&first), KRT_OK);
    ASSERT_EQ(NLIBCreateFace(&second), KRT_OK);
    EXPECT_EQ(ONCONVFaceLoops(&host.brep.m_F[0], 0, &brep, first), KRT_OK);
    EXPECT_EQ(LSTCount(first->loops), 3);
    EXPECT_EQ(ONCONVFaceLoops(&host.brep.m_F[0], 1, &brep, second), KRT_ERR_ARG) << "its loops are in a face";
    // Loop 3 itself is still free here; the call is refused because of what the face already
    // holds.
    EXPECT_EQ(ONCONVFaceLoops(&host.brep.m_F[1], 1, &brep, first), KRT_ERR_ARG) << "the face has loops";
    // The faces are not in the brep's list: free them here.
    LSTDestroy(&first->loops);
    // The rings go before the face records that point to them. The loops in them belong to the
    // brep and are released with it.
    LSTDestroy(&second->loops);
    std::free(first);
    std::free(second);
    // NLIBFreeBrep takes a heap record, which the local variable is not. The shallow copy hands
    // all lists over to it, so the local brep must not be used or released afterwards.
    NlibBrep* owned = static_cast<NlibBrep*>(std::calloc(1, sizeof(NlibBrep)));
    *owned = brep;
    NLIBFreeBrep(owned);
}

} // namespace
