#pragma once
// Kernel status codes: every kernel function returns one of these (0 success,
// negative failure) and hands its results through out-parameters. Headers name
// codes by these names; each call's comment says which it returns and when.
// Calls that also pass on "a step's status" may hand back any code below.
//
// A module with a failure of its own names it beside its calls: in
// kernel/shapes/trace_plane.h, G3D_ERR_NOT_COPLANAR (-4, a number not used
// here) and G3D_ERR_NO_TRACE (-1, a plane test given no trace).

enum KrtStatus : int {
    KRT_OK = 0,
    KRT_ERR_FAIL = -1,             // generic failure: a call's own check failed; its header says which
    KRT_ERR_OPEN = -1,             // the same code where opening a debug dump file or the log file failed
    KRT_ERR_TOO_FEW = -1,          // a degree, knot count or cusp count is too small
    KRT_ERR_ARG = -2,              // bad argument: null record, index out of range, size not positive
    KRT_ERR_DEGENERATE = -3,       // zero-length vector, coincident points, not perpendicular
    KRT_ERR_REBUILD = -6,          // trim rebuilding: a cell outside the grid, a refinement too deep or straying
    KRT_ERR_NOMEM = -7,            // out of memory
    KRT_ERR_NOFILE = -8,           // opening a file failed (import, region file)
    KRT_ERR_EMPTY = -9,            // empty list, or object not found
    KRT_ERR_COLLINEAR = -12,       // three points are collinear, no arc through them
    KRT_ERR_WRITE_TEXT = -16,      // a formatted text write failed
    KRT_ERR_WRITE = -17,           // a binary write wrote fewer items than asked
    KRT_ERR_READ = -18,            // a binary read came back short, or a version is not supported
    KRT_ERR_SEEK = -19,            // a record length is negative, the record cannot be skipped
    KRT_ERR_SPLIT = -25,           // splitting a self-intersecting trace failed
    KRT_ERR_OPEN_REGION = -26,     // a region stayed open
    KRT_ERR_EDGE_COUNT = -27,      // a triangle of an edge table has other than three edges
    KRT_ERR_TOO_MANY = -24,        // more records than the call handles (more than one region)
    KRT_ERR_ABORTED = -34,         // the running operation was aborted or cancelled
    KRT_ERR_NLIB = -53,            // an NLib construction or check failed
    KRT_ERR_MODEL_FILE = -55,      // a section or table of a model file cannot be read
    KRT_ERR_CURVE_TOO_LARGE = -66, // a curve's points are not finite or lie beyond the coordinate bound
    KRT_ERR_CURVE_TOO_LONG = -67,  // a curve needs more points than its length over the tolerance allows
    KRT_ERR_MEMORY_SHARE = -68,    // an allocation would pass the share of the machine's memory (memory_budget.h)
    KRT_ERR_GRID_TOO_LARGE = -69,  // a grid would have more nodes than one grid may have
    KRT_ERR_MISMATCH = -100,       // records that must agree do not: a point chosen for a crossing strays from it
    KRT_ERR_TOOL_OFFSET = -101,    // a cutter offset would leave no radius
};
