// The relief converter's grids: the height grid a grey picture makes over its
// project, binomial smoothing of pictures and grids, the four ways an
// operation's grid enters its project's grid, and the checks of the values
// every build reads from an operation.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include <malloc.h>

#include "kernel/contours/region_lists.h"
#include "kernel/contours/region_prep.h"
#include "kernel/contours/region_tree.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/memory_budget.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "kernel/foundation/work_crew.h"
#include "kernel/heightgrid/gbuff.h"
#include "kernel/heightgrid/region_fill.h"
#include "kernel/shapes/arc_stroking.h"
#include "platform/win32/large_block.h"
#include "project/RasterImage.h"
#include "project/ReliefObject.h"
#include "project/Rop.h"

namespace {

// Pixels placed together along each axis: a tile's picture rows and height columns both stay in the
// first-level cache while the tile turns the picture's rows into the grid's columns.
constexpr int64_t kPlacementTile = 64;

bool Finite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

bool PositiveLength(double v) { return std::isfinite(v) && v > 0.0; }

// Pixels along one side of a picture placed at `size` units and `resolution` pixels per unit (truncated);
// -1 when that is no picture the image library can hold.
int64_t PixelsAlong(int32_t resolution, double size)
{
    const double pixels = std::trunc(double(resolution) * size);
    if (!(pixels >= 1.0) || pixels > 65535.0) return -1;
    return int64_t(pixels);
}

// KRT_OK when a grid at cell 1 / resolution over the lengths has a lattice of at most RELIEF_MAX_GRID_NODES nodes;
// KRT_ERR_GRID_TOO_LARGE when it would have more, KRT_ERR_ARG for values no grid is made from.
int CheckGridSize(int32_t resolution, double xlen, double ylen)
{
    if (resolution <= 0 || !PositiveLength(xlen) || !PositiveLength(ylen)) return KRT_ERR_ARG;
    // Lengths that would overflow the node counts are refused before they reach the grid builder.
    if (xlen * resolution > double(RELIEF_MAX_GRID_NODES) || ylen * resolution > double(RELIEF_MAX_GRID_NODES))
        return KRT_ERR_GRID_TOO_LARGE;
    int32_t nx = 0, ny = 0;
    if (GBUFFExactRangeNodeCounts(1.0 / resolution, xlen, ylen, &nx, &ny) != KRT_OK) return KRT_ERR_ARG;
    return int64_t(nx) * ny <= RELIEF_MAX_GRID_NODES ? KRT_OK : KRT_ERR_GRID_TOO_LARGE;
}

// The box of a grid whose lower-left corner is the lower-left of two corners.
Box BoxFromCorners(const Point3& corner1, const Point3& corner2, double xlen, double ylen, double zmax)
{
    const double x = std::min(corner1.x, corner2.x), y = std::min(corner1.y, corner2.y);
    return Box{{x, y, 0.0, x + xlen, y + ylen, zmax}};
}

// Binomial weights of row n as doubles, their sum, and the taps left of and right of the centre.
struct BinomialTaps {
    std::vector<double> weights;
    double total = 0.0;
    int left = 0;
    int right = 0;

    explicit BinomialTaps(int n)
    {
        weights.resize(size_t(n) + 1);
        for (int k = 0; k <= n; ++k) {
            weights[size_t(k)] = CReliefObject::BinomialCoefficient(unsigned(n), unsigned(k));
            total += weights[size_t(k)];
        }
        // An odd row leans one tap to the left.
        left = n % 2 == 0 ? n / 2 : (n + 1) / 2;
        right = n % 2 == 0 ? n / 2 : left - 1;
    }
};

// One smoothing pass of a picture's grey values along a line of `count` values `stride` apart: taps
// outside the line add nothing, and the sum is still divided by the full total.
template <typename Quantise>
void SmoothLine(const BYTE* from, BYTE* to, int count, size_t stride, const BinomialTaps& taps, Quantise quantise)
{
    for (int p = 0; p < count; ++p) {
        double sum = 0.0;
        for (int d = -taps.left; d <= taps.right; ++d) {
            const int q = p + d;
            if (q < 0 || q >= count) continue;
            sum += from[size_t(q) * stride] / 255.0 * taps.weights[size_t(d + taps.left)];
        }
        to[size_t(p) * stride] = quantise(sum);
    }
}

// Marks, for each node of a grid just built (flag words zero), whether it lies inside one of the regions
// the closed traces bound.
int ContainmentMask(TraceNode* containment, GBuff* grid, std::vector<bool>* inside, bool* on)
{
    *on = false;
    double cht = 0.0;
    int status = TOLGet(TOL_ARC, &cht);
    if (status != KRT_OK) return status;
    TraceNode* traceborderlist = nullptr;
    Loop* loops = nullptr;
    status = TRCFIXPrepareRegions(TRCFIX_PREP_KEEP_Z, cht / 2.0, containment, &traceborderlist);
    if (status == KRT_OK) status = SHAPEStrokeTraceList(cht, &traceborderlist);
    if (status == KRT_OK && traceborderlist) {
        status = RGNLoopsFromTraces(traceborderlist, &loops);
        KRTStepProgress();
        if (status == KRT_OK) status = RGNBuildTree(&loops);
        if (status == KRT_OK) status = RGNLiftNestedBoundaries(&loops);
        // The grid was just built, so its flag words are zero already (and untouched); every fill then
        // writes the outside mark of every node.
        if (status == KRT_OK) status = GBUFFAllocFlags(grid);
        if (status == KRT_OK) {
            const size_t nodes = size_t(grid->nx) * size_t(grid->ny);
            inside->assign(nodes, false);
            *on = true;
            // Every fill marks all nodes outside first: what each region holds is gathered before the next.
            status = LSTForEachNodeWhileOk(loops, [&](const Loop* region) -> int {
                KRTStepProgress();
                const int filled = GBUFFFillRegion(region, grid);
                if (filled != KRT_OK) return filled;
                for (size_t k = 0; k < nodes; ++k)
                    if (!(grid->flags[k] & GBUFF_OUTSIDE)) (*inside)[k] = true;
                return KRT_OK;
            });
        }
    }
    KRTStepProgress();
    LSTFreePartList(&loops);
    TRACEListFree(&traceborderlist);
    return status;
}

// Grey bytes of a run of a 24-bit picture's pixels: (from, to, count).
using GreyRowFunction = std::function<void(const BYTE*, BYTE*, DWORD)>;

// Placement alone: the project is combined afterwards, if at all.
struct NoFold {
    static constexpr bool kOn = false;
    void Node(size_t, float) const {}
    void Span(const float*, size_t, size_t) const {}
};

// The project's node k := rule(project, operation height) for each node as its height is placed, in
// double, as CombineGrids does it.
template <typename Rule>
struct FoldInto {
    static constexpr bool kOn = true;
    float* project;
    Rule rule;
    void Node(size_t k, float height) const
    {
        project[k] = static_cast<float>(rule(double(project[k]), double(height)));
    }
    // Nodes [from, to) with the operation grid's heights as they stand.
    void Span(const float* op, size_t from, size_t to) const
    {
        for (size_t k = from; k < to; ++k) Node(k, op[k]);
    }
};

// Columns of the project combined together where the picture covers none of them: about 2 MB of heights.
constexpr int64_t kFoldColumns = 128;

// Writes the picture's heights into the grid with its lower-left pixel at node (offX, offY); pixels whose
// node falls outside the grid are dropped, nodes outside the containment get 0. With `greyRow` (24-bit
// pictures only) the picture is a colour picture whose grey each tile takes as it goes. With `clear`, the
// nodes the picture does not cover are set to 0 (a grid whose heights are not zero yet). With a fold, every
// node of the grid is folded into the project as well, each band of columns while it is in cache.
// KRT_ERR_ABORTED when the run is aborted (with a fold, the columns already done stay combined).
template <typename Fold>
int PlacePicture(const CxImage& picture, int64_t offX, int64_t offY, double height, const std::vector<bool>* inside,
                 const GreyRowFunction* greyRow, bool clear, GBuff* grid, const Fold& fold)
{
    const int64_t width = picture.GetWidth(), pictureRows = picture.GetHeight();
    const int64_t x0 = std::max<int64_t>(0, -offX), x1 = std::min<int64_t>(width, grid->nx - offX);
    const int64_t y0 = std::max<int64_t>(0, -offY), y1 = std::min<int64_t>(pictureRows, grid->ny - offY);
    const bool covered = x0 < x1 && y0 < y1;
    if (!covered && !Fold::kOn && !clear) return KRT_OK;
    // The height of each blue value, as the per-pixel formula gives it.
    float level[256];
    for (int b = 0; b < 256; ++b) level[b] = static_cast<float>(b / 255.0 * height);
    const bool packed = picture.GetBpp() == 24;
    if (greyRow && !packed) return KRT_ERR_ARG;
    const int64_t nx = grid->nx, ny = grid->ny;
    float* heights = grid->heights;
    // Bands of columns are independent (each writes its own grid columns), so they run on all threads;
    // an abort seen by one band stops the bands not yet begun. The grid columns left and right of the
    // picture are cleared and folded in parts of their own.
    const int64_t bands = covered ? (x1 - x0 + kPlacementTile - 1) / kPlacementTile : 0;
    const int64_t coveredFrom = covered ? offX + x0 : nx, coveredTo = covered ? offX + x1 : nx;
    const bool outside = Fold::kOn || clear;
    const int64_t leftParts = outside ? (coveredFrom + kFoldColumns - 1) / kFoldColumns : 0;
    const int64_t rightParts = outside ? (nx - coveredTo + kFoldColumns - 1) / kFoldColumns : 0;
    std::atomic<bool> aborted{false};
    CREWRunEach(int(bands + leftParts + rightParts), CREWThreads() - 1, [&](int item) {
        if (aborted.load(std::memory_order_relaxed)) return;
        if (KRTIsAborted()) {
            aborted.store(true, std::memory_order_relaxed);
            return;
        }
        if (item >= bands) {
            const int64_t part = item - bands;
            const int64_t from = part < leftParts ? part * kFoldColumns : coveredTo + (part - leftParts) * kFoldColumns;
            const int64_t to = std::min(part < leftParts ? coveredFrom : nx, from + kFoldColumns);
            if (clear) std::fill(heights + from * ny, heights + to * ny, 0.0f);
            fold.Span(heights, size_t(from * ny), size_t(to * ny));
            return;
        }
        const int64_t xb = x0 + item * kPlacementTile;
        const int64_t xe = std::min(x1, xb + kPlacementTile);
        if (clear)
            // The rows of the band's columns below and above the picture.
            for (int64_t x = xb; x < xe; ++x) {
                float* column = heights + (offX + x) * ny;
                std::fill(column, column + offY + y0, 0.0f);
                std::fill(column + offY + y1, column + ny, 0.0f);
            }
        // The tile's rows from its first column on; with a grey taken on the way, the tile's own grey
        // bytes instead.
        const BYTE* rows[kPlacementTile];
        BYTE greyTile[greyRow ? kPlacementTile : 1][kPlacementTile];
        for (int64_t yb = y0; yb < y1; yb += kPlacementTile) {
            const int64_t ye = std::min(y1, yb + kPlacementTile);
            if (greyRow)
                for (int64_t y = yb; y < ye; ++y)
                    (*greyRow)(picture.GetBits(DWORD(y)) + 3 * xb, greyTile[y - yb], DWORD(xe - xb));
            else if (packed)
                for (int64_t y = yb; y < ye; ++y) rows[y - yb] = picture.GetBits(DWORD(y)) + 3 * xb;
            if (!inside && (greyRow || packed)) {
                // The common case without a test per pixel: one column of the tile after another.
                const int64_t count = ye - yb;
                for (int64_t x = xb; x < xe; ++x) {
                    const int64_t first = (offX + x) * ny + offY + yb;
                    float* column = heights + first;
                    const int64_t at = x - xb;
                    if (greyRow)
                        for (int64_t k = 0; k < count; ++k) column[k] = level[greyTile[k][at]];
                    else
                        for (int64_t k = 0; k < count; ++k) column[k] = level[rows[k][3 * at]];
                }
                continue;
            }
            for (int64_t x = xb; x < xe; ++x) {
                const int64_t first = (offX + x) * ny + offY;
                for (int64_t y = yb; y < ye; ++y) {
                    const BYTE blue = greyRow  ? greyTile[y - yb][x - xb]
                                      : packed ? rows[y - yb][3 * (x - xb)]
                                               : picture.GetPixelColor(long(x), long(y)).rgbBlue;
                    heights[first + y] = inside && !(*inside)[size_t(first + y)] ? 0.0f : level[blue];
                }
            }
        }
        // The band's whole columns, while they are still in the cache.
        fold.Span(heights, size_t((offX + xb) * ny), size_t((offX + xe) * ny));
    });
    return aborted.load() ? KRT_ERR_ABORTED : KRT_OK;
}

// f(rule) with the node rule of combination mode `mode` (COMBINE_CREATE..COMBINE_INTERSECT): the new
// project height from the project's and the operation's, in double.
template <typename F>
int WithRule(int mode, F f)
{
    switch (mode) {
    case COMBINE_CREATE: return f([](double p, double g) { return g > 0.0 ? g : p; });
    case COMBINE_UNITE: return f([](double p, double g) { return g > 0.0 ? p + g : p; });
    case COMBINE_SUBTRACT: return f([](double p, double g) { return p - g; });
    default: // COMBINE_INTERSECT: the larger of the two, as the mode's users expect
        return f([](double p, double g) { return std::max(p, g); });
    }
}

// project := rule(project, op) node by node, in double, column by column on all threads; KRT_ERR_ABORTED
// when the run is aborted (the columns already done stay combined).
template <typename Rule>
int CombineColumns(GBuff* project, const GBuff* op, Rule rule)
{
    const size_t ny = size_t(project->ny);
    const FoldInto<Rule> fold{project->heights, rule};
    std::atomic<bool> aborted{false};
    const int columns = int(kFoldColumns), parts = (project->nx + columns - 1) / columns;
    CREWRunEach(parts, CREWThreads() - 1, [&](int part) {
        const int end = std::min(project->nx, (part + 1) * columns);
        for (int i = part * columns; i < end; ++i) {
            if (aborted.load(std::memory_order_relaxed)) return;
            if (KRTIsAborted()) {
                aborted.store(true, std::memory_order_relaxed);
                return;
            }
            fold.Span(op->heights, size_t(i) * ny, size_t(i + 1) * ny);
        }
    });
    return aborted.load() ? KRT_ERR_ABORTED : KRT_OK;
}

// PlacePicture (clearing the uncovered nodes with `clear`) folding into the project heights `project` by
// combination mode `mode` (COMBINE_CREATE..COMBINE_INTERSECT), or placing alone for null heights.
int PlaceAndFold(const CxImage& picture, int64_t offX, int64_t offY, double height, const std::vector<bool>* inside,
                 const GreyRowFunction* greyRow, bool clear, GBuff* grid, float* project, int mode)
{
    if (!project) return PlacePicture(picture, offX, offY, height, inside, greyRow, clear, grid, NoFold{});
    return WithRule(mode, [&](auto rule) {
        return PlacePicture(picture, offX, offY, height, inside, greyRow, clear, grid,
                            FoldInto<decltype(rule)>{project, rule});
    });
}

// Releases a large block for reuse.
struct BlockRelease {
    void operator()(float* block) const { LargeBlockRelease(block); }
};

// A placement offset in nodes, truncated toward zero and kept far from the integer limits (anything
// that far out places nothing).
int64_t NodeOffset(int32_t resolution, double position, double origin)
{
    const double offset = std::trunc(double(resolution) * (position - origin));
    return int64_t(std::clamp(offset, -4.0e9, 4.0e9));
}

} // namespace

// ---- Checks ----

int CReliefObject::CheckWorkspaceValues(const RopWorkspaceParams& workspace)
{
    if (!Finite(workspace.corner1) || !Finite(workspace.corner2)) return KRT_ERR_ARG;
    return CheckGridSize(workspace.resolution, workspace.width, workspace.length);
}

uint64_t CReliefObject::WorkspaceNodes(const RopWorkspaceParams& workspace)
{
    if (CheckWorkspaceValues(workspace) != KRT_OK) return 0;
    int32_t nx = 0, ny = 0;
    if (GBUFFExactRangeNodeCounts(1.0 / workspace.resolution, workspace.width, workspace.length, &nx, &ny) != KRT_OK)
        return 0;
    return uint64_t(nx) * uint64_t(ny);
}

uint64_t CReliefObject::ViewBytes(uint64_t nodes) { return nodes * RELIEF_VIEW_BYTES_PER_NODE; }

uint64_t CReliefObject::RasterBytes(uint64_t nodes)
{
    return std::min(nodes * RELIEF_RASTER_BYTES_PER_NODE, RELIEF_RASTER_MAX_BYTES);
}

const void* CReliefObject::RasterHolder()
{
    static const char holder = 0;
    return &holder;
}

uint64_t CReliefObject::ProjectHeldBytes(uint64_t nodes, int operations)
{
    const uint64_t grids = 1 + uint64_t(std::max(operations, 0));
    return nodes * (grids * RELIEF_GRID_BYTES_PER_NODE + RELIEF_MESH_BYTES_PER_NODE) + ViewBytes(nodes);
}

uint64_t CReliefObject::WorkspaceMemoryBytes(const RopWorkspaceParams& workspace, int operations,
                                             uint64_t nodesShownBeside)
{
    const uint64_t nodes = WorkspaceNodes(workspace);
    if (nodes == 0) return 0;
    const uint64_t step = std::max(RELIEF_BUILD_BYTES_PER_NODE, RELIEF_EXPORT_BYTES_PER_NODE);
    return ProjectHeldBytes(nodes, std::max(operations, 1)) + nodes * step + RasterBytes(nodes + nodesShownBeside);
}

int CReliefObject::CheckWorkspaceMemory(const RopWorkspaceParams& workspace, const void* replacing, int operations,
                                        uint64_t nodesShownBeside)
{
    const int values = CheckWorkspaceValues(workspace);
    if (values != KRT_OK) return values;
    const uint64_t bytes = WorkspaceMemoryBytes(workspace, operations, nodesShownBeside);
    // The rasteriser's working memory is counted afresh for the scene with this project in it.
    return bytes == 0 ? KRT_ERR_ARG : KRTCheckMemoryInPlace({replacing, RasterHolder()}, bytes);
}

int CReliefObject::CheckReliefValues(const RopWorkspaceParams& workspace, const RopReliefParams& relief)
{
    if (CheckWorkspaceValues(workspace) != KRT_OK) return KRT_ERR_ARG;
    if (!std::isfinite(relief.height) || !Finite(relief.position)) return KRT_ERR_ARG;
    if (relief.smoothing < 0 || relief.smoothing > RELIEF_MAX_SMOOTHING) return KRT_ERR_ARG;
    if (!PositiveLength(relief.sizeX) || !PositiveLength(relief.sizeY)) return KRT_ERR_ARG;
    const int64_t nx = PixelsAlong(workspace.resolution, relief.sizeX);
    const int64_t ny = PixelsAlong(workspace.resolution, relief.sizeY);
    if (nx < 1 || ny < 1 || !CxImage::FitsLimits(uint64_t(nx), uint64_t(ny))) return KRT_ERR_ARG;
    return KRT_OK;
}

CReliefObject::RasVecRefusal CReliefObject::RasterToVectorRefusal(const RopRasVecParams& rasVec)
{
    // The sheet names the first reason to the user, so the sizes come first: they are what a new tracing lacks.
    const bool width = PositiveLength(rasVec.sizeX), height = PositiveLength(rasVec.sizeY);
    if (!width && !height) return RasVecRefusal::sizes;
    if (!width) return RasVecRefusal::sizeX;
    if (!height) return RasVecRefusal::sizeY;
    if (rasVec.resolution < 1) return RasVecRefusal::resolution;
    if (std::trunc(double(rasVec.resolution) * rasVec.sizeX) < 1.0) return RasVecRefusal::fewDotsX;
    if (std::trunc(double(rasVec.resolution) * rasVec.sizeY) < 1.0) return RasVecRefusal::fewDotsY;
    // The sizes are positive and give a dot each way: what the grid or the picture refuses now is their number.
    if (CheckGridSize(rasVec.resolution, rasVec.sizeX, rasVec.sizeY) != KRT_OK) return RasVecRefusal::manyDots;
    const int64_t nx = PixelsAlong(rasVec.resolution, rasVec.sizeX);
    const int64_t ny = PixelsAlong(rasVec.resolution, rasVec.sizeY);
    if (nx < 1 || ny < 1 || !CxImage::FitsLimits(uint64_t(nx), uint64_t(ny))) return RasVecRefusal::manyDots;
    if (!Finite(rasVec.corner1) || !Finite(rasVec.corner2)) return RasVecRefusal::placement;
    if (!std::isfinite(rasVec.tolerance) || !std::isfinite(rasVec.arcFitTolerance)) return RasVecRefusal::placement;
    return RasVecRefusal::none;
}

int CReliefObject::CheckRasterToVectorValues(const RopRasVecParams& rasVec)
{
    return RasterToVectorRefusal(rasVec) == RasVecRefusal::none ? KRT_OK : KRT_ERR_ARG;
}

// ---- Relief grid ----

int CReliefObject::FitGrayImage(int width, int height, bool* resampled)
{
    *resampled = false;
    if (long(m_grayImage->GetWidth()) == width && long(m_grayImage->GetHeight()) == height) return KRT_OK;
    auto* image = new (std::nothrow) CRasterImage();
    if (!image) return KRT_ERR_NOMEM;
    if (!m_grayImage->Resample(width, height, 1, image)) {
        delete image;
        return KRT_ERR_NOMEM;
    }
    // The resampled picture replaces one an earlier build made: the grey picture may be that one.
    delete m_resampledImage;
    m_resampledImage = image;
    m_grayImage = image;
    *resampled = true;
    return KRT_OK;
}

int CReliefObject::BuildReliefGrid(const RopWorkspaceParams* workspace, Rop* op)
{
    bool combined = false;
    return BuildReliefGridInto(workspace, op, nullptr, 0, &combined);
}

int CReliefObject::BuildReliefGridInto(const RopWorkspaceParams* workspace, Rop* op, GBuff* const* project, int mode,
                                       bool* combined)
{
    *combined = false;
    if (!op || !op->relief) return KRT_ERR_ARG;
    // Containment curves are model objects: they reach here as traces only through the model database.
    const RopObjectRefs* curves = op->relief->curves;
    if (curves && curves->objects && LSTCount(curves->objects) > 0) return KRT_ERR_EMPTY;
    return PlaceReliefGrid(workspace, op, nullptr, project, mode, combined);
}

int CReliefObject::BuildReliefGridInto(const RopWorkspaceParams* workspace, Rop* op, TraceNode* containment,
                                       GBuff* const* project, int mode, bool* combined)
{
    *combined = false;
    if (!op || !op->relief) return KRT_ERR_ARG;
    return PlaceReliefGrid(workspace, op, containment, project, mode, combined);
}

bool CReliefObject::GreyWhilePlacing(const RopWorkspaceParams& workspace, const RopReliefParams& relief, int invert)
{
    const int32_t wr = m_redWeight, wg = m_greenWeight, wb = m_blueWeight;
    if (!m_sourceImage || !m_sourceImage->IsValid() || m_sourceImage->GetBpp() != 24) return false;
    if (std::min({wr, wg, wb}) < 0 || std::max({wr, wg, wb}) > 255) return false;
    if (CheckReliefValues(workspace, relief) != KRT_OK || relief.smoothing != 0) return false;
    if (int64_t(m_sourceImage->GetWidth()) != PixelsAlong(workspace.resolution, relief.sizeX) ||
        int64_t(m_sourceImage->GetHeight()) != PixelsAlong(workspace.resolution, relief.sizeY))
        return false;
    m_placingFlip = invert ? 0xFF : 0x00;
    return true;
}

int CReliefObject::BuildReliefGrid(const RopWorkspaceParams* workspace, Rop* op, TraceNode* containment)
{
    bool combined = false;
    return PlaceReliefGrid(workspace, op, containment, nullptr, 0, &combined);
}

int CReliefObject::PlaceReliefGrid(const RopWorkspaceParams* workspace, Rop* op, TraceNode* containment,
                                   GBuff* const* project, int mode, bool* combined)
{
    if (!workspace || !op || !op->relief) return KRT_ERR_ARG;
    const RopReliefParams& relief = *op->relief;
    if (CheckReliefValues(*workspace, relief) != KRT_OK) return KRT_ERR_ARG;
    KRTStepProgress();
    // The old grid's heights, written through already, serve the new grid when they are large enough:
    // the placement writes every node anyway, where a fresh block would be zeroed or faulted in first.
    std::unique_ptr<float, BlockRelease> old;
    if (op->grid) {
        KRTStepProgress();
        old.reset(op->grid->heights);
        op->grid->heights = nullptr;
        GBUFFFree(&op->grid);
        KRTStepProgress();
    }
    KRTTimersReset();
    const int nxImage = int(PixelsAlong(workspace->resolution, relief.sizeX));
    const int nyImage = int(PixelsAlong(workspace->resolution, relief.sizeY));
    // Without a grey picture the source is placed, its grey taken on the way (GreyWhilePlacing).
    GreyRowFunction greyRow;
    const CxImage* placed = nullptr;
    int status = KRT_OK;
    if (m_placingFlip >= 0) {
        // The grey taken on the way is never resampled or smoothed.
        if (int64_t(m_sourceImage->GetWidth()) != nxImage || int64_t(m_sourceImage->GetHeight()) != nyImage ||
            relief.smoothing != 0)
            return KRT_ERR_ARG;
        placed = m_sourceImage;
        greyRow = [this](const BYTE* from, BYTE* to, DWORD count) { PlacingGreyRow(from, to, count); };
        KRTStepProgress();
    } else {
        if (!m_grayImage || !m_grayImage->IsValid()) return KRT_OK;
        bool resampled = false;
        status = FitGrayImage(nxImage, nyImage, &resampled);
        if (status != KRT_OK) return status;
        KRTStepProgress();
        SmoothImage(m_grayImage, relief.smoothing);
        // The resampled picture when there is one.
        placed = m_grayImage;
    }
    if (KRTIsAborted()) return KRT_ERR_ABORTED;

    const Box range =
        BoxFromCorners(workspace->corner1, workspace->corner2, workspace->width, workspace->length, relief.height);
    KRTTimerStart(L"GBUFFBuildExactRangeBuff");
    KRTStepProgress();
    status = GBUFFBuildExactRangeBuff(&range, Point3{0.0, 0.0, 0.0}, 0.1, 1.0 / workspace->resolution, workspace->width,
                                      workspace->length, &op->grid);
    KRTTimerStop(L"GBUFFBuildExactRangeBuff");
    if (status != KRT_OK) return status;

    std::vector<bool> inside;
    bool containmentOn = false;
    if (containment && LSTNodeCount(containment) > 0) {
        try {
            status = ContainmentMask(containment, op->grid, &inside, &containmentOn);
        } catch (const std::bad_alloc&) {
            status = KRT_ERR_NOMEM;
        }
        if (status == KRT_ERR_ABORTED) GBUFFFree(&op->grid);
        if (status != KRT_OK) return status;
    }

    const int64_t offX = NodeOffset(workspace->resolution, relief.position.x, op->grid->range[0]);
    const int64_t offY = NodeOffset(workspace->resolution, relief.position.y, op->grid->range[2]);
    // The project is folded in while the picture is placed when CombineGrids would combine the two.
    GBuff* into = project ? *project : nullptr;
    if (!into || into == op->grid || into->nx != op->grid->nx || into->ny != op->grid->ny || !into->heights ||
        mode < COMBINE_CREATE || mode > COMBINE_INTERSECT)
        into = nullptr;
    const bool clear =
        old && malloc_usable_size(old.get()) >= size_t(op->grid->nx) * size_t(op->grid->ny) * sizeof(float);
    if (clear) {
        // The new block has not been written: handed back whole, not kept for a later zeroed block.
        std::free(op->grid->heights);
        op->grid->heights = old.release();
    }
    status = PlaceAndFold(*placed, offX, offY, relief.height, containmentOn ? &inside : nullptr,
                          greyRow ? &greyRow : nullptr, clear, op->grid, into ? into->heights : nullptr, mode);
    *combined = into != nullptr;
    // An aborted build leaves no half-made grid.
    if (status != KRT_OK) GBUFFFree(&op->grid);
    KRTStepProgress();
    // The combination's own progress step.
    if (into) KRTStepProgress();
    return status;
}

uint32_t CReliefObject::BinomialCoefficient(unsigned int n, unsigned int k)
{
    KRTStepProgress();
    if (k > n) return 0;
    std::vector<uint32_t> row(size_t(n) + 1, 0);
    row[0] = 1;
    for (unsigned int i = 1; i <= n; ++i) {
        row[i] = 1;
        for (unsigned int j = i - 1; j >= 1; --j) row[j] += row[j - 1];
    }
    return row[k];
}

void CReliefObject::SmoothImage(CxImage* image, int n)
{
    if (n <= 0 || n > RELIEF_MAX_SMOOTHING || !image || !image->IsValid()) return;
    KRTStepProgress();
    const int w = int(image->GetWidth()), h = int(image->GetHeight());
    const BinomialTaps taps(n);
    KRTStepProgress();
    // The red channel in a plain array (x fastest), a working copy for the pass along x, written back
    // only when both passes are done: an abort leaves the picture as it was.
    std::vector<BYTE> red, copy;
    try {
        red.resize(size_t(w) * size_t(h));
        copy.resize(red.size());
    } catch (const std::bad_alloc&) {
        return;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) red[size_t(y) * w + x] = image->GetPixelColor(x, y, false).rgbRed;
    KRTStepProgress();
    const double total = taps.total;
    for (int y = 0; y < h; ++y) {
        if (KRTIsAborted()) return;
        SmoothLine(&red[size_t(y) * w], &copy[size_t(y) * w], w, 1, taps,
                   [total](double sum) { return static_cast<BYTE>(255.0 * sum / total); });
    }
    KRTStepProgress();
    for (int x = 0; x < w; ++x) {
        if (KRTIsAborted()) return;
        SmoothLine(&copy[size_t(x)], &red[size_t(x)], h, size_t(w), taps,
                   [total](double sum) { return static_cast<BYTE>(sum / total * 255.0); });
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const BYTE v = red[size_t(y) * w + x];
            image->SetPixelColor(x, y, RGBQUAD{v, v, v, 0}, false);
        }
}

int CReliefObject::SmoothHeightGrid(GBuff* grid, int n)
{
    if (n == 0) return KRT_OK;
    if (!grid || !grid->heights || grid->nx < 1 || grid->ny < 1 || n < 0 || n > RELIEF_MAX_SMOOTHING)
        return KRT_ERR_ARG;
    const int nx = grid->nx, ny = grid->ny;
    const size_t nodes = size_t(nx) * size_t(ny);
    // The heights as they stood (the snapshot of each pass): only the heights are read back, so only
    // they are copied.
    std::vector<float> copy;
    try {
        copy.assign(grid->heights, grid->heights + nodes);
    } catch (const std::bad_alloc&) {
        return KRT_ERR_NOMEM;
    }
    KRTStepProgress();
    const BinomialTaps taps(n);
    KRTStepProgress();
    float* heights = grid->heights;
    // Along x: node (i, j) from nodes (i + d, j); nodes nearer the x borders than the taps reach keep theirs.
    for (int i = taps.left; i <= nx - taps.left - 1; ++i) {
        if (KRTIsAborted()) return KRT_ERR_ABORTED;
        for (int j = 0; j < ny; ++j) {
            double sum = 0.0;
            for (int d = -taps.left; d <= taps.right; ++d)
                sum += copy[size_t(i + d) * ny + j] * taps.weights[size_t(d + taps.left)];
            heights[size_t(i) * ny + j] = static_cast<float>(sum / taps.total);
        }
    }
    KRTStepProgress();
    std::copy(heights, heights + nodes, copy.begin());
    for (int i = 0; i < nx; ++i) {
        if (KRTIsAborted()) return KRT_ERR_ABORTED;
        const float* column = &copy[size_t(i) * ny];
        for (int j = taps.left; j <= ny - taps.left - 1; ++j) {
            double sum = 0.0;
            for (int d = -taps.left; d <= taps.right; ++d) sum += column[j + d] * taps.weights[size_t(d + taps.left)];
            heights[size_t(i) * ny + j] = static_cast<float>(sum / taps.total);
        }
    }
    return KRT_OK;
}

int CReliefObject::CombineGrids(GBuff* project, const GBuff* op, int mode)
{
    if (mode == -1 || !project || !op) return KRT_OK;
    if (project->nx != op->nx || project->ny != op->ny || !project->heights || !op->heights) return KRT_ERR_ARG;
    if (mode < COMBINE_CREATE || mode > COMBINE_INTERSECT) return KRT_OK;
    KRTStepProgress();
    return WithRule(mode, [&](auto rule) { return CombineColumns(project, op, rule); });
}
