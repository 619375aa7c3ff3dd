// The parameter lines of a surface: ascending and distinct, the domain's ends
// and its cusps among them, and a grid over them that keeps within the chord
// tolerance of a curved surface.

#include "kernel/mesh/trim_rebuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kernel/foundation/status.h"
#include "kernel/mesh/surface_grid.h"
#include "tests/kernel/curves/surface_fixture.h"
#include "tests/kernel/mesh/facet_deviation.h"
#include "tests/kernel/mesh/mesh_fixture.h"
#include "tests/kernel/mesh/trimmed_fixture.h"

namespace {

using surface_test::OwnedStack;

// Copies the values out, so the list may be freed straight afterwards. The elements must be
// doubles, as the cast does not check it.
std::vector<double> parameterValuesOf(const ElemArray* list)
{
    const auto* data = static_cast<const double*>(list->data);
    return {data, data + list->count};
}

// Holds copies of the two line lists, which remain empty when the status is not KRT_OK.
struct Lines {
    int status = KRT_OK;
    std::vector<double> u, v;
};

Lines linesOf(double tolerance, const KdrSurface* surface)
{
    // Start as null because both are handed to ARRFree below whatever the status was.
    ElemArray *us = nullptr, *vs = nullptr;
    Lines lines;
    lines.status = NLIBSurfaceParameterLines(tolerance, surface, &us, &vs);
    // The lists are read only after success, and before they are freed.
    if (lines.status == KRT_OK) {
        lines.u = parameterValuesOf(us);
        lines.v = parameterValuesOf(vs);
    }
    ARRFree(us);
    ARRFree(vs);
    return lines;
}

void expectStrictlyAscending(const std::vector<double>& values, double lo, double hi)
{
    // Stops the helper before front and back are read, which is undefined on an empty vector.
    ASSERT_GE(values.size(), 2u);
    EXPECT_EQ(values.front(), lo);
    EXPECT_EQ(values.back(), hi);
    // Strictly less, so a repeated value fails as well as one out of order.
    for (size_t k = 1; k < values.size(); ++k) EXPECT_LT(values[k - 1], values[k]) << "at " << k;
}

TEST(ParameterLines, SurfacesGiveAscendingDistinctLinesWithTheirEndsAndCusps)
{
    OwnedStack stack;
    // Four different bounds, so a mix-up of u with v or of low with high would show.
    const KdrSurface flat = surface_test::plane(stack, 2, 5, -1, 3);
    const Lines plane = linesOf(0.01, &flat);
    ASSERT_EQ(plane.status, KRT_OK);
    EXPECT_EQ(plane.u, (std::vector<double>{2, 5})); // flat and untwisted: the ends alone
    EXPECT_EQ(plane.v, (std::vector<double>{-1, 3}));

    const KdrSurface creased = surface_test::crease(stack);
    const Lines crease = linesOf(0.01, &creased);
    ASSERT_EQ(crease.status, KRT_OK);
    expectStrictlyAscending(crease.u, 0, 1);
    expectStrictlyAscending(crease.v, 0, 1);
    // Searched by exact value: a line at nearly 0.5 would leave the crease inside a cell of the
    // grid.
    EXPECT_NE(std::find(crease.u.begin(), crease.u.end(), 0.5), crease.u.end()) << "the crease is a line";

    // A finer tolerance never loses a line of a coarser one.
    const KdrSurface bumped = surface_test::bump(stack);
    // The coarse values are looked up exactly in the fine list, so refinement has to add lines
    // between the old ones and may not shift them.
    const Lines coarse = linesOf(0.05, &bumped), fine = linesOf(0.005, &bumped);
    ASSERT_EQ(coarse.status, KRT_OK);
    ASSERT_EQ(fine.status, KRT_OK);
    expectStrictlyAscending(fine.u, 0, 1);
    expectStrictlyAscending(fine.v, 0, 1);
    EXPECT_GT(fine.u.size(), coarse.u.size());
    for (double u : coarse.u) EXPECT_NE(std::find(fine.u.begin(), fine.u.end(), u), fine.u.end()) << u;
}

TEST(ParameterLines, TheGridOverTheLinesKeepsWithinTheTolerance)
{
    OwnedStack stack;
    const KdrSurface bumped = surface_test::bump(stack);
    for (double tolerance : {0.05, 0.01}) {
        SCOPED_TRACE(tolerance);
        ElemArray *us = nullptr, *vs = nullptr;
        ASSERT_EQ(NLIBSurfaceParameterLines(tolerance, &bumped, &us, &vs), KRT_OK);
        Mesh* raw = nullptr;
        const int status = FACETMeshSurfaceGrid(L"mesh", &bumped, us, vs, &raw);
        // Takes over the raw mesh before any assertion can leave the test, so it is freed on every
        // path.
        meshtest::OwnedMesh mesh(raw);
        const std::vector<double> u = parameterValuesOf(us), v = parameterValuesOf(vs);
        ARRFree(us);
        ARRFree(vs);
        // Checked only after both lists are freed, because a failed ASSERT returns at once.
        ASSERT_EQ(status, KRT_OK);
        // One pair per grid vertex, with u running fastest, so line j of u on line i of v has
        // index i * u.size() + j. This order has to match the mesh, whose vertex indices are used
        // to look up these pairs.
        std::vector<double> uv;
        for (double vi : v)
            for (double uj : u) uv.insert(uv.end(), {uj, vi});
        std::vector<int> ids;
        for (const auto& t : trimmed_test::soupOf(mesh.m).triangles) ids.insert(ids.end(), t.begin(), t.end());
        // Two triangles of three indices for each cell: 4 lines by 3 lines make 6 cells and 36
        // indices.
        ASSERT_EQ(ids.size(), 6 * (u.size() - 1) * (v.size() - 1));
        EXPECT_LE(facet_deviation::largestDeviation(bumped.surface, uv, ids), tolerance);
    }
}

TEST(ParameterLines, MissingSurfacesAndBadTolerancesAreRefused)
{
    OwnedStack stack;
    const KdrSurface bumped = surface_test::bump(stack);
    // A surface record that is present but zeroed gets the same answer as a null pointer.
    KdrSurface empty{};
    ElemArray *us = nullptr, *vs = nullptr;
    EXPECT_EQ(NLIBSurfaceParameterLines(0.01, nullptr, &us, &vs), KRT_ERR_EMPTY);
    EXPECT_EQ(NLIBSurfaceParameterLines(0.01, &empty, &us, &vs), KRT_ERR_EMPTY);
    // A missing output pointer counts as empty, not as a bad argument.
    EXPECT_EQ(NLIBSurfaceParameterLines(0.01, &bumped, nullptr, &vs), KRT_ERR_EMPTY);
    EXPECT_EQ(NLIBSurfaceParameterLines(0.0, &bumped, &us, &vs), KRT_ERR_ARG);
    EXPECT_EQ(NLIBSurfaceParameterLines(-1.0, &bumped, &us, &vs), KRT_ERR_ARG);
    // The pointers were passed to the refused calls as well, so this shows that a refusal writes
    // to neither.
    EXPECT_EQ(us, nullptr);
    EXPECT_EQ(vs, nullptr);
}

} // namespace
