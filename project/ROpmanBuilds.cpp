// The builds of the operations manager: a project's grid and flat display
// mesh, a relief's grid from its picture folded into its project, and the
// curves traced from a picture.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/curves/trace_list.h"
#include "kernel/heightgrid/gbuff.h"
#include "kernel/heightgrid/mesh_arrays.h"
#include "project/ROpman.h"
#include "project/RasterImage.h"
#include "project/ReliefObject.h"
#include "project/Rop.h"

namespace {

// The display-mesh vector of a block, made when the block has none yet, holding `size` zeros: whatever an earlier
// build left is not kept, nor memory beyond the size.
template <typename T>
std::vector<T>& FreshMeshVector(std::vector<T>*& slot, size_t size)
{
    if (!slot) slot = new std::vector<T>();
    if (slot->capacity() > size) std::vector<T>().swap(*slot);
    slot->assign(size, T(0));
    return *slot;
}

// A working copy of an operation's picture, with a progress step after making and after filling it;
// null when it cannot be made. With `pixels` false the copy has the picture's size, depth and palette but
// zero pixels (untouched memory): for a conversion that writes every pixel from the picture itself, a
// copy of the pixels first would only be written over.
std::unique_ptr<CRasterImage> CopyOfPicture(CRasterImage& picture, bool pixels = true)
{
    const unsigned int width = picture.GetImageWidth(), height = picture.GetImageHeight();
    auto copy = std::make_unique<CRasterImage>();
    KRTStepProgress();
    bool copied = true;
    if (pixels)
        copied = copy->CopyRegion(0, int(width), 0, int(height), &picture);
    else
        copy->Copy(picture, false, true, true);
    KRTStepProgress();
    if (!copied || !copy->IsValid()) return nullptr;
    return copy;
}

} // namespace

int CROpman::BuildWorkspace(Rop* op)
{
    if (!op || !op->workspace) return KRT_ERR_ARG;
    RopWorkspaceParams& block = *op->workspace;
    // Refused before the old grid goes: a project too large for this machine, or for a grid, keeps what it had.
    const int memory = CheckProjectMemory(block, op);
    if (memory != KRT_OK) return memory;
    if (op->grid) {
        const int freed = GBUFFFree(&op->grid);
        if (freed != KRT_OK) return freed;
    }
    KRTStepProgress();
    const double x = std::min(block.corner1.x, block.corner2.x), y = std::min(block.corner1.y, block.corner2.y);
    const Box range{{x, y, 0.0, x + block.width, y + block.length, 0.0}};
    KRTStepProgress();
    int status = GBUFFBuildExactRangeBuff(&range, Point3{0.0, 0.0, 0.0}, 0.1, 1.0 / block.resolution, block.width,
                                          block.length, &op->grid);
    if (status != KRT_OK) return status;
    KRTStepProgress();
    const GBuff& grid = *op->grid;
    const size_t nodes = size_t(grid.nx) * size_t(grid.ny);
    // The indices are 32-bit: a grid with more of them than that has no display mesh.
    if (GBUFFMeshIndexCount(&grid) > INT32_MAX) return KRT_ERR_NOMEM;
    if (KRTIsAborted()) return KRT_ERR_ABORTED;
    std::lock_guard<std::recursive_mutex> hold(displayArraysLock);
    try {
        // Written straight from the grid: the mesh never stands in memory twice.
        std::vector<int32_t>& indices = FreshMeshVector(block.meshIndices, size_t(GBUFFMeshIndexCount(&grid)));
        std::vector<double>& vertices = FreshMeshVector(block.meshVertices, 3 * nodes);
        FreshMeshVector(block.meshNormals, 3 * nodes);
        FreshMeshVector(block.meshColors, 3 * nodes);
        status = GBUFFWriteMeshVertices(&grid, vertices.data());
        if (status == KRT_OK && !indices.empty()) status = GBUFFWriteMeshIndices(&grid, indices.data());
        // An abort leaves the views no half-made mesh to draw.
        if (status == KRT_OK && KRTIsAborted()) {
            indices.clear();
            vertices.clear();
            block.meshNormals->clear();
            block.meshColors->clear();
            status = KRT_ERR_ABORTED;
        }
    } catch (const std::bad_alloc&) {
        status = KRT_ERR_NOMEM;
    }
    // Whatever was written, the arrays are not what any copy of them holds.
    const int32_t stamp = KRTNextId();
    block.verticesStamp = block.indicesStamp = block.normalsStamp = block.coloursStamp = stamp;
    block.meshGrid = nullptr;
    return status;
}

int CROpman::BuildRelief(Rop* op, Rop* project)
{
    if (!op || !op->relief) return KRT_ERR_ARG;
    RopReliefParams& relief = *op->relief;
    if (!relief.image) return KRT_ERR_FAIL;
    if (!project || !project->workspace) return KRT_ERR_EMPTY;
    const RopWorkspaceParams& workspace = *project->workspace;
    if (CReliefObject::CheckReliefValues(workspace, relief) != KRT_OK) return KRT_ERR_ARG;
    try {
        std::unique_ptr<CRasterImage> grey;
        int status = KRT_OK;
        bool combined = false;
        {
            CReliefObject converter;
            converter.SetSourceImage(relief.image);
            converter.SetWeights(relief.weightRed, relief.weightGreen, relief.weightBlue);
            if (relief.useColorFilter == 0 && converter.GreyWhilePlacing(workspace, relief, relief.invertColor)) {
                // No working picture: the grid build takes the grey as it places the picture, which is all
                // that would read it. The progress moves as far as with the picture made and converted.
                for (int step = 0; step < 5; ++step) KRTStepProgress();
            } else {
                // The weighted grey writes every pixel of the copy from the picture; the colour filter reads
                // the copy.
                grey = CopyOfPicture(*relief.image, relief.useColorFilter != 0);
                if (!grey) return KRT_ERR_NOMEM;
                converter.SetGrayImage(grey.get());
                // The conversions fail only when the working picture could not be made.
                if (!converter.MakeReliefGray(relief.useColorFilter, relief.filterFlags, relief.invertColor))
                    return KRT_ERR_NOMEM;
            }
            // The containment curves as work curves (made before a worker started), freed however the build
            // ends.
            TraceNode* containment = nullptr;
            TakeWorkCurves(relief.curves, &containment);
            struct Curves {
                TraceNode*& list;
                ~Curves() { TRACEListFree(&list); }
            } curves{containment};
            // The project is combined while the picture is placed, each column while it is in cache; on the
            // progress worker it is combined only after the join, once the run is known not cancelled.
            status = converter.BuildReliefGridInto(&workspace, op, containment, OnWorker() ? nullptr : &project->grid,
                                                   relief.combineMode, &combined);
        }
        if (status != KRT_OK || combined) return status;
        return CombineIntoProject(project, op, relief.combineMode);
    } catch (const std::bad_alloc&) {
        return KRT_ERR_NOMEM;
    }
}

int CROpman::BuildRasterToVector(Rop* op, Rop* /*project*/)
{
    if (!op || !op->rasVec) return KRT_ERR_ARG;
    RopRasVecParams& rasVec = *op->rasVec;
    if (!rasVec.image) return KRT_ERR_FAIL;
    if (CReliefObject::CheckRasterToVectorValues(rasVec) != KRT_OK) return KRT_ERR_ARG;
    try {
        std::unique_ptr<CRasterImage> blackWhite = CopyOfPicture(*rasVec.image);
        if (!blackWhite) return KRT_ERR_NOMEM;
        CReliefObject converter;
        converter.SetSourceImage(rasVec.image);
        converter.SetGrayImage(blackWhite.get());
        const bool converted = rasVec.useColorFilter == 0
                                   ? converter.ThresholdToBlackWhite(unsigned(rasVec.threshold), rasVec.invert)
                                   : converter.ColorFilterToBlackWhite(rasVec.filterFlags);
        if (!converted) return KRT_ERR_NOMEM;
        return converter.TraceVectors(op);
    } catch (const std::bad_alloc&) {
        return KRT_ERR_NOMEM;
    }
}
