/*
 * Registers the layer class under ON_Object and duplicates layers by copy construction.
 */
#include "platform/opennurbs/ON_Layer.h"

ON_OBJECT_IMPLEMENT(ON_Layer, "ON_Object", "E7AE480F-3E19-4E7C-B104-27E14C71ACEA")

ON_Object* ON_Layer::DuplicateObject() const { return new ON_Layer(*this); }
