#pragma once
// The line writer of ASCII STL text, shared by every STL writer of the
// kernel. Lines: "SOLID\n"; per facet " FACET NORMAL %e %e %e\n",
// "   OUTER LOOP\n", three "     VERTEX   %e %e %e\n", "   ENDLOOP\n",
// " ENDFACET\n"; then "ENDSOLID\n". Numbers are written as the C locale's "%e"
// writes them (one digit, the point, six digits, a signed exponent of at least
// two digits), whatever locale the process runs in; -0 is written as 0.
//
// The writer gathers its text in a block of its own and hands the file whole
// blocks: the text reaches the file by status() at the latest (or when the
// writer goes), so a caller that writes to the same file between a writer's
// lines must call status() first.

#include <cstdint>
#include <cstdio>
#include <memory>

#include "kernel/foundation/types.h"

// Longest text one number takes ("-1.234567e+308").
constexpr int STL_NUMBER_MAX_CHARS = 15;

// Longest text of a corner's three numbers, "x y z".
constexpr int STL_CORNER_MAX_CHARS = 3 * STL_NUMBER_MAX_CHARS + 2;
// Bytes a corner's text is kept in: the writer copies them whole, faster than a copy of just the text's length.
constexpr int STL_CORNER_ROOM = STL_CORNER_MAX_CHARS + 1;

// A corner's numbers as text, "x y z", made by a writer that knows its corners' numbers beforehand.
struct StlCornerText {
    const char* text; // STL_CORNER_ROOM bytes, the first `chars` of them the text
    int chars;        // at most STL_CORNER_MAX_CHARS
};

// Writes the number as the C locale's "%e" does, -0 as 0, without a terminating zero; returns the end of the text.
// `at` must have room for STL_NUMBER_MAX_CHARS characters.
char* STLFormatNumber(char* at, double value);

// Writes STL lines to a text file the caller has opened, or gathers them in memory for another writer to write
// (so that parts of one text can be formatted on several threads and written in order), remembering the first
// failure. A writer keeps the text of the last numbers it wrote: a solid's corners and normals repeat from facet
// to facet, and copying a number's text costs a fraction of writing it again.
class StlTextWriter {
public:
    // A writer to the file.
    explicit StlTextWriter(std::FILE* file);
    // A writer that gathers its text in memory (gathered(), gatheredSize()).
    StlTextWriter();
    ~StlTextWriter();
    StlTextWriter(const StlTextWriter&) = delete;
    StlTextWriter& operator=(const StlTextWriter&) = delete;

    // Writes the text as it stands.
    void line(const char* text);
    // Writes one facet: its normal, then the three corners in order.
    void facet(const Point3& normal, const Point3& p0, const Point3& p1, const Point3& p2);
    // The same with the corners' text given.
    void facet(const Point3& normal, const StlCornerText& c0, const StlCornerText& c1, const StlCornerText& c2);
    // Writes the text a writer gathered in memory, and counts its facets as this writer's.
    void append(const StlTextWriter& gatherer);
    // A gatherer forgets its text and facets, keeping its memory and the numbers it knows.
    void clear();
    // Facets written so far.
    int64_t facets() const { return facets_; }
    // The text a writer without a file has gathered.
    const char* gathered() const { return block_.get(); }
    size_t gatheredSize() const { return used_; }
    // 0 when everything so far was written (the gathered text handed to the file and flushed), else
    // KRT_ERR_WRITE_TEXT.
    int status();

private:
    struct CachedNumber {
        uint64_t bits; // the value's bits, -0 taken as 0
        uint8_t chars; // 0: nothing cached here
        char text[STL_NUMBER_MAX_CHARS];
    };

    // Room for at least `bytes` more characters in the block: a file writer hands a full block to its file, a
    // gatherer grows its block (std::bad_alloc when it cannot).
    char* reserve(size_t bytes);
    void bytes(const char* text, size_t length);
    void handOver();
    char* number(char* at, double value);

    std::FILE* file_;
    bool ok_ = true;
    int64_t facets_ = 0;
    std::unique_ptr<char[]> block_;
    size_t capacity_ = 0;
    size_t used_ = 0;
    std::unique_ptr<CachedNumber[]> cache_;
};
