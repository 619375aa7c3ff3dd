#include "platform/opennurbs/ON_Point.h"

ON_Point::ON_Point() = default;

ON_Point::ON_Point(const ON_3dPoint& location) : point(location) {}

ON_Point* ON_Point::Cast(ON_Object* object) { return dynamic_cast<ON_Point*>(object); }

const ON_Point* ON_Point::Cast(const ON_Object* object) { return dynamic_cast<const ON_Point*>(object); }
