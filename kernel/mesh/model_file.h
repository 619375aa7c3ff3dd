#pragma once
// Model files (the geometry library's archive layout, as this system writes
// them) loaded without the host document: materials, layers, objects and
// their attributes, then parts from the breps and meshes and curve records
// from the curves and points, with one colour record per face, mesh, curve or
// point made. Only files in our own layout are read, never the host's own.
//
// Loaded-model tables: the last load's materials and layers, in file order,
// held for the whole process; the colour and material resolution reads them.
//
// Records handed out (LoadedLayerRecord, ObjectColorRecord) are allocated
// with calloc: the caller frees them with free. Objects and attributes go to
// the caller's arrays and are released with ONCONVFreeObjectsArray and
// ONCONVFreeAttributesArray (kernel/foundation/host_units.h).
//
// Progress: each call runs as one operation with the status-bar progress bar;
// an abort stops it with KRT_ERR_ABORTED, what was made so far staying with
// the caller.

#include <cstdint>

#include "kernel/contours/geomobj.h"
#include "kernel/curves/nlib_records.h"
#include "kernel/foundation/array.h"
#include "kernel/mesh/part.h"
#include "platform/opennurbs/ON_Color.h"

class ON_3dmObjectAttributes;
class ON_Material;
class ON_Object;

// Wide units of the records' names, the terminator included.
constexpr int LOADED_LAYER_NAME_UNITS = 254;
constexpr int OBJECT_COLOR_NAME_UNITS = 508;

// Selection bits of the part build.
enum ModelPartSelection : int {
    MODEL_PART_MESHES = 1,
    MODEL_PART_BREPS = 2,
};

// One per layer read.
struct LoadedLayerRecord {
    wchar_t name[LOADED_LAYER_NAME_UNITS]; // zero-terminated, cut to 253 characters
    int16_t red, green, blue;              // the layer colour; a black layer is recorded as 192, 192, 192
    int32_t visible;                       // 1 when the layer is visible
    int32_t index;                         // position of the layer in the file
};

// One per face, mesh, curve or point made.
struct ObjectColorRecord {
    int16_t red, green, blue;              // the object's own colour from its attributes
    int32_t layerIndex;                    // from the attributes
    wchar_t name[OBJECT_COLOR_NAME_UNITS]; // the object's name, zero-terminated, cut to 507 characters
    int32_t colorFromLayer;                // 1 when the attributes take the colour from the layer
};

// ---- Loading ----
// Reads the file's start section, properties and settings, its material and layer tables into the loaded-model
// tables (each layer also as a LoadedLayerRecord appended to `layers`, whose slots are cleared first) and its
// points, curves, surfaces, breps and meshes with their attributes into `objects` and `attributes` at one
// index. An unreadable material or layer entry becomes a default one at its position; objects of other kinds and
// classes are passed over. The flags do not change the reading. *out is set to -1. 0; KRT_ERR_ARG for a missing
// array; KRT_ERR_NOFILE when the file cannot be opened; KRT_ERR_MODEL_FILE when a section or table cannot be read
// (cut, damaged, or a count or length past its end) or its end chunk is missing or cut (a file cut after its
// objects); KRT_ERR_NOMEM when an append fails (the load stops); KRT_ERR_ABORTED. What was appended before a
// failure stays with the caller; the file is always closed.
int ONCONVLoadModelFile(int flags, const wchar_t* fileName, PtrArray* objects, PtrArray* attributes, PtrArray* layers,
                        int* out);
// Empties both loaded-model tables.
void ONCONVClearModelTables();

// ---- Building ----
// For each object in order, with the attributes at its index (none past their end): with MODEL_PART_BREPS a brep
// is standardised, converted on the part's NLib stack (made when missing) and handed to the part with one colour
// record per face; a surface that is no brep gives nothing; otherwise with MODEL_PART_MESHES a mesh becomes a
// kernel mesh named meshName in the part with one colour record. Records are made only when `attributes` and
// `colours` are given. 0; KRT_ERR_ARG without a part; the first failing conversion's status (a mesh not handed
// to the part is freed); KRT_ERR_ABORTED.
int ONCONVCreatePartFromObjects(int flags, const wchar_t* meshName, PtrArray* objects, PtrArray* attributes,
                                PtrArray* colours, PartGeom* part);
// Poly-curves, other curves and points into the geometry object's curve records on its NLib stack (made when
// missing), one colour record per object that has attributes. 0; KRT_ERR_ARG without an object; the first
// failing conversion's status; KRT_ERR_ABORTED.
int ONCONVCreateCurvesFromObjects(PtrArray* objects, PtrArray* attributes, PtrArray* colours, GeomObj* geometry);

// ---- Counting ----
// Breps and surfaces among the objects; 0 for no array.
int ONCONVCountSurfaces(PtrArray* objects);
// Curves among the objects; 0 for no array.
int ONCONVCountCurves(PtrArray* objects);
// Meshes among the objects; 0 for no array.
int ONCONVCountMeshes(PtrArray* objects);

// ---- Colours and materials ----
// The display colour: from the layer (when its index is in the loaded layer table), the object, or the diffuse
// colour of its render material; 128, 128, 128 when none applies or there are no attributes.
ON_Color ONCONVObjectColor(const ON_3dmObjectAttributes* attributes);
// Fills the render material: a copy of the loaded table's entry (from the layer's render material or the
// object's own index) with its index set; a default material of index -1 when the index is outside the table.
void ONCONVObjectMaterial(const ON_3dmObjectAttributes* attributes, ON_Material* material);
// Copies red, green and blue into the material's colour; nothing for no material.
void ONCONVSetMaterialColor(ON_Color colour, FaceMaterial* material);
// Appends a new record filled from the attributes; 0; KRT_ERR_ARG for missing attributes or list;
// KRT_ERR_NOMEM (nothing appended, nothing left allocated).
int ONCONVAddObjectColorRecord(const ON_3dmObjectAttributes* attributes, PtrArray* colours);
// For a brep: builds the face (loops, untrimmed flag, material colour from ONCONVObjectColor) from the first brep
// face on the surface index and appends it to the record's faces (made when missing), which then own it; 0 for
// an object that is no brep or no face on that surface; KRT_ERR_ARG for a missing record or face; the face
// build's status; KRT_ERR_NOMEM.
int ONCONVAddBrepFace(const ON_Object* object, const ON_3dmObjectAttributes* attributes, NlibBrep* brep,
                      int surfaceIndex, NlibFace* face);
