// STL text of meshes and parts, and the facet counter.

#include "kernel/mesh/mesh_stl.h"

#include <cstring>

#include "kernel/curves/nlib_records.h"
#include "kernel/foundation/report.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/stl_text.h"
#include "kernel/mesh/mesh_finalize.h"

namespace {

// Which triangles a writer takes: every live one, or those inside a window.
struct Window {
    bool limited;
    double xmin, xmax, ymin, ymax;
    bool holds(const MeshVertex* v) const
    {
        return !limited || (xmin <= v->x && v->x <= xmax && ymin <= v->y && v->y <= ymax);
    }
};

constexpr Window kEverywhere{false, 0, 0, 0, 0};

Point3 positionOf(const MeshVertex* v) { return {v->x, v->y, v->z}; }

// The facets of the mesh's live triangles that the window holds.
void writeFacets(StlTextWriter& out, const Mesh* mesh, const Window& window)
{
    for (int32_t k = 0; k < mesh->trianglecount; ++k) {
        const MeshTriangle& t = mesh->triangles[k];
        if (t.flags & MESH_TRIANGLE_FLAGGED) continue;
        MeshVertex* corners[3];
        if (MESHGetTriangleVertices(&t, corners) != KRT_OK) continue;
        if (!window.holds(corners[0]) || !window.holds(corners[1]) || !window.holds(corners[2])) continue;
        out.facet(t.normal, positionOf(corners[0]), positionOf(corners[1]), positionOf(corners[2]));
    }
}

bool hasTable(const Mesh* mesh) { return mesh && mesh->triangles; }

int writeMesh(std::FILE* file, const Mesh* mesh)
{
    StlTextWriter out(file);
    if (mesh->trianglecount > 0) {
        out.line("SOLID\n");
        writeFacets(out, mesh, kEverywhere);
        out.line("ENDSOLID\n");
    }
    return out.status();
}

bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

} // namespace

int MESHWriteStl(std::FILE* file, const Mesh* mesh)
{
    if (!file || !hasTable(mesh)) return KRT_ERR_EMPTY;
    return writeMesh(file, mesh);
}

int MESHPrintStl(const Mesh* mesh)
{
    if (!hasTable(mesh)) return KRT_ERR_EMPTY;
    return writeMesh(stdout, mesh);
}

int MESHWriteStlInWindow(std::FILE* file, const Mesh* mesh, double xmin, double xmax, double ymin, double ymax)
{
    if (!file || !hasTable(mesh)) return KRT_ERR_EMPTY;
    StlTextWriter out(file);
    out.line("SOLID\n");
    writeFacets(out, mesh, {true, xmin, xmax, ymin, ymax});
    out.line("ENDSOLID\n");
    return out.status();
}

int MESHWriteStlFile(const wchar_t* fileName, const Mesh* mesh)
{
    if (!hasTable(mesh)) return KRT_ERR_EMPTY;
    if (!fileName) return KRT_ERR_ARG;
    std::FILE* file = std::fopen(KRTUtf8(fileName).c_str(), "w");
    if (!file) return KRT_ERR_NOFILE;
    const int status = writeMesh(file, mesh);
    const bool closed = std::fclose(file) == 0;
    return status != KRT_OK ? status : (closed ? KRT_OK : KRT_ERR_WRITE_TEXT);
}

int PARTWriteStlInWindow(std::FILE* file, const PartGeom* part, double xmin, double xmax, double ymin, double ymax)
{
    if (!file || !part) return KRT_ERR_EMPTY;
    StlTextWriter out(file);
    out.line("SOLID\n");
    const Window window{true, xmin, xmax, ymin, ymax};
    NLIBForEachSlot<Mesh>(part->meshes, [&](Mesh*& mesh) {
        if (hasTable(mesh)) writeFacets(out, mesh, window);
    });
    out.line("ENDSOLID\n");
    return out.status();
}

int PARTWriteStl(const wchar_t* fileName, const PartGeom* part)
{
    if (!part) return KRT_ERR_EMPTY;
    if (!fileName) return KRT_ERR_ARG;
    std::FILE* file = std::fopen(KRTUtf8(fileName).c_str(), "w");
    if (!file) return KRT_ERR_WRITE;
    int status = KRT_OK;
    NLIBForEachSlot<Mesh>(part->meshes, [&](Mesh*& mesh) {
        if (status == KRT_OK) status = MESHWriteStl(file, mesh);
    });
    const bool closed = std::fclose(file) == 0;
    return status != KRT_OK ? status : (closed ? KRT_OK : KRT_ERR_WRITE_TEXT);
}

int MESHCountStlFacets(std::FILE* file, int32_t* count)
{
    if (!file || !count) return KRT_ERR_EMPTY;
    *count = 0;
    // Only the first six characters of a word matter: a longer word matches neither keyword.
    char head[6];
    int length = 0;
    for (int c = std::fgetc(file);; c = std::fgetc(file)) {
        if (c == EOF || isBlank(c)) {
            if (length == 5 && (std::memcmp(head, "OUTER", 5) == 0 || std::memcmp(head, "outer", 5) == 0)) ++*count;
            length = 0;
            if (c == EOF) break;
            continue;
        }
        if (length < static_cast<int>(sizeof head)) head[length++] = static_cast<char>(c);
    }
    return KRT_OK;
}
