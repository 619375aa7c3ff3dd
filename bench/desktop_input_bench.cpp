// Input on the desktop, from the X event to the picture on the screen:
// - a click on a push button (press and release sent to its X window, as the X
//   server sends a person's click) until the button's command has come and
//   the changed picture has been put on the screen; goal: within 50 ms;
// - one step of an orbit drag in the Perspective view, showing a relief of
//   150 x 150 quads (a move with the button held) until the view has redrawn
//   and its new frame is on the screen,
//   beside the view's own redraw alone; goal: within one frame (1/60 s) of the
//   redraw.
// Each run is one whole round on the interface thread, as the host's loop
// runs it. Run under an X display (xvfb-run when there is none);
// LP_NUM_THREADS=0 keeps Mesa's software rasteriser on the drawing thread.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "bench_goals.h"
#include "platform/mfc/CWinThread.h"
#include "platform/opennurbs/ON_Mesh.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"
#include "platform/rhino/CRhinoView.h"
#include "platform/rhino/CRhinoViewWindow.h"
#include "platform/win32/windows.h"
#include "platform/win32/x_desktop.h"
#include "platform/win32/x_display.h"

// After ours: X11's macros (Bool, Status) would change what ours declare.
#include <X11/Xlib.h>

namespace {

constexpr double kClickLimitMs = 50.0;
constexpr double kFrameMs = 1000.0 / 60.0;
const char* const kClickGoal = "click to the repainted button on the screen within 50 ms";
const char* const kOrbitGoal = "orbit step on the screen within one frame of the view's redraw";

int commands = 0;

LRESULT OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) ++commands;
    return DefWindowProcW(window, message, wParam, lParam);
}

// Runs the interface thread as the host's loop does until `done()`: messages, idle, the views' redraws, what
// changed put on the screen.
template <typename Done>
void RunUntil(Done done)
{
    for (int round = 0; round < 100000 && !done(); ++round) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        RhinoApp().RedrawInvalidViews();
        CRhinoViewWindow::ShowRedrawnViews();
        if (done()) break;
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) WaitMessageUntil(GetRealTickCount() + 50);
    }
    XDesktopShowChanges();
    XSync(GetXDisplay(), False);
}

// A relief for the views to show, as a puff's or a picture's comes out: a grid of kReliefCells x kReliefCells
// quads over 60 x 60 units, its heights in waves.
constexpr int kReliefCells = 150;
ON_Mesh Relief()
{
    ON_Mesh mesh;
    const float step = 60.0f / kReliefCells;
    for (int j = 0; j <= kReliefCells; ++j)
        for (int i = 0; i <= kReliefCells; ++i)
            mesh.m_V.push_back({i * step, j * step, 3.0f * std::sin(i * 0.2f) * std::cos(j * 0.15f)});
    for (int j = 0; j < kReliefCells; ++j)
        for (int i = 0; i < kReliefCells; ++i) {
            ON_MeshFace face;
            const int corner = j * (kReliefCells + 1) + i;
            face.vi[0] = corner, face.vi[1] = corner + 1, face.vi[2] = corner + kReliefCells + 2,
            face.vi[3] = corner + kReliefCells + 1;
            mesh.m_F.push_back(face);
        }
    mesh.ComputeFaceNormals();
    return mesh;
}

struct Scene {
    Display* user = nullptr; // the X server's side: events sent as a person's input comes
    HWND owner = nullptr;
    HWND button = nullptr;
    HWND viewFrame = nullptr;
    CRhinoViewWindow* view = nullptr;
};

Scene& TheScene()
{
    static Scene* scene = [] {
        auto* s = new Scene;
        SetInterfaceThreadId(GetCurrentThreadId());
        s->user = XOpenDisplay(nullptr);
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = OwnerProc;
        windowClass.lpszClassName = L"BenchOwner";
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        RegisterClassW(&windowClass);
        s->owner = CreateWindowExW(0, L"BenchOwner", L"Click", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0, 200, 120,
                                   nullptr, nullptr, nullptr, nullptr);
        s->button = CreateWindowExW(0, L"Button", L"Press", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 20, 100, 30,
                                    s->owner, reinterpret_cast<HMENU>(1), nullptr, nullptr);
        RhinoApp().CreateStandardViews(400, 300);
        if (CRhinoDoc* doc = RhinoApp().ActiveDoc()) doc->AddMeshObject(Relief());
        CRhinoView* perspective = RhinoApp().FindView(L"Perspective");
        if (perspective != nullptr) perspective->ZoomExtents();
        s->viewFrame = CreateWindowExW(0, L"BenchOwner", L"Perspective", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 250,
                                       0, 400, 300, nullptr, nullptr, nullptr, nullptr);
        RECT client{};
        GetClientRect(s->viewFrame, &client);
        s->view = CRhinoViewWindow::Create(perspective, s->viewFrame);
        if (s->view != nullptr) MoveWindow(s->view->Window(), 0, 0, client.right, client.bottom, TRUE);
        XDesktopStart(nullptr);
        // Until the windows show with their first pictures: nothing is left to take.
        RunUntil([] {
            MSG msg;
            return PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) == FALSE;
        });
        return s;
    }();
    return *scene;
}

void Send(Display* user, unsigned long window, int type, int x, int y, unsigned int state, unsigned int button)
{
    XEvent event{};
    event.xbutton.type = type;
    event.xbutton.window = window;
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.state = state;
    event.xbutton.button = button;
    event.xbutton.same_screen = True;
    if (type == MotionNotify) {
        event.xmotion.type = MotionNotify;
        event.xmotion.state = state;
    }
    XSendEvent(user, window, False, NoEventMask, &event);
    XFlush(user);
}

void BM_ClickToScreen(benchmark::State& state)
{
    Scene& s = TheScene();
    const unsigned long x = XDesktopWindowOf(s.owner);
    if (s.user == nullptr || x == 0) {
        state.SkipWithError("no X display, or the window does not show");
        return;
    }
    for (auto _ : state) {
        const int before = commands;
        Send(s.user, x, ButtonPress, 60, 35, 0, Button1);
        Send(s.user, x, ButtonRelease, 60, 35, Button1Mask, Button1);
        RunUntil([before] { return commands > before; });
    }
}
BENCHMARK(BM_ClickToScreen)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_OrbitStepToScreen(benchmark::State& state)
{
    Scene& s = TheScene();
    const unsigned long x = XDesktopWindowOf(s.viewFrame);
    CRhinoView* view = s.view != nullptr ? s.view->View() : nullptr;
    if (s.user == nullptr || x == 0 || view == nullptr) {
        state.SkipWithError("no X display, or the view does not show");
        return;
    }
    Send(s.user, x, ButtonPress, 100, 100, 0, Button1);
    int step = 0;
    for (auto _ : state) {
        const unsigned int redraws = view->RedrawCount();
        ++step;
        Send(s.user, x, MotionNotify, 100 + (step % 2 ? 5 : -5), 100, Button1Mask, 0);
        RunUntil([view, redraws] { return view->RedrawCount() > redraws; });
    }
    Send(s.user, x, ButtonRelease, 100, 100, Button1Mask, Button1);
    RunUntil([] {
        MSG msg;
        return PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) == FALSE;
    });
}
BENCHMARK(BM_OrbitStepToScreen)->Unit(benchmark::kMillisecond)->Iterations(40);

// The reference: the view's own redraw, nothing else.
void BM_ViewRedraw(benchmark::State& state)
{
    Scene& s = TheScene();
    CRhinoView* view = s.view != nullptr ? s.view->View() : nullptr;
    if (view == nullptr) {
        state.SkipWithError("no view");
        return;
    }
    for (auto _ : state) view->Redraw();
}
BENCHMARK(BM_ViewRedraw)->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double click = reporter.time("BM_ClickToScreen"), orbit = reporter.time("BM_OrbitStepToScreen"),
                 redraw = reporter.time("BM_ViewRedraw");
    if (click > 0)
        printGoal(kClickGoal, click / kClickLimitMs, 1.0);
    else
        printGoalNotMeasured(kClickGoal, 1.0, "no X display");
    if (orbit > 0 && redraw > 0)
        printGoal(kOrbitGoal, orbit / (redraw + kFrameMs), 1.0);
    else
        printGoalNotMeasured(kOrbitGoal, 1.0, "no X display");
    XDesktopStop();
    return 0;
}
