#pragma once
// The project display mesh in OpenGL buffer objects, one set for the
// process. The host's views share their OpenGL objects, so every view draws
// from this one copy: each array of the mesh is sent when it changed (its
// stamp in the workspace block, project/Rop.h), by whichever view draws first,
// and never again while it stays. Positions and normals are sent in single
// precision, as OpenGL draws them; colours and indices as they stand.
//
// Beside the triangles, the lattice of a height grid as the wire views draw
// it: its edges as line strips of node numbers, one a column and one a row,
// made once for a lattice size (each edge drawn from its lower node to its
// upper one, as the views drew them edge by edge, so the pixels are the same), drawn
// over the mesh's positions when the mesh holds that grid's nodes and heights
// as they stand, else over positions of the grid's own, sent again when the
// grid is another, or its id or one of its heights changed. One mesh and one
// grid of its own are held at a time; what is held for a project or a grid
// that no operation has any more is freed at a view's next redraw.
//
// Used on the interface thread, while a host view draws (its context
// current), the display-arrays lock held around whatever reads a workspace
// block (CROpman::DisplayArraysLock).

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>

struct GBuff;
struct Ring;
struct RopWorkspaceParams;

class CDisplayMeshBuffers {
public:
    // How many times each kind of array went to OpenGL since the process started.
    struct Sent {
        unsigned vertices = 0;  // the mesh's positions
        unsigned normals = 0;   // the mesh's normals
        unsigned colours = 0;   // the mesh's colours
        unsigned indices = 0;   // the mesh's triangles
        unsigned gridNodes = 0; // positions of a grid whose nodes the mesh does not hold
        unsigned lattice = 0;   // the strips of a lattice size
    };

    // The process's one set.
    static CDisplayMeshBuffers& Instance();
    CDisplayMeshBuffers(const CDisplayMeshBuffers&) = delete;
    CDisplayMeshBuffers& operator=(const CDisplayMeshBuffers&) = delete;

    // One glDrawElements of the block's triangles with its positions, normals and colours, their arrays enabled
    // around it (vertex, colour, normal; disabled in the opposite order). False, drawing nothing, when the arrays are
    // not whole (no normals, normals or colours short of the positions, an index past them) or OpenGL takes no
    // buffer.
    bool DrawTriangles(const RopWorkspaceParams& block);
    // Every edge of the grid's lattice as a line, in the state the caller set (colour, lighting). `mesh` (may be
    // null) is the project's block, whose positions serve when it was built from this very grid on `projectGrid`'s
    // nodes. False, drawing nothing, for a grid without nodes or when OpenGL takes no buffer.
    bool DrawLattice(const GBuff& grid, const RopWorkspaceParams* mesh, const GBuff* projectGrid);
    // Frees what is held for a block or a grid that none of the listed operations (Rop pointers; may be null) has.
    void ForgetUnlisted(const Ring* operations);
    // Frees every buffer.
    void Release();

    const Sent& SentSoFar() const { return m_sent; }
    // The bytes OpenGL holds in the buffers now: every array sent is of 4-byte entries (floats, node numbers).
    size_t HeldBytes() const;

private:
    // One buffer object and the change stamp of what it holds.
    struct Held {
        GLuint name = 0;
        bool whole = false; // holds what `stamp` names, all of it
        int32_t stamp = 0;
        size_t count = 0; // elements sent
    };

    CDisplayMeshBuffers() = default;

    // Sends an array again, with send(name), when `held` does not hold what `stamp` names, counting it in `sent`;
    // false when it cannot be sent.
    template <typename SendFn>
    static bool Refresh(Held& held, int32_t stamp, size_t count, unsigned& sent, SendFn send);

    // Makes the mesh's positions current in m_vertices; false when they cannot be sent.
    bool HoldVertices(const RopWorkspaceParams& block);
    // Makes the block's normals, colours and triangles current; false when they are not whole or cannot be sent.
    bool HoldTriangles(const RopWorkspaceParams& block);
    // Makes the grid's own positions current in m_gridNodes.
    bool HoldGridNodes(const GBuff& grid);
    // Makes the strips of the grid's lattice size current in m_lattice.
    bool HoldLattice(const GBuff& grid);
    // Free the mesh's buffers, the grid's own positions, the lattice's edges.
    void ReleaseMesh();
    void ReleaseGridNodes();
    void ReleaseLattice();

    const RopWorkspaceParams* m_block = nullptr; // the block the mesh buffers hold; not owned, maybe gone
    Held m_vertices, m_normals, m_colours, m_indices;
    uint32_t m_largestIndex = 0;   // of the triangles held
    const GBuff* m_grid = nullptr; // the grid m_gridNodes holds; not owned, maybe gone
    Held m_gridNodes;
    int32_t m_latticeNx = 0, m_latticeNy = 0; // the lattice size m_lattice holds
    Held m_lattice;
    Sent m_sent;
};
