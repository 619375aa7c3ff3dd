#include "platform/opennurbs/ON_Object.h"

ON_Object::ON_Object() = default;

ON_Object::ON_Object(const ON_Object&) = default;

ON_Object& ON_Object::operator=(const ON_Object&) = default;

ON_Object::~ON_Object() = default;
