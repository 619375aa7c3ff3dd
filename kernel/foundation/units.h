#pragma once
// Length unit codes and conversions between them through centimetres (2.54
// centimetres to the inch, every imperial factor built from it), and the
// unit in which each unit's users are shown lengths.

// The kernel's length unit codes.
enum UnitCode : int {
    UNIT_NONE = 0, // no conversion
    UNIT_FEET = 1,
    UNIT_MILES = 2,
    UNIT_KILOMETRES = 3,
    UNIT_MICRONS = 4,
    UNIT_MICROINCHES = 5,
    UNIT_MILS = 6,
    UNIT_INCHES = 7,
    UNIT_MILLIMETRES = 8,
    UNIT_CENTIMETRES = 9,
    UNIT_METRES = 10,
};

// ---- Display ----
// The value converted into its code's display unit (unchanged for inches, millimetres and unknown codes).
double UNITToDisplay(int code, double value);
// *out = the display unit of a code: millimetres for metric codes, inches for every other code.
void UNITDefaultDisplay(int code, int* out);

// ---- Conversions through centimetres ----
// *out = value converted from one unit to another through centimetres; unchanged when either code is 0.
void UNITConvert(int from, double value, int to, double* out);
// *out = value (in unit code) in centimetres; a code outside 1..10 passes the value through.
void UNITToCentimetres(int code, double value, double* out);
// *out = centimetres in unit code; a code outside 1..10 passes the value through.
void UNITFromCentimetres(int code, double centimetres, double* out);
