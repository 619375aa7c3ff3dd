#pragma once
// The surface wrapper: one triangle mesh, owned. Its polylines are the
// mesh's boundary: the boundary edges chained into closed region traces,
// walked as a curve's polyline is.

#include "database/GObject.h"

class GSurface : public GFace {
public:
    // A wrapper holding nothing.
    GSurface();
    // A wrapper holding `mesh`, which it now owns.
    explicit GSurface(Mesh* mesh);
    // Frees the mesh.
    ~GSurface() override;

    // ---- Virtual operations ----
    // Frees the mesh (MESHFree) and forgets it.
    void FreeGeometry() override;
    void GetBoundingBoxInFrame(const Csys* frame, Box* box) override;
    // Copies the box stored in the mesh.
    void GetBoundingBox(Box* box) override;
    // A new GSurface over a copy of the mesh; null without a mesh or when the copy fails.
    GObject* Duplicate() override;
    void Move(const Point3* offset) override;
    void Rotate(const Point3* centre, const Point3* axis, double angle) override;
    void Scale(double sx, double sy, double sz) override;
    void Mirror(const double* centre, int type) override;
    // One node per boundary region, the given node first and new nodes (malloc'd, each with a new array of
    // capacity 50) linked after it, ahead of whatever followed it; a node without an array gets one of capacity
    // 100. Each node's array is emptied, then filled with its region's polyline. The region traces go to
    // *regions (the caller owns nodes, arrays and traces). Without a mesh, node or regions address, or when the
    // mesh has no boundary, nothing changes.
    void GetBoundaryPolylines(double tolerance, PolylineNode* list, TraceList* regions) override;
    // *out = a new array (the caller owns it) holding the polylines of every boundary region one after the
    // other; nothing (out not written) without a mesh or when the mesh has no boundary.
    void Tessellate(double tolerance, ElemArray** out) override;
    // Takes the mesh into the frame (direction 0) or out of it.
    virtual void TransformByFrame(int direction, const Csys* frame);

    // ---- The record ----
    // The mesh; null when none.
    Mesh* GetMesh() const { return static_cast<Mesh*>(m_record); }
    // Holds `mesh` without freeing the one held before (its owner frees that first).
    void SetMesh(Mesh* mesh) { m_record = mesh; }
};
