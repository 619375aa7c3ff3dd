#pragma once
// The triangles of a part written from above into a height grid: the grid is
// first laid flat at its floor, then every live, non-vertical triangle of
// every mesh raises the nodes under it (heightgrid/rasterise.h). With
// normals present (content 0x10), each node keeps the upward unit normal of
// the triangle that last raised it.

#include "kernel/heightgrid/gbuff.h"
#include "kernel/mesh/part.h"

// ---- Rasterising ----
// 0 with every height set to floorz, then raised under each triangle of each mesh (ring and array order), basez
// the part's box minimum z and the z pair of range the lowest and highest height written ((+DBL_MAX, -DBL_MAX)
// when none); KRT_ERR_ARG for a missing part or grid or a grid without heights or nodes; a corner lookup's or
// crossing's status, the heights raised so far kept and basez and the z range untouched.
int GBUFFRasterisePartMeshes(PartGeom* part, GBuff* grid);
