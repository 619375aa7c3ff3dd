// Segment tree: nearest distances equal, bit for bit, those of the walk over
// every element of the same traces.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "kernel/curves/segment_tree.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"
#include "kernel/shapes/arc_traces.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

Trace* RandomPolyline(std::mt19937& rng, int n, double spread)
{
    std::uniform_real_distribution<double> u(-spread, spread);
    Trace* t = nullptr;
    EXPECT_EQ(LSTCreate(sizeof(TracePt), &t), KRT_OK);
    TracePt pt{};
    pt.pos = {u(rng), u(rng), u(rng) * 0.1};
    for (int k = 0; k < n; ++k) {
        EXPECT_EQ(LSTAppend(t, &pt), KRT_OK);
        if (k % 7 == 3) continue; // a repeated point: a zero-length element
        pt.pos = {pt.pos.x + u(rng) * 0.2, pt.pos.y + u(rng) * 0.2, pt.pos.z + u(rng) * 0.01};
    }
    return t;
}

} // namespace

TEST(SegmentTree, NearestEqualsTheElementWalkExactly)
{
    std::mt19937 rng(7);
    OwnedList owned;
    for (int k = 0; k < 5; ++k) owned.add(RandomPolyline(rng, 300, 50.0));
    const std::vector<Trace*> traces = tracesOf(owned.first);
    SegTree* tree = nullptr;
    // Freed however the test ends; freeing it by hand below is part of the test.
    struct TreeOwner {
        SegTree*& t;
        ~TreeOwner() { SEGTREEFree(&t); }
    } owner{tree};
    ASSERT_EQ(SEGTREEBuild(traces.data(), 5, &tree), KRT_OK);
    std::uniform_real_distribution<double> u(-70.0, 70.0);
    for (int q = 0; q < 5000; ++q) {
        // Runs of nearby queries, as the grid walk makes them, and jumps.
        const Point3 p = q % 50 == 0 ? Point3{u(rng), u(rng), 0.0} : Point3{u(rng) * 0.01, u(rng), u(rng) * 0.01};
        ASSERT_EQ(SEGTREENearest(tree, &p), nearestByWalk(traces, p)) << q;
    }
    SEGTREEFree(&tree);
    EXPECT_EQ(tree, nullptr);
}

TEST(SegmentTree, ArcsAreNotIndexedAndEmptyTreesAreFar)
{
    const Point3 a{0, 0, 0}, m{1, 1, 0}, b{2, 0, 0};
    OwnedTrace arc(nullptr);
    ASSERT_EQ(SHAPEMakeArcTrace(&a, &m, &b, &arc.t), KRT_OK);
    SegTree* tree = nullptr;
    EXPECT_EQ(SEGTREEBuild(&arc.t, 1, &tree), KRT_ERR_ARG);
    EXPECT_EQ(tree, nullptr);
    ASSERT_EQ(SEGTREEBuild(nullptr, 0, &tree), KRT_OK);
    const Point3 p{1, 1, 1};
    EXPECT_EQ(SEGTREENearest(tree, &p), 1e10);
    SEGTREEFree(&tree);
}
