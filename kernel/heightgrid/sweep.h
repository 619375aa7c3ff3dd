#pragma once
// The sweep builder: a cross-section carried along rail curves into a height
// grid. Straight pieces of a rail are extruded, its vertices get the section
// revolved about the vertical axis (joints, and caps at open ends), and with
// the fill option every region bounded by closed rails becomes a plateau at
// the section's height. Every swept piece only raises nodes (the triangles go
// through GBUFFRasteriseTriangle); only the plateau fill overwrites.

#include "kernel/curves/trace.h"
#include "kernel/foundation/types.h"
#include "kernel/heightgrid/gbuff.h"

// Cross-section shapes; A = (w, 0, 0) is the foot and B = (0, 0, h) the apex for the arcs.
enum SweepSection : int {
    SECTION_LINEAR = 0,         // the polyline A, B, S (mode 2) or B + A, S + A (other modes)
    SECTION_CONVEX_ARC = 1,     // the arc S, B, A
    SECTION_CONCAVE_ARC = 2,    // two hollow quarter arcs meeting at the apex
    SECTION_ELLIPTICAL_ARC = 3, // half ellipse of half-width a_x and height b_z
};

// Sweep mode of RELIEFSweepTraces for open rails of a filled sweep; it only selects the linear section's form.
constexpr int SWEEP_MODE_OPEN = 0;
// Sweep mode for region boundaries and for every rail of a sweep without fill.
constexpr int SWEEP_MODE_BOUNDARY = 2;

// A section placed along a rail: its points in world coordinates.
struct SweepPlaced {
    Point3* pts; // count points; owned by whoever made the array
    int count;   // number of points
};

// ---- Sweeping (sweep.cpp) ----
// Sweeps the rails (open ones with mode 0; closed ones fill their regions at b_z, then sweep their boundaries); 0, KRT_ERR_ARG, KRT_ERR_NOMEM or a callee's status.
int RELIEFBuildSweep(GBuff* grid, TraceNode* rails, const Csys* frame, const double* A, const double* B, int type,
                     int combine, int fill);
// Sweeps every trace of *list in place (joined at 1e-6, turned clockwise); 0, KRT_ERR_ARG (no list, bad type), KRT_ERR_DEGENERATE, KRT_ERR_NOMEM or a callee's status.
int RELIEFSweepTraces(int mode, GBuff* grid, TraceNode** list, const Csys* frame, const double* A, const double* B,
                      int type, int combine, int fill);
// Extrudes the placed section along the segment start..end; negates *direction (end-to-start in, forward out); 0 or a rasterisation status.
int RELIEFSweepSegment(const Point3* start, const Point3* end, const SweepPlaced* placed, Point3* direction,
                       GBuff* grid);
// Revolves the section about the vertical through V from d1 to d2 in ten steps; 0, KRT_ERR_ARG, KRT_ERR_DEGENERATE (horizontal part of d1 zero) or a rasterisation status.
int RELIEFSweepAroundVertex(const SweepPlaced* section, const Point3* V, const Point3* d1, const Point3* d2, int type,
                            GBuff* grid, const Point3* zaxis);

// ---- Sections (sweep_section.cpp) ----
// *out = a new section trace of the type (arcs stroked at TOL_ARC); 0, KRT_ERR_ARG (null argument, unknown type) or a callee's status.
int RELIEFBuildSweepSection(int mode, const double* A, const double* B, int type, int fill, int closed, Trace** out);
// Places the section's local points (x across, y along, z up) at origin with along direction y and up axis z.
void RELIEFPlaceSection(const SweepPlaced* section, const Point3* origin, const Point3* y, const Point3* z,
                        SweepPlaced* placed);
