#pragma once
// Meshes in STL files, as the host's Import and Export commands read and
// write them.
//
// A binary file is an 80-byte header, a little-endian uint32 triangle count
// and 50 bytes per triangle (normal, three corners as float32 x, y, z, a
// uint16 attribute); an ASCII file is `solid`, then per triangle `facet normal
// nx ny nz`, `outer loop`, three `vertex x y z`, `endloop`, `endfacet`, and
// `endsolid`, its keywords in any case (the kernel writes them in capitals),
// possibly several such solids one after the other. The form is told from
// the content and the size: a file whose size is the binary size its count
// gives (84 + 50 n) is binary; else text starting with "solid" is ASCII; text
// that does not, and a binary file cut short or padded, are refused with a
// reason that says which.
//
// The reader checks the whole input before it hands back anything: the
// binary count against the file's size, every coordinate finite and within
// single precision, the ASCII keywords in order. A reason names the line
// (ASCII) or the triangle (binary, from 1) where the fault lies. Corners that
// are equal are one vertex of the mesh; the stored normals are not kept (a
// reader of the mesh takes a face's normal from its corners).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/opennurbs/ON_Mesh.h"

// The largest STL file Import reads: a binary file of twenty million triangles, an ASCII one of about four
// million (real meshes of reliefs stay within a few million); a file past it is refused before any of it is read.
constexpr std::uint64_t RHINO_STL_MAX_BYTES = std::uint64_t(1) << 30;

// Reads an STL file as Import does: only a regular file (a FIFO, a device or a folder is refused without waiting
// on it), of at most RHINO_STL_MAX_BYTES; its form is told from its first bytes and a binary file whose size its
// count does not give is refused before the rest is read; no more is read than the size the file had when opened.
// False with the reason, the mesh empty.
bool RhinoReadStlFile(const std::string& path, ON_Mesh& mesh, std::wstring& reason);
// Reads an STL file's bytes into `mesh` (emptied first); false, the reason set and the mesh empty, when the input
// is not a well-formed STL file with at least one triangle.
bool RhinoReadStl(const unsigned char* bytes, std::size_t size, ON_Mesh& mesh, std::wstring& reason);

// Writes the meshes' faces (a quad as two triangles along its shorter diagonal) as one ASCII solid of that name;
// normals from the corners, zero for a triangle without area. Coordinates are written with enough digits to read
// back to the same single-precision values.
std::string RhinoWriteStlAscii(const std::vector<const ON_Mesh*>& meshes, const std::string& name);
