#pragma once
// Meshes in STL files, as the host's Import and Export commands read and
// write them.
//
// A binary file is an 80-byte header, a little-endian uint32 triangle count
// and 50 bytes per triangle (normal, three corners as float32 x, y, z, a
// uint16 attribute); an ASCII file is `solid`, then per triangle `facet normal
// nx ny nz`, `outer loop`, three `vertex x y z`, `endloop`, `endfacet`, and
// `endsolid`. A file that starts with "solid" and whose size is not the
// binary size its count gives is read as ASCII.
//
// The reader checks the whole input before it hands back anything: the
// binary count against the file's size, every coordinate finite and within
// single precision, the ASCII keywords in order. A reason names the line
// (ASCII) or the triangle (binary, from 1) where the fault lies. Corners that
// are equal are one vertex of the mesh; the stored normals are not kept (a
// reader of the mesh takes a face's normal from its corners).

#include <cstddef>
#include <string>
#include <vector>

#include "platform/opennurbs/ON_Mesh.h"

// Reads an STL file's bytes into `mesh` (emptied first); false, the reason set and the mesh empty, when the input
// is not a well-formed STL file with at least one triangle.
bool RhinoReadStl(const unsigned char* bytes, std::size_t size, ON_Mesh& mesh, std::wstring& reason);

// Writes the meshes' faces (a quad as two triangles along its shorter diagonal) as one ASCII solid of that name;
// normals from the corners, zero for a triangle without area. Coordinates are written with enough digits to read
// back to the same single-precision values.
std::string RhinoWriteStlAscii(const std::vector<const ON_Mesh*>& meshes, const std::string& name);
