#include "kernel/mesh/dxf_import.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <map>
#include <set>
#include <utility>

#include "kernel/foundation/array.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/report.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/single.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/string_to_double.h"
#include "kernel/mesh/indexed_mesh.h"
#include "kernel/mesh/mesh_finalize.h"

namespace {

constexpr double kTol = 1e-14;
// The fewest bytes a VERTEX or face record can take (its keyword line and one group pair): counts that would need
// more than the rest of the file are refused before anything is allocated for them.
constexpr long kMinRecordBytes = 8;

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

// Reads a line and reduces it to its token; false at the end of the file.
bool readToken(FILE* file, wchar_t line[DXFIN_LINE_CHARS])
{
    if (!DXFINReadLine(file, line)) return false;
    DXFINTrimToken(line);
    return true;
}

// Reads one pair; true when the code line's token is `code` and a value line followed it.
bool readPair(FILE* file, const wchar_t* code, wchar_t valueLine[DXFIN_LINE_CHARS])
{
    wchar_t codeLine[DXFIN_LINE_CHARS];
    if (!readToken(file, codeLine)) return false;
    const bool haveValue = DXFINReadLine(file, valueLine) != 0;
    return haveValue && std::wcscmp(codeLine, code) == 0;
}

// Reads pairs until the code; KRT_ERR_SEEK when the file ends first.
int intUntil(FILE* file, const wchar_t* code, int* value)
{
    while (DXFINReadGroupInt(file, code, value) != 1)
        if (std::feof(file)) return KRT_ERR_SEEK;
    return KRT_OK;
}

// Reads lines until a VERTEX line; KRT_ERR_SEEK when the file ends first.
int findVertexLine(FILE* file)
{
    for (;;) {
        const int r = DXFINMatchLine(file, L"VERTEX");
        if (r == 0) return KRT_OK;
        if (r < 0) return KRT_ERR_SEEK;
    }
}

long bytesLeft(FILE* file)
{
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(file);
    std::fseek(file, here, SEEK_SET);
    return end - here;
}

// 0-based position of a signed 1-based index, when it names one of the n vertices.
bool position(int index, int n, int* out)
{
    const long long a = std::llabs(static_cast<long long>(index));
    if (a < 1 || a > n) return false;
    *out = static_cast<int>(a - 1);
    return true;
}

// Reads one VERTEX record's position: 10, then 20 and 30 (a missing one repeats the last value taken).
int readVertex(FILE* file, MeshVertex* vertex)
{
    int status = findVertexLine(file);
    if (status != KRT_OK) return status;
    double value = 0;
    int r = 0;
    while ((r = DXFINReadGroupReal(file, L"10", &value)) != 1) {
        if (r < 0) return r;
        if (std::feof(file)) return KRT_ERR_SEEK;
    }
    vertex->x = SGLRound(value);
    if ((r = DXFINReadGroupReal(file, L"20", &value)) < 0) return r;
    vertex->y = SGLRound(value);
    if ((r = DXFINReadGroupReal(file, L"30", &value)) < 0) return r;
    vertex->z = SGLRound(value);
    return KRT_OK;
}

// The triangles of one polyface mesh so far, by their vertex positions. The mesh links an edge to two triangles:
// a face repeating a triangle already read adds nothing to the shape and is left out, and a third triangle on one
// edge cannot be linked, so the file is refused rather than handing out a mesh whose links are broken.
struct FaceSet {
    std::set<std::array<int, 3>> triangles;
    std::map<std::pair<int, int>, int> edgeUses;

    // 1 when the triangle is new and added, 0 when it repeats one, KRT_ERR_READ when an edge would carry three.
    int add(const int corners[3])
    {
        std::array<int, 3> key = {corners[0], corners[1], corners[2]};
        std::sort(key.begin(), key.end());
        if (triangles.count(key)) return 0;
        for (int k = 0; k < 3; ++k) {
            const int a = corners[k], b = corners[(k + 1) % 3];
            if (edgeUses[{a < b ? a : b, a < b ? b : a}] >= 2) return KRT_ERR_READ;
        }
        for (int k = 0; k < 3; ++k) {
            const int a = corners[k], b = corners[(k + 1) % 3];
            ++edgeUses[{a < b ? a : b, a < b ? b : a}];
        }
        triangles.insert(key);
        return 1;
    }
};

// Reads one face record and appends its triangles' 0-based indices: (c0, c1, c2) and, with a fourth corner,
// (c0, c2, c3); a triple repeating a vertex, or a triangle already read, is left out.
int readFace(FILE* file, int vertexCount, FaceSet* faces, ElemArray* indices)
{
    int status = findVertexLine(file);
    int raw[3] = {0, 0, 0};
    const wchar_t* codes[3] = {L"71", L"72", L"73"};
    for (int k = 0; k < 3 && status == KRT_OK; ++k) status = intUntil(file, codes[k], &raw[k]);
    if (status != KRT_OK) return status;
    int c[4] = {0, 0, 0, -1};
    for (int k = 0; k < 3; ++k)
        if (!position(raw[k], vertexCount, &c[k])) return KRT_ERR_READ;
    wchar_t line[DXFIN_LINE_CHARS];
    if (readToken(file, line) && std::wcscmp(line, L"74") == 0 && DXFINReadLine(file, line)) {
        const long fourth = std::wcstol(line, nullptr, 10);
        // A fourth index 0 is how a three-corner face is written.
        if (fourth != 0) {
            if (fourth < INT_MIN || fourth > INT_MAX || !position(static_cast<int>(fourth), vertexCount, &c[3]))
                return KRT_ERR_READ;
        }
    }
    const int triples[2][3] = {{c[0], c[1], c[2]}, {c[0], c[2], c[3]}};
    for (int t = 0; t < (c[3] >= 0 ? 2 : 1) && status == KRT_OK; ++t) {
        const int* p = triples[t];
        if (p[0] == p[1] || p[1] == p[2] || p[0] == p[2]) continue;
        const int added = faces->add(p);
        if (added < 0) return added;
        for (int k = 0; k < 3 && status == KRT_OK && added; ++k) status = ARRAppend(&p[k], indices);
    }
    return status;
}

// Hands a finished mesh to the part: visit stamps reset, a new stamp; the mesh is freed when the part refuses it.
int handOver(Mesh* mesh, PartGeom* part)
{
    MESHResetVisitStamps(mesh);
    mesh->stamp = KRTNextId();
    const int status = PARTAddMesh(mesh, part);
    if (status != KRT_OK) MESHFree(&mesh);
    return status;
}

} // namespace

int DXFINReadLine(FILE* file, wchar_t line[DXFIN_LINE_CHARS])
{
    int n = 0;
    int c = 0;
    while (n < DXFIN_LINE_CHARS - 1 && (c = std::fgetc(file)) != EOF) {
        line[n++] = static_cast<wchar_t>(static_cast<unsigned char>(c));
        if (c == '\n') break;
    }
    line[n] = L'\0';
    return n > 0 ? 1 : 0;
}

int DXFINTrimToken(wchar_t* line)
{
    const int length = static_cast<int>(std::wcslen(line));
    // The last character, normally the line feed, is never part of the token.
    const int end = length > 0 ? length - 1 : 0;
    int start = 0;
    while (start < end && isBlank(line[start])) ++start;
    int stop = start;
    while (stop < end && !isBlank(line[stop])) ++stop;
    const int tokenLength = stop - start;
    std::wmemmove(line, line + start, static_cast<size_t>(tokenLength));
    line[tokenLength] = L'\0';
    return tokenLength;
}

int DXFINMatchLine(FILE* file, const wchar_t* keyword)
{
    wchar_t line[DXFIN_LINE_CHARS];
    if (!readToken(file, line)) return -1;
    return std::wcscmp(line, keyword) == 0 ? 0 : 1;
}

int DXFINReadGroupReal(FILE* file, const wchar_t* code, double* value)
{
    wchar_t valueLine[DXFIN_LINE_CHARS];
    if (!readPair(file, code, valueLine)) return 0;
    DXFINTrimToken(valueLine);
    const double v = StringToDouble(valueLine);
    // Coordinates are kept in single precision: a value beyond its range would become an infinite vertex.
    if (!std::isfinite(v) || !std::isfinite(static_cast<float>(v))) return KRT_ERR_READ;
    *value = v;
    return 1;
}

int DXFINReadGroupInt(FILE* file, const wchar_t* code, int* value)
{
    wchar_t valueLine[DXFIN_LINE_CHARS];
    if (!readPair(file, code, valueLine)) return 0;
    const long v = std::wcstol(valueLine, nullptr, 10);
    *value = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
    return 1;
}

int DXFINAddFaceTriangles(const Point3 corners[4], int32_t* capacity, Mesh* mesh)
{
    const Point3 tris[2][3] = {{corners[0], corners[1], corners[2]}, {corners[0], corners[2], corners[3]}};
    for (const auto& t : tris) {
        const Point3 d1 = pm::sub(t[2], t[1]);
        const Point3 d0 = pm::sub(t[1], t[0]);
        const double l0 = pm::length(d0), l1 = pm::length(d1);
        if (l1 <= kTol || l0 <= kTol) continue;
        Point3 n = pm::scale(pm::cross(d0, d1), 1.0 / (l0 * l1));
        const double ln = pm::length(n);
        if (ln <= kTol) continue;
        n = pm::scale(n, 1.0 / ln);
        const int status = MESHAddTriangleGrow(t, &n, capacity, mesh);
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

int DXFINRead3DFaceCorners(FILE* file, int* faceFlag, int32_t* capacity, Mesh* mesh)
{
    *faceFlag = 0;
    static const wchar_t* const kCodes[12] = {L"10", L"20", L"30", L"11", L"21", L"31",
                                              L"12", L"22", L"32", L"13", L"23", L"33"};
    double v[12] = {};
    for (int k = 0; k < 12; ++k) {
        const int r = DXFINReadGroupReal(file, kCodes[k], &v[k]);
        if (r != 1) return r < 0 ? r : KRT_OK;
    }
    Point3 corners[4];
    for (int c = 0; c < 4; ++c) corners[c] = {SGLRound(v[3 * c]), SGLRound(v[3 * c + 1]), SGLRound(v[3 * c + 2])};
    const int status = DXFINAddFaceTriangles(corners, capacity, mesh);
    if (status == KRT_OK) *faceFlag = 3;
    return status;
}

int DXFINRead3DFaces(const wchar_t* fileName, FILE* file, int faceCount, PartGeom* part)
{
    int32_t capacity = faceCount > 0 && faceCount <= INT32_MAX / 2 ? 2 * faceCount : 2;
    Mesh* mesh = nullptr;
    int status = MESHCreate(fileName, &capacity, &mesh);
    if (status != KRT_OK) return status;
    wchar_t line[DXFIN_LINE_CHARS];
    while (status == KRT_OK && readToken(file, line)) {
        if (std::wcscmp(line, L"3DFACE") != 0) continue;
        int flag = 0;
        while (status == KRT_OK && flag == 0 && !std::feof(file))
            status = DXFINRead3DFaceCorners(file, &flag, &capacity, mesh);
    }
    // Faces that all collapsed give no mesh rather than an empty one.
    if (status == KRT_OK && mesh->trianglecount == 0) {
        MESHFree(&mesh);
        return KRT_OK;
    }
    if (status == KRT_OK) status = MESHFinalize(mesh);
    if (status != KRT_OK) {
        MESHFree(&mesh);
        return status;
    }
    return handOver(mesh, part);
}

int DXFINReadPolyfaceMesh(const wchar_t* fileName, FILE* file, PartGeom* part)
{
    int flags = 0;
    int status = intUntil(file, L"70", &flags);
    if (status != KRT_OK) return status;
    if ((flags & 8) || !(flags & 64)) return KRT_OK;
    int vertexCount = 0, faceCount = 0;
    status = intUntil(file, L"71", &vertexCount);
    if (status == KRT_OK) status = intUntil(file, L"72", &faceCount);
    if (status != KRT_OK) return status;
    const long left = bytesLeft(file);
    // A file that ends here ends before the first VERTEX record.
    if (left == 0) return KRT_ERR_SEEK;
    if (vertexCount <= 0 || faceCount <= 0 || left < 0 ||
        static_cast<long long>(vertexCount) + faceCount > left / kMinRecordBytes)
        return KRT_ERR_READ;

    MeshVertex* table = static_cast<MeshVertex*>(std::calloc(static_cast<size_t>(vertexCount), sizeof(MeshVertex)));
    if (!table) return KRT_ERR_NOMEM;
    for (int v = 0; v < vertexCount && status == KRT_OK; ++v) status = readVertex(file, &table[v]);
    ElemArray* indices = nullptr;
    if (status == KRT_OK) status = ARRCreate(sizeof(int), 6, 6, &indices);
    FaceSet faces;
    for (int f = 0; f < faceCount && status == KRT_OK; ++f) status = readFace(file, vertexCount, &faces, indices);
    Mesh* mesh = nullptr;
    // Faces that all repeat a vertex give no mesh rather than an empty one.
    if (status == KRT_OK && indices->count > 0)
        status = MESHCreateFromVertexTable(fileName, indices, vertexCount, &table, &mesh);
    ARRFree(indices);
    std::free(table); // null once the mesh has taken it
    if (status != KRT_OK || !mesh) return status;
    return handOver(mesh, part);
}

int DXFINReadEntities(const wchar_t* fileName, FILE* file, PartGeom* part)
{
    long firstFace = -1;
    int faceCount = 0;
    wchar_t line[DXFIN_LINE_CHARS];
    for (;;) {
        const long start = std::ftell(file);
        if (!readToken(file, line)) break;
        if (std::wcscmp(line, L"3DFACE") == 0) {
            if (faceCount == 0) firstFace = start;
            if (faceCount < INT_MAX) ++faceCount;
        } else if (std::wcscmp(line, L"POLYLINE") == 0) {
            const int status = DXFINReadPolyfaceMesh(fileName, file, part);
            if (status != KRT_OK) return status;
        }
    }
    if (faceCount == 0) return KRT_OK;
    if (firstFace < 0 || std::fseek(file, firstFace, SEEK_SET) != 0) return KRT_ERR_SEEK;
    return DXFINRead3DFaces(fileName, file, faceCount, part);
}

int DXFINReadPartFile(const wchar_t* fileName, PartGeom** part)
{
    if (!part) return KRT_ERR_ARG;
    *part = nullptr;
    if (!fileName) return KRT_ERR_NOFILE;
    FILE* file = std::fopen(KRTUtf8(fileName).c_str(), "rb");
    if (!file) return KRT_ERR_NOFILE;
    PartGeom* made = nullptr;
    int status = PARTCreate(0, PART_TYPE_DXF, &made);
    if (status == KRT_OK) status = DXFINReadEntities(fileName, file, made);
    std::fclose(file);
    if (status != KRT_OK) {
        PARTFree(&made);
        return status;
    }
    *part = made;
    return KRT_OK;
}
