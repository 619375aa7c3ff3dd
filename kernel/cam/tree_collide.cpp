// Overlap queries between two placed oriented-box trees: the paired descent,
// the leaf and triangle tests, the contact list and the collector.

#include "kernel/cam/tree_collide.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "kernel/foundation/box.h"
#include "kernel/foundation/obb_math.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/mesh_finalize.h"

namespace {

// Entries a contact list is first made with.
constexpr int kFirstContacts = 100;

// A pair of boxes still to test, with the second box's placement in the first's frame.
struct PairTask {
    const PartTreeBox* b1;
    const PartTreeBox* b2;
    Matrix3 R;
    Point3 T;
};

// This thread's descent stack, kept from query to query.
struct TaskStack {
    PairTask* items = nullptr;
    int capacity = 0;
    TaskStack() = default;
    TaskStack(const TaskStack&) = delete;
    TaskStack& operator=(const TaskStack&) = delete;
    ~TaskStack() { std::free(items); }
};
thread_local TaskStack t_stack;

bool isLeaf(const PartTreeBox* box) { return !box->first && !box->second; }

Point3 at(const MeshVertex* v) { return {v->x, v->y, v->z}; }

int OBBAddContact(OBBModuleState* s, int32_t id1, int32_t id2)
{
    if (!s->contacts || s->contactCount == s->contactCapacity) {
        const int64_t capacity = s->contacts ? 2 * static_cast<int64_t>(s->contactCapacity) : kFirstContacts;
        if (capacity > INT32_MAX / 2) return KRT_ERR_NOMEM;
        const int64_t from = s->contacts ? s->contactCapacity : 0;
        void* grown = std::realloc(s->contacts, static_cast<size_t>(capacity) * sizeof(ContactPair));
        if (!grown) return KRT_ERR_NOMEM;
        s->contacts = static_cast<ContactPair*>(grown);
        std::memset(s->contacts + from, 0, static_cast<size_t>(capacity - from) * sizeof(ContactPair));
        s->contactCapacity = static_cast<int32_t>(capacity);
    }
    s->contacts[s->contactCount++] = {id1, id2};
    return KRT_OK;
}

// Counters to 0 and an empty, zero-filled contact list (made when there is none).
int OBBResetContacts(OBBModuleState* s)
{
    s->boxTests = 0;
    s->triangleTests = 0;
    // Entries beyond the count are zero already: only what the last query wrote needs clearing.
    if (s->contacts) std::memset(s->contacts, 0, static_cast<size_t>(s->contactCount) * sizeof(ContactPair));
    s->contactCount = 0;
    if (!s->contacts) {
        s->contacts = static_cast<ContactPair*>(std::calloc(kFirstContacts, sizeof(ContactPair)));
        s->contactCapacity = s->contacts ? kFirstContacts : 0;
    }
    return KRT_OK;
}

// The corners of a tree triangle as points; false when they cannot be read.
bool cornersOf(const PartTreeTri* t, Point3 out[3])
{
    MeshVertex* v[3];
    if (MESHGetTriangleVertices(t->tri, v) != KRT_OK) return false;
    out[0] = at(v[0]), out[1] = at(v[1]), out[2] = at(v[2]);
    return true;
}

int OBBCollideLeaves(OBBModuleState* s, const PartTreeBox* b1, const PartTreeBox* b2)
{
    if (b1->tri && b2->tri) {
        Point3 p[3], q[3];
        if (!cornersOf(b1->tri, p) || !cornersOf(b2->tri, q)) return KRT_OK;
        for (Point3& x : p) OBBScaledMatVecAdd(&x, s->ms, &s->mR, &x, &s->mT);
        ++s->triangleTests;
        if (OBBTrianglesIntersect(&p[0], &p[1], &p[2], &q[0], &q[1], &q[2]))
            return OBBAddContact(s, b1->tri->id, b2->tri->id);
        return KRT_OK;
    }
    if (b2->tri) return OBBAddContact(s, -1, b2->tri->id);
    if (b1->tri) return OBBAddContact(s, b1->tri->id, -1);
    return KRT_OK;
}

// Room for two more tasks on this thread's stack.
bool reserveTasks(int top)
{
    if (top + 2 <= t_stack.capacity) return true;
    const int capacity = t_stack.capacity < 64 ? 64 : 2 * t_stack.capacity;
    void* grown = std::realloc(t_stack.items, static_cast<size_t>(capacity) * sizeof(PairTask));
    if (!grown) return false;
    t_stack.items = static_cast<PairTask*>(grown);
    t_stack.capacity = capacity;
    return true;
}

// The paired descent from (b1, b2), where (R, T, s) places b2 in b1's frame. An explicit stack stands for the
// recursion: the second children are pushed last, so they are visited first, as a recursion calling them first
// would, and contacts come in that order.
int OBBCollideBoxes(OBBModuleState* s, const PartTreeBox* b1, const PartTreeBox* b2, const Matrix3* R, const Point3* T,
                    double scale)
{
    if (!reserveTasks(0)) return KRT_ERR_NOMEM;
    int top = 0;
    t_stack.items[top++] = {b1, b2, *R, *T};
    while (top > 0) {
        if (s->firstContact && s->contactCount > 0) return KRT_OK;
        const PairTask task = t_stack.items[--top];
        ++s->boxTests;
        const Point3 d2{scale * task.b2->d.x, scale * task.b2->d.y, scale * task.b2->d.z};
        if (BOXOrientedDisjoint(&task.R, &task.T, &task.b1->d, &d2) != 0) continue;
        const bool leaf1 = isLeaf(task.b1), leaf2 = isLeaf(task.b2);
        if (leaf1 && leaf2) {
            const int status = OBBCollideLeaves(s, task.b1, task.b2);
            if (status != KRT_OK) return status;
            continue;
        }
        if (!reserveTasks(top)) return KRT_ERR_NOMEM;
        if (leaf2 || (!leaf1 && task.b1->d.x > task.b2->d.x)) {
            // b2 into each child c of b1's frame: R(c)^T R and R(c)^T (T - T(c)).
            for (const PartTreeBox* c : {task.b1->first, task.b1->second}) {
                if (!c) continue;
                PairTask& next = t_stack.items[top++];
                next.b1 = c;
                next.b2 = task.b2;
                OBBMatTransposeMul(&next.R, &c->R, &task.R);
                Point3 dt;
                OBBVecSub(&dt, &task.T, &c->T);
                OBBMatTransposeVec(&next.T, &c->R, &dt);
            }
        } else {
            // Each child c of b2 into b1's frame: R R(c) and s R T(c) + T.
            for (const PartTreeBox* c : {task.b2->first, task.b2->second}) {
                if (!c) continue;
                PairTask& next = t_stack.items[top++];
                next.b1 = task.b1;
                next.b2 = c;
                OBBMatMul(&next.R, &task.R, &c->R);
                OBBScaledMatVecAdd(&next.T, scale, &task.R, &c->T, &task.T);
            }
        }
    }
    return KRT_OK;
}

bool built(const PartTree* tree) { return tree && tree->state == PART_TREE_BUILT && tree->boxes; }

// The projections of the two triangles on the axis are apart (touching ends overlap; a zero axis never parts).
inline bool apartOn(const Point3& a, const Point3 p[3], const Point3 q[3])
{
    const double p0 = OBBVecDot(&a, &p[0]), p1 = OBBVecDot(&a, &p[1]), p2 = OBBVecDot(&a, &p[2]);
    const double q0 = OBBVecDot(&a, &q[0]), q1 = OBBVecDot(&a, &q[1]), q2 = OBBVecDot(&a, &q[2]);
    return OBBMin3(p0, p1, p2) > OBBMax3(q0, q1, q2) || OBBMin3(q0, q1, q2) > OBBMax3(p0, p1, p2);
}

} // namespace

namespace {

bool isZero(const Point3& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

// The longest of three edges; the zero vector when all have length 0.
Point3 longestEdge(const Point3 e[3])
{
    int best = 0;
    for (int k = 1; k < 3; ++k)
        if (OBBVecDot(&e[k], &e[k]) > OBBVecDot(&e[best], &e[best])) best = k;
    return e[best];
}

// Axes the edge-pair test lacks when a triangle has no normal: a segment lying in the other triangle's plane needs
// its own in-plane normal, and two triangles that are both segments or points need the normals of their Minkowski
// difference (a parallelogram, a segment or a point). Without them every pair of such triangles, however far
// apart, would pass for touching, since all their other axes are zero.
bool apartWithoutNormal(const Point3 p[3], const Point3 q[3], const Point3 e[3], const Point3 f[3], const Point3& n,
                        const Point3& m)
{
    Point3 axis;
    for (int i = 0; i < 3; ++i) {
        OBBVecCross(&axis, &e[i], &m);
        if (apartOn(axis, p, q)) return true;
        OBBVecCross(&axis, &f[i], &n);
        if (apartOn(axis, p, q)) return true;
    }
    if (!isZero(n) || !isZero(m)) return false;
    const Point3 a = longestEdge(e), b = longestEdge(f);
    Point3 w;
    OBBVecSub(&w, &q[0], &p[0]);
    Point3 c;
    OBBVecCross(&c, &a, &b);
    if (!isZero(c)) {
        Point3 ac, bc;
        OBBVecCross(&ac, &a, &c);
        OBBVecCross(&bc, &b, &c);
        return apartOn(c, p, q) || apartOn(ac, p, q) || apartOn(bc, p, q);
    }
    // Parallel segments, a segment and a point, or two points: along the segment, and across it towards the other.
    const Point3 d = isZero(a) ? b : a;
    if (isZero(d)) return apartOn(w, p, q);
    Point3 dw, across;
    OBBVecCross(&dw, &d, &w);
    OBBVecCross(&across, &d, &dw);
    return apartOn(d, p, q) || apartOn(across, p, q);
}

} // namespace

int OBBTrianglesIntersect(const Point3* p1, const Point3* p2, const Point3* p3, const Point3* q1, const Point3* q2,
                          const Point3* q3)
{
    // Everything relative to the first corner keeps the products small.
    Point3 p[3], q[3];
    p[0] = {0, 0, 0};
    OBBVecSub(&p[1], p2, p1);
    OBBVecSub(&p[2], p3, p1);
    OBBVecSub(&q[0], q1, p1);
    OBBVecSub(&q[1], q2, p1);
    OBBVecSub(&q[2], q3, p1);
    Point3 e[3], f[3];
    OBBVecSub(&e[0], &p[1], &p[0]);
    OBBVecSub(&e[1], &p[2], &p[1]);
    OBBVecSub(&e[2], &p[0], &p[2]);
    OBBVecSub(&f[0], &q[1], &q[0]);
    OBBVecSub(&f[1], &q[2], &q[1]);
    OBBVecSub(&f[2], &q[0], &q[2]);
    Point3 n, m, axis;
    OBBVecCross(&n, &e[0], &e[1]);
    if (apartOn(n, p, q)) return 0;
    OBBVecCross(&m, &f[0], &f[1]);
    if (apartOn(m, p, q)) return 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            OBBVecCross(&axis, &e[i], &f[j]);
            if (apartOn(axis, p, q)) return 0;
        }
    for (int i = 0; i < 3; ++i) {
        OBBVecCross(&axis, &e[i], &n);
        if (apartOn(axis, p, q)) return 0;
    }
    for (int i = 0; i < 3; ++i) {
        OBBVecCross(&axis, &f[i], &m);
        if (apartOn(axis, p, q)) return 0;
    }
    if ((isZero(n) || isZero(m)) && apartWithoutNormal(p, q, e, f, n, m)) return 0;
    return 1;
}

int OBBCollide(const PartTree* tree1, const Matrix3* R1, const Point3* T1, double s1, const PartTree* tree2,
               const Matrix3* R2, const Point3* T2, double s2, int mode)
{
    OBBModuleState* s = OBBInitModule();
    if (!built(tree1) || !built(tree2) || !R1 || !T1 || !R2 || !T2) return KRT_ERR_ARG;
    if (!(s1 > 0) || !(s2 > 0) || !std::isfinite(s1) || !std::isfinite(s2)) return KRT_ERR_ARG;
    const PartTreeBox* b1 = &tree1->boxes[0];
    const PartTreeBox* b2 = &tree2->boxes[0];
    s->firstContact = mode == OBB_FIRST_CONTACT ? 1 : 0;
    // The roots in world space, then b2 in b1's frame.
    Matrix3 tR1, tR2, R;
    Point3 tT1, tT2, T, dt;
    OBBMatMul(&tR1, R1, &b1->R);
    OBBScaledMatVecAdd(&tT1, s1, R1, &b1->T, T1);
    OBBMatMul(&tR2, R2, &b2->R);
    OBBScaledMatVecAdd(&tT2, s2, R2, &b2->T, T2);
    OBBMatTransposeMul(&R, &tR1, &tR2);
    OBBVecSub(&dt, &tT2, &tT1);
    OBBScaledMatTransposeVec(&T, 1.0 / s1, &tR1, &dt);
    const double scale = s2 / s1;
    // The first model in the second model's frame, for the triangle tests.
    OBBMatTransposeMul(&s->mR, R2, R1);
    OBBVecSub(&dt, T1, T2);
    OBBScaledMatTransposeVec(&s->mT, 1.0 / s2, R2, &dt);
    s->ms = s1 / s2;
    OBBResetContacts(s);
    const int status = OBBCollideBoxes(s, b1, b2, &R, &T, scale);
    return status != KRT_OK ? status : s->contactCount;
}

int OBBCollideUnscaled(const PartTree* tree1, const Matrix3* R1, const Point3* T1, const PartTree* tree2,
                       const Matrix3* R2, const Point3* T2, int mode)
{
    return OBBCollide(tree1, R1, T1, 1.0, tree2, R2, T2, 1.0, mode);
}

int OBBCollideInPlace(const PartTree* tree1, const PartTree* tree2, int mode)
{
    Matrix3 identity;
    OBBMatIdentity(&identity);
    const Point3 zero{0, 0, 0};
    return OBBCollide(tree1, &identity, &zero, 1.0, tree2, &identity, &zero, 1.0, mode);
}

int OBBCollectTouchingTriangles(const PartTree* tree1, const PartTree* tree2, ChunkPtrArray* list1,
                                ChunkPtrArray* list2)
{
    if (list1) ARRChunkPtrClear(list1);
    if (list2) ARRChunkPtrClear(list2);
    const int n = OBBCollideInPlace(tree1, tree2, OBB_ALL_CONTACTS);
    // A refused or failed query leaves the lists empty rather than reading another query's contacts.
    if (n <= 0) return n;
    const ContactPair* contacts = OBBGetContacts();
    for (int k = 0; k < n; ++k) {
        const ContactPair& c = contacts[k];
        if (list1 && c.id1 >= 0 && c.id1 < tree1->count) {
            const int status = ARRChunkPtrAppend(tree1->tris[c.id1].tri, list1);
            if (status != KRT_OK) return status;
        }
        if (list2 && c.id2 >= 0 && c.id2 < tree2->count) {
            const int status = ARRChunkPtrAppend(tree2->tris[c.id2].tri, list2);
            if (status != KRT_OK) return status;
        }
    }
    return KRT_OK;
}

int OBBGetContactCount() { return OBBModule()->contactCount; }

const ContactPair* OBBGetContacts() { return OBBModule()->contacts; }

int OBBGetBoxTestCount() { return OBBModule()->boxTests; }
