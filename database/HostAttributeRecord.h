#pragma once
// Host attribute records: a host object's display attributes as the model
// database applies them to the model objects made for it (colour, name,
// layer name, colour by layer). The host bridge fills one record per object
// and hands them over in an array indexed in step with the objects; the
// records stay in memory and are never stored.

#include <cstdint>
#include <vector>

#include "database/MObject.h"

// Wide characters of a record's texts, the terminator included.
constexpr int HOST_ATTRIBUTE_TEXT_UNITS = 254;

struct HostAttributeRecord {
    ColorRGB16 color;                             // handed to the object's SetColor unchanged
    wchar_t name[HOST_ATTRIBUTE_TEXT_UNITS];      // zero-terminated; a text without terminator ends at the buffer
    wchar_t layerName[HOST_ATTRIBUTE_TEXT_UNITS]; // zero-terminated, as name
    int32_t colorByLayer;                         // non-zero: the object takes its display colour from its layer
};

// Records indexed in step with the objects being added; an index at or beyond the count stands for no record.
struct HostAttributeArray {
    std::vector<const HostAttributeRecord*> records; // not owned; an entry may be null (no record)

    int GetCount() const { return static_cast<int>(records.size()); }
    // The record for the object at `index`; null past the count or for a null entry.
    const HostAttributeRecord* GetAt(int index) const
    {
        return index >= 0 && index < GetCount() ? records[static_cast<std::size_t>(index)] : nullptr;
    }
};
