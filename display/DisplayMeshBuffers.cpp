#define GL_GLEXT_PROTOTYPES
#include "display/DisplayMeshBuffers.h"

#include <GL/glext.h>

#include <algorithm>
#include <vector>

#include "kernel/heightgrid/gbuff.h"
#include "project/Rop.h"

namespace {

// Entries of an array per vertex: x, y, z (or r, g, b).
constexpr size_t kPerVertex = 3;

// Sends `count` elements of T into the buffer, written in place by fill(T* to); false when OpenGL gives no memory.
template <typename T, typename Fill>
bool Send(GLenum target, GLuint& name, size_t count, Fill fill)
{
    if (name == 0) glGenBuffers(1, &name);
    glBindBuffer(target, name);
    const GLsizeiptr bytes = GLsizeiptr(count * sizeof(T));
    // An array sent again at the same size is written over the storage it had: new storage would be zeroed, and
    // faulted in page by page, before it is written.
    GLint64 held = -1;
    glGetBufferParameteri64v(target, GL_BUFFER_SIZE, &held);
    if (held != GLint64(bytes)) glBufferData(target, bytes, nullptr, GL_STATIC_DRAW);
    // Written where OpenGL keeps it: no copy of the array stands between the mesh and the buffer.
    void* to =
        bytes > 0 ? glMapBufferRange(target, 0, bytes, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT) : nullptr;
    if (to != nullptr) fill(static_cast<T*>(to));
    const bool sent = to != nullptr && glUnmapBuffer(target) == GL_TRUE;
    glBindBuffer(target, 0);
    return sent || bytes == 0;
}

// Sends the first `count` entries of a double array as single precision.
template <typename Source>
bool SendAsFloats(GLuint& name, const Source& values, size_t count)
{
    return Send<GLfloat>(GL_ARRAY_BUFFER, name, count, [&values, count](GLfloat* to) {
        std::transform(values.begin(), values.begin() + std::ptrdiff_t(count), to,
                       [](double v) { return static_cast<GLfloat>(v); });
    });
}

void Free(GLuint& name)
{
    if (name != 0) glDeleteBuffers(1, &name);
    name = 0;
}

// The index that ends one line strip and starts the next.
constexpr GLuint kRestart = 0xFFFFFFFFu;

// The indices of the lattice's strips: every node twice, and a restart after each column and each row.
size_t LatticeStripIndices(int nx, int ny) { return 2 * size_t(nx) * size_t(ny) + size_t(nx) + size_t(ny); }

// The lattice as line strips: one along y through each column, then one along x through each row. Every edge between
// neighbouring nodes is drawn once, from its node of lower i or j to the other.
void WriteLatticeStrips(int nx, int ny, GLuint* to)
{
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < ny; ++j) *to++ = GLuint(i * ny + j);
        *to++ = kRestart;
    }
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) *to++ = GLuint(i * ny + j);
        *to++ = kRestart;
    }
}

// Binds the element buffer and draws its `count` indices as `mode` over the arrays set.
void DrawIndexed(GLenum mode, GLuint indices, size_t count)
{
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
    glDrawElements(mode, GLsizei(count), GL_UNSIGNED_INT, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Points an array of three floats a vertex (glVertexPointer, glColorPointer) at the buffer.
void PointAt(GLuint buffer, void (*point)(GLint, GLenum, GLsizei, const void*))
{
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    point(3, GL_FLOAT, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// True when the two grids' nodes lie at the same places, to the last bit.
bool SameNodes(const GBuff& a, const GBuff& b)
{
    return a.nx == b.nx && a.ny == b.ny && a.range[0] == b.range[0] && a.range[2] == b.range[2] && a.dx == b.dx &&
           a.dy == b.dy;
}

// True when the buffer's positions have the grid's heights as they stand: compared where OpenGL keeps them, since
// not every change of a grid's heights takes a new id.
bool HeightsHeld(GLuint name, const GBuff& grid)
{
    if (name == 0) return false;
    const size_t nodes = size_t(grid.nx) * size_t(grid.ny);
    glBindBuffer(GL_ARRAY_BUFFER, name);
    const auto* held = static_cast<const GLfloat*>(
        glMapBufferRange(GL_ARRAY_BUFFER, 0, GLsizeiptr(nodes * kPerVertex * sizeof(GLfloat)), GL_MAP_READ_BIT));
    bool same = held != nullptr;
    for (size_t k = 0; same && k < nodes; ++k) same = held[kPerVertex * k + 2] == grid.heights[k];
    if (held != nullptr) glUnmapBuffer(GL_ARRAY_BUFFER);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return same;
}

// The vertices of the block: positions, and normals and colours for as many.
size_t VertexCount(const RopWorkspaceParams& block)
{
    return block.meshVertices != nullptr ? block.meshVertices->size() / kPerVertex : 0;
}

} // namespace

template <typename SendFn>
bool CDisplayMeshBuffers::Refresh(Held& held, int32_t stamp, size_t count, unsigned& sent, SendFn send)
{
    if (held.whole && held.stamp == stamp && held.name != 0) return true;
    held.whole = false;
    if (!send(held.name)) return false;
    held.whole = true;
    held.stamp = stamp;
    held.count = count;
    ++sent;
    return true;
}

CDisplayMeshBuffers& CDisplayMeshBuffers::Instance()
{
    // Never destroyed: its buffers live in the views' shared objects, which outlast any static.
    static CDisplayMeshBuffers* buffers = new CDisplayMeshBuffers;
    return *buffers;
}

bool CDisplayMeshBuffers::HoldVertices(const RopWorkspaceParams& block)
{
    if (m_block != &block) ReleaseMesh();
    m_block = &block;
    const size_t count = VertexCount(block) * kPerVertex;
    return Refresh(m_vertices, block.verticesStamp, count, m_sent.vertices,
                   [&block, count](GLuint& name) { return SendAsFloats(name, *block.meshVertices, count); });
}

bool CDisplayMeshBuffers::HoldTriangles(const RopWorkspaceParams& block)
{
    const size_t vertices = VertexCount(block), entries = vertices * kPerVertex;
    if (block.meshVertices == nullptr || block.meshIndices == nullptr || block.meshNormals == nullptr ||
        block.meshColors == nullptr || block.meshNormals->empty() || block.meshNormals->size() < entries ||
        block.meshColors->size() < entries)
        return false;
    if (!HoldVertices(block)) return false;
    if (!Refresh(m_normals, block.normalsStamp, entries, m_sent.normals,
                 [&block, entries](GLuint& name) { return SendAsFloats(name, *block.meshNormals, entries); }))
        return false;
    const std::vector<float>& colours = *block.meshColors;
    if (!Refresh(m_colours, block.coloursStamp, entries, m_sent.colours, [&colours, entries](GLuint& name) {
            return Send<GLfloat>(GL_ARRAY_BUFFER, name, entries,
                                 [&colours, entries](GLfloat* to) { std::copy_n(colours.begin(), entries, to); });
        }))
        return false;
    const std::vector<int32_t>& indices = *block.meshIndices;
    const bool sent = Refresh(m_indices, block.indicesStamp, indices.size(), m_sent.indices, [&](GLuint& name) {
        // Checked once as they are sent, not at every drawing: an index outside the vertices draws no mesh.
        if (std::any_of(indices.begin(), indices.end(), [](int32_t k) { return k < 0; })) return false;
        m_largestIndex = 0;
        return Send<GLuint>(GL_ELEMENT_ARRAY_BUFFER, name, indices.size(), [&](GLuint* to) {
            for (const int32_t k : indices) {
                m_largestIndex = std::max(m_largestIndex, uint32_t(k));
                *to++ = GLuint(k);
            }
        });
    });
    return sent && (m_indices.count == 0 || m_largestIndex < vertices);
}

bool CDisplayMeshBuffers::DrawTriangles(const RopWorkspaceParams& block)
{
    if (!HoldTriangles(block)) return false;
    if (m_indices.count == 0) return true;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    PointAt(m_vertices.name, glVertexPointer);
    glBindBuffer(GL_ARRAY_BUFFER, m_normals.name);
    glNormalPointer(GL_FLOAT, 0, nullptr);
    PointAt(m_colours.name, glColorPointer);
    DrawIndexed(GL_TRIANGLES, m_indices.name, m_indices.count);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    return true;
}

bool CDisplayMeshBuffers::HoldGridNodes(const GBuff& grid)
{
    const size_t count = size_t(grid.nx) * size_t(grid.ny) * kPerVertex;
    if (m_grid != &grid || m_gridNodes.count != count || !HeightsHeld(m_gridNodes.name, grid))
        m_gridNodes.whole = false;
    m_grid = &grid;
    return Refresh(m_gridNodes, grid.id, count, m_sent.gridNodes, [&grid, count](GLuint& name) {
        return Send<GLfloat>(GL_ARRAY_BUFFER, name, count, [&grid](GLfloat* to) {
            for (int i = 0; i < grid.nx; ++i)
                for (int j = 0; j < grid.ny; ++j) {
                    const Point3 p = GBUFFNodePoint(&grid, i, j);
                    *to++ = GLfloat(p.x);
                    *to++ = GLfloat(p.y);
                    *to++ = grid.heights[GBUFFNodeOffset(&grid, i, j)];
                }
        });
    });
}

bool CDisplayMeshBuffers::HoldLattice(const GBuff& grid)
{
    // Stamped by its size: the edges join the same node numbers for every grid of that size.
    const int nx = grid.nx, ny = grid.ny;
    if (m_latticeNx != nx || m_latticeNy != ny) m_lattice.whole = false;
    m_latticeNx = nx;
    m_latticeNy = ny;
    const size_t count = LatticeStripIndices(nx, ny);
    return Refresh(m_lattice, 0, count, m_sent.lattice, [nx, ny, count](GLuint& name) {
        return Send<GLuint>(GL_ELEMENT_ARRAY_BUFFER, name, count,
                            [nx, ny](GLuint* to) { WriteLatticeStrips(nx, ny, to); });
    });
}

bool CDisplayMeshBuffers::DrawLattice(const GBuff& grid, const RopWorkspaceParams* mesh, const GBuff* projectGrid)
{
    if (grid.heights == nullptr || grid.nx <= 0 || grid.ny <= 0) return false;
    const bool meshNodes = mesh != nullptr && projectGrid != nullptr && SameNodes(grid, *projectGrid) &&
                           VertexCount(*mesh) == size_t(grid.nx) * size_t(grid.ny) && RopMeshShowsGrid(*mesh, grid);
    GLuint positions = 0;
    if (meshNodes && HoldVertices(*mesh)) {
        // The grid's nodes are the mesh's: no copy of its own is kept.
        ReleaseGridNodes();
        positions = m_vertices.name;
    } else if (HoldGridNodes(grid)) {
        positions = m_gridNodes.name;
    }
    if (positions == 0 || !HoldLattice(grid)) return false;
    if (m_lattice.count == 0) return true;
    glEnableClientState(GL_VERTEX_ARRAY);
    PointAt(positions, glVertexPointer);
    glEnable(GL_PRIMITIVE_RESTART);
    glPrimitiveRestartIndex(kRestart);
    DrawIndexed(GL_LINE_STRIP, m_lattice.name, m_lattice.count);
    glDisable(GL_PRIMITIVE_RESTART);
    glDisableClientState(GL_VERTEX_ARRAY);
    return true;
}

void CDisplayMeshBuffers::ForgetUnlisted(const Ring* operations)
{
    bool blockListed = false, gridListed = false;
    if (operations != nullptr)
        LSTForEachNode(operations->head, [&](RNode* node) {
            const Rop* rop = RopFromNode(node);
            if (rop == nullptr) return;
            blockListed = blockListed || (m_block != nullptr && rop->workspace == m_block);
            gridListed = gridListed || (m_grid != nullptr && rop->grid == m_grid && rop->grid->id == m_gridNodes.stamp);
        });
    if (!blockListed) ReleaseMesh();
    if (!gridListed) ReleaseGridNodes();
    // The lattice depends only on a size: it goes with the last thing it could serve.
    if (m_block == nullptr && m_grid == nullptr) ReleaseLattice();
}

size_t CDisplayMeshBuffers::HeldBytes() const
{
    size_t entries = 0;
    for (const Held* held : {&m_vertices, &m_normals, &m_colours, &m_indices, &m_gridNodes, &m_lattice})
        if (held->name != 0) entries += held->count;
    return entries * sizeof(GLfloat);
}

void CDisplayMeshBuffers::ReleaseMesh()
{
    for (Held* held : {&m_vertices, &m_normals, &m_colours, &m_indices}) {
        Free(held->name);
        *held = {};
    }
    m_block = nullptr;
    m_largestIndex = 0;
}

void CDisplayMeshBuffers::ReleaseGridNodes()
{
    Free(m_gridNodes.name);
    m_gridNodes = {};
    m_grid = nullptr;
}

void CDisplayMeshBuffers::ReleaseLattice()
{
    Free(m_lattice.name);
    m_lattice = {};
    m_latticeNx = m_latticeNy = 0;
}

void CDisplayMeshBuffers::Release()
{
    ReleaseMesh();
    ReleaseGridNodes();
    ReleaseLattice();
}
