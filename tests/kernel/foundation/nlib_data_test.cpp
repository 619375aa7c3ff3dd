// NLib stacks as the kernel holds them, curves from kernel arrays, knot
// tolerances and the domain snap.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "kernel/foundation/nlib_data.h"
#include "kernel/foundation/status.h"
#include "platform/nlib/nlib.h"

namespace {

// A stack made by NLIBCreateStack, released and freed at the end of the test.
struct KernelStack {
    // Owns both the blocks on the stack and the header itself.
    NlibStack* stack = nullptr;
    KernelStack() { EXPECT_EQ(NLIBCreateStack(&stack), KRT_OK); }
    ~KernelStack()
    {
        // The blocks go first because releasing them reads the header that the next line frees. A
        // test may already have released the stack, so a second release has to find empty chains.
        NLIBReleaseStack(stack);
        std::free(stack);
    }
    int Blocks() const
    {
        // Follows each chain by hand, so the count doesn't depend on NLIBWalkStack, which is
        // itself under test.
        int count = 0;
        for (NlibAllocNode* head : stack->lists)
            for (; head; head = head->next) ++count;
        return count;
    }
};

// A curve header on the heap over data on the stack, freed at the end of the test.
struct FormulatedCurve {
    // Only the header is freed here; the knots and polygon it points to belong to the stack passed
    // to NLIBFormulateNlibCurve. It stays null when the call hands nothing out, and freeing null
    // does nothing.
    NlibCurve* curve = nullptr;
    ~FormulatedCurve() { std::free(curve); }
};

TEST(NlibStacks, MergeMovesEveryBlockAndReleaseFreesThemOnce)
{
    KernelStack source, destination;
    ASSERT_NE(S_getr1d(3, source.stack), nullptr);
    ASSERT_NE(S_getc1d(1, source.stack), nullptr);
    ASSERT_NE(S_getr1d(2, destination.stack), nullptr);
    // With either stack null the merge must do nothing, so the counts stay at 2 and 1 before the
    // real merge brings them to 0 and 3.
    NLIBMergeStacks(source.stack, nullptr);
    NLIBMergeStacks(nullptr, destination.stack);
    EXPECT_EQ(source.Blocks(), 2);
    EXPECT_EQ(destination.Blocks(), 1);

    NLIBMergeStacks(source.stack, destination.stack);
    EXPECT_EQ(source.Blocks(), 0);
    EXPECT_EQ(destination.Blocks(), 3);
    EXPECT_EQ(NLIBReleaseStack(source.stack), KRT_OK); // releases nothing: the blocks moved
    EXPECT_EQ(destination.Blocks(), 3);
    EXPECT_EQ(NLIBReleaseStack(destination.stack), KRT_OK);
    EXPECT_EQ(destination.Blocks(), 0);
    EXPECT_EQ(NLIBReleaseStack(nullptr), KRT_OK);
}

TEST(NlibStacks, WalkEndsOnTheLastBlockOfTheLastChain)
{
    KernelStack s;
    EXPECT_EQ(NLIBWalkStack(s.stack), nullptr);
    EXPECT_EQ(NLIBWalkStack(nullptr), nullptr);
    // The first block is allocated only to put two blocks in chain 0, so that the walk has to pass
    // a longer chain before it reaches the curve record.
    double* first = S_getr1d(0, s.stack);  // chain 0
    S_getr1d(0, s.stack);                  // chain 0, now its head
    NlibCurve* record = S_getcus(s.stack); // the curve chain, after chain 0
    ASSERT_NE(first, nullptr);
    ASSERT_NE(record, nullptr);
    // A block's data starts right after its node, so the node pointer plus one is the address that
    // the allocation returned. That identifies the node the walk ended on.
    EXPECT_EQ(NLIBWalkStack(s.stack) + 1, static_cast<void*>(record));
    // The surface chain lies after the curve chain, so one surface record is enough to move the
    // end of the walk away from the curve.
    S_getsus(s.stack);
    EXPECT_NE(NLIBWalkStack(s.stack) + 1, static_cast<void*>(record));
}

TEST(NlibStacks, GlobalStackIsPreparedOnceAndReleased)
{
    // This holds only if no earlier test in the same process left the global stack prepared.
    EXPECT_EQ(NLIBGetGlobalStack(), nullptr);
    NLIBInitGlobalStack();
    NlibStack* global = NLIBGetGlobalStack();
    ASSERT_NE(global, nullptr);
    ASSERT_NE(S_getr1d(10, global), nullptr);
    NLIBInitGlobalStack(); // already prepared: the block stays
    EXPECT_NE(global->lists[NLIB_CHAIN_DOUBLES], nullptr);
    NLIBEndGlobalStack();
    EXPECT_EQ(NLIBGetGlobalStack(), nullptr);
    NLIBEndGlobalStack(); // not prepared: nothing
    // Reads through the pointer kept from before the end: the getter now gives null, but the chain
    // heads can still be inspected and must have been cleared.
    EXPECT_EQ(global->lists[NLIB_CHAIN_DOUBLES], nullptr);
}

TEST(NlibFormulate, PlainAndWeightedCurves)
{
    KernelStack s;
    // Degree 2 with three control points needs 3 + 2 + 1 = 6 knots, the count passed below.
    const double knots[] = {0, 0, 0, 1, 1, 1};
    const Point3 points[] = {{0, 0, 0}, {1, 1, 2}, {2, 0, 0}};
    FormulatedCurve plain;
    ASSERT_EQ(NLIBFormulateNlibCurve(s.stack, 2, 6, knots, 3, points, nullptr, &plain.curve), KRT_OK);
    ASSERT_NE(plain.curve, nullptr);
    for (int i = 0; i < 3; ++i) {
        // Without weights each control point gets w = 1, so its stored coordinates equal the given
        // ones.
        EXPECT_EQ(plain.curve->polygon->Pw[i].w, 1.0);
        EXPECT_EQ(plain.curve->polygon->Pw[i].y, points[i].y);
    }
    const double weights[] = {1.0, 0.5, 2.0};
    FormulatedCurve rational;
    ASSERT_EQ(NLIBFormulateNlibCurve(s.stack, 2, 6, knots, 3, points, weights, &rational.curve), KRT_OK);
    const NlibHPoint& middle = rational.curve->polygon->Pw[1];
    // Control points are stored multiplied by their weight: the middle point has z = 2 and weight
    // 0.5, so the stored z is 1.
    EXPECT_EQ(middle.w, 0.5);
    EXPECT_EQ(middle.z, 1.0); // the weighted coordinate
    NlibPoint end{};
    ASSERT_EQ(N_curevn(rational.curve, 1.0, 1, &end), NLIB_OK);
    // Evaluation divides the weight out again. The last point is stored with x = 2 * 2 = 4 and w =
    // 2, and the curve ends at x = 2.
    EXPECT_EQ(end.x, 2.0);
}

TEST(NlibFormulate, RefusalsHandNothingOut)
{
    KernelStack s;
    const double knots[] = {0, 0, 0, 1, 1, 1};
    const double decreasing[] = {0, 0, 1, 0.5, 1, 1};
    const Point3 points[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
    const double badWeights[] = {1.0, -1.0, 1.0};
    // A marker address that is never dereferenced; it shows that no refusal writes the output, not
    // even with null.
    NlibCurve* out = reinterpret_cast<NlibCurve*>(0x1);
    // Five knots can't serve three points of degree 2, which need six. The knots and points
    // themselves are valid, so only the count can cause this refusal.
    EXPECT_EQ(NLIBFormulateNlibCurve(s.stack, 2, 5, knots, 3, points, nullptr, &out), KRT_ERR_NLIB);
    EXPECT_EQ(NLIBFormulateNlibCurve(s.stack, 2, 6, decreasing, 3, points, nullptr, &out), KRT_ERR_NLIB);
    // The message is read straight after the call it belongs to, before the next refused call can
    // replace it.
    EXPECT_EQ(std::wstring(E_report()), L"NLIBFormulateNlibCurve: knots decrease");
    EXPECT_EQ(NLIBFormulateNlibCurve(s.stack, 2, 6, knots, 3, points, badWeights, &out), KRT_ERR_NLIB);
    // No points at all, like the null stack below, is an argument error; the refusals above are
    // reported as NLib errors.
    EXPECT_EQ(NLIBFormulateNlibCurve(s.stack, 2, 6, knots, 0, points, nullptr, &out), KRT_ERR_ARG);
    EXPECT_EQ(NLIBFormulateNlibCurve(nullptr, 2, 6, knots, 3, points, nullptr, &out), KRT_ERR_ARG);
    EXPECT_EQ(out, reinterpret_cast<NlibCurve*>(0x1));
    // The refused curves' data went back to the stack; the input copies stay until it is released.
    EXPECT_EQ(s.stack->lists[NLIB_CHAIN_POLYGONS], nullptr);
    EXPECT_EQ(s.stack->lists[NLIB_CHAIN_KNOT_VECTORS], nullptr);
}

// ---- Knot tolerances ----

// Expects get(&tol) to give the status and, on success, the tolerance; a failure leaves the output alone.
template <typename Get>
void expectTolerance(Get get, int status, double expected)
{
    // A tolerance can't be negative, so -1 still standing after a failure proves that the output
    // wasn't touched.
    double tol = -1.0;
    EXPECT_EQ(get(&tol), status);
    if (status == KRT_OK) {
        // The margin is relative: for an expected 4e-8 it is 4e-20. A fixed margin of 1e-12 would
        // be as large as the smallest tolerance in the tables.
        EXPECT_NEAR(tol, expected, 1e-12 * expected);
    } else {
        EXPECT_EQ(tol, -1.0);
    }
}

// A curve through points with the given degree and knots, on the stack.
NlibCurve* curveOn(NlibStack* stack, int p, std::vector<double> U, std::vector<NlibHPoint> Pw)
{
    // The header comes from the stack, so the caller must not free it; it goes when the stack is
    // released. U_makcu2 takes highest indices rather than counts: four points and eight knots are
    // passed as 3 and 7.
    NlibCurve* curve = S_getcus(stack);
    EXPECT_EQ(
        U_makcu2(curve, Pw.data(), static_cast<int>(Pw.size()) - 1, p, U.data(), static_cast<int>(U.size()) - 1, stack),
        NLIB_OK);
    return curve;
}

// The first estimate is 1e-7 divided by the largest box extent, times the number of control
// points: 1e-7 / 10 * 4 = 4e-8 for the four points. A knot span that counts lowers it to a tenth
// of the span, so 1e-8 gives 1e-9. For a span of 2e-12 the tenth would be 2e-13, and the floor
// raises it to 1e-12.
TEST(NlibKnotTolerance, CurveTable)
{
    KernelStack s;
    struct Case {
        const char* name;
        NlibCurve* curve;
        int status;
        double tol;
    };
    // Box extent 10 in x; four control points.
    const std::vector<NlibHPoint> four = {{0, 0, 0, 1}, {3, 1, 0, 1}, {6, 1, 0, 1}, {10, 0, 0, 1}};
    // Built by hand with only knots and degree set. The control polygon stays null, so the refusal
    // has to come before the polygon is read.
    NlibCurve shortKnots{};
    NlibKnots two{2, nullptr};
    double twoKnots[] = {0, 0, 1};
    two.U = twoKnots;
    shortKnots.knots = &two;
    shortKnots.degree = 1;
    NlibCurve degreeZero{};
    // The highest index 4 passes for enough knots, which leaves the degree as the reason for
    // refusal. The array behind it holds three values, so the check must come before any later
    // knot is read.
    NlibKnots five{4, twoKnots};
    degreeZero.knots = &five;
    NlibCurve* point = S_getcus(s.stack);
    // Every control point lies at (1, 1, 1), so the extent is 0 and the estimate would divide by
    // it.
    N_curpoi({1, 1, 1}, 2, 2, point, s.stack);
    const Case cases[] = {
        {"long spans keep the first estimate", curveOn(s.stack, 3, {0, 0, 0, 0, 1, 1, 1, 1}, four), KRT_OK, 4e-8},
        {"a short span lowers it to a tenth", curveOn(s.stack, 2, {0, 0, 0, 1e-8, 1, 1, 1}, four), KRT_OK, 1e-9},
        {"a span of 1e-12 does not count", curveOn(s.stack, 2, {0, 0, 0, 1e-12, 1, 1, 1}, four), KRT_OK, 4e-8},
        {"never below 1e-12", curveOn(s.stack, 2, {0, 0, 0, 2e-12, 1, 1, 1}, four), KRT_OK, 1e-12},
        {"degree 1, two points (m = 3)", curveOn(s.stack, 1, {0, 0, 1, 1}, {{0, 0, 0, 1}, {0, 5, 0, 1}}), KRT_OK,
         2 * 1e-7 / 5},
        {"m = 2", &shortKnots, KRT_ERR_TOO_FEW, 0},
        {"degree 0", &degreeZero, KRT_ERR_TOO_FEW, 0},
        {"a point has no extent", point, KRT_ERR_DEGENERATE, 0},
        {"no curve", nullptr, KRT_ERR_EMPTY, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lambda binds the row's curve, so one checker serves both the curve and the surface
        // function.
        expectTolerance([&c](double* tol) { return NLIBGetCurveKnotTol(c.curve, tol); }, c.status, c.tol);
    }
}

// A bilinear-by-cubic surface over [0, 1] x [0, 2] with the given v knots (highest index 7), box extent 4 in z.
NlibSurface* surfaceOn(NlibStack* stack, std::vector<double> V)
{
    // The net has 2 by 4 points, i along u and j along v. Only the corner (1, 3) is raised to z =
    // 4; x reaches 0.5 and y 1.5, so z sets the extent.
    NlibHPoint** net = S_getc2d(1, 3, stack);
    for (int i = 0; i <= 1; ++i)
        for (int j = 0; j <= 3; ++j) net[i][j] = {0.5 * i, 0.5 * j, 4.0 * (i == 1 && j == 3), 1.0};
    const double U[] = {0, 0, 1, 1};
    NlibSurface* surface = S_getsus(stack);
    // The arguments are highest indices and degrees: 3 = 1 + 1 + 1 for the u knots and 7 = 3 + 3 +
    // 1 for the v knots. The vector V must therefore hold exactly eight values.
    EXPECT_EQ(U_maksu2(surface, net, 1, 3, 1, 3, U, V.data(), 3, 7, stack), NLIB_OK);
    return surface;
}

TEST(NlibKnotTolerance, SurfaceTable)
{
    // The first estimate is 7.5e-8 for every surface in the table, since only the v knots differ.
    // The short span of 2e-8 lowers it to a tenth, 2e-9.
    KernelStack s;
    // k = ((3 - 1) + (7 - 3)) / 2 = 3 control points on average; E = 4.
    const double first = 1e-7 / 4 * 3;
    struct Case {
        const char* name;
        NlibSurface* surface;
        int status;
        double tol;
    };
    const Case cases[] = {
        {"long spans keep the first estimate", surfaceOn(s.stack, {0, 0, 0, 0, 2, 2, 2, 2}), KRT_OK, first},
        {"a short v span lowers it", surfaceOn(s.stack, {0, 0, 0, 0, 2e-8, 2, 2, 2}), KRT_OK, 2e-9},
        {"a span of exactly 1e-12 is ignored", surfaceOn(s.stack, {0, 0, 0, 0, 1e-12, 2, 2, 2}), KRT_OK, first},
        {"no surface", nullptr, KRT_ERR_EMPTY, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectTolerance([&c](double* tol) { return NLIBGetSurfaceKnotTol(c.surface, tol); }, c.status, c.tol);
    }
    // Every control point in one place.
    NlibHPoint** net = S_getc2d(1, 1, s.stack);
    for (int i = 0; i <= 1; ++i)
        for (int j = 0; j <= 1; ++j) net[i][j] = {2, 2, 2, 1};
    const double U[] = {0, 0, 1, 1};
    NlibSurface collapsed{};
    ASSERT_EQ(U_maksu2(&collapsed, net, 1, 1, 1, 1, U, U, 3, 3, s.stack), NLIB_OK);
    double tol = -1.0;
    EXPECT_EQ(NLIBGetSurfaceKnotTol(&collapsed, &tol), KRT_ERR_DEGENERATE);
    EXPECT_EQ(tol, -1.0);
}

TEST(NlibSnap, ParametersNearOrBeyondTheEdgesMoveOntoThem)
{
    KernelStack s;
    NlibSurface* surface = surfaceOn(s.stack, {0, 0, 0, 0, 2, 2, 2, 2});
    double t = 0.0;
    // The tolerance is taken from the surface itself, 7.5e-8 here, so the cases sit exactly on and
    // just inside the snapping distance whatever that value is.
    ASSERT_EQ(NLIBGetSurfaceKnotTol(surface, &t), KRT_OK);
    struct Case {
        double u, v, snappedU, snappedV;
    };
    const Case cases[] = {
        {t, 1.0, t, 1.0},               // exactly the tolerance inside stays
        {0.5 * t, 1.0, 0.0, 1.0},       // nearer snaps
        {-3.0, 2.0 + 5.0, 0.0, 2.0},    // beyond snaps
        {0.5, 2.0 - 0.5 * t, 0.5, 2.0}, // near the high edge
        {1.0 + 1e-3, 1e-300, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        double u = c.u, v = c.v;
        EXPECT_EQ(NLIBSnapToSurfaceDomain(surface, &u, &v), KRT_OK);
        EXPECT_EQ(u, c.snappedU) << c.u;
        EXPECT_EQ(v, c.snappedV) << c.v;
    }
    // A domain narrower than two tolerances (its one span too short to lower them): the high edge wins.
    NlibSurface* narrow = surfaceOn(s.stack, {0, 0, 0, 0, 1e-12, 1e-12, 1e-12, 1e-12});
    // v = 0 lies on the low edge and also within the tolerance of the high edge at 1e-12, so the
    // result shows which edge prevails. u = 0.3 is far from both of its edges.
    double u = 0.3, v = 0.0;
    EXPECT_EQ(NLIBSnapToSurfaceDomain(narrow, &u, &v), KRT_OK);
    EXPECT_EQ(v, 1e-12);
    u = 0.25;
    v = 0.5;
    EXPECT_EQ(NLIBSnapToSurfaceDomain(nullptr, &u, &v), KRT_ERR_EMPTY);
    // Without a surface there is no domain to snap to, and both parameters must come back
    // unchanged.
    EXPECT_EQ(u, 0.25);
    EXPECT_EQ(v, 0.5);
}

TEST(NlibSurfaceData, CountsOrdersAndPassThrough)
{
    KernelStack s;
    NlibSurface* surface = surfaceOn(s.stack, {0, 0, 0, 0, 2, 2, 2, 2});
    int passU = 0, passV = 0, knotsU = 0, knotsV = 0, orderU = 0, orderV = 0;
    NlibNet* net = nullptr;
    EXPECT_EQ(NLIBGetSurfaceData(surface, &passU, &knotsU, &passV, &knotsV, &net, &orderU, &orderV), KRT_OK);
    // The net handed out is the surface's own, not a copy, so it stays valid only as long as the
    // surface's data does.
    EXPECT_EQ(net, surface->net);
    // Counts are highest index plus one, 3 + 1 and 7 + 1, and the orders below are degree plus
    // one, 1 + 1 and 3 + 1.
    EXPECT_EQ(knotsU, 4);
    EXPECT_EQ(knotsV, 8);
    EXPECT_EQ(orderU, 2);
    EXPECT_EQ(orderV, 4);
    EXPECT_EQ(passU, 2); // U_surpku's control-point counts
    EXPECT_EQ(passV, 4);
    EXPECT_EQ(NLIBGetSurfaceData(nullptr, nullptr, &knotsU, nullptr, &knotsV, &net, &orderU, &orderV), KRT_ERR_EMPTY);
}

} // namespace
