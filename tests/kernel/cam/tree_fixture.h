#pragma once
// Meshes, parts and trees for the box-tree tests: owners that free what a
// failed ASSERT leaves, random triangle soups with the degenerate kinds a
// tree must survive, and the boxes of a tree composed into the model frame.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "kernel/cam/part_tree.h"
#include "kernel/foundation/obb_math.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/mesh.h"
#include "kernel/mesh/mesh_finalize.h"
#include "kernel/mesh/part.h"
#include "tests/kernel/mesh/mesh_fixture.h"

namespace treetest {

using meshtest::OwnedMesh;
using meshtest::NewPart;
using meshtest::Tri;

struct OwnedTree {
    PartTree* t = nullptr;
    OwnedTree() = default;
    OwnedTree(const OwnedTree&) = delete;
    OwnedTree& operator=(const OwnedTree&) = delete;
    ~OwnedTree() { OBBFreeTree(&t); }
    PartTree* operator->() const { return t; }
};

// What a random soup holds besides ordinary triangles.
struct SoupKinds {
    double deleted = 0;   // share flagged as deleted
    double zeroArea = 0;  // share with three coincident corners
    double collinear = 0; // share with corners on one line
};

// n triangles, corners in a box of the given extent around the centre, each triangle at most `size` across.
inline std::vector<Tri> randomTriangles(std::mt19937& rng, int n, Point3 extent, double size, Point3 centre = {})
{
    std::uniform_real_distribution<double> u(-0.5, 0.5);
    std::vector<Tri> tris;
    for (int k = 0; k < n; ++k) {
        const Point3 c{centre.x + extent.x * u(rng), centre.y + extent.y * u(rng), centre.z + extent.z * u(rng)};
        auto corner = [&] { return Point3{c.x + size * u(rng), c.y + size * u(rng), c.z + size * u(rng)}; };
        tris.push_back({corner(), corner(), corner()});
    }
    return tris;
}

// A mesh of the triangles (not finalised: each triangle keeps its own corners), then the degenerate kinds mixed in.
inline Mesh* soupMesh(std::mt19937& rng, std::vector<Tri> tris, const SoupKinds& kinds = {})
{
    std::uniform_real_distribution<double> pick(0, 1);
    std::vector<bool> deleted(tris.size(), false);
    for (size_t k = 0; k < tris.size(); ++k) {
        const double r = pick(rng);
        Tri& t = tris[k];
        if (r < kinds.zeroArea) {
            t.b = t.c = t.a;
        } else if (r < kinds.zeroArea + kinds.collinear) {
            // Along a coordinate axis, so that single-precision corners stay exactly on one line.
            const int axis = static_cast<int>(k % 3);
            t.b = t.c = t.a;
            t.b[axis] += 0.25;
            t.c[axis] -= 0.5;
        } else if (r < kinds.zeroArea + kinds.collinear + kinds.deleted) {
            deleted[k] = true;
        }
    }
    Mesh* mesh = meshtest::addTriangles(tris);
    if (mesh)
        for (size_t k = 0; k < tris.size(); ++k)
            if (deleted[k]) mesh->triangles[k].flags |= MESH_TRIANGLE_FLAGGED;
    return mesh;
}

inline Point3 pointOf(const MeshVertex* v) { return {v->x, v->y, v->z}; }

inline std::vector<Point3> cornersOf(const MeshTriangle* t)
{
    MeshVertex* v[3];
    EXPECT_EQ(MESHGetTriangleVertices(t, v), KRT_OK);
    return {pointOf(v[0]), pointOf(v[1]), pointOf(v[2])};
}

// A box of the tree in the model frame, with its index and its parent's.
struct WorldBox {
    const PartTreeBox* box;
    Matrix3 R;
    Point3 T;
    int parent;
};

// Every box reachable from the root, in depth-first order (first child before second), with its frame composed
// from the root down.
inline std::vector<WorldBox> worldBoxes(const PartTree* tree)
{
    std::vector<WorldBox> out;
    std::vector<WorldBox> stack{{&tree->boxes[0], tree->boxes[0].R, tree->boxes[0].T, -1}};
    while (!stack.empty()) {
        const WorldBox w = stack.back();
        stack.pop_back();
        const int index = static_cast<int>(out.size());
        out.push_back(w);
        for (const PartTreeBox* c : {w.box->second, w.box->first}) {
            if (!c) continue;
            WorldBox child{c, {}, {}, index};
            OBBMatMul(&child.R, &w.R, &c->R);
            OBBMatVecAdd(&child.T, &w.R, &c->T, &w.T);
            stack.push_back(child);
        }
    }
    return out;
}

// How far the point lies outside the box (0 inside), along the box's own axes.
inline double outside(const WorldBox& w, const Point3& p)
{
    Point3 dp, local;
    OBBVecSub(&dp, &p, &w.T);
    OBBMatTransposeVec(&local, &w.R, &dp);
    double worst = 0;
    for (int k = 0; k < 3; ++k) worst = std::max(worst, std::fabs(local[k]) - w.box->d[k]);
    return worst;
}

} // namespace treetest
