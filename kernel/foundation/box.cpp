#include "kernel/foundation/box.h"

#include <cfloat>
#include <cmath>

void BOXInit(Box* box)
{
    for (int i = 0; i < 3; ++i) {
        box->v[i] = DBL_MAX;
        box->v[i + 3] = -DBL_MAX;
    }
}

int BOXIsSet(const Box* box)
{
    for (int i = 0; i < 3; ++i)
        if (box->v[i] == DBL_MAX || box->v[i + 3] == -DBL_MAX) return 0;
    return 1;
}

void BOXCopy(const Box* source, Box* target) { *target = *source; }

void BOXGrow(Box* box, double margin)
{
    const Point3 margins{margin, margin, margin};
    BOXGrowXYZ(box, &margins);
}

void BOXGrowXYZ(Box* box, const Point3* margins)
{
    for (int i = 0; i < 3; ++i) {
        box->v[i] -= (*margins)[i];
        box->v[i + 3] += (*margins)[i];
    }
}

void BOXAddPoint(const Point3* point, Box* box)
{
    for (int i = 0; i < 3; ++i) {
        if (box->v[i] > (*point)[i]) box->v[i] = (*point)[i];
        if (box->v[i + 3] < (*point)[i]) box->v[i + 3] = (*point)[i];
    }
}

void BOXUnion(const Box* a, const Box* b, Box* out)
{
    Box u;
    for (int i = 0; i < 3; ++i) {
        u.v[i] = std::fmin(a->v[i], b->v[i]);
        u.v[i + 3] = std::fmax(a->v[i + 3], b->v[i + 3]);
    }
    *out = u;
}

namespace {

// 1 when the boxes overlap on the first `axes` axes.
int overlapOn(const Box* a, const Box* b, int axes)
{
    for (int i = 0; i < axes; ++i)
        if (b->v[i + 3] < a->v[i] || b->v[i] > a->v[i + 3]) return 0;
    return 1;
}

// 1 when min <= coordinate <= max on the first `axes` axes.
int containsOn(const double* point, const Box* box, int axes)
{
    for (int i = 0; i < axes; ++i)
        if (!(box->v[i] <= point[i] && point[i] <= box->v[i + 3])) return 0;
    return 1;
}

// Corners rebuilt from centre and half size, as the callers' results follow
// that arithmetic (it can differ from the stored bounds in the last bit).
// Visited with z outermost, then y, then x, minus side first.
int cornersInside(const Box* inner, const Box* outer, int axes)
{
    double centre[3], half[3];
    for (int i = 0; i < 3; ++i) {
        centre[i] = (inner->v[i] + inner->v[i + 3]) * 0.5;
        half[i] = (inner->v[i + 3] - inner->v[i]) * 0.5;
    }
    const int corners = 1 << axes;
    int inside = 0;
    for (int c = 0; c < corners; ++c) {
        double corner[3];
        for (int i = 0; i < axes; ++i) corner[i] = (c >> i) & 1 ? centre[i] + half[i] : centre[i] - half[i];
        inside += containsOn(corner, outer, axes);
    }
    return inside == corners ? 1 : 0;
}

} // namespace

void BOXOverlap(const Box* a, const Box* b, int* out) { *out = overlapOn(a, b, 3); }

void BOXOverlapXY(const Box* a, const Box* b, int* out) { *out = overlapOn(a, b, 2); }

void BOXContainsPoint(const Point3* point, const Box* box, int* out)
{
    const double p[3] = {point->x, point->y, point->z};
    *out = containsOn(p, box, 3);
}

void BOXContainsPointXY(const double* point, const Box* box, int* out) { *out = containsOn(point, box, 2); }

void BOXInside(const Box* inner, const Box* outer, int* out) { *out = cornersInside(inner, outer, 3); }

void BOXInsideXY(const Box* inner, const Box* outer, int* out) { *out = cornersInside(inner, outer, 2); }

void BOXTransform(const Box* in, const Matrix3* m, const Point3* t, Box* out)
{
    Box r{{t->x, t->y, t->z, t->x, t->y, t->z}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const double a = m->m[3 * i + j] * in->v[j];
            const double b = m->m[3 * i + j] * in->v[j + 3];
            r.v[i] += b > a ? a : b;
            r.v[i + 3] += b > a ? b : a;
        }
    *out = r;
}

namespace {

enum RaySide { SIDE_RIGHT = 0, SIDE_LEFT = 1, SIDE_MIDDLE = 2 };

} // namespace

void BOXRayHit(const Box* box, const Point3* origin, const Point3* direction, int* hit, Point3* point)
{
    // Candidate planes: on each axis the slab face the origin lies outside of.
    int side[3];
    double candidate[3] = {0.0, 0.0, 0.0};
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        if ((*origin)[i] < box->v[i]) {
            side[i] = SIDE_LEFT;
            candidate[i] = box->v[i];
            inside = false;
        } else if ((*origin)[i] > box->v[i + 3]) {
            side[i] = SIDE_RIGHT;
            candidate[i] = box->v[i + 3];
            inside = false;
        } else {
            side[i] = SIDE_MIDDLE;
        }
    }
    if (inside) {
        *point = *origin;
        *hit = 1;
        return;
    }
    // The ray enters the box, if at all, through the candidate plane it
    // reaches last.
    double t[3];
    for (int i = 0; i < 3; ++i)
        t[i] =
            (side[i] != SIDE_MIDDLE && (*direction)[i] != 0.0) ? (candidate[i] - (*origin)[i]) / (*direction)[i] : -1.0;
    int chosen = 0;
    for (int i = 1; i < 3; ++i)
        if (t[i] > t[chosen]) chosen = i;
    *hit = 0;
    if (t[chosen] < 0.0) return;
    // The entry point must lie within the box on every axis: otherwise the
    // ray passes the box by.
    Point3 p;
    for (int i = 0; i < 3; ++i) {
        p[i] = i == chosen ? candidate[i] : (*origin)[i] + t[chosen] * (*direction)[i];
        if (!(box->v[i] <= p[i] && p[i] <= box->v[i + 3])) return;
    }
    *point = p;
    *hit = 1;
}

namespace {

struct Obb {
    double R[3][3], F[3][3], T[3], a[3], b[3];
};

// Separating axis along A's axis i.
bool separatedOnA(const Obb& o, int i)
{
    return std::fabs(o.T[i]) > o.a[i] + o.b[0] * o.F[i][0] + o.b[1] * o.F[i][1] + o.b[2] * o.F[i][2];
}

// Separating axis along B's axis j.
bool separatedOnB(const Obb& o, int j)
{
    const double left = std::fabs(o.T[0] * o.R[0][j] + o.T[1] * o.R[1][j] + o.T[2] * o.R[2][j]);
    return left > o.b[j] + o.a[0] * o.F[0][j] + o.a[1] * o.F[1][j] + o.a[2] * o.F[2][j];
}

// Separating axis along A's axis i cross B's axis j; p < q are the other two
// indexes of A (r < s of B).
bool separatedOnEdges(const Obb& o, int i, int j)
{
    const int p = i == 0 ? 1 : 0, q = i == 2 ? 1 : 2;
    const int r = j == 0 ? 1 : 0, s = j == 2 ? 1 : 2;
    const double left = std::fabs(o.T[q] * o.R[p][j] - o.T[p] * o.R[q][j]);
    return left > o.a[p] * o.F[q][j] + o.a[q] * o.F[p][j] + o.b[r] * o.F[i][s] + o.b[s] * o.F[i][r];
}

} // namespace

int BOXOrientedDisjoint(const Matrix3* rot, const Point3* pos, const Point3* halfA, const Point3* halfB)
{
    Obb o;
    for (int i = 0; i < 3; ++i) {
        o.T[i] = (*pos)[i];
        o.a[i] = (*halfA)[i];
        o.b[i] = (*halfB)[i];
        for (int j = 0; j < 3; ++j) {
            o.R[i][j] = rot->m[3 * i + j];
            // The margin keeps near-parallel edge pairs from producing a
            // false separating axis out of a near-zero cross product.
            o.F[i][j] = std::fabs(o.R[i][j]) + 1e-6;
        }
    }
    // Tests in their numbered order: A x, B x, A y, A z, B y, B z, then the nine edge pairs.
    if (separatedOnA(o, 0)) return 1;
    if (separatedOnB(o, 0)) return 2;
    if (separatedOnA(o, 1)) return 3;
    if (separatedOnA(o, 2)) return 4;
    if (separatedOnB(o, 1)) return 5;
    if (separatedOnB(o, 2)) return 6;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (separatedOnEdges(o, i, j)) return 7 + 3 * i + j;
    return 0;
}
