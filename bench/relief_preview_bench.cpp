// The relief sheet's one heavy moment: a weight slider released on a 4096 x
// 4096 picture with the colour filter off rebuilds the grey picture and
// redraws both previews. Measured against the least such a redraw can cost: a
// glClear and a glDrawPixels of the same picture, at the same zoom, in the
// same two windows, each with the context made and dropped as the windows do
// on every paint. Goal: within 3x, warm against warm: both kinds of redraw
// run a few times untimed first (the grey picture's memory, the windows'
// pixel buffers and the driver's code for each drawing state had before).
// Needs an X display (scripts/bench runs under xvfb-run when there is none);
// where the windows cannot draw, it prints why and no goal line.

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>

#include "bench_goals.h"
#include "dialogs/ReliefParamSheet.h"
#include "platform/win32/wgl.h"
#include "project/RasterImage.h"
#include "project/Rop.h"

namespace {

constexpr DWORD kSide = 4096;

// What a paint of a preview costs at least: clear, then the picture's pixels, in the window's own context. False
// when the window cannot draw.
bool ClearAndDraw(COpenGL* window, CxImage* picture)
{
    HWND handle = window->GetSafeHwnd();
    HDC dc = ::GetDC(handle);
    HGLRC context = dc != nullptr ? wglCreateContext(dc) : nullptr;
    const bool drawn = context != nullptr && wglMakeCurrent(dc, context);
    if (drawn) {
        CRect client;
        window->GetClientRect(&client);
        glClearColor(0.0f, 0.247f, 0.5f, 0.5f);
        glClear(GL_COLOR_BUFFER_BIT);
        glViewport(0, 0, client.Width(), client.Height());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0.0, client.Width(), 0.0, client.Height(), -100.0, 100.0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelZoom(window->GetZoom(), window->GetZoom());
        glRasterPos2i(0, 0);
        glDrawPixels(static_cast<GLsizei>(picture->GetWidth()), static_cast<GLsizei>(picture->GetHeight()), GL_BGR_EXT,
                     GL_UNSIGNED_BYTE, picture->GetBits());
        glFlush();
        SwapBuffers(dc);
    }
    wglMakeCurrent(nullptr, nullptr);
    if (dc != nullptr) ::ReleaseDC(handle, dc);
    if (context != nullptr) wglDeleteContext(context);
    return drawn;
}

// The page with its two image windows on a window of its own (the windows are the page's own; the page's dialog
// window is not needed for a rebuild and a redraw), loaded from a block with the picture.
struct Scene {
    CWnd parent;
    CColorToGrayScaleDlg page;
    CReliefImagePage imagePage;
    CRasterImage picture;
    bool ready = false;
    const char* why = "the picture could not be made";

    Scene()
    {
        if (!picture.Create(kSide, kSide, 24)) return;
        for (DWORD y = 0; y < kSide; ++y) {
            BYTE* row = picture.GetBits(y);
            for (DWORD x = 0; x < kSide; ++x) {
                row[3 * x] = static_cast<BYTE>(x * 7 + y);
                row[3 * x + 1] = static_cast<BYTE>((x ^ y) & 0xFF);
                row[3 * x + 2] = static_cast<BYTE>(y * 3 + (x >> 4));
            }
        }
        RopReliefParams block{};
        block.image = &picture;
        page.SetImagePage(&imagePage);
        page.LoadFrom(&block);
        why = "the preview windows could not be made";
        if (!parent.CreateEx(0, AfxRegisterWndClass(0), L"Relief preview bench", WS_POPUP | WS_VISIBLE,
                             CRect(0, 0, 640, 320), nullptr, 0))
            return;
        const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
        if (!page.GetSourceWindow()->Create(nullptr, nullptr, style, CRect(10, 30, 310, 286), &parent, 0) ||
            !page.GetGrayWindow()->Create(nullptr, nullptr, style, CRect(321, 30, 621, 286), &parent, 1) ||
            page.GetGrayImage() == nullptr)
            return;
        // Mesa's software rasteriser compiles its code for a drawing state at the state's first draws (about a
        // second each here); both weights the runs alternate and both windows are drawn until that is done.
        for (UINT weight : {200u, 128u, 200u}) {
            imagePage.m_red = weight;
            page.RebuildGrayImage();
            page.RedrawPreviews();
        }
        why = "the preview windows cannot draw (no X display: run under xvfb-run)";
        ready = true;
        for (int round = 0; round < 3 && ready; ++round)
            ready = ClearAndDraw(page.GetGrayWindow(), page.GetGrayImage()) &&
                    ClearAndDraw(page.GetSourceWindow(), page.GetSourceImage());
    }
    ~Scene()
    {
        if (parent.GetSafeHwnd() != nullptr) parent.DestroyWindow();
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BM_SliderRelease(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.ready) {
        state.SkipWithError(scene.why);
        return;
    }
    UINT weight = 128;
    for (auto _ : state) {
        // What the red slider's release does once the page has read the slider.
        scene.imagePage.m_red = weight;
        scene.page.RebuildGrayImage();
        scene.page.RedrawPreviews();
        weight = weight == 128 ? 200 : 128;
    }
}
BENCHMARK(BM_SliderRelease)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClearAndDrawPixels(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.ready) {
        state.SkipWithError(scene.why);
        return;
    }
    for (auto _ : state) {
        ClearAndDraw(scene.page.GetGrayWindow(), scene.page.GetGrayImage());
        ClearAndDraw(scene.page.GetSourceWindow(), scene.page.GetSourceImage());
    }
}
BENCHMARK(BM_ClearAndDrawPixels)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double ours = reporter.time("BM_SliderRelease"), reference = reporter.time("BM_ClearAndDrawPixels");
    if (!TheScene().ready)
        printGoalNotMeasured("relief_preview_redraw", 3.0, TheScene().why);
    else if (ours <= 0.0 || reference <= 0.0)
        printGoalNotMeasured("relief_preview_redraw", 3.0, "a run was left out");
    else
        printGoal("relief_preview_redraw", ours / reference, 3.0);
    return 0;
}
