#pragma once
// Building expected byte layouts in tests: little-endian fields joined in order.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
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

// The bytes a command prints as hexadecimal on one line (a reference script of tests/tools); false when it
// cannot run, fails or prints no whole bytes.
inline bool BytesFromHexCommand(const std::string& command, Bytes* bytes)
{
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return false;
    std::string hex;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) hex += buffer;
    if (pclose(pipe) != 0) return false;
    while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r')) hex.pop_back();
    bytes->clear();
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes->push_back(std::stoi(hex.substr(i, 2), nullptr, 16));
    return !bytes->empty() && hex.size() % 2 == 0;
}

} // namespace kestrova_test
