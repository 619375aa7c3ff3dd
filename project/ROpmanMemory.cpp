// The projects in the memory ledger: what each computed project holds is entered from the list as it stands, so
// that a step's check sees every grid and display mesh the process keeps for the projects, not its own alone; and
// beside them what the host document's deleted objects hold, kept for Undo.

#include <algorithm>
#include <cmath>

#include <malloc.h>

#include "kernel/foundation/memory_budget.h"
#include "kernel/foundation/status.h"
#include "kernel/heightgrid/gbuff.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"
#include "project/ROpman.h"
#include "project/RasterImage.h"
#include "project/ReliefObject.h"
#include "project/Rop.h"

namespace {

bool BuildsGrid(const Rop& op) { return op.type == ROP_RELIEF || op.type == ROP_SWEEP || op.type == ROP_PUFF; }

uint64_t NodesOf(const GBuff& grid) { return uint64_t(std::max(grid.nx, 0)) * uint64_t(std::max(grid.ny, 0)); }

} // namespace

int CROpman::GridOperations(const Rop* project, bool built) const
{
    int count = 0;
    for (const Rop* op : ProjectOperations(project))
        if (BuildsGrid(*op) && (!built || op->grid != nullptr)) ++count;
    return count;
}

void CROpman::HoldProjectMemory()
{
    std::vector<const Rop*> held;
    uint64_t shown = 0;
    if (operations != nullptr)
        LSTForEachNode(operations->head, [this, &held, &shown](RNode* node) {
            const Rop* op = RopFromNode(node);
            if (op == nullptr || op->type != ROP_WORKSPACE || op->grid == nullptr) return;
            KRTHoldMemory(op, CReliefObject::ProjectHeldBytes(NodesOf(*op->grid), GridOperations(op, true)));
            held.push_back(op);
            shown += NodesOf(*op->grid);
        });
    for (const Rop* gone : m_heldProjects)
        if (std::find(held.begin(), held.end(), gone) == held.end()) KRTHoldMemory(gone, 0);
    m_heldProjects.swap(held);
    // The views draw every computed project in each redraw: the rasteriser's working memory is that scene's.
    KRTHoldMemory(CReliefObject::RasterHolder(), CReliefObject::RasterBytes(shown));
}

void CROpman::HoldDeletedObjectMemory()
{
    if (!RhinoApp().IsInterfaceThread()) return;
    static const char holder = 0;
    const CRhinoDoc* doc = RhinoApp().ActiveDoc();
    KRTHoldMemory(&holder, doc != nullptr ? doc->SizeOfDeletedObjects() : 0, true);
}

uint64_t CROpman::NodesShownBeside(const Rop* project) const
{
    uint64_t nodes = 0;
    if (operations != nullptr)
        LSTForEachNode(operations->head, [project, &nodes](RNode* node) {
            const Rop* op = RopFromNode(node);
            if (op != nullptr && op != project && op->type == ROP_WORKSPACE && op->grid != nullptr)
                nodes += NodesOf(*op->grid);
        });
    return nodes;
}

uint64_t CROpman::HeldBytes(const Rop& op)
{
    uint64_t bytes = 0;
    if (op.grid != nullptr) bytes += NodesOf(*op.grid) * RELIEF_GRID_BYTES_PER_NODE;
    if (const RopWorkspaceParams* block = op.workspace) {
        if (block->meshVertices != nullptr) bytes += block->meshVertices->capacity() * sizeof(double);
        if (block->meshIndices != nullptr) bytes += block->meshIndices->capacity() * sizeof(int32_t);
        if (block->meshNormals != nullptr) bytes += block->meshNormals->capacity() * sizeof(block->meshNormals->front());
        if (block->meshColors != nullptr) bytes += block->meshColors->capacity() * sizeof(block->meshColors->front());
    }
    const CRasterImage* picture = op.relief != nullptr ? op.relief->image : op.rasVec != nullptr ? op.rasVec->image : nullptr;
    if (picture != nullptr)
        bytes += uint64_t(picture->GetImageWidth()) * uint64_t(picture->GetImageHeight()) * RELIEF_PICTURE_BYTES_PER_PIXEL;
    return bytes;
}

int CROpman::CheckProjectMemory(const RopWorkspaceParams& planned, const Rop* editing)
{
    // The worker of a progress run checks against the ledger its interface thread brought up to date.
    if (!OnWorker()) HoldProjectMemory();
    const int operations = editing != nullptr && ContainsOperation(editing) ? GridOperations(editing, false) : 0;
    return CReliefObject::CheckWorkspaceMemory(planned, editing, operations, NodesShownBeside(editing));
}

int CROpman::CheckOperationMemory(const Rop* op, const Rop* project) const
{
    if (op == nullptr || !BuildsGrid(*op) || project == nullptr || project->grid == nullptr) return KRT_OK;
    const uint64_t nodes = NodesOf(*project->grid);
    const int operations = GridOperations(project, false) + (ContainsOperation(op) ? 0 : 1);
    uint64_t bytes = CReliefObject::ProjectHeldBytes(nodes, operations) + nodes * RELIEF_BUILD_BYTES_PER_NODE;
    if (op->type == ROP_RELIEF && op->relief != nullptr && op->relief->image != nullptr && project->workspace) {
        // Its picture is copied, and placed at the project's resolution over the relief's size, which may reach
        // past the project.
        const RopReliefParams& relief = *op->relief;
        const double resolution = double(project->workspace->resolution), most = 65535.0;
        const auto along = [resolution, most](double size) {
            const double pixels = std::trunc(resolution * size);
            return pixels >= 1.0 ? std::min(pixels, most) : 0.0;
        };
        const double pixels = double(relief.image->GetImageWidth()) * double(relief.image->GetImageHeight()) +
                              along(relief.sizeX) * along(relief.sizeY);
        bytes += uint64_t(pixels) * RELIEF_PICTURE_BYTES_PER_PIXEL;
    }
    return KRTCheckMemoryInPlace(project, bytes);
}

void CROpman::ReturnFreedMemory()
{
    // The views raise the C library's trim threshold so that the rasteriser keeps its bins between flushes; the
    // arrays, traces and meshes a regeneration or an export frees would then stay with the process, scattered
    // between blocks in use, and a long session would grow by what each step left. One trim when the work ends
    // gives them back; the next redraw takes its bins afresh once.
    malloc_trim(0);
}
