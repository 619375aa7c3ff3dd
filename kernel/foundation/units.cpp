/*
 * Converts lengths by going through centimetres, with one switch for each direction, so a new unit
 * needs one case in both rather than a factor for every pair. UNITConvert chains the two switches,
 * and UNITToDisplay picks a target unit and then calls UNITConvert. No state is kept and no error
 * is reported: a code without a case passes its value through.
 */
#include "kernel/foundation/units.h"

void UNITToCentimetres(int code, double value, double* out)
{
    // Operand order matches the conversion the other way, step by step.
    switch (code) {
    case UNIT_FEET: *out = value * 12 * 2.54; return;
    // One mile becomes 5280 * 12 * 2.54 = 160934.4 centimetres.
    case UNIT_MILES: *out = value * 5280 * 12 * 2.54; return;
    case UNIT_KILOMETRES: *out = value * 100000; return;
    case UNIT_MICRONS: *out = value / 10000; return;
    case UNIT_MICROINCHES: *out = value / 1000000 * 2.54; return;
    case UNIT_MILS: *out = value / 1000 * 2.54; return;
    case UNIT_INCHES: *out = value * 2.54; return;
    case UNIT_MILLIMETRES: *out = value / 10; return;
    case UNIT_METRES: *out = value * 100; return;
    default: *out = value; return; // centimetres, none and unknown codes
    }
}

void UNITFromCentimetres(int code, double centimetres, double* out)
{
    const double cm = centimetres;
    switch (code) {
    case UNIT_FEET: *out = cm / 12 / 2.54; return;
    case UNIT_MILES: *out = cm / 5280 / 12 / 2.54; return;
    case UNIT_KILOMETRES: *out = cm / 100000; return;
    case UNIT_MICRONS: *out = cm * 10000; return;
    case UNIT_MICROINCHES: *out = cm * 1000000 / 2.54; return;
    case UNIT_MILS: *out = cm * 1000 / 2.54; return;
    case UNIT_INCHES: *out = cm / 2.54; return;
    case UNIT_MILLIMETRES: *out = cm * 10; return;
    case UNIT_METRES: *out = cm / 100; return;
    default: *out = cm; return;
    }
}

void UNITConvert(int from, double value, int to, double* out)
{
    // Tested before the switches, whose default would take a value without a unit as centimetres:
    // 10 converted to inches would come out as about 3.94 instead of 10.
    if (from == UNIT_NONE || to == UNIT_NONE) {
        *out = value;
        return;
    }
    double cm = 0.0;
    UNITToCentimetres(from, value, &cm);
    UNITFromCentimetres(to, cm, out);
}

namespace {

bool isMetric(int code)
{
    // UNIT_NONE and unknown codes are not listed and so count as non-metric, which gives them
    // inches in UNITDefaultDisplay.
    return code == UNIT_KILOMETRES || code == UNIT_MICRONS || code == UNIT_MILLIMETRES || code == UNIT_CENTIMETRES ||
           code == UNIT_METRES;
}

} // namespace

void UNITDefaultDisplay(int code, int* out) { *out = isMetric(code) ? UNIT_MILLIMETRES : UNIT_INCHES; }

double UNITToDisplay(int code, double value)
{
    // Only units that differ from their display unit are converted; unknown
    // codes have no known scale and are left alone.
    if (code < UNIT_FEET || code > UNIT_METRES || code == UNIT_INCHES || code == UNIT_MILLIMETRES) return value;
    int display = UNIT_INCHES;
    UNITDefaultDisplay(code, &display);
    double out = value;
    // 3 feet go through 91.44 centimetres to 36 inches; 2 metres go through 200 centimetres to
    // 2000 millimetres.
    UNITConvert(code, value, display, &out);
    return out;
}
