/*
 * Gives the surface base its checked casts, which yield null for other classes, and sends generic
 * object duplication to the DuplicateSurface of the concrete class.
 */
#include "platform/opennurbs/ON_Surface.h"
#include "platform/opennurbs/ON_BoundingBox.h"

ON_VIRTUAL_OBJECT_IMPLEMENT(ON_Surface, "ON_Object", "F5B93C7D-D063-41CA-A14A-449E4E148232")

ON_Surface* ON_Surface::Cast(ON_Object* object) { return dynamic_cast<ON_Surface*>(object); }

const ON_Surface* ON_Surface::Cast(const ON_Object* object) { return dynamic_cast<const ON_Surface*>(object); }

ON_Object* ON_Surface::DuplicateObject() const { return DuplicateSurface(); }
