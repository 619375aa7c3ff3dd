#pragma once
// 16-byte ids: objects, user data, classes, plug-ins and commands are named by them.
// New ids are random version-4 UUIDs; after ON_SeedUuids they come from a
// seeded generator, so a run with the same seed makes the same ids.

#include <cstdint>
#include <string>

struct ON_UUID {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

// The id of all zeros: "no id".
extern const ON_UUID ON_nil_uuid;

bool operator==(const ON_UUID& a, const ON_UUID& b);
bool operator!=(const ON_UUID& a, const ON_UUID& b);
// An order on ids (by their fields), for sorted tables.
bool operator<(const ON_UUID& a, const ON_UUID& b);

// True for the id of all zeros.
bool ON_UuidIsNil(const ON_UUID& id);
// A new version-4 id; false only when no random bytes can be had.
bool ON_CreateUuid(ON_UUID& id);
// From now on new ids come from a generator seeded with the value (reproducible runs).
void ON_SeedUuids(std::uint64_t seed);
// Back to random ids.
void ON_UnseedUuids();
// The id of a text "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (braces allowed); nil for anything else.
ON_UUID ON_UuidFromString(const char* text);
ON_UUID ON_UuidFromString(const wchar_t* text);
// The id as upper-case "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX".
std::string ON_UuidToString(const ON_UUID& id);
