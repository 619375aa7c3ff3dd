#pragma once
// Parts from faceting: a part's faces meshed into it, and solids standing on
// planar regions (the region meshed as the top, a copy moved down as the
// bottom, walls down every boundary loop of the top).

#include "kernel/contours/region_tree.h"
#include "kernel/foundation/types.h"
#include "kernel/mesh/part.h"

// The part's faces meshed into it (FACETFacetPartFaces); KRT_ERR_ARG without a part, else the faceting's status.
int PARTFacetFaces(double tolerance, PartGeom* part);
// 0 and *out a new part (type 0, units 0) holding the top mesh of the regions over the box, its copy moved down to
// the bottom height, and one wall per boundary loop of the top; loops nested inside islands become regions of the
// top ring first. KRT_ERR_ARG without a tree or out; the first failure (the part, once made, handed out with what
// it holds).
int PARTCreateRegionSolid(double bottom, double tolerance, Loop** tree, const Box* box, PartGeom** out);
// The region solid of a tree of one region, plus one vertical triangle from the top's first two distinct vertices
// down to the bottom height; KRT_ERR_ARG for an empty tree, KRT_ERR_TOO_MANY for more than one region,
// KRT_ERR_DEGENERATE when the top has no two vertices 1e-6 apart; the solid's or the add's failure.
int PARTCreateRegionSolidWithFin(double bottom, double tolerance, Loop** tree, const Box* box, PartGeom** out);
