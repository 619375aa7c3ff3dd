// Helpers over the host objects behind the whole model: hiding and showing
// them, pushing the model selection to the host and clearing it there,
// taking the host's layers and colours over, and dumping the model's meshes
// as ASCII STL.
//
// Hiding marks each host object the bridge hid itself (the record's
// hidden-by-bridge flag), and showing brings back only those: a host object
// the user hid stays hidden. A flag is set only when the host really hid the
// object, and cleared only when it really showed it again.

#include "database/MDataBaseRHINO.h"

#include <cstdio>

#include "database/HostObjectRef.h"
#include "database/MDataBase.h"
#include "database/MSurface.h"
#include "framework/Layer.h"
#include "kernel/foundation/file_write.h"
#include "kernel/foundation/report.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/mesh_stl.h"
#include "platform/opennurbs/ON_Color.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"
#include "platform/rhino/CRhinoLayerTable.h"
#include "platform/rhino/CRhinoObject.h"

namespace {

// A black host layer shows grey among the model's layers.
constexpr int BLACK_LAYER_GREY = 192;

// Calls `visit` with every object of the surface list, then of the curve list, and its record (maybe null).
template <typename Visit>
void forEachBound(MDataBase* db, Visit visit)
{
    for (CMObList* list : {&db->m_surfaceList, &db->m_curveList})
        for (POSITION at = list->GetHeadPosition(); at != nullptr;) {
            MObject* object = static_cast<MObject*>(list->GetNext(at));
            visit(object, object->GetHostObjectRef());
        }
}

// The host object of a live object's whole-object record (part index 0); null otherwise.
CRhinoObject* wholeHostObject(const MObject* object, const HostObjectRef* ref)
{
    return object->IsLive() && ref && ref->partIndex == 0 ? ref->hostObject : nullptr;
}

void deselectInHost(CMObList& list)
{
    for (POSITION at = list.GetHeadPosition(); at != nullptr;) {
        const MObject* object = static_cast<const MObject*>(list.GetNext(at));
        const HostObjectRef* ref = object->GetHostObjectRef();
        const CRhinoObject* host = ref && ref->partIndex == 0 ? ref->hostObject : nullptr;
        if (host && host->IsSelected(false) != 0) host->Select(false, true, true, false);
    }
}

} // namespace

void MDataBaseRHINO::HideBoundHostObjects()
{
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (!doc || !m_owner) return;
    forEachBound(m_owner, [doc](MObject* object, HostObjectRef* ref) {
        CRhinoObject* host = wholeHostObject(object, ref);
        if (host && host->IsVisible() && doc->HideObject(CRhinoObjRef(host), true)) ref->hiddenByBridge = 1;
    });
}

void MDataBaseRHINO::ShowBoundHostObjects()
{
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (!doc || !m_owner) return;
    forEachBound(m_owner, [doc](MObject* object, HostObjectRef* ref) {
        CRhinoObject* host = wholeHostObject(object, ref);
        if (host && ref->hiddenByBridge == 1 && doc->ShowObject(CRhinoObjRef(host), false)) ref->hiddenByBridge = 0;
    });
    doc->Redraw();
}

void MDataBaseRHINO::HighlightSelectionInHost()
{
    if (!m_owner) return;
    for (CMObList* selection : {&m_owner->m_surfaceSelection, &m_owner->m_curveSelection})
        for (POSITION at = selection->GetHeadPosition(); at != nullptr;) {
            MGraphic* object = static_cast<MGraphic*>(selection->GetNext(at));
            if (object->GetHostObjectRef()) object->SelectInHost(0, 2007);
        }
    if (CRhinoDoc* doc = RhinoApp().ActiveDoc()) doc->Redraw();
}

void MDataBaseRHINO::DeselectSurfacesInHost()
{
    if (!m_owner) return;
    m_owner->ClearSurfaceSelection();
    deselectInHost(m_owner->m_surfaceList);
}

void MDataBaseRHINO::DeselectCurvesInHost()
{
    if (!m_owner) return;
    m_owner->ClearCurveSelection();
    deselectInHost(m_owner->m_curveList);
}

void MDataBaseRHINO::DeselectAllInHost()
{
    DeselectSurfacesInHost();
    DeselectCurvesInHost();
}

bool MDataBaseRHINO::ImportHostLayers(const CRhinoLayerTable& table, CLayerList* layers)
{
    if (!layers) return false;
    CLayerList scratch{CLayerList::NoDefaultLayer{}};
    for (int i = 0; i < table.LayerCount(); ++i) {
        const CRhinoLayer& hostLayer = table[i];
        if (hostLayer.IsReference()) continue;
        const ON_Color colour = hostLayer.Color();
        ColorRGB16 channels{static_cast<uint16_t>(colour.Red()), static_cast<uint16_t>(colour.Green()),
                            static_cast<uint16_t>(colour.Blue())};
        if (channels.red == 0 && channels.green == 0 && channels.blue == 0)
            channels = ColorRGB16{BLACK_LAYER_GREY, BLACK_LAYER_GREY, BLACK_LAYER_GREY};
        CLayer* layer = new CLayer();
        if (!layer->Init(hostLayer.LayerIndex(), CString(hostLayer.LayerName()), table.CurrentLayerIndex() == i,
                         hostLayer.IsVisible(), channels, 0, true, true)) {
            delete layer;
            return false;
        }
        scratch.m_layers.AddTail(layer);
    }
    return layers->Merge(true, &scratch) == 0;
}

void MDataBaseRHINO::ApplyHostLayers(CLayerList* layers)
{
    if (!m_owner || !layers) return;
    forEachBound(m_owner, [layers](MObject* object, HostObjectRef* ref) {
        if (!object->IsLive() || (object->GetTypeFlags() & (MTYPE_SURFACE | MTYPE_CURVE)) == 0 || !ref ||
            !ref->hostObject)
            return;
        MGraphic* graphic = static_cast<MGraphic*>(object);
        const CRhinoLayer* hostLayer = ref->hostObject->ObjectLayer();
        // A host layer the list does not hold leaves the object on its own layer.
        if (CLayer* layer = hostLayer ? layers->GetAt(hostLayer->LayerIndex()) : nullptr) graphic->SetLayer(layer);
        const ON_3dmObjectAttributes& attributes = ref->hostObject->Attributes();
        if (attributes.ColorSource() == ON_3dmObjectAttributes::color_from_object) {
            graphic->SetColorByLayer(0);
            const ON_Color colour(attributes.m_color);
            const ColorRGB16 channels{static_cast<uint16_t>(colour.Red()), static_cast<uint16_t>(colour.Green()),
                                      static_cast<uint16_t>(colour.Blue())};
            graphic->SetColor(&channels);
        }
    });
}

int MDataBaseRHINO::DumpSurfaceMeshes(const wchar_t* path)
{
    if (!path || !*path || !m_owner) return KRT_ERR_NOFILE;
    return KRTWriteFile(path, KRT_ERR_NOFILE, [&](std::FILE* file) {
        int status = KRT_OK;
        for (POSITION at = m_owner->m_surfaceList.GetHeadPosition(); at != nullptr && status == KRT_OK;) {
            const MSurface* surface = dynamic_cast<const MSurface*>(m_owner->m_surfaceList.GetNext(at));
            if (const Mesh* mesh = surface ? surface->GetKernelObject() : nullptr) status = MESHWriteStl(file, mesh);
        }
        return status;
    });
}
