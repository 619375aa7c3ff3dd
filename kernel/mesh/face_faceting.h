#pragma once
// Faces of a part turned into kernel meshes within a chord tolerance: an
// untrimmed face, or one whose loops all vanish, through the quadtree of its
// whole domain; a trimmed face through the quadtree refined around its loops,
// and when that fails through the NURBS library's own tessellator. Each mesh
// goes to the part and is linked with its face both ways.

#include "kernel/curves/nlib_records.h"
#include "kernel/curves/trace.h"
#include "kernel/mesh/mesh.h"
#include "kernel/mesh/part.h"

// 0 once every face of the part was tried (a trimmed face that neither mesher can mesh keeps no mesh and is counted
// in *unmeshed when given); 0 at once for no part or no face ring. The run counts as a kernel operation with the
// progress bar over the faces; an abort request seen before a face ends the run with KRT_ERR_ABORTED, the faces
// done keeping their meshes. The first failure of a loop conversion, an untrimmed mesh, a trimmed tree build or an
// add to the part ends the run with its status.
int FACETFacetPartFaces(double tolerance, PartGeom* part, int* unmeshed = nullptr);
// 0 and *out the mesh of the face's whole domain (its loops are not read), linked with the face both ways; with a
// part, the part owns the mesh and *out borrows it; 0 and nothing for no face; the first failing status (nothing
// handed out, the face's mesh as it was). Neither begins nor ends a kernel operation or the progress bar.
int FACETFacetFace(double tolerance, NlibFace* face, Mesh** out, PartGeom* part);
// 0 with the mesh handed to the part, face and mesh linked both ways and *mesh nulled; KRT_ERR_ARG for no mesh or
// face; PARTAddMesh's failure (the mesh still the caller's, the face as it was).
int FACETAdoptFaceMesh(Mesh** mesh, NlibFace* face, PartGeom* part);
