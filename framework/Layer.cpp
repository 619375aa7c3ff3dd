#include "framework/Layer.h"

#include <cstdlib>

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
    const int length = name.GetLength() < LAYER_NAME_UNITS - 1 ? name.GetLength() : LAYER_NAME_UNITS - 1;
    const wchar_t* text = name.GetString();
    for (int k = 0; k < length; ++k) m_record->name[k] = text[k];
    m_record->name[length] = L'\0';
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
