#pragma once
// ASCII STL text of a node window of a height grid, written to a text file
// the caller has opened. The text is one closed solid: the covering
// triangles of the window (grid_window.h) with their heights raised to the
// grid's base height as its top, the same triangles at the base height as
// its bottom, and vertical walls round the window's edge. Every facet runs
// counter-clockwise seen from outside and carries its unit normal. Triangles
// that lie wholly on the base height are left out, top and bottom alike.
// Where two triangles that stand above it share an edge on the base height
// (a gap one node wide between raised areas), the bottom of each is written
// in two halves that meet at that edge's middle: every edge of the solid lies
// in exactly two facets.
//
// Lines: "SOLID\n"; per facet " FACET NORMAL %e %e %e\n", "   OUTER LOOP\n",
// three "     VERTEX   %e %e %e\n", "   ENDLOOP\n", " ENDFACET\n"; then
// "ENDSOLID\n". Numbers are written as the C locale's "%e" writes them,
// whatever locale the process runs in.

#include <cstdint>
#include <cstdio>

#include "kernel/heightgrid/gbuff.h"

// ---- STL text ----
// Writes the solid of the window; 0, KRT_ERR_ARG (bad file, grid or window), KRT_ERR_NOMEM, KRT_ERR_WRITE_TEXT (a write failed).
int GBUFFWriteStlText(std::FILE* file, const GBuff* grid, int i0, int i1, int j0, int j1);
// As GBUFFWriteStlText, with the number of facets written in *facets when it is not null.
int GBUFFWriteStlTextCounted(std::FILE* file, const GBuff* grid, int i0, int i1, int j0, int j1, int64_t* facets);
// Writes the top facet of nodes a, b, c facing up, or nothing when it lies on the base height; 0, KRT_ERR_ARG, KRT_ERR_WRITE_TEXT.
int GBUFFWriteStlFacet(std::FILE* file, const GBuff* grid, GBuffNode a, GBuffNode b, GBuffNode c);
