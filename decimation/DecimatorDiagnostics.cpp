// Dumps and consistency checks of the decimator. Each dump goes to the file the caller names.

#include <cstdio>
#include <functional>
#include <unordered_set>

#include "decimation/MeshDecimator.h"
#include "platform/win32/file_access.h"

namespace {

// Writes a dump by the rule every file the programs write follows (replaced whole, a device or FIFO written in
// place): KRT_OK, KRT_ERR_OPEN when it cannot be opened, KRT_ERR_WRITE_TEXT when a write or the replacement fails.
int writeDump(const char* path, const std::function<bool(std::FILE*)>& write)
{
    // FileWriteStream reports failure just as a non-zero result. The callback runs once there is a
    // stream to write to, so this flag tells a failed open from a later failure.
    bool opened = false;
    const auto opening = [&](std::FILE* file) {
        opened = true;
        return write(file);
    };
    if (FileWriteStream(path, opening, FileReplaceOptions(), nullptr) == 0) return KRT_OK;
    return opened ? KRT_ERR_WRITE_TEXT : KRT_ERR_OPEN;
}

// The floats are widened to double for the %lf formats; a negative or zero count from fprintf is
// taken as a failed write.
bool writePoint(std::FILE* file, const char* format, float x, float y, float z)
{
    return std::fprintf(file, format, double(x), double(y), double(z)) > 0;
}

} // namespace

int CMeshDecimator::WriteStlDump(const char* path, const double* vertices, int vertexCount, const int* indices,
                                 int triangleCount)
{
    // An empty mesh is accepted, even with null arrays: with triangleCount 0 the dump holds just
    // the solid and endsolid lines.
    if (!path || vertexCount < 0 || triangleCount < 0 || (triangleCount > 0 && (!vertices || !indices)))
        return KRT_ERR_ARG;
    // The indices are checked before the file is opened, so a bad one returns the argument error
    // and leaves an existing dump untouched.
    for (long long k = 0; k < 3LL * triangleCount; ++k)
        if (indices[k] < 0 || indices[k] >= vertexCount) return KRT_ERR_ARG;
    return writeDump(path, [&](std::FILE* file) {
        bool ok = std::fprintf(file, "solid xyz\n") > 0;
        for (int t = 0; t < triangleCount && ok; ++t) {
            CVec3f c[3];
            for (int k = 0; k < 3; ++k) {
                const double* v = vertices + 3 * static_cast<long long>(indices[3 * t + k]);
                c[k] = CVec3f::FromDoubles(v[0], v[1], v[2]);
            }
            // The normal comes from the same float corners that are written below, so it agrees
            // with them. It is not scaled to unit length: corners (0,0,0), (2,0,0), (0,2,0) give
            // (0,0,4), twice the area, and a triangle with coinciding corners gives zeros.
            const CVec3f n = (c[1] - c[0]).Cross(c[2] - c[0]);
            ok =
                writePoint(file, "facet normal %lf %lf %lf\n", n.x, n.y, n.z) && std::fprintf(file, "outer loop\n") > 0;
            for (int k = 0; k < 3 && ok; ++k) ok = writePoint(file, "vertex %lf %lf %lf\n", c[k].x, c[k].y, c[k].z);
            ok = ok && std::fprintf(file, "endloop\nendfacet\n") > 0;
        }
        return ok && std::fprintf(file, "endsolid xyz\n") > 0;
    });
}

int CMeshDecimator::WriteBoundaryPoints(const char* path) const
{
    if (!path) return KRT_ERR_ARG;
    return writeDump(path, [&](std::FILE* file) {
        bool ok = true;
        for (const CDecimatorTriangle* t : m_triangles) {
            const CDecimatorPoint* const* c = t->corner;
            // The test goes by corner position: corner 0 must be off the relief and corners 1 and
            // 2 on it. A triangle with its one outside corner in another position is passed over.
            // A point shared by several matching triangles is written once for each of them.
            if (m_grid->IsRelief(c[0]->i, c[0]->j) || !m_grid->IsRelief(c[1]->i, c[1]->j) ||
                !m_grid->IsRelief(c[2]->i, c[2]->j))
                continue;
            for (int k = 0; k < 3 && ok; ++k) ok = writePoint(file, "Point %lf,%lf,%lf\n", c[k]->x, c[k]->y, c[k]->z);
        }
        return ok;
    });
}

int CMeshDecimator::WriteReliefBoundaryNodes(const char* path) const
{
    // A grid without columns is an argument error, while a grid in which no node qualifies gives
    // an empty file and success.
    if (!path || m_grid->GetNx() < 1) return KRT_ERR_ARG;
    return writeDump(path, [&](std::FILE* file) {
        bool ok = true;
        // Written are nodes off the relief that still have height: 0.5 passes, 0.00005 counts as
        // flat. The inner loop runs over j, so the nodes of one column come out together.
        for (int i = 0; i < m_grid->GetNx() && ok; ++i)
            for (int j = 0; j < m_grid->GetNy() && ok; ++j)
                if (!m_grid->IsRelief(i, j) && m_grid->Z(i, j) > 0.0001f)
                    ok = writePoint(file, "%lf %lf %lf\n", m_grid->X(i), m_grid->Y(j), m_grid->Z(i, j));
        return ok;
    });
}

void CMeshDecimator::WriteFaceOutline(std::FILE* file, const CDecimatorFace& face)
{
    if (!file) return;
    auto line = [file](const CDecimatorEdge* e) {
        std::fprintf(file, "Line %lf,%lf %lf,%lf\n", double(e->start->x), double(e->start->y), double(e->end->x),
                     double(e->end->y));
    };
    // Bottom and right are listed forwards, top and left backwards, so the edges follow one
    // another round the face. Each line still runs from its edge's own start to its end: for a
    // unit square the third line is 0,1 to 1,1, not the reverse.
    for (const CDecimatorEdge* e : face.bottom) line(e);
    for (const CDecimatorEdge* e : face.right) line(e);
    for (auto it = face.top.rbegin(); it != face.top.rend(); ++it) line(*it);
    for (auto it = face.left.rbegin(); it != face.left.rend(); ++it) line(*it);
}

void CMeshDecimator::WriteTriangleOutline(std::FILE* file, const CDecimatorTriangle& triangle)
{
    if (!file) return;
    for (int k = 0; k < 3; ++k) {
        const CDecimatorPoint* a = triangle.corner[k];
        // The remainder closes the outline: for k = 2 the line goes from corner 2 back to corner
        // 0.
        const CDecimatorPoint* b = triangle.corner[(k + 1) % 3];
        std::fprintf(file, "Line %lf,%lf %lf,%lf\n", double(a->x), double(a->y), double(b->x), double(b->y));
    }
    std::fprintf(file, "=============================\n");
}

void CMeshDecimator::WritePoint(std::FILE* file, const CDecimatorPoint& point)
{
    if (file) writePoint(file, "Point %lf,%lf,%lf\n", point.x, point.y, point.z);
}

// A vertex id is its index in m_vertices, and the check is on identity: a corner with id 5 must be
// the very object at m_vertices[5], so an equal copy fails. The range test comes first because the
// id is then used as an index.
bool CMeshDecimator::CheckTriangleVertices() const
{
    for (const CDecimatorTriangle* t : m_triangles)
        for (const CDecimatorPoint* c : t->corner)
            if (!c || c->id < 0 || c->id >= GetVertexCount() || m_vertices[c->id] != c) return false;
    return true;
}

namespace {

bool inList(const std::vector<CDecimatorPoint*>& points, const CDecimatorPoint* p)
{
    // The id has to be in range before it can index the list; a point with a valid id that is not
    // the listed object is refused.
    return p && p->id >= 0 && p->id < static_cast<int>(points.size()) && points[p->id] == p;
}

// Every edge of the map: filed under its own line and start, linked from both ends, ends in the point list,
// faces in the face list.
bool edgesConsistent(const CDecimatorEdgeMap& map, int dir, const std::vector<CDecimatorPoint*>& points,
                     const std::unordered_set<const CDecimatorFace*>& faces)
{
    for (const auto& [key, line] : map)
        for (const auto& [at, e] : line) {
            // This has to come first, since the tests below read through both end points.
            if (!e || !inList(points, e->start) || !inList(points, e->end)) return false;
            if (e->Direction() != dir || e->start->Line(dir) != key || e->start->Along(dir) != at) return false;
            // The end must lie strictly beyond the start, which rules out reversed and zero-length
            // edges.
            if (e->end->Along(dir) <= at) return false;
            const bool linked = dir == DEC_ALONG_X ? e->start->rightOut == e && e->end->rightIn == e
                                                   : e->start->upOut == e && e->end->upIn == e;
            if (!linked) return false;
            // A null face is accepted on either side; a face that is set must still be in the
            // list, so a pointer to a dropped face is found without reading through it.
            if ((e->highFace && !faces.count(e->highFace)) || (e->lowFace && !faces.count(e->lowFace))) return false;
        }
    return true;
}

// A side: edges of one direction, each starting where the previous one ended.
bool sideChained(const std::vector<CDecimatorEdge*>& side, int dir)
{
    // Refusing an empty side is what lets CheckTopology call front() and back() on the four sides
    // afterwards.
    if (side.empty()) return false;
    for (std::size_t k = 0; k < side.size(); ++k) {
        if (side[k]->Direction() != dir) return false;
        if (k > 0 && side[k]->start != side[k - 1]->end) return false;
    }
    return true;
}

} // namespace

// Points: ids not negative, each set link has the point at the right end. Edges of both maps: as
// edgesConsistent says. Faces: each side chained, the four sides meet at the corners, left and bottom edges name
// the face as their low-side face, right and top edges as their high-side face.
bool CMeshDecimator::CheckTopology(const std::vector<CDecimatorPoint*>& points, const CDecimatorEdgeMap& columnEdges,
                                   const CDecimatorEdgeMap& rowEdges, const std::vector<CDecimatorFace*>& faces)
{
    for (const CDecimatorPoint* p : points) {
        if (!p || p->id < 0) return false;
        // This checks the links from point to edge; edgesConsistent checks the way back, from each
        // filed edge to its two points.
        if ((p->upOut && p->upOut->start != p) || (p->rightOut && p->rightOut->start != p)) return false;
        if ((p->upIn && p->upIn->end != p) || (p->rightIn && p->rightIn->end != p)) return false;
    }
    // The set is built once so that the two face lookups per edge need no walk through the list.
    const std::unordered_set<const CDecimatorFace*> faceSet(faces.begin(), faces.end());
    if (!edgesConsistent(columnEdges, DEC_ALONG_Y, points, faceSet)) return false;
    if (!edgesConsistent(rowEdges, DEC_ALONG_X, points, faceSet)) return false;
    for (const CDecimatorFace* f : faces) {
        if (!f || !sideChained(f->left, DEC_ALONG_Y) || !sideChained(f->right, DEC_ALONG_Y)) return false;
        if (!sideChained(f->bottom, DEC_ALONG_X) || !sideChained(f->top, DEC_ALONG_X)) return false;
        // Sides run from low to high, so opposite corners pair differently. For a face from (0,0)
        // to (4,3), left and bottom both start at (0,0), bottom ends where right starts at (4,0),
        // right and top both end at (4,3), and top starts where left ends at (0,3).
        if (f->left.front()->start != f->bottom.front()->start || f->bottom.back()->end != f->right.front()->start ||
            f->right.back()->end != f->top.back()->end || f->top.front()->start != f->left.back()->end)
            return false;
        // An edge shared by two neighbours is on the right side of one and the left side of the
        // other. With A left of B, the edge between them must have A as highFace and B as lowFace,
        // so swapped or outdated face links fail here.
        for (const CDecimatorEdge* e : f->left)
            if (e->lowFace != f) return false;
        for (const CDecimatorEdge* e : f->bottom)
            if (e->lowFace != f) return false;
        for (const CDecimatorEdge* e : f->right)
            if (e->highFace != f) return false;
        for (const CDecimatorEdge* e : f->top)
            if (e->highFace != f) return false;
    }
    return true;
}
