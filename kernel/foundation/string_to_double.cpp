#include "kernel/foundation/string_to_double.h"

#include <cwchar>

int StringToDoubleEnd(const wchar_t* text, double* value, const wchar_t** end)
{
    *value = 0.0;
    *end = text;
    if (text == nullptr) {
        return 0;
    }
    wchar_t* stop = nullptr;
    // wcstod takes exactly what "%lf" takes in the C locale the kernel runs in.
    const double number = std::wcstod(text, &stop);
    if (stop == text) {
        return 0;
    }
    *value = number;
    *end = stop;
    return 1;
}

double StringToDouble(const wchar_t* text)
{
    double value = 0.0;
    const wchar_t* end = nullptr;
    StringToDoubleEnd(text, &value, &end);
    return value;
}
