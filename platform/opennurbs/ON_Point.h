#pragma once
// A point object of the document.

#include "platform/opennurbs/ON_3dPoint.h"
#include "platform/opennurbs/ON_Object.h"
#include "platform/opennurbs/ON_Xform.h"

class ON_Point : public ON_Object {
    ON_OBJECT_DECLARE(ON_Point);

public:
    ON_Object* DuplicateObject() const override;
    // Moves the geometry by the transform; false, unchanged, when it cannot follow it.
    bool Transform(const ON_Xform& xform) override;
    bool GetBBox(double* boxmin, double* boxmax, bool grow = false) const override;
    // The body of the object in an archive (see ON_BinaryArchive::WriteObject).
    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;

public:
    ON_Point();
    explicit ON_Point(const ON_3dPoint& location);

    // The object as a point, or null when it is not one.
    static ON_Point* Cast(ON_Object* object);
    static const ON_Point* Cast(const ON_Object* object);

    ON_3dPoint point; // the location
};
