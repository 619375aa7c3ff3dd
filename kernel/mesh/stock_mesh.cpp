/*
 * Reduces each request to a list of flat triangles and passes it to one routine that creates,
 * fills and finalises the mesh. Boxes are first brought to sorted, grown limits, while traces and
 * circles become point lists whose segments are swept into pairs of wall triangles. The order of a
 * triangle's corners, not the normal stored beside it, settles which way it ends up facing, so
 * every corner list here is order-sensitive. Nothing is kept between calls. Measuring a mesh's box
 * in a frame is the one operation that reads a mesh instead of building one.
 */
#include "kernel/mesh/stock_mesh.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "kernel/curves/trace_convert.h"
#include "kernel/curves/trace_element.h"
#include "kernel/curves/trace_walk.h"
#include "kernel/foundation/box.h"
#include "kernel/foundation/csys.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "kernel/foundation/triangle_query.h"
#include "kernel/mesh/mesh_finalize.h"
#include "kernel/shapes/arc_traces.h"

namespace {

struct Facet {
    Point3 a, b, c;
    Point3 normal; // handed over with the triangle; the finalisation recomputes it from the winding
};

// 0 and *out the finalised mesh of the facets; on failure nothing is handed out and nothing leaks.
int buildMesh(const wchar_t* name, int32_t capacity, const std::vector<Facet>& facets, Mesh** out)
{
    Mesh* mesh = nullptr;
    int status = MESHCreate(name, &capacity, &mesh);
    // The first triangle refused ends the loop and its status is the one returned. With no facets,
    // as from a single-point trace, the loop does nothing and the finalisation's status decides.
    for (size_t k = 0; status == KRT_OK && k < facets.size(); ++k) {
        const Point3 corners[3] = {facets[k].a, facets[k].b, facets[k].c};
        status = MESHAddTriangle(corners, &facets[k].normal, mesh);
    }
    if (status == KRT_OK) status = MESHFinalize(mesh);
    if (status != KRT_OK) {
        MESHFree(&mesh);
        return status;
    }
    *out = mesh;
    return KRT_OK;
}

// The x-y rectangle of a box grown by the margins, the corners of the box sorted per axis.
struct Extent {
    double xlo, ylo, zlo, xhi, yhi, zhi;
};

Extent extentOf(const Box& box, double mx, double my)
{
    // Sorting comes before growing, so swapped corners still grow outwards: x values 10 and 0 with
    // mx = 2 give xlo = -2 and xhi = 12. The z limits take no margin here; a caller wanting one
    // adds it itself.
    return {std::min(box.v[0], box.v[3]) - mx, std::min(box.v[1], box.v[4]) - my, std::min(box.v[2], box.v[5]),
            std::max(box.v[0], box.v[3]) + mx, std::max(box.v[1], box.v[4]) + my, std::max(box.v[2], box.v[5])};
}

// The two upward triangles of a horizontal rectangle at height z.
std::vector<Facet> rectangleFacets(const Extent& e, double z)
{
    const Point3 up{0, 0, 1};
    // Both triangles share the diagonal from (xlo, ylo) to (xhi, yhi) and run counterclockwise
    // seen from above, which keeps them facing up once the normals are recomputed.
    return {{{e.xlo, e.ylo, z}, {e.xhi, e.ylo, z}, {e.xhi, e.yhi, z}, up},
            {{e.xlo, e.ylo, z}, {e.xhi, e.yhi, z}, {e.xlo, e.yhi, z}, up}};
}

// The positions of the trace's points in order.
std::vector<Point3> pointsOf(Trace* trace)
{
    std::vector<Point3> points;
    TRACEForEachPoint(trace, [&](TracePt* p) { points.push_back(p->pos); });
    return points;
}

// Calls fn(P, Q) for every segment of the points, a point within STOCK_POINT_TOL of the previous one skipped.
template <typename Fn>
void forEachSegment(const std::vector<Point3>& points, Fn fn)
{
    if (points.empty()) return;
    Point3 previous = points[0];
    for (size_t k = 1; k < points.size(); ++k) {
        // The distance is taken from the last point kept, not from the direct neighbour, so tiny
        // steps add up instead of vanishing: x = 0, 0.6e-6, 1.2e-6 drops the middle point and
        // yields one segment from 0 to 1.2e-6.
        if (ptDist(points[k], previous) <= STOCK_POINT_TOL) continue;
        fn(previous, points[k]);
        previous = points[k];
    }
}

// The two wall triangles of segment P-Q swept by the offset, both facing along (Q - P) x offset.
void addWall(const Point3& p, const Point3& q, const Point3& offset, std::vector<Facet>& facets)
{
    const Point3 n = pm::cross(pm::sub(q, p), offset);
    const Point3 po = pm::add(p, offset), qo = pm::add(q, offset);
    // For P = (0, 0, 0), Q = (1, 0, 0) and offset (0, 0, 2) the normal is (0, -2, 0). The second
    // triangle starts at the opposite corner, where both edge vectors are negated, so its cross
    // product comes out the same.
    facets.push_back({p, q, po, n});
    facets.push_back({qo, po, q, n});
}

// Four per point covers the cylinder, where a segment adds two walls and two cap triangles; plain
// walls need two. The clamp comes before the cast so that a huge count cannot wrap negative.
int32_t wallCapacity(size_t points) { return static_cast<int32_t>(std::min<size_t>(4 * points, INT32_MAX)); }

int buildWalls(const wchar_t* name, const std::vector<Point3>& points, const Point3& direction, double length,
               Mesh** out)
{
    // The direction is not normalised: (0, 0, 2) with length 5 sweeps 10 units. A negative length
    // reverses the offset and with it the side the walls face.
    const Point3 offset = pm::scale(direction, length);
    std::vector<Facet> facets;
    forEachSegment(points, [&](const Point3& p, const Point3& q) { addWall(p, q, offset, facets); });
    return buildMesh(name, wallCapacity(points.size()), facets, out);
}

} // namespace

int MESHGetFrameBox(const Csys* frame, const Mesh* mesh, Box* box)
{
    if (!mesh || !box) return KRT_ERR_ARG;
    Box result;
    BOXInit(&result);
    for (int32_t k = 0; k < mesh->trianglecount; ++k) {
        const MeshTriangle& t = mesh->triangles[k];
        if (t.flags & MESH_TRIANGLE_FLAGGED) continue;
        MeshVertex* corners[3];
        const int status = MESHGetTriangleVertices(&t, corners);
        if (status != KRT_OK) return status;
        for (const MeshVertex* v : corners) {
            Point3 p{v->x, v->y, v->z};
            // Each corner goes into the frame before it is added, because the box is aligned to
            // the frame's axes; converting a finished world box instead would give a looser one
            // under rotation.
            if (frame) ptfromabs(frame, &p, &p);
            BOXAddPoint(&p, &result);
        }
    }
    *box = result;
    return KRT_OK;
}

int STOCKCreateBoxMesh(const Box* box, const Point3* margin, Mesh** out)
{
    if (!box || !margin || !out) return KRT_ERR_ARG;
    const Extent e = extentOf(*box, margin->x, margin->y);
    const double xlo = e.xlo, ylo = e.ylo, zlo = e.zlo, xhi = e.xhi, yhi = e.yhi, zhi = e.zhi + margin->z;
    // Rows come in pairs: top, bottom, low y, high y, low x, high x. Swapping two corners of a row
    // would turn that triangle inwards, whatever normal is written beside it.
    const std::vector<Facet> facets{
        {{xlo, ylo, zhi}, {xhi, ylo, zhi}, {xhi, yhi, zhi}, {0, 0, 1}},
        {{xlo, ylo, zhi}, {xhi, yhi, zhi}, {xlo, yhi, zhi}, {0, 0, 1}},
        {{xhi, yhi, zlo}, {xhi, ylo, zlo}, {xlo, ylo, zlo}, {0, 0, -1}},
        {{xlo, yhi, zlo}, {xhi, yhi, zlo}, {xlo, ylo, zlo}, {0, 0, -1}},
        {{xlo, ylo, zlo}, {xhi, ylo, zhi}, {xlo, ylo, zhi}, {0, -1, 0}},
        {{xhi, ylo, zhi}, {xlo, ylo, zlo}, {xhi, ylo, zlo}, {0, -1, 0}},
        {{xlo, yhi, zhi}, {xhi, yhi, zhi}, {xlo, yhi, zlo}, {0, 1, 0}},
        {{xhi, yhi, zlo}, {xlo, yhi, zlo}, {xhi, yhi, zhi}, {0, 1, 0}},
        {{xlo, ylo, zhi}, {xlo, yhi, zhi}, {xlo, ylo, zlo}, {-1, 0, 0}},
        {{xlo, yhi, zlo}, {xlo, ylo, zlo}, {xlo, yhi, zhi}, {-1, 0, 0}},
        {{xhi, ylo, zlo}, {xhi, yhi, zhi}, {xhi, ylo, zhi}, {1, 0, 0}},
        {{xhi, yhi, zhi}, {xhi, ylo, zlo}, {xhi, yhi, zlo}, {1, 0, 0}},
    };
    return buildMesh(L"Stock Mesh", 12, facets, out);
}

int STOCKCreatePartingPlaneMesh(const Box* box, Mesh** out)
{
    if (!box || !out) return KRT_ERR_ARG;
    const Extent e = extentOf(*box, 0.0, 0.0);
    return buildMesh(L"Parting Plane Mesh", 2, rectangleFacets(e, (e.zlo + e.zhi) * 0.5), out);
}

int STOCKCreateRectMesh(const Box* box, double marginX, double marginY, Mesh** out)
{
    if (!box || !out) return KRT_ERR_ARG;
    const Extent e = extentOf(*box, marginX, marginY);
    return buildMesh(L"Stock Mesh", 2, rectangleFacets(e, e.zlo), out);
}

int STOCKCreateTriangleMesh(const Point3 points[3], const Point3* normal, Mesh** out)
{
    if (!points || !normal || !out) return KRT_ERR_ARG;
    // Reversing the facet takes another order of points; negating the normal is not enough.
    return buildMesh(L"Stock Mesh", 3, {{points[0], points[1], points[2], *normal}}, out);
}

int STOCKCreateQuadMesh(const Point3 points[5], Mesh** out)
{
    if (!points || !out) return KRT_ERR_ARG;
    Point3 n0{0, 0, 0}, n1{0, 0, 0};
    // A degenerate triple leaves its normal as it is; the finalisation flags such a triangle anyway.
    G3DTriangleNormal(&points[0], &points[1], &points[2], &n0);
    G3DTriangleNormal(&points[2], &points[3], &points[4], &n1);
    return buildMesh(L"Stock Mesh", 2, {{points[0], points[1], points[2], n0}, {points[2], points[3], points[4], n1}},
                     out);
}

int STOCKCreateExtrusionMesh(Trace* trace, const Point3* direction, double length, Mesh** out)
{
    // Nulled ahead of the checks, so a caller can tell from the pointer that no mesh was made,
    // even when a trace without points returns 0.
    if (out) *out = nullptr;
    if (!trace || !direction || !out) return KRT_ERR_ARG;
    const std::vector<Point3> points = pointsOf(trace);
    if (points.empty()) return KRT_OK;
    return buildWalls(L"ExtrusionMesh", points, *direction, length, out);
}

int STOCKCreateProfileCylinderMesh(Trace* trace, const Point3* direction, double length, Mesh** out)
{
    // Tested before the other arguments, and *out is not written, so a caller must null its
    // pointer beforehand to recognise this case.
    if (!trace) return KRT_OK;
    if (!direction || !out) return KRT_ERR_ARG;
    std::vector<Point3> points;
    if (TRACEHasArcs(trace)) {
        double tol = 0.0;
        TOLGet(TOL_ARC, &tol);
        Trace* stroked = nullptr;
        const int status = TRACEStroke(tol, trace, &stroked);
        if (status == KRT_OK) points = pointsOf(stroked);
        // The points were copied by position, so the stroked trace can go on success and failure
        // alike.
        LSTDestroy(&stroked);
        if (status != KRT_OK) return status;
    } else {
        points = pointsOf(trace);
    }
    return buildWalls(L"Cylinder Stock Mesh", points, *direction, length, out);
}

int STOCKCreateCylinderMesh(const Point3* centre, const Point3* xDir, const Point3* axis, double height, double radius,
                            Mesh** out)
{
    if (!centre || !xDir || !axis || !out) return KRT_ERR_ARG;
    if (axis->x == 0.0 && axis->y == 0.0 && axis->z == 0.0) return KRT_ERR_ARG;
    double tol = 0.0;
    TOLGet(TOL_ARC, &tol);
    // Both start null because the clean-up below runs even when the circle or the stroke was never
    // made.
    Trace* circle = nullptr;
    Trace* stroked = nullptr;
    int status = SHAPEMakeCircleTrace(centre, radius, xDir, axis, &circle);
    if (status == KRT_OK) status = TRACEStroke(tol, circle, &stroked);
    std::vector<Point3> points;
    if (status == KRT_OK) points = pointsOf(stroked);
    LSTDestroy(&stroked);
    LSTDestroy(&circle);
    if (status != KRT_OK) return status;

    const Point3 lift = pm::scale(*axis, height);
    const Point3 top = pm::add(*centre, lift);
    std::vector<Facet> facets;
    forEachSegment(points, [&](const Point3& p, const Point3& q) {
        // The same additions as in addWall, so cap and wall corners have identical coordinates and
        // merge.
        const Point3 pl = pm::add(p, lift), ql = pm::add(q, lift);
        // Each segment adds one slice to a fan about the centre. With p = (1, 0, 0), q = (0, 1, 0)
        // and the centre at the origin the normal is (0, 0, 1); the top slice's order ql, top, pl
        // gives the same direction.
        facets.push_back({p, q, *centre, pm::cross(pm::sub(q, p), pm::sub(*centre, p))});
        addWall(p, q, lift, facets);
        facets.push_back({ql, top, pl, pm::cross(pm::sub(top, ql), pm::sub(pl, ql))});
    });
    return buildMesh(L"Cylinder Stock Mesh", wallCapacity(points.size()), facets, out);
}
