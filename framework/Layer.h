#pragma once
// Layers: a layer groups model objects under a name, a colour and a few
// flags. CLayer is a model object that owns one LayerRecord. Its property
// query answers fixed values whatever the record holds (active, displayed,
// black, no objects, selectable, deletable): model objects ask it whether
// they can be picked, and every layer lets them.

#include <cstdint>

#include "database/MObject.h"
#include "platform/mfc/CString.h"

// Characters of a layer name, the terminator included.
constexpr int LAYER_NAME_UNITS = 129;

// The layer's own data, allocated zero-filled and owned by its layer.
struct LayerRecord {
    wchar_t name[LAYER_NAME_UNITS]; // zero-terminated, at most 128 characters
    uint8_t active;                 // the current-layer mark
    uint8_t displayed;
    int32_t objectCount; // as handed to the layer when it is set up; nothing updates it
    uint8_t deletable;
    uint8_t selectable;
    int16_t red, green, blue;
};

// A layer. It uses no field of its MObject part and has no run-time class record of its own.
class CLayer : public MObject {
public:
    // A layer without a record.
    CLayer();
    // Init with layer id -1 and the values.
    CLayer(const CString& name, bool active, bool displayed, const ColorRGB16& colour, int objectCount, bool selectable,
           bool deletable);
    // Frees the record.
    ~CLayer() override;

    // A new zero-filled record (the previous one freed), the id stored and the values set; false, without a
    // record, when it cannot be allocated.
    bool Init(int layerId, const CString& name, bool active, bool displayed, const ColorRGB16& colour, int objectCount,
              bool selectable, bool deletable);
    // Copies the seven values into the record (a name is cut to 128 characters); nothing without a record.
    void SetProperties(const CString& name, bool active, bool displayed, const ColorRGB16& colour, int objectCount,
                       bool selectable, bool deletable);
    // Fixed answers, the record unread: empty name, active, displayed, black, 0 objects, selectable, deletable.
    void GetProperties(CString& name, bool& active, bool& displayed, ColorRGB16& colour, int& objectCount,
                       bool& selectable, bool& deletable) const;
    LayerRecord* GetRecord() const { return m_record; }

    LayerRecord* m_record; // owned; null until Init
    int m_layerId;         // the host layer's index, the list position when added, or -1; nothing reads it
};
