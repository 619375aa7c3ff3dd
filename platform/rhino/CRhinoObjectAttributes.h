#pragma once
// The attributes of a document object: the geometry library's record as the host hands it out.

#include "platform/opennurbs/ON_3dmObjectAttributes.h"

class CRhinoObjectAttributes : public ON_3dmObjectAttributes {
public:
    CRhinoObjectAttributes() = default;
    CRhinoObjectAttributes(const ON_3dmObjectAttributes& attributes) : ON_3dmObjectAttributes(attributes) {}
};
