#pragma once
// The curve wrapper: one trace, owned. Its polyline walks the trace's
// elements: points and line ends as they are, arcs and circles tessellated
// within the tolerance, each join point once.
//
// The polyline is handed out in an array shared by every GCurve of the
// calling thread: it stays valid until that thread's next Tessellate of any
// curve, and the caller must not free it. Each thread has its own array, so
// a worker thread tessellating curves never overwrites the interface
// thread's result.

#include "database/GObject.h"

class GCurve : public GWire {
public:
    // A wrapper holding nothing.
    GCurve();
    // A wrapper holding `trace`, which it now owns.
    explicit GCurve(Trace* trace);
    // Frees the trace.
    ~GCurve() override;

    // ---- Virtual operations ----
    // Frees the trace (LSTDestroy) and forgets it.
    void FreeGeometry() override;
    void GetBoundingBoxInFrame(const Csys* frame, Box* box) override;
    void GetBoundingBox(Box* box) override;
    // A new GCurve over a copy of the trace; null without a trace or when the copy fails.
    GObject* Duplicate() override;
    void Move(const Point3* offset) override;
    void Rotate(const Point3* centre, const Point3* axis, double angle) override;
    void Scale(double sx, double sy, double sz) override;
    void Mirror(const double* centre, int type) override;
    // The curve's polyline becomes the points of the first node (the thread's shared array: not to be freed
    // through the node); `regions` is not used. Nothing without a trace or a node.
    void GetBoundaryPolylines(double tolerance, PolylineNode* list, TraceList* regions) override;
    // *out = the thread's shared array holding the curve's polyline; nothing (out not written) without a trace.
    void Tessellate(double tolerance, ElemArray** out) override;
    // Converts the trace into the frame (direction 0) or out of it.
    virtual void TransformByFrame(int direction, const Csys* frame);

    // ---- The record ----
    // The trace; null when none.
    Trace* GetTrace() const { return static_cast<Trace*>(m_record); }
    // Holds `trace` without freeing the one held before (its owner frees that first).
    void SetTrace(Trace* trace) { m_record = trace; }

    // The start point, the point half way along by length and the unit tangent there (the start tangent is
    // not kept); false without a trace or when either point cannot be taken.
    bool GetDirectionMarks(Point3* start, Point3* middle, Point3* tangent);

    // Appends the polyline of `trace` to `points`: a point element as it is, a line's start (first element
    // only) and end, an arc or circle tessellated at the tolerance into `scratch` and appended without its
    // first point after the first element. KRT_OK, or the first failing append's status.
    static int AppendPolyline(double tolerance, Trace* trace, ElemArray* points, ElemArray* scratch);
};
