// The curve-driven builds: a section swept along rail curves and cushions
// raised inside border curves. Both turn the operation's model objects into
// work curves, build a grid over the project's box with the project grid's
// node counts, run the kernel builder and combine the finished grid into the
// project grid. Whatever they made of the curves is freed on every path.

#include <algorithm>

#include "kernel/curves/trace_list.h"
#include "kernel/contours/region_prep.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "kernel/heightgrid/gbuff.h"
#include "kernel/heightgrid/puff.h"
#include "kernel/heightgrid/sweep.h"
#include "project/ROpman.h"
#include "project/ReliefObject.h"
#include "project/Rop.h"

namespace {

// The statuses the manager reports with their own messages.
constexpr int BUILD_NO_BLOCK = -1;
constexpr int BUILD_NO_CURVES = -2;
constexpr int BUILD_BORDER_OPEN = -3;
constexpr int BUILD_BAD_BORDERS = -4;

// Trace lists freed however a build ends.
struct OwnedTraces {
    TraceNode* list = nullptr;
    OwnedTraces() = default;
    OwnedTraces(const OwnedTraces&) = delete;
    OwnedTraces& operator=(const OwnedTraces&) = delete;
    ~OwnedTraces() { TRACEListFree(&list); }
};

bool InUse(const RopObjectRefs* refs) { return refs && refs->objects && LSTCount(refs->objects) > 0; }

// The operation's grid := a flat grid over the project's box with the project grid's node counts.
int BuildOperationGrid(const RopWorkspaceParams& w, Rop* op)
{
    const double x = std::min(w.corner1.x, w.corner2.x), y = std::min(w.corner1.y, w.corner2.y);
    const Box range{{x, y, 0.0, x + w.width, y + w.length, 0.0}};
    return GBUFFBuildExactRangeBuff(&range, Point3{0.0, 0.0, 0.0}, 0.1, 1.0 / w.resolution, w.width, w.length,
                                    &op->grid);
}

} // namespace

int CROpman::BuildSweep(Rop* op, Rop* project)
{
    if (!op) return BUILD_NO_BLOCK;
    KRTStepProgress();
    KRTStepProgress();
    if (!op->sweep) return BUILD_NO_BLOCK;
    const RopSweepParams& sweep = *op->sweep;
    if (!InUse(sweep.rails)) return BUILD_NO_CURVES;
    if (!project || !project->workspace || CReliefObject::CheckWorkspaceValues(*project->workspace) != KRT_OK)
        return BUILD_NO_CURVES;
    KRTStepProgress();
    OwnedTraces railtracelist;
    TakeWorkCurves(sweep.rails, &railtracelist.list);
    KRTStepProgress();
    Csys frame{};
    frame.axes.m[0] = frame.axes.m[4] = frame.axes.m[8] = 1.0;
    KRTStepProgress();
    // The old grid goes first: the new one replaces it whatever the build gives.
    GBUFFFree(&op->grid);
    int status = BuildOperationGrid(*project->workspace, op);
    if (status != KRT_OK) return status;
    KRTStepProgress();
    const double A[3] = {sweep.secPt1.x, sweep.secPt1.y, sweep.secPt1.z};
    const double B[3] = {sweep.secPt2.x, sweep.secPt2.y, sweep.secPt2.z};
    if (sweep.fill)
        status = RELIEFBuildSweep(op->grid, railtracelist.list, &frame, A, B, sweep.section, sweep.combineMode,
                                  sweep.fill);
    else
        status = RELIEFSweepTraces(SWEEP_MODE_BOUNDARY, op->grid, &railtracelist.list, &frame, A, B, sweep.section,
                                   sweep.combineMode, 0);
    KRTStepProgress();
    if (status == KRT_OK && KRTIsAborted()) status = KRT_ERR_ABORTED;
    if (status != KRT_OK) return status;
    return CombineIntoProject(project, op, sweep.combineMode);
}

int CROpman::BuildPuff(Rop* op, Rop* project)
{
    KRTStepProgress();
    if (!op || !op->puff) return BUILD_NO_BLOCK;
    const RopPuffParams& puff = *op->puff;
    if (!project || !project->workspace || CReliefObject::CheckWorkspaceValues(*project->workspace) != KRT_OK)
        return BUILD_NO_CURVES;
    OwnedTraces borderTraceList, detailTraceList, traceborderlist;
    TakeWorkCurves(puff.borderCurves, &borderTraceList.list);
    if (InUse(puff.detailCurves)) TakeWorkCurves(puff.detailCurves, &detailTraceList.list);
    if (!borderTraceList.list) return BUILD_NO_CURVES;
    KRTStepProgress();
    GBUFFFree(&op->grid);
    KRTStepProgress();
    double cht = 0.0;
    TOLGet(7, &cht);
    int status = TRCFIXPrepareRegions(TRCFIX_PREP_KEEP_Z, cht / 2.0, borderTraceList.list, &traceborderlist.list);
    if (status == KRT_ERR_ABORTED) return status;
    if (status != KRT_OK) return status == KRT_ERR_OPEN_REGION ? BUILD_BORDER_OPEN : BUILD_BAD_BORDERS;
    TRACEListFree(&borderTraceList.list);
    KRTStepProgress();
    status = BuildOperationGrid(*project->workspace, op);
    if (status != KRT_OK) return status;
    KRTStepProgress();
    status = RELIEFBuildPuff(op->grid, traceborderlist.list, detailTraceList.list, puff.shape, puff.combineMode,
                             puff.profileR, puff.profileH, nullptr, puff.maxHeight);
    if (status == KRT_OK && puff.smooth) status = CReliefObject::SmoothHeightGrid(op->grid, puff.smoothing);
    if (status == KRT_OK && KRTIsAborted()) status = KRT_ERR_ABORTED;
    if (status != KRT_OK) return status;
    return CombineIntoProject(project, op, puff.combineMode);
}
