// Committing and regenerating operations through the progress dialog: what a commit lists, announces, says
// and frees; the requests' ownership; cooperative cancel; the project grid rebuilt with each operation
// combined once; sweep and puff builds against references; curve references kept in step with the model.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "MFCExtensions/CWorkerDialog.h"
#include "database/CPhantomBoundingBox.h"
#include "kernel/foundation/array.h"
#include "platform/cximage/picture_tools.h"
#include "project/regeneration_fixtures.h"

using regen_test::RegenerationTest;

namespace {

constexpr const wchar_t* kNoCurves = L"No Curves Selected ! Please select border and/or detail curves to proceed";
constexpr const wchar_t* kNotClosed =
    L"Borders must be closed curves.. ! Select closed curves for borders and try again ";

float HeightAt(const GBuff* grid, double x, double y)
{
    const int i = int(std::lround((x - grid->range[0]) / grid->dx));
    const int j = int(std::lround((y - grid->range[2]) / grid->dy));
    return grid->heights[int64_t(i) * grid->ny + j];
}

float MaxHeight(const GBuff* grid)
{
    return *std::max_element(grid->heights, grid->heights + int64_t(grid->nx) * grid->ny);
}

// A record of the kind without block.
Rop* rop_test_bare(int type)
{
    Rop* rop = nullptr;
    EXPECT_EQ(Rop::Create(type, L"bare", nullptr, nullptr, nullptr, nullptr, nullptr, &rop), KRT_OK);
    return rop;
}

std::vector<float> HeightsOf(const GBuff* grid)
{
    return std::vector<float>(grid->heights, grid->heights + int64_t(grid->nx) * grid->ny);
}

} // namespace

// ---- The commit ----

TEST_F(RegenerationTest, ANewReliefIsComputedListedAnnouncedAndCombined)
{
    Rop* project = CommitProject(10, 8, 2);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->computed, 1);
    // The project's phantom box: its square plan up to the larger sum.
    const auto* phantom =
        dynamic_cast<const CPhantomBoundingBox*>(doc().LookupObject(MDataBaseRHINO::GetPhantomId()));
    ASSERT_NE(phantom, nullptr);
    EXPECT_EQ(phantom->GetBox().Max().x, 10.0);
    EXPECT_EQ(phantom->GetBox().Max().y, 10.0);
    EXPECT_EQ(phantom->GetBox().Max().z, 10.0);
    EXPECT_EQ(phantom->GetBox().Min().z, 0.0);
    hints.clear();
    OperationRequest* request = ReliefRequest(GreyPicture(8, 6, 255), 4, 3, 1.5);
    ASSERT_EQ(opman->CommitOperation(request), KRT_OK);
    ASSERT_EQ(Listed(), 2);
    Rop* relief = RopFromNode(opman->operations->head->next);
    EXPECT_EQ(relief->computed, 1);
    EXPECT_EQ(std::wstring(relief->name), L"Relief");
    EXPECT_EQ(handler->GetCurrentOperation(), relief);
    // Hint 2011 with the operation, then the redraws; no message.
    ASSERT_FALSE(hints.empty());
    const auto announced = std::find_if(hints.begin(), hints.end(), [](const regen_test::Hint& h) { return h.hint == 2011; });
    ASSERT_NE(announced, hints.end());
    EXPECT_EQ(announced->object, relief);
    EXPECT_EQ(HintsOf(2011), 1);
    EXPECT_TRUE(Messages().empty());
    // The project grid holds the relief once, under the picture only.
    EXPECT_FLOAT_EQ(HeightAt(project->grid, 1.0, 1.0), 1.5f);
    EXPECT_FLOAT_EQ(HeightAt(project->grid, 8.0, 7.0), 0.0f);
    EXPECT_FLOAT_EQ(MaxHeight(project->grid), 1.5f);
    // The commit took the block: the request holds none, the operation keeps its picture.
    EXPECT_EQ(request->relief, nullptr);
    ASSERT_NE(relief->relief, nullptr);
    EXPECT_NE(relief->relief->image, nullptr);
    OperationRequestRelease(&request);
    EXPECT_EQ(request, nullptr);
    EXPECT_NE(relief->relief->image, nullptr);
}

TEST_F(RegenerationTest, FailedNewOperationsAreFreedAndNeverAnnounced)
{
    Rop* project = CommitProject(10, 10, 2);
    ASSERT_NE(project, nullptr);
    OperationRequest* relief = ReliefRequest(GreyPicture(4, 4, 255), 2, 2, 1.0);
    ASSERT_EQ(opman->CommitOperation(relief), KRT_OK);
    OperationRequestRelease(&relief);
    ASSERT_EQ(Listed(), 2);
    const std::vector<float> before = HeightsOf(project->grid);

    CObject* open = Line(1, 1, 6, 4);
    const struct {
        const char* name;
        OperationRequest* request;
        std::vector<std::wstring> messages;
    } cases[] = {
        {"sweep without rails", SweepRequest(nullptr, 0, 1.0), {kNoCurves}},
        {"sweep with an empty rail list", SweepRequest(Refs({}), 1, 1.0), {kNoCurves}},
        {"puff with an open border", PuffRequest(Refs({open}), PUFF_PARABOLOIDAL, 1.0), {kNotClosed}},
        {"relief without picture", ReliefRequest(nullptr, 2, 2, 1.0), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hints.clear();
        lines.printed.clear();
        // Something stale in the project grid shows that the last project was recombined.
        project->grid->heights[0] = 42.0f;
        OperationRequest* request = c.request;
        EXPECT_EQ(opman->CommitOperation(request), KRT_OK);
        EXPECT_EQ(Messages(), c.messages);
        EXPECT_EQ(Listed(), 2);
        EXPECT_EQ(HintsOf(2011), 0);
        EXPECT_EQ(HeightsOf(project->grid), before);
        // The commit took the block before the build failed: the release has nothing left to free twice.
        OperationRequestRelease(&request);
    }
}

TEST_F(RegenerationTest, AnOperationNoListTakesIsFreedByTheCommit)
{
    // The browser does not list it (as when it refuses an operation for want of a project), and nothing
    // else would keep it.
    browserLists = false;
    OperationRequest* request = nullptr;
    ASSERT_EQ(OperationRequestCreate(ROP_WORKSPACE, L"Project", nullptr, &request), KRT_OK);
    request->workspace = static_cast<RopWorkspaceParams*>(std::calloc(1, sizeof(RopWorkspaceParams)));
    request->workspace->width = request->workspace->length = 4;
    request->workspace->resolution = 2;
    EXPECT_EQ(opman->CommitOperation(request), KRT_OK);
    OperationRequestRelease(&request);
    EXPECT_EQ(Listed(), 0);
    EXPECT_EQ(handler->GetCurrentOperation(), nullptr);
    EXPECT_EQ(HintsOf(2011), 1);
}

TEST_F(RegenerationTest, AnEditedSweepWhoseRailsAreGoneIsReportedAndKept)
{
    Rop* project = CommitProject(10, 10, 4);
    ASSERT_NE(project, nullptr);
    CObject* rail = Line(2, 5, 8, 5);
    OperationRequest* request = SweepRequest(Refs({rail}), 0, 0.5);
    ASSERT_EQ(opman->CommitOperation(request), KRT_OK);
    OperationRequestRelease(&request);
    ASSERT_EQ(Listed(), 2);
    Rop* sweep = RopFromNode(opman->operations->head->next);
    EXPECT_EQ(sweep->computed, 1);
    EXPECT_NEAR(HeightAt(project->grid, 5, 5), 0.5, 0.05);
    EXPECT_EQ(opman->IsObjectReferenced(static_cast<MObject*>(rail)), 1);

    // The rail is deleted: its references go, and editing the sweep again finds none.
    EXPECT_EQ(opman->RemoveObjectReferences(static_cast<MObject*>(rail)), KRT_OK);
    EXPECT_EQ(opman->IsObjectReferenced(static_cast<MObject*>(rail)), 0);
    lines.printed.clear();
    ASSERT_EQ(OperationRequestCreate(ROP_SWEEP, sweep->sweep->name, sweep, &request), KRT_OK);
    EXPECT_EQ(opman->CommitOperation(request), KRT_OK);
    EXPECT_EQ(Messages(), std::vector<std::wstring>{kNoCurves});
    EXPECT_EQ(Listed(), 2);
    EXPECT_TRUE(opman->ContainsOperation(sweep));
    // Releasing an edit's request leaves the operation's block alone.
    RopSweepParams* block = sweep->sweep;
    OperationRequestRelease(&request);
    EXPECT_EQ(sweep->sweep, block);
    EXPECT_EQ(std::wstring(block->name), L"Sweep");
}

// Puffs whose curves were all deleted (the host's Delete answered Yes: each is left without curves or grid, not
// computed) are skipped quietly whenever their project is combined: a new puff made with its own curve, and the
// project combined again for it, blame nobody for curves not selected. Computed by name (the tree's Generate of
// one), such a puff says so once, naming itself and its project as the opening of a document names an operation.
TEST_F(RegenerationTest, PuffsLeftWithoutTheirCurvesAreSkippedQuietlyAndNamedWhenComputed)
{
    Rop* project = CommitProject(30, 30, 2);
    ASSERT_NE(project, nullptr);
    const auto commitPuff = [&](const wchar_t* name, CObject* border) {
        OperationRequest* request = PuffRequest(Refs({border}), PUFF_SPHERICAL, 2.0);
        std::wcscpy(request->puff->name, name);
        EXPECT_EQ(opman->CommitOperation(request), KRT_OK);
        OperationRequestRelease(&request);
        return RopFromNode(opman->operations->head->prev);
    };
    std::vector<Rop*> orphans;
    for (const auto& [name, x] : {std::pair{L"PA", 5.0}, std::pair{L"PC", 15.0}}) {
        CObject* border = Circle(x, 15, 3);
        Rop* puff = commitPuff(name, border);
        ASSERT_EQ(puff->computed, 1);
        ASSERT_EQ(opman->RemoveObjectReferences(static_cast<MObject*>(border)), KRT_OK);
        GBUFFFree(&puff->grid);
        puff->computed = 0;
        orphans.push_back(puff);
    }
    opman->RebuildProjectGrid(project, false);
    lines.printed.clear();

    Rop* made = commitPuff(L"PB", Circle(25, 15, 3));
    EXPECT_TRUE(Messages().empty());
    ASSERT_EQ(Listed(), 4);
    EXPECT_EQ(made->computed, 1);
    for (const Rop* orphan : orphans) {
        EXPECT_EQ(orphan->computed, 0);
        EXPECT_EQ(orphan->grid, nullptr);
    }
    EXPECT_FLOAT_EQ(HeightAt(project->grid, 5, 15), 0.0f);
    EXPECT_FLOAT_EQ(HeightAt(project->grid, 15, 15), 0.0f);
    EXPECT_GT(HeightAt(project->grid, 25, 15), 1.5f);

    Rop* computed = orphans[0];
    EXPECT_EQ(opman->RunWithProgress(&computed), KRT_OK);
    EXPECT_EQ(computed, orphans[0]);
    EXPECT_TRUE(opman->ContainsOperation(computed));
    EXPECT_EQ(computed->computed, 0);
    EXPECT_EQ(Messages(), std::vector<std::wstring>{L"\"PA\" in project 1 of 1, \"Project\" is not computed. " +
                                                    std::wstring(kNoCurves)});
}

TEST_F(RegenerationTest, AReliefLimitedByAClosedContainmentCurveRisesOnlyInsideIt)
{
    Rop* project = CommitProject(10, 10, 4);
    ASSERT_NE(project, nullptr);
    CObject* circle = Circle(5, 5, 2);
    OperationRequest* request = ReliefRequest(GreyPicture(40, 40, 255), 10, 10, 1.0);
    RopFreeObjectRefs(&request->relief->curves);
    request->relief->curves = Refs({circle});
    ASSERT_EQ(opman->CommitOperation(request), KRT_OK);
    OperationRequestRelease(&request);
    ASSERT_EQ(Listed(), 2);
    EXPECT_TRUE(Messages().empty());
    const struct {
        double x, y;
        float height;
    } probes[] = {{5, 5, 1.0f}, {6, 6, 1.0f}, {3.5, 5, 1.0f}, {1, 1, 0.0f}, {8, 5, 0.0f}, {5, 7.75, 0.0f}};
    for (const auto& p : probes) EXPECT_FLOAT_EQ(HeightAt(project->grid, p.x, p.y), p.height) << p.x << "," << p.y;
    // Containment curves are no use that blocks deleting a curve.
    EXPECT_EQ(opman->IsObjectReferenced(static_cast<MObject*>(circle)), 0);
}

// ---- Requests ----

TEST_F(RegenerationTest, ARequestReleasedWithoutCommitFreesItsBlockAndWhatItOwns)
{
    // Cancelled sheets of every kind: the release frees the blocks, pictures and records (the leak check
    // of the sanitiser sees anything left).
    CObject* curve = Line(0, 0, 1, 1);
    OperationRequest* requests[] = {
        ReliefRequest(GreyPicture(4, 4, 9), 1, 1, 1.0),
        SweepRequest(Refs({curve}), 1, 1.0),
        PuffRequest(Refs({curve}), PUFF_SPHERICAL, 1.0),
    };
    for (OperationRequest*& request : requests) {
        request->puff && (request->puff->detailCurves = Refs({curve}));
        OperationRequestRelease(&request);
        EXPECT_EQ(request, nullptr);
        // A second release, and one of nothing, do nothing.
        OperationRequestRelease(&request);
    }
    OperationRequestRelease(nullptr);
    EXPECT_EQ(Listed(), 0);
}

// ---- Cancel ----

namespace {

// A verb that holds the interface thread, serving what the worker sends, until the computation has run and
// ended: an Abort after it finds nothing left to stop.
bool AwaitComputationEnd(const ScriptLine&, std::wstring* reason)
{
    bool seenRunning = false;
    for (int i = 0; i < 20000; ++i) {
        if (KRTIsOperationRunning()) seenRunning = true;
        // Serves the progress steps the worker sends meanwhile; the posted messages stay for the dialog.
        MSG waiting;
        PeekMessageW(&waiting, nullptr, 0, 0, PM_NOREMOVE);
        if (seenRunning && !KRTIsOperationRunning()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    *reason = L"awaitend: the computation did not end";
    return false;
}

// A verb that holds the interface thread until the progress dialog's end timer has fallen due (three of its
// periods), so that the dialog's next turn takes its tick before the line after this one.
bool PassTheEndTimer(const ScriptLine&, std::wstring*)
{
    const uint64_t due = GetRealTickCount() + 3 * CWorkerDialog::timerPeriod;
    while (GetRealTickCount() < due) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return true;
}

} // namespace

TEST_F(RegenerationTest, AbortingANewReliefFreesItAndLeavesTheProjectGridAsItWas)
{
    // The Abort line is taken when the dialog's loop first runs dry, at the latest when it has served the
    // computation's first progress step: the computation sees the flag whatever the picture's size.
    Rop* project = CommitProject(30, 30, 10);
    ASSERT_NE(project, nullptr);
    project->grid->heights[17] = 3.0f;
    const std::vector<float> before = HeightsOf(project->grid);
    lines.Add(L"click 6007");
    OperationRequest* request = ReliefRequest(GreyPicture(300, 300, 200), 30, 30, 2.0);
    hints.clear();
    EXPECT_EQ(opman->CommitOperation(request), KRT_ERR_ABORTED);
    EXPECT_TRUE(lines.failures.empty());
    EXPECT_EQ(Listed(), 1);
    EXPECT_EQ(HintsOf(2011), 0);
    EXPECT_TRUE(hints.empty());
    EXPECT_EQ(HeightsOf(project->grid), before);
    OperationRequestRelease(&request);
}

TEST_F(RegenerationTest, AbortingAListedOperationKeepsItNotComputed)
{
    // A large picture: a million nodes.
    Rop* project = CommitProject(100, 100, 10);
    ASSERT_NE(project, nullptr);
    OperationRequest* request = ReliefRequest(GreyPicture(1000, 1000, 200), 100, 100, 2.0);
    ASSERT_EQ(opman->CommitOperation(request), KRT_OK);
    OperationRequestRelease(&request);
    ASSERT_EQ(Listed(), 2);
    Rop* relief = RopFromNode(opman->operations->head->next);
    ASSERT_EQ(relief->computed, 1);
    const std::vector<float> before = HeightsOf(project->grid);
    const std::vector<double> vertices = *project->workspace->meshVertices, normals = *project->workspace->meshNormals;
    lines.Add(L"click 6007");
    Rop* op = relief;
    EXPECT_EQ(opman->RunWithProgress(&op), KRT_ERR_ABORTED);
    EXPECT_EQ(op, relief);
    EXPECT_TRUE(opman->ContainsOperation(relief));
    EXPECT_EQ(relief->computed, 0);
    EXPECT_EQ(HeightsOf(project->grid), before);
    // Whether the worker's Abort came in the build or in the display mesh after it, the mesh shows the project.
    EXPECT_EQ(*project->workspace->meshVertices, vertices);
    EXPECT_EQ(*project->workspace->meshNormals, normals);
    // Computed again to the end, it is whole again.
    EXPECT_EQ(opman->RunWithProgress(&op), KRT_OK);
    EXPECT_EQ(relief->computed, 1);
}

// Abort takes at any moment while the progress dialog shows: one after the computation ended (the dialog's end
// timer running) still cancels the run. The new relief is not added, and the project's heights and its display
// mesh, which the worker had made as the run would leave them, are as they were.
TEST_F(RegenerationTest, AnAbortAfterTheComputationEndedKeepsWhatWasThere)
{
    ScriptAddVerb(L"awaitend", AwaitComputationEnd, true);
    Rop* project = CommitProject(40, 40, 10);
    ASSERT_NE(project, nullptr);
    const std::vector<float> before = HeightsOf(project->grid);
    const std::vector<double> vertices = *project->workspace->meshVertices, normals = *project->workspace->meshNormals;
    lines.Add(L"awaitend");
    lines.Add(L"click 6007");
    OperationRequest* request = ReliefRequest(GreyPicture(400, 400, 255), 40, 40, 2.0);
    EXPECT_EQ(opman->CommitOperation(request), KRT_ERR_ABORTED);
    OperationRequestRelease(&request);
    EXPECT_TRUE(lines.failures.empty()) << std::string(lines.failures[0].begin(), lines.failures[0].end());
    EXPECT_EQ(Listed(), 1);
    EXPECT_EQ(HeightsOf(project->grid), before);
    EXPECT_EQ(*project->workspace->meshVertices, vertices);
    EXPECT_EQ(*project->workspace->meshNormals, normals);
}

// An Edit of a listed operation, with Abort pressed after its computation ended and held while the dialog's end
// falls due: the dialog waits for the release, which takes the edit back. The operation keeps its values, its
// heights and its mark, the project its heights and its display mesh.
TEST_F(RegenerationTest, AnAbortPressedAfterAnEditsComputationEndedTakesTheEditBackWhenReleased)
{
    ScriptAddVerb(L"awaitend", AwaitComputationEnd, true);
    ScriptAddVerb(L"pastend", PassTheEndTimer, true);
    Rop* project = CommitProject(40, 40, 10);
    ASSERT_NE(project, nullptr);
    const struct {
        const char* kind;
        OperationRequest* made;
        void (*raise)(Rop& copy); // the sheet's change, on its copy of the block
        double (*height)(const Rop& op);
    } cases[] = {
        {"relief", ReliefRequest(GreyPicture(400, 400, 255), 40, 40, 2.0), [](Rop& c) { c.relief->height = 5.0; },
         [](const Rop& op) { return op.relief->height; }},
        {"puff", PuffRequest(Refs({Circle(20, 20, 15)}), PUFF_PARABOLOIDAL, 2.0),
         [](Rop& c) { c.puff->maxHeight = 5.0; }, [](const Rop& op) { return op.puff->maxHeight; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        OperationRequest* request = c.made;
        ASSERT_EQ(opman->CommitOperation(request), KRT_OK);
        OperationRequestRelease(&request);
        Rop* op = RopFromNode(opman->operations->head->prev);
        ASSERT_EQ(op->computed, 1);
        const std::vector<float> opBefore = HeightsOf(op->grid), projectBefore = HeightsOf(project->grid);
        const std::vector<double> vertices = *project->workspace->meshVertices,
                                  normals = *project->workspace->meshNormals;
        const int listed = Listed();

        // The sheet's request: its own copy of the block, raised to 5 mm.
        Rop* copy = nullptr;
        ASSERT_EQ(op->CloneParameters(&copy), KRT_OK);
        c.raise(*copy);
        ASSERT_EQ(OperationRequestCreate(copy->type, copy->name, op, &request), KRT_OK);
        std::swap(request->relief, copy->relief);
        std::swap(request->puff, copy->puff);
        copy->FreeData();
        std::free(copy);
        for (const wchar_t* line : {L"awaitend", L"mouse 6007 down 5 5", L"pastend", L"mouse 6007 up 5 5"})
            lines.Add(line);
        EXPECT_EQ(opman->CommitOperation(request), KRT_ERR_ABORTED);
        OperationRequestRelease(&request);
        EXPECT_TRUE(lines.failures.empty()) << std::string(lines.failures[0].begin(), lines.failures[0].end());
        EXPECT_EQ(lines.Remaining(), 0) << "the dialog ended before the release";
        ASSERT_EQ(Listed(), listed);
        ASSERT_EQ(RopFromNode(opman->operations->head->prev), op);
        EXPECT_EQ(c.height(*op), 2.0);
        EXPECT_EQ(op->computed, 1);
        ASSERT_NE(op->grid, nullptr);
        EXPECT_EQ(HeightsOf(op->grid), opBefore);
        EXPECT_EQ(HeightsOf(project->grid), projectBefore);
        EXPECT_EQ(*project->workspace->meshVertices, vertices);
        EXPECT_EQ(*project->workspace->meshNormals, normals);
        lines = ScriptLineQueue();
    }
}

// ---- The project grid ----

TEST_F(RegenerationTest, AUniteReliefAfterAResolutionChangeIsCombinedOnce)
{
    Rop* project = CommitProject(10, 10, 2);
    ASSERT_NE(project, nullptr);
    OperationRequest* request = ReliefRequest(GreyPicture(20, 20, 255), 10, 10, 1.25, COMBINE_UNITE);
    ASSERT_EQ(opman->CommitOperation(request), KRT_OK);
    OperationRequestRelease(&request);
    Rop* relief = RopFromNode(opman->operations->head->next);
    const int32_t oldNx = relief->grid->nx;
    // The project gets a finer grid; the relief's no longer fits it.
    project->workspace->resolution = 4;
    Rop* op = project;
    ASSERT_EQ(opman->RunWithProgress(&op), KRT_OK);
    ASSERT_NE(project->grid->nx, oldNx);
    ASSERT_EQ(opman->RebuildProjectGrid(project), KRT_OK);
    EXPECT_EQ(relief->grid->nx, project->grid->nx);
    EXPECT_FLOAT_EQ(HeightAt(project->grid, 5, 5), 1.25f);
    EXPECT_FLOAT_EQ(MaxHeight(project->grid), 1.25f);
    // Rebuilt again with nothing to regenerate, it is the same.
    const std::vector<float> once = HeightsOf(project->grid);
    ASSERT_EQ(opman->RebuildProjectGrid(relief), KRT_OK);
    EXPECT_EQ(HeightsOf(project->grid), once);
}

// ---- Sweep and puff ----

TEST_F(RegenerationTest, AClosedRailSweptWithAndWithoutFill)
{
    Rop* project = CommitProject(10, 10, 10);
    ASSERT_NE(project, nullptr);
    const struct {
        int fill;
        float centre; // height at the rail's centre
    } cases[] = {{0, 0.0f}, {1, 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fill);
        OperationRequest* request = SweepRequest(Refs({Circle(5, 5, 3)}), c.fill, 0.5);
        ASSERT_EQ(opman->CommitOperation(request), KRT_OK);
        OperationRequestRelease(&request);
        Rop* sweep = RopFromNode(opman->operations->head->prev);
        ASSERT_EQ(sweep->type, ROP_SWEEP);
        ASSERT_NE(sweep->grid, nullptr);
        // The ridge along the rail rises to the section's height; outside it nothing.
        EXPECT_NEAR(HeightAt(sweep->grid, 8, 5), 0.5, 0.02);
        EXPECT_NEAR(HeightAt(sweep->grid, 5, 2), 0.5, 0.02);
        EXPECT_FLOAT_EQ(HeightAt(sweep->grid, 9.5, 9.5), 0.0f);
        EXPECT_NEAR(HeightAt(sweep->grid, 5, 5), c.centre, 1e-6);
        EXPECT_NEAR(HeightAt(sweep->grid, 6, 4), c.centre, 1e-6);
        opman->RemoveOperation(sweep);
        sweep->FreeData();
        std::free(sweep);
    }
}

TEST_F(RegenerationTest, APuffOverACircularBorderMatchesSciPy)
{
    Rop* project = CommitProject(4, 4, 20);
    ASSERT_NE(project, nullptr);
    OperationRequest* request = PuffRequest(Refs({Circle(2, 2, 1)}), PUFF_PARABOLOIDAL, 2.0);
    request->puff->smooth = 0;
    ASSERT_EQ(opman->CommitOperation(request), KRT_OK);
    OperationRequestRelease(&request);
    ASSERT_EQ(Listed(), 2);
    const GBuff* grid = project->grid;
    const std::string folder = picture_test::MakeTempFolder("puff_reference");
    ASSERT_FALSE(folder.empty());
    const std::string out = folder + "/heights.f32";
    char arguments[512];
    std::snprintf(arguments, sizeof arguments, " %d %d %.17g %.17g %.17g 2 2 1 1 1 2 %s", grid->nx, grid->ny,
                  grid->range[0], grid->range[2], grid->dx, out.c_str());
    std::string output;
    const int rc = picture_test::RunCommand(
        std::string("/usr/bin/python3 ") + KESTROVA_TEST_TOOLS + "/puff_reference.py" + arguments, &output);
    if (rc == 3) GTEST_SKIP() << output;
    ASSERT_EQ(rc, 0) << output;
    const picture_test::Bytes bytes = picture_test::ReadFile(out);
    ASSERT_EQ(bytes.size(), size_t(grid->nx) * grid->ny * sizeof(float));
    std::vector<float> reference(size_t(grid->nx) * grid->ny);
    std::memcpy(reference.data(), bytes.data(), bytes.size());
    int compared = 0;
    for (int i = 0; i < grid->nx; ++i)
        for (int j = 0; j < grid->ny; ++j) {
            const double x = grid->range[0] + i * grid->dx - 2, y = grid->range[2] + j * grid->dy - 2;
            // The region fill takes in nodes up to a cell and a half outside the border (with the small heights
            // of their distance to it); the reference draws the border exactly.
            if (std::fabs(std::hypot(x, y) - 1.0) < 1.5 * grid->dx) continue;
            const size_t k = size_t(i) * grid->ny + j;
            EXPECT_NEAR(grid->heights[k], reference[k], 0.03) << i << "," << j;
            ++compared;
        }
    EXPECT_GT(compared, grid->nx * grid->ny / 2);
    EXPECT_NEAR(MaxHeight(grid), 2.0, 0.01);
    std::filesystem::remove_all(folder);
}

// ---- Curve references ----

TEST_F(RegenerationTest, CurveReferencesFollowTheModel)
{
    Rop* project = CommitProject(10, 10, 2);
    ASSERT_NE(project, nullptr);
    CObject* a = Line(1, 1, 2, 2);
    CObject* b = Line(3, 3, 4, 4);
    CObject* c = Line(5, 5, 6, 6);
    CObject* onlyContainment = Circle(5, 5, 1);
    // Listed without computing: sweep rails a, b, a; a puff with border b and detail c; a relief with a
    // containment curve; a workspace and a tracing with nothing.
    auto listed = [&](int type, RopSweepParams* sweep, RopPuffParams* puff, RopReliefParams* relief) {
        Rop* rop = nullptr;
        EXPECT_EQ(Rop::Create(type, L"op", nullptr, relief, nullptr, sweep, puff, &rop), KRT_OK);
        EXPECT_EQ(opman->AddOperation(rop), KRT_OK);
        return rop;
    };
    RopSweepParams sweepBlock{};
    sweepBlock.rails = Refs({a, b, a});
    Rop* sweep = listed(ROP_SWEEP, &sweepBlock, nullptr, nullptr);
    RopPuffParams puffBlock{};
    puffBlock.borderCurves = Refs({b});
    puffBlock.detailCurves = Refs({c});
    Rop* puff = listed(ROP_PUFF, nullptr, &puffBlock, nullptr);
    RopReliefParams reliefBlock{};
    reliefBlock.curves = Refs({onlyContainment});
    Rop* relief = listed(ROP_RELIEF, nullptr, nullptr, &reliefBlock);

    const struct {
        CObject* object;
        int referenced;
    } used[] = {{a, 1}, {b, 1}, {c, 1}, {onlyContainment, 0}};
    for (const auto& u : used) EXPECT_EQ(opman->IsObjectReferenced(static_cast<MObject*>(u.object)), u.referenced);

    auto entries = [](const RopObjectRefs* refs) {
        std::vector<void*> found;
        LSTForEachNode(refs->objects->head, [&found](RNode* node) { found.push_back(RopFromNode(node)); });
        return found;
    };
    // Both entries of a go (its host curve being deleted); b keeps its place. Deleting the containment curve
    // leaves the relief's list.
    EXPECT_EQ(opman->ReleaseObjectReferences(static_cast<MObject*>(a)), KRT_OK);
    EXPECT_EQ(opman->RemoveObjectReferences(static_cast<MObject*>(onlyContainment)), KRT_OK);
    EXPECT_EQ(entries(sweep->sweep->rails), std::vector<void*>{b});
    EXPECT_EQ(entries(relief->relief->curves), std::vector<void*>{onlyContainment});
    EXPECT_EQ(entries(puff->puff->detailCurves), std::vector<void*>{c});

    // Letting go of a, the sweep kept the host ids of every rail it listed, in order, so that a can be taken
    // again when its host curve comes back; the records that let go of nothing keep none.
    MDataBase* db = handler->GetModelDataBase();
    auto hostIdsOf = [db](std::vector<const CObject*> objects) {
        std::vector<std::string> ids;
        for (const CObject* object : objects) {
            unsigned char id[16] = {};
            EXPECT_TRUE(db->GetCurveHostObjectId(static_cast<const MObject*>(object), id));
            ids.emplace_back(reinterpret_cast<const char*>(id), sizeof id);
        }
        return ids;
    };
    auto keptIds = [](const RopObjectRefs* refs) {
        std::vector<std::string> ids;
        for (int k = 0; refs->hostIds && k < refs->hostIds->count; ++k)
            ids.emplace_back(static_cast<const char*>(refs->hostIds->data) + size_t(k) * 16, 16);
        return ids;
    };
    EXPECT_EQ(keptIds(sweep->sweep->rails), hostIdsOf({a, b, a}));
    EXPECT_EQ(relief->relief->curves->hostIds, nullptr);
    EXPECT_EQ(puff->puff->detailCurves->hostIds, nullptr);
    EXPECT_EQ(puff->puff->borderCurves->hostIds, nullptr);
    // a's host curve is still in the document here: rebinding gives the sweep its whole list back.
    EXPECT_EQ(opman->RebindObjectIds(), KRT_OK);
    EXPECT_EQ(entries(sweep->sweep->rails), (std::vector<void*>{a, b, a}));

    // Rebinding from stored host ids: an id of a live curve, an id of none; a record without ids keeps its list.
    auto storeIds = [db](RopObjectRefs* refs, std::vector<const CObject*> objects, bool unknown) {
        ARRFree(refs->hostIds);
        ASSERT_EQ(ARRCreate(16, 4, 4, &refs->hostIds), KRT_OK);
        for (const CObject* object : objects) {
            unsigned char id[16] = {};
            ASSERT_TRUE(db->GetCurveHostObjectId(static_cast<const MObject*>(object), id));
            ASSERT_EQ(ARRAppend(id, refs->hostIds), KRT_OK);
        }
        if (unknown) {
            unsigned char none[16];
            std::memset(none, 0x5A, sizeof none);
            ASSERT_EQ(ARRAppend(none, refs->hostIds), KRT_OK);
        }
    };
    storeIds(sweep->sweep->rails, {c, b}, true);
    storeIds(puff->puff->borderCurves, {}, true); // every curve of it was deleted from the host
    EXPECT_EQ(opman->RebindObjectIds(), KRT_OK);
    EXPECT_EQ(entries(sweep->sweep->rails), (std::vector<void*>{c, b}));
    ASSERT_NE(puff->puff->borderCurves->objects, nullptr);
    EXPECT_EQ(LSTCount(puff->puff->borderCurves->objects), 0);
    EXPECT_EQ(entries(puff->puff->detailCurves), std::vector<void*>{c});
    EXPECT_EQ(entries(relief->relief->curves), std::vector<void*>{onlyContainment});
    EXPECT_EQ(handler->RebindObjectIds(), KRT_OK);
    EXPECT_EQ(project->workspace != nullptr, true);
}

TEST_F(RegenerationTest, ProjectValuesNoGridCanBeBuiltFromFailTheCurveBuildsFirst)
{
    Rop* project = CommitProject(10, 10, 2);
    ASSERT_NE(project, nullptr);
    CObject* rail = Line(1, 1, 8, 8);
    Rop* sweep = nullptr;
    RopSweepParams sweepBlock{};
    sweepBlock.rails = Refs({rail});
    sweepBlock.secPt1 = Point3{0.2, 0, 0};
    sweepBlock.secPt2 = Point3{0, 0, 0.5};
    ASSERT_EQ(Rop::Create(ROP_SWEEP, L"s", nullptr, nullptr, nullptr, &sweepBlock, nullptr, &sweep), KRT_OK);
    Rop* puff = nullptr;
    RopPuffParams puffBlock{};
    puffBlock.borderCurves = Refs({Circle(5, 5, 2)});
    puffBlock.profileH = puffBlock.profileR = puffBlock.maxHeight = 1.0;
    ASSERT_EQ(Rop::Create(ROP_PUFF, L"p", nullptr, nullptr, nullptr, nullptr, &puffBlock, &puff), KRT_OK);
    const RopWorkspaceParams good = *project->workspace;
    const struct {
        const char* name;
        double width, length;
        int resolution;
    } cases[] = {
        {"resolution 0", 10, 10, 0},     {"resolution -3", 10, 10, -3}, {"width 0", 0, 10, 2},
        {"negative length", 10, -4, 2},  {"width not a number", std::nan(""), 10, 2},
        {"infinite length", 10, INFINITY, 2}, {"over the node cap", 1e6, 1e6, 1000},
    };
    const std::vector<float> before = HeightsOf(project->grid);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        project->workspace->width = c.width;
        project->workspace->length = c.length;
        project->workspace->resolution = c.resolution;
        EXPECT_EQ(opman->BuildSweep(sweep, project), -2);
        EXPECT_EQ(opman->BuildPuff(puff, project), -2);
        EXPECT_EQ(sweep->grid, nullptr);
        EXPECT_EQ(puff->grid, nullptr);
    }
    *project->workspace = good;
    EXPECT_EQ(HeightsOf(project->grid), before);
    // With the project's own values both build, and a build replaces the grid an earlier one left.
    EXPECT_EQ(opman->BuildSweep(sweep, project), KRT_OK);
    EXPECT_EQ(opman->BuildSweep(sweep, project), KRT_OK);
    EXPECT_EQ(opman->BuildPuff(puff, project), KRT_OK);
    EXPECT_EQ(opman->BuildPuff(puff, project), KRT_OK);
    EXPECT_EQ(sweep->grid->nx, project->grid->nx);
    EXPECT_EQ(puff->grid->ny, project->grid->ny);
    // Without block: -1.
    Rop* bare = rop_test_bare(ROP_SWEEP);
    EXPECT_EQ(opman->BuildSweep(bare, project), -1);
    EXPECT_EQ(opman->BuildSweep(nullptr, project), -1);
    bare->type = ROP_PUFF;
    EXPECT_EQ(opman->BuildPuff(bare, project), -1);
    for (Rop* rop : {sweep, puff, bare}) {
        rop->FreeData();
        std::free(rop);
    }
}

TEST_F(RegenerationTest, RegeneratingAListComputesEachAndClearsTheCurrentOperation)
{
    Rop* project = CommitProject(10, 10, 2);
    ASSERT_NE(project, nullptr);
    for (double height : {1.0, 2.0}) {
        OperationRequest* request = ReliefRequest(GreyPicture(4, 4, 255), 2, 2, height);
        ASSERT_EQ(opman->CommitOperation(request), KRT_OK);
        OperationRequestRelease(&request);
    }
    ASSERT_EQ(Listed(), 3);
    Rop* reliefs[2] = {RopFromNode(opman->operations->head->next), RopFromNode(opman->operations->head->next->next)};
    for (Rop* relief : reliefs) relief->computed = 0;
    Ring* list = nullptr;
    ASSERT_EQ(LSTCreate(int(sizeof(Rop*)), &list), KRT_OK);
    for (Rop* relief : reliefs) ASSERT_EQ(LSTAppend(list, &relief), KRT_OK);
    hints.clear();
    EXPECT_EQ(opman->RegenerateOperations(list), KRT_OK);
    for (Rop* relief : reliefs) EXPECT_EQ(relief->computed, 1);
    std::vector<void*> regenerated;
    for (const regen_test::Hint& h : hints)
        if (h.hint == 58) regenerated.push_back(h.object);
    EXPECT_EQ(regenerated, (std::vector<void*>{reliefs[0], reliefs[1]}));
    EXPECT_EQ(handler->GetCurrentOperation(), nullptr);
    LSTDestroy(&list);
}
