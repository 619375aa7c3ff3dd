// The memory a project takes in the host, against the memory share
// (MemorySharePercent), as a user meets it:
//
// 1. A document whose project the share's estimate puts at 90% of a share of
//    10% (a 20 x 20 mm workspace with a puff, its cells per millimetre chosen
//    so), opened with "Regenerate on load" and exported without decimation,
//    in the host program itself (kestrova-host of this build, the plug-in
//    registered in a registry of the run's own, as scripts/demo runs it). The
//    goal: the peak of the host's resident memory beyond that of the same
//    session opening and exporting the document as saved (a 2 mm project),
//    within the share (limit 1.0).
// 2. In this process, with the host's views drawing (640 x 480) and the share
//    at 10%: a closed cubic 2.5e9 mm across puffed on a 20 x 20 mm workspace,
//    and one sized to make 95% of the points a curve may have, each drawn and
//    puffed through the puff sheet. Goals: the peak of the resident memory of
//    each Generate beyond what the process held before, within the share; and
//    Abort: the puff of the second curve is generated again with a click on
//    the progress dialog's Abort posted at a tenth, three tenths, ... nine
//    tenths of the time it takes whole (measured first), the click's
//    handling and the worker's stop included. The goal: the slowest return
//    after the click within 0.3 s (ratio to 0.3 s, limit 1.0).
// 3. 500 cycles of a puff generated through the puff sheet and cut from the
//    Projects tree's menu, on a 20 x 20 mm workspace at 10 cells a mm. The
//    goal: the resident memory after the last cycle at most 5 MB above that
//    after the tenth (ratio to 5 MB, limit 1.0).
// 4. At a share of 1%, a 20 x 20 mm project whose estimate is a third of it,
//    with a puff: 20 exports, each undone, then 600 cycles of the puff cut and
//    pasted back, every tenth followed by an export whose meshes the host's
//    Delete deletes. What Undo keeps (the exports undone, the meshes deleted)
//    counts in the share. The goal: the highest resident memory over the run
//    beyond that after a first export undone, within the share (limit 1.0).
// Printed beside them, for information: the estimate the share counts for a
// project against the peak measured for its Generate, a puff and an export
// in this process at 1 and 4 million nodes.
//
// Run under an X display (scripts/bench runs this one under xvfb-run when there
// is none), with LP_NUM_THREADS=0, as the tests run Mesa's software
// rasteriser.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_goals.h"
#include "in_process_host.h"
#include "process_memory.h"
#include "kernel/foundation/memory_budget.h"
#include "kernel/shapes/curve_approx.h"
#include "platform/nlib/nlib.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"
#include "platform/rhino/CRhinoScript.h"
#include "platform/rhino/CRhinoView.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/window.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/KestrovaPlugIn.h"
#include "project/ROpman.h"
#include "project/ReliefObject.h"
#include "project/Rop.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kSharePercent = 10;
constexpr double kProjectShare = 0.9; // the opened project's estimate, of the share
constexpr double kSide = 20;          // millimetres, every workspace here
constexpr double kAbortLimit = 0.3;   // seconds
constexpr double kGrowthLimit = 5e6;  // bytes over the cycles
constexpr int kCycles = 500, kWarmCycles = 10, kMedianCycles = 20;
constexpr int kSmallSharePercent = 1, kExportsUndone = 20, kPasteCycles = 600;
constexpr double kCurveTolerance = 0.01; // the work curves' chord in millimetres
constexpr double kHugeCurve = 2.5e9;     // millimetres across

using bench_process::RestartPeak;
using bench_process::Seconds;
using bench_host::Lines;
using bench_host::NewestCurve;
using bench_host::RunLines;
using bench_process::StatusBytes;

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// ---- The host program ----

// A run of kestrova-host: its exit code, the peak of its resident memory and its printed lines.
struct HostRun {
    int code = -1;
    double peakBytes = 0;
    std::string out;
};

// Runs the host of this build on the script in `folder`, with the registry there; stdin empty.
HostRun RunHost(const fs::path& bin, const fs::path& folder, const std::string& script, const char* program)
{
    HostRun run;
    const fs::path scriptFile = folder / "session.script", outFile = folder / "session.txt";
    WriteFile(scriptFile, script);
    const std::string registry = "KESTROVA_REGISTRY=" + (folder / "registry").string();
    std::vector<std::string> env = {registry};
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "KESTROVA_REGISTRY=", 18) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string exe = (bin / program).string(), scriptPath = scriptFile.string();
    std::vector<std::string> args = {exe};
    if (std::strcmp(program, "kestrova-host") == 0)
        args.insert(args.end(), {"--script", scriptPath});
    else
        args.push_back("/i");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakBytes = double(usage.ru_maxrss) * 1024.0;
    run.out = ReadFile(outFile);
    return run;
}

// Sets a DWORD value of the plug-in's settings in the registry file the host wrote ("name"=dword:...).
bool SetRegistryValue(const fs::path& hive, const std::string& name, unsigned value)
{
    std::string text = ReadFile(hive);
    const std::string key = "\"" + name + "\"=dword:";
    const size_t at = text.find(key);
    if (at == std::string::npos) return false;
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", value);
    text.replace(at + key.size(), 8, digits);
    WriteFile(hive, text);
    return true;
}

// A document's project made dense: its workspace record's length and width made `side` and its cells per unit
// `dots`, where the record keeps them (the name's text starts 4 bytes into the record's body, the length 520, the
// width 528 and the dots 536).
bool WithDenseProject(std::string* file, double side, int32_t dots)
{
    std::string name;
    for (char c : std::string(" Project Setup ")) name += {c, '\0'};
    const size_t at = file->find(name);
    if (at == std::string::npos || file->find(name, at + 1) != std::string::npos || at < 4) return false;
    const size_t body = at - 4;
    std::memcpy(file->data() + body + 520, &side, sizeof side);
    std::memcpy(file->data() + body + 528, &side, sizeof side);
    std::memcpy(file->data() + body + 536, &dots, sizeof dots);
    return true;
}

// The cells per millimetre of a kSide workspace whose estimate (one puff) comes closest to `bytes` from below.
int DotsFor(double bytes)
{
    RopWorkspaceParams workspace{};
    workspace.length = workspace.width = kSide;
    int dots = 1;
    for (int d = 1; d < 100000; ++d) {
        workspace.resolution = d;
        if (double(CReliefObject::WorkspaceMemoryBytes(workspace, 1)) > bytes) break;
        dots = d;
    }
    return dots;
}

const char* const kSetupLines = "window \"Kestrova Browser\"\nclick 33001\nwindow \" Project Setup \"\n";
const char* const kExportLines = "window \"Kestrova Browser\"\nmouse 6001 rdown \"Projects/ Project Setup \"\n"
                                 "mouse 6001 rup \"Projects/ Project Setup \"\nmenu \"Export to Rhino\"\n";

// Goal 1's figures.
struct Opened {
    const char* why = nullptr; // not measured: why
    double ratio = 0, peak = 0, baseline = 0, estimate = 0, budget = 0;
    int dots = 0;
};

Opened OpenAndExport()
{
    Opened result;
    char made[] = "/tmp/kestrova-bench-XXXXXX";
    if (mkdtemp(made) == nullptr) {
        result.why = "no folder for the host's runs";
        return result;
    }
    const fs::path folder = made;
    const fs::path bin = fs::canonical("/proc/self/exe").parent_path().parent_path() / "bin";
    struct Cleanup {
        fs::path folder;
        ~Cleanup()
        {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    } cleanup{folder};
    // The host's key first, then the plug-in registered under it; a session with the project saves the document and
    // leaves the plug-in's settings in the registry for the share and the opening's regeneration to be set.
    if (RunHost(bin, folder, "Echo key\n", "kestrova-host").code != 0 ||
        RunHost(bin, folder, "", "KestrovaRegister").code != 0) {
        result.why = "the host or its registration did not run";
        return result;
    }
    const std::string save = std::string("Options units mm\n") + kSetupLines +
                             "set 6002 20\nset 6003 20\nset 6004 2\nclick Generate\nCircle 10 10 0 6\nSelAll\n"
                             "window \"Kestrova Browser\"\nclick 33285\nwindow \" Puffing Operation\"\n"
                             "set 1000 \"Border puff\"\nclick 33280\nset 1683 3\nclick Generate\nSave small.3dm\n";
    const HostRun saved = RunHost(bin, folder, save, "kestrova-host");
    const fs::path hive = folder / "registry" / "HKEY_CURRENT_USER.reg";
    std::string document = ReadFile(folder / "small.3dm");
    if (saved.code != 0 || document.empty() || !SetRegistryValue(hive, "MemorySharePercent", kSharePercent) ||
        !SetRegistryValue(hive, "szRegenOnLoad", 1) || !SetRegistryValue(hive, "szDecimateCheck", 0)) {
        result.why = "the first session did not save its document and settings";
        return result;
    }
    const int previous = KRTSetMemoryShare(kSharePercent);
    result.budget = double(KRTMemoryBudget());
    KRTSetMemoryShare(previous);
    result.dots = DotsFor(kProjectShare * result.budget);
    RopWorkspaceParams workspace{};
    workspace.length = workspace.width = kSide;
    workspace.resolution = result.dots;
    result.estimate = double(CReliefObject::WorkspaceMemoryBytes(workspace, 1));
    if (!WithDenseProject(&document, kSide, result.dots)) {
        result.why = "the saved document holds no project record where it was looked for";
        return result;
    }
    WriteFile(folder / "dense.3dm", document);
    // The same session twice: the document as saved, then the dense one after it.
    const std::string open = std::string("Open small.3dm\n") + kExportLines + "New\n";
    const HostRun baseline = RunHost(bin, folder, open, "kestrova-host");
    const HostRun dense =
        RunHost(bin, folder, open + "Open dense.3dm\n" + kExportLines + "List\nEcho exported\n", "kestrova-host");
    if (baseline.code != 0 || dense.code != 0 || dense.out.find("exported") == std::string::npos) {
        std::fprintf(stderr, "%s", dense.out.c_str());
        result.why = "the host's session did not run to its end";
        return result;
    }
    if (dense.out.find("message: This needs") != std::string::npos) {
        std::fprintf(stderr, "%s", dense.out.c_str());
        result.why = "the share refused the project or its export";
        return result;
    }
    result.peak = dense.peakBytes;
    result.baseline = baseline.peakBytes;
    result.ratio = (dense.peakBytes - baseline.peakBytes) / result.budget;
    return result;
}

// ---- In this process ----


// The puff sheet's lines for a puff inside the curve, up to its Generate.
std::vector<std::wstring> PuffLines(unsigned curve, const std::wstring& name = L"Border puff")
{
    return {L"window \"Kestrova Browser\"",
            L"click 33285",
            L"window \" Puffing Operation\"",
            L"set 1000 \"" + name + L"\"",
            L"click 33280",
            L"set 1683 3",
            L"click 1680",
            L"pick " + std::to_wstring(curve),
            L"click Generate"};
}

// The closed cubic `size` across through which the host's Curve line draws it.
std::wstring CurveLine(double size)
{
    wchar_t line[256];
    std::swprintf(line, 256, L"Curve 0 0 0 %.6g 0 0 %.6g %.6g 0 0 %.6g 0 0 0 0", size, size, size, size);
    return line;
}

// The points the approximation makes of that curve at the work curves' chord; -1 when it refuses it.
int CurvePoints(double size)
{
    const double x[5] = {0, size, size, 0, 0}, y[5] = {0, 0, size, size, 0};
    std::vector<NlibHPoint> Pw;
    for (int i = 0; i < 5; ++i) Pw.push_back({x[i], y[i], 0.0, 1.0});
    std::vector<double> knots = {0, 0, 0, 0, 1, 2, 2, 2, 2};
    NlibStack stack{};
    N_inurbs(&stack);
    NlibCurve* curve = S_getcus(&stack);
    int points = -1;
    if (curve && U_makcu2(curve, Pw.data(), 4, 3, knots.data(), int(knots.size()) - 1, &stack) == NLIB_OK) {
        double* params = nullptr;
        int count = 0;
        if (NLIBApproximationParameters(1, kCurveTolerance, curve, &params, &count) == 0) points = count;
        std::free(params);
    }
    N_enurbs(&stack);
    return points;
}

// The size of that curve whose approximation makes about `fraction` of the points a curve may have.
double CurveSizeFor(double fraction)
{
    const double wanted = fraction * NLIB_APPROX_MAX_POINTS;
    double lo = 1e3, hi = kHugeCurve;
    for (int k = 0; k < 60; ++k) {
        const double mid = std::sqrt(lo * hi);
        const int points = CurvePoints(mid);
        if (points >= 0 && points <= wanted)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

// The window of the progress dialog, or null.
HWND ProgressDialog()
{
    HWND found = nullptr;
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            wchar_t title[64] = {};
            GetWindowTextW(window, title, 64);
            if (std::wcscmp(title, L"Processing...") != 0 || !IsWindowVisible(window)) return TRUE;
            *reinterpret_cast<HWND*>(context) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

struct Session {
    bool ready = false;
    const char* why = "";
    std::string registry;
    CKestrovaCmdHandler* handler = nullptr;

    Session()
    {
        why = bench_host::StartInProcessHost(&registry, 640, 480);
        if (why != nullptr) return;
        handler = CKestrovaCmdHandler::GetInstance();
        handler->decimateCheck = 0;
        KRTSetMemoryShare(kSharePercent);
        // Once a process: OpenGL's programs, the sheets' first showing, on a small project.
        if (!RunLines({L"New", L"Options units mm", L"Display Perspective shaded"}) || !Workspace(2) ||
            !RunLines({L"Circle 10 10 0 5"}) || !RunLines(PuffLines(NewestCurve())) || !RunLines({L"New"})) {
            why = "the warm-up on a small project did not run";
            return;
        }
        ready = true;
    }
    ~Session()
    {
        std::error_code ignored;
        if (!registry.empty()) fs::remove_all(registry, ignored);
    }

    static bool Workspace(int dots)
    {
        return RunLines(Lines(std::string(kSetupLines) + "set 6002 20\nset 6003 20\nset 6004 " + std::to_string(dots) +
                              "\nclick Generate"));
    }

    // The peak of the resident memory the lines take beyond what the process holds before them.
    static double Peak(const std::vector<std::wstring>& lines, bool* done, double* seconds = nullptr)
    {
        malloc_trim(0);
        const double before = StatusBytes("VmRSS");
        RestartPeak();
        const double start = Seconds();
        *done = RunLines(lines);
        if (seconds != nullptr) *seconds = Seconds() - start;
        return StatusBytes("VmHWM") - before;
    }
};

// Goal 2's figures.
struct Curves {
    const char* why = nullptr;
    double hugePeak = 0, nearPeak = 0, nearSize = 0, wholeSeconds = 0, slowestAbort = 0;
    int nearPoints = 0, aborts = 0;
    bool hugeRefused = false;
    std::vector<double> returns; // after each click
};

Curves CurvesAndAbort(Session& s)
{
    Curves result;
    if (!RunLines({L"New", L"Options units mm"}) || !Session::Workspace(10)) {
        result.why = "the workspace could not be made";
        return result;
    }
    bool done = false;
    // The huge curve, past the point cap at the work curves' chord.
    RunLines({CurveLine(kHugeCurve)});
    std::vector<std::wstring> lines = PuffLines(NewestCurve());
    result.hugePeak = Session::Peak(lines, &done);
    result.hugeRefused =
        s.handler->GetCurrentOperation() == nullptr || s.handler->GetCurrentOperation()->type != ROP_PUFF;
    // The curve near the cap, puffed whole.
    result.nearSize = CurveSizeFor(0.95);
    result.nearPoints = CurvePoints(result.nearSize);
    RunLines({L"SelNone", CurveLine(result.nearSize)});
    lines = PuffLines(NewestCurve());
    result.nearPeak = Session::Peak(lines, &done, &result.wholeSeconds);
    if (!done) {
        result.why = "the puff of the curve near the cap failed";
        return result;
    }
    // Again, with Abort clicked at fractions of the whole time; each a name of its own, as a taken one is refused.
    for (int tenth = 1; tenth <= 9; tenth += 2) {
        lines = PuffLines(NewestCurve(), L"Border puff " + std::to_wstring(tenth));
        const double start = Seconds(), click = start + result.wholeSeconds * tenth / 10.0;
        std::atomic<bool> running{true};
        std::thread clicker([&running, click] {
            while (running.load() && Seconds() < click) std::this_thread::sleep_for(std::chrono::microseconds(200));
            while (running.load()) {
                if (HWND dialog = ProgressDialog()) {
                    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(6007, BN_CLICKED), 0);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        RunLines(lines);
        const double end = Seconds();
        running.store(false);
        clicker.join();
        if (end <= click) continue; // done before the click
        result.returns.push_back(end - click);
        result.slowestAbort = std::max(result.slowestAbort, end - click);
        ++result.aborts;
    }
    return result;
}

// Goal 3's figures: the resident memory after each cycle.
struct Cycles {
    const char* why = nullptr;
    std::vector<double> resident;
    double seconds = 0;
    // The median of the resident memory after the cycles [first, last).
    double Median(int first, int last) const
    {
        std::vector<double> some(resident.begin() + first, resident.begin() + last);
        std::sort(some.begin(), some.end());
        return some[some.size() / 2];
    }
};

Cycles PuffAndCut()
{
    Cycles result;
    if (!RunLines({L"New", L"Options units mm"}) || !Session::Workspace(10) || !RunLines({L"Circle 10 10 0 6"})) {
        result.why = "the workspace could not be made";
        return result;
    }
    const unsigned circle = NewestCurve();
    std::vector<std::wstring> cycle = PuffLines(circle);
    for (const char* line : {"window \"Kestrova Browser\"", "mouse 6001 rdown \"Projects/ Project Setup /Border puff\"",
                             "mouse 6001 rup \"Projects/ Project Setup /Border puff\"", "menu Cut"})
        cycle.push_back(Wide(line));
    const double start = Seconds();
    for (int k = 1; k <= kCycles; ++k) {
        if (!RunLines(cycle)) {
            result.why = "a cycle's lines failed";
            return result;
        }
        result.resident.push_back(StatusBytes("VmRSS"));
    }
    result.seconds = Seconds() - start;
    return result;
}

// Goal 4's figures.
struct KeptForUndo {
    const char* why = nullptr;
    double share = 0, start = 0, afterExports = 0, highest = 0, end = 0, seconds = 0;
    int dots = 0;
};

KeptForUndo ExportsAndDeletesAtASmallShare()
{
    KeptForUndo result;
    const int previous = KRTSetMemoryShare(kSmallSharePercent);
    result.share = double(KRTMemoryBudget());
    result.dots = DotsFor(result.share / 3);
    const std::vector<std::wstring> cutAndPaste = Lines(
        "window \"Kestrova Browser\"\nmouse 6001 rdown \"Projects/ Project Setup /Share puff\"\n"
        "mouse 6001 rup \"Projects/ Project Setup /Share puff\"\nmenu Cut\n"
        "mouse 6001 rdown \"Projects/ Project Setup \"\nmouse 6001 rup \"Projects/ Project Setup \"\nmenu Paste");
    const std::vector<std::wstring> exported = Lines(kExportLines);
    std::vector<std::wstring> exportUndone = exported, exportDeleted = exported;
    exportUndone.push_back(L"Undo");
    for (const wchar_t* line : {L"SelNone", L"Sel last 2 mesh", L"Delete"}) exportDeleted.push_back(line);
    if (!RunLines({L"New", L"Options units mm"}) || !Session::Workspace(result.dots) ||
        !RunLines({L"Circle 10 10 0 6"}) || !RunLines(PuffLines(NewestCurve(), L"Share puff")) ||
        !RunLines(exportUndone)) {
        KRTSetMemoryShare(previous);
        result.why = "the project, its puff or its first export did not run";
        return result;
    }
    result.start = StatusBytes("VmRSS");
    const double start = Seconds();
    const auto note = [&result] { result.highest = std::max(result.highest, StatusBytes("VmRSS")); };
    bool ran = true;
    for (int k = 0; ran && k < kExportsUndone; ++k) {
        ran = RunLines(exportUndone);
        note();
    }
    result.afterExports = StatusBytes("VmRSS");
    for (int k = 1; ran && k <= kPasteCycles; ++k) {
        ran = RunLines(cutAndPaste) && (k % 10 != 0 || RunLines(exportDeleted));
        note();
    }
    result.seconds = Seconds() - start;
    result.end = StatusBytes("VmRSS");
    KRTSetMemoryShare(previous);
    if (!ran) result.why = "a cycle's lines failed";
    return result;
}

// For information: the estimate of a project against its measured peak in this process.
void EstimateTable()
{
    std::printf("\nestimate against the peak of a Generate, a puff and an export together (this process):\n");
    for (int dots : {50, 100}) {
        if (!RunLines({L"New", L"Options units mm"})) return;
        RunLines({L"Circle 10 10 0 6"});
        const unsigned circle = NewestCurve();
        std::vector<std::wstring> lines = Lines(std::string(kSetupLines) + "set 6002 20\nset 6003 20\nset 6004 " +
                                                std::to_string(dots) + "\nclick Generate");
        const std::vector<std::wstring> puff = PuffLines(circle);
        lines.insert(lines.end(), puff.begin(), puff.end());
        const std::vector<std::wstring> exporting = Lines(kExportLines);
        lines.insert(lines.end(), exporting.begin(), exporting.end());
        bool done = false;
        const double peak = Session::Peak(lines, &done);
        RopWorkspaceParams workspace{};
        workspace.length = workspace.width = kSide;
        workspace.resolution = dots;
        const double estimate = double(CReliefObject::WorkspaceMemoryBytes(workspace, 1));
        const double nodes = double(CReliefObject::WorkspaceNodes(workspace));
        std::printf("  %.0f nodes: peak %.0f MB (%.0f bytes a node), estimate %.0f MB (%.0f bytes a node)%s\n", nodes,
                    peak / 1e6, peak / nodes, estimate / 1e6, estimate / nodes, done ? "" : "; a line failed");
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const std::string openGoal = "opening and exporting a project at 90% of a share of 10%, within the share";
    const std::string hugeGoal = "the 2.5e9 mm curve's puff within the share";
    const std::string nearGoal = "the puff of a curve at 95% of the point cap within the share";
    const std::string abortGoal = "Abort of that puff returns within 0.3 s";
    const std::string cycleGoal = "memory over 500 puff-and-cut cycles within 5 MB";
    const std::string keptGoal = "exports undone and deleted, puffs cut and pasted, at a share of 1%, within the share";

    const Opened opened = OpenAndExport();
    if (opened.why == nullptr)
        std::printf("opened: 20 x 20 mm at %d cells a mm, estimate %.0f MB of a share of %.0f MB; host's peak %.0f MB, "
                    "%.0f MB beyond the same session on the small document (%.0f MB)\n",
                    opened.dots, opened.estimate / 1e6, opened.budget / 1e6, opened.peak / 1e6,
                    (opened.peak - opened.baseline) / 1e6, opened.baseline / 1e6);

    Session session;
    Curves curves;
    Cycles cycles;
    KeptForUndo kept;
    if (session.ready) {
        curves = CurvesAndAbort(session);
        if (curves.why == nullptr) {
            std::printf("curves: share %.0f MB; the 2.5e9 mm curve %s, peak %.0f MB; a curve %.4g mm across, %d "
                        "points, puffed in %.2f s, peak %.0f MB\n",
                        double(KRTMemoryBudget()) / 1e6, curves.hugeRefused ? "refused" : "puffed",
                        curves.hugePeak / 1e6, curves.nearSize, curves.nearPoints, curves.wholeSeconds,
                        curves.nearPeak / 1e6);
            std::printf("  returns after Abort:");
            for (double r : curves.returns) std::printf(" %.3f s", r);
            std::printf("\n");
        }
        cycles = PuffAndCut();
        if (cycles.why == nullptr) {
            std::printf("cycles (%.1f s): resident after cycle", cycles.seconds);
            for (int k = kWarmCycles; k <= kCycles; k += 49)
                std::printf(" %d %.1f MB,", k, cycles.resident[k - 1] / 1e6);
            std::printf(" medians %.1f MB (cycles %d to %d) and %.1f MB (the last %d)\n",
                        cycles.Median(kWarmCycles, kWarmCycles + kMedianCycles) / 1e6, kWarmCycles,
                        kWarmCycles + kMedianCycles, cycles.Median(kCycles - kMedianCycles, kCycles) / 1e6,
                        kMedianCycles);
        }
        kept = ExportsAndDeletesAtASmallShare();
        if (kept.why == nullptr)
            std::printf("kept for Undo (%.1f s): share %.0f MB, %d cells a mm; resident %.1f MB after an export "
                        "undone, %.1f MB after %d more, %.1f MB after %d cuts and pastes (highest %.1f MB)\n",
                        kept.seconds, kept.share / 1e6, kept.dots, kept.start / 1e6, kept.afterExports / 1e6,
                        kExportsUndone, kept.end / 1e6, kPasteCycles, kept.highest / 1e6);
        EstimateTable();
    }
    std::printf("\n");
    if (opened.why != nullptr)
        printGoalNotMeasured(openGoal, 1.0, opened.why);
    else
        printGoal(openGoal, opened.ratio, 1.0);
    const char* sessionWhy = !session.ready ? session.why : curves.why;
    if (sessionWhy != nullptr) {
        for (const std::string& goal : {hugeGoal, nearGoal, abortGoal}) printGoalNotMeasured(goal, 1.0, sessionWhy);
    } else {
        const double budget = double(KRTMemoryBudget());
        printGoal(hugeGoal, curves.hugePeak / budget, 1.0);
        printGoal(nearGoal, curves.nearPeak / budget, 1.0);
        if (curves.aborts == 0)
            printGoalNotMeasured(abortGoal, 1.0, "every puff ended before its click");
        else
            printGoal(abortGoal, curves.slowestAbort / kAbortLimit, 1.0);
    }
    const char* cycleWhy = !session.ready ? session.why : cycles.why;
    if (cycleWhy != nullptr)
        printGoalNotMeasured(cycleGoal, 1.0, cycleWhy);
    else
        printGoal(cycleGoal,
                  std::max(0.0, cycles.Median(kCycles - kMedianCycles, kCycles) -
                                    cycles.Median(kWarmCycles, kWarmCycles + kMedianCycles)) /
                      kGrowthLimit,
                  1.0);
    const char* keptWhy = !session.ready ? session.why : kept.why;
    if (keptWhy != nullptr)
        printGoalNotMeasured(keptGoal, 1.0, keptWhy);
    else
        printGoal(keptGoal, std::max(0.0, kept.highest - kept.start) / kept.share, 1.0);
    if (session.ready) CKestrovaPlugIn::GetInstance().OnUnloadPlugIn();
    benchmark::Shutdown();
    return 0;
}
