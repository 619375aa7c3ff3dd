#pragma once
// The consistency check of a mesh. Three passes over the live records:
// every entry of a vertex's list is an edge of the edge array that ends at
// the vertex; every edge's ends are vertices of the vertex array that list
// it, and its triangles are triangles of the triangle array that use it;
// every unflagged triangle has three distinct corners and edges of the edge
// array that carry it. A reference is checked to lie in its array before
// anything is read through it. The first broken reference writes its message
// to standard output and ends the check; a triangle without three distinct
// corners is reported and flagged, and the check goes on.

#include "kernel/mesh/mesh.h"

// ---- Validation ----
// 0 when every reference holds; KRT_ERR_ARG after writing the first broken one's message; KRT_ERR_EMPTY without
// a mesh.
int MESHValidate(Mesh* mesh);

// ---- Per-record hooks the check calls on every record it visits ----
// 0.
int MESHCheckVertex(const MeshVertex* vertex);
// 0.
int MESHCheckEdge(const MeshEdge* edge);
// 0.
int MESHCheckTriangle(const MeshTriangle* triangle);
