/*
 * Turns a height grid into triangles in three passes over shared lists of points, edges and faces.
 * DecimateGrid stores the input, has the rectangle builder cover the grid, splits faces whose
 * triangles miss a node by more than the chordal deviation, then emits the triangles of the wanted
 * part. Measuring and emitting cut a face by the same ear clipping, so what was measured is what
 * comes out. The builder must outlive the splitting, because it keeps the topology consistent
 * across neighbours. Faces, points, edges and triangles are raw pointers owned here and freed in
 * Clear.
 */
#include "decimation/MeshDecimator.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <deque>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "decimation/RectangleBuilder.h"

CMeshDecimator::CMeshDecimator(double aspectRatio, double limitingLength, double chordalDeviation, bool part)
    : m_grid(std::make_unique<CDecimatorGrid>()), m_aspectRatio(aspectRatio), m_limitingLength(limitingLength),
      m_chordalDeviation(chordalDeviation), m_part(part)
{
}

CMeshDecimator::~CMeshDecimator() { Clear(); }

void CMeshDecimator::Clear()
{
    // The builder holds pointers into the lists below, so it goes before they are emptied.
    m_builder.reset();
    for (CDecimatorPoint* p : m_vertices) delete p;
    m_vertices.clear();
    for (CDecimatorFace* f : m_faces) delete f;
    m_faces.clear();
    DECDeleteEdges(m_columnEdges);
    DECDeleteEdges(m_rowEdges);
    for (CDecimatorTriangle* t : m_triangles) delete t;
    m_triangles.clear();
    m_indices.clear();
    m_slivers = CSliverList();
}

// ---- Entry points ----

int CMeshDecimator::StoreGrid(double cell, const float* heights, const int* mask, int nx, int ny, double xmin,
                              double ymin, double zmin, double xmax, double ymax, double zmax)
{
    if (nx < 1 || ny < 1 || !heights || !mask) return KRT_ERR_ARG;
    // Written as !(cell > 0) so that a NaN cell is refused too.
    if (!(cell > 0) || !std::isfinite(cell) || !std::isfinite(xmin) || !std::isfinite(ymin)) return KRT_ERR_ARG;
    // The product is widened first: 50000 x 50000 is 2.5e9 nodes, which would overflow an int.
    if (static_cast<long long>(nx) * ny > INT_MAX) return KRT_ERR_ARG;
    m_grid->SetNx(nx);
    m_grid->SetNy(ny);
    m_grid->SetCell(cell);
    m_grid->SetHeights(heights);
    m_grid->SetMask(mask);
    m_grid->SetBoxMin(xmin, ymin, zmin);
    m_grid->SetBoxMax(xmax, ymax, zmax);
    m_grid->ClearFlags();
    return KRT_OK;
}

// Leaves m_used alone, so DecimateGrid can still be called afterwards.
int CMeshDecimator::SetGrid(double cell, const float* heights, const int* mask, int nx, int ny, double xmin,
                            double ymin, double zmin, double xmax, double ymax, double zmax)
{
    try {
        return StoreGrid(cell, heights, mask, nx, ny, xmin, ymin, zmin, xmax, ymax, zmax);
    } catch (const std::bad_alloc&) {
        return KRT_ERR_NOMEM;
    }
}

int CMeshDecimator::DecimateGrid(double cell, const float* heights, const int* mask, int nx, int ny, double xmin,
                                 double ymin, double zmin, double xmax, double ymax, double zmax,
                                 const std::function<bool()>& abort)
{
    // A second grid would mix with the first one's lists: refused, and the first result stays.
    if (m_used) return KRT_ERR_ARG;
    int status = KRT_OK;
    try {
        status = StoreGrid(cell, heights, mask, nx, ny, xmin, ymin, zmin, xmax, ymax, zmax);
        if (status != KRT_OK) return status;
        // Set only once the input is accepted: a call refused for its arguments may be repeated,
        // while an aborted one uses the decimator up.
        m_used = true;
        status = BuildRectangles(abort);
        if (status == KRT_OK) status = RefineFaces(abort);
        if (status == KRT_OK) status = TriangulateFaces(abort);
    } catch (const std::bad_alloc&) {
        status = KRT_ERR_NOMEM;
    }
    m_builder.reset();
    // Also frees what a pass had built before an abort or a failed allocation, so both counts read
    // 0.
    if (status != KRT_OK) Clear();
    return status;
}

void CMeshDecimator::GetVertices(double* out) const
{
    // Points are stored in id order, so vertex k is the one the triangle indices call k. Points
    // used only by the other part's triangles are written too.
    for (const CDecimatorPoint* p : m_vertices) {
        *out++ = p->x;
        *out++ = p->y;
        *out++ = p->z;
    }
}

void CMeshDecimator::GetTriangleIndices(int* out) const { std::copy(m_indices.begin(), m_indices.end(), out); }

// ---- Passes ----

int CMeshDecimator::BuildRectangles(const std::function<bool()>& abort)
{
    // The builder reads the grid's size and makes its first point at node (0, 0) on construction,
    // so the grid must be stored by now.
    m_builder = std::make_unique<CRectangleBuilder>(m_grid.get(), m_aspectRatio, m_limitingLength, m_chordalDeviation,
                                                    &m_vertices, &m_columnEdges, &m_rowEdges);
    const int status = m_builder->Run(&m_faces, abort);
    m_rectanglesSucceeded = m_builder->Succeeded();
    return status;
}

// Entry k stays outline point k, which lets the ears' positions index the outline directly.
std::vector<CIndexPair> CMeshDecimator::ToGridIndices(const std::vector<CDecimatorPoint*>& outline) const
{
    std::vector<CIndexPair> pairs(outline.size());
    for (std::size_t k = 0; k < outline.size(); ++k) pairs[k].Set(outline[k]->i, outline[k]->j);
    return pairs;
}

std::vector<CEar> CMeshDecimator::CutIntoEars(const CDecimatorFace& face,
                                              const std::vector<CDecimatorPoint*>& outline) const
{
    // The outline runs (i0, j0), the bottom side's points, (i1, j0), ...: the bottom-right corner leads ties.
    CEarClipper clipper(ToGridIndices(outline), static_cast<int>(face.bottom.size()));
    clipper.Triangulate();
    return clipper.Ears();
}

namespace {

// Rounds toward minus infinity, where C++ division truncates: -7 / 2 gives -3 with remainder -1,
// corrected to -4.
long long floorDiv(long long a, long long b)
{
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Calls visit(i, j) for every node of the closed plan triangle a, b, c (node units, counter-clockwise, not flat).
template <typename Visit>
void forNodesIn(const CIndexPair& a, const CIndexPair& b, const CIndexPair& c, Visit visit)
{
    const CIndexPair* v[3] = {&a, &b, &c};
    const int jlo = std::min({a.j, b.j, c.j}), jhi = std::max({a.j, b.j, c.j});
    const int ilo = std::min({a.i, b.i, c.i}), ihi = std::max({a.i, b.i, c.i});
    for (int j = jlo; j <= jhi; ++j) {
        // Each side can only narrow lo..hi. For (0, 0), (3, 0), (0, 2) in row 1, the slanted side
        // has rest 3 and dy 2, so hi = 1; the left side gives lo = 0, and nodes 0 and 1 are
        // visited.
        long long lo = ilo, hi = ihi;
        // Each side p -> q keeps the nodes left of it: (q - p) x (n - p) >= 0, linear in i along the row.
        for (int k = 0; k < 3; ++k) {
            const CIndexPair& p = *v[k];
            const CIndexPair& q = *v[(k + 1) % 3];
            const long long dx = q.i - p.i, dy = q.j - p.j;
            const long long rest = dx * (j - p.j) + dy * p.i; // side(i) = rest - dy * i >= 0
            if (dy == 0) {
                // A horizontal side keeps the whole row or none of it; the range is emptied and
                // later sides cannot reopen it.
                if (rest < 0) hi = lo - 1;
            } else if (dy > 0) {
                hi = std::min(hi, floorDiv(rest, dy));
            } else {
                // Here i >= -rest / -dy, rounded up, which equals the negated floor.
                lo = std::max(lo, -floorDiv(rest, -dy));
            }
        }
        for (long long i = lo; i <= hi; ++i) visit(static_cast<int>(i), j);
    }
}

} // namespace

// The node of the face farthest beyond the chordal deviation from the plane of a triangle it lies in.
bool CMeshDecimator::WorstNode(const CDecimatorFace& face, int* iw, int* jw) const
{
    const std::vector<CDecimatorPoint*> outline = face.GetOutline();
    // Starting from the tolerance means only nodes beyond it count; iw and jw stay untouched when
    // there are none.
    double worst = m_chordalDeviation;
    bool found = false;
    // All ears are measured whatever m_part says, so the relief and flat decimators split alike
    // and get the same points.
    for (const CEar& ear : CutIntoEars(face, outline)) {
        const CDecimatorPoint* p[3] = {outline[ear.prev], outline[ear.ear], outline[ear.next]};
        CIndexPair n[3];
        for (int k = 0; k < 3; ++k) n[k].Set(p[k]->i, p[k]->j);
        const long long cross = static_cast<long long>(n[1].i - n[0].i) * (n[2].j - n[0].j) -
                                static_cast<long long>(n[1].j - n[0].j) * (n[2].i - n[0].i);
        if (cross == 0) continue; // a sliver: its nodes lie on the sides of the triangles beside it
        // forNodesIn keeps nodes left of each side and would find none inside a clockwise
        // triangle.
        if (cross < 0) std::swap(n[1], n[2]);
        const CVec3d a = m_grid->LocalPoint(n[0].i, n[0].j);
        CVec3d normal = (m_grid->LocalPoint(n[1].i, n[1].j) - a).Cross(m_grid->LocalPoint(n[2].i, n[2].j) - a);
        // With unit length, the dot product below is the distance from the plane.
        normal.NormalizeAbove(0.0);
        forNodesIn(n[0], n[1], n[2], [&](int i, int j) {
            const double d = std::fabs(normal.Dot(m_grid->LocalPoint(i, j) - a));
            if (d > worst) {
                worst = d;
                *iw = i;
                *jw = j;
                found = true;
            }
        });
    }
    return found;
}

// A work list of faces: each is measured, split if needed, and its pieces and touched neighbours
// are measured again until the queue runs dry. pending keeps a face from being queued twice, and
// position gives its slot in m_faces.
int CMeshDecimator::RefineFaces(const std::function<bool()>& abort)
{
    std::unordered_map<const CDecimatorFace*, std::size_t> position;
    std::unordered_set<const CDecimatorFace*> pending;
    std::deque<CDecimatorFace*> queue(m_faces.begin(), m_faces.end());
    for (std::size_t k = 0; k < m_faces.size(); ++k) {
        position[m_faces[k]] = k;
        pending.insert(m_faces[k]);
    }
    auto enqueue = [&](CDecimatorFace* f) {
        if (pending.insert(f).second) queue.push_back(f);
    };
    while (!queue.empty()) {
        if (abort && abort()) return KRT_ERR_ABORTED;
        CDecimatorFace* face = queue.front();
        queue.pop_front();
        // Removed on taking, so a later split next door can queue this face again.
        pending.erase(face);
        int iw = 0, jw = 0;
        if (!WorstNode(*face, &iw, &jw)) continue;
        std::vector<CDecimatorFace*> pieces;
        const int status = m_builder->SplitFace(face, iw, jw, &pieces);
        // Done before the status is checked: the split may fail after the old face was deleted,
        // and m_faces must then own the live pieces. A single cell yields no pieces and simply
        // stays.
        if (!pieces.empty()) {
            // The first piece takes the face's place in the list, the others go to its end.
            const std::size_t at = position[face];
            // The old face is deleted and a piece may have received its address, so this entry
            // must go before the pieces are entered.
            position.erase(face);
            m_faces[at] = pieces[0];
            position[pieces[0]] = at;
            for (std::size_t k = 1; k < pieces.size(); ++k) {
                position[pieces[k]] = m_faces.size();
                m_faces.push_back(pieces[k]);
            }
        }
        if (status != KRT_OK) return status;
        for (CDecimatorFace* piece : pieces) enqueue(piece);
        // A neighbour that gained a point on a side is triangulated anew and measured again.
        for (CDecimatorFace* touched : m_builder->TakeTouchedFaces()) enqueue(touched);
    }
    return KRT_OK;
}

int CMeshDecimator::TriangulateFaces(const std::function<bool()>& abort)
{
    for (CDecimatorFace* face : m_faces) {
        if (abort && abort()) return KRT_ERR_ABORTED;
        TriangulateFace(face);
    }
    // Slivers have no orientation in plan, so they are turned here, once all indices are in place.
    m_slivers.Reorient(*m_grid, &m_indices);
    return KRT_OK;
}

void CMeshDecimator::TriangulateFace(CDecimatorFace* face)
{
    const std::vector<CDecimatorPoint*> outline = face->GetOutline();
    for (const CEar& ear : CutIntoEars(*face, outline)) {
        CDecimatorPoint* p0 = outline[ear.prev];
        CDecimatorPoint* p1 = outline[ear.ear];
        CDecimatorPoint* p2 = outline[ear.next];
        const bool anyRelief =
            m_grid->IsRelief(p0->i, p0->j) || m_grid->IsRelief(p1->i, p1->j) || m_grid->IsRelief(p2->i, p2->j);
        // One relief corner out of three is enough for the relief part to keep the triangle and
        // the flat part to skip it.
        if (anyRelief != m_part) continue;
        EmitTriangle(p0, p1, p2, face);
    }
}

// Orientation in plan from the node indices, exact; *degenerate when the three are collinear.
bool CMeshDecimator::IsCounterClockwise(const CDecimatorPoint& p0, const CDecimatorPoint& p1, const CDecimatorPoint& p2,
                                        bool* degenerate)
{
    const long long z =
        static_cast<long long>(p1.i - p0.i) * (p2.j - p0.j) - static_cast<long long>(p1.j - p0.j) * (p2.i - p0.i);
    *degenerate = z == 0;
    // False for a collinear triple as well, so callers must look at *degenerate before taking it
    // as clockwise.
    return z > 0;
}

void CMeshDecimator::EmitTriangle(CDecimatorPoint* p0, CDecimatorPoint* p1, CDecimatorPoint* p2, CDecimatorFace* face)
{
    bool degenerate = false;
    const bool ccw = IsCounterClockwise(*p0, *p1, *p2, &degenerate);
    if (!ccw && !degenerate) std::swap(p1, p2);
    auto triangle = std::make_unique<CDecimatorTriangle>();
    triangle->corner[0] = p0;
    triangle->corner[1] = p1;
    triangle->corner[2] = p2;
    // Released only after the list holds it; if push_back throws, the unique_ptr still frees the
    // triangle.
    m_triangles.push_back(triangle.get());
    CDecimatorTriangle* t = triangle.release();
    // The position passed is the triangle's own: triangle k has its ids at 3k in m_indices, since
    // both lists grow together.
    if (degenerate) m_slivers.Add(t, face, static_cast<int>(m_triangles.size() - 1));
    m_indices.insert(m_indices.end(), {p0->id, p1->id, p2->id});
}
