/*
 * Checks how the triangles of a part set node heights, the height range, the base level and node
 * normals on a grid. One grid serves two calls: the second, with a part lying wholly off the grid,
 * must wipe what the first one wrote.
 */
#include "kernel/mesh/part_raster.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "tests/kernel/kernel_test_support.h"
#include "tests/kernel/mesh/mesh_fixture.h"

using kestrova_test::makeGrid;
using kestrova_test::OwnedGrid;
using namespace meshtest;

TEST(PartRaster, TrianglesRaiseTheNodesUnderThemFromTheFloor)
{
    OwnedPart part(std::vector<Mesh*>{finalised({{{0, 0, 0}, {10, 0, 0}, {0, 10, 10}}}),
                                      finalised({{{8, 8, 1}, {8, 9, 1}, {8, 8, 20}}})}); // vertical: passed over
    OwnedGrid g(makeGrid(11, 11, 1.0, 0, 0, 3.0));
    g->floorz = -2.0;
    ASSERT_NE(g->normals = static_cast<Point3*>(std::calloc(121, sizeof(Point3))), nullptr);
    ASSERT_EQ(GBUFFRasterisePartMeshes(part.p, g), KRT_OK);
    struct Case {
        int i, j;
        float h;
    };
    // The first triangle lies in the plane z = y, so node (5, 5) on its slanting edge gets 5,
    // while (6, 5) is past x + y = 10 and keeps the floor.
    for (const Case& c : {Case{0, 10, 10}, Case{0, 5, 5}, Case{5, 5, 5}, Case{6, 5, -2}, Case{10, 10, -2},
                          Case{8, 8, -2}, Case{8, 9, -2}})
        EXPECT_EQ(g->heights[GBUFFNodeOffset(g, c.i, c.j)], c.h) << c.i << "," << c.j;
    EXPECT_EQ(g->range[4], 0.0);
    EXPECT_EQ(g->range[5], 10.0);
    EXPECT_EQ(g->basez, 0.0);
    const Point3 n = g->normals[GBUFFNodeOffset(g, 2, 3)];
    EXPECT_NEAR(n.y, -1 / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(n.z, 1 / std::sqrt(2.0), 1e-12);
    EXPECT_EQ(g->normals[GBUFFNodeOffset(g, 6, 5)].z, 0.0);

    OwnedPart away(std::vector<Mesh*>{finalised({{{50, 50, 1}, {51, 50, 1}, {50, 51, 1}}})});
    ASSERT_EQ(GBUFFRasterisePartMeshes(away.p, g), KRT_OK);
    // With no node hit the range stays inverted.
    EXPECT_EQ(g->range[4], DBL_MAX);
    EXPECT_EQ(g->range[5], -DBL_MAX);
    EXPECT_EQ(g->heights[0], -2.0f);
    EXPECT_EQ(GBUFFRasterisePartMeshes(nullptr, g), KRT_ERR_ARG);
}
