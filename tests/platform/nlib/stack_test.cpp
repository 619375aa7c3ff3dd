// Allocation stacks: every allocator's block lies zero-filled on its own
// chain, bad sizes allocate nothing, a release frees everything, and a
// curve's data can be given back block by block.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>

#include "tests/platform/nlib/nlib_fixture.h"

using namespace nlib_test;

namespace {

// The tests count the blocks on a stack's chains before and after a call and compare the
// difference with what the call has to allocate or release. A table drives the single allocators
// through one common test; the others follow arrays, curves and surfaces from allocation to the
// kill functions. Memory belongs to the NlibStack that allocated it: records merely point at it,
// freeing goes through that stack's chains, and the final release takes whatever is left.
struct AllocCase {
    const char* name;
    int chain;
    size_t bytes; // payload the allocator must provide at least
    std::function<void*(NlibStack*)> allocate;
};

// Size arguments are highest indices, so S_getr1d(3) must hold 4 doubles. A 2D block holds row
// pointers and elements together: S_getr2d(2, 1) needs 3 pointers and 3 * 2 = 6 doubles.
const AllocCase kAllocators[] = {
    {"r1d", NLIB_CHAIN_DOUBLES, 4 * sizeof(double), [](NlibStack* s) { return (void*)S_getr1d(3, s); }},
    {"c1d", NLIB_CHAIN_HPOINTS, 2 * sizeof(NlibHPoint), [](NlibStack* s) { return (void*)S_getc1d(1, s); }},
    {"p1d", NLIB_CHAIN_POINTS, 5 * sizeof(NlibPoint), [](NlibStack* s) { return (void*)S_getp1d(4, s); }},
    {"i1d", NLIB_CHAIN_INTS, 1 * sizeof(int), [](NlibStack* s) { return (void*)S_geti1d(0, s); }},
    {"i1p", NLIB_CHAIN_INT_TABLES, 3 * sizeof(int*), [](NlibStack* s) { return (void*)S_geti1p(2, s); }},
    {"cua", NLIB_CHAIN_CURVE_ARRAYS, 3 * sizeof(void*), [](NlibStack* s) { return (void*)S_getcua(2, s); }},
    {"cub", NLIB_CHAIN_CURVE_TABLES, 3 * sizeof(void*), [](NlibStack* s) { return (void*)S_getcub(2, s); }},
    {"cuc", NLIB_CHAIN_CURVE_TABLES2, 3 * sizeof(void*), [](NlibStack* s) { return (void*)S_getcuc(2, s); }},
    {"r2d", NLIB_CHAIN_DOUBLES_2D, 3 * sizeof(void*) + 6 * sizeof(double),
     [](NlibStack* s) { return (void*)S_getr2d(2, 1, s); }},
    {"p2d", NLIB_CHAIN_POINTS_2D, 2 * sizeof(void*) + 6 * sizeof(NlibPoint),
     [](NlibStack* s) { return (void*)S_getp2d(1, 2, s); }},
    {"c2d", NLIB_CHAIN_HPOINTS_2D, 2 * sizeof(void*) + 4 * sizeof(NlibHPoint),
     [](NlibStack* s) { return (void*)S_getc2d(1, 1, s); }},
    {"cus", NLIB_CHAIN_CURVES, sizeof(NlibCurve), [](NlibStack* s) { return (void*)S_getcus(s); }},
    {"sus", NLIB_CHAIN_SURFACES, sizeof(NlibSurface), [](NlibStack* s) { return (void*)S_getsus(s); }},
};

TEST(NlibStack, EachAllocatorPutsAZeroFilledBlockOnItsChain)
{
    OwnedStack stack;
    for (const AllocCase& c : kAllocators) {
        SCOPED_TRACE(c.name);
        const int before = stack.Blocks();
        void* block = c.allocate(stack);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(stack.Blocks(), before + 1);
        ASSERT_NE(stack.get()->lists[c.chain], nullptr);
        // The payload starts right behind the node header, so one node past the chain's head is
        // the pointer the caller got.
        EXPECT_EQ(static_cast<void*>(stack.get()->lists[c.chain] + 1), block); // newest block first
        // The node's owner field is read here as the payload's byte count, not as an address.
        const size_t size = reinterpret_cast<uintptr_t>(stack.get()->lists[c.chain]->owner);
        EXPECT_GE(size, c.bytes);
        // The allocator has already filled in the row pointers, so these blocks are not all zero;
        // the next test looks at the elements of one such array instead.
        if (c.chain >= NLIB_CHAIN_DOUBLES_2D && c.chain <= NLIB_CHAIN_HPOINTS_2D) continue; // rows hold pointers
        const auto* bytes = static_cast<const unsigned char*>(block);
        for (size_t i = 0; i < size; ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
    }
    // The destructor releases the stack a second time, so this call must leave null heads behind
    // rather than pointers to freed blocks.
    EXPECT_EQ(N_enurbs(stack), NLIB_OK);
    EXPECT_EQ(stack.Blocks(), 0);
    for (NlibAllocNode* head : stack.get()->lists) EXPECT_EQ(head, nullptr);
}

TEST(NlibStack, TwoDimensionalArraysAreRowsOfOneBlock)
{
    OwnedStack stack;
    NlibHPoint** net = S_getc2d(2, 3, stack);
    ASSERT_NE(net, nullptr);
    for (int i = 0; i <= 2; ++i) {
        for (int j = 0; j <= 3; ++j) {
            EXPECT_EQ(net[i][j].w, 0.0);
            net[i][j] = {double(i), double(j), 0.0, 1.0};
        }
    }
    // Rows of 4 follow one another without gaps, so the net can also be walked as one array from
    // net[0].
    EXPECT_EQ(net[1], net[0] + 4);
    EXPECT_EQ(net[2][3].x, 2.0);
    EXPECT_EQ(net[2][3].y, 3.0);
    EXPECT_EQ(stack.Blocks(), 1);
}

TEST(NlibStack, BadSizesAllocateNothing)
{
    OwnedStack stack;
    EXPECT_EQ(S_getr1d(-1, stack), nullptr);
    EXPECT_EQ(S_getc1d(INT_MAX, stack), nullptr);
    EXPECT_EQ(S_getp1d(-5, stack), nullptr);
    EXPECT_EQ(S_getcua(INT_MIN, stack), nullptr);
    EXPECT_EQ(S_getr2d(-1, 3, stack), nullptr);
    EXPECT_EQ(S_getc2d(3, -1, stack), nullptr);
    EXPECT_EQ(S_getp2d(INT_MAX, INT_MAX, stack), nullptr);
    // Each index alone is moderate, but 100001 * 100001 is about 1e10 points, more than an int can
    // count, and at four doubles a point some 320 GB.
    EXPECT_EQ(S_getc2d(100000, 100000, stack), nullptr);
    EXPECT_EQ(S_getcur(-1, 1, 3, stack), nullptr);
    // Here the point index is valid; the bad knot index alone must keep the record from being
    // allocated.
    EXPECT_EQ(S_getcur(3, 1, -1, stack), nullptr);
    EXPECT_EQ(stack.Blocks(), 0);
    EXPECT_EQ(S_getr1d(3, nullptr), nullptr);
    EXPECT_EQ(S_getcus(nullptr), nullptr);
    EXPECT_EQ(N_inurbs(nullptr), NLIB_FAILED);
    EXPECT_EQ(N_enurbs(nullptr), NLIB_FAILED);
}

TEST(NlibStack, CurveRecordSetUpFromItsArrays)
{
    OwnedStack stack;
    // The layout of a degree-1 curve through n points: S_getcur(n - 1, 1, n + 1), then the arrays.
    NlibCurve* curve = S_getcur(2, 1, 4, stack);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->degree, 1);
    ASSERT_NE(curve->polygon, nullptr);
    ASSERT_NE(curve->knots, nullptr);
    EXPECT_EQ(curve->polygon->n, 2);
    EXPECT_EQ(curve->knots->m, 4);
    EXPECT_EQ(curve->polygon->Pw, nullptr);
    EXPECT_NE(E_curdef(curve, L"test"), NLIB_OK); // no arrays yet

    NlibHPoint* Pw = S_getc1d(2, stack);
    double* U = S_getr1d(4, stack);
    const double knots[] = {0.0, 0.0, 0.5, 1.0, 1.0};
    for (int i = 0; i <= 4; ++i) U[i] = knots[i];
    for (int i = 0; i <= 2; ++i) Pw[i] = {double(i), 2.0 * i, 0.0, 1.0};
    // Puts the filled arrays into the record. S_getcur has already fixed n and m, so the arrays
    // must hold 3 points and 5 knots to match.
    U_curspu(curve, Pw, U);
    EXPECT_EQ(E_curdef(curve, L"test"), NLIB_OK);
    // 0.75 lies halfway between the knots 0.5 and 1, so the result is halfway between points 1 and
    // 2: x = 1.5.
    EXPECT_NEAR(at(curve, 0.75).x, 1.5, 1e-15);
}

TEST(NlibStack, KillingACurveGivesBackItsBlocksOnly)
{
    OwnedStack stack;
    OwnedStack other;
    NlibCurve* keep = makePolyline(stack, {{0, 0, 0}, {1, 0, 0}});
    const int afterFirst = stack.Blocks();
    NlibCurve* kill = makePolyline(stack, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
    EXPECT_EQ(stack.Blocks(), afterFirst + 5); // record, polygon, points, knot vector, knots
    U_kilcur(kill, stack);
    EXPECT_EQ(stack.Blocks(), afterFirst + 1); // the record stays for its owner
    EXPECT_EQ(kill->polygon, nullptr);
    EXPECT_EQ(kill->knots, nullptr);
    EXPECT_EQ(kill->degree, 0);
    // keep was built first on the same chains, so its blocks sit behind the freed ones; it must
    // still be whole after they are unlinked.
    EXPECT_EQ(E_curdef(keep, L"test"), NLIB_OK);

    // Data on another stack is not that stack's to free: the record is emptied, the blocks stay.
    NlibCurve* foreign = makePolyline(other, {{0, 0, 0}, {0, 1, 0}});
    const int otherBlocks = other.Blocks();
    U_kilcur(foreign, stack);
    EXPECT_EQ(other.Blocks(), otherBlocks);
    EXPECT_EQ(foreign->polygon, nullptr);
}

TEST(NlibStack, KillingASurfaceGivesBackItsBlocks)
{
    OwnedStack stack;
    NlibHPoint** net = S_getc2d(1, 1, stack);
    for (int i = 0; i <= 1; ++i)
        for (int j = 0; j <= 1; ++j) net[i][j] = {double(i), double(j), 0.0, 1.0};
    const double U[] = {0, 0, 1, 1};
    NlibSurface* surface = S_getsus(stack);
    // Counted after the source net and the surface record, so both are included: U_maksu2 makes
    // its own copy of the net, and U_kilsur leaves the source and the record on the stack.
    const int before = stack.Blocks();
    ASSERT_EQ(U_maksu2(surface, net, 1, 1, 1, 1, U, U, 3, 3, stack), NLIB_OK);
    EXPECT_EQ(stack.Blocks(), before + 6); // net header, rows, two knot headers, two knot arrays
    U_kilsur(surface, stack);
    EXPECT_EQ(stack.Blocks(), before);
    EXPECT_EQ(surface->net, nullptr);
    EXPECT_EQ(surface->U, nullptr);
}

} // namespace
