#pragma once
// A grid with a rectangle builder over it, for tests that place faces by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "decimation/MeshDecimator.h"
#include "decimation/RectangleBuilder.h"

namespace dectest {

// Owns the grid's arrays and everything the builder makes.
struct Topology {
    int nx, ny;
    std::vector<float> heights;
    std::vector<int> mask;
    CDecimatorGrid grid;
    std::vector<CDecimatorPoint*> points;
    CDecimatorEdgeMap columns, rows;
    std::vector<CDecimatorFace*> faces;
    std::unique_ptr<CRectangleBuilder> builder;

    Topology(int anx, int any, double aspect = 0.25, double length = 100.0, double deviation = 0.01)
        : nx(anx), ny(any), heights(static_cast<std::size_t>(anx) * any, 0.0f),
          mask(static_cast<std::size_t>(anx) * any, 1)
    {
        grid.SetNx(nx);
        grid.SetNy(ny);
        grid.SetCell(1.0);
        grid.SetHeights(heights.data());
        grid.SetMask(mask.data());
        grid.SetBoxMin(0, 0, 0);
        grid.SetBoxMax(nx - 1, ny - 1, 1);
        grid.ClearFlags();
        builder = std::make_unique<CRectangleBuilder>(&grid, aspect, length, deviation, &points, &columns, &rows);
    }
    ~Topology()
    {
        builder.reset();
        for (CDecimatorPoint* p : points) delete p;
        for (CDecimatorFace* f : faces) delete f;
        DECDeleteEdges(columns);
        DECDeleteEdges(rows);
    }
    Topology(const Topology&) = delete;
    Topology& operator=(const Topology&) = delete;

    // The point at a node; node (0, 0) holds the builder's seed from the start.
    CDecimatorPoint* at(int i, int j) { return i == 0 && j == 0 ? points[0] : builder->GetNodePoint(i, j); }

    // A face on the given corners, made as the rectangle pass makes one, its nodes then covered.
    CDecimatorFace* face(int i0, int j0, int i1, int j1)
    {
        CDecimatorPoint* ll = at(i0, j0);
        CDecimatorPoint* lr = at(i1, j0);
        CDecimatorPoint* ur = at(i1, j1);
        CDecimatorPoint* ul = at(i0, j1);
        CDecimatorFace* f = builder->CreateFace(ll, lr, ur, ul, 1);
        faces.push_back(f);
        for (int i = i0; i <= i1; ++i)
            for (int j = j0; j <= j1; ++j) grid.SetCovered(i, j);
        return f;
    }

    bool consistent() const { return CMeshDecimator::CheckTopology(points, columns, rows, faces); }

    // Splits a face of the list at node (iw, jw): the pieces take its place; their rectangles, sorted.
    std::vector<std::array<int, 4>> split(CDecimatorFace* face, int iw, int jw)
    {
        std::vector<CDecimatorFace*> pieces;
        EXPECT_EQ(builder->SplitFace(face, iw, jw, &pieces), KRT_OK);
        faces.erase(std::find(faces.begin(), faces.end(), face));
        faces.insert(faces.end(), pieces.begin(), pieces.end());
        std::vector<std::array<int, 4>> rects;
        for (const CDecimatorFace* p : pieces)
            rects.push_back({p->LowerLeft()->i, p->LowerLeft()->j, p->UpperRight()->i, p->UpperRight()->j});
        std::sort(rects.begin(), rects.end());
        return rects;
    }
};

// The nodes of a side's points, in order.
inline std::vector<std::pair<int, int>> sideNodes(const std::vector<CDecimatorEdge*>& side)
{
    std::vector<std::pair<int, int>> nodes;
    if (side.empty()) return nodes;
    nodes.push_back({side.front()->start->i, side.front()->start->j});
    for (const CDecimatorEdge* e : side) nodes.push_back({e->end->i, e->end->j});
    return nodes;
}

} // namespace dectest
