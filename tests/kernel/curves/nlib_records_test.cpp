// Records over NLib data: release of compounds and breps (the sanitizer
// checks that every record is freed exactly once and nothing borrowed is),
// face materials, and scaling.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "kernel/curves/nlib_records.h"
#include "kernel/foundation/status.h"
#include "platform/nlib/nlib.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// A stack for the NLib data of a test, released at its end.
struct TestStack {
    NlibStack stack{};
    // The stack has to be set up here before S_getcus, S_getc2d or S_getsus draws from it. A test
    // declares its TestStack first, so the NLib data outlives the records that point at it.
    TestStack() { N_inurbs(&stack); }
    ~TestStack() { N_enurbs(&stack); }
};

// A degree-1 NLib curve from a to b on the stack.
NlibCurve* segment(NlibStack* stack, NlibPoint a, NlibPoint b)
{
    // Weight 1 makes the homogeneous coordinates equal to the plain ones. With highest point index
    // 1 and degree 1 the highest knot index is 1 + 1 + 1 = 3, which the four knots 0, 0, 1, 1
    // fill, so the curve runs from a at 0 to b at 1.
    const NlibHPoint Pw[] = {{a.x, a.y, a.z, 1}, {b.x, b.y, b.z, 1}};
    const double U[] = {0, 0, 1, 1};
    NlibCurve* curve = S_getcus(stack);
    EXPECT_EQ(U_makcu2(curve, Pw, 1, 1, U, 3, stack), NLIB_OK);
    return curve;
}

// calloc zeroes the record, so lists, traces and pointers that a test does not set read as null.
// The NLIBFree call that later receives the record, or a list holding it, takes it over.
template <typename T>
T* record()
{
    return static_cast<T*>(std::calloc(1, sizeof(T)));
}

// A ring of record pointers.
template <typename T>
Ring* listOf(std::vector<T*> records)
{
    // The elements are the pointers themselves, hence the size of T* and the address of r. An
    // empty vector still gives a ring, one without elements, which is not the same as a null list.
    Ring* ring = nullptr;
    EXPECT_EQ(LSTCreate(sizeof(T*), &ring), KRT_OK);
    for (T* r : records) LSTAppend(ring, &r);
    return ring;
}

KdrCurve* plainCurve(NlibCurve* curve)
{
    KdrCurve* c = record<KdrCurve>();
    c->curve = curve;
    return c;
}

// Leaves curve null and hangs the pieces under subcurves. The pieces then go with the compound and
// must not be freed on their own.
KdrCurve* compound(std::vector<KdrCurve*> pieces)
{
    KdrCurve* c = record<KdrCurve>();
    c->subcurves = listOf(pieces);
    return c;
}

TEST(NlibRecordsFree, CompoundsAreFreedDepthFirstWithTheirTraces)
{
    TestStack s;
    int host = 0; // a borrowed source: freeing it would be caught
    KdrCurve* leaf = plainCurve(segment(&s.stack, {0, 0, 0}, {1, 0, 0}));
    leaf->uvTrace = makeTrace({{0, 0, 0}, {1, 0, 0}});
    leaf->xyzTrace = makeTrace({{0, 0, 0}, {1, 1, 1}});
    leaf->source = &host;
    KdrCurve* inner = compound({leaf, plainCurve(segment(&s.stack, {1, 0, 0}, {2, 0, 0}))});
    KdrCurve* wrapper = compound({inner});
    wrapper->source = &host;
    KdrCurve* emptyCompound = compound({});
    // The leaf lies three steps below top, next to a compound without pieces and a null entry, so
    // one call meets nesting, emptiness and null together.
    KdrCurve* top = compound({wrapper, emptyCompound, nullptr});
    NLIBFreeCurve(top);
    NLIBFreeCurve(nullptr);
    // The NLib curves stay on the stack, which still evaluates them until it is released.
    EXPECT_NE(s.stack.lists[NLIB_CHAIN_CURVES], nullptr);
}

TEST(NlibRecordsFree, BrepWithEveryListAndPartlyFilledBreps)
{
    TestStack s;
    // Builds a brep whose records are reachable by more than one route: the surface, vertices,
    // curves, trims, edges and loops hang both in the brep's lists and under other records.
    // Freeing has to go by the brep's lists, or a shared record would be freed twice.
    auto fullBrep = [&s]() {
        NlibBrep* brep = record<NlibBrep>();
        KdrSurface* surface = record<KdrSurface>();
        NlibVertex* v0 = record<NlibVertex>();
        NlibVertex* v1 = record<NlibVertex>();
        KdrCurve* edgeCurve = compound({compound({plainCurve(segment(&s.stack, {0, 0, 0}, {1, 0, 0}))})});
        KdrCurve* parCurve = plainCurve(segment(&s.stack, {0, 0, 0}, {1, 0, 0}));
        parCurve->uvTrace = makeTrace({{0, 0, 0}, {1, 0, 0}});
        NlibTrim* t0 = record<NlibTrim>();
        NlibTrim* t1 = record<NlibTrim>();
        NlibEdge* edge = record<NlibEdge>();
        NlibLoop* loop = record<NlibLoop>();
        NlibLoop* hole = record<NlibLoop>();
        NlibFace* face = nullptr;
        EXPECT_EQ(NLIBCreateFace(&face), KRT_OK);
        *edge = {edgeCurve, v0, v1, listOf<NlibTrim>({t0, t1})};
        *t0 = {1, 0, parCurve, edge, v0, v1, loop};
        *t1 = {1, 1, parCurve, edge, v1, v0, hole};
        loop->next = loop->prev = loop;
        hole->next = hole->prev = hole;
        // The hole becomes an island of the outer loop and also stands in brep->loops and
        // face->loops.
        LSTNodeAppend(hole, &loop->islands);
        loop->trims = listOf<NlibTrim>({t0});
        loop->edges = listOf<NlibEdge>({edge});
        hole->trims = listOf<NlibTrim>({t1});
        face->surface = surface;
        face->loops = listOf<NlibLoop>({loop, hole});
        face->owner = brep;
        face->mesh = reinterpret_cast<Mesh*>(&s); // borrowed: never freed with the face
        brep->surfaces = listOf<KdrSurface>({surface});
        brep->vertices = listOf<NlibVertex>({v0, v1});
        brep->edgecurves = listOf<KdrCurve>({edgeCurve});
        brep->parcurves = listOf<KdrCurve>({parCurve});
        brep->trims = listOf<NlibTrim>({t0, t1});
        brep->edges = listOf<NlibEdge>({edge});
        brep->loops = listOf<NlibLoop>({loop, hole});
        brep->faces = listOf<NlibFace>({face});
        return brep;
    };
    EXPECT_EQ(NLIBFreeBrep(fullBrep()), KRT_OK);

    // A conversion that stopped half-way: some lists never made.
    NlibBrep* half = fullBrep();
    // Both rings are kept aside so that their records can be released later. By then the trims,
    // edges, vertices and surface they point at are gone with half, so that second release may
    // free the rings owned by the loops and the face but must not follow those pointers.
    Ring* loops = half->loops;
    Ring* faces = half->faces;
    half->loops = nullptr;
    half->faces = nullptr;
    EXPECT_EQ(NLIBFreeBrep(half), KRT_OK);
    // Those lists' records are freed here as a caller that kept them would.
    NlibBrep* holder = record<NlibBrep>();
    holder->loops = loops;
    holder->faces = faces;
    EXPECT_EQ(NLIBFreeBrep(holder), KRT_OK);
    EXPECT_EQ(NLIBFreeBrep(nullptr), KRT_OK);

    // An empty brep stands between two full ones. Freeing the list also clears the caller's
    // pointer, so the repeated call finds null.
    Ring* list = listOf<NlibBrep>({fullBrep(), record<NlibBrep>(), fullBrep()});
    EXPECT_EQ(NLIBFreeBrepList(&list), KRT_OK);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(NLIBFreeBrepList(&list), KRT_OK);
    EXPECT_EQ(NLIBFreeBrepList(nullptr), KRT_OK);
}

TEST(NlibFaceMaterial, DefaultsAndLimits)
{
    NlibFace* face = nullptr;
    ASSERT_EQ(NLIBCreateFace(&face), KRT_OK);
    const FaceMaterial& m = face->material;
    EXPECT_EQ(m.colour.red, 255);
    EXPECT_EQ(m.colour.green, 0);
    EXPECT_EQ(m.colour.blue, 0);
    for (const ColorRGBA& c : m.colours) {
        EXPECT_EQ(c.red, 1.0);
        EXPECT_EQ(c.alpha, 1.0);
    }
    EXPECT_EQ(m.shininess, 128);
    EXPECT_EQ(m.level, 1.0);
    EXPECT_EQ(face->untrimmed, 0);
    EXPECT_EQ(face->mesh, nullptr);
    std::free(face);

    const double colours[4][4] = {{0.1, 0.2, 0.3, 0.4}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 0.5}};
    struct Case {
        int shininess;
        double level;
        int storedShininess;
        double storedLevel;
    };
    // Shininess is brought into 1 to 128 and level into 0 to 1: 0 and -0.5 become 1 and 0.0, 500
    // and 2.0 become 128 and 1.0. The last two cases lie inside or on the limits and stay as they
    // are.
    const Case cases[] = {{0, -0.5, 1, 0.0}, {500, 2.0, 128, 1.0}, {64, 0.25, 64, 0.25}, {1, 0.0, 1, 0.0}};
    for (const Case& c : cases) {
        FaceMaterial material{};
        NLIBSetFaceMaterial(10, 20, 30, colours, c.shininess, c.level, &material);
        EXPECT_EQ(material.shininess, c.storedShininess);
        EXPECT_EQ(material.level, c.storedLevel);
        EXPECT_EQ(material.colour.green, 20);
        EXPECT_EQ(material.colours[0].blue, 0.3);
        EXPECT_EQ(material.colours[3].alpha, 0.5);
    }
}

NlibPoint evaluate(const NlibCurve* curve, double t)
{
    NlibPoint p{};
    EXPECT_EQ(N_curevn(curve, t, 1, &p), NLIB_OK);
    return p;
}

TEST(NlibRecordsScale, BrepGeometryScalesParameterCurvesStay)
{
    TestStack s;
    NlibBrep brep{};
    NlibCurve* edgePiece = segment(&s.stack, {1, 2, 3}, {2, 2, 3});
    // This curve lies in the surface's parameter plane, not in space, so scaling it would move it
    // to another place on the surface.
    NlibCurve* param = segment(&s.stack, {0.25, 0.5, 0}, {0.75, 0.5, 0});
    NlibHPoint** net = S_getc2d(1, 1, &s.stack);
    for (int i = 0; i <= 1; ++i)
        for (int j = 0; j <= 1; ++j) net[i][j] = {double(i), double(j), 1.0, 1.0};
    const double U[] = {0, 0, 1, 1};
    NlibSurface* nsurface = S_getsus(&s.stack);
    ASSERT_EQ(U_maksu2(nsurface, net, 1, 1, 1, 1, U, U, 3, 3, &s.stack), NLIB_OK);
    KdrSurface* surface = record<KdrSurface>();
    surface->surface = nsurface;
    NlibVertex* vertex = record<NlibVertex>();
    *vertex = {1, -2, 3};
    brep.surfaces = listOf<KdrSurface>({surface});
    brep.vertices = listOf<NlibVertex>({vertex});
    // The edge curve sits inside a compound, so scaling has to descend to the piece to reach its
    // NLib curve.
    brep.edgecurves = listOf<KdrCurve>({compound({plainCurve(edgePiece)})});
    brep.parcurves = listOf<KdrCurve>({plainCurve(param)});

    NLIBScaleBrep(2.0, &brep);
    // The end point (2, 2, 3) doubles to (4, 4, 6) and the surface corner (1, 1, 1) below to (2,
    // 2, 2). Doubling loses no bits, so exact comparison works.
    EXPECT_EQ(evaluate(edgePiece, 1.0).x, 4.0);
    EXPECT_EQ(evaluate(edgePiece, 1.0).z, 6.0);
    EXPECT_EQ(evaluate(param, 1.0).x, 0.75);
    EXPECT_EQ(vertex->y, -4.0);
    NlibPoint corner{};
    ASSERT_EQ(N_surevn(nsurface, 1.0, 1.0, 1, 2, &corner), NLIB_OK);
    EXPECT_EQ(corner.x, 2.0);
    EXPECT_EQ(corner.z, 2.0);

    // A compound scales its pieces; a record without geometry is left alone.
    KdrCurve nothing{};
    EXPECT_EQ(NLIBScaleCurve(3.0, &nothing), KRT_OK);
    EXPECT_EQ(NLIBScaleCurve(3.0, nullptr), KRT_OK);
    EXPECT_EQ(NLIBScaleSurface(3.0, nullptr), KRT_OK);
    NLIBScaleVertex(3.0, nullptr);
    NLIBScaleBrep(3.0, nullptr);
    // brep itself is a local, while NLIBFreeBrep also frees the record it is given. The heap copy
    // takes over the lists, and the pointers left in brep must not be used after the release.
    NlibBrep* owned = record<NlibBrep>();
    *owned = brep;
    EXPECT_EQ(NLIBFreeBrep(owned), KRT_OK);
}

} // namespace
