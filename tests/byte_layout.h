#pragma once
// Building expected byte layouts in tests: little-endian fields joined in order.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace kestrova_test {

using Bytes = std::vector<unsigned char>;

// A 32-bit value as 4 little-endian bytes.
inline Bytes Le32(uint32_t value)
{
    return {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
            static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
}

// A double as 8 little-endian bytes.
inline Bytes LeDouble(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    Bytes bytes = Le32(static_cast<uint32_t>(bits));
    const Bytes high = Le32(static_cast<uint32_t>(bits >> 32));
    bytes.insert(bytes.end(), high.begin(), high.end());
    return bytes;
}

// The parts one after the other.
inline Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

} // namespace kestrova_test
