#pragma once
// The phantom bounding box: a host object of the plug-in's own class that
// stands in the host document for the extent of what the plug-in draws
// itself (a project's relief). It holds a box and, as its geometry, a
// CPhantomPoint at the box's centre. It has no object kind (0), so the host
// neither draws nor saves it, but zooming takes its box in; it cannot be
// selected, and it writes nothing. The host bridge adds and deletes it with
// undo recording off (MDataBaseRHINO::UpdatePhantomBoundingBox).

#include "database/CPhantomPoint.h"
#include "platform/rhino/CRhinoObject.h"

class CRhinoViewport;

class CPhantomBoundingBox : public CRhinoObject {
    ON_OBJECT_DECLARE(CPhantomBoundingBox);

public:
    // The point at the origin with an empty box, an empty object box; the geometry is the point member.
    CPhantomBoundingBox();
    // As the default, then the point (location and box) copied; the object box is not.
    CPhantomBoundingBox(const CPhantomBoundingBox& other);
    ~CPhantomBoundingBox() override;

    // ---- Host object slots ----
    // A new default object given this one's point (not its object box).
    ON_Object* DuplicateObject() const override;
    // Whether the object box is valid.
    bool IsValid() const override;
    // Writes nothing.
    void Dump(ON_wString& text) const override;
    // The host object's size plus the point and the box.
    unsigned int SizeOf() const override;
    // Writes nothing; true.
    bool Write(ON_BinaryArchive& archive) const override;
    // No kind (0): the host neither draws nor saves the object.
    ON::object_type ObjectType() const override;
    // The host object's answer.
    bool IsDeletable() const override;
    // False: the phantom is never selected or picked.
    bool IsSelectable(bool ignore_selection_state = false, bool ignore_gripsstate = false,
                      bool ignore_layer_locking = false, bool ignore_layer_visibility = false) const override;
    // The object box, with or without a viewport.
    ON_BoundingBox BoundingBox() const override;
    ON_BoundingBox BoundingBox(const CRhinoViewport* viewport) const override;
    // The world XY plane through the point; true.
    bool GetFrame(ON_Plane& plane) const override;
    // Empty.
    const wchar_t* ShortDescription(bool plural) const override;

    // ---- Its own ----
    // The object box (and the box the host keeps for the object) becomes the box, valid or not; a valid box also
    // moves the point to its centre and becomes the point's box.
    void SetBox(const ON_BoundingBox& box);
    // Only for a valid box: the point moves to its centre and takes it as its box.
    void SetPointFromBox(const ON_BoundingBox& box);
    // Only for a valid box: the object box and the host's box of the object become it.
    void SetObjectBox(const ON_BoundingBox& box);
    // The object box grows by the box and the host's box becomes the box; a valid box also moves the point to
    // the centre of the grown box, which becomes the point's box.
    void UnionBox(const ON_BoundingBox& box);
    ON_BoundingBox GetBox() const { return m_box; }
    // Whether the viewport sees any of the object box.
    bool IsVisibleInViewport(const CRhinoViewport& viewport) const;
    const CPhantomPoint& Point() const { return m_point; }

    // A typed copy (DuplicateObject); the caller deletes it.
    CPhantomBoundingBox* Duplicate() const;
    // The object when it is a CPhantomBoundingBox, else null.
    static CPhantomBoundingBox* Cast(ON_Object* object);
    static const CPhantomBoundingBox* Cast(const ON_Object* object);

private:
    void PointFromBox(const ON_BoundingBox& box);

    CPhantomPoint m_point; // the geometry; the host object part does not own it
    ON_BoundingBox m_box;  // the object box; empty until set
};
