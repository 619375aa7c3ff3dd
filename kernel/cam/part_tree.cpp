// The oriented-box tree: module state, records, the build sequence, the
// builders, moments and the construction of the hierarchy.

#include "kernel/cam/part_tree.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "kernel/foundation/obb_math.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/mesh_finalize.h"

namespace {

// Contact entries a thread's list starts with.
constexpr int kFirstContacts = 100;
// Triangles between two abort checks of the mesh adder.
constexpr int kAbortStride = 10000;

// This thread's query state; its contact list goes with the thread.
struct ThreadState {
    OBBModuleState s{};
    ThreadState() = default;
    ThreadState(const ThreadState&) = delete;
    ThreadState& operator=(const ThreadState&) = delete;
    ~ThreadState() { std::free(s.contacts); }
};
thread_local ThreadState t_state;

// Scratch of one build, passed down rather than kept in shared state.
struct Build {
    PartTree* tree;
    PartTreeBox* boxes;        // the tree's box array
    int next;                  // next free box
    TriMoment* moments;        // one per triangle of the list
    MeshVertex* (*corners)[3]; // the corners of each triangle, read once
    int32_t* parent;           // parent box of each box, for the final change of frames
};

Point3 at(const MeshVertex* v) { return {v->x, v->y, v->z}; }

void freeBoxesAndTriangles(PartTree* tree)
{
    std::free(tree->boxes);
    std::free(tree->tris);
    tree->boxes = nullptr;
    tree->tris = nullptr;
    tree->boxCapacity = 0;
    tree->count = 0;
    tree->capacity = 0;
}

// Room for `more` entries beyond the count, the list reallocated once when needed.
int reserveTriangles(PartTree* tree, int more)
{
    const int64_t need = static_cast<int64_t>(tree->count) + (more < 1 ? 1 : more);
    if (need > INT32_MAX / 2) return KRT_ERR_NOMEM;
    if (need <= tree->capacity) return KRT_OK;
    void* grown = std::realloc(tree->tris, static_cast<size_t>(need) * sizeof(PartTreeTri));
    if (!grown) return KRT_ERR_NOMEM;
    tree->tris = static_cast<PartTreeTri*>(grown);
    std::memset(tree->tris + tree->capacity, 0, static_cast<size_t>(need - tree->capacity) * sizeof(PartTreeTri));
    tree->capacity = static_cast<int32_t>(need);
    return KRT_OK;
}

// Refusals shared by the adders.
bool acceptsTriangles(const PartTree* tree)
{
    return tree && t_state.s.initialised && tree->state == PART_TREE_BEGUN && !tree->single;
}

int liveCount(const Mesh* mesh)
{
    int n = 0;
    for (int k = 0; k < mesh->trianglecount; ++k) n += MESHIsLiveTriangle(&mesh->triangles[k]);
    return n;
}

template <typename Fn>
void forEachMesh(PartGeom* part, Fn fn)
{
    if (!part->meshes) return;
    LSTForEachNode(part->meshes->head, [&](RNode* node) {
        if (Mesh* mesh = *static_cast<Mesh**>(node->data)) fn(mesh);
    });
}

// Columns xAxis, yAxis and their cross product, the centre and half the size; no children, no triangle.
void OBBFillBox(PartTreeBox* box, const Point3* xAxis, const Point3* yAxis, const Point3* centre, const Point3* size)
{
    Point3 zAxis;
    OBBVecCross(&zAxis, xAxis, yAxis);
    for (int r = 0; r < 3; ++r) {
        box->R.m[3 * r] = (*xAxis)[r];
        box->R.m[3 * r + 1] = (*yAxis)[r];
        box->R.m[3 * r + 2] = zAxis[r];
    }
    box->T = *centre;
    OBBVecScale(&box->d, size, 0.5);
    box->first = box->second = nullptr;
    box->tri = nullptr;
}

// Moments of every triangle; triangles of zero area take the smallest area of the build (1 when all are 0), so
// that they still weigh in the means.
int OBBComputeMoments(Build& b, int n)
{
    double amin = 0;
    bool anyZero = false;
    for (int k = 0; k < n; ++k) {
        const int status = MESHGetTriangleVertices(b.tree->tris[k].tri, b.corners[k]);
        if (status != KRT_OK) return status;
        const Point3 p = at(b.corners[k][0]), q = at(b.corners[k][1]), r = at(b.corners[k][2]);
        OBBTriangleMoment(&b.moments[k], &p, &q, &r);
        const double a = b.moments[k].A;
        if (a == 0)
            anyZero = true;
        else if (amin == 0 || a < amin)
            amin = a;
    }
    if (anyZero) {
        if (amin == 0) amin = 1;
        for (int k = 0; k < n; ++k)
            if (b.moments[k].A == 0) b.moments[k].A = amin;
    }
    return KRT_OK;
}

// Mean and principal axes of a group: the box's T and R before it is fitted.
void orientGroup(PartTreeBox* box, const MomentAccum* acc)
{
    OBBAccumMean(&box->T, acc);
    Matrix3 c, r;
    OBBAccumCovariance(&c, acc);
    OBBMatIdentity(&r);
    if (OBBEigenSorted(&r, &c) > OBB_MAX_ORIENT_SWEEPS) OBBMatIdentity(&r);
    box->R = r;
}

// A unit vector perpendicular to the unit vector a.
Point3 anyPerpendicular(const Point3& a)
{
    // The coordinate axis least aligned with a, with its part along a removed.
    const double ax = std::fabs(a.x), ay = std::fabs(a.y), az = std::fabs(a.z);
    Point3 e = ax <= ay && ax <= az ? Point3{1, 0, 0} : (ay <= az ? Point3{0, 1, 0} : Point3{0, 0, 1});
    OBBVecAddScaled(&e, &e, &a, -OBBVecDot(&e, &a));
    OBBVecNormalize(&e);
    return e;
}

// The leaf box of the triangle t[0]: first axis along its longest edge, third along its normal.
void OBBFitLeafBox(Build& b, PartTreeBox* box, const int32_t* t)
{
    box->first = box->second = nullptr;
    MeshVertex* const* c = b.corners[t[0]];
    const Point3 p0 = at(c[0]), p1 = at(c[1]), p2 = at(c[2]);
    Point3 u12, u23, u31;
    OBBVecSub(&u12, &p0, &p1);
    OBBVecSub(&u23, &p1, &p2);
    OBBVecSub(&u31, &p2, &p0);
    const double d12 = OBBVecDot(&u12, &u12), d23 = OBBVecDot(&u23, &u23), d31 = OBBVecDot(&u31, &u31);
    Point3 a0 = d12 > d23 ? (d12 > d31 ? u12 : u31) : (d23 > d31 ? u23 : u31);
    const double longest = d12 > d23 ? (d12 > d31 ? d12 : d31) : (d23 > d31 ? d23 : d31);
    Matrix3& R = box->R;
    if (!(longest > 0)) {
        // Coincident corners: any frame holds a point.
        OBBMatIdentity(&R);
    } else {
        OBBVecNormalize(&a0);
        Point3 a2;
        OBBVecCross(&a2, &u12, &u23);
        // What rounding left of the normal along a0 is removed, so that the frame stays orthonormal and the box
        // still holds the triangle; collinear corners leave no normal, and any perpendicular serves.
        OBBVecAddScaled(&a2, &a2, &a0, -OBBVecDot(&a2, &a0));
        const double len = OBBVecLength(&a2);
        if (len > 0 && std::isfinite(1.0 / len)) {
            OBBVecScale(&a2, &a2, 1.0 / len);
        } else {
            a2 = anyPerpendicular(a0);
        }
        Point3 a1;
        OBBVecCross(&a1, &a2, &a0);
        for (int r = 0; r < 3; ++r) {
            R.m[3 * r] = a0[r];
            R.m[3 * r + 1] = a1[r];
            R.m[3 * r + 2] = a2[r];
        }
    }
    Point3 lo, hi, v;
    OBBMatTransposeVec(&lo, &R, &p0);
    hi = lo;
    for (const Point3* p : {&p1, &p2}) {
        OBBMatTransposeVec(&v, &R, p);
        for (int k = 0; k < 3; ++k) OBBMinMax(&lo[k], &hi[k], v[k]);
    }
    Point3 mid{(lo.x + hi.x) * 0.5, (lo.y + hi.y) * 0.5, (lo.z + hi.z) * 0.5};
    OBBMatVec(&box->T, &R, &mid);
    box->d = {(hi.x - lo.x) * 0.5, (hi.y - lo.y) * 0.5, (hi.z - lo.z) * 0.5};
    box->tri = &b.tree->tris[t[0]];
}

// A box still to be split: its index, its triangles t[first .. first + n).
struct Task {
    int box;
    int first;
    int n;
};

// Parts the n triangles of an oriented box (R set, T their mean) between two children at the mean along the first
// axis, fits the box to its triangles and orients both children; *k the size of the first group.
void OBBSplitBox(Build& b, PartTreeBox* box, int32_t* t, int n, int* kOut, MomentAccum* m1, MomentAccum* m2)
{
    const Matrix3& R = box->R;
    const double ax = R.m[0], ay = R.m[3], az = R.m[6];
    const double split = ax * box->T.x + ay * box->T.y + az * box->T.z;
    OBBClearAccum(m1);
    OBBClearAccum(m2);
    Point3 lo, hi;
    {
        const Point3 v = at(b.corners[t[0]][0]);
        OBBMatTransposeVec(&lo, &R, &v);
        hi = lo;
    }
    int k = 0;
    for (int i = 0; i < n; ++i) {
        const int32_t ti = t[i];
        for (int c = 0; c < 3; ++c) {
            const Point3 v = at(b.corners[ti][c]);
            Point3 p;
            OBBMatTransposeVec(&p, &R, &v);
            OBBMinMax(&lo.x, &hi.x, p.x);
            OBBMinMax(&lo.y, &hi.y, p.y);
            OBBMinMax(&lo.z, &hi.z, p.z);
        }
        const TriMoment& m = b.moments[ti];
        const double along = ax * m.m[0] + ay * m.m[1] + az * m.m[2];
        if ((along < split && n != 2) || (n == 2 && i == 0)) {
            OBBAccumMoment(m1, &m);
            t[i] = t[k];
            t[k] = ti;
            ++k;
        } else {
            OBBAccumMoment(m2, &m);
        }
    }
    if (k == 0 || k == n) {
        // Every centroid on one side: halve by position.
        k = n / 2;
        OBBReaccumMoments(m1, t, k, b.moments);
        OBBReaccumMoments(m2, t + k, n - k, b.moments);
    }
    Point3 mid{(lo.x + hi.x) * 0.5, (lo.y + hi.y) * 0.5, (lo.z + hi.z) * 0.5};
    OBBMatVec(&box->T, &R, &mid);
    box->d = {(hi.x - lo.x) * 0.5, (hi.y - lo.y) * 0.5, (hi.z - lo.z) * 0.5};
    *kOut = k;
}

// Splits from the root down with an explicit stack, in the order a depth-first recursion would (first child
// before second, children taking the next two boxes), keeping every box in the model frame; then stores each box
// in its parent's frame.
int OBBBuildHierarchy(Build& b, int32_t* t, int n)
{
    Task* stack = static_cast<Task*>(std::malloc(static_cast<size_t>(n + 1) * sizeof(Task)));
    if (!stack) return KRT_ERR_NOMEM;
    int top = 0;
    stack[top++] = {0, 0, n};
    while (top > 0) {
        const Task task = stack[--top];
        PartTreeBox* box = &b.boxes[task.box];
        int32_t* idx = t + task.first;
        if (task.n == 1) {
            OBBFitLeafBox(b, box, idx);
            continue;
        }
        int k = 0;
        MomentAccum m1, m2;
        OBBSplitBox(b, box, idx, task.n, &k, &m1, &m2);
        const int first = b.next, second = b.next + 1;
        b.next += 2;
        box->first = &b.boxes[first];
        box->second = &b.boxes[second];
        box->tri = nullptr;
        b.parent[first] = b.parent[second] = task.box;
        if (k > 1) orientGroup(box->first, &m1);
        if (task.n - k > 1) orientGroup(box->second, &m2);
        stack[top++] = {second, task.first + k, task.n - k};
        stack[top++] = {first, task.first, k};
    }
    std::free(stack);
    // A parent has a lower index than its children, so walking down the indices reads each parent still in the
    // model frame.
    for (int i = b.next - 1; i >= 1; --i) {
        PartTreeBox* box = &b.boxes[i];
        const PartTreeBox* up = &b.boxes[b.parent[i]];
        Matrix3 r;
        OBBMatTransposeMul(&r, &up->R, &box->R);
        Point3 dt;
        OBBVecSub(&dt, &box->T, &up->T);
        OBBMatTransposeVec(&box->T, &up->R, &dt);
        box->R = r;
    }
    return KRT_OK;
}

// Boxes over the tree's triangles: 0, or a failing status with the tree's boxes freed.
int buildTree(PartTree* tree)
{
    if (tree->single) return KRT_OK;
    const int n = tree->count;
    const size_t boxes = 2 * static_cast<size_t>(n);
    Build b{};
    b.tree = tree;
    b.boxes = static_cast<PartTreeBox*>(std::calloc(boxes, sizeof(PartTreeBox)));
    b.moments = static_cast<TriMoment*>(std::calloc(static_cast<size_t>(n), sizeof(TriMoment)));
    b.corners = static_cast<MeshVertex*(*)[3]>(std::malloc(static_cast<size_t>(n) * sizeof(*b.corners)));
    b.parent = static_cast<int32_t*>(std::malloc(boxes * sizeof(int32_t)));
    int32_t* t = static_cast<int32_t*>(std::malloc(static_cast<size_t>(n) * sizeof(int32_t)));
    int status = b.boxes && b.moments && b.corners && b.parent && t ? KRT_OK : KRT_ERR_NOMEM;
    if (status == KRT_OK) status = OBBComputeMoments(b, n);
    if (status == KRT_OK) {
        MomentAccum all;
        OBBClearAccum(&all);
        for (int k = 0; k < n; ++k) OBBAccumMoment(&all, &b.moments[k]);
        orientGroup(&b.boxes[0], &all);
        for (int k = 0; k < n; ++k) t[k] = k;
        b.next = 1;
        b.parent[0] = -1;
        status = OBBBuildHierarchy(b, t, n);
    }
    std::free(b.moments);
    std::free(b.corners);
    std::free(b.parent);
    std::free(t);
    if (status != KRT_OK) {
        std::free(b.boxes);
        return status;
    }
    std::free(tree->boxes);
    tree->boxes = b.boxes;
    tree->boxCapacity = static_cast<int32_t>(boxes);
    return KRT_OK;
}

// Hands a built tree out, or frees it: the builders' common ending.
int finishBuild(int status, PartTree* tree, PartTree** out)
{
    if (status == KRT_OK) {
        *out = tree;
    } else {
        OBBFreeTree(&tree);
    }
    return status;
}

} // namespace

// ---- Module state ----

OBBModuleState* OBBModule() { return &t_state.s; }

OBBModuleState* OBBInitModule()
{
    OBBModuleState* s = &t_state.s;
    if (s->initialised) return s;
    s->contactCount = 0;
    s->boxTests = 0;
    s->contacts = static_cast<ContactPair*>(std::calloc(kFirstContacts, sizeof(ContactPair)));
    s->contactCapacity = s->contacts ? kFirstContacts : 0;
    OBBMatIdentity(&s->mR);
    s->ms = 1;
    s->initialised = 1;
    return s;
}

// ---- Build sequence ----

PartTree* OBBCreateTree()
{
    OBBInitModule();
    return static_cast<PartTree*>(std::calloc(1, sizeof(PartTree)));
}

int OBBBeginTree(PartTree* tree)
{
    if (!tree) return KRT_ERR_ARG;
    const int32_t was = tree->state;
    freeBoxesAndTriangles(tree);
    tree->single = 0;
    OBBInitModule();
    tree->state = PART_TREE_BEGUN;
    return was == PART_TREE_BEGUN ? KRT_ERR_ARG : KRT_OK;
}

int OBBAddTriangle(PartTree* tree, Mesh* mesh, MeshTriangle* triangle)
{
    if (!tree) return KRT_ERR_ARG;
    if (tree->count == tree->capacity) {
        const int64_t grown = tree->capacity < 1 ? 1 : 2 * static_cast<int64_t>(tree->capacity);
        if (grown > INT32_MAX / 2) return KRT_ERR_NOMEM;
        const int status = reserveTriangles(tree, static_cast<int>(grown - tree->count));
        if (status != KRT_OK) return status;
    }
    tree->tris[tree->count] = {mesh, triangle, tree->count};
    ++tree->count;
    return KRT_OK;
}

int OBBAddMeshTriangles(Mesh* mesh, PartTree* tree)
{
    if (!mesh || !acceptsTriangles(tree)) return KRT_ERR_ARG;
    const int status = reserveTriangles(tree, liveCount(mesh));
    if (status != KRT_OK) return status;
    for (int k = 0; k < mesh->trianglecount; ++k) {
        if (k % kAbortStride == 0) {
            if (KRTIsAborted()) return KRT_ERR_ABORTED;
            KRTStepProgress();
        }
        MeshTriangle* triangle = &mesh->triangles[k];
        if (MESHIsLiveTriangle(triangle)) OBBAddTriangle(tree, mesh, triangle);
    }
    return KRT_OK;
}

int OBBAddPartTriangles(PartGeom* part, PartTree* tree)
{
    if (!part || !acceptsTriangles(tree)) return KRT_ERR_ARG;
    int64_t total = 0;
    forEachMesh(part, [&](Mesh* mesh) { total += liveCount(mesh); });
    if (total > INT32_MAX / 2) return KRT_ERR_NOMEM;
    const int status = reserveTriangles(tree, static_cast<int>(total));
    if (status != KRT_OK) return status;
    forEachMesh(part, [&](Mesh* mesh) {
        for (int k = 0; k < mesh->trianglecount; ++k) {
            MeshTriangle* triangle = &mesh->triangles[k];
            if (MESHIsLiveTriangle(triangle)) OBBAddTriangle(tree, mesh, triangle);
        }
    });
    return KRT_OK;
}

int OBBEndTree(PartTree* tree)
{
    if (!tree || !t_state.s.initialised || tree->state != PART_TREE_BEGUN) return KRT_ERR_ARG;
    if (tree->count == 0 && !tree->single) return OBB_TREE_EMPTY;
    const int status = buildTree(tree);
    if (status == KRT_OK) tree->state = PART_TREE_BUILT;
    return status;
}

int OBBSetSingleBox(const Point3* xAxis, const Point3* yAxis, const Point3* centre, const Point3* size, PartTree* tree)
{
    OBBInitModule();
    if (!xAxis || !yAxis || !centre || !size || !tree || tree->state == PART_TREE_BUILT) return KRT_ERR_ARG;
    PartTreeBox* box = static_cast<PartTreeBox*>(std::calloc(1, sizeof(PartTreeBox)));
    if (!box) return KRT_ERR_NOMEM;
    OBBFillBox(box, xAxis, yAxis, centre, size);
    freeBoxesAndTriangles(tree);
    tree->boxes = box;
    tree->single = 1;
    tree->state = PART_TREE_BUILT;
    return KRT_OK;
}

// ---- Builders ----

int OBBBuildPartTree(PartGeom* part, PartTree** out)
{
    if (!part || !out) return KRT_ERR_ARG;
    OBBFreeTree(out);
    KRTBeginOperation();
    PartTree* tree = static_cast<PartTree*>(std::calloc(1, sizeof(PartTree)));
    int status = tree ? OBBBeginTree(tree) : KRT_ERR_NOMEM;
    if (status == KRT_OK) status = KRTIsAborted() || KRTStepProgress() ? KRT_ERR_ABORTED : KRT_OK;
    if (status == KRT_OK) status = OBBAddPartTriangles(part, tree);
    if (status == KRT_OK) status = KRTIsAborted() || KRTStepProgress() ? KRT_ERR_ABORTED : KRT_OK;
    if (status == KRT_OK) status = OBBEndTree(tree);
    status = finishBuild(status, tree, out);
    KRTEndOperation();
    return status;
}

int OBBBuildMeshTree(Mesh* mesh, PartTree** out)
{
    if (!mesh || !out) return KRT_ERR_ARG;
    OBBFreeTree(out);
    PartTree* tree = static_cast<PartTree*>(std::calloc(1, sizeof(PartTree)));
    int status = tree ? OBBBeginTree(tree) : KRT_ERR_NOMEM;
    if (status == KRT_OK) status = OBBAddMeshTriangles(mesh, tree);
    // An abort after the last check would otherwise still build over every triangle.
    if (status == KRT_OK && KRTIsAborted()) status = KRT_ERR_ABORTED;
    if (status == KRT_OK) status = OBBEndTree(tree);
    return finishBuild(status, tree, out);
}

int OBBBuildBoxTree(const Point3* xAxis, const Point3* yAxis, const Point3* centre, const Point3* size, PartTree** out)
{
    if (!out || !xAxis || !yAxis || !centre || !size) return KRT_ERR_ARG;
    OBBFreeTree(out);
    PartTree* tree = static_cast<PartTree*>(std::calloc(1, sizeof(PartTree)));
    int status = tree ? OBBBeginTree(tree) : KRT_ERR_NOMEM;
    if (status == KRT_OK) status = OBBSetSingleBox(xAxis, yAxis, centre, size, tree);
    return finishBuild(status, tree, out);
}

void OBBFreeTree(PartTree** tree)
{
    if (!tree || !*tree) return;
    freeBoxesAndTriangles(*tree);
    std::free(*tree);
    *tree = nullptr;
}

// ---- Moments ----

void OBBTriangleMoment(TriMoment* moment, const Point3* p, const Point3* q, const Point3* r)
{
    Point3 u, v, n;
    OBBVecSub(&u, q, p);
    OBBVecSub(&v, r, p);
    OBBVecCross(&n, &u, &v);
    const double a = 0.5 * OBBVecLength(&n);
    moment->A = a;
    for (int i = 0; i < 3; ++i) moment->m[i] = ((*p)[i] + (*q)[i] + (*r)[i]) / 3.0;
    for (int i = 0; i < 3; ++i)
        for (int j = i; j < 3; ++j) {
            const double corners = (*p)[i] * (*p)[j] + (*q)[i] * (*q)[j] + (*r)[i] * (*r)[j];
            const double s = a != 0 ? a * (9.0 * moment->m[i] * moment->m[j] + corners) / 12.0 : corners;
            moment->s[3 * i + j] = moment->s[3 * j + i] = s;
        }
}

void OBBClearAccum(MomentAccum* acc) { std::memset(acc, 0, sizeof(*acc)); }

void OBBAccumMoment(MomentAccum* acc, const TriMoment* moment)
{
    const double a = moment->A;
    acc->A += a;
    for (int i = 0; i < 3; ++i) acc->m[i] += moment->m[i] * a;
    for (int i = 0; i < 9; ++i) acc->s[i] += moment->s[i];
}

void OBBReaccumMoments(MomentAccum* acc, const int32_t* indices, int n, const TriMoment* moments)
{
    OBBClearAccum(acc);
    for (int k = 0; k < n; ++k) OBBAccumMoment(acc, &moments[indices[k]]);
}

void OBBMomentMean(Point3* mean, const TriMoment* moment) { *mean = {moment->m[0], moment->m[1], moment->m[2]}; }

void OBBAccumMean(Point3* mean, const MomentAccum* acc)
{
    *mean = {acc->m[0] / acc->A, acc->m[1] / acc->A, acc->m[2] / acc->A};
}

void OBBAccumCovariance(Matrix3* c, const MomentAccum* acc)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) c->m[3 * i + j] = acc->s[3 * i + j] - acc->m[i] * acc->m[j] / acc->A;
}

int OBBEigenSorted(Matrix3* r, const Matrix3* c)
{
    Matrix3 a = *c;
    double e[3] = {0, 0, 0};
    const int sweeps = OBBJacobiEigen(r, e, &a);
    if (sweeps >= OBB_JACOBI_MAX_SWEEPS) return sweeps;
    if (e[0] < e[2]) {
        OBBMatCopyColumn(&a, 0, r, 0);
        const int other = e[1] < e[2] ? 2 : 1;
        OBBMatCopyColumn(r, 0, r, other);
        OBBMatCopyColumn(r, other, &a, 0);
    } else if (!(e[1] < e[0])) {
        OBBMatCopyColumn(&a, 0, r, 0);
        OBBMatCopyColumn(r, 0, r, 1);
        OBBMatCopyColumn(r, 1, &a, 0);
    }
    return sweeps;
}

void OBBPrintMoment(const TriMoment* moment)
{
    const double* s = moment->s;
    std::fprintf(stderr, "A: %g, m: %g %g %g, s: %g %g %g %g %g %g\n", moment->A, moment->m[0], moment->m[1],
                 moment->m[2], s[0], s[1], s[2], s[4], s[5], s[8]);
}
