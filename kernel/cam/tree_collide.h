#pragma once
// Overlap queries between two built oriented-box trees (part_tree.h). Each
// tree is placed in world space by a rotation R, a translation T and a
// uniform scale s > 0: a model point x lies at s R x + T. The query descends
// both trees together, drops every pair of boxes a separating axis proves
// apart, and tests triangle against triangle where two leaves overlap. Its
// contact pairs, in the order a depth-first descent meets them (second
// children before first), stay readable through the accessors until the
// next query on the same thread; queries on different threads do not meet.
//
// A single-box tree stands for a solid block: its leaf against a triangle
// leaf records the pair with -1 on the block's side without a triangle test;
// two single boxes record nothing.

#include <cstdint>

#include "kernel/cam/part_tree.h"
#include "kernel/foundation/chunk_array.h"
#include "kernel/foundation/types.h"

// Query modes: all contacts, or stop at the first.
constexpr int OBB_ALL_CONTACTS = 1;
constexpr int OBB_FIRST_CONTACT = 2;

// ---- Queries ----
// The number of contact pairs of the two placed trees (mode OBB_FIRST_CONTACT: at most one); KRT_ERR_ARG when a
// tree is missing or not built, a placement is missing or a scale is not finite and above 0 (the last query's
// results then stay); KRT_ERR_NOMEM when the contact list cannot grow (the pairs recorded before stay readable).
int OBBCollide(const PartTree* tree1, const Matrix3* R1, const Point3* T1, double s1, const PartTree* tree2,
               const Matrix3* R2, const Point3* T2, double s2, int mode);
// OBBCollide with both scales 1.
int OBBCollideUnscaled(const PartTree* tree1, const Matrix3* R1, const Point3* T1, const PartTree* tree2,
                       const Matrix3* R2, const Point3* T2, int mode);
// OBBCollide with both trees in their model frames.
int OBBCollideInPlace(const PartTree* tree1, const PartTree* tree2, int mode);
// Both lists emptied (either may be null), then the MeshTriangle pointer of every contact's triangle of tree1
// appended to list1 and of tree2 to list2, once per contact, in contact order: 0; the query's KRT_ERR_ARG or
// KRT_ERR_NOMEM with the lists empty; an append's status (the lists then hold what was appended so far).
int OBBCollectTouchingTriangles(const PartTree* tree1, const PartTree* tree2, ChunkPtrArray* list1,
                                ChunkPtrArray* list2);

// ---- Results of this thread's last query ----
int OBBGetContactCount();
// The pairs; valid until the next query of the thread.
const ContactPair* OBBGetContacts();
// Box pairs tested.
int OBBGetBoxTestCount();

// ---- The triangle test ----
// 1 when the triangles p and q touch or intersect (a shared point is enough), else 0: no separating axis among
// the two normals, the nine edge-pair cross products and the six in-plane edge normals.
int OBBTrianglesIntersect(const Point3* p1, const Point3* p2, const Point3* p3, const Point3* q1, const Point3* q2,
                          const Point3* q3);
