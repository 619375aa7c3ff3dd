#pragma once
// The host's unit systems as the kernel measures them, and the release of the
// arrays of host objects the conversion and the model-file loader build.
//
// Host unit-system codes (the host's numbering, not UnitCode): 0 none,
// 1 microns, 2 millimetres, 3 centimetres, 4 metres, 5 kilometres,
// 6 micro-inches, 7 mils, 8 inches, 9 feet, 10 miles. Codes 1-5 are metric
// (system flag 1, scale in millimetres), 6-10 imperial (flag 0, scale in
// inches); every other code has flag -1 and scale 1.

#include "kernel/foundation/array.h"

// Host unit-system flags.
enum HostUnitSystem : int {
    HOST_UNITS_UNSUPPORTED = -1, // no unit system, or one the kernel does not measure in
    HOST_UNITS_IMPERIAL = 0,     // scale in inches
    HOST_UNITS_METRIC = 1,       // scale in millimetres
};

// Writes the code's system flag and the length of one of its units in the system's base unit.
void ONCONVUnitSystemScale(int code, int* system, double* scale);
// Deletes every element (object attributes, through ON_Object's virtual destructor), frees the array, nulls the
// pointer; 0; nothing for a null address or array.
int ONCONVFreeAttributesArray(PtrArray** array);
// The same for an array of host geometry objects.
int ONCONVFreeObjectsArray(PtrArray** array);
