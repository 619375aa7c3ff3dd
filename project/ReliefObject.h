#pragma once
// The converter from a picture to what the relief and tracing builds read: a
// grey image whose blue channel becomes height, or a black-and-white image
// whose dark pixels become traced regions. It reads a source picture and
// writes a grey (working) picture of the same size, both borrowed from the
// caller; it owns only a resampled picture a build may make.
//
// Grey values. s = red x red weight + green x green weight + blue x blue
// weight, summed in 64 bits; the grey is s / 255 / 3 truncated toward zero,
// of which the pixel keeps the low eight bits (weights up to 255 never wrap).
//
// Colour filters first reduce the grey picture to the library's 32 colours
// and back to 24 bits, then mask the colours whose flag is set: flag i
// belongs to the i-th colour CollectColors finds, and only flags below
// min(colour count, 32) are read.
//
// Every conversion returns false, changing nothing, when a picture it needs
// is missing or when it reads the source and the two pictures differ in size.
//
// Grids. The relief grid and the tracing grid lie over a box with cell
// 1 / resolution; one pixel of the (resampled) picture becomes one cell, its
// bottom row the lowest grid row. The builds return kernel statuses and check
// the values they read from an operation before they free or allocate
// anything: a resolution of 0 or less, a size that is not a positive finite
// number, a corner or position that is not finite, a picture past the image
// library's limits, a grid of more than RELIEF_MAX_GRID_NODES nodes or a
// smoothing outside 0..RELIEF_MAX_SMOOTHING give KRT_ERR_ARG. Their long loops
// check the abort flag once per column (per band of 64 columns while a picture
// is placed) and give KRT_ERR_ABORTED.

#include <cstdint>
#include <vector>

#include "platform/cximage/ximage.h"

class CRasterImage;
struct GBuff;
struct Ring;
struct Rop;
struct RopRasVecParams;
struct RopReliefParams;
struct RopWorkspaceParams;
struct TraceNode;
using Trace = Ring;

// Distinct colours of a picture, in the order they were found.
typedef std::vector<RGBQUAD> ColorArray;

// Number of entries of a colour filter's flag table.
constexpr int RELIEF_FILTER_COLOURS = 32;
// Most nodes of a grid the builds make.
constexpr int64_t RELIEF_MAX_GRID_NODES = int64_t(1) << 28;
// ---- What a project takes, in bytes per node of its grid ----
// A grid: its heights and flags (the project's, and each operation's of the same node counts).
constexpr uint64_t RELIEF_GRID_BYTES_PER_NODE = 4 + 4;
// The display mesh: position and normal in doubles, colour in floats, the indices of two triangles.
constexpr uint64_t RELIEF_MESH_BYTES_PER_NODE = 24 + 24 + 12 + 24;
// What the views keep of the display mesh: OpenGL's one copy (positions, normals and colours in floats, the
// triangles' indices, the lattice's strips).
constexpr uint64_t RELIEF_VIEW_BYTES_PER_NODE = 12 + 12 + 12 + 24 + 8;
// The software rasteriser's working memory while the views draw the meshes: it bins each redraw's triangles, about
// a kilobyte a node up to what its scenes hold at most (measured with the four views at 640 x 480). It serves one
// view's drawing at a time, so it counts once for every project shown together, not once per project.
constexpr uint64_t RELIEF_RASTER_BYTES_PER_NODE = 1400;
constexpr uint64_t RELIEF_RASTER_MAX_BYTES = uint64_t(160) << 20;
// The most an operation's build takes beside the grids while it runs (measured: a sweep 10 bytes a node, a puff
// and a relief 4, beside the operation's own grid).
constexpr uint64_t RELIEF_BUILD_BYTES_PER_NODE = 16;
// What a relief's build takes beside that for each pixel of its picture and of the picture placed at the
// project's resolution (their working copies; measured: 3.4).
constexpr uint64_t RELIEF_PICTURE_BYTES_PER_PIXEL = 4;
// An export of the display mesh: the host meshes it makes, the relief's and the base's, and the document's copies of
// them (measured: 192 bytes a node at the peak).
constexpr uint64_t RELIEF_EXPORT_BYTES_PER_NODE = 200;
// An export decimated: the decimator's mask, its records at their peak on a grid none of whose cells could be
// merged (measured: 698 bytes a node, its own vertices and triangles among them) and the copies of what it leaves.
constexpr uint64_t RELIEF_DECIMATION_BYTES_PER_NODE = 4 + 700 + 48;
// Largest smoothing amount: the binomial weights of every row up to it are exact in 32 bits.
constexpr int RELIEF_MAX_SMOOTHING = 34;

class CReliefObject {
public:
    // Weights 0, no pictures.
    CReliefObject();
    // Deletes the resampled picture when there is one; the source and grey pictures are the caller's.
    virtual ~CReliefObject();
    CReliefObject(const CReliefObject&) = delete;
    CReliefObject& operator=(const CReliefObject&) = delete;

    // ---- Pictures and weights ----
    void SetSourceImage(CxImage* image);
    void SetGrayImage(CxImage* image);
    CxImage* GetGrayImage() const;
    CxImage* GetSourceImage() const;
    void SetWeights(int32_t red, int32_t green, int32_t blue);

    // ---- Conversions ----
    // Grey picture := weighted grey of the source, each channel first turned to 255 minus itself when
    // `invert` is non-zero.
    bool MakeGrayImage(int invert);
    // Every channel of the grey picture := 255 minus itself.
    bool InvertGrayImage();
    // Grey picture := white where the source's channel mean m (255 - m when `tone` is 0) is greater than
    // the threshold, else black.
    bool ThresholdToBlackWhite(unsigned int threshold, int tone);
    // The same on the grey picture itself, without a tone flag.
    bool ThresholdGrayImage(unsigned int threshold);
    // Appends to `colors` the colour of pixel (0, 0), then every colour of the picture that the array
    // does not hold yet (blue, green, red compared), in order of first appearance column by column.
    bool CollectColors(CxImage* image, ColorArray& colors);
    // Grey picture := black where its reduced colour is masked or black, white elsewhere.
    bool ColorFilterToBlackWhite(const int32_t flags[RELIEF_FILTER_COLOURS]);
    // Grey picture := black where its reduced colour is masked or black, elsewhere the source's weighted
    // grey g, or trunc(255 - s / 255 / 3) when `invert` is non-zero.
    bool ColorFilterToGray(const int32_t flags[RELIEF_FILTER_COLOURS], int invert);
    // The relief's grey picture, as the relief build makes it and the relief sheet previews it: MakeGrayImage
    // with the filter off, ColorFilterToGray with it on (the grey picture then holds the source's pixels).
    bool MakeReliefGray(int useColorFilter, const int32_t flags[RELIEF_FILTER_COLOURS], int invert);
    // In place of a grey picture: the relief grid build that follows takes the source's weighted grey
    // (as MakeGrayImage makes it, 255 minus each channel first when `invert` is non-zero) pixel by pixel
    // while it places the picture, and no grey picture is written. Only where nothing else would read a
    // grey picture: a 24-bit source, weights 0..255, a picture of exactly the relief's pixel counts
    // (no resample) and no smoothing; false, and nothing changed, otherwise. Setting a picture or the
    // weights, or making a grey picture, ends it.
    bool GreyWhilePlacing(const RopWorkspaceParams& workspace, const RopReliefParams& relief, int invert);

    // ---- Relief grid ----
    // The operation's grid := a grid over the project's box, all heights 0, whose nodes under the picture
    // placed at the relief's position carry blue / 255 x height of the grey picture, resampled to
    // resolution x size pixels and smoothed first. 0 without a grid when no grey picture is set;
    // KRT_ERR_ARG for bad values; KRT_ERR_EMPTY when containment curves name model objects (they become
    // traces only through the model database); KRT_ERR_NOMEM; KRT_ERR_ABORTED; a kernel step's status.
    int BuildReliefGrid(const RopWorkspaceParams* workspace, Rop* op);
    // The same within the regions the closed traces of `containment` bound (borrowed; null: the whole
    // picture): nodes under the picture outside every region get 0. A failure while the regions are made
    // leaves the operation a grid of zero heights; an abort leaves it none.
    int BuildReliefGrid(const RopWorkspaceParams* workspace, Rop* op, TraceNode* containment);
    // BuildReliefGrid(workspace, op) that also combines the grid into the project grid `*project` (read
    // once the operation's grid is built) as CombineGrids(*project, grid, mode) would, node by node while
    // the picture is placed. *combined tells whether it did: only where CombineGrids would change the
    // project (a grid built, a project grid of the same node counts with heights, a mode that combines);
    // otherwise the project is left alone. After an abort while combining, the columns done stay
    // combined, and the operation has no grid.
    int BuildReliefGridInto(const RopWorkspaceParams* workspace, Rop* op, GBuff* const* project, int mode,
                            bool* combined);
    // The same within the regions the closed traces of `containment` bound (the relief's containment curves
    // as work curves; borrowed; null: the whole picture).
    int BuildReliefGridInto(const RopWorkspaceParams* workspace, Rop* op, TraceNode* containment,
                            GBuff* const* project, int mode, bool* combined);
    // Smooths a picture in place with binomial weights of row n, along x and then along y, reading its
    // red channel and writing grey; taps outside the picture count as black. Nothing for n = 0, n outside
    // 0..RELIEF_MAX_SMOOTHING or an empty picture.
    static void SmoothImage(CxImage* image, int n);
    // Smooths the grid's heights in place with the same weights, leaving the bands nearer a border than
    // the weights reach unfiltered in that direction. 0 (also at once for n = 0); KRT_ERR_ARG for no grid
    // or heights, or n outside 0..RELIEF_MAX_SMOOTHING; KRT_ERR_NOMEM (grid unchanged); KRT_ERR_ABORTED
    // (grid partly smoothed).
    static int SmoothHeightGrid(GBuff* grid, int n);
    // C(n, k) in unsigned 32-bit arithmetic (exact up to n = 34); 0 for k > n.
    static uint32_t BinomialCoefficient(unsigned int n, unsigned int k);
    // Folds the operation grid into the project grid node by node by CombineMode: 0 also for mode -1, a
    // null grid or another mode (nothing changes); KRT_ERR_ARG, changing nothing, when the node counts
    // differ or a grid has no heights; KRT_ERR_ABORTED (the columns already done stay combined).
    static int CombineGrids(GBuff* project, const GBuff* op, int mode);

    // ---- Raster-to-vector tracing ----
    // The operation's traces := the closed curves through the middles of the grid edges between dark and
    // white nodes of the black-and-white grey picture, small ones dropped, then smoothed and fitted as the
    // block asks; the operation is left without a grid. 0 and nothing done when no grey picture is set;
    // KRT_ERR_ARG for bad values; KRT_ERR_NOMEM; KRT_ERR_ABORTED; a kernel step's status (the grid then
    // stays, except after an abort).
    int TraceVectors(Rop* op);
    // The tracer's edge test: 1 when exactly one of the two nodes is dark and not both are outside.
    static int IsContourEdge(void* cbdata, GBuff* grid, int i1, int j1, int i2, int j2);
    // The tracer's point emitter: appends the middle of edge 1..4 of cell (i, j) at z = 0 to *trace (made
    // when null); 1, or 0 for another edge number or when the point cannot be stored.
    static int AddContourPoint(void* cbdata, GBuff* grid, int i, int j, int edge, Trace** trace);

    // ---- Checks of the values the builds read ----
    // 0; KRT_ERR_GRID_TOO_LARGE for a project whose grid would have more than RELIEF_MAX_GRID_NODES nodes,
    // KRT_ERR_ARG for one whose grid cannot be built otherwise.
    static int CheckWorkspaceValues(const RopWorkspaceParams& workspace);
    // The nodes of the project's grid; 0 for values no grid can be built from.
    static uint64_t WorkspaceNodes(const RopWorkspaceParams& workspace);
    // What the views keep of a display mesh of `nodes`: OpenGL's copy.
    static uint64_t ViewBytes(uint64_t nodes);
    // The rasteriser's working memory while the views draw meshes of `nodes` together.
    static uint64_t RasterBytes(uint64_t nodes);
    // The memory ledger's holder of the rasteriser's working memory for every project shown (memory_budget.h).
    static const void* RasterHolder();
    // The bytes a computed project of `nodes` holds while it is shown, with `operations` operations' grids beside
    // its own: the grids, the display mesh and ViewBytes; the rasteriser's working memory is not its own.
    static uint64_t ProjectHeldBytes(uint64_t nodes, int operations);
    // The bytes the project takes at its peak: what it holds with `operations` operations (at least one), the
    // larger of an operation's build and an export beside it, and the rasteriser's working memory for it shown with
    // `nodesShownBeside` nodes of other projects; 0 for values no grid can be built from. The one estimate of a
    // project: its generation, the Project Setup sheet and the opening of a document all ask with it.
    static uint64_t WorkspaceMemoryBytes(const RopWorkspaceParams& workspace, int operations = 1,
                                         uint64_t nodesShownBeside = 0);
    // 0 when those bytes fit the memory budget beside what the projects hold (memory_budget.h), `replacing`'s own
    // holding (the project being generated again; null for a new one) and the rasteriser's counted as free;
    // KRT_ERR_MEMORY_SHARE, the refusal kept for the report, when they do not; as CheckWorkspaceValues for a project
    // whose grid cannot be built.
    static int CheckWorkspaceMemory(const RopWorkspaceParams& workspace, const void* replacing = nullptr,
                                    int operations = 1, uint64_t nodesShownBeside = 0);
    // 0, or KRT_ERR_ARG for a relief whose grid cannot be built over the project.
    static int CheckReliefValues(const RopWorkspaceParams& workspace, const RopReliefParams& relief);
    // Why a tracing's grid cannot be built from its values: the first reason found, in this order.
    enum class RasVecRefusal {
        none,
        sizes,      // neither size is a positive finite number
        sizeX,      // the width is not
        sizeY,      // the height is not
        resolution, // fewer than 1 dot a unit
        fewDotsX,   // the width at the resolution is less than one dot
        fewDotsY,   // the height at the resolution is
        manyDots,   // more dots a side or in all than a tracing's picture and grid may have
        placement,  // a corner or a tolerance that is not a finite number
    };
    static RasVecRefusal RasterToVectorRefusal(const RopRasVecParams& rasVec);
    // 0, or KRT_ERR_ARG for a tracing whose grid cannot be built (RasterToVectorRefusal says why).
    static int CheckRasterToVectorValues(const RopRasVecParams& rasVec);

private:
    // Makes the grey picture width x height pixels when it is not: resampled into the object's own picture.
    int FitGrayImage(int width, int height, bool* resampled);
    // BuildReliefGrid with containment, and with a project grid to combine into as BuildReliefGridInto
    // (none for a null `project`).
    int PlaceReliefGrid(const RopWorkspaceParams* workspace, Rop* op, TraceNode* containment, GBuff* const* project,
                        int mode, bool* combined);
    // Reduces the grey picture to the library's 32 colours, back at 24 bits, and collects its colours.
    bool QuantizeGrayImage(ColorArray& colours);
    // True when both pictures are set and of one size.
    bool HasMatchingImages() const;
    // The grey GreyWhilePlacing asks for, of `count` source pixels, one byte per pixel.
    void PlacingGreyRow(const BYTE* from, BYTE* to, DWORD count) const;

    int32_t m_redWeight = 0;
    int32_t m_greenWeight = 0;
    int32_t m_blueWeight = 0;
    CxImage* m_sourceImage = nullptr;         // the colour picture conversions read; borrowed
    CxImage* m_grayImage = nullptr;           // the picture conversions write; borrowed
    CRasterImage* m_resampledImage = nullptr; // made by a build that resamples; owned
    int m_placingFlip = -1;                   // GreyWhilePlacing's channel complement (0 or 0xFF); -1: off
};
