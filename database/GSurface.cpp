/*
 * Gives a triangle mesh its object-layer operations, most of them a plain pass to the kernel when
 * a mesh is held. Outlines are derived on each request: boundaryRegions chains the boundary edges
 * into a ring of traces, and GCurve::AppendPolyline turns each trace into points.
 * GetBoundaryPolylines keeps the regions apart, one per node, and hands the traces on, while
 * Tessellate joins them in one array and frees the traces. Unlike a curve's, the arrays filled
 * here are not shared by the thread.
 */
#include "database/GSurface.h"

#include <cstdlib>
#include <new>

#include "database/GCurve.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/mesh.h"
#include "kernel/mesh/mesh_transform.h"
#include "kernel/mesh/silhouette.h"
#include "kernel/mesh/stock_mesh.h"

namespace {

// The mesh's boundary edges chained into closed region traces; null (nothing held) when that fails or finds none.
TraceList boundaryRegions(Mesh* mesh)
{
    TraceList regions = nullptr;
    // A successful call that finds no boundary is treated like a failure, so callers need only
    // test for null.
    if (SILHBuildEdgeRegions(SILH_BOUNDARY_EDGES, mesh, &regions) != KRT_OK || !regions) {
        TRACEListFree(&regions);
        return nullptr;
    }
    return regions;
}

} // namespace

GSurface::GSurface() = default;

GSurface::GSurface(Mesh* mesh) { m_record = mesh; }

GSurface::~GSurface() { FreeGeometry(); }

// ---- Virtual operations ----

void GSurface::FreeGeometry()
{
    Mesh* mesh = GetMesh();
    if (mesh) MESHFree(&mesh);
    m_record = nullptr;
}

void GSurface::GetBoundingBoxInFrame(const Csys* frame, Box* box)
{
    if (Mesh* mesh = GetMesh()) MESHGetFrameBox(frame, mesh, box);
}

void GSurface::GetBoundingBox(Box* box)
{
    Mesh* mesh = GetMesh();
    // The box is read from the mesh as stored; no vertices are visited.
    if (mesh && box) *box = mesh->box;
}

GObject* GSurface::Duplicate()
{
    Mesh* mesh = GetMesh();
    if (!mesh) return nullptr;
    Mesh* copy = nullptr;
    if (MESHCopy(mesh, &copy) != KRT_OK || !copy) return nullptr;
    GSurface* duplicate = new (std::nothrow) GSurface(copy);
    if (!duplicate) MESHFree(&copy);
    return duplicate;
}

void GSurface::Move(const Point3* offset)
{
    if (Mesh* mesh = GetMesh()) MESHTranslate(mesh, offset);
}

void GSurface::Rotate(const Point3* centre, const Point3* axis, double angle)
{
    if (Mesh* mesh = GetMesh()) MESHRotate(mesh, centre, axis, angle);
}

void GSurface::Scale(double sx, double sy, double sz)
{
    if (Mesh* mesh = GetMesh()) MESHScale(mesh, sx, sy, sz);
}

void GSurface::Mirror(const double* centre, int type)
{
    Mesh* mesh = GetMesh();
    if (!mesh || !centre) return;
    const Point3 point{centre[0], centre[1], centre[2]};
    MESHMirror(mesh, type, &point);
}

void GSurface::GetBoundaryPolylines(double tolerance, PolylineNode* list, TraceList* regions)
{
    Mesh* mesh = GetMesh();
    if (!mesh || !list || !regions) return;
    TraceList found = boundaryRegions(mesh);
    if (!found) return;
    ElemArray* scratch = nullptr;
    if (ARRCreate(static_cast<int>(sizeof(Point3)), 100, 100, &scratch) != KRT_OK) {
        TRACEListFree(&found);
        return;
    }
    const int size = static_cast<int>(sizeof(Point3));
    PolylineNode* const rest = list->next; // what followed the given node stays linked after the new nodes
    PolylineNode* node = nullptr;
    // The regions form a ring, so the walk ends on coming back to the first one and not at a null.
    // With regions A, B and C and a node X after the given one, the list becomes given (A), new
    // (B), new (C), X.
    TraceNode* region = found;
    do {
        if (!node) {
            node = list;
            if (!node->points && ARRCreate(size, 100, 100, &node->points) != KRT_OK) break;
        } else {
            PolylineNode* added = static_cast<PolylineNode*>(std::calloc(1, sizeof(PolylineNode)));
            // Running out of memory ends the walk early. The nodes linked so far stay in the list,
            // and the whole ring of traces still goes to the caller.
            if (!added) break;
            if (ARRCreate(size, 50, 50, &added->points) != KRT_OK) {
                std::free(added);
                break;
            }
            // The new node gets its successor before it is linked in, so the list is complete
            // after every step.
            added->next = rest;
            node->next = added;
            node = added;
        }
        ARRClear(node->points);
        GCurve::AppendPolyline(tolerance, region->trace, node->points, scratch);
        region = region->next;
    } while (region != found);
    ARRFree(scratch);
    *regions = found;
}

void GSurface::Tessellate(double tolerance, ElemArray** out)
{
    Mesh* mesh = GetMesh();
    if (!mesh || !out) return;
    TraceList regions = boundaryRegions(mesh);
    if (!regions) return;
    const int size = static_cast<int>(sizeof(Point3));
    ElemArray* points = nullptr;
    ElemArray* scratch = nullptr;
    if (ARRCreate(size, 100, 100, &points) == KRT_OK && ARRCreate(size, 100, 100, &scratch) == KRT_OK) {
        // Every region starts with its own first point.
        TraceNode* region = regions;
        do {
            // Each call starts afresh with the region's first point, and nothing marks where one
            // region ends. Two regions of four lines each give 5 + 5 = 10 points.
            GCurve::AppendPolyline(tolerance, region->trace, points, scratch);
            region = region->next;
        } while (region != regions);
        *out = points;
        // Forgetting the array here keeps the cleanup below, shared with the failure path, from
        // freeing what the caller now owns.
        points = nullptr;
    }
    ARRFree(points);
    ARRFree(scratch);
    TRACEListFree(&regions);
}

void GSurface::TransformByFrame(int direction, const Csys* frame)
{
    if (Mesh* mesh = GetMesh()) MESHTransformByFrame(direction, mesh, frame);
}
