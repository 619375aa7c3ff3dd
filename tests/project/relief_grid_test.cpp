// The relief grid against numpy placing the same picture, the two smoothings
// against numpy doing the same sums, containment against Shapely at the nodes,
// the combine modes, and the refusals of bad values and aborts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kernel/foundation/memory_budget.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/kernel_test_support.h"
#include "platform/cximage/picture_tools.h"
#include "project/RasterImage.h"
#include "project/ReliefObject.h"
#include "project/Rop.h"
#include "project/rop_fixtures.h"

using namespace picture_test;
using kestrova_test::OwnedGrid;
using kestrova_test::OwnedList;
using rop_test::OwnedRop;

namespace {

// A grey picture of w x h pixels whose value at (x, y) is grey(x, y).
template <typename Fn>
CRasterImage GreyPicture(int w, int h, Fn grey)
{
    CRasterImage picture;
    EXPECT_TRUE(picture.Create(DWORD(w), DWORD(h), 24));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const BYTE v = BYTE(grey(x, y));
            picture.SetPixelColor(x, y, RGBQUAD{v, v, v, 0});
        }
    return picture;
}

// A picture with steps, ramps and extremes in every direction.
CRasterImage VariedPicture(int w, int h)
{
    return GreyPicture(w, h, [](int x, int y) { return (x * 37 + y * 91 + (x * y) % 13 * 11) % 256; });
}

// The red values of a picture, bottom row first.
Bytes RedBytes(const CxImage& picture)
{
    Bytes bytes;
    for (long y = 0; y < long(picture.GetHeight()); ++y)
        for (long x = 0; x < long(picture.GetWidth()); ++x) bytes.push_back(picture.GetPixelColor(x, y).rgbRed);
    return bytes;
}

std::vector<float> ReadFloats(const std::string& path)
{
    const Bytes bytes = ReadFile(path);
    std::vector<float> values(bytes.size() / sizeof(float));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
    return values;
}

std::string Number(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

RopWorkspaceParams Workspace(double width, double length, int resolution, Point3 corner1, Point3 corner2)
{
    RopWorkspaceParams w{};
    w.width = width;
    w.length = length;
    w.resolution = resolution;
    w.corner1 = corner1;
    w.corner2 = corner2;
    return w;
}

// A relief operation with a block of the given placement and no picture of its own.
Rop* ReliefOp(double sizeX, double sizeY, Point3 position, double height, int smoothing)
{
    RopReliefParams block{};
    block.sizeX = sizeX;
    block.sizeY = sizeY;
    block.position = position;
    block.height = height;
    block.smoothing = smoothing;
    Rop* rop = nullptr;
    EXPECT_EQ(Rop::Create(ROP_RELIEF, L"relief", nullptr, &block, nullptr, nullptr, nullptr, &rop), KRT_OK);
    return rop;
}

struct PlacementCase {
    const char* what;
    int pictureW, pictureH;
    double width, length;
    int resolution;
    Point3 corner1, corner2;
    double sizeX, sizeY;
    Point3 position;
    double height;
    int smoothing;
};

const PlacementCase kPlacements[] = {
    {"one pixel per cell", 12, 8, 10, 6, 2, {0, 0, 0}, {10, 6, 0}, 6, 4, {1, 1, 0}, 3.0, 0},
    {"corners swapped, box off the origin", 12, 8, 10, 6, 2, {12.5, 8, 0}, {2.5, 2, 0}, 6, 4, {4, 3.5, 0}, 2.5, 0},
    {"height resampled only", 12, 8, 10, 6, 2, {0, 0, 0}, {10, 6, 0}, 6, 5.5, {0.75, 0.25, 0}, 1.0, 0},
    {"resampled both ways", 17, 9, 8, 8, 3, {0, 0, 0}, {8, 8, 0}, 5, 3, {0.2, 0.4, 0}, 4.0, 0},
    {"less than a cell left of and below", 12, 8, 10, 6, 2, {0, 0, 0}, {10, 6, 0}, 6, 4, {-0.4, -0.3, 0}, 1.0, 0},
    {"further out, cut by every edge", 12, 8, 4, 3, 2, {0, 0, 0}, {4, 3, 0}, 6, 4, {-1.7, -1.2, 0}, 1.0, 0},
    {"smoothed by 3 after resampling", 16, 10, 10, 6, 2, {0, 0, 0}, {10, 6, 0}, 7, 4.5, {0.5, 0.5, 0}, 5.0, 3},
    {"smoothed by 2, negative height", 12, 8, 10, 6, 2, {0, 0, 0}, {10, 6, 0}, 6, 4, {2, 1, 0}, -2.0, 2},
};

// The reference's jobs, one per line, run in one process at the end.
struct ReferenceJobs {
    std::string folder, text;
    explicit ReferenceJobs(const char* tag) : folder(MakeTempFolder(tag)) {}
    // A new file name in the folder.
    std::string Path(const std::string& name) const { return folder + "/" + name; }
    std::string Path(const std::string& name, int n) const { return Path(name + std::to_string(n)); }
    void Add(const std::string& job) { text += job + "\n"; }
    bool Write() const { return WriteFile(Path("jobs"), Bytes(text.begin(), text.end())); }
};

// What a project takes while it is built, shown and exported is known before anything is taken: a 300 x 300
// millimetre workspace at 10 dots a millimetre fits the default share of a machine of 8 GB, its grids and display
// mesh alone being less than its estimate; a 20 x 20 millimetre one at 500 dots does not fit 1 percent of this
// one, and the refusal keeps its size for the message.
TEST(ReliefGrid, AProjectsMemoryIsCheckedAgainstTheShareBeforeItIsBuilt)
{
    RopWorkspaceParams workspace{};
    workspace.width = 300;
    workspace.length = 300;
    workspace.resolution = 10;
    const uint64_t everyday = CReliefObject::WorkspaceMemoryBytes(workspace);
    EXPECT_EQ(CReliefObject::WorkspaceNodes(workspace), uint64_t(3001) * 3001);
    EXPECT_GT(everyday, uint64_t(3001) * 3001 * (2 * RELIEF_GRID_BYTES_PER_NODE + RELIEF_MESH_BYTES_PER_NODE));
    EXPECT_LE(everyday, (uint64_t(8) << 30) / 100 * KRT_MEMORY_SHARE_DEFAULT);
    EXPECT_GT(CReliefObject::WorkspaceMemoryBytes(workspace, 3), everyday) << "each operation's grid counts";

    workspace.width = workspace.length = 20;
    workspace.resolution = 500;
    KRTSetMemoryShare(1);
    EXPECT_EQ(CReliefObject::CheckWorkspaceMemory(workspace), KRT_ERR_MEMORY_SHARE);
    EXPECT_EQ(KRTLastRefusedBytes(), CReliefObject::WorkspaceMemoryBytes(workspace));
    EXPECT_EQ(CReliefObject::WorkspaceNodes(workspace), uint64_t(10001) * 10001);
    workspace.resolution = 2;
    EXPECT_EQ(CReliefObject::CheckWorkspaceMemory(workspace), KRT_OK);
    KRTSetMemoryShare(KRT_MEMORY_SHARE_DEFAULT);
    workspace.resolution = 0;
    EXPECT_EQ(CReliefObject::WorkspaceMemoryBytes(workspace), 0u);
    EXPECT_EQ(CReliefObject::CheckWorkspaceMemory(workspace), KRT_ERR_ARG);
    // Past the most nodes of a grid, whatever the memory: that limit is named, not a bad argument. At 819 cells a
    // millimetre the 20 mm square has 16381 x 16381 nodes, under the limit; at 820, 16401 x 16401, past it.
    for (const auto& [resolution, refused] : {std::pair{50000, true}, {820, true}, {819, false}}) {
        SCOPED_TRACE(resolution);
        workspace.resolution = resolution;
        EXPECT_EQ(CReliefObject::CheckWorkspaceValues(workspace), refused ? KRT_ERR_GRID_TOO_LARGE : KRT_OK);
        if (refused) {
            EXPECT_EQ(CReliefObject::CheckWorkspaceMemory(workspace), KRT_ERR_GRID_TOO_LARGE);
        }
    }
}

TEST(ReliefGrid, HeightsEqualNumpyPlacingTheSamePicture)
{
    ReferenceJobs jobs("relief_grid");
    std::vector<std::vector<float>> built;
    for (size_t n = 0; n < std::size(kPlacements); ++n) {
        const PlacementCase& c = kPlacements[n];
        SCOPED_TRACE(c.what);
        CRasterImage picture = VariedPicture(c.pictureW, c.pictureH);
        const std::string pixels = jobs.Path("pixels", n), out = jobs.Path("heights", n);
        ASSERT_TRUE(WriteFile(pixels, RedBytes(picture)));
        const RopWorkspaceParams workspace = Workspace(c.width, c.length, c.resolution, c.corner1, c.corner2);
        OwnedRop op;
        op.rop = ReliefOp(c.sizeX, c.sizeY, c.position, c.height, c.smoothing);
        CReliefObject relief;
        relief.SetGrayImage(&picture);
        ASSERT_EQ(relief.BuildReliefGrid(&workspace, op.rop), KRT_OK);
        ASSERT_NE(op->grid, nullptr);
        const GBuff* grid = op->grid;
        const double xmin = std::min(c.corner1.x, c.corner2.x), ymin = std::min(c.corner1.y, c.corner2.y);
        EXPECT_DOUBLE_EQ(grid->range[0], xmin);
        EXPECT_DOUBLE_EQ(grid->range[2], ymin);
        built.emplace_back(grid->heights, grid->heights + size_t(grid->nx) * grid->ny);
        jobs.Add("relief " + pixels + " " + std::to_string(c.pictureW) + " " + std::to_string(c.pictureH) + " " + out +
                 " " + std::to_string(c.resolution) + " " + Number(c.sizeX) + " " + Number(c.sizeY) + " " +
                 Number(c.position.x) + " " + Number(c.position.y) + " " + Number(xmin) + " " + Number(ymin) + " " +
                 std::to_string(grid->nx) + " " + std::to_string(grid->ny) + " " + Number(c.height) + " " +
                 std::to_string(c.smoothing));
        // The caller's picture is smoothed in place only when the build uses it as it is.
        const bool resampled = c.pictureW != int(c.resolution * c.sizeX) || c.pictureH != int(c.resolution * c.sizeY);
        if (c.smoothing == 0 || resampled) {
            EXPECT_EQ(RedBytes(picture), RedBytes(VariedPicture(c.pictureW, c.pictureH)));
        }
    }
    ASSERT_TRUE(jobs.Write());
    std::string output;
    RUN_REFERENCE(std::string("relief_grid_reference.py batch ") + jobs.Path("jobs"), &output);
    for (size_t n = 0; n < std::size(kPlacements); ++n) {
        SCOPED_TRACE(kPlacements[n].what);
        const std::vector<float> expected = ReadFloats(jobs.Path("heights", n));
        ASSERT_EQ(expected.size(), built[n].size());
        for (size_t k = 0; k < expected.size(); ++k) ASSERT_EQ(built[n][k], expected[k]) << "node " << k;
    }
}

TEST(ReliefGrid, SmoothingEqualsNumpyDoingTheSameSums)
{
    ReferenceJobs jobs("relief_smooth");
    const int pictureRows[] = {1, 2, 3, 6}, gridRows[] = {1, 2, 3, 4, 12};
    std::vector<Bytes> pictures;
    for (int n : pictureRows) {
        CRasterImage picture = VariedPicture(13, 9);
        const std::string in = jobs.Path("in", n), out = jobs.Path("out", n);
        ASSERT_TRUE(WriteFile(in, RedBytes(picture)));
        CReliefObject::SmoothImage(&picture, n);
        pictures.push_back(RedBytes(picture));
        jobs.Add("smooth " + in + " 13 9 " + std::to_string(n) + " " + out);
    }
    std::vector<std::vector<float>> grids;
    for (int n : gridRows) {
        OwnedGrid grid(kestrova_test::makeGrid(11, 7, 0.5, 0, 0, 0, [](int i, int j) {
            return kestrova_test::bumpyHeight(i, j) + 0.37 * i - 0.11 * j * j;
        }));
        const std::string in = jobs.Path("heights", n), out = jobs.Path("smoothed", n);
        const Bytes raw(reinterpret_cast<const BYTE*>(grid->heights),
                        reinterpret_cast<const BYTE*>(grid->heights + 11 * 7));
        ASSERT_TRUE(WriteFile(in, raw));
        ASSERT_EQ(CReliefObject::SmoothHeightGrid(grid, n), KRT_OK);
        grids.emplace_back(grid->heights, grid->heights + 11 * 7);
        jobs.Add("gridsmooth " + in + " 11 7 " + std::to_string(n) + " " + out);
    }
    ASSERT_TRUE(jobs.Write());
    std::string output;
    RUN_REFERENCE(std::string("relief_grid_reference.py batch ") + jobs.Path("jobs"), &output);
    for (size_t k = 0; k < std::size(pictureRows); ++k)
        EXPECT_EQ(pictures[k], ReadFile(jobs.Path("out", pictureRows[k]))) << "picture, n = " << pictureRows[k];
    for (size_t k = 0; k < std::size(gridRows); ++k)
        EXPECT_EQ(grids[k], ReadFloats(jobs.Path("smoothed", gridRows[k]))) << "grid, n = " << gridRows[k];
}

TEST(ReliefGrid, SmoothingEdgeCases)
{
    // Weights (1, 1) at taps -1 and 0: a lone white pixel spreads to its right neighbour, halved twice over
    // its two passes; the border column loses the tap beyond it.
    CRasterImage dot = GreyPicture(4, 1, [](int x, int) { return x == 1 ? 255 : 0; });
    CReliefObject::SmoothImage(&dot, 1);
    EXPECT_EQ(RedBytes(dot), (Bytes{0, 63, 63, 0}));
    CRasterImage white = GreyPicture(3, 3, [](int, int) { return 255; });
    CReliefObject::SmoothImage(&white, 2);
    // (1, 2, 1) centred: the middle keeps all of it, the borders lose a quarter along each axis they touch.
    const Bytes smoothed = RedBytes(white);
    EXPECT_EQ(smoothed[4], 255);
    EXPECT_LT(smoothed[0], smoothed[1]);
    EXPECT_LT(smoothed[1], smoothed[4]);
    EXPECT_EQ(smoothed[0], smoothed[8]);
    const Bytes before = RedBytes(white);
    for (int n : {0, -1, RELIEF_MAX_SMOOTHING + 1}) {
        CReliefObject::SmoothImage(&white, n);
        EXPECT_EQ(RedBytes(white), before) << n;
    }
    CReliefObject::SmoothImage(nullptr, 2);

    // A grid narrower than the taps keeps its heights along that axis.
    OwnedGrid narrow(kestrova_test::makeGrid(3, 9, 1, 0, 0, 0, [](int i, int) { return i * 10.0; }));
    ASSERT_EQ(CReliefObject::SmoothHeightGrid(narrow, 6), KRT_OK);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 9; ++j) EXPECT_EQ(narrow->heights[GBUFFNodeOffset(narrow, i, j)], 10.0f * i) << i << j;
    EXPECT_EQ(CReliefObject::SmoothHeightGrid(narrow, RELIEF_MAX_SMOOTHING + 1), KRT_ERR_ARG);
    EXPECT_EQ(CReliefObject::SmoothHeightGrid(nullptr, 2), KRT_ERR_ARG);
    EXPECT_EQ(CReliefObject::SmoothHeightGrid(nullptr, 0), KRT_OK);

    // Exact binomials up to the largest smoothing: the middle of row 34 is 2333606220.
    EXPECT_EQ(CReliefObject::BinomialCoefficient(34, 17), 2333606220u);
    EXPECT_EQ(CReliefObject::BinomialCoefficient(5, 2), 10u);
    EXPECT_EQ(CReliefObject::BinomialCoefficient(0, 0), 1u);
    EXPECT_EQ(CReliefObject::BinomialCoefficient(3, 4), 0u);
}

// A colour picture of random pixels from a fixed seed.
CRasterImage RandomColourPicture(int w, int h, unsigned seed)
{
    std::mt19937 random(seed);
    CRasterImage picture;
    EXPECT_TRUE(picture.Create(DWORD(w), DWORD(h), 24));
    for (int y = 0; y < h; ++y) {
        BYTE* row = picture.GetBits(DWORD(y));
        for (int x = 0; x < 3 * w; ++x) row[x] = BYTE(random());
    }
    return picture;
}

struct GreyPlacingCase {
    const char* what;
    int pictureW, pictureH; // resolution x size: never resampled
    double width, length;
    Point3 position;
    int red, green, blue, invert;
    bool contained;
};

// Pictures wider and taller than a tile of the placement, rows whose pixel counts leave a remainder after
// groups of sixteen, placements whose first placed column is not a tile's first.
const GreyPlacingCase kGreyPlacings[] = {
    {"inside, inverted", 150, 97, 80, 60, {2.5, 3, 0}, 200, 150, 100, 1, false},
    {"cut on the left and below", 150, 97, 60, 40, {-10.5, -7, 0}, 255, 0, 17, 0, false},
    {"cut on the right and above", 131, 77, 50, 30, {3, 2.5, 0}, 0, 0, 255, 1, false},
    {"far out", 40, 30, 10, 10, {-30, 0, 0}, 255, 255, 255, 0, false},
    {"within containment regions", 150, 97, 80, 60, {-3, -1, 0}, 77, 255, 3, 1, true},
};

TEST(ReliefGrid, GreyTakenWhilePlacingEqualsAGreyPicturePlaced)
{
    for (const GreyPlacingCase& c : kGreyPlacings) {
        SCOPED_TRACE(c.what);
        CRasterImage colour = RandomColourPicture(c.pictureW, c.pictureH, unsigned(c.pictureW * 7 + c.red));
        const RopWorkspaceParams workspace = Workspace(c.width, c.length, 2, {1, 1, 0}, {1 + c.width, 1 + c.length, 0});
        OwnedList containment;
        if (c.contained) {
            containment.add(kestrova_test::makeCircle(20, 20, 12));
            containment.add(kestrova_test::makeRectangle(40, 10, 70, 50));
        }
        OwnedRop viaPicture, onTheWay;
        viaPicture.rop = ReliefOp(c.pictureW / 2.0, c.pictureH / 2.0, c.position, 3.5, 0);
        onTheWay.rop = ReliefOp(c.pictureW / 2.0, c.pictureH / 2.0, c.position, 3.5, 0);

        CRasterImage grey;
        grey.Copy(colour);
        ASSERT_TRUE(grey.IsValid());
        CReliefObject converter;
        converter.SetSourceImage(&colour);
        converter.SetGrayImage(&grey);
        converter.SetWeights(c.red, c.green, c.blue);
        ASSERT_TRUE(converter.MakeGrayImage(c.invert));
        ASSERT_EQ(converter.BuildReliefGrid(&workspace, viaPicture.rop, containment.first), KRT_OK);

        CReliefObject placing;
        placing.SetSourceImage(&colour);
        placing.SetWeights(c.red, c.green, c.blue);
        ASSERT_TRUE(placing.GreyWhilePlacing(workspace, *onTheWay->relief, c.invert));
        ASSERT_EQ(placing.BuildReliefGrid(&workspace, onTheWay.rop, containment.first), KRT_OK);

        const GBuff* expected = viaPicture->grid;
        const GBuff* built = onTheWay->grid;
        ASSERT_TRUE(expected && built);
        ASSERT_EQ(built->nx, expected->nx);
        ASSERT_EQ(built->ny, expected->ny);
        const size_t nodes = size_t(built->nx) * built->ny;
        size_t raised = 0;
        for (size_t k = 0; k < nodes; ++k) {
            ASSERT_EQ(built->heights[k], expected->heights[k]) << "node " << k;
            raised += built->heights[k] != 0.0f;
        }
        // Every case but the one placed far out puts heights on the grid.
        EXPECT_EQ(raised > 0, c.position.x > -20) << raised;
    }
}

// Combining while placing against placing and then combining: the same operation grid and the same
// project grid, bit for bit, for random colour pictures placed inside and cut on each side, with the grey
// taken on the way or from a grey picture (also resampled), in every mode; a project the modes cannot
// combine with is left alone.
TEST(ReliefGrid, CombiningWhilePlacingEqualsCombiningAfterwards)
{
    const int modes[] = {COMBINE_CREATE, COMBINE_UNITE, COMBINE_SUBTRACT, COMBINE_INTERSECT};
    enum class Grey { kOnTheWay, kPicture, kResampled };
    std::mt19937 random(11);
    std::uniform_real_distribution<float> projectHeight(-2.0f, 4.0f);
    for (const GreyPlacingCase& c : kGreyPlacings) {
        if (c.contained) continue;
        for (Grey grey : {Grey::kOnTheWay, Grey::kPicture, Grey::kResampled})
            for (int mode : modes) {
                SCOPED_TRACE(std::string(c.what) + ", grey " + std::to_string(int(grey)) + ", mode " +
                             std::to_string(mode));
                CRasterImage colour = RandomColourPicture(c.pictureW, c.pictureH, unsigned(c.pictureH + mode));
                const RopWorkspaceParams workspace =
                    Workspace(c.width, c.length, 2, {1, 1, 0}, {1 + c.width, 1 + c.length, 0});
                // A resampled picture is placed at a size its pixel counts do not give.
                const double scale = grey == Grey::kResampled ? 0.8 : 1.0;
                // Heights below the project's and above it; subtracted, a negative one.
                const double height = mode == COMBINE_SUBTRACT ? -1.5 : 2.5;
                OwnedRop after, during;
                after.rop = ReliefOp(scale * c.pictureW / 2.0, c.pictureH / 2.0, c.position, height, 0);
                during.rop = ReliefOp(scale * c.pictureW / 2.0, c.pictureH / 2.0, c.position, height, 0);
                const Box range{{1, 1, 0, 1 + c.width, 1 + c.length, 0}};
                GBuff* made[2] = {nullptr, nullptr};
                for (GBuff*& grid : made)
                    ASSERT_EQ(GBUFFBuildExactRangeBuff(&range, Point3{0, 0, 0}, 0.1, 0.5, c.width, c.length, &grid),
                              KRT_OK);
                OwnedGrid projectAfter(made[0]), projectDuring(made[1]);
                const size_t nodes = size_t(made[0]->nx) * made[0]->ny;
                for (size_t k = 0; k < nodes; ++k) made[0]->heights[k] = made[1]->heights[k] = projectHeight(random);
                const std::vector<float> original(made[0]->heights, made[0]->heights + nodes);

                CRasterImage greyPicture;
                greyPicture.Copy(colour);
                CReliefObject converter;
                converter.SetSourceImage(&colour);
                converter.SetWeights(c.red, c.green, c.blue);
                if (grey == Grey::kOnTheWay) {
                    ASSERT_TRUE(converter.GreyWhilePlacing(workspace, *during->relief, c.invert));
                } else {
                    converter.SetGrayImage(&greyPicture);
                    ASSERT_TRUE(converter.MakeGrayImage(c.invert));
                }
                bool combined = false;
                ASSERT_EQ(converter.BuildReliefGridInto(&workspace, during.rop, &projectDuring.grid, mode, &combined),
                          KRT_OK);
                EXPECT_TRUE(combined);

                CRasterImage greyAgain;
                greyAgain.Copy(colour);
                CReliefObject separate;
                separate.SetSourceImage(&colour);
                separate.SetGrayImage(&greyAgain);
                separate.SetWeights(c.red, c.green, c.blue);
                ASSERT_TRUE(separate.MakeGrayImage(c.invert));
                ASSERT_EQ(separate.BuildReliefGrid(&workspace, after.rop), KRT_OK);
                ASSERT_EQ(CReliefObject::CombineGrids(projectAfter, after->grid, mode), KRT_OK);

                ASSERT_TRUE(after->grid && during->grid);
                ASSERT_EQ(during->grid->nx, after->grid->nx);
                ASSERT_EQ(during->grid->ny, after->grid->ny);
                size_t changed = 0;
                for (size_t k = 0; k < nodes; ++k) {
                    ASSERT_EQ(during->grid->heights[k], after->grid->heights[k]) << "node " << k;
                    ASSERT_EQ(projectDuring.grid->heights[k], projectAfter.grid->heights[k]) << "node " << k;
                    changed += projectAfter.grid->heights[k] != original[k];
                }
                // Every placement but the one far out changes the project; "Intersect" lifts negative
                // project heights to the zero of the uncovered nodes too.
                EXPECT_EQ(changed > 0, c.position.x > -20 || mode == COMBINE_INTERSECT) << changed;
            }
    }

    // Modes that combine nothing and projects of other node counts: no combination, the project as it was,
    // the operation's grid built all the same.
    CRasterImage colour = RandomColourPicture(30, 20, 3);
    const RopWorkspaceParams workspace = Workspace(15, 10, 2, {0, 0, 0}, {15, 10, 0});
    struct Refused {
        const char* what;
        int nx, ny, mode;
    };
    const Refused refusals[] = {
        {"mode -1", 31, 21, -1},
        {"a mode past the last", 31, 21, COMBINE_INTERSECT + 1},
        {"one column fewer", 30, 21, COMBINE_CREATE},
        {"one row more", 31, 22, COMBINE_UNITE},
    };
    for (const Refused& r : refusals) {
        SCOPED_TRACE(r.what);
        OwnedGrid project(kestrova_test::makeGrid(r.nx, r.ny, 0.5, 0, 0, 0.0));
        for (int k = 0; k < r.nx * r.ny; ++k) project.grid->heights[k] = 0.5f - 0.01f * k;
        const std::vector<float> before(project.grid->heights, project.grid->heights + r.nx * r.ny);
        OwnedRop op;
        op.rop = ReliefOp(15, 10, {0, 0, 0}, 2.0, 0);
        CReliefObject converter;
        converter.SetSourceImage(&colour);
        converter.SetWeights(90, 90, 90);
        ASSERT_TRUE(converter.GreyWhilePlacing(workspace, *op->relief, 0));
        bool combined = true;
        ASSERT_EQ(converter.BuildReliefGridInto(&workspace, op.rop, &project.grid, r.mode, &combined), KRT_OK);
        EXPECT_FALSE(combined);
        ASSERT_NE(op->grid, nullptr);
        EXPECT_EQ(op->grid->nx, 31);
        EXPECT_EQ(std::vector<float>(project.grid->heights, project.grid->heights + r.nx * r.ny), before);
    }
}

// A rebuild reuses the old grid's heights: every node it does not cover must read 0 again, whatever the
// old grid held there, as in a grid built afresh (placements cut on each side, far out, within containment,
// combined into a project or not, an old grid smaller than the new one).
TEST(ReliefGrid, ARebuildOverAnOldGridEqualsAFreshBuild)
{
    struct Rebuild {
        const char* what;
        double oldWidth; // the project width of the first build
        Point3 position;
        bool contained, combined;
    };
    const Rebuild rebuilds[] = {
        {"inside", 80, {20, 15, 0}, false, false},
        {"cut on the left and below", 80, {-30, -20, 0}, false, true},
        {"cut on the right and above", 80, {60, 45, 0}, false, false},
        {"far out", 80, {-200, 0, 0}, false, true},
        {"within containment regions", 80, {5, 5, 0}, true, false},
        {"over a smaller old grid", 40, {20, 15, 0}, false, true},
    };
    CRasterImage part = RandomColourPicture(70, 50, 22);
    const RopWorkspaceParams workspace = Workspace(80, 60, 2, {0, 0, 0}, {80, 60, 0});
    for (const Rebuild& r : rebuilds) {
        SCOPED_TRACE(r.what);
        OwnedList containment;
        if (r.contained) {
            containment.add(kestrova_test::makeCircle(20, 20, 12));
            containment.add(kestrova_test::makeRectangle(40, 10, 70, 50));
        }
        // The first build leaves heights all over the old grid.
        const RopWorkspaceParams first = Workspace(r.oldWidth, 60, 2, {0, 0, 0}, {r.oldWidth, 60, 0});
        CRasterImage full = RandomColourPicture(int(2 * r.oldWidth), 120, 21);
        OwnedRop rebuilt, fresh;
        rebuilt.rop = ReliefOp(r.oldWidth, 60, {0, 0, 0}, 3.0, 0);
        CReliefObject converter;
        converter.SetSourceImage(&full);
        converter.SetWeights(10, 20, 30);
        ASSERT_TRUE(converter.GreyWhilePlacing(first, *rebuilt->relief, 1));
        ASSERT_EQ(converter.BuildReliefGrid(&first, rebuilt.rop), KRT_OK);

        // Then a smaller picture elsewhere, built over the old grid and afresh.
        fresh.rop = ReliefOp(35, 25, r.position, 2.0, 0);
        rebuilt->relief->sizeX = 35;
        rebuilt->relief->sizeY = 25;
        rebuilt->relief->position = r.position;
        rebuilt->relief->height = 2.0;
        OwnedGrid projectRebuilt(kestrova_test::makeGrid(161, 121, 0.5, 0, 0, 0.0));
        OwnedGrid projectFresh(kestrova_test::makeGrid(161, 121, 0.5, 0, 0, 0.0));
        converter.SetSourceImage(&part);
        converter.SetWeights(10, 20, 30);
        ASSERT_TRUE(converter.GreyWhilePlacing(workspace, *rebuilt->relief, 0));
        bool combined = false;
        if (r.contained)
            ASSERT_EQ(converter.BuildReliefGrid(&workspace, rebuilt.rop, containment.first), KRT_OK);
        else
            ASSERT_EQ(converter.BuildReliefGridInto(&workspace, rebuilt.rop, &projectRebuilt.grid,
                                                    r.combined ? COMBINE_UNITE : -1, &combined),
                      KRT_OK);
        EXPECT_EQ(combined, r.combined);

        CReliefObject afresh;
        afresh.SetSourceImage(&part);
        afresh.SetWeights(10, 20, 30);
        ASSERT_TRUE(afresh.GreyWhilePlacing(workspace, *fresh->relief, 0));
        ASSERT_EQ(afresh.BuildReliefGrid(&workspace, fresh.rop, containment.first), KRT_OK);
        if (r.combined) {
            ASSERT_EQ(CReliefObject::CombineGrids(projectFresh, fresh->grid, COMBINE_UNITE), KRT_OK);
        }

        ASSERT_TRUE(rebuilt->grid && fresh->grid);
        ASSERT_EQ(rebuilt->grid->nx, 161);
        ASSERT_EQ(rebuilt->grid->ny, 121);
        const size_t nodes = size_t(161) * 121;
        size_t raised = 0;
        for (size_t k = 0; k < nodes; ++k) {
            ASSERT_EQ(rebuilt->grid->heights[k], fresh->grid->heights[k]) << "node " << k;
            ASSERT_EQ(projectRebuilt.grid->heights[k], projectFresh.grid->heights[k]) << "node " << k;
            raised += fresh->grid->heights[k] != 0.0f;
        }
        EXPECT_EQ(raised > 0, r.position.x > -100) << raised;
    }
}

TEST(ReliefGrid, GreyIsTakenWhilePlacingOnlyWhereNoGreyPictureIsNeeded)
{
    CRasterImage colour = RandomColourPicture(20, 12, 5);
    const RopWorkspaceParams workspace = Workspace(10, 6, 2, {0, 0, 0}, {10, 6, 0});
    struct Case {
        const char* what;
        double sizeX;
        int smoothing, red, bpp;
        bool taken;
    };
    const Case cases[] = {
        {"a picture of the relief's pixel counts", 10, 0, 255, 24, true},
        {"a resample", 9.5, 0, 255, 24, false},
        {"smoothing", 10, 1, 255, 24, false},
        {"a weight past a byte", 10, 0, 256, 24, false},
        {"a negative weight", 10, 0, -1, 24, false},
        {"a picture of 8 bits", 10, 0, 255, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRasterImage eight;
        ASSERT_TRUE(eight.Create(20, 12, 8));
        OwnedRop op;
        op.rop = ReliefOp(c.sizeX, 6, {0, 0, 0}, 1.0, c.smoothing);
        CReliefObject converter;
        converter.SetSourceImage(c.bpp == 24 ? &colour : &eight);
        converter.SetWeights(c.red, 10, 10);
        EXPECT_EQ(converter.GreyWhilePlacing(workspace, *op->relief, 0), c.taken);
        // Refused, the build has no grey picture and makes no grid.
        ASSERT_EQ(converter.BuildReliefGrid(&workspace, op.rop), KRT_OK);
        EXPECT_EQ(op->grid != nullptr, c.taken);
    }
    // Weights or a picture set afterwards end it.
    OwnedRop op;
    op.rop = ReliefOp(10, 6, {0, 0, 0}, 1.0, 0);
    CReliefObject converter;
    converter.SetSourceImage(&colour);
    ASSERT_TRUE(converter.GreyWhilePlacing(workspace, *op->relief, 1));
    converter.SetWeights(300, 0, 0);
    ASSERT_EQ(converter.BuildReliefGrid(&workspace, op.rop), KRT_OK);
    EXPECT_EQ(op->grid, nullptr);
    ASSERT_FALSE(converter.GreyWhilePlacing(workspace, *op->relief, 1));
    converter.SetWeights(1, 2, 3);
    ASSERT_TRUE(converter.GreyWhilePlacing(workspace, *op->relief, 1));
    converter.SetSourceImage(&colour);
    ASSERT_EQ(converter.BuildReliefGrid(&workspace, op.rop), KRT_OK);
    EXPECT_EQ(op->grid, nullptr);
}

TEST(ReliefGrid, CombineModesGiveTheirTable)
{
    struct Case {
        int mode;
        std::vector<float> result;
    };
    const Case cases[] = {
        {COMBINE_CREATE, {0.5f, 0.5f, 0.5f}},
        {COMBINE_UNITE, {1.5f, -0.5f, 0.5f}},
        {COMBINE_SUBTRACT, {0.5f, -1.5f, 0.5f}},
        {COMBINE_INTERSECT, {1.0f, 0.5f, 0.5f}},
        {-1, {1.0f, -1.0f, 0.5f}},
        {4, {1.0f, -1.0f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        OwnedGrid project(kestrova_test::makeGrid(3, 1));
        OwnedGrid op(kestrova_test::makeGrid(3, 1));
        const float p[3] = {1.0f, -1.0f, 0.5f}, g[3] = {0.5f, 0.5f, 0.0f};
        std::memcpy(project->heights, p, sizeof p);
        std::memcpy(op->heights, g, sizeof g);
        EXPECT_EQ(CReliefObject::CombineGrids(project, op, c.mode), KRT_OK);
        EXPECT_EQ(std::vector<float>(project->heights, project->heights + 3), c.result);
    }
    // Grids that do not fit are refused and change nothing.
    OwnedGrid project(kestrova_test::makeGrid(3, 2, 1, 0, 0, 2.0));
    OwnedGrid other(kestrova_test::makeGrid(2, 3, 1, 0, 0, 7.0));
    EXPECT_EQ(CReliefObject::CombineGrids(project, other, COMBINE_CREATE), KRT_ERR_ARG);
    OwnedGrid bare(kestrova_test::makeGrid(3, 2, 1, 0, 0, 7.0));
    float* heights = bare->heights;
    bare->heights = nullptr;
    EXPECT_EQ(CReliefObject::CombineGrids(project, bare, COMBINE_CREATE), KRT_ERR_ARG);
    bare->heights = heights;
    for (int k = 0; k < 6; ++k) EXPECT_EQ(project->heights[k], 2.0f);
    EXPECT_EQ(CReliefObject::CombineGrids(project, nullptr, COMBINE_CREATE), KRT_OK);
}

TEST(ReliefGrid, ContainmentMatchesShapelyAtTheNodes)
{
    // Two separate regions; the second has an island holding a region of its own. The fill rounds its
    // crossings to nodes: nodes nearer a boundary than half a cell may fall either way and are not compared.
    const std::vector<std::vector<Point3>> rings = {
        {{0.3, 0.3, 0}, {3.7, 0.3, 0}, {3.7, 2.6, 0}, {0.3, 2.6, 0}},
        {{4.3, 0.8, 0}, {11.6, 0.8, 0}, {11.6, 7.3, 0}, {4.3, 7.3, 0}},
        {{5.8, 2.3, 0}, {10.2, 2.3, 0}, {10.2, 6.1, 0}, {5.8, 6.1, 0}},
        {{7.1, 3.4, 0}, {8.9, 3.4, 0}, {8.9, 4.8, 0}, {7.1, 4.8, 0}},
    };
    const char kinds[] = {'S', 'S', 'H', 'S'};
    OwnedList containment;
    const std::string folder = MakeTempFolder("relief_contain");
    std::string ringText;
    for (size_t r = 0; r < rings.size(); ++r) {
        std::vector<Point3> closed = rings[r];
        closed.push_back(closed.front());
        containment.add(kestrova_test::makePolyline(closed));
        ringText += kinds[r];
        for (const Point3& p : rings[r]) {
            ringText += ' ';
            ringText += Number(p.x);
            ringText += ' ';
            ringText += Number(p.y);
        }
        ringText += "\n";
    }
    ASSERT_TRUE(WriteFile(folder + "/rings", Bytes(ringText.begin(), ringText.end())));

    CRasterImage picture = GreyPicture(24, 16, [](int, int) { return 255; });
    const RopWorkspaceParams workspace = Workspace(12, 8, 2, {0, 0, 0}, {12, 8, 0});
    OwnedRop op;
    op.rop = ReliefOp(12, 8, {0, 0, 0}, 1.0, 0);
    CReliefObject relief;
    relief.SetGrayImage(&picture);
    ASSERT_EQ(relief.BuildReliefGrid(&workspace, op.rop, containment.first), KRT_OK);
    const GBuff* grid = op->grid;
    ASSERT_NE(grid, nullptr);
    std::string output;
    RUN_REFERENCE("relief_grid_reference.py contain " + folder + "/rings 0 0 0.5 " + std::to_string(grid->nx) + " " +
                      std::to_string(grid->ny) + " " + folder + "/mask",
                  &output);
    const Bytes mask = ReadFile(folder + "/mask");
    ASSERT_EQ(mask.size(), size_t(grid->nx) * grid->ny);
    int insideCount = 0, outsideCount = 0;
    for (int i = 0; i < grid->nx; ++i)
        for (int j = 0; j < grid->ny; ++j) {
            const BYTE answer = mask[size_t(i) * grid->ny + j];
            if (answer == 2) continue;
            // The picture covers nodes 0..23 x 0..15; the last column and row stay 0 either way.
            const bool under = i < 24 && j < 16;
            const float expected = answer == 1 && under ? 1.0f : 0.0f;
            (expected > 0 ? insideCount : outsideCount) += 1;
            EXPECT_EQ(grid->heights[GBUFFNodeOffset(grid, i, j)], expected) << i << ", " << j;
        }
    EXPECT_GT(insideCount, 100);
    EXPECT_GT(outsideCount, 100);
    // The input curves are the caller's and stay as they were.
    EXPECT_EQ(LSTNodeCount(containment.first), 4);
}

TEST(ReliefGrid, RefusesBadValuesBeforeTouchingTheOperation)
{
    CRasterImage picture = VariedPicture(12, 8);
    const RopWorkspaceParams good = Workspace(10, 6, 2, {0, 0, 0}, {10, 6, 0});
    struct Case {
        const char* what;
        void (*spoil)(RopWorkspaceParams&, RopReliefParams&);
    };
    const Case cases[] = {
        {"resolution 0", [](RopWorkspaceParams& w, RopReliefParams&) { w.resolution = 0; }},
        {"negative resolution", [](RopWorkspaceParams& w, RopReliefParams&) { w.resolution = -3; }},
        {"no width", [](RopWorkspaceParams& w, RopReliefParams&) { w.width = 0; }},
        {"infinite length", [](RopWorkspaceParams& w, RopReliefParams&) { w.length = HUGE_VAL; }},
        {"NaN corner", [](RopWorkspaceParams& w, RopReliefParams&) { w.corner2.x = std::nan(""); }},
        {"grid past 2^28 nodes", [](RopWorkspaceParams& w, RopReliefParams&) { w.width = w.length = 20000; }},
        {"negative size", [](RopWorkspaceParams&, RopReliefParams& r) { r.sizeX = -6; }},
        {"NaN size", [](RopWorkspaceParams&, RopReliefParams& r) { r.sizeY = std::nan(""); }},
        {"picture past the limits", [](RopWorkspaceParams&, RopReliefParams& r) { r.sizeX = 40000; }},
        {"smoothing 35", [](RopWorkspaceParams&, RopReliefParams& r) { r.smoothing = 35; }},
        {"negative smoothing", [](RopWorkspaceParams&, RopReliefParams& r) { r.smoothing = -1; }},
        {"infinite height", [](RopWorkspaceParams&, RopReliefParams& r) { r.height = -HUGE_VAL; }},
        {"NaN position", [](RopWorkspaceParams&, RopReliefParams& r) { r.position.y = std::nan(""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RopWorkspaceParams workspace = good;
        OwnedRop op;
        op.rop = ReliefOp(6, 4, {1, 1, 0}, 1.0, 0);
        c.spoil(workspace, *op->relief);
        op->grid = kestrova_test::makeGrid(2, 2);
        GBuff* kept = op->grid;
        CReliefObject relief;
        relief.SetGrayImage(&picture);
        EXPECT_EQ(relief.BuildReliefGrid(&workspace, op.rop), KRT_ERR_ARG);
        EXPECT_EQ(op->grid, kept);
    }
    // No grey picture: the old grid goes and no new one comes.
    OwnedRop op;
    op.rop = ReliefOp(6, 4, {1, 1, 0}, 1.0, 0);
    op->grid = kestrova_test::makeGrid(2, 2);
    CReliefObject empty;
    EXPECT_EQ(empty.BuildReliefGrid(&good, op.rop), KRT_OK);
    EXPECT_EQ(op->grid, nullptr);
}

TEST(ReliefGrid, AnAbortLeavesNoGrid)
{
    CRasterImage picture = VariedPicture(12, 8);
    const RopWorkspaceParams workspace = Workspace(10, 6, 2, {0, 0, 0}, {10, 6, 0});
    OwnedRop op;
    op.rop = ReliefOp(6, 4, {1, 1, 0}, 1.0, 2);
    CReliefObject relief;
    relief.SetGrayImage(&picture);
    KRTBeginOperation();
    KRTRequestAbort();
    EXPECT_EQ(relief.BuildReliefGrid(&workspace, op.rop), KRT_ERR_ABORTED);
    EXPECT_EQ(op->grid, nullptr);
    OwnedGrid project(kestrova_test::makeGrid(21, 13, 0.5, 0, 0, 1.0));
    OwnedGrid other(kestrova_test::makeGrid(21, 13, 0.5, 0, 0, 2.0));
    EXPECT_EQ(CReliefObject::CombineGrids(project, other, COMBINE_UNITE), KRT_ERR_ABORTED);
    EXPECT_EQ(CReliefObject::SmoothHeightGrid(project, 2), KRT_ERR_ABORTED);
    KRTEndOperation();
    KRTResetRunState();
}

} // namespace
