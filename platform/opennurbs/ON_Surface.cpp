#include "platform/opennurbs/ON_Surface.h"

ON_Surface* ON_Surface::Cast(ON_Object* object) { return dynamic_cast<ON_Surface*>(object); }

const ON_Surface* ON_Surface::Cast(const ON_Object* object) { return dynamic_cast<const ON_Surface*>(object); }
