#pragma once
// DXF mesh import: the triangle geometry of a DXF text file read into a new
// part (units 0, type PART_TYPE_DXF). Every POLYLINE that is a polyface mesh
// becomes one mesh, in file order; all 3DFACE entities together become one
// further mesh, added last. Nothing else of the file is read. Every mesh is
// named after the file (cut to MESH_NAME_CHARS).
//
// The text is read line by line, one byte a character, without line-end
// translation (CR LF arrives as two characters), in pieces of at most
// DXFIN_LINE_CHARS - 1 characters. A line's token is its first run of
// non-blank characters (blanks: space, tab, CR, LF), its last character never
// examined; group codes and keywords are compared with tokens exactly. A group
// pair is a code line and a value line; the group readers always consume both.
//
// 3DFACE: corners from the groups 10 20 30, 11 21 31, 12 22 32, 13 23 33 in
// this order, coordinates rounded through single precision; triangles (c0, c1,
// c2) and (c0, c2, c3), each skipped when a side or the normal is within 1e-14
// of zero (a fourth corner repeating the third gives one triangle). Polyface
// mesh (POLYLINE with flag 64 and without flag 8): a vertex count (71) and a face
// count (72), both positive and small enough for the rest of the file; VERTEX
// records with 10 20 30; face records with 71 72 73 and an optional 74, each a
// 1-based vertex position whose sign marks an invisible edge; a fourth index 0
// marks a three-corner face, and a triple repeating a vertex adds no triangle.
//
// Statuses: KRT_ERR_NOFILE when the file does not open; KRT_ERR_SEEK when the
// file ends before a group or record a polyface mesh needs (70, 71, 72, VERTEX,
// 10, a face's 71, 72 or 73); KRT_ERR_READ for a value that is not a finite
// number, counts that are not positive or do not fit the rest of the file and
// face positions outside the vertices; KRT_ERR_NOMEM; a mesh or part step's
// status. Any failure frees what was being built, and the caller gets no part.

#include <cstdio>

#include "kernel/mesh/mesh.h"
#include "kernel/mesh/part.h"

// Characters of the line buffer, the terminator included.
constexpr int DXFIN_LINE_CHARS = 1024;

// ---- Entry point ----
// *part null first; 0 and *part the new part with the file's meshes; the statuses above (no part then).
int DXFINReadPartFile(const wchar_t* fileName, PartGeom** part);

// ---- Steps ----
// 0 and the meshes of the open file added to the part: polyface meshes as met, then the 3DFACE mesh.
int DXFINReadEntities(const wchar_t* fileName, FILE* file, PartGeom* part);
// 0 and the polyface mesh of the POLYLINE whose keyword line was just read added to the part; 0 and nothing for
// another kind of polyline.
int DXFINReadPolyfaceMesh(const wchar_t* fileName, FILE* file, PartGeom* part);
// 0 and one mesh of the 3DFACE entities from the current position to the end, room made for 2 x faceCount
// triangles first, added to the part; 0 and nothing when no face gives a triangle.
int DXFINRead3DFaces(const wchar_t* fileName, FILE* file, int faceCount, PartGeom* part);
// 0 and *faceFlag 3 when the twelve corner groups of a face were read in order and its triangles added, *faceFlag
// 0 when a group came out of order (that pair consumed) or the file ended; KRT_ERR_READ; MESHAddTriangleGrow's
// status. *capacity is the mesh's room in triangles, grown with it.
int DXFINRead3DFaceCorners(FILE* file, int* faceFlag, int32_t* capacity, Mesh* mesh);
// 0 and the triangles (c0, c1, c2), (c0, c2, c3) of the corners added, the degenerate ones skipped; the add's status.
int DXFINAddFaceTriangles(const Point3 corners[4], int32_t* capacity, Mesh* mesh);
// Reads one pair: 1 and *value when the code line's token equals `code`; 0 with *value untouched otherwise and at
// the end of the file; KRT_ERR_READ when the code matches and the value is not a finite number.
int DXFINReadGroupReal(FILE* file, const wchar_t* code, double* value);
// Reads one pair: 1 and *value (the leading integer, 0 when none, held to the int range) when the code matches;
// 0 with *value untouched otherwise and at the end of the file.
int DXFINReadGroupInt(FILE* file, const wchar_t* code, int* value);
// Reads one line: 0 when its token equals the keyword; 1 otherwise; -1 at the end of the file.
int DXFINMatchLine(FILE* file, const wchar_t* keyword);
// Reduces the line to its token in place; the token's length.
int DXFINTrimToken(wchar_t* line);
// 1 and the next line (at most DXFIN_LINE_CHARS - 1 characters, line end kept) in `line`; 0 at the end of the file.
int DXFINReadLine(FILE* file, wchar_t line[DXFIN_LINE_CHARS]);
