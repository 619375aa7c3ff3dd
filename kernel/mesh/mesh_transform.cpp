/*
 * Moves, turns, mirrors and scales a mesh in place, and answers whether edges and vertices are
 * features and whether a mesh lies inside a trace. Each transform rewrites the coordinates in the
 * vertex table, then brings the derived data up to date and takes a new stamp. Translation shifts
 * the box itself, since normals do not change; the others rebuild through renew. The feature
 * queries read the normals stored on the triangles, so those must be current when they are asked.
 */
#include "kernel/mesh/mesh_transform.h"

#include <cmath>

#include "kernel/contours/point_in_trace.h"
#include "kernel/curves/trace_convert.h"
#include "kernel/curves/trace_copy.h"
#include "kernel/foundation/csys.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/single.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/mesh_finalize.h"

namespace {

// A point closer than this to the origin is not subtracted and added back around a rotation or mirror.
constexpr double kAtOrigin = 1e-14;

Point3 positionOf(const MeshVertex& v) { return {v.x, v.y, v.z}; }

void place(MeshVertex& v, const Point3& p)
{
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
}

template <typename Fn>
void forEachVertex(Mesh* mesh, Fn fn)
{
    // Takes in deleted records too, unlike the loop in MESHIsInsideTrace.
    for (int32_t k = 0; k < mesh->vertexcount; ++k) fn(mesh->vertices[k]);
}

// Normals and box rebuilt, then the stamp renewed; a failing rebuild does not hold the stamp back.
void renew(Mesh* mesh)
{
    MESHComputeNormals(mesh);
    mesh->stamp = KRTNextId();
}

// The product as stored by the scale transforms: rounded through single precision.
double scaledSingle(double value, double factor) { return SGLRound(value * factor); }

} // namespace

void MESHTranslate(Mesh* mesh, const Point3* vector)
{
    if (!mesh || !vector) return;
    // A zero move returns before the stamp is renewed, so the mesh still counts as unchanged.
    if (vector->x == 0.0 && vector->y == 0.0 && vector->z == 0.0) return;
    forEachVertex(mesh, [&](MeshVertex& v) { place(v, pm::add(positionOf(v), *vector)); });
    // Both corners of the box move by the same vector, which spares a pass over the triangles.
    for (int i = 0; i < 3; ++i) {
        mesh->box.v[i] += (*vector)[i];
        mesh->box.v[i + 3] += (*vector)[i];
    }
    mesh->stamp = KRTNextId();
}

void MESHRotate(Mesh* mesh, const Point3* point, const Point3* axis, double angle)
{
    if (!mesh || !point || !axis) return;
    if (angle == 0.0) return;
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    const double ux = axis->x, uy = axis->y, uz = axis->z;
    // Rotation by angle, in radians, about an axis that must have unit length, as it is not
    // normalised here. Axis (0, 0, 1) and a quarter turn give c = 0, s = 1, t = 1 and the rows (0,
    // -1, 0), (1, 0, 0), (0, 0, 1), which take (1, 0, 0) to (0, 1, 0).
    const Matrix3 r{{c + ux * ux * t, ux * uy * t - uz * s, ux * uz * t + uy * s, //
                     uy * ux * t + uz * s, c + uy * uy * t, uy * uz * t - ux * s, //
                     uz * ux * t - uy * s, uz * uy * t + ux * s, c + uz * uz * t}};
    const bool offOrigin = pm::length(*point) > kAtOrigin;
    const Point3 shift = offOrigin ? *point : Point3{0, 0, 0};
    forEachVertex(mesh, [&](MeshVertex& v) { place(v, pm::add(pm::apply(r, pm::sub(positionOf(v), shift)), shift)); });
    renew(mesh);
}

void MESHMirror(Mesh* mesh, int plane, const Point3* point)
{
    if (!mesh || !point) return;
    Point3 factor{1, 1, 1};
    // The axis normal to the plane changes sign: for MIRROR_XY through z = 2 a vertex at z = 5
    // goes to (5 - 2) * -1 + 2 = -1. With another plane value the factors stay 1, yet the mesh is
    // still renewed.
    if (plane == MIRROR_XY) factor.z = -1;
    if (plane == MIRROR_XZ) factor.y = -1;
    if (plane == MIRROR_YZ) factor.x = -1;
    const bool offOrigin = pm::length(*point) > kAtOrigin;
    const Point3 shift = offOrigin ? *point : Point3{0, 0, 0};
    forEachVertex(mesh, [&](MeshVertex& v) {
        const Point3 d = pm::sub(positionOf(v), shift);
        place(v, pm::add({d.x * factor.x, d.y * factor.y, d.z * factor.z}, shift));
    });
    renew(mesh);
}

void MESHScaleUniform(Mesh* mesh, double factor)
{
    if (!mesh) return;
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // factors.
    if (!(factor > 0.0) || factor == 1.0) return;
    forEachVertex(mesh, [&](MeshVertex& v) {
        place(v, {scaledSingle(v.x, factor), scaledSingle(v.y, factor), scaledSingle(v.z, factor)});
    });
    renew(mesh);
}

void MESHScale(Mesh* mesh, double fx, double fy, double fz)
{
    if (!mesh) return;
    // A factor that is not positive becomes 1 for its axis alone: (2, 0, -3) scales x only. The
    // coordinates on the other axes are still rounded to single precision.
    if (!(fx > 0.0)) fx = 1.0;
    if (!(fy > 0.0)) fy = 1.0;
    if (!(fz > 0.0)) fz = 1.0;
    if (fx == 1.0 && fy == 1.0 && fz == 1.0) return;
    forEachVertex(mesh, [&](MeshVertex& v) {
        place(v, {scaledSingle(v.x, fx), scaledSingle(v.y, fy), scaledSingle(v.z, fz)});
    });
    renew(mesh);
}

void MESHTransformByFrame(int outOfFrame, Mesh* mesh, const Csys* frame)
{
    if (!mesh || !frame) return;
    forEachVertex(mesh, [&](MeshVertex& v) {
        const Point3 p = positionOf(v);
        Point3 moved{};
        if (outOfFrame) {
            pttoabs(frame, &p, &moved);
        } else {
            ptfromabs(frame, &p, &moved);
        }
        place(v, moved);
    });
    renew(mesh);
}

int MESHIsFeatureEdge(const MeshEdge* edge)
{
    if (!edge || (edge->flags & MESH_EDGE_DELETED)) return 0;
    if (!edge->tri0 && !edge->tri1) return 0;
    if (!edge->tri0 || !edge->tri1) return 1;
    // The magnitude makes opposed normals count like parallel ones, so the winding of the two
    // faces does not matter.
    return std::fabs(pm::dot(edge->tri0->normal, edge->tri1->normal)) <= MESH_FEATURE_DOT ? 1 : 0;
}

int MESHIsFeatureVertex(const MeshVertex* vertex)
{
    if (!vertex) return 0;
    for (int32_t k = 0; k < vertex->edgelistcount; ++k) {
        if (MESHIsFeatureEdge(vertex->edgelist[k])) return 1;
    }
    return 0;
}

int MESHIsInsideTrace(const Csys* frame, Trace* trace, const Mesh* mesh, int* inside)
{
    if (!frame || !inside) return KRT_ERR_ARG;
    *inside = 0;
    if (!trace || !mesh) return KRT_OK;
    // Taking the caller's trace into the frame and back would leave it rounded off; a copy leaves it exact.
    Trace* local = nullptr;
    int status = TRCFIXCopyTrace(trace, &local);
    if (status != KRT_OK) return status;
    // Trace and vertices are both taken into the frame, so the point test compares them in the
    // same coordinates.
    TRACETransformCsys(0, frame, local);
    // Starts at 1, so a mesh whose vertices are all skipped below is reported as inside.
    int allInside = 1;
    for (int32_t k = 0; k < mesh->vertexcount && allInside && status == KRT_OK; ++k) {
        const MeshVertex& v = mesh->vertices[k];
        if ((v.flags & MESH_VERTEX_DELETED) || v.edgelistcount <= 0) continue;
        const Point3 world = positionOf(v);
        Point3 p{};
        ptfromabs(frame, &world, &p);
        int result = 0;
        status = TRCQPointInTrace(&p, local, &result);
        if (status == KRT_OK && result == 0) allInside = 0;
    }
    // The loop ends by its condition, not by returning, so the copy is released after a failed
    // test as well.
    LSTDestroy(&local);
    if (status == KRT_OK) *inside = allInside;
    return status;
}
