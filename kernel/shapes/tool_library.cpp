// Tool-library text. Lines are put together in memory and written with one
// byte-oriented write each: numbers through std::to_chars, which no locale
// touches, and the date from fixed English names, as asctime gives it in the
// C locale.

#include "kernel/shapes/tool_library.h"

#include <charconv>
#include <string>

#include "kernel/foundation/report.h"
#include "kernel/foundation/status.h"

namespace {

const char kRule[] = "----------------------------------------------\n";

// The value in the "%f" form: fixed, six decimals.
std::string fixed6(double value)
{
    char buffer[400];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

// The local date and time as asctime writes it, line break included.
std::string asctimeText(std::time_t when)
{
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    if (!localtime_r(&when, &local) || local.tm_wday < 0 || local.tm_wday > 6 || local.tm_mon < 0 || local.tm_mon > 11)
        return "\n";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", days[local.tm_wday], months[local.tm_mon],
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, 1900 + local.tm_year);
    return buffer;
}

// Writes the text and flushes it, so that a full disk shows here and not at the caller's close; -16 when it does
// not all go out.
int put(std::FILE* stream, const std::string& text)
{
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    return written && std::fflush(stream) == 0 ? KRT_OK : KRT_ERR_WRITE_TEXT;
}

const char* typeLine(int type)
{
    switch (type) {
    case TOOL_BALL:
    case TOOL_TAPER_BALL: return " TYPE:  Ball\n";
    case TOOL_FLAT:
    case TOOL_TAPER_FLAT: return " TYPE:  Flat\n";
    case TOOL_BULL:
    case TOOL_TAPER_BULL: return " TYPE:  Bull\n";
    default: return "";
    }
}

// The field's text up to its terminator or its capacity, in UTF-8.
std::string textOf(const wchar_t* field, int capacity)
{
    std::wstring text;
    for (int i = 0; i < capacity && field[i] != L'\0'; ++i) text += field[i];
    return KRTUtf8(text.c_str());
}

} // namespace

int TOOLWriteLibraryHeaderAt(std::FILE* stream, int metric, const wchar_t* creator, std::time_t when)
{
    if (!stream) return KRT_ERR_ARG;
    std::string text = kRule;
    text += "  Ostravelin Mill Tool Library file \n";
    text += "  Created: " + KRTUtf8(creator) + "\n";
    text += "  Date:    " + asctimeText(when);
    text += metric ? "  Units:   Metric (mm)\n" : "  Units:   English (inches)\n";
    text += kRule;
    text += "\n";
    return put(stream, text);
}

int TOOLWriteLibraryHeader(std::FILE* stream, int metric, const wchar_t* creator)
{
    return TOOLWriteLibraryHeaderAt(stream, metric, creator, std::time(nullptr));
}

int TOOLWriteLibraryEntry(std::FILE* stream, const MTool* tool)
{
    if (!stream || !tool) return KRT_ERR_ARG;
    std::string text = "Milling Tool\n{\n";
    text += " NAME:  " + textOf(tool->name, TOOL_NAME_CHARS) + "\n";
    text += typeLine(tool->type);
    text += " DIAMETER:  " + fixed6(2.0 * tool->radius) + "\n";
    text += " CORNER RADIUS:  " + fixed6(tool->cornerRadius) + "\n";
    text += " TAPER ANGLE:  " + fixed6(tool->taperAngle) + "\n";
    text += " TIP ANGLE:  " + fixed6(tool->tipAngle) + "\n";
    text += " FLUTE LENGTH:  " + fixed6(tool->fluteLength) + "\n";
    text += " TOTAL LENGTH:  " + fixed6(tool->totalLength) + "\n";
    text += " TOOL NUMBER:  " + std::to_string(tool->toolNumber) + "\n";
    text += tool->direction == TOOL_CLOCKWISE ? " DIRECTION:  CW\n" : " DIRECTION:  CCW\n";
    text += " NUMBER OF FLUTES:  " + std::to_string(tool->flutes) + "\n";
    text += " MATERIAL:  " + textOf(tool->material, TOOL_MATERIAL_CHARS) + "\n";
    text += "}\n\n";
    text += kRule;
    return put(stream, text);
}
