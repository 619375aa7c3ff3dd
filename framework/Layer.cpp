#include "framework/Layer.h"

#include <cstdlib>

namespace {

// Copies the name into the record's buffer, cut to what it holds, and clears the units after it.
void storeName(LayerRecord& record, const CString& name)
{
    const int length = name.GetLength() < LAYER_NAME_UNITS - 1 ? name.GetLength() : LAYER_NAME_UNITS - 1;
    const wchar_t* text = name.GetString();
    for (int k = 0; k < LAYER_NAME_UNITS; ++k) record.name[k] = k < length ? text[k] : L'\0';
}

// The stored name up to its terminator, or the whole buffer when it has none.
CString nameOf(const LayerRecord& record)
{
    int length = 0;
    while (length < LAYER_NAME_UNITS && record.name[length] != L'\0') ++length;
    return CString(record.name, length);
}

} // namespace

CLayer::CLayer() : m_record(nullptr), m_layerId(0) {}

CLayer::CLayer(const CString& name, bool active, bool displayed, const ColorRGB16& colour, int objectCount,
               bool selectable, bool deletable)
    : m_record(nullptr), m_layerId(0)
{
    Init(-1, name, active, displayed, colour, objectCount, selectable, deletable);
}

CLayer::~CLayer() { std::free(m_record); }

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
    m_record->red = static_cast<int16_t>(colour.red);
    m_record->green = static_cast<int16_t>(colour.green);
    m_record->blue = static_cast<int16_t>(colour.blue);
}

void CLayer::GetProperties(CString& name, bool& active, bool& displayed, ColorRGB16& colour, int& objectCount,
                           bool& selectable, bool& deletable) const
{
    name.Empty();
    active = true;
    displayed = true;
    colour = ColorRGB16{0, 0, 0};
    objectCount = 0;
    selectable = true;
    deletable = true;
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

// ---- The list ----

CLayerList::CLayerList(NoDefaultLayer) : m_layers(10) {}

CLayerList::~CLayerList()
{
    while (!m_layers.IsEmpty()) delete static_cast<CLayer*>(m_layers.RemoveHead());
}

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

int CLayerList::GetCurrentIndex() const
{
    int index = 0;
    for (POSITION at = m_layers.GetHeadPosition(); at != nullptr; ++index)
        if (static_cast<const CLayer*>(m_layers.GetNext(at))->IsActive()) return index;
    return -1;
}

void CLayerList::SetCurrent(int index)
{
    for (POSITION at = m_layers.GetHeadPosition(); at != nullptr;)
        static_cast<CLayer*>(m_layers.GetNext(at))->SetActive(false);
    if (CLayer* layer = GetAt(index)) layer->SetActive(true);
}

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
        const bool shaped = storedLength == length || (storedLength >= length + 3 && stored.GetAt(length) == L'(' &&
                                                       stored.GetAt(storedLength - 1) == L')');
        if (shaped && stored.MakeUpper().Left(prefix.GetLength()) == prefix) ++matches;
    }
    return matches;
}

bool CLayerList::NamesEqual(CString first, CString second)
{
    return first.Trim().MakeUpper() == second.Trim().MakeUpper();
}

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

int CLayerList::Merge(bool replace, CLayerList* source)
{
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
        const int matches = CountNameMatches(upper.MakeUpper());
        if (matches > 0) {
            CString numbered;
            numbered.Format(L"%s(%d)", name.GetString(), matches);
            layer->SetName(numbered);
        }
        m_layers.AddTail(layer);
    }
    if (GetCurrentIndex() < 0) SetCurrent(0);
    return 0;
}
