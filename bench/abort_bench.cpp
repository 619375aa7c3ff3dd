// Abort on the progress dialog of an Edit, clicked on the screen as a person
// clicks it: a puff "Big" 3 mm high inside a circle of 45 mm on a workspace of
// 200 x 200 mm at 10 cells a millimetre (2001 x 2001 nodes), edited to 9 mm
// through its sheet, opened by a double click in the Projects tree. The host
// runs in this process with its windows on the X display (x_desktop.h); a
// second thread, with an X connection of its own, finds the progress dialog
// among the screen's windows by its title, as a person sees it, and clicks its
// Abort with a press and a release sent to its X window, as the server sends a
// person's click: at a moment after the dialog shows, quick (the release
// straight after the press) or held for 0.12 s, as a hand holds it.
//
// First one Edit to 6 mm runs without a click: how long its dialog shows (from
// the clicker's first sight of it to its last). Then, for each moment (0.2,
// 0.5, 0.8 and 1.0 s after the dialog shows; a quarter, a half, three quarters
// and nine tenths of that whole; 100 and 50 ms before its end, where the work
// has returned and the dialog's end is due) and each of the two clicks, the Edit
// to 9 mm with Abort clicked then. A click lands when the dialog still shows
// as it is sent; one that comes after the dialog went is said so and counts
// for nothing. A landed click takes the Edit back when the puff is 6 mm high
// again with its grid, the project's grid and its display mesh as before.
//
// Goals: every click that landed takes the Edit back (the clicks not taken;
// limit 0), and the dialog is gone within 0.3 s of the click's release (the
// slowest of the landed clicks against 0.3 s; limit 1).
//
// Run under an X display without a window manager (scripts/bench runs this one
// under xvfb-run when there is none), with LP_NUM_THREADS=0, as the tests run
// Mesa's software rasteriser.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench_goals.h"
#include "in_process_host.h"
#include "process_memory.h"
#include "kernel/heightgrid/gbuff.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/x_desktop.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/KestrovaPlugIn.h"
#include "project/ROpman.h"
#include "project/Rop.h"

// After ours: X11's macros (Bool, Status) would change what ours declare.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr double kGoneLimit = 0.3;          // seconds from the click's release to the dialog gone
constexpr double kHold = 0.12;              // a held click's press to its release
constexpr double kFixedMoments[] = {0.2, 0.5, 0.8, 1.0};
constexpr double kFractions[] = {0.25, 0.5, 0.75, 0.9};
constexpr double kBeforeTheEnd[] = {0.1, 0.05}; // the last moments: this long before the dialog's end
// Abort's middle in the dialog's client area (dialog units 103..153 x 26..40).
constexpr int kAbortX = 192, kAbortY = 53;

using bench_host::Lines;
using bench_host::NewestCurve;
using bench_host::RunLines;
using bench_process::Seconds;

// The project, its puff and what the views show of them: what an Edit taken back leaves as it was.
struct Kept {
    double height = 0;
    int computed = 0;
    std::vector<float> puffHeights, projectHeights;
    std::vector<double> meshVertices;
    bool operator==(const Kept&) const = default;
};

std::vector<float> HeightsOf(const GBuff* grid)
{
    return grid != nullptr && grid->heights != nullptr
               ? std::vector<float>(grid->heights, grid->heights + int64_t(grid->nx) * grid->ny)
               : std::vector<float>{};
}

Kept Look()
{
    Kept kept;
    CROpman* opman = CKestrovaCmdHandler::GetInstance()->opman;
    for (Rop* op : opman->Order()) {
        if (op->type == ROP_WORKSPACE) {
            kept.projectHeights = HeightsOf(op->grid);
            if (op->workspace != nullptr && op->workspace->meshVertices != nullptr)
                kept.meshVertices = *op->workspace->meshVertices;
        }
        if (op->type == ROP_PUFF && op->puff != nullptr) {
            kept.height = op->puff->maxHeight;
            kept.computed = op->computed;
            kept.puffHeights = HeightsOf(op->grid);
        }
    }
    return kept;
}

// The Edit of the puff to `height` through its sheet, opened from the Projects tree; returns once its Generate is
// over (the progress dialog ended and what follows it done).
bool Edit(int height)
{
    return RunLines(Lines("window \"Kestrova Browser\"\ntab \"Projects Tree\"\n"
                          "mouse 6001 dblclick \"Projects/ Project Setup /Big\"\nwindow \" Puffing Operation\"\n"
                          "set 1683 " +
                          std::to_string(height) + "\nclick Generate"));
}

// ---- The person at the screen, on a thread of its own ----

// One Edit's dialog as the clicker saw it.
struct Seen {
    double moment = -1;    // when to click, after the dialog shows; < 0: no click
    double hold = 0;       // the press's hold before the release
    bool showed = false;   // the dialog was seen
    bool landed = false;   // the click was sent while the dialog showed
    double shownAt = 0, releasedAt = 0, goneAt = 0; // bench_process::Seconds()
};

class Clicker {
public:
    explicit Clicker(Seen& seen) : m_seen(seen), m_thread([this] { Run(); }) {}
    // Ends the clicker's looking, then waits for it.
    ~Clicker()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    // The root's windows.
    std::vector<Window> Windows() const
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        std::vector<Window> windows;
        if (XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count) && children) {
            windows.assign(children, children + count);
            XFree(children);
        }
        return windows;
    }
    bool Shows(Window window) const
    {
        const std::vector<Window> windows = Windows();
        return std::find(windows.begin(), windows.end(), window) != windows.end();
    }
    // The progress dialog's X window, once one shows; 0 when none does now. Windows of another title are looked
    // at once.
    Window Dialog()
    {
        for (Window window : Windows()) {
            if (m_others.count(window) != 0) continue;
            char* name = nullptr;
            const bool named = XFetchName(m_display, window, &name) && name != nullptr;
            const bool dialog = named && std::strcmp(name, "Processing...") == 0;
            if (name != nullptr) XFree(name);
            XWindowAttributes attributes{};
            if (dialog && XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable)
                return window;
            if (named && !dialog) m_others.insert(window);
        }
        return 0;
    }
    void Send(Window window, int type)
    {
        XEvent event{};
        event.xbutton.type = type;
        event.xbutton.window = window;
        event.xbutton.x = kAbortX;
        event.xbutton.y = kAbortY;
        event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
        event.xbutton.button = Button1;
        event.xbutton.same_screen = True;
        XSendEvent(m_display, window, False, NoEventMask, &event);
        XSync(m_display, False);
    }
    void Pause() const { std::this_thread::sleep_for(std::chrono::microseconds(500)); }
    void Run()
    {
        m_display = XOpenDisplay(nullptr);
        if (m_display == nullptr) return;
        Window dialog = 0;
        while (!m_stop && (dialog = Dialog()) == 0) Pause();
        if (dialog != 0) {
            m_seen.showed = true;
            m_seen.shownAt = Seconds();
            if (m_seen.moment >= 0) {
                while (Seconds() < m_seen.shownAt + m_seen.moment && Shows(dialog)) Pause();
                // Sent only while it shows (asked of the server just before): a click on a window gone is no click.
                if (Shows(dialog)) {
                    Send(dialog, ButtonPress);
                    m_seen.landed = true;
                    const double release = Seconds() + m_seen.hold;
                    while (Seconds() < release) Pause();
                    if (Shows(dialog)) Send(dialog, ButtonRelease);
                    m_seen.releasedAt = Seconds();
                }
            }
            while (Shows(dialog)) Pause();
            m_seen.goneAt = Seconds();
        }
        XCloseDisplay(m_display);
    }

    Seen& m_seen;
    Display* m_display = nullptr;
    std::set<Window> m_others;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// One Edit to `height` with the clicker at the screen; what it saw.
Seen EditWatched(int height, double moment, double hold, bool* ran)
{
    Seen seen;
    seen.moment = moment;
    seen.hold = hold;
    {
        Clicker clicker(seen);
        *ran = Edit(height);
    }
    return seen;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const std::string takenGoal = "Abort clicked while an Edit's progress dialog shows takes the Edit back";
    const std::string goneGoal = "Abort's click to the progress dialog gone within 0.3 s";

    std::string registry;
    const char* why = bench_host::StartInProcessHost(&registry, 640, 480);
    std::wstring desktopWhy;
    if (why == nullptr) {
        SetInterfaceThreadId(GetCurrentThreadId());
        if (!XDesktopStart(&desktopWhy)) why = "the windows could not be shown on the X display";
    }
    // The project and its puff, then an Edit that runs to its end: the dialog's whole time.
    double whole = 0;
    Kept edited;
    if (why == nullptr) {
        const bool made =
            RunLines(Lines("New\nOptions units mm\nwindow \"Kestrova Browser\"\nclick 33001\n"
                           "window \" Project Setup \"\nset 6002 200\nset 6003 200\nset 6004 10\nclick Generate\n"
                           "Circle 100 100 0 45")) &&
            RunLines(Lines("window \"Kestrova Browser\"\nclick 33285\nwindow \" Puffing Operation\"\nset 1000 Big\n"
                           "click 33280\nset 1683 3\nclick 1680\npick " +
                           std::to_string(NewestCurve()) + "\nclick Generate"));
        bool ran = false;
        const Seen full = made ? EditWatched(6, -1, 0, &ran) : Seen{};
        edited = Look();
        whole = full.goneAt - full.shownAt;
        if (!made || !ran || !full.showed || edited.height != 6.0 || edited.computed != 1)
            why = "the project, its puff or its Edit without a click did not run";
    }

    struct Click {
        double moment, hold;
        Seen seen;
        bool taken = false;
    };
    std::vector<Click> clicks;
    if (why == nullptr) {
        std::vector<double> moments(std::begin(kFixedMoments), std::end(kFixedMoments));
        for (double fraction : kFractions) moments.push_back(fraction * whole);
        for (double before : kBeforeTheEnd) moments.push_back(std::max(0.0, whole - before));
        std::sort(moments.begin(), moments.end());
        std::printf("the Edit's progress dialog shows %.3f s without a click (2001 x 2001 nodes)\n", whole);
        std::printf("%9s %6s  %-16s %-6s %s\n", "click at", "hold", "dialog", "taken", "release to gone");
        for (double moment : moments)
            for (double hold : {0.0, kHold}) {
                Click click{moment, hold, {}, false};
                bool ran = false;
                click.seen = EditWatched(9, moment, hold, &ran);
                const Kept after = Look();
                click.taken = after == edited;
                // An Edit not taken back is undone for the next, so that each starts from the same puff.
                if (!click.taken) {
                    Edit(6);
                    if (!(Look() == edited)) {
                        why = "an Edit not taken back could not be undone for the next click";
                        break;
                    }
                }
                std::printf("%7.3f s %4.2f s  %-16s %-6s", moment, hold,
                            !click.seen.showed  ? "never showed"
                            : click.seen.landed ? "showed"
                                                : "gone before",
                            click.seen.landed ? (click.taken ? "yes" : "NO") : "-");
                if (click.seen.landed) std::printf(" %.3f s", click.seen.goneAt - click.seen.releasedAt);
                std::printf("%s\n", ran ? "" : "  (a line failed)");
                std::fflush(stdout);
                clicks.push_back(click);
            }
    }

    std::printf("\n");
    int landed = 0, missed = 0;
    double slowest = 0;
    for (const Click& click : clicks) {
        if (!click.seen.landed) continue;
        ++landed;
        if (!click.taken) ++missed;
        slowest = std::max(slowest, click.seen.goneAt - click.seen.releasedAt);
    }
    if (why != nullptr) {
        printGoalNotMeasured(takenGoal, 0.0, why);
        printGoalNotMeasured(goneGoal, 1.0, why);
    } else if (landed == 0) {
        printGoalNotMeasured(takenGoal, 0.0, "no click came while the dialog showed");
        printGoalNotMeasured(goneGoal, 1.0, "no click came while the dialog showed");
    } else {
        std::printf("%d clicks while the dialog showed, %d taken back\n", landed, landed - missed);
        printGoal(takenGoal, missed, 0.0);
        printGoal(goneGoal, slowest / kGoneLimit, 1.0);
    }
    XDesktopStop();
    CKestrovaPlugIn::GetInstance().OnUnloadPlugIn();
    std::error_code ignored;
    if (!registry.empty()) std::filesystem::remove_all(registry, ignored);
    benchmark::Shutdown();
    return 0;
}
