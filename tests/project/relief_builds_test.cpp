// Tracing of black-and-white pictures against scikit-image's marching squares
// and OpenCV's contour count, its callbacks and edge cases, and the workspace,
// relief and tracing builds of the operations manager.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kernel/curves/trace_area.h"
#include "kernel/foundation/status.h"
#include "kernel/kernel_test_support.h"
#include "platform/cximage/picture_tools.h"
#include "project/ROpman.h"
#include "project/RasterImage.h"
#include "project/ReliefObject.h"
#include "project/Rop.h"
#include "project/rop_fixtures.h"

using namespace picture_test;
using kestrova_test::OwnedGrid;
using rop_test::OwnedRop;

namespace {

// Forty by thirty pixels is exactly 20 x 15 units times resolution 2, so one pixel maps to one
// grid cell and no resampling blurs the shapes. Changing one of these numbers means changing the
// sizes passed to TracingOp as well.
constexpr int kW = 40, kH = 30; // the traced picture, at resolution 2 over 20 x 15 units

// Dark shapes on white, none touching another only at a corner: a rectangle, a square ring, an L, a disc
// and a single pixel.
bool DarkAt(int x, int y)
{
    // The shapes are picked for their outlines: rectangle, L and disc give one curve apiece, the
    // ring gives two (outside and hole), and the lone pixel gives one too small to be kept. That
    // makes five traced curves, a count other tests here rely on.
    const bool rectangle = x >= 2 && x < 8 && y >= 2 && y < 6;
    const bool ring = x >= 12 && x < 24 && y >= 4 && y < 16 && !(x >= 16 && x < 20 && y >= 8 && y < 12);
    const bool ell = (x >= 28 && x < 36 && y >= 3 && y < 6) || (x >= 28 && x < 31 && y >= 3 && y < 15);
    const bool disc = (x - 30) * (x - 30) + (y - 22) * (y - 22) < 25;
    const bool pixel = x == 5 && y == 20;
    return rectangle || ring || ell || disc || pixel;
}

// The picture is allocated with new and handed over to the caller, which passes it on to an
// operation's block or a unique_ptr. Creation is checked with EXPECT because gtest's ASSERT macros
// need a function returning void.
template <typename Fn>
CRasterImage* NewPicture(int w, int h, Fn dark)
{
    auto* picture = new CRasterImage();
    EXPECT_TRUE(picture->Create(DWORD(w), DWORD(h), 24));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A dark pixel gets channels 20, 110, 20 and a white one 255, 227, 255. A weighted
            // average of the channels therefore falls below 128 for dark and above it for white,
            // while the 227 in green pulls even white below 255, which the threshold 255 cases
            // need.
            const BYTE v = dark(x, y) ? 20 : 255;
            picture->SetPixelColor(x, y, RGBQUAD{v, BYTE(v / 2 + 100), v, 0});
        }
    return picture;
}

// A tracing operation over the picture (owned by the block) at resolution 2.
Rop* TracingOp(CRasterImage* picture, double sizeX, double sizeY, int threshold = 128)
{
    // The block is a local that is gone when this function returns, yet the tests go on reading
    // and changing op->rasVec, so the operation has to hold its own copy of these values. Fields
    // not set here start at zero.
    RopRasVecParams block{};
    block.sizeX = sizeX;
    block.sizeY = sizeY;
    block.resolution = 2;
    block.threshold = threshold;
    block.invert = 1;
    // The corners are given larger one first, so the lower-left corner (-1, -4) comes from
    // corner2. Tests turn positions back into grid coordinates with (p.x + 1) * 2 and (p.y + 4) *
    // 2, which must follow a change made here or to the resolution.
    block.corner1 = Point3{3.0, 2.0, 0.0};
    block.corner2 = Point3{-1.0, -4.0, 0.0};
    block.tolerance = 0.05;
    block.arcFitTolerance = 0.05;
    block.image = picture;
    Rop* rop = nullptr;
    EXPECT_EQ(Rop::Create(ROP_RASTER_TO_VECTOR, L"trace", nullptr, nullptr, &block, nullptr, nullptr, &rop), KRT_OK);
    return rop;
}

// A curve reduced to two numbers that depend neither on its starting point nor on its direction of
// travel, so that curves from two different tracers can be compared.
struct Contour {
    double area;  // in cells
    int distinct; // distinct points
    // Orders by area first and by point count on a tie, so two sorted lists can be compared index
    // by index.
    bool operator<(const Contour& o) const
    {
        return std::make_pair(area, distinct) < std::make_pair(o.area, o.distinct);
    }
};

// Measures the curves in grid cells and returns them sorted. With a cell of 0.5 units, an area of
// 5.875 square units becomes 23.5 cells. The point counts are meaningful for raw curves, whose
// points sit on half-cell positions; smoothed points may round together.
std::vector<Contour> ContoursOf(TraceNode* traces, double cell)
{
    std::vector<Contour> found;
    for (Trace* trace : kestrova_test::tracesOf(traces)) {
        double area = 0.0;
        EXPECT_EQ(TRACEGetArea(trace, &area), KRT_OK);
        // Positions are rounded to whole half-cells, for example x = 1.75 with cell 0.5 becomes 7.
        // Equal points then compare equal despite floating-point noise, and a closing point that
        // repeats the first is counted once.
        std::set<std::pair<long, long>> points;
        for (const Point3& p : kestrova_test::positionsOf(trace))
            points.insert({std::lround(p.x / cell * 2), std::lround(p.y / cell * 2)});
        found.push_back({area / (cell * cell), int(points.size())});
    }
    std::sort(found.begin(), found.end());
    return found;
}

TEST(ReliefTracing, ContoursMatchScikitImageAndOpenCV)
{
    OwnedRop op;
    op.rop = TracingOp(NewPicture(kW, kH, DarkAt), 20, 15);
    CROpman opman;
    ASSERT_EQ(opman.BuildRasterToVector(op.rop, nullptr), KRT_OK);
    EXPECT_EQ(op->grid, nullptr);
    // The lower-left corner of the placement rectangle is the grid's origin; every point lies on an edge middle.
    for (Trace* trace : kestrova_test::tracesOf(op->traces))
        for (const Point3& p : kestrova_test::positionsOf(trace)) {
            // In grid coordinates the middle of an edge has one whole and one half coordinate,
            // such as (3.5, 4), so the sum ends in .5. A node or a cell centre would give a whole
            // sum and fail.
            const double i = (p.x + 1.0) * 2.0, j = (p.y + 4.0) * 2.0;
            EXPECT_NEAR(std::fmod(i + j, 1.0), 0.5, 1e-9) << p.x << ", " << p.y;
            EXPECT_EQ(p.z, 0.0);
        }
    const std::vector<Contour> ours = ContoursOf(op->traces, 0.5);

    // scikit-image on the node array: the picture's dark pixels plus the white column and row beyond.
    const std::string folder = MakeTempFolder("relief_trace");
    // The header gives 41 and 31, the node counts, one more than the pixels each way. The outer
    // loop runs over i, so a text line holds one picture column, not one row.
    std::string text = std::to_string(kW + 1) + " " + std::to_string(kH + 1) + "\n";
    for (int i = 0; i <= kW; ++i) {
        for (int j = 0; j <= kH; ++j) text += i < kW && j < kH && DarkAt(i, j) ? '1' : '0';
        text += "\n";
    }
    ASSERT_TRUE(WriteFile(folder + "/mask", Bytes(text.begin(), text.end())));
    std::string output;
    RUN_REFERENCE("find_contours.py " + folder + "/mask " + folder + "/contours low", &output);
    std::vector<Contour> reference;
    std::ifstream in(folder + "/contours");
    int closed = 0, distinct = 0;
    double area = 0.0;
    int dropped = 0;
    while (in >> closed >> area >> distinct) {
        EXPECT_EQ(closed, 1);
        // Contours of at most ten cells are dropped: here the single pixel's diamond of half a cell.
        if (area <= 10.0) {
            // A w x h block of dark nodes encloses w * h - 0.5 cells, because the curve cuts an
            // eighth of a cell off at the four corners. The single pixel gives 1 - 0.5 = 0.5,
            // whereas the ring's 4 x 4 hole gives 15.5 and stays above the limit.
            ++dropped;
            EXPECT_DOUBLE_EQ(area, 0.5);
            continue;
        }
        reference.push_back({area, distinct});
    }
    std::sort(reference.begin(), reference.end());
    EXPECT_EQ(dropped, 1);
    // The sizes must agree before the loop, which indexes both lists with one counter; hence
    // ASSERT and not EXPECT.
    ASSERT_EQ(ours.size(), reference.size());
    for (size_t k = 0; k < ours.size(); ++k) {
        EXPECT_NEAR(ours[k].area, reference[k].area, 1e-6) << k;
        EXPECT_EQ(ours[k].distinct, reference[k].distinct) << k;
    }

    // OpenCV on the pixel mask (top row first) counts outlines and holes alike, the single pixel included.
    Bytes mask;
    // The bytes go out without a header, so the height and width travel on the command line
    // instead. Turning the rows over does not change how many outlines there are.
    for (int y = kH - 1; y >= 0; --y)
        for (int x = 0; x < kW; ++x) mask.push_back(DarkAt(x, y) ? 255 : 0);
    ASSERT_TRUE(WriteFile(folder + "/pixels", mask));
    const int rc =
        RunCommand(std::string("/usr/bin/python3 ") + KESTROVA_TEST_TOOLS + "/../../bench/opencv_find_contours.py " +
                       folder + "/pixels " + std::to_string(kH) + " " + std::to_string(kW) + " 1",
                   &output);
    // Exit code 3 skips the rest with the script's output as the reason. The scikit-image
    // comparison above has run by then, and its failures still count.
    if (rc == 3) GTEST_SKIP() << output;
    ASSERT_EQ(rc, 0) << output;
    double ms = 0.0;
    int count = 0;
    ASSERT_EQ(std::sscanf(output.c_str(), "%lf %d", &ms, &count), 2) << output;
    // Six outlines are expected here: the five kept curves plus the single pixel, which the tracer
    // drops and OpenCV counts.
    EXPECT_EQ(size_t(count), ours.size() + 1);
}

TEST(ReliefTracing, EdgeCases)
{
    // One row of the table. The picture is 20 x 16 pixels, so 10 x 8 units at resolution 2 fits it
    // exactly, while 7.5 x 6 shrinks it to 15 x 12 and 15 x 12 enlarges it to 30 x 24.
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        bool (*dark)(int, int);
        int threshold;
        double sizeX, sizeY; // resampled when not 2 x the picture
        size_t curves;
    };
    const Case cases[] = {
        {"all white", [](int, int) { return false; }, 128, 10, 8, 0},
        {"a single dark pixel", [](int x, int y) { return x == 9 && y == 7; }, 128, 10, 8, 0},
        {"threshold 255: all dark", [](int, int) { return false; }, 255, 10, 8, 1},
        {"threshold 255 after a resample", [](int, int) { return false; }, 255, 7.5, 6, 1},
        {"a block resampled", [](int x, int y) { return x > 4 && x < 15 && y > 3 && y < 12; }, 128, 15, 12, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnedRop op;
        op.rop = TracingOp(NewPicture(20, 16, c.dark), c.sizeX, c.sizeY, c.threshold);
        CROpman opman;
        ASSERT_EQ(opman.BuildRasterToVector(op.rop, nullptr), KRT_OK);
        EXPECT_EQ(op->grid, nullptr);
        EXPECT_EQ(size_t(LSTNodeCount(op->traces)), c.curves);
        if (c.threshold == 255) {
            // Every node under the picture is dark: one open curve between the last dark column and row
            // and the white ones beyond, the grid's own edges closing nothing.
            const double nx = std::trunc(2 * c.sizeX), ny = std::trunc(2 * c.sizeY);
            // The count above is checked with EXPECT, which lets the test go on after a mismatch;
            // at() then throws on an empty list instead of reading past its end.
            Trace* outline = kestrova_test::tracesOf(op->traces).at(0);
            double area = 0.0;
            // An open curve encloses no area, so the refusal is what shows that the outline was
            // left open.
            EXPECT_EQ(TRACEGetArea(outline, &area), KRT_ERR_ARG);
            for (const Point3& p : kestrova_test::positionsOf(outline)) {
                const double i = (p.x + 1.0) * 2.0, j = (p.y + 4.0) * 2.0;
                EXPECT_TRUE(std::fabs(i - (nx - 0.5)) < 1e-9 || std::fabs(j - (ny - 0.5)) < 1e-9) << i << ", " << j;
            }
        }
    }
}

// Drives the tracer directly, without the operations manager, and runs it twice on one operation:
// the second trace must replace the first one's curves, not add to them.
TEST(ReliefTracing, RegenerationLeavesOnlyTheNewCurves)
{
    OwnedRop op;
    op.rop = TracingOp(NewPicture(kW, kH, DarkAt), 20, 15);
    CReliefObject first;
    CRasterImage grey;
    grey.Copy(*op->rasVec->image);
    first.SetSourceImage(op->rasVec->image);
    // The grey picture is a local here and the later one belongs to a unique_ptr, so the tracer
    // just borrows what it is given and must not delete it.
    first.SetGrayImage(&grey);
    ASSERT_TRUE(first.ThresholdToBlackWhite(128, 1));
    ASSERT_EQ(first.TraceVectors(op.rop), KRT_OK);
    EXPECT_EQ(LSTNodeCount(op->traces), 5);
    // A second picture with only the rectangle: one curve, and no grid, whatever the operation held.
    const std::unique_ptr<CRasterImage> rectangle(
        NewPicture(kW, kH, [](int x, int y) { return x >= 2 && x < 8 && y >= 2 && y < 6; }));
    // Planted so that the null check after the second trace proves a removal; without it the grid
    // would have been null anyway.
    op->grid = kestrova_test::makeGrid(3, 3);
    CReliefObject second;
    second.SetGrayImage(rectangle.get());
    ASSERT_TRUE(second.ThresholdGrayImage(128));
    ASSERT_EQ(second.TraceVectors(op.rop), KRT_OK);
    EXPECT_EQ(LSTNodeCount(op->traces), 1);
    EXPECT_EQ(op->grid, nullptr);
    const std::vector<Contour> left = ContoursOf(op->traces, 0.5);
    // Six by four dark nodes less the four cut corners leaves 23.5 cells, which also shows that
    // the surviving curve is the rectangle from the second picture.
    EXPECT_NEAR(left[0].area, 6 * 4 - 0.5, 1e-9);
}

// Traces the same picture with and without arc fitting and compares the areas. ContoursOf expects
// TRACEGetArea to succeed, and that call refuses open curves, so it also checks that the fitted
// ones are still closed.
TEST(ReliefTracing, SmoothingAndFittingKeepEveryCurve)
{
    CROpman opman;
    OwnedRop raw, fitted;
    raw.rop = TracingOp(NewPicture(kW, kH, DarkAt), 20, 15);
    fitted.rop = TracingOp(NewPicture(kW, kH, DarkAt), 20, 15);
    fitted->rasVec->fitArcs = 1;
    fitted->rasVec->checkArcFit = 1;
    ASSERT_EQ(opman.BuildRasterToVector(raw.rop, nullptr), KRT_OK);
    ASSERT_EQ(opman.BuildRasterToVector(fitted.rop, nullptr), KRT_OK);
    // Curves are paired by their place in the sorted lists, so the comparison relies on smoothing
    // not changing their order. The raw areas are 15.5 (the hole), 23.5, 50.5, 68.5 and 143.5
    // cells.
    const std::vector<Contour> before = ContoursOf(raw->traces, 0.5), after = ContoursOf(fitted->traces, 0.5);
    ASSERT_EQ(after.size(), before.size());
    // Smoothing rounds the staircases and corners off, pulling every curve in a little; each stays closed.
    for (size_t k = 0; k < before.size(); ++k) {
        EXPECT_LT(after[k].area, before[k].area) << k;
        EXPECT_GT(after[k].area, 0.6 * before[k].area) << k;
    }
}

TEST(ReliefTracing, CallbacksOfTheTracer)
{
    // Three by three nodes, 0.5 apart, starting at (1, 2). Cell (1, 1) therefore has its
    // lower-left node at (1.5, 2.5) and its upper-right one at (2, 3), the numbers behind the
    // expected points below.
    OwnedGrid grid(kestrova_test::makeGrid(3, 3, 0.5, 1.0, 2.0));
    struct EdgeCase {
        uint32_t f1, f2;
        int crosses;
    };
    // An edge is crossed when exactly one of its two nodes is marked, unless both lie outside. The
    // fifth row differs in the mark and still gives 0; with a single outside node, as in the last
    // two rows, the crossing counts.
    const EdgeCase edges[] = {
        {GBUFF_MARK, 0, 1},
        {0, GBUFF_MARK, 1},
        {GBUFF_MARK, GBUFF_MARK, 0},
        {0, 0, 0},
        {GBUFF_MARK | GBUFF_OUTSIDE, GBUFF_OUTSIDE, 0},
        {GBUFF_MARK | GBUFF_OUTSIDE, 0, 1},
        {GBUFF_OUTSIDE, GBUFF_MARK, 1},
    };
    for (const EdgeCase& e : edges) {
        // The flags are assigned whole, not merged, so bits from the previous case cannot leak
        // into this one.
        grid->flags[GBUFFNodeOffset(grid, 1, 1)] = e.f1;
        grid->flags[GBUFFNodeOffset(grid, 2, 1)] = e.f2;
        EXPECT_EQ(CReliefObject::IsContourEdge(nullptr, grid, 1, 1, 2, 1), e.crosses) << e.f1 << " " << e.f2;
    }
    Trace* trace = nullptr;
    kestrova_test::OwnedTrace owned(nullptr);
    // Edges 1 to 4 run bottom, right, top, left. Each point is the middle of its edge: the bottom
    // one lies between x = 1.5 and x = 2.0 at y = 2.5, which gives (1.75, 2.5).
    const Point3 expected[] = {{1.75, 2.5, 0}, {2.0, 2.75, 0}, {1.75, 3.0, 0}, {1.5, 2.75, 0}};
    // The trace pointer starts out null, so the first call has to create the trace and the
    // following ones append to it.
    for (int edge = 1; edge <= 4; ++edge)
        ASSERT_EQ(CReliefObject::AddContourPoint(nullptr, grid, 1, 1, edge, &trace), 1);
    owned.t = trace;
    const std::vector<Point3> points = kestrova_test::positionsOf(trace);
    ASSERT_EQ(points.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_DOUBLE_EQ(points[k].x, expected[k].x) << k;
        EXPECT_DOUBLE_EQ(points[k].y, expected[k].y) << k;
        EXPECT_EQ(points[k].z, 0.0);
    }
    Trace* none = nullptr;
    // Edge numbers on either side of 1 to 4 return 0 and must not leave an empty trace behind.
    EXPECT_EQ(CReliefObject::AddContourPoint(nullptr, grid, 1, 1, 0, &none), 0);
    EXPECT_EQ(CReliefObject::AddContourPoint(nullptr, grid, 1, 1, 5, &none), 0);
    EXPECT_EQ(none, nullptr);
}

RopWorkspaceParams WorkspaceBlock(double width, double length, int resolution, Point3 c1, Point3 c2)
{
    RopWorkspaceParams w{};
    w.width = width;
    w.length = length;
    w.resolution = resolution;
    w.corner1 = c1;
    w.corner2 = c2;
    return w;
}

Rop* WorkspaceOp(const RopWorkspaceParams& block)
{
    Rop* rop = nullptr;
    EXPECT_EQ(Rop::Create(ROP_WORKSPACE, L"project", &block, nullptr, nullptr, nullptr, nullptr, &rop), KRT_OK);
    return rop;
}

// Builds one rectangle from three different orderings of its corners and expects the same grid and
// mesh, then checks that bad values are refused without touching the existing grid.
TEST(ReliefBuilds, WorkspaceGridAndFlatMesh)
{
    CROpman opman;
    std::vector<std::vector<double>> ranges;
    for (auto corners :
         {std::make_pair(Point3{1, 2, 0}, Point3{11, 7, 0}), std::make_pair(Point3{11, 7, 0}, Point3{1, 2, 0}),
          std::make_pair(Point3{1, 7, 0}, Point3{11, 2, 0})}) {
        OwnedRop op;
        op.rop = WorkspaceOp(WorkspaceBlock(10, 5, 2, corners.first, corners.second));
        op->grid = kestrova_test::makeGrid(2, 2); // an earlier grid goes
        ASSERT_EQ(opman.BuildWorkspace(op.rop), KRT_OK);
        const GBuff* grid = op->grid;
        ASSERT_NE(grid, nullptr);
        // Ten units at resolution 2 make 20 cells and so 21 nodes; five units make 11, for 231
        // nodes in all.
        EXPECT_EQ(grid->nx, 21);
        EXPECT_EQ(grid->ny, 11);
        for (int k = 0; k < 231; ++k) EXPECT_EQ(grid->heights[k], 0.0f);
        ranges.push_back(std::vector<double>(grid->range, grid->range + 4));
        const RopWorkspaceParams& block = *op->workspace;
        ASSERT_TRUE(block.meshVertices && block.meshIndices && block.meshNormals && block.meshColors);
        EXPECT_EQ(block.meshVertices->size(), 3u * 231);
        // The 20 x 10 cells are split into two triangles of three indices, 200 * 6 = 1200.
        EXPECT_EQ(block.meshIndices->size(), 1200u);
        EXPECT_EQ(block.meshNormals->size(), 3u * 231);
        EXPECT_EQ(block.meshColors->size(), 3u * 231);
        // Vertex k is node (k / ny, k % ny); every index names a vertex.
        const std::vector<double>& v = *block.meshVertices;
        // With 11 nodes in a column, vertex 12 is node (1, 1), half a unit from the corner (1, 2)
        // both ways. Vertex 230 is node (20, 10), the far corner (11, 7).
        EXPECT_DOUBLE_EQ(v[3 * 12], 1.5);
        EXPECT_DOUBLE_EQ(v[3 * 12 + 1], 2.5);
        EXPECT_EQ(v[3 * 12 + 2], 0.0);
        EXPECT_DOUBLE_EQ(v[3 * 230], 11.0);
        EXPECT_DOUBLE_EQ(v[3 * 230 + 1], 7.0);
        for (int32_t index : *block.meshIndices) ASSERT_TRUE(index >= 0 && index < 231);
    }
    // The range is stored as smallest x, largest x, smallest y, largest y, whichever corners were
    // given.
    EXPECT_EQ(ranges[0], (std::vector<double>{1, 11, 2, 7}));
    EXPECT_EQ(ranges[1], ranges[0]);
    EXPECT_EQ(ranges[2], ranges[0]);

    // Values no grid can come from are refused before the old grid goes.
    OwnedRop bad;
    bad.rop = WorkspaceOp(WorkspaceBlock(10, 5, 0, {0, 0, 0}, {10, 5, 0}));
    bad->grid = kestrova_test::makeGrid(2, 2);
    GBuff* kept = bad->grid;
    EXPECT_EQ(opman.BuildWorkspace(bad.rop), KRT_ERR_ARG);
    EXPECT_EQ(bad->grid, kept);
    // The resolution is made valid again so that the NaN width is the one reason left for a
    // refusal.
    bad->workspace->resolution = 2;
    bad->workspace->width = std::nan("");
    EXPECT_EQ(opman.BuildWorkspace(bad.rop), KRT_ERR_ARG);
    EXPECT_EQ(bad->grid, kept);
}

// A relief over the whole 10 x 5 project at resolution 2 from a picture whose left half is black.
Rop* ReliefOpWithPicture(int combineMode)
{
    // Twenty by ten pixels match 10 x 5 units at resolution 2, one pixel per node. The grid has 21
    // x 11 nodes, so its last column and row lie beyond the picture.
    RopReliefParams block{};
    block.combineMode = combineMode;
    block.weightRed = block.weightGreen = block.weightBlue = 255;
    block.height = 2.0;
    block.sizeX = 10;
    block.sizeY = 5;
    block.position = Point3{0, 0, 0};
    block.image = new CRasterImage();
    EXPECT_TRUE(block.image->Create(20, 10, 24));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            const BYTE v = x < 10 ? 0 : 255;
            block.image->SetPixelColor(x, y, RGBQUAD{v, v, v, 0});
        }
    Rop* rop = nullptr;
    EXPECT_EQ(Rop::Create(ROP_RELIEF, L"relief", nullptr, &block, nullptr, nullptr, nullptr, &rop), KRT_OK);
    return rop;
}

TEST(ReliefBuilds, ReliefIsBuiltAndCombinedIntoItsProject)
{
    CROpman opman;
    OwnedRop project;
    project.rop = WorkspaceOp(WorkspaceBlock(10, 5, 2, {0, 0, 0}, {10, 5, 0}));
    ASSERT_EQ(opman.BuildWorkspace(project.rop), KRT_OK);
    // A height other than 0 shows whether the project was left alone or overwritten with the
    // relief's zeros. A quarter is exact in a float, so the later comparisons can be exact too.
    for (int k = 0; k < 231; ++k) project->grid->heights[k] = 0.25f;

    OwnedRop relief;
    relief.rop = ReliefOpWithPicture(COMBINE_CREATE);
    ASSERT_EQ(opman.BuildRelief(relief.rop, project.rop), KRT_OK);
    ASSERT_NE(relief->grid, nullptr);
    const GBuff* op = relief->grid;
    const GBuff* p = project->grid;
    for (int i = 0; i < 21; ++i)
        for (int j = 0; j < 11; ++j) {
            // One offset serves both grids because relief and project have the same 21 x 11 nodes.
            const int k = GBUFFNodeOffset(op, i, j);
            // White pixels (columns 10..19, rows 0..9) give the full height; black and uncovered nodes 0,
            // where "Create" keeps the project's height.
            const bool white = i >= 10 && i < 20 && j < 10;
            EXPECT_EQ(op->heights[k], white ? 2.0f : 0.0f) << i << ", " << j;
            EXPECT_EQ(p->heights[k], white ? 2.0f : 0.25f) << i << ", " << j;
        }

    // A second relief subtracted twice lowers the project by twice its heights.
    OwnedRop subtract;
    subtract.rop = ReliefOpWithPicture(COMBINE_SUBTRACT);
    ASSERT_EQ(opman.BuildRelief(subtract.rop, project.rop), KRT_OK);
    ASSERT_EQ(opman.BuildRelief(subtract.rop, project.rop), KRT_OK);
    // Node (12, 3) is under white: it stood at 2 after the first relief and goes to 0 and then to
    // -2. Node (3, 3) is under black, where subtracting 0 leaves 0.25.
    EXPECT_EQ(p->heights[GBUFFNodeOffset(p, 12, 3)], -2.0f);
    EXPECT_EQ(p->heights[GBUFFNodeOffset(p, 3, 3)], 0.25f);

    // Refusals: no picture, no project, bad values (not combined, project unchanged).
    OwnedRop bare;
    RopReliefParams none{};
    none.sizeX = none.sizeY = 1;
    ASSERT_EQ(Rop::Create(ROP_RELIEF, L"bare", nullptr, &none, nullptr, nullptr, nullptr, &bare.rop), KRT_OK);
    EXPECT_EQ(opman.BuildRelief(bare.rop, project.rop), KRT_ERR_FAIL);
    EXPECT_EQ(opman.BuildRelief(relief.rop, nullptr), KRT_ERR_EMPTY);
    relief->relief->smoothing = 40;
    // Taken before the refused build, so that even a partial combination into the project would
    // show up.
    const std::vector<float> before(p->heights, p->heights + 231);
    EXPECT_EQ(opman.BuildRelief(relief.rop, project.rop), KRT_ERR_ARG);
    EXPECT_EQ(std::vector<float>(p->heights, p->heights + 231), before);
}

TEST(ReliefBuilds, TracingWithoutPictureFails)
{
    CROpman opman;
    OwnedRop op;
    RopRasVecParams none{};
    none.sizeX = none.sizeY = 1;
    // The size and resolution are valid, leaving the missing picture as the cause of KRT_ERR_FAIL.
    // The second operation has a picture and a bad resolution, and gets KRT_ERR_ARG instead.
    none.resolution = 2;
    ASSERT_EQ(Rop::Create(ROP_RASTER_TO_VECTOR, L"bare", nullptr, nullptr, &none, nullptr, nullptr, &op.rop), KRT_OK);
    EXPECT_EQ(opman.BuildRasterToVector(op.rop, nullptr), KRT_ERR_FAIL);
    OwnedRop bad;
    bad.rop = TracingOp(NewPicture(4, 4, [](int, int) { return true; }), 2, 2);
    bad->rasVec->resolution = -1;
    EXPECT_EQ(opman.BuildRasterToVector(bad.rop, nullptr), KRT_ERR_ARG);
    EXPECT_EQ(bad->traces, nullptr);
}

} // namespace
