// What a `snap` of a sheet costs: the relief sheet's parameters with its
// nested page of image edits (some sixty labels, edits, buttons, check boxes,
// group boxes and sliders) painted afresh and written as a PNG picture, against the
// same snap of an empty window of the same size. Goal: the sheet's snap costs
// at most 50 ms more than the empty window's, in processor time on one core.
// Both sides warm: each window is snapped once untimed first (the font's
// glyphs and the picture's memory made), then every timed snap paints the
// whole window again.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "bench_goals.h"
#include "platform/mfc/dialog_lines.h"
#include "platform/win32/dialog.h"
#include "platform/win32/windows.h"
#include "resources/dialog_templates.h"

namespace {

INT_PTR QuietPage(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

const DialogTemplate* TemplateOf(UINT id)
{
    for (int i = 0; i < kestrovaDialogTemplateCount; ++i)
        if (kestrovaDialogTemplates[i].id == id) return &kestrovaDialogTemplates[i];
    return nullptr;
}

LPCWSTR FrameClass()
{
    static const bool registered = [] {
        WNDCLASSW info{};
        info.lpfnWndProc = DefWindowProcW;
        info.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        info.lpszClassName = L"KestrovaSnapBench";
        return RegisterClassW(&info) != 0;
    }();
    return registered ? L"KestrovaSnapBench" : nullptr;
}

// A shown window of the page's size, with the page in it or empty.
HWND MakeWindow(LPCWSTR caption, bool withPage)
{
    const DialogTemplate* page = TemplateOf(IDD_RELIEF_PARAMETERS);
    if (page == nullptr || FrameClass() == nullptr) return nullptr;
    RECT size{0, 0, page->cx, page->cy};
    MapDialogRect(nullptr, &size);
    HWND frame = CreateWindowExW(0, FrameClass(), caption, WS_POPUP | WS_VISIBLE, 0, 0, size.right, size.bottom,
                                 nullptr, nullptr, nullptr, nullptr);
    if (frame == nullptr || !withPage) return frame;
    // The page, and the nested page it shows in its lower box, as the relief sheet lays them out.
    HWND parameters = CreateDialogIndirectParamW(nullptr, page, frame, QuietPage, 0);
    HWND edits = parameters != nullptr
                     ? CreateDialogIndirectParamW(nullptr, TemplateOf(IDD_RELIEF_IMAGE_EDITS), parameters, QuietPage, 0)
                     : nullptr;
    if (parameters == nullptr || edits == nullptr) {
        DestroyWindow(frame);
        return nullptr;
    }
    RECT nested{4, 226, 0, 0};
    MapDialogRect(nullptr, &nested);
    SetWindowPos(edits, nullptr, nested.left, nested.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(parameters, SW_SHOW);
    ShowWindow(edits, SW_SHOW);
    return frame;
}

bool RunLine(const std::wstring& text)
{
    ScriptLine line;
    std::wstring reason;
    return ScriptSplitLine(text, &line.words, &reason) && ScriptRunDialogLine(line, &reason);
}

// Every snap paints the whole window again: its pictures are made afresh, as the first snap of a sheet does.
void Snap(benchmark::State& state, LPCWSTR caption, bool withPage)
{
    HWND window = MakeWindow(caption, withPage);
    const std::wstring path = (std::filesystem::temp_directory_path() /
                               ("kestrova-snap-bench-" + std::to_string(getpid()) + ".png"))
                                  .wstring();
    if (window == nullptr || !RunLine(std::wstring(L"window \"") + caption + L"\"")) {
        state.SkipWithError("the window could not be made");
        return;
    }
    if (!RunLine(L"snap . \"" + path + L"\"")) {
        state.SkipWithError("snap failed");
        return;
    }
    for (auto _ : state) {
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        if (!RunLine(L"snap . \"" + path + L"\"")) {
            state.SkipWithError("snap failed");
            break;
        }
    }
    DestroyWindow(window);
    std::error_code ignored;
    if (std::getenv("KESTROVA_KEEP_SNAP") == nullptr) std::filesystem::remove(path, ignored);
}

void BM_SnapEmptyWindow(benchmark::State& state) { Snap(state, L"Empty bench window", false); }
void BM_SnapSheet(benchmark::State& state) { Snap(state, L"Sheet bench window", true); }

BENCHMARK(BM_SnapEmptyWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapSheet)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Processor time: the snap runs on the calling thread only, so this is its cost on one core.
    const double empty = reporter.cpuTime("BM_SnapEmptyWindow"), sheet = reporter.cpuTime("BM_SnapSheet");
    if (empty > 0 && sheet > 0)
        printGoal("sheet snap beyond an empty window's, ms", sheet - empty, 50.0);
    else
        printGoalNotMeasured("sheet snap beyond an empty window's, ms", 50.0, "a snap failed");
    benchmark::Shutdown();
    return 0;
}
