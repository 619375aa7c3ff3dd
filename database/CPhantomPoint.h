#pragma once
// The geometry of the phantom bounding box: a point at the box's centre that
// also holds the box. It reports the box as its extent, writes nothing to an
// archive and has no object kind (0).

#include "platform/opennurbs/ON.h"
#include "platform/opennurbs/ON_BoundingBox.h"
#include "platform/opennurbs/ON_Point.h"

class CPhantomPoint : public ON_Point {
    ON_OBJECT_DECLARE(CPhantomPoint);

public:
    // A point at the origin with an empty box.
    CPhantomPoint();
    // A point there with an empty box.
    CPhantomPoint(double x, double y, double z);
    // Location (ON_Point's) and box.
    CPhantomPoint(const CPhantomPoint& other);
    CPhantomPoint& operator=(const CPhantomPoint& other);
    ~CPhantomPoint() override;

    // A new default point given this one's location and box.
    ON_Object* DuplicateObject() const override;
    // The same, typed; the caller deletes it.
    CPhantomPoint* Duplicate() const;
    // Writes nothing; true.
    bool Write(ON_BinaryArchive& archive) const override;
    // No kind of object.
    ON::object_type ObjectType() const;
    // The box, joined first with the box of the given corners when grow is set, written as corners; true even for
    // an empty box (whose corners are then written as the empty box holds them); false only without corners.
    bool GetBBox(double* boxmin, double* boxmax, bool grow = false) const override;
    // The box.
    ON_BoundingBox TightBox() const override;

    // The object when it is a CPhantomPoint, else null.
    static CPhantomPoint* Cast(ON_Object* object);
    static const CPhantomPoint* Cast(const ON_Object* object);

    ON_BoundingBox m_box; // the box the point stands for; empty until set
};
