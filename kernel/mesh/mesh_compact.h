#pragma once
// Compactions: records flagged deleted (vertices, edges) or flagged
// (triangles) are removed from their array, the kept ones close up in order
// and every reference is moved with them. A reference to a removed record is
// cleared rather than left dangling: an edge slot that named a removed
// triangle is emptied (a remaining second triangle moves to tri0), a vertex
// list loses its entries for removed edges, a flagged triangle's slot for a
// removed edge and an edge end at a removed vertex become null. The three may
// run in any order, and a compacted mesh passes MESHValidate.

#include "kernel/mesh/mesh.h"

// ---- Compactions ----
// 0 with the flagged triangles removed; KRT_ERR_EMPTY without a mesh; KRT_ERR_NOMEM (mesh unchanged).
int MESHCompactTriangles(Mesh* mesh);
// 0 with every triangle that uses a deleted edge flagged, then the deleted edges removed; a live edge ending at
// a deleted vertex writes "Ha! bad vertex found" to standard output; KRT_ERR_EMPTY; KRT_ERR_NOMEM (unchanged).
int MESHCompactEdges(Mesh* mesh);
// 0 with the deleted vertices removed (the lists they own freed) and the live vertices' entries for deleted
// edges dropped; KRT_ERR_EMPTY; KRT_ERR_NOMEM (unchanged).
int MESHCompactVertices(Mesh* mesh);
