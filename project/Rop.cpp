#include "project/Rop.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>

#include "kernel/curves/trace_copy.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "project/RasterImage.h"

namespace {

// The text of a name or path field, which may fill it without a terminator.
CString fieldText(const wchar_t (&field)[ROP_NAME_CHARS])
{
    return CString(field, static_cast<int>(wcsnlen(field, ROP_NAME_CHARS)));
}

// A string resource; empty when there is none.
CString label(unsigned int id)
{
    CString text;
    if (!text.LoadString(id)) text.Empty();
    return text;
}

CString sectionText(int section)
{
    switch (section) {
    case SECTION_LINEAR: return label(IDS_SECTION_LINEAR);
    case SECTION_CONVEX_ARC: return label(IDS_SECTION_CONVEX_ARC);
    case SECTION_CONCAVE_ARC: return label(IDS_SECTION_CONCAVE_ARC);
    case SECTION_ELLIPTICAL_ARC: return label(IDS_SECTION_ELLIPTICAL_ARC);
    default: return CString();
    }
}

CString puffShapeText(int shape)
{
    switch (shape) {
    case PUFF_SPHERICAL: return label(IDS_PUFF_SPHERICAL);
    case PUFF_ELLIPSOIDAL: return label(IDS_PUFF_ELLIPSOIDAL);
    case PUFF_PARABOLOIDAL: return label(IDS_PUFF_PARABOLOIDAL);
    default: return CString();
    }
}

// *slot := a zero-filled block holding a byte copy of `source` (nothing for no source); false without memory.
template <typename Block>
bool copyBlock(const Block* source, Block** slot)
{
    if (!source) return true;
    Block* block = static_cast<Block*>(std::calloc(1, sizeof(Block)));
    if (!block) return false;
    std::memcpy(static_cast<void*>(block), source, sizeof(Block));
    *slot = block;
    return true;
}

// *out := a new record whose list copies the source's, or null when the source has no list; the ids
// the source was read with are not copied, they were rebound into its list.
int copyRefs(const RopObjectRefs* source, bool evenWithoutList, RopObjectRefs** out)
{
    *out = nullptr;
    const bool hasList = source && source->objects;
    if (!hasList && !evenWithoutList) return KRT_OK;
    RopObjectRefs* refs = static_cast<RopObjectRefs*>(std::calloc(1, sizeof(RopObjectRefs)));
    if (!refs) return KRT_ERR_NOMEM;
    if (hasList) {
        const int status = LSTCopy(source->objects, &refs->objects);
        if (status != KRT_OK) {
            std::free(refs);
            return status;
        }
    }
    *out = refs;
    return KRT_OK;
}

// *out := a picture of its own equal to the source (null for none).
int copyImage(const CRasterImage* source, CRasterImage** out)
{
    *out = nullptr;
    if (!source) return KRT_OK;
    try {
        CRasterImage* image = source->GetWidth() > 0 && source->GetHeight() > 0
                                  ? new CRasterImage(source->GetWidth(), source->GetHeight())
                                  : new CRasterImage();
        *out = image;
        if (source->GetWidth() > 0 && source->GetHeight() > 0 &&
            (!image->CopyFrom(source) || image->GetWidth() != source->GetWidth() ||
             image->GetHeight() != source->GetHeight()))
            return KRT_ERR_NOMEM; // the caller's release deletes the half-made picture
    } catch (const std::bad_alloc&) {
        return KRT_ERR_NOMEM;
    }
    return KRT_OK;
}

// *out := a vector of its own holding the source's entries (null for none).
template <typename T>
int copyVector(const std::vector<T>* source, std::vector<T>** out)
{
    *out = nullptr;
    if (!source) return KRT_OK;
    try {
        *out = new std::vector<T>(*source);
    } catch (const std::bad_alloc&) {
        return KRT_ERR_NOMEM;
    }
    return KRT_OK;
}

// *out := a new grid with the source's lattice, box, tolerance, base levels and heights, and clear flags.
int copyGrid(const GBuff* source, GBuff** out)
{
    *out = nullptr;
    GBuff* grid = static_cast<GBuff*>(std::calloc(1, sizeof(GBuff)));
    if (!grid) return KRT_ERR_NOMEM;
    GBUFFInit(grid);
    grid->kind = source->kind;
    grid->nx = source->nx;
    grid->ny = source->ny;
    grid->nnodes = source->nnodes;
    grid->dx = source->dx;
    grid->dy = source->dy;
    grid->cell = source->cell;
    std::memcpy(grid->range, source->range, sizeof(grid->range));
    grid->tol = source->tol;
    grid->basez = source->basez;
    grid->floorz = source->floorz;
    int status = KRT_OK;
    if (source->heights && source->nnodes > 0) {
        const std::size_t bytes = static_cast<std::size_t>(source->nnodes) * sizeof(float);
        grid->heights = static_cast<float*>(std::malloc(bytes));
        if (grid->heights) {
            std::memcpy(grid->heights, source->heights, bytes);
            grid->content = GBUFF_CONTENT_HEIGHTS;
        } else {
            status = KRT_ERR_NOMEM;
        }
    }
    if (status == KRT_OK && grid->nnodes > 0) status = GBUFFAllocFlags(grid);
    if (status != KRT_OK) {
        GBUFFFree(&grid);
        return status;
    }
    // A grid of its own is a change of its own.
    grid->id = KRTNextId();
    *out = grid;
    return KRT_OK;
}

// The block of the record's kind, copied so that the copy owns everything it points to. Every owned
// pointer of a new block is nulled before anything is allocated for it, so that releasing a partial copy
// never reaches into the source.
int cloneBlock(const Rop& source, Rop& copy, bool withMesh)
{
    int status = KRT_OK;
    switch (source.type) {
    case ROP_WORKSPACE:
        if (!source.workspace) break;
        if (!copyBlock(source.workspace, &copy.workspace)) return KRT_ERR_NOMEM;
        copy.workspace->meshVertices = nullptr;
        copy.workspace->meshIndices = nullptr;
        copy.workspace->meshNormals = nullptr;
        copy.workspace->meshColors = nullptr;
        // The copy's grid is a grid of its own: its mesh is not known to show it.
        copy.workspace->meshGrid = nullptr;
        copy.workspace->meshGridId = 0;
        if (!withMesh) break;
        status = copyVector(source.workspace->meshVertices, &copy.workspace->meshVertices);
        if (status == KRT_OK) status = copyVector(source.workspace->meshIndices, &copy.workspace->meshIndices);
        if (status == KRT_OK) status = copyVector(source.workspace->meshNormals, &copy.workspace->meshNormals);
        if (status == KRT_OK) status = copyVector(source.workspace->meshColors, &copy.workspace->meshColors);
        break;
    case ROP_RELIEF:
        if (!source.relief) break;
        if (!copyBlock(source.relief, &copy.relief)) return KRT_ERR_NOMEM;
        copy.relief->image = nullptr;
        copy.relief->curves = nullptr;
        status = copyImage(source.relief->image, &copy.relief->image);
        // A relief always gets a record of its own, with or without curves in it.
        if (status == KRT_OK) status = copyRefs(source.relief->curves, true, &copy.relief->curves);
        break;
    case ROP_RASTER_TO_VECTOR:
        if (!source.rasVec) break;
        if (!copyBlock(source.rasVec, &copy.rasVec)) return KRT_ERR_NOMEM;
        copy.rasVec->image = nullptr;
        status = copyImage(source.rasVec->image, &copy.rasVec->image);
        break;
    case ROP_SWEEP:
        if (!source.sweep) break;
        if (!copyBlock(source.sweep, &copy.sweep)) return KRT_ERR_NOMEM;
        copy.sweep->rails = nullptr;
        status = copyRefs(source.sweep->rails, false, &copy.sweep->rails);
        break;
    case ROP_PUFF:
        if (!source.puff) break;
        if (!copyBlock(source.puff, &copy.puff)) return KRT_ERR_NOMEM;
        copy.puff->borderCurves = nullptr;
        copy.puff->detailCurves = nullptr;
        status = copyRefs(source.puff->borderCurves, false, &copy.puff->borderCurves);
        if (status == KRT_OK) status = copyRefs(source.puff->detailCurves, false, &copy.puff->detailCurves);
        break;
    default: break;
    }
    return status;
}

} // namespace

void RopCopyName(wchar_t (&field)[ROP_NAME_CHARS], const wchar_t* name)
{
    std::size_t n = 0;
    for (; name && n + 1 < ROP_NAME_CHARS && name[n] != L'\0'; ++n) field[n] = name[n];
    field[n] = L'\0';
}

namespace {

// The name field of the operation's block; null for a workspace or a missing block.
wchar_t* blockNameField(Rop& op)
{
    switch (op.type) {
    case ROP_RELIEF: return op.relief ? op.relief->name : nullptr;
    case ROP_RASTER_TO_VECTOR: return op.rasVec ? op.rasVec->name : nullptr;
    case ROP_SWEEP: return op.sweep ? op.sweep->name : nullptr;
    case ROP_PUFF: return op.puff ? op.puff->name : nullptr;
    default: return nullptr;
    }
}

} // namespace

const wchar_t* RopStoredName(const Rop& op)
{
    const wchar_t* block = blockNameField(const_cast<Rop&>(op));
    return block ? block : op.name;
}

void RopSetName(Rop& op, const wchar_t* name)
{
    // Copied first: `name` may be one of the two fields.
    wchar_t copy[ROP_NAME_CHARS] = {};
    RopCopyName(copy, name);
    std::memcpy(op.name, copy, sizeof(copy));
    if (wchar_t* block = blockNameField(op)) std::memcpy(block, copy, sizeof(copy));
}

void RopFreeObjectRefs(RopObjectRefs** refs)
{
    if (!refs || !*refs) return;
    LSTDestroy(&(*refs)->objects);
    ARRFree((*refs)->hostIds);
    std::free(*refs);
    *refs = nullptr;
}

int Rop::Create(int type, const wchar_t* name, const RopWorkspaceParams* workspace, const RopReliefParams* relief,
                const RopRasVecParams* rasVec, const RopSweepParams* sweep, const RopPuffParams* puff, Rop** out)
{
    if (!out) return KRT_ERR_ARG;
    *out = nullptr;
    Rop* rop = static_cast<Rop*>(std::calloc(1, sizeof(Rop)));
    if (!rop) return KRT_ERR_NOMEM;
    if (name) RopCopyName(rop->name, name);
    rop->type = type;
    if (!copyBlock(workspace, &rop->workspace) || !copyBlock(relief, &rop->relief) ||
        !copyBlock(rasVec, &rop->rasVec) || !copyBlock(sweep, &rop->sweep) || !copyBlock(puff, &rop->puff)) {
        // The pictures and references in the copied blocks are still the caller's: only the blocks go.
        std::free(rop->workspace);
        std::free(rop->relief);
        std::free(rop->rasVec);
        std::free(rop->sweep);
        std::free(rop->puff);
        std::free(rop);
        return KRT_ERR_NOMEM;
    }
    *out = rop;
    return KRT_OK;
}

int Rop::SetParams(int type, const wchar_t* name, const RopWorkspaceParams* workspace, const RopReliefParams* relief,
                   const RopRasVecParams* rasVec, const RopSweepParams* sweep, const RopPuffParams* puff, Rop** out)
{
    if (!out || *out) return KRT_ERR_ARG;
    return Create(type, name, workspace, relief, rasVec, sweep, puff, out);
}

int Rop::Clone(Rop** out) const
{
    if (!out) return KRT_ERR_ARG;
    *out = nullptr;
    Rop* copy = static_cast<Rop*>(std::calloc(1, sizeof(Rop)));
    if (!copy) return KRT_ERR_NOMEM;
    std::memcpy(copy->name, name, sizeof(name));
    copy->type = type;
    int status = cloneBlock(*this, *copy, true);
    if (status == KRT_OK && traces) status = TRCFIXCopyTraceList(traces, &copy->traces);
    if (status == KRT_OK && grid) status = copyGrid(grid, &copy->grid);
    if (status != KRT_OK) {
        copy->FreeData();
        std::free(copy);
        return status;
    }
    copy->computed = computed;
    copy->stopped = stopped;
    *out = copy;
    return KRT_OK;
}

int Rop::CloneParameters(Rop** out) const
{
    if (!out) return KRT_ERR_ARG;
    *out = nullptr;
    Rop* copy = static_cast<Rop*>(std::calloc(1, sizeof(Rop)));
    if (!copy) return KRT_ERR_NOMEM;
    std::memcpy(copy->name, name, sizeof(name));
    copy->type = type;
    const int status = cloneBlock(*this, *copy, false);
    if (status != KRT_OK) {
        copy->FreeData();
        std::free(copy);
        return status;
    }
    *out = copy;
    return KRT_OK;
}

int Rop::FreeData()
{
    if (workspace) {
        delete workspace->meshVertices;
        delete workspace->meshIndices;
        delete workspace->meshNormals;
        delete workspace->meshColors;
        std::free(workspace);
        workspace = nullptr;
    }
    if (relief) {
        delete relief->image;
        RopFreeObjectRefs(&relief->curves);
        std::free(relief);
        relief = nullptr;
    }
    if (rasVec) {
        delete rasVec->image;
        std::free(rasVec);
        rasVec = nullptr;
    }
    if (sweep) {
        RopFreeObjectRefs(&sweep->rails);
        std::free(sweep);
        sweep = nullptr;
    }
    if (puff) {
        RopFreeObjectRefs(&puff->borderCurves);
        RopFreeObjectRefs(&puff->detailCurves);
        std::free(puff);
        puff = nullptr;
    }
    // The traced curves belong to the record as much as its grid does.
    if (traces) TRACEListFree(&traces);
    return GBUFFFree(&grid);
}

CString Rop::GetCombineModeText(int mode)
{
    switch (mode) {
    case COMBINE_CREATE: return label(IDS_COMBINE_CREATE);
    case COMBINE_UNITE: return label(IDS_COMBINE_UNITE);
    case COMBINE_SUBTRACT: return label(IDS_COMBINE_SUBTRACT);
    case COMBINE_INTERSECT: return label(IDS_COMBINE_INTERSECT);
    default: return CString();
    }
}

CString Rop::GetDisplayText() const
{
    switch (type) {
    case ROP_WORKSPACE: return fieldText(name);
    case ROP_RELIEF:
        if (!relief) return CString();
        return CString(L"3D Relief -") + GetCombineModeText(relief->combineMode) + L"-" + fieldText(relief->imagePath);
    case ROP_RASTER_TO_VECTOR:
        if (!rasVec) return CString();
        return CString(L" Raster To Vector -") + fieldText(rasVec->imagePath);
    case ROP_SWEEP:
        if (!sweep) return CString();
        return CString(L"Sweep") + L"-" + GetCombineModeText(sweep->combineMode) + L"-" + sectionText(sweep->section);
    case ROP_PUFF:
        if (!puff) return CString();
        return CString(L"Puff") + L"-" + GetCombineModeText(puff->combineMode) + L"-" + puffShapeText(puff->shape);
    default: return CString();
    }
}

int Rop::SetType(int newType)
{
    type = newType;
    return 1;
}

double Rop::GetChordTolerance() const
{
    double tolerance = 0.0;
    if (type >= ROP_RELIEF && type <= ROP_PUFF) TOLGet(TOL_ARC, &tolerance);
    return tolerance;
}
