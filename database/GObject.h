#pragma once
// Kernel wrappers: the object layer's handle on one kernel record. A GCurve
// holds one trace, a GSurface one mesh; the wrapper owns its record and frees
// it when it is deleted. Model objects reach their geometry only through the
// virtual operations below: freeing, boxes, duplication, the four
// transforms, the frame transform and the polylines used for display and
// picking. Each operation calls the kernel on the record it holds and does
// nothing when it holds none; kernel failures are not reported further.
//
// Transform conventions are the kernel's: mirror type 0 negates z, 1 negates
// y, 2 negates x about the centre; frame direction 0 maps world coordinates
// into the frame, any other value maps frame coordinates out to the world.
//
// The wrappers have no run-time class record of their own (their
// GetRuntimeClass is CObject's).

#include "kernel/curves/trace.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/types.h"
#include "platform/mfc/CObList.h"

struct Mesh;

// A node of a singly linked list of polylines.
struct PolylineNode {
    PolylineNode* next; // next node; null at the end
    ElemArray* points;  // Point3 elements; the producing call says who owns the array
};

class GObject : public CObject {
public:
    ~GObject() override;
    GObject(const GObject&) = delete;
    GObject& operator=(const GObject&) = delete;

    // Nothing: wrappers are never written through an archive.
    void Serialize(CArchive& archive) override;

    // ---- Virtual operations, in slot order ----
    // 1 for every wrapper.
    virtual int IsValid() = 0;
    // Frees the record and forgets it.
    virtual void FreeGeometry();
    // The record's box in the frame's coordinates.
    virtual void GetBoundingBoxInFrame(const Csys* frame, Box* box);
    // The record's box in world coordinates.
    virtual void GetBoundingBox(Box* box);
    // A new wrapper over a copy of the record (the caller owns it); null without a record or when the copy fails.
    virtual GObject* Duplicate();
    // Moves the record by the offset.
    virtual void Move(const Point3* offset);
    // Turns the record by `angle` radians about the axis (unit length expected) through the centre.
    virtual void Rotate(const Point3* centre, const Point3* axis, double angle);
    // Scales the record about the origin, one factor per axis.
    virtual void Scale(double sx, double sy, double sz);
    // Mirrors the record about `centre` (three doubles) by the mirror type.
    virtual void Mirror(const double* centre, int type);
    // The record's outline polylines into the list's nodes; see the subclasses.
    virtual void GetBoundaryPolylines(double tolerance, PolylineNode* list, TraceList* regions);
    // The record as one polyline of Point3 into *out; see the subclasses.
    virtual void Tessellate(double tolerance, ElemArray** out);

    // Whether the wrapper holds a kernel record.
    bool HoldsRecord() const { return m_record != nullptr; }

protected:
    GObject();

    void* m_record;        // the kernel record: a Trace (GCurve) or a Mesh (GSurface); owned; null when none
    CObList m_attachments; // block size 10; made and destroyed with the wrapper, nothing fills it
};

// Wire-frame wrappers.
class GWire : public GObject {
public:
    int IsValid() override;
    // Slots of the wire layer that do nothing: the first answers 0.
    virtual int WireHookA(int value);
    virtual void WireHookB();

protected:
    GWire() = default;
};

// Face wrappers.
class GFace : public GObject {
public:
    int IsValid() override;
    // A slot of the face layer that does nothing.
    virtual void FaceHook(int first, int second);

protected:
    GFace() = default;
};
