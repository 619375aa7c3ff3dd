#pragma once
// Curve objects: a model object holding a GCurve over one trace, with the
// shape class of the trace in its type flags, its centre and radius, and the
// bookkeeping of its crossings with other curves.
//
// Crossings: FindIntersections makes, per crossing of two curves, one item
// held by each curve (in its intersection-item list, which owns it) and one
// pair record linking the two items; the pairs go to the caller's list (the
// database's intersection records), which owns them. A curve that releases
// its geometry frees its items and clears the pairs' links to them, so a
// pair never points at a freed item; whoever frees a pair frees the items
// still linked to it and takes them out of their curves' lists first.

#include "database/MGraphic.h"
#include "platform/mfc/CObList.h"

class GCurve;
class MCurve;
class CurveIntersectionPair;

// One curve's side of a crossing.
class CurveIntersectionItem : public CObject {
public:
    MCurve* owner = nullptr;               // the curve whose item list holds (and owns) the item
    Point3 point{};                        // the crossing point
    CurveIntersectionPair* pair = nullptr; // the pair record linking it to the other curve's item; not owned
};

// The two sides of a crossing: first the curve that asked, second the other curve.
class CurveIntersectionPair : public CObject {
public:
    CurveIntersectionItem* first = nullptr;  // null once its curve has released it
    CurveIntersectionItem* second = nullptr; // null once its curve has released it

    // Takes each item still linked out of its curve's list and frees it; the pair then links nothing.
    void ReleaseItems();
};

class MCurve : public MWire {
    DECLARE_SERIAL(MCurve)
public:
    // No wrapper, no owner; Init with no owner.
    MCurve();
    // Init with the owner, a new GCurve over `trace` (the curve now owns the trace), then the shape class ORed
    // into the type flags.
    MCurve(Trace* trace, MDataBase* owner);
    // Releases the geometry (wrapper, trace and intersection items).
    ~MCurve() override;

    void Serialize(CArchive& archive) override;

    // ---- Slots ----
    // Deletes the wrapper (and its trace), then frees every intersection item, clearing its pair's link.
    void ReleaseGeometry() override;
    // The wrapper's frame transform; nothing without a wrapper.
    void TransformByFrame(int direction, const Csys* frame) override;
    // A new curve over a duplicate of the wrapper, with this curve's attributes, type flags and state but
    // without name, stamp or host object reference; null without a wrapper or when the duplicate fails.
    MGraphic* Clone() override;
    GObject* GetGeometry() const override;
    // Stores a curve wrapper without releasing the one held before; a wrapper of another kind is not taken.
    void SetGeometry(GObject* geometry) override;
    // The wrapper's trace; null without a wrapper or trace.
    virtual Trace* GetKernelObject() const;
    // Through the owner database's view interface (false without one, without a trace, or when not visible):
    // the tessellation at the database's tolerance with the start and direction marks its switches ask for.
    bool Draw(int flags) override;
    bool DrawWithColor(const ColorRGB16* colour, int style, int flags) override;
    // No trace: false, distance untouched. Not selectable or not visible: distance -1.0, false. Otherwise the
    // view interface's pick of the tessellation.
    bool Pick(const void* pick, double* distance) override;
    // With a trace, selectable and visible: the view interface's region test of the trace.
    bool IsInRegion(Trace* region) override;
    // With a trace, selectable and visible: the view interface's snap to the trace.
    bool Snap(int modes, const void* pick, SnapResult* result) override;

    // ---- Curve members ----
    // For a newly made curve: type flags 8, parameter -1.0, no wrapper, then the shared graphic set-up.
    void Init(MDataBase* owner);
    // The trace's shape: 0x20 one point, 0x40 one line, 0x80 lines only (more than one), 0x100 one arc,
    // 0x200 one full circle; 0 for anything else and for no trace.
    int ClassifyShape() const;
    // The radius, and the centre written to *centre: of the circle through a single arc's or circle's first
    // element; else of a closed planar trace, the area centroid and its distance from the start point.
    // -1.0 (centre untouched) without a trace, for collinear arc points, an open or non-planar curve.
    double ComputeCenterAndRadius(Point3* centre) const;
    // Appends one CurveIntersectionPair per crossing of the two curves' traces to `pairs`, the items in both
    // curves' lists. Nothing for no other curve, the same curve or trace, a missing trace, or a trace whose
    // plane cannot be taken.
    void FindIntersections(MCurve* other, CObList* pairs);
    // The snap at the crossing of this curve and `other`: both need a trace and must be selectable and visible;
    // false without a view interface.
    bool SnapIntersection(int modes, const void* pick, MCurve* other, SnapResult* result);
    double GetParameter() const { return m_parameter; }
    void SetParameter(double parameter) { m_parameter = parameter; }
    CObList& GetIntersectionItems() { return m_intersectionItems; }
    // The radius and centre stored with an arc or circle for the dimensions that measure it (0 and the
    // origin until set).
    double GetRadius() const { return m_radius; }
    void SetRadius(double radius) { m_radius = radius; }
    void GetCenter(Point3* centre) const { *centre = m_center; }
    void SetCenter(const Point3* centre) { m_center = *centre; }

    // ---- Fields ----
    GCurve* m_wrapper;           // owned; null when the curve has no geometry
    double m_parameter;          // set and read by the dimension objects on the curves they make
    CObList m_intersectionItems; // CurveIntersectionItem, owned; block size 10
    double m_radius = 0.0;       // stored radius of an arc or circle; written by its user
    Point3 m_center{0, 0, 0};    // stored centre of an arc or circle; written by its user
};
