// The STL line writer.

#include "kernel/foundation/stl_text.h"

#include <charconv>

#include "kernel/foundation/status.h"

namespace {

char* append(char* at, char* end, const char* text)
{
    while (*text && at < end - 1) *at++ = *text++;
    return at;
}

// "%e" of the C locale, through to_chars, which no locale reaches.
char* number(char* at, char* end, double value)
{
    // Adding zero turns -0 into 0: a flat facet's normal reads (0, 0, 1).
    const auto result = std::to_chars(at, end - 1, value + 0.0, std::chars_format::scientific, 6);
    return result.ec == std::errc() ? result.ptr : append(at, end, "nan");
}

} // namespace

void StlTextWriter::line(const char* text)
{
    if (ok_ && std::fputs(text, file_) == EOF) ok_ = false;
}

void StlTextWriter::numbers(const char* keyword, const Point3& v)
{
    char text[160];
    char* at = append(text, text + sizeof text, keyword);
    for (int k = 0; k < 3; ++k) {
        at = append(at, text + sizeof text, " ");
        at = number(at, text + sizeof text, v[k]);
    }
    at = append(at, text + sizeof text, "\n");
    *at = '\0';
    line(text);
}

void StlTextWriter::facet(const Point3& normal, const Point3& p0, const Point3& p1, const Point3& p2)
{
    numbers(" FACET NORMAL", normal);
    line("   OUTER LOOP\n");
    numbers("     VERTEX  ", p0);
    numbers("     VERTEX  ", p1);
    numbers("     VERTEX  ", p2);
    line("   ENDLOOP\n");
    line(" ENDFACET\n");
}

int StlTextWriter::status()
{
    if (ok_ && (std::fflush(file_) != 0 || std::ferror(file_))) ok_ = false;
    return ok_ ? KRT_OK : KRT_ERR_WRITE_TEXT;
}
