/*
 * Creates, compares, parses and prints 16-byte ids. New ids draw their bytes from the system's
 * random device or, once seeded, from a generator in memory, and one mutex guards the choice and
 * the generator's state. Creation and parsing both pack the bytes into the fields high byte first,
 * so the printed digits follow the byte order on any machine.
 */
#include "platform/opennurbs/ON_UUID.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>

const ON_UUID ON_nil_uuid{};

namespace {

std::mutex g_uuidMutex;
bool g_seeded = false;
std::mt19937_64 g_seededGenerator;

bool randomBytes(unsigned char* bytes, std::size_t count)
{
    // Held for the whole draw, so two threads cannot get the same generator values and the seed
    // cannot change halfway through an id.
    std::lock_guard<std::mutex> lock(g_uuidMutex);
    if (g_seeded) {
        for (std::size_t i = 0; i < count; i += 8) {
            std::uint64_t value = g_seededGenerator();
            // Each 64-bit draw fills eight bytes, lowest first, so an id takes two draws. Shifting
            // instead of copying memory makes a seed give the same ids whatever the machine's byte
            // order.
            for (std::size_t k = 0; k < 8 && i + k < count; ++k)
                bytes[i + k] = static_cast<unsigned char>(value >> (8 * k));
        }
        return true;
    }
    std::FILE* random = std::fopen("/dev/urandom", "rb");
    if (!random) return false;
    // A short read counts as failure, so a partly filled buffer does not become an id.
    const bool ok = std::fread(bytes, 1, count, random) == count;
    std::fclose(random);
    return ok;
}

int hexValue(int c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Parses the 36 characters of the canonical form (or 38 with braces) into 16 bytes.
template <typename Char>
ON_UUID parseUuid(const Char* text)
{
    if (!text) return ON_nil_uuid;
    // Counting stops at 40, which is enough to tell 36 and 38 from anything longer without
    // scanning a long text.
    std::size_t length = 0;
    while (text[length] && length < 40) ++length;
    std::size_t start = 0;
    if (length == 38 && text[0] == '{' && text[37] == '}')
        start = 1;
    else if (length != 36)
        return ON_nil_uuid;
    unsigned char bytes[16];
    int count = 0;
    for (std::size_t i = 0; i < 36; ++i) {
        const int c = static_cast<int>(text[start + i]);
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return ON_nil_uuid;
            continue;
        }
        // Two digits make one byte: "4F" is 4 * 16 + 15 = 79. The groups between hyphens have even
        // lengths, so a pair does not straddle a hyphen, and the 32 digits fill exactly 16 bytes.
        const int high = hexValue(c);
        const int low = hexValue(static_cast<int>(text[start + i + 1]));
        if (high < 0 || low < 0) return ON_nil_uuid;
        bytes[count++] = static_cast<unsigned char>(high * 16 + low);
        // Skips the second digit of the pair, on top of the loop's own step.
        ++i;
    }
    ON_UUID id;
    id.Data1 =
        (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8) | bytes[3];
    id.Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    id.Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    std::memcpy(id.Data4, bytes + 8, 8);
    return id;
}

} // namespace

bool operator==(const ON_UUID& a, const ON_UUID& b)
{
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 && std::memcmp(a.Data4, b.Data4, 8) == 0;
}

bool operator!=(const ON_UUID& a, const ON_UUID& b) { return !(a == b); }

bool operator<(const ON_UUID& a, const ON_UUID& b)
{
    if (a.Data1 != b.Data1) return a.Data1 < b.Data1;
    if (a.Data2 != b.Data2) return a.Data2 < b.Data2;
    if (a.Data3 != b.Data3) return a.Data3 < b.Data3;
    // The bytes compare as unsigned, so the whole order matches that of the fixed-width upper-case
    // texts.
    return std::memcmp(a.Data4, b.Data4, 8) < 0;
}

bool ON_UuidIsNil(const ON_UUID& id) { return id == ON_nil_uuid; }

bool ON_CreateUuid(ON_UUID& id)
{
    unsigned char bytes[16];
    if (!randomBytes(bytes, sizeof bytes)) return false;
    // Keeps the low four bits and sets the high ones: 0xFF becomes 0x4F, so the third group of the
    // text starts with 4.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4
    // Sets the top two bits to binary 10: 0xFF becomes 0xBF, so the fourth group starts with 8, 9,
    // A or B.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    id.Data1 =
        (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8) | bytes[3];
    id.Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    id.Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    std::memcpy(id.Data4, bytes + 8, 8);
    return true;
}

void ON_SeedUuids(std::uint64_t seed)
{
    std::lock_guard<std::mutex> lock(g_uuidMutex);
    g_seeded = true;
    // Seeding again with the same value restarts the same sequence of ids.
    g_seededGenerator.seed(seed);
}

void ON_UnseedUuids()
{
    std::lock_guard<std::mutex> lock(g_uuidMutex);
    g_seeded = false;
}

ON_UUID ON_UuidFromString(const char* text) { return parseUuid(text); }

ON_UUID ON_UuidFromString(const wchar_t* text) { return parseUuid(text); }

std::string ON_UuidToString(const ON_UUID& id)
{
    char text[40];
    // The text takes 36 characters and a terminating zero, which fits the 40-byte buffer.
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", id.Data1, id.Data2, id.Data3,
                  id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6],
                  id.Data4[7]);
    return text;
}
