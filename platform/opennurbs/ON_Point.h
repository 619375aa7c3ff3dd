#pragma once
// A point object of the document.

#include "platform/opennurbs/ON_3dPoint.h"
#include "platform/opennurbs/ON_Object.h"

class ON_Point : public ON_Object {
public:
    ON_Point();
    explicit ON_Point(const ON_3dPoint& location);

    // The object as a point, or null when it is not one.
    static ON_Point* Cast(ON_Object* object);
    static const ON_Point* Cast(const ON_Object* object);

    ON_3dPoint point; // the location
};
