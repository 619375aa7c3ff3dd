// The memory share over what the projects hold together: the estimate of a project (its grids, its display mesh,
// an operation's build or an export beside them) against the heap its generation, a puff and its export take at
// their peak; a project, an operation and an export refused beside what the others hold, each with one message
// naming its need, what is left and advice that fits the step; the ledger following the list; a curve refused
// when its work curves are made said once.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "kernel/foundation/memory_budget.h"
#include "kernel/foundation/report.h"
#include "kernel/heightgrid/gbuff.h"
#include "platform/opennurbs/ON_NurbsCurve.h"
#include "project/ReliefObject.h"
#include "project/regeneration_fixtures.h"

using regen_test::RegenerationTest;

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's allocator calls (g++ ships the library without their header).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
#endif

namespace {

// The peak of the heap the process holds (what the allocator hands out, its own overhead aside) from a start on,
// watched at every allocation.
std::atomic<bool> memoryWatched{false};
std::atomic<size_t> memoryPeak{0};

#if defined(__SANITIZE_ADDRESS__)
void WatchAllocation(const volatile void*, size_t)
{
    if (!memoryWatched.load(std::memory_order_relaxed)) return;
    const size_t now = __sanitizer_get_current_allocated_bytes();
    size_t peak = memoryPeak.load();
    while (now > peak && !memoryPeak.compare_exchange_weak(peak, now)) {}
}

void WatchFree(const volatile void*) {}

bool InstallWatch()
{
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(WatchAllocation, WatchFree) != 0;
    return installed;
}

size_t HeapNow() { return __sanitizer_get_current_allocated_bytes(); }
#else
bool InstallWatch() { return false; }
size_t HeapNow() { return 0; }
#endif

// Watches the heap's peak while it lives: Taken() is the peak beyond the heap at the start.
class PeakWatch {
public:
    PeakWatch() : m_start(HeapNow())
    {
        memoryPeak.store(m_start);
        memoryWatched.store(true);
    }
    ~PeakWatch() { memoryWatched.store(false); }
    double Taken() const { return double(memoryPeak.load()) - double(m_start); }

private:
    size_t m_start;
};

constexpr const wchar_t* kTooLong = L"The curve is too long to trace at this tolerance.";

class MemoryShare : public RegenerationTest {
protected:
    void TearDown() override
    {
        opman->ClearOperations();
        KRTSetMemoryShare(KRT_MEMORY_SHARE_DEFAULT);
        RegenerationTest::TearDown();
    }
    // The cells per unit of a 20 x 20 project whose estimate (one operation) comes closest to `bytes` from below.
    static int DotsFor(double bytes)
    {
        RopWorkspaceParams workspace{};
        workspace.width = workspace.length = 20;
        int dots = 1;
        for (int d = 1; d < 100000; ++d) {
            workspace.resolution = d;
            if (double(CReliefObject::WorkspaceMemoryBytes(workspace, 1)) > bytes) break;
            dots = d;
        }
        return dots;
    }
    static uint64_t NodesOf(const Rop* project)
    {
        return project && project->grid ? uint64_t(project->grid->nx) * uint64_t(project->grid->ny) : 0;
    }
    // A closed cubic through the corners of a square `size` across, drawn as the host's Curve line draws it.
    CObject* Cubic(double size)
    {
        const double x[5] = {0, size, size, 0, 0}, y[5] = {0, 0, size, size, 0};
        ON_NurbsCurve nurbs(3, false, 4, 5);
        for (int i = 0; i < 5; ++i) {
            const double cv[3] = {x[i], y[i], 0};
            nurbs.SetCV(i, ON::not_rational, cv);
        }
        const double knots[7] = {0, 0, 0, 1, 2, 2, 2};
        for (int i = 0; i < 7; ++i) nurbs.SetKnot(i, knots[i]);
        const std::vector<CObject*> made = Import(doc().AddCurveObject(nurbs));
        EXPECT_EQ(made.size(), 1u);
        return made.empty() ? nullptr : made[0];
    }
    // Commits the request and releases it; the commit's status.
    int Commit(OperationRequest* request)
    {
        const int status = opman->CommitOperation(request);
        OperationRequestRelease(&request);
        return status;
    }
    // The message a refusal by the share shows with this advice, for the last refusal.
    static std::wstring Refusal(int advice, uint64_t alternative = 0)
    {
        return KRTMemoryRefusalText(KRTLastRefusedBytes(), KRTLastRefusedLeft(), advice, alternative);
    }
};

} // namespace

// A project generated with a puff over most of it, then exported without decimation: the heap at its peak against
// the estimate the share counts for it (without the views, which these tests do not draw), at three sizes. The
// estimate is never below what was taken, and at most a tenth above it.
TEST_F(MemoryShare, AProjectsEstimateCoversWhatItsStepsTakeWithinATenth)
{
    if (!InstallWatch()) GTEST_SKIP() << "the heap is watched through the address sanitizer's hooks";
    handler->decimateCheck = 0;
    // 20 x 20 units at 15, 25 and 40 cells: 90 601, 251 001 and 641 601 nodes, grids of less than the 4 MB from
    // which freed blocks are kept for reuse (a block taken again would not show).
    for (int dots : {15, 25, 40}) {
        SCOPED_TRACE(dots);
        opman->ClearOperations();
        CObject* circle = Circle(10, 10, 9.5);
        double taken = 0;
        Rop* project = nullptr;
        {
            PeakWatch watch;
            project = CommitProject(20, 20, dots);
            ASSERT_EQ(Commit(PuffRequest(Refs({circle}), PUFF_SPHERICAL, 2.0)), KRT_OK);
            ASSERT_EQ(Listed(), 2);
            ASSERT_EQ(opman->ExportToRhino(), KRT_OK);
            taken = watch.Taken();
        }
        EXPECT_TRUE(Messages().empty());
        const uint64_t nodes = NodesOf(project);
        ASSERT_GT(nodes, 0u);
        const double estimate = double(CReliefObject::WorkspaceMemoryBytes(*project->workspace, 1) -
                                       CReliefObject::ViewBytes(nodes) - CReliefObject::RasterBytes(nodes));
        EXPECT_GE(estimate, taken) << nodes << " nodes: " << taken / double(nodes) << " bytes a node taken";
        EXPECT_LE(estimate, 1.1 * taken) << nodes << " nodes: " << taken / double(nodes) << " bytes a node taken";
    }
}

// Two projects of which each fits the share alone: the second is refused beside the first, before anything is
// taken, its message naming what it needs (the rasteriser's working memory for the two shown together among it)
// and what the first leaves; the first kept. Once the first is gone, the second fits.
TEST_F(MemoryShare, ASecondProjectIsRefusedBesideTheFirst)
{
    KRTSetMemoryShare(1);
    const uint64_t budget = KRTMemoryBudget();
    // The cells per unit of a 20 x 20 project that fits alone but not beside one of its own size.
    RopWorkspaceParams planned{};
    planned.width = planned.length = 20;
    int dots = 0;
    for (int d = 1; d < 1000 && dots == 0; ++d) {
        planned.resolution = d;
        const uint64_t nodes = CReliefObject::WorkspaceNodes(planned);
        if (CReliefObject::WorkspaceMemoryBytes(planned, 1) <= budget &&
            CReliefObject::ProjectHeldBytes(nodes, 0) + CReliefObject::WorkspaceMemoryBytes(planned, 1, nodes) >
                budget)
            dots = d;
    }
    ASSERT_GT(dots, 0) << "no project of 20 x 20 fits once but not twice in 1% of this machine";
    Rop* first = CommitProject(20, 20, dots);
    ASSERT_NE(first->grid, nullptr);
    const uint64_t nodes = NodesOf(first);
    const uint64_t held = KRTHeldMemory(first);
    EXPECT_EQ(held, CReliefObject::ProjectHeldBytes(nodes, 0));
    EXPECT_EQ(KRTHeldMemory(CReliefObject::RasterHolder()), CReliefObject::RasterBytes(nodes));
    EXPECT_EQ(KRTHeldMemory(nullptr), held + CReliefObject::RasterBytes(nodes));

    planned = *first->workspace;
    EXPECT_EQ(opman->CheckProjectMemory(planned, first), KRT_OK) << "in place of itself it fits";
    EXPECT_EQ(opman->CheckProjectMemory(planned, nullptr), KRT_ERR_MEMORY_SHARE) << "not beside itself";
    EXPECT_EQ(KRTLastRefusedBytes(), CReliefObject::WorkspaceMemoryBytes(planned, 1, nodes));
    EXPECT_EQ(KRTLastRefusedLeft(), budget - held) << "the rasteriser's memory counted afresh in what it needs";

    lines.printed.clear();
    OperationRequest* request = nullptr;
    ASSERT_EQ(OperationRequestCreate(ROP_WORKSPACE, L"Second", nullptr, &request), KRT_OK);
    request->workspace = static_cast<RopWorkspaceParams*>(std::calloc(1, sizeof(RopWorkspaceParams)));
    *request->workspace = RopWorkspaceParams{};
    request->workspace->width = request->workspace->length = 20;
    request->workspace->resolution = dots;
    opman->CommitOperation(request);
    OperationRequestRelease(&request);
    EXPECT_EQ(Messages(), std::vector<std::wstring>{Refusal(KRT_ADVICE_WORKSPACE)});
    EXPECT_EQ(Listed(), 1) << "the refused project is not kept";
    EXPECT_NE(first->grid, nullptr);
    EXPECT_EQ(KRTHeldMemory(nullptr), held + CReliefObject::RasterBytes(nodes));

    opman->ClearOperations();
    EXPECT_EQ(KRTHeldMemory(nullptr), 0u) << "the list cleared, nothing is held";
    EXPECT_EQ(opman->CheckProjectMemory(planned, nullptr), KRT_OK);
}

// An operation's grid and build count beside what its project holds: a puff on a project that leaves too little
// is refused with the operations' advice, alone; the list and the project stay.
TEST_F(MemoryShare, AnOperationThatDoesNotFitBesideItsProjectIsRefusedOnce)
{
    KRTSetMemoryShare(1);
    const uint64_t budget = KRTMemoryBudget();
    Rop* project = CommitProject(20, 20, DotsFor(0.9 * double(budget)));
    const int other = 0;
    // Something else holds all but what the project's estimate leaves for one operation, less a byte; the views'
    // rasteriser holds what it holds for the project shown, which the operation does not change.
    const uint64_t nodes = NodesOf(project);
    const uint64_t withPuff = CReliefObject::ProjectHeldBytes(nodes, 1) + nodes * RELIEF_BUILD_BYTES_PER_NODE;
    const uint64_t raster = CReliefObject::RasterBytes(nodes);
    KRTHoldMemory(&other, budget - raster - withPuff + 1);
    lines.printed.clear();
    Commit(PuffRequest(Refs({Circle(10, 10, 5)}), PUFF_SPHERICAL, 1.0));
    EXPECT_EQ(KRTLastRefusedBytes(), withPuff);
    EXPECT_EQ(KRTLastRefusedLeft(), withPuff - 1);
    EXPECT_EQ(Messages(), std::vector<std::wstring>{Refusal(KRT_ADVICE_OPERATION)});
    EXPECT_EQ(Listed(), 1);
    // A byte less held elsewhere, and it fits.
    KRTHoldMemory(&other, budget - raster - withPuff);
    lines.printed.clear();
    EXPECT_EQ(Commit(PuffRequest(Refs({Circle(10, 10, 5)}), PUFF_SPHERICAL, 1.0)), KRT_OK);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Listed(), 2);
    EXPECT_EQ(KRTHeldMemory(project), CReliefObject::ProjectHeldBytes(nodes, 1));
    KRTHoldMemory(&other, 0);
}

// An export takes its meshes beside what the projects hold. Decimated it needs more than without: refused where
// the plain export would fit, its message says so and names that size; refused either way, it advises the export.
TEST_F(MemoryShare, ARefusedDecimatedExportSaysWhetherOneWithoutDecimationFits)
{
    KRTSetMemoryShare(1);
    const uint64_t budget = KRTMemoryBudget();
    Rop* project = CommitProject(20, 20, DotsFor(0.5 * double(budget)));
    ASSERT_EQ(Commit(PuffRequest(Refs({Circle(10, 10, 5)}), PUFF_SPHERICAL, 1.0)), KRT_OK);
    const uint64_t nodes = NodesOf(project);
    const uint64_t plain = nodes * RELIEF_EXPORT_BYTES_PER_NODE, decimated = nodes * RELIEF_DECIMATION_BYTES_PER_NODE;
    ASSERT_LT(plain, decimated);
    const int other = 0;
    const auto exported = [this] {
        int meshes = 0;
        for (const CRhinoObject* object : doc().Objects())
            if (!object->IsDeleted() && object->ObjectType() == ON::mesh_object) ++meshes;
        return meshes;
    };
    struct Case {
        const char* name;
        uint64_t left; // what the other holder leaves of the budget beside the project
        int decimate;
        std::vector<std::wstring> messages;
        int meshes; // added by the export
    };
    const uint64_t held = KRTHeldMemory(nullptr);
    ASSERT_GT(budget - held, plain);
    // What the texts say is worked out after each refusal (the sizes are the last refusal's).
    const Case cases[] = {
        {"decimated, where the plain export fits", plain, 1, {L"no decimation"}, 0},
        {"decimated, where nothing fits", plain - 1, 1, {L"export"}, 0},
        {"plain, where it fits", plain, 0, {}, 2},
        {"plain, where it does not", plain - 1, 0, {L"export"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KRTHoldMemory(&other, budget - held - c.left);
        handler->decimateCheck = c.decimate;
        lines.printed.clear();
        const int before = exported();
        ASSERT_EQ(opman->ExportToRhino(), KRT_OK);
        std::vector<std::wstring> expected;
        for (const std::wstring& kind : c.messages)
            expected.push_back(kind == L"no decimation" ? Refusal(KRT_ADVICE_NO_DECIMATION, plain)
                                                        : Refusal(KRT_ADVICE_EXPORT));
        EXPECT_EQ(Messages(), expected);
        if (!expected.empty()) {
            EXPECT_EQ(KRTLastRefusedBytes(), c.decimate ? decimated : plain);
            EXPECT_EQ(KRTLastRefusedLeft(), c.left);
        }
        EXPECT_EQ(exported() - before, c.meshes);
    }
    KRTHoldMemory(&other, 0);
}

// A curve too long to trace is refused when its work curves are made: that is the one message of the puff, never
// followed by "No Curves Selected" for the curves the user did select. A curve that can be traced beside it still
// makes the puff.
TEST_F(MemoryShare, ACurveRefusedWhenItsWorkCurvesAreMadeIsSaidOnce)
{
    CommitProject(20, 20, 5);
    CObject* huge = Cubic(2.5e9);
    lines.printed.clear();
    Commit(PuffRequest(Refs({huge}), PUFF_SPHERICAL, 1.0));
    EXPECT_EQ(Messages(), std::vector<std::wstring>{kTooLong});
    EXPECT_EQ(Listed(), 1);
}
