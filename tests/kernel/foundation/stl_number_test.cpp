// The STL writer's numbers against printf's "%e": exact values, half-way
// points, powers of ten and their neighbours, the ends of the double range,
// and many values of the kinds an STL file holds.

#include "kernel/foundation/stl_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace {

std::string written(double value)
{
    char text[STL_NUMBER_MAX_CHARS + 1];
    char* end = STLFormatNumber(text, value);
    return std::string(text, end);
}

std::string printed(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%e", value + 0.0);
    return text;
}

// Compares one value; true when equal, so that a loop can stop at the first few differences.
bool sameAsPrintf(double value)
{
    const std::string got = written(value), want = printed(value);
    EXPECT_EQ(got, want) << "for the value with bits " << std::hex << [&] {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }();
    return got == want;
}

TEST(StlNumber, ChosenValuesAreWrittenAsPrintfWritesThem)
{
    const double values[] = {
        0.0, -0.0, 1.0, -1.0, 0.5, 0.1, -2.5, 123456789.0, 1e-300, -7.77777777e-5, -1e15, 5e-324, DBL_MIN, DBL_MAX,
        -DBL_MAX, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        // Exact half-way points at the seventh digit: printf rounds them to the even digit.
        1048576.5, 1048577.5, 12345665.0, 12345675.0, 99999995.0, 0.0009999995, 9999999.5, 999999.95,
        // Just either side of a carry into the next power of ten.
        9.9999995, 9.99999949999, 0.99999995, 99999.995, 9.999999e22, 9.9999996e22, 1e-16, 9.9999996e-17,
        // Single-precision heights widened.
        double(0.1f), double(3.3f), double(-1234.567f), double(1e-7f), double(16777215.0f),
        // Positions on a lattice.
        -4.25 + 13 * 0.2, 1.5 + 7 * 0.25, 0.3 - 0.1};
    for (double v : values) sameAsPrintf(v);
    for (int e = -30; e <= 32; ++e) {
        const double p = std::pow(10.0, e);
        sameAsPrintf(p);
        sameAsPrintf(std::nextafter(p, 0.0));
        sameAsPrintf(std::nextafter(p, 1e300));
        sameAsPrintf(-p * 0.5);
    }
}

TEST(StlNumber, ManyValuesOfEveryKindAreWrittenAsPrintfWritesThem)
{
    uint64_t state = 88172645463325252ull;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    auto unit = [&] { return double(next() >> 11) / double(uint64_t(1) << 53); };
    int differences = 0;
    for (int k = 0; k < 200000 && differences < 5; ++k) {
        uint64_t bits = next();
        double anyBits;
        std::memcpy(&anyBits, &bits, sizeof anyBits);
        const double values[] = {
            anyBits,                                    // every exponent, NaNs aside
            2 * unit() - 1,                             // unit normals' components
            double(float((unit() - 0.5) * 2000)),       // heights
            -50 + (next() % 20000) * 0.05,              // node positions
            std::ldexp(unit(), int(next() % 120) - 60), // any scale
            std::round(unit() * 1e8) + 0.5,             // half-way points at the seventh digit and beyond
        };
        for (double v : values)
            if (!std::isnan(v) && !sameAsPrintf(v)) ++differences;
    }
}

TEST(StlNumber, NotANumberIsWrittenAsBefore) { EXPECT_EQ(written(std::numeric_limits<double>::quiet_NaN()), "nan"); }

} // namespace
