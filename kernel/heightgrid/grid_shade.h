#pragma once
// Shaded OpenGL drawing of a node window of a height grid as a solid: the
// covering triangles of the window (grid_window.h), each with its heights
// raised to the grid's base height and closed by a bottom face at that
// height, coloured where the traced contour runs through its corners.
// Triangles are drawn with the GLDRAW primitives into the OpenGL context of
// the calling thread; single triangles go inside the caller's open
// GL_TRIANGLES bracket, whole windows open their own.

#include "kernel/heightgrid/gbuff.h"

// Corner types of a drawn triangle, from the trace state of the corner's node.
enum GBuffCornerType : int {
    GBUFF_CORNER_PLAIN = 0,      // no contour at this node
    GBUFF_CORNER_ON_CONTOUR = 1, // a contour passed through the node's cell
    GBUFF_CORNER_BLOCKED = 2,    // a contour stopped in the node's cell
};

// ---- Drawing ----
// Draws the window as a shaded solid with bottom faces; 0, KRT_ERR_ARG (bad grid or window), KRT_ERR_NOMEM.
int GBUFFDrawShadedBlocks(const GBuff* grid, int i0, int i1, int j0, int j1);
// Draws one grid triangle, raised to the base height, and its reversed bottom face when it stands clear of it.
void GBUFFDrawShadedTriangle(const GBuff* grid, GBuffNode a, GBuffNode b, GBuffNode c);

// ---- Steps ----
// 1 with the positions and corner types of three nodes of the grid, or 0 when one lies outside it.
int GBUFFShadedCorners(const GBuff* grid, GBuffNode a, GBuffNode b, GBuffNode c, Point3 p[3], int types[3]);
// Picks preset colour 2 (a blocked corner), 1 (on or below the contour) or 0 and draws the triangle as given.
void GBUFFDrawColouredTriangle(Point3 p0, Point3 p1, Point3 p2, int t0, int t1, int t2);
