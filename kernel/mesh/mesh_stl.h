#pragma once
// ASCII STL text of meshes and parts (the line layout of stl_text.h), and a
// counter of the facets such a text holds.
//
// A facet is written for every live triangle (no MESH_TRIANGLE_FLAGGED) with
// its stored normal and its corners in the order MESHGetTriangleVertices
// gives, the order the normal was computed from, so that winding and normal
// agree; a live triangle whose corners cannot be read is left out. A window
// limits the facets to triangles whose three corners all lie in
// [xmin, xmax] x [ymin, ymax], borders included, whatever their z. A failed
// write ends nothing early but makes the result KRT_ERR_WRITE_TEXT.

#include <cstdint>
#include <cstdio>

#include "kernel/mesh/mesh.h"
#include "kernel/mesh/part.h"

// ---- One mesh ----
// One solid with every live triangle; nothing at all for an empty triangle table. 0; KRT_ERR_EMPTY without a
// file, mesh or triangle table; KRT_ERR_WRITE_TEXT.
int MESHWriteStl(std::FILE* file, const Mesh* mesh);
// The same text on standard output.
int MESHPrintStl(const Mesh* mesh);
// One solid, written whatever the table holds, with the live triangles inside the window; as MESHWriteStl.
int MESHWriteStlInWindow(std::FILE* file, const Mesh* mesh, double xmin, double xmax, double ymin, double ymax);
// MESHWriteStl into the named file, written as KRTWriteFile writes (a file replaced whole, kept as it was on a
// failure). KRT_ERR_EMPTY without a mesh or triangle table (the file is not touched); KRT_ERR_ARG without a name;
// KRT_ERR_NOFILE when the file does not open; else MESHWriteStl's status, or KRT_ERR_WRITE_TEXT when a write or
// the replacement fails.
int MESHWriteStlFile(const wchar_t* fileName, const Mesh* mesh);

// ---- Parts ----
// One solid for the whole part: the live triangles of every mesh in ring order that lie inside the window.
// 0; KRT_ERR_EMPTY without a file or part; KRT_ERR_WRITE_TEXT.
int PARTWriteStlInWindow(std::FILE* file, const PartGeom* part, double xmin, double xmax, double ymin, double ymax);
// One solid per mesh, in ring order, into the named file, written as KRTWriteFile writes. 0; KRT_ERR_WRITE when
// the file does not open; KRT_ERR_EMPTY without a part; KRT_ERR_ARG without a name; the first failing mesh's
// status (a file then kept as it was), or KRT_ERR_WRITE_TEXT when a write or the replacement fails.
int PARTWriteStl(const wchar_t* fileName, const PartGeom* part);

// ---- Reading ----
// 0 and the number of words that are exactly "OUTER" or "outer" in the rest of the text (words are runs
// without blanks, of any length), read in blocks; KRT_ERR_EMPTY without a file or count, KRT_ERR_NOMEM without
// memory for a block.
int MESHCountStlFacets(std::FILE* file, int32_t* count);
