#pragma once
// The document's layers: names unique without regard to case, one current
// layer; changes are announced to the watchers.

#include <vector>

#include "platform/opennurbs/ON_Layer.h"

class CRhinoDoc;

class CRhinoLayer : public ON_Layer {
public:
    CRhinoLayer() = default;
    explicit CRhinoLayer(const ON_Layer& layer) : ON_Layer(layer) {}
    // A reference layer holds the layers of a linked or worksession document, not the document's own.
    bool IsReference() const { return m_reference; }
    void SetReference(bool reference) { m_reference = reference; }

private:
    bool m_reference = false;
};

class CRhinoLayerTable {
public:
    // A table holding the layer "Default".
    explicit CRhinoLayerTable(CRhinoDoc& doc);

    CRhinoDoc& Document() const;
    int LayerCount() const;
    // Layer i; the caller keeps i inside 0..LayerCount() - 1.
    const CRhinoLayer& operator[](int layer_index) const;
    int CurrentLayerIndex() const;
    const CRhinoLayer& CurrentLayer() const;
    // Makes the layer current; false for an index outside the table.
    bool SetCurrentLayerIndex(int layer_index, bool quiet = false);
    // The index of the layer of that name (without regard to case), or -1.
    int FindLayer(const wchar_t* layer_name) const;
    // Appends a copy of the layer (a new id when its own is nil or taken); its index, or -1 for an empty name
    // or a name in use.
    int AddLayer(const ON_Layer& layer);
    // Changes layer i's name, colour, visibility and locking; false for an index outside, an empty name or a
    // name another layer has.
    bool ModifyLayer(const ON_Layer& layer, int layer_index, bool quiet = false);
    // Takes the layers of an opened document (indices renumbered), without events; false, nothing changed, for
    // an empty list or a current index outside it.
    bool SetLayers(const std::vector<CRhinoLayer>& layers, int current);
    // Back to the single layer "Default", without events (a new or opened document).
    void Reset();

private:
    friend class CRhinoDoc;
    CRhinoDoc& m_doc;
    std::vector<CRhinoLayer> m_layers;
    int m_current = 0;
};
