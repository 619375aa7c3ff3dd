// Binary mesh records in their three forms, their entries, and the file checks.
// Values go out as they lie in memory, which is the little-endian layout of
// the records on the platforms the kernel is built for.

#include "kernel/mesh/mesh_io.h"

#include <bit>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "kernel/foundation/box.h"
#include "kernel/foundation/report.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/utf16_field.h"
#include "kernel/mesh/indexed_mesh.h"
#include "kernel/mesh/mesh_finalize.h"

// Writes meshes to a stream and rebuilds them, either as a compact record of float points and
// corner index triples or as a full record that keeps the vertex, edge and triangle tables with
// their links. In the full record pointers travel as table positions, and the reader allocates its
// tables at final size first, so a position can become a pointer before the entry it names has
// been read. Parts follow in a fixed order: vertices, edge lists, edges, triangles. The compact
// reader leaves the rebuilding of the mesh to MESHCreateFromVertexTable. The helpers at the end
// test files by opening them.
static_assert(std::endian::native == std::endian::little, "the record layout is little-endian");

namespace {

// Bytes of the fixed parts of the records.
constexpr int64_t kNameBytes = 2 * MESHIO_NAME_UNITS;
// Three 8-byte coordinates, the edge list count and the flags: 24 + 4 + 4. These sizes feed the
// checks made before allocation, so they must change together with the entry readers and writers.
constexpr int64_t kVertexV25Bytes = 32;
// The same entry with 4-byte coordinates: 12 + 4 + 4.
constexpr int64_t kVertexV254Bytes = 20;
// Two ends, a triangle count and two triangle positions, then the flags: 5 * 4 + 4.
constexpr int64_t kEdgeBytes = 24;
// Three edge positions, a normal of three doubles and the flags: 12 + 24 + 4. The normal stays
// double in both full forms.
constexpr int64_t kTriangleBytes = 40;
constexpr int64_t kPointBytes = 12;
constexpr int64_t kTripleBytes = 12;

// The argument's type decides how many bytes go out, so changing the type of a field passed here
// changes the record layout.
template <typename T>
int put(FioHandle handle, const T& value)
{
    return FIOWrite(&value, sizeof value, 1, handle) == 1 ? KRT_OK : KRT_ERR_WRITE;
}

template <typename T>
int get(FioHandle handle, T* value)
{
    // One item of the full size is requested, so a value cut short by the end of the stream counts
    // as a read error.
    return FIORead(value, sizeof *value, 1, handle) == 1 ? KRT_OK : KRT_ERR_READ;
}

// The position of a record in its table, -1 for none.
template <typename T>
int32_t positionOf(const T* record, const T* table)
{
    // The subtraction is meaningful only for a record inside this table; a pointer into another
    // mesh's table would give a meaningless position.
    return record ? static_cast<int32_t>(record - table) : -1;
}

// The record at a stored position; null (and KRT_ERR_READ to the caller) outside the table.
template <typename T>
T* recordAt(int32_t position, T* table, int32_t count)
{
    return position >= 0 && position < count ? table + position : nullptr;
}

// 1 when `bytes` more bytes may lie in the stream: always when the rest cannot be told (the reads then fail).
bool streamHolds(FioHandle handle, int64_t bytes)
{
    int64_t remaining = 0;
    return FIORemaining(handle, &remaining) != KRT_OK || bytes <= remaining;
}

// The field has the same length whatever the name, so the values behind it start at a fixed
// distance from the record's start.
int writeName(FioHandle handle, const wchar_t* name, int nameChars)
{
    uint16_t field[MESHIO_NAME_UNITS];
    U16EncodeField(name, nameChars, field, MESHIO_NAME_UNITS);
    return FIOWrite(field, sizeof field[0], MESHIO_NAME_UNITS, handle) == MESHIO_NAME_UNITS ? KRT_OK : KRT_ERR_WRITE;
}

// Reads the 129 units and keeps at most 128 of them, terminated.
int readName(FioHandle handle, wchar_t* name, int nameChars)
{
    uint16_t field[MESHIO_NAME_UNITS];
    if (FIORead(field, sizeof field[0], MESHIO_NAME_UNITS, handle) != MESHIO_NAME_UNITS) return KRT_ERR_READ;
    U16DecodeField(field, MESHIO_NAME_UNITS, name, nameChars);
    return KRT_OK;
}

// ---- Full forms ----

int writeFull(FioHandle handle, const Mesh* mesh, bool doubles)
{
    if (!mesh) return KRT_ERR_ARG;
    int status = writeName(handle, mesh->name, MESH_NAME_CHARS + 1);
    for (int32_t value : {mesh->units, mesh->vertexcount, mesh->edgecount, mesh->trianglecount})
        if (status == KRT_OK) status = put(handle, value);
    // Sums the list lengths during the vertex pass because the total stands in front of the
    // positions. Lists of 3, 2 and 4 entries give 9, followed by nine positions.
    int32_t total = 0;
    for (int32_t k = 0; k < mesh->vertexcount && status == KRT_OK; ++k) {
        const MeshVertex* v = mesh->vertices + k;
        status = doubles ? MESHIOWriteVertexV25(handle, mesh, v) : MESHIOWriteVertexV254(handle, mesh, v);
        total += v->edgelistcount;
    }
    if (status == KRT_OK) status = put(handle, total);
    // Second pass in the same vertex order: the positions carry no vertex number, so the reader
    // can assign them only by order and by the counts already written. An empty entry goes out as
    // -1.
    for (int32_t k = 0; k < mesh->vertexcount && status == KRT_OK; ++k) {
        const MeshVertex& v = mesh->vertices[k];
        for (int32_t n = 0; n < v.edgelistcount && status == KRT_OK; ++n)
            status = put(handle, positionOf<MeshEdge>(v.edgelist[n], mesh->edges));
    }
    for (int32_t k = 0; k < mesh->edgecount && status == KRT_OK; ++k)
        status = MESHIOWriteEdge(handle, mesh, mesh->edges + k);
    for (int32_t k = 0; k < mesh->trianglecount && status == KRT_OK; ++k)
        status = MESHIOWriteTriangle(handle, mesh, mesh->triangles + k);
    return status;
}

// A new zero-filled mesh with tables of exactly the counts; KRT_ERR_NOMEM.
int allocateTables(int32_t v, int32_t e, int32_t t, Mesh** out)
{
    // Zero filling leaves a table that could not be allocated as null when the mesh is handed to
    // MESHFree below.
    Mesh* mesh = static_cast<Mesh*>(std::calloc(1, sizeof(Mesh)));
    if (!mesh) return KRT_ERR_NOMEM;
    mesh->vertices = static_cast<MeshVertex*>(std::calloc(static_cast<size_t>(v), sizeof(MeshVertex)));
    mesh->edges = static_cast<MeshEdge*>(std::calloc(static_cast<size_t>(e), sizeof(MeshEdge)));
    mesh->triangles = static_cast<MeshTriangle*>(std::calloc(static_cast<size_t>(t), sizeof(MeshTriangle)));
    if (!mesh->vertices || !mesh->edges || !mesh->triangles) {
        MESHFree(&mesh);
        return KRT_ERR_NOMEM;
    }
    // The counts are set only once all three tables exist, so the failure path never passes on a
    // count without its table.
    mesh->vertexcount = v;
    mesh->edgecount = e;
    mesh->trianglecount = t;
    *out = mesh;
    return KRT_OK;
}

// Reads the vertex edge lists: S stored positions, each vertex's run in turn; positions outside the edge
// table are dropped. Values past what the vertices' counts take are read and passed over.
int readEdgeLists(FioHandle handle, Mesh* mesh)
{
    int32_t total = 0;
    int status = get(handle, &total);
    if (status != KRT_OK) return status;
    // Summed in 64 bits, since each count comes from the stream and may be near the 32-bit limit.
    // The counts were refused when negative, so a negative total also fails the comparison below.
    int64_t need = 0;
    for (int32_t k = 0; k < mesh->vertexcount; ++k) need += mesh->vertices[k].edgelistcount;
    // Counts of 3 and 2 need 5 positions: a total of 4 is refused, while 7 leaves two to pass
    // over. The size check also covers the edges and triangles still to come, and runs before the
    // total decides the size of an allocation.
    if (total < need ||
        !streamHolds(handle, 4 * int64_t{total} + kEdgeBytes * mesh->edgecount + kTriangleBytes * mesh->trianglecount))
        return KRT_ERR_READ;
    // At least one slot is requested, because calloc may return null for a size of zero and that
    // would be taken for a lack of memory.
    mesh->edgepool =
        static_cast<MeshEdge**>(std::calloc(total > 0 ? static_cast<size_t>(total) : 1, sizeof(MeshEdge*)));
    if (!mesh->edgepool) return KRT_ERR_NOMEM;
    mesh->edgepoolused = mesh->edgepoolsize = mesh->edgestride = total;
    int32_t next = 0;
    for (int32_t k = 0; k < mesh->vertexcount; ++k) {
        MeshVertex& v = mesh->vertices[k];
        // The runs are packed one behind the other, so each list starts where the kept entries of
        // the previous one end.
        v.edgelist = mesh->edgepool + next;
        int32_t kept = 0;
        // The loop runs to the stored count, which is replaced only afterwards. Stored positions
        // 4, -1, 7 keep two entries and set the count to 2; the next run then starts two slots on,
        // and the slot saved stays free at the end of the pool.
        for (int32_t n = 0; n < v.edgelistcount; ++n) {
            int32_t position = 0;
            if ((status = get(handle, &position)) != KRT_OK) return status;
            if (MeshEdge* e = recordAt(position, mesh->edges, mesh->edgecount)) v.edgelist[kept++] = e;
        }
        v.edgelistcount = kept;
        next += kept;
    }
    // The surplus has to be consumed, or the first edge entry would be read from the middle of the
    // list data.
    for (int64_t n = need; n < total; ++n) {
        int32_t unused = 0;
        if ((status = get(handle, &unused)) != KRT_OK) return status;
    }
    return KRT_OK;
}

// Builds the mesh in a local pointer and sets *out only on full success; on failure the caller's
// pointer keeps its value.
int readFull(FioHandle handle, bool doubles, Mesh** out)
{
    if (!out) return KRT_ERR_ARG;
    wchar_t name[MESH_NAME_CHARS + 1];
    int32_t units = 0, v = 0, e = 0, t = 0;
    int status = readName(handle, name, MESH_NAME_CHARS + 1);
    if (status == KRT_OK) status = get(handle, &units);
    if (status == KRT_OK) status = get(handle, &v);
    if (status == KRT_OK) status = get(handle, &e);
    if (status == KRT_OK) status = get(handle, &t);
    if (status != KRT_OK) return status;
    // A negative count means a damaged record, whereas a zero count is reported as an argument
    // error: a full record without vertices, edges or triangles is not loaded.
    if (v < 0 || e < 0 || t < 0) return KRT_ERR_READ;
    if (v == 0 || e == 0 || t == 0) return KRT_ERR_ARG;
    const int64_t vertexBytes = doubles ? kVertexV25Bytes : kVertexV254Bytes;
    // The smallest size the rest can have, with 4 bytes for the list total and no list entries.
    // With doubles, 3 vertices, 3 edges and 1 triangle need 96 + 4 + 72 + 40 = 212 bytes.
    if (!streamHolds(handle, vertexBytes * v + 4 + kEdgeBytes * e + kTriangleBytes * t)) return KRT_ERR_READ;
    Mesh* mesh = nullptr;
    if ((status = allocateTables(v, e, t, &mesh)) != KRT_OK) return status;
    // Copies at most MESH_NAME_CHARS characters; the terminator behind a name of full length comes
    // from the zero-filled mesh.
    std::wcsncpy(mesh->name, name, MESH_NAME_CHARS);
    mesh->units = units;
    BOXInit(&mesh->box);
    for (int32_t k = 0; k < v && status == KRT_OK; ++k) {
        MeshVertex& vertex = mesh->vertices[k];
        status = doubles ? MESHIOReadVertexV25(handle, mesh, &vertex) : MESHIOReadVertexV254(handle, mesh, &vertex);
        // Deleted vertices keep their place in the table, because positions count them, but do not
        // widen the box.
        if (status != KRT_OK || (vertex.flags & MESH_VERTEX_DELETED)) continue;
        // Ties replace the bound, as a fold over the table would.
        const double p[3] = {vertex.x, vertex.y, vertex.z};
        // Slots 0 to 2 hold the lower bounds and 3 to 5 the upper ones. A NaN coordinate fails
        // both comparisons and leaves the box as it is.
        for (int a = 0; a < 3; ++a) {
            if (p[a] <= mesh->box.v[a]) mesh->box.v[a] = p[a];
            if (p[a] >= mesh->box.v[a + 3]) mesh->box.v[a + 3] = p[a];
        }
    }
    // Needs the list counts that the vertex loop has just stored, and must leave the stream at the
    // first edge entry.
    if (status == KRT_OK) status = readEdgeLists(handle, mesh);
    for (int32_t k = 0; k < e && status == KRT_OK; ++k) status = MESHIOReadEdge(handle, mesh, mesh->edges + k);
    for (int32_t k = 0; k < t && status == KRT_OK; ++k) status = MESHIOReadTriangle(handle, mesh, mesh->triangles + k);
    if (status != KRT_OK) {
        MESHFree(&mesh);
        return status;
    }
    // Taken after the last read, so a record that fails uses up no id.
    mesh->stamp = KRTNextId();
    *out = mesh;
    return KRT_OK;
}

// Stores only the count of the edge list; the list pointer stays null until readEdgeLists places
// it in the pool.
int readVertex(FioHandle handle, bool doubles, MeshVertex* vertex)
{
    int status = KRT_OK;
    if (doubles) {
        double xyz[3];
        if (FIORead(xyz, sizeof xyz[0], 3, handle) != 3) return KRT_ERR_READ;
        vertex->x = xyz[0], vertex->y = xyz[1], vertex->z = xyz[2];
    } else {
        float xyz[3];
        if (FIORead(xyz, sizeof xyz[0], 3, handle) != 3) return KRT_ERR_READ;
        vertex->x = xyz[0], vertex->y = xyz[1], vertex->z = xyz[2];
    }
    int32_t count = 0;
    uint32_t flags = 0;
    if ((status = get(handle, &count)) != KRT_OK || (status = get(handle, &flags)) != KRT_OK) return status;
    // A negative count would make the sum of list lengths in readEdgeLists too small.
    if (count < 0) return KRT_ERR_READ;
    // The list will lie in the pool, not in a block of the vertex's own.
    vertex->flags = flags & ~static_cast<uint32_t>(MESH_VERTEX_OWNS_LIST);
    vertex->edgelistcount = count;
    return KRT_OK;
}

// The float form narrows the coordinates to about seven significant digits, so vertices that lie
// very close together can come back equal.
int writeVertex(FioHandle handle, const MeshVertex* vertex, bool doubles)
{
    int status = KRT_OK;
    if (doubles) {
        const double xyz[3] = {vertex->x, vertex->y, vertex->z};
        status = FIOWrite(xyz, sizeof xyz[0], 3, handle) == 3 ? KRT_OK : KRT_ERR_WRITE;
    } else {
        const float xyz[3] = {static_cast<float>(vertex->x), static_cast<float>(vertex->y),
                              static_cast<float>(vertex->z)};
        status = FIOWrite(xyz, sizeof xyz[0], 3, handle) == 3 ? KRT_OK : KRT_ERR_WRITE;
    }
    if (status == KRT_OK) status = put(handle, vertex->edgelistcount);
    if (status == KRT_OK) status = put(handle, vertex->flags);
    return status;
}

} // namespace

// The comparisons are exact: 2.7 or 3.5 gives no form, and a 2.54 that went through a float would
// not match. Versions below 2.5 are accepted for reading only, so 2.0 gives MESH_FORM_V25 when
// reading and MESH_FORM_NONE when writing.
int MESHIOFormOf(double version, int reading)
{
    if (version == 3.0 || version == 4.0 || version >= 5.0) return MESH_FORM_CURRENT;
    if (version == 2.54) return MESH_FORM_V254;
    if (version == 2.5) return MESH_FORM_V25;
    if (version < 2.5 && reading) return MESH_FORM_V25;
    return MESH_FORM_NONE;
}

// ---- Current form ----

int MESHIOWriteMesh(FioHandle handle, const Mesh* mesh)
{
    if (!mesh) return KRT_ERR_ARG;
    int status = writeName(handle, mesh->name, MESH_NAME_CHARS + 1);
    if (status == KRT_OK) status = put(handle, mesh->units);
    if (status != KRT_OK) return status;
    // Remembers where the two counts stand, because the number of triangles written is known only
    // after the loop that skips flagged ones.
    const int countsAt = FIOTell(handle);
    if (countsAt < 0) return KRT_ERR_WRITE;
    int32_t points = 0, triples = 0;
    status = put(handle, mesh->vertexcount);
    if (status == KRT_OK) status = put(handle, mesh->trianglecount);
    // Deleted vertices are written too: the triples name vertices by table position, and leaving
    // one out would shift those behind it.
    for (int32_t k = 0; k < mesh->vertexcount && status == KRT_OK; ++k) {
        const MeshVertex& v = mesh->vertices[k];
        const float xyz[3] = {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
        status = FIOWrite(xyz, sizeof xyz[0], 3, handle) == 3 ? KRT_OK : KRT_ERR_WRITE;
        if (status == KRT_OK) ++points;
    }
    for (int32_t k = 0; k < mesh->trianglecount && status == KRT_OK; ++k) {
        const MeshTriangle* t = mesh->triangles + k;
        // With 12 triangles of which 2 are flagged, 12 is written at first and replaced by 10 at
        // the end.
        if (t->flags & MESH_TRIANGLE_FLAGGED) continue;
        status = MESHIOWriteIndexTriple(handle, mesh, t);
        if (status == KRT_OK) ++triples;
    }
    if (status != KRT_OK) return status;
    const int end = FIOTell(handle);
    // Goes back to overwrite the provisional counts; the seek to the end below then lets a
    // following record be written behind this one instead of over its points.
    if (end < 0 || FIOSeek(handle, countsAt, 0) != 0) return KRT_ERR_WRITE;
    status = put(handle, points);
    if (status == KRT_OK) status = put(handle, triples);
    if (status == KRT_OK && FIOSeek(handle, end, 0) != 0) status = KRT_ERR_WRITE;
    return status;
}

int MESHIOReadMesh(FioHandle handle, Mesh** out)
{
    if (!out) return KRT_ERR_ARG;
    wchar_t name[MESH_NAME_CHARS + 1];
    int32_t units = 0, v = 0, t = 0;
    int status = readName(handle, name, MESH_NAME_CHARS + 1);
    if (status == KRT_OK) status = get(handle, &units);
    if (status == KRT_OK) status = get(handle, &v);
    if (status == KRT_OK) status = get(handle, &t);
    if (status != KRT_OK) return status;
    // The last test keeps 3 * t, the size passed to ARRCreate, within 32 bits: the largest t
    // accepted is 715827882.
    if (v < 0 || t < 0 || !streamHolds(handle, kPointBytes * v + kTripleBytes * t) || 3 * int64_t{t} > INT32_MAX)
        return KRT_ERR_READ;
    MeshVertex* table = nullptr;
    if (v > 0) {
        table = static_cast<MeshVertex*>(std::calloc(static_cast<size_t>(v), sizeof(MeshVertex)));
        if (!table) return KRT_ERR_NOMEM;
    }
    for (int32_t k = 0; k < v && status == KRT_OK; ++k) {
        float xyz[3];
        if (FIORead(xyz, sizeof xyz[0], 3, handle) != 3) {
            status = KRT_ERR_READ;
            break;
        }
        table[k].x = xyz[0], table[k].y = xyz[1], table[k].z = xyz[2];
    }
    // A record without triangles is a success that yields a null mesh, even when it has points.
    // They have been read by then, so the stream stands behind the record.
    if (status != KRT_OK || t == 0) {
        std::free(table);
        if (status == KRT_OK) *out = nullptr;
        return status;
    }
    ElemArray* indices = nullptr;
    status = ARRCreate(sizeof(int32_t), 3 * t, 100, &indices);
    for (int32_t k = 0; k < t && status == KRT_OK; ++k) status = MESHIOReadIndexTriple(handle, indices);
    if (status == KRT_OK && v > 0) {
        const int32_t* index = static_cast<const int32_t*>(indices->data);
        // A single index outside 0 to v - 1 rejects the whole record before the indices are used
        // to reach into the vertex table.
        for (int32_t k = 0; k < indices->count; ++k)
            if (index[k] < 0 || index[k] >= v) status = KRT_ERR_READ;
    }
    Mesh* mesh = nullptr;
    // The table goes in by address, and whatever the pointer holds afterwards is freed below. A
    // callee that keeps the table must therefore clear the pointer.
    if (status == KRT_OK) status = MESHCreateFromVertexTable(name, indices, v, &table, &mesh);
    ARRFree(indices);
    std::free(table);
    if (status != KRT_OK) return status;
    mesh->units = units;
    *out = mesh;
    return KRT_OK;
}

// ---- Full forms ----

int MESHIOWriteMeshV25(FioHandle handle, const Mesh* mesh) { return writeFull(handle, mesh, true); }

int MESHIOWriteMeshV254(FioHandle handle, const Mesh* mesh) { return writeFull(handle, mesh, false); }

int MESHIOReadMeshV25(FioHandle handle, Mesh** out) { return readFull(handle, true, out); }

int MESHIOReadMeshV254(FioHandle handle, Mesh** out) { return readFull(handle, false, out); }

// ---- Entries ----

int MESHIOWriteVertexV25(FioHandle handle, const Mesh*, const MeshVertex* vertex)
{
    return writeVertex(handle, vertex, true);
}

int MESHIOWriteVertexV254(FioHandle handle, const Mesh*, const MeshVertex* vertex)
{
    return writeVertex(handle, vertex, false);
}

int MESHIOWriteEdge(FioHandle handle, const Mesh* mesh, const MeshEdge* edge)
{
    // The set links come first, so that a reader taking tri0 for one link finds it.
    const MeshTriangle* first = edge->tri0 ? edge->tri0 : edge->tri1;
    // Without tri0, tri1 has already moved to the first place and must not be written twice. An
    // edge with an empty tri0 and triangle 7 in tri1 goes out as 7, -1.
    const MeshTriangle* second = edge->tri0 ? edge->tri1 : nullptr;
    const int32_t entry[5] = {positionOf(edge->vert0, mesh->vertices), positionOf(edge->vert1, mesh->vertices),
                              MESHEdgeTriangleCount(edge), positionOf(first, mesh->triangles),
                              positionOf(second, mesh->triangles)};
    if (FIOWrite(entry, sizeof entry[0], 5, handle) != 5) return KRT_ERR_WRITE;
    return put(handle, edge->flags);
}

int MESHIOWriteTriangle(FioHandle handle, const Mesh* mesh, const MeshTriangle* triangle)
{
    // Positions of the edges, not of the corners; a reader gets the corners back through the
    // edges' ends.
    const int32_t edges[3] = {positionOf(triangle->edge0, mesh->edges), positionOf(triangle->edge1, mesh->edges),
                              positionOf(triangle->edge2, mesh->edges)};
    const double normal[3] = {triangle->normal.x, triangle->normal.y, triangle->normal.z};
    if (FIOWrite(edges, sizeof edges[0], 3, handle) != 3 || FIOWrite(normal, sizeof normal[0], 3, handle) != 3)
        return KRT_ERR_WRITE;
    return put(handle, triangle->flags);
}

// Takes the corners from edge0 and edge1 alone: edges 4-9 and 9-2 give the triple 4, 9, 2. Two
// edges without a common vertex yield KRT_ERR_ARG, which ends the mesh write.
int MESHIOWriteIndexTriple(FioHandle handle, const Mesh* mesh, const MeshTriangle* triangle)
{
    MeshVertex* corners[3];
    const int status = MESHGetTriangleVertices(triangle, corners);
    if (status != KRT_OK) return status;
    const int32_t triple[3] = {positionOf(corners[0], mesh->vertices), positionOf(corners[1], mesh->vertices),
                               positionOf(corners[2], mesh->vertices)};
    return FIOWrite(triple, sizeof triple[0], 3, handle) == 3 ? KRT_OK : KRT_ERR_WRITE;
}

int MESHIOReadVertexV25(FioHandle handle, Mesh*, MeshVertex* vertex) { return readVertex(handle, true, vertex); }

int MESHIOReadVertexV254(FioHandle handle, Mesh*, MeshVertex* vertex) { return readVertex(handle, false, vertex); }

int MESHIOReadEdge(FioHandle handle, Mesh* mesh, MeshEdge* edge)
{
    int32_t entry[5];
    if (FIORead(entry, sizeof entry[0], 5, handle) != 5) return KRT_ERR_READ;
    const int status = get(handle, &edge->flags);
    if (status != KRT_OK) return status;
    edge->vert0 = recordAt(entry[0], mesh->vertices, mesh->vertexcount);
    edge->vert1 = recordAt(entry[1], mesh->vertices, mesh->vertexcount);
    // Both ends are required, unlike an entry of a vertex's edge list, which is dropped when its
    // position is outside the table.
    if (!edge->vert0 || !edge->vert1) return KRT_ERR_READ;
    edge->tri0 = edge->tri1 = nullptr;
    // The stored count decides which links are looked up. With a count of 1 and positions 7, -1,
    // only 7 is resolved and the -1 is no error; with a count of 2 the same -1 would be.
    if (entry[2] >= 1 && !(edge->tri0 = recordAt(entry[3], mesh->triangles, mesh->trianglecount))) return KRT_ERR_READ;
    if (entry[2] >= 2 && !(edge->tri1 = recordAt(entry[4], mesh->triangles, mesh->trianglecount))) return KRT_ERR_READ;
    return KRT_OK;
}

int MESHIOReadTriangle(FioHandle handle, Mesh* mesh, MeshTriangle* triangle)
{
    int32_t edges[3];
    double normal[3];
    if (FIORead(edges, sizeof edges[0], 3, handle) != 3 || FIORead(normal, sizeof normal[0], 3, handle) != 3)
        return KRT_ERR_READ;
    const int status = get(handle, &triangle->flags);
    if (status != KRT_OK) return status;
    triangle->normal = {normal[0], normal[1], normal[2]};
    triangle->edge0 = recordAt(edges[0], mesh->edges, mesh->edgecount);
    triangle->edge1 = recordAt(edges[1], mesh->edges, mesh->edgecount);
    triangle->edge2 = recordAt(edges[2], mesh->edges, mesh->edgecount);
    // All three edges must exist, so a triangle written with a missing edge, stored as -1, makes
    // the read fail.
    return triangle->edge0 && triangle->edge1 && triangle->edge2 ? KRT_OK : KRT_ERR_READ;
}

// Appends without a range check, since the vertex count is not known here; MESHIOReadMesh checks
// the indices once all are in. A failure may leave part of a triple in the array.
int MESHIOReadIndexTriple(FioHandle handle, ElemArray* indices)
{
    int32_t triple[3];
    if (FIORead(triple, sizeof triple[0], 3, handle) != 3) return KRT_ERR_READ;
    for (int32_t index : triple) {
        const int status = ARRAppend(&index, indices);
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

// ---- Files ----

int MESHIOFileExists(const wchar_t* fileName)
{
    return fileName && fileName[0] != L'\0' && MESHIOFileReadable(fileName) ? 1 : 0;
}

int MESHIOFileReadable(const wchar_t* fileName)
{
    if (!fileName) return 0;
    // Opening is the whole test, and read mode never creates the file.
    std::FILE* file = std::fopen(KRTUtf8(fileName).c_str(), "r");
    if (!file) return 0;
    std::fclose(file);
    return 1;
}

int MESHIOFileWritable(const wchar_t* fileName)
{
    // Null and empty names end here, before anything is opened for update.
    if (!MESHIOFileExists(fileName)) return 0;
    // Update mode opens for writing without truncating; nothing is written.
    std::FILE* file = std::fopen(KRTUtf8(fileName).c_str(), "r+b");
    if (!file) return 0;
    std::fclose(file);
    return 1;
}

int MESHIODeleteFile(const wchar_t* fileName)
{
    // A missing file counts as already deleted, so deleting twice is no error.
    if (!MESHIOFileExists(fileName)) return KRT_OK;
    return std::remove(KRTUtf8(fileName).c_str()) == 0 ? KRT_OK : KRT_ERR_FAIL;
}
