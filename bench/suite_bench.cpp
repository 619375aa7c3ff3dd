// The grid passes on a suite of pictures like users' (bench_inputs.h), each
// at about 1000 x 1000 and 2000 x 2000 grid nodes (half a pixel a node),
// beside the references of the other benchmarks in the same run: the puff
// in every profile against SciPy's exact distance transform and the same
// profile; the linear sweep along the largest outline and along all of them
// against OpenCV's fill and distance transform; the fill of all outlines
// against one pass that writes every flag word; the tracer's first call on a
// new mask and a repeated call against OpenCV's findContours on the
// picture's mask.
//
// Like against like: each pass is the least of five calls in this process
// (warm), against its reference's best of several calls in one python
// process. The tracer's first call on a new mask is cold on both sides, the
// least of five fresh processes each: ours, in a process of this program
// that has traced the picture mirrored left to right once (the library's
// code run, its threads started, that call's traces freed), times one call
// on a grid classified from the picture in new memory (made while the
// mirrored one is still alive): the walk of the grid, the traces' nodes and
// the emitter's calls, the nodes from the blocks the first trace freed (the
// library keeps them for the next call) or from the system. OpenCV's, in a
// python process that has called findContours once on the same mirrored
// mask (its result dropped), times one call on the mask read afresh into new
// memory: its copy of the mask, the walk and the contours' arrays handed to
// python, from what its allocator holds since the first call or from the
// system. Neither side counts a process's start: loading the libraries and
// the first call's one-time set-up.
//
// Each goal line names its input; scripts/bench gathers the worst per goal.
// --busy runs everything with as many busy processes as there are cores,
// started and stopped here, and then sets every pass on all cores against
// its own one-thread time. --inputs=a,b and --sizes=1,2 narrow the suite.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_goals.h"
#include "bench/bench_inputs.h"
#include "bench/bench_threads.h"
#include "kernel/curves/trace_list.h"
#include "kernel/curves/trace_walk.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/ring_nodes.h"
#include "kernel/foundation/status.h"
#include "kernel/heightgrid/classify.h"
#include "kernel/heightgrid/contour_trace.h"
#include "kernel/heightgrid/gbuff.h"
#include "kernel/heightgrid/puff.h"
#include "kernel/heightgrid/region_fill.h"
#include "kernel/heightgrid/sweep.h"

namespace {

constexpr double kCell = 0.5;                 // grid spacing, in pixels
constexpr double kWidth = 6.0, kHeight = 3.0; // the sweep's section
constexpr double kPuffGoalAll = 1.0, kPuffGoalOne = 3.0, kSweepGoal = 4.0, kFillGoal = 1.5, kTraceGoal = 3.0;
constexpr double kBusyGoal = 1.2; // all cores against one thread, under load
const char* const kProfiles[] = {"spherical", "ellipsoidal", "paraboloidal"}; // by PUFF_ value

double now()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Least time of `runs` runs of f, each after prepare (untimed); one run only when it takes seconds.
double leastMillis(int runs, const std::function<void()>& prepare, const std::function<bool()>& f)
{
    double best = 1e300;
    for (int k = 0; k < runs; ++k) {
        prepare();
        const double t0 = now();
        if (!f()) return -1;
        best = std::min(best, now() - t0);
        if (best > 2000) break; // one run of seconds says enough
    }
    return best;
}

TraceNode* traceList(const std::vector<std::vector<Point3>>& loops, double scale)
{
    TraceNode* list = nullptr;
    for (const std::vector<Point3>& loop : loops) {
        Trace* trace = nullptr;
        if (LSTCreate(sizeof(TracePt), &trace) != KRT_OK) std::abort();
        for (size_t k = 0; k <= loop.size(); ++k) {
            TracePt pt{};
            pt.pos = {loop[k % loop.size()].x * scale, loop[k % loop.size()].y * scale, 0.0};
            LSTAppend(trace, &pt);
        }
        auto* node = static_cast<TraceNode*>(std::calloc(1, sizeof(TraceNode)));
        node->next = node->prev = node;
        node->trace = trace;
        LSTNodeAppend(node, &list);
    }
    return list;
}

// The grid over the picture: range 0..side pixels, a node every half pixel.
GBuff* newGrid(int side)
{
    const double len = side;
    const Box box{{0.0, 0.0, 0.0, len, len, 1.0}};
    GBuff* grid = nullptr;
    if (GBUFFBuildExactRangeBuff(&box, Point3{}, 0.01, kCell, len, len, &grid) != KRT_OK ||
        GBUFFAllocFlags(grid) != KRT_OK)
        std::abort();
    return grid;
}

uint64_t heightsHash(const GBuff* grid)
{
    uint64_t h = 1469598103934665603ull;
    for (int k = 0; k < grid->nnodes; ++k) {
        uint32_t bits;
        std::memcpy(&bits, &grid->heights[k], 4);
        h = (h ^ bits) * 1099511628211ull;
    }
    return h;
}

std::string writeTemp(const void* data, size_t bytes)
{
    char path[] = "/tmp/kestrova_suiteXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return "";
    const bool ok = write(fd, data, bytes) == static_cast<ssize_t>(bytes);
    close(fd);
    return ok ? path : "";
}

// Runs a references command; its first number, negative when it cannot run.
double reference(const std::string& args)
{
    const std::string cmd = std::string("/usr/bin/python3 ") + KESTROVA_BENCH_DIR + "/suite_references.py " + args;
    FILE* pipe = popen(cmd.c_str(), "r");
    double millis = -1;
    if (pipe) {
        if (std::fscanf(pipe, "%lf", &millis) != 1) millis = -1;
        char rest[256];
        while (std::fgets(rest, sizeof rest, pipe)) {}
        if (pclose(pipe) != 0) millis = -1;
    }
    return millis;
}

struct Options {
    bool busy = false;
    std::vector<std::string> inputs = benchInputNames();
    std::vector<int> sides = {512, 1024};
};

struct Case {
    BenchPicture picture;
    std::vector<std::vector<Point3>> loops;
    std::string label; // "discs 1025"
};

int allCores() { return std::max(2, benchCores()); }

// Goal lines of one pass: against its reference, and under load against its own one-thread time.
void goals(const Options& o, const std::string& what, const std::string& label, double one, double all, double ref,
           double limitAll, double limitOne, const char* refName)
{
    std::printf("  %-44s %-14s 1 thread %9.2f ms, %d threads %9.2f ms, %s %9.2f ms\n", what.c_str(), label.c_str(), one,
                allCores(), all, refName, ref);
    const std::string busy = o.busy ? " busy" : "";
    if (ref <= 0) {
        printGoalNotMeasured(what + " all cores / " + refName + busy + " [" + label + "]", limitAll, "no reference");
    } else {
        printGoal(what + " all cores / " + refName + busy + " [" + label + "]", all / ref, limitAll);
        if (limitOne > 0) printGoal(what + " 1 thread / " + refName + busy + " [" + label + "]", one / ref, limitOne);
    }
    if (o.busy && one > 0) printGoal(what + " all cores / 1 thread busy [" + label + "]", all / one, kBusyGoal);
}

void puffCase(const Options& o, const Case& c)
{
    const int side = c.picture.side;
    GBuff* grid = newGrid(side);
    // The union of the regions, for SciPy: the even-odd fill of every outline.
    TraceNode* borders = traceList(c.loops, 1.0);
    GBUFFFillTraceList(borders, grid);
    std::vector<uint8_t> mask(static_cast<size_t>(grid->nnodes));
    // Node (i, j) is the mask's pixel (row j, column i).
    for (int i = 0; i < grid->nx; ++i)
        for (int j = 0; j < grid->ny; ++j)
            mask[static_cast<size_t>(j) * grid->nx + i] = !(grid->flags[GBUFFNodeOffset(grid, i, j)] & GBUFF_OUTSIDE);
    const std::string maskPath = writeTemp(mask.data(), mask.size());
    for (int profile = PUFF_SPHERICAL; profile <= PUFF_PARABOLOIDAL; ++profile) {
        double t[2] = {0, 0};
        uint64_t hash[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            benchUseThreads(k == 0 ? 1 : allCores());
            t[k] = leastMillis(
                3, [&] { GBUFFReset(grid); },
                [&] {
                    return RELIEFBuildPuff(grid, borders, nullptr, profile, 0, 25.0, 50.0, nullptr, 5.0) == KRT_OK;
                });
            hash[k] = heightsHash(grid);
        }
        if (hash[0] != hash[1])
            std::printf("  puff %s %s: heights differ between 1 and %d threads\n", kProfiles[profile], c.label.c_str(),
                        allCores());
        const double ref = maskPath.empty() ? -1
                                            : reference("puff " + maskPath + " " + std::to_string(grid->ny) + " " +
                                                        std::to_string(grid->nx) + " " + std::to_string(kCell) + " " +
                                                        std::to_string(profile + 1) + " 3");
        goals(o, std::string("puff ") + kProfiles[profile], c.label, t[0], t[1], ref, kPuffGoalAll, kPuffGoalOne,
              "SciPy");
    }
    if (!maskPath.empty()) std::remove(maskPath.c_str());
    TRACEListFree(&borders);
    GBUFFFree(&grid);
}

double loopArea(const std::vector<Point3>& loop)
{
    double a = 0;
    for (size_t k = 0; k < loop.size(); ++k) {
        const Point3& p = loop[k];
        const Point3& q = loop[(k + 1) % loop.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return 0.5 * a;
}

// The input's own cost: its points, and the least time of a pass that only reads every point of every trace once.
// Every fill and sweep must walk all of them, so no pass over the outlines can beat this.
struct PointRead {
    long points = 0;
    double millis = 0;
};

PointRead readEveryPoint(TraceNode* list)
{
    PointRead read;
    double sum = 0;
    read.millis = leastMillis(
        5, [] {},
        [&] {
            long points = 0;
            double s = 0;
            TRACEForEachTrace(list, [&](Trace* trace) {
                TRACEForEachPoint(trace, [&](const TracePt* point) {
                    s += point->pos.x + point->pos.y;
                    ++points;
                });
            });
            read.points = points;
            sum += s;
            return true;
        });
    asm volatile("" ::"g"(sum));
    return read;
}

void printPointRead(const char* what, const std::string& label, const PointRead& read)
{
    std::printf("  %-44s %-14s %9ld points, read every point %9.3f ms\n", what, label.c_str(), read.points,
                read.millis);
}

void sweepCase(const Options& o, const Case& c)
{
    const int side = c.picture.side;
    GBuff* grid = newGrid(side);
    const double A[3] = {kWidth, 0.0, 0.0};
    const double B[3] = {0.0, 0.0, kHeight};
    size_t largest = 0;
    for (size_t k = 0; k < c.loops.size(); ++k)
        if (loopArea(c.loops[k]) > loopArea(c.loops[largest])) largest = k;
    for (bool all : {false, true}) {
        const std::vector<std::vector<Point3>> loops =
            all ? c.loops : std::vector<std::vector<Point3>>{c.loops[largest]};
        TraceNode* read = traceList(loops, 1.0);
        printPointRead(all ? "sweep input, all outlines" : "sweep input, largest outline", c.label,
                       readEveryPoint(read));
        TRACEListFree(&read);
        double t[2] = {0, 0};
        uint64_t hash[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            benchUseThreads(k == 0 ? 1 : allCores());
            TraceNode* rails = nullptr;
            t[k] = leastMillis(
                3,
                [&] {
                    GBUFFReset(grid);
                    TRACEListFree(&rails);
                    rails = traceList(loops, 1.0);
                },
                [&] { return RELIEFBuildSweep(grid, rails, nullptr, A, B, SECTION_LINEAR, 0, 1) == KRT_OK; });
            TRACEListFree(&rails);
            hash[k] = heightsHash(grid);
        }
        if (hash[0] != hash[1])
            std::printf("  sweep %s: heights differ between 1 and %d threads\n", c.label.c_str(), allCores());
        std::string polygons;
        for (const std::vector<Point3>& loop : loops) {
            polygons += std::to_string(loop.size()) + "\n";
            for (const Point3& q : loop)
                polygons += std::to_string(q.x / kCell) + " " + std::to_string(q.y / kCell) + "\n";
        }
        const std::string path = writeTemp(polygons.data(), polygons.size());
        const double ref = path.empty() ? -1
                                        : reference("sweep " + path + " " + std::to_string(grid->ny) + " " +
                                                    std::to_string(grid->nx) + " " + std::to_string(kCell) + " " +
                                                    std::to_string(kWidth) + " " + std::to_string(kHeight) + " 3");
        if (!path.empty()) std::remove(path.c_str());
        goals(o, all ? "sweep linear filled, all outlines" : "sweep linear filled, largest outline", c.label, t[0],
              t[1], ref, kSweepGoal, 0, "OpenCV");
    }
    GBUFFFree(&grid);
}

void fillCase(const Options& o, const Case& c)
{
    GBuff* grid = newGrid(c.picture.side);
    TraceNode* borders = traceList(c.loops, 1.0);
    double write = 1e300, fill = 1e300;
    for (int k = 0; k < 5; ++k) {
        double t0 = now();
        for (int n = 0; n < grid->nnodes; ++n) grid->flags[n] |= GBUFF_OUTSIDE;
        asm volatile("" ::: "memory");
        write = std::min(write, now() - t0);
        t0 = now();
        if (GBUFFFillTraceList(borders, grid) != KRT_OK) std::abort();
        fill = std::min(fill, now() - t0);
    }
    printPointRead("fill input, all outlines", c.label, readEveryPoint(borders));
    std::printf("  %-44s %-14s %9.2f ms, one write pass %9.2f ms\n", "fill, all outlines", c.label.c_str(), fill,
                write);
    printGoal(std::string("fill / one write pass") + (o.busy ? " busy" : "") + " [" + c.label + "]", fill / write,
              kFillGoal);
    TRACEListFree(&borders);
    GBUFFFree(&grid);
}

// The tracer on a grid of one node per pixel, classified from the mask.
struct TraceScene {
    const BenchPicture* picture;
    GBuff* grid = nullptr;
    explicit TraceScene(const BenchPicture& p) : picture(&p)
    {
        const Box box{{0, 0, 0, p.side - 1.0, p.side - 1.0, 0}};
        if (GBUFFBuildExactRangeBuff(&box, Point3{}, 0.1, 1.0, p.side - 1.0, p.side - 1.0, &grid) != KRT_OK)
            std::abort();
        GBUFFClassifyNodes(grid, this, [](void* context, GBuff*, int i, int j) {
            return static_cast<TraceScene*>(context)->picture->inside(i, j) ? 1 : 0;
        });
        for (int k = 0; k < grid->nnodes; ++k) grid->flags[k] |= GBUFF_TOUCHED;
        std::fill(grid->heights, grid->heights + grid->nnodes, 0.0f);
    }
    ~TraceScene() { GBUFFFree(&grid); }
};

int midpoint(void*, GBuff* grid, int i, int j, int edge, Trace** trace)
{
    static const int di[5] = {0, 0, 1, 1, 0}, dj[5] = {0, 0, 0, 1, 1};
    const int a = edge, b = edge % 4 + 1;
    TracePt pt{};
    pt.pos = Point3{grid->range[0] + (i + (di[a] + di[b]) * 0.5) * grid->dx,
                    grid->range[2] + (j + (dj[a] + dj[b]) * 0.5) * grid->dy, 0};
    if (!*trace && LSTCreate(sizeof(TracePt), trace) != KRT_OK) return 0;
    return LSTAppend(*trace, &pt) == KRT_OK;
}

// The picture mirrored left to right: another mask of the same size and kind.
BenchPicture mirrored(const BenchPicture& p)
{
    BenchPicture m = p;
    for (int y = 0; y < p.side; ++y)
        for (int x = 0; x < p.side; ++x)
            m.mask[static_cast<size_t>(y) * p.side + x] = p.mask[static_cast<size_t>(y) * p.side + p.side - 1 - x];
    return m;
}

// Child mode: the first trace of this process on a new mask, in milliseconds, after one untimed trace of the
// mirrored picture.
int newMaskTraceChild(const std::string& name, int side)
{
    BenchPicture p;
    if (!benchMakePicture(name, side, &p)) return 1;
    benchUseThreads(allCores());
    const BenchPicture other = mirrored(p);
    TraceScene otherScene(other); // kept until the end, so that the new grid's memory is none of its
    TraceNode* list = nullptr;
    if (GBUFFTraceAllContours(otherScene.grid, nullptr, nullptr, nullptr, midpoint, &list) != KRT_OK) return 1;
    TRACEListFree(&list); // done with, as a caller would be
    TraceScene scene(p);
    const double t0 = now();
    const int status = GBUFFTraceAllContours(scene.grid, nullptr, nullptr, nullptr, midpoint, &list);
    const double t = now() - t0;
    TRACEListFree(&list);
    std::printf("%.4f\n", t);
    return status == KRT_OK ? 0 : 1;
}

// What the tracer's contract costs by itself for `points` points: a trace's node per point, taken in one piece
// from a block as the tracer's node reserve hands them out, and the emitter called for each (the bench's
// emitter, into those nodes). In a fresh process the block is fresh memory, as on the process's first trace;
// handed a trace whose nodes are spare, it reuses them, as a repeated call does. Milliseconds.
double emitAlone(GBuff* grid, long points, Trace** trace)
{
    const double t0 = now();
    if (!*trace) {
        if (LSTCreate(sizeof(TracePt), trace) != KRT_OK) return -1;
        // Sized as the tracer's reserve sizes it: from a quarter megabyte up, a huge page's worth of nodes.
        const bool huge = points * static_cast<long>(sizeof(RNode) + sizeof(TracePt)) >= 256l << 10;
        const int capacity = huge
                                 ? std::max<int>(static_cast<int>(points), RNODEBlockNodesIn(2l << 20, sizeof(TracePt)))
                                 : static_cast<int>(points);
        RNodeBlock* block = RNODEBlockNew(capacity, sizeof(TracePt));
        if (!block || RNODEBlockTake(block, static_cast<int>(points), &(*trace)->spare) != KRT_OK) return -1;
        RNODEBlockRelease(&block); // the trace's nodes hold it now
    } else {
        LSTClear(*trace);
    }
    const int cells = grid->nx - 1;
    for (long k = 0; k < points; ++k)
        if (!midpoint(nullptr, grid, static_cast<int>(k % cells), static_cast<int>(k / cells % cells),
                      static_cast<int>(k % 4) + 1, trace))
            return -1;
    return now() - t0;
}

// Child mode: emitAlone in a fresh process, in milliseconds.
int firstEmitChild(const std::string& name, int side, long points)
{
    BenchPicture p;
    if (!benchMakePicture(name, side, &p)) return 1;
    TraceScene scene(p);
    Trace* trace = nullptr;
    const double t = emitAlone(scene.grid, points, &trace);
    LSTDestroy(&trace);
    std::printf("%.4f\n", t);
    return t >= 0 ? 0 : 1;
}

// The least of five fresh processes' answers to a child mode of this program; negative when none answered.
double leastOfChildren(const std::string& cmd)
{
    double least = -1;
    for (int k = 0; k < 5; ++k) {
        FILE* pipe = popen(cmd.c_str(), "r");
        double t = -1;
        if (pipe) {
            if (std::fscanf(pipe, "%lf", &t) != 1) t = -1;
            pclose(pipe);
        }
        if (t >= 0 && (least < 0 || t < least)) least = t;
    }
    return least;
}

void traceCase(const Options& o, const Case& c, const char* self)
{
    const BenchPicture& p = c.picture;
    // The first call on a new mask, least of five processes.
    double first = leastOfChildren(std::string(self) + " --new-mask-trace=" + p.name + ":" + std::to_string(p.side));
    if (first < 0) first = 1e300;
    TraceScene scene(p);
    TraceNode* list = nullptr;
    double repeatedOne = 0, repeated = 0;
    for (int k = 0; k < 2; ++k) {
        benchUseThreads(k == 0 ? 1 : allCores());
        (k == 0 ? repeatedOne : repeated) = leastMillis(
            5, [] {},
            [&] { return GBUFFTraceAllContours(scene.grid, nullptr, nullptr, nullptr, midpoint, &list) == KRT_OK; });
    }
    const int contours = TRACEListCount(list);
    long points = 0;
    TRACEForEachTrace(list, [&points](Trace* t) { points += t ? LSTCount(t) : 0; });
    TRACEListFree(&list);
    // The contract's own share: a node and an emitter call per point, first in a fresh process, then reused.
    const double emitFirst = leastOfChildren(std::string(self) + " --first-emit=" + p.name + ":" +
                                             std::to_string(p.side) + ":" + std::to_string(points));
    // The least any call must spend on the grid: one pass reading every flag word (4 bytes a node; OpenCV's
    // mask is a byte a pixel).
    volatile uint32_t sum = 0; // kept, so that the read is not optimised away
    const double flagRead = leastMillis(
        5, [] {},
        [&] {
            uint32_t acc = 0;
            for (int k = 0; k < scene.grid->nnodes; ++k) acc += scene.grid->flags[k];
            sum = sum + acc;
            return true;
        });
    Trace* emitted = nullptr;
    emitAlone(scene.grid, points, &emitted);
    const double emitRepeated = leastMillis(
        5, [] {}, [&] { return emitAlone(scene.grid, points, &emitted) >= 0; });
    LSTDestroy(&emitted);
    std::vector<uint8_t> mask(p.mask.size());
    // The grid's node (i, j) is pixel (x = i, y = j): row j of the mask.
    for (size_t k = 0; k < mask.size(); ++k) mask[k] = p.mask[k] ? 255 : 0;
    const std::string path = writeTemp(mask.data(), mask.size());
    const std::string maskArgs = path + " " + std::to_string(p.side) + " " + std::to_string(p.side);
    const double ref = path.empty() ? -1 : reference("contours " + maskArgs + " 5");
    // OpenCV's first call on a new mask, least of five processes, as ours is taken.
    double refFirst = -1;
    for (int k = 0; k < 5 && !path.empty() && ref > 0; ++k) {
        const double t = reference("contours-new " + maskArgs);
        if (t > 0 && (refFirst < 0 || t < refFirst)) refFirst = t;
    }
    if (!path.empty()) std::remove(path.c_str());
    const std::string label = p.name + " " + std::to_string(p.side) + "px";
    std::printf("  %-44s %-14s first call on a new mask %9.3f ms, repeated %9.3f ms (1 thread %9.3f ms), OpenCV "
                "first call on a new mask %9.3f ms, repeated %9.3f ms (%d contours)\n",
                "tracer", label.c_str(), first, repeated, repeatedOne, refFirst, ref, contours);
    std::printf("  %-44s %-14s %ld points, %zu bytes written per point (OpenCV 8): their nodes and emitter calls "
                "alone %9.3f ms in a fresh process, %9.3f ms reused; one read of the flag words %.3f ms\n",
                "tracer's contract", label.c_str(), points, sizeof(RNode) + sizeof(TracePt), emitFirst, emitRepeated,
                flagRead);
    const std::string busy = o.busy ? " busy" : "";
    const double limit = static_cast<long>(p.side) * p.side < 1000000 ? kTraceGoal : 2.0;
    if (ref <= 0 || refFirst <= 0) {
        printGoalNotMeasured("tracer first call on a new mask / OpenCV" + busy + " [" + label + "]", limit,
                             "no OpenCV");
        printGoalNotMeasured("tracer repeated call / OpenCV" + busy + " [" + label + "]", limit, "no OpenCV");
    } else {
        printGoal("tracer first call on a new mask / OpenCV" + busy + " [" + label + "]", first / refFirst, limit);
        printGoal("tracer repeated call / OpenCV" + busy + " [" + label + "]", repeated / ref, limit);
    }
    if (o.busy && repeatedOne > 0)
        printGoal("tracer repeated call all cores / 1 thread busy [" + label + "]", repeated / repeatedOne, kBusyGoal);
}

// nproc processes that keep a core busy each, until stopped.
struct BusyProcesses {
    std::vector<pid_t> pids;
    explicit BusyProcesses(int count)
    {
        for (int k = 0; k < count; ++k) {
            const pid_t pid = fork();
            if (pid == 0) {
                volatile double x = 1.0;
                for (;;) x = x * 1.0000001 + 1e-9;
            }
            if (pid > 0) pids.push_back(pid);
        }
    }
    ~BusyProcesses()
    {
        for (pid_t pid : pids) kill(pid, SIGKILL);
        for (pid_t pid : pids) waitpid(pid, nullptr, 0);
    }
};

std::vector<std::string> splitList(const std::string& s)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (at <= s.size()) {
        const size_t comma = std::min(s.find(',', at), s.size());
        if (comma > at) out.push_back(s.substr(at, comma - at));
        at = comma + 1;
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    std::vector<std::string> passes = {"puff", "sweep", "fill", "tracer"};
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        if (a.rfind("--new-mask-trace=", 0) == 0) {
            const std::string v = a.substr(17);
            const size_t colon = v.find(':');
            return newMaskTraceChild(v.substr(0, colon), std::atoi(v.c_str() + colon + 1));
        }
        if (a.rfind("--first-emit=", 0) == 0) {
            // name:side:points
            const std::string v = a.substr(13);
            const size_t colon = v.find(':'), second = v.find(':', colon + 1);
            return firstEmitChild(v.substr(0, colon), std::atoi(v.c_str() + colon + 1),
                                  std::atol(v.c_str() + second + 1));
        }
        if (a == "--busy")
            o.busy = true;
        else if (a.rfind("--inputs=", 0) == 0)
            o.inputs = splitList(a.substr(9));
        else if (a.rfind("--passes=", 0) == 0)
            passes = splitList(a.substr(9));
        else if (a.rfind("--sizes=", 0) == 0) {
            o.sides.clear();
            for (const std::string& s : splitList(a.substr(8))) o.sides.push_back(s == "1" ? 512 : 1024);
        } else if (a.rfind("--benchmark", 0) == 0) {
            // scripts/bench hands Google Benchmark's arguments to every benchmark: none apply here.
        } else {
            std::fprintf(stderr, "suite_bench: unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    auto has = [&](const char* pass) { return std::find(passes.begin(), passes.end(), pass) != passes.end(); };
    std::printf("suite: %d cores, %s; grids at half a pixel; load average now:", benchCores(),
                o.busy ? "busy (one busy process per core beside)" : "as the machine is");
    if (FILE* load = std::fopen("/proc/loadavg", "r")) {
        char line[128] = "";
        if (std::fgets(line, sizeof line, load)) std::printf(" %s", line);
        std::fclose(load);
    } else {
        std::printf("\n");
    }
    BusyProcesses* busy = o.busy ? new BusyProcesses(benchCores()) : nullptr;
    for (int side : o.sides)
        for (const std::string& name : o.inputs) {
            Case c;
            if (!benchMakePicture(name, side, &c.picture)) {
                std::printf("  %s at %d pixels: not made (Pillow missing?)\n", name.c_str(), side);
                continue;
            }
            c.loops = benchOutlines(c.picture);
            c.label = name + " " + std::to_string(2 * side + 1);
            size_t corners = 0;
            for (const auto& loop : c.loops) corners += loop.size();
            std::printf("\n== %s: %d x %d pixels, %zu outlines, %zu corners\n", c.label.c_str(), side, side,
                        c.loops.size(), corners);
            if (has("puff")) puffCase(o, c);
            if (has("sweep")) sweepCase(o, c);
            if (has("fill")) fillCase(o, c);
            if (has("tracer")) traceCase(o, c, argv[0]);
            std::fflush(stdout);
        }
    delete busy;
    return 0;
}
