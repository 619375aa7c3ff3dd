/*
 * Keeps an ordered list of layers, each a CLayer that owns one heap record with its name, flags,
 * colour and object count. The list owns its layers and addresses them by position; the current
 * layer is the first one whose active flag is set, so SetCurrent clears every flag before setting
 * one. Names are compared without regard to case or outer spaces, and clashes are resolved by
 * appending a count. Lists are written to and read from a stream as a count followed by fixed-size
 * records, while loaded layer tables are sorted into updates of existing layers and a list of new
 * ones, and Merge moves layers from one list to another.
 */
#include "framework/Layer.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "kernel/foundation/array.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/utf16_field.h"
#include "kernel/mesh/model_file.h"
#include "platform/mfc/afx_message_box.h"

namespace {

// Copies the name into the record's buffer, cut to 128 UTF-16 units at a character boundary, and clears
// the units after it, so that a record's bytes depend on its values alone.
void storeName(LayerRecord& record, const CString& name)
{
    // At most 128 units are copied, so the loop below writes at least one zero and the stored name
    // is terminated.
    const int copied = U16CopyCut(record.name, LAYER_NAME_UNITS - 1, name.GetString());
    for (int k = copied; k < LAYER_NAME_UNITS; ++k) record.name[k] = L'\0';
}

// The stored name up to its terminator, cut to 128 UTF-16 units.
CString nameOf(const LayerRecord& record)
{
    wchar_t text[LAYER_NAME_UNITS];
    // wcsnlen bounds the scan to the buffer, so a record whose name fills it without a terminator
    // is not read past its end.
    U16CopyCut(text, LAYER_NAME_UNITS - 1, CString(record.name, static_cast<int>(wcsnlen(record.name, LAYER_NAME_UNITS))).GetString());
    return CString(text);
}

// The default-name prefix, loaded at each use.
CString defaultNamePrefix()
{
    CString prefix;
    prefix.LoadString(33178);
    return prefix;
}

// Compares exact characters, case included. An empty prefix matches every text.
bool beginsWith(const CString& text, const CString& prefix)
{
    return text.GetLength() >= prefix.GetLength() &&
           std::wmemcmp(text.GetString(), prefix.GetString(), static_cast<size_t>(prefix.GetLength())) == 0;
}

} // namespace

// Starts without a record. In that state the setters do nothing and the getters either give
// defaults or leave the caller's value alone, until Init, Read or SetRecord supplies one.
CLayer::CLayer() : m_record(nullptr), m_layerId(0) {}

// The layer id is -1, since the layer has no place in a list yet. A constructor cannot report a
// failed allocation; the layer is then left without a record.
CLayer::CLayer(const CString& name, bool active, bool displayed, const ColorRGB16& colour, int objectCount,
               bool selectable, bool deletable)
    : m_record(nullptr), m_layerId(0)
{
    Init(-1, name, active, displayed, colour, objectCount, selectable, deletable);
}

CLayer::~CLayer() { std::free(m_record); }

// The old record is freed before the new one is allocated, so after a failure the old values are
// gone and the layer has no record, though it keeps its former id.
bool CLayer::Init(int layerId, const CString& name, bool active, bool displayed, const ColorRGB16& colour,
                  int objectCount, bool selectable, bool deletable)
{
    std::free(m_record);
    m_record = static_cast<LayerRecord*>(std::calloc(1, sizeof(LayerRecord)));
    if (!m_record) return false;
    m_layerId = layerId;
    SetProperties(name, active, displayed, colour, objectCount, selectable, deletable);
    return true;
}

void CLayer::SetProperties(const CString& name, bool active, bool displayed, const ColorRGB16& colour, int objectCount,
                           bool selectable, bool deletable)
{
    if (!m_record) return;
    storeName(*m_record, name);
    m_record->active = active ? 1 : 0;
    m_record->displayed = displayed ? 1 : 0;
    m_record->objectCount = objectCount;
    m_record->selectable = selectable ? 1 : 0;
    m_record->deletable = deletable ? 1 : 0;
    // Colour components are stored signed and read back unsigned, which loses nothing: 40000 is
    // stored as -25536 and GetProperties returns 40000 again.
    m_record->red = static_cast<int16_t>(colour.red);
    m_record->green = static_cast<int16_t>(colour.green);
    m_record->blue = static_cast<int16_t>(colour.blue);
}

void CLayer::GetProperties(CString& name, bool& active, bool& displayed, ColorRGB16& colour, int& objectCount,
                           bool& selectable, bool& deletable) const
{
    // Every output is set even without a record, so callers may pass uninitialised variables. Such
    // a layer reads as active, displayed, selectable and deletable, black and empty.
    if (!m_record) {
        name.Empty();
        active = true;
        displayed = true;
        colour = ColorRGB16{0, 0, 0};
        objectCount = 0;
        selectable = true;
        deletable = true;
        return;
    }
    name = nameOf(*m_record);
    active = m_record->active != 0;
    displayed = m_record->displayed != 0;
    colour = ColorRGB16{static_cast<uint16_t>(m_record->red), static_cast<uint16_t>(m_record->green),
                        static_cast<uint16_t>(m_record->blue)};
    objectCount = m_record->objectCount;
    selectable = m_record->selectable != 0;
    deletable = m_record->deletable != 0;
}

void CLayer::GetName(CString& name) const
{
    if (m_record)
        name = nameOf(*m_record);
    else
        name.Empty();
}

void CLayer::SetName(const CString& name)
{
    if (m_record) storeName(*m_record, name);
}

void CLayer::SetActive(bool active)
{
    if (m_record) m_record->active = active ? 1 : 0;
}

void CLayer::SetColor(const ColorRGB16& colour)
{
    if (!m_record) return;
    m_record->red = static_cast<int16_t>(colour.red);
    m_record->green = static_cast<int16_t>(colour.green);
    m_record->blue = static_cast<int16_t>(colour.blue);
}

// Without a record the caller's colour stays as it was, unlike GetProperties, which sets it to
// black.
void CLayer::GetColor(ColorRGB16& colour) const
{
    if (m_record)
        colour = ColorRGB16{static_cast<uint16_t>(m_record->red), static_cast<uint16_t>(m_record->green),
                            static_cast<uint16_t>(m_record->blue)};
}

void CLayer::SetDisplay(bool displayed)
{
    if (m_record) m_record->displayed = displayed ? 1 : 0;
}

// Takes ownership of the record, which must come from malloc or calloc because it is released with
// free. Null is allowed and leaves the layer without one.
void CLayer::SetRecord(LayerRecord* record)
{
    // Passing the record already held must not free it, as the next line would then keep a
    // dangling pointer.
    if (record != m_record) std::free(m_record);
    m_record = record;
}

// Only the record pointers change places, so name, flags, colour and object count move together
// while each layer keeps its id.
void CLayer::SwapRecords(CLayer& other)
{
    LayerRecord* mine = m_record;
    m_record = other.m_record;
    other.m_record = mine;
}

// Leaves count untouched when there is no record, so callers must initialise it.
void CLayer::GetObjectCount(int& count) const
{
    if (m_record) count = m_record->objectCount;
}

// Writes field by field, so neither padding nor the struct's layout reaches the file: 258 bytes of
// name, 8 of flags, 6 of colour and 12 for count, deletable and selectable, 284 in all. Read
// depends on this order. A failure midway leaves a partial record in the stream.
int CLayer::Write(FioHandle stream) const
{
    LayerRecord empty{};
    // A layer without a record is written as an all-zero one, so the number of records still
    // agrees with the count that the list wrote first.
    const LayerRecord& r = m_record ? *m_record : empty;
    uint16_t name[LAYER_NAME_UNITS];
    U16EncodeField(r.name, LAYER_NAME_UNITS, name, LAYER_NAME_UNITS);
    const int32_t active = r.active ? 1 : 0, displayed = r.displayed ? 1 : 0;
    const int16_t colour[3] = {r.red, r.green, r.blue};
    const int32_t count = r.objectCount, deletable = r.deletable ? 1 : 0, selectable = r.selectable ? 1 : 0;
    if (FIOWrite(name, sizeof(uint16_t), LAYER_NAME_UNITS, stream) != LAYER_NAME_UNITS) return KRT_ERR_WRITE;
    if (FIOWrite(&active, 4, 1, stream) != 1) return KRT_ERR_WRITE;
    if (FIOWrite(&displayed, 4, 1, stream) != 1) return KRT_ERR_WRITE;
    for (const int16_t& component : colour)
        if (FIOWrite(&component, 2, 1, stream) != 1) return KRT_ERR_WRITE;
    if (FIOWrite(&count, 4, 1, stream) != 1) return KRT_ERR_WRITE;
    if (FIOWrite(&deletable, 4, 1, stream) != 1) return KRT_ERR_WRITE;
    if (FIOWrite(&selectable, 4, 1, stream) != 1) return KRT_ERR_WRITE;
    return KRT_OK;
}

// Reads the whole record in one call and builds a new LayerRecord beside the old one, which is
// replaced only at the end. A failed read or allocation therefore leaves the layer's former values
// in place. The layer id is not in the file and does not change.
int CLayer::Read(FioHandle stream)
{
    unsigned char bytes[LAYER_FILE_RECORD_BYTES];
    if (FIORead(bytes, sizeof bytes, 1, stream) != 1) return KRT_ERR_READ;
    LayerRecord* record = static_cast<LayerRecord*>(std::calloc(1, sizeof(LayerRecord)));
    if (!record) return KRT_ERR_NOMEM;
    uint16_t name[LAYER_NAME_UNITS];
    std::memcpy(name, bytes, sizeof name);
    U16DecodeField(name, LAYER_NAME_UNITS, record->name, LAYER_NAME_UNITS);
    int32_t words[5];
    int16_t colour[3];
    // The offsets follow the order in Write: 129 name units of 2 bytes end at 258, two flags end
    // at 266, three colour components at 272. The fields are copied out because 258 is not a
    // multiple of 4, so the integers are unaligned in the buffer.
    std::memcpy(&words[0], bytes + 258, 8);
    std::memcpy(colour, bytes + 266, 6);
    std::memcpy(&words[2], bytes + 272, 12);
    record->active = words[0] != 0;
    record->displayed = words[1] != 0;
    record->red = colour[0];
    record->green = colour[1];
    record->blue = colour[2];
    record->objectCount = words[2];
    record->deletable = words[3] != 0;
    record->selectable = words[4] != 0;
    SetRecord(record);
    return KRT_OK;
}

// ---- The list ----

CLayerList::CLayerList(NoDefaultLayer) : m_layers(10) {}

// A new list starts with one current, displayed, selectable layer that is marked as not deletable.
// The NoDefaultLayer constructor above is for lists that are filled by other means, such as Read.
CLayerList::CLayerList() : m_layers(10)
{
    CString name;
    name.LoadString(62593);
    if (!AddLayer(name, true, true, ColorRGB16{250, 10, 10}, 0, true, false)) AfxMessageBox(62331, MB_OK, 0);
}

// The name is both input and output: it comes back trimmed and, after a clash, with a number
// appended. False means that nothing was added.
bool CLayerList::AddLayer(CString& name, bool active, bool displayed, const ColorRGB16& colour, int objectCount,
                          bool selectable, bool deletable)
{
    name.Trim();
    CString upper(name);
    upper.MakeUpper();
    const int matches = CountNameMatches(upper);
    if (matches > 0) {
        // A clash on a name without the default prefix is refused, but the caller gets a proposal:
        // with "Wall" in the list, adding "wall" returns false and "wall(1)", which a second call
        // can add. Names whose upper-case form starts with the prefix are numbered and added at
        // once.
        if (!beginsWith(upper, defaultNamePrefix())) {
            name.AppendFormat(L"(%d)", matches);
            return false;
        }
        name.AppendFormat(L" %d ", matches);
    }
    CLayer* layer = new CLayer();
    // The count before the append is the index the layer will get, so its id starts out equal to
    // its position. Later removals and insertions do not renumber ids.
    if (!layer->Init(GetCount(), name, active, displayed, colour, objectCount, selectable, deletable)) {
        delete layer;
        return false;
    }
    m_layers.AddTail(layer);
    // Must follow the append, since SetCurrent finds the layer by index; it also clears the flag
    // on the previous current layer.
    if (active) SetCurrent(GetCount() - 1);
    return true;
}

// A clash does not stop a rename as it stops AddLayer: the numbered name is stored anyway and
// handed back through name, and the user sees a message only when the default prefix is absent.
void CLayerList::RenameLayer(int index, CString& name)
{
    const int matches = CountNameMatches(name);
    if (matches > 0) {
        if (beginsWith(name, defaultNamePrefix())) {
            name.AppendFormat(L" %d ", matches);
        } else {
            name.AppendFormat(L"(%d)", matches);
            AfxMessageBox(62332, MB_OK, 0);
        }
    }
    if (CLayer* layer = GetAt(index)) layer->SetName(name);
}

void CLayerList::SetLayerProperties(int index, const CString& name, bool active, bool displayed,
                                    const ColorRGB16& colour, int objectCount, bool selectable, bool deletable)
{
    // The active flag is written to this layer alone. Passing true does not clear it elsewhere, so
    // use SetCurrent to move the current layer.
    if (CLayer* layer = GetAt(index)) layer->SetProperties(name, active, displayed, colour, objectCount, selectable, deletable);
}

void CLayerList::GetLayerProperties(int index, CString& name, bool& active, bool& displayed, ColorRGB16& colour,
                                    int& objectCount, bool& selectable, bool& deletable) const
{
    if (const CLayer* layer = GetAt(index))
        layer->GetProperties(name, active, displayed, colour, objectCount, selectable, deletable);
}

// An index outside the list leaves name unchanged; a layer without a record empties it.
void CLayerList::GetLayerName(int index, CString& name) const
{
    const CLayer* layer = GetAt(index);
    if (!layer) return;
    bool active, displayed, selectable, deletable;
    ColorRGB16 colour;
    int count;
    layer->GetProperties(name, active, displayed, colour, count, selectable, deletable);
}

void CLayerList::GetLayerColor(int index, ColorRGB16& colour) const
{
    const CLayer* layer = GetAt(index);
    if (!layer) return;
    CString name;
    bool active, displayed, selectable, deletable;
    int count;
    layer->GetProperties(name, active, displayed, colour, count, selectable, deletable);
}

// An index outside the list gives false, but a layer without a record gives true, the default from
// GetProperties.
bool CLayerList::IsLayerDisplayed(int index) const
{
    const CLayer* layer = GetAt(index);
    if (!layer) return false;
    CString name;
    bool active, displayed, selectable, deletable;
    ColorRGB16 colour;
    int count;
    layer->GetProperties(name, active, displayed, colour, count, selectable, deletable);
    return displayed;
}

void CLayerList::SetLayerColor(int index, const ColorRGB16& colour)
{
    if (CLayer* layer = GetAt(index)) layer->SetColor(colour);
}

void CLayerList::SetLayerDisplay(int index, bool displayed)
{
    if (CLayer* layer = GetAt(index)) layer->SetDisplay(displayed);
}

// The record stays the layer's property. The pointer goes stale once the layer is deleted or is
// given another record through Init, Read or SetRecord.
LayerRecord* CLayerList::GetLayerRecord(int index) const
{
    const CLayer* layer = GetAt(index);
    return layer ? layer->GetRecord() : nullptr;
}

// Exchanges what two positions hold without moving the layers themselves. The active flag travels
// with the record, so the current index follows it.
void CLayerList::SwapLayerRecords(int first, int second)
{
    CLayer* a = GetAt(first);
    CLayer* b = GetAt(second);
    if (a && b) a->SwapRecords(*b);
}

// The list takes the layer in every case, even when false is returned, so the caller must not
// delete it. With three layers, index 1 makes it the second, index 3 the last, and index 4 appends
// it but returns false.
bool CLayerList::InsertLayer(CLayer* layer, int index)
{
    if (index > GetCount()) {
        m_layers.AddTail(layer);
        return false;
    }
    // Zero and negative indexes append at the tail, so the first position cannot be taken over
    // through this method.
    if (index <= 0) {
        m_layers.AddTail(layer);
        return true;
    }
    m_layers.InsertAfter(m_layers.FindIndex(index - 1), layer);
    return true;
}

// Hands the layer to the caller, who must then delete it. The first layer is never removed, and
// null is returned for it as for an index outside the list.
CLayer* CLayerList::RemoveLayerAt(int index)
{
    const POSITION at = index < 0 ? nullptr : m_layers.FindIndex(index);
    if (at == nullptr) return nullptr;
    // If the layer being removed is current, the first layer takes over. Index 0 is not shifted by
    // the removal, so this can be done beforehand.
    if (index == GetCurrentIndex()) SetCurrent(0);
    if (index == 0) return nullptr;
    CLayer* layer = static_cast<CLayer*>(m_layers.GetAt(at));
    m_layers.RemoveAt(at);
    return layer;
}

// Finds the layer by address and, unlike RemoveLayerAt, can also take out the first one. The layer
// is not deleted and passes to the caller.
bool CLayerList::RemoveLayer(CLayer* layer)
{
    const POSITION at = m_layers.Find(layer);
    if (at == nullptr) return false;
    // Must be read before the removal, while the layer can still be found. SetCurrent waits until
    // afterwards, or it could activate the very layer that is leaving.
    const bool wasCurrent = GetCurrentLayer() == layer;
    m_layers.RemoveAt(at);
    if (wasCurrent) SetCurrent(0);
    return true;
}

void CLayerList::RemoveEmptyLayers()
{
    // Starting at index 1 keeps the first layer even if it is empty; with fewer than two layers
    // the position is null and the loop does not run.
    POSITION at = m_layers.FindIndex(1);
    while (at != nullptr) {
        const POSITION here = at;
        // GetNext moves on before the removal, so the loop never steps from a deleted node. A
        // layer without a record keeps the count of 0 set below and is removed as empty.
        CLayer* layer = static_cast<CLayer*>(m_layers.GetNext(at));
        int count = 0;
        layer->GetObjectCount(count);
        if (count > 0) continue;
        m_layers.RemoveAt(here);
        delete layer;
    }
    if (GetCurrentIndex() < 0) SetCurrent(0);
}

// Loaded layers whose names exist here update those layers in place; the rest go into a new list
// that the caller receives through out and must delete. A null table gives an empty list, and the
// loaded records themselves are not freed.
int CLayerList::ImportLoadedLayers(PtrArray* loaded, CLayerList** out)
{
    if (out) *out = nullptr;
    CLayerList* fresh = new CLayerList(NoDefaultLayer{});
    for (int k = 0; loaded && k < loaded->count; ++k) {
        const LoadedLayerRecord* record = static_cast<const LoadedLayerRecord*>(loaded->slots[k]);
        if (!record) continue;
        const CString name(record->name, static_cast<int>(wcsnlen(record->name, LOADED_LAYER_NAME_UNITS)));
        const bool displayed = record->visible == 1;
        const ColorRGB16 colour{static_cast<uint16_t>(record->red), static_cast<uint16_t>(record->green),
                                static_cast<uint16_t>(record->blue)};
        CLayer* found = nullptr;
        // Only this list is searched, not the fresh one, so two loaded records with the same new
        // name both end up in the fresh list; Merge numbers such duplicates.
        const int index = FindByName(name, &found);
        if (index >= 0)
            SetLayerProperties(index, name, index == 0, displayed, colour, 0, true, true);
        else
            fresh->m_layers.AddTail(new CLayer(name, false, displayed, colour, 0, true, true));
    }
    if (out)
        *out = fresh;
    else
        delete fresh;
    return 0;
}

int CLayerList::Write(FioHandle stream) const
{
    const int32_t count = GetCount();
    if (FIOWrite(&count, sizeof count, 1, stream) != 1) return KRT_ERR_WRITE;
    for (POSITION at = m_layers.GetHeadPosition(); at != nullptr;) {
        const int status = static_cast<const CLayer*>(m_layers.GetNext(at))->Write(stream);
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

// A stored count of 0 succeeds but leaves *out null, so callers must test the pointer as well as
// the status.
int CLayerList::Read(FioHandle stream, CLayerList** out)
{
    if (out) *out = nullptr;
    int32_t count = 0;
    if (FIORead(&count, sizeof count, 1, stream) != 1 || count < 0) return KRT_ERR_READ;
    if (count == 0) return KRT_OK;
    int64_t remaining = 0;
    // Checks the count against the bytes left before any layer is allocated: 1000 bytes hold three
    // whole 284-byte records, so a count of 4 is refused. If the remaining size cannot be had, a
    // short stream is caught by the layer reads instead.
    if (FIORemaining(stream, &remaining) == KRT_OK && remaining / LAYER_FILE_RECORD_BYTES < count)
        return KRT_ERR_READ;
    CLayerList* list = new CLayerList(NoDefaultLayer{});
    for (int32_t k = 0; k < count; ++k) {
        CLayer* layer = new CLayer();
        const int status = layer->Read(stream);
        if (status != KRT_OK) {
            delete layer;
            // Deleting the list also deletes the layers already read, so a failure hands back no
            // partial list.
            delete list;
            return status;
        }
        list->m_layers.AddTail(layer);
    }
    if (out)
        *out = list;
    else
        delete list;
    return KRT_OK;
}

CLayerList::~CLayerList()
{
    while (!m_layers.IsEmpty()) delete static_cast<CLayer*>(m_layers.RemoveHead());
}

// Walks the list from its head on each call. Both ends are checked, so callers may pass an
// unchecked index and test for null.
CLayer* CLayerList::GetAt(int index) const
{
    if (index < 0) return nullptr;
    const POSITION at = m_layers.FindIndex(index);
    return at ? static_cast<CLayer*>(m_layers.GetAt(at)) : nullptr;
}

int CLayerList::IndexOf(const CLayer* layer) const
{
    if (!layer) return -1;
    int index = 0;
    for (POSITION at = m_layers.GetHeadPosition(); at != nullptr; ++index)
        if (m_layers.GetNext(at) == layer) return index;
    return -1;
}

// Returns the first active layer, or -1 if none is flagged, as in an empty list.
int CLayerList::GetCurrentIndex() const
{
    int index = 0;
    for (POSITION at = m_layers.GetHeadPosition(); at != nullptr; ++index)
        if (static_cast<const CLayer*>(m_layers.GetNext(at))->IsActive()) return index;
    return -1;
}

// An index outside the list still clears every flag and leaves no current layer.
void CLayerList::SetCurrent(int index)
{
    for (POSITION at = m_layers.GetHeadPosition(); at != nullptr;)
        static_cast<CLayer*>(m_layers.GetNext(at))->SetActive(false);
    if (CLayer* layer = GetAt(index)) layer->SetActive(true);
}

// Counts the stored names that equal the given one or continue it with a bracketed ending,
// ignoring case. For "WALL", the names "Wall", "Wall(1)" and "Wall(old)" count, but "Walls" does
// not. The result serves as the next number.
int CLayerList::CountNameMatches(CString name) const
{
    const int length = name.GetLength();
    CString prefix(name);
    prefix.Trim().MakeUpper();
    int matches = 0;
    for (POSITION at = m_layers.GetHeadPosition(); at != nullptr;) {
        CString stored;
        static_cast<const CLayer*>(m_layers.GetNext(at))->GetName(stored);
        const int storedLength = stored.GetLength();
        // The shortest bracketed ending, such as "(1)", has 3 characters. Testing the length first
        // also keeps GetAt(length) inside the stored name.
        const bool shaped = storedLength == length || (storedLength >= length + 3 && stored.GetAt(length) == L'(' &&
                                                       stored.GetAt(storedLength - 1) == L')');
        if (shaped && stored.MakeUpper().Left(prefix.GetLength()) == prefix) ++matches;
    }
    return matches;
}

// The parameters are taken by value because Trim and MakeUpper change the string they are called
// on.
bool CLayerList::NamesEqual(CString first, CString second)
{
    return first.Trim().MakeUpper() == second.Trim().MakeUpper();
}

// Returns the first match; when there is none the result is -1 and *layer is left as it was.
int CLayerList::FindByName(const CString& name, CLayer** layer) const
{
    int index = 0;
    for (POSITION at = m_layers.GetHeadPosition(); at != nullptr; ++index) {
        CLayer* candidate = static_cast<CLayer*>(m_layers.GetNext(at));
        CString stored;
        candidate->GetName(stored);
        if (NamesEqual(stored, name)) {
            if (layer) *layer = candidate;
            return index;
        }
    }
    return -1;
}

// Moves every layer out of source, which ends up empty but is not deleted. Without replace this
// list's current layer stays current; with replace the incoming active flags are kept.
int CLayerList::Merge(bool replace, CLayerList* source)
{
    // Merging a list with itself must stop here: with replace it would delete its own layers, and
    // without it the loop would move the head to the tail forever.
    if (!source || source == this) return 0;
    if (replace) {
        while (!m_layers.IsEmpty()) delete static_cast<CLayer*>(m_layers.RemoveHead());
    }
    // Each layer leaves the source as it joins this list, so one list owns it at every moment.
    while (!source->m_layers.IsEmpty()) {
        CLayer* layer = static_cast<CLayer*>(source->m_layers.RemoveHead());
        if (!replace) layer->SetActive(false);
        CString name;
        layer->GetName(name);
        name.Trim();
        CString upper(name);
        // The check also covers layers that came from source earlier in this loop. With "Wall" and
        // "Wall(1)" already present, an incoming "wall" has two matches and becomes "wall(2)".
        const int matches = CountNameMatches(upper.MakeUpper());
        if (matches > 0) {
            CString numbered;
            numbered.Format(L"%s(%d)", name.GetString(), matches);
            layer->SetName(numbered);
        }
        m_layers.AddTail(layer);
    }
    // If no layer is flagged, the first becomes current; an empty list stays without one.
    if (GetCurrentIndex() < 0) SetCurrent(0);
    return 0;
}
