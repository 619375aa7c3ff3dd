// The database list file: the live curves and the live meshed surfaces as
// kernel records, each followed by an 86-byte block of display attributes,
// written and read through the kernel stream switch so that a section can
// stand in a plain file or inside the host's archive.
//
// Only what reads back is written: a curve whose trace is missing or empty,
// and a surface whose mesh is missing or has no live triangle, would come
// back as objects without geometry (the readers give no trace or mesh for
// them), so they are neither counted nor written. The readers trust nothing:
// a count is checked against what the stream still holds before anything is
// read, a name is taken from its own 32 units only, and on a failure every
// object read so far is freed and nothing is handed out.

#include "database/MDataBase.h"

#include <cstdint>

#include "database/MCurve.h"
#include "database/MSurface.h"
#include "framework/KdrDoc.h"
#include "framework/Layer.h"
#include "kernel/curves/trace_stream.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/mesh.h"
#include "kernel/mesh/mesh_io.h"

namespace {

// The trace layout of the list file: points with their flags.
constexpr double LIST_TRACE_VERSION = 4.0;
// UTF-16 units of the name field, the terminator included.
constexpr int NAME_FIELD_UNITS = 32;
// The smallest record a reader can accept: a trace of one point, a mesh record's fixed fields, each followed by
// an attribute block.
constexpr int64_t MIN_CURVE_RECORD = 4 + 28 + LIST_ATTRIBUTE_BLOCK_BYTES;
constexpr int64_t MIN_MESH_RECORD = 2 * MESHIO_NAME_UNITS + 12 + LIST_ATTRIBUTE_BLOCK_BYTES;

bool writeInt(FioHandle stream, int32_t value) { return FIOWrite(&value, sizeof value, 1, stream) == 1; }

bool readInt(FioHandle stream, int32_t* value) { return FIORead(value, sizeof *value, 1, stream) == 1; }

Trace* writableTrace(const MObject* object)
{
    Trace* trace = static_cast<const MCurve*>(object)->GetKernelObject();
    return trace && LSTCount(trace) > 0 ? trace : nullptr;
}

Mesh* writableMesh(const MObject* object)
{
    Mesh* mesh = static_cast<const MSurface*>(object)->GetKernelObject();
    if (!mesh) return nullptr;
    for (int t = 0; t < mesh->trianglecount; ++t)
        if (MESHIsLiveTriangle(&mesh->triangles[t])) return mesh;
    return nullptr;
}

// The objects of the master list that belong in a section: live, with a record that reads back.
template <typename Has>
int countWritable(CMObList& list, Has has)
{
    int count = 0;
    for (POSITION at = list.GetHeadPosition(); at != nullptr;) {
        const MObject* object = static_cast<const MObject*>(list.GetNext(at));
        if (object->IsLive() && has(object)) ++count;
    }
    return count;
}

// The count at the head of a section, checked against what the stream holds where that can be told.
int readCount(FioHandle stream, int64_t minRecord, int32_t* count)
{
    if (!readInt(stream, count) || *count < 0) return KRT_ERR_READ;
    int64_t remaining = 0;
    if (FIORemaining(stream, &remaining) == KRT_OK && *count > remaining / minRecord) return KRT_ERR_READ;
    return KRT_OK;
}

// Frees the objects of a discarded result list and the list.
void discard(CObList* objects)
{
    while (!objects->IsEmpty()) delete static_cast<MObject*>(objects->RemoveHead());
    delete objects;
}

} // namespace

int MDataBase::WriteObjectAttributes(FioHandle stream, MGraphic* object)
{
    uint16_t name[NAME_FIELD_UNITS] = {};
    const CString text = object->GetName();
    int units = 0;
    for (const wchar_t* c = text.GetString(); *c; ++c) {
        const uint32_t code = static_cast<uint32_t>(*c);
        const int need = code > 0xFFFF ? 2 : 1;
        if (units + need > NAME_FIELD_UNITS - 1) break;
        if (need == 2) {
            name[units++] = static_cast<uint16_t>(0xD800 + ((code - 0x10000) >> 10));
            name[units++] = static_cast<uint16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            name[units++] = static_cast<uint16_t>(code);
        }
    }
    if (FIOWrite(name, sizeof name[0], NAME_FIELD_UNITS, stream) != NAME_FIELD_UNITS) return KRT_ERR_WRITE;
    const CLayerList* layers = CKdrDoc::GetInstance()->GetLayerList();
    const int32_t layerIndex = layers ? layers->IndexOf(object->GetLayer()) : -1;
    if (!writeInt(stream, layerIndex) || !writeInt(stream, object->GetColorByLayer()) ||
        !writeInt(stream, object->GetStyle()))
        return KRT_ERR_WRITE;
    ColorRGB16 colour{};
    object->GetColor(&colour);
    const uint16_t channels[3] = {colour.red, colour.green, colour.blue};
    if (FIOWrite(channels, sizeof channels[0], 3, stream) != 3) return KRT_ERR_WRITE;
    return writeInt(stream, object->GetStamp()) ? KRT_OK : KRT_ERR_WRITE;
}

int MDataBase::ReadObjectAttributes(FioHandle stream, CLayerList* layers, MGraphic* object)
{
    uint16_t name[NAME_FIELD_UNITS];
    if (FIORead(name, sizeof name[0], NAME_FIELD_UNITS, stream) != NAME_FIELD_UNITS) return KRT_ERR_READ;
    CString text;
    for (int i = 0; i < NAME_FIELD_UNITS && name[i] != 0; ++i) {
        uint32_t code = name[i];
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < NAME_FIELD_UNITS && name[i + 1] >= 0xDC00 &&
            name[i + 1] < 0xE000)
            code = 0x10000 + ((code - 0xD800) << 10) + (name[++i] - 0xDC00);
        text += static_cast<wchar_t>(code);
    }
    object->SetName(text);
    int32_t value = 0;
    if (!readInt(stream, &value)) return KRT_ERR_READ;
    if (CLayer* layer = layers ? layers->GetAt(value) : nullptr) object->SetLayer(layer);
    if (!readInt(stream, &value)) return KRT_ERR_READ;
    object->SetColorByLayer(value != 0 ? 1 : 0);
    if (!readInt(stream, &value)) return KRT_ERR_READ;
    object->SetStyle(value);
    uint16_t channels[3];
    if (FIORead(channels, sizeof channels[0], 3, stream) != 3) return KRT_ERR_READ;
    const ColorRGB16 colour{channels[0], channels[1], channels[2]};
    object->SetColor(&colour);
    if (!readInt(stream, &value)) return KRT_ERR_READ;
    object->SetStamp(value);
    return KRT_OK;
}

int MDataBase::WriteCurveList(FioHandle stream)
{
    if (!writeInt(stream, countWritable(m_curveList, writableTrace))) return KRT_ERR_WRITE;
    for (POSITION at = m_curveList.GetHeadPosition(); at != nullptr;) {
        MCurve* curve = static_cast<MCurve*>(m_curveList.GetNext(at));
        Trace* trace = curve->IsLive() ? writableTrace(curve) : nullptr;
        if (!trace) continue;
        int status = TRACEWrite(LIST_TRACE_VERSION, stream, trace);
        if (status == KRT_OK) status = WriteObjectAttributes(stream, curve);
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

int MDataBase::WriteMeshList(FioHandle stream)
{
    if (!writeInt(stream, countWritable(m_surfaceList, writableMesh))) return KRT_ERR_WRITE;
    for (POSITION at = m_surfaceList.GetHeadPosition(); at != nullptr;) {
        MSurface* surface = static_cast<MSurface*>(m_surfaceList.GetNext(at));
        Mesh* mesh = surface->IsLive() ? writableMesh(surface) : nullptr;
        if (!mesh) continue;
        int status = MESHIOWriteMesh(stream, mesh);
        if (status == KRT_OK) status = WriteObjectAttributes(stream, surface);
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

// Reads a section: the count, then per record the kernel record (`readRecord` gives it or a status), the model
// object over it (`wrap`) and its attribute block. On a failure every object made is freed and nothing handed out.
template <typename Record, typename ReadRecord, typename Wrap>
int MDataBase::ReadSection(FioHandle stream, CLayerList* layers, CObList** out, int64_t minRecord,
                           ReadRecord readRecord, Wrap wrap)
{
    int32_t count = 0;
    int status = readCount(stream, minRecord, &count);
    if (status != KRT_OK || count == 0) return status;
    CObList* objects = new CObList(10);
    for (int32_t i = 0; i < count && status == KRT_OK; ++i) {
        Record* record = nullptr;
        status = readRecord(stream, &record);
        // A record without points or triangles is none our writer makes: the stream is damaged.
        if (status == KRT_OK && !record) status = KRT_ERR_READ;
        if (status != KRT_OK) break;
        MGraphic* object = wrap(record);
        objects->AddTail(object);
        status = ReadObjectAttributes(stream, layers, object);
    }
    if (status != KRT_OK) {
        discard(objects);
        return status;
    }
    *out = objects;
    return KRT_OK;
}

int MDataBase::ReadCurveList(FioHandle stream, CLayerList* layers, CObList** out)
{
    return ReadSection<Trace>(
        stream, layers, out, MIN_CURVE_RECORD,
        [](FioHandle in, Trace** trace) { return TRACERead(LIST_TRACE_VERSION, in, trace); },
        [this](Trace* trace) { return new MCurve(trace, this); });
}

int MDataBase::ReadMeshList(FioHandle stream, CLayerList* layers, CObList** out)
{
    return ReadSection<Mesh>(stream, layers, out, MIN_MESH_RECORD, MESHIOReadMesh,
                             [this](Mesh* mesh) { return new MSurface(mesh, this); });
}
