// The host's Generate of a large project, run as a user runs it: the plug-in
// loaded, its browser's Project Setup sheet filled in for a workspace of
// 200 x 200 mm at 10 cells a millimetre (2001 x 2001 nodes) and its Generate
// clicked; then a circle of 90 mm drawn on it and the puff sheet's Generate
// for a puff inside it. Each Generate is timed from the click until the four
// views have redrawn after it (Top, Front and Right wire, Perspective shaded,
// all framed on the workspace), as the host redraws them after a line.
//
// Beside each, in the same process, its reference: the operation's
// computation alone (the builder the progress dialog's worker runs), plus one
// bare glDrawElements of the same arrays in each view (the mesh's triangles
// from its own arrays in the shaded view, as shaded_pass_bench draws them, the
// grid's lattice over the mesh's positions in the wire views), each a whole
// redraw of its view, the faster of two rounds. Before any timing the same
// steps run once on a project a tenth the size, so that neither side pays
// for what a process does once (OpenGL's programs, the dialogs' first
// showing).
// Goals: each Generate within 2x its reference; the memory a Generate takes
// at its peak (resident, beyond what the process held before it) within its
// grid, the display mesh and the one copy OpenGL holds of what the views draw
// (the mesh's arrays in single precision and the lattice's strips, as the
// buffers hold them). Printed beside them: the redraws of each view, how
// often each array went to OpenGL, and the working memory Mesa's rasteriser
// takes for the bare draws alone, which the Generate's redraws take as well.
//
// The views draw into GLX pbuffers: run under an X display (scripts/bench runs
// this one under xvfb-run when there is none), with LP_NUM_THREADS=0, as the
// tests run Mesa's software rasteriser. The plug-in's settings go to a
// registry folder of the run's own.

#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_goals.h"
#include "in_process_host.h"
#include "process_memory.h"
#include "display/DisplayMeshBuffers.h"
#include "framework/PlugInEnvironment.h"
#include "kernel/heightgrid/gbuff.h"
#include "platform/mfc/dialog_lines.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"
#include "platform/rhino/CRhinoScript.h"
#include "platform/rhino/CRhinoView.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/KestrovaPlugIn.h"
#include "project/ROpman.h"
#include "project/Rop.h"

namespace {

constexpr double kSide = 200, kCellsPerMm = 10, kPuffRadius = 45;
constexpr int kViewWidth = 640, kViewHeight = 480;
constexpr double kTimeLimit = 2.0, kMemoryLimit = 1.0;
const wchar_t* const kViewNames[] = {L"Top", L"Front", L"Right", L"Perspective"};

using bench_process::RestartPeak;
using bench_process::Seconds;
using bench_host::RunLines;
using bench_process::StatusBytes;

// The arrays of the current project drawn bare in each view: the triangles in the shaded one, the lattice of the
// grid over the mesh's positions in the wire ones, from the arrays themselves.
class BareDraw : public CRhinoDrawCallback {
public:
    const RopWorkspaceParams* mesh = nullptr;
    const std::vector<GLuint>* lattice = nullptr;
    void DrawPassTwo(CRhinoViewport& vp, CRhinoDoc&) override
    {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_DOUBLE, 0, mesh->meshVertices->data());
        if (vp.DisplayMode() == ON::shaded_display) {
            glEnableClientState(GL_COLOR_ARRAY);
            glEnableClientState(GL_NORMAL_ARRAY);
            glNormalPointer(GL_DOUBLE, 0, mesh->meshNormals->data());
            glColorPointer(3, GL_FLOAT, 0, mesh->meshColors->data());
            glDrawElements(GL_TRIANGLES, GLsizei(mesh->meshIndices->size()), GL_UNSIGNED_INT,
                           mesh->meshIndices->data());
            glDisableClientState(GL_NORMAL_ARRAY);
            glDisableClientState(GL_COLOR_ARRAY);
        } else {
            glDisable(GL_LIGHTING);
            glDrawElements(GL_LINES, GLsizei(lattice->size()), GL_UNSIGNED_INT, lattice->data());
        }
        glDisableClientState(GL_VERTEX_ARRAY);
    }
};

// The lattice's edges as node pairs, every edge between neighbouring nodes once.
std::vector<GLuint> LatticeOf(const GBuff& grid)
{
    std::vector<GLuint> pairs;
    pairs.reserve(4 * size_t(grid.nx) * size_t(grid.ny));
    for (int i = 0; i < grid.nx; ++i)
        for (int j = 0; j < grid.ny; ++j) {
            const GLuint k = GLuint(i * grid.ny + j);
            if (j + 1 < grid.ny) pairs.insert(pairs.end(), {k, k + 1});
            if (i + 1 < grid.nx) pairs.insert(pairs.end(), {k, k + GLuint(grid.ny)});
        }
    return pairs;
}

// What one Generate took and did.
struct Run {
    double seconds = 0;
    double peakBytes = 0; // resident memory at the peak, beyond what there was before
    bool peakKnown = false;
    unsigned redraws[4] = {};       // of each view, in kViewNames order
    CDisplayMeshBuffers::Sent sent; // arrays sent to OpenGL during it
};

// The reference: the computation alone and one bare draw of the arrays in each view.
struct Reference {
    double compute = 0, draw = 0;
    double drawBytes = 0; // resident memory at the peak of the bare draws, beyond what there was before them
};

struct Session {
    bool ready = false;
    const char* why = "";
    std::string registry;
    Run workspace, puff;
    Reference workspaceReference, puffReference;
    size_t gridBytes = 0, meshBytes = 0, heldBytes = 0;

    Session()
    {
        why = bench_host::StartInProcessHost(&registry, kViewWidth, kViewHeight);
        if (why != nullptr) return;
        if (!RunLines({L"New", L"Options units mm", L"Display Perspective shaded"})) {
            why = "the session did not start";
            return;
        }
        // Every view framed on the workspace, as a user sees the panel.
        const ON_BoundingBox box(ON_3dPoint(0, 0, -5), ON_3dPoint(kSide, kSide, 5));
        for (const wchar_t* name : kViewNames) {
            CRhinoView* view = RhinoApp().FindView(name);
            ON_Viewport vp = view->Viewport().VP();
            vp.ZoomExtents(box);
            view->Viewport().SetVP(vp);
        }
        // The same steps once on a small project, untimed, then a new document: what is done once a process
        // (OpenGL's programs for each kind of drawing, the dialogs' first showing) is done before the timing, as
        // shaded_pass_bench draws once before it times.
        Run scratch;
        Reference scratchReference;
        if (!MakeWorkspace(kSide / 10, scratch, scratchReference) ||
            !MakePuff(kSide / 10, kPuffRadius / 10, scratch, scratchReference) || !RunLines({L"New"})) {
            why = "the small project of the warm-up could not be made";
            return;
        }
        ready = true;
    }
    ~Session()
    {
        std::error_code ignored;
        if (!registry.empty()) std::filesystem::remove_all(registry, ignored);
    }

    static CROpman& Opman() { return *CKestrovaCmdHandler::GetInstance()->opman; }
    static CRhinoView& View(int k) { return *RhinoApp().FindView(kViewNames[k]); }
    static Rop* CurrentProject()
    {
        return Opman().FindProject(CKestrovaCmdHandler::GetInstance()->GetCurrentOperation());
    }

    // The line that clicks Generate, timed with the redraws after it.
    static bool Generate(Run& run)
    {
        unsigned before[4];
        for (int k = 0; k < 4; ++k) before[k] = View(k).RedrawCount();
        const CDisplayMeshBuffers::Sent sent = CDisplayMeshBuffers::Instance().SentSoFar();
        const double rss = StatusBytes("VmRSS");
        run.peakKnown = RestartPeak();
        const double start = Seconds();
        const bool done = RunLines({L"click Generate"});
        run.seconds = Seconds() - start;
        run.peakBytes = StatusBytes("VmHWM") - rss;
        for (int k = 0; k < 4; ++k) run.redraws[k] = View(k).RedrawCount() - before[k];
        const CDisplayMeshBuffers::Sent& after = CDisplayMeshBuffers::Instance().SentSoFar();
        run.sent = {after.vertices - sent.vertices, after.normals - sent.normals,     after.colours - sent.colours,
                    after.indices - sent.indices,   after.gridNodes - sent.gridNodes, after.lattice - sent.lattice};
        return done;
    }

    // One bare draw of the current project's arrays in each view, the plug-in's callbacks set aside meanwhile:
    // the faster of two rounds, so that the reference errs on the quick side.
    static double BareDraws(double& peakBytes)
    {
        Rop* project = CurrentProject();
        const std::vector<GLuint> lattice = LatticeOf(*project->grid);
        BareDraw bare;
        bare.mesh = project->workspace;
        bare.lattice = &lattice;
        CPlugInEnvironment::GetInstance()->RemoveViewCallbacks();
        const double rss = StatusBytes("VmRSS");
        peakBytes = RestartPeak() ? 0 : -1;
        double fastest = 0;
        for (int round = 0; round < 2; ++round) {
            double seconds = 0;
            for (int k = 0; k < 4; ++k) {
                View(k).AddDrawCallback(&bare);
                const double start = Seconds();
                View(k).Redraw();
                seconds += Seconds() - start;
                View(k).RemoveDrawCallback(&bare);
            }
            fastest = round == 0 ? seconds : std::min(fastest, seconds);
        }
        if (peakBytes == 0) peakBytes = StatusBytes("VmHWM") - rss;
        CPlugInEnvironment::GetInstance()->InitViewCallbacks();
        return fastest;
    }

    // A workspace of side x side mm made through the Project Setup sheet, then its reference: the same workspace
    // built by its builder alone, and the bare draws.
    static bool MakeWorkspace(double side, Run& run, Reference& reference)
    {
        const std::wstring length = std::to_wstring(side);
        if (!RunLines({L"window \"Kestrova Browser\"", L"click 33001", L"window \" Project Setup \"",
                       L"set 6002 " + length, L"set 6003 " + length,
                       L"set 6004 " + std::to_wstring(int(kCellsPerMm))}) ||
            !Generate(run))
            return false;
        Rop* project = CurrentProject();
        if (project == nullptr || project->grid == nullptr || project->workspace == nullptr) return false;
        Rop* alone = nullptr;
        if (Rop::Create(ROP_WORKSPACE, L"alone", project->workspace, nullptr, nullptr, nullptr, nullptr, &alone) != 0)
            return false;
        // The block's copy names the project's arrays: the build makes its own.
        alone->workspace->meshVertices = nullptr;
        alone->workspace->meshIndices = nullptr;
        alone->workspace->meshNormals = nullptr;
        alone->workspace->meshColors = nullptr;
        const double start = Seconds();
        const int built = Opman().BuildWorkspace(alone);
        reference.compute = Seconds() - start;
        alone->FreeData();
        std::free(alone);
        if (built != 0) return false;
        reference.draw = BareDraws(reference.drawBytes);
        return true;
    }

    // A puff in a circle of the radius at the middle of the side x side workspace, made through the puff sheet,
    // then its reference: a copy of the puff computed by its builder alone, and the bare draws.
    static bool MakePuff(double side, double radius, Run& run, Reference& reference)
    {
        const std::wstring middle = std::to_wstring(side / 2);
        if (!RunLines({L"Circle " + middle + L" " + middle + L" 0 " + std::to_wstring(radius)})) return false;
        unsigned circle = 0;
        for (const CRhinoObject* object : RhinoApp().ActiveDoc()->Objects())
            if (!object->IsDeleted() && object->ObjectType() == ON::curve_object)
                circle = object->RuntimeSerialNumber();
        if (!RunLines({L"window \"Kestrova Browser\"", L"click 33285", L"window \" Puffing Operation\"",
                       L"set 1000 \"Border puff\"", L"click 33280", L"set 1683 3", L"click 1680",
                       L"pick " + std::to_wstring(circle)}) ||
            !Generate(run))
            return false;
        Rop* made = CKestrovaCmdHandler::GetInstance()->GetCurrentOperation();
        Rop* project = Opman().FindProject(made);
        if (made == nullptr || made->type != ROP_PUFF || project == nullptr) return false;
        Rop* alone = nullptr;
        if (made->Clone(&alone) != 0) return false;
        const double start = Seconds();
        const int built = Opman().BuildPuff(alone, project);
        reference.compute = Seconds() - start;
        alone->FreeData();
        std::free(alone);
        if (built != 0) return false;
        reference.draw = BareDraws(reference.drawBytes);
        return true;
    }

    bool Workspace()
    {
        if (!MakeWorkspace(kSide, workspace, workspaceReference)) return false;
        const Rop* project = CurrentProject();
        const RopWorkspaceParams& w = *project->workspace;
        gridBytes = size_t(project->grid->nnodes) * (sizeof(float) + sizeof(uint32_t));
        meshBytes = w.meshVertices->size() * sizeof(double) + w.meshNormals->size() * sizeof(double) +
                    w.meshColors->size() * sizeof(float) + w.meshIndices->size() * sizeof(int32_t);
        heldBytes = CDisplayMeshBuffers::Instance().HeldBytes();
        return true;
    }

    bool Puff() { return MakePuff(kSide, kPuffRadius, puff, puffReference); }
};

Session& session()
{
    static Session s;
    return s;
}

// Runs a step of the session once; its time is what measure(session, seconds) gives, false when it failed.
template <typename Measure>
void RunOnce(benchmark::State& state, Measure measure)
{
    Session& s = session();
    for (auto _ : state) {
        double seconds = 0;
        if (!s.ready || !measure(s, seconds)) {
            state.SkipWithError(s.ready ? "a Generate failed" : s.why);
            s.ready = false;
            return;
        }
        state.SetIterationTime(seconds);
    }
}

// The four steps, in this order: each Generate, then its reference.
void RegisterSteps()
{
    const auto once = [](const char* name, bool (*measure)(Session&, double&)) {
        benchmark::RegisterBenchmark(name, [measure](benchmark::State& state) { RunOnce(state, measure); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->UseManualTime();
    };
    once("BM_WorkspaceGenerate", [](Session& s, double& seconds) {
        const bool done = s.Workspace();
        seconds = s.workspace.seconds;
        return done;
    });
    once("BM_WorkspaceReference", [](Session& s, double& seconds) {
        seconds = s.workspaceReference.compute + s.workspaceReference.draw;
        return true;
    });
    once("BM_PuffGenerate", [](Session& s, double& seconds) {
        const bool done = s.Puff();
        seconds = s.puff.seconds;
        return done;
    });
    once("BM_PuffReference", [](Session& s, double& seconds) {
        seconds = s.puffReference.compute + s.puffReference.draw;
        return true;
    });
}

void PrintRun(const char* name, const Run& run, const Reference& reference)
{
    std::printf("  %s: %.2f s; reference %.2f s (computation %.2f s, bare draws %.2f s)\n", name, run.seconds,
                reference.compute + reference.draw, reference.compute, reference.draw);
    std::printf("    redraws: Top %u, Front %u, Right %u, Perspective %u\n", run.redraws[0], run.redraws[1],
                run.redraws[2], run.redraws[3]);
    std::printf("    sent to OpenGL: vertices %u, normals %u, colours %u, indices %u, grid nodes %u, lattice %u\n",
                run.sent.vertices, run.sent.normals, run.sent.colours, run.sent.indices, run.sent.gridNodes,
                run.sent.lattice);
    if (run.peakKnown) std::printf("    memory at the peak: %.0f MB beyond the start\n", run.peakBytes / 1e6);
    if (reference.drawBytes >= 0)
        std::printf("    the rasteriser's working memory for the bare draws alone: %.0f MB\n",
                    reference.drawBytes / 1e6);
}

void PrintGoals(const char* name, const Run& run, const Reference& reference, size_t allowedBytes)
{
    const std::string time = std::string(name) + "'s Generate within 2x its computation and one bare draw a view";
    const std::string memory =
        std::string(name) + "'s Generate within its grid, the display mesh and the copy OpenGL holds";
    const double total = reference.compute + reference.draw;
    if (total <= 0)
        printGoalNotMeasured(time, kTimeLimit, "the reference did not run");
    else
        printGoal(time, run.seconds / total, kTimeLimit);
    if (!run.peakKnown || allowedBytes == 0)
        printGoalNotMeasured(memory, kMemoryLimit, "the peak of the resident memory cannot be restarted here");
    else
        printGoal(memory, run.peakBytes / double(allowedBytes), kMemoryLimit);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RegisterSteps();
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    Session& s = session();
    if (s.gridBytes == 0) {
        for (const char* name : {"workspace", "puff"}) {
            printGoalNotMeasured(std::string(name) + "'s Generate within 2x its computation and one bare draw a view",
                                 kTimeLimit, s.why);
            printGoalNotMeasured(std::string(name) +
                                     "'s Generate within its grid, the display mesh and the copy OpenGL holds",
                                 kMemoryLimit, s.why);
        }
        return 0;
    }
    const size_t allowed = s.gridBytes + s.meshBytes + s.heldBytes;
    std::printf("\n%g x %g mm at %g cells a mm: grid %.0f MB, display mesh %.0f MB, held by OpenGL %.0f MB; "
                "views %d x %d\n",
                kSide, kSide, kCellsPerMm, s.gridBytes / 1e6, s.meshBytes / 1e6, s.heldBytes / 1e6, kViewWidth,
                kViewHeight);
    PrintRun("workspace", s.workspace, s.workspaceReference);
    if (s.puff.seconds > 0) PrintRun("puff", s.puff, s.puffReference);
    PrintGoals("workspace", s.workspace, s.workspaceReference, allowed);
    if (s.puff.seconds > 0)
        PrintGoals("puff", s.puff, s.puffReference, allowed);
    else
        printGoalNotMeasured("puff's Generate within 2x its computation and one bare draw a view", kTimeLimit,
                             "the puff's Generate failed");
    std::fflush(stdout);
    // The host's process ends here as the host ends: the plug-in unloaded first.
    CKestrovaPlugIn::GetInstance().OnUnloadPlugIn();
    return 0;
}
