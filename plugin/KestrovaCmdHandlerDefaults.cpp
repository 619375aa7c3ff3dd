// The handler's defaults as new blocks take them and regenerated operations
// give them back, the phantom box of an operation, the document-state calls
// and the two grid cell helpers.
//
// A new block's name is its kind's (the setting, "Puff Operation" as it comes)
// numbered to be free among the document's operations (FreeName); a
// regeneration gives every other value back, never the name, which belongs
// to its operation alone.

#include <algorithm>
#include <cwchar>

#include "database/MDataBase.h"
#include "kernel/curves/trace.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/heightgrid/gbuff.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/OperationRequest.h"
#include "project/ROpman.h"
#include "project/Rop.h"

namespace {

// The cell flag that keeps a pair of nodes from being a crossing.
constexpr uint32_t CELL_FLAG_NO_CROSSING = 0x8;
// Where a new sweep section's handles stand on the profile plot: this share of a side.
constexpr double kDefaultSectionShare = 0.5;

// The unit system of the active document; millimetres without one.
ON::unit_system DocumentUnits()
{
    const CRhinoDoc* doc = RhinoApp().ActiveDoc();
    return doc ? doc->Properties().ModelUnitsAndTolerances().m_unit_system : ON::millimeters;
}

// A pair's element for a stored unit index (anything but 0 and 1 counts as millimetres).
int Element(int unitIndex) { return unitIndex == 0 ? 0 : 1; }

} // namespace

int CKestrovaCmdHandler::GetUnitsIndex() const
{
    const CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (!doc) return 0;
    return doc->Properties().UnitsAndTolerances().m_unit_system == ON::millimeters ? 1 : 0;
}

int CKestrovaCmdHandler::AddOperation(OperationRequest* request)
{
    if (opman) opman->CommitOperation(request);
    return 1;
}

void CKestrovaCmdHandler::UpdatePhantomBoundingBox(Rop* rop)
{
    if (!rop || !dataBase) return;
    if (rop->type == ROP_RASTER_TO_VECTOR) {
        if (!rop->rasVec) return;
        const Point3 a = rop->rasVec->corner1, b = rop->rasVec->corner2;
        dataBase->UpdatePhantomBoundingBox(Box{{a.x, a.y, a.z, b.x, b.y, 0.1}});
        return;
    }
    Rop* project = opman ? opman->FindProject(rop) : nullptr;
    if (!project || !project->workspace) return;
    const RopWorkspaceParams& w = *project->workspace;
    const double side = w.width > w.length ? w.width : w.length;
    const Point3 o = w.corner1;
    // The largest of the three sums: with a negative origin the smaller sums would put the top below the base.
    const double top = std::max({o.x + side, o.y + side, o.z + side});
    dataBase->UpdatePhantomBoundingBox(Box{{o.x, o.y, o.z, o.x + side, o.y + side, top}});
}

void CKestrovaCmdHandler::CollectCurves(RopObjectRefs* refs, CObList* list)
{
    if (!refs || !list || list->IsEmpty()) return;
    if (!refs->objects && LSTCreate(static_cast<int>(sizeof(void*)), &refs->objects) != KRT_OK) {
        refs->objects = nullptr;
        throw int(KRT_ERR_NOMEM);
    }
    if (dataBase) dataBase->FillCurveNodeList(refs->objects, list);
}

// ---- Defaults ----

int CKestrovaCmdHandler::FillSetupDefaults(RopWorkspaceParams* block)
{
    if (!block) return 1;
    const int i = DocumentUnits() == ON::inches ? 0 : 1;
    block->unitIndex = i;
    block->length = projectLength[i];
    block->width = projectWidth[i];
    block->resolution = projectXSize[i];
    block->corner1 = Point3{0.0, 0.0, 0.0};
    block->corner2 = Point3{0.0, 0.0, 0.0};
    return 1;
}

int CKestrovaCmdHandler::StoreSetupDefaults(const RopWorkspaceParams* block)
{
    if (!block) return 1;
    const int i = Element(block->unitIndex);
    projectLength[i] = block->length;
    projectWidth[i] = block->width;
    projectXSize[i] = block->resolution;
    return 1;
}

int CKestrovaCmdHandler::FillReliefDefaults(RopReliefParams* block)
{
    if (!block) return 1;
    const int u = GetUnitsIndex();
    RopCopyName(block->name, FreeName(reliefOpName.GetString()).c_str());
    block->combineMode = reliefOpType;
    block->weightRed = reliefEditRed;
    block->weightGreen = reliefEditGreen;
    block->weightBlue = reliefEditBlue;
    block->invertColor = reliefInvertColor;
    block->height = reliefHeight[u];
    block->sizeX = 0.0;
    block->sizeY = 0.0;
    block->position = Point3{0.0, 0.0, 0.0};
    block->smoothing = reliefEditSmoothing;
    return 1;
}

int CKestrovaCmdHandler::StoreReliefDefaults(const RopReliefParams* block)
{
    if (!block) return 1;
    const int u = GetUnitsIndex();
    reliefOpType = block->combineMode;
    reliefEditRed = block->weightRed;
    reliefEditGreen = block->weightGreen;
    reliefEditBlue = block->weightBlue;
    reliefInvertColor = block->invertColor;
    reliefHeight[u] = block->height;
    reliefEditSmoothing = block->smoothing;
    return 1;
}

int CKestrovaCmdHandler::FillVectorDefaults(RopRasVecParams* block)
{
    if (!block) return 1;
    const int u = GetUnitsIndex();
    RopCopyName(block->name, FreeName(rasvecOpName.GetString()).c_str());
    block->combineMode = rasvecBooleanOpType;
    block->keepAspect = rasvecMaintainAspect;
    block->fitArcs = rasvecFitArc;
    block->sizeX = 0.0;
    block->sizeY = 0.0;
    block->tolerance = rasvecTolerance[u];
    block->threshold = rasvecEditThreshold;
    block->checkArcFit = rasvecCheckArcFitting;
    block->arcFitTolerance = rasvecArcFitTol[u];
    block->resolution = rasvecResolution[u];
    return 1;
}

int CKestrovaCmdHandler::StoreVectorDefaults(const RopRasVecParams* block)
{
    if (!block) return 1;
    const int u = GetUnitsIndex();
    rasvecBooleanOpType = block->combineMode;
    rasvecMaintainAspect = block->keepAspect;
    rasvecFitArc = block->fitArcs;
    rasvecSizeX[u] = block->sizeX;
    rasvecSizeY[u] = block->sizeY;
    rasvecTolerance[u] = block->tolerance;
    rasvecEditThreshold = block->threshold;
    rasvecCheckArcFitting = block->checkArcFit;
    rasvecArcFitTol[u] = block->arcFitTolerance;
    rasvecResolution[u] = block->resolution;
    return 1;
}

int CKestrovaCmdHandler::FillSweepDefaults(RopSweepParams* block)
{
    if (!block) return 1;
    const int u = GetUnitsIndex();
    RopCopyName(block->name, FreeName(sweepOpName.GetString()).c_str());
    block->combineMode = sweepBooleanOpType;
    block->section = sweepCrossSectionType;
    // The section is not stored with its plot scale: a new one stands half-way along the plot's sides at the stored
    // scale (0.05 at the first 0.1), so that the scale the sheet shows draws the section it stood for when stored.
    const double half = kDefaultSectionShare * sweepCsScale;
    block->secPt1 = Point3{half, 0.0, 0.0};
    block->secPt2 = Point3{0.0, 0.0, half};
    block->sectionScale = sweepCsScale;
    block->scale = sweepEditScale[u];
    block->fill = sweepCheckFill;
    return 1;
}

int CKestrovaCmdHandler::StoreSweepDefaults(const RopSweepParams* block)
{
    if (!block) return 1;
    const int u = GetUnitsIndex();
    sweepBooleanOpType = block->combineMode;
    sweepCrossSectionType = block->section;
    sweepCsScale = block->sectionScale;
    sweepEditScale[u] = block->scale;
    sweepCheckFill = block->fill;
    return 1;
}

int CKestrovaCmdHandler::FillPuffDefaults(RopPuffParams* block)
{
    if (!block) return 1;
    const int u = GetUnitsIndex();
    block->profileH = puffH;
    block->profileR = puffR;
    RopCopyName(block->name, FreeName(puffOpName.GetString()).c_str());
    block->smoothing = puffEditSmooth;
    block->smooth = puffCheckSmooth;
    block->maxHeight = puffMaxHt[u];
    block->shape = puffSelectionType;
    block->combineMode = puffBoolOpType;
    return 1;
}

int CKestrovaCmdHandler::StorePuffDefaults(const RopPuffParams* block)
{
    if (!block) return 1;
    const int u = GetUnitsIndex();
    puffH = block->profileH;
    puffR = block->profileR;
    puffEditSmooth = block->smoothing;
    puffCheckSmooth = block->smooth;
    puffMaxHt[u] = block->maxHeight;
    puffSelectionType = block->shape;
    puffBoolOpType = block->combineMode;
    return 1;
}

// ---- The document's state ----

void CKestrovaCmdHandler::ResetOperations()
{
    if (opman) opman->Reset();
}

void CKestrovaCmdHandler::ClearCurveSelection()
{
    if (dataBase) dataBase->ClearCurveSelection();
}

void CKestrovaCmdHandler::ClearSurfaceSelection()
{
    if (dataBase) dataBase->ClearSurfaceSelection();
}

int CKestrovaCmdHandler::RebindObjectIds() { return opman ? opman->RebindObjectIds() : KRT_ERR_EMPTY; }

int CKestrovaCmdHandler::RebuildWorkGeometry(double tolerance)
{
    if (!dataBase) return KRT_ERR_ARG;
    const int status = dataBase->BuildWorkGeometryFromAll(tolerance);
    if (status == KRT_OK) dataBase->SetChangeStamp(KRTNextId());
    return status;
}

RopObjectRefs* CKestrovaCmdHandler::GetSelectedCurveRefs()
{
    if (selectedCurveRefs && dataBase) selectedCurveRefs->objects = dataBase->GetSelectedCurveNodeList();
    return selectedCurveRefs;
}

// ---- Grid cell helpers ----

bool CKestrovaCmdHandler::IsZeroCrossing(const GBuff* grid, int i1, int j1, int i2, int j2)
{
    if (!grid || !grid->heights) return false;
    const int64_t ny = grid->ny;
    const int64_t a = i1 * ny + j1, b = i2 * ny + j2;
    if (a < 0 || b < 0 || a >= grid->nnodes || b >= grid->nnodes) return false;
    if (grid->flags && (grid->flags[a] & CELL_FLAG_NO_CROSSING) && (grid->flags[b] & CELL_FLAG_NO_CROSSING))
        return false;
    const float ha = grid->heights[a], hb = grid->heights[b];
    return (ha <= 0.0f && hb >= 0.0f) || (hb <= 0.0f && ha >= 0.0f);
}

int CKestrovaCmdHandler::AddCellSidePoint(const GBuff* grid, int i, int j, int side, Trace** trace)
{
    if (!grid || !trace || side < 1 || side > 4) return 0;
    static const int offsets[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    TracePt point{};
    point.pos.x = grid->range[0] + (i + offsets[side - 1][0]) * grid->dx;
    point.pos.y = grid->range[2] + (j + offsets[side - 1][1]) * grid->dy;
    if (!*trace && LSTCreate(static_cast<int>(sizeof(TracePt)), trace) != KRT_OK) {
        *trace = nullptr;
        return 0;
    }
    return LSTAppend(*trace, &point) == KRT_OK ? 1 : 0;
}
