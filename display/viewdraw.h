#pragma once
// Drawing primitives through which display code sets a colour and draws lines
// and points without knowing where the drawing goes. One process-wide switch
// selects the target: OpenGL in the context current on the calling thread, or
// the host viewport being drawn. The host's drawing calls reach this library
// only as a table that the plug-in layer installs together with the viewport
// (see display/HostDraw.h), so the kernel links without the host.
//
// Beside the switched primitives: the OpenGL-only callbacks the mesh walkers
// call per edge and per triangle inside a primitive the caller has opened, and
// a filled box. Only the host's interface thread draws; the state carries no
// lock.

#include "kernel/foundation/mesh_vertex.h"
#include "kernel/foundation/types.h"

class CRhinoViewport;

// The host's drawing calls on a viewport. A colour arrives packed as r + 256 g + 65536 b.
struct ViewHostDrawing {
    void (*setColor)(CRhinoViewport* viewport, unsigned int packedColour);
    void (*line)(CRhinoViewport* viewport, const Point3* p0, const Point3* p1);
    void (*point)(CRhinoViewport* viewport, const Point3* p);
};

// ---- Target selection ----
// Draw with OpenGL into the current context (the state at load).
void VIEWUseOpenGL();
// Draw into the target viewport; with none set, the switched primitives draw nothing.
void VIEWUseHostViewport();
// Makes the viewport the host target, drawn with the given calls; a null viewport or table clears the target.
// The plug-in layer's VIEWSetTargetViewport is the caller.
void VIEWSetHostTarget(CRhinoViewport* viewport, const ViewHostDrawing* calls);
// The host target viewport, or null.
CRhinoViewport* VIEWTargetViewport();
// The host's packed form of a colour: red in the low byte.
constexpr unsigned int VIEWPackColor(unsigned char r, unsigned char g, unsigned char b)
{
    return r + 256u * g + 65536u * b;
}

// ---- Switched primitives ----
// The colour of what follows. To the host without a target it is dropped, not remembered for a later target.
void VIEWSetColor(unsigned char r, unsigned char g, unsigned char b);
// The line p0-p1 in the current colour.
void VIEWDrawLine(const Point3* p0, const Point3* p1);
// One point. In OpenGL at the kernel point size (see VIEWPointSize), leaving the context's point size as it was.
void VIEWDrawPoint(const Point3* p);
// The kernel point size: 25 size steps above the smallest size, as the context current at the first point
// reported them; computed once for the process and not held to the largest size.
float VIEWPointSize();
// Open and close a GL_LINES primitive in OpenGL; nothing for the host.
void VIEWBeginLines();
void VIEWEndLines();

// ---- OpenGL-only callbacks (whatever the switch; the caller has opened the primitive) ----
// The two vertices of one edge inside GL_LINES.
void VIEWLineVertices(const Point3* p0, const Point3* p1);
void VIEWLineVertices(const MeshVertex* p0, const MeshVertex* p1);
// The normal, then the three corners, inside GL_TRIANGLES (single precision).
void VIEWFlatTriangle(const Point3* a, const Point3* b, const Point3* c, const Point3* normal);
void VIEWFlatTriangle(const MeshVertex* a, const MeshVertex* b, const MeshVertex* c, const Point3* normal);
// Each corner after its own normal, inside GL_TRIANGLES (single precision).
void VIEWSmoothTriangle(const Point3* a, const Point3* na, const Point3* b, const Point3* nb, const Point3* c,
                        const Point3* nc);
void VIEWSmoothTriangle(const MeshVertex* a, const Point3* na, const MeshVertex* b, const Point3* nb,
                        const MeshVertex* c, const Point3* nc);

// A filled box in OpenGL whatever the switch: top, bottom, then the four sides, each a polygon without normals.
void VIEWDrawSolidBox(unsigned char r, unsigned char g, unsigned char b, const Box* box);
