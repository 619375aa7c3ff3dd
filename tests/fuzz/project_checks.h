#pragma once
// What the project chunk's fuzz targets check of every operation a read hands
// out: a stored type with the block of its type alone, no grid, traces or
// display mesh, a terminated name, a whole picture within the lowered pixel
// limit, and id lists only when a curve list was given, none longer than the
// input could hold.

#include <cstddef>
#include <cstdint>
#include <cwchar>

#include "kernel/foundation/array.h"
#include "picture_checks.h"
#include "project/KestrovaStream.h"
#include "project/RasterImage.h"
#include "project/Rop.h"

namespace project_fuzz {

using picture_fuzz::Check;

inline void CheckPicture(const CRasterImage* image)
{
    if (!image) return;
    Check(image->IsValid() && image->GetBpp() == 24);
    Check(uint64_t(image->GetWidth()) * image->GetHeight() <= picture_fuzz::kPixelLimit);
}

inline void CheckIds(const RopObjectRefs* refs, bool curves, size_t size)
{
    if (!refs) return;
    Check(curves && refs->objects == nullptr && refs->hostIds != nullptr);
    const int count = ARRCount(refs->hostIds);
    Check(count > 0 && static_cast<size_t>(count) * KESTROVA_STREAM_ID_BYTES <= size);
}

inline void CheckOperation(const Rop* rop, bool curves, size_t size)
{
    Check(rop != nullptr && rop->grid == nullptr && rop->traces == nullptr);
    Check(rop->type >= ROP_WORKSPACE && rop->type <= ROP_PUFF);
    const int blocks = (rop->workspace != nullptr) + (rop->relief != nullptr) + (rop->rasVec != nullptr) +
                       (rop->sweep != nullptr) + (rop->puff != nullptr);
    Check(blocks == 1);
    Check(std::wmemchr(rop->name, L'\0', ROP_NAME_CHARS) != nullptr);
    switch (rop->type) {
    case ROP_WORKSPACE: Check(rop->workspace != nullptr && rop->workspace->meshVertices == nullptr); break;
    case ROP_RELIEF:
        Check(rop->relief != nullptr && rop->relief->keepAspect == 0);
        CheckPicture(rop->relief->image);
        CheckIds(rop->relief->curves, curves, size);
        break;
    case ROP_RASTER_TO_VECTOR:
        Check(rop->rasVec != nullptr);
        CheckPicture(rop->rasVec->image);
        break;
    case ROP_SWEEP:
        Check(rop->sweep != nullptr);
        CheckIds(rop->sweep->rails, curves, size);
        break;
    default:
        Check(rop->puff != nullptr);
        CheckIds(rop->puff->borderCurves, curves, size);
        CheckIds(rop->puff->detailCurves, curves, size);
        break;
    }
}


} // namespace project_fuzz
