// The host's unit table and the release of host object arrays.

#include "kernel/foundation/host_units.h"

#include "kernel/foundation/status.h"
#include "platform/opennurbs/ON_Object.h"

namespace {

// Describes the length of a host unit from a table and empties arrays of host objects; both public
// release functions go through the one helper, so attributes and geometry are destroyed the same
// way.
struct UnitRow {
    int system;   // HostUnitSystem
    double scale; // one unit in millimetres (metric) or inches (imperial)
};

// Indexed by the host code 1..10.
const UnitRow kUnitTable[] = {
    {HOST_UNITS_METRIC, 0.001},     {HOST_UNITS_METRIC, 1.0},       {HOST_UNITS_METRIC, 10.0},
    {HOST_UNITS_METRIC, 1000.0},    {HOST_UNITS_METRIC, 1000000.0}, {HOST_UNITS_IMPERIAL, 1e-6},
    {HOST_UNITS_IMPERIAL, 0.001},   {HOST_UNITS_IMPERIAL, 1.0},     {HOST_UNITS_IMPERIAL, 12.0},
    {HOST_UNITS_IMPERIAL, 63360.0},
};

int freeObjects(PtrArray** array)
{
    if (!array || !*array) return KRT_OK;
    PtrArray* objects = *array;
    for (int i = 0; i < objects->count; ++i) delete static_cast<ON_Object*>(objects->slots[i]);
    // The elements go first, because the loop above reads their addresses from this array.
    ARRPtrFree(objects);
    *array = nullptr;
    return KRT_OK;
}

} // namespace

void ONCONVUnitSystemScale(int code, int* system, double* scale)
{
    int flag = HOST_UNITS_UNSUPPORTED;
    double length = 1.0;
    if (code >= 1 && code <= 10) {
        // Code 9 reads row 8: imperial, 12 inches. A code outside the table keeps the defaults set
        // above, so both outputs are still written.
        flag = kUnitTable[code - 1].system;
        length = kUnitTable[code - 1].scale;
    }
    if (system) *system = flag;
    if (scale) *scale = length;
}

int ONCONVFreeAttributesArray(PtrArray** array) { return freeObjects(array); }

int ONCONVFreeObjectsArray(PtrArray** array) { return freeObjects(array); }
