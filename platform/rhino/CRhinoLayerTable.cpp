/*
 * Keeps a document's layers in a vector where a layer's position is also its m_layer_index, and
 * m_current is one of those positions. The single-layer edits check their arguments before
 * touching the table, change it, and only then dispatch a LayerTableEvent, so watchers already see
 * the new state. SetLayers and Reset replace the whole vector, leaving at least one layer and a
 * current index inside it, which CurrentLayer relies on because it does not check.
 */
#include "platform/rhino/CRhinoLayerTable.h"

#include "platform/rhino/CRhinoEventWatcher.h"

namespace {

// Each call creates a new id, so the layer "Default" after a Reset differs by id from the one
// before.
CRhinoLayer defaultLayer()
{
    CRhinoLayer layer;
    layer.m_name = L"Default";
    layer.m_layer_index = 0;
    ON_CreateUuid(layer.m_layer_id);
    return layer;
}

} // namespace

CRhinoLayerTable::CRhinoLayerTable(CRhinoDoc& doc) : m_doc(doc) { Reset(); }

CRhinoDoc& CRhinoLayerTable::Document() const { return m_doc; }

int CRhinoLayerTable::LayerCount() const { return static_cast<int>(m_layers.size()); }

const CRhinoLayer& CRhinoLayerTable::operator[](int layer_index) const
{
    return m_layers[static_cast<std::size_t>(layer_index)];
}

int CRhinoLayerTable::CurrentLayerIndex() const { return m_current; }

const CRhinoLayer& CRhinoLayerTable::CurrentLayer() const { return m_layers[static_cast<std::size_t>(m_current)]; }

bool CRhinoLayerTable::SetCurrentLayerIndex(int layer_index, bool quiet)
{
    if (layer_index < 0 || layer_index >= LayerCount()) return false;
    const int previous = m_current;
    m_current = layer_index;
    // Choosing the layer that is already current succeeds without an event.
    if (!quiet && previous != layer_index) {
        RhinoDispatchEvent([&](CRhinoEventWatcher& w) {
            w.LayerTableEvent(CRhinoEventWatcher::current_layer, *this, layer_index, nullptr);
        });
    }
    return true;
}

int CRhinoLayerTable::FindLayer(const wchar_t* layer_name) const
{
    if (!layer_name) return -1;
    for (int i = 0; i < LayerCount(); ++i)
        if (m_layers[static_cast<std::size_t>(i)].m_name.CompareNoCase(layer_name) == 0) return i;
    return -1;
}

int CRhinoLayerTable::AddLayer(const ON_Layer& layer)
{
    if (layer.m_name.IsEmpty() || FindLayer(layer.m_name) >= 0) return -1;
    CRhinoLayer added(layer);
    added.PurgeUserData();
    bool taken = ON_UuidIsNil(added.m_layer_id);
    for (const CRhinoLayer& other : m_layers)
        if (other.m_layer_id == added.m_layer_id) taken = true;
    if (taken) ON_CreateUuid(added.m_layer_id);
    // The count before the append is the new position: with layers 0 to 2 present, the new one
    // gets 3.
    added.m_layer_index = LayerCount();
    // Growing the vector can move its elements, so references from operator[] or CurrentLayer must
    // not be held across this.
    m_layers.push_back(added);
    const int index = added.m_layer_index;
    RhinoDispatchEvent(
        [&](CRhinoEventWatcher& w) { w.LayerTableEvent(CRhinoEventWatcher::layer_added, *this, index, nullptr); });
    return index;
}

bool CRhinoLayerTable::ModifyLayer(const ON_Layer& layer, int layer_index, bool quiet)
{
    if (layer_index < 0 || layer_index >= LayerCount() || layer.m_name.IsEmpty()) return false;
    const int named = FindLayer(layer.m_name);
    // A match at layer_index itself passes, so a layer "Walls" can be renamed "WALLS".
    if (named >= 0 && named != layer_index) return false;
    CRhinoLayer& target = m_layers[static_cast<std::size_t>(layer_index)];
    // Copied before the fields are overwritten; watchers get a pointer to this local, valid only
    // during the event.
    const ON_Layer old_settings = target;
    target.m_name = layer.m_name;
    target.m_color = layer.m_color;
    target.m_bVisible = layer.m_bVisible;
    target.m_bLocked = layer.m_bLocked;
    if (!quiet) {
        RhinoDispatchEvent([&](CRhinoEventWatcher& w) {
            w.LayerTableEvent(CRhinoEventWatcher::layer_modified, *this, layer_index, &old_settings);
        });
    }
    return true;
}

bool CRhinoLayerTable::SetLayers(const std::vector<CRhinoLayer>& layers, int current)
{
    if (layers.empty() || current < 0 || current >= static_cast<int>(layers.size())) return false;
    m_layers = layers;
    // Stored indices give way to positions: two layers carrying 4 and 7 become 0 and 1.
    for (std::size_t i = 0; i < m_layers.size(); ++i) m_layers[i].m_layer_index = static_cast<int>(i);
    m_current = current;
    return true;
}

void CRhinoLayerTable::Reset()
{
    m_layers.assign(1, defaultLayer());
    m_current = 0;
}
