#pragma once
// The binding record of the host bridge: which host object a model object
// (or a kernel mesh, curve record or work trace made from one) stands for.
// Made with the C allocator, zero-filled, one per binding; a host-backed
// model object owns its record and frees it with HostObjectRefFree when it
// releases its geometry. The host object itself is never owned.

#include <cstdint>

class CRhinoObject;

// Mesh tolerance of a record whose surface object was never meshed.
constexpr double HOST_REF_NEVER_MESHED = -0.001;

struct HostObjectRef {
    int serialNumber;         // the host object's run-time serial number when the record was made; used in names
    int partIndex;            // brep face index, render-mesh index of a faceted object, else 0
    CRhinoObject* hostObject; // the bound host object; not owned; null when none
    double meshTolerance;     // tolerance of the last kernel mesh made from it; HOST_REF_NEVER_MESHED until then
    uint8_t hiddenByBridge;   // 1 while the bridge itself has hidden the host object in the host
};

// A new record {serial number, part index, host object, never meshed, not hidden}; null when memory runs out.
HostObjectRef* HostObjectRefCreate(int serialNumber, int partIndex, CRhinoObject* hostObject);
// Frees the record (C allocator) and nulls the pointer; nothing for null.
void HostObjectRefFree(HostObjectRef** ref);
