// Model files loaded into parts and curve records.

#include "kernel/mesh/model_file.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "kernel/curves/host_nurbs.h"
#include "kernel/foundation/progress_bar.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/host_mesh.h"
#include "platform/opennurbs/ON.h"
#include "platform/opennurbs/ON_3dmObjectAttributes.h"
#include "platform/opennurbs/ON_BinaryArchive.h"
#include "platform/opennurbs/ON_Brep.h"
#include "platform/opennurbs/ON_Curve.h"
#include "platform/opennurbs/ON_Layer.h"
#include "platform/opennurbs/ON_Material.h"
#include "platform/opennurbs/ON_Mesh.h"
#include "platform/opennurbs/ON_Point.h"
#include "platform/opennurbs/ON_PolyCurve.h"
#include "platform/opennurbs/ON_Surface.h"

namespace {

// Points, point sets, curves, surfaces, breps and meshes.
constexpr unsigned int kLoadFilter = 63;
// Level of all three channels when ONCONVObjectColor finds no set colour.
constexpr int kUnsetGrey = 128;
// Stands in for pure black in the layer records only; the layer table itself keeps black.
constexpr int kBlackLayerGrey = 192;

// One table per process, refilled by readMaterials and searched by ONCONVObjectMaterial. A
// material is found by its position, so no entry may be left out or moved.
std::vector<ON_Material>& loadedMaterials()
{
    static std::vector<ON_Material> table;
    return table;
}

// The same arrangement for layers: an object's layer index is a position in this table, which
// holds the layers of the latest load.
std::vector<ON_Layer>& loadedLayers()
{
    static std::vector<ON_Layer> table;
    return table;
}

// The operation and its status-bar progress bar, ended and destroyed on every way out.
class ProgressFrame {
public:
    // `upper` is the number of steps the bar spans: the loader passes a fixed 100, the two
    // converters their object count.
    ProgressFrame(const wchar_t* text, int upper)
    {
        KRTBeginOperation();
        KRTProgressCreate(nullptr, 100, 5000, 0, 0);
        KRTProgressSetRange(0, upper, 1);
        KRTProgressSetPos(0);
        KRTProgressSetText(text);
    }
    ~ProgressFrame()
    {
        KRTEndOperation();
        KRTProgressDestroy();
    }
    // A copy would end the operation and destroy the bar a second time.
    ProgressFrame(const ProgressFrame&) = delete;
    ProgressFrame& operator=(const ProgressFrame&) = delete;

    // One unit of work: KRT_ERR_ABORTED once the user asked to stop.
    static int Step()
    {
        // Static because the bar is reached through the KRT functions and not through the object:
        // readModel and readObjects can step it without being handed the frame, as long as a
        // caller keeps one alive.
        KRTProgressStep();
        if (KRTIsAborted()) return KRT_ERR_ABORTED;
        KRTStepProgress();
        return KRT_OK;
    }
};

// Copies at most units - 1 characters of the wide text and terminates it.
void copyName(const wchar_t* text, wchar_t* out, int units)
{
    // A null text gives an empty name. `units` counts characters, not bytes, and must be at least
    // 1 since the terminator is written in any case: with 4 units, "Layer" becomes "Lay".
    int i = 0;
    for (; text && text[i] != L'\0' && i < units - 1; ++i) out[i] = text[i];
    out[i] = L'\0';
}

// The record belongs to the array once appended; until then it is freed here on failure.
int appendLayerRecord(const ON_Layer& layer, int position, PtrArray* layers)
{
    auto* record = static_cast<LoadedLayerRecord*>(std::calloc(1, sizeof(LoadedLayerRecord)));
    if (!record) return KRT_ERR_NOMEM;
    copyName(layer.LayerName(), record->name, LOADED_LAYER_NAME_UNITS);
    const ON_Color colour = layer.Color();
    // Only exact black is replaced: (0, 0, 0) is recorded as (192, 192, 192), while (0, 0, 1)
    // stays as it is.
    const bool black = colour.Red() == 0 && colour.Green() == 0 && colour.Blue() == 0;
    record->red = static_cast<int16_t>(black ? kBlackLayerGrey : colour.Red());
    record->green = static_cast<int16_t>(black ? kBlackLayerGrey : colour.Green());
    record->blue = static_cast<int16_t>(black ? kBlackLayerGrey : colour.Blue());
    record->visible = layer.IsVisible() ? 1 : 0;
    // The position in the layer table, which is what objects refer to. It can differ from the
    // record's place in `layers`, as an unreadable layer gets no record: if layer 1 of 3 fails,
    // the two records carry 0 and 2.
    record->index = position;
    if (ARRPtrAppend(record, layers) != KRT_OK) {
        std::free(record);
        return KRT_ERR_NOMEM;
    }
    return KRT_OK;
}

int readMaterials(ON_BinaryArchive& archive)
{
    std::vector<ON_Material>& table = loadedMaterials();
    // Cleared before the first read, so a load that fails from here on does not leave the previous
    // file's materials behind.
    table.clear();
    if (!archive.BeginRead3dmMaterialTable()) return KRT_ERR_MODEL_FILE;
    for (;;) {
        ON_Material* read = nullptr;
        // 0 ends the table, a positive result hands over a material to delete, and a negative one
        // marks an entry that could not be read.
        const int result = archive.Read3dmMaterial(&read);
        if (result == 0) break;
        if (result > 0) {
            table.push_back(*read);
            delete read;
        } else {
            // Holds the place of the unreadable entry: without it, every later material would move
            // down by one and objects would pick up the wrong one.
            ON_Material substitute;
            substitute.SetMaterialIndex(static_cast<int>(table.size()));
            table.push_back(substitute);
        }
    }
    return archive.EndRead3dmMaterialTable() ? KRT_OK : KRT_ERR_MODEL_FILE;
}

int readLayers(ON_BinaryArchive& archive, PtrArray* layers)
{
    std::vector<ON_Layer>& table = loadedLayers();
    table.clear();
    ARRPtrClear(layers);
    if (!archive.BeginRead3dmLayerTable()) return KRT_ERR_MODEL_FILE;
    for (;;) {
        ON_Layer* read = nullptr;
        const int result = archive.Read3dmLayer(&read);
        if (result == 0) break;
        const int position = static_cast<int>(table.size());
        if (result > 0) {
            // Owned at once, because the return on a failed record below would otherwise leak the
            // layer.
            std::unique_ptr<ON_Layer> owned(read);
            table.push_back(*owned);
            if (appendLayerRecord(*owned, position, layers) != KRT_OK) return KRT_ERR_NOMEM;
        } else {
            // Keeps later layers at their positions, as in readMaterials, but adds nothing to the
            // caller's records.
            ON_Layer substitute;
            substitute.SetLayerIndex(position);
            table.push_back(substitute);
        }
    }
    return archive.EndRead3dmLayerTable() ? KRT_OK : KRT_ERR_MODEL_FILE;
}

// Each kept object and its attributes go into the two arrays at the same index; attributesAt
// relies on this pairing. Pairs read before a failure or a stop by the user remain in the arrays.
int readObjects(ON_BinaryArchive& archive, PtrArray* objects, PtrArray* attributes)
{
    if (!archive.BeginRead3dmObjectTable()) return KRT_ERR_MODEL_FILE;
    for (;;) {
        const int step = ProgressFrame::Step();
        if (step != KRT_OK) return step;
        // Allocated anew for each object and freed by itself when the object is skipped or the
        // loop ends; only the release at the bottom leaves it to the array.
        auto read = std::make_unique<ON_3dmObjectAttributes>();
        ON_Object* object = nullptr;
        if (archive.Read3dmObject(&object, read.get(), kLoadFilter) <= 0) break;
        if (!object) continue; // of a kind or class not loaded
        if (ARRPtrAppend(object, objects) != KRT_OK) {
            delete object;
            return KRT_ERR_NOMEM;
        }
        if (ARRPtrAppend(read.get(), attributes) != KRT_OK) {
            // Objects and attributes stay at one index.
            ARRPtrRemoveAt(objects, objects->count - 1);
            // Deleted after its slot is gone, so that the array does not keep a pointer to a freed
            // object.
            delete object;
            return KRT_ERR_NOMEM;
        }
        read.release();
    }
    return archive.EndRead3dmObjectTable() ? KRT_OK : KRT_ERR_MODEL_FILE;
}

// The archive has to be read in the order a 3dm file is laid out. The bitmap, group and light
// tables are opened and closed without reading their entries, just to get past them, and the
// comments, properties and settings are read and dropped.
int readModel(ON_BinaryArchive& archive, PtrArray* objects, PtrArray* attributes, PtrArray* layers)
{
    int status = ProgressFrame::Step();
    if (status != KRT_OK) return status;
    int version = 0;
    ON_wString comments;
    ON_3dmProperties properties;
    ON_3dmSettings settings;
    if (!archive.Read3dmStartSection(&version, comments) || !archive.Read3dmProperties(properties) ||
        !archive.Read3dmSettings(settings) || !archive.BeginRead3dmBitmapTable() || !archive.EndRead3dmBitmapTable())
        return KRT_ERR_MODEL_FILE;
    status = readMaterials(archive);
    if (status == KRT_OK) status = readLayers(archive, layers);
    if (status != KRT_OK) return status;
    if (!archive.BeginRead3dmGroupTable() || !archive.EndRead3dmGroupTable() || !archive.BeginRead3dmLightTable() ||
        !archive.EndRead3dmLightTable())
        return KRT_ERR_MODEL_FILE;
    status = readObjects(archive, objects, attributes);
    // A file cut after its object table has lost its end chunk: it is refused as any other cut file.
    if (status == KRT_OK && !archive.Read3dmEndMark()) status = KRT_ERR_MODEL_FILE;
    return status;
}

// Null means that the object has no attributes, as with a missing or shorter array; callers then
// add no colour record. The index must not be negative.
const ON_3dmObjectAttributes* attributesAt(PtrArray* attributes, int index)
{
    if (!attributes || index >= attributes->count) return nullptr;
    return static_cast<const ON_3dmObjectAttributes*>(attributes->slots[index]);
}

int countObjects(PtrArray* objects, bool (*kind)(const ON_Object*))
{
    if (!objects) return 0;
    int count = 0;
    for (int i = 0; i < objects->count; ++i)
        if (kind(static_cast<const ON_Object*>(objects->slots[i]))) ++count;
    return count;
}

// Adds the same attributes `count` times, once for each face made from one brep, and stops at the
// first failure.
int addColorRecords(const ON_3dmObjectAttributes* attributes, PtrArray* colours, int count)
{
    int status = KRT_OK;
    for (int i = 0; i < count && status == KRT_OK; ++i) status = ONCONVAddObjectColorRecord(attributes, colours);
    return status;
}

} // namespace

// Objects and attributes are appended to what the arrays already hold, whereas `layers` is cleared
// once the layer table is reached. A failure does not take back what was read before it, so the
// caller has to dispose of the arrays' contents either way.
int ONCONVLoadModelFile(int /*flags*/, const wchar_t* fileName, PtrArray* objects, PtrArray* attributes,
                        PtrArray* layers, int* out)
{
    if (out) *out = -1;
    if (!objects || !attributes || !layers) return KRT_ERR_ARG;
    // Created after the argument check, so a refused call shows no bar; it outlives the file and
    // goes last on every return.
    ProgressFrame frame(L"Loading File", 100);
    std::FILE* file = ON::OpenFile(fileName, L"rb ");
    if (!file) return KRT_ERR_NOFILE;
    int status = KRT_OK;
    {
        // The archive only borrows the file: it is released before the file closes.
        ON_BinaryFile archive(ON::read, file);
        status = readModel(archive, objects, attributes, layers);
    }
    ON::CloseFile(file);
    return status;
}

// After this, colours taken from a layer come out as the unset grey and ONCONVObjectMaterial gives
// the default material with index -1; an object's own colour is still found.
void ONCONVClearModelTables()
{
    loadedMaterials().clear();
    loadedLayers().clear();
}

// Converts breps and meshes as `flags` selects and passes over everything else. Colour records
// follow the geometry and not the objects: a brep that yields 6 faces adds 6, a mesh adds 1.
// Whatever the part took before a failure stays in it.
int ONCONVCreatePartFromObjects(int flags, const wchar_t* meshName, PtrArray* objects, PtrArray* attributes,
                                PtrArray* colours, PartGeom* part)
{
    if (!part) return KRT_ERR_ARG;
    const int count = objects ? objects->count : 0;
    ProgressFrame frame(L"Creating Objects", count);
    int status = KRT_OK;
    for (int i = 0; i < count && status == KRT_OK; ++i) {
        status = ProgressFrame::Step();
        if (status != KRT_OK) break;
        auto* object = static_cast<ON_Object*>(objects->slots[i]);
        const ON_3dmObjectAttributes* own = attributesAt(attributes, i);
        const bool records = own && colours;
        if ((flags & MODEL_PART_BREPS) && ON_Brep::Cast(object)) {
            ON_Brep* brep = ON_Brep::Cast(object);
            // Works on the caller's brep in place, which is why the object is not const here.
            brep->Standardize();
            // Created for the first brep that needs it and shared by the later ones.
            if (!part->nlibStack) status = PARTCreateNlibStack(part);
            Ring* breps = nullptr;
            Ring* faces = nullptr;
            if (status == KRT_OK) status = ONCONVAddBrep(brep, own, &breps, &faces, part->nlibStack);
            // Counted before PARTAddFaces gets the rings, since it may take them over and leave
            // nothing to count.
            const int made = faces ? LSTCount(faces) : 0;
            if (status == KRT_OK) status = PARTAddFaces(&breps, &faces, part);
            // Rings the part did not take: the breps with their faces are freed, the face ring only borrows them.
            NLIBFreeBrepList(&breps);
            LSTDestroy(&faces);
            if (status == KRT_OK && records) status = addColorRecords(own, colours, made);
        } else if ((flags & MODEL_PART_BREPS) && ON_Surface::Cast(object)) {
            // A bare surface gives neither geometry nor a colour record.
            continue;
        } else if ((flags & MODEL_PART_MESHES) && ON_Mesh::Cast(object)) {
            Mesh* mesh = nullptr;
            status = ONCONVMeshFromONMesh(meshName, ON_Mesh::Cast(object), &mesh);
            if (status == KRT_OK) status = PARTAddMesh(mesh, part);
            // The mesh is freed here only when the conversion or the part failed; a colour record
            // failing below leaves it with the part.
            if (status != KRT_OK) MESHFree(&mesh);
            if (status == KRT_OK && records) status = ONCONVAddObjectColorRecord(own, colours);
        }
    }
    return status;
}

int ONCONVCreateCurvesFromObjects(PtrArray* objects, PtrArray* attributes, PtrArray* colours, GeomObj* geometry)
{
    if (!geometry) return KRT_ERR_ARG;
    const int count = objects ? objects->count : 0;
    ProgressFrame frame(L"Faceting Curves", count);
    int status = KRT_OK;
    for (int i = 0; i < count && status == KRT_OK; ++i) {
        status = ProgressFrame::Step();
        if (status != KRT_OK) break;
        const auto* object = static_cast<const ON_Object*>(objects->slots[i]);
        const bool curve = ON_Curve::Cast(object) != nullptr, point = ON_Point::Cast(object) != nullptr;
        if (!curve && !point) continue;
        // Waits for the first curve or point, so a list without either leaves the geometry
        // untouched.
        if (!geometry->stack) status = GEOMOBJCreateNurbs(geometry);
        if (status != KRT_OK) break;
        // Tested before the general case, because a polycurve is an ON_Curve as well and would be
        // taken there.
        if (const ON_PolyCurve* polyCurve = ON_PolyCurve::Cast(object))
            status = ONCONVAddPolyCurve(polyCurve, &geometry->curves, geometry->stack);
        else if (curve)
            status = ONCONVAddCurve(ON_Curve::Cast(object), &geometry->curves, geometry->stack);
        else
            status = ONCONVAddPoint(ON_Point::Cast(object), &geometry->curves, geometry->stack);
        const ON_3dmObjectAttributes* own = attributesAt(attributes, i);
        // One record for each converted object, a polycurve included.
        if (status == KRT_OK && own && colours) status = ONCONVAddObjectColorRecord(own, colours);
    }
    return status;
}

// Bare surfaces count too, although ONCONVCreatePartFromObjects passes over them: 2 breps and 1
// surface give 3.
int ONCONVCountSurfaces(PtrArray* objects)
{
    return countObjects(objects, [](const ON_Object* o) { return ON_Brep::Cast(o) || ON_Surface::Cast(o); });
}

// A polycurve counts once; points are left out, though ONCONVCreateCurvesFromObjects converts
// them.
int ONCONVCountCurves(PtrArray* objects)
{
    return countObjects(objects, [](const ON_Object* o) { return ON_Curve::Cast(o) != nullptr; });
}

int ONCONVCountMeshes(PtrArray* objects)
{
    return countObjects(objects, [](const ON_Object* o) { return ON_Mesh::Cast(o) != nullptr; });
}

// Starts from the unset colour and lets the attributes' colour source replace it, so whatever
// finds nothing ends at the grey fallback. Layer colours come from the table, where black has not
// been replaced.
ON_Color ONCONVObjectColor(const ON_3dmObjectAttributes* attributes)
{
    ON_Color colour(ON_Color::UnsetColor);
    if (attributes) {
        const std::vector<ON_Layer>& layers = loadedLayers();
        switch (attributes->ColorSource()) {
        case ON_3dmObjectAttributes::color_from_layer:
            if (attributes->m_layer_index >= 0 && attributes->m_layer_index < static_cast<int>(layers.size()))
                colour = layers[static_cast<std::size_t>(attributes->m_layer_index)].Color();
            break;
        case ON_3dmObjectAttributes::color_from_object: colour = ON_Color(attributes->m_color); break;
        case ON_3dmObjectAttributes::color_from_material: {
            ON_Material material;
            // Without a usable material this fills in the default one, so the result is then that
            // material's diffuse colour.
            ONCONVObjectMaterial(attributes, &material);
            colour = material.Diffuse();
            break;
        }
        }
    }
    // Reached with no attributes, a layer index outside the table, a source not handled above, or
    // a stored colour that is itself unset.
    if (colour.IsUnset()) colour.SetRGB(kUnsetGrey, kUnsetGrey, kUnsetGrey);
    return colour;
}

void ONCONVObjectMaterial(const ON_3dmObjectAttributes* attributes, ON_Material* material)
{
    if (!material) return;
    // Stays -1 for missing attributes, a layer outside the table or any other material source,
    // which selects the default material below.
    int index = -1;
    if (attributes) {
        const std::vector<ON_Layer>& layers = loadedLayers();
        const int layer = attributes->m_layer_index;
        if (attributes->MaterialSource() == ON_3dmObjectAttributes::material_from_layer) {
            if (layer >= 0 && layer < static_cast<int>(layers.size()))
                index = layers[static_cast<std::size_t>(layer)].RenderMaterialIndex();
        } else if (attributes->MaterialSource() == ON_3dmObjectAttributes::material_from_object) {
            index = attributes->m_material_index;
        }
    }
    const std::vector<ON_Material>& materials = loadedMaterials();
    // The index comes from the file and is checked against the table: with 3 materials, 2 is
    // accepted while 3 and -1 give the default.
    if (index < 0 || index >= static_cast<int>(materials.size())) {
        material->Default();
        material->SetMaterialIndex(-1);
        return;
    }
    *material = materials[static_cast<std::size_t>(index)];
    // Replaces the index stored in the copied material by its table position, so the caller can
    // rely on it.
    material->SetMaterialIndex(index);
}

void ONCONVSetMaterialColor(ON_Color colour, FaceMaterial* material)
{
    if (!material) return;
    // Channels are widened without scaling: 200 stays 200 on the 0 to 255 range. Alpha is dropped.
    material->colour.red = static_cast<uint16_t>(colour.Red());
    material->colour.green = static_cast<uint16_t>(colour.Green());
    material->colour.blue = static_cast<uint16_t>(colour.Blue());
}

// Records the object's own colour even when its colour comes from the layer; colorFromLayer and
// layerIndex let the reader decide which to use, whereas ONCONVObjectColor resolves the source
// itself.
int ONCONVAddObjectColorRecord(const ON_3dmObjectAttributes* attributes, PtrArray* colours)
{
    if (!attributes || !colours) return KRT_ERR_ARG;
    auto* record = static_cast<ObjectColorRecord*>(std::calloc(1, sizeof(ObjectColorRecord)));
    if (!record) return KRT_ERR_NOMEM;
    const ON_Color own(attributes->m_color);
    record->red = static_cast<int16_t>(own.Red());
    record->green = static_cast<int16_t>(own.Green());
    record->blue = static_cast<int16_t>(own.Blue());
    record->layerIndex = attributes->m_layer_index;
    copyName(attributes->m_name, record->name, OBJECT_COLOR_NAME_UNITS);
    record->colorFromLayer = attributes->ColorSource() == ON_3dmObjectAttributes::color_from_layer ? 1 : 0;
    if (ARRPtrAppend(record, colours) != KRT_OK) {
        std::free(record);
        return KRT_ERR_NOMEM;
    }
    return KRT_OK;
}

// Fills `face` from the first host face lying on the given surface and lists it in the brep. An
// object that is no brep, or a surface no face uses, gives KRT_OK with `face` unchanged.
int ONCONVAddBrepFace(const ON_Object* object, const ON_3dmObjectAttributes* attributes, NlibBrep* brep,
                      int surfaceIndex, NlibFace* face)
{
    const ON_Brep* host = ON_Brep::Cast(object);
    // Tested before the other arguments, so an object of another kind succeeds even with a null
    // brep or face.
    if (!host) return KRT_OK;
    if (!brep || !face) return KRT_ERR_ARG;
    for (std::size_t i = 0; i < host->m_F.size(); ++i) {
        if (host->m_F[i].m_si != surfaceIndex) continue;
        const int index = static_cast<int>(i);
        int status = ONCONVFaceLoops(&host->m_F[i], index, brep, face);
        if (status != KRT_OK) return status;
        face->untrimmed = host->FaceIsSurface(index) ? 1 : 0;
        ONCONVSetMaterialColor(ONCONVObjectColor(attributes), &face->material);
        // The ring holds pointers, hence the pointer size here and the address of `face` below.
        // When creating or appending fails, the face is filled but not listed.
        if (!brep->faces) status = LSTCreate(sizeof(NlibFace*), &brep->faces);
        if (status == KRT_OK) status = LSTAppend(brep->faces, &face);
        // Leaves after the first match; further faces on the same surface are not looked at.
        return status;
    }
    return KRT_OK;
}
