#pragma once
// The oriented-box tree over the live triangles of a mesh or of every mesh of
// a part. Each inner box has two children and encloses their triangles; each
// leaf encloses one triangle. A box lies along the principal axes of its
// triangles (the area-weighted covariance, diagonalised by OBBJacobiEigen),
// its first axis the direction of largest spread; its triangles are parted
// between the children by the side of the mean their centroids fall on along
// that axis. A child is stored in its parent box's frame, so a query descends
// by composing small transforms (tree_collide.h). A tree may instead be one
// box without triangles, which a query takes as a solid block.
//
// Boxes follow the Matrix3 convention of obb_math.h: the columns of R are the
// box's axes in the parent's frame, and a point x of the box's frame lies at
// R x + T in the parent's. The boxes sit in one array in depth-first order,
// box 0 the root and a first child always before its second; n triangles use
// 2n - 1 of the 2n boxes.
//
// Building: a builder (OBBBuildMeshTree, OBBBuildPartTree, OBBBuildBoxTree),
// or the sequence OBBBeginTree, OBBAddTriangle or the adders, OBBEndTree. A
// build keeps its scratch in a context of its own, so builds on different
// threads do not meet; the per-thread query state (contacts, counters,
// placement) is made on the first begin, build or query of each thread. The
// tree refers to the caller's meshes and copies no coordinate: they must
// outlive it and keep their vertices where they are.

#include <cstdint>

#include "kernel/foundation/types.h"
#include "kernel/mesh/mesh.h"
#include "kernel/mesh/part.h"

// Status of an end or a build over no live triangle.
constexpr int OBB_TREE_EMPTY = 5;
// A box whose Jacobi orientation took more sweeps than this gets the identity.
constexpr int OBB_MAX_ORIENT_SWEEPS = 30;

// Life-cycle states of a tree.
enum PartTreeState : int32_t {
    PART_TREE_NEW = 0,   // allocated
    PART_TREE_BEGUN = 1, // triangles may be added
    PART_TREE_BUILT = 3, // ready for queries
};

// One triangle the tree refers to.
struct PartTreeTri {
    Mesh* mesh;        // the mesh owning the triangle; borrowed
    MeshTriangle* tri; // the triangle; borrowed
    int32_t id;        // the entry's own index in the tree's list: contacts name triangles by it
};

// One box of the tree.
struct PartTreeBox {
    PartTreeBox* second; // child holding the second group of triangles; null in a leaf
    PartTreeBox* first;  // child holding the first group; null in a leaf
    Matrix3 R;           // the box's axes in its columns, in the parent box's frame (root: the model frame)
    Point3 T;            // the box's centre in the parent box's frame
    Point3 d;            // half side lengths along the box's own axes
    PartTreeTri* tri;    // a leaf's triangle (an entry of the tree's list); null in an inner box or single box
};

// The tree, allocated zero-filled.
struct PartTree {
    int32_t single;      // 1 for a single box without triangles (OBBSetSingleBox)
    PartTreeBox* boxes;  // owned: the boxes, box 0 the root
    int32_t boxCapacity; // boxes in the array: 2 x count (0 in a single-box tree)
    PartTreeTri* tris;   // owned: the triangle references in the order they were added
    int32_t count;       // entries in use in tris
    int32_t capacity;    // entries allocated in tris
    int32_t state;       // PartTreeState
};

// Area, centroid and second moments of a triangle (TriMoment), or their sums over a group (MomentAccum: A the
// summed area, m the sum of area x centroid, s the summed second moments).
struct TriMoment {
    double A;    // area
    double m[3]; // centroid
    double s[9]; // second moments, row-major, symmetric
};
using MomentAccum = TriMoment;

// ---- Builders: 0 and *out the built tree (a tree *out held before is freed first) ----
// Over the live triangles of every mesh of the part, as one kernel operation with progress steps.
// KRT_ERR_ARG for a null part or out (nothing else touched); OBB_TREE_EMPTY without a live triangle;
// KRT_ERR_ABORTED when the run is aborted; KRT_ERR_NOMEM; a corner lookup's status. *out null on failure.
int OBBBuildPartTree(PartGeom* part, PartTree** out);
// The same over one mesh, inside the caller's operation (the abort flag is read every 10000 triangles).
int OBBBuildMeshTree(Mesh* mesh, PartTree** out);
// A single box: axes xAxis, yAxis and their cross product (used as given), centre, full side lengths size.
// KRT_ERR_ARG for a missing argument; KRT_ERR_NOMEM.
int OBBBuildBoxTree(const Point3* xAxis, const Point3* yAxis, const Point3* centre, const Point3* size, PartTree** out);
// Frees the boxes, the triangle list and the record and nulls *tree; nothing for a null address or tree.
void OBBFreeTree(PartTree** tree);

// ---- Build sequence ----
// A new zero-filled tree in state new, or null without memory.
PartTree* OBBCreateTree();
// Frees the tree's boxes and triangles and makes it begun: 0, or KRT_ERR_ARG when it was begun and not built
// (it is begun and empty all the same) or is null.
int OBBBeginTree(PartTree* tree);
// Appends {mesh, triangle, id = count}, doubling the list when full: 0; KRT_ERR_ARG for a null tree;
// KRT_ERR_NOMEM with nothing added.
int OBBAddTriangle(PartTree* tree, Mesh* mesh, MeshTriangle* triangle);
// Appends every live triangle of the mesh in index order, with an abort check and a progress step every 10000
// triangles: 0; KRT_ERR_ARG for a null mesh, a tree not begun or a single box; KRT_ERR_NOMEM (nothing added);
// KRT_ERR_ABORTED when the run is aborted (the triangles added so far stay).
int OBBAddMeshTriangles(Mesh* mesh, PartTree* tree);
// Appends the live triangles of every mesh of the part, meshes in ring order: 0; KRT_ERR_ARG as above or for a
// null part; KRT_ERR_NOMEM (nothing added).
int OBBAddPartTriangles(PartGeom* part, PartTree* tree);
// Builds the boxes over the added triangles and makes the tree built: 0; KRT_ERR_ARG for a null tree or one not
// begun; OBB_TREE_EMPTY without triangles (the tree stays begun); KRT_ERR_NOMEM or a corner lookup's status
// (the tree stays begun, without boxes).
int OBBEndTree(PartTree* tree);
// Makes the begun tree one box without triangles (see OBBBuildBoxTree) and built: 0; KRT_ERR_ARG for a null
// argument or a tree already built; KRT_ERR_NOMEM.
int OBBSetSingleBox(const Point3* xAxis, const Point3* yAxis, const Point3* centre, const Point3* size, PartTree* tree);

// ---- Moments and orientation ----
// The moment of the triangle p, q, r; a triangle of zero area gets the plain sum of its corner products as s.
void OBBTriangleMoment(TriMoment* moment, const Point3* p, const Point3* q, const Point3* r);
// All thirteen sums 0.
void OBBClearAccum(MomentAccum* acc);
// Adds area x centroid to m, s to s and the area to A.
void OBBAccumMoment(MomentAccum* acc, const TriMoment* moment);
// acc = the sum of the moments of the n triangles the indices name.
void OBBReaccumMoments(MomentAccum* acc, const int32_t* indices, int n, const TriMoment* moments);
// The moment's centroid.
void OBBMomentMean(Point3* mean, const TriMoment* moment);
// The area-weighted mean centroid of the group: m / A.
void OBBAccumMean(Point3* mean, const MomentAccum* acc);
// The group's covariance: s - m m^T / A.
void OBBAccumCovariance(Matrix3* c, const MomentAccum* acc);
// The eigenvectors of c in the columns of r, the one of the largest eigenvalue moved to column 0; the Jacobi
// sweep count (above OBB_MAX_ORIENT_SWEEPS: r is not to be used).
int OBBEigenSorted(Matrix3* r, const Matrix3* c);
// "A: %g, m: %g %g %g, s: %g %g %g %g %g %g\n" with the area, centroid and upper second moments, to standard error.
void OBBPrintMoment(const TriMoment* moment);

// ---- Per-thread query state ----
// One contact: the ids of the two trees' triangles, -1 for the side of a single box.
struct ContactPair {
    int32_t id1; // triangle of the first tree, or -1
    int32_t id2; // triangle of the second tree, or -1
};

// What queries share on one thread: the last query's results and the placement of the current one.
struct OBBModuleState {
    int32_t initialised;     // 1 once set up
    ContactPair* contacts;   // owned: contact pairs of the last query
    int32_t contactCapacity; // entries allocated in contacts
    int32_t contactCount;    // pairs the last query recorded
    int32_t boxTests;        // box pairs the last query tested
    int32_t triangleTests;   // triangle pairs the last query tested
    Matrix3 mR;              // the first model's frame in the second's: x -> ms mR x + mT
    Point3 mT;               // translation of that placement
    double ms;               // scale of that placement
    int32_t firstContact;    // 1 when the query stops at its first contact
};

// This thread's state, set up on first use (a contact list of 100 entries when memory allows).
OBBModuleState* OBBInitModule();
// This thread's state as it stands (initialised 0 before any tree call of the thread).
OBBModuleState* OBBModule();
