// Sample program of the relief builders on curves: a puffed cushion and a
// swept relief from curves made here; writes each grid as an ASCII STL solid
// into the directory given on the command line, and prints where the files
// are and the triangles they hold. (The relief from a picture is the command
// kestrova-relief.)

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "grid_stl_file.h"
#include "kernel/curves/trace.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"
#include "kernel/heightgrid/gbuff.h"
#include "kernel/heightgrid/puff.h"
#include "kernel/heightgrid/sweep.h"
#include "kernel/shapes/arc_traces.h"

namespace {

constexpr double kCell = 0.25; // node spacing in model units (millimetres)

Trace* Polyline(const std::vector<Point3>& pts)
{
    Trace* trace = nullptr;
    if (LSTCreate(sizeof(TracePt), &trace) != 0) return nullptr;
    for (const Point3& p : pts) {
        TracePt pt{};
        pt.pos = p;
        if (LSTAppend(trace, &pt) != 0) {
            LSTDestroy(&trace);
            return nullptr;
        }
    }
    return trace;
}

// A closed star of `tips` points about (cx, cy) between radii r0 and r1.
Trace* Star(double cx, double cy, double r0, double r1, int tips)
{
    std::vector<Point3> pts;
    for (int k = 0; k <= 2 * tips; ++k) {
        const double a = M_PI * k / tips + M_PI / 2.0;
        const double r = k % 2 == 0 ? r1 : r0;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a), 0.0});
    }
    pts.back() = pts.front();
    return Polyline(pts);
}

Trace* Circle(double cx, double cy, double r)
{
    const Point3 c{cx, cy, 0}, x{1, 0, 0}, z{0, 0, 1};
    Trace* t = nullptr;
    return SHAPEMakeCircleTrace(&c, r, &x, &z, &t) == 0 ? t : nullptr;
}

// A trace list owning the given traces; null when any is missing or a node cannot be made.
TraceNode* ListOf(const std::vector<Trace*>& traces)
{
    TraceNode* head = nullptr;
    for (Trace* t : traces) {
        auto* node = static_cast<TraceNode*>(std::calloc(1, sizeof(TraceNode)));
        if (!node || !t) {
            std::free(node);
            LSTDestroy(&t);
            continue;
        }
        node->next = node;
        node->prev = node;
        node->trace = t;
        LSTNodeAppend(node, &head);
    }
    if (LSTNodeCount(head) != static_cast<int>(traces.size())) TRACEListFree(&head);
    return head;
}

GBuff* FreshGrid(double xlen, double ylen)
{
    const Box box{{0.0, 0.0, 0.0, xlen, ylen, 10.0}};
    GBuff* grid = nullptr;
    if (GBUFFBuildExactRangeBuff(&box, Point3{}, 0.01, kCell, xlen, ylen, &grid) != 0) return nullptr;
    return grid;
}

// Puff: a round cushion with a star-shaped hole and a crease across it.
int BuildPuff(GBuff* grid)
{
    TraceNode* borders = ListOf({Circle(20, 20, 16), Star(20, 20, 2.5, 6, 5)});
    TraceNode* details = ListOf({Polyline({{4, 20, 0}, {11, 20, 0}})});
    int status = borders && details ? 0 : -7;
    if (status == 0) status = RELIEFBuildPuff(grid, borders, details, PUFF_ELLIPSOIDAL, 0, 25.0, 50.0, nullptr, 5.0);
    TRACEListFree(&borders);
    TRACEListFree(&details);
    return status;
}

// Sweep: a filled star plateau with a rounded rim and an open zig-zag ridge.
int BuildSweep(GBuff* grid)
{
    TraceNode* rails = ListOf({Star(16, 22, 6, 12, 5), Polyline({{32, 6, 0}, {36, 18, 0}, {32, 30, 0}, {36, 40, 0}})});
    const double a[3] = {1.5, 0.0, 0.0};
    const double b[3] = {0.0, 0.0, 3.0};
    int status = rails ? 0 : -7;
    if (status == 0) status = RELIEFBuildSweep(grid, rails, nullptr, a, b, SECTION_CONVEX_ARC, 0, 1);
    TRACEListFree(&rails);
    return status;
}

int Run(const std::string& outdir, const char* name, double xlen, double ylen, int (*build)(GBuff*))
{
    GBuff* grid = FreshGrid(xlen, ylen);
    if (!grid) {
        std::fprintf(stderr, "%s: the grid could not be made\n", name);
        return 1;
    }
    int status = build(grid);
    long facets = 0;
    const std::string path = outdir + "/" + name + ".stl";
    std::string why = status == KRT_ERR_NOMEM
                          ? "out of memory while the relief was built"
                          : "the relief could not be built (kernel status " + std::to_string(status) + ")";
    if (status == 0) status = WriteGridStlFile(grid, path, &facets, &why);
    if (status == 0)
        std::printf("%s: %s (%ld triangles, grid %d x %d)\n", name, path.c_str(), facets, grid->nx, grid->ny);
    else
        std::fprintf(stderr, "%s: %s\n", name, why.c_str());
    GBUFFFree(&grid);
    return status == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    const std::string outdir = argv[1];
    int failures = Run(outdir, "puff", 40.0, 40.0, BuildPuff);
    failures += Run(outdir, "sweep", 42.0, 44.0, BuildSweep);
    return failures == 0 ? 0 : 1;
}
