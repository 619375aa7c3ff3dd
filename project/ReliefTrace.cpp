// The relief converter's tracing: the black-and-white picture laid on a node
// grid, the boundaries between dark and white nodes traced through the middles
// of the edges that cross them, the small ones dropped, the rest smoothed and
// fitted as the operation asks.

#include <algorithm>
#include <cmath>

#include "kernel/curves/trace.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "kernel/heightgrid/contour_trace.h"
#include "kernel/heightgrid/gbuff.h"
#include "kernel/shapes/arc_fitting.h"
#include "kernel/shapes/contour_filters.h"
#include "kernel/shapes/smoothing.h"
#include "project/ReliefObject.h"
#include "project/Rop.h"

namespace {

// Sets GBUFF_MARK on every node whose pixel is not pure white. The last column and row lie one pixel
// beyond the picture, which the image library reads as white, so every contour closes inside the grid.
int ClassifyNodes(const CxImage& picture, GBuff* grid)
{
    for (int i = 0; i < grid->nx; ++i) {
        if (KRTIsAborted()) return KRT_ERR_ABORTED;
        uint32_t* column = grid->flags + GBUFFNodeOffset(grid, i, 0);
        for (int j = 0; j < grid->ny; ++j) {
            const RGBQUAD c = picture.GetPixelColor(i, j, false);
            const int v = (int(c.rgbBlue) + c.rgbRed + c.rgbGreen) / 3;
            if (v == 255)
                column[j] &= ~uint32_t(GBUFF_MARK);
            else
                column[j] |= GBUFF_MARK;
        }
    }
    return KRT_OK;
}

} // namespace

int CReliefObject::TraceVectors(Rop* op)
{
    if (!op || !op->rasVec) return KRT_ERR_ARG;
    const RopRasVecParams& rasVec = *op->rasVec;
    if (CheckRasterToVectorValues(rasVec) != KRT_OK) return KRT_ERR_ARG;
    KRTTimersReset();
    const int nxImage = int(std::trunc(double(rasVec.resolution) * rasVec.sizeX));
    const int nyImage = int(std::trunc(double(rasVec.resolution) * rasVec.sizeY));
    if (!m_grayImage || !m_grayImage->IsValid()) return KRT_OK;

    bool resampled = false;
    int status = FitGrayImage(nxImage, nyImage, &resampled);
    if (status != KRT_OK) return status;
    // Nearest-pixel resampling keeps black and white; the threshold brings back any grey a palette gave.
    if (resampled) ThresholdGrayImage(static_cast<unsigned int>(rasVec.threshold));
    if (op->grid) GBUFFFree(&op->grid);

    const double x = std::min(rasVec.corner1.x, rasVec.corner2.x), y = std::min(rasVec.corner1.y, rasVec.corner2.y);
    const Box area{{x, y, 0.0, x + rasVec.sizeX, y + rasVec.sizeY, 0.0}};
    double cht = 0.0;
    if ((status = TOLGet(TOL_ARC, &cht)) != KRT_OK) return status;
    KRTStepProgress();
    status = GBUFFBuildExactRangeBuff(&area, Point3{0.0, 0.0, 0.0}, cht, 1.0 / rasVec.resolution, rasVec.sizeX,
                                      rasVec.sizeY, &op->grid);
    if (status != KRT_OK) return status;
    KRTStepProgress();
    if ((status = GBUFFAllocFlags(op->grid)) != KRT_OK) return status;

    status = ClassifyNodes(*m_grayImage, op->grid);
    if (status == KRT_OK)
        status = GBUFFTraceContours(op->grid, nullptr, nullptr, nullptr, nullptr, IsContourEdge, nullptr,
                                    AddContourPoint, &op->traces);
    const double c = std::max(op->grid->dx, op->grid->dy);
    if (status == KRT_OK) status = OFFSETDropSmallTraces(7.0 * c, 10.0 * c * c, &op->traces);
    if (status == KRT_OK && rasVec.fitArcs) {
        const double t = std::min(rasVec.tolerance, c / 10.0);
        status = FITSmoothTraceList(1, 1, 0, 0, 0.4, 0.0, c / 4.0, 0.0, t, 0.0, op->traces);
        // Smoothing stops at the next pass after an abort without saying so.
        if (status == KRT_OK && KRTIsAborted()) status = KRT_ERR_ABORTED;
    }
    if (status == KRT_OK && rasVec.checkArcFit) status = FITFitArcsList(rasVec.arcFitTolerance, 0.0, op->traces);
    // A failed step leaves the grid for a look at what was traced; an aborted one leaves nothing half made.
    if (status == KRT_OK || status == KRT_ERR_ABORTED) GBUFFFree(&op->grid);
    return status;
}

int CReliefObject::IsContourEdge(void* /*cbdata*/, GBuff* grid, int i1, int j1, int i2, int j2)
{
    const uint32_t f1 = grid->flags[GBUFFNodeOffset(grid, i1, j1)];
    const uint32_t f2 = grid->flags[GBUFFNodeOffset(grid, i2, j2)];
    if ((f1 & GBUFF_OUTSIDE) && (f2 & GBUFF_OUTSIDE)) return 0;
    return ((f1 & GBUFF_MARK) != 0) != ((f2 & GBUFF_MARK) != 0) ? 1 : 0;
}

int CReliefObject::AddContourPoint(void* /*cbdata*/, GBuff* grid, int i, int j, int edge, Trace** trace)
{
    if (!grid || !trace) return 0;
    // Corners of the edge, counter-clockwise from the cell's first node.
    static const int kCorners[4][2][2] = {{{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}, {{1, 1}, {0, 1}}, {{0, 1}, {0, 0}}};
    if (edge < 1 || edge > 4) return 0;
    const int(*corner)[2] = kCorners[edge - 1];
    const double x0 = grid->range[0] + (i + corner[0][0]) * grid->dx,
                 y0 = grid->range[2] + (j + corner[0][1]) * grid->dy;
    const double x1 = grid->range[0] + (i + corner[1][0]) * grid->dx,
                 y1 = grid->range[2] + (j + corner[1][1]) * grid->dy;
    if (!*trace && LSTCreate(static_cast<int>(sizeof(TracePt)), trace) != KRT_OK) return 0;
    TracePt point{};
    point.pos = Point3{(x0 + x1) / 2.0, (y0 + y1) / 2.0, 0.0};
    return LSTAppend(*trace, &point) == KRT_OK ? 1 : 0;
}
