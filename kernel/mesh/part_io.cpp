// Binary part records: a header, then the part's meshes in the form the
// file version picks.

#include <cstdlib>
#include <cwchar>

#include "kernel/curves/nlib_records.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/utf16_field.h"
#include "kernel/mesh/mesh_io.h"

namespace {

// Fewest bytes a mesh record of each form takes: its header, and for the full forms one vertex, the list
// total, one edge and one triangle.
int64_t smallestRecord(int form)
{
    // Lower bounds used only to reject impossible mesh counts: 374 bytes for V25 and 362 for V254.
    // An unlisted form gives 0, which leaves only the header to be checked.
    switch (form) {
    case MESH_FORM_CURRENT: return 270;
    case MESH_FORM_V25: return 274 + 32 + 4 + 24 + 40;
    case MESH_FORM_V254: return 274 + 20 + 4 + 24 + 40;
    default: return 0;
    }
}

int writeInt(FioHandle handle, int32_t value)
{
    return FIOWrite(&value, sizeof value, 1, handle) == 1 ? KRT_OK : KRT_ERR_WRITE;
}

int readInt(FioHandle handle, int32_t* value)
{
    return FIORead(value, sizeof *value, 1, handle) == 1 ? KRT_OK : KRT_ERR_READ;
}

int meshCount(const PartGeom* part) { return PARTCountMeshes(part); }

// Name, units and type.
int writeHeaderTail(FioHandle handle, const PartGeom* part)
{
    // The name is stored as a fixed number of 16-bit units whatever the size of wchar_t, so the
    // header length does not vary with the name.
    uint16_t field[MESHIO_NAME_UNITS];
    U16EncodeField(part->name, PART_NAME_UNITS, field, MESHIO_NAME_UNITS);
    int status =
        FIOWrite(field, sizeof field[0], MESHIO_NAME_UNITS, handle) == MESHIO_NAME_UNITS ? KRT_OK : KRT_ERR_WRITE;
    if (status == KRT_OK) status = writeInt(handle, part->units);
    if (status == KRT_OK) status = writeInt(handle, part->type);
    return status;
}

int writeMeshes(int form, FioHandle handle, const PartGeom* part)
{
    int status = KRT_OK;
    NLIBForEachSlot<Mesh>(part->meshes, [&](Mesh*& mesh) {
        // The slot walk has no early exit, so after a failure the remaining meshes are skipped
        // here and the first error survives.
        if (status != KRT_OK) return;
        switch (form) {
        case MESH_FORM_CURRENT: status = MESHIOWriteMesh(handle, mesh); break;
        case MESH_FORM_V254: status = MESHIOWriteMeshV254(handle, mesh); break;
        case MESH_FORM_V25: status = MESHIOWriteMeshV25(handle, mesh); break;
        default: break;
        }
    });
    return status;
}

int writePart(int form, bool alwaysHeader, FioHandle handle, const PartGeom* part)
{
    const int32_t count = meshCount(part);
    // Refused before the first write; otherwise the count would announce meshes that no form can
    // write.
    if (count > 0 && form == MESH_FORM_NONE) return KRT_ERR_ARG;
    int status = writeInt(handle, count);
    // Without alwaysHeader an empty part is just its zero count, so it has to be read back with
    // endsWhenEmpty set.
    if (status != KRT_OK || !part || (count == 0 && !alwaysHeader)) return status;
    status = writeHeaderTail(handle, part);
    if (status == KRT_OK) status = writeMeshes(form, handle, part);
    return status;
}

int readMesh(int form, FioHandle handle, Mesh** mesh)
{
    *mesh = nullptr;
    switch (form) {
    case MESH_FORM_CURRENT: return MESHIOReadMesh(handle, mesh);
    case MESH_FORM_V254: return MESHIOReadMeshV254(handle, mesh);
    case MESH_FORM_V25: return MESHIOReadMeshV25(handle, mesh);
    // Success with a null mesh, which PARTAddMesh accepts as nothing to add.
    default: return KRT_OK;
    }
}

int readPart(int form, bool endsWhenEmpty, FioHandle handle, PartGeom** out)
{
    if (!out) return KRT_ERR_ARG;
    int32_t count = 0;
    int status = readInt(handle, &count);
    if (status != KRT_OK) return status;
    if (count < 0) return KRT_ERR_READ;
    // Success without a part: *out is not written, so the caller must set it to null first to tell
    // this case apart.
    if (count == 0 && endsWhenEmpty) return KRT_OK;
    int64_t remaining = 0;
    // Stops a corrupt count before anything is allocated. The 4 bytes taken off are the count
    // already read. In the current form 1000 meshes need at least 270,000 bytes after the header;
    // the product is 64-bit, so no count overflows it. When the remaining size cannot be found,
    // the check is skipped.
    if (FIORemaining(handle, &remaining) == KRT_OK &&
        PARTIO_HEADER_BYTES - 4 + smallestRecord(form) * count > remaining)
        return KRT_ERR_READ;
    uint16_t field[MESHIO_NAME_UNITS];
    int32_t units = 0, type = 0;
    // The whole header is read before the part is created, so these early returns have nothing to
    // free.
    if (FIORead(field, sizeof field[0], MESHIO_NAME_UNITS, handle) != MESHIO_NAME_UNITS) return KRT_ERR_READ;
    if ((status = readInt(handle, &units)) != KRT_OK || (status = readInt(handle, &type)) != KRT_OK) return status;
    PartGeom* part = nullptr;
    if ((status = PARTCreate(units, type, &part)) != KRT_OK) return status;
    U16DecodeField(field, MESHIO_NAME_UNITS, part->name, PART_NAME_UNITS);
    // Where the version reads no mesh form the records are not there: nothing to walk.
    const int32_t records = form == MESH_FORM_NONE ? 0 : count;
    for (int32_t k = 0; k < records && status == KRT_OK; ++k) {
        Mesh* mesh = nullptr;
        status = readMesh(form, handle, &mesh);
        if (status == KRT_OK) status = PARTAddMesh(mesh, part);
        // A mesh that failed to load or to be appended was not taken over by the part, so it is
        // released here.
        if (status != KRT_OK) MESHFree(&mesh);
    }
    // All or nothing: meshes already added go with the part, and *out keeps its former value.
    if (status != KRT_OK) {
        PARTFree(&part);
        return status;
    }
    // The name was filled in directly, without renewing the stamp, so a last stamp covers the
    // completed part.
    part->stamp = KRTNextId();
    *out = part;
    return KRT_OK;
}

} // namespace

int PARTWriteGeomFile(double version, FioHandle handle, const PartGeom* part)
{
    return writePart(MESHIOFormOf(version, 0), false, handle, part);
}

int PARTReadGeomFile(double version, FioHandle handle, PartGeom** out)
{
    return readPart(MESHIOFormOf(version, 1), true, handle, out);
}

int PARTWriteGeomFileV25(FioHandle handle, const PartGeom* part)
{
    // The header is written even for an empty part; the V25 reader matches this by reading on
    // after a zero count.
    return writePart(MESH_FORM_V25, true, handle, part);
}

int PARTReadGeomFileV25(FioHandle handle, PartGeom** out) { return readPart(MESH_FORM_V25, false, handle, out); }

int PARTWriteGeomHeader(FioHandle handle, const PartGeom* part)
{
    // A null part is refused here, whereas writePart records it as a zero count.
    if (!part) return KRT_ERR_ARG;
    const int status = writeInt(handle, meshCount(part));
    return status == KRT_OK ? writeHeaderTail(handle, part) : status;
}

int PARTPatchMeshCount(FioHandle handle, int32_t value)
{
    // The count is overwritten at offset 0, so this suits only a file that begins with the part
    // record. The current position is kept so that writing can continue where it stopped.
    const int position = FIOTell(handle);
    if (position < 0 || FIOSeek(handle, 0, 0) != 0) return KRT_ERR_WRITE;
    const int status = writeInt(handle, value);
    if (status != KRT_OK) return status;
    return FIOSeek(handle, position, 0) == 0 ? KRT_OK : KRT_ERR_WRITE;
}
