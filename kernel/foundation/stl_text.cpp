// The STL line writer.

#include "kernel/foundation/stl_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "kernel/foundation/status.h"

namespace {

// The block of text handed to the file at once, and a gatherer's first block.
constexpr size_t kBlockBytes = size_t(1) << 20;
// Numbers whose text a writer keeps, by a hash of their bits: the corners of a few columns of a height grid and
// the lattice's x and y values fit.
constexpr int kCacheBits = 12;
// Keywords before numbers are 13 characters: " FACET NORMAL", "     VERTEX  ".
constexpr size_t kKeywordChars = 13;
// Longest facet: four lines of numbers and three of words, and room for a cached number's whole text copied at the
// end of the last.
constexpr size_t kFacetBytes = 4 * (kKeywordChars + 3 * (STL_NUMBER_MAX_CHARS + 1) + 1) + 64;

// Powers of ten up to 1e22, all exact in double.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMostExactPower = 22;

char* copyText(char* at, const char* text, size_t length)
{
    std::memcpy(at, text, length);
    return at + length;
}

// "%e" of the C locale, through to_chars, which no locale reaches: exact for every value, and the fallback of the
// fast path below.
char* exactNumber(char* at, double value)
{
    const auto result = std::to_chars(at, at + STL_NUMBER_MAX_CHARS, value, std::chars_format::scientific, 6);
    return result.ec == std::errc() ? result.ptr : copyText(at, "nan", 3);
}

// |value| times 10^(6 - exponent): one multiplication or division by an exact power of ten, so the result is off
// by at most half a unit in its last place. False when that power is not exact.
bool scaleToSevenDigits(double magnitude, int exponent, double* scaled)
{
    const int shift = 6 - exponent;
    if (shift > kMostExactPower || -shift > kMostExactPower) return false;
    *scaled = shift >= 0 ? magnitude * kPowersOfTen[shift] : magnitude / kPowersOfTen[-shift];
    return true;
}

// The seven significant digits of a normal finite magnitude and its decimal exponent, rounded to nearest as "%e"
// rounds; false where one rounded scaling cannot decide that rounding (a value within a millionth of a unit of the
// seventh digit from a half way point, or past the exact powers of ten), for the exact path to write. No call into
// the maths library: the binary exponent comes from the bits, the rest in integers where it can.
bool sevenDigits(double magnitude, uint32_t* digits, int* exponent)
{
    uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int binary = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
    // floor(binary x log10(2)), from 78913 / 2^18; the decimal exponent itself, or one more or less.
    int e = (binary * 78913) >> 18;
    double scaled = 0;
    for (int step = 0;; ++step) {
        if (step == 3 || !scaleToSevenDigits(magnitude, e, &scaled)) return false;
        if (scaled < 1e6)
            --e;
        else if (scaled >= 1e7)
            ++e;
        else
            break;
    }
    // scaled < 2^24, so the fraction below is exact; the scaling's error is below 1e-9.
    uint32_t n = static_cast<uint32_t>(scaled);
    const double fraction = scaled - n;
    if (std::fabs(fraction - 0.5) < 1e-6) return false;
    if (fraction > 0.5 && ++n == 10000000) {
        n = 1000000;
        ++e;
    }
    *digits = n;
    *exponent = e;
    return true;
}

constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "80818283848586878889909192939495969798999";

char* twoDigits(char* at, uint32_t n)
{
    std::memcpy(at, kDigitPairs + 2 * n, 2);
    return at + 2;
}

// d.dddddde±XX for seven digits and an exponent of at most two digits (the fast path's exponents lie within
// -17 to 29).
char* writeScientific(char* at, bool negative, uint32_t digits, int exponent)
{
    if (negative) *at++ = '-';
    *at++ = static_cast<char>('0' + digits / 1000000);
    *at++ = '.';
    const uint32_t rest = digits % 1000000;
    at = twoDigits(at, rest / 10000);
    at = twoDigits(at, rest / 100 % 100);
    at = twoDigits(at, rest % 100);
    *at++ = 'e';
    *at++ = exponent < 0 ? '-' : '+';
    return twoDigits(at, static_cast<uint32_t>(exponent < 0 ? -exponent : exponent));
}

} // namespace

char* STLFormatNumber(char* at, double value)
{
    // Adding zero turns -0 into 0: a flat facet's normal reads (0, 0, 1).
    value += 0.0;
    if (value == 0.0) return copyText(at, "0.000000e+00", 12);
    const double magnitude = std::fabs(value);
    uint32_t digits = 0;
    int exponent = 0;
    // Numbers from about 1e-16 to 1e28 on the fast path; the rest (and every doubtful rounding) exactly.
    if (std::isnormal(magnitude) && sevenDigits(magnitude, &digits, &exponent))
        return writeScientific(at, value < 0, digits, exponent);
    return exactNumber(at, value);
}

StlTextWriter::StlTextWriter(std::FILE* file) : file_(file) {}

StlTextWriter::StlTextWriter() : file_(nullptr) {}

StlTextWriter::~StlTextWriter()
{
    if (file_ && used_ > 0) handOver();
}

void StlTextWriter::handOver()
{
    if (ok_ && used_ > 0 && std::fwrite(block_.get(), 1, used_, file_) != used_) ok_ = false;
    used_ = 0;
}

char* StlTextWriter::reserve(size_t bytes)
{
    if (capacity_ - used_ < bytes) {
        if (file_ && block_) handOver();
        if (capacity_ - used_ < bytes) {
            // A gatherer doubles its block; a file writer's first block is made here.
            size_t capacity = capacity_ > 0 ? 2 * capacity_ : kBlockBytes;
            while (capacity - used_ < bytes) capacity *= 2;
            std::unique_ptr<char[]> grown(new char[capacity]);
            if (used_ > 0) std::memcpy(grown.get(), block_.get(), used_);
            block_ = std::move(grown);
            capacity_ = capacity;
        }
    }
    return block_.get() + used_;
}

void StlTextWriter::bytes(const char* text, size_t length)
{
    while (length > 0) {
        const size_t part = file_ && length > kBlockBytes ? kBlockBytes : length;
        std::memcpy(reserve(part), text, part);
        used_ += part;
        text += part;
        length -= part;
    }
}

void StlTextWriter::line(const char* text) { bytes(text, std::strlen(text)); }

void StlTextWriter::append(const StlTextWriter& gatherer)
{
    facets_ += gatherer.facets_;
    if (!file_) return bytes(gatherer.block_.get(), gatherer.used_);
    // Straight to the file, after what this writer holds.
    handOver();
    if (ok_ && gatherer.used_ > 0 && std::fwrite(gatherer.block_.get(), 1, gatherer.used_, file_) != gatherer.used_)
        ok_ = false;
}

void StlTextWriter::clear()
{
    used_ = 0;
    facets_ = 0;
}

char* StlTextWriter::number(char* at, double value)
{
    value += 0.0;
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    CachedNumber& slot = cache_[(bits * 0x9E3779B97F4A7C15ull) >> (64 - kCacheBits)];
    if (slot.chars > 0 && slot.bits == bits) {
        std::memcpy(at, slot.text, STL_NUMBER_MAX_CHARS);
        return at + slot.chars;
    }
    char* const end = STLFormatNumber(at, value);
    slot.bits = bits;
    slot.chars = static_cast<uint8_t>(end - at);
    std::memcpy(slot.text, at, slot.chars);
    return end;
}

void StlTextWriter::facet(const Point3& normal, const Point3& p0, const Point3& p1, const Point3& p2)
{
    if (!cache_) cache_.reset(new CachedNumber[size_t(1) << kCacheBits]());
    char text[3][STL_CORNER_ROOM + STL_NUMBER_MAX_CHARS];
    StlCornerText corners[3];
    const Point3* points[3] = {&p0, &p1, &p2};
    for (int c = 0; c < 3; ++c) {
        char* at = number(text[c], points[c]->x);
        *at++ = ' ';
        at = number(at, points[c]->y);
        *at++ = ' ';
        at = number(at, points[c]->z);
        corners[c] = {text[c], static_cast<int>(at - text[c])};
    }
    facet(normal, corners[0], corners[1], corners[2]);
}

void StlTextWriter::facet(const Point3& normal, const StlCornerText& c0, const StlCornerText& c1,
                          const StlCornerText& c2)
{
    static constexpr char kLoop[] = "   OUTER LOOP\n";
    static constexpr char kEnd[] = "   ENDLOOP\n ENDFACET\n";
    if (!cache_) cache_.reset(new CachedNumber[size_t(1) << kCacheBits]());
    char* const start = reserve(kFacetBytes);
    char* at = copyText(start, " FACET NORMAL", kKeywordChars);
    for (int k = 0; k < 3; ++k) {
        *at++ = ' ';
        at = number(at, normal[k]);
    }
    *at++ = '\n';
    at = copyText(at, kLoop, sizeof kLoop - 1);
    for (const StlCornerText* corner : {&c0, &c1, &c2}) {
        at = copyText(at, "     VERTEX   ", kKeywordChars + 1);
        std::memcpy(at, corner->text, STL_CORNER_ROOM);
        at += corner->chars;
        *at++ = '\n';
    }
    at = copyText(at, kEnd, sizeof kEnd - 1);
    used_ += static_cast<size_t>(at - start);
    ++facets_;
}

int StlTextWriter::status()
{
    if (!file_) return ok_ ? KRT_OK : KRT_ERR_WRITE_TEXT;
    handOver();
    if (ok_ && (std::fflush(file_) != 0 || std::ferror(file_))) ok_ = false;
    return ok_ ? KRT_OK : KRT_ERR_WRITE_TEXT;
}
