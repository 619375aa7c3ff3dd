#pragma once
// What the host-backed curve and surface objects do on the host side, shared
// by both: the host object's tight box, the frame transform of the host
// object, the link count and the selecting-in-host bracket.

#include "kernel/foundation/types.h"
#include "platform/opennurbs/ON_Xform.h"

class CRhinoObject;
struct HostObjectRef;

namespace host_backed {

// The bound host object, or null without a record or host object.
CRhinoObject* HostOf(const HostObjectRef* ref);
// The host object's tight box into *cache and (when given) *box; the empty box when the host object has none.
// False, nothing written, without a host object.
bool ComputeHostBox(const HostObjectRef* ref, Box* cache, Box* box);
// The transform that moves points as the kernel's frame transform does: direction 0 takes world coordinates into
// the frame ((p - origin) . each axis), any other direction takes frame coordinates out to the world (origin plus
// the coordinates along the axes).
ON_Xform FrameTransform(int direction, const Csys* frame);
// Moves the host object by the frame transform in the active document (the host replaces it) when the record
// names a host object and is the first part of it (part index below 1); false otherwise.
bool TransformHostByFrame(const HostObjectRef* ref, int direction, const Csys* frame);
// The number of model objects the host object's link names; -1 without a link.
int LinkedCount(const CRhinoObject* host);

// Sets the document singleton's selecting-in-host flag for its life.
class SelectingInHost {
public:
    SelectingInHost();
    ~SelectingInHost();
    SelectingInHost(const SelectingInHost&) = delete;
    SelectingInHost& operator=(const SelectingInHost&) = delete;
};

} // namespace host_backed
