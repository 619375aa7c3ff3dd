#pragma once
// Reading the leading number of a wide-character text, as formatted input
// with "%lf" reads it: blanks skipped, then sign, digits, point, exponent.

// ---- Reading ----
// The leading number of the text; 0 when none can be read (also for a null text).
double StringToDouble(const wchar_t* text);
// 1 and the number with *end just past it when one can be read; 0, value 0 and *end at the text otherwise.
int StringToDoubleEnd(const wchar_t* text, double* value, const wchar_t** end);
