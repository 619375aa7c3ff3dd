#include "kernel/contours/region_prep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/curves/trace_closed.h"
#include "kernel/curves/trace_list.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "kernel/shapes/trace_build.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

using Pts = std::vector<Point3>;

// An input list of polylines; the arc tolerance set for the test and put back after.
struct Prep : ::testing::Test {
    TraceNode* input = nullptr;
    TraceNode* out = nullptr;
    double savedArc = 0;
    void SetUp() override
    {
        TOLGet(TOL_ARC, &savedArc);
        TOLSet(TOL_ARC, 0.001);
    }
    ~Prep() override
    {
        TOLSet(TOL_ARC, savedArc);
        TRACEListFree(&out);
        TRACEListFree(&input);
    }
    void add(const Pts& pts)
    {
        std::vector<ShapePoint> sp;
        for (const Point3& p : pts) sp.push_back({p, false});
        TraceNode* node = nullptr;
        ASSERT_EQ(SHAPEBuildTraceList(sp.data(), int(sp.size()), &node), KRT_OK);
        LSTNodeAppend(node, &input);
    }
    std::vector<Point3> points(Trace* trace)
    {
        std::vector<Point3> p;
        for (int k = 0; k < LSTCount(trace); ++k) p.push_back(static_cast<TracePt*>(LSTGetAt(trace, k))->pos);
        return p;
    }
};

const Pts kEight{{0, 0, 0}, {8, 4, 0}, {8, 0, 0}, {0, 2, 0}, {0, 0, 0}};

TEST_F(Prep, NoInputIsRefused) { EXPECT_EQ(TRCFIXPrepareRegions(4, 0, nullptr, &out), KRT_ERR_ARG); }

TEST_F(Prep, TracesThatVanishLeaveANullList)
{
    add({{1, 1, 0}, {1, 1, 0}});
    out = reinterpret_cast<TraceNode*>(0);
    ASSERT_EQ(TRCFIXPrepareRegions(4, 0, input, &out), KRT_OK);
    EXPECT_EQ(out, nullptr);
}

TEST_F(Prep, FigureEightIsCutUnlessSplittingIsOff)
{
    add(kEight);
    ASSERT_EQ(TRCFIXPrepareRegions(4, 0, input, &out), KRT_OK);
    EXPECT_EQ(TRACEListCount(out), 2);
    TRACEListFree(&out);
    ASSERT_EQ(TRCFIXPrepareRegions(6, 0, input, &out), KRT_OK);
    ASSERT_EQ(TRACEListCount(out), 1);
    EXPECT_EQ(LSTCount(out->trace), 5);
}

TEST_F(Prep, NearlyClosedSquaresSnapOrFail)
{
    struct Case {
        double miss;
        int flags;
        int status;
        bool closed;
    } cases[] = {{0.0005, 4, KRT_OK, true}, {0.005, 4, KRT_ERR_OPEN_REGION, false}, {0.005, 1, KRT_OK, false}};
    for (const Case& c : cases) {
        TRACEListFree(&input);
        add({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, c.miss, 0}});
        OwnedList result;
        ASSERT_EQ(TRCFIXPrepareRegions(c.flags, 0, input, &result.first), c.status) << c.miss;
        if (c.status == KRT_OK) {
            ASSERT_EQ(TRACEListCount(result.first), 1);
            EXPECT_EQ(bool(TRCQIsClosed(result.first->trace)), c.closed) << c.miss;
        } else {
            EXPECT_EQ(result.first, nullptr);
        }
    }
}

TEST_F(Prep, HalvesGivenAsTwoCurvesAreNotJoined)
{
    add({{0, 0, 0}, {5, 5, 0}, {10, 0, 0}});
    add({{10, 0, 0}, {5, -5, 0}, {0, 0, 0}});
    EXPECT_EQ(TRCFIXPrepareRegions(4, 0, input, &out), KRT_ERR_OPEN_REGION);
    EXPECT_EQ(out, nullptr);
}

TEST_F(Prep, ZIsFlattenedToTheHighestUnlessKept)
{
    add({{0, 0, 0}, {10, 0, 2}, {10, 10, 0}, {0, 0, 0}});
    for (int flags : {0, 4}) {
        OwnedList result;
        ASSERT_EQ(TRCFIXPrepareRegions(flags, 0, input, &result.first), KRT_OK);
        std::vector<Point3> p = points(result.first->trace);
        EXPECT_EQ(p[0].z, flags ? 0.0 : 2.0);
        EXPECT_EQ(p[1].z, 2.0);
    }
}

TEST_F(Prep, InputIsLeftAsItWas)
{
    add(kEight);
    add({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0.005, 0}});
    const std::vector<Point3> before = points(input->trace);
    EXPECT_EQ(TRCFIXPrepareRegions(4, 0.01, input, &out), KRT_ERR_OPEN_REGION);
    const std::vector<Point3> after = points(input->trace);
    ASSERT_EQ(after.size(), before.size());
    for (size_t k = 0; k < before.size(); ++k) {
        EXPECT_EQ(after[k].x, before[k].x);
        EXPECT_EQ(after[k].y, before[k].y);
    }
    EXPECT_EQ(static_cast<TracePt*>(LSTGetAt(input->trace, 1))->flags, 0);
}

// An open rail with a curl: with open traces allowed its tails are kept beside its loop.
TEST_F(Prep, OpenCurveCrossingItselfKeepsItsOpenPieces)
{
    add({{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {2, 2, 0}, {2, -2, 0}});
    ASSERT_EQ(TRCFIXPrepareRegions(1, 0, input, &out), KRT_OK);
    double total = 0;
    for (Trace* trace : tracesOf(out)) {
        double length = 0;
        ASSERT_EQ(TRACEGetLength(trace, &length), KRT_OK);
        total += length;
    }
    EXPECT_NEAR(total, 12, 1e-9);
}

} // namespace
