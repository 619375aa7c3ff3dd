#pragma once
// Reading the leading number of a wide-character text, as formatted input
// with "%lf" reads it in the C locale: blanks skipped, then sign, digits,
// point, exponent (also the hexadecimal, infinity and NaN forms "%lf" takes).
// Both calls read in the C locale whatever locale the process or the thread
// has selected: "1,5" is 1 everywhere.
//
// The value is exactly the one swscanf(text, L"%lf", &value) stores, 0 where
// that conversion fails. Where the two differ is only in how far they read:
// "%lf" consumes a dangling exponent ("3e", "1e+") and a hexadecimal point
// without digits ("0x.") before it finds the number complete; StringToDoubleEnd
// stops before them, just past the longest leading text that is a whole number.

// ---- Reading ----
// The leading number of the text; 0 when none can be read (also for a null text).
double StringToDouble(const wchar_t* text);
// 1 and the number with *end just past it when one can be read; 0, value 0 and *end at the text otherwise.
int StringToDoubleEnd(const wchar_t* text, double* value, const wchar_t** end);
