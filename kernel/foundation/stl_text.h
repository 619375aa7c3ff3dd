#pragma once
// The line writer of ASCII STL text, shared by every STL writer of the
// kernel. Lines: "SOLID\n"; per facet " FACET NORMAL %e %e %e\n",
// "   OUTER LOOP\n", three "     VERTEX   %e %e %e\n", "   ENDLOOP\n",
// " ENDFACET\n"; then "ENDSOLID\n". Numbers are written as the C locale's "%e"
// writes them (one digit, the point, six digits, a signed exponent of at least
// two digits), whatever locale the process runs in; -0 is written as 0.

#include <cstdio>

#include "kernel/foundation/types.h"

// Writes STL lines to a text file the caller has opened, remembering the first failure.
class StlTextWriter {
public:
    explicit StlTextWriter(std::FILE* file) : file_(file) {}

    // Writes the text as it stands.
    void line(const char* text);
    // Writes the keyword, three numbers each after a blank, and a line feed.
    void numbers(const char* keyword, const Point3& v);
    // Writes one facet: its normal, then the three corners in order.
    void facet(const Point3& normal, const Point3& p0, const Point3& p1, const Point3& p2);
    // 0 when everything so far was written (buffered text flushed), else KRT_ERR_WRITE_TEXT.
    int status();

private:
    std::FILE* file_;
    bool ok_ = true;
};
