// Fuzz target: the model database's list-file readers on arbitrary bytes, a
// curve section and then a mesh section from one stream. Bit 0 of the first
// byte picks the stream kind (archive mode, else a memory file in stdio
// mode), bit 1 whether a layer list of two layers is given; the rest is the
// stream. A reader must never crash or leak, must hand out nothing when it
// fails, and what it hands out must be whole: new objects of its kind owned
// by the database, each over a record with points or triangles, with a name
// no longer than its field and a layer of the given list or none.
// Seeds: both sections written by the database's writers.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "database/MCurve.h"
#include "database/MDataBase.h"
#include "database/MSurface.h"
#include "framework/Layer.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/mesh.h"
#include "tests/fuzz/fuzz_stream.h"

namespace {

void Check(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

struct TwoLayers : CLayerList {
    TwoLayers() : CLayerList(NoDefaultLayer{})
    {
        for (const wchar_t* name : {L"A", L"B"}) {
            m_layers.AddTail(new CLayer(CString(name), false, true, ColorRGB16{1, 2, 3}, 0, true, true));
        }
    }
};

// Checks and frees what a reader handed out.
void CheckAndFree(MDataBase& db, CObList* objects, const CLayerList* layers, bool curves)
{
    if (!objects) {
        return;
    }
    Check(objects->GetCount() > 0);
    while (!objects->IsEmpty()) {
        MGraphic* object = static_cast<MGraphic*>(objects->RemoveHead());
        Check(object->GetOwner() == &db && object->GetName().GetLength() <= 32);
        Check(object->GetLayer() == nullptr || (layers && layers->IndexOf(object->GetLayer()) >= 0));
        if (curves) {
            MCurve* curve = dynamic_cast<MCurve*>(object);
            Check(curve && curve->GetKernelObject() && LSTCount(curve->GetKernelObject()) > 0);
        } else {
            MSurface* surface = dynamic_cast<MSurface*>(object);
            Check(surface && surface->GetKernelObject() && surface->GetKernelObject()->trianglecount > 0);
        }
        delete object;
    }
    delete objects;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MDataBase db;
    static TwoLayers twoLayers;
    CLayerList* layers = size > 0 && (data[0] & 2) != 0 ? &twoLayers : nullptr;
    FuzzOnStream(data, size, [layers](FioHandle stream, size_t) {
        CObList* curves = nullptr;
        const int status = db.ReadCurveList(stream, layers, &curves);
        Check(status == KRT_OK || curves == nullptr);
        CheckAndFree(db, curves, layers, true);
        if (status != KRT_OK) {
            return;
        }
        CObList* meshes = nullptr;
        Check(db.ReadMeshList(stream, layers, &meshes) == KRT_OK || meshes == nullptr);
        CheckAndFree(db, meshes, layers, false);
    });
    return 0;
}
