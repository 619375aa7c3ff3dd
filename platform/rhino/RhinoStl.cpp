#include "platform/rhino/RhinoStl.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>

#include "platform/win32/file_access.h"
#include "platform/win32/wide_text.h"

namespace {

constexpr std::size_t binaryHeader = 84;
constexpr std::size_t binaryTriangle = 50;

// One triangle's corners while the input is checked.
struct Corners {
    float p[3][3];
};

// Values that round to a finite float: below FLT_MAX and half a unit in its last place (2^128 - 2^103), so that
// what a writer printed of FLT_MAX reads back as FLT_MAX.
bool fitsFloat(double value) { return std::isfinite(value) && std::fabs(value) < 0x1.ffffffp127; }

// Welds equal corners into vertices; called only once the whole input passed.
void buildMesh(const std::vector<Corners>& triangles, ON_Mesh& mesh)
{
    std::map<std::tuple<float, float, float>, int> index;
    mesh.m_F.reserve(triangles.size());
    for (const Corners& t : triangles) {
        ON_MeshFace face;
        for (int k = 0; k < 3; ++k) {
            const auto key = std::make_tuple(t.p[k][0], t.p[k][1], t.p[k][2]);
            auto [it, added] = index.emplace(key, static_cast<int>(mesh.m_V.size()));
            if (added) mesh.m_V.emplace_back(t.p[k][0], t.p[k][1], t.p[k][2]);
            face.vi[k] = it->second;
        }
        face.vi[3] = face.vi[2];
        mesh.m_F.push_back(face);
    }
}

std::uint32_t readUint32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

float readFloat(const unsigned char* p)
{
    const std::uint32_t bits = readUint32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The triangles of a binary file whose size stlForm checked against its count.
bool readBinary(const unsigned char* bytes, std::size_t size, std::vector<Corners>& triangles, std::wstring& reason)
{
    const std::uint64_t count = (size - binaryHeader) / binaryTriangle;
    triangles.resize(count);
    for (std::uint64_t t = 0; t < count; ++t) {
        // Past the normal: three corners of three floats.
        const unsigned char* corner = bytes + binaryHeader + t * binaryTriangle + 12;
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 3; ++c) {
                const float value = readFloat(corner + 4 * (3 * k + c));
                if (!std::isfinite(value)) {
                    reason = L"binary STL: triangle " + std::to_wstring(t + 1) +
                             L" has a coordinate that is not a "
                             L"finite number";
                    return false;
                }
                triangles[t].p[k][c] = value;
            }
    }
    return true;
}

// The word in lower case: keywords are read in any case ("SOLID", "Facet"), as writers differ.
std::string lower(const std::string& word)
{
    std::string out = word;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Walks the ASCII text line by line, a word at a time. The text is one solid or several one after the other (a
// writer of parts writes one per mesh); their triangles make one mesh.
class AsciiReader {
public:
    AsciiReader(const unsigned char* bytes, std::size_t size) : m_text(reinterpret_cast<const char*>(bytes), size) {}

    bool Read(std::vector<Corners>& triangles, std::wstring& reason)
    {
        if (!Expect("solid", reason)) return false;
        SkipLine(); // the solid's name
        for (;;) {
            std::string word;
            if (!Next(word)) return Fail(L"the file ends before \"endsolid\"", reason);
            if (lower(word) == "endsolid") {
                SkipLine(); // the name again
                if (!Next(word)) break;
                if (lower(word) != "solid")
                    return Fail(L"\"solid\" or the end of the file expected after \"endsolid\", found \"" + Wide(word) +
                                    L"\"",
                                reason);
                SkipLine();
                continue;
            }
            if (lower(word) != "facet")
                return Fail(L"\"facet\" or \"endsolid\" expected, found \"" + Wide(word) + L"\"", reason);
            double normal[3];
            if (!Expect("normal", reason) || !Numbers(normal, reason)) return false;
            if (!Expect("outer", reason) || !Expect("loop", reason)) return false;
            Corners corners;
            for (int k = 0; k < 3; ++k) {
                double p[3];
                if (!Expect("vertex", reason) || !Numbers(p, reason)) return false;
                for (int c = 0; c < 3; ++c) {
                    if (!fitsFloat(p[c]))
                        return Fail(L"a coordinate is not a finite number within single precision", reason);
                    corners.p[k][c] = static_cast<float>(p[c]);
                }
            }
            if (!Expect("endloop", reason) || !Expect("endfacet", reason)) return false;
            triangles.push_back(corners);
        }
        if (triangles.empty()) {
            reason = L"ASCII STL: the file holds no triangle";
            return false;
        }
        return true;
    }

private:
    // The next word, across lines; false at the end.
    bool Next(std::string& word)
    {
        word.clear();
        while (m_at < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_at]))) {
            if (m_text[m_at] == '\n') ++m_line;
            ++m_at;
        }
        if (m_at >= m_text.size()) return false;
        m_wordLine = m_line;
        while (m_at < m_text.size() && !std::isspace(static_cast<unsigned char>(m_text[m_at]))) word += m_text[m_at++];
        return true;
    }

    void SkipLine()
    {
        while (m_at < m_text.size() && m_text[m_at] != '\n') ++m_at;
    }

    bool Expect(const char* keyword, std::wstring& reason)
    {
        std::string word;
        if (!Next(word)) return Fail(L"the file ends where \"" + Wide(keyword) + L"\" was expected", reason);
        if (lower(word) != keyword)
            return Fail(L"\"" + Wide(keyword) + L"\" expected, found \"" + Wide(word) + L"\"", reason);
        return true;
    }

    bool Numbers(double* out, std::wstring& reason)
    {
        for (int c = 0; c < 3; ++c) {
            std::string word;
            if (!Next(word)) return Fail(L"the file ends where a number was expected", reason);
            char* end = nullptr;
            errno = 0;
            out[c] = std::strtod(word.c_str(), &end);
            if (word.empty() || *end != 0 || errno == ERANGE || !std::isfinite(out[c]))
                return Fail(L"\"" + Wide(word) + L"\" is not a finite number", reason);
        }
        return true;
    }

    bool Fail(const std::wstring& what, std::wstring& reason) const
    {
        reason = L"ASCII STL line " + std::to_wstring(m_wordLine) + L": " + what;
        return false;
    }

    static std::wstring Wide(const std::string& text)
    {
        // Shown in a reason only: bytes outside ASCII become '?'.
        std::wstring out;
        for (char c : text.substr(0, 40)) out += static_cast<unsigned char>(c) < 128 ? static_cast<wchar_t>(c) : L'?';
        return out;
    }

    std::string m_text;
    std::size_t m_at = 0;
    int m_line = 1;
    int m_wordLine = 1;
};

bool startsWithSolid(const unsigned char* bytes, std::size_t size)
{
    std::size_t i = 0;
    while (i < size && std::isspace(bytes[i])) ++i;
    if (size - i < 5) return false;
    return lower(std::string(reinterpret_cast<const char*>(bytes + i), 5)) == "solid";
}

// The bytes hold no control character but white space: text. A binary file has zero bytes in its count, its
// normals or its attributes almost always; UTF-8 in a solid's name is still text.
bool looksLikeText(const unsigned char* bytes, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        if ((bytes[i] < 0x20 && !std::isspace(bytes[i])) || bytes[i] == 0x7F) return false;
    return true;
}

enum class StlForm { binary, ascii, refused };

// Bytes the form is told from: what the file reader looks at before it reads the rest.
constexpr std::size_t formBytes = 512;

// The form of a file of `size` bytes from its first `available` bytes (all of them, or at least the binary header):
// binary when its count gives its size (text cannot: four text bytes as a count need gigabytes); else ASCII when it
// is text starting with "solid" in any case; else refused: text that is no STL, or a binary file whose size its
// count does not give (cut short or padded), or that holds no triangle. Leading white space that fills what is
// available leaves it open: such a file is read as ASCII.
StlForm stlForm(const unsigned char* bytes, std::size_t available, std::uint64_t size, std::wstring& reason)
{
    const std::uint64_t count = available >= binaryHeader ? readUint32(bytes + 80) : 0;
    const bool binarySized = available >= binaryHeader && binaryHeader + count * binaryTriangle == size;
    std::size_t blank = 0;
    while (blank < available && std::isspace(bytes[blank])) ++blank;
    const bool text = looksLikeText(bytes, std::min(available, formBytes));
    if (!binarySized && ((blank == available && available < size) || (text && startsWithSolid(bytes, available))))
        return StlForm::ascii;
    if (!binarySized && text) {
        reason = L"not an STL file: text that does not begin with \"solid\", and not the size of a binary STL "
                 L"file (84 + 50 bytes a triangle)";
        return StlForm::refused;
    }
    if (size < binaryHeader) {
        reason = L"binary STL: the file has " + std::to_wstring(size) + L" bytes, fewer than its 84-byte header";
        return StlForm::refused;
    }
    const std::uint64_t needed = binaryHeader + count * binaryTriangle;
    if (needed != size) {
        reason = L"binary STL: " + std::to_wstring(count) + L" triangles need " + std::to_wstring(needed) +
                 L" bytes, the file has " + std::to_wstring(size);
        return StlForm::refused;
    }
    if (count == 0) {
        reason = L"binary STL: the file holds no triangle";
        return StlForm::refused;
    }
    return StlForm::binary;
}

void appendPoint(std::string& out, const char* keyword, double x, double y, double z)
{
    char line[160];
    // Nine significant digits bring a float back exactly.
    std::snprintf(line, sizeof line, "%s %.9g %.9g %.9g\n", keyword, x, y, z);
    out += line;
}

} // namespace

bool RhinoReadStl(const unsigned char* bytes, std::size_t size, ON_Mesh& mesh, std::wstring& reason)
{
    mesh.m_V.clear();
    mesh.m_F.clear();
    std::vector<Corners> triangles;
    if (!bytes) {
        reason = L"STL: no input";
        return false;
    }
    bool read = false;
    switch (stlForm(bytes, size, size, reason)) {
    case StlForm::binary: read = readBinary(bytes, size, triangles, reason); break;
    case StlForm::ascii: read = AsciiReader(bytes, size).Read(triangles, reason); break;
    case StlForm::refused: break;
    }
    if (!read) return false;
    buildMesh(triangles, mesh);
    return true;
}

bool RhinoReadStlFile(const std::string& path, ON_Mesh& mesh, std::wstring& reason)
{
    mesh.m_V.clear();
    mesh.m_F.clear();
    ReadOnlyFile file;
    std::string why;
    // The form is told from the first bytes; the rest is read only for a file that may be well formed.
    unsigned char head[formBytes];
    std::size_t available = 0;
    std::vector<unsigned char> bytes;
    if (!file.OpenWithin(path, RHINO_STL_MAX_BYTES, "an STL file", why) ||
        !file.ReadHead(head, sizeof head, available, why)) {
        if (!WideFromUtf8(why, reason)) reason = L"cannot be read";
        return false;
    }
    if (stlForm(head, available, file.Size(), reason) == StlForm::refused) return false;
    if (!file.ReadAll(bytes, why)) {
        if (!WideFromUtf8(why, reason)) reason = L"cannot be read";
        return false;
    }
    return RhinoReadStl(bytes.data(), bytes.size(), mesh, reason);
}

std::string RhinoWriteStlAscii(const std::vector<const ON_Mesh*>& meshes, const std::string& name)
{
    std::string out = "solid " + name + "\n";
    for (const ON_Mesh* source : meshes) {
        if (!source) continue;
        ON_Mesh mesh(*source);
        mesh.ConvertQuadsToTriangles();
        for (const ON_MeshFace& face : mesh.m_F) {
            const int n = mesh.VertexCount();
            if (face.vi[0] < 0 || face.vi[1] < 0 || face.vi[2] < 0 || face.vi[0] >= n || face.vi[1] >= n ||
                face.vi[2] >= n)
                continue;
            const ON_3fPoint& a = mesh.m_V[face.vi[0]];
            const ON_3fPoint& b = mesh.m_V[face.vi[1]];
            const ON_3fPoint& c = mesh.m_V[face.vi[2]];
            const double u[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
            const double v[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
            double nrm[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
            const double length = std::sqrt(nrm[0] * nrm[0] + nrm[1] * nrm[1] + nrm[2] * nrm[2]);
            for (double& x : nrm) x = length > 0.0 ? x / length : 0.0;
            appendPoint(out, "facet normal", nrm[0], nrm[1], nrm[2]);
            out += "outer loop\n";
            appendPoint(out, "vertex", a.x, a.y, a.z);
            appendPoint(out, "vertex", b.x, b.y, b.z);
            appendPoint(out, "vertex", c.x, c.y, c.z);
            out += "endloop\nendfacet\n";
        }
    }
    out += "endsolid " + name + "\n";
    return out;
}
