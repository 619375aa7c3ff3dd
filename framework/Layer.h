#pragma once
// Layers: a layer groups model objects under a name, a colour and a few
// flags. CLayer is a model object that owns one LayerRecord; its property
// query answers what the record holds (model objects ask it whether they can
// be picked), and a layer without a record answers an unnamed, shown, black,
// selectable layer.
//
// CLayerList is the ordered list of a document's layers; it owns them. A
// layer's index is its position from 0. The current layer is the first one
// whose active flag is set (others may carry the flag too). Names are kept
// apart by a count of matches: a name matches itself without regard to case
// and in the form NAME(anything), and a merged layer whose name is taken
// gets "(n)" appended. The list streams its layers as fixed-size records
// (LayerListStream): a count, then one 284-byte record per layer.

#include <cstdint>

#include "kernel/foundation/fio.h"

#include "database/MObject.h"
#include "platform/mfc/CObList.h"
#include "platform/mfc/CString.h"

struct PtrArray;

// Bytes of one layer's record on a stream.
constexpr int LAYER_FILE_RECORD_BYTES = 284;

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
    // The record's values; without a record: empty name, active, displayed, black, 0 objects, selectable,
    // deletable.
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
    // The colour and the displayed flag; nothing without a record (an out value then stays as it was).
    void SetColor(const ColorRGB16& colour);
    void GetColor(ColorRGB16& colour) const;
    void SetDisplay(bool displayed);
    // Replaces the record pointer itself; the layer owns what it is given and frees a replaced record.
    void SetRecord(LayerRecord* record);
    // Exchanges the records of the two layers.
    void SwapRecords(CLayer& other);
    // The record's object count; `count` untouched without a record.
    void GetObjectCount(int& count) const;

    // One record: name (129 UTF-16 units), active, displayed, red, green, blue, object count, deletable,
    // selectable. 0, or KRT_ERR_WRITE at the first short write.
    int Write(FioHandle stream) const;
    // A new zero-filled record read from the stream (the previous one freed on success): 0; KRT_ERR_READ for
    // a short read; KRT_ERR_NOMEM when the record cannot be allocated. The layer keeps its record on failure.
    int Read(FioHandle stream);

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
    // A list with the default layer (string 62593): current, shown, red (250, 10, 10), selectable, not
    // deletable; message 62331 when it cannot be added.
    CLayerList();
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
    // The first layer whose active flag is set; null when none is.
    CLayer* GetCurrentLayer() const { return GetAt(GetCurrentIndex()); }

    // Appends a layer with the list's count as its id. The name is trimmed in place; when it matches layers
    // here it becomes "NAME n " if its upper-case form begins with the default-name prefix (string 33178),
    // else "NAME(n)" is left in the caller's string and nothing is added (false). An active layer becomes
    // the current one.
    bool AddLayer(CString& name, bool active, bool displayed, const ColorRGB16& colour, int objectCount,
                  bool selectable, bool deletable);
    // Renames the layer at the index; a name already held becomes "NAME n " when it begins with the
    // default-name prefix, else "NAME(n)" with message 62332. The caller's string holds the result.
    void RenameLayer(int index, CString& name);

    // ---- By index: nothing, false or null for an index that names no layer ----
    void SetLayerProperties(int index, const CString& name, bool active, bool displayed, const ColorRGB16& colour,
                            int objectCount, bool selectable, bool deletable);
    void GetLayerProperties(int index, CString& name, bool& active, bool& displayed, ColorRGB16& colour,
                            int& objectCount, bool& selectable, bool& deletable) const;
    void GetLayerName(int index, CString& name) const;
    void GetLayerColor(int index, ColorRGB16& colour) const;
    bool IsLayerDisplayed(int index) const;
    void SetLayerColor(int index, const ColorRGB16& colour);
    void SetLayerDisplay(int index, bool displayed);
    LayerRecord* GetLayerRecord(int index) const;
    // Two layers exchange their records (names, flags, counts, colours); ids and positions stay.
    void SwapLayerRecords(int first, int second);

    // Puts the layer at index n (n <= 0 appends); n past the count appends and answers false.
    bool InsertLayer(CLayer* layer, int index);
    // Takes the layer at the index out and hands it to the caller; layer 0 stays (null), as does a bad
    // index (null). Removing the current layer makes layer 0 current first.
    CLayer* RemoveLayerAt(int index);
    // Takes the first occurrence of the layer out (layer 0 too), the caller owning it; layer 0 becomes
    // current when it was the current one. False when it is not here.
    bool RemoveLayer(CLayer* layer);
    // Frees every layer after the first whose object count is 0 or less; layer 0 becomes current when none is.
    void RemoveEmptyLayers();
    // For each loaded layer: a layer of this list of the same name (NamesEqual) takes its name, visibility
    // and colour (current when it is layer 0); any other becomes a new layer of a new list, handed out through
    // *out (an empty list too). 0.
    int ImportLoadedLayers(PtrArray* loaded, CLayerList** out);

    // The count, then each layer's record: 0; KRT_ERR_WRITE when the count cannot be written; the first
    // failing record's status.
    int Write(FioHandle stream) const;
    // A list stream into a new list without a default layer, handed out through *out; a count of 0 hands out
    // none. KRT_ERR_READ for a short read, a negative count or one the remaining bytes cannot hold; a
    // record's status; nothing handed out on failure.
    static int Read(FioHandle stream, CLayerList** out);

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
