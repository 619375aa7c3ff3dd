// The shaded pass of the views: a relief of 2000 x 2000 nodes current, drawn
// by the plug-in's callback in a shaded host view, beside a bare
// glDrawElements of the same arrays drawn by a callback of its own in the same
// view, and beside a redraw of the view with no callback drawing anything.
// Each run is a whole redraw of the view (clear, passes, read back); the
// empty redraw is taken off both before they are compared, so that the ratio
// is that of the pass against the bare draw alone. Warm against warm: each
// arrangement of callbacks is drawn once untimed before its timed redraws.
// Goal: the pass within 1.1x the bare draw.
//
// The views draw into GLX pbuffers: run under an X display (scripts/bench runs
// under xvfb-run when there is none); without one, no goal line. LP_NUM_THREADS=0 keeps Mesa's
// software rasteriser on the drawing thread, as the tests run it.

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "bench_goals.h"
#include "framework/PlugInEnvironment.h"
#include "kernel/heightgrid/gbuff.h"
#include "platform/mfc/CToolBar.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"
#include "platform/rhino/CRhinoMainFrame.h"
#include "platform/rhino/CRhinoView.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/KestrovaPlugIn.h"
#include "project/ROpman.h"
#include "project/Rop.h"

namespace {

constexpr int kNodes = 2000;
constexpr int kViewWidth = 640, kViewHeight = 480;
constexpr double kLimit = 1.1;
const char* const kGoal = "shaded pass of a 2000 x 2000-node relief within 1.1x a bare glDrawElements";

// The project's mesh arrays drawn as they stand, in the state the host leaves for the callbacks' passes.
class BareDraw : public CRhinoDrawCallback {
public:
    const RopWorkspaceParams* arrays = nullptr;
    void DrawPassTwo(CRhinoViewport&, CRhinoDoc&) override
    {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_DOUBLE, 0, arrays->meshVertices->data());
        glNormalPointer(GL_DOUBLE, 0, arrays->meshNormals->data());
        glColorPointer(3, GL_FLOAT, 0, arrays->meshColors->data());
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(arrays->meshIndices->size()), GL_UNSIGNED_INT,
                       arrays->meshIndices->data());
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
};

// The Top view, shaded, over a workspace of kNodes x kNodes nodes whose relief (a ripple) is current, with the
// plug-in's browser bar shown so that its callbacks draw.
struct Scene {
    bool ready = false;
    const char* why = "";
    CRhinoView* view = nullptr;
    Rop* workspace = nullptr;
    CToolBar bar;
    BareDraw bare;

    Scene()
    {
        if (!CRhinoView::HaveDisplay()) {
            why = "no X display (run under xvfb-run)";
            return;
        }
        RhinoApp().FileNew();
        if (!RhinoApp().CreateStandardViews(kViewWidth, kViewHeight)) {
            why = "the views could not be made";
            return;
        }
        CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
        CROpman& opman = *handler->opman;
        RopWorkspaceParams block{};
        block.width = block.length = kNodes - 1;
        block.resolution = 1;
        block.corner2 = {double(kNodes - 1), double(kNodes - 1), 0};
        Rop* relief = nullptr;
        if (Rop::Create(ROP_WORKSPACE, L"project", &block, nullptr, nullptr, nullptr, nullptr, &workspace) != 0 ||
            opman.BuildWorkspace(workspace) != 0 || opman.AddOperation(workspace) != 0 ||
            Rop::Create(ROP_RELIEF, L"ripple", nullptr, nullptr, nullptr, nullptr, nullptr, &relief) != 0) {
            why = "the workspace could not be made";
            return;
        }
        const GBuff& g = *workspace->grid;
        const Box range{{g.range[0], g.range[2], 0, g.range[1], g.range[3], 0}};
        if (GBUFFBuildExactRangeBuff(&range, Point3{0, 0, 0}, 0.1, 1.0, kNodes - 1, kNodes - 1, &relief->grid) != 0 ||
            relief->grid->nx != kNodes || relief->grid->ny != kNodes) {
            why = "the relief's grid is not 2000 x 2000 nodes";
            return;
        }
        for (int i = 0; i < kNodes; ++i)
            for (int j = 0; j < kNodes; ++j)
                relief->grid->heights[size_t(i) * kNodes + j] = float(20 + 10 * ((i / 50 + j / 70) % 3));
        if (opman.AddOperation(relief) != 0 || opman.BuildDisplayMesh(relief, workspace) != 0 ||
            handler->SetCurrentOperation(relief) != 0) {
            why = "the relief's display mesh could not be built";
            return;
        }
        bare.arrays = workspace->workspace;

        CRhinoMainFrame* frame = RhinoApp().CreateMainFrame();
        if (frame == nullptr || !bar.Create(frame)) {
            why = "the browser bar could not be made";
            return;
        }
        CKestrovaPlugIn::GetInstance().m_browserBar = &bar;
        view = RhinoApp().FindView(L"Top");
        view->Viewport().SetDisplayMode(ON::shaded_display);
        CPlugInEnvironment::GetInstance()->InitViewCallbacks();
        view->ZoomExtents();
        ready = true;
    }
};

Scene& scene()
{
    static Scene s;
    return s;
}

enum class Drawn { Pass, Bare, Nothing };

// Which callbacks the view has: the plug-in's (one a view), the bare draw's, or none.
void Arrange(Drawn drawn)
{
    Scene& s = scene();
    CPlugInEnvironment::GetInstance()->RemoveViewCallbacks();
    s.view->RemoveDrawCallback(&s.bare);
    if (drawn == Drawn::Pass) CPlugInEnvironment::GetInstance()->InitViewCallbacks();
    if (drawn == Drawn::Bare) s.view->AddDrawCallback(&s.bare);
    s.view->Redraw(); // a warm-up draw, outside the timing
}

void BM_Redraw(benchmark::State& state, Drawn drawn)
{
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError(s.why);
        return;
    }
    Arrange(drawn);
    const unsigned before = s.view->RedrawCount();
    for (auto _ : state) s.view->Redraw();
    if (s.view->RedrawCount() - before != state.iterations()) state.SkipWithError("a redraw did not draw");
}

void BM_ShadedPass(benchmark::State& state) { BM_Redraw(state, Drawn::Pass); }
void BM_BareDrawElements(benchmark::State& state) { BM_Redraw(state, Drawn::Bare); }
void BM_EmptyRedraw(benchmark::State& state) { BM_Redraw(state, Drawn::Nothing); }

BENCHMARK(BM_EmptyRedraw)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_BareDrawElements)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ShadedPass)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double empty = reporter.time("BM_EmptyRedraw"), bare = reporter.time("BM_BareDrawElements"),
                 pass = reporter.time("BM_ShadedPass");
    if (!scene().ready) {
        printGoalNotMeasured(kGoal, kLimit, scene().why);
    } else if (empty <= 0 || bare <= empty || pass <= 0) {
        printGoalNotMeasured(kGoal, kLimit, "a run is missing or the bare draw took no time beyond the empty redraw");
    } else {
        const GBuff* grid = scene().workspace->grid;
        std::printf("\n%d x %d nodes, %zu triangles, a %d x %d view\n", grid->nx, grid->ny,
                    scene().workspace->workspace->meshIndices->size() / 3, kViewWidth, kViewHeight);
        std::printf("  %-40s %9.2f ms\n", "empty redraw", empty);
        std::printf("  %-40s %9.2f ms  (%.2f ms beyond the empty redraw)\n", "bare glDrawElements", bare, bare - empty);
        std::printf("  %-40s %9.2f ms  (%.2f ms beyond the empty redraw)\n", "the plug-in's shaded pass", pass,
                    pass - empty);
        printGoal(kGoal, (pass - empty) / (bare - empty), kLimit);
    }
    // The callbacks go before the views and the handler they draw from.
    if (scene().ready) {
        Arrange(Drawn::Nothing);
        CKestrovaPlugIn::GetInstance().m_browserBar = nullptr;
        scene().bar.DestroyWindow();
    }
    return 0;
}
