#pragma once
// A second faceting of a part's faces, for comparing meshers: an untrimmed face becomes the iso-parameter grid mesh
// over its parameter lines, a trimmed face goes straight to the NURBS library's tessellator. Each mesh goes to the
// part and is linked with its face both ways; a count file, when named, receives the running count of the trimmed
// faces meshed, one line each ("1\n", "2\n", ...), flushed as it is written.

#include "kernel/curves/nlib_records.h"
#include "kernel/mesh/part.h"

// 0 once every face was tried: a trimmed face whose trim arrays cannot be built or that fails all four tries of the
// tessellator (merge tolerance 1e-9 up to 1e-6) keeps no mesh. KRT_ERR_EMPTY for no part; 0 for a part without face
// list. With a count file (a path; null for none; written as KRTWriteFile writes, holding the counts of the faces
// done however the run ended), KRT_ERR_NOFILE when it cannot be opened (nothing faceted) and KRT_ERR_WRITE_TEXT
// when a line, the flush or the replacement fails (a file then kept as it was). The first failure of an untrimmed face's parameter
// lines or grid mesh, of a surface copy (KRT_ERR_NLIB), of reading a tessellation or of an add to the part ends the
// run with its status, the faces done keeping their meshes.
int FACETTestFacetPartFaces(double tolerance, PartGeom* part, const wchar_t* countFile);
