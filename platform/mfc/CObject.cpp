#include "platform/mfc/CObject.h"

// Out of line, so that every module shares one virtual table for the base.
CObject::~CObject() = default;
