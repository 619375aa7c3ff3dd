// The model file's sections and tables on the archive (layout in ON_BinaryArchive.h).

#include <memory>
#include <string>

#include "platform/opennurbs/ON_BinaryArchive.h"
#include "platform/opennurbs/ON_Brep.h"
#include "platform/opennurbs/ON_ClassId.h"
#include "platform/opennurbs/ON_Curve.h"
#include "platform/opennurbs/ON_Material.h"
#include "platform/opennurbs/ON_Mesh.h"
#include "platform/opennurbs/ON_Point.h"
#include "platform/opennurbs/ON_Surface.h"

namespace {

// Versions 3 and 4 are the only ones written or accepted. The start section compares with each
// bound by name, so a wider range needs those tests changed as well.
constexpr int kStartVersionLow = 3;
constexpr int kStartVersionHigh = 4;
constexpr int kMaxMeshQuads = 1024;
// The flag shares one word with the color source, which must therefore stay below 0x100. A color
// source of 1 is stored as 0x101, and the flag tells the reader that two material ints follow.
constexpr int kMaterialsFollow = 0x100; // in the attributes' source word
constexpr std::size_t kLayerEntryBytes = 36;
constexpr std::size_t kObjectEntryBytes = 8;

// Position of a section in the file's order; -1 for a typecode that is no section.
int SectionRank(unsigned int typecode)
{
    // Ranks run from 0 for the start section to 10 for the end mark. Find3dmSection compares them
    // to tell whether it has gone past a section, so the array must match the order in which files
    // are written.
    static constexpr unsigned int order[] = {
        ON_3dm_start,          ON_3dm_properties,  ON_3dm_settings,    ON_3dm_bitmap_table,
        ON_3dm_material_table, ON_3dm_layer_table, ON_3dm_group_table, ON_3dm_light_table,
        ON_3dm_object_table,   ON_3dm_plugin,      ON_3dm_end};
    for (int i = 0; i < static_cast<int>(sizeof(order) / sizeof(order[0])); ++i)
        if (order[i] == typecode) return i;
    // Being below every rank, -1 makes Find3dmSection step over an unknown chunk instead of taking
    // it as proof that the wanted section is absent.
    return -1;
}

// Tables a file may lack: BeginRead3dmTable treats a missing one as an empty table, while a
// missing layer or object table makes it fail.
bool OptionalTable(unsigned int typecode)
{
    return typecode == ON_3dm_bitmap_table || typecode == ON_3dm_material_table || typecode == ON_3dm_group_table ||
           typecode == ON_3dm_light_table;
}

// The object_type bits of a geometry class; 0 for a class of no kind.
unsigned int ObjectTypeOf(const ON_ClassId* id)
{
    // The first base class that fits decides. A result of 0 matches no filter bit, so
    // Read3dmObject makes objects of such a class only for ON::any_object.
    if (id->IsDerivedFrom(&ON_Point::m_ON_Point_class_id)) return ON::point_object;
    if (id->IsDerivedFrom(&ON_Curve::m_ON_Curve_class_id)) return ON::curve_object;
    if (id->IsDerivedFrom(&ON_Surface::m_ON_Surface_class_id)) return ON::surface_object;
    if (id->IsDerivedFrom(&ON_Brep::m_ON_Brep_class_id)) return ON::brep_object;
    if (id->IsDerivedFrom(&ON_Mesh::m_ON_Mesh_class_id)) return ON::mesh_object;
    return 0;
}

} // namespace

// Opens the next chunk to learn its typecode and length, then undoes that. The chunk entry is
// dropped rather than ended, because ending it would move past the body, and the position returns
// to the chunk's start.
bool ON_BinaryArchive::PeekAt3dmChunkType(unsigned int* typecode, int* length)
{
    const std::uint64_t start = m_position;
    if (!BeginRead3dmChunk(typecode, length)) return false;
    m_chunks.pop_back();
    m_position = start;
    return true;
}

// Moves forward until the wanted section is next and leaves its chunk unopened for the caller. The
// search does not go back, so sections must be asked for in file order. False means that a chunk
// could not be read; a missing section gives true with absent set.
bool ON_BinaryArchive::Find3dmSection(unsigned int typecode, bool* absent)
{
    *absent = false;
    const int wanted = SectionRank(typecode);
    for (;;) {
        if (BytesRemaining() == 0) {
            *absent = true;
            return true;
        }
        unsigned int found = 0;
        int length = 0;
        if (!PeekAt3dmChunkType(&found, &length)) return false;
        if (found == typecode) return true;
        // A later section proves the wanted one missing and stays unread for the next search. When
        // the light table (rank 7) is wanted, an object table (rank 8) ends the search, while a
        // group table (rank 6) is passed over.
        if (SectionRank(found) > wanted) {
            *absent = true;
            return true;
        }
        // An unknown chunk, or a section out of its place: passed over.
        if (!BeginRead3dmChunk(&found, &length) || !EndRead3dmChunk()) return false;
    }
}

// ---- Sections ----

bool ON_BinaryArchive::Write3dmStartSection(int version, const wchar_t* comments)
{
    if (version != kStartVersionLow && version != kStartVersionHigh) return false;
    if (!BeginWrite3dmChunk(ON_3dm_start)) return false;
    const bool ok = WriteInt(version) && WriteString(comments);
    // The chunk is ended even after a failed write, so that begin and end calls stay paired. The
    // archive's version changes only once the section is complete.
    if (!EndWrite3dmChunk() || !ok) return false;
    SetArchive3dmVersion(version);
    return true;
}

bool ON_BinaryArchive::Read3dmStartSection(int* version, ON_wString& comments)
{
    unsigned int typecode = 0;
    int length = 0, stored = 0;
    std::wstring text;
    // The start section has to be the very next chunk; unlike the other sections it is not
    // searched for.
    if (!version || !BeginRead3dmChunk(&typecode, &length)) return false;
    bool ok =
        typecode == ON_3dm_start && ReadInt(&stored) && (stored == kStartVersionLow || stored == kStartVersionHigh);
    // The comments are optional: a section that ends after the version gives an empty text.
    if (ok && BytesRemaining() > 0) ok = ReadString(text);
    if (!EndRead3dmChunk() || !ok) return false;
    *version = stored;
    comments = text;
    SetArchive3dmVersion(stored);
    return true;
}

bool ON_BinaryArchive::Write3dmProperties(const ON_3dmProperties& properties)
{
    if (!BeginWrite3dmChunk(ON_3dm_properties)) return false;
    // The leading 1 is the version of this layout. Read3dmProperties takes the fields in the same
    // order, so both must change together.
    const bool ok = WriteInt(1) && WriteString(properties.m_notes.Text()) &&
                    WriteInt(properties.m_notes_visible ? 1 : 0) && WriteString(properties.m_created_by.Text()) &&
                    WriteString(properties.m_last_edited_by.Text());
    return EndWrite3dmChunk() && ok;
}

bool ON_BinaryArchive::Read3dmProperties(ON_3dmProperties& properties)
{
    bool absent = false;
    unsigned int typecode = 0;
    int length = 0, version = 0;
    if (!Find3dmSection(ON_3dm_properties, &absent) || absent || !BeginRead3dmChunk(&typecode, &length)) return false;
    // Fields are collected in a fresh object, so a section that fails midway leaves the caller's
    // properties as they were.
    ON_3dmProperties read;
    bool ok = ReadInt(&version) && version >= 0;
    // Version 0 carries no fields and gives default properties. A higher version is read like
    // version 1, and whatever it adds behind these fields is left for EndRead3dmChunk to pass
    // over.
    if (ok && version >= 1) {
        std::wstring notes, createdBy, lastEditedBy;
        int visible = 0;
        ok = ReadString(notes) && ReadInt(&visible) && ReadString(createdBy) && ReadString(lastEditedBy);
        read.m_notes = notes;
        read.m_notes_visible = visible != 0;
        read.m_created_by = createdBy;
        read.m_last_edited_by = lastEditedBy;
    }
    if (!EndRead3dmChunk() || !ok) return false;
    properties = read;
    return true;
}

bool ON_BinaryArchive::Write3dmSettings(const ON_3dmSettings& settings)
{
    const ON_3dmUnitsAndTolerances& units = settings.m_ModelUnitsAndTolerances;
    if (!BeginWrite3dmChunk(ON_3dm_settings)) return false;
    const bool ok = WriteInt(static_cast<int>(units.m_unit_system)) && WriteDouble(units.m_absolute_tolerance) &&
                    WriteDouble(units.m_angle_tolerance) && WriteDouble(units.m_relative_tolerance) &&
                    WriteInt(settings.m_RenderMeshSettings.m_grid_min_count);
    return EndWrite3dmChunk() && ok;
}

bool ON_BinaryArchive::Read3dmSettings(ON_3dmSettings& settings)
{
    bool absent = false;
    unsigned int typecode = 0;
    int length = 0, unitSystem = 0, quads = 0;
    if (!Find3dmSection(ON_3dm_settings, &absent) || absent || !BeginRead3dmChunk(&typecode, &length)) return false;
    ON_3dmUnitsAndTolerances units;
    // The unit system is checked before it is cast to the enum, and the mesh quad count must lie
    // between 1 and 1024. A value out of range fails the section and leaves the caller's settings
    // untouched.
    const bool ok = ReadInt(&unitSystem) && ReadDouble(&units.m_absolute_tolerance) &&
                    ReadDouble(&units.m_angle_tolerance) && ReadDouble(&units.m_relative_tolerance) &&
                    ReadInt(&quads) && unitSystem >= 0 && unitSystem <= static_cast<int>(ON::miles) && quads >= 1 &&
                    quads <= kMaxMeshQuads;
    if (!EndRead3dmChunk() || !ok) return false;
    units.m_unit_system = static_cast<ON::unit_system>(unitSystem);
    settings.m_ModelUnitsAndTolerances = units;
    // This is the only render mesh value in the file; the other render mesh settings keep what the
    // caller passed in.
    settings.m_RenderMeshSettings.m_grid_min_count = quads;
    return true;
}

bool ON_BinaryArchive::Write3dmEndMark() { return BeginWrite3dmChunk(ON_3dm_end) && EndWrite3dmChunk(); }

bool ON_BinaryArchive::Read3dmEndMark()
{
    bool absent = false;
    unsigned int typecode = 0;
    int length = 0;
    if (!Find3dmSection(ON_3dm_end, &absent) || absent || !BeginRead3dmChunk(&typecode, &length)) return false;
    // An end mark must have an empty body. The chunk is ended before the length is tested, so a
    // wrong length does not leave it open.
    return EndRead3dmChunk() && length == 0;
}

// ---- Tables ----

bool ON_BinaryArchive::BeginWrite3dmTable(unsigned int typecode)
{
    // A typecode of 0 means that no table is open. Tables cannot nest, because m_table holds the
    // state of one table at a time.
    if (m_table.typecode != 0 || !BeginWrite3dmChunk(typecode)) return false;
    m_table = ModelTable();
    m_table.typecode = typecode;
    return true;
}

bool ON_BinaryArchive::EndWrite3dmTable(unsigned int typecode)
{
    if (m_table.typecode != typecode) return false;
    m_table = ModelTable();
    return EndWrite3dmChunk();
}

bool ON_BinaryArchive::BeginRead3dmTable(unsigned int typecode)
{
    bool absent = false;
    unsigned int found = 0;
    int length = 0;
    if (m_table.typecode != 0 || !Find3dmSection(typecode, &absent)) return false;
    // A missing optional table is still opened, with absent set and no chunk begun. The caller can
    // make the usual begin and end calls, and Read3dmMaterial just reports no entries.
    if (absent && !OptionalTable(typecode)) return false;
    if (!absent && !BeginRead3dmChunk(&found, &length)) return false;
    m_table = ModelTable();
    m_table.typecode = typecode;
    m_table.absent = absent;
    return true;
}

bool ON_BinaryArchive::EndRead3dmTable(unsigned int typecode)
{
    if (m_table.typecode != typecode) return false;
    // The flags are copied out because the reset clears them. An absent table has no chunk of its
    // own to end. A damaged one still has its chunk ended before the call gives false.
    const bool absent = m_table.absent, damaged = m_table.damaged;
    m_table = ModelTable();
    if (absent) return true;
    return EndRead3dmChunk() && !damaged;
}

bool ON_BinaryArchive::BeginWrite3dmBitmapTable() { return BeginWrite3dmTable(ON_3dm_bitmap_table); }
bool ON_BinaryArchive::EndWrite3dmBitmapTable() { return EndWrite3dmTable(ON_3dm_bitmap_table); }
bool ON_BinaryArchive::BeginRead3dmBitmapTable() { return BeginRead3dmTable(ON_3dm_bitmap_table); }
bool ON_BinaryArchive::EndRead3dmBitmapTable() { return EndRead3dmTable(ON_3dm_bitmap_table); }
bool ON_BinaryArchive::BeginWrite3dmGroupTable() { return BeginWrite3dmTable(ON_3dm_group_table); }
bool ON_BinaryArchive::EndWrite3dmGroupTable() { return EndWrite3dmTable(ON_3dm_group_table); }
bool ON_BinaryArchive::BeginRead3dmGroupTable() { return BeginRead3dmTable(ON_3dm_group_table); }
bool ON_BinaryArchive::EndRead3dmGroupTable() { return EndRead3dmTable(ON_3dm_group_table); }
bool ON_BinaryArchive::BeginWrite3dmLightTable() { return BeginWrite3dmTable(ON_3dm_light_table); }
bool ON_BinaryArchive::EndWrite3dmLightTable() { return EndWrite3dmTable(ON_3dm_light_table); }
bool ON_BinaryArchive::BeginRead3dmLightTable() { return BeginRead3dmTable(ON_3dm_light_table); }
bool ON_BinaryArchive::EndRead3dmLightTable() { return EndRead3dmTable(ON_3dm_light_table); }

// ---- Materials ----

bool ON_BinaryArchive::BeginWrite3dmMaterialTable() { return BeginWrite3dmTable(ON_3dm_material_table); }

bool ON_BinaryArchive::Write3dmMaterial(const ON_Material& material)
{
    if (m_table.typecode != ON_3dm_material_table || !BeginWrite3dmChunk(ON_3dm_material)) return false;
    const bool ok = material.Write(*this);
    return EndWrite3dmChunk() && ok;
}

bool ON_BinaryArchive::EndWrite3dmMaterialTable() { return EndWrite3dmTable(ON_3dm_material_table); }

bool ON_BinaryArchive::BeginRead3dmMaterialTable() { return BeginRead3dmTable(ON_3dm_material_table); }

// Gives 1 with a new material that the caller owns, 0 at the end of the table and -1 on failure.
int ON_BinaryArchive::Read3dmMaterial(ON_Material** material)
{
    if (material) *material = nullptr;
    if (!material || m_table.typecode != ON_3dm_material_table) return -1;
    for (;;) {
        // The absent flag matters here: without a chunk of its own, the table has no bytes that
        // BytesRemaining could measure.
        if (m_table.absent || m_table.damaged || BytesRemaining() == 0) return 0;
        unsigned int typecode = 0;
        int length = 0;
        if (!BeginRead3dmChunk(&typecode, &length)) {
            // Without a chunk header the next entry cannot be found, so the table is given up:
            // later calls give 0 and the end call gives false.
            m_table.damaged = true;
            return -1;
        }
        if (typecode != ON_3dm_material) {
            EndRead3dmChunk(); // an entry of a kind this run does not know
            continue;
        }
        // The number is taken before the body is read, so a material that fails still uses it up.
        // If the second of three fails, the third keeps index 2, its place in the file. Chunks of
        // other kinds take no number.
        const int index = m_table.done++;
        auto made = std::make_unique<ON_Material>();
        const bool read = made->Read(*this);
        // The chunk is ended after a failed read too, and the table is not marked damaged, so the
        // caller may go on to the next material after -1.
        EndRead3dmChunk();
        if (!read) return -1;
        made->SetMaterialIndex(index);
        *material = made.release();
        return 1;
    }
}

bool ON_BinaryArchive::EndRead3dmMaterialTable() { return EndRead3dmTable(ON_3dm_material_table); }

// ---- Layers ----

bool ON_BinaryArchive::BeginWrite3dmLayerTable(int current_layer, int count)
{
    if (count < 0 || !BeginWrite3dmTable(ON_3dm_layer_table)) return false;
    // The count goes into the file ahead of the entries. Write3dmLayer therefore refuses a layer
    // beyond it, and EndWrite3dmLayerTable refuses to finish while layers are still owed.
    m_table.announced = count;
    return WriteInt(current_layer) && WriteInt(count);
}

bool ON_BinaryArchive::Write3dmLayer(const ON_Layer& layer)
{
    if (m_table.typecode != ON_3dm_layer_table || m_table.done >= m_table.announced) return false;
    if (!WriteString(layer.m_name.Text()) || !WriteUuid(layer.m_layer_id) ||
        !WriteInt(static_cast<int>(layer.m_color)) || !WriteInt(layer.m_bVisible ? 1 : 0) ||
        !WriteInt(layer.m_bLocked ? 1 : 0))
        return false;
    ++m_table.done;
    // The material index is held back and written behind the last layer, where the reader treats
    // it as optional. For two layers with indices 5 and -1, the table ends with 2, 5, -1.
    m_table.materials.push_back(layer.m_render_material_index);
    return true;
}

bool ON_BinaryArchive::EndWrite3dmLayerTable()
{
    if (m_table.typecode != ON_3dm_layer_table || m_table.done != m_table.announced) return false;
    bool ok = WriteInt(m_table.announced);
    for (const int index : m_table.materials) ok = ok && WriteInt(index);
    return EndWrite3dmTable(ON_3dm_layer_table) && ok;
}

// Reads the whole table at once, because a layer is complete only when the indices behind the last
// entry are known; Read3dmLayer then hands the layers out from memory. After false the table is
// already closed and must not be ended again.
bool ON_BinaryArchive::BeginRead3dmLayerTable(int* current_layer)
{
    if (!BeginRead3dmTable(ON_3dm_layer_table)) return false;
    int current = 0, count = 0;
    bool ok = ReadInt(&current) && ReadCount(&count, kLayerEntryBytes);
    std::vector<ON_Layer> layers;
    for (int i = 0; ok && i < count; ++i) {
        ON_Layer layer;
        std::wstring name;
        int color = 0, visible = 0, locked = 0;
        ok = ReadString(name) && ReadUuid(layer.m_layer_id) && ReadInt(&color) && ReadInt(&visible) &&
             ReadInt(&locked) && !name.empty();
        layer.m_name = name;
        layer.m_color = static_cast<unsigned int>(color);
        layer.m_bVisible = visible != 0;
        layer.m_bLocked = locked != 0;
        // The index is not stored: it is the layer's position in the table, starting at 0.
        layer.m_layer_index = i;
        layers.push_back(layer);
    }
    if (ok && BytesRemaining() > 0) {
        // The render material indices; files written before they were kept end here.
        int tail = 0;
        // The indices belong to the layers by position, so a tail of any other length counts as
        // damage.
        ok = ReadCount(&tail, sizeof(int)) && tail == count;
        for (int i = 0; ok && i < count; ++i)
            ok = ReadInt(&layers[static_cast<std::size_t>(i)].m_render_material_index);
    }
    if (!ok) {
        // The chunk may be only partly read at this point. Ending the table closes it and clears
        // m_table, so that another table can be opened.
        m_table.damaged = true;
        EndRead3dmTable(ON_3dm_layer_table);
        return false;
    }
    if (current_layer) *current_layer = current;
    m_table.layers = std::move(layers);
    return true;
}

int ON_BinaryArchive::Read3dmLayer(ON_Layer** layer)
{
    if (layer) *layer = nullptr;
    if (!layer || m_table.typecode != ON_3dm_layer_table) return -1;
    // Here done counts the layers handed out. The caller gets a copy of its own, which it must
    // delete.
    if (static_cast<std::size_t>(m_table.done) >= m_table.layers.size()) return 0;
    *layer = new ON_Layer(m_table.layers[static_cast<std::size_t>(m_table.done++)]);
    return 1;
}

bool ON_BinaryArchive::EndRead3dmLayerTable() { return EndRead3dmTable(ON_3dm_layer_table); }

// ---- Objects ----

bool ON_BinaryArchive::Write3dmObjectAttributes(const ON_3dmObjectAttributes& attributes)
{
    return WriteUuid(attributes.m_uuid) && WriteString(attributes.m_name.Text()) &&
           WriteInt(attributes.m_layer_index) && WriteInt(static_cast<int>(attributes.m_color)) &&
           WriteInt(static_cast<int>(attributes.m_color_source) | kMaterialsFollow) &&
           WriteInt(static_cast<int>(attributes.m_mode)) && WriteInt(static_cast<int>(attributes.m_material_source)) &&
           WriteInt(attributes.m_material_index);
}

bool ON_BinaryArchive::Read3dmObjectAttributes(ON_3dmObjectAttributes& attributes)
{
    std::wstring name;
    ON_UUID id;
    // The material values set here stand when the source word lacks kMaterialsFollow: source 0 and
    // index -1, with no further ints read.
    int layer = 0, color = 0, sourceWord = 0, mode = 0, materialSource = 0, materialIndex = -1;
    if (!ReadUuid(id) || !ReadString(name) || !ReadInt(&layer) || !ReadInt(&color) || !ReadInt(&sourceWord) ||
        !ReadInt(&mode))
        return false;
    const int source = sourceWord & ~kMaterialsFollow;
    // Both numbers are checked before the casts below turn them into enum values. The attributes
    // are filled only after every read and check has passed.
    if (source < 0 || source > ON_3dmObjectAttributes::color_from_material || mode < 0 || mode > 2) return false;
    if ((sourceWord & kMaterialsFollow) &&
        (!ReadInt(&materialSource) || !ReadInt(&materialIndex) || materialSource < 0 ||
         materialSource > ON_3dmObjectAttributes::material_from_object))
        return false;
    attributes.m_uuid = id;
    attributes.m_name = name;
    attributes.m_layer_index = layer;
    attributes.m_color = static_cast<unsigned int>(color);
    attributes.m_color_source = static_cast<ON_3dmObjectAttributes::color_source>(source);
    attributes.m_mode = static_cast<ON::object_mode>(mode);
    attributes.m_material_source = static_cast<ON_3dmObjectAttributes::material_source>(materialSource);
    attributes.m_material_index = materialIndex;
    return true;
}

bool ON_BinaryArchive::BeginWrite3dmObjectTable(int count)
{
    if (count < 0 || !BeginWrite3dmTable(ON_3dm_object_table)) return false;
    // As with layers, the announced count limits Write3dmObject and must be reached before the
    // table can be ended.
    m_table.announced = count;
    return WriteInt(count);
}

bool ON_BinaryArchive::Write3dmObject(const ON_Object& object, const ON_3dmObjectAttributes* attributes)
{
    const ON_ClassId* id = object.ClassId();
    if (m_table.typecode != ON_3dm_object_table || m_table.done >= m_table.announced || !id) return false;
    // Default attributes are written for a null pointer, so the entry keeps the same layout either
    // way.
    const ON_3dmObjectAttributes plain;
    if (!BeginWrite3dmChunk(ON_3dm_object)) return false;
    // The geometry's class id comes before the geometry chunk, so the reader can turn an object
    // down by class without parsing its geometry. The id in front is a default one that
    // Read3dmObject reads but does not use.
    bool ok =
        WriteUuid(ON_UUID()) && Write3dmObjectAttributes(attributes ? *attributes : plain) && WriteUuid(id->Uuid());
    ok = ok && BeginWrite3dmChunk(ON_3dm_geometry) && object.Write(*this);
    ok = EndWrite3dmChunk() && ok;
    ok = ok && BeginWrite3dmChunk(ON_3dm_object_data);
    ok = EndWrite3dmChunk() && ok;
    ok = ok && WriteInt(0); // no user data
    ok = EndWrite3dmChunk() && ok;
    if (ok) ++m_table.done;
    return ok;
}

bool ON_BinaryArchive::EndWrite3dmObjectTable()
{
    if (m_table.typecode != ON_3dm_object_table || m_table.done != m_table.announced) return false;
    return EndWrite3dmTable(ON_3dm_object_table);
}

bool ON_BinaryArchive::BeginRead3dmObjectTable()
{
    if (!BeginRead3dmTable(ON_3dm_object_table)) return false;
    int count = 0;
    if (!ReadCount(&count, kObjectEntryBytes)) {
        m_table.damaged = true;
        EndRead3dmTable(ON_3dm_object_table);
        return false;
    }
    m_table.announced = count;
    return true;
}

// Gives 1 with an object that the caller owns, 2 for an object passed over, 0 at the end and -1 on
// damage. Unlike a failed material, a damaged object ends the table, and later calls give 0.
int ON_BinaryArchive::Read3dmObject(ON_Object** object, ON_3dmObjectAttributes* attributes, unsigned int filter)
{
    if (object) *object = nullptr;
    if (!object || m_table.typecode != ON_3dm_object_table) return -1;
    if (m_table.damaged || m_table.done >= m_table.announced) return 0;
    ++m_table.done;
    // The argument tells whether the object's own chunk is still open and has to be ended here.
    const auto damaged = [this](bool inChunk) {
        if (inChunk) EndRead3dmChunk();
        m_table.damaged = true;
        return -1;
    };
    unsigned int typecode = 0;
    int length = 0;
    if (!BeginRead3dmChunk(&typecode, &length)) return damaged(false);
    if (typecode != ON_3dm_object) return damaged(true);
    ON_UUID objectClass, geometryClass;
    ON_3dmObjectAttributes read;
    if (!ReadUuid(objectClass) || !Read3dmObjectAttributes(read) || !ReadUuid(geometryClass)) return damaged(true);
    const ON_ClassId* id = ON_ClassId::ClassId(geometryClass);
    const bool wanted = id && (filter == ON::any_object || (ObjectTypeOf(id) & filter) != 0);
    std::unique_ptr<ON_Object> made(wanted ? id->Create() : nullptr);
    // An object of an unknown class, or one the filter excludes, is skipped by ending its chunk,
    // which leaves the archive at the next object.
    if (!made) return EndRead3dmChunk() ? 2 : damaged(false);
    if (!BeginRead3dmChunk(&typecode, &length)) return damaged(true);
    if (typecode != ON_3dm_geometry || !made->Read(*this)) {
        // Two chunks are open here: this call ends the inner one, and damaged(true) ends the
        // object's.
        EndRead3dmChunk();
        return damaged(true);
    }
    // What follows the geometry (the document object's data, user data) is the host's and passed over.
    if (!EndRead3dmChunk() || !EndRead3dmChunk()) return damaged(false);
    // Set last, so the caller's attributes never hold values from an object that failed or was
    // passed over.
    if (attributes) *attributes = read;
    *object = made.release();
    return 1;
}

bool ON_BinaryArchive::EndRead3dmObjectTable() { return EndRead3dmTable(ON_3dm_object_table); }
