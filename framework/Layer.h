#pragma once
// Layers: a layer groups model objects under a name, a colour and a few
// flags. CLayer is a model object that owns one LayerRecord. Its property
// query answers fixed values whatever the record holds (active, displayed,
// black, no objects, selectable, deletable): model objects ask it whether
// they can be picked, and every layer lets them.
//
// CLayerList is the ordered list of a document's layers; it owns them. A
// layer's index is its position from 0. The current layer is the first one
// whose active flag is set (others may carry the flag too). Names are kept
// apart by a count of matches: a name matches itself without regard to case
// and in the form NAME(anything), and a merged layer whose name is taken
// gets "(n)" appended.

#include <cstdint>

#include "database/MObject.h"
#include "platform/mfc/CObList.h"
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
    // The stored name; empty without a record.
    void GetName(CString& name) const;
    // Stores the name, cut to 128 characters, the rest of the buffer cleared; nothing without a record.
    void SetName(const CString& name);
    // The current-layer mark; false without a record.
    bool IsActive() const { return m_record && m_record->active != 0; }
    // Sets or clears the current-layer mark; nothing without a record.
    void SetActive(bool active);

    LayerRecord* m_record; // owned; null until Init
    int m_layerId;         // the host layer's index, the list position when added, or -1; nothing reads it
};

// The layers of a document, owned, in index order.
class CLayerList {
public:
    // Marks the constructor of a list that starts without any layer, not even the default one: what reading a
    // stream, importing and merging start from.
    struct NoDefaultLayer {};
    explicit CLayerList(NoDefaultLayer);
    // Frees every layer.
    ~CLayerList();
    CLayerList(const CLayerList&) = delete;
    CLayerList& operator=(const CLayerList&) = delete;

    int GetCount() const { return static_cast<int>(m_layers.GetCount()); }
    // The layer at the index; null for an index that names none.
    CLayer* GetAt(int index) const;
    // The layer's index (by pointer); -1 when it is not in the list, and for no layer.
    int IndexOf(const CLayer* layer) const;
    // The index of the first layer whose active flag is set; -1 when none is.
    int GetCurrentIndex() const;
    // Clears the active flag of every layer, then sets it on the layer at the index; a bad index leaves no
    // layer current.
    void SetCurrent(int index);
    // How many layers match `name`: a stored name s counts when it is as long as `name`, or at least three
    // characters longer with "(" at the length of `name` and ")" last, and when upper-case s begins with
    // `name` trimmed and upper-cased.
    int CountNameMatches(CString name) const;
    // Whether the two names are equal once both are trimmed and upper-cased.
    static bool NamesEqual(CString first, CString second);
    // The index of the first layer whose name equals `name` (NamesEqual), with the layer through `layer`;
    // -1, with `layer` untouched, when there is none.
    int FindByName(const CString& name, CLayer** layer) const;
    // Takes every layer of `source` over, in order, and leaves `source` empty. With `replace` the layers of
    // this list are freed first; without it the incoming layers lose their active flag. Each incoming name
    // is trimmed and, when it matches layers already here (those merged before it included), becomes
    // NAME(n) for n matches; a name without a match stays as it was stored. When no layer is current
    // afterwards, layer 0 becomes current. 0 always; a null source or the list itself changes nothing.
    int Merge(bool replace, CLayerList* source);

    CObList m_layers; // CLayer pointers, owned; block size 10
};
