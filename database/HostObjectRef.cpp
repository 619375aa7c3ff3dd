/*
 * Makes and frees the host binding record. Freeing also nulls the caller's pointer, so a second
 * call through the same pointer does nothing.
 */
#include "database/HostObjectRef.h"

#include <cstdlib>

HostObjectRef* HostObjectRefCreate(int serialNumber, int partIndex, CRhinoObject* hostObject)
{
    HostObjectRef* ref = static_cast<HostObjectRef*>(std::calloc(1, sizeof(HostObjectRef)));
    if (!ref) return nullptr;
    ref->serialNumber = serialNumber;
    ref->partIndex = partIndex;
    ref->hostObject = hostObject;
    ref->meshTolerance = HOST_REF_NEVER_MESHED;
    return ref;
}

void HostObjectRefFree(HostObjectRef** ref)
{
    if (!ref) return;
    std::free(*ref);
    *ref = nullptr;
}
