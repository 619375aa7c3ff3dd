// The three compactions. Each first gives every record its new index (or -1
// when it goes), then moves every reference through that map, then closes
// up the array: references are found wherever they are, not only where a
// consistent mesh would keep them.

#include "kernel/mesh/mesh_compact.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "kernel/foundation/status.h"

namespace {

// New index of each record of an array, -1 for a record that goes.
struct IndexMap {
    int32_t* to = nullptr;
    int32_t kept = 0;
    ~IndexMap() { std::free(to); }

    template <typename T, typename Goes>
    bool build(const T* records, int count, Goes goes)
    {
        to = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (static_cast<size_t>(count) + 1)));
        if (!to) return false;
        for (int k = 0; k < count; ++k) to[k] = goes(records[k]) ? -1 : kept++;
        return true;
    }

    // The record's new address: unchanged when it lies outside the array, null when it goes.
    template <typename T>
    T* moved(T* record, T* base, int count) const
    {
        if (!record) return nullptr;
        const uintptr_t offset = reinterpret_cast<uintptr_t>(record) - reinterpret_cast<uintptr_t>(base);
        if (offset % sizeof(T) != 0 || offset / sizeof(T) >= static_cast<uintptr_t>(count)) return record;
        const int32_t n = to[offset / sizeof(T)];
        return n < 0 ? nullptr : base + n;
    }

    // Closes up the array and zeroes the records freed at its end, so that no stale copy of a moved record
    // (and of the list it owns) is left behind.
    template <typename T>
    void closeUp(T* records, int count) const
    {
        for (int k = 0; k < count; ++k)
            if (to[k] >= 0 && to[k] != k) records[to[k]] = records[k];
        if (kept < count)
            std::memset(static_cast<void*>(records + kept), 0, sizeof(T) * static_cast<size_t>(count - kept));
    }
};

// Keeps tri0 filled before tri1.
void settleTriangles(MeshEdge& e)
{
    if (!e.tri0 && e.tri1) {
        e.tri0 = e.tri1;
        e.tri1 = nullptr;
    }
}

// Rewrites the vertex's list through the map, leaving out entries for edges that go.
void rewriteList(MeshVertex& v, const IndexMap& edges, MeshEdge* base, int count)
{
    int kept = 0;
    for (int n = 0; n < v.edgelistcount; ++n) {
        MeshEdge* e = v.edgelist[n];
        MeshEdge* moved = edges.moved(e, base, count);
        if (e && !moved) continue;
        v.edgelist[kept++] = moved;
    }
    for (int n = kept; n < v.edgelistcount; ++n) v.edgelist[n] = nullptr;
    v.edgelistcount = kept;
}

} // namespace

int MESHCompactTriangles(Mesh* mesh)
{
    if (!mesh) return KRT_ERR_EMPTY;
    const int count = mesh->trianglecount;
    IndexMap map;
    if (!map.build(mesh->triangles, count,
                   [](const MeshTriangle& t) { return (t.flags & MESH_TRIANGLE_FLAGGED) != 0; }))
        return KRT_ERR_NOMEM;
    if (map.kept == count) return KRT_OK;
    for (int k = 0; k < mesh->edgecount; ++k) {
        MeshEdge& e = mesh->edges[k];
        e.tri0 = map.moved(e.tri0, mesh->triangles, count);
        e.tri1 = map.moved(e.tri1, mesh->triangles, count);
        settleTriangles(e);
    }
    map.closeUp(mesh->triangles, count);
    mesh->trianglecount = map.kept;
    return KRT_OK;
}

int MESHCompactEdges(Mesh* mesh)
{
    if (!mesh) return KRT_ERR_EMPTY;
    const int count = mesh->edgecount;
    IndexMap map;
    if (!map.build(mesh->edges, count, [](const MeshEdge& e) { return (e.flags & MESH_EDGE_DELETED) != 0; }))
        return KRT_ERR_NOMEM;
    for (int k = 0; k < mesh->trianglecount; ++k) {
        MeshTriangle& t = mesh->triangles[k];
        for (MeshEdge* e : {t.edge0, t.edge1, t.edge2})
            if (e && (e->flags & MESH_EDGE_DELETED)) t.flags |= MESH_TRIANGLE_FLAGGED;
    }
    for (int k = 0; k < count; ++k) {
        const MeshEdge& e = mesh->edges[k];
        if (e.flags & MESH_EDGE_DELETED) continue;
        for (const MeshVertex* v : {e.vert0, e.vert1})
            if (v && (v->flags & MESH_VERTEX_DELETED)) std::fputs("Ha! bad vertex found\n", stdout);
    }
    std::fflush(stdout);
    if (map.kept == count) return KRT_OK;
    for (int k = 0; k < mesh->trianglecount; ++k) {
        MeshTriangle& t = mesh->triangles[k];
        for (MeshEdge** slot : {&t.edge0, &t.edge1, &t.edge2}) *slot = map.moved(*slot, mesh->edges, count);
    }
    for (int k = 0; k < mesh->vertexcount; ++k) rewriteList(mesh->vertices[k], map, mesh->edges, count);
    map.closeUp(mesh->edges, count);
    mesh->edgecount = map.kept;
    return KRT_OK;
}

int MESHCompactVertices(Mesh* mesh)
{
    if (!mesh) return KRT_ERR_EMPTY;
    const int count = mesh->vertexcount;
    IndexMap map;
    if (!map.build(mesh->vertices, count, [](const MeshVertex& v) { return (v.flags & MESH_VERTEX_DELETED) != 0; }))
        return KRT_ERR_NOMEM;
    for (int k = 0; k < count; ++k) {
        MeshVertex& v = mesh->vertices[k];
        if (!(v.flags & MESH_VERTEX_DELETED)) {
            // The live vertex's entries for deleted edges go; the others stay as they are.
            int kept = 0;
            for (int n = 0; n < v.edgelistcount; ++n)
                if (!v.edgelist[n] || !(v.edgelist[n]->flags & MESH_EDGE_DELETED)) v.edgelist[kept++] = v.edgelist[n];
            for (int n = kept; n < v.edgelistcount; ++n) v.edgelist[n] = nullptr;
            v.edgelistcount = kept;
        } else if (v.flags & MESH_VERTEX_OWNS_LIST) {
            std::free(v.edgelist);
            v.edgelist = nullptr;
            v.flags &= ~MESH_VERTEX_OWNS_LIST;
        }
    }
    if (map.kept == count) return KRT_OK;
    for (int k = 0; k < mesh->edgecount; ++k) {
        MeshEdge& e = mesh->edges[k];
        e.vert0 = map.moved(e.vert0, mesh->vertices, count);
        e.vert1 = map.moved(e.vert1, mesh->vertices, count);
    }
    map.closeUp(mesh->vertices, count);
    mesh->vertexcount = map.kept;
    return KRT_OK;
}
