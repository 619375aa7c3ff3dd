#include "kernel/contours/region_prep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "kernel/curves/trace_closed.h"
#include "kernel/curves/trace_list.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "kernel/shapes/trace_build.h"
#include "tests/kernel/heightgrid/thread_scope.h"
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

// Many traces of every kind the preparation meets, enough corners for several threads: small squares, some of them
// nearly closed (snapped), figure eights (cut in two), open curls where open traces are allowed (their open pieces
// kept), traces that vanish, and one star of thousands of corners.
void addManyTraces(Prep& prep, bool openCurls)
{
    std::mt19937 rng(4711);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int k = 0; k < 1200; ++k) {
        const double x = 30.0 * (k % 40), y = 30.0 * (k / 40);
        switch (k % 5) {
        case 0:
            prep.add({{x, y, 0}, {x + 10, y, 0}, {x + 10, y + 10, 0}, {x, y + 10, 0}, {x, y + 0.0005 * u(rng), 0}});
            break;
        case 1: prep.add({{x, y, 0}, {x + 8, y + 4, 0}, {x + 8, y, 0}, {x, y + 2 + u(rng), 0}, {x, y, 0}}); break;
        case 2:
            if (openCurls)
                prep.add({{x, y, 0}, {x + 4, y, 0}, {x + 4, y + 2, 0}, {x + 2, y + 2, 0}, {x + 2, y - 2, 0}});
            break;
        case 3: prep.add({{x + 1, y + 1, 0}, {x + 1, y + 1, 0}}); break;
        default: {
            Pts star;
            const int corners = 8 + static_cast<int>(30 * u(rng));
            for (int c = 0; c < corners; ++c) {
                const double a = 2 * M_PI * c / corners, r = c % 2 ? 4.0 : 9.0;
                star.push_back({x + 12 + r * std::cos(a), y + 12 + r * std::sin(a), 0});
            }
            star.push_back(star.front());
            prep.add(star);
        }
        }
    }
    Pts big;
    for (int c = 0; c < 6000; ++c) {
        const double a = 2 * M_PI * c / 6000, r = 300 + (c % 2 ? 0 : 5 * u(rng));
        big.push_back({600 + r * std::cos(a), 450 + r * std::sin(a), 0});
    }
    big.push_back(big.front());
    prep.add(big);
}

// Every trace of the list as its coordinates followed by whether it is closed.
std::vector<std::vector<double>> shapesOf(Prep& prep, TraceNode* list)
{
    std::vector<std::vector<double>> shapes;
    for (Trace* trace : tracesOf(list)) {
        std::vector<double> shape;
        for (const Point3& p : prep.points(trace)) shape.insert(shape.end(), {p.x, p.y, p.z});
        shape.push_back(TRCQIsClosed(trace) ? 1.0 : 0.0);
        shapes.push_back(shape);
    }
    return shapes;
}

// The traces are prepared in runs on several threads: the list must be the one a single thread makes, in the same
// order, and a failure must be the first in input order with nothing handed back.
TEST_F(Prep, ManyTracesGiveTheListOfOneThreadOnAnyThreadCount)
{
    ThreadScope scope;
    for (int flags : {1, 4}) {
        TRACEListFree(&input);
        addManyTraces(*this, flags == 1);
        useThreads(1);
        OwnedList alone;
        ASSERT_EQ(TRCFIXPrepareRegions(flags, 0.001, input, &alone.first), KRT_OK);
        const auto expected = shapesOf(*this, alone.first);
        ASSERT_GT(expected.size(), 900u); // all but the traces that vanish, and the eights cut in two
        for (int threads : {2, 3, 8}) {
            useThreads(threads);
            OwnedList result;
            ASSERT_EQ(TRCFIXPrepareRegions(flags, 0.001, input, &result.first), KRT_OK) << threads;
            EXPECT_TRUE(shapesOf(*this, result.first) == expected) << flags << " flags, " << threads << " threads";
        }
    }
}

TEST_F(Prep, AFailureAmongManyTracesIsTheFirstInInputOrderOnAnyThreadCount)
{
    // A trace left without points (refused) and a square that stays open (an open region where open traces are
    // not allowed), one early and one late in the list, each way round.
    struct Case {
        bool noPointsFirst;
        int status;
    } cases[] = {{true, KRT_ERR_ARG}, {false, KRT_ERR_OPEN_REGION}};
    ThreadScope scope;
    for (const Case& c : cases) {
        TRACEListFree(&input);
        addManyTraces(*this, false);
        TraceNode* nodes[2] = {nullptr, nullptr};
        TraceNode* node = input;
        for (int k = 0; k < 1000; ++k, node = node->next) {
            if (k == 100) nodes[0] = node;
            if (k == 900) nodes[1] = node;
        }
        TraceNode* noPoints = c.noPointsFirst ? nodes[0] : nodes[1];
        TraceNode* open = c.noPointsFirst ? nodes[1] : nodes[0];
        Trace* kept = noPoints->trace;
        noPoints->trace = nullptr;
        LSTDestroy(&open->trace);
        open->trace = makePolyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0.5, 0}});
        for (int threads : {1, 3, 8}) {
            useThreads(threads);
            TraceNode* result = reinterpret_cast<TraceNode*>(&kept); // must stay as it is
            EXPECT_EQ(TRCFIXPrepareRegions(4, 0.001, input, &result), c.status) << threads << " threads";
            EXPECT_EQ(result, reinterpret_cast<TraceNode*>(&kept)) << threads << " threads";
        }
        noPoints->trace = kept;
    }
}

} // namespace
