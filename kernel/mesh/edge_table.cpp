/*
 * Triangles go in as vertex triples, become rows of an edge table, and come out as a mesh whose
 * vertices, edges and triangles point at each other. The adders look rows up by an ordered index
 * pair; the check, the build and the dump share one tally of how many edges name each triangle.
 * The build validates the table and allocates its memory before it writes to the caller's
 * vertices. It then links edges with triangles, gives the vertices their edge lists, and last
 * hands the mesh to the part.
 */
#include "kernel/mesh/edge_table.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "kernel/foundation/box.h"
#include "kernel/foundation/file_write.h"
#include "kernel/foundation/report.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/vector.h"

namespace {

// 0-based index of a signed 1-based vertex number; computed wide so that the most negative int has a magnitude.
int32_t vertexIndex(int number) { return static_cast<int32_t>(std::llabs(static_cast<long long>(number)) - 1); }

// The scan is linear, so collecting m edges costs on the order of m squared comparisons. The
// smaller index must come first: rows are stored that way, and a swapped pair would not match.
int findEntry(int32_t lo, int32_t hi, const MeshEdgeEntry* table, int count)
{
    for (int i = 0; i < count; ++i)
        if (table[i].lo == lo && table[i].hi == hi) return i;
    return -1;
}

// The largest triangle number of the table in *largest; KRT_ERR_ARG for a negative number.
int largestTriangle(int m, const MeshEdgeEntry* table, int* largest)
{
    *largest = 0;
    for (int i = 0; i < m; ++i) {
        // These numbers later index the counter array, so a negative one has to stop here.
        if (table[i].first < 0 || table[i].second < 0) return KRT_ERR_ARG;
        if (table[i].first > *largest) *largest = table[i].first;
        if (table[i].second > *largest) *largest = table[i].second;
    }
    return KRT_OK;
}

// 0 and *counters (n + 1 zero-based slots, slot t for triangle t) with the edges each triangle number counts.
int countTriangleEdges(int m, const MeshEdgeEntry* table, int n, int** counters)
{
    // The extra slot lets a triangle number index the array directly. A `first` of 0, which
    // largestTriangle lets pass, lands in slot 0, and checkCounts does not look there.
    int* c = static_cast<int*>(std::calloc(static_cast<size_t>(n) + 1, sizeof(int)));
    if (!c) return KRT_ERR_NOMEM;
    for (int i = 0; i < m; ++i) {
        ++c[table[i].first];
        if (table[i].second != 0) ++c[table[i].second];
    }
    *counters = c;
    return KRT_OK;
}

int checkCounts(const int* counters, int n)
{
    // Two triangles sharing an edge make five rows and counts of 3 and 3. A gap in the numbering
    // fails too: with triangles 1 and 3 alone, slot 2 stays 0.
    for (int t = 1; t <= n; ++t)
        if (counters[t] != 3) return KRT_ERR_EDGE_COUNT;
    return KRT_OK;
}

Point3 positionOf(const MeshVertex* v) { return {v->x, v->y, v->z}; }

// Coordinates are compared, not pointers, so two vertex records at the same place count as one
// corner.
bool samePosition(const MeshVertex* a, const MeshVertex* b) { return a->x == b->x && a->y == b->y && a->z == b->z; }

// Edge `edge` into the triangle's first empty slot of edge0 and edge1, else edge2, which completes it.
void attachEdge(MeshTriangle* triangle, MeshEdge* edge)
{
    // The empty slots are recognised by null, so the triangle records must start zero-filled. A
    // fourth edge would overwrite edge2, which is why the build checks the counts before it
    // attaches anything.
    if (!triangle->edge0) {
        triangle->edge0 = edge;
    } else if (!triangle->edge1) {
        triangle->edge1 = edge;
    } else {
        triangle->edge2 = edge;
        const MeshEdge* e0 = triangle->edge0;
        const MeshEdge* e1 = triangle->edge1;
        const MeshVertex* c = e1->vert0;
        // The third corner is the end of edge1 that does not lie on edge0. With edge0 from vertex
        // 0 to 1 and edge1 from 1 to 2, vert0 of edge1 is vertex 1, already on edge0, so vertex 2
        // is taken.
        if (samePosition(c, e0->vert0) || samePosition(c, e0->vert1)) c = e1->vert1;
        const Point3 a = positionOf(e0->vert0), b = positionOf(e0->vert1), third = positionOf(c);
        VECPlaneNormal(&a, &b, &third, &triangle->normal);
    }
}

// KRT_OK when every entry names vertices of 0..n-1 and triangles of 1..k (second also 0).
int checkEntries(int n, int m, int k, const MeshEdgeEntry* table)
{
    for (int i = 0; i < m; ++i) {
        const MeshEdgeEntry& e = table[i];
        if (e.lo < 0 || e.lo >= n || e.hi < 0 || e.hi >= n) return KRT_ERR_ARG;
        // Unlike in largestTriangle, a `first` of 0 is refused, because the build addresses record
        // first - 1.
        if (e.first < 1 || e.first > k || e.second < 0 || e.second > k) return KRT_ERR_ARG;
    }
    return KRT_OK;
}

} // namespace

int MESHIsDegenerateTriangle(const Point3* p0, const Point3* p1, const Point3* p2)
{
    return VECEqual(p0, p1) || VECEqual(p1, p2) || VECEqual(p2, p0) ? 1 : 0;
}

int MESHIsDegenerateTrianglePts(Point3 p0, Point3 p1, Point3 p2) { return MESHIsDegenerateTriangle(&p0, &p1, &p2); }

int MESHEdgeTableAdd(int a, int b, int t, MeshEdgeEntry* table, int capacity, int* count)
{
    if (!table || !count) return KRT_ERR_ARG;
    const int32_t i = vertexIndex(a), j = vertexIndex(b);
    // Ordering the pair makes both directions of an edge meet in one row: -3 and 2 become indices
    // 2 and 1, stored as lo 1 and hi 2, just as for 2 and 3.
    const int32_t lo = i < j ? i : j, hi = i < j ? j : i;
    const int found = findEntry(lo, hi, table, *count);
    if (found >= 0) {
        // Enter a triangle once per edge: a repeat with the same t puts t in both fields, and the
        // triangle then counts this edge twice.
        table[found].second = t;
        return KRT_OK;
    }
    if (*count >= capacity) return KRT_ERR_NOMEM;
    table[*count] = {lo, hi, t, 0};
    ++*count;
    return KRT_OK;
}

int MESHEdgeTableAddTriangle(int a, int b, int c, int t, MeshEdgeEntry* table, int capacity, int* count)
{
    if (!table || !count) return KRT_ERR_ARG;
    // A skipped triangle leaves its number without edges. If a higher number follows, or k
    // includes it, the check or the build answers KRT_ERR_EDGE_COUNT.
    if (a == b || b == c || a == c) return KRT_OK;
    // Room for the edges not yet entered is made sure of first, so that a full table is left as it was.
    const int pairs[3][2] = {{a, b}, {b, c}, {c, a}};
    int fresh = 0;
    for (const auto& p : pairs) {
        const int32_t i = vertexIndex(p[0]), j = vertexIndex(p[1]);
        if (findEntry(i < j ? i : j, i < j ? j : i, table, *count) < 0) ++fresh;
    }
    // A triangle that shares one edge with the table needs two new rows, not three. Subtracting
    // from the capacity avoids a sum that could overflow.
    if (fresh > capacity - *count) return KRT_ERR_NOMEM;
    int status = KRT_OK;
    for (const auto& p : pairs)
        if (status == KRT_OK) status = MESHEdgeTableAdd(p[0], p[1], t, table, capacity, count);
    return status;
}

int MESHEdgeTableCheck(int m, const MeshEdgeEntry* table)
{
    if (!table) return KRT_ERR_EMPTY;
    if (m < 0) return KRT_ERR_ARG;
    int n = 0;
    // An empty table passes: m of 0 gives n of 0, and there is no triangle to test.
    int status = largestTriangle(m, table, &n);
    int* counters = nullptr;
    if (status == KRT_OK) status = countTriangleEdges(m, table, n, &counters);
    if (status == KRT_OK) status = checkCounts(counters, n);
    std::free(counters);
    return status;
}

int MESHBuildFromEdgeTable(int n, int m, int k, MeshVertex* vertices, const MeshEdgeEntry* table, PartGeom* part)
{
    if (!vertices || !table || !part || n <= 0 || m <= 0 || k <= 0) return KRT_ERR_ARG;
    // This has to precede the tally, whose array has slots just for 0..k and is indexed by the
    // numbers in the rows.
    int status = checkEntries(n, m, k, table);
    int* counters = nullptr;
    if (status == KRT_OK) status = countTriangleEdges(m, table, k, &counters);
    if (status == KRT_OK) status = checkCounts(counters, k);
    std::free(counters);
    if (status != KRT_OK) return status;

    // Every allocation before the caller's vertices are touched: each edge takes one slot at each end.
    const size_t poolSize = 2 * static_cast<size_t>(m);
    Mesh* mesh = static_cast<Mesh*>(std::calloc(1, sizeof(Mesh)));
    MeshEdge* edges = static_cast<MeshEdge*>(std::calloc(static_cast<size_t>(m), sizeof(MeshEdge)));
    MeshTriangle* triangles = static_cast<MeshTriangle*>(std::calloc(static_cast<size_t>(k), sizeof(MeshTriangle)));
    MeshEdge** pool = static_cast<MeshEdge**>(std::calloc(poolSize, sizeof(MeshEdge*)));
    // The mesh keeps the pool size in an int32, so a larger pool is refused like a failed
    // allocation. Freeing the pointers that are null has no effect.
    if (!mesh || !edges || !triangles || !pool || poolSize > INT32_MAX) {
        std::free(mesh);
        std::free(edges);
        std::free(triangles);
        std::free(pool);
        return KRT_ERR_NOMEM;
    }

    // First pass over the lists: edgelistcount only counts the edges at each vertex, which gives
    // the length of its run in the pool.
    for (int v = 0; v < n; ++v) vertices[v].edgelistcount = 0;
    for (int i = 0; i < m; ++i) {
        const MeshEdgeEntry& e = table[i];
        MeshEdge* edge = &edges[i];
        edge->vert0 = &vertices[e.lo];
        edge->vert1 = &vertices[e.hi];
        ++vertices[e.lo].edgelistcount;
        ++vertices[e.hi].edgelistcount;
        edge->tri0 = &triangles[e.first - 1];
        attachEdge(edge->tri0, edge);
        if (e.second != 0) {
            edge->tri1 = &triangles[e.second - 1];
            attachEdge(edge->tri1, edge);
        }
    }
    Box box;
    BOXInit(&box);
    size_t run = 0;
    // The runs are laid end to end: counts of 2, 3 and 1 start at pool slots 0, 2 and 5. The box
    // is gathered in the same loop.
    for (int v = 0; v < n; ++v) {
        vertices[v].edgelist = pool + run;
        run += static_cast<size_t>(vertices[v].edgelistcount);
        const Point3 p = positionOf(&vertices[v]);
        BOXAddPoint(&p, &box);
        // Back to zero, since the next loop uses the count as its write position and brings it up
        // to the same value again.
        vertices[v].edgelistcount = 0;
    }
    for (int i = 0; i < m; ++i) {
        MeshVertex* lo = edges[i].vert0;
        MeshVertex* hi = edges[i].vert1;
        lo->edgelist[lo->edgelistcount++] = &edges[i];
        hi->edgelist[hi->edgelistcount++] = &edges[i];
    }

    mesh->box = box;
    mesh->vertices = vertices;
    mesh->vertexcount = n;
    mesh->edges = edges;
    mesh->edgecount = m;
    mesh->triangles = triangles;
    mesh->trianglecount = k;
    mesh->edgepool = pool;
    mesh->edgepoolused = mesh->edgepoolsize = static_cast<int32_t>(poolSize);
    mesh->edgestride = 1;
    mesh->units = 0;
    mesh->stamp = KRTNextId();
    status = PARTAddMesh(mesh, part);
    if (status != KRT_OK) {
        // The vertices stay with the caller, so their pointers into the pool must be cleared
        // before the pool is freed.
        for (int v = 0; v < n; ++v) {
            vertices[v].edgelist = nullptr;
            vertices[v].edgelistcount = 0;
        }
        std::free(edges);
        std::free(triangles);
        std::free(pool);
        std::free(mesh);
    }
    return status;
}

int MESHEdgeTableDump(const wchar_t* fileName, int m, const MeshEdgeEntry* table)
{
    if (!fileName || !table) return KRT_ERR_EMPTY;
    if (fileName[0] == L'\0' || m < 0) return KRT_ERR_ARG;
    int n = 0;
    int status = largestTriangle(m, table, &n);
    if (status != KRT_OK) return status;
    // Counted before the file is touched: a failure leaves it as it was.
    int* counters = nullptr;
    status = countTriangleEdges(m, table, n, &counters);
    if (status == KRT_OK)
        status = KRTWriteFile(fileName, KRT_ERR_OPEN, [&](std::FILE* f) {
            std::fprintf(f, "Scratchpad Dump\n");
            std::fprintf(f, "---------------\n");
            for (int i = 0; i < m; ++i)
                std::fprintf(f, "%i)  %i     %i     %i     %i\n", i, table[i].lo, table[i].hi, table[i].first,
                             table[i].second);
            std::fprintf(f, "\n\n\nTriangle Edge Counts\n");
            std::fprintf(f, "--------------------\n");
            for (int t = 1; t <= n; ++t) std::fprintf(f, "%i)  %i\n", t, counters[t]);
            // A failed print fails the stream, which the write reports.
            return KRT_OK;
        });
    // The counters must outlive the write, as the callback reads them by reference.
    std::free(counters);
    return status;
}
