#pragma once
// The puff builder: closed border curves become cushions. Inside each region
// (an outer border with its islands) a node's height follows a profile of its
// distance to the nearest border, island or detail curve, relative to the
// region's deepest node; detail curves crease the cushion down to zero.

#include "kernel/curves/trace.h"
#include "kernel/foundation/types.h"
#include "kernel/heightgrid/gbuff.h"

// Profile of height against relative depth t (0 at the boundary, 1 at the deepest node).
enum PuffShape : int {
    PUFF_SPHERICAL = 0,    // circular arc through (0, 0), (1, H/R), (2, 0)
    PUFF_ELLIPSOIDAL = 1,  // quarter ellipse sqrt(1 - (1 - t)^2), scaled by H/R
    PUFF_PARABOLOIDAL = 2, // parabola 1 - (1 - t)^2, scaled by H/R
};

// ---- Puff ----
// Puffs every region of the borders (details crease it); 0, KRT_ERR_ARG (no border, R <= 0), KRT_ERR_NOMEM, KRT_ERR_COLLINEAR (spherical with H 0),
// KRT_ERR_ABORTED (the flag is read once per column of each pass, as the relief's passes read it) or a callee's status.
int RELIEFBuildPuff(GBuff* grid, TraceNode* borders, TraceNode* details, int shape, int combine, double R, double H,
                    const Csys* frame, double maxHeight);
// The spherical profile over every node without GBUFF_OUTSIDE, heights read as distances; 0, KRT_ERR_ARG, or the arc's status.
int RELIEFApplySphericalProfile(GBuff* grid, double H, double R, double dmax, double maxHeight);
